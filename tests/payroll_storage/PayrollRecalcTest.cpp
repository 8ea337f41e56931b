// Recalculation of draft items and the protection of approved lists: every
// change that would alter an approved item's ZUS, tax, net or PPK is refused
// and leaves the file as it was; drafts follow every change.
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {

QString FrozenMessage(const char* number)
{
    return Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac %1 (składki lub zaliczka pracownika, wpłaty PPK albo "
             "potrącenia) - najpierw cofnij zatwierdzenie listy %1.")
        .arg(QString::fromLatin1(number));
}

}  // namespace

class PayrollRecalc : public TPayrollItemsTest {
protected:
    // Everything payroll and contract storage holds, as sqlite3 dumps it.
    QString Tables()
    {
        return Sqlite3(QStringLiteral(".dump lista_plac lista_plac_pozycja lista_plac_skladnik umowa_o_prace "
                                      "umowa_o_prace_zmiana"));
    }
    // Stale figures written behind the repository's back.
    void Spoil(qint32 itemId) { Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 1 WHERE id = %1").arg(itemId)); }
    Currency StoredNet(qint32 itemId)
    {
        TPayrollItem i;
        Payroll->FindItem(itemId, i);
        return i.Net;
    }
};

TEST_F(PayrollRecalc, ApprovalCalculatesTheListThenTheDraftsAgain)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const TPayroll feb = List(2025, 2);
    const qint32 janItem = Payroll->AddItem(jan.Id, c.Id, QStringLiteral("kadry")).Id;
    const qint32 febItem = Payroll->AddItem(feb.Id, c.Id, QStringLiteral("kadry")).Id;
    Spoil(janItem);
    Spoil(febItem);
    Payroll->ApprovePayroll(jan.Id, QStringLiteral("ewa"));
    EXPECT_EQ(StoredNet(janItem), M("4420.43"));
    EXPECT_EQ(StoredNet(febItem), M("4420.43"));
    TPayroll stored;
    ASSERT_TRUE(Payroll->FindPayroll(jan.Id, stored));
    EXPECT_EQ(stored.Status, prsApproved);

    // Approved, the list's items are frozen: no item added, saved or deleted.
    const QString approved = Q("Lista płac LP/1/2025 jest zatwierdzona - najpierw cofnij zatwierdzenie.");
    TPayrollItem item;
    ASSERT_TRUE(Payroll->FindItem(janItem, item));
    item.WorkHours = M("100");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveItem(item); }, approved);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->DeleteItem(janItem); }, approved);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->AddEmployees(jan.Id); }, approved);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->RecalculatePayroll(jan.Id); },
                                      Q("Lista płac LP/1/2025 jest zatwierdzona - przeliczenie po cofnięciu zatwierdzenia."));

    // Rates changed after the approval do not by themselves block a change:
    // both sides of the comparison use the rates of the moment.
    struct THealthierRates : IPayrollRatesProvider {
        TPayrollRates RatesOn(const QDate&) override
        {
            TPayrollRates r = ExamplePayrollRates();
            r.Sickness = M("2.5");
            return r;
        }
    };
    TPayrollRepository later(Db.get(), std::make_shared<THealthierRates>(), nullptr);
    TEmploymentContract noted;
    later.FindContract(c.Id, noted);
    noted.Notes = QStringLiteral("Aneks w teczce");
    later.SaveContract(noted, QStringLiteral("kadry"));
    EXPECT_EQ(StoredNet(janItem), M("4420.43"));
    EXPECT_EQ(ItemOf(feb, c).Sickness, M("150"));
}

// A bonus on another list paid earlier in the month takes the month's PIT-2
// reduction and costs from the approved item: refused, and the file keeps
// what it had. (The further list carries no second salary of the month, so
// adding the contract to it changes nothing.)
TEST_F(PayrollRecalc, AnotherListThatWouldChangeAnApprovedItemIsRefused)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1, QDate(2025, 1, 31));
    Payroll->AddEmployees(jan.Id);
    Payroll->ApprovePayroll(jan.Id, QStringLiteral("ewa"));
    const TPayroll extra = List(2025, 1, QDate(2025, 1, 20));
    const TPayrollItem added = Payroll->AddItem(extra.Id, c.Id, QStringLiteral("kadry"));
    EXPECT_EQ(added.Gross, Currency());
    EXPECT_EQ(Payroll->AddEmployees(extra.Id), 0);
    TPayrollItem bonus = added;
    TPayComponent premium = NewPayComponent(pckBonus, M("300"));
    premium.Name = QStringLiteral("Premia");
    bonus.Components.append(premium);
    const QString before = Tables();
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveItem(bonus); }, FrozenMessage("LP/1/2025"));
    EXPECT_EQ(Tables(), before);

    // Paid after the approved list, the extra list changes nothing of it.
    TPayroll later = extra;
    Payroll->FindPayroll(extra.Id, later);
    later.PaymentDate = QDate(2025, 2, 5);
    Payroll->SavePayroll(later, QStringLiteral("kadry"));
    Payroll->SaveItem(bonus);
    EXPECT_EQ(ItemOf(extra, c).Gross, M("300"));
    // ...until it is moved before it.
    Payroll->FindPayroll(extra.Id, later);
    later.PaymentDate = QDate(2025, 1, 20);
    const QString withExtra = Tables();
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePayroll(later, QStringLiteral("kadry")); },
                                      FrozenMessage("LP/1/2025"));
    EXPECT_EQ(Tables(), withExtra);

    // Withdrawn, the approval no longer protects the list: the bonus paid
    // first takes its part of the reduction.
    Payroll->UnapprovePayroll(jan.Id, QStringLiteral("ewa"));
    Payroll->SavePayroll(later, QStringLiteral("kadry"));
    EXPECT_GT(ItemOf(extra, c).Pit2Reduction, Currency());
    EXPECT_EQ(ItemOf(jan, c).Pit2Reduction + ItemOf(extra, c).Pit2Reduction, M("300"));
}

TEST_F(PayrollRecalc, ContractAndChangeThatWouldAlterAnApprovedListAreRolledBack)
{
    // 30,000 a month: May's item passes the tax threshold, by as much as
    // January to April paid before it.
    const TEmploymentContract c = Hire("30000");
    QList<TPayroll> lists;
    for (int month = 1; month <= 5; ++month) {
        lists << List(2025, month);
        Payroll->AddEmployees(lists.last().Id);
    }
    Payroll->ApprovePayroll(lists[4].Id, QStringLiteral("ewa"));
    const TPayrollItem may = ItemOf(lists[4], c);
    ASSERT_GT(may.TaxBaseHigh, Currency());
    const QString before = Tables();

    // Increased costs would lower May's tax.
    TEmploymentContract increased;
    Payroll->FindContract(c.Id, increased);
    increased.CostsKind = eckIncreased;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(increased, QStringLiteral("kadry")); },
                                      FrozenMessage("LP/5/2025"));
    // A raise from March would move more of May's income above the threshold.
    TEmploymentChange raise = MakeChange(c, QDate(2025, 3, 1), 40000);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveChange(raise, QStringLiteral("kadry")); },
                                      FrozenMessage("LP/5/2025"));
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT koszty FROM umowa_o_prace")), QStringLiteral("1"));

    // A raise from June changes no approved figure: the drafts follow it.
    raise.ValidFrom = QDate(2025, 6, 1);
    Payroll->SaveChange(raise, QStringLiteral("kadry"));
    const TPayroll june = List(2025, 6);
    Payroll->AddEmployees(june.Id);
    EXPECT_EQ(ItemOf(june, c).Gross, M("40000"));
}

// From 1 March 2025 only items whose list year and payment year are both
// before 2025 stay as they were.
TEST_F(PayrollRecalc, RecalculationFromADateSkipsOnlyEarlierYears)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll nov = List(2024, 11);
    const TPayroll dec = List(2024, 12, QDate(2025, 1, 10));
    const TPayroll jan = List(2025, 1);
    for (const TPayroll& l : {nov, dec, jan})
        Payroll->AddEmployees(l.Id);
    const qint32 novItem = ItemOf(nov, c).Id, decItem = ItemOf(dec, c).Id, janItem = ItemOf(jan, c).Id;
    for (qint32 id : {novItem, decItem, janItem})
        Spoil(id);
    Payroll->RecalculatePerson(Employee, QDate(2025, 3, 1));
    EXPECT_EQ(StoredNet(novItem), M("1"));
    EXPECT_NE(StoredNet(decItem), M("1"));
    EXPECT_NE(StoredNet(janItem), M("1"));
    Payroll->RecalculateItems(Employee, QDate());
    EXPECT_NE(StoredNet(novItem), M("1"));
}

TEST_F(PayrollRecalc, CompanyRecalculatedPersonByPersonWithProgress)
{
    QList<qint32> items;
    const TPayroll jan = List(2025, 1);
    for (int n = 0; n < 3; ++n) {
        const qint32 person = n == 0 ? Employee : AddEmployee(QStringLiteral("Pracownik%1").arg(n));
        items << Payroll->AddItem(jan.Id, Hire("6000", person).Id, QStringLiteral("kadry")).Id;
    }
    for (qint32 id : items)
        Spoil(id);
    QList<std::pair<int, int>> progress;
    Payroll->RecalculateCompany(CompanyId, [&](int done, int total) { progress.append({done, total}); });
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    for (qint32 id : items)
        EXPECT_EQ(StoredNet(id), M("4420.43"));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->RecalculateCompany(999, {}); }, Q("Nie znaleziono firmy (id 999)."));
}

// Persons go in batches of one transaction: when one is refused, the persons
// before it stay recalculated, its own items and those of the persons after
// it stay as they were.
TEST_F(PayrollRecalc, CompanyRecalculationKeepsThePersonsBeforeARefusedOne)
{
    const TPayroll jan = List(2025, 1);
    const TPayroll feb = List(2025, 2);
    const qint32 second = AddEmployee(QStringLiteral("Nowak"));
    const qint32 third = AddEmployee(QStringLiteral("Zieliński"));
    const qint32 firstJan = Payroll->AddItem(jan.Id, Hire("6000").Id, QStringLiteral("kadry")).Id;
    const TEmploymentContract high = Hire("100000", second);
    const qint32 secondJan = Payroll->AddItem(jan.Id, high.Id, QStringLiteral("kadry")).Id;
    Payroll->AddItem(feb.Id, high.Id, QStringLiteral("kadry"));
    const qint32 thirdJan = Payroll->AddItem(jan.Id, Hire("6000", third).Id, QStringLiteral("kadry")).Id;
    Payroll->ApprovePayroll(feb.Id, QStringLiteral("ewa"));
    // February's tax of the second person crosses the threshold by January's
    // tax base: with January's base spoiled the approved list reads
    // otherwise than after January is recalculated.
    Spoil(firstJan);
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET podstawa_podatku = 0 WHERE id = %1").arg(secondJan));
    Spoil(thirdJan);

    QList<std::pair<int, int>> progress;
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->RecalculateCompany(CompanyId, [&](int done, int total) { progress.append({done, total}); }); },
        FrozenMessage("LP/2/2025"));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(StoredNet(firstJan), M("4420.43"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT podstawa_podatku FROM lista_plac_pozycja WHERE id = %1").arg(secondJan)),
              QStringLiteral("0"));
    EXPECT_EQ(StoredNet(thirdJan), M("1"));
}

// A list approved while the pension-base limit still counted December's pay
// paid in January in December's year keeps the figures it was approved with:
// the changed rule alone is no change to it, and later writes of the person
// go through.
TEST_F(PayrollRecalc, ListApprovedUnderTheFormerLimitRuleKeepsItsFiguresAndLaterWritesPass)
{
    const TEmploymentContract c = Hire("30000");
    for (int month = 1; month <= 11; ++month)
        Payroll->AddEmployees(List(2024, month).Id);
    const TPayroll december = List(2024, 12, QDate(2025, 1, 10));
    const qint32 decItem = Payroll->AddItem(december.Id, c.Id, QStringLiteral("kadry")).Id;
    Payroll->ApprovePayroll(december.Id, QStringLiteral("ewa"));
    // The figures the former rule gave: no pension or disability
    // contributions (2024's limit was used up), so more net pay.
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET podstawa_emerytalna = 0, emerytalna_ubezpieczony = 0, "
                               "emerytalna_platnik = 0, rentowa_ubezpieczony = 0, rentowa_platnik = 0, "
                               "do_wyplaty = 27000 WHERE id = %1")
                    .arg(decItem));
    const QString before = Sqlite3(QStringLiteral("SELECT * FROM lista_plac_pozycja WHERE id = %1").arg(decItem));

    const TPayroll january = List(2025, 1, QDate(2025, 1, 31));
    EXPECT_NO_THROW(Payroll->AddEmployees(january.Id));
    TEmploymentContract raised = c;
    ASSERT_TRUE(Payroll->FindContract(c.Id, raised));
    raised.Notes = QStringLiteral("bez zmian płacy");
    EXPECT_NO_THROW(Payroll->SaveContract(raised, QStringLiteral("kadry")));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT * FROM lista_plac_pozycja WHERE id = %1").arg(decItem)), before);
    EXPECT_EQ(StoredNet(decItem), M("27000"));
}
