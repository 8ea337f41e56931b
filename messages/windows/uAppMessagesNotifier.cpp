/*
 * Keeps the unread count on a ribbon button and stores downloaded messages in the database. Start
 * supplies the settings and has to come first: background checks and the window do nothing before
 * it. A check passes IsDue, goes to the download starter and comes back in CheckDone, which stores
 * the result, queues the next important message and recounts the caption. A second timer opens the
 * window on the queued message once no modal window is open. Exceptions thrown while reading or
 * storing messages are logged instead of reaching the user.
 */
#include "messages/windows/uAppMessagesNotifier.h"

#include "base/uLog.h"
#include "base/uLongWork.h"
#include "messages/windows/uAppMessagesForm.h"
#include "ui/uAppRibbon.h"

#include <QApplication>

namespace {
const QString LogPrefix = QStringLiteral("Wiadomości z serwera Qir: ");
}  // namespace

TAppMessagesNotifier::TAppMessagesNotifier(QObject* owner) : QObject(owner)
{
    // One cancel object serves every download of this notifier, so the destructor can stop
    // whichever is still running.
    FCancel = TAppMessageUpdater::NewCancel();
    DownloadStarter = &TAppMessageUpdater::StartDownload;
    OpenWindow = [](const TAppMessageSettings& settings, qint32 focusId, const std::function<void()>& onChanged) {
        TfrmAppMessages::Execute(settings, focusId, onChanged);
    };
    ModalWindowOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    // Only the intervals are set here; Start starts the check timer and QueueImportant the other
    // one.
    FCheckTimer.setInterval(CheckIntervalMs);
    FImportantTimer.setInterval(ImportantIntervalMs);
    connect(&FCheckTimer, &QTimer::timeout, this, [this] { CheckInBackground(false); });
    connect(&FImportantTimer, &QTimer::timeout, this, [this] { ShowImportantIfIdle(); });
}

TAppMessagesNotifier::~TAppMessagesNotifier()
{
    // A download still running reports to nobody.
    FCancel->Cancel();
}

TAppMessagesNotifier* TAppMessagesNotifier::Attach(TAppRibbonGroup* group)
{
    if (!group)
        throw EArgumentNullException(QStringLiteral("Wiadomości wymagają menedżera pasków i grupy wstążki."));
    auto* notifier = new TAppMessagesNotifier(group);
    notifier->FButton = group->AddButton(
        notifier->ButtonCaption(),
        QStringLiteral("Poradniki i komunikaty Qir Software pobierane z serwera") + QStringLiteral(": przeglądanie i wyszukiwanie"),
        TAppIcon::aiMail, [notifier] { notifier->ShowWindow(0); });
    notifier->FButton->setObjectName(QStringLiteral("btnMessages"));
    return notifier;
}

QString TAppMessagesNotifier::ButtonCaption() const
{
    QString caption = QStringLiteral("Wiadomości");
    if (FUnread >= 1)
        caption += QStringLiteral(" (%1)").arg(FUnread);
    return caption;
}

std::unique_ptr<TAppMessageRepository> TAppMessagesNotifier::OpenRepository()
{
    // Without a database the result is null, which callers take as nothing to do, not as an error.
    TdmDatabase* db = FSettings.Database();
    if (!db)
        return nullptr;
    auto repository = std::make_unique<TAppMessageRepository>(db, FSettings.Product);
    // The flag is set only after CreateSchema returns, so a creation that throws is tried again on
    // the next call.
    if (!FSchemaReady) {
        repository->CreateSchema();
        FSchemaReady = true;
    }
    return repository;
}

void TAppMessagesNotifier::Start(const TAppMessageSettings& settings)
{
    // Compared before FSettings is replaced: another user has not seen the messages shown so far,
    // while a restart for the same user keeps them from opening again.
    if (FStarted && settings.UserId != FSettings.UserId)
        FShown.clear();
    FSettings = settings;
    FStarted = true;
    // The new settings may name another database, so its schema has to be brought up to date
    // again.
    FSchemaReady = false;
    FCheckTimer.start();
    try {
        if (auto repository = OpenRepository())
            QueueImportant(*repository);
    } catch (const std::exception& e) {
        LogError(LogPrefix + ExceptionMessage(e));
    }
    RefreshUnread();
    CheckInBackground(false);
}

void TAppMessagesNotifier::RefreshUnread()
{
    // Zeroed first, so that a missing database leaves the caption without a number instead of with
    // an old count.
    FUnread = 0;
    try {
        if (auto repository = OpenRepository())
            FUnread = repository->UnreadCount(FSettings.UserId);
    } catch (const std::exception& e) {
        FUnread = 0;
        LogWarning(QStringLiteral("Wiadomości z serwera Qir - liczba nieprzeczytanych: ") + ExceptionMessage(e));
    }
    if (FButton)
        FButton->SetCaption(ButtonCaption());
}

bool TAppMessagesNotifier::IsDue(bool force, qint64& since)
{
    try {
        auto repository = OpenRepository();
        if (!repository)
            return false;
        // The later of the stored check and this session's last attempt counts, so an attempt that
        // stored nothing still delays the next. With a stored check at 08:00 and an attempt at
        // 11:00, 12:00 is not due, but 15:00 is (14400 seconds).
        QDateTime reference = repository->LastCheck();
        if (FLastAttempt.isValid() && (!reference.isValid() || FLastAttempt > reference))
            reference = FLastAttempt;
        since = repository->Revision();
        return force || !reference.isValid() || reference.secsTo(Now()) >= DueAfterSecs;
    } catch (const std::exception& e) {
        LogWarning(LogPrefix + ExceptionMessage(e));
        return false;
    }
}

void TAppMessagesNotifier::CheckInBackground(bool force)
{
    if (!FStarted || FChecking)
        return;
    qint64 since = 0;
    if (!IsDue(force, since))
        return;
    // Both are set before the starter is called, because CheckDone, which clears FChecking, may
    // run as soon as the download reports.
    FLastAttempt = Now();
    FChecking = true;
    QPointer<TAppMessagesNotifier> self(this);
    DownloadStarter(FSettings.MessageServer(), FSettings.PublicKey, FSettings.Product, FSettings.Token(), since,
                    FCancel, [self](const TAppMessageDownload& download) {
                        if (self)
                            self->CheckDone(download);
                    });
}

void TAppMessagesNotifier::CheckDone(const TAppMessageDownload& download)
{
    // The result came while a long write runs (an approval letting events
    // through): stored now it would join that write's transaction, be lost
    // with its rollback, and keep the messages locked until its commit.
    if (LongWorkRunning()) {
        // FChecking stays true while the result waits, so no second download starts in the
        // meantime.
        QPointer<TAppMessagesNotifier> self(this);
        AfterLongWork([self, download] {
            if (self)
                self->CheckDone(download);
        });
        return;
    }
    FChecking = false;
    FLastResult = TAppMessageUpdateResult();
    try {
        if (auto repository = OpenRepository()) {
            FLastResult = TAppMessageUpdater::ApplyDownload(*repository, download);
            if (FLastResult.Error.isEmpty())
                QueueImportant(*repository);
        }
    } catch (const std::exception& e) {
        FLastResult.Error = ExceptionMessage(e);
    }
    if (!FLastResult.Error.isEmpty())
        LogWarning(FLastResult.Summary());
    else if (FLastResult.Applied.Changed())
        LogInfo(FLastResult.Summary());
    RefreshUnread();
    if (OnChecked)
        OnChecked();
}

void TAppMessagesNotifier::QueueImportant(TAppMessageRepository& repository)
{
    FPendingImportant = 0;
    // The first message not yet shown is queued, the others wait for a later call: with 7 and 9
    // unread and 7 already shown, 9 becomes pending.
    for (const TAppMessage& m : repository.UnreadImportant(FSettings.UserId))
        if (!FShown.contains(m.Id)) {
            FPendingImportant = m.Id;
            break;
        }
    if (FPendingImportant != 0)
        FImportantTimer.start();
    else
        FImportantTimer.stop();
}

bool TAppMessagesNotifier::ShowImportantIfIdle()
{
    if (FPendingImportant == 0) {
        FImportantTimer.stop();
        return false;
    }
    if (ModalWindowOpen && ModalWindowOpen())
        return false;
    // The pending id and the timer are cleared before the window opens, since a modal window keeps
    // processing events and a tick would otherwise find the same message again. FShown keeps it
    // from reopening even if it stays unread.
    const qint32 id = FPendingImportant;
    FPendingImportant = 0;
    FImportantTimer.stop();
    FShown.append(id);
    ShowWindow(id);
    return true;
}

void TAppMessagesNotifier::ShowWindow(qint32 focusId)
{
    if (!FStarted)
        return;
    // The notifier can be destroyed while the window is open, so both the callback and the code
    // after it check that it still exists.
    QPointer<TAppMessagesNotifier> self(this);
    if (OpenWindow)
        OpenWindow(FSettings, focusId, [self] {
            if (self)
                self->RefreshUnread();
        });
    if (self)
        RefreshUnread();
}
