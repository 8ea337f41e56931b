// What the sick-pay and benefit calculations need from storage: the person's
// sickness-insurance periods and sick days used elsewhere, the earnings of
// the approved months, the base of a benefit chain, the number of persons
// insured for sickness and with it who pays benefits in a year, and the
// contribution base of a person on parental leave. Reads only.
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uDateTexts.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPpkRules.h"

#include <QSet>

namespace {

// The contract in force on the day, the last of the list among several; the
// first of the list when none is.
TEmploymentContract ContractOfDay(const TEmploymentContracts& contracts, const QDate& day)
{
    // The list must not be empty, because first() needs an element; both callers return early on
    // an empty list. The loop starts at 1 since element 0 is already the fallback, and each later
    // match replaces the earlier one: with contracts 0 and 2 in force on the day, contract 2 is
    // returned.
    TEmploymentContract chosen = contracts.first();
    for (qsizetype i = 1; i < contracts.size(); ++i)
        if (TEmploymentContractHelper::ActiveOn(contracts[i], day))
            chosen = contracts[i];
    return chosen;
}

// SicknessBaseOn passes this sum to the base calculation; ParentalLeaveBase passes zero in its
// place.
Currency EmployeeSocialRate(const TPayrollRates& rates)
{
    return rates.PensionInsured + rates.DisabilityInsured + rates.Sickness;
}

}  // namespace

// With a fixed setting BenefitsPayer returns before it counts anyone, so the short sentence leaves
// out the number and the date. The limit of 20 printed in the long sentence is a literal of its
// own, apart from the comparison in BenefitsPayer, and the two must change together.
QString TPayrollBenefitsPayer::Text() const
{
    const QString payer = PayerPays ? QStringLiteral("płatnik") : QStringLiteral("ZUS");
    if (Setting != TBenefitsPayer::bpAuto)
        return QStringLiteral("Zasiłki w %1 r. wypłaca %2 (ustawienie płatnika).").arg(Year).arg(payer);
    return QStringLiteral("Zasiłki w %1 r. wypłaca %2 (zgłoszonych do ubezpieczenia chorobowego %3 - stan na %4; "
                          "płatnik wypłaca przy ponad %5).")
        .arg(Year)
        .arg(payer)
        .arg(Insured)
        .arg(FormatAppDate(CountDate))
        .arg(20);
}

// Merges two sources into one set of settings: the person's contracts give insured periods and
// earlier sick days, and the openings give sick days and an incapacity already running. If the
// person is not found, BirthDate keeps its default and the rest is still filled.
TSicknessSettings TPayrollRepository::SicknessSettings(qint32 personId)
{
    TSicknessSettings settings;
    TContractPerson person;
    if (CachedPerson(personId, person))
        settings.BirthDate = person.BirthDate;
    for (const TEmploymentContract& c : PersonContracts(personId)) {
        settings.Periods.append({c.StartDate, c.EndDate, c.NoWaitingPeriod});
        // Insurance older than the contract becomes a period of its own that ends the day before
        // the contract starts, so the two never overlap. Insured from 1 March with a contract from
        // 15 March gives 1 to 14 March here, next to the contract's own period from 15 March.
        if (c.SicknessInsuredFrom.isValid() && c.SicknessInsuredFrom < c.StartDate)
            settings.Periods.append({c.SicknessInsuredFrom, c.StartDate.addDays(-1), false});
        // The days count towards the calendar year in which the contract starts. The last field is
        // false here and true for days taken from an opening, which keeps the two sources apart.
        if (c.PreviousSickDays > 0)
            settings.Previous.append({c.StartDate.year(), c.PreviousSickDays, false});
    }
    for (const TPayrollOpening& o : PersonOpenings(personId)) {
        if (o.SickPayDays > 0)
            settings.Previous.append({o.Year, o.SickPayDays, true});
        if (HasOpeningIncapacity(o)) {
            const QDate last = OpeningLastDay(o);
            // Among several openings the incapacity that ends last wins, and on equal ends the
            // first one read stays. The four Prior fields are set together so that they describe
            // the same opening.
            if (!settings.PriorIncapacityTo.isValid() || last > settings.PriorIncapacityTo) {
                settings.PriorIncapacityFrom = o.IncapacityFrom;
                settings.PriorIncapacityTo = last;
                settings.PriorBenefitDays = o.BenefitDays;
                settings.PriorBenefitZus = o.BenefitFromZus;
            }
        }
    }
    return settings;
}

TSicknessBaseMonths TPayrollRepository::SicknessBaseMonths(const TPayrollItems& items,
                                                           const TEmploymentContracts& contracts)
{
    return TSicknessBaseCalc::MonthsFromItems(items, contracts);
}

// Returns zero with an empty rule when there is no contract or no source of rates. Otherwise the
// contract and its terms are those of the given day, with the recorded changes applied, and the
// calculation writes into rule how the base came about.
Currency TPayrollRepository::SicknessBaseOn(const QDate& day, const TSicknessBaseMonths& months,
                                            const TEmploymentContracts& contracts, QString& rule)
{
    rule.clear();
    if (contracts.isEmpty() || !FRates)
        return {};
    const TEmploymentContract contract = ContractOfDay(contracts, day);
    const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(CachedChanges(contract.Id), contract, day);
    Currency salary = terms.MonthlySalary;
    // Hourly pay is turned into a monthly salary: rate times the month's standard hours times the
    // work-time fraction. At 30.00 an hour, 168 hours and half time, that is 30.00 * 168 * 1 / 2 =
    // 2520.00. The product is formed in 128 bits and divided once, so it is rounded once.
    if (terms.PayKind == epkHourly) {
        // A denominator of zero or less counts as 1, which keeps the division below defined.
        const qint64 denominator = terms.WorkTimeDenominator > 0 ? terms.WorkTimeDenominator : 1;
        salary = RoundGroszeOfQuotient(PelvoInt128(terms.HourlyRate.raw()) * MonthHoursNorm(day.year(), day.month()) *
                                           terms.WorkTimeNumerator,
                                       PelvoInt128(denominator));
    }
    const TPayrollRates rates = RatesOn(QDate(day.year(), day.month(), 1));
    QDate employmentStart;
    // Called for employmentStart, which it fills; the date it returns is not used here.
    PpkObligationDate(contracts, contract.PersonId, day, employmentStart);
    return TSicknessBaseCalc::Calculate(day, months, salary, terms.WorkTimeNumerator, terms.WorkTimeDenominator,
                                        EmployeeSocialRate(rates), rule, employmentStart);
}

// Counts persons, not contracts. Employees in force on the date go into the set first, then
// persons on mandate contracts who chose voluntary sickness insurance and whose mandate is an
// obligatory insurance title on that date.
int TPayrollRepository::SicknessInsuredOn(qint32 companyId, const QDate& date)
{
    QSet<qint32> persons;
    {
        // Only the person and the days of each contract: the whole contracts
        // of a large company would cost an item dialog more than its item.
        TKeptRow rowKept = SelectKept(QStringLiteral("SELECT u.id_umowa_wykonawca, u.data_rozpoczecia, u.data_zakonczenia "
                                                     "FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = "
                                                     "u.id_umowa_wykonawca WHERE u.id_firma = :id_firma"),
                                      {{QStringLiteral("id_firma"), companyId}});
        TDbRow& row = *rowKept;
        while (row.Next()) {
            // Only the two dates are filled in, so if ActiveOn ever reads another field of the
            // contract, the query above has to select it too.
            TEmploymentContract c;
            c.StartDate = row.Date(u"data_rozpoczecia");
            c.EndDate = row.Date(u"data_zakonczenia");
            if (TEmploymentContractHelper::ActiveOn(c, date))
                persons.insert(row.Int(u"id_umowa_wykonawca"));
        }
    }

    // Mandates cannot be judged without the contract rates. If there is no provider, or it throws
    // ECivilContractError for the date, the result is the number of employees alone.
    const IContractRatesProviderPtr& contractRates = FPersons->Rates();
    if (!contractRates)
        return int(persons.size());
    TContractRates rates;
    try {
        rates = contractRates->RatesOn(date);
    } catch (const ECivilContractError&) {
        return int(persons.size());
    }
    for (const TCivilContract& c : FPersons->GetContracts(companyId)) {
        if (c.Kind != TContractKind::ckMandate || c.Status == TContractStatus::cstCancelled)
            continue;
        // Both ends are inclusive, and a contract without an end date runs on.
        if (!c.StartDate.isValid() || c.StartDate > date || (c.EndDate.isValid() && c.EndDate < date))
            continue;
        // Someone already counted needs no further test, which spares the person and statement
        // lookups below.
        if (persons.contains(c.PersonId))
            continue;
        TContractPerson person;
        if (!FPersons->FindPerson(c.PersonId, person))
            continue;
        const TPersonStatement statement = FPersons->StatementOn(c.PersonId, date);
        if (!statement.VoluntarySickness)
            continue;
        // A contract that is not paid by a fixed amount has no gross known in advance, so the
        // minimum wage is used in its place for the title test.
        const Currency gross = c.PayKind == TContractPayKind::cpkAmount ? c.Amount : rates.MinimumWage;
        if (ContractInsuranceTitle(TContractKind::ckMandate, person, statement, date, gross, rates) ==
            TContractInsurance::ciObligatory)
            persons.insert(c.PersonId);
    }
    return int(persons.size());
}

// An explicit setting decides without counting. In automatic mode the number of insured decides,
// and the result also carries that number and its date for Text().
TPayrollBenefitsPayer TPayrollRepository::BenefitsPayer(qint32 companyId, int year)
{
    TPayrollBenefitsPayer result;
    result.Year = year;
    result.Setting = FPersons->GetBenefitsPayer(companyId);
    if (result.Setting == TBenefitsPayer::bpPayer) {
        result.PayerPays = true;
        return result;
    }
    if (result.Setting == TBenefitsPayer::bpZus)
        return result;
    // The count is taken on 30 November of the year before: for 2025, on 30 November 2024.
    result.CountDate = QDate(year - 1, 11, 30);
    result.Insured = SicknessInsuredOn(companyId, result.CountDate);
    if (result.Insured == 0) {
        // A payer new in the year counts its insured on its first start.
        QDate first;
        // Keeps the earliest start that falls within the year; starts in other years and invalid
        // dates are passed over. With starts on 10 May and 3 March of that year, the count moves
        // to 3 March.
        const auto consider = [&](const QDate& start) {
            if (start.isValid() && start.year() == year && (!first.isValid() || start < first))
                first = start;
        };
        for (const TEmploymentContract& c : GetContracts(companyId, 0))
            consider(c.StartDate);
        for (const TCivilContract& c : FPersons->GetContracts(companyId))
            if (c.Kind == TContractKind::ckMandate && c.Status != TContractStatus::cstCancelled)
                consider(c.StartDate);
        if (first.isValid()) {
            result.CountDate = first;
            result.Insured = SicknessInsuredOn(companyId, first);
        }
    }
    // The comparison is strict: with 20 insured ZUS pays, with 21 the payer does.
    result.PayerPays = result.Insured > 20;
    return result;
}

// Remembers the answer per company and year, because counting reads every contract of the company.
// It is stored only while Depth is above zero; otherwise nothing is kept and a later call can see
// changed contracts.
bool TPayrollRepository::BenefitsPayerPays(qint32 companyId, int year)
{
    const auto key = std::make_pair(companyId, year);
    auto at = FCache->BenefitsPayerPays.find(key);
    if (at != FCache->BenefitsPayerPays.end())
        return at->second;
    const bool pays = BenefitsPayer(companyId, year).PayerPays;
    if (FCache->Depth > 0)
        FCache->BenefitsPayerPays.emplace(key, pays);
    return pays;
}

// The two dates have separate roles: leaveStart selects the contract, its terms and the base
// calculation, while month selects the rates for the lower and upper limits. The limits can
// therefore change during a leave although its start does not.
Currency TPayrollRepository::ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& month,
                                               QString& rule)
{
    rule.clear();
    TCalcScope scope(*this);
    const TEmploymentContracts contracts = PersonContracts(personId);
    if (!FRates || contracts.isEmpty())
        return {};
    const QDate day = leaveStart;
    const TEmploymentContract contract = ContractOfDay(contracts, day);
    const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(CachedChanges(contract.Id), contract, day);
    Currency salary = terms.MonthlySalary;
    if (terms.PayKind == epkHourly) {
        const qint64 denominator = terms.WorkTimeDenominator > 0 ? terms.WorkTimeDenominator : 1;
        salary = RoundGroszeOfQuotient(PelvoInt128(terms.HourlyRate.raw()) * MonthHoursNorm(day.year(), day.month()) *
                                           terms.WorkTimeNumerator,
                                       PelvoInt128(denominator));
    }
    TSicknessBaseMonths months = SicknessBaseMonths(GetPersonItems(personId), contracts);
    // The social rate is zero both in every month and in the call below, so employee contributions
    // are not taken off the base. Clearing only one of them would mix two kinds of amounts.
    for (TSicknessBaseMonth& m : months)
        m.SocialRate = Currency();
    QDate employmentStart;
    PpkObligationDate(contracts, personId, day, employmentStart);
    Currency base = TSicknessBaseCalc::Calculate(day, months, salary, terms.WorkTimeNumerator,
                                                 terms.WorkTimeDenominator, Currency(), rule, employmentStart);
    const TPayrollRates rates = RatesOn(QDate(month.year(), month.month(), 1));
    const Currency lowest = RoundGroszeOfQuotient(PelvoInt128(rates.MinimumWage.raw()) * 75, 100);
    // The annual limit is thirty times the forecast average wage, so 60% of one average wage is
    // limit * 60 / 3000. A limit of 240000.00 gives 4800.00.
    const Currency highest = RoundGroszeOfQuotient(PelvoInt128(rates.AnnualPensionLimit.raw()) * 60, 100 * 30);
    // When a limit applies, its text replaces the rule written by the calculation. The upper limit
    // is skipped when it is zero, since a year without an annual limit would otherwise cut the
    // base to nothing.
    if (base < lowest) {
        base = lowest;
        rule = QStringLiteral("75% minimalnego wynagrodzenia (najniższa podstawa)");
    } else if (highest > Currency() && base > highest) {
        base = highest;
        rule = QStringLiteral("60% prognozowanego przeciętnego wynagrodzenia (najwyższa podstawa)");
    }
    return base;
}
