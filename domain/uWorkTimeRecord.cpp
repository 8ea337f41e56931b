/*
 * Builds an employee's monthly working-time card by evaluating days and summing the results.
 * BuildWorkTimeCard normalizes the settings, then walks the whole settlement period, not just the
 * month, because the excess over the norm comes from the period's sums. For employed days it calls
 * EvaluateCardDay, which takes the stored or default schedule from ScheduleOn, lets an absence
 * override the work record and passes minutes beyond the plan to CountOvertimeMinutes. That
 * function sorts them one by one into the 50 % and 100 % counters.
 */
#include "domain/uWorkTimeRecord.h"

#include "base/uCurrency.h"
#include "domain/uPayrollCalendar.h"

#include <QHash>
#include <algorithm>

namespace {

// The calendar day holding an absolute minute (day numbers as DayNumber counts them).
QDate DayOfMinute(qint64 minute)
{
    // Integer division truncates towards zero, so a negative minute inside a day needs one step
    // down: -1 / 1440 is 0, yet the minute belongs to day -1. Exact multiples such as -1440
    // already give the right day.
    qint64 day = minute / 1440;
    if (minute < 0 && minute % 1440 != 0)
        --day;
    static const QDate reference(2000, 1, 1);
    return reference.addDays(day - DayNumber(reference));
}

// The kinds of schedule days looked up minute by minute, remembered per day.
class TKindCache {
public:
    // Keeps references to the settings and the day list, so the cache must not outlive them, and
    // neither may change while it is in use: remembered kinds are not refreshed.
    TKindCache(const TScheduleSettings& settings, qint32 personId, const TScheduleDays& days)
        : FSettings(settings), FPersonId(personId), FDays(days)
    {
    }
    // Searches the schedule only on the first question about a date. CountOvertimeMinutes asks up
    // to twice per minute, so two hours of overtime could otherwise cost 240 searches.
    TScheduleDayKind On(const QDate& date)
    {
        const auto it = FKinds.constFind(date.toJulianDay());
        if (it != FKinds.constEnd())
            return it.value();
        const TScheduleDayKind kind = ScheduleKindOn(FSettings, FPersonId, FDays, date);
        FKinds.insert(date.toJulianDay(), kind);
        return kind;
    }

private:
    const TScheduleSettings& FSettings;
    qint32 FPersonId;
    const TScheduleDays& FDays;
    QHash<qint64, TScheduleDayKind> FKinds;
};

} // namespace

TScheduleSettings NormalizedScheduleSettings(const TScheduleSettings& settings)
{
    TScheduleSettings s = settings;
    // Both parts are reset together, so 3/0 becomes 1/1 and not 3/1.
    if (s.WorkTimeNumerator < 1 || s.WorkTimeDenominator < 1) {
        s.WorkTimeNumerator = 1;
        s.WorkTimeDenominator = 1;
    }
    if (s.NightStartMinute < 1260 || s.NightStartMinute > 1380)
        s.NightStartMinute = 1320;
    return s;
}

TScheduleDay DefaultScheduleDay(const TScheduleSettings& settings, qint32 personId, const QDate& date)
{
    if (!IsWorkingDay(date))
        return NewFreeScheduleDay(personId, date, FreeDayKindOn(date));
    const qint64 minutes =
        settings.WorkTimeDenominator > 0
            ? DivRoundHalfEven(PelvoInt128(480) * settings.WorkTimeNumerator, settings.WorkTimeDenominator)
            : 480;
    return NewWorkScheduleDay(personId, date, 480, int(minutes));
}

TScheduleDay ScheduleOn(const TScheduleSettings& settings, qint32 personId, const TScheduleDays& scheduleDays,
                        const QDate& date, bool& found)
{
    TScheduleDay day;
    found = TScheduleDayArrayHelper::Find(scheduleDays, date, day);
    if (!found)
        day = DefaultScheduleDay(settings, personId, date);
    return day;
}

TScheduleDayKind ScheduleKindOn(const TScheduleSettings& settings, qint32 personId,
                                const TScheduleDays& scheduleDays, const QDate& date)
{
    bool found = false;
    return ScheduleOn(settings, personId, scheduleDays, date, found).Kind;
}

bool IsCalendarDayAbsence(TAbsenceKind kind)
{
    return IsBenefitKind(kind) || kind == akUnpaidLeave || kind == akParentalLeave;
}

bool IsNightMinute(qint64 minute, int nightStart)
{
    qint64 ofDay = minute % 1440;
    if (ofDay < 0)
        ofDay += 1440;
    // The night is the 480 minutes from nightStart, past midnight where needed. With 1320, minute
    // 300 (5:00) gives (300 - 1320 + 1440) % 1440 = 420, which is night; minute 360 (6:00) gives
    // 480, which is not.
    return ((ofDay - nightStart + 1440) % 1440 + 1440) % 1440 < 480;
}

// The order of the tests decides: night first, then Sundays and holidays, then compensation days.
// The first match sends the minute to 100 %, the rest goes to 50 %. With the night from 22:00, 120
// overtime minutes from 21:00 on an ordinary working day add 60 to each counter.
void CountOvertimeMinutes(const TScheduleSettings& settings, qint32 personId, const TScheduleDays& scheduleDays,
                          qint64 firstMinute, int count, int& overtime50, int& overtime100)
{
    TKindCache kinds(settings, personId, scheduleDays);
    for (qint64 minute = firstMinute; minute < firstMinute + count; ++minute) {
        if (IsNightMinute(minute, NightStartOf(settings))) {
            ++overtime100;
            continue;
        }
        // Work on a Sunday or holiday that is not this employee's working day,
        // counted in the day's 6:00-to-6:00 window.
        const QDate windowDay = DayOfMinute(minute - 360);
        // At 5:30 on a Monday, with the night from 21:00, the night is over but the window day is
        // still Sunday, so the minute goes to 100 % here unless that Sunday is planned as work.
        if (IsSundayOrHoliday(windowDay) && kinds.On(windowDay) != sdkWork) {
            ++overtime100;
            continue;
        }
        if (kinds.On(DayOfMinute(minute)) == sdkCompensation) {
            ++overtime100;
            continue;
        }
        ++overtime50;
    }
}

QString AbsenceCardSymbol(TAbsenceKind kind)
{
    switch (kind) {
    case akSickness: return QStringLiteral("CH");
    case akPregnancy: return QStringLiteral("CC");
    case akCommute: return QStringLiteral("WD");
    case akDonor: return QStringLiteral("DW");
    case akWorkAccident: return QStringLiteral("WP");
    case akCare: return QStringLiteral("OP");
    case akMaternity: return QStringLiteral("UM");
    case akUnpaidLeave: return QStringLiteral("UB");
    case akExcusedUnpaid: return QStringLiteral("NUN");
    case akUnexcused: return QStringLiteral("NN");
    case akLeave: return QStringLiteral("UW");
    case akLeaveOnDemand: return QStringLiteral("UŻ");
    case akOccasional: return QStringLiteral("UO");
    case akChildCare: return QStringLiteral("OD");
    case akForceMajeure: return QStringLiteral("SW");
    case akRehabilitation: return QStringLiteral("ŚR");
    case akParentalLeave: return QStringLiteral("UWY");
    case akCarerLeave:
    default:
        return QStringLiteral("UOP");
    }
}

QString MinutesHoursText(int minutes)
{
    // Hundredths of an hour, halves away from zero.
    const qint64 m = minutes;
    // Minutes × 100 / 60, rounded in integers: 500 gives (500 × 200 + 60) / 120 = 833, read as
    // 8,33. Working on the magnitude makes -500 round the same way.
    const qint64 magnitude = (std::abs(m) * 100 * 2 + 60) / 120;
    const qint64 whole = magnitude / 100;
    const qint64 cents = magnitude % 100;
    QString text = QString::number(whole);
    if (cents != 0) {
        // Padding to two digits comes before the trim: 3 minutes are 5 hundredths and must read
        // 0,05, not 0,5. One chop is enough, since zero hundredths do not get here.
        QString decimals = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char(',') + decimals;
    }
    if (m < 0 && magnitude != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Fills one day by precedence: an absence ends the evaluation, a record replaces the plan, and
// without a record a planned shift counts as worked in full.
void EvaluateCardDay(TWorkTimeCardDay& day, const TScheduleSettings& settings, qint32 personId, const QDate& date,
                     const TScheduleDays& scheduleDays, const TWorkRecordDays& records,
                     const TAbsenceDays& absenceDays)
{
    day = TWorkTimeCardDay();
    day.Date = date;
    day.Scheduled = ScheduleOn(settings, personId, scheduleDays, date, day.HasSchedule);
    const bool scheduledWork = day.Scheduled.Kind == sdkWork;
    const int planned = scheduledWork ? day.Scheduled.Minutes : 0;

    TAbsenceDay absence;
    // Other kinds of absence are skipped on a day off, and the work record, if any, is evaluated
    // instead.
    if (TAbsenceDayArrayHelper::Find(absenceDays, date, absence)
        && (scheduledWork || IsCalendarDayAbsence(absence.Kind))) {
        // An absence hides any work record of the day.
        day.HasAbsence = true;
        day.AbsenceKind = absence.Kind;
        day.AbsenceMinutes = planned;
        day.StartMinute = day.Scheduled.StartMinute;
        day.Symbol = AbsenceCardSymbol(absence.Kind);
        return;
    }

    TWorkRecordDay record;
    day.HasRecord = FindWorkRecord(records, date, record);
    if (day.HasRecord) {
        day.StartMinute = record.StartMinute;
        // A stored length below zero counts as no work. A record of 0 minutes still sets HasRecord
        // and so overrides the planned shift.
        day.WorkedMinutes = std::max(0, int(record.Minutes));
    } else if (scheduledWork) {
        day.StartMinute = day.Scheduled.StartMinute;
        day.WorkedMinutes = day.Scheduled.Minutes;
    }

    if (day.WorkedMinutes != 0) {
        day.NightMinutes = int(::NightMinutes(date, day.StartMinute, day.WorkedMinutes, NightStartOf(settings)));
        day.SundayHolidayMinutes = int(::SundayHolidayMinutes(date, day.StartMinute, day.WorkedMinutes));
        const qint64 start = DayStartMinute(date) + day.StartMinute;
        switch (day.Scheduled.Kind) {
        case sdkWork:
            if (day.WorkedMinutes > planned)
                CountOvertimeMinutes(settings, personId, scheduleDays, start + planned, day.WorkedMinutes - planned,
                                     day.Overtime50Minutes, day.Overtime100Minutes);
            break;
        case sdkFree:
            // The first 8 hours on a day off are no daily overtime; they can
            // only exceed the norm of the settlement period.
            if (day.WorkedMinutes > 480)
                CountOvertimeMinutes(settings, personId, scheduleDays, start + 480, day.WorkedMinutes - 480,
                                     day.Overtime50Minutes, day.Overtime100Minutes);
            break;
        // Each worked minute goes to 100 %, with no first 8 hours left out, and BuildWorkTimeCard
        // later takes these minutes out of the comparison with the norm.
        case sdkSundayHoliday:
        case sdkCompensation:
            day.Overtime100Minutes = day.WorkedMinutes;
            break;
        }
        day.Symbol = MinutesHoursText(day.WorkedMinutes);
        return;
    }

    if (scheduledWork && day.HasRecord)
        day.Symbol = TScheduleDayKindHelper::Symbol(FreeDayKindOn(date));
    else
        day.Symbol = TScheduleDayKindHelper::Symbol(day.Scheduled.Kind);
}

void BuildWorkTimeCard(TWorkTimeCard& card, const TScheduleSettings& settings, qint32 personId, int year, int month,
                       const TScheduleDays& scheduleDays, const TWorkRecordDays& records,
                       const TAbsenceDays& absenceDays, const QDate& employmentFrom, const QDate& employmentTo)
{
    card = TWorkTimeCard();
    card.PersonId = personId;
    card.Year = year;
    card.Month = month;
    const TScheduleSettings s = NormalizedScheduleSettings(settings);

    const QDate monthFrom(year, month, 1);
    if (!monthFrom.isValid())
        return;
    const QDate monthTo(year, month, monthFrom.daysInMonth());
    card.Period = TSettlementPeriod::Containing(monthFrom, s.PeriodMonths);
    const QDate periodFrom = card.Period.DateFrom;
    const QDate periodTo = card.Period.DateTo;

    const QDate employedFrom =
        employmentFrom.isValid() && employmentFrom > periodFrom ? employmentFrom : periodFrom;
    const QDate employedTo = employmentTo.isValid() && employmentTo < periodTo ? employmentTo : periodTo;

    qint64 periodWorked = 0;
    qint64 periodOvertime = 0;
    qint64 periodJustified = 0;
    qint64 periodPlanned = 0;
    bool someDayUnscheduled = false;

    // Days outside the month feed only the period sums. Days outside the employment carry just
    // their date, so the card still has one entry per day of the month.
    for (QDate d = periodFrom; d <= periodTo; d = d.addDays(1)) {
        const bool employed = d >= employedFrom && d <= employedTo;
        TWorkTimeCardDay day;
        if (employed) {
            EvaluateCardDay(day, s, personId, d, scheduleDays, records, absenceDays);
            periodWorked += day.WorkedMinutes;
            periodOvertime += day.Overtime50Minutes + day.Overtime100Minutes;
            if (day.HasAbsence && IsJustifiedExceptUnpaidLeave(day.AbsenceKind))
                periodJustified += day.AbsenceMinutes;
            if (day.Scheduled.Kind == sdkWork)
                periodPlanned += day.Scheduled.Minutes;
            if (!day.HasSchedule)
                someDayUnscheduled = true;
        } else {
            day.Date = d;
            day.Scheduled.Date = d;
        }
        if (d < monthFrom || d > monthTo)
            continue;
        card.Days.append(day);
        if (!employed)
            continue;
        if (day.Scheduled.Kind == sdkWork)
            card.ScheduledMinutes += day.Scheduled.Minutes;
        card.WorkedMinutes += day.WorkedMinutes;
        card.NightMinutes += day.NightMinutes;
        card.SundayHolidayMinutes += day.SundayHolidayMinutes;
        card.Overtime50Minutes += day.Overtime50Minutes;
        card.Overtime100Minutes += day.Overtime100Minutes;
        card.AbsenceMinutes += day.AbsenceMinutes;
        if (day.WorkedMinutes > 0)
            ++card.WorkDays;
        if (day.HasAbsence)
            ++card.AbsenceDays;
    }

    card.NormMinutes = int(WorkTimeNormMinutes(std::max(employedFrom, monthFrom), std::min(monthTo, employedTo),
                                               s.WorkTimeNumerator, s.WorkTimeDenominator));

    // The excess over the period's norm is settled in the month in which the
    // employed part of the period ends.
    if (employedFrom <= employedTo && monthFrom <= employedTo && employedTo <= monthTo) {
        qint64 periodNorm = WorkTimeNormMinutes(employedFrom, employedTo, s.WorkTimeNumerator, s.WorkTimeDenominator);
        // When some days came from the default, a plan above the norm raises it: with 10560
        // minutes planned and worked against a norm of 10080, the excess is 0 and not 480.
        if (someDayUnscheduled && periodPlanned > periodNorm)
            periodNorm = periodPlanned;
        // Daily overtime is taken off because the counters already hold it. With 10200 minutes
        // worked, 60 of them daily overtime, and a norm of 10080, 60 minutes remain.
        const qint64 excess = periodWorked + periodJustified - periodOvertime - periodNorm;
        if (excess > 0) {
            // The excess belongs to no single day, so the card's 100 % total can be higher than
            // the sum over its days.
            card.WeeklyOvertimeMinutes = int(excess);
            card.Overtime100Minutes += int(excess);
        }
    }
}
