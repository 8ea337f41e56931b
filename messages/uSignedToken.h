#pragma once
// Signed pages of the maker's messages service: compact JWS tokens (RFC 7515)
// signed with ES256 (ECDSA on P-256 with SHA-256, RFC 7518).
//
// A token is three base64url parts joined by dots - header, payload and
// signature. The header must be a JSON object whose "alg" is exactly "ES256";
// the signature is r then s, 32 big-endian bytes each (the JWS form, not DER);
// the public key is the affine point X then Y, 32 big-endian bytes each (the
// uncompressed point without its leading 0x04).
//
// What the token brings is never trusted: a malformed or wrongly signed
// token gives false, never an exception. ESignedTokenError means that the key
// or the cryptographic library is at fault (a key that is not 64 bytes long
// or not a point of P-256, a failing library call).
//
// Every operation is a class function that holds only local data, so the
// download calls them on its pool thread.

#include "base/uException.h"

#include <QByteArray>
#include <QString>

class ESignedTokenError : public Exception { using Exception::Exception; };

class TSignedToken {
public:
    static constexpr int PublicKeySize = 64;
    static constexpr int SignatureSize = 64;

    // True when the token is well formed, its header names ES256 and the
    // signature holds for the key; the payload is then the decoded middle
    // part, otherwise empty. A key of the wrong length raises before the
    // token is looked at.
    static bool VerifyToken(const QString& token, const QByteArray& publicKey, QByteArray& payload);
    // True when the signature (r then s) is a valid ES256 signature of the
    // data. A signature of any other length than 64 bytes gives false.
    static bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
    // Strict base64url without padding: only A-Z, a-z, 0-9, "-" and "_"; a
    // length of 1 modulo 4 is refused. An empty text gives true and no bytes.
    static bool TryBase64UrlDecode(const QString& text, QByteArray& data);

private:
    static void CheckPublicKeyLength(const QByteArray& publicKey);
    static bool SplitToken(const QString& token, QString& header, QString& payload, QString& signature);
    // True when the bytes are a UTF-8 JSON object whose "alg" is "ES256".
    static bool HeaderNamesEs256(const QByteArray& header);
};
