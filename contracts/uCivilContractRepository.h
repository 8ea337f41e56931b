#pragma once
// The storage of the civil-contract module: the persons of a company
// (contractors and employees alike), their statements, civil-law contracts,
// bills with their deduction lines and the payer settings of a company, in
// the tables of the module "Umowy" (contracts/uCivilContractSchema.h).
//
// Payroll storage creates the one instance of a session on the session's
// connection, owns it and installs its clock and the hooks below; until it
// does, every hook is skipped where it would be called.
//
// Writes:
// - Everything that can refuse a write (company, validation, uniqueness,
//   the version read before, usage) is checked before anything is written, so
//   a refusal leaves the database untouched. Refusals are ECivilContractError
//   with a complete Polish message; a row changed by another user meanwhile is
//   ECivilContractConflictError.
// - A write runs in a transaction of its own, or joins the one the caller
//   has open (payroll storage); inside a caller's transaction a failing write
//   rolls nothing back by itself. The transaction first takes the write lock
//   of the payroll and contract data (core/uDbApplicationLock.h), and the
//   checks that another workstation's write could make wrong (the PESEL, a
//   number, what uses a row) run after it. Recording registration dates runs
//   one statement without a transaction.
// - A unique key or reference the database still finds broken (a writer
//   that takes no lock) is told with the refusal of the check it passed.
// - Persons, contracts, bills and payer settings carry a row version; an
//   update that finds the row changed (or gone) is a conflict, never a
//   success. Statements have no version: the last save wins.
// - A recalculation caused by another change rewrites a draft bill's figures
//   without touching its version, so a window holding the bill can still save
//   it. Approved bills never change until their approval is withdrawn.

#include "core/uDatabaseErrors.h"
#include "core/uDbValues.h"
#include "domain/uCivilContract.h"
#include "domain/uContractCalc.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TdmDatabase;
class TDbRow;
class TCompanyRepository;
struct TCompany;

// --- Hooks that payroll storage installs ---
// What else uses the person (e.g. "umowy o pracę"); empty when nothing does.
using TContractPersonUsageFunc = std::function<QString(qint32 personId)>;
// A statement of the person changed; the first day it matters from.
using TContractStatementChangedProc = std::function<void(qint32 personId, const QDate& firstDay)>;
// Called at the end of a bill write's transaction with the first changed day.
using TContractBillsChangedProc = std::function<void(const QDate& firstDay)>;
// Asked before a bill of the person is saved or deleted.
using TContractBillsChangingFunc = std::function<TContractBillsChangedProc(qint32 personId)>;
// The current date and time of audit stamps.
using TContractClockFunc = std::function<QDateTime()>;

// Adds the person's payroll figures to a bill's calculation context.
class IContractOtherIncome {
public:
    virtual ~IContractOtherIncome() = default;
    virtual void AddTo(const TContractBill& bill, TContractCalcContext& context) = 0;
};
using IContractOtherIncomePtr = std::shared_ptr<IContractOtherIncome>;

// The deduction titles of the person applied to a bill's net pay; the sum
// of the returned amounts never exceeds the bill's Net.
class IContractBillDeductions {
public:
    virtual ~IContractBillDeductions() = default;
    virtual TBillDeductions Allocate(const TContractBill& bill, const TCivilContract& contract,
                                     const TContractBills& otherBills) = 0;
};
using IContractBillDeductionsPtr = std::shared_ptr<IContractBillDeductions>;

struct TContractBillFilterHelper {
    // All bills of a month (payment date) of the company.
    static TContractBillFilter Make(int year, int month);
    // All bills of one contract.
    static TContractBillFilter ForContract(qint32 contractId);
};

// A bill's period cut at the years' ends: each year's first and last day of
// it and that year's share of the bill's hours, by the days of the period in
// the year (the bill gives its hours for the whole period only); the last
// part takes what the rounding leaves. A bill without a period is one part
// of its payment day.
struct TBillYearPart {
    int Year = 0;
    QDate From;
    QDate To;
    Currency Hours;
};
QList<TBillYearPart> BillYearParts(const TContractBill& bill);

// A person with the statement in force on a day (an empty one when none).
struct TPersonWithStatement {
    TContractPerson Person;
    TPersonStatement Statement;
};
using TPersonsWithStatements = QList<TPersonWithStatement>;

// The payer's kind proposed from the company's names, for settings not yet
// confirmed by the clerk.
TZusPayerKind ProposedPayerKind(const TCompany& company);

class TCivilContractRepository {
public:
    // The connection is not owned. Raises EArgumentNullException without one
    // and ECivilContractError for a database other than SQL Server or SQLite.
    TCivilContractRepository(TdmDatabase* connection, IContractRatesProviderPtr rates);
    ~TCivilContractRepository();
    TCivilContractRepository(const TCivilContractRepository&) = delete;
    TCivilContractRepository& operator=(const TCivilContractRepository&) = delete;

    // "SQL Server" or "SQLite", letter case aside.
    static bool IsSupportedProvider(const QString& provider);
    // The companies' steps, then the pending steps of "Umowy"; a failed step
    // raises ECivilContractError with the step runner's text.
    void CreateSchema();

    TdmDatabase* Connection() const { return FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    const IContractRatesProviderPtr& Rates() const { return FRates; }
    void SetRates(IContractRatesProviderPtr rates) { FRates = std::move(rates); }
    const TContractPersonUsageFunc& PersonUsage() const { return FPersonUsage; }
    void SetPersonUsage(TContractPersonUsageFunc hook) { FPersonUsage = std::move(hook); }
    const TContractStatementChangedProc& StatementChanged() const { return FStatementChanged; }
    void SetStatementChanged(TContractStatementChangedProc hook) { FStatementChanged = std::move(hook); }
    const TContractBillsChangingFunc& BillsChanging() const { return FBillsChanging; }
    void SetBillsChanging(TContractBillsChangingFunc hook) { FBillsChanging = std::move(hook); }
    const IContractOtherIncomePtr& OtherIncome() const { return FOtherIncome; }
    void SetOtherIncome(IContractOtherIncomePtr hook) { FOtherIncome = std::move(hook); }
    const IContractBillDeductionsPtr& BillDeductions() const { return FBillDeductions; }
    void SetBillDeductions(IContractBillDeductionsPtr hook) { FBillDeductions = std::move(hook); }
    const TContractClockFunc& Clock() const { return FClock; }
    // An empty function restores the system clock.
    void SetClock(TContractClockFunc clock);

    // --- Persons, statements and contracts: reads ---
    // In display order: last name and first name (Polish collation, letter
    // case aside), equal names by id.
    TContractPersons GetPersons(qint32 companyId, bool includeInactive);
    // Every person of the company, active or not, in the order of their ids:
    // for a reader that looks them up by id, without the sorts of names.
    TContractPersons PersonsOfCompany(qint32 companyId);
    bool FindPerson(qint32 id, TContractPerson& person);
    // The persons of the ids (a condition on the person's id, "IN (...)",
    // with its values), in one read, each as FindPerson gives it, in the
    // order of their ids (for readers that look them up by id).
    TContractPersons FindPersons(const QString& idIn, const TSqlParams& params);
    // The statements of the persons (a condition on the person, "IN (...)",
    // with its values), in one read, each person's as GetStatements gives them.
    TPersonStatements GetStatementsOf(const QString& personIn, const TSqlParams& params);
    // Newest first.
    TPersonStatements GetStatements(qint32 personId);
    // The statement in force on the day, or an empty one.
    TPersonStatement StatementOn(qint32 personId, const QDate& day);
    // Every person of GetPersons with the statement in force on the day, read
    // in one statement (the register lists them all).
    TPersonsWithStatements GetPersonsWithStatements(qint32 companyId, bool includeInactive, const QDate& day);
    // Newest conclusion date first; person 0 and year 0 mean all.
    TCivilContracts GetContracts(qint32 companyId, qint32 personId = 0, int year = 0);
    bool FindContract(qint32 id, TCivilContract& contract);

    // --- Persons and statements: writes ---
    void SavePerson(TContractPerson& person, const QString& user);
    void DeletePerson(qint32 id);
    void SaveStatement(TPersonStatement& statement, const QString& user);
    void DeleteStatement(qint32 id);

    // --- Contracts ---
    // "UZ/8/2025": the kind's symbol, one above the highest sequence number of
    // that form stored for the year that can be raised (contracts/
    // uDocumentNumbers.h), the year. Nothing is reserved.
    QString NextContractNumber(qint32 companyId, TContractKind kind, int year);
    void SaveContract(TCivilContract& contract, const QString& user);
    void DeleteContract(qint32 id);
    // Records (a null day clears) the ZUS registration, deregistration and
    // RUD days; raises the version without comparing it.
    void SetRegistrationDates(qint32 id, const QDate& zusRegistered, const QDate& zusDeregistered, const QDate& rudSent,
                              const QString& user);

    // --- Payer settings ---
    TContractPayerSettings GetPayerSettings(qint32 companyId);
    // The one setting of who pays sickness benefits, as GetPayerSettings
    // gives it: the payroll asks for it in every calculation, and needs
    // neither the other settings nor the payer's kind proposed from the
    // company's names.
    TBenefitsPayer GetBenefitsPayer(qint32 companyId);
    void SavePayerSettings(TContractPayerSettings& settings, const QString& user);

    // --- Bills ---
    // Newest payment date first; year and month filter the payment date.
    TContractBills GetBills(qint32 companyId, const TContractBillFilter& filter);
    bool FindBill(qint32 id, TContractBill& bill);
    // "R/8/2025".
    QString NextBillNumber(qint32 companyId, int year);
    // Fills the calculated fields against the person's other bills of the
    // year; writes nothing.
    void Calculate(TContractBill& bill);
    void SaveBill(TContractBill& bill, const QString& user);
    void DeleteBill(qint32 id);
    // Refused when the stored figures no longer match a recalculation (an
    // indicator changed since the bill was last calculated).
    void ApproveBill(qint32 id, const QString& user);
    void UnapproveBill(qint32 id, const QString& user);
    // Minimum hourly rate warnings (each year of the bill's period against
    // that year's rate), then the notes on indicator values of the payment
    // day that are due but not stored; or the one line of a missing rate.
    QStringList BillWarnings(const TContractBill& bill);
    // Recalculates the person's draft bills from the day (every year of the
    // person's bills for a null day).
    void RecalculateBills(qint32 personId, const QDate& fromDate);

    // --- Approved-bill protection ---
    // What a change may not alter in an approved bill.
    struct TApprovedBillResult {
        qint32 Id = 0;
        QString Number;
        Currency Zus;
        Currency Tax;
        Currency Net;
    };
    using TApprovedBillResults = QList<TApprovedBillResult>;
    // The person's approved bills calculated afresh against the data stored
    // now. Their stored figures are not used: a bill approved under an older
    // rule of calculation keeps them, and the rule alone is no change.
    TApprovedBillResults ApprovedBillResultsOf(qint32 personId);
    // Refuses (ECivilContractError naming the bill) when an approved bill's
    // contributions, tax or net now differ from `before`, taken in the same
    // transaction before the change.
    void RequireApprovedBillsUnchanged(qint32 personId, const TApprovedBillResults& before);

private:
    struct TCalcCache;

    QStringList MinimumHourlyRateWarnings(const TContractBill& bill, const TCivilContract& contract,
                                          const TContractRates& paid);

    QDate Today() const;
    QDateTime Now() const;
    void RunInTransaction(const std::function<void()>& work);
    // Runs a write whose checks ran just before it inside the transaction.
    // A unique key or reference that the database still finds broken (a
    // writer that takes no lock got in between) runs the checks again, so
    // that their refusal is what the user reads; when none refuses, the
    // `unexplained` refusal is raised for a broken rule of kind `kind`.
    void WriteAfterChecks(const std::function<void()>& checks, const std::function<void()>& write,
                          TDbConstraint kind, const QString& unexplained);
    TCompany CompanyById(qint32 companyId);

    // The reads and writes of the calculation chain run for every bill of
    // every person a change reaches: their statements are prepared once per
    // repository and run again with new values. A statement that fails is
    // prepared anew next time.
    TDbRow& Prepared(const QString& sql);
    void ForEachRow(const QString& sql, const TSqlParams& params, const std::function<void(const TDbRow&)>& perRow);
    int ExecPrepared(const QString& sql, const TSqlParams& params);

    TContractPersons QueryPersons(const QString& where, const TSqlParams& params);
    // The same persons in the order of their ids, without the sorts of names.
    TContractPersons QueryPersonsById(const QString& where, const TSqlParams& params);
    TCivilContracts QueryContracts(const QString& where, const TSqlParams& params);
    TContractBills QueryBills(const QString& where, const TSqlParams& params);
    void LoadBillDeductions(TContractBills& bills);
    void SaveBillDeductions(qint32 billId, const TBillDeductions& deductions);

    static TContractPerson PersonFromRow(const TDbRow& row);
    static TPersonStatement StatementFromRow(const TDbRow& row, const QString& prefix = QString());
    static TCivilContract ContractFromRow(const TDbRow& row);
    static TContractBill BillFromRow(const TDbRow& row);

    TContractBills PersonYearBills(qint32 personId, int year);
    void CalculateWith(TContractBill& bill, const TContractBills& others, TCalcCache* cache = nullptr);
    // The person's bills of the year are read, unless the caller holds them
    // (read in the same transaction); the recalculated figures go back there.
    void RecalculatePersonBills(qint32 personId, int year, int fromMonth, TContractBills* yearBills = nullptr);
    void UpdateBillCalculation(const TContractBill& bill);
    // Refuses (the same-month message) when an approved bill of the person in
    // the month of `month` would calculate differently with `entering` put in
    // (at its own date) and the bill `leavingId` taken out.
    void RequireApprovedOfMonthUnchanged(qint32 personId, const QDate& month, const TContractBill* entering,
                                         qint32 leavingId);
    void RecalculateStatementYears(qint32 personId, const QDate& firstDay);

    TdmDatabase* FConnection = nullptr;
    std::unique_ptr<TCompanyRepository> FCompanies;
    IContractRatesProviderPtr FRates;
    TContractPersonUsageFunc FPersonUsage;
    TContractStatementChangedProc FStatementChanged;
    TContractBillsChangingFunc FBillsChanging;
    IContractOtherIncomePtr FOtherIncome;
    IContractBillDeductionsPtr FBillDeductions;
    TContractClockFunc FClock;
    std::map<QString, std::unique_ptr<TDbRow>> FPrepared;
};
