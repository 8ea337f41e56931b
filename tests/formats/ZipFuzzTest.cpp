// A bounded, repeatable fuzz run of the ZIP reader: thousands of variants of
// the tool-made archives with bytes flipped, overwritten with the values that
// break size and offset fields, or cut off. Under AddressSanitizer and
// UndefinedBehaviorSanitizer every variant must end in an entry, an
// EZipReaderError or nothing; any other exception or a crash fails the run.
#include "formats/uZipReader.h"

#include "tests/formats/ZipTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <random>

using namespace ZipTest;

namespace {

struct TFixture {
    QString File;
    QString Password;
    // Each extraction of an AES entry derives its keys anew (PBKDF2, 1000
    // rounds): those archives get fewer variants to keep the run short.
    int Variants = 300;
};

// Deterministic: the same variants on every run and every machine (the
// engine's sequence is fixed by the standard; no distributions are used).
class TMutator {
public:
    explicit TMutator(quint32 seed) : FEngine(seed) {}

    QByteArray Mutate(const QByteArray& zip)
    {
        QByteArray v = zip;
        const int edits = 1 + int(Next(4));
        for (int e = 0; e < edits && !v.isEmpty(); ++e) {
            const qint64 pos = Position(v);
            switch (Next(6)) {
            case 0:
            case 1:
                v[pos] = char(v[pos] ^ char(1u << Next(8)));
                break;
            case 2:
                v[pos] = char(Next(256));
                break;
            case 3: {
                // Values that break counts, sizes and offsets.
                static const quint32 Nasty[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                                0xFFFFFFFF};
                const quint32 value = Nasty[Next(std::size(Nasty))];
                for (int i = 0; i < 4 && pos + i < v.size(); ++i)
                    v[pos + i] = char((value >> (8 * i)) & 0xFF);
                break;
            }
            case 4:
                v.truncate(Next(quint32(v.size())));
                break;
            default:
                v.remove(pos, 1 + Next(64));
                break;
            }
        }
        return v;
    }

private:
    quint32 Next(quint32 bound) { return bound ? quint32(FEngine() % bound) : 0; }
    // Half of the edits go to the last 512 bytes, where the central directory
    // and the end record are.
    qint64 Position(const QByteArray& v)
    {
        if (Next(2) == 0 && v.size() > 512)
            return v.size() - 512 + Next(512);
        return Next(quint32(v.size()));
    }

    std::mt19937 FEngine;
};

}  // namespace

TEST(ZipFuzz, DamagedVariantsOfEveryArchiveNeverCrash)
{
    const TFixture fixtures[] = {
        {QStringLiteral("zip.zip"), {}},
        {QStringLiteral("zip-haslo.zip"), PassPolish},
        {QStringLiteral("zip-potok.zip"), {}},
        {QStringLiteral("zip64.zip"), {}},
        {QStringLiteral("7z.zip"), {}},
        {QStringLiteral("7z-zipcrypto.zip"), PassAscii},
        {QStringLiteral("7z-aes128.zip"), PassAscii, 60},
        {QStringLiteral("7z-aes192.zip"), PassAscii, 60},
        {QStringLiteral("7z-aes256.zip"), PassAscii, 60},
        {QStringLiteral("7z-bzip2.zip"), {}},
        {QStringLiteral("bsdtar.zip"), {}},
        {QStringLiteral("bsdtar-aes128.zip"), PassPolish, 60},
        {QStringLiteral("bsdtar-aes256.zip"), PassPolish, 60},
        {QStringLiteral("bsdtar-zipcrypto.zip"), PassPolish},
        {QStringLiteral("cp852.zip"), {}},
        {QStringLiteral("zagniezdzone.zip"), {}},
        {QStringLiteral("zera.zip"), {}},
    };
    // Small limits keep each variant cheap; the bounds themselves are
    // exercised as well.
    TZipLimits limits;
    limits.MaxEntrySize = 512 * 1024;
    limits.MaxTotalSize = 4 * 1024 * 1024;
    limits.MaxDepth = 2;

    TMutator mutator(20240506);
    int opened = 0, extracted = 0, refused = 0;
    for (const TFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.File.toStdString());
        const QByteArray zip = Fixture(fixture.File);
        ASSERT_FALSE(zip.isEmpty());
        for (int n = 0; n < fixture.Variants; ++n) {
            const QByteArray variant = mutator.Mutate(zip);
            try {
                const TZipReader reader(variant, limits);
                ++opened;
                for (int i = 0; i < reader.Count(); ++i) {
                    try {
                        const TZipEntry entry = reader.GetEntry(i);
                        const QByteArray data = reader.Extract(i, fixture.Password);
                        EXPECT_EQ(data.size(), entry.IsDirectory ? 0 : entry.Size);
                        ++extracted;
                        if (TZipReader::IsZip(data))
                            reader.OpenNested(data).Count();
                    } catch (const EZipReaderError&) {
                        ++refused;
                    }
                }
            } catch (const EZipReaderError&) {
                ++refused;
            }
        }
    }
    // The run reached past the directory into the entries, both ways.
    EXPECT_GT(opened, 1000);
    EXPECT_GT(extracted, 1000);
    EXPECT_GT(refused, 1000);
}
