/*
 * Fetches one signed page of messages by HTTP POST and unwraps the JSON envelope around it, and
 * reads the service address and verification key from the user settings.
 * TAppMessageSettings::MessageServer joins the two halves: without a server from the host it
 * builds a client on the configured address. Messages then builds the body, posts it and hands the
 * reply to ParseResponse, which returns the token text or raises EAppMessageError. The signature
 * is not checked here; the token goes back as received, and TAppMessageUpdater::ParsePage verifies
 * it.
 */
#include "messages/uAppMessageServer.h"

#include "base/uJsonText.h"
#include "base/uLog.h"
#include "base/uPolishText.h"
#include "core/uDataModule.h"
#include "messages/uAppMessage.h"
#include "platform/uHttpClient.h"
#include "platform/uSettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString NoConnection(const QString& reason) { return QStringLiteral("Brak połączenia z serwerem Qir: ") + reason + u'.'; }

}  // namespace

TAppMessageHttpServer::TAppMessageHttpServer(QString baseUrl) : FBaseUrl(std::move(baseUrl)) {}

// Messages copies both values into each request, so a change affects later calls only. Set them
// before a download starts, since the fields are read on the downloading thread without a lock.
void TAppMessageHttpServer::SetTimeouts(int connectMs, int responseMs)
{
    FConnectTimeoutMs = connectMs;
    FResponseTimeoutMs = responseMs;
}

QByteArray TAppMessageHttpServer::RequestBody(const QString& product, const QString& token, qint64 since)
{
    QByteArray body("{\"product\":");
    AppendAsciiJsonString(body, product);
    body += ",\"token\":";
    AppendAsciiJsonString(body, token);
    // The number goes out bare, not quoted. ParsePage later compares the page's own "since" with
    // this value, so both must come from the same cursor.
    body += ",\"since\":" + QByteArray::number(since) + '}';
    return body;
}

QString TAppMessageHttpServer::Messages(const QString& product, const QString& token, qint64 since)
{
    THttpPostRequest request;
    request.Url = FBaseUrl + QStringLiteral("messages");
    request.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.Body = RequestBody(product, token, since);
    request.ConnectTimeoutMs = FConnectTimeoutMs;
    request.ResponseTimeoutMs = FResponseTimeoutMs;
    request.ExtraCaCertificates = FExtraCa;
    request.MaxAnswerBytes = MaxAnswerBytes;
    THttpPostResult reply;
    try {
        reply = HttpPost(request);
    } catch (const EHttpTransportError& e) {
        throw EAppMessageError(NoConnection(e.message()));
    }
    const QString body = QString::fromUtf8(reply.Body);
    // A blank body gets its own message here; ParseResponse would report it as malformed JSON. The
    // HTTP status is only quoted in the text, so an error status with a JSON body still reaches
    // the parser.
    if (body.trimmed().isEmpty())
        throw EAppMessageError(QStringLiteral("Pusta odpowiedź serwera Qir (kod HTTP %1).").arg(reply.Status));
    return ParseResponse(reply.Status, body, QStringLiteral("messages"));
}

QString TAppMessageHttpServer::ParseResponse(int statusCode, const QString& body, const QString& member)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EAppMessageError(QStringLiteral("Nieprawidłowa odpowiedź serwera Qir (kod HTTP %1).").arg(statusCode));
    const QJsonObject reply = doc.object();
    // A missing "ok", or one that is not a JSON boolean (the string "true", say), counts as a
    // refusal.
    const bool ok = reply.value(QStringLiteral("ok")).toBool(false);
    if (!ok && reply.value(QStringLiteral("code")).toString() == QStringLiteral("NOT_FOUND"))
        throw EAppMessageError(QStringLiteral("Serwer Qir nie udostępnia jeszcze wiadomości - serwer producenta "
                                              "wymaga aktualizacji. Spróbuj ponownie później."));
    if (ok) {
        // A missing member or one that is not a string reads as empty, so it raises the error
        // below.
        const QString value = reply.value(member).toString();
        if (value.isEmpty())
            throw EAppMessageError(QStringLiteral("Serwer Qir nie zwrócił wiadomości."));
        return value;
    }
    // The server's own words ("Internal server error") are a detail after
    // the program's sentence, never the message itself.
    const QString text = reply.value(QStringLiteral("error")).toString().simplified().left(300);
    const QString refusal = QStringLiteral("Serwer Qir odrzucił żądanie (kod HTTP %1).").arg(statusCode);
    if (!text.isEmpty())
        throw EAppMessageError(refusal + QStringLiteral(" Szczegóły: ") + EndSentence(text));
    throw EAppMessageError(refusal);
}

// ------------------------------------------------------------ installation

QString AppMessageBuiltInServerUrl() { return QStringLiteral("https://serwis.qirsoftware.pl/api/"); }

QByteArray AppMessageBuiltInPublicKey()
{
    return QByteArray::fromHex("3c6ac85cfe63d07739ca98edcd75c243d69d784a2d07bdf29aebca2b722b7fb2"
                               "da21f412a0bc8e7204652e59ffdf73f10b87db8603c4e71e7158239f7ec7fc52");
}

QString AppMessageServerUrl()
{
    const QString setting = QString::fromUtf16(AppMessageServerUrlSetting);
    const QString configured = Platform::UserSettings()->value(setting).toString().trimmed();
    if (configured.isEmpty())
        return AppMessageBuiltInServerUrl();
    const QUrl url(configured, QUrl::StrictMode);
    // The address serves as a prefix for "messages", so a query or fragment would swallow the
    // appended name.
    if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        LogWarning(QStringLiteral("Wiadomości z serwera Qir: ustawienie \"%1\" nie jest adresem HTTPS; "
                                  "użyto wbudowanego adresu serwisu wiadomości.")
                       .arg(setting));
        return AppMessageBuiltInServerUrl();
    }
    return configured.endsWith(u'/') ? configured : configured + u'/';
}

QByteArray AppMessagePublicKey()
{
    const QString setting = QString::fromUtf16(AppMessagePublicKeySetting);
    const QString configured = Platform::UserSettings()->value(setting).toString().trimmed();
    if (configured.isEmpty())
        return AppMessageBuiltInPublicKey();
    static const QRegularExpression hex128(QStringLiteral("^[0-9A-Fa-f]{128}$"));
    if (!hex128.match(configured).hasMatch()) {
        LogWarning(QStringLiteral("Wiadomości z serwera Qir: ustawienie \"%1\" nie zawiera 128 cyfr szesnastkowych "
                                  "(współrzędne X i Y klucza P-256); użyto wbudowanego klucza.")
                       .arg(setting));
        return AppMessageBuiltInPublicKey();
    }
    // The pattern admits ASCII digits and letters only, so toLatin1 loses nothing and 128 digits
    // give exactly 64 bytes.
    return QByteArray::fromHex(configured.toLatin1());
}

// ---------------------------------------------------------------- settings

QString TAppMessageSettings::Token() const
{
    if (!TokenFunc)
        return QString();
    const QString token = TokenFunc();
    // [first, last) is the part kept; codes up to 32 are cut, control characters included. For "
    // ab\n" first stops at 1 and last at 3, giving "ab". In a blank token first meets last and the
    // result is empty.
    qsizetype first = 0, last = token.size();
    while (first < last && token[first].unicode() <= 32)
        ++first;
    while (last > first && token[last - 1].unicode() <= 32)
        --last;
    return token.mid(first, last - first);
}

IAppMessageServerPtr TAppMessageSettings::MessageServer() const
{
    if (Server)
        return Server;
    // Built anew on each call, so a changed address setting takes effect with the next download.
    return std::make_shared<TAppMessageHttpServer>(AppMessageServerUrl());
}

TdmDatabase* TAppMessageSettings::Database() const
{
    // Tests the callback itself, as calling an empty std::function throws; the pointer it returns
    // is tested separately below.
    if (!Connection)
        return nullptr;
    TdmDatabase* db = Connection();
    if (!db || !db->IsConnected())
        return nullptr;
    return db->Kind() == TDbKind::SqlServer || db->Kind() == TDbKind::SQLite ? db : nullptr;
}
