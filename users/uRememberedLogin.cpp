/*
 * Keeps one remembered-login token per program and database in a protected registry value and
 * builds the sign-in functions around it. Make derives where the value lies and what protects it;
 * ToJson and Load are the two ends of its format and must change together. Prepare reads the store
 * once for the offer and for Authenticate, while RememberUser and ForgetUser read it again when
 * called, so that they delete the token stored at that moment.
 */
#include "users/uRememberedLogin.h"

#include "core/uDataModule.h"
#include "base/uLog.h"
#include "users/uUserCrypto.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fixed part of the protection's entropy (35 ASCII characters, the last a bar).
const QByteArray EntropyPrefix("Qir.Pelvo.ZapamietaneLogowanie.v01|");

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}

}  // namespace

TRememberedLoginStore TRememberedLoginStore::Make(const QString& program, const QString& scope, const QString& registryKey)
{
    QString key = registryKey;
    // Trailing backslashes go first, so a key given with or without them leads to the same place.
    while (key.endsWith(u'\\'))
        key.chop(1);
    key += u'\\' + program.trimmed();
    const QString normalizedScope = scope.trimmed().toLower();
    // The name comes from the trimmed, lower-cased scope, so the letter case of a server or
    // database name doesn't create a second value.
    const QString valueName = UserCrypto::Sha256Hex(normalizedScope.toUtf8()).left(32);
    // The key path and the scope are both part of the entropy. A change to how either is
    // normalized, or to the prefix, no longer gives the entropy that existing values were saved
    // with.
    const QByteArray entropy = EntropyPrefix + key.toLower().toUtf8() + '|' + normalizedScope.toUtf8();
    return TRememberedLoginStore{TProtectedRegistryValue::Make(key, valueName, entropy)};
}

QString TRememberedLoginStore::ScopeOf(const TdmDatabase* connection)
{
    if (!connection)
        return {};
    QString database = connection->Params().Database;
    // When the parameters name no database, the name is taken from the connection itself.
    if (database.isEmpty())
        database = connection->Connection().databaseName();
    return (connection->ProviderName().trimmed() + u'|' + connection->Params().Server.trimmed() + u'|' + database.trimmed())
        .toLower();
}

QString TRememberedLoginStore::ToJson(const TRememberedLogin& login)
{
    return QStringLiteral("{\"v\":1,\"selector\":") + JsonString(login.Selector) + QStringLiteral(",\"secret\":")
           + JsonString(login.Secret) + QStringLiteral(",\"userId\":") + QString::number(login.UserId)
           + QStringLiteral(",\"login\":") + JsonString(login.Login) + QStringLiteral(",\"name\":")
           + JsonString(login.DisplayName) + u'}';
}

bool TRememberedLoginStore::Load(TRememberedLogin& login) const
{
    login = TRememberedLogin{};
    QString text;
    if (!FValue.LoadText(text))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    bool counts = false;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        const QJsonValue v = o.value(QStringLiteral("v"));
        // The version may be the number 1 or the text "1"; a fraction such as 1.5, another type or
        // a missing field gives 0 and the record is refused.
        const int version = v.isDouble() && v.toDouble() == double(v.toInt()) ? v.toInt()
                            : v.isString()                                  ? v.toString().trimmed().toInt()
                                                                            : 0;
        if (version == 1) {
            login.Selector = o.value(QStringLiteral("selector")).toString();
            login.Secret = o.value(QStringLiteral("secret")).toString();
            login.Login = o.value(QStringLiteral("login")).toString();
            login.DisplayName = o.value(QStringLiteral("name")).toString();
            const QJsonValue id = o.value(QStringLiteral("userId"));
            // Only a JSON number counts as the id. A text such as "7" gives 0, which makes the
            // whole record empty.
            login.UserId = id.isDouble() ? id.toInt() : 0;
            // Selector, secret and user id decide; a missing login or display name doesn't
            // invalidate the record.
            counts = !login.IsEmpty();
        }
    }
    // Some fields may be filled by now, for example a selector without a secret, so the record is
    // reset as well as the stored value.
    if (!counts) {
        login = TRememberedLogin{};
        FValue.Clear();
        return false;
    }
    return true;
}

void TRememberedLoginStore::Save(const TRememberedLogin& login) const
{
    // Load would discard such a record, so it is refused before anything is written.
    if (login.IsEmpty())
        throw ERememberedLogin(QStringLiteral("Brak klucza zapamiętanego logowania."));
    FValue.SaveText(ToJson(login));
}

void TRememberedLoginStore::Clear() const { FValue.Clear(); }

TRememberedLoginFunctions TRememberedLoginSetup::Prepare(TUserRepository* repository, const TRememberedLoginStore& store,
                                                         const QString& workstation)
{
    TRememberedLoginFunctions f;
    // Without a repository the three functions stay unset and nothing is loaded.
    if (!repository)
        return f;
    const QString station = workstation.trimmed();
    try {
        if (!store.Load(f.Loaded))
            f.Loaded = TRememberedLogin{};
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie można odczytać zapamiętanego logowania: ") + e.message());
        f.Loaded = TRememberedLogin{};
    }
    // Authenticate captures this copy, so later changes to f.Loaded don't affect the token it
    // signs in with.
    const TRememberedLogin loaded = f.Loaded;
    f.Authenticate = [repository, loaded, station](TUser& user) {
        // The time of the sign-in is written once the user may work (the
        // login window's RecordSignIn), not for one signed in elsewhere.
        return repository->AuthenticateToken(loaded.Selector, loaded.Secret, station, user, false);
    };
    f.RememberUser = [repository, store, station](const TUser& user) {
        TRememberedLogin previous;
        // The old token's selector is known only from the store, so it is read and its token
        // deleted before Save overwrites it.
        if (store.Load(previous))
            repository->DeleteRememberToken(previous.Selector);
        TRememberedLogin fresh;
        repository->CreateRememberToken(user.Id, station, fresh.Selector, fresh.Secret);
        fresh.UserId = user.Id;
        fresh.Login = user.Login;
        fresh.DisplayName = user.DisplayName();
        store.Save(fresh);
    };
    f.ForgetUser = [repository, store] {
        TRememberedLogin previous;
        if (store.Load(previous))
            repository->DeleteRememberToken(previous.Selector);
        // Runs even when nothing could be loaded; the token is deleted before its selector is lost
        // here.
        store.Clear();
    };
    return f;
}
