// The module commands of the main window: each checks what its window needs,
// makes the signed-in user's access record and opens the window that its
// module registered for it as a tab, under a fixed key, so that a second
// click brings the open window forward. The administrative commands check
// the active-administrator right themselves: the hidden button is not the
// only guard.
#include "app/uPelvoMainForm.h"

#include "core/uSessionStart.h"
#include "ui/uAppDialog.h"
#include "ui/uAppMdi.h"

namespace {

// Tells OpenModule which access record to put into the context. None is for transfers, which get a
// plain CanEdit flag instead of a record.
enum class TAccess { None, Contract, Payroll, Persons, PayerSettings };

// One row of the table: the title heads the messages about the command, and the key identifies its
// tab. PayerSettings has an empty key because ShowPayerSettings runs it through Execute and opens
// no tab.
struct TModuleCommand {
    QString Command;
    QString Title;
    TAccess Access;
    QString Key;
};

// The module commands that need the company's payroll and contract storage.
const QList<TModuleCommand>& ModuleCommands()
{
    // Built once and never changed, so the pointers that FindModuleCommand hands out stay valid
    // until the program ends.
    static const QList<TModuleCommand> commands{
        {PelvoCommand::Persons, QStringLiteral("Osoby"), TAccess::Persons, QStringLiteral("PELVO_OSOBY")},
        {PelvoCommand::Employment, QStringLiteral("Umowy o pracę"), TAccess::Payroll,
         QStringLiteral("PELVO_UMOWY_O_PRACE")},
        {PelvoCommand::Absences, QStringLiteral("Nieobecności"), TAccess::Payroll, QStringLiteral("PELVO_NIEOBECNOSCI")},
        {PelvoCommand::WorkTime, QStringLiteral("Czas pracy"), TAccess::Payroll, QStringLiteral("PELVO_CZAS_PRACY")},
        {PelvoCommand::Payrolls, QStringLiteral("Listy płac"), TAccess::Payroll, QStringLiteral("PELVO_LISTY_PLAC")},
        {PelvoCommand::Ppk, QStringLiteral("PPK"), TAccess::Payroll, QStringLiteral("PELVO_PPK")},
        {PelvoCommand::Deductions, QStringLiteral("Potrącenia"), TAccess::Payroll, QStringLiteral("PELVO_POTRACENIA")},
        {PelvoCommand::Bonuses, QStringLiteral("Premie"), TAccess::Payroll, QStringLiteral("PELVO_PREMIE")},
        {PelvoCommand::Jubilee, QStringLiteral("Nagrody jubileuszowe"), TAccess::Payroll,
         QStringLiteral("PELVO_NAGRODY_JUBILEUSZOWE")},
        {PelvoCommand::Declarations, QStringLiteral("ZUS i PIT płatnika"), TAccess::Contract,
         QStringLiteral("PELVO_ZUS_PIT")},
        {PelvoCommand::Transfers, QStringLiteral("Przelewy"), TAccess::None, QStringLiteral("PELVO_PRZELEWY")},
        {PelvoCommand::Contracts, QStringLiteral("Umowy"), TAccess::Contract, QStringLiteral("PELVO_UMOWY")},
        {PelvoCommand::Bills, QStringLiteral("Rachunki"), TAccess::Contract, QStringLiteral("PELVO_RACHUNKI")},
        {PelvoCommand::PayerSettings, QStringLiteral("Ustawienia płatnika"), TAccess::PayerSettings, QString()},
    };
    return commands;
}

// Null means that the command is not in the table. IsCommandAvailable relies on this to tell which
// commands need the payroll and contract storage.
const TModuleCommand* FindModuleCommand(const QString& command)
{
    for (const TModuleCommand& c : ModuleCommands())
        if (c.Command == command)
            return &c;
    return nullptr;
}

}  // namespace

// Without a registry no command is found, and callers treat that like a module that was not
// registered.
const TWindowCommand* TfrmPelvoMain::FindCommand(const QString& command) const
{
    return FModules ? FModules->FindWindowCommand(command) : nullptr;
}

// Answers whether the button can be enabled, looking at the registry and the open storage but not
// at the user's rights. A row counts when it has either a window or an action to execute.
bool TfrmPelvoMain::IsCommandAvailable(const QString& command) const
{
    const TWindowCommand* row = FindCommand(command);
    if (!row || (!row->Window && !row->Execute))
        return false;
    // Transfers pass this test and then need their own storage as well. Indicators are not in the
    // table, so they need just their storage and work without payroll and contracts.
    if (FindModuleCommand(command) && (!FSession.Payroll || !FSession.Contracts))
        return false;
    if (command == PelvoCommand::Transfers && !FSession.Transfers)
        return false;
    if (command == PelvoCommand::Indicators && !FSession.Indicators)
        return false;
    return true;
}

// Fills the part of the context that is the same for all commands; the caller adds access records
// or CanEdit. The session goes in by pointer, and the two callbacks capture this window, so a
// context must not be used after the window is gone.
TModuleWindowContext TfrmPelvoMain::MakeContext()
{
    TModuleWindowContext context;
    context.Session = &FSession;
    context.MainWindow = this;
    context.TaxOffices = FTaxOffices;
    context.ReleaseDatabase = [this] { return ReleaseDatabase(); };
    context.Restart = [this] {
        // Set before the restart closes the window, so that closeEvent does not make an automatic
        // backup on the way out.
        FAutoBackupDone = true;
        if (RestartProgram)
            RestartProgram();
    };
    return context;
}

// Needs a connection, a chosen company and both storages. The message depends on the company
// alone: with one chosen, the missing part must be the connection or a storage; otherwise the user
// is asked to choose a company.
bool TfrmPelvoMain::CanOpenModule(const QString& title)
{
    if (TPelvoApp::IsConnected(FSession) && TPelvoApp::HasCompany(FSession) && FSession.Payroll && FSession.Contracts)
        return true;
    ShowError(TPelvoApp::HasCompany(FSession)
                  ? QStringLiteral("Brak połączenia z bazą danych kadr i płac.")
                  : QStringLiteral("Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy."),
              title);
    return false;
}

// An Id of 0 means that nobody is signed in. The flags come from the session's copy of the user,
// so a change made in the database counts once the session holds it.
bool TfrmPelvoMain::RequireActiveAdmin(const QString& title) const
{
    if (FSession.User.Id != 0 && FSession.User.IsAdmin && FSession.User.IsActive)
        return true;
    ShowError(QStringLiteral("To polecenie może wykonać tylko aktywny administrator programu. Zaloguj się jako "
                             "administrator."),
              title);
    return false;
}

// The common path of the module commands that open a tab. It checks the right first, then the
// company and storage, then the registered window, and stops at the first failure; the checks show
// their own messages. A command that is not in the table is dropped silently.
void TfrmPelvoMain::OpenModule(const QString& command)
{
    const TModuleCommand* info = FindModuleCommand(command);
    if (!info || !RequireCommandRight(command, info->Title) || !CanOpenModule(info->Title))
        return;
    const TWindowCommand* row = FindCommand(command);
    if (!row || !row->Window) {
        ShowInformation(ModuleNotAvailableText(), info->Title);
        return;
    }
    TModuleWindowContext context = MakeContext();
    // Just the record that the module works with is filled; the others keep their defaults.
    // Persons and payer settings use the contract record too, but with rights computed for them.
    switch (info->Access) {
    case TAccess::Contract:
        context.ContractAccess = TPelvoApp::ContractAccess(FSession);
        break;
    case TAccess::Payroll:
        context.PayrollAccess = TPelvoApp::PayrollAccess(FSession);
        break;
    case TAccess::Persons:
        context.ContractAccess = TPelvoApp::PersonsAccess(FSession);
        break;
    case TAccess::PayerSettings:
        context.ContractAccess = TPelvoApp::PayerSettingsAccess(FSession);
        break;
    case TAccess::None:
        context.CanEdit = CanEditTransfers();
        break;
    }
    // The function and the context are copied into the lambda, so it depends on neither the
    // registry row nor this call's locals. The access record holds the rights as they were at the
    // click.
    TAppMdi::Open(info->Key, [window = row->Window, context] { return window(context); });
}

void TfrmPelvoMain::ShowPersons() { OpenModule(PelvoCommand::Persons); }
void TfrmPelvoMain::ShowEmployment() { OpenModule(PelvoCommand::Employment); }
void TfrmPelvoMain::ShowAbsences() { OpenModule(PelvoCommand::Absences); }
void TfrmPelvoMain::ShowWorkTime() { OpenModule(PelvoCommand::WorkTime); }
void TfrmPelvoMain::ShowPayrolls() { OpenModule(PelvoCommand::Payrolls); }
void TfrmPelvoMain::ShowPpk() { OpenModule(PelvoCommand::Ppk); }
void TfrmPelvoMain::ShowDeductions() { OpenModule(PelvoCommand::Deductions); }
void TfrmPelvoMain::ShowBonuses() { OpenModule(PelvoCommand::Bonuses); }
void TfrmPelvoMain::ShowJubilee() { OpenModule(PelvoCommand::Jubilee); }
void TfrmPelvoMain::ShowDeclarations() { OpenModule(PelvoCommand::Declarations); }
void TfrmPelvoMain::ShowContracts() { OpenModule(PelvoCommand::Contracts); }
void TfrmPelvoMain::ShowBills() { OpenModule(PelvoCommand::Bills); }

// Transfers need one storage more than OpenModule checks. When just that one is missing the
// command ends without a message; IsCommandAvailable has then disabled the button with a hint.
void TfrmPelvoMain::ShowTransfers()
{
    if (!CanOpenModule(QStringLiteral("Przelewy")) || !FSession.Transfers)
        return;
    OpenModule(PelvoCommand::Transfers);
}

// Either right is enough: a user who may add transfers but not edit them still gets an editable
// window.
bool TfrmPelvoMain::CanEditTransfers() const
{
    const QString code = QStringLiteral("TRANSFERS");
    return FSession.User.HasPermission(code, upAdd) || FSession.User.HasPermission(code, upEdit);
}

// Runs a dialog instead of opening a tab, so it repeats the checks of OpenModule and looks for
// Execute, not Window. False stands both for a refused command and for whatever the dialog reports
// as false, so a caller cannot tell them apart.
bool TfrmPelvoMain::ShowPayerSettings()
{
    const QString title = QStringLiteral("Ustawienia płatnika");
    if (!RequireCommandRight(PelvoCommand::PayerSettings, title) || !CanOpenModule(title))
        return false;
    const TWindowCommand* row = FindCommand(PelvoCommand::PayerSettings);
    if (!row || !row->Execute) {
        ShowInformation(ModuleNotAvailableText(), title);
        return false;
    }
    TModuleWindowContext context = MakeContext();
    context.ContractAccess = TPelvoApp::PayerSettingsAccess(FSession);
    return row->Execute(context);
}

// Indicators do not depend on a company, so CanOpenModule is not asked; the command needs its own
// storage and nothing of payroll or contracts.
void TfrmPelvoMain::ShowIndicators()
{
    const QString title = QStringLiteral("Wskaźniki");
    if (!RequireCommandRight(PelvoCommand::Indicators, title))
        return;
    if (!FSession.Indicators) {
        ShowError(QStringLiteral("Wskaźniki nie są dostępne - brak połączenia z bazą danych."), title);
        return;
    }
    const TWindowCommand* row = FindCommand(PelvoCommand::Indicators);
    if (!row || !row->Window) {
        ShowInformation(ModuleNotAvailableText(), title);
        return;
    }
    // The storage is told the login before the window opens, so that work done through the window
    // already runs under the current user.
    FSession.Indicators->SetCurrentUser(FSession.User.Login);
    TModuleWindowContext context = MakeContext();
    context.CanEdit = TPelvoApp::CanUseIndicators(FSession);
    TAppMdi::Open(QStringLiteral("INDICATORS"), [window = row->Window, context] { return window(context); });
}

// The ribbon binding is not consulted here; the check of the active administrator stands in for
// it.
void TfrmPelvoMain::ShowUsers()
{
    const QString title = QStringLiteral("Użytkownicy");
    if (!RequireActiveAdmin(title))
        return;
    const TWindowCommand* row = FindCommand(PelvoCommand::Users);
    if (!row || !row->Window) {
        ShowInformation(ModuleNotAvailableText(), title);
        return;
    }
    const TModuleWindowContext context = MakeContext();
    TAppMdi::Open(QStringLiteral("Uzytkownicy"), [window = row->Window, context] { return window(context); });
}

// Asks for no working connection, unlike ShowBackup, because these are the settings that establish
// one.
void TfrmPelvoMain::ShowConnections()
{
    const QString title = QStringLiteral("Połączenia z bazą");
    if (!RequireActiveAdmin(title))
        return;
    const TWindowCommand* row = FindCommand(PelvoCommand::Connections);
    if (!row || !row->Execute) {
        ShowInformation(ModuleNotAvailableText(), title);
        return;
    }
    // The message appears when the dialog reports true. The running session keeps its present
    // connection.
    if (row->Execute(MakeContext()))
        ShowSuccess(QStringLiteral("Zapisano ustawienia połączenia z bazą danych. Zmiana zacznie działać po ponownym "
                                   "uruchomieniu programu."),
                    QStringLiteral("Zapisano ustawienia połączenia"));
}

// The context matters here: restoring a copy needs ReleaseDatabase to let go of the connections
// and Restart to start the program again afterwards.
void TfrmPelvoMain::ShowBackup()
{
    const QString title = QStringLiteral("Kopia bazy danych");
    if (!RequireActiveAdmin(title))
        return;
    if (!TPelvoApp::IsConnected(FSession)) {
        ShowError(QStringLiteral("Brak połączenia z bazą danych."), title);
        return;
    }
    const TWindowCommand* row = FindCommand(PelvoCommand::Backup);
    if (!row || !row->Execute) {
        ShowInformation(ModuleNotAvailableText(), title);
        return;
    }
    row->Execute(MakeContext());
}

// Open tabs are refused first because module windows work on the session's storage, some through
// raw pointers, and releasing it under them would leave those pointers dangling. False means that
// nothing was released.
bool TfrmPelvoMain::ReleaseDatabase()
{
    if (!RequireNoOpenTabs(QStringLiteral("Odtworzenie bazy danych")))
        return false;
    TPelvoApp::ReleaseConnections(FSession);
    // With the connections gone there is nothing to back up from, so the backup on closing is
    // marked as done.
    FAutoBackupDone = true;
    return true;
}

void TfrmPelvoMain::ShowSettings()
{
    if (!RequireActiveAdmin(QStringLiteral("Ustawienia")))
        return;
    const TWindowCommand* row = FindCommand(PelvoCommand::Settings);
    if (!row || !row->Execute) {
        ShowInformation(ModuleNotAvailableText(), QStringLiteral("Ustawienia"));
        return;
    }
    row->Execute(MakeContext());
}

// Empty values appear as a dash, so each line keeps its label. The company is given by its full
// name here, while the title bar and the status bar use the short one.
QString TfrmPelvoMain::AboutText() const
{
    const QString version = TPelvoApp::ProgramVersion();
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Pelvo i Płace - umowy zlecenia i o dzieło, płace, ZUS i PIT płatnika") + crlf +
           QStringLiteral("Wersja: ") + (version.isEmpty() ? QStringLiteral("-") : version) + crlf + crlf +
           QStringLiteral("Użytkownik: ") + FSession.User.DisplayName() + crlf + QStringLiteral("Firma: ") +
           (TPelvoApp::HasCompany(FSession) ? FSession.Company.Name : QStringLiteral("-")) + crlf +
           QStringLiteral("Baza danych: ") +
           (FSession.ConnectionInfo.isEmpty() ? QStringLiteral("-") : FSession.ConnectionInfo);
}

void TfrmPelvoMain::ShowAbout() { ShowInformation(AboutText(), QStringLiteral("O programie")); }
