/*
 * Pins down the pure functions and small value types of the white-list module: account and NIP
 * checks, result codes, Polish descriptions, iterated hashes, day keys and masks. Nothing here
 * needs a database or a network; the one outside input is a fixture of precomputed digests. Tests
 * feed literals in and compare whole results, so a changed word in a message fails here as surely
 * as a changed algorithm. Expected exceptions go through MessageOf, which turns a throw into text
 * that can be compared.
 */
#include "transfers/uWhiteList.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString GoodNip = QStringLiteral("5260250274");
const QString GoodAccount = QStringLiteral("61109010140000071219812874");

// E is named at the call and F is deduced from the lambda. Only E and types derived from it are
// caught; another exception escapes and GoogleTest reports it as a failure of the test, so the
// exception type is checked along with its message.
template <typename E, typename F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    // Reached when nothing was thrown. The marker differs from the messages the tests expect, so a
    // missing exception shows up as a plain text mismatch.
    return QStringLiteral("<nie zgłoszono wyjątku>");
}

}  // namespace

TEST(AccountChecks, DigitsOnlyAndIsDigits)
{
    EXPECT_EQ(DigitsOnly(QStringLiteral("  pl 61-1090 1014\t")), QStringLiteral("611090 1014").remove(u' '));
    EXPECT_EQ(DigitsOnly(QString()), QString());
    EXPECT_EQ(DigitsOnly(QStringLiteral("brak cyfr")), QString());
    EXPECT_EQ(NormalizeNip(QStringLiteral("PL 526-025-02-74")), GoodNip);
    EXPECT_EQ(NormalizeAccountNumber(QStringLiteral("PL61 1090 1014 0000 0712 1981 2874")), GoodAccount);
    // An empty string passes because it holds no offending character. A caller that needs a value
    // must check the length as well.
    EXPECT_TRUE(IsDigits(QString()));
    EXPECT_TRUE(IsDigits(QStringLiteral("0123456789")));
    EXPECT_FALSE(IsDigits(QStringLiteral("12 34")));
    // Full-width and Arabic-Indic digits are no digits of a NIP.
    EXPECT_FALSE(IsDigits(QString::fromUtf16(u"\uFF11\u0661")));
    EXPECT_EQ(DigitsOnly(QString::fromUtf16(u"1\uFF112")), QStringLiteral("12"));
}

TEST(AccountChecks, Nip)
{
    // Weights 6,5,7,2,3,4,5,6,7 over 526025027 give 30+10+42+0+6+20+0+12+49 = 169, and 169 mod 11
    // = 4, the last digit. The same sum rules out the final 5 tested below.
    EXPECT_TRUE(IsValidNip(GoodNip));
    // Ten zeros satisfy the checksum (sum 0, check digit 0), so the function accepts them; it
    // tests form, not whether such a taxpayer exists.
    EXPECT_TRUE(IsValidNip(QStringLiteral("0000000000")));
    EXPECT_FALSE(IsValidNip(QStringLiteral("5260250275")));
    // The validator takes ten bare digits. Prefixes and dashes have to be removed first with
    // NormalizeNip.
    EXPECT_FALSE(IsValidNip(QStringLiteral("PL5260250274")));
    EXPECT_FALSE(IsValidNip(QStringLiteral("526-025-02-74")));
    EXPECT_FALSE(IsValidNip(QStringLiteral("526025027")));
    // Weighted sum 230 leaves 10: invalid whatever the last digit.
    for (char last = '0'; last <= '9'; ++last)
        EXPECT_FALSE(IsValidNip(QStringLiteral("123456789") + QLatin1Char(last))) << last;
}

TEST(AccountChecks, NrbAndFormat)
{
    EXPECT_TRUE(IsValidNrb(GoodAccount));
    EXPECT_TRUE(IsValidNrb(QStringLiteral("10105000997603123456789123")));
    // In the modulo-97 scheme of account numbers the check digits come last in the number that is
    // divided, so 62 in place of 61 moves the remainder from the required 1 to 2.
    EXPECT_FALSE(IsValidNrb(QStringLiteral("62109010140000071219812874")));
    EXPECT_FALSE(IsValidNrb(GoodAccount.left(25)));
    EXPECT_FALSE(IsValidNrb(GoodAccount + u'0'));
    // 25 digits and a space make 26 characters, so a test of length alone would let this through.
    EXPECT_FALSE(IsValidNrb(QStringLiteral("6110901014000007121981287 ")));
    EXPECT_FALSE(IsValidNrb(QStringLiteral("PL61109010140000071219812874")));

    EXPECT_EQ(FormatAccountNumber(GoodAccount), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    // Text that is not a bare 26-digit number comes back unchanged, so a prefixed or mistyped
    // account is still shown as it was entered.
    EXPECT_EQ(FormatAccountNumber(QStringLiteral("PL61109010140000071219812874")),
              QStringLiteral("PL61109010140000071219812874"));
    EXPECT_EQ(FormatAccountNumber(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(WhiteListResults, CodesAndCaptions)
{
    // The round trip catches a result whose code is written one way and read another.
    for (TWhiteListResult r : {wlrActive, wlrExempt, wlrNotFound})
        EXPECT_EQ(WhiteListResultFromCode(WhiteListResultCode(r)), r);
    EXPECT_EQ(WhiteListResultCode(wlrActive), 1);
    EXPECT_EQ(WhiteListResultCode(wlrNotFound), 3);
    EXPECT_EQ(WhiteListResultCaption(wlrExempt), QStringLiteral("podatnik VAT zwolniony"));
    // 0 and 4 lie just outside the codes pinned above, 1 to 3. An unknown number raises an
    // exception and is not mapped to some default result.
    for (int code : {0, 4})
        EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { WhiteListResultFromCode(code); }),
                  QStringLiteral("Nieznany wynik sprawdzenia białej listy: %1.").arg(code));

    EXPECT_EQ(WhiteListDownloadStateFromCode(0), wdsRunning);
    EXPECT_EQ(WhiteListDownloadStateFromCode(4), wdsNotPublished);
    EXPECT_EQ(WhiteListDownloadStateCode(wdsCancelled), 3);
    for (int code : {-1, 5})
        EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { WhiteListDownloadStateFromCode(code); }),
                  QStringLiteral("Nieznany stan pobierania białej listy: %1.").arg(code));

    EXPECT_EQ(EWhiteListCancelled().message(), QStringLiteral("Pobieranie wykazu przerwane."));
    // Catching by the base type shows that EWhiteListNoDataError derives from EWhiteListError, so
    // a handler for the general error also receives this one with its message intact.
    EXPECT_EQ(MessageOf<EWhiteListError>([] { throw EWhiteListNoDataError(QStringLiteral("x")); }),
              QStringLiteral("x"));
}

TEST(WhiteListResults, CheckDescriptions)
{
    // One object is changed step by step, so each expectation depends on the fields set before it;
    // moving a block changes the sentence it should produce.
    TWhiteListCheck c;
    c.Nip = GoodNip;
    c.AccountNumber = GoodAccount;
    c.FileDate = QDate(2024, 1, 15);
    c.Outcome = wlrActive;
    EXPECT_EQ(c.Description(), QStringLiteral("NIP 5260250274, rachunek 61 1090 1014 0000 0712 1981 2874: czynny "
                                              "podatnik VAT, rachunek na wykazie z dnia 2024-01-15."));
    // A non-empty mask is what makes the check count as a virtual account and adds the bracketed
    // note to the description.
    c.Mask = QStringLiteral("61109010140000XXXXXXXXXXXX");
    EXPECT_TRUE(c.IsVirtualAccount());
    EXPECT_EQ(c.Description(), QStringLiteral("NIP 5260250274, rachunek 61 1090 1014 0000 0712 1981 2874: czynny "
                                              "podatnik VAT, rachunek na wykazie z dnia 2024-01-15 (rachunek "
                                              "wirtualny, maska 61109010140000XXXXXXXXXXXX)."));
    c.Mask.clear();
    c.Outcome = wlrNotFound;
    EXPECT_FALSE(c.IsListed());
    EXPECT_EQ(c.Description(), QStringLiteral("NIP 5260250274, rachunek 61 1090 1014 0000 0712 1981 2874: brak pary "
                                              "NIP - rachunek na wykazie z dnia 2024-01-15 (rachunek niezgłoszony "
                                              "lub podmiot nie jest czynnym ani zwolnionym podatnikiem VAT)."));
    // Without an account the sentence answers a different question: whether the NIP is listed as a
    // taxpayer with no accounts. A miss therefore advises checking the NIP together with an
    // account number.
    c.AccountNumber.clear();
    EXPECT_EQ(c.Description(), QStringLiteral("NIP 5260250274: brak podatnika bez rachunków na wykazie z dnia "
                                              "2024-01-15 - podatnik może mieć zgłoszone rachunki; sprawdź NIP "
                                              "razem z numerem rachunku."));
    c.Outcome = wlrExempt;
    EXPECT_EQ(c.Description(),
              QStringLiteral("NIP 5260250274: podatnik VAT zwolniony bez rachunków na wykazie z dnia 2024-01-15."));
}

// The expected digests come from an independent implementation (hashlib);
// make_whitelist_hashes.py next to the file writes them.
TEST(WhiteListHashes, MatchIteratedSha512Fixtures)
{
    // The path is built from the source directory macro, so the test does not depend on the folder
    // it is started from.
    QFile f(QStringLiteral(PELVO_SOURCE_DIR "/tests/data/transfers/whitelist_hashes.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int rows = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // Columns are the input text, the number of passes and the expected digest. A count that
        // is not a number becomes 0 in toInt, and WhiteListHash throws on 0, so a damaged row
        // fails the test.
        const QStringList parts = line.split(u'\t');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        EXPECT_EQ(WhiteListHash(parts[0], parts[1].toInt()), parts[2]) << line.toStdString();
        ++rows;
    }
    // Without a lower limit an emptied fixture would skip the loop and the test would pass having
    // compared nothing.
    EXPECT_GE(rows, 8);

    // The key text is the day key, NIP and account run together.
    EXPECT_EQ(WhiteListKeyText(QDate(2024, 1, 15), GoodNip, GoodAccount, 5000),
              WhiteListHash(QStringLiteral("20240115") + GoodNip + GoodAccount, 5000));
    // With no account the hashed text is just day and NIP, 8 + 10 = 18 digits, with no filler in
    // the account's place.
    EXPECT_EQ(WhiteListKeyText(QDate(2024, 1, 15), GoodNip, QString(), 1),
              WhiteListHash(QStringLiteral("202401155260250274"), 1));
    EXPECT_TRUE(IsValidWhiteListHash(WhiteListHash(QStringLiteral("abc"), 2)));

    for (int passes : {0, -3})
        EXPECT_EQ(MessageOf<EWhiteListError>([&] { WhiteListHash(QStringLiteral("abc"), passes); }),
                  QStringLiteral("Nieprawidłowa liczba transformacji skrótu: %1.").arg(passes));
}

TEST(WhiteListHashes, ValidityAndKeys)
{
    const QString hash = WhiteListHash(QStringLiteral("abc"), 1);
    EXPECT_TRUE(IsValidWhiteListHash(hash));
    EXPECT_TRUE(IsValidWhiteListHash(hash.toUpper()));
    EXPECT_FALSE(IsValidWhiteListHash(hash.left(127)));
    EXPECT_FALSE(IsValidWhiteListHash(hash + u'0'));
    EXPECT_FALSE(IsValidWhiteListHash(hash.left(127) + u'g'));

    const auto key = TWhiteListHashKey::FromText(hash);
    ASSERT_TRUE(key);
    // The digest of "abc" begins ddaf35a193617aba cc417349ae204131: the first 16 hex digits become
    // Hi, the next 16 Lo.
    EXPECT_EQ(key->Hi, 0xddaf35a193617abaULL);
    EXPECT_EQ(key->Lo, 0xcc417349ae204131ULL);
    EXPECT_EQ(TWhiteListHashKey::FromText(hash.toUpper()), key);
    // Only the first 32 characters make the key.
    EXPECT_EQ(TWhiteListHashKey::FromText(hash.left(32)), key);
    EXPECT_EQ(TWhiteListHashKey::FromText(hash.left(32) + QStringLiteral("zz")), key);
    EXPECT_FALSE(TWhiteListHashKey::FromText(hash.left(31)));
    // Both ends of each 16-digit half, so a parser that skips a border character is noticed.
    for (int pos : {0, 15, 16, 31}) {
        QString bad = hash;
        bad[pos] = u'g';
        EXPECT_FALSE(TWhiteListHashKey::FromText(bad)) << pos;
    }

    // Unsigned order: Hi first, then Lo.
    const TWhiteListHashKey small{0x7fffffffffffffffULL, ~0ULL};
    // Read as signed, this Hi would be negative and sort before the other key.
    const TWhiteListHashKey big{0x8000000000000000ULL, 0};
    EXPECT_LT(small, big);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_LT((TWhiteListHashKey{1, 1}), (TWhiteListHashKey{1, 0xffffffffffffffffULL}));
}

TEST(WhiteListKeys, DayKeys)
{
    EXPECT_EQ(WhiteListDayKey(QDate(2024, 1, 5)), QStringLiteral("20240105"));
    EXPECT_EQ(WhiteListDayFromKey(QStringLiteral("  20240229\t")), QDate(2024, 2, 29));
    // In turn: no 29 February in 2023, dashes, seven digits, nine digits, month 13, year 0, and a
    // letter O in place of a zero.
    for (const char* bad : {"20230229", "2024-02-29", "2024022", "202402290", "20241301", "00000101", "2024O229"})
        EXPECT_FALSE(WhiteListDayFromKey(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(WhiteListKeys, Masks)
{
    const QString mask = QStringLiteral("61109010140000XXXXXXXXYYYY");
    EXPECT_TRUE(IsValidWhiteListMask(mask));
    EXPECT_TRUE(IsValidWhiteListMask(GoodAccount));
    EXPECT_FALSE(IsValidWhiteListMask(QStringLiteral("61109010140000xxxxxxxxYYYY")));
    EXPECT_FALSE(IsValidWhiteListMask(QStringLiteral("6110901X140000XXXXXXXXYYYY")));
    EXPECT_FALSE(IsValidWhiteListMask(QStringLiteral("611Y9010140000XXXXXXXXYYYY")));
    EXPECT_FALSE(IsValidWhiteListMask(mask.left(25)));
    // The two check digits may be masked, while the eight digits of the bank code after them may
    // not, as the two refusals above show.
    EXPECT_TRUE(IsValidWhiteListMask(QStringLiteral("XY109010140000XXXXXXXXYYYY")));

    EXPECT_EQ(AccountBankCode(GoodAccount), QStringLiteral("10901014"));
    EXPECT_EQ(AccountBankCode(mask), QStringLiteral("10901014"));

    // Digits of the mask must equal the account's, X stays X, and Y takes the account's digit,
    // here the final 2874. One differing digit, as in the 1090 1015 case below, gives an empty
    // string.
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount, mask), QStringLiteral("61109010140000XXXXXXXX2874"));
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount, GoodAccount), GoodAccount);
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount, QStringLiteral("61109010150000XXXXXXXXYYYY")), QString());
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount, mask.left(25)), QString());
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount.left(25), mask), QString());
    EXPECT_EQ(ApplyWhiteListMask(GoodAccount, QStringLiteral("61109010140000xXXXXXXXYYYY")), QString());
}

TEST(WhiteListTexts, DescriptionsAndProgress)
{
    TWhiteListFileInfo info;
    info.FileDate = QDate(2024, 1, 15);
    info.ActiveCount = 10;
    info.ExemptCount = 2;
    info.MaskCount = 3;
    EXPECT_EQ(info.Description(), QStringLiteral("Wykaz z dnia 2024-01-15: podatnicy czynni - skrótów 10, zwolnieni - "
                                                 "2, maski rachunków wirtualnych - 3."));

    TWhiteListDownloadSession s;
    // The time is cut to the minute, not rounded: 07:05:59 reads 07:05.
    s.StartedAt = QDateTime(QDate(2024, 1, 15), QTime(7, 5, 59));
    EXPECT_EQ(s.Description(), QStringLiteral("użytkownik (nieznany) na stanowisku (nieznane) od 07:05"));
    s.UserName = QStringLiteral("anna");
    s.Station = QStringLiteral("KADRY-01");
    EXPECT_EQ(s.Description(), QStringLiteral("użytkownik anna na stanowisku KADRY-01 od 07:05"));

    struct Case { qint64 done, total; int percent; };
    // A total of zero or less means unknown and gives -1; more done than total is held at 100. The
    // INT64_MAX rows would overflow if done were multiplied by 100 in 64 bits.
    const Case cases[] = {{1, 3, 33}, {2, 3, 67}, {5, 0, -1}, {5, -1, -1}, {7, 3, 100}, {0, 10, 0},
                          {1, 200, 0},  // 0.5 rounds to even 0
                          {3, 200, 2},  // 1.5 rounds to even 2
                          {5, 200, 2},  // 2.5 rounds to even 2
                          {INT64_MAX - 1, INT64_MAX, 100}, {INT64_MAX / 2, INT64_MAX, 50}};
    for (const Case& c : cases)
        EXPECT_EQ((TWhiteListProgress{wlsExtract, c.done, c.total}.Percent()), c.percent) << c.done << "/" << c.total;
}
