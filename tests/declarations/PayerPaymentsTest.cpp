// The payer's payments of a month built from read data, and the tax
// micro-account checked against an IBAN check written independently here.

#include "tests/common/ExternalTool.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uTaxMicroAccount.h"

#include "base/uException.h"
#include "domain/uIdentifiers.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Amounts are written as text such as "812.50" and parsed by Currency, so no floating-point
// literal enters an expected value.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

// ISO 13616 validity: the country and check digits moved to the end, letters
// as numbers, the whole read in nine-digit chunks must leave 1 modulo 97.
bool IbanValid(const QString& nrb)
{
    // nrb is the 26 digits without the country letters. PL becomes 2521 (P = 25, L = 21) and goes
    // ahead of the two check digits, which gives 30 digits in all.
    const QString moved = nrb.mid(2) + QStringLiteral("2521") + nrb.left(2);
    qulonglong rest = 0;
    QString pending = moved;
    while (!pending.isEmpty()) {
        // The remainder is at most 96, so two digits plus the next seven make at most nine and
        // cannot overflow. Putting the remainder in front of the chunk continues the long
        // division. The 30 digits go in steps of 7, 7, 7, 7 and 2.
        const QString chunk = QString::number(rest) + pending.left(7);
        pending = pending.mid(7);
        rest = chunk.toULongLong() % 97;
    }
    return rest == 1;
}

TEST(TaxMicroAccount, ShapeAndIndependentIbanCheck)
{
    // The expected layout is 2 check digits, 12 fixed digits, the 10 digits of the NIP and a
    // closing 00, together 26. The length is asserted first because the cuts below rely on it.
    const QString account = TaxMicroAccount(QStringLiteral("5250001233"));
    ASSERT_EQ(account.size(), 26);
    EXPECT_EQ(account.mid(2, 12), QStringLiteral("101000712222"));
    EXPECT_EQ(account.mid(14, 10), QStringLiteral("5250001233"));
    EXPECT_EQ(account.right(2), QStringLiteral("00"));
    EXPECT_TRUE(IbanValid(account)) << account.toStdString();
    // The program's own check has to agree with the one written here. Despite its name it must
    // accept this tax account too.
    EXPECT_TRUE(IsValidZusAccount(account));
    // The same number as a third check by Python's arbitrary-precision integers.
    const QString python = TestTools::RequireTool(QStringLiteral("python3"));
    // With no path to Python only this block is passed over; the example account below is still
    // compared.
    if (!python.isEmpty()) {
        QProcess p;
        // The digits are arranged as in IbanValid. arg() replaces %1 and %2 only, so the "% 97"
        // with its space reaches Python unchanged.
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("print(int('%1' + '2521' + '%2') % 97)").arg(account.mid(2), account.left(2))});
        // -1 waits without a time limit; the result is false when the process could not be
        // started.
        ASSERT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), QStringLiteral("1"));
    }
    // The published example account of a Polish IBAN.
    EXPECT_EQ(IbanCheckDigits(QStringLiteral("109010140000071219812874")), QStringLiteral("61"));
}

TEST(TaxMicroAccount, WrittenFormsAndBadNip)
{
    // The bare ten digits are the reference: a PL prefix in either case, spaces and dashes must
    // not change the account.
    const QString bare = TaxMicroAccount(QStringLiteral("5250001233"));
    EXPECT_EQ(TaxMicroAccount(QStringLiteral("PL 525-000-12-33")), bare);
    EXPECT_EQ(TaxMicroAccount(QStringLiteral(" pl525-000-12-33 ")), bare);
    // The last digit of a NIP is a weighted sum modulo 11: for 525000123 the sum is 113, which
    // leaves 3, so an ending of 4 is wrong. A bad or empty NIP gives an empty account and no
    // exception.
    EXPECT_TRUE(TaxMicroAccount(QStringLiteral("5250001234")).isEmpty());
    EXPECT_TRUE(TaxMicroAccount(QString()).isEmpty());
    // IbanCheckDigits is stricter than TaxMicroAccount and throws: here on 23 digits instead of
    // 24, below on 24 characters of which one is a letter.
    EXPECT_THROW(IbanCheckDigits(QStringLiteral("10901014000007121981287")), EArgumentException);
    EXPECT_THROW(IbanCheckDigits(QStringLiteral("10901014000007121981287X")), EArgumentException);
    // A remainder above 88 still gives two digits.
    for (int i = 0; i < 200; ++i) {
        // The 19 fixed digits and i padded to five make the required 24. Consecutive values of i
        // step through all 97 remainders, so 200 of them surely include those above 88. A
        // remainder of 90, for example, gives 98 - 90 = 8, which must come out as 08.
        const QString digits = IbanCheckDigits(QStringLiteral("1010007122225250001%1").arg(i, 5, 10, QChar(u'0')));
        EXPECT_EQ(digits.size(), 2);
    }
    EXPECT_EQ(PaymentPeriodText(2026, 3), QStringLiteral("03/2026"));
}

// Holds the input of TPayerPayments::Build for March 2026 with a company and two persons, but
// nothing to pay. Each test adds its own lists, bills, contributions or deductions to D and checks
// the payments built. GoogleTest makes a new fixture object for every test, so changes to D do not
// carry over.
class PayerPayments : public ::testing::Test {
protected:
    void SetUp() override
    {
        D.Company.Id = 1;
        D.Company.Nip = QStringLiteral("525-000-12-33");
        D.Year = 2026;
        // The month counts from 1, while the monthly tax arrays count from 0: March is 3 here and
        // index 2 there.
        D.Month = 3;
        TContractPerson anna;
        anna.Id = 10;
        anna.FirstName = QStringLiteral("Anna");
        anna.LastName = QStringLiteral("Nowak");
        anna.Pesel = QStringLiteral("85010112345");
        anna.Street = QStringLiteral("Polna");
        anna.HouseNumber = QStringLiteral("5");
        anna.FlatNumber = QStringLiteral("2");
        anna.PostalCode = QStringLiteral("00-001");
        anna.City = QStringLiteral("Warszawa");
        anna.BankAccount = QStringLiteral("61109010140000071219812874");
        // Jan has neither a street nor a bank account, which leads to the city as first address
        // line and to a payment that cannot be transferred.
        TContractPerson jan;
        jan.Id = 11;
        jan.FirstName = QStringLiteral("Jan");
        jan.LastName = QStringLiteral("Kowal");
        jan.City = QStringLiteral("Wieś");
        jan.PostalCode = QStringLiteral("11-111");
        D.Persons = {anna, jan};
        // Set here so that a ZUS payment has no problem to report until a test clears it.
        D.PayerSettings.ZusAccount = QStringLiteral("83101010230000261395100000");
    }

    // listMonth is the month the payroll is for and paid the day of payment. They are separate
    // because the payment date chooses the month of the payment, while the list's month goes into
    // its title.
    TPayrollItem Item(qint32 id, qint32 person, const char* net, QDate paid, int listMonth,
                      TPayrollStatus status = prsApproved)
    {
        TPayrollItem i;
        i.Id = id;
        i.PersonId = person;
        i.Net = M(net);
        i.PaymentDate = paid;
        i.Year = 2026;
        i.Month = listMonth;
        i.PayrollNumber = QStringLiteral("LP %1/2026").arg(listMonth);
        i.PayrollStatus = status;
        return i;
    }

    const TPayerPayment* Find(const TPayerPaymentArray& list, const QString& key)
    {
        for (const TPayerPayment& p : list)
            if (p.Key == key)
                return &p;
        return nullptr;
    }

    TPayerPaymentData D;
};

TEST_F(PayerPayments, SalariesFromListsAndBills)
{
    // Only the first item becomes a payment. Each of the others fails one condition: approved
    // list, net above zero, payment date in March.
    D.Items = {Item(1, 10, "3000", QDate(2026, 3, 2), 2),                 // February's list paid in March
               Item(2, 11, "1000", QDate(2026, 3, 10), 3, prsDraft),       // draft list
               Item(3, 11, "0", QDate(2026, 3, 10), 3),                    // nothing to pay
               Item(4, 11, "500", QDate(2026, 4, 2), 3)};                  // paid in April
    TContractBill bill;
    bill.Id = 7;
    bill.PersonId = 11;
    bill.Number = QStringLiteral("R/1");
    bill.ContractNumber = QStringLiteral("UZ/4");
    bill.PaymentDate = QDate(2026, 3, 31);
    bill.Net = M("812.50");
    bill.Status = TContractBillStatus::cbsApproved;
    // The copy differs from the approved bill only in Id and status, so its absence from the
    // result comes from the draft status.
    TContractBill draft = bill;
    draft.Id = 8;
    draft.Status = TContractBillStatus::cbsDraft;
    D.Bills = {bill, draft};

    const TPayerPaymentArray list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 2);
    const TPayerPayment& a = list[0];
    // The key is made of the kind and the record's own Id. LP for list items and R for bills keep
    // an item and a bill with equal Ids apart.
    EXPECT_EQ(a.Key, QStringLiteral("Pelvo/LP/1"));
    EXPECT_EQ(a.Title, QStringLiteral("Wynagrodzenie za 02/2026 - LP 2/2026"));
    EXPECT_EQ(a.RecipientName, QStringLiteral("Anna Nowak"));
    EXPECT_EQ(a.RecipientAddress1, QStringLiteral("Polna 5/2"));
    EXPECT_EQ(a.RecipientAddress2, QStringLiteral("00-001 Warszawa"));
    EXPECT_EQ(a.DueDate, QDate(2026, 3, 2));
    EXPECT_TRUE(a.CanTransfer());
    const TPayerPayment& b = list[1];
    EXPECT_EQ(b.Key, QStringLiteral("Pelvo/R/7"));
    EXPECT_EQ(b.Title, QStringLiteral("Wynagrodzenie - rachunek R/1 do umowy UZ/4"));
    EXPECT_EQ(b.Amount, M("812.50"));
    EXPECT_EQ(b.RecipientAddress1, QStringLiteral("Wieś"));  // no street: the city
    EXPECT_EQ(b.Problem, QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa."));
    // A payment with a problem stays in the list with its amount, so it can be seen, but it is not
    // open to transfer.
    EXPECT_FALSE(b.CanTransfer());
}

TEST_F(PayerPayments, ZusAmountDueAndBenefitsAboveIt)
{
    // The amount due is the contributions less the benefits paid out: 1000 + 500 + 10 - 200 =
    // 1310.
    D.Zus.Totals.PensionInsured = M("1000");
    D.Zus.Totals.Health = M("500");
    D.Zus.Fep = M("10");
    D.Zus.SicknessBenefits = M("200");
    // December makes the due date, the 15th of the next month, cross into the next year.
    D.Month = 12;
    TPayerPaymentArray list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Kind, TPayerPaymentKind::ppkZus);
    EXPECT_EQ(list[0].Key, QStringLiteral("Pelvo/ZUS/2026-12"));
    EXPECT_EQ(list[0].Amount, M("1310"));
    EXPECT_EQ(list[0].DueDate, QDate(2027, 1, 15));
    EXPECT_EQ(list[0].Title, QStringLiteral("Składki ZUS za 12/2026"));
    EXPECT_TRUE(list[0].Problem.isEmpty());

    // Without the account the payment is still built and only carries the text saying what to fill
    // in.
    D.PayerSettings.ZusAccount.clear();
    EXPECT_EQ(TPayerPayments::Build(D)[0].Problem,
              QStringLiteral("Wpisz numer rachunku składkowego ZUS (NRS) w ustawieniach płatnika."));

    // 1510 - 2000 is below zero, so nothing is due to ZUS and no payment is built, not even a
    // negative one.
    D.Zus.SicknessBenefits = M("2000");
    EXPECT_TRUE(TPayerPayments::Build(D).isEmpty());
}

TEST_F(PayerPayments, TaxesToTheMicroAccount)
{
    // Both arrays go into one PIT-4R payment for March: 100 + 250 = 350.
    D.Tax.Advances[2] = M("100");
    D.Tax.EmploymentAdvances[2] = M("250");
    TPayerPaymentArray list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 1);
    const TPayerPayment& t = list[0];
    EXPECT_EQ(t.Kind, TPayerPaymentKind::ppkPit4R);
    EXPECT_TRUE(t.IsTaxTransfer());
    EXPECT_EQ(t.TaxForm, QStringLiteral("PIT-4R"));
    EXPECT_EQ(t.Key, QStringLiteral("Pelvo/PIT-4R/2026-03"));
    EXPECT_EQ(t.TaxPeriod, QStringLiteral("26M03"));
    EXPECT_EQ(t.TaxNip, QStringLiteral("525-000-12-33"));
    EXPECT_EQ(t.Amount, M("350"));
    EXPECT_EQ(t.Title, QStringLiteral("Zaliczki PIT 03/2026"));
    EXPECT_EQ(t.DueDate, QDate(2026, 4, 20));
    // Build leaves the account empty for a tax payment; it hands on the NIP as the company wrote
    // it, dashes included.
    EXPECT_TRUE(t.Account.isEmpty());

    // The lump-sum tax has a form of its own, so it is a second payment after PIT-4R and is not
    // added to the 350.
    D.Tax.LumpSum[2] = M("45");
    D.Company.Nip.clear();
    list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].Key, QStringLiteral("Pelvo/PIT-8AR/2026-03"));
    EXPECT_EQ(list[1].Title, QStringLiteral("Podatek zryczałtowany 03/2026"));
    EXPECT_EQ(list[1].Problem, QStringLiteral("Brak NIP-u firmy - przelew na mikrorachunek podatkowy niemożliwy."));
}

TEST_F(PayerPayments, PpkGroupsEachWithTheirKey)
{
    D.Ppk.DueDate = QDate(2026, 4, 15);
    // The groups differ in what is missing: a is complete, b has no institution and no account, c
    // has only the institution. Each gets its own problem text.
    TPpkMonthGroup a;
    a.Institution = QStringLiteral("PPK Alfa TFI");
    a.Account = QStringLiteral("61109010140000071219812874");
    a.Employee = M("40");
    a.Employer = M("30");
    TPpkMonthGroup b;
    b.Employee = M("20");
    TPpkMonthGroup c;
    c.Institution = QStringLiteral("Beta");
    c.Employer = M("5");
    D.Ppk.Groups = {a, b, c};
    const TPayerPaymentArray list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 3);
    // The first group has no suffix and the later ones take their position, /2 and /3, so the keys
    // stay distinct within the month.
    EXPECT_EQ(list[0].Key, QStringLiteral("Pelvo/PPK/2026-03"));
    EXPECT_EQ(list[0].Amount, M("70"));
    EXPECT_TRUE(list[0].Title.startsWith(QStringLiteral("Wpłaty PPK - wynagrodzenia wypłacone 03/2026 (pracownicy ")));
    EXPECT_EQ(list[0].DueDate, QDate(2026, 4, 15));
    EXPECT_TRUE(list[0].CanTransfer());
    EXPECT_EQ(list[1].Key, QStringLiteral("Pelvo/PPK/2026-03/2"));
    EXPECT_EQ(list[1].RecipientName, QStringLiteral("Instytucja finansowa PPK"));
    EXPECT_EQ(list[1].Problem, QStringLiteral("Wpisz instytucję finansową i rachunek do wpłat w ustawieniach PPK (okno „PPK”)."));
    EXPECT_EQ(list[2].Key, QStringLiteral("Pelvo/PPK/2026-03/3"));
    EXPECT_EQ(list[2].Problem, QStringLiteral("Wpisz rachunek do wpłat PPK w ustawieniach PPK (okno „PPK”)."));
}

TEST_F(PayerPayments, DeductionsSummedPerCreditorTitle)
{
    TDeductionTitle enforcement;
    enforcement.Id = 5;
    enforcement.PersonId = 10;
    enforcement.Kind = dkEnforcement;
    enforcement.Creditor = QStringLiteral("Komornik Sądowy Jan Lis");
    enforcement.Reference = QStringLiteral("KM 12/26");
    enforcement.Account = QStringLiteral("61109010140000071219812874");
    TDeductionTitle advance = enforcement;
    // The same creditor data under another kind: the advance's 400 must not become a payment
    // although its history line is approved and dated in March.
    advance.Id = 6;
    advance.Kind = dkAdvance;
    D.Deductions = {enforcement, advance};
    auto line = [](qint32 title, QDate paid, const char* amount, bool approved = true) {
        TDeductionHistoryLine h;
        h.TitleId = title;
        h.PaymentDate = paid;
        h.Amount = M(amount);
        h.Approved = approved;
        return h;
    };
    // Only the first two lines count: 300 + 200 = 500. The 999 is not approved, the 100 belongs to
    // February and the 400 to the advance.
    D.History = {line(5, QDate(2026, 3, 10), "300"), line(5, QDate(2026, 3, 25), "200"),
                 line(5, QDate(2026, 3, 28), "999", false), line(5, QDate(2026, 2, 25), "100"),
                 line(6, QDate(2026, 3, 10), "400")};
    const TPayerPaymentArray list = TPayerPayments::Build(D);
    ASSERT_EQ(list.size(), 1);
    const TPayerPayment& p = list[0];
    EXPECT_EQ(p.Key, QStringLiteral("Pelvo/POT/5/2026-03"));
    EXPECT_EQ(p.Amount, M("500"));
    // The due date is the latest date among the lines counted; the unapproved line of the 28th
    // does not move it.
    EXPECT_EQ(p.DueDate, QDate(2026, 3, 25));
    EXPECT_EQ(p.PersonId, 10);
    EXPECT_EQ(p.Title, QStringLiteral("KM 12/26 %1 - potrącenie z wynagrodzenia Anna Nowak, PESEL 85010112345, 03/2026")
                           .arg(TDeductionKindHelper::Caption(dkEnforcement)));
    EXPECT_TRUE(p.CanTransfer());
}

TEST(PayerPaymentKind, Captions)
{
    EXPECT_EQ(TPayerPaymentKindHelper::Caption(TPayerPaymentKind::ppkPit8AR), QStringLiteral("Podatek zryczałtowany (PIT-8AR)"));
    // A value outside the known kinds must raise an error and not yield some caption.
    EXPECT_THROW(TPayerPaymentKindHelper::Caption(static_cast<TPayerPaymentKind>(9)), ERangeError);
}

}  // namespace
