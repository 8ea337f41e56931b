#pragma once
// The two program functions of the civil-contract module in the rights
// catalogue, and the access record that tells a window what the signed-in
// user may do there.

#include "base/uPermissions.h"

#include <QString>

// Contractors, contracts and bills.
inline const QString CivilContractsFunctionCode = QStringLiteral("CIVIL_CONTRACTS");
// The payer's ZUS and PIT documents of contracts.
inline const QString CivilContractDeclarationsFunctionCode = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS");

struct TCivilContractAccess {
    QString UserName;
    TUserPermissions Contracts;
    TUserPermissions Declarations;
    // The person register only: the rights on employment contracts, under
    // which an employee's record is changed (a contractor's under Contracts).
    TUserPermissions Employment;
};

struct TCivilContractAccessHelper {
    // Editing in the person, contract, bill and payer-settings windows.
    static bool CanEditContracts(const TCivilContractAccess& a);
    // Deleting there: the delete right on contracts (besides the edit right
    // the windows ask for every change).
    static bool CanDeleteContracts(const TCivilContractAccess& a);
    static bool CanPrintContracts(const TCivilContractAccess& a);
    static bool CanPrintDeclarations(const TCivilContractAccess& a);
    // What a printout refused for the missing print right says: `printout`
    // starts the sentence ("Rachunek"…).
    static QString ContractPrintRefusal(const QString& printout);
    static QString DeclarationPrintRefusal(const QString& printout);
    // Adding or changing declarations.
    static bool CanEditDeclarations(const TCivilContractAccess& a);
    static bool CanSendDeclarations(const TCivilContractAccess& a);
};
