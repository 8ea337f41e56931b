// The flat-file reader: the JSON grammar and its error offsets, what each
// member feeds, the hash of every byte read, limits on what outside data may
// make it collect, and the archive routine on archives packed by 7z.
#include "transfers/uWhiteListFlatFile.h"
#include "tests/common/ExpectError.h"
#include "tests/transfers/WhiteListTestSupport.h"

namespace {

QString H(int i) { return WhiteListHash(QStringLiteral("klucz %1").arg(i), 1); }

// A mask has 26 characters. The eight digits after the first two, 10901014, are the bank number
// under which the store finds it.
const QString MaskA = QStringLiteral("6110901014YYYYXXXXXXXXYYYY");

// Keeps the builder alive next to the returned hash, so a test can ask it what the parser fed in.
struct TParsed {
    QString Hash;
    TWhiteListStoreBuilder Builder;
};

// Errors of the parser pass through to the caller; ParseError below turns them into text.
std::unique_ptr<TParsed> ParseBytes(const QByteArray& json, const TWhiteListReadProgress& progress = {})
{
    auto parsed = std::make_unique<TParsed>();
    TBytesStream stream(json);
    parsed->Hash = TWhiteListFlatFileParser::Parse(&stream, &parsed->Builder, progress);
    return parsed;
}

// Only the list's own errors become text; another exception type fails the test. The marker
// returned when nothing was thrown equals no real message, so a missing error shows up in the
// comparison.
QString ErrorOfMask(TWhiteListStoreBuilder& b, const QString& mask)
{
    try {
        b.AddMask(mask);
    } catch (const EWhiteListError& e) {
        return e.message();
    }
    return QStringLiteral("<bez błędu>");
}

QString ParseError(const QByteArray& json)
{
    try {
        ParseBytes(json);
    } catch (const EWhiteListError& e) {
        return e.message();
    }
    return QStringLiteral("<bez błędu>");
}

TEST(WhiteListFlatFileParserTest, FeedsEachSectionAndHashesEveryByte)
{
    TFlatFileContent c;
    // The third entry is the first one in upper case. It is accepted and counted, so the count
    // expected below is 3: the builder counts entries as they are read, not distinct hashes.
    c.Active = {H(1), H(2), H(1).toUpper()};
    c.Exempt = {H(3)};
    c.Masks = {MaskA};
    // Members the reader does not know, with nested objects and arrays, even
    // ones named like the sections: only the outer object's members count.
    c.Extra = ",\n \"inne\": {\"skrotyPodatnikowCzynnych\": [\"nie-skrot\"], \"x\": [1, 2.5e3, true, null, {\"a\": []}]},"
              " \"lista\": [[\"a\"], {}], \"liczba\": -12";
    // Kept in a variable so that the expected hash is taken over exactly the bytes the parser
    // read.
    const QByteArray json = c.Json();
    const auto p = ParseBytes(json);
    EXPECT_EQ(p->Hash, Sha512Hex(json));
    EXPECT_EQ(p->Builder.SourceHash(), p->Hash);
    EXPECT_EQ(p->Builder.FileDate(), QDate(2024, 1, 15));
    EXPECT_EQ(p->Builder.Transformations(), 3);
    // Had the nested section been read as a real one, "nie-skrot" would have been refused as an
    // invalid hash before this count.
    EXPECT_EQ(p->Builder.GetCount(wssActive), 3);
    EXPECT_EQ(p->Builder.GetCount(wssExempt), 1);
    EXPECT_EQ(p->Builder.MaskCount(), 1);
}

TEST(WhiteListFlatFileParserTest, AcceptsByteOrderMarkOrderNumbersAndEscapes)
{
    // Sections before the header, the header's values as bare numbers, an
    // escaped digit in the date, and an empty mask list.
    const QByteArray json = "\xEF\xBB\xBF{\"maski\":[],\"skrotyPodatnikowCzynnych\":[\"" + H(5).toUtf8()
                            + "\"],\"naglowek\":{\"liczbaTransformacji\":5000,\"dataGenerowaniaDanych\":\"2024011\\u0035\","
                              "\"schemat\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u017c\"}}\r\n\t ";
    const auto p = ParseBytes(json);
    EXPECT_EQ(p->Hash, Sha512Hex(json));  // the signature stays in the hash
    EXPECT_EQ(p->Builder.FileDate(), QDate(2024, 1, 15));
    EXPECT_EQ(p->Builder.Transformations(), 5000);
    EXPECT_EQ(p->Builder.GetCount(wssActive), 1);
    EXPECT_EQ(p->Builder.MaskCount(), 0);

    // A date given as a number works as well.
    EXPECT_EQ(ParseBytes("{\"naglowek\":{\"dataGenerowaniaDanych\":20240116,\"liczbaTransformacji\":\" 2 \"}}")
                  ->Builder.FileDate(),
              QDate(2024, 1, 16));
}

TEST(WhiteListFlatFileParserTest, RefusesFaultsWithTheirOffset)
{
    // The outer object is left open on purpose: each case adds its own tail, and an offset of h +
    // n points at the byte n of that tail.
    const QByteArray header = "{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":\"1\"}";
    const qsizetype h = header.size();
    struct TCase {
        QByteArray Json;
        qint64 Offset;  // -1: the end (header checks come after the whole stream)
        QString Detail;
    };
    // Offsets name the byte at which reading failed, after skipped blanks. In the tail ,"a" 1} the
    // comma is h, the name takes h + 1 to h + 3, the blank is h + 4, so the 1 found in place of a
    // colon is at h + 5. When data ends too early, the offset is the total length.
    const TCase cases[] = {
        {"  [1]", 2, QStringLiteral("oczekiwano obiektu JSON.")},
        {"", 0, QStringLiteral("oczekiwano obiektu JSON.")},
        {header + ",}", h + 1, QStringLiteral("oczekiwano tekstu.")},
        {header + "} x", h + 2, QStringLiteral("nieoczekiwane dane po końcu obiektu JSON.")},
        {header + ",\"a\" 1}", h + 5, QStringLiteral("oczekiwano znaku \":\".")},
        {header + ",\"a\":1 2}", h + 7, QStringLiteral("oczekiwano przecinka lub końca obiektu.")},
        {header + ",\"a\":[1 2]}", h + 8, QStringLiteral("oczekiwano przecinka lub końca tablicy.")},
        {header + ",\"a\":]}", h + 5, QStringLiteral("oczekiwano wartości.")},
        {header + ",\"a\":\"\\x\"}", h + 7, QStringLiteral("nieprawidłowa sekwencja w tekście.")},
        {header + ",\"a\":\"\\u12g4\"}", h + 10, QStringLiteral("nieprawidłowy znak \\u w tekście.")},
        {header + ",\"a\":[1,", h + 8, QStringLiteral("nieoczekiwany koniec danych.")},
        {header + ",\"a\":\"abc", h + 9, QStringLiteral("nieoczekiwany koniec danych.")},
        {"{\"naglowek\":{\"dataGenerowaniaDanych\":\"2024-01-15\",\"liczbaTransformacji\":\"1\"}}", -1,
         QStringLiteral("brak lub nieprawidłowa data generowania danych w nagłówku.")},
        {"{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":\"zero\"}}", -1,
         QStringLiteral("brak lub nieprawidłowa liczba transformacji w nagłówku.")},
        {"{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\"}}", -1,
         QStringLiteral("brak lub nieprawidłowa liczba transformacji w nagłówku.")},
    };
    // An offset of -1 is replaced by the length of the text, because a missing or bad header is
    // reported only once everything has been read.
    for (const TCase& c : cases)
        EXPECT_EQ(ParseError(c.Json).toStdString(),
                  QStringLiteral("Nieprawidłowy plik płaski (bajt %1): %2").arg(c.Offset < 0 ? c.Json.size() : c.Offset).arg(c.Detail).toStdString())
            << c.Json.toStdString();
}

TEST(WhiteListFlatFileParserTest, BuilderFaultsPassThrough)
{
    TFlatFileContent c;
    // The builder refuses the entry, and its message arrives as it is, without the prefix and byte
    // offset the parser puts on its own errors.
    c.Active = {QStringLiteral("abc")};
    EXPECT_EQ(ParseError(c.Json()), QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"abc\"."));
    ExpectErrorMessage<EArgumentNullException>(
        [] { TWhiteListFlatFileParser::Parse(nullptr, nullptr, {}); },
        QStringLiteral("Odczyt pliku płaskiego wymaga strumienia i budowniczego pliku danych."));
}

// Outside data may not make the reader collect or recurse without bound;
// values nobody uses are read past however long they are.
TEST(WhiteListFlatFileParserTest, LimitsWhatOutsideDataMayCost)
{
    TFlatFileContent c;
    // 3 << 20 is 3145728 bytes, three times the text limit of 1048576. It passes because the value
    // of an unknown member is skipped, not collected.
    c.Extra = ",\"opis\":\"" + QByteArray(3 << 20, 'a') + "\"";
    EXPECT_EQ(ParseBytes(c.Json())->Builder.FileDate(), QDate(2024, 1, 15));

    // A member's name has to be collected to be compared, so here the limit does apply: one byte
    // over it is refused.
    const QByteArray longName = "{\"" + QByteArray(TWhiteListFlatFileParser::MaxTextLength + 1, 'n') + "\":1}";
    EXPECT_TRUE(ParseError(longName).endsWith(QStringLiteral("zbyt długi tekst (ponad 1048576 bajtów).")))
        << ParseError(longName).toStdString();

    // None of the brackets is closed, so the depth limit must strike before the end of data is
    // reached, and before the recursion exhausts the stack.
    c.Extra = ",\"x\":" + QByteArray(100000, '[');
    EXPECT_TRUE(ParseError(c.Json()).endsWith(QStringLiteral("zbyt głęboko zagnieżdżone dane.")));

    // Masks stay in memory until the store is written: their number is capped.
    TWhiteListStoreBuilder b;
    // The number is padded with zeros to 16 digits, which with the ten leading ones gives 26
    // characters. Each i yields a different mask, so the loop fills the builder exactly to its
    // limit.
    for (int i = 0; i < TWhiteListStoreBuilder::MaxMasks; ++i)
        b.AddMask(QStringLiteral("6110901014%1").arg(i, 16, 10, QLatin1Char('0')));
    b.AddMask(QStringLiteral("6110901014%1").arg(7, 16, 10, QLatin1Char('0')));  // a known one is no new one
    // Sixteen nines are above every number used in the loop, so this mask is a new one and the
    // first beyond the limit.
    EXPECT_EQ(ErrorOfMask(b, QStringLiteral("61109010149999999999999999")),
              QStringLiteral("Plik płaski zawiera zbyt wiele masek rachunków wirtualnych (ponad 1000000)."));
}

TEST(WhiteListFlatFileParserTest, ProgressSeesEveryBlockAndCanStop)
{
    TFlatFileContent c;
    for (int i = 0; i < 20000; ++i)  // about 2.6 MB: three blocks
        c.Active << H(i);
    const QByteArray json = c.Json();
    QList<qint64> seen;
    // The argument is the running total of bytes read, not the size of the block: it starts at
    // BufferSize and ends at the length of the whole text. Returning false lets the reading go on.
    ParseBytes(json, [&](qint64 done) {
        seen << done;
        return false;
    });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], TWhiteListFlatFileParser::BufferSize);
    EXPECT_EQ(seen.last(), json.size());

    // The first report already exceeds 1000 bytes, so returning true there stops the parser, which
    // signals it with the exception for a cancelled download.
    ExpectErrorMessage<EWhiteListCancelled>([&] { ParseBytes(json, [](qint64 done) { return done > 1000; }); },
                                            QStringLiteral("Pobieranie wykazu przerwane."));
}

TEST(WhiteListFlatFileParserTest, ChecksumText)
{
    const QString h = H(1);
    // A SHA-512 sum is 128 hex digits. Leading blanks are skipped, the sum is returned in lower
    // case, and what follows the next blank, such as a file name, is ignored.
    EXPECT_EQ(TWhiteListFlatFile::ChecksumFromText(h.toUpper() + QStringLiteral(" *20240115.json\n")), h);
    EXPECT_EQ(TWhiteListFlatFile::ChecksumFromText(QStringLiteral("\n ") + h + QStringLiteral("\tplik")), h);
    // One digit short of 128 gives an empty text, not an exception, so the caller has to check for
    // it.
    EXPECT_EQ(TWhiteListFlatFile::ChecksumFromText(h.left(127)), QString());
    EXPECT_EQ(TWhiteListFlatFile::ChecksumFromText(QString()), QString());
}

// Dir is declared first because the paths of Archive and Target are built from it when the fixture
// is constructed.
class WhiteListArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Archive = Dir.filePath(QStringLiteral("wykaz.7z"));
    QString Target = Dir.filePath(QStringLiteral("20240115.qirwl"));

    // Builds equal content on each call, so a test can call it again to compute the hash or size
    // of what was packed.
    TFlatFileContent Sample() const
    {
        TFlatFileContent c;
        c.Active = {H(1), H(2)};
        c.Exempt = {H(3)};
        c.Masks = {MaskA};
        return c;
    }
    // A null expected day, the default, turns the check of the day off. Errors other than the
    // list's own are not caught and fail the test.
    QString ProcessError(const QDate& expected = QDate())
    {
        try {
            TWhiteListFlatFile::ProcessArchiveFile(Archive, Target, expected, {});
        } catch (const EWhiteListError& e) {
            return e.message();
        }
        return QStringLiteral("<bez błędu>");
    }
};

TEST_F(WhiteListArchiveTest, TurnsAnArchiveIntoTheStore)
{
    ASSERT_TRUE(PackFlatFile(Archive, Sample()));
    QList<TWhiteListProgress> reports;
    const TWhiteListFileInfo info =
        TWhiteListFlatFile::ProcessArchiveFile(Archive, Target, QDate(2024, 1, 15),
                                               [&](const TWhiteListProgress& p, bool&) { reports << p; });
    EXPECT_EQ(info.ActiveCount, 2);
    EXPECT_EQ(info.ExemptCount, 1);
    EXPECT_EQ(info.MaskCount, 1);
    EXPECT_EQ(info.SourceHash, Sha512Hex(Sample().Json()));
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports.first().Stage, wlsExtract);
    // The total is the size of the unpacked JSON, not of the archive, so progress is measured
    // against what the parser will read.
    EXPECT_EQ(reports.first().Total, Sample().Json().size());
    EXPECT_EQ(reports.last().Stage, wlsSave);

    // The file is opened afresh from disk, which shows that the finished store is usable without
    // the builder that made it.
    TWhiteListStore store(Target);
    TWhiteListSection section;
    EXPECT_TRUE(store.Find(H(3), section));
    EXPECT_EQ(section, wssExempt);
    EXPECT_EQ(store.MasksForBank(QStringLiteral("10901014")), QStringList{MaskA});
}

TEST_F(WhiteListArchiveTest, FindsUpperCaseNamesAndHashes)
{
    const QByteArray json = Sample().Json();
    // Both members are found by their endings whatever the case, and the sum still matches when
    // written in upper case.
    ASSERT_TRUE(Pack7z(Archive, {{QStringLiteral("X.JSON"), json},
                                 {QStringLiteral("X.JSON.SHA512SUM"), Sha512Hex(json).toUpper().toUtf8() + "  X.JSON\n"}}));
    EXPECT_EQ(TWhiteListFlatFile::ProcessArchiveFile(Archive, Target, QDate(), {}).ActiveCount, 2);
}

TEST_F(WhiteListArchiveTest, RefusesIncompleteOrForeignArchives)
{
    const QByteArray json = Sample().Json();
    const QString noJson = QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json).");
    const QString noSum = QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum).");
    struct TCase {
        QMap<QString, QByteArray> Files;
        QString Message;
    };
    // In the third case the sum itself is right, but 4096 blanks make the file too long to be
    // accepted as a checksum file, so it counts as missing. In the last one the sum is well formed
    // but was taken over the JSON plus one blank, so only the comparison can refuse it.
    const TCase cases[] = {
        {{{QStringLiteral("a.json.sha512sum"), ChecksumLine(json, QStringLiteral("a.json"))}}, noJson},
        {{{QStringLiteral("a.json"), json}}, noSum},
        {{{QStringLiteral("a.json"), json},
          {QStringLiteral("a.json.sha512sum"), ChecksumLine(json, QStringLiteral("a.json")) + QByteArray(4096, ' ')}},
         noSum},
        {{{QStringLiteral("a.json"), json}, {QStringLiteral("a.json.sha512sum"), "brak sumy\n"}}, noSum},
        {{{QStringLiteral("a.json"), json},
          {QStringLiteral("a.json.sha512sum"), ChecksumLine(json + " ", QStringLiteral("a.json"))}},
         QStringLiteral("Suma kontrolna SHA-512 pliku płaskiego jest niezgodna z plikiem .sha512sum - plik jest uszkodzony.")},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Pack7z(Archive, c.Files));
        EXPECT_EQ(ProcessError(), c.Message);
        // Checked in each round, as a store left behind by a refused archive would later be taken
        // for good data.
        EXPECT_FALSE(QFile::exists(Target));
    }
}

TEST_F(WhiteListArchiveTest, ChecksTheDayOnlyWhenOneIsExpected)
{
    ASSERT_TRUE(PackFlatFile(Archive, Sample()));
    // The same archive is refused for the 16th and, a few lines below, accepted with no day given,
    // so only the expected day makes the difference.
    EXPECT_EQ(ProcessError(QDate(2024, 1, 16)),
              QStringLiteral("Plik płaski zawiera dane z dnia 2024-01-15 zamiast 2024-01-16."));
    EXPECT_FALSE(QFile::exists(Target));
    EXPECT_EQ(ProcessError(), QStringLiteral("<bez błędu>"));
    EXPECT_TRUE(QFile::exists(Target));
}

TEST_F(WhiteListArchiveTest, CancelledOrDamagedLeavesThePreviousStore)
{
    TFlatFileContent big = Sample();
    // The content must be longer than one block; otherwise Done would never exceed BufferSize and
    // the cancellation below would not happen.
    for (int i = 0; i < 20000; ++i)
        big.Active << H(i);
    ASSERT_TRUE(PackFlatFile(Archive, big));
    // A plain marker stands in for the earlier store: it is only compared byte for byte, never
    // opened.
    WriteFile(Target, "poprzedni");
    ExpectErrorMessage<EWhiteListCancelled>(
        [&] {
            // The first block passes and a later report cancels, so the work is broken off when
            // part of the data has already been handled.
            TWhiteListFlatFile::ProcessArchiveFile(Archive, Target, QDate(), [](const TWhiteListProgress& p, bool& cancel) {
                cancel = p.Done > TWhiteListFlatFileParser::BufferSize;
            });
        },
        QStringLiteral("Pobieranie wykazu przerwane."));
    EXPECT_EQ(ReadFile(Target), QByteArray("poprzedni"));
    // The two files are the archive and the untouched target.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left

    // A byte flipped in the packed data: the decoder or the CRC catches it.
    QByteArray bytes = ReadFile(Archive);
    // Flipping a single bit is certain to change the byte, whatever its value was.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    WriteFile(Archive, bytes);
    // Only the start is compared, since the rest of the message depends on which check notices the
    // damage first.
    EXPECT_TRUE(ProcessError().startsWith(QStringLiteral("Archiwum pliku płaskiego jest uszkodzone: ")))
        << ProcessError().toStdString();
    EXPECT_EQ(ReadFile(Target), QByteArray("poprzedni"));

    WriteFile(Archive, "to nie jest archiwum");
    EXPECT_TRUE(ProcessError().startsWith(QStringLiteral("Archiwum pliku płaskiego jest uszkodzone: ")));
    // A file that can't be opened gets a message of its own with the path, so it isn't mistaken
    // for a damaged archive.
    QFile::remove(Archive);
    EXPECT_TRUE(ProcessError().startsWith(QStringLiteral("Nie można otworzyć archiwum pliku płaskiego ") + Archive));
}

}  // namespace
