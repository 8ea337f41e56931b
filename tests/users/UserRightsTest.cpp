/*
 * Pins down the rules of user rights and user data: what a registered function offers, which
 * rights a user ends up with from own grants, roles and company, and how lists, texts and
 * validation messages come out. Two settings are process-wide. The fixture rebuilds the function
 * registry around each test, and the test that lowers the password hash iterations puts the
 * default back at its end. The tests build users and roles in memory, and compare messages whole,
 * so any change of wording in the code under test shows up here.
 */
#include "users/uUser.h"
#include "users/uPasswordHash.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with exactly two functions, PAYROLLS at index 0 and CIVIL_CONTRACT_DECLARATIONS
// at index 1. The checks on list size and position count on that order.
class UserRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAppFunctions();
        RegisterAppFunction(QStringLiteral("PAYROLLS"), QStringLiteral("Płace - listy płac"), QStringLiteral("Pelvo i płace"),
                            DefaultAppFunctionPermissions);
        // Offers upSend on top of the default set, which lacks it. The pair lets the tests grant
        // the same right where it is offered and where it is not.
        RegisterAppFunction(QStringLiteral("CIVIL_CONTRACT_DECLARATIONS"), QStringLiteral("Umowy - ZUS i PIT"),
                            QStringLiteral("Pelvo i płace"), DefaultAppFunctionPermissions | TUserPermissions{upSend});
    }
    void TearDown() override { ClearAppFunctions(); }

    // Leaves IsAdmin and IsActive at their defaults. Tests that expect rights without setting the
    // flags rely on a new user being active and not an administrator.
    static TUser Clerk()
    {
        TUser u;
        u.Id = 7;
        u.Login = QStringLiteral("kadry");
        return u;
    }
};

TEST_F(UserRightsTest, RegisteringNormalisesAndReplacesInPlace)
{
    // The code is trimmed and upper-cased, a blank caption falls back to the code, and the group
    // is trimmed. View is added to any non-empty set, so {upEdit} is stored as {upView, upEdit}.
    RegisterAppFunction(QStringLiteral("  indicators "), QStringLiteral("   "), QStringLiteral(" G "), {upEdit});
    TAppFunction entry;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("Indicators"), entry));
    EXPECT_EQ(entry.Code, QStringLiteral("INDICATORS"));
    EXPECT_EQ(entry.Caption, QStringLiteral("INDICATORS"));
    EXPECT_EQ(entry.Group, QStringLiteral("G"));
    EXPECT_EQ(entry.Available, (TUserPermissions{upView, upEdit}));

    // A known code overwrites its entry where it stands: the size stays 3 (two from SetUp plus
    // INDICATORS), PAYROLLS keeps index 0 and INDICATORS index 2.
    RegisterAppFunction(QStringLiteral("PAYROLLS"), QStringLiteral("Nowa nazwa"), QString(), {upView});
    const auto list = AppFunctions();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Code, QStringLiteral("PAYROLLS"));
    EXPECT_EQ(list[0].Caption, QStringLiteral("Nowa nazwa"));
    EXPECT_EQ(list[2].Code, QStringLiteral("INDICATORS"));
}

TEST_F(UserRightsTest, RegisteringRefusesBadCodes)
{
    struct Case { QString code; QString message; };
    const QString longCode(51, u'A');
    // The messages quote the code after normalising, so "ab cd" is reported as "AB CD". A tab is
    // refused with the same message as a space.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("Kod funkcji programu nie może być pusty.")},
        {longCode, QStringLiteral("Kod funkcji programu \"%1\" jest dłuższy niż 50 znaków.").arg(longCode)},
        {QStringLiteral("ab cd"), QStringLiteral("Kod funkcji programu \"AB CD\" nie może zawierać spacji.")},
        {QStringLiteral("ab\tcd"), QStringLiteral("Kod funkcji programu \"AB\tCD\" nie może zawierać spacji.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        try {
            RegisterAppFunction(c.code, QString(), QString(), DefaultAppFunctionPermissions);
            // FAIL() returns from the whole test, so the cases after a missing error are not run.
            FAIL() << "no error";
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The upper bound is inclusive: 50 characters pass where 51 failed above. An empty set of
    // rights is accepted too.
    EXPECT_NO_THROW(RegisterAppFunction(QString(50, u'B'), QString(), QString(), {}));
}

TEST_F(UserRightsTest, EffectiveRightsRule)
{
    struct Case {
        const char* name;
        TUserPermissions own;
        const char* code;
        bool admin;
        bool active;
        TUserPermissions expected;
    };
    // An active user gets the granted rights that the function offers, plus view as soon as
    // anything is granted. With {upSend} on PAYROLLS the send right drops out but view remains. An
    // administrator gets the whole offered set without any grant, and an inactive account gets
    // nothing, administrator or not.
    const Case cases[] = {
        {"edit brings view", {upEdit}, "PAYROLLS", false, true, {upView, upEdit}},
        {"send not offered gives view only", {upSend}, "PAYROLLS", false, true, {upView}},
        {"send offered", {upSend}, "CIVIL_CONTRACT_DECLARATIONS", false, true, {upView, upSend}},
        {"unknown code offers the default five", AllUserPermissions, "OTHER", false, true, DefaultAppFunctionPermissions},
        {"admin gets offered set", {}, "CIVIL_CONTRACT_DECLARATIONS", true, true, DefaultAppFunctionPermissions | TUserPermissions{upSend}},
        {"inactive admin nothing", {}, "PAYROLLS", true, false, {}},
        {"inactive user nothing", {upEdit}, "PAYROLLS", false, false, {}},
        {"nothing granted", {}, "PAYROLLS", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TUser u = Clerk();
        u.IsAdmin = c.admin;
        u.IsActive = c.active;
        SetFunctionPermissions(u.Permissions, QString::fromLatin1(c.code), c.own);
        EXPECT_EQ(u.EffectivePermissions(QString::fromLatin1(c.code)).bits(), c.expected.bits());
    }
}

TEST_F(UserRightsTest, FunctionWithoutViewGrantsNothingEvenToAdmin)
{
    // An empty set stays empty; view is added only when some other right is registered. An
    // administrator receives what is offered, which here is nothing.
    RegisterAppFunction(QStringLiteral("EMPTY"), QString(), QString(), {});
    TUser admin = Clerk();
    admin.IsAdmin = true;
    EXPECT_TRUE(admin.EffectivePermissions(QStringLiteral("EMPTY")).isEmpty());
    // A stored right that the function does not offer never becomes effective.
    TUser u = Clerk();
    // Unlike {upSend} on PAYROLLS, not even view comes through, because this function does not
    // offer it.
    SetFunctionPermissions(u.Permissions, QStringLiteral("EMPTY"), {upEdit});
    EXPECT_TRUE(u.EffectivePermissions(QStringLiteral("EMPTY")).isEmpty());
}

TEST_F(UserRightsTest, RolesPerCompanyAndInactiveRoles)
{
    TUserRole everywhere;
    everywhere.Id = 1;
    everywhere.Name = QStringLiteral("Kadry");
    SetFunctionPermissions(everywhere.Permissions, QStringLiteral("PAYROLLS"), {upView});
    TUserRole inFive;
    inFive.Id = 2;
    inFive.Name = QStringLiteral("Płace firmy 5");
    // The lower-case code must land on the same function as "PAYROLLS", otherwise the rights for
    // company 5 below would be missing.
    SetFunctionPermissions(inFive.Permissions, QStringLiteral("payrolls"), {upEdit, upDelete});
    TUserRole inactive;
    inactive.Id = 3;
    inactive.Name = QStringLiteral("Stara");
    inactive.IsActive = false;
    SetFunctionPermissions(inactive.Permissions, QStringLiteral("PAYROLLS"), {upPrint});
    const QList<TUserRole> roles{everywhere, inFive, inactive};

    TUser u = Clerk();
    // Role 1 and the inactive role 3 are held in every company, role 2 in company 5 only. Role 3
    // must never add its upPrint.
    u.RoleIds = {1, 3};
    SetCompanyRole(u.CompanyRoles, 5, 2, true);

    // Company 0 stands for no particular company, so only the roles held everywhere count.
    u.ApplyRoles(0, roles);
    EXPECT_EQ(u.EffectivePermissions(QStringLiteral("PAYROLLS")), TUserPermissions{upView});
    u.ApplyRoles(5, roles);
    EXPECT_EQ(u.PermissionsCompanyId, 5);
    EXPECT_EQ(u.EffectivePermissions(QStringLiteral("PAYROLLS")), (TUserPermissions{upView, upEdit, upDelete}));
    // Applying roles replaces the result of the previous call. The edit and delete rights from
    // company 5 must be gone after moving to company 6.
    u.ApplyRoles(6, roles);
    EXPECT_EQ(u.EffectivePermissions(QStringLiteral("PAYROLLS")), TUserPermissions{upView});

    // An inactive role gives no rights but is still named, with a marker, so that the assignment
    // stays visible.
    EXPECT_EQ(RoleNamesText(roles, {1, 3}), QStringLiteral("Kadry, Stara (nieaktywna)"));
    EXPECT_EQ(RoleNamesText(roles, {}), QString());
}

TEST_F(UserRightsTest, CompanyAccess)
{
    TUser u = Clerk();
    EXPECT_TRUE(u.CanAccessCompany(9));  // empty list: every company
    u.CompanyIds = {3, 4};
    EXPECT_TRUE(u.CanAccessCompany(3));
    // Company 0 passes even though the list is {3, 4}.
    EXPECT_TRUE(u.CanAccessCompany(0));
    EXPECT_FALSE(u.CanAccessCompany(9));
    u.IsAdmin = true;
    u.IsActive = false;
    EXPECT_TRUE(u.CanAccessCompany(9));  // an inactive administrator still passes

    // An empty list reads as all companies, matching the access rule above. Otherwise the order of
    // the ids does not matter, and an id without a company, such as 99, is left out.
    const QList<TUserCompanyInfo> companies{{3, QStringLiteral("Alfa"), {}}, {4, QStringLiteral("Beta"), {}}};
    EXPECT_EQ(CompanyNamesText(companies, {}), QStringLiteral("wszystkie"));
    EXPECT_EQ(CompanyNamesText(companies, {4, 3, 99}), QStringLiteral("Alfa, Beta"));
}

TEST_F(UserRightsTest, NormalisationOfLists)
{
    // The two payrolls entries merge into one, edit and print together plus the implied view. The
    // entry without a code and the one without rights are dropped. PAYROLLS stays ahead of A, so
    // the result is not sorted by code.
    TFunctionPermissions list{{QStringLiteral(" payrolls "), {upEdit}},
                              {QString(), {upEdit}},
                              {QStringLiteral("X"), {}},
                              {QStringLiteral("PAYROLLS"), {upPrint}},
                              {QStringLiteral("a"), {upSend}}};
    const auto n = NormalizeFunctionPermissions(list);
    ASSERT_EQ(n.size(), 2);
    EXPECT_EQ(n[0].FunctionCode, QStringLiteral("PAYROLLS"));
    EXPECT_EQ(n[0].Permissions, (TUserPermissions{upView, upEdit, upPrint}));
    EXPECT_EQ(n[1].FunctionCode, QStringLiteral("A"));
    EXPECT_EQ(n[1].Permissions, (TUserPermissions{upView, upSend}));

    // Ids below 1 and repeats are dropped and the rest is sorted ascending.
    EXPECT_EQ(NormalizeRoleIds({5, -1, 0, 3, 5, 2}), (TUserRoleIds{2, 3, 5}));
    // A pair with a zero on either side is dropped, {1, 5} is kept once, and sorting goes by the
    // first number, then the second, which puts {2, 1} before {2, 9}.
    const auto roles = NormalizeCompanyRoles({{2, 9}, {1, 5}, {2, 1}, {0, 4}, {1, 5}, {3, 0}});
    EXPECT_EQ(roles, (TUserCompanyRoles{{1, 5}, {2, 1}, {2, 9}}));

    TUserRoleIds ids{4, 5};
    try {
        // Index 2 is one past the end of a two-element list. The refused call must leave the list
        // as it was, since the next deletion still expects both ids.
        DeleteRoleIdAt(ids, 2);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Indeks 2 poza zakresem tablicy ról (0..1)."));
    }
    DeleteRoleIdAt(ids, 0);
    EXPECT_EQ(ids, TUserRoleIds{5});
}

TEST_F(UserRightsTest, TextsAndDisplayName)
{
    EXPECT_EQ(PermissionsText({}), QStringLiteral("brak"));
    // The text follows a fixed order of rights, not the order in which they are written here.
    EXPECT_EQ(PermissionsText({upSend, upView, upReceive}), QStringLiteral("podgląd, wysyłka, pobieranie"));
    EXPECT_EQ(MissingPermissionMessage(upEdit),
              QStringLiteral("Brak uprawnienia „Edycja” do tej funkcji - nadaje je administrator w oknie użytkownika "
                             "(zakładka „Uprawnienia”) albo w roli."));
    EXPECT_EQ(PermissionCaption(static_cast<TUserPermission>(9)), QString());
    EXPECT_EQ(PermissionColumn(upSend), QStringLiteral("wysylanie"));

    TUser u;
    // Inner runs of white space, tabs included, shrink to one space and the ends are trimmed. The
    // login goes in brackets only when there is a full name; with either part missing, the other
    // stands alone.
    u.FullName = QStringLiteral("  Główna \t  Księgowa ");
    u.Login = QStringLiteral(" gk ");
    EXPECT_EQ(u.DisplayName(), QStringLiteral("Główna Księgowa (gk)"));
    u.FullName.clear();
    EXPECT_EQ(u.DisplayName(), QStringLiteral("gk"));
    u.Login.clear();
    u.FullName = QStringLiteral("Anna");
    EXPECT_EQ(u.DisplayName(), QStringLiteral("Anna"));
    // Control characters count as white space here. The space after \x01 also ends the escape: an
    // "a" directly behind it would be read as another hex digit.
    EXPECT_EQ(CollapseWhiteSpace(QStringLiteral("\x01 a \r\n b\x7f")), QStringLiteral("a b"));
}

TEST_F(UserRightsTest, ValidateUserFirstFailureWins)
{
    SetPasswordHashIterations(MinPasswordHashIterations);
    TUser base;
    // The base user has to pass every check, so that each case fails only through its own change.
    // Full name and e-mail stay empty, which the "valid" case shows to be allowed.
    base.Login = QStringLiteral("jan");
    base.SetPassword(QStringLiteral("x"));
    struct Case {
        const char* name;
        std::function<void(TUser&)> change;
        TUserField field;
        QString message;
    };
    // Lengths sit right at the limits: 50 and 51 for the login, 95 + 6 = 101 for the e-mail. An
    // e-mail needs a character before and after an @ and no blank, so "a@b@" passes. The last code
    // contains a literal "%1", which must appear in the message unchanged.
    const Case cases[] = {
        {"valid", [](TUser&) {}, ufNone, {}},
        {"empty login", [](TUser& u) { u.Login = QStringLiteral("   "); }, ufLogin, QStringLiteral("Podaj login użytkownika.")},
        {"login 50", [](TUser& u) { u.Login = QString(50, u'a'); }, ufNone, {}},
        {"login 51", [](TUser& u) { u.Login = QString(51, u'a'); }, ufLogin, QStringLiteral("Login może mieć najwyżej 50 znaków.")},
        {"login blank", [](TUser& u) { u.Login = QStringLiteral("ja n"); }, ufLogin, QStringLiteral("Login nie może zawierać spacji.")},
        {"no hash", [](TUser& u) { u.PasswordHash = QStringLiteral("abc"); }, ufPassword, QStringLiteral("Ustaw hasło użytkownika.")},
        {"legacy hash ok", [](TUser& u) { u.PasswordHash = LegacyPasswordHash(QStringLiteral("x")); }, ufNone, {}},
        {"full name", [](TUser& u) { u.FullName = QString(101, u'x'); }, ufFullName, QStringLiteral("Imię i nazwisko może mieć najwyżej 100 znaków.")},
        {"email long", [](TUser& u) { u.Email = QString(95, u'a') + QStringLiteral("@b.pl1"); }, ufEmail, QStringLiteral("Adres e-mail może mieć najwyżej 100 znaków.")},
        {"email a@", [](TUser& u) { u.Email = QStringLiteral("a@"); }, ufEmail, QStringLiteral("Nieprawidłowy adres e-mail.")},
        {"email @b", [](TUser& u) { u.Email = QStringLiteral("@b"); }, ufEmail, QStringLiteral("Nieprawidłowy adres e-mail.")},
        {"email blank", [](TUser& u) { u.Email = QStringLiteral("a b@c"); }, ufEmail, QStringLiteral("Nieprawidłowy adres e-mail.")},
        {"email a@b@ ok", [](TUser& u) { u.Email = QStringLiteral("a@b@"); }, ufNone, {}},
        {"notes", [](TUser& u) { u.Notes = QString(1001, u'n'); }, ufNotes, QStringLiteral("Uwagi mogą mieć najwyżej 1000 znaków.")},
        {"quotes and SQL stay valid", [](TUser& u) { u.FullName = QStringLiteral("O'Brien\"; DROP TABLE uzytkownik;--"); }, ufNone, {}},
        {"code too long", [](TUser& u) { u.Permissions = {{QString(51, u'C') + QStringLiteral("%1"), {upView}}}; }, ufPermissions,
         QStringLiteral("Kod funkcji \"%1\" jest dłuższy niż 50 znaków.").arg(QString(51, u'C') + QStringLiteral("%1"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps changes from adding up, and reuses the hash computed
        // once for the base user.
        TUser u = base;
        c.change(u);
        const auto r = ValidateUser(u);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, c.message);
    }
    SetPasswordHashIterations(DefaultPasswordHashIterations);
}

TEST_F(UserRightsTest, ValidateRoleAndPasswordPair)
{
    // Returns the message itself, empty when the role is valid, whereas ValidateUser also names
    // the field.
    TUserRole r;
    EXPECT_EQ(ValidateUserRole(r), QStringLiteral("Podaj nazwę roli."));
    r.Name = QString(101, u'r');
    EXPECT_EQ(ValidateUserRole(r), QStringLiteral("Nazwa roli może mieć najwyżej 100 znaków."));
    r.Name = QStringLiteral("Kadry");
    r.Description = QString(501, u'd');
    EXPECT_EQ(ValidateUserRole(r), QStringLiteral("Opis roli może mieć najwyżej 500 znaków."));
    r.Description.clear();
    EXPECT_EQ(ValidateUserRole(r), QString());

    // Two empty entries match, so this check alone does not demand a password. The comparison is
    // case-sensitive, and a difference is reported on the confirmation field.
    EXPECT_FALSE(ValidatePasswordPair(QString(), QString()).HasError());
    const auto diff = ValidatePasswordPair(QStringLiteral("a"), QStringLiteral("A"));
    EXPECT_EQ(diff.Field, ufPasswordConfirm);
    EXPECT_EQ(diff.Message, QStringLiteral("Powtórzone hasło różni się od hasła."));

    // Role names are compared with white space collapsed and case ignored, Polish letters
    // included. Diacritics still count, so the plain-letter spelling finds nothing and gives -1.
    const QList<TUserRole> roles{TUserRole{4, QStringLiteral("Główna  Księgowa"), {}, true, {}, {}, {}}};
    EXPECT_EQ(IndexOfRoleByName(roles, QStringLiteral(" GŁÓWNA księgowa ")), 0);
    EXPECT_EQ(IndexOfRoleByName(roles, QStringLiteral("Glowna Ksiegowa")), -1);
}

TEST_F(UserRightsTest, NormalizeUserWindowScale)
{
    // A scale that is not valid, such as 120, normalises to 0 rather than to the nearest valid
    // value; 125 is kept.
    EXPECT_FALSE(IsValidWindowScale(120));
    TUser u;
    u.WindowScale = 120;
    EXPECT_EQ(NormalizeUser(u).WindowScale, 0);
    u.WindowScale = 125;
    EXPECT_EQ(NormalizeUser(u).WindowScale, 125);
}

}  // namespace
