/*
 * Exercises the user repository against a real SQLite database, from first start and sign-in to
 * roles, remembered logins, listing and logging. A test builds users or roles through the fixture
 * helpers, drives the repository, and then checks either what it reads back or the raw table
 * values, so a mistake shared by writing and reading still shows. Rules that must hold between
 * workstations are tested with a second connection to the same database file, opened in its own
 * thread. Refusals are compared by their full message, since several rules raise the same
 * exception type. The password hash iteration count, the usage checks and the log file name
 * outlive a single test, so whatever changes them has to put them back.
 */
#include "UserTestSupport.h"

#include "base/uLog.h"
#include "users/uPasswordHash.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestLog.h"

#include <QFile>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <sqlite3.h>
#include <atomic>
#include <mutex>
#include <thread>

using namespace UserTests;

namespace {

// Counts the statements SQLite runs on a connection, independently of the
// code under test.
class StatementCounter {
public:
    // Hooks into the connection's native handle, with this object as the callback context. The
    // counter must therefore stay at one address and be destroyed before the connection closes.
    explicit StatementCounter(TdmDatabase& db)
    {
        // The variant holds the sqlite3 pointer itself, so data() is a pointer to that pointer and
        // needs one more dereference.
        const QVariant v = db.Connection().driver()->handle();
        FHandle = *static_cast<sqlite3* const*>(v.data());
        sqlite3_trace_v2(FHandle, SQLITE_TRACE_STMT, &StatementCounter::Trace, this);
    }
    // An empty mask and a null callback switch tracing off. Without this the connection, which
    // outlives the counter, would go on calling Trace with a dangling context.
    ~StatementCounter() { sqlite3_trace_v2(FHandle, 0, nullptr, nullptr); }
    int Count() const { return FCount; }
    void Reset() { FCount = 0; }

private:
    // Static because SQLite calls it through a plain C function pointer; the counter comes back
    // through ctx, the value the constructor registered.
    static int Trace(unsigned, void* ctx, void*, void*)
    {
        ++static_cast<StatementCounter*>(ctx)->FCount;
        return 0;
    }
    sqlite3* FHandle = nullptr;
    int FCount = 0;
};

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// TestDatabase and sees no rows left by another.
class UserRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hashing is slow by design and nearly every test sets a password, so the lowest permitted
        // count keeps the run short. The setting is global, which is why TearDown restores the
        // default.
        SetPasswordHashIterations(MinPasswordHashIterations);
        Repo = std::make_unique<TUserRepository>(Data.Db.get());
    }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    // Builds a user in memory only, with the login kept exactly as given, so tests can pass padded
    // or odd logins and watch what Save does with them.
    TUser MakeUser(const QString& login, bool admin = false, const QString& password = QStringLiteral("haslo"))
    {
        TUser u;
        u.Login = login;
        u.FullName = QStringLiteral("Pani ") + login;
        u.IsAdmin = admin;
        u.SetPassword(password);
        return u;
    }
    // Save fills in the new Id on the object it is given, so the returned copy can be used for
    // lookups and for saving again.
    TUser Stored(const QString& login, bool admin = false)
    {
        TUser u = MakeUser(login, admin);
        Repo->Save(u);
        return u;
    }
    TUserRole StoredRole(const QString& name)
    {
        TUserRole r;
        r.Name = name;
        // Only upEdit is asked for, yet the stored role is later expected to hold upView as well,
        // because editing implies viewing.
        SetFunctionPermissions(r.Permissions, QStringLiteral("PAYROLLS"), {upEdit});
        Repo->SaveRole(r);
        return r;
    }
    // Goes straight to the table and past the repository, for checks on what is really stored.
    QVariant Scalar(const QString& sql) { return Data.Db->GetValue(sql); }

    // Declared before Repo so that it is destroyed after it: the repository holds a bare pointer
    // to this connection.
    TestDatabase Data;
    std::unique_ptr<TUserRepository> Repo;
};

// Follows the first administrator from creation to his own password. The second EnsureDefaultAdmin
// call must return false and add nobody, and the account must demand a password change until
// ChangePassword clears that flag.
TEST_F(UserRepositoryTest, FreshDatabaseGetsTheAdministratorOnce)
{
    ASSERT_TRUE(Repo->SchemaExists());
    EXPECT_TRUE(Repo->EnsureDefaultAdmin());
    EXPECT_FALSE(Repo->EnsureDefaultAdmin());
    EXPECT_EQ(Repo->UserCount(), 1);
    TUser admin;
    ASSERT_TRUE(Repo->FindByLogin(QStringLiteral("admin"), admin));
    EXPECT_EQ(admin.Login, QStringLiteral("Admin"));
    EXPECT_EQ(admin.FullName, QStringLiteral("Administrator"));
    EXPECT_EQ(admin.Id, 1);
    EXPECT_TRUE(admin.IsAdmin && admin.IsActive && admin.MustChangePassword);
    EXPECT_TRUE(admin.VerifyPassword(InitialAdminPassword()));
    EXPECT_EQ(InitialAdminPassword(), QString::fromUtf16(DefaultInitialAdminPassword));

    TUser signedIn;
    // Sign-in ignores case and surrounding blanks, so " ADMIN " finds the stored login "Admin".
    EXPECT_EQ(Repo->Authenticate(QStringLiteral(" ADMIN "), InitialAdminPassword(), signedIn), lrSuccess);
    EXPECT_TRUE(signedIn.MustChangePassword);
    Repo->ChangePassword(signedIn.Id, QStringLiteral("Nowe hasło 1"));
    ASSERT_TRUE(Repo->FindById(signedIn.Id, admin));
    EXPECT_FALSE(admin.MustChangePassword);
    // The initial password has to stop working once it is replaced; otherwise the change would
    // only have cleared the flag.
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("Admin"), InitialAdminPassword(), signedIn), lrWrongPassword);
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("Admin"), QStringLiteral("Nowe hasło 1"), signedIn), lrSuccess);
}

// Two workstations starting on a fresh database at the same moment: one
// creates the administrator, the other finds him.
TEST_F(UserRepositoryTest, SimultaneousFirstStartsCreateOneAdministrator)
{
    // Both threads may touch the counter and the error list. The counter is atomic, while the list
    // needs the mutex because QStringList is not safe for concurrent writes.
    std::atomic<int> created{0};
    QStringList errors;
    std::mutex errorsLock;
    auto start = [&] {
        try {
            // A Qt database connection may be used only in the thread that created it, so each
            // thread opens its own.
            auto db = Connect(Data.FileName);
            TUserRepository repo(db.get());
            if (repo.EnsureDefaultAdmin())
                ++created;
        } catch (const Exception& e) {
            std::lock_guard<std::mutex> guard(errorsLock);
            errors << e.message();
        }
    };
    std::thread first(start), second(start);
    // Both threads must have finished before errors is read below without the lock.
    first.join();
    second.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Repo->UserCount(), 1);
}

// Logins are compared without case or surrounding blanks, and a user's own row does not count as a
// clash.
TEST_F(UserRepositoryTest, LoginBelongsToOneUser)
{
    const TUser first = Stored(QStringLiteral("Kowalska"));
    TUser second = MakeUser(QStringLiteral("  KOWALSKA "));
    // The message shows the login trimmed but in the case it was typed: "  KOWALSKA " is reported
    // as "KOWALSKA".
    ExpectErrorMessage<EUserError>([&] { Repo->Save(second); }, QStringLiteral("Login \"KOWALSKA\" ma już inny użytkownik."));
    EXPECT_EQ(Repo->UserCount(), 1);
    // The user himself keeps his login when saved again.
    TUser again = first;
    again.Login = QStringLiteral("kowalska");
    EXPECT_NO_THROW(Repo->Save(again));
    // The second argument is the user to leave out of the search. With 0 nobody is left out and
    // the login is taken; with its owner's Id it is free.
    EXPECT_TRUE(Repo->LoginExists(QStringLiteral("KOWALSKA"), 0));
    EXPECT_FALSE(Repo->LoginExists(QStringLiteral("KOWALSKA"), first.Id));
}

// Covers the three ways to lose the last active administrator: deactivating him, taking away the
// right, and deleting him.
TEST_F(UserRepositoryTest, AtLeastOneActiveAdministratorRemains)
{
    TUser a = Stored(QStringLiteral("a"), true);
    TUser clerk = Stored(QStringLiteral("clerk"));
    const QString only = QStringLiteral("To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora.");
    TUser change = a;
    change.IsActive = false;
    ExpectErrorMessage<EUserError>([&] { Repo->Save(change); }, only);
    // Starts again from the stored state, so that this attempt breaks the rule only through
    // IsAdmin and not through the IsActive change made above.
    change = a;
    change.IsAdmin = false;
    ExpectErrorMessage<EUserError>([&] { Repo->Save(change); }, only);
    ExpectErrorMessage<EUserError>([&] { Repo->Delete(a.Id); }, QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));

    // With a second active administrator the same deactivation of a is allowed, which shows that
    // the rule counts administrators and does not protect one account.
    TUser b = Stored(QStringLiteral("b"), true);
    change = a;
    change.IsActive = false;
    EXPECT_NO_THROW(Repo->Save(change));
    // Now b is the only one; an inactive administrator can be deleted.
    ExpectErrorMessage<EUserError>([&] { Repo->Delete(b.Id); }, QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));
    EXPECT_NO_THROW(Repo->Delete(a.Id));
    EXPECT_NO_THROW(Repo->Delete(clerk.Id));
    EXPECT_NO_THROW(Repo->Delete(4711));  // nothing there, nothing happens
    EXPECT_EQ(Repo->UserCount(), 1);
}

// Two workstations, each switching off a different one of the two last
// administrators at the same moment: the rule is checked inside the write
// unit, so the second one waits for the first and is then refused.
TEST_F(UserRepositoryTest, LastAdministratorRuleHoldsAcrossConnections)
{
    TUser a = Stored(QStringLiteral("a"), true);
    TUser b = Stored(QStringLiteral("b"), true);

    // Save joins this outer transaction instead of committing, so the write lock stays held until
    // the Commit below and the other connection has to wait.
    Data.Db->StartTransaction();
    TUser offA = a;
    offA.IsActive = false;
    Repo->Save(offA);  // joins the open transaction, holds the write lock

    std::atomic<bool> started{false};
    QString otherResult;
    std::thread other([&] {
        auto db = Connect(Data.FileName);
        TUserRepository repo(db.get());
        TUser offB = b;
        offB.IsActive = false;
        // Set just before the save, after the slower work of connecting, so the main thread starts
        // its pause only when the other save is about to begin.
        started = true;
        try {
            repo.Save(offB);
            otherResult = QStringLiteral("saved");
        } catch (const Exception& e) {
            otherResult = e.message();
        }
    });
    while (!started)
        QThread::msleep(5);
    // Gives the other thread time to run into the lock. If it is slower than this, it saves after
    // the commit and must still be refused, so the pause affects what is exercised and not the
    // expected result.
    QThread::msleep(300);
    Data.Db->Commit();
    // otherResult is a plain string written by the thread, so it may be read only after the join.
    other.join();

    EXPECT_EQ(otherResult,
              QStringLiteral("To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1")).toInt(), 1);
}

// A role can be held in general or for one company, and both kinds are checked: the role must
// exist when the user is saved, and it cannot be deleted while somebody holds it.
TEST_F(UserRepositoryTest, RolesMustExistAndHeldRolesStay)
{
    const TUserRole payroll = StoredRole(QStringLiteral("Płace"));
    TUser u = MakeUser(QStringLiteral("jan"));
    // One valid role and one missing: the whole save must fail, and the user count of 0 checked
    // below proves that no half-saved user stays behind.
    u.RoleIds = {payroll.Id, 99};
    ExpectErrorMessage<EUserError>([&] { Repo->Save(u); }, QStringLiteral("Rola o identyfikatorze 99 nie istnieje - mogła zostać usunięta."));
    u.RoleIds = {};
    SetCompanyRole(u.CompanyRoles, 5, 77, true);
    ExpectErrorMessage<EUserError>([&] { Repo->Save(u); }, QStringLiteral("Rola o identyfikatorze 77 nie istnieje - mogła zostać usunięta."));
    EXPECT_EQ(Repo->UserCount(), 0);

    // The role is now held only through company 5, so the refusal to delete it shows that company
    // roles count as being held.
    u.CompanyRoles = {{5, payroll.Id}};
    Repo->Save(u);
    ExpectErrorMessage<EUserError>([&] { Repo->DeleteRole(payroll.Id); },
                                   QStringLiteral("Rolę \"Płace\" mają użytkownicy: Pani jan (jan). Odbierz ją użytkownikom albo oznacz rolę jako nieaktywną."));
    // Roles apply per company once a company is applied.
    TUser read;
    ASSERT_TRUE(Repo->FindById(u.Id, read));
    // Before ApplyCompany a role held for company 5 gives nothing; afterwards its PAYROLLS right
    // takes effect.
    EXPECT_FALSE(read.HasPermission(QStringLiteral("PAYROLLS"), upEdit));
    Repo->ApplyCompany(read, 5);
    EXPECT_TRUE(read.HasPermission(QStringLiteral("PAYROLLS"), upEdit));

    u.CompanyRoles.clear();
    Repo->Save(u);
    EXPECT_NO_THROW(Repo->DeleteRole(payroll.Id));
    TUserRole gone;
    EXPECT_FALSE(Repo->FindRole(payroll.Id, gone));
}

// Names are cleaned before they are compared and stored, so differences in case or blanks cannot
// create a second role.
TEST_F(UserRepositoryTest, RoleNamesAreUniqueUpToCaseAndBlanks)
{
    TUserRole r = StoredRole(QStringLiteral("Główna  Księgowa"));
    // SaveRole writes the cleaned name back to the caller's object: the two blanks inside "Główna
    // Księgowa" become one.
    EXPECT_EQ(r.Name, QStringLiteral("Główna Księgowa"));
    TUserRole twin;
    twin.Name = QStringLiteral(" główna księgowa ");
    ExpectErrorMessage<EUserError>([&] { Repo->SaveRole(twin); }, QStringLiteral("Rola \"główna księgowa\" już istnieje."));
    r.Description = QStringLiteral("Opis");
    EXPECT_NO_THROW(Repo->SaveRole(r));
    TUserRole read;
    ASSERT_TRUE(Repo->FindRole(r.Id, read));
    EXPECT_EQ(read.Description, QStringLiteral("Opis"));
    EXPECT_EQ(read.Permissions.size(), 1);
    EXPECT_EQ(read.Permissions[0].Permissions, (TUserPermissions{upView, upEdit}));
    TUserRole missing = r;
    missing.Id = 55;
    // The new name rules out a clash with the existing role, so the refusal can come only from the
    // unknown Id. A nonzero Id means an update and is not turned into an insert.
    missing.Name = QStringLiteral("Inna");
    ExpectErrorMessage<EUserError>([&] { Repo->SaveRole(missing); }, QStringLiteral("Rola o identyfikatorze 55 nie istnieje - mogła zostać usunięta."));
}

TEST_F(UserRepositoryTest, RightsAreStoredNormalised)
{
    TUser u = MakeUser(QStringLiteral("jan"));
    // Fills the list directly, so the cleaning has to happen in Save. " payrolls " must become
    // "PAYROLLS", upSend must bring viewing with it, and the entry without rights must leave no
    // row, hence exactly one row below.
    u.Permissions = {{QStringLiteral(" payrolls "), {upSend}}, {QStringLiteral("INDICATORS"), {}}};
    Repo->Save(u);
    QSqlQuery q = Data.Db->OpenQuery(QStringLiteral("SELECT kod_funkcji, podglad, dodawanie, wysylanie FROM uzytkownik_uprawnienie"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("PAYROLLS"));
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_FALSE(q.next());
}

// Quotes, SQL fragments, placeholders such as %1, a control character and an emoji must come back
// as typed, which fails if a value is ever pasted into the statement text.
TEST_F(UserRepositoryTest, OddInputIsStoredVerbatimOrRefused)
{
    TUser u = MakeUser(QStringLiteral("o'brien\";--"));
    u.FullName = QStringLiteral("Zażółć \"gęślą\" jaźń'); DROP TABLE uzytkownik;-- 😀");
    u.Notes = QStringLiteral("Robert'); DELETE FROM rola; --\n%1 %2 \\ \x01");
    u.Email = QStringLiteral("a'b@c");
    Repo->Save(u);
    TUser read;
    ASSERT_TRUE(Repo->FindById(u.Id, read));
    EXPECT_EQ(read.Login, u.Login);
    EXPECT_EQ(read.FullName, u.FullName);
    EXPECT_EQ(read.Notes, u.Notes.trimmed());
    EXPECT_EQ(read.Email, u.Email);
    EXPECT_EQ(Repo->UserCount(), 1);

    TUser tooLong = MakeUser(QStringLiteral("x"));
    // One character over the limit of 1000; the login below is likewise one over its 50.
    tooLong.Notes = QString(1001, u'ą');
    ExpectErrorMessage<EUserError>([&] { Repo->Save(tooLong); }, QStringLiteral("Uwagi mogą mieć najwyżej 1000 znaków."));
    // Cleared so that the notes cannot be the reason for the next refusal.
    tooLong.Notes.clear();
    tooLong.Login = QString(51, u'ł');
    ExpectErrorMessage<EUserError>([&] { Repo->Save(tooLong); }, QStringLiteral("Login może mieć najwyżej 50 znaków."));
    TUser noHash = MakeUser(QStringLiteral("y"));
    // Text that is not in a known hash format counts as no password, so it is refused instead of
    // being stored as a hash nobody could match.
    noHash.PasswordHash = QStringLiteral("' OR '1'='1");
    ExpectErrorMessage<EUserError>([&] { Repo->Save(noHash); }, QStringLiteral("Ustaw hasło użytkownika."));
}

TEST_F(UserRepositoryTest, WindowScaleAndMissingUsers)
{
    TUser u = MakeUser(QStringLiteral("jan"));
    // Save does not take the scale from the object: 120 is set here and the column still holds 0.
    // Only SetWindowScale changes it.
    u.WindowScale = 120;
    Repo->Save(u);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skala_okien FROM uzytkownik")).toInt(), 0);
    Repo->SetWindowScale(u.Id, 150);
    TUser read;
    ASSERT_TRUE(Repo->FindById(u.Id, read));
    EXPECT_EQ(read.WindowScale, 150);
    ExpectErrorMessage<EUserError>([&] { Repo->SetWindowScale(99, 125); }, QStringLiteral("Użytkownik o identyfikatorze 99 nie istnieje."));
    ExpectErrorMessage<EUserError>([&] { Repo->ChangePassword(99, QStringLiteral("x")); }, QStringLiteral("Użytkownik o identyfikatorze 99 nie istnieje."));
    TUser ghost = read;
    ghost.Id = 99;
    // A login of its own keeps the duplicate login check from refusing first, so the missing Id is
    // what gets reported.
    ghost.Login = QStringLiteral("ghost");
    ExpectErrorMessage<EUserError>([&] { Repo->Save(ghost); }, QStringLiteral("Użytkownik o identyfikatorze 99 nie istnieje - mógł zostać usunięty."));
}

// Inside a caller's transaction Save must neither commit nor end it. The transaction is still open
// afterwards, and rolling it back removes the user.
TEST_F(UserRepositoryTest, SaveJoinsTheCallersTransaction)
{
    Data.Db->StartTransaction();
    TUser u = MakeUser(QStringLiteral("jan"));
    Repo->Save(u);
    EXPECT_TRUE(Data.Db->InTransaction());
    Data.Db->Rollback();
    EXPECT_EQ(Repo->UserCount(), 0);
}

TEST_F(UserRepositoryTest, UsageChecksBlockDeletion)
{
    TUser admin = Stored(QStringLiteral("admin"), true);
    TUser u = Stored(QStringLiteral("jan"));
    // The check returns the reason that blocks deletion, which ends up in the message, or an empty
    // string when it has no objection. It captures u by reference, so it must not stay registered
    // after this test.
    TUserRepository::RegisterUsageCheck(QStringLiteral("Umowy"), [&](TdmDatabase&, qint32 id) {
        return id == u.Id ? QStringLiteral("wystawił rachunki") : QString();
    });
    ExpectErrorMessage<EUserError>([&] { Repo->Delete(u.Id); },
                                   QStringLiteral("Nie można usunąć użytkownika Pani jan (jan): wystawił rachunki. Oznacz konto jako nieaktywne."));
    // Registered as "Umowy" and removed as "UMOWY": check names are matched without case.
    TUserRepository::UnregisterUsageCheck(QStringLiteral("UMOWY"));
    EXPECT_NO_THROW(Repo->Delete(u.Id));
    TUserRepository::ClearUsageChecks();
}

TEST_F(UserRepositoryTest, SignInOutcomes)
{
    TUser active = Stored(QStringLiteral("Anna"));
    TUser inactive = MakeUser(QStringLiteral("Ewa"));
    inactive.IsActive = false;
    Repo->Save(inactive);
    struct Case { const char* login; const char* password; TLoginResult result; };
    // An inactive account answers lrInactive only to the right password. With a wrong one it
    // answers like any other account, so its state is not revealed to someone who does not know
    // the password.
    const Case cases[] = {
        {" anna ", "haslo", lrSuccess},
        {"anna", "Haslo", lrWrongPassword},
        {"nikt", "haslo", lrUnknownUser},
        {"ewa", "zle", lrWrongPassword},
        {"ewa", "haslo", lrInactive},
        {"' OR 1=1 --", "haslo", lrUnknownUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        TUser user;
        EXPECT_EQ(Repo->Authenticate(QString::fromUtf8(c.login), QString::fromUtf8(c.password), user), c.result);
        // The user object is filled only on success; after a refusal its Id must be 0.
        EXPECT_EQ(user.Id != 0, c.result == lrSuccess);
    }
    TUser read;
    ASSERT_TRUE(Repo->FindById(active.Id, read));
    EXPECT_EQ(read.Login, QStringLiteral("Anna"));
    EXPECT_TRUE(read.LastLoginAt.isValid());
    // Both refusals read the same, so the message does not tell whether a login exists.
    EXPECT_EQ(LoginResultMessage(lrUnknownUser), LoginResultMessage(lrWrongPassword));
    EXPECT_EQ(LoginResultMessage(static_cast<TLoginResult>(9)), QString());
}

TEST_F(UserRepositoryTest, LegacyHashIsReplacedAtSignIn)
{
    // The replacement takes the program's count, whatever it is set to (the
    // real count is PasswordHashTest's).
    SetPasswordHashIterations(2000);
    TUser u;
    u.Login = QStringLiteral("stary");
    // Upper case checks that an old hash is recognised whichever case its digits were stored in.
    u.PasswordHash = LegacyPasswordHash(QStringLiteral("tajne")).toUpper();
    Repo->Save(u);
    TUser signedIn;
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("stary"), QStringLiteral("zle"), signedIn), lrWrongPassword);
    // A failed sign-in must not touch the hash: the replacement can be computed only from a
    // password that has just been proved right.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString(), u.PasswordHash);

    ASSERT_EQ(Repo->Authenticate(QStringLiteral("stary"), QStringLiteral("tajne"), signedIn), lrSuccess);
    const QString stored = Scalar(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString();
    TPasswordHashParts parts;
    ASSERT_TRUE(ParsePasswordHash(stored, parts));
    EXPECT_EQ(parts.Iterations, 2000);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), stored));
    // The user handed back carries the new hash too, not the one that was read before the
    // replacement.
    EXPECT_EQ(signedIn.PasswordHash, stored);
}

TEST_F(UserRepositoryTest, RememberedLoginTokens)
{
    TUser u = Stored(QStringLiteral("anna"));
    QString selector, secret;
    Repo->CreateRememberToken(u.Id, QStringLiteral("  STANOWISKO-1 "), selector, secret);
    EXPECT_EQ(selector.size(), 32);
    EXPECT_EQ(secret.size(), 64);
    // The table keeps a value derived from the secret and never the secret itself, so reading the
    // database is not enough to sign in.
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT skrot_klucza FROM uzytkownik_zapamietanie")).toString().contains(secret));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stanowisko FROM uzytkownik_zapamietanie")).toString(), QStringLiteral("STANOWISKO-1"));

    TUser user;
    // The workstation name was trimmed when stored and is compared without case, so "stanowisko-1"
    // matches "STANOWISKO-1".
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret, QStringLiteral("stanowisko-1"), user), lrSuccess);
    EXPECT_EQ(user.Id, u.Id);

    // Used 29 days after its last use: signs in and is valid for 30 more days.
    auto age = [&](int days) {
        // Moves both dates together, as if the last use had been that many days ago. With 29 the
        // token still has one day left; with 31 it ran out yesterday.
        const QDateTime last = QDateTime::currentDateTime().addDays(-days);
        Data.Db->ExecSQL(QStringLiteral("UPDATE uzytkownik_zapamietanie SET ostatnie_uzycie = :o, wazny_do = :w"),
                         {{QStringLiteral("o"), last}, {QStringLiteral("w"), last.addDays(30)}});
    };
    age(29);
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret, QStringLiteral("STANOWISKO-1"), user), lrSuccess);
    const QDateTime validTo = ReadDateTime(Scalar(QStringLiteral("SELECT wazny_do FROM uzytkownik_zapamietanie")));
    // 30 * 86400 is thirty days in seconds; the 120 seconds leave room for the time between the
    // two clock readings.
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(validTo), 30 * 86400, 120);
    age(31);
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret, QStringLiteral("STANOWISKO-1"), user), lrRememberExpired);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);

    struct Case { const char* name; QString selector; QString secret; QString station; int tokensLeft; };
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), selector, secret);
    const QString good = selector;
    // The cases share one token and run in this order. The first two must leave it alone, while
    // the right secret from another workstation deletes it, so that case has to come last.
    const Case refusals[] = {
        {"unknown selector deletes nothing", QStringLiteral("00"), secret, QStringLiteral("A"), 1},
        {"empty secret", good, QStringLiteral("  "), QStringLiteral("A"), 1},
        {"other workstation", good, secret, QStringLiteral("B"), 0},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Repo->AuthenticateToken(c.selector, c.secret, c.station, user), lrRememberExpired);
        // The same object was filled by the successful sign-ins above, so a refusal has to clear
        // it.
        EXPECT_EQ(user.Id, 0);
        EXPECT_EQ(Repo->RememberTokenCount(u.Id), c.tokensLeft);
    }
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), selector, secret);
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret.toUpper().replace(u'A', u'B'), QStringLiteral("A"), user), lrRememberExpired);
    // A known selector with a wrong secret costs the token, unlike the blank secret above, which
    // is refused without deleting anything.
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
}

TEST_F(UserRepositoryTest, TokensDieWithPasswordChangeOrDeactivation)
{
    TUser admin = Stored(QStringLiteral("admin"), true);
    TUser u = Stored(QStringLiteral("anna"));
    QString s1, k1, s2, k2, s3, k3;
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), s1, k1);

    TUser edited = u;
    edited.FullName = QStringLiteral("Anna Nowak");
    Repo->Save(edited);  // other changes keep the tokens
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);

    Repo->ChangePassword(u.Id, QStringLiteral("nowe"));
    TUser user;
    EXPECT_EQ(Repo->AuthenticateToken(s1, k1, QStringLiteral("A"), user), lrRememberExpired);

    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), s2, k2);
    // ChangePassword raised the row's version, so a save from the older copy would be refused as a
    // conflict; the user has to be read again first.
    ASSERT_TRUE(Repo->FindById(u.Id, edited));
    edited.SetPassword(QStringLiteral("inne"));
    Repo->Save(edited);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);

    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), s3, k3);
    // No new read is needed here, because the save above put the new version into edited.
    edited.IsActive = false;
    Repo->Save(edited);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);

    // An inactive user's token answers lrInactive and stays.
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), s3, k3);
    EXPECT_EQ(Repo->AuthenticateToken(s3, k3, QStringLiteral("A"), user), lrInactive);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);
    Repo->Delete(u.Id);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
}

// A token sign-in never sees the password, so it has nothing to compute a stronger hash from and
// must leave the old one as it is.
TEST_F(UserRepositoryTest, TokenSignInKeepsTheHash)
{
    TUser u;
    u.Login = QStringLiteral("stary");
    u.PasswordHash = LegacyPasswordHash(QStringLiteral("tajne"));
    Repo->Save(u);
    QString selector, secret;
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), selector, secret);
    TUser user;
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret, QStringLiteral("A"), user), lrSuccess);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString(), u.PasswordHash);
}

// Listing many users reads each relation once for the whole list, and gives
// the same users as reading them one by one.
TEST_F(UserRepositoryTest, ListingReadsRelationsInBatches)
{
    const TUserRole r1 = StoredRole(QStringLiteral("Kadry"));
    const TUserRole r2 = StoredRole(QStringLiteral("Płace"));
    // Puts all 120 saves into one transaction, which Save joins, instead of paying for a commit
    // per user.
    Data.Db->RunInTransaction([&] {
        for (int i = 1; i <= 120; ++i) {
            // Zero padding gives u001 to u120, so the order of the logins as text is also their
            // numeric order.
            TUser u = MakeUser(QStringLiteral("u%1").arg(i, 3, 10, QChar(u'0')), i == 1);
            SetFunctionPermissions(u.Permissions, QStringLiteral("PAYROLLS"), {upPrint});
            if (i % 2)
                u.RoleIds = {r1.Id};
            if (i % 3)
                u.CompanyIds = {i, i + 1};
            if (i % 5 == 0)
                u.CompanyRoles = {{i, r2.Id}};
            // Every seventh user is inactive. The divisors 2, 3, 5 and 7 mix the relations: user
            // 30 has only a company role, while user 7 has a role and companies but is inactive.
            u.IsActive = i % 7 != 0;
            Repo->Save(u);
        }
    });
    // Attached after the inserts, so that only the listing is counted.
    StatementCounter counter(*Data.Db);
    const QList<TUser> all = Repo->GetUsers(false);
    // The limit does not depend on the number of users; one query per user would already take 120.
    EXPECT_LE(counter.Count(), 8);
    ASSERT_EQ(all.size(), 120);
    counter.Reset();
    const QList<TUser> active = Repo->GetUsers(true);
    EXPECT_LE(counter.Count(), 8);
    // Integer division gives 120 / 7 = 17 inactive users, which leaves 103.
    EXPECT_EQ(active.size(), 120 - 120 / 7);

    for (const TUser& listed : all) {
        TUser one;
        ASSERT_TRUE(Repo->FindById(listed.Id, one));
        SCOPED_TRACE(listed.Login.toStdString());
        EXPECT_EQ(one.Login, listed.Login);
        EXPECT_EQ(one.RoleIds, listed.RoleIds);
        EXPECT_EQ(one.CompanyIds, listed.CompanyIds);
        EXPECT_EQ(one.CompanyRoles, listed.CompanyRoles);
        ASSERT_EQ(one.Permissions.size(), listed.Permissions.size());
        // The loop above gave every user a PAYROLLS entry, so index 0 exists.
        EXPECT_EQ(one.Permissions[0].Permissions, listed.Permissions[0].Permissions);
        EXPECT_EQ(one.RolePermissions.size(), listed.RolePermissions.size());
    }
    for (int i = 1; i < all.size(); ++i)
        EXPECT_LT(CompareTextLocaleInsensitive(all[i - 1].Login, all[i].Login), 0);
}

// Whatever is logged around signing in, no password, hash or token secret
// is among it.
TEST_F(UserRepositoryTest, NoSecretReachesTheLog)
{
    QTemporaryDir dir;
    // Sends the log to a file of this test's own, so the search below sees only what these calls
    // wrote.
    SetLogFileName(dir.filePath(QStringLiteral("t.log")));
    TUser u = MakeUser(QStringLiteral("anna"), true, QStringLiteral("Sekretne-Haslo-1"));
    Repo->Save(u);
    TUser user;
    // Three different passwords are used, so a leak points to its source: the failed sign-in, the
    // successful one or the password change.
    Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Zle-Haslo-2"), user);
    Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Sekretne-Haslo-1"), user);
    Repo->ChangePassword(u.Id, QStringLiteral("Nowe-Haslo-3"));
    QString selector, secret;
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), selector, secret);
    Repo->AuthenticateToken(selector, secret, QStringLiteral("B"), user);
    auto other = Connect(Data.FileName);
    // Holds the user's session as workstation X on another connection, so that CheckLogin from Y
    // is refused and has to log the refusal.
    TUserSessionLock holder(other.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("X"));
    TUserSessionInfo info;
    ASSERT_TRUE(holder.Acquire(u.Id, info));
    TUserSessionLock lock(Data.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("Y"));
    QString message;
    EXPECT_FALSE(lock.CheckLogin(u, message));
    LogInfo(QStringLiteral("koniec"));

    QFile log(dir.filePath(QStringLiteral("t.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Proves that the log was really written and read; on an empty file the searches for secrets
    // would pass without checking anything.
    EXPECT_TRUE(text.contains(QStringLiteral("Odmowa logowania - użytkownik anna jest już zalogowany (komputer X).")));
    // Read after ChangePassword, so this is the current hash, while u.PasswordHash in the list is
    // the one from before. The pieces between the $ signs are searched separately, to catch a hash
    // that was logged only in part.
    const QString hash = Scalar(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString();
    for (const QString& secretText : {QStringLiteral("Sekretne-Haslo-1"), QStringLiteral("Zle-Haslo-2"), QStringLiteral("Nowe-Haslo-3"),
                                      hash, hash.section(u'$', 2, 2), hash.section(u'$', 3, 3), u.PasswordHash, secret}) {
        SCOPED_TRACE(secretText.toStdString());
        EXPECT_FALSE(text.contains(secretText));
    }
    // Switches logging back before dir goes out of scope and deletes the file that is in use until
    // now.
    SetLogFileName(TestMainLogFile());
}

}  // namespace
