/*
 * Computes, names and describes jubilee awards, looks them up in lists, and checks thresholds,
 * earlier employment periods and awards. The functions keep no state between calls and leave their
 * arguments unchanged, so a cleaned or sorted record exists only in the returned copy. Each
 * validator stops at the first broken rule and returns it with the field concerned and a Polish
 * message, so the order of the checks decides which error the user sees.
 */
#include "domain/uPayrollJubilee.h"

#include "domain/uMoney.h"
#include "domain/uRecordLists.h"
#include "domain/uPayrollItem.h"

#include <algorithm>

namespace {

// Shared by the threshold and award checks, so an award can be recorded for any threshold that
// passes. The threshold message spells out 70 and has to change together with this value.
constexpr int MaxYears = 70;
constexpr int MaxEmployerLength = 200;
constexpr int MaxNotesLength = 500;

} // namespace

Currency JubileeAmount(Currency baseSalary, Currency percent)
{
    return ApplyPercent(baseSalary, percent);
}

QString JubileeAwardName(const TJubileeAward& award)
{
    return QStringLiteral("Nagroda jubileuszowa za %1 lat pracy").arg(award.Years);
}

QString JubileeAwardPayText(const TJubileeAward& award)
{
    // The list number alone decides between paid and planned. An award whose PayrollNumber was not
    // filled in reads as still to be paid, even if PayrollId is set.
    if (!award.PayrollNumber.isEmpty())
        return QStringLiteral("na liście %1 (%2)")
            .arg(award.PayrollNumber, award.Approved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza"));
    return QStringLiteral("do wypłaty - lista za ") + MonthYearText(award.PayYear, award.PayMonth);
}

TJubileeAward TJubileeAwardHelper::Normalized(const TJubileeAward& award)
{
    TJubileeAward a = award;
    a.Notes = a.Notes.trimmed();
    // The amount is only rounded, not recomputed from salary and percent, so a figure that differs
    // from JubileeAmount is kept.
    a.Amount = RoundGrosze(a.Amount);
    a.BaseSalary = RoundGrosze(a.BaseSalary);
    return a;
}

int TJubileeThresholdArrayHelper::IndexOf(const TJubileeThresholds& list, int years)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).Years == years)
            return int(i);
    return -1;
}

TJubileeThresholds TJubileeThresholdArrayHelper::Sorted(const TJubileeThresholds& list)
{
    TJubileeThresholds sorted = list;
    // Stable, so thresholds with equal years keep their entered order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TJubileeThreshold& a, const TJubileeThreshold& b) { return a.Years < b.Years; });
    return sorted;
}

int TJubileeAwardArrayHelper::IndexOf(const TJubileeAwards& list, qint32 id)
{
    return int(IndexOfRecordId(list, id));
}

// Paid and unpaid awards both match; with duplicates the first in the list wins.
int TJubileeAwardArrayHelper::IndexOfYears(const TJubileeAwards& list, qint32 personId, int years)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).PersonId == personId && list.at(i).Years == years)
            return int(i);
    return -1;
}

TPayrollValidationResult ValidateJubileeThresholds(const TJubileeThresholds& thresholds)
{
    for (qsizetype i = 0; i < thresholds.size(); ++i) {
        const TJubileeThreshold& t = thresholds.at(i);
        if (t.Years < 1 || t.Years > MaxYears)
            return PayrollValidationError(pfNone, QStringLiteral("Lata stażu progu - od 1 do 70."));
        // The second argument of fromParts counts ten-thousandths, so 100 means 0.01.
        if (t.Percent < Currency::fromParts(0, 100) || t.Percent > Currency::fromInt(1000))
            return PayrollValidationError(
                pfNone, QStringLiteral("Próg %1 lat: procent wynagrodzenia - od 0,01 do 1000.").arg(t.Years));
        // Comparing only with earlier rows reports a repeat at its second occurrence: for 20, 25,
        // 20 the error comes at the third row. An empty list passes.
        for (qsizetype j = 0; j < i; ++j)
            if (thresholds.at(j).Years == t.Years)
                return PayrollValidationError(pfNone,
                                              QStringLiteral("Próg %1 lat jest wpisany dwa razy.").arg(t.Years));
    }
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateSeniorityPeriod(const TSeniorityPeriod& period)
{
    if (period.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika."));
    if (!period.DateFrom.isValid() || !period.DateTo.isValid())
        return PayrollValidationError(
            pfDateFrom, QStringLiteral("Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."));
    // Runs after the validity check because an invalid QDate sorts before valid ones. Equal dates
    // pass as a one-day period.
    if (period.DateFrom > period.DateTo)
        return PayrollValidationError(pfDateTo,
                                      QStringLiteral("Koniec okresu zatrudnienia jest wcześniejszy niż początek."));
    if (period.Employer.trimmed().size() > MaxEmployerLength)
        return PayrollValidationError(pfNone,
                                      QStringLiteral("Pracodawca - najwyżej %1 znaków.").arg(MaxEmployerLength));
    if (period.Notes.trimmed().size() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateJubileeAward(const TJubileeAward& award)
{
    // Checks the rounded, trimmed copy: an amount of 0.004 becomes 0.00 and is refused. The
    // caller's award stays as it was, so it needs its own Normalized call before being stored.
    const TJubileeAward a = TJubileeAwardHelper::Normalized(award);
    if (a.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika."));
    if (a.Years < 1 || a.Years > MaxYears)
        return PayrollValidationError(pfNone, QStringLiteral("Podaj próg nagrody (lata stażu)."));
    if (!a.RightDate.isValid())
        return PayrollValidationError(pfDateFrom, QStringLiteral("Podaj dzień nabycia prawa do nagrody."));
    if (a.Amount <= Currency())
        return PayrollValidationError(pfComponentAmount, QStringLiteral("Kwota nagrody musi być większa od zera."));
    if (a.PayYear < 2000 || a.PayYear > 2099 || a.PayMonth < 1 || a.PayMonth > 12)
        return PayrollValidationError(
            pfMonth, QStringLiteral("Podaj miesiąc listy płac, na której nagroda ma być wypłacona."));
    if (a.Notes.size() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}
