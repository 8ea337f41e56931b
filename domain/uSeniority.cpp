/*
 * Computes lengths of service in years, months and days, and the dates on which such lengths are
 * reached. SeniorityOfPeriods merges employment periods, measures each merged stretch with
 * SeniorityBetween and sums the results; SeniorityReachDate goes the other way, from a held length
 * to a date. Both ends of a period count as served, and 30 leftover days make a month.
 */
#include "domain/uSeniority.h"

#include "base/uPolishText.h"

#include <algorithm>

// Days are carried before months because they can push the months past 11: 11 months 45 days
// become 12 months 15 days, then 1 year 15 days. Negative parts are not carried.
TSeniority TSeniority::Normalized() const
{
    TSeniority r = *this;
    if (r.Days > 29) {
        r.Months += r.Days / 30;
        r.Days %= 30;
    }
    if (r.Months > 11) {
        r.Years += r.Months / 12;
        r.Months %= 12;
    }
    return r;
}

TSeniority TSeniority::Add(const TSeniority& a, const TSeniority& b)
{
    return NewSeniority(a.Years + b.Years, a.Months + b.Months, a.Days + b.Days).Normalized();
}

TSeniority NewSeniority(int years, int months, int days)
{
    TSeniority s;
    s.Years = years;
    s.Months = months;
    s.Days = days;
    return s;
}

QString SeniorityText(const TSeniority& seniority)
{
    const int y = seniority.Years;
    const QString yearsWord = PolishCountWord(y, u"rok", u"lata", u"lat");
    const QString daysWord = seniority.Days == 1 ? QStringLiteral("dzień") : QStringLiteral("dni");
    return QStringLiteral("%1 %2 %3 mies. %4 %5")
        .arg(y)
        .arg(yearsWord)
        .arg(seniority.Months)
        .arg(seniority.Days)
        .arg(daysWord);
}

TSeniority SeniorityBetween(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    // The day after the end makes the last day count, so a period from a date to itself is one
    // day.
    const QDate e = to.addDays(1);
    // Every month addition starts from the same base day, so that a period
    // beginning on the 31st keeps counting whole months at every month end.
    int years = 0;
    while (from.addMonths(12 * (years + 1)) <= e)
        ++years;
    const QDate s = from.addMonths(12 * years);
    int months = 0;
    while (s.addMonths(months + 1) <= e)
        ++months;
    const int days = int(s.addMonths(months).daysTo(e));
    // Up to 30 days can remain: 1 to 30 January gives 0 months 30 days, which normalizing turns
    // into 1 month.
    return NewSeniority(years, months, days).Normalized();
}

TSeniority SeniorityOfPeriods(const QList<QDate>& starts, const QList<QDate>& ends, const QDate& day)
{
    struct Span { QDate From; QDate To; };
    QList<Span> spans;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const QDate start = starts.at(i);
        if (!start.isValid() || start > day)
            continue;
        // A missing or empty end means the period still runs on the given day.
        QDate end = day;
        if (i < ends.size() && ends.at(i).isValid())
            end = std::min(ends.at(i), day);
        if (start > end)
            continue;
        spans.append({start, end});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.From < b.From; });

    TSeniority total;
    bool open = false;
    Span current;
    for (const Span& s : spans) {
        // Overlapping and directly adjoining periods are joined, so shared days count once and
        // whole months are not broken up at the seam.
        if (open && s.From <= current.To.addDays(1)) {
            current.To = std::max(current.To, s.To);
            continue;
        }
        if (open)
            total = TSeniority::Add(total, SeniorityBetween(current.From, current.To));
        current = s;
        open = true;
    }
    if (open)
        total = TSeniority::Add(total, SeniorityBetween(current.From, current.To));
    return total.Normalized();
}

QDate MonthsPeriodLastDay(const QDate& start, int months)
{
    if (!start.isValid())
        return {};
    const QDate same = start.addMonths(months);
    // addMonths falls back to the month's last day when the date is missing:
    // then that last day itself closes the period.
    return same.day() == start.day() ? same.addDays(-1) : same;
}

QDate SeniorityReachDate(const TSeniority& held, const QDate& day, int years)
{
    const TSeniority h = held.Normalized();
    int y = years - h.Years;
    int m = -h.Months;
    int d = -h.Days;
    // Borrows 30 days, then 12 months. Holding 9 years 11 months 20 days with 10 years wanted
    // leaves 10 days, so the result is nine days after the given day, which itself counts.
    if (d < 0) {
        d += 30;
        m -= 1;
    }
    if (m < 0) {
        m += 12;
        y -= 1;
    }
    // The length is already held, so it was reached by the day before.
    if (y < 0 || (y == 0 && m == 0 && d == 0))
        return day.addDays(-1);
    return MonthsPeriodLastDay(day, 12 * y + m).addDays(d);
}
