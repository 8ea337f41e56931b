/*
 * Keeps a text encrypted in the current user's settings store. SaveText encodes it as UTF-8,
 * protects it with the purpose bytes and writes the blob at SettingsPath; LoadText reverses this
 * and clears a value it cannot open. Both derive path and purpose from the same three fields, so a
 * value has to be loaded with the fields it was saved with.
 */
#include "users/uWindowsDataProtection.h"

#include "platform/uDataProtection.h"
#include "platform/uSettingsStore.h"

#include <QMutex>
#include <openssl/crypto.h>

namespace {

QMutex gKeyMutex;
QString gKeyFile;

// The mutex covers only the reading of the shared key file path; encrypting and decrypting run on
// the returned object after the lock is released.
Platform::TDataProtection Protection()
{
    QMutexLocker lock(&gKeyMutex);
    return Platform::TDataProtection(gKeyFile);
}

// OPENSSL_cleanse is not optimised away, as a plain memset on a buffer about to be freed can be.
void Wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

// The protection binds the value's purpose: the description of the program,
// where the value lives and the caller's entropy. A value copied under
// another name, or protected for another purpose, does not open.
QByteArray Purpose(const TProtectedRegistryValue& v)
{
    // The key is lowered so that its letter case does not matter. Changing this layout makes
    // stored values unreadable, and LoadText then deletes them.
    return QByteArray("Qir Software|") + v.FKey.toLower().toUtf8() + '|' + v.FValueName.toUtf8() + '|' + v.FEntropy;
}

}  // namespace

void SetDataProtectionKeyFileForTests(const QString& keyFile)
{
    QMutexLocker lock(&gKeyMutex);
    gKeyFile = keyFile;
}

TProtectedRegistryValue TProtectedRegistryValue::Make(const QString& key, const QString& valueName, const QByteArray& entropy)
{
    QString k = key;
    // Trailing backslashes would alter the purpose bytes, so "X\Y\" and "X\Y" are made the same
    // key.
    while (k.endsWith(u'\\'))
        k.chop(1);
    return TProtectedRegistryValue{k, valueName, entropy};
}

// The key "Software\Qir Software\X\Y" with the value name "a/b" gives "X/Y/a_b".
QString TProtectedRegistryValue::SettingsPath() const
{
    // The settings store is the program's own key "Software\Qir Software".
    static const QString root = QStringLiteral("Software\\") + QString::fromUtf16(Platform::OrganisationName) + u'\\';
    QString key = FKey;
    if (key.startsWith(root, Qt::CaseInsensitive))
        key = key.mid(root.size());
    key.replace(u'\\', u'/');
    // The value name is one entry: a slash in it must not open a group.
    QString name = FValueName;
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return key.isEmpty() ? name : key + u'/' + name;
}

bool TProtectedRegistryValue::Exists() const
{
    return Platform::UserSettings()->contains(SettingsPath());
}

bool TProtectedRegistryValue::LoadText(QString& text) const
{
    text.clear();
    QByteArray blob;
    {
        auto settings = Platform::UserSettings();
        if (!settings->contains(SettingsPath()))
            return false;
        blob = settings->value(SettingsPath()).toByteArray();
    }
    QByteArray plain;
    QString error;
    // A plaintext that opens but is empty counts as unreadable too: the value is cleared and the
    // result is false.
    if (!blob.isEmpty() && Protection().Unprotect(blob, Purpose(*this), plain, error) && !plain.isEmpty()) {
        text = QString::fromUtf8(plain);
        Wipe(plain);
        return true;
    }
    Wipe(plain);
    Clear();
    return false;
}

void TProtectedRegistryValue::SaveText(const QString& text) const
{
    QByteArray plain = text.toUtf8();
    QByteArray blob;
    QString error;
    const bool ok = Protection().Protect(plain, Purpose(*this), blob, error);
    // Wiped before the check, so that the throw below does not leave the plaintext behind.
    Wipe(plain);
    if (!ok)
        throw EWindowsDataProtection(QStringLiteral("Nie można zaszyfrować danych kontem Windows: ") + error);
    auto settings = Platform::UserSettings();
    if (settings->isWritable())
        settings->setValue(SettingsPath(), blob);
    // QSettings may delay its writes; sync carries them out now, so that status can report a
    // failure.
    settings->sync();
    if (!settings->isWritable() || settings->status() != QSettings::NoError)
        throw EWindowsDataProtection(QStringLiteral("Nie można zapisać danych w rejestrze (%1).").arg(FKey));
}

void TProtectedRegistryValue::Clear() const
{
    auto settings = Platform::UserSettings();
    if (settings->contains(SettingsPath()))
        settings->remove(SettingsPath());
}
