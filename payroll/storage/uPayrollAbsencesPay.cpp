// Absence pay: every day of a person's absences classified, given the hours
// it would have had, priced as for leave from the variable pay of the three
// months before, or given the base and daily amount of sick pay and benefit;
// and the cash equivalent for leave not taken when employment ends.
// Nothing is stored: each call rebuilds the days from the absences and items.
#include "payroll/storage/uPayrollCalcCache.h"

#include "domain/uLeavePay.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollLeave.h"

#include <functional>
#include <map>

namespace {

// The terms of the day from the contracts in force on it (the last of the
// list among several); empty terms when none is.
TEmploymentTerms TermsOfDay(const TEmploymentContracts& contracts, const QDate& day,
                            const std::function<TEmploymentChanges(qint32)>& changes, bool& hourly)
{
    TEmploymentTerms terms;
    hourly = false;
    for (const TEmploymentContract& c : contracts)
        if (TEmploymentContractHelper::ActiveOn(c, day)) {
            terms = TEmploymentChangeArrayHelper::TermsOn(changes(c.Id), c, day);
            hourly = c.PayKind == epkHourly;
        }
    return terms;
}

// Norm hours × the work-time fraction, to grosze.
Currency FractionOfHours(int hours, const TEmploymentTerms& terms)
{
    if (terms.WorkTimeDenominator <= 0)
        return {};
    return RoundGroszeOfQuotient(PelvoInt128(Currency::fromInt(hours).raw()) * terms.WorkTimeNumerator,
                                 PelvoInt128(terms.WorkTimeDenominator));
}

}  // namespace

void TPayrollRepository::PreviousMonthsVariablePay(const TPayrollItems& items, const TEmploymentContracts& contracts,
                                                   const QDate& month, Currency& amount, Currency& hours, int& months)
{
    const TLeavePayBasis basis = LeavePayBasisOf(items, contracts, month);
    amount = basis.Variable;
    hours = basis.Hours;
    months = basis.Months;
}

TAbsenceDays TPayrollRepository::CalculateAbsenceDays(qint32 personId, const TPayrollItems& personItems,
                                                      const TAbsences& absences)
{
    if (absences.isEmpty())
        return {};
    TCalcScope scope(*this);
    TAbsenceDays days = TAbsenceCalc::Classify(absences, SicknessSettings(personId));
    const TEmploymentContracts contracts = PersonContracts(personId);
    if (days.isEmpty())
        return days;
    QDate firstDay = days.first().Date, lastDay = days.first().Date;
    for (const TAbsenceDay& d : days) {
        firstDay = std::min(firstDay, d.Date);
        lastDay = std::max(lastDay, d.Date);
    }
    std::map<QDate, TScheduleDay> schedule;
    if (!FCache->NoScheduleDays)
        for (const TScheduleDay& s : GetSchedule(personId, firstDay, lastDay))
            schedule[s.Date] = s;

    // The changes of terms as the rest of the operation reads them (for
    // many persons those of the contracts without any are known up front).
    const auto changesOf = [this](qint32 contractId) { return CachedChanges(contractId); };
    std::map<qint32, Currency> leaveRates;
    // The rate of leave depends only on the month of the leave's first day:
    // a person's leaves starting in one month share it.
    std::map<QDate, Currency> monthRates;
    for (TAbsenceDay& d : days) {
        bool hourly = false;
        const TEmploymentTerms terms = TermsOfDay(contracts, d.Date, changesOf, hourly);
        const auto planned = schedule.find(d.Date);
        if (planned != schedule.end())
            d.Hours = IsWorkKind(planned->second.Kind)
                          ? RoundGroszeOfQuotient(PelvoInt128(Currency::fromInt(planned->second.Minutes).raw()), 60)
                          : Currency();
        else
            d.Hours = FractionOfHours(WorkingHoursNorm(d.Date, d.Date), terms);
        if (d.Pay != apPaidLeave)
            continue;
        auto rate = leaveRates.find(d.AbsenceId);
        if (rate == leaveRates.end()) {
            const int a = TAbsenceArrayHelper::IndexOf(absences, d.AbsenceId);
            const QDate reference = a >= 0 ? absences[a].DateFrom : d.Date;
            const QDate month(reference.year(), reference.month(), 1);
            auto ofMonth = monthRates.find(month);
            if (ofMonth == monthRates.end())
                ofMonth = monthRates
                              .emplace(month, LeaveVariableHourRate(LeavePayBasisOf(personItems, contracts, month)))
                              .first;
            rate = leaveRates.emplace(d.AbsenceId, ofMonth->second).first;
        }
        // The hourly wage counts at the rate due on the day of leave.
        d.HourRate = rate->second + (hourly ? terms.HourlyRate : Currency());
        // rate × hours × percent / 100, rounded once
        d.DailyPay = RoundGroszeOfQuotient(PelvoInt128(d.HourRate.raw()) * d.Hours.raw() * d.Rate.raw(),
                                           PelvoInt128(Currency::Scale) * Currency::Scale * 100);
    }

    bool benefitDays = false;
    for (const TAbsenceDay& d : days)
        benefitDays = benefitDays || d.Pay == apEmployer || d.Pay == apZus;
    if (!FRates || !benefitDays)
        return days;

    const TSicknessBaseMonths months = SicknessBaseMonths(personItems, contracts);
    std::map<QDate, std::pair<Currency, QString>> chainBases;
    bool hasPrevious = false;
    Currency previousBase;
    QDate previousDay;
    for (TAbsenceDay& d : days) {
        if (d.Pay != apEmployer && d.Pay != apZus)
            continue;
        if (previousDay.isValid() && FullCalendarMonthsBetween(previousDay, d.Date) >= 1)
            hasPrevious = false;
        previousDay = d.Date;
        auto chain = chainBases.find(d.ChainStart);
        if (chain == chainBases.end()) {
            std::pair<Currency, QString> found;
            if (hasPrevious) {
                found = {previousBase, QStringLiteral("podstawa poprzedniego okresu świadczeń (art. 43 - przerwa "
                                                      "krótsza niż pełny miesiąc kalendarzowy)")};
            } else {
                QString rule;
                const Currency base = SicknessBaseOn(d.ChainStart, months, contracts, rule);
                found = {base, rule};
            }
            chain = chainBases.emplace(d.ChainStart, found).first;
        }
        Currency base = chain->second.first;
        QString rule = chain->second.second;
        const int a = TAbsenceArrayHelper::IndexOf(absences, d.AbsenceId);
        if (a >= 0 && absences[a].ManualBase > Currency()) {
            base = absences[a].ManualBase;
            rule = QStringLiteral("podstawa wpisana w nieobecności");
        }
        previousBase = base;
        hasPrevious = true;

        const TPayrollRates rates = RatesOn(QDate(d.Date.year(), d.Date.month(), 1));
        bool hourly = false;
        const TEmploymentTerms terms = TermsOfDay(contracts, d.Date, changesOf, hourly);
        const Currency lowest =
            MinimumSicknessBase(rates.MinimumWage, rates.PensionInsured + rates.DisabilityInsured + rates.Sickness,
                                terms.WorkTimeNumerator, terms.WorkTimeDenominator);
        if (base < lowest) {
            base = lowest;
            rule = QStringLiteral("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)");
        }
        d.Base = base;
        d.BaseRule = rule;
        d.DailyPay = DailyBenefit(base, d.Rate);
    }
    return days;
}

void TPayrollRepository::PrepareLeaveEquivalent(TPayrollPrepareInput& input, const TPayrollItem& item,
                                                const TEmploymentContract& contract, const TPayrollItems& personItems)
{
    const QDate end = contract.EndDate;
    if (!end.isValid() || end.year() != item.Year || end.month() != item.Month)
        return;
    const TEmploymentContracts contracts = PersonContracts(contract.PersonId);
    for (const TEmploymentContract& other : contracts) {
        if (other.Id == contract.Id)
            continue;
        if (other.StartDate <= end.addDays(1) && (!other.EndDate.isValid() || other.EndDate > end))
            return;
    }
    const TLeaveYear leave = LeaveYearFrom(contract.PersonId, end.year(), personItems, input.AbsenceDays);
    const Currency remaining = MaxAmount(LeaveRemainingHours(leave), Currency());
    if (remaining <= Currency())
        return;
    const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(CachedChanges(contract.Id), contract, end);
    const Currency base = LeaveEquivalentPayBase(
        LeaveEquivalentBasisOf(personItems, contracts, QDate(item.Year, item.Month, 1), input.AbsenceDays), terms,
        item.Year, item.Month);
    input.EquivalentHours = remaining;
    input.EquivalentAmount =
        LeaveEquivalentAmount(base, end.year(), terms.WorkTimeNumerator, terms.WorkTimeDenominator, remaining);
}
