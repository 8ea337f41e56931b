#pragma once
// The sign-in window: login and password with three attempts (after the
// third failure it closes itself after a five-second countdown), a new
// password where the account demands one, the session lock's check of a user
// who gave the right password, the remembered login of this computer, and
// the window scale and the theme chosen before signing in. In its second mode
// it serves a signed-in user who changes his password: he proves the present
// one, then sets a new one.
//
// The window holds no storage: every check and every write is a function it
// is given. UseRepository binds the users repository; the configure
// procedure of Execute sets the rest before the window shows.

#include "users/windows/uLoginTypes.h"
#include "users/windows/uUserFormTools.h"

#include <QTimer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int MaxFailedAttempts = 3;
    static constexpr int CloseCountdownSeconds = 5;

    explicit TfrmLogin(QWidget* owner = nullptr);
    ~TfrmLogin() override;

    // Modal. `user` receives the signed-in user on loSuccess and is empty
    // otherwise; a window still pending when it closes gives loCancelled.
    static TLoginOutcome Execute(TUserRepository* repository, TUser& user, const QString& programTitle,
                                 const TLoginConfigureProc& configure);
    // The password change of a signed-in user; `user` is not changed.
    static TLoginOutcome ExecuteChangePassword(TUserRepository* repository, const TUser& user,
                                               const QString& programTitle);

    // EArgumentNullException without a repository.
    void UseRepository(TUserRepository* repository);
    void ShowStatus(const QString& text, bool isError);
    void SetRemembered(const QString& login, const QString& displayName);

    // The steps, as the buttons run them.
    void btnLoginClick();
    void TryLogin();
    void TryChangePassword();
    void TryRememberedLogin();
    void ForgetRemembered();
    void btnForgetClick();
    // Writes the time of a sign-in every check let through; false (said in
    // the status) when it could not be written.
    bool RecordSignIn(TUser& user);

    // Function references --------------------------------------------------
    const TAuthenticateFunc& AuthenticateFunc() const { return FAuthenticateFunc; }
    void SetAuthenticateFunc(TAuthenticateFunc f) { FAuthenticateFunc = std::move(f); }
    const TChangePasswordProc& ChangePasswordProc() const { return FChangePasswordProc; }
    void SetChangePasswordProc(TChangePasswordProc f) { FChangePasswordProc = std::move(f); }
    const TSaveScaleProc& SaveScaleProc() const { return FSaveScaleProc; }
    void SetSaveScaleProc(TSaveScaleProc f) { FSaveScaleProc = std::move(f); }
    const TCheckUserFunc& CheckUserFunc() const { return FCheckUserFunc; }
    void SetCheckUserFunc(TCheckUserFunc f) { FCheckUserFunc = std::move(f); }
    const TRememberedAuthenticateFunc& RememberedAuthenticateFunc() const { return FRememberedAuthenticateFunc; }
    void SetRememberedAuthenticateFunc(TRememberedAuthenticateFunc f);
    const TRememberUserProc& RememberUserProc() const { return FRememberUserProc; }
    void SetRememberUserProc(TRememberUserProc f);
    const TForgetUserProc& ForgetUserProc() const { return FForgetUserProc; }
    void SetForgetUserProc(TForgetUserProc f) { FForgetUserProc = std::move(f); }
    // Writes the sign-in's time once every check let the user in.
    void SetRecordSignInProc(std::function<void(TUser& user)> f) { FRecordSignInProc = std::move(f); }

    // State ----------------------------------------------------------------
    TLoginStage Stage() const { return FStage; }
    TLoginOutcome Outcome() const { return FOutcome; }
    const TUser& User() const { return FUser; }
    int FailedAttempts() const { return FFailedAttempts; }
    int RemainingAttempts() const { return std::max(0, MaxFailedAttempts - FFailedAttempts); }
    int CloseCountdown() const { return FCloseCountdown; }
    bool ScaleChosen() const { return FScaleChosen; }
    bool UsedRemembered() const { return FUsedRemembered; }
    QString RememberedName() const { return FRememberedName; }
    bool ChangePasswordMode() const { return FChangePasswordMode; }
    void SetChangePasswordMode(bool value);
    QString ProgramTitle() const;
    void SetProgramTitle(const QString& title);
    QString InitialLogin() const;
    void SetInitialLogin(const QString& login);
    QString StatusText() const;
    bool StatusIsError() const { return FStatusIsError; }

    // Controls -------------------------------------------------------------
    QLineEdit* LoginEdit() const { return edLogin; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QLineEdit* NewPasswordEdit() const { return edNewPassword; }
    QLineEdit* NewPasswordConfirmEdit() const { return edNewPasswordConfirm; }
    QPushButton* LoginButton() const { return btnLogin; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* RememberedButton() const { return FRememberedButton; }
    QPushButton* ForgetButton() const { return FForgetButton; }
    TAppLayoutGroup* RememberedGroup() const { return FRememberedGroup; }
    QCheckBox* RememberCheck() const { return FRememberCheck; }
    QWidget* RememberCheckItem() const;
    QComboBox* ScaleCombo() const { return cbScale; }
    QComboBox* ThemeCombo() const { return FThemeCombo; }
    TAppLayoutGroup* CredentialsGroup() const { return grpCredentials; }
    TAppLayoutGroup* ChangePasswordGroup() const { return grpChangePassword; }
    QLabel* ChangeInfoLabel() const { return lblChangeInfo; }
    QLabel* LoginStatusLabel() const { return lblStatus; }
    QTimer* CloseTimer() { return &tmrClose; }

protected:
    QWidget* InitialFocusControl() override;
    void done(int result) override;

private:
    void BuildControls();
    void UpdateRememberedControls();
    void EnterChangePasswordStage();
    void Finish(TLoginOutcome outcome);
    void LockAfterFailures();
    void tmrCloseTimer();
    void ShowCountdown();
    void SaveWindowScale();
    void RememberUser();
    void ScaleChange(int index);
    void ThemeChange(int index);
    void SyncThemeCombo();
    void OnThemeChanged();
    static bool Focus(QWidget* control);

    TAuthenticateFunc FAuthenticateFunc;
    TChangePasswordProc FChangePasswordProc;
    TSaveScaleProc FSaveScaleProc;
    TCheckUserFunc FCheckUserFunc;
    TRememberedAuthenticateFunc FRememberedAuthenticateFunc;
    TRememberUserProc FRememberUserProc;
    TForgetUserProc FForgetUserProc;
    std::function<void(TUser& user)> FRecordSignInProc;
    bool FScaleChosen = false;
    bool FLoadingScale = false;
    bool FLoadingTheme = false;
    int FFailedAttempts = 0;
    TLoginStage FStage = lsCredentials;
    TLoginOutcome FOutcome = loPending;
    TUser FUser;
    bool FStatusIsError = false;
    int FCloseCountdown = 0;
    bool FChangePasswordMode = false;
    QString FRememberedLogin;
    QString FRememberedName;
    bool FUsedRemembered = false;

    TAppLayoutGroup* grpCredentials = nullptr;
    TAppLayoutGroup* grpChangePassword = nullptr;
    TAppLayoutGroup* FRememberedGroup = nullptr;
    QPushButton* FRememberedButton = nullptr;
    QPushButton* FForgetButton = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* FRememberCheck = nullptr;
    QComboBox* cbScale = nullptr;
    QComboBox* FThemeCombo = nullptr;
    QLabel* lblChangeInfo = nullptr;
    QLineEdit* edNewPassword = nullptr;
    QLineEdit* edNewPasswordConfirm = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer tmrClose;
};

// "nieznany login", "błędne hasło", "konto nieaktywne" or empty.
QString LoginFailureReason(TLoginResult result);
