#pragma once
// The codes the law sets anew for each period (the catalogue's table of
// periods), the period whose value is due on a day, and the gaps: a code
// whose value of the due period is not stored, so that the last value in
// force stands in for it. The calculations still use that value, so the
// clerk can pay on time, but the list, its items, the bills and the catalogue
// update name it, with the value used and where to enter the right one.
// Nothing here touches storage.

#include "domain/indicators/uIndicatorCatalog.h"

#include <QStringList>

// The period of a catalogue code (Months 0 for a code outside the table).
TIndicatorPeriod IndicatorPeriodOf(const QString& code);
bool IsPeriodicIndicator(const TIndicatorDefinition& definition);
// The first day of the latest period whose value is due on the date; null for
// a code that is not periodic or an invalid date.
QDate IndicatorDuePeriodStart(const TIndicatorPeriod& period, const QDate& date);

struct TIndicatorGap {
    TIndicatorDefinition Definition;
    // The first day of the period whose value is missing.
    QDate DueFrom;
    // The value in force on the day instead (ValidFrom null when there is none).
    TIndicatorValue Used;
};

using TIndicatorGaps = QList<TIndicatorGap>;

// The gaps on the date among the given codes (every periodic catalogue code
// for an empty list), in the order of the codes: inForce holds the value of
// each code valid on the date, as storage gives it.
TIndicatorGaps FindIndicatorGaps(const TIndicatorValues& inForce, const QDate& date,
                                 const QStringList& codes = {});
// The codes of the catalogue that are periodic, in catalogue order.
QStringList PeriodicIndicatorCodes();

struct TIndicatorGapHelper {
    // The note of a calculation that used the value in force instead:
    // "Brak wartości wskaźnika „…” od 1.01.2027 - przyjęto ostatnią wartość
    // 282 600,00 zł (od 1.01.2026); wpisz nową wartość w oknie „Wskaźniki”."
    static QString Note(const TIndicatorGap& gap);
    static QStringList Notes(const TIndicatorGaps& gaps);
    // One sentence naming every gap, for the log of the catalogue update at
    // start-up; empty without gaps.
    static QString Summary(const TIndicatorGaps& gaps);
};
