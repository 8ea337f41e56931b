#pragma once
// The yearly figures of the PIT forms: one income source of PIT-11, one
// taxpayer's PIT-11 data and the payer's monthly tax table of PIT-4R and
// PIT-8AR, with their operations and the check of a PIT-11's taxpayer.

#include "base/uCurrency.h"
#include "domain/uCivilContract.h"

#include <QStringList>
#include <array>

// One income source of PIT-11.
struct TPit11Row {
    Currency Revenue;
    Currency Costs;
    Currency Income;  // max(0, Revenue - Costs), kept by Add
    Currency Advance;
    Currency CopyrightRevenue;  // employment rows only: revenue with 50 % costs
    Currency CopyrightCosts;
};

struct TPit11RowHelper {
    static void Add(TPit11Row& row, Currency revenue, Currency costs, Currency advance);
    static void AddCopyright(TPit11Row& row, Currency revenue, Currency costs);
    static void AddRow(TPit11Row& row, const TPit11Row& other);
    // Revenue, costs and advance are all 0 (income and copyright aside).
    static bool IsEmpty(const TPit11Row& row);
};

// One taxpayer's PIT-11 data for a year.
struct TContractPit11 {
    int Year = 0;
    TContractPerson Person;
    TPit11Row Employment;
    TPit11Row EmploymentYouth;
    TPit11Row EmploymentSenior;
    int EmploymentCostsCode = 0;
    TPit11Row SpecificWork;
    TPit11Row Mandate;
    TPit11Row MandateYouth;
    TPit11Row MandateSenior;
    TPit11Row Maternity;
    TPit11Row MaternityYouth;
    TPit11Row MaternitySenior;
    TPit11Row OtherSources;
    Currency SocialDeductible;
    Currency SocialYouthSenior;
    Currency SocialExempt;
    Currency ExemptYouth;
    Currency ExemptOther;
    Currency ExemptYouthEmployment;
    Currency ExemptOtherEmployment;
    Currency ExemptYouthMaternity;
    Currency ExemptOtherMaternity;
    bool ExemptReturn = false;
    bool ExemptFamily = false;
    bool ExemptSenior = false;
    Currency Health;
    int BillCount = 0;
    int EmploymentItemCount = 0;
};

struct TContractPit11Helper {
    static bool HasPayrollIncome(const TContractPit11& pit);
    static bool IsEmpty(const TContractPit11& pit);
    // The eleven rows, Employment .. OtherSources.
    static Currency TotalAdvance(const TContractPit11& pit);
    static Currency YouthExemptTotal(const TContractPit11& pit);
    static Currency OtherExemptTotal(const TContractPit11& pit);
};

using TMonthAmounts = std::array<Currency, 12>;  // January first

// The payer's monthly tax figures of a year, by month of payment.
struct TContractYearTax {
    int Year = 0;
    TMonthAmounts Advances{};            // contract bills taxed by advance
    TMonthAmounts LumpSum{};             // contract bills taxed by the lump sum
    TMonthAmounts EmploymentAdvances{};  // payroll items
    std::array<int, 12> EmploymentTaxpayers{};
};

struct TContractYearTaxHelper {
    static Currency AdvancesTotal(const TContractYearTax& tax);
    static Currency LumpSumTotal(const TContractYearTax& tax);
    static Currency EmploymentAdvancesTotal(const TContractYearTax& tax);
    // Advances of month m (1..12) from bills and payroll items.
    static Currency MonthAdvances(const TContractYearTax& tax, int m);
    static bool HasEmploymentData(const TContractYearTax& tax);
};

// The first year PIT-11 (29) covers.
inline constexpr int Pit11FirstYear = 2024;

// The messages about a PIT-11's taxpayer, in the order the payer fixes them:
// PESEL, birth date, tax office (four digits, and an office that PIT-11
// accepts), residence, and the year the form covers.
QStringList ValidatePit11Taxpayer(const TContractPit11& pit);
