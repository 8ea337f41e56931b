/*
 * Signs through SignSha256OnToken against the fake module, once for each row of a table of token
 * states, and compares the message raised, the number of PIN questions and the sessions and logins
 * the module counted. The environment variables set here steer the module's answers, and its
 * counters come back through FakeP11Counters. Within a row the order matters: set the variables,
 * sign, then read the counters, because reading them also resets the module for the next row.
 */
#include "platform/uKsefPkcs11.h"
#include "platform/uSettingsStore.h"

#include <QLibrary>

#include <p11-kit/pkcs11.h>

#include <gtest/gtest.h>

namespace {

const QString Locked = QStringLiteral("PIN karty lub tokenu „Fałszywa” jest zablokowany. Odblokuj go kodem PUK w "
                                      "programie producenta karty i podpisz dokument ponownie.");
const QString WrongPin = QStringLiteral("Nieprawidłowy PIN karty lub tokenu „Fałszywa” - dokument nie został podpisany.");
const QString NoKey = QStringLiteral("Na karcie lub tokenie „Fałszywa” nie ma klucza prywatnego certyfikatu Jan "
                                     "Kowalski. Wybierz inny certyfikat albo sprawdź kartę w programie producenta.");

// The members stand in the order in which FakeP11Counters fills its array, since the test builds
// this struct from values[0] to values[4] by position.
struct TCounts {
    int Opened, Closed, LoggedIn, LoggedOut, NullPinLogins;
    bool operator==(const TCounts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TCounts;
// without it a failed comparison would print raw bytes.
void PrintTo(const TCounts& c, std::ostream* os)
{
    *os << "{otwarte " << c.Opened << ", zamknięte " << c.Closed << ", logowania " << c.LoggedIn << ", wylogowania "
        << c.LoggedOut << ", bez PIN-u " << c.NullPinLogins << "}";
}

}  // namespace

// The answers of a token to the login, each a message that says what to do;
// whatever happens, a session opened is closed and a login is logged out.
TEST(Pkcs11FakeToken, LoginAnswersBecomeMessagesAndSessionsAlwaysClose)
{
    Platform::UserSettings()->remove(QStringLiteral("Podpis"));
    ResetPkcs11Module();
    SetPkcs11ModulePath(QStringLiteral(PELVO_FAKE_PKCS11_MODULE));
    // The same path as the one given to SetPkcs11ModulePath, so the loader hands out one shared
    // image and the counters read here are those the signing code changed.
    QLibrary module(QStringLiteral(PELVO_FAKE_PKCS11_MODULE));
    auto counters = reinterpret_cast<void (*)(int*)>(module.resolve("FakeP11Counters"));
    ASSERT_TRUE(counters) << module.errorString().toStdString();

    // Label and serial match what the module's GetTokenInfo reports once its space padding is
    // trimmed. The module offers no objects, so a login that succeeds can end only in NoKey.
    TKsefCertificateInfo certificate;
    certificate.DisplayName = QStringLiteral("Jan Kowalski");
    certificate.KeyAlgorithm = kkaRsa;
    certificate.TokenLabel = QStringLiteral("Fałszywa");
    certificate.TokenSerial = QStringLiteral("1");
    certificate.TokenObjectId = "\x01";

    // FlagsAfter counts only once C_Login has failed. In the first row the token reports no extra
    // flags, refuses the PIN, then reports CKF_USER_PIN_FINAL_TRY, which adds the last-try warning
    // to the message.
    const struct {
        const char* Name;
        CK_FLAGS Flags;
        CK_FLAGS FlagsAfter;
        CK_RV LoginRv;
        int Asked;
        QString Message;
        TCounts Counts;
    } rows[] = {
        {"ostatnia próba", 0, CKF_USER_PIN_FINAL_TRY, CKR_PIN_INCORRECT, 1,
         WrongPin + QStringLiteral(" Została ostatnia próba - kolejny błędny PIN zablokuje kartę."), {1, 1, 0, 0, 0}},
        {"token nie mówi o próbach", 0, 0, CKR_PIN_INCORRECT, 1, WrongPin + QStringLiteral(" Wpisz PIN ponownie."),
         {1, 1, 0, 0, 0}},
        {"błędny PIN zablokował kartę", 0, CKF_USER_PIN_LOCKED, CKR_PIN_INCORRECT, 1,
         QStringLiteral("Nieprawidłowy PIN karty lub tokenu „Fałszywa”. To była ostatnia próba: PIN został "
                        "zablokowany - odblokuj go kodem PUK w programie producenta karty."),
         {1, 1, 0, 0, 0}},
        {"zablokowany przed pytaniem", CKF_USER_PIN_LOCKED, 0, CKR_OK, 0, Locked, {0, 0, 0, 0, 0}},
        {"C_Login: CKR_PIN_LOCKED", 0, 0, CKR_PIN_LOCKED, 1, Locked, {1, 1, 0, 0, 0}},
        {"karta wyjęta przy logowaniu", 0, 0, CKR_DEVICE_REMOVED, 1,
         QStringLiteral("Karta lub token „Fałszywa” z certyfikatem Jan Kowalski został wyjęty z czytnika albo nie "
                        "odpowiada. Włóż go ponownie i podpisz dokument jeszcze raz."),
         {1, 1, 0, 0, 0}},
        {"klawiatura czytnika, przerwano", CKF_PROTECTED_AUTHENTICATION_PATH, 0, CKR_FUNCTION_CANCELED, 0,
         QStringLiteral("anulowano: Nie podpisano dokumentu: wpisywanie PIN-u na czytniku karty „Fałszywa” zostało "
                        "przerwane."),
         {1, 1, 0, 0, 1}},
        {"klawiatura czytnika, brak klucza", CKF_PROTECTED_AUTHENTICATION_PATH, 0, CKR_OK, 0, NoKey, {1, 1, 1, 1, 1}},
        {"PIN dobry, brak klucza", 0, 0, CKR_OK, 1, NoKey, {1, 1, 1, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Written in decimal because the module parses base 10, and read by it at the time of the
        // call, so a change takes effect without reloading.
        qputenv("FAKE_P11_FLAGS", QByteArray::number(qulonglong(row.Flags)));
        qputenv("FAKE_P11_FLAGS_AFTER", QByteArray::number(qulonglong(row.FlagsAfter)));
        qputenv("FAKE_P11_LOGIN_RV", QByteArray::number(qulonglong(row.LoginRv)));
        int asked = 0;
        QString message;
        try {
            SignSha256OnToken(certificate,
                              [&](const TKsefCertificateInfo&, QString& pin) {
                                  ++asked;
                                  // The module never compares the PIN: LoginRv alone decides
                                  // whether it is accepted.
                                  pin = QStringLiteral("1234");
                                  return true;
                              },
                              "dane");
        } catch (const EKsefCancelled& e) {
            // The prefix shows which exception arrived; the text alone would not tell a
            // cancellation from a refusal.
            message = QStringLiteral("anulowano: ") + e.message();
        } catch (const EKsefCertificate& e) {
            message = e.message();
        }
        EXPECT_EQ(message, row.Message);
        EXPECT_EQ(asked, row.Asked);
        int values[5] = {};
        // Also clears LoginFailed; otherwise the next row would start with its FlagsAfter.
        counters(values);
        EXPECT_EQ((TCounts{values[0], values[1], values[2], values[3], values[4]}), row.Counts);
    }
    for (const char* name : {"FAKE_P11_FLAGS", "FAKE_P11_FLAGS_AFTER", "FAKE_P11_LOGIN_RV"})
        qunsetenv(name);
    ResetPkcs11Module();
    Platform::UserSettings()->remove(QStringLiteral("Podpis"));
}
