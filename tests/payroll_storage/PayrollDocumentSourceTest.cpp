// The employer documents reading staff data through the payroll repository on
// a real SQLite file: a Z-3 certificate of a stored sickness.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "documents/uZ3Certificate.h"
#include "documents/uZ3Print.h"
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

namespace {

// The printed line of the Z-3's month table for the month, or empty.
QStringList Z3MonthLine(const TPrintDocument& document, int year, int month)
{
    for (const TPrintSection& s : document.Sections)
        for (const TPrintRow& r : s.Rows)
            if (r.Cells.size() >= 4 && r.Cells.value(0) == QString::number(year) &&
                r.Cells.value(1) == QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')))
                return r.Cells;
    return {};
}

bool PrintContains(const TPrintDocument& document, const QString& text)
{
    for (const TPrintSection& s : document.Sections)
        for (const TPrintRow& r : s.Rows)
            for (const QString& cell : r.Cells)
                if (cell.contains(text))
                    return true;
    return false;
}

}  // namespace

// A holiday on a Saturday lowers the month's working time by 8 hours (art.
// 130 § 2 KP): 3 May 2025 leaves May 20 days to work, 1 November leaves
// November 18 - as the month's hours (160, 144) say. The second quarter's
// bonus counts 21 + 20 + 20 = 61 days.
TEST_F(PayrollDocumentSource, Z3DaysToWorkFollowASaturdayHoliday)
{
    // Aged 55: ZUS pays the benefit from the 15th day of sickness.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1970-01-10' WHERE id = :id"),
                {{QStringLiteral("id"), Employee}});
    Hire("6000");
    for (int month = 4; month <= 11; ++month) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        if (month == 6) {
            TPayrollItem june = Payroll->GetItems(l.Id).first();
            TPayComponent bonus = NewPayComponent(pckBonus, M("1500"));
            bonus.Name = QStringLiteral("Premia kwartalna");
            bonus.BonusPeriod = bnpQuarterly;
            bonus.ForFrom = QDate(2025, 4, 1);
            bonus.ForTo = QDate(2025, 6, 30);
            bonus.SicknessBase = true;
            june.Components.append(bonus);
            Payroll->SaveItem(june);
        }
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
    }
    TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 12, 1), QDate(2025, 12, 31));
    sick.Certificate = QStringLiteral("ZA 7654321");
    Payroll->SaveAbsence(sick, QStringLiteral("kadry"));

    TPayrollDocumentSource source(*Payroll);
    const TPrintDocument printed = TZ3Print::Document(BuildZ3ForAbsence(&source, sick.Id, QDate(2026, 1, 5)));
    struct Row {
        int month;
        const char* days;
    };
    for (const Row& r : {Row{4, "21"}, Row{5, "20"}, Row{6, "20"}, Row{10, "23"}, Row{11, "18"}}) {
        SCOPED_TRACE(r.month);
        const QStringList line = Z3MonthLine(printed, 2025, r.month);
        ASSERT_GE(line.size(), 4);
        EXPECT_EQ(line[2], QString::fromUtf8(r.days));
        EXPECT_EQ(line[3], QString::fromUtf8(r.days));
    }
    EXPECT_TRUE(PrintContains(printed, QStringLiteral("kwartał 2: "))) << "no bonus of the second quarter";
    EXPECT_TRUE(PrintContains(printed, QStringLiteral("dni 61 / 61")));

    // An item stored before, with every weekday of May counted, reads the
    // same: its days follow the month's norm.
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET dni_wymagane = 21, dni_przepracowane = 21 WHERE "
                               "id_lista_plac = (SELECT id FROM lista_plac WHERE rok = 2025 AND miesiac = 5)"));
    const TPrintDocument stored = TZ3Print::Document(BuildZ3ForAbsence(&source, sick.Id, QDate(2026, 1, 5)));
    const QStringList may = Z3MonthLine(stored, 2025, 5);
    ASSERT_GE(may.size(), 4);
    EXPECT_EQ(may[2], QStringLiteral("20"));
    EXPECT_EQ(may[3], QStringLiteral("20"));
    EXPECT_TRUE(PrintContains(stored, QStringLiteral("dni 61 / 61")));
}
