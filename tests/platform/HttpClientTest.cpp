// The one HTTP POST of the program against peers on 127.0.0.1 that misbehave:
// the request reaches the peer once whatever the peer does, the whole call
// ends within its own limits, an answer past its size is refused, and every
// failure is a Polish phrase that says whether the request may have arrived.

#include "platform/uHttpClient.h"

#include "tests/common/LocalHttpServer.h"
#include "tests/common/MisbehavingHttpPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

const QByteArray Soap = "<Envelope><status>200</status></Envelope>";

struct TOutcome {
    std::optional<THttpPostResult> Result;
    std::optional<THttpFailure> Failure;
    bool RequestSent = false;
    QString Message;
    QByteArray Partial;
    qint64 ElapsedMs = 0;
};

TOutcome Post(THttpPostRequest request)
{
    TOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    try {
        outcome.Result = HttpPost(request);
    } catch (const EHttpTransportError& e) {
        outcome.Failure = e.Failure();
        outcome.RequestSent = e.RequestSent();
        outcome.Message = e.message();
        outcome.Partial = e.PartialBody();
    }
    outcome.ElapsedMs = clock.elapsed();
    return outcome;
}

THttpPostRequest RequestTo(const QString& url, int connectMs, int responseMs)
{
    THttpPostRequest request;
    request.Url = url;
    request.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    request.Body = "<Envelope>dokument</Envelope>";
    request.ConnectTimeoutMs = connectMs;
    request.ResponseTimeoutMs = responseMs;
    return request;
}

// A bound far above what the case's limits allow: the call must not hang,
// but a slow machine never fails the test.
constexpr qint64 GenerousMarginMs = 30000;

TEST(HttpClient, EveryMisbehaviourReachesThePeerOnceAndEndsWithinItsLimits)
{
    struct TCase {
        const char* Name;
        TPeerScript Script;
        int ConnectMs;
        int ResponseMs;
        qint64 MaxAnswer;
        std::optional<THttpFailure> Failure;  // none: an answer with Status
        int Status;
        QString Message;
    };
    const QString host = QStringLiteral("127.0.0.1");
    const TCase cases[] = {
        {"a whole answer", {TPeerAct::paAnswer, 200, Soap}, 5000, 5000, HttpDefaultMaxAnswerBytes, std::nullopt, 200, {}},
        {"an error page is an answer", {TPeerAct::paAnswer, 502, "<html>Bad gateway</html>"}, 5000, 5000,
         HttpDefaultMaxAnswerBytes, std::nullopt, 502, {}},
        {"a redirect is not followed", {TPeerAct::paAnswer, 302, {}}, 5000, 5000, HttpDefaultMaxAnswerBytes,
         std::nullopt, 302, {}},
        {"closed after reading the request", {TPeerAct::paClose}, 5000, 5000, HttpDefaultMaxAnswerBytes,
         THttpFailure::hfClosed, 0,
         QStringLiteral("serwer %1 zamknął połączenie przed przesłaniem całej odpowiedzi").arg(host)},
        {"no answer at all", {TPeerAct::paSilent}, 5000, 400, HttpDefaultMaxAnswerBytes, THttpFailure::hfResponseTimeout,
         0, QStringLiteral("upłynął czas oczekiwania na odpowiedź (400 ms)")},
        {"an answer cut short", {TPeerAct::paCut, 200, Soap, 20}, 5000, 5000, HttpDefaultMaxAnswerBytes,
         THttpFailure::hfClosed, 0,
         QStringLiteral("serwer %1 zamknął połączenie przed przesłaniem całej odpowiedzi").arg(host)},
        // Every byte arrives well within the response time-out, the whole
        // answer never does.
        {"one byte at a time", {TPeerAct::paTrickle, 200, Soap, 0, 100}, 5000, 600, HttpDefaultMaxAnswerBytes,
         THttpFailure::hfResponseTimeout, 0, QStringLiteral("upłynął czas oczekiwania na odpowiedź (600 ms)")},
        {"an endless answer", {TPeerAct::paFlood, 200, {}, 0, 0, 50LL * 1024 * 1024}, 5000, 20000, 2 * 1024 * 1024,
         THttpFailure::hfTooLarge, 0,
         QStringLiteral("odpowiedź serwera jest większa niż dopuszczalne 2 MB - przerwano jej odbiór")},
        {"a whole answer above the size", {TPeerAct::paAnswer, 200, QByteArray(3 * 1024 * 1024, 'x')}, 5000, 20000,
         1024 * 1024, THttpFailure::hfTooLarge, 0,
         QStringLiteral("odpowiedź serwera jest większa niż dopuszczalne 1 MB - przerwano jej odbiór")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMisbehavingHttpPeer peer(c.Script);
        THttpPostRequest request = RequestTo(peer.Url(), c.ConnectMs, c.ResponseMs);
        request.MaxAnswerBytes = c.MaxAnswer;
        const TOutcome outcome = Post(request);
        EXPECT_EQ(peer.Requests(), 1);
        EXPECT_EQ(peer.LastBody(), request.Body);
        EXPECT_LT(outcome.ElapsedMs, c.ConnectMs + c.ResponseMs + GenerousMarginMs);
        if (!c.Failure) {
            ASSERT_TRUE(outcome.Result.has_value()) << outcome.Message.toStdString();
            EXPECT_EQ(outcome.Result->Status, c.Status);
            EXPECT_EQ(outcome.Result->Body, c.Script.Body);
            continue;
        }
        ASSERT_TRUE(outcome.Failure.has_value());
        EXPECT_EQ(*outcome.Failure, *c.Failure);
        EXPECT_EQ(outcome.Message, c.Message);
        EXPECT_FALSE(outcome.Message.endsWith(u'.'));
        // The request left: the peer may have acted on it.
        EXPECT_TRUE(outcome.RequestSent);
    }
}

TEST(HttpClient, WhatNeverConnectedSaysTheRequestDidNotLeave)
{
    quint16 closedPort = 0;
    {
        TMisbehavingHttpPeer gone({});
        closedPort = gone.Port();
    }
    const TOutcome refused = Post(RequestTo(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), 5000, 5000));
    ASSERT_TRUE(refused.Failure.has_value());
    EXPECT_EQ(*refused.Failure, THttpFailure::hfRefused);
    EXPECT_EQ(refused.Message, QStringLiteral("serwer 127.0.0.1 odmówił połączenia albo jest nieosiągalny"));
    EXPECT_FALSE(refused.RequestSent);

    // A TLS client at a peer that reads and never answers the handshake.
    TMisbehavingHttpPeer silent({TPeerAct::paSilent});
    const TOutcome handshake = Post(RequestTo(QStringLiteral("https://127.0.0.1:%1/").arg(silent.Port()), 400, 5000));
    ASSERT_TRUE(handshake.Failure.has_value());
    EXPECT_EQ(*handshake.Failure, THttpFailure::hfConnectTimeout);
    EXPECT_EQ(handshake.Message, QStringLiteral("upłynął czas oczekiwania na połączenie (400 ms)"));
    EXPECT_FALSE(handshake.RequestSent);
    EXPECT_EQ(silent.Requests(), 0);
    EXPECT_LT(handshake.ElapsedMs, 400 + 5000 + GenerousMarginMs);
}

TEST(HttpClient, AnUntrustedCertificateHintsAtACompanyProxy)
{
    ASSERT_FALSE(LoopbackCertificate().Certificate.isNull());
    TLocalHttpServer server([](const TRecordedRequest&) { return THttpAnswer{200, Soap}; },
                            LoopbackCertificate().Certificate, LoopbackCertificate().Key);
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(server.Port());
    const TOutcome untrusted = Post(RequestTo(url, 5000, 5000));
    ASSERT_TRUE(untrusted.Failure.has_value());
    EXPECT_EQ(*untrusted.Failure, THttpFailure::hfTlsUntrusted);
    EXPECT_TRUE(untrusted.Message.contains(QStringLiteral("certyfikat serwera 127.0.0.1 nie jest zaufany")));
    EXPECT_TRUE(untrusted.Message.contains(QStringLiteral("proxy")));
    EXPECT_FALSE(untrusted.RequestSent);
    EXPECT_TRUE(server.Requests().isEmpty());

    // The extra certificate is trusted besides the system's.
    THttpPostRequest trusted = RequestTo(url, 5000, 5000);
    trusted.ExtraCaCertificates = {LoopbackCertificate().Certificate};
    const TOutcome answered = Post(trusted);
    ASSERT_TRUE(answered.Result.has_value()) << answered.Message.toStdString();
    EXPECT_EQ(answered.Result->Body, Soap);
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST(HttpClient, ACancelStopsTheCallFromTheWindowsThreadOrAnother)
{
    TMisbehavingHttpPeer peer({TPeerAct::paSilent});
    THttpPostRequest request = RequestTo(peer.Url(), 5000, 60000);
    request.Cancel = std::make_shared<THttpCancel>();
    // On the user-interface thread the event loop runs while the call waits:
    // a timer there stands in for the window's "Anuluj".
    QTimer::singleShot(300, [cancel = request.Cancel] { cancel->Cancel(); });
    const TOutcome outcome = Post(request);
    ASSERT_TRUE(outcome.Failure.has_value());
    EXPECT_EQ(*outcome.Failure, THttpFailure::hfCancelled);
    EXPECT_EQ(outcome.Message, QStringLiteral("połączenie przerwano na życzenie użytkownika"));
    EXPECT_TRUE(outcome.RequestSent);
    EXPECT_EQ(peer.Requests(), 1);
    EXPECT_LT(outcome.ElapsedMs, 60000);

    // Off that thread the call runs where it is made; another thread cancels.
    request.Cancel->Reset();
    TOutcome offThread;
    std::thread caller([&] { offThread = Post(request); });
    while (peer.Requests() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    request.Cancel->Cancel();
    caller.join();
    ASSERT_TRUE(offThread.Failure.has_value());
    EXPECT_EQ(*offThread.Failure, THttpFailure::hfCancelled);
    EXPECT_EQ(peer.Requests(), 2);
}

}  // namespace

TEST(HttpClient, AnOptionTheLibraryRefusesStopsTheCallBeforeAnythingLeaves)
{
    // The options the call's safety rests on: the protocols, the certificate
    // check, the time bounds, the size limit and the knowledge of whether
    // the request left. A library that does not take one of them (an older
    // or differently built libcurl) must not connect without it.
    const char* options[] = {"CURLOPT_PROTOCOLS_STR",     "CURLOPT_SSL_VERIFYPEER", "CURLOPT_SSL_VERIFYHOST",
                             "CURLOPT_SSL_CTX_FUNCTION",  "CURLOPT_CONNECTTIMEOUT_MS", "CURLOPT_TIMEOUT_MS",
                             "CURLOPT_MAXFILESIZE_LARGE", "CURLOPT_FOLLOWLOCATION",  "CURLOPT_PREREQFUNCTION"};
    TMisbehavingHttpPeer peer({TPeerAct::paAnswer, 200, Soap});
    for (const char* option : options) {
        SCOPED_TRACE(option);
        SetHttpOptionRefusedForTests(option);
        const TOutcome outcome = Post(RequestTo(peer.Url(), 5000, 5000));
        SetHttpOptionRefusedForTests({});
        ASSERT_TRUE(outcome.Failure.has_value());
        EXPECT_EQ(*outcome.Failure, THttpFailure::hfSetup);
        EXPECT_FALSE(outcome.RequestSent);
        EXPECT_TRUE(outcome.Message.startsWith(QStringLiteral("biblioteka połączeń libcurl nie przyjęła ustawienia ") +
                                               QString::fromLatin1(option) + QStringLiteral(", od którego zależy")))
            << outcome.Message.toStdString();
        EXPECT_TRUE(outcome.Message.endsWith(QStringLiteral("wymaga libcurl w wersji 7.85 lub nowszej, zbudowanej z "
                                                            "OpenSSL")));
    }
    EXPECT_EQ(peer.Requests(), 0);
    // With every option taken the same call goes through.
    const TOutcome answered = Post(RequestTo(peer.Url(), 5000, 5000));
    ASSERT_TRUE(answered.Result.has_value()) << answered.Message.toStdString();
    EXPECT_EQ(peer.Requests(), 1);
}
