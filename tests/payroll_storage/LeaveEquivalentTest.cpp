// The cash equivalent for leave not taken on the last list of an hourly
// employee, stored through the payroll repository on a real SQLite file and
// checked against figures worked out by hand from the regulation.
#include "tests/payroll_storage/PayrollItemsFixture.h"

class LeaveEquivalent : public TPayrollItemsTest {};

TEST_F(LeaveEquivalent, HourlyWageIsAveragedOverTheMonthsBeforeWithSickAndLeaveMonthsToppedUp)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 0, Employee);
    c.Kind = ekFixedTerm;
    c.EndDate = QDate(2025, 4, 30);
    c.PayKind = epkHourly;
    c.HourlyRate = M("57.46");
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // Sick on Monday and Tuesday, 10-11 February: 144 of February's 160 hours paid.
    TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 2, 10), QDate(2025, 2, 11));
    Payroll->SaveAbsence(sick, QStringLiteral("kadry"));
    // Three days of leave, Monday to Wednesday 17-19 March: 144 of March's 168 hours.
    TAbsence leave = NewAbsence(CompanyId, Employee, akLeave, QDate(2025, 3, 17), QDate(2025, 3, 19));
    Payroll->SaveAbsence(leave, QStringLiteral("kadry"));
    for (int month = 1; month <= 3; ++month) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
    }
    const TPayroll april = List(2025, 4);
    Payroll->AddEmployees(april.Id);

    TPayrollItem item;
    ASSERT_TRUE(Payroll->FindItem(ItemOf(april, c).Id, item));
    const auto equivalent = std::find_if(item.Components.begin(), item.Components.end(),
                                         [](const TPayComponent& p) { return p.Kind == pckLeaveEquivalent; });
    ASSERT_NE(equivalent, item.Components.end());
    // 7 days of leave for January to April, 3 of them taken.
    EXPECT_EQ(equivalent->Name, Q("Ekwiwalent za niewykorzystany urlop (32 godz.)"));
    // January 168 h; February 144 h topped up from 18 days worked to 20; March
    // 144 h topped up from 18 days to 21: (9,653.28 + 8,274.24 × 20 / 18 +
    // 8,274.24 × 21 / 18) / 3 = 9,500.0533; ÷ 20.75 = 457.83 a day, 57.23 an
    // hour, × 32 h. April's own 168 norm hours at the rate would give 1,860.80,
    // the two months left as paid 1,683.52.
    EXPECT_EQ(equivalent->Amount, M("1831.36"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT kwota FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = %1 AND rodzaj = %2")
                          .arg(item.Id)
                          .arg(TPayComponentKindHelper::Code(pckLeaveEquivalent))),
              QStringLiteral("1831.36"));
}
