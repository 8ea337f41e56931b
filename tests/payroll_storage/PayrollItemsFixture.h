#pragma once
// Payroll lists with items stored and calculated through the repository: an
// employee aged 30 with PIT-2 for 1/12 from 2020, contracts from 2020, the
// published 2025 rates on every day.

#include "tests/common/ExternalTool.h"
#include "tests/payroll_storage/PayrollTestDatabase.h"
#include "tests/common/TestMoney.h"
#include "tests/domain/ContractCalcFixtures.h"

#include <QProcess>

class TPayrollItemsTest : public TPayrollContractsTest {
protected:
    void SetUp() override
    {
        TPayrollContractsTest::SetUp();
        if (HasFatalFailure())
            return;
        Employee = AddEmployee(QStringLiteral("Kowalska"));
    }

    // A person born 10 May 1995 with PIT-2 for 1/12 from 2020.
    qint32 AddEmployee(const QString& lastName, const QString& firstName = QStringLiteral("Anna"))
    {
        // Each person of the company has a PESEL of its own.
        const qint32 id = AddPersonRow(lastName, QStringLiteral("950510%1").arg(12351 + NextPesel++, 5, 10, QLatin1Char('0')));
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = :d, imie = :i WHERE id = :id"),
                    {{QStringLiteral("d"), QDate(1995, 5, 10)}, {QStringLiteral("i"), firstName},
                     {QStringLiteral("id"), id}});
        TPersonStatement s;
        s.PersonId = id;
        s.ValidFrom = QDate(2020, 1, 1);
        s.Pit2 = TPit2Fraction::p2Twelfth;
        Payroll->Persons().SaveStatement(s, QStringLiteral("kadry"));
        return id;
    }

    TEmploymentContract Hire(const char* salary, qint32 personId = 0, const QString& number = QString())
    {
        TEmploymentContract c = MakeContract(number.isEmpty() ? QStringLiteral("UP/%1/2020").arg(++NextContract) : number,
                                             QDate(2020, 1, 1), 0, personId ? personId : Employee);
        c.MonthlySalary = M(salary);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // An hourly contract "UP/9/2025" from 1 January 2025 at the rate, of the
    // given person or else of the fixture's first person, saved.
    TEmploymentContract HireHourly(const char* rate, qint32 personId = 0)
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/9/2025"), QDate(2025, 1, 1), 0, personId);
        c.PayKind = epkHourly;
        c.HourlyRate = M(rate);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // A saved draft list of the month paid on the day (the month's last day by default).
    // The person's item of the list; an empty item when he has none.
    TPayrollItem ItemOf(qint32 payrollId, qint32 personId)
    {
        for (const TPayrollItem& i : Payroll->GetItems(payrollId))
            if (i.PersonId == personId)
                return i;
        return TPayrollItem();
    }

    TPayroll List(int year, int month, const QDate& paid = QDate())
    {
        TPayroll l = Payroll->NewPayroll(CompanyId, year, month);
        if (paid.isValid())
            l.PaymentDate = paid;
        Payroll->SavePayroll(l, QStringLiteral("kadry"));
        return l;
    }

    // Draft lists of the months, each paid on its last day, with the
    // employees added.
    QList<TPayroll> Months(int year, int from, int to)
    {
        QList<TPayroll> lists;
        for (int month = from; month <= to; ++month) {
            lists << List(year, month);
            Payroll->AddEmployees(lists.last().Id);
        }
        return lists;
    }

    TPayrollItem ItemOf(const TPayroll& l, const TEmploymentContract& c)
    {
        for (const TPayrollItem& i : Payroll->GetItems(l.Id))
            if (i.ContractId == c.Id)
                return i;
        ADD_FAILURE() << "no item of the contract on the list";
        return {};
    }

    // One column of an item as sqlite3 reads it from the file.
    QString Sqlite3(const QString& sql)
    {
        const TestTools::TToolRun run = TestTools::RunTool(QStringLiteral("sqlite3"), {DatabaseFile(), sql});
        EXPECT_TRUE(run.Ok()) << "sqlite3: " << run.ErrText().toStdString();
        return run.OutText().trimmed();
    }

    qint32 Employee = 0;
    int NextPesel = 0;
    int NextContract = 0;
};

// The same with a payroll repository that also calculates contract bills,
// at the example contract rates on every day.
class TPayrollBillsTest : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        Payroll = std::make_unique<TPayrollRepository>(Db.get(), Rates, std::make_shared<TExampleContractRatesProvider>());
        Payroll->SetClock([this] { return Now; });
    }
};
