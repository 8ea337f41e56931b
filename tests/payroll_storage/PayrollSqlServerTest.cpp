// The approved-list protection on a shared SQL Server database, where the
// server does not serialise writers as a SQLite file does: an approval and an
// absence save of its month race on two connections, and the payroll write
// lock (an application lock of the transaction) lets one finish before the
// other checks. Runs only when PELVO_TEST_MSSQL holds an ODBC connection
// string to a scratch database; each run adds a company of its own.
#include "tests/payroll_storage/PayrollTestDatabase.h"

#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

TEST(PayrollSqlServer, ApprovalAndAbsenceSaveTakeTurns)
{
    const QString cs = qEnvironmentVariable("PELVO_TEST_MSSQL");
    if (cs.isEmpty())
        GTEST_SKIP() << "PELVO_TEST_MSSQL is not set";
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(cs)) << db.LastError().toStdString();
    TDbMigrator migrator;
    RegisterPayrollTestSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&db, error)) << error.toStdString();

    const QString run = QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :n, :n, :nip)"),
               {{QStringLiteral("n"), QStringLiteral("Test ") + run}, {QStringLiteral("nip"), u'9' + run}});
    const qint32 company = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma")));
    db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, data_urodzenia) "
                              "VALUES (:f, 'Anna', 'Kowalska', '95051012351', 'PL', :d)"),
               {{QStringLiteral("f"), company}, {QStringLiteral("d"), QDate(1995, 5, 10)}});
    const qint32 person = ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca")));

    const auto rates = std::make_shared<TExamplePayrollRates>();
    TPayrollRepository payroll(&db, rates, nullptr);
    TPersonStatement statement;
    statement.PersonId = person;
    statement.ValidFrom = QDate(2020, 1, 1);
    statement.Pit2 = TPit2Fraction::p2Twelfth;
    payroll.Persons().SaveStatement(statement, QStringLiteral("kadry"));
    TEmploymentContract c = NewEmploymentContract(company, person, QDate(2020, 1, 1));
    c.Number = QStringLiteral("UP/1/2020");
    c.Kind = ekIndefinite;
    c.Position = QStringLiteral("Księgowa");
    c.MonthlySalary = Currency::fromInt(6000);
    payroll.SaveContract(c, QStringLiteral("kadry"));
    TPayroll feb = payroll.NewPayroll(company, 2025, 2);
    payroll.SavePayroll(feb, QStringLiteral("kadry"));
    ASSERT_EQ(payroll.AddEmployees(feb.Id), 1);

    // The approval's transaction is held open; the absence save on the
    // other connection must wait for it and then see the approved list.
    db.StartTransaction();
    payroll.ApprovePayroll(feb.Id, QStringLiteral("ewa"));
    std::atomic<bool> started{false};
    QString outcome;
    std::thread other([&] {
        TdmDatabase second;
        if (!second.ConnectByString(cs)) {
            outcome = second.LastError();
            return;
        }
        TPayrollRepository theirs(&second, rates, nullptr);
        started = true;
        try {
            TAbsence sick = NewAbsence(company, person, akSickness, QDate(2025, 2, 3), QDate(2025, 2, 7));
            theirs.SaveAbsence(sick, QStringLiteral("jan"));
            outcome = QStringLiteral("zapisano");
        } catch (const Exception& e) {
            outcome = e.message();
        }
    });
    while (!started)
        QThread::msleep(5);
    QThread::msleep(500);
    db.Commit();
    other.join();
    EXPECT_NE(outcome, QStringLiteral("zapisano"));
    EXPECT_TRUE(payroll.GetAbsences(company, person, QDate(), QDate()).isEmpty());
}

}  // namespace
