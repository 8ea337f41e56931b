// Absences stored through the payroll repository on a real SQLite file: the
// checks of a save and a delete, the priced days and the items that pay them.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uSicknessBase.h"

#include <QProcess>

namespace {

// GNU date as an outside check of calendar arithmetic.
QDate GnuDate(const QString& expression)
{
    // The expression goes to the system's date program as one argument, so no shell quoting is
    // involved. If the program cannot run or rejects the expression, its output is empty and the
    // result is an invalid QDate, which fails the caller's comparison rather than passing
    // unnoticed.
    QProcess p;
    p.start(QStringLiteral("date"), {QStringLiteral("-d"), expression, QStringLiteral("+%F")});
    p.waitForFinished();
    return QDate::fromString(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), Qt::ISODate);
}

TAbsenceDays DaysOfPay(const TAbsenceDays& days, TAbsencePay pay)
{
    // The days keep the order they had in the input, so first() of the result is the earliest day
    // of that pay whenever the input runs by date.
    TAbsenceDays list;
    for (const TAbsenceDay& d : days)
        if (d.Pay == pay)
            list.append(d);
    return list;
}

const TPayComponent* ComponentOf(const TPayrollItem& item, TPayComponentKind kind)
{
    // The pointer leads into the item's own component list, so the item must outlive it and its
    // components must not change meanwhile. The first component of the kind wins, and null means
    // there is none, so callers assert on it before reading.
    for (const TPayComponent& c : item.Components)
        if (c.Kind == kind)
            return &c;
    return nullptr;
}

// The published 2025 rates, with the minimum wage of 4806 zł from 2026.
class TRatesWithMinimumWageChange : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        // A fresh set is built for each call and stamped with the day asked for. Only the minimum
        // wage depends on that day: 31 December 2025 still gets the example figure, 1 January 2026
        // gets 4806.
        TPayrollRates rates = ExamplePayrollRates();
        rates.Date = date;
        if (date >= QDate(2026, 1, 1))
            rates.MinimumWage = Currency::fromInt(4806);
        return rates;
    }
};

}  // namespace

// The helpers build on each other: Absence only fills a record in memory, Saved also stores it,
// and HireFrom stores the contract that an absence's days must fall under. A test therefore hires
// first and saves absences after.
class PayrollAbsences : public TPayrollItemsTest {
protected:
    TAbsence Absence(TAbsenceKind kind, const QDate& from, const QDate& to, qint32 person = 0)
    {
        // Person 0 stands for the fixture's Employee, so an absence of nobody cannot be made here;
        // a test that needs one clears PersonId afterwards.
        return NewAbsence(CompanyId, person ? person : Employee, kind, from, to);
    }

    TAbsence Saved(TAbsenceKind kind, const QDate& from, const QDate& to, qint32 person = 0)
    {
        // SaveAbsence fills in the id and version of the record it is given, so the copy returned
        // can be saved again or deleted. A refused save throws out of here, which lets tests wrap
        // this call when they expect an error.
        TAbsence a = Absence(kind, from, to, person);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
        return a;
    }

    TEmploymentContract HireFrom(const QDate& start, const char* salary, qint32 person = 0)
    {
        // The counter gives each contract its own number. The salary is passed as 0 and set below
        // from text, so that amounts with grosze can be given exactly.
        TEmploymentContract c =
            MakeContract(QStringLiteral("UP/%1/2025").arg(++NextContract), start, 0, person ? person : Employee);
        c.MonthlySalary = M(salary);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
};

TEST_F(PayrollAbsences, SaveReadsBackAndVersionsTheRow)
{
    Hire("6000");
    TAbsence a = Absence(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 7));
    // Blanks and lower case are put in on purpose: the save trims and upper-cases the certificate
    // and writes the result back into the record. The user name below is trimmed too.
    a.Certificate = QStringLiteral(" ab1234567 ");
    Payroll->SaveAbsence(a, QStringLiteral(" kadry "));
    EXPECT_GT(a.Id, 0);
    EXPECT_EQ(a.Version, 0);
    EXPECT_EQ(a.Certificate, QStringLiteral("AB1234567"));
    EXPECT_EQ(a.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(a.PersonName, QStringLiteral("Kowalska Anna"));
    // The row is read past the repository, to show what is really stored: the kind as its code,
    // the date as ISO text and the version starting at 0.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT rodzaj || '|' || data_od || '|' || wersja FROM nieobecnosc")),
              QStringLiteral("1|2025-03-03|0"));

    // Unchanged dates do not collide with the absence itself.
    a.Notes = QStringLiteral("poprawka");
    Payroll->SaveAbsence(a, QStringLiteral("kadry"));
    EXPECT_EQ(a.Version, 1);

    // A window holding the first version is refused.
    TAbsence stale = a;
    // Only the version differs from the stored row, which is at 1 after the second save, so the
    // refusal can come from nothing else. The message names the user of the last accepted save,
    // not the one being refused.
    stale.Version = 0;
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SaveAbsence(stale, QStringLiteral("ewa")); },
        QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik (kadry) - zamknij okno i otwórz ją ponownie."));
    // Copied from the record holding version 1, so this save is accepted and changes the kind on
    // the same row; the read by the first id below shows it.
    TAbsence care = a;
    care.Kind = akCare;
    care.CareFor = crFamilyMember;
    care.CareDaysUsed = 4;
    Payroll->SaveAbsence(care, QStringLiteral("kadry"));
    TAbsence read;
    ASSERT_TRUE(Payroll->FindAbsence(a.Id, read));
    EXPECT_EQ(read.CareFor, crFamilyMember);
    EXPECT_EQ(read.CareDaysUsed, 4);
}

TEST_F(PayrollAbsences, OverlapAndContractCoverage)
{
    const TEmploymentContract first = HireFrom(QDate(2025, 1, 1), "6000");
    TEmploymentContract ended = first;
    // Ending the first contract on 31 May, with the next starting on 3 June, leaves 1 and 2 June
    // without a contract.
    ended.EndDate = QDate(2025, 5, 31);
    ended.Kind = ekFixedTerm;
    Payroll->SaveContract(ended, QStringLiteral("kadry"));
    HireFrom(QDate(2025, 6, 3), "6000");
    Saved(akLeave, QDate(2025, 3, 10), QDate(2025, 3, 12));

    // The coverage error names the first day that no contract covers, not the first day of the
    // absence: for 30 May to 4 June the two days of May are covered, so it names 1 June.
    struct TCase {
        const char* Name;
        QDate From, To;
        QString Error;  // empty: accepted
    } cases[] = {
        {"the day after another ends", QDate(2025, 3, 13), QDate(2025, 3, 13), {}},
        {"sharing one day", QDate(2025, 3, 5), QDate(2025, 3, 10),
         Q("Nieobecność nakłada się na inną nieobecność pracownika (Urlop wypoczynkowy, 10.03.2025 - 12.03.2025).")},
        {"before the contract", QDate(2024, 12, 30), QDate(2025, 1, 2),
         Q("Dzień 30.12.2024 nieobecności jest poza okresem umowy o pracę pracownika.")},
        {"across the gap between contracts", QDate(2025, 5, 30), QDate(2025, 6, 4),
         Q("Dzień 01.06.2025 nieobecności jest poza okresem umowy o pracę pracownika.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAbsence a = Absence(akExcusedUnpaid, c.From, c.To);
        if (c.Error.isEmpty())
            EXPECT_NO_THROW(Payroll->SaveAbsence(a, QStringLiteral("kadry")));
        else
            ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveAbsence(a, QStringLiteral("kadry")); }, c.Error);
    }
    // The leave of 10-12 March and the accepted day of 13 March; the three refused saves left no
    // row behind.
    EXPECT_EQ(Payroll->GetAbsences(CompanyId, Employee, QDate(), QDate()).size(), 2);
}

TEST_F(PayrollAbsences, GetAbsencesTakesThoseTouchingTheRange)
{
    Hire("6000");
    Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 5));
    Saved(akLeave, QDate(2025, 3, 10), QDate(2025, 3, 12));
    Saved(akLeave, QDate(2025, 4, 1), QDate(2025, 4, 1));
    // Person 0 asks for the whole company, and an invalid date leaves that end of the range open.
    EXPECT_EQ(Payroll->GetAbsences(CompanyId, 0, QDate(), QDate()).size(), 3);
    // Ending on the lower bound and starting on the upper one both count.
    EXPECT_EQ(Payroll->GetAbsences(CompanyId, Employee, QDate(2025, 3, 5), QDate(2025, 3, 10)).size(), 2);
    // The leave of 10-12 March ended the day before the lower bound, so only the one of 1 April is
    // left.
    EXPECT_EQ(Payroll->GetAbsences(CompanyId, Employee, QDate(2025, 3, 13), QDate()).size(), 1);
}

TEST_F(PayrollAbsences, DeleteChecksTheVersionTheWindowHolds)
{
    Hire("6000");
    TAbsence a = Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 5));
    EXPECT_NO_THROW(Payroll->DeleteAbsence(a.Id + 100, 0));  // none: nothing to do
    // Saving the copy moves the row to version 1 while the first record still holds 0, as a second
    // window would. The copy's version is updated by the save, so the delete with it goes through.
    TAbsence changed = a;
    changed.Notes = QStringLiteral("inny użytkownik");
    Payroll->SaveAbsence(changed, QStringLiteral("ewa"));
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->DeleteAbsence(a.Id, a.Version); },
        QStringLiteral("Nieobecność zmienił lub usunął w międzyczasie inny użytkownik. Odśwież listę."));
    Payroll->DeleteAbsence(a.Id, changed.Version);
    TAbsence gone;
    EXPECT_FALSE(Payroll->FindAbsence(a.Id, gone));
}

TEST_F(PayrollAbsences, ItemPaysSickPayAndReducesTheSalary)
{
    // Insured from 4 February: the 30 days of waiting end on 5 March, so a
    // sickness of 3-12 March has 3 waiting days and 7 of employer sick pay.
    const TEmploymentContract c = HireFrom(QDate(2025, 2, 4), "6000");
    // Counting 4 February as the first day, February gives 25 days of waiting and March 5, so 6
    // March is the first paid day.
    const QDate firstPaid = GnuDate(QStringLiteral("2025-02-04 +30 days"));
    ASSERT_EQ(firstPaid, QDate(2025, 3, 6));
    Saved(akSickness, QDate(2025, 3, 3), QDate(2025, 3, 12));

    const TAbsenceDays days = Payroll->AbsenceDays(Employee);
    ASSERT_EQ(days.size(), 10);
    EXPECT_EQ(DaysOfPay(days, apWaiting).size(), 3);
    const TAbsenceDays paid = DaysOfPay(days, apEmployer);
    ASSERT_EQ(paid.size(), 7);
    EXPECT_EQ(paid.first().Date, firstPaid);
    // No approved month: the contract salary less 13.71 % of employee
    // contributions, 80 % of a thirtieth a day.
    const Currency base = M("5177.40");
    const Currency daily = M("138.06");  // 5177.40 × 80 / 100 / 30 = 138.064
    EXPECT_EQ(DailyBenefit(base, Currency::fromInt(80)), daily);
    // Sick pay is due for calendar days, so the weekend of 8-9 March is paid at the same daily
    // amount and differs only in having no hours.
    for (const TAbsenceDay& d : paid) {
        EXPECT_EQ(d.Base, base) << d.Date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(d.DailyPay, daily);
        // Without a schedule: 8 hours on working days at full time, none at the weekend.
        EXPECT_EQ(d.Hours, d.Date.dayOfWeek() >= 6 ? Currency() : M("8"));
    }

    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TPayrollItem stored;
    ASSERT_TRUE(Payroll->FindItem(ItemOf(march, c).Id, stored));
    EXPECT_EQ(stored.SickPayDays, 7);
    const TPayComponent* sickPay = ComponentOf(stored, pckSickPay);
    ASSERT_NE(sickPay, nullptr);
    EXPECT_EQ(sickPay->Amount, daily * 7);  // 966.42
    EXPECT_EQ(sickPay->Name, QStringLiteral("Wynagrodzenie chorobowe 80% (7 dni)"));
    // Each day of sick pay takes a thirtieth of the salary, each waiting
    // working day its hours at 6000 / 168 h of March.
    EXPECT_EQ(stored.JustifiedDeduction, M("2257.14"));
    // The deduction is 7 × 6000 / 30 = 1,400.00 for sick pay plus 24 h × 6000 / 168 = 857.14 for
    // the three waiting days, and the basic pay is what remains of 6000. The hourly rate must not
    // be rounded before it is multiplied: 35.71 × 24 would give 857.04.
    const TPayComponent* basic = ComponentOf(stored, pckBasic);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->Amount, M("3742.86"));
}

TEST_F(PayrollAbsences, ApprovedListKeepsItsAbsenceDays)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    // Saved before the approval and wholly in April, so it is there to be moved into March below.
    const TAbsence leave = Saved(akLeave, QDate(2025, 4, 7), QDate(2025, 4, 8));
    Payroll->ApprovePayroll(march.Id, QStringLiteral("ewa"));
    // A single arg() fills both places of %1 with the list's number.
    const QString refused = Q("Zmiana nieobecności zmienia wyliczenie zatwierdzonej listy płac %1 (Kowalska Anna) - "
                              "najpierw cofnij zatwierdzenie listy %1.")
                                .arg(march.Number);
    // Leave in an approved month changes its days, although it pays as the salary did.
    ExpectErrorMessage<EPayrollError>([&] { Saved(akLeave, QDate(2025, 3, 10), QDate(2025, 3, 10)); }, refused);
    TAbsence moved = leave;
    // Moving the start from 7 April back to 31 March brings one day into the approved month, which
    // is enough for a refusal.
    moved.DateFrom = QDate(2025, 3, 31);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveAbsence(moved, QStringLiteral("kadry")); }, refused);
    // Neither refused save left anything behind: the one absence is still the leave of April.
    EXPECT_EQ(Payroll->GetAbsences(CompanyId, Employee, QDate(), QDate()).size(), 1);
    // April is no list's: its absences change freely.
    EXPECT_NO_THROW(Payroll->DeleteAbsence(leave.Id, leave.Version));
    (void)c;
}

TEST_F(PayrollAbsences, SickLeaveAfterAShortBreakTakesTheEarlierBase)
{
    HireFrom(QDate(2024, 1, 1), "6000");
    TAbsence first = Absence(akSickness, QDate(2025, 2, 20), QDate(2025, 2, 28));
    // A base set by hand that differs from the 5177.40 the contract would give, so a day priced at
    // 5500 can only have taken it from this sickness.
    first.ManualBase = M("5500");
    Payroll->SaveAbsence(first, QStringLiteral("kadry"));
    const TAbsence second = Saved(akSickness, QDate(2025, 3, 20), QDate(2025, 4, 5));
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(Employee), second.Id);
    // Without this check an empty list would pass the loop unnoticed and first() below would have
    // no element to read.
    ASSERT_FALSE(days.isEmpty());
    for (const TAbsenceDay& d : days) {
        EXPECT_EQ(d.Base, M("5500")) << d.Date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(d.DailyPay, DailyBenefit(M("5500"), d.Rate));
    }
    EXPECT_EQ(days.first().BaseRule,
              Q("podstawa poprzedniego okresu świadczeń (art. 43 - przerwa krótsza niż pełny miesiąc kalendarzowy)"));

    // A whole calendar month between them (April): the later one has its own base.
    const TAbsence later = Saved(akSickness, QDate(2025, 6, 2), QDate(2025, 6, 6));
    // The second sickness ends on 5 April and this one starts on 2 June, so May is free from end
    // to end. That breaks the chain, and the base is worked out from the 6000 contract again
    // instead of carrying 5500 on.
    for (const TAbsenceDay& d : TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(Employee), later.Id))
        EXPECT_EQ(d.Base, M("5177.40"));
}

TEST_F(PayrollAbsences, ChainAcrossAMinimumWageChangeHasTwoBases)
{
    // The fixture's repository is replaced by one with the changing rates. The clock belongs to
    // the repository, so it has to be set again on the new one.
    Payroll = std::make_unique<TPayrollRepository>(Db.get(), std::make_shared<TRatesWithMinimumWageChange>(), nullptr);
    Payroll->SetClock([this] { return Now; });
    HireFrom(QDate(2024, 1, 1), "4666");
    // Five days across the year's edge: indexes 0 to 2 are 29-31 December, 3 and 4 are 1-2
    // January.
    const TAbsence sick = Saved(akSickness, QDate(2025, 12, 29), QDate(2026, 1, 2));
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(Payroll->AbsenceDays(Employee), sick.Id);
    ASSERT_EQ(days.size(), 5);
    // 4666 and 4806 less 13.71 %.
    EXPECT_EQ(days[0].Base, M("4026.29"));
    EXPECT_EQ(days[2].Base, M("4026.29"));
    // The salary is still 4666 in January, so this base can come only from the new minimum: 4806 ×
    // 0.8629 = 4147.10. The change applies from the first day of the year, within one unbroken
    // sickness.
    EXPECT_EQ(days[3].Base, M("4147.10"));
    EXPECT_EQ(days[3].BaseRule, Q("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)"));
    EXPECT_EQ(days[4].DailyPay, DailyBenefit(M("4147.10"), days[4].Rate));
}

TEST_F(PayrollAbsences, PreviewLeavesOverlappedAbsencesOut)
{
    Hire("6000");
    Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 5));
    // The end lies before the start, as it may while dates are still being typed; the preview
    // answers with no days instead of an error.
    EXPECT_TRUE(Payroll->PreviewAbsence(Absence(akLeave, QDate(2025, 3, 6), QDate(2025, 3, 5))).isEmpty());
    TAbsence nobody = Absence(akLeave, QDate(2025, 3, 6), QDate(2025, 3, 7));
    // Cleared here because the helper turns person 0 into Employee.
    nobody.PersonId = 0;
    EXPECT_TRUE(Payroll->PreviewAbsence(nobody).isEmpty());
    // It shares 4 and 5 March with the stored leave, which a save would refuse. The preview still
    // prices all three of its days, returns none of the leave's, and gives them absence id 0
    // because nothing is stored.
    const TAbsenceDays preview = Payroll->PreviewAbsence(Absence(akSickness, QDate(2025, 3, 4), QDate(2025, 3, 6)));
    ASSERT_EQ(preview.size(), 3);
    EXPECT_EQ(preview.first().Date, QDate(2025, 3, 4));
    EXPECT_EQ(preview.first().AbsenceId, 0);
}

TEST_F(PayrollAbsences, LeaveDaysPricedAtTheRateOfThePreviousMonths)
{
    // A monthly salary goes on during leave: no variable pay, no leave pay.
    Hire("6000");
    const TAbsence monthly = Saved(akLeave, QDate(2025, 3, 3), QDate(2025, 3, 4));
    // The days are marked as paid leave although their daily pay is zero, so the kind of pay and
    // not the amount tells leave from unpaid time.
    for (const TAbsenceDay& d : Payroll->AbsenceDays(Employee)) {
        EXPECT_EQ(d.Pay, apPaidLeave);
        EXPECT_EQ(d.DailyPay, Currency());
    }
    (void)monthly;
    // An hourly employee with no approved month before: the contract's rate.
    const qint32 hourlyPerson = AddEmployee(QStringLiteral("Lis"));
    const TEmploymentContract h = HireHourly("35.50", hourlyPerson);
    Saved(akLeave, QDate(2025, 3, 7), QDate(2025, 3, 8), hourlyPerson);  // Friday and Saturday
    const TAbsenceDays days = Payroll->AbsenceDays(hourlyPerson);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].HourRate, M("35.50"));
    // 8 hours × 35.50 = 284. The Saturday is still listed as a day of the leave, but with no hours
    // and so no pay.
    EXPECT_EQ(days[0].DailyPay, M("284"));
    EXPECT_EQ(days[1].Hours, Currency());
    EXPECT_EQ(days[1].DailyPay, Currency());
}

TEST_F(PayrollAbsences, ParentalLeaveRecalculatesFromTwelveMonthsBefore)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll december2023 = List(2023, 12);
    const TPayroll january2024 = List(2024, 1);
    Payroll->AddEmployees(december2023.Id);
    Payroll->AddEmployees(january2024.Id);
    // A net of 1 marks the items: a recalculation overwrites it with the real figure, so an item
    // still at 1 was not touched. It is set once, after both lists have their items, and must
    // survive the first save for the second to be tested.
    const auto spoil = [&] { Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 1")); };
    spoil();
    // An ordinary absence of March 2025 recalculates from 2025 on.
    Saved(akExcusedUnpaid, QDate(2025, 3, 3), QDate(2025, 3, 3));
    EXPECT_EQ(ItemOf(january2024, c).Net, M("1"));
    TAbsence parental = Absence(akMaternity, QDate(2025, 3, 10), QDate(2025, 6, 30));
    // The kind of maternity leave is what makes the recalculation reach further back than the
    // ordinary absence did.
    parental.MaternityLeave = mlParental;
    Payroll->SaveAbsence(parental, QStringLiteral("kadry"));
    // A parental leave from twelve months earlier: March 2024, so 2024 but not 2023.
    EXPECT_GT(ItemOf(january2024, c).Net, M("1"));
    EXPECT_EQ(ItemOf(december2023, c).Net, M("1"));
}

TEST_F(PayrollAbsences, ParentalLeaveBaseFloorAndCeiling)
{
    const qint32 low = AddEmployee(QStringLiteral("Niska"));
    TEmploymentContract part = MakeContract(QStringLiteral("UP/7/2025"), QDate(2025, 1, 1), 0, low);
    // 1200 less contributions is about 1,035, far under the floor. The floor is not cut to the
    // quarter of full time this contract has.
    part.MonthlySalary = M("1200");
    part.WorkTimeNumerator = 1;
    part.WorkTimeDenominator = 4;
    Payroll->SaveContract(part, QStringLiteral("kadry"));
    QString rule;
    // 75 % of 4666 = 3499.50.
    EXPECT_EQ(Payroll->ParentalLeaveBase(low, QDate(2025, 3, 1), QDate(2025, 3, 1), rule), M("3499.50"));
    EXPECT_EQ(rule, Q("75% minimalnego wynagrodzenia (najniższa podstawa)"));

    // 12000 less contributions is 10,354.80, above the ceiling, so the ceiling is what comes back.
    const qint32 high = AddEmployee(QStringLiteral("Wysoka"));
    AddContract(QStringLiteral("UP/8/2025"), QDate(2025, 1, 1), 12000, high);
    // 60 % of 260190 / 30 = 5203.80.
    EXPECT_EQ(Payroll->ParentalLeaveBase(high, QDate(2025, 3, 1), QDate(2025, 3, 1), rule), M("5203.80"));
    EXPECT_EQ(rule, Q("60% prognozowanego przeciętnego wynagrodzenia (najwyższa podstawa)"));
    // Employee has no contract in this test, so there is nothing to work a base from and the
    // result is zero rather than the floor.
    EXPECT_EQ(Payroll->ParentalLeaveBase(Employee, QDate(2025, 3, 1), QDate(2025, 3, 1), rule), Currency());
}
