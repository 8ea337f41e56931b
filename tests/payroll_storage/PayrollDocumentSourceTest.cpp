// The employer documents reading staff data through the payroll repository on
// a real SQLite file: a Z-3 certificate of a stored sickness.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "documents/uZ3Certificate.h"
#include "payroll/storage/uPayrollAbsencesDocumentSource.h"

class PayrollDocumentSource : public TPayrollItemsTest {};

TEST_F(PayrollDocumentSource, Z3OfAStoredSicknessPaidByZus)
{
    const TEmploymentContract c = Hire("6000");
    // January and February approved; a sickness of 3 March - 15 April has 33
    // days of employer sick pay and 11 of benefit.
    for (int month : {1, 2}) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
    }
    TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 3, 3), QDate(2025, 4, 15));
    sick.Certificate = QStringLiteral("ZA 1234567");
    Payroll->SaveAbsence(sick, QStringLiteral("kadry"));

    TPayrollDocumentSource source(*Payroll);
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(source.AbsenceDays(Employee), sick.Id);
    ASSERT_EQ(days.size(), 44);
    EXPECT_EQ(TAbsenceDayArrayHelper::CountOfPay(days, apEmployer), 33);
    EXPECT_EQ(TAbsenceDayArrayHelper::CountOfPay(days, apZus), 11);

    const TZ3Certificate z3 = BuildZ3ForAbsence(&source, sick.Id, QDate(2025, 4, 20));
    EXPECT_EQ(z3.Person.LastName, QStringLiteral("Kowalska"));
    EXPECT_EQ(z3.AbsenceId, sick.Id);
    EXPECT_EQ(z3.Certificate, QStringLiteral("ZA 1234567"));
    EXPECT_EQ(z3.ZusFrom, QDate(2025, 4, 5));
    EXPECT_EQ(z3.SickPayDays, 33);
    EXPECT_EQ(z3.EmploymentFrom, c.StartDate);
    EXPECT_EQ(z3.ProgramBase, days.last().Base);
    EXPECT_EQ(z3.Months.size(), 2);
    EXPECT_EQ(source.NightStartMinute(CompanyId), 1320);
    EXPECT_TRUE(source.PpkInstitutionOn(CompanyId, QDate(2025, 4, 1)).isEmpty());
}
