// The payroll lists window and the list dialog on a real SQLite file.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDateRange.h"

#include <QHeaderView>
#include <QStyle>

// Checks the payroll lists window and the dialog of a single list through their methods, widgets
// and Polish texts, on lists stored through the fixture's Payroll. Questions and nested dialogs
// are answered by callbacks such as Editor and Confirm, or by a TModalScript prepared before a
// blocking Execute call. A change made in one window reaches another as a data-change message,
// which a test has to deliver with DeliverPendingDataChanges before it looks at the other window.
class TPayrollListsTest : public TPayrollWindowTest {};

TEST_F(TPayrollListsTest, TermsAndSummaryTexts)
{
    TPayroll march;
    march.Year = 2025;
    march.Month = 3;
    march.PaymentDate = QDate(2025, 4, 10);
    // Paid in April: the contributions are April's, due by the payer kind's day of May.
    EXPECT_EQ(PayrollTermsText(march, TZusPayerKind::zpkLegalPerson),
              QStringLiteral("Składki ZUS za kwiecień 2025 - do 15.05.2025; zaliczki PIT od wypłaty 10.04.2025 - do "
                             "20.05.2025."));
    // The semicolon ties the match to the contributions. The tax term has the same date but ends
    // with a full stop, so without the semicolon this would pass on the tax part alone.
    EXPECT_TRUE(PayrollTermsText(march, TZusPayerKind::zpkOther).contains(QStringLiteral("- do 20.05.2025;")));
    march.PaymentDate = QDate();
    // The terms are counted from the payment date, so without one there is no text.
    EXPECT_TRUE(PayrollTermsText(march, TZusPayerKind::zpkLegalPerson).isEmpty());
    EXPECT_TRUE(ItemsSummaryText({}).startsWith(QStringLiteral("Pracowników: 0; brutto 0,00 zł;")));
    EXPECT_FALSE(ItemsSummaryText({}).contains(QStringLiteral("PPK")));
}

TEST_F(TPayrollListsTest, EmptyWindowAndButtonsByStateAndRights)
{
    {
        TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
        EXPECT_EQ(window.SummaryText(), QStringLiteral("0 list (w tym roboczych: 0); brutto 0,00 zł; do wypłaty 0,00 zł; "
                                                       "zaliczki PIT 0,00 zł; składki ZUS 0,00 zł."));
        EXPECT_TRUE(window.NewButton()->isEnabled());
        EXPECT_FALSE(window.OpenButton()->isEnabled());
        // The print right without a procedure: no button.
        EXPECT_FALSE(window.PrintButton()->isVisibleTo(&window));
        window.SetPrintProc([](const TPayroll&) {});
        EXPECT_TRUE(window.PrintButton()->isVisibleTo(&window));
    }
    Hire("6000");
    // February stays a draft with nobody on it, while January gets its person and is approved.
    // These are the two states in which the buttons are compared.
    TPayroll empty = List(2025, 2);
    TPayroll full = List(2025, 1);
    Payroll->AddEmployees(full.Id);
    Payroll->ApprovePayroll(full.Id, QStringLiteral("kadry"));
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_TRUE(window.SelectPayroll(empty.Id));
    // A draft without persons can be deleted but not approved.
    EXPECT_FALSE(window.ApproveButton()->isEnabled());
    EXPECT_TRUE(window.DeleteButton()->isEnabled());
    // The summary closes with the selected list's tax term. Pay from April was due by 20 May in
    // the test above, so 20 March here means that this list is paid in February.
    EXPECT_TRUE(window.SummaryText().endsWith(QStringLiteral("do 20.03.2025.")))
        << window.SummaryText().toStdString();
    ASSERT_TRUE(window.SelectPayroll(full.Id));
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    EXPECT_FALSE(window.ApproveButton()->isEnabled());
    EXPECT_TRUE(window.UnapproveButton()->isEnabled());
    // Answers yes to the question asked before the approval is withdrawn.
    window.Confirm = [](const QString&) { return true; };
    ASSERT_TRUE(window.UnapprovePayroll());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Cofnięto zatwierdzenie listy płac ") + full.Number + u'.');
    EXPECT_TRUE(window.ApproveButton()->isEnabled());
    ASSERT_TRUE(window.ApprovePayroll());
    // Read from the window's own rows, since the local copy in full does not change with the
    // approval.
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Status, prsApproved);

    TfrmPayrolls readOnly(nullptr, Payroll.get(), Company, ReadOnly, Today);
    EXPECT_TRUE(readOnly.StatusText().startsWith(QStringLiteral("Tylko podgląd")));
    EXPECT_FALSE(readOnly.NewButton()->isEnabled());
    // Called directly, past the disabled button: the method has to refuse by itself when the
    // rights are missing.
    EXPECT_FALSE(readOnly.AddPayroll(0, 0));
}

TEST_F(TPayrollListsTest, NewListOutsideTheFilterSwitchesToAllDatesAndCancelChangesNothing)
{
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    // An editor that returns false stands for a cancelled dialog, which must leave no message
    // behind.
    window.Editor = [](TPayroll&) { return false; };
    EXPECT_FALSE(window.AddPayroll(0, 0));
    EXPECT_TRUE(window.StatusText().isEmpty());
    // The editor stores the list itself before it returns true. The window then only has to find
    // and select it.
    window.Editor = [&](TPayroll& p) {
        Payroll->SavePayroll(p, QStringLiteral("kadry"));
        return true;
    };
    // December 2024 lies outside the dates the filter starts with. The window widens the filter to
    // all dates, as the new list could not be selected while filtered out.
    ASSERT_TRUE(window.AddPayroll(2024, 12));
    EXPECT_EQ(window.DateFilter()->Preset(), TAppDateRangePreset::drpAll);
    ASSERT_GE(window.SelectedIndex(), 0);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Month, 12);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Zapisano listę płac LP/1/2024."));
}

TEST_F(TPayrollListsTest, ListDialogAddsEmployeesRecalculatesApprovesAndWithdraws)
{
    Hire("6000");
    Hire("5000", AddEmployee(QStringLiteral("Adamczyk")));
    TPayroll list = Payroll->NewPayroll(CompanyId, 2025, 3);
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, list, Access, Today);
    EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Nowa lista płac"));
    // Having a print procedure is not enough: the button stays disabled until the list has been
    // stored.
    dialog.SetPrintProc([](const TPayroll&) {});
    EXPECT_FALSE(dialog.PrintButton()->isEnabled());
    EXPECT_FALSE(dialog.ApproveButton()->isEnabled());

    // Adding persons stores the new list on the way, so afterwards it has a non-zero Id and can be
    // printed.
    ASSERT_TRUE(dialog.AddEmployees()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Dodano pracowników: 2."));
    EXPECT_NE(dialog.Payroll().Id, 0);
    EXPECT_TRUE(dialog.PrintButton()->isEnabled());
    // Run again, it finds both persons on the list already. False here means that nobody was
    // added, and the status text gives the reason.
    EXPECT_FALSE(dialog.AddEmployees());
    EXPECT_EQ(dialog.StatusText(),
              QStringLiteral("Wszyscy pracownicy z umowami obejmującymi marzec 2025 są już na liście."));
    // 6000 + 5000 makes eleven thousand. The expected text stops after "11", so the check does not
    // depend on the thousands separator.
    EXPECT_TRUE(dialog.SummaryText().startsWith(QStringLiteral("Pracowników: 2; brutto 11")));
    EXPECT_TRUE(dialog.SummaryText().endsWith(QStringLiteral(" Stan: robocza.")));
    EXPECT_FALSE(dialog.SummaryText().contains(QStringLiteral("Potrącenia")));
    ASSERT_TRUE(dialog.Recalculate());

    ASSERT_TRUE(dialog.Approve()) << dialog.StatusText().toStdString();
    EXPECT_FALSE(dialog.NumberEdit()->isEnabled());
    EXPECT_FALSE(dialog.AddEmployeesButton()->isEnabled());
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    EXPECT_TRUE(dialog.UnapproveButton()->isEnabled());
    ASSERT_TRUE(dialog.SelectItem(dialog.Items()[0].Id));
    // An item of an approved list can still be opened, as its dialog turns into a view, but it
    // cannot be removed.
    EXPECT_TRUE(dialog.EditItemButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteItemButton()->isEnabled());
    dialog.Confirm = [](const QString&) { return true; };
    ASSERT_TRUE(dialog.Unapprove());
    EXPECT_TRUE(dialog.SummaryText().endsWith(QStringLiteral(" Stan: robocza.")));
    ASSERT_TRUE(dialog.SelectItem(dialog.Items()[0].Id));
    // Copied before the deletion, because afterwards the first row is another person.
    const QString name = dialog.Items()[0].PersonName;
    ASSERT_TRUE(dialog.DeleteItem());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Usunięto z listy: ") + name + u'.');
    EXPECT_EQ(dialog.Items().size(), 1);
    SnapPayroll(&dialog, QStringLiteral("lista-plac"));
}

TEST_F(TPayrollListsTest, OldListYearsAndReadOnlyDialog)
{
    TPayroll old = List(2019, 5, QDate(2019, 6, 10));
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, old, ReadOnly, QDate(2025, 6, 1));
    QStringList years;
    for (int i = 0; i < dialog.YearCombo()->count(); ++i)
        years << dialog.YearCombo()->itemText(i);
    // The years run down from the one after the given day, 2025 + 1 = 2026, to the list's own
    // 2019. Without that last year an old list could not show its own date.
    EXPECT_EQ(years.first(), QStringLiteral("2026"));
    EXPECT_EQ(years.mid(years.size() - 2), (QStringList{QStringLiteral("2020"), QStringLiteral("2019")}));
    EXPECT_EQ(dialog.YearCombo()->currentText(), QStringLiteral("2019"));
    EXPECT_EQ(dialog.SaveButton(), nullptr);
    EXPECT_FALSE(dialog.NumberEdit()->isEnabled());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));

    // Closing an existing list reports true with the list as stored.
    TPayroll given = old;
    // Execute blocks until its dialog closes, so the answer has to be prepared first. The script
    // rejects the dialog from inside and collects its failures for checking afterwards.
    TModalScript script;
    script.Then<TfrmPayroll>([](TfrmPayroll* d) { d->reject(); });
    EXPECT_TRUE(TfrmPayroll::Execute(Payroll.get(), Company, given, Access, nullptr, nullptr));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(given.Id, old.Id);
    EXPECT_EQ(given.Description, old.Description);
}

TEST_F(TPayrollListsTest, ProposedPaymentDayAndDescriptionFollowTheMonthUnlessTyped)
{
    TPayroll list = Payroll->NewPayroll(CompanyId, 2026, 12);
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, list, Access, QDate(2026, 12, 10));
    ASSERT_EQ(dialog.DescriptionEdit()->text(), list.Description);
    // Asks the repository for a month's proposal, so that the expected days and numbers follow its
    // rules instead of being written out here.
    const auto proposal = [&](int year, int month) { return Payroll->NewPayroll(CompanyId, year, month); };

    // The combo counts from 0, so 2 is March. The year is still the list's 2026.
    dialog.MonthCombo()->setCurrentIndex(2);  // marzec
    EXPECT_EQ(dialog.PaymentDateEdit()->Date(), proposal(2026, 3).PaymentDate);
    EXPECT_EQ(dialog.DescriptionEdit()->text(), QStringLiteral("Wynagrodzenia za marzec 2026"));
    // Only the year changes now, which shows that the proposal follows each of the two fields on
    // its own.
    dialog.YearCombo()->setCurrentText(QStringLiteral("2025"));
    EXPECT_EQ(dialog.PaymentDateEdit()->Date(), proposal(2025, 3).PaymentDate);
    EXPECT_EQ(dialog.DescriptionEdit()->text(), QStringLiteral("Wynagrodzenia za marzec 2025"));
    EXPECT_EQ(dialog.NumberEdit()->text(), proposal(2025, 3).Number);
    // Contributions belong to the month of payment, so March in this text means that the proposed
    // day falls in March itself.
    EXPECT_TRUE(dialog.TermsText().contains(QStringLiteral("marzec 2025"))) << dialog.TermsText().toStdString();

    // What the clerk typed stays.
    dialog.PaymentDateEdit()->SetDate(QDate(2025, 4, 7));
    dialog.DescriptionEdit()->setText(QStringLiteral("Płace marcowe"));
    dialog.MonthCombo()->setCurrentIndex(3);  // kwiecień
    EXPECT_EQ(dialog.PaymentDateEdit()->Date(), QDate(2025, 4, 7));
    EXPECT_EQ(dialog.DescriptionEdit()->text(), QStringLiteral("Płace marcowe"));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Payroll().Month, 4);
    EXPECT_EQ(dialog.Payroll().Description, QStringLiteral("Płace marcowe"));
}

TEST_F(TPayrollListsTest, ListsWindowFollowsRecalculationsAndApprovalsMadeElsewhere)
{
    Hire("6000");
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.show();
    ASSERT_TRUE(lists.SelectPayroll(march.Id));
    const QString before = lists.SummaryText();

    // An absence saved in the absences window recalculates the draft list.
    TfrmAbsences absences(nullptr, Payroll.get(), Company, Access, Today);
    // Unpaid leave from Monday 3 to Friday 7 March falls in the list's month, so it changes the
    // pay on the draft.
    absences.Editor = StoringAbsenceEditor(akUnpaidLeave, QDate(2025, 3, 3), QDate(2025, 3, 7));
    ASSERT_TRUE(absences.AddAbsence());
    // The open window reads its lists again only when the message is delivered. Compared before
    // this call, the summary would still be the old one.
    DeliverPendingDataChanges();
    EXPECT_NE(lists.SummaryText(), before);
    // A window opened now starts from the stored data. Equal texts show that the open window has
    // the right figures and not merely different ones.
    TfrmPayrolls fresh(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_TRUE(fresh.SelectPayroll(march.Id));
    EXPECT_EQ(lists.SummaryText(), fresh.SummaryText());
    EXPECT_EQ(lists.Items()[lists.SelectedIndex()].Id, march.Id) << "the selection stays";

    // The list approved in its dialog: the lists window shows it approved,
    // and every window listening for payroll lists hears of it.
    int heard = 0;
    QObject listener;
    AddDataChangeListener(&listener, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) { ++heard; });
    TPayroll stored;
    // Read afresh, as the local march was taken before the persons were added and the list
    // recalculated.
    ASSERT_TRUE(Payroll->FindPayroll(march.Id, stored));
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, stored, Access, Today);
    ASSERT_TRUE(dialog.Approve()) << dialog.StatusText().toStdString();
    DeliverPendingDataChanges();
    // One message for the whole approval. A second would make the listening windows read their
    // lists twice.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(lists.Items()[lists.SelectedIndex()].Status, prsApproved);

    // Sick-leave certificates imported in the absences window: the lists are
    // read again too.
    heard = 0;
    // The importer stores nothing and only reports success, so this checks the message sent after
    // an import and not the import itself.
    absences.EzlaImporter = [] { return true; };
    ASSERT_TRUE(absences.ImportEzla());
    DeliverPendingDataChanges();
    EXPECT_EQ(heard, 1);
}

TEST_F(TPayrollListsTest, EveryColumnCaptionOfTheListDialogShowsItsWholeWords)
{
    Hire("6000");
    TPayroll list = Payroll->NewPayroll(CompanyId, 2025, 3);
    TfrmPayroll dialog(nullptr, Payroll.get(), Company, list, Access, Today);
    dialog.show();  // at its own size, as on a screen of 1280 × 800
    // The column widths are settled only once the dialog is shown and its pending events have run,
    // so they are not measured before that.
    QApplication::processEvents();
    QTest::qWait(20);
    auto* grid = dialog.findChild<TAppGrid*>();
    ASSERT_TRUE(grid);
    QHeaderView* h = grid->Tree()->header();
    const QFontMetrics fm(h->font());
    // The room a section loses on its two sides: the style's margin plus one pixel, twice. With a
    // margin of 4 that is 2 * (4 + 1) = 10, so a column of 60 px leaves 50 px for a word.
    const int margin = 2 * (h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 1);
    int shown = 0;
    for (int c = 0; c < h->count(); ++c) {
        // A hidden section has a size of 0, which no word would fit.
        if (h->isSectionHidden(c))
            continue;
        ++shown;
        const QString caption = h->model()->headerData(c, Qt::Horizontal).toString();
        // Each word is measured alone: a caption may break between words, but a word wider than
        // its column would be cut.
        for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
            EXPECT_LE(fm.horizontalAdvance(word), h->sectionSize(c) - margin)
                << caption.toStdString() << " in " << h->sectionSize(c) << " px";
        // The tooltip has to begin with the whole caption, so the full text can be read there too.
        EXPECT_TRUE(h->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().startsWith(caption))
            << caption.toStdString();
    }
    // If the columns were hidden or missing, the loop would check little or nothing and still
    // pass. This keeps the test from succeeding that way.
    EXPECT_GE(shown, 15);
}
