#pragma once
// The small cryptographic helpers of the XML signature: SHA-256 and SHA-1,
// Base64 without line breaks and upper-case hexadecimal. OpenSSL does the
// hashing.

#include "base/uException.h"

#include <QByteArray>
#include <QString>

// A failed call of the cryptographic library; the message names the step.
class EKsefCrypto : public Exception { using Exception::Exception; };

// Digest of the data by the algorithm's OpenSSL name ("SHA256", "SHA1"),
// which must give `length` bytes.
QByteArray HashBytes(const char* algorithm, int length, const QByteArray& data);
QByteArray Sha256Bytes(const QByteArray& data);
QByteArray Sha1Bytes(const QByteArray& data);
QString Base64Text(const QByteArray& bytes);
QString HexText(const QByteArray& bytes);
// "Błąd kryptograficzny (context), kod 0x........: library's text" for the
// newest error of the OpenSSL queue (which it empties).
QString CryptoErrorText(const QString& context);
