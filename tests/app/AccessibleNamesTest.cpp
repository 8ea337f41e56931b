// What a screen reader reads: every window of the program that a command of
// the main window opens, every page of its tabs, and the cards and dialogs
// opened from them, each control that takes the keyboard's focus has a name
// (its label, what its icon does, the caption of its list). With
// PELVO_SCREENSHOT_DIR set (under xvfb-run) each window leaves its picture at
// 1366×768.
#include "InProgramTestSupport.h"
#include "tests/common/WindowPictureCheck.h"

#include "app/uModuleRegistry.h"
#include "app/uPelvoMainForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "core/windows/uCompanyForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollItemForm.h"
#include "ui/uAppAccessibleNames.h"
#include "ui/uAppMdi.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uPrintReport.h"
#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

void Snap(QWidget* window, const QString& name) { TestPictures::SaveForLooking(window, QStringLiteral("a11y-") + name); }

// "class „objectName” (window)" of every unnamed focusable control of the
// window, on every page of its tabs.
QStringList Unnamed(QWidget* window, const QString& name)
{
    QStringList found;
    auto check = [&] {
        QCoreApplication::processEvents();
        for (QWidget* w : UnnamedAppControls(window)) {
            const QString line = QStringLiteral("%1 „%2” in %3")
                                     .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), name);
            if (!found.contains(line))
                found << line;
        }
    };
    check();
    Snap(window, name);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check();
            if (i != shown)
                Snap(window, QStringLiteral("%1-%2").arg(name).arg(i));
        }
        tabs->setCurrentIndex(shown);
    }
    return found;
}

QString FileSafe(QString name)
{
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name;
}

class AccessibleNamesTest : public InProgramTest {
protected:
    void SetUp() override
    {
        InProgramTest::SetUp();
        InitializeAppUi();
        SetWindowScale(100, false);
        ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("a11y.db")));
        ASSERT_NO_FATAL_FAILURE(AddNaturalPersonCompany());
        Person = AddEmployee(QDate(2026, 1, 1));
    }

    // The window shown as a clerk sees it, at the size of the test's screen.
    QStringList Walk(QWidget* window, const QString& name)
    {
        window->resize(1366, 768);
        window->show();
        QTest::qWait(30);
        QStringList found = Unnamed(window, FileSafe(name));
        window->hide();
        return found;
    }

    TModuleWindowContext FullContext()
    {
        TModuleWindowContext context;
        context.Session = &Session;
        const TUserPermissions all{upView, upAdd, upEdit, upDelete, upPrint, upSend, upReceive};
        context.ContractAccess = {QStringLiteral("kasia"), all, all, all};
        context.PayrollAccess = {QStringLiteral("kasia"), all, all};
        context.CanEdit = true;
        return context;
    }

    TContractPerson Person;
};

TEST_F(AccessibleNamesTest, EveryFocusableControlOfEveryWindowHasAName)
{
    QStringList unnamed;
    int windows = 0;
    for (const TWindowCommand& command : Modules.WindowCommands()) {
        if (!command.Window)
            continue;
        SCOPED_TRACE(command.Command.toStdString());
        std::unique_ptr<QWidget> window(command.Window(FullContext()));
        if (!window)
            continue;
        ++windows;
        unnamed << Walk(window.get(), command.Command);
    }
    EXPECT_GE(windows, 10);

    // The main window with its ribbon, a module window as its tab (the
    // button that undocks it) and the ribbon's options.
    {
        TfrmPelvoMain main(&Modules);
        main.TerminateProgram = [] {};
        main.Initialize(Session);
        const TWindowCommand* persons = Modules.FindWindowCommand(PelvoCommand::Persons);
        ASSERT_TRUE(persons && persons->Window);
        main.resize(1366, 768);
        main.show();
        TAppMdi::Open(QStringLiteral("OSOBY"), [&] { return persons->Window(FullContext()); });
        unnamed << Walk(&main, QStringLiteral("okno glowne"));
        TAppMdi::FreeAll();
    }

    // The cards a clerk opens from them, and the sign-in.
    {
        TfrmContractPerson card(nullptr, Session.Contracts, Session.Company, Person, QStringLiteral("kasia"), true,
                                {QStringLiteral("1471 Urząd Skarbowy Łódź-Bałuty")});
        unnamed << Walk(&card, QStringLiteral("karta osoby"));
    }
    {
        TfrmCompany card;
        card.Initialize(Session.Company, Session.Companies.get());
        unnamed << Walk(&card, QStringLiteral("karta firmy"));
    }
    {
        TfrmAbsence card(nullptr, Session.Payroll.get(), Session.Company,
                         NewAbsence(Session.Company.Id, Person.Id, akSickness, QDate(2026, 3, 2), QDate(2026, 3, 6)),
                         FullContext().PayrollAccess);
        unnamed << Walk(&card, QStringLiteral("karta nieobecnosci"));
    }
    {
        TfrmLogin login(nullptr);
        unnamed << Walk(&login, QStringLiteral("logowanie"));
    }
    // The print preview, looked at while it is open.
    {
        TPrintDocument document = TPrintDocument::Make(QStringLiteral("Próba"), QString(), false);
        TPrintSection section = TPrintSection::Make(QStringLiteral("Próba"));
        section.AddPair(QStringLiteral("Pracownik"), QStringLiteral("Nowak Anna"));
        AppendPrintSection(document, section);
        QTimer::singleShot(300, [&] {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                unnamed << Unnamed(preview, QStringLiteral("podglad"));
                preview->reject();
            } else {
                ADD_FAILURE() << "the preview did not open";
                if (QWidget* w = QApplication::activeModalWidget())
                    static_cast<QDialog*>(w)->reject();
            }
        });
        TPrintReport::ShowDocument(document);
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

}  // namespace
