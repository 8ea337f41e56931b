// Seniority, jubilee right dates, earlier employment periods, awards and the
// forecast of awards coming due, on a real SQLite file.
#include "payroll/storage/uPayrollBonusRepository.h"
#include "base/uDateTexts.h"
#include "domain/uMoney.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <algorithm>
#include <map>

namespace {

// Adds a bonus repository to the payroll fixture, together with short helpers that store what
// seniority is counted from: contracts, earlier periods and the company's award thresholds. The
// tests store their data through these helpers and then ask Bonuses for dates, amounts or awards.
// Contracts are saved through Payroll and read back by Bonuses, so the two must work on the same
// database.
class PayrollJubilee : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check
        // Bonuses would be built on a repository that may not be there.
        if (HasFatalFailure())
            return;
        Bonuses = std::make_unique<TPayrollBonusRepository>(Payroll.get());
    }

    void TearDown() override
    {
        // Bonuses was built from the raw pointer held by Payroll, so it is released before the
        // base teardown runs and can't outlive the repository it points to.
        Bonuses.reset();
        TPayrollItemsTest::TearDown();
    }

    // Saves a contract of the person, open-ended unless an end date is given. The number takes the
    // fixture's running counter, shared with Hire, so one person can get several contracts without
    // a repeated number.
    TEmploymentContract Employ(qint32 personId, const QDate& from, const QDate& to = QDate(), const char* salary = "6000")
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/J").arg(++NextContract), from, 0, personId);
        c.MonthlySalary = M(salary);
        // An end date goes together with the fixed-term kind; without one the contract keeps what
        // MakeContract set.
        if (to.isValid()) {
            c.Kind = ekFixedTerm;
            c.EndDate = to;
        }
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // Stores a period worked for an earlier employer and returns it as the save left it, with its
    // Id and the cleaned employer name. Tests change that returned copy to try updates.
    TSeniorityPeriod Earlier(qint32 personId, const QDate& from, const QDate& to)
    {
        TSeniorityPeriod p;
        p.CompanyId = CompanyId;
        p.PersonId = personId;
        p.DateFrom = from;
        p.DateTo = to;
        // The spaces around the name are deliberate: callers check that the save trims them.
        p.Employer = QStringLiteral("  Huta Batory ");
        Bonuses->SaveSeniorityPeriod(p, QStringLiteral("kadry"));
        return p;
    }

    // Saves the whole set of thresholds of the company, each a number of years with the percent of
    // the base paid for it. The percent is given as text so that M reads it as an exact decimal.
    void Thresholds(std::initializer_list<std::pair<int, const char*>> list)
    {
        TJubileeThresholds t;
        for (const auto& [years, percent] : list)
            t.append({years, M(percent)});
        Bonuses->SaveJubileeThresholds(CompanyId, t, QStringLiteral("kadry"));
    }

    std::unique_ptr<TPayrollBonusRepository> Bonuses;
};

// The right date is the last day of the required years, not the day after. From 1 March 2005, 20
// years run to 28 February 2025; from 1 March 2004 they end on 29 February 2024. The same table
// checks the seniority on one fixed day, first by the reads of one person and then from the inputs
// of the whole company.
TEST_F(PayrollJubilee, RightDatesOfTheExamples)
{
    struct Span {
        QDate From, To;
    };
    // One person per row. An empty To in a contract means it is still running, and an empty
    // SeniorityStart means none is saved. In the third row the earlier period makes 3 years 2
    // months 10 days, which leaves 16 years 9 months 20 days: counted from 1 January 2010 they end
    // on 20 October 2026. In the fourth, 25 earlier years already cover the threshold, so the date
    // is the day before the contract begins.
    struct Row {
        const char* Name;
        QList<Span> Contracts;
        QList<Span> EarlierPeriods;
        QDate SeniorityStart;
        int Years;
        QDate Expected;
        TSeniority SeniorityOnToday;
    } rows[] = {
        {"20 lat od 1 marca: ostatni dzień lutego", {{QDate(2005, 3, 1), {}}}, {}, {}, 20, QDate(2025, 2, 28),
         NewSeniority(20, 0, 10)},
        {"w roku przestępnym 29 lutego", {{QDate(2004, 3, 1), {}}}, {}, {}, 20, QDate(2024, 2, 29),
         NewSeniority(21, 0, 10)},
        {"3 lata 2 mies. 10 dni przed początkiem", {{QDate(2010, 1, 1), {}}}, {{QDate(2000, 1, 1), QDate(2003, 3, 10)}},
         {}, 20, QDate(2026, 10, 20), NewSeniority(18, 4, 20)},
        {"staż wcześniejszy już pokrywa próg", {{QDate(2020, 1, 1), {}}}, {{QDate(1990, 1, 1), QDate(2014, 12, 31)}},
         {}, 20, QDate(2019, 12, 31), NewSeniority(30, 2, 10)},
        {"umowy 31 grudnia i 1 stycznia ciągłe", {{QDate(2001, 1, 1), QDate(2010, 12, 31)}, {QDate(2011, 1, 1), {}}},
         {}, {}, 20, QDate(2020, 12, 31), NewSeniority(24, 2, 10)},
        {"przerwa: od 2 stycznia, pierwsza umowa to staż wcześniejszy",
         {{QDate(2001, 1, 1), QDate(2010, 12, 31)}, {QDate(2011, 1, 2), {}}}, {}, {}, 20, QDate(2021, 1, 1),
         NewSeniority(24, 2, 9)},
        {"początek stażu 8 lat przed umową", {{QDate(2013, 6, 1), {}}}, {}, QDate(2005, 6, 1), 20, QDate(2025, 5, 31),
         NewSeniority(19, 9, 10)},
    };
    QList<qint32> persons;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const qint32 person = AddEmployee(Q(r.Name).left(20));
        persons.append(person);
        for (const Span& s : r.Contracts)
            Employ(person, s.From, s.To);
        for (const Span& s : r.EarlierPeriods)
            Earlier(person, s.From, s.To);
        if (r.SeniorityStart.isValid())
            Bonuses->SaveSeniorityStart(CompanyId, person, r.SeniorityStart, QStringLiteral("kadry"));
        // The day itself counts: from 1 March 2005 to 10 March 2025 is 20 years and 10 days. In
        // the row with a break, the one day missing between the contracts turns 10 days into 9.
        const QDate today(2025, 3, 10);
        EXPECT_EQ(Bonuses->JubileeRightDate(person, r.Years, today), r.Expected);
        EXPECT_EQ(Bonuses->Seniority(person, today), r.SeniorityOnToday);
    }
    // Read for the whole company at once (the window's list of employees),
    // every person's periods are those of the person's own reads.
    const QDate today(2025, 3, 10);
    const TPayrollBonusRepository::TSeniorityInputs company = Bonuses->CompanySeniorityInputs(CompanyId);
    // Persons were appended in the order of the rows, so one index serves both. The dates are
    // checked again here through the static functions, which work only from the periods handed to
    // them.
    for (qsizetype i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        const TPayrollBonusRepository::TEmploymentPeriods own = Bonuses->EmploymentPeriods(persons[i], today);
        const TPayrollBonusRepository::TEmploymentPeriods read =
            TPayrollBonusRepository::EmploymentPeriodsOf(company, persons[i], today);
        EXPECT_EQ(read.Starts, own.Starts);
        EXPECT_EQ(read.Ends, own.Ends);
        EXPECT_EQ(read.ContinuousStart, own.ContinuousStart);
        EXPECT_EQ(read.Employed, own.Employed);
        EXPECT_EQ(TPayrollBonusRepository::JubileeRightDateOf(read, rows[i].Years), rows[i].Expected);
        EXPECT_EQ(TPayrollBonusRepository::SeniorityOf(read, today), rows[i].SeniorityOnToday);
    }
    // The fixture's first person has no contract: no periods either way.
    EXPECT_TRUE(TPayrollBonusRepository::EmploymentPeriodsOf(company, Employee, today).Starts.isEmpty());
    // With no periods there is nothing to count from, and the answer is an invalid date rather
    // than some default day.
    EXPECT_FALSE(
        TPayrollBonusRepository::JubileeRightDateOf(TPayrollBonusRepository::EmploymentPeriodsOf(company, Employee, today), 20)
            .isValid());
}

// Follows one person's seniority as its sources change. The contract alone gives 5 years on 31
// August 2025, since both end days count, and the earlier period of 2010 to 2013 adds 3.
TEST_F(PayrollJubilee, SeniorityStartAndEarlierPeriods)
{
    const qint32 person = AddEmployee(QStringLiteral("Wrona"));
    Employ(person, QDate(2020, 9, 1));
    const QDate day(2025, 8, 31);
    EXPECT_EQ(Bonuses->Seniority(person, day), NewSeniority(5, 0, 0));
    // Three years exactly, and an overlapping period adds no day twice.
    const TSeniorityPeriod p = Earlier(person, QDate(2010, 9, 1), QDate(2013, 8, 31));
    EXPECT_EQ(p.Employer, QStringLiteral("Huta Batory"));
    Earlier(person, QDate(2012, 1, 1), QDate(2013, 8, 31));
    EXPECT_EQ(Bonuses->Seniority(person, day), NewSeniority(8, 0, 0));
    // Overlapping periods are both kept as entered; the shared days are dropped only when
    // seniority is counted.
    EXPECT_EQ(Bonuses->GetSeniorityPeriods(CompanyId, person).size(), 2);

    Bonuses->SaveSeniorityStart(CompanyId, person, QDate(2018, 9, 1), QStringLiteral("kadry"));
    EXPECT_EQ(Bonuses->GetSeniorityStart(person), QDate(2018, 9, 1));
    // The entered start replaces the contract's own beginning, while earlier periods are still
    // added: 1 September 2018 to 31 August 2025 is 7 years, and 3 more make 10.
    EXPECT_EQ(Bonuses->Seniority(person, day), NewSeniority(10, 0, 0));
    // An empty date takes the entered start away, and the count goes back to the contract's first
    // day.
    Bonuses->SaveSeniorityStart(CompanyId, person, QDate(), QStringLiteral("kadry"));
    EXPECT_FALSE(Bonuses->GetSeniorityStart(person).isValid());
    EXPECT_EQ(Bonuses->Seniority(person, day), NewSeniority(8, 0, 0));
}

// Each refusal is provoked by changing one thing in a valid period, either in the object or
// directly in the table behind the repository's back. The exact message shows which check stopped
// the save or the deletion.
TEST_F(PayrollJubilee, SeniorityPeriodSaveAndDeleteCheckTheRow)
{
    const qint32 person = AddEmployee(QStringLiteral("Wrona"));
    const qint32 other = AddEmployee(QStringLiteral("Sroka"));
    TSeniorityPeriod p = Earlier(person, QDate(2010, 9, 1), QDate(2013, 8, 31));

    // Saved over a period deleted meanwhile: refused, not a silent no-op.
    Db->ExecSQL(QStringLiteral("DELETE FROM staz_okres WHERE id = :id"), {{QStringLiteral("id"), p.Id}});
    p.Notes = QStringLiteral("poprawka");
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveSeniorityPeriod(p, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono okresu stażu - mógł zostać usunięty."));
    // The refused update must not fall back to inserting the row again.
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM staz_okres"))), 0);

    // Another person's period can't be taken over by an update.
    TSeniorityPeriod q = Earlier(person, QDate(2010, 9, 1), QDate(2013, 8, 31));
    q.PersonId = other;
    ExpectErrorMessage<EPayrollError>(
        [&] { Bonuses->SaveSeniorityPeriod(q, QStringLiteral("kadry")); },
        Q("Okres stażu należy do innego pracownika - zamknij okno i otwórz je ponownie."));

    // Nor may a period be written for a person of another company.
    const qint32 stranger = AddPersonRow(QStringLiteral("Obca"), QStringLiteral("90010112345"),
                                         AddCompany(QStringLiteral("Beta"), QStringLiteral("5213003700")));
    TSeniorityPeriod foreign = q;
    // Id 0 makes it a new period, so the check of the owner of an existing row doesn't apply and
    // the one on the person's company is reached.
    foreign.Id = 0;
    foreign.PersonId = stranger;
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveSeniorityPeriod(foreign, QStringLiteral("kadry")); },
                                      Q("Pracownik nie należy do firmy."));
    // A period whose person left the company is not deleted from this one.
    Db->ExecSQL(QStringLiteral("UPDATE staz_okres SET id_firma = 0 WHERE id = :id"), {{QStringLiteral("id"), q.Id}});
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->DeleteSeniorityPeriod(q.Id); }, Q("Nie znaleziono firmy (id 0)."));
    // The company is put back, because the deletions below have to pass the check that has just
    // refused.
    Db->ExecSQL(QStringLiteral("UPDATE staz_okres SET id_firma = :f WHERE id = :id"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("id"), q.Id}});
    Bonuses->DeleteSeniorityPeriod(q.Id);
    // Deleting a period that is already gone passes without an error, unlike saving one.
    Bonuses->DeleteSeniorityPeriod(q.Id);
    EXPECT_TRUE(Bonuses->GetSeniorityPeriods(CompanyId, 0).isEmpty());
}

// Follows an award from its amount to the pay component. The item is on the March list before the
// award is saved, so the save itself has to bring the component onto an existing item.
TEST_F(PayrollJubilee, AwardIsPaidOnceOnTheMonthsItem)
{
    const TEmploymentContract c = Employ(Employee, QDate(2005, 3, 1));
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);

    TJubileeAward a;
    a.CompanyId = CompanyId;
    a.PersonId = Employee;
    a.Years = 20;
    a.RightDate = QDate(2025, 2, 28);
    a.Percent = M("75");
    // The base is the contract's 6000 on the right date, and 75 percent of it gives 4500.
    a.BaseSalary = Bonuses->JubileeBaseOn(Employee, a.RightDate);
    a.Amount = JubileeAmount(a.BaseSalary, a.Percent);
    a.PayYear = 2025;
    a.PayMonth = 3;
    EXPECT_EQ(a.BaseSalary, M("6000.00"));
    Bonuses->SaveJubileeAward(a, QStringLiteral("kadry"));
    // The save fills these two fields in the caller's object from the list that pays the award. No
    // list was named, only the year and month of payment.
    EXPECT_EQ(a.PaidAmount, M("4500.00"));
    EXPECT_EQ(a.PayrollNumber, march.Number);

    // The item is read after the save, as one read earlier would lack the award's component.
    const TPayrollItem item = ItemOf(march, c);
    int found = 0;
    for (const TPayComponent& comp : item.Components)
        if (comp.Kind == pckJubilee) {
            ++found;
            EXPECT_EQ(comp.Name, Q("Nagroda jubileuszowa za 20 lat pracy"));
            // SourceId ties the component to its award; the amount paid and the list number of an
            // award are found through such components.
            EXPECT_EQ(comp.SourceId, a.Id);
            EXPECT_FALSE(comp.SicknessBase);
            EXPECT_EQ(comp.ForFrom, QDate(2025, 2, 28));
        }
    EXPECT_EQ(found, 1);

    // A component of another company's list naming the award counts nothing
    // in the company's awards.
    const qint32 other = AddComponentOfAnotherCompany(TPayComponentKindHelper::Code(pckJubilee), a.Id, c.Id, Employee);
    const TJubileeAwards awards = Bonuses->GetJubileeAwards(CompanyId, 0);
    ASSERT_EQ(awards.size(), 1);
    EXPECT_EQ(awards.first().PaidAmount, M("4500.00"));
    EXPECT_EQ(awards.first().PayrollNumber, march.Number);
    // The rows go from the component up to the list, so that none is left naming a deleted parent.
    // The amount 999 picks out the foreign component.
    Db->ExecSQL(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE kwota = 999"));
    Db->ExecSQL(QStringLiteral("DELETE FROM lista_plac_pozycja WHERE id_lista_plac = :l"), {{QStringLiteral("l"), other}});
    Db->ExecSQL(QStringLiteral("DELETE FROM lista_plac WHERE id = :l"), {{QStringLiteral("l"), other}});

    TJubileeAward second = a;
    // With Id and Version at zero the copy is a new award. The person and the number of years are
    // the same, which is enough to refuse it.
    second.Id = 0;
    second.Version = 0;
    ExpectErrorMessage<EPayrollError>([&] { Bonuses->SaveJubileeAward(second, QStringLiteral("kadry")); },
                                      Q("Nagroda za 20 lat pracy dla tego pracownika już jest (lista za marzec 2025)."));

    // Tied to a list without the person's item, the award would never be paid.
    const TPayroll empty = List(2025, 4);
    // The April list was saved with no employees. The changed award is only passed to the warnings
    // and is not saved.
    a.PayrollId = empty.Id;
    EXPECT_EQ(Bonuses->AwardWarnings(a),
              QStringList{Q("Nagroda nie zostanie wypłacona: wybrana lista płac nie zawiera umowy, z którą wypłacane "
                            "są premie.")});
}

// Five people are placed around the edges of the forecast, seen from 10 March 2025 with 12 months
// ahead. Three remain, ordered by right date and not by the order of hiring: the overdue one of
// July 2024, then 31 March and 31 July 2025.
TEST_F(PayrollJubilee, ForecastAndReminder)
{
    Thresholds({{20, "75"}, {25, "100"}, {30, "150"}});
    const QDate today(2025, 3, 10);
    // 25 years on 31 July 2025; the 20-year threshold lies over four years back.
    const qint32 soon = AddEmployee(QStringLiteral("Adamska"));
    Employ(soon, QDate(2000, 8, 1));
    // 20 years eight months ago, never awarded.
    const qint32 overdue = AddEmployee(QStringLiteral("Zając"));
    Employ(overdue, QDate(2004, 7, 10));
    // 25 years at the end of this month.
    const qint32 due = AddEmployee(QStringLiteral("Bielska"));
    Employ(due, QDate(2000, 4, 1), QDate(), "5000");
    // Thirteen months overdue: no longer listed.
    const qint32 late = AddEmployee(QStringLiteral("Cicha"));
    Employ(late, QDate(2004, 2, 10));
    // The only contract ended last week.
    const qint32 gone = AddEmployee(QStringLiteral("Dudek"));
    // The 25 years would be reached on 13 March 2025, inside the window, so only the ended
    // employment keeps this person out.
    Employ(gone, QDate(2000, 3, 14), QDate(2025, 3, 3));

    const TJubileeForecasts forecast = Bonuses->JubileeForecast(CompanyId, today, 12);
    ASSERT_EQ(forecast.size(), 3);
    EXPECT_EQ(forecast[0].PersonId, overdue);
    EXPECT_TRUE(forecast[0].Overdue);
    EXPECT_EQ(forecast[0].RightDate, QDate(2024, 7, 9));
    EXPECT_EQ(forecast[1].PersonId, due);
    EXPECT_EQ(forecast[1].Years, 25);
    EXPECT_EQ(forecast[1].RightDate, QDate(2025, 3, 31));
    EXPECT_EQ(forecast[1].Amount, M("5000.00"));
    EXPECT_EQ(forecast[2].PersonId, soon);
    EXPECT_EQ(forecast[2].Years, 25);
    EXPECT_EQ(forecast[2].RightDate, QDate(2025, 7, 31));
    EXPECT_FALSE(forecast[2].Overdue);

    // The employer's contributions at the rates of the first day of the month,
    // the accident rate taken from the rates while the company has no list.
    const TPayrollRates rates = ExamplePayrollRates();
    // The threshold of 25 years pays 100 percent, so the contributions are taken on the full 5000.
    EXPECT_EQ(forecast[1].EmployerCost,
              ApplyPercent(M("5000.00"), rates.PensionPayer + rates.DisabilityPayer + rates.Accident + rates.LaborFund +
                                             rates.Fgsp));

    // The reminder looks two months ahead, to May, so the award of 31 July is left out although
    // the forecast has it. The overdue one stays and is marked as such.
    const QString expected =
        Q("Nagrody jubileuszowe w ciągu 2 miesięcy (2): Zając Anna - 20 lat, %1 (termin minął); Bielska Anna - 25 lat, "
          "%2.")
            .arg(FormatAppDate(QDate(2024, 7, 9)), FormatAppDate(QDate(2025, 3, 31)));
    EXPECT_EQ(Bonuses->JubileeReminder(CompanyId, today), expected);

    // An award recorded through another repository object is noticed.
    TJubileeAward a;
    a.CompanyId = CompanyId;
    a.PersonId = overdue;
    a.Years = 20;
    a.RightDate = QDate(2024, 7, 9);
    a.Percent = M("75");
    a.BaseSalary = M("6000");
    a.Amount = M("4500");
    a.PayYear = 2025;
    a.PayMonth = 4;
    // The first reminder has already been read through Bonuses, so an answer kept from that read
    // would still name the overdue person. Recording the award is enough to drop it; the test has
    // no payroll list that could pay it.
    TPayrollBonusRepository(Payroll.get()).SaveJubileeAward(a, QStringLiteral("kadry"));
    EXPECT_EQ(Bonuses->JubileeReminder(CompanyId, today),
              Q("Nagrody jubileuszowe w ciągu 2 miesięcy (1): Bielska Anna - 25 lat, %1.")
                  .arg(FormatAppDate(QDate(2025, 3, 31))));
    EXPECT_EQ(Bonuses->JubileeReminder(AddCompany(QStringLiteral("Beta"), QStringLiteral("5213003700")), today),
              QString());
}

}  // namespace

namespace {

// The forecast takes each person's contracts from one read of the company:
// its base is the one of the contract in force on the base day, as the
// person's own reads give it, whichever of several contracts that is.
TEST_F(PayrollJubilee, ForecastBaseIsTheContractInForceOnItsDay)
{
    // At 100 percent the amount equals the base, which the loop below relies on.
    Thresholds({{25, "100"}});
    const QDate today(2025, 3, 10);
    // 25 years on 31 March 2025 under the second of two contracts.
    const qint32 second = AddEmployee(QStringLiteral("Adamska"));
    Employ(second, QDate(2000, 4, 1), QDate(2010, 12, 31), "3000");
    Employ(second, QDate(2011, 1, 1), QDate(), "7000");
    // 25 years on 31 May 2025, the last day of a contract followed by another.
    const qint32 ending = AddEmployee(QStringLiteral("Bielska"));
    // The right date is the last day of this contract, so the base is its 4000 and not the 6500
    // that starts the next day.
    Employ(ending, QDate(2000, 6, 1), QDate(2025, 5, 31), "4000");
    Employ(ending, QDate(2025, 6, 1), QDate(), "6500");
    const qint32 single = AddEmployee(QStringLiteral("Cicha"));
    Employ(single, QDate(2000, 7, 1), QDate(), "5200");

    const TJubileeForecasts forecast = Bonuses->JubileeForecast(CompanyId, today, 12);
    ASSERT_EQ(forecast.size(), 3);
    const std::map<qint32, Currency> expected{{second, M("7000")}, {ending, M("4000")}, {single, M("5200")}};
    for (const TJubileeForecast& f : forecast) {
        SCOPED_TRACE(f.PersonName.toStdString());
        EXPECT_EQ(f.BaseSalary, expected.at(f.PersonId));
        // The base day is the right date, or today when that date has passed. Here the right dates
        // all lie after 10 March 2025.
        EXPECT_EQ(f.BaseSalary, Bonuses->JubileeBaseOn(f.PersonId, std::max(f.RightDate, today)));
        EXPECT_EQ(f.Amount, f.BaseSalary);
    }
}

// An hourly contract has no monthly amount, so one is worked out from the month's hours, the part
// of full time and the rate: 168 × 1/2 × 30.00 = 2520.00. The jubilee base and a percent bonus
// both have to start from that figure.
TEST_F(PayrollJubilee, BaseOfAnHourlyContractFollowsTheHoursNormOfTheMonth)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/H/2020"), QDate(2020, 1, 1), 0, Employee);
    c.PayKind = epkHourly;
    // Cleared so that the expected amounts can come only from the hourly rate.
    c.MonthlySalary = Currency();
    c.HourlyRate = M("30.00");
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 2;
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // March 2025: 21 working days, 168 hours; half time.
    EXPECT_EQ(Bonuses->MonthlySalaryOn(Employee, QDate(2025, 3, 15)), M("2520.00"));
    EXPECT_EQ(Bonuses->JubileeBaseOn(Employee, QDate(2025, 3, 15)), M("2520.00"));

    TBonusType type = NewBonusType(CompanyId);
    type.Name = Q("Premia miesięczna");
    type.Period = bnpMonthly;
    type.Method = bmPercent;
    type.Value = M("10");
    type.Active = true;
    Bonuses->SaveBonusType(type, QStringLiteral("kadry"));
    TBonusGrant g = NewBonusGrant(CompanyId, type.Id, Employee);
    g.ForFrom = QDate(2025, 3, 1);
    g.ForTo = QDate(2025, 3, 31);
    g.PayYear = 2025;
    g.PayMonth = 4;
    // 10 percent of the 2520.00 worked out for the hourly contract.
    EXPECT_EQ(Bonuses->GrantAmount(g), M("252.00"));

    EXPECT_FALSE(Bonuses->GetJubileeWithAllowances(CompanyId));
    Bonuses->SaveJubileeWithAllowances(CompanyId, true, QStringLiteral("kadry"));
    EXPECT_TRUE(Bonuses->GetJubileeWithAllowances(CompanyId));
    // No approved item yet: no allowances to add.
    EXPECT_EQ(Bonuses->FixedAllowancesOn(Employee, QDate(2025, 3, 15)), Currency());
}

}  // namespace

namespace {

// Every column of the table's rows as SQLite stores it (quote() shows the
// type: 'text', 12, 75.0, NULL), one line per row in the order of the ids.
std::string StoredRows(TdmDatabase& db, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QStringLiteral("quote(%1)").arg(c);
    // The columns are joined inside the query. quote() turns NULL into the text NULL, so an empty
    // column can't make the whole joined line NULL.
    TDbRow row = db.Select(QStringLiteral("SELECT %1 AS r FROM %2 ORDER BY id").arg(quoted.join(QStringLiteral(" || '|' || ")), table));
    QStringList rows;
    while (row.Next())
        rows << row.Text(u"r");
    return rows.join(u'\n').toStdString();
}

std::string Lines(const QStringList& rows) { return rows.join(u'\n').toStdString(); }

// What each save writes, column by column, the audit columns included: the
// user trimmed, the repository's clock, empty texts as NULL, the version.
TEST_F(PayrollJubilee, EverySaveWritesItsColumnsAndTheStamp)
{
    const QString user = QStringLiteral("  kadry ");
    Bonuses->SaveJubileeThresholds(CompanyId, {{25, M("100")}, {20, M("75.5")}}, user);
    // The second save replaces the set: the threshold of 25 years disappears, 20 changes from 75.5
    // to 75 and 30 is new.
    Bonuses->SaveJubileeThresholds(CompanyId, {{30, M("150")}, {20, M("75")}}, user);
    const QStringList thresholdColumns{QStringLiteral("id_firma"), QStringLiteral("lata"), QStringLiteral("procent"),
                                       QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")};
    const QString stamp = QStringLiteral("'2025-03-10 09:00:00.000'");
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("nagroda_jubileuszowa_prog"), thresholdColumns),
              Lines(QStringList{QStringLiteral("%1|20|75|'kadry'|%2").arg(CompanyId).arg(stamp),
                           QStringLiteral("%1|30|150|'kadry'|%2").arg(CompanyId).arg(stamp)}));

    Bonuses->SaveJubileeWithAllowances(CompanyId, true, user);
    // The setting keeps one row per company, overwritten by the second save. A user name of spaces
    // only is stored as NULL.
    Bonuses->SaveJubileeWithAllowances(CompanyId, false, QStringLiteral(" "));
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("nagroda_jubileuszowa_ustawienia"),
                         {QStringLiteral("id_firma"), QStringLiteral("z_dodatkami"), QStringLiteral("zmienil"),
                          QStringLiteral("data_modyfikacji")}),
              Lines(QStringList{QStringLiteral("%1|0|NULL|%2").arg(CompanyId).arg(stamp)}));

    const qint32 person = AddEmployee(QStringLiteral("Wrona"));
    const QStringList startColumns{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca"),
                                   QStringLiteral("staz_od"), QStringLiteral("zmienil"),
                                   QStringLiteral("data_modyfikacji")};
    Bonuses->SaveSeniorityStart(CompanyId, person, QDate(2005, 6, 1), user);
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("pracownik_staz"), startColumns),
              Lines(QStringList{QStringLiteral("%1|%2|'2005-06-01'|'kadry'|%3").arg(CompanyId).arg(person).arg(stamp)}));
    Bonuses->SaveSeniorityStart(CompanyId, person, QDate(), user);
    // Clearing the start removes the row; no row with an empty date stays behind.
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("pracownik_staz"), startColumns), "");

    const QStringList periodColumns{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca"),
                                    QStringLiteral("data_od"), QStringLiteral("data_do"), QStringLiteral("pracodawca"),
                                    QStringLiteral("uwagi"), QStringLiteral("zmienil"),
                                    QStringLiteral("data_modyfikacji")};
    TSeniorityPeriod p = Earlier(person, QDate(2010, 9, 1), QDate(2013, 8, 31));
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("staz_okres"), periodColumns),
              Lines(QStringList{QStringLiteral("%1|%2|'2010-09-01'|'2013-08-31'|'Huta Batory'|NULL|'kadry'|%3")
                              .arg(CompanyId)
                              .arg(person)
                              .arg(stamp)}));
    // The clock moves on a day before each later save, so a stamp left over from the one before
    // would show.
    Now = Now.addDays(1);
    p.Employer = QStringLiteral("   ");
    p.Notes = QStringLiteral(" świadectwo pracy ");
    p.DateTo = QDate(2013, 9, 30);
    Bonuses->SaveSeniorityPeriod(p, QStringLiteral("płace"));
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("staz_okres"), periodColumns),
              Lines(QStringList{Q("%1|%2|'2010-09-01'|'2013-09-30'|NULL|'świadectwo pracy'|'płace'|"
                            "'2025-03-11 09:00:00.000'")
                              .arg(CompanyId)
                              .arg(person)}));

    Employ(person, QDate(2005, 3, 1));
    TJubileeAward a;
    a.CompanyId = CompanyId;
    a.PersonId = person;
    a.Years = 20;
    a.RightDate = QDate(2025, 2, 28);
    a.Percent = M("75");
    a.BaseSalary = M("6000");
    a.Amount = M("4500");
    a.PayYear = 2025;
    a.PayMonth = 3;
    Bonuses->SaveJubileeAward(a, user);
    const QStringList awardColumns{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca"),
                                   QStringLiteral("lata"), QStringLiteral("data_nabycia"), QStringLiteral("procent"),
                                   QStringLiteral("podstawa"), QStringLiteral("kwota"), QStringLiteral("rok_wyplaty"),
                                   QStringLiteral("miesiac_wyplaty"), QStringLiteral("id_lista_plac"),
                                   QStringLiteral("uwagi"), QStringLiteral("utworzyl"),
                                   QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"),
                                   QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")};
    const QString created = QStringLiteral("'2025-03-11 09:00:00.000'");
    // On the first save the created and changed columns hold the same user and time, and the
    // version starts at 0. An award tied to no list stores 0 for it, not NULL.
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("nagroda_jubileuszowa"), awardColumns),
              Lines(QStringList{QStringLiteral("%1|%2|20|'2025-02-28'|75|6000|4500|2025|3|0|NULL|'kadry'|%3|'kadry'|%3|0")
                              .arg(CompanyId)
                              .arg(person)
                              .arg(created)}));
    EXPECT_EQ(a.Version, 0);

    Now = Now.addDays(1);
    a.Notes = QStringLiteral("za 20 lat");
    a.PayMonth = 4;
    Bonuses->SaveJubileeAward(a, QStringLiteral("płace"));
    // An update leaves the creator and the creation time alone, writes only the changed pair and
    // raises the version, in the row and in the caller's object.
    EXPECT_EQ(StoredRows(*Db, QStringLiteral("nagroda_jubileuszowa"), awardColumns),
              Lines(QStringList{Q("%1|%2|20|'2025-02-28'|75|6000|4500|2025|4|0|'za 20 lat'|'kadry'|%3|'płace'|"
                            "'2025-03-12 09:00:00.000'|1")
                              .arg(CompanyId)
                              .arg(person)
                              .arg(created)}));
    EXPECT_EQ(a.Version, 1);

    // A copy read before that save is refused and changes nothing.
    TJubileeAward stale = a;
    // The stored version is 1, so a copy holding 0 was read before the last save. The message
    // names the user of that save.
    stale.Version = 0;
    stale.Notes = QStringLiteral("stara");
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Bonuses->SaveJubileeAward(stale, QStringLiteral("kadry")); },
        Q("Nagrodę zmienił w międzyczasie inny użytkownik (płace) - zamknij okno i otwórz je ponownie."));
    EXPECT_EQ(ReadString(Db->GetValue(QStringLiteral("SELECT uwagi FROM nagroda_jubileuszowa"))),
              QStringLiteral("za 20 lat"));
}

}  // namespace
