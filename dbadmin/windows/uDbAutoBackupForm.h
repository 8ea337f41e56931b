#pragma once
// The window "Kopia bazy danych" that makes one automatic backup: it starts
// the backup when it is shown, runs it on a background thread, cannot be
// closed meanwhile, closes itself 1.5 s after a clean success and stays open
// after a warning or a failure so that the message can be read. Also the two
// moments of the program's life that use it: the backup at program close and
// the reminder at start.

#include "core/uDbAutoBackupSettings.h"
#include "dbadmin/uDbBackupTypes.h"
#include "dbadmin/windows/uDbWindowTask.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TProgramParameters;

enum TAutoBackupStatusKind { abkInfo, abkSuccess, abkWarning, abkError };

// How long a successful window stays before it closes itself.
int& AutoBackupCloseDelayMs();

class TfrmDbAutoBackup : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbAutoBackup(QWidget* owner = nullptr);
    ~TfrmDbAutoBackup() override;

    // Shows the window, which runs the backup; the outcome (Success false
    // when the run never ended).
    static TDbAutoBackupResult Execute(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings);

    void Prepare(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings);
    void Start();
    void SetStatus(const QString& text, TAutoBackupStatusKind kind);

    bool IsBusy() const { return FBusy; }
    bool IsFinished() const { return FFinished; }
    const TDbAutoBackupResult& BackupResult() const { return FResult; }
    QString StatusText() const;
    TAutoBackupStatusKind StatusKind() const { return FStatusKind; }
    QString InformationText() const;

    QLabel* lblInfo = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* tmrClose = nullptr;

public:
    // Esc: refused while the work runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void UpdateView();
    void RunFinished(const TDbAutoBackupResult& result);
    void RefuseClose();

    TDbConnectionParams FParams;
    TDbAutoBackupSettings FSettings;
    TDbAutoBackupResult FResult;
    bool FBusy = false;
    bool FFinished = false;
    TAutoBackupStatusKind FStatusKind = abkInfo;
    TDbWindowTokenPtr FToken;
};

// The backup due at program close; true when one ran and succeeded.
bool RunAutoBackupOnClose(const TDbConnectionParams& params, TProgramParameters* parameters);
// The reminder at start for an administrator; true when it was shown. With
// no copy ever made it waits the reminder's days from the first start that
// found none (kept in the program parameter below).
extern const QString NoBackupSinceParam;
bool RemindAutoBackup(const TDbConnectionParams& params, TProgramParameters* parameters);
// The log lines of a finished run.
void LogAutoBackupResult(const TDbAutoBackupResult& result);

// What the entry points show, replaceable by the tests: the backup window
// and the reminder's question (true for "Wykonaj kopię teraz").
struct TAutoBackupEntryUi {
    std::function<TDbAutoBackupResult(const TDbConnectionParams&, const TDbAutoBackupSettings&)> RunWindow;
    std::function<bool(const QString& message)> AskReminder;
};
TAutoBackupEntryUi& AutoBackupEntryUi();
