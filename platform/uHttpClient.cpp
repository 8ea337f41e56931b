#include "platform/uHttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

QString HttpDurationText(int ms)
{
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

namespace {

using TClock = std::chrono::steady_clock;

// How often the transfer looks at its cancel token and its deadlines.
constexpr int PollMs = 25;

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

thread_local THttpCancelPtr ScopeCancel;
// A call waits on the user-interface thread (its nested event loop runs).
bool UiCallWaiting = false;

struct TCall {
    const THttpPostRequest* Request = nullptr;
    THttpCancelPtr ScopeCancel;  // the caller's scope's token, besides the request's
    QByteArray Answer;
    bool TooLarge = false;
    // Set when the connection (and TLS) stands and the request is about to
    // be written.
    std::atomic<bool> Leaving{false};
    int Status = 0;
    CURLcode Code = CURLE_OK;
    bool Cancelled = false;
    bool ConnectTimedOut = false;
    bool ResponseTimedOut = false;
    // The option the library did not take; the call never started.
    const char* RefusedOption = nullptr;
};

std::mutex RefusedMutex;
QByteArray RefusedOptionForTests;

bool RefusedForTests(const char* name)
{
    const std::lock_guard lock(RefusedMutex);
    return !RefusedOptionForTests.isEmpty() && RefusedOptionForTests == name;
}

size_t WriteAnswer(char* data, size_t size, size_t count, void* user)
{
    auto* call = static_cast<TCall*>(user);
    const size_t bytes = size * count;
    if (call->Answer.size() + qint64(bytes) > call->Request->MaxAnswerBytes) {
        call->TooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    call->Answer.append(data, qsizetype(bytes));
    return bytes;
}

int RequestLeaving(void* user, char*, char*, int, int)
{
    static_cast<TCall*>(user)->Leaving = true;
    return CURL_PREREQFUNC_OK;
}

// The system's trusted certificates, read once per program: decoding the
// whole bundle for every call would cost each call far more than its
// handshake.
const std::vector<X509*>& SystemCertificates()
{
    // Kept for the program's lifetime (never freed on purpose).
    static const std::vector<X509*>* certificates = [] {
        auto* list = new std::vector<X509*>;
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const char* file = info && info->cainfo ? info->cainfo : X509_get_default_cert_file();
        if (BIO* bio = BIO_new_file(file, "r")) {
            while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
                list->push_back(x);
            BIO_free(bio);
        }
        ERR_clear_error();  // the end of the file reads as an error
        return list;
    }();
    return *certificates;
}

std::mutex SharedCaMutex;
QList<QSslCertificate> SharedCa;

void AddCertificates(X509_STORE* store, const QList<QSslCertificate>& certificates)
{
    for (const QSslCertificate& certificate : certificates) {
        const QByteArray pem = certificate.toPem();
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        if (!bio)
            continue;
        if (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store, x);
            X509_free(x);
        }
        BIO_free(bio);
    }
}

// The handshake's store: the system's certificates, the shared ones and the
// extra ones the caller trusts, with the verification settings curl gave
// the store it replaces.
CURLcode PrepareTrust(CURL*, void* sslContext, void* user)
{
    const auto* call = static_cast<const TCall*>(user);
    auto* context = static_cast<SSL_CTX*>(sslContext);
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return CURLE_OUT_OF_MEMORY;
    if (X509_STORE* old = SSL_CTX_get_cert_store(context))
        X509_VERIFY_PARAM_inherit(X509_STORE_get0_param(store), X509_STORE_get0_param(old));
    for (X509* x : SystemCertificates())
        X509_STORE_add_cert(store, x);
    QList<QSslCertificate> shared;
    {
        const std::lock_guard lock(SharedCaMutex);
        shared = SharedCa;
    }
    AddCertificates(store, shared);
    AddCertificates(store, call->Request->ExtraCaCertificates);
    ERR_clear_error();  // a certificate already in the store is no failure
    SSL_CTX_set_cert_store(context, store);
    return CURLE_OK;
}

// Loopback never goes through a proxy; any other address follows the
// environment's proxy settings as the office set them.
QByteArray NoProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

void Perform(TCall& call)
{
    const THttpPostRequest& request = *call.Request;
    InitCurlOnce();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        call.Code = CURLE_OUT_OF_MEMORY;
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        return;
    }
    const QByteArray url = request.Url.toUtf8();
    const QByteArray noProxy = NoProxyList();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.Headers)
        headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
    // The body goes with the request itself, never after a wait for "100
    // Continue".
    headers = curl_slist_append(headers, "Expect:");

    // Every option is checked: one the library does not take (an older or
    // differently built libcurl) would leave a call without its protocol
    // limit, its certificate check, its time bounds or its size limit, so
    // the call is refused before anything leaves.
    const auto set = [&](CURLoption option, const char* name, auto value) {
        if (call.RefusedOption)
            return;
        const CURLcode code = RefusedForTests(name) ? CURLE_UNKNOWN_OPTION : curl_easy_setopt(easy, option, value);
        if (code != CURLE_OK) {
            call.RefusedOption = name;
            call.Code = code;
        }
    };
#define PELVO_SET(option, value) set(option, #option, value)
    PELVO_SET(CURLOPT_URL, url.constData());
    PELVO_SET(CURLOPT_PROTOCOLS_STR, "http,https");
    PELVO_SET(CURLOPT_NOSIGNAL, 1L);
    PELVO_SET(CURLOPT_POST, 1L);
    PELVO_SET(CURLOPT_POSTFIELDS, request.Body.constData());
    PELVO_SET(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body.size()));
    PELVO_SET(CURLOPT_HTTPHEADER, headers);
    PELVO_SET(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (!request.UserAgent.isEmpty())
        PELVO_SET(CURLOPT_USERAGENT, request.UserAgent.constData());
    PELVO_SET(CURLOPT_FOLLOWLOCATION, 0L);
    // A connection of its own, closed after the answer: nothing is reused,
    // so nothing is ever sent again on a fresh one.
    PELVO_SET(CURLOPT_FRESH_CONNECT, 1L);
    PELVO_SET(CURLOPT_FORBID_REUSE, 1L);
    PELVO_SET(CURLOPT_NOPROXY, noProxy.constData());
    PELVO_SET(CURLOPT_SSL_VERIFYPEER, 1L);
    PELVO_SET(CURLOPT_SSL_VERIFYHOST, 2L);
    // The store comes from PrepareTrust, not from curl reading the bundle.
    PELVO_SET(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    PELVO_SET(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    PELVO_SET(CURLOPT_SSL_CTX_FUNCTION, &PrepareTrust);
    PELVO_SET(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&call));
    PELVO_SET(CURLOPT_CONNECTTIMEOUT_MS, long(request.ConnectTimeoutMs));
    // The whole call's bound; the loop below names which part ran out.
    PELVO_SET(CURLOPT_TIMEOUT_MS, long(request.ConnectTimeoutMs) + long(request.ResponseTimeoutMs));
    PELVO_SET(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.MaxAnswerBytes));
    PELVO_SET(CURLOPT_WRITEFUNCTION, &WriteAnswer);
    PELVO_SET(CURLOPT_WRITEDATA, static_cast<void*>(&call));
    PELVO_SET(CURLOPT_PREREQFUNCTION, &RequestLeaving);
    PELVO_SET(CURLOPT_PREREQDATA, static_cast<void*>(&call));
#undef PELVO_SET
    if (call.RefusedOption) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        return;
    }

    // The system's certificates are read before the clock starts: reading
    // them is no part of the connection's time.
    if (request.Url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive))
        SystemCertificates();
    curl_multi_add_handle(multi, easy);
    const TClock::time_point start = TClock::now();
    const TClock::time_point connectDeadline = start + std::chrono::milliseconds(request.ConnectTimeoutMs);
    TClock::time_point responseDeadline{};
    bool done = false;
    while (!done) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                call.Code = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        const TClock::time_point now = TClock::now();
        if (call.Leaving && responseDeadline == TClock::time_point{})
            responseDeadline = now + std::chrono::milliseconds(request.ResponseTimeoutMs);
        if ((request.Cancel && request.Cancel->IsCancelled()) || (call.ScopeCancel && call.ScopeCancel->IsCancelled())) {
            call.Cancelled = true;
            break;
        }
        if (!call.Leaving && now >= connectDeadline) {
            call.ConnectTimedOut = true;
            break;
        }
        if (call.Leaving && now >= responseDeadline) {
            call.ResponseTimedOut = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, PollMs, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    call.Status = int(status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
}

QString HostOf(const QString& url) { return QUrl(url).host(); }

EHttpTransportError Failure(const TCall& call)
{
    const THttpPostRequest& request = *call.Request;
    const bool sent = call.Leaving;
    const auto error = [&](THttpFailure failure, const QString& text) {
        return EHttpTransportError(text, failure, sent, call.Answer);
    };
    if (call.RefusedOption)
        return error(THttpFailure::hfSetup,
                     QStringLiteral("biblioteka połączeń libcurl nie przyjęła ustawienia %1, od którego zależy "
                                    "bezpieczeństwo połączenia (kod %2: %3), więc połączenia nie nawiązano - program "
                                    "wymaga libcurl w wersji 7.85 lub nowszej, zbudowanej z OpenSSL")
                         .arg(QString::fromLatin1(call.RefusedOption))
                         .arg(int(call.Code))
                         .arg(QString::fromUtf8(curl_easy_strerror(call.Code))));
    if (call.Cancelled)
        return error(THttpFailure::hfCancelled, QStringLiteral("połączenie przerwano na życzenie użytkownika"));
    if (call.TooLarge || call.Code == CURLE_FILESIZE_EXCEEDED)
        return error(THttpFailure::hfTooLarge,
                     QStringLiteral("odpowiedź serwera jest większa niż dopuszczalne %1 MB - przerwano jej odbiór")
                         .arg(qMax<qint64>(1, request.MaxAnswerBytes / (1024 * 1024))));
    if (call.ConnectTimedOut || (call.Code == CURLE_OPERATION_TIMEDOUT && !sent))
        return error(THttpFailure::hfConnectTimeout, QStringLiteral("upłynął czas oczekiwania na połączenie (%1)")
                                                         .arg(HttpDurationText(request.ConnectTimeoutMs)));
    if (call.ResponseTimedOut || call.Code == CURLE_OPERATION_TIMEDOUT)
        return error(THttpFailure::hfResponseTimeout, QStringLiteral("upłynął czas oczekiwania na odpowiedź (%1)")
                                                          .arg(HttpDurationText(request.ResponseTimeoutMs)));
    const QString host = HostOf(request.Url);
    switch (call.Code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return error(THttpFailure::hfResolve,
                     QStringLiteral("nie odnaleziono w sieci adresu serwera %1 (sprawdź adres w ustawieniach i "
                                    "połączenie z internetem)")
                         .arg(host));
    case CURLE_COULDNT_CONNECT:
        return error(THttpFailure::hfRefused,
                     QStringLiteral("serwer %1 odmówił połączenia albo jest nieosiągalny").arg(host));
    case CURLE_PEER_FAILED_VERIFICATION:
        return error(THttpFailure::hfTlsUntrusted,
                     QStringLiteral("certyfikat serwera %1 nie jest zaufany - połączenie mogło zostać przechwycone, "
                                    "np. przez serwer pośredniczący (proxy) sieci firmowej, który sprawdza ruch "
                                    "szyfrowany; poproś administratora sieci o wyłączenie tego adresu z kontroli")
                         .arg(host));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return error(THttpFailure::hfTls,
                     QStringLiteral("nie udało się nawiązać bezpiecznego połączenia (TLS) z serwerem %1").arg(host));
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return error(THttpFailure::hfClosed,
                     QStringLiteral("serwer %1 zamknął połączenie przed przesłaniem całej odpowiedzi").arg(host));
    default:
        return error(THttpFailure::hfOther,
                     QStringLiteral("nieoczekiwany błąd połączenia z serwerem %1 (kod %2: %3)")
                         .arg(host)
                         .arg(int(call.Code))
                         .arg(QString::fromUtf8(curl_easy_strerror(call.Code))));
    }
}

bool OnUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

void SetHttpOptionRefusedForTests(const QByteArray& optionName)
{
    const std::lock_guard lock(RefusedMutex);
    RefusedOptionForTests = optionName;
}

void SetHttpSharedCaCertificates(const QList<QSslCertificate>& certificates)
{
    const std::lock_guard lock(SharedCaMutex);
    SharedCa = certificates;
}

THttpCancelScope::THttpCancelScope(THttpCancelPtr cancel) : FPrevious(std::move(ScopeCancel))
{
    ScopeCancel = std::move(cancel);
}

THttpCancelScope::~THttpCancelScope() { ScopeCancel = std::move(FPrevious); }

THttpPostResult HttpPost(const THttpPostRequest& request)
{
    TCall call;
    call.Request = &request;
    call.ScopeCancel = ScopeCancel;
    if (OnUserInterfaceThread()) {
        // A call started from the loop of one that waits would hold that one
        // until it ends, and find its window in a state its command left.
        if (UiCallWaiting)
            throw EHttpTransportError(QStringLiteral("program czeka już na odpowiedź innego serwera - poczekaj na jej "
                                                     "koniec albo przerwij tamto połączenie przyciskiem „Przerwij”"),
                                      THttpFailure::hfBusy, false);
        UiCallWaiting = true;
        const auto waited = qScopeGuard([] { UiCallWaiting = false; });
        QEventLoop loop;
        std::thread worker([&call, &loop] {
            Perform(call);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    } else {
        Perform(call);
    }
    if (call.RefusedOption || call.Cancelled || call.TooLarge || call.ConnectTimedOut || call.ResponseTimedOut || call.Code != CURLE_OK)
        throw Failure(call);
    THttpPostResult result;
    result.Status = call.Status;
    result.Body = std::move(call.Answer);
    return result;
}
