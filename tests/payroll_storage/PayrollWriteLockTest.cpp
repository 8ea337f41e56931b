// Two workstations on one file, one of them approving a list while the other
// writes to it. Every check that decides whether a write may touch a list
// (draft status, the approved results) is made under the write lock, so
// either the write comes first and the approval counts it, or the approval
// comes first and the write is refused leaving the file as it was. Never
// both: an approved item that leaves out what was stored with it.
//
// The other workstation's approval is put where a write takes its first rate
// of the calculation outside its transaction: the moment between a first
// look and the write.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "tests/common/ExpectError.h"

namespace {

// Rates that let the other workstation act once, at the first calculation
// the watched connection makes outside a transaction (inside one the other
// workstation could not write anyway).
class TRacingRates : public TExamplePayrollRates {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        if (Meanwhile && Watched && !Watched->InTransaction()) {
            const std::function<void()> work = std::move(Meanwhile);
            Meanwhile = nullptr;
            work();
        }
        return TExamplePayrollRates::RatesOn(date);
    }
    TdmDatabase* Watched = nullptr;
    std::function<void()> Meanwhile;
};

QString ApprovedListMessage(const TPayroll& l)
{
    return Q("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(l.Number);
}

}  // namespace

class PayrollWriteLock : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        Racing->Watched = Db.get();
        Mine = std::make_unique<TPayrollRepository>(Db.get(), Racing, nullptr);
        Mine->SetClock([this] { return Now; });
        OtherDb = Connect();
        ASSERT_TRUE(OtherDb);
        Theirs = std::make_unique<TPayrollRepository>(OtherDb.get(), Rates, nullptr);
        Theirs->SetClock([this] { return Now; });
    }

    void TearDown() override
    {
        Theirs.reset();
        OtherDb.reset();
        Mine.reset();
        TPayrollItemsTest::TearDown();
    }

    // A person with an approved January (so that every write of the person
    // calculates approved results) and a draft February with her item.
    void ApprovedJanuaryDraftFebruary(const char* salary = "6000")
    {
        Contract = Hire(salary);
        const TPayroll jan = List(2025, 1);
        Payroll->AddItem(jan.Id, Contract.Id, QStringLiteral("kadry"));
        Payroll->ApprovePayroll(jan.Id, QStringLiteral("kadry"));
        Feb = List(2025, 2);
        Payroll->AddItem(Feb.Id, Contract.Id, QStringLiteral("kadry"));
    }

    // The other workstation approves the list at the first calculation of
    // the write outside its transaction; when the write gave it no such
    // moment, the approval comes after the write. True when it came first.
    bool RaceWithApproval(qint32 payrollId, const std::function<void()>& write, QString& refusal)
    {
        bool approvedFirst = false;
        Racing->Meanwhile = [&] {
            Theirs->ApprovePayroll(payrollId, QStringLiteral("ewa"));
            approvedFirst = true;
        };
        try {
            write();
        } catch (const EPayrollError& e) {
            refusal = e.message();
        }
        Racing->Meanwhile = nullptr;
        if (!approvedFirst)
            Theirs->ApprovePayroll(payrollId, QStringLiteral("ewa"));
        return approvedFirst;
    }

    // Every approved item of the list pays what its stored inputs and the
    // stored absences give now.
    void ExpectApprovedItemsWhole(const TPayroll& l)
    {
        TPayroll stored;
        ASSERT_TRUE(Payroll->FindPayroll(l.Id, stored));
        ASSERT_EQ(stored.Status, prsApproved);
        for (const TPayrollItem& item : Payroll->GetItems(l.Id)) {
            TPayrollItem fresh = item;
            Payroll->Calculate(fresh);
            EXPECT_EQ(item.Gross, fresh.Gross) << item.PersonName.toStdString();
            EXPECT_EQ(item.Net, fresh.Net) << item.PersonName.toStdString();
            EXPECT_EQ(item.SickPayDays, fresh.SickPayDays) << item.PersonName.toStdString();
        }
    }

    QString Dump() { return Sqlite3(QStringLiteral(".dump")); }

    std::shared_ptr<TRacingRates> Racing = std::make_shared<TRacingRates>();
    std::unique_ptr<TPayrollRepository> Mine;
    std::unique_ptr<TdmDatabase> OtherDb;
    std::unique_ptr<TPayrollRepository> Theirs;
    TEmploymentContract Contract;
    TPayroll Feb;
};

// An hourly item's hours and note saved while the list is approved: the save
// is refused under the write lock and nothing of it is stored.
TEST_F(PayrollWriteLock, ItemSaveMeetingAnApprovalIsRefusedWhole)
{
    const TEmploymentContract hourly = HireHourly("40");
    const TPayroll feb = List(2025, 2);
    const TPayrollItem added = Payroll->AddItem(feb.Id, hourly.Id, QStringLiteral("kadry"));
    TPayrollItem edited = added;
    edited.WorkHours = added.WorkHours + M("8");
    edited.Notes = QStringLiteral("Dyżur");

    QString before;
    // The hours of an hourly item are checked by a calculation before the
    // transaction: the approval lands there.
    Racing->Meanwhile = [&] {
        Theirs->ApprovePayroll(feb.Id, QStringLiteral("ewa"));
        before = Dump();
    };
    ExpectErrorMessage<EPayrollError>([&] { Mine->SaveItem(edited, added); }, ApprovedListMessage(feb));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(Dump(), before);
}

// A bonus typed on an item of a list approved at the same moment: either the
// approval counts it or the save is refused - never an approved item that
// lists a 300 zł bonus its gross and net leave out.
TEST_F(PayrollWriteLock, BonusOnAnItemIsCountedByTheApprovalOrRefused)
{
    ApprovedJanuaryDraftFebruary();
    const TPayrollItem read = ItemOf(Feb, Contract);
    TPayrollItem edited = read;
    TPayComponent bonus = NewPayComponent(pckBonus, M("300"));
    bonus.Name = QStringLiteral("Premia");
    edited.Components.append(bonus);

    QString refusal;
    const bool approvedFirst = RaceWithApproval(Feb.Id, [&] { Mine->SaveItem(edited, read); }, refusal);
    const TPayrollItem stored = ItemOf(Feb, Contract);
    if (approvedFirst) {
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_EQ(stored.Components.size(), read.Components.size());
    } else {
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(stored.Gross, M("6300"));
    }
    ExpectApprovedItemsWhole(Feb);
}

// Adding employees and deleting an item of a list approved at the same
// moment: the approved list keeps exactly the items its approval counted.
TEST_F(PayrollWriteLock, ItemsAddedOrDeletedNeverChangeAnApprovedList)
{
    ApprovedJanuaryDraftFebruary();
    const qint32 other = AddEmployee(QStringLiteral("Nowak"));
    const TEmploymentContract second = Hire("5000", other);
    const TPayroll jan = Payroll->GetPayrolls(CompanyId, QDate(2025, 1, 1), QDate(2025, 1, 31)).first();
    Payroll->UnapprovePayroll(jan.Id, QStringLiteral("kadry"));
    Payroll->AddItem(jan.Id, second.Id, QStringLiteral("kadry"));
    Payroll->ApprovePayroll(jan.Id, QStringLiteral("kadry"));

    QString refusal;
    bool approvedFirst = RaceWithApproval(Feb.Id, [&] { Mine->AddEmployees(Feb.Id); }, refusal);
    qsizetype onList = Payroll->GetItems(Feb.Id).size();
    EXPECT_EQ(onList, approvedFirst ? 1 : 2) << refusal.toStdString();
    ExpectApprovedItemsWhole(Feb);

    // The list with both persons as a draft again; one item deleted while
    // the list is approved.
    Payroll->UnapprovePayroll(Feb.Id, QStringLiteral("kadry"));
    if (onList == 1)
        Payroll->AddEmployees(Feb.Id);
    const qint32 secondItem = ItemOf(Feb, second).Id;
    refusal.clear();
    approvedFirst = RaceWithApproval(Feb.Id, [&] { Mine->DeleteItem(secondItem); }, refusal);
    onList = Payroll->GetItems(Feb.Id).size();
    EXPECT_EQ(onList, approvedFirst ? 2 : 1) << refusal.toStdString();
    if (approvedFirst) {
        EXPECT_EQ(refusal, ApprovedListMessage(Feb));
    }
    ExpectApprovedItemsWhole(Feb);
}

// An absence saved while the list of its month is approved: the approved
// item pays the absence, or the absence is refused and not stored.
TEST_F(PayrollWriteLock, AbsenceIsPaidByTheApprovedItemOrRefused)
{
    ApprovedJanuaryDraftFebruary();
    TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 2, 3), QDate(2025, 2, 7));
    QString refusal;
    const bool approvedFirst =
        RaceWithApproval(Feb.Id, [&] { Mine->SaveAbsence(sick, QStringLiteral("jan")); }, refusal);
    const TAbsences stored = Payroll->GetAbsences(CompanyId, Employee, QDate(), QDate());
    if (approvedFirst) {
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_TRUE(stored.isEmpty());
    } else {
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(stored.size(), 1);
        EXPECT_GT(ItemOf(Feb, Contract).SickPayDays, 0);
    }
    ExpectApprovedItemsWhole(Feb);
}
