#pragma once
// The window "Parametry programu": the window scale (remembered for the
// signed-in user), the theme (remembered on this computer) and, where the
// database allows it, the automatic backup at program close, whose settings
// are rows of the program settings table shared by every workstation.

#include "core/uDbAutoBackupSettings.h"
#include "core/uDbConnectionConfig.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TProgramParameters;

struct TProgramSettingsOptions {
    // The session's program parameters (not owned); none: no backup tab.
    TProgramParameters* Parameters = nullptr;
    // The current connection (provider, database file or name, server).
    TDbConnectionParams ConnectionParams;
    // The user may change the backup settings.
    bool CanEditBackup = false;
};

class TfrmProgramSettings : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmProgramSettings(QWidget* owner = nullptr);

    // Shows the window modally; true when the user saved. Without options
    // only the "Wygląd" tab is shown.
    static bool Execute(const TProgramSettingsOptions& options, QWidget* owner = nullptr);
    static bool Execute(QWidget* owner = nullptr);

    void Initialize(const TProgramSettingsOptions& options);
    // Stores what the window shows; false with the reason in the status.
    bool Save();
    // Runs one backup with the settings as the fields show them.
    bool BackupNow();
    void RefreshLastBackup();
    // The backup tab is offered: program parameters and a database whose
    // backups this program makes.
    bool BackupTabApplies() const;
    bool BackupTabShown() const;
    TDbAutoBackupSettings BackupSettingsFromFields() const;
    const TProgramSettingsOptions& Options() const { return FOptions; }

    // The database tools' parts; set from DbAutoBackupFuncs() at creation.
    TLastBackupTimeFunc LastBackupTime;
    TDbAutoBackupRunFunc RunBackup;

    TAppLayoutGroup* grpTabs = nullptr;
    TAppLayoutGroup* tabAppearance = nullptr;
    TAppLayoutGroup* tabBackup = nullptr;
    QComboBox* cbScale = nullptr;
    QComboBox* FThemeCombo = nullptr;
    QLabel* lblScaleNote = nullptr;
    QCheckBox* chkAutoBackup = nullptr;
    QComboBox* cbFrequency = nullptr;
    QLineEdit* edDirectory = nullptr;
    QSpinBox* seKeepCount = nullptr;
    QSpinBox* seReminderDays = nullptr;
    QLabel* lblBackupNote = nullptr;
    QLabel* lblLastBackup = nullptr;
    QPushButton* btnBackupNow = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // The height fits the content once the fonts and the style are those the
    // window is shown with (word-wrapped notes need their real width).
    void showEvent(QShowEvent* e) override;

private:
    void ShowBackupSettings(const TDbAutoBackupSettings& settings);
    void SetBackupTabVisible(bool visible);
    void UpdateBackupEnabled();
    bool CheckBackupFields();
    void FitHeight();

    TProgramSettingsOptions FOptions;
    bool FUpdating = false;
};
