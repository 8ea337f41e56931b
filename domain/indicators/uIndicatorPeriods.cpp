#include "domain/indicators/uIndicatorPeriods.h"

#include "base/uDateTexts.h"

namespace {

struct TPeriodEntry {
    const char16_t* Code;
    TIndicatorPeriod Period;
};

// Part of the catalogue: the codes set anew for each period. A value that
// follows a yearly one (60 % or 30 times the forecast wage, 30 % of the
// minimum wage, the euro limits at the NBP rate of 1 October) is yearly too.
const TPeriodEntry Periods[] = {
    // Minimum wage act, art. 2 and 8a: from 1 January of each year.
    {u"MINIMALNE_WYNAGRODZENIE", {12, 1, 0}},
    {u"MINIMALNA_STAWKA_GODZINOWA", {12, 1, 0}},
    // The budget act's forecast average wage and what follows from it.
    {u"PRZECIETNE_PROGNOZOWANE", {12, 1, 0}},
    {u"ZUS_PODSTAWA", {12, 1, 0}},
    {u"ZUS_LIMIT_ROCZNY", {12, 1, 0}},
    {u"ZUS_PODSTAWA_PREFERENCYJNA", {12, 1, 0}},
    // The minimum health base follows the minimum wage from 1 February.
    {u"ZUS_ZDROWOTNA_PODSTAWA_MIN", {12, 2, 0}},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", {12, 1, 0}},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", {12, 1, 0}},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", {12, 1, 0}},
    // Announced by ZUS each year with the indexation of 1 March.
    {u"ZASILEK_KWOTA_WOLNA_ALIMENTY", {12, 3, 0}},
    {u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", {12, 3, 0}},
    // The reference rate of 1 January or 1 July, for the half-year after it.
    {u"ODSETKI_HANDLOWE", {6, 1, 0}},
    {u"ODSETKI_HANDLOWE_LECZNICZE", {6, 1, 0}},
    // Announced by the Minister of Finance for each year.
    {u"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", {12, 1, 0}},
    {u"RYCZALT_LIMIT_PRZYCHODU", {12, 1, 0}},
    {u"RYCZALT_KWARTALNY_LIMIT", {12, 1, 0}},
    {u"VAT_MALY_PODATNIK", {12, 1, 0}},
    // GUS averages stored under the first day of the period they describe,
    // each due from the first day of a month after it is announced: the
    // fourth quarter's in January (due 1 February), a quarter's in the
    // second month after it, the year's in February of the next year.
    {u"PRZECIETNE_IV_KW_Z_ZYSKIEM", {12, 10, 4}},
    {u"PRZECIETNE_KWARTALNE", {3, 1, 5}},
    {u"PRZECIETNE_ROCZNE", {12, 1, 14}},
};

}  // namespace

TIndicatorPeriod IndicatorPeriodOf(const QString& code)
{
    const QString normalized = NormalizeIndicatorCode(code);
    for (const TPeriodEntry& e : Periods)
        if (normalized.compare(QStringView(e.Code), Qt::CaseInsensitive) == 0)
            return e.Period;
    return {};
}

bool IsPeriodicIndicator(const TIndicatorDefinition& definition)
{
    return definition.Period.Months > 0;
}

QDate IndicatorDuePeriodStart(const TIndicatorPeriod& period, const QDate& date)
{
    if (period.Months <= 0 || !date.isValid())
        return {};
    // Months counted from year 0: the period starts are FirstMonth and every
    // Months months from it.
    const QDate reference = date.addMonths(-period.DueAfterMonths);
    const int month = reference.year() * 12 + reference.month() - 1;
    const int offset = ((month - (period.FirstMonth - 1)) % period.Months + period.Months) % period.Months;
    const int start = month - offset;
    return QDate(start / 12, start % 12 + 1, 1);
}

QStringList PeriodicIndicatorCodes()
{
    QStringList codes;
    for (const TIndicatorDefinition& d : IndicatorCatalog())
        if (IsPeriodicIndicator(d))
            codes << d.Code;
    return codes;
}

TIndicatorGaps FindIndicatorGaps(const TIndicatorValues& inForce, const QDate& date, const QStringList& codes)
{
    TIndicatorGaps gaps;
    const QStringList asked = codes.isEmpty() ? PeriodicIndicatorCodes() : codes;
    for (const QString& code : asked) {
        TIndicatorDefinition def;
        if (!FindIndicatorDefinition(code, def) || !IsPeriodicIndicator(def))
            continue;
        bool seen = false;
        for (const TIndicatorGap& g : gaps)
            seen = seen || g.Definition.Code == def.Code;
        if (seen)
            continue;
        const QDate due = IndicatorDuePeriodStart(def.Period, date);
        TIndicatorValue used;
        if (TIndicatorValueArrayHelper::TryFindValidAt(inForce, def.Code, date, used) && used.ValidFrom >= due)
            continue;
        gaps.append({def, due, used});
    }
    return gaps;
}

QString TIndicatorGapHelper::Note(const TIndicatorGap& gap)
{
    const QString head = QStringLiteral("Brak wartości wskaźnika „%1” od %2")
                             .arg(gap.Definition.Name, FormatAppDate(gap.DueFrom));
    if (!gap.Used.ValidFrom.isValid())
        return head + QStringLiteral(" - wpisz ją w oknie „Wskaźniki”.");
    return head + QStringLiteral(" - przyjęto ostatnią wartość %1 (od %2); wpisz nową wartość w oknie „Wskaźniki”.")
                      .arg(TIndicatorUnitHelper::FormatValue(gap.Definition.UnitKind, gap.Used.Value),
                           FormatAppDate(gap.Used.ValidFrom));
}

QStringList TIndicatorGapHelper::Notes(const TIndicatorGaps& gaps)
{
    QStringList notes;
    for (const TIndicatorGap& g : gaps)
        notes << Note(g);
    return notes;
}

QString TIndicatorGapHelper::Summary(const TIndicatorGaps& gaps)
{
    if (gaps.isEmpty())
        return QString();
    QStringList parts;
    for (const TIndicatorGap& g : gaps) {
        QString part = QStringLiteral("„%1” od %2").arg(g.Definition.Name, FormatAppDate(g.DueFrom));
        if (g.Used.ValidFrom.isValid())
            part += QStringLiteral(" (stosowana jest wartość %1 od %2)")
                        .arg(TIndicatorUnitHelper::FormatValue(g.Definition.UnitKind, g.Used.Value),
                             FormatAppDate(g.Used.ValidFrom));
        parts << part;
    }
    return QStringLiteral("Program nie zna wartości wskaźników na bieżący lub najbliższy okres - wpisz je w oknie "
                          "„Wskaźniki” (przycisk „Dodaj” w wierszu brakującej wartości): %1.")
        .arg(parts.join(QStringLiteral("; ")));
}
