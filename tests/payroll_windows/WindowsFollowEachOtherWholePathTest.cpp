// The whole path on a real SQLite file, through the windows' own buttons and
// dialogs: a bonus granted, a contract ended, a list approved and a bill
// approved, each in its window, while the other windows stay open; each of
// them shows the change without "Odśwież".
#include "tests/payroll_windows/DeductionTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "contracts/windows/uContractBillForm.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uPayrollsForm.h"

namespace {

// Clicks the window's button with the caption.
void Click(QWidget* window, const QString& caption)
{
    QPushButton* button = ButtonOf(window, caption);
    ASSERT_NE(button, nullptr) << caption.toStdString();
    button->click();
}

// The display text of the row holding the text in the column, with the
// grid's thousands separator as a plain space.
QString CellOf(TAppGridView* view, int keyColumn, const QString& key, int column)
{
    for (int r = 0; r < view->RecordCount(); ++r)
        if (view->DisplayText(r, keyColumn) == key) {
            QString text = view->DisplayText(r, column);
            for (QChar& c : text)
                if (c.isSpace())
                    c = u' ';
            return text;
        }
    return QStringLiteral("(brak wiersza %1)").arg(key);
}

}  // namespace

class TWindowsFollowEachOtherTest : public TDeductionWindowTest {};

TEST_F(TWindowsFollowEachOtherTest, GrantEndApproveAndApproveABillWhileTheOtherWindowsAreOpen)
{
    // Kowalska pays alimony from her pay, Nowicka's contract is ended, the
    // contractor's bill is seized by a bailiff; the March list is a draft.
    Hire("9000");
    Alimony("800");
    const qint32 nowicka = AddEmployee(QStringLiteral("Nowicka"));
    const TEmploymentContract ending = Hire("5000", nowicka);
    const qint32 contractor = AddEmployee(QStringLiteral("Wiśniewski"), QStringLiteral("Adam"));
    Title(dkEnforcement, dsContracts, "500", QDate(2025, 1, 1), contractor, QStringLiteral("KM 77/25"));
    const TContractBill bill = Bill(Mandate(QDate(2025, 3, 1), QDate(2025, 12, 31), false, "2000", contractor),
                                    QDate(2025, 3, 25));
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TPayrollBonusRepository(Payroll.get()).SaveJubileeThresholds(CompanyId, {{20, M("75")}}, QStringLiteral("kadry"));
    MonthlyBonusType(QStringLiteral("Premia uznaniowa"), "400");
    TCivilContractAccess contractAccess;
    contractAccess.UserName = QStringLiteral("kadry");
    contractAccess.Contracts = {upView, upAdd, upEdit, upDelete, upPrint};

    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    TfrmBonuses bonuses(nullptr, Payroll.get(), Company, Access, Today);
    TfrmEmploymentContracts employment(nullptr, Payroll.get(), Company, Access, Today);
    TfrmContractBills bills(nullptr, &Payroll->Persons(), Company, contractAccess, Today);
    TfrmDeductions deductions(nullptr, Payroll.get(), Company, Access, Today);
    TfrmJubilee jubilee(nullptr, Payroll.get(), Company, Access, Today);
    for (QWidget* w : QList<QWidget*>{&lists, &bonuses, &employment, &bills, &deductions, &jubilee})
        w->show();
    QApplication::processEvents();
    const auto marchGross = [&] { return CellOf(lists.View(), 1, march.Number, 6); };
    EXPECT_EQ(marchGross(), QStringLiteral("14 000,00"));
    EXPECT_EQ(GridColumnTexts(jubilee.EmployeeView(), 1),
              (QStringList{QStringLiteral("Kowalska Anna"), QStringLiteral("Nowicka Anna")}));

    TModalScript script;
    // 1. A bonus of 400,00 zł for Kowalska on the March list, granted in "Premie".
    script.Then<TfrmBonusGrant>([&](TfrmBonusGrant* d) {
        d->PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(d->Persons(), Employee)));
        d->YearCombo()->setCurrentText(QStringLiteral("2025"));
        d->IndexCombo()->setCurrentIndex(2);
        d->PayYearCombo()->setCurrentText(QStringLiteral("2025"));
        d->PayMonthCombo()->setCurrentIndex(2);
        d->PayrollCombo()->setCurrentIndex(1);
        SnapPayroll(d, QStringLiteral("whole-path-bonus-grant"));
        FooterButtonOf(d, QStringLiteral("Zapisz"))->click();
    });
    Click(&bonuses, QStringLiteral("Przyznaj"));
    DeliverPendingDataChanges();
    EXPECT_EQ(bonuses.StatusText(), QStringLiteral("Zapisano premię: Kowalska Anna - Premia uznaniowa."));
    EXPECT_EQ(marchGross(), QStringLiteral("14 400,00"));

    // 2. Nowicka's contract ended on 9 March in "Umowy o pracę": her March
    // pay shrinks, and the jubilee window no longer counts her as employed.
    script.Then<TfrmEmploymentContract>([&](TfrmEmploymentContract* d) {
        d->EndEdit()->setFocus();
        QTest::keyClicks(d->EndEdit(), QStringLiteral("09.03.2025"));
        QTest::keyClick(d->EndEdit(), Qt::Key_Tab);
        EXPECT_EQ(d->EndEdit()->Date(), QDate(2025, 3, 9));
        FooterButtonOf(d, QStringLiteral("Zapisz"))->click();
    });
    employment.SetFilter(3);
    ASSERT_TRUE(employment.SelectContract(ending.Id));
    Click(&employment, QStringLiteral("Edytuj"));
    DeliverPendingDataChanges();
    EXPECT_EQ(employment.StatusText(), QString()) << employment.StatusText().toStdString();
    EXPECT_NE(marchGross(), QStringLiteral("14 400,00"));
    EXPECT_EQ(GridColumnTexts(jubilee.EmployeeView(), 1), QStringList{QStringLiteral("Kowalska Anna")});

    // 3. The March list approved in "Listy płac": the deductions window shows
    // the alimony deducted on an approved list, the bonuses window the grant
    // paid on it.
    ASSERT_TRUE(lists.SelectPayroll(march.Id));
    Click(&lists, QStringLiteral("Zatwierdź"));
    DeliverPendingDataChanges();
    EXPECT_EQ(lists.StatusText(), QStringLiteral("Zatwierdzono listę płac ") + march.Number + u'.');
    EXPECT_EQ(CellOf(deductions.View(), 5, QStringLiteral("KM 12/25"), 10), QStringLiteral("800,00"));
    EXPECT_EQ(CellOf(deductions.HistoryView(), 5, march.Number, 9), QStringLiteral("zatwierdzona"));
    ASSERT_EQ(bonuses.Grants().size(), 1);
    EXPECT_TRUE(bonuses.Grants()[0].Approved);
    EXPECT_TRUE(bonuses.GrantView()->DisplayText(0, 8).contains(march.Number))
        << bonuses.GrantView()->DisplayText(0, 8).toStdString();

    // 4. The contractor's bill approved in "Rachunki do umów": the bailiff's
    // line in the deductions window is of an approved bill.
    ASSERT_EQ(CellOf(deductions.HistoryView(), 5, bill.Number, 9), QStringLiteral("rachunek roboczy"));
    ASSERT_TRUE(bills.SelectBill(bill.Id));
    Click(&bills, QStringLiteral("Zatwierdź"));
    DeliverPendingDataChanges();
    EXPECT_EQ(bills.StatusText(), QStringLiteral("Zatwierdzono rachunek ") + bill.Number + u'.');
    EXPECT_EQ(CellOf(deductions.HistoryView(), 5, bill.Number, 9), QStringLiteral("rachunek zatwierdzony"));

    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(script.Pending(), 0);
    SnapPayroll(&lists, QStringLiteral("whole-path-lists"));
    SnapPayroll(&deductions, QStringLiteral("whole-path-deductions"));
    SnapPayroll(&bonuses, QStringLiteral("whole-path-bonuses"));
}
