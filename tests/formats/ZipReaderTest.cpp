// The ZIP reader on archives made by zip, 7z and bsdtar: listing, byte-exact
// extraction, entry names, the search for the end record, and every error
// of a damaged or unsupported archive.
#include "formats/uZipNames.h"
#include "formats/uZipReader.h"

#include "tests/common/ExpectError.h"
#include "tests/formats/ZipTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace ZipTest;

namespace {

const QStringList PackedFiles = {QStringLiteral("zaswiadczenie.xml"), QStringLiteral("lista.csv"),
                                 QStringLiteral("losowe.bin"), QStringLiteral("pusty.txt"), PolishName};

// One archive and what it must hold. An empty Password means that the reader must report no
// encryption, a set one that it must report some. Files and Directories together must name every
// entry, because their sizes are summed and compared with Count().
struct TToolArchive {
    const char* File;
    QString Password;
    QStringList Files;  // entries that are files, compared with src/
    QStringList Directories;
};

// Lists and extracts every entry and compares it with the file that was packed.
void ExpectArchiveHolds(const QByteArray& zip, const TToolArchive& row)
{
    const TZipReader reader(zip);
    // Three checks together prove a one-to-one match: the count is right, every name is in one of
    // the lists, and no name comes twice. Without the set of seen names a repeated entry could
    // hide a missing one.
    ASSERT_EQ(reader.Count(), row.Files.size() + row.Directories.size());
    EXPECT_EQ(reader.HasEncrypted(), !row.Password.isEmpty());
    QSet<QString> seen;
    for (int i = 0; i < reader.Count(); ++i) {
        const TZipEntry entry = reader.GetEntry(i);
        SCOPED_TRACE(entry.Name.toStdString());
        seen.insert(entry.Name);
        if (row.Directories.contains(entry.Name)) {
            EXPECT_TRUE(entry.IsDirectory);
            // A directory has no content, so Extract gives an empty array rather than an error,
            // also when a password is passed along.
            EXPECT_TRUE(reader.Extract(i, row.Password).isEmpty());
            continue;
        }
        ASSERT_TRUE(row.Files.contains(entry.Name));
        EXPECT_FALSE(entry.IsDirectory);
        // An archive written from a pipe has no file name to store and calls its entry "-"; its
        // bytes are compared with those of zaswiadczenie.xml.
        const QByteArray expected = Source(entry.Name == QStringLiteral("-") ? QStringLiteral("zaswiadczenie.xml")
                                                                              : entry.Name);
        EXPECT_EQ(entry.Size, expected.size());
        EXPECT_TRUE(reader.Extract(i, row.Password) == expected);
    }
    EXPECT_EQ(seen.size(), reader.Count());
}

}  // namespace

// The password with Polish letters, used in the zip and bsdtar rows, opens an archive only if the
// reader turns it into the same bytes as the packer did.
TEST(ZipReader, ArchivesOfRealToolsAreListedAndExtractedByteForByte)
{
    const QStringList dir = {QStringLiteral("katalog/")};
    QStringList withBig = PackedFiles;
    withBig << QStringLiteral("duzy.bin");
    const TToolArchive rows[] = {
        {"zip.zip", {}, PackedFiles, dir},
        {"zip-haslo.zip", PassPolish, PackedFiles, dir},
        {"zip-potok.zip", {}, {QStringLiteral("-")}, {}},
        {"7z.zip", {}, PackedFiles, dir},
        {"7z-zipcrypto.zip", PassAscii, PackedFiles, dir},
        {"7z-aes128.zip", PassAscii, PackedFiles, dir},
        {"7z-aes192.zip", PassAscii, PackedFiles, dir},
        {"7z-aes256.zip", PassAscii, withBig, dir},
        {"bsdtar.zip", {}, PackedFiles, dir},
        {"bsdtar-aes128.zip", PassPolish, PackedFiles, dir},
        {"bsdtar-aes256.zip", PassPolish, PackedFiles, dir},
        {"bsdtar-zipcrypto.zip", PassPolish, PackedFiles, dir},
    };
    for (const TToolArchive& row : rows) {
        SCOPED_TRACE(row.File);
        const QByteArray zip = Fixture(QString::fromLatin1(row.File));
        EXPECT_TRUE(TZipReader::IsZip(zip));
        // An ASSERT in ExpectArchiveHolds returns from that function only, so the rows after a
        // failing one still run.
        ExpectArchiveHolds(zip, row);
    }
}

TEST(ZipReader, EntryFieldsComeFromTheCentralDirectory)
{
    const TZipReader reader(Fixture(QStringLiteral("zip.zip")));
    const TZipEntry xml = reader.GetEntry(reader.IndexOf(QStringLiteral("zaswiadczenie.xml")));
    EXPECT_EQ(xml.Method, 8);
    EXPECT_EQ(xml.Size, 257);
    EXPECT_EQ(xml.CompressedSize, 205);
    EXPECT_EQ(xml.Crc, 0xD2D295EEu);
    // Offset 0 makes this the first local header in the buffer. The damage case that overwrites
    // byte 1 of the archive relies on it.
    EXPECT_EQ(xml.LocalOffset, 0);
    EXPECT_FALSE(xml.Encrypted);
    EXPECT_EQ(xml.AesStrength, 0);
    const TZipEntry random = reader.GetEntry(reader.IndexOf(QStringLiteral("losowe.bin")));
    EXPECT_EQ(random.Method, 0);
    // Method 0 is stored data, so the compressed size is the full 3000 bytes; the XML above is
    // deflated (method 8) from 257 to 205.
    EXPECT_EQ(random.CompressedSize, 3000);

    const TZipReader aes(Fixture(QStringLiteral("bsdtar-aes256.zip")));
    const TZipEntry csv = aes.GetEntry(aes.IndexOf(QStringLiteral("lista.csv")));
    EXPECT_TRUE(csv.Encrypted);
    // WinZip AES puts 99 in the method field and moves the real method, here 8, to an extra field,
    // next to the vendor version (1 is AE-1) and the key strength (3 is 256 bits).
    EXPECT_EQ(csv.Method, 99);
    EXPECT_EQ(csv.AesVendor, 1);
    EXPECT_EQ(csv.AesStrength, 3);
    EXPECT_EQ(csv.AesMethod, 8);
    // Bit 3 says that the CRC and the sizes follow the data, so the local header need not hold
    // them; the central directory does.
    EXPECT_EQ(csv.Flags & 0x0008, 0x0008);
}

TEST(ZipReader, NestedArchiveOpensThroughItsOuterReader)
{
    const TZipReader outer(Fixture(QStringLiteral("zagniezdzone.zip")));
    ASSERT_EQ(outer.Count(), 2);
    // The inner archive is extracted as bytes and then opened through the outer reader, not as a
    // new TZipReader, so that the nesting level carries on: the inner reader reports depth 1.
    const TZipReader inner = outer.OpenNested(outer.Extract(outer.IndexOf(QStringLiteral("zip.zip")), {}));
    EXPECT_EQ(inner.Depth(), 1);
    EXPECT_TRUE(inner.Extract(inner.IndexOf(PolishName), {}) == Source(PolishName));
}

TEST(ZipReader, NamesInCodePage852AndFoldersWithBackslash)
{
    const TZipReader reader(Fixture(QStringLiteral("cp852.zip")));
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetEntry(0).Name, QStringLiteral("Zaświadczenie Łódź.xml"));
    EXPECT_TRUE(reader.Extract(0, {}) == Source(QStringLiteral("zaswiadczenie.xml")));
    const TZipEntry folder = reader.GetEntry(1);
    // The literal holds one backslash. The name is kept as stored, not rewritten with a slash, and
    // the trailing backslash still marks a directory.
    EXPECT_EQ(folder.Name, QStringLiteral("folder\\"));
    EXPECT_TRUE(folder.IsDirectory);
    EXPECT_TRUE(reader.Extract(1, {}).isEmpty());
}

// Bit 11 decides first and means UTF-8. Without it the host counts: bytes from Unix are read as
// UTF-8 if they are valid UTF-8 and as code page 852 otherwise, bytes from DOS or Windows as code
// page 852 even when they would be valid UTF-8.
TEST(ZipReader, NameEncodingFollowsFlagBit11AndTheHostThatMadeTheArchive)
{
    const QString polish = QStringLiteral("zażółć.txt");
    const QByteArray utf8 = polish.toUtf8();
    // BE cannot begin a UTF-8 character, so these bytes fail as UTF-8 and the Unix row falls back
    // to the code page.
    const QByteArray cp852 = QByteArrayLiteral("za\xBE\xA2\x88\x86.txt");
    // The high byte is the host system (0 for DOS, 3 for Unix), the low byte the ZIP version times
    // ten: 0x14 is 2.0, 0x1E is 3.0.
    const quint16 madeOnDos = 0x0014, madeOnUnix = 0x031E;
    struct {
        const char* Case;
        QByteArray Bytes;
        quint16 Flags;
        quint16 MadeBy;
        QString Expected;
    } rows[] = {
        {"UTF-8 with bit 11", utf8, 0x0800, madeOnDos, polish},
        {"code page 852 from Windows", cp852, 0x0000, madeOnDos, polish},
        {"code page 852 from Unix (not UTF-8)", cp852, 0x0000, madeOnUnix, polish},
        {"UTF-8 from Unix without bit 11", utf8, 0x0000, madeOnUnix, polish},
        {"UTF-8 from Windows without bit 11", utf8, 0x0000, madeOnDos, QStringLiteral("za┼╝├│┼é─ç.txt")},
    };
    // The last row expects garbled text: ż is C5 BC in UTF-8, and these two bytes read as code
    // page 852 give ┼╝.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        EXPECT_EQ(DecodeZipName(row.Bytes, row.Flags, row.MadeBy), row.Expected);
    }
}

TEST(ZipReader, IndexOfIgnoresAsciiCaseOnly)
{
    const TZipReader reader(Fixture(QStringLiteral("zip.zip")));
    EXPECT_EQ(reader.IndexOf(QStringLiteral("ZASWIADCZENIE.XML")), 0);
    EXPECT_EQ(reader.IndexOf(QStringLiteral("Lista.Csv")), 1);
    // Here only ASCII letters differ in case, so entry 5 is found. The next line also has capital
    // Polish letters, which do not match their small forms, and gets -1.
    EXPECT_EQ(reader.IndexOf(QStringLiteral("KATALOG/zażółć gęślą jaźń.txt")), 5);
    EXPECT_EQ(reader.IndexOf(QStringLiteral("katalog/ZAŻÓŁĆ GĘŚLĄ JAŹŃ.TXT")), -1);
    EXPECT_EQ(reader.IndexOf(QStringLiteral("raport.xml")), -1);
}

TEST(ZipReader, EmptyArchiveIsValidAndHasNoEntries)
{
    // The smallest valid archive is an end record alone: 4 signature bytes and 18 zero bytes, 22
    // in all.
    const QByteArray empty = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
    EXPECT_TRUE(TZipReader::IsZip(empty));
    const TZipReader reader(empty);
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_FALSE(reader.HasEncrypted());
    // The message gives the range as 0 to Count() - 1, hence 0..-1 when there are no entries.
    ExpectErrorMessage<ERangeError>([&] { reader.GetEntry(0); },
                                    QStringLiteral("Indeks 0 poza zakresem archiwum ZIP (0..-1)."));
}

TEST(ZipReader, IsZipLooksAtTheFirstFourBytes)
{
    struct {
        QByteArray Bytes;
        bool Expected;
    } rows[] = {
        {QByteArrayLiteral("PK\x03\x04"), true},
        {QByteArrayLiteral("PK\x05\x06"), true},
        {QByteArrayLiteral("PK\x01\x02"), false},
        {QByteArrayLiteral("PK\x03"), false},
        {QByteArray(), false},
        {QByteArrayLiteral("<?xml version=\"1.0\"?>"), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TZipReader::IsZip(row.Bytes), row.Expected) << row.Bytes.toHex().toStdString();
}

TEST(ZipReader, EndRecordIsFoundBehindAComment)
{
    const QByteArray zip = Fixture(QStringLiteral("zip.zip"));
    const qint64 end = EndRecord(zip);

    QByteArray longest = zip;
    // The comment length is a 16-bit field at offset 20 of the end record. At its maximum the
    // record lies 22 + 65535 = 65557 bytes before the end, the farthest the search must reach
    // back.
    PutU16(longest, end + 20, 65535);
    longest.append(QByteArray(65535, 'k'));
    EXPECT_EQ(TZipReader(longest).Count(), 6);

    // Now the record starts 65558 bytes before the end, one more than the longest comment allows.
    ExpectErrorMessage<EZipReaderError>([&] { TZipReader(zip + QByteArray(65536, 'k')); },
                                        QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone."));

    // A comment that holds an end record of its own (here of an empty
    // archive): the one nearest the end of the buffer is taken.
    QByteArray decoy = zip;
    const QByteArray inner = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
    // The outer comment length matches the 22 bytes appended, so the outer record is valid too and
    // would give six entries. A count of 0 shows that the inner one was used.
    PutU16(decoy, end + 20, quint16(inner.size()));
    decoy.append(inner);
    EXPECT_EQ(TZipReader(decoy).Count(), 0);
}

TEST(ZipReader, DamagedOrUnsupportedArchivesAreRefusedWhenOpened)
{
    const QByteArray zip = Fixture(QStringLiteral("zip.zip"));
    const qint64 end = EndRecord(zip);
    const qint64 first = ReadZipUInt32(zip, end + 16);
    const QString notZip = QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone.");
    const QString damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");
    const QString zip64 = QStringLiteral("Archiwa ZIP64 nie są obsługiwane.");
    struct {
        const char* Case;
        // Offsets used in the end record: 4 disk number, 10 entry count, 12 directory size, 16
        // directory offset; in a central header: 28 name length, 32 comment length. A count, size
        // or offset with all bits set is the ZIP64 mark.
        std::function<void(QByteArray&)> Damage;
        QString Message;
    } rows[] = {
        {"21 bytes", [](QByteArray& z) { z = z.right(21); }, notZip},
        {"not an archive", [](QByteArray& z) { z = QByteArray(4096, 'x'); }, notZip},
        {"ZIP64 entry count", [&](QByteArray& z) { PutU16(z, end + 10, 0xFFFF); }, zip64},
        {"ZIP64 directory size", [&](QByteArray& z) { PutU32(z, end + 12, 0xFFFFFFFF); }, zip64},
        {"ZIP64 directory offset", [&](QByteArray& z) { PutU32(z, end + 16, 0xFFFFFFFF); }, zip64},
        {"second part of a split archive", [&](QByteArray& z) { PutU16(z, end + 4, 1); },
         QStringLiteral("Archiwa ZIP wieloczęściowe nie są obsługiwane.")},
        {"more entries promised than held", [&](QByteArray& z) { PutU16(z, end + 10, 7); }, damaged},
        {"directory offset off by one", [&](QByteArray& z) { PutU32(z, end + 16, quint32(first + 1)); }, damaged},
        {"directory offset beyond the buffer", [&](QByteArray& z) { PutU32(z, end + 16, 0x7FFFFFF0); }, damaged},
        {"bad header signature", [&](QByteArray& z) { z[first + 2] = 9; }, damaged},
        {"name runs past the buffer", [&](QByteArray& z) { PutU16(z, first + 28, 0xFFF0); }, damaged},
        {"comment runs past the buffer", [&](QByteArray& z) { PutU16(z, first + 32, 0xFFF0); }, damaged},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // A fresh copy for each row keeps the damages from adding up, and keeps end and first
        // right, as they were measured on the intact archive.
        QByteArray bad = zip;
        row.Damage(bad);
        // The variable needs its name: TZipReader(bad); would be parsed as the declaration of a
        // new variable called bad and would not open the archive.
        ExpectErrorMessage<EZipReaderError>([&] { TZipReader reader(bad); }, row.Message);
    }
}

TEST(ZipReader, DamagedOrUnsupportedEntriesAreRefusedWhenExtracted)
{
    const QByteArray zip = Fixture(QStringLiteral("zip.zip"));
    const QString xml = QStringLiteral("zaswiadczenie.xml");
    const QString random = QStringLiteral("losowe.bin");
    const QString damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");
    const QString checksumXml = QStringLiteral("Plik zaswiadczenie.xml w archiwum ZIP jest uszkodzony (suma kontrolna).");
    // These offsets fit zip.zip only. The rows with 7-Zip archives therefore pass a Damage that
    // changes nothing; their compression method is what gets refused.
    const qint64 xmlHeader = CentralHeader(zip, xml);
    const qint64 polishHeader = CentralHeader(zip, PolishName);
    // A first byte of 0xFF selects the reserved Deflate block type, so inflating fails at once.
    // Stored data has no such structure, and one flipped bit in it is noticed only by the CRC. The
    // declared size is tried one below and one above the true 257.
    struct {
        const char* Case;
        QByteArray Archive;
        QString Entry;
        std::function<void(QByteArray&)> Damage;
        QString Message;
    } rows[] = {
        {"strong encryption (bit 6)", zip, xml, [&](QByteArray& z) { z[xmlHeader + 8] = char(z[xmlHeader + 8] | 0x40); },
         QStringLiteral("Plik zaswiadczenie.xml jest zaszyfrowany nieobsługiwaną metodą (PKWARE strong encryption).")},
        {"local header without signature", zip, xml, [](QByteArray& z) { z[1] = 'X'; }, damaged},
        {"local offset beyond the buffer", zip, xml, [&](QByteArray& z) { PutU32(z, xmlHeader + 42, 0x7FFFFF00); },
         damaged},
        {"last entry's data run past the end", zip, PolishName,
         [&](QByteArray& z) { PutU32(z, polishHeader + 20, 0x00FFFFFF); }, damaged},
        {"stored data altered", zip, random, [&](QByteArray& z) { z[EntryData(z, random) + 1500] ^= 0x20; },
         QStringLiteral("Plik losowe.bin w archiwum ZIP jest uszkodzony (suma kontrolna).")},
        {"deflate data altered", zip, xml, [&](QByteArray& z) { z[EntryData(z, xml)] = char(0xFF); },
         QStringLiteral("Plik zaswiadczenie.xml w archiwum ZIP jest uszkodzony (dane spakowane).")},
        {"deflate data cut short", zip, xml, [&](QByteArray& z) { PutU32(z, xmlHeader + 20, 100); },
         QStringLiteral("Plik zaswiadczenie.xml w archiwum ZIP jest uszkodzony (dane spakowane).")},
        {"CRC differs", zip, xml, [&](QByteArray& z) { z[xmlHeader + 16] ^= 1; }, checksumXml},
        {"declared size too small", zip, xml, [&](QByteArray& z) { PutU32(z, xmlHeader + 24, 256); }, checksumXml},
        {"declared size too large", zip, xml, [&](QByteArray& z) { PutU32(z, xmlHeader + 24, 258); }, checksumXml},
        {"method 99 without encryption", zip, xml, [&](QByteArray& z) { PutU16(z, xmlHeader + 10, 99); }, damaged},
        {"BZip2 of 7-Zip", Fixture(QStringLiteral("7z-bzip2.zip")), xml, [](QByteArray&) {},
         QStringLiteral("Plik zaswiadczenie.xml jest spakowany nieobsługiwaną metodą kompresji (12) - spakuj go "
                        "metodą Deflate.")},
        {"LZMA of 7-Zip", Fixture(QStringLiteral("7z-lzma.zip")), xml, [](QByteArray&) {},
         QStringLiteral("Plik zaswiadczenie.xml jest spakowany nieobsługiwaną metodą kompresji (14) - spakuj go "
                        "metodą Deflate.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        QByteArray bad = row.Archive;
        row.Damage(bad);
        // Opening must succeed in every row, as an error thrown here would fail the test. This
        // kind of damage shows only when the entry is extracted.
        const TZipReader reader(bad);
        const int index = reader.IndexOf(row.Entry);
        ASSERT_GE(index, 0);
        ExpectErrorMessage<EZipReaderError>([&] { reader.Extract(index, {}); }, row.Message);
        // A failed extraction leaves the reader as it was.
        ExpectErrorMessage<EZipReaderError>([&] { reader.Extract(index, {}); }, row.Message);
        // The check that another entry still extracts needs an intact losowe.bin, so it skips the
        // row that alters that file and the 7-Zip archives. row.Archive still equals zip after the
        // damage, because only the copy was changed.
        if (row.Entry != QStringLiteral("losowe.bin") && row.Archive == zip) {
            EXPECT_TRUE(reader.Extract(reader.IndexOf(random), {}) == Source(random));
        }
    }
}

TEST(ZipReader, IndexOutsideTheEntriesIsARangeError)
{
    const TZipReader reader(Fixture(QStringLiteral("zip.zip")));
    ExpectErrorMessage<ERangeError>([&] { reader.GetEntry(6); },
                                    QStringLiteral("Indeks 6 poza zakresem archiwum ZIP (0..5)."));
    ExpectErrorMessage<ERangeError>([&] { reader.Extract(-1, {}); },
                                    QStringLiteral("Indeks -1 poza zakresem archiwum ZIP (0..5)."));
}

TEST(ZipReader, ReadsOutsideTheBufferAreDamage)
{
    const QByteArray data = QByteArrayLiteral("\x01\x02\x03\x04\x05");
    // Values are little-endian: bytes 04 05 give 0x0504. Positions 3 and 1 are the last ones at
    // which 2 and 4 bytes fit into five; one step further must throw.
    EXPECT_EQ(ReadZipUInt16(data, 3), 0x0504);
    EXPECT_EQ(ReadZipUInt32(data, 1), 0x05040302u);
    const QString damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");
    ExpectErrorMessage<EZipReaderError>([&] { ReadZipUInt16(data, 4); }, damaged);
    ExpectErrorMessage<EZipReaderError>([&] { ReadZipUInt16(data, -1); }, damaged);
    ExpectErrorMessage<EZipReaderError>([&] { ReadZipUInt32(data, 2); }, damaged);
    ExpectErrorMessage<EZipReaderError>([&] { ReadZipUInt32(QByteArray(), 0); }, damaged);
}

TEST(ZipReader, Crc32OfTheTableAndOfZlibAgree)
{
    EXPECT_EQ(Crc32(QByteArrayLiteral("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(QByteArray()), 0u);
    // The traditional keys step through the table; whole buffers go through
    // zlib. Both must be the one CRC.
    QByteArray data(10000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) ^ (i >> 3));
    // Crc32Step only advances the running value: the caller starts it with all bits set and
    // inverts it at the end. With no bytes this gives 0, as expected above for the empty array.
    quint32 crc = 0xFFFFFFFF;
    for (const char c : std::as_const(data))
        crc = Crc32Step(crc, quint8(c));
    EXPECT_EQ(~crc, Crc32(data));
}

namespace {

// Packs a buffer as raw Deflate, the form ZIP entries hold; negative window bits make zlib leave
// out its header and trailer. The checks are EXPECT because ASSERT needs a function returning
// void.
QByteArray DeflateRaw(const QByteArray& plain)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound depends on the settings made by deflateInit2, so it comes after it. With this
    // much room a single Z_FINISH call completes the stream and no loop is needed.
    QByteArray out(int(deflateBound(&zs, uLong(plain.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

}  // namespace

TEST(ZipReader, InflateRawStopsAtTheLimit)
{
    // A run of one letter packs to a small fraction of its size, so a short input asks for much
    // output. The different ending would reveal lost last bytes.
    const QByteArray plain = QByteArray(300000, 'a') + QByteArray("koniec");
    const QByteArray packed = DeflateRaw(plain);
    struct {
        const char* Case;
        QByteArray Data;
        qint64 Limit;
        TInflateStatus Status;
        // The size that out must have. A TooLong result still leaves exactly Limit bytes, such as
        // 1000 of the 300006; -1 skips the check for the stream cut short.
        qint64 Produced;
    } rows[] = {
        {"exactly the limit", packed, plain.size(), TInflateStatus::Ok, plain.size()},
        {"under the limit", packed, plain.size() + 100, TInflateStatus::Ok, plain.size()},
        {"one byte over the limit", packed, plain.size() - 1, TInflateStatus::TooLong, plain.size() - 1},
        {"far over the limit", packed, 1000, TInflateStatus::TooLong, 1000},
        {"limit 0", packed, 0, TInflateStatus::TooLong, 0},
        {"bytes after the stream", packed + QByteArray("śmieci"), plain.size(), TInflateStatus::Ok, plain.size()},
        {"stream cut short", packed.left(packed.size() - 3), plain.size(), TInflateStatus::Damaged, -1},
        {"no data", QByteArray(), 10, TInflateStatus::Damaged, 0},
        {"reserved block type", QByteArrayLiteral("\xFF\x00"), 10, TInflateStatus::Damaged, 0},
        {"empty stream", DeflateRaw(QByteArray()), 0, TInflateStatus::Ok, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        QByteArray out;
        EXPECT_EQ(InflateRaw(row.Data, row.Limit, out), row.Status);
        if (row.Produced >= 0) {
            EXPECT_EQ(out.size(), row.Produced);
        }
        if (row.Status == TInflateStatus::Ok) {
            EXPECT_TRUE(out == plain.left(out.size()));
        }
    }
}
