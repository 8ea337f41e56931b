// What keeps hostile archives from exhausting the machine: the declared size
// bounds inflation, sizes above the limit are refused before any work, a
// read's archives share one budget and one depth limit, entries may not share
// data; and ZIP64 archives are named as such instead of looking damaged.
#include "formats/uZipReader.h"

#include "tests/common/ExpectError.h"
#include "tests/formats/ZipTestSupport.h"

#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

const QString Zeros = QStringLiteral("zera.bin");
constexpr qint64 ZerosSize = 4 * 1024 * 1024;
constexpr qint64 MiB = 1024 * 1024;

}  // namespace

TEST(ZipLimits, EntryAboveTheSizeLimitIsRefusedBeforeInflating)
{
    const QByteArray bomb = Fixture(QStringLiteral("zera.zip"));
    const TZipReader plain(bomb);
    EXPECT_TRUE(plain.Extract(0, {}) == QByteArray(ZerosSize, '\0'));

    TZipLimits small;
    small.MaxEntrySize = MiB;
    const TZipReader limited(bomb, small);
    ExpectErrorMessage<EZipReaderError>(
        [&] { limited.Extract(0, {}); },
        QStringLiteral("Plik zera.bin w archiwum ZIP jest za duży: po rozpakowaniu ma 4194304 bajtów, a wczytać można "
                       "najwyżej 1048576 bajtów. Rozpakuj archiwum innym programem i wczytaj potrzebny plik osobno."));

    // A declared 4 GB under the default limit: refused at once.
    QByteArray huge = bomb;
    PutU32(huge, CentralHeader(huge, Zeros) + 24, 0xF0000000);
    ExpectErrorMessage<EZipReaderError>(
        [&] { TZipReader(huge).Extract(0, {}); },
        QStringLiteral("Plik zera.bin w archiwum ZIP jest za duży: po rozpakowaniu ma 4026531840 bajtów, a wczytać "
                       "można najwyżej 268435456 bajtów. Rozpakuj archiwum innym programem i wczytaj potrzebny plik "
                       "osobno."));
}

TEST(ZipLimits, InflatingStopsAtTheDeclaredSize)
{
    // The header claims 1000 bytes; the stream holds 4 MiB. Inflation stops
    // after 1001 bytes and the entry is damaged.
    QByteArray liar = Fixture(QStringLiteral("zera.zip"));
    PutU32(liar, CentralHeader(liar, Zeros) + 24, 1000);
    ExpectErrorMessage<EZipReaderError>(
        [&] { TZipReader(liar).Extract(0, {}); },
        QStringLiteral("Plik zera.bin w archiwum ZIP jest uszkodzony (suma kontrolna)."));

    const QByteArray bomb = Fixture(QStringLiteral("zera.zip"));
    const TZipEntry entry = TZipReader(bomb).GetEntry(0);
    QByteArray out;
    const QByteArrayView stream(bomb.constData() + EntryData(bomb, Zeros), entry.CompressedSize);
    EXPECT_EQ(InflateRaw(stream, 1000, out), TInflateStatus::TooLong);
    EXPECT_EQ(out.size(), 1000);
    EXPECT_LT(out.capacity(), 2 * MiB);
}

TEST(ZipLimits, ArchivesOfOneReadShareOneBudget)
{
    TZipLimits limits;
    limits.MaxTotalSize = 6 * MiB;
    const QString overBudget =
        QStringLiteral("Pliki archiwum ZIP razem z archiwami w nim zawartymi zajmują po rozpakowaniu ponad 6291456 "
                       "bajtów - plik zera.bin nie został rozpakowany. Rozpakuj archiwum innym programem i wczytaj "
                       "potrzebne pliki osobno.");
    const QByteArray bomb = Fixture(QStringLiteral("zera.zip"));

    const TZipReader reader(bomb, limits);
    EXPECT_EQ(reader.Extract(0, {}).size(), ZerosSize);
    ExpectErrorMessage<EZipReaderError>([&] { reader.Extract(0, {}); }, overBudget);

    // Extracted from a nested reader, the same entry counts against the
    // outer read; a fresh reader starts a fresh budget.
    const TZipReader outer(Fixture(QStringLiteral("zagniezdzone.zip")), limits);
    const TZipReader nested = outer.OpenNested(bomb);
    EXPECT_EQ(nested.Extract(0, {}).size(), ZerosSize);
    ExpectErrorMessage<EZipReaderError>([&] { outer.OpenNested(bomb).Extract(0, {}); }, overBudget);
    EXPECT_EQ(TZipReader(bomb, limits).Extract(0, {}).size(), ZerosSize);
}

TEST(ZipLimits, NestingDeeperThanTheLimitIsRefused)
{
    // An archive opened within itself again and again, as a quine would be.
    const QByteArray zip = Fixture(QStringLiteral("zagniezdzone.zip"));
    TZipLimits limits;
    limits.MaxDepth = 3;
    TZipReader reader(zip, limits);
    for (int depth = 1; depth <= 3; ++depth) {
        reader = reader.OpenNested(zip);
        EXPECT_EQ(reader.Depth(), depth);
    }
    ExpectErrorMessage<EZipReaderError>(
        [&] { reader.OpenNested(zip); },
        QStringLiteral("Archiwum ZIP jest zagnieżdżone w innych archiwach na więcej niż 3 poziomach - rozpakuj je "
                       "innym programem i wczytaj wewnętrzne archiwum osobno."));
    EXPECT_EQ(TZipLimits().MaxDepth, 8);
}

TEST(ZipLimits, EntriesThatShareOrOverlapDataAreDamage)
{
    const QByteArray zip = Fixture(QStringLiteral("zip.zip"));
    const QString xml = QStringLiteral("zaswiadczenie.xml");
    const QString csv = QStringLiteral("lista.csv");
    const QString damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");

    // Two headers pointing at one local entry.
    QByteArray shared = zip;
    PutU32(shared, CentralHeader(shared, csv) + 42, 0);
    ExpectErrorMessage<EZipReaderError>([&] { TZipReader(shared).Extract(0, {}); }, damaged);
    ExpectErrorMessage<EZipReaderError>([&] { TZipReader(shared).Extract(1, {}); }, damaged);

    // An entry whose data hold the next entry's local header.
    QByteArray overlapping = zip;
    const qint64 xmlHeader = CentralHeader(overlapping, xml);
    PutU32(overlapping, xmlHeader + 20, ReadZipUInt32(overlapping, xmlHeader + 20) + 40);
    const TZipReader reader(overlapping);
    ExpectErrorMessage<EZipReaderError>([&] { reader.Extract(0, {}); }, damaged);
    EXPECT_TRUE(reader.Extract(1, {}) == Source(csv));
}

TEST(ZipLimits, Zip64IsNamedNotTakenForDamage)
{
    const QString zip64 = QStringLiteral("Archiwa ZIP64 nie są obsługiwane.");
    // zip -fz: ZIP64 end record and sizes in the ZIP64 extra field.
    const QByteArray forced = Fixture(QStringLiteral("zip64.zip"));
    ExpectErrorMessage<EZipReaderError>([&] { TZipReader reader(forced); }, zip64);

    // The same with a plain end record: the entry's size field still points
    // to the ZIP64 extra field.
    QByteArray entryOnly = forced;
    PutU32(entryOnly, EndRecord(entryOnly) + 16, quint32(entryOnly.indexOf(QByteArrayLiteral("PK\x01\x02"))));
    ExpectErrorMessage<EZipReaderError>([&] { TZipReader reader(entryOnly); }, zip64);

    // Written to a pipe, zip puts ZIP64 sizes in the local header only; the
    // central directory is plain and the entry reads as any other.
    const TZipReader piped(Fixture(QStringLiteral("zip-potok.zip")));
    EXPECT_TRUE(piped.Extract(0, {}) == Source(QStringLiteral("zaswiadczenie.xml")));
}
