#pragma once
// "Zalogowani użytkownicy": who works in the program right now, on which
// computer and since when, refreshed every five seconds; an active
// administrator can ask another user's program to log out (the request waits
// in that user's session row until his program acts on it).

#include "users/uUserSessionLock.h"
#include "users/windows/uUserFormTools.h"

#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

class TfrmUserSessions : public TUserCodeForm {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 5000;

    // The lock is not owned and may be null (then nothing is listed).
    TfrmUserSessions(QWidget* owner, TUserSessionLock* lock, const TUser& currentUser);
    ~TfrmUserSessions() override;
    static void Execute(TUserSessionLock* lock, const TUser& currentUser);

    bool CanManage() const;
    void LoadSessions();
    // True only when a request was sent.
    bool LogoutSelected();
    int SelectedIndex() const;
    bool SelectUser(qint32 userId);

    const QList<TUserSessionEntry>& Sessions() const { return FSessions; }
    TAppGridView* View() const { return FView; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    QPushButton* LogoutButton() const { return FLogoutButton; }
    QString SummaryText() const;
    QTimer* RefreshTimer() { return &FTimer; }
    std::function<bool(const QString& question)> Confirm;

private:
    void UpdateButtons();

    TUserSessionLock* FLock;
    TUser FCurrentUser;
    QList<TUserSessionEntry> FSessions;
    TAppGridView* FView = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FLogoutButton = nullptr;
    QLabel* FSummary = nullptr;
    QTimer FTimer;
};
