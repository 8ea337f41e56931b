// The absences window: its three tabs and commands on a real SQLite file,
// with the dialogs and outside windows replaced through their references.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uAbsencesForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDateRange.h"

#include <QProcess>

namespace {

// Column positions in the absences grid as DisplayText expects them. A column added to the window
// before one of these shifts the numbers, and the checks below would then read a neighbouring
// cell.
constexpr int kColPerson = 1;
constexpr int kColDays = 5;
constexpr int kColPay = 7;
constexpr int kColSickPay = 8;

}  // namespace

class TAbsencesWindowTest : public TPayrollWindowTest {
protected:
    TEmploymentContract HireFrom(const QDate& start, qint32 person, const QDate& end = QDate())
    {
        // The running counter gives each contract of a test its own number. The salary is fixed at
        // 6000 because the sick pay expected below is worked out from it.
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/2025").arg(++NextContract), start, 0, person);
        c.MonthlySalary = M("6000");
        // Without an end date the contract keeps the kind that MakeContract gave it. An end date
        // changes the kind to fixed term as well, so the two fields agree before the contract is
        // saved.
        if (end.isValid()) {
            c.EndDate = end;
            c.Kind = ekFixedTerm;
        }
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // The editor as the clerk fills and saves the dialog with these.
    TAbsenceEditorFunc Saves(TAbsenceKind kind, const QDate& from, const QDate& to, qint32 person = 0)
    {
        // Kind, dates and person are captured by value because the window runs this function after
        // Saves has returned, when the referenced dates may be gone. The absence is filled in
        // place and saved there, so the window gets back the stored record, and true tells it that
        // the dialog was accepted.
        return [=, this](TAbsence& a) {
            a.PersonId = person ? person : Employee;
            a.Kind = kind;
            a.DateFrom = from;
            a.DateTo = to;
            Payroll->SaveAbsence(a, QStringLiteral("kadry"));
            return true;
        };
    }

    // Stores an absence without the window being told. The returned record carries the id it was
    // saved under, which the tests compare with the rows of the window.
    TAbsence Saved(TAbsenceKind kind, const QDate& from, const QDate& to, qint32 person = 0)
    {
        TAbsence a = NewAbsence(CompanyId, person ? person : Employee, kind, from, to);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
        return a;
    }
};

TEST_F(TAbsencesWindowTest, ListOrderDaysPayAndSummary)
{
    // The start date sets the waiting period. Thirty days of insurance counted from 4 February end
    // on 5 March, so of the sickness of 3 to 16 March the 3rd, 4th and 5th go unpaid and the 6th
    // to the 16th leave 11 paid days.
    HireFrom(QDate(2025, 2, 4), Employee);
    const qint32 other = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
    HireFrom(QDate(2020, 1, 1), other);
    // 14 days of sickness: 3 waiting, 11 of employer sick pay.
    const TAbsence sick = Saved(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 16));
    const TAbsence leave = Saved(akLeave, QDate(2025, 4, 7), QDate(2025, 4, 13), other);
    // Starts on the same day as the leave above but is saved later, so it has the higher id and
    // has to come first among the two.
    const TAbsence sameDay = Saved(akUnpaidLeave, QDate(2025, 4, 7), QDate(2025, 4, 7));
    Saved(akLeave, QDate(2024, 6, 3), QDate(2024, 6, 4), other);  // last year: outside the range

    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    // Asserted rather than expected, because the lines below index the list and would read past
    // its end if rows were missing.
    ASSERT_EQ(window.Items().size(), 3);
    // Latest first; on the same first day the higher id first.
    EXPECT_EQ(window.Items()[0].Id, sameDay.Id);
    EXPECT_EQ(window.Items()[1].Id, leave.Id);
    EXPECT_EQ(window.Items()[2].Id, sick.Id);
    TAppGridView* view = window.View();
    EXPECT_EQ(view->DisplayText(1, kColPerson), QStringLiteral("Zając Piotr"));
    EXPECT_EQ(view->DisplayText(1, kColDays), QStringLiteral("5"));  // the weekend is no leave day
    // 7 to 13 April runs from Monday to Sunday. The pay text accounts for the whole seven days as
    // 5 + 2, while the days column counts just the 5 that use up leave.
    EXPECT_EQ(view->DisplayText(1, kColPay),
              QStringLiteral("płatne jak za urlop 5 dni; dni wolne według rozkładu (bez urlopu) 2 dni"));
    EXPECT_EQ(view->DisplayText(1, kColSickPay), QString());
    EXPECT_EQ(view->DisplayText(2, kColDays), QStringLiteral("14"));
    EXPECT_EQ(view->DisplayText(2, kColPay),
              QStringLiteral("okres wyczekiwania - bez świadczenia 3 dni; wynagrodzenie chorobowe 11 dni"));
    // The daily rate follows from the salary: 6000 less 13.71% of contributions is 5177.40, a
    // thirtieth of that is 172.58, and 80% gives 138.06. The thousands are split by a no-break
    // space, so a plain space here would not match.
    EXPECT_EQ(view->DisplayText(2, kColSickPay), QStringLiteral("1\u00A0518,66"));  // 11 × 138.06
    EXPECT_EQ(window.SummaryText(),
              QStringLiteral("Nieobecności: 3; wynagrodzenie chorobowe: 11 dni (1\u00A0518,66 zł); zasiłki (ZUS): 0 dni. "
                             "Wynagrodzenie chorobowe i pomniejszenie wynagrodzenia - na listach płac roboczych po "
                             "zapisie."));
    EXPECT_EQ(window.SummaryLabel()->text(), window.SummaryText());

    // Choosing the preset is enough to reload the list; the test makes no other call. The leave of
    // June 2024 joins the three rows of this year.
    window.DateFilter()->SetPreset(TAppDateRangePreset::drpAll);
    EXPECT_EQ(window.Items().size(), 4);
}

// Follows one window through its commands in order. The steps depend on each other: the filter
// opened by the second save stays open, and the row focused by that save is the one edited and
// then deleted.
TEST_F(TAbsencesWindowTest, AddEditDeleteAndTheFilter)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(window.DateFilter()->Preset(), TAppDateRangePreset::drpThisYear);

    // Cancelling the dialog of a new absence still reloads.
    Saved(akLeave, QDate(2025, 2, 3), QDate(2025, 2, 4));
    window.Editor = [](TAbsence&) { return false; };
    EXPECT_FALSE(window.AddAbsence());
    // The February leave was saved after the window had read its list, so a count of 1 can come
    // only from a reload.
    EXPECT_EQ(window.Items().size(), 1);

    // Saved inside the range: the filter stays, the new row is focused.
    TAbsence offered;
    window.Editor = [&](TAbsence& a) {
        // Copied before the fields are overwritten, so that it keeps what the window proposes for
        // a new absence: no person yet, sickness, and today as both the first and the last day.
        offered = a;
        a.PersonId = Employee;
        a.Kind = akLeave;
        a.DateFrom = QDate(2025, 3, 17);
        a.DateTo = QDate(2025, 3, 18);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
        return true;
    };
    EXPECT_TRUE(window.AddAbsence());
    EXPECT_EQ(offered.PersonId, 0);
    EXPECT_EQ(offered.Kind, akSickness);
    EXPECT_EQ(offered.DateFrom, Today);
    EXPECT_EQ(offered.DateTo, Today);
    EXPECT_EQ(window.DateFilter()->Preset(), TAppDateRangePreset::drpThisYear);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano nieobecność: Kowalska Anna, 17.03.2025 - 18.03.2025. Listy "
                                                  "płac robocze przeliczone."));
    // Checked before it serves as an index, since with no row focused there would be nothing valid
    // to read.
    ASSERT_GE(window.SelectedIndex(), 0);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].DateFrom, QDate(2025, 3, 17));

    // Saved last year: the filter opens to all dates so that it is listed.
    window.Editor = Saves(akLeave, QDate(2024, 7, 1), QDate(2024, 7, 2));
    EXPECT_TRUE(window.AddAbsence());
    EXPECT_EQ(window.DateFilter()->Preset(), TAppDateRangePreset::drpAll);
    ASSERT_GE(window.SelectedIndex(), 0);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].DateFrom, QDate(2024, 7, 1));
    // The id is kept instead of the index, because the following commands reload the list and only
    // the id still identifies the row.
    const qint32 lastYear = window.Items()[window.SelectedIndex()].Id;

    // Edit hands over a copy of the focused row and reloads focusing it.
    qint32 edited = 0;
    window.Editor = [&](TAbsence& a) {
        edited = a.Id;
        return false;
    };
    EXPECT_FALSE(window.EditAbsence());
    EXPECT_EQ(edited, lastYear);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Id, lastYear);

    // Delete asks first; No keeps the row.
    QString asked;
    // Stands in for the message box: it records the question and answers No, so both the wording
    // and the effect of a refusal can be checked.
    window.Confirm = [&](const QString& q) {
        asked = q;
        return false;
    };
    EXPECT_FALSE(window.DeleteAbsence());
    EXPECT_EQ(asked, QStringLiteral("Usunąć nieobecność: Kowalska Anna, %1, 01.07.2024 - 02.07.2024?")
                         .arg(TAbsenceKindHelper::Caption(akLeave)));
    window.Confirm = [](const QString&) { return true; };
    EXPECT_TRUE(window.DeleteAbsence());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Usunięto nieobecność - listy płac robocze przeliczone."));
    // Three rows were listed with all dates, the leaves of February 2025, March 2025 and July
    // 2024. The last of them is gone.
    EXPECT_EQ(window.Items().size(), 2);

    // Nothing focused: edit asks for a selection.
    window.View()->FocusRecord(-1);
    EXPECT_FALSE(window.EditAbsence());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zaznacz nieobecność na liście."));
    EXPECT_TRUE(window.StatusIsError());
}

TEST_F(TAbsencesWindowTest, RightsDecideTheCommands)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    const TAbsence a = Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 4));
    {
        TfrmAbsences window(nullptr, Payroll.get(), Company, ReadOnly, Today);
        EXPECT_EQ(window.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach "
                                                      "(pracownicy i umowy o pracę)."));
        // Both outside functions are set and a row is selected, so that a disabled button can be
        // put down to the missing right and not to a missing function or selection.
        window.EzlaImporter = [] { return true; };
        window.Z3Builder = [](qint32, const QDate&) { return TAbsenceZ3(); };
        ASSERT_TRUE(window.SelectAbsence(a.Id));
        EXPECT_FALSE(window.NewButton()->isEnabled());
        // Editing stays open to a user with the view right, unlike the commands that add or
        // delete.
        EXPECT_TRUE(window.EditButton()->isEnabled());
        EXPECT_FALSE(window.DeleteButton()->isEnabled());
        EXPECT_FALSE(window.ImportButton()->isEnabled());
        EXPECT_FALSE(window.Z3Button()->isEnabled());  // no print right
        EXPECT_FALSE(window.AddAdjustmentButton()->isEnabled());
        // The commands are also called directly, past their disabled buttons: they have to check
        // the rights themselves.
        EXPECT_FALSE(window.ImportEzla());
        EXPECT_FALSE(window.PrintZ3());
        EXPECT_EQ(window.StatusText(), QStringLiteral("Zaświadczenie Z-3 zawiera wynagrodzenia z list płac - wymaga "
                                                      "prawa wydruku list płac."));
    }
    // Edit right without the delete right: delete stays disabled.
    TPayrollAccess noDelete = Access;
    noDelete.Employment = {upView, upAdd, upEdit, upPrint};
    TfrmAbsences window(nullptr, Payroll.get(), Company, noDelete, Today);
    ASSERT_TRUE(window.SelectAbsence(a.Id));
    EXPECT_TRUE(window.NewButton()->isEnabled());
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    // The question would be answered Yes, so the refusal below has to come from the missing delete
    // right.
    window.Confirm = [](const QString&) { return true; };
    EXPECT_FALSE(window.DeleteAbsence());
    // The outside commands stay disabled until the main window sets them.
    EXPECT_FALSE(window.ImportButton()->isEnabled());
    EXPECT_FALSE(window.Z3Button()->isEnabled());
    // What the functions return does not matter here, as neither command is run. The buttons
    // depend on the functions being set, and UpdateControls brings them up to date afterwards.
    window.EzlaImporter = [] { return false; };
    window.Z3Builder = [](qint32, const QDate&) { return TAbsenceZ3(); };
    window.UpdateControls();
    EXPECT_TRUE(window.ImportButton()->isEnabled());
    EXPECT_TRUE(window.Z3Button()->isEnabled());
}

// PrintZ3 passes several gates, tried here one by one: a selected absence, the builder's own
// refusal, and who pays the benefit. The number of insured people decides the last, so the crowd
// is hired at the end, after the successful printout.
TEST_F(TAbsencesWindowTest, Z3RefusedWhileThePayerPaysBenefitsShownOtherwise)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    // 46 days, 26 in February and 20 in March. That is more than the 33 days of a year for which
    // an employer pays sick pay, so days of benefit are left over.
    const TAbsence sick = Saved(akSickness, QDate(2025, 2, 3), QDate(2025, 3, 20));
    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    int built = 0, shown = 0;
    // Replaces the calculation of the certificate. The caption and the period are fixed values of
    // the test, and the status text further down has to repeat them; the checks inside confirm
    // that the window passes on the selected id and its own date.
    window.Z3Builder = [&](qint32 id, const QDate& today) {
        ++built;
        EXPECT_EQ(id, sick.Id);
        EXPECT_EQ(today, Today);
        TAbsenceZ3 z3;
        z3.BenefitCaption = QStringLiteral("zasiłek chorobowy");
        z3.Periods = {{QDate(2025, 3, 9), QDate(2025, 3, 20)}};
        return z3;
    };
    window.ShowDocument = [&](const TPrintDocument&) { ++shown; };
    window.View()->FocusRecord(-1);
    EXPECT_FALSE(window.PrintZ3());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zaznacz nieobecność z zasiłkiem wypłacanym przez ZUS."));

    ASSERT_TRUE(window.SelectAbsence(sick.Id));
    EXPECT_TRUE(window.PrintZ3());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(window.StatusIsError());
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Zaświadczenie Z-3: Kowalska Anna, zasiłek chorobowy za okres 09.03.2025 - 20.03.2025. "
                             "Przepisz dane do formularza ZUS Z-3 (eZUS) i złóż je w ciągu 7 dni od otrzymania "
                             "zaświadczenia lekarskiego."));

    // A refusal of the builder is shown; nothing is printed.
    window.Z3Builder = [](qint32, const QDate&) -> TAbsenceZ3 {
        throw EPayrollError(QStringLiteral("Brak dni zasiłku."));
    };
    EXPECT_FALSE(window.PrintZ3());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Brak dni zasiłku."));
    EXPECT_EQ(shown, 1);

    // More than 20 insured on 30 November: the payer pays, no Z-3.
    for (int n = 0; n < 21; ++n)
        HireFrom(QDate(2024, 1, 1), AddEmployee(QStringLiteral("P%1").arg(n)));
    // The 21 people hired here and Employee make 22 with a running contract on 30 November 2024.
    // The window is neither reopened nor reloaded, so the payer is looked up when the command
    // runs.
    EXPECT_FALSE(window.PrintZ3());
    EXPECT_TRUE(window.StatusIsError());
    // The builder set above still throws, yet its message does not appear: the payer is checked
    // before the builder is called. The first part of the text is taken from the repository so
    // that the wording is not repeated here.
    EXPECT_EQ(window.StatusText(),
              Payroll->BenefitsPayer(CompanyId, 2025).Text() +
                  QStringLiteral(" Zasiłek jest na liście płac - zaświadczenia Z-3 nie składa się."));
    // Counts calls of the first builder alone. It ran for the selected absence and not for the
    // attempt without a selection.
    EXPECT_EQ(built, 1);
}

TEST_F(TAbsencesWindowTest, ImportReloadsWithAllDates)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    window.EzlaImporter = [&] {
        // Dated in the year before Today, so the imported absence would stay out of sight if the
        // window kept its filter on this year.
        Saved(akSickness, QDate(2024, 12, 2), QDate(2024, 12, 6));
        return true;
    };
    window.UpdateControls();
    EXPECT_TRUE(window.ImportEzla());
    EXPECT_EQ(window.DateFilter()->Preset(), TAppDateRangePreset::drpAll);
    EXPECT_EQ(window.Items().size(), 1);
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Wczytano zwolnienia e-ZLA - listy płac robocze pracowników przeliczone."));
    window.EzlaImporter = [] { return false; };
    EXPECT_FALSE(window.ImportEzla());
}

TEST_F(TAbsencesWindowTest, LeaveCardsAndAdjustmentsOfTheChosenYear)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    const qint32 left = AddEmployee(QStringLiteral("Nowicka"), QStringLiteral("Ewa"));
    // Ends in the middle of 2024, so this person has a leave card for 2024 but none for 2025.
    HireFrom(QDate(2020, 1, 1), left, QDate(2024, 6, 30));
    // Has no contract at all and must not get a card in either year; the counts of 1 and 2 below
    // rely on it.
    AddEmployee(QStringLiteral("Bez umowy"));
    Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 7));

    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    // The years run backwards from the one after Today, so the first item is 2026 and the last
    // 2020, with the year of Today selected.
    EXPECT_EQ(window.LeaveYearCombo()->itemText(0), QStringLiteral("2026"));
    EXPECT_EQ(window.LeaveYearCombo()->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(window.LeaveYearCombo()->itemText(window.LeaveYearCombo()->count() - 1), QStringLiteral("2020"));
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    // 2025: only the person whose contract overlaps the year.
    ASSERT_EQ(window.Cards().size(), 1);
    EXPECT_EQ(window.Cards()[0].Person.Id, Employee);
    EXPECT_EQ(window.CardView()->DisplayText(0, 1), QStringLiteral("Kowalska Anna"));
    // 3 to 7 March is Monday to Friday: 5 days of 8 hours make 40.
    EXPECT_EQ(window.CardView()->DisplayText(0, 7), QStringLiteral("40"));  // used hours
    EXPECT_EQ(window.Cards()[0].Leave.UsedHours, M("40"));
    window.SetLeaveYear(2024);
    EXPECT_EQ(window.Cards().size(), 2);

    // An adjustment of another year switches the year list to it.
    TLeaveAdjustment offered;
    ASSERT_TRUE(window.SelectAbsence(window.Items()[0].Id));
    // Rows are now focused on two tabs, an absence and a leave card. The person offered for the
    // new adjustment has to come from the card.
    window.CardView()->FocusRecord(1);
    // Read before the command runs, because saving for another year rebuilds the cards and index 1
    // may then be someone else or missing.
    const qint32 focusedPerson = window.Cards()[1].Person.Id;
    window.AdjustmentEditor = [&](TLeaveAdjustment& k) {
        offered = k;
        k.PersonId = Employee;
        k.Year = 2023;
        // Negative hours stand for leave already taken, here two days of 8 hours.
        k.Hours = M("-16");
        k.Description = QStringLiteral("wykorzystany u poprzedniego pracodawcy");
        Payroll->AddLeaveAdjustment(k, QStringLiteral("kadry"));
        return true;
    };
    EXPECT_TRUE(window.AddAdjustment());
    EXPECT_EQ(offered.CompanyId, CompanyId);
    EXPECT_EQ(offered.Year, 2024);
    EXPECT_EQ(offered.PersonId, focusedPerson);
    EXPECT_EQ(window.LeaveYearCombo()->currentText(), QStringLiteral("2023"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano korektę urlopu: Kowalska Anna, 2023 r., -16 godz."));
    ASSERT_EQ(window.Adjustments().size(), 1);
    EXPECT_EQ(window.AdjustmentsYearLabel()->text(),
              QStringLiteral("Korekty urlopu za 2023 r. (rok - zakładka „Urlopy”): 1."));
    EXPECT_EQ(window.AdjustmentView()->DisplayText(0, 2), QStringLiteral("-16"));

    window.AdjustmentView()->FocusRecord(0);
    window.UpdateControls();
    EXPECT_TRUE(window.DeleteAdjustmentButton()->isEnabled());
    QString asked;
    window.Confirm = [&](const QString& q) {
        asked = q;
        return true;
    };
    EXPECT_TRUE(window.DeleteAdjustment());
    EXPECT_EQ(asked, QStringLiteral("Usunąć korektę urlopu: Kowalska Anna, -16 godz. (wykorzystany u poprzedniego "
                                    "pracodawcy)?"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Usunięto korektę urlopu."));
    EXPECT_TRUE(window.Adjustments().isEmpty());
    // Confirm would still answer Yes, but no adjustment is left to delete, so the command reports
    // false.
    EXPECT_FALSE(window.DeleteAdjustment());
    SnapPayroll(&window, QStringLiteral("absences-window"));
}

TEST_F(TAbsencesWindowTest, AFailingPersonKeepsACardOfZerosAndTheListGoesOn)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    const qint32 other = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
    HireFrom(QDate(2020, 1, 1), other);
    // The sickness starts two days before the other person's leave. With the latest first, the
    // leave is row 0 and the sickness row 1 in the checks below.
    Saved(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 4));
    Saved(akLeave, QDate(2025, 3, 5), QDate(2025, 3, 6), other);
    // Rates missing: a sick day cannot be priced, a leave day can.
    class TNoRates : public IPayrollRatesProvider {
    public:
        TPayrollRates RatesOn(const QDate&) override
        {
            throw EPayrollError(QStringLiteral("Brak wskaźników na dzień."));
        }
    };
    // A second repository on the same database. The absences were saved through the working one,
    // and just the window reads through this one, so the failure shows up while days are being
    // calculated and not while the data is prepared.
    TPayrollRepository failing(Db.get(), std::make_shared<TNoRates>(), nullptr);
    TfrmAbsences window(nullptr, &failing, Company, Access, Today);
    EXPECT_TRUE(window.StatusIsError());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Kowalska Anna: Brak wskaźników na dzień."));
    ASSERT_EQ(window.Items().size(), 2);
    // The day calculation stops for Kowalska alone: the two leave days of the other person are
    // there although an error was reported.
    const TAbsenceDays otherDays = TAbsenceDayArrayHelper::OfAbsence(window.AllDays(), window.Items()[0].Id);
    EXPECT_EQ(otherDays.size(), 2);
    // The pay of the failed person stays blank instead of showing a partial result.
    EXPECT_EQ(window.View()->DisplayText(1, kColPay), QString());
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Kowalska Anna: Brak wskaźników na dzień."));
    ASSERT_EQ(window.Cards().size(), 2);
    EXPECT_EQ(window.Cards()[0].Person.Id, Employee);
    EXPECT_EQ(window.Cards()[0].Leave.EntitlementHours, Currency());
    EXPECT_EQ(window.CardView()->DisplayText(0, 4), QStringLiteral("0"));
    EXPECT_GT(window.Cards()[1].Leave.EntitlementHours, Currency());
}

TEST_F(TAbsencesWindowTest, AHiddenLeaveTabReadsTheLeaveOfANoticeWhenItIsShown)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 7));
    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    window.show();
    // On the absences tab the leave cards are not read at all.
    EXPECT_TRUE(window.Cards().isEmpty());
    EXPECT_TRUE(window.LeaveStale());
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    ASSERT_EQ(window.Cards().size(), 1);
    EXPECT_EQ(window.Cards()[0].Leave.UsedHours, M("40"));
    EXPECT_FALSE(window.LeaveStale());

    // Leave saved elsewhere while the clerk is back on the absences tab.
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabAbsences);
    Saved(akLeave, QDate(2025, 4, 7), QDate(2025, 4, 8));
    NotifyDataChanged({TAppDataKind::adkAbsences, TAppDataKind::adkPayrolls});
    // Events are not processed on their own while the test body runs. These two calls deliver the
    // notice, and without them the checks would see the window as it was before.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Items().size(), 2);
    // The visible list has been reread, but the hidden cards keep their old 40 hours and are just
    // marked as stale.
    EXPECT_EQ(window.Cards()[0].Leave.UsedHours, M("40"));
    EXPECT_TRUE(window.LeaveStale());

    // The adjustments tab reads the leave of the year as well.
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabAdjustments);
    EXPECT_FALSE(window.LeaveStale());
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    ASSERT_EQ(window.Cards().size(), 1);
    // The two days of 7 and 8 April add 16 hours to the 40. The cards were already brought up to
    // date by the adjustments tab.
    EXPECT_EQ(window.Cards()[0].Leave.UsedHours, M("56"));
    EXPECT_EQ(window.CardView()->DisplayText(0, 7), QStringLiteral("56"));

    // A save made by the window itself on the absences tab leaves them for later too.
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabAbsences);
    window.Editor = Saves(akLeave, QDate(2025, 5, 5), QDate(2025, 5, 5));
    ASSERT_TRUE(window.AddAbsence());
    EXPECT_TRUE(window.LeaveStale());
    window.Tabs()->Tabs()->setCurrentIndex(TfrmAbsences::TabLeave);
    // One more day of 8 hours, 5 May, on top of 56.
    EXPECT_EQ(window.Cards()[0].Leave.UsedHours, M("64"));
}

// Guards the refresh after the window's own changes: whatever it recalculates after a save or a
// deletion, the result must match a window that reads everything from the start. The draft list
// with both people gives the changes a payroll to act on.
TEST_F(TAbsencesWindowTest, TheWindowsOwnChangesShowWhatAFreshWindowShows)
{
    HireFrom(QDate(2020, 1, 1), Employee);
    const qint32 other = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
    HireFrom(QDate(2020, 1, 1), other);
    const TPayroll march = Payroll->NewPayroll(CompanyId, 2025, 3);
    // A copy that can be changed, because saving fills in the id which AddEmployees needs on the
    // next lines.
    TPayroll list = march;
    Payroll->SavePayroll(list, QStringLiteral("kadry"));
    Payroll->AddEmployees(list.Id);
    Saved(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 7));
    Saved(akSickness, QDate(2025, 3, 10), QDate(2025, 3, 12), other);
    TfrmAbsences window(nullptr, Payroll.get(), Company, Access, Today);
    // Opens a second window on the same data and compares summary, row count and the three
    // calculated columns. The step name is attached to failures, since the same lines run three
    // times.
    const auto expectAsFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        TfrmAbsences fresh(nullptr, Payroll.get(), Company, Access, Today);
        EXPECT_EQ(window.SummaryText(), fresh.SummaryText());
        // Within a lambda the assertion leaves just the lambda. It protects the loop from indexing
        // rows that the other window does not have; the test itself carries on.
        ASSERT_EQ(window.Items().size(), fresh.Items().size());
        for (int i = 0; i < window.Items().size(); ++i)
            for (const int column : {kColDays, kColPay, kColSickPay})
                EXPECT_EQ(window.View()->DisplayText(i, column), fresh.View()->DisplayText(i, column));
    };
    // A second sickness of the same person continues the chain of the first.
    window.Editor = Saves(akSickness, QDate(2025, 3, 13), QDate(2025, 3, 20), other);
    ASSERT_TRUE(window.AddAbsence());
    expectAsFresh("dodana");
    // The last row is the oldest, the sickness of 3 to 7 March, which the editor shortens to 5
    // March.
    ASSERT_TRUE(window.SelectAbsence(window.Items().last().Id));
    window.Editor = [&](TAbsence& a) {
        a.DateTo = QDate(2025, 3, 5);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(window.EditAbsence());
    expectAsFresh("zmieniona");
    window.Confirm = [](const QString&) { return true; };
    // The first row is the latest, the sickness of 13 to 20 March added above. Deleting it leaves
    // two of the three rows.
    ASSERT_TRUE(window.SelectAbsence(window.Items().first().Id));
    ASSERT_TRUE(window.DeleteAbsence());
    expectAsFresh("usunięta");
    EXPECT_EQ(window.Items().size(), 2);
}
