/*
 * Fills the start's entries with real windows when the Qt platform can show them.
 * BindStartupDialogs makes that choice; if it leaves the entries alone, StartupWindows still
 * answers the database question with the local one and has no sign-in window. The sign-in window
 * itself is prepared by a function that LoginWindowSetup returns and that runs later, on the
 * finished window.
 */
#include "app/uStartupWindows.h"

#include "core/uSessionStart.h"
#include "ui/uAppDialog.h"
#include "users/windows/uLoginForm.h"

#include <QGuiApplication>

TStartupWindows& StartupWindows()
{
    static TStartupWindows windows{[](const QString&, bool) { return TDatabaseChoice::Local; }, {}};
    return windows;
}

TDatabaseChoice AskDatabaseChoice(const QString& text, bool offerMerolt)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkConfirmation, text, QStringLiteral("Baza danych programu"));
    // The standard buttons carry the choices, so their results have to be read with the same
    // meaning in the switch below: dbYes comes back as mrYes and stands for the local database,
    // dbNo for another one.
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
    if (offerMerolt)
        o.Buttons.include(TAppDialogButton::dbOk);
    o.DefaultButton = TAppDialogButton::dbYes;
    o.caption(TAppDialogButton::dbYes) = QStringLiteral("Baza lokalna");
    o.caption(TAppDialogButton::dbNo) = QStringLiteral("Inna baza...");
    o.caption(TAppDialogButton::dbOk) = QStringLiteral("Baza Merolt");
    o.caption(TAppDialogButton::dbCancel) = QStringLiteral("Zakończ program");
    o.CustomIcons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbCancel};
    o.icon(TAppDialogButton::dbYes) = TAppIcon::aiDatabase;
    o.icon(TAppDialogButton::dbNo) = TAppIcon::aiServer;
    o.icon(TAppDialogButton::dbOk) = TAppIcon::aiDatabase;
    o.icon(TAppDialogButton::dbCancel) = TAppIcon::aiExit;
    switch (ShowAppDialog(o)) {
    case mrYes: return TDatabaseChoice::Local;
    case mrNo: return TDatabaseChoice::Other;
    // mrOk counts only if its button was offered. Otherwise it ends in Quit, as does any result
    // not listed, so an unexpected answer does not pick a database.
    case mrOk: return offerMerolt ? TDatabaseChoice::Merolt : TDatabaseChoice::Quit;
    default: return TDatabaseChoice::Quit;
    }
}

bool EditConnectionsStandIn(const QString& configFileName)
{
    ShowInformation(QStringLiteral("Okno połączeń z bazą danych nie jest jeszcze dostępne w tej wersji programu. "
                                   "Wybierz bazę lokalną albo zakończ program.\r\n\r\nPlik ustawień połączeń: ")
                        + configFileName,
                    QStringLiteral("Połączenia z bazą"));
    return false;
}

TLoginConfigureProc LoginWindowSetup(const TCheckUserFunc& check, const QString& createdAdmin,
                                     const TLoginConfigureProc& remembered)
{
    // Captures copies, because the returned function runs after this call has ended and the
    // arguments are only references.
    return [check, createdAdmin, remembered](TfrmLogin* window) {
        window->SetCheckUserFunc(check);
        if (!createdAdmin.isEmpty()) {
            window->SetInitialLogin(createdAdmin);
            window->ShowStatus(QStringLiteral("Pierwsze uruchomienie: utworzono konto administratora %1 (hasło "
                                              "domyślne w dokumentacji programu). Po zalogowaniu trzeba ustawić "
                                              "nowe hasło.")
                                   .arg(createdAdmin),
                               false);
        } else if (remembered) {
            // Tested for being set beforehand, since calling an empty std::function throws.
            remembered(window);
        }
    };
}

bool HasScreen()
{
    // Goes by the name of the platform plugin, which Qt knows only once the application object
    // exists. Any other name, such as "xcb", counts as a screen.
    return QGuiApplication::platformName() != QStringLiteral("offscreen") &&
           QGuiApplication::platformName() != QStringLiteral("minimal");
}

void UseStartupWindows()
{
    // These assignments overwrite whatever the entries held, so wrappers such as those of
    // BindStartupReport must be added afterwards or they are lost.
    StartupWindows().ChooseDatabase = AskDatabaseChoice;
    StartupWindows().Login = TfrmLogin::Execute;
    StartupUi().EditConnections = EditConnectionsStandIn;
    StartupUi().AskConnectionSettings = [](const QString& message) {
        TAppDialogOptions o =
            DefaultDialogOptions(TAppDialogKind::dkError, message, QStringLiteral("Brak połączenia z bazą danych"));
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
        o.DefaultButton = TAppDialogButton::dbYes;
        o.caption(TAppDialogButton::dbYes) = QStringLiteral("Ustawienia połączenia");
        o.caption(TAppDialogButton::dbNo) = QStringLiteral("Zakończ program");
        // Only the settings button gives true; closing the dialog in any other way counts as a
        // refusal.
        return ShowAppDialog(o) == mrYes;
    };
    StartupUi().ConfirmCreateDatabase = [](const QString& message) {
        return Confirm(message, QStringLiteral("Brak bazy danych"), true, QStringLiteral("Utwórz bazę"));
    };
    // ShowError is called with two arguments here and with three below, so each lambda fixes the
    // form that its entry uses.
    StartupUi().ShowError = [](const QString& message, const QString& title) { ShowError(message, title); };
    StartupUi().ShowInformation = [](const QString& message, const QString& title) { ShowInformation(message, title); };
    StartupUi().ShowException = [](const QString& message, const QString& details) {
        ShowError(message, QStringLiteral("Wystąpił błąd"), details);
    };
}

void BindStartupDialogs()
{
    if (HasScreen())
        UseStartupWindows();
}
