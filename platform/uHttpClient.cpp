#include "platform/uHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

QString HttpDurationText(int ms)
{
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

THttpPostResult HttpPost(const THttpPostRequest& request)
{
    QNetworkRequest http{QUrl(request.Url)};
    for (const auto& [name, value] : request.Headers)
        http.setRawHeader(name, value);
    if (!request.UserAgent.isEmpty())
        http.setHeader(QNetworkRequest::UserAgentHeader, request.UserAgent);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!request.ExtraCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(request.ExtraCaCertificates);
        http.setSslConfiguration(ssl);
    }

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(http, request.Body);
    QEventLoop loop;
    QTimer connectTimer, responseTimer;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);
    QString timedOut;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        connectTimer.stop();
        responseTimer.start(request.ResponseTimeoutMs);
    });
    // Every piece of the answer restarts the wait for the next one.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&] {
        if (responseTimer.isActive())
            responseTimer.start(request.ResponseTimeoutMs);
    });
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] {
        timedOut = QStringLiteral("upłynął czas oczekiwania na połączenie (%1).")
                       .arg(HttpDurationText(request.ConnectTimeoutMs));
        reply->abort();
    });
    QObject::connect(&responseTimer, &QTimer::timeout, &loop, [&] {
        timedOut = QStringLiteral("upłynął czas oczekiwania na odpowiedź (%1).")
                       .arg(HttpDurationText(request.ResponseTimeoutMs));
        reply->abort();
    });
    connectTimer.start(request.ConnectTimeoutMs);
    if (!reply->isFinished())
        loop.exec();

    if (!timedOut.isEmpty())
        throw EHttpTransportError(timedOut);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived: the connection failed. An
    // answer with any status is handed back, because its body says what
    // went wrong.
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        throw EHttpTransportError(reply->errorString());
    THttpPostResult result;
    result.Status = status.toInt();
    result.Body = reply->readAll();
    return result;
}
