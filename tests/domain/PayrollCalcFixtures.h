#pragma once
// The contribution and tax rates of the 2025 payroll examples, shared by the
// payroll calculation tests and the payroll benchmark so both run the same case.

#include "domain/uPayrollCalc.h"

#include <QDate>
#include <QString>

inline TPayrollRates ExamplePayrollRates()
{
    const auto m = [](const char* text) { return Currency::fromString(QString::fromLatin1(text)); };
    TPayrollRates r;
    r.Date = QDate(2025, 1, 1);
    r.PensionPayer = r.PensionInsured = m("9.76");
    r.DisabilityPayer = m("6.5");
    r.DisabilityInsured = m("1.5");
    r.Sickness = m("2.45");
    r.Accident = m("1.67");
    r.LaborFund = m("2.45");
    r.Fgsp = m("0.1");
    r.Health = m("9");
    r.MinimumWage = m("4666");
    r.AnnualPensionLimit = m("260190");
    r.TaxRate = m("12");
    r.TaxRate2 = m("32");
    r.TaxThreshold = m("120000");
    r.AnnualReducingAmount = m("3600");
    r.StandardCosts = m("250");
    r.IncreasedCosts = m("300");
    r.CopyrightCostPercent = m("50");
    r.CopyrightCostLimit = m("120000");
    r.ReliefLimit = m("85528");
    r.HealthLimit2021 = true;
    return r;
}
