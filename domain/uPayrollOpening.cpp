/*
 * Builds, looks up and checks the record of figures brought from an earlier payroll program.
 * NewPayrollOpening fills only the keys and the transition date, so its result can still fail
 * ValidatePayrollOpening, which is a separate call for the caller to make. The helpers derive the
 * last covered day and tell whether an incapacity was running then.
 */
#include "domain/uPayrollOpening.h"

namespace {

// Both limits are used in the checks and printed in their messages, so changing one here keeps the
// two in step.
constexpr int MaxSickPayDays = 33;
constexpr int MaxBenefitDays = 270;

} // namespace

TPayrollOpening NewPayrollOpening(qint32 companyId, qint32 personId, qint32 year, const QDate& transitionDate)
{
    TPayrollOpening o;
    o.CompanyId = companyId;
    o.PersonId = personId;
    o.Year = year;
    o.TransitionDate = transitionDate;
    return o;
}

QDate OpeningLastDay(const TPayrollOpening& opening)
{
    if (!opening.TransitionDate.isValid())
        return {};
    // The transition day itself belongs to this program: 15 March gives 14 March.
    return opening.TransitionDate.addDays(-1);
}

bool HasOpeningIncapacity(const TPayrollOpening& opening)
{
    // Both parts are needed; a start date with zero benefit days does not count.
    return opening.IncapacityFrom.isValid() && opening.BenefitDays > 0;
}

int TPayrollOpeningArrayHelper::IndexOf(const TPayrollOpenings& openings, qint32 personId, qint32 year)
{
    // The first match wins when a person has two records for one year.
    for (qsizetype i = 0; i < openings.size(); ++i)
        if (openings.at(i).PersonId == personId && openings.at(i).Year == year)
            return int(i);
    return -1;
}

QString ValidatePayrollOpening(const TPayrollOpening& o)
{
    if (o.CompanyId == 0 || o.PersonId == 0)
        return QStringLiteral("Wybierz pracownika.");
    if (o.Year < 2000 || o.Year > 2100)
        return QStringLiteral("Podaj rok przejścia do programu.");
    if (!o.TransitionDate.isValid() || o.TransitionDate.year() != o.Year)
        return QStringLiteral("Dzień przejścia musi przypadać w roku %1.").arg(o.Year);
    // Nothing precedes 1 January in the year, so there would be no figures to carry.
    if (o.TransitionDate.month() == 1 && o.TransitionDate.day() == 1)
        return QStringLiteral("Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu "
                              "nie wpisuje się.");
    // An amount left out of this array escapes the check for negative values.
    const Currency amounts[] = {o.Revenue, o.Costs, o.CopyrightRevenue, o.CopyrightCosts,
                                o.TaxBase, o.Advance, o.SocialDeducted, o.Health,
                                o.ExemptRevenue, o.SocialExempt, o.PensionBase, o.OvertimeHours};
    for (const Currency& a : amounts)
        if (a < Currency())
            return QStringLiteral("Kwoty i godziny z poprzedniego programu nie mogą być ujemne.");
    if (o.CopyrightRevenue > o.Revenue)
        return QStringLiteral("Przychód z kosztami 50% nie może przekraczać przychodu opodatkowanego.");
    if (o.CopyrightCosts > o.Costs)
        return QStringLiteral("Koszty 50% nie mogą przekraczać kosztów uzyskania przychodu.");
    if (o.ExemptRevenue > Currency() && o.Relief == TBillRelief::brNone)
        return QStringLiteral("Wybierz ulgę przychodu zwolnionego (dla młodych, na powrót, dla rodzin 4+, dla "
                              "seniorów).");
    if (o.SickPayDays < 0 || o.SickPayDays > MaxSickPayDays)
        return QStringLiteral("Dni wynagrodzenia chorobowego w roku: 0-%1.").arg(MaxSickPayDays);
    // The transition day is refused too, because the incapacity must already run on the day
    // before.
    if (o.IncapacityFrom.isValid() && o.IncapacityFrom >= o.TransitionDate)
        return QStringLiteral("Niezdolność do pracy z poprzedniego programu musi zaczynać się przed dniem przejścia.");
    if (o.IncapacityFrom.isValid() && (o.BenefitDays < 1 || o.BenefitDays > MaxBenefitDays))
        return QStringLiteral("Dni okresu zasiłkowego do dnia przed przejściem: 1-%1.").arg(MaxBenefitDays);
    // With the check above, this ties the benefit data to the start date: neither is accepted
    // without the other.
    if (!o.IncapacityFrom.isValid() && (o.BenefitDays != 0 || o.BenefitFromZus))
        return QStringLiteral("Okres zasiłkowy wpisuje się przy niezdolności do pracy trwającej w dniu przed "
                              "przejściem - podaj jej pierwszy dzień.");
    return {};
}
