/*
 * Tests how absences become single days with a payer, a rate and running counts, and how absence
 * records are cleaned, validated and described. The classification tests build absences and
 * insurance settings, pass them to TAbsenceCalc::Classify and look up days in the result by date,
 * by position or by absence id. Several counts run side by side there: the employer's days in a
 * year, the days of the benefit period, and the chain of absences that follow each other directly.
 * Most cases sit on the last day of a limit and the day after it. The record tests then cover
 * normalizing, validation messages, codes and texts.
 */
#include "domain/uPayrollAbsence.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// The id matters wherever days are later picked out with OfAbsence, so absences in one list get
// different ids.
TAbsence Absence(int id, TAbsenceKind kind, QDate from, QDate to)
{
    TAbsence a = NewAbsence(1, 5, kind, from, to);
    a.Id = id;
    return a;
}

// Returns a reference into the list, so the list has to outlive it; do not keep the result of a
// call on a temporary list.
const TAbsenceDay& DayOf(const TAbsenceDays& days, QDate date)
{
    for (const TAbsenceDay& d : days)
        if (d.Date == date)
            return d;
    // Static so that the returned reference stays valid. ADD_FAILURE marks the test as failed but
    // lets it go on with this empty day.
    static TAbsenceDay none;
    ADD_FAILURE() << "no day " << date.toString(Qt::ISODate).toStdString();
    return none;
}

// One insurance period with no last day. The default birth date keeps the person below 50 in the
// years used here, which means 33 employer days a year.
TSicknessSettings Insured(QDate from, QDate birth = QDate(1990, 5, 5))
{
    TSicknessSettings s;
    s.BirthDate = birth;
    TInsurancePeriod p;
    p.DateFrom = from;
    s.Periods.append(p);
    return s;
}
}  // namespace

// The employer's 33 days of 2024 are 10 stated from before plus 1 to 23 December, so ZUS takes
// over on 24 December. The new year would open a new employer limit, but a chain that runs on
// without a gap stays with ZUS.
TEST(AbsenceClassification, ChainPassedToZusStaysWithZusIntoNewYear)
{
    TSicknessSettings s = Insured(QDate(2020, 1, 1));
    TPreviousSickDays prev;
    prev.Year = 2024;
    prev.Days = 10;
    s.Previous.append(prev);
    // Given in the wrong order on purpose: the result has to be sorted by date whatever the input
    // order.
    const TAbsences abs{Absence(2, akSickness, QDate(2025, 1, 1), QDate(2025, 1, 5)),
                        Absence(1, akSickness, QDate(2024, 12, 1), QDate(2024, 12, 31))};
    const TAbsenceDays days = TAbsenceCalc::Classify(abs, s);
    // 31 days of December and 5 of January. An ASSERT, because first() below needs a list that is
    // not empty.
    ASSERT_EQ(days.size(), 36);
    EXPECT_EQ(days.first().Date, QDate(2024, 12, 1));  // sorted by first day
    EXPECT_EQ(DayOf(days, QDate(2024, 12, 23)).Pay, apEmployer);
    EXPECT_EQ(DayOf(days, QDate(2024, 12, 23)).EmployerDay, 33);
    EXPECT_EQ(DayOf(days, QDate(2024, 12, 24)).Pay, apZus);
    const TAbsenceDay& jan = DayOf(days, QDate(2025, 1, 3));
    EXPECT_EQ(jan.Pay, apZus);
    EXPECT_EQ(jan.ChainStart, QDate(2024, 12, 1));
    // 31 December days plus 3. The 10 earlier days count towards the employer's limit but not
    // towards this benefit period.
    EXPECT_EQ(jan.BenefitDay, 34);
    // The code follows the payer: 313 for sickness paid by ZUS, 331 for sickness paid by the
    // employer.
    EXPECT_EQ(AbsenceDayZusCode(jan), QStringLiteral("313"));
    EXPECT_EQ(AbsenceDayZusCode(DayOf(days, QDate(2024, 12, 2))), QStringLiteral("331"));
}

TEST(AbsenceClassification, HospitalRatesAndEmployerLimitAfterFifty)
{
    // Born in 1970, the person turns 50 in 2020, yet the shorter limit of 14 days starts only in
    // the following year. An unknown birth date keeps 33.
    EXPECT_EQ(EmployerSickDaysLimit(QDate(1970, 6, 1), 2021), 14);
    EXPECT_EQ(EmployerSickDaysLimit(QDate(1970, 6, 1), 2020), 33);
    EXPECT_EQ(EmployerSickDaysLimit(QDate(), 2021), 33);

    TSicknessSettings s = Insured(QDate(2000, 1, 1), QDate(1970, 6, 1));
    TAbsence a = Absence(1, akSickness, QDate(2021, 3, 1), QDate(2021, 4, 15));
    // The stay is given wider than the absence on both sides, and each end is cut back to it.
    a = AbsenceWithHospital(a, QDate(2021, 2, 1), QDate(2021, 5, 1));  // clipped to the absence
    EXPECT_EQ(a.HospitalFrom, QDate(2021, 3, 1));
    EXPECT_EQ(a.HospitalTo, QDate(2021, 4, 15));
    const TAbsenceDays days = TAbsenceCalc::Classify({a}, s);
    struct Row { int dayNo; TAbsencePay pay; int rate; bool hospital; };
    // The employer's days 1 to 14 do not carry the hospital mark even though the stay covers them.
    // From day 15 ZUS pays, at 80 % up to day 33 of sickness in the year and at 70 % from day 34.
    const Row rows[] = {
        {1, apEmployer, 80, false}, {14, apEmployer, 80, false}, {15, apZus, 80, true},
        {33, apZus, 80, true},      {34, apZus, 70, true},       {46, apZus, 70, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dayNo);
        // Day numbers in the table start at 1, positions in the list at 0.
        const TAbsenceDay& d = days.at(r.dayNo - 1);
        EXPECT_EQ(d.Pay, r.pay);
        EXPECT_EQ(d.Rate, Currency::fromInt(r.rate));
        EXPECT_EQ(d.Hospital, r.hospital);
    }
    // Below 50: every ZUS hospital day at 70 %.
    TSicknessSettings young = Insured(QDate(2000, 1, 1), QDate(1980, 6, 1));
    const TAbsenceDays yd = TAbsenceCalc::Classify({a}, young);
    // Position 32 is day 33, the last one of the employer, so for a younger person the ZUS part
    // starts directly at the hospital rate of 70 %.
    EXPECT_EQ(yd.at(32).Pay, apEmployer);
    EXPECT_EQ(yd.at(33).Pay, apZus);
    EXPECT_EQ(yd.at(33).Rate, Currency::fromInt(70));
}

// A later sickness continues the benefit period after a break of up to 60 days: 10 days before and
// 1 after make day 11. One more day of break, or a pregnancy, starts again from 1.
TEST(AbsenceClassification, BenefitPeriodBreaksAndLimits)
{
    const TSicknessSettings s = Insured(QDate(2020, 1, 1));
    struct Row {
        const char* name;
        TAbsenceKind secondKind;
        int breakDays;
        int expectedBenefitDay;
    };
    // First sickness: 10 days from 1 March 2025; the second starts after a break.
    const Row rows[] = {
        {"break of 60 days continues", akSickness, 60, 11},
        {"break of 61 days restarts", akSickness, 61, 1},
        {"pregnancy always restarts", akPregnancy, 5, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QDate firstEnd(2025, 3, 10);
        // The extra day leaves exactly breakDays free days between the two: with 60, the first
        // ends on 10 March and the second starts on 10 May.
        const QDate secondStart = firstEnd.addDays(r.breakDays + 1);
        const TAbsenceDays days = TAbsenceCalc::Classify(
            {Absence(1, akSickness, QDate(2025, 3, 1), firstEnd), Absence(2, r.secondKind, secondStart, secondStart)}, s);
        EXPECT_EQ(days.last().BenefitDay, r.expectedBenefitDay);
        // The chain starts anew in every row, even where the benefit days go on counting. A chain
        // needs absences without a gap; a benefit period bears a break.
        EXPECT_EQ(days.last().ChainStart, secondStart);
    }

    // Day 183 of an ordinary period and day 271 of a pregnancy period are exhausted.
    TAbsenceDays d = TAbsenceCalc::Classify({Absence(1, akSickness, QDate(2025, 1, 1), QDate(2025, 7, 2))}, s);
    // Position 181 is day 182, which is 1 July, the last paid day of an ordinary period.
    EXPECT_EQ(d.at(181).Pay, apZus);
    EXPECT_EQ(d.at(182).Pay, apExhausted);
    EXPECT_EQ(AbsenceDayZusCode(d.at(182)), QStringLiteral("151"));
    // 28 September is day 271 of the year, one more than a pregnancy period covers.
    d = TAbsenceCalc::Classify({Absence(1, akPregnancy, QDate(2025, 1, 1), QDate(2025, 9, 28))}, s);
    EXPECT_EQ(d.at(269).Pay, apZus);
    EXPECT_EQ(d.at(270).Pay, apExhausted);
}

// Sickness is paid after 30 days of insurance, and earlier periods add up unless a break of more
// than 30 days separates them.
TEST(AbsenceClassification, WaitingPeriodAndInsuredDays)
{
    // 20 insured days, a break of 30 days, then 10 days: 30 days count.
    TInsurancePeriod a;
    a.DateFrom = QDate(2025, 1, 1);
    a.DateTo = QDate(2025, 1, 20);
    TInsurancePeriod b;
    b.DateFrom = QDate(2025, 2, 20);  // break 21.01..19.02 = 30 days
    // 20 days in January plus 20 February to 1 March, 10 days. The day asked about is not counted,
    // and the periods may come in any order.
    EXPECT_EQ(TAbsenceCalc::InsuredDaysBefore({b, a}, QDate(2025, 3, 2)), 30);
    b.DateFrom = QDate(2025, 2, 21);  // break of 31 days
    // With the longer break the January days drop out, which leaves 21 February to 2 March, 10
    // days.
    EXPECT_EQ(TAbsenceCalc::InsuredDaysBefore({a, b}, QDate(2025, 3, 3)), 10);
    // The only period ended 41 days before the day asked about, so the break after it is too long
    // as well.
    EXPECT_EQ(TAbsenceCalc::InsuredDaysBefore({a}, QDate(2025, 3, 3)), 0);

    TSicknessSettings none;
    // With no insurance periods entered at all, the waiting period counts as served, so missing
    // data does not take pay away.
    EXPECT_TRUE(TAbsenceCalc::WaitingPeriodServed(none, QDate(2025, 1, 1)));

    // A period without a first day is open towards the past: insured long enough.
    TInsurancePeriod open;
    EXPECT_GT(TAbsenceCalc::InsuredDaysBefore({open}, QDate(2025, 3, 3)), 30);
    TSicknessSettings openOnly;
    openOnly.Periods.append(open);
    EXPECT_TRUE(TAbsenceCalc::WaitingPeriodServed(openOnly, QDate(2025, 3, 3)));
    // Now the open period ends before b starts on 21 February, so its unlimited past no longer
    // helps.
    open.DateTo = QDate(2025, 1, 20);
    EXPECT_EQ(TAbsenceCalc::InsuredDaysBefore({open, b}, QDate(2025, 3, 3)), 10);  // 31-day break

    // Hired on 1 March: days before 31 March are the waiting period.
    TSicknessSettings s = Insured(QDate(2025, 3, 1));
    const TAbsenceDays days =
        TAbsenceCalc::Classify({Absence(1, akSickness, QDate(2025, 3, 28), QDate(2025, 4, 2))}, s);
    // On 30 March only 29 insured days lie behind, on 31 March 30. The payer therefore changes
    // inside a single absence, and waiting is decided day by day.
    EXPECT_EQ(DayOf(days, QDate(2025, 3, 30)).Pay, apWaiting);
    // A waiting day does not use up the benefit period; the count starts with the first paid day.
    EXPECT_EQ(DayOf(days, QDate(2025, 3, 30)).BenefitDay, 0);
    EXPECT_EQ(DayOf(days, QDate(2025, 3, 31)).Pay, apEmployer);
    EXPECT_EQ(DayOf(days, QDate(2025, 3, 31)).EmployerDay, 1);  // waiting days not counted in the limit
    EXPECT_EQ(DayOf(days, QDate(2025, 3, 31)).BenefitDay, 1);

    // A work accident is never in the waiting period; a period without waiting neither.
    const TAbsenceDays acc =
        TAbsenceCalc::Classify({Absence(1, akWorkAccident, QDate(2025, 3, 2), QDate(2025, 3, 3))}, s);
    // ZUS pays from the first day here: an accident at work does not go through the employer's
    // days.
    EXPECT_EQ(acc.at(0).Pay, apZus);
    EXPECT_EQ(AbsenceDayZusCode(acc.at(0)), QStringLiteral("314"));
    // The same person and dates close to hiring, but the mark on the insurance period lifts the
    // wait and the employer pays at once.
    s.Periods[0].NoWaiting = true;
    EXPECT_EQ(TAbsenceCalc::Classify({Absence(1, akSickness, QDate(2025, 3, 2), QDate(2025, 3, 2))}, s).at(0).Pay,
              apEmployer);
}

TEST(AbsenceClassification, WaitingDaysCountForTheHospitalRuleOnly)
{
    // Born 1960: limit 14. Ten waiting days then sickness in hospital: the yearly sickness
    // counter includes the waiting days, so the 80 % hospital window ends earlier.
    TSicknessSettings s = Insured(QDate(2025, 1, 1), QDate(1960, 1, 1));
    // Insurance started on 1 January, so even the last of these ten days has only 18 insured days
    // before it.
    TAbsence first = Absence(1, akSickness, QDate(2025, 1, 10), QDate(2025, 1, 19));  // waiting
    TAbsence second = Absence(2, akSickness, QDate(2025, 3, 1), QDate(2025, 3, 31));
    second = AbsenceWithHospital(second, second.DateFrom, second.DateTo);
    const TAbsenceDays days = TAbsenceCalc::Classify({first, second}, s);
    EXPECT_EQ(days.at(0).Pay, apWaiting);
    // Positions now count from the start of the second absence, so position 13 is its 14th day.
    const TAbsenceDays march = TAbsenceDayArrayHelper::OfAbsence(days, 2);
    EXPECT_EQ(march.at(13).Pay, apEmployer);             // 14th employer day
    EXPECT_EQ(march.at(13).EmployerDay, 14);
    // The yearly sickness count is 10 waiting days plus 15, while the employer's count stood at 14
    // on the day before. The two must be kept apart: merging them would end the employer's pay
    // after 4 days.
    EXPECT_EQ(march.at(14).Pay, apZus);                  // sickness counter 25
    EXPECT_EQ(march.at(14).Rate, Currency::fromInt(80));
    EXPECT_EQ(march.at(22).Rate, Currency::fromInt(80)); // counter 33
    EXPECT_EQ(march.at(23).Rate, Currency::fromInt(70)); // counter 34
    // The benefit count leaves the waiting days out, so it is 15 where the sickness count is 25.
    EXPECT_EQ(march.at(14).BenefitDay, 15);
}

TEST(AbsenceClassification, RehabilitationCareMaternityAndPrior)
{
    const TSicknessSettings s = Insured(QDate(2020, 1, 1));
    // Rehabilitation directly after a work accident: 100 %, code 322.
    TAbsenceDays d = TAbsenceCalc::Classify({Absence(1, akWorkAccident, QDate(2025, 1, 1), QDate(2025, 1, 10)),
                                             Absence(2, akRehabilitation, QDate(2025, 1, 11), QDate(2025, 1, 13))},
                                            s);
    // The accident is inherited from the absence just before: it sets the rate, the code and the
    // insurance that pays.
    EXPECT_EQ(d.last().Rate, Currency::fromInt(100));
    EXPECT_TRUE(d.last().Accident);
    EXPECT_EQ(AbsenceDayZusCode(d.last()), QStringLiteral("322"));
    EXPECT_TRUE(IsAccidentInsuranceDay(d.last()));

    // After ordinary sickness: 90 % for three months, then 75 %, exhausted after twelve months.
    d = TAbsenceCalc::Classify({Absence(1, akSickness, QDate(2024, 7, 1), QDate(2024, 12, 28)),
                                Absence(2, akRehabilitation, QDate(2024, 12, 29), QDate(2025, 12, 30))},
                               s);
    const TAbsenceDays rehab = TAbsenceDayArrayHelper::OfAbsence(d, 2);
    // Rehabilitation opens its own chain although the sickness ended only the day before. Its
    // three and twelve months run from this date.
    EXPECT_EQ(DayOf(rehab, QDate(2024, 12, 29)).ChainStart, QDate(2024, 12, 29));
    // Three months from 29 December end on 28 March, so the lower rate begins on 29 March.
    EXPECT_EQ(DayOf(rehab, QDate(2025, 3, 28)).Rate, Currency::fromInt(90));
    EXPECT_EQ(DayOf(rehab, QDate(2025, 3, 29)).Rate, Currency::fromInt(75));
    // Twelve months end on 28 December 2025; the absence was made two days longer to show what
    // follows.
    EXPECT_EQ(DayOf(rehab, QDate(2025, 12, 28)).Pay, apZus);
    EXPECT_EQ(DayOf(rehab, QDate(2025, 12, 29)).Pay, apExhausted);
    EXPECT_EQ(AbsenceDayZusCode(DayOf(rehab, QDate(2025, 1, 5))), QStringLiteral("321"));

    // Care and maternity: ZUS, no waiting period; maternity takes the leave's rate.
    TAbsence mat = Absence(3, akMaternity, QDate(2025, 2, 1), QDate(2025, 2, 2));
    mat.MaternityLeave = mlMaternityAll;
    // Insured for only seven days before the leave, which would still be waiting time in case of
    // sickness.
    d = TAbsenceCalc::Classify({mat}, Insured(QDate(2025, 1, 25)));
    EXPECT_EQ(d.at(0).Pay, apZus);
    // 81.5 %, the rate tied to mlMaternityAll; Currency holds percentages here with four decimal
    // places.
    EXPECT_EQ(d.at(0).Rate, Currency::fromParts(81, 5000));
    EXPECT_EQ(d.at(1).ChainStart, QDate(2025, 2, 1));
    EXPECT_EQ(AbsenceDayZusCode(d.at(0)), QStringLiteral("311"));

    // An incapacity carried over from the previous program continues its count.
    TSicknessSettings prior = s;
    // The earlier incapacity ends on 31 January and the absence starts the next day, so they form
    // one chain. Its 31 days make the first new day number 32, and the chain start goes back to 1
    // January.
    prior.PriorIncapacityFrom = QDate(2025, 1, 1);
    prior.PriorIncapacityTo = QDate(2025, 1, 31);
    prior.PriorBenefitDays = 31;
    prior.PriorBenefitZus = true;
    d = TAbsenceCalc::Classify({Absence(1, akSickness, QDate(2025, 2, 1), QDate(2025, 2, 2))}, prior);
    EXPECT_EQ(d.at(0).ChainStart, QDate(2025, 1, 1));
    EXPECT_EQ(d.at(0).BenefitDay, 32);
    // The carried-over incapacity was already with ZUS, so ZUS pays on and the employer's days of
    // the new chain are not started.
    EXPECT_EQ(d.at(0).Pay, apZus);

    // Paid leave and unpaid kinds.
    d = TAbsenceCalc::Classify({Absence(1, akLeave, QDate(2025, 5, 5), QDate(2025, 5, 5)),
                                Absence(2, akParentalLeave, QDate(2025, 6, 5), QDate(2025, 6, 5)),
                                Absence(3, akUnexcused, QDate(2025, 7, 5), QDate(2025, 7, 4))},
                               s);
    // The third absence ends before it starts and yields no days, so two remain.
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.at(0).Pay, apPaidLeave);
    EXPECT_TRUE(AbsenceDayZusCode(d.at(0)).isEmpty());
    // Unpaid parental leave still has a code to report, unlike the paid leave above it.
    EXPECT_EQ(AbsenceDayZusCode(d.at(1)), QStringLiteral("121"));
}

// Care benefit: 60 days a year for a child under 8 or a sick child under 14,
// 30 for a child of art. 32 ust. 1 pkt 2a/2b, 14 for another family member;
// all within 60, and within 30 while no day of care for a 60-day child was
// used in the year; days used elsewhere, as the employee states them, count.
TEST(AbsenceClassification, CareBenefitYearlyLimits)
{
    // The last argument is the number of days used elsewhere in the year, as the employee states
    // them.
    auto care = [](int id, TCareRecipient who, QDate from, QDate to, int used = 0) {
        TAbsence a = Absence(id, akCare, from, to);
        a.CareFor = who;
        a.CareDaysUsed = used;
        return a;
    };
    // Expected counts for one absence; together they must make up all of its days.
    struct Paid { int absenceId, paid, exhausted; };
    struct Row { const char* name; TAbsences absences; std::vector<Paid> expected; };
    // Traced rows: 50 days for a child leave 10 of the family member's 14, because all care shares
    // 60. In the row of four, 10 + 30 + 14 = 54 are used before the last absence, so 6 of its 10
    // days are paid. Over the new year, 14 - 5 = 9 of the 12 December days are paid and then 10 in
    // January. Two statements of 20 and 25 count as 25, not 45: 60 - 25 = 35 days, 10 in the first
    // absence and 25 in the second.
    const Row rows[] = {
        {"child: 60 of 70 days", {care(1, crChild, QDate(2025, 3, 1), QDate(2025, 5, 9))}, {{1, 60, 10}}},
        {"child of pkt 2a/2b: 30 of 35 days", {care(1, crChildSpecial, QDate(2025, 3, 1), QDate(2025, 4, 4))},
         {{1, 30, 5}}},
        {"family member: 14 of 20 days", {care(1, crFamilyMember, QDate(2025, 3, 1), QDate(2025, 3, 20))},
         {{1, 14, 6}}},
        {"55 days stated by the other parent leave 5",
         {care(1, crChild, QDate(2025, 3, 1), QDate(2025, 3, 10), 55)}, {{1, 5, 5}}},
        {"60 together: a family member after 50 days of a child",
         {care(1, crChild, QDate(2025, 1, 1), QDate(2025, 2, 19)),
          care(2, crFamilyMember, QDate(2025, 3, 1), QDate(2025, 3, 14))},
         {{1, 50, 0}, {2, 10, 4}}},
        {"30 together without a child of the 60-day group",
         {care(1, crChildSpecial, QDate(2025, 1, 1), QDate(2025, 1, 25)),
          care(2, crFamilyMember, QDate(2025, 2, 1), QDate(2025, 2, 10))},
         {{1, 25, 0}, {2, 5, 5}}},
        {"with care for a child first the 30- and 14-day groups fill up to 60",
         {care(1, crChild, QDate(2025, 1, 1), QDate(2025, 1, 10)),
          care(2, crChildSpecial, QDate(2025, 2, 1), QDate(2025, 3, 2)),
          care(3, crFamilyMember, QDate(2025, 4, 1), QDate(2025, 4, 20)),
          care(4, crChild, QDate(2025, 5, 1), QDate(2025, 5, 10))},
         {{1, 10, 0}, {2, 30, 0}, {3, 14, 6}, {4, 6, 4}}},
        {"a new year starts the count again; the statement is of the first year",
         {care(1, crFamilyMember, QDate(2025, 12, 20), QDate(2026, 1, 10), 5)}, {{1, 9 + 10, 3}}},
        {"the largest statement of the year holds",
         {care(1, crChild, QDate(2025, 3, 1), QDate(2025, 3, 10), 20),
          care(2, crChild, QDate(2025, 4, 1), QDate(2025, 5, 10), 25)},
         {{1, 10, 0}, {2, 25, 15}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // All absences of a row are classified in one call, since the yearly limits are shared
        // between them.
        const TAbsenceDays days = TAbsenceCalc::Classify(r.absences, Insured(QDate(2024, 1, 1)));
        for (const Paid& p : r.expected) {
            SCOPED_TRACE(p.absenceId);
            const TAbsenceDays of = TAbsenceDayArrayHelper::OfAbsence(days, p.absenceId);
            EXPECT_EQ(TAbsenceDayArrayHelper::CountOfPay(of, apZus), p.paid);
            EXPECT_EQ(TAbsenceDayArrayHelper::CountOfPay(of, apExhausted), p.exhausted);
            // Proves that no day has a payer other than these two, such as the employer or a
            // waiting day.
            EXPECT_EQ(of.size(), p.paid + p.exhausted);
        }
    }

    // Days are used in date order: the 61st day of the year is beyond the limit.
    const TAbsenceDays d = TAbsenceCalc::Classify({care(1, crChild, QDate(2025, 3, 1), QDate(2025, 5, 9))},
                                                  Insured(QDate(2024, 1, 1)));
    // 31 days of March and 29 of April make 60.
    const TAbsenceDay& last = DayOf(d, QDate(2025, 4, 29));
    const TAbsenceDay& beyond = DayOf(d, QDate(2025, 4, 30));
    EXPECT_EQ(last.Pay, apZus);
    EXPECT_EQ(AbsenceDayZusCode(last), QStringLiteral("312"));
    EXPECT_EQ(AbsenceDayPayText(last), QStringLiteral("zasiłek"));
    EXPECT_EQ(beyond.Pay, apExhausted);
    EXPECT_EQ(AbsenceDayPayText(beyond), QStringLiteral("limit zasiłku opiekuńczego wyczerpany"));
    EXPECT_EQ(AbsenceDayZusCode(beyond), QStringLiteral("151"));
    // Running out of the limit changes the payer but does not break the chain.
    EXPECT_EQ(beyond.ChainStart, QDate(2025, 3, 1));
}

TEST(AbsenceRecords, NormalizeAndValidate)
{
    // Care with hospital, maternity and other-benefit data filled in, none of which belongs to it.
    // Normalizing has to reset them, so that values left from another kind do not stay in the
    // record.
    TAbsence a = Absence(0, akCare, QDate(2025, 1, 1), QDate(2025, 1, 10));
    a.Certificate = QStringLiteral(" zz 123 ");
    a.HospitalFrom = QDate(2025, 1, 2);
    a.HospitalTo = QDate(2025, 1, 3);
    a.MaternityLeave = mlParental;
    a.OtherTitles = motThisPayer;
    a.OtherBenefit = Currency::fromRaw(1234567);
    const TAbsence n = TAbsenceHelper::Normalized(a);
    // The ends are trimmed and letters raised to capitals, while the space inside stays.
    EXPECT_EQ(n.Certificate, QStringLiteral("ZZ 123"));
    EXPECT_FALSE(n.HospitalFrom.isValid());
    EXPECT_EQ(n.MaternityLeave, mlMaternity);
    EXPECT_EQ(n.OtherTitles, motNone);
    EXPECT_EQ(n.OtherBenefit, Currency());

    // Whom the care is for and the days stated belong to care benefit only.
    TAbsence leave = Absence(0, akLeave, QDate(2025, 1, 1), QDate(2025, 1, 10));
    leave.CareFor = crFamilyMember;
    leave.CareDaysUsed = 7;
    // crChild and 0 are the neutral values for kinds other than care, so they say nothing about a
    // child.
    EXPECT_EQ(TAbsenceHelper::Normalized(leave).CareFor, crChild);
    EXPECT_EQ(TAbsenceHelper::Normalized(leave).CareDaysUsed, 0);
    TAbsence careOf = a;
    careOf.CareFor = crFamilyMember;
    careOf.CareDaysUsed = 7;
    EXPECT_EQ(TAbsenceHelper::Normalized(careOf).CareFor, crFamilyMember);
    EXPECT_EQ(TAbsenceHelper::Normalized(careOf).CareDaysUsed, 7);

    TAbsence m = Absence(0, akMaternity, QDate(2025, 1, 1), QDate(2025, 1, 10));
    m.MaternityLeave = mlParentalAll;
    m.OtherTitles = motThisPayer;
    m.OtherBenefit = Currency::fromRaw(1234567);
    m.CompensationRequest = QDate(2025, 2, 1);
    const TAbsence mn = TAbsenceHelper::Normalized(m);
    // For maternity the other benefit is kept but rounded to grosze: 123.4567 becomes 123.46.
    EXPECT_EQ(mn.OtherBenefit, Currency::fromRaw(1234600));
    // The request date does not stay with mlParentalAll, even though the kind is maternity.
    EXPECT_FALSE(mn.CompensationRequest.isValid());

    // Field names the input the message belongs to; afNone with an empty message is a valid
    // record.
    struct Row { const char* name; TAbsence absence; TAbsenceField field; const char* message; };
    // Takes the record by value, so every row starts from an unchanged ok and differs from it only
    // in what its lambda sets.
    auto with = [](TAbsence x, auto f) { f(x); return x; };
    const TAbsence ok = Absence(0, akSickness, QDate(2025, 1, 1), QDate(2025, 1, 10));
    // Lengths include both ends: 1 January 2025 to 1 January 2026 is 366 days, the longest
    // allowed. Parental leave has its own limit of 1,096 days, reached on 1 January 2028. The care
    // statement is accepted from 0 to 60, both included.
    const Row rows[] = {
        {"valid", ok, afNone, ""},
        {"no person", with(ok, [](TAbsence& x) { x.PersonId = 0; }), afPerson, "Wybierz pracownika."},
        {"no start", with(ok, [](TAbsence& x) { x.DateFrom = QDate(); }), afDateFrom, "Podaj pierwszy dzień nieobecności."},
        {"reversed", with(ok, [](TAbsence& x) { x.DateTo = QDate(2024, 12, 31); }), afDateTo,
         "Ostatni dzień nieobecności jest wcześniejszy niż pierwszy."},
        {"367 days", with(ok, [](TAbsence& x) { x.DateTo = QDate(2026, 1, 2); }), afDateTo,
         "Nieobecność może obejmować najwyżej 366 dni - dłuższą wpisz w częściach (np. kolejne zwolnienia lekarskie)."},
        {"366 days", with(ok, [](TAbsence& x) { x.DateTo = QDate(2026, 1, 1); }), afNone, ""},
        {"parental 1096 days", with(ok, [](TAbsence& x) { x.Kind = akParentalLeave; x.DateTo = QDate(2028, 1, 1); }),
         afNone, ""},
        {"parental 1097 days", with(ok, [](TAbsence& x) { x.Kind = akParentalLeave; x.DateTo = QDate(2028, 1, 2); }),
         afDateTo,
         "Nieobecność może obejmować najwyżej 1096 dni - dłuższą wpisz w częściach (np. kolejne zwolnienia lekarskie)."},
        {"manual base on care", with(ok, [](TAbsence& x) { x.Kind = akCare; x.ManualBase = Currency::fromInt(10); }), afBase,
         "Podstawę wymiaru wpisuje się tylko przy chorobie (wynagrodzenie chorobowe pracodawcy)."},
        {"one hospital date", with(ok, [](TAbsence& x) { x.HospitalFrom = QDate(2025, 1, 2); }), afHospital,
         "Podaj pierwszy i ostatni dzień pobytu w szpitalu (albo żaden)."},
        {"hospital outside", with(ok, [](TAbsence& x) { x.HospitalFrom = QDate(2025, 1, 2); x.HospitalTo = QDate(2025, 1, 11); }),
         afHospital, "Pobyt w szpitalu musi mieścić się w okresie nieobecności."},
        {"care days stated below zero", with(ok, [](TAbsence& x) { x.Kind = akCare; x.CareDaysUsed = -1; }), afCare,
         "Dni zasiłku opiekuńczego wykorzystane już w tym roku (np. przez drugiego rodzica) - podaj liczbę od 0 do 60."},
        {"care days stated above 60", with(ok, [](TAbsence& x) { x.Kind = akCare; x.CareDaysUsed = 61; }), afCare,
         "Dni zasiłku opiekuńczego wykorzystane już w tym roku (np. przez drugiego rodzica) - podaj liczbę od 0 do 60."},
        {"care days stated 60", with(ok, [](TAbsence& x) { x.Kind = akCare; x.CareDaysUsed = 60; }), afNone, ""},
        {"notes", with(ok, [](TAbsence& x) { x.Notes = QString(501, u'x'); }), afNotes, "Uwagi - najwyżej 500 znaków."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TAbsenceValidationResult v = ValidateAbsence(r.absence);
        // Ties the flag to the other two results, so a record cannot be called valid and still
        // carry a message or a field.
        EXPECT_EQ(v.Valid, r.field == afNone && QString::fromUtf8(r.message).isEmpty());
        EXPECT_EQ(v.Field, r.field);
        EXPECT_EQ(v.Message, QString::fromUtf8(r.message));
    }
    TAbsence comp = Absence(0, akMaternity, QDate(2025, 1, 1), QDate(2025, 5, 20));
    comp.MaternityLeave = mlMaternityAll;
    // One day before the end of the leave is refused; the last day itself, 20 May, is accepted
    // below.
    comp.CompensationRequest = QDate(2025, 5, 19);
    EXPECT_EQ(ValidateAbsence(comp).Field, afCompensation);
    comp.CompensationRequest = QDate(2025, 5, 20);
    EXPECT_TRUE(ValidateAbsence(comp).Valid);
}

TEST(AbsenceRecords, CodesTextsAndHelpers)
{
    // 18 is accepted and 19 is not. An unknown code raises an error that names the number, where a
    // silent default would turn it into another kind of absence.
    EXPECT_EQ(TAbsenceKindHelper::FromCode(18), akParentalLeave);
    try {
        TAbsenceKindHelper::FromCode(19);
        FAIL();
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj nieobecności: 19."));
    }
    EXPECT_THROW(TMaternityLeaveHelper::FromCode(5), EPayrollError);
    EXPECT_THROW(TMaternityOtherTitlesHelper::FromCode(3), EPayrollError);
    // Code and FromCode must undo each other, or a stored record would come back with another
    // recipient.
    EXPECT_EQ(TCareRecipientHelper::FromCode(TCareRecipientHelper::Code(crFamilyMember)), crFamilyMember);
    EXPECT_EQ(TCareRecipientHelper::Code(crChild), 0);
    try {
        TCareRecipientHelper::FromCode(3);
        FAIL();
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznana osoba objęta opieką: 3."));
    }
    // The limits of each recipient alone; Classify also applies the shared limits of 60 and 30
    // days.
    EXPECT_EQ(TCareRecipientHelper::YearLimit(crChild), 60);
    EXPECT_EQ(TCareRecipientHelper::YearLimit(crChildSpecial), 30);
    EXPECT_EQ(TCareRecipientHelper::YearLimit(crFamilyMember), 14);
    EXPECT_EQ(TCareRecipientHelper::Caption(crFamilyMember),
              QStringLiteral("Inny członek rodziny, także chore dziecko powyżej 14 lat (do 14 dni w roku)"));
    // A day nobody has classified reads as unpaid.
    EXPECT_EQ(AbsenceDayPayText(TAbsenceDay{}), QStringLiteral("bez wynagrodzenia"));
    // Decimal comma, no trailing zeros and at most two decimals: 81.5000 gives 81,5 and 7.2550
    // rounds up to 7,26.
    EXPECT_EQ(PercentText(Currency::fromParts(81, 5000)), QStringLiteral("81,5"));
    EXPECT_EQ(PercentText(Currency::fromInt(80)), QStringLiteral("80"));
    EXPECT_EQ(PercentText(Currency::fromParts(7, 2550)), QStringLiteral("7,26"));
    EXPECT_EQ(DaysText(1), QStringLiteral("1 dzień"));
    EXPECT_EQ(DaysText(5), QStringLiteral("5 dni"));
    EXPECT_TRUE(IsJustifiedExceptUnpaidLeave(akExcusedUnpaid));
    EXPECT_FALSE(IsJustifiedExceptUnpaidLeave(akCarerLeave));
    EXPECT_FALSE(IsExcusedKind(akUnexcused));
    EXPECT_EQ(AbsenceKindRate(akForceMajeure), 50);
    EXPECT_EQ(AbsenceBenefitName(akWorkAccident), QStringLiteral("Zasiłek chorobowy z ubezpieczenia wypadkowego"));
    const TAbsence a = Absence(3, akSickness, QDate(2025, 1, 30), QDate(2025, 2, 2));
    // 30 and 31 January, 1 and 2 February: both ends count.
    EXPECT_EQ(AbsenceCalendarDays(a), 4);
    // One shared day is enough for an overlap; a range starting the day after the absence does not
    // touch it.
    EXPECT_TRUE(AbsenceOverlaps(a, QDate(2025, 2, 2), QDate(2025, 3, 1)));
    EXPECT_FALSE(AbsenceOverlaps(a, QDate(2025, 2, 3), QDate(2025, 3, 1)));
    TAbsences list{a};
    EXPECT_EQ(TAbsenceArrayHelper::IndexOf(list, 3), 0);
    // The list has one item, so index 1 is just past its end and must raise an error.
    EXPECT_THROW(TAbsenceArrayHelper::Delete(list, 1), ERangeError);
}
