/*
 * Builds a running copy of the program for the window benchmarks and drives it by command. A
 * TLargeEmployerProgram makes a temporary scope, copies the company's file into it, opens a
 * session over the copy, signs the administrator in and shows the main window. Each later step
 * runs a command, waits in RunUntilIdle and records what went wrong as text instead of throwing.
 * Those texts gather in one list, which the benchmarks read through Failure(). The scope must
 * outlive the main window, which is built over its session and modules.
 */
#include "LargeEmployerSession.h"

#include "LargeEmployerCompany.h"

#include "app/uPelvoMainForm.h"
#include "app/uProgramEntry.h"
#include "base/uLog.h"
#include "core/uDataModule.h"
#include "core/uDbValues.h"
#include "core/uDbMigrator.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppDialog.h"
#include "ui/uAppMdi.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

namespace {

// Counts every event the application delivers.
class TEventCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override
    {
        // Returning false lets the event go on to its receiver, so counting changes nothing in the
        // program.
        ++Count;
        return false;
    }
    qint64 Count = 0;
};

}  // namespace

bool RunUntilIdle()
{
    TEventCounter counter;
    // A filter on the application object sees the events of every object in the main thread, so
    // one counter is enough.
    QCoreApplication::instance()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    bool idle = false;
    // The limit is checked between passes only, so one long handler can run past the 60 seconds
    // before the loop gives up.
    while (!idle && clock.elapsed() < 60000) {
        counter.Count = 0;
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are asked for by type, because outside a running event loop the
        // general call can leave them queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A pass that delivered nothing: no event was posted by the passes
        // before and no timer was due.
        idle = counter.Count == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return idle;
}

// The log and the settings are pointed into the temporary folder first, so that whatever the later
// steps log or store lands there.
TLargeEmployerSessionScope::TLargeEmployerSessionScope()
{
    if (!Dir.isValid())
        qFatal("Nie można utworzyć folderu tymczasowego.");
    SetLogFileName(Dir.filePath(QStringLiteral("Pelvo.log")));
    Platform::SetUserSettingsFile(Dir.filePath(QStringLiteral("Pelvo.ini")));
    // The messages notifier of the main window asks a closed port of this
    // machine, never the maker's service.
    Platform::UserSettings()->setValue(QStringLiteral("Wiadomosci/AdresSerwera"),
                                       QStringLiteral("https://127.0.0.1:9/"));
    // The registry is filled first, because the schema steps and the functions registered next are
    // taken from it.
    RegisterModules(Modules);
    Modules.RegisterSchemaSteps(TDbMigrator::Global());
    TPelvoApp::RegisterFunctions(Modules);
    InitializeAppUi();
}

// The session ends while the log and settings still point into the folder. The members go after
// this body in reverse order, so Session and Modules are destroyed before Dir removes the folder.
TLargeEmployerSessionScope::~TLargeEmployerSessionScope()
{
    TPelvoApp::EndSession(Session);
    Platform::SetUserSettingsFile(QString());
    SetLogFileName(QString());
}

namespace {
// Kept outside the session so that it can be read at any time. A failed connection leaves the
// value of the database opened before.
qint64 MappedBytes = -1;
}  // namespace

qint64 DatabaseMappedBytes() { return MappedBytes; }

bool OpenProgramSession(TPelvoSession& session, const TModuleRegistry& modules, const QString& file, QString& error)
{
    const TDbConnectionParams params = TPelvoApp::LocalDatabaseParams(file);
    session.Database = std::make_shared<TdmDatabase>();
    if (!session.Database->Connect(params)) {
        error = session.Database->LastError();
        return false;
    }
    // PELVO_BENCH_MMAP (bytes) maps the file as the program once did, to
    // compare the program with and without the memory map in one build.
    if (const QByteArray map = qgetenv("PELVO_BENCH_MMAP"); !map.isEmpty())
        session.Database->GetValue(QStringLiteral("PRAGMA mmap_size = ") + QString::number(map.toLongLong()));
    // The size is read back instead of taken from the variable, since SQLite may cap what was
    // asked for. A map of 268435456 bytes shows as 256 in the counter mmap_MB.
    MappedBytes = ReadInt64(session.Database->GetValue(QStringLiteral("PRAGMA mmap_size")));
    TPelvoApp::SetConnection(session, params);
    bool adminCreated = false;
    return TPelvoApp::PrepareDatabase(session, modules, adminCreated, error);
}

// OpenEveryModuleWindow expects one registered window for each of these 13 commands, so a new
// entry must open a window of its own. The list is built on first use, which lets the window
// benchmarks read it while they register themselves at static initialisation.
const QStringList& ModuleWindowCommands()
{
    static const QStringList commands{PelvoCommand::Persons,      PelvoCommand::Employment, PelvoCommand::Absences,
                                      PelvoCommand::WorkTime,     PelvoCommand::Payrolls,   PelvoCommand::Ppk,
                                      PelvoCommand::Deductions,   PelvoCommand::Bonuses,    PelvoCommand::Jubilee,
                                      PelvoCommand::Declarations, PelvoCommand::Transfers,  PelvoCommand::Contracts,
                                      PelvoCommand::Bills};
    return commands;
}

const QStringList& SideBySideCommands()
{
    static const QStringList commands{PelvoCommand::Persons,      PelvoCommand::Payrolls,   PelvoCommand::Absences,
                                      PelvoCommand::Ppk,          PelvoCommand::Declarations, PelvoCommand::Deductions,
                                      PelvoCommand::Bonuses,      PelvoCommand::Jubilee};
    return commands;
}

// Every early return leaves a reason in Failure() and FMain null. Run uses FMain without a check,
// so callers must look at Failure() first.
TLargeEmployerProgram::TLargeEmployerProgram() : FScope(std::make_unique<TLargeEmployerSessionScope>())
{
    const QString source = LargeEmployer::CompanyFile();
    if (!QFile::copy(source, DatabaseFile())) {
        Fail(QStringLiteral("Nie można skopiować pliku %1.").arg(source));
        return;
    }
    // Set before the session opens, so that a dialog raised while the database is prepared is
    // answered too and does not hold up the run. The hook captures this object, so the destructor
    // has to clear it.
    SetAppDialogShownHook([this](TfrmAppDialog* d) {
        Fail(QStringLiteral("Nieoczekiwane okno „%1”: %2").arg(EffectiveTitle(d->Options()), d->Options().Message));
        d->ButtonControl(EffectiveDefaultButton(d->Options()))->click();
    });
    TPelvoSession& s = FScope->Session;
    QString error;
    if (!OpenProgramSession(s, FScope->Modules, DatabaseFile(), error)) {
        Fail(error);
        return;
    }
    TPelvoApp::OpenUserLock(s);
    // The administrator signs in as the sign-in window signs him in, then
    // works in the one company of the file.
    if (s.Users->Authenticate(QStringLiteral("Admin"), LargeEmployer::AdminPassword(), s.User) != lrSuccess) {
        Fail(QStringLiteral("Administrator nie może się zalogować."));
        return;
    }
    const TCompanies companies = s.Companies->GetCompanies();
    if (companies.size() != 1) {
        Fail(QStringLiteral("W pliku nie ma jednej firmy."));
        return;
    }
    // The company goes into the session first, because ApplyCompany gets nothing but the session
    // to work from.
    s.Company = companies.first();
    TPelvoApp::ApplyCompany(s);

    FMain.reset(qobject_cast<TfrmPelvoMain*>(MainWindowFactory()(s, FScope->Modules)));
    FMain->resize(1600, 900);
    FMain->show();
    if (!RunUntilIdle())
        Fail(QStringLiteral("Okno główne nie przestało pracować."));
}

// The window goes first, and its pending deletions are delivered while the session and the modules
// it was built over still exist. The scope, with the database and its folder, goes last.
TLargeEmployerProgram::~TLargeEmployerProgram()
{
    FMain.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetAppDialogShownHook(nullptr);
    FScope.reset();
}

QString TLargeEmployerProgram::Failure() const { return FFailures.join(u'\n'); }

QString TLargeEmployerProgram::DatabaseFile() const { return FScope->Dir.filePath(QStringLiteral("Pelvo.db")); }

// Reasons are added and not cleared, so one failure stops the benchmark at its next SkipOnFailure,
// even if later commands succeed.
void TLargeEmployerProgram::Fail(const QString& reason) { FFailures << reason; }

QWidget* TLargeEmployerProgram::Run(const QString& command)
{
    FMain->RunCommand(command);
    if (!RunUntilIdle())
        Fail(QStringLiteral("Program nie przestał pracować po poleceniu %1.").arg(command));
    QWidget* form = TAppMdi::ActiveForm();
    if (!form)
        Fail(QStringLiteral("Polecenie %1 nie otworzyło okna.").arg(command));
    return form;
}

void TLargeEmployerProgram::OpenEveryModuleWindow(const QString& front)
{
    for (const QString& command : ModuleWindowCommands())
        if (command != front)
            Run(command);
    Run(front);
    // With `front` from the list, 12 other windows and the front one give 13. A lower count means
    // that a command opened nothing or shared a window with another.
    if (TAppMdi::RegisteredCount() != ModuleWindowCommands().size())
        Fail(QStringLiteral("Otwarto %1 okien modułów z %2.")
                 .arg(TAppMdi::RegisteredCount())
                 .arg(ModuleWindowCommands().size()));
    for (const QString& key : TAppMdi::Keys())
        if (QWidget* form = TAppMdi::Find(key); form && form != TAppMdi::ActiveForm() && form->isVisible())
            Fail(QStringLiteral("Okno %1 jest widoczne, choć nie jest z przodu.").arg(key));
}

void TLargeEmployerProgram::OpenSideBySide(const QString& front)
{
    QStringList commands = SideBySideCommands();
    // Moving `front` to the end keeps the order of the others. A command outside the list is
    // simply added, which makes nine windows instead of eight.
    commands.removeAll(front);
    commands.append(front);
    for (const QString& command : commands) {
        QWidget* form = Run(command);
        if (!form || !TAppMdi::Undock(form)) {
            Fail(QStringLiteral("Okna polecenia %1 nie odpięto od okna głównego.").arg(command));
            continue;
        }
        form->resize(1280, 800);
        form->show();
        if (!RunUntilIdle())
            Fail(QStringLiteral("Program nie przestał pracować po odpięciu okna %1.").arg(command));
    }
    for (const QString& key : TAppMdi::Keys())
        if (QWidget* form = TAppMdi::Find(key); form && !form->isVisible())
            Fail(QStringLiteral("Okno %1 nie jest widoczne.").arg(key));
}

void TLargeEmployerProgram::CloseModuleWindows()
{
    // The loop runs after FreeAll so that deferred deletions are carried out here and not within
    // the next measured opening.
    TAppMdi::FreeAll();
    RunUntilIdle();
}
