/*
 * Answers what a user may do with contracts and declarations by looking up rights in the two sets
 * of the access record, and words the refusal of a printout.
 */
#include "domain/uCivilContractAccess.h"

#include "domain/uPrintRight.h"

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

// Either right is enough here, whereas contracts accept upEdit alone.
bool TCivilContractAccessHelper::CanEditDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upAdd) || a.Declarations.contains(upEdit);
}

// Sending needs its own right; editing does not imply it.
bool TCivilContractAccessHelper::CanSendDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upSend);
}

bool TCivilContractAccessHelper::CanPrintDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upPrint);
}

// Takes no access record, so the caller checks CanPrintContracts itself.
QString TCivilContractAccessHelper::ContractPrintRefusal(const QString& printout)
{
    return PrintRightRefusal(printout, QStringLiteral("Umowy zlecenia i o dzieło"));
}

QString TCivilContractAccessHelper::DeclarationPrintRefusal(const QString& printout)
{
    return PrintRightRefusal(printout, QStringLiteral("Umowy - ZUS i PIT płatnika"));
}
