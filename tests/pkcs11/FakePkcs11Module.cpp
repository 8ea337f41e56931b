// A PKCS#11 module of one token with one RSA key, whose answers the tests
// choose through the environment, for the states SoftHSM never reaches
// (a PIN on its final try or locked, a PIN pad, a token pulled out during
// the login):
//   FAKE_P11_FLAGS        token flags before the login (decimal)
//   FAKE_P11_FLAGS_AFTER  token flags after a failed login
//   FAKE_P11_LOGIN_RV     what C_Login returns (decimal, 0 = CKR_OK)
// It counts what the caller opened and closed (FakeP11Counters).
#include <p11-kit/pkcs11.h>

#include <cstdlib>
#include <cstring>

namespace {

struct TCounters {
    int Opened = 0, Closed = 0, LoggedIn = 0, LoggedOut = 0, NullPinLogins = 0;
};
TCounters Counters;
bool LoginFailed = false;

CK_ULONG EnvNumber(const char* name, CK_ULONG fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? CK_ULONG(std::strtoul(text, nullptr, 10)) : fallback;
}

void Padded(CK_UTF8CHAR* field, size_t size, const char* text)
{
    std::memset(field, ' ', size);
    std::memcpy(field, text, std::strlen(text));
}

CK_RV Initialize(CK_VOID_PTR) { return CKR_OK; }
CK_RV Finalize(CK_VOID_PTR) { return CKR_OK; }

CK_RV GetSlotList(CK_BBOOL, CK_SLOT_ID_PTR list, CK_ULONG_PTR count)
{
    if (list && *count < 1)
        return CKR_BUFFER_TOO_SMALL;
    if (list)
        list[0] = 7;
    *count = 1;
    return CKR_OK;
}

CK_RV GetTokenInfo(CK_SLOT_ID, CK_TOKEN_INFO_PTR info)
{
    std::memset(info, 0, sizeof *info);
    Padded(info->label, sizeof info->label, "Fałszywa");
    Padded(info->serialNumber, sizeof info->serialNumber, "1");
    info->flags = CKF_TOKEN_INITIALIZED | CKF_LOGIN_REQUIRED | CKF_USER_PIN_INITIALIZED |
                  (LoginFailed ? EnvNumber("FAKE_P11_FLAGS_AFTER", 0) : EnvNumber("FAKE_P11_FLAGS", 0));
    return CKR_OK;
}

CK_RV OpenSession(CK_SLOT_ID, CK_FLAGS, CK_VOID_PTR, CK_NOTIFY, CK_SESSION_HANDLE_PTR session)
{
    ++Counters.Opened;
    *session = 1;
    return CKR_OK;
}

CK_RV CloseSession(CK_SESSION_HANDLE)
{
    ++Counters.Closed;
    return CKR_OK;
}

CK_RV Login(CK_SESSION_HANDLE, CK_USER_TYPE, CK_UTF8CHAR_PTR pin, CK_ULONG)
{
    if (!pin)
        ++Counters.NullPinLogins;
    const CK_RV rv = EnvNumber("FAKE_P11_LOGIN_RV", CKR_OK);
    if (rv == CKR_OK)
        ++Counters.LoggedIn;
    else
        LoginFailed = true;
    return rv;
}

CK_RV Logout(CK_SESSION_HANDLE)
{
    ++Counters.LoggedOut;
    return CKR_OK;
}

// No objects: a successful login finds no key.
CK_RV FindObjectsInit(CK_SESSION_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG) { return CKR_OK; }
CK_RV FindObjects(CK_SESSION_HANDLE, CK_OBJECT_HANDLE_PTR, CK_ULONG, CK_ULONG_PTR count)
{
    *count = 0;
    return CKR_OK;
}
CK_RV FindObjectsFinal(CK_SESSION_HANDLE) { return CKR_OK; }

CK_FUNCTION_LIST Functions = [] {
    CK_FUNCTION_LIST f{};
    f.version = {2, 40};
    f.C_Initialize = Initialize;
    f.C_Finalize = Finalize;
    f.C_GetSlotList = GetSlotList;
    f.C_GetTokenInfo = GetTokenInfo;
    f.C_OpenSession = OpenSession;
    f.C_CloseSession = CloseSession;
    f.C_Login = Login;
    f.C_Logout = Logout;
    f.C_FindObjectsInit = FindObjectsInit;
    f.C_FindObjects = FindObjects;
    f.C_FindObjectsFinal = FindObjectsFinal;
    return f;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list)
{
    *list = &Functions;
    return CKR_OK;
}

// Opened and closed sessions, logins and logouts, logins without a PIN; and
// a fresh start for the next case.
extern "C" __attribute__((visibility("default"))) void FakeP11Counters(int* values)
{
    values[0] = Counters.Opened;
    values[1] = Counters.Closed;
    values[2] = Counters.LoggedIn;
    values[3] = Counters.LoggedOut;
    values[4] = Counters.NullPinLogins;
    Counters = TCounters();
    LoginFailed = false;
}
