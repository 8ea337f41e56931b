/*
 * Checks that registering the payroll functions makes them available for lookup by code, and that
 * a user's permissions on them turn into the yes or no answers of TPayrollAccessHelper.
 */
#include "domain/uPayrollAccess.h"

#include <gtest/gtest.h>

TEST(PayrollAccess, RegisteredFunctionsAndRights)
{
    // The function registry outlives a single test, so it is emptied before use and again at the
    // end.
    ClearAppFunctions();
    RegisterPayrollFunctions(QStringLiteral("Płace"));
    TAppFunction f;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("EMPLOYMENT_CONTRACTS"), f));
    EXPECT_EQ(f.Caption, QStringLiteral("Pelvo - pracownicy i umowy o pracę"));
    EXPECT_EQ(f.Group, QStringLiteral("Płace"));
    EXPECT_EQ(f.Available, DefaultAppFunctionPermissions);
    ASSERT_TRUE(FindAppFunction(QStringLiteral("PAYROLLS"), f));
    EXPECT_EQ(f.Caption, QStringLiteral("Płace - listy płac"));

    TUser user;
    user.Login = QStringLiteral("anna");
    user.FullName = QStringLiteral("Anna  Nowak");
    // The add right alone is enough to edit employment but not to delete. For payrolls, view and
    // print allow printing but no editing.
    SetFunctionPermissions(user.Permissions, QStringLiteral("EMPLOYMENT_CONTRACTS"), TUserPermissions{upAdd});
    SetFunctionPermissions(user.Permissions, QStringLiteral("PAYROLLS"), TUserPermissions{upView, upPrint});
    const TPayrollAccess a = PayrollAccessFor(user);
    EXPECT_EQ(a.UserName, user.DisplayName());
    EXPECT_TRUE(TPayrollAccessHelper::CanEditEmployment(a));
    EXPECT_FALSE(TPayrollAccessHelper::CanDeleteEmployment(a));
    EXPECT_FALSE(TPayrollAccessHelper::CanEditPayrolls(a));
    EXPECT_TRUE(TPayrollAccessHelper::CanPrintPayrolls(a));

    // Printing looks only at the payroll rights.
    TPayrollAccess b;
    b.Employment = TUserPermissions{upView, upPrint};
    EXPECT_FALSE(TPayrollAccessHelper::CanPrintPayrolls(b));
    ClearAppFunctions();
}
