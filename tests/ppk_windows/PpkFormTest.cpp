/*
 * Drives the PPK window and its two dialogs against the in-memory store and compares what they
 * display, save and refuse. The fixture fills the Store with one company, five people and an April
 * 2025 payroll item, and Form opens the window with the day fixed at 20 April 2025, so every
 * expected text can be worked out from those records. Modal steps are replaced by the window's
 * hooks: MemberEditor, SettingsEditor, Confirm and SaveFile. A test that changes the Store behind
 * an open window has to reload it, send a change notice or trigger an action that reads the data
 * again.
 */
#include "tests/common/WindowPictureCheck.h"
#include "tests/common/DataChangesDelivery.h"
#include "PpkFakeStore.h"

#include "base/uDateTexts.h"
#include "ppk/windows/uPpkDialogs.h"
#include "ppk/windows/uPpkForm.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Currency takes its fraction in ten-thousandths, hence the factor of 100: Pct(1, 50) becomes
// fromParts(1, 5000), that is 1.5, which the window prints as 1,5%.
Currency Pct(qint64 units, qint64 hundredths = 0) { return Currency::fromParts(units, hundredths * 100); }
// Uses the program's own date formatter, so the expected texts follow the application's date
// format.
QString D(int y, int m, int d) { return FormatAppDate(QDate(y, m, d)); }

// The id becomes the last digit of the Pesel, so it has to stay a single digit to give the usual
// 11 digits.
TContractPerson Person(qint32 id, QString first, QString last, QDate birth)
{
    TContractPerson p;
    p.Id = id;
    p.CompanyId = 1;
    p.FirstName = first;
    p.LastName = last;
    p.BirthDate = birth;
    p.Pesel = QStringLiteral("9001010002%1").arg(id);
    p.City = QStringLiteral("Łódź");
    p.PostalCode = QStringLiteral("90-001");
    p.HouseNumber = QStringLiteral("1");
    return p;
}

// Starts from the program's defaults for a new entry and sets the Id directly, as if the entry had
// been stored before. A null resign date means that there is no resignation.
TPpkMember Entry(qint32 id, qint32 person, QDate from, Currency basic, Currency extra = {}, QDate resign = {})
{
    TPpkMember m = NewPpkMember(1, person, from);
    m.Id = id;
    m.EmployeeBasic = basic;
    m.EmployeeExtra = extra;
    m.ResignDate = resign;
    return m;
}

class PpkFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any widget is built.
        InitializeAppUi();
        Store = std::make_shared<TPpkFakeStore>();
        Store->CompanyRecord.Id = 1;
        Store->CompanyRecord.ShortName = QStringLiteral("Piekarnia Łan");
        Store->CompanyRecord.Nip = QStringLiteral("5260001246");
        Store->CompanyRecord.Regon = QStringLiteral("012345678");
        Store->PersonList = {Person(1, QStringLiteral("Anna"), QStringLiteral("Żółć"), QDate(1990, 1, 1)),
                             Person(2, QStringLiteral("Jan"), QStringLiteral("Nowak"), QDate(1965, 5, 5)),
                             Person(3, QStringLiteral("Ewa"), QStringLiteral("Dzieło"), QDate(1990, 1, 1)),
                             Person(4, QStringLiteral("Piotr"), QStringLiteral("Zlecenie"), QDate(1960, 1, 1)),
                             Person(5, QStringLiteral("Olga"), QStringLiteral("Anulowana"), QDate(1990, 1, 1))};
        // No end date is set, so the employment is open; Jan's contract is a copy and inherits
        // that.
        TEmploymentContract anna;
        anna.PersonId = 1;
        anna.StartDate = QDate(2024, 12, 1);
        TEmploymentContract jan = anna;
        jan.PersonId = 2;
        jan.StartDate = QDate(2020, 1, 1);
        Store->ContractList = {anna, jan};
        TCivilContract work;
        work.PersonId = 3;
        work.Kind = TContractKind::ckSpecificWork;
        TCivilContract mandate;
        mandate.PersonId = 4;
        // Two people have civil contracts that must not make them participants: Ewa's is for
        // specific work and Olga's is cancelled. Piotr's, left at the default kind and status,
        // does.
        TCivilContract cancelled;
        cancelled.PersonId = 5;
        cancelled.Status = TContractStatus::cstCancelled;
        Store->CivilList = {work, mandate, cancelled};
        TPpkSettings s = NewPpkSettings(1, QDate(2024, 1, 1));
        s.Id = 1;
        s.Institution = QStringLiteral("Alfa TFI");
        s.Account = QStringLiteral("61109010140000071219812874");
        s.ContractNumber = QStringLiteral("PPK/1");
        s.FileFormat = pffCsv;
        s.EmployerExtra = Pct(0, 50);
        s.IncomeMoment = pimSameMonth;
        Store->Settings = {s};
        // On 20 April 2025 Anna has three entries: 9 is replaced by 10, 10 is in force and 11
        // starts in July. Jan's entry ends with his resignation of 10 February 2025.
        Store->Members = {Entry(9, 1, QDate(2025, 1, 1), Pct(1, 50)), Entry(10, 1, QDate(2025, 3, 5), Pct(2), Pct(1)),
                          Entry(11, 1, QDate(2025, 7, 1), Pct(2)),
                          Entry(12, 2, QDate(2024, 1, 1), Pct(2), {}, QDate(2025, 2, 10))};
        TPayrollItem item;
        item.Id = 70;
        item.PersonId = 1;
        item.PersonName = QStringLiteral("Żółć Anna");
        item.PayrollNumber = QStringLiteral("1/04/2025");
        item.PaymentDate = QDate(2025, 4, 10);
        item.PayrollStatus = prsApproved;
        // The amounts follow the rates in force on the payment day: of 5000, the employee pays 2%
        // = 100 and 1% = 50, the employer 1.5% = 75 and 0.5% = 25. Together they make the 250,00
        // zł that the month tests expect.
        item.PpkBase = Currency::fromInt(5000);
        item.PpkEmployee = Currency::fromInt(100);
        item.PpkEmployeeExtra = Currency::fromInt(50);
        item.PpkEmployer = Currency::fromInt(75);
        item.PpkEmployerExtra = Currency::fromInt(25);
        Store->Items = {item};
    }

    // The lists are already filled when this returns, so data that a test wants to see at the
    // start has to be put in the Store first.
    std::unique_ptr<TfrmPpk> Form(bool canEdit)
    {
        TPayrollAccess access;
        access.UserName = QStringLiteral("kadry");
        access.Payrolls = canEdit ? TUserPermissions{upView, upAdd, upEdit, upDelete} : TUserPermissions{upView};
        auto form = std::make_unique<TfrmPpk>(nullptr, Store, Store->CompanyRecord, access, Today);
        // The clock is set to the same day as Today, so nothing the window takes from it depends
        // on when the test runs.
        form->Clock = [] { return QDateTime(QDate(2025, 4, 20), QTime(9, 0)); };
        return form;
    }

    // Collects one column from top to bottom in the order displayed, which lets a test check the
    // texts and the sorting in one comparison.
    static QStringList Column(TAppGridView* view, int column)
    {
        QStringList texts;
        for (int r = 0; r < view->RecordCount(); ++r)
            texts << view->DisplayText(r, column);
        return texts;
    }

    const QDate Today = QDate(2025, 4, 20);
    std::shared_ptr<TPpkFakeStore> Store;
};

}  // namespace

TEST_F(PpkFormTest, ReadOnlyUserSeesButCannotChange)
{
    auto form = Form(false);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->AddMemberButton()->isEnabled());
    EXPECT_FALSE(form->AddSettingsButton()->isEnabled());
    // The edit and delete buttons are checked with a row focused, so the missing right is what
    // disables deleting, not a missing selection.
    ASSERT_TRUE(form->MemberView()->FocusRecord(0));
    EXPECT_TRUE(form->EditMemberButton()->isEnabled());
    EXPECT_FALSE(form->DeleteMemberButton()->isEnabled());
    EXPECT_TRUE(form->SaveFileButton()->isEnabled());
    // The editor opens (only showing the entry); closing it changes nothing.
    int opened = 0;
    // Stands in for the modal dialog; returning false means that it was closed without saving. The
    // counter proves that the editor was reached, since EditMember returns false either way.
    form->MemberEditor = [&](TPpkMember&) { ++opened; return false; };
    EXPECT_FALSE(form->EditMember());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(form->AddMember());
    EXPECT_FALSE(form->DeleteMember());
    EXPECT_EQ(Store->Members.size(), 4);

    // The dialogs show the data with disabled editors and only "Zamknij".
    TfrmPpkSettings settings(nullptr, Store, Store->Settings[0], QStringLiteral("kadry"), false);
    EXPECT_FALSE(settings.InstitutionEdit()->isEnabled());
    EXPECT_FALSE(settings.EmployerExtraEdit()->isEnabled());
    EXPECT_EQ(settings.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(settings.Save());
    QStringList captions;
    // The dialog has no accessor for its buttons here, so they are found by type and told apart by
    // caption.
    for (QPushButton* b : settings.findChildren<QPushButton*>())
        captions << b->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Zamknij")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Zapisz")));
    TfrmPpkMember member(nullptr, Store, Store->CompanyRecord, Store->Members[0], QStringLiteral("kadry"), false, Today);
    EXPECT_FALSE(member.PersonCombo()->isEnabled());
    EXPECT_FALSE(member.EmployerExtraEdit()->isEnabled());
}

TEST_F(PpkFormTest, ParticipantsAndTheirState)
{
    auto form = Form(true);
    EXPECT_TRUE(form->StatusText().isEmpty());
    ASSERT_EQ(form->MemberView()->RecordCount(), 4);
    // Rows by DateFrom: Jan 2024, Anna January, Anna March, Anna July.
    EXPECT_EQ(Column(form->MemberView(), 7),
              (QStringList{QStringLiteral("rezygnacja od %1; ponowne wpłaty od %2").arg(D(2025, 2, 1), D(2027, 4, 1)),
                           QStringLiteral("wpis wcześniejszy"),
                           QStringLiteral("wpłaty: pracownik 2% + 1%, pracodawca 1,5% + 0,5%"),
                           QStringLiteral("od ") + D(2025, 7, 1)}));

    struct Row { const char* name; TPpkRates rates; TPpkMember member; QString text; };
    // The 2% prints as the employee's rate and the 1.5% as the employer's. The additional rates
    // are left at zero, and the expected texts leave them out instead of adding "+ 0%".
    TPpkRates plain{true, 1, 1, Pct(2), {}, Pct(1, 50), {}, false};
    TPpkRates again = plain;
    again.Reenrolled = true;
    // StateText is called directly with made-up rates, which reaches states the fixture's people
    // aren't in. The last row is a boundary: a resignation dated 1 March 2027 is too late for the
    // renewal of April 2027 and waits until 1 April 2031.
    const Row rows[] = {
        {"no additional rates", plain, Entry(1, 1, QDate(2025, 1, 1), Pct(2)),
         QStringLiteral("wpłaty: pracownik 2%, pracodawca 1,5%")},
        {"re-enrolled", again, Entry(1, 1, QDate(2025, 1, 1), Pct(2)),
         QStringLiteral("wpłaty: pracownik 2%, pracodawca 1,5% (ponowne wpłaty z mocy ustawy)")},
        {"not yet", {}, Entry(1, 1, QDate(2025, 5, 1), Pct(2)), QStringLiteral("od ") + D(2025, 5, 1)},
        {"nothing due", {}, Entry(1, 1, QDate(2025, 1, 1), Pct(2)), QStringLiteral("bez wpłat")},
        {"resigned 1 March 2027", {}, Entry(1, 1, QDate(2025, 1, 1), Pct(2), {}, QDate(2027, 3, 1)),
         QStringLiteral("rezygnacja od %1; ponowne wpłaty od %2").arg(D(2027, 3, 1), D(2031, 4, 1))},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TfrmPpk::StateText(r.rates, r.member, Today), r.text) << r.name;

    // A leaver: her contract ended before today, and her contributions with it.
    Store->ContractList[0].EndDate = QDate(2025, 3, 31);
    // The Store sends no notice of a direct change, so the window has to be told to read it again.
    // Row 2 is Anna's March entry, the one in force.
    form->LoadAll();
    EXPECT_EQ(Column(form->MemberView(), 7).value(2),
              QStringLiteral("zatrudnienie zakończone %1 - bez dalszych wpłat").arg(D(2025, 3, 31)));
    // Hired again later: not a leaver.
    TEmploymentContract again2 = Store->ContractList[0];
    // The ended contract stays in the list and the new one starts the day after it. The state must
    // therefore look at all of a person's contracts, not stop at the first that has ended.
    again2.StartDate = QDate(2025, 4, 1);
    again2.EndDate = QDate();
    Store->ContractList << again2;
    form->LoadAll();
    EXPECT_EQ(Column(form->MemberView(), 7).value(2), QStringLiteral("wpłaty: pracownik 2% + 1%, pracodawca 1,5% + 0,5%"));
}

TEST_F(PpkFormTest, AddEditAndDeleteParticipants)
{
    auto form = Form(true);
    // The checks inside the hook cover what the window proposes for a new entry: today, 2% and no
    // person. The hook then has to save by itself, and the save fills in the Id and the name that
    // the status text needs.
    form->MemberEditor = [&](TPpkMember& m) {
        EXPECT_EQ(m.DateFrom, Today);
        EXPECT_EQ(m.EmployeeBasic, Pct(2));
        EXPECT_EQ(m.PersonId, 0);
        m.PersonId = 4;
        Store->SavePpkMember(m, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(form->AddMember());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano wpis PPK: Zlecenie Piotr od %1.").arg(D(2025, 4, 20)));
    // The new entry of 20 April sorts between Anna's March and July entries, so the window has to
    // find it again after the reload rather than take the last row.
    const int added = form->SelectedMemberIndex();
    ASSERT_GE(added, 0);
    EXPECT_EQ(form->Members()[added].PersonId, 4);

    // Edit keeps the focused row.
    form->MemberEditor = [&](TPpkMember& m) {
        m.Notes = QStringLiteral("zmiana");
        Store->SavePpkMember(m, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(form->EditMember());
    EXPECT_EQ(form->Members()[form->SelectedMemberIndex()].Notes, QStringLiteral("zmiana"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano wpis PPK: Zlecenie Piotr."));

    // "No" changes nothing; a refusal shows in the error colour; "Yes" deletes.
    QString asked;
    // Replaces the question box and keeps its text, so that the wording can be checked as well as
    // the effect of the answer.
    form->Confirm = [&](const QString& q) { asked = q; return false; };
    EXPECT_FALSE(form->DeleteMember());
    EXPECT_EQ(asked, QStringLiteral("Usunąć wpis PPK: Zlecenie Piotr od %1?").arg(D(2025, 4, 20)));
    EXPECT_EQ(Store->Members.size(), 5);
    form->Confirm = [](const QString&) { return true; };
    // The fake store throws this text as EPayrollError; the window is expected to catch it and
    // display it unchanged.
    Store->DeleteRefusal = QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac.");
    EXPECT_FALSE(form->DeleteMember());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), Store->DeleteRefusal);
    Store->DeleteRefusal.clear();
    EXPECT_TRUE(form->DeleteMember());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto wpis PPK."));
    EXPECT_EQ(form->Members().size(), 4);

    // Both the grid's focus and the tree's current index are cleared. The checks below apply if
    // the grid then reports no selected row.
    form->MemberView()->FocusRecord(-1);
    form->MemberView()->Tree()->setCurrentIndex(QModelIndex());
    if (form->SelectedMemberIndex() < 0) {
        EXPECT_FALSE(form->EditMember());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz wpis uczestnika na liście."));
        EXPECT_TRUE(form->StatusIsError());
    }
}

TEST_F(PpkFormTest, SettingsAndNotices)
{
    auto form = Form(true);
    ASSERT_EQ(form->SettingsView()->RecordCount(), 1);
    EXPECT_EQ(form->SettingsView()->DisplayText(0, 5), TPpkIncomeMomentHelper::Caption(pimSameMonth));
    // A new entry proposes the institution, account, rate and income moment in
    // force, not the contract number or the file format.
    form->SettingsEditor = [&](TPpkSettings& s) {
        EXPECT_EQ(s.Institution, QStringLiteral("Alfa TFI"));
        EXPECT_EQ(s.Account, QStringLiteral("61109010140000071219812874"));
        EXPECT_EQ(s.EmployerExtra, Pct(0, 50));
        EXPECT_EQ(s.IncomeMoment, pimSameMonth);
        EXPECT_TRUE(s.ContractNumber.isEmpty());
        EXPECT_EQ(s.FileFormat, pffXml);
        Store->SavePpkSettings(s, QStringLiteral("kadry"));
        return true;
    };
    ASSERT_TRUE(form->AddSettings());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano ustawienia PPK od %1.").arg(D(2025, 4, 20)));
    EXPECT_EQ(form->Settings()[form->SelectedSettingsIndex()].ValidFrom, Today);

    // Notices: Jan's re-enrolment on request (55 by 1 April 2027) and Piotr,
    // a contractor, has no employment contract here.
    const QStringList people = Column(form->NoticeView(), 1);
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people[0], QStringLiteral("Nowak Jan"));
    EXPECT_EQ(form->NoticeView()->DisplayText(0, 2), QStringLiteral("Ponowne wpłaty na wniosek"));
    // Both entries are changed, because the one added above has taken over the account number. The
    // notice about the company is then expected in the first row, above the one about Jan.
    for (TPpkSettings& x : Store->Settings)
        x.Account.clear();
    form->LoadNotices();
    EXPECT_EQ(form->NoticeView()->DisplayText(0, 1), QStringLiteral("Firma"));
}

TEST_F(PpkFormTest, MonthTabAndFiles)
{
    auto form = Form(false);  // the file buttons work without the edit right
    EXPECT_EQ(form->SelectedYear(), 2025);
    EXPECT_EQ(form->SelectedMonth(), 4);
    ASSERT_EQ(form->MonthView()->RecordCount(), 1);
    EXPECT_EQ(form->MonthView()->DisplayText(0, 4), QStringLiteral("zatwierdzona"));
    EXPECT_TRUE(form->MonthSummary()->text().startsWith(
        QStringLiteral("Wpłaty z wynagrodzeń wypłaconych w kwiecień 2025 (listy zatwierdzone) - Alfa TFI: 250,00 zł")));

    QTemporaryDir dir;
    QStringList saved;
    // Writes into the temporary folder in place of a file dialog. The order of the names in the
    // list is the order in which the window saved the files.
    form->SaveFile = [&](const QString& name, const QByteArray& content) {
        saved << name;
        WritePpkFile(dir.filePath(name), content);
        return true;
    };
    ASSERT_TRUE(form->SaveMonthFile());
    // The name is built from the month and the institution, with the space in "Alfa TFI" turned
    // into an underscore.
    EXPECT_EQ(saved, QStringList{QStringLiteral("PPK_skladka_2025-04_Alfa_TFI.csv")});
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik wpłat PPK (wypłaty w kwiecień 2025): Alfa TFI - "
                                                 "uczestników 1, razem 250,00 zł."));
    EXPECT_FALSE(form->StatusIsError());

    // March: Anna's entry of 5 March registers her with two rate declarations
    // in a companion file.
    form->SetMonth(2025, 3);
    EXPECT_EQ(form->SelectedMonth(), 3);
    // The fake store hands out the April item whatever the month, so the empty result shows that
    // items are picked by their payment date.
    EXPECT_EQ(form->MonthSummary()->text(), QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w marzec 2025."));
    EXPECT_FALSE(form->SaveMonthFile());
    EXPECT_TRUE(form->StatusIsError());
    // Without this the April file name would still be in the list compared below.
    saved.clear();
    // Anna's first entry with contributions is January's: nobody registers in March.
    EXPECT_FALSE(form->SaveRegistrationFile());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Brak uczestników z umową o prowadzenie PPK")));
    form->SetMonth(2025, 1);
    ASSERT_TRUE(form->SaveRegistrationFile());
    EXPECT_EQ(saved, (QStringList{QStringLiteral("PPK_rejestracja_2025-01_Alfa_TFI.csv"),
                                  QStringLiteral("PPK_rejestracja_deklaracje_2025-01_Alfa_TFI.csv")}));
    form->SetMonth(2030, 2);  // a year outside the list is appended
    EXPECT_EQ(form->SelectedYear(), 2030);
}

TEST_F(PpkFormTest, ParticipantDialog)
{
    // Person 0 stands for "not chosen yet", which is why the combo box has no selection and the
    // state text is empty.
    TPpkMember fresh = NewPpkMember(1, 0, Today);
    TfrmPpkMember dialog(nullptr, Store, Store->CompanyRecord, fresh, QStringLiteral("kadry"), true, Today);
    // Employees and the active mandate; neither specific work nor a cancelled mandate.
    QStringList offered;
    for (const TContractPerson& p : dialog.Persons())
        offered << p.LastName;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Żółć"), QStringLiteral("Nowak"), QStringLiteral("Zlecenie")}));
    EXPECT_EQ(dialog.PersonCombo()->currentIndex(), -1);
    EXPECT_TRUE(dialog.StateLabel()->text().isEmpty());
    EXPECT_FALSE(dialog.EmployerExtraEdit()->isEnabled());

    // The index counts the offered people, not their Ids: Ewa is left out, so Piotr with Id 4 is
    // at index 2. Choosing a person refreshes the state text by itself, while the dates below are
    // followed by a call to UpdateState.
    dialog.PersonCombo()->setCurrentIndex(2);  // Piotr, born 1960
    EXPECT_EQ(dialog.StateLabel()->text(),
              QStringLiteral("Pracownik ma ukończone 55 lat - zapis tylko na jego wniosek (art. 15 ust. 2)."));
    // The resignation falls in the month in which the entry starts, 20 and 25 April 2025.
    // Contributions end with the month before the declaration, so none remain, and the note about
    // the age of 55 goes too.
    dialog.ResignDateEdit()->SetDate(QDate(2025, 4, 25));
    dialog.UpdateState();
    EXPECT_TRUE(dialog.StateLabel()->text().startsWith(QStringLiteral("Wpis bez wpłat (deklaracja rezygnacji).")));
    EXPECT_FALSE(dialog.StateLabel()->text().contains(QStringLiteral("zapis tylko na jego wniosek")));

    dialog.PersonCombo()->setCurrentIndex(0);  // Anna
    // With a start of 1 January and a resignation of 10 May 2024, contributions cover January to
    // April. The next renewal is 1 April 2027, and the information is due by the last day of
    // February 2027.
    dialog.ResignDateEdit()->SetDate(QDate(2024, 5, 10));
    dialog.DateFromEdit()->SetDate(QDate(2024, 1, 1));
    dialog.UpdateState();
    EXPECT_EQ(dialog.StateLabel()->text(),
              QStringLiteral("Wpłaty od %1 do końca miesiąca przed deklaracją (%2). Ponowne wpłaty z mocy ustawy od %3 "
                             "(informacja do %4 - art. 23 ust. 5-6).")
                  .arg(D(2024, 1, 1), D(2024, 5, 10), D(2027, 4, 1), D(2027, 2, 28)));

    // An own employer rate left in the edit is saved as 0 once unticked.
    dialog.EmployerOwnCheck()->setChecked(true);
    // Ticking the box enables the edit, and unticking disables it without relying on the edit
    // being emptied.
    EXPECT_TRUE(dialog.EmployerExtraEdit()->isEnabled());
    dialog.EmployerExtraEdit()->SetValue(Pct(1));
    dialog.EmployerOwnCheck()->setChecked(false);
    EXPECT_FALSE(dialog.EmployerExtraEdit()->isEnabled());
    EXPECT_TRUE(dialog.ReadMember().EmployerExtra.isZero());

    // Invalid input stays in the dialog with the validation's message.
    dialog.EmployeeBasicEdit()->SetValue(Pct(3));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Wpłata podstawowa pracownika")));
    dialog.EmployeeBasicEdit()->Clear();  // empty reads as 0, which the validation judges
    EXPECT_TRUE(dialog.ReadMember().EmployeeBasic.isZero());
    dialog.EmployeeBasicEdit()->SetValue(Pct(2));
    // The entry now has Anna, valid dates and 2%. The Id and the name come back from the store's
    // read after the save, so both prove that the dialog keeps the stored record and not its own
    // input.
    ASSERT_TRUE(dialog.Save());
    EXPECT_NE(dialog.Member().Id, 0);
    EXPECT_EQ(dialog.Member().PersonName, QStringLiteral("Żółć Anna"));
}

TEST_F(PpkFormTest, SettingsDialogKeepsTheUserInputOnARefusal)
{
    TPpkSettings s = NewPpkSettings(1, QDate(2024, 1, 1));  // the day of the stored entry
    TfrmPpkSettings dialog(nullptr, Store, s, QStringLiteral("kadry"), true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nowe ustawienia PPK"));
    // The missing institution is reported before the occupied day, because the store validates an
    // entry before it looks for another one of the same date.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj instytucję finansową (umowa o zarządzanie PPK)."));
    dialog.InstitutionEdit()->setText(QStringLiteral(" Beta PTE "));
    dialog.AccountEdit()->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    dialog.FileFormatCombo()->setCurrentIndex(1);
    dialog.IncomeMomentCombo()->setCurrentIndex(1);
    dialog.EmployerExtraEdit()->SetValue(Pct(1, 25));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe."));
    // The spaces are still there: normalising works on a copy, so a refused save must not rewrite
    // what the user typed. After the successful save below they are gone from the stored
    // institution and account.
    EXPECT_EQ(dialog.InstitutionEdit()->text(), QStringLiteral(" Beta PTE "));
    dialog.ValidFromEdit()->SetDate(QDate(2025, 5, 1));
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(dialog.Settings().Institution, QStringLiteral("Beta PTE"));
    EXPECT_EQ(dialog.Settings().Account, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(dialog.Settings().FileFormat, pffCsv);
    EXPECT_EQ(dialog.Settings().IncomeMoment, pimSameMonth);
    EXPECT_EQ(dialog.Settings().EmployerExtra, Pct(1, 25));
}

TEST_F(PpkFormTest, Screenshots)
{
    // Renders the window's tabs and both dialogs; pictures are saved when
    // PELVO_SCREENSHOT_DIR names a folder (run under xvfb-run).
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    auto save = [&](QWidget* w, const QString& name) {
        w->show();
        // Lets the event loop run for a moment, so that the window is laid out and painted before
        // it is grabbed.
        QTest::qWait(80);
        const QPixmap pm = TestPictures::GrabChecked(w, name);
        // The picture is taken and checked on every run; the variable decides just whether it is
        // also written to disk.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(dir + u'/' + name + QStringLiteral(".png"));
        }
    };
    auto form = Form(false);
    // The names follow the order of the tabs, since the loop uses the position in this list as the
    // tab index.
    const QStringList names{QStringLiteral("ppk_uczestnicy"), QStringLiteral("ppk_wplaty"),
                            QStringLiteral("ppk_ostrzezenia"), QStringLiteral("ppk_ustawienia")};
    for (int i = 0; i < names.size(); ++i) {
        form->Tabs()->Tabs()->setCurrentIndex(i);
        save(form.get(), names[i]);
    }
    form->close();
    TfrmPpkSettings settings(nullptr, Store, Store->Settings[0], QStringLiteral("kadry"), true);
    save(&settings, QStringLiteral("ppk_ustawienia_dialog"));
    settings.close();
    // Read through GetPpkMembers, which fills in the person's name; the entries in Members don't
    // carry it. Person 2 is Jan, so the picture includes a resignation.
    TfrmPpkMember member(nullptr, Store, Store->CompanyRecord, Store->GetPpkMembers(1, 2)[0], QStringLiteral("kadry"),
                         true, Today);
    save(&member, QStringLiteral("ppk_uczestnik_dialog"));
    member.close();
}

TEST_F(PpkFormTest, AListApprovedElsewhereShowsAsApprovedWithoutRefresh)
{
    Store->Items[0].PayrollStatus = prsDraft;
    auto form = Form(true);
    ASSERT_EQ(form->MonthView()->RecordCount(), 1);
    EXPECT_EQ(form->MonthView()->DisplayText(0, 4), QStringLiteral("robocza"));
    // The list is approved in the payroll lists window, which tells the
    // program that payroll lists changed.
    Store->Items[0].PayrollStatus = prsApproved;
    form->show();  // a window nobody sees reads its data when it is shown
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    // Delivers the waiting notice at once, so the grid can be checked on the next line without
    // waiting for the event loop.
    DeliverPendingDataChanges();
    EXPECT_EQ(form->MonthView()->DisplayText(0, 4), QStringLiteral("zatwierdzona"));
}

TEST_F(PpkFormTest, MonthFileIsOfTheListsStoredAtTheClick)
{
    // A copy, so the items survive the clearing of the Store and can be put back while the window
    // is open.
    const TPayrollItems approved = Store->Items;
    Store->Items.clear();
    auto form = Form(true);
    EXPECT_EQ(form->MonthView()->RecordCount(), 0);
    // The April list approved on another workstation: no notice reaches the
    // window, and the file still holds it.
    Store->Items = approved;
    QStringList saved;
    form->SaveFile = [&](const QString& name, const QByteArray&) {
        saved << name;
        return true;
    };
    // Saving has to read the Store again instead of using the empty table on the screen. It also
    // refreshes the table, and the status tells the user that the month changed since it was
    // displayed.
    ASSERT_TRUE(form->SaveMonthFile()) << form->StatusText().toStdString();
    EXPECT_EQ(saved, QStringList{QStringLiteral("PPK_skladka_2025-04_Alfa_TFI.csv")});
    EXPECT_EQ(form->MonthView()->RecordCount(), 1);
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Zapisano plik wpłat PPK (wypłaty w kwiecień 2025): Alfa TFI - uczestników 1, razem 250,00 "
                             "zł. Wpłaty miesiąca zmieniły się od wyświetlenia - tabela pokazuje ich stan bieżący, według "
                             "którego powstał plik."));
    EXPECT_FALSE(form->StatusIsError());
}
