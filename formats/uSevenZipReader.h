#pragma once
// Reader of 7z archives, as far as the VAT white-list flat file needs: it
// lists the entries and hands each entry's bytes to a callback as a
// read-only stream, decoded on the fly (nothing of a file is buffered, so a
// file of any size can be streamed to disk or into a parser).
//
// Supported: plain and encoded (packed) headers, folders of one coder with the
// method Copy, LZMA or LZMA2, several files per folder (solid archives), empty
// files and directories, CRC-32 checks of the headers and of every file.
// Everything else is refused with a message that names the method; archives
// with filters, several coders or encryption still open and list.
//
// The archive is outside data: its header may not make the reader take
// unbounded memory or time. Headers are at most 256 MiB, an encoded header
// may wrap another one at most MaxHeaderNesting times, and the counts of
// files, folders and streams are limited to MaxItemCount each.
//
// Every fault raises ESevenZipError (format faults with the prefix
// "Nieprawidłowe archiwum 7z: "); one reader and its streams belong to one
// thread.

#include "formats/uStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class ESevenZipError : public Exception {
public:
    using Exception::Exception;
    // A format fault: "Nieprawidłowe archiwum 7z: " + detail.
    static ESevenZipError Format(const QString& detail)
    {
        return ESevenZipError(QStringLiteral("Nieprawidłowe archiwum 7z: ") + detail);
    }
};

struct TSevenZipEntry {
    qint32 Index = 0;         // position in the archive's file list, from 0
    QString Name;             // path inside the archive as stored
    qint64 Size = 0;          // unpacked size; 0 for an entry without data
    bool IsDirectory = false;
    bool HasStream = false;   // the entry has data in a folder
    bool HasCrc = false;
    quint32 Crc = 0;

    // The part of Name behind its last "\" or "/".
    QString FileName() const;
};

// Called once per entry by Extract; the stream is valid only during the call
// and reads the entry's bytes front to back.
using TSevenZipEntryProc = std::function<void(const TSevenZipEntry& entry, TStream& data)>;

// A cursor over header bytes. Every read past the end raises
// "nagłówek jest niekompletny.".
class THeaderReader {
public:
    explicit THeaderReader(QByteArray data) : FData(std::move(data)) {}

    quint8 ReadByte();
    quint32 ReadUInt32();
    quint64 ReadUInt64();
    QByteArray ReadBytes(qint64 count);
    void Skip(quint64 count);
    bool Eof() const { return FPos >= FData.size(); }
    qint64 Remaining() const { return FData.size() - FPos; }

    // The 7z variable-length number: the leading one-bits of the first byte
    // count the further bytes (low bytes first); its other bits are the top.
    quint64 ReadNumber();
    // A number below 2^31, else "za duża liczba w nagłówku.".
    qint32 ReadInt();
    // A number below 2^63 (sizes and offsets).
    qint64 ReadSize();
    // `count` bits, from the most significant bit of each byte down.
    QList<bool> ReadBoolVector(qint64 count);
    // One byte: not 0 means all defined, else a ReadBoolVector follows. Each
    // defined item is followed by a 32-bit value, so more items than a
    // quarter of the remaining bytes cannot be complete and raise at once.
    QList<bool> ReadBoolVectorAll(qint64 count);
    // Reads one byte and raises "oczekiwano <what>." unless it is `id`.
    void Expect(quint8 id, const QString& what);

private:
    QByteArray FData;
    qint32 FPos = 0;
};

// A window [start, start + size) of a seekable stream. It sets the source
// position before every read, so several windows may share one source.
class TRangeStream final : public TStream {
public:
    TRangeStream(TStream* source, qint64 start, qint64 size);

    qint32 Read(void* buffer, qint32 count) override;
    qint32 Write(const void* buffer, qint32 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 GetSize() override { return FSize; }

private:
    TStream* FSource;
    qint64 FStart;
    qint64 FSize;
    qint64 FPosition = 0;
};

// One entry's bytes read front to back from its folder's unpacked stream,
// with the CRC-32 of everything delivered.
class TEntryStream final : public TStream {
public:
    TEntryStream(TStream* source, qint64 size) : FSource(source), FSize(size) {}

    qint32 Read(void* buffer, qint32 count) override;
    qint32 Write(const void* buffer, qint32 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 GetSize() override { return FSize; }

    // Reads and drops what the callback left unread.
    void SkipRest();
    // CRC-32 of the bytes delivered so far.
    quint32 Crc() const { return FCrc; }

private:
    TStream* FSource;
    qint64 FSize;
    qint64 FPosition = 0;
    quint32 FCrc = 0;
};

class TSevenZipReader {
public:
    static constexpr qint64 MaxHeaderSize = 268435456;  // 256 MiB
    static constexpr int MaxHeaderNesting = 4;
    static constexpr qint32 MaxItemCount = 1 << 20;

    struct TFolder {
        qint32 CoderCount = 0;
        QByteArray MethodId;      // of the first coder
        QByteArray Properties;    // of the first coder
        QList<QByteArray> MethodIds;  // of every coder, in the folder's order
        bool Complex = false;     // several coders or a coder with its own stream counts
        qint64 PackStreamCount = 0;
        qint64 FirstPackStream = 0;
        qint64 UnpackSize = 0;    // of the main out stream (the one no bind pair takes)
        bool HasCrc = false;
        quint32 Crc = 0;
        qint32 SubstreamCount = 1;
        QList<qint64> SubstreamSizes;
        QList<bool> SubstreamHasCrc;
        QList<quint32> SubstreamCrcs;
        qint64 OutStreamCount = 0;
        qint64 MainOutStream = 0;
    };

    struct TStreamsInfo {
        qint64 PackPos = 0;       // counted from the end of the 32-byte signature header
        QList<qint64> PackSizes;
        QList<TFolder> Folders;

        // PackPos + the pack sizes before `index`; -1 when that overflows.
        qint64 PackStreamOffset(qint64 index) const;
    };

    // Opens the archive at once; every format fault raises from here. The
    // stream is borrowed and must stay open and unchanged while the reader
    // lives.
    explicit TSevenZipReader(TStream* stream);
    ~TSevenZipReader();

    const QList<TSevenZipEntry>& Entries() const { return FEntries; }

    // True when the stream starts with the 7z signature; the position is left
    // where it was.
    static bool IsSevenZip(TStream* stream);
    // The display name of a coder's method id ("LZMA2", "BCJ", ...), or its
    // bytes in upper-case hexadecimal.
    static QString MethodName(const QByteArray& methodId);

    // Calls `proc` for every entry in order, each folder decoded once from its
    // start; a null proc still decodes and checks every entry.
    void Extract(const TSevenZipEntryProc& proc);

private:
    struct TFolderStreams {
        std::unique_ptr<TRangeStream> Packed;
        std::unique_ptr<TStream> Unpacked;
    };

    void OpenArchive();
    QByteArray UnpackEncodedHeader(const TStreamsInfo& info);
    TFolderStreams CreateFolderStream(const TStreamsInfo& info, qint32 folderIndex);
    void ExtractEntries(const TSevenZipEntryProc& proc);

    static void ReadStreamsBlock(THeaderReader& reader, TStreamsInfo& info);
    static void ReadUnpackInfo(THeaderReader& reader, TStreamsInfo& info);
    static void ReadSubstreamsInfo(THeaderReader& reader, TStreamsInfo& info);
    void ReadArchiveHeader(THeaderReader& reader);

    TStream* FStream;
    QList<TSevenZipEntry> FEntries;
    std::unique_ptr<TStreamsInfo> FStreams;
    QList<qint32> FEntryFolders;
};
