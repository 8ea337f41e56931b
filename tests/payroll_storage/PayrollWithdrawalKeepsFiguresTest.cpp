// A list approved and paid under earlier rules keeps its figures when its
// approval is withdrawn; what a recalculation, an item's save or a new
// approval would change is told first, and telling it writes nothing.
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {

class PayrollWithdrawalKeepsFigures : public TPayrollItemsTest {
protected:
    QString Tables()
    {
        return Sqlite3(QStringLiteral(".dump lista_plac lista_plac_pozycja lista_plac_skladnik umowa_o_prace"));
    }
    // Two approved lists of December 2025; the second one paid the month's
    // salary again, as an earlier release of the program did.
    void TwoDecemberLists()
    {
        Contract = Hire("6000");
        First = List(2025, 12);
        Payroll->AddEmployees(First.Id);
        Payroll->ApprovePayroll(First.Id, User);
        Second = List(2025, 12);
        Payroll->AddEmployees(Second.Id);
        Payroll->ApprovePayroll(Second.Id, User);
        const TPayrollItem paid = ItemOf(First, Contract);
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = :b, do_wyplaty = :n WHERE id_lista_plac = :l"),
                    {{QStringLiteral("b"), paid.Gross}, {QStringLiteral("n"), paid.Net}, {QStringLiteral("l"), Second.Id}});
        Old = ItemOf(Second, Contract);
        ASSERT_EQ(Old.Gross, M("6000"));
    }

    const QString User = QStringLiteral("kadry");
    TEmploymentContract Contract;
    TPayroll First;
    TPayroll Second;
    TPayrollItem Old;
};

TEST_F(PayrollWithdrawalKeepsFigures, TheWithdrawnListKeepsItsFiguresAndTheChangeIsToldBeforeItIsMade)
{
    TwoDecemberLists();
    Payroll->UnapprovePayroll(Second.Id, User);
    const TPayrollItem kept = ItemOf(Second, Contract);
    EXPECT_EQ(kept.PayrollStatus, prsDraft);
    EXPECT_EQ(kept.Gross, Old.Gross);
    EXPECT_EQ(kept.Net, Old.Net);

    // Each write that would recalculate the list tells the same change, and
    // leaves the file as it was.
    const QString before = Tables();
    const struct {
        const char* Name;
        std::function<void()> Write;
    } writes[] = {
        {"recalculation", [&] { Payroll->RecalculatePayroll(Second.Id); }},
        {"approval", [&] { Payroll->ApprovePayroll(Second.Id, User); }},
        {"item save", [&] {
             TPayrollItem item = ItemOf(Second, Contract);
             item.Notes = QStringLiteral("poprawka");
             Payroll->SaveItem(item, ItemOf(Second, Contract));
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.Name);
        const TPayrollFigureChanges changes = Payroll->FigureChangesOf(Second.Id, w.Write);
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0].ItemId, Old.Id);
        EXPECT_EQ(changes[0].PersonName, Old.PersonName);
        EXPECT_EQ(changes[0].OldGross, M("6000"));
        EXPECT_EQ(changes[0].NewGross, Currency());
        EXPECT_EQ(changes[0].OldNet, Old.Net);
        EXPECT_NE(changes[0].NewNet, Old.Net);
        EXPECT_EQ(Tables(), before);
        EXPECT_FALSE(Db->InTransaction());
    }
    // A list today's calculation leaves as it is tells nothing.
    Payroll->UnapprovePayroll(First.Id, User);
    EXPECT_TRUE(Payroll->FigureChangesOf(First.Id, [&] { Payroll->RecalculatePayroll(First.Id); }).isEmpty());
    // The clerk agrees: the recalculation stores today's figures.
    Payroll->RecalculatePayroll(Second.Id);
    EXPECT_EQ(ItemOf(Second, Contract).Gross, Currency());
}

// A refusal of the write passes on, and nothing of it stays.
TEST_F(PayrollWithdrawalKeepsFigures, ARefusedWriteIsToldAsItsRefusal)
{
    TwoDecemberLists();
    const QString before = Tables();
    EXPECT_THROW(Payroll->FigureChangesOf(Second.Id, [&] { Payroll->RecalculatePayroll(Second.Id); }), EPayrollError);
    EXPECT_EQ(Tables(), before);
    EXPECT_FALSE(Db->InTransaction());
}

}  // namespace
