/*
 * Finds certificates on smart cards and USB tokens through a PKCS#11 module and signs with their
 * keys. Listing and signing both take the module lock and get the function table from
 * LoadedModule, which loads the module on first use and again when the configured path changes.
 * Listing asks for no PIN and turns module and token failures into log warnings, while signing
 * throws them. To sign, the token is found again by label and serial number, then come the
 * session, the login, the search for the private key by CKA_ID and the signature.
 */
#include "platform/uKsefPkcs11.h"

#include "base/uLog.h"
#include "platform/uSettingsStore.h"

#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <p11-kit/pkcs11.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <memory>
#include <vector>

namespace {

const QString ModuleKey = QStringLiteral("Podpis/ModulPkcs11");
const QString DefaultModule = QStringLiteral("p11-kit-proxy.so");

// The loaded module. The library stays mapped after C_Finalize: modules
// start threads and register exit handlers of their own, and unmapping them
// under those is not safe; loading it again finds it still there.
struct TModule {
    QString Path;
    CK_FUNCTION_LIST_PTR Functions = nullptr;
    bool OwnsInitialize = false;  // false when another part of the process had initialised it
};

// Guards the module and the set of reported failures. The mutex is not recursive: LoadedModule and
// FinalizeLocked expect the caller to hold it and must not take it themselves.
QMutex& ModuleLock()
{
    static QMutex lock;
    return lock;
}

TModule& Module()
{
    static TModule module;
    return module;
}

// Each failure of loading a module is logged once, not at every listing.
QSet<QString>& ReportedFailures()
{
    static QSet<QString> reported;
    return reported;
}

// When set, RSA signing uses CKM_RSA_PKCS even on a token that offers CKM_SHA256_RSA_PKCS. ECDSA
// signing ignores it.
bool& RawRsaOnly()
{
    static bool rawOnly = false;
    return rawOnly;
}

// Ends the current module and forgets it; the caller holds ModuleLock. C_Finalize is skipped when
// another part of the process initialised the module, because it would end that part's sessions
// too. With the state reset, a second call does nothing and the next LoadedModule starts from the
// beginning.
void FinalizeLocked()
{
    TModule& m = Module();
    if (m.Functions && m.OwnsInitialize)
        m.Functions->C_Finalize(nullptr);
    m = TModule();
}

void FinalizeAtExit()
{
    QMutexLocker lock(&ModuleLock());
    FinalizeLocked();
}

// Gives the constant's name for the codes in the table and otherwise upper-case hex padded to
// eight digits: CKR_PIN_INCORRECT (0xA0) is not in the table and would read 0x000000A0.
QString ReturnCodeText(CK_RV rv)
{
    static const QList<QPair<CK_RV, const char*>> names = {
        {CKR_GENERAL_ERROR, "CKR_GENERAL_ERROR"},
        {CKR_ARGUMENTS_BAD, "CKR_ARGUMENTS_BAD"},
        {CKR_DEVICE_ERROR, "CKR_DEVICE_ERROR"},
        {CKR_DEVICE_MEMORY, "CKR_DEVICE_MEMORY"},
        {CKR_DEVICE_REMOVED, "CKR_DEVICE_REMOVED"},
        {CKR_FUNCTION_FAILED, "CKR_FUNCTION_FAILED"},
        {CKR_KEY_HANDLE_INVALID, "CKR_KEY_HANDLE_INVALID"},
        {CKR_KEY_TYPE_INCONSISTENT, "CKR_KEY_TYPE_INCONSISTENT"},
        {CKR_KEY_FUNCTION_NOT_PERMITTED, "CKR_KEY_FUNCTION_NOT_PERMITTED"},
        {CKR_MECHANISM_INVALID, "CKR_MECHANISM_INVALID"},
        {CKR_SESSION_HANDLE_INVALID, "CKR_SESSION_HANDLE_INVALID"},
        {CKR_SLOT_ID_INVALID, "CKR_SLOT_ID_INVALID"},
        {CKR_TOKEN_NOT_PRESENT, "CKR_TOKEN_NOT_PRESENT"},
        {CKR_TOKEN_NOT_RECOGNIZED, "CKR_TOKEN_NOT_RECOGNIZED"},
        {CKR_USER_NOT_LOGGED_IN, "CKR_USER_NOT_LOGGED_IN"},
        {CKR_CRYPTOKI_NOT_INITIALIZED, "CKR_CRYPTOKI_NOT_INITIALIZED"},
    };
    for (const auto& [code, name] : names)
        if (code == rv)
            return QString::fromLatin1(name);
    return QStringLiteral("0x") + QString::number(qulonglong(rv), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// Groups the codes that can follow from pulling the token out, so the user is told to insert it
// again instead of being shown a return code. Session and slot codes belong here because those
// handles can stop being valid together with the token.
bool IsRemoval(CK_RV rv)
{
    return rv == CKR_TOKEN_NOT_PRESENT || rv == CKR_DEVICE_REMOVED || rv == CKR_SESSION_HANDLE_INVALID ||
           rv == CKR_SESSION_CLOSED || rv == CKR_SLOT_ID_INVALID || rv == CKR_TOKEN_NOT_RECOGNIZED;
}

// A refusal of the module that none of the particular messages describes.
[[noreturn]] void Fail(CK_RV rv, const QString& step)
{
    throw EKsefCertificate(QStringLiteral("Moduł kart i tokenów (PKCS#11) odmówił operacji „%1” (kod %2). Sprawdź, "
                                          "czy karta jest w czytniku i czy jej oprogramowanie działa, i spróbuj "
                                          "ponownie.")
                               .arg(step, ReturnCodeText(rv)));
}

void Check(CK_RV rv, const char* step)
{
    if (rv != CKR_OK)
        Fail(rv, QString::fromLatin1(step));
}

// The loaded and initialised module of the current setting; null with
// `error` when it cannot be loaded.
CK_FUNCTION_LIST_PTR LoadedModule(QString& error)
{
    const QString path = Pkcs11ModulePath();
    TModule& m = Module();
    // The cached table is good only for the path it came from. On a different path the old module
    // is finalized before the new one is loaded, so at most one is in use.
    if (m.Functions && m.Path == path)
        return m.Functions;
    FinalizeLocked();
    // QLibrary's destructor does not unload the library, so the function table stays valid after
    // this local object is gone.
    QLibrary library(path);
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(library.resolve("C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR functions = nullptr;
    if (!getFunctionList || getFunctionList(&functions) != CKR_OK || !functions) {
        error = QStringLiteral("brak funkcji C_GetFunctionList");
        return nullptr;
    }
    // No mutex callbacks are supplied; the flag lets the module use the operating system's own
    // locks when several threads call it.
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = functions->C_Initialize(&args);
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        error = QStringLiteral("C_Initialize zwróciło %1").arg(ReturnCodeText(rv));
        return nullptr;
    }
    // Recorded only after each step has succeeded. An earlier return leaves Module() empty, so the
    // next call tries to load again.
    m.Path = path;
    m.Functions = functions;
    m.OwnsInitialize = rv == CKR_OK;
    // Registered after the module's own exit handlers, so it runs before them.
    static bool atExitRegistered = false;
    // The statics of ModuleLock and Module were created before this registration, so they still
    // exist when the handler runs at exit.
    if (!atExitRegistered && std::atexit(FinalizeAtExit) == 0)
        atExitRegistered = true;
    return functions;
}

// PKCS#11 text fields have a fixed width, are padded with blanks and have no terminating zero, so
// the size must be given. A 32-byte label of "Karta" and 27 blanks gives "Karta". SlotOf compares
// with names trimmed in the same way.
QString PaddedText(const CK_UTF8CHAR* text, int size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text), size).trimmed();
}

// Logs out and closes the session on every way out, exceptions included. LoggedIn may be set only
// when this session made the login, because a logout ends the login for all of the application's
// sessions on the token. F must be set before Handle or LoggedIn, and copying is barred because
// two owners would close one handle twice.
struct TSession {
    CK_FUNCTION_LIST_PTR F = nullptr;
    CK_SESSION_HANDLE Handle = CK_INVALID_HANDLE;
    bool LoggedIn = false;
    TSession() = default;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    ~TSession()
    {
        if (LoggedIn)
            F->C_Logout(Handle);
        if (Handle != CK_INVALID_HANDLE)
            F->C_CloseSession(Handle);
    }
};

// Asks for the number of slots and then for the slots. If a token disappears between the two
// calls, the vector is cut to what the second one wrote; if one appears and the buffer is too
// small, the module returns an error and Check throws.
std::vector<CK_SLOT_ID> SlotsWithToken(CK_FUNCTION_LIST_PTR f)
{
    CK_ULONG count = 0;
    Check(f->C_GetSlotList(CK_TRUE, nullptr, &count), "C_GetSlotList");
    std::vector<CK_SLOT_ID> slotIds(count);
    if (count > 0)
        Check(f->C_GetSlotList(CK_TRUE, slotIds.data(), &count), "C_GetSlotList");
    slotIds.resize(count);
    return slotIds;
}

// Returns the handles of one object class, limited to one CKA_ID when id is not null. Handles come
// in batches of 16: 20 matches take a batch of 16, a batch of 4 and an empty one that ends the
// loop.
QList<CK_OBJECT_HANDLE> FindObjects(CK_FUNCTION_LIST_PTR f, CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass,
                                    const QByteArray* id)
{
    std::vector<CK_ATTRIBUTE> query{{CKA_CLASS, &objectClass, sizeof objectClass}};
    CK_CERTIFICATE_TYPE x509 = CKC_X_509;
    if (objectClass == CKO_CERTIFICATE)
        query.push_back({CKA_CERTIFICATE_TYPE, &x509, sizeof x509});
    if (id)
        query.push_back({CKA_ID, const_cast<char*>(id->constData()), CK_ULONG(id->size())});
    Check(f->C_FindObjectsInit(session, query.data(), CK_ULONG(query.size())), "C_FindObjectsInit");
    QList<CK_OBJECT_HANDLE> found;
    CK_OBJECT_HANDLE batch[16];
    CK_ULONG count = 0;
    CK_RV rv;
    while ((rv = f->C_FindObjects(session, batch, 16, &count)) == CKR_OK && count > 0)
        for (CK_ULONG i = 0; i < count; ++i)
            found.append(batch[i]);
    // A session runs one search at a time, so this one is closed before Check can throw; left
    // open, it would make the next C_FindObjectsInit in the session fail.
    f->C_FindObjectsFinal(session);
    Check(rv, "C_FindObjects");
    return found;
}

// Reads an attribute in two calls, the first for its length and the second for its bytes. An
// attribute that is absent, withheld or unreadable gives an empty array, the same as an empty
// value, and ListToken skips the object in each of these cases.
QByteArray AttributeBytes(CK_FUNCTION_LIST_PTR f, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                          CK_ATTRIBUTE_TYPE type)
{
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return {};
    QByteArray value(qsizetype(attribute.ulValueLen), '\0');
    attribute.pValue = value.data();
    if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK)
        return {};
    value.truncate(qsizetype(attribute.ulValueLen));
    return value;
}

// The certificates of one token that have a key with the same CKA_ID. Before
// the login most tokens hide their private keys; the public key of the pair,
// which stays visible, then shows that the key is there. The identifiers of
// the keys are read first, so that a token of many certificates without keys
// (the system's trust anchors behind the p11-kit proxy) costs two searches.
void ListToken(CK_FUNCTION_LIST_PTR f, CK_SLOT_ID slot, const QSet<QString>& known, TKsefCertificates& list)
{
    CK_TOKEN_INFO token{};
    Check(f->C_GetTokenInfo(slot, &token), "C_GetTokenInfo");
    const QString label = PaddedText(token.label, sizeof token.label);
    const QString serial = PaddedText(token.serialNumber, sizeof token.serialNumber);
    TSession session;
    session.F = f;
    // A read-only session without a login is enough to see public objects, so listing never needs
    // a PIN.
    Check(f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session.Handle), "C_OpenSession");
    QSet<QByteArray> keyIds;
    for (CK_OBJECT_CLASS keyClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY})
        for (CK_OBJECT_HANDLE key : FindObjects(f, session.Handle, keyClass, nullptr))
            if (const QByteArray id = AttributeBytes(f, session.Handle, key, CKA_ID); !id.isEmpty())
                keyIds.insert(id);
    if (keyIds.isEmpty())
        return;
    for (CK_OBJECT_HANDLE object : FindObjects(f, session.Handle, CKO_CERTIFICATE, nullptr)) {
        const QByteArray id = AttributeBytes(f, session.Handle, object, CKA_ID);
        // An empty CKA_ID cannot pair a certificate with a key, and stored in TokenObjectId it
        // would make IsTokenCertificate answer false.
        if (id.isEmpty() || !keyIds.contains(id))
            continue;
        const QByteArray der = AttributeBytes(f, session.Handle, object, CKA_VALUE);
        if (der.isEmpty())
            continue;
        TKsefCertificateInfo info;
        try {
            info = CertificateInfo(der);
        } catch (const EKsefCertificate&) {
            LogWarning(QStringLiteral("Na karcie lub tokenie „%1” jest obiekt certyfikatu, który nie jest "
                                      "certyfikatem X.509; pominięto go.")
                           .arg(label));
            continue;
        }
        // known holds the thumbprints from earlier slots, so a certificate present on two tokens
        // is listed for the first one only.
        if (info.KeyAlgorithm == kkaUnknown || known.contains(info.Thumbprint))
            continue;
        // The public key alone may have led here, so this is presumed. SignSha256OnToken reports a
        // missing private key after the login.
        info.HasPrivateKey = true;
        info.TokenLabel = label;
        info.TokenSerial = serial;
        info.TokenObjectId = id;
        list.append(info);
    }
}

// The slot that holds the certificate's token now, or nothing.
std::optional<CK_SLOT_ID> SlotOf(CK_FUNCTION_LIST_PTR f, const TKsefCertificateInfo& certificate)
{
    for (CK_SLOT_ID slot : SlotsWithToken(f)) {
        CK_TOKEN_INFO token{};
        // One slot that does not answer must not hide the token in another, so it is passed over.
        if (f->C_GetTokenInfo(slot, &token) != CKR_OK)
            continue;
        // Slot numbers may change when a reader is reconnected, so the certificate carries the
        // token's label and serial number instead, and both must match.
        if (PaddedText(token.label, sizeof token.label) == certificate.TokenLabel &&
            PaddedText(token.serialNumber, sizeof token.serialNumber) == certificate.TokenSerial)
            return slot;
    }
    return std::nullopt;
}

// Also false when the list cannot be read; RSA signing then falls back to CKM_RSA_PKCS instead of
// failing.
bool HasMechanism(CK_FUNCTION_LIST_PTR f, CK_SLOT_ID slot, CK_MECHANISM_TYPE wanted)
{
    CK_ULONG count = 0;
    if (f->C_GetMechanismList(slot, nullptr, &count) != CKR_OK)
        return false;
    std::vector<CK_MECHANISM_TYPE> mechanisms(count);
    if (count == 0 || f->C_GetMechanismList(slot, mechanisms.data(), &count) != CKR_OK)
        return false;
    mechanisms.resize(count);
    return std::find(mechanisms.begin(), mechanisms.end(), wanted) != mechanisms.end();
}

[[noreturn]] void FailRemoved(const TKsefCertificateInfo& c)
{
    throw EKsefCertificate(QStringLiteral("Karta lub token „%1” z certyfikatem %2 został wyjęty z czytnika albo nie "
                                          "odpowiada. Włóż go ponownie i podpisz dokument jeszcze raz.")
                               .arg(c.TokenLabel, c.DisplayName));
}

[[noreturn]] void FailLocked(const TKsefCertificateInfo& c)
{
    throw EKsefCertificate(QStringLiteral("PIN karty lub tokenu „%1” jest zablokowany. Odblokuj go kodem PUK w "
                                          "programie producenta karty i podpisz dokument ponownie.")
                               .arg(c.TokenLabel));
}

// A wrong PIN, with what the token tells of the tries that remain.
[[noreturn]] void FailWrongPin(CK_FUNCTION_LIST_PTR f, CK_SLOT_ID slot, const TKsefCertificateInfo& c)
{
    // The flags are read again after the refused login, because that attempt may have changed
    // them. If they cannot be read, the message just asks for the PIN again.
    CK_TOKEN_INFO token{};
    const CK_FLAGS flags = f->C_GetTokenInfo(slot, &token) == CKR_OK ? token.flags : 0;
    if (flags & CKF_USER_PIN_LOCKED)
        throw EKsefCertificate(QStringLiteral("Nieprawidłowy PIN karty lub tokenu „%1”. To była ostatnia próba: PIN "
                                              "został zablokowany - odblokuj go kodem PUK w programie producenta karty.")
                                   .arg(c.TokenLabel));
    QString tries = QStringLiteral(" Wpisz PIN ponownie.");
    // Tested before CKF_USER_PIN_COUNT_LOW because a token can set both flags, and the stronger
    // warning has to win.
    if (flags & CKF_USER_PIN_FINAL_TRY)
        tries = QStringLiteral(" Została ostatnia próba - kolejny błędny PIN zablokuje kartę.");
    else if (flags & CKF_USER_PIN_COUNT_LOW)
        tries = QStringLiteral(" Zostało niewiele prób przed zablokowaniem PIN-u - sprawdź go, zanim wpiszesz ponownie.");
    throw EKsefCertificate(QStringLiteral("Nieprawidłowy PIN karty lub tokenu „%1” - dokument nie został podpisany.")
                               .arg(c.TokenLabel) +
                           tries);
}

// Clears the PIN's bytes on every way out.
struct TWipe {
    // A reference, so bytes put into the array later are wiped too. The array must be declared
    // before its TWipe, to be still alive when the destructor runs.
    QByteArray& Bytes;
    ~TWipe() { Bytes.fill('\0'); }
};

// The DER prefix of a DigestInfo of SHA-256, which CKM_RSA_PKCS leaves to
// the caller.
const QByteArray Sha256DigestInfoPrefix = QByteArray::fromHex("3031300d060960864801650304020105000420");

}  // namespace

// A missing or blank setting selects the p11-kit proxy, which presents the modules configured in
// the system as one.
QString Pkcs11ModulePath()
{
    const QString path = Platform::UserSettings()->value(ModuleKey).toString().trimmed();
    return path.isEmpty() ? DefaultModule : path;
}

// A blank path removes the key, so the default applies again. The module in use is left alone
// here; the next LoadedModule sees the changed path and switches.
void SetPkcs11ModulePath(const QString& path)
{
    auto settings = Platform::UserSettings();
    if (path.trimmed().isEmpty())
        settings->remove(ModuleKey);
    else
        settings->setValue(ModuleKey, path.trimmed());
}

// Makes the next listing or signature load and initialise the module anew. Clearing the reported
// failures lets a module that still does not load be logged once more.
void ResetPkcs11Module()
{
    QMutexLocker lock(&ModuleLock());
    FinalizeLocked();
    ReportedFailures().clear();
}

void SetPkcs11RawRsaOnly(bool rawOnly) { RawRsaOnly() = rawOnly; }

// Holds because ListToken never lists a certificate with an empty CKA_ID and the field stays empty
// for files.
bool IsTokenCertificate(const TKsefCertificateInfo& certificate) { return !certificate.TokenObjectId.isEmpty(); }

QString CertificateKeyLocation(const TKsefCertificateInfo& certificate)
{
    if (IsTokenCertificate(certificate))
        return QStringLiteral("karta/token: %1").arg(certificate.TokenLabel);
    return certificate.KeyFile;
}

TKsefCertificates ListTokenCertificates()
{
    QMutexLocker lock(&ModuleLock());
    TKsefCertificates list;
    QString error;
    CK_FUNCTION_LIST_PTR f = LoadedModule(error);
    if (!f) {
        const QString path = Pkcs11ModulePath();
        // Keyed by path, so changing the setting to another module that does not load gives a new
        // warning.
        if (!ReportedFailures().contains(path)) {
            ReportedFailures().insert(path);
            LogWarning(QStringLiteral("Nie wczytano modułu PKCS#11 %1 (%2) - certyfikaty z kart i tokenów nie są "
                                      "widoczne. Sprawdź ustawienie modułu albo instalację oprogramowania karty.")
                           .arg(path, error));
        }
        return list;
    }
    std::vector<CK_SLOT_ID> slotIds;
    try {
        slotIds = SlotsWithToken(f);
    } catch (const EKsefCertificate& e) {
        LogWarning(QStringLiteral("Nie odczytano czytników kart i tokenów: %1").arg(e.message()));
        return list;
    }
    QSet<QString> known;
    for (CK_SLOT_ID slot : slotIds) {
        try {
            // A separate list for each token: if ListToken throws halfway, nothing of that token
            // is added and the certificates of earlier slots stay.
            TKsefCertificates found;
            ListToken(f, slot, known, found);
            for (const TKsefCertificateInfo& info : found)
                known.insert(info.Thumbprint);
            list.append(found);
        } catch (const EKsefCertificate& e) {
            LogWarning(QStringLiteral("Pominięto kartę lub token w gnieździe %1: %2").arg(qulonglong(slot)).arg(e.message()));
        }
    }
    return list;
}

// Takes the data itself, not its digest; the hashing is done here or by the token, depending on
// the mechanism. The certificate, the module and the token are checked before the PIN is asked, so
// the user does not type it in vain. The session is declared after the lock and so destroyed
// before it, which keeps the logout and the closing under the lock.
QByteArray SignSha256OnToken(const TKsefCertificateInfo& certificate, const TKsefPasswordFunc& askPin,
                             const QByteArray& data)
{
    if (!IsTokenCertificate(certificate))
        throw EKsefCertificate(QStringLiteral("Certyfikat %1 nie jest zapisany na karcie ani tokenie.").arg(certificate.DisplayName));
    if (certificate.KeyAlgorithm != kkaRsa && certificate.KeyAlgorithm != kkaEcdsa)
        throw EKsefCertificate(QStringLiteral("Nieobsługiwany algorytm klucza certyfikatu - wymagany RSA lub ECDSA."));
    QMutexLocker lock(&ModuleLock());
    QString error;
    CK_FUNCTION_LIST_PTR f = LoadedModule(error);
    if (!f)
        throw EKsefCertificate(QStringLiteral("Nie wczytano modułu PKCS#11 %1 obsługującego karty i tokeny (%2). Sprawdź "
                                              "ustawienie modułu albo instalację oprogramowania karty.")
                                   .arg(Pkcs11ModulePath(), error));
    std::optional<CK_SLOT_ID> slot = SlotOf(f, certificate);
    if (!slot)
        FailRemoved(certificate);
    CK_TOKEN_INFO token{};
    const CK_RV infoRv = f->C_GetTokenInfo(*slot, &token);
    if (IsRemoval(infoRv))
        FailRemoved(certificate);
    Check(infoRv, "C_GetTokenInfo");
    // Checked before the question, since a locked PIN would be refused whatever the user typed.
    if (token.flags & CKF_USER_PIN_LOCKED)
        FailLocked(certificate);
    // A reader with its own PIN pad takes the PIN itself.
    const bool pinPad = token.flags & CKF_PROTECTED_AUTHENTICATION_PATH;
    QByteArray secret;
    TWipe wipe{secret};
    if (!pinPad) {
        // The question may run an event loop: the module is not held while
        // the user types, and is looked up again afterwards.
        lock.unlock();
        QString pin;
        // A missing callback counts as a cancelled question.
        const bool given = askPin && askPin(certificate, pin);
        secret = pin.toUtf8();
        // The typed text is overwritten once its UTF-8 form exists and before the cancel exception
        // can leave; TWipe takes care of the UTF-8 copy.
        pin.fill(u'\0');
        if (!given)
            throw EKsefCancelled(QStringLiteral("Nie podpisano dokumentu: nie podano PIN-u karty lub tokenu „%1”.")
                                     .arg(certificate.TokenLabel));
        lock.relock();
        // While the lock was free, another thread could have changed or reset the module, and the
        // card could have moved to another reader. The function table and the slot from before the
        // question must not be used any more.
        f = LoadedModule(error);
        if (!f)
            FailRemoved(certificate);
        slot = SlotOf(f, certificate);
        if (!slot)
            FailRemoved(certificate);
    }

    TSession session;
    session.F = f;
    CK_RV rv = f->C_OpenSession(*slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session.Handle);
    if (rv != CKR_OK) {
        if (IsRemoval(rv))
            FailRemoved(certificate);
        Fail(rv, QStringLiteral("C_OpenSession"));
    }
    // On a reader with a PIN pad, a null PIN of length 0 tells the module to have it entered
    // there.
    rv = f->C_Login(session.Handle, CKU_USER, pinPad ? nullptr : reinterpret_cast<CK_UTF8CHAR_PTR>(secret.data()),
                    pinPad ? 0 : CK_ULONG(secret.size()));
    // Wiped right after its only use, not at the end of the function, so the PIN does not stay in
    // this buffer during the key search and the signature.
    secret.fill('\0');
    // If the application is already logged in to the token, signing goes on, but LoggedIn stays
    // false so that TSession does not end a login it did not make.
    session.LoggedIn = rv == CKR_OK;
    if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN) {
        // A PIN of a wrong length or with characters the token does not accept is reported like a
        // wrong one, together with the warning about remaining tries.
        if (rv == CKR_PIN_INCORRECT || rv == CKR_PIN_INVALID || rv == CKR_PIN_LEN_RANGE)
            FailWrongPin(f, *slot, certificate);
        if (rv == CKR_PIN_LOCKED)
            FailLocked(certificate);
        if (rv == CKR_FUNCTION_CANCELED)
            throw EKsefCancelled(QStringLiteral("Nie podpisano dokumentu: wpisywanie PIN-u na czytniku karty „%1” "
                                                "zostało przerwane.")
                                     .arg(certificate.TokenLabel));
        if (rv == CKR_USER_PIN_NOT_INITIALIZED)
            throw EKsefCertificate(QStringLiteral("Karta lub token „%1” nie ma jeszcze ustawionego PIN-u użytkownika. "
                                                  "Ustaw go w programie producenta karty.")
                                       .arg(certificate.TokenLabel));
        if (IsRemoval(rv))
            FailRemoved(certificate);
        Fail(rv, QStringLiteral("C_Login"));
    }

    QList<CK_OBJECT_HANDLE> keys;
    try {
        // Searched after the login, because tokens usually hide private keys before it. The CKA_ID
        // read at listing ties the key to the certificate.
        keys = FindObjects(f, session.Handle, CKO_PRIVATE_KEY, &certificate.TokenObjectId);
    } catch (const EKsefCertificate&) {
        // FindObjects reports each failure with the same general message, so the token is looked
        // for again to tell a removed card from another error.
        if (!SlotOf(f, certificate))
            FailRemoved(certificate);
        throw;
    }
    if (keys.isEmpty())
        throw EKsefCertificate(QStringLiteral("Na karcie lub tokenie „%1” nie ma klucza prywatnego certyfikatu %2. "
                                              "Wybierz inny certyfikat albo sprawdź kartę w programie producenta.")
                                   .arg(certificate.TokenLabel, certificate.DisplayName));

    // The starting choice is for ECDSA: CKM_ECDSA does no hashing, so it is given the 32-byte
    // digest. The RSA branch replaces the mechanism and adapts the input.
    CK_MECHANISM mechanism{CKM_ECDSA, nullptr, 0};
    QByteArray input = Sha256Bytes(data);
    if (certificate.KeyAlgorithm == kkaRsa) {
        if (!RawRsaOnly() && HasMechanism(f, *slot, CKM_SHA256_RSA_PKCS)) {
            mechanism.mechanism = CKM_SHA256_RSA_PKCS;
            // This mechanism hashes by itself and must get the whole data; given the digest, it
            // would sign a digest of the digest.
            input = data;
        } else {
            mechanism.mechanism = CKM_RSA_PKCS;
            // CKM_RSA_PKCS only pads and signs, so the input has to be the complete DigestInfo: 19
            // bytes of prefix and 32 of digest, 51 in all.
            input.prepend(Sha256DigestInfoPrefix);
        }
    }
    rv = f->C_SignInit(session.Handle, &mechanism, keys.first());
    if (IsRemoval(rv))
        FailRemoved(certificate);
    if (rv != CKR_OK)
        Fail(rv, QStringLiteral("C_SignInit"));
    auto* in = reinterpret_cast<CK_BYTE_PTR>(input.data());
    CK_ULONG length = 0;
    // A null buffer asks only for the length and leaves the signing operation open, so the second
    // C_Sign needs no new C_SignInit.
    rv = f->C_Sign(session.Handle, in, CK_ULONG(input.size()), nullptr, &length);
    QByteArray signature;
    if (rv == CKR_OK) {
        signature.resize(qsizetype(length));
        rv = f->C_Sign(session.Handle, in, CK_ULONG(input.size()), reinterpret_cast<CK_BYTE_PTR>(signature.data()),
                       &length);
    }
    if (IsRemoval(rv))
        FailRemoved(certificate);
    if (rv != CKR_OK)
        Fail(rv, QStringLiteral("C_Sign"));
    // The first length may be an upper bound; the second call sets the number of bytes really
    // written.
    signature.truncate(qsizetype(length));
    // PKCS#11 returns ECDSA as r followed by s in equal halves, the form IKsefSigner promises, so
    // nothing is converted. A P-256 key gives 64 bytes, 32 for each; an empty or odd length cannot
    // be split that way.
    if (certificate.KeyAlgorithm == kkaEcdsa && (signature.isEmpty() || signature.size() % 2 != 0))
        throw EKsefCertificate(QStringLiteral("Karta lub token „%1” zwrócił podpis ECDSA o nieprawidłowej długości (%2 "
                                              "bajtów).")
                                   .arg(certificate.TokenLabel)
                                   .arg(signature.size()));
    return signature;
}
