#pragma once
// Filling a person's schedule for a settlement period from a pattern: the
// built-in patterns, the pattern step of a date, the fill itself, trimming
// the filled days to the working-time norm of the period and the matching of
// days off in exchange ("WS") to work on Sundays and public holidays. The
// matching is shared with the schedule checks.

#include "domain/uWorkSchedule.h"

#include <QDate>
#include <QList>
#include <QString>

struct TSchedulePatternStep {
    bool IsWork = false;
    int StartMinute = 0;   // minutes after midnight
    int Minutes = 0;       // length of the shift
};

TSchedulePatternStep NewWorkStep(int startMinute, int minutes);
TSchedulePatternStep NewFreeStep();

// A weekly pattern has one step per day of the week, Monday first; any other
// pattern is a rotation repeating its steps day after day from the first day
// of the settlement period.
struct TSchedulePattern {
    QString Name;
    bool Weekly = false;
    QList<TSchedulePatternStep> Steps;
};

using TSchedulePatterns = QList<TSchedulePattern>;

// The four patterns offered to the clerk, in display order.
TSchedulePatterns BuiltInSchedulePatterns();

// The step of a date; `offset` shifts a rotation by whole days.
TSchedulePatternStep PatternStepOn(const TSchedulePattern& pattern, const QDate& periodStart,
                                   const QDate& date, int offset);

// One schedule day per day of the period narrowed to from..to (an empty bound
// means none), trimmed to the period's norm and with days off in exchange
// assigned to Sunday and holiday work. The days carry no Id and no CompanyId.
void ScheduleFromPattern(TScheduleDays& days, const TScheduleSettings& settings,
                         const TSettlementPeriod& period, const TSchedulePattern& pattern, int offset,
                         qint32 personId, const QDate& from, const QDate& to);

// Frees work days spread evenly over the days, then shortens one day from the
// end, until the planned minutes no longer exceed the norm.
void TrimScheduleToNorm(TScheduleDays& days, qint64 normMinutes);

// One Sunday or holiday with planned work, and the day off matched to it.
struct TCompensationNeed {
    QDate Date;
    bool Sunday = false;        // a holiday falling on a Sunday counts as a Sunday
    bool Report = false;        // reported by the checks (always set in a fill)
    QDate Compensation;         // the matched day off; empty when none
    bool InTerm = false;        // found within the regular term (6 days, or the period of a holiday)
};

using TCompensationNeeds = QList<TCompensationNeed>;

void AddCompensationNeeds(TCompensationNeeds& needs, const TScheduleDay& day, bool report);
void SortNeeds(TCompensationNeeds& needs);
// Index of the unused candidate in lowest..highest (other than `date`)
// nearest to `date`; on a tie the earlier one, or the later one when asked.
// -1 when none qualifies.
int NearestFreeDay(const QList<QDate>& dates, const QList<bool>& used, const QDate& date,
                   const QDate& lowest, const QDate& highest, bool preferLater);
// One matching pass: 0 Sundays within six days, 1 holidays within their
// settlement period, 2 Sundays still without a day within their period.
void MatchCompensationDays(TCompensationNeeds& needs, const QList<QDate>& dates, QList<bool>& used,
                           const TSettlementPeriod& period, int periodMonths, bool report, int pass);
// Turns the "W5" days matched to Sunday and holiday work into "WS" days.
void AssignCompensationDays(TScheduleDays& days, const TSettlementPeriod& period, int periodMonths);
