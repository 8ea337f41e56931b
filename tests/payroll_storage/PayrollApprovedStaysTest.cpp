// What was approved stays what was approved. A change of a list's status
// changes the drafts (their sickness base, leave pay and leave equivalent
// count approved items only), and the drafts are read by the approved items
// of later months: an approval or a withdrawal that would change an approved
// item through them is refused. And the proof compares every stored figure,
// not only ZUS, tax, net and PPK: a write that changes an approved item's
// revenue while its tax stays is refused too. Each case runs with the
// narrowed proof (only the approved items a write can reach) and with the
// full one, which must refuse alike, and leaves the file as it was.
#include "payroll/storage/uPayrollBonusRepository.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <functional>

class PayrollApprovedStays;

namespace {

struct TStaysCase {
    const char* Name;
    // Fills the company and returns the write to refuse.
    std::function<void()> (PayrollApprovedStays::*Arrange)();
    // The approved list named in the refusal.
    const char* Refused;
};

struct TStaysParam {
    TStaysCase Case;
    bool Narrowed = true;
};

void PrintTo(const TStaysParam& p, std::ostream* os) { *os << p.Case.Name << (p.Narrowed ? "" : "FullProof"); }

}  // namespace

class PayrollApprovedStays : public TPayrollItemsTest, public testing::WithParamInterface<TStaysParam> {
public:
    const QString User = QStringLiteral("kadry");

    void JoinPpk(const char* employerExtra, qint32 person)
    {
        TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
        settings.Institution = QStringLiteral("Alfa TFI S.A.");
        settings.EmployerExtra = M(employerExtra);
        Payroll->SavePpkSettings(settings, User);
        TPpkMember member = NewPpkMember(CompanyId, person, QDate(2024, 1, 1));
        Payroll->SavePpkMember(member, User);
    }
    void AddBonus(const TPayroll& list, const TEmploymentContract& c, const char* amount)
    {
        TPayrollItem item = ItemOf(list, c);
        TPayComponent bonus = NewPayComponent(pckBonus, M(amount));
        bonus.Name = QStringLiteral("Premia kwartalna");
        item.Components.append(bonus);
        Payroll->SaveItem(item);
    }
    void AddAbsence(TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        TAbsence a = NewAbsence(CompanyId, Employee, kind, from, to);
        Payroll->SaveAbsence(a, User);
    }

    // 9,000.00 in PPK at 2 % with the employer's 1.5 % and 1.5 % extra,
    // income of the month after; a 6,000.00 bonus in March, leave in April;
    // January to June.
    QList<TPayroll> BonusBeforeLeave(TEmploymentContract& c)
    {
        JoinPpk("1.5", Employee);
        c = Hire("9000");
        const QList<TPayroll> lists = Months(2025, 1, 6);
        AddBonus(lists[2], c, "6000");
        AddAbsence(akLeave, QDate(2025, 4, 7), QDate(2025, 4, 11));
        return lists;
    }

    // May approved first: March's approval makes April's draft leave pay
    // count the bonus, and May reads April's employer PPK as its income.
    std::function<void()> ApprovalThroughTheLeavePayOfADraft()
    {
        TEmploymentContract c;
        const QList<TPayroll> lists = BonusBeforeLeave(c);
        Payroll->ApprovePayroll(lists[4].Id, User);
        return [this, lists] { Payroll->ApprovePayroll(lists[2].Id, User); };
    }
    // 30,000.00 a month, sick in February 2026, May 2026 approved: an extra
    // December list approved puts December into February's sickness base,
    // and May crosses the 120,000 threshold on February's pay.
    std::function<void()> ApprovalThroughTheSicknessBaseAcrossTheYearEnd()
    {
        const TEmploymentContract c = Hire("30000");
        // December's salary stands on the extra list paid 20.12, made before
        // the month's own list, which then carries no second salary of it.
        QList<TPayroll> lists = Months(2025, 3, 11);
        const TPayroll extra = List(2025, 12, QDate(2025, 12, 20));
        Payroll->AddEmployees(extra.Id);
        EXPECT_EQ(ItemOf(extra, c).Gross, M("30000"));
        lists += Months(2025, 12, 12) + Months(2026, 1, 5);
        AddAbsence(akSickness, QDate(2026, 2, 9), QDate(2026, 2, 20));
        Payroll->ApprovePayroll(lists.last().Id, User);
        return [this, extra] { Payroll->ApprovePayroll(extra.Id, User); };
    }
    // January, February, March and May approved in order: withdrawing March
    // takes the bonus out of April's leave pay, which May reads.
    std::function<void()> WithdrawalThroughTheLeavePayOfADraft()
    {
        TEmploymentContract c;
        const QList<TPayroll> lists = BonusBeforeLeave(c);
        for (int n : {0, 1, 2, 4})
            Payroll->ApprovePayroll(lists[n].Id, User);
        return [this, lists] { Payroll->UnapprovePayroll(lists[2].Id, User); };
    }
    // Under 26 (tax 0 by the youth relief) at 4,666.00 in PPK: September,
    // approved, has July's employer PPK paid on 10 August as income. July
    // paid on 31 July would move it to August: September's revenue and PPK
    // income change, its tax does not.
    std::function<void()> RevenueWithTheSameTax()
    {
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = :d WHERE id = :id"),
                    {{QStringLiteral("d"), QDate(2001, 3, 1)}, {QStringLiteral("id"), Employee}});
        JoinPpk("1.5", Employee);
        const TEmploymentContract c = Hire("4666");
        TPayroll july = List(2025, 7, QDate(2025, 8, 10));
        Payroll->AddEmployees(july.Id);
        const TPayroll september = List(2025, 9, QDate(2025, 9, 30));
        Payroll->AddEmployees(september.Id);
        Payroll->ApprovePayroll(september.Id, User);
        const TPayrollItem approved = ItemOf(september, c);
        EXPECT_EQ(approved.Tax, Currency());
        EXPECT_EQ(approved.PpkIncome, M("139.98"));
        EXPECT_EQ(approved.TaxRevenue, M("4805.98"));
        EXPECT_TRUE(Payroll->FindPayroll(july.Id, july));
        return [this, july]() mutable {
            july.PaymentDate = QDate(2025, 7, 31);
            Payroll->SavePayroll(july, User);
        };
    }
};

TEST_P(PayrollApprovedStays, AWriteThatWouldChangeAnApprovedItemIsRefusedAndLeavesTheFile)
{
    Payroll->SetCalcReadsKept(GetParam().Narrowed);
    const std::function<void()> write = (this->*GetParam().Case.Arrange)();
    ASSERT_FALSE(HasFailure());
    const QString before = Sqlite3(QStringLiteral(".dump"));
    ExpectErrorMessage<EPayrollError>(
        write, Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac %1 (składki lub zaliczka pracownika, wpłaty PPK "
                 "albo potrącenia) - najpierw cofnij zatwierdzenie listy %1.")
                   .arg(QString::fromLatin1(GetParam().Case.Refused)));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);
}

namespace {

const TStaysCase StaysCases[] = {
    {"ApprovalThroughLeavePay", &PayrollApprovedStays::ApprovalThroughTheLeavePayOfADraft, "LP/5/2025"},
    {"ApprovalThroughSicknessBase", &PayrollApprovedStays::ApprovalThroughTheSicknessBaseAcrossTheYearEnd,
     "LP/5/2026"},
    {"WithdrawalThroughLeavePay", &PayrollApprovedStays::WithdrawalThroughTheLeavePayOfADraft, "LP/5/2025"},
    {"RevenueWithTheSameTax", &PayrollApprovedStays::RevenueWithTheSameTax, "LP/2/2025"},
};

std::vector<TStaysParam> StaysParams()
{
    std::vector<TStaysParam> params;
    for (const TStaysCase& c : StaysCases)
        for (bool narrowed : {true, false})
            params.push_back({c, narrowed});
    return params;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Writes, PayrollApprovedStays, testing::ValuesIn(StaysParams()),
                         [](const testing::TestParamInfo<TStaysParam>& info) {
                             return std::string(info.param.Case.Name) + (info.param.Narrowed ? "" : "FullProof");
                         });

// The status changes that reach no approved item go through, and the drafts
// follow them: with March approved April's leave pay counts the bonus, and
// without it no longer does.
TEST_F(PayrollApprovedStays, StatusChangesOutOfReachGoThroughAndTheDraftsFollow)
{
    TEmploymentContract c;
    const QList<TPayroll> lists = BonusBeforeLeave(c);
    const Currency plain = ItemOf(lists[3], c).Gross;
    ASSERT_NO_THROW(Payroll->ApprovePayroll(lists[2].Id, User));
    const Currency withBonus = ItemOf(lists[3], c).Gross;
    EXPECT_GT(withBonus, plain);
    ASSERT_NO_THROW(Payroll->UnapprovePayroll(lists[2].Id, User));
    EXPECT_EQ(ItemOf(lists[3], c).Gross, plain);
    ASSERT_NO_THROW(Payroll->ApprovePayroll(lists[2].Id, User));
    ASSERT_NO_THROW(Payroll->ApprovePayroll(lists[3].Id, User));
    EXPECT_EQ(ItemOf(lists[3], c).Gross, withBonus);
    // May reads the approved April as it stands.
    ASSERT_NO_THROW(Payroll->ApprovePayroll(lists[4].Id, User));
    ASSERT_NO_THROW(Payroll->RecalculatePayroll(lists[5].Id));
}
