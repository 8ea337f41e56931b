#pragma once
// The download of new and changed messages of one product: page by page from
// the revision already stored, each page verified against the maker's key,
// on a pool task, with the result handed back to the user-interface thread
// where it is written to the store and summarised in one Polish line.
//
// A download succeeds as a whole or brings nothing: any failure (network,
// reply, signature, payload) ends it with an error text and no messages, and
// the stored revision stays, so the next download asks for the same pages.
//
//   auto cancel = TAppMessageUpdater::NewCancel();
//   TAppMessageUpdater::StartDownload(settings.MessageServer(), settings.PublicKey, repo.Product(),
//       settings.Token(), repo.Revision(), cancel, [&](const TAppMessageDownload& d) {
//           const TAppMessageUpdateResult r = TAppMessageUpdater::ApplyDownload(repo, d);
//           LogInfo(r.Summary());
//       });
//   ...
//   cancel->Cancel();  // the window closes: the result reaches nobody

#include "messages/uAppMessage.h"
#include "messages/uAppMessageRepository.h"
#include "messages/uAppMessageServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Shared by whoever starts a download and the download itself; once
// cancelled, the download's result is dropped unseen.
class IAppMessageCancel {
public:
    virtual ~IAppMessageCancel() = default;
    virtual bool Cancelled() const = 0;
    virtual void Cancel() = 0;
};
using IAppMessageCancelPtr = std::shared_ptr<IAppMessageCancel>;

class TAppMessageCancel : public IAppMessageCancel {
public:
    bool Cancelled() const override { return FCancelled.load(); }
    void Cancel() override { FCancelled.store(true); }

private:
    std::atomic<bool> FCancelled{false};
};

// One verified page.
struct TAppMessagePage {
    qint64 Revision = 0;
    bool More = false;
    TAppMessages Messages;
};

// The outcome of a whole download.
struct TAppMessageDownload {
    qint64 Since = 0;       // the revision the download started from
    qint64 Revision = 0;    // the revision reached (Since after a failure)
    TAppMessages Messages;  // all pages in order; none after a failure
    QString Error;          // empty on success
};

struct TAppMessageUpdateResult {
    TAppMessageApplyResult Applied;
    QString Error;
    // The line shown to the user and written to the log.
    QString Summary() const;
};

// Called on the user-interface thread with the finished download.
using TAppMessageDownloadDoneProc = std::function<void(const TAppMessageDownload&)>;

class TAppMessageUpdater {
public:
    static constexpr int MaxPages = 50;

    // Starts the download on the global thread pool and returns at once. The
    // callback runs on the application's thread unless the cancel token was
    // cancelled first; the request and the parsing finish anyway.
    static void StartDownload(IAppMessageServerPtr server, const QByteArray& publicKey, const QString& product,
                              const QString& token, qint64 since, IAppMessageCancelPtr cancel,
                              TAppMessageDownloadDoneProc onDone);
    // The whole download, on the calling thread; never raises.
    static TAppMessageDownload Download(IAppMessageServer& server, const QByteArray& publicKey,
                                        const QString& product, const QString& token, qint64 since);
    // One signed page checked against the key and the question it answers.
    static TAppMessagePage ParsePage(const QString& signedToken, const QByteArray& publicKey, const QString& product,
                                     qint64 since);
    // An ISO 8601 date or date and time in local time; a time without a zone
    // is UTC.
    static QDateTime ParseDate(const QString& text);
    // Writes a finished download to the store (on the store's thread); never
    // raises.
    static TAppMessageUpdateResult ApplyDownload(TAppMessageRepository& repository, const TAppMessageDownload& download);
    static IAppMessageCancelPtr NewCancel();
};
