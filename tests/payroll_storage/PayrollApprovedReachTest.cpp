// A write that only recalculates draft items (an approval, the recalculation
// of a list), adds items, or changes PPK settings from a day, calculates
// before and after only the approved items it can reach. Every approved item
// it does change must still be found: through the year's pension-base limit,
// the 32 % threshold, the employer's PPK of the month before, the sick pay of
// a draft between them (priced from the sickness benefit base), deductions
// across the year end, or the month's PPK base of an item paid earlier than
// the write's.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <functional>

class PayrollApprovedReach;

namespace {

QString FrozenMessage(const char* number)
{
    return Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac %1 (składki lub zaliczka pracownika, wpłaty PPK albo "
             "potrącenia) - najpierw cofnij zatwierdzenie listy %1.")
        .arg(QString::fromLatin1(number));
}

struct TReachCase {
    const char* Name;
    // Fills the company and returns the write to refuse.
    std::function<void()> (PayrollApprovedReach::*Arrange)();
    // The approved list named in the refusal.
    const char* Refused;
};

void PrintTo(const TReachCase& c, std::ostream* os) { *os << c.Name; }

}  // namespace

class PayrollApprovedReach : public TPayrollItemsTest, public testing::WithParamInterface<TReachCase> {
public:
    const QString User = QStringLiteral("kadry");

    void Approve(const QList<TPayroll>& lists, int from, int to)
    {
        for (int n = from; n <= to; ++n)
            Payroll->ApprovePayroll(lists[n].Id, User);
    }
    // A stored figure of the item made stale behind the repository's back.
    void Spoil(const TPayroll& list, const TEmploymentContract& c, const char* column, const char* value)
    {
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET %1 = %2 WHERE id = %3")
                        .arg(QLatin1String(column), QLatin1String(value))
                        .arg(ItemOf(list, c).Id));
    }
    void JoinPpk(const char* basicRate)
    {
        TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
        settings.Institution = QStringLiteral("Alfa TFI S.A.");
        Payroll->SavePpkSettings(settings, User);
        TPpkMember member = NewPpkMember(CompanyId, Employee, QDate(2024, 1, 1));
        member.EmployeeBasic = M(basicRate);
        Payroll->SavePpkMember(member, User);
    }

    // 30,000 a month: September's pension base is cut at the limit by as
    // much as January to August paid before it; January's base stale.
    std::function<void()> ThroughTheAnnualLimit()
    {
        const TEmploymentContract c = Hire("30000");
        const QList<TPayroll> lists = Months(2025, 1, 11);
        Approve(lists, 1, 9);
        Spoil(lists[0], c, "podstawa_emerytalna", "0");
        return [this, lists] { Payroll->ApprovePayroll(lists[10].Id, User); };
    }
    // May passes the 32 % threshold by January to April; January's tax base stale.
    std::function<void()> ThroughTheTaxThreshold()
    {
        const TEmploymentContract c = Hire("30000");
        const QList<TPayroll> lists = Months(2025, 1, 6);
        Approve(lists, 1, 4);
        Spoil(lists[0], c, "podstawa_podatku", "0");
        return [this, lists] { Payroll->RecalculatePayroll(lists[0].Id); };
    }
    // January's first pay takes December's employer contribution as income.
    std::function<void()> ThroughThePpkOfTheMonthBefore()
    {
        JoinPpk("2");
        const TEmploymentContract c = Hire("6000");
        const QList<TPayroll> lists = Months(2024, 12, 12) + Months(2025, 1, 1);
        Approve(lists, 1, 1);
        Spoil(lists[0], c, "ppk_pracodawca", "0");
        return [this, lists] { Payroll->ApprovePayroll(lists[0].Id, User); };
    }
    // January's sick pay is based on the approved pay before it, December's
    // social base stale; May's tax counts January's sick pay.
    std::function<void()> ThroughTheSicknessBase()
    {
        const TEmploymentContract c = Hire("30000");
        const QList<TPayroll> lists = Months(2024, 12, 12) + Months(2025, 1, 6);
        TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 1, 13), QDate(2025, 1, 17));
        Payroll->SaveAbsence(sick, User);
        Approve(lists, 0, 0);
        Approve(lists, 2, 5);
        Spoil(lists[0], c, "podstawa_spoleczna", "60000");
        return [this, lists] { Payroll->ApprovePayroll(lists[6].Id, User); };
    }
    // An enforcement of 1,500 at 900 a month: October and November take it
    // all, so January deducts nothing; November's deduction stale.
    std::function<void()> ThroughDeductionsAcrossTheYearEnd()
    {
        const TEmploymentContract c = Hire("6000");
        TDeductionTitle title = NewDeductionTitle(CompanyId, Employee, QDate(2024, 10, 1));
        title.Kind = dkEnforcement;
        title.Scope = dsBoth;
        title.Creditor = QStringLiteral("Komornik Jan Nowak");
        title.Reference = QStringLiteral("KM 12/24");
        title.Debt = M("1500");
        title.MonthlyAmount = M("900");
        Payroll->SaveDeduction(title, User);
        const QList<TPayroll> lists = Months(2024, 10, 11) + Months(2025, 1, 1);
        Approve(lists, 0, 0);
        Approve(lists, 2, 2);
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_potracenie SET kwota = 0 WHERE id_lista_plac_pozycja = %1")
                        .arg(ItemOf(lists[1], c).Id));
        return [this, lists] { Payroll->RecalculatePayroll(lists[1].Id); };
    }
    // The reduced PPK rate holds while the pay of the month stays within 1.2
    // of the minimum wage; the payment that passes it settles the month. A
    // list paid before the approved one of the 31st makes the approved item
    // that later payment (a list paid after it settles the month itself).
    std::function<void()> ThroughTheMonthsPpkBaseOfAnEarlierItem()
    {
        JoinPpk("0.5");
        const TEmploymentContract c = Hire("4666");
        const TPayroll first = List(2025, 1, QDate(2025, 1, 31));
        Payroll->AddEmployees(first.Id);
        Payroll->ApprovePayroll(first.Id, User);
        // The other list of the month holds no second salary; a bonus on it
        // takes the month over 1.2 × the minimum wage.
        const TPayroll second = List(2025, 1, QDate(2025, 1, 10));
        Payroll->AddEmployees(second.Id);
        return [this, second, c] {
            TPayrollItem item = ItemOf(second, c);
            TPayComponent bonus = NewPayComponent(pckBonus, M("1000"));
            bonus.Name = QStringLiteral("Premia");
            item.Components.append(bonus);
            Payroll->SaveItem(item);
        };
    }
    // New settings from February with an employer's additional rate reach
    // February's approved list, which no draft before it reaches.
    std::function<void()> ThroughPpkSettingsFromADay()
    {
        JoinPpk("2");
        Hire("6000");
        const QList<TPayroll> lists = Months(2025, 1, 3);
        Approve(lists, 0, 1);
        return [this] {
            TPpkSettings february = NewPpkSettings(CompanyId, QDate(2025, 2, 1));
            february.Institution = QStringLiteral("Alfa TFI S.A.");
            february.EmployerExtra = M("1.5");
            Payroll->SavePpkSettings(february, User);
        };
    }
};

TEST_P(PayrollApprovedReach, AWriteThatWouldChangeAnApprovedItemIsRefusedAndLeavesTheFile)
{
    const std::function<void()> write = (this->*GetParam().Arrange)();
    ASSERT_FALSE(HasFailure());
    const QString before = Sqlite3(QStringLiteral(".dump"));
    ExpectErrorMessage<EPayrollError>(write, FrozenMessage(GetParam().Refused));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, PayrollApprovedReach,
    testing::Values(TReachCase{"AnnualLimit", &PayrollApprovedReach::ThroughTheAnnualLimit, "LP/9/2025"},
                    TReachCase{"TaxThreshold", &PayrollApprovedReach::ThroughTheTaxThreshold, "LP/5/2025"},
                    TReachCase{"PpkOfTheMonthBefore", &PayrollApprovedReach::ThroughThePpkOfTheMonthBefore, "LP/1/2025"},
                    TReachCase{"SicknessBase", &PayrollApprovedReach::ThroughTheSicknessBase, "LP/5/2025"},
                    TReachCase{"DeductionsAcrossTheYearEnd", &PayrollApprovedReach::ThroughDeductionsAcrossTheYearEnd,
                               "LP/1/2025"},
                    TReachCase{"MonthsPpkBaseOfAnEarlierItem",
                               &PayrollApprovedReach::ThroughTheMonthsPpkBaseOfAnEarlierItem, "LP/1/2025"},
                    TReachCase{"PpkSettingsFromADay", &PayrollApprovedReach::ThroughPpkSettingsFromADay, "LP/2/2025"}),
    [](const testing::TestParamInfo<TReachCase>& info) { return std::string(info.param.Name); });

// Out of reach, the same kinds of write go through and the drafts take the
// new figures: settings from March, or changed only in their notes, and an
// approval with every earlier list approved.
TEST_F(PayrollApprovedReach, WritesOutOfReachOfTheApprovedListsGoThrough)
{
    JoinPpk("2");
    const TEmploymentContract c = Hire("6000");
    const QList<TPayroll> lists = Months(2025, 1, 3);
    Approve(lists, 0, 1);
    TPpkSettings march = NewPpkSettings(CompanyId, QDate(2025, 3, 1));
    march.Institution = QStringLiteral("Alfa TFI S.A.");
    march.EmployerExtra = M("1.5");
    ASSERT_NO_THROW(Payroll->SavePpkSettings(march, User));
    EXPECT_EQ(ItemOf(lists[2], c).PpkEmployerExtra, M("90"));
    EXPECT_EQ(ItemOf(lists[1], c).PpkEmployerExtra, Currency());

    march.Notes = QStringLiteral("Umowa aneksowana");
    ASSERT_NO_THROW(Payroll->SavePpkSettings(march, User));
    ASSERT_NO_THROW(Payroll->ApprovePayroll(lists[2].Id, User));
    TPayroll stored;
    ASSERT_TRUE(Payroll->FindPayroll(lists[2].Id, stored));
    EXPECT_EQ(stored.Status, prsApproved);
}
