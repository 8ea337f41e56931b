#pragma once
// Employment contracts (umowa o pracę) and their later changes of terms, the
// enumerations stored with them, the ZUS dictionaries of the ways and legal
// bases of ending employment, and the pure operations on these records.

#include "base/uCurrency.h"
#include "domain/uPayrollError.h"
#include "domain/uWorkSchedule.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Records start cleared (0, empty, first enumeration value), as storage and
// the constructors below expect; NewEmploymentContract gives the defaults of a
// new contract.

enum TEmploymentKind { ekProbation, ekFixedTerm, ekIndefinite };
enum TEmploymentPayKind { epkMonthly, epkHourly };
enum TEmploymentCostsKind { eckStandard, eckIncreased };
enum TEducationLevel { elNone, elVocational, elSecondaryVocational, elSecondaryGeneral, elPostSecondary, elHigher };

struct TEmploymentKindHelper {
    static int Code(TEmploymentKind value);
    static TEmploymentKind FromCode(int code);
    static QString Caption(TEmploymentKind value);
    // Probation and fixed-term contracts must end on a given day.
    static bool NeedsEndDate(TEmploymentKind value);
};

struct TEmploymentPayKindHelper {
    static int Code(TEmploymentPayKind value);
    static TEmploymentPayKind FromCode(int code);
    static QString Caption(TEmploymentPayKind value);
};

struct TEmploymentCostsKindHelper {
    static int Code(TEmploymentCostsKind value);
    static TEmploymentCostsKind FromCode(int code);
    static QString Caption(TEmploymentCostsKind value);
};

struct TEducationLevelHelper {
    static int Code(TEducationLevel value);
    static TEducationLevel FromCode(int code);
    static QString Caption(TEducationLevel value);
    // Years of schooling counted into the leave seniority.
    static int Years(TEducationLevel value);
};

struct TEmploymentContract {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QString Number;
    TEmploymentKind Kind = ekProbation;
    QDate ConclusionDate;
    QDate StartDate;
    QDate EndDate;                 // empty = open-ended
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TEmploymentPayKind PayKind = epkMonthly;
    Currency MonthlySalary;
    Currency HourlyRate;
    TEmploymentCostsKind CostsKind = eckStandard;
    qint32 CopyrightPercent = 0;
    QDate SicknessInsuredFrom;
    bool NoWaitingPeriod = false;
    qint32 PreviousSickDays = 0;
    qint32 PriorExperienceMonths = 0;
    TEducationLevel Education = elNone;
    bool FirstJob = false;
    TWorkTimeSystem WorkTimeSystem = wtsBasic;
    qint32 SettlementMonths = 0;
    bool LimitedNightWork = false;
    QString OccupationCode;
    QString TerminationModeCode;
    QString TerminationLegalCode;
    QString TerminationLegalText;
    qint32 TerminationInitiatedBy = 0;  // 0 none, 1 employee, 2 employer
    bool SpecialConditions = false;
    QDate FundsExemptTo;
    QString WorkPlace;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString PersonName;            // display only
};

struct TEmploymentTerms {
    QDate ValidFrom;
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TEmploymentPayKind PayKind = epkMonthly;
    Currency MonthlySalary;
    Currency HourlyRate;
};

// A change of terms (aneks) from a day on. It never switches the pay kind.
struct TEmploymentChange {
    qint32 Id = 0;
    qint32 ContractId = 0;
    QDate ValidFrom;
    QString Position;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    Currency MonthlySalary;
    Currency HourlyRate;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
};

using TEmploymentContracts = QList<TEmploymentContract>;
using TEmploymentChanges = QList<TEmploymentChange>;

TEmploymentContract NewEmploymentContract(qint32 companyId, qint32 personId, const QDate& date);
TEmploymentChange NewEmploymentChange(const TEmploymentContract& contract, const TEmploymentTerms& terms, const QDate& date);

struct TEmploymentContractHelper {
    // Cleaned copy used before validation and saving.
    static TEmploymentContract Normalized(const TEmploymentContract& contract);
    static TEmploymentTerms InitialTerms(const TEmploymentContract& contract);
    static bool ActiveOn(const TEmploymentContract& contract, const QDate& date);
    // The part of a calendar month the contract covers; false (and empty dates)
    // when it covers nothing of it.
    static bool PeriodInMonth(const TEmploymentContract& contract, int year, int month, QDate& from, QDate& to);
    static QString DisplayText(const TEmploymentContract& contract);
    // The contract carries data for the ZUS deregistration.
    static bool HasTermination(const TEmploymentContract& contract);
};

struct TEmploymentTermsHelper {
    static double WorkTimeFraction(const TEmploymentTerms& terms);
    static QString WorkTimeText(const TEmploymentTerms& terms);
    static QString SalaryText(const TEmploymentTerms& terms);
};

struct TEmploymentChangeArrayHelper {
    // The terms in force on a day: the contract's own, or those of its latest
    // change not after the day (of equal days, the higher id). Changes of other
    // contracts are ignored.
    static TEmploymentTerms TermsOn(const TEmploymentChanges& changes, const TEmploymentContract& contract, const QDate& date);
    static int Count(const TEmploymentChanges& changes) { return int(changes.size()); }
    static void Add(TEmploymentChanges& changes, const TEmploymentChange& change) { changes.append(change); }
    static int IndexOfId(const TEmploymentChanges& changes, qint32 id);
};

struct TEmploymentContractArrayHelper {
    static int Count(const TEmploymentContracts& contracts) { return int(contracts.size()); }
    static void Add(TEmploymentContracts& contracts, const TEmploymentContract& contract) { contracts.append(contract); }
    static int IndexOfId(const TEmploymentContracts& contracts, qint32 id);
};

// ZUS dictionaries of ending employment.
QStringList TerminationModeCodes();
QStringList TerminationLegalCodes();
QStringList TerminationModeItems();
QStringList TerminationLegalItems();
// Trimmed, compared without regard to letter case; empty for an unknown code.
QString TerminationModeCaption(const QString& code);
// Trimmed, compared exactly; empty for an unknown code.
QString TerminationLegalCaption(const QString& code);
// The code at the start of a choice-list text, or empty when it is no known code.
QString TerminationCodeOf(const QString& item);
QString TerminationInitiatorCaption(int value);
