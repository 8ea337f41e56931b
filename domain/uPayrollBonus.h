#pragma once
// The company's bonus types (regulation or discretionary; one-off, monthly,
// quarterly or yearly; an amount or a percentage of the basic salary,
// optionally reduced for sick absence) and the bonuses granted to persons for
// a period and paid on the payroll of a given month: captions, texts, period
// arithmetic, the amount and the checks before saving.

#include "base/uCurrency.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollValidation.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

enum TBonusKind { bkRegulation, bkDiscretionary };

struct TBonusKindHelper {
    static int Code(TBonusKind value);
    // Raises EPayrollError for a code other than 1 or 2.
    static TBonusKind FromCode(int code);
    static QString Caption(TBonusKind value);
};

enum TBonusMethod { bmAmount, bmPercent };

struct TBonusMethodHelper {
    static int Code(TBonusMethod value);
    static TBonusMethod FromCode(int code);
    static QString Caption(TBonusMethod value);
};

struct TBonusType {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Name;                 // at most 100 characters
    TBonusKind Kind = bkRegulation;
    TBonusPeriod Period = bnpNone;
    TBonusMethod Method = bmAmount;
    Currency Value;               // the amount, or the percentage of the basic salary (at most 1000)
    bool ReducedForSickness = false;
    bool Zus = false;             // subject to social contributions
    bool Pit = false;             // subject to income tax
    bool Active = false;
    QString Notes;                // at most 500 characters
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
};

using TBonusTypes = QList<TBonusType>;

TBonusType NewBonusType(qint32 companyId);

struct TBonusTypeHelper {
    // Name and notes trimmed, value rounded to grosze.
    static TBonusType Normalized(const TBonusType& type);
};

// "regulaminowa, miesięczna, 20% wynagrodzenia zasadniczego, zmniejszana za nieobecność chorobową".
QString BonusTypeText(const TBonusType& type);

struct TBonusTypeArrayHelper {
    static int Count(const TBonusTypes& types) { return int(types.size()); }
    static void Add(TBonusTypes& types, const TBonusType& type) { types.append(type); }
    static int IndexOf(const TBonusTypes& types, qint32 id);
};

struct TBonusGrant {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 TypeId = 0;
    qint32 PersonId = 0;
    QDate ForFrom;                // the period the bonus is for
    QDate ForTo;
    qint32 PayYear = 0;           // the payroll month it is paid on
    qint32 PayMonth = 0;
    qint32 PayrollId = 0;         // the list it was paid on; 0 while not paid
    Currency Amount;              // 0 means the type's value applies
    QString Notes;                // at most 500 characters
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    // Filled by the reader.
    QString TypeName;
    QString PersonName;
    QString PayrollNumber;
    Currency PaidAmount;
    bool Approved = false;
};

using TBonusGrants = QList<TBonusGrant>;

TBonusGrant NewBonusGrant(qint32 companyId, qint32 typeId, qint32 personId);

struct TBonusGrantHelper {
    // Notes trimmed, amount rounded to grosze.
    static TBonusGrant Normalized(const TBonusGrant& grant);
};

// "na liście 3/2025 (zatwierdzona)" or "do wypłaty - lista za marzec 2025".
QString BonusGrantPayText(const TBonusGrant& grant);

struct TBonusGrantArrayHelper {
    static int Count(const TBonusGrants& grants) { return int(grants.size()); }
    static void Add(TBonusGrants& grants, const TBonusGrant& grant) { grants.append(grant); }
    static int IndexOf(const TBonusGrants& grants, qint32 id);
};

// The quarter (1..4), the month (1..12) or the year of a number; a number
// out of range means the first.
void BonusPeriodDates(TBonusPeriod period, int year, int number, QDate& from, QDate& to);
// Calendar months touched by from..to; 1 when `from` is empty or after `to`.
int BonusMonthCount(const QDate& from, const QDate& to);
// The amount of a grant: the percentage of the basic salary for the months of
// the period, reduced in proportion to the sick days when the type says so.
Currency BonusAmount(const TBonusType& type, const TBonusGrant& grant, Currency basicSalary, int sickDays,
                     int requiredDays);
// "II kwartał 2025", "rok 2025", "marzec 2025" or "15.03.2025 - 14.04.2025".
QString BonusPeriodText(TBonusPeriod period, const QDate& from, const QDate& to);
// The name of the pay component of a grant: "<type> za <period>".
QString BonusComponentName(const TBonusType& type, const TBonusGrant& grant);

TPayrollValidationResult ValidateBonusType(const TBonusType& type);
TPayrollValidationResult ValidateBonusGrant(const TBonusGrant& grant);
