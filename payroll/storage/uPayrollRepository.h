#pragma once
// The payroll repository: the one object through which the payroll side
// reads and writes its data. It creates the civil-contract repository on its
// own connection and owns it as the company's person register (Persons), so
// both share the connection, its transactions and one clock.
//
// It keeps employment contracts with their changes of terms and payroll
// lists (the tables of the schema module "Place", uPayrollSchema.h). Payroll
// items are not calculated here yet, so a write that would recalculate a
// person's draft items has none to recalculate (PersonPayChanged). The hooks
// through which payroll data reach the contract side (person usage,
// statement and bill changes, payroll income of bills, deduction titles) are
// not installed yet; until then the contract side skips them.
//
// Refusals are EPayrollError with a Polish message; a row changed by another
// user meanwhile is EPayrollConflictError. Every write validates and reads
// first, then runs all its statements in one transaction (RunInTransaction).

#include "domain/uCivilContract.h"
#include "domain/uContractCalc.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollCalc.h"

#include "core/uDbValues.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class TdmDatabase;
class TCivilContractRepository;
class TCompanyRepository;

using TPayrollClockFunc = std::function<QDateTime()>;

// The module name of the payroll schema steps.
inline constexpr char16_t PayrollSchemaModule[] = u"Place";

class TPayrollRepository {
public:
    // The connection is not owned. Raises EArgumentNullException without one
    // and EPayrollError for a database other than SQL Server or SQLite. The
    // rates may be absent; no item can be calculated then.
    TPayrollRepository(TdmDatabase* connection, IPayrollRatesProviderPtr rates, IContractRatesProviderPtr contractRates);
    ~TPayrollRepository();
    TPayrollRepository(const TPayrollRepository&) = delete;
    TPayrollRepository& operator=(const TPayrollRepository&) = delete;

    // "SQL Server" or "SQLite", letter case aside.
    static bool IsSupportedProvider(const QString& provider);
    // The contract module's tables (with the companies'), then the pending
    // steps of "Place" once that module has any; a failure raises EPayrollError.
    void CreateSchema();

    TdmDatabase* Connection() const { return FConnection; }
    // The civil-contract repository: the person register of every company.
    TCivilContractRepository& Persons() const { return *FPersons; }
    // The company repository of the person register; payroll keeps none of its own.
    TCompanyRepository& Companies() const;
    const IPayrollRatesProviderPtr& Rates() const { return FRates; }

    // The clock of the audit columns of both repositories.
    QDateTime Now() const { return FClock(); }
    // An empty function restores the system clock.
    void SetClock(TPayrollClockFunc clock);

    // The company exists.
    bool CanUsePayroll(qint32 companyId);
    // EPayrollError "Nie znaleziono firmy (id %d)." when it does not.
    void RequirePayroll(qint32 companyId);

    // Runs a write in a transaction, or inside the caller's when one is open.
    void RunInTransaction(const std::function<void()>& work);

    // --- Employees and employment contracts (uPayrollContracts.cpp) ---
    // The persons of the company's register (employees and contractors alike).
    TContractPersons GetEmployees(qint32 companyId, bool includeInactive);
    // The company's contracts, of one person when personId is not 0; the
    // latest start first.
    TEmploymentContracts GetContracts(qint32 companyId, qint32 personId);
    bool FindContract(qint32 id, TEmploymentContract& contract);
    // "UP/<highest of the year + 1>/<year>".
    QString NextContractNumber(qint32 companyId, int year);
    // Inserts (Id 0) or updates; on return the contract as stored.
    void SaveContract(TEmploymentContract& contract, const QString& user);
    // Deletes the contract with its changes; refused once it is on a list.
    void DeleteContract(qint32 id);

    // --- Changes of terms (uPayrollContracts.cpp) ---
    TEmploymentChanges GetChanges(qint32 contractId);
    void SaveChange(TEmploymentChange& change, const QString& user);
    void DeleteChange(qint32 id);
    TEmploymentTerms TermsOn(const TEmploymentContract& contract, const QDate& date);
    // Warnings shown beside a contract; a null date means its start date.
    QStringList ContractWarnings(const TEmploymentContract& contract, const QDate& date);

    // --- Payroll lists (uPayrollLists.cpp) ---
    // The company's lists, newest first; non-null dates bound the payment day.
    TPayrolls GetPayrolls(qint32 companyId, const QDate& dateFrom, const QDate& dateTo);
    bool FindPayroll(qint32 id, TPayroll& payroll);
    // "LP/<highest of the year + 1>/<year>".
    QString NextPayrollNumber(qint32 companyId, int year);
    // An unsaved list of the month with its number, pay day and accident rate.
    TPayroll NewPayroll(qint32 companyId, int year, int month);
    // Inserts (Id 0) or updates a draft list; on return the list as stored.
    void SavePayroll(TPayroll& payroll, const QString& user);
    // Deletes a draft list with its items, their components and deductions.
    void DeletePayroll(qint32 id);
    void ApprovePayroll(qint32 id, const QString& user);
    void UnapprovePayroll(qint32 id, const QString& user);
    // The company of a list may be changed (it exists).
    void RequireEditablePeriod(const TPayroll& payroll);

private:
    TPayrolls QueryPayrolls(const QString& condition, const TSqlParams& params);
    QList<qint32> PayrollPersons(qint32 payrollId);
    TEmploymentContracts QueryContracts(const QString& condition, const TSqlParams& params);
    // The draft payroll items of a person follow a change of the data they
    // are calculated from; called inside the write's transaction.
    void PersonPayChanged(qint32 personId);

    TdmDatabase* FConnection = nullptr;
    std::unique_ptr<TCivilContractRepository> FPersons;
    IPayrollRatesProviderPtr FRates;
    TPayrollClockFunc FClock;
};
