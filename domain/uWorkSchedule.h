#pragma once
// Planned working time: one schedule entry per person and day (a shift or a
// kind of free day), the work-time terms of an employment, the settlement
// period and the minute arithmetic the working-time rules rest on. A point in
// time is counted in absolute minutes: day number × 1440 + minute of the day.

#include "base/uCurrency.h"
#include "domain/uPayrollError.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

enum TWorkTimeSystem { wtsBasic, wtsEquivalent };

struct TWorkTimeSystemHelper {
    static int Code(TWorkTimeSystem value);
    // Raises EPayrollError for a code outside the table.
    static TWorkTimeSystem FromCode(int code);
    static QString Caption(TWorkTimeSystem value);
};

enum TScheduleDayKind { sdkWork, sdkFree, sdkSundayHoliday, sdkCompensation };

struct TScheduleDayKindHelper {
    static int Code(TScheduleDayKind value);
    static TScheduleDayKind FromCode(int code);
    static QString Symbol(TScheduleDayKind value);
    static QString Caption(TScheduleDayKind value);
};

bool IsWorkKind(TScheduleDayKind kind);

struct TScheduleDay {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QDate Date;
    TScheduleDayKind Kind = sdkWork;
    qint32 StartMinute = 0;   // minutes after midnight
    qint32 Minutes = 0;       // length of the shift; 0 on free days
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
};

using TScheduleDays = QList<TScheduleDay>;

struct TScheduleSettings {
    TWorkTimeSystem System = wtsBasic;
    qint32 PeriodMonths = 1;
    qint32 WorkTimeNumerator = 1;
    qint32 WorkTimeDenominator = 1;
    bool LimitedNightWork = false;
    qint32 NightStartMinute = 1320;
};

struct TSettlementPeriod {
    QDate DateFrom;
    QDate DateTo;

    // The period of `months` months (1..4, anything else counts as 1),
    // counted from January, that contains the date.
    static TSettlementPeriod Containing(const QDate& date, int months);
    bool Contains(const QDate& date) const;
    int Months() const;
    // "III 2025" or "I-III 2025".
    QString Text() const;
};

TScheduleDay NewWorkScheduleDay(qint32 personId, const QDate& date, qint32 startMinute, qint32 minutes);
TScheduleDay NewFreeScheduleDay(qint32 personId, const QDate& date, TScheduleDayKind kind);
// Day number of a date: days since 30 December 1899 (0 for an empty date).
qint64 DayNumber(const QDate& date);
// First absolute minute of a day: DayNumber × 1440.
qint64 DayStartMinute(const QDate& date);
qint64 ShiftStartMinute(const TScheduleDay& day);
qint64 ShiftEndMinute(const TScheduleDay& day);
Currency ScheduleDayHours(const TScheduleDay& day);

struct TScheduleDayArrayHelper {
    static int Count(const TScheduleDays& days) { return int(days.size()); }
    static void Add(TScheduleDays& days, const TScheduleDay& day) { days.append(day); }
    static bool Find(const TScheduleDays& days, const QDate& date, TScheduleDay& day);
    static TScheduleDays Between(const TScheduleDays& days, const QDate& from, const QDate& to);
    static qint64 WorkMinutes(const TScheduleDays& days);
    static void SortByDate(TScheduleDays& days);
};

TScheduleSettings DefaultScheduleSettings();
int MaxShiftMinutes(const TScheduleSettings& settings);
int NightStartOf(const TScheduleSettings& settings);

TSettlementPeriod PeriodOfDate(const TSettlementPeriod& period, int months, const QDate& date);
// Narrows the period to from..to (an empty bound means none); true when
// something is left.
bool ClipPeriod(const TSettlementPeriod& period, const QDate& from, const QDate& to, QDate& first, QDate& last);

// Overlap of [a, b) and [c, d); 0 when they do not overlap.
qint64 OverlapMinutes(qint64 a, qint64 b, qint64 c, qint64 d);
qint64 NightMinutes(const QDate& date, int startMinute, int minutes, int nightStart);
bool IsSundayOrHoliday(const QDate& date);
qint64 SundayHolidayMinutes(const QDate& date, int startMinute, int minutes);
// Overlap of a shift with the 6:00-to-6:00 window of day d.
qint64 SundayWindowMinutes(const TScheduleDay& day, const QDate& d);
QList<QDate> SundayHolidayDatesOfShift(const TScheduleDay& day);
TScheduleDayKind FreeDayKindOn(const QDate& date);
qint64 WorkTimeNormMinutes(const QDate& from, const QDate& to, int numerator, int denominator);

QString TimeOfDayText(qint64 minute);
QString DurationText(qint64 minutes);
QString ScheduleDayText(const TScheduleDay& day);
