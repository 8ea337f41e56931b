// A civil-contract bill of a person who is also employed: the real contract
// repository, owned by the payroll repository, asks payroll for the
// employment figures and for the enforcement titles the bill pays.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/storage/uPayrollBillHooks.h"

namespace {

const QString User = QStringLiteral("kadry");

}  // namespace

class PayrollBillHooks : public TPayrollBillsTest {
protected:
    TCivilContract Mandate(bool isProtected, const char* amount)
    {
        TCivilContract c = NewCivilContract(CompanyId, Employee, TContractKind::ckMandate, QDate(2025, 1, 2));
        c.Number = QStringLiteral("UZ/%1/2025").arg(++NextMandate);
        c.Subject = QStringLiteral("Porządkowanie archiwum");
        c.EndDate = QDate(2025, 12, 31);
        c.Amount = M(amount);
        c.EnforcementProtected = isProtected;
        Payroll->Persons().SaveContract(c, User);
        return c;
    }

    TContractBill Bill(const TCivilContract& c, const QDate& paid, bool save = true)
    {
        TContractBill b = NewContractBill(c, paid);
        b.Number = QStringLiteral("R/%1/2025").arg(++NextBill);
        b.Gross = c.Amount;
        Payroll->Persons().Calculate(b);
        if (save)
            Payroll->Persons().SaveBill(b, User);
        return b;
    }

    TDeductionTitle Enforcement(const char* debt, const char* monthly = "0")
    {
        TDeductionTitle t = NewDeductionTitle(CompanyId, Employee, QDate(2025, 1, 1));
        t.Kind = dkEnforcement;
        t.Scope = dsBoth;
        t.Creditor = QStringLiteral("Komornik Jan Nowak");
        t.Reference = QStringLiteral("KM 12/25");
        t.Debt = M(debt);
        t.MonthlyAmount = M(monthly);
        Payroll->SaveDeduction(t, User);
        return t;
    }

    int NextMandate = 0;
    int NextBill = 0;
};

TEST_F(PayrollBillHooks, BillOfAnEmployeeCountsTheEmploymentAndLeavesTheFreeAmount)
{
    const TEmploymentContract job = Hire("6000");
    const TPayroll jan = List(2025, 1, QDate(2025, 1, 31));
    const TPayroll feb = List(2025, 2, QDate(2025, 2, 5));
    Payroll->AddEmployees(jan.Id);
    Payroll->AddEmployees(feb.Id);
    const TPayrollItem janItem = ItemOf(jan, job);
    const TPayrollItem febItem = ItemOf(feb, job);

    // The figures the bill of 10 February takes from payroll.
    TContractBill probe;
    probe.PersonId = Employee;
    probe.CompanyId = CompanyId;
    probe.PaymentDate = QDate(2025, 2, 10);
    probe.PeriodFrom = QDate(2025, 2, 1);
    probe.PeriodTo = QDate(2025, 2, 10);
    TContractCalcContext context;
    context.MonthGross = M("1");
    ASSERT_TRUE(Payroll->Persons().OtherIncome());
    Payroll->Persons().OtherIncome()->AddTo(probe, context);
    EXPECT_EQ(context.MonthGross, M("1"));
    EXPECT_TRUE(context.EmployedByPayer);
    EXPECT_EQ(context.YearPensionBaseBefore, janItem.PensionBase + janItem.MaternityPensionBase);
    EXPECT_EQ(context.MonthEmploymentBase, febItem.SocialBase);
    EXPECT_EQ(context.MonthPit2Before, febItem.Pit2Reduction);
    EXPECT_EQ(context.YearExemptBefore, janItem.ExemptRevenue + febItem.ExemptRevenue);
    EXPECT_FALSE(context.PpkActive);

    // Paid on the item's own day, the item is not "before" the bill.
    probe.PaymentDate = QDate(2025, 2, 5);
    TContractCalcContext sameDay;
    Payroll->Persons().OtherIncome()->AddTo(probe, sameDay);
    EXPECT_EQ(sameDay.MonthPit2Before, Currency());
    // A contract ended the day before the bill period does not employ.
    probe.PersonId = AddEmployee(QStringLiteral("Nowak"));
    TEmploymentContract ended = MakeContract(QStringLiteral("UP/9/2024"), QDate(2024, 1, 1), 5000, probe.PersonId);
    ended.EndDate = QDate(2025, 1, 31);
    Payroll->SaveContract(ended, User);
    TContractCalcContext former;
    Payroll->Persons().OtherIncome()->AddTo(probe, former);
    EXPECT_FALSE(former.EmployedByPayer);
    probe.PeriodFrom = QDate(2025, 1, 31);
    Payroll->Persons().OtherIncome()->AddTo(probe, former);
    EXPECT_TRUE(former.EmployedByPayer);

    // On a protected contract the enforcement leaves the net minimum wage.
    const TDeductionTitle title = Enforcement("20000");
    const TContractBill bill = Bill(Mandate(true, "8000"), QDate(2025, 2, 10));
    const Currency free = Payroll->ContractFreeAmount(Employee, QDate(2025, 2, 10));
    ASSERT_EQ(bill.Deductions.size(), 1);
    EXPECT_EQ(bill.Deductions[0].TitleId, title.Id);
    EXPECT_EQ(bill.Deductions[0].KindCode, 2);
    EXPECT_EQ(bill.Net, free);
    EXPECT_EQ(bill.DeductionTotal + bill.Net, TContractBillHelper::NetBeforeDeductions(bill));
    EXPECT_GT(bill.DeductionTotal, Currency());

    // The items of January and February deduct under the same title.
    TDeductionTitle stored;
    ASSERT_TRUE(Payroll->FindDeduction(title.Id, stored));
    const Currency fromItems =
        ItemOf(jan, job).Deductions.value(0).Amount + ItemOf(feb, job).Deductions.value(0).Amount;
    EXPECT_GT(fromItems, Currency());
    EXPECT_EQ(stored.Deducted, bill.DeductionTotal + fromItems);
    const QList<TDeductionHistoryLine> history = Payroll->GetDeductionHistory(CompanyId, title.Id);
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history[0].BillId, bill.Id);
    EXPECT_EQ(history[0].PaymentDate, QDate(2025, 2, 10));
}

TEST_F(PayrollBillHooks, BillsTakeTheMonthlyAmountInBillOrder)
{
    Hire("6000");
    const TDeductionTitle title = Enforcement("5000", "700");
    const TCivilContract c = Mandate(false, "2000");
    const TContractBill first = Bill(c, QDate(2025, 3, 10));
    const TContractBill second = Bill(c, QDate(2025, 3, 10));
    ASSERT_EQ(first.Deductions.size(), 1);
    EXPECT_EQ(first.DeductionTotal, M("700"));
    EXPECT_TRUE(second.Deductions.isEmpty());
    // A bill not stored yet comes after both stored bills of its day.
    const TContractBill draft = Bill(c, QDate(2025, 3, 10), false);
    EXPECT_TRUE(draft.Deductions.isEmpty());
    // April starts a new month; a title of wages only or an advance never touches a bill.
    const TContractBill april = Bill(c, QDate(2025, 4, 10), false);
    EXPECT_EQ(april.DeductionTotal, M("700"));
    TDeductionTitle wagesOnly = title;
    wagesOnly.Scope = dsWages;
    ASSERT_TRUE(Payroll->FindDeduction(title.Id, wagesOnly));
    wagesOnly.Scope = dsWages;
    Payroll->SaveDeduction(wagesOnly, User);
    EXPECT_TRUE(Bill(c, QDate(2025, 4, 10), false).Deductions.isEmpty());

    // A bill without a person is left alone.
    TContractBill nobody = april;
    nobody.PersonId = 0;
    EXPECT_TRUE(Payroll->Persons().BillDeductions()->Allocate(nobody, c, {}).isEmpty());
    TContractCalcContext untouched;
    Payroll->Persons().OtherIncome()->AddTo(nobody, untouched);
    EXPECT_FALSE(untouched.EmployedByPayer);
}

TEST(PayrollBillOrder, SameDayByIdWithAnUnsavedBillLast)
{
    auto bill = [](qint32 id, const QDate& paid) {
        TContractBill b;
        b.Id = id;
        b.PaymentDate = paid;
        return b;
    };
    const QDate day(2025, 5, 6);
    EXPECT_TRUE(BillBefore(bill(7, day), bill(8, day)));
    EXPECT_FALSE(BillBefore(bill(8, day), bill(7, day)));
    EXPECT_TRUE(BillBefore(bill(99, day), bill(0, day)));
    EXPECT_FALSE(BillBefore(bill(0, day), bill(99, day)));
    EXPECT_FALSE(BillBefore(bill(7, day), bill(7, day)));
    EXPECT_TRUE(BillBefore(bill(99, day.addDays(-1)), bill(1, day)));
}

// The employer's PPK of April's approved bills becomes income with the first
// bill of May; a later bill of May keeps what the caller set.
TEST_F(PayrollBillHooks, EmployerPpkOfApprovedBillsOfTheMonthBeforeGoesToTheFirstBill)
{
    TPpkSettings s = NewPpkSettings(CompanyId, QDate(2025, 1, 1));
    s.Institution = QStringLiteral("Alfa TFI S.A.");
    Payroll->SavePpkSettings(s, User);
    TPpkMember m = NewPpkMember(CompanyId, Employee, QDate(2025, 1, 1));
    Payroll->SavePpkMember(m, User);
    const TCivilContract c = Mandate(false, "3000");
    const TContractBill april = Bill(c, QDate(2025, 4, 15));
    Bill(c, QDate(2025, 4, 20));  // a draft: does not count
    ASSERT_GT(april.PpkEmployer, Currency());
    Payroll->Persons().ApproveBill(april.Id, User);
    const TContractBill may = Bill(c, QDate(2025, 5, 10));

    auto income = [&](TContractBill bill) {
        TContractCalcContext context;
        context.PpkEmployerIncome = M("0.01");
        Payroll->Persons().OtherIncome()->AddTo(bill, context);
        EXPECT_TRUE(context.PpkActive);
        return context.PpkEmployerIncome;
    };
    EXPECT_EQ(income(may), april.PpkEmployer + april.PpkEmployerExtra);
    TContractBill later = may;
    later.Id = 0;
    EXPECT_EQ(income(later), M("0.01"));
    TContractBill earlier = may;
    earlier.Id = 0;
    earlier.PaymentDate = QDate(2025, 5, 9);
    EXPECT_EQ(income(earlier), april.PpkEmployer + april.PpkEmployerExtra);

    // With the income in the month of payment nothing is carried over.
    s.IncomeMoment = pimSameMonth;
    Payroll->SavePpkSettings(s, User);
    EXPECT_EQ(income(may), M("0.01"));
}

// A mandate bill approved while the pension-base limit still counted the
// employment pay by its list's month keeps the figures it was approved with:
// the changed rule alone is no change to it, so later writes of the person go
// through; a write that really changes the bill is still refused and leaves
// the database as it was.
TEST_F(PayrollBillHooks, BillApprovedUnderTheFormerLimitRuleKeepsItsFiguresAndLaterWritesPass)
{
    const TEmploymentContract job = Hire("25000");
    for (int month = 1; month <= 9; ++month)
        Payroll->AddEmployees(List(2025, month, QDate(2025, month + 1, 10)).Id);
    const TPayroll october = List(2025, 10, QDate(2025, 10, 31));
    Payroll->AddEmployees(october.Id);
    // 250,000 paid before November leaves 10,190 of the year's limit.
    const TContractBill bill = Bill(Mandate(false, "20000"), QDate(2025, 11, 5));
    ASSERT_EQ(bill.PensionBase, M("10190"));
    Payroll->Persons().ApproveBill(bill.Id, User);
    // The database of an older version: October's list paid on 10 November
    // with the bill's figures of the list-month rule (the same 10,190).
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac SET data_wyplaty = :d WHERE id = :id"),
                {{QStringLiteral("d"), QDate(2025, 11, 10)}, {QStringLiteral("id"), october.Id}});
    TContractBill fresh = bill;
    Payroll->Persons().Calculate(fresh);
    ASSERT_EQ(fresh.PensionBase, M("20000"));
    const QString stored = Sqlite3(QStringLiteral("SELECT * FROM umowa_rachunek WHERE id = %1").arg(bill.Id));

    // A later list of the person, a change of its October list that moves
    // nothing before the bill, another bill of the bill's month.
    EXPECT_NO_THROW(Payroll->AddEmployees(List(2025, 11, QDate(2025, 12, 10)).Id));
    TPayroll moved;
    ASSERT_TRUE(Payroll->FindPayroll(october.Id, moved));
    moved.PaymentDate = QDate(2025, 11, 12);
    EXPECT_NO_THROW(Payroll->SavePayroll(moved, User));
    EXPECT_NO_THROW(Bill(Mandate(false, "1000"), QDate(2025, 11, 20)));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT * FROM umowa_rachunek WHERE id = %1").arg(bill.Id)), stored);

    // A raise from August puts 30,000 more before the bill: 5,190 of the limit
    // is left, a change of the approved bill.
    const QString dump = Sqlite3(QStringLiteral(".dump"));
    TEmploymentChange raise = MakeChange(job, QDate(2025, 8, 1), 40000);
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveChange(raise, User); },
        QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonego rachunku R/1/2025 (składki, zaliczka albo potrącenia "
                       "egzekucyjne) - najpierw cofnij zatwierdzenie rachunku R/1/2025."));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), dump);
}
