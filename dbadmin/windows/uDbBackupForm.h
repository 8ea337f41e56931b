#pragma once
// The window "Kopia i odtworzenie bazy danych": backs one database up
// (SQL Server: into a folder of the server's computer; SQLite: a ZIP archive
// in a folder of this computer), lists its backups and restores it from one,
// each on a background thread with the progress shown; closing is refused
// while an operation runs. For other database types it only says why
// nothing can be done.

#include "core/uDbConnectionConfig.h"
#include "dbadmin/uDbBackupTypes.h"
#include "dbadmin/windows/uDbWindowTask.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

enum TBackupOperation { boNone, boLoad, boBackup, boRestore };
enum TBackupStatusKind { bskInfo, bskSuccess, bskWarning, bskError };

// Closes the program's own connections to the database before a restore;
// false when it could not.
using TDbReleaseFunc = std::function<bool()>;
// Stands for TfrmDbBackup::Execute where a caller supplies its own window;
// true when a restore was done.
using TDbBackupExecuteFunc = std::function<bool(const TDbConnectionParams& params, const TDbReleaseFunc& release)>;

// "1,0 GB", "1,0 MB", "1024 KB" in the user's number format.
QString FormatBackupSize(qint64 bytes);

class TfrmDbBackup : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbBackup(QWidget* owner = nullptr);
    ~TfrmDbBackup() override;

    // Shows the window modally for the connection's database; true when a
    // restore was done.
    static bool Execute(const TDbConnectionParams& params, const TDbReleaseFunc& releaseDatabase,
                        QWidget* owner = nullptr);
    // For the running program: closes its connections before a restore and
    // restarts it afterwards (also when a restore failed after the
    // connections were closed); true when the program is to restart.
    static bool ExecuteForProgram(const TDbConnectionParams& params, const QString& user,
                                  const TDbReleaseFunc& releaseDatabase, const std::function<void()>& restart,
                                  const TDbBackupExecuteFunc& execute = {});
    // Operations started and not yet delivered or dropped, in the process.
    static int ActiveOperations();

    void LoadDatabase(const TDbConnectionParams& params);
    bool StartBackup();
    bool StartRestore();
    void RefreshHistory();
    void SelectHistory(int index);
    void SetStatus(const QString& text, TBackupStatusKind kind);

    const TDbConnectionParams& Params() const { return FParams; }
    const TDbBackupList& History() const { return FHistory; }
    bool IsBusy() const { return FOperation != boNone; }
    bool Restored() const { return FRestored; }
    QString StatusText() const { return TAppCodeForm::StatusText(); }
    TBackupStatusKind StatusKind() const { return FStatusKind; }

    TDbReleaseFunc ReleaseDatabase;

    QLineEdit* edDirectory = nullptr;
    QPushButton* btnBackup = nullptr;
    QLabel* lblHint = nullptr;
    TAppGrid* grdHistory = nullptr;
    TAppGridView* tvHistory = nullptr;
    QLineEdit* edBackupFile = nullptr;
    QCheckBox* chkConfirm = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnRefresh = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnClose = nullptr;

public:
    // Esc: refused while the work runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    QWidget* InitialFocusControl() override;

private:
    using TWork = std::function<QPair<TBackupStatusKind, QString>(const TDbMaintenanceProgress& progress)>;
    bool IsSupportedDatabase() const;
    bool IsSqlite() const;
    void UpdateControls();
    void RunInBackground(TBackupOperation operation, const QString& text, TWork work);
    void BackgroundFinished(TBackupOperation operation, TBackupStatusKind kind, const QString& text,
                            const QString& directory, const TDbBackupList& history, bool historyLoaded);
    void FillGrid();
    void RefuseClose();

    TDbConnectionParams FParams;
    TDbBackupList FHistory;
    TBackupOperation FOperation = boNone;
    bool FRestored = false;
    TBackupStatusKind FStatusKind = bskInfo;
    TDbWindowTokenPtr FToken;
    bool FFillingGrid = false;
};
