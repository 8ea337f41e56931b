// The leave years of a company's persons read at once equal each person's own
// leave year, on a real SQLite file: contracts with a change of work time,
// several contracts, absences, adjustments and items of earlier years.
#include "tests/payroll_storage/AbsenceDaysExpect.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uPayrollLeave.h"

namespace {

void ExpectSameLeave(const TLeaveYear& a, const TLeaveYear& b)
{
    EXPECT_EQ(a.Year, b.Year);
    EXPECT_EQ(a.Employed, b.Employed);
    EXPECT_EQ(a.BaseDays, b.BaseDays);
    EXPECT_EQ(a.TenYearsDate, b.TenYearsDate);
    EXPECT_EQ(a.Months, b.Months);
    EXPECT_EQ(a.WorkTimeNumerator, b.WorkTimeNumerator);
    EXPECT_EQ(a.WorkTimeDenominator, b.WorkTimeDenominator);
    EXPECT_EQ(a.EntitlementHours, b.EntitlementHours);
    EXPECT_EQ(a.CarryHours, b.CarryHours);
    EXPECT_EQ(a.AdjustHours, b.AdjustHours);
    EXPECT_EQ(a.UsedHours, b.UsedHours);
    EXPECT_EQ(a.OnDemandDays, b.OnDemandDays);
    EXPECT_EQ(a.ChildCareHours, b.ChildCareHours);
    EXPECT_EQ(a.ForceMajeureHours, b.ForceMajeureHours);
    EXPECT_EQ(a.CarerDays, b.CarerDays);
    EXPECT_EQ(a.Rule, b.Rule);
}

}  // namespace

class PayrollLeaveYears : public TPayrollItemsTest {
protected:
    TEmploymentContract Contract(qint32 person, const QDate& start, const QDate& end = QDate())
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/2020").arg(++NextContract), start, 0, person);
        c.MonthlySalary = M("6000");
        if (end.isValid()) {
            c.Kind = ekFixedTerm;
            c.EndDate = end;
        }
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
    void Absent(qint32 person, TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        TAbsence a = NewAbsence(CompanyId, person, kind, from, to);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
    }
    void Adjust(qint32 person, int year, const char* hours)
    {
        TLeaveAdjustment k;
        k.CompanyId = CompanyId;
        k.PersonId = person;
        k.Year = year;
        k.Hours = M(hours);
        k.Description = QStringLiteral("urlop zaległy z poprzedniego programu");
        Payroll->AddLeaveAdjustment(k, QStringLiteral("kadry"));
    }

    // The days of many persons, each equal to that person's own pricing.
    void ExpectEachPersonsOwnDays(const QList<TPayrollRepository::TPersonAbsenceDays>& all,
                                  const QList<qint32>& persons)
    {
        ASSERT_EQ(all.size(), persons.size());
        for (int i = 0; i < persons.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(all[i].PersonId, persons[i]);
            EXPECT_TRUE(all[i].Error.isEmpty()) << all[i].Error.toStdString();
            ExpectSameDays(all[i].Days, Payroll->AbsenceDays(persons[i]));
        }
    }

    // The persons of the cases below, each with what makes its leave differ.
    QList<qint32> Company()
    {
        // Full time since 2020, paid on a list of 2023, leave and an adjustment.
        Contract(Employee, QDate(2020, 1, 1));
        const TPayroll list = List(2023, 3);
        Payroll->AddEmployees(list.Id);
        Absent(Employee, akLeave, QDate(2025, 3, 3), QDate(2025, 3, 7));
        Adjust(Employee, 2025, "16");

        // A fixed term whose work time halves in 2024, with sickness, leave on
        // demand and child care.
        const qint32 halved = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
        const TEmploymentContract c = Contract(halved, QDate(2023, 6, 1), QDate(2025, 6, 30));
        TEmploymentTerms terms = TEmploymentContractHelper::InitialTerms(c);
        terms.WorkTimeNumerator = 1;
        terms.WorkTimeDenominator = 2;
        TEmploymentChange z = NewEmploymentChange(c, terms, QDate(2024, 7, 1));
        Payroll->SaveChange(z, QStringLiteral("kadry"));
        Absent(halved, akSickness, QDate(2025, 2, 3), QDate(2025, 2, 5));
        Absent(halved, akLeaveOnDemand, QDate(2025, 3, 10), QDate(2025, 3, 10));
        Absent(halved, akChildCare, QDate(2024, 11, 4), QDate(2024, 11, 4));

        // Two contracts with a gap, and an adjustment of a year between them.
        const qint32 twice = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
        Contract(twice, QDate(2020, 1, 1), QDate(2022, 12, 31));
        Contract(twice, QDate(2024, 1, 1));
        Adjust(twice, 2023, "-8");

        // A first job started within the year, nothing else.
        const qint32 first = AddEmployee(QStringLiteral("Wiśniewski"), QStringLiteral("Adam"));
        TEmploymentContract f = MakeContract(QStringLiteral("UP/99/2025"), QDate(2025, 2, 1), 0, first);
        f.MonthlySalary = M("5000");
        f.FirstJob = true;
        Payroll->SaveContract(f, QStringLiteral("kadry"));

        // In the register without any contract.
        const qint32 none = AddEmployee(QStringLiteral("Bez umowy"));
        return {Employee, halved, twice, first, none};
    }
};

TEST_F(PayrollLeaveYears, EqualEachPersonsOwnLeaveYear)
{
    const QList<qint32> persons = Company();
    for (const int year : {2022, 2023, 2024, 2025, 2026}) {
        const QList<TPayrollRepository::TPersonLeaveYear> all = Payroll->LeaveYears(CompanyId, persons, year);
        ASSERT_EQ(all.size(), persons.size());
        for (int i = 0; i < persons.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("rok %1, osoba %2").arg(year).arg(i).toStdString());
            EXPECT_EQ(all[i].PersonId, persons[i]);
            EXPECT_TRUE(all[i].Error.isEmpty()) << all[i].Error.toStdString();
            ExpectSameLeave(all[i].Leave, Payroll->LeaveYear(persons[i], year));
        }
    }
    // The cases differ where they should, so the comparison above means something.
    const QList<TPayrollRepository::TPersonLeaveYear> y2025 = Payroll->LeaveYears(CompanyId, persons, 2025);
    EXPECT_EQ(y2025[0].Leave.UsedHours, M("40"));
    EXPECT_EQ(y2025[0].Leave.AdjustHours, M("16"));
    EXPECT_EQ(y2025[1].Leave.OnDemandDays, 1);
    EXPECT_EQ(y2025[1].Leave.WorkTimeDenominator, 2);
    EXPECT_FALSE(y2025[4].Leave.Employed);
    EXPECT_TRUE(Payroll->LeaveYears(CompanyId, {}, 2025).isEmpty());
}

TEST_F(PayrollLeaveYears, APersonWhoseDaysCannotBePricedKeepsAnEmptyYearAndTheRefusal)
{
    const QList<qint32> persons = Company();
    class TNoRates : public IPayrollRatesProvider {
    public:
        TPayrollRates RatesOn(const QDate&) override { throw EPayrollError(QStringLiteral("Brak wskaźników na dzień.")); }
    };
    TPayrollRepository failing(Db.get(), std::make_shared<TNoRates>(), nullptr);
    const QList<TPayrollRepository::TPersonLeaveYear> all = failing.LeaveYears(CompanyId, persons, 2025);
    ASSERT_EQ(all.size(), persons.size());
    for (int i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(i);
        QString refusal;
        TLeaveYear own;
        try {
            own = failing.LeaveYear(persons[i], 2025);
        } catch (const EPayrollError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(all[i].Error, refusal);
        ExpectSameLeave(all[i].Leave, own);
    }
    // The sick person's days need the rates; the others' leave does not.
    EXPECT_EQ(all[1].Error, QStringLiteral("Brak wskaźników na dzień."));
    EXPECT_EQ(all[0].Leave.UsedHours, M("40"));
}

TEST_F(PayrollLeaveYears, AbsenceDaysOfManyEqualEachPersonsOwn)
{
    const QList<qint32> persons = Company();
    // The sickness and the leave are priced from the lists of 2025.
    const TPayroll january = List(2025, 1);
    Payroll->AddEmployees(january.Id);
    const QList<TPayrollRepository::TPersonAbsenceDays> all = Payroll->AbsenceDaysOf(CompanyId, persons);
    ASSERT_NO_FATAL_FAILURE(ExpectEachPersonsOwnDays(all, persons));
    EXPECT_EQ(all[0].Days.size(), 5);
    EXPECT_GT(all[1].Days.size(), 3);
    EXPECT_TRUE(all[2].Days.isEmpty());

    class TNoRates : public IPayrollRatesProvider {
    public:
        TPayrollRates RatesOn(const QDate&) override { throw EPayrollError(QStringLiteral("Brak wskaźników na dzień.")); }
    };
    TPayrollRepository failing(Db.get(), std::make_shared<TNoRates>(), nullptr);
    const QList<TPayrollRepository::TPersonAbsenceDays> unpriced = failing.AbsenceDaysOf(CompanyId, persons);
    EXPECT_TRUE(unpriced[0].Error.isEmpty());
    ExpectSameDays(unpriced[0].Days, failing.AbsenceDays(persons[0]));
    EXPECT_EQ(unpriced[1].Error, QStringLiteral("Brak wskaźników na dzień."));
    EXPECT_TRUE(unpriced[1].Days.isEmpty());
}

// The days of many persons are priced from a lean read of their approved
// items: the leave rate from overtime of the three months before, the sick
// pay base from the year before, both equal to each person's own pricing from
// every item, with a draft list beside the approved ones.
TEST_F(PayrollLeaveYears, AbsenceDaysOfManyArePricedFromTheSameItemsAsEachPersonsOwn)
{
    Contract(Employee, QDate(2024, 1, 1));
    const qint32 second = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    Contract(second, QDate(2024, 6, 1));
    const QList<qint32> persons{Employee, second};
    const char* overtime[] = {"10", "4.5", "17"};
    for (int month = 1; month <= 3; ++month) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        for (TPayrollItem item : Payroll->GetItems(l.Id)) {
            item.Overtime50 = M(overtime[month - 1]);
            item.Overtime100 = item.PersonId == second ? M("3") : Currency();
            Payroll->SaveItem(item);
        }
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
    }
    Payroll->AddEmployees(List(2025, 4).Id);
    Absent(Employee, akLeave, QDate(2025, 4, 7), QDate(2025, 4, 9));
    Absent(Employee, akSickness, QDate(2025, 4, 14), QDate(2025, 4, 16));
    Absent(second, akSickness, QDate(2025, 4, 1), QDate(2025, 4, 2));
    Absent(second, akLeave, QDate(2025, 4, 22), QDate(2025, 4, 22));

    const QList<TPayrollRepository::TPersonAbsenceDays> all = Payroll->AbsenceDaysOf(CompanyId, persons);
    ASSERT_EQ(all.size(), persons.size());
    for (int i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(all[i].Error.isEmpty()) << all[i].Error.toStdString();
        ExpectSameDays(all[i].Days, Payroll->AbsenceDays(persons[i]));
        // Both kinds were priced from the items, so the comparison means something.
        bool leaveRate = false, sickBase = false;
        for (const TAbsenceDay& d : all[i].Days) {
            leaveRate = leaveRate || (d.Pay == apPaidLeave && d.HourRate > Currency());
            sickBase = sickBase || (d.Pay == apEmployer && d.Base > Currency());
        }
        EXPECT_TRUE(leaveRate);
        EXPECT_TRUE(sickBase);
    }
}

// The days of many persons take each person's own opening data, changes of
// terms and work schedule from reads of the whole company, and a person of
// the company not asked for is passed over: each equals that person's own
// pricing, with the reads kept and without them (a hundred persons a
// statement), before and after one person gets a schedule.
TEST_F(PayrollLeaveYears, AbsenceDaysOfManyTakeEachPersonsOwnOpeningChangesAndSchedule)
{
    Contract(Employee, QDate(2024, 1, 1));
    const qint32 halved = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    const TEmploymentContract c = Contract(halved, QDate(2024, 6, 1));
    TEmploymentTerms terms = TEmploymentContractHelper::InitialTerms(c);
    terms.WorkTimeNumerator = 1;
    terms.WorkTimeDenominator = 2;
    TEmploymentChange z = NewEmploymentChange(c, terms, QDate(2025, 3, 1));
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    const qint32 notAsked = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
    Contract(notAsked, QDate(2024, 1, 1));
    for (int month = 1; month <= 3; ++month) {
        const TPayroll l = List(2025, month);
        Payroll->AddEmployees(l.Id);
        for (TPayrollItem item : Payroll->GetItems(l.Id)) {
            item.Overtime50 = M(item.PersonId == Employee ? "6" : item.PersonId == halved ? "11" : "40");
            item.Overtime100 = M(month == 3 ? "2" : "0");
            Payroll->SaveItem(item);
        }
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
    }
    // 25 days of sick pay used with the previous employer's program.
    TPayrollOpening o = NewPayrollOpening(CompanyId, Employee, 2025, QDate(2025, 2, 1));
    o.SickPayDays = 25;
    Payroll->SaveOpening(o, QStringLiteral("kadry"));
    Absent(Employee, akSickness, QDate(2025, 4, 14), QDate(2025, 4, 25));
    Absent(Employee, akLeave, QDate(2025, 4, 7), QDate(2025, 4, 8));
    Absent(Employee, akLeave, QDate(2025, 4, 28), QDate(2025, 4, 28));
    Absent(halved, akSickness, QDate(2025, 4, 1), QDate(2025, 4, 2));
    Absent(halved, akLeave, QDate(2025, 4, 22), QDate(2025, 4, 23));
    Absent(halved, akLeave, QDate(2025, 5, 6), QDate(2025, 5, 6));
    Absent(notAsked, akLeave, QDate(2025, 4, 9), QDate(2025, 4, 11));
    const QList<qint32> persons{halved, Employee};

    const auto expectOwn = [&](const char* when) {
        for (const bool kept : {true, false}) {
            SCOPED_TRACE(std::string(when) + (kept ? ", reads kept" : ", reads not kept"));
            Payroll->SetCalcReadsKept(kept);
            const QList<TPayrollRepository::TPersonAbsenceDays> all = Payroll->AbsenceDaysOf(CompanyId, persons);
            Payroll->SetCalcReadsKept(true);
            ASSERT_NO_FATAL_FAILURE(ExpectEachPersonsOwnDays(all, persons));
        }
    };
    const auto leaveHours = [&](qint32 person, const QDate& day) {
        for (const TAbsenceDay& d : Payroll->AbsenceDays(person))
            if (d.Date == day)
                return d.Hours;
        return Currency::fromInt(-1);
    };
    expectOwn("without schedules");
    // The cases differ where they should, so the comparison means something:
    // the opening's days move the sickness's last days to ZUS, the change
    // halves the hours of leave, and the leaves differ in rate.
    bool zus = false;
    for (const TAbsenceDay& d : Payroll->AbsenceDays(Employee))
        zus = zus || d.Pay == apZus;
    EXPECT_TRUE(zus);
    for (const TAbsenceDay& d : Payroll->AbsenceDays(halved))
        EXPECT_NE(d.Pay, apZus);
    EXPECT_EQ(leaveHours(halved, QDate(2025, 4, 22)), M("4"));
    EXPECT_EQ(leaveHours(Employee, QDate(2025, 4, 7)), M("8"));

    TScheduleDays april;
    for (QDate d(2025, 4, 1); d.month() == 4; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            april.append(NewWorkScheduleDay(halved, d, 420, 360));
    Payroll->SaveSchedule(CompanyId, halved, QDate(2025, 4, 1), QDate(2025, 4, 30), april, QStringLiteral("kadry"));
    expectOwn("with a schedule");
    EXPECT_EQ(leaveHours(halved, QDate(2025, 4, 22)), M("6"));
    EXPECT_EQ(leaveHours(Employee, QDate(2025, 4, 7)), M("8"));

    // The absent persons now a few of the company's: their own rows and
    // contracts are read for them, not the company's.
    for (const QString& name : {QStringLiteral("Wójcik"), QStringLiteral("Lis")})
        Contract(AddEmployee(name, QStringLiteral("Anna")), QDate(2024, 1, 1));
    expectOwn("a few of the company's persons");
}
