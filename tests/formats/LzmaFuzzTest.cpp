// A bounded, deterministic fuzz run of the decoder and the 7z reader: the
// fixtures of the real tools with bytes flipped, bits flipped, runs
// overwritten and the end cut off, thousands of variants in all. Every
// variant must end in a result or in one of our exceptions; the sanitizers
// of the test build turn any overrun, leak or undefined behaviour into a
// failure, and a std::bad_alloc (a size taken from damaged data) fails too.
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"
#include "tests/formats/LzmaTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace LzmaTest;

namespace {

// Large enough for every fixture; damaged data that claims to be larger is
// cut here, since a stream may legitimately inflate far beyond its input.
constexpr qint64 OutputLimit = 4 << 20;

class TMutator {
public:
    explicit TMutator(quint32 seed) : FRandom(seed) {}

    // One variant of `data`, its changes confined to [from, to).
    QByteArray Mutate(const QByteArray& data, qsizetype from, qsizetype to)
    {
        QByteArray bytes = data;
        if (to <= from)
            return bytes;
        const auto at = [&] { return qsizetype(Below(quint32(to - from))) + from; };
        switch (Below(5)) {
        case 0:
            bytes[at()] = char(bytes[at()] ^ char(1 + Below(255)));
            break;
        case 1: {
            const qsizetype p = at();
            bytes[p] = char(bytes[p] ^ char(1 << Below(8)));
            break;
        }
        case 2:
            for (int i = 0, n = 1 + int(Below(3)); i < n; ++i)
                bytes[at()] = char(Below(256));
            break;
        case 3: {
            const qsizetype p = at();
            const qsizetype n = std::min<qsizetype>(1 + Below(8), to - p);
            for (qsizetype i = 0; i < n; ++i)
                bytes[p + i] = Below(2) ? '\xFF' : '\0';
            break;
        }
        default:
            bytes.truncate(at());
            break;
        }
        return bytes;
    }

    quint32 Below(quint32 n) { return std::uniform_int_distribution<quint32>(0, n - 1)(FRandom); }

private:
    std::mt19937 FRandom;
};

quint32 LoadUInt32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

void StoreUInt32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Puts right both CRCs of the signature header after the header changed, so
// that the damage reaches the header parser instead of the CRC check.
QByteArray Resigned(QByteArray bytes, qsizetype headerAt)
{
    const qint64 headerSize = bytes.size() - headerAt;
    for (int i = 0; i < 8; ++i)
        bytes[20 + i] = char((quint64(headerSize) >> (8 * i)) & 0xFF);
    StoreUInt32(bytes, 28, Crc32(bytes.mid(headerAt)));
    StoreUInt32(bytes, 8, Crc32(bytes.mid(12, 20)));
    return bytes;
}

// Opens and extracts one archive variant; false when something other than
// our own exception escaped.
bool TryArchive(const QByteArray& bytes, std::string& escaped)
{
    try {
        TBytesStream archive(bytes);
        TSevenZipReader reader(&archive);
        reader.Extract([](const TSevenZipEntry&, TStream& data) { ReadInPieces(data, {4096, 1, 777}, OutputLimit); });
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        escaped = e.what();
        return false;
    }
    return true;
}

bool TryDecode(const QByteArray& packed, TLzmaMethod method, const QByteArray& properties, qint64 size,
               std::string& escaped)
{
    try {
        TBytesStream source(packed);
        TLzmaDecoderStream decoder(&source, method, properties, size);
        ReadInPieces(decoder, {65536, 3, 1000}, OutputLimit);
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        escaped = e.what();
        return false;
    }
    return true;
}

}  // namespace

TEST(LzmaFuzzTest, DamagedArchivesGiveErrorsNeverCrashes)
{
    const struct {
        const char* Name;
        int Variants;
    } fixtures[] = {
        {"7z_whitelist.7z", 1500}, {"7z_solid.7z", 300},       {"7z_plain_header.7z", 300},
        {"7z_copy.7z", 200},       {"7z_folders.7z", 300},     {"7z_lzma_lc8_lp4.7z", 200},
        {"7z_mt_resets.7z", 100},  {"7z_bcj2.7z", 200},        {"7z_aes.7z", 100},
    };
    int variants = 0;
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.Name);
        const QByteArray good = Fixture(QString::fromLatin1(f.Name));
        ASSERT_GT(good.size(), 32);
        const qsizetype headerAt = 32 + qsizetype(LoadUInt32(good, 12));
        TMutator mutator(Crc32(good));
        for (int i = 0; i < f.Variants; ++i) {
            // Half anywhere in the file, half in the header with its CRCs
            // put right again.
            const bool header = i % 2 == 1;
            QByteArray bytes = header ? Resigned(mutator.Mutate(good, headerAt, good.size()), headerAt)
                                      : mutator.Mutate(good, 0, good.size());
            std::string escaped;
            ASSERT_TRUE(TryArchive(bytes, escaped)) << "variant " << i << ": " << escaped;
            ++variants;
        }
    }
    EXPECT_GE(variants, 3000);
}

TEST(LzmaFuzzTest, DamagedStreamsGiveErrorsNeverCrashes)
{
    int variants = 0;
    for (const TManifestRow& row : Manifest()) {
        SCOPED_TRACE(row.Name.toStdString());
        const QByteArray good = PackedBytes(row);
        const TLzmaMethod method = row.Name.endsWith(QLatin1String(".lzma2")) ? TLzmaMethod::lmLzma2 : TLzmaMethod::lmLzma;
        TMutator mutator(Crc32(good));
        for (int i = 0; i < 150; ++i) {
            const QByteArray bytes = mutator.Mutate(good, 0, good.size());
            std::string escaped;
            const bool largeWindow = row.Name.contains(QLatin1String("64m"));
            ASSERT_TRUE(TryDecode(bytes, method, row.Properties, i % 2 || largeWindow ? row.Size : -1, escaped))
                << "variant " << i << ": " << escaped;
            ++variants;
        }
    }
    // Noise under every lc/lp/pb combination and window code.
    TMutator noise(12345);
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes(1 + int(noise.Below(3000)), '\0');
        for (char& c : bytes)
            c = char(noise.Below(256));
        if (i % 4 == 0)
            bytes[0] = 0;  // lets LZMA past its range-coder start
        const bool lzma2 = i % 2 == 1;
        // Mostly windows up to 8 MiB: a large window costs the sanitizer time
        // for every fresh allocation, and adds nothing to the test.
        const QByteArray properties = lzma2 ? QByteArray(1, char(i % 50 == 1 ? 40 : noise.Below(23)))
                                            : QByteArray(1, char(noise.Below(225))) + QByteArray::fromHex("00000100");
        std::string escaped;
        ASSERT_TRUE(TryDecode(bytes, lzma2 ? TLzmaMethod::lmLzma2 : TLzmaMethod::lmLzma, properties,
                              i % 3 ? -1 : qint64(noise.Below(100000)), escaped))
            << "noise " << i << ": " << escaped;
        ++variants;
    }
    EXPECT_GE(variants, 2000);
}
