/*
 * Gives the captions of the ZUS registration documents and separates those recorded in an
 * employee's filing from RUD, without keeping any state.
 */
#include "domain/uZusFiling.h"

#include "domain/uPayrollError.h"

QString TContractRegistrationKindHelper::Caption(TContractRegistrationKind value)
{
    switch (value) {
    case TContractRegistrationKind::crkZua:
        return QStringLiteral("ZUA");
    case TContractRegistrationKind::crkZza:
        return QStringLiteral("ZZA");
    case TContractRegistrationKind::crkZwua:
        return QStringLiteral("ZWUA");
    case TContractRegistrationKind::crkRud:
        return QStringLiteral("RUD");
    }
    // Reached only by a number cast to the enum from outside its range, so the message shows the
    // raw integer.
    throw EPayrollError(QStringLiteral("Nieznany rodzaj zgłoszenia do ZUS: %1.").arg(int(value)));
}

bool TContractRegistrationKindHelper::IsEmployeeDocument(TContractRegistrationKind value)
{
    return value == TContractRegistrationKind::crkZua || value == TContractRegistrationKind::crkZza ||
           value == TContractRegistrationKind::crkZwua;
}
