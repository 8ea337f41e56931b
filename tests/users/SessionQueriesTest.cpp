#include "UserTestSupport.h"

#include "base/uLog.h"
#include "users/uSessionQueries.h"
#include "tests/common/TestLog.h"

#include <QFile>

using namespace UserTests;

namespace {

struct ContractAccess {
    QString UserName;
    TUserPermissions Contracts;
    TUserPermissions Declarations;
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
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("INDICATORS"), {upView, upPrint});
    EXPECT_FALSE(TPelvoSessionQueries::CanUseIndicators(viewer));
    SetFunctionPermissions(viewer.Permissions, QStringLiteral("INDICATORS"), {upAdd});
    EXPECT_TRUE(TPelvoSessionQueries::CanUseIndicators(viewer));
    ClearAppFunctions();

    const ContractAccess none{QStringLiteral("Jan"), {}, {upView}};
    const PayrollAccess payroll{QStringLiteral("Jan"), {upView, upEdit}, {upView, upPrint}};
    const ContractAccess persons = TPelvoSessionQueries::PersonsAccess(none, payroll);
    EXPECT_EQ(persons.Contracts, (TUserPermissions{upView, upEdit}));
    EXPECT_EQ(persons.Declarations, TUserPermissions{upView});
    const ContractAccess payer = TPelvoSessionQueries::PayerSettingsAccess(none, payroll);
    EXPECT_EQ(payer.Contracts, (TUserPermissions{upView, upEdit, upPrint}));

    TestDatabase data;
    TCompanyRepository companies(data.Db.get());
    EXPECT_FALSE(TPelvoSessionQueries::CanEditCompany(0, &companies));
    EXPECT_FALSE(TPelvoSessionQueries::CanEditCompany(4, nullptr));
    EXPECT_TRUE(TPelvoSessionQueries::CanEditCompany(4, &companies));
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
    EXPECT_EQ(list[0].Name, QStringLiteral("Anna"));
    EXPECT_EQ(list[0].Identity, QStringLiteral("anna@poczta.pl"));
    EXPECT_EQ(list[1].Identity, QStringLiteral("NIP 526-025-02-74"));
    EXPECT_EQ(list[1].Id, firm.Id);
    EXPECT_TRUE(TPelvoSessionQueries::UserCompanies(nullptr).isEmpty());
}

TEST(SessionQueries, TaxOfficeNamesSurviveABrokenDictionary)
{
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("t.log")));
    const QStringList names = TPelvoSessionQueries::TaxOfficeNames([](QStringList& texts) {
        texts << QStringLiteral("0202 - Urząd Skarbowy Wrocław-Fabryczna");
        throw Exception(QStringLiteral("uszkodzony plik"));
    });
    EXPECT_EQ(names, QStringList{QStringLiteral("0202 - Urząd Skarbowy Wrocław-Fabryczna")});
    QFile log(dir.filePath(QStringLiteral("t.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Nie można odczytać słownika urzędów skarbowych: uszkodzony plik")));
    SetLogFileName(TestMainLogFile());
}

TEST(SessionQueries, MessageSettingsFollowTheConnection)
{
    TdmDatabase* current = nullptr;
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
    EXPECT_EQ(s.Connection(), nullptr);
}

}  // namespace
