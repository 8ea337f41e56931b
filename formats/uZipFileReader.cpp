/*
 * Finds the end record in the tail of the file, follows it to the central directory and turns each
 * header there into an element of FEntries; the entries' data stay on disk. ExtractTo reopens the
 * file by its stored name, locates the data through the entry's local header and passes stored or
 * inflated blocks to one lambda, which counts, checksums and writes them. The sizes, CRC and
 * method it relies on come from the central directory read in the constructor, so the file must
 * stay unchanged for the life of the reader. CheckAll runs the same path with no target.
 */
#include "formats/uZipFileReader.h"

#include "formats/uZipNames.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr quint32 SigLocalHeader = 0x04034b50;
constexpr quint32 SigCentralHeader = 0x02014b50;
// This is the fixed part of the end record. With the longest possible comment behind it, the
// record starts at most 22 + 65,535 = 65,557 bytes before the end of the file.
constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 0xFFFF;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 LocalHeaderSize = 30;
constexpr qint64 BlockSize = qint64(1) << 20;
// A central directory is a few dozen bytes per entry; a bound keeps a damaged
// end record from asking for gigabytes.
constexpr qint64 MaxDirectorySize = qint64(64) << 20;

constexpr quint32 SigZip64End = 0x06064b50;
constexpr quint32 SigZip64Locator = 0x07064b50;

// The low half comes first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001. A position too
// near the end raises inside ReadZipUInt32.
quint64 ReadZipUInt64(const QByteArray& data, qint64 pos)
{
    return quint64(ReadZipUInt32(data, pos)) | (quint64(ReadZipUInt32(data, pos + 4)) << 32);
}

// The values of the ZIP64 extra field that stand in for those marked
// 0xFFFFFFFF in the header, in their order: size, compressed size, offset.
void ReadZip64Extra(const QByteArray& dir, qint64 extra, qint64 length, TZipEntry& entry, bool size, bool compressed,
                    bool offset)
{
    qint64 pos = extra;
    // The extra area is a run of fields, each with a 2-byte id, a 2-byte length and that many
    // bytes of content. Fields with another id are stepped over.
    while (pos + 4 <= extra + length) {
        const quint16 id = ReadZipUInt16(dir, pos);
        const quint16 fieldLength = ReadZipUInt16(dir, pos + 2);
        if (id == 0x0001) {
            qint64 value = pos + 4;
            const qint64 fieldEnd = value + fieldLength;
            auto take = [&](qint64& target) {
                // A marked value needs its 8 bytes inside the field. With size and offset marked,
                // the size is taken at pos + 4 and the offset at pos + 12, so a field shorter than
                // 16 bytes raises.
                if (value + 8 > fieldEnd)
                    RaiseZipDamaged();
                const quint64 v = ReadZipUInt64(dir, value);
                // Sizes and offsets are kept signed; a larger value would turn negative in the
                // cast.
                if (v > quint64(std::numeric_limits<qint64>::max()))
                    RaiseZipDamaged();
                target = qint64(v);
                value += 8;
            };
            if (size)
                take(entry.Size);
            if (compressed)
                take(entry.CompressedSize);
            if (offset)
                take(entry.LocalOffset);
            return;
        }
        pos += 4 + fieldLength;
    }
    // The caller comes here only with at least one value marked, so without the ZIP64 field the
    // real value is unknown.
    RaiseZipDamaged();
}

// Returns exactly the requested number of bytes or raises, so callers can index fixed positions in
// the result. A short read counts as damage.
QByteArray ReadAt(QFile& file, qint64 pos, qint64 size)
{
    if (pos < 0 || size < 0 || !file.seek(pos))
        RaiseZipDamaged();
    QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        RaiseZipDamaged();
    return bytes;
}

void OpenFile(QFile& file, const QString& fileName)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EZipReaderError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(fileName, file.errorString()));
}

// Ties inflateEnd to the scope, so the zlib state is released also when damage or a failed write
// throws out of the inflating loop.
struct TInflater {
    z_stream Z{};
    bool Ready = false;
    TInflater()
    {
        // Negative window bits select raw deflate data, since ZIP stores no zlib header or trailer
        // around them.
        if (inflateInit2(&Z, -MAX_WBITS) != Z_OK)
            throw EZipReaderError(QStringLiteral("Nie można przygotować rozpakowania archiwum ZIP."));
        Ready = true;
    }
    ~TInflater()
    {
        if (Ready)
            inflateEnd(&Z);
    }
};

}  // namespace

TZipFileReader::TZipFileReader(const QString& fileName) : FFileName(fileName)
{
    QFile file(fileName);
    OpenFile(file, fileName);
    FFileSize = file.size();
    if (FFileSize < EndRecordSize)
        throw EZipReaderError(QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone."));
    // A file of 100,000 bytes is read from 34,443 on; one shorter than 65,557 bytes is read from
    // 0.
    const qint64 tailStart = std::max<qint64>(0, FFileSize - EndRecordSize - MaxCommentSize);
    const QByteArray tail = ReadAt(file, tailStart, FFileSize - tailStart);
    qint64 endPos = -1;
    // The search runs backwards from the last place where a whole record fits, so the signature
    // nearest the end of the file wins.
    for (qint64 pos = tail.size() - EndRecordSize; pos >= 0; --pos) {
        if (tail[pos] == 'P' && tail[pos + 1] == 'K' && tail[pos + 2] == 5 && tail[pos + 3] == 6) {
            endPos = pos;
            break;
        }
    }
    if (endPos < 0)
        throw EZipReaderError(QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone."));
    const quint16 disk = ReadZipUInt16(tail, endPos + 4);
    quint64 total = ReadZipUInt16(tail, endPos + 10);
    quint64 dirSize = ReadZipUInt32(tail, endPos + 12);
    quint64 dirOffset = ReadZipUInt32(tail, endPos + 16);
    qint64 dirLimit = tailStart + endPos;  // the directory ends before the end record
    if (total == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu) {
        // ZIP64: the locator right before the end record names the ZIP64 end record.
        if (endPos < 20 || ReadZipUInt32(tail, endPos - 20) != SigZip64Locator)
            RaiseZipDamaged();
        // The locator starts at endPos - 20 and holds the offset 8 bytes in, hence endPos - 12.
        const quint64 zip64End = ReadZipUInt64(tail, endPos - 12);
        if (zip64End > quint64(tailStart + endPos - 20 - 56))
            RaiseZipDamaged();
        const QByteArray record = ReadAt(file, qint64(zip64End), 56);
        if (ReadZipUInt32(record, 0) != SigZip64End || ReadZipUInt32(record, 16) != 0)
            RaiseZipDamaged();
        total = ReadZipUInt64(record, 32);
        dirSize = ReadZipUInt64(record, 40);
        dirOffset = ReadZipUInt64(record, 48);
        // The directory precedes the ZIP64 end record, so the limit moves back from the end record
        // to this one.
        dirLimit = qint64(zip64End);
    }
    if (disk != 0)
        throw EZipReaderError(QStringLiteral("Archiwa ZIP wieloczęściowe nie są obsługiwane."));
    if (dirSize > quint64(MaxDirectorySize) || dirOffset + dirSize > quint64(dirLimit))
        RaiseZipDamaged();
    const QByteArray dir = ReadAt(file, qint64(dirOffset), qint64(dirSize));

    qint64 pos = 0;
    // The count drives the walk. A count larger than the headers present ends in an exception,
    // because the signature read beyond dir fails.
    for (quint64 i = 0; i < total; ++i) {
        if (ReadZipUInt32(dir, pos) != SigCentralHeader)
            RaiseZipDamaged();
        TZipEntry entry;
        const quint16 madeBy = ReadZipUInt16(dir, pos + 4);
        entry.Flags = ReadZipUInt16(dir, pos + 8);
        entry.Method = ReadZipUInt16(dir, pos + 10);
        entry.ModTime = ReadZipUInt16(dir, pos + 12);
        entry.Crc = ReadZipUInt32(dir, pos + 16);
        const quint32 compressedSize = ReadZipUInt32(dir, pos + 20);
        const quint32 size = ReadZipUInt32(dir, pos + 24);
        const quint16 nameLength = ReadZipUInt16(dir, pos + 28);
        const quint16 extraLength = ReadZipUInt16(dir, pos + 30);
        const quint16 commentLength = ReadZipUInt16(dir, pos + 32);
        const quint32 localOffset = ReadZipUInt32(dir, pos + 42);
        const qint64 headerEnd = pos + CentralHeaderSize + nameLength + extraLength + commentLength;
        // This has to come before the name is decoded: the view built there is a bare pointer and
        // length without a bounds check.
        if (headerEnd > dir.size())
            RaiseZipDamaged();
        entry.CompressedSize = compressedSize;
        entry.Size = size;
        entry.LocalOffset = localOffset;
        // The ZIP64 field holds just the values that are marked. If only the offset is, the first
        // 8 bytes of the field are the offset, so the flags must match the header exactly.
        if (compressedSize == 0xFFFFFFFFu || size == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
            ReadZip64Extra(dir, pos + CentralHeaderSize + nameLength, extraLength, entry, size == 0xFFFFFFFFu,
                           compressedSize == 0xFFFFFFFFu, localOffset == 0xFFFFFFFFu);
        entry.Encrypted = (entry.Flags & 1) != 0;
        entry.Name = DecodeZipName(QByteArrayView(dir.constData() + pos + CentralHeaderSize, nameLength), entry.Flags,
                                   madeBy);
        // Some tools write backslashes as separators, so either ending marks a folder.
        entry.IsDirectory = entry.Name.endsWith(QLatin1Char('/')) || entry.Name.endsWith(QLatin1Char('\\'));
        FEntries.append(entry);
        pos = headerEnd;
    }
}

TZipEntry TZipFileReader::GetEntry(int index) const
{
    if (index < 0 || index >= FEntries.size())
        throw ERangeError(QStringLiteral("Indeks pozycji archiwum ZIP poza zakresem: %1.").arg(index));
    return FEntries.at(index);
}

void TZipFileReader::ExtractTo(int index, QIODevice* target) const
{
    const TZipEntry entry = GetEntry(index);
    if (entry.Encrypted)
        throw EZipReaderError(QStringLiteral("Zaszyfrowane pozycje archiwum ZIP nie są tu obsługiwane."));
    if (entry.Method != 0 && entry.Method != 8)
        throw EZipReaderError(
            QStringLiteral("Nieobsługiwana metoda kompresji archiwum ZIP (%1).").arg(entry.Method));
    // Each call opens its own QFile, so calls share no file position and the method can be const.
    QFile file(FFileName);
    OpenFile(file, FFileName);
    const QByteArray local = ReadAt(file, entry.LocalOffset, LocalHeaderSize);
    if (ReadZipUInt32(local, 0) != SigLocalHeader)
        RaiseZipDamaged();
    // The lengths are taken from the local header because its extra field may differ from the
    // central one: TZipFileWriter writes 20 bytes here and 28 there for a ZIP64 entry.
    const qint64 dataStart =
        entry.LocalOffset + LocalHeaderSize + ReadZipUInt16(local, 26) + ReadZipUInt16(local, 28);
    // The first test keeps the subtraction from going negative, and subtracting instead of adding
    // avoids overflow with huge ZIP64 sizes.
    if (entry.CompressedSize > FFileSize || dataStart > FFileSize - entry.CompressedSize || !file.seek(dataStart))
        RaiseZipDamaged();

    std::unique_ptr<char[]> in(new char[BlockSize]);
    std::unique_ptr<char[]> out(new char[BlockSize]);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 produced = 0;
    auto deliver = [&](const char* data, qint64 n) {
        produced += n;
        // Checked before the write, so the target never receives a block that runs past the
        // declared size.
        if (produced > entry.Size)
            RaiseZipDamaged();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
        if (target && n > 0 && target->write(data, n) != n)
            throw EZipReaderError(QStringLiteral("Nie można zapisać rozpakowanego pliku: %1").arg(target->errorString()));
    };

    qint64 remaining = entry.CompressedSize;
    if (entry.Method == 0) {
        while (remaining > 0) {
            const qint64 n = file.read(in.get(), std::min(remaining, BlockSize));
            if (n <= 0)
                RaiseZipDamaged();
            remaining -= n;
            deliver(in.get(), n);
        }
    } else {
        TInflater inflater;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            // Input is refilled only once zlib has used it all; until then next_in still points at
            // unread bytes in the buffer.
            if (inflater.Z.avail_in == 0) {
                if (remaining <= 0)
                    RaiseZipDamaged();  // the data end before the stream does
                const qint64 n = file.read(in.get(), std::min(remaining, BlockSize));
                if (n <= 0)
                    RaiseZipDamaged();
                remaining -= n;
                inflater.Z.next_in = reinterpret_cast<Bytef*>(in.get());
                inflater.Z.avail_in = uInt(n);
            }
            // The whole output buffer is free again each round, because deliver has already passed
            // on the previous content.
            inflater.Z.next_out = reinterpret_cast<Bytef*>(out.get());
            inflater.Z.avail_out = uInt(BlockSize);
            status = inflate(&inflater.Z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                RaiseZipDamaged();
            deliver(out.get(), BlockSize - inflater.Z.avail_out);
        }
    }
    // Too many bytes raise in deliver; too few are caught here. By this time the target has
    // received the whole output.
    if (produced != entry.Size || quint32(crc) != entry.Crc)
        throw EZipReaderError(
            QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (niezgodna suma kontrolna CRC).").arg(entry.Name));
}

// Stops at the first entry that fails. Folders are skipped, and an encrypted entry raises like a
// damaged one.
void TZipFileReader::CheckAll() const
{
    for (int i = 0; i < FEntries.size(); ++i)
        if (!FEntries.at(i).IsDirectory)
            ExtractTo(i, nullptr);
}
