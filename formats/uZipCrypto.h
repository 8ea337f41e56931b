#pragma once
// Decryption of encrypted ZIP entries, called by TZipReader::Extract before
// decompression. Two published schemes: traditional PKWARE encryption (a
// 12-byte header, three 32-bit keys) and WinZip AES (method 99, extra field
// 0x9901, PBKDF2-HMAC-SHA1 keys, AES in WinZip's counter mode, HMAC-SHA1
// authentication code). The primitives come from OpenSSL 3.
//
// The password is used as its UTF-8 bytes in both schemes and is never kept:
// every copy of it and every derived key is wiped before the call returns.

#include "formats/uZipReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// State of traditional PKWARE encryption.
struct TZipCryptoKeys {
    quint32 Key0 = 0;
    quint32 Key1 = 0;
    quint32 Key2 = 0;

    void Init(QByteArrayView password);
    void Update(quint8 b);
    // The plain byte of the encrypted byte x; the keys move on with it.
    quint8 DecryptByte(quint8 x);
};

// PBKDF2 (RFC 8018) with HMAC-SHA1 and 1000 iterations.
QByteArray Pbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int length);
// WinZip's AES counter mode: the data XORed with AES-ECB of the counter
// blocks 1, 2, 3, ... (64-bit little-endian in the first 8 bytes of each
// 16-byte block, zeros in the rest). Key of 16, 24 or 32 bytes. Encrypting
// and decrypting are the same operation; empty data give an empty result.
QByteArray AesCtrCrypt(QByteArrayView key, QByteArrayView data);
// HMAC-SHA1 (RFC 2104), 20 bytes.
QByteArray HmacSha1(QByteArrayView data, QByteArrayView key);

// What decompression of a decrypted entry works with.
struct TZipDecrypted {
    QByteArray Data;       // the compressed data
    quint16 Method = 0;    // the compression method they are in
    bool CheckCrc = true;  // off for WinZip AE-2, whose CRC field is not filled
};

// Decrypts the stored data of an encrypted entry (`stored` is exactly its
// CompressedSize bytes). Raises EZipPasswordError for a missing or wrong
// password, EZipReaderError for damaged data or a failing primitive.
TZipDecrypted DecryptZipEntry(const TZipEntry& entry, QByteArrayView stored, const QString& password);
