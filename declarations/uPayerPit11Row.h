#pragma once
// One person's PIT-11 of a year as the payer's window lists it: the merged
// form data and the column figures, made from the year's PIT data.

#include "base/uCurrency.h"
#include "declarations/uPitRecords.h"
#include "domain/uCivilContract.h"

#include <QList>

struct TPayerPit11Row {
    TContractPerson Person;
    bool HasPayroll = false;
    bool HasCivil = false;
    TContractPit11 Merged;
    Currency EmploymentRevenue;  // employment, maternity, other sources and exempt revenue of the payroll side
    Currency Revenue;            // both sides
    Currency Costs;
    Currency Social;
    Currency Health;
    Currency Advance;
};
using TPayerPit11Rows = QList<TPayerPit11Row>;
