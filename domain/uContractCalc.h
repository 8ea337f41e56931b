#pragma once
// The calculation of one bill under a civil-law contract, from gross to net:
// insurance title and ZUS title code, social and health contributions, PPK,
// relief-exempt revenue, costs (copyright costs with their annual limit), the
// income-tax advance with the monthly PIT-2 reduction or the lump-sum tax of
// small contracts, and the amount paid out; plus the minimum hourly rate
// warnings. Pure: everything comes in as arguments, nothing is stored or read
// from a clock.

#include "domain/uCivilContract.h"

#include <QStringList>
#include <memory>
#include <optional>

// Rates and limits valid on one day (percentages as percent numbers).
struct TContractRates {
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
    Currency AnnualPensionLimit;    // 0 or less: no limit
    Currency TaxRate;
    Currency AnnualReducingAmount;
    Currency StandardCostPercent;
    Currency CopyrightCostPercent;
    Currency CopyrightCostLimit;    // 0 or less: no limit
    Currency ReliefLimit;
    Currency LumpSumRate;
    Currency LumpSumThreshold;
    // Values due for the date whose period has no stored value: the last
    // value in force was used, and these notes say which; beside each, the
    // rate it is about (null when it is none of these fields).
    QStringList IndicatorNotes;
    QList<Currency TContractRates::*> IndicatorNoteFields;
};

// What the bill needs to know about the person's other income.
struct TContractCalcContext {
    Currency MonthGross;               // all bills paid in the bill's month, this one included
    Currency YearPensionBaseBefore;
    Currency YearCopyrightCostsBefore;
    Currency YearExemptBefore;
    Currency MonthPit2Before;
    bool EmployedByPayer = false;
    Currency MonthEmploymentBase;
    bool PpkActive = false;
    Currency PpkEmployeeBasic;
    Currency PpkEmployeeExtra;
    Currency PpkEmployerBasic;
    Currency PpkEmployerExtra;
    bool PpkIncomeSameMonth = false;
    Currency PpkEmployerIncome;
    Currency MonthPpkBaseOther;
};

// Gives the rates valid on a date; raises ECivilContractError when a value is
// missing.
class IContractRatesProvider {
public:
    virtual ~IContractRatesProvider() = default;
    virtual TContractRates RatesOn(const QDate& date) = 0;
};
using IContractRatesProviderPtr = std::shared_ptr<IContractRatesProvider>;

// Fills the calculated fields of the bill.
void CalculateContractBill(TContractBill& bill, const TCivilContract& contract, const TContractPerson& person,
                           const TPersonStatement& statement, const TContractCalcContext& context,
                           const TContractRates& rates);

// The income-tax advance the bill would have carried under the rules of
// 31.12.2021, which its health contribution may not pass; none for a bill that
// those rules taxed with the lump sum of small contracts. Reads the bill's
// social contributions and PPK income.
std::optional<Currency> ContractHealthCap2021(const TContractBill& bill, const TCivilContract& contract,
                                              const TContractCalcContext& context);

TContractInsurance ContractInsuranceTitle(TContractKind kind, const TContractPerson& person,
                                          const TPersonStatement& statement, const QDate& date,
                                          Currency monthGross, const TContractRates& rates);
// "0411" followed by the pension-right and disability digits.
QString MandateInsuranceCode(const TPersonStatement& statement);
// "0110" followed by the pension-right and disability digits.
QString PayerEmployeeInsuranceCode(const TPersonStatement& statement);
TBillRelief ContractBillRelief(TContractKind kind, const TContractPerson& person,
                               const TPersonStatement& statement, const QDate& date);
// The annual reducing amount divided by the PIT-2 fraction, in grosze.
Currency MonthlyReducingAmount(const TContractRates& rates, TPit2Fraction fraction);
// Labour Fund and FGŚP are not due for a woman from the first day of the
// month after she turns 55 (a man: 60), or from the birthday itself when it
// falls on the first of a month.
bool LaborFundAgeExempt(const TContractPerson& person, const QDate& date);
// Minimum hourly rate warnings of a mandate bill (none for specific work).
// The notes of the rates (IndicatorNotes) whose value changed or could change
// the calculated bill's figures or its minimum-rate check.
QStringList ContractBillIndicatorNotes(const TContractBill& bill, const TCivilContract& contract,
                                       const TContractRates& rates);
QStringList ContractRateWarnings(const TContractBill& bill, const TCivilContract& contract,
                                 const TContractRates& rates);
