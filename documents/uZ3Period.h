#pragma once
// A dated period of an employer document (from, to and a code): the periods
// of employment, of leave and of benefits on the Z-3 certificate and the
// employment certificate. An open end is a null DateTo.

#include <QDate>
#include <QList>
#include <QString>

struct TZ3Period {
    QDate DateFrom;
    QDate DateTo;
    QString Code;
};

using TZ3Periods = QList<TZ3Period>;

struct TZ3PeriodArrayHelper {
    // Extends the last period when the day follows its end and the codes
    // are equal, else starts a one-day period.
    static void AddDay(TZ3Periods& periods, const QDate& day, const QString& code);
    // DateTo - DateFrom + 1 of every period.
    static int TotalDays(const TZ3Periods& periods);
};

// An address line "00-950 Warszawa" split into the postal code and the town;
// a line without a leading code gives the trimmed line as the town.
void SplitPostalAddress(const QString& line, QString& postalCode, QString& town);
