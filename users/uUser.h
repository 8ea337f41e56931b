#pragma once
// Who may do what: users, roles, the rights on one program function, the
// program-wide catalogue of functions to which rights are granted, the rule
// that turns own rights, role rights and the administrator flag into the
// rights a user holds, and the validation of users and roles. Plain value
// logic: storage lives in uUserRepository.

#include "base/uException.h"
#include "base/uPermissions.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

// The rights a program function offers unless it says otherwise.
inline constexpr TUserPermissions DefaultAppFunctionPermissions{upView, upAdd, upEdit, upDelete, upPrint};
inline constexpr TUserPermissions AllUserPermissions = TUserPermissions::fromBits(0x7F);

// "Podgląd", "Dodawanie"…; empty for a value outside the enumeration.
QString PermissionCaption(TUserPermission right);
// Database column of a right ("podglad"…); empty outside the enumeration.
QString PermissionColumn(TUserPermission right);
// A right from its ordinal; an ordinal outside the enumeration raises.
TUserPermission UserPermissionFromOrdinal(int ordinal);

class EUserError : public Exception { using Exception::Exception; };
// A save over a user or a role that another workstation changed after it was
// read; an EUserError, so that every window that shows the refusals of the
// users' storage shows this one too.
class EUserConflictError : public EUserError { using EUserError::EUserError; };

struct TAppFunction {
    QString Code;
    QString Caption;
    QString Group;
    TUserPermissions Available;
};

struct TFunctionPermission {
    QString FunctionCode;
    TUserPermissions Permissions;
};
using TFunctionPermissions = QList<TFunctionPermission>;

struct TUserCompanyRole {
    qint32 CompanyId = 0;
    qint32 RoleId = 0;
    bool operator==(const TUserCompanyRole&) const = default;
};
using TUserCompanyRoles = QList<TUserCompanyRole>;

struct TUserCompanyInfo {
    qint32 Id = 0;
    QString Name;
    QString Identity;
};

using TUserRoleIds = QList<qint32>;

struct TUserRole {
    qint32 Id = 0;
    QString Name;
    QString Description;
    bool IsActive = true;
    TFunctionPermissions Permissions;
    QDateTime CreatedAt;
    QDateTime ModifiedAt;
    qint32 Version = 0;  // of the stored row; a save over another version is refused
};

struct TUser {
    qint32 Id = 0;
    QString Login;
    QString FullName;
    QString Email;
    QString PasswordHash;
    bool IsAdmin = false;
    bool IsActive = true;
    bool MustChangePassword = false;
    QString Notes;
    QDateTime CreatedAt;
    QDateTime ModifiedAt;
    QDateTime LastLoginAt;
    qint32 WindowScale = 0;
    TFunctionPermissions Permissions;
    TUserRoleIds RoleIds;
    TFunctionPermissions RolePermissions;  // derived, never stored
    TUserRoleIds CompanyIds;               // empty = every company
    TUserCompanyRoles CompanyRoles;
    qint32 PermissionsCompanyId = 0;
    qint32 Version = 0;  // of the stored row; a save over another version is refused
    // The hash as it was read: a save writes PasswordHash only when it differs
    // from this one, so that a save never writes back a hash it did not set.
    QString StoredPasswordHash;

    TUserPermissions EffectivePermissions(const QString& code) const;
    bool HasPermission(const QString& code, TUserPermission right) const;
    bool CanAccessCompany(qint32 companyId) const;
    TUserRoleIds RoleIdsForCompany(qint32 companyId) const;
    void ApplyRoles(qint32 companyId, const QList<TUserRole>& roles);
    QString DisplayName() const;

    // Password operations (the hash text itself is uPasswordHash's).
    void SetPassword(const QString& password);
    bool VerifyPassword(const QString& password) const;
    bool HasValidPasswordHash() const;
};

enum TUserField { ufNone, ufLogin, ufPassword, ufPasswordConfirm, ufFullName, ufEmail, ufNotes, ufPermissions, ufCompanies };

struct TUserValidationResult {
    TUserField Field = ufNone;
    QString Message;
    bool HasError() const { return !Message.isEmpty(); }
};

inline constexpr int MaxFunctionCodeLength = 50;
inline constexpr int MaxLoginLength = 50;
inline constexpr int MaxUserFullNameLength = 100;
inline constexpr int MaxUserEmailLength = 100;
inline constexpr int MaxUserNotesLength = 1000;
inline constexpr int MaxRoleNameLength = 100;
inline constexpr int MaxRoleDescriptionLength = 500;

// --- catalogue of program functions (program-wide) ---
QString NormalizeFunctionCode(const QString& code);
void RegisterAppFunction(const QString& code, const QString& caption, const QString& group, TUserPermissions available);
bool AppFunctionExists(const QString& code);
bool FindAppFunction(const QString& code, TAppFunction& entry);
QList<TAppFunction> AppFunctions();
int IndexOfAppFunction(const QList<TAppFunction>& list, const QString& code);
TUserPermissions AvailablePermissions(const QString& code);
// Empties the catalogue (program end, tests).
void ClearAppFunctions();

// --- rights sets and lists ---
TUserPermissions NormalizePermissionSet(TUserPermissions set);
TUserPermissions GetFunctionPermissions(const TFunctionPermissions& list, const QString& code);
void SetFunctionPermissions(TFunctionPermissions& list, const QString& code, TUserPermissions set);
TFunctionPermissions NormalizeFunctionPermissions(const TFunctionPermissions& list);
QString PermissionsText(TUserPermissions set);
QString MissingPermissionMessage(TUserPermission right);

// --- id lists and company roles ---
void AddRoleId(TUserRoleIds& ids, qint32 id);
void DeleteRoleIdAt(TUserRoleIds& ids, int position);
bool ContainsRoleId(const TUserRoleIds& ids, qint32 id);
TUserRoleIds NormalizeRoleIds(const TUserRoleIds& ids);
bool ContainsCompanyRole(const TUserCompanyRoles& roles, qint32 companyId, qint32 roleId);
TUserRoleIds RolesInCompany(const TUserCompanyRoles& roles, qint32 companyId);
void SetCompanyRole(TUserCompanyRoles& roles, qint32 companyId, qint32 roleId, bool granted);
TUserCompanyRoles NormalizeCompanyRoles(const TUserCompanyRoles& roles);
void AppendCompanyInfo(QList<TUserCompanyInfo>& list, const TUserCompanyInfo& company);
QString CompanyNamesText(const QList<TUserCompanyInfo>& list, const TUserRoleIds& companyIds);

// --- users ---
void NewUser(TUser& user);
TUser NormalizeUser(const TUser& user);
bool IsValidWindowScale(int scale);

// --- roles ---
void NewUserRole(TUserRole& role);
TUserRole NormalizeUserRole(const TUserRole& role);
TFunctionPermissions MergeRolePermissions(const QList<TUserRole>& roles, const TUserRoleIds& roleIds);
QString RoleNamesText(const QList<TUserRole>& roles, const TUserRoleIds& roleIds);
int IndexOfRoleByName(const QList<TUserRole>& roles, const QString& name);

// --- lookups and counts ---
inline int AppFunctionCount(const QList<TAppFunction>& a) { return static_cast<int>(a.size()); }
inline int FunctionPermissionCount(const TFunctionPermissions& a) { return static_cast<int>(a.size()); }
inline int RoleIdCount(const TUserRoleIds& a) { return static_cast<int>(a.size()); }
inline int CompanyInfoCount(const QList<TUserCompanyInfo>& a) { return static_cast<int>(a.size()); }
inline int UserListCount(const QList<TUser>& a) { return static_cast<int>(a.size()); }
inline int RoleListCount(const QList<TUserRole>& a) { return static_cast<int>(a.size()); }
int IndexOfUser(const QList<TUser>& list, qint32 id);
int IndexOfRole(const QList<TUserRole>& list, qint32 id);
int IndexOfCompanyInfo(const QList<TUserCompanyInfo>& list, qint32 id);

// --- texts ---
QString CollapseWhiteSpace(const QString& text);
bool ContainsWhiteSpace(const QString& text);
// Case-insensitive comparison under the Polish locale rules of the user.
int CompareTextLocaleInsensitive(const QString& a, const QString& b);

// --- validation (never raises) ---
TUserValidationResult ValidateLogin(const QString& login);
TUserValidationResult ValidatePasswordPair(const QString& password, const QString& repetition);
TUserValidationResult ValidateUser(const TUser& user);
QString ValidateUserRole(const TUserRole& role);
