#include "domain/uCivilContractAccess.h"

bool TCivilContractAccessHelper::CanEditContracts(const TCivilContractAccess& a)
{
    return a.Contracts.contains(upEdit);
}

bool TCivilContractAccessHelper::CanDeleteContracts(const TCivilContractAccess& a)
{
    return a.Contracts.contains(upDelete);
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
