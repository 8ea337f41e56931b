// The PPK window's store over the real payroll repository: the files are
// built from the stored settings, entries and approved items.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "ppk/uPpkPayrollStore.h"

using PpkPayrollStore = TPayrollItemsTest;

// The alias only gives the fixture another suite name. Settings and membership start on 1 January,
// so both are in force for the March list.
TEST_F(PpkPayrollStore, FilesComeFromTheStoredMonth)
{
    TPpkPayrollStore store(*Payroll);
    const TEmploymentContract c = Hire("6000");
    TPpkSettings s = NewPpkSettings(CompanyId, QDate(2025, 1, 1));
    s.Institution = QStringLiteral("Alfa TFI S.A.");
    store.SavePpkSettings(s, QStringLiteral("kadry"));
    TPpkMember m = NewPpkMember(CompanyId, Employee, QDate(2025, 1, 1));
    store.SavePpkMember(m, QStringLiteral("kadry"));
    const TPayroll mar = List(2025, 3);
    Payroll->AddEmployees(mar.Id);
    // Approval is what lets the item into the file: lines still in draft are only counted, and a
    // group with nothing else is refused.
    Payroll->ApprovePayroll(mar.Id, QStringLiteral("kadry"));

    const TPpkMonth month = store.PpkMonth(CompanyId, 2025, 3);
    ASSERT_EQ(month.Groups.size(), 1);
    const TPpkFile file = store.PpkFile(CompanyId, 2025, 3, 0);
    EXPECT_EQ(file.Institution, QStringLiteral("Alfa TFI S.A."));
    EXPECT_EQ(file.Nip, QStringLiteral("5260250274"));
    ASSERT_EQ(file.Participants.size(), 1);
    EXPECT_EQ(file.Drafts, 0);
    EXPECT_EQ(store.GetPpkMembers(CompanyId, 0).size(), 1);
    // The rates are asked for by date; 1 March falls within the membership that began in January.
    EXPECT_TRUE(store.PpkRatesOn(Employee, QDate(2025, 3, 1)).Active);
    // The contract is needed in the database, but its returned value is not.
    Q_UNUSED(c);

    const QString missing = QStringLiteral("Nie znaleziono firmy.");
    // The unknown company is reported as EPayrollError by all three kinds of file, not as
    // EPpkFileError.
    ExpectErrorMessage<EPayrollError>([&] { store.PpkFile(CompanyId + 7, 2025, 3, 0); }, missing);
    ExpectErrorMessage<EPayrollError>([&] { store.PpkRegistrationFiles(CompanyId + 7, 2025, 3); }, missing);
    ExpectErrorMessage<EPayrollError>([&] { store.PpkDeclarationFiles(CompanyId + 7, 2025, 3); }, missing);
}
