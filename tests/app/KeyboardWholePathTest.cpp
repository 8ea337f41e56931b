// A clerk who never touches the mouse, on one real SQLite file: the first
// start and the sign-in, a new company, the main window's ribbon by its key
// letters, a person, an employment contract, a payroll list with its item
// and a sick leave, each window closed by keys, and the end of the program.
// Every step checks where the focus is before the clerk types, and what the
// program stored at the end. Escape with typed work asks at each card.
#include "tests/common/ModalScript.h"
#include "KeyboardTestSupport.h"
#include "SessionTestSupport.h"

#include "app/uPelvoApplication.h"
#include "app/uPelvoMainForm.h"
#include "app/uProgramEntry.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "core/windows/uCompanyForm.h"
#include "core/windows/uCompanySelectForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppCommand.h"
#include "ui/uAppDialog.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppMdi.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppRibbonKeyTips.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/windows/uLoginForm.h"

#include <QAbstractItemView>
#include <QDir>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace keys;

// Escape in a card with typed work asks; Escape again answers "Nie" and the
// card stays with the work.
void EscapeAsksAndKeeps(TModalScript& script, QWidget* card, const QString& question)
{
    // A card of the common kind knows it holds typed work; without it the
    // question would not come and the script would wait for it.
    if (const auto* form = qobject_cast<TAppCodeForm*>(card);
        form && !form->HasUnsavedChanges() && question == DiscardChangesQuestion()) {
        ADD_FAILURE() << card->windowTitle().toStdString() << " holds no typed work; the focus is on " << Where();
        return;
    }
    bool asked = false;
    script.Then<TfrmAppDialog>([&, question](TfrmAppDialog* d) {
        asked = true;
        EXPECT_EQ(d->MessageLabel()->text(), question);
        Press(Qt::Key_Escape);
    });
    Press(Qt::Key_Escape);
    EXPECT_TRUE(asked) << card->windowTitle().toStdString();
    EXPECT_TRUE(card->isVisible()) << card->windowTitle().toStdString();
}

// Ctrl+S stores the card and closes it; a refusal is reported with the
// card's status and the card is left, so that the test goes on.
void SaveByKeys(TAppCodeForm* card)
{
    Press(Qt::Key_S, Qt::ControlModifier);
    if (card->isVisible()) {
        ADD_FAILURE() << card->windowTitle().toStdString() << " not stored: " << card->StatusText().toStdString();
        card->done(mrCancel);
    }
}

class KeyboardWholePathTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        InitializeAppUi();
        SetWindowScale(100, false);
        ClearAppFunctions();
        UseStartupWindows();
        StartupUi().SelectCompany = [](TCompanyRepository& companies, TCompany& company,
                                       const TCompanyFilterFunc& filter) {
            return TfrmCompanySelect::Execute(&companies, company, {}, filter, nullptr, true);
        };
        InstallExceptionHandler();
    }
    void TearDown() override
    {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
        AppExceptionProc() = nullptr;
        ClearAppFunctions();
        SessionTest::TearDown();
    }
    // The ribbon's letters of the tab and the command, then the window the
    // command opened as the current tab.
    template <class TWindow>
    TWindow* OpenByKeys(TfrmPelvoMain* main, const QString& command)
    {
        TAppRibbonKeyTips* tips = main->Ribbon()->KeyTips();
        TAppRibbonButton* button = main->Button(command);
        const QString keys = tips->CommandKeys(button);  // "Alt, S, O"
        EXPECT_TRUE(keys.startsWith(QStringLiteral("Alt, "))) << command.toStdString();
        TapAlt();
        EXPECT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
        for (const QString& letter : keys.mid(5).split(QStringLiteral(", ")))
            Press(Qt::Key_A + (letter.front().unicode() - u'A'));
        EXPECT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Off);
        EXPECT_TRUE(tips->ShownTips().isEmpty());
        auto* window = qobject_cast<TWindow*>(TAppMdi::ActiveForm());
        EXPECT_TRUE(window) << command.toStdString();
        return window;
    }
};

TEST_F(KeyboardWholePathTest, FromTheSignInToTheEndWithKeysAlone)
{
    TModalScript script;
    const QString password = QStringLiteral("Kadry-2026!");
    const QString discard = S(u"Odrzucić wprowadzone zmiany?");

    // The first start: Enter takes the local database; the sign-in opens in
    // "Hasło" with the login filled, then asks for a new password.
    script.Then<TfrmAppDialog>([](TfrmAppDialog* d) {
        EXPECT_EQ(d->TitleLabel()->text(), S(u"Baza danych programu"));
        Press(Qt::Key_Return);
    });
    script.Then<TfrmLogin>([&](TfrmLogin* w) {
        EXPECT_TRUE(FocusIn(w->PasswordEdit())) << Where();
        Type(InitialAdminPassword());
        Press(Qt::Key_Return);
        ASSERT_EQ(w->Stage(), lsChangePassword);
        EXPECT_TRUE(FocusIn(w->NewPasswordEdit())) << Where();
        Type(password);
        Press(Qt::Key_Tab);
        EXPECT_TRUE(FocusIn(w->NewPasswordConfirmEdit())) << Where();
        Type(password);
        Press(Qt::Key_Return);
    });
    // The choice of the company: leaving it at the start asks first; Enter on
    // the focused "Nowa firma" opens the new company, Enter on the list
    // chooses it.
    script.Then<TfrmCompanySelect>([&](TfrmCompanySelect* w) {
        EXPECT_TRUE(FocusIn(w->tvCompanies->Tree())) << Where();
        EscapeAsksAndKeeps(script, w, TfrmCompanySelect::EndProgramQuestion());
        script.Then<TfrmCompany>([&](TfrmCompany* c) {
            EXPECT_TRUE(FocusIn(c->InitialFocusControl())) << Where();
            TabTo(c->edShortName);
            Type(QStringLiteral("Alfa"));
            EscapeAsksAndKeeps(script, c, discard);
            TabTo(c->edName);
            Type(QStringLiteral("Alfa sp. z o.o."));
            TabTo(c->edNip);
            Type(QStringLiteral("5260250274"));
            SaveByKeys(c);
        });
        TabTo(w->btnNew);
        Press(Qt::Key_Return);  // the company card below
        ASSERT_EQ(w->Companies().size(), 1);
        TabTo(w->tvCompanies->Tree());
        Press(Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    });
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules)) << script.FailureText().toStdString();
    ASSERT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    ASSERT_EQ(script.Pending(), 0);
    ASSERT_EQ(Session.Company.ShortName, QStringLiteral("Alfa"));
    const qint32 companyId = Session.Company.Id;

    // The main window. Its messages notifier asks a closed port on this machine.
    Platform::UserSettings()->setValue(QStringLiteral("Wiadomosci/AdresSerwera"), QStringLiteral("https://127.0.0.1:9/"));
    std::unique_ptr<QWidget> window(MainWindowFactory()(Session, Modules));
    auto* main = qobject_cast<TfrmPelvoMain*>(window.get());
    ASSERT_TRUE(main);
    main->TerminateProgram = [] { ADD_FAILURE() << "the program was ended"; };
    main->resize(1280, 800);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QApplication::setActiveWindow(main);

    // Alt shows a letter on each tab; a tab's letter shows its commands'
    // letters; Escape goes back a step, then hides them.
    TAppRibbonKeyTips* tips = main->Ribbon()->KeyTips();
    TapAlt();
    ASSERT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    EXPECT_EQ(tips->ShownTips().size(), 3);  // Start, Administracja, Pomoc
    Snap(main, QStringLiteral("klawisze_1_karty"));
    Press(Qt::Key_S);
    ASSERT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Commands);
    EXPECT_EQ(tips->CommandsTab(), main->HomeTab());
    EXPECT_GE(tips->ShownTips().size(), 19);
    Snap(main, QStringLiteral("klawisze_2_polecenia"));
    Press(Qt::Key_Escape);
    EXPECT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Tabs);
    Press(Qt::Key_Escape);
    EXPECT_EQ(tips->Level(), TAppRibbonKeyTips::TLevel::Off);
    EXPECT_TRUE(tips->ShownTips().isEmpty());

    // A person: the list opens in its list, Insert opens the card in its
    // first field, Escape asks (a new person asks its own question), Ctrl+S
    // stores her.
    auto* persons = OpenByKeys<TfrmContractPersons>(main, PelvoCommand::Persons);
    ASSERT_TRUE(persons);
    EXPECT_TRUE(FocusIn(persons->View()->Tree())) << Where();
    script.Then<TfrmContractPerson>([&](TfrmContractPerson* d) {
        EXPECT_TRUE(FocusIn(d->FirstNameEdit())) << Where();
        Type(QStringLiteral("Anna"));
        EscapeAsksAndKeeps(script, d, S(u"Wykonawca nie jest zapisany. Zamknąć bez zapisu?"));
        TabTo(d->LastNameEdit());
        Type(QStringLiteral("Kowalska"));
        TabTo(d->PeselEdit());
        Type(QStringLiteral("85071512348"));
        TabTo(d->StreetEdit());
        Type(QStringLiteral("Długa"));
        TabTo(d->HouseEdit());
        Type(QStringLiteral("5"));
        TabTo(d->PostalCodeEdit());
        Type(QStringLiteral("90-001"));
        TabTo(d->CityEdit());
        Type(S(u"Łódź"));
        SaveByKeys(d);
    });
    Press(Qt::Key_Insert);
    ASSERT_EQ(script.Pending(), 0) << script.FailureText().toStdString();
    ASSERT_EQ(persons->Items().size(), 1);
    EXPECT_TRUE(FocusIn(persons)) << Where();
    // Ctrl+W closes the module window.
    Press(Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(TAppMdi::ChildCount(), 0);

    // An employment contract: the card opens in "Pracownik"; typed letters
    // stay in the box and narrow the list, Enter takes the person and stays.
    auto* contracts = OpenByKeys<TfrmEmploymentContracts>(main, PelvoCommand::Employment);
    ASSERT_TRUE(contracts);
    EXPECT_TRUE(FocusIn(contracts->View()->Tree())) << Where();
    script.Then<TfrmEmploymentContract>([&](TfrmEmploymentContract* d) {
        EXPECT_TRUE(FocusIn(d->PersonCombo())) << Where();
        Type(QStringLiteral("Kow"));
        EXPECT_EQ(d->PersonCombo()->lineEdit()->text(), QStringLiteral("Kow"));
        Press(Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->PersonCombo()->currentIndex(), 0);
        EscapeAsksAndKeeps(script, d, discard);
        TabTo(d->ConclusionEdit());
        Type(QStringLiteral("30.11.2026"));
        TabTo(d->StartEdit());
        Type(QStringLiteral("01.12.2026"));
        TabTo(d->PositionEdit());
        Type(S(u"Księgowa"));
        TabTo(d->SalaryEdit());
        Type(QStringLiteral("6000"));
        SaveByKeys(d);
    });
    Press(Qt::Key_Insert);
    ASSERT_EQ(script.Pending(), 0) << script.FailureText().toStdString();
    Press(Qt::Key_W, Qt::ControlModifier);

    // A payroll list of December with the employee; her item opened with
    // Enter in the list of items, 2 hours of overtime typed over "0,00".
    auto* lists = OpenByKeys<TfrmPayrolls>(main, PelvoCommand::Payrolls);
    ASSERT_TRUE(lists);
    EXPECT_TRUE(FocusIn(lists->View()->Tree())) << Where();
    script.Then<TfrmPayroll>([&](TfrmPayroll* d) {
        EXPECT_TRUE(FocusIn(d)) << Where();
        TabTo(d->View()->Tree());
        Press(Qt::Key_Insert);  // "Dodaj pracowników" stores the list first
        ASSERT_EQ(d->Items().size(), 1) << d->StatusText().toStdString();
        EXPECT_TRUE(FocusIn(d->View()->Tree())) << Where();
        script.Then<TfrmPayrollItem>([&](TfrmPayrollItem* item) {
            EXPECT_TRUE(FocusIn(item)) << Where();
            TabTo(item->Overtime50Edit());
            Type(QStringLiteral("2"));
            EXPECT_EQ(item->Overtime50Edit()->text(), QStringLiteral("2"));
            EscapeAsksAndKeeps(script, item, discard);
            SaveByKeys(item);
        });
        Press(Qt::Key_Return);
        SaveByKeys(d);
    });
    Press(Qt::Key_Insert);
    ASSERT_EQ(script.Pending(), 0) << script.FailureText().toStdString() << lists->StatusText().toStdString()
                                   << " new list enabled: " << ButtonEnabled(lists, QStringLiteral("Nowa lista"));
    Press(Qt::Key_W, Qt::ControlModifier);

    // A sick leave: the card opens in the person box, Enter there takes the
    // person and stores nothing yet.
    auto* absences = OpenByKeys<TfrmAbsences>(main, PelvoCommand::Absences);
    ASSERT_TRUE(absences);
    EXPECT_TRUE(FocusIn(absences->View()->Tree())) << Where();
    script.Then<TfrmAbsence>([&](TfrmAbsence* d) {
        EXPECT_TRUE(FocusIn(d->PersonCombo())) << Where();
        Type(QStringLiteral("K"));
        Press(Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->PersonCombo()->currentIndex(), 0);
        EXPECT_TRUE(Session.Payroll->GetAbsences(companyId, 0, QDate(2000, 1, 1), QDate(2100, 1, 1)).isEmpty());
        TabTo(d->FromEdit());
        Type(QStringLiteral("01.12.2026"));
        TabTo(d->ToEdit());
        Type(QStringLiteral("03.12.2026"));
        SaveByKeys(d);
    });
    Press(Qt::Key_Insert);
    ASSERT_EQ(script.Pending(), 0) << script.FailureText().toStdString();
    // Escape closes the list window (nothing typed there); the focus is not
    // left on the tab row.
    Press(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(TAppMdi::ChildCount(), 0);

    // The end: Alt, S and the letter of "Zakończ".
    TAppRibbonButton* exit = main->Button(S(u"Zakończ"));
    const QString exitKeys = tips->CommandKeys(exit);
    TapAlt();
    for (const QString& letter : exitKeys.mid(5).split(QStringLiteral(", ")))
        Press(Qt::Key_A + (letter.front().unicode() - u'A'));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();

    // What the keys stored.
    const TContractPersons employees = Session.Payroll->GetEmployees(companyId, true);
    ASSERT_EQ(employees.size(), 1);
    EXPECT_EQ(employees[0].LastName, QStringLiteral("Kowalska"));
    EXPECT_EQ(employees[0].Pesel, QStringLiteral("85071512348"));
    const TEmploymentContracts stored = Session.Payroll->GetContracts(companyId, 0);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].StartDate, QDate(2026, 12, 1));
    EXPECT_EQ(stored[0].MonthlySalary, Currency::fromInt(6000));
    const TPayrolls payrolls = Session.Payroll->GetPayrolls(companyId, QDate(2000, 1, 1), QDate(2100, 1, 1));
    ASSERT_EQ(payrolls.size(), 1);
    const TPayrollItems items = Session.Payroll->GetItems(payrolls[0].Id);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Overtime50, Currency::fromInt(2));
    const TAbsences leaves = Session.Payroll->GetAbsences(companyId, 0, QDate(2000, 1, 1), QDate(2100, 1, 1));
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0].DateFrom, QDate(2026, 12, 1));
    EXPECT_EQ(leaves[0].DateTo, QDate(2026, 12, 3));
    window.reset();
    TPelvoApp::EndSession(Session);
}

}  // namespace
