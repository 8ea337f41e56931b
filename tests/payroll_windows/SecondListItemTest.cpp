// A second list of a month: the item of a person whose salary the first list
// already carries says so in its header, and the list's grid says why such
// an item stands at zero; an item of a contract that does not reach the
// month still says that.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uPayrollItemForm.h"
#include "payroll/windows/uPayrollsForm.h"

class SecondListItem : public TPayrollWindowTest {};

TEST_F(SecondListItem, HeaderAndGridSayWhereTheSalaryIs)
{
    const TEmploymentContract contract = Hire("6000");
    const TPayroll salaries = List(2025, 3, QDate(2025, 3, 10));
    ASSERT_EQ(Payroll->AddEmployees(salaries.Id), 1);
    Payroll->ApprovePayroll(salaries.Id, QStringLiteral("kadry"));
    const TPayroll bonuses = List(2025, 3, QDate(2025, 3, 20));
    ASSERT_EQ(Payroll->AddEmployees(bonuses.Id), 1);
    const TPayrollItem second = ItemOf(bonuses, contract);
    ASSERT_FALSE(second.PeriodFrom.isValid());

    TfrmPayrollItem dialog(nullptr, Payroll.get(), bonuses, second, Access);
    const QString header = dialog.InfoLabel()->text();
    EXPECT_FALSE(header.contains(QStringLiteral("nie obejmuje"))) << header.toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("wymiar czasu pracy 0"))) << header.toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral("Wynagrodzenie za marzec 2025 jest na liście płac %1 - ta pozycja "
                                               "zawiera tylko wpisane składniki.")
                                    .arg(salaries.Number)))
        << header.toStdString();

    TfrmPayroll list(nullptr, Payroll.get(), Company, bonuses, Access, Today);
    TAppGridView* view = list.View();
    ASSERT_NE(view->ColumnByCaption(QStringLiteral("Uwagi")), nullptr);
    const int notes = view->ColumnCount() - 1;
    ASSERT_EQ(view->RecordCount(), 1);
    EXPECT_EQ(view->DisplayText(0, notes),
              QStringLiteral("wynagrodzenie za miesiąc na liście %1 - tylko wpisane składniki").arg(salaries.Number));
    // The first list's own item carries the salary and needs no word.
    TfrmPayroll first(nullptr, Payroll.get(), Company, salaries, Access, Today);
    EXPECT_EQ(first.View()->DisplayText(0, notes), QString());
}

TEST_F(SecondListItem, AContractOutsideTheMonthStillSaysSo)
{
    TEmploymentContract ended = MakeContract(QStringLiteral("UP/7/2024"), QDate(2024, 1, 1), 5000, Employee);
    ended.EndDate = QDate(2025, 1, 31);
    Payroll->SaveContract(ended, QStringLiteral("kadry"));
    TPayroll march = List(2025, 3);
    const TPayrollItem item = Payroll->AddItem(march.Id, ended.Id, QStringLiteral("kadry"));
    ASSERT_FALSE(item.PeriodFrom.isValid());
    TfrmPayrollItem dialog(nullptr, Payroll.get(), march, item, Access);
    EXPECT_TRUE(dialog.InfoLabel()->text().contains(QStringLiteral("umowa nie obejmuje miesiąca listy")))
        << dialog.InfoLabel()->text().toStdString();
    TfrmPayroll list(nullptr, Payroll.get(), Company, march, Access, Today);
    ASSERT_EQ(list.View()->RecordCount(), 1);
    EXPECT_EQ(list.View()->DisplayText(0, list.View()->ColumnCount() - 1),
              QStringLiteral("umowa nie obejmuje miesiąca - tylko wpisane składniki"));
}
