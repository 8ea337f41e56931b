#pragma once
// Checks of a person's schedule for one settlement period against the
// working-time rules of the Labour Code: coverage of the period, shift
// lengths, night work, daily and weekly rest, the norm of the period and the
// days off, Sundays in a row and days off in exchange for Sunday and holiday
// work. The checks refuse nothing: they return findings, each an error or a
// warning with a date and a complete sentence citing the article concerned.

#include "domain/uSchedulePattern.h"
#include "domain/uWorkSchedule.h"

#include <QDate>
#include <QList>
#include <QString>

enum TScheduleProblemSeverity { spsError, spsWarning };

struct TScheduleProblem {
    TScheduleProblemSeverity Severity = spsError;
    QDate Date;     // the day concerned; empty when the finding concerns the whole period
    QString Text;
};

using TScheduleProblems = QList<TScheduleProblem>;

struct TScheduleProblemArrayHelper {
    static bool HasErrors(const TScheduleProblems& problems);
};

// A work shift under review.
struct TCheckShift {
    TScheduleDay Day;
    bool Current = false;   // the day belongs to the period under review
    bool InRange = false;   // the day lies within the period narrowed to the employment
};

// An interval without work, in absolute minutes.
struct TRestGap {
    qint64 Start = 0;
    qint64 Finish = 0;
    int BeforeStartMinute = -1;   // start minute of day of the shift ending at Start; -1 when none
    int AfterStartMinute = -1;    // start minute of day of the shift beginning at Finish; -1 when none

    // The rest lies between shifts that start at different times of day.
    bool ShiftChange() const;
};

// Start 0..1439 and length 1..1440 minutes.
bool HasValidHours(const TScheduleDay& day);
// Whether the work days make the person a night worker: at least three night
// hours every day, or at least a quarter of the working time at night.
bool IsNightWorker(const TScheduleDays& days, int nightStart);
// The intervals without work between shifts given in start order, with one
// open-ended gap before the first shift and after the last.
QList<TRestGap> RestGaps(const QList<TCheckShift>& shifts);

// Checks the days of one settlement period. `daysBefore` are the stored days
// preceding the period (rest and Sunday rules look across its start); an
// empty employment bound means none.
TScheduleProblems CheckSchedule(const TScheduleSettings& settings, const TSettlementPeriod& period,
                                const TScheduleDays& days, const TScheduleDays& daysBefore,
                                const QDate& employmentFrom, const QDate& employmentTo);
