#include "messages/uAppMessageUpdater.h"

#include "messages/uSignedToken.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QTimeZone>

#include <openssl/crypto.h>

#include <limits>

namespace {

// Members of the payload: a missing member, null, or a value of another type
// that cannot be read as the wanted one gives the default.
qint64 Int64Of(const QJsonObject& object, const QString& name, qint64 fallback)
{
    const QJsonValue v = object.value(name);
    if (v.isDouble())
        return v.toInteger(fallback);
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

bool BoolOf(const QJsonObject& object, const QString& name, bool fallback)
{
    const QJsonValue v = object.value(name);
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return fallback;
}

QString StringOf(const QJsonObject& object, const QString& name)
{
    const QJsonValue v = object.value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const qint64 n = v.toInteger(std::numeric_limits<qint64>::min());
        return n != std::numeric_limits<qint64>::min() ? QString::number(n) : QString::number(v.toDouble());
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

TAppMessage ParseMessage(const QJsonObject& object)
{
    TAppMessage m;
    const qint64 id = Int64Of(object, QStringLiteral("id"), 0);
    if (id < 1 || id > std::numeric_limits<qint32>::max())
        throw EAppMessageError(QStringLiteral("Nieprawidłowy numer wiadomości z serwera."));
    m.Id = qint32(id);
    m.Revision = Int64Of(object, QStringLiteral("revision"), 0);
    m.Withdrawn = BoolOf(object, QStringLiteral("withdrawn"), false);
    // A withdrawn message carries nothing else.
    if (m.Withdrawn)
        return m;
    m.Title = StringOf(object, QStringLiteral("title")).trimmed();
    m.Category = StringOf(object, QStringLiteral("category")).trimmed();
    m.Important = BoolOf(object, QStringLiteral("important"), false);
    m.PublishedAt = TAppMessageUpdater::ParseDate(StringOf(object, QStringLiteral("publishedAt")));
    m.Content = StringOf(object, QStringLiteral("content"));
    if (m.Title.isEmpty())
        throw EAppMessageError(QStringLiteral("Wiadomość %1 z serwera nie ma tytułu.").arg(m.Id));
    return m;
}

}  // namespace

QString TAppMessageUpdateResult::Summary() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Wiadomości z serwera Qir: ") + Error;
    return QStringLiteral("Wiadomości z serwera Qir: nowych %1, zmienionych %2, wycofanych %3.")
        .arg(Applied.Added)
        .arg(Applied.Updated)
        .arg(Applied.Removed);
}

QDateTime TAppMessageUpdater::ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime time;
    if (!t.isEmpty())
        time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        throw EAppMessageError(QStringLiteral("Nieprawidłowa data w wiadomości z serwera: %1.").arg(text));
    // A text without a zone reads as local time; the service means UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    return time.toLocalTime();
}

TAppMessagePage TAppMessageUpdater::ParsePage(const QString& signedToken, const QByteArray& publicKey,
                                              const QString& product, qint64 since)
{
    QByteArray payload;
    if (!TSignedToken::VerifyToken(signedToken, publicKey, payload))
        throw EAppMessageError(QStringLiteral("Wiadomości z serwera mają nieprawidłowy podpis - pominięto je."));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EAppMessageError(QStringLiteral("Nieprawidłowe dane wiadomości z serwera."));
    const QJsonObject object = doc.object();
    // A page signed correctly but answering another question (a replayed
    // page of another product or revision) is refused as a whole.
    if (StringOf(object, QStringLiteral("product")).compare(product, Qt::CaseInsensitive) != 0
        || Int64Of(object, QStringLiteral("since"), -1) != since)
        throw EAppMessageError(QStringLiteral("Wiadomości z serwera dotyczą innego zapytania - pominięto je."));

    TAppMessagePage page;
    page.Revision = Int64Of(object, QStringLiteral("revision"), since);
    page.More = BoolOf(object, QStringLiteral("more"), false);
    if (page.Revision < since)
        throw EAppMessageError(QStringLiteral("Nieprawidłowa rewizja wiadomości z serwera."));
    const QJsonValue messages = object.value(QStringLiteral("messages"));
    if (!messages.isArray())
        throw EAppMessageError(QStringLiteral("Dane z serwera nie zawierają listy wiadomości."));
    for (const QJsonValue& item : messages.toArray())
        if (item.isObject())
            page.Messages.append(ParseMessage(item.toObject()));
    return page;
}

TAppMessageDownload TAppMessageUpdater::Download(IAppMessageServer& server, const QByteArray& publicKey,
                                                 const QString& product, const QString& token, qint64 since)
{
    TAppMessageDownload result;
    result.Since = since;
    result.Revision = since;
    try {
        qint64 cursor = since;
        for (int pages = 1;; ++pages) {
            const QString signedPage = server.Messages(product, token, cursor);
            const TAppMessagePage page = ParsePage(signedPage, publicKey, product, cursor);
            result.Messages.append(page.Messages);
            result.Revision = page.Revision;
            // A page that claims more but did not move on would repeat forever.
            if (!page.More || page.Revision <= cursor)
                break;
            cursor = page.Revision;
            // The rest waits for the next download, which starts from here.
            if (pages >= MaxPages)
                break;
        }
    } catch (const std::exception& e) {
        result.Error = ExceptionMessage(e);
    } catch (...) {
        result.Error = QStringLiteral("Nieoczekiwany błąd pobierania wiadomości.");
    }
    if (!result.Error.isEmpty()) {
        result.Messages.clear();
        result.Revision = since;
    }
    return result;
}

void TAppMessageUpdater::StartDownload(IAppMessageServerPtr server, const QByteArray& publicKey,
                                       const QString& product, const QString& token, qint64 since,
                                       IAppMessageCancelPtr cancel, TAppMessageDownloadDoneProc onDone)
{
    // The task holds its own references, so the server, the key and the
    // callback outlive a starter that goes away.
    QThreadPool::globalInstance()->start([server = std::move(server), publicKey, product, token, since,
                                          cancel = std::move(cancel), onDone = std::move(onDone)]() mutable {
        TAppMessageDownload download;
        if (server) {
            download = Download(*server, publicKey, product, token, since);
        } else {
            download.Since = download.Revision = since;
            download.Error = QStringLiteral("Nie wskazano serwera wiadomości Qir.");
        }
        // The signature check leaves OpenSSL's error state of this thread
        // behind; a pool thread lives on for other tasks, so it is released
        // here rather than whenever the pool lets the thread go.
        OPENSSL_thread_stop();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [download = std::move(download), cancel = std::move(cancel), onDone = std::move(onDone)]() {
                if (cancel && cancel->Cancelled())
                    return;
                if (onDone)
                    onDone(download);
            },
            Qt::QueuedConnection);
    });
}

TAppMessageUpdateResult TAppMessageUpdater::ApplyDownload(TAppMessageRepository& repository,
                                                          const TAppMessageDownload& download)
{
    TAppMessageUpdateResult result;
    result.Error = download.Error;
    // A failed download stores nothing, and the check time does not move.
    if (!result.Error.isEmpty())
        return result;
    try {
        // Another window or workstation applied a later page meanwhile: the
        // stored data are newer than this download's start.
        if (download.Since < repository.Revision()) {
            repository.MarkChecked();
            return result;
        }
        result.Applied = repository.Apply(download.Messages, download.Revision);
    } catch (const std::exception& e) {
        result.Applied = {};
        result.Error = QStringLiteral("Nie zapisano wiadomości w bazie: ") + ExceptionMessage(e);
    }
    return result;
}

IAppMessageCancelPtr TAppMessageUpdater::NewCancel() { return std::make_shared<TAppMessageCancel>(); }
