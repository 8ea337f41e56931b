// The deductions window, the title dialog and the letter dialog on a real
// SQLite file: the grids and summaries, the commands with their editors and
// questions passed in, read-only use, and one whole path from adding a title
// through the dialog to the letter exported as PDF.
#include "tests/common/ExternalTool.h"
#include "tests/payroll_windows/DeductionTestSupport.h"

#include "domain/uMoney.h"
#include "payroll/windows/deductions/uDeductionLettersForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "ui/uAppDateRange.h"
#include "ui/uPrintReport.h"

#include <QPlainTextEdit>
#include <QProcess>

namespace {

const QString User = QStringLiteral("kadry");

// Captions of the visible footer buttons, in the order findChildren returns them. isVisibleTo asks
// whether a button would show if the form did, so this also works on a dialog that was never
// shown; isVisible would be false there.
QStringList FooterButtons(TAppCodeForm* form)
{
    QStringList captions;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (form->Footer() && b->isVisibleTo(form) && form->Footer()->isAncestorOf(b))
            captions << b->text();
    return captions;
}

// Looks through the whole form, not just the footer, and returns the first button with exactly
// this text, or nullptr. The scripts below click the result at once, so a changed caption ends in
// a null pointer, not in a failed expectation.
QPushButton* FooterButton(TAppCodeForm* form, const QString& caption)
{
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

}  // namespace

// Adds nothing to the fixture; it gives the tests of this file a suite name of their own.
class DeductionWindows : public TDeductionWindowTest {};

// Covers the two empty cases: each of the three forms refuses a null repository with a message
// naming the form, and the main window opens on a company without titles.
TEST_F(DeductionWindows, EmptyCompanyAndMissingRepository)
{
    ExpectErrorMessage<Exception>([&] { TfrmDeductions(nullptr, nullptr, Company, Access, Today); },
                                  QStringLiteral("Okno potrąceń wymaga repozytorium kadr i płac."));
    ExpectErrorMessage<Exception>([&] { TfrmDeduction(nullptr, nullptr, Company, TDeductionTitle(), User, true); },
                                  QStringLiteral("Okno potrącenia wymaga repozytorium kadr i płac."));
    ExpectErrorMessage<Exception>([&] { TfrmDeductionLetter(nullptr, nullptr, Company, TDeductionTitle(), Today); },
                                  QStringLiteral("Okno pisma do komornika wymaga repozytorium kadr i płac."));

    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    EXPECT_EQ(window.TitleLabel()->text(), QStringLiteral("Potrącenia z wynagrodzenia"));
    EXPECT_EQ(window.View()->RecordCount(), 0);
    EXPECT_EQ(window.HistoryView()->RecordCount(), 0);
    // With no rows the summary still prints full sentences with zero counts and 0,00 zł, and the
    // history summary below takes its period from the window's own date filter.
    EXPECT_EQ(window.SummaryLabel()->text(),
              QStringLiteral("Tytułów: 0 (obowiązujących dziś: 0); potrącono razem 0,00 zł, pozostało do potrącenia 0,00 zł."));
    EXPECT_EQ(window.HistorySummaryLabel()->text(),
              QStringLiteral("Potrąceń: 0, razem 0,00 zł (%1).").arg(window.DateFilter()->Range().Text()));
    // With nothing selected, adding is the one command of the four that makes sense.
    EXPECT_TRUE(window.NewButton()->isEnabled());
    EXPECT_FALSE(window.EditButton()->isEnabled());
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    EXPECT_FALSE(window.LetterButton()->isEnabled());
    EXPECT_EQ(window.Tabs()->Tabs()->tabText(0), QStringLiteral("Tytuły potrąceń"));
    EXPECT_EQ(window.Tabs()->Tabs()->tabText(1), QStringLiteral("Historia potrąceń"));
    // The command is called directly, past the disabled button: it has to check the selection
    // itself, return false and explain why in the status line.
    EXPECT_FALSE(window.EditTitle());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zaznacz tytuł potrącenia na liście."));
    EXPECT_TRUE(window.StatusIsError());
}

// Compares two opposite titles in one grid: alimony without a debt, where the debt, monthly and
// remaining cells stay blank, and a cash advance, where they are filled.
TEST_F(DeductionWindows, TitlesGridShowsAmountsOnlyWhereTheyMeanSomething)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    // The employee goes on the January list before the title exists. The amount deducted checked
    // below therefore comes from the draft being recalculated when the title is saved.
    Payroll->AddItem(jan.Id, c.Id, User);
    TDeductionTitle current = Title(dkAlimony, dsWages, "0", QDate(2025, 1, 1), 0, QStringLiteral("KMP 7/24"));
    // Today is 10 March 2025, so a title from 1 April counts among the 2 titles but not as the 1
    // in force.
    TDeductionTitle advance = NewDeductionTitle(CompanyId, Employee, QDate(2025, 4, 1));  // not yet in force
    advance.Kind = dkAdvance;
    advance.Debt = M("1000");
    advance.MonthlyAmount = M("250");
    Payroll->SaveDeduction(advance, User);
    // Reads the stored row back so that current.Deducted is the repository's figure, which the
    // grid cell is compared with below.
    ASSERT_TRUE(Payroll->FindDeduction(current.Id, current));

    // The window is built after the data is stored, because it loads its titles on construction.
    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    TAppGridView* v = window.View();
    ASSERT_EQ(v->RecordCount(), 2);
    // Rows are found through the title's Id, so the test does not depend on the order of the grid.
    ASSERT_TRUE(window.SelectTitle(current.Id));
    const int r = window.SelectedIndex();
    EXPECT_EQ(v->DisplayText(r, 1), QStringLiteral("Kowalska Anna"));
    EXPECT_EQ(v->DisplayText(r, 2), QStringLiteral("Egzekucja świadczeń alimentacyjnych"));
    EXPECT_EQ(v->DisplayText(r, 3), QStringLiteral("Wynagrodzenie za pracę"));
    EXPECT_EQ(v->DisplayText(r, 7), QString());  // open end
    EXPECT_EQ(v->DisplayText(r, 8), QString());  // current payments: no debt
    EXPECT_EQ(v->DisplayText(r, 9), QString());
    EXPECT_EQ(v->DisplayText(r, 11), QString());
    // Column 10, the sum deducted, is compared as a Currency value and not as text. The next line
    // makes sure it is above zero, since two zeros would match and prove nothing.
    EXPECT_EQ(GetGridValue(v, r, 10).value<Currency>(), current.Deducted);
    EXPECT_GT(current.Deducted, Currency());
    EXPECT_TRUE(window.LetterButton()->isEnabled());
    ASSERT_TRUE(window.SelectTitle(advance.Id));
    const int a = window.SelectedIndex();
    EXPECT_EQ(GetGridValue(v, a, 8).value<Currency>(), M("1000"));
    EXPECT_EQ(GetGridValue(v, a, 9).value<Currency>(), M("250"));
    EXPECT_EQ(GetGridValue(v, a, 11).value<Currency>(), M("1000"));
    // A cash advance gets no letter to the bailiff.
    EXPECT_FALSE(window.LetterButton()->isEnabled());
    // The handler just records that it was called. OpenLetter is called although its button is
    // disabled, which shows that the command checks the kind of title itself and stops before the
    // handler.
    bool opened = false;
    window.Letter = [&](const TDeductionTitle&) { opened = true; };
    EXPECT_FALSE(window.OpenLetter());
    EXPECT_FALSE(opened);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zaznacz tytuł egzekucji (alimenty albo inne należności) - pisma do "
                                                  "komornika dotyczą zajęć."));
    // The remaining 1000 comes from the advance alone: nothing was deducted from it yet, and the
    // alimony has no debt to add.
    EXPECT_EQ(window.SummaryText(),
              QStringLiteral("Tytułów: 2 (obowiązujących dziś: 1); potrącono razem %1, pozostało do potrącenia %2.")
                  .arg(FormatMoney(current.Deducted), FormatMoney(M("1000"))));

    // "Odśwież" keeps the focused title.
    window.LoadTitles(0);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Id, advance.Id);
}

// Goes through the window and then the dialog without the right to change. Both the state of the
// buttons and the commands behind them are checked, as a command can be called without its button.
TEST_F(DeductionWindows, ReadOnlyUserViewsButNeitherPrintsLettersNorChangesAnything)
{
    const TDeductionTitle t = Title(dkEnforcement, dsWages, "5000", QDate(2025, 1, 1));
    TfrmDeductions window(nullptr, Payroll.get(), Company, ReadOnly, Today);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(window.StatusIsError());
    ASSERT_TRUE(window.SelectTitle(t.Id));
    EXPECT_FALSE(window.NewButton()->isEnabled());
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    // Editing stays enabled because for this user it is the way to view a title.
    EXPECT_TRUE(window.EditButton()->isEnabled());
    // The letter carries the debtor's PESEL: the view right does not print it.
    EXPECT_FALSE(window.LetterButton()->isEnabled());
    // The stubs count their calls. The letter counter goes up by one when the title handed over is
    // the selected one.
    int edits = 0, letters = 0;
    // The editor claims success by returning true, yet EditTitle must still return false for a
    // user without rights. The count of 1 below shows that the editor did open.
    window.Editor = [&](TDeductionTitle&) { ++edits; return true; };
    // A question here fails the test: the right has to be checked before the user is asked.
    window.Confirm = [&](const QString&) { ADD_FAILURE() << "no question without rights"; return true; };
    window.Letter = [&](const TDeductionTitle& title) { letters += title.Id == t.Id; };
    EXPECT_FALSE(window.AddTitle());
    EXPECT_FALSE(window.EditTitle());  // the editor opened, but nothing could change
    EXPECT_FALSE(window.DeleteTitle());
    EXPECT_FALSE(window.OpenLetter());
    EXPECT_TRUE(window.StatusIsError());
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(letters, 0);
    // The title is still stored after the four commands.
    EXPECT_EQ(Payroll->GetDeductions(CompanyId, 0).size(), 1);

    // The default editor opens the dialog read-only.
    TfrmDeduction dialog(nullptr, Payroll.get(), Company, t, ReadOnly.UserName, false);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Tylko podgląd."));
    for (QWidget* w : QList<QWidget*>{dialog.PersonCombo(), dialog.KindCombo(), dialog.ScopeCombo(), dialog.ServedEdit(),
                                      dialog.CreditorEdit(), dialog.ReferenceEdit(), dialog.AccountEdit(),
                                      dialog.DebtEdit(), dialog.MonthlyEdit(), dialog.DateFromEdit(),
                                      dialog.DateToEdit(), dialog.OrderEdit(), dialog.NotesMemo()})
        EXPECT_FALSE(w->isEnabled());
    // The exact list matters: a save button left in the footer would make it longer and fail the
    // comparison.
    EXPECT_EQ(FooterButtons(&dialog), QStringList{QStringLiteral("Zamknij")});
    // Save refuses by itself, even though the dialog offers no button for it.
    EXPECT_FALSE(dialog.Save());
    TModalScript script;
    // Execute does not return until the dialog is closed, so the click that closes it is queued
    // first. Without it the test would hang there.
    script.Then<TfrmDeduction>([](TfrmDeduction* d) { FooterButton(d, QStringLiteral("Zamknij"))->click(); });
    TDeductionTitle copy = t;
    // Closing a read-only dialog counts as no change, hence false.
    EXPECT_FALSE(TfrmDeduction::Execute(Payroll.get(), Company, copy, ReadOnly.UserName, false));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
}

// Tells three outcomes of a delete apart: the user says no, the repository refuses, and the row is
// deleted.
TEST_F(DeductionWindows, DeleteAsksAndARefusalKeepsTheRows)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    Payroll->AddItem(jan.Id, c.Id, User);
    // The order makes this title a used one: January is still a draft when it is saved, so the
    // deduction enters the list, and the approval on the next line then fixes it.
    const TDeductionTitle used = Title(dkEnforcement, dsWages, "5000", QDate(2025, 1, 1));
    Payroll->ApprovePayroll(jan.Id, User);
    // Starts on 1 April, after the approved January list, so no payment holds it and it can be
    // deleted.
    const TDeductionTitle fresh = Title(dkEnforcement, dsWages, "800", QDate(2025, 4, 1), 0, QStringLiteral("KM 3/25"));

    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    QStringList asked;
    // Captured by reference, so one handler first says no and later yes.
    bool answer = false;
    window.Confirm = [&](const QString& q) { asked << q; return answer; };
    ASSERT_TRUE(window.SelectTitle(fresh.Id));
    // The answer was no, so the title stays and is still there to be selected again below.
    EXPECT_FALSE(window.DeleteTitle());
    EXPECT_EQ(asked.value(0), QStringLiteral("Usunąć tytuł potrącenia: Kowalska Anna - Egzekucja innych należności - "
                                             "Komornik Jan Nowak (KM 3/25)?"));
    answer = true;
    ASSERT_TRUE(window.SelectTitle(used.Id));
    // The user agreed this time, but the title has a deduction on an approved list. The refusal
    // becomes an error text that advises an end date instead, and both rows remain.
    EXPECT_FALSE(window.DeleteTitle());
    EXPECT_TRUE(window.StatusIsError());
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("zamiast usuwać wpisz dzień „do”"))) << window.StatusText().toStdString();
    EXPECT_EQ(window.View()->RecordCount(), 2);
    ASSERT_TRUE(window.SelectTitle(fresh.Id));
    EXPECT_TRUE(window.DeleteTitle());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Usunięto tytuł potrącenia."));
    EXPECT_EQ(window.View()->RecordCount(), 1);
    // The January deduction of the used title is still in the history after the other title is
    // gone.
    EXPECT_EQ(window.History().size(), 1);
}

// Stores three payments, one in December 2024 and two on 31 January 2025, and checks which of them
// the date filter lets through and in what order.
TEST_F(DeductionWindows, HistoryFollowsThePaymentDateFilter)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll dec = List(2024, 12, QDate(2024, 12, 31));
    const TPayroll jan = List(2025, 1, QDate(2025, 1, 31));
    for (const TPayroll& l : {dec, jan})
        Payroll->AddItem(l.Id, c.Id, User);
    // Without protection the whole bill is open to the attachment.
    const TCivilContract mandate = Mandate(QDate(2025, 1, 2), QDate(2025, 12, 31), false, "3000");
    // The debt is far above what the three payments can cover: two wages of 6000 and a bill of
    // 3000 make 15000 gross. So it cannot run out before the last of them. The first day, 1
    // December, brings the December list into its period.
    const TDeductionTitle t = Title(dkEnforcement, dsBoth, "50000", QDate(2024, 12, 1));
    // The bill is made after the title, as its deductions are worked out while it is calculated.
    // The assertion below stops the test if there are none.
    const TContractBill bill = Bill(mandate, QDate(2025, 1, 31));
    ASSERT_FALSE(bill.Deductions.isEmpty());

    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    // This year: the January list and the bill of the same day, the list first.
    ASSERT_EQ(window.History().size(), 2);
    // A BillId of 0 marks a line from a payroll list; a line from a contract bill carries the Id
    // of that bill.
    EXPECT_EQ(window.History()[0].BillId, 0);
    EXPECT_EQ(window.History()[1].BillId, bill.Id);
    EXPECT_EQ(GridColumnTexts(window.HistoryView(), 9),
              (QStringList{QStringLiteral("robocza"), QStringLiteral("rachunek roboczy")}));
    EXPECT_EQ(GridColumnTexts(window.HistoryView(), 5), (QStringList{jan.Number, bill.Number}));
    // The total is added up from the lines themselves, so the test holds no net wage that would
    // change with the rates.
    Currency sum = window.History()[0].Amount + window.History()[1].Amount;
    EXPECT_EQ(window.HistorySummaryLabel()->text(),
              QStringLiteral("Potrąceń: 2, razem %1 (%2).").arg(FormatMoney(sum), window.DateFilter()->Range().Text()));

    // Setting the range is enough to reload the history; no separate load is called. The December
    // line comes last because the newest payments stand first.
    window.DateFilter()->SetRange(TAppDateRange::All());
    ASSERT_EQ(window.History().size(), 3);
    EXPECT_EQ(window.History()[2].PaymentDate, QDate(2024, 12, 31));
    sum = Currency();
    for (const TDeductionHistoryLine& l : window.History())
        sum += l.Amount;
    EXPECT_EQ(window.HistorySummaryLabel()->text(),
              QStringLiteral("Potrąceń: 3, razem %1 (wszystkie daty).").arg(FormatMoney(sum)));
    (void)t;
}

// Walks one new title through a chain of refusals, each step filling in what the last message
// asked for, and then checks a stored title, which follows other rules for the scope.
TEST_F(DeductionWindows, TitleDialogChecksInputAndSuggestsTheScope)
{
    Hire("6000");
    // Three people for the three cases: one with employment and a mandate contract, one with a
    // mandate contract alone, and one with no contract at all.
    const qint32 both = AddEmployee(QStringLiteral("Zielińska"));
    Hire("5000", both);
    Mandate(QDate(2025, 1, 2), QDate(), true, "1000", both);
    const qint32 contractor = AddEmployee(QStringLiteral("Wiśniewska"));
    Mandate(QDate(2025, 1, 2), QDate(), true, "1000", contractor);
    const qint32 nobody = AddEmployee(QStringLiteral("Bez Umowy"));

    // Person 0 means that nobody is chosen yet, which is what the first refusal below is about.
    TDeductionTitle fresh = NewDeductionTitle(CompanyId, 0, Today);
    fresh.Kind = dkEnforcement;
    TfrmDeduction dialog(nullptr, Payroll.get(), Company, fresh, User, true);
    EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Nowy tytuł potrącenia"));
    // The Ids are gathered in the order of Persons(), which is also the order of the combo box, so
    // an index in this list can be set as its current index.
    QList<qint32> offered;
    for (const TContractPerson& p : dialog.Persons())
        offered << p.Id;
    EXPECT_TRUE(offered.contains(both) && offered.contains(contractor) && offered.contains(Employee));
    EXPECT_FALSE(offered.contains(nobody));
    EXPECT_FALSE(offered.contains(PersonId));  // the fixture's person without contracts

    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Wybierz pracownika."));
    EXPECT_TRUE(dialog.StatusIsError());
    dialog.PersonCombo()->setCurrentIndex(int(offered.indexOf(both)));
    // Choosing a person sets the scope of a new title from that person's contracts: both kinds
    // here, contract bills alone for the next person.
    EXPECT_EQ(dialog.ScopeCombo()->currentText(), QStringLiteral("Wynagrodzenie i umowy zlecenia"));
    dialog.PersonCombo()->setCurrentIndex(int(offered.indexOf(contractor)));
    EXPECT_EQ(dialog.ScopeCombo()->currentIndex(), int(dsContracts));
    EXPECT_TRUE(dialog.LimitLabel()->text().endsWith(
        QStringLiteral(" Rachunki umów: przy umowie chronionej (art. 833 § 2¹ KPC - okno umowy) granice i kwota wolna jak "
                       "z wynagrodzenia za pracę, bez ochrony - cała kwota do wypłaty.")));
    // With the creditor filled in, the missing case reference is the next thing Save complains
    // about.
    dialog.CreditorEdit()->setText(QStringLiteral("Komornik Jan Nowak"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj sygnaturę sprawy egzekucyjnej (zajęcie wynagrodzenia)."));
    dialog.KindCombo()->setCurrentIndex(int(dkAdvance));
    // Cuts the label before the sentence on contract bills, since that part was checked above. If
    // it were absent, indexOf would give -1 and left(-1) the whole text, so the comparison works
    // either way.
    EXPECT_EQ(dialog.LimitLabel()->text().left(dialog.LimitLabel()->text().indexOf(QStringLiteral(" Rachunki"))),
              QStringLiteral("Granica: do 1/2 wynagrodzenia netto (razem z egzekucją innych należności), kwota wolna - 75% "
                             "minimalnego wynagrodzenia netto (art. 87 § 3-4, art. 87¹ § 1 pkt 2 KP). Kwota zostaje u "
                             "pracodawcy (bez przelewu)."));
    // The debt is filled in, so what is left to refuse is the scope: the contractor is still
    // chosen with contract bills, from which an advance may not be deducted.
    dialog.DebtEdit()->SetValue(M("500"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Z wynagrodzenia z umów zlecenia i o dzieło potrąca się "
                                                              "tylko egzekucję")));
    // None of the refused saves left a row behind.
    EXPECT_TRUE(Payroll->GetDeductions(CompanyId, 0).isEmpty());

    // A stored title keeps its scope when the person changes.
    const TDeductionTitle stored = Title(dkEnforcement, dsWages, "100", QDate(2025, 1, 1), nobody);
    TfrmDeduction edit(nullptr, Payroll.get(), Company, stored, User, true);
    EXPECT_EQ(edit.TitleLabel()->text(), QStringLiteral("Tytuł potrącenia"));
    EXPECT_EQ(edit.Persons()[edit.PersonCombo()->currentIndex()].Id, nobody);  // offered because it is the title's
    // The new person has both kinds of contract, for which a new title would get the wider scope.
    // The stored title stays at wages.
    edit.PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(edit.Persons(), both)));
    EXPECT_EQ(edit.ScopeCombo()->currentIndex(), int(dsWages));

    // The creditor's account of 23 digits is refused, named, with the
    // cursor in it; the stored title keeps its own.
    edit.show();
    // QApplication::focusWidget reports a widget of the active window, so the dialog has to be
    // shown and active before the focus can be checked.
    QApplication::setActiveWindow(&edit);
    // The digits are 2 + 5 × 4 + 1 = 23, three short of 26. The spaces between the groups are not
    // counted.
    edit.AccountEdit()->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2"));
    EXPECT_FALSE(edit.Save());
    EXPECT_EQ(edit.StatusText(),
              QStringLiteral("Rachunek wierzyciela: polski numer rachunku (NRB) ma 26 cyfr, a wpisano 23 - sprawdź numer."));
    EXPECT_EQ(QApplication::focusWidget(), edit.AccountEdit());
    EXPECT_EQ(Payroll->GetDeductions(CompanyId, 0).size(), 1);
}

// Follows a debt of 1000 paid off at 400 a month through an approved and a draft list, then tries
// the two edges: more deducted than owed, and no debt at all.
TEST_F(DeductionWindows, TitleDialogShowsTheProgressOfTheTitle)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1), feb = List(2025, 2);
    for (const TPayroll& l : {jan, feb})
        Payroll->AddItem(l.Id, c.Id, User);
    TDeductionTitle t = NewDeductionTitle(CompanyId, Employee, QDate(2025, 1, 1));
    t.Kind = dkEnforcement;
    t.Creditor = QStringLiteral("Komornik Jan Nowak");
    t.Reference = QStringLiteral("KM 12/25");
    t.Debt = M("1000");
    t.MonthlyAmount = M("400");
    Payroll->SaveDeduction(t, User);
    // Approving January alone gives the two payments different states, which the history column
    // below shows.
    Payroll->ApprovePayroll(jan.Id, User);

    TfrmDeduction dialog(nullptr, Payroll.get(), Company, t, User, true);
    // Draft and approved payments both count: 2 × 400 = 800, and 1000 - 800 leaves 200. The
    // thousands are parted by a non-breaking space, so it is written as an escape to be seen in
    // the source.
    EXPECT_EQ(dialog.SummaryLabel()->text(), QStringLiteral("Potrącono: 800,00 zł; pozostało: 200,00 zł z 1\u00A0000,00 zł."));
    EXPECT_EQ(GridColumnTexts(dialog.HistoryView(), 5), (QStringList{QStringLiteral("robocza"), QStringLiteral("zatwierdzona")}));

    // More deducted than owed leaves nothing, never less.
    t.Debt = M("600");
    TfrmDeduction over(nullptr, Payroll.get(), Company, t, User, true);
    EXPECT_EQ(over.SummaryLabel()->text(), QStringLiteral("Potrącono: 800,00 zł; pozostało: 0,00 zł z 600,00 zł."));
    // A title without a debt is described as current payments, so there is no remaining amount to
    // print.
    TfrmDeduction none(nullptr, Payroll.get(), Company, NewDeductionTitle(CompanyId, 0, Today), User, true);
    EXPECT_EQ(none.SummaryLabel()->text(),
              QStringLiteral("Potrącono: 0,00 zł (świadczenia bieżące - bez kwoty zadłużenia)."));
    EXPECT_EQ(none.HistoryView()->RecordCount(), 0);
}

// Checks what the dialog fills in by itself, which fields each kind of letter opens, and how the
// finished document or a refusal leaves it.
TEST_F(DeductionWindows, LetterDialogProposesItsFieldsAndPreviews)
{
    Hire("6000");
    TDeductionTitle t = Title(dkEnforcement, dsWages, "5000", QDate(2025, 3, 1));
    // The served day is added to the stored title because the deadline is counted from it: 3 March
    // plus 7 days gives 10 March.
    t.ServedDate = QDate(2025, 3, 3);
    Payroll->SaveDeduction(t, User);
    TfrmDeductionLetter dialog(nullptr, Payroll.get(), Company, t, Today);
    EXPECT_EQ(dialog.SubtitleLabel()->text(),
              QStringLiteral("Kowalska Anna - Egzekucja innych należności - Komornik Jan Nowak (KM 12/25)"));
    EXPECT_EQ(dialog.KindCombo()->count(), 3);
    EXPECT_EQ(dialog.PlaceEdit()->text(), QStringLiteral("Warszawa"));
    EXPECT_EQ(GetEditDate(dialog.DateEdit()), Today);
    EXPECT_EQ(GetEditDate(dialog.EndDateEdit()), QDate());  // still employed
    EXPECT_EQ(dialog.InfoLabel()->text(),
              QStringLiteral("Odpowiedź składa się w ciągu tygodnia od doręczenia wezwania komornika (zajęcie doręczono "
                             "%1, termin: %2). Za brak odpowiedzi komornik może wymierzyć grzywnę (art. 886 KPC).")
                  .arg(DateText(QDate(2025, 3, 3)), DateText(QDate(2025, 3, 10))));
    // The first kind, the reply to the attachment, uses neither the end date nor the description
    // of a change, so both are closed until a kind that needs them is chosen.
    EXPECT_FALSE(dialog.EndDateEdit()->isEnabled());
    EXPECT_FALSE(dialog.ChangeMemo()->isEnabled());
    // The value of the letter kind doubles as its index in the combo box, so the order of the
    // entries has to follow the enum.
    dialog.KindCombo()->setCurrentIndex(int(dlkEnd));
    EXPECT_TRUE(dialog.EndDateEdit()->isEnabled());
    EXPECT_TRUE(dialog.NewEmployerEdit()->isEnabled());
    EXPECT_FALSE(dialog.ChangeMemo()->isEnabled());
    dialog.KindCombo()->setCurrentIndex(int(dlkChange));
    EXPECT_FALSE(dialog.EndDateEdit()->isEnabled());
    EXPECT_TRUE(dialog.ChangeMemo()->isEnabled());
    EXPECT_TRUE(dialog.InfoLabel()->text().startsWith(QStringLiteral("O każdej zmianie okoliczności")));

    // An empty day prints today; the preview gets the built document.
    SetEditDate(dialog.DateEdit(), QDate());
    // The fallback is the system date, not the fixed Today that the dialog was given.
    EXPECT_EQ(dialog.Options().Date, QDate::currentDate());
    dialog.KindCombo()->setCurrentIndex(int(dlkEnd));
    QList<TPrintDocument> shown;
    // Takes the place of the real preview and keeps the document, so its text can be checked
    // without opening a window.
    dialog.PreviewProc = [&](const TPrintDocument& d) { shown << d; };
    ASSERT_TRUE(dialog.Preview());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Title, QStringLiteral("Zawiadomienie o ustaniu zatrudnienia dłużnika"));
    // The end date is empty as the person is still employed, and the sentence prints a dash for
    // it.
    EXPECT_TRUE(shown[0].Sections.last().Notes.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem - ustało")));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Pismo: ") + TDeductionLetterKindHelper::Caption(dlkEnd) + u'.');

    // Without a served day the hint asks for it; a refusal stays in the dialog.
    TDeductionTitle advance = Title(dkAdvance, dsWages, "500", QDate(2025, 3, 1));
    // The dialog opens for a cash advance too; the refusal comes when the letter is built. Preview
    // turns it into an error status, and the count of documents stays at 1.
    TfrmDeductionLetter wrong(nullptr, Payroll.get(), Company, advance, Today);
    EXPECT_TRUE(wrong.InfoLabel()->text().contains(QStringLiteral(" - wpisz dzień doręczenia zajęcia w tytule potrącenia. ")));
    wrong.PreviewProc = [&](const TPrintDocument& d) { shown << d; };
    EXPECT_FALSE(wrong.Preview());
    EXPECT_TRUE(wrong.StatusIsError());
    EXPECT_EQ(shown.size(), 1);
}

// The whole path: the window adds a title through the real dialog, the title
// is read back from the file, and the letter of the window's letter dialog
// is exported as PDF and read with pdftotext.
TEST_F(DeductionWindows, WholePathFromTheDialogToTheLetterAsPdf)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll feb = List(2025, 2);
    // The employee is on the February draft before the title is added, so a later deduction there
    // shows that saving through the dialog recalculated the list.
    Payroll->AddItem(feb.Id, c.Id, User);

    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    TModalScript script;
    // Queued before AddTitle, which blocks while the dialog is open; the step runs inside that
    // call and fills in the fields.
    script.Then<TfrmDeduction>([&](TfrmDeduction* d) {
        SnapPayroll(d, QStringLiteral("deduction-dialog"));
        d->PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(d->Persons(), Employee)));
        d->KindCombo()->setCurrentIndex(int(dkEnforcement));
        TypeInto(d->CreditorEdit(), QStringLiteral("Komornik Sądowy Jan Nowak"));
        d->ReferenceEdit()->setText(QStringLiteral("KM 44/25"));
        SetEditDate(d->ServedEdit(), QDate(2025, 3, 5));
        // Starting on 1 February puts the February list within the title's period. With a later
        // first day nothing would be deducted from it.
        SetEditDate(d->DateFromEdit(), QDate(2025, 2, 1));
        d->DebtEdit()->SetValue(M("12000"));
        // Clicks the button instead of calling Save, so the wiring of the footer and the closing
        // of the dialog are tested too.
        FooterButton(d, QStringLiteral("Zapisz"))->click();
    });
    ASSERT_TRUE(window.AddTitle()) << window.StatusText().toStdString();
    // Errors inside the script are collected, not thrown, so they have to be asked for here.
    ASSERT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano tytuł potrącenia: Kowalska Anna - Egzekucja innych należności "
                                                  "- Komornik Sądowy Jan Nowak (KM 44/25)."));

    // Read back through a second connection to the same file.
    std::unique_ptr<TdmDatabase> other = Connect();
    // No contract rates provider is given, as this repository just reads titles and calculates no
    // bill.
    TPayrollRepository reader(other.get(), Rates, nullptr);
    const TDeductionTitles stored = reader.GetDeductions(CompanyId, Employee);
    // Has to be fatal: the reference on the next line needs an element to point to.
    ASSERT_EQ(stored.size(), 1);
    const TDeductionTitle& t = stored[0];
    EXPECT_EQ(t.Reference, QStringLiteral("KM 44/25"));
    EXPECT_EQ(t.ServedDate, QDate(2025, 3, 5));
    EXPECT_EQ(t.Debt, M("12000"));
    EXPECT_EQ(t.CreatedBy, User);
    EXPECT_GT(t.Deducted, Currency());  // the February draft was recalculated
    // After adding, the window has the new title selected, which OpenLetter below relies on.
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Id, t.Id);
    EXPECT_EQ(window.History().size(), 1);
    SnapPayroll(&window, QStringLiteral("deductions-window"));
    window.Tabs()->Tabs()->setCurrentIndex(TfrmDeductions::TabHistory);
    SnapPayroll(&window, QStringLiteral("deductions-history"));
    {
        // Opened without the right to change, on its third tab, for a picture of the progress. The
        // braces destroy it before the letter dialog is used.
        TfrmDeduction view(nullptr, Payroll.get(), Company, t, ReadOnly.UserName, false);
        view.Tabs()->Tabs()->setCurrentIndex(2);
        SnapPayroll(&view, QStringLiteral("deduction-progress"));
    }

    // Stays empty unless the export runs, so the assertion after OpenLetter catches a preview that
    // was not reached.
    QString pdf;
    // Opens the real letter dialog but does not show it modally. Its preview is redirected to a
    // report that is prepared from the document first and then written to a PDF file.
    window.Letter = [&](const TDeductionTitle& title) {
        TfrmDeductionLetter letter(nullptr, Payroll.get(), Company, title, Today);
        letter.SignatoryEdit()->setText(QStringLiteral("Ewa Kadrowa, kierownik kadr"));
        SnapPayroll(&letter, QStringLiteral("deduction-letter"));
        letter.PreviewProc = [&](const TPrintDocument& d) {
            TPrintReport report;
            report.Prepare(d);
            pdf = Dir.filePath(QStringLiteral("pismo.pdf"));
            report.ExportToPdf(pdf);
        };
        EXPECT_TRUE(letter.Preview());
    };
    ASSERT_TRUE(window.OpenLetter());
    ASSERT_FALSE(pdf.isEmpty());
    // The last argument "-" sends the text to standard output. simplified() turns line breaks,
    // runs of spaces and non-breaking spaces into single plain spaces, so the phrases below match
    // even where the layout wraps or pads them.
    const QString text =
        TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
    // The two months are the ends of the period printed: for a letter of 10 March 2025 the three
    // full months before it are December 2024 to February 2025.
    for (const QString& expected :
         {QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę"), QStringLiteral("sygn. KM 44/25"),
          QStringLiteral("Warszawa, 10.03.2025"), QStringLiteral("Anna Kowalska, PESEL 95051012351"),
          QStringLiteral("12.2024"), QStringLiteral("02.2025"), feb.Number,
          QStringLiteral("Potrącenia - do wysokości egzekwowanej należności 12 000,00 zł."),
          QStringLiteral("podpis płatnika"), QStringLiteral("Ewa Kadrowa, kierownik kadr")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Keeps a copy for viewing when the variable is set; the outcome of the test does not depend
    // on it.
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdf, dir + QStringLiteral("/pismo.pdf"));
}

// Edits through a real dialog in place of the window's default editor, then uses the copy from
// before the edit to provoke a version conflict.
TEST_F(DeductionWindows, EditingATitleThroughItsDialogReloadsTheWindow)
{
    const TDeductionTitle t = Title(dkEnforcement, dsWages, "5000", QDate(2025, 1, 1));
    // A second title with the same first day gives the reload another row it could focus, so the
    // check of the selected Id below means something.
    Title(dkAlimony, dsWages, "0", QDate(2025, 1, 1), 0, QStringLiteral("KMP 7/24"));
    TfrmDeductions window(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_TRUE(window.SelectTitle(t.Id));
    window.Editor = [&](TDeductionTitle& title) {
        TfrmDeduction dialog(nullptr, Payroll.get(), Company, title, User, true);
        EXPECT_EQ(dialog.ReferenceEdit()->text(), QStringLiteral("KM 12/25"));
        SetEditDate(dialog.DateToEdit(), QDate(2025, 6, 30));
        // The spaces around the reference are there on purpose: the stored value and the status
        // text below must come without them.
        dialog.ReferenceEdit()->setText(QStringLiteral("  KM 12/25/B "));
        // On a refusal the title passed in stays as it was, and false tells the window that there
        // is nothing to save. On success the dialog's own title is copied back, because the
        // window's message is made from it.
        if (!dialog.Save())
            return false;
        title = dialog.Title();
        return true;
    };
    ASSERT_TRUE(window.EditTitle()) << window.StatusText().toStdString();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano tytuł potrącenia: Kowalska Anna - Egzekucja innych należności "
                                                  "- Komornik Jan Nowak (KM 12/25/B)."));
    ASSERT_EQ(window.Items()[window.SelectedIndex()].Id, t.Id);
    EXPECT_EQ(GetGridValue(window.View(), window.SelectedIndex(), 7).toDate(), QDate(2025, 6, 30));
    TDeductionTitle stored;
    ASSERT_TRUE(Payroll->FindDeduction(t.Id, stored));
    EXPECT_EQ(stored.Reference, QStringLiteral("KM 12/25/B"));
    // t still holds the version from before the edit, and one save raises it by exactly one.
    EXPECT_EQ(stored.Version, t.Version + 1);

    // A stale copy is refused inside the dialog with the conflict message.
    TfrmDeduction stale(nullptr, Payroll.get(), Company, t, User, true);
    // t now carries a version one lower than the stored row. Saving it would overwrite the new
    // reference and end date, so the dialog refuses and reports that another user changed the
    // title.
    EXPECT_FALSE(stale.Save());
    EXPECT_TRUE(stale.StatusIsError());
    EXPECT_TRUE(stale.StatusText().startsWith(QStringLiteral("Tytuł potrącenia zmienił w międzyczasie inny użytkownik")))
        << stale.StatusText().toStdString();
}
