/*
 * Answers questions about indicator values by turning codes and dates into repository reads, then
 * shapes the rows into single values, groups, gaps and contribution amounts. Single lookups pass
 * through TryGetValue, which GetValue turns into an exception and ComputeZusContributions builds
 * on. The catalogue update compares stored rows with built-in ones, writes the difference, then
 * looks for periodic values still absent. Its result struct feeds two texts, one for the log and
 * one for the window. The clock, the reach function and the current user are held as state between
 * calls, so they must be set before the calls that use them.
 */
#include "domain/indicators/uIndicatorService.h"
#include "base/uDateTexts.h"
#include "base/uPolishText.h"

#include "base/uDateTexts.h"
#include "base/uLog.h"
#include "domain/uMoney.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"

#include <QSet>

namespace {

QString DayText(const QDate& date)
{
    return FormatAppDate(date);
}

QString Zl(Currency amount)
{
    return FormatIndicatorNumber(amount, true, 2, 2) + QStringLiteral(" zł");
}

}  // namespace

// Executed alone is not enough: UpdateFromCatalog sets it on failure too, so the error text
// decides.
bool TIndicatorUpdateResultHelper::Succeeded(const TIndicatorUpdateResult& r)
{
    return r.Executed && r.Error.isEmpty();
}

// An error hides everything else, including values already written before it occurred. Otherwise
// the count of added values comes first and the gaps follow it.
QString TIndicatorUpdateResultHelper::Summary(const TIndicatorUpdateResult& r)
{
    if (!r.Error.isEmpty())
        return QStringLiteral("Wskaźniki: ") + r.Error;
    const QString gaps = TIndicatorGapHelper::Summary(r.Gaps);
    if (r.Added != 0) {
        const QString added =
            QStringLiteral("Wskaźniki: zapisano %1 %2.")
                .arg(r.Added)
                .arg(PolishCountWord(r.Added, u"nową wartość", u"nowe wartości", u"nowych wartości"));
        return gaps.isEmpty() ? added : added + u' ' + gaps;
    }
    if (!gaps.isEmpty())
        return QStringLiteral("Wskaźniki: ") + gaps;
    return QStringLiteral("Wskaźniki są aktualne.");
}

QString TIndicatorUpdateResultHelper::WindowSummary(const TIndicatorUpdateResult& r)
{
    if (!r.Error.isEmpty())
        return QStringLiteral("Nie udało się zaktualizować wskaźników: ") + r.Error;
    QString added;
    if (r.Added == 0) {
        added = QStringLiteral("Katalog programu nie miał wartości do dodania.");
    } else {
        QStringList names;
        // At most five names are listed. With 7 values added and all 7 in AddedValues, the text
        // names five and ends with "i 2 innych".
        const int shown = 5;
        for (const TIndicatorValue& v : r.AddedValues) {
            if (names.size() == shown)
                break;
            TIndicatorDefinition def;
            // A code without a definition is shown as the code itself, so the value is still
            // listed.
            const QString name = FindIndicatorDefinition(v.Code, def) ? def.Name : v.Code;
            names << QStringLiteral("„%1” od %2").arg(name, FormatAppDate(v.ValidFrom));
        }
        added = QStringLiteral("Dodano z katalogu programu wartości: %1").arg(r.Added);
        // AddedValues can be empty although Added is not zero, because UpdateFromCatalog fills it
        // only when every missing value was written. The sentence then gives the number alone.
        if (!names.isEmpty()) {
            added += QStringLiteral(" (") + names.join(QStringLiteral(", "));
            if (r.Added > names.size())
                added += QStringLiteral(" i %1 innych").arg(r.Added - names.size());
            added += u')';
        }
        added += u'.';
    }
    if (r.Gaps.isEmpty())
        return added + QStringLiteral(" Nie brakuje żadnej wartości na bieżący ani na najbliższy okres.");
    QStringList missing;
    for (const TIndicatorGap& g : r.Gaps)
        missing << QStringLiteral("„%1” od %2").arg(g.Definition.Name, FormatAppDate(g.DueFrom));
    return added + QStringLiteral(" Nadal brakuje (%1): %2 - wpisz je przyciskiem „Dodaj” w wierszu każdej z nich.")
                       .arg(missing.size())
                       .arg(missing.join(QStringLiteral(", ")));
}

// Leaves out the labour fund, which TotalWithLaborFund adds on top.
Currency TZusContributionsHelper::SocialTotal(const TZusContributions& z)
{
    return z.Pension + z.Disability + z.Sickness + z.Accident;
}

Currency TZusContributionsHelper::TotalWithLaborFund(const TZusContributions& z)
{
    return SocialTotal(z) + z.LaborFund;
}

// The ten texts are put in by one arg call, so inserted text is not searched for markers again.
// Sickness is chosen by the flag and not by the amount, which keeps "not paid" distinct from a
// zero contribution.
QString TZusContributionsHelper::Summary(const TZusContributions& z)
{
    return QStringLiteral("Składki %1 od %2 (%3): emerytalna %4, rentowe %5, chorobowa %6, wypadkowa %7, "
                          "Fundusz Pracy %8; społeczne razem %9, razem z FP %10.")
        .arg(z.Preferential ? QStringLiteral("preferencyjne") : QStringLiteral("pełne"), DayText(z.Date), Zl(z.Base),
             Zl(z.Pension), Zl(z.Disability),
             z.WithSickness ? Zl(z.Sickness) : QStringLiteral("nie opłaca"), Zl(z.Accident), Zl(z.LaborFund),
             Zl(SocialTotal(z)), Zl(TotalWithLaborFund(z)));
}

TIndicatorService::TIndicatorService(TIndicatorRepository* repository) : FRepository(repository)
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Usługa wskaźników wymaga repozytorium."));
    FClock = [] { return QDateTime::currentDateTime(); };
}

// Falls back to the system clock when SetClock was given an empty function, since calling an empty
// std::function would throw.
QDateTime TIndicatorService::CurrentTime() const
{
    return FClock ? FClock() : QDateTime::currentDateTime();
}

QDate TIndicatorService::Today() const
{
    return CurrentTime().date();
}

bool TIndicatorService::TryGetValue(const QString& code, const QDate& date, TIndicatorValue& value, QString& message)
{
    // Both outputs are cleared first, so nothing from an earlier call survives in them when the
    // code is unknown.
    value = TIndicatorValue();
    message.clear();
    TIndicatorDefinition def;
    if (!FindIndicatorDefinition(code, def)) {
        message = QStringLiteral("Nieznany wskaźnik \"%1\".").arg(code);
        return false;
    }
    // The lookup uses the code from the definition, not the caller's spelling of it.
    if (FRepository->FindValidAt(def.Code, date, value))
        return true;
    message = QStringLiteral("Brak wartości wskaźnika \"%1\" obowiązującej w dniu %2 - %3")
                  .arg(def.Name, DayText(date), QStringLiteral("zaktualizuj wskaźniki lub wpisz wartość ręcznie."));
    return false;
}

Currency TIndicatorService::GetValue(const QString& code, const QDate& date)
{
    TIndicatorValue value;
    QString message;
    if (!TryGetValue(code, date, value, message))
        throw EIndicatorError(message);
    return value.Value;
}

// The repository expects normalised codes, hence the loop. An empty list stays empty and so asks
// for every code.
QHash<QString, Currency> TIndicatorService::ValuesOn(const QDate& date, const QStringList& codes)
{
    QStringList normalized;
    for (const QString& code : codes)
        normalized << NormalizeIndicatorCode(code);
    return FRepository->ValuesValidAt(date, normalized);
}

TIndicatorValues TIndicatorService::ValidRowsOn(const QDate& date, const QStringList& codes)
{
    QStringList normalized;
    for (const QString& code : codes)
        normalized << NormalizeIndicatorCode(code);
    return FRepository->RowsValidAt(date, normalized);
}

// Codes whose period has no months are dropped, as they have no next value to wait for. The rest
// are read in one go and compared with what is due on the date.
TIndicatorGaps TIndicatorService::GapsOn(const QDate& date, const QStringList& codes)
{
    QStringList periodic;
    for (const QString& code : codes.isEmpty() ? PeriodicIndicatorCodes() : codes)
        if (IndicatorPeriodOf(code).Months > 0)
            periodic << code;
    // Needed because an empty list means every code to ValidRowsOn: a request for non-periodic
    // codes only would otherwise read the whole set.
    if (periodic.isEmpty())
        return {};
    return FindIndicatorGaps(ValidRowsOn(date, periodic), date, periodic);
}

// Starts from the gaps of the day, then looks one period ahead for each periodic code. For a
// 12-month period starting 1 January 2025 with DueAfterMonths 1, next is 1 January 2026 and
// nextDue 1 February 2026. The code is therefore checked from 1 January 2026, or earlier if reach
// is 1 February 2026 or later.
TIndicatorGaps TIndicatorService::GapsAhead(const QDate& day, const QDate& reach)
{
    TIndicatorGaps gaps = GapsOn(day);
    for (const QString& code : PeriodicIndicatorCodes()) {
        const TIndicatorPeriod period = IndicatorPeriodOf(code);
        const QDate next = IndicatorDuePeriodStart(period, day).addMonths(period.Months);
        const QDate nextDue = next.addMonths(period.DueAfterMonths);
        const bool lastMonth = day >= nextDue.addMonths(-1);
        if (!lastMonth && !(reach.isValid() && reach >= nextDue))
            continue;
        bool known = false;
        // A gap already reported for the next period or a later one must not be listed twice.
        for (const TIndicatorGap& g : gaps)
            known = known || (g.Definition.Code == code && g.DueFrom >= next);
        if (!known)
            gaps += GapsOn(nextDue, {code});
    }
    return gaps;
}

TIndicatorGaps TIndicatorService::CurrentGaps()
{
    // Without a reach function the date stays null, and only the last-month rule brings in the
    // next period.
    QDate reach;
    if (FReach)
        reach = FReach();
    return GapsAhead(Today(), reach);
}

// Reads all stored values once and filters them in memory. The outer loop runs over definitions,
// so the result follows their order, and the values of one code keep the repository's order.
TIndicatorValues TIndicatorService::GetGroupValues(TIndicatorGroup group)
{
    const TIndicatorValues stored = FRepository->GetValues();
    TIndicatorValues list;
    for (const TIndicatorDefinition& def : IndicatorDefinitionsOfGroup(group)) {
        for (const TIndicatorValue& v : stored) {
            if (v.Code.compare(def.Code, Qt::CaseInsensitive) == 0)
                list.append(v);
        }
    }
    return list;
}

// Gives at most one row for each definition of the group; a code with nothing valid on the date is
// left out.
TIndicatorValues TIndicatorService::GetValidValues(TIndicatorGroup group, const QDate& date)
{
    const TIndicatorValues groupValues = GetGroupValues(group);
    TIndicatorValues list;
    for (const TIndicatorDefinition& def : IndicatorDefinitionsOfGroup(group)) {
        TIndicatorValue v;
        if (TIndicatorValueArrayHelper::TryFindValidAt(groupValues, def.Code, date, v))
            list.append(v);
    }
    return list;
}

// Keys hold only code and first day, so the source and amount of a stored value play no part: a
// built-in value with a different amount is not reported as missing.
TIndicatorValues TIndicatorService::MissingCatalogValues()
{
    QSet<QString> keys;
    for (const TIndicatorValue& v : FRepository->GetValues())
        keys.insert(IndicatorValueKey(v.Code, v.ValidFrom));
    TIndicatorValues missing;
    for (const TIndicatorValue& v : IndicatorCatalogValues()) {
        if (!keys.contains(IndicatorValueKey(v.Code, v.ValidFrom)))
            missing.append(v);
    }
    return missing;
}

// Failures derived from Exception become the Error text. Missing and Added are filled as the steps
// proceed, so if the gap check fails after the write, Added still tells how many values were
// stored.
TIndicatorUpdateResult TIndicatorService::UpdateFromCatalog()
{
    TIndicatorUpdateResult result;
    try {
        const TIndicatorValues missing = MissingCatalogValues();
        result.Missing = qint32(missing.size());
        result.Added = FRepository->SaveCatalogValues(missing);
        // The repository returns only a count. If it wrote fewer than asked, for example because
        // another workstation stored some meanwhile, it is unknown which ones were written and the
        // list stays empty.
        if (result.Added == result.Missing)
            result.AddedValues = missing;
        result.Executed = true;
        result.Gaps = CurrentGaps();
        if (result.Added > 0 || !result.Gaps.isEmpty())
            LogInfo(TIndicatorUpdateResultHelper::Summary(result));
    } catch (const Exception& e) {
        result.Executed = true;
        result.Error = e.message();
        LogError(QStringLiteral("Aktualizacja wskaźników: ") + e.message());
    }
    return result;
}

void TIndicatorService::SaveManualValue(TIndicatorValue& value)
{
    // Works on a copy, so the caller's value changes only after the save succeeds. Source and
    // author are overwritten here whatever the caller put in them.
    TIndicatorValue v = value;
    v.Source = TIndicatorSource::isManual;
    v.EnteredBy = FCurrentUser;
    FRepository->SaveManual(v);
    value = v;
    LogInfo(QStringLiteral("Wskaźniki: zapisano wartość ręczną - ") + TIndicatorValueHelper::Describe(v));
}

void TIndicatorService::DeleteManualValue(qint32 id)
{
    TIndicatorValue stored;
    // The row is read before the delete because the log text needs its contents afterwards. When
    // the id is not found, Delete is still called but nothing is logged.
    const bool exists = FRepository->FindById(id, stored);
    FRepository->Delete(id);
    if (exists)
        LogInfo(QStringLiteral("Wskaźniki: usunięto wartość ręczną - ") + TIndicatorValueHelper::Describe(stored));
}

// Each figure comes from GetValue on the same date, so one missing rate raises EIndicatorError and
// no partial result is returned. The sickness rate is looked up only when that contribution is
// wanted.
TZusContributions TIndicatorService::ComputeZusContributions(const QDate& date, bool preferential, bool withSickness)
{
    TZusContributions z;
    z.Date = date;
    z.Preferential = preferential;
    z.WithSickness = withSickness;
    z.Base = GetValue(preferential ? IndicatorCodes::ZUS_PODSTAWA_PREFERENCYJNA : IndicatorCodes::ZUS_PODSTAWA, date);
    // Base times rate, rounded once to the grosz (halves up), like every contribution.
    const auto contribution = [&](const QString& code) { return ApplyPercent(z.Base, GetValue(code, date)); };
    z.Pension = contribution(IndicatorCodes::ZUS_EMERYTALNA);
    z.Disability = contribution(IndicatorCodes::ZUS_RENTOWA);
    if (withSickness)
        z.Sickness = contribution(IndicatorCodes::ZUS_CHOROBOWA);
    z.Accident = contribution(IndicatorCodes::ZUS_WYPADKOWA);
    // The labour fund is due from a base equal to the minimum wage upwards. With a minimum of
    // 4000, a base of 4000 pays it and 3999.99 does not, and its rate is then not read.
    if (z.Base >= GetValue(IndicatorCodes::MINIMALNE_WYNAGRODZENIE, date))
        z.LaborFund = contribution(IndicatorCodes::ZUS_FP_FS);
    return z;
}

// One grosz is 100 raw units. Rounding works on the magnitude and restores the sign afterwards:
// raw 12350 gives 123 grosze with remainder 50, so 12400, and -12350 gives -12400.
Currency TIndicatorService::RoundToGrosz(Currency amount)
{
    const qint64 raw = amount.raw();
    const bool negative = raw < 0;
    const qint64 magnitude = negative ? -raw : raw;
    qint64 grosze = magnitude / 100;
    if (magnitude % 100 >= 50)
        ++grosze;
    return Currency::fromRaw(negative ? -grosze * 100 : grosze * 100);
}
