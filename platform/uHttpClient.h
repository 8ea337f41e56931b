#pragma once
// One HTTP POST, waited for on the calling thread (an event loop runs while
// it waits, so a window stays painted): the common transport of the outside
// services the program calls. TLS certificates and host names are verified
// as standard; redirects are never followed, so credentials go to the given
// address only. Nothing of the request or the answer is logged here.

#include "base/uException.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

// No HTTP answer arrived: name resolution, connection, TLS or a time-out.
// The message is a Polish phrase saying which (the caller puts it into its
// own sentence).
class EHttpTransportError : public Exception { using Exception::Exception; };

struct THttpPostRequest {
    QString Url;
    QList<QPair<QByteArray, QByteArray>> Headers;  // sent in this order
    QByteArray Body;
    int ConnectTimeoutMs = 15000;   // until the request is sent
    int ResponseTimeoutMs = 60000;  // between pieces of the answer
    QByteArray UserAgent;           // empty: Qt's own
    QList<QSslCertificate> ExtraCaCertificates;  // trusted besides the system's
};

struct THttpPostResult {
    int Status = 0;
    QByteArray Body;
};

// The answer with any status; EHttpTransportError when none arrived.
THttpPostResult HttpPost(const THttpPostRequest& request);

// "15 s", or "1500 ms" when not whole seconds.
QString HttpDurationText(int ms);
