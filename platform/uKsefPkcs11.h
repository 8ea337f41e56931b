#pragma once
// Signing certificates on cards and USB tokens, reached through a PKCS#11
// module.
//
// The module is the one named by the user setting "Podpis/ModulPkcs11"; by
// default the system's p11-kit proxy, which passes on to every module
// registered with p11-kit. It is loaded and initialised once and finalised
// when the program ends (or by ResetPkcs11Module, which the certificate window
// calls to see tokens inserted after the first look).
//
// A certificate of a token is offered for signing when the token holds its
// private key: an object with the same CKA_ID. Listing never fails: a module
// that cannot be loaded, or a token that errors, is written to the log and
// passed over. The PIN is asked at each signature through the same question
// as the password of a certificate file; it is never kept, logged or shown,
// and it is wiped after the login.

#include "platform/uKsefCertificate.h"

#include <QByteArray>
#include <QString>

// The module's path: the setting "Podpis/ModulPkcs11", else the p11-kit proxy.
QString Pkcs11ModulePath();
void SetPkcs11ModulePath(const QString& path);  // an empty path restores the default

// Finalises and unloads the module; the next look loads it again.
void ResetPkcs11Module();

// The certificates with a private key on every token present, in slot order;
// KeyFile empty, TokenLabel, TokenSerial and TokenObjectId filled.
TKsefCertificates ListTokenCertificates();

bool IsTokenCertificate(const TKsefCertificateInfo& certificate);
// Where the key lives, for the certificate list: the file's path, or
// "karta/token: <label>".
QString CertificateKeyLocation(const TKsefCertificateInfo& certificate);

// Signs the SHA-256 digest of the data with the token key of the certificate:
// RSA PKCS #1 v1.5, ECDSA as r followed by s. Asks the PIN through `askPin`
// (unless the reader has its own PIN pad). EKsefCancelled when the question
// is cancelled; EKsefCertificate for a wrong or locked PIN, a removed token,
// a missing key and any refusal of the token.
QByteArray SignSha256OnToken(const TKsefCertificateInfo& certificate, const TKsefPasswordFunc& askPin,
                             const QByteArray& data);

// Tests: behave as if the token lacked CKM_SHA256_RSA_PKCS, so that RSA keys
// sign the DigestInfo with CKM_RSA_PKCS.
void SetPkcs11RawRsaOnly(bool rawOnly);
