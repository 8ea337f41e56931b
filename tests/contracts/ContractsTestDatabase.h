#pragma once
// A fresh SQLite file in a temporary folder with the tables of companies,
// indicators and contracts at their current version, the built-in indicator
// values, two companies and the contract repository over the indicator rates,
// with a clock the test sets. Helpers store persons, contracts and bills the
// way the windows do. The program log goes to test.log in the same folder.
// Another fixture holds a database that an older program left at an earlier
// contract step, for the tests of the upgrade.

#include "base/uLog.h"
#include "contracts/uCivilContractRepository.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestMoney.h"
#include "tests/common/TestLog.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A PESEL with a correct check digit for the birth date and a serial number
// (0..9999; its last digit's parity gives the sex).
inline QString TestPesel(const QDate& birth, int serial)
{
    const int month = birth.month() + (birth.year() >= 2000 ? 20 : 0);
    const QString digits = QStringLiteral("%1%2%3%4")
                               .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(birth.day(), 2, 10, QLatin1Char('0'))
                               .arg(serial, 4, 10, QLatin1Char('0'));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digits[i].digitValue();
    return digits + QString::number((10 - sum % 10) % 10);
}

inline QString Q(const char* text) { return QString::fromUtf8(text); }

inline TSqlDialect SqlServerDialect() { return TSqlDialect::FromProvider(QStringLiteral("SQL Server")); }

class TContractsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        Db = Connect();
        ASSERT_TRUE(Db);
        RegisterCompanySchemaSteps(Migrator);
        RegisterIndicatorSchemaSteps(Migrator);
        RegisterCivilContractSchemaSteps(Migrator);
        QString error;
        ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
        CompanyId = AddCompany(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
        OtherCompanyId = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
        IndicatorRepo = std::make_unique<TIndicatorRepository>(Db.get());
        IndicatorRepo->SaveCatalogValues(IndicatorCatalogValues());
        Indicators = std::make_unique<TIndicatorService>(IndicatorRepo.get());
        Repo = NewRepository(*Db);
    }

    void TearDown() override
    {
        Repo.reset();
        SetLogFileName(TestMainLogFile());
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

    // Another workstation on the same file: a connection of its own, the
    // indicator rates read through it and a repository with the test's clock.
    struct TWorkstation {
        std::unique_ptr<TdmDatabase> Db;
        std::unique_ptr<TIndicatorRepository> IndicatorRepo;
        std::unique_ptr<TIndicatorService> Indicators;
        std::unique_ptr<TCivilContractRepository> Repo;
    };
    std::unique_ptr<TWorkstation> OtherWorkstation()
    {
        auto w = std::make_unique<TWorkstation>();
        w->Db = Connect();
        if (!w->Db)
            return nullptr;
        w->IndicatorRepo = std::make_unique<TIndicatorRepository>(w->Db.get());
        w->Indicators = std::make_unique<TIndicatorService>(w->IndicatorRepo.get());
        TIndicatorService* indicators = w->Indicators.get();
        w->Repo = std::make_unique<TCivilContractRepository>(
            w->Db.get(), std::make_shared<TIndicatorContractRates>([indicators] { return indicators; }));
        w->Repo->SetClock([this] { return Now; });
        return w;
    }

    // A repository over the connection with the indicator rates and the test's clock.
    std::unique_ptr<TCivilContractRepository> NewRepository(TdmDatabase& db)
    {
        auto repo = std::make_unique<TCivilContractRepository>(
            &db, std::make_shared<TIndicatorContractRates>([this] { return Indicators.get(); }));
        repo->SetClock([this] { return Now; });
        return repo;
    }

    // The contract rates of 1 January 2025 valid from an earlier day too
    // (the catalogue begins with 2025).
    void RatesAlsoFrom(const QDate& day)
    {
        TIndicatorValues values;
        for (const QString& code : TIndicatorContractRates::Codes()) {
            TIndicatorValue v;
            v.Code = code;
            v.ValidFrom = day;
            v.Value = Indicators->GetValue(code, QDate(2025, 1, 1));
            v.LegalAct = QStringLiteral("test");
            values << v;
        }
        IndicatorRepo->SaveCatalogValues(values);
    }

    qint32 AddCompany(const QString& name, const QString& nip)
    {
        Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :n, :n, :nip)"),
                    {{QStringLiteral("n"), name}, {QStringLiteral("nip"), nip}});
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma"))));
    }

    TContractPerson MakePerson(const char* first, const char* last, const QDate& birth, int serial,
                               qint32 companyId = 0)
    {
        TContractPerson p = NewContractPerson(companyId ? companyId : CompanyId);
        p.FirstName = Q(first);
        p.LastName = Q(last);
        p.Pesel = TestPesel(birth, serial);
        p.City = QStringLiteral("Warszawa");
        p.PostalCode = QStringLiteral("00-001");
        p.Street = QStringLiteral("Lipowa");
        p.HouseNumber = QStringLiteral("5");
        return p;
    }

    TContractPerson AddPerson(const char* first, const char* last, const QDate& birth = QDate(1995, 5, 10),
                              int serial = 1234, qint32 companyId = 0)
    {
        TContractPerson p = MakePerson(first, last, birth, serial, companyId);
        Repo->SavePerson(p, QStringLiteral("kadry"));
        return p;
    }

    void AddStatement(qint32 personId, const QDate& from, const std::function<void(TPersonStatement&)>& set)
    {
        TPersonStatement s;
        s.PersonId = personId;
        s.ValidFrom = from;
        set(s);
        Repo->SaveStatement(s, QStringLiteral("kadry"));
    }

    TCivilContract MakeContract(const TContractPerson& person, const QString& number, const char* amount,
                                TContractKind kind = TContractKind::ckMandate, const QDate& date = QDate(2025, 1, 2))
    {
        TCivilContract c = NewCivilContract(person.CompanyId, person.Id, kind, date);
        c.Number = number;
        c.Subject = QStringLiteral("Prowadzenie szkoleń");
        c.Amount = M(amount);
        return c;
    }

    TCivilContract AddContract(const TContractPerson& person, const QString& number, const char* amount = "3000",
                               TContractKind kind = TContractKind::ckMandate, const QDate& date = QDate(2025, 1, 2))
    {
        TCivilContract c = MakeContract(person, number, amount, kind, date);
        Repo->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    TContractBill MakeBill(const TCivilContract& contract, const QString& number, const QDate& paid,
                           const char* gross)
    {
        TContractBill b = NewContractBill(contract, paid);
        b.Number = number;
        b.Gross = M(gross);
        b.Hours = M("100");
        return b;
    }

    TContractBill AddBill(const TCivilContract& contract, const QString& number, const QDate& paid,
                          const char* gross = "3000")
    {
        TContractBill b = MakeBill(contract, number, paid, gross);
        Repo->SaveBill(b, QStringLiteral("kadry"));
        return b;
    }

    TContractBill StoredBill(qint32 id)
    {
        TContractBill b;
        EXPECT_TRUE(Repo->FindBill(id, b)) << id;
        return b;
    }

    // Every row of the contract tables as text, to prove that a refused write
    // changed nothing.
    QString Snapshot()
    {
        QString text;
        for (const char* table : {"umowa_wykonawca", "umowa_oswiadczenie", "umowa", "umowa_rachunek",
                                  "umowa_rachunek_potracenie", "umowa_platnik"}) {
            QSqlQuery q = Db->OpenQuery(QStringLiteral("SELECT * FROM ") + Q(table) + QStringLiteral(" ORDER BY id"));
            while (q.next()) {
                text += Q(table) + u':';
                for (int i = 0; i < q.record().count(); ++i)
                    text += q.value(i).toString() + u'|';
                text += u'\n';
            }
        }
        return text;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    TDbMigrator Migrator;
    qint32 CompanyId = 0;
    qint32 OtherCompanyId = 0;
    std::unique_ptr<TIndicatorRepository> IndicatorRepo;
    std::unique_ptr<TIndicatorService> Indicators;
    std::unique_ptr<TCivilContractRepository> Repo;
    QDateTime Now{QDate(2025, 4, 10), QTime(12, 30)};
};

// The database with a second workstation on the same file.
class TTwoWorkstationsTest : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        Other = OtherWorkstation();
        ASSERT_TRUE(Other);
        Repo2 = Other->Repo.get();
    }

    void TearDown() override
    {
        Other.reset();
        TContractsDatabaseTest::TearDown();
    }

    std::unique_ptr<TWorkstation> Other;
    TCivilContractRepository* Repo2 = nullptr;
};

// A SQLite file in a temporary folder, to be made as an older program left it
// (MigrateOldSteps), filled with rows and brought to the last step by the
// test. The program log goes to test.log in the same folder.
class TOldContractsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                       Dir.filePath(QStringLiteral("old.db"))));
    }

    void TearDown() override { SetLogFileName(TestMainLogFile()); }

    // The tables of the companies at their last step and those of the
    // contracts up to the given step.
    void MigrateOldSteps(int lastContractStep)
    {
        TDbMigrator old;
        RegisterCompanySchemaSteps(old);
        RegisterCivilContractSchemaSteps(old, lastContractStep);
        QString error;
        ASSERT_TRUE(old.Migrate(&Db, error)) << error.toStdString();
    }

    QTemporaryDir Dir;
    TdmDatabase Db;
};
