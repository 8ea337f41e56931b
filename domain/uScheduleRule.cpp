/*
 * Turns a person's schedule into a list of findings and leaves the given days unchanged.
 * CheckSchedule builds one TScheduleCheck, whose Run first prepares sorted day lists, then lets
 * ValidShifts derive the shift list, and then runs the rule checks over that shared state.
 * Minute-based rules compare shifts on one absolute time axis, so rests across midnight or across
 * the start of the period need no special case. Earlier days serve as context: they influence
 * rests, Sunday runs and the matching of days off, but their own faults are mostly left
 * unreported.
 */
#include "domain/uScheduleRule.h"

#include "base/uDateTexts.h"
#include "domain/uPayrollCalendar.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 WeeklyRestMinutes = 2100;      // 35 hours
constexpr qint64 DailyRestMinutes = 660;        // 11 hours
constexpr qint64 EmployeeDayMinutes = 1440;
// Long enough for the open-ended gaps around the shifts to count as full weekly rests.
constexpr qint64 OutsideMinutes = 576000;       // 400 days before the first and after the last shift
// Staying near half of the qint64 range leaves room to subtract a start of -576000 without
// overflow.
constexpr qint64 EndlessMinute = (qint64(1) << 62) - 1;

QString DateText(const QDate& date)
{
    return FormatAppDate(date);
}

// Holds the state of a single run. Run appends to FContext, FShifts and FProblems without clearing
// them, so each check needs a new object.
class TScheduleCheck {
public:
    TScheduleCheck(const TScheduleSettings& settings, const TSettlementPeriod& period,
                   const QDate& employmentFrom, const QDate& employmentTo)
        : FSettings(settings), FPeriod(period)
    {
        // When this yields false there is no day to check: InCheckRange then refuses all dates,
        // and the checks that walk from FFirst to FLast return early.
        FHasRange = ClipPeriod(period, employmentFrom, employmentTo, FFirst, FLast);
    }

    TScheduleProblems Run(const TScheduleDays& days, const TScheduleDays& daysBefore)
    {
        FDays = days;
        TScheduleDayArrayHelper::SortByDate(FDays);
        // A date present in both lists is kept only from the current days, so that a stored copy
        // of the same day cannot add a second shift and distort rests and sums.
        for (const TScheduleDay& d : daysBefore) {
            TScheduleDay found;
            if (!TScheduleDayArrayHelper::Find(FDays, d.Date, found))
                FContext.append(d);
        }
        TScheduleDayArrayHelper::SortByDate(FContext);

        CheckCoverage();
        // Must run before the checks below, because they read FShifts; CheckCoverage works on
        // FDays alone.
        ValidShifts();
        CheckNightWork();
        CheckDailyRest();
        CheckWeeklyRest();
        CheckWorkTimeNorm();
        CheckSundays();
        CheckCompensationDays();
        return FProblems;
    }

private:
    void AddProblem(TScheduleProblemSeverity severity, const QDate& date, const QString& text)
    {
        FProblems.append({severity, date, text});
    }

    bool InCheckRange(const QDate& date) const
    {
        return FHasRange && date >= FFirst && date <= FLast;
    }

    void CheckCoverage()
    {
        // Comparing neighbours is enough because Run sorted the days by date. Three entries on one
        // date give two errors.
        for (qsizetype i = 1; i < FDays.size(); ++i)
            if (FDays.at(i).Date == FDays.at(i - 1).Date)
                AddProblem(spsError, FDays.at(i).Date, QStringLiteral("Dwa wpisy harmonogramu w jednym dniu."));
        for (const TScheduleDay& d : FDays) {
            // Only work is reported outside the range; other kinds of day may lie there without a
            // finding. A date inside the period but outside the range can only have been cut off
            // by the employment dates, which selects the message.
            if (d.Kind != sdkWork || InCheckRange(d.Date))
                continue;
            if (FPeriod.Contains(d.Date))
                AddProblem(spsError, d.Date, QStringLiteral("Praca poza okresem zatrudnienia."));
            else
                AddProblem(spsError, d.Date,
                           QStringLiteral("Praca poza okresem rozliczeniowym %1.").arg(FPeriod.Text()));
        }
        if (!FHasRange)
            return;
        int missing = 0;
        QDate firstMissing;
        TScheduleDay found;
        // Missing days are gathered into one warning dated on the first of them, so an empty month
        // gives one finding instead of thirty. The days counted need not be consecutive.
        for (QDate d = FFirst; d <= FLast; d = d.addDays(1)) {
            if (TScheduleDayArrayHelper::Find(FDays, d, found))
                continue;
            if (missing == 0)
                firstMissing = d;
            ++missing;
        }
        if (missing == 1)
            AddProblem(spsWarning, firstMissing, QStringLiteral("Brak harmonogramu na ten dzień."));
        else if (missing > 1)
            AddProblem(spsWarning, firstMissing,
                       QStringLiteral("Brak harmonogramu na %1 dni okresu (pierwszy %2).")
                           .arg(missing)
                           .arg(DateText(firstMissing)));
    }

    // Builds FShifts from the context and the current days. Context shifts with invalid hours are
    // dropped silently, while current ones are reported and then left out, so the later minute
    // arithmetic sees only lengths from 1 to 1440.
    void ValidShifts()
    {
        for (const TScheduleDay& d : FContext) {
            if (d.Kind == sdkWork && HasValidHours(d))
                FShifts.append({d, false, false});
        }
        const int limit = MaxShiftMinutes(FSettings);
        for (const TScheduleDay& d : FDays) {
            if (d.Kind != sdkWork)
                continue;
            if (!HasValidHours(d)) {
                AddProblem(spsError, d.Date,
                           QStringLiteral("Nieprawidłowe godziny pracy (początek 0:00-23:59, czas pracy od 1 "
                                          "minuty do 24 godz.)."));
                continue;
            }
            // The shift is added before its length is tested: one that exceeds the limit still
            // takes up time and must count for rests and the norm.
            FShifts.append({d, true, InCheckRange(d.Date)});
            if (d.Minutes > limit) {
                const QString text = FSettings.System == wtsEquivalent
                    ? QStringLiteral("Zmiana %1 - dłuższa niż %2 w systemie równoważnym (art. 135 § 1).")
                    : QStringLiteral("Zmiana %1 - dłuższa niż %2 w systemie podstawowym (art. 129 § 1).");
                AddProblem(spsError, d.Date, text.arg(DurationText(d.Minutes), DurationText(limit)));
            }
        }
        // CheckDailyRest compares neighbours and RestGaps requires start order. For equal starts
        // the stable sort keeps context shifts ahead of current ones, as they were appended first.
        std::stable_sort(FShifts.begin(), FShifts.end(), [](const TCheckShift& a, const TCheckShift& b) {
            return ShiftStartMinute(a.Day) < ShiftStartMinute(b.Day);
        });
    }

    // The in-range shifts are first judged together to decide whether the person is a night
    // worker. If so, the 8-hour limit applies to each of those shifts, including one with no night
    // hours of its own.
    void CheckNightWork()
    {
        if (!FSettings.LimitedNightWork)
            return;
        TScheduleDays inRange;
        for (const TCheckShift& s : FShifts)
            if (s.InRange)
                inRange.append(s.Day);
        if (!IsNightWorker(inRange, NightStartOf(FSettings)))
            return;
        for (const TScheduleDay& d : inRange) {
            if (d.Minutes > 480)
                AddProblem(spsError, d.Date,
                           QStringLiteral("Zmiana %1 - pracujący w nocy przy pracach szczególnie niebezpiecznych "
                                          "lub z dużym wysiłkiem najwyżej 8 godz. na dobę (art. 151⁷ § 3).")
                               .arg(DurationText(d.Minutes)));
        }
    }

    // Measures each current shift against the one just before it, which may be a context shift;
    // this is how the rest across the start of the period is covered. The first shift in the list
    // has no predecessor and is not tested.
    void CheckDailyRest()
    {
        for (qsizetype i = 1; i < FShifts.size(); ++i) {
            const TCheckShift& shift = FShifts.at(i);
            if (!shift.Current)
                continue;
            const TScheduleDay& prev = FShifts.at(i - 1).Day;
            const qint64 start = ShiftStartMinute(shift.Day);
            const qint64 prevEnd = ShiftEndMinute(prev);
            if (start < prevEnd) {
                AddProblem(spsError, shift.Day.Date,
                           QStringLiteral("Zmiana zaczyna się przed końcem poprzedniej (%1 %2).")
                               .arg(DateText(prev.Date), ScheduleDayText(prev)));
                // With an overlap the rest would be negative, so the two tests below are skipped.
                continue;
            }
            if (start - prevEnd < DailyRestMinutes)
                AddProblem(spsError, shift.Day.Date,
                           QStringLiteral("Odpoczynek dobowy %1 - krótszy niż 11 godz. (art. 132 § 1).")
                               .arg(DurationText(start - prevEnd)));
            // Independent of the rest test. Work 8:00-16:00 followed by a start at 7:00 leaves 15
            // hours of rest but only 23 hours between starts, so only this error appears;
            // 14:00-22:00 followed by 6:00 gives 8 and 16 hours, and both errors.
            if (start - ShiftStartMinute(prev) < EmployeeDayMinutes)
                AddProblem(spsError, shift.Day.Date,
                           QStringLiteral("Praca dwukrotnie w tej samej dobie pracowniczej (doba od %1 %2) - "
                                          "nadgodziny (art. 128 § 3 pkt 1, art. 151 § 1).")
                               .arg(DateText(prev.Date), TimeOfDayText(prev.StartMinute)));
        }
    }

    // Assigns rests to weeks in date order, trying for each week a long rest already in use, then
    // an unused rest of 35 hours, then a shorter one at a change of shift. The uses list records
    // how many weeks each gap has served, which keeps one rest from covering several weeks unless
    // it is long enough.
    void CheckWeeklyRest()
    {
        if (!FHasRange)
            return;
        const QList<TRestGap> gaps = RestGaps(FShifts);
        QList<int> uses(gaps.size(), 0);
        // Weeks are blocks of seven days counted from the start of the period, whatever weekday
        // that is. Blocks not wholly inside the range are skipped, so a 30-day period has four
        // tested weeks and two days left over.
        for (QDate weekStart = FPeriod.DateFrom; weekStart <= FLast; weekStart = weekStart.addDays(7)) {
            const QDate weekEnd = weekStart.addDays(6);
            if (weekStart < FFirst || weekEnd > FLast)
                continue;
            const qint64 ws = DayStartMinute(weekStart);
            const qint64 we = ws + 7 * 1440;
            const QString weekText = QStringLiteral("%1 - %2").arg(DateText(weekStart), DateText(weekEnd));

            // A long rest already counted for the week before may serve this
            // week too when enough of it lies on each side of the week start.
            bool served = false;
            for (qsizetype g = 0; g < gaps.size() && !served; ++g) {
                const TRestGap& gap = gaps.at(g);
                if (uses.at(g) < 1)
                    continue;
                const qint64 inside = OverlapMinutes(gap.Start, gap.Finish, ws, we);
                // The part before this week must hold 35 hours for each week already served. A
                // rest of 4200 minutes split evenly by the week start has 2100 on each side and
                // serves both weeks; with 2000 before it, it could not be used again.
                const qint64 before = std::min(gap.Finish, ws) - gap.Start;
                if (inside >= WeeklyRestMinutes && before >= uses.at(g) * WeeklyRestMinutes) {
                    ++uses[g];
                    served = true;
                }
            }
            if (served)
                continue;

            qint64 longest = 0;
            // Takes the earliest unused gap touching the week, which leaves a later one reaching
            // into the next week available there. Its full length counts, including any part
            // outside the week.
            for (qsizetype g = 0; g < gaps.size(); ++g) {
                const TRestGap& gap = gaps.at(g);
                if (gap.Start >= we)
                    break;
                if (uses.at(g) != 0 || gap.Finish <= ws)
                    continue;
                const qint64 length = gap.Finish - gap.Start;
                longest = std::max(longest, length);
                if (length >= WeeklyRestMinutes) {
                    uses[g] = 1;
                    served = true;
                    break;
                }
            }
            if (served)
                continue;

            for (qsizetype g = 0; g < gaps.size(); ++g) {
                const TRestGap& gap = gaps.at(g);
                if (gap.Start >= we)
                    break;
                // Gaps of 2100 minutes or more were taken by the loop above, so what passes here
                // is between 24 and 35 hours. Marking it as used stops the next week from claiming
                // it too.
                if (uses.at(g) != 0 || gap.Finish <= ws || !gap.ShiftChange()
                    || gap.Finish - gap.Start < 1440)
                    continue;
                uses[g] = 1;
                served = true;
                AddProblem(spsWarning, weekStart,
                           QStringLiteral("Tydzień %1: odpoczynek tygodniowy %2 - krótszy niż 35 godz., "
                                          "dopuszczalny tylko przy przejściu na inną zmianę (art. 133 § 2).")
                               .arg(weekText, DurationText(gap.Finish - gap.Start)));
                break;
            }
            if (served)
                continue;

            // The longest value covers unused gaps only and is 0 when no such gap touches the
            // week.
            AddProblem(spsError, weekStart,
                       QStringLiteral("Tydzień %1: brak 35 godz. nieprzerwanego odpoczynku (najdłuższa "
                                      "niezaliczona innemu tygodniowi przerwa %2; art. 133 § 1).")
                           .arg(weekText, DurationText(longest)));
        }
    }

    void CheckWorkTimeNorm()
    {
        if (!FHasRange)
            return;
        qint64 planned = 0;
        for (const TCheckShift& s : FShifts)
            if (s.InRange)
                planned += s.Day.Minutes;
        // The norm is computed for the range narrowed to the employment, matching the shifts
        // summed above. A plan equal to the norm gives no finding.
        const qint64 norm =
            WorkTimeNormMinutes(FFirst, FLast, FSettings.WorkTimeNumerator, FSettings.WorkTimeDenominator);
        if (planned > norm)
            AddProblem(spsError, QDate(),
                       QStringLiteral("Zaplanowano %1 - o %2 ponad wymiar okresu %3; nadgodzin nie planuje się "
                                      "(art. 130, art. 151 § 1).")
                           .arg(DurationText(planned), DurationText(planned - norm), DurationText(norm)));
        else if (planned < norm)
            AddProblem(spsWarning, QDate(),
                       QStringLiteral("Zaplanowano %1 - o %2 mniej niż wymiar okresu %3 (art. 130).")
                           .arg(DurationText(planned), DurationText(norm - planned), DurationText(norm)));

        // Counts distinct dates from FDays, not FShifts, so a work day with invalid hours still is
        // not a free day and a duplicated date counts once.
        QList<QDate> workDays;
        for (const TScheduleDay& d : FDays)
            if (d.Kind == sdkWork && InCheckRange(d.Date) && !workDays.contains(d.Date))
                workDays.append(d.Date);
        const int days = int(FFirst.daysTo(FLast)) + 1;
        // The norm in hours divided by 8 gives the working days: 30 days with a norm of 168 hours
        // have 21 of them, so 9 must be free. The part-time fraction plays no role here. Days
        // without an entry count as free.
        const int required = days - WorkingHoursNorm(FFirst, FLast) / 8;
        const int free = days - int(workDays.size());
        if (free < required)
            AddProblem(spsError, QDate(),
                       QStringLiteral("Za mało dni wolnych od pracy: %1, wymagane co najmniej %2 - przeciętnie "
                                      "pięciodniowy tydzień pracy (art. 129 § 1, art. 147).")
                           .arg(free)
                           .arg(required));
    }

    bool HasEntryOn(const QDate& date) const
    {
        TScheduleDay found;
        return TScheduleDayArrayHelper::Find(FDays, date, found)
            || TScheduleDayArrayHelper::Find(FContext, date, found);
    }

    // Walks the Sundays from the earliest to the latest known day, context included, so a run
    // begun before the period is counted in full.
    void CheckSundays()
    {
        if (!FHasRange || (FDays.isEmpty() && FContext.isEmpty()))
            return;
        QDate earliest, latest;
        for (const TScheduleDays* list : {&FDays, &FContext}) {
            for (const TScheduleDay& d : *list) {
                if (!earliest.isValid() || d.Date < earliest)
                    earliest = d.Date;
                if (!latest.isValid() || d.Date > latest)
                    latest = d.Date;
            }
        }
        if (!earliest.isValid())
            return;
        // Qt numbers Monday as 1 and Sunday as 7: a Wednesday moves forward 4 days, while a Sunday
        // stays where it is.
        QDate sunday = earliest.addDays((7 - earliest.dayOfWeek()) % 7);
        int run = 0;
        bool reported = false;
        for (; sunday <= latest; sunday = sunday.addDays(7)) {
            // A Sunday without an entry breaks the run, since nothing is known about it.
            if (!HasEntryOn(sunday)) {
                run = 0;
                reported = false;
                continue;
            }
            // All shifts are tested against the Sunday window, not just the entry of that date,
            // because a shift may run past midnight.
            const bool worked = std::any_of(FShifts.cbegin(), FShifts.cend(), [&](const TCheckShift& s) {
                return SundayWindowMinutes(s.Day, sunday) > 0;
            });
            if (!worked) {
                run = 0;
                reported = false;
                continue;
            }
            ++run;
            // Gives one error per run. If the fourth Sunday falls before the range, the flag stays
            // unset and the first worked Sunday inside the range is reported instead.
            if (run >= 4 && !reported && sunday >= FFirst && sunday <= FLast) {
                AddProblem(spsError, sunday,
                           QStringLiteral("Praca w 4 kolejne niedziele (%1 - %2) - niedziela wolna od pracy co "
                                          "najmniej raz na 4 tygodnie (art. 151¹²).")
                               .arg(DateText(sunday.addDays(-21)), DateText(sunday)));
                reported = true;
            }
        }
    }

    // Collects needs from context shifts as well, because their days off may lie in this period
    // and must not look free for the period's own Sundays and holidays.
    void CheckCompensationDays()
    {
        TCompensationNeeds needs;
        for (const TCheckShift& s : FShifts)
            AddCompensationNeeds(needs, s.Day, s.Current);
        // A context shift can create a need dated inside the range, for example when it crosses
        // midnight into the first day; such a need is reported too.
        for (TCompensationNeed& need : needs)
            if (InCheckRange(need.Date))
                need.Report = true;
        SortNeeds(needs);

        QList<QDate> dates;
        for (const TScheduleDays* list : {&FContext, &FDays})
            for (const TScheduleDay& d : *list)
                if (d.Kind == sdkCompensation)
                    dates.append(d.Date);
        std::sort(dates.begin(), dates.end());
        // Runs parallel to dates by index, so dates must not be reordered after this point. All
        // six matching calls share it: a day taken by one call is gone for the next, which makes
        // their order significant.
        QList<bool> used(dates.size(), false);

        // Sundays before the period claim their days off before the period's
        // own Sundays fall back to days outside the six-day term.
        const int months = FSettings.PeriodMonths;
        MatchCompensationDays(needs, dates, used, FPeriod, months, true, 0);
        MatchCompensationDays(needs, dates, used, FPeriod, months, true, 1);
        MatchCompensationDays(needs, dates, used, FPeriod, months, false, 0);
        MatchCompensationDays(needs, dates, used, FPeriod, months, false, 1);
        MatchCompensationDays(needs, dates, used, FPeriod, months, false, 2);
        MatchCompensationDays(needs, dates, used, FPeriod, months, true, 2);

        for (const TCompensationNeed& need : needs) {
            if (!need.Report)
                continue;
            if (!need.Compensation.isValid()) {
                AddProblem(spsWarning, need.Date,
                           need.Sunday
                               ? QStringLiteral("Praca w niedzielę bez dnia wolnego w zamian (WS) - dodatek 100% za "
                                                "każdą godzinę pracy w niedzielę (art. 151¹¹ § 3).")
                               : QStringLiteral("Praca w święto bez dnia wolnego w zamian (WS) w okresie "
                                                "rozliczeniowym - dodatek 100% za każdą godzinę pracy w święto "
                                                "(art. 151¹¹ § 3)."));
            } else if (!need.InTerm) {
                AddProblem(spsWarning, need.Date,
                           QStringLiteral("Dzień wolny za pracę w niedzielę wyznaczony na %1, poza 6 dniami przed "
                                          "lub po niedzieli - dopuszczalne tylko, gdy wcześniej nie było to możliwe "
                                          "(art. 151¹¹ § 2).")
                               .arg(DateText(need.Compensation)));
            }
        }
        // Days off left over outside the range are ignored.
        for (qsizetype i = 0; i < dates.size(); ++i)
            if (!used.at(i) && InCheckRange(dates.at(i)))
                AddProblem(spsWarning, dates.at(i),
                           QStringLiteral("Dzień wolny w zamian (WS) bez pracy w niedzielę lub święto, za którą "
                                          "przysługuje (art. 151¹¹ § 1)."));
    }

    const TScheduleSettings FSettings;
    const TSettlementPeriod FPeriod;
    bool FHasRange = false;
    // Bounds of the period narrowed to the employment, both inclusive; meaningful only while
    // FHasRange is true.
    QDate FFirst;
    QDate FLast;
    TScheduleDays FDays;
    // Earlier days whose date does not occur in FDays.
    TScheduleDays FContext;
    QList<TCheckShift> FShifts;
    TScheduleProblems FProblems;
};

} // namespace

bool TScheduleProblemArrayHelper::HasErrors(const TScheduleProblems& problems)
{
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const TScheduleProblem& p) { return p.Severity == spsError; });
}

bool TRestGap::ShiftChange() const
{
    // An open-ended gap has -1 on one side and therefore does not qualify as a change of shift.
    return BeforeStartMinute >= 0 && AfterStartMinute >= 0 && BeforeStartMinute != AfterStartMinute;
}

bool HasValidHours(const TScheduleDay& day)
{
    return day.StartMinute >= 0 && day.StartMinute <= 1439 && day.Minutes >= 1 && day.Minutes <= 1440;
}

bool IsNightWorker(const TScheduleDays& days, int nightStart)
{
    qint64 minutes = 0;
    qint64 night = 0;
    bool everyDay = true;
    for (const TScheduleDay& d : days) {
        if (d.Kind != sdkWork || d.Minutes <= 0)
            continue;
        const qint64 n = NightMinutes(d.Date, d.StartMinute, d.Minutes, nightStart);
        minutes += d.Minutes;
        night += n;
        if (n < 180)
            everyDay = false;
    }
    // Requiring a minute of work keeps an empty list from passing, as everyDay starts out true.
    // Three 8-hour shifts total 1440 minutes, so 360 night minutes in one of them suffice: 4 * 360
    // reaches 1440 although the other two have none.
    return minutes >= 1 && (everyDay || 4 * night >= minutes);
}

QList<TRestGap> RestGaps(const QList<TCheckShift>& shifts)
{
    QList<TRestGap> gaps;
    if (shifts.isEmpty()) {
        gaps.append({-OutsideMinutes, EndlessMinute, -1, -1});
        return gaps;
    }
    // Holds the latest end seen so far, and starts 400 days before the first shift so that the
    // first gap arises from the same test as the others.
    qint64 covered = ShiftStartMinute(shifts.first().Day) - OutsideMinutes;
    int remembered = -1;
    for (const TCheckShift& s : shifts) {
        const qint64 start = ShiftStartMinute(s.Day);
        const qint64 end = ShiftEndMinute(s.Day);
        // Touching or overlapping shifts leave no gap, so gaps of zero length do not occur.
        if (covered < start)
            gaps.append({covered, start, remembered, s.Day.StartMinute});
        // A shift lying within an earlier one changes nothing. After 0-600, a shift of 100-300
        // leaves the end at 600, and the remembered start remains that of the shift ending last.
        if (covered < end) {
            covered = end;
            remembered = s.Day.StartMinute;
        }
    }
    gaps.append({covered, covered + OutsideMinutes, remembered, -1});
    return gaps;
}

TScheduleProblems CheckSchedule(const TScheduleSettings& settings, const TSettlementPeriod& period,
                                const TScheduleDays& days, const TScheduleDays& daysBefore,
                                const QDate& employmentFrom, const QDate& employmentTo)
{
    TScheduleCheck check(settings, period, employmentFrom, employmentTo);
    return check.Run(days, daysBefore);
}
