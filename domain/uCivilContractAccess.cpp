#include "domain/uCivilContractAccess.h"

void RegisterCivilContractFunctions(const QString& group)
{
    RegisterAppFunction(CivilContractsFunctionCode,
                        QStringLiteral("Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)"), group,
                        TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint});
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

bool TCivilContractAccessHelper::CanEditContracts(const TCivilContractAccess& a)
{
    return a.Contracts.contains(upEdit);
}

bool TCivilContractAccessHelper::CanPrintContracts(const TCivilContractAccess& a)
{
    return a.Contracts.contains(upPrint);
}

bool TCivilContractAccessHelper::CanEditDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upAdd) || a.Declarations.contains(upEdit);
}

bool TCivilContractAccessHelper::CanSendDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upSend);
}
