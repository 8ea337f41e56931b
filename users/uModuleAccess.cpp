/*
 * Ties rights to modules from two sides: the Register functions put each function code in the
 * catalogue with the permissions it can carry, and the AccessFor functions read a user's rights
 * back under the same codes. A code must therefore stay the same on both sides. The records are
 * filled once from the user passed in; of the three, only the company record can grow later,
 * through a list its two functions share.
 */
#include "users/uModuleAccess.h"

void RegisterCivilContractFunctions(const QString& group)
{
    RegisterAppFunction(CivilContractsFunctionCode,
                        QStringLiteral("Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)"), group,
                        TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint});
    // A copy is extended, so upSend goes to the declarations alone and the shared default set
    // stays as it was.
    TUserPermissions declarations = DefaultAppFunctionPermissions;
    declarations.insert(upSend);
    RegisterAppFunction(CivilContractDeclarationsFunctionCode,
                        QStringLiteral("Umowy - ZUS i PIT płatnika (zgłoszenia, RCA, PIT-4R, PIT-8AR, PIT-11)"), group,
                        declarations);
}

TCivilContractAccess CivilContractAccessFor(const TUser& user)
{
    TCivilContractAccess a;
    a.UserName = user.DisplayName();
    a.Contracts = user.EffectivePermissions(CivilContractsFunctionCode);
    a.Declarations = user.EffectivePermissions(CivilContractDeclarationsFunctionCode);
    return a;
}

void RegisterPayrollFunctions(const QString& group)
{
    RegisterAppFunction(EmploymentContractsFunction, QStringLiteral("Pelvo - pracownicy i umowy o pracę"), group,
                        DefaultAppFunctionPermissions);
    RegisterAppFunction(PayrollsFunction, QStringLiteral("Płace - listy płac"), group, DefaultAppFunctionPermissions);
}

TPayrollAccess PayrollAccessFor(const TUser& user)
{
    TPayrollAccess a;
    a.UserName = user.DisplayName();
    a.Employment = user.EffectivePermissions(EmploymentContractsFunction);
    a.Payrolls = user.EffectivePermissions(PayrollsFunction);
    return a;
}

void RegisterCompanyDataFunction(const QString& group)
{
    RegisterAppFunction(QString::fromUtf16(CompanyDataFunctionCode), QString::fromUtf16(CompanyDataFunctionCaption),
                        group, TUserPermissions{upView, upAdd, upEdit});
}

TCompanyAccess CompanyAccessFor(const TUser& user, const std::function<void(qint32 companyId)>& grant)
{
    const QString code = QString::fromUtf16(CompanyDataFunctionCode);
    TCompanyAccess a;
    a.MayAdd = user.IsAdmin || user.HasPermission(code, upAdd);
    a.MayEdit = user.IsAdmin || user.HasPermission(code, upEdit);
    // The companies granted while this access lives join the user's list.
    auto granted = std::make_shared<QList<qint32>>();
    // The function holds its own copy of the user, so it outlives the caller's object but doesn't
    // see later changes to that user's companies. Those added through GrantAdded are found in the
    // shared list.
    a.MayView = [user, granted](const TCompany& c) { return user.CanAccessCompany(c.Id) || granted->contains(c.Id); };
    // GrantAdded stays unset for an administrator, for an empty company list or without `grant`.
    if (!user.IsAdmin && !user.CompanyIds.isEmpty() && grant)
        a.GrantAdded = [grant, granted](qint32 companyId) {
            // The grant comes first: if it throws, the company doesn't become visible here.
            grant(companyId);
            granted->append(companyId);
        };
    return a;
}
