#pragma once
// Reader of ZIP archives held whole in memory: the e-ZLA archives exported
// from the ZUS portal and the password-protected report archives of the ZUS
// report service. It lists the central directory and extracts one entry at a
// time: decrypted (traditional PKWARE or WinZip AES, see uZipCrypto.h),
// decompressed (stored or Deflate) and checked against its size and CRC-32.
// It only reads; it never writes archives or files.
//
// Refused: ZIP64, archives split over several parts, PKWARE strong
// encryption, compression methods other than stored and Deflate.
//
// Archives come from outside, so every read of the archive bytes is checked
// against the buffer, and extraction is bounded (TZipLimits): an entry never
// inflates past its declared size, a declared size above the limit is refused
// before any work, an archive's entries may not share or overlap their data,
// and archives nested in archives share one budget and one depth limit. A zip
// bomb therefore ends in an EZipReaderError, never in an exhausted machine.
//
// A reader is used by one thread at a time, and so are the readers opened
// from it (they share its running total). The password is never stored.

#include "base/uException.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

// Every damaged, unsupported or unreadable archive or entry.
class EZipReaderError : public Exception { using Exception::Exception; };
// A missing or wrong password: the caller may ask for one and try again.
class EZipPasswordError : public EZipReaderError { using EZipReaderError::EZipReaderError; };

// One header of the central directory.
struct TZipEntry {
    QString Name;               // decoded (UTF-8 with flag bit 11, else code page 852)
    qint64 Size = 0;            // uncompressed size
    qint64 CompressedSize = 0;  // stored data, encryption header and trailer included
    bool Encrypted = false;     // flag bit 0
    bool IsDirectory = false;   // the name ends with "/" or "\"
    quint16 Method = 0;         // 99 for WinZip AES
    quint16 Flags = 0;          // general-purpose bit flag
    quint16 ModTime = 0;        // DOS time of the last modification
    quint32 Crc = 0;
    qint64 LocalOffset = 0;     // offset of the local header
    quint16 AesVendor = 0;      // 1 for AE-1, 2 for AE-2, 0 without the AES extra field
    quint8 AesStrength = 0;     // 1, 2, 3 for AES-128, -192, -256; 0 without the field
    quint16 AesMethod = 0;      // actual compression method of an AES entry
};

// The bounds of one read of an archive, nested archives included.
struct TZipLimits {
    // Largest entry extracted, after decompression (the e-ZLA files are a few
    // kilobytes; this leaves room for any honest archive).
    qint64 MaxEntrySize = qint64(256) * 1024 * 1024;
    // All entries extracted from an archive and from the archives nested in
    // it (TZipReader::OpenNested), counted by their declared sizes.
    qint64 MaxTotalSize = qint64(1024) * 1024 * 1024;
    // Archives nested in archives below the outermost one.
    int MaxDepth = 8;
};

class TZipReader {
public:
    // True when the buffer begins with a local header ("PK" 03 04) or with
    // the end record of an empty archive ("PK" 05 06).
    static bool IsZip(const QByteArray& data);

    // Keeps the bytes and reads the central directory; a damaged or
    // unsupported archive raises EZipReaderError.
    explicit TZipReader(const QByteArray& data, const TZipLimits& limits = {});

    // A reader of an archive extracted from this one: it shares this reader's
    // limits and running total and is one level deeper; beyond the depth
    // limit EZipReaderError. Readers of nested archives must be opened here,
    // never with the constructor, or the bounds of the outer read are lost.
    TZipReader OpenNested(const QByteArray& data) const;

    int Count() const { return int(FEntries.size()); }
    // A copy of the entry; ERangeError for an index outside the entries.
    TZipEntry GetEntry(int index) const;
    // First entry whose name equals the given one regardless of ASCII letter
    // case; -1 when there is none.
    int IndexOf(const QString& name) const;
    bool HasEncrypted() const;

    // The content of the entry, decrypted with the password (empty: none
    // given), decompressed and checked. A failure leaves the reader as it was:
    // the same or another entry can be extracted again.
    QByteArray Extract(int index, const QString& password) const;

    int Depth() const { return FDepth; }
    const TZipLimits& Limits() const { return FUsage->Limits; }

private:
    struct TUsage {
        TZipLimits Limits;
        qint64 Extracted = 0;  // declared sizes of the entries extracted so far
    };
    TZipReader(const QByteArray& data, std::shared_ptr<TUsage> usage, int depth);
    void ReadCentralDirectory();
    qint64 DataStart(const TZipEntry& entry) const;
    void Charge(const TZipEntry& entry) const;

    QByteArray FData;
    QList<TZipEntry> FEntries;
    QList<qint64> FSortedOffsets;  // local header offsets, ascending, for the overlap check
    std::shared_ptr<TUsage> FUsage;
    int FDepth = 0;
};

// CRC-32 of the ZIP format: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement.
quint32 Crc32(QByteArrayView data);
// One step of that CRC: (crc >> 8) ^ table[(crc ^ b) & 0xFF], the building
// block of the traditional encryption keys.
quint32 Crc32Step(quint32 crc, quint8 b);

// Outcome of inflating a raw Deflate stream.
enum class TInflateStatus {
    Ok,        // the stream ended within the limit
    Damaged,   // zlib refused the data, or the data ended before the stream did
    TooLong,   // the stream would produce more than the limit
};

// Inflates a raw Deflate stream (RFC 1951, no zlib header or trailer) into
// `out`, producing at most `maxSize` bytes; bytes after the end of the stream
// are ignored. `out` holds what was produced, also after a failure.
TInflateStatus InflateRaw(QByteArrayView data, qint64 maxSize, QByteArray& out);

// Little-endian values of the archive; a value that does not lie wholly
// inside the buffer (also at a negative position) raises EZipReaderError
// "Archiwum ZIP jest uszkodzone albo niepełne.".
quint16 ReadZipUInt16(const QByteArray& data, qint64 pos);
quint32 ReadZipUInt32(const QByteArray& data, qint64 pos);

// Raises EZipReaderError "Archiwum ZIP jest uszkodzone albo niepełne.".
[[noreturn]] void RaiseZipDamaged();
