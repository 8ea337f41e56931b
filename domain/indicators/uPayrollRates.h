#pragma once
// The rates of a payroll item on a date, taken from the indicator values: the
// one rates provider of the payroll calculation. Payroll storage asks it for
// the first day of the payroll month (contributions) and for the payment date
// (tax parameters).

#include "domain/indicators/uContractRates.h"
#include "domain/uPayrollCalc.h"

#include <QStringList>

class TIndicatorPayrollRates : public IPayrollRatesProvider {
public:
    // Raises EArgumentNullException without a function.
    explicit TIndicatorPayrollRates(TIndicatorServiceFunc serviceFunc);

    // Every rate valid on the date. A missing service or a missing required
    // value raises EPayrollError naming the first missing indicator; a missing
    // optional value reads as 0. A periodic value due on the date but not
    // stored is taken as the last one in force and named in IndicatorNotes.
    TPayrollRates RatesOn(const QDate& date) override;

    // The 21 required indicator codes, in the order they are read.
    static QStringList Codes();

private:
    TIndicatorServiceFunc FServiceFunc;
};
