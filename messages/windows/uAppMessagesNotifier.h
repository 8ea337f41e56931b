#pragma once
// The messages button of the main window's ribbon: captioned with the number
// of unread messages, it opens the messages window. Every hour it looks
// whether 4 hours have passed since the last check and then downloads new
// messages in the background; an important unread message opens the window
// on it as soon as no modal window is open. Inert until Start.

#include "messages/uAppMessageServer.h"
#include "messages/uAppMessageUpdater.h"
#include "ui/uAppRibbon.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class TAppMessagesNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 3600000;
    static constexpr int ImportantIntervalMs = 2000;
    static constexpr qint64 DueAfterSecs = 4 * 3600;

    using TDownloadStarter =
        std::function<void(IAppMessageServerPtr server, const QByteArray& publicKey, const QString& product,
                           const QString& token, qint64 since, IAppMessageCancelPtr cancel,
                           TAppMessageDownloadDoneProc onDone)>;

    // The button in the group (which owns the notifier); raises
    // EArgumentNullException without a group.
    static TAppMessagesNotifier* Attach(TAppRibbonGroup* group);
    ~TAppMessagesNotifier() override;

    void Start(const TAppMessageSettings& settings);
    void CheckInBackground(bool force);
    void RefreshUnread();
    void ShowWindow(qint32 focusId);
    bool ShowImportantIfIdle();
    QString ButtonCaption() const;

    TAppRibbonButton* Button() const { return FButton; }
    const TAppMessageSettings& Settings() const { return FSettings; }
    int Unread() const { return FUnread; }
    bool Checking() const { return FChecking; }
    qint32 PendingImportant() const { return FPendingImportant; }
    const TAppMessageUpdateResult& LastResult() const { return FLastResult; }
    QTimer* CheckTimer() { return &FCheckTimer; }
    QTimer* ImportantTimer() { return &FImportantTimer; }

    std::function<void()> OnChecked;
    // The local time (the system clock unless a test sets another).
    std::function<QDateTime()> Clock;
    // Starts a download (TAppMessageUpdater::StartDownload unless replaced).
    TDownloadStarter DownloadStarter;
    // Opens the messages window (TfrmAppMessages::Execute unless replaced).
    std::function<void(const TAppMessageSettings&, qint32 focusId, const std::function<void()>& onChanged)> OpenWindow;
    // Whether a modal window of the application is open.
    std::function<bool()> ModalWindowOpen;

private:
    explicit TAppMessagesNotifier(QObject* owner);
    QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }
    std::unique_ptr<TAppMessageRepository> OpenRepository();
    bool IsDue(bool force, qint64& since);
    void CheckDone(const TAppMessageDownload& download);
    void QueueImportant(TAppMessageRepository& repository);

    QPointer<TAppRibbonButton> FButton;
    TAppMessageSettings FSettings;
    bool FStarted = false;
    bool FSchemaReady = false;
    bool FChecking = false;
    QDateTime FLastAttempt;
    int FUnread = 0;
    QList<qint32> FShown;
    qint32 FPendingImportant = 0;
    TAppMessageUpdateResult FLastResult;
    IAppMessageCancelPtr FCancel;
    QTimer FCheckTimer;
    QTimer FImportantTimer;
};
