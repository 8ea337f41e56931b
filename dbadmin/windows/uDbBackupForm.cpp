/*
 * Lets the user copy a database, list its copies and restore one, for SQL Server and SQLite.
 * Loading, backup and restore go through RunInBackground, which runs a given work function in a
 * task, then reads the list of copies and hands both results to BackgroundFinished. The provider
 * selects TDbFileBackup for SQLite and TDbMaintenance for SQL Server. FOperation names the running
 * operation, and the state of the controls follows it. LoadDatabase has to come first, since the
 * other operations use the parameters it stores. ExecuteForProgram surrounds the dialog with the
 * release of the program's connections and its restart.
 */
#include "dbadmin/windows/uDbBackupForm.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbFileBackup.h"
#include "dbadmin/uDbMaintenance.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <atomic>

namespace {

// Counts tasks of all windows of this class, including tasks whose window has already been
// destroyed.
std::atomic<int> GActiveOperations{0};

const QString WindowTitle = QStringLiteral("Kopia i odtworzenie bazy danych");

QColor KindColor(TBackupStatusKind kind)
{
    switch (kind) {
    case bskSuccess: return SuccessTextColor();
    case bskWarning: return WarningTextColor();
    case bskError: return ErrorTextColor();
    case bskInfo: break;
    }
    return NormalTextColor();
}

void PaintLabel(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The values are column indexes and must follow the order in which the constructor adds the
// columns; FillGrid and the caption changes in LoadDatabase address columns by them.
enum THistoryColumn { hcDate, hcFile, hcSize };

}  // namespace

// Units are steps of 1024 and the decimal sign comes from the locale. 1572864 bytes give 1.5 MB
// with one decimal. Kilobytes are rounded to whole numbers, so 1536 bytes give "2 KB", anything
// under half a kilobyte gives "0 KB", and one byte less than a megabyte gives "1024 KB".
QString FormatBackupSize(qint64 bytes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    constexpr double KiB = 1024.0;
    if (bytes >= qint64(1) << 30)
        return locale.toString(double(bytes) / (KiB * KiB * KiB), 'f', 1) + QStringLiteral(" GB");
    if (bytes < qint64(1) << 20)
        return locale.toString(double(bytes) / KiB, 'f', 0) + QStringLiteral(" KB");
    return locale.toString(double(bytes) / (KiB * KiB), 'f', 1) + QStringLiteral(" MB");
}

TfrmDbBackup::TfrmDbBackup(QWidget* owner) : TAppCodeForm(owner, WindowTitle), FToken(std::make_shared<TDbWindowToken>())
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmDbBackup"));
    setWindowTitle(WindowTitle);
    if (QLabel* logo = LogoImage())
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 48));

    TAppLayoutGroup* grpBackup = AddGroup(Body(), QStringLiteral("Kopia bazy"), TAppLayoutDirection::ldHorizontal);
    edDirectory = AddText(grpBackup, QStringLiteral("Katalog kopii:"), 260, 520);
    edDirectory->setObjectName(QStringLiteral("edDirectory"));
    btnBackup = AddButton(grpBackup, QStringLiteral("Utwórz kopię"), TAppIcon::aiSave, [this] { StartBackup(); });
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    lblHint = AddLabel(Body(), QString(), true);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    TAppLayoutGroup* grpRestore =
        AddGroup(Body(), QStringLiteral("Odtworzenie bazy z kopii"), TAppLayoutDirection::ldVertical);
    grdHistory = AddGrid(grpRestore, tvHistory, 220);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    tvHistory->GroupingAllowed = false;
    tvHistory->SetShowGroupPanel(false);
    AddDateTimeColumn(tvHistory, QStringLiteral("Data kopii"), 130);
    AddGridColumn(tvHistory, QStringLiteral("Plik kopii"), TAppValueType::String, 520);
    AddGridColumn(tvHistory, QStringLiteral("Rozmiar"), TAppValueType::String, 90);
    edBackupFile = AddText(grpRestore, QStringLiteral("Plik kopii:"), 1000, 520);
    edBackupFile->setObjectName(QStringLiteral("edBackupFile"));
    chkConfirm = AddCheck(grpRestore, QStringLiteral("Rozumiem, że bieżące dane zostaną zastąpione. Przed odtworzeniem "
                                                     "program wykona nową kopię bieżącej bazy."));
    chkConfirm->setObjectName(QStringLiteral("chkConfirm"));
    TAppLayoutGroup* buttons = AddPanel(grpRestore, TAppLayoutDirection::ldHorizontal);
    btnRestore = AddButton(buttons, QStringLiteral("Odtwórz bazę"), TAppIcon::aiDownload, [this] { StartRestore(); });
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRefresh = AddButton(buttons, QStringLiteral("Odśwież listę"), TAppIcon::aiSearch, [this] { RefreshHistory(); });
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 0);  // marquee
    pbProgress->setTextVisible(false);
    AddItem(Body(), pbProgress, QString(), TAppAlignHorz::ahClient);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    connect(grdHistory->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) {
                const int index = tvHistory->FocusedRecord();
                // Filling the grid also moves the current row. Without the flag a reload would
                // overwrite a path typed by the user. The range check covers the moment when no
                // record is focused.
                if (!FFillingGrid && index >= 0 && index < FHistory.size())
                    edBackupFile->setText(FHistory.at(index).FileName);
            });
    // The restore button depends on the path and on the confirmation, so each change of either
    // evaluates it again.
    connect(edBackupFile, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(chkConfirm, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // The base window paints the status for errors and the rest alike; the
    // kinds have colours of their own, painted once the base has done.
    AddThemeListener(StatusLabel(), [this] {
        QTimer::singleShot(0, this, [this] { PaintLabel(StatusLabel(), KindColor(FStatusKind)); });
    });
    resize(820, 600);
    setMinimumSize(700, 520);
    SetStatus(QString(), bskInfo);
    UpdateControls();
    ScaleForm(this);
}

TfrmDbBackup::~TfrmDbBackup()
{
    // A task may still hold the token after the window is gone. Its final callback checks
    // IsReleased before it touches the window.
    FToken->Release();
    RemoveThemeListener(StatusLabel());
}

int TfrmDbBackup::ActiveOperations() { return GActiveOperations.load(); }

bool TfrmDbBackup::Execute(const TDbConnectionParams& params, const TDbReleaseFunc& releaseDatabase, QWidget* owner)
{
    InitializeAppUi();
    TfrmDbBackup form(owner);
    form.ReleaseDatabase = releaseDatabase;
    form.LoadDatabase(params);
    form.exec();
    return form.Restored();
}

// Returns true when the program has to start again: after a restore, and also after a failed or
// abandoned one if the connections were already closed by then. False means that nothing was
// closed and the program can go on as before.
bool TfrmDbBackup::ExecuteForProgram(const TDbConnectionParams& params, const QString& user,
                                     const TDbReleaseFunc& releaseDatabase, const std::function<void()>& restart,
                                     const TDbBackupExecuteFunc& execute)
{
    bool released = false;
    // Records whether the connections were really closed. "released" is set only when the caller's
    // function exists and returned true; a missing function lets the restore continue but leaves
    // the flag false, as there was nothing to close.
    const TDbReleaseFunc wrapper = [&released, releaseDatabase] {
        if (!releaseDatabase)
            return true;
        if (!releaseDatabase())
            return false;
        released = true;
        return true;
    };
    // A supplied execute function takes the place of the dialog but receives the same wrapper, so
    // the decisions below work alike for both.
    const bool restored = execute ? execute(params, wrapper) : Execute(params, wrapper);
    if (restored) {
        LogInfo(QStringLiteral("Użytkownik %1 odtworzył bazę danych z kopii.").arg(user));
        ShowInformation(QStringLiteral("Odtworzono bazę danych z kopii. Program uruchomi się ponownie i połączy się z "
                                       "odtworzoną bazą."),
                        QStringLiteral("Kopia bazy danych"));
    } else if (released) {
        ShowInformation(QStringLiteral("Nie odtworzono bazy danych - połączenia z bazą zostały zamknięte. Program "
                                       "uruchomi się ponownie i połączy się z bieżącą bazą."),
                        QStringLiteral("Kopia bazy danych"));
    } else {
        return false;
    }
    // Comes after the message, so the user learns the reason before the restart begins.
    if (restart)
        restart();
    return true;
}

void TfrmDbBackup::SetStatus(const QString& text, TBackupStatusKind kind)
{
    FStatusKind = kind;
    TAppCodeForm::SetStatus(text, kind == bskError);
    StatusLabel()->setToolTip(text);
    // Has to follow the base call, which paints the label itself and knows only error or not
    // error.
    PaintLabel(StatusLabel(), KindColor(kind));
}

bool TfrmDbBackup::IsSqlite() const { return IsSqliteProvider(FParams.Provider); }

// Needs a supported provider and a database name that is not blank. The server name is not
// checked.
bool TfrmDbBackup::IsSupportedDatabase() const
{
    return (IsSqlServerProvider(FParams.Provider) || IsSqliteProvider(FParams.Provider))
           && !FParams.Database.trimmed().isEmpty();
}

// The single place that decides which controls are usable; call it after a change of FOperation,
// FParams, the path or the confirmation.
void TfrmDbBackup::UpdateControls()
{
    const bool idle = FOperation == boNone;
    const bool enabled = IsSupportedDatabase() && idle;
    // The casts give the list one common element type, which the loop needs because the controls
    // are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(edDirectory), static_cast<QWidget*>(btnBackup),
                       static_cast<QWidget*>(btnRefresh), static_cast<QWidget*>(grdHistory),
                       static_cast<QWidget*>(edBackupFile), static_cast<QWidget*>(chkConfirm)})
        SetControlEnabled(w, enabled);
    // Restoring overwrites data, so besides a supported and idle database it needs both the
    // confirmation and a path that is not blank.
    SetControlEnabled(btnRestore, enabled && chkConfirm->isChecked() && !edBackupFile->text().trimmed().isEmpty());
    // Depends on idleness alone, so the window can also be closed when the database is not
    // supported.
    btnClose->setEnabled(idle);
    pbProgress->setVisible(!idle);
}

// Switches the window to another database: clears what belonged to the previous one, sets the
// texts for the provider and then loads the list. An unsupported provider or a blank database name
// ends with an error status, and no task is started.
void TfrmDbBackup::LoadDatabase(const TDbConnectionParams& params)
{
    FParams = params;
    FHistory.clear();
    FillGrid();
    edBackupFile->clear();
    // Consent given for one database must not carry over to the next.
    chkConfirm->setChecked(false);
    const QString database = params.Database.trimmed().isEmpty() ? QStringLiteral("(nie wybrano)") : params.Database;
    const bool sqlite = IsSqliteProvider(params.Provider);
    if (sqlite) {
        SetTitle(WindowTitle, QStringLiteral("Baza ") + database);
        lblHint->setText(QStringLiteral("Katalog na tym komputerze (puste pole - katalog Kopie obok pliku bazy). Kopia - "
                                        "spójny obraz bazy w pliku ZIP - jest sprawdzana po wykonaniu."));
        if (TAppGridColumn* c = tvHistory->Column(hcFile))
            c->Caption = QStringLiteral("Plik kopii");
        tvHistory->EmptyText = QStringLiteral("Brak kopii tej bazy w katalogu kopii.");
        // The default folder is proposed only for an empty field, so a folder the user has typed
        // is kept.
        if (edDirectory->text().trimmed().isEmpty() && !params.Database.trimmed().isEmpty())
            edDirectory->setText(TDbFileBackup::DefaultBackupDirectory(params.Database.trimmed()));
    } else {
        const QString server = params.Server.trimmed().isEmpty() ? QStringLiteral("(nie wybrano)") : params.Server;
        SetTitle(WindowTitle, QStringLiteral("Baza %1 na serwerze %2").arg(database, server));
        lblHint->setText(QStringLiteral("Katalog na komputerze z SQL Server (serwer zapisuje plik kopii). Kopia jest "
                                        "sprawdzana po wykonaniu."));
        if (TAppGridColumn* c = tvHistory->Column(hcFile))
            c->Caption = QStringLiteral("Plik kopii (na serwerze)");
        tvHistory->EmptyText = QStringLiteral("Brak kopii tej bazy w historii serwera.");
    }
    // The caption and the empty text are assigned as plain fields above, so the grid is asked to
    // redraw with them.
    tvHistory->Refresh();
    if (!sqlite && !IsSqlServerProvider(params.Provider)) {
        SetStatus(QStringLiteral("Kopia i odtworzenie są dostępne tylko dla bazy SQL Server i SQLite (wybrano: %1).")
                      .arg(params.Provider),
                  bskError);
        UpdateControls();
        return;
    }
    if (params.Database.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Wybierz bazę danych w połączeniu, aby wykonać kopię lub odtworzenie."), bskError);
        UpdateControls();
        return;
    }
    // The work function only supplies the final status. The reading itself is the step that
    // RunInBackground performs after any work, which is why RefreshHistory looks the same.
    RunInBackground(boLoad, QStringLiteral("Odczyt katalogu kopii i historii kopii..."), [](const TDbMaintenanceProgress&) {
        return qMakePair(bskInfo, QStringLiteral("Utwórz kopię albo wybierz kopię z listy, aby odtworzyć bazę."));
    });
}

void TfrmDbBackup::RefreshHistory()
{
    // Ignored without a message, unlike StartBackup and StartRestore, which explain most of their
    // refusals.
    if (IsBusy() || !IsSupportedDatabase())
        return;
    RunInBackground(boLoad, QStringLiteral("Odczyt historii kopii..."), [](const TDbMaintenanceProgress&) {
        return qMakePair(bskInfo, QStringLiteral("Odczytano historię kopii."));
    });
}

// True means that the backup was started, not that it succeeded; the outcome appears later as the
// status. Each refusal except the busy one sets an error status.
bool TfrmDbBackup::StartBackup()
{
    if (IsBusy())
        return false;
    if (!IsSupportedDatabase()) {
        SetStatus(QStringLiteral("Kopia jest dostępna tylko dla wybranej bazy SQL Server lub SQLite."), bskError);
        return false;
    }
    const QString folder = edDirectory->text().trimmed();
    if (folder.isEmpty()) {
        SetStatus(IsSqlite() ? QStringLiteral("Podaj katalog kopii.")
                             : QStringLiteral("Podaj katalog kopii na komputerze z SQL Server."),
                  bskError);
        return false;
    }
    const bool sqlite = IsSqlite();
    const QDateTime now = QDateTime::currentDateTime();
    // The name is fixed before the task starts, from the folder in the field and one reading of
    // the clock, since the task must not read the controls.
    const QString file = sqlite ? TDbFileBackup::BackupFileName(folder, FParams.Database.trimmed(), now)
                                : TDbMaintenance::BackupFileName(folder, FParams.Database, now);
    const TDbConnectionParams params = FParams;
    RunInBackground(boBackup, QStringLiteral("Tworzenie kopii bazy %1...").arg(FParams.Database),
                    [sqlite, params, file](const TDbMaintenanceProgress& progress) {
                        QString error;
                        QString written = file;  // a name taken already gets a counter
                        // Only the SQLite backup reports progress and can change the name through
                        // "written"; for SQL Server the requested name is the one shown.
                        const bool ok = sqlite ? TDbFileBackup::Backup(params, file, error, progress, &written)
                                               : TDbMaintenance::Backup(params, file, error);
                        return ok ? qMakePair(bskSuccess, QStringLiteral("Utworzono i sprawdzono kopię: %1").arg(written))
                                  : qMakePair(bskError, error);
                    });
    return true;
}

// True means that the restore was started. The checks repeat what the button state already
// requires, so the method also holds when it is called directly.
bool TfrmDbBackup::StartRestore()
{
    if (IsBusy())
        return false;
    const QString file = edBackupFile->text().trimmed();
    if (file.isEmpty()) {
        SetStatus(QStringLiteral("Wybierz kopię z listy albo wpisz ścieżkę pliku kopii")
                      + (IsSqlite() ? QStringLiteral(".") : QStringLiteral(" na serwerze.")),
                  bskError);
        return false;
    }
    if (!chkConfirm->isChecked()) {
        SetStatus(QStringLiteral("Zaznacz potwierdzenie - odtworzenie zastąpi bieżące dane."), bskError);
        return false;
    }
    // Kept as the last check because it closes the program's connections: a missing path or
    // confirmation must be found while nothing has been closed yet. An unset function means there
    // is nothing to release.
    if (ReleaseDatabase && !ReleaseDatabase()) {
        SetStatus(QStringLiteral("Odtworzenie anulowane - program nie zamknął połączeń z bazą."), bskWarning);
        return false;
    }
    const bool sqlite = IsSqlite();
    const TDbConnectionParams params = FParams;
    // The folder for the copy of the current database made before the restore. It is passed as
    // typed, and an empty field is not refused here.
    const QString safety = edDirectory->text().trimmed();
    RunInBackground(boRestore, QStringLiteral("Odtwarzanie bazy - najpierw kopia bezpieczeństwa bieżącej bazy..."),
                    [sqlite, params, file, safety](const TDbMaintenanceProgress& progress) {
                        const TDbRestoreResult r = sqlite ? TDbFileBackup::Restore(params, file, safety, progress)
                                                          : TDbMaintenance::Restore(params, file, safety, progress);
                        return qMakePair(r.Success ? bskSuccess : bskError, r.Message);
                    });
    return true;
}

void TfrmDbBackup::SelectHistory(int index)
{
    if (index < 0 || index >= FHistory.size())
        return;
    tvHistory->FocusRecord(index);
    // Set directly as well, because focusing the row that is already current raises no change
    // signal and the field would keep its old text.
    edBackupFile->setText(FHistory.at(index).FileName);
}

// StartBackup, StartRestore and RefreshHistory check IsBusy before calling this; there is no such
// check inside. The work function runs in the task, so it must use its captured copies and report
// only through its progress argument and its return value.
void TfrmDbBackup::RunInBackground(TBackupOperation operation, const QString& text, TWork work)
{
    // Has to be set before UpdateControls, which reads it to lock the controls and show the bar.
    FOperation = operation;
    UpdateControls();
    SetStatus(text, bskInfo);
    const TDbWindowTokenPtr token = FToken;
    const TDbConnectionParams params = FParams;
    const bool sqlite = IsSqlite();
    // Computed here because it reads the folder field, which the task must not do. SQL Server
    // keeps its own history, so it needs no folder.
    const QString listing = sqlite ? TDbFileBackup::BackupDirectoryFor(edDirectory->text(), FParams.Database.trimmed())
                                   : QString();
    // Raised before the task starts, so there is no moment when work is under way but not counted.
    ++GActiveOperations;
    StartWindowTask([this, token, params, sqlite, listing, operation, work = std::move(work)] {
        TBackupStatusKind kind = bskError;
        QString message;
        QString directory;
        TDbBackupList history;
        bool loaded = false;
        try {
            // The list is read after the work even when the work reports an error, so that it
            // shows the state left behind. If the work throws, the reading is skipped and the
            // outer handler reports the exception.
            const auto answer = work([this, token](const QString& t) {
                PostToWindow(token, [this, t] { SetStatus(t, bskInfo); });
            });
            kind = answer.first;
            message = answer.second;
            QString listingError;
            if (sqlite) {
                // Caught separately, so that an unreadable folder does not replace the result of
                // work that has already finished.
                try {
                    history = TDbFileBackup::GetBackupHistory(listing, params.Database.trimmed());
                    loaded = true;
                } catch (const std::exception& e) {
                    listingError = QStringLiteral("Nie można odczytać listy kopii: ") + ExceptionMessage(e);
                }
            } else {
                QString ignored;
                // The server's default folder is merely a suggestion for an empty field, so
                // failing to get it is not reported.
                if (!TDbMaintenance::DefaultBackupDirectory(params, directory, ignored))
                    directory.clear();
                loaded = TDbMaintenance::GetBackupHistory(params, history, listingError);
            }
            // A failed listing lowers an information or success status to a warning and adds its
            // reason: "copy created" stays readable, followed by the listing error. An error from
            // the work keeps its own text, as it matters more.
            if (!loaded && kind != bskError) {
                kind = bskWarning;
                message += u' ' + listingError;
            }
        } catch (const std::exception& e) {
            kind = bskError;
            message = ExceptionMessage(e);
        }
        // Posted with PostToUi and an explicit token check, because the counter has to go down
        // even when the window no longer exists. The window is touched only if the token has not
        // been released.
        PostToUi([this, token, operation, kind, message, directory, history, loaded] {
            if (!token->IsReleased())
                BackgroundFinished(operation, kind, message, directory, history, loaded);
            --GActiveOperations;
        });
    });
}

void TfrmDbBackup::BackgroundFinished(TBackupOperation operation, TBackupStatusKind kind, const QString& text,
                                      const QString& directory, const TDbBackupList& history, bool historyLoaded)
{
    // Reset first, so that any UpdateControls call triggered below already sees the window as
    // idle.
    FOperation = boNone;
    // Fills the field only if it is still blank, so a folder entered by the user wins.
    if (!directory.isEmpty() && edDirectory->text().trimmed().isEmpty())
        edDirectory->setText(directory);
    // When the reading failed, the previous list stays visible instead of being replaced by an
    // empty one.
    if (historyLoaded) {
        FHistory = history;
        FillGrid();
    }
    if (operation == boRestore && kind == bskSuccess) {
        FRestored = true;
        // Each further restore needs a fresh confirmation.
        chkConfirm->setChecked(false);
    }
    SetStatus(text, kind);
    UpdateControls();
}

// Rebuilds the rows from FHistory, row i showing element i; the selection handler and
// SelectHistory rely on this match. The flag stays set for the whole fill, so changes of the
// current row do not reach the path field.
void TfrmDbBackup::FillGrid()
{
    FFillingGrid = true;
    tvHistory->BeginUpdate();
    SetGridRowCount(tvHistory, int(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TDbBackupInfo& info = FHistory.at(i);
        // A missing date becomes an empty cell, and so does a negative size below; a size of 0 is
        // still shown as "0 KB".
        SetGridValue(tvHistory, i, hcDate, info.FinishedAt.isValid() ? QVariant(info.FinishedAt) : QVariant());
        SetGridValue(tvHistory, i, hcFile, info.FileName);
        SetGridValue(tvHistory, i, hcSize, info.SizeBytes >= 0 ? FormatBackupSize(info.SizeBytes) : QString());
    }
    tvHistory->EndUpdate();
    FFillingGrid = false;
}

void TfrmDbBackup::RefuseClose()
{
    SetStatus(QStringLiteral("Trwa operacja na bazie danych - poczekaj na jej zakończenie."), bskWarning);
}

// Guards closing through the window frame; reject does the same for Esc. The close button is
// disabled during an operation, so these two are the ways left to refuse.
void TfrmDbBackup::closeEvent(QCloseEvent* e)
{
    if (IsBusy()) {
        e->ignore();
        RefuseClose();
        return;
    }
    TAppCodeForm::closeEvent(e);
}

void TfrmDbBackup::reject()
{
    if (IsBusy()) {
        RefuseClose();
        return;
    }
    TAppCodeForm::reject();
}

void TfrmDbBackup::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // The list is never grouped: no panel for grouping columns.
    tvHistory->SetShowGroupPanel(false);
}

QWidget* TfrmDbBackup::InitialFocusControl() { return edDirectory; }
