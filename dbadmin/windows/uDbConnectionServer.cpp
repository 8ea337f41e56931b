// The commands of the connection window that reach a database server: the
// server search and the database list in the background, the creation of the
// program's database, the backup window and the connection test.
#include "base/uException.h"
#include "core/uDataModule.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/uSqlServerSetup.h"
#include "dbadmin/windows/uDbBackupForm.h"
#include "dbadmin/windows/uDbConnectionForm.h"
#include "ui/uAppProgress.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <atomic>

namespace {

// Counts list tasks from their start on the window's side until their queued result has been
// handled or dropped. Atomic, so it may be read from any thread.
std::atomic<int> GActiveTasks{0};

// Provider and server names are compared without regard to case, so "sql server" matches "SQL
// Server".
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

int TfrmDbConnection::ActiveBackgroundTasks() { return GActiveTasks.load(); }

// Stores the editor first, so a command works on what is typed now, saved or not. With nothing
// selected the index is -1 and value() gives default parameters instead of failing, which is why
// callers test FSelectedIndex after this call.
TDbConnectionParams TfrmDbConnection::CurrentParams()
{
    StoreEditor();
    return FItems.value(FSelectedIndex);
}

// Once the server has changed, the names in the database drop-down belong to another server, so
// they are cleared and asked for again. FUpdating stops the handler from reacting to changes the
// window makes itself.
void TfrmDbConnection::ServerCommitted()
{
    if (FUpdating || FSelectedIndex < 0)
        return;
    const TDbConnectionParams p = CurrentParams();
    FUpdating = true;
    // clear() on an editable combo also empties its text, so the typed database name is kept aside
    // and put back.
    const QString database = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->setEditText(database);
    FUpdating = false;
    // Tested here although LoadDatabases tests the same: leaving the server empty, or a type
    // without a database list, is no error at this point and must not raise an error status.
    if (!p.Server.trimmed().isEmpty() && TdmDatabase::SupportsDatabaseList(p.Provider))
        LoadDatabases();
}

void TfrmDbConnection::FindServers()
{
    // One search at a time; a repeated request is ignored until ServersFound clears the flag.
    if (FSearchingServers)
        return;
    const TDbConnectionParams p = CurrentParams();
    if (FSelectedIndex < 0 || p.Provider.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Wybierz typ bazy danych, aby wyszukać serwery."), true);
        return;
    }
    if (!TdmDatabase::SupportsServerList(p.Provider)) {
        SetStatus(QStringLiteral("Typ bazy \"%1\" nie obsługuje wyszukiwania serwerów.").arg(p.Provider), true);
        return;
    }
    // Set before UpdateControls, so that the controls are refreshed with the search already marked
    // as running.
    FSearchingServers = true;
    UpdateControls();
    SetStatus(QStringLiteral("Wyszukiwanie serwerów (%1)...").arg(p.Provider), false);
    StartBackgroundList(blServers, p);
}

void TfrmDbConnection::LoadDatabases()
{
    if (FLoadingDatabases)
        return;
    const TDbConnectionParams p = CurrentParams();
    if (FSelectedIndex < 0 || !TdmDatabase::SupportsDatabaseList(p.Provider)) {
        SetStatus(QStringLiteral("Dla typu bazy \"%1\" nie można pobrać listy baz danych.").arg(p.Provider), true);
        return;
    }
    if (p.Server.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Wybierz serwer, aby pobrać listę baz danych."), true);
        return;
    }
    FLoadingDatabases = true;
    SetStatus(QStringLiteral("Pobieranie listy baz danych z serwera %1...").arg(p.Server), false);
    StartBackgroundList(blDatabases, p);
}

// Shared path of both lists: the worker thread only fills local variables, and the answer returns
// to the user-interface thread, where the window may be touched.
void TfrmDbConnection::StartBackgroundList(TBackgroundList kind, const TDbConnectionParams& params)
{
    // Copies for the worker. The shared token outlives the window, and the two functions are taken
    // here so that the thread never reads members of a window that may already be gone.
    const TDbWindowTokenPtr token = FSearchToken;
    const TServerListFunc servers = ServerList;
    const TDatabaseListFunc databases = DatabaseList;
    ++GActiveTasks;
    StartWindowTask([this, token, kind, params, servers, databases] {
        QStringList names;
        QString error;
        bool success = false;
        // An exception must not leave a pool task, as that would end the program; it becomes an
        // ordinary failure with its message.
        try {
            success = kind == blDatabases ? databases(params, names, error) : servers(params.Provider, names, error);
        } catch (const std::exception& e) {
            success = false;
            error = ExceptionMessage(e);
        }
        PostToUi([this, token, kind, params, success, names, error] {
            // `this` is used only after this test. Release and delivery must both happen on the
            // user-interface thread, or the window could go between the test and the call.
            if (!token->IsReleased()) {
                if (kind == blServers)
                    ServersFound(params, success, names, error);
                else
                    DatabasesListed(params, success, names, error);
            }
            // Outside the test, so dropped answers are counted off too, and after the handler, so
            // zero means no result is still being delivered.
            --GActiveTasks;
        });
    });
}

void TfrmDbConnection::ServersFound(const TDbConnectionParams& params, bool success, const QStringList& names,
                                    const QString& error)
{
    // Cleared before any early return; otherwise a failed or outdated search would block every
    // later one.
    FSearchingServers = false;
    UpdateControls();
    if (!success) {
        SetStatus(error, true);
        return;
    }
    // The names fit only the type they were searched for. If the user moved from one type to
    // another meanwhile, the drop-down is left alone and the status says why.
    if (!SameText(cbProvider->currentText(), params.Provider)) {
        SetStatus(QStringLiteral("Wyszukiwanie serwerów (%1) zakończone, ale wybrano inny typ bazy.").arg(params.Provider),
                  false);
        return;
    }
    FUpdating = true;
    // The list is replaced, but the server the user typed stays, even when it is not among the
    // names found.
    const QString server = cbServer->currentText();
    cbServer->clear();
    cbServer->addItems(names);
    cbServer->setEditText(server);
    FUpdating = false;
    if (names.isEmpty()) {
        SetStatus(QStringLiteral("Nie znaleziono serwerów (%1) w sieci.").arg(params.Provider), true);
        return;
    }
    SetStatus(QStringLiteral("Znalezione serwery (%1): %2 - wybierz z listy pola Serwer.")
                  .arg(params.Provider)
                  .arg(names.size()),
              false);
    if (isVisible() && cbServer->isVisible())
        cbServer->showPopup();
}

void TfrmDbConnection::DatabasesListed(const TDbConnectionParams& params, bool success, const QStringList& names,
                                       const QString& error)
{
    FLoadingDatabases = false;
    if (!success) {
        SetStatus(error, true);
        return;
    }
    // Server text is trimmed and compared without case, so " srv1 " still accepts an answer for
    // "SRV1", while "SRV2" drops it.
    if (!SameText(cbProvider->currentText(), params.Provider)
        || !SameText(cbServer->currentText().trimmed(), params.Server.trimmed()))
        return;  // the server or the type changed meanwhile: the answer is stale
    FUpdating = true;
    const QString database = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->addItems(names);
    cbDatabase->setEditText(database);
    FUpdating = false;
    if (names.isEmpty()) {
        SetStatus(QStringLiteral("Na serwerze %1 nie ma baz danych dostępnych dla użytkownika.").arg(params.Server), true);
        return;
    }
    SetStatus(QStringLiteral("Bazy danych na serwerze %1: %2 - wybierz z listy pola Baza danych.")
                  .arg(params.Server)
                  .arg(names.size()),
              false);
    // The database list does not open over a server list the user is just choosing from.
    if (isVisible() && cbDatabase->isVisible() && !cbServer->view()->isVisible())
        cbDatabase->showPopup();
}

// Creates the database under the program's default name, not the name typed in the editor, and
// puts it into the selected connection. An existing database of that name is only selected, so a
// repeated call does no harm. Runs on the calling thread, under a wait cursor.
bool TfrmDbConnection::CreateDatabase()
{
    const TDbConnectionParams p = CurrentParams();
    if (FSelectedIndex < 0 || !IsSqlServerProvider(p.Provider)) {
        SetStatus(QStringLiteral("Wybierz połączenie z typem bazy SQL Server, aby utworzyć bazę danych."), true);
        return false;
    }
    if (p.Server.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Podaj serwer, na którym ma powstać baza danych."), true);
        return false;
    }
    const QString name = TDbMaintenance::DefaultDatabaseName();
    QString message;
    if (!TDbMaintenance::ValidateDatabaseName(name, message)) {
        SelectConnection(FSelectedIndex);
        FocusEditor(cbDatabase);
        SetStatus(message, true);
        return false;
    }
    SetStatus(QStringLiteral("Tworzenie bazy %1 na serwerze %2...").arg(name, p.Server), false);
    const TAppWaitCursor wait;
    bool exists = false;
    QString error;
    // A false result means that the question itself failed, for example without access to the
    // server; `exists` counts only after true.
    if (!TDbMaintenance::DatabaseExists(p, name, exists, error)) {
        SetStatus(error, true);
        return false;
    }
    if (!exists && !TDbMaintenance::CreateDatabase(p, name, error)) {
        SetStatus(error, true);
        return false;
    }
    // The new name replaces text and list together. StoreEditor then carries it into the working
    // copy, and RefreshRow shows it in the grid; the connections file is still written only by
    // saving.
    FUpdating = true;
    cbDatabase->clear();
    cbDatabase->setEditText(name);
    FUpdating = false;
    StoreEditor();
    RefreshRow(FSelectedIndex);
    // The collation in the second message is fixed text, not read back from the server, so a
    // change of collation has to be repeated here.
    if (exists)
        SetStatus(QStringLiteral("Baza %1 już istnieje na serwerze %2 - wybrano ją w połączeniu.").arg(name, p.Server),
                  false);
    else
        SetStatus(QStringLiteral("Utworzono bazę %1 (sortowanie %2). Tabele program utworzy przy pierwszym połączeniu.")
                      .arg(name, QStringLiteral("Polish_CI_AS")),
                  false);
    return true;
}

// Installs nothing here: with a SQL Server connection selected it ends by reporting that the setup
// is unavailable.
void TfrmDbConnection::InstallSqlServer()
{
    const TDbConnectionParams p = CurrentParams();
    if (FSelectedIndex < 0 || !SameText(p.Provider, QStringLiteral("SQL Server"))) {
        SetStatus(QStringLiteral("Wybierz połączenie z typem bazy SQL Server, aby zainstalować serwer."), true);
        return;
    }
    SetStatus(SqlServerSetupUnavailableMessage(), true);
}

void TfrmDbConnection::OpenBackup()
{
    const TDbConnectionParams p = CurrentParams();
    if (FSelectedIndex < 0 || !IsSqlServerProvider(p.Provider)) {
        SetStatus(QStringLiteral("Kopia i odtworzenie są dostępne dla połączenia z bazą SQL Server."), true);
        return;
    }
    if (p.Database.trimmed().isEmpty()) {
        SelectConnection(FSelectedIndex);
        FocusEditor(cbDatabase);
        SetStatus(QStringLiteral("Wybierz bazę danych, aby wykonać kopię lub odtworzenie."), true);
        return;
    }
    // BackupWindow, when set, replaces the real window. Only a true result, meaning a restore,
    // changes the status; closing the window otherwise leaves it as it was.
    const bool restored = BackupWindow ? BackupWindow(p) : TfrmDbBackup::Execute(p, {}, this);
    if (restored)
        SetStatus(QStringLiteral("Odtworzono bazę %1. Uruchom program ponownie, aby połączyć się z odtworzoną bazą.")
                      .arg(p.Database),
                  false);
}

// Connects with the edited values through a data module of its own. The index is tested before
// FItems.at(), which, unlike value(), does not accept -1.
bool TfrmDbConnection::TestConnection()
{
    StoreEditor();
    if (FSelectedIndex < 0) {
        SetStatus(QStringLiteral("Wybierz połączenie do sprawdzenia."), true);
        return false;
    }
    const TDbConnectionParams p = FItems.at(FSelectedIndex);
    if (p.Provider.trimmed().isEmpty()) {
        SelectConnection(FSelectedIndex);
        FocusEditor(cbProvider);
        SetStatus(QStringLiteral("Wybierz typ bazy danych."), true);
        return false;
    }
    SetStatus(QStringLiteral("Łączenie..."), false);
    bool connected = false;
    QString lastError;
    {
        // The block ends the wait cursor and the trial connection before the result is reported,
        // so the error text is copied out while `db` still lives.
        const TAppWaitCursor wait;
        TdmDatabase db;
        connected = db.Connect(p);
        lastError = db.LastError();
    }
    if (connected) {
        SetStatus(QStringLiteral("Połączenie \"%1\" działa poprawnie.").arg(p.Name), false);
        return true;
    }
    // A failed connection may only mean that the database has not been created yet. If the server
    // answers and denies that it exists, the user is pointed to the create button; if this
    // question fails as well, the first error is shown.
    if (IsSqlServerProvider(p.Provider) && !p.Server.trimmed().isEmpty() && !p.Database.trimmed().isEmpty()) {
        bool exists = true;
        QString error;
        if (TDbMaintenance::DatabaseExists(p, p.Database.trimmed(), exists, error) && !exists) {
            SetStatus(QStringLiteral("Baza %1 nie istnieje na serwerze %2 - kliknij „Utwórz bazę”, aby ją założyć.")
                          .arg(p.Database, p.Server),
                      true);
            return false;
        }
    }
    SetStatus(QStringLiteral("Nie udało się połączyć: ") + lastError, true);
    return false;
}
