/*
 * Runs the e-ZLA readers from whole files down to single helpers: fixtures go through
 * ReadEzlaFile, while literal strings and bytes go straight to the CSV splitter, the decoder and
 * the in-memory reader. Two kinds of failure are told apart throughout. Damage confined to a row
 * or an archive entry comes back as a document with Problem set, and a source that is unusable as
 * a whole raises an error, which ErrorOf turns into text for comparison.
 */
#include "ezla/uEzlaFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The path starts from the source directory compiled in as a macro, so the tests do not depend on
// the working directory.
QString Fixture(const QString& name) { return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/ezla/") + name; }

// Returns the message of the error raised by the read. Success gives a text of its own, so a
// missing error shows up as a readable mismatch; exceptions of other types pass through and fail
// the test.
QString ErrorOf(const std::function<void()>& read)
{
    try {
        // Handlers are tried in order, so the password error is caught first and marked with a
        // prefix; a handler for a more general error placed before it could take it unmarked.
        read();
    } catch (const EEzlaPasswordError& e) {
        return QStringLiteral("[hasło] ") + e.message();
    } catch (const EEzlaError& e) {
        return e.message();
    }
    return QStringLiteral("(bez błędu)");
}

}  // namespace

TEST(EzlaFiles, ThePortalListIsReadInUtf8AndInWindows1250Alike)
{
    // Both encodings have to give the same documents, so one set of expectations serves the two
    // files; only Source differs, and it is the bare file name without its directory.
    for (const QString& name : {QStringLiteral("lista_utf8.csv"), QStringLiteral("lista_cp1250.csv")}) {
        SCOPED_TRACE(name.toStdString());
        const TEzlaDocuments docs = ReadEzlaFile(Fixture(name), QString());
        ASSERT_EQ(docs.size(), 2);
        EXPECT_EQ(docs[0].Series, QStringLiteral("ZY"));
        EXPECT_EQ(docs[0].FirstName, QStringLiteral("Łucja"));
        EXPECT_EQ(docs[0].LastName, QStringLiteral("Żółć"));
        EXPECT_EQ(docs[0].Codes, QStringLiteral("BD"));
        EXPECT_EQ(docs[0].PayerNip, QStringLiteral("5260001246"));
        EXPECT_EQ(docs[0].IssueDate, QDate(2024, 3, 4));
        EXPECT_EQ(docs[0].Status, esIssued);
        EXPECT_EQ(docs[0].Source, name);
        EXPECT_TRUE(docs[0].Problem.isEmpty()) << docs[0].Problem.toStdString();
        EXPECT_TRUE(docs[1].PayerNip.isEmpty());  // kind 2: not a NIP
        EXPECT_EQ(docs[1].Status, esCancelled);
    }
}

TEST(EzlaFiles, CsvColumnsSeparatorsAndDamagedRows)
{
    // The alternative name serves when the first is absent; the first wins
    // when both are there.
    const TEzlaDocuments alt = ReadEzlaCsv(QStringLiteral("Seria,Numer,Paszport,Niezdolność od,Niezdolność do\n"
                                                          "ZY,1,AB 1,2024-01-01,2024-01-03,nadmiar\n"
                                                          "   \n"
                                                          "ZY,2,AB 2,2024-01-05,2024-01-06\n"),
                                           QStringLiteral("l.csv"));
    // The line of three spaces gives no document. The row with a sixth field still does: its known
    // columns are read and the surplus is reported in Problem.
    ASSERT_EQ(alt.size(), 2);
    EXPECT_EQ(alt[0].Passport, QStringLiteral("AB 1"));
    EXPECT_EQ(alt[0].DateTo, QDate(2024, 1, 3));
    // Rows are counted from the header, so the first data row is number 2.
    EXPECT_EQ(alt[0].Problem,
              QStringLiteral("wiersz 2: 6 pól zamiast 5 - plik uszkodzony, pobierz go ponownie z eZUS"));
    EXPECT_TRUE(alt[1].Problem.isEmpty());

    // The preferred start column stands after its alternative here, so the choice goes by name and
    // not by position: 2024-02-05 wins over 2024-02-01. The headings also show that lower case
    // without Polish letters is accepted.
    const TEzlaDocuments both = ReadEzlaCsv(
        QStringLiteral("seria;numer;pesel;niezdolnosc od;data poczatku niezdolnosci;data konca niezdolnosci\n"
                       "ZY;3;85010112345;2024-02-01;2024-02-05;2024-02-06\n"),
        QStringLiteral("l.csv"));
    // value(0) gives a default document if the list is empty, so a failed read shows as a wrong
    // date and not as an access out of range.
    EXPECT_EQ(both.value(0).DateFrom, QDate(2024, 2, 5));

    // All the missing columns are named in one message.
    EXPECT_EQ(ErrorOf([] { ReadEzlaCsv(QStringLiteral("imie;data poczatku niezdolnosci;data konca niezdolnosci"),
                                       QStringLiteral("x.csv")); }),
              QStringLiteral("Plik x.csv nie jest zestawieniem e-ZLA z eZUS (brak kolumn: seria, numer, pesel)."));
    // A byte order mark with nothing after it counts as an empty file.
    EXPECT_EQ(ErrorOf([] { ReadEzlaCsv(QStringLiteral("\xFEFF"), QStringLiteral("x.csv")); }),
              QStringLiteral("Plik x.csv jest pusty."));
}

TEST(EzlaFiles, SplitCsvKeepsQuotedSeparatorsQuotesAndLineBreaks)
{
    // Inside quotes the separator, the line break and a doubled quote belong to the field. The
    // blank line gives no row, a lone separator gives two empty fields, and the last row counts
    // without a line end.
    const QList<TCsvRow> rows = SplitCsv(QStringLiteral("a;\"b;\"\"c\"\"\r\nd\";e\r\n\r\n;\n\"x\""), u';');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (TCsvRow{QStringLiteral("a"), QStringLiteral("b;\"c\"\r\nd"), QStringLiteral("e")}));
    EXPECT_EQ(rows[1], (TCsvRow{QString(), QString()}));
    EXPECT_EQ(rows[2], (TCsvRow{QStringLiteral("x")}));
    // A column beyond the end of a short row reads as an empty string.
    EXPECT_EQ(CsvCell(rows[0], 7), QString());
}

TEST(EzlaFiles, DecodingFollowsTheSignatureThenUtf8ThenWindows1250)
{
    EXPECT_TRUE(IsValidUtf8(QByteArray()));
    EXPECT_TRUE(IsValidUtf8(QByteArray("\xC5\x82")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xC5")));        // cut off by the end
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xE2\x82")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xB3\xF3")));    // "łó" in Windows-1250
    // B3 F3 is not valid UTF-8, so the bytes are read as Windows-1250.
    EXPECT_EQ(DecodeEzlaText(QByteArray("\xB3\xF3")), QStringLiteral("łó"));
    // The three signature bytes select UTF-8 and do not appear in the text.
    EXPECT_EQ(DecodeEzlaText(QByteArray("\xEF\xBB\xBF\xC5\x82")), QStringLiteral("ł"));
}

TEST(EzlaFiles, ArchivesAreReadEntryByEntry)
{
    const TEzlaDocuments mixed = ReadEzlaFile(Fixture(QStringLiteral("mixed.zip")), QString());
    ASSERT_EQ(mixed.size(), 1);
    // Source joins the archive name and the entry's path inside it, so a user can find the
    // document's origin.
    EXPECT_EQ(mixed[0].Source, QStringLiteral("mixed.zip/zla/raport.xml"));
    EXPECT_EQ(mixed[0].LastName, QStringLiteral("Żółć"));

    // A damaged entry is a problem document beside the good one's documents.
    const TEzlaDocuments damaged = ReadEzlaFile(Fixture(QStringLiteral("damaged.zip")), QString());
    // One problem document for the broken entry, then two from the list: the damage does not stop
    // the entries after it.
    ASSERT_EQ(damaged.size(), 3);
    EXPECT_EQ(damaged[0].Source, QStringLiteral("damaged.zip/zly.xml"));
    EXPECT_TRUE(damaged[0].Problem.startsWith(QStringLiteral("damaged.zip/zly.xml nie jest poprawnym plikiem XML")))
        << damaged[0].Problem.toStdString();
    EXPECT_EQ(damaged[1].Source, QStringLiteral("damaged.zip/lista.csv"));

    // Entries of other kinds are never extracted, so their password is not needed.
    EXPECT_EQ(ReadEzlaFile(Fixture(QStringLiteral("pdfsecret.zip")), QString()).size(), 1);

    // An archive with nothing to read is an error, not an empty list, whether it holds other files
    // or none.
    EXPECT_EQ(ErrorOf([] { ReadEzlaFile(Fixture(QStringLiteral("onlypdf.zip")), QString()); }),
              QStringLiteral("Archiwum onlypdf.zip nie zawiera plików e-ZLA (XML, CSV)."));
    EXPECT_EQ(ErrorOf([] { ReadEzlaFile(Fixture(QStringLiteral("empty.zip")), QString()); }),
              QStringLiteral("Archiwum empty.zip nie zawiera plików e-ZLA (XML, CSV)."));
}

TEST(EzlaFiles, AnEncryptedArchiveAsksForThePasswordAndThenReadsNestedArchivesWithIt)
{
    const QString path = Fixture(QStringLiteral("secret.zip"));
    const QString noPassword = ErrorOf([&] { ReadEzlaFile(path, QString()); });
    EXPECT_TRUE(noPassword.startsWith(QStringLiteral("[hasło] "))) << noPassword.toStdString();
    // A wrong password raises the same error type as a missing one, so a caller can ask again. It
    // differs from the right one only in its l, so the Polish letter has to count.
    EXPECT_TRUE(ErrorOf([&] { ReadEzlaFile(path, QStringLiteral("haslo")); }).startsWith(QStringLiteral("[hasło] ")));
    const TEzlaDocuments docs = ReadEzlaFile(path, QStringLiteral("hasło"));
    ASSERT_EQ(docs.size(), 3);  // the report's certificate and the two of the inner list
    // Each level of nesting adds its name to Source.
    EXPECT_EQ(docs[1].Source, QStringLiteral("secret.zip/inner.zip/lista.csv"));
}

TEST(EzlaFiles, UnreadableAndDamagedSources)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("brak.csv"));
    EXPECT_TRUE(ErrorOf([&] { ReadEzlaFile(missing, QString()); })
                    .startsWith(QStringLiteral("Nie można odczytać pliku ") + missing + QStringLiteral(": ")));
    QFile mixed(Fixture(QStringLiteral("mixed.zip")));
    ASSERT_TRUE(mixed.open(QIODevice::ReadOnly));
    // A ZIP keeps its directory at the end, so cutting the data down to its first bytes takes the
    // directory away.
    const QByteArray truncated = mixed.readAll().left(200);
    // The name is given as a Windows path, and the message has to show only its last part.
    const QString error = ErrorOf([&] { ReadEzlaData(truncated, QStringLiteral("C:\\a\\b.zip"), QString()); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("b.zip: "))) << error.toStdString();
}
