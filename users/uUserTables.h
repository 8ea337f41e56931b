#pragma once
// The descriptions of the users' tables, shared by the parts of the user
// storage (users and roles, sign-in); nothing outside users/ reads them.

#include "core/uDbTable.h"

namespace UserTables {

extern const TDbTable Users;
extern const TDbTable Roles;
// The rights of a user and of a role, one row per program function.
extern const TDbTable UserRights;
extern const TDbTable RoleRights;
extern const TDbTable UserRoles;
extern const TDbTable UserCompanies;
extern const TDbTable UserCompanyRoles;
// A remembered login is found, renewed and deleted by its selector.
extern const TDbTable RememberTokens;

}  // namespace UserTables
