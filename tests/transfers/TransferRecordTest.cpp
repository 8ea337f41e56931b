/*
 * Tests the transfer record and its helpers in memory, with no database: account and NIP
 * checksums, enum codes, cleaning, validation, structured titles, the white list rule, line
 * splitting and company accounts. The three Valid builders supply records that pass validation, so
 * a test can spoil one field and know which rule answered. Validation tests compare both the
 * reported field and the full message. The checksum test differs from the rest: it starts Python
 * twice, first to see that the stdnum module is there and then to judge random numbers that are
 * passed to it in a temporary file.
 */
#include "transfers/uTransfer.h"
#include "transfers/uWhiteList.h"

#include "../common/ExpectError.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Both accounts have correct check digits, and they must differ from each other, because
// validation refuses a recipient account equal to the payer account.
const QString PayerAccount = QStringLiteral("61109010140000071219812874");
const QString RecipientAccount = QStringLiteral("10105000997603123456789123");
// The tenth digit is the checksum: weights 6,5,7,2,3,4,5,6,7 over 526025027 give 169, and 169 mod
// 11 is 4. The tests spoil this number by ending it with 5.
const QString GoodNip = QStringLiteral("5260250274");

// Lets an expected list be written as plain literals. They are read as UTF-8, so Polish letters
// would survive.
TTransferTexts Texts(std::initializer_list<const char*> list)
{
    TTransferTexts texts;
    for (const char* s : list)
        texts.append(QString::fromUtf8(s));
    return texts;
}

// Latin-1 is enough here because amounts are written with ASCII digits, a minus sign and a dot.
Currency Money(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// The base of the other builders and of most validation rows. It has to pass every validation
// step, or a row could report a fault it did not introduce.
TTransfer ValidStandard()
{
    TTransfer t = NewTransferDraft(1, QDate(2026, 10, 15));
    t.PayerAccount = PayerAccount;
    t.RecipientName = QStringLiteral("Jan Kowalski");
    t.RecipientAccount = RecipientAccount;
    t.Amount = Money("100.00");
    t.Title = QStringLiteral("Wynagrodzenie");
    return t;
}

// Adds what a split payment needs on top of the standard record. The VAT of 18.70 must stay at or
// below the amount of 100.00 set by ValidStandard.
TTransfer ValidSplit()
{
    TTransfer t = ValidStandard();
    t.Kind = tkSplitPayment;
    t.RecipientNip = GoodNip;
    t.InvoiceNumber = QStringLiteral("FV/1/2026");
    t.VatAmount = Money("18.70");
    return t;
}

// The title is cleared because a tax transfer is valid without free text: its title is built from
// the identifier, period and form.
TTransfer ValidTax()
{
    TTransfer t = ValidStandard();
    t.Kind = tkTax;
    t.TaxIdentifierType = QStringLiteral("N");
    t.TaxIdentifier = GoodNip;
    t.TaxPeriod = QStringLiteral("26M10");
    t.TaxForm = QStringLiteral("VAT-7");
    t.Title.clear();
    return t;
}

}  // namespace

// The account and NIP checks against an independent implementation of the
// same standards (python-stdnum), on random numbers of which about a tenth
// are made valid on purpose.
TEST(AccountChecks, RandomNumbersAgreeWithStdnum)
{
    // This first run only imports the modules. Without it a missing package would show up later as
    // a puzzling difference in the number of output lines.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import stdnum.pl.nip, stdnum.iban")});
    // The -1 waits without a time limit. The exit code is read only after waitForFinished reports
    // success, so a Python that could not start also stops the test here.
    ASSERT_TRUE(probe.waitForFinished(-1) && probe.exitCode() == 0)
        << "Brak modułu python3-stdnum (./test.sh instaluje go sam).";

    // The global generator gives different numbers on each run, which is why the comparisons below
    // print the number that disagreed.
    auto* rng = QRandomGenerator::global();
    QStringList accounts, nips;
    for (int i = 0; i < 400; ++i) {
        // These are the 24 digits that follow the two check digits of an account number.
        QString rest;
        for (int d = 0; d < 24; ++d)
            rest += QChar(u'0' + rng->bounded(10));
        // The check digits are random and padded to two places, so 7 becomes "07". By chance alone
        // about one account in 97 would be valid.
        QString account = QStringLiteral("%1").arg(rng->bounded(100), 2, 10, QChar(u'0')) + rest;
        // Every tenth account gets computed check digits, which makes 40 of the 400 valid for
        // certain.
        if (i % 10 == 0) {
            // The IBAN rule moves the country code and "00" to the end, with P as 25 and L as 21,
            // hence "252100". The remainder is carried digit by digit because the 30-digit number
            // fits no integer type, while r * 10 + 9 is at most 969.
            int r = 0;
            for (const QChar c : rest + QStringLiteral("252100"))
                r = (r * 10 + c.digitValue()) % 97;
            // The remainder is 0 to 96, so the check digits run from 98 down to 02. For the payer
            // account above the remainder is 37, and 98 - 37 gives its 61.
            account = QStringLiteral("%1").arg(98 - r, 2, 10, QChar(u'0')) + rest;
        }
        accounts << account;
        // The NIP is left to chance. Its checksum matches for about one random number in eleven,
        // so 400 tries normally bring both valid and invalid ones.
        QString nip;
        for (int d = 0; d < 10; ++d)
            nip += QChar(u'0' + rng->bounded(10));
        nips << nip;
    }
    // The directory and the file in it are removed when this object goes out of scope, so it has
    // to outlive the Python process.
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("numbers.txt")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    for (int i = 0; i < accounts.size(); ++i)
        in.write((accounts[i] + u' ' + nips[i] + u'\n').toLatin1());
    // Closing flushes the buffered lines. Without it Python could read a file that is cut short.
    in.close();

    // Prints one line per input line, in the same order, with 1 or 0 for the account and then for
    // the NIP. The script adds "PL" because stdnum checks a full IBAN, while the accounts here are
    // bare digits.
    const QString script = QStringLiteral(
        "import sys\n"
        "from stdnum import iban\n"
        "from stdnum.pl import nip\n"
        "for line in open(sys.argv[1]):\n"
        "    a, n = line.split()\n"
        "    print(int(iban.is_valid('PL' + a)), int(nip.is_valid(n)))\n");
    QProcess python;
    // With -c, Python puts "-c" itself in sys.argv[0], so the file name arrives as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, in.fileName()});
    ASSERT_TRUE(python.waitForFinished(-1));
    // Skipping empty parts drops the piece after the final newline, which would otherwise make 401
    // lines out of 400.
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A script that breaks off halfway prints fewer lines. Stopping here keeps index i pointing at
    // the same number in both lists.
    ASSERT_EQ(lines.size(), accounts.size());
    int validAccounts = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u' ');
        EXPECT_EQ(IsValidNrb(accounts[i]), v[0] == u"1") << accounts[i].toStdString();
        EXPECT_EQ(IsValidNip(nips[i]), v[1] == u"1") << nips[i].toStdString();
        validAccounts += v[0] == u"1";
    }
    // Guards against a run in which both sides simply reject everything: the 40 accounts built
    // with computed check digits must be accepted.
    EXPECT_GE(validAccounts, 40);
}

// An unknown value is handled in two ways. Asking for the text of an enum value outside the range
// falls back to a default, while turning an unknown code into an enum throws.
TEST(TransferEnums, CodesCaptionsAndUnknownCodes)
{
    EXPECT_EQ(TTransferKindHelper::Code(tkTax), 3);
    EXPECT_EQ(TTransferKindHelper::FromCode(2), tkSplitPayment);
    EXPECT_EQ(TTransferStatusHelper::Code(tsDraft), 1);
    EXPECT_EQ(TTransferWhiteListStatusHelper::Code(twsNotRequired), 0);
    EXPECT_EQ(TTransferWhiteListStatusHelper::FromCode(3), twsNotListed);
    EXPECT_EQ(TTransferKindHelper::ElixirClassification(tkSplitPayment), QStringLiteral("53"));
    // Kind 7 does not exist and falls back to "51". In the same way status 9 below gets the
    // caption of a draft.
    EXPECT_EQ(TTransferKindHelper::ElixirClassification(TTransferKind(7)), QStringLiteral("51"));
    EXPECT_EQ(TTransferStatusHelper::Caption(TTransferStatus(9)), QStringLiteral("roboczy"));
    EXPECT_EQ(TTransferStatusHelper::Caption(tsApproved), QStringLiteral("do wysłania"));
    EXPECT_TRUE(TTransferStatusHelper::IsEditable(tsApproved));
    EXPECT_FALSE(TTransferStatusHelper::IsEditable(tsExported));
    ExpectErrorMessage<EArgumentOutOfRangeException>([] { TTransferKindHelper::FromCode(0); },
                                                     QStringLiteral("Nieznany rodzaj przelewu: 0."));
    ExpectErrorMessage<EArgumentOutOfRangeException>([] { TTransferStatusHelper::FromCode(5); },
                                                     QStringLiteral("Nieznany stan przelewu: 5."));
    // Zero is a real code for the white list status, twsNotRequired, so the refused value tried
    // here is -1, not 0 as for the kind.
    ExpectErrorMessage<EArgumentOutOfRangeException>([] { TTransferWhiteListStatusHelper::FromCode(-1); },
                                                     QStringLiteral("Nieznany status białej listy przelewu: -1."));
    EXPECT_EQ(TaxIdentifierTypeCaption(QStringLiteral("1")), QStringLiteral("1 - dowód osobisty"));
    // The lookup is case sensitive and returns an unknown type as it came. Lower case input has to
    // go through Normalized first, which raises it to upper case.
    EXPECT_EQ(TaxIdentifierTypeCaption(QStringLiteral("n")), QStringLiteral("n"));
    EXPECT_FALSE(IsTaxIdentifierType(QStringLiteral("n")));
}

TEST(TransferRecord, CleaningKeepsTheCallerRecordAndClearsFieldsOfOtherKinds)
{
    // Starts as a complete split payment, so the fields that must disappear after the change of
    // kind really hold something.
    TTransfer t = ValidSplit();
    t.RecipientAccount = QStringLiteral("PL10 1050 0099 7603 1234 5678 9123");
    t.RecipientNip = QStringLiteral("PL 526-025-02-74");
    t.CurrencyCode = QStringLiteral(" pln ");
    t.Kind = tkStandard;  // the kind changed from MPP: invoice and VAT go
    // Normalized returns a cleaned copy. The last check on t shows that the original still has its
    // invoice number.
    const TTransfer n = t.Normalized();
    EXPECT_EQ(n.RecipientAccount, RecipientAccount);
    EXPECT_EQ(n.RecipientNip, GoodNip);
    EXPECT_EQ(n.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_TRUE(n.InvoiceNumber.isEmpty());
    // A default Currency is zero, which is how a cleared amount looks.
    EXPECT_EQ(n.VatAmount, Currency());
    EXPECT_TRUE(n.TaxIdentifierType.isEmpty());
    EXPECT_EQ(t.InvoiceNumber, QStringLiteral("FV/1/2026"));

    TTransfer tax = ValidTax();
    tax.TaxIdentifierType = QStringLiteral(" r ");
    // The dash and the space are removed, leaving eight digits. Those could not pass as a NIP, so
    // the validation below succeeds only because the type is R.
    tax.TaxIdentifier = QStringLiteral("12-345 678");
    const TTransfer nt = tax.Normalized();
    EXPECT_EQ(nt.TaxIdentifier, QStringLiteral("12345678"));
    EXPECT_EQ(nt.TaxIdentifierType, QStringLiteral("R"));
    EXPECT_TRUE(ValidateTransfer(tax).IsValid());  // an R identifier is not checked as a NIP
}

TEST(TransferRecord, ValidationStepsInOrder)
{
    // Change spoils one thing in a valid record. ValidateTransfer reports a single field and
    // message, so the first broken rule is the one seen.
    struct Row {
        const char* Name;
        std::function<void(TTransfer&)> Change;
        TTransferField Field;
        QString Message;
    };
    // Lengths go one past the limit: 71 for 70, 36 for 35, 141 for 140. A name of two spaces
    // counts as empty. The bad account has its last digit changed from 3 to 0, which breaks the
    // checksum, while the own account has a correct checksum and so reaches the comparison with
    // the payer.
    const QList<Row> rows{
        {"no payer account", [](TTransfer& t) { t.PayerAccount.clear(); }, tfPayerAccount,
         QStringLiteral("Wybierz rachunek firmy, z którego ma być wykonany przelew.")},
        {"no name", [](TTransfer& t) { t.RecipientName = QStringLiteral("  "); }, tfRecipientName,
         QStringLiteral("Podaj nazwę odbiorcy.")},
        {"long name", [](TTransfer& t) { t.RecipientName = QString(71, u'x'); }, tfRecipientName,
         QStringLiteral("Nazwa odbiorcy może mieć najwyżej 70 znaków (2 wiersze po 35).")},
        {"long address", [](TTransfer& t) { t.RecipientAddress2 = QString(36, u'x'); }, tfRecipientAddress,
         QStringLiteral("Wiersz adresu odbiorcy może mieć najwyżej 35 znaków.")},
        {"bad account", [](TTransfer& t) { t.RecipientAccount[25] = u'0'; }, tfRecipientAccount,
         QStringLiteral("Podaj polski numer rachunku odbiorcy NRB (26 cyfr) z poprawną sumą kontrolną.")},
        {"own account", [](TTransfer& t) { t.RecipientAccount = PayerAccount; }, tfRecipientAccount,
         QStringLiteral("Rachunek odbiorcy jest taki sam jak rachunek firmy.")},
        {"bad nip", [](TTransfer& t) { t.RecipientNip = QStringLiteral("5260250275"); }, tfRecipientNip,
         QStringLiteral("Nieprawidłowy NIP odbiorcy.")},
        {"zero amount", [](TTransfer& t) { t.Amount = Currency(); }, tfAmount,
         QStringLiteral("Podaj kwotę przelewu większą od zera.")},
        {"huge amount", [](TTransfer& t) { t.Amount = MaxTransferAmount + Money("0.01"); }, tfAmount,
         QStringLiteral("Kwota przelewu jest za duża.")},
        {"euro", [](TTransfer& t) { t.CurrencyCode = QStringLiteral("EUR"); }, tfCurrency,
         QStringLiteral("Przelew krajowy wykonuje się w złotych (PLN).")},
        {"no date", [](TTransfer& t) { t.ExecutionDate = QDate(); }, tfExecutionDate,
         QStringLiteral("Podaj datę realizacji przelewu.")},
        {"no title", [](TTransfer& t) { t.Title.clear(); }, tfTitle, QStringLiteral("Podaj tytuł przelewu.")},
        {"title 141", [](TTransfer& t) { t.Title = QString(141, u'a'); }, tfTitle,
         QStringLiteral("Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej 140 znaków - skróć opis.")},
    };
    for (const Row& row : rows) {
        // A fresh record for each row keeps one row's damage out of the next.
        TTransfer t = ValidStandard();
        row.Change(t);
        const TTransferValidationResult r = ValidateTransfer(t);
        EXPECT_EQ(r.Field, row.Field) << row.Name;
        // The messages are compared as std::string so that a failure prints readable text.
        EXPECT_EQ(r.Message.toStdString(), row.Message.toStdString()) << row.Name;
    }
    // The limits are inclusive: 140 characters and exactly MaxTransferAmount pass, while 141 and
    // 0.01 more were refused above.
    TTransfer t = ValidStandard();
    t.Title = QString(140, u'a');
    EXPECT_TRUE(ValidateTransfer(t).IsValid());
    t.Amount = MaxTransferAmount;
    EXPECT_TRUE(ValidateTransfer(t).IsValid());
}

TEST(TransferRecord, SplitPaymentAndTaxValidation)
{
    // Make builds the whole record, since the rows start from two different kinds.
    struct Row {
        const char* Name;
        std::function<TTransfer()> Make;
        TTransferField Field;
        QString Message;
    };
    // The title limit counts the built title. In the last row the structured part and "/TXT/" take
    // 44 characters, and 110 more make 154, over 140. The long identifier uses type 2 because type
    // N is checked as a NIP. An identifier of " - " is empty once cleaned.
    const QList<Row> rows{
        {"mpp without nip", [] { TTransfer t = ValidSplit(); t.RecipientNip.clear(); return t; }, tfRecipientNip,
         QStringLiteral("Podzielona płatność wymaga NIP dostawcy (odbiorcy przelewu).")},
        {"mpp without invoice", [] { TTransfer t = ValidSplit(); t.InvoiceNumber.clear(); return t; }, tfInvoiceNumber,
         QStringLiteral("Podaj numer faktury (INV).")},
        {"mpp long invoice", [] { TTransfer t = ValidSplit(); t.InvoiceNumber = QString(36, u'1'); return t; },
         tfInvoiceNumber, QStringLiteral("Numer faktury może mieć najwyżej 35 znaków.")},
        {"mpp zero vat", [] { TTransfer t = ValidSplit(); t.VatAmount = Currency(); return t; }, tfVatAmount,
         QStringLiteral("Podaj kwotę VAT większą od zera.")},
        {"mpp vat above amount", [] { TTransfer t = ValidSplit(); t.VatAmount = t.Amount + Money("0.01"); return t; },
         tfVatAmount, QStringLiteral("Kwota VAT nie może być większa od kwoty przelewu.")},
        {"tax bad type", [] { TTransfer t = ValidTax(); t.TaxIdentifierType = QStringLiteral("X"); return t; },
         tfTaxIdentifier, QStringLiteral("Wybierz typ identyfikatora zobowiązanego.")},
        {"tax no identifier", [] { TTransfer t = ValidTax(); t.TaxIdentifier = QStringLiteral(" - "); return t; },
         tfTaxIdentifier, QStringLiteral("Podaj identyfikator zobowiązanego (np. NIP).")},
        {"tax bad nip", [] { TTransfer t = ValidTax(); t.TaxIdentifier = QStringLiteral("5260250275"); return t; },
         tfTaxIdentifier, QStringLiteral("Nieprawidłowy NIP zobowiązanego.")},
        {"tax long identifier",
         [] { TTransfer t = ValidTax(); t.TaxIdentifierType = QStringLiteral("2"); t.TaxIdentifier = QString(15, u'A'); return t; },
         tfTaxIdentifier, QStringLiteral("Identyfikator może mieć najwyżej 14 znaków.")},
        {"tax period 2", [] { TTransfer t = ValidTax(); t.TaxPeriod = QStringLiteral("26"); return t; }, tfTaxPeriod,
         QStringLiteral("Podaj okres w formacie przelewu podatkowego, np. 26M10, 26K03, 26R.")},
        {"tax period 8", [] { TTransfer t = ValidTax(); t.TaxPeriod = QStringLiteral("26M10XYZ"); return t; },
         tfTaxPeriod, QStringLiteral("Podaj okres w formacie przelewu podatkowego, np. 26M10, 26K03, 26R.")},
        {"tax no form", [] { TTransfer t = ValidTax(); t.TaxForm.clear(); return t; }, tfTaxForm,
         QStringLiteral("Podaj symbol formularza lub płatności (do 7 znaków), np. VAT-7, PIT-5L, PPL.")},
        {"mpp title over 140", [] { TTransfer t = ValidSplit(); t.Title = QString(110, u'a'); return t; }, tfTitle,
         QStringLiteral("Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej 140 znaków - skróć opis.")},
    };
    for (const Row& row : rows) {
        const TTransferValidationResult r = ValidateTransfer(row.Make());
        EXPECT_EQ(r.Field, row.Field) << row.Name;
        EXPECT_EQ(r.Message.toStdString(), row.Message.toStdString()) << row.Name;
    }
    // VAT may equal the whole amount, and a split payment needs no free title because its required
    // fields already form one.
    TTransfer equalVat = ValidSplit();
    equalVat.VatAmount = equalVat.Amount;
    equalVat.Title.clear();
    EXPECT_TRUE(ValidateTransfer(equalVat).IsValid());
    // Three characters are enough for a period, and lower case is accepted. Two and eight
    // characters were refused above.
    TTransfer period3 = ValidTax();
    period3.TaxPeriod = QStringLiteral("26r");
    EXPECT_TRUE(ValidateTransfer(period3).IsValid());
}

TEST(TransferRecord, StructuredTitlesAndAmountTexts)
{
    // Amounts inside a title have a comma, two decimals and no thousands separator. A blank
    // description leaves out the "/TXT/" part altogether.
    EXPECT_EQ(BuildSplitPaymentTitle(Money("1234.5"), QStringLiteral("526-025-02-74"), QStringLiteral(" FV/1 "),
                                     QStringLiteral("  ")),
              QStringLiteral("/VAT/1234,50/IDC/5260250274/INV/FV/1"));
    EXPECT_EQ(BuildSplitPaymentTitle(Money("0.5"), GoodNip, QStringLiteral("A"), QStringLiteral(" towar ")),
              QStringLiteral("/VAT/0,50/IDC/5260250274/INV/A/TXT/towar"));
    // The identifier type, period and form are raised to upper case, and two empty texts add no
    // "/TXT/".
    EXPECT_EQ(BuildTaxTransferTitle(QStringLiteral("n"), GoodNip, QStringLiteral("26m10"), QStringLiteral("vat-7"),
                                    QString(), QString()),
              QStringLiteral("/TI/N5260250274/OKR/26M10/SFP/VAT-7"));
    // The two free texts are trimmed and joined with one space into a single "/TXT/" part.
    EXPECT_EQ(BuildTaxTransferTitle(QStringLiteral("N"), GoodNip, QStringLiteral("26M10"), QStringLiteral("PIT-4R"),
                                    QStringLiteral(" ZOB1 "), QStringLiteral(" zaliczki ")),
              QStringLiteral("/TI/N5260250274/OKR/26M10/SFP/PIT-4R/TXT/ZOB1 zaliczki"));
    // Unlike the title, the display form groups thousands, using a non-breaking space so that an
    // amount is not split across lines.
    EXPECT_EQ(FormatTransferAmount(Money("1234567.5")), QStringLiteral("1\u00A0234\u00A0567,50"));
    EXPECT_EQ(FormatTransferAmount(Money("-999.994")), QStringLiteral("-999,99"));
    // Half a grosz is rounded up. Rounding to the even digit would give 0,00.
    EXPECT_EQ(FormatTransferAmount(Money("0.005")), QStringLiteral("0,01"));

    TTransfer t = ValidStandard();
    t.Amount = Money("1230");
    EXPECT_EQ(t.DisplayText(), QStringLiteral("1\u00A0230,00 PLN - Jan Kowalski"));
    // A blank name drops the dash as well, and an empty currency code is shown as PLN.
    t.RecipientName = QStringLiteral(" ");
    t.CurrencyCode.clear();
    EXPECT_EQ(t.DisplayText(), QStringLiteral("1\u00A0230,00 PLN"));
}

TEST(TransferRecord, WhiteListNeed)
{
    // A payment to a business above 15,000 PLN is checked; pay, ZUS, PPK, a
    // bailiff and tax are not payments for a transaction.
    const auto business = [](const char* amount) {
        // The standard record is a salary to a person with no NIP. Name, NIP and title are
        // replaced so that nothing in the base case excuses it from the check.
        TTransfer t = ValidStandard();
        t.RecipientName = QStringLiteral("Alfa Sp. z o.o.");
        t.RecipientNip = GoodNip;
        t.Title = QStringLiteral("Faktura FV/12/2026");
        t.Amount = Money(amount);
        return t;
    };
    struct Case {
        const char* name;
        std::function<void(TTransfer&)> change;
        bool required;
    };
    // Each case starts at 15000.01, one grosz above the limit, and 15000.00 exactly needs no
    // check. A pay title excuses an ordinary transfer but not a split payment. The salary case
    // replaces the whole record, so it must set a high amount again, or 100.00 alone would explain
    // the result.
    const QList<Case> cases = {
        {"invoice of a business", [](TTransfer&) {}, true},
        {"exactly 15,000.00", [](TTransfer& t) { t.Amount = Money("15000.00"); }, false},
        {"currency in lower case", [](TTransfer& t) { t.CurrencyCode = QStringLiteral("pln"); }, true},
        {"in euro", [](TTransfer& t) { t.CurrencyCode = QStringLiteral("EUR"); }, false},
        {"split payment", [](TTransfer& t) { t.Kind = tkSplitPayment; t.Title = QStringLiteral("Wynagrodzenie agenta"); }, true},
        {"salary to a person", [](TTransfer& t) { t = ValidStandard(); t.Amount = Money("18000"); }, false},
        {"no NIP and a title naming no pay: asked, the check wants the NIP",
         [](TTransfer& t) { t.RecipientNip.clear(); t.Title = QStringLiteral("Zaliczka na dostawę"); }, true},
        {"salary with the person's NIP", [](TTransfer& t) { t.Title = QStringLiteral("Wynagrodzenie za 10/2026"); }, false},
        {"ZUS contribution account", [](TTransfer& t) {
             // The neutral title leaves the account number as the only thing that can excuse this
             // payment.
             t.RecipientAccount = QStringLiteral("83600000020260005260250274");
             t.Title = QStringLiteral("Przelew");
         }, false},
        {"PPK contributions", [](TTransfer& t) { t.Title = QStringLiteral("Wpłaty PPK za 10/2026"); }, false},
        {"bailiff", [](TTransfer& t) { t.Title = QStringLiteral("Komornik sądowy, sygn. KM 123/26"); }, false},
        {"tax", [](TTransfer& t) { t.Kind = tkTax; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransfer t = business("15000.01");
        c.change(t);
        EXPECT_EQ(t.RequiresWhiteList(), c.required);
    }
    // A complete tax record at a very high amount: the kind decides before the amount matters.
    TTransfer tax = ValidTax();
    tax.Amount = Money("1000000");
    EXPECT_FALSE(tax.RequiresWhiteList());
}

TEST(TransferRecord, SplitTextLines)
{
    // A word longer than the width is cut hard, so 40 characters become 35 and 5.
    EXPECT_EQ(SplitTextLines(QString(40, u'x'), 35), (TTransferTexts{QString(35, u'x'), QString(5, u'x')}));
    // Width 0 means no wrapping. Both CR and LF end a line, and lines that are empty or hold only
    // spaces are dropped.
    EXPECT_EQ(SplitTextLines(QStringLiteral("ab\r\n\r\n  \rcd\n"), 0), Texts({"ab", "cd"}));
    // A space right after the width still counts as a break point.
    const QString exact = QString(35, u'a') + QStringLiteral(" bb");
    EXPECT_EQ(SplitTextLines(exact, 35), (TTransferTexts{QString(35, u'a'), QStringLiteral("bb")}));
    // The first 8 characters are "ala ma k", so the break goes back to the last space and gives
    // "ala ma". The rest repeats this with "kota i p".
    EXPECT_EQ(SplitTextLines(QStringLiteral("ala ma kota i psa"), 8), Texts({"ala ma", "kota i", "psa"}));
    // A null text gives no lines at all, not one empty line.
    EXPECT_TRUE(SplitTextLines(QString(), 35).isEmpty());
}

TEST(CompanyAccount, NormalizeValidateDisplay)
{
    TCompanyBankAccount a = NewCompanyBankAccount(3);
    EXPECT_EQ(a.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_TRUE(a.Active);
    a.AccountNumber = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    a.Name = QStringLiteral(" Główny ");
    a.CurrencyCode = QStringLiteral(" eur ");
    // Validate accepts the number with its prefix and spaces and the code in lower case, so it can
    // be called before Normalized.
    EXPECT_TRUE(a.Validate().isEmpty());
    EXPECT_EQ(a.Normalized().CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(a.Normalized().DisplayText(), QStringLiteral("Główny - 61 1090 1014 0000 0712 1981 2874 (EUR)"));
    // The currency is shown only when it is not PLN. DisplayText is called on the uncleaned record
    // here and still trims the name.
    a.CurrencyCode = QStringLiteral("PLN");
    EXPECT_EQ(a.DisplayText(), QStringLiteral("Główny - 61 1090 1014 0000 0712 1981 2874"));

    // The chopped number has 25 digits left, the name is one over 100, and the codes fail once on
    // length and once on a digit.
    const QList<std::pair<std::function<void(TCompanyBankAccount&)>, QString>> rows{
        {[](TCompanyBankAccount& x) { x.CompanyId = 0; }, QStringLiteral("Rachunek musi należeć do firmy.")},
        {[](TCompanyBankAccount& x) { x.AccountNumber.chop(1); },
         QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną.")},
        {[](TCompanyBankAccount& x) { x.Name = QString(101, u'n'); },
         QStringLiteral("Opis rachunku może mieć najwyżej 100 znaków.")},
        {[](TCompanyBankAccount& x) { x.CurrencyCode = QStringLiteral("PL"); },
         QStringLiteral("Podaj kod waluty ISO 4217, np. PLN.")},
        {[](TCompanyBankAccount& x) { x.CurrencyCode = QStringLiteral("PL1"); },
         QStringLiteral("Podaj kod waluty ISO 4217, np. PLN.")},
    };
    for (const auto& [change, message] : rows) {
        // Works on a copy, so every row starts from the same valid account.
        TCompanyBankAccount b = a;
        change(b);
        EXPECT_EQ(b.Validate().toStdString(), message.toStdString());
    }
}

TEST(TransferRecord, ApplyRecipientCutsAndCleans)
{
    TTransfer t = ValidStandard();
    TTransferRecipient r;
    r.ContractorId = 7;
    // Trimming must come before cutting. Cutting first would leave two spaces and only 68 letters
    // of the 70.
    r.Name = QStringLiteral("  ") + QString(80, u'N');
    r.Address1 = QString(40, u'A');
    r.Nip = QStringLiteral("526-025-02-74");
    r.AccountNumber = QStringLiteral("10 1050 0099 7603 1234 5678 9123");
    // Overwrites the recipient fields of t in place. The title is not part of a recipient and
    // stays as it was.
    ApplyTransferRecipient(r, t);
    EXPECT_EQ(t.ContractorId, 7);
    EXPECT_EQ(t.RecipientName, QString(70, u'N'));
    EXPECT_EQ(t.RecipientAddress1, QString(35, u'A'));
    EXPECT_EQ(t.RecipientNip, GoodNip);
    EXPECT_EQ(t.RecipientAccount, RecipientAccount);
    EXPECT_EQ(t.Title, QStringLiteral("Wynagrodzenie"));
}
