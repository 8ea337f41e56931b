#pragma once
// Data protected for the current user: a random 256-bit key of the user,
// kept in a file that only the user can read (mode 0600) in the user's
// configuration folder, and AES-256-GCM around the data. The purpose bytes
// (the "entropy" of a protected value) are bound into the authentication tag,
// so data protected for one purpose or under one key file cannot be read for
// another purpose or with another key file.

#include <QByteArray>
#include <QString>

namespace Platform {

// The key file of the current user: "<config>/Qir Software/OchronaDanych.klucz".
QString DefaultDataProtectionKeyFile();

class TDataProtection {
public:
    // An empty path means the current user's default key file.
    explicit TDataProtection(QString keyFile = {});

    const QString& KeyFile() const { return FKeyFile; }

    // Protects the bytes; creates the key file when it is missing. False with
    // a Polish reason when the key cannot be made or read.
    bool Protect(const QByteArray& plain, const QByteArray& purpose, QByteArray& blob, QString& error) const;
    // Removes the protection. False (with a reason) for damaged data, another
    // purpose, another key, or a missing key file; a missing key file is
    // never created here.
    bool Unprotect(const QByteArray& blob, const QByteArray& purpose, QByteArray& plain, QString& error) const;

private:
    bool LoadKey(bool create, QByteArray& key, QString& error) const;
    QString FKeyFile;
};

}  // namespace Platform
