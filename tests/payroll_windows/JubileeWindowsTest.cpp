// The jubilee awards window with its award and seniority dialogs, on a real
// SQLite file: the forecast paid through the award dialog, the thresholds
// buffer and its save, the seniority dialog (also run modally through the
// window's own editor) and the read-only mode.
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "base/uDateTexts.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the jubilee tests. Its helpers write contracts and thresholds straight through the
// repositories, open the window on the same file and read tables back with SQL, so a test can
// compare what a window shows with what is stored. Data goes in before the window is opened, since
// the forecast is read right after construction.
class JubileeWindows : public TPayrollWindowTest {
protected:
    // Stores a contract with the next free number, UP/1/J, UP/2/J and so on. A valid end date also
    // turns it into a fixed-term contract; an empty one leaves the kind as MakeContract set it.
    // The salary is text, so amounts are exact decimals.
    TEmploymentContract Employ(qint32 personId, const QDate& from, const QDate& to = QDate(), const char* salary = "6000")
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/J").arg(++NextContract), from, 0, personId);
        c.MonthlySalary = M(salary);
        if (to.isValid()) {
            c.Kind = ekFixedTerm;
            c.EndDate = to;
        }
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // Writes the thresholds behind the back of any open window or dialog, which shows them only
    // after it has loaded its data again.
    void Thresholds(std::initializer_list<std::pair<int, const char*>> list)
    {
        TJubileeThresholds t;
        for (const auto& [years, percent] : list)
            t.append({years, M(percent)});
        TPayrollBonusRepository(Payroll.get()).SaveJubileeThresholds(CompanyId, t, QStringLiteral("kadry"));
    }

    // Opens the window with the confirmation replaced: each question is recorded and answered with
    // yes. The callback holds a pointer to the fixture, so the window must not outlive the test.
    std::unique_ptr<TfrmJubilee> Window(const TPayrollAccess& access)
    {
        auto w = std::make_unique<TfrmJubilee>(nullptr, Payroll.get(), Company, access, Today);
        w->Confirm = [this](const QString& q) {
            Questions << q;
            return true;
        };
        return w;
    }

    // Gives the stored thresholds as one text, for example "20:75 25:100". The sorting sits in the
    // inner query so that the pairs are joined in order of years. It reads the table and not the
    // window's buffer, which is what the save tests need.
    QString StoredThresholds()
    {
        return Sqlite3(QStringLiteral("SELECT group_concat(lata || ':' || procent, ' ') FROM "
                                      "(SELECT lata, procent FROM nagroda_jubileuszowa_prog ORDER BY lata)"));
    }

    // Questions asked by the window, in order; value(0) is the first.
    QStringList Questions;
};

// The whole path: the forecast read from the file, the award paid through
// the real dialog, stored, and the window reloaded around it.
TEST_F(JubileeWindows, ForecastAwardPaidThroughTheDialog)
{
    // Twenty years from 1 March 2005 are complete on 28 February 2025. Today is 10 March 2025, so
    // this award is overdue.
    Employ(Employee, QDate(2005, 3, 1));
    const qint32 later = AddEmployee(QStringLiteral("Nowicka"));
    Employ(later, QDate(2010, 1, 1));
    TSeniorityPeriod earlier;
    earlier.CompanyId = CompanyId;
    earlier.PersonId = later;
    earlier.DateFrom = QDate(2000, 1, 1);
    // The earlier job gives 3 years, 2 months and 10 days. Twenty years then lack 16 years, 9
    // months and 20 days, which counted from 1 January 2010 end on 20 October 2026.
    earlier.DateTo = QDate(2003, 3, 10);
    earlier.Employer = QStringLiteral("Huta");
    TPayrollBonusRepository(Payroll.get()).SaveSeniorityPeriod(earlier, QStringLiteral("kadry"));
    Thresholds({{20, "75"}, {25, "100"}});
    auto w = Window(Access);

    // One row is expected: the second employee's award falls in October 2026, beyond the
    // forecast's limit of 10 May 2025. The assertion also guards the reads of row 0 below.
    ASSERT_EQ(w->Forecast().size(), 1);
    TAppGridView* forecast = w->ForecastView();
    EXPECT_EQ(forecast->DisplayText(0, 1), QStringLiteral("Kowalska Anna"));
    EXPECT_EQ(forecast->DisplayText(0, 3), QStringLiteral("20"));
    EXPECT_EQ(forecast->DisplayText(0, 9), QStringLiteral("termin minął - do wypłaty"));
    // 75% of the salary of 6000.
    EXPECT_EQ(w->Forecast()[0].Amount, M("4500"));
    EXPECT_TRUE(w->ForecastSummary()->text().startsWith(
        QStringLiteral("Nagrody do wypłaty (do %1 i zaległe): 1, kwota szacunkowa 4\u00A0500,00 zł")
            .arg(FormatAppDate(QDate(2025, 5, 10)))))
        << w->ForecastSummary()->text().toStdString();
    // The employees' next awards: the overdue one is not "next".
    EXPECT_EQ(GridColumnTexts(w->EmployeeView(), 1), (QStringList{u"Kowalska Anna"_s, u"Nowicka Anna"_s}));
    EXPECT_EQ(w->EmployeeView()->DisplayText(0, 5),
              QStringLiteral("za 25 lat - %1").arg(FormatAppDate(QDate(2030, 2, 28))));
    EXPECT_EQ(w->EmployeeView()->DisplayText(1, 3), QStringLiteral("1"));
    EXPECT_EQ(w->EmployeeView()->DisplayText(1, 5),
              QStringLiteral("za 20 lat - %1").arg(FormatAppDate(QDate(2026, 10, 20))));

    // Nothing is focused yet, so the button is off and both commands, called directly, have to
    // answer with a request to select.
    EXPECT_FALSE(w->PayButton()->isEnabled());
    EXPECT_FALSE(w->PayForecast());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz nagrodę w prognozie."));
    EXPECT_FALSE(w->EditForecastSeniority());
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Zaznacz pracownika w prognozie albo w zakładce „Staż pracowników”."));
    forecast->FocusRecord(0);
    EXPECT_TRUE(w->PayButton()->isEnabled());

    // Takes the place of the modal run but uses the real award dialog, so its defaults and its
    // saving are tested too.
    w->AwardEditor = [&](TJubileeAward& award) {
        TfrmJubileeAward d(nullptr, w->Bonuses(), Company, award, Access.UserName, true, Today);
        // The forecast's values are kept; the overdue award goes on March.
        EXPECT_EQ(d.YearsCombo()->currentText(), QStringLiteral("20 lat (75%)"));
        EXPECT_EQ(d.RightDateEdit()->Date(), QDate(2025, 2, 28));
        EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("4500"));
        EXPECT_EQ(d.PayYearCombo()->currentText(), QStringLiteral("2025"));
        EXPECT_EQ(d.PayMonthCombo()->currentText(), QStringLiteral("marzec"));
        EXPECT_EQ(d.PayrollCombo()->currentText(), QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"));
        SnapPayroll(&d, QStringLiteral("jubilee-award"));
        if (!d.Save())
            return false;
        // The window builds its status text after the editor returns, so the saved award with its
        // month has to go back through the reference.
        award = d.Award();
        return true;
    };
    ASSERT_TRUE(w->PayForecast());
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Zapisano nagrodę jubileuszową: Kowalska Anna - 20 lat, lista płac za marzec 2025."));
    // Looks at the row in the table itself, independent of what the reloaded window shows.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT lata || ' ' || kwota || ' ' || rok_wyplaty || '/' || miesiac_wyplaty "
                                     "FROM nagroda_jubileuszowa")),
              QStringLiteral("20 4500 2025/3"));
    // Paid: out of the forecast, in the awards, and the next one moves on.
    EXPECT_TRUE(w->Forecast().isEmpty());
    EXPECT_EQ(w->ForecastSummary()->text(),
              QStringLiteral("Brak nagród z prawem do %1.").arg(FormatAppDate(QDate(2025, 5, 10))));
    ASSERT_EQ(w->Awards().size(), 1);
    EXPECT_EQ(w->AwardView()->DisplayText(0, 8), QStringLiteral("do wypłaty - lista za marzec 2025"));
    EXPECT_EQ(w->EmployeeView()->DisplayText(0, 5),
              QStringLiteral("za 25 lat - %1").arg(FormatAppDate(QDate(2030, 2, 28))));
    w->Tabs()->Tabs()->setCurrentIndex(2);
    SnapPayroll(w.get(), QStringLiteral("jubilee-window-awards"));
    w->Tabs()->Tabs()->setCurrentIndex(0);

    // DeleteAward works on the focused row, so the award is located by its Id first.
    ASSERT_TRUE(LocateGridValue(w->AwardView(), w->Awards()[0].Id, 0));
    EXPECT_TRUE(w->DeleteAward());
    EXPECT_EQ(Questions.value(0), QStringLiteral("Usunąć nagrodę jubileuszową: Kowalska Anna - 20 lat?"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto nagrodę jubileuszową."));
    // With the award deleted, the right to it is unpaid again and the forecast shows it once more.
    EXPECT_EQ(w->Forecast().size(), 1);
    SnapPayroll(w.get(), QStringLiteral("jubilee-window"));
    w->Tabs()->Tabs()->setCurrentIndex(1);
    SnapPayroll(w.get(), QStringLiteral("jubilee-window-staff"));
}

// Thresholds are edited in a buffer in the window and reach the file only through SaveThresholds.
// The test follows the buffer through a reload, edits, a good save, a refused save and a database
// error.
TEST_F(JubileeWindows, ThresholdBufferAndItsSaveInOneTransaction)
{
    auto w = Window(Access);
    EXPECT_EQ(w->ForecastSummary()->text(),
              QStringLiteral("Brak progów nagród jubileuszowych - wpisz je w zakładce „Progi” (regulamin "
                             "wynagradzania)."));
    w->UseExample();
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Wpisano progi z przykładu samorządowego - sprawdź je z regulaminem i zapisz."));
    EXPECT_EQ(GridColumnTexts(w->ThresholdView(), 1),
              (QStringList{u"20"_s, u"25"_s, u"30"_s, u"35"_s, u"40"_s, u"45"_s}));
    // Unsaved, the buffer is lost on a reload.
    w->LoadAll();
    // LoadAll fills the buffer from the file, where no thresholds are stored yet, so the example
    // is gone.
    EXPECT_TRUE(w->Thresholds().isEmpty());

    w->UseExample();
    w->ThresholdYearsEdit()->SetValue(M("25"));
    w->ThresholdPercentEdit()->SetValue(M("120"));
    w->AddThresholdFromEdits();
    // The example already has 25 years, so the entry replaces that threshold: still six rows, with
    // row 1 now at 120.
    EXPECT_EQ(w->Thresholds().size(), 6);
    EXPECT_EQ(w->ThresholdView()->DisplayText(1, 2), QStringLiteral("120"));
    w->ThresholdYearsEdit()->SetValue(M("0"));
    w->AddThresholdFromEdits();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Podaj lata stażu i procent wynagrodzenia progu."));
    // Row 5 is the last of the six, the threshold for 45 years. Five remain to be saved.
    w->ThresholdView()->FocusRecord(5);
    w->RemoveFocusedThreshold();
    w->WithAllowancesCheck()->setChecked(true);
    ASSERT_TRUE(w->SaveThresholds());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano progi nagród jubileuszowych: 5."));
    EXPECT_EQ(StoredThresholds(), QStringLiteral("20:75 25:120 30:150 35:200 40:300"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT z_dodatkami FROM nagroda_jubileuszowa_ustawienia")), QStringLiteral("1"));
    w->Tabs()->Tabs()->setCurrentIndex(3);
    SnapPayroll(w.get(), QStringLiteral("jubilee-window-thresholds"));

    // A refused list: shown, nothing stored, the buffer kept.
    w->SetThreshold(50, M("2000"));
    // The buffer took 2000 percent without complaint; the limit of 1000 is checked when saving.
    EXPECT_FALSE(w->SaveThresholds());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Próg 50 lat: procent wynagrodzenia - od 0,01 do 1000."));
    EXPECT_TRUE(w->StatusIsError());
    // Five saved thresholds plus the refused one: the user's entry is kept for correction.
    EXPECT_EQ(w->Thresholds().size(), 6);

    // When the allowances setting cannot be written, the thresholds are not
    // written either.
    w->RemoveThreshold(50);
    // The 50-year entry had to go, or validation would refuse the list before the database is
    // reached. Dropping 40 as well makes the buffer differ from the file, so a half-finished save
    // would show as a missing 40:300.
    w->RemoveThreshold(40);
    w->WithAllowancesCheck()->setChecked(false);
    // The trigger aborts inserts into the settings table alone, so writing the thresholds could
    // still succeed on its own.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER blokada BEFORE INSERT ON nagroda_jubileuszowa_ustawienia "
                               "BEGIN SELECT RAISE(ABORT, 'zablokowane'); END"));
    // A database error leaves SaveThresholds as an exception, whereas a refused list returns false
    // with a status text.
    EXPECT_ANY_THROW(w->SaveThresholds());
    EXPECT_EQ(StoredThresholds(), QStringLiteral("20:75 25:120 30:150 35:200 40:300"));
    // The box was unchecked before the failed save, so the stored 1 shows that the old setting
    // survived too.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT z_dodatkami FROM nagroda_jubileuszowa_ustawienia")), QStringLiteral("1"));
}

// The seniority dialog stores periods at once; cancelling it afterwards must
// still make the window reload.
TEST_F(JubileeWindows, CancelledSeniorityDialogStillReloadsTheWindow)
{
    Employ(Employee, QDate(2015, 1, 1));
    auto w = Window(Access);
    EXPECT_FALSE(w->EditEmployeeSeniority());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz pracownika na liście."));
    ASSERT_TRUE(LocateGridValue(w->EmployeeView(), Employee, 0));
    EXPECT_EQ(w->EmployeeView()->DisplayText(0, 3), QStringLiteral("0"));

    TModalScript script;
    // Queued before the command, because the command blocks in the real modal dialog until the
    // script closes it.
    script.Then<TfrmSeniority>([](TfrmSeniority* d) {
        EXPECT_EQ(d->SubtitleLabel()->text(), QStringLiteral("Kowalska Anna"));
        d->FromEdit()->SetDate(QDate(2005, 1, 1));
        d->ToEdit()->SetDate(QDate(2009, 12, 31));
        d->EmployerEdit()->setText(QStringLiteral("Huta Batory"));
        // The period is written at this point, so the reject that follows cannot take it back.
        EXPECT_TRUE(d->AddPeriod());
        SnapPayroll(d, QStringLiteral("jubilee-seniority"));
        d->reject();
    });
    // The result is true although the dialog was rejected: it reports that data has changed, not
    // how the dialog was closed.
    EXPECT_TRUE(w->EditEmployeeSeniority());
    // Nothing left in the script means the dialog really opened and its step was run.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(w->EmployeeView()->DisplayText(0, 3), QStringLiteral("1"));
    // The contract gives 10 years, 2 months and 10 days up to Today, and 2005 to 2009 adds 5 full
    // years.
    EXPECT_EQ(w->EmployeeView()->DisplayText(0, 4), QStringLiteral("15 lat 2 mies. 10 dni"));

    // Cancelled without a change: nothing to reload.
    script.Then<TfrmSeniority>([](TfrmSeniority* d) { d->reject(); });
    EXPECT_FALSE(w->EditEmployeeSeniority());
}

// The dialog has to keep the values it is given when it opens and recompute them when the user
// changes an input they depend on. Later dialogs in the test cover a person without employment and
// a month whose list is approved.
TEST_F(JubileeWindows, AwardDialogRecomputesOnlyOnAChange)
{
    Employ(Employee, QDate(2000, 1, 1));
    Thresholds({{20, "75"}, {25, "100"}});
    TPayrollBonusRepository bonuses(Payroll.get());

    TJubileeAward award;
    award.CompanyId = CompanyId;
    award.PersonId = Employee;
    award.PersonName = QStringLiteral("Kowalska Anna");
    award.Years = 20;
    award.RightDate = QDate(2019, 12, 31);
    award.Percent = M("75");
    // The salary of 5000 differs from the 6000 in the contract, so a recalculation on opening
    // would be noticed.
    award.BaseSalary = M("5000");
    award.Amount = M("3750");
    award.PayYear = 2025;
    award.PayMonth = 3;
    TfrmJubileeAward d(nullptr, &bonuses, Company, award, Access.UserName, true, Today);
    EXPECT_EQ(d.BaseEdit()->CurrencyValue(), M("5000"));

    d.YearsCombo()->setCurrentIndex(1);
    // Twenty-five years from 1 January 2000 are complete on 31 December 2024. The new threshold
    // also brings in the current salary, so the amount is 100% of 6000.
    EXPECT_EQ(d.RightDateEdit()->Date(), QDate(2024, 12, 31));
    EXPECT_EQ(d.PercentEdit()->CurrencyValue(), M("100"));
    EXPECT_EQ(d.BaseEdit()->CurrencyValue(), M("6000"));
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("6000"));
    d.YearsCombo()->setCurrentIndex(0);
    // Going back to 20 years gives 75% of 6000, not the 3750 the award came with.
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("4500"));
    // A typed amount holds until the percent changes.
    d.AmountEdit()->clear();
    TypeInto(d.AmountEdit(), QStringLiteral("4000"));
    d.RightDateEdit()->SetDate(QDate(2020, 1, 1));
    // A new right date leaves the typed 4000 alone.
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("4000"));
    d.PercentEdit()->clear();
    TypeInto(d.PercentEdit(), QStringLiteral("50"));
    // 50% of the base of 6000; the percent replaces the typed amount.
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("3000"));

    // No employment at the payer: no right date, the salary stays.
    TJubileeAward former = award;
    // This person has no contract in the test, so there is neither a start to count years from nor
    // a salary to read. Zero years match no threshold, and the combo starts without a selection.
    former.PersonId = PersonId;
    former.Years = 0;
    TfrmJubileeAward g(nullptr, &bonuses, Company, former, Access.UserName, true, Today);
    EXPECT_EQ(g.YearsCombo()->currentIndex(), -1);
    g.YearsCombo()->setCurrentIndex(0);
    EXPECT_TRUE(g.RightDateEdit()->IsEmpty());
    EXPECT_EQ(g.BaseEdit()->CurrencyValue(), M("5000"));
    EXPECT_FALSE(g.Save());
    EXPECT_EQ(g.StatusText(), QStringLiteral("Podaj dzień nabycia prawa do nagrody."));

    // A month with only an approved list of the employee: only the first
    // item is offered, and saving is refused.
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    // The employee has to be added while the list is still a draft, so the approval comes last.
    Payroll->ApprovePayroll(march.Id, QStringLiteral("ewa"));
    TfrmJubileeAward h(nullptr, &bonuses, Company, award, Access.UserName, true, Today);
    EXPECT_EQ(h.PayrollCombo()->count(), 1);
    EXPECT_FALSE(h.Save());
    EXPECT_EQ(h.StatusText(), QStringLiteral("Lista płac %1 za marzec 2025 z pracownikiem jest zatwierdzona - wskaż "
                                             "listę roboczą (np. listę premii) albo cofnij zatwierdzenie.")
                                  .arg(march.Number));
    // Neither of the two refused saves has left a row behind.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM nagroda_jubileuszowa")), QStringLiteral("0"));
}

TEST_F(JubileeWindows, SeniorityDialogPeriodsSummaryAndStart)
{
    Employ(Employee, QDate(2015, 1, 1));
    TPayrollBonusRepository bonuses(Payroll.get());
    // Without a start date of its own, seniority runs from the contract: 1 January 2015 to 10
    // March 2025, both days counted, gives 10 years, 2 months and 10 days.
    TfrmSeniority d(nullptr, &bonuses, CompanyId, Employee, QStringLiteral("Kowalska Anna"), Access.UserName, true,
                    Today);
    // No thresholds: no "Kolejne nagrody".
    EXPECT_EQ(d.SummaryLabel()->text(),
              QStringLiteral("Staż na dziś: 10 lat 2 mies. 10 dni. Okresy nakładające się liczone raz; dni ponad 30 - "
                             "miesiąc, miesiące ponad 12 - rok."));

    d.FromEdit()->SetDate(QDate(2010, 6, 1));
    d.ToEdit()->SetDate(QDate(2010, 1, 1));
    d.EmployerEdit()->setText(QStringLiteral("Huta"));
    // The end lies before the start. The entries stay in the fields after the refusal, so they can
    // be corrected.
    EXPECT_FALSE(d.AddPeriod());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Koniec okresu zatrudnienia jest wcześniejszy niż początek."));
    EXPECT_EQ(d.FromEdit()->Date(), QDate(2010, 6, 1));
    EXPECT_EQ(d.EmployerEdit()->text(), QStringLiteral("Huta"));

    // Two overlapping periods count once.
    for (const auto& [from, to] : {std::pair{QDate(2010, 1, 1), QDate(2010, 12, 31)},
                                   std::pair{QDate(2010, 7, 1), QDate(2011, 6, 30)}}) {
        d.FromEdit()->SetDate(from);
        d.ToEdit()->SetDate(to);
        d.EmployerEdit()->setText(QStringLiteral("Huta"));
        ASSERT_TRUE(d.AddPeriod()) << d.StatusText().toStdString();
    }
    EXPECT_EQ(d.StatusText(), QStringLiteral("Dodano okres zatrudnienia."));
    // A successful add empties the fields for the next period, unlike the refusal above.
    EXPECT_TRUE(d.FromEdit()->IsEmpty());
    EXPECT_TRUE(d.PeriodsChanged());
    EXPECT_EQ(GridColumnTexts(d.PeriodView(), 4),
              (QStringList{u"1 rok 0 mies. 0 dni"_s, u"1 rok 0 mies. 0 dni"_s}));
    // Together the periods cover January 2010 to June 2011, 1 year and 6 months. Added to 10
    // years, 2 months and 10 days this gives 11 years, 8 months and 10 days; adding both years in
    // full would give 12 years and 2 months.
    EXPECT_TRUE(d.SummaryLabel()->text().startsWith(QStringLiteral("Staż na dziś: 11 lat 8 mies. 10 dni.")))
        << d.SummaryLabel()->text().toStdString();

    Thresholds({{10, "50"}, {20, "75"}});
    // The thresholds were stored outside the dialog, so the summary learns of them from this
    // reload. With over 11 years reached, the 10-year award is no longer a next one.
    d.LoadPeriods();
    EXPECT_TRUE(d.SummaryLabel()->text().contains(QStringLiteral(" Kolejne nagrody: za 20 lat - ")));
    EXPECT_FALSE(d.SummaryLabel()->text().contains(QStringLiteral("za 10 lat")));

    d.PeriodView()->FocusRecord(0);
    EXPECT_FALSE(d.DeletePeriod());  // the delete right is not given yet
    EXPECT_EQ(d.Periods().size(), 2);
    // The right to delete is separate from the constructor's right to edit and is off until it is
    // set here.
    d.SetCanDelete(true);
    EXPECT_TRUE(d.DeletePeriod());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Usunięto okres zatrudnienia."));
    EXPECT_EQ(d.Periods().size(), 1);

    // An entered start, then emptied again: seniority follows the contracts.
    d.StartEdit()->SetDate(QDate(2014, 1, 1));
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(bonuses.GetSeniorityStart(Employee), QDate(2014, 1, 1));
    // An invalid QDate empties the field, and saving it removes the stored start.
    d.StartEdit()->SetDate(QDate());
    ASSERT_TRUE(d.Save());
    EXPECT_FALSE(bonuses.GetSeniorityStart(Employee).isValid());
}

// The commands are called directly, past the disabled controls, to show that each one refuses to
// store for a user without the right to change.
TEST_F(JubileeWindows, ReadOnlyUserChangesNothing)
{
    Employ(Employee, QDate(2005, 3, 1));
    Thresholds({{20, "75"}});
    auto w = Window(ReadOnly);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    ASSERT_EQ(w->Forecast().size(), 1);
    // A row is focused first, so the disabled button is due to the missing right and not to an
    // empty selection.
    w->ForecastView()->FocusRecord(0);
    EXPECT_FALSE(w->PayButton()->isEnabled());
    EXPECT_FALSE(w->PayForecast());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz nagrodę w prognozie."));
    EXPECT_FALSE(w->ThresholdYearsEdit()->isEnabled());
    EXPECT_FALSE(w->WithAllowancesCheck()->isEnabled());
    // The buffer still changes on screen, but nothing is stored.
    w->UseExample();
    EXPECT_FALSE(w->SaveThresholds());
    // The example has put other thresholds into the buffer, yet the file still holds the single
    // one written at the start.
    EXPECT_EQ(StoredThresholds(), QStringLiteral("20:75"));

    TPayrollBonusRepository bonuses(Payroll.get());
    TfrmSeniority s(nullptr, &bonuses, CompanyId, Employee, QString(), ReadOnly.UserName, false, Today);
    EXPECT_EQ(s.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(s.StartEdit()->isEnabled());
    // Filled with a valid period, so the refusal cannot be blamed on the dates.
    s.FromEdit()->SetDate(QDate(2000, 1, 1));
    s.ToEdit()->SetDate(QDate(2001, 1, 1));
    EXPECT_FALSE(s.AddPeriod());
    EXPECT_FALSE(s.Save());
    TfrmJubileeAward a(nullptr, &bonuses, Company, TJubileeAward(), ReadOnly.UserName, false, Today);
    EXPECT_FALSE(a.YearsCombo()->isEnabled());
    EXPECT_FALSE(a.Save());
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM staz_okres")), QStringLiteral("0"));
    SnapPayroll(w.get(), QStringLiteral("jubilee-readonly"));
}

}  // namespace
