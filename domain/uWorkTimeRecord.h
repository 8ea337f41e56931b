#pragma once
// The monthly working-time card of an employee: for every day of the month
// the planned shift, the hours worked, night hours, Sunday and holiday hours,
// overtime at the 50 % and 100 % supplements and absences with their
// symbols, with the month's totals and norm. Overtime from exceeding the norm
// of the settlement period is settled on the card of the month in which the
// employed part of the period ends. All amounts of time are minutes.

#include "domain/uPayrollAbsence.h"
#include "domain/uWorkRecord.h"
#include "domain/uWorkSchedule.h"

#include <QDate>
#include <QList>
#include <QString>

struct TWorkTimeCardDay {
    QDate Date;
    bool HasSchedule = false;     // a stored schedule entry exists
    TScheduleDay Scheduled;       // the stored entry, or the default day
    bool HasRecord = false;
    int StartMinute = 0;
    int WorkedMinutes = 0;
    int NightMinutes = 0;
    int SundayHolidayMinutes = 0;
    int Overtime50Minutes = 0;
    int Overtime100Minutes = 0;
    bool HasAbsence = false;
    TAbsenceKind AbsenceKind = akSickness;
    int AbsenceMinutes = 0;
    QString Symbol;               // the text of the card cell
};

struct TWorkTimeCard {
    qint32 PersonId = 0;
    int Year = 0;
    int Month = 0;
    TSettlementPeriod Period;     // the settlement period containing the month
    QList<TWorkTimeCardDay> Days; // one per day of the month
    int NormMinutes = 0;
    int ScheduledMinutes = 0;
    int WorkedMinutes = 0;
    int NightMinutes = 0;
    int SundayHolidayMinutes = 0;
    int Overtime50Minutes = 0;
    int Overtime100Minutes = 0;
    int WeeklyOvertimeMinutes = 0;
    int AbsenceMinutes = 0;
    int WorkDays = 0;
    int AbsenceDays = 0;
};

// The schedule days, work records and absence days should cover the
// settlement period of the month; an empty employment bound means none.
void BuildWorkTimeCard(TWorkTimeCard& card, const TScheduleSettings& settings, qint32 personId, int year, int month,
                       const TScheduleDays& scheduleDays, const TWorkRecordDays& records,
                       const TAbsenceDays& absenceDays, const QDate& employmentFrom, const QDate& employmentTo);
void EvaluateCardDay(TWorkTimeCardDay& day, const TScheduleSettings& settings, qint32 personId, const QDate& date,
                     const TScheduleDays& scheduleDays, const TWorkRecordDays& records,
                     const TAbsenceDays& absenceDays);
// Fraction 1/1 when either part is below 1; night start 22:00 when outside 21:00..23:00.
TScheduleSettings NormalizedScheduleSettings(const TScheduleSettings& settings);
// On a working day 8:00 for 8 hours at the work-time fraction; otherwise a free day.
TScheduleDay DefaultScheduleDay(const TScheduleSettings& settings, qint32 personId, const QDate& date);
// The first stored entry of the day, else the default day (found = false).
TScheduleDay ScheduleOn(const TScheduleSettings& settings, qint32 personId, const TScheduleDays& scheduleDays,
                        const QDate& date, bool& found);
TScheduleDayKind ScheduleKindOn(const TScheduleSettings& settings, qint32 personId,
                                const TScheduleDays& scheduleDays, const QDate& date);
// Absences that run through every calendar day and show also on days off.
bool IsCalendarDayAbsence(TAbsenceKind kind);
bool IsNightMinute(qint64 minute, int nightStart);
// Classifies `count` overtime minutes from the absolute minute `firstMinute`
// into the 50 % and 100 % supplements, adding to both counters.
void CountOvertimeMinutes(const TScheduleSettings& settings, qint32 personId, const TScheduleDays& scheduleDays,
                          qint64 firstMinute, int count, int& overtime50, int& overtime100);
QString AbsenceCardSymbol(TAbsenceKind kind);
// Hours with up to two decimals and a decimal comma: 480 -> "8", 450 -> "7,5", 500 -> "8,33".
QString MinutesHoursText(int minutes);
