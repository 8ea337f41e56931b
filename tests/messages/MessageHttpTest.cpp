// The service client against a server on 127.0.0.1 that the test starts: the
// request it sends, every kind of refusal as its Polish text, time-outs, TLS
// with a trusted and an untrusted certificate, and a whole download over
// HTTPS applied to the store.
#include "messages/uAppMessageServer.h"
#include "messages/uAppMessageUpdater.h"
#include "messages/uSignedToken.h"
#include "platform/uSettingsStore.h"
#include "tests/common/ExpectError.h"
#include "tests/common/LocalHttpServer.h"
#include "tests/common/MisbehavingHttpPeer.h"
#include "tests/messages/MessageTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

namespace {

const QString Product = QStringLiteral("QIR_PELVO");

// One certificate plays both parts: the test server presents it, and a client that should trust
// the server gets it as an extra CA certificate.
const TLoopbackCertificate& Certificate() { return LoopbackCertificate(); }

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // The call back of a download is queued to this thread, so its events must be processed while
    // waiting. The limit is 20 s, as the wait covers several HTTPS requests.
    while (!condition() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return condition();
}

// The text of the error a call raises; empty when it raises none.
QString ErrorOf(const std::function<void()>& call)
{
    // Only the message error becomes a text. Another exception type passes through and fails the
    // test, so it cannot be mistaken for a refusal or for success.
    try {
        call();
    } catch (const EAppMessageError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

TEST(MessageHttpTest, TheRequestIsAPostOfEscapedJsonToMessages)
{
    TLocalHttpServer server([](const TRecordedRequest&) {
        return THttpAnswer{200, QByteArrayLiteral("{\"ok\":true,\"messages\":\"a.b.c\"}")};
    });
    TAppMessageHttpServer client(server.BaseUrl());
    // The token holds a letter outside ASCII, a newline, quotes and a backslash, each of which
    // needs escaping in JSON. The client returns just the text of "messages", not the whole
    // answer.
    EXPECT_EQ(client.Messages(Product, QStringLiteral("tokén\n\"x\"\\"), 42), QStringLiteral("a.b.c"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Method, QByteArray("POST"));
    EXPECT_EQ(requests[0].Path, QByteArray("/api/messages"));
    EXPECT_EQ(requests[0].Headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(requests[0].Body,
              QByteArray("{\"product\":\"QIR_PELVO\",\"token\":\"tok\\u00e9n\\u000a\\\"x\\\"\\\\\",\"since\":42}"));
    // The body is JSON that reads back to the same values.
    const QJsonObject sent = QJsonDocument::fromJson(requests[0].Body).object();
    EXPECT_EQ(sent.value(QStringLiteral("token")).toString(), QStringLiteral("tokén\n\"x\"\\"));
    EXPECT_EQ(sent.value(QStringLiteral("since")).toInteger(), 42);
}

TEST(MessageHttpTest, EveryRefusalBecomesItsPolishText)
{
    // Guards the answer, which the server's handler copies while the test replaces it between
    // cases.
    QMutex mutex;
    THttpAnswer answer;
    TLocalHttpServer server([&](const TRecordedRequest&) {
        QMutexLocker lock(&mutex);
        return answer;
    });
    TAppMessageHttpServer client(server.BaseUrl());
    // The body decides, not the status: "ok" must be the JSON value true, so the text "true" is
    // refused even with status 200, and the last case succeeds with status 500. An empty expected
    // text means no error. The details get a closing full stop only if they lack one: "Internal
    // server error" gains it, the token text keeps its own. A body of blanks and line ends counts
    // as empty, and the code NOT_FOUND has a text of its own that hides the server's details.
    const struct {
        int status;
        const char* body;
        const char* error;
    } cases[] = {
        {200, "{\"ok\":true}", "Serwer Qir nie zwrócił wiadomości."},
        {200, "{\"ok\":true,\"messages\":\"\"}", "Serwer Qir nie zwrócił wiadomości."},
        {500, "{\"ok\":false}", "Serwer Qir odrzucił żądanie (kod HTTP 500)."},
        {200, "{\"ok\":\"true\",\"messages\":\"x\"}", "Serwer Qir odrzucił żądanie (kod HTTP 200)."},
        {403, "{\"ok\":false,\"error\":\"Nieprawidłowy token dostępu do serwisu.\"}", "Serwer Qir odrzucił żądanie (kod HTTP 403). Szczegóły: Nieprawidłowy token dostępu do serwisu."},
        {500, "{\"ok\":false,\"error\":\"Internal server error\"}",
         "Serwer Qir odrzucił żądanie (kod HTTP 500). Szczegóły: Internal server error."},
        {502, "<html>Bad gateway</html>", "Nieprawidłowa odpowiedź serwera Qir (kod HTTP 502)."},
        {200, "[1,2]", "Nieprawidłowa odpowiedź serwera Qir (kod HTTP 200)."},
        {503, " \r\n ", "Pusta odpowiedź serwera Qir (kod HTTP 503)."},
        {404, "{\"ok\":false,\"code\":\"NOT_FOUND\",\"error\":\"x\"}",
         "Serwer Qir nie udostępnia jeszcze wiadomości - serwer producenta wymaga aktualizacji. Spróbuj ponownie później."},
        // The status alone decides nothing.
        {500, "{\"ok\":true,\"messages\":\"strona\"}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        {
            QMutexLocker lock(&mutex);
            // The answer must be in place before the request below goes out, since the handler
            // reads it at that moment.
            answer = THttpAnswer{c.status, QByteArray(c.body)};
        }
        EXPECT_EQ(ErrorOf([&] { client.Messages(Product, {}, 0); }), QString::fromUtf8(c.error));
    }
}

TEST(MessageHttpTest, NoServerAndSilentServersEndInTheNoConnectionText)
{
    quint16 closedPort = 0;
    {
        TLocalHttpServer gone([](const TRecordedRequest&) { return THttpAnswer{}; });
        // The server is destroyed at the end of this block, which leaves a port number where
        // nothing listens any more, so the connection is refused at once.
        closedPort = gone.Port();
    }
    TAppMessageHttpServer refused(QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort));
    // Only the start is compared, because the rest is the reason given by the system and differs
    // between platforms.
    EXPECT_TRUE(ErrorOf([&] { refused.Messages(Product, {}, 0); }).startsWith(QStringLiteral("Brak połączenia z serwerem Qir: ")));

    // Accepts the connection, reads the request and never answers.
    TLocalHttpServer silent([](const TRecordedRequest&) { return THttpAnswer{200, {}, true}; });
    TAppMessageHttpServer waiting(silent.BaseUrl());
    // The first limit is for connecting and the second for the answer. They differ widely, so the
    // 300 ms in the text shows which one ended the call.
    waiting.SetTimeouts(5000, 300);
    EXPECT_EQ(ErrorOf([&] { waiting.Messages(Product, {}, 0); }),
              QStringLiteral("Brak połączenia z serwerem Qir: upłynął czas oczekiwania na odpowiedź (300 ms)."));
    // The request did arrive, so the wait was for the answer and not for the connection, and the
    // client did not send it a second time.
    EXPECT_EQ(silent.Requests().size(), 1);

    // A TLS client at a server that never answers its handshake.
    TAppMessageHttpServer handshake(QStringLiteral("https://127.0.0.1:%1/api/").arg(silent.Port()));
    // The limits are swapped here. The TCP connection itself succeeds, but the TLS handshake
    // counts as part of connecting, so it is the connection limit of 300 ms that ends the call and
    // not the 5000 ms for the answer.
    handshake.SetTimeouts(300, 5000);
    EXPECT_EQ(ErrorOf([&] { handshake.Messages(Product, {}, 0); }),
              QStringLiteral("Brak połączenia z serwerem Qir: upłynął czas oczekiwania na połączenie (300 ms)."));
}

TEST(MessageHttpTest, TlsNeedsACertificateTheClientTrusts)
{
    // Without TLS support or a certificate the checks below would fail for the wrong reason, so
    // the test stops here.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    ASSERT_FALSE(Certificate().Certificate.isNull());
    TLocalHttpServer server([](const TRecordedRequest&) {
        return THttpAnswer{200, QByteArrayLiteral("{\"ok\":true,\"messages\":\"przez TLS\"}")};
    }, Certificate().Certificate, Certificate().Key);
    // Passing a certificate and key is what turns the test server to HTTPS.
    ASSERT_TRUE(server.BaseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));

    TAppMessageHttpServer untrusted(server.BaseUrl());
    const QString error = ErrorOf([&] { untrusted.Messages(Product, {}, 0); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Brak połączenia z serwerem Qir: "))) << error.toStdString();
    // The client gives up during the handshake, before it sends anything, so neither the token nor
    // the question reaches a server it does not trust.
    EXPECT_TRUE(server.Requests().isEmpty());

    TAppMessageHttpServer trusted(server.BaseUrl());
    // The extra certificate belongs to this client alone; the untrusted one above has the same
    // address and differs in nothing else.
    trusted.SetExtraCaCertificates({Certificate().Certificate});
    EXPECT_EQ(trusted.Messages(Product, {}, 0), QStringLiteral("przez TLS"));
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST(MessageHttpTest, AWholeDownloadOverHttpsIsAppliedToTheStore)
{
    TTestSigner signer;
    // Three pages from 0: 0 -> 2 (more), 2 -> 4 (more), 4 -> 5 (last).
    TLocalHttpServer server([&](const TRecordedRequest& request) {
        // The handler keeps no state: each page follows from the revision in the request, so a
        // wrong or repeated question would show up in the messages and in the list of questions at
        // the end.
        const qint64 since = QJsonDocument::fromJson(request.Body).object().value(QStringLiteral("since")).toInteger();
        const qint64 revision = since == 4 ? 5 : since + 2;
        // The ids are since + 1, so the three pages bring the messages 1, 3 and 5.
        QJsonArray messages{MessageJson(int(since) + 1, revision, QStringLiteral("Wiadomość %1").arg(since + 1))};
        // The last page also withdraws message 1, which the first page of the same download
        // brought.
        if (since == 4)
            messages.append(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("withdrawn"), true}});
        const QString page = signer.Page(PagePayload(Product, since, revision, since != 4, messages));
        return THttpAnswer{200, QJsonDocument(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("messages"), page}})
                                    .toJson(QJsonDocument::Compact)};
    }, Certificate().Certificate, Certificate().Key);
    // Shared, because the settings hold the client and the background task uses it too.
    auto client = std::make_shared<TAppMessageHttpServer>(server.BaseUrl());
    client->SetExtraCaCertificates({Certificate().Certificate});

    TMessagesDatabase store;
    auto repo = store.NewRepository();
    TAppMessageSettings settings;
    settings.Product = Product;
    settings.PublicKey = signer.PublicKey();
    settings.Server = client;
    // The blanks and the newline around the host's token must be gone by the time it is sent; the
    // requests are checked for the bare text below.
    settings.TokenFunc = [] { return QStringLiteral("  token hosta \n"); };
    settings.Connection = [&] { return store.Db.get(); };
    ASSERT_EQ(settings.Database(), store.Db.get());

    bool done = false;
    TAppMessageUpdateResult result;
    // Product, token and revision are read from the repository and the settings here, before the
    // work starts. The repository itself is used again only in the call back, which runs on this
    // thread.
    TAppMessageUpdater::StartDownload(settings.MessageServer(), settings.PublicKey, repo->Product(), settings.Token(),
                                      repo->Revision(), TAppMessageUpdater::NewCancel(),
                                      [&](const TAppMessageDownload& d) {
                                          result = TAppMessageUpdater::ApplyDownload(*repo, d);
                                          // Set last, so that the wait below cannot end before the
                                          // result is filled in.
                                          done = true;
                                      });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // Message 1 came on the first page and was withdrawn on the last one:
    // the pages are applied in order.
    EXPECT_EQ(result.Summary(), QStringLiteral("Wiadomości z serwera Qir: nowych 3, zmienionych 0, wycofanych 1."));
    // The revision is that of the last page, so the next download would ask from 5.
    EXPECT_EQ(repo->Revision(), 5);
    // Three messages came and one of them was withdrawn, which leaves 3 and 5.
    EXPECT_EQ(repo->Count(), 2);
    QList<qint64> asked;
    for (const TRecordedRequest& r : server.Requests()) {
        const QJsonObject body = QJsonDocument::fromJson(r.Body).object();
        asked << body.value(QStringLiteral("since")).toInteger();
        EXPECT_EQ(body.value(QStringLiteral("token")).toString(), QStringLiteral("token hosta"));
    }
    EXPECT_EQ(asked, (QList<qint64>{0, 2, 4}));
}

TEST(MessageHttpTest, SettingsGiveTheConfiguredServiceAndKeyOrTheBuiltInOnes)
{
    // A null text removes the key, so set(key, QString()) restores the state of an installation
    // without that setting.
    const auto set = [](const QString& key, const QString& value) {
        auto settings = Platform::UserSettings();
        if (value.isNull())
            settings->remove(key);
        else
            settings->setValue(key, value);
    };
    // The names of the settings are UTF-16 constants, hence the conversion.
    const QString urlKey = QString::fromUtf16(AppMessageServerUrlSetting);
    const QString keyKey = QString::fromUtf16(AppMessagePublicKeySetting);
    set(urlKey, QString());
    set(keyKey, QString());
    EXPECT_EQ(AppMessageServerUrl(), AppMessageBuiltInServerUrl());
    EXPECT_TRUE(AppMessageBuiltInServerUrl().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(AppMessageBuiltInServerUrl().endsWith(QStringLiteral("/api/")));
    EXPECT_EQ(AppMessagePublicKey(), AppMessageBuiltInPublicKey());
    // The built-in key is a point of P-256: a token that does not hold gives
    // false instead of a key error.
    QByteArray payload;
    EXPECT_FALSE(TSignedToken::VerifyToken(TTestSigner().Token("{}"), AppMessageBuiltInPublicKey(), payload));

    set(urlKey, QStringLiteral(" https://wiadomosci.example.test/serwis/api "));
    TTestSigner signer;
    set(keyKey, QString::fromLatin1(signer.PublicKey().toHex().toUpper()));
    // Blanks around the address are trimmed and the missing final slash is added, so that a method
    // name can be appended directly to the base.
    EXPECT_EQ(AppMessageServerUrl(), QStringLiteral("https://wiadomosci.example.test/serwis/api/"));
    // The key was written as upper-case hex digits, 128 of them for 64 bytes, and reads back to
    // the same bytes.
    EXPECT_EQ(AppMessagePublicKey(), signer.PublicKey());
    TAppMessageSettings settings;
    // No server was set in these settings, so MessageServer() builds the HTTP client from the
    // configured address. The cast proves its type and gives access to BaseUrl().
    const auto server = std::dynamic_pointer_cast<TAppMessageHttpServer>(settings.MessageServer());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->BaseUrl(), QStringLiteral("https://wiadomosci.example.test/serwis/api/"));

    // Settings of another form fall back to the built-in values.
    set(urlKey, QStringLiteral("http://wiadomosci.example.test/api/"));
    set(keyKey, QStringLiteral("04") + QString::fromLatin1(signer.PublicKey().toHex()));
    // An address with plain http is not accepted, even though it is otherwise well formed.
    EXPECT_EQ(AppMessageServerUrl(), AppMessageBuiltInServerUrl());
    // The prefix 04 makes the key 65 bytes long instead of 64. It is not cut to fit; the built-in
    // key is used in its place.
    EXPECT_EQ(AppMessagePublicKey(), AppMessageBuiltInPublicKey());
    set(urlKey, QString());
    set(keyKey, QString());

    // Token and connection of the host.
    EXPECT_EQ(settings.Token(), QString());
    // Without a Connection function there is no database, and that is a null pointer rather than
    // an error.
    EXPECT_EQ(settings.Database(), nullptr);
    settings.Connection = [] { return static_cast<TdmDatabase*>(nullptr); };
    EXPECT_EQ(settings.Database(), nullptr);
    // A database object that was never opened counts as none, so a caller that gets a pointer from
    // Database() need not ask whether it is open.
    TdmDatabase closed;
    settings.Connection = [&] { return &closed; };
    EXPECT_EQ(settings.Database(), nullptr);
}

// Whatever the server does after reading the request, it got it once, and
// the whole call ends within the client's own limits.
TEST(MessageHttpTest, AMisbehavingServerGetsTheRequestOnceAndTheWaitIsBounded)
{
    // The answer limit covers the whole answer, so bytes that keep trickling in do not extend the
    // 500 ms. The endless case is scripted for 50 MB against a limit of 4 MB and has 20 s to run,
    // so the size and not the time has to stop it. The closed case gets a text that names the
    // host.
    const struct {
        const char* Name;
        TPeerScript Script;
        int ResponseMs;
        QString Error;
    } cases[] = {
        {"closed", {TPeerAct::paClose}, 5000,
         QStringLiteral("Brak połączenia z serwerem Qir: serwer 127.0.0.1 zamknął połączenie przed przesłaniem całej "
                        "odpowiedzi.")},
        {"one byte at a time", {TPeerAct::paTrickle, 200, "{\"ok\":true,\"messages\":\"a.b.c\"}", 0, 100}, 500,
         QStringLiteral("Brak połączenia z serwerem Qir: upłynął czas oczekiwania na odpowiedź (500 ms).")},
        {"endless", {TPeerAct::paFlood, 200, {}, 0, 0, 50LL * 1024 * 1024}, 20000,
         QStringLiteral("Brak połączenia z serwerem Qir: odpowiedź serwera jest większa niż dopuszczalne 4 MB - "
                        "przerwano jej odbiór.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has its own peer, so the request count below starts at zero.
        TMisbehavingHttpPeer peer(c.Script);
        TAppMessageHttpServer client(peer.Url(QStringLiteral("/api/")));
        client.SetTimeouts(5000, c.ResponseMs);
        EXPECT_EQ(ErrorOf([&] { client.Messages(Product, {}, 0); }), c.Error);
        // Exactly one request in each case: none of these failures makes the client send its
        // question again.
        EXPECT_EQ(peer.Requests(), 1);
    }
}

