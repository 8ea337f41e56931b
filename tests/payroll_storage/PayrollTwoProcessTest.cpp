// Two real processes on one file: one approves a list of 50 while the other,
// started a moment later, saves a bonus on an item of it or an absence of its
// month. The approval holds the write lock while it calculates; the other
// write waits for it and must then see the approved list: refused with
// nothing stored, never told success beside an approved item that leaves its
// entry out.
//
// The processes are this test executable again, running the child test below
// with the task in its environment.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const RoleVariable = "PELVO_RACE_ROLE";

// Exit codes of a child: done, refused with a message on stdout, failed.
constexpr int ChildDone = 0;
constexpr int ChildRefused = 3;
constexpr int ChildFailed = 4;

}  // namespace

// The child's side: does its one write and ends the process.
TEST(PayrollTwoProcessChild, Run)
{
    const QString role = qEnvironmentVariable(RoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "run by PayrollTwoProcess only";
    int code = ChildDone;
    QString message;
    try {
        TdmDatabase db;
        if (!db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + qEnvironmentVariable("PELVO_RACE_DB")))
            throw Exception(db.LastError());
        TPayrollRepository payroll(&db, std::make_shared<TExamplePayrollRates>(), nullptr);
        const qint32 target = qEnvironmentVariableIntValue("PELVO_RACE_ID");
        if (role == QStringLiteral("approve")) {
            payroll.ApprovePayroll(target, QStringLiteral("ewa"));
        } else if (role == QStringLiteral("item")) {
            TPayrollItem read;
            if (!payroll.FindItem(target, read))
                throw Exception(QStringLiteral("no item"));
            TPayrollItem edited = read;
            TPayComponent bonus = NewPayComponent(pckBonus, Currency::fromInt(300));
            bonus.Name = QStringLiteral("Premia");
            edited.Components.append(bonus);
            payroll.SaveItem(edited, read);
        } else {
            TAbsence sick = NewAbsence(qEnvironmentVariableIntValue("PELVO_RACE_COMPANY"), target, akSickness,
                                       QDate(2025, 2, 3), QDate(2025, 2, 7));
            payroll.SaveAbsence(sick, QStringLiteral("jan"));
        }
    } catch (const EPayrollError& e) {
        code = ChildRefused;
        message = e.message();
    } catch (const std::exception& e) {
        code = ChildFailed;
        message = QString::fromUtf8(e.what());
    }
    QFile out(qEnvironmentVariable("PELVO_RACE_OUT"));
    if (out.open(QIODevice::WriteOnly))
        out.write(message.toUtf8());
    out.close();
    std::fflush(stdout);
    std::_Exit(code);
}

class PayrollTwoProcess : public TPayrollItemsTest {
protected:
    QProcess* Child(const QString& role, qint32 id)
    {
        auto* p = new QProcess();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(RoleVariable), role);
        env.insert(QStringLiteral("PELVO_RACE_DB"), DatabaseFile());
        env.insert(QStringLiteral("PELVO_RACE_ID"), QString::number(id));
        env.insert(QStringLiteral("PELVO_RACE_COMPANY"), QString::number(CompanyId));
        env.insert(QStringLiteral("PELVO_RACE_OUT"), Dir.filePath(role + QStringLiteral(".txt")));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PayrollTwoProcessChild.Run")});
        EXPECT_TRUE(p->waitForStarted()) << role.toStdString();
        return p;
    }

    // The list's approval and the other write, which starts while the
    // approval calculates; the other write's exit code and message.
    int Race(qint32 payrollId, const QString& role, qint32 id, QString& message)
    {
        std::unique_ptr<QProcess> approval(Child(QStringLiteral("approve"), payrollId));
        QThread::msleep(150);
        std::unique_ptr<QProcess> write(Child(role, id));
        EXPECT_TRUE(approval->waitForFinished(-1));
        EXPECT_TRUE(write->waitForFinished(-1));
        EXPECT_EQ(approval->exitCode(), ChildDone) << Said(QStringLiteral("approve")).toStdString();
        message = Said(role);
        return write->exitCode();
    }

    // What a child told on leaving.
    QString Said(const QString& role)
    {
        QFile f(Dir.filePath(role + QStringLiteral(".txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A draft February of 50 persons (the first one being Employee).
    TPayroll FebruaryOfFifty()
    {
        Hire("6000");
        for (int n = 1; n < 50; ++n)
            Hire("6000", AddEmployee(QStringLiteral("Nowak%1").arg(n)));
        const TPayroll feb = List(2025, 2);
        EXPECT_EQ(Payroll->AddEmployees(feb.Id), 50);
        return feb;
    }

    // A write that waited longer than the connection's busy timeout for the
    // approval (a slow, loaded machine) is refused too, and stores nothing.
    static bool TimedOutWaiting(const QString& message)
    {
        return message == Q("Baza danych jest zajęta przez inny program. Spróbuj ponownie za chwilę.");
    }

    void ExpectApprovedItemWhole(qint32 itemId)
    {
        TPayrollItem item;
        ASSERT_TRUE(Payroll->FindItem(itemId, item));
        ASSERT_EQ(item.PayrollStatus, prsApproved);
        TPayrollItem fresh = item;
        Payroll->Calculate(fresh);
        EXPECT_EQ(item.Gross, fresh.Gross);
        EXPECT_EQ(item.Net, fresh.Net);
        EXPECT_EQ(item.SickPayDays, fresh.SickPayDays);
    }
};

TEST_F(PayrollTwoProcess, ItemSaveDuringAnApprovalIsRefusedOrCounted)
{
    const TPayroll feb = FebruaryOfFifty();
    const TPayrollItem item = Payroll->GetPersonItems(Employee).first();
    QString message;
    const int code = Race(feb.Id, QStringLiteral("item"), item.Id, message);
    TPayrollItem stored;
    ASSERT_TRUE(Payroll->FindItem(item.Id, stored));
    if (code == ChildRefused || TimedOutWaiting(message)) {
        if (code == ChildRefused) {
            EXPECT_EQ(message, Q("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(feb.Number));
        }
        EXPECT_EQ(stored.Components.size(), item.Components.size());
    } else {
        EXPECT_EQ(code, ChildDone) << message.toStdString();
        EXPECT_EQ(stored.Gross, M("6300"));
    }
    ExpectApprovedItemWhole(item.Id);
}

TEST_F(PayrollTwoProcess, AbsenceSavedDuringAnApprovalIsRefusedOrPaid)
{
    const TPayroll feb = FebruaryOfFifty();
    const TPayrollItem item = Payroll->GetPersonItems(Employee).first();
    QString message;
    const int code = Race(feb.Id, QStringLiteral("absence"), Employee, message);
    const TAbsences stored = Payroll->GetAbsences(CompanyId, Employee, QDate(), QDate());
    if (code == ChildRefused || TimedOutWaiting(message)) {
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(stored.isEmpty());
    } else {
        EXPECT_EQ(code, ChildDone) << message.toStdString();
        EXPECT_EQ(stored.size(), 1);
    }
    ExpectApprovedItemWhole(item.Id);
}
