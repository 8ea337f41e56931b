#pragma once
// The payer's ZUS month: the contribution line of every insured person (the
// RCA blocks), the breaks and benefits (the RSA entries), the month's totals
// and the side figures of the payer's summary and payments. Merged afresh on
// every call from approved contract bills and approved payroll items, with
// the absences, statements, PPK and indicators read through IZusDataSource;
// nothing is stored.

#include "declarations/uKeduWriter.h"
#include "domain/uCivilContract.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class IZusDataSource;

// One person's contribution line: the common core of every report record.
struct TContractZusReport {
    TContractPerson Person;  // only Person.Id when the person is not in the company's list
    TContractInsurance Insurance = TContractInsurance::ciNone;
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
    Currency Health;
    int BillCount = 0;
};
using TContractZusReports = QList<TContractZusReport>;

struct TContractZusReportHelper {
    // The bill's amounts into the line; a bill whose title ranks higher
    // (none < health only < voluntary < obligatory) gives the line its title
    // and code.
    static void AddBill(TContractZusReport& report, const TContractBill& bill);
    // The twelve amounts and the document count of another line.
    static void AddReport(TContractZusReport& report, const TContractZusReport& other);
    static Currency SocialTotal(const TContractZusReport& report);
    static Currency Total(const TContractZusReport& report);
};

struct TContractZusMonth {
    int Year = 0;
    int Month = 0;
    TContractZusReports Reports;
    TContractZusReport Totals;
    int DraftCount = 0;
};

struct TPayrollZusReport {
    TContractZusReport Report;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
};
using TPayrollZusReports = QList<TPayrollZusReport>;

struct TPayrollZusReportHelper {
    static void AddItem(TPayrollZusReport& report, const TPayrollItem& item);
};

struct TPayrollZusMonth {
    int Year = 0;
    int Month = 0;
    TPayrollZusReports Reports;
    TContractZusReport Totals;
    int DraftCount = 0;
};

enum class TPayerZusSource { pzsBills, pzsPayroll };

struct TPayerZusSourceHelper {
    // "rachunki" or "lista płac".
    static QString Caption(TPayerZusSource source);
};

// Where a line comes from (a set of TPayerZusSource).
struct TPayerZusSources {
    bool Bills = false;
    bool Payroll = false;
    bool Has(TPayerZusSource s) const { return s == TPayerZusSource::pzsBills ? Bills : Payroll; }
    void Add(TPayerZusSource s) { (s == TPayerZusSource::pzsBills ? Bills : Payroll) = true; }
    static TPayerZusSources Of(TPayerZusSource s) { TPayerZusSources r; r.Add(s); return r; }
};

// One RCA line of the payer's month.
struct TPayerZusReport {
    TContractZusReport Report;
    TPayerZusSources Sources;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    Currency PensionBudget;
    Currency DisabilityBudget;
    Currency HealthBudget;
    Currency PpkEmployer;
    bool PpkOnly = false;
    bool MaternityNoPayment = false;
    // The annual limit of the pension and disability base first cut the
    // base of this line's documents in this month: the payer found it from
    // its own records (RCA block III.B field 2, code 2). Later months of the
    // year no longer carry it.
    bool LimitExceeded = false;
};
using TPayerZusReports = QList<TPayerZusReport>;

struct TPayerZusReportHelper {
    static bool IsMaternity(const TPayerZusReport& r);
    static bool IsChildcareLeave(const TPayerZusReport& r);
    static bool IsBudgetFinanced(const TPayerZusReport& r);
    static QString SourceCaption(const TPayerZusReport& r);
};

// One RSA line.
struct TPayerRsaEntry {
    TContractPerson Person;
    QString InsuranceCode;
    QString Code;
    QDate DateFrom;
    QDate DateTo;
    int Days = 0;
    Currency Amount;
};
using TPayerRsaEntries = QList<TPayerRsaEntry>;

struct TPayerZusMonth {
    int Year = 0;
    int Month = 0;
    // The payer's kind: the day by which the month is filed and paid.
    TZusPayerKind PayerKind = TZusPayerKind::zpkOther;
    TPayerZusReports Reports;
    TPayerRsaEntries Rsa;
    TContractZusReport Totals;
    int BillDrafts = 0;
    int PayrollDrafts = 0;
    Currency SicknessBenefits;
    Currency AccidentBenefits;
    Currency ParentalTopUps;
    int FepCount = 0;
    int FepPositions = 0;
    Currency Fep;
};

struct TPayerZusMonthHelper {
    static bool IsEmpty(const TPayerZusMonth& m) { return m.Reports.isEmpty(); }
    static bool HasDrafts(const TPayerZusMonth& m) { return m.BillDrafts > 0 || m.PayrollDrafts > 0; }
    static Currency BenefitsTotal(const TPayerZusMonth& m);
    // Distinct persons among the lines that are not PPK-only.
    static int InsuredCount(const TPayerZusMonth& m);
    static Currency BudgetTotal(const TPayerZusMonth& m);
    static Currency PpkEmployerTotal(const TPayerZusMonth& m);
    // The day of the next month by which the DRA is filed and paid: the
    // 5th, 15th or 20th by the payer's kind.
    static QDate DueDate(const TPayerZusMonth& m);
};

struct TContractZusReportArrayHelper {
    static void Add(TContractZusReports& list, const TContractZusReport& r) { list.append(r); }
    static qsizetype IndexOfPerson(const TContractZusReports& list, qint32 personId);
};
struct TPayrollZusReportArrayHelper {
    static void Add(TPayrollZusReports& list, const TPayrollZusReport& r) { list.append(r); }
    static qsizetype IndexOf(const TPayrollZusReports& list, qint32 personId, const QString& code);
};
struct TPayerZusReportArrayHelper {
    static void Add(TPayerZusReports& list, const TPayerZusReport& r) { list.append(r); }
    static qsizetype IndexOf(const TPayerZusReports& list, qint32 personId, const QString& code);
};

// An approved bill that the month of its payment reports as a contribution
// line (NewContractZusMonth's rule).
bool ZusMonthReportsBill(const TContractBill& bill);
// Approved mandate bills paid in the month, one line per person under the
// highest title among them. A bill for specific work counts only when the
// bill calculation gave it contributions (a contract with the payer's own
// employee, insured as employment).
TContractZusMonth NewContractZusMonth(const TContractPersons& persons, const TContractBills& bills, int year, int month);
// The month whose ZUS declarations carry an item: contributions are due on
// pay paid or made available in the month, so the month of the payment day
// decides, not the month the list is for (a February list paid on 10 March is
// March's). An item without a payment day falls back to its list's month.
bool ZusMonthHolds(const TPayrollItem& item, int year, int month);
// That month as year × 100 + month.
int ZusMonthKey(const TPayrollItem& item);
// Approved items paid in the month, one line per person and title code.
TPayrollZusMonth NewPayrollZusMonth(const TContractPersons& persons, const TPayrollItems& items, int year, int month);

// Comparison of the report sort: a-z folded to upper case, every other
// character by its code (never the locale's collation, so that the order of
// the file does not depend on the workstation).
int CompareZusNames(const QString& a, const QString& b);

struct TPayerRegistration;
using TPayerRegistrations = QList<TPayerRegistration>;
struct TZusFiling;
using TZusFilings = QList<TZusFiling>;
using TZusStatementsFunc = std::function<TPersonStatements(qint32 personId)>;

