// Deduction titles kept by the payroll repository: totals of what was
// deducted, the rules of moving and deleting a title, the conflict of two
// editors, the merged history and a contractor's free amount.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uMoney.h"

namespace {

// Follows deduction titles from saving to their effect on pay, reading them back through the
// payroll repository and, for row counts, straight from the tables. A saved title is deducted at
// once on the person's draft items, and the totals of the title and its history come from those
// deductions. Whether they lie on a draft or an approved list decides what may still be done:
// drafts only tie the title to its person, while an approved list also blocks deleting it. User is
// the editor in most saves; a second name stands for the other editor where two compete.
const QString User = QStringLiteral("kadry");

}  // namespace

class PayrollDeductionTitles : public TPayrollItemsTest {
protected:
    // Builds a title in memory only, open-ended from 1 January 2025; the tests save it themselves.
    TDeductionTitle Enforcement(qint32 personId, const char* debt = "2000")
    {
        TDeductionTitle t = NewDeductionTitle(CompanyId, personId, QDate(2025, 1, 1));
        t.Kind = dkEnforcement;
        // The extra spaces are deliberate: the save cuts the outer ones and reduces the inner run
        // to one.
        t.Creditor = QStringLiteral("  Komornik   Jan Nowak ");
        t.Reference = QStringLiteral("KM 12/25");
        t.Debt = M(debt);
        return t;
    }
    // A table name cannot be bound as a parameter, so it is joined into the text; the callers here
    // pass literals.
    int Rows(const char* table) { return ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM ") + Q(table))); }
};

TEST_F(PayrollDeductionTitles, DeductionsOnDraftsGoWithTheTitleAndTheItemIsPaidInFullAgain)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const qint32 itemId = Payroll->AddItem(jan.Id, c.Id, User).Id;
    // Taken before the title exists, as the measure for both the deduction and the return to full
    // pay.
    const Currency fullNet = ItemOf(jan, c).Net;

    TDeductionTitle t = Enforcement(Employee);
    Payroll->SaveDeduction(t, User);
    EXPECT_GT(t.Id, 0);
    EXPECT_EQ(t.Version, 0);
    EXPECT_EQ(t.Creditor, Q("Komornik Jan Nowak"));
    EXPECT_EQ(t.CreatedBy, User);
    EXPECT_EQ(t.PersonName, Q("Kowalska Anna"));
    // The draft item was recalculated in the same save and deducts the title.
    TPayrollItem item;
    ASSERT_TRUE(Payroll->FindItem(itemId, item));
    ASSERT_EQ(item.Deductions.size(), 1);
    // The amount taken is read from the item rather than worked out here; the checks that follow
    // compare the other totals with it.
    const Currency taken = item.Deductions[0].Amount;
    EXPECT_GT(taken, Currency());
    EXPECT_EQ(item.Net, fullNet - taken);
    // Read again because t was filled by the save. Deducted counts drafts too, while
    // DeductedApproved stays at zero until a list is approved.
    ASSERT_TRUE(Payroll->FindDeduction(t.Id, t));
    EXPECT_EQ(t.Deducted, taken);
    EXPECT_EQ(t.DeductedApproved, Currency());

    // Even deductions on drafts keep the title with its person.
    const qint32 other = AddEmployee(QStringLiteral("Nowak"));
    TDeductionTitle moved = t;
    moved.PersonId = other;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveDeduction(moved, User); },
                                      Q("Z tytułu potrącano już wynagrodzenie - pracownika nie można zmienić (dodaj nowy tytuł)."));

    // Zero in place of a title id asks for the history of all titles of the company.
    const QList<TDeductionHistoryLine> history = Payroll->GetDeductionHistory(CompanyId, 0);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].ItemId, itemId);
    EXPECT_EQ(history[0].PayrollNumber, jan.Number);
    EXPECT_EQ(history[0].Amount, taken);
    EXPECT_FALSE(history[0].Approved);
    EXPECT_EQ(history[0].Month, 1);

    // One call removes the title and its row on the draft item and recalculates the item, so the
    // net pay returns to the amount before the title.
    Payroll->DeleteDeduction(t.Id);
    EXPECT_EQ(Rows("potracenie"), 0);
    EXPECT_EQ(Rows("lista_plac_potracenie"), 0);
    EXPECT_EQ(ItemOf(jan, c).Net, fullNet);
    Payroll->DeleteDeduction(t.Id);  // gone already: nothing to do
}

TEST_F(PayrollDeductionTitles, TitleUsedOnAnApprovedListIsClosedNotDeleted)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    Payroll->AddItem(jan.Id, c.Id, User);
    TDeductionTitle t = Enforcement(Employee);
    Payroll->SaveDeduction(t, User);
    Payroll->ApprovePayroll(jan.Id, User);
    ASSERT_TRUE(Payroll->FindDeduction(t.Id, t));
    EXPECT_GT(t.DeductedApproved, Currency());
    // The only deduction lies on the list just approved, so both totals are equal.
    EXPECT_EQ(t.DeductedApproved, t.Deducted);
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->DeleteDeduction(t.Id); },
        Q("Z tytułu „Egzekucja innych należności - Komornik Jan Nowak (KM 12/25)” potrącono %1 na zatwierdzonych "
          "listach płac lub rachunkach - zamiast usuwać wpisz dzień „do”.")
            .arg(FormatMoney(t.DeductedApproved)));
    EXPECT_EQ(Rows("lista_plac_potracenie"), 1);
    // value(0) gives a default line when the history is empty, so a missing line does not stop the
    // test with an index error.
    EXPECT_TRUE(Payroll->GetDeductionHistory(CompanyId, t.Id).value(0).Approved);

    // Moving it before January would change the approved list: refused and rolled back.
    TDeductionTitle closing = t;
    closing.DateTo = QDate(2024, 12, 31);
    // The start moves back as well, since the title began on 1 January 2025 and would otherwise
    // end before it starts.
    closing.DateFrom = QDate(2024, 12, 1);
    EXPECT_THROW(Payroll->SaveDeduction(closing, User), EPayrollError);
    TDeductionTitle stored;
    ASSERT_TRUE(Payroll->FindDeduction(t.Id, stored));
    EXPECT_FALSE(stored.DateTo.isValid());
    // The version is still 0 and the end day still empty, so nothing of the refused save was kept.
    EXPECT_EQ(stored.Version, 0);
}

TEST_F(PayrollDeductionTitles, TwoEditorsAndTheChecksBeforeAnyWrite)
{
    TDeductionTitle t = Enforcement(Employee);
    Payroll->SaveDeduction(t, User);
    // Both copies start from version 0. The first save raises the stored version to 1, which
    // leaves the second copy behind.
    TDeductionTitle first = t, second = t;
    first.Notes = QStringLiteral("pierwszy");
    Payroll->SaveDeduction(first, QStringLiteral("ewa"));
    EXPECT_EQ(first.Version, 1);
    EXPECT_EQ(first.ModifiedBy, Q("ewa"));
    second.Notes = QStringLiteral("drugi");
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SaveDeduction(second, User); },
        Q("Tytuł potrącenia zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));

    TDeductionTitle gone = first;
    // An id with no row: the save reports the title as missing and does not add it as new.
    gone.Id = first.Id + 50;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveDeduction(gone, User); },
                                      Q("Nie znaleziono tytułu potrącenia - mógł zostać usunięty."));
    const qint32 beta = AddCompany(QStringLiteral("Beta"), QStringLiteral("1111111111"));
    TDeductionTitle foreign = Enforcement(AddPersonRow(Q("Obca"), QStringLiteral("80010112345"), beta));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveDeduction(foreign, User); },
                                      Q("Pracownik potrącenia nie należy do firmy."));
    TDeductionTitle invalid = Enforcement(Employee);
    invalid.Creditor.clear();
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveDeduction(invalid, User); },
                                      Q("Podaj wierzyciela albo komornika (odbiorcę przelewu)."));
    // The three refused saves added no row; the only title is the one saved at the start.
    EXPECT_EQ(Rows("potracenie"), 1);

    // A title not yet used moves to another person.
    const qint32 other = AddEmployee(QStringLiteral("Adamska"));
    // No list exists in this test, so nothing was ever deducted and the person may still change.
    first.PersonId = other;
    Payroll->SaveDeduction(first, User);
    EXPECT_EQ(first.PersonId, other);
    // Sets a kind the program does not know, past the repository. Reading must fail with the
    // number named rather than take it for some other kind.
    Db->ExecSQL(QStringLiteral("UPDATE potracenie SET rodzaj = 9"));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->GetDeductions(CompanyId, 0); }, Q("Nieznany rodzaj potrącenia: 9."));
}

TEST_F(PayrollDeductionTitles, TitlesOfTheCompanyAreListedByPersonName)
{
    const qint32 zych = AddEmployee(QStringLiteral("Żych"));
    const qint32 adamska = AddEmployee(QStringLiteral("adamska"));
    TDeductionTitle a = Enforcement(zych), b = Enforcement(adamska), c = Enforcement(Employee);
    TDeductionTitle alimony = Enforcement(Employee);
    alimony.Kind = dkAlimony;
    // Goes through pointers so that the ids written by the save land in the four variables
    // compared below.
    for (TDeductionTitle* t : {&a, &b, &c, &alimony})
        Payroll->SaveDeduction(*t, User);
    QList<qint32> order;
    for (const TDeductionTitle& t : Payroll->GetDeductions(CompanyId, 0))
        order << t.Id;
    // Letter case does not matter, so adamska comes first, and Ż sorts after K. Within one person
    // alimony comes before enforcement, although it was saved later.
    EXPECT_EQ(order, (QList<qint32>{b.Id, alimony.Id, c.Id, a.Id}));
    order.clear();
    for (const TDeductionTitle& t : Payroll->GetDeductions(CompanyId, Employee))
        order << t.Id;
    EXPECT_EQ(order, (QList<qint32>{alimony.Id, c.Id}));
}

TEST_F(PayrollDeductionTitles, FreeAmountOfAContractorIsTheNetMinimumWage)
{
    // March 2025: the minimum wage 4,666.00 less the employee's social
    // contributions 639.71 (455.40 + 69.99 + 114.32), health 9 % of 4,026.29 =
    // 362.37 and the tax advance: 12 % of 3,776 (after 250.00 of costs) =
    // 453.12, less the monthly relief of 300.00 = 153.
    EXPECT_EQ(Payroll->ContractFreeAmount(Employee, QDate(2025, 3, 10)), M("3510.92"));
    // A person who does not exist gets zero, not an error.
    EXPECT_EQ(Payroll->ContractFreeAmount(Employee + 100, QDate(2025, 3, 10)), Currency());
    // Built with null in place of its other two sources, the repository has nothing to work out
    // the minimum from and also answers zero.
    TPayrollRepository noRates(Db.get(), nullptr, nullptr);
    EXPECT_EQ(noRates.ContractFreeAmount(Employee, QDate(2025, 3, 10)), Currency());
}
