/*
 * Follows a remembered sign-in from the protected value in the user's settings to the token in the
 * database. A protected value encrypts bytes under a key file and a purpose, the store keeps a
 * JSON record in such a value, and the setup object joins the store to the user repository.
 * Remembering writes both sides, preparing loads the record, authenticating presents it and
 * forgetting removes both. The tests switch the key file to play another user. Key file and
 * iteration count are global, so TearDown puts them back.
 */
#include "UserTestSupport.h"

#include "platform/uSettingsStore.h"
#include "users/uPasswordHash.h"
#include "users/uRememberedLogin.h"

#include <QFile>

using namespace UserTests;

namespace {

class RememberedLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to come before SetPassword below, so that the user's hash is derived with the
        // smallest permitted count and not the slow default.
        SetPasswordHashIterations(MinPasswordHashIterations);
        SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("ja/klucz")));
        Repo = std::make_unique<TUserRepository>(Data.Db.get());
        User.Login = QStringLiteral("ksiegowa");
        User.FullName = QStringLiteral("Żaneta Łęcka");
        User.SetPassword(QStringLiteral("x"));
        Repo->Save(User);
        // The blanks around the product name are dropped: EachDatabaseHasItsOwnValue expects a key
        // that ends in plain Pelvo.
        Store = TRememberedLoginStore::Make(QStringLiteral(" Pelvo "), TRememberedLoginStore::ScopeOf(Data.Db.get()));
        // The settings lie outside this fixture's temporary objects, so a value left by an earlier
        // run is removed first.
        Store.Clear();
    }
    void TearDown() override
    {
        Store.Clear();
        SetDataProtectionKeyFileForTests(QString());
        SetPasswordHashIterations(DefaultPasswordHashIterations);
    }
    // Reads the settings file as plain text, past the decryption, to show what is really on disk.
    // A file that cannot be opened gives an empty string.
    QString RawSettings()
    {
        QFile f(Platform::UserSettingsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir Keys;
    TestDatabase Data;
    // Members are destroyed in reverse order, so the repository goes before the database whose raw
    // pointer it was given.
    std::unique_ptr<TUserRepository> Repo;
    TUser User;
    TRememberedLoginStore Store;
};

TEST_F(RememberedLoginTest, ProtectedValueIsReadableOnlyWithTheUsersKey)
{
    const auto value = TProtectedRegistryValue::Make(QStringLiteral("Software\\Qir Software\\Ezla\\"), QStringLiteral("Haslo"),
                                                     QByteArray("ezla"));
    // The trailing backslash is cut from the key, and only the key's last part goes into the
    // settings path, which makes Ezla/Haslo.
    EXPECT_EQ(value.FKey, QStringLiteral("Software\\Qir Software\\Ezla"));
    EXPECT_EQ(value.SettingsPath(), QStringLiteral("Ezla/Haslo"));
    value.SaveText(QStringLiteral("tajne hasło ZUS"));
    EXPECT_TRUE(value.Exists());
    EXPECT_FALSE(RawSettings().contains(QStringLiteral("tajne")));
    QString text;
    ASSERT_TRUE(value.LoadText(text));
    EXPECT_EQ(text, QStringLiteral("tajne hasło ZUS"));

    // Another purpose does not open it (and a failed read deletes the value).
    const auto otherPurpose = TProtectedRegistryValue::Make(value.FKey, value.FValueName, QByteArray("inne"));
    // At this point text still holds the password read above; a failed read has to empty it, not
    // leave the old content behind.
    EXPECT_FALSE(otherPurpose.LoadText(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(value.Exists());

    // Another user (another key file) cannot read it either.
    value.SaveText(QStringLiteral("tajne"));
    SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("inny/klucz")));
    EXPECT_FALSE(value.LoadText(text));
    EXPECT_FALSE(value.Exists());
    // The first key must be back before the next save, or the damaged value would be written under
    // the other user's key.
    SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("ja/klucz")));

    // Damaged bytes: refused and deleted.
    value.SaveText(QStringLiteral("tajne"));
    {
        auto s = Platform::UserSettings();
        QByteArray blob = s->value(value.SettingsPath()).toByteArray();
        // Flips a single bit in the third byte from the end. The length stays the same, so only a
        // check over the content can notice the change.
        blob[blob.size() - 3] = char(blob[blob.size() - 3] ^ 0x40);
        s->setValue(value.SettingsPath(), blob);
    }
    EXPECT_FALSE(value.LoadText(text));
    EXPECT_FALSE(value.Exists());
    EXPECT_FALSE(value.LoadText(text));  // missing: simply false
    value.Clear();                        // nothing there: nothing happens
}

TEST_F(RememberedLoginTest, StoreKeepsTheRecordAsAsciiJson)
{
    TRememberedLogin login{QStringLiteral("abc"), QStringLiteral("def"), 7, QStringLiteral("ksiegowa"),
                           QStringLiteral("Żaneta \"Ł\" (ksiegowa)")};
    EXPECT_EQ(TRememberedLoginStore::ToJson(login),
              QStringLiteral("{\"v\":1,\"selector\":\"abc\",\"secret\":\"def\",\"userId\":7,\"login\":\"ksiegowa\","
                             "\"name\":\"\\u017baneta \\\"\\u0141\\\" (ksiegowa)\"}"));
    Store.Save(login);
    TRememberedLogin read;
    ASSERT_TRUE(Store.Load(read));
    EXPECT_EQ(read.DisplayName, login.DisplayName);
    EXPECT_EQ(read.UserId, 7);

    // A record without its keys is refused with an exception; FAIL() is reached only if Save
    // accepted it.
    try {
        Store.Save(TRememberedLogin{});
        FAIL();
    } catch (const ERememberedLogin& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Brak klucza zapamiętanego logowania."));
    }

    // No version, an unknown version, an empty secret, an array in place of an object, and text
    // that is not JSON. They are saved through FValue, so decryption succeeds and the refusal
    // comes from checking the record. Load must also empty the record read earlier and delete the
    // stored value.
    for (const char* json : {"{\"selector\":\"a\",\"secret\":\"b\",\"userId\":1}", "{\"v\":2,\"selector\":\"a\",\"secret\":\"b\",\"userId\":1}",
                             "{\"v\":1,\"selector\":\"a\",\"secret\":\"\",\"userId\":1}", "[1]", "nie json"}) {
        SCOPED_TRACE(json);
        Store.FValue.SaveText(QString::fromUtf8(json));
        EXPECT_FALSE(Store.Load(read));
        EXPECT_TRUE(read.IsEmpty());
        EXPECT_FALSE(Store.FValue.Exists());
    }
}

TEST_F(RememberedLoginTest, EachDatabaseHasItsOwnValue)
{
    const auto other = TRememberedLoginStore::Make(QStringLiteral("Pelvo"), QStringLiteral("SQL Server|SERWER|Pelvo"));
    EXPECT_NE(other.FValue.FValueName, Store.FValue.FValueName);
    EXPECT_EQ(Store.FValue.FKey, QStringLiteral("Software\\Qir Software\\ZapamietaneLogowanie\\Pelvo"));
    EXPECT_EQ(Store.FValue.FValueName.size(), 32);
    // The key path and the scope are part of the purpose, in lower case. As another purpose does
    // not open a value, bytes copied under the name of another database stay unreadable.
    EXPECT_TRUE(Store.FValue.FEntropy.startsWith("Qir.Pelvo.ZapamietaneLogowanie.v01|software\\qir software\\zapamietanelogowanie\\pelvo|sqlite|"));
    EXPECT_TRUE(TRememberedLoginStore::ScopeOf(Data.Db.get()).startsWith(QStringLiteral("sqlite||")));
    EXPECT_TRUE(TRememberedLoginStore::ScopeOf(nullptr).isEmpty());
    // The same scope in other letter case is the same value.
    const auto upper = TRememberedLoginStore::Make(QStringLiteral("Pelvo"), QStringLiteral(" SQL SERVER|serwer|PELVO "));
    EXPECT_EQ(upper.FValue.FValueName, other.FValue.FValueName);
}

TEST_F(RememberedLoginTest, RememberSignInAndForget)
{
    // The workstation name is given with blanks here and without them below, and the sign-in still
    // succeeds, so the name is trimmed before it is bound to the token.
    auto f = TRememberedLoginSetup::Prepare(Repo.get(), Store, QStringLiteral(" STANOWISKO "));
    EXPECT_TRUE(f.Loaded.IsEmpty());
    f.RememberUser(User);
    f.RememberUser(User);  // twice: one value, one valid token
    EXPECT_EQ(Repo->RememberTokenCount(User.Id), 1);

    auto next = TRememberedLoginSetup::Prepare(Repo.get(), Store, QStringLiteral("STANOWISKO"));
    ASSERT_FALSE(next.Loaded.IsEmpty());
    EXPECT_EQ(next.Loaded.Login, QStringLiteral("ksiegowa"));
    EXPECT_EQ(next.Loaded.DisplayName, QStringLiteral("Żaneta Łęcka (ksiegowa)"));
    TUser user;
    EXPECT_EQ(next.Authenticate(user), lrSuccess);
    EXPECT_EQ(user.Id, User.Id);

    // Another workstation presenting the same value is refused and the token ends.
    auto elsewhere = TRememberedLoginSetup::Prepare(Repo.get(), Store, QStringLiteral("INNY"));
    EXPECT_EQ(elsewhere.Authenticate(user), lrRememberExpired);
    EXPECT_EQ(Repo->RememberTokenCount(User.Id), 0);

    next.RememberUser(User);
    next.ForgetUser();
    EXPECT_EQ(Repo->RememberTokenCount(User.Id), 0);
    EXPECT_FALSE(Store.FValue.Exists());

    // Forgetting a value that can no longer be read clears it and deletes no token.
    next.RememberUser(User);
    // Under another key the record that names the token cannot be read, so the database row stays
    // and the count below remains 1.
    SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("inny/klucz")));
    next.ForgetUser();
    SetDataProtectionKeyFileForTests(Keys.filePath(QStringLiteral("ja/klucz")));
    EXPECT_FALSE(Store.FValue.Exists());
    EXPECT_EQ(Repo->RememberTokenCount(User.Id), 1);

    // Without a repository there is nothing to sign in against and Authenticate is left unset; a
    // caller has to test it before calling.
    auto none = TRememberedLoginSetup::Prepare(nullptr, Store, QString());
    EXPECT_FALSE(static_cast<bool>(none.Authenticate));
}

}  // namespace
