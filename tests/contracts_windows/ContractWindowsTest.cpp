// The contract list and the contract editor, driven headless over a real
// SQLite file.
#include "ContractsWindowsTestSupport.h"

namespace {

// Drives the contract list and the contract editor and checks their texts, filters, commands,
// refusals and rights. List tests open the window with a fixed date, so that deadlines and
// proposed dates do not depend on the day of the run; editor tests get their dialog from one
// helper that takes a contract and an access record. Callbacks stand in for the nested editors and
// confirmation questions: they record what the window proposed, save through the shared repository
// when the test needs it, and return whether the user accepted. Results are then read from the
// window, the repository or a snapshot of the database.
class ContractWindows : public TContractsWindowTest {
protected:
    void SetUp() override
    {
        TContractsWindowTest::SetUp();
        Jan = AddPerson("Jan", "Kowalski", QDate(1995, 5, 10));
    }

    // The dialog has no parent, so the returned pointer is its only owner. It keeps using the
    // fixture's repository and must be destroyed before the fixture is; a local variable in the
    // test body ensures that.
    std::unique_ptr<TfrmCivilContract> Editor(const TCivilContract& contract, const TCivilContractAccess& access)
    {
        return std::make_unique<TfrmCivilContract>(nullptr, Repo.get(), Company, contract, access);
    }

    TContractPerson Jan;
};

TEST_F(ContractWindows, RegistrationTextFollowsKindStatusAndDeadline)
{
    const QDate today(2025, 3, 20);
    // Start and conclusion get the same date, so a case holds whichever of the two the deadline is
    // counted from.
    const auto make = [](TContractKind kind, TContractStatus status, const QDate& start) {
        TCivilContract c;
        c.Kind = kind;
        c.Status = status;
        c.StartDate = start;
        c.ConclusionDate = start;
        return c;
    };
    struct Case { const char* name; TCivilContract contract; QString expected; };
    // Registered a month after the start, well past the deadline. Once a date is entered, the text
    // shows that date and no longer speaks of lateness.
    TCivilContract registered = make(TContractKind::ckMandate, TContractStatus::cstActive, QDate(2025, 1, 1));
    registered.ZusRegisteredOn = QDate(2025, 2, 1);
    TCivilContract sent = make(TContractKind::ckSpecificWork, TContractStatus::cstActive, QDate(2025, 1, 1));
    sent.RudSentOn = QDate(2025, 1, 5);
    // The deadline falls seven days after the contract's date. With today at 20 March, a start on
    // 13 March gives 20 March, still in time, and a start on 12 March gives 19 March, which is
    // overdue. A cancelled contract needs no registration however old it is, but a finished one
    // can still be overdue.
    const std::vector<Case> cases = {
        {"cancelled", make(TContractKind::ckMandate, TContractStatus::cstCancelled, QDate(2025, 1, 1)),
         QStringLiteral("nie dotyczy")},
        {"mandate started 7 days ago", make(TContractKind::ckMandate, TContractStatus::cstActive, today.addDays(-7)),
         QStringLiteral("ZUS: do ") + DateText(today)},
        {"mandate started 8 days ago", make(TContractKind::ckMandate, TContractStatus::cstActive, today.addDays(-8)),
         QStringLiteral("ZUS: po terminie ") + DateText(today.addDays(-1))},
        {"mandate registered late", registered, QStringLiteral("ZUS: ") + DateText(QDate(2025, 2, 1))},
        {"work concluded 8 days ago", make(TContractKind::ckSpecificWork, TContractStatus::cstFinished, today.addDays(-8)),
         QStringLiteral("RUD: po terminie ") + DateText(today.addDays(-1))},
        {"work sent", sent, QStringLiteral("RUD: ") + DateText(QDate(2025, 1, 5))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmCivilContracts::RegistrationText(c.contract, today), c.expected) << c.name;
}

TEST_F(ContractWindows, ListFiltersInMemoryAndCountsLateRegistrations)
{
    const QDate today(2025, 3, 20);
    TCivilContract late = MakeContract(Jan, QStringLiteral("UZ/1/2025"), "3000", TContractKind::ckMandate, QDate(2025, 3, 1));
    // The line break has to become a single space in the grid cell checked below.
    late.Subject = QStringLiteral("Sprzątanie\r\nbiura");
    Repo->SaveContract(late, QStringLiteral("kadry"));
    TCivilContract cancelled = MakeContract(Jan, QStringLiteral("UZ/2/2025"), "100", TContractKind::ckMandate, QDate(2025, 1, 1));
    cancelled.Status = TContractStatus::cstCancelled;
    Repo->SaveContract(cancelled, QStringLiteral("kadry"));
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1992, 5, 6), 2222);
    TCivilContract work = MakeContract(ewa, QStringLiteral("UD/1/2024"), "900", TContractKind::ckSpecificWork, QDate(2024, 6, 1));
    work.RudSentOn = QDate(2024, 6, 2);
    Repo->SaveContract(work, QStringLiteral("kadry"));

    TfrmCivilContracts w(nullptr, Repo.get(), Company, Access, today);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Umowy zlecenia i o dzieło"));
    EXPECT_EQ(w.Items().size(), 2);
    // The summary counts the listed contracts apart from all those of the company. The one late
    // registration is UZ/1/2025: started on 1 March, it was due on 8 March. The cancelled contract
    // is older but needs no registration, and the specific work has its sending date.
    EXPECT_EQ(w.SummaryText(), QStringLiteral("Umów: 2 (wszystkich w firmie: 3). Zgłoszenia po terminie (ZUS / RUD): 1 - "
                                              "złóż je i wpisz datę w umowie."));
    // The position in Items is used as the row of the view, so the two must keep the same order.
    const qsizetype row = TCivilContractArrayHelper::IndexOfId(w.Items(), late.Id);
    EXPECT_EQ(w.View()->DisplayText(int(row), 10), QStringLiteral("Sprzątanie biura"));
    EXPECT_EQ(w.View()->DisplayText(int(row), 7), FormatMoney(M("3000")));

    struct Case { int year; int kind; int state; const char* search; QStringList numbers; };
    // Kind 0 means any kind and 2 specific work. State 0 leaves out cancelled contracts, which is
    // why the first case lacks UZ/2/2025; state 3 gives only the cancelled ones and state 4 all of
    // them. The search ignores case and outer spaces and looks in the contractor's name as well as
    // in the subject.
    const Case cases[] = {
        {2025, 0, 0, "", {QStringLiteral("UZ/1/2025")}},
        {0, 2, 0, "", {QStringLiteral("UD/1/2024")}},
        {0, 0, 3, "", {QStringLiteral("UZ/2/2025")}},
        {0, 0, 4, "", {QStringLiteral("UZ/1/2025"), QStringLiteral("UZ/2/2025"), QStringLiteral("UD/1/2024")}},
        // A year outside the list selects nothing and so filters no year.
        {2019, 0, 4, "", {QStringLiteral("UZ/1/2025"), QStringLiteral("UZ/2/2025"), QStringLiteral("UD/1/2024")}},
        {0, 0, 4, "  LIS ", {QStringLiteral("UD/1/2024")}},
        {0, 0, 0, "biura", {QStringLiteral("UZ/1/2025")}},
    };
    for (const Case& c : cases) {
        w.SetFilter(c.year, c.kind, c.state);
        w.SetSearchText(QString::fromUtf8(c.search));
        QStringList numbers;
        for (const TCivilContract& k : w.Items())
            numbers << k.Number;
        // Both lists are sorted before they are compared, so a case checks which contracts are
        // shown and not their order.
        numbers.sort();
        QStringList expected = c.numbers;
        expected.sort();
        EXPECT_EQ(numbers, expected) << c.year << ' ' << c.kind << ' ' << c.state << ' ' << c.search;
    }
    // Clears what the last case left behind. The cancelled contract can be selected only under a
    // state that shows it, and the last search would hide it as well.
    w.SetFilter(0, 0, 4);
    w.SetSearchText(QString());
    ASSERT_TRUE(w.SelectContract(cancelled.Id));
    // The user has full rights here, so it is the cancelled state that blocks a new bill.
    EXPECT_FALSE(w.BillButton()->isEnabled());
    ASSERT_TRUE(w.SelectContract(late.Id));
    EXPECT_TRUE(w.BillButton()->isEnabled());
}

TEST_F(ContractWindows, ListCommandsGoThroughTheirFunctions)
{
    const QDate today(2025, 3, 20);
    TfrmCivilContracts w(nullptr, Repo.get(), Company, Access, today);
    // With nothing overdue, the sentence about late registrations is left out altogether.
    EXPECT_EQ(w.SummaryText(), QStringLiteral("Umów: 0 (wszystkich w firmie: 0)."));
    TCivilContract proposed;
    // The copy is taken before any change, so proposed holds exactly what the window offered.
    // SaveContract puts the new id into c, and since c is a reference the window gets it back and
    // can select the new row.
    w.Editor = [&](TCivilContract& c) {
        proposed = c;
        c.PersonId = Jan.Id;
        c.Subject = QStringLiteral("Szkolenie");
        c.Amount = M("1500");
        Repo->SaveContract(c, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(w.AddContract(TContractKind::ckSpecificWork));
    EXPECT_EQ(proposed.Number, QStringLiteral("UD/1/2025"));
    EXPECT_EQ(proposed.ConclusionDate, today);
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zapisano umowę UD/1/2025."));
    // The new contract must be the selected one, because AddBill below takes no contract and works
    // on the selection.
    ASSERT_EQ(w.SelectedIndex(), 0);

    TContractBill proposedBill;
    w.BillEditor = [&](TContractBill& b) {
        proposedBill = b;
        Repo->SaveBill(b, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(w.AddBill());
    EXPECT_EQ(proposedBill.Number, QStringLiteral("R/1/2025"));
    EXPECT_EQ(proposedBill.PaymentDate, today);
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zapisano rachunek R/1/2025 do umowy UD/1/2025."));

    // A contract with bills cannot be deleted: the storage's message.
    QStringList asked;
    w.Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    // Confirm answers yes, so the refusal comes after the question and not from the user. The
    // contract stays in the list, and the status line is marked as an error.
    EXPECT_FALSE(w.DeleteContract());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć umowę UD/1/2025 (Kowalski Jan)?")});
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_EQ(w.Items().size(), 1);

    // A new bill of a contract that ended earlier takes its end date and year.
    RatesAlsoFrom(QDate(2024, 1, 1));
    TCivilContract ended = AddContract(Jan, QStringLiteral("UZ/9/2024"), "800", TContractKind::ckMandate, QDate(2024, 11, 1));
    ended.EndDate = QDate(2024, 12, 15);
    Repo->SaveContract(ended, QStringLiteral("kadry"));
    // The contract was saved past the window, so the list has to be read again. Passing the id
    // also selects it; otherwise the next bill would go to UD/1/2025.
    w.LoadContracts(ended.Id);
    ASSERT_TRUE(w.AddBill());
    EXPECT_EQ(proposedBill.PaymentDate, QDate(2024, 12, 15));
    // Numbers run separately for each year of the payment date: a bill dated 15 December 2024 gets
    // the first number of 2024, although R/1/2025 already exists.
    EXPECT_EQ(proposedBill.Number, QStringLiteral("R/1/2024"));
}

TEST_F(ContractWindows, EditorRefusesBadInputWithTheFieldFocusedAndStoresNothing)
{
    // This number is the one the first case collides with. It is stored before the snapshot, so
    // the snapshot already contains it.
    AddContract(Jan, QStringLiteral("UZ/1/2025"));
    const QString before = Snapshot();
    // One way to break a single field, together with the message, tab and focused control that
    // Save must leave behind.
    struct Case {
        const char* name;
        std::function<void(TfrmCivilContract&)> spoil;
        const char* message;
        int tab;
        std::function<QWidget*(TfrmCivilContract&)> focused;
    };
    // QString counts UTF-16 units. 999 letters and an emoji, which takes two units, make 1001 and
    // exceed the limit by one, although a reader sees 1000 characters.
    const std::vector<Case> cases = {
        {"duplicate number", [](TfrmCivilContract& d) { d.NumberEdit()->setText(QStringLiteral("UZ/1/2025")); },
         "Umowa o numerze UZ/1/2025 już jest - zmień numer.", 0,
         [](TfrmCivilContract& d) -> QWidget* { return d.NumberEdit(); }},
        {"ends before it starts", [](TfrmCivilContract& d) { SetEditDate(d.EndEdit(), QDate(2024, 12, 1)); },
         "Data zakończenia jest wcześniejsza niż data rozpoczęcia.", 0,
         [](TfrmCivilContract& d) -> QWidget* { return d.EndEdit(); }},
        {"subject over 1000 characters", [](TfrmCivilContract& d) { d.SubjectMemo()->setPlainText(QString(1001, u's')); },
         "Pole „Przedmiot umowy” może mieć najwyżej 1000 znaków - skróć tekst.", 0,
         [](TfrmCivilContract& d) -> QWidget* { return d.SubjectMemo(); }},
        {"subject of 999 characters and an emoji",
         [](TfrmCivilContract& d) { d.SubjectMemo()->setPlainText(QString(999, u's') + QStringLiteral("\U0001F600")); },
         "Pole „Przedmiot umowy” może mieć najwyżej 1000 znaków - skróć tekst.", 0,
         [](TfrmCivilContract& d) -> QWidget* { return d.SubjectMemo(); }},
    };
    for (const Case& c : cases) {
        TCivilContract contract = MakeContract(Jan, QStringLiteral("UZ/2/2025"), "2000");
        auto d = Editor(contract, Access);
        // The focus check below needs an active window; without one QApplication::focusWidget
        // returns null.
        ShowActive(d.get());
        // Starts on another tab than the one with the faulty field, so the test passes only if
        // Save itself switches back to tab 0.
        d->Tabs()->Tabs()->setCurrentIndex(2);
        c.spoil(*d);
        EXPECT_FALSE(d->Save()) << c.name;
        EXPECT_EQ(d->StatusText(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(d->StatusIsError()) << c.name;
        EXPECT_EQ(d->Tabs()->Tabs()->currentIndex(), c.tab) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), c.focused(*d)) << c.name;
        // An id of 0 means that the contract was not stored.
        EXPECT_EQ(d->Contract().Id, 0) << c.name;
    }
    // Compared once after all the cases, so a write by any of them would show here.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ContractWindows, EditorOffersActivePersonsAndFixesKindAndPersonOnceABillExists)
{
    // Two inactive persons: Adam gets a contract and must stay on offer in its editor, while Olga
    // has none and must be left out. With Jan, who is active, that makes two entries.
    TContractPerson inactive = MakePerson("Adam", "Stary", QDate(1960, 1, 1), 3333);
    inactive.Active = false;
    Repo->SavePerson(inactive, QStringLiteral("kadry"));
    TContractPerson other = MakePerson("Olga", "Nieaktywna", QDate(1961, 1, 1), 4444);
    other.Active = false;
    Repo->SavePerson(other, QStringLiteral("kadry"));
    TCivilContract c = AddContract(inactive, QStringLiteral("UZ/1/2025"));
    Repo->FindContract(c.Id, c);

    auto d = Editor(c, Access);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Umowa zlecenia UZ/1/2025"));
    ASSERT_EQ(d->Persons().size(), 2);  // the active one and the contract's own
    EXPECT_EQ(d->PersonCombo()->currentText(),
              QStringLiteral("Stary Adam (PESEL ") + inactive.Pesel + u')');
    EXPECT_TRUE(d->KindCombo()->isEnabled());
    EXPECT_TRUE(d->PersonCombo()->isEnabled());
    EXPECT_TRUE(d->DeadlinesLabel()->text().endsWith(QStringLiteral(" Termin zgłoszenia: ") +
                                                     DateText(QDate(2025, 1, 9)) + u'.'));
    // Entry 1 is specific work. The change must take effect at once, in the deadline text and in
    // which of the two registration dates can be entered.
    d->KindCombo()->setCurrentIndex(1);
    EXPECT_TRUE(d->DeadlinesLabel()->text().startsWith(QStringLiteral("Umowę o dzieło")));
    EXPECT_FALSE(d->ZusRegisteredEdit()->isEnabled());
    EXPECT_TRUE(d->RudSentEdit()->isEnabled());
    d->KindCombo()->setCurrentIndex(0);
    // Entry 1 pays by rate, so the rate field opens and the fixed amount closes.
    d->PayKindCombo()->setCurrentIndex(1);
    EXPECT_FALSE(d->AmountEdit()->isEnabled());
    EXPECT_TRUE(d->RateEdit()->isEnabled());
    d->PayKindCombo()->setCurrentIndex(0);

    // This dialog is given no date by the test, so a fixed payment date keeps the saved bill
    // independent of the day of the run.
    d->BillEditor = [&](TContractBill& b) {
        b.PaymentDate = QDate(2025, 3, 31);
        Repo->SaveBill(b, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(d->AddBill());
    EXPECT_EQ(d->Bills().size(), 1);
    // Both fields lock as soon as the bill is saved, without the editor being opened again.
    EXPECT_FALSE(d->KindCombo()->isEnabled());
    EXPECT_FALSE(d->PersonCombo()->isEnabled());

    // Approving asks nothing; withdrawing asks.
    QStringList asked;
    d->Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    // ApproveBill and UnapproveBill take no bill; they work on the focused record.
    d->BillView()->FocusRecord(0);
    ASSERT_TRUE(d->ApproveBill());
    EXPECT_EQ(d->Bills()[0].Status, TContractBillStatus::cbsApproved);
    ASSERT_TRUE(d->UnapproveBill());
    // A single question after both calls shows that approving added none.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Cofnąć zatwierdzenie rachunku %1?").arg(d->Bills()[0].Number)});
}

TEST_F(ContractWindows, AddingABillToANewContractStoresTheContractFirst)
{
    // The person id is 0, so the contract has no contractor yet and cannot pass its own check.
    TCivilContract fresh = NewCivilContract(CompanyId, 0, TContractKind::ckMandate, QDate(2025, 3, 1));
    fresh.Number = QStringLiteral("UZ/5/2025");
    auto d = Editor(fresh, Access);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nowa umowa zlecenia"));
    bool opened = false;
    // Notes that the bill editor was reached and then returns false, as if the user had cancelled
    // the bill.
    d->BillEditor = [&](TContractBill&) { return opened = true, false; };
    EXPECT_FALSE(d->AddBill()) << "no contractor: the contract's check refuses first";
    EXPECT_FALSE(opened);
    d->PersonCombo()->setCurrentIndex(0);
    d->SubjectMemo()->setPlainText(QStringLiteral("Obsługa szatni"));
    d->AmountEdit()->SetValue(M("1200"));
    // False again, but for another reason: the contract is now complete and gets stored, and it is
    // the bill editor that declines.
    EXPECT_FALSE(d->AddBill());
    EXPECT_TRUE(opened);
    ASSERT_NE(d->Contract().Id, 0) << "stored although the bill was cancelled";
    TCivilContract stored;
    ASSERT_TRUE(Repo->FindContract(d->Contract().Id, stored));
    EXPECT_EQ(stored.Subject, QStringLiteral("Obsługa szatni"));
}

TEST_F(ContractWindows, ReadOnlyUserOnlyLooks)
{
    const TCivilContract c = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    TfrmCivilContracts w(nullptr, Repo.get(), Company, ReadOnly, QDate(2025, 3, 20));
    EXPECT_EQ(w.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    EXPECT_FALSE(w.AddMandateButton()->isEnabled());
    ASSERT_TRUE(w.SelectContract(c.Id));
    // Editing stays available because the editor also serves for viewing; the same access opens it
    // below with its fields disabled.
    EXPECT_TRUE(w.EditButton()->isEnabled());
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    EXPECT_FALSE(w.BillButton()->isEnabled());
    auto d = Editor(c, ReadOnly);
    EXPECT_EQ(d->StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(d->NumberEdit()->isEnabled());
    EXPECT_FALSE(d->AddBillButton()->isEnabled());
    // Save must refuse by itself and not rely on the disabled controls.
    EXPECT_FALSE(d->Save());
}

}  // namespace
