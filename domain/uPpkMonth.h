#pragma once
// What follows from the PPK data and the payroll results: the notices of the
// employer's PPK duties on a day (enrolment deadlines, the age limits, the
// automatic re-enrolment, missing settings), the month's contributions as
// lines and as totals per financial institution and account, and the
// employer's contributions that become a person's taxable income in a month.
// Pure functions over lists handed in by the caller.

#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"
#include "domain/uPpkRules.h"

#include <QDate>
#include <QList>
#include <QString>

enum TPpkNoticeKind {
    pnkSettings,
    pnkEnrol,
    pnkEnrolLate,
    pnkOnRequest,
    pnkReenrol,
    pnkReenrolOnRequest,
    pnkIncome  // made by storage, from the payroll items
};

struct TPpkNoticeKindHelper {
    static QString Caption(TPpkNoticeKind kind);
};

struct TPpkNotice {
    qint32 PersonId = 0;   // 0 for a company-wide notice
    QString PersonName;    // "Kowalski Jan"; empty for a company-wide notice
    TPpkNoticeKind Kind = pnkSettings;
    QDate Date;            // the deadline or key day, null when none
    QString Text;
};

// One payroll item or contract bill paid in the month with PPK contributions.
struct TPpkMonthLine {
    qint32 ItemId = 0;     // 0 for a bill
    qint32 BillId = 0;     // 0 for a payroll item
    qint32 PersonId = 0;
    QString PersonName;
    qint32 PayrollId = 0;  // 0 for a bill
    QString PayrollNumber; // the list number, or the bill number
    QDate PaymentDate;
    bool Approved = false;
    Currency Base;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    QString Institution;   // of the settings in force on the payment date
    QString Account;
};

// Totals of the lines of one institution and account.
struct TPpkMonthGroup {
    QString Institution;
    QString Account;
    Currency Employee;  // employee contributions of approved lines
    Currency Employer;  // employer contributions of approved lines
    Currency Draft;     // all four contributions of lines not yet approved
    qint32 Count = 0;   // lines, approved or not
};

using TPpkNotices = QList<TPpkNotice>;
using TPpkMonthLines = QList<TPpkMonthLine>;
using TPpkMonthGroups = QList<TPpkMonthGroup>;

struct TPpkMonth {
    qint32 Year = 0;
    qint32 Month = 0;
    QDate DueDate;  // the 15th of the next month: the contributions reach the institution by then
    TPpkMonthLines Lines;
    TPpkMonthGroups Groups;  // in order of first appearance; files address a group by its index
};

// The employer's PPK contributions of one person and source that become
// income in a month.
struct TPpkEmployerTransfer {
    qint32 PersonId = 0;
    bool FromBill = false;
    QString InsuranceCode;       // of the latest payment
    qint32 WorkTimeNumerator = 0;   // of the latest payroll item; 0 for bills
    qint32 WorkTimeDenominator = 0;
    QDate PaymentDate;           // latest payment
    Currency Amount;             // sum of the employer contributions
};

using TPpkEmployerTransfers = QList<TPpkEmployerTransfer>;

struct TPpkMonthLineHelper {
    static Currency Total(const TPpkMonthLine& line);
    // The employee pays the reduced basic contribution: below 2 % of the base.
    static bool IsReduced(const TPpkMonthLine& line);
};

struct TPpkMonthHelper {
    // Appends the line and adds it to its group (made when missing).
    static void AddLine(TPpkMonth& month, const TPpkMonthLine& line);
};

TPpkNotices BuildPpkNotices(const TEmploymentContracts& contracts, const TContractPersons& persons,
                            const TPpkMembers& members, const TPpkSettingsList& settings, const QDate& day);
TPpkMonth BuildPpkMonth(const TPayrollItems& items, const TContractBills& bills, const TPpkSettingsList& settings,
                        int year, int month);
Currency PpkMonthGroupTotal(const TPpkMonthGroup& group);
// The first day of the month in which the employer contribution of a payment
// made on paymentDate is the employee's income.
QDate PpkIncomeMonth(const TPpkSettingsList& settings, const QDate& paymentDate);
// The employer contributions of approved payroll items and approved bills
// whose income month is the given month: one per person and source, with the
// title code, work time and payment date of the latest payment.
TPpkEmployerTransfers PpkEmployerTransfers(const TPayrollItems& items, const TContractBills& bills,
                                           const TPpkSettingsList& settings, int year, int month);
// Adds the transfer to the entry of the same person and source, or appends it.
void AddPpkEmployerTransfer(TPpkEmployerTransfers& list, const TPpkEmployerTransfer& transfer);
