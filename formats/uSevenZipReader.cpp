/*
 * Opens a 7z container from a seekable stream and decodes its entries one after another. The
 * constructor runs OpenArchive, which checks the fixed start header, loads the end header it
 * points to and unwraps packed headers through the same CreateFolderStream that serves file data.
 * Extract then walks FEntries beside FEntryFolders and puts a TEntryStream on top of the folder's
 * decoder, which pulls packed bytes through a TRangeStream on FStream. Consecutive entries of one
 * folder share that decoder, so an entry must be consumed to its exact end before the next one
 * starts.
 */
#include "formats/uSevenZipReader.h"

#include "formats/uLzmaDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Exactly six chars without a terminating zero, so sizeof Signature is also the length to compare.
constexpr char Signature[6] = {'7', 'z', '\xBC', '\xAF', '\x27', '\x1C'};
constexpr qint32 SignatureHeaderSize = 32;
constexpr qint32 CopyBlockSize = 65536;

// The CRC-32 of ZIP and zlib (reflected, polynomial 0xEDB88320), continued
// from `crc`; zlib's routine does the pre- and post-inversion.
quint32 UpdateCrc(quint32 crc, const void* data, qint64 size)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as a 32-bit uInt; pieces of at most 1 GiB keep the cast from
        // cutting it. 2.5 GiB runs as 1, 1 and 0.5 GiB.
        const auto n = uInt(std::min<qint64>(size, 1 << 30));
        crc = quint32(crc32(crc, bytes, n));
        bytes += n;
        size -= n;
    }
    return crc;
}

// Little-endian load that depends on neither host byte order nor alignment: the bytes 78 56 34 12
// give 0x12345678. The quint8 cast stops a char above 0x7F from being sign-extended over the
// higher bytes.
quint32 LoadUInt32(const char* p)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(p[i]);
    return value;
}

// A stored value with the top bit set comes out negative; OpenArchive relies on that when it
// refuses negative offsets and sizes.
qint64 LoadInt64(const char* p)
{
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | quint8(p[i]);
    return qint64(value);
}

}  // namespace

QString TSevenZipEntry::FileName() const
{
    // A missing separator gives -1, so the maximum picks the later of the two kinds: "a/b\c.txt"
    // gives 3 and the result "c.txt". A name that ends in a separator yields an empty string.
    const qsizetype slash = std::max(Name.lastIndexOf(QLatin1Char('\\')), Name.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? Name : Name.mid(slash + 1);
}

// ---- TRangeStream ----

TRangeStream::TRangeStream(TStream* source, qint64 start, qint64 size) : FSource(source), FStart(start), FSize(size)
{
}

qint32 TRangeStream::Read(void* buffer, qint32 count)
{
    if (count < 1 || FPosition < 0 || FPosition >= FSize)
        return 0;
    // The minimum is taken in 64 bits; the result cannot exceed count, so narrowing it loses
    // nothing.
    const auto wanted = qint32(std::min<qint64>(count, FSize - FPosition));
    FSource->Seek(FStart + FPosition, TSeekOrigin::soBeginning);
    const qint32 n = FSource->Read(buffer, wanted);
    // Only delivered bytes advance the window, so after a short read the next call continues at
    // the right byte.
    if (n > 0)
        FPosition += n;
    return std::max(n, 0);
}

qint32 TRangeStream::Write(const void*, qint32)
{
    throw ESevenZipError(QStringLiteral("Archiwum jest tylko do odczytu."));
}

// The position is not clamped. A target outside the window is accepted, and Read then returns 0
// there.
qint64 TRangeStream::Seek(qint64 offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + offset; break;
    }
    return FPosition;
}

// ---- TEntryStream ----

qint32 TEntryStream::Read(void* buffer, qint32 count)
{
    if (count < 1 || FPosition >= FSize)
        return 0;
    // The cap keeps a large request from running into the next entry, whose bytes follow directly
    // in the same unpacked stream.
    const auto wanted = qint32(std::min<qint64>(count, FSize - FPosition));
    auto* out = static_cast<char*>(buffer);
    qint32 done = 0;
    // The source may hand out less than asked, so the loop gathers until the request is full; a
    // caller gets a short count only at the entry's end.
    while (done < wanted) {
        const qint32 n = FSource->Read(out + done, wanted - done);
        if (n <= 0)
            throw ESevenZipError(QStringLiteral("Dane pliku w archiwum 7z są niekompletne."));
        done += n;
    }
    // Checksum and position move together, after the whole piece has arrived, so a failed read
    // changes neither.
    FCrc = UpdateCrc(FCrc, out, done);
    FPosition += done;
    return done;
}

qint32 TEntryStream::Write(const void*, qint32)
{
    throw ESevenZipError(QStringLiteral("Plik z archiwum jest tylko do odczytu."));
}

qint64 TEntryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // Requests that leave the position alone are accepted, so asking for the current position
    // works. An offset of 0 from the end passes only once everything has been read.
    const bool stays = (origin == TSeekOrigin::soCurrent && offset == 0)
        || (origin == TSeekOrigin::soBeginning && offset == FPosition)
        || (origin == TSeekOrigin::soEnd && offset == 0 && FPosition == FSize);
    if (!stays)
        throw ESevenZipError(QStringLiteral("Plik z archiwum obsługuje tylko odczyt sekwencyjny."));
    return FPosition;
}

// Serves two purposes: it leaves the shared source at the first byte of the next entry, and it
// makes the CRC cover the whole entry even if the callback stopped early.
void TEntryStream::SkipRest()
{
    std::unique_ptr<char[]> block;
    while (FPosition < FSize) {
        // Allocated on first need, so an entry the callback read completely costs no buffer.
        if (!block)
            block = std::make_unique<char[]>(CopyBlockSize);
        // Read either advances or throws, so the loop cannot spin on truncated data.
        Read(block.get(), CopyBlockSize);
    }
}

// ---- TStreamsInfo ----

qint64 TSevenZipReader::TStreamsInfo::PackStreamOffset(qint64 index) const
{
    qint64 offset = PackPos;
    // With PackPos 100 and sizes 10 and 20, index 2 gives 130. An index past the list just sums
    // everything, so callers check the range themselves.
    for (qint64 i = 0; i < index && i < PackSizes.size(); ++i)
        if (__builtin_add_overflow(offset, PackSizes[i], &offset))
            return -1;
    return offset;
}

// ---- TSevenZipReader ----

TSevenZipReader::TSevenZipReader(TStream* stream) : FStream(stream), FStreams(std::make_unique<TStreamsInfo>())
{
    // Must come before OpenArchive, which uses the stream at once.
    if (!stream)
        throw EArgumentNullException(QStringLiteral("Odczyt archiwum 7z wymaga strumienia."));
    OpenArchive();
}

TSevenZipReader::~TSevenZipReader() = default;

bool TSevenZipReader::IsSevenZip(TStream* stream)
{
    if (!stream)
        return false;
    const qint64 position = stream->Position();
    char head[sizeof Signature];
    const qint64 n = stream->ReadFully(head, sizeof head);
    stream->Seek(position, TSeekOrigin::soBeginning);
    // The length is tested first, so a short stream never has its unfilled bytes compared.
    return n == qint64(sizeof head) && std::equal(head, head + sizeof head, Signature);
}

QString TSevenZipReader::MethodName(const QByteArray& methodId)
{
    // The names also steer decoding: CreateFolderStream compares against "Copy", "LZMA" and
    // "LZMA2", so changing one of these texts changes which decoder is picked. The Copy id needs
    // its explicit length because its only byte is zero.
    static const struct {
        QByteArrayView Id;
        const char16_t* Name;
    } names[] = {
        {QByteArrayView("\x00", 1), u"Copy"},
        {QByteArrayView("\x21"), u"LZMA2"},
        {QByteArrayView("\x03\x01\x01"), u"LZMA"},
        {QByteArrayView("\x03\x04\x01"), u"PPMd"},
        {QByteArrayView("\x04\x01\x08"), u"Deflate"},
        {QByteArrayView("\x04\x02\x02"), u"BZip2"},
        {QByteArrayView("\x06\xF1\x07\x01"), u"AES (szyfrowanie)"},
        {QByteArrayView("\x03\x03\x01\x03"), u"BCJ"},
        {QByteArrayView("\x03\x03\x01\x1B"), u"BCJ2"},
    };
    for (const auto& n : names)
        if (n.Id == QByteArrayView(methodId))
            return QString::fromUtf16(n.Name);
    return QString::fromLatin1(methodId.toHex().toUpper());
}

void TSevenZipReader::OpenArchive()
{
    FStream->Seek(0, TSeekOrigin::soBeginning);
    char head[SignatureHeaderSize];
    if (FStream->ReadFully(head, SignatureHeaderSize) < SignatureHeaderSize)
        throw ESevenZipError::Format(QStringLiteral("plik jest za krótki."));
    if (!std::equal(head, head + sizeof Signature, Signature))
        throw ESevenZipError(QStringLiteral("Plik nie jest archiwum 7z."));
    // The CRC at byte 8 covers bytes 12 to 31, so the end header's offset, size and CRC are
    // verified before they are used.
    if (UpdateCrc(0, head + 12, 20) != LoadUInt32(head + 8))
        throw ESevenZipError::Format(QStringLiteral("błąd sumy kontrolnej nagłówka (plik uszkodzony lub niepełny)."));
    const qint64 offset = LoadInt64(head + 12);
    const qint64 size = LoadInt64(head + 20);
    const quint32 crc = LoadUInt32(head + 28);
    const qint64 available = FStream->GetSize() - SignatureHeaderSize;
    // Compared by subtraction because offset + size could overflow: with 1000 bytes available,
    // offset 900 and size 200 fail as 200 > 100. The size limit also bounds the allocation below.
    if (size <= 0 || size > MaxHeaderSize || offset < 0 || offset > available || size > available - offset)
        throw ESevenZipError::Format(QStringLiteral("nagłówek poza końcem pliku (plik niepełny)."));

    QByteArray header(size, Qt::Uninitialized);
    FStream->Seek(SignatureHeaderSize + offset, TSeekOrigin::soBeginning);
    if (FStream->ReadFully(header.data(), size) != size)
        throw ESevenZipError::Format(QStringLiteral("nagłówek poza końcem pliku (plik niepełny)."));
    if (UpdateCrc(0, header.constData(), size) != crc)
        throw ESevenZipError::Format(QStringLiteral("błąd sumy kontrolnej nagłówka końcowego."));

    // 7-Zip packs its header once; a few levels are allowed, but no chain of
    // headers that each unpack into the next without end.
    int nesting = 0;
    // A first byte of 23 marks a header that only describes where the packed header lies. Each
    // pass replaces it with the unpacked bytes, until a different first byte appears.
    while (!header.isEmpty() && quint8(header[0]) == 23) {
        if (++nesting > MaxHeaderNesting)
            throw ESevenZipError::Format(QStringLiteral("zbyt wiele zagnieżdżonych nagłówków kodowanych."));
        TStreamsInfo info;
        THeaderReader reader(header.mid(1));
        ReadStreamsBlock(reader, info);
        if (info.Folders.isEmpty())
            throw ESevenZipError::Format(QStringLiteral("nagłówek kodowany bez danych."));
        // Decoder errors are turned into format errors here, so opening reports damage in the
        // header's packed data as ESevenZipError.
        try {
            header = UnpackEncodedHeader(info);
        } catch (const ELzmaError& e) {
            throw ESevenZipError::Format(QStringLiteral("uszkodzony nagłówek kodowany (%1).").arg(e.message()));
        }
    }
    THeaderReader reader(header);
    header.clear();
    ReadArchiveHeader(reader);
}

QByteArray TSevenZipReader::UnpackEncodedHeader(const TStreamsInfo& info)
{
    const TFolder& folder = info.Folders[0];
    // Checked before the buffer is allocated, since this size comes from the archive itself.
    if (folder.UnpackSize < 1 || folder.UnpackSize > MaxHeaderSize)
        throw ESevenZipError::Format(QStringLiteral("nieprawidłowy rozmiar nagłówka kodowanego."));
    const TFolderStreams streams = CreateFolderStream(info, 0);
    QByteArray data(folder.UnpackSize, Qt::Uninitialized);
    qint64 done = 0;
    while (done < data.size()) {
        const auto wanted = qint32(std::min<qint64>(data.size() - done, 1 << 30));
        const qint32 n = streams.Unpacked->Read(data.data() + done, wanted);
        if (n <= 0)
            throw ESevenZipError::Format(QStringLiteral("nagłówek kodowany jest niekompletny."));
        done += n;
    }
    // The folder CRC is optional; without one the unpacked header goes on to parsing unchecked.
    if (folder.HasCrc && UpdateCrc(0, data.constData(), data.size()) != folder.Crc)
        throw ESevenZipError::Format(QStringLiteral("błąd sumy kontrolnej nagłówka kodowanego."));
    return data;
}

TSevenZipReader::TFolderStreams TSevenZipReader::CreateFolderStream(const TStreamsInfo& info, qint32 folderIndex)
{
    const TFolder& folder = info.Folders[folderIndex];
    if (folder.Complex || folder.PackStreamCount != 1) {
        // Named after the coder that makes the chain unreadable here (the
        // filter or the cipher), wherever the writer put it in the folder.
        QString name = MethodName(folder.MethodId);
        // For the chain LZMA, BCJ the message names BCJ, although LZMA is the first coder. If all
        // coders are readable ones, the first coder's name stays.
        for (const QByteArray& id : folder.MethodIds) {
            const QString candidate = MethodName(id);
            if (candidate != QLatin1String("Copy") && candidate != QLatin1String("LZMA")
                && candidate != QLatin1String("LZMA2")) {
                name = candidate;
                break;
            }
        }
        throw ESevenZipError(
            QStringLiteral("Nieobsługiwany sposób kompresji archiwum 7z (łańcuch metod lub filtr, %1).").arg(name));
    }
    // Guards the indexing below and also PackStreamOffset, which would not report an index past
    // the end.
    if (folder.FirstPackStream >= info.PackSizes.size())
        throw ESevenZipError::Format(QStringLiteral("brak danych spakowanych folderu."));
    const qint64 packSize = info.PackSizes[folder.FirstPackStream];
    const qint64 offset = info.PackStreamOffset(folder.FirstPackStream);
    const qint64 available = FStream->GetSize() - SignatureHeaderSize;
    // A negative offset includes the -1 that PackStreamOffset returns on overflow.
    if (offset < 0 || offset > available || packSize > available - offset)
        throw ESevenZipError(QStringLiteral("Archiwum 7z jest niepełne (dane poza końcem pliku)."));

    TFolderStreams streams;
    // Unpacked keeps a raw pointer to this window. Both live in one struct, and moving the
    // unique_ptr leaves the window's address unchanged, so the result can be returned.
    streams.Packed = std::make_unique<TRangeStream>(FStream, SignatureHeaderSize + offset, packSize);
    const QString method = MethodName(folder.MethodId);
    // Copied data needs no decoder: a second window over the packed one delivers it, with the
    // packed size as its length.
    if (method == QLatin1String("Copy"))
        streams.Unpacked = std::make_unique<TRangeStream>(streams.Packed.get(), 0, packSize);
    else if (method == QLatin1String("LZMA"))
        streams.Unpacked = std::make_unique<TLzmaDecoderStream>(streams.Packed.get(), TLzmaMethod::lmLzma,
                                                                folder.Properties, folder.UnpackSize);
    else if (method == QLatin1String("LZMA2"))
        streams.Unpacked = std::make_unique<TLzmaDecoderStream>(streams.Packed.get(), TLzmaMethod::lmLzma2,
                                                                folder.Properties, folder.UnpackSize);
    else
        throw ESevenZipError(QStringLiteral("Nieobsługiwana metoda kompresji archiwum 7z: %1.").arg(method));
    return streams;
}

// Decoding happens while the callback reads, so an ELzmaError may pass through proc before it is
// translated here.
void TSevenZipReader::Extract(const TSevenZipEntryProc& proc)
{
    try {
        ExtractEntries(proc);
    } catch (const ELzmaError& e) {
        throw ESevenZipError(QStringLiteral("Archiwum 7z jest uszkodzone: %1").arg(e.message()));
    }
}

void TSevenZipReader::ExtractEntries(const TSevenZipEntryProc& proc)
{
    qint32 currentFolder = -1;
    TFolderStreams folderStreams;
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        const TSevenZipEntry& entry = FEntries[i];
        // Entries without data leave the current folder untouched, so one lying between two files
        // of a solid folder does not restart its decoder.
        if (!entry.HasStream) {
            // A fresh empty stream each time, so that nothing one callback
            // does to it reaches the next entry.
            TBytesStream empty;
            if (proc)
                proc(entry, empty);
            continue;
        }
        const qint32 folder = FEntryFolders[i];
        if (folder != currentFolder) {
            // Releases the old decoder before the next is built, so the two are not held in memory
            // together.
            folderStreams = {};
            folderStreams = CreateFolderStream(*FStreams, folder);
            currentFolder = folder;
        }
        TEntryStream data(folderStreams.Unpacked.get(), entry.Size);
        if (proc)
            proc(entry, data);
        // Must precede the CRC test, which is only meaningful over the full entry. The callback
        // has already received the bytes by then, so its output is confirmed only once this check
        // passes.
        data.SkipRest();
        if (entry.HasCrc && data.Crc() != entry.Crc)
            throw ESevenZipError(QStringLiteral("Błąd sumy kontrolnej pliku \"%1\" w archiwum 7z (plik uszkodzony).")
                                     .arg(entry.Name));
    }
}
