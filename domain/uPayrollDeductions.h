#pragma once
// Deduction titles of a person (garnishments for alimony and other debts, cash
// advances, disciplinary fines, voluntary deductions), their clean-up and
// checks, and the allocation of how much of each title is taken from one
// payroll item, from the benefits paid on it or from one civil-contract bill,
// within the limits and free amounts of the labour code (art. 87, 87¹, 91, 108)
// and of the benefit rules. The allocations compute in whole grosze.

#include "base/uCurrency.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollValidation.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

enum TDeductionScope { dsWages, dsContracts, dsBoth };

struct TDeductionScopeHelper {
    static int Code(TDeductionScope value);
    // A code outside 1..3 reads as dsWages.
    static TDeductionScope FromCode(int code);
    static QString Caption(TDeductionScope value);
};

bool ScopeIncludesWages(TDeductionScope scope);
bool ScopeIncludesContracts(TDeductionScope scope);

struct TDeductionTitle {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDeductionKind Kind = dkAlimony;
    TDeductionScope Scope = dsWages;
    QDate ServedDate;
    QString Creditor;
    QString Address1;
    QString Address2;
    QString Reference;
    QString Account;
    Currency Debt;            // 0 = no total
    Currency MonthlyAmount;   // 0 = none
    QDate DateFrom;
    QDate DateTo;             // empty = open
    qint32 Order = 0;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString PersonName;
    Currency Deducted;
    Currency DeductedApproved;
};

using TDeductionTitles = QList<TDeductionTitle>;

struct TDeductionRequest {
    TDeductionTitle Title;
    Currency DeductedBefore;   // on this title before the current month
    Currency DeductedInMonth;  // on this title in the current month on other items
};

using TDeductionRequests = QList<TDeductionRequest>;

struct TDeductionMonth {
    Currency NetBefore;
    std::array<Currency, DeductionKindCount> Deducted{};
};

struct TDeductionHistoryLine {
    qint32 TitleId = 0;
    qint32 PersonId = 0;
    qint32 ItemId = 0;
    qint32 PayrollId = 0;
    qint32 BillId = 0;
    QString PersonName;
    TDeductionKind Kind = dkAlimony;
    QString Creditor;
    QString Reference;
    QString PayrollNumber;
    qint32 Year = 0;
    qint32 Month = 0;
    QDate PaymentDate;
    bool Approved = false;
    Currency Amount;
};

TDeductionTitle NewDeductionTitle(qint32 companyId, qint32 personId, const QDate& dateFrom);

struct TDeductionTitleHelper {
    static TDeductionTitle Normalized(const TDeductionTitle& title);
};

bool DeductionTitleActiveOn(const TDeductionTitle& title, const QDate& day);
Currency DeductionTitleRemainingDebt(const TDeductionTitle& title);
// Kind caption, " - " creditor, " (reference)": the description of the deductions made.
QString DeductionTitleText(const TDeductionTitle& title);

struct TDeductionTitleArrayHelper {
    static int Count(const TDeductionTitles& a) { return int(a.size()); }
    static void Add(TDeductionTitles& a, const TDeductionTitle& t) { a.append(t); }
    static int IndexOf(const TDeductionTitles& a, qint32 id);
};

void AddItemDeductions(TDeductionMonth& month, const TPayrollItem& item);
// Deductions from the pay for work: net is the item's net before deductions
// without the part paid as benefits; minimumNet is the net minimum wage.
TItemDeductions AllocateDeductions(Currency net, const TDeductionMonth& month, Currency minimumNet,
                                   const TDeductionRequests& requests);
// Deductions from the benefits paid on an item (alimony and enforcement only).
TItemDeductions AllocateBenefitDeductions(Currency net, Currency gross, int days, Currency freeAlimony,
                                          Currency freeEnforcement, const TDeductionRequests& requests);
// Deductions from a civil-contract bill (alimony and enforcement only); a
// bill protected like wages gets the wage limits and free amounts.
TItemDeductions AllocateBillDeductions(Currency net, bool isProtected, const TDeductionMonth& month,
                                       Currency minimumNet, const TDeductionRequests& requests);
TPayrollValidationResult ValidateDeductionTitle(const TDeductionTitle& title);
