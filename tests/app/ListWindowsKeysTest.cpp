// Every module window with a list of records, opened by the ribbon's letters
// over one real SQLite file and driven by keys alone: the window opens in
// its list; Insert (and Shift+Insert where a list holds two kinds) opens the
// window's own card, Enter opens the focused row, and once the card closes
// the list has the focus again; the page tabs turn by Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp; a refusal stays readable, whole,
// in the window the clerk works in.
#include "KeyboardTestSupport.h"
#include "MainWindowTestSupport.h"
#include "tests/common/ModalScript.h"

#include "app/uModuleRegistry.h"
#include "app/uPelvoMainForm.h"
#include "contracts/uCivilContractRepository.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "core/uCompanyRepository.h"
#include "transfers/uTransfer.h"
#include "transfers/uTransferRepository.h"
#include "core/windows/uCompanyForm.h"
#include "core/windows/uCompanySelectForm.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGrid.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppMdi.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppRibbonKeyTips.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>

namespace {

using namespace keys;

QString S(const char16_t* text) { return QString::fromUtf16(text); }

// The list grid the focus is in, or null.
QTreeView* FocusedList()
{
    for (QWidget* w = Focus(); w; w = w->parentWidget())
        if (qobject_cast<TAppGrid*>(w))
            return qobject_cast<TAppGrid*>(w)->View()->Tree();
    return nullptr;
}

// A label of the window showing the text whole: visible to the clerk and
// wide enough (or wrapping).
bool ShownWhole(QWidget* window, const QString& text)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible() && l->width() > 0 &&
            (l->wordWrap() ? true : l->fontMetrics().horizontalAdvance(text) <= l->contentsRect().width()))
            return true;
    return false;
}

// Every button of a module window has a hint and a key letter of its own
// (its "&"), none of them one that Alt takes for the ribbon's tabs.
void ExpectKeysOfButtons(QWidget* window)
{
    QHash<QChar, QString> letters;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(window) || b->property(RowCommandProperty).toBool())
            continue;
        const QString caption = StripAccelerator(b->text());
        SCOPED_TRACE(caption.toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        const qsizetype at = b->text().indexOf(u'&');
        ASSERT_GE(at, 0) << "no key letter";
        const QChar letter = b->text().at(at + 1).toUpper();
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("Alt+") + letter)) << b->toolTip().toStdString();
        EXPECT_FALSE(ReservedMnemonicLetters().contains(letter));
        EXPECT_FALSE(letters.contains(letter)) << "the letter of „" << letters.value(letter).toStdString() << "”";
        letters.insert(letter, caption);
    }
}

class ListWindowsKeysTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenMainWindow();
        Main->resize(1366, 768);
        Main->activateWindow();
        QApplication::setActiveWindow(Main.get());
        CompanyId = Session.Company.Id;
        // Anna Żak on an employment contract; Piotr Lis on a contract of mandate.
        TContractPerson anna = NewContractPerson(CompanyId);
        anna.FirstName = QStringLiteral("Anna");
        anna.LastName = S(u"Żak");
        anna.Pesel = QStringLiteral("95051012340");
        anna.HouseNumber = QStringLiteral("5");
        anna.PostalCode = QStringLiteral("90-001");
        anna.City = S(u"Łódź");
        Session.Contracts->SavePerson(anna, QStringLiteral("admin"));
        Anna = anna.Id;
        TEmploymentContract job = NewEmploymentContract(CompanyId, anna.Id, QDate(2026, 12, 1));
        job.Number = QStringLiteral("UP/1/2026");
        job.Position = S(u"Księgowa");
        job.MonthlySalary = Currency::fromInt(6000);
        Session.Payroll->SaveContract(job, QStringLiteral("admin"));
        TContractPerson piotr = NewContractPerson(CompanyId);
        piotr.FirstName = QStringLiteral("Piotr");
        piotr.LastName = QStringLiteral("Lis");
        piotr.Pesel = QStringLiteral("85071512348");
        piotr.HouseNumber = QStringLiteral("7");
        piotr.PostalCode = QStringLiteral("90-002");
        piotr.City = S(u"Łódź");
        Session.Contracts->SavePerson(piotr, QStringLiteral("admin"));
        TCivilContract mandate = NewCivilContract(CompanyId, piotr.Id, TContractKind::ckMandate, QDate(2026, 12, 1));
        mandate.Number = QStringLiteral("UZ/1/2026");
        mandate.Subject = QStringLiteral("Prowadzenie szkoleń");
        mandate.Amount = Currency::fromInt(3000);
        Session.Contracts->SaveContract(mandate, QStringLiteral("admin"));
        TCompanyBankAccount account = NewCompanyBankAccount(CompanyId);
        account.AccountNumber = QStringLiteral("61109010140000071219812874");
        account.IsDefault = true;
        Session.TransferRepository->SaveAccount(account);
    }
    void TearDown() override
    {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
        TAppMdi::CloseAll();
        MainWindowTest::TearDown();
    }

    // The ribbon's letters of the command's tab and of the command.
    QWidget* OpenByKeys(const QString& command)
    {
        TAppRibbonKeyTips* tips = Main->Ribbon()->KeyTips();
        const QString keys = tips->CommandKeys(Main->Button(command));
        EXPECT_TRUE(keys.startsWith(QStringLiteral("Alt, "))) << command.toStdString();
        if (!keys.startsWith(QStringLiteral("Alt, ")))
            return nullptr;
        TapAlt();
        for (const QString& letter : keys.mid(5).split(QStringLiteral(", ")))
            Press(Qt::Key_A + (letter.front().unicode() - u'A'));
        QCoreApplication::processEvents();
        return TAppMdi::ActiveForm();
    }

    // A key that opens a window of the program's own: the window comes (its
    // class is noted), Escape closes it, and the list has the focus again.
    void KeyOpensAndReturns(QTreeView* list, int key, Qt::KeyboardModifiers mods, const char* what)
    {
        SCOPED_TRACE(what);
        TModalScript script;
        QString opened;
        script.Then<QDialog>([&](QDialog* d) {
            opened = QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(" „") + d->windowTitle() + u'”';
            Press(Qt::Key_Escape);
            if (d->isVisible())
                d->reject();
        });
        Press(key, mods);
        EXPECT_EQ(script.Pending(), 0) << "no window opened";
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
        EXPECT_TRUE(FocusIn(list)) << opened.toStdString() << " closed; the focus is on " << Where();
    }

    qint32 CompanyId = 0;
    qint32 Anna = 0;
};

// What each list window offers on its keys; its page tabs are found in the
// window itself.
struct TListWindowRow {
    const char* Name;
    QString Command;
    bool Adds = false;       // Insert opens a card
    bool AddsOther = false;  // Shift+Insert opens the card of the second kind
    bool Opens = false;      // the fixture has a row that Enter opens
    int Pages = 0;           // at least so many page tabs around the list
};

TEST_F(ListWindowsKeysTest, EveryListWindowByKeys)
{
    const TListWindowRow rows[] = {
        {"Osoby", PelvoCommand::Persons, true, false, true},
        {"Umowy zlecenia i o dzieło", PelvoCommand::Contracts, true, true, true},
        {"Rachunki", PelvoCommand::Bills, false, false, false},
        {"Umowy o pracę", PelvoCommand::Employment, true, false, true},
        {"Nieobecności", PelvoCommand::Absences, true, false, false, 2},
        {"Czas pracy", PelvoCommand::WorkTime, false, false, false, 2},
        {"Listy płac", PelvoCommand::Payrolls, true, false, false},
        {"PPK", PelvoCommand::Ppk, true, false, false, 2},
        {"Potrącenia", PelvoCommand::Deductions, true, false, false, 2},
        // Without a kind of bonus there is nothing to grant yet.
        {"Premie", PelvoCommand::Bonuses, false, false, false, 2},
        {"Nagrody jubileuszowe", PelvoCommand::Jubilee, false, false, false, 2},
        {"ZUS i PIT płatnika", PelvoCommand::Declarations, false, false, false, 6},
        {"Przelewy", PelvoCommand::Transfers, true, false, false},
        {"Wskaźniki", PelvoCommand::Indicators, true, false, false, 2},
        {"Użytkownicy", PelvoCommand::Users, true, false, true},
    };
    for (const TListWindowRow& row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget* window = OpenByKeys(row.Command);
        ASSERT_TRUE(window);
        QTreeView* list = FocusedList();
        ASSERT_TRUE(list) << "the window opened with the focus on " << Where();
        ExpectKeysOfButtons(window);
        Snap(Main.get(), QStringLiteral("okno_") + QString::fromUtf8(row.Name));
        if (row.Adds)
            KeyOpensAndReturns(list, Qt::Key_Insert, Qt::NoModifier, "Insert");
        if (row.AddsOther)
            KeyOpensAndReturns(list, Qt::Key_Insert, Qt::ShiftModifier, "Shift+Insert");
        if (row.Opens) {
            Press(Qt::Key_Home);
            KeyOpensAndReturns(list, Qt::Key_Return, Qt::NoModifier, "Enter");
            KeyOpensAndReturns(list, Qt::Key_F2, Qt::NoModifier, "F2");
        }
        // Insert where the list adds nothing, Enter where there is no row:
        // nothing opens, nothing else is pressed.
        if (!row.Adds) {
            TModalScript none;  // a window that came would be closed as unexpected
            Press(Qt::Key_Insert);
            EXPECT_TRUE(FocusIn(list)) << Where();
            EXPECT_TRUE(none.Failures.isEmpty()) << none.FailureText().toStdString();
        }

        QTabWidget* pages = PageTabsOf(list);
        if (row.Pages > 0) {
            ASSERT_TRUE(pages) << "no page tabs around the list";
            EXPECT_GE(pages->count(), row.Pages);
            const int first = pages->currentIndex();
            const int count = pages->count();
            Press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), (first + 1) % count) << "Ctrl+Tab";
            EXPECT_TRUE(FocusIn(pages)) << Where();
            Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(pages->currentIndex(), first) << "Ctrl+Shift+Tab";
            Press(Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), (first + 1) % count) << "Ctrl+PgDn";
            Press(Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), first) << "Ctrl+PgUp";
            for (int i = 0; i < count; ++i)
                Press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), first) << "Ctrl+Tab around all pages";
        } else {
            EXPECT_FALSE(pages);
        }
        Press(Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(TAppMdi::ChildCount(), 0);
    }
}

// A combo box keeps PgUp and PgDn for its own items; with Ctrl the keys turn
// the page tabs instead of changing the month.
TEST_F(ListWindowsKeysTest, ComboKeepsPageKeysWithoutCtrl)
{
    auto* window = qobject_cast<TfrmPayerDeclarations*>(OpenByKeys(PelvoCommand::Declarations));
    ASSERT_TRUE(window);
    QTabWidget* pages = PageTabsOf(FocusedList());
    ASSERT_TRUE(pages);
    QComboBox* combo = nullptr;
    for (QComboBox* c : pages->currentWidget()->findChildren<QComboBox*>())
        if (!combo && c->isVisible() && c->isEnabled() && c->count() > 2)
            combo = c;
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    TabTo(combo);
    const int page = pages->currentIndex();
    Press(Qt::Key_PageDown);
    EXPECT_NE(combo->currentIndex(), 1);
    EXPECT_EQ(pages->currentIndex(), page);
    TabTo(combo);
    const int item = combo->currentIndex();
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(combo->currentIndex(), item);
    EXPECT_EQ(pages->currentIndex(), (page + 1) % pages->count());
}

// A new person stored by Ctrl+S: the list has the focus on her row, so that
// Enter opens her card and not a second empty one. A person with an
// employment contract is not deleted, and the window says why, whole.
TEST_F(ListWindowsKeysTest, AfterTheCardTheListAndARefusalInTheWindow)
{
    auto* persons = qobject_cast<TfrmContractPersons*>(OpenByKeys(PelvoCommand::Persons));
    ASSERT_TRUE(persons);
    TModalScript script;
    script.Then<TfrmContractPerson>([&](TfrmContractPerson* d) {
        Type(QStringLiteral("Ewa"));
        TabTo(d->LastNameEdit());
        Type(QStringLiteral("Bąk"));
        TabTo(d->PeselEdit());
        Type(QStringLiteral("44051401359"));
        TabTo(d->HouseEdit());
        Type(QStringLiteral("1"));
        TabTo(d->PostalCodeEdit());
        Type(QStringLiteral("90-003"));
        TabTo(d->CityEdit());
        Type(S(u"Łódź"));
        Press(Qt::Key_S, Qt::ControlModifier);
        if (d->isVisible()) {
            ADD_FAILURE() << d->StatusText().toStdString();
            d->reject();
        }
    });
    Press(Qt::Key_Insert);
    ASSERT_EQ(script.Pending(), 0);
    ASSERT_TRUE(FocusIn(persons->View()->Tree())) << Where();
    const int focused = persons->View()->FocusedRecord();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(persons->View()->Tree()->currentIndex().isValid(), true);
    // Enter opens the stored person.
    QString opened;
    script.Then<TfrmContractPerson>([&](TfrmContractPerson* d) {
        opened = d->LastNameEdit()->text();
        Press(Qt::Key_Escape);
    });
    Press(Qt::Key_Return);
    EXPECT_EQ(opened, S(u"Bąk"));

    // Anna: Delete asks, "Usuń" is chosen by keys, the storage refuses.
    TabTo(persons->View()->Tree());
    for (int i = 0; i < persons->Items().size(); ++i)
        if (persons->Items()[i].Id == Anna)
            persons->View()->FocusRecord(i);
    QString question;
    script.Then<TfrmAppDialog>([&](TfrmAppDialog* d) {
        question = d->MessageLabel()->text();
        TabTo(d->ButtonControl(TAppDialogButton::dbYes));
        Press(Qt::Key_Space);
    });
    Press(Qt::Key_Delete);
    EXPECT_EQ(question, S(u"Usunąć osobę Anna Żak (z oświadczeniami)?"));
    ASSERT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    const QString refusal = persons->StatusText();
    EXPECT_EQ(refusal, S(u"Osoba Anna Żak ma umowy o pracę - nie można jej usunąć (można ją wyłączyć)."));
    EXPECT_TRUE(persons->StatusIsError());
    EXPECT_TRUE(ShownWhole(persons, refusal)) << "the refusal is not readable whole in the window";
    Snap(Main.get(), QStringLiteral("odmowa_usuniecia"));
    EXPECT_EQ(Session.Contracts->GetPersons(CompanyId, false).size(), 3);
}

// "Wybór firmy": Insert opens a new company's card; once it is stored by
// Ctrl+S the list has the focus on the new company and Enter chooses it
// (never a second empty card through "Nowa firma").
TEST_F(ListWindowsKeysTest, NewCompanyThenEnterChoosesIt)
{
    TModalScript script;
    script.Then<TfrmCompanySelect>([&](TfrmCompanySelect* w) {
        EXPECT_TRUE(FocusIn(w->tvCompanies->Tree())) << Where();
        script.Then<TfrmCompany>([&](TfrmCompany* c) {
            TabTo(c->edShortName);
            Type(QStringLiteral("Beta"));
            TabTo(c->edName);
            Type(QStringLiteral("Beta sp. z o.o."));
            TabTo(c->edNip);
            Type(QStringLiteral("1234563218"));
            Press(Qt::Key_S, Qt::ControlModifier);
            if (c->isVisible()) {
                ADD_FAILURE() << c->StatusText().toStdString();
                c->reject();
            }
        });
        Press(Qt::Key_Insert);
        EXPECT_TRUE(FocusIn(w->tvCompanies->Tree())) << Where();
        Press(Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    });
    TCompany chosen;
    EXPECT_TRUE(TfrmCompanySelect::Execute(Session.Companies.get(), chosen, {}, {}, Main.get(), false));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(chosen.ShortName, QStringLiteral("Beta"));
}

// Where a label paints its text, in the coordinates of the given window.
QRect TextRect(const QLabel* label, QWidget* window)
{
    const QFontMetrics fm = label->fontMetrics();
    const QSize size(fm.horizontalAdvance(label->text()), fm.height());
    const QRect r = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, label->contentsRect());
    return QRect(label->mapTo(window, r.topLeft()), r.size());
}

// The ribbon's letters of every tab of the main window cover no caption:
// neither a command's nor a group's name under the commands.
TEST_F(ListWindowsKeysTest, KeyTipsCoverNoCaption)
{
    TAppRibbonKeyTips* tips = Main->Ribbon()->KeyTips();
    QWidget* window = Main.get();
    for (TAppRibbonTab* tab : Main->Ribbon()->Tabs()) {
        if (!Main->Ribbon()->IsTabVisible(tab))
            continue;
        SCOPED_TRACE(tab->Caption().toStdString());
        TapAlt();
        ASSERT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
        const QString letter = tips->TabTip(tab);
        Press(Qt::Key_A + (letter.front().unicode() - u'A'));
        ASSERT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Commands);
        QCoreApplication::processEvents();
        Snap(window, QStringLiteral("litery_") + tab->Caption());
        QList<std::pair<QString, QRect>> captions;
        for (TAppRibbonButton* b : Main->Ribbon()->findChildren<TAppRibbonButton*>())
            if (b->isVisible())
                captions.append({b->Caption(), QRect(b->mapTo(window, b->CaptionRect().topLeft()), b->CaptionRect().size())});
        for (QLabel* l : Main->Ribbon()->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty() && l->objectName() != QStringLiteral("AppRibbonKeyTip"))
                captions.append({l->text(), TextRect(l, window)});
        const QList<QLabel*> shown = tips->ShownTips();
        EXPECT_FALSE(shown.isEmpty());
        for (QLabel* tip : shown)
            for (const auto& [text, rect] : captions)
                EXPECT_FALSE(tip->geometry().intersects(rect))
                    << "„" << tip->text().toStdString() << "” covers „" << text.toStdString() << "”";
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        ASSERT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    }
}

}  // namespace
