#pragma once
// A fresh SQLite file in a temporary folder with the tables of companies,
// civil-law contracts and payroll at their current version, one company and
// the payroll repository over it with a clock the test sets. The program log
// goes to test.log in the same folder.

#include "base/uLog.h"
#include "contracts/uCivilContractRepository.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uDbValues.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "tests/common/ExpectError.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline QString Q(const char* text) { return QString::fromUtf8(text); }

// The steps of every module the payroll tables stand on, and the payroll ones.
inline void RegisterPayrollTestSteps(TDbMigrator& migrator)
{
    RegisterCompanySchemaSteps(migrator);
    RegisterCivilContractSchemaSteps(migrator);
    RegisterPayrollModuleSchemaSteps(migrator);
}

class TPayrollDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        Db = Connect();
        ASSERT_TRUE(Db);
        RegisterPayrollTestSteps(Migrator);
        QString error;
        ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
        CompanyId = AddCompany(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
        Payroll = std::make_unique<TPayrollRepository>(Db.get(), nullptr, nullptr);
        Payroll->SetClock([this] { return Now; });
    }

    void TearDown() override
    {
        Payroll.reset();
        Db.reset();
        SetLogFileName(QString());
    }

    // Another connection to the same file (another workstation).
    std::unique_ptr<TdmDatabase> Connect()
    {
        auto db = std::make_unique<TdmDatabase>();
        if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + DatabaseFile())) {
            ADD_FAILURE() << db->LastError().toStdString();
            return nullptr;
        }
        return db;
    }

    QString DatabaseFile() const { return Dir.filePath(QStringLiteral("Pelvo.db")); }

    qint32 AddCompany(const QString& name, const QString& nip)
    {
        Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :n, :n, :nip)"),
                    {{QStringLiteral("n"), name}, {QStringLiteral("nip"), nip}});
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma"))));
    }

    // A person of the register written directly (the payroll tables only
    // need the row to exist).
    qint32 AddPersonRow(const QString& lastName, const QString& pesel, qint32 companyId = 0)
    {
        Db->ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) "
                                   "VALUES (:f, :i, :n, :p, 'PL')"),
                    {{QStringLiteral("f"), companyId ? companyId : CompanyId},
                     {QStringLiteral("i"), QStringLiteral("Jan")},
                     {QStringLiteral("n"), lastName},
                     {QStringLiteral("p"), pesel}});
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"))));
    }

    // The statement runs (true) or the database refuses it (false).
    bool Accepted(const QString& sql)
    {
        try {
            Db->ExecSQL(sql);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    TDbMigrator Migrator;
    qint32 CompanyId = 0;
    QDateTime Now{QDate(2025, 3, 10), QTime(9, 0)};
    std::unique_ptr<TPayrollRepository> Payroll;
};
