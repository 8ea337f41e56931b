// Numbers of documents that run in a yearly sequence: civil contracts,
// bills, employment contracts and payroll lists. A typed number is stored and
// edited as typed, whatever the size of its middle part (past the 32-bit
// range, past 64 bits); the proposal continues only sequences it can raise
// and never proposes a negative or taken number.
#include "contracts/uDocumentNumbers.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"
#include "tests/contracts/ContractsPayrollDatabase.h"

namespace {

// Checks yearly document numbers on two levels: first NextSequenceNumber alone over lists of
// numbers, then four kinds of documents saved, edited and read back through their repositories. A
// TNumberedKind wraps each kind in functions with the same signatures, so one loop can drive them
// with one list of typed numbers. Within a kind the saved rows pile up, and each proposal
// therefore depends on the numbers typed before it.
TEST(DocumentNumbers, ProposalContinuesTheHighestSequenceItCanRaise)
{
    struct Case {
        const char* Name;
        std::vector<const char*> Numbers;
        const char* Proposed;
    };
    // 2147483647 is the highest number that can be proposed. From 2147483646 the proposal can
    // still reach it; once both are taken, that run cannot be raised, and the sequence below it
    // goes on, so 3 gives 4.
    const Case cases[] = {
        {"none yet", {}, "R/1/2025"},
        {"after the highest, other forms and years ignored",
         {"R/1/2025", "R/7/2025", "R/9/2024", "r/8/2025", "R/8a/2025", "R/-12/2025"},
         "R/8/2025"},
        {"leading zeros count", {"R/004/2025"}, "R/5/2025"},
        {"up to the end of the range", {"R/2147483646/2025"}, "R/2147483647/2025"},
        {"the end of the range is passed over", {"R/2147483647/2025"}, "R/1/2025"},
        {"the usual sequence goes on below it", {"R/1/2025", "R/5/2025", "R/2147483647/2025"}, "R/6/2025"},
        {"a run up to the end is passed over",
         {"R/3/2025", "R/2147483646/2025", "R/2147483647/2025"},
         "R/4/2025"},
        {"past 32 bits", {"R/2/2025", "R/2147483648/2025", "R/20250115001/2025"}, "R/3/2025"},
        // 2^32 + 2 would read as 2 when cut to 32 bits, and 2^64 + 1 as 1.
        {"no wrap of a cut number", {"R/4294967298/2025", "R/18446744073709551617/2025"}, "R/1/2025"},
        {"past 64 bits", {"R/9223372036854775808/2025", "R/123456789012345678901234567890/2025"}, "R/1/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList numbers;
        for (const char* n : c.Numbers)
            numbers << Q(n);
        // The prefix and the ending pick the sequence; what stands between them must be a plain
        // number to count.
        const QString proposed = NextSequenceNumber(numbers, QStringLiteral("R/"), QStringLiteral("/2025"));
        EXPECT_EQ(proposed, Q(c.Proposed));
        // Holds for each case whatever its expected text: a proposal that is already in the list
        // could not be used.
        EXPECT_FALSE(numbers.contains(proposed));
    }
}

// One kind of document as its repository stores it.
struct TNumberedKind {
    const char* Name;
    // Includes the slash. The test builds both the typed and the expected number from it.
    QString Prefix;
    std::function<qint32(const QString&)> Add;  // saved new, returns the id
    std::function<void(qint32)> Edit;           // read, one field changed, saved again
    std::function<QString(qint32)> StoredNumber;
    std::function<QString()> Proposed;           // for 2025
};

// Brings both repositories to one database, one clock and one person, and keeps the counters that
// give each new employee and payroll list distinct data.
class DocumentNumberStorage : public TContractsPayrollTest {
protected:
    void SetUp() override
    {
        TContractsPayrollTest::SetUp();
        if (HasFatalFailure())
            return;
        // The base fixture sets the test's clock on Repo only, so Payroll gets it here.
        Payroll->SetClock([this] { return Now; });
        Jan = AddPerson("Jan", "Nowak");
        // The contract that the bills are issued to. Its number ends in 2024 to stay out of the
        // 2025 sequence, where UZ/1/2025 is the first number the test types.
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2024"));
    }

    // The functions capture this and work on the fixture's members, so they must not outlive the
    // test. The user name is a local variable and is captured by value.
    QList<TNumberedKind> Kinds()
    {
        const QString user = QStringLiteral("kadry");
        return {
            {"civil contract", QStringLiteral("UZ/"),
             [this](const QString& number) { return AddContract(Jan, number).Id; },
             [this, user](qint32 id) {
                 TCivilContract c;
                 // ASSERT is possible because this function returns nothing; it leaves only the
                 // function, not the test. The functions that return a number use EXPECT instead.
                 ASSERT_TRUE(Repo->FindContract(id, c));
                 c.Subject += QStringLiteral(" i doradztwo");
                 Repo->SaveContract(c, user);
             },
             [this](qint32 id) {
                 TCivilContract c;
                 EXPECT_TRUE(Repo->FindContract(id, c));
                 return c.Number;
             },
             [this] { return Repo->NextContractNumber(CompanyId, TContractKind::ckMandate, 2025); }},
            {"bill", QStringLiteral("R/"),
             [this](const QString& number) { return AddBill(Contract, number, QDate(2025, 1, 31), "100").Id; },
             [this, user](qint32 id) {
                 TContractBill b = StoredBill(id);
                 b.Notes = QStringLiteral("Poprawiony");
                 Repo->SaveBill(b, user);
             },
             [this](qint32 id) { return StoredBill(id).Number; },
             [this] { return Repo->NextBillNumber(CompanyId, 2025); }},
            {"employment contract", QStringLiteral("UP/"),
             [this, user](const QString& number) {
                 // One employee each, so that no two contracts overlap.
                 const TContractPerson employee = AddPerson("Anna", "Lis", QDate(1990, 1, 1), ++Serial);
                 // The contract has no end date set here, so a second one for the same employee
                 // could overlap it.
                 TEmploymentContract c = NewEmploymentContract(CompanyId, employee.Id, QDate(2025, 2, 1));
                 c.Number = number;
                 c.Position = QStringLiteral("Księgowa");
                 c.MonthlySalary = Currency::fromInt(6000);
                 Payroll->SaveContract(c, user);
                 return c.Id;
             },
             [this, user](qint32 id) {
                 TEmploymentContract c;
                 ASSERT_TRUE(Payroll->FindContract(id, c));
                 c.Position = QStringLiteral("Główna księgowa");
                 Payroll->SaveContract(c, user);
             },
             [this](qint32 id) {
                 TEmploymentContract c;
                 EXPECT_TRUE(Payroll->FindContract(id, c));
                 return c.Number;
             },
             [this] { return Payroll->NextContractNumber(CompanyId, 2025); }},
            {"payroll list", QStringLiteral("LP/"),
             [this, user](const QString& number) {
                 // Month is raised first, so the ten lists of the test fall in February to
                 // November 2025: 1 gives month 2 and 10 gives month 11. The remainder keeps the
                 // month within 1 to 12.
                 TPayroll l = NewMonthPayroll(CompanyId, 2025, 1 + ++Month % 12);
                 l.Number = number;
                 Payroll->SavePayroll(l, user);
                 return l.Id;
             },
             [this, user](qint32 id) {
                 TPayroll l;
                 ASSERT_TRUE(Payroll->FindPayroll(id, l));
                 l.Description = QStringLiteral("Wynagrodzenia");
                 Payroll->SavePayroll(l, user);
             },
             [this](qint32 id) {
                 TPayroll l;
                 EXPECT_TRUE(Payroll->FindPayroll(id, l));
                 return l.Number;
             },
             [this] { return Payroll->NextPayrollNumber(CompanyId, 2025); }},
        };
    }

    TContractPerson Jan;
    TCivilContract Contract;
    // Raised before use, so the first employee gets 5001. The employees share a birth date, and
    // the serial is what makes their PESELs differ.
    int Serial = 5000;
    int Month = 0;
};

TEST_F(DocumentNumberStorage, TypedNumbersOfAnySizeAreKeptAndTheProposalStaysInRange)
{
    // The middle parts in the order they are typed, with the proposal after
    // each one.
    const struct {
        // Kept as text, since several of these values do not fit in 64 bits.
        const char* Part;
        // After 2147483647 the top of the range is taken and the proposal falls back to the run
        // that begins at 1, giving 2. It stays there through the larger numbers until 2 itself is
        // typed, which gives 3.
        const char* Proposed;
    } steps[] = {
        {"1", "2"},
        {"2147483646", "2147483647"},
        {"2147483647", "2"},
        {"2147483648", "2"},
        {"20250115001", "2"},
        {"4294967298", "2"},
        {"9223372036854775808", "2"},
        {"18446744073709551617", "2"},
        {"123456789012345678901234567890", "2"},
        {"2", "3"},
    };
    for (const TNumberedKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        for (const auto& step : steps) {
            const QString number = kind.Prefix + Q(step.Part) + QStringLiteral("/2025");
            SCOPED_TRACE(number.toStdString());
            qint32 id = 0;
            // A refused number is reported as a failure and the loop goes on, so one run shows
            // each number that a kind rejects. The checks below are skipped then, as there may be
            // no stored id.
            try {
                id = kind.Add(number);
                kind.Edit(id);
            } catch (const Exception& e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
                continue;
            }
            // Read after the edit, so it covers both the first save and the one that followed a
            // read.
            EXPECT_EQ(kind.StoredNumber(id), number);
            EXPECT_EQ(kind.Proposed(), kind.Prefix + Q(step.Proposed) + QStringLiteral("/2025"));
        }
    }
}

}  // namespace
