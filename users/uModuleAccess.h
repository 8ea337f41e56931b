#pragma once
// The modules' program functions in the rights catalogue, and the access
// records a module window receives, built from the signed-in user's rights.

#include "core/uCompanyRepository.h"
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

// Registers the company-data function (view, add, edit) under the caller's group.
void RegisterCompanyDataFunction(const QString& group);
// The user's access to the company register: the administrator or the add
// and edit rights on the company-data function; only the companies he may
// access are visible. A company he adds is granted to him through `grant`
// when his companies are a list (an empty list already reaches every one).
TCompanyAccess CompanyAccessFor(const TUser& user, const std::function<void(qint32 companyId)>& grant);
