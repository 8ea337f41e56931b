// The employment contracts window, the contract dialog and the change dialog
// on a real SQLite file.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uMoney.h"

#include <QPlainTextEdit>

namespace {

// These are the grid's column positions as DisplayText takes them, so a column inserted before one
// of them means changing the number here. The contract number is read as column 1 directly in the
// tests.
constexpr int kColPosition = 4;
constexpr int kColSalary = 6;
constexpr int kColState = 10;

}  // namespace

// Fixture for the list window. AddThreeContracts writes one ended, one future and one running
// contract through the repository, and the tests then open windows on the same file. It has to run
// before a window is constructed, because the tests read the grid straight after construction
// without asking for a reload.
class TEmploymentContractsWindowTest : public TPayrollWindowTest {
protected:
    // Ended yesterday, starts next month, raised last month: the three ways
    // a row's terms and state are chosen.
    void AddThreeContracts()
    {
        // The contract dates lie around the fixture's Today, which falls in March 2025. Moving
        // Today by a month or more would change which of the three rows counts as ended, future or
        // raised.
        Ended = MakeContract(QStringLiteral("UP/1/2024"), QDate(2024, 1, 1), 5000);
        Ended.Kind = ekFixedTerm;
        Ended.EndDate = Today.addDays(-1);
        Ended.Position = QStringLiteral("Magazynier");
        Payroll->SaveContract(Ended, QStringLiteral("kadry"));
        // The surname is stored in lower case with a Polish letter on purpose: a later search
        // types it in capitals.
        Future = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 4, 1), 6000,
                              AddPersonRow(QStringLiteral("zielińska"), QStringLiteral("90010112345")));
        Future.Position = QStringLiteral("Kierowca");
        Payroll->SaveContract(Future, QStringLiteral("kadry"));
        Raised = MakeContract(QStringLiteral("UP/3/2025"), QDate(2025, 1, 1), 7000,
                              AddPersonRow(QStringLiteral("Wiśniewski"), QStringLiteral("80010112345")));
        Raised.Position = QStringLiteral("Spawacz");
        Payroll->SaveContract(Raised, QStringLiteral("kadry"));
        // The change is made from the saved contract, so it can refer to a stored row. It raises
        // 7000 to 7500 from 1 February, which is already past on Today, so the list has to show
        // the changed terms.
        TEmploymentChange raise = MakeChange(Raised, QDate(2025, 2, 1), 7500);
        raise.Position = QStringLiteral("Brygadzista");
        Payroll->SaveChange(raise, QStringLiteral("kadry"));
    }

    // These are kept as members because saving fills in their Id, and the tests use it to select
    // rows and to put a contract on a payroll list.
    TEmploymentContract Ended, Future, Raised;
};

// Walks one window through its filters and then its search. Filter 0 is the default, 1 keeps
// contracts in force today, 2 the ended ones and 3 shows every contract. The filter and the search
// text stay set between calls, so the order of the steps matters.
TEST_F(TEmploymentContractsWindowTest, StateFilterSearchAndTermsOfEachRow)
{
    AddThreeContracts();
    TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, Access, Today);
    TAppGridView* view = window.View();

    // Default: in force and future; the ended contract is hidden.
    EXPECT_EQ(GridColumnTexts(view, 1), (QStringList{QStringLiteral("UP/2/2025"), QStringLiteral("UP/3/2025")}));
    // A contract that has not started yet shows its start day as its state instead of a word.
    EXPECT_EQ(view->DisplayText(0, kColState), QStringLiteral("od 01.04.2025"));
    EXPECT_EQ(view->DisplayText(0, kColPosition), QStringLiteral("Kierowca"));
    // The row shows the position and the salary of the change in force today, Brygadzista and
    // 7500, and not the contract's own Spawacz and 7000.
    EXPECT_EQ(view->DisplayText(1, kColPosition), QStringLiteral("Brygadzista"));
    EXPECT_EQ(view->DisplayText(1, kColSalary), QStringLiteral("7\u00A0500,00"));
    // The first number counts the rows left by the filter, the other two ignore it: 2 shown, 3 in
    // the company, 1 running on Today because UP/2/2025 starts in April.
    EXPECT_EQ(window.SummaryText(), QStringLiteral("Umów: 2 (wszystkich w firmie: 3, obowiązujących dziś: 1)."));

    window.SetFilter(1);  // in force today only
    EXPECT_EQ(GridColumnTexts(view, 1), QStringList{QStringLiteral("UP/3/2025")});
    window.SetFilter(2);  // ended
    ASSERT_EQ(GridColumnTexts(view, 1), QStringList{QStringLiteral("UP/1/2024")});
    EXPECT_EQ(view->DisplayText(0, kColState), QStringLiteral("zakończona"));
    EXPECT_EQ(view->DisplayText(0, kColPosition), QStringLiteral("Magazynier"));
    window.SetFilter(3);
    // Filter 3 stays on for the searches below, so any row missing there was removed by the search
    // text alone.
    EXPECT_EQ(view->RecordCount(), 3);

    // The search reads the contract's own position, not that of a change,
    // and ignores letter case.
    window.SetSearchText(QStringLiteral("SPAWACZ"));
    EXPECT_EQ(GridColumnTexts(view, 1), QStringList{QStringLiteral("UP/3/2025")});
    window.SetSearchText(QStringLiteral("Brygadzista"));
    EXPECT_EQ(view->RecordCount(), 0);
    // The capital Ń has to match the ń of the stored zielińska. Folding the case of ASCII letters
    // alone would miss this row.
    window.SetSearchText(QStringLiteral("ZIELIŃ"));
    EXPECT_EQ(GridColumnTexts(view, 1), QStringList{QStringLiteral("UP/2/2025")});
    window.SetSearchText(QString());
    EXPECT_EQ(view->RecordCount(), 3);
}

// Checks the same commands twice, first for a user with read rights and then with full access. The
// command methods are called directly as well as through the button states, because each method
// has to refuse on its own and not rely on a disabled button.
TEST_F(TEmploymentContractsWindowTest, CommandsFollowRightsAndSelection)
{
    AddThreeContracts();
    {
        // The read-only window lives in its own block, so it is destroyed before the second window
        // opens on the same repository.
        TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, ReadOnly, Today);
        EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian")));
        EXPECT_FALSE(window.NewButton()->isEnabled());
        EXPECT_FALSE(window.AddContract());
        ASSERT_TRUE(window.SelectContract(Raised.Id));
        // Edit stays enabled without the right to change, while delete and new are disabled for
        // the same user.
        EXPECT_TRUE(window.EditButton()->isEnabled());
        EXPECT_FALSE(window.DeleteButton()->isEnabled());
        EXPECT_FALSE(window.DeleteContract());
        // Documents need the print right.
        window.DocumentsProc = [](const TEmploymentContract&) {};
        // The document procedure has been set just above, so the refusal comes from the missing
        // print right and not from a missing procedure.
        EXPECT_FALSE(window.ShowDocuments());
        EXPECT_EQ(window.StatusText(),
                  QStringLiteral("Dokumenty kadrowe wymagają prawa wydruku w kadrach i płacach."));
    }
    TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, Access, Today);
    // The default filter hides the ended contract, which is selected further down, so the list is
    // widened first.
    window.SetFilter(3);
    // No selection: the edit command asks for one.
    window.View()->FocusRecord(-1);
    // This user has full access, so the refusal comes from the empty selection and is reported as
    // an error in the status line.
    EXPECT_FALSE(window.EditContract());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zaznacz umowę na liście."));
    EXPECT_TRUE(window.StatusIsError());
    // Without a document source the command stays disabled.
    ASSERT_TRUE(window.SelectContract(Ended.Id));
    EXPECT_FALSE(window.DocumentsButton()->isEnabled());
    EXPECT_FALSE(window.OpeningButton()->isEnabled());

    // A refused delete (the contract is on a list) keeps the row.
    PutOnList(Ended);
    QString asked;
    // Stands in for the message box: it keeps the question for the check below and answers yes, so
    // the failed delete that follows is a refusal by the data and not a cancelled question.
    window.Confirm = [&](const QString& q) { asked = q; return true; };
    EXPECT_FALSE(window.DeleteContract());
    EXPECT_EQ(asked, QStringLiteral("Usunąć umowę o pracę UP/1/2024 (Nowak Jan)?"));
    EXPECT_TRUE(window.StatusIsError());
    EXPECT_EQ(window.View()->RecordCount(), 3);
    // The future contract was not put on a list, so its delete goes through and the count drops
    // from 3 to 2.
    ASSERT_TRUE(window.SelectContract(Future.Id));
    EXPECT_TRUE(window.DeleteContract());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Usunięto umowę o pracę UP/2/2025."));
    EXPECT_EQ(window.View()->RecordCount(), 2);
}

TEST_F(TEmploymentContractsWindowTest, AddedContractsGetConsecutiveNumbersAndAreFocused)
{
    TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, Access, Today);
    QStringList proposed;
    window.Editor = [&](TEmploymentContract& c) {
        proposed << c.Number;
        c.PersonId = PersonId;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::fromInt(5000);
        // The saving has to happen inside the editor. The second proposal, UP/2/2025, follows from
        // UP/1/2025 being in the file by then.
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(window.AddContract());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano umowę o pracę UP/1/2025."));
    ASSERT_TRUE(window.AddContract());
    EXPECT_EQ(proposed, (QStringList{QStringLiteral("UP/1/2025"), QStringLiteral("UP/2/2025")}));
    // The index is used on Items() in the next line, so a missing selection has to stop the test
    // here before a negative index is read.
    ASSERT_GE(window.SelectedIndex(), 0);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Number, QStringLiteral("UP/2/2025"));
}

// Closing the persons window triggers a recalculation of draft payroll lists. The first half shows
// the successful path, the second repeats it with a repository that has to fail.
TEST_F(TEmploymentContractsWindowTest, PersonsWindowRecalculatesAndReportsTheFirstFailure)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll list = List(2025, 2);
    // Puts the hired person on the February draft. Without an item on a draft there would be
    // nothing to recalculate, and the failing half could not fail.
    Payroll->AddEmployees(list.Id);
    TfrmEmploymentContracts window(nullptr, Payroll.get(), Company, Access, Today);
    bool shown = false;
    window.PersonsProc = [&] { shown = true; };
    EXPECT_TRUE(window.ShowPersons());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window.StatusIsError());

    // A repository without rates cannot calculate the draft item.
    TPayrollRepository bare(Db.get(), nullptr, nullptr);
    TfrmEmploymentContracts failing(nullptr, &bare, Company, Access, Today);
    // An empty procedure is enough here: the failure has to come from the recalculation that
    // follows it.
    failing.PersonsProc = [] {};
    EXPECT_FALSE(failing.ShowPersons());
    EXPECT_TRUE(failing.StatusText().startsWith(QStringLiteral("Nie przeliczono list płac: ")))
        << failing.StatusText().toStdString();
    EXPECT_TRUE(failing.StatusIsError());
    // The failure is reported but the window still lists the contract.
    EXPECT_EQ(failing.View()->RecordCount(), 1);
    (void)c;
}

// Adds nothing to the base fixture; it gives the dialog tests a suite name of their own.
class TEmploymentContractDialogTest : public TPayrollWindowTest {};

// The dialog proposes termination data from the kind of contract, but gives way to a mode the user
// has picked. The test goes through the default, the proposal, the user's choice and then the
// legal basis, all on one dialog.
TEST_F(TEmploymentContractDialogTest, NewContractDefaultsAndExpirySuggestion)
{
    TEmploymentContract c = NewEmploymentContract(CompanyId, 0, Today);
    c.Number = QStringLiteral("UP/1/2025");
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
    EXPECT_EQ(dialog.CurrentTab(), TfrmEmploymentContract::TabContract);
    EXPECT_EQ(dialog.KindCombo()->currentText(), QStringLiteral("Na czas nieokreślony"));
    EXPECT_EQ(dialog.ModeCombo()->currentIndex(), 0);
    EXPECT_FALSE(dialog.RateEdit()->isEnabled());
    EXPECT_TRUE(dialog.SalaryEdit()->isEnabled());

    // The enum value is used as the combo index, so the items have to stand in the order of the
    // enum.
    dialog.KindCombo()->setCurrentIndex(int(ekFixedTerm));
    TEmploymentContract read = dialog.ReadContract();
    EXPECT_EQ(read.TerminationModeCode, QStringLiteral("28R"));
    EXPECT_EQ(read.TerminationLegalCode, QStringLiteral("407"));
    EXPECT_EQ(read.TerminationInitiatedBy, 2);
    // An entered mode is kept when the kind is chosen again.
    dialog.ModeCombo()->setCurrentIndex(3);
    // The code is read back instead of being written out, so the test does not depend on which
    // mode stands at index 3.
    const QString chosen = dialog.ReadContract().TerminationModeCode;
    // The kind is already fixed term, and a QComboBox sends no change signal when the same index
    // is set again. Going through probation makes the suggestion code run twice.
    dialog.KindCombo()->setCurrentIndex(int(ekProbation));
    dialog.KindCombo()->setCurrentIndex(int(ekFixedTerm));
    EXPECT_EQ(dialog.ReadContract().TerminationModeCode, chosen);

    // The legal text is open only for the basis "550".
    EXPECT_FALSE(dialog.LegalTextEdit()->isEnabled());
    const int other = TerminationLegalCodes().indexOf(QStringLiteral("550"));
    ASSERT_GE(other, 0);
    // The combo has one item ahead of the codes, hence the + 1: code 0 is item 1. The check above
    // matters because a missing code would give -1 + 1 = 0 and quietly select that first item.
    dialog.LegalCombo()->setCurrentIndex(other + 1);
    EXPECT_TRUE(dialog.LegalTextEdit()->isEnabled());
    SnapPayroll(&dialog, QStringLiteral("umowa-o-prace"));
}

// Each case spoils one field of an otherwise valid contract, and a refused save has to bring up
// the tab with that field.
TEST_F(TEmploymentContractDialogTest, ValidationSwitchesToTheTabOfTheField)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 6000);
    struct Case {
        const char* name;
        std::function<void(TfrmEmploymentContract&)> edit;
        int tab;
    } cases[] = {
        {"previous sick days", [](TfrmEmploymentContract& d) { d.PreviousSickDaysEdit()->SetValue(40.0); },
         TfrmEmploymentContract::TabSickness},
        {"termination without end date",
         [](TfrmEmploymentContract& d) { d.ModeCombo()->setCurrentIndex(1); }, TfrmEmploymentContract::TabTermination},
        {"no position", [](TfrmEmploymentContract& d) { d.PositionEdit()->clear(); }, TfrmEmploymentContract::TabContract},
    };
    // Every case gets a new dialog on the same unsaved contract, so an edit made in one case does
    // not leak into the next.
    for (const Case& k : cases) {
        TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
        dialog.KindCombo()->setCurrentIndex(int(ekIndefinite));
        // Starts from a tab that no case expects. Otherwise the check could pass without the
        // dialog having switched tabs.
        dialog.findChild<QTabWidget*>()->setCurrentIndex(TfrmEmploymentContract::TabContributions);
        k.edit(dialog);
        EXPECT_FALSE(dialog.Save()) << k.name;
        EXPECT_TRUE(dialog.StatusIsError()) << k.name;
        EXPECT_EQ(dialog.CurrentTab(), k.tab) << k.name << ": " << dialog.StatusText().toStdString();
        // The Id is still 0, so the refused save has not stored the contract.
        EXPECT_EQ(dialog.Contract().Id, 0) << k.name;
    }
}

// There is no Save between the edits and the checks: the label has to react to the edits
// themselves. The contract starts at 6000 for full time, which gives no warning.
TEST_F(TEmploymentContractDialogTest, MinimumWageWarningFollowsTheTyping)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 6000);
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
    EXPECT_TRUE(dialog.WarningsLabel()->text().isEmpty()) << dialog.WarningsLabel()->text().toStdString();
    dialog.NumeratorEdit()->SetValue(1.0);
    dialog.DenominatorEdit()->SetValue(2.0);
    // With the 1/2 entered above, 1000 corresponds to 2000 for full time.
    dialog.SalaryEdit()->setText(QStringLiteral("1000"));
    EXPECT_FALSE(dialog.WarningsLabel()->text().isEmpty());
    dialog.PayKindCombo()->setCurrentIndex(int(epkHourly));
    EXPECT_TRUE(dialog.RateEdit()->isEnabled());
    EXPECT_FALSE(dialog.SalaryEdit()->isEnabled());
}

// A change needs a stored contract, so AddChange on a new one saves the contract first. Cancelling
// afterwards does not undo that, and the caller has to learn about it from the Id.
TEST_F(TEmploymentContractDialogTest, AddChangeSavesFirstAndExecuteReportsTheContractAfterCancel)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 6000);
    TModalScript script;
    // The script has to be queued before Execute, because Execute returns only after the modal
    // dialog is closed.
    script.Then<TfrmEmploymentContract>([](TfrmEmploymentContract* d) {
        d->ChangeEditor = [](TEmploymentChange&) { return false; };
        EXPECT_FALSE(d->AddChange());
        EXPECT_NE(d->Contract().Id, 0);
        d->reject();
    });
    EXPECT_FALSE(TfrmEmploymentContract::Execute(Payroll.get(), Company, c, Access));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    // Execute returned false, yet the contract passed by reference carries the Id of the stored
    // row. A caller that looks at the result alone would miss it.
    ASSERT_NE(c.Id, 0);
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).size(), 1);
}

TEST_F(TEmploymentContractDialogTest, ChangesAreAddedThroughTheChangeDialog)
{
    TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 6000);
    TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
    // Runs the real change dialog without showing it and hands the result back through the
    // reference. Returning false stands for a cancelled dialog.
    dialog.ChangeEditor = [&](TEmploymentChange& change) {
        TfrmEmploymentChange changeDialog(nullptr, Payroll.get(), dialog.Contract(), change, QStringLiteral("kadry"), true);
        // isVisibleTo tells whether the field would be visible once the dialog is shown. isVisible
        // would be false for every field here, as the dialog is not on screen.
        EXPECT_TRUE(changeDialog.SalaryEdit()->isVisibleTo(&changeDialog));
        EXPECT_FALSE(changeDialog.RateEdit()->isVisibleTo(&changeDialog));
        SetEditDate(changeDialog.ValidFromEdit(), QDate(2025, 3, 1));
        changeDialog.SalaryEdit()->SetValue(Currency::fromInt(6500));
        if (!changeDialog.Save())
            return false;
        change = changeDialog.Change();
        return true;
    };
    ASSERT_TRUE(dialog.AddChange()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Zapisano zmianę warunków od 01.03.2025."));
    ASSERT_EQ(dialog.Changes().size(), 1);
    EXPECT_EQ(dialog.Changes()[0].MonthlySalary, Currency::fromInt(6500));

    // A second change on the same day is refused and the dialog stays usable.
    TEmploymentChange again = MakeChange(dialog.Contract(), QDate(2025, 3, 1), 7000);
    TfrmEmploymentChange second(nullptr, Payroll.get(), dialog.Contract(), again, QStringLiteral("kadry"), true);
    EXPECT_FALSE(second.Save());
    EXPECT_EQ(second.StatusText(),
              QStringLiteral("Zmiana warunków od tego dnia już jest - popraw ją zamiast dodawać nową."));
    // A change on the start day is refused by validation.
    TEmploymentChange onStart = MakeChange(dialog.Contract(), QDate(2025, 1, 1), 7000);
    // The contract starts on 1 January, so a change has to begin on a later day; terms from the
    // first day belong to the contract itself.
    TfrmEmploymentChange third(nullptr, Payroll.get(), dialog.Contract(), onStart, QStringLiteral("kadry"), true);
    EXPECT_FALSE(third.Save());
    EXPECT_TRUE(third.StatusIsError());
}

TEST_F(TEmploymentContractDialogTest, HourlyChangeKeepsOnlyTheRateAndReadOnlyShowsClose)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 0);
    c.PayKind = epkHourly;
    c.HourlyRate = Currency::fromInt(40);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // The salary of 9999 does not belong to hourly pay. It is put in on purpose, to show that
    // saving clears it and keeps the rate of 45.
    TEmploymentChange change = MakeChange(c, QDate(2025, 3, 1), 9999);
    change.HourlyRate = Currency::fromInt(45);
    TfrmEmploymentChange dialog(nullptr, Payroll.get(), c, change, QStringLiteral("kadry"), true);
    EXPECT_FALSE(dialog.SalaryEdit()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.RateEdit()->isVisibleTo(&dialog));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    // Read back from the repository, so this checks what was stored and not what the dialog holds.
    EXPECT_EQ(Payroll->GetChanges(c.Id)[0].MonthlySalary, Currency());
    EXPECT_EQ(Payroll->GetChanges(c.Id)[0].HourlyRate, Currency::fromInt(45));

    TfrmEmploymentChange view(nullptr, Payroll.get(), c, dialog.Change(), QStringLiteral("gosc"), false);
    EXPECT_EQ(view.windowTitle().contains(QStringLiteral("Zmiana warunków")) ||
                  view.TitleLabel()->text() == QStringLiteral("Zmiana warunków"),
              true);
    EXPECT_FALSE(view.PositionEdit()->isEnabled());
    EXPECT_FALSE(view.Save());
    QStringList footer;
    // Collects the visible buttons of the whole dialog. Without a footer the list stays empty and
    // the check for Zamknij fails.
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (view.Footer() && b->isVisibleTo(&view))
            footer << b->text();
    EXPECT_TRUE(footer.contains(QStringLiteral("Zamknij")));
    EXPECT_FALSE(footer.contains(QStringLiteral("Zapisz")));
}
