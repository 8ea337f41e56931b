// Absence pay through payroll storage on a real SQLite file, where the acts
// decide the figures: the sickness base of a month whose sickness fell on days
// off, the salary of a month begun during sickness, and leave pay of hourly
// staff after a raise.
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {
const TPayComponent* ComponentOf(const TPayrollItem& item, TPayComponentKind kind)
{
    for (const TPayComponent& c : item.Components)
        if (c.Kind == kind)
            return &c;
    return nullptr;
}
}  // namespace

class AbsencePayByLaw : public TPayrollItemsTest {
protected:
    TAbsence Saved(TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        TAbsence a = NewAbsence(CompanyId, Employee, kind, from, to);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
        return a;
    }
    TEmploymentContract HireFrom(const QDate& start, const char* salary, bool noWaiting = false)
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/2025").arg(++NextContract), start, 0, Employee);
        c.MonthlySalary = M(salary);
        c.NoWaitingPeriod = noWaiting;
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
    TPayroll Approved(int year, int month)
    {
        const TPayroll l = List(year, month);
        Payroll->AddEmployees(l.Id);
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
        return l;
    }
};

TEST_F(AbsencePayByLaw, SicknessOnDaysOffLeavesTheFixedPayWholeInTheBase)
{
    HireFrom(QDate(2024, 1, 1), "6000");
    // 1 November 2025 is a Saturday holiday, the 2nd a Sunday: two thirtieths are
    // cut, no working day is missed.
    Saved(akSickness, QDate(2025, 11, 1), QDate(2025, 11, 2));
    const TPayroll november = Approved(2025, 11);
    const TPayrollItem item = Payroll->GetItems(november.Id).first();
    ASSERT_EQ(item.JustifiedDeduction, M("400"));
    ASSERT_EQ(item.JustifiedDays, 0);
    // December lies between: the January sickness computes its own base from
    // November alone, the salary counted whole.
    const TAbsence january = Saved(akSickness, QDate(2026, 1, 12), QDate(2026, 1, 16));
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(Employee), january.Id);
    ASSERT_FALSE(days.isEmpty());
    EXPECT_EQ(days.first().Base, M("5177.40"));  // 6,000.00 less 13.71 %, not 5,600.00 less it
    EXPECT_EQ(days.first().BaseRule, Q("przeciętne wynagrodzenie z 1 mies. przed miesiącem niezdolności (art. 36)"));
    // The dialog's preview prices the same absence with the same base.
    const TAbsenceDays preview = Payroll->PreviewAbsence(january);
    ASSERT_EQ(preview.size(), days.size());
    EXPECT_EQ(preview.first().Base, days.first().Base);
    EXPECT_EQ(preview.first().DailyPay, days.first().DailyPay);
}

TEST_F(AbsencePayByLaw, HiredDuringTheMonthAndSickPaysTheHoursWorked)
{
    const TEmploymentContract c = HireFrom(QDate(2025, 11, 3), "6000", true);
    Saved(akSickness, QDate(2025, 11, 5), QDate(2025, 11, 28));
    const TPayroll november = List(2025, 11);
    Payroll->AddEmployees(november.Id);
    TPayrollItem stored;
    ASSERT_TRUE(Payroll->FindItem(ItemOf(november, c).Id, stored));
    // 3 and 4 November worked: 16 h × 6,000.00 / 144 h of November.
    const TPayComponent* basic = ComponentOf(stored, pckBasic);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->Amount, M("666.67"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT kwota FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = %1 AND rodzaj = %2")
                          .arg(stored.Id)
                          .arg(TPayComponentKindHelper::Code(pckBasic))),
              QStringLiteral("666.67"));
    EXPECT_EQ(stored.SickPayDays, 24);
}

TEST_F(AbsencePayByLaw, LeaveOfHourlyStaffAtTheRateOfTheLeaveMonth)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/7/2025"), QDate(2025, 1, 1), 0, Employee);
    c.PayKind = epkHourly;
    c.HourlyRate = M("30");
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    for (int m = 1; m <= 3; ++m)
        Approved(2025, m);
    TEmploymentChange raise = NewEmploymentChange(c, TEmploymentContractHelper::InitialTerms(c), QDate(2025, 4, 1));
    raise.HourlyRate = M("32");
    Payroll->SaveChange(raise, QStringLiteral("kadry"));
    const TAbsence leave = Saved(akLeave, QDate(2025, 4, 7), QDate(2025, 4, 11));
    const TAbsenceDays days = Payroll->AbsenceDays(Employee);
    ASSERT_EQ(days.size(), 5);
    for (const TAbsenceDay& d : days) {
        EXPECT_EQ(d.HourRate, M("32"));
        EXPECT_EQ(d.DailyPay, M("256"));
    }
    (void)leave;
}

TEST_F(AbsencePayByLaw, NoListsOfTheMonthsBeforeSaysWhereToEnterTheirPay)
{
    // A new installation: employed since January 2024, no payroll list kept here.
    HireFrom(QDate(2024, 1, 2), "6000");
    const TAbsence sick = Saved(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 7));
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(Employee), sick.Id);
    ASSERT_FALSE(days.isEmpty());
    EXPECT_EQ(days.first().Base, M("5177.40"));
    EXPECT_EQ(days.first().BaseRule,
              Q("wynagrodzenie z umowy za pełny miesiąc - brak zatwierdzonych list płac za miesiące przed "
                "niezdolnością (zatrudnienie od 02.01.2024); podstawę z wynagrodzeń z poprzedniego programu wpisz w "
                "nieobecności w polu \"Podstawa wymiaru wpisana ręcznie\""));
}
