#pragma once
// Storage of users, their rights, roles and company access (schema module
// "Uzytkownicy"), the storage rules (a login belongs to one user, at least
// one active administrator remains, held roles exist, a held role is not
// deleted), sign-in by password or remembered-login token, and the tokens.
//
// Writes run as one unit inside a transaction of the connection (joining one
// the caller opened). The storage rules are checked inside that unit, after
// the unit has taken the database's write lock, so that two workstations
// cannot both pass a check that only one of them may pass.

#include "users/uUser.h"
#include "users/uUserSchema.h"

#include <QString>
#include <functional>

class TdmDatabase;
class TDbMigrator;
class TDbTable;

// A check that tells where a user is still referred to (empty when nowhere).
using TUserUsageCheck = std::function<QString(TdmDatabase& connection, qint32 userId)>;
struct TUserUsageCheckItem {
    QString Name;
    TUserUsageCheck Check;
};

enum TLoginResult { lrSuccess, lrUnknownUser, lrWrongPassword, lrInactive, lrRememberExpired };
QString LoginResultMessage(TLoginResult result);

// The initial administrator password of an installation: the setting
// "Uzytkownicy/HasloPoczatkoweAdministratora" of the program's settings
// store, "admin" unless the installation set another. The administrator
// created with it must replace it at the first sign-in.
QString InitialAdminPassword();
inline constexpr char16_t InitialAdminPasswordSetting[] = u"Uzytkownicy/HasloPoczatkoweAdministratora";
inline constexpr char16_t DefaultInitialAdminPassword[] = u"admin";

inline constexpr int RememberTokenDays = 30;

class TUserRepository {
public:
    // The connection is not owned; EArgumentNullException without one.
    explicit TUserRepository(TdmDatabase* connection);

    // Class-wide list of usage checks.
    static void RegisterUsageCheck(const QString& name, const TUserUsageCheck& check);
    static void UnregisterUsageCheck(const QString& name);
    static QList<TUserUsageCheckItem> UsageChecks();
    static void ClearUsageChecks();
    QString UsageDescription(qint32 userId);

    bool SchemaExists() const;
    void CreateSchema();
    bool EnsureDefaultAdmin();

    // --- users ---
    QList<TUser> GetUsers(bool activeOnly = false);
    bool FindById(qint32 id, TUser& user);
    bool FindByLogin(const QString& login, TUser& user);
    bool LoginExists(const QString& login, qint32 excludeId);
    int UserCount();
    void Save(TUser& user);
    void Delete(qint32 id);
    void ChangePassword(qint32 id, const QString& newPassword);
    void SetWindowScale(qint32 id, int scale);
    void ApplyCompany(TUser& user, qint32 companyId);
    // Adds the company to the companies the user may access (a user whose
    // list is empty reaches every company already); joins the caller's
    // transaction.
    void GrantCompany(qint32 userId, qint32 companyId);

    // --- roles ---
    QList<TUserRole> GetRoles(bool activeOnly = false);
    bool FindRole(qint32 id, TUserRole& role);
    void SaveRole(TUserRole& role);
    void DeleteRole(qint32 id);
    QString RoleUserNames(qint32 roleId);

    // --- sign-in and remembered logins ---
    // Without `recordSignIn` a sign-in that passes writes no time of the
    // sign-in: the caller checks more first (the user signed in elsewhere)
    // and writes it with RecordSignIn when the user may work.
    TLoginResult Authenticate(const QString& login, const QString& password, TUser& user, bool recordSignIn = true);
    void CreateRememberToken(qint32 userId, const QString& workstation, QString& selector, QString& secret);
    TLoginResult AuthenticateToken(const QString& selector, const QString& secret, const QString& workstation, TUser& user,
                                   bool recordSignIn = true);
    // Writes now as the user's last sign-in ("Ostatnie logowanie").
    void RecordSignIn(TUser& user);
    void DeleteRememberToken(const QString& selector);
    void DeleteRememberTokens(qint32 userId);
    int RememberTokenCount(qint32 userId);
    // Runs after a password sign-in has checked the password and before it
    // writes: the place where another workstation may change the account
    // meanwhile (tests use it to do just that).
    void SetAfterPasswordCheck(std::function<void()> hook) { FAfterPasswordCheck = std::move(hook); }

private:
    struct RelationFilter;
    QList<TUser> ReadUsers(const QString& where, qint32 id);
    void ReadRelations(QList<TUser>& users, bool single);
    void ReadRoleRights(QList<TUserRole>& roles, bool single);
    QList<TUserRole> ReadRoles(const QString& where, qint32 id);
    qint32 FindIdByLogin(const QString& login);
    int OtherActiveAdmins(qint32 id);
    void LockForWrite();
    void WriteRights(const TDbTable& table, const QString& key, qint32 ownerId, const TFunctionPermissions& rights);

    TdmDatabase* FConnection;
    std::function<void()> FAfterPasswordCheck;
};
