#pragma once
// A fresh SQLite database in a temporary folder with the indicator tables at
// their current version, for the tests of the indicator store and of what reads
// rates from it. The program log goes to test.log in the same folder.

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "tests/common/TestLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TIndicatorDatabaseTest : public ::testing::Test {
protected:
    // A fixture that adds its own set-up calls this first and stops when
    // HasFatalFailure() says it failed.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        Db = std::make_unique<TdmDatabase>();
        ASSERT_TRUE(Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=")
                                        + Dir.filePath(QStringLiteral("Pelvo.db"))))
            << Db->LastError().toStdString();
        RegisterIndicatorSchemaSteps(Migrator);
        QString error;
        ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
        Repo = std::make_unique<TIndicatorRepository>(Db.get());
    }

    void TearDown() override { SetLogFileName(TestMainLogFile()); }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    TDbMigrator Migrator;
    std::unique_ptr<TIndicatorRepository> Repo;
};
