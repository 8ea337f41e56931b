// A sign-in against changes made on another workstation while it derives the
// key, and the cost of a sign-in with an unknown login.

#include "UserTestSupport.h"

#include "users/uPasswordHash.h"

using namespace UserTests;

namespace {

class SignInRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPasswordHashIterations(MinPasswordHashIterations);
        Repo = std::make_unique<TUserRepository>(Data.Db.get());
        Other = Connect(Data.FileName);
        OtherRepo = std::make_unique<TUserRepository>(Other.get());
    }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    QString StoredHash() { return Data.Db->GetValue(QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString(); }

    TestDatabase Data;
    std::unique_ptr<TdmDatabase> Other;
    std::unique_ptr<TUserRepository> Repo;
    std::unique_ptr<TUserRepository> OtherRepo;
};

}  // namespace

// The password is changed on another connection after the sign-in checked
// the old one and before it writes: the change stays, whether or not the
// sign-in wants to replace a weak hash.
TEST_F(SignInRaceTest, PasswordChangedDuringSignInStays)
{
    struct Case {
        const char* name;
        bool legacyHash;  // a hash the sign-in replaces with a stronger one
    };
    for (const Case& c : {Case{"current hash", false}, Case{"hash to replace", true}}) {
        SCOPED_TRACE(c.name);
        Data.Db->ExecSQL(QStringLiteral("DELETE FROM uzytkownik"));
        TUser u;
        u.Login = QStringLiteral("anna");
        if (c.legacyHash)
            u.PasswordHash = LegacyPasswordHash(QStringLiteral("Stare-1"));
        else
            u.SetPassword(QStringLiteral("Stare-1"));
        Repo->Save(u);

        int calls = 0;
        Repo->SetAfterPasswordCheck([&] {
            ++calls;
            OtherRepo->ChangePassword(u.Id, QStringLiteral("Nowe-2"));
        });
        TUser signedIn;
        EXPECT_EQ(Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Stare-1"), signedIn), lrSuccess);
        Repo->SetAfterPasswordCheck({});
        ASSERT_EQ(calls, 1);

        EXPECT_TRUE(VerifyPassword(QStringLiteral("Nowe-2"), StoredHash()));
        EXPECT_FALSE(VerifyPassword(QStringLiteral("Stare-1"), StoredHash()));
        EXPECT_EQ(Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Stare-1"), signedIn), lrWrongPassword);
        EXPECT_EQ(Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Nowe-2"), signedIn), lrSuccess);
        EXPECT_TRUE(signedIn.LastLoginAt.isValid());
    }
}

// Without a change in between, a weak hash is still replaced and the time of
// the sign-in written.
TEST_F(SignInRaceTest, UndisturbedSignInReplacesWeakHash)
{
    TUser u;
    u.Login = QStringLiteral("anna");
    u.PasswordHash = LegacyPasswordHash(QStringLiteral("Stare-1"));
    Repo->Save(u);
    TUser signedIn;
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("anna"), QStringLiteral("Stare-1"), signedIn), lrSuccess);
    EXPECT_FALSE(IsLegacyPasswordHash(StoredHash()));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Stare-1"), StoredHash()));
    EXPECT_EQ(signedIn.PasswordHash, StoredHash());
    EXPECT_TRUE(Data.Db->GetValue(QStringLiteral("SELECT data_ostatniego_logowania FROM uzytkownik")).isValid());
}

// An unknown login costs one key derivation, as a known login with a wrong
// or a right password does.
TEST_F(SignInRaceTest, UnknownLoginCostsOneDerivation)
{
    TUser u;
    u.Login = QStringLiteral("anna");
    u.SetPassword(QStringLiteral("Dobre-1"));
    Repo->Save(u);
    struct Case {
        const char* login;
        const char* password;
        TLoginResult result;
    };
    for (const Case& c : {Case{"nieznany", "Dobre-1", lrUnknownUser}, Case{"nieznany", "", lrUnknownUser},
                          Case{"anna", "Zle-2", lrWrongPassword}, Case{"anna", "Dobre-1", lrSuccess}}) {
        SCOPED_TRACE(c.login + std::string(" / ") + c.password);
        TUser signedIn;
        const quint64 before = PasswordKeyDerivationCount();
        EXPECT_EQ(Repo->Authenticate(QString::fromUtf8(c.login), QString::fromUtf8(c.password), signedIn), c.result);
        EXPECT_EQ(PasswordKeyDerivationCount() - before, 1u);
    }
}
