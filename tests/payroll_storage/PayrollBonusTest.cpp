// Bonus types and grants on a real SQLite file: unique names, grants paid on
// the items of payroll lists, the pay state, groups saved all or none, the
// checks of the list a grant is paid on and the sickness-base flag of the
// components.
#include "payroll/storage/uPayrollBonusRepository.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {

// Runs bonus types and grants through the bonus repository and checks what reaches the items of
// the payroll lists. A test hires people, opens lists and fills them, saves a type and then a
// grant. Saving, moving or deleting a grant recalculates the draft items it touches, so the tests
// read the result from the components of an item right after the call, with no recalculation of
// their own. The pay state of a grant is read the other way, from the components that carry its
// id. The bonus repository works on the fixture's payroll repository, so both see the same lists
// and contracts.
class PayrollBonus : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // next line could use a payroll repository that was never built.
        if (HasFatalFailure())
            return;
        Bonuses = std::make_unique<TPayrollBonusRepository>(Payroll.get());
    }

    void TearDown() override
    {
        // The bonus repository was built on a raw pointer to the payroll repository, so it goes
        // before the base fixture is torn down.
        Bonuses.reset();
        TPayrollItemsTest::TearDown();
    }

    // The save writes the new id into t, and the returned copy carries it; Quarter needs that id.
    // The default flags give a type reduced for sickness and subject to ZUS, which together with a
    // period puts its grants in the sickness base.
    TBonusType SaveType(const QString& name, TBonusPeriod period, TBonusMethod method, const char* value,
                        bool reduced = true, bool zus = true)
    {
        TBonusType t = NewBonusType(CompanyId);
        t.Name = name;
        t.Period = period;
        t.Method = method;
        t.Value = M(value);
        t.ReducedForSickness = reduced;
        t.Zus = zus;
        t.Pit = true;
        t.Active = true;
        Bonuses->SaveBonusType(t, QStringLiteral("kadry"));
        return t;
    }

    // The fixture's employee at 6,000 zł on the March 2025 draft list, and a
    // quarterly bonus type of 10 %.
    struct TMarchWithType {
        // Tests unpack this struct by position as [c, march, type], so a change in the order of
        // the fields changes what those names mean.
        TEmploymentContract Contract;
        TPayroll March;
        TBonusType Type;
    };
    TMarchWithType MarchWithQuarterlyType()
    {
        TMarchWithType m;
        m.Contract = Hire("6000");
        m.March = List(2025, 3);
        // The March item exists before any grant, so a later grant has to reach it through the
        // recalculation made by its own save.
        Payroll->AddEmployees(m.March.Id);
        m.Type = SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmPercent, "10");
        return m;
    }

    // A grant for the first quarter of 2025 paid in March.
    TBonusGrant Quarter(const TBonusType& type, qint32 personId, qint32 payrollId = 0)
    {
        TBonusGrant g = NewBonusGrant(CompanyId, type.Id, personId);
        g.ForFrom = QDate(2025, 1, 1);
        g.ForTo = QDate(2025, 3, 31);
        g.PayYear = 2025;
        g.PayMonth = 3;
        // With 0 the grant is tied to no list and goes by PayYear and PayMonth. With a list given,
        // the save replaces the month by that of the list.
        g.PayrollId = payrollId;
        return g;
    }

    // Copies the matching components in their order on the item, so the result does not depend on
    // how long the item passed in lives.
    static QList<TPayComponent> OfKind(const TPayrollItem& item, TPayComponentKind kind)
    {
        QList<TPayComponent> list;
        for (const TPayComponent& c : item.Components)
            if (c.Kind == kind)
                list << c;
        return list;
    }

    // Counts the rows of the table itself, past the repository and for all companies, so a row
    // left by a failed save would show.
    int GrantCount() { return ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM premia"))); }

    std::unique_ptr<TPayrollBonusRepository> Bonuses;
};

TEST_F(PayrollBonus, TypeNamesAreUniqueWithTheCaseOfLatinLettersAside)
{
    SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmPercent, "10");
    TBonusType again = NewBonusType(CompanyId);
    // Differs from the saved name by outer spaces and letter case only. The message quotes it
    // without the spaces but in the case typed, so the name is trimmed before it is compared.
    again.Name = QStringLiteral("  premia KWARTALNA ");
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveBonusType(again, QStringLiteral("kadry")); },
                                      Q("Rodzaj premii „premia KWARTALNA” już jest - popraw go zamiast dodawać nowy."));

    // Polish letters count as they are written.
    SaveType(Q("Świąteczna"), bnpNone, bmAmount, "300");
    // Ś and ś are not folded together, so this second name is accepted and gets an id of its own.
    const TBonusType lower = SaveType(Q("świąteczna"), bnpNone, bmAmount, "300");
    EXPECT_NE(lower.Id, 0);

    const TBonusTypes types = Bonuses->GetBonusTypes(CompanyId, false);
    // One quarterly type and two spelled with Ś and ś; the refused duplicate left no row.
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].Name, QStringLiteral("Premia kwartalna"));
    EXPECT_EQ(types[0].Version, 0);
    EXPECT_TRUE(types[0].ReducedForSickness);
    EXPECT_EQ(types[0].Period, bnpQuarterly);
    EXPECT_EQ(types[0].Value, M("10"));
}

TEST_F(PayrollBonus, QuarterlyGrantIsPaidOnTheMarchItemAndShowsItsPayState)
{
    const auto [c, march, type] = MarchWithQuarterlyType();

    TBonusGrant grant = Quarter(type, Employee);
    // 10 % of 6,000 is 600 a month, and the quarter has three months: 3 x 600 = 1,800. The amount
    // is known before the grant is saved.
    EXPECT_EQ(Bonuses->GrantAmount(grant), M("1800.00"));
    // The spaces around the user name are there to show that the save trims it before it is kept
    // in CreatedBy.
    Bonuses->SaveBonusGrant(grant, QStringLiteral(" kadry "));
    EXPECT_EQ(grant.CreatedBy, QStringLiteral("kadry"));

    // The draft item was recalculated in the save's transaction.
    const TPayrollItem item = ItemOf(march, c);
    const QList<TPayComponent> paid = OfKind(item, pckBonusGrant);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, M("1800.00"));
    // The name is put together from the name of the type and the period of the grant: January to
    // March 2025 reads as the first quarter.
    EXPECT_EQ(paid[0].Name, Q("Premia kwartalna za I kwartał 2025"));
    EXPECT_EQ(paid[0].SourceId, grant.Id);
    EXPECT_EQ(paid[0].BonusPeriod, bnpQuarterly);
    EXPECT_EQ(paid[0].ForFrom, QDate(2025, 1, 1));
    EXPECT_EQ(paid[0].ForTo, QDate(2025, 3, 31));
    EXPECT_TRUE(paid[0].SicknessBase);
    // The pay of 6,000 and the bonus of 1,800.
    EXPECT_EQ(item.Gross, M("7800.00"));
    // Looks at the stored row itself: kind 15 is the bonus grant, the amount is kept as plain
    // 1800, and id_zrodla holds the id of the grant, which is the link the pay state is read by.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT kwota || ' ' || id_zrodla FROM lista_plac_skladnik WHERE rodzaj = 15")),
              QStringLiteral("1800 %1").arg(grant.Id));

    TBonusGrant read;
    // The paid amount and the list number come from the component on the March item; the grant was
    // saved without a list.
    ASSERT_TRUE(Bonuses->FindBonusGrant(grant.Id, read));
    EXPECT_EQ(read.PaidAmount, M("1800.00"));
    EXPECT_EQ(read.PayrollNumber, march.Number);
    EXPECT_FALSE(read.Approved);
    EXPECT_EQ(read.TypeName, QStringLiteral("Premia kwartalna"));

    // Approved, the grant can be neither changed nor deleted.
    Payroll->ApprovePayroll(march.Id, QStringLiteral("ewa"));
    const QString frozen = Q("Premia jest na zatwierdzonej liście płac %1 - najpierw cofnij zatwierdzenie listy.")
                               .arg(march.Number);
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->DeleteBonusGrant(grant.Id); }, frozen);
    // Only the notes change, which would move no money, and the save is refused all the same.
    read.Notes = QStringLiteral("zmiana");
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveBonusGrant(read, QStringLiteral("kadry")); }, frozen);
    // A type with grants cannot be deleted, as the grants refer to it; the message offers marking
    // it inactive instead.
    ExpectErrorMessage<EPayrollError>(
        [&] { Bonuses->DeleteBonusType(type.Id); },
        Q("Rodzaj premii „Premia kwartalna” ma przyznane premie - usuń je albo oznacz rodzaj jako nieaktywny."));
}

// The company's grants of more persons than a read by person takes come
// with the pay state of their own components on the company's own lists: a
// component of another company's list naming the same grant counts nothing.
TEST_F(PayrollBonus, PayStateOfTheWholeCompanysGrantsComesFromItsOwnLists)
{
    const auto [c, march, type] = MarchWithQuarterlyType();
    TBonusGrant paid = Quarter(type, Employee);
    Bonuses->SaveBonusGrant(paid, QStringLiteral("kadry"));
    QList<qint32> unpaid;
    // Sixty persons and the fixture's employee make the 61 grants read below.
    for (int n = 0; n < 60; ++n) {
        TBonusGrant g = Quarter(type, AddEmployee(QStringLiteral("Osoba%1").arg(n)));
        // The amount is given outright, since these persons get no contract here. They have no
        // item on the March list either, so their grants stay unpaid.
        g.Amount = M("100");
        Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));
        unpaid.append(g.Id);
    }
    // Returns the id of the other company's list, which the next statement uses to find its item.
    // The component it adds names the paid grant.
    const qint32 foreign = AddComponentOfAnotherCompany(TPayComponentKindHelper::Code(pckBonusGrant), paid.Id, c.Id, Employee);
    // Puts a second component on the foreign list, this time for a grant that was never paid. If
    // lists of other companies counted, that grant would show 999 and a list number, and the paid
    // one would show more than its 1,800.
    Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, id_zrodla) "
                               "SELECT id, 15, 'Inna firma', 999, :g FROM lista_plac_pozycja WHERE id_lista_plac = :l"),
                {{QStringLiteral("g"), unpaid.first()}, {QStringLiteral("l"), foreign}});

    const TBonusGrants grants = Bonuses->GetBonusGrants(CompanyId, 0, 0);
    ASSERT_EQ(grants.size(), 61);
    for (const TBonusGrant& g : grants) {
        if (g.Id == paid.Id) {
            EXPECT_EQ(g.PaidAmount, M("1800.00"));
            EXPECT_EQ(g.PayrollNumber, march.Number);
            EXPECT_FALSE(g.Approved);
        } else {
            // An unpaid grant reads as a zero amount with an empty list number, not as an error.
            EXPECT_EQ(g.PaidAmount, Currency()) << g.PersonName.toStdString();
            EXPECT_TRUE(g.PayrollNumber.isEmpty()) << g.PersonName.toStdString();
        }
    }
}

// A grant paid on two lists (a part on one, the rest on a later one) shows
// the list of its latest payment, whatever order the rows come in: the list
// paid later is shown whether its component was stored first or last.
TEST_F(PayrollBonus, AGrantPaidOnTwoListsShowsTheListOfItsLatestPayment)
{
    const auto [c, march, type] = MarchWithQuarterlyType();
    TBonusGrant grant = Quarter(type, Employee);
    Bonuses->SaveBonusGrant(grant, QStringLiteral("kadry"));
    // A February list paid on 10 March; the employee's item on it receives the second part of the
    // grant.
    const TPayroll other = List(2025, 2, QDate(2025, 3, 10));
    Payroll->AddEmployees(other.Id);
    // The second list's part, stored after the March one.
    Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, id_zrodla) "
                               "SELECT id, 15, 'Premia - część', 200, :g FROM lista_plac_pozycja WHERE id_lista_plac = :l"),
                {{QStringLiteral("g"), grant.Id}, {QStringLiteral("l"), other.Id}});
    // Changes the payment day by SQL, past the repository, so the items and the inserted part stay
    // as they are.
    const auto paidOn = [&](const TPayroll& list, const QDate& day) {
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac SET data_wyplaty = :d WHERE id = :l"),
                    {{QStringLiteral("d"), day}, {QStringLiteral("l"), list.Id}});
    };
    struct TCase {
        const char* Name;
        QDate MarchPaid, OtherPaid;
        QString Shown;
    };
    // The expected list follows from the two payment days alone in the first two cases; in the
    // third the days are equal and the higher list id decides.
    const TCase cases[] = {
        {"the list stored first is paid later", QDate(2025, 4, 10), QDate(2025, 3, 10), march.Number},
        {"the list stored last is paid later", QDate(2025, 4, 10), QDate(2025, 4, 30), other.Number},
        // On the same day the later list counts.
        {"both paid on one day", QDate(2025, 4, 10), QDate(2025, 4, 10),
         other.Id > march.Id ? other.Number : march.Number},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Both days are set in each round, so no case depends on what the one before it left
        // behind.
        paidOn(march, k.MarchPaid);
        paidOn(other, k.OtherPaid);
        TBonusGrant read;
        ASSERT_TRUE(Bonuses->FindBonusGrant(grant.Id, read));
        // 1,800 on the March list and 200 on the other. The sum is the same in each case; only the
        // list shown changes.
        EXPECT_EQ(read.PaidAmount, M("2000.00"));
        EXPECT_EQ(read.PayrollNumber, k.Shown);
        // The company's whole list reads the same.
        const TBonusGrants all = Bonuses->GetBonusGrants(CompanyId, 0, 0);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].PayrollNumber, k.Shown);
        EXPECT_EQ(all[0].PaidAmount, M("2000.00"));
    }
}

TEST_F(PayrollBonus, GrantOnAChosenListIsPaidThereOnlyAndTakesItsMonth)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll march = List(2025, 3);
    const TPayroll extra = List(2025, 4);
    Payroll->AddEmployees(march.Id);
    Payroll->AddEmployees(extra.Id);
    const TBonusType type = SaveType(QStringLiteral("Uznaniowa"), bnpNone, bmAmount, "500", false);

    // Quarter asks for March while the chosen list is for April, so the two disagree until the
    // save takes the month of the list.
    TBonusGrant g = Quarter(type, Employee, extra.Id);
    Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));
    EXPECT_EQ(g.PayMonth, 4);
    EXPECT_TRUE(OfKind(ItemOf(march, c), pckBonusGrant).isEmpty());
    const QList<TPayComponent> paid = OfKind(ItemOf(extra, c), pckBonusGrant);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, M("500.00"));
    // A one-off bonus never enters the sickness base.
    EXPECT_FALSE(paid[0].SicknessBase);

    // Its list deleted, the grant falls to the first item of its month.
    const TPayroll april = List(2025, 4);
    Payroll->AddEmployees(april.Id);
    // As long as the grant is tied to the extra list, a second April list for the same contract
    // does not pay it again.
    EXPECT_TRUE(OfKind(ItemOf(april, c), pckBonusGrant).isEmpty());
    // Nothing else is called before the next check, so deleting the list also recalculates the
    // remaining April item, which takes the grant over.
    Payroll->DeletePayroll(extra.Id);
    EXPECT_EQ(OfKind(ItemOf(april, c), pckBonusGrant).size(), 1);

    // Deleting the grant recalculates the draft item that paid it, and the component goes with it.
    Bonuses->DeleteBonusGrant(g.Id);
    EXPECT_TRUE(OfKind(ItemOf(april, c), pckBonusGrant).isEmpty());
}

TEST_F(PayrollBonus, SicknessBaseOnlyForAPeriodicTypeReducedForSicknessAndSubjectToZus)
{
    const TEmploymentContract c = Hire("6000");
    struct Row {
        const char* Name;
        TBonusPeriod Period;
        bool Reduced;
        bool Zus;
        bool SicknessBase;
    } rows[] = {
        {"kwartalna zmniejszana", bnpQuarterly, true, true, true},
        {"miesięczna zmniejszana", bnpMonthly, true, true, true},
        {"roczna zmniejszana", bnpAnnual, true, true, true},
        {"jednorazowa zmniejszana", bnpNone, true, true, false},
        {"miesięczna pełna", bnpMonthly, false, true, false},
        {"miesięczna bez ZUS", bnpMonthly, true, false, false},
    };
    // Saves one grant per row, all for the same person and month. The checks below match
    // components to rows by index, so they rely on the components coming in the order of saving.
    for (const Row& r : rows) {
        const TBonusType type = SaveType(Q(r.Name), r.Period, bmAmount, "100", r.Reduced, r.Zus);
        TBonusGrant g = Quarter(type, Employee);
        Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));
    }
    TPayrollItem item;
    // The item exists only in memory and belongs to no list, so what it gets can come only from
    // grants matched by year and month: March 2025, as set by Quarter.
    item.PayrollId = 0;
    item.Year = 2025;
    item.Month = 3;
    item.PaymentDate = QDate(2025, 3, 31);
    const TPayComponents components = BonusComponents(*Payroll, item, c, true, {});
    ASSERT_EQ(components.size(), int(std::size(rows)));
    for (int i = 0; i < components.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        // The first three rows differ only in period and all count. Each of the others lacks one
        // condition: the period, the reduction for sickness or ZUS.
        EXPECT_EQ(components[i].SicknessBase, rows[i].SicknessBase);
        EXPECT_EQ(components[i].Zus, rows[i].Zus);
    }
    // Without the month's flag only grants tied to the item's list count.
    EXPECT_TRUE(BonusComponents(*Payroll, item, c, false, {}).isEmpty());
}

TEST_F(PayrollBonus, OnlyTheContractWithTheLowerIdCarriesTheBonuses)
{
    const TEmploymentContract first = Hire("6000");
    // The same person's second contract. Both get an item on the March list, and a grant names a
    // person, not a contract, so without a rule for choosing one the 900 could be paid twice.
    const TEmploymentContract second = Hire("2000");
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    const TBonusType type = SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmAmount, "900");
    TBonusGrant g = Quarter(type, Employee);
    Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));
    EXPECT_EQ(OfKind(ItemOf(march, first), pckBonusGrant).size(), 1);
    EXPECT_TRUE(OfKind(ItemOf(march, second), pckBonusGrant).isEmpty());
}

TEST_F(PayrollBonus, GroupWithTheThirdPersonBlockedSavesNone)
{
    Hire("6000");
    const qint32 second = AddEmployee(QStringLiteral("Nowicka"));
    Hire("6000", second);
    const qint32 third = AddEmployee(QStringLiteral("Zielińska"));
    const TEmploymentContract blocked = Hire("6000", third);
    const TPayroll march = List(2025, 3);
    // Only the third person's item is on the approved list, so the first two could be saved on
    // their own, as the second call below shows.
    Payroll->AddItem(march.Id, blocked.Id, QStringLiteral("kadry"));
    Payroll->ApprovePayroll(march.Id, QStringLiteral("ewa"));
    // Another draft list of the month does not open the way.
    List(2025, 3);

    const TBonusType type = SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmPercent, "10");
    ExpectErrorMessage<EPayrollError>(
        [&] { Bonuses->GrantToGroup(Quarter(type, 0), {Employee, second, third}, QStringLiteral("kadry")); },
        Q("Lista płac %1 za marzec 2025 z pracownikiem jest zatwierdzona - wskaż listę roboczą (np. listę premii) "
          "albo cofnij zatwierdzenie.")
            .arg(march.Number));
    // The person who is refused comes last, so no row may remain from the two before.
    EXPECT_EQ(GrantCount(), 0);

    // Returns the number of grants saved. Neither person has a March item yet, and that does not
    // stop a grant that goes by the month.
    EXPECT_EQ(Bonuses->GrantToGroup(Quarter(type, 0), {Employee, second}, QStringLiteral("kadry")), 2);
    const TBonusGrants grants = Bonuses->GetBonusGrants(CompanyId, 2025, 0);
    ASSERT_EQ(grants.size(), 2);
    EXPECT_EQ(grants[0].PersonName, QStringLiteral("Kowalska Anna"));
    EXPECT_EQ(grants[1].PersonName, QStringLiteral("Nowicka Anna"));
}

TEST_F(PayrollBonus, ListChecksAndWarningsBeforeSaving)
{
    const TEmploymentContract c = Hire("6000");
    const qint32 other = AddEmployee(QStringLiteral("Nowicka"));
    Hire("6000", other);
    const TPayroll bonusList = List(2025, 4);
    // Only the first person is put on the list; the second has a contract but no item there, which
    // is what the warning below depends on.
    Payroll->AddItem(bonusList.Id, c.Id, QStringLiteral("kadry"));
    const TBonusType type = SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmPercent, "10");

    EXPECT_TRUE(Bonuses->GrantWarnings(Quarter(type, Employee, bonusList.Id)).isEmpty());
    EXPECT_EQ(Bonuses->GrantWarnings(Quarter(type, other, bonusList.Id)),
              QStringList{Q("Premia nie zostanie wypłacona: wybrana lista płac nie zawiera umowy, z którą wypłacane "
                            "są premie.")});
    // No list is chosen, so there is none the person could be missing from and no warning is
    // given, although she has no item for the month.
    EXPECT_TRUE(Bonuses->GrantWarnings(Quarter(type, other, 0)).isEmpty());

    // No list has this id. The save stops at the missing list instead of falling back to the month
    // of the grant.
    TBonusGrant missing = Quarter(type, Employee, 9999);
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveBonusGrant(missing, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono listy płac do wypłaty - wybierz listę jeszcze raz."));
    Payroll->ApprovePayroll(bonusList.Id, QStringLiteral("ewa"));
    TBonusGrant onApproved = Quarter(type, Employee, bonusList.Id);
    ExpectErrorMessage<EPayrollError>(
        [&] { Bonuses->SaveBonusGrant(onApproved, QStringLiteral("kadry")); },
        Q("Lista płac %1 jest zatwierdzona - premię można wypłacić na liście roboczej.").arg(bonusList.Number));

    const qint32 stranger = AddPersonRow(QStringLiteral("Obca"), QStringLiteral("90010112345"),
                                         AddCompany(QStringLiteral("Beta"), QStringLiteral("5213003700")));
    // The company of the grant is the fixture's own while the person belongs to the other one; the
    // save compares the two.
    TBonusGrant foreign = Quarter(type, stranger);
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveBonusGrant(foreign, QStringLiteral("kadry")); },
                                      Q("Pracownik nie należy do firmy."));
}

TEST_F(PayrollBonus, StaleGrantAndMovedGrant)
{
    const TEmploymentContract c = Hire("6000");
    const qint32 other = AddEmployee(QStringLiteral("Nowicka"));
    const TEmploymentContract otherContract = Hire("6000", other);
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    const TBonusType type = SaveType(QStringLiteral("Premia kwartalna"), bnpQuarterly, bmAmount, "700");
    TBonusGrant g = Quarter(type, Employee);
    Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));

    // Copied after the first save and before the second, so it keeps the version that the next
    // save leaves behind.
    TBonusGrant stale = g;
    g.PersonId = other;
    // One save recalculates two items: the former person's item loses the component and the new
    // person's item gains it.
    Bonuses->SaveBonusGrant(g, QStringLiteral("ewa"));
    EXPECT_TRUE(OfKind(ItemOf(march, c), pckBonusGrant).isEmpty());
    EXPECT_EQ(OfKind(ItemOf(march, otherContract), pckBonusGrant).size(), 1);

    // The stored grant has moved on since the copy was taken, so the save is refused instead of
    // overwriting the newer person. The message names the user who saved last.
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Bonuses->SaveBonusGrant(stale, QStringLiteral("kadry")); },
        Q("Premię zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));
}

}  // namespace

// A contract ending with March and the next one starting in April, the March
// list paid on 10 April: the April contract, in force on the payment day, has
// no item on the March list, so the grant goes to the item the person has
// there. A person without any item on the list is warned before saving.
TEST_F(PayrollBonus, GrantLandsOnTheItemThePersonHasOnTheList)
{
    TEmploymentContract ended = MakeContract(QStringLiteral("UP/71/2020"), QDate(2020, 1, 1), 6000, Employee);
    ended.Kind = ekFixedTerm;
    ended.EndDate = QDate(2025, 3, 31);
    Payroll->SaveContract(ended, QStringLiteral("kadry"));
    const TEmploymentContract next = AddContract(QStringLiteral("UP/72/2025"), QDate(2025, 4, 1), 6000, Employee);
    const TPayroll march = List(2025, 3, QDate(2025, 4, 10));
    // Only the contract ending on 31 March gets an item; the one starting on 1 April does not
    // reach into the month of the list.
    EXPECT_EQ(Payroll->AddEmployees(march.Id), 1);

    const TBonusType type = SaveType(Q("Premia uznaniowa"), bnpNone, bmAmount, "300");
    TBonusGrant g = Quarter(type, Employee, march.Id);
    // No warning, as the person does have an item on the list, though it belongs to the contract
    // that ended before the payment day.
    EXPECT_TRUE(Bonuses->GrantWarnings(g).isEmpty());
    Bonuses->SaveBonusGrant(g, QStringLiteral("kadry"));
    const TPayrollItem item = ItemOf(march, ended);
    ASSERT_EQ(OfKind(item, pckBonusGrant).size(), 1);
    EXPECT_EQ(OfKind(item, pckBonusGrant).first().Amount, M("300"));
    EXPECT_EQ(item.Gross, M("6300"));
    // The save also brings the pay state in the caller's grant up to date, so it need not be read
    // again.
    EXPECT_EQ(g.PaidAmount, M("300"));

    // With both contracts on an April list, the one in force on the
    // payment day carries it, once.
    const TPayroll april = List(2025, 4);
    Payroll->AddItem(april.Id, next.Id, QStringLiteral("kadry"));
    TBonusGrant aprilGrant = Quarter(type, Employee, april.Id);
    Bonuses->SaveBonusGrant(aprilGrant, QStringLiteral("kadry"));
    EXPECT_EQ(OfKind(ItemOf(april, next), pckBonusGrant).size(), 1);

    // Hired after AddEmployees filled the March list, so this person has a contract but no item
    // there.
    const qint32 other = AddEmployee(QStringLiteral("Nowicka"));
    Hire("6000", other);
    EXPECT_EQ(Bonuses->GrantWarnings(Quarter(type, other, march.Id)),
              QStringList{Q("Premia nie zostanie wypłacona: wybrana lista płac nie zawiera umowy, z którą wypłacane "
                            "są premie.")});
}
