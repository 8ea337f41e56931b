/*
 * Edits a list of database connections in memory and writes it to the connection file only when
 * the user saves. FItems holds the connections, FSelectedIndex the one in the editors and
 * FDefaultIndex the default one, with -1 for none. LoadFromFile fills the list, SelectConnection
 * moves between entries, and each edit passes through EditorChange into StoreEditor, which copies
 * the editors back to the selected item. StoreEditor must run before FSelectedIndex changes and
 * LoadEditor after it, or one connection's values land in another. FUpdating and FListUpdating
 * mute the signals that the code's own changes to editors and grid cause.
 */
#include "dbadmin/windows/uDbConnectionForm.h"

#include "base/uException.h"
#include "core/uDataModule.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/uSqlServerSetup.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

namespace {

const QString WindowTitle = QStringLiteral("Połączenia z bazą danych");
// Column positions in the grid; they must follow the order of the AddGridColumn calls in the
// constructor. ccNumber holds the index in FItems plus one, so the first connection is number 1.
enum TColumn { ccNumber, ccName, ccProvider, ccDefault };

// Compares names without regard to case, so "Baza" and "BAZA" count as the same connection.
// UniqueName and ValidateConnections share it and so agree on what a duplicate is.
bool SameName(const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()) == 0; }

}  // namespace

// The hook runs while the list is still closed, so it can check the item count and request names
// before the base class opens the list.
void TDbNameCombo::showPopup()
{
    if (BeforePopup)
        BeforePopup();
    QComboBox::showPopup();
}

// Builds the window with an empty list; the connections come later through LoadFromFile. The
// signals are connected before the first LoadEditor, which is harmless because FUpdating mutes
// them there.
TfrmDbConnection::TfrmDbConnection(QWidget* owner)
    : TAppCodeForm(owner, WindowTitle), FSearchToken(std::make_shared<TDbWindowToken>())
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmDbConnection"));
    setWindowTitle(WindowTitle);
    if (QLabel* logo = LogoImage())
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 48));
    // These three functions are members so that a caller can replace the lookups and the file
    // dialog; the values set here are the defaults.
    ServerList = TdmDatabase::GetServerList;
    DatabaseList = TdmDatabase::GetDatabaseList;
    ChooseDatabaseFile = [this](const QString& initial) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Wybierz plik bazy danych"), initial,
            QStringLiteral("Pliki baz danych (*.sdf *.db *.db3 *.sqlite *.fdb *.gdb *.ib *.mdb *.accdb *.dbf);;"
                           "Wszystkie pliki (*)"));
    };

    TAppLayoutGroup* top = AddPanel(Body(), TAppLayoutDirection::ldHorizontal);
    lblFile = AddLabel(top, QString(), true);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblDefault = AddLabel(top, QString(), true);
    lblDefault->setObjectName(QStringLiteral("lblDefault"));

    TAppLayoutGroup* main = AddPanel(Body(), TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* grpList = AddGroup(main, QStringLiteral("Połączenia"), TAppLayoutDirection::ldVertical);
    grpList->setFixedWidth(340);
    grdConnections = AddGrid(grpList, tvConnections, 300);
    grdConnections->setObjectName(QStringLiteral("grdConnections"));
    tvConnections->GroupingAllowed = false;
    tvConnections->SetShowGroupPanel(false);
    tvConnections->EmptyText = QStringLiteral("Brak połączeń - dodaj połączenie.");
    // The number is what ties a grid row to its item in FItems: selection looks rows up by this
    // value and not by their position.
    AddGridColumn(tvConnections, QStringLiteral("Nr"), TAppValueType::Integer, 0, true);
    AddGridColumn(tvConnections, QStringLiteral("Nazwa"), TAppValueType::String, 130);
    AddGridColumn(tvConnections, QStringLiteral("Typ bazy"), TAppValueType::String, 95);
    AddGridColumn(tvConnections, QStringLiteral("Domyślne"), TAppValueType::String, 60);
    TAppLayoutGroup* listButtons = AddPanel(grpList, TAppLayoutDirection::ldHorizontal);
    btnAdd = AddButton(listButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddConnection(); });
    btnDelete = AddButton(listButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteConnection(); });
    btnDefault = AddButton(listButtons, QStringLiteral("Domyślne"), TAppIcon::aiDefault, [this] { SetDefaultConnection(); });

    TAppLayoutGroup* grpEdit = AddGroup(main, QStringLiteral("Parametry połączenia"), TAppLayoutDirection::ldVertical);
    edName = AddText(grpEdit, QStringLiteral("Nazwa:"), 100, 0);
    edName->setObjectName(QStringLiteral("edName"));
    QStringList providers;
    TdmDatabase::GetProgramProviderNames(providers);
    cbProvider = AddCombo(grpEdit, QStringLiteral("Typ bazy:"), providers, 0);
    cbProvider->setObjectName(QStringLiteral("cbProvider"));
    TAppLayoutGroup* serverRow = AddPanel(grpEdit, TAppLayoutDirection::ldHorizontal);
    cbServer = new TDbNameCombo(this);
    cbServer->setObjectName(QStringLiteral("cbServer"));
    cbServer->setEditable(true);
    cbServer->setInsertPolicy(QComboBox::NoInsert);
    cbServer->setMaxVisibleItems(15);
    AddItem(serverRow, cbServer, QStringLiteral("Serwer:"), TAppAlignHorz::ahClient);
    btnSearch = AddButton(serverRow, QStringLiteral("Szukaj"), TAppIcon::aiSearch, [this] { FindServers(); });
    btnInstall = AddButton(serverRow, QStringLiteral("Zainstaluj..."), TAppIcon::aiServer, [this] { InstallSqlServer(); });
    btnInstall->setToolTip(QStringLiteral("Zainstaluj SQL Server 2022 Express na tym komputerze"));
    sePort = new QSpinBox(this);
    sePort->setObjectName(QStringLiteral("sePort"));
    sePort->setRange(0, 65535);
    AddItem(grpEdit, sePort, QStringLiteral("Port:"), TAppAlignHorz::ahLeft);
    TAppLayoutGroup* dbRow = AddPanel(grpEdit, TAppLayoutDirection::ldHorizontal);
    cbDatabase = new TDbNameCombo(this);
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    cbDatabase->setEditable(true);
    // Without NoInsert, Enter would add the typed text as a list item, and BeforePopup, which
    // loads names only into an empty list, would take the list as already loaded.
    cbDatabase->setInsertPolicy(QComboBox::NoInsert);
    cbDatabase->setMaxVisibleItems(15);
    AddItem(dbRow, cbDatabase, QStringLiteral("Baza danych:"), TAppAlignHorz::ahClient);
    btnBrowse = AddButton(dbRow, QString(), TAppIcon::aiFolder, [this] {
        // A cancelled dialog gives an empty string, and the text already in the field then stays
        // as it is.
        const QString file = ChooseDatabaseFile ? ChooseDatabaseFile(cbDatabase->currentText()) : QString();
        if (!file.isEmpty())
            cbDatabase->setEditText(QFileInfo(file).absoluteFilePath());
    });
    btnBrowse->setToolTip(QStringLiteral("Wybierz plik bazy danych"));
    btnCreateDb = AddButton(dbRow, QStringLiteral("Utwórz bazę"), TAppIcon::aiAdd, [this] { CreateDatabase(); });
    btnBackup = AddButton(dbRow, QStringLiteral("Kopia..."), TAppIcon::aiSave, [this] { OpenBackup(); });
    btnBackup->setToolTip(QStringLiteral("Kopia i odtworzenie wybranej bazy danych"));
    chkWindowsAuth = AddCheck(grpEdit, QStringLiteral("Uwierzytelnianie Windows (konto zalogowanego użytkownika)"));
    edUser = AddText(grpEdit, QStringLiteral("Użytkownik:"), 128, 0);
    edPassword = AddText(grpEdit, QStringLiteral("Hasło:"), 128, 0);
    edPassword->setEchoMode(QLineEdit::Password);
    chkShowPassword = AddCheck(grpEdit, QStringLiteral("Pokaż hasło"));
    // Provider options stay hidden: the program sets what it needs itself.
    memOptions = new QPlainTextEdit(this);
    // Although hidden, the field is still filled by LoadEditor and read by StoreEditor. Options
    // that came with a loaded connection therefore survive an edit and a save.
    memOptions->setObjectName(QStringLiteral("memOptions"));
    memOptions->setToolTip(QStringLiteral("Opcje specyficzne dla typu bazy - jedna w wierszu, w formacie Nazwa=Wartość, "
                                          "np. ClientLibrary=fbclient.dll"));
    memOptions->hide();

    TAppLayoutGroup* bottom = AddPanel(Body(), TAppLayoutDirection::ldHorizontal);
    cbScale = AddCombo(bottom, QStringLiteral("Wielkość okien:"), {}, 90);
    cbScale->setToolTip(QStringLiteral("Wielkość okien programu: 100%, 125% lub 150% (zmiana działa od razu)"));
    btnTest = AddFooterButton(QStringLiteral("Testuj połączenie"), TAppIcon::aiTestConnection, [this] { TestConnection(); });
    // The window closes only after a successful save; otherwise it stays open with the reason in
    // the status line.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Follows the user's move to another row. Moves made by the code are skipped through the
    // flags, and a row that is already selected is not loaded again. Number 3 in the focused row
    // selects index 2; a number of 0 or less selects nothing.
    connect(grdConnections->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) {
                if (FUpdating || FListUpdating)
                    return;
                const int number = FocusedGridInteger(tvConnections, ccNumber);
                if (number > 0 && number != FSelectedIndex + 1)
                    SelectConnection(number - 1);
            });
    for (QLineEdit* e : {edName, edUser, edPassword})
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChange(e); });
    connect(cbProvider, &QComboBox::currentIndexChanged, this, [this] { EditorChange(cbProvider); });
    connect(cbServer, &QComboBox::editTextChanged, this, [this] { EditorChange(cbServer); });
    // editTextChanged fires at every keystroke and only stores the text. ServerCommitted waits
    // until the field is left, Enter is pressed or an item is picked.
    connect(cbServer->lineEdit(), &QLineEdit::editingFinished, this, [this] { ServerCommitted(); });
    connect(cbServer, &QComboBox::activated, this, [this] { ServerCommitted(); });
    connect(cbDatabase, &QComboBox::editTextChanged, this, [this] { EditorChange(cbDatabase); });
    connect(sePort, &QSpinBox::valueChanged, this, [this] { EditorChange(sePort); });
    connect(chkWindowsAuth, &QCheckBox::toggled, this, [this] { EditorChange(chkWindowsAuth); });
    connect(memOptions, &QPlainTextEdit::textChanged, this, [this] { EditorChange(memOptions); });
    connect(chkShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        edPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Asks for the database names only when the list is empty, no loading is running and a server
    // is given. EditorChange and LoadEditor empty the list when its names no longer apply, which
    // makes the next opening ask again.
    cbDatabase->BeforePopup = [this] {
        if (cbDatabase->count() > 0 || FLoadingDatabases || FUpdating || FSelectedIndex < 0)
            return;
        const TDbConnectionParams p = CurrentParams();
        if (!p.Server.trimmed().isEmpty() && TdmDatabase::SupportsDatabaseList(p.Provider))
            LoadDatabases();
    };
    AddThemeListener(StatusLabel(), [this] { TAppCodeForm::SetStatus(StatusText(), StatusIsError()); });

    FillGrid();
    RefreshHeader();
    LoadEditor();
    SetStatus(QString(), false);
    InstallScaleHook();
    FLoadingScale = true;
    FillScaleItems(cbScale);
    cbScale->setCurrentIndex(ScaleIndex(CurrentWindowScale()));
    FLoadingScale = false;
    // Connected only after the current scale has been chosen in the list, so opening the window
    // does not set the scale anew.
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this] { ScaleChosen(); });
    resize(900, 540);
    setMinimumSize(780, 480);
    ScaleForm(this);
}

// The theme listener's lambda captures this window, so it has to be removed before the window is
// gone.
TfrmDbConnection::~TfrmDbConnection()
{
    FSearchToken->Release();
    RemoveThemeListener(StatusLabel());
}

// Runs the window modally; true only when Save succeeded. An empty or unreadable file leads to a
// suggested connection, which exists only in memory until the user saves it.
bool TfrmDbConnection::Execute(const QString& fileName, QWidget* owner)
{
    InitializeAppUi();
    TfrmDbConnection form(owner);
    form.LoadFromFile(fileName);
    if (form.ConnectionCount() == 0)
        form.AddSuggestedConnection();
    return form.exec() == mrOk;
}

QWidget* TfrmDbConnection::InitialFocusControl() { return edName; }

void TfrmDbConnection::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // The list is never grouped: no panel for grouping columns.
    tvConnections->SetShowGroupPanel(false);
}

// The base class sets the text first; the colour is applied afterwards so that it is the one that
// remains.
void TfrmDbConnection::SetStatus(const QString& text, bool isError)
{
    TAppCodeForm::SetStatus(text, isError);
    // Every message that is no error is shown in the success colour.
    if (!isError) {
        QPalette p = StatusLabel()->palette();
        p.setColor(QPalette::WindowText, SuccessTextColor());
        StatusLabel()->setPalette(p);
    }
}

// Replaces the whole list with the file's content. When reading throws, the message is shown and
// whatever the configuration object holds at that point is still listed; the steps after it leave
// the status alone, so the message stays visible.
void TfrmDbConnection::LoadFromFile(const QString& fileName)
{
    FFileName = fileName;
    // Must be reset before SelectConnection is called below: its StoreEditor would otherwise write
    // the old editor texts into one of the newly loaded items.
    FSelectedIndex = -1;
    FDefaultIndex = -1;
    FItems.clear();
    SetStatus(QString(), false);
    TDbConnectionConfig config;
    try {
        config.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można odczytać pliku połączeń: ") + ExceptionMessage(e), true);
    }
    for (int i = 0; i < config.Count(); ++i)
        FItems.append(config.Items(i));
    FDefaultIndex = config.IndexOf(config.DefaultName());
    FillGrid();
    RefreshHeader();
    // Prefers the default connection, then the first one. Selecting the first does not make it the
    // default.
    SelectConnection(FDefaultIndex >= 0 ? FDefaultIndex : (FItems.isEmpty() ? -1 : 0));
}

// Stores the editors first, so the result includes edits still in progress. An index outside the
// list gives default-constructed parameters.
TDbConnectionParams TfrmDbConnection::GetConnection(int index)
{
    StoreEditor();
    return FItems.value(index);
}

// Tries the base name, then adds numbers from 2 upwards until one is free. With "Nowe połączenie"
// and "Nowe połączenie 2" in the list, the result is "Nowe połączenie 3".
QString TfrmDbConnection::UniqueName(const QString& base) const
{
    auto taken = [this](const QString& name) {
        return std::any_of(FItems.begin(), FItems.end(), [&](const TDbConnectionParams& p) { return SameName(p.Name, name); });
    };
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(base).arg(n);
    return candidate;
}

// Copies the editors into the selected item. It does nothing while FUpdating is set, because the
// editors may then hold a mixture of two connections, or when nothing is selected.
void TfrmDbConnection::StoreEditor()
{
    if (FUpdating || FSelectedIndex < 0 || FSelectedIndex >= FItems.size())
        return;
    TDbConnectionParams& p = FItems[FSelectedIndex];
    p.Name = edName->text().trimmed();
    p.Provider = cbProvider->currentText();
    p.Server = cbServer->currentText().trimmed();
    p.Port = sePort->value();
    p.Database = cbDatabase->currentText().trimmed();
    p.UserName = edUser->text().trimmed();
    // The password is the one text taken without trimming, since spaces at its ends may belong to
    // it.
    p.Password = edPassword->text();
    // The stored flag is cleared for a provider without Windows authentication, while the hidden
    // check box keeps its tick. Switching back to a supporting provider before the editors are
    // reloaded therefore restores the choice.
    p.WindowsAuthentication = TdmDatabase::SupportsWindowsAuthentication(p.Provider) && chkWindowsAuth->isChecked();
    p.SpecificOptions = memOptions->toPlainText().trimmed();
}

// Shows the selected item in the editors, or blank values when the index is -1, since value() then
// returns default parameters. FUpdating stays set throughout, so half-filled editors are never
// stored back.
void TfrmDbConnection::LoadEditor()
{
    FUpdating = true;
    const TDbConnectionParams p = FItems.value(FSelectedIndex);
    edName->setText(p.Name);
    // The search ignores case. A provider that the program does not offer is added to the list;
    // otherwise the combo would show no selection and the next StoreEditor would erase the type
    // from the connection.
    int type = cbProvider->findText(p.Provider, Qt::MatchFixedString);
    if (type < 0 && !p.Provider.isEmpty()) {
        cbProvider->addItem(p.Provider);
        type = cbProvider->count() - 1;
    }
    cbProvider->setCurrentIndex(type);
    // Clearing drops the names found for the previous connection, but it also empties the edit
    // field, so the text has to be set afterwards.
    cbServer->clear();
    cbServer->setEditText(p.Server);
    sePort->setValue(p.Port);
    cbDatabase->clear();
    cbDatabase->setEditText(p.Database);
    edUser->setText(p.UserName);
    edPassword->setText(p.Password);
    chkWindowsAuth->setChecked(p.WindowsAuthentication);
    memOptions->setPlainText(p.SpecificOptions);
    FUpdating = false;
    UpdateControls();
}

// Makes another connection the edited one; an index outside the list means none. The editors are
// stored under the old index before it changes.
void TfrmDbConnection::SelectConnection(int index)
{
    StoreEditor();
    if (index < 0 || index >= FItems.size())
        index = -1;
    FSelectedIndex = index;
    // Moving the grid's current row raises currentChanged, and the flag keeps that from calling
    // this method again. Index 2 is looked up as number 3; when it is not found, the grid is left
    // without a current row.
    FListUpdating = true;
    if (index < 0 || !LocateGridValue(tvConnections, index + 1, ccNumber))
        grdConnections->Tree()->setCurrentIndex(QModelIndex());
    FListUpdating = false;
    LoadEditor();
}

// Rebuilds all rows from FItems and puts the current row back on FSelectedIndex. Callers set the
// indexes before the call; the editors are not touched, so LoadEditor or SelectConnection has to
// follow when the selected item has changed.
void TfrmDbConnection::FillGrid()
{
    FListUpdating = true;
    tvConnections->BeginUpdate();
    SetGridRowCount(tvConnections, int(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        SetGridValue(tvConnections, i, ccNumber, i + 1);
        RefreshRow(i);
    }
    tvConnections->EndUpdate();
    if (FSelectedIndex >= 0)
        LocateGridValue(tvConnections, FSelectedIndex + 1, ccNumber);
    FListUpdating = false;
}

// The replacement text for an empty name exists only in the grid. The item's name stays empty, and
// ValidateConnections still refuses it.
void TfrmDbConnection::RefreshRow(int i)
{
    const TDbConnectionParams& p = FItems.at(i);
    SetGridValue(tvConnections, i, ccName, p.Name.isEmpty() ? QStringLiteral("(bez nazwy)") : p.Name);
    SetGridValue(tvConnections, i, ccProvider, p.Provider);
    SetGridValue(tvConnections, i, ccDefault, i == FDefaultIndex ? QStringLiteral("tak") : QString());
}

// Shows only the file's name, with the full path in the tooltip. FDefaultIndex has to be -1 or a
// valid index here, because at() does not accept any other.
void TfrmDbConnection::RefreshHeader()
{
    lblFile->setText(QStringLiteral("Plik: ")
                     + (FFileName.isEmpty() ? QStringLiteral("(nie wskazano)") : QFileInfo(FFileName).fileName()));
    lblFile->setToolTip(FFileName);
    lblDefault->setText(QStringLiteral("Domyślne: ")
                        + (FDefaultIndex >= 0 ? FItems.at(FDefaultIndex).Name : QStringLiteral("(brak)")));
}

// Derives the state of the controls from the selection and the provider in the combo: the
// selection decides what is enabled, the provider what is visible. It has to run after a change of
// FSelectedIndex, FDefaultIndex, the provider or the Windows authentication box.
void TfrmDbConnection::UpdateControls()
{
    const bool selected = FSelectedIndex >= 0;
    const QString provider = cbProvider->currentText();
    for (QWidget* w : {static_cast<QWidget*>(btnDelete), static_cast<QWidget*>(btnTest), static_cast<QWidget*>(btnInstall),
                       static_cast<QWidget*>(btnCreateDb), static_cast<QWidget*>(btnBackup), static_cast<QWidget*>(edName),
                       static_cast<QWidget*>(cbProvider), static_cast<QWidget*>(cbServer), static_cast<QWidget*>(sePort),
                       static_cast<QWidget*>(cbDatabase), static_cast<QWidget*>(btnBrowse),
                       static_cast<QWidget*>(chkWindowsAuth), static_cast<QWidget*>(memOptions)})
        SetControlEnabled(w, selected);
    SetControlEnabled(btnDefault, selected && FSelectedIndex != FDefaultIndex);
    SetControlEnabled(btnSearch, selected && !FSearchingServers && TdmDatabase::SupportsServerList(provider));
    // The installation of SQL Server Express exists only on Windows.
    SetControlVisible(btnInstall, SqlServerSetupAvailable() && provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0);
    SetControlVisible(btnCreateDb, IsSqlServerProvider(provider));
    SetControlVisible(btnBackup, IsSqlServerProvider(provider));
    btnCreateDb->setToolTip(QStringLiteral("Utwórz bazę danych programu (%1) na serwerze SQL Server")
                                .arg(TDbMaintenance::DefaultDatabaseName()));
    const bool windowsAuth = TdmDatabase::SupportsWindowsAuthentication(provider);
    SetControlVisible(chkWindowsAuth, windowsAuth);
    // User and password are needed unless Windows authentication is both supported and ticked. A
    // tick left in the hidden box by another provider does not lock them.
    const bool credentials = selected && !(windowsAuth && chkWindowsAuth->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(edUser), static_cast<QWidget*>(edPassword),
                       static_cast<QWidget*>(chkShowPassword)})
        SetControlEnabled(w, credentials);
}

// Takes over one edit at once: the item is stored, then its grid row and the header, which may
// show its name, are refreshed.
void TfrmDbConnection::EditorChange(QObject* sender)
{
    if (FUpdating || FSelectedIndex < 0)
        return;
    StoreEditor();
    // Keeps the grid's currentChanged handler quiet while cells are rewritten in the middle of
    // typing.
    FUpdating = true;
    RefreshRow(FSelectedIndex);
    FUpdating = false;
    RefreshHeader();
    if (sender == cbProvider || sender == chkWindowsAuth) {
        // clear() and setEditText() raise editTextChanged; without the flag this method would be
        // entered again and store an empty server or database name.
        FUpdating = true;
        // Found names belong to the old settings and are dropped, while the typed text is kept. A
        // new provider voids both lists; the Windows authentication box voids only the databases.
        if (sender == cbProvider) {
            const QString server = cbServer->currentText();
            cbServer->clear();
            cbServer->setEditText(server);
        }
        const QString database = cbDatabase->currentText();
        cbDatabase->clear();
        cbDatabase->setEditText(database);
        FUpdating = false;
        UpdateControls();
    }
}

// Does nothing before the window is shown, as when Execute adds the suggested connection; the
// first focus then comes from InitialFocusControl.
void TfrmDbConnection::FocusEditor(QWidget* control)
{
    if (isVisible() && control->isVisible() && control->isEnabled())
        control->setFocus();
}

// Appends a connection with a free name and selects it. The first one in the list also becomes the
// default.
void TfrmDbConnection::AddConnection()
{
    StoreEditor();
    TDbConnectionParams p;
    p.Name = UniqueName(QStringLiteral("Nowe połączenie"));
    QStringList providers;
    for (int i = 0; i < cbProvider->count(); ++i)
        providers << cbProvider->itemText(i);
    // Takes SQL Server when it is offered, otherwise the first provider, or an empty type when
    // there are none.
    p.Provider = providers.contains(QStringLiteral("SQL Server")) ? QStringLiteral("SQL Server") : providers.value(0);
    FItems.append(p);
    if (FDefaultIndex < 0)
        FDefaultIndex = int(FItems.size()) - 1;
    // From here until LoadEditor the editors still show the previous connection, so nothing in
    // between may call StoreEditor, or the new item would be overwritten.
    FSelectedIndex = int(FItems.size()) - 1;
    FillGrid();
    RefreshHeader();
    LoadEditor();
    FocusEditor(edName);
    edName->selectAll();
}

// Turns a new connection into a proposal for the program's own database: named after the program
// if it has a name, and with either the default database name or, for a file provider, an empty
// path for the user to choose.
void TfrmDbConnection::AddSuggestedConnection()
{
    AddConnection();
    TDbConnectionParams& p = FItems[FSelectedIndex];
    if (!DbProgramName().trimmed().isEmpty())
        p.Name = UniqueName(DbProgramName().trimmed());
    const bool file = TdmDatabase::IsFileProvider(p.Provider);
    p.Database = file ? QString() : TDbMaintenance::DefaultDatabaseName();
    // The item was changed directly and not through the editors, so the grid, the header and the
    // editors all have to be filled again.
    FillGrid();
    RefreshHeader();
    LoadEditor();
    if (file) {
        SetStatus(QStringLiteral("Proponowane połączenie programu (%1) - wskaż plik bazy danych.").arg(p.Provider), false);
        return;
    }
    // The hint names only the buttons the user sees: the installation of a
    // local server is not offered on every system.
    QStringList buttons = {QStringLiteral("Szukaj")};
    // isVisibleTo tells whether the button would show along with the window. isVisible would be
    // false here, because Execute calls this before the window is shown.
    if (btnInstall->isVisibleTo(this))
        buttons << QStringLiteral("Zainstaluj...");
    // Both texts go into a single arg call, so a percent sign in the database name is not taken
    // for a placeholder.
    SetStatus(QStringLiteral("Proponowane połączenie z bazą programu %1 - wybierz serwer (%2), a gdy bazy jeszcze nie "
                             "ma - Utwórz bazę.")
                  .arg(p.Database, buttons.join(QStringLiteral(" lub "))),
              false);
}

// Removes the selected connection from the list in memory; the file changes only with Save.
void TfrmDbConnection::DeleteConnection()
{
    if (FSelectedIndex < 0)
        return;
    const int index = FSelectedIndex;
    // With no selection, the StoreEditor call inside SelectConnection does nothing. Otherwise it
    // would write the deleted connection's values into the item that moved into its place.
    FSelectedIndex = -1;
    FItems.removeAt(index);
    // Keeps the default on the same connection: with default 3, deleting index 1 makes it 2. When
    // the default itself is deleted, the first remaining connection takes over.
    if (index == FDefaultIndex)
        FDefaultIndex = FItems.isEmpty() ? -1 : 0;
    else if (index < FDefaultIndex)
        --FDefaultIndex;
    FillGrid();
    RefreshHeader();
    // Selects the item that moved up, or the new last one: deleting index 2 of three gives min(2,
    // 1) = 1. An empty list gives -1, which clears the editors.
    SelectConnection(std::min(index, int(FItems.size()) - 1));
}

// FillGrid moves the mark to the new row, and UpdateControls then disables the button, as the
// selected connection is now the default.
void TfrmDbConnection::SetDefaultConnection()
{
    if (FSelectedIndex < 0)
        return;
    StoreEditor();
    FDefaultIndex = FSelectedIndex;
    FillGrid();
    RefreshHeader();
    UpdateControls();
}

// Stops at the first connection with a problem, selects it and puts the focus on the field to
// correct. An empty list passes, so it can be saved too.
bool TfrmDbConnection::ValidateConnections()
{
    StoreEditor();
    for (int i = 0; i < FItems.size(); ++i) {
        const TDbConnectionParams& p = FItems.at(i);
        QString message;
        // Every check but the last concerns the name, so only a missing provider changes the field
        // that gets the focus.
        QWidget* control = edName;
        if (p.Name.isEmpty())
            message = QStringLiteral("Połączenie nr %1: podaj nazwę.").arg(i + 1);
        else if (p.Name.contains(u'[') || p.Name.contains(u']'))
            message = QStringLiteral("Nazwa \"%1\" nie może zawierać znaków [ ].").arg(p.Name);
        else if (std::any_of(FItems.begin(), FItems.begin() + i,
                             [&](const TDbConnectionParams& other) { return SameName(other.Name, p.Name); }))
            message = QStringLiteral("Nazwa \"%1\" jest użyta więcej niż raz.").arg(p.Name);
        else if (p.Provider.trimmed().isEmpty()) {
            message = QStringLiteral("Połączenie \"%1\": wybierz typ bazy danych.").arg(p.Name);
            control = cbProvider;
        }
        if (!message.isEmpty()) {
            SelectConnection(i);
            FocusEditor(control);
            SetStatus(message, true);
            return false;
        }
    }
    return true;
}

// Builds a new configuration from FItems, so deleted connections are not carried over. Any failure
// is shown in the status line and returned as false, with the list left as it was.
bool TfrmDbConnection::Save()
{
    if (FFileName.isEmpty()) {
        SetStatus(QStringLiteral("Nie wskazano pliku połączeń."), true);
        return false;
    }
    if (!ValidateConnections())
        return false;
    try {
        TDbConnectionConfig config;
        for (const TDbConnectionParams& p : std::as_const(FItems))
            config.AddOrUpdate(p);
        // The default is kept by name and turned back into an index by LoadFromFile, so it depends
        // on the unique names that ValidateConnections enforces.
        config.SetDefaultName(FDefaultIndex >= 0 ? FItems.at(FDefaultIndex).Name : QString());
        config.SaveToFile(FFileName);
        SetStatus(QStringLiteral("Zapisano połączenia: %1.").arg(FItems.size()), false);
        return true;
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można zapisać pliku połączeń: ") + ExceptionMessage(e), true);
        return false;
    }
}

void TfrmDbConnection::ScaleChosen()
{
    if (FLoadingScale || cbScale->currentIndex() < 0)
        return;
    try {
        // The list position picks the percentage: 0 gives 100, 1 gives 125 and 2 gives 150. The
        // order has to match the items of cbScale, and the clamp keeps the index within the array.
        const int scales[] = {100, 125, 150};
        SetWindowScale(scales[std::clamp(cbScale->currentIndex(), 0, 2)], true);
        SetStatus(QStringLiteral("Wielkość okien: %1.").arg(ScaleCaption(CurrentWindowScale())), false);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie udało się zapisać wielkości okien: ") + ExceptionMessage(e), true);
    }
}
