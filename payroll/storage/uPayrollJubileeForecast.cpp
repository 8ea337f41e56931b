// The jubilee awards coming due in a company: the forecast of each
// employee's next thresholds with the expected amount and the employer's
// contributions on it, and the one-line reminder of the main window.
#include "payroll/storage/uPayrollBonusRepository.h"

#include "base/uDateTexts.h"
#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uContractCalc.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollRepository.h"

#include <algorithm>
#include <QSet>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// The reminder runs on every refresh of the main window's user panel; it is
// remembered per payroll repository, company and day, together with a
// fingerprint of the data it rests on, so that a change made by another
// workstation (or through the payroll repository) is still noticed.
struct TReminderKey {
    // Used for its address alone: the key compares this pointer and does not read through it.
    const void* Payroll;
    qint32 CompanyId;
    QDate Day;
    // All three fields take part in the order. Leaving one out would make two companies, two days
    // or two repositories share an entry and show each other's text.
    bool operator<(const TReminderKey& o) const
    {
        return std::tie(Payroll, CompanyId, Day) < std::tie(o.Payroll, o.CompanyId, o.Day);
    }
};

struct TReminderEntry {
    // Compared for equality only; a differing text means the stored reminder is out of date.
    QString Fingerprint;
    QString Text;
};

std::mutex ReminderLock;
// Callers hold ReminderLock for as long as they use the returned reference or an iterator into it,
// because the map itself has no protection. The map is created on the first call.
std::map<TReminderKey, TReminderEntry>& Reminders()
{
    static std::map<TReminderKey, TReminderEntry> reminders;
    return reminders;
}

// Counts, highest ids, version sums and modification times of every table the
// forecast reads for the company, read in one statement.
QString JubileeFingerprint(TdmDatabase& db, qint32 companyId)
{
    // Counts reveal deletions that a highest id misses: removing an older row leaves MAX(id) as it
    // was but lowers COUNT(*). Version sums reveal edits that change neither. The numbers in :fN
    // and cN must run from 1 without gaps in the order of the array, since the loops below build
    // both names from the position.
    static const char* const parts[] = {
        "(SELECT COUNT(*) FROM umowa_o_prace WHERE id_firma = :f1) AS c1",
        "(SELECT SUM(wersja) FROM umowa_o_prace WHERE id_firma = :f2) AS c2",
        "(SELECT MAX(id) FROM umowa_o_prace WHERE id_firma = :f3) AS c3",
        "(SELECT COUNT(*) FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
        "u.id_firma = :f4) AS c4",
        "(SELECT MAX(z.id) FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
        "u.id_firma = :f5) AS c5",
        "(SELECT COUNT(*) FROM nagroda_jubileuszowa WHERE id_firma = :f6) AS c6",
        "(SELECT MAX(id) FROM nagroda_jubileuszowa WHERE id_firma = :f7) AS c7",
        "(SELECT SUM(wersja) FROM nagroda_jubileuszowa WHERE id_firma = :f8) AS c8",
        "(SELECT COUNT(*) FROM nagroda_jubileuszowa_prog WHERE id_firma = :f9) AS c9",
        "(SELECT MAX(id) FROM nagroda_jubileuszowa_prog WHERE id_firma = :f10) AS c10",
        "(SELECT MAX(id) FROM nagroda_jubileuszowa_ustawienia WHERE id_firma = :f11) AS c11",
        "(SELECT COUNT(*) FROM pracownik_staz WHERE id_firma = :f12) AS c12",
        "(SELECT MAX(id) FROM pracownik_staz WHERE id_firma = :f13) AS c13",
        "(SELECT COUNT(*) FROM staz_okres WHERE id_firma = :f14) AS c14",
        "(SELECT MAX(id) FROM staz_okres WHERE id_firma = :f15) AS c15",
        "(SELECT MAX(data_modyfikacji) FROM staz_okres WHERE id_firma = :f16) AS c16",
        "(SELECT MAX(id) FROM lista_plac WHERE id_firma = :f17) AS c17",
        "(SELECT SUM(wersja) FROM lista_plac WHERE id_firma = :f18) AS c18",
    };
    QString sql = QStringLiteral("SELECT ");
    TSqlParams params;
    int n = 0;
    for (const char* part : parts) {
        if (n > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1String(part);
        ++n;
        // Each subquery has a parameter name of its own, so the same company id is bound once for
        // each part: f1, f2 and so on.
        params.append({QStringLiteral("f%1").arg(n), companyId});
    }
    TDbRow row = db.Select(sql, params);
    QStringList values;
    if (row.Next())
        for (int i = 1; i <= n; ++i)
            values << row.Value(QStringLiteral("c%1").arg(i)).toString();
    row.Finish();
    return values.join(u'|');
}

}  // namespace

// Drops the company's remembered reminders for every repository and day, so that the next call of
// JubileeReminder works the text out again. It takes ReminderLock itself; the lock is not
// recursive, so a caller must not already hold it.
void TPayrollBonusRepository::JubileeChanged(qint32 companyId)
{
    std::lock_guard<std::mutex> guard(ReminderLock);
    auto& reminders = Reminders();
    // The iterator moves on inside the body: erase returns the element after the removed one, and
    // advancing an erased iterator would be undefined.
    for (auto it = reminders.begin(); it != reminders.end();)
        it = it->first.CompanyId == companyId ? reminders.erase(it) : std::next(it);
}

// Takes each person with a contract active today, works out when each threshold is reached, and
// keeps those between twelve months back and the given number of months ahead. With today 15 June
// 2025 and two months, the dates kept run from 15 June 2024 to 15 August 2025, both included. An
// invalid day or a company without thresholds gives an empty list before the larger reads begin.
TJubileeForecasts TPayrollBonusRepository::JubileeForecast(qint32 companyId, const QDate& today, int months)
{
    TJubileeForecasts result;
    const QDate day = today;
    if (!day.isValid())
        return result;
    const QDate horizon = day.addMonths(months);
    const TJubileeThresholds thresholds = TJubileeThresholdArrayHelper::Sorted(GetJubileeThresholds(companyId));
    if (thresholds.isEmpty())
        return result;
    const TJubileeAwards awards = GetJubileeAwards(companyId, 0);
    // The newest list's heading alone: the lists with their totals read
    // every item of the company.
    TPayroll newest;
    // Stays zero when the company has no payroll yet; the accident rate of the month's general
    // rates is then used below.
    const Currency lastAccident = FPayroll->NewestPayrollHeading(companyId, newest) ? newest.AccidentRate : Currency();
    const QDate overdueLimit = day.addMonths(-12);
    // One operation: its statements are prepared once and the rates read
    // once a month, not once a forecast; each person's contracts come from
    // the company's read below, not from two reads of the person a forecast.
    TCalcScope operation(*FPayroll);
    const bool withAllowances = GetJubileeWithAllowances(companyId);

    // The company's seniority and persons read once for all of them.
    const TSeniorityInputs seniority = CompanySeniorityInputs(companyId);
    std::map<qint32, TContractPerson> register_;
    for (const TContractPerson& p : FPayroll->Persons().PersonsOfCompany(companyId))
        register_[p.Id] = p;
    QList<qint32> persons;
    QSet<qint32> listed;
    // In the order of the company's contracts, latest start first.
    TEmploymentContracts all;
    for (const auto& [person, contracts] : seniority.Contracts)
        all += contracts;
    std::stable_sort(all.begin(), all.end(), [](const TEmploymentContract& a, const TEmploymentContract& b) {
        return a.StartDate != b.StartDate ? a.StartDate > b.StartDate : a.Id > b.Id;
    });
    // A person with two active contracts is listed once, otherwise each forecast would appear
    // twice.
    for (const TEmploymentContract& c : all)
        if (TEmploymentContractHelper::ActiveOn(c, day) && !listed.contains(c.PersonId)) {
            listed.insert(c.PersonId);
            persons.append(c.PersonId);
        }

    for (const qint32 personId : persons) {
        const auto known = register_.find(personId);
        // A contract whose person is not among the company's persons is left out, as there would
        // be no name or personal data for the forecast.
        if (known == register_.end())
            continue;
        const TContractPerson& person = known->second;
        const auto own = seniority.Contracts.find(personId);
        const TEmploymentContracts contracts = own != seniority.Contracts.end() ? own->second : TEmploymentContracts();
        const TEmploymentPeriods periods = EmploymentPeriodsOf(seniority, personId, day);
        if (!periods.ContinuousStart.isValid())
            continue;
        // Seniority gathered up to the day before the present continuous employment.
        // SeniorityReachDate counts on from it, while the value of the next line, taken as of
        // today, is only shown in the forecast.
        const TSeniority held = SeniorityOfPeriods(periods.Starts, periods.Ends, periods.ContinuousStart.addDays(-1));
        const TSeniority seniority = SeniorityOfPeriods(periods.Starts, periods.Ends, day);
        for (const TJubileeThreshold& t : thresholds) {
            // An award already recorded for this person and number of years settles the threshold.
            if (TJubileeAwardArrayHelper::IndexOfYears(awards, personId, t.Years) >= 0)
                continue;
            const QDate right = SeniorityReachDate(held, periods.ContinuousStart, t.Years);
            // The threshold was passed before the present employment began, so it gives no right
            // here.
            if (right < periods.ContinuousStart)
                continue;
            if (right < overdueLimit)
                continue;
            // Ends the person's loop rather than skipping one threshold: they are sorted, so the
            // later ones fall beyond the horizon too.
            if (right > horizon)
                break;
            TJubileeForecast f;
            f.PersonId = personId;
            f.PersonName = TContractPersonHelper::NameLastFirst(person);
            f.Seniority = seniority;
            f.Years = t.Years;
            f.RightDate = right;
            f.Percent = t.Percent;
            // An overdue award is reckoned on today's terms, a coming one on those in force on the
            // day of the right. If no contract covers that day, the base is zero and the forecast
            // is still listed.
            const QDate baseDay = std::max(right, day);
            TEmploymentContract atBase;
            f.BaseSalary = ContractOfOn(contracts, baseDay, atBase) ? JubileeBaseOf(atBase, baseDay, withAllowances)
                                                                    : Currency();
            f.Amount = JubileeAmount(f.BaseSalary, f.Percent);
            f.Overdue = right < day;
            if (FPayroll->Rates()) {
                try {
                    // Rates are looked up for the first day of the month: a base day of 15 August
                    // 2025 gives 1 August 2025.
                    const QDate reference(baseDay.year(), baseDay.month(), 1);
                    const TPayrollRates rates = FPayroll->RatesOn(reference);
                    // The accident rate of the newest payroll goes before the general one as long
                    // as it is above zero.
                    Currency rate = rates.PensionPayer + rates.DisabilityPayer +
                                    (lastAccident > Currency() ? lastAccident : rates.Accident);
                    if (!LaborFundAgeExempt(person, reference)) {
                        TEmploymentContract contract;
                        // The order matters: FundsExemptIn is asked only after ContractOfOn has
                        // found and filled the contract.
                        const bool exempt = ContractOfOn(contracts, reference, contract) &&
                                            FPayroll->FundsExemptIn(contract, reference.year(), reference.month());
                        if (!exempt)
                            rate += rates.LaborFund + rates.Fgsp;
                    }
                    f.EmployerCost = ApplyPercent(f.Amount, rate);
                } catch (const EPayrollError&) {
                    // Rates that cannot be read cost the forecast only its employer's cost; the
                    // date and amount remain, and the other forecasts go on.
                    f.EmployerCost = Currency();
                }
            }
            result.append(f);
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const TJubileeForecast& a, const TJubileeForecast& b) {
        if (a.RightDate != b.RightDate)
            return a.RightDate < b.RightDate;
        return ComparePolish(a.PersonName, b.PersonName, true) < 0;
    });
    return result;
}

// Returns the remembered text while the fingerprint matches, otherwise runs the forecast and
// stores the new text. The lock is released during the forecast, so slow reads do not hold up
// other callers; two of them may then do the same work, and the later one's text stays.
QString TPayrollBonusRepository::JubileeReminder(qint32 companyId, const QDate& today)
{
    const TReminderKey key{FPayroll, companyId, today};
    // Taken before the forecast. A change arriving in between leaves an older fingerprint beside
    // the text, so the next call recalculates instead of keeping a stale text.
    const QString fingerprint = JubileeFingerprint(*FPayroll->Connection(), companyId);
    {
        std::lock_guard<std::mutex> guard(ReminderLock);
        auto at = Reminders().find(key);
        if (at != Reminders().end() && at->second.Fingerprint == fingerprint)
            return at->second.Text;
    }
    constexpr int Months = 2;
    const TJubileeForecasts forecast = JubileeForecast(companyId, today, Months);
    QString text;
    if (!forecast.isEmpty()) {
        QStringList entries;
        for (const TJubileeForecast& f : forecast)
            entries << QStringLiteral("%1 - %2 lat, %3%4")
                           .arg(f.PersonName)
                           .arg(f.Years)
                           .arg(FormatAppDate(f.RightDate),
                                f.Overdue ? QStringLiteral(" (termin minął)") : QString());
        text = QStringLiteral("Nagrody jubileuszowe w ciągu %1 miesięcy (%2): %3.")
                   .arg(Months)
                   .arg(forecast.size())
                   .arg(entries.join(QStringLiteral("; ")));
    }
    std::lock_guard<std::mutex> guard(ReminderLock);
    // An empty text is remembered as well, so a company with no awards coming due does not repeat
    // the forecast on each refresh.
    Reminders()[key] = {fingerprint, text};
    return text;
}
