#pragma once
// The modules' program functions in the rights catalogue, and the access
// records a module window receives, built from the signed-in user's rights.

#include "domain/uCivilContractAccess.h"
#include "domain/uPayrollAccess.h"
#include "users/uUser.h"

#include <QString>

// Registers both civil-contract functions under the caller's group. The
// session start calls it once, when "CIVIL_CONTRACTS" is not in the catalogue yet.
void RegisterCivilContractFunctions(const QString& group);
// The user's display name and effective rights on both civil-contract functions.
TCivilContractAccess CivilContractAccessFor(const TUser& user);

// Registers the two payroll functions under the caller's group text.
void RegisterPayrollFunctions(const QString& group);
TPayrollAccess PayrollAccessFor(const TUser& user);
