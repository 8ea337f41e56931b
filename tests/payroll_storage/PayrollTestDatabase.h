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
#include "tests/common/TestLog.h"
#include "tests/common/ExpectError.h"
#include "tests/domain/PayrollCalcFixtures.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline QString Q(const char* text) { return QString::fromUtf8(text); }

// The published 2025 rates on every day, so that every item can be calculated.
class TExamplePayrollRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        ++Calls;
        TPayrollRates rates = ExamplePayrollRates();
        rates.Date = date;
        if (date < NotedBefore)
            rates.IndicatorNotes = {QStringLiteral("Brak wartości wskaźnika „Minimalne wynagrodzenie miesięczne” od "
                                                   "01.01.2024 - przyjęto ostatnią wartość 4 666,00 zł (od "
                                                   "01.01.2019); wpisz nową wartość w oknie „Wskaźniki”.")};
        return rates;
    }
    int Calls = 0;
    // The rates of the days before it lack an indicator value, and say so.
    QDate NotedBefore;
};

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
        Payroll = std::make_unique<TPayrollRepository>(Db.get(), Rates, nullptr);
        Payroll->SetClock([this] { return Now; });
    }

    void TearDown() override
    {
        Payroll.reset();
        Db.reset();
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

    // A paid component of the kind naming the source (a bonus grant, a
    // jubilee award) on an approved March 2025 list of another company "Beta",
    // of 999 zł, on an item of the contract and person given; its list's id.
    qint32 AddComponentOfAnotherCompany(int kind, qint32 sourceId, qint32 contractId, qint32 personId)
    {
        const qint32 other = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan, "
                                   "stopa_wypadkowa) VALUES (:f, 'LP/9/2025', 2025, 3, :d, 2, 1.67)"),
                    {{QStringLiteral("f"), other}, {QStringLiteral("d"), QDate(2025, 3, 31)}});
        const qint32 list = qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac"))));
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) "
                                   "VALUES (:l, :u, :p)"),
                    {{QStringLiteral("l"), list}, {QStringLiteral("u"), contractId}, {QStringLiteral("p"), personId}});
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, "
                                   "id_zrodla) VALUES ((SELECT MAX(id) FROM lista_plac_pozycja), :k, 'Inna firma', 999, :s)"),
                    {{QStringLiteral("k"), kind}, {QStringLiteral("s"), sourceId}});
        return list;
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
    std::shared_ptr<TExamplePayrollRates> Rates = std::make_shared<TExamplePayrollRates>();
    std::unique_ptr<TPayrollRepository> Payroll;
};

// Minimum wage 4666 zł from 2025; earlier days have no value.
class TTestPayrollRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        if (date < QDate(2025, 1, 1))
            throw EPayrollError(QStringLiteral("Brak wartości wskaźnika „Minimalne wynagrodzenie” na dzień %1.")
                                    .arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
        TPayrollRates rates;
        rates.MinimumWage = Currency::fromInt(4666);
        return rates;
    }
};

// Contracts stored through the repository, as the contract dialog saves them.
class TPayrollContractsTest : public TPayrollDatabaseTest {
protected:
    void SetUp() override
    {
        TPayrollDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        PersonId = AddPersonRow(QStringLiteral("Nowak"), QStringLiteral("85010112345"));
    }

    TEmploymentContract MakeContract(const QString& number, const QDate& start, int salary, qint32 personId = 0)
    {
        TEmploymentContract c = NewEmploymentContract(CompanyId, personId ? personId : PersonId, start);
        c.Number = number;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::fromInt(salary);
        return c;
    }

    TEmploymentContract AddContract(const QString& number, const QDate& start, int salary, qint32 personId = 0)
    {
        TEmploymentContract c = MakeContract(number, start, salary, personId);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    TEmploymentChange MakeChange(const TEmploymentContract& c, const QDate& from, int salary)
    {
        TEmploymentTerms terms = TEmploymentContractHelper::InitialTerms(c);
        terms.MonthlySalary = Currency::fromInt(salary);
        return NewEmploymentChange(c, terms, from);
    }

    // A draft list of the company with an item of the contract, written
    // directly (the list and item operations are not the subject here).
    void PutOnList(const TEmploymentContract& c)
    {
        const int lists = ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM lista_plac")));
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (:f, :n, "
                                   "2025, 1, '2025-01-31')"),
                    {{QStringLiteral("f"), c.CompanyId}, {QStringLiteral("n"), QStringLiteral("LP/%1/2025").arg(lists + 1)}});
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) "
                                   "VALUES ((SELECT MAX(id) FROM lista_plac), :u, :p)"),
                    {{QStringLiteral("u"), c.Id}, {QStringLiteral("p"), c.PersonId}});
    }

    qint32 PersonId = 0;
};
