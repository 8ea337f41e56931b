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

bool TCivilContractAccessHelper::CanPrintDeclarations(const TCivilContractAccess& a)
{
    return a.Declarations.contains(upPrint);
}

QString TCivilContractAccessHelper::ContractPrintRefusal(const QString& printout)
{
    return QStringLiteral("%1 zawiera dane osobowe i wymaga prawa wydruku w funkcji „Umowy zlecenia i o dzieło”. "
                          "Poproś administratora o to prawo.")
        .arg(printout);
}

QString TCivilContractAccessHelper::DeclarationPrintRefusal(const QString& printout)
{
    return QStringLiteral("%1 zawiera dane osobowe i wymaga prawa wydruku w funkcji „Umowy - ZUS i PIT płatnika”. "
                          "Poproś administratora o to prawo.")
        .arg(printout);
}
