/*
 * Builds and measures lists of dated periods and splits postal address lines. AddDay looks only at
 * the last period, so callers must feed days in date order to get merged ranges.
 */
#include "documents/uZ3Period.h"

#include <QRegularExpression>

void TZ3PeriodArrayHelper::AddDay(TZ3Periods& periods, const QDate& day, const QString& code)
{
    // A repeated day does not follow the end and starts a period of its own, as does any day after
    // an open-ended period.
    if (!periods.isEmpty() && periods.last().DateTo.isValid() && periods.last().DateTo.addDays(1) == day &&
        periods.last().Code == code) {
        periods.last().DateTo = day;
        return;
    }
    periods.append({day, day, code});
}

int TZ3PeriodArrayHelper::TotalDays(const TZ3Periods& periods)
{
    qint64 total = 0;
    for (const TZ3Period& p : periods)
        if (p.DateFrom.isValid() && p.DateTo.isValid())
            total += p.DateFrom.daysTo(p.DateTo) + 1;
    return int(total);
}

void SplitPostalAddress(const QString& line, QString& postalCode, QString& town)
{
    static const QRegularExpression coded(QStringLiteral("^(\\d{2}-\\d{3})\\s+(\\S.*)$"));
    const QString trimmed = line.trimmed();
    const QRegularExpressionMatch m = coded.match(trimmed);
    if (m.hasMatch()) {
        postalCode = m.captured(1);
        town = m.captured(2).trimmed();
    } else {
        postalCode.clear();
        town = trimmed;
    }
}
