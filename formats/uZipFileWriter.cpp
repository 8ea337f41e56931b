/*
 * Streams each source file through raw deflate to a seekable device, then seeks back to fill in
 * the CRC and sizes left open in the local header. Each file added successfully leaves a TWritten
 * in FEntries, from which Finish builds the central directory, the ZIP64 records where needed and
 * the end record. Finish has to be called after the last AddFile: the destructor does not do it,
 * and without it the archive has no directory. If AddFile throws once its header is out, the bytes
 * stay on the device but no entry lists them.
 */
#include "formats/uZipFileWriter.h"

#include "base/uSafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace {

constexpr quint32 SigLocalHeader = 0x04034b50;
constexpr quint32 SigCentralHeader = 0x02014b50;
constexpr quint32 SigEndRecord = 0x06054b50;
constexpr quint16 VersionNeeded = 20;            // 2.0: deflate
constexpr quint16 VersionZip64 = 45;             // 4.5: ZIP64 extensions
constexpr quint16 VersionMadeBy = (3 << 8) | 45;  // Unix, 4.5
constexpr quint32 SigZip64End = 0x06064b50;
constexpr quint32 SigZip64Locator = 0x07064b50;
constexpr quint16 Zip64ExtraId = 0x0001;
constexpr quint16 FlagUtf8 = 0x0800;
constexpr quint16 MethodDeflate = 8;
constexpr qint64 BlockSize = qint64(1) << 20;
// Sizes and offsets of 32 bits; 0xFFFFFFFF itself announces ZIP64 values.
constexpr qint64 Limit32 = 0xFFFFFFFFLL;
// A file this large may deflate past 32 bits (stored blocks add a few bytes
// per 64 KB): its entry is written with ZIP64 sizes from the start.
constexpr qint64 Zip64FileSize = 0xF0000000LL;

// The Put functions append the low byte first whatever the byte order of the machine: 0x0800
// becomes 00 08.
void Put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void Put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void Put64(QByteArray& b, quint64 v)
{
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}

// MS-DOS date and time of a modification; 1980-01-01 for an earlier or
// unknown time (the format begins there).
void DosDateTime(const QDateTime& time, quint16& dosTime, quint16& dosDate)
{
    // DOS times carry no zone and are taken as local time.
    QDateTime t = time.toLocalTime();
    if (!t.isValid() || t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    // Seconds are stored halved to fit 5 bits: 13:45:31 packs as 26624 + 1440 + 15 = 28079 and
    // reads back as 13:45:30.
    dosTime = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
    // The year takes the 7 bits above the month's 4 and the day's 5, counted from 1980.
    dosDate = quint16(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
}


// A failed write of the archive: the careful device's own error (the file
// and the cause, in Polish), else the writer's sentence; never the device's
// text of the system.
[[noreturn]] void RaiseWriteFailure(QIODevice* device)
{
    if (auto* careful = dynamic_cast<TFileWriteDevice*>(device))
        careful->ThrowIfFailed();
    // Reached for another kind of device, or when ThrowIfFailed returns, so the function throws on
    // each path as [[noreturn]] demands.
    throw EZipWriterError(QStringLiteral("Nie można zapisać archiwum ZIP."));
}

QString UnreadableText(const QString& sourceFile)
{
    return QStringLiteral("Nie można odczytać pliku %1. Sprawdź, czy plik istnieje i czy masz prawo go czytać.")
        .arg(sourceFile);
}

// Holds the zlib state of one entry and frees it also when reading, writing or the progress
// callback throws.
struct TDeflater {
    z_stream Z{};
    bool Ready = false;
    explicit TDeflater(int level)
    {
        // Raw deflate (negative window bits): ZIP carries no zlib header.
        if (deflateInit2(&Z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EZipWriterError(QStringLiteral("Nie można przygotować kompresji archiwum ZIP."));
        Ready = true;
    }
    ~TDeflater()
    {
        if (Ready)
            deflateEnd(&Z);
    }
};

}  // namespace

// Sequential devices are refused because AddFile has to seek back. The level is only stored here;
// deflateInit2 judges it when a file is added.
TZipFileWriter::TZipFileWriter(QIODevice* device, int level, bool zip64) : FDevice(device), FLevel(level), FZip64(zip64)
{
    if (!FDevice || !FDevice->isWritable() || FDevice->isSequential())
        throw EZipWriterError(QStringLiteral("Archiwum ZIP można zapisać tylko do otwartego pliku."));
}

TZipFileWriter::~TZipFileWriter() = default;

void TZipFileWriter::Write(const char* data, qint64 size)
{
    // A partial write counts as a failure. Nothing is written for size 0, which is common when
    // deflate is still collecting input.
    if (size > 0 && FDevice->write(data, size) != size)
        RaiseWriteFailure(FDevice);
}

void TZipFileWriter::Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }

void TZipFileWriter::AddFile(const QString& entryName, const QString& sourceFile, const TZipWriteProgress& progress)
{
    if (FFinished)
        throw EZipWriterError(QStringLiteral("Archiwum ZIP zostało już zamknięte."));
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw EZipWriterError(UnreadableText(sourceFile));
    // This size is fixed for the whole call: it decides on ZIP64, tells when to finish the stream
    // and exposes a file that changes meanwhile.
    const qint64 total = source.size();

    TWritten entry;
    entry.Name = entryName.toUtf8();
    // The name's length field has 16 bits and counts UTF-8 bytes, not characters. The test
    // precedes the first write, so a bad name leaves the device untouched.
    if (entry.Name.isEmpty() || entry.Name.size() > 0xFFFF)
        throw EZipWriterError(QStringLiteral("Niepoprawna nazwa pliku w archiwum ZIP: %1").arg(entryName));
    DosDateTime(QFileInfo(source).lastModified(), entry.DosTime, entry.DosDate);
    const qint64 offset = FDevice->pos();
    entry.LocalOffset = quint64(offset);
    // This must be settled before the data are written, since the header cannot grow afterwards to
    // take a ZIP64 field.
    entry.Zip64 = FZip64 || total >= Zip64FileSize;

    QByteArray header;
    Put32(header, SigLocalHeader);
    Put16(header, entry.Zip64 ? VersionZip64 : VersionNeeded);
    Put16(header, FlagUtf8);
    Put16(header, MethodDeflate);
    Put16(header, entry.DosTime);
    Put16(header, entry.DosDate);
    Put32(header, 0);  // CRC and sizes: patched once the data are out
    Put32(header, entry.Zip64 ? 0xFFFFFFFFu : 0);
    Put32(header, entry.Zip64 ? 0xFFFFFFFFu : 0);
    Put16(header, quint16(entry.Name.size()));
    // The field takes 4 bytes of id and length plus two 8-byte sizes. The zeros appended below
    // only reserve the room.
    Put16(header, entry.Zip64 ? 20 : 0);
    header.append(entry.Name);
    if (entry.Zip64) {
        Put16(header, Zip64ExtraId);
        Put16(header, 16);
        Put64(header, 0);
        Put64(header, 0);
    }
    Write(header);

    TDeflater deflater(FLevel);
    std::unique_ptr<char[]> in(new char[BlockSize]);
    std::unique_ptr<char[]> out(new char[BlockSize]);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 read = 0;
    qint64 written = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = source.read(in.get(), BlockSize);
        if (n < 0)
            throw EZipWriterError(
                UnreadableText(sourceFile));
        read += n;
        if (read > total)  // the file grew while it was read
            throw EZipWriterError(QStringLiteral("Plik %1 zmienił się podczas zapisu archiwum.").arg(sourceFile));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.get()), uInt(n));
        // Finishing with the last block saves an empty read. An empty file reads n = 0 in the
        // first round and still gets a complete, if tiny, deflate stream.
        flush = (n == 0 || read == total) ? Z_FINISH : Z_NO_FLUSH;
        deflater.Z.next_in = reinterpret_cast<Bytef*>(in.get());
        deflater.Z.avail_in = uInt(n);
        // A full output buffer means that zlib may hold more, so it is called again until it
        // leaves room; by then the input block is used up.
        do {
            deflater.Z.next_out = reinterpret_cast<Bytef*>(out.get());
            deflater.Z.avail_out = uInt(BlockSize);
            // Z_BUF_ERROR can follow a round that filled the buffer exactly with nothing left to
            // give; it is harmless and does not raise.
            if (deflate(&deflater.Z, flush) == Z_STREAM_ERROR)
                throw EZipWriterError(QStringLiteral("Błąd kompresji archiwum ZIP."));
            const qint64 produced = BlockSize - deflater.Z.avail_out;
            written += produced;
            Write(out.get(), produced);
        } while (deflater.Z.avail_out == 0);
        if (progress)
            progress(read, total);
    } while (flush != Z_FINISH);
    // A file that shrank ends the loop with n = 0 and fewer bytes than expected.
    if (read != total)
        throw EZipWriterError(QStringLiteral("Plik %1 zmienił się podczas zapisu archiwum.").arg(sourceFile));
    // The compressed size is known only now. 0xFFFFFFFF itself is refused too, because readers
    // take it as the ZIP64 marker.
    if (!entry.Zip64 && written >= Limit32)
        throw EZipWriterError(QStringLiteral("Plik %1: dane po kompresji przekraczają 4 GB.").arg(sourceFile));

    entry.Crc = quint32(crc);
    entry.CompressedSize = quint64(written);
    entry.Size = quint64(read);
    const qint64 end = FDevice->pos();
    QByteArray patch;
    Put32(patch, entry.Crc);
    if (!entry.Zip64) {
        Put32(patch, quint32(entry.CompressedSize));
        Put32(patch, quint32(entry.Size));
    }
    // The CRC follows the signature (4 bytes) and five 2-byte fields, 14 bytes into the header. In
    // a ZIP64 entry only the CRC is patched here and the size markers stay.
    if (!FDevice->seek(offset + 14))
        RaiseWriteFailure(FDevice);
    Write(patch);
    if (entry.Zip64) {
        QByteArray sizes;
        // The ZIP64 field holds the uncompressed size first, the reverse of the header's order.
        Put64(sizes, entry.Size);
        Put64(sizes, entry.CompressedSize);
        // Skips the 30-byte header, the name and the field's id and length: with a 5-byte name the
        // sizes start at offset + 39.
        if (!FDevice->seek(offset + 30 + entry.Name.size() + 4))
            RaiseWriteFailure(FDevice);
        Write(sizes);
    }
    // The next header or the directory is written at the current position, which would otherwise
    // lie inside this entry.
    if (!FDevice->seek(end))
        RaiseWriteFailure(FDevice);
    FEntries.append(entry);
}

// A second call after success does nothing.
void TZipFileWriter::Finish()
{
    if (FFinished)
        return;
    const qint64 dirOffset = FDevice->pos();
    QByteArray dir;
    bool zip64 = FZip64 || FEntries.size() >= 0xFFFF || dirOffset >= Limit32;
    for (const TWritten& e : std::as_const(FEntries)) {
        // Entries beyond 32 bits carry all three values in the ZIP64 field.
        const bool big = e.Zip64 || e.Size >= quint64(Limit32) || e.CompressedSize >= quint64(Limit32)
                         || e.LocalOffset >= quint64(Limit32);
        zip64 = zip64 || big;
        Put32(dir, SigCentralHeader);
        Put16(dir, VersionMadeBy);
        Put16(dir, big ? VersionZip64 : VersionNeeded);
        Put16(dir, FlagUtf8);
        Put16(dir, MethodDeflate);
        Put16(dir, e.DosTime);
        Put16(dir, e.DosDate);
        Put32(dir, e.Crc);
        // Once any of the values needs ZIP64, all three are marked, so the 24-byte field has one
        // fixed layout. A small file that starts beyond 4 GiB is therefore plain in its local
        // header and ZIP64 here.
        Put32(dir, big ? 0xFFFFFFFFu : quint32(e.CompressedSize));
        Put32(dir, big ? 0xFFFFFFFFu : quint32(e.Size));
        Put16(dir, quint16(e.Name.size()));
        Put16(dir, big ? 28 : 0);  // extra field
        Put16(dir, 0);             // comment
        Put16(dir, 0);             // disk
        Put16(dir, 0);             // internal attributes
        Put32(dir, quint32(0100644) << 16);  // a regular file, rw-r--r--
        Put32(dir, big ? 0xFFFFFFFFu : quint32(e.LocalOffset));
        dir.append(e.Name);
        if (big) {
            Put16(dir, Zip64ExtraId);
            Put16(dir, 24);
            Put64(dir, e.Size);
            Put64(dir, e.CompressedSize);
            Put64(dir, e.LocalOffset);
        }
    }
    Write(dir);
    const quint64 count = quint64(FEntries.size());
    zip64 = zip64 || quint64(dir.size()) >= quint64(Limit32);
    if (zip64) {
        const qint64 zip64End = FDevice->pos();
        QByteArray record;
        Put32(record, SigZip64End);
        // The record has 56 bytes; the signature and this size field, 12 together, are not
        // counted.
        Put64(record, 44);  // the size of the rest of the record
        Put16(record, VersionMadeBy);
        Put16(record, VersionZip64);
        Put32(record, 0);
        Put32(record, 0);
        Put64(record, count);
        Put64(record, count);
        Put64(record, quint64(dir.size()));
        Put64(record, quint64(dirOffset));
        // The locator has to stand directly before the end record, where readers look for it.
        Put32(record, SigZip64Locator);
        Put32(record, 0);
        Put64(record, quint64(zip64End));
        Put32(record, 1);
        Write(record);
    }
    QByteArray end;
    Put32(end, SigEndRecord);
    Put16(end, 0);
    Put16(end, 0);
    // Each field of the end record is marked only if its own value does not fit. With ZIP64 merely
    // requested for a small archive, the real numbers stand here and TZipFileReader uses them
    // directly.
    Put16(end, count >= 0xFFFF ? 0xFFFF : quint16(count));
    Put16(end, count >= 0xFFFF ? 0xFFFF : quint16(count));
    Put32(end, quint64(dir.size()) >= quint64(Limit32) ? 0xFFFFFFFFu : quint32(dir.size()));
    Put32(end, dirOffset >= Limit32 ? 0xFFFFFFFFu : quint32(dirOffset));
    Put16(end, 0);
    Write(end);
    FFinished = true;
}
