#pragma once
// The remembered login of a workstation: the two halves of a remembered-login
// token with the user's id, login and display name, kept as a protected
// value of the current user per program and database. The login window
// offers "Zaloguj jako ..." for it and signs in with the token instead of a
// password.

#include "users/uUserRepository.h"
#include "users/uWindowsDataProtection.h"

#include <functional>

class TdmDatabase;
class TfrmLogin;

class ERememberedLogin : public Exception { using Exception::Exception; };

inline constexpr char16_t RememberedLoginRegistryKey[] = u"Software\\Qir Software\\ZapamietaneLogowanie";

struct TRememberedLogin {
    QString Selector;
    QString Secret;
    qint32 UserId = 0;
    QString Login;
    QString DisplayName;

    bool IsEmpty() const { return Selector.isEmpty() || Secret.isEmpty() || UserId == 0; }
};

struct TRememberedLoginStore {
    TProtectedRegistryValue FValue;

    static TRememberedLoginStore Make(const QString& program, const QString& scope,
                                      const QString& registryKey = QString::fromUtf16(RememberedLoginRegistryKey));
    // "provider|server|database" of the connection, lower-cased; empty without one.
    static QString ScopeOf(const TdmDatabase* connection);
    // The stored text of a record: JSON, plain ASCII (other characters as \u escapes).
    static QString ToJson(const TRememberedLogin& login);

    // False with an empty record when nothing usable is stored; an
    // unreadable or invalid value is deleted.
    bool Load(TRememberedLogin& login) const;
    // ERememberedLogin for an empty record.
    void Save(const TRememberedLogin& login) const;
    void Clear() const;
};

// What a login window needs to offer the remembered login: the login loaded
// when it was prepared, and the three functions that sign in with it,
// remember a user after a password sign-in, and forget the remembered login.
struct TRememberedLoginFunctions {
    TRememberedLogin Loaded;
    std::function<TLoginResult(TUser& user)> Authenticate;
    std::function<void(const TUser& user)> RememberUser;
    std::function<void()> ForgetUser;
};

struct TRememberedLoginSetup {
    // The storage side of wiring a login window. Reading the store never
    // stops the sign-in: a failure is logged as a warning and nothing is
    // offered. The repository is not owned and must outlive the functions.
    static TRememberedLoginFunctions Prepare(TUserRepository* repository, const TRememberedLoginStore& store,
                                             const QString& workstation);
    // Wires a login window: its remembered sign-in, remembering and
    // forgetting, and the "Zaloguj jako ..." offer when a login is stored.
    // Nothing without a window or a repository. Defined with the login
    // window (users/windows), which a caller of it links anyway.
    static void Configure(TfrmLogin* window, TUserRepository* repository, const TRememberedLoginStore& store,
                          const QString& workstation);
};
