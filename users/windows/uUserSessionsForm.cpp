/*
 * Shows who is logged in and lets an active administrator ask another user's program to log out.
 * LoadSessions is the single path from the session lock to FSessions and the grid; it runs at
 * opening, from the refresh button, on each timer tick and after a logout request. The hidden user
 * id identifies a row, so the focus survives a reload and SelectedIndex can find the entry in
 * FSessions. LogoutSelected confirms, sends the request through the lock and reloads the list.
 */
#include "users/windows/uUserSessionsForm.h"

#include "base/uLog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// The values are column numbers, so their order must match the order of the Add calls in
// SessionColumns.
enum { colId, colUserName, colLogin, colComputer, colStartedAt, colState };

const TAppGridColumns<TUserSessionEntry>& SessionColumns()
{
    // Built once and shared by the constructor and LoadSessions, so the columns and the loaded
    // records agree.
    static const TAppGridColumns<TUserSessionEntry> columns = [] {
        TAppGridColumns<TUserSessionEntry> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TUserSessionEntry::UserId,
              {.FieldName = QStringLiteral("id"), .Hidden = true})
            .Add(QStringLiteral("Użytkownik"), TAppValueType::String, &TUserSessionEntry::UserName, {.Width = 200})
            .Add(QStringLiteral("Login"), TAppValueType::String, &TUserSessionEntry::Login, {.Width = 120})
            .Add(QStringLiteral("Komputer"), TAppValueType::String, &TUserSessionEntry::ComputerName, {.Width = 160})
            .Add(QStringLiteral("Zalogowany od"), TAppValueType::DateTime,
                 [](const TUserSessionEntry& e) {
                     // Shown in the local time of this computer; an invalid time gives an empty
                     // cell.
                     return e.StartedAt.isValid() ? QVariant(e.StartedAt.toLocalTime()) : QVariant();
                 },
                 {.Width = 140})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TUserSessionEntry& e) {
                     // The current session is tested first, so it keeps its own text even when a
                     // logout has been requested for it.
                     if (e.IsCurrent)
                         return QStringLiteral("ten program");
                     return e.LogoutRequested ? QStringLiteral("wylogowywanie...") : QString();
                 },
                 {.Width = 180});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmUserSessions::TfrmUserSessions(QWidget* owner, TUserSessionLock* lock, const TUser& currentUser)
    : TUserCodeForm(owner, QStringLiteral("Zalogowani użytkownicy")), FLock(lock), FCurrentUser(currentUser)
{
    setObjectName(QStringLiteral("frmUserSessions"));
    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FRefreshButton = AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadSessions(); });
    FLogoutButton = AddButton(buttons, QStringLiteral("Wyloguj"), TAppIcon::aiLogout, [this] { LogoutSelected(); });
    AddGrid(FBody, FView, 300);
    SetGridColumns(FView, SessionColumns());
    FView->EmptyText = QStringLiteral("Brak zalogowanych użytkowników.");
    AttachGridGestures(FView, {.FocusChanged = [this] { UpdateButtons(); }});
    // The remove key of the list acts through the logout button.
    BindListKeys(FView, {.Remove = FLogoutButton});
    FSummary = AddLabel(FBody, QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    ReserveLines(FSummary, 2);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    Confirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Wylogowanie użytkownika"), false, QStringLiteral("Wyloguj"));
    };
    resize(860, height());
    // Fills the list at once; the timer would bring the first data only after a full interval.
    LoadSessions();
    FTimer.setInterval(RefreshMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { LoadSessions(); });
    // Without access each tick would just reload an empty list, so the timer is not started.
    if (CanManage())
        FTimer.start();
}

// Stops the ticks before the members that LoadSessions uses are destroyed.
TfrmUserSessions::~TfrmUserSessions() { FTimer.stop(); }

void TfrmUserSessions::Execute(TUserSessionLock* lock, const TUser& currentUser)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmUserSessions>(nullptr, lock, currentUser);
    form->exec();
}

// Includes the null test, so code that runs after a true result may use FLock.
bool TfrmUserSessions::CanManage() const { return FLock && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

QString TfrmUserSessions::SummaryText() const { return FSummary->text(); }

void TfrmUserSessions::LoadSessions()
{
    // Read before the grid is refilled. Otherwise a timer refresh would take the selection away
    // from the user.
    const qint32 focused = FocusedGridInteger(FView, colId);
    // Starts empty so that a user without access gets an empty grid instead of older entries.
    FSessions.clear();
    QString error;
    if (CanManage()) {
        try {
            FSessions = FLock->Sessions();
        } catch (const std::exception& e) {
            // A failed read is logged and shown but does not stop the timer, so the next tick
            // tries again.
            error = QStringLiteral("Nie udało się odczytać zalogowanych użytkowników: ") + ExceptionMessage(e);
            LogError(error);
            FSessions.clear();
        }
    }
    LoadGridRecords(FView, SessionColumns(), FSessions);
    // Falls to the first row when nothing was focused or that user has logged out meanwhile. With
    // no sessions there is nothing to focus.
    if (focused == 0 || !LocateGridValue(FView, focused, colId))
        if (!FSessions.isEmpty())
            FView->FocusRecord(0);
    FSummary->setText(CanManage()
                          ? QStringLiteral("Zalogowanych: %1. Jeden użytkownik może pracować w programie tylko w jednym "
                                           "miejscu naraz; wylogowany program uruchomi się ponownie z oknem logowania.")
                                .arg(FSessions.size())
                          : QStringLiteral("Lista zalogowanych jest dostępna tylko dla administratora."));
    if (!error.isEmpty())
        ShowStatus(error, TStatusTone::stError);
    UpdateButtons();
}

int TfrmUserSessions::SelectedIndex() const
{
    const qint32 id = FocusedGridInteger(FView, colId);
    // An id of 0 stands for no focused row.
    if (id == 0)
        return -1;
    // Looks the user up by id, so the order of rows in the grid does not matter; -1 also covers an
    // id that is no longer in FSessions.
    for (int i = 0; i < FSessions.size(); ++i)
        if (FSessions[i].UserId == id)
            return i;
    return -1;
}

bool TfrmUserSessions::SelectUser(qint32 userId)
{
    // Reports whether the user has a row. The buttons are updated in both cases, as the focus may
    // have moved.
    const bool found = LocateGridValue(FView, userId, colId);
    UpdateButtons();
    return found;
}

void TfrmUserSessions::UpdateButtons()
{
    // Null until the constructor has created the buttons.
    if (!FRefreshButton)
        return;
    FRefreshButton->setEnabled(CanManage());
    const int index = SelectedIndex();
    // The index is tested before it is used on FSessions. The own session cannot be logged out
    // from here, so the button is disabled for it.
    FLogoutButton->setEnabled(CanManage() && index >= 0 && !FSessions[index].IsCurrent);
}

bool TfrmUserSessions::LogoutSelected()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0)
        return false;
    // A copy, not a reference: while the question is open a timer tick can reload FSessions, and
    // the index could then point to another user or past the end.
    const TUserSessionEntry entry = FSessions[index];
    // Checked here as well, with a message, so the rule does not depend on the button being
    // disabled.
    if (entry.IsCurrent) {
        ShowStatus(QStringLiteral("Nie można wylogować własnej sesji - użyj zmiany użytkownika."), TStatusTone::stError);
        return false;
    }
    // Used in the question and in the log. A computer named PC1 gives " (komputer PC1)", and an
    // unknown one adds nothing.
    const QString suffix =
        entry.ComputerName.isEmpty() ? QString() : QStringLiteral(" (komputer ") + entry.ComputerName + u')';
    // Both values go into one arg call, which fills the markers in a single pass; a user name
    // containing "%2" is therefore not expanded.
    const QString question = QStringLiteral("Wylogować użytkownika %1%2? Zmiany niezapisane w oknach otwartych w jego "
                                            "programie mogą zostać utracone.")
                                 .arg(entry.UserName, suffix);
    if (!Confirm || !Confirm(question))
        return false;
    bool sent = false;
    try {
        // The request carries the administrator's display name. A false result is handled below as
        // a user who is no longer logged in, not as an error.
        sent = FLock->RequestLogout(entry.UserId, FCurrentUser.DisplayName());
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Nie udało się wylogować użytkownika %1: %2").arg(entry.Login, message));
        ShowStatus(QStringLiteral("Nie udało się wylogować użytkownika: ") + message, TStatusTone::stError);
        return false;
    }
    if (!sent) {
        // The list shown was out of date, so it is read again before the user is told.
        LoadSessions();
        ShowStatus(QStringLiteral("Użytkownik %1 nie jest już zalogowany.").arg(entry.UserName), TStatusTone::stNormal);
        return false;
    }
    LogInfo(QStringLiteral("Administrator %1 wylogował użytkownika %2%3.").arg(FCurrentUser.Login, entry.Login, suffix));
    // Reloads so that the state column can show the pending logout. True from this method means
    // the request was sent; the other program ends its session a little later.
    LoadSessions();
    ShowStatus(QStringLiteral("Wysłano wylogowanie użytkownika %1 - jego program wyloguje się w ciągu kilku sekund.")
                   .arg(entry.UserName),
               TStatusTone::stNormal);
    return true;
}
