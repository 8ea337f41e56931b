#pragma once
// Payroll lists, one employee's item on a list with every calculated figure,
// the pay components of the item's gross pay and the deductions taken from its
// net pay, with the enumerations stored with them and the small operations on
// these records (defaults, texts, sums, due dates).

#include "base/uCurrency.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollError.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum TPayComponentKind {
    pckBasic,
    pckBonus,
    pckAllowance,
    pckAward,
    pckOther,
    pckSickPay,
    pckLeavePay,
    pckLeaveEquivalent,
    pckOvertime,
    pckNightWork,
    pckBenefit,
    pckMaternity,
    pckParentalTopUp,
    pckRehabilitation,
    pckBonusGrant,
    pckJubilee
};

struct TPayComponentKindHelper {
    static int Code(TPayComponentKind value);
    static TPayComponentKind FromCode(int code);
    static QString Caption(TPayComponentKind value);
    static bool DefaultFixed(TPayComponentKind value);
    static bool DefaultSicknessBase(TPayComponentKind value);
    static bool DefaultZus(TPayComponentKind value);
    static bool DefaultPit(TPayComponentKind value);
    static bool DefaultAuto(TPayComponentKind value);
};

enum TBonusPeriod { bnpNone, bnpMonthly, bnpQuarterly, bnpAnnual };

struct TBonusPeriodHelper {
    static int Code(TBonusPeriod value);
    static TBonusPeriod FromCode(int code);
    static QString Caption(TBonusPeriod value);
    static int Months(TBonusPeriod value);
};

enum TPayrollStatus { prsDraft, prsApproved };

struct TPayrollStatusHelper {
    static int Code(TPayrollStatus value);
    static TPayrollStatus FromCode(int code);
    static QString Caption(TPayrollStatus value);
};

enum TDeductionKind { dkAlimony, dkEnforcement, dkAdvance, dkPenalty, dkVoluntaryEmployer, dkVoluntaryOther };

inline constexpr int DeductionKindCount = 6;

struct TDeductionKindHelper {
    static int Code(TDeductionKind value);
    static TDeductionKind FromCode(int code);
    static QString Caption(TDeductionKind value);
    static bool NeedsCreditor(TDeductionKind value);
    static bool IsEnforcement(TDeductionKind value);
    static bool IsVoluntary(TDeductionKind value);
    // Percent of the net minimum wage that stays free from deductions of the kind.
    static int FreePercent(TDeductionKind value);
    static QString LimitText(TDeductionKind value);
};

struct TPayComponent {
    qint32 Id = 0;
    qint32 ItemId = 0;
    TPayComponentKind Kind = pckBasic;
    QString Name;
    Currency Amount;
    bool Fixed = false;
    bool Zus = false;
    bool Pit = false;
    bool SicknessBase = false;
    bool Auto = false;
    qint32 Order = 0;
    TBonusPeriod BonusPeriod = bnpNone;
    QDate ForFrom;
    QDate ForTo;
    qint32 SourceId = 0;
};

using TPayComponents = QList<TPayComponent>;

struct TPayroll {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Number;
    qint32 Year = 0;
    qint32 Month = 0;
    QDate PaymentDate;
    QString Description;
    Currency AccidentRate;
    TPayrollStatus Status = prsDraft;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    qint32 ItemCount = 0;
    Currency Gross;
    Currency Net;
    Currency Tax;
    Currency ZusTotal;
};

using TPayrolls = QList<TPayroll>;

struct TItemDeduction {
    qint32 Id = 0;
    qint32 ItemId = 0;
    qint32 TitleId = 0;
    TDeductionKind Kind = dkAlimony;
    Currency Amount;
    QString Description;
};

using TItemDeductions = QList<TItemDeduction>;

struct TPayrollItem {
    qint32 Id = 0;
    qint32 PayrollId = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    QDate PeriodFrom;
    QDate PeriodTo;
    Currency MonthHours;
    Currency PeriodHours;
    Currency WorkHours;
    bool ManualHours = false;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TPayComponents Components;
    qint32 RequiredDays = 0;
    qint32 WorkedDays = 0;
    qint32 JustifiedDays = 0;
    qint32 SickPayDays = 0;
    qint32 BenefitDays = 0;
    Currency JustifiedDeduction;
    Currency OtherDeduction;
    Currency Overtime50;
    Currency Overtime100;
    Currency NightHours;
    Currency Gross;
    QString InsuranceCode;
    Currency PensionBase;
    Currency SocialBase;
    Currency HealthBase;
    Currency PensionInsured;
    Currency PensionPayer;
    Currency DisabilityInsured;
    Currency DisabilityPayer;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Fep;
    Currency HealthFull;
    Currency Health;
    Currency TaxRevenue;
    Currency ExemptRevenue;
    TBillRelief Relief = TBillRelief::brNone;
    Currency DeductedSocial;
    Currency Costs;
    Currency CopyrightCosts;
    Currency Income;
    Currency TaxBase;
    Currency TaxBaseHigh;
    Currency Pit2Reduction;
    Currency Tax;
    Currency Benefit;
    Currency BenefitTax;
    Currency Maternity;
    Currency MaternityExempt;
    Currency MaternityTax;
    Currency MaternityPensionBase;
    Currency MaternityPension;
    Currency MaternityDisability;
    Currency ParentalTopUp;
    Currency ParentalMinimum;
    Currency ParentalMinimumBenefit;
    Currency ParentalOtherBenefit;
    Currency PpkBase;
    Currency PpkEmployee;
    Currency PpkEmployeeExtra;
    Currency PpkEmployer;
    Currency PpkEmployerExtra;
    Currency PpkIncome;
    Currency FreeAmount;
    Currency DeductionTotal;
    TItemDeductions Deductions;
    Currency Net;
    QString Notes;
    // Written by each calculation: one line for each periodic indicator value
    // that was due but not stored, so the last value in force was used.
    QString IndicatorNotes;
    // The version of the inputs entered on the item; every save of them raises it.
    qint32 Version = 0;
    // Copies of the list's data, so that an item can be calculated and printed alone.
    QString PayrollNumber;
    qint32 Year = 0;
    qint32 Month = 0;
    QDate PaymentDate;
    TPayrollStatus PayrollStatus = prsDraft;
    Currency AccidentRate;
    qint32 CompanyId = 0;
    QString ContractNumber;
    QString PersonName;
};

using TPayrollItems = QList<TPayrollItem>;

TPayComponent NewPayComponent(TPayComponentKind kind, Currency amount);
TPayroll NewMonthPayroll(qint32 companyId, int year, int month);
TPayrollItem NewPayrollItem(const TPayroll& payroll, const TEmploymentContract& contract);

// "styczeń 2025"; empty for a month outside 1..12.
QString MonthYearText(int year, int month);
// "3/4".
QString FractionText(int a, int b);

struct TPayComponentHelper {
    // Kinds after pckOther are produced by the calculation itself.
    static bool IsCalculated(const TPayComponent& component);
    static bool IsCalculatedKind(TPayComponentKind kind);
    static QString FlagsText(const TPayComponent& component);
};

struct TPayrollHelper {
    static QDate MonthStart(const TPayroll& payroll);
    static QDate MonthEnd(const TPayroll& payroll);
    static QString MonthText(const TPayroll& payroll);
    // Due date of the list's social-insurance contributions: they are
    // declared and paid for the month of the payment day, by the payer
    // kind's day of the month after it (ZusDueDate). Null without a payment day.
    static QDate ZusDueDate(const TPayroll& payroll, TZusPayerKind kind);
    // "marzec 2025": the month the list's contributions are declared for
    // (the month of its payment day); empty without a payment day.
    static QString ZusMonthText(const TPayroll& payroll);
    // Due date of the list's tax advances.
    static QDate PitDueDate(const TPayroll& payroll);
};

struct TPayrollItemHelper {
    // Clears every result of the gross-to-net calculation before it runs again.
    static void ClearResults(TPayrollItem& item);
    static Currency SocialInsured(const TPayrollItem& item);
    static Currency SocialPayer(const TPayrollItem& item);
    static Currency ZusTotal(const TPayrollItem& item);
    static Currency PpkEmployeeTotal(const TPayrollItem& item);
    static Currency PpkEmployerTotal(const TPayrollItem& item);
    static Currency PpkTotal(const TPayrollItem& item);
    static Currency NetBeforeDeductions(const TPayrollItem& item);
    static Currency EmployerCost(const TPayrollItem& item);
    static int YearMonth(const TPayrollItem& item);
    static bool FullMonth(const TPayrollItem& item);
};

struct TPayComponentArrayHelper {
    static int Count(const TPayComponents& a) { return int(a.size()); }
    static void Add(TPayComponents& a, const TPayComponent& c) { a.append(c); }
    // Raises ERangeError for an index outside the array.
    static void Delete(TPayComponents& a, int index);
    static int IndexOfAuto(const TPayComponents& a);
    static Currency Total(const TPayComponents& a);
    static Currency TotalZus(const TPayComponents& a);
    static Currency TotalPit(const TPayComponents& a);
    static Currency SickPayOutsideZus(const TPayComponents& a);
    static Currency TotalBenefits(const TPayComponents& a);
    static Currency TotalRehabilitation(const TPayComponents& a);
    static Currency TotalMaternity(const TPayComponents& a);
    static Currency TotalOfKind(const TPayComponents& a, TPayComponentKind kind);
    static void RemoveCalculated(TPayComponents& a);
};

struct TPayrollArrayHelper {
    static int Count(const TPayrolls& a) { return int(a.size()); }
    static void Add(TPayrolls& a, const TPayroll& p) { a.append(p); }
    static void Delete(TPayrolls& a, int index);
    static int IndexOfId(const TPayrolls& a, qint32 id);
};

struct TPayrollItemArrayHelper {
    static int Count(const TPayrollItems& a) { return int(a.size()); }
    static void Add(TPayrollItems& a, const TPayrollItem& i) { a.append(i); }
    static void Delete(TPayrollItems& a, int index);
    static int IndexOfId(const TPayrollItems& a, qint32 id);
    static Currency TotalGross(const TPayrollItems& a);
    static Currency TotalNet(const TPayrollItems& a);
    static Currency TotalTax(const TPayrollItems& a);
    static Currency TotalZus(const TPayrollItems& a);
    static Currency TotalEmployerCost(const TPayrollItems& a);
    static Currency TotalPpk(const TPayrollItems& a);
    static Currency TotalDeductions(const TPayrollItems& a);
    // The indicator notes of the items, each line once, in the order met.
    static QStringList IndicatorNotes(const TPayrollItems& a);
};

struct TItemDeductionArrayHelper {
    static int Count(const TItemDeductions& a) { return int(a.size()); }
    static void Add(TItemDeductions& a, const TItemDeduction& d) { a.append(d); }
    static Currency Total(const TItemDeductions& a);
    static Currency TotalOfTitle(const TItemDeductions& a, qint32 titleId);
};
