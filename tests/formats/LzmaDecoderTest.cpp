#include "formats/uLzmaDecoder.h"
#include "tests/common/ExpectError.h"
#include "tests/formats/LzmaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace LzmaTest;

namespace {

const QString Damaged = QStringLiteral("Uszkodzone dane spakowane (LZMA).");
const QString Truncated = QStringLiteral("Dane spakowane są niekompletne (nieoczekiwany koniec archiwum).");
const std::string DamagedText = Damaged.toStdString();
const std::string TruncatedText = Truncated.toStdString();
const QString EndTooEarly = QStringLiteral("Dane spakowane są niekompletne (koniec strumienia przed końcem danych).");
const QString WindowTooLarge = QStringLiteral("Za duży słownik kompresji - archiwum nie jest obsługiwane.");

TLzmaMethod MethodOf(const TManifestRow& row)
{
    return row.Name.endsWith(QLatin1String(".lzma2")) ? TLzmaMethod::lmLzma2 : TLzmaMethod::lmLzma;
}

TManifestRow Row(const QString& name)
{
    for (const TManifestRow& row : Manifest())
        if (row.Name == name)
            return row;
    ADD_FAILURE() << "no manifest row " << name.toStdString();
    return {};
}

// Decodes a whole packed buffer; the decoder reads from its own copy.
QByteArray Decode(const QByteArray& packed, TLzmaMethod method, const QByteArray& properties, qint64 size,
                  const QList<qint32>& pieces = {65536})
{
    TBytesStream source(packed);
    TLzmaDecoderStream decoder(&source, method, properties, size);
    return ReadInPieces(decoder, pieces);
}

}  // namespace

// Every stream the real tools wrote decodes to the bytes they were given,
// with its size known or unknown, and in reads of any length: matches that
// span two reads continue where they stopped.
TEST(LzmaDecoderTest, DecodesEveryFixtureOfTheRealTools)
{
    const QList<TManifestRow> rows = Manifest();
    ASSERT_GE(rows.size(), 10);
    const QList<QList<qint32>> readPatterns = {{65536}, {1}, {7, 1, 300, 4093}, {1 << 20}};
    for (const TManifestRow& row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        const QByteArray packed = PackedBytes(row);
        ASSERT_FALSE(packed.isEmpty());
        for (const qint64 size : {qint64(-1), row.Size}) {
            for (const QList<qint32>& pattern : readPatterns) {
                if (pattern.first() == 1 && row.Size > 20000 && size < 0)
                    continue;  // byte-wise once per fixture is enough
                const QByteArray plain = Decode(packed, MethodOf(row), row.Properties, size, pattern);
                EXPECT_EQ(plain.size(), row.Size);
                EXPECT_EQ(Crc32(plain), row.Crc);
            }
        }
    }
}

// A known size is read exactly; the end-of-data symbol behind it is never
// looked at, so even damage right after it goes unnoticed.
TEST(LzmaDecoderTest, KnownSizeStopsWithoutReadingTheEndMarker)
{
    const TManifestRow row = Row(QStringLiteral("xz_default.lzma"));
    QByteArray packed = PackedBytes(row);
    TBytesStream source(packed);
    TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, row.Properties, 1000);
    QByteArray buffer(4000, '\0');
    EXPECT_EQ(decoder.Read(buffer.data(), 4000), 1000);
    EXPECT_EQ(decoder.Read(buffer.data(), 4000), 0);
    EXPECT_EQ(Crc32(buffer.left(1000)), Crc32(Decode(packed, TLzmaMethod::lmLzma, row.Properties, -1).left(1000)));
}

// With an unknown size the stream ends at its end-of-data symbol: the read
// that meets it returns fewer bytes than asked, every later one nothing.
TEST(LzmaDecoderTest, UnknownSizeEndsAtTheEndMarker)
{
    const TManifestRow row = Row(QStringLiteral("py_lc4_lp0_pb4.lzma"));
    TBytesStream source(PackedBytes(row));
    TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, row.Properties, -1);
    QByteArray buffer(row.Size + 100, '\0');
    EXPECT_EQ(decoder.Read(buffer.data(), qint32(buffer.size())), row.Size);
    EXPECT_EQ(decoder.Read(buffer.data(), 10), 0);
    EXPECT_EQ(decoder.GetSize(), -1);
}

TEST(LzmaDecoderTest, EndMarkerBeforeTheKnownSizeIsIncompleteData)
{
    for (const QString& name : {QStringLiteral("xz_default.lzma"), QStringLiteral("py_empty.lzma"),
                                QStringLiteral("py_dict4k.lzma2")}) {
        SCOPED_TRACE(name.toStdString());
        const TManifestRow row = Row(name);
        TBytesStream source(PackedBytes(row));
        TLzmaDecoderStream decoder(&source, MethodOf(row), row.Properties, row.Size + 1);
        QByteArray buffer(row.Size + 1, '\0');
        ExpectErrorMessage<ELzmaError>([&] { decoder.Read(buffer.data(), qint32(buffer.size())); }, EndTooEarly);
    }
}

TEST(LzmaDecoderTest, PackedDataCutShortIsReportedNotInvented)
{
    for (const QString& name : {QStringLiteral("xz_default.lzma"), QStringLiteral("py_dict4k.lzma2"),
                                QStringLiteral("py_stored.lzma2")}) {
        SCOPED_TRACE(name.toStdString());
        const TManifestRow row = Row(name);
        const QByteArray packed = PackedBytes(row);
        // The last bytes of a stream are the end marker's and the range
        // coder's flush, which a known size never needs: the cuts go deeper.
        for (const qsizetype cut : {qsizetype(7), packed.size() / 2}) {
            const QByteArray cutShort = packed.left(packed.size() - cut);
            for (const qint64 size : {qint64(-1), row.Size})
                EXPECT_EQ(ErrorOf([&] { Decode(cutShort, MethodOf(row), row.Properties, size); }), TruncatedText)
                    << "cut " << cut << ", size " << size;
        }
    }
    // LZMA reads its first five bytes when it is made.
    TBytesStream empty;
    ExpectErrorMessage<ELzmaError>(
        [&] { TLzmaDecoderStream(&empty, TLzmaMethod::lmLzma, QByteArray::fromHex("5d00100000"), -1); }, Truncated);
}

TEST(LzmaDecoderTest, RefusesBadProperties)
{
    TBytesStream source(QByteArray(16, '\0'));
    const struct {
        TLzmaMethod Method;
        const char* PropertiesHex;
        qint64 Size;
        QString Message;
    } cases[] = {
        {TLzmaMethod::lmLzma, "5d000010", -1,
         QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (oczekiwano 5 bajtów).")},
        {TLzmaMethod::lmLzma2, "", -1, QStringLiteral("Nieprawidłowe właściwości kompresji LZMA2 (oczekiwano 1 bajtu).")},
        {TLzmaMethod::lmLzma2, "29", 100, QStringLiteral("Nieprawidłowy rozmiar słownika LZMA2.")},
        {TLzmaMethod::lmLzma, "e100100000", -1, QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (lc/lp/pb).")},
        // 40 stands for a window of 4 GiB: refused unless the size cuts it.
        {TLzmaMethod::lmLzma2, "28", -1, WindowTooLarge},
        {TLzmaMethod::lmLzma, "5dffffffff", -1, WindowTooLarge},
        // One byte above the largest window the decoder takes.
        {TLzmaMethod::lmLzma, "5d01000010", -1, WindowTooLarge},
        {TLzmaMethod::lmLzma, "5d01000010", (256 << 20) + 1, WindowTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PropertiesHex);
        source.SetPosition(0);
        ExpectErrorMessage<ELzmaError>(
            [&] { TLzmaDecoderStream(&source, c.Method, QByteArray::fromHex(c.PropertiesHex), c.Size); }, c.Message);
    }
    ExpectErrorMessage<EArgumentNullException>(
        [] { TLzmaDecoderStream(nullptr, TLzmaMethod::lmLzma2, QByteArray(1, '\0'), -1); },
        QStringLiteral("Dekompresja wymaga strumienia danych spakowanych."));
}

// The window is the declared size cut to the data, at least 4 KiB: a huge
// declared window costs nothing for a small file.
TEST(LzmaDecoderTest, WindowFollowsTheUnpackSize)
{
    const TManifestRow row = Row(QStringLiteral("py_dict64m.lzma2"));
    const QByteArray packed = PackedBytes(row);
    TBytesStream source(packed);
    {
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, row.Properties, 10);
        EXPECT_EQ(decoder.WindowSize(), 4096u);
        EXPECT_EQ(ReadInPieces(decoder).size(), 10);
    }
    source.SetPosition(0);
    {
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, row.Properties, -1);
        EXPECT_EQ(decoder.WindowSize(), 64u << 20);
        EXPECT_EQ(Crc32(ReadInPieces(decoder)), row.Crc);
    }
    source.SetPosition(0);
    {
        // Byte 40 with a known size: the window is the size.
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, QByteArray(1, '\x28'), row.Size);
        EXPECT_EQ(decoder.WindowSize(), quint32(row.Size));
        EXPECT_EQ(Crc32(ReadInPieces(decoder)), row.Crc);
    }
}

TEST(LzmaDecoderTest, LongerPropertyArraysAreAccepted)
{
    for (const QString& name : {QStringLiteral("xz_default.lzma"), QStringLiteral("py_dict4k.lzma2")}) {
        const TManifestRow row = Row(name);
        EXPECT_EQ(Crc32(Decode(PackedBytes(row), MethodOf(row), row.Properties + QByteArray(1, '\x7f'), -1)), row.Crc);
    }
}

TEST(LzmaDecoderTest, Lzma2DictionarySizes)
{
    const struct {
        quint8 Value;
        quint32 Size;
    } cases[] = {{0, 4096}, {1, 6144}, {18, 2097152}, {28, 64u << 20}, {39, 3u << 30}, {40, 0xFFFFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(TLzmaDecoderStream::Lzma2DictionarySize(c.Value), c.Size) << int(c.Value);
}

// Chunk headers that no encoder writes are damaged data, and so is a packed
// chunk whose declared packed size differs from what its symbols take.
TEST(LzmaDecoderTest, RefusesBrokenLzma2Chunks)
{
    const QByteArray good = PackedBytes(Row(QStringLiteral("py_dict4k.lzma2")));
    ASSERT_EQ(quint8(good[0]), 0xE0);  // dictionary reset, properties, state reset
    const auto withPackedSize = [&](int delta) {
        QByteArray bytes = good;
        const int packed = ((quint8(bytes[3]) << 8) | quint8(bytes[4])) + delta;
        bytes[3] = char(packed >> 8);
        bytes[4] = char(packed & 0xFF);
        return bytes;
    };
    const struct {
        const char* What;
        QByteArray Packed;
    } cases[] = {
        {"stored chunk without a dictionary reset first", QByteArray::fromHex("020000") + "x" + QByteArray(1, '\0')},
        {"packed chunk without properties first", QByteArray::fromHex("800000000a") + QByteArray(16, '\0')},
        {"state reset without properties first", QByteArray::fromHex("a00000000a") + QByteArray(16, '\0')},
        {"properties without a dictionary reset first", QByteArray::fromHex("c00000000a5d") + QByteArray(16, '\0')},
        {"control byte 3", QByteArray::fromHex("03")},
        {"lc + lp above 4", QByteArray::fromHex("e00000000a") + QByteArray(1, char(3 + 9 * 2)) + QByteArray(16, '\0')},
        {"declared packed size one byte larger", withPackedSize(1)},
        {"declared packed size one byte smaller", withPackedSize(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ErrorOf([&] { Decode(c.Packed, TLzmaMethod::lmLzma2, QByteArray(1, '\0'), -1); }), DamagedText);
    }
}

TEST(LzmaDecoderTest, RefusesABadRangeCoderStart)
{
    const TManifestRow row = Row(QStringLiteral("xz_default.lzma"));
    QByteArray packed = PackedBytes(row);
    packed[0] = 1;
    TBytesStream source(packed);
    ExpectErrorMessage<ELzmaError>([&] { TLzmaDecoderStream(&source, TLzmaMethod::lmLzma, row.Properties, -1); },
                                   Damaged);
}

// The decoded stream reads front to back only: asking where it is works,
// moving it does not, and it cannot be written.
TEST(LzmaDecoderTest, SeeksOnlyWithoutMoving)
{
    const TManifestRow row = Row(QStringLiteral("py_dict4k.lzma2"));
    TBytesStream source(PackedBytes(row));
    TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, row.Properties, row.Size);
    const QString sequential = QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny.");
    EXPECT_EQ(decoder.Seek(0, TSeekOrigin::soBeginning), 0);
    char buffer[100];
    ASSERT_EQ(decoder.Read(buffer, 100), 100);
    EXPECT_EQ(decoder.Position(), 100);
    EXPECT_EQ(decoder.Seek(100, TSeekOrigin::soBeginning), 100);
    ExpectErrorMessage<ELzmaError>([&] { decoder.Seek(0, TSeekOrigin::soBeginning); }, sequential);
    ExpectErrorMessage<ELzmaError>([&] { decoder.Seek(10, TSeekOrigin::soCurrent); }, sequential);
    ExpectErrorMessage<ELzmaError>([&] { decoder.Seek(0, TSeekOrigin::soEnd); }, sequential);
    ExpectErrorMessage<ELzmaError>([&] { decoder.Write(buffer, 1); },
                                   QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
    ReadInPieces(decoder);
    EXPECT_EQ(decoder.Seek(0, TSeekOrigin::soEnd), row.Size);
    EXPECT_EQ(decoder.GetSize(), row.Size);
}

TEST(LzmaDecoderTest, MethodCaptions)
{
    EXPECT_EQ(LzmaMethodCaption(TLzmaMethod::lmLzma), QStringLiteral("LZMA"));
    EXPECT_EQ(LzmaMethodCaption(TLzmaMethod::lmLzma2), QStringLiteral("LZMA2"));
    EXPECT_THROW(LzmaMethodCaption(static_cast<TLzmaMethod>(7)), ERangeError);
}
