#pragma once
// The window "Połączenia z bazą danych": the named connections of a
// connections file, edited as a working copy and written only when the user
// saves. Besides the list and the editor it finds SQL Server instances and
// lists the databases of a server in the background (late answers dropped),
// tests a connection, creates the program's database on a SQL Server and
// opens the backup window. The installation of SQL Server Express exists
// only on Windows: its button stays hidden here.

#include "core/uDbConnectionConfig.h"
#include "dbadmin/windows/uDbWindowTask.h"
#include "ui/uAppCodeForm.h"

#include <QComboBox>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// An editable drop-down that tells before it opens its list.
class TDbNameCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override;
};

enum TBackgroundList { blServers, blDatabases };

// The server list and the database list as the window asks for them; the
// data module's by default (safe on a background thread).
using TServerListFunc = std::function<bool(const QString& provider, QStringList& list, QString& error)>;
using TDatabaseListFunc = std::function<bool(const TDbConnectionParams& params, QStringList& list, QString& error)>;

class TfrmDbConnection : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbConnection(QWidget* owner = nullptr);
    ~TfrmDbConnection() override;

    // Edits the connections file; true when the user saved.
    static bool Execute(const QString& fileName, QWidget* owner = nullptr);
    // List tasks started and not yet delivered or dropped, in the process.
    static int ActiveBackgroundTasks();

    void LoadFromFile(const QString& fileName);
    void AddSuggestedConnection();
    void AddConnection();
    void DeleteConnection();
    void SetDefaultConnection();
    void SelectConnection(int index);
    bool ValidateConnections();
    bool Save();
    void SetStatus(const QString& text, bool isError);

    // Server commands.
    void FindServers();
    void LoadDatabases();
    bool CreateDatabase();
    void InstallSqlServer();
    void OpenBackup();
    bool TestConnection();

    QList<TDbConnectionParams> Connections() const { return FItems; }
    QString FileName() const { return FFileName; }
    int ConnectionCount() const { return int(FItems.size()); }
    int SelectedIndex() const { return FSelectedIndex; }
    int DefaultIndex() const { return FDefaultIndex; }
    QString StatusText() const { return TAppCodeForm::StatusText(); }
    bool StatusIsError() const { return TAppCodeForm::StatusIsError(); }
    bool IsSearchingServers() const { return FSearchingServers; }
    bool IsLoadingDatabases() const { return FLoadingDatabases; }
    TDbConnectionParams GetConnection(int index);
    QString UniqueName(const QString& base) const;

    TServerListFunc ServerList;
    TDatabaseListFunc DatabaseList;
    // The backup window for a SQL Server database; true after a restore.
    std::function<bool(const TDbConnectionParams& params)> BackupWindow;
    // The file dialog of the database file: the chosen path, empty for none.
    std::function<QString(const QString& initial)> ChooseDatabaseFile;

    QLabel* lblFile = nullptr;
    QLabel* lblDefault = nullptr;
    TAppGrid* grdConnections = nullptr;
    TAppGridView* tvConnections = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnDefault = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* cbProvider = nullptr;
    TDbNameCombo* cbServer = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnInstall = nullptr;
    QSpinBox* sePort = nullptr;
    TDbNameCombo* cbDatabase = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnCreateDb = nullptr;
    QPushButton* btnBackup = nullptr;
    QCheckBox* chkWindowsAuth = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chkShowPassword = nullptr;
    QPlainTextEdit* memOptions = nullptr;
    QComboBox* cbScale = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    QWidget* InitialFocusControl() override;
    void showEvent(QShowEvent* e) override;

private:
    void StoreEditor();
    void LoadEditor();
    void FillGrid();
    void RefreshRow(int index);
    void RefreshHeader();
    void UpdateControls();
    void EditorChange(QObject* sender);
    void ServerCommitted();
    void ScaleChosen();
    TDbConnectionParams CurrentParams();
    void FocusEditor(QWidget* control);
    void StartBackgroundList(TBackgroundList kind, const TDbConnectionParams& params);
    void ServersFound(const TDbConnectionParams& params, bool success, const QStringList& names, const QString& error);
    void DatabasesListed(const TDbConnectionParams& params, bool success, const QStringList& names,
                         const QString& error);

    QString FFileName;
    QList<TDbConnectionParams> FItems;
    int FDefaultIndex = -1;
    int FSelectedIndex = -1;
    bool FUpdating = false;
    bool FListUpdating = false;
    TDbWindowTokenPtr FSearchToken;
    bool FSearchingServers = false;
    bool FLoadingDatabases = false;
    bool FLoadingScale = false;
};
