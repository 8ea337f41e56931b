/*
 * Checks how the payroll and civil-contract modules register their functions and how rights
 * granted to a user become yes/no answers. Each test registers one module, reads the entries back
 * by code, grants a user rights under those codes and converts the user into an access record that
 * the helper classes question. The function register is shared by the whole process, so both tests
 * empty it before they start and again at the end.
 */
#include "users/uModuleAccess.h"

#include <gtest/gtest.h>

TEST(PayrollAccess, RegisteredFunctionsAndRights)
{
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
    // Only upAdd is granted here: it is enough for CanEditEmployment, while CanDeleteEmployment
    // still refuses.
    SetFunctionPermissions(user.Permissions, QStringLiteral("EMPLOYMENT_CONTRACTS"), TUserPermissions{upAdd});
    SetFunctionPermissions(user.Permissions, QStringLiteral("PAYROLLS"), TUserPermissions{upView, upPrint});
    const TPayrollAccess a = PayrollAccessFor(user);
    // The expected name comes from DisplayName(), which ties the access record to the user's own
    // rule for building a name, whatever it does with the two spaces.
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

TEST(CivilContractAccess, FunctionsAndRights)
{
    ClearAppFunctions();
    RegisterCivilContractFunctions(QStringLiteral("Umowy cywilnoprawne"));
    TAppFunction f;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("CIVIL_CONTRACTS"), f));
    EXPECT_EQ(f.Caption, QStringLiteral("Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)"));
    EXPECT_EQ(f.Group, QStringLiteral("Umowy cywilnoprawne"));
    EXPECT_EQ(f.Available, (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint}));
    ASSERT_TRUE(FindAppFunction(QStringLiteral("CIVIL_CONTRACT_DECLARATIONS"), f));
    EXPECT_EQ(f.Caption, QStringLiteral("Umowy - ZUS i PIT płatnika (zgłoszenia, RCA, PIT-4R, PIT-8AR, PIT-11)"));
    // Declarations offer upSend on top of the five rights that contracts have; CanSendDeclarations
    // is asked about it below.
    EXPECT_EQ(f.Available, (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint, upSend}));

    TUser user;
    NewUser(user);
    user.Login = QStringLiteral("anna");
    user.FullName = QStringLiteral("Anna  Nowak");
    // The two functions get different rights so that a mix-up between them would show: view and
    // print on contracts allow printing but no editing, view and add on declarations allow editing
    // but no sending.
    SetFunctionPermissions(user.Permissions, QStringLiteral("CIVIL_CONTRACTS"), TUserPermissions{upView, upPrint});
    SetFunctionPermissions(user.Permissions, QStringLiteral("CIVIL_CONTRACT_DECLARATIONS"),
                           TUserPermissions{upView, upAdd});
    const TCivilContractAccess a = CivilContractAccessFor(user);
    EXPECT_EQ(a.UserName, user.DisplayName());
    EXPECT_FALSE(TCivilContractAccessHelper::CanEditContracts(a));
    EXPECT_TRUE(TCivilContractAccessHelper::CanPrintContracts(a));
    EXPECT_TRUE(TCivilContractAccessHelper::CanEditDeclarations(a));
    EXPECT_FALSE(TCivilContractAccessHelper::CanSendDeclarations(a));

    // The stored rights stay as they were. Editing contracts and sending declarations, both
    // refused above, are now allowed by the administrator flag alone. The access record has to be
    // built again to pick the flag up.
    user.IsAdmin = true;
    const TCivilContractAccess admin = CivilContractAccessFor(user);
    EXPECT_TRUE(TCivilContractAccessHelper::CanEditContracts(admin));
    EXPECT_TRUE(TCivilContractAccessHelper::CanSendDeclarations(admin));
    ClearAppFunctions();
}
