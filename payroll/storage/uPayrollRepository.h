#pragma once
// The payroll repository: the one object through which the payroll side
// reads and writes its data. It creates the civil-contract repository on its
// own connection and owns it as the company's person register (Persons), so
// both share the connection, its transactions and one clock.
//
// So far it holds what the contract side relies on: the person register, the
// shared clock, the company check and the schema entry. The hooks through
// which payroll data reach the contract side (person usage, statement and
// bill changes, payroll income of bills, deduction titles) are installed here
// once the payroll tables exist; until then the contract side skips them.

#include "domain/uContractCalc.h"
#include "domain/uPayrollCalc.h"

#include <QDateTime>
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

private:
    TdmDatabase* FConnection = nullptr;
    std::unique_ptr<TCivilContractRepository> FPersons;
    IPayrollRatesProviderPtr FRates;
    TPayrollClockFunc FClock;
};
