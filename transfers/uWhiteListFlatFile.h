#pragma once
// The Ministry's daily flat file of the white list: a 7z archive with one JSON
// file (header, hashed keys of active and exempt taxpayers, masks of virtual
// accounts) and its ".json.sha512sum" checksum file. The JSON is streamed
// straight out of the decompressor through a small reader that knows just the
// shape of that file; it is hashed on the fly and never held in memory. Only
// the 16-byte keys collected by the store builder grow with the list.

#include "formats/uStream.h"
#include "transfers/uWhiteList.h"
#include "transfers/uWhiteListStore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Receives the bytes read so far; true asks to stop.
using TWhiteListReadProgress = std::function<bool(qint64 bytesRead)>;

class TWhiteListFlatFileParser {
public:
    static constexpr qint32 BufferSize = 1 << 20;
    // A member name or a value that is used (a header field, a key, a mask)
    // longer than this is no part of a real list: outside data may not make
    // the reader collect without bound. Values that are not used are only
    // scanned, never collected.
    static constexpr qint32 MaxTextLength = 1 << 20;
    // Arrays and objects nest at most this deep (the reader descends
    // recursively, and the real file nests three levels).
    static constexpr int MaxNesting = 256;

    // Reads the whole JSON stream into the builder, sets its header and its
    // SourceHash and returns the SHA-512 of every byte of the stream (128
    // lower-case hex characters). Raises EArgumentNullException without a
    // stream or builder, EWhiteListError "Nieprawidłowy plik płaski (bajt
    // %d): ..." for a syntax or header fault, EWhiteListCancelled when the
    // progress asks to stop; the builder's own faults pass through.
    static QString Parse(TStream* stream, TWhiteListStoreBuilder* builder, const TWhiteListReadProgress& progress);

private:
    enum TKind { kTop, kHeaderObject, kHeaderField, kActive, kExempt, kMasks, kIgnored };

    TWhiteListFlatFileParser(TStream* stream, TWhiteListStoreBuilder* builder, TWhiteListReadProgress progress);
    ~TWhiteListFlatFileParser();

    QString Run();
    bool Refill();
    [[noreturn]] void Fail(const QString& detail) const;
    qint64 Offset() const { return FTotal - (FLen - FPos); }
    void SkipWhitespace();
    char Peek();
    char Take();
    void Expect(char c);

    void ParseValue(TKind kind, const QByteArray& name, int depth);
    void ParseObject(TKind kind, int depth);
    void ParseArray(TKind kind, int depth);
    // Reads a string into FText (when collecting) or just past it.
    void ReadString(bool collect);
    void ReadBare(bool collect);
    void AppendText(const char* data, qsizetype count);
    void Deliver(TKind kind, const QByteArray& name);

    TStream* FStream;
    TWhiteListStoreBuilder* FBuilder;
    TWhiteListReadProgress FProgress;
    std::unique_ptr<char[]> FBuffer;
    qint32 FPos = 0;
    qint32 FLen = 0;
    qint64 FTotal = 0;
    bool FEnd = false;
    struct TSha;
    std::unique_ptr<TSha> FSha;
    QByteArray FText;
    QString FHeaderDate;
    QString FHeaderTransformations;
    QString FHeaderSchema;
};

class TWhiteListFlatFile {
public:
    // Turns an open 7z stream into the store file `targetFile`: finds the JSON
    // entry and its checksum entry, parses the JSON into a builder, compares
    // the hash with the checksum and the day with `expectedDay` (a null day
    // accepts any), then writes the store. Nothing is written unless every
    // check passed.
    static TWhiteListFileInfo ProcessArchiveStream(TStream* archive, const QString& targetFile,
                                                   const QDate& expectedDay, const TWhiteListProgressProc& progress);
    // The same for an archive file, opened for reading and closed afterwards.
    static TWhiteListFileInfo ProcessArchiveFile(const QString& archiveFile, const QString& targetFile,
                                                 const QDate& expectedDay, const TWhiteListProgressProc& progress);

    // The hash of a checksum file's text: the characters before the first
    // blank or "*", lower-cased; empty unless that is a valid hash.
    static QString ChecksumFromText(const QString& text);
};
