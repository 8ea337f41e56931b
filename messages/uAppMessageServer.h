#pragma once
// The maker's messages service and the settings a host hands to the messages
// window and the notifier.
//
// Wire format: an HTTP POST of {"product", "token", "since"} (JSON, UTF-8,
// everything outside printable ASCII as \u escapes) to the base address with
// "messages" appended. The reply is a JSON object {"ok", "code", "error",
// "messages"}; on success "messages" holds the compact ES256 token of one
// page (messages/uSignedToken.h). The HTTP status alone decides nothing.
//
// The service address and the maker's public key are installation settings
// (Platform::UserSettings, keys below) with built-in values as defaults, so an
// installation can point the program at another service or key without a new
// build.

#include "base/uException.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

class TdmDatabase;

// One page of messages from the service: the signed token, or EAppMessageError
// with a Polish message. Called on a pool thread.
class IAppMessageServer {
public:
    virtual ~IAppMessageServer() = default;
    virtual QString Messages(const QString& product, const QString& token, qint64 since) = 0;
};
using IAppMessageServerPtr = std::shared_ptr<IAppMessageServer>;

// The service over HTTP(S). Each call makes its own network manager on the
// calling thread and waits there for the reply, so it may run on any thread.
class TAppMessageHttpServer : public IAppMessageServer {
public:
    static constexpr int DefaultConnectTimeoutMs = 30000;
    static constexpr int DefaultResponseTimeoutMs = 30000;
    // The messages are short texts: an answer past this is no answer of the
    // maker's server.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

    // The base address ends with "/" ("https://host/api/"); "messages" is
    // appended to it.
    explicit TAppMessageHttpServer(QString baseUrl);

    QString Messages(const QString& product, const QString& token, qint64 since) override;

    // The text of `member` of a reply, or EAppMessageError with what the
    // reply says went wrong.
    static QString ParseResponse(int statusCode, const QString& body, const QString& member);
    // The request body: {"product":..,"token":..,"since":..} in that order.
    static QByteArray RequestBody(const QString& product, const QString& token, qint64 since);

    const QString& BaseUrl() const { return FBaseUrl; }
    // Time allowed until the request is sent (connection and TLS handshake)
    // and, after that, between two pieces of the reply.
    void SetTimeouts(int connectMs, int responseMs);
    // Certificates trusted beside the system's authorities (a service behind
    // an installation's own authority; tests trust their own server).
    void SetExtraCaCertificates(const QList<QSslCertificate>& certificates) { FExtraCa = certificates; }

private:
    QString FBaseUrl;
    int FConnectTimeoutMs = DefaultConnectTimeoutMs;
    int FResponseTimeoutMs = DefaultResponseTimeoutMs;
    QList<QSslCertificate> FExtraCa;
};

// --- installation settings ---
inline constexpr char16_t AppMessageServerUrlSetting[] = u"Wiadomosci/AdresSerwera";
inline constexpr char16_t AppMessagePublicKeySetting[] = u"Wiadomosci/KluczPubliczny";
// The built-in address of the maker's service (HTTPS, path "/api/").
QString AppMessageBuiltInServerUrl();
// The built-in verification key of the maker (X then Y, 64 bytes).
QByteArray AppMessageBuiltInPublicKey();
// The configured address when it is an HTTPS address (a closing "/" is
// added), else the built-in one; a setting that is no such address is logged.
QString AppMessageServerUrl();
// The configured key when it is 128 hexadecimal digits, else the built-in
// one; a setting of another form is logged.
QByteArray AppMessagePublicKey();

using TAppMessageTokenFunc = std::function<QString()>;
using TAppMessageConnectionFunc = std::function<TdmDatabase*()>;

// What the host gives the messages window and the notifier.
struct TAppMessageSettings {
    QString Product;                  // product code sent to the service ("QIR_PELVO")
    QString ProgramTitle;             // carried, not read
    QByteArray PublicKey;             // the maker's ES256 key (AppMessagePublicKey)
    IAppMessageServerPtr Server;      // empty: the service at AppMessageServerUrl
    TAppMessageTokenFunc TokenFunc;   // the access token the host holds; may be empty
    TAppMessageConnectionFunc Connection;  // the program's current connection, or none
    qint32 UserId = 0;                // the signed-in user (read state)

    // The trimmed token, empty without TokenFunc.
    QString Token() const;
    // Server when set, otherwise a new HTTPS client of the configured service.
    IAppMessageServerPtr MessageServer() const;
    // The connection when the callback gives one that is connected to SQL
    // Server or SQLite; otherwise none.
    TdmDatabase* Database() const;
};
