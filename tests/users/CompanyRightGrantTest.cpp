// The update that brought the right to company data gives its view and edit
// once to the users who could change data before, and keeps their names for
// the first administrator who signs in.
#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uProgramParameters.h"
#include "tests/core/TempSqlite.h"
#include "users/uCompanyRightGrant.h"
#include "users/uUser.h"
#include "users/uUserSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps UTF-16 literals so that Polish letters and typographic quotes reach QString without a
// narrow encoding in between.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Each test starts with a database file migrated to just before the grant, while Today holds the
// full list of steps. A test can therefore insert users and rights in the old state and then run
// Today.Migrate to see what the held-back steps do to them.
class CompanyRightGrantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERT checks are fatal: when one fails in SetUp, googletest skips the test body, so
        // no test runs on a half-prepared database.
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("u.db"))))) << Db.LastError().toStdString();
        RegisterProgramParametersSchemaSteps(Today);
        RegisterUserSchemaSteps(Today);
        // The release before the right came: the same steps without the grant.
        TDbMigrator earlier;
        // Only the user schema module is cut off, and by version: its step 7 is kept, while 8 and
        // anything later are held back. Steps of other modules pass whatever their version number
        // is.
        for (const TDbMigration& step : Today.SortedMigrations())
            if (!(step.Module == QString::fromUtf16(UserSchemaModule) && step.Version >= 8))
                earlier.AddStep(step);
        QString error;
        ASSERT_TRUE(earlier.Migrate(&Db, error)) << error.toStdString();
    }
    // The id is given by the caller because the rights and role rows refer to it. The wersja
    // column is left out of the insert, so it starts at its default, which the version checks rely
    // on.
    void AddUser(int id, const char* login, bool admin, bool active, const QString& name = QString())
    {
        Db.ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, imie_nazwisko, skrot_hasla, administrator, aktywny) "
                                  "VALUES (:id, :login, :name, 'x', :admin, :active)"),
                   {{QStringLiteral("id"), id}, {QStringLiteral("login"), QString::fromLatin1(login)},
                    {QStringLiteral("name"), name}, {QStringLiteral("admin"), admin ? 1 : 0},
                    {QStringLiteral("active"), active ? 1 : 0}});
    }
    // Table and key column are put into the SQL text because identifiers cannot be bound as
    // parameters; the values are bound. The key names the owner of the right: id_uzytkownik for a
    // user, id_rola for a role.
    void AddRight(const char* table, const char* key, int id, const QString& code, int view, int add, int edit)
    {
        Db.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, kod_funkcji, podglad, dodawanie, edycja) VALUES (:id, :kod, :p, "
                                  ":d, :e)")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                   {{QStringLiteral("id"), id}, {QStringLiteral("kod"), code}, {QStringLiteral("p"), view},
                    {QStringLiteral("d"), add}, {QStringLiteral("e"), edit}});
    }
    // "view/add/edit" of the user's own right to company data; "-" without a row.
    QString CompanyRight(int user)
    {
        // Reads the user's own row only, so a right held through a role does not show here.
        TDbRow row = Db.Select(QStringLiteral("SELECT podglad, dodawanie, edycja FROM uzytkownik_uprawnienie WHERE "
                                              "id_uzytkownik = :id AND kod_funkcji = :kod"),
                               {{QStringLiteral("id"), user}, {QStringLiteral("kod"), Companies}});
        if (!row.Next())
            return QStringLiteral("-");
        return QStringLiteral("%1/%2/%3").arg(row.Int(u"podglad")).arg(row.Int(u"dodawanie")).arg(row.Int(u"edycja"));
    }

    const QString Companies = QString::fromUtf16(CompanyDataFunctionCode);
    // Declared before Db on purpose: members are destroyed in reverse order, so the database
    // object goes before the directory holding its file is removed.
    QTemporaryDir Dir;
    TdmDatabase Db;
    TDbMigrator Today;
};

TEST_F(CompanyRightGrantTest, UsersWhoCouldEditGetViewAndEditOnceAndTheFirstAdministratorIsTold)
{
    // The administrator has edit on PAYROLLS yet is expected to end with no row for company data.
    AddUser(1, "admin", true, true);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 1, QStringLiteral("PAYROLLS"), 1, 1, 1);
    AddUser(2, "kadrowa", false, true, S(u"Anna Nowak"));
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 2, QStringLiteral("PAYROLLS"), 1, 0, 1);
    // View and adding without edit (1/1/0) do not count as being able to change data.
    AddUser(3, "podglad", false, true);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 3, QStringLiteral("PAYROLLS"), 1, 1, 0);
    // An inactive account gets nothing, even with full rights to PAYROLLS.
    AddUser(4, "odszedl", false, false);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 4, QStringLiteral("PAYROLLS"), 1, 1, 1);
    // Editing through a role of the whole program, and through a role in a company.
    Db.ExecSQL(QStringLiteral("INSERT INTO rola (id, nazwa) VALUES (1, 'Płace')"));
    AddRight("rola_uprawnienie", "id_rola", 1, QStringLiteral("CONTRACTS"), 1, 0, 1);
    AddUser(5, "rola", false, true);
    Db.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_rola (id_uzytkownik, id_rola) VALUES (5, 1)"));
    AddUser(6, "rolafirmy", false, true);
    // The role is held in company 7 only, yet the expected result is the same row of the user's
    // own as for user 5.
    Db.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_rola_firma (id_uzytkownik, id_rola, id_firma) VALUES (6, 1, 7)"));
    // Holding adding alone: view and edit are added, adding stays.
    AddUser(7, "dodaje", false, true);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 7, QStringLiteral("PAYROLLS"), 1, 0, 1);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 7, Companies, 0, 1, 0);
    // Holding it already: nothing to tell.
    AddUser(8, "juzma", false, true);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 8, QStringLiteral("PAYROLLS"), 1, 0, 1);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 8, Companies, 1, 0, 1);
    // The edit right of company data alone is no other function's edit.
    AddUser(9, "tylkofirmy", false, true);
    AddRight("uzytkownik_uprawnienie", "id_uzytkownik", 9, Companies, 0, 0, 1);

    QString error;
    // The earlier run has applied everything before the held-back steps, so the grant happens in
    // this call, on the rows inserted above.
    ASSERT_TRUE(Today.Migrate(&Db, error)) << error.toStdString();
    const struct {
        int User;
        const char* Right;
    } expected[] = {{1, "-"}, {2, "1/0/1"}, {3, "-"}, {4, "-"}, {5, "1/0/1"}, {6, "1/0/1"},
                    {7, "1/1/1"}, {8, "1/0/1"}, {9, "0/0/1"}};
    for (const auto& e : expected) {
        // All users share one EXPECT line, so the trace adds the user's id to a failure message.
        SCOPED_TRACE(e.User);
        EXPECT_EQ(CompanyRight(e.User), QString::fromLatin1(e.Right));
    }
    // The grant also raises the version of the user's row, from 1 to 2 for user 2, while user 3,
    // who was given nothing, stays at 1.
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT wersja FROM uzytkownik WHERE id = 2"))), 2);
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT wersja FROM uzytkownik WHERE id = 3"))), 1);

    TUser clerk;
    clerk.Login = QStringLiteral("kadrowa");
    // Asked before the administrator on purpose: the full notice below then proves that a call by
    // an ordinary user neither shows nor uses it up.
    EXPECT_TRUE(TakeCompanyRightNotice(Db, clerk).isEmpty());
    TUser admin;
    admin.Login = QStringLiteral("admin");
    admin.IsAdmin = true;
    const QString notice = TakeCompanyRightNotice(Db, admin);
    // The names follow the login, not the id: dodaje, kadrowa, rola, rolafirmy are users 7, 2, 5
    // and 6. A user with a name is shown as name and login in brackets, one without by login
    // alone.
    EXPECT_EQ(notice,
              S(u"Po aktualizacji programu zmiana danych firm wymaga uprawnienia „Firmy - dodawanie firm i zmiana ich "
                u"danych”. Użytkownicy, którzy mogli zmieniać dane w programie, otrzymali je w zakresie podglądu i "
                u"zmiany danych swoich firm (dodawanie firm pozostaje dla administratorów):\n- dodaje\n- Anna Nowak "
                u"(kadrowa)\n- rola\n- rolafirmy\n\nUprawnienie można odebrać w oknie „Użytkownicy” (zakładka "
                u"„Uprawnienia”)."));
    EXPECT_TRUE(TakeCompanyRightNotice(Db, admin).isEmpty());  // told once

    // Taken back by the administrator, it is not given again by a later start.
    Db.ExecSQL(QStringLiteral("UPDATE uzytkownik_uprawnienie SET podglad = 0, edycja = 0 WHERE id_uzytkownik = 2 AND "
                              "kod_funkcji = :kod"),
               {{QStringLiteral("kod"), Companies}});
    ASSERT_TRUE(Today.Migrate(&Db, error)) << error.toStdString();
    // User 2 still has edit on PAYROLLS, so working the grant out again would turn 0/0/0 back into
    // 1/0/1.
    EXPECT_EQ(CompanyRight(2), QStringLiteral("0/0/0"));
    EXPECT_TRUE(TakeCompanyRightNotice(Db, admin).isEmpty());
}

// All steps, the grant included, run here in one go on an empty file. The fixture's Db cannot
// serve, since SetUp has already migrated it part of the way.
TEST_F(CompanyRightGrantTest, ANewDatabaseGrantsNothingAndTellsNothing)
{
    QTemporaryDir other;
    TdmDatabase fresh;
    ASSERT_TRUE(fresh.Connect(NewSqliteParams(other.filePath(QStringLiteral("n.db")))));
    QString error;
    ASSERT_TRUE(Today.Migrate(&fresh, error)) << error.toStdString();
    TUser admin;
    admin.IsAdmin = true;
    EXPECT_TRUE(TakeCompanyRightNotice(fresh, admin).isEmpty());
    // Counts rows for every function, not just company data, so a stray right of another kind
    // would fail the test too.
    EXPECT_EQ(ReadInt(fresh.GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik_uprawnienie"))), 0);
}

}  // namespace
