#pragma once
// One HTTP POST: the common transport of the outside services the program
// calls. The request goes out once: it is never sent again by itself, also
// when the connection drops before the answer (the peer may have acted on
// it). The whole call has one bound, the connection's time-out and then the
// answer's, whatever the peer trickles, and the answer has a largest size.
// TLS certificates and host names are verified as standard; redirects are
// never followed, so credentials go to the given address only. Nothing of
// the request or the answer is logged here.
//
// Called on the user-interface thread, the transfer runs on a thread of its
// own while an event loop keeps the windows painted and their buttons alive
// (ui/uAppBusyCall.h disables what must not run meanwhile); one such call
// waits at a time, a second one started from that loop is refused. Elsewhere
// it runs on the calling thread. A cancel token stops it from any thread.

#include "base/uException.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <memory>

// Set by whoever wants the call to end (the "Anuluj" of a window); the call
// notices within a fraction of a second.
class THttpCancel {
public:
    void Cancel() { FCancelled = true; }
    void Reset() { FCancelled = false; }
    bool IsCancelled() const { return FCancelled; }

private:
    std::atomic<bool> FCancelled{false};
};
using THttpCancelPtr = std::shared_ptr<THttpCancel>;

// For the scope's length every call made on this thread is stopped by the
// token too, besides its own: a window's "Przerwij" reaches whatever call
// its command makes, through whichever service client it goes.
class THttpCancelScope {
public:
    explicit THttpCancelScope(THttpCancelPtr cancel);
    ~THttpCancelScope();
    THttpCancelScope(const THttpCancelScope&) = delete;
    THttpCancelScope& operator=(const THttpCancelScope&) = delete;

private:
    THttpCancelPtr FPrevious;
};

enum class THttpFailure {
    hfResolve,          // the host's name not found
    hfRefused,          // nobody listens there, or the network is unreachable
    hfConnectTimeout,   // no connection (TCP and TLS) in time
    hfTls,              // the secure connection could not be made
    hfTlsUntrusted,     // the peer's certificate is not trusted
    hfClosed,           // the connection dropped before the whole answer
    hfResponseTimeout,  // connected, but no whole answer in time
    hfTooLarge,         // the answer passed its largest size
    hfCancelled,        // the cancel token was set
    hfOther,
    hfSetup,            // the library refused an option the call's safety needs: nothing left
    hfBusy              // another call waits on the user-interface thread: nothing left
};

// No whole HTTP answer arrived. The message is a Polish phrase without a
// closing full stop saying what happened (the caller puts it into its own
// sentence).
class EHttpTransportError : public Exception {
public:
    EHttpTransportError(const QString& message, THttpFailure failure, bool requestSent, QByteArray partialBody = {})
        : Exception(message), FFailure(failure), FRequestSent(requestSent), FPartialBody(std::move(partialBody))
    {
    }
    THttpFailure Failure() const { return FFailure; }
    // True once the connection stood and the request started to leave: the
    // peer may have received it and acted on it. False only when it surely
    // did not (no name, no connection, no TLS, cancelled before).
    bool RequestSent() const { return FRequestSent; }
    // Whatever part of the answer's body had arrived.
    const QByteArray& PartialBody() const { return FPartialBody; }

private:
    THttpFailure FFailure;
    bool FRequestSent;
    QByteArray FPartialBody;
};

inline constexpr qint64 HttpDefaultMaxAnswerBytes = 8 * 1024 * 1024;

struct THttpPostRequest {
    QString Url;
    QList<QPair<QByteArray, QByteArray>> Headers;  // sent in this order
    QByteArray Body;
    int ConnectTimeoutMs = 15000;   // name, connection and TLS
    int ResponseTimeoutMs = 60000;  // from the connection to the whole answer
    qint64 MaxAnswerBytes = HttpDefaultMaxAnswerBytes;
    QByteArray UserAgent;           // empty: none sent
    QList<QSslCertificate> ExtraCaCertificates;  // trusted besides the system's
    THttpCancelPtr Cancel;          // may be null
};

struct THttpPostResult {
    int Status = 0;
    QByteArray Body;
};

// Certificates every call trusts besides the system's and its own extra
// ones, for the whole program: the in-program tests trust their loopback
// servers so, as Qt's default configuration used to be set.
void SetHttpSharedCaCertificates(const QList<QSslCertificate>& certificates);

// Tests: the library refuses the named option ("CURLOPT_SSL_VERIFYPEER"),
// as an older or differently built libcurl would; empty: none refused.
void SetHttpOptionRefusedForTests(const QByteArray& optionName);

// The answer with any status; EHttpTransportError when none arrived whole.
THttpPostResult HttpPost(const THttpPostRequest& request);

// "15 s", or "1500 ms" when not whole seconds.
QString HttpDurationText(int ms);
