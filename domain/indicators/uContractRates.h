#pragma once
// The rates of a contract bill on its payment date, taken from the indicator
// values: the one rates provider of the bill calculation.

#include "domain/uContractCalc.h"

#include <QStringList>
#include <functional>

class TIndicatorService;

// Returns the indicator service the session holds at the moment (or null).
using TIndicatorServiceFunc = std::function<TIndicatorService*()>;

class TIndicatorContractRates : public IContractRatesProvider {
public:
    // Raises EArgumentNullException without a function.
    explicit TIndicatorContractRates(TIndicatorServiceFunc serviceFunc);

    // Every rate valid on the date. A missing service or a missing value
    // raises ECivilContractError naming the first missing indicator. A
    // periodic value due on the date but not stored is taken as the last one
    // in force and named in IndicatorNotes.
    TContractRates RatesOn(const QDate& date) override;

    // The twenty indicator codes read, in the order they are read.
    static QStringList Codes();

private:
    TIndicatorServiceFunc FServiceFunc;
};
