// A later list of a month pays what the clerk enters: the month-level figures
// that its pay moves - the Labour Fund once the month's pay reaches the
// minimum wage, the PPK basic contribution once the month's pay passes
// 1.2 × the minimum wage - are settled on the later item, and the approved
// list stays byte for byte as it was. The month's KEDU and PPK file carry
// the month's totals. January 2025 lists paid on 10 and 20 February.
#include "tests/payroll_storage/PayrollItemsFixture.h"
#include "tests/declarations/PitTestSupport.h"
#include "tests/declarations/ZusFixture.h"

#include "declarations/uKeduWriter.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uZusStorageSource.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPpkRules.h"
#include "ppk/uPpkPayrollStore.h"

#include <optional>

namespace {

class LaterListOfAMonth : public TPayrollItemsTest {
protected:
    const QString User = QStringLiteral("kadry");

    // The approved list's rows as sqlite3 writes them: the list, its items,
    // their components and deductions.
    QString ListDump(qint32 listId)
    {
        const QString id = QString::number(listId);
        const QString sql =
            QStringLiteral("SELECT * FROM lista_plac WHERE id = %1; SELECT * FROM lista_plac_pozycja WHERE "
                           "id_lista_plac = %1 ORDER BY id; SELECT * FROM lista_plac_skladnik WHERE "
                           "id_lista_plac_pozycja IN (SELECT id FROM lista_plac_pozycja WHERE id_lista_plac = %1) "
                           "ORDER BY id; SELECT * FROM lista_plac_potracenie WHERE id_lista_plac_pozycja IN (SELECT "
                           "id FROM lista_plac_pozycja WHERE id_lista_plac = %1) ORDER BY id;")
                .arg(id);
        const TestTools::TToolRun run = TestTools::RunTool(
            QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".mode insert"), DatabaseFile(), sql});
        EXPECT_TRUE(run.Ok()) << run.ErrText().toStdString();
        return run.OutText();
    }
};

struct Case {
    const char* name;
    const char* salary;
    const char* bonus;
    const char* ppkBasic;  // nullptr: not in PPK
    // The approved salary item of 10 February.
    const char* firstFp;
    const char* firstPpk;
    // The bonus item of 20 February.
    const char* laterFp;
    const char* laterPpk;
    const char* settlement;
    // The month: the person's FP in the KEDU, his basic PPK in the file.
    const char* monthFp;
    const char* monthPpk;
    bool monthReduced;
};

}  // namespace

TEST_F(LaterListOfAMonth, SettlesTheMonthsFiguresAndLeavesTheApprovedListAsItWas)
{
    // FP 2.45 %, minimum wage 4,666.00, 1.2 × = 5,599.20.
    const Case cases[] = {
        // 3,000.00 + 2,000.00 = 5,000.00 reaches the minimum wage: FP on the
        // month's base, 2.45 % × 5,000.00.
        {"salary below the minimum wage, bonus reaching it", "3000", "2000", nullptr, "0", "0", "122.50", "0", "0",
         "122.50", "0", false},
        // 4,810.62 × 2.45 % = 117.86.
        {"a small bonus reaching the minimum wage", "4267.72", "542.90", nullptr, "0", "0", "117.86", "0", "0",
         "117.86", "0", false},
        // Already above: 5,810.62 × 2.45 % = 142.36 for the month, 129.06 paid.
        {"salary above the minimum wage", "5267.72", "542.90", nullptr, "129.06", "0", "13.30", "0", "0", "142.36",
         "0", false},
        // 7,369.61 passes 5,599.20: 2 % of 1,944.68 = 38.89, and the salary's
        // 2 % of 5,424.93 = 108.50 less the 81.37 paid = 27.13. FP: 7,369.61
        // × 2.45 % = 180.56 for the month less the salary's 132.91.
        {"the month passes the limit of the reduced PPK rate", "5424.93", "1944.68", "1.5", "132.91", "81.37",
         "47.65", "66.02", "27.13", "180.56", "147.39", false},
        {"PPK at the full rate", "5424.93", "1944.68", "2", "132.91", "108.50", "47.65", "38.89", "0", "180.56",
         "147.39", false},
        // 4,500.00 stays within 5,599.20 and below the minimum wage.
        {"the month stays within the reduced rate", "4000", "500", "0.5", "0", "20.00", "0", "2.50", "0", "0",
         "22.50", true},
    };

    TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
    settings.Institution = QStringLiteral("Alfa TFI S.A.");
    Payroll->SavePpkSettings(settings, User);
    QList<TEmploymentContract> contracts;
    int n = 0;
    for (const Case& c : cases) {
        const qint32 person = AddEmployee(QStringLiteral("Pracownik%1").arg(QChar(u'A' + n)));
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET pesel = :p WHERE id = :id"),
                    {{QStringLiteral("p"), PitTest::Pesel(QDate(1995, 5, 10), 1000 + n)},
                     {QStringLiteral("id"), person}});
        ++n;
        if (c.ppkBasic) {
            TPpkMember member = NewPpkMember(CompanyId, person, QDate(2024, 1, 1));
            member.EmployeeBasic = M(c.ppkBasic);
            Payroll->SavePpkMember(member, User);
        }
        contracts << Hire(c.salary, person);
    }

    const TPayroll salaries = List(2025, 1, QDate(2025, 2, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), int(std::size(cases)));
    Payroll->ApprovePayroll(salaries.Id, User);
    const QString approved = ListDump(salaries.Id);
    ASSERT_FALSE(approved.isEmpty());

    const TPayroll bonuses = List(2025, 1, QDate(2025, 2, 20));
    ASSERT_EQ(Payroll->AddEmployees(bonuses.Id), int(std::size(cases)));
    for (qsizetype i = 0; i < contracts.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TPayrollItem first = ItemOf(salaries, contracts[i]);
        EXPECT_EQ(first.LaborFund, M(c.firstFp));
        EXPECT_EQ(first.PpkEmployee, M(c.firstPpk));

        TPayrollItem item = ItemOf(bonuses, contracts[i]);
        TPayComponent bonus = NewPayComponent(pckBonus, M(c.bonus));
        bonus.Name = QStringLiteral("Premia uznaniowa");
        item.Components.append(bonus);
        ASSERT_NO_THROW(Payroll->SaveItem(item));
        TPayrollItem later;
        ASSERT_TRUE(Payroll->FindItem(item.Id, later));
        EXPECT_EQ(later.Gross, M(c.bonus));
        EXPECT_EQ(later.LaborFund, M(c.laterFp));
        EXPECT_EQ(later.PpkEmployee, M(c.laterPpk));
        EXPECT_EQ(PpkBasicMonthSettlement(later), M(c.settlement));
        EXPECT_EQ(ListDump(salaries.Id), approved);
    }
    Payroll->ApprovePayroll(bonuses.Id, User);
    EXPECT_EQ(ListDump(salaries.Id), approved);

    // February's declarations: the DRA and RCA, and the PPK file.
    TZusStorageSource source(Payroll.get(), nullptr);
    const TPayerZusMonth month = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 2);
    TPpkPayrollStore store(*Payroll);
    const TPpkFile file = store.PpkFile(CompanyId, 2025, 2, 0);
    Currency fpTotal, ppkTotal;
    for (qsizetype i = 0; i < contracts.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const qint32 person = contracts[i].PersonId;
        Currency fp;
        for (const TPayerZusReport& r : month.Reports)
            if (r.Report.Person.Id == person)
                fp += r.Report.LaborFund;
        EXPECT_EQ(fp, M(c.monthFp));
        fpTotal += fp;
        std::optional<TPpkFileParticipant> participant;
        for (const TPpkFileParticipant& p : file.Participants)
            if (p.Identity.PersonId == person)
                participant = p;
        if (!c.ppkBasic) {
            EXPECT_FALSE(participant.has_value());
            continue;
        }
        ASSERT_TRUE(participant.has_value());
        EXPECT_EQ(participant->EmployeeBasic, M(c.monthPpk));
        EXPECT_EQ(participant->Reduced, c.monthReduced);
        ppkTotal += participant->EmployeeBasic;
    }
    EXPECT_EQ(month.Totals.LaborFund, fpTotal);
    EXPECT_EQ(ppkTotal, M("317.28"));

    TCompany company = source.Company(CompanyId);
    company.Nip = QStringLiteral("5250001233");
    company.BirthDate = QDate(1985, 5, 5);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xml = KeduMonthDocuments(NewKeduPayer(company, QStringLiteral("85050523457"), source.PayerKind(CompanyId)),
                                           month, TPayerOwnerZus(), M("1.67"), QDate(2025, 3, 5), PelvoKeduProgram());
    EXPECT_EQ(ZusTest::SaveAndValidate(xml, dir.filePath(KeduMonthFileName(2025, 2))), QString());
}
