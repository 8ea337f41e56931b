// The sign-in window: its controls, its properties and how it is shown. The
// steps of signing in are in uLoginFormSteps.cpp.
#include "users/windows/uLoginForm.h"

#include "base/uLog.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

// The order matters: BuildControls creates the status label and the scale combo that the later
// steps fill, and ScaleForm comes last so that it meets the finished window.
TfrmLogin::TfrmLogin(QWidget* owner) : TAppCodeForm(owner, QStringLiteral("Logowanie"), QStringLiteral("Zaloguj się do programu"))
{
    setObjectName(QStringLiteral("frmLogin"));
    NewUser(FUser);
    FStage = lsCredentials;
    FOutcome = loPending;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Replaces the base's theme listener (one per owner, the first stays).
    RemoveThemeListener(this);
    // ThemeChanged runs first, then this window's own part, which repaints the status and matches
    // the theme combo.
    AddThemeListener(this, [this] {
        ThemeChanged();
        OnThemeChanged();
    });
    BuildControls();
    SetProgramTitle(QGuiApplication::applicationDisplayName());
    ShowStatus(QString(), false);
    InstallScaleHook();
    // cbScale is already connected to ScaleChange, so filling it would look like a choice by the
    // user and set FScaleChosen. The flag makes ScaleChange ignore these signals.
    FLoadingScale = true;
    FillScaleItems(cbScale);
    cbScale->setCurrentIndex(ScaleIndex(CurrentWindowScale()));
    FLoadingScale = false;
    // One tick a second for the closing countdown. The timer is only prepared here, not started.
    tmrClose.setInterval(1000);
    connect(&tmrClose, &QTimer::timeout, this, [this] { tmrCloseTimer(); });
    resize(480, 372);
    ScaleForm(this);
}

// The listener captures this window, so it has to be removed before the window is gone; otherwise
// the next theme change would call into a destroyed object.
TfrmLogin::~TfrmLogin()
{
    tmrClose.stop();
    RemoveThemeListener(this);
}

void TfrmLogin::BuildControls()
{
    grpCredentials = AddGroup(FBody, QStringLiteral("Logowanie"), TAppLayoutDirection::ldVertical);
    grpCredentials->setObjectName(QStringLiteral("grpCredentials"));

    FRememberedGroup = AddPanel(grpCredentials, TAppLayoutDirection::ldHorizontal);
    FRememberedGroup->setObjectName(QStringLiteral("grpRemembered"));
    // The caption and the width of 200 are only starting values; UpdateRememberedControls sets
    // both again from the remembered login.
    FRememberedButton = AddButton(FRememberedGroup, QStringLiteral("Zaloguj jako"), TAppIcon::aiLogin,
                                  [this] { TryRememberedLogin(); }, 200);
    FRememberedButton->setObjectName(QStringLiteral("btnRemembered"));
    FForgetButton = AddButton(FRememberedGroup, QStringLiteral("Zapomnij"), TAppIcon::aiDelete, [this] { btnForgetClick(); }, 110);
    FForgetButton->setObjectName(QStringLiteral("btnForget"));
    FForgetButton->setToolTip(QStringLiteral("Usuń zapamiętane logowanie z tego komputera"));

    edLogin = AddText(grpCredentials, QStringLiteral("Login:"), MaxLoginLength);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edPassword = AddText(grpCredentials, QStringLiteral("Hasło:"), 0);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);

    FRememberCheck = AddCheck(grpCredentials, QStringLiteral("Zapamiętaj mnie na tym komputerze"));
    FRememberCheck->setObjectName(QStringLiteral("chkRemember"));
    FRememberCheck->setToolTip(QStringLiteral(
        "Następne logowanie na tym komputerze bez hasła (przycisk „Zaloguj jako …”); ważne 30 dni od ostatniego "
        "użycia, do zmiany hasła albo „Zapomnij”. Nie zaznaczaj na komputerze używanym przez inne osoby."));

    TAppLayoutGroup* themeRow = AddPanel(grpCredentials, TAppLayoutDirection::ldHorizontal);
    themeRow->setObjectName(QStringLiteral("grpTheme"));
    themeRow->SetAlignHorz(TAppAlignHorz::ahLeft);
    cbScale = AddCombo(themeRow, QStringLiteral("Wielkość okien:"), {}, 100);
    cbScale->setObjectName(QStringLiteral("cbScale"));
    cbScale->setToolTip(QStringLiteral("Wielkość okien programu - zapamiętana przy użytkowniku"));
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this](int index) { ScaleChange(index); });
    FThemeCombo = AddCombo(themeRow, QStringLiteral("Wygląd:"), {}, 130);
    FThemeCombo->setObjectName(QStringLiteral("cbTheme"));
    FThemeCombo->setToolTip(
        QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - zapamiętany na tym komputerze"));
    // The combo is filled and synchronised before it is connected, so this first load cannot reach
    // ThemeChange. Later calls of SyncThemeCombo rely on the flag instead.
    FLoadingTheme = true;
    FillThemeItems(FThemeCombo);
    FLoadingTheme = false;
    SyncThemeCombo();
    connect(FThemeCombo, &QComboBox::currentIndexChanged, this, [this](int index) { ThemeChange(index); });

    grpChangePassword = AddGroup(FBody, QStringLiteral("Zmiana hasła"), TAppLayoutDirection::ldVertical);
    grpChangePassword->setObjectName(QStringLiteral("grpChangePassword"));
    lblChangeInfo = AddLabel(grpChangePassword, QString(), true);
    lblChangeInfo->setObjectName(QStringLiteral("lblChangeInfo"));
    ReserveLines(lblChangeInfo, 2);
    edNewPassword = AddText(grpChangePassword, QStringLiteral("Nowe hasło:"), 0);
    edNewPassword->setObjectName(QStringLiteral("edNewPassword"));
    edNewPassword->setEchoMode(QLineEdit::Password);
    edNewPasswordConfirm = AddText(grpChangePassword, QStringLiteral("Powtórz hasło:"), 0);
    edNewPasswordConfirm->setObjectName(QStringLiteral("edNewPasswordConfirm"));
    edNewPasswordConfirm->setEchoMode(QLineEdit::Password);
    // Hidden at first, because the present password has to be proved before a new one is asked
    // for.
    grpChangePassword->setVisible(false);

    // The status may run over several lines (the countdown, the first-start
    // note, the message of a session held elsewhere): a word-wrapped label
    // across the window in place of the base's one-line status, with room
    // for three lines kept, so that the window's fit counts them. The base's
    // status stays empty and keeps the buttons at the right.
    lblStatus = AddLabel(FBody, QString(), true);
    lblStatus->setObjectName(QStringLiteral("lblLoginStatus"));
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ReserveLines(lblStatus, 3);
    btnLogin = AddFooterButton(QStringLiteral("Zaloguj"), TAppIcon::aiLogin, [this] { btnLoginClick(); });
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    // A window locked after failed attempts closes with mrAbort, other cancels with mrCancel. In
    // both cases done() keeps an outcome that is already settled.
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel,
                                [this] { done(FOutcome == loLocked ? mrAbort : mrCancel); });
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Needs the remembered row and the check box to exist. No remembered functions are set yet, so
    // both start hidden.
    UpdateRememberedControls();
}

// ------------------------------------------------------------------ showing

TLoginOutcome TfrmLogin::Execute(TUserRepository* repository, TUser& user, const QString& programTitle,
                                 const TLoginConfigureProc& configure)
{
    // Emptied before anything else, so that only the success branch below can leave a user in it.
    NewUser(user);
    InitializeAppUi();
    // Created after InitializeAppUi, without an owner; the unique_ptr destroys the window on
    // return, also when configure throws.
    auto form = std::make_unique<TfrmLogin>();
    // Without a repository the window starts with no functions, and configure has to supply them.
    if (repository)
        form->UseRepository(repository);
    if (!programTitle.isEmpty())
        form->SetProgramTitle(programTitle);
    // Runs after the repository and the title are set, so it can replace either of them.
    if (configure)
        configure(form.get());
    form->exec();
    TLoginOutcome outcome = form->Outcome();
    // done() already turns a pending outcome into a cancelled one; this covers a modal loop that
    // ended without passing through it.
    if (outcome == loPending)
        outcome = loCancelled;
    if (outcome == loSuccess)
        user = form->User();
    return outcome;
}

TLoginOutcome TfrmLogin::ExecuteChangePassword(TUserRepository* repository, const TUser& user,
                                               const QString& programTitle)
{
    // Execute empties the user it is given and fills it on success, so it gets a throwaway object
    // and the caller's user stays as it was.
    TUser ignored;
    const QString login = user.Login;
    return Execute(repository, ignored, programTitle, [login](TfrmLogin* window) {
        window->SetInitialLogin(login);
        // Disables the login field filled just before, so the password is changed for this account
        // and no other.
        window->SetChangePasswordMode(true);
    });
}

// The lambdas keep the bare pointer, so the repository has to outlive their use by the window. The
// setters can still replace single functions afterwards.
void TfrmLogin::UseRepository(TUserRepository* repository)
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno logowania wymaga repozytorium użytkowników."));
    FAuthenticateFunc = [repository](const QString& login, const QString& password, TUser& user) {
        return repository->Authenticate(login, password, user, false);
    };
    // Recording the sign-in is a step separate from authenticating, so that it can wait until the
    // later checks have let the user in.
    FRecordSignInProc = [repository](TUser& user) { repository->RecordSignIn(user); };
    FChangePasswordProc = [repository](qint32 userId, const QString& password) {
        repository->ChangePassword(userId, password);
    };
    FSaveScaleProc = [repository](qint32 userId, int scale) { repository->SetWindowScale(userId, scale); };
}

// Picks the quickest way in: the remembered button if offered, the login field if blank, otherwise
// the password. With "anna" filled in and nothing remembered, the password gets the focus.
QWidget* TfrmLogin::InitialFocusControl()
{
    // isHidden is asked rather than isVisible, because isVisible is false for children of a window
    // not yet shown.
    if (!FRememberedGroup->isHidden() && FRememberedButton->isEnabled())
        return FRememberedButton;
    return edLogin->text().trimmed().isEmpty() ? static_cast<QWidget*>(edLogin) : edPassword;
}

// Stops the countdown, so that no tick arrives after closing, and settles a pending outcome as
// cancelled. An outcome such as loSuccess or loLocked passes through unchanged.
void TfrmLogin::done(int result)
{
    tmrClose.stop();
    if (FOutcome == loPending) {
        FOutcome = loCancelled;
        FStage = lsFinished;
    }
    TAppCodeForm::done(result);
}

bool TfrmLogin::Focus(QWidget* control) { return FocusControl(control); }

// ------------------------------------------------------------------ properties

void TfrmLogin::ShowStatus(const QString& text, bool isError)
{
    // Kept so that OnThemeChanged can repaint the same text in the same tone.
    FStatusIsError = isError;
    PaintStatusLabel(lblStatus, text, isError ? TStatusTone::stError : TStatusTone::stNormal);
}

QString TfrmLogin::StatusText() const { return lblStatus->text(); }

QString TfrmLogin::ProgramTitle() const { return TitleLabel()->text(); }

// A blank title falls back to the fixed name. The window title is built from the label and the
// mode: "ABC" gives "Logowanie - ABC", or "Zmiana hasła - ABC" when changing a password.
void TfrmLogin::SetProgramTitle(const QString& title)
{
    TitleLabel()->setText(title.trimmed().isEmpty() ? QStringLiteral("Qir Software") : title);
    setWindowTitle((FChangePasswordMode ? QStringLiteral("Zmiana hasła - ") : QStringLiteral("Logowanie - "))
                   + TitleLabel()->text());
}

QString TfrmLogin::InitialLogin() const { return edLogin->text(); }

void TfrmLogin::SetInitialLogin(const QString& login) { edLogin->setText(login); }

// Gives the layout item that wraps the check box, or the check box itself when there is none.
QWidget* TfrmLogin::RememberCheckItem() const
{
    QWidget* item = LayoutItemOf(FRememberCheck);
    return item ? item : FRememberCheck;
}

// Changes wording and access only: the stage stays as it is, so the present password is still
// asked for first.
void TfrmLogin::SetChangePasswordMode(bool value)
{
    FChangePasswordMode = value;
    edLogin->setEnabled(!value);
    SubtitleLabel()->setText(value ? QStringLiteral("Zmiana hasła - podaj obecne hasło")
                                   : QStringLiteral("Zaloguj się do programu"));
    // The box is looked up by name among the direct children only, so a box of a nested group
    // cannot be taken for it. If none is found, the title stays.
    if (auto* box = grpCredentials->findChild<QGroupBox*>(QStringLiteral("groupBox"), Qt::FindDirectChildrenOnly))
        box->setTitle(value ? QStringLiteral("Obecne hasło") : QStringLiteral("Logowanie"));
    btnLogin->setText(value ? QStringLiteral("Dalej") : QStringLiteral("Zaloguj"));
    // Sets the same title again to rebuild the window title's prefix, so it has to follow the
    // change of FChangePasswordMode.
    SetProgramTitle(ProgramTitle());
    UpdateRememberedControls();
}

// Unlike the inline setters, this one and SetRememberUserProc refresh the controls, since having
// the function decides whether its control is shown.
void TfrmLogin::SetRememberedAuthenticateFunc(TRememberedAuthenticateFunc f)
{
    FRememberedAuthenticateFunc = std::move(f);
    UpdateRememberedControls();
}

void TfrmLogin::SetRememberUserProc(TRememberUserProc f)
{
    FRememberUserProc = std::move(f);
    UpdateRememberedControls();
}

void TfrmLogin::SetRemembered(const QString& login, const QString& displayName)
{
    FRememberedLogin = login.trimmed();
    FRememberedName = displayName.trimmed();
    // Without a display name the login stands in: "anna" with an empty name is remembered as
    // "anna". The name decides whether the button is offered.
    if (FRememberedName.isEmpty() && !FRememberedLogin.isEmpty())
        FRememberedName = FRememberedLogin;
    // Fills only a blank field, so that a login already typed or set is not overwritten, and
    // leaves the field alone in the password change mode.
    if (!FRememberedLogin.isEmpty() && edLogin->text().trimmed().isEmpty() && !FChangePasswordMode)
        edLogin->setText(FRememberedLogin);
    UpdateRememberedControls();
}

// Works everything out again from the current state, so the setters that call it may come in any
// order. It has to run again whenever the mode, the stage, the remembered names or the two
// functions change.
void TfrmLogin::UpdateRememberedControls()
{
    const bool credentials = !FChangePasswordMode && FStage == lsCredentials;
    // Three conditions must hold together: the credentials step of a normal sign-in, a remembered
    // name, and a function that can use it.
    FRememberedGroup->setVisible(credentials && !FRememberedName.isEmpty() && FRememberedAuthenticateFunc);
    const QString caption =
        QStringLiteral("Zaloguj jako ") + (FRememberedLogin.isEmpty() ? FRememberedName : FRememberedLogin);
    FRememberedButton->setText(caption);
    // The width grows with the caption but not below 200. At a scale of 1:1 a text of 180 pixels
    // gives 236, and one of 120 gives 176, raised to 200.
    FRememberedButton->setFixedWidth(
        std::max(ScaledValue(this, 200), FRememberedButton->fontMetrics().horizontalAdvance(caption) + ScaledValue(this, 56)));
    FRememberedButton->setToolTip(QStringLiteral("Logowanie bez hasła: ") + FRememberedName);
    SetControlVisible(FRememberCheck, credentials && FRememberUserProc);
}

// ------------------------------------------------------------------ scale and theme

void TfrmLogin::ScaleChange(int index)
{
    // Leaves out signals raised while loading, the index -1 of a combo without a selection, and
    // anything past the end of kWindowScales.
    if (FLoadingScale || index < 0 || index >= int(std::size(kWindowScales)))
        return;
    // Tells a scale picked in this window from the one merely loaded; read through ScaleChosen.
    FScaleChosen = true;
    SetWindowScale(kWindowScales[index], true);
}

void TfrmLogin::ThemeChange(int index)
{
    if (FLoadingTheme || index < 0)
        return;
    // The index is used as the mode's number, so FillThemeItems must list the modes in the order
    // of their values.
    const TAppThemeMode mode = ThemeModeFromInt(index);
    // Choosing the mode already in force neither applies it again nor writes a log line.
    if (mode == AppThemeMode())
        return;
    SetAppThemeMode(mode, true);
    LogInfo(QStringLiteral("Zmieniono wygląd programu w oknie logowania (Wygląd: %1).").arg(ThemeModeCaption(mode)));
}

// Shows the mode in force without choosing it: the flag keeps setCurrentIndex from starting
// ThemeChange.
void TfrmLogin::SyncThemeCombo()
{
    FLoadingTheme = true;
    FThemeCombo->setCurrentIndex(static_cast<int>(AppThemeMode()));
    FLoadingTheme = false;
}

// Painting the status again with its own text and tone takes up the new theme's colours. The combo
// is matched as well, since the theme may have been changed outside this window.
void TfrmLogin::OnThemeChanged()
{
    ShowStatus(StatusText(), FStatusIsError);
    SyncThemeCombo();
}
