// Payroll items stored and calculated through the repository: the golden
// items of the published 2025 rates, the order of components, year-to-date
// figures across the turn of the year and the reads of items.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "payroll/storage/uPayrollItemOrder.h"

#include <set>

using PayrollItems = TPayrollItemsTest;

TEST_F(PayrollItems, GoldenItemsOfAStoredList)
{
    struct Row {
        const char* salary;
        const char* health;
        const char* tax;
        const char* net;
    };
    const Row rows[] = {{"4666", "362.37", "153", "3510.92"}, {"6000", "465.97", "291", "4420.43"}};
    int month = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.salary);
        const qint32 person = AddEmployee(QStringLiteral("Zaremba%1").arg(month));
        const TEmploymentContract c = Hire(row.salary, person);
        const TPayroll l = List(2025, month++);
        const TPayrollItem item = Payroll->AddItem(l.Id, c.Id, QStringLiteral("kadry"));
        EXPECT_EQ(item.Gross, M(row.salary));
        EXPECT_EQ(item.Health, M(row.health));
        EXPECT_EQ(item.Tax, M(row.tax));
        EXPECT_EQ(item.Net, M(row.net));
        EXPECT_EQ(item.Pit2Reduction, M("300"));
        EXPECT_EQ(item.PersonName, QStringLiteral("Zaremba%1 Anna").arg(month - 1));
        ASSERT_EQ(item.Components.size(), 1);
        EXPECT_TRUE(item.Components[0].Auto);
        EXPECT_EQ(item.Components[0].Amount, M(row.salary));
        // What the file holds, read by sqlite3, and the list's totals.
        EXPECT_EQ(Sqlite3(QStringLiteral("SELECT printf('%.2f', do_wyplaty) FROM lista_plac_pozycja WHERE id = %1")
                              .arg(item.Id)),
                  QString::fromLatin1(row.net));
        TPayroll stored;
        ASSERT_TRUE(Payroll->FindPayroll(l.Id, stored));
        EXPECT_EQ(stored.Net, M(row.net));
        EXPECT_EQ(stored.Gross, M(row.salary));
        EXPECT_EQ(stored.ZusTotal, TPayrollItemHelper::ZusTotal(item));
    }
    EXPECT_EQ(Sqlite3(QStringLiteral("PRAGMA foreign_key_check")), QString());
    EXPECT_EQ(Sqlite3(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(PayrollItems, ContributionRatesOfTheMonthAndTaxOfThePaymentDay)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll l = List(2025, 3, QDate(2025, 4, 10));
    // Rates of one day other than these two would show in the dates asked.
    std::set<QDate> asked;
    struct TRecordingRates : IPayrollRatesProvider {
        std::set<QDate>* Asked;
        TPayrollRates RatesOn(const QDate& date) override
        {
            Asked->insert(date);
            return ExamplePayrollRates();
        }
    };
    auto rates = std::make_shared<TRecordingRates>();
    rates->Asked = &asked;
    TPayrollRepository repository(Db.get(), rates, nullptr);
    repository.AddItem(l.Id, c.Id, QStringLiteral("kadry"));
    EXPECT_EQ(asked, (std::set<QDate>{QDate(2025, 3, 1), QDate(2025, 4, 10)}));
}

TEST_F(PayrollItems, EnteredComponentsFirstThenCalculatedOnesInTheirOrder)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll l = List(2025, 1);
    TPayrollItem item = Payroll->AddItem(l.Id, c.Id, QStringLiteral("kadry"));
    TPayComponent bonus = NewPayComponent(pckBonus, M("500"));
    bonus.Name = QStringLiteral("  Premia uznaniowa  ");
    item.Components.append(bonus);
    item.Overtime50 = M("10");
    item.Overtime100 = M("2");
    item.NightHours = M("8");
    Payroll->SaveItem(item);

    auto check = [&](const TPayrollItem& stored) {
        ASSERT_EQ(stored.Components.size(), 5);
        const TPayComponentKind kinds[] = {pckBasic, pckBonus, pckOvertime, pckOvertime, pckNightWork};
        const int orders[] = {1, 2, 1002, 1003, 1004};
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(stored.Components[n].Kind, kinds[n]) << n;
            EXPECT_EQ(stored.Components[n].Order, orders[n]) << n;
        }
        EXPECT_EQ(stored.Components[1].Name, QStringLiteral("Premia uznaniowa"));
        EXPECT_EQ(stored.Components[1].Amount, M("500"));
    };
    check(item);
    EXPECT_GT(item.Gross, M("6500"));

    // A raise reaches the basic salary taken from the contract; the entered
    // bonus keeps its amount.
    TEmploymentContract raised = c;
    Payroll->FindContract(c.Id, raised);
    raised.MonthlySalary = M("7000");
    Payroll->SaveContract(raised, QStringLiteral("kadry"));
    TPayrollItem after;
    ASSERT_TRUE(Payroll->FindItem(item.Id, after));
    check(after);
    EXPECT_EQ(after.Components[0].Amount, M("7000"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = %1")
                          .arg(item.Id)),
              QStringLiteral("5"));
}

// December's pay on 10 January: both the pension-base limit (what is paid in
// the calendar year counts) and the tax figures count it in January's year.
TEST_F(PayrollItems, DecemberPaidInJanuaryCountsInTheRightYearForEachLimit)
{
    const TEmploymentContract c = Hire("30000");
    for (int month = 1; month <= 11; ++month)
        Payroll->AddEmployees(List(2024, month).Id);
    const TPayroll december = List(2024, 12, QDate(2025, 1, 10));
    const TPayroll january = List(2025, 1, QDate(2025, 1, 31));
    Payroll->AddEmployees(january.Id);
    Payroll->AddEmployees(december.Id);

    const TPayrollItem dec = ItemOf(december, c);
    const TPayrollItem jan = ItemOf(january, c);
    // 11 × 30,000 paid in 2024 passed the limit of 260,190, but December's
    // pay is paid in 2025 and opens that year's limit.
    const TPayrollItem nov = ItemOf(Payroll->GetPayrolls(CompanyId, QDate(2024, 11, 30), QDate(2024, 11, 30)).first(), c);
    EXPECT_EQ(nov.PensionBase, Currency());
    EXPECT_EQ(dec.PensionBase, M("30000"));
    EXPECT_GT(dec.PensionInsured, Currency());
    EXPECT_EQ(jan.PensionBase, M("30000"));
    // Paid in 2025 it starts the tax year: no part above the threshold yet,
    // and January's item counts it before itself.
    EXPECT_EQ(dec.TaxBaseHigh, Currency());
    EXPECT_GT(dec.Tax, Currency());
    const TPayrollItem oct = ItemOf(Payroll->GetPayrolls(CompanyId, QDate(2024, 10, 31), QDate(2024, 10, 31)).first(), c);
    EXPECT_GT(oct.TaxBaseHigh, Currency());

    // The same item alone (not stored) is calculated the same.
    TPayrollItem fresh = dec;
    Payroll->Calculate(fresh);
    EXPECT_EQ(fresh.Net, dec.Net);
    EXPECT_EQ(fresh.PensionBase, M("30000"));

    // By August 2025 December's pay, January to July and August make nine
    // payments in 2025: August fills the limit up to 260,190.
    TPayroll august;
    for (int month = 2; month <= 8; ++month) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        august = l;
    }
    EXPECT_EQ(ItemOf(august, c).PensionBase, M("20190"));

    // A company's year: the list year or the payment year.
    QList<qint32> ids2025, ids2024;
    for (const TPayrollItem& i : Payroll->GetCompanyItems(CompanyId, 2025))
        ids2025 << i.Id;
    for (const TPayrollItem& i : Payroll->GetCompanyItems(CompanyId, 2024))
        ids2024 << i.Id;
    EXPECT_EQ(ids2025.size(), 9);
    EXPECT_TRUE(ids2025.contains(dec.Id) && ids2025.contains(jan.Id));
    EXPECT_EQ(ids2024.size(), 12);
    EXPECT_TRUE(ids2024.contains(dec.Id));
    EXPECT_EQ(Payroll->GetCompanyItems(CompanyId, 0).size(), 20);
}

TEST_F(PayrollItems, ItemOrdersOfTheYearToDateFigures)
{
    auto item = [](qint32 payroll, qint32 id, int year, int month, const QDate& paid) {
        TPayrollItem i;
        i.PayrollId = payroll;
        i.Id = id;
        i.Year = year;
        i.Month = month;
        i.PaymentDate = paid;
        return i;
    };
    const TPayrollItem decPaidJan = item(5, 50, 2024, 12, QDate(2025, 1, 10));
    const TPayrollItem janPaidJan = item(4, 40, 2025, 1, QDate(2025, 1, 10));
    const TPayrollItem unsaved = item(0, 0, 2025, 1, QDate(2025, 1, 10));
    // The month first for the pension limit, the payment day first for tax.
    EXPECT_TRUE(ItemMonthBefore(decPaidJan, janPaidJan));
    EXPECT_TRUE(ItemPaidBefore(decPaidJan, janPaidJan));  // same day: the earlier month
    const TPayrollItem janSameDayOtherList = item(6, 30, 2025, 1, QDate(2025, 1, 10));
    EXPECT_TRUE(ItemPaidBefore(janPaidJan, janSameDayOtherList));  // the smaller list id
    EXPECT_TRUE(ItemPaidBefore(janSameDayOtherList, unsaved));     // an unsaved item comes last
    EXPECT_FALSE(ItemStoredBefore(unsaved, janPaidJan));
    const TPayrollItem janPaidEarlier = item(9, 90, 2025, 1, QDate(2025, 1, 5));
    EXPECT_TRUE(ItemPaidBefore(janPaidEarlier, decPaidJan));
    EXPECT_FALSE(ItemMonthBefore(janPaidEarlier, decPaidJan));
}

TEST_F(PayrollItems, ItemsOfAListByNameLetterCaseAsideThenById)
{
    const qint32 lower = AddEmployee(QStringLiteral("nowak"));
    const qint32 upper = AddEmployee(QStringLiteral("Nowak"));
    const qint32 first = AddEmployee(QStringLiteral("Łukasik"));
    const qint32 early = AddEmployee(QStringLiteral("Lis"));
    const TPayroll l = List(2025, 1);
    for (qint32 person : {lower, first, upper, early})
        Payroll->AddItem(l.Id, Hire("5000", person).Id, QStringLiteral("kadry"));
    QStringList names;
    for (const TPayrollItem& i : Payroll->GetItems(l.Id))
        names << i.PersonName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lis Anna"), QStringLiteral("Łukasik Anna"),
                                  QStringLiteral("nowak Anna"), QStringLiteral("Nowak Anna")}));
}

TEST_F(PayrollItems, WithoutRatesNothingIsCalculatedNorWritten)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll l = List(2025, 1);
    TPayrollRepository repository(Db.get(), nullptr, nullptr);
    ExpectErrorMessage<EPayrollError>(
        [&] { repository.AddItem(l.Id, c.Id, QStringLiteral("kadry")); },
        Q("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć listy płac."));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")), QStringLiteral("0"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik")), QStringLiteral("0"));
}

// The payer pays no Labour Fund and FGŚP for a contract up to the day the
// contract names.
TEST_F(PayrollItems, FundsExemptionUpToTheContractsDay)
{
    TEmploymentContract c = Hire("6000");
    Payroll->FindContract(c.Id, c);
    c.FundsExemptTo = QDate(2025, 2, 28);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    EXPECT_TRUE(Payroll->FundsExemptIn(c, 2025, 2));
    EXPECT_FALSE(Payroll->FundsExemptIn(c, 2025, 3));
    const TPayroll feb = List(2025, 2);
    const TPayroll mar = List(2025, 3);
    Payroll->AddEmployees(feb.Id);
    Payroll->AddEmployees(mar.Id);
    EXPECT_EQ(ItemOf(feb, c).LaborFund, Currency());
    EXPECT_EQ(ItemOf(feb, c).Fgsp, Currency());
    EXPECT_EQ(ItemOf(mar, c).LaborFund, M("147"));
    EXPECT_EQ(ItemOf(mar, c).Fgsp, M("6"));
}

// A contract bill of the same month under an employee's insurance title
// (0110...) adds its base to the month's: with it the pay reaches the minimum
// wage and the Labour Fund is due. A bill under another title adds nothing.
TEST_F(PayrollItems, BillsOfTheMonthUnderTheEmployeeTitleCountForTheMonthBase)
{
    const TEmploymentContract c = Hire("3000");
    const TPayroll jan = List(2025, 1);
    Payroll->AddEmployees(jan.Id);
    ASSERT_EQ(ItemOf(jan, c).LaborFund, Currency());
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, "
                               "data_rozpoczecia, przedmiot, sposob_wynagrodzenia, kwota, stan, wersja) VALUES (:f, :p, "
                               "1, 'UZ/1/2025', '2025-01-02', '2025-01-02', 'Szkolenia', 1, 2000, 1, 0)"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), Employee}});
    auto addBill = [&](const QString& number, const QString& code) {
        Db->ExecSQL(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, "
                                   "data_wystawienia, data_wyplaty, brutto, kod_tytulu, podstawa_spoleczna, stan, wersja) "
                                   "VALUES (:f, (SELECT MAX(id) FROM umowa), :p, :n, '2025-01-20', '2025-01-20', 2000, "
                                   ":k, 2000, 1, 0)"),
                    {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), Employee}, {QStringLiteral("n"), number},
                     {QStringLiteral("k"), code}});
    };
    addBill(QStringLiteral("R/1/2025"), QStringLiteral("041100"));
    Payroll->RecalculateItems(Employee, QDate());
    EXPECT_EQ(ItemOf(jan, c).LaborFund, Currency());
    addBill(QStringLiteral("R/2/2025"), QStringLiteral("011000"));
    Payroll->RecalculateItems(Employee, QDate());
    EXPECT_EQ(ItemOf(jan, c).LaborFund, M("73.50"));
}
