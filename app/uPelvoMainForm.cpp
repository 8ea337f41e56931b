/*
 * Builds the main window and keeps it in step with the session. One table of ribbon rows drives
 * the buttons, their hints and their permission bindings, and a map from command to function leads
 * a click to its Show method. FSession is the shared state: Initialize stores it, UpdateUserInfo
 * derives texts, rights and button states from it, and the destructor clears it after the module
 * windows are freed. The centre shows either the welcome panel or the tab host. Closing asks the
 * open windows first and makes the automatic backup at most once.
 */
#include "app/uPelvoMainForm.h"

#include "app/uMenuPermissions.h"
#include "base/uLog.h"
#include "core/uSessionStart.h"
#include "ui/uAppCommand.h"
#include "ui/uAppDialog.h"
#include "ui/uAppFileNotices.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppMdi.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppRibbonKeyTips.h"
#include "ui/uAppRibbonSettings.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/windows/uLoginForm.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <algorithm>
#include <QTabWidget>

namespace {

// Permission codes as the user's rights know them. They are used in the ribbon table and in the
// check for the jubilee reminder.
const QString kCivilContracts = QStringLiteral("CIVIL_CONTRACTS");
const QString kDeclarations = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS");
const QString kEmployment = QStringLiteral("EMPLOYMENT_CONTRACTS");
const QString kPayrolls = QStringLiteral("PAYROLLS");
const QString kIndicators = QStringLiteral("INDICATORS");
const QString kTransfers = QStringLiteral("TRANSFERS");

// The session commands of the ribbon, named like the module commands.
const QString kChangeCompany = QStringLiteral("ChangeCompany");
const QString kChangePassword = QStringLiteral("ChangePassword");
const QString kSwitchUser = QStringLiteral("SwitchUser");
const QString kExit = QStringLiteral("Exit");
// Begins with "Show" although no module registers it, so UpdateCommandAvailability has to leave it
// out by name.
const QString kAbout = QStringLiteral("ShowAbout");

// Who sees a button: everybody, the view right on one function, the view
// right on any of several, or active administrators.
enum class TShownTo { Everybody, View, AnyView, Admins };

// One ribbon button. Command is the key that joins the row to FButtons, FHints and FCommands, so
// it has to be unique. Codes must hold at least one code when ShownTo is View, because
// BindPermissions takes the first; Everybody and Admins leave it empty.
struct TRibbonRow {
    QString Tab;
    QString Group;
    QString Caption;
    TAppIcon Icon;
    QString Command;
    QString Hint;
    TShownTo ShownTo;
    QStringList Codes;
};

// The order of the rows is the order of groups and buttons on the ribbon. Tab must equal the
// caption of a tab made in BuildRibbon, which uses the lookup result without a null check. Groups
// are found by caption alone, so the same group name under two tabs would put all its buttons on
// the first one.
const QList<TRibbonRow>& RibbonRows()
{
    using I = TAppIcon;
    using S = TShownTo;
    const QString start = QStringLiteral("Start");
    const QString pelvo = QStringLiteral("Pelvo");
    const QString payer = QStringLiteral("Płatnik");
    const QString civil = QStringLiteral("Umowy cywilnoprawne");
    const QString admin = QStringLiteral("Administracja");
    static const QList<TRibbonRow> rows{
        {start, pelvo, QStringLiteral("Osoby"), I::aiContractor, PelvoCommand::Persons,
         QStringLiteral("Pracownicy i wykonawcy umów: dane osobowe i adres, urząd skarbowy, oddział NFZ, oświadczenia "
                        "do ZUS i PIT"),
         S::AnyView, {kCivilContracts, kEmployment}},
        {start, pelvo, QStringLiteral("Umowy o pracę"), I::aiUsers, PelvoCommand::Employment,
         QStringLiteral("Umowy o pracę: rodzaj, etat, wynagrodzenie, koszty, zmiany warunków (aneksy)"), S::View,
         {kEmployment}},
        {start, pelvo, QStringLiteral("Nieobecności"), I::aiUser, PelvoCommand::Absences,
         QStringLiteral("Nieobecności pracowników: zwolnienia lekarskie (wynagrodzenie chorobowe, zasiłki z ZUS), "
                        "opieka, urlopy macierzyńskie i bezpłatne"),
         S::View, {kEmployment}},
        {start, pelvo, QStringLiteral("Czas pracy"), I::aiBoard, PelvoCommand::WorkTime,
         QStringLiteral("Harmonogramy czasu pracy (system podstawowy i równoważny - zmiany do 12 godz.), kontrola "
                        "przepisów, karta ewidencji, nadgodziny i praca w nocy"),
         S::View, {kEmployment}},
        {start, pelvo, QStringLiteral("Listy płac"), I::aiBilling, PelvoCommand::Payrolls,
         QStringLiteral("Listy płac za miesiąc: składniki wynagrodzenia, składki ZUS, zaliczka PIT, zatwierdzenie, "
                        "wydruk listy i pasków wypłaty"),
         S::View, {kPayrolls}},
        {start, pelvo, QStringLiteral("PPK"), I::aiProduct, PelvoCommand::Ppk,
         QStringLiteral("Pracownicze Plany Kapitałowe: uczestnicy i deklaracje rezygnacji, wpłaty miesiąca według "
                        "instytucji, osoby do zapisania, ponowne wpłaty co 4 lata, ustawienia firmy"),
         S::View, {kPayrolls}},
        {start, pelvo, QStringLiteral("Potrącenia"), I::aiMinus, PelvoCommand::Deductions,
         QStringLiteral("Potrącenia z wynagrodzenia: komornik (alimenty i inne należności), zaliczki, kary, potrącenia "
                        "dobrowolne; granice i kwoty wolne (art. 87-91 KP), historia"),
         S::View, {kPayrolls}},
        {start, pelvo, QStringLiteral("Premie"), I::aiAdd, PelvoCommand::Bonuses,
         QStringLiteral("Premie regulaminowe i uznaniowe: rodzaje premii (miesięczne, kwartalne, roczne, jednorazowe; "
                        "kwota albo % wynagrodzenia zasadniczego), premie pojedynczo i grupowo, zestawienie"),
         S::View, {kPayrolls}},
        {start, pelvo, QStringLiteral("Nagrody jubileuszowe"), I::aiSuccess, PelvoCommand::Jubilee,
         QStringLiteral("Nagrody jubileuszowe: progi z regulaminu, staż pracy z wcześniejszymi okresami, prognoza na 2 "
                        "miesiące z kosztem pracodawcy, wypłata na liście płac"),
         S::View, {kPayrolls}},
        {start, payer, QStringLiteral("ZUS i PIT płatnika"), I::aiVerify, PelvoCommand::Declarations,
         QStringLiteral("Raporty imienne i sumy DRA za miesiąc, zgłoszenia do ZUS i RUD, plik KEDU, PIT-4R, PIT-8AR, "
                        "PIT-11, płatności miesiąca"),
         S::View, {kDeclarations}},
        {start, payer, QStringLiteral("Przelewy"), I::aiBilling, PelvoCommand::Transfers,
         QStringLiteral("Przelewy wynagrodzeń, składek ZUS i podatku, rachunki firmy, pliki dla banku"), S::View,
         {kTransfers}},
        {start, payer, QStringLiteral("Ustawienia płatnika"), I::aiSettings, PelvoCommand::PayerSettings,
         QStringLiteral("Urząd skarbowy płatnika (PIT-4R, PIT-8AR), PESEL właściciela (dokumenty ZUS), termin wypłaty "
                        "wynagrodzeń"),
         S::AnyView, {kCivilContracts, kDeclarations, kEmployment, kPayrolls}},
        {start, civil, QStringLiteral("Umowy"), I::aiEdit, PelvoCommand::Contracts,
         QStringLiteral("Umowy zlecenia i o dzieło: kwota albo stawka godzinowa, prawa autorskie, zgłoszenia ZUS i RUD"),
         S::View, {kCivilContracts}},
        {start, civil, QStringLiteral("Rachunki"), I::aiBilling, PelvoCommand::Bills,
         QStringLiteral("Rachunki do umów: wyliczenie składek ZUS i zaliczki PIT, zatwierdzenie, wydruk"), S::View,
         {kCivilContracts}},
        {start, QStringLiteral("Kartoteki"), QStringLiteral("Wskaźniki"), I::aiExchangeRate, PelvoCommand::Indicators,
         QStringLiteral("Stawki składek ZUS, minimalne wynagrodzenie i stawka godzinowa, progi i limity podatkowe"),
         S::View, {kIndicators}},
        {start, QStringLiteral("Sesja"), QStringLiteral("Firma"), I::aiFolder, kChangeCompany,
         QStringLiteral("Zmiana firmy (zamyka otwarte okna)"), S::Everybody, {}},
        {start, QStringLiteral("Sesja"), QStringLiteral("Zmień hasło"), I::aiPassword, kChangePassword,
         QStringLiteral("Zmiana hasła zalogowanego użytkownika"), S::Everybody, {}},
        {start, QStringLiteral("Sesja"), QStringLiteral("Wyloguj"), I::aiLogout, kSwitchUser,
         QStringLiteral("Wylogowanie i logowanie innego użytkownika"), S::Everybody, {}},
        {start, QStringLiteral("Sesja"), QStringLiteral("Zakończ"), I::aiExit, kExit,
         QStringLiteral("Zamknięcie programu"), S::Everybody, {}},
        {admin, admin, QStringLiteral("Użytkownicy"), I::aiUsers, PelvoCommand::Users,
         QStringLiteral("Użytkownicy, role i uprawnienia; zalogowani użytkownicy"), S::Admins, {}},
        {admin, admin, QStringLiteral("Połączenia z bazą"), I::aiDatabase, PelvoCommand::Connections,
         QStringLiteral("Ustawienia połączenia z bazą danych (od następnego uruchomienia)"), S::Admins, {}},
        {admin, admin, QStringLiteral("Kopia bazy"), I::aiSave, PelvoCommand::Backup,
         QStringLiteral("Kopia bazy danych i odtworzenie bazy z kopii (po odtworzeniu program uruchamia się ponownie)"),
         S::Admins, {}},
        {admin, admin, QStringLiteral("Ustawienia"), I::aiSettings, PelvoCommand::Settings,
         QStringLiteral("Ustawienia programu: kopie bazy danych"), S::Admins, {}},
        {QStringLiteral("Pomoc"), QStringLiteral("Pomoc"), QStringLiteral("O programie"), I::aiInfo, kAbout,
         QStringLiteral("O programie: wersja programu, zalogowany użytkownik i baza danych"), S::Everybody, {}},
    };
    return rows;
}

// A panel of the status bar: a text longer than the panel ends in an
// ellipsis (the whole text is in its hint) and never widens the window.
class TStatusPanel : public QLabel {
public:
    using QLabel::QLabel;
    // The zero width lets the layout shrink the panel below its text; the height still comes from
    // the label, so the bar keeps its normal line height.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    // Replaces the label's own drawing, since QLabel would clip a long text without an ellipsis.
    // The margin is 2 pixels on each side, so a contents width of 280 leaves 276 for the text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect().adjusted(2, 0, -2, 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// Changes one colour role on a copy of the label's palette and leaves the rest as it was. The
// colour is fixed at the call, so a theme change needs a new call, which ThemeChanged makes.
void Paint(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QString RoleWord(const TUser& user)
{
    return user.IsAdmin ? QStringLiteral("administrator") : QStringLiteral("użytkownik");
}

// "Użytkownik: Ewa Nowak (ewa)"; an administrator is said to be one, unless
// his name says it already ("Administrator (Admin)").
QString UserPanelTextOf(const TUser& user)
{
    const QString text = QStringLiteral("Użytkownik: ") + user.DisplayName();
    // The whole name is compared, ignoring case and extra spaces: "Administrator" gets no suffix,
    // while "Administrator Jan" still does.
    if (!user.IsAdmin || CollapseWhiteSpace(user.FullName).compare(QStringLiteral("administrator"), Qt::CaseInsensitive) == 0)
        return text;
    return text + QStringLiteral(" - administrator");
}

}  // namespace

QString ModuleNotAvailableText() { return QStringLiteral("Ten moduł nie jest dostępny w tej wersji programu."); }

// ---------------------------------------------------------------- creation

TfrmPelvoMain::TfrmPelvoMain(const TModuleRegistry* modules, QWidget* parent) : QMainWindow(parent), FModules(modules)
{
    // The registry is kept as a bare pointer and read again on each click, so it has to outlive
    // the window; null is allowed and leaves the module commands without windows.
    TPelvoApp::ClearSession(FSession);
    InitializeAppUi();
    AddThemeListener(this, [this] { ThemeChanged(); });
    setObjectName(QStringLiteral("frmPelvoMain"));
    // Created before the ribbon because BindPermissions and UpdateUserInfo both use it.
    FMenuPermissions = new TMenuPermissions(this);
    // Read once; the contexts made for module windows all carry this list.
    FTaxOffices = TPelvoApp::TaxOfficeNames();

    // Sign-in, password change, company choice, quitting and restarting go through function
    // members. These are their defaults, and code that assigns another function changes the
    // behaviour without touching the callers.
    ExecuteLogin = [this](TUser& user) { return TPelvoApp::LoginDialog(FSession, false, user); };
    ExecuteChangePassword = [this](const TUser& user) {
        return TfrmLogin::ExecuteChangePassword(FSession.Users.get(), user, TPelvoApp::TitleText());
    };
    ExecuteSelectCompany = [](TPelvoSession& session) { return TPelvoApp::SelectCompany(session, true); };
    TerminateProgram = [] { QCoreApplication::quit(); };
    RestartProgram = [this] {
        // The request is recorded before close, because closing may go straight on to quitting the
        // event loop.
        TPelvoApp::SetRestartRequested(true);
        close();
    };

    setWindowTitle(TPelvoApp::TitleText());
    resize(1100, 680);
    setMinimumSize(800, 480);
    // The order matters from here to UpdateUserInfo: the permissions bind to existing buttons and
    // groups, and UpdateUserInfo writes into the panels and welcome labels and applies the
    // bindings.
    BuildRibbon();
    BuildStatusBar();
    // A log line or a settings save lost to a full disk is told in the status bar.
    InstallAppFileNotices(this);
    BuildWelcome();
    BindPermissions();
    const QString version = TPelvoApp::ProgramVersion();
    FPanels[2]->setText(QStringLiteral("Wersja ") + (version.isEmpty() ? QStringLiteral("-") : version));
    UpdateUserInfo();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FWelcome, 1);
    FHost = TAppMdi::Initialize(this);
    // The welcome panel and the tab host share one layout with equal stretch. One of them is
    // hidden at a time, so the visible one fills the centre; at the start there are no tabs and
    // the host is hidden.
    layout->addWidget(FHost, 1);
    FHost->hide();
    setCentralWidget(central);
    TAppMdi::ShowActiveStatus();
    // Connected after FHost exists, because ChildrenChanged shows and hides it.
    TAppMdi::OnChanged() = [this] { ChildrenChanged(); };

    // The company and the user stay while a window waits for a server.
    FBusyListener = TAppBusyCall::AddListener([this] {
        const bool idle = !TAppBusyCall::IsRunning();
        for (const QString& command : {kChangeCompany, kSwitchUser})
            if (TAppRibbonButton* b = FButtons.value(command))
                b->setEnabled(idle);
    });

    // Just the interval is set here; Initialize starts the timer, so nothing is checked before
    // there is a session. The check runs inside RunAppCommand because an exception must not reach
    // the event loop.
    FSessionWatch.setInterval(SessionWatchMs);
    connect(&FSessionWatch, &QTimer::timeout, this, [this] { RunAppCommand([this] { CheckSession(); }); });
    ScaleForm(this);
}

// Takes back what was registered outside the window, then frees the module windows, and clears the
// session last. The module windows work on the session's storage, so they have to go before it.
TfrmPelvoMain::~TfrmPelvoMain()
{
    // The listener captures this window; left registered, it would be called on a destroyed
    // object.
    TAppBusyCall::RemoveListener(FBusyListener);
    FSessionWatch.stop();
    // The host may already serve a newer main window (tests make several).
    if (TAppMdi::MainForm() == this) {
        // Unhooked before the tabs are freed, so that their removal does not call ChildrenChanged
        // on a window that is being destroyed.
        TAppMdi::OnChanged() = nullptr;
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
    }
    RemoveThemeListener(this);
    // This text is shared by the whole program and would otherwise keep the company of the ended
    // session.
    HeaderCompanyText().clear();
    // Logged before the session is cleared, because the login is read from it. A window closed
    // without a signed-in user leaves no entry.
    if (FSession.User.Id != 0)
        LogInfo(QStringLiteral("Zamknięto program (użytkownik %1).").arg(FSession.User.Login));
    // The session ends after the window: nothing of it may stay held here.
    TPelvoApp::ClearSession(FSession);
}

// Creates the tabs, then one button for each table row, then the map of commands. BindPermissions
// depends on the FGroups and FButtons filled here.
void TfrmPelvoMain::BuildRibbon()
{
    FRibbon = new TAppRibbon(this);
    setMenuWidget(FRibbon);
    FHomeTab = FRibbon->AddTab(QStringLiteral("Start"));
    FAdminTab = FRibbon->AddTab(QStringLiteral("Administracja"));
    FHelpTab = FRibbon->AddTab(QStringLiteral("Pomoc"));
    const QHash<QString, TAppRibbonTab*> tabs{
        {FHomeTab->Caption(), FHomeTab}, {FAdminTab->Caption(), FAdminTab}, {FHelpTab->Caption(), FHelpTab}};
    for (const TRibbonRow& row : RibbonRows()) {
        // The reference points into FGroups: the first row of a group finds null there, and the
        // new group is stored through the same reference. Later rows of the group reuse it.
        TAppRibbonGroup*& group = FGroups[row.Group];
        if (!group)
            group = tabs.value(row.Tab)->AddGroup(row.Group);
        // A copy, because the click handler keeps it for the life of the button.
        const QString command = row.Command;
        TAppRibbonButton* b =
            group->AddButton(row.Caption, row.Hint, row.Icon, [this, command] { RunCommand(command); });
        b->setObjectName(QStringLiteral("btn") + command);
        FButtons.insert(command, b);
        FHints.insert(command, row.Hint);
    }
    // Each command of the ribbon table needs an entry here. RunCommand ignores an unknown command,
    // so a missing entry would give a button that does nothing.
    FCommands = {
        {PelvoCommand::Persons, [this] { ShowPersons(); }},
        {PelvoCommand::Employment, [this] { ShowEmployment(); }},
        {PelvoCommand::Absences, [this] { ShowAbsences(); }},
        {PelvoCommand::WorkTime, [this] { ShowWorkTime(); }},
        {PelvoCommand::Payrolls, [this] { ShowPayrolls(); }},
        {PelvoCommand::Ppk, [this] { ShowPpk(); }},
        {PelvoCommand::Deductions, [this] { ShowDeductions(); }},
        {PelvoCommand::Bonuses, [this] { ShowBonuses(); }},
        {PelvoCommand::Jubilee, [this] { ShowJubilee(); }},
        {PelvoCommand::Declarations, [this] { ShowDeclarations(); }},
        {PelvoCommand::Transfers, [this] { ShowTransfers(); }},
        {PelvoCommand::PayerSettings, [this] { ShowPayerSettings(); }},
        {PelvoCommand::Contracts, [this] { ShowContracts(); }},
        {PelvoCommand::Bills, [this] { ShowBills(); }},
        {PelvoCommand::Indicators, [this] { ShowIndicators(); }},
        {kChangeCompany, [this] { ChangeCompany(); }},
        {kChangePassword, [this] { ChangePassword(); }},
        {kSwitchUser, [this] { SwitchUser(); }},
        {kExit, [this] { close(); }},
        {PelvoCommand::Users, [this] { ShowUsers(); }},
        {PelvoCommand::Connections, [this] { ShowConnections(); }},
        {PelvoCommand::Backup, [this] { ShowBackup(); }},
        {PelvoCommand::Settings, [this] { ShowSettings(); }},
        {kAbout, [this] { ShowAbout(); }},
    };
    FRibbonSettings = TAppRibbonSettings::Attach(FRibbon, FHelpTab);
    // Only changes whose text starts with "Wygląd" go to the log; other ribbon settings change
    // without an entry.
    FRibbonSettings->OnChanged = [](const QString& change) {
        if (change.startsWith(QStringLiteral("Wygląd")))
            LogInfo(QStringLiteral("Zmieniono wygląd programu (%1).").arg(change));
    };
    FRibbon->SetActiveTab(FHomeTab);
    // Alt with a tab's letter opens the ribbon's tab: no button of a module
    // window takes those letters.
    QString tabLetters;
    // Collected when the tabs are in place. A tab added after this point would not have its letter
    // reserved.
    for (TAppRibbonTab* tab : FRibbon->Tabs())
        tabLetters += FRibbon->KeyTips()->TabTip(tab);
    ReservedMnemonicLetters() = tabLetters;
    // F1: the program's help tab has what there is of help ("O programie").
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        // Goes through the button instead of calling ShowAbout, so F1 follows the button's state
        // and does nothing while it is disabled or hidden.
        if (TAppRibbonButton* about = FButtons.value(kAbout); about && about->isEnabled() && !about->isHidden())
            about->click();
    });
    // The added "(F1)" stays because UpdateCommandAvailability, which rewrites hints, skips this
    // button.
    FButtons.value(kAbout)->setToolTip(FHints.value(kAbout) + QStringLiteral(" (F1)"));
}

// Makes four panels, from left to right: user, database, version and company. UpdateUserInfo and
// the text getters address them by these indexes, so a new order has to be changed there too.
void TfrmPelvoMain::BuildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbMain"));
    setStatusBar(bar);
    // A width of 0 marks the panel that stretches: the database panel takes the space the others
    // leave. The widths of the user and company panels are starting values that UpdateUserInfo
    // replaces to fit the text.
    const int widths[4] = {280, 0, 140, 320};
    for (int i = 0; i < 4; ++i) {
        FPanels[i] = new TStatusPanel(bar);
        FPanels[i]->setObjectName(QStringLiteral("lblPanel%1").arg(i));
        FPanels[i]->setTextFormat(Qt::PlainText);
        if (widths[i] > 0)
            FPanels[i]->setFixedWidth(widths[i]);
        bar->addWidget(FPanels[i], widths[i] > 0 ? 0 : 1);
    }
}

// Lays out a logo with a column of labels beside it. Equal stretches above, below, left and right
// keep the block in the middle at any window size. The labels stay empty until UpdateUserInfo
// fills them.
void TfrmPelvoMain::BuildWelcome()
{
    FWelcome = new QWidget(this);
    FWelcome->setObjectName(QStringLiteral("pnlWelcome"));
    auto* outer = new QVBoxLayout(FWelcome);
    auto* row = new QHBoxLayout();
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    row->addStretch(1);
    FLogo = new QLabel(FWelcome);
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFixedSize(96, 96);
    FLogo->setScaledContents(true);
    FLogo->setPixmap(QPixmap::fromImage(CreateAppLogoImage()));
    row->addWidget(FLogo, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    // A size of 0 keeps the default font; a positive size sets that many points and bold. Plain
    // text format makes a name with markup characters appear as written.
    auto addLabel = [&](int size) {
        auto* l = new QLabel(FWelcome);
        l->setTextFormat(Qt::PlainText);
        if (size > 0) {
            QFont f = l->font();
            f.setPointSize(size);
            f.setBold(true);
            l->setFont(f);
        }
        texts->addWidget(l, 0, Qt::AlignLeft);
        return l;
    };
    FWelcomeLabel = addLabel(20);
    FUserLabel = addLabel(0);
    FDatabaseLabel = addLabel(0);
    FHintLabel = addLabel(0);
    row->addLayout(texts);
    row->addStretch(1);
}

// Ties the buttons to rights once; the result for a given user is worked out when UpdateUserInfo
// applies the bindings. Buttons for everybody get no binding, and RequireCommandRight reads that
// as allowed.
void TfrmPelvoMain::BindPermissions()
{
    for (const TRibbonRow& row : RibbonRows()) {
        TAppRibbonButton* b = FButtons.value(row.Command);
        switch (row.ShownTo) {
        case TShownTo::View:
            FMenuPermissions->Bind(b, row.Codes.first(), upView);
            break;
        case TShownTo::AnyView: {
            const QStringList codes = row.Codes;
            // The condition reads the session when it is evaluated, so the same binding works
            // after another user signs in. The codes are copied because the lambda outlives this
            // loop.
            FMenuPermissions->BindCondition(b, [this, codes] { return HasAnyViewPermission(codes); });
            break;
        }
        case TShownTo::Admins:
            FMenuPermissions->BindAdminOnly(b);
            break;
        case TShownTo::Everybody:
            break;
        }
    }
    // These captions must match the group names in the ribbon table, or the lookup gives null.
    // "Sesja" and "Pomoc" are left out because their buttons are shown to everybody.
    for (const QString& group : {QStringLiteral("Pelvo"), QStringLiteral("Płatnik"),
                                 QStringLiteral("Umowy cywilnoprawne"), QStringLiteral("Kartoteki"),
                                 QStringLiteral("Administracja")})
        FMenuPermissions->AddContainer(FGroups.value(group));
    // The whole tab is registered as well, since it holds nothing but buttons for administrators.
    FMenuPermissions->AddContainer(FAdminTab);
}

// Checks the same bindings that control the ribbon, so a command started another way meets the
// same rule as its button. A command with no button or no binding passes, so a command that needs
// a right must have a row in the ribbon table or a check of its own.
bool TfrmPelvoMain::RequireCommandRight(const QString& command, const QString& title) const
{
    const QObject* button = FButtons.value(command);
    if (!button || !FMenuPermissions)
        return true;
    for (const TMenuPermissionBinding& binding : FMenuPermissions->Bindings())
        if (binding.Item == button && !TMenuPermissions::IsAllowed(binding, FSession.User)) {
            ShowError(MissingPermissionMessage(upView), title);
            return false;
        }
    return true;
}

// One matching code is enough, and an empty list gives false.
bool TfrmPelvoMain::HasAnyViewPermission(const QStringList& codes) const
{
    for (const QString& code : codes)
        if (FSession.User.HasPermission(code, upView))
            return true;
    return false;
}

// Takes over a signed-in session after construction. The session is stored first because the
// texts, the rights and the message settings are all derived from it; the session watch starts
// last. StartMessages is optional.
void TfrmPelvoMain::Initialize(const TPelvoSession& session)
{
    FSession = session;
    UpdateUserInfo();
    if (StartMessages)
        StartMessages(TPelvoApp::MessageSettings(FSession));
    FSessionWatch.start();
}

// ------------------------------------------------------------------- texts

void TfrmPelvoMain::UpdateUserInfo()
{
    const TUser& user = FSession.User;
    const bool signedIn = user.Id != 0;
    const bool hasCompany = TPelvoApp::HasCompany(FSession);
    FPanels[0]->setText(signedIn ? UserPanelTextOf(user) : QStringLiteral("Nie zalogowano"));
    FPanels[1]->setText(!FSession.ConnectionInfo.isEmpty()
                            ? QStringLiteral("Baza danych: %1").arg(FSession.ConnectionInfo)
                            : QStringLiteral("Brak połączenia z bazą danych"));
    FPanels[3]->setText(CompanyText());
    // Set after all the texts, so that a panel cut by its width still shows its full text as a
    // hint.
    for (QLabel* panel : FPanels)
        panel->setToolTip(panel->text());
    // The user and company panels take the width of their text (a very long
    // one is cut, with the whole text in its hint).
    for (const int i : {0, 3}) {
        // The extra 12 pixels cover the margins of 2 on each side in paintEvent and leave some
        // room, so a fitted text is not cut by rounding.
        const int needed = FPanels[i]->fontMetrics().horizontalAdvance(FPanels[i]->text()) + 12;
        // For the user panel a text of 100 pixels needs 112 and gets the minimum of 200; one of
        // 300 gets 312; one of 600 needs 612 and stops at 480, where the ellipsis appears. The
        // company panel differs in its minimum of 240.
        FPanels[i]->setFixedWidth(std::clamp(needed, i == 0 ? 200 : 240, 480));
    }
    // Set only for a company with a NIP; otherwise it is emptied, so the previous company's text
    // does not remain.
    HeaderCompanyText() = hasCompany && !FSession.Company.Nip.trimmed().isEmpty()
                              ? FSession.Company.ShortName + QStringLiteral(" (NIP ") +
                                    FSession.Company.FormattedNip() + u')'
                              : QString();
    FWelcomeLabel->setText(signedIn ? QStringLiteral("Witaj, %1").arg(user.DisplayName()) : QStringLiteral("Witaj"));
    FUserLabel->setText(signedIn ? QStringLiteral("Zalogowano jako %1 (%2).").arg(user.Login, RoleWord(user))
                                 : QString());
    FDatabaseLabel->setText(!FSession.ConnectionName.isEmpty()
                                ? QStringLiteral("Baza danych: %1 - %2")
                                      .arg(FSession.ConnectionName, FSession.ConnectionInfo)
                                : QString());
    QString caption = TPelvoApp::TitleText();
    if (hasCompany)
        caption += QStringLiteral(" - ") + FSession.Company.ShortName;
    if (signedIn)
        caption = QStringLiteral("%1 - %2").arg(caption, user.DisplayName());
    setWindowTitle(caption);
    const QString jubilee = JubileeReminderText();
    // Remembered because ThemeChanged has to choose the colour again without asking for the
    // reminder a second time.
    FHintIsWarning = !jubilee.isEmpty();
    FHintLabel->setText(FHintIsWarning ? jubilee + QStringLiteral(" Szczegóły: Pelvo / Nagrody jubileuszowe.")
                                       : QStringLiteral("Wybierz funkcję programu na wstążce u góry okna."));
    Paint(FHintLabel, FHintIsWarning ? WarningTextColor() : NormalTextColor());
    // Rights come first and availability second, so the enabled state of a module button is
    // settled by what the registry and the session offer.
    FMenuPermissions->Apply(FSession.User);
    UpdateCommandAvailability();
}

// A NIP wins over an e-mail address: with a NIP the text ends in "(NIP ...)", without one but with
// an e-mail it calls the company a private person, and with neither just the short name is shown.
QString TfrmPelvoMain::CompanyText() const
{
    const TCompany& c = FSession.Company;
    if (!TPelvoApp::HasCompany(FSession))
        return QStringLiteral("Nie wybrano firmy");
    QString suffix;
    if (!c.Nip.trimmed().isEmpty())
        suffix = QStringLiteral(" (NIP ") + c.FormattedNip() + u')';
    else if (!c.Email.trimmed().isEmpty())
        suffix = QStringLiteral(" (osoba prywatna, ") + c.Email + u')';
    return QStringLiteral("Firma: ") + c.ShortName + suffix;
}

// Gives an empty text, meaning no reminder, unless there is a company, payroll storage, the view
// right on payrolls and an assigned JubileeReminder. The null checks come before the call that
// needs those objects.
QString TfrmPelvoMain::JubileeReminderText() const
{
    if (!TPelvoApp::HasCompany(FSession) || !FSession.Payroll || !FSession.User.HasPermission(kPayrolls, upView) ||
        !JubileeReminder)
        return QString();
    try {
        return JubileeReminder(FSession);
    } catch (const std::exception& e) {
        // The reminder is an extra: its failure is logged and swallowed so that UpdateUserInfo can
        // still finish the texts, rights and button states that follow.
        LogError(QStringLiteral("Przypomnienie o nagrodach jubileuszowych: ") + ExceptionMessage(e));
        return QString();
    }
}

// These getters read the texts back from the labels, so they give the full text even where a panel
// draws it shortened.
QString TfrmPelvoMain::UserPanelText() const { return FPanels[0]->text(); }
QString TfrmPelvoMain::DatabasePanelText() const { return FPanels[1]->text(); }
QString TfrmPelvoMain::VersionPanelText() const { return FPanels[2]->text(); }
QString TfrmPelvoMain::CompanyPanelText() const { return FPanels[3]->text(); }
QString TfrmPelvoMain::HintText() const { return FHintLabel->text(); }
QString TfrmPelvoMain::WelcomeText() const { return FWelcomeLabel->text(); }
QString TfrmPelvoMain::UserText() const { return FUserLabel->text(); }
QString TfrmPelvoMain::DatabaseText() const { return FDatabaseLabel->text(); }

TAppRibbonGroup* TfrmPelvoMain::Group(const QString& caption) const { return FGroups.value(caption); }

// Looks by command first and then by caption. The captions in the ribbon table are all different;
// with two alike, the result would depend on the order of the container. Null means that neither
// matches.
TAppRibbonButton* TfrmPelvoMain::Button(const QString& commandOrCaption) const
{
    if (TAppRibbonButton* b = FButtons.value(commandOrCaption))
        return b;
    for (TAppRibbonButton* b : FButtons)
        if (b->Caption() == commandOrCaption)
            return b;
    return nullptr;
}

// Does not look at whether the button is enabled or visible, so the commands themselves have to
// check rights and availability.
void TfrmPelvoMain::RunCommand(const QString& command)
{
    if (const auto it = FCommands.constFind(command); it != FCommands.constEnd())
        (*it)();
}

// Without a registry the buttons stay as they are. The availability depends on the storage held by
// the session, so this has to run again after the session changes, which UpdateUserInfo does.
void TfrmPelvoMain::UpdateCommandAvailability()
{
    if (!FModules)
        return;
    for (auto it = FButtons.cbegin(); it != FButtons.cend(); ++it) {
        // Module commands are recognised by the prefix "Show"; the session commands lack it and
        // stay enabled. A module command named otherwise would be skipped here.
        if (!it.key().startsWith(QStringLiteral("Show")) || it.key() == kAbout)
            continue;
        const bool available = IsCommandAvailable(it.key());
        it.value()->setEnabled(available);
        // The normal hint is restored from FHints, because an earlier call may have replaced it
        // with the message that the module is not available.
        it.value()->setToolTip(available ? FHints.value(it.key()) : ModuleNotAvailableText());
    }
}

// Runs when tabs are opened or closed and keeps exactly one of the two central widgets visible.
void TfrmPelvoMain::ChildrenChanged()
{
    const bool none = TAppMdi::ChildCount() == 0;
    FWelcome->setVisible(none);
    FHost->setVisible(!none);
}

// The palette of the hint holds a fixed colour from the old theme, so it is chosen again.
void TfrmPelvoMain::ThemeChanged()
{
    Paint(FHintLabel, FHintIsWarning ? WarningTextColor() : NormalTextColor());
    FRibbon->update();
}

// ----------------------------------------------------------------- closing

void TfrmPelvoMain::closeEvent(QCloseEvent* e)
{
    // Starts as true and becomes false only when a window refuses. An error that RunAppCommand
    // handles therefore does not keep the program open.
    bool accepted = true;
    RunAppCommand([&] {
        if (!FTerminating) {
            // Every module window is asked first; one that refuses (unsaved
            // edits the user wants to keep) keeps the program running.
            if (!TAppMdi::CloseAll()) {
                accepted = false;
                return;
            }
            if (!FAutoBackupDone) {
                // Set before the backup runs, so a second close event, or a backup that fails,
                // does not start it again. The backup comes after the windows have agreed to
                // close, so edits saved at that moment are included.
                FAutoBackupDone = true;
                TPelvoApp::AutoBackupOnClose(FSession);
            }
        }
        // Frees the tabs while the session still holds its storage. On the termination path they
        // are already gone and there is nothing left to free.
        TAppMdi::FreeAll();
    });
    if (!accepted) {
        e->ignore();
        return;
    }
    FSessionWatch.stop();
    e->accept();
    // The event loop is ended explicitly, so the program does not depend on this being the last
    // open window.
    QCoreApplication::quit();
}

// Closes without asking: both flags are set before close, so closeEvent skips the question to the
// windows and the automatic backup. Unsaved edits in open tabs are lost, so this is not for an
// ordinary exit.
void TfrmPelvoMain::CloseForTermination()
{
    FTerminating = true;
    FAutoBackupDone = true;
    TAppMdi::FreeAll();
    close();
}
