#pragma once
// The checks of the civil-contract module, one per record. Windows call them
// before saving (to put the cursor on the field); the repository calls them
// again before writing and raises the message as ECivilContractError. The
// first failing rule decides; later rules are not evaluated.

#include "domain/uCivilContract.h"

TContractValidationResult ContractValidationOk();
TContractValidationResult ContractValidationError(TContractField field, const QString& message);

// Checks the cleaned copy of the person (the birth date may come from the PESEL).
TContractValidationResult ValidateContractPerson(const TContractPerson& person);
TContractValidationResult ValidatePersonStatement(const TPersonStatement& statement);
// Checks the cleaned copy of the contract.
TContractValidationResult ValidateCivilContract(const TCivilContract& contract);
TContractValidationResult ValidateContractBill(const TContractBill& bill, const TCivilContract& contract);
TContractValidationResult ValidateContractPayerSettings(const TContractPayerSettings& settings);
