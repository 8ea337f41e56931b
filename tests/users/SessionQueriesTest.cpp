/*
 * Checks the queries that turn a signed-in user and a database into what the program's windows
 * work with: rights, lists of companies, tax office names and message settings. They receive
 * repositories, readers and the current connection as arguments, so the tests can pass null, a
 * reader that throws or a connection that comes and goes, and expect a defined answer each time.
 * The function register and the log file name are global, so a test that changes one resets it at
 * its end.
 */
#include "UserTestSupport.h"

#include "base/uLog.h"
#include "users/uModuleAccess.h"
#include "users/uSessionQueries.h"
#include "tests/common/TestLog.h"

#include <QFile>

using namespace UserTests;

namespace {

// PersonsAccess and PayerSettingsAccess accept these local types, so they depend on the member
// names and not on one fixed class. The tests fill the members by position: with three values
// given, Employment starts empty.
struct ContractAccess {
    QString UserName;
    TUserPermissions Contracts;
    TUserPermissions Declarations;
    TUserPermissions Employment;
};
struct PayrollAccess {
    QString UserName;
    TUserPermissions Employment;
    TUserPermissions Payrolls;
};

TEST(SessionQueries, RightsForWindows)
{
    ClearAppFunctions();
    RegisterAppFunction(QStringLiteral("INDICATORS"), QStringLiteral("Wskaźniki"), QString(), DefaultAppFunctionPermissions);
    TUser viewer;
    viewer.Id = 3;
    // Viewing and printing do not open the indicators; the right to add, granted next, does.
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("INDICATORS"), {upView, upPrint});
    EXPECT_FALSE(TPelvoSessionQueries::CanUseIndicators(viewer));
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("INDICATORS"), {upAdd});
    EXPECT_TRUE(TPelvoSessionQueries::CanUseIndicators(viewer));
    ClearAppFunctions();

    const ContractAccess none{QStringLiteral("Jan"), {}, {upView}};
    const PayrollAccess payroll{QStringLiteral("Jan"), {upView, upEdit}, {upView, upPrint}};
    // The employment rights stand beside the contract rights: they open no
    // civil-law contractor's record.
    const ContractAccess persons = TPelvoSessionQueries::PersonsAccess(none, payroll);
    EXPECT_EQ(persons.Contracts, TUserPermissions{});
    EXPECT_EQ(persons.Employment, (TUserPermissions{upView, upEdit}));
    EXPECT_EQ(persons.Declarations, TUserPermissions{upView});
    const ContractAccess payer = TPelvoSessionQueries::PayerSettingsAccess(none, payroll);
    // Here the rights are merged: nothing from the contracts, view and edit from employment, view
    // and print from payrolls give view, edit and print. PersonsAccess above keeps them apart.
    EXPECT_EQ(payer.Contracts, (TUserPermissions{upView, upEdit, upPrint}));
}

TEST(SessionQueries, CompanyDataNeedsTheAdministratorOrTheEditRight)
{
    ClearAppFunctions();
    RegisterCompanyDataFunction(QStringLiteral("Pelvo"));
    TestDatabase data;
    TCompanyRepository companies(data.Db.get());
    TUser admin;
    admin.Id = 1;
    admin.IsAdmin = true;
    TUser viewer;
    viewer.Id = 2;
    viewer.CompanyIds = {4};
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("COMPANIES"), {upView});
    // The copy carries over the company list, so the editor too is limited to company 4 and
    // differs from the viewer only in the edit right.
    TUser editor = viewer;
    SetFunctionPermissions(editor.Permissions, QStringLiteral("COMPANIES"), {upView, upEdit});
    // A missing company or repository refuses even the administrator. The last two rows use the
    // same user and rights: company 4 is on his list and may be edited, company 5 is not. User is
    // a reference, so the users must outlive the table.
    const struct {
        const char* Name;
        const TUser& User;
        qint32 Company;
        const TCompanyRepository* Companies;
        bool Expected;
    } cases[] = {
        {"no company", admin, 0, &companies, false},
        {"no repository", admin, 4, nullptr, false},
        {"administrator", admin, 4, &companies, true},
        {"view only", viewer, 4, &companies, false},
        {"edit right", editor, 4, &companies, true},
        {"edit right, another company", editor, 5, &companies, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPelvoSessionQueries::CanEditCompany(c.User, c.Company, c.Companies), c.Expected) << c.Name;

    // The register's access follows the same rights; only a user limited to
    // a list of companies is granted the one he adds.
    const TCompanyAccess adminAccess = CompanyAccessFor(admin, [](qint32) {});
    EXPECT_TRUE(adminAccess.MayAdd);
    EXPECT_TRUE(adminAccess.MayEdit);
    // The callback was passed in, yet an administrator's access leaves GrantAdded empty, so
    // callers have to test it before calling.
    EXPECT_FALSE(adminAccess.GrantAdded);
    const TCompanyAccess viewerAccess = CompanyAccessFor(viewer, [](qint32) {});
    EXPECT_FALSE(viewerAccess.MayAdd);
    EXPECT_FALSE(viewerAccess.MayEdit);
    TCompany other;
    other.Id = 5;
    EXPECT_FALSE(viewerAccess.MayView(other));
    TUser adder = viewer;
    SetFunctionPermissions(adder.Permissions, QStringLiteral("COMPANIES"), {upView, upAdd});
    QList<qint32> granted;
    const TCompanyAccess adderAccess = CompanyAccessFor(adder, [&granted](qint32 id) { granted << id; });
    EXPECT_TRUE(adderAccess.MayAdd);
    EXPECT_FALSE(adderAccess.MayEdit);
    ASSERT_TRUE(adderAccess.GrantAdded);
    // One call does two things: it passes the id to the callback given above and widens the access
    // itself. The callback here only notes the id, so the right to view company 5 comes from the
    // access record.
    adderAccess.GrantAdded(5);
    EXPECT_EQ(granted, QList<qint32>{5});
    EXPECT_TRUE(adderAccess.MayView(other));  // his now
    ClearAppFunctions();
}

TEST(SessionQueries, CompaniesForUserAdministration)
{
    TestDatabase data;
    TCompanyRepository companies(data.Db.get());
    TCompany firm = NewCompany(ckBusiness);
    firm.ShortName = QStringLiteral("Zeta");
    firm.Name = QStringLiteral("Zeta S.A.");
    firm.Nip = QStringLiteral("5260250274");
    companies.Save(firm);
    TCompany person = NewCompany(ckRevenueRecords);
    person.ShortName = QStringLiteral("Anna");
    person.Name = QStringLiteral("Anna Nowak");
    person.Email = QStringLiteral("anna@poczta.pl");
    companies.Save(person);

    const auto list = TPelvoSessionQueries::UserCompanies(&companies);
    ASSERT_EQ(list.size(), 2);
    // The companies were saved in the opposite order, so the list is sorted, and it shows the
    // short name, not the full one.
    EXPECT_EQ(list[0].Name, QStringLiteral("Anna"));
    // A company without a tax number is identified by its e-mail address; with one, the ten digits
    // are grouped 3-3-2-2 after the word NIP.
    EXPECT_EQ(list[0].Identity, QStringLiteral("anna@poczta.pl"));
    EXPECT_EQ(list[1].Identity, QStringLiteral("NIP 526-025-02-74"));
    EXPECT_EQ(list[1].Id, firm.Id);
    EXPECT_TRUE(TPelvoSessionQueries::UserCompanies(nullptr).isEmpty());
}

TEST(SessionQueries, TaxOfficeNamesSurviveABrokenDictionary)
{
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("t.log")));
    // The reader adds one office and then fails. The exception stops inside TaxOfficeNames, the
    // names gathered so far are returned and the reason goes to the log.
    const QStringList names = TPelvoSessionQueries::TaxOfficeNames([](QStringList& texts) {
        texts << QStringLiteral("0202 - Urząd Skarbowy Wrocław-Fabryczna");
        throw Exception(QStringLiteral("uszkodzony plik"));
    });
    EXPECT_EQ(names, QStringList{QStringLiteral("0202 - Urząd Skarbowy Wrocław-Fabryczna")});
    QFile log(dir.filePath(QStringLiteral("t.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Nie można odczytać słownika urzędów skarbowych: uszkodzony plik")));
    // The log must leave the temporary folder before dir is destroyed and takes the file with it.
    SetLogFileName(TestMainLogFile());
}

TEST(SessionQueries, MessageSettingsFollowTheConnection)
{
    TdmDatabase* current = nullptr;
    // The connection is handed over as a function, asked again at each call, so settings made
    // before the database exists find it later. The last argument is left empty, and AccessToken()
    // can still be called and gives an empty text.
    const auto s = TPelvoSessionQueries::MessageSettings([&] { return current; }, 5, QByteArray("klucz"), {});
    EXPECT_EQ(s.Product, QStringLiteral("QIR_PELVO"));
    EXPECT_EQ(s.ProgramTitle, QStringLiteral("Pelvo i Płace"));
    EXPECT_EQ(s.UserId, 5);
    EXPECT_EQ(s.AccessToken(), QString());
    EXPECT_EQ(s.Connection(), nullptr);  // taken before the database was connected
    TestDatabase data(false);
    current = data.Db.get();
    EXPECT_EQ(s.Connection(), data.Db.get());
    data.Db->Disconnect();
    // The function still returns the same database object, but once it is disconnected the
    // settings report no connection.
    EXPECT_EQ(s.Connection(), nullptr);
}

}  // namespace
