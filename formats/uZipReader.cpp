/*
 * Reads an archive held whole in FData. The constructor fills FEntries from the central directory
 * and sorts the local offsets; Extract then takes one entry through the limits, the overlap check,
 * decryption if needed, unpacking and the final size and CRC check. Readers made by OpenNested
 * share FUsage with their parent, so everything unpacked from a tree of archives counts against
 * one total. The bounds-checked little-endian reads and RaiseZipDamaged defined here also serve
 * the reader of archives on disk.
 */
#include "formats/uZipReader.h"

#include "formats/uZipCrypto.h"
#include "formats/uZipNames.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace {

constexpr quint32 SigLocalHeader = 0x04034B50;
constexpr quint32 SigCentralHeader = 0x02014B50;
constexpr quint32 SigEndRecord = 0x06054B50;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 65535;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 LocalHeaderSize = 30;
constexpr quint16 FlagEncrypted = 0x0001;
constexpr quint16 FlagStrongEncryption = 0x0040;
constexpr quint16 ExtraWinZipAes = 0x9901;
constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflate = 8;
constexpr quint16 MethodWinZipAes = 99;
// A header field with all bits set means that the real value is in a ZIP64 structure; this reader
// refuses such archives instead of using the marker as a number.
constexpr quint32 Zip64Marker32 = 0xFFFFFFFF;
constexpr quint16 Zip64Marker16 = 0xFFFF;

// The table is computed by the compiler, so it exists before any archive is
// read and is only ever read.
constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        // Each step shifts out one bit, lowest first, and applies the polynomial when that bit was
        // 1. For n = 128 seven shifts leave 1, and the eighth gives 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> CrcTable = MakeCrcTable();

quint8 ReadZipUInt8(const QByteArray& data, qint64 pos)
{
    if (pos < 0 || pos >= data.size())
        RaiseZipDamaged();
    return quint8(data.at(pos));
}

[[noreturn]] void RaiseZip64()
{
    throw EZipReaderError(QStringLiteral("Archiwa ZIP64 nie są obsługiwane."));
}

// Entries whose password was wrong cannot be told from damaged ones after a
// traditional decryption: the check byte lets one wrong password in 256
// through, and that one surfaces as garbage.
[[noreturn]] void RaiseEntryMismatch(const TZipEntry& entry, bool traditional)
{
    if (traditional)
        throw EZipPasswordError(QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(entry.Name));
    throw EZipReaderError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (suma kontrolna).").arg(entry.Name));
}

// Bytes decrypted with a wrong password that passed the check byte seldom form a valid deflate
// stream, so here too the password is blamed for a traditionally encrypted entry.
[[noreturn]] void RaiseInflateFailed(const TZipEntry& entry, bool traditional)
{
    if (traditional)
        throw EZipPasswordError(QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(entry.Name));
    throw EZipReaderError(QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (dane spakowane).").arg(entry.Name));
}

// zlib counts its buffers in 32-bit unsigned integers.
constexpr qint64 MaxZlibStep = qint64(1) << 30;
// A result much shorter than its buffer gives the rest back.
constexpr qint64 SqueezeSlack = qint64(1) << 20;

}  // namespace

void RaiseZipDamaged()
{
    throw EZipReaderError(QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne."));
}

// The limit is computed from the size and not from pos + 2, so a huge position cannot overflow. In
// 10 bytes the last valid position is 8; data shorter than 2 bytes make the limit negative and
// fail for any position.
quint16 ReadZipUInt16(const QByteArray& data, qint64 pos)
{
    if (pos < 0 || pos > data.size() - 2)
        RaiseZipDamaged();
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + pos;
    return quint16(p[0] | (p[1] << 8));
}

quint32 ReadZipUInt32(const QByteArray& data, qint64 pos)
{
    if (pos < 0 || pos > data.size() - 4)
        RaiseZipDamaged();
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + pos;
    // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or more would
    // reach the sign bit of an int. Bytes 50 4B 03 04 give 0x04034B50.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Advances the raw CRC register by one byte, without the inversion before and after that zlib
// performs inside Crc32. The two results are therefore not interchangeable.
quint32 Crc32Step(quint32 crc, quint8 b)
{
    return (crc >> 8) ^ CrcTable[(crc ^ b) & 0xFF];
}

quint32 Crc32(QByteArrayView data)
{
    // zlib's CRC-32 is the same function as the table above, computed several
    // bytes at a time; large entries would otherwise spend as long in the
    // check as in the decompression.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), z_size_t(data.size())));
}

// Inflates raw deflate data to at most maxSize bytes. Ok means that the stream ended within the
// limit, perhaps with fewer bytes; TooLong that it had at least one byte more; Damaged that it was
// broken or cut short. In each case out keeps what was produced up to then.
TInflateStatus InflateRaw(QByteArrayView data, qint64 maxSize, QByteArray& out)
{
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    // The guard is set up before the output buffer is allocated, so the zlib state is freed even
    // if that allocation throws.
    struct TEnd {
        z_stream* Stream;
        ~TEnd() { inflateEnd(Stream); }
    } end{&zs};

    // The buffer is taken once, at the limit (the declared size when an entry
    // is extracted), and zlib writes straight into it.
    out.resize(std::max<qint64>(maxSize, 0));
    qint64 produced = 0;
    const auto* in = reinterpret_cast<const Bytef*>(data.data());
    qint64 inLeft = data.size();
    unsigned char probe = 0;
    TInflateStatus status = TInflateStatus::Damaged;
    for (;;) {
        // New input is given only when the last step is used up; data above 1 GiB thus pass in
        // several steps.
        if (zs.avail_in == 0 && inLeft > 0) {
            const qint64 step = std::min(inLeft, MaxZlibStep);
            // The cast only satisfies zlib's non-const declaration; inflate does not change its
            // input.
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(step);
            in += step;
            inLeft -= step;
        }
        // At the limit one more byte is asked for: the stream either ends
        // without it or is longer than allowed.
        const bool probing = produced == out.size();
        // With a limit of 5, a stream of 5 bytes ends in a round that leaves the probe untouched,
        // while a stream of 6 writes to it. A limit of 0 probes from the first round on.
        if (probing) {
            zs.next_out = &probe;
            zs.avail_out = 1;
        } else {
            zs.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
            zs.avail_out = uInt(std::min(out.size() - produced, MaxZlibStep));
        }
        const uInt before = zs.avail_out;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const uInt written = before - zs.avail_out;
        // This is tested before the return code, because a stream whose very last byte lands in
        // the probe also reports Z_STREAM_END and would pass as Ok.
        if (probing && written > 0) {
            status = TInflateStatus::TooLong;
            break;
        }
        produced += written;
        if (ret == Z_STREAM_END) {
            status = TInflateStatus::Ok;
            break;
        }
        // Z_BUF_ERROR with room left for output means the data ended before
        // the stream did.
        if ((ret != Z_OK && ret != Z_BUF_ERROR) || (ret == Z_BUF_ERROR && zs.avail_out > 0))
            break;
    }
    out.resize(produced);
    // A 10 MiB buffer holding 2 MiB is squeezed, as 10 > 2 * 2 + 1; one holding 5 MiB is kept,
    // since copying it would save too little.
    if (out.capacity() > 2 * produced + SqueezeSlack)
        out.squeeze();
    return status;
}

// Looks at the first four bytes only: a local header, or the end record with which an empty
// archive begins. A true result does not mean that the constructor will accept the data.
bool TZipReader::IsZip(const QByteArray& data)
{
    if (data.size() < 4 || data.at(0) != 'P' || data.at(1) != 'K')
        return false;
    return (data.at(2) == 3 && data.at(3) == 4) || (data.at(2) == 5 && data.at(3) == 6);
}

// Starts a new count of unpacked bytes at depth 0, so two readers opened this way do not share a
// budget.
TZipReader::TZipReader(const QByteArray& data, const TZipLimits& limits)
    : TZipReader(data, std::make_shared<TUsage>(TUsage{limits, 0}), 0)
{
}

TZipReader::TZipReader(const QByteArray& data, std::shared_ptr<TUsage> usage, int depth)
    : FData(data), FUsage(std::move(usage)), FDepth(depth)
{
    // A quine (an archive that holds itself) or a tower of archives would
    // otherwise be followed for ever.
    if (FDepth > FUsage->Limits.MaxDepth)
        throw EZipReaderError(QStringLiteral("Archiwum ZIP jest zagnieżdżone w innych archiwach na więcej niż %1 "
                                             "poziomach - rozpakuj je innym programem i wczytaj wewnętrzne "
                                             "archiwum osobno.")
                                  .arg(FUsage->Limits.MaxDepth));
    ReadCentralDirectory();
}

// The count is owned jointly through the shared pointer, so the nested reader can outlive this
// one.
TZipReader TZipReader::OpenNested(const QByteArray& data) const
{
    return TZipReader(data, FUsage, FDepth + 1);
}

void TZipReader::ReadCentralDirectory()
{
    FEntries.clear();
    const qint64 length = FData.size();
    qint64 endPos = -1;
    const char* bytes = FData.constData();
    // Data shorter than 22 bytes start at a negative position, so the loop body never runs and the
    // error below follows. The lower bound stops the search where even the longest comment could
    // not reach the end.
    for (qint64 pos = length - EndRecordSize; pos >= std::max<qint64>(0, length - EndRecordSize - MaxCommentSize);
         --pos) {
        if (bytes[pos] == 'P' && bytes[pos + 1] == 'K' && bytes[pos + 2] == 5 && bytes[pos + 3] == 6) {
            endPos = pos;
            break;
        }
    }
    if (endPos < 0)
        throw EZipReaderError(QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone."));

    const quint16 disk = ReadZipUInt16(FData, endPos + 4);
    const quint16 total = ReadZipUInt16(FData, endPos + 10);
    const quint32 dirSize = ReadZipUInt32(FData, endPos + 12);
    const quint32 dirOffset = ReadZipUInt32(FData, endPos + 16);
    if (total == Zip64Marker16 || dirSize == Zip64Marker32 || dirOffset == Zip64Marker32)
        RaiseZip64();
    if (disk != 0)
        throw EZipReaderError(QStringLiteral("Archiwa ZIP wieloczęściowe nie są obsługiwane."));

    // The directory size is not trusted to bound the walk: the count is.
    FEntries.reserve(std::min<qint64>(total, length / CentralHeaderSize));
    qint64 pos = dirOffset;
    // The claimed count needs no check of its own: once the headers run out, the signature read
    // meets other bytes or the end of the data and raises.
    for (int i = 0; i < total; ++i) {
        if (ReadZipUInt32(FData, pos) != SigCentralHeader)
            RaiseZipDamaged();
        TZipEntry entry;
        const quint16 madeBy = ReadZipUInt16(FData, pos + 4);
        entry.Flags = ReadZipUInt16(FData, pos + 8);
        entry.Method = ReadZipUInt16(FData, pos + 10);
        entry.ModTime = ReadZipUInt16(FData, pos + 12);
        entry.Crc = ReadZipUInt32(FData, pos + 16);
        const quint32 compressedSize = ReadZipUInt32(FData, pos + 20);
        const quint32 size = ReadZipUInt32(FData, pos + 24);
        const quint16 nameLength = ReadZipUInt16(FData, pos + 28);
        const quint16 extraLength = ReadZipUInt16(FData, pos + 30);
        const quint16 commentLength = ReadZipUInt16(FData, pos + 32);
        const quint32 localOffset = ReadZipUInt32(FData, pos + 42);
        const qint64 headerEnd = pos + CentralHeaderSize + nameLength + extraLength + commentLength;
        // The name view further down is built from a bare pointer, so the whole header has to be
        // known to lie inside the data first.
        if (headerEnd > length)
            RaiseZipDamaged();
        // A size or offset that does not fit is in the ZIP64 extra field; read
        // as it stands it would only look like damage.
        if (compressedSize == Zip64Marker32 || size == Zip64Marker32 || localOffset == Zip64Marker32)
            RaiseZip64();
        entry.CompressedSize = compressedSize;
        entry.Size = size;
        entry.LocalOffset = localOffset;
        entry.Encrypted = (entry.Flags & FlagEncrypted) != 0;
        entry.Name = DecodeZipName(QByteArrayView(bytes + pos + CentralHeaderSize, nameLength), entry.Flags, madeBy);
        entry.IsDirectory = entry.Name.endsWith(QLatin1Char('/')) || entry.Name.endsWith(QLatin1Char('\\'));

        const qint64 extraEnd = pos + CentralHeaderSize + nameLength + extraLength;
        for (qint64 rec = pos + CentralHeaderSize + nameLength; rec + 4 <= extraEnd;) {
            const quint16 id = ReadZipUInt16(FData, rec);
            const quint16 dataSize = ReadZipUInt16(FData, rec + 2);
            // The last read below ends at rec + 10, which is the seventh byte of the content after
            // the 4 bytes of id and length.
            if (id == ExtraWinZipAes && dataSize >= 7) {
                entry.AesVendor = ReadZipUInt16(FData, rec + 4);
                entry.AesStrength = ReadZipUInt8(FData, rec + 8);
                entry.AesMethod = ReadZipUInt16(FData, rec + 9);
            }
            // Even a field without content moves on by 4 bytes, so the walk ends.
            rec += 4 + dataSize;
        }
        FEntries.append(entry);
        pos = headerEnd;
    }

    // The directory may list entries in another order than their data, so the offsets are sorted
    // separately and FEntries keeps the archive's order. DataStart searches this list.
    FSortedOffsets.clear();
    FSortedOffsets.reserve(FEntries.size());
    for (const TZipEntry& entry : std::as_const(FEntries))
        FSortedOffsets.append(entry.LocalOffset);
    std::sort(FSortedOffsets.begin(), FSortedOffsets.end());
}

TZipEntry TZipReader::GetEntry(int index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem archiwum ZIP (0..%2).").arg(index).arg(Count() - 1));
    return FEntries.at(index);
}

// Returns the first entry in directory order whose name matches, or -1. Case is ignored for the
// letters A to Z only: "A.TXT" finds "a.txt", but "Ż" and "ż" stay different. Folding keeps the
// length, so names of another length are skipped at once.
int TZipReader::IndexOf(const QString& name) const
{
    const auto foldAscii = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    };
    for (int i = 0; i < Count(); ++i) {
        const QString& candidate = FEntries.at(i).Name;
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < name.size() && same; ++k)
            same = foldAscii(candidate.at(k)) == foldAscii(name.at(k));
        if (same)
            return i;
    }
    return -1;
}

bool TZipReader::HasEncrypted() const
{
    return std::any_of(FEntries.cbegin(), FEntries.cend(), [](const TZipEntry& e) { return e.Encrypted; });
}

// Finds where the packed data begin and makes sure that they lie inside the archive and belong to
// this entry alone.
qint64 TZipReader::DataStart(const TZipEntry& entry) const
{
    if (ReadZipUInt32(FData, entry.LocalOffset) != SigLocalHeader)
        RaiseZipDamaged();
    // The local name and extra lengths can differ from those in the central directory, and only
    // the local ones lead to the data.
    const quint16 nameLength = ReadZipUInt16(FData, entry.LocalOffset + 26);
    const quint16 extraLength = ReadZipUInt16(FData, entry.LocalOffset + 28);
    const qint64 start = entry.LocalOffset + LocalHeaderSize + nameLength + extraLength;
    // The offset and size were read from 32-bit fields, so the sum cannot overflow a qint64.
    const qint64 end = start + entry.CompressedSize;
    if (end > FData.size())
        RaiseZipDamaged();
    // Honest archives keep every entry's data apart. Entries that share data
    // or hold other entries inside theirs are how small archives are made to
    // unpack into terabytes, one modest entry at a time.
    const auto first = std::lower_bound(FSortedOffsets.cbegin(), FSortedOffsets.cend(), entry.LocalOffset);
    // Counts the entries that start from this offset up to the end of its data, which must be this
    // one alone. With offsets 0, 100 and 300, the entry at 100 may end at 300; an end at 301 makes
    // the count 2. Two entries with the same offset also give 2.
    const auto last = std::lower_bound(first, FSortedOffsets.cend(), end);
    if (last - first != 1)
        RaiseZipDamaged();
    return start;
}

// Books the declared size before anything is unpacked. A refused entry is not added, but one that
// later proves damaged stays counted, and extracting an entry twice counts twice.
void TZipReader::Charge(const TZipEntry& entry) const
{
    const TZipLimits& limits = FUsage->Limits;
    if (FUsage->Extracted + entry.Size > limits.MaxTotalSize)
        throw EZipReaderError(QStringLiteral("Pliki archiwum ZIP razem z archiwami w nim zawartymi zajmują po "
                                             "rozpakowaniu ponad %1 bajtów - plik %2 nie został rozpakowany. "
                                             "Rozpakuj archiwum innym programem i wczytaj potrzebne pliki osobno.")
                                  .arg(QString::number(limits.MaxTotalSize), entry.Name));
    FUsage->Extracted += entry.Size;
}

// Returns the verified content or throws; a folder gives an empty array without its data being
// looked at.
QByteArray TZipReader::Extract(int index, const QString& password) const
{
    const TZipEntry entry = GetEntry(index);
    if (entry.IsDirectory)
        return {};
    if (entry.Flags & FlagStrongEncryption)
        throw EZipReaderError(
            QStringLiteral("Plik %1 jest zaszyfrowany nieobsługiwaną metodą (PKWARE strong encryption).")
                .arg(entry.Name));
    // The declared size bounds everything below, so it is judged first.
    if (entry.Size > FUsage->Limits.MaxEntrySize)
        throw EZipReaderError(QStringLiteral("Plik %1 w archiwum ZIP jest za duży: po rozpakowaniu ma %2 bajtów, "
                                             "a wczytać można najwyżej %3 bajtów. Rozpakuj archiwum innym "
                                             "programem i wczytaj potrzebny plik osobno.")
                                  .arg(entry.Name, QString::number(entry.Size),
                                       QString::number(FUsage->Limits.MaxEntrySize)));
    // From here on the entry's data are known to be inside FData, so the view below needs no check
    // and copies nothing.
    const qint64 start = DataStart(entry);
    QByteArrayView packed(FData.constData() + start, entry.CompressedSize);

    quint16 method = entry.Method;
    bool checkCrc = true;
    QByteArray decrypted;
    if (entry.Encrypted) {
        TZipDecrypted plain = DecryptZipEntry(entry, packed, password);
        decrypted = std::move(plain.Data);
        // The view now points into decrypted, which therefore has to live until unpacking is over.
        packed = decrypted;
        // For WinZip AES the header's method is 99 and says nothing about the compression; the
        // branches below go by the method that decryption returns.
        method = plain.Method;
        // When the CRC comparison is switched off, the size is still compared.
        checkCrc = plain.CheckCrc;
    } else if (entry.Method == MethodWinZipAes) {
        // Method 99 without the encryption flag contradicts itself.
        RaiseZipDamaged();
    }
    // Decides which exception a mismatch raises: a password error for traditional encryption,
    // otherwise damage.
    const bool traditional = entry.Encrypted && entry.Method != MethodWinZipAes;

    QByteArray result;
    if (method == MethodStored) {
        // Charged inside the branches, so an entry with an unsupported method uses up none of the
        // total.
        Charge(entry);
        // A null array means that nothing was decrypted and the bytes are copied out of the
        // archive. Otherwise the decrypted buffer is handed over without a copy, and packed must
        // not be used after that.
        result = decrypted.isNull() ? packed.toByteArray() : std::move(decrypted);
    } else if (method == MethodDeflate) {
        Charge(entry);
        // Inflating stops at the declared size: a longer stream is a wrong
        // size, found without producing the rest of it.
        switch (InflateRaw(packed, entry.Size, result)) {
        case TInflateStatus::Ok:
            break;
        case TInflateStatus::TooLong:
            // This function never returns, so control does not fall into the next case.
            RaiseEntryMismatch(entry, traditional);
        case TInflateStatus::Damaged:
            RaiseInflateFailed(entry, traditional);
        }
    } else {
        throw EZipReaderError(QStringLiteral("Plik %1 jest spakowany nieobsługiwaną metodą kompresji (%2) - spakuj "
                                             "go metodą Deflate.")
                                  .arg(entry.Name, QString::number(method)));
    }
    // A stored entry whose two sizes differ, or a stream that ended early but properly, is caught
    // by the size test, which also spares the CRC calculation.
    if (result.size() != entry.Size || (checkCrc && Crc32(result) != entry.Crc))
        RaiseEntryMismatch(entry, traditional);
    return result;
}
