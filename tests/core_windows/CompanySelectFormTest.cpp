/*
 * Drives the company selection window over the SQLite register that the base fixture opens. A test
 * typically stores companies, may set the form's Filter or EditCompany hook, and calls Initialize
 * with the register and the id to focus; the filter has to be in place by then because that call
 * loads the list. It then acts through methods, keys or clicks and compares the grid, the info
 * label, the status line and the register. Where a modal window opens, AnswerModal is queued
 * first, since the opening call does not return until that window closes.
 */
#include "CoreWindowsTestSupport.h"
#include "core/windows/uCompanySelectForm.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CompanySelectFormTest : public CoreWindowsTest {
protected:
    // The texts of the listed rows, column by column, in display order.
    static QStringList Row(TfrmCompanySelect& form, int displayRow)
    {
        // A display row is a position in the filtered, sorted list, while DisplayText takes a
        // record number, so the row is translated first.
        const int record = form.tvCompanies->FilteredRecords().at(size_t(displayRow));
        QStringList cells;
        // Column 0 is hidden in this grid, so the cells start at 1: short name, identifier, kind.
        for (int c = 1; c < form.tvCompanies->ColumnCount(); ++c)
            cells << form.tvCompanies->DisplayText(record, c);
        return cells;
    }
    static qint32 FocusedId(TfrmCompanySelect& form)
    {
        // 0 stands for "nothing selected", which lets a test compare ids without handling the
        // empty case.
        TCompany c;
        return form.SelectedCompany(c) ? c.Id : 0;
    }
    static QColor InfoColor(TfrmCompanySelect& form) { return form.lblInfo->palette().color(QPalette::WindowText); }
    static void PressEnter(TfrmCompanySelect& form) { QTest::keyClick(form.tvCompanies->Tree(), Qt::Key_Return); }
};

}  // namespace

TEST_F(CompanySelectFormTest, EmptyDatabaseAsksForTheFirstCompany)
{
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    TfrmCompanySelect form;
    form.Initialize(Companies.get(), 0);
    form.show();
    EXPECT_EQ(form.windowTitle(), S(u"Wybór firmy"));
    EXPECT_EQ(GridRowCount(form.tvCompanies), 0);
    EXPECT_EQ(form.tvCompanies->EmptyText, S(u"Brak firm w bazie danych."));
    EXPECT_EQ(form.lblInfo->text(), S(u"Brak firm w bazie danych - dodaj pierwszą firmę przyciskiem „Nowa firma”."));
    // An empty database is a normal state and keeps the normal colour; a list emptied by the
    // filter is shown in the warning colour instead.
    EXPECT_EQ(InfoColor(form), NormalTextColor());
    EXPECT_FALSE(form.btnEdit->isEnabled());
    EXPECT_FALSE(form.btnSelect->isEnabled());
    // Enter is the shortcut for choosing a row. With no row it must leave the window open and
    // explain itself in the status line.
    PressEnter(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusText(), S(u"Dodaj firmę, aby rozpocząć pracę."));
    EXPECT_TRUE(form.StatusIsError());
    // No answer is queued for a modal window here, so EditSelected has to refuse before it opens
    // one.
    EXPECT_FALSE(form.EditSelected());
    EXPECT_EQ(form.StatusText(), S(u"Wybierz firmę z listy."));
}

TEST_F(CompanySelectFormTest, FilterHidesCompaniesAndSaysWhoGrantsAccess)
{
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    const TCompany beta = StoreBusiness(QStringLiteral("Beta"), QStringLiteral("5260250995"));
    TfrmCompanySelect form;
    // Refusing both companies leaves the grid as empty as an empty database would. HiddenCount
    // tells the two cases apart: 2 here, so the info speaks of missing access.
    form.Filter = [](const TCompany&) { return false; };
    form.Initialize(Companies.get(), beta.Id);
    EXPECT_TRUE(form.Companies().isEmpty());
    EXPECT_EQ(form.HiddenCount(), 2);
    EXPECT_EQ(form.lblInfo->text(), S(u"Nie masz dostępu do żadnej firmy z bazy danych - firmy przydziela administrator "
                                      u"w oknie użytkownika (zakładka „Firmy”)."));
    EXPECT_EQ(InfoColor(form), WarningTextColor());
    // The info follows the theme.
    SetAppThemeMode(TAppThemeMode::tmDark, false);
    // The expected colour is asked for again after the switch, so it is the dark theme's one; a
    // label that kept its earlier palette would fail wherever the two differ.
    EXPECT_EQ(InfoColor(form), WarningTextColor());
    SetAppThemeMode(TAppThemeMode::tmLight, false);

    // The list changes with the next LoadCompanies, not with the assignment. The lambda refers to
    // beta, which is declared before the form and so outlives it.
    form.Filter = [&beta](const TCompany& c) { return c.Id == beta.Id; };
    form.LoadCompanies(0);
    ASSERT_EQ(form.Companies().size(), 1);
    EXPECT_EQ(form.HiddenCount(), 1);
    // Id 0 matches no company, so the focus falls on the first listed row, which is Beta: two
    // stored, one hidden, one left.
    EXPECT_EQ(FocusedId(form), beta.Id);
}

TEST_F(CompanySelectFormTest, ListShowsIdentityAndKindAndFocusesTheChosenCompany)
{
    // The companies are stored in reverse of the expected order, so insertion order cannot pass
    // for sorting. The NIP with prefix and dashes and the mixed-case e-mail must come back in the
    // register's own form.
    const TCompany zeta = StoreBusiness(S(u"Żeta"), QStringLiteral("PL 526-025-09-95"));
    const TCompany roza = StoreRevenue(S(u"Kwiaciarnia Róża"), QStringLiteral("Roza@Example.pl"));
    const TCompany alfa = StoreBusiness(QStringLiteral("alfa"), QStringLiteral("1234563218"));
    TfrmCompanySelect form;
    // The chosen company lands in the middle row, so neither a default focus on the first row nor
    // one on the last would pass.
    form.Initialize(Companies.get(), roza.Id);
    ASSERT_EQ(GridRowCount(form.tvCompanies), 3);
    // Polish order of the short names, as the register gives them.
    EXPECT_EQ(Row(form, 0), QStringList({QStringLiteral("alfa"), QStringLiteral("NIP 123-456-32-18"),
                                          S(u"Działalność gospodarcza")}));
    EXPECT_EQ(Row(form, 1), QStringList({S(u"Kwiaciarnia Róża"), QStringLiteral("roza@example.pl"),
                                          S(u"Ewidencja przychodów (bez rozliczeń z US)")}));
    EXPECT_EQ(Row(form, 2), QStringList({S(u"Żeta"), QStringLiteral("NIP 526-025-09-95"), S(u"Działalność gospodarcza")}));
    EXPECT_FALSE(form.tvCompanies->IsColumnVisible(0));

    EXPECT_EQ(FocusedId(form), roza.Id);
    // A company with revenue records is identified by its e-mail, a business by its NIP; the kind
    // stands on the line above.
    EXPECT_EQ(form.lblInfo->text(), S(u"Ewidencja przychodów (bez rozliczeń z US)\r\nE-mail: roza@example.pl"));
    EXPECT_TRUE(form.btnEdit->isEnabled());
    EXPECT_TRUE(form.btnSelect->isEnabled());

    form.SelectById(alfa.Id);
    EXPECT_EQ(form.lblInfo->text(), S(u"Działalność gospodarcza\r\nNIP: 123-456-32-18"));
    // An id that is not listed leaves the first row focused.
    form.LoadCompanies(9999);
    EXPECT_EQ(FocusedId(form), alfa.Id);
    // Moving through the list updates the info.
    QTest::keyClick(form.tvCompanies->Tree(), Qt::Key_End);
    EXPECT_EQ(FocusedId(form), zeta.Id);
    EXPECT_EQ(form.lblInfo->text(), S(u"Działalność gospodarcza\r\nNIP: 526-025-09-95"));
}

TEST_F(CompanySelectFormTest, AddedCompanyIsListedAndFocusedWhateverTheFilter)
{
    const TCompany alfa = StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    TfrmCompanySelect form;
    // The filter admits Alfa alone, so the company added below would be refused by it and must be
    // listed for another reason: it was added in this window.
    form.Filter = [&alfa](const TCompany& c) { return c.Id == alfa.Id; };
    int edits = 0;
    // Takes the place of the company dialog. The hook stores the company itself and returns true,
    // or returns false for a cancelled edit; the counter makes the first call a cancel and the
    // second a save.
    form.EditCompany = [&](TCompany& c) {
        ++edits;
        EXPECT_FALSE(c.IsStored());
        EXPECT_EQ(c.Kind, ckBusiness);
        if (edits == 1)
            return false;  // cancelled
        // Quotes, Polish letters and a character outside the 16-bit range have to survive both the
        // database and the status text.
        c.ShortName = S(u"Nowa \"Spółka\" 😀");
        c.Name = QStringLiteral("Nowa");
        c.Nip = QStringLiteral("5251000000");
        Companies->Save(c);
        return true;
    };
    form.Initialize(Companies.get(), alfa.Id);

    EXPECT_FALSE(form.AddCompany());
    EXPECT_EQ(form.Companies().size(), 1);
    // A cancelled edit is no error and no success, so the status stays empty.
    EXPECT_TRUE(form.StatusText().isEmpty());

    QTest::mouseClick(form.btnNew, Qt::LeftButton);
    EXPECT_EQ(edits, 2);
    ASSERT_EQ(form.Companies().size(), 2);
    // Alfa passes the filter and the new company is exempt from it, which gives two listed and
    // none hidden.
    EXPECT_EQ(form.HiddenCount(), 0);
    TCompany focused;
    ASSERT_TRUE(form.SelectedCompany(focused));
    EXPECT_EQ(focused.ShortName, S(u"Nowa \"Spółka\" 😀"));
    EXPECT_EQ(form.StatusText(), S(u"Dodano firmę Nowa \"Spółka\" 😀."));
    EXPECT_FALSE(form.StatusIsError());
    // Still listed after a reload.
    form.LoadCompanies(alfa.Id);
    // The reload applies the filter again, so the form has to remember what was added in it.
    EXPECT_EQ(form.Companies().size(), 2);
}

TEST_F(CompanySelectFormTest, EditingReloadsTheListFromTheRepository)
{
    const TCompany alfa = StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    const TCompany beta = StoreBusiness(QStringLiteral("Beta"), QStringLiteral("5260250995"));
    TfrmCompanySelect form;
    // The hook receives the focused company. Renaming Beta to "Aaa Beta" moves it from the second
    // row to the first.
    form.EditCompany = [&](TCompany& c) {
        EXPECT_EQ(c.Id, beta.Id);
        c.ShortName = QStringLiteral("Aaa Beta");
        Companies->Save(c);
        return true;
    };
    form.Initialize(Companies.get(), beta.Id);
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), S(u"Zapisano firmę Aaa Beta."));
    // The focus follows the id, not the row number: Beta was in row 1 and is now in row 0.
    EXPECT_EQ(FocusedId(form), beta.Id);
    EXPECT_EQ(Row(form, 0).first(), QStringLiteral("Aaa Beta"));
    EXPECT_EQ(Row(form, 1).first(), QStringLiteral("Alfa"));
    EXPECT_EQ(form.Companies().at(1).Id, alfa.Id);
}

TEST_F(CompanySelectFormTest, ExecuteReturnsTheChosenCompanyOrLeavesItAlone)
{
    StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    const TCompany beta = StoreBusiness(QStringLiteral("Beta"), QStringLiteral("5260250995"));
    TCompany company;
    // The answer is queued before Execute, which blocks in its own event loop; the timer finds the
    // window from inside that loop. An unsaved company gives no id to focus, hence the first row.
    AnswerModal<TfrmCompanySelect>([&beta](TfrmCompanySelect* f) {
        EXPECT_EQ(FocusedId(*f), f->Companies().first().Id);
        f->SelectById(beta.Id);
        QTest::mouseClick(f->btnSelect, Qt::LeftButton);
    });
    ASSERT_TRUE(TfrmCompanySelect::Execute(Companies.get(), company));
    EXPECT_EQ(company.Id, beta.Id);
    EXPECT_EQ(company.ShortName, QStringLiteral("Beta"));

    // A double click on a row chooses it too.
    AnswerModal<TfrmCompanySelect>([](TfrmCompanySelect* f) {
        QTreeView* tree = f->tvCompanies->Tree();
        // Qt returns an empty rectangle for a cell in a hidden column, so the click needs column 1
        // to have a point to hit.
        const QModelIndex first = tree->model()->index(0, 1);
        // A real double click: a click, then the double click of the second press.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    });
    ASSERT_TRUE(TfrmCompanySelect::Execute(Companies.get(), company));
    // The variable held Beta on entry, so Alfa shows that the double click replaced it.
    EXPECT_EQ(company.ShortName, QStringLiteral("Alfa"));

    // Selecting Beta and then cancelling must leave the caller's company, now Alfa, as it was.
    const TCompany before = company;
    AnswerModal<TfrmCompanySelect>([&beta](TfrmCompanySelect* f) {
        f->SelectById(beta.Id);
        QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(TfrmCompanySelect::Execute(Companies.get(), company));
    EXPECT_EQ(company.Id, before.Id);
}

TEST_F(CompanySelectFormTest, NewCompanyGoesThroughTheCompanyDialogIntoTheRegister)
{
    // The default edit function opens the company dialog over the window's
    // repository: a refused NIP keeps it open, a good one stores and lists.
    TfrmCompanySelect form;
    form.Initialize(Companies.get(), 0);
    QString refused;
    AnswerModal<TfrmCompany>([&refused](TfrmCompany* f) {
        f->edShortName->setText(S(u"Łąka"));
        f->edName->setText(S(u"Łąka sp. z o.o."));
        // The last NIP digit is a checksum. The weights 6, 5, 7, 2, 3, 4, 5, 6, 7 over 123456321
        // give 118, and 118 mod 11 is 8, so ...3210 is refused and ...3218 passes.
        f->edNip->setText(QStringLiteral("1234563210"));
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
        // The message is copied between the two clicks, because the second save closes the dialog.
        refused = f->StatusText();
        f->edNip->setText(QStringLiteral("1234563218"));
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
    });
    ASSERT_TRUE(form.AddCompany());
    EXPECT_EQ(refused, S(u"NIP 123-456-32-10 jest niepoprawny - sprawdź cyfry."));
    // One company in the register means the refused attempt stored nothing.
    EXPECT_EQ(Companies->CompanyCount(), 1);
    ASSERT_EQ(form.Companies().size(), 1);
    EXPECT_EQ(form.Companies().first().Nip, QStringLiteral("1234563218"));
    EXPECT_EQ(form.StatusText(), S(u"Dodano firmę Łąka."));
    TCompany focused;
    EXPECT_TRUE(form.SelectedCompany(focused));
}

TEST_F(CompanySelectFormTest, ConflictFromTheCompanyDialogStaysInIt)
{
    // Another user saved the company after the list was read: the dialog
    // shows the register's conflict message and the list stays as it was.
    const TCompany alfa = StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    TfrmCompanySelect form;
    form.Initialize(Companies.get(), alfa.Id);
    // A second connection to the same file plays the other workstation. Its save makes the copy
    // held by the form stale.
    auto other = Open();
    TCompanyRepository otherCompanies(other.get());
    TCompany theirs = alfa;
    theirs.Phone = QStringLiteral("500600700");
    otherCompanies.Save(theirs);

    QString status;
    AnswerModal<TfrmCompany>([&status](TfrmCompany* f) {
        f->edShortName->setText(QStringLiteral("Alfa 2"));
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
        status = f->StatusText();
        // A refused save leaves the dialog open, so it has to be cancelled before EditSelected can
        // return false.
        QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(form.EditSelected());
    EXPECT_EQ(status, S(u"Firmę Alfa zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz firmę ponownie i "
                        u"wprowadź zmiany jeszcze raz."));
    EXPECT_TRUE(form.StatusText().isEmpty());
    TCompany back;
    ASSERT_TRUE(Companies->FindById(alfa.Id, back));
    // The old short name next to the other user's phone shows that the stale save overwrote
    // nothing.
    EXPECT_EQ(back.ShortName, QStringLiteral("Alfa"));
    EXPECT_EQ(back.Phone, QStringLiteral("500600700"));
}

// A short name that ends with a full stop ("Sp. z o.o.") ends the sentence
// itself: the status never shows "..".
TEST_F(CompanySelectFormTest, ANameEndingInAFullStopEndsTheSentenceOnce)
{
    TfrmCompanySelect form;
    // One hook serves both calls below: a company not yet stored comes from AddCompany, a stored
    // one from EditSelected.
    form.EditCompany = [&](TCompany& c) {
        if (!c.IsStored()) {
            c.ShortName = QStringLiteral("Kowalex Sp. z o.o.");
            c.Name = c.ShortName;
            c.Nip = QStringLiteral("5260250995");
        } else {
            c.ShortName = QStringLiteral("Kowalex S.A.");
        }
        Companies->Save(c);
        return true;
    };
    form.Initialize(Companies.get(), 0);
    ASSERT_TRUE(form.AddCompany());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodano firmę Kowalex Sp. z o.o."));
    // AddCompany leaves the new company focused, so EditSelected needs no selection first.
    ASSERT_TRUE(form.EditSelected());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano firmę Kowalex S.A."));
}
