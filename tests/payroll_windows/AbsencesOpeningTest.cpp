// The opening-data window and the leave adjustment dialog on a real SQLite
// file.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollOpeningForm.h"

#include <QCheckBox>
#include <QSpinBox>

// Drives the opening-data window and the leave adjustment dialog through their own controls and
// compares the outcome with what the payroll repository holds. SetUp stores one employment
// contract, and Open then builds a fresh window on the same repository, so a later window shows
// what an earlier one saved. Questions the window would put to the user go to replaceable
// callbacks, which lets a test record the wording and choose the answer. The dialog test builds
// its forms directly and walks through refused entries before an accepted one.
class TOpeningWindowTest : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2020"), QDate(2020, 1, 1), 6000, Employee);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
    }

    // The edit right goes to the constructor, while the delete right is set afterwards, so the two
    // can be tested apart. The caller owns the window, and its scope decides when it is destroyed.
    std::unique_ptr<TfrmPayrollOpening> Open(bool canEdit = true, bool canDelete = true)
    {
        auto form = std::make_unique<TfrmPayrollOpening>(nullptr, Payroll.get(), CompanyId, Employee,
                                                         QStringLiteral("Kowalska Anna"), QStringLiteral("kadry"),
                                                         canEdit, Today);
        form->SetCanDelete(canDelete);
        return form;
    }
};

TEST_F(TOpeningWindowTest, ProposesTheTransitionDateOfTheYearShown)
{
    auto form = Open();
    // An Id of 0 marks data not yet stored, which is also why the state label says so and the
    // delete button is disabled.
    EXPECT_EQ(form->Opening().Id, 0);
    EXPECT_EQ(form->YearEdit()->value(), 2025);
    EXPECT_EQ(GetEditDate(form->TransitionEdit()), QDate(2025, 3, 1));
    EXPECT_EQ(form->StateLabel()->text(), QStringLiteral("Dane tego roku nie są zapisane."));
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    // Setting the spin box is enough to load the other year; no separate load call is made. The
    // proposed date moves with it, from 1 March 2025 to 1 January 2024.
    form->YearEdit()->setValue(2024);
    EXPECT_EQ(form->Opening().Year, 2024);
    EXPECT_EQ(GetEditDate(form->TransitionEdit()), QDate(2024, 1, 1));
    // Out of range cannot be typed; the year shown loads nothing.
    form->YearEdit()->setValue(1999);
    // QSpinBox clamps setValue to its range, so 1999 becomes 2000, and the loaded data must follow
    // the clamped value rather than the requested one.
    EXPECT_EQ(form->YearEdit()->value(), 2000);
    EXPECT_EQ(form->Opening().Year, 2000);
}

TEST_F(TOpeningWindowTest, ChangingTheYearAsksBeforeDroppingUnsavedEdits)
{
    auto form = Open();
    QStringList asked;
    bool answer = false;
    // Stands in for the question to the user. Both variables are captured by reference, so
    // changing the answer later in the test changes what this same callback returns.
    form->DiscardConfirm = [&](const QString& q) {
        asked << q;
        return answer;
    };
    // Nothing typed: no question.
    form->YearEdit()->setValue(2024);
    form->YearEdit()->setValue(2025);
    EXPECT_TRUE(asked.isEmpty());

    form->RevenueEdit()->SetValue(M("12000"));
    form->YearEdit()->setValue(2024);
    // Exactly one question is expected, so putting the spin box back to 2025 after the refusal
    // must not count as another year change and ask again.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Zmiany danych na 2025 r. nie są zapisane. Przejść do 2024 r. bez zapisywania "
                                       "zmian?"));
    // No: the year and the typed figures stay.
    EXPECT_EQ(form->YearEdit()->value(), 2025);
    EXPECT_EQ(form->Opening().Year, 2025);
    EXPECT_EQ(form->EditedOpening().Revenue, M("12000"));
    // Yes: the other year loads.
    answer = true;
    form->YearEdit()->setValue(2024);
    // The count is cumulative: one question refused earlier and one accepted now.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(form->Opening().Year, 2024);
    // The 12000 typed for 2025 must not be carried over to 2024, which has no stored revenue.
    EXPECT_EQ(form->EditedOpening().Revenue, Currency());
}

TEST_F(TOpeningWindowTest, SaveDeleteAndReadOnly)
{
    {
        // The block destroys this window before the next one opens, so figures seen later come
        // from the repository and not from leftover controls.
        auto form = Open();
        form->RevenueEdit()->SetValue(M("18000"));
        form->TaxBaseEdit()->SetValue(M("17250"));
        form->AdvanceEdit()->SetValue(M("1200"));
        form->SickDaysEdit()->setValue(5);
        // The first entry of the relief list stands for no relief, as the stored brNone below
        // confirms.
        form->ReliefCombo()->setCurrentIndex(0);
        ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
        EXPECT_EQ(form->StatusText(),
                  QStringLiteral("Zapisano dane z poprzedniego programu na 2025 r. - listy robocze przeliczone."));
        // Only the beginning is compared; the text after the user name is left unchecked.
        EXPECT_TRUE(form->StateLabel()->text().startsWith(QStringLiteral("Zapisano: kadry, ")));
        EXPECT_TRUE(form->DeleteButton()->isEnabled());
    }
    TPayrollOpening stored;
    ASSERT_TRUE(Payroll->FindOpening(Employee, 2025, stored));
    // The test never sets the transition date, so this is the proposed date, stored together with
    // the typed figures.
    EXPECT_EQ(stored.TransitionDate, QDate(2025, 3, 1));
    EXPECT_EQ(stored.Revenue, M("18000"));
    EXPECT_EQ(stored.SickPayDays, 5);
    EXPECT_EQ(stored.Relief, TBillRelief::brNone);
    {
        auto form = Open(false);
        EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
        EXPECT_FALSE(form->YearEdit()->isEnabled());
        EXPECT_FALSE(form->RevenueEdit()->isEnabled());
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        // View-only disables the controls but still loads the stored figures.
        EXPECT_EQ(form->EditedOpening().Revenue, M("18000"));
        // Save is called directly because a disabled control proves nothing about the method,
        // which has to refuse by itself and report why.
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian - dane z poprzedniego programu tylko do podglądu."));
        EXPECT_FALSE(form->DeleteOpening());
    }
    {
        // Changing is not deleting: without the delete right the data stay.
        auto form = Open(true, false);
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        // The callback would agree, so a refusal here can't come from a declined question; the
        // missing right alone has to stop the deletion.
        form->Confirm = [](const QString&) { return true; };
        EXPECT_FALSE(form->DeleteOpening());
        ASSERT_TRUE(Payroll->FindOpening(Employee, 2025, stored));
    }
    auto form = Open();
    QString asked;
    form->Confirm = [&](const QString& q) {
        asked = q;
        return false;
    };
    // The click takes the path with the question. The answer is no, so the record must still be
    // found afterwards.
    form->DeleteButton()->click();
    EXPECT_EQ(asked, QStringLiteral("Usunąć dane z poprzedniego programu na 2025 r.? Progi i limity będą liczone tylko z "
                                    "list płac w programie."));
    ASSERT_TRUE(Payroll->FindOpening(Employee, 2025, stored));
    // Confirm still answers no, yet this call deletes: the question belongs to the button, and
    // DeleteOpening itself doesn't depend on the answer.
    EXPECT_TRUE(form->DeleteOpening());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto dane z poprzedniego programu na 2025 r."));
    // After deletion the window is back to unsaved data for the same year, with Id 0.
    EXPECT_EQ(form->Opening().Id, 0);
    EXPECT_FALSE(Payroll->FindOpening(Employee, 2025, stored));
    SnapPayroll(form.get(), QStringLiteral("opening-window"));
    if (auto* tabs = form->findChild<QTabWidget*>()) {
        tabs->setCurrentIndex(TfrmPayrollOpening::TabTax);
        SnapPayroll(form.get(), QStringLiteral("opening-window-tax"));
        tabs->setCurrentIndex(TfrmPayrollOpening::TabSickness);
        SnapPayroll(form.get(), QStringLiteral("opening-window-sickness"));
    }
}

TEST_F(TOpeningWindowTest, LeaveAdjustmentDialog)
{
    AddPersonRow(QStringLiteral("Wykonawca"), QStringLiteral("70010112345"));  // civil-law only: not offered
    TLeaveAdjustment start;
    start.PersonId = Employee;
    TfrmLeaveAdjustment form(nullptr, Payroll.get(), Company, start, QStringLiteral("kadry"));
    // Of the two people in the database only the one with an employment contract is listed, so
    // index 0 below can only be the employee passed in start.
    ASSERT_EQ(form.Persons().size(), 1);
    EXPECT_EQ(form.PersonCombo()->currentIndex(), 0);
    // The default year comes from the system clock and not from the fixture's Today, so the
    // expected value is computed the same way.
    EXPECT_EQ(form.YearCombo()->currentText(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(form.DescriptionEdit()->maxLength(), 200);

    // Each row is one entry on the same form; an empty Error marks the accepted one. 1000.01 lies
    // just past the limit of 1000, and the description of three spaces must count as missing.
    struct TCase {
        const char* Hours;
        QString Description;
        QString Error;
    } cases[] = {
        {"0", QStringLiteral("zaległy"),
         QStringLiteral("Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie).")},
        {"1000.01", QStringLiteral("zaległy"),
         QStringLiteral("Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie).")},
        {"8", QStringLiteral("   "), QStringLiteral("Podaj opis korekty (np. urlop zaległy z poprzedniego programu).")},
        {"-16", QStringLiteral(" wykorzystany u poprzedniego pracodawcy "), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Hours);
        form.HoursEdit()->SetValue(M(c.Hours));
        form.DescriptionEdit()->setText(c.Description);
        // The checks in this branch are written for the -16 row, so another accepted row would
        // need its own expected values.
        if (c.Error.isEmpty()) {
            ASSERT_TRUE(form.Save());
            EXPECT_GT(form.Adjustment().Id, 0);
            EXPECT_EQ(form.Adjustment().Hours, M("-16"));
            // The row has a space at both ends of the description, and the saved text has neither.
            EXPECT_EQ(form.Adjustment().Description, QStringLiteral("wykorzystany u poprzedniego pracodawcy"));
            // start carried no company, so the dialog has to fill it in from the company it was
            // given.
            EXPECT_EQ(form.Adjustment().CompanyId, CompanyId);
        } else {
            EXPECT_FALSE(form.Save());
            EXPECT_EQ(form.StatusText(), c.Error);
        }
    }
    // Without a person, and with a year the list lacks.
    TLeaveAdjustment old;
    old.Year = 2010;
    TfrmLeaveAdjustment other(nullptr, Payroll.get(), Company, old, QStringLiteral("kadry"));
    // A person or year that isn't on its list leaves the combo without a selection instead of
    // falling back to the first entry.
    EXPECT_EQ(other.PersonCombo()->currentIndex(), -1);
    EXPECT_EQ(other.YearCombo()->currentIndex(), -1);
    other.HoursEdit()->SetValue(M("8"));
    other.DescriptionEdit()->setText(QStringLiteral("zaległy"));
    // Person and year are both missing here, and the message names the person, so that check comes
    // first. Once a person is chosen, the same call reports the year.
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(other.StatusText(), QStringLiteral("Wybierz pracownika firmy."));
    other.PersonCombo()->setCurrentIndex(0);
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(other.StatusText(), QStringLiteral("Podaj rok korekty urlopu."));
}
