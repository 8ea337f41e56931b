/*
 * Sets up the payroll repository and guards its entry points. The constructor turns down a null
 * connection or an unsupported database kind before it builds the contract repository, the
 * calculation cache and the clock that the other methods share. Schema creation goes through the
 * contract repository first and then the payroll module's migration. Work for a company can be
 * stopped early by a check that the company exists.
 */
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/uPayrollError.h"

TPayrollRepository::TPayrollRepository(TdmDatabase* connection, IPayrollRatesProviderPtr rates,
                                       IContractRatesProviderPtr contractRates)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium kadr i płac wymaga połączenia z bazą danych."));
    // Comes after the null check because it reads the kind through the pointer.
    if (connection->Kind() != TDbKind::SQLite && connection->Kind() != TDbKind::SqlServer)
        throw EPayrollError(QStringLiteral("Moduł kadr i płac jest obsługiwany w bazach SQL Server i SQLite (wybrano: %1).")
                                .arg(DatabaseTypeName(*connection)));
    FConnection = connection;
    FPersons = std::make_unique<TCivilContractRepository>(connection, std::move(contractRates));
    FRates = std::move(rates);
    FCache = std::make_unique<TCalcCache>();
    // An empty function selects the system clock, so FClock is callable from the start.
    SetClock({});
    InstallContractHooks();
}

// Defined here, where TCalcCache is a complete type, as deleting what FCache owns requires.
TPayrollRepository::~TPayrollRepository() = default;

// Keep these names in step with the kinds the constructor accepts.
bool TPayrollRepository::IsSupportedProvider(const QString& provider)
{
    return SameText(provider, QStringLiteral("SQL Server")) || SameText(provider, QStringLiteral("SQLite"));
}

void TPayrollRepository::CreateSchema()
{
    FPersons->CreateSchema();
    const QString module = QString::fromUtf16(PayrollSchemaModule);
    // The payroll tables come with their own steps; until they are
    // registered there is nothing of this module to run.
    if (!TDbMigrator::Global().HasModule(module))
        return;
    QString error;
    // A failed migration reaches the caller as EPayrollError with the migrator's own text.
    if (!TDbMigrator::Global().MigrateModule(FConnection, module, error))
        throw EPayrollError(error);
}

TCompanyRepository& TPayrollRepository::Companies() const { return FPersons->Companies(); }

void TPayrollRepository::SetClock(TPayrollClockFunc clock)
{
    FClock = clock ? std::move(clock) : TPayrollClockFunc([] { return QDateTime::currentDateTime(); });
}

// Only the company's existence counts; the record read is discarded.
bool TPayrollRepository::CanUsePayroll(qint32 companyId)
{
    TCompany company;
    return Companies().FindById(companyId, company);
}

// Throwing form of CanUsePayroll: RecalculateCompany calls it before touching any person.
void TPayrollRepository::RequirePayroll(qint32 companyId)
{
    if (!CanUsePayroll(companyId))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy (id %1).").arg(companyId));
}
