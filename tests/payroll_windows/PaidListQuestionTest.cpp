// A list paid under earlier rules, its approval withdrawn: the list dialog
// asks before a recalculation or an approval that would change its figures,
// with each changed person's old and new gross and amount to pay, and the
// item dialog asks before a save. "Nie" leaves the list as it was.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uMoney.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"

namespace {

const QString Sent = QStringLiteral("Przelewy tej listy zostały już wyeksportowane do banku.");

class TPaidListQuestionTest : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Contract = Hire("6000");
        const TPayroll first = List(2025, 12);
        Payroll->AddEmployees(first.Id);
        Payroll->ApprovePayroll(first.Id, QStringLiteral("kadry"));
        Second = List(2025, 12);
        Payroll->AddEmployees(Second.Id);
        Payroll->ApprovePayroll(Second.Id, QStringLiteral("kadry"));
        // The earlier release paid the month's salary again on the second list.
        const TPayrollItem paid = ItemOf(first, Contract);
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = :b, do_wyplaty = :n WHERE id_lista_plac = :l"),
                    {{QStringLiteral("b"), paid.Gross}, {QStringLiteral("n"), paid.Net}, {QStringLiteral("l"), Second.Id}});
        Paid = ItemOf(Second, Contract);
        Payroll->UnapprovePayroll(Second.Id, QStringLiteral("kadry"));
        Payroll->FindPayroll(Second.Id, Second);
    }
    QString Dump() { return Sqlite3(QStringLiteral(".dump lista_plac lista_plac_pozycja")); }

    TEmploymentContract Contract;
    TPayroll Second;
    TPayrollItem Paid;
};

TEST_F(TPaidListQuestionTest, TheListDialogAsksBeforeChangingThePaidFigures)
{
    EXPECT_EQ(ItemOf(Second, Contract).Gross, M("6000"));  // kept by the withdrawal
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, Second, Access, Today);
    QStringList asked;
    bool answer = false;
    dialog.Confirm = [&](const QString& question) {
        asked << question;
        return answer;
    };
    dialog.SentTransfers = [](const TPayroll&) { return Sent; };
    const QString before = Dump();
    const QString change = QStringLiteral("- %1: brutto 6\u00A0000,00 zł → 0,00 zł, do wypłaty %2 → 0,00 zł")
                               .arg(Paid.PersonName, FormatMoney(Paid.Net));
    for (const auto& [name, command] :
         {std::pair<const char*, std::function<bool()>>{"recalculation", [&] { return dialog.Recalculate(); }},
          std::pair<const char*, std::function<bool()>>{"approval", [&] { return dialog.Approve(); }}}) {
        SCOPED_TRACE(name);
        asked.clear();
        EXPECT_FALSE(command());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(Sent + QStringLiteral("\n\nTa zmiana da inne kwoty niż te, z którymi "
                                                              "zatwierdzono i wypłacono listę płac ") + Second.Number))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(change)) << asked[0].toStdString();
        EXPECT_EQ(dialog.StatusText(),
                  QStringLiteral("Nie zapisano zmiany - lista płac %1 zachowała kwoty, z którymi ją zatwierdzono i "
                                 "wypłacono.")
                      .arg(Second.Number));
        EXPECT_EQ(Dump(), before);
    }
    // Nothing sent: no question, and nothing tried.
    asked.clear();
    bool tried = false;
    EXPECT_TRUE(MayChangePaidList(*Payroll, Second, [](const TPayroll&) { return QString(); }, dialog.Confirm,
                                  [&] { tried = true; }));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(tried);
    // "Tak": the new figures are stored.
    answer = true;
    ASSERT_TRUE(dialog.Recalculate()) << dialog.StatusText().toStdString();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(ItemOf(Second, Contract).Gross, Currency());
    // Figures the recalculation leaves as they are: no question.
    asked.clear();
    ASSERT_TRUE(dialog.Recalculate());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TPaidListQuestionTest, TheItemDialogAsksBeforeASaveThatChangesThePaidFigures)
{
    TfrmPayrollItem dialog(nullptr, Payroll.get(), Second, ItemOf(Second, Contract), Access);
    QStringList asked;
    dialog.BeforeSave = [&](const std::function<void()>& save) {
        return MayChangePaidList(*Payroll, Second, [](const TPayroll&) { return Sent; },
                                 [&](const QString& question) {
                                     asked << question;
                                     return false;
                                 },
                                 save);
    };
    const QString before = Dump();
    EXPECT_FALSE(dialog.Save());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("brutto 6\u00A0000,00 zł → 0,00 zł"))) << asked[0].toStdString();
    EXPECT_EQ(Dump(), before);
    // The dialog still holds what it read: a second save is not a conflict.
    dialog.BeforeSave = {};
    EXPECT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(ItemOf(Second, Contract).Gross, Currency());
}

}  // namespace
