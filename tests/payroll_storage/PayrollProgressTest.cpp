// The long writes that go person by person in one transaction tell their
// progress after each person, each once and in order, up to all of them;
// stopped from the progress, they leave the file as it was.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <functional>

class PayrollProgress;

namespace {

struct TProgressCase {
    const char* Name;
    // Runs the write over the fixture's three persons.
    void (PayrollProgress::*Write)();
};

void PrintTo(const TProgressCase& c, std::ostream* os) { *os << c.Name; }

// Raised by the progress: the clerk stopped the write.
struct TStopped {};

}  // namespace

class PayrollProgress : public TPayrollItemsTest, public testing::WithParamInterface<TProgressCase> {
public:
    const QString User = QStringLiteral("kadry");

    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        Hire("6000");
        Hire("5000", AddEmployee(QStringLiteral("Nowak")));
        Hire("7000", AddEmployee(QStringLiteral("Zieliński")));
        January = List(2025, 1);
        Payroll->AddEmployees(January.Id);
        February = List(2025, 2);
        TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
        settings.Institution = QStringLiteral("Alfa TFI S.A.");
        Payroll->SavePpkSettings(settings, User);
        Settings = settings;
        // Stale figures behind the repository's back, so that every write
        // below has something to store.
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 1"));
    }

    void Approve() { Payroll->ApprovePayroll(January.Id, User); }
    void AddEmployees() { Payroll->AddEmployees(February.Id); }
    void Recalculate() { Payroll->RecalculatePayroll(January.Id); }
    void ChangePpkSettings()
    {
        Settings.EmployerExtra = M("0.5");
        Payroll->SavePpkSettings(Settings, User);
    }

    TPayroll January, February;
    TPpkSettings Settings;
};

TEST_P(PayrollProgress, EachPersonIsToldOnceInOrderUpToAll)
{
    QList<std::pair<int, int>> told;
    Payroll->SetProgress([&](int done, int total) { told.append({done, total}); });
    (this->*GetParam().Write)();
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_P(PayrollProgress, StoppedFromTheProgressTheWriteLeavesTheFileAsItWas)
{
    const QString before = Sqlite3(QStringLiteral(".dump"));
    QList<int> told;
    Payroll->SetProgress([&](int done, int) {
        told.append(done);
        if (done == 2)
            throw TStopped{};
    });
    EXPECT_THROW((this->*GetParam().Write)(), TStopped);
    EXPECT_EQ(told, (QList<int>{1, 2}));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);

    // Without the progress the same write goes through.
    Payroll->SetProgress({});
    EXPECT_NO_THROW((this->*GetParam().Write)());
    EXPECT_NE(Sqlite3(QStringLiteral(".dump")), before);
}

INSTANTIATE_TEST_SUITE_P(Writes, PayrollProgress,
                         testing::Values(TProgressCase{"Approve", &PayrollProgress::Approve},
                                         TProgressCase{"AddEmployees", &PayrollProgress::AddEmployees},
                                         TProgressCase{"Recalculate", &PayrollProgress::Recalculate},
                                         TProgressCase{"PpkSettings", &PayrollProgress::ChangePpkSettings}),
                         [](const testing::TestParamInfo<TProgressCase>& info) { return std::string(info.param.Name); });

// The company is recalculated in batches of one transaction each: its
// progress counts the company's persons, whatever the writes inside it tell.
TEST_F(PayrollProgress, CompanyRecalculationTellsTheCompanysPersonsOnly)
{
    QList<std::pair<int, int>> byWrite, byCompany;
    Payroll->SetProgress([&](int done, int total) { byWrite.append({done, total}); });
    Payroll->RecalculateCompany(CompanyId, [&](int done, int total) { byCompany.append({done, total}); });
    EXPECT_EQ(byCompany, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(byWrite.isEmpty());
    // The write's progress is there again afterwards.
    Recalculate();
    EXPECT_EQ(byWrite.size(), 3);
}

// Stopped from its progress, the company recalculation keeps what it has
// committed; the last count told is the number of persons stored anew, so
// the clerk can be told how far it came.
TEST_F(PayrollProgress, CompanyRecalculationStoppedHasToldEveryPersonItStored)
{
    QList<int> told;
    EXPECT_THROW(Payroll->RecalculateCompany(CompanyId,
                                             [&](int done, int) {
                                                 told.append(done);
                                                 throw TStopped{};
                                             }),
                 TStopped);
    ASSERT_FALSE(told.isEmpty());
    const QString stale = Sqlite3(QStringLiteral(
        "SELECT COUNT(DISTINCT id_umowa_wykonawca) FROM lista_plac_pozycja WHERE do_wyplaty = 1"));
    EXPECT_EQ(told.last(), 3 - stale.toInt()) << "persons still stale: " << stale.toStdString();
    // Each person told once, in order.
    for (int i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i], i + 1);
}
