#pragma once
// Seniority in years, months and days: of one employment period, of several
// periods merged where they overlap or touch, and the day on which a number
// of years of seniority is completed. Month arithmetic keeps the day of the
// month or takes the last day of a shorter month (31 January + 1 month is the
// last day of February).

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

struct TSeniority {
    int Years = 0;
    int Months = 0;
    int Days = 0;

    // Days above 29 carry into months (30 days a month), months above 11 into years.
    TSeniority Normalized() const;
    // The component sums of both, normalised.
    static TSeniority Add(const TSeniority& a, const TSeniority& b);
    bool operator==(const TSeniority&) const = default;
};

TSeniority NewSeniority(int years, int months, int days);

// The record helpers under the names the callers use; the same as the members.
struct TSeniorityHelper {
    static TSeniority Normalized(const TSeniority& seniority) { return seniority.Normalized(); }
    static TSeniority Add(const TSeniority& a, const TSeniority& b) { return TSeniority::Add(a, b); }
};

// "9 lat 11 mies. 20 dni", "1 rok 0 mies. 1 dzień", "22 lata 3 mies. 0 dni".
QString SeniorityText(const TSeniority& seniority);

// Seniority of one period, both days included; empty when `from` is empty or
// `to` lies before it.
TSeniority SeniorityBetween(const QDate& from, const QDate& to);

// Seniority up to `day` of several periods. `ends` may be shorter than
// `starts`; a missing or empty end means the period is still open. Periods
// starting after `day` are ignored; overlapping and adjacent periods are
// counted once.
TSeniority SeniorityOfPeriods(const QList<QDate>& starts, const QList<QDate>& ends, const QDate& day);

// The last day of a period of `months` months that begins with the whole day
// `start` (art. 112 KC): the day before the same date `months` later, or the
// last day of that month when it has no such date, so that a month begun on
// 31 March ends on 30 April. With no months it is the day before `start`.
QDate MonthsPeriodLastDay(const QDate& start, int months);

// The day on which `years` of seniority are completed, when `held` is the
// seniority up to the day before `day`. When the years are already completed
// the result is the day before `day`.
QDate SeniorityReachDate(const TSeniority& held, const QDate& day, int years);

// An earlier employment counted into a person's seniority.
struct TSeniorityPeriod {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QDate DateFrom;
    QDate DateTo;
    QString Employer;   // at most 200 characters
    QString Notes;      // at most 500 characters
};

using TSeniorityPeriods = QList<TSeniorityPeriod>;

struct TSeniorityPeriodArrayHelper {
    static int Count(const TSeniorityPeriods& periods) { return int(periods.size()); }
    static void Add(TSeniorityPeriods& periods, const TSeniorityPeriod& period) { periods.append(period); }
};
