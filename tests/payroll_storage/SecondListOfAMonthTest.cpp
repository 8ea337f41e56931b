// A second list of a month (a bonus or award list) filled with "Dodaj
// pracowników" after the salary list: the month's salary is paid once, so a
// further list carries only what the clerk enters on it, and the approved
// salary list stays as it was for every kind of person.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uPpkRules.h"

namespace {

class SecondListOfAMonth : public TPayrollItemsTest {
protected:
    const QString User = QStringLiteral("kadry");

    TPayrollItem WithBonus(TPayrollItem item, const char* amount)
    {
        TPayComponent bonus = NewPayComponent(pckBonus, M(amount));
        bonus.Name = QStringLiteral("Premia uznaniowa");
        item.Components.append(bonus);
        Payroll->SaveItem(item);
        TPayrollItem stored;
        EXPECT_TRUE(Payroll->FindItem(item.Id, stored));
        return stored;
    }

    static Currency Salary(const TPayrollItem& item)
    {
        Currency total;
        for (const TPayComponent& c : item.Components)
            if (c.Kind == pckBasic)
                total += c.Amount;
        return total;
    }
};

}  // namespace

TEST_F(SecondListOfAMonth, AddEmployeesGivesNoSecondSalaryToAnyKindOfPerson)
{
    // On the reduced PPK rate, 4,000.00 a month.
    const qint32 saver = AddEmployee(QStringLiteral("Wiśniewski"), QStringLiteral("Piotr"));
    TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
    settings.Institution = QStringLiteral("Alfa TFI S.A.");
    Payroll->SavePpkSettings(settings, User);
    TPpkMember member = NewPpkMember(CompanyId, saver, QDate(2024, 1, 1));
    member.EmployeeBasic = M("0.5");
    Payroll->SavePpkMember(member, User);
    const TEmploymentContract reduced = Hire("4000", saver);
    // Half time at 2,400.00, below the minimum wage: no Labour Fund.
    const qint32 partTimer = AddEmployee(QStringLiteral("Zielińska"), QStringLiteral("Ewa"));
    TEmploymentContract half = MakeContract(QStringLiteral("UP/50/2020"), QDate(2020, 1, 1), 2400, partTimer);
    half.WorkTimeNumerator = 1;
    half.WorkTimeDenominator = 2;
    Payroll->SaveContract(half, User);
    const TEmploymentContract ordinary = Hire("6000");

    const TPayroll salaries = List(2025, 2, QDate(2025, 2, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), 3);
    Payroll->ApprovePayroll(salaries.Id, User);
    const QString approvedBefore = Sqlite3(QStringLiteral(
        "SELECT group_concat(brutto || '/' || do_wyplaty || '/' || fp || '/' || ppk_pracownik, ';') FROM "
        "lista_plac_pozycja WHERE id_lista_plac = %1").arg(salaries.Id));

    const TPayroll bonuses = List(2025, 2, QDate(2025, 2, 20));
    ASSERT_EQ(Payroll->AddEmployees(bonuses.Id), 3);

    for (const TEmploymentContract& c : {reduced, half, ordinary}) {
        SCOPED_TRACE(c.Number.toStdString());
        const TPayrollItem first = ItemOf(salaries, c);
        const TPayrollItem second = ItemOf(bonuses, c);
        EXPECT_EQ(Salary(first), c.MonthlySalary);
        EXPECT_EQ(Salary(second), Currency());
        EXPECT_EQ(second.Gross, Currency());
        EXPECT_EQ(second.Net, Currency());
        EXPECT_EQ(Payroll->ItemWarnings(second),
                  QStringList{Q("Wynagrodzenie za luty 2025 z umowy %1 jest już na liście płac %2 - ta pozycja "
                                "zawiera tylko wpisane składniki (premie, nagrody, dodatki).")
                                  .arg(c.Number, salaries.Number)});
    }

    // The bonus keeps the saver's month under 1.2 × the minimum wage (5,599.20):
    // 0.5 % stays, on the bonus alone.
    const TPayrollItem saverBonus = WithBonus(ItemOf(bonuses, reduced), "500");
    EXPECT_EQ(saverBonus.Gross, M("500"));
    EXPECT_EQ(saverBonus.PpkEmployee, M("2.50"));
    const TPayrollItem halfBonus = WithBonus(ItemOf(bonuses, half), "300");
    EXPECT_EQ(halfBonus.Gross, M("300"));
    EXPECT_EQ(halfBonus.LaborFund, Currency());

    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT group_concat(brutto || '/' || do_wyplaty || '/' || fp || '/' || ppk_pracownik, "
                                     "';') FROM lista_plac_pozycja WHERE id_lista_plac = %1")
                          .arg(salaries.Id)),
              approvedBefore);
}

// A contract prolonged after the salary list was approved: the further list
// pays the days the first one did not, in proportion.
TEST_F(SecondListOfAMonth, DaysNotYetPaidKeepTheirProportionalSalary)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/60/2020"), QDate(2020, 1, 1), 6000, Employee);
    c.EndDate = QDate(2025, 2, 14);
    Payroll->SaveContract(c, User);
    const TPayroll salaries = List(2025, 2, QDate(2025, 2, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), 1);
    Payroll->ApprovePayroll(salaries.Id, User);
    EXPECT_EQ(Salary(ItemOf(salaries, c)), M("3000"));  // 80 of February's 160 hours

    ASSERT_TRUE(Payroll->FindContract(c.Id, c));
    c.EndDate = QDate();
    Payroll->SaveContract(c, User);
    const TPayroll further = List(2025, 2, QDate(2025, 2, 28));
    const TPayrollItem added = Payroll->AddItem(further.Id, c.Id, User);
    EXPECT_EQ(added.PeriodFrom, QDate(2025, 2, 15));
    EXPECT_EQ(added.PeriodTo, QDate(2025, 2, 28));
    EXPECT_EQ(Salary(added), M("3000"));
    EXPECT_EQ(Payroll->ItemWarnings(added).value(0),
              Q("Wynagrodzenie za część miesiąca (luty 2025) z umowy UP/60/2020 jest już na liście płac %1 - ta "
                "pozycja zawiera wynagrodzenie za dni od 15.02.2025 do 28.02.2025.")
                  .arg(salaries.Number));
}

// The bonus of a second list of February is capped by what is left of the
// month's 2021 advance after the salary's health, not by an advance of its
// own taking the monthly 43.76 again.
TEST_F(SecondListOfAMonth, BonusHealthIsCappedByWhatTheMonthsAdvanceLeaves)
{
    const TEmploymentContract c = Hire("5000");
    const TPayroll salaries = List(2025, 2, QDate(2025, 2, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), 1);
    EXPECT_EQ(ItemOf(salaries, c).Health, M("388.31"));
    const TPayroll bonuses = List(2025, 2, QDate(2025, 2, 20));
    ASSERT_EQ(Payroll->AddEmployees(bonuses.Id), 1);
    const TPayrollItem bonus = WithBonus(ItemOf(bonuses, c), "300");
    EXPECT_EQ(bonus.TaxBase, M("259"));
    EXPECT_EQ(bonus.Health, M("23.30"));
}

// A young worker's exempt salary still counts in the 2021 advance of the month
// as it would for an older one: its base and its monthly costs. His bonus on a
// second list of the month is then capped as the older worker's is, not by an
// advance that takes the costs again on the bonus alone.
TEST_F(SecondListOfAMonth, AfterAnExemptSalaryTheBonusIsCappedAsAnOlderWorkersIs)
{
    const qint32 young = AddEmployee(QStringLiteral("Młodociany"), QStringLiteral("Jan"));
    Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = :d, pesel = :p WHERE id = :id"),
                {{QStringLiteral("d"), QDate(2005, 5, 1)}, {QStringLiteral("p"), QStringLiteral("05250112343")},
                 {QStringLiteral("id"), young}});
    const TEmploymentContract older = Hire("300");
    const TEmploymentContract junior = Hire("300", young);
    const TPayroll salaries = List(2025, 6, QDate(2025, 6, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), 2);
    Payroll->ApprovePayroll(salaries.Id, User);
    const TPayroll bonuses = List(2025, 6, QDate(2025, 6, 20));
    ASSERT_EQ(Payroll->AddEmployees(bonuses.Id), 2);

    // Salary 300.00: 258.87 less 250.00 costs = 9 zł, 17 % of it below the
    // 43.76 reduction: no health. Bonus 600.00: 517.74 after social, no costs
    // left; the month's 2021 advance 17 % of 527 zł less 43.76 = 45.83, below
    // the 9 % (46.60).
    struct Row {
        const char* name;
        TEmploymentContract contract;
        const char* exempt;
    };
    for (const Row& r : {Row{"older", older, "0"}, Row{"young", junior, "600"}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ItemOf(salaries, r.contract).Health, Currency());
        const TPayrollItem bonus = WithBonus(ItemOf(bonuses, r.contract), "600");
        EXPECT_EQ(bonus.ExemptRevenue, M(r.exempt));
        EXPECT_EQ(bonus.Health, M("45.83"));
        EXPECT_EQ(bonus.Tax, Currency());
        EXPECT_EQ(bonus.Net, M("471.91"));
    }
    EXPECT_EQ(ItemOf(bonuses, older).TaxBase, M("518"));
    EXPECT_EQ(ItemOf(bonuses, junior).TaxBase, Currency());
}
