// The payroll item dialog with its live breakdown, and the pay component dialog.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uPayrollItemForm.h"

#include <QCheckBox>
#include <QPlainTextEdit>

// Drives the payroll item dialog and the pay component dialog directly, through their methods and
// widgets. The fixture hires one person at 6000 a month, puts them on a March 2025 list paid on 10
// April and keeps a copy of the resulting item, which the tests hand to the dialog. What has been
// stored is checked by reading the item again with ItemOf, so a test can tell the dialog's preview
// from a save. Component editing is answered by the ComponentEditor callback, which a test sets
// before it adds or opens a component.
class TPayrollItemDialogTest : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        Contract = Hire("6000");
        March = List(2025, 3, QDate(2025, 4, 10));
        Payroll->AddEmployees(March.Id);
        // Read after AddEmployees, which creates the item. It is a copy and does not follow later
        // saves.
        Item = ItemOf(March, Contract);
    }

    TEmploymentContract Contract;
    TPayroll March;
    TPayrollItem Item;
};

TEST_F(TPayrollItemDialogTest, BreakdownFollowsComponentsAndSaveStoresThem)
{
    TfrmPayrollItem dialog(nullptr, Payroll.get(), March, Item, Access);
    EXPECT_EQ(dialog.CalcValue(QStringLiteral("Do wypłaty")).value<Currency>(), Item.Net);
    EXPECT_EQ(dialog.CalcValue(QStringLiteral("Wynagrodzenie brutto")).value<Currency>(), M("6000"));
    // An unknown caption gives an invalid value. Converted to Currency it would look like zero, so
    // isValid is what tells a missing row from a zero one.
    EXPECT_FALSE(dialog.CalcValue(QStringLiteral("Nie ma takiej")).isValid());
    EXPECT_FALSE(dialog.HoursEdit()->isEnabled());  // monthly pay
    EXPECT_TRUE(dialog.Overtime50Edit()->isEnabled());
    EXPECT_TRUE(dialog.InfoLabel()->text().startsWith(QStringLiteral("Umowa UP/1/2020, Księgowa, etat 1/1")))
        << dialog.InfoLabel()->text().toStdString();
    for (const char* always : {"Wynagrodzenie brutto", "Do wypłaty", "Składki ZUS razem", "Koszt pracodawcy"})
        EXPECT_TRUE(dialog.CalcCaptions().contains(QString::fromUtf8(always))) << always;

    // The callback gets the prepared component by reference, fills in the amount and returns true
    // to accept it.
    dialog.ComponentEditor = [](TPayComponent& c) {
        EXPECT_EQ(c.Kind, pckBonus);
        c.Amount = M("1000");
        return true;
    };
    ASSERT_TRUE(dialog.AddComponent(pckBonus));
    // 6000 + 1000 = 7000 gross. The net also depends on contributions and tax, so only its rise is
    // checked.
    EXPECT_EQ(dialog.CalcValue(QStringLiteral("Wynagrodzenie brutto")).value<Currency>(), M("7000"));
    EXPECT_GT(dialog.CalcValue(QStringLiteral("Do wypłaty")).value<Currency>(), Item.Net);
    // Nothing is stored by the preview.
    EXPECT_EQ(ItemOf(March, Contract).Gross, M("6000"));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(ItemOf(March, Contract).Gross, M("7000"));
    SnapPayroll(&dialog, QStringLiteral("pozycja-listy"));
}

TEST_F(TPayrollItemDialogTest, SaveOverAnotherUsersChangeIsRefused)
{
    // Opened before the other save, so the dialog holds the item without the bonus. Opened
    // afterwards, it would have nothing to conflict with.
    TfrmPayrollItem dialog(nullptr, Payroll.get(), March, Item, Access);
    // Another workstation adds a bonus meanwhile.
    TPayrollItem other = Item;
    TPayComponent bonus = NewPayComponent(pckBonus, M("500"));
    other.Components.append(bonus);
    Payroll->SaveItem(other);
    dialog.NotesMemo()->setPlainText(QStringLiteral("nadgodziny do wyjaśnienia"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    // 6000 + 500: the other user's bonus is still there, so the refused save wrote nothing over
    // it.
    EXPECT_EQ(ItemOf(March, Contract).Gross, M("6500"));
}

TEST_F(TPayrollItemDialogTest, CalculatedComponentsAreNeverOpenedOrRemoved)
{
    TPayrollItem item = Item;
    TPayComponent sick = NewPayComponent(pckSickPay, M("100"));
    // Put first so that it is the record focused by FocusRecord(0) below. It exists only in the
    // copy given to the dialog, not in the database.
    item.Components.prepend(sick);
    TfrmPayrollItem dialog(nullptr, Payroll.get(), March, item, Access);
    dialog.ComponentView()->FocusRecord(0);
    int opened = 0;
    // Returns true from the first call on, so an editor opened by mistake would be both counted
    // and accepted.
    dialog.ComponentEditor = [&](TPayComponent&) { return ++opened > 0; };
    EXPECT_FALSE(dialog.EditComponent());
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Składnik „") +
                                               TPayComponentKindHelper::Caption(pckSickPay) +
                                               QStringLiteral("” jest wyliczany - z nieobecności")));
    EXPECT_FALSE(dialog.DeleteComponent());
    EXPECT_TRUE(dialog.StatusText().endsWith(QStringLiteral("zmień nieobecność albo godziny pozycji.")));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dialog.Components().size(), item.Components.size());
}

TEST_F(TPayrollItemDialogTest, ApprovedListAndScheduleMakeTheEditorsReadOnly)
{
    {
        // The predicate is true just for this person in March 2025. The overtime and night hours
        // are then locked although the list is still a draft.
        TfrmPayrollItem dialog(nullptr, Payroll.get(), March, Item, Access,
                               [&](qint32 person, int year, int month) {
                                   return person == Item.PersonId && year == 2025 && month == 3;
                               });
        EXPECT_FALSE(dialog.Overtime50Edit()->isEnabled());
        EXPECT_FALSE(dialog.NightHoursEdit()->isEnabled());
        EXPECT_TRUE(dialog.Overtime100Edit()->toolTip().startsWith(QStringLiteral("Z karty ewidencji")));
    }
    Payroll->ApprovePayroll(March.Id, QStringLiteral("kadry"));
    // Reads the list again, as the fixture's copy was taken before the approval.
    Payroll->FindPayroll(March.Id, March);
    TfrmPayrollItem dialog(nullptr, Payroll.get(), March, ItemOf(March, Contract), Access);
    EXPECT_EQ(dialog.StatusText(),
              QStringLiteral("Lista płac zatwierdzona - podgląd (zmiana po cofnięciu zatwierdzenia)."));
    // A read-only dialog has no save button at all, so SaveButton can return null. Save can still
    // be called and returns false.
    EXPECT_EQ(dialog.SaveButton(), nullptr);
    EXPECT_FALSE(dialog.AddComponentButton()->isEnabled());
    EXPECT_FALSE(dialog.Overtime50Edit()->isEnabled());
    EXPECT_FALSE(dialog.Save());
    dialog.SetPrintProc([](const TPayrollItem&) {});
    // The dialog is never shown, so isVisible would be false whatever the button's state.
    // isVisibleTo tells whether it would appear together with the dialog.
    EXPECT_TRUE(dialog.PrintButton()->isVisibleTo(&dialog));
}

TEST_F(TPayrollItemDialogTest, ComponentKindSetsNameAndFlags)
{
    TfrmPayComponent dialog(nullptr, NewPayComponent(pckBonus, Currency()), true);
    EXPECT_EQ(dialog.KindCombo()->count(), 5);
    // The combo index is the kind's enum value, so the order of the entries has to match the enum.
    dialog.KindCombo()->setCurrentIndex(int(pckAllowance));
    EXPECT_EQ(dialog.NameEdit()->text(), TPayComponentKindHelper::Caption(pckAllowance));
    EXPECT_EQ(dialog.FixedCheck()->isChecked(), TPayComponentKindHelper::DefaultFixed(pckAllowance));
    // Until now the name followed the kind's caption. Once it has been changed by hand, the next
    // change of kind leaves it alone.
    dialog.NameEdit()->setText(QStringLiteral("Dodatek funkcyjny"));
    dialog.KindCombo()->setCurrentIndex(int(pckAward));
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Dodatek funkcyjny"));

    dialog.KindCombo()->setCurrentIndex(int(pckBasic));
    EXPECT_TRUE(dialog.AutoCheck()->isEnabled());
    dialog.AutoCheck()->setChecked(true);
    EXPECT_FALSE(dialog.AmountEdit()->isEnabled());
    // Leaving the basic kind clears and locks the automatic option, which also unlocks the amount.
    // Otherwise the 250 below would go into a disabled field.
    dialog.KindCombo()->setCurrentIndex(int(pckOther));
    EXPECT_FALSE(dialog.AutoCheck()->isChecked());
    EXPECT_FALSE(dialog.AutoCheck()->isEnabled());
    EXPECT_TRUE(dialog.AmountEdit()->isEnabled());
    dialog.AmountEdit()->SetValue(M("250"));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Component().Amount, M("250"));

    TfrmPayComponent view(nullptr, dialog.Component(), false);
    EXPECT_FALSE(view.KindCombo()->isEnabled());
    EXPECT_FALSE(view.Save());
}
