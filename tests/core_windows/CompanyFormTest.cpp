/*
 * Drives the company dialog through its edits and buttons and checks the status line and the
 * stored record. The usual path is Initialize with a company and a repository, typing, Save, then
 * StatusText and StatusIsError, and FindById to see what reached the database. The fixture's
 * Companies repository is shared by the steps of a test. Tests of Execute register their clicks
 * first, because the call does not return before the dialog closes. Expected messages are compared
 * in full, so a change of wording in the form or in the company rules shows up here.
 */
#include "CoreWindowsTestSupport.h"
#include "core/windows/uCompanyForm.h"
#include "ui/uAppEditors.h"
#include "ui/uAppLayout.h"
#include "ui/uAppTheme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reads captions and hidden fields from the layout item around a control, since the label belongs
// to that item and not to the edit.
class CompanyFormTest : public CoreWindowsTest {
protected:
    static QString Caption(QWidget* control) { return LayoutItemOf(control)->Caption(); }
    // Asks isHidden and not for visibility, because the tests also use it on dialogs that were
    // never shown.
    static bool ItemShown(QWidget* control) { return !LayoutItemOf(control)->isHidden(); }
    // A business company typed in a fresh dialog.
    static void TypeBusiness(TfrmCompany& form, const QString& shortName, const QString& nip)
    {
        form.edShortName->setText(shortName);
        form.edName->setText(shortName + QStringLiteral(" sp. z o.o."));
        form.edNip->setText(nip);
    }
};

}  // namespace

TEST_F(CompanyFormTest, NewAndStoredCompaniesShowTheirKind)
{
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Firma"));
    EXPECT_EQ(form.TitleLabel()->text(), QStringLiteral("Nowa firma"));
    EXPECT_EQ(form.cbKind->currentIndex(), 0);
    EXPECT_TRUE(form.cbKind->isEnabled());
    EXPECT_EQ(form.cbKind->count(), 2);
    EXPECT_EQ(form.cbKind->itemText(1), S(u"Ewidencja przychodów (bez rozliczeń z US)"));
    for (QLineEdit* e : form.findChildren<QLineEdit*>()) {
        // Date and number editors contain a line edit of their own, which findChildren returns
        // too. They are left out here, and the dates are checked by IsEmpty below.
        if (!e->parent()->inherits("QAbstractSpinBox")) {
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        }
    }
    EXPECT_TRUE(form.deBirthDate->IsEmpty());
    EXPECT_TRUE(form.deStartDate->IsEmpty());
    EXPECT_EQ(Caption(form.edNip), QStringLiteral("NIP:"));
    EXPECT_EQ(Caption(form.edEmail), QStringLiteral("E-mail:"));
    EXPECT_TRUE(ItemShown(form.edBdo));
    // The button appears just when a registry lookup has been set, and this form has none.
    EXPECT_FALSE(ItemShown(form.btnFetchRegistry));
    EXPECT_TRUE(form.StatusText().isEmpty());

    TCompany stored = StoreRevenue(S(u"Kwiaciarnia Róża"), QStringLiteral("roza@example.pl"));
    stored.Nip = QStringLiteral("1234563218");
    Companies->Save(stored);
    // The same dialog is filled a second time, so what the new company left behind must be
    // replaced: the title, the kind, the captions and the shown fields.
    form.Initialize(stored, Companies.get());
    EXPECT_EQ(form.TitleLabel()->text(), S(u"Firma Kwiaciarnia Róża"));
    // The kind can be chosen for a new company but is locked once the company is stored.
    EXPECT_FALSE(form.cbKind->isEnabled());
    EXPECT_EQ(form.cbKind->currentIndex(), 1);
    // Stored as ten digits, shown in groups: 1234563218 becomes 123-456-32-18.
    EXPECT_EQ(form.edNip->text(), QStringLiteral("123-456-32-18"));
    // The kind turns the requirements round: revenue records need an e-mail and may lack a NIP,
    // and the BDO field disappears.
    EXPECT_EQ(Caption(form.edNip), QStringLiteral("NIP (opcjonalnie):"));
    EXPECT_EQ(Caption(form.edEmail), QStringLiteral("E-mail (wymagany):"));
    EXPECT_FALSE(ItemShown(form.edBdo));
}

TEST_F(CompanyFormTest, RevenueRecordsDropATypedBdoNumber)
{
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    form.edShortName->setText(QStringLiteral("Sklep"));
    form.edName->setText(QStringLiteral("Sklep Anna Nowak"));
    form.edBdo->setText(QStringLiteral("000012345"));
    form.edEmail->setText(QStringLiteral(" Anna.Nowak@Example.PL "));
    // The switch hides the BDO field but keeps its text; the number is dropped from the record at
    // the save, as the empty Bdo read back shows.
    form.cbKind->setCurrentIndex(1);
    EXPECT_FALSE(ItemShown(form.edBdo));
    EXPECT_EQ(form.edBdo->text(), QStringLiteral("000012345"));  // kept should the user switch back
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), S(u"Zapisano firmę."));
    EXPECT_FALSE(form.StatusIsError());
    TCompany back;
    ASSERT_TRUE(Companies->FindById(form.Company().Id, back));
    EXPECT_EQ(back.Kind, ckRevenueRecords);
    EXPECT_TRUE(back.Bdo.isEmpty());
    EXPECT_EQ(back.Email, QStringLiteral("anna.nowak@example.pl"));
    // Date fields left empty come back as invalid dates, not as some default day.
    EXPECT_FALSE(back.BirthDate.isValid());
    EXPECT_FALSE(back.StartDate.isValid());
}

TEST_F(CompanyFormTest, RefusalsNameTheFieldAndKeepTheEntries)
{
    // One refusal: type spoils a single field of a company that is otherwise valid, so the message
    // can come from that field alone. The widget is looked up by a function because each row gets
    // a new form.
    struct Row {
        const char* name;
        std::function<void(TfrmCompany&)> type;
        QString message;
        std::function<QWidget*(TfrmCompany&)> focused;
    };
    // Taken from the current date, so the row stays in the future whenever the test runs.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // Lengths are counted in UTF-16 units. 99 letters and an emoji look like 100 characters, but
    // the emoji takes two units, which makes 101. The phone loses its blanks before it is
    // measured: "+48 600 100 200 300 45" keeps 17 characters, one more than allowed. The rows of
    // 101 and 513 characters are likewise just one past their limits.
    const Row rows[] = {
        {"no short name", [](TfrmCompany& f) { f.edShortName->setText(QStringLiteral("   ")); },
         S(u"Podaj skróconą nazwę firmy - pokazywana na liście firm."), [](TfrmCompany& f) { return f.edShortName; }},
        {"short name of 101 characters", [](TfrmCompany& f) { f.edShortName->setText(QString(101, u'x')); },
         S(u"Skrócona nazwa może mieć najwyżej 100 znaków."), [](TfrmCompany& f) { return f.edShortName; }},
        {"short name ending in an emoji past the limit",
         [](TfrmCompany& f) { f.edShortName->setText(QString(99, u'x') + S(u"😀")); },
         S(u"Skrócona nazwa może mieć najwyżej 100 znaków."), [](TfrmCompany& f) { return f.edShortName; }},
        {"full name of 513 characters", [](TfrmCompany& f) { f.edName->setText(QString(513, u'n')); },
         S(u"Nazwa może mieć najwyżej 512 znaków."), [](TfrmCompany& f) { return f.edName; }},
        {"NIP with a wrong check digit", [](TfrmCompany& f) { f.edNip->setText(QStringLiteral("PL 123-456-32-19")); },
         S(u"NIP 123-456-32-19 jest niepoprawny - sprawdź cyfry."), [](TfrmCompany& f) { return f.edNip; }},
        {"NIP of eleven digits", [](TfrmCompany& f) { f.edNip->setText(QStringLiteral("12345632180")); },
         S(u"NIP 12345632180 jest niepoprawny - sprawdź cyfry."), [](TfrmCompany& f) { return f.edNip; }},
        {"REGON with a wrong check digit", [](TfrmCompany& f) { f.edRegon->setText(QStringLiteral("123-456-786")); },
         S(u"REGON 123456786 jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry."),
         [](TfrmCompany& f) { return f.edRegon; }},
        {"BDO of letters", [](TfrmCompany& f) { f.edBdo->setText(QStringLiteral("BDO12345")); },
         S(u"Numer rejestrowy BDO BDO12345 jest niepoprawny - ma 9 cyfr (np. 000012345)."),
         [](TfrmCompany& f) { return f.edBdo; }},
        {"e-mail with a control character",
         [](TfrmCompany& f) { f.edEmail->setText(QStringLiteral("biuro@firma\t.pl")); },
         S(u"Adres e-mail jest niepoprawny."), [](TfrmCompany& f) { return f.edEmail; }},
        {"birth date tomorrow", [tomorrow](TfrmCompany& f) { f.deBirthDate->SetDate(tomorrow); },
         S(u"Data urodzenia jest niepoprawna."), [](TfrmCompany& f) { return f.deBirthDate; }},
        {"phone of 17 characters without blanks",
         [](TfrmCompany& f) { f.edPhone->setText(QStringLiteral("+48 600 100 200 300 45")); },
         S(u"Telefon bez spacji może mieć najwyżej 16 znaków."), [](TfrmCompany& f) { return f.edPhone; }},
        {"second correspondence line alone",
         [](TfrmCompany& f) { f.edCorrAddressLine2->setText(QStringLiteral("00-950 Warszawa")); },
         S(u"Uzupełnij pierwszą linię adresu do korespondencji (ulica i numer) albo usuń drugą."),
         [](TfrmCompany& f) { return f.edCorrAddressLine1; }},
    };
    for (const Row& r : rows) {
        TfrmCompany form;
        form.Initialize(NewCompany(ckBusiness), Companies.get());
        // A valid number: the first nine digits times the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 add up
        // to 118, and 118 mod 11 is 8, the last digit. The row ending in 9 therefore fails on its
        // check digit alone.
        TypeBusiness(form, QStringLiteral("Alfa"), QStringLiteral("1234563218"));
        // Runs after the valid entries, so it overrides one of them or fills a field they leave
        // empty.
        r.type(form);
        // Read after the row has typed, because some rows change the short name itself.
        const QString shortName = form.edShortName->text();
        form.show();
        EXPECT_FALSE(form.Save()) << r.name;
        EXPECT_EQ(form.StatusText().toStdString(), r.message.toStdString()) << r.name;
        EXPECT_TRUE(form.StatusIsError()) << r.name;
        // The form remembers which child was given the focus even when its window is not the
        // active one. In the last row that is the first address line, which has to be filled in,
        // and not the second, which was typed.
        EXPECT_EQ(form.focusWidget(), r.focused(form)) << r.name;
        EXPECT_EQ(form.edShortName->text(), shortName) << r.name;
        EXPECT_FALSE(form.Company().IsStored()) << r.name;
        form.close();
    }
    // Checked once after the loop: none of the refused forms may have left a company behind.
    EXPECT_EQ(Companies->CompanyCount(), 0);
}

TEST_F(CompanyFormTest, OddTextsAreStoredAsTyped)
{
    // Quotes, emoji, Polish letters, a tab and a line feed inside the texts:
    // only the outer blanks go, as the company rules clean every name.
    const QString shortName = S(u"\"Żółw\" 'Ąę' 😀 \\ % _ ; --");
    // Close to the limit of 512: the opening part takes 37 units, the emoji counting as two, and
    // the 470 letters bring it to 507.
    const QString name = S(u"Zakład \"Pod Żółwiem\"\tspółka 😀\nz o.o.") + QString(470, u'ł');
    const QString address = S(u"ul. O'Brien 7/9 — lok. 3 ✓");
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    form.edShortName->setText(QStringLiteral("  ") + shortName + QStringLiteral(" "));
    form.edName->setText(name);
    // The country prefix, the blank and the hyphens are removed before storing, which leaves
    // 5260250995.
    form.edNip->setText(QStringLiteral("PL 526-025-09-95"));
    form.edAddressLine1->setText(address);
    form.edFirstName->setText(S(u"Zoë"));
    // Today is the latest birth date accepted; the table of refusals above covers tomorrow.
    form.deBirthDate->SetDate(QDate::currentDate());
    // Guards the test's own data: a longer name would be refused for its length and the test would
    // say nothing about odd characters.
    ASSERT_LE(name.size(), 512);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    TCompany back;
    ASSERT_TRUE(Companies->FindById(form.Company().Id, back));
    EXPECT_EQ(back.ShortName, shortName);
    EXPECT_EQ(back.Name, name);
    EXPECT_EQ(back.Nip, QStringLiteral("5260250995"));
    EXPECT_EQ(back.AddressLine1, address);
    EXPECT_EQ(back.FirstName, S(u"Zoë"));
    EXPECT_EQ(back.BirthDate, QDate::currentDate());
    // The dialog shows the stored company again as the caller gets it.
    EXPECT_EQ(form.Company().ShortName, shortName);
    // The caller goes on with this record, so its version must be the stored one, or the next save
    // would look like a conflict.
    EXPECT_EQ(form.Company().Version, back.Version);
}

TEST_F(CompanyFormTest, RepositoryRefusalsShowInTheStatus)
{
    // Holds the NIP that the dialog then types with blanks. The two are compared by their digits,
    // so the different notation does not hide the duplicate, and the message names the company
    // that has it.
    StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    TypeBusiness(form, QStringLiteral("Beta"), QStringLiteral("123 456 32 18"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Firma z NIP 123-456-32-18 już istnieje (Alfa)."));
    EXPECT_TRUE(form.StatusIsError());
    // A refusal leaves the typed notation alone, so the user corrects their own entry.
    EXPECT_EQ(form.edNip->text(), QStringLiteral("123 456 32 18"));
    EXPECT_EQ(Companies->CompanyCount(), 1);
}

TEST_F(CompanyFormTest, AnotherUsersSaveMeanwhileIsAConflict)
{
    const TCompany stored = StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    TfrmCompany form;
    form.Initialize(stored, Companies.get());
    form.edPhone->setText(QStringLiteral("600100200"));

    // Another workstation changes the company after the dialog read it.
    auto other = Open();
    TCompanyRepository otherCompanies(other.get());
    // A copy of the same state the dialog has read. This one is saved first, which makes the
    // dialog's copy out of date.
    TCompany theirs = stored;
    theirs.ShortName = QStringLiteral("Alfa Plus");
    otherCompanies.Save(theirs);

    EXPECT_FALSE(form.Save());
    // The message gives the name as it is now in the database, Alfa Plus, although the dialog
    // still shows Alfa.
    EXPECT_EQ(form.StatusText(), S(u"Firmę Alfa Plus zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz "
                                   u"firmę ponownie i wprowadź zmiany jeszcze raz."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.edPhone->text(), QStringLiteral("600100200"));
    EXPECT_EQ(form.edShortName->text(), QStringLiteral("Alfa"));
    TCompany back;
    // The stored row holds the other user's change and nothing of the dialog's: the phone was not
    // written.
    ASSERT_TRUE(Companies->FindById(stored.Id, back));
    EXPECT_EQ(back.ShortName, QStringLiteral("Alfa Plus"));
    EXPECT_TRUE(back.Phone.isEmpty());
}

TEST_F(CompanyFormTest, WithoutRepositoryTheCompanyComesBackUnstored)
{
    TfrmCompany form;
    // Without a repository Save still cleans the entries and reports success, but the company gets
    // no id and nothing reaches the database.
    form.Initialize(NewCompany(ckBusiness), nullptr);
    // A valid number in spite of its look: the nine weights add up to 45, and 45 mod 11 is 1.
    TypeBusiness(form, QStringLiteral(" Gamma "), QStringLiteral("1111111111"));
    ASSERT_TRUE(form.Save());
    EXPECT_FALSE(form.Company().IsStored());
    EXPECT_EQ(form.Company().ShortName, QStringLiteral("Gamma"));
    EXPECT_EQ(Companies->CompanyCount(), 0);
}

TEST_F(CompanyFormTest, ExecuteHandsBackTheStoredCompanyOnlyWhenSaved)
{
    TCompany company = NewCompany(ckBusiness);
    // Registered before Execute, which blocks until the dialog is closed; the answer fills the
    // fields and clicks while the dialog is open.
    AnswerModal<TfrmCompany>([](TfrmCompany* f) {
        f->edShortName->setText(QStringLiteral("Delta"));
        f->edName->setText(QStringLiteral("Delta S.A."));
        f->edNip->setText(QStringLiteral("5251000000"));
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
    });
    ASSERT_TRUE(TfrmCompany::Execute(company, Companies.get()));
    // Execute writes the stored company back into the caller's variable, and the id above zero
    // proves that it was saved.
    EXPECT_GT(company.Id, 0);
    EXPECT_EQ(company.ShortName, QStringLiteral("Delta"));

    // A save refused keeps the dialog open; cancelling leaves the caller's
    // record as it was.
    const TCompany before = company;
    QString seen;
    AnswerModal<TfrmCompany>([&seen](TfrmCompany* f) {
        // With the digits 525100000 the weighted sum is 77 and 77 mod 11 is 0, so the 0 at the end
        // was right and the 1 is refused.
        f->edNip->setText(QStringLiteral("5251000001"));
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
        // Copied while the dialog is still open, as the form cannot be asked after Execute has
        // returned.
        seen = f->StatusText();
        EXPECT_TRUE(f->isVisible());
        // The refused save has left the dialog open, so without this click Execute would not
        // return.
        QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(TfrmCompany::Execute(company, Companies.get()));
    EXPECT_EQ(seen, S(u"NIP 525-100-00-01 jest niepoprawny - sprawdź cyfry."));
    EXPECT_EQ(company.Nip, before.Nip);
    EXPECT_EQ(company.Version, before.Version);
}

TEST_F(CompanyFormTest, RegistryLookupFillsTheFieldsWithoutStoring)
{
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    // With no lookup set the call is refused with a message and does not fail with an exception.
    EXPECT_FALSE(form.FetchFromRegistry());
    EXPECT_EQ(form.StatusText(), S(u"Pobieranie danych z rejestrów nie jest dostępne w tym programie."));

    QString askedNip;
    // Plays the registry with its three outcomes: an exception, false with a message, and true
    // with the fields filled in. What it writes into the company is what the form shows
    // afterwards.
    form.SetRegistryLookup([&askedNip](TCompany& c, QString& message) {
        askedNip = c.Nip;
        if (c.Nip == QStringLiteral("1111111111"))
            throw ECompanyError(QStringLiteral("Rejestr nie odpowiada."));
        if (c.Nip != QStringLiteral("1234563218")) {
            message = QStringLiteral("Nie znaleziono firmy o tym NIP.");
            return false;
        }
        c.Name = QStringLiteral("Alfa Sp. z o.o.");
        c.Regon = QStringLiteral("123456785");
        c.StartDate = QDate(2020, 5, 4);
        message = QStringLiteral("Pobrano dane z rejestrów.");
        return true;
    });
    EXPECT_TRUE(ItemShown(form.btnFetchRegistry));
    form.show();
    // The NIP is still empty, so the form asks for it and moves the focus there.
    EXPECT_FALSE(form.FetchFromRegistry());
    EXPECT_EQ(form.StatusText(), S(u"Wpisz NIP firmy - dane z rejestrów są pobierane po NIP."));
    EXPECT_EQ(form.focusWidget(), form.edNip);

    form.edShortName->setText(QStringLiteral("Alfa"));
    form.edNip->setText(QStringLiteral("PL1234563218"));
    EXPECT_TRUE(form.FetchFromRegistry());
    // The lookup receives the bare digits, although the field held the prefix PL.
    EXPECT_EQ(askedNip, QStringLiteral("1234563218"));
    EXPECT_EQ(form.StatusText(), S(u"Pobrano dane z rejestrów."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.edName->text(), QStringLiteral("Alfa Sp. z o.o."));
    // The fields are filled anew from the company after a success, so the NIP now appears in its
    // grouped form.
    EXPECT_EQ(form.edNip->text(), QStringLiteral("123-456-32-18"));
    EXPECT_EQ(form.deStartDate->Date(), QDate(2020, 5, 4));
    // The lookup did not touch the short name, so the one typed by the user stays.
    EXPECT_EQ(form.edShortName->text(), QStringLiteral("Alfa"));
    // Fetching just fills the dialog; storing is left to Save.
    EXPECT_EQ(Companies->CompanyCount(), 0);
    // No wait cursor may remain after a lookup. The same check is repeated after the lookup that
    // throws, where a missed restore would be easiest to overlook.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    form.edNip->setText(QStringLiteral("5260250995"));
    EXPECT_FALSE(form.FetchFromRegistry());
    EXPECT_EQ(form.StatusText(), S(u"Nie znaleziono firmy o tym NIP."));
    EXPECT_TRUE(form.StatusIsError());
    form.edNip->setText(QStringLiteral("1111111111"));
    EXPECT_FALSE(form.FetchFromRegistry());
    // The exception of the lookup does not leave the form: its text becomes the status.
    EXPECT_EQ(form.StatusText(), S(u"Rejestr nie odpowiada."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Neither failed lookup has touched the name filled in by the successful one.
    EXPECT_EQ(form.edName->text(), QStringLiteral("Alfa Sp. z o.o."));

    // An empty function takes the lookup away again, and its button is hidden with it.
    form.SetRegistryLookup({});
    EXPECT_FALSE(ItemShown(form.btnFetchRegistry));
}

TEST_F(CompanyFormTest, PastedTextIsNeverCut)
{
    // The edits have no length limit: what is pasted is what is checked.
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    // 600 letters and an emoji of two units make 602, more than the 512 allowed for the full name.
    const QString longText = QString(600, u'a') + S(u"😀");
    for (QLineEdit* e : {form.edShortName, form.edName, form.edEmail, form.edAddressLine1, form.edRegon,
                         form.edBdo, form.edPhone}) {
        e->clear();
        // Enters the text at the cursor as a paste does, where a length limit on the edit would
        // cut it silently. The shortened text could then pass the checks of Save and be stored
        // without a word to the user.
        e->insert(longText);
        EXPECT_EQ(e->text(), longText);
    }
}
