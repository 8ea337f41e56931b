// Two workstations editing the same user or role: the save over a row changed
// meanwhile is refused, and a save never writes back a password hash it did
// not set.

#include "UserTestSupport.h"

#include "users/uPasswordHash.h"

#include <functional>

using namespace UserTests;

namespace {

class UserConflictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPasswordHashIterations(MinPasswordHashIterations);
        Repo = std::make_unique<TUserRepository>(Data.Db.get());
        Other = Connect(Data.FileName);
        OtherRepo = std::make_unique<TUserRepository>(Other.get());
    }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    TUser StoredUser(const QString& password = QStringLiteral("Stare-1"))
    {
        TUser u;
        u.Login = QStringLiteral("anna");
        u.FullName = QStringLiteral("Anna Nowak");
        u.SetPassword(password);
        Repo->Save(u);
        return u;
    }
    TUser Read(TUserRepository& repo, qint32 id)
    {
        TUser u;
        EXPECT_TRUE(repo.FindById(id, u));
        return u;
    }
    QString StoredHash() { return Data.Db->GetValue(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString(); }

    TestDatabase Data;
    std::unique_ptr<TdmDatabase> Other;
    std::unique_ptr<TUserRepository> Repo;
    std::unique_ptr<TUserRepository> OtherRepo;
};

const QString UserConflict = QStringLiteral(
    "Konto użytkownika Anna Nowak (anna) zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz konto ponownie i "
    "wprowadź zmiany jeszcze raz.");

}  // namespace

// A reads the user, B changes it on another connection, A saves another
// field: A is refused with the conflict, and B's change (the hash above all)
// stays. Read again, A's save goes through and keeps B's hash.
TEST_F(UserConflictTest, SaveOverAChangedUserIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(TUserRepository&, qint32)> change;
        const char* password;  // the password that works after B's change
    };
    const QList<Case> cases{
        {"password changed", [](TUserRepository& r, qint32 id) { r.ChangePassword(id, QStringLiteral("Nowe-2")); },
         "Nowe-2"},
        {"password set in the form",
         [this](TUserRepository& r, qint32 id) {
             TUser u = Read(r, id);
             u.SetPassword(QStringLiteral("Nowe-2"));
             r.Save(u);
         },
         "Nowe-2"},
        {"another field saved",
         [this](TUserRepository& r, qint32 id) {
             TUser u = Read(r, id);
             u.Notes = QStringLiteral("Uwagi B");
             r.Save(u);
         },
         "Stare-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data.Db->ExecSQL(QStringLiteral("DELETE FROM uzytkownik"));
        const TUser original = StoredUser();
        TUser a = Read(*Repo, original.Id);

        c.change(*OtherRepo, original.Id);
        const QString hashOfB = StoredHash();

        a.Email = QStringLiteral("anna@firma.pl");
        try {
            Repo->Save(a);
            ADD_FAILURE() << "the save over a changed row went through";
        } catch (const EUserConflictError& e) {
            EXPECT_EQ(e.message(), UserConflict);
        }
        EXPECT_EQ(StoredHash(), hashOfB);
        EXPECT_TRUE(VerifyPassword(QString::fromUtf8(c.password), StoredHash()));
        EXPECT_TRUE(Read(*Repo, original.Id).Email.isEmpty());

        TUser again = Read(*Repo, original.Id);
        again.Email = QStringLiteral("anna@firma.pl");
        Repo->Save(again);
        EXPECT_EQ(StoredHash(), hashOfB);
        EXPECT_EQ(Read(*Repo, original.Id).Email, QStringLiteral("anna@firma.pl"));
        // The saved user carries the new version: the same form saves again.
        again.Notes = QStringLiteral("Druga zmiana");
        EXPECT_NO_THROW(Repo->Save(again));
    }
}

// A stronger hash written by a sign-in does not change the row's version; a
// save started before it keeps that hash instead of writing back the one it
// read, and its remembered logins stay.
TEST_F(UserConflictTest, SaveKeepsAHashItDidNotSet)
{
    TUser u;
    u.Login = QStringLiteral("anna");
    u.PasswordHash = LegacyPasswordHash(QStringLiteral("Stare-1"));
    Repo->Save(u);
    TUser a = Read(*Repo, u.Id);
    QString selector, secret;
    Repo->CreateRememberToken(u.Id, QStringLiteral("A"), selector, secret);

    TUser signedIn;
    ASSERT_EQ(OtherRepo->Authenticate(QStringLiteral("anna"), QStringLiteral("Stare-1"), signedIn), lrSuccess);
    const QString stronger = StoredHash();
    ASSERT_FALSE(IsLegacyPasswordHash(stronger));

    a.Notes = QStringLiteral("Uwagi");
    Repo->Save(a);
    EXPECT_EQ(StoredHash(), stronger);
    EXPECT_EQ(a.PasswordHash, stronger);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);

    // A password the save sets is written, and ends the remembered logins.
    a.SetPassword(QStringLiteral("Nowe-2"));
    Repo->Save(a);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Nowe-2"), StoredHash()));
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
}

TEST_F(UserConflictTest, SaveOverAChangedRoleIsRefused)
{
    TUserRole role;
    role.Name = QStringLiteral("Kadry");
    Repo->SaveRole(role);
    TUserRole a;
    ASSERT_TRUE(Repo->FindRole(role.Id, a));

    TUserRole b;
    ASSERT_TRUE(OtherRepo->FindRole(role.Id, b));
    b.Description = QStringLiteral("Opis B");
    OtherRepo->SaveRole(b);

    a.IsActive = false;
    try {
        Repo->SaveRole(a);
        ADD_FAILURE() << "the save over a changed role went through";
    } catch (const EUserConflictError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Rolę \"Kadry\" zmienił w międzyczasie inny użytkownik - zamknij okno, "
                                              "otwórz rolę ponownie i wprowadź zmiany jeszcze raz."));
    }
    TUserRole stored;
    ASSERT_TRUE(Repo->FindRole(role.Id, stored));
    EXPECT_TRUE(stored.IsActive);
    EXPECT_EQ(stored.Description, QStringLiteral("Opis B"));

    // Saved rows carry their new version: B saves again without reading.
    b.Description = QStringLiteral("Opis B2");
    EXPECT_NO_THROW(OtherRepo->SaveRole(b));
}

// Versions count from 1; a password change raises the version (a form open
// meanwhile is refused), a sign-in does not.
TEST_F(UserConflictTest, VersionsCountFromOneAndSignInLeavesThem)
{
    const TUser u = StoredUser();
    TUserRole role;
    role.Name = QStringLiteral("Kadry");
    Repo->SaveRole(role);
    EXPECT_EQ(Data.Db->GetValue(QStringLiteral("SELECT wersja FROM uzytkownik")).toInt(), 1);
    EXPECT_EQ(Data.Db->GetValue(QStringLiteral("SELECT wersja FROM rola")).toInt(), 1);
    Repo->ChangePassword(u.Id, QStringLiteral("Nowe-2"));
    EXPECT_EQ(Data.Db->GetValue(QStringLiteral("SELECT wersja FROM uzytkownik")).toInt(), 2);
    TUser signedIn;
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Nowe-2"), signedIn), lrSuccess);
    EXPECT_EQ(Data.Db->GetValue(QStringLiteral("SELECT wersja FROM uzytkownik")).toInt(), 2);
}

// The window scale is the user's own: a scale he chose while an administrator
// had his account open is kept by the administrator's save.
TEST_F(UserConflictTest, SaveKeepsTheScaleTheUserChose)
{
    const TUser u = StoredUser();
    TUser a = Read(*Repo, u.Id);
    OtherRepo->SetWindowScale(u.Id, 150);
    a.Notes = QStringLiteral("Uwagi");
    Repo->Save(a);
    EXPECT_EQ(Read(*Repo, u.Id).WindowScale, 150);
    EXPECT_EQ(a.WindowScale, 150);
}
