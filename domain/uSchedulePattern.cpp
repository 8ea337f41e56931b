/*
 * Lays a repeating pattern of work and free steps over the days of a settlement period for one
 * person, then fits the result to the working time norm and marks compensation days.
 * ScheduleFromPattern drives this, and each stage changes the same day list in place. Trimming has
 * to come before compensation, because it frees shifts: that removes Sunday and holiday work and
 * adds free days to choose from. Matching runs over needs, free dates and a list of used flags
 * parallel to the dates.
 */
#include "domain/uSchedulePattern.h"

#include "base/uCurrency.h"
#include "domain/uPayrollCalendar.h"

#include <algorithm>

// The start is in minutes after midnight: 420 is 7:00 and 1140 is 19:00. A shift may run past
// midnight, as 1140 + 720 ends at 7:00 the next day. Neither value is checked.
TSchedulePatternStep NewWorkStep(int startMinute, int minutes)
{
    TSchedulePatternStep s;
    s.IsWork = true;
    s.StartMinute = startMinute;
    s.Minutes = minutes;
    return s;
}

TSchedulePatternStep NewFreeStep()
{
    return {};
}

TSchedulePatterns BuiltInSchedulePatterns()
{
    TSchedulePatterns result;

    TSchedulePattern weekdays;
    weekdays.Name = QStringLiteral("Pon.-pt. po 8 godz. (7:00-15:00)");
    weekdays.Weekly = true;
    // A weekly pattern is read from Monday, so the five work steps must come before the two free
    // ones.
    for (int i = 0; i < 5; ++i)
        weekdays.Steps.append(NewWorkStep(420, 480));
    weekdays.Steps.append(NewFreeStep());
    weekdays.Steps.append(NewFreeStep());
    result.append(weekdays);

    TSchedulePattern dayNight;
    dayNight.Name = QStringLiteral("12 godz.: dzień, noc, 2 dni wolne (7:00-19:00, 19:00-7:00)");
    dayNight.Steps = {NewWorkStep(420, 720), NewWorkStep(1140, 720), NewFreeStep(), NewFreeStep()};
    result.append(dayNight);

    TSchedulePattern twoDays;
    twoDays.Name = QStringLiteral("12 godz.: 2 dni, 2 dni wolne (7:00-19:00)");
    twoDays.Steps = {NewWorkStep(420, 720), NewWorkStep(420, 720), NewFreeStep(), NewFreeStep()};
    result.append(twoDays);

    TSchedulePattern twoNights;
    twoNights.Name = QStringLiteral("12 godz.: 2 noce, 2 dni wolne (19:00-7:00)");
    twoNights.Steps = {NewWorkStep(1140, 720), NewWorkStep(1140, 720), NewFreeStep(), NewFreeStep()};
    result.append(twoNights);

    return result;
}

TSchedulePatternStep PatternStepOn(const TSchedulePattern& pattern, const QDate& periodStart,
                                   const QDate& date, int offset)
{
    const qint64 n = pattern.Steps.size();
    if (n == 0)
        return NewFreeStep();
    qint64 index;
    if (pattern.Weekly) {
        // Weekly patterns follow the weekday alone; periodStart and offset have no effect on them.
        index = (date.dayOfWeek() - 1) % n;
    } else {
        // Counted from the start of the period rather than of the requested range, so redrawing
        // part of a period gives the same steps as drawing it whole. In a four-step cycle the
        // sixth day with offset 0 takes step 5 % 4 = 1.
        index = (periodStart.daysTo(date) + offset) % n;
        // C++ keeps the sign of the remainder: offset -1 on the first day gives -1, which becomes
        // the last step.
        if (index < 0)
            index += n;
    }
    return pattern.Steps.at(index);
}

void ScheduleFromPattern(TScheduleDays& days, const TScheduleSettings& settings,
                         const TSettlementPeriod& period, const TSchedulePattern& pattern, int offset,
                         qint32 personId, const QDate& from, const QDate& to)
{
    days.clear();
    QDate first, last;
    if (!ClipPeriod(period, from, to, first, last))
        return;
    const int n = settings.WorkTimeNumerator;
    const int d = settings.WorkTimeDenominator;
    // Only weekly patterns get shorter shifts for part-time work; cyclic ones keep their length
    // here and meet the norm through trimming.
    const bool scale = pattern.Weekly && n > 0 && n < d;

    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const TSchedulePatternStep step = PatternStepOn(pattern, period.DateFrom, day, offset);
        // A public holiday frees a day of a weekly pattern, while a cyclic pattern works through
        // it.
        const bool work = step.IsWork && step.Minutes > 0 && !(pattern.Weekly && IsPublicHoliday(day));
        if (work) {
            qint64 minutes = step.Minutes;
            // At three quarters of full time 480 minutes become 360.
            if (scale)
                minutes = DivRoundHalfEven(PelvoInt128(step.Minutes) * n, d);
            // At least one minute is kept, so that rounding cannot leave a work day of zero
            // length.
            days.append(NewWorkScheduleDay(personId, day, step.StartMinute, int(std::max<qint64>(1, minutes))));
        } else {
            days.append(NewFreeScheduleDay(personId, day, FreeDayKindOn(day)));
        }
    }

    // The norm is taken for the clipped range, the same days the list holds, not for the whole
    // period.
    TrimScheduleToNorm(days, WorkTimeNormMinutes(first, last, n, d));
    AssignCompensationDays(days, period, settings.PeriodMonths);
}

namespace {

void FreeDay(TScheduleDay& day)
{
    day.Kind = FreeDayKindOn(day.Date);
    day.StartMinute = 0;
    day.Minutes = 0;
    day.Notes.clear();
}

} // namespace

// Lowers the total to the norm in two stages: surplus shifts are freed whole, spread over the
// list, and the remainder is cut from a late shift. For 15 shifts of 720 and a norm of 9600, one
// shift is freed (10080 left) and the last is cut by 480 to 240. A total below the norm is left as
// it is.
void TrimScheduleToNorm(TScheduleDays& days, qint64 normMinutes)
{
    QList<qsizetype> work;
    qint64 total = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (days.at(i).Kind == sdkWork) {
            work.append(i);
            total += days.at(i).Minutes;
        }
    }
    if (total <= normMinutes)
        return;

    const qsizetype m = work.size();
    QList<qint64> sorted;
    for (qsizetype p : work)
        sorted.append(days.at(p).Minutes);
    std::sort(sorted.begin(), sorted.end());
    // k = the fewest of the longest shifts that together reach the norm.
    qsizetype k = 0;
    qint64 sum = 0;
    for (qsizetype i = m - 1; i >= 0 && sum < normMinutes; --i) {
        sum += sorted.at(i);
        ++k;
    }
    // The longest k shifts reach the norm alone, so at most the other r are surplus. When r is 0
    // the loop below does not run and its division by r is never reached.
    const qsizetype r = m - k;

    QList<bool> freed(m, false);
    for (qsizetype i = 0; i < r; ++i) {
        // The middle of the i-th of r equal slices: 20 shifts with 4 to free give positions 2, 7,
        // 12 and 17.
        const qsizetype ideal = ((2 * i + 1) * m) / (2 * r);
        qsizetype chosen = -1;
        // The search widens from the ideal position, the earlier side first, and the bound is wide
        // enough to reach both ends of the list.
        for (qsizetype l = 0; l < m + ideal + 1 && chosen < 0; ++l) {
            const qsizetype candidates[2] = {ideal - l, ideal + l};
            for (int c = 0; c < (l == 0 ? 1 : 2); ++c) {
                const qsizetype pos = candidates[c];
                if (pos < 0 || pos >= m || freed.at(pos))
                    continue;
                // A shift is passed over if freeing it would drop the total below the norm, so
                // this stage never overshoots.
                if (total - days.at(work.at(pos)).Minutes < normMinutes)
                    continue;
                chosen = pos;
                break;
            }
        }
        if (chosen < 0)
            break;
        freed[chosen] = true;
        total -= days.at(work.at(chosen)).Minutes;
    }

    qint64 rest = total - normMinutes;
    while (rest > 0) {
        qsizetype longer = -1;
        for (qsizetype pos = m - 1; pos >= 0; --pos) {
            // Strictly longer, so the shortened shift keeps at least one minute.
            if (!freed.at(pos) && days.at(work.at(pos)).Minutes > rest) {
                longer = pos;
                break;
            }
        }
        if (longer >= 0) {
            days[work.at(longer)].Minutes -= int(rest);
            break;
        }
        // No shift is longer than the rest, so the last one left goes whole and the search repeats
        // with a smaller rest.
        qsizetype lastLeft = -1;
        for (qsizetype pos = m - 1; pos >= 0; --pos) {
            if (!freed.at(pos)) {
                lastLeft = pos;
                break;
            }
        }
        if (lastLeft < 0)
            break;
        freed[lastLeft] = true;
        rest -= days.at(work.at(lastLeft)).Minutes;
    }

    // Days are changed in place and none is removed, so the indices in `work` still point at the
    // right shifts.
    for (qsizetype pos = 0; pos < m; ++pos)
        if (freed.at(pos))
            FreeDay(days[work.at(pos)]);
}

void AddCompensationNeeds(TCompensationNeeds& needs, const TScheduleDay& day, bool report)
{
    for (const QDate& date : SundayHolidayDatesOfShift(day)) {
        auto it = std::find_if(needs.begin(), needs.end(),
                               [&](const TCompensationNeed& n) { return n.Date == date; });
        if (it != needs.end()) {
            // Shifts touching the same date share one need, and one reporting shift is enough to
            // make it reported.
            it->Report = it->Report || report;
            continue;
        }
        TCompensationNeed need;
        need.Date = date;
        need.Sunday = date.dayOfWeek() == Qt::Sunday;
        need.Report = report;
        needs.append(need);
    }
}

// Matching serves needs in list order, so sorting lets earlier dates choose first.
void SortNeeds(TCompensationNeeds& needs)
{
    std::sort(needs.begin(), needs.end(),
              [](const TCompensationNeed& a, const TCompensationNeed& b) { return a.Date < b.Date; });
}

int NearestFreeDay(const QList<QDate>& dates, const QList<bool>& used, const QDate& date,
                   const QDate& lowest, const QDate& highest, bool preferLater)
{
    int best = -1;
    qint64 bestDistance = 0;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        if (i < used.size() && used.at(i))
            continue;
        const QDate& d = dates.at(i);
        if (d < lowest || d > highest || d == date)
            continue;
        const qint64 distance = qAbs(date.daysTo(d));
        // With free days on the 8th and 12th around the 10th, both two days away, the first in the
        // list wins; with preferLater the last one does, which is the later date only if the dates
        // ascend.
        if (best < 0 || distance < bestDistance || (preferLater && distance == bestDistance)) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void MatchCompensationDays(TCompensationNeeds& needs, const QList<QDate>& dates, QList<bool>& used,
                           const TSettlementPeriod& period, int periodMonths, bool report, int pass)
{
    while (used.size() < dates.size())
        used.append(false);
    for (TCompensationNeed& need : needs) {
        // Passes 0 and 2 take Sundays, pass 1 the holidays on other weekdays. Needs already
        // matched are skipped, so pass 2 sees only Sundays that pass 0 could not serve.
        if (need.Report != report || need.Compensation.isValid() || need.Sunday != (pass != 1))
            continue;
        QDate lowest, highest;
        if (pass == 0) {
            // Six days either way, both ends included: for Sunday the 10th that is the 4th to the
            // 16th.
            lowest = need.Date.addDays(-6);
            highest = need.Date.addDays(6);
        } else {
            const TSettlementPeriod p = PeriodOfDate(period, periodMonths, need.Date);
            lowest = p.DateFrom;
            highest = p.DateTo;
        }
        const int found = NearestFreeDay(dates, used, need.Date, lowest, highest, pass == 2);
        if (found < 0)
            continue;
        used[found] = true;
        need.Compensation = dates.at(found);
        // Only a day found in the last pass, for a Sunday with nothing free within six days, is
        // marked as out of term.
        need.InTerm = pass != 2;
    }
}

// Needs are built afresh from all shifts and existing sdkCompensation days are not credited to
// them, so the list should not have been through this before.
void AssignCompensationDays(TScheduleDays& days, const TSettlementPeriod& period, int periodMonths)
{
    TCompensationNeeds needs;
    for (const TScheduleDay& day : days)
        AddCompensationNeeds(needs, day, true);
    if (needs.isEmpty())
        return;
    SortNeeds(needs);

    QList<QDate> dates;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Only sdkFree days can be given as compensation; `positions` leads from a date back to
        // its place in `days`.
        if (days.at(i).Kind == sdkFree) {
            dates.append(days.at(i).Date);
            positions.append(i);
        }
    }
    QList<bool> used(dates.size(), false);
    // The order sets priority: Sundays claim nearby days first, holidays choose next, and leftover
    // Sundays take what remains in the period.
    for (int pass = 0; pass <= 2; ++pass)
        MatchCompensationDays(needs, dates, used, period, periodMonths, true, pass);

    for (qsizetype i = 0; i < dates.size(); ++i) {
        if (!used.at(i))
            continue;
        TScheduleDay& day = days[positions.at(i)];
        day.Kind = sdkCompensation;
        day.StartMinute = 0;
        day.Minutes = 0;
    }
}
