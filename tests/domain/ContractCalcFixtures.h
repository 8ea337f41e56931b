#pragma once
// The contribution and tax rates of the 2025 worked examples, shared by the
// contract bill tests and the contract benchmark so both run the same case.

#include "domain/uContractCalc.h"

#include <QDate>
#include <QString>

inline TContractRates ExampleContractRates()
{
    const auto c = [](const char* text) { return Currency::fromString(QString::fromLatin1(text)); };
    TContractRates r;
    r.Date = QDate(2025, 3, 31);
    r.PensionPayer = c("9.76");
    r.PensionInsured = c("9.76");
    r.DisabilityPayer = c("6.5");
    r.DisabilityInsured = c("1.5");
    r.Sickness = c("2.45");
    r.Accident = c("1.67");
    r.LaborFund = c("2.45");
    r.Fgsp = c("0.1");
    r.Health = c("9");
    r.MinimumWage = c("4666");
    r.MinimumHourlyRate = c("30.50");
    r.AnnualPensionLimit = c("260190");
    r.TaxRate = c("12");
    r.AnnualReducingAmount = c("3600");
    r.StandardCostPercent = c("20");
    r.CopyrightCostPercent = c("50");
    r.CopyrightCostLimit = c("120000");
    r.ReliefLimit = c("85528");
    r.LumpSumRate = c("12");
    r.LumpSumThreshold = c("200");
    return r;
}

// The example rates on every day, for storage that calculates bills.
class TExampleContractRatesProvider : public IContractRatesProvider {
public:
    TContractRates RatesOn(const QDate& date) override
    {
        TContractRates r = ExampleContractRates();
        r.Date = date;
        return r;
    }
};
