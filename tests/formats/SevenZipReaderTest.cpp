/*
 * Tests a 7z reader from opening an archive to extracting its files. The reader parses the header
 * in its constructor, and Extract then hands an entry and a data stream to a callback, from which
 * the helpers collect copies that outlive the reader. Error tests take the same path inside
 * ErrorOf and compare messages: OpenError stops after construction, ExtractError goes on to
 * decoding. Hand-made headers are put together from the number encoders and wrapped by Archive,
 * whose valid checksums let the reader get as far as the field under test.
 */
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"
#include "tests/common/ExpectError.h"
#include "tests/formats/LzmaTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LzmaTest;

namespace {

// Several fixtures hold this file with the same contents, so the name, the CRC and the size below
// have to change together.
const QString TextCrcName = QStringLiteral("tekst.txt");
constexpr quint32 TextCrc = 0x4bc4e1c6;  // the CRC-32 of tekst.txt, from the manifest
constexpr qint64 TextSize = 29994;

// Everything an entry shows, plus the bytes Extract handed over.
struct TSeen {
    // Held by value, because ExtractFixture returns its list after the reader that produced the
    // entries is gone.
    TSevenZipEntry Entry;
    QByteArray Data;
};

QList<TSeen> ExtractAll(TSevenZipReader& reader)
{
    QList<TSeen> seen;
    // The piece size is just under 4096, so the reads drift against buffers whose size is a power
    // of two.
    reader.Extract([&](const TSevenZipEntry& entry, TStream& data) { seen.append({entry, ReadInPieces(data, {4093})}); });
    return seen;
}

QList<TSeen> ExtractFixture(const QString& name)
{
    TBytesStream archive(Fixture(name));
    TSevenZipReader reader(&archive);
    return ExtractAll(reader);
}

// Compares the name without its folders and returns the first match. The pointer leads into
// `seen`, so it is valid only as long as that list lives unchanged; null means no such file.
const TSeen* Find(const QList<TSeen>& seen, const QString& fileName)
{
    for (const TSeen& s : seen)
        if (s.Entry.FileName() == fileName)
            return &s;
    return nullptr;
}

// ---- archives built byte by byte, for what no tool writes ----

QByteArray Number(quint64 value)
{
    // Finds how many bytes must follow the first one. With `extra` of them the value has 8 * extra
    // bits there and 7 - extra bits in the first byte: 128 does not fit the 7 bits of a single
    // byte, but fits the 14 bits of two.
    int extra = 0;
    while (extra < 8 && value >= (quint64(1) << (8 * extra + 7 - extra)))
        ++extra;
    // Shifting 0xFF00 right brings `extra` one bits into the top of the low byte, the prefix that
    // tells a reader how many bytes follow: 0x80 for one, 0xC0 for two, 0xFF for eight.
    QByteArray bytes(1, char((0xFF00 >> extra) & 0xFF));
    // The highest bits of the value share the first byte with the prefix: 0x3FFF becomes 0x80 |
    // 0x3F = 0xBF, then 0xFF. With eight extra bytes there is no room left, and a shift by 64
    // would be undefined.
    if (extra < 8)
        bytes[0] = char(quint8(bytes[0]) | quint8(value >> (8 * extra)));
    // The remaining bytes go lowest first, so 0x4000 is written as C0 00 40.
    for (int i = 0; i < extra; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray UInt32Le(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray UInt64Le(quint64 value)
{
    return UInt32Le(quint32(value)) + UInt32Le(quint32(value >> 32));
}

// Signature header, packed streams, then the header, with both CRCs right.
QByteArray Archive(const QByteArray& packed, const QByteArray& header)
{
    // The offset of the header counts from the end of the 32-byte signature header, so it equals
    // the size of the packed data. These 20 bytes are what the first CRC covers.
    const QByteArray tail = UInt64Le(packed.size()) + UInt64Le(header.size()) + UInt32Le(Crc32(header));
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end.
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + UInt32Le(Crc32(tail)) + tail + packed + header;
}

// An encoded header whose folder stores `inner` with Copy at `packPos`.
QByteArray CopyEncodedHeader(qint64 packPos, const QByteArray& inner)
{
    // `packPos` counts from the end of the signature header, like the header offset in Archive.
    // Copy leaves the data as it is, so the size of `inner` appears twice, as the packed and as
    // the unpacked size; the CRC is that of the unpacked bytes.
    return QByteArray(1, '\x17') + QByteArray(1, '\x06') + Number(packPos) + Number(1) + QByteArray(1, '\x09')
        + Number(inner.size()) + QByteArray(1, '\0') + QByteArray::fromHex("070b0100010100") + QByteArray(1, '\x0c')
        + Number(inner.size()) + QByteArray(1, '\x0a') + QByteArray(1, '\x01') + UInt32Le(Crc32(inner))
        + QByteArray(2, '\0') + QByteArray(1, '\0');
}

QString Prefixed(const char* detail)
{
    return QStringLiteral("Nieprawidłowe archiwum 7z: ") + QString::fromUtf8(detail);
}

// An empty result means that the archive opened. Errors that only decoding would find do not show
// here.
std::string OpenError(const QByteArray& bytes)
{
    return ErrorOf([&] {
        TBytesStream archive(bytes);
        TSevenZipReader reader(&archive);
    });
}

// Without a callback the files are still decoded and checked. The result does not tell whether
// opening or extracting failed, only the message does.
std::string ExtractError(const QByteArray& bytes, const TSevenZipEntryProc& proc = {})
{
    return ErrorOf([&] {
        TBytesStream archive(bytes);
        TSevenZipReader reader(&archive);
        reader.Extract(proc);
    });
}

}  // namespace

// The archive 7z writes by default (solid LZMA2, packed header) and the same
// tree with a plain header list the same entries, and every byte comes out
// with its CRC checked: directories, an empty file and files with data.
TEST(SevenZipReaderTest, ListsAndExtractsPackedAndPlainHeaders)
{
    const QList<TSeen> packed = ExtractFixture(QStringLiteral("7z_solid.7z"));
    const QList<TSeen> plain = ExtractFixture(QStringLiteral("7z_plain_header.7z"));
    // Fatal, like the next check, because the loop uses one index for both lists.
    ASSERT_EQ(packed.size(), 7);
    ASSERT_EQ(plain.size(), packed.size());
    for (qsizetype i = 0; i < packed.size(); ++i) {
        const TSevenZipEntry& a = packed[i].Entry;
        const TSevenZipEntry& b = plain[i].Entry;
        EXPECT_EQ(a.Index, i);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Size, b.Size);
        EXPECT_EQ(a.IsDirectory, b.IsDirectory);
        EXPECT_EQ(a.HasStream, b.HasStream);
        EXPECT_EQ(a.HasCrc, b.HasCrc);
        EXPECT_EQ(a.Crc, b.Crc);
        EXPECT_EQ(packed[i].Data, plain[i].Data);
        EXPECT_EQ(packed[i].Data.size(), a.Size);
    }
    const struct {
        const char* FileName;
        bool IsDirectory;
        bool HasStream;
        qint64 Size;
    } expected[] = {
        {"dane", true, false, 0},        {"katalog", true, false, 0},  {"pusty", true, false, 0},
        {"pusty.txt", false, false, 0},  {"ala.txt", false, true, 13}, {"szum.bin", false, true, 6000},
        {"tekst.txt", false, true, TextSize},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.FileName);
        // Looked up by bare name, so the table does not depend on the order of the entries or on
        // their folders.
        const TSeen* s = Find(packed, QString::fromUtf8(e.FileName));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Entry.IsDirectory, e.IsDirectory);
        EXPECT_EQ(s->Entry.HasStream, e.HasStream);
        EXPECT_EQ(s->Entry.Size, e.Size);
        // In this archive exactly the entries with data carry a CRC; directories and the empty
        // file have none.
        EXPECT_EQ(s->Entry.HasCrc, e.HasStream);
    }
    // Find is used without a null check from here on because the loop above has already asserted
    // that both files are present.
    EXPECT_EQ(Find(packed, QStringLiteral("ala.txt"))->Data, QByteArray("Ala ma kota.\n"));
    EXPECT_EQ(Find(packed, QStringLiteral("ala.txt"))->Entry.Name, QStringLiteral("dane/ala.txt"));
    EXPECT_EQ(Crc32(Find(packed, TextCrcName)->Data), TextCrc);
}

// Copy, one folder per file, LZMA with lc + lp = 12 (only 7-Zip writes it),
// LZMA with an end marker, and multithreaded LZMA2 whose stream resets its
// dictionary in the middle.
TEST(SevenZipReaderTest, ExtractsEveryMethodItSupports)
{
    for (const char* name : {"7z_copy.7z", "7z_folders.7z", "7z_lzma_lc8_lp4.7z", "7z_lzma_eos.7z", "7z_mt_resets.7z"}) {
        SCOPED_TRACE(name);
        const QList<TSeen> seen = ExtractFixture(QString::fromLatin1(name));
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(seen.isEmpty());
        for (const TSeen& s : seen) {
            EXPECT_EQ(s.Data.size(), s.Entry.Size);
            if (s.Entry.HasCrc) {
                EXPECT_EQ(Crc32(s.Data), s.Entry.Crc);
            }
        }
        if (const TSeen* text = Find(seen, TextCrcName)) {
            // The check above uses the CRC stored in the archive itself; this one uses the
            // manifest's value, which does not come from the reader.
            EXPECT_EQ(Crc32(text->Data), TextCrc);
        }
    }
    // The temporary list lives until the end of the whole expression, so the pointer Find returns
    // into it is still valid when the size is read.
    EXPECT_EQ(Find(ExtractFixture(QStringLiteral("7z_mt_resets.7z")), QStringLiteral("mt.bin"))->Data.size(), 82945);
}

// Filters, several coders and encryption are refused by Extract with the
// method's name, but such archives still open and list their files with the
// right sizes (the size of a folder is that of its main stream).
TEST(SevenZipReaderTest, RefusesUnsupportedMethodsByName)
{
    // The two messages separate a folder built from a chain of coders or a filter from one with a
    // single method that is not supported; %1 takes the method's name.
    const QString chain = QStringLiteral("Nieobsługiwany sposób kompresji archiwum 7z (łańcuch metod lub filtr, %1).");
    const QString method = QStringLiteral("Nieobsługiwana metoda kompresji archiwum 7z: %1.");
    const struct {
        const char* Fixture;
        QString Message;
    } cases[] = {
        {"7z_bcj.7z", chain.arg(QStringLiteral("BCJ"))},
        {"7z_bcj2.7z", chain.arg(QStringLiteral("BCJ2"))},
        {"7z_aes.7z", chain.arg(QStringLiteral("AES (szyfrowanie)"))},
        {"7z_ppmd.7z", method.arg(QStringLiteral("PPMd"))},
        {"7z_bzip2.7z", method.arg(QStringLiteral("BZip2"))},
        {"7z_deflate.7z", method.arg(QStringLiteral("Deflate"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        TBytesStream archive(Fixture(QString::fromLatin1(c.Fixture)));
        TSevenZipReader reader(&archive);
        QMap<QString, qint64> sizes;
        // The list is complete before Extract is called, so a method that cannot be decoded does
        // not hide the files.
        for (const TSevenZipEntry& e : reader.Entries())
            sizes[e.Name] = e.Size;
        EXPECT_EQ(sizes, (QMap<QString, qint64>{{QStringLiteral("ala.txt"), 13}, {TextCrcName, TextSize}}));
        // The refusal comes even with an empty callback, so it does not depend on anyone reading
        // the data.
        ExpectErrorMessage<ESevenZipError>([&] { reader.Extract({}); }, c.Message);
    }
}

// The white-list archive: the JSON file streams to disk through the entry
// stream, and its SHA-512 matches the checksum file beside it.
TEST(SevenZipReaderTest, StreamsTheWhiteListFileToDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBytesStream archive(Fixture(QStringLiteral("7z_whitelist.7z")));
    TSevenZipReader reader(&archive);
    QByteArray checksum;
    reader.Extract([&](const TSevenZipEntry& entry, TStream& data) {
        if (entry.FileName().endsWith(QLatin1String(".json.sha512sum"))) {
            // A SHA-512 is 64 bytes, thus 128 hex digits; whatever follows them in the checksum
            // file is cut off.
            checksum = data.ReadAll().left(128);
        } else if (entry.FileName().endsWith(QLatin1String(".json"))) {
            // Only the bare name is used, so the file lands directly in the temporary directory
            // and no subfolder has to be created.
            QFile file(dir.filePath(entry.FileName()));
            // Inside the lambda a fatal failure leaves only the lambda, not the test; opening the
            // file again below then decides.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            TDeviceStream out(&file);
            char block[1000];
            // Read may return fewer bytes than asked for, at the latest in the last block, so
            // exactly `n` bytes are written. Zero ends the loop.
            for (qint32 n; (n = data.Read(block, sizeof block)) > 0;)
                out.Write(block, n);
        }
    });
    // The callback's QFile was closed when its scope ended, so all the bytes are in the file by
    // now.
    QFile json(dir.filePath(QStringLiteral("20240115.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    // toHex gives lower-case digits, so the checksum file has to use them too. If its entry was
    // not found, `checksum` is empty and the comparison fails.
    EXPECT_EQ(QCryptographicHash::hash(json.readAll(), QCryptographicHash::Sha512).toHex(), checksum);
}

// A callback that reads nothing still has every file decoded and checked,
// and Extract may run again from the start.
TEST(SevenZipReaderTest, ChecksEveryFileEvenWhenNothingIsRead)
{
    QByteArray bytes = Fixture(QStringLiteral("7z_copy.7z"));
    TBytesStream archive(bytes);
    TSevenZipReader reader(&archive);
    int calls = 0;
    reader.Extract([&](const TSevenZipEntry&, TStream&) { ++calls; });
    reader.Extract({});
    // The second run had no callback, so the counter still shows the seven calls of the first.
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(ExtractAll(reader).size(), 7);

    // Stored data: one changed byte of a file is caught by its CRC.
    const qsizetype at = bytes.indexOf("Ala ma kota");
    // Copy keeps the text readable in the archive. A result of -1 would make the write below go
    // outside the array.
    ASSERT_GT(at, 0);
    // The length stays the same, so the offsets and the header's checksums remain right and only
    // the CRC of this file can object.
    bytes[at] = 'E';
    EXPECT_EQ(ExtractError(bytes),
              QStringLiteral("Błąd sumy kontrolnej pliku \"dane/ala.txt\" w archiwum 7z (plik uszkodzony).").toStdString());
}

// Damage and truncation: each gives its own message, none a crash.
TEST(SevenZipReaderTest, ReportsDamagedAndIncompleteArchives)
{
    const QByteArray good = Fixture(QStringLiteral("7z_solid.7z"));
    const auto changed = [&](qsizetype at) {
        QByteArray bytes = good;
        // XOR with a nonzero value changes the byte whatever it was, which writing a fixed value
        // would not guarantee. `good` itself stays untouched.
        bytes[at] = char(bytes[at] ^ 0x55);
        return bytes;
    };
    // Twenty bytes are fewer than the 32 of the signature header. The 64 bytes below are long
    // enough, so there the signature is what fails.
    EXPECT_EQ(OpenError(good.left(20)), Prefixed("plik jest za krótki.").toStdString());
    EXPECT_EQ(OpenError(QByteArray(64, 'x')), "Plik nie jest archiwum 7z.");
    // Offsets 12 and 17 fall in the header's offset field, 22 and 27 in its size field. Both are
    // covered by the CRC stored at offset 8, so the damage is reported as such and not as a header
    // beyond the end of the file.
    for (qsizetype at = 12; at < 32; at += 5)
        EXPECT_EQ(OpenError(changed(at)),
                  Prefixed("błąd sumy kontrolnej nagłówka (plik uszkodzony lub niepełny).").toStdString());
    // A download cut short loses the header, which sits at the end.
    EXPECT_EQ(OpenError(good.left(good.size() - 1)), Prefixed("nagłówek poza końcem pliku (plik niepełny).").toStdString());
    EXPECT_EQ(OpenError(good.left(good.size() / 2)), Prefixed("nagłówek poza końcem pliku (plik niepełny).").toStdString());
    // The header is the last part of the file, so this change leaves the signature header intact
    // and breaks the CRC of the header itself.
    EXPECT_EQ(OpenError(changed(good.size() - 3)), Prefixed("błąd sumy kontrolnej nagłówka końcowego.").toStdString());

    // The packed data of the files: the decoder's message or a CRC message.
    for (const qsizetype at : {qsizetype(40), qsizetype(2000), good.size() / 2}) {
        const std::string error = ExtractError(changed(at));
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        // A changed byte may stop the decoder or merely yield wrong output that the CRC then
        // catches, so either message is accepted.
        const bool damaged = error.rfind("Archiwum 7z jest uszkodzone: ", 0) == 0;
        const bool crc = error.rfind("Błąd sumy kontrolnej pliku", 0) == 0;
        EXPECT_TRUE(damaged || crc) << at << ": " << error;
    }
    ExpectErrorMessage<EArgumentNullException>([] { TSevenZipReader reader(nullptr); },
                                               QStringLiteral("Odczyt archiwum 7z wymaga strumienia."));
}

// The callback's own exceptions pass through unchanged; the decoder's are
// reported as a damaged archive.
TEST(SevenZipReaderTest, PassesTheCallbacksExceptionsThrough)
{
    const QByteArray bytes = Fixture(QStringLiteral("7z_solid.7z"));
    // The message comes back without a prefix, so a caller can use an exception of its own to stop
    // the extraction.
    EXPECT_EQ(ExtractError(bytes, [](const TSevenZipEntry&, TStream&) { throw EAbort(QStringLiteral("Przerwano.")); }),
              "Przerwano.");
    // What counts is the type of the exception, not where it was raised: an ELzmaError thrown by
    // the callback itself also gets the prefix.
    EXPECT_EQ(ExtractError(bytes, [](const TSevenZipEntry&, TStream&) {
                  throw ELzmaError(QStringLiteral("Uszkodzone dane spakowane (LZMA)."));
              }),
              "Archiwum 7z jest uszkodzone: Uszkodzone dane spakowane (LZMA).");
}

// The stream of an entry reads front to back and cannot be written.
TEST(SevenZipReaderTest, EntryStreamsReadOnlyAndSequentially)
{
    TBytesStream archive(Fixture(QStringLiteral("7z_solid.7z")));
    TSevenZipReader reader(&archive);
    // The checks sit inside the callback and would be skipped silently if the entry were not
    // found; the flag makes that a failure.
    bool checked = false;
    reader.Extract([&](const TSevenZipEntry& entry, TStream& data) {
        if (entry.FileName() != TextCrcName)
            return;
        checked = true;
        const QString sequential = QStringLiteral("Plik z archiwum obsługuje tylko odczyt sekwencyjny.");
        char buffer[100];
        EXPECT_EQ(data.GetSize(), TextSize);
        EXPECT_EQ(data.Read(buffer, 100), 100);
        EXPECT_EQ(data.Position(), 100);
        // A seek to the position already reached is allowed, since nothing has to be skipped or
        // repeated.
        EXPECT_EQ(data.Seek(100, TSeekOrigin::soBeginning), 100);
        ExpectErrorMessage<ESevenZipError>([&] { data.Seek(0, TSeekOrigin::soBeginning); }, sequential);
        // The end is refused as well while data is left, because seeking does not read ahead.
        ExpectErrorMessage<ESevenZipError>([&] { data.Seek(0, TSeekOrigin::soEnd); }, sequential);
        ExpectErrorMessage<ESevenZipError>([&] { data.Write(buffer, 1); },
                                           QStringLiteral("Plik z archiwum jest tylko do odczytu."));
        // The refused calls have not moved the stream: after the first 100 bytes, 29994 - 100 =
        // 29894 are left.
        EXPECT_EQ(data.ReadAll().size(), TextSize - 100);
        // Now the end is the current position, so the same seek that was refused above succeeds.
        EXPECT_EQ(data.Seek(0, TSeekOrigin::soEnd), TextSize);
    });
    EXPECT_TRUE(checked);
}

TEST(SevenZipReaderTest, RecognisesTheSignatureWithoutMoving)
{
    TBytesStream archive(Fixture(QStringLiteral("7z_solid.7z")));
    // The signature is looked for at the current position, not at the start of the stream, so from
    // offset 3 it is not found. The position is put back whether the answer is yes or no.
    archive.SetPosition(3);
    EXPECT_FALSE(TSevenZipReader::IsSevenZip(&archive));
    EXPECT_EQ(archive.Position(), 3);
    archive.SetPosition(0);
    EXPECT_TRUE(TSevenZipReader::IsSevenZip(&archive));
    EXPECT_EQ(archive.Position(), 0);
    // One byte short of the six-byte signature: the answer is false, not an exception.
    TBytesStream shortStream(QByteArray("7z\xBC\xAF\x27", 5));
    EXPECT_FALSE(TSevenZipReader::IsSevenZip(&shortStream));
    EXPECT_EQ(shortStream.Position(), 0);
    // Null is answered with false here, whereas the constructor raises an exception for it.
    EXPECT_FALSE(TSevenZipReader::IsSevenZip(nullptr));
}

TEST(SevenZipReaderTest, MethodNames)
{
    // An id is matched as a whole. 0301 is only the beginning of the LZMA id and 03010100 is
    // longer than it, so both come out as unknown ids do, as hex digits in upper case (0a gives
    // 0A).
    const struct {
        const char* IdHex;
        const char* Name;
    } cases[] = {
        {"00", "Copy"},         {"21", "LZMA2"}, {"030101", "LZMA"},  {"030401", "PPMd"},
        {"040108", "Deflate"},  {"040202", "BZip2"}, {"06f10701", "AES (szyfrowanie)"},
        {"03030103", "BCJ"},    {"0303011b", "BCJ2"}, {"0a", "0A"},    {"0301", "0301"},    {"03010100", "03010100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSevenZipReader::MethodName(QByteArray::fromHex(c.IdHex)), QString::fromUtf8(c.Name)) << c.IdHex;
}

TEST(SevenZipReaderTest, EntryFileName)
{
    TSevenZipEntry entry;
    // Both kinds of slash separate folders, and a name that ends with one has an empty file name.
    for (const auto& [name, fileName] : {std::pair{"a/b\\c.json", "c.json"}, {"c.json", "c.json"}, {"dir/", ""}}) {
        entry.Name = QString::fromUtf8(name);
        EXPECT_EQ(entry.FileName(), QString::fromUtf8(fileName)) << name;
    }
}

TEST(SevenZipReaderTest, ReadsHeaderNumbers)
{
    // The values lie on both sides of each change in length: 127 is the last to fit one byte and
    // 128 the first to need two, then 0x3FFF and 0x4000, 0x1FFFFF and 0x200000. The last row uses
    // all eight extra bytes and shows their order, lowest first.
    const struct {
        const char* Hex;
        quint64 Value;
    } cases[] = {
        {"00", 0},           {"7f", 127},          {"8080", 128},       {"bfff", 0x3fff},
        {"c00040", 0x4000},  {"dfffff", 0x1fffff}, {"e0000020", 0x200000},
        {"ff0102030405060708", 0x0807060504030201ull},
    };
    for (const auto& c : cases) {
        THeaderReader reader(QByteArray::fromHex(c.Hex));
        EXPECT_EQ(reader.ReadNumber(), c.Value) << c.Hex;
        // The reader must have taken exactly the bytes of the number, or the next field would be
        // read from the wrong place.
        EXPECT_TRUE(reader.Eof()) << c.Hex;
        // Checks the test's own encoder against the same table, since the hand-made headers rely
        // on it.
        EXPECT_EQ(Number(c.Value).toHex(), QByteArray(c.Hex)) << c.Hex;
    }
    // One above the largest signed 32-bit value: a valid number for ReadNumber, but too large for
    // ReadInt.
    THeaderReader big(Number(0x80000000u));
    ExpectErrorMessage<ESevenZipError>([&] { big.ReadInt(); }, Prefixed("za duża liczba w nagłówku."));
    // The first byte, C0, announces two more bytes and only one is there.
    THeaderReader cut(QByteArray::fromHex("c000"));
    ExpectErrorMessage<ESevenZipError>([&] { cut.ReadNumber(); }, Prefixed("nagłówek jest niekompletny."));
}

// Outside data may not make the reader take unbounded time or memory:
// chains of encoded headers stop after a few levels, counts above the limit
// are refused before anything is allocated for them.
TEST(SevenZipReaderTest, LimitsWhatAHeaderCanAskFor)
{
    const QByteArray empty = QByteArray::fromHex("0100");  // a header without files
    const auto nested = [&](int levels) {
        QByteArray packed;
        QByteArray header = empty;
        for (int i = 0; i < levels; ++i) {
            // Taken before the append, so it is the place where the inner header is about to
            // start. Each round stores the header so far among the packed data and wraps it in one
            // that points to it; the reader meets the last one first and works inwards.
            const qint64 at = packed.size();
            packed += header;
            header = CopyEncodedHeader(at, header);
        }
        return Archive(packed, header);
    };
    EXPECT_EQ(OpenError(nested(2)), "");
    // The limit itself is still accepted; one level more is refused.
    EXPECT_EQ(OpenError(nested(TSevenZipReader::MaxHeaderNesting)), "");
    EXPECT_EQ(OpenError(nested(TSevenZipReader::MaxHeaderNesting + 1)),
              Prefixed("zbyt wiele zagnieżdżonych nagłówków kodowanych.").toStdString());

    const std::string tooMany = Prefixed("za dużo pozycji w nagłówku (plików, folderów lub strumieni).").toStdString();
    const std::string incomplete = Prefixed("nagłówek jest niekompletny.").toStdString();
    const QByteArray overLimit = Number(TSevenZipReader::MaxItemCount + 1);
    const QByteArray atLimit = Number(TSevenZipReader::MaxItemCount);
    // A literal joined to a QByteArray is read as a C string, so it must not contain a zero byte;
    // headers that need one are written with fromHex or with QByteArray(2, '\0').
    const struct {
        const char* What;
        QByteArray Header;
        std::string Error;
    } cases[] = {
        {"files", "\x01\x05" + overLimit + QByteArray(2, '\0'), tooMany},
        {"folders", "\x01\x04\x07\x0b" + overLimit, tooMany},
        {"packed streams", QByteArray::fromHex("01040600") + overLimit, tooMany},
        // Within the limit, a bit vector that is not there costs nothing.
        {"empty-stream bits", "\x01\x05" + atLimit + "\x0e\x02\xff\xff" + QByteArray(2, '\0'), incomplete},
        // All CRCs announced, none there.
        {"packed CRCs", QByteArray::fromHex("01040600") + atLimit + "\x0a\x01", incomplete},
        {"names", "\x01\x05\x01\x11\x05\x01" + QByteArray(4, 'x') + QByteArray(2, '\0'),
         Prefixed("nazwy plików w osobnym strumieniu nie są obsługiwane.").toStdString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenError(Archive(QByteArray(), c.Header)), c.Error) << c.What;
}

// Entries without data: the empty-file bit makes a file, its absence a
// directory, and stored attributes decide over both.
TEST(SevenZipReaderTest, TellsEmptyFilesFromDirectories)
{
    // Names are stored as UTF-16, each ended by a zero character. The bar stands for it in the
    // literal, and the last name gets its own at the end.
    const QString names = QStringLiteral("a|b|kat/c|d").replace(QLatin1Char('|'), QChar(0)) + QChar(0);
    // The leading zero byte says that the names follow right here; the "names" case of the
    // previous test has a 1 in that place and is refused.
    const QByteArray nameBytes = QByteArray(1, '\0')
        + QByteArray(reinterpret_cast<const char*>(names.utf16()), names.size() * 2);
    // Bit vectors start at the highest bit. For four files, F0 marks all as having no data and 90
    // (1001) marks a and d as empty files. The attributes are given by 30 (0011) for kat/c and d
    // only: 0x20 turns kat/c into a file although its empty-file bit is missing, and 0x10 turns d
    // into a directory although its bit is set. Their block is 0x0B = 1 + 1 + 1 + 2 * 4 bytes
    // long.
    const QByteArray header = QByteArray::fromHex("010504" "0e01f0" "0f0190") + QByteArray(1, '\x11')
        + Number(nameBytes.size()) + nameBytes + QByteArray::fromHex("150b" "0030" "00") + UInt32Le(0x20)
        + UInt32Le(0x10) + QByteArray(2, '\0');
    TBytesStream archive(Archive(QByteArray(), header));
    TSevenZipReader reader(&archive);
    const struct {
        const char* Name;
        bool IsDirectory;
    } expected[] = {{"a", false}, {"b", true}, {"kat/c", false}, {"d", true}};
    ASSERT_EQ(reader.Entries().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const TSevenZipEntry& e = reader.Entries()[i];
        EXPECT_EQ(e.Name, QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(e.IsDirectory, expected[i].IsDirectory) << expected[i].Name;
        EXPECT_FALSE(e.HasStream);
        EXPECT_EQ(e.Size, 0);
    }
    // The callback runs for entries without data too, directories included, in the order of the
    // header, and their streams are empty; only the four names remain, with kat/c reduced to c.
    QByteArray seen;
    reader.Extract([&](const TSevenZipEntry& e, TStream& data) { seen += e.FileName().toLatin1() + data.ReadAll(); });
    EXPECT_EQ(seen, QByteArray("abcd"));
}
