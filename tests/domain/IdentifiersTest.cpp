/*
 * Pins down the checks of Polish identifiers and bank accounts, first on tables of hand-picked
 * numbers and then on generated ones. The tables pair a text with the verdict or the exact message
 * expected, so each row fixes one rule such as length, blanks or check digits. The comparison test
 * makes its own PESEL, NIP and account numbers, sends them in one batch to a Python process and
 * matches the answers by position. That test needs python3 with the stdnum module and stops at
 * once where either is absent.
 */
#include "domain/uIdentifiers.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8, which the Polish messages and the no-break space rows below depend on.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(IdentifierChecks, KnownNumbers)
{
    // The field kind selects the function under test in the loop below; text is passed on exactly
    // as written, blanks included.
    struct Case { const char* kind; const char* text; bool valid; };
    // Two rows traced: 44051401359 has the weighted sum 101 over its first ten digits, and 10 - 1
    // gives the last digit 9. For 1234563218 the sum is 118, and 118 mod 11 = 8 is the last digit.
    // The PESEL month field also carries the century, so 22 in 00222912349 is February of a year
    // from 2000 on.
    const Case cases[] = {
        {"pesel", "44051401359", true},
        {"pesel", "02270812341", false},        // check digit off
        {"pesel", "4405140135", false},         // ten digits
        {"pesel", "4405140135A", false},        // a letter
        {"pesel", " 44051401359", false},       // not trimmed
        {"pesel", "85131312343", false},        // month 13 (check digit fits)
        {"pesel", "85023012346", false},        // 30 February (check digit fits)
        {"pesel", "00222912349", true},         // 29 February 2000
        {"nip", "1234563218", true},
        {"nip", "1234563219", false},
        {"nip", "123456321", false},
        {"nip", "123-456-32-18", false},
        {"nip", "1000000160", false},           // weighted sum leaves 10, last digit 0
        {"nrs", "61109010140000071219812874", true},
        {"nrs", "61 1090 1014 0000 0712 1981 2874", true},
        {"nrs", "  61 1090 1014 0000 0712 1981 2874 ", true},
        {"nrs", "61-1090-1014-0000-0712-1981-2874", false},
        {"nrs", "61109010140000071219812875", false},
        {"nrs", "6110901014000007121981287", false},
        {"nrs", "PL61109010140000071219812874", false},
        {"nrs", "\t61 1090 1014 0000 0712 1981 2874\r\n", true},
        {"nrs", "61 1090 1014 0000 0712 1981 2874\u00a0", false},  // no-break space is no blank
        {"nrs", "\u00a061109010140000071219812874", false},
        {"postal", "00-950", true},
        {"postal", "00950", false},
        {"postal", "00-95a", false},
        {"postal", "10115", false},
        {"postal", " 00-950", false},
        {"nfz", "07R", true},
        {"nfz", "07r", true},
        {"nfz", "16R", true},
        {"nfz", "01R", true},
        {"nfz", "17R", false},
        {"nfz", "00R", false},
        {"nfz", "7R", false},
        {"nfz", "07X", false},
        {"occupation", "411003", true},
        {"occupation", "41100", false},
        {"occupation", "41100a", false},
        {"occupation", "4110033", false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure report, since all rows share the same EXPECT_EQ.
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        const QString kind = S(c.kind);
        const QString text = S(c.text);
        bool result = false;
        // The last branch takes every kind not named before it, so a misspelt kind in the table
        // would be judged as an occupation code without any warning.
        if (kind == u"pesel")
            result = IsValidPesel(text);
        else if (kind == u"nip")
            result = IsValidNipNumber(text);
        else if (kind == u"nrs")
            result = IsValidZusAccount(text);
        else if (kind == u"postal")
            result = IsValidPostalCode(text);
        else if (kind == u"nfz")
            result = IsValidNfzBranch(text);
        else
            result = IsValidOccupationCode(text);
        EXPECT_EQ(result, c.valid);
    }
}

// A bank account as the clerk types it: the Polish number in any of its
// usual spellings, an IBAN of another country by that country's length and
// its letters, and each way a number goes wrong told apart, so that the card
// says what to mend.
TEST(IdentifierChecks, BankAccountAsTyped)
{
    // An empty problem means the account is accepted; otherwise it is the whole message, compared
    // letter by letter.
    struct Case { const char* text; const char* problem; };
    const Case cases[] = {
        {"61109010140000071219812874", ""},
        {"61 1090 1014 0000 0712 1981 2874", ""},
        {"61-1090-1014-0000-0712-1981-2874", ""},
        {"PL61109010140000071219812874", ""},
        {"pl 61 1090 1014 0000 0712 1981 2874", ""},
        {"", ""},
        {"DE89370400440532013000", ""},
        {"GB82 WEST 1234 5698 7654 32", ""},
        {"FR1420041010050500013M02606", ""},
        {"61109010140000071219812", "polski numer rachunku (NRB) ma 26 cyfr, a wpisano 23 - sprawdź numer."},
        {"611090101400000712198128745", "polski numer rachunku (NRB) ma 26 cyfr, a wpisano 27 - sprawdź numer."},
        {"61109010140000071219812875", "cyfry kontrolne numeru rachunku nie zgadzają się z resztą numeru - sprawdź, "
                                       "czy nie ma w nim pomyłki."},
        {"61 1090 1014/0000 0712 1981 2874", "polski numer rachunku (NRB) składa się z samych cyfr - usuń inne znaki."},
        {"DE8937040044053201300", "numer IBAN kraju DE powinien mieć długość 22, a wpisany ma długość 21 - sprawdź numer."},
        {"DE89370400440532013001", "cyfry kontrolne numeru IBAN nie zgadzają się z resztą numeru - sprawdź, czy nie "
                                   "ma w nim pomyłki."},
        {"QQ89370400440532013000", "„QQ” nie jest kodem kraju numeru IBAN - podaj polski numer NRB (26 cyfr) albo "
                                   "IBAN zaczynający się od kodu kraju."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Text and message must agree for each row: the yes-or-no check is expected to be true
        // exactly where the message is empty. That includes the empty text, which counts as no
        // problem.
        EXPECT_EQ(BankAccountProblem(S(c.text)), S(c.problem));
        EXPECT_EQ(IsValidBankAccount(S(c.text)), *c.problem == 0);
    }
    // IsValidNrbDigits wants the bare 26 digits. The spaced spelling, which IsValidZusAccount and
    // BankAccountProblem accept, is refused here.
    EXPECT_TRUE(IsValidNrbDigits(QStringLiteral("61109010140000071219812874")));
    EXPECT_FALSE(IsValidNrbDigits(QStringLiteral("61 1090 1014 0000 0712 1981 2874")));
}

// Numbers generated here (about half with a correct check digit, the rest
// disturbed) are judged by python-stdnum, an independent implementation of
// the same checksums, and the verdicts must agree one by one.
TEST(IdentifierChecks, AgreeWithPythonStdnum)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // An ASSERT leaves the test at once, so a machine without Python gets this one message and not
    // a row of follow-on failures.
    ASSERT_TRUE(QFile::exists(python)) << "Brak programu python3 (./test.sh instaluje go sam).";
    QProcess probe;
    // A trial import run before the real work, so that an absent module is reported as such and
    // not as a failed script.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import stdnum.pl.pesel")});
    // The argument -1 waits without a time limit. The exit code is read only after the process has
    // finished, because the && stops at a failed wait.
    ASSERT_TRUE(probe.waitForFinished(-1) && probe.exitCode() == 0)
        << "Brak modułu python3-stdnum (./test.sh instaluje go sam).";

    // The fixed seed lets a failing number come back when the same build runs again. Each draw
    // moves the generator on, so an added or removed draw changes the numbers after it.
    QRandomGenerator rng(20250101);
    // Holds rng by reference: a copy would hand out the same digits at each call.
    auto digits = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(rng.bounded(10)));
        return s;
    };
    // The two lists run in parallel, and the verdict string later follows the same order, so index
    // i means one number in all three.
    QStringList kinds;
    QStringList numbers;
    // Month fields from all five century ranges (1-12, 21-32, 41-52, 61-72, 81-92), mostly at
    // their edges, mixed with 0, 13, 20, 33 and 93, which belong to none.
    const int monthFields[] = {1, 2, 9, 12, 13, 20, 21, 29, 32, 33, 41, 52, 61, 72, 81, 92, 93, 0};
    for (int i = 0; i < 1500; ++i) {
        // PESEL: a date-like start, then a correct or a random check digit.
        const int mm = monthFields[rng.bounded(int(std::size(monthFields)))];
        // Gives 0 to 32, so that days before the first and after the last of a month occur too.
        const int dd = int(rng.bounded(33));
        QString p = digits(2) + QString::number(mm).rightJustified(2, u'0')
            + QString::number(dd).rightJustified(2, u'0') + digits(4);
        static constexpr int w[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
        int sum = 0;
        for (int k = 0; k < 10; ++k)
            sum += w[k] * (p[k].unicode() - u'0');
        // One number in three gets a random last digit, which may still be right by chance. The
        // outer % 10 turns 10 into 0: a sum of 101 gives 9, a sum of 110 gives 0.
        p += rng.bounded(3) == 0 ? digits(1) : QString::number((10 - sum % 10) % 10);
        kinds << QStringLiteral("P");
        numbers << p;

        // NIP: nine digits and the weighted remainder (which may be 10).
        QString n = digits(9);
        static constexpr int nw[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
        int ns = 0;
        for (int k = 0; k < 9; ++k)
            ns += nw[k] * (n[k].unicode() - u'0');
        // A remainder of 10 has no digit of its own and is written as 0, as in the sum 54 of
        // 1000000160. Such numbers must be refused although the digit looks computed, and this
        // line makes them turn up.
        n += rng.bounded(3) == 0 ? digits(1) : QString::number(ns % 11 % 10);
        kinds << QStringLiteral("N");
        numbers << n;

        // NRS: 24 digits and check digits computed as an IBAN would have them.
        const QString bban = digits(24);
        // Remainder of the long number taken digit by digit. It stays below 97, so the next step
        // is at most 969 and the 30 digits never need a wide integer.
        int r = 0;
        // An IBAN is checked with its country and check digits moved to the end: P is 25, L is 21,
        // and 00 holds the place of the check digits.
        for (const QChar c : bban + QStringLiteral("252100"))
            r = (r * 10 + (c.unicode() - u'0')) % 97;
        // The result lies between 2 and 98, hence the padding to two digits. A remainder of 37
        // gives 61, the check digits of the account in the tables above.
        const QString check = QString::number(98 - r).rightJustified(2, u'0');
        kinds << QStringLiteral("A");
        numbers << (rng.bounded(3) == 0 ? digits(2) : check) + bban;
    }

    // Reads until the end of its input and prints one line with a 1 or 0 for each number in order.
    // The account goes to the IBAN check with PL put in front.
    const QString script = QStringLiteral(
        "import sys\n"
        "from stdnum.pl import pesel, nip\n"
        "from stdnum import iban\n"
        "out = []\n"
        "for line in sys.stdin:\n"
        "    k, v = line.split()\n"
        "    if k == 'P': ok = pesel.is_valid(v)\n"
        "    elif k == 'N': ok = nip.is_valid(v)\n"
        "    else: ok = iban.is_valid('PL' + v)\n"
        "    out.append('1' if ok else '0')\n"
        "print(''.join(out))\n");
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(proc.waitForStarted(30000));
    QByteArray input;
    for (int i = 0; i < numbers.size(); ++i)
        input += (kinds[i] + u' ' + numbers[i] + u'\n').toUtf8();
    proc.write(input);
    // The script's loop ends only when its input is closed; without this line the unlimited wait
    // below would never return.
    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(-1));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    // Trimming removes the line end that print adds, which would otherwise upset the size check.
    const QByteArray verdicts = proc.readAllStandardOutput().trimmed();
    // Must hold before the loop, which indexes the verdicts by the position of the number.
    ASSERT_EQ(verdicts.size(), numbers.size());

    int valid = 0;
    for (int i = 0; i < numbers.size(); ++i) {
        bool ours = false;
        if (kinds[i] == u"P")
            ours = IsValidPesel(numbers[i]);
        else if (kinds[i] == u"N")
            ours = IsValidNipNumber(numbers[i]);
        else
            ours = IsValidZusAccount(numbers[i]);
        const bool theirs = verdicts[i] == '1';
        valid += theirs ? 1 : 0;
        EXPECT_EQ(ours, theirs) << kinds[i].toStdString() << " " << numbers[i].toStdString();
    }
    // Both outcomes must be well represented, or the comparison proves little.
    EXPECT_GT(valid, numbers.size() / 4);
    // With 4,500 numbers the count of valid ones has to lie strictly between 1,125 and 3,375.
    EXPECT_LT(valid, numbers.size() * 3 / 4);
}

// Length and content both count: exactly four characters, each of them a digit.
TEST(IdentifierChecks, FourDigitCode)
{
    EXPECT_TRUE(IsFourDigitCode(QStringLiteral("1435")));
    EXPECT_FALSE(IsFourDigitCode(QStringLiteral("143")));
    EXPECT_FALSE(IsFourDigitCode(QStringLiteral("14a5")));
    EXPECT_FALSE(IsFourDigitCode(QStringLiteral("14355")));
}

}  // namespace
