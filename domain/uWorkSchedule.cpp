/*
 * Places schedule days on one axis of minutes counted from a fixed day, so that shifts running
 * past midnight can be measured against night and Sunday or holiday windows by plain overlap of
 * intervals. Shift limits come from ShiftStartMinute and ShiftEndMinute, and OverlapMinutes does
 * the comparing. Around this stand the conversion of kinds and systems to codes and texts, the
 * settlement periods of the calendar year and the work-time norm.
 */
#include "domain/uWorkSchedule.h"
#include "domain/uPayrollCalendar.h"

#include <algorithm>
#include <cmath>

namespace {
const QDate DayZero(1899, 12, 30);

QDate FromDayNumber(qint64 n)
{
    return DayZero.addDays(n);
}

// Division in C++ cuts towards zero, which would put minutes before day zero on the wrong day: -1
// / 1440 is 0, while this gives -1.
qint64 FloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString Roman(int month)
{
    static const char* const names[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}
}  // namespace

int TWorkTimeSystemHelper::Code(TWorkTimeSystem value)
{
    // Codes are one above the enum values, so reordering the enum changes what an existing code
    // means. FromCode reverses this and throws on a code out of range.
    return int(value) + 1;
}

TWorkTimeSystem TWorkTimeSystemHelper::FromCode(int code)
{
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany system czasu pracy: %1.").arg(code));
    return TWorkTimeSystem(code - 1);
}

QString TWorkTimeSystemHelper::Caption(TWorkTimeSystem value)
{
    if (value == wtsEquivalent)
        return QStringLiteral("Równoważny (do 12 godz. na dobę)");
    return QStringLiteral("Podstawowy (8 godz. na dobę)");
}

int TScheduleDayKindHelper::Code(TScheduleDayKind value)
{
    return int(value) + 1;
}

TScheduleDayKind TScheduleDayKindHelper::FromCode(int code)
{
    if (code < 1 || code > 4)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj dnia harmonogramu: %1.").arg(code));
    return TScheduleDayKind(code - 1);
}

QString TScheduleDayKindHelper::Symbol(TScheduleDayKind value)
{
    switch (value) {
    case sdkFree: return QStringLiteral("W5");
    case sdkSundayHoliday: return QStringLiteral("WN");
    case sdkCompensation: return QStringLiteral("WS");
    default: return QStringLiteral("P");
    }
}

QString TScheduleDayKindHelper::Caption(TScheduleDayKind value)
{
    switch (value) {
    case sdkFree: return QStringLiteral("Dzień wolny (przeciętnie pięciodniowy tydzień pracy)");
    case sdkSundayHoliday: return QStringLiteral("Niedziela lub święto - wolne");
    case sdkCompensation: return QStringLiteral("Dzień wolny za pracę w niedzielę lub święto");
    default: return QStringLiteral("Praca");
    }
}

bool IsWorkKind(TScheduleDayKind kind)
{
    return kind == sdkWork;
}

TScheduleDay NewWorkScheduleDay(qint32 personId, const QDate& date, qint32 startMinute, qint32 minutes)
{
    TScheduleDay d;
    d.PersonId = personId;
    d.Date = date;
    d.Kind = sdkWork;
    d.StartMinute = startMinute;
    d.Minutes = minutes;
    return d;
}

TScheduleDay NewFreeScheduleDay(qint32 personId, const QDate& date, TScheduleDayKind kind)
{
    TScheduleDay d;
    d.PersonId = personId;
    d.Date = date;
    d.Kind = kind;
    return d;
}

qint64 DayNumber(const QDate& date)
{
    // An invalid date gives the same number as day zero, so callers that must tell them apart
    // check the date first.
    return date.isValid() ? DayZero.daysTo(date) : 0;
}

qint64 DayStartMinute(const QDate& date)
{
    return DayNumber(date) * 1440;
}

qint64 ShiftStartMinute(const TScheduleDay& day)
{
    return DayStartMinute(day.Date) + day.StartMinute;
}

qint64 ShiftEndMinute(const TScheduleDay& day)
{
    // The end may lie on the next day: a start at 1320 with 480 minutes ends at 1800, which is
    // 6:00 in the morning.
    return ShiftStartMinute(day) + day.Minutes;
}

Currency ScheduleDayHours(const TScheduleDay& day)
{
    // Hours as a decimal amount: 450 minutes are 7.5.
    return Currency::fromInt(day.Minutes) / 60;
}

bool TScheduleDayArrayHelper::Find(const TScheduleDays& days, const QDate& date, TScheduleDay& day)
{
    for (const TScheduleDay& d : days)
        if (d.Date == date) {
            day = d;
            return true;
        }
    day = TScheduleDay();
    return false;
}

TScheduleDays TScheduleDayArrayHelper::Between(const TScheduleDays& days, const QDate& from, const QDate& to)
{
    TScheduleDays result;
    // An invalid limit gives an empty result here, whereas ClipPeriod takes it as no limit.
    for (const TScheduleDay& d : days)
        if (d.Date.isValid() && from.isValid() && to.isValid() && d.Date >= from && d.Date <= to)
            result.append(d);
    return result;
}

qint64 TScheduleDayArrayHelper::WorkMinutes(const TScheduleDays& days)
{
    qint64 total = 0;
    for (const TScheduleDay& d : days)
        if (d.Kind == sdkWork)
            total += d.Minutes;
    return total;
}

void TScheduleDayArrayHelper::SortByDate(TScheduleDays& days)
{
    // Entries of the same date keep their order; those without a valid date sort as day zero.
    std::stable_sort(days.begin(), days.end(),
                     [](const TScheduleDay& a, const TScheduleDay& b) { return DayNumber(a.Date) < DayNumber(b.Date); });
}

TScheduleSettings DefaultScheduleSettings()
{
    return TScheduleSettings();
}

int MaxShiftMinutes(const TScheduleSettings& settings)
{
    return settings.System == wtsEquivalent ? 720 : 480;
}

int NightStartOf(const TScheduleSettings& settings)
{
    // A start between 21:00 and 23:00 is accepted; any other value falls back to 22:00.
    if (settings.NightStartMinute >= 1260 && settings.NightStartMinute <= 1380)
        return settings.NightStartMinute;
    return 1320;
}

TSettlementPeriod TSettlementPeriod::Containing(const QDate& date, int months)
{
    // A length outside 1 to 4 is replaced by one month. The accepted lengths all divide 12, so
    // periods fill the calendar year exactly.
    if (months < 1 || months > 4)
        months = 1;
    TSettlementPeriod p;
    if (!date.isValid())
        return p;
    // Counts whole periods from January: for three months and a date in May it is 3 × (4 / 3) + 1
    // = 4, so the period is April to June.
    const int first = months * ((date.month() - 1) / months) + 1;
    const int last = std::min(first + months - 1, 12);
    p.DateFrom = QDate(date.year(), first, 1);
    const QDate lastFirst(date.year(), last, 1);
    p.DateTo = QDate(date.year(), last, lastFirst.daysInMonth());
    return p;
}

bool TSettlementPeriod::Contains(const QDate& date) const
{
    return date.isValid() && DateFrom.isValid() && DateTo.isValid() && date >= DateFrom && date <= DateTo;
}

int TSettlementPeriod::Months() const
{
    return (DateTo.year() - DateFrom.year()) * 12 + DateTo.month() - DateFrom.month() + 1;
}

QString TSettlementPeriod::Text() const
{
    if (DateFrom.month() == DateTo.month())
        return QStringLiteral("%1 %2").arg(Roman(DateFrom.month())).arg(DateFrom.year());
    return QStringLiteral("%1-%2 %3").arg(Roman(DateFrom.month()), Roman(DateTo.month())).arg(DateFrom.year());
}

TSettlementPeriod PeriodOfDate(const TSettlementPeriod& period, int months, const QDate& date)
{
    // The given period is kept even when its length differs from `months`; only a date outside it
    // leads to a new one.
    if (period.Contains(date))
        return period;
    return TSettlementPeriod::Containing(date, months);
}

bool ClipPeriod(const TSettlementPeriod& period, const QDate& from, const QDate& to, QDate& first, QDate& last)
{
    // `first` and `last` are set even when the result is false, so use them only after true.
    first = period.DateFrom;
    last = period.DateTo;
    if (from.isValid() && from > first)
        first = from;
    if (to.isValid() && to < last)
        last = to;
    return first.isValid() && last.isValid() && last >= first;
}

qint64 OverlapMinutes(qint64 a, qint64 b, qint64 c, qint64 d)
{
    // Intervals that merely touch share nothing, and separate ones give a negative difference,
    // returned as 0.
    const qint64 r = std::min(b, d) - std::max(a, c);
    return r > 0 ? r : 0;
}

qint64 NightMinutes(const QDate& date, int startMinute, int minutes, int nightStart)
{
    if (minutes < 1)
        return 0;
    const qint64 s = DayStartMinute(date) + startMinute;
    const qint64 e = s + minutes;
    qint64 total = 0;
    // Starts a day early because the previous night reaches into this date. With nights from
    // 22:00, a shift of 8 hours from 4:00 gets 120 minutes from it, and one from 20:00 gets 360
    // from its own night.
    for (qint64 d = DayNumber(date) - 1; d * 1440 + nightStart < e; ++d) {
        const qint64 ws = d * 1440 + nightStart;
        total += OverlapMinutes(s, e, ws, ws + 480);
    }
    return total;
}

bool IsSundayOrHoliday(const QDate& date)
{
    return date.isValid() && (date.dayOfWeek() == 7 || IsPublicHoliday(date));
}

qint64 SundayHolidayMinutes(const QDate& date, int startMinute, int minutes)
{
    if (minutes < 1)
        return 0;
    const qint64 s = DayStartMinute(date) + startMinute;
    const qint64 e = s + minutes;
    qint64 total = 0;
    // A Sunday or holiday runs from 6:00 to 6:00 the next day, so the day before the shift may
    // still cover its start. Windows of neighbouring days meet without overlapping, so no minute
    // counts twice.
    for (qint64 d = DayNumber(date) - 1; d * 1440 + 360 < e; ++d)
        if (IsSundayOrHoliday(FromDayNumber(d)))
            total += OverlapMinutes(s, e, d * 1440 + 360, d * 1440 + 1800);
    return total;
}

qint64 SundayWindowMinutes(const TScheduleDay& day, const QDate& d)
{
    // Does not check that `d` is a Sunday or holiday; SundayHolidayDatesOfShift does so before
    // calling.
    const qint64 w = DayStartMinute(d);
    return OverlapMinutes(ShiftStartMinute(day), ShiftEndMinute(day), w + 360, w + 1800);
}

QList<QDate> SundayHolidayDatesOfShift(const TScheduleDay& day)
{
    QList<QDate> result;
    if (day.Kind != sdkWork || day.Minutes <= 0)
        return result;
    // A shift ending exactly at midnight brings in the next day too, but its window has no minutes
    // in common with the shift and is dropped.
    const qint64 last = FloorDiv(ShiftEndMinute(day), 1440);
    for (qint64 n = DayNumber(day.Date) - 1; n <= last; ++n) {
        const QDate d = FromDayNumber(n);
        if (IsSundayOrHoliday(d) && SundayWindowMinutes(day, d) > 0)
            result.append(d);
    }
    return result;
}

TScheduleDayKind FreeDayKindOn(const QDate& date)
{
    return IsSundayOrHoliday(date) ? sdkSundayHoliday : sdkFree;
}

qint64 WorkTimeNormMinutes(const QDate& from, const QDate& to, int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0 || !from.isValid() || !to.isValid() || to < from)
        return 0;
    // The fraction is applied before rounding to whole minutes: a norm of 168 hours at 1/2 is 5040
    // minutes.
    const double v = double(WorkingHoursNorm(from, to)) * 60.0 * numerator / denominator;
    return qint64(std::nearbyint(v));
}

QString TimeOfDayText(qint64 minute)
{
    // Any minute is brought into one day, including negative ones: 1500 gives 1:00 and -60 gives
    // 23:00.
    qint64 m = minute % 1440;
    if (m < 0)
        m += 1440;
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString DurationText(qint64 minutes)
{
    // Gives "8 godz." for 480, "45 min" for 45 and "7 godz. 30 min" for 450.
    if (minutes % 60 == 0)
        return QStringLiteral("%1 godz.").arg(minutes / 60);
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 godz. %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString ScheduleDayText(const TScheduleDay& day)
{
    // A shift from 1320 lasting 480 minutes reads "22:00-6:00 (8 godz.)"; other kinds show their
    // symbol and caption.
    if (day.Kind == sdkWork)
        return QStringLiteral("%1-%2 (%3)")
            .arg(TimeOfDayText(day.StartMinute), TimeOfDayText((day.StartMinute + day.Minutes) % 1440),
                 DurationText(day.Minutes));
    return TScheduleDayKindHelper::Symbol(day.Kind) + QStringLiteral(" - ") + TScheduleDayKindHelper::Caption(day.Kind);
}
