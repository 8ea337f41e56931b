#pragma once
// The payroll side of one person's PIT-11: the employment, maternity and
// other-benefit rows, contributions and exemptions of the approved payroll
// items paid in the year (an item's month is the month of its payment date,
// not of its list), with the previous program's figures of the year.

#include "declarations/uPitRecords.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollOpening.h"

#include <QList>

struct TPayrollPit11 {
    int Year = 0;
    TContractPerson Person;
    TPit11Row Employment;
    TPit11Row EmploymentYouth;
    TPit11Row EmploymentSenior;
    TPit11Row Maternity;
    TPit11Row MaternityYouth;
    TPit11Row MaternitySenior;
    TPit11Row OtherSources;
    Currency SocialDeductible;
    Currency SocialYouthSenior;
    Currency SocialExempt;
    Currency ExemptYouth;
    Currency ExemptOther;
    Currency ExemptYouthMaternity;
    Currency ExemptOtherMaternity;
    bool ExemptReturn = false;
    bool ExemptFamily = false;
    bool ExemptSenior = false;
    Currency Health;
    int ItemCount = 0;
    bool Opening = false;
    int CostsCode = 0;
};

struct TPayrollPit11Helper {
    static void AddExempt(TPayrollPit11& pit, TBillRelief relief, Currency amount, bool maternity);
    // No item and no previous-program data.
    static bool IsEmpty(const TPayrollPit11& pit);
    static TPit11Row EmploymentTotal(const TPayrollPit11& pit);
    static Currency TotalAdvance(const TPayrollPit11& pit);
};

// The item counts for the year: approved and paid in that year.
bool ItemCountsForYear(const TPayrollItem& item, int year);
// The items of other persons are skipped, so the caller may pass all items
// or only the person's.
TPayrollPit11 NewPayrollPit11(const TContractPerson& person, const TPayrollItems& items, int year,
                              const TEmploymentContracts& contracts, const TPayrollOpenings& openings);
// 1 one employment with standard costs, 2 more than one at the same time,
// 3 and 4 the same with increased costs; 0 without contracts.
int Pit11CostsCode(const TEmploymentContracts& contracts, const QList<qint32>& ids);
// The part of the amount that the item's contract pays under copyright (50 %
// costs); 0 without copyright costs on the item or an unknown contract.
Currency CopyrightRevenuePart(const TEmploymentContracts& contracts, const TPayrollItem& item, Currency amount);
