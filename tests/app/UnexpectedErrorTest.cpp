// Unexpected errors reach the program's handler wherever the event loop
// entered our code (an event handler, a ribbon command), are logged and shown
// in the dialog "Wystąpił błąd", and the program goes on; and the orderly end
// on SIGTERM.
#include "MainWindowTestSupport.h"

#include "AppSampleFormForMain.h"
#include "app/uPelvoApplication.h"
#include "app/uProgramTermination.h"
#include "ui/uAppCommand.h"

#include <csignal>
#include <stdexcept>

namespace {

// An object whose event handler fails, as a window's could.
class TFailingObject : public QObject {
public:
    std::function<void()> Fail;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User && Fail)
            Fail();
        return QObject::event(e);
    }
};

class UnexpectedErrorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The program's dialogs, as with a screen; the sign-in stays the stand-in.
        const TStartupWindows standIns = StartupWindows();
        UseStartupWindows();
        StartupWindows() = standIns;
        InstallExceptionHandler();
    }
    void TearDown() override
    {
        AppExceptionProc() = nullptr;
        MainWindowTest::TearDown();
    }
};

TEST_F(UnexpectedErrorTest, ErrorsAreLoggedShownWithTheirKindAndTheProgramGoesOn)
{
    ASSERT_TRUE(dynamic_cast<TPelvoApplication*>(qApp));
    TDialogRecorder dialogs;
    TFailingObject object;
    struct Row {
        const char* Name;
        std::function<void()> Fail;
        QString Message;
        QString Kind;
    };
    const Row rows[] = {
        {"błąd programu", [] { throw EUserError(QStringLiteral("Nie można odczytać użytkownika.")); },
         S(u"Nie można odczytać użytkownika."), QStringLiteral("EUserError")},
        {"błąd bez treści", [] { throw Exception(QStringLiteral("  ")); }, S(u"Wystąpił nieoczekiwany błąd."),
         QStringLiteral("Exception")},
        {"błąd biblioteki", [] { throw std::runtime_error("brak pamięci podręcznej"); },
         S(u"brak pamięci podręcznej"), QStringLiteral("std::runtime_error")},
        {"nieznany rodzaj", [] { throw 42; }, S(u"Wystąpił nieoczekiwany błąd."), QStringLiteral("nieznany")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        dialogs.Seen.clear();
        const qsizetype before = LogText().size();
        object.Fail = r.Fail;
        QEvent e(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&object, &e));  // delivered through the application's notify
        ASSERT_EQ(dialogs.Seen.size(), 1);
        EXPECT_EQ(dialogs.Seen[0].Title, S(u"Wystąpił błąd"));
        EXPECT_EQ(dialogs.Seen[0].Message, r.Message);
        EXPECT_EQ(dialogs.Seen[0].Details,
                  QStringLiteral("Rodzaj błędu: ") + r.Kind + S(u"\r\nBłąd zapisano w dzienniku programu."));
        EXPECT_TRUE(LogText().mid(before).contains(QStringLiteral("[") + S(u"BŁĄD] Nieobsłużony błąd (") + r.Kind +
                                                   QStringLiteral("): ")));
    }
    // An abort is silent.
    dialogs.Seen.clear();
    const qsizetype before = LogText().size();
    object.Fail = [] { throw EAbort(QStringLiteral("przerwano")); };
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&object, &e);
    EXPECT_TRUE(dialogs.Seen.isEmpty());
    EXPECT_EQ(LogText().size(), before);
}

TEST_F(UnexpectedErrorTest, AFailingModuleWindowIsReportedAndTheMainWindowGoesOn)
{
    // The failing sample comes first, before the program's own indicators window.
    Modules = TModuleRegistry();
    Modules.Register({.Name = QStringLiteral("proba"),
                      .WindowCommands = {{.Command = PelvoCommand::Indicators,
                                          .Window = [](const TModuleWindowContext&) -> QWidget* {
                                              throw EUserError(S(u"Nie można otworzyć okna wskaźników."));
                                          }}}});
    RegisterModules(Modules);
    TDialogRecorder dialogs;
    OpenMainWindow();
    QTest::mouseClick(Main->Button(PelvoCommand::Indicators), Qt::LeftButton);
    ASSERT_EQ(dialogs.Seen.size(), 1);
    EXPECT_EQ(dialogs.Seen[0].Title, S(u"Wystąpił błąd"));
    EXPECT_EQ(dialogs.Seen[0].Message, S(u"Nie można otworzyć okna wskaźników."));
    EXPECT_TRUE(LogText().contains(S(u"[BŁĄD] Nieobsłużony błąd (EUserError): Nie można otworzyć okna wskaźników.")));
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    // The window works on.
    QTest::mouseClick(Main->Button(QStringLiteral("O programie")), Qt::LeftButton);
    ASSERT_EQ(dialogs.Seen.size(), 2);
    EXPECT_EQ(dialogs.Seen[1].Title, QStringLiteral("O programie"));
}

TEST_F(UnexpectedErrorTest, ASignalToEndAnswersTheOpenQuestionAndClosesTheMainWindow)
{
    int backups = 0;
    PelvoSessionSteps().RunAutoBackupOnClose = [&](const TDbConnectionParams&, TProgramParameters&) {
        return ++backups > 0;
    };
    OpenMainWindow();
    TProgramTermination termination;
    termination.SetMainWindow(Main.get());
    QPointer<TfrmMainSample> tab = static_cast<TfrmMainSample*>(
        TAppMdi::Open(QStringLiteral("PROBA"), [] { return new TfrmMainSample(); }));
    tab->Refuse = true;

    // The signal comes while a question is open: the question is refused
    // (its own loop ends) and the main window closes after it.
    const qsizetype before = LogText().size();
    QTimer::singleShot(50, [] { std::raise(SIGTERM); });
    EXPECT_FALSE(Confirm(QStringLiteral("Zapisać zmiany?"), QStringLiteral("Pytanie")));
    EXPECT_TRUE(termination.Requested());
    QCoreApplication::processEvents();
    FreeDeferred();
    EXPECT_FALSE(Main->isVisible());
    EXPECT_TRUE(tab.isNull());  // freed without asking
    EXPECT_EQ(backups, 0);
    EXPECT_TRUE(LogText().mid(before).contains(S(u"[INFORMACJA] Program otrzymał sygnał SIGTERM - zamykanie programu.")));
    // Later questions are refused at once.
    EXPECT_FALSE(Confirm(QStringLiteral("Kontynuować?"), QStringLiteral("Pytanie")));
}

}  // namespace
