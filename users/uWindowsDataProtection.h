#pragma once
// A text kept in a value of the current user's settings store (the registry
// key "Software\Qir Software\..." of the program), protected for the current
// user: only the same user on the same computer reads it back. A value that
// can no longer be read (another user's key, damaged data) is deleted when
// it is read.

#include "base/uException.h"

#include <QByteArray>
#include <QString>

class EWindowsDataProtection : public Exception { using Exception::Exception; };

struct TProtectedRegistryValue {
    QString FKey;        // e.g. "Software\Qir Software\ZapamietaneLogowanie\Pelvo"
    QString FValueName;
    QByteArray FEntropy;  // the purpose bytes bound into the protection; may be empty

    static TProtectedRegistryValue Make(const QString& key, const QString& valueName, const QByteArray& entropy);

    bool Exists() const;
    // False with an empty text when the value is missing or cannot be read;
    // an unreadable value is deleted.
    bool LoadText(QString& text) const;
    // Raises EWindowsDataProtection when the text cannot be protected or
    // written.
    void SaveText(const QString& text) const;
    void Clear() const;

    // The settings-store path of the value ("ZapamietaneLogowanie/Pelvo/<name>").
    QString SettingsPath() const;
};

// The key file of the data protection; empty means the current user's
// default. Tests point it elsewhere to play another user.
void SetDataProtectionKeyFileForTests(const QString& keyFile);
