/*
 * Gives each test a fresh database in its own temporary folder. SetUp redirects the log, opens the
 * SQLite file, runs the schema steps and only then builds the parameters object on the open
 * connection. Params describes the same file to the windows under test, while Log and Touch read
 * and create files in that folder.
 */
#pragma once
// What the tests of the database windows share: a SQLite database in a
// temporary folder with the program settings table and the test's own log.

#include "base/uLog.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uProgramParameters.h"
#include "tests/common/TestLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Lets gtest show a QString as quoted text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class DbWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        File = Dir.filePath(QStringLiteral("Biuro.db"));
        Db = std::make_unique<TdmDatabase>();
        ASSERT_TRUE(Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + File)) << Db->LastError().toStdString();
        TDbMigrator migrator;
        RegisterProgramParametersSchemaSteps(migrator);
        QString error;
        ASSERT_TRUE(migrator.Migrate(Db.get(), error)) << error.toStdString();
        Parameters = std::make_unique<TProgramParameters>(Db.get());
    }
    void TearDown() override
    {
        // Parameters was built on the raw Db pointer, so it has to go first.
        Parameters.reset();
        Db.reset();
        SetLogFileName(TestMainLogFile());
    }
    TDbConnectionParams Params() const
    {
        TDbConnectionParams p;
        p.Name = QStringLiteral("Biuro");
        p.Provider = QStringLiteral("SQLite");
        p.Database = File;
        return p;
    }
    QString Log() const
    {
        QFile f(Dir.filePath(QStringLiteral("test.log")));
        // A log that cannot be opened reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void Touch(const QString& relative) const
    {
        QFile f(Dir.filePath(relative));
        f.open(QIODevice::WriteOnly);
    }

    // Declared first and so destroyed last: the folder is removed after the members that use files
    // in it.
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TProgramParameters> Parameters;
};
