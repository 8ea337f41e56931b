// Which rule of the database a failed statement broke: SQLite's own errors,
// made on a real file, and SQL Server's as its ODBC driver reports them
// (codes and texts of the server). A write refuses in Polish by this.
#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs failing statements against a fresh SQLite file and passes the native code and text of each
// caught error to BrokenConstraint, so the expectations rest on what the engine reports and not on
// copied messages.
TEST(DatabaseConstraint, SqliteErrorsOfAFile)
{
    // Declared before db, so it is destroyed after it: the directory must outlive the object that
    // works on a file inside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("a.db"))));
    db.ExecSQL(QStringLiteral("CREATE TABLE osoba (id INTEGER PRIMARY KEY, pesel TEXT NOT NULL UNIQUE, "
                              "aktywny INTEGER CHECK (aktywny IN (0, 1)))"));
    // The REFERENCES clause gives the two Reference cases their rule. SQLite checks it only on a
    // connection with foreign keys switched on; without that both statements would run and the
    // test would fail.
    db.ExecSQL(QStringLiteral("CREATE TABLE umowa (id INTEGER PRIMARY KEY, id_osoby INTEGER NOT NULL REFERENCES osoba (id))"));
    db.ExecSQL(QStringLiteral("INSERT INTO osoba (id, pesel, aktywny) VALUES (1, '1', 1)"));
    // This row points at osoba 1, which is what makes the later DELETE of that person fail.
    db.ExecSQL(QStringLiteral("INSERT INTO umowa (id, id_osoby) VALUES (1, 1)"));
    // Each statement must fail and leave the seeded rows alone, since later cases build on them.
    // Repeating pesel '1' or id 1 both count as Unique, so a primary key is no separate kind;
    // id_osoby 7 has no parent row. CHECK, NOT NULL and a missing table give None.
    const struct {
        const char* Sql;
        TDbConstraint Broken;
    } cases[] = {
        {"INSERT INTO osoba (id, pesel, aktywny) VALUES (2, '1', 1)", TDbConstraint::Unique},
        {"INSERT INTO osoba (id, pesel, aktywny) VALUES (1, '2', 1)", TDbConstraint::Unique},
        {"DELETE FROM osoba WHERE id = 1", TDbConstraint::Reference},
        {"INSERT INTO umowa (id, id_osoby) VALUES (2, 7)", TDbConstraint::Reference},
        {"INSERT INTO osoba (id, pesel, aktywny) VALUES (3, '3', 5)", TDbConstraint::None},
        {"INSERT INTO osoba (id, pesel, aktywny) VALUES (3, NULL, 1)", TDbConstraint::None},
        {"INSERT INTO brak (id) VALUES (1)", TDbConstraint::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        try {
            db.ExecSQL(QString::fromUtf8(c.Sql));
            // Not fatal, so the remaining cases still run after a statement that wrongly succeeds.
            ADD_FAILURE() << "the statement ran";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(BrokenConstraint(TDbKind::SQLite, e.NativeCode(), e.DatabaseText()), c.Broken)
                << e.Details().toStdString();
        }
    }
}

// Needs no server: codes and texts go straight to BrokenConstraint. Code 547 covers both foreign
// keys and CHECK, so there the text must decide; "3621;2627" must be recognised by one code in the
// list, as its text names no rule; with an empty code the text alone is enough.
TEST(DatabaseConstraint, SqlServerCodesAndTexts)
{
    const struct {
        TDbKind Kind;
        const char* Code;
        const char* Text;
        TDbConstraint Broken;
    } cases[] = {
        {TDbKind::SqlServer, "2627",
         "[FreeTDS][SQL Server]Violation of UNIQUE KEY constraint 'uq_umowa_wykonawca_pesel'. Cannot insert duplicate key "
         "in object 'dbo.umowa_wykonawca'. The duplicate key value is (1, 90030443212).",
         TDbConstraint::Unique},
        {TDbKind::SqlServer, "2601", "Cannot insert duplicate key row in object 'dbo.umowa' with unique index 'ix'.",
         TDbConstraint::Unique},
        // Several diagnostic records: the statement's end comes with its own code.
        {TDbKind::SqlServer, "3621;2627", "The statement has been terminated.", TDbConstraint::Unique},
        {TDbKind::SqlServer, "547",
         "The DELETE statement conflicted with the REFERENCE constraint \"fk_umowa_wykonawca\". The conflict occurred in "
         "database \"Pelvo\", table \"dbo.umowa\", column 'id_umowa_wykonawca'.",
         TDbConstraint::Reference},
        {TDbKind::SqlServer, "547",
         "The INSERT statement conflicted with the FOREIGN KEY constraint \"fk_umowa_firma\".", TDbConstraint::Reference},
        {TDbKind::SqlServer, "547", "The INSERT statement conflicted with the CHECK constraint \"ck_umowa_stan\".",
         TDbConstraint::None},
        {TDbKind::SqlServer, "1205",
         "Transaction (Process ID 52) was deadlocked on lock resources with another process and has been chosen as the "
         "deadlock victim. Rerun the transaction.",
         TDbConstraint::None},
        {TDbKind::SqlServer, "", "Violation of PRIMARY KEY constraint 'PK_umowa'.", TDbConstraint::Unique},
        {TDbKind::SqlServer, "", "The DELETE statement conflicted with the REFERENCE constraint \"fk\".",
         TDbConstraint::Reference},
        // SQLite's codes mean nothing on SQL Server, nor the reverse.
        {TDbKind::SqlServer, "2067", "", TDbConstraint::None},
        {TDbKind::SQLite, "2627", "", TDbConstraint::None},
    };
    for (const auto& c : cases) {
        // The std::string comes first because two plain char pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.Code) + " " + c.Text);
        EXPECT_EQ(BrokenConstraint(c.Kind, QString::fromUtf8(c.Code), QString::fromUtf8(c.Text)), c.Broken);
    }
}

}  // namespace
