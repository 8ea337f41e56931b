#pragma once
// Bonuses and jubilee awards of a company's employees: bonus types and the
// bonuses granted, the jubilee thresholds, a person's seniority (the start of
// service at the company and earlier employment periods), the base of an
// award, the awards themselves and the forecast of the awards coming due.
//
// A small object made over the payroll repository for as long as a window
// (or a moment) needs it; it works on that repository's connection, person
// register, rates and clock and owns nothing.
//
// A grant is paid through a pay component of kind pckBonusGrant, an award
// through one of kind pckJubilee, each carrying the id of its source; the
// item calculation asks BonusComponents for them. Every change of a type, a
// grant or an award recalculates the persons' draft items in the same
// transaction, and is refused when an approved list would change. A grant or
// an award that already sits on an approved list can't be changed.

#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollBonus.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollJubilee.h"
#include "domain/uSeniority.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class TPayrollRepository;

class TPayrollBonusRepository {
public:
    // Raises EArgumentNullException without a payroll repository.
    explicit TPayrollBonusRepository(TPayrollRepository* payroll);
    // The payroll repository it works over (the dialogs read lists and persons there).
    TPayrollRepository* Payroll() const { return FPayroll; }

    // --- Bonus types ---
    // By name (Polish order, letter case aside), then by id.
    TBonusTypes GetBonusTypes(qint32 companyId, bool activeOnly);
    bool FindBonusType(qint32 id, TBonusType& type);
    // Names are unique in the company, letter case of A..Z aside.
    void SaveBonusType(TBonusType& type, const QString& user);
    // Refused while any grant uses the type; a missing type is no error.
    void DeleteBonusType(qint32 id);

    // --- Bonus grants ---
    // The latest payroll month first; 0 = any year, any person.
    TBonusGrants GetBonusGrants(qint32 companyId, int year, qint32 personId);
    bool FindBonusGrant(qint32 id, TBonusGrant& grant);
    void SaveBonusGrant(TBonusGrant& grant, const QString& user);
    // One grant per person, all or none; the number saved.
    int GrantToGroup(const TBonusGrant& grant, const QList<qint32>& personIds, const QString& user);
    void DeleteBonusGrant(qint32 id);
    // The amount the grant would be paid; 0 without its type or a contract.
    Currency GrantAmount(const TBonusGrant& grant);
    // What the dialog tells before saving: a grant tied to a list that holds
    // no item of the person's bonus-carrying contract would never be paid.
    QStringList GrantWarnings(const TBonusGrant& grant);

    // --- Jubilee thresholds and settings ---
    TJubileeThresholds GetJubileeThresholds(qint32 companyId);
    void SaveJubileeThresholds(qint32 companyId, const TJubileeThresholds& thresholds, const QString& user);
    bool GetJubileeWithAllowances(qint32 companyId);
    void SaveJubileeWithAllowances(qint32 companyId, bool value, const QString& user);

    // --- Seniority ---
    QDate GetSeniorityStart(qint32 personId);
    // The empty date removes the start.
    void SaveSeniorityStart(qint32 companyId, qint32 personId, const QDate& date, const QString& user);
    // 0 = all persons of the company.
    TSeniorityPeriods GetSeniorityPeriods(qint32 companyId, qint32 personId);
    void SaveSeniorityPeriod(TSeniorityPeriod& period, const QString& user);
    void DeleteSeniorityPeriod(qint32 id);
    TSeniority Seniority(qint32 personId, const QDate& date);
    // The day the years are completed; empty without a continuous employment.
    QDate JubileeRightDate(qint32 personId, int years, const QDate& today);

    // --- The base of an award ---
    Currency MonthlySalaryOn(qint32 personId, const QDate& date);
    Currency FixedAllowancesOn(qint32 personId, const QDate& date);
    Currency JubileeBaseOn(qint32 personId, const QDate& date);

    // --- Awards ---
    TJubileeAwards GetJubileeAwards(qint32 companyId, qint32 personId);
    void SaveJubileeAward(TJubileeAward& award, const QString& user);
    void DeleteJubileeAward(qint32 id);
    // As GrantWarnings, for an award.
    QStringList AwardWarnings(const TJubileeAward& award);

    // --- Forecast ---
    TJubileeForecasts JubileeForecast(qint32 companyId, const QDate& today, int months);
    // One line for the main window; empty when nothing is due. Kept for the
    // day and the company until a jubilee input of the company changes.
    QString JubileeReminder(qint32 companyId, const QDate& today);

    // The periods of employment of a person on a day.
    struct TEmploymentPeriods {
        QList<QDate> Starts;
        QList<QDate> Ends;
        QDate ContinuousStart;
        bool Employed = false;
    };
    TEmploymentPeriods EmploymentPeriods(qint32 personId, const QDate& day);
    // The seniority inputs of every person of a company, each read once for
    // all of them (uPayrollJubileeSeniority.cpp): the employment contracts,
    // the entered starts of seniority and the earlier periods, by person.
    struct TSeniorityInputs {
        std::map<qint32, TEmploymentContracts> Contracts;
        std::map<qint32, QDate> Starts;
        std::map<qint32, TSeniorityPeriods> Periods;
    };
    TSeniorityInputs CompanySeniorityInputs(qint32 companyId);
    // A person's periods from those inputs, equal to EmploymentPeriods.
    static TEmploymentPeriods EmploymentPeriodsOf(const TSeniorityInputs& inputs, qint32 personId, const QDate& day);
    static TEmploymentPeriods EmploymentPeriodsFrom(const TEmploymentContracts& contracts, const QDate& seniorityStart,
                                                    const TSeniorityPeriods& earlier, const QDate& day);
    // Seniority and the day the years are completed from a person's periods
    // (taken on the day of the question), as Seniority and JubileeRightDate give them.
    static TSeniority SeniorityOf(const TEmploymentPeriods& periods, const QDate& date);
    static QDate JubileeRightDateOf(const TEmploymentPeriods& periods, int years);

    // The contract of the person in force on the day, else the most recently
    // started one; false without any.
    bool ContractOn(qint32 personId, const QDate& date, TEmploymentContract& contract);
    // The same choice among the person's contracts as they are read.
    static bool ContractOfOn(const TEmploymentContracts& contracts, const QDate& date, TEmploymentContract& contract);
    // The salary and the base of an award under that contract's terms on the day.
    Currency MonthlySalaryOf(const TEmploymentContract& contract, const QDate& date);
    Currency JubileeBaseOf(const TEmploymentContract& contract, const QDate& date, bool withAllowances);

private:
    void RequireCompanyPerson(qint32 companyId, qint32 personId);
    bool FindPaidComponent(TPayComponentKind kind, qint32 sourceId, Currency& amount, QString& number, bool& approved);
    void RequireNotOnApprovedList(TPayComponentKind kind, qint32 sourceId, const QString& subject);
    void CheckPayrollTarget(qint32 companyId, qint32 personId, qint32& payrollId, qint32& year, qint32& month,
                            const QString& subject);
    QStringList PayrollTargetWarnings(qint32 personId, qint32 payrollId, const QString& subject);
    void FillGrantPayState(qint32 companyId, TBonusGrants& grants);
    void FillAwardPayState(qint32 companyId, TJubileeAwards& awards);
    TBonusGrants QueryGrants(const QString& condition, const QList<QPair<QString, qint32>>& params);
    TJubileeAwards QueryAwards(const QString& condition, const QList<QPair<QString, qint32>>& params);
    TSeniorityPeriods QuerySeniorityPeriods(const QString& condition, const QList<QPair<QString, qint32>>& params);
    qint32 CompanyOfPerson(qint32 personId);
    // Forgets the remembered reminders of the company.
    void JubileeChanged(qint32 companyId);

    TPayrollRepository* FPayroll = nullptr;
};

// The amount of a grant for the contract, with the absence days of the person.
Currency BonusGrantAmount(TPayrollRepository& payroll, const TBonusType& type, const TBonusGrant& grant,
                          const TEmploymentContract& contract, const TAbsenceDays& absenceDays);

// The components the person's grants and awards add to a payroll item: those
// tied to the item's list and, with `dueInMonth`, those due in its payroll
// month without an existing list. Only the item of the person's
// bonus-carrying contract on the item's list gets any.
TPayComponents BonusComponents(TPayrollRepository& payroll, const TPayrollItem& item,
                               const TEmploymentContract& contract, bool dueInMonth, const TAbsenceDays& absenceDays);

// The contract whose item carries the person's bonuses on a list of the month
// paid on the day. Among the contracts with an item on the list (onList):
// those in force in the list's month first, then the one in force on the
// payment day, then the lowest id - so a grant always lands on an item the
// person has on the list. Without items (onList empty): the lowest id in
// force on the payment day (a null day: overlapping the month). False when
// none.
bool BonusCarryingContract(const TEmploymentContracts& personContracts, const QList<qint32>& onList, int year,
                           int month, const QDate& paymentDate, TEmploymentContract& contract);
