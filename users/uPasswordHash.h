#pragma once
// Password hash texts: "pbkdf2-sha256$<iterations>$<salt b64>$<key b64>",
// PBKDF2 with HMAC-SHA-256. Older MD5 hashes (32 hex digits) are still
// accepted at sign-in and replaced then. Neither a password nor a hash is
// ever written to the log.

#include <QByteArray>
#include <QString>

struct TPasswordHashParts {
    qint32 Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

inline constexpr int MinPasswordHashIterations = 1000;
inline constexpr int MaxPasswordHashIterations = 10000000;
inline constexpr int DefaultPasswordHashIterations = 600000;
inline constexpr int PasswordSaltSize = 16;
inline constexpr int PasswordKeySize = 32;

// The iteration count of new hashes; 600000 unless the program start (or a
// test) sets another value within the accepted range.
int PasswordHashIterations();
void SetPasswordHashIterations(int iterations);

QString HashPassword(const QString& password);
QString HashPasswordWith(const QString& password, const QByteArray& salt, int iterations);
QByteArray DerivePasswordKey(const QString& password, const QByteArray& salt, int iterations);
QString LegacyPasswordHash(const QString& password);
bool IsLegacyPasswordHash(const QString& text);
bool ParsePasswordHash(const QString& text, TPasswordHashParts& parts);
bool IsPasswordHashValid(const QString& text);
bool VerifyPassword(const QString& password, const QString& hashText);
// A well-formed hash with the current iteration count that no password
// matches: a sign-in with an unknown login verifies against it, so that it
// costs as much as one with a known login and the time does not tell which
// logins exist.
QString DummyPasswordHash();
// How many keys the process has derived so far (every hash and every
// verification of a current hash derives one).
quint64 PasswordKeyDerivationCount();
bool PasswordNeedsRehash(const QString& text);
bool CheckPasswordPolicy(const QString& password, QString& message);

// Constant-time comparison: every byte is visited whatever the first
// difference; buffers of different length never match.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);
