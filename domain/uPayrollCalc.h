#pragma once
// Gross to net of one prepared payroll item: insurance title code, social
// contributions with the yearly limit of the pension base, Labour Fund, FGŚP
// and FEP, health contribution with its cap, PPK, taxable revenue, relief,
// costs, the tax advance with the PIT-2 reduction, the tax share of benefits,
// the top-up of a maternity benefit to the parental-benefit amount, the amount
// free from deductions, the deductions and the net pay; and the warnings shown
// with an item. A pure function of its arguments.

#include "base/uCurrency.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollDeductions.h"
#include "domain/uPayrollItem.h"
#include "domain/uPpkRates.h"

#include <QDate>
#include <QStringList>
#include <memory>

// Contribution and tax parameters valid on a date (percentages as percent numbers).
struct TPayrollRates {
    QDate Date;
    Currency PensionPayer;
    Currency PensionInsured;
    Currency DisabilityPayer;
    Currency DisabilityInsured;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Health;
    Currency MinimumWage;
    Currency MinimumHourlyRate;
    Currency AnnualPensionLimit;     // 0 or less = no limit
    Currency TaxRate;
    Currency TaxRate2;
    Currency TaxThreshold;           // 0 or less = one rate only
    Currency AnnualReducingAmount;
    Currency StandardCosts;
    Currency IncreasedCosts;
    Currency CopyrightCostPercent;
    Currency CopyrightCostLimit;     // 0 or less = no limit
    Currency ReliefLimit;
    bool HealthLimit2021 = false;
    Currency BenefitFreeAlimony;
    Currency BenefitFreeEnforcement;
    Currency Fep;
    Currency AnnualCostsLimit;
    Currency AnnualIncreasedCostsLimit;
    // Values due for the date whose period has no stored value: the last
    // value in force was used, and these notes say which; beside each, the
    // rate it is about (null when it is none of these fields).
    QStringList IndicatorNotes;
    QList<Currency TPayrollRates::*> IndicatorNoteFields;
};

class IPayrollRatesProvider {
public:
    virtual ~IPayrollRatesProvider() = default;
    // Raises EPayrollError when a required value is missing.
    virtual TPayrollRates RatesOn(const QDate& date) = 0;
};

using IPayrollRatesProviderPtr = std::shared_ptr<IPayrollRatesProvider>;

// What the item needs to know about the person's other pay.
struct TPayrollCalcContext {
    Currency YearPensionBaseBefore;
    Currency YearTaxBaseBefore;
    Currency YearCopyrightCostsBefore;
    Currency YearExemptBefore;
    Currency MonthPit2Before;
    Currency MonthCostsBefore;
    // Other pay of the month that settles its own Labour Fund (contract
    // bills of the employee): counted only in the test of the minimum wage.
    Currency MonthZusBaseOther;
    // Earlier payroll items of the list month, whose figures are fixed (an
    // approved item never changes): their social base and the Labour Fund
    // they carry. The item settles the month's Labour Fund on the whole base.
    Currency MonthZusBaseBefore;
    Currency MonthLaborFundBefore;
    TPpkRates Ppk;
    bool PpkIncomeSameMonth = false;
    Currency PpkEmployerIncome;
    // Other PPK pay of the payment month outside payroll items (bills).
    Currency MonthPpkBaseOther;
    // Earlier payroll items of the payment month: their PPK base, and what
    // their basic employee contributions fell short of the full rate
    // (`PpkBasicShortfall`), collected by the item when the month's pay
    // passes the limit of the reduced rate.
    Currency MonthPpkBaseBefore;
    Currency MonthPpkShortBefore;
    TDeductionRequests Deductions;
    TDeductionMonth DeductionMonth;
    bool FundsExempt = false;
    Currency YearCostsLimit;          // 0 = no limit
    Currency YearStandardCostsBefore;
    // Earlier payments of the payment month: their tax bases and health
    // contributions, for the 2021 cap worked out once over the month.
    Currency MonthTaxBaseBefore;
    Currency MonthHealthBefore;
    // What the 2021 cap sees of those payments beyond their tax figures, their
    // exempt revenue taken as taxable (`HealthCap2021Share`): the tax base, and
    // the standard costs of this item's contract, that the exemption took off.
    Currency MonthExemptCapBaseBefore;
    Currency MonthExemptCapCostsBefore;
};

struct TPayrollRatesHelper {
    static Currency Pit2Reduction(const TPayrollRates& rates, TPit2Fraction fraction);
    static Currency MonthlyCosts(const TPayrollRates& rates, TEmploymentCostsKind kind);
};

// Fills every result of the item. monthRates are those of the first day of
// the payroll month, payRates those of the payment date.
void CalculatePayrollItem(TPayrollItem& item, const TEmploymentContract& contract, const TContractPerson& person,
                          const TPersonStatement& statement, const TPayrollCalcContext& context,
                          const TPayrollRates& monthRates, const TPayrollRates& payRates);
// The month's pay converted to a whole month of the contract's terms, for the
// test of the Labour Fund against the minimum wage.
Currency LaborFundMonthPay(const TPayrollItem& item, const TEmploymentContract& contract, Currency pay);
// Net pay of the minimum wage for the item's month at a work-time fraction.
Currency NetMinimumWage(const TPayrollItem& item, const TEmploymentContract& contract, const TContractPerson& person,
                        const TPersonStatement& statement, const TPayrollCalcContext& context,
                        const TPayrollRates& rates, int numerator, int denominator);
// The full basic employee rate of PPK (the reduced one holds only for a month
// whose pay stays within 1.2 × the minimum wage).
Currency PpkFullBasicRate();
// What the item's basic employee contribution falls short of the full rate on
// its base; below zero for an item that collected the shortfall of earlier
// payments of its month.
Currency PpkBasicShortfall(const TPayrollItem& item);
// The part of the item's basic employee contribution that collects the
// shortfall of earlier payments of the month (0 when none).
Currency PpkBasicMonthSettlement(const TPayrollItem& item);
// The notes of the rates (IndicatorNotes) whose value changed or could change
// the calculated item's figures: a value the item's calculation never needs
// (the free amounts of benefits for a person without deductions, the annual
// limit far below which the year's pay stays) is not named on it.
QStringList PayrollItemIndicatorNotes(const TPayrollItem& item, const TPayrollCalcContext& context,
                                      const TPayrollRates& rates);
// Cap of the health contribution by the tax computed under the 2021 rules.
Currency HealthCap2021(Currency taxBase, Currency yearTaxBaseBefore, TPit2Fraction pit2);
// What a payment gives the 2021 cap of its month: the tax base it would have
// had were none of its revenue exempt (the 2021 advance knows no youth
// relief), and the standard costs that base took. contractCostsBefore are the
// standard costs earlier payments of the month took of the same contract,
// counted the same way.
struct THealthCapShare {
    Currency TaxBase;
    Currency StandardCosts;
};
THealthCapShare HealthCap2021Share(const TPayrollItem& item, const TEmploymentContract& contract,
                                   Currency contractCostsBefore, Currency yearCopyrightCostsBefore,
                                   const TPayrollRates& payRates);
// "0110" followed by the pension and the disability digit of the statement.
QString EmployeeInsuranceCode(const TPersonStatement& statement);
TBillRelief EmployeeRelief(const TContractPerson& person, const TPersonStatement& statement, const QDate& date);
QStringList PayrollItemWarnings(const TPayrollItem& item, const TEmploymentContract& contract,
                                const TEmploymentChanges& changes, const TPayrollRates& rates);
