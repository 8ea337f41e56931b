#pragma once
// The contract test database with the payroll tables too, and the payroll
// repository on the same connection (it owns a person register of its own,
// with the payroll hooks installed).
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "tests/contracts/ContractsTestDatabase.h"

class TContractsPayrollTest : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        TDbMigrator steps;
        RegisterCompanySchemaSteps(steps);
        RegisterCivilContractSchemaSteps(steps);
        RegisterPayrollModuleSchemaSteps(steps);
        QString error;
        ASSERT_TRUE(steps.Migrate(Db.get(), error)) << error.toStdString();
        Payroll = std::make_unique<TPayrollRepository>(
            Db.get(), nullptr, std::make_shared<TIndicatorContractRates>([this] { return Indicators.get(); }));
    }

    void TearDown() override
    {
        Payroll.reset();
        TContractsDatabaseTest::TearDown();
    }

    std::unique_ptr<TPayrollRepository> Payroll;
};
