// The working-time window as the main window opens it, and the payroll lists
// window asking payroll storage whether an employee has a schedule in a month.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"

class TWorkTimeCommandsTest : public TPayrollWindowTest {
protected:
    // A window of the command, over this test's storage.
    std::unique_ptr<QWidget> OpenCommand(const QString& name)
    {
        TModuleRegistry registry;
        RegisterModules(registry);
        const TWindowCommand* command = registry.FindWindowCommand(name);
        if (!command || !command->Window)
            return nullptr;
        Session.Payroll = std::shared_ptr<TPayrollRepository>(Payroll.get(), [](TPayrollRepository*) {});
        Session.Company = Company;
        TModuleWindowContext context;
        context.Session = &Session;
        context.PayrollAccess = Access;
        return std::unique_ptr<QWidget>(command->Window(context));
    }

    TPelvoSession Session;
};

TEST_F(TWorkTimeCommandsTest, TheCommandOpensTheWindowOfTheCompanyAndItsEmployees)
{
    Hire("6000");
    std::unique_ptr<QWidget> widget = OpenCommand(PelvoCommand::WorkTime);
    auto* window = qobject_cast<TfrmWorkSchedules*>(widget.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Czas pracy"));
    EXPECT_EQ(window->PersonCombo()->currentText(), QStringLiteral("Kowalska Anna"));
    EXPECT_TRUE(window->NightCombo()->isEnabled());
    // The window works on the system date: its month has a card of the employee.
    EXPECT_EQ(window->Card().Month, QDate::currentDate().month());
    EXPECT_FALSE(window->Card().Days.isEmpty());
}

TEST_F(TWorkTimeCommandsTest, ThePayrollListsAskStorageForSchedules)
{
    Hire("6000");
    std::unique_ptr<QWidget> widget = OpenCommand(PelvoCommand::Payrolls);
    auto* lists = qobject_cast<TfrmPayrolls*>(widget.get());
    ASSERT_NE(lists, nullptr);
    ASSERT_TRUE(bool(lists->HasSchedule));
    EXPECT_FALSE(lists->HasSchedule(Employee, 2025, 3));

    TScheduleDays march;
    for (QDate d(2025, 3, 1); d.month() == 3; d = d.addDays(1))
        march << (d.dayOfWeek() <= 5 ? NewWorkScheduleDay(Employee, d, 420, 480)
                                     : NewFreeScheduleDay(Employee, d, FreeDayKindOn(d)));
    Payroll->SaveSchedule(CompanyId, Employee, QDate(2025, 3, 1), QDate(2025, 3, 31), march, QStringLiteral("kadry"));
    EXPECT_TRUE(lists->HasSchedule(Employee, 2025, 3));
    EXPECT_FALSE(lists->HasSchedule(Employee, 2025, 4));
}
