/*
 * Builds the user tables as a ladder of eight numbered steps handed to a migrator: accounts and
 * rights first, then window scale, roles, remembered logins, company access and row versions.
 * Registering runs no SQL; each step does its work on the connection it is given when it is run.
 * Later steps alter or refer to tables made by earlier ones, so they count on running once and in
 * number order. Steps whose column types depend on the database are procedures that ask for them,
 * while those with the same text everywhere are plain statement lists.
 */
#include "users/uUserSchema.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "users/uCompanyRightGrant.h"

namespace {

// Built during static initialization, so steps must not be registered from another file's static
// initializer, which could run before this string exists.
const QString Module = QString::fromUtf16(UserSchemaModule);

// Joins column and constraint clauses into one statement: "rola" with parts "a" and "b" gives
// "CREATE TABLE rola (a, b)". Nothing is quoted or escaped, so names and parts must be fixed text
// from the code, and constraints go after the columns.
QString TableStatement(const QString& name, const QStringList& parts)
{
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

// Shared by the rights of users (step 1) and of roles (step 3), which differ only in owner column,
// parent table and constraint names. The parent must already exist with a key on id, because the
// foreign key refers to it.
void CreateRightsTable(TdmDatabase& db, const QString& table, const QString& key, const QString& uq, const QString& fk,
                       const QString& parent)
{
    const QString small = SqlSmallIntType(db);
    QStringList parts{QStringLiteral("id ") + SqlIdentityColumn(db, false),
                      key + u' ' + SqlIntType(db) + QStringLiteral(" NOT NULL"),
                      QStringLiteral("kod_funkcji ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL")};
    // Each flag defaults to 0, so a row inserted with just an owner and a function code grants
    // nothing. This list stays at the five original flags: step 6 adds two more by ALTER TABLE,
    // which would fail on a new database if they were already created here.
    for (const char16_t* col : {u"podglad", u"dodawanie", u"edycja", u"kasowanie", u"wydruk"})
        parts << QString::fromUtf16(col) + u' ' + small + QStringLiteral(" DEFAULT 0 NOT NULL");
    // One row per owner and function code: owner 7 may have many codes, but a second row for the
    // same code is rejected.
    parts << QStringLiteral("CONSTRAINT ") + uq + QStringLiteral(" UNIQUE (") + key + QStringLiteral(", kod_funkcji)");
    // Deleting the owner removes its rights rows in the database itself, without a separate
    // DELETE.
    parts << QStringLiteral("CONSTRAINT ") + fk + QStringLiteral(" FOREIGN KEY (") + key + QStringLiteral(") REFERENCES ")
                 + parent + QStringLiteral(" (id) ON DELETE CASCADE");
    db.ExecSQL(TableStatement(table, parts));
}

}  // namespace

void RegisterUserSchemaSteps(TDbMigrator& m)
{
    m.AddProc(Module, 1, QStringLiteral("Tabele użytkowników i uprawnień"), [](TdmDatabase& db) {
        const QString small = SqlSmallIntType(db), dt = SqlDateTimeType(db);
        // A table that is already there is kept with its rows, and its columns are not compared
        // with this list. The id is no identity column, unlike in the child tables, so an insert
        // has to supply it.
        if (!TableExists(db, QStringLiteral("uzytkownik")))
            db.ExecSQL(TableStatement(QStringLiteral("uzytkownik"), {
                QStringLiteral("id ") + SqlIntType(db) + QStringLiteral(" NOT NULL PRIMARY KEY"),
                QStringLiteral("login ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL"),
                QStringLiteral("imie_nazwisko ") + SqlStringType(db, 100),
                QStringLiteral("email ") + SqlStringType(db, 100),
                QStringLiteral("skrot_hasla ") + SqlStringType(db, 128) + QStringLiteral(" NOT NULL"),
                QStringLiteral("administrator ") + small + QStringLiteral(" DEFAULT 0 NOT NULL"),
                QStringLiteral("aktywny ") + small + QStringLiteral(" DEFAULT 1 NOT NULL"),
                QStringLiteral("wymagana_zmiana_hasla ") + small + QStringLiteral(" DEFAULT 0 NOT NULL"),
                QStringLiteral("uwagi ") + SqlStringType(db, 1000),
                QStringLiteral("data_utworzenia ") + dt,
                QStringLiteral("data_modyfikacji ") + dt,
                QStringLiteral("data_ostatniego_logowania ") + dt,
                QStringLiteral("CONSTRAINT uq_uzytkownik_login UNIQUE (login)")}));
        // Checked apart from the user table, so a database holding only that one still gets its
        // rights table. It comes second because its foreign key needs uzytkownik.
        if (!TableExists(db, QStringLiteral("uzytkownik_uprawnienie")))
            CreateRightsTable(db, QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"),
                              QStringLiteral("uq_uzytkownik_uprawnienie"), QStringLiteral("fk_uzytkownik_uprawnienie_uzytkownik"),
                              QStringLiteral("uzytkownik"));
    });
    // The default also fills the rows already present, so existing users start at 100.
    m.AddCommon(Module, 2, QStringLiteral("Skala okien użytkownika"),
                {QStringLiteral("ALTER TABLE uzytkownik ADD skala_okien SMALLINT DEFAULT 100 NOT NULL")});
    m.AddProc(Module, 3, QStringLiteral("Role użytkowników (nazwane zestawy uprawnień)"), [](TdmDatabase& db) {
        const QString integer = SqlIntType(db), dt = SqlDateTimeType(db);
        // Created before the two tables below, whose foreign keys refer to it.
        db.ExecSQL(TableStatement(QStringLiteral("rola"), {
            QStringLiteral("id ") + integer + QStringLiteral(" NOT NULL PRIMARY KEY"),
            QStringLiteral("nazwa ") + SqlStringType(db, 100) + QStringLiteral(" NOT NULL"),
            QStringLiteral("opis ") + SqlStringType(db, 500),
            QStringLiteral("aktywny ") + SqlSmallIntType(db) + QStringLiteral(" DEFAULT 1 NOT NULL"),
            QStringLiteral("data_utworzenia ") + dt,
            QStringLiteral("data_modyfikacji ") + dt,
            QStringLiteral("CONSTRAINT uq_rola_nazwa UNIQUE (nazwa)")}));
        CreateRightsTable(db, QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), QStringLiteral("uq_rola_uprawnienie"),
                          QStringLiteral("fk_rola_uprawnienie_rola"), QStringLiteral("rola"));
        // The two foreign keys differ on purpose: deleting a user drops the assignments, while the
        // key to rola has no cascade, so the database refuses to delete a role that is still
        // assigned.
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_rola"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_rola ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_rola UNIQUE (id_uzytkownik, id_rola)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
        // The unique constraint starts with id_uzytkownik, so it hardly helps a search by role
        // alone, such as finding who holds role 5 or checking the key when a role is deleted.
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_rola ON uzytkownik_rola (id_rola)"));
    });
    m.AddProc(Module, 4, QStringLiteral("Zapamiętane logowanie na komputerze"), [](TdmDatabase& db) {
        const QString dt = SqlDateTimeType(db);
        // Only selektor is unique, so one user can have several remembered logins at once. The
        // expiry wazny_do is required, while the creation and last-use times may be null.
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_zapamietanie"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + SqlIntType(db) + QStringLiteral(" NOT NULL"),
            QStringLiteral("selektor ") + SqlStringType(db, 32) + QStringLiteral(" NOT NULL"),
            QStringLiteral("skrot_klucza ") + SqlStringType(db, 64) + QStringLiteral(" NOT NULL"),
            QStringLiteral("stanowisko ") + SqlStringType(db, 100),
            QStringLiteral("utworzono ") + dt,
            QStringLiteral("wazny_do ") + dt + QStringLiteral(" NOT NULL"),
            QStringLiteral("ostatnie_uzycie ") + dt,
            QStringLiteral("CONSTRAINT uq_uzytkownik_zapamietanie UNIQUE (selektor)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_zapamietanie_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_zapamietanie_uzytk ON uzytkownik_zapamietanie (id_uzytkownik)"));
    });
    m.AddProc(Module, 5, QStringLiteral("Firmy użytkownika i role w firmie"), [](TdmDatabase& db) {
        const QString integer = SqlIntType(db);
        // No rows are written here, so existing users begin with an empty company list. The column
        // id_firma has no foreign key, so the database does not check it against a company.
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_firma"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_firma ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_firma UNIQUE (id_uzytkownik, id_firma)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_firma_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
        // The company is part of the unique key: user 7 may hold role 3 in companies 1 and 2, but
        // only once in each. As in uzytkownik_rola, an assignment blocks deleting the role.
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_rola_firma"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_rola ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_firma ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_rola_firma UNIQUE (id_uzytkownik, id_rola, id_firma)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_firma_rola ON uzytkownik_rola_firma (id_rola)"));
    });
    // The columns must be added before the updates that fill them. A row with edycja = 1 gets both
    // new rights, while one with only podglad = 1 keeps the default 0 in both.
    m.AddCommon(Module, 6, QStringLiteral("Uprawnienia: wysyłka i pobieranie"), {
        QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE rola_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE rola_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("UPDATE uzytkownik_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1"),
        QStringLiteral("UPDATE rola_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1")});
    // Counted from 1, as the versions of companies are.
    m.AddProc(Module, 7, QStringLiteral("Wersja wiersza użytkownika i roli"), [](TdmDatabase& db) {
        // The integer type comes from the connection, so this is a procedure rather than a fixed
        // statement list. Rows already present get version 1 through the default.
        for (const char16_t* table : {u"uzytkownik", u"rola"})
            db.ExecSQL(QStringLiteral("ALTER TABLE ") + QString::fromUtf16(table) + QStringLiteral(" ADD wersja ")
                       + SqlIntType(db) + QStringLiteral(" DEFAULT 1 NOT NULL"));
    });
    m.AddProc(Module, 8, QStringLiteral("Uprawnienie do danych firm dla użytkowników zmieniających dane"),
              GrantCompanyDataRightOnUpdate);
}
