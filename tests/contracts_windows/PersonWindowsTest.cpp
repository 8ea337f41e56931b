// The person register, the person dialog and the statement dialog, driven
// headless over a real SQLite file.
#include "ContractsWindowsTestSupport.h"
#include "tests/common/WaitForEvent.h"

namespace {

// Fixture for the person register, the person dialog and the statement dialog. The tests call the
// windows' own methods and widgets, put lambdas in place of nested dialogs and questions, and then
// compare status texts, focus and what Repo returns from the database.
class PersonWindows : public TContractsWindowTest {
protected:
    // The caller owns the dialog, which has no parent window. The two tax offices are the whole
    // list the combo gets, so 1435 matches an item and 9999 matches none.
    std::unique_ptr<TfrmContractPerson> PersonDialog(const TContractPerson& person, bool canEdit = true)
    {
        return std::make_unique<TfrmContractPerson>(nullptr, Repo.get(), Company, person, QStringLiteral("kadry"),
                                                    canEdit, QStringList{QStringLiteral("1435 - Urząd Skarbowy Warszawa-Mokotów"),
                                                                         QStringLiteral("0206 - Urząd Skarbowy w Bolesławcu")});
    }

    // Fills the fields a valid new person needs.
    static void FillNewPerson(TfrmContractPerson& d, const QString& pesel)
    {
        d.FirstNameEdit()->setText(QStringLiteral("Ewa"));
        d.LastNameEdit()->setText(QStringLiteral("Lis"));
        TypeInto(d.PeselEdit(), pesel);
        d.CityEdit()->setText(QStringLiteral("Warszawa"));
        d.PostalCodeEdit()->setText(QStringLiteral("00-001"));
        d.StreetEdit()->setText(QStringLiteral("Lipowa"));
        d.HouseEdit()->setText(QStringLiteral("5"));
    }
};

TEST_F(PersonWindows, PeselTypedFillsTheBirthDateOnlyWhenItEncodesOne)
{
    auto d = PersonDialog(NewContractPerson(CompanyId));
    // A date that no typed number encodes, so an unwanted change of the field would show.
    SetEditDate(d->BirthDateEdit(), QDate(1980, 1, 1));
    struct Case { const char* typed; QDate expected; };
    // A PESEL adds 20 to the month for births in 2000-2099, so 14 July 2001 begins with 012714.
    // The number therefore also checks that the century is read from the month.
    const QString good = TestPesel(QDate(2001, 7, 14), 4321);
    const Case cases[] = {
        {"9005", QDate(1980, 1, 1)},            // too short
        {"900231123456", QDate(1980, 1, 1)},    // 12 characters: the edit keeps 11 and 31 February is no day
        {"90023112345", QDate(1980, 1, 1)},     // 31 February
    };
    // The same dialog serves every case. The date set above must survive each clear and each bad
    // number, so a single wrong fill would also spoil the cases after it.
    for (const Case& c : cases) {
        d->PeselEdit()->clear();
        TypeInto(d->PeselEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(GetEditDate(d->BirthDateEdit()), c.expected) << c.typed;
    }
    d->PeselEdit()->clear();
    TypeInto(d->PeselEdit(), good);
    // The good number comes last, over a date that is still 1 January 1980, so only this typing
    // can have produced the new value.
    EXPECT_EQ(GetEditDate(d->BirthDateEdit()), QDate(2001, 7, 14));
}

TEST_F(PersonWindows, StoredCodesAreShownAndReadBackAsStored)
{
    TContractPerson p = MakePerson("Jan", "Nowak", QDate(1990, 3, 4), 1111);
    // An empty country is shown as PL, as the check on CountryEdit below expects.
    p.CountryCode.clear();
    p.TaxOfficeCode = QStringLiteral("9999");   // no item begins with it
    p.NfzBranch = QStringLiteral("77R");        // not a branch
    auto d = PersonDialog(p);
    EXPECT_EQ(d->CountryEdit()->text(), QStringLiteral("PL"));
    // A tax office code missing from the list stays visible as bare text and is read back
    // unchanged, so opening and saving a person does not lose it.
    EXPECT_EQ(d->TaxOfficeCombo()->currentText(), QStringLiteral("9999"));
    // An unknown NFZ branch is treated differently from an unknown tax office: nothing is
    // selected, and ReadPerson returns an empty branch.
    EXPECT_EQ(d->NfzCombo()->currentIndex(), -1);
    const TContractPerson read = d->ReadPerson();
    EXPECT_EQ(read.TaxOfficeCode, QStringLiteral("9999"));
    EXPECT_TRUE(read.NfzBranch.isEmpty());

    p.TaxOfficeCode = QStringLiteral("1435");
    p.NfzBranch = QStringLiteral("07R");
    auto known = PersonDialog(p);
    // The space after 1435 matters: it proves the whole list item is shown and not just the bare
    // code. ReadPerson must then cut the item back to the four digits.
    EXPECT_TRUE(known->TaxOfficeCombo()->currentText().startsWith(QStringLiteral("1435 ")));
    EXPECT_EQ(known->ReadPerson().TaxOfficeCode, QStringLiteral("1435"));
    EXPECT_EQ(known->ReadPerson().NfzBranch, QStringLiteral("07R"));
}

TEST_F(PersonWindows, RefusedInputShowsTheMessageOnItsTabWithTheFieldFocusedAndStoresNothing)
{
    // Jan is stored before the snapshot, because the last case needs a PESEL that is already
    // taken.
    const TContractPerson jan = AddPerson("Jan", "Nowak", QDate(1990, 3, 4), 1111);
    const QString before = Snapshot();
    // The emoji takes two UTF-16 units. "00-00" with it looks six characters long, like a valid
    // postal code, but has a QString size of seven.
    const QString emoji = QStringLiteral("\U0001F600");
    // One way to spoil a valid person, with what the dialog must do about it: the message, the
    // index of the tab it turns to and the widget that gets the focus. A null message asks only
    // that some text is shown.
    struct Case {
        const char* name;
        std::function<void(TfrmContractPerson&)> spoil;
        const char* message;
        int tab;
        std::function<QWidget*(TfrmContractPerson&)> focused;
    };
    const QString wrongPesel = [] {
        QString p = TestPesel(QDate(1991, 2, 3), 2222);
        // Raises the last digit by one, with 9 turning into 0, so it differs from the right check
        // digit whatever that was. The date part still says 3 February 1991, the person's birth
        // date, so only the checksum is wrong.
        p[10] = QChar(u'0' + (p[10].digitValue() + 1) % 10);
        return p;
    }();
    // Each case breaks one rule and passes the others near it. The 23-digit account fails on its
    // length, while the next one has all 26 digits and fails only on the mod 97 check. The case
    // with Jan's PESEL also takes his birth date, so the number and the date agree and the
    // duplicate is what remains to refuse.
    const std::vector<Case> cases = {
        {"PESEL with a wrong check digit", [&](TfrmContractPerson& d) { d.PeselEdit()->setText(wrongPesel); },
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia).", 0,
         [](TfrmContractPerson& d) -> QWidget* { return d.PeselEdit(); }},
        {"postal code with an emoji",
         [&](TfrmContractPerson& d) { d.PostalCodeEdit()->setText(QStringLiteral("00-00") + emoji); },
         "Kod pocztowy ma postać 00-000.", 1, [](TfrmContractPerson& d) -> QWidget* { return d.PostalCodeEdit(); }},
        {"notes of 1001 characters", [&](TfrmContractPerson& d) { d.NotesMemo()->setPlainText(QString(1001, u'n')); },
         "Pole „Uwagi” może mieć najwyżej 1000 znaków - skróć tekst.", 0,
         [](TfrmContractPerson& d) -> QWidget* { return d.NotesMemo(); }},
        {"a bank account of 23 digits",
         [&](TfrmContractPerson& d) { d.BankAccountEdit()->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2")); },
         "Rachunek bankowy (wypłata): polski numer rachunku (NRB) ma 26 cyfr, a wpisano 23 - sprawdź numer.", 0,
         [](TfrmContractPerson& d) -> QWidget* { return d.BankAccountEdit(); }},
        {"a bank account with a check digit off",
         [&](TfrmContractPerson& d) { d.BankAccountEdit()->setText(QStringLiteral("61109010140000071219812875")); },
         "Rachunek bankowy (wypłata): cyfry kontrolne numeru rachunku nie zgadzają się z resztą numeru - sprawdź, czy "
         "nie ma w nim pomyłki.",
         0, [](TfrmContractPerson& d) -> QWidget* { return d.BankAccountEdit(); }},
        {"the PESEL of another person",
         [&](TfrmContractPerson& d) { d.PeselEdit()->setText(jan.Pesel); SetEditDate(d.BirthDateEdit(), jan.BirthDate); },
         nullptr, 0, [](TfrmContractPerson& d) -> QWidget* { return d.PeselEdit(); }},
    };
    for (const Case& c : cases) {
        // A valid person and a new dialog for each case, so no message, tab or focus carries over
        // from the one before.
        TContractPerson p = MakePerson("Ewa", "Lis", QDate(1991, 2, 3), 2222);
        auto d = PersonDialog(p);
        // QApplication::focusWidget reports a widget only in the active window, so the focus check
        // below needs more than a plain show.
        ShowActive(d.get());
        // No case expects tab 2, so ending on tab 0 or 1 proves that the dialog itself turned the
        // page.
        d->Tabs()->Tabs()->setCurrentIndex(2);
        c.spoil(*d);
        EXPECT_FALSE(d->Save()) << c.name;
        EXPECT_TRUE(d->StatusIsError()) << c.name;
        if (c.message)
            EXPECT_EQ(d->StatusText(), QString::fromUtf8(c.message)) << c.name;
        else
            EXPECT_FALSE(d->StatusText().isEmpty()) << c.name;
        EXPECT_EQ(d->Tabs()->Tabs()->currentIndex(), c.tab) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), c.focused(*d)) << c.name;
        // A refused save must not leave an id behind, or the dialog would take the person for a
        // stored one.
        EXPECT_EQ(d->Person().Id, 0) << c.name;
    }
    // Compared once after all the cases: the database still holds just what it held when Jan had
    // been added.
    EXPECT_EQ(Snapshot(), before);
}

// A red sentence tells the state of now: it goes once the clerk types into
// the field it named, and stays while he types elsewhere. A foreign IBAN
// of its country's length is taken.
TEST_F(PersonWindows, ARefusalGoesOnceItsFieldIsMended)
{
    TContractPerson p = MakePerson("Ewa", "Lis", QDate(1991, 2, 3), 2222);
    // The missing city is the only thing to refuse here. The account set below is a German IBAN of
    // 22 characters without its spaces, and must not be measured against the 26 digits of a Polish
    // number.
    p.City.clear();
    auto d = PersonDialog(p);
    ShowActive(d.get());
    d->BankAccountEdit()->setText(QStringLiteral("DE89 3704 0044 0532 0130 00"));
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->StatusText(), QStringLiteral("Podaj miejscowość adresu zamieszkania."));
    ASSERT_EQ(QApplication::focusWidget(), d->CityEdit());
    // Handles the events left over from the refused save before the focus is moved by hand.
    QCoreApplication::processEvents();
    d->StreetEdit()->setFocus();
    // Key clicks reach the field the way a clerk's typing does. The sentence names the city, so a
    // letter in the street must leave it standing.
    QTest::keyClicks(d->StreetEdit(), QStringLiteral("a"));
    EXPECT_EQ(d->StatusText(), QStringLiteral("Podaj miejscowość adresu zamieszkania.")) << "another field";
    d->CityEdit()->setFocus();
    QTest::keyClicks(d->CityEdit(), QStringLiteral("Opole"));
    EXPECT_TRUE(d->StatusText().isEmpty()) << d->StatusText().toStdString();
    // Only now is the account shown to be accepted, since the first save stopped at the city. The
    // check below shows that it is kept without spaces.
    EXPECT_TRUE(d->Save()) << d->StatusText().toStdString();
    EXPECT_EQ(d->Person().BankAccount, QStringLiteral("DE89370400440532013000"));
}

// The registered address may stay empty, as the saves in other tests show, but one with nothing
// except a city is refused. The dialog must then turn to tab 2, where that address is. Focus is
// not checked, so a plain show is enough.
TEST_F(PersonWindows, RegisteredAddressRefusalShowsItsTab)
{
    TContractPerson p = MakePerson("Ewa", "Lis", QDate(1991, 2, 3), 2222);
    auto d = PersonDialog(p);
    d->show();
    d->RegisteredCityEdit()->setText(QStringLiteral("Kraków"));
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->Tabs()->Tabs()->currentIndex(), 2);
}

TEST_F(PersonWindows, PendingStatementsAreStoredAfterTheFirstSaveInListOrder)
{
    auto d = PersonDialog(NewContractPerson(CompanyId));
    FillNewPerson(*d, TestPesel(QDate(1991, 2, 3), 2222));
    int edits = 0;
    // Stands in for the statement dialog, and returning true means the user accepted. For a person
    // not yet stored it only fills the statement in; the dialog keeps it until Save.
    d->StatementEditor = [&](TPersonStatement& s) {
        ++edits;
        s.ValidFrom = QDate(2025, 1, 1);
        // Both statements get the same date, so the Student flag, set only on the second, is what
        // tells them apart later.
        s.Student = edits == 2;
        return true;
    };
    ASSERT_TRUE(d->AddStatement());
    ASSERT_TRUE(d->AddStatement());
    ASSERT_EQ(d->Statements().size(), 2);
    // Pending statements carry negative ids that cannot clash with stored ones. The second to be
    // added has -2 and stands at the top.
    EXPECT_EQ(d->Statements()[0].Id, -2);  // the later-added first
    EXPECT_TRUE(d->Statements()[0].Student);
    EXPECT_EQ(d->StatusText(), QStringLiteral("Dodano oświadczenie od ") + DateText(QDate(2025, 1, 1)) + QStringLiteral(" - zapisze się razem z wykonawcą."));

    ASSERT_TRUE(d->Save());
    ASSERT_NE(d->Person().Id, 0);
    const TPersonStatements stored = Repo->GetStatements(d->Person().Id);
    ASSERT_EQ(stored.size(), 2);
    // Stored in list order, so the later-added has the lower id and comes last among equal dates.
    EXPECT_FALSE(stored[0].Student);
    EXPECT_TRUE(stored[1].Student);
    EXPECT_EQ(d->Statements().size(), 2);
    // After the save the dialog's own list holds the ids from the database, so a further save has
    // nothing pending to store again.
    EXPECT_GT(d->Statements()[0].Id, 0);
}

TEST_F(PersonWindows, PendingStatementRefusedAfterThePersonsSaveStaysPendingWithItsReason)
{
    auto d = PersonDialog(NewContractPerson(CompanyId));
    FillNewPerson(*d, TestPesel(QDate(1991, 2, 3), 2222));
    d->StatementEditor = [](TPersonStatement& s) {
        s.ValidFrom = QDate(2025, 1, 1);
        s.Notes = QString(1001, u'u');  // the dialog's own check leaves the length to the storage
        return true;
    };
    ASSERT_TRUE(d->AddStatement());
    // Save works in two steps, first the person and then the pending statements. False here means
    // that the second step failed; the person from the first one stays stored.
    EXPECT_FALSE(d->Save());
    ASSERT_NE(d->Person().Id, 0) << "the person is stored";
    EXPECT_EQ(d->StatusText(),
              QStringLiteral("Nie zapisano oświadczeń: od %1 (Pole „Uwagi” może mieć najwyżej 1000 znaków - "
                             "skróć tekst). Popraw je i zapisz osobę ponownie.").arg(DateText(QDate(2025, 1, 1))));
    ASSERT_EQ(d->Statements().size(), 1);
    // The negative id is what marks the statement as still to be stored, so the next Save tries it
    // again.
    EXPECT_LT(d->Statements()[0].Id, 0) << "kept as pending";
    EXPECT_TRUE(Repo->GetStatements(d->Person().Id).isEmpty());

    // Corrected and saved again: stored with the person's id.
    d->StatementEditor = [](TPersonStatement& s) {
        // Only the notes are mended. The date from the first editor stays, since the statement
        // being edited is the one kept in the list.
        s.Notes = QStringLiteral("poprawione");
        return true;
    };
    // EditStatement works on the focused row, so the row has to be chosen first.
    d->StatementView()->FocusRecord(0);
    ASSERT_TRUE(d->EditStatement());
    ASSERT_TRUE(d->Save());
    const TPersonStatements stored = Repo->GetStatements(d->Person().Id);
    // Exactly one: the failed attempt left nothing behind, and the second save did not store the
    // statement twice.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Notes, QStringLiteral("poprawione"));
    EXPECT_GT(d->Statements()[0].Id, 0);
}

TEST_F(PersonWindows, ClosingANewPersonAsksOnlyWhenSomethingWouldBeLost)
{
    struct Case {
        const char* name;
        std::function<void(TfrmContractPerson&)> change;
        const char* question;  // null: no question
    };
    const std::vector<Case> cases = {
        {"untouched", [](TfrmContractPerson&) {}, nullptr},
        {"a field typed", [](TfrmContractPerson& d) { d.LastNameEdit()->setText(QStringLiteral("Lis")); },
         "Wykonawca nie jest zapisany. Zamknąć bez zapisu?"},
        {"a statement added",
         [](TfrmContractPerson& d) {
             // Accepts the statement as proposed. Adding it must count as a change even though no
             // field of the person was touched.
             d.StatementEditor = [](TPersonStatement&) { return true; };
             d.AddStatement();
         },
         "Wykonawca nie jest zapisany. Zamknąć bez zapisu? Dodane oświadczenia też zostaną odrzucone."},
    };
    for (const Case& c : cases) {
        auto d = PersonDialog(NewContractPerson(CompanyId));
        QStringList asked;
        // Records each question and answers no, so CanCloseWithoutSave must return false whenever
        // it asks.
        d->CloseConfirm = [&](const QString& q) {
            asked << q;
            return false;
        };
        c.change(*d);
        const bool closes = d->CanCloseWithoutSave();
        if (c.question) {
            EXPECT_FALSE(closes) << c.name;
            // Comparing the whole list also proves that the question came only once. With a
            // statement added, its text warns that the statements will be lost too.
            EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.question)}) << c.name;
        } else {
            EXPECT_TRUE(closes) << c.name;
            EXPECT_TRUE(asked.isEmpty()) << c.name;
        }
    }
    // A stored person closes without a question and without a save.
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    auto stored = PersonDialog(jan);
    bool asked = false;
    // This answer would allow closing, so the return value alone could not show that a question
    // was asked. The flag does.
    stored->CloseConfirm = [&](const QString&) { return asked = true; };
    stored->LastNameEdit()->setText(QStringLiteral("Zmienione"));
    EXPECT_TRUE(stored->CanCloseWithoutSave());
    EXPECT_FALSE(asked);
    TContractPerson again;
    // Read back through Repo, because the dialog's fields still show the changed name.
    ASSERT_TRUE(Repo->FindPerson(jan.Id, again));
    EXPECT_EQ(again.LastName, QStringLiteral("Nowak"));
}

TEST_F(PersonWindows, StatementsOfAStoredPersonAreStoredAtOnce)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    // The flag and the notes are both set so that the proposal below can show which of them is
    // copied and which is dropped.
    AddStatement(jan.Id, QDate(2025, 1, 1), [](TPersonStatement& s) {
        s.Student = true;
        s.Notes = QStringLiteral("stare");
    });
    auto d = PersonDialog(jan);
    TPersonStatement proposed;
    d->StatementEditor = [&](TPersonStatement& s) {
        // Keeps the proposal as the dialog handed it over, before the next line changes its date.
        proposed = s;
        s.ValidFrom = QDate(2025, 6, 1);
        // With a stored person the editor saves the statement itself. This is the difference from
        // a new person, whose statements wait for the dialog's Save.
        Repo->SaveStatement(s, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(d->AddStatement());
    // A copy of the newest statement with today's date and no notes.
    EXPECT_TRUE(proposed.Student);
    EXPECT_EQ(proposed.ValidFrom, QDate::currentDate());
    EXPECT_TRUE(proposed.Notes.isEmpty());
    // The copy must not keep the id of the statement it was made from, or saving it would
    // overwrite the old one instead of adding a new one.
    EXPECT_EQ(proposed.Id, 0);
    EXPECT_EQ(d->Statements().size(), 2);
    // The message names the date chosen in the editor, 1 June, and not the proposed date of today.
    EXPECT_EQ(d->StatusText(), QStringLiteral("Zapisano oświadczenie od %1.").arg(DateText(QDate(2025, 6, 1))));

    QStringList questions;
    d->Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    // Row 0 is the newest statement, the one from 1 June, as the question below confirms.
    d->StatementView()->FocusRecord(0);
    // A stored statement goes only with the delete right.
    EXPECT_FALSE(d->DeleteStatement());
    EXPECT_EQ(d->StatusText(), QString::fromUtf16(MissingDeleteRightText));
    // The right is checked before the question, so the user is not asked about something he may
    // not do.
    EXPECT_TRUE(questions.isEmpty());
    d->SetCanDelete(true);
    ASSERT_TRUE(d->DeleteStatement());
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("Usunąć oświadczenie od %1? Rachunki robocze zostaną przeliczone.").arg(DateText(QDate(2025, 6, 1)))});
    EXPECT_EQ(Repo->GetStatements(jan.Id).size(), 1);
}

TEST_F(PersonWindows, StatementDialogReadsWhatTheUserChoseAndRefusesBadInput)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    // A statement without an id makes the dialog a new one, as its title shows. The stored
    // statement further down gets the other title.
    TPersonStatement s;
    s.PersonId = jan.Id;
    TfrmPersonStatement d(nullptr, Repo.get(), s, QStringLiteral("Jan Nowak"), QStringLiteral("kadry"), true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Nowe oświadczenie wykonawcy"));
    ShowActive(&d);
    SetEditDate(d.ValidFromEdit(), QDate(2025, 2, 1));
    d.Pit2Combo()->setCurrentIndex(1);
    d.EmployedCheck()->setChecked(true);
    // One character over the limit of 1000, so the limit itself is what is tested.
    d.NotesMemo()->setPlainText(QString(1001, u'x'));
    const QString before = Snapshot();
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Pole „Uwagi” może mieć najwyżej 1000 znaków - skróć tekst."));
    EXPECT_EQ(QApplication::focusWidget(), d.NotesMemo());
    EXPECT_EQ(Snapshot(), before);
    // The spaces at both ends are there to be trimmed, as the stored notes show.
    d.NotesMemo()->setPlainText(QStringLiteral("  PIT-2 od lutego  "));
    ASSERT_TRUE(d.Save());
    // Asks for the very day the statement starts, so this also shows that it is in force from its
    // first day.
    const TPersonStatement stored = Repo->StatementOn(jan.Id, QDate(2025, 2, 1));
    EXPECT_EQ(stored.Pit2, TPit2Fraction::p2Twelfth);
    EXPECT_TRUE(stored.EmployedMinWage);
    EXPECT_EQ(stored.Notes, QStringLiteral("PIT-2 od lutego"));

    TfrmPersonStatement readOnly(nullptr, Repo.get(), stored, QString(), QStringLiteral("gosc"), false);
    EXPECT_EQ(readOnly.windowTitle(), QStringLiteral("Oświadczenie wykonawcy"));
    EXPECT_FALSE(readOnly.ValidFromEdit()->isEnabled());
    EXPECT_EQ(readOnly.StatusText(), QStringLiteral("Tylko podgląd."));
    // Save refuses by itself when the dialog is read-only, and does not rely on the disabled
    // fields.
    EXPECT_FALSE(readOnly.Save());
}

TEST_F(PersonWindows, RegisterCountsFiltersAndSearchesAfterTheTypingPauses)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak", QDate(1990, 3, 4), 1111);
    TContractPerson ewa = MakePerson("Ewa", "Łukasik", QDate(1992, 5, 6), 2222);
    ewa.City = QStringLiteral("Kraków");
    Repo->SavePerson(ewa, QStringLiteral("kadry"));
    TContractPerson old = MakePerson("Adam", "Stary", QDate(1960, 1, 1), 3333);
    old.Active = false;
    Repo->SavePerson(old, QStringLiteral("kadry"));
    // Dated one day ahead, so that the register has a statement of Jan's which it must not show
    // yet.
    AddStatement(jan.Id, QDate::currentDate().addDays(1), [](TPersonStatement& s) { s.Student = true; });

    TfrmContractPersons w(nullptr, Repo.get(), Company, Access, {});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Wykonawcy umów"));
    // The first number counts the persons listed, and the one in brackets the whole company. Adam
    // is inactive, so 2 of 3 are listed until the inactive ones are shown.
    EXPECT_EQ(w.SummaryText(), QStringLiteral("Osób: 2 (wszystkich w firmie: 3)."));
    w.SetShowInactive(true);
    EXPECT_EQ(w.SummaryText(), QStringLiteral("Osób: 3 (wszystkich w firmie: 3)."));
    // A statement from tomorrow is not in force yet.
    const qsizetype janRow = TContractPersonArrayHelper::IndexOfId(w.Items(), jan.Id);
    // Column 5 sums up the statement in force today. Jan has none, so it must show the same text
    // as a default statement.
    EXPECT_EQ(w.View()->DisplayText(int(janRow), 5), TPersonStatementHelper::Summary(TPersonStatement()));

    struct Case { const char* search; QStringList names; };
    // The cases cover outer spaces, letter case including the Polish Ł, words in either order, the
    // city, and the digits 1111 that Jan was made with. The last one matches nobody and must give
    // an empty list.
    const Case cases[] = {
        {"  łUKA ", {QStringLiteral("Łukasik Ewa")}},
        {"nowak jan", {QStringLiteral("Nowak Jan")}},
        {"jan nowak", {QStringLiteral("Nowak Jan")}},
        {"kraków", {QStringLiteral("Łukasik Ewa")}},
        {"1111", {QStringLiteral("Nowak Jan")}},
        {"brak", {}},
    };
    for (const Case& c : cases) {
        // SetSearchText loads at once, so the items can be read right after it. Only typing into
        // the field waits for a pause.
        w.SetSearchText(QString::fromUtf8(c.search));
        QStringList names;
        for (const TContractPerson& p : w.Items())
            names << TContractPersonHelper::NameLastFirst(p);
        EXPECT_EQ(names, c.names) << c.search;
    }

    // Typing reloads once, after the pause, not on every keystroke.
    w.SetSearchText(QString());
    const int loads = w.LoadCount();
    TypeInto(w.SearchEdit(), QStringLiteral("Nowak"));
    EXPECT_EQ(w.LoadCount(), loads);
    EXPECT_TRUE(w.IsSearchPending());
    ASSERT_TRUE(WaitUntil([&] { return !w.IsSearchPending(); }));
    // Five letters typed and one load: each key puts the reload off again, and it runs once when
    // the typing stops.
    EXPECT_EQ(w.LoadCount(), loads + 1);
    ASSERT_EQ(w.Items().size(), 1);
    EXPECT_EQ(w.Items()[0].Id, jan.Id);
}

TEST_F(PersonWindows, RegisterAddsEditsAndDeletesThroughItsFunctions)
{
    TfrmContractPersons w(nullptr, Repo.get(), Company, Access, {}, QStringLiteral("Osoby (pracownicy i wykonawcy)"));
    EXPECT_EQ(w.SummaryText(), QStringLiteral("Osób: 0 (wszystkich w firmie: 0)."));
    EXPECT_EQ(w.findChild<TAppGrid*>()->View()->EmptyText, QStringLiteral("Brak osób - dodaj osobę przyciskiem „Dodaj”."));
    EXPECT_FALSE(w.EditButton()->isEnabled());
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    // Called directly, past the disabled button, the function must still refuse and say why.
    EXPECT_FALSE(w.EditPerson());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zaznacz osobę na liście."));

    // Stands in for the person dialog. It first checks what the register proposes for a new
    // person: its own company, PL as the country, and active.
    w.Editor = [&](TContractPerson& p) {
        EXPECT_EQ(p.CompanyId, CompanyId);
        EXPECT_EQ(p.CountryCode, QStringLiteral("PL"));
        EXPECT_TRUE(p.Active);
        TContractPerson made = MakePerson("Ewa", "Lis", QDate(1991, 2, 3), 2222);
        Repo->SavePerson(made, QStringLiteral("kadry"));
        // Hands the saved person back with his id, which the register needs to select the new row
        // and name him in its message.
        p = made;
        return true;
    };
    ASSERT_TRUE(w.AddPerson());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zapisano osobę Ewa Lis."));
    ASSERT_EQ(w.SelectedIndex(), 0);
    const qint32 ewaId = w.Items()[0].Id;

    // A person with a contract cannot be deleted: the storage's message, the list unchanged.
    AddContract(w.Items()[0], QStringLiteral("UZ/1/2025"));
    QStringList asked;
    w.Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    EXPECT_FALSE(w.DeletePerson());
    // The question comes before the attempt. The storage refuses only after the user has agreed.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć osobę Ewa Lis (z oświadczeniami)?")});
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_EQ(w.Items().size(), 1);

    const TContractPerson jan = AddPerson("Jan", "Nowak", QDate(1990, 3, 4), 1111);
    // Jan was added behind the window's back, so the list must be loaded again. The id passed
    // makes him the selected row, the one DeletePerson works on.
    w.LoadPersons(jan.Id);
    ASSERT_TRUE(w.DeletePerson());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Usunięto osobę Jan Nowak."));
    ASSERT_EQ(w.Items().size(), 1);
    EXPECT_EQ(w.Items()[0].Id, ewaId);
}

// A person who is neither an employee nor a contractor yet is a person: the
// new card says so, and once he has a kind it names it.
TEST_F(PersonWindows, ANewPersonsCardIsTitledByThePersonsKind)
{
    auto card = PersonDialog(NewContractPerson(CompanyId));
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Nowa osoba"));
    EXPECT_EQ(card->SubtitleLabel()->text(), QStringLiteral("Osoba - ") + Company.ShortName);
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1991, 2, 3), 2222);
    AddContract(ewa, QStringLiteral("UZ/1/2025"));
    auto stored = PersonDialog(ewa);
    // The caption is handed to the dialog through SetRole. With true and false it names the
    // contractor of civil contracts, and the title is the person's name instead of "Nowa osoba".
    stored->SetRole(TfrmContractPerson::RoleCaption(true, false));
    EXPECT_EQ(stored->windowTitle(), QStringLiteral("Ewa Lis"));
    EXPECT_EQ(stored->SubtitleLabel()->text(), QStringLiteral("Wykonawca umów zlecenia i o dzieło - ") + Company.ShortName);
}

TEST_F(PersonWindows, ReadOnlyUserOnlyLooks)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    TfrmContractPersons w(nullptr, Repo.get(), Company, ReadOnly, {});
    EXPECT_EQ(w.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    EXPECT_FALSE(w.AddPersonButton()->isEnabled());
    ASSERT_TRUE(w.SelectPerson(jan.Id));
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    // Editing stays enabled for a user without the right to change, because it is also the way to
    // open the card and look at it.
    EXPECT_TRUE(w.EditButton()->isEnabled());
    EXPECT_FALSE(w.AddPerson());

    auto d = PersonDialog(jan, false);
    // A read-only dialog has no save button at all, so SaveButton may be null and must be checked
    // before use.
    EXPECT_EQ(d->SaveButton(), nullptr);
    EXPECT_FALSE(d->LastNameEdit()->isEnabled());
    EXPECT_FALSE(d->AddStatementButton()->isEnabled());
    EXPECT_EQ(d->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    // Save is refused even when called directly, without a button.
    EXPECT_FALSE(d->Save());
}

}  // namespace
