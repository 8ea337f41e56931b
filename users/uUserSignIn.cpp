/*
 * Signs users in, either by login and password or by a remembered token kept for one workstation.
 * Authenticate checks the password, then the state of the account, and may replace the stored hash
 * by a stronger one. CreateRememberToken hands out a selector, which finds the row, and a secret,
 * of which the table keeps only a digest. AuthenticateToken later checks that pair and prolongs
 * the token, or deletes it when a check fails.
 */
#include "users/uUserRepository.h"

#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "users/uPasswordHash.h"
#include "users/uUserCrypto.h"
#include "users/uUserTables.h"

using namespace UserTables;

QString LoginResultMessage(TLoginResult result)
{
    switch (result) {
    case lrSuccess: return QStringLiteral("Zalogowano.");
    // An unknown login and a wrong password share one text, so that the message does not tell
    // which logins exist.
    case lrUnknownUser:
    case lrWrongPassword: return QStringLiteral("Nieprawidłowy login lub hasło.");
    case lrInactive: return QStringLiteral("Konto użytkownika jest nieaktywne. Skontaktuj się z administratorem.");
    case lrRememberExpired:
        return QStringLiteral("Zapamiętane logowanie wygasło albo zostało cofnięte - zaloguj się loginem i hasłem.");
    }
    return {};
}

void TUserRepository::RecordSignIn(TUser& user)
{
    user.LastLoginAt = QDateTime::currentDateTime();
    // Signing in changes no data of the user: no modification time.
    Users.UpdateNeutral(*FConnection, user.Id, {{QStringLiteral("data_ostatniego_logowania"), user.LastLoginAt}});
}

// The state of the account is looked at only after the password was right, so lrInactive is not
// given to somebody who merely guessed a login. With recordSignIn false the time of the sign-in is
// not written, but a weak hash is still replaced.
TLoginResult TUserRepository::Authenticate(const QString& login, const QString& password, TUser& user, bool recordSignIn)
{
    if (!FindByLogin(login, user)) {
        // The same derivation as for a known login, so that the time taken
        // does not tell which logins exist.
        ::VerifyPassword(password, DummyPasswordHash());
        return lrUnknownUser;
    }
    if (!user.VerifyPassword(password)) {
        NewUser(user);
        return lrWrongPassword;
    }
    if (FAfterPasswordCheck)
        FAfterPasswordCheck();
    if (!user.IsActive) {
        NewUser(user);
        return lrInactive;
    }
    // The derivation above takes up to a second, and the password may have
    // been changed meanwhile: the sign-in writes only the time of the sign-in,
    // and a stronger hash only where the row still has the hash it checked.
    if (recordSignIn)
        RecordSignIn(user);
    // Only here is the plain password at hand to derive a new hash. If the stored hash changed
    // meanwhile, the condition on the old one matches no row, and the object keeps the hash it was
    // checked with.
    if (PasswordNeedsRehash(user.PasswordHash)) {
        const QString stronger = HashPassword(password);
        const int replaced = FConnection->ExecSQL(
            QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :new WHERE id = :id AND skrot_hasla = :old"),
            {{QStringLiteral("new"), stronger}, {QStringLiteral("id"), user.Id}, {QStringLiteral("old"), user.PasswordHash}});
        if (replaced > 0)
            user.PasswordHash = stronger;
    }
    return lrSuccess;
}

// The secret leaves only through the output argument and cannot be read back from the table, so
// the caller has to store it.
void TUserRepository::CreateRememberToken(qint32 userId, const QString& workstation, QString& selector, QString& secret)
{
    const QString newSelector = UserCrypto::RandomHex(16);
    const QString newSecret = UserCrypto::RandomHex(32);
    const QDateTime now = QDateTime::currentDateTime();
    RememberTokens.Insert(*FConnection, {{QStringLiteral("id_uzytkownik"), userId},
                                         {QStringLiteral("selektor"), newSelector},
                                         {QStringLiteral("skrot_klucza"), UserCrypto::Sha256Hex(newSecret.toUtf8())},
                                         {QStringLiteral("stanowisko"), workstation.trimmed().left(100)},
                                         {QStringLiteral("utworzono"), now},
                                         {QStringLiteral("wazny_do"), now.addDays(RememberTokenDays)},
                                         {QStringLiteral("ostatnie_uzycie"), now}});
    // Handed over after the insert, so a failed insert does not leave the caller with a token that
    // has no row.
    selector = newSelector;
    secret = newSecret;
}

// The user is filled only on lrSuccess; until then the record found stays in a local variable.
TLoginResult TUserRepository::AuthenticateToken(const QString& selector, const QString& secret, const QString& workstation,
                                                TUser& user, bool recordSignIn)
{
    NewUser(user);
    if (selector.trimmed().isEmpty() || secret.trimmed().isEmpty())
        return lrRememberExpired;
    TDbRow row = FConnection->Select(QStringLiteral("SELECT id_uzytkownik, skrot_klucza, stanowisko, wazny_do "
                                                    "FROM uzytkownik_zapamietanie WHERE selektor = :selektor"),
                                     {{QStringLiteral("selektor"), selector}});
    if (!row.Next())
        return lrRememberExpired;
    const qint32 userId = row.Int(u"id_uzytkownik");
    const QByteArray storedDigest = row.Text(u"skrot_klucza").toLower().toLatin1();
    const QString storedStation = row.Text(u"stanowisko").trimmed();
    const QDateTime validTo = row.DateTime(u"wazny_do");
    // The values are copied out and the result is finished before further statements use the
    // connection.
    row.Finish();

    const QDateTime now = QDateTime::currentDateTime();
    // A missing or unreadable expiry counts as expired. The token works only on the workstation it
    // was made for, with upper and lower case treated alike.
    bool refused = !validTo.isValid() || now > validTo
                   || QString::compare(storedStation, workstation.trimmed(), Qt::CaseInsensitive) != 0;
    // The comparison takes the same time wherever the digests differ, so the duration does not
    // show how much of a guess was right.
    if (!refused)
        refused = !ConstantTimeEquals(storedDigest, UserCrypto::Sha256Hex(secret.toUtf8()).toLatin1());
    TUser found;
    if (!refused)
        refused = !FindById(userId, found);
    // One failed check ends the token for good, be it the date, the workstation, the secret or a
    // user who no longer exists.
    if (refused) {
        DeleteRememberToken(selector);
        return lrRememberExpired;
    }
    // The token of an inactive account is kept, so it works again if the account is activated
    // before the token expires.
    if (!found.IsActive)
        return lrInactive;
    if (recordSignIn) {
        found.LastLoginAt = now;
        Users.UpdateNeutral(*FConnection, userId, {{QStringLiteral("data_ostatniego_logowania"), now}});
    }
    // Each successful use counts the validity anew from now, also when recordSignIn is false.
    // Selector and secret stay the same.
    RememberTokens.UpdateNeutral(*FConnection, selector,
                                 {{QStringLiteral("wazny_do"), now.addDays(RememberTokenDays)},
                                  {QStringLiteral("ostatnie_uzycie"), now}});
    user = found;
    return lrSuccess;
}

void TUserRepository::DeleteRememberToken(const QString& selector)
{
    RememberTokens.Delete(*FConnection, selector);
}

// Ends the remembered logins of the user on all workstations; the password sign-in is not
// affected.
void TUserRepository::DeleteRememberTokens(qint32 userId)
{
    FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"),
                         {{QStringLiteral("id_uzytkownik"), userId}});
}

int TUserRepository::RememberTokenCount(qint32 userId)
{
    // Expired tokens count too as long as their rows exist, because the query does not look at
    // wazny_do.
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"),
                                         {{QStringLiteral("id_uzytkownik"), userId}}));
}
