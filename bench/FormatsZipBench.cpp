// Speed of the ZIP reader: extracting a 100 MB Deflate entry (the goal is at
// least nine tenths of the speed of `unzip -p` on the same entry), a WinZip
// AES-256 entry, and opening a directory of many entries. The archives are
// built here at start-up, so the benchmark needs no files.
#include "formats/uZipCrypto.h"
#include "formats/uZipReader.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <limits>

namespace {

// The size and offset fields written by BuildZip have 32 bits, so an entry and the whole archive
// must stay below 4 GiB.
constexpr qint64 BigEntrySize = 100 * 1000 * 1000;

void PutU16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void PutU32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Packs in a single call. The negative window bits give a bare Deflate stream without the zlib
// header and trailer, which is what a ZIP entry holds.
QByteArray Deflate(const QByteArray& plain)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings of the stream, so it is asked for after deflateInit2. A
    // buffer of that size lets one deflate call with Z_FINISH complete.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(plain.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Size is the length of the unpacked data, while the packed length is taken from Stored when the
// archive is written. Crc stays zero for an AE-2 entry, whose integrity rests on its
// authentication code.
struct TBenchEntry {
    QByteArray Name;
    QByteArray Stored;   // the bytes as they lie in the archive
    quint16 Method = 8;  // 99 for AES
    quint32 Crc = 0;
    quint32 Size = 0;
    QByteArray Extra;
};

// A plain archive of the given entries: local headers, data, directory, end.
QByteArray BuildZip(const QList<TBenchEntry>& entries)
{
    QByteArray zip;
    QList<quint32> offsets;
    for (const TBenchEntry& e : entries) {
        // The directory written later must point back to each local header, so the position is
        // noted before the header is added.
        offsets.append(quint32(zip.size()));
        PutU32(zip, 0x04034B50);
        PutU16(zip, 20);
        // Bit 0 of the flags marks an encrypted entry. The directory record below repeats this
        // flag, the method, CRC and sizes, and the two copies must agree.
        PutU16(zip, e.Method == 99 ? 1 : 0);
        PutU16(zip, e.Method);
        PutU32(zip, 0);
        PutU32(zip, e.Crc);
        PutU32(zip, quint32(e.Stored.size()));
        PutU32(zip, e.Size);
        PutU16(zip, quint16(e.Name.size()));
        PutU16(zip, quint16(e.Extra.size()));
        zip += e.Name + e.Extra + e.Stored;
    }
    const quint32 dirStart = quint32(zip.size());
    for (int i = 0; i < entries.size(); ++i) {
        const TBenchEntry& e = entries.at(i);
        PutU32(zip, 0x02014B50);
        PutU16(zip, 20);
        PutU16(zip, 20);
        PutU16(zip, e.Method == 99 ? 1 : 0);
        PutU16(zip, e.Method);
        PutU32(zip, 0);
        PutU32(zip, e.Crc);
        PutU32(zip, quint32(e.Stored.size()));
        PutU32(zip, e.Size);
        PutU16(zip, quint16(e.Name.size()));
        PutU16(zip, quint16(e.Extra.size()));
        // These zeros stand for the comment length, the disk number and the internal and external
        // attributes; the offset of the local header has to follow them directly.
        PutU16(zip, 0);
        PutU16(zip, 0);
        PutU16(zip, 0);
        PutU32(zip, 0);
        PutU32(zip, offsets.at(i));
        zip += e.Name + e.Extra;
    }
    // Taken before the end record is added, so that it covers the directory records alone.
    const quint32 dirSize = quint32(zip.size()) - dirStart;
    PutU32(zip, 0x06054B50);
    PutU16(zip, 0);
    PutU16(zip, 0);
    // The entry counts have 16 bits, so an archive made here can hold at most 65,535 entries.
    PutU16(zip, quint16(entries.size()));
    PutU16(zip, quint16(entries.size()));
    PutU32(zip, dirSize);
    PutU32(zip, dirStart);
    PutU16(zip, 0);
    return zip;
}

// Text much like a large export of certificates: compresses about 4:1.
QByteArray CertificateText(qint64 size)
{
    QByteArray text;
    text.reserve(size + 128);
    quint32 seed = 12345;
    while (text.size() < size) {
        // Unsigned arithmetic wraps at 32 bits, which makes this a repeatable number sequence. The
        // values in the row keep a fixed width, such as seven digits for 1000000 + seed % 9000000,
        // apart from the last code.
        seed = seed * 1103515245u + 12345u;
        text += "ZA;" + QByteArray::number(1000000 + seed % 9000000) + ';' + QByteArray::number(80000000000ull + seed)
                + ";2024-05-" + QByteArray::number(10 + seed % 18) + ";Zwolnienie lekarskie, kod " +
                QByteArray::number(seed % 97) + "\n";
    }
    // The last row usually runs past the size asked for; the cut makes the length exact, and the
    // 128 spare bytes reserved above hold the overrun.
    text.truncate(size);
    return text;
}

TBenchEntry DeflatedEntry(const QByteArray& name, const QByteArray& plain)
{
    TBenchEntry e;
    e.Name = name;
    e.Stored = Deflate(plain);
    e.Crc = Crc32(plain);
    e.Size = quint32(plain.size());
    return e;
}

// An AE-2 entry made with the reader's own primitives.
TBenchEntry AesEntry(const QByteArray& name, const QByteArray& plain, const QByteArray& password)
{
    const QByteArray salt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    // The 66 derived bytes are used in three parts: 0 to 31 as the AES-256 key, 32 to 63 as the
    // key of the authentication code, and 64 and 65 as the password check value.
    const QByteArray derived = Pbkdf2HmacSha1(password, salt, 66);
    // The data is compressed first and encrypted after, as encrypted bytes would hardly shrink.
    const QByteArray cipher = AesCtrCrypt(derived.left(32), Deflate(plain));
    TBenchEntry e;
    e.Name = name;
    e.Method = 99;
    e.Size = quint32(plain.size());
    // The stored data is the 16-byte salt, the 2 check bytes, the cipher text and the first 10
    // bytes of its HMAC, 28 bytes more than the cipher text alone. The HMAC covers the encrypted
    // bytes, not the plain ones.
    e.Stored = salt + derived.mid(64, 2) + cipher + HmacSha1(cipher, derived.mid(32, 32)).left(10);
    QByteArray extra;
    // The AES extra field: its id, a length of 7, version 2 for AE-2, the vendor mark, strength 3
    // for 256 bits, and the real method 8, since the method field of the entry holds 99.
    PutU16(extra, 0x9901);
    PutU16(extra, 7);
    PutU16(extra, 2);
    extra += "AE";
    extra.append(char(3));
    PutU16(extra, 8);
    e.Extra = extra;
    return e;
}

const QByteArray& BigArchive()
{
    static const QByteArray zip = BuildZip({DeflatedEntry("raport.csv", CertificateText(BigEntrySize))});
    return zip;
}

void BM_ZipExtractDeflate100MB(benchmark::State& state)
{
    TZipLimits limits;
    // The highest possible limit, so that the total size can't be what stops the extraction.
    limits.MaxTotalSize = std::numeric_limits<qint64>::max();
    const TZipReader reader(BigArchive(), limits);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Extract(0, QString()));
    state.SetBytesProcessed(state.iterations() * BigEntrySize);
}
BENCHMARK(BM_ZipExtractDeflate100MB)->Unit(benchmark::kMillisecond);

void BM_ZipExtractAes256(benchmark::State& state)
{
    const qint64 size = 16 * 1000 * 1000;
    static const QByteArray zip = BuildZip({AesEntry("raport.csv", CertificateText(size), "Haslo123")});
    TZipLimits limits;
    limits.MaxTotalSize = std::numeric_limits<qint64>::max();
    const TZipReader reader(zip, limits);
    const QString password = QStringLiteral("Haslo123");
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Extract(0, password));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ZipExtractAes256)->Unit(benchmark::kMillisecond);

// Opening an archive of 20,000 small certificates and finding one by name.
void BM_ZipOpenDirectory(benchmark::State& state)
{
    static const QByteArray zip = [] {
        QList<TBenchEntry> entries;
        // All entries share one packed body and differ only in name, so the data is compressed
        // just once.
        const TBenchEntry one = DeflatedEntry("x", CertificateText(600));
        for (int i = 0; i < 20000; ++i) {
            TBenchEntry e = one;
            e.Name = "zaswiadczenia/ZLA_" + QByteArray::number(1000000 + i) + ".xml";
            entries.append(e);
        }
        return BuildZip(entries);
    }();
    for (auto _ : state) {
        const TZipReader reader(zip);
        // The name sought is that of the last entry, 1000000 + 19999, with its letter case
        // changed, so a search from the front would have to pass all the others. Building the
        // reader is part of the measured time.
        benchmark::DoNotOptimize(reader.IndexOf(QStringLiteral("ZASWIADCZENIA/zla_1019999.XML")));
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ZipOpenDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
