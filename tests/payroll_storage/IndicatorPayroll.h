#pragma once
// The indicator tables on a test database, the indicator service over them
// with the clock given, and a payroll repository whose payroll and contract
// rates come from that service, as the session makes them.

#include "core/uDbMigrator.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/indicators/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"

#include <gtest/gtest.h>
#include <memory>

struct TIndicatorPayroll {
    std::unique_ptr<TIndicatorRepository> Repo;
    std::unique_ptr<TIndicatorService> Service;

    // False (with a test failure) when the indicator tables cannot be made.
    bool Open(TdmDatabase* db, TIndicatorClockFunc clock)
    {
        TDbMigrator steps;
        RegisterIndicatorSchemaSteps(steps);
        QString error;
        if (!steps.Migrate(db, error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        Repo = std::make_unique<TIndicatorRepository>(db);
        Service = std::make_unique<TIndicatorService>(Repo.get());
        Service->SetCurrentUser(QStringLiteral("kadry"));
        Service->SetClock(std::move(clock));
        return true;
    }

    std::unique_ptr<TPayrollRepository> NewPayroll(TdmDatabase* db) const
    {
        TIndicatorService* service = Service.get();
        return std::make_unique<TPayrollRepository>(
            db, std::make_shared<TIndicatorPayrollRates>([service] { return service; }),
            std::make_shared<TIndicatorContractRates>([service] { return service; }));
    }
};
