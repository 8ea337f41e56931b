/*
 * Turns approved payroll items into monthly summaries and derives from them the base of sickness
 * pay for the first day of an incapacity. MonthsFromItems groups the items by month; Calculate
 * then passes the summaries to MonthlyPart and PeriodicBonusPart, adds the two results and joins
 * their explanations in `rule`. Both parts place months on one running scale, so a window that
 * crosses a year end needs only subtraction. The remaining functions price a single month, the
 * lowest base and one day, and no state is kept between calls.
 */
#include "domain/uSicknessBase.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
int MonthIndex(int year, int month)
{
    // Numbers months without gaps: December 2023 is 24287 and January 2024 is 24288.
    // PeriodicBonusPart builds its quarter and year limits on the same scale by hand, so the two
    // must change together.
    return year * 12 + month - 1;
}

int MonthIndex(const QDate& d)
{
    return MonthIndex(d.year(), d.month());
}

int MonthIndex(const TSicknessBaseMonth& m)
{
    return MonthIndex(m.Year, m.Month);
}

// Amount / w × (w + j), rounded to grosze.
Currency Supplemented(Currency amount, int worked, int justified)
{
    // `worked` is the divisor, so callers check first that it is above zero. With 3000.00 earned
    // in 15 days and 5 days excused the result is 3000 × 20 / 15 = 4000.00.
    return RoundGroszeOfQuotient(PelvoInt128(amount.raw()) * (worked + justified), worked);
}

Currency AfterSocialRate(const TSicknessBaseMonth& month, Currency total, Currency defaultSocialRate)
{
    // A month without a positive rate of its own, such as one whose social base was zero, takes
    // the default rate.
    const Currency rate = month.SocialRate > Currency() ? month.SocialRate : defaultSocialRate;
    return total - ApplyPercent(total, rate);
}
}  // namespace

TSicknessBaseMonths TSicknessBaseCalc::MonthsFromItems(const TPayrollItems& items, const TEmploymentContracts& contracts)
{
    // The approved items by month, each month's in the order given: one
    // array sorted by month (items mostly come in months already) rather than
    // a list for every month, made for every absence priced.
    std::vector<std::pair<int, const TPayrollItem*>> byMonth;
    // The entries point into `items`, so that list must stay unchanged while they are in use.
    byMonth.reserve(std::size_t(items.size()));
    for (const TPayrollItem& item : items)
        if (item.PayrollStatus == prsApproved)
            byMonth.emplace_back(TPayrollItemHelper::YearMonth(item), &item);
    // Only the month is compared, so the stable sort keeps the given order within a month, and
    // that order decides the ties between items below.
    const auto earlierMonth = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(byMonth.cbegin(), byMonth.cend(), earlierMonth))
        std::stable_sort(byMonth.begin(), byMonth.end(), earlierMonth);

    TSicknessBaseMonths result;
    // The inner loop moves `it` on to the next month, which is why there is no step here.
    for (auto it = byMonth.cbegin(); it != byMonth.cend();) {
        const int yearMonth = it->first;
        const auto monthEnd =
            std::find_if(it, byMonth.cend(), [yearMonth](const auto& entry) { return entry.first != yearMonth; });
        TSicknessBaseMonth m;
        // The key is the year times 100 plus the month: 202403 splits into 2024 and 3.
        m.Year = yearMonth / 100;
        m.Month = yearMonth % 100;
        QDate earliest, latest;
        const TPayrollItem* fractionItem = nullptr;
        const TPayrollItem* daysItem = nullptr;
        Currency socialBase, contributions;
        for (; it != monthEnd; ++it) {
            const TPayrollItem* item = it->second;
            // The work-time fraction comes from the item that ends last, and on equal ends from
            // the later one in the list. An item without a start date affects neither the dates
            // nor the fraction, but its pay still counts.
            if (item->PeriodFrom.isValid()) {
                if (!earliest.isValid() || item->PeriodFrom < earliest)
                    earliest = item->PeriodFrom;
                if (item->PeriodTo.isValid() && (!latest.isValid() || item->PeriodTo >= latest)) {
                    latest = item->PeriodTo;
                    fractionItem = item;
                }
            }
            const int c = TEmploymentContractArrayHelper::IndexOfId(contracts, item->ContractId);
            // An item whose contract is not found is treated as not hourly.
            const bool hourly = c >= 0 && contracts[c].PayKind == epkHourly;
            for (const TPayComponent& p : item->Components) {
                if (!p.Zus || !p.SicknessBase)
                    continue;
                // Periodic bonuses are kept apart from the month's pay because PeriodicBonusPart
                // spreads them over a window of their own; adding them here as well would count
                // them twice.
                if (p.BonusPeriod == bnpQuarterly || p.BonusPeriod == bnpAnnual) {
                    TSicknessPeriodicBonus b;
                    b.Period = p.BonusPeriod;
                    b.ForFrom = p.ForFrom;
                    b.ForTo = p.ForTo;
                    b.Amount = p.Amount;
                    b.Name = p.Name;
                    m.Bonuses.append(b);
                } else if (p.Fixed && !(p.Auto && hourly)) {
                    // An automatic component of an hourly contract does not get here even when
                    // marked fixed: it goes to the variable amount, which is scaled by days.
                    m.FixedAmount += p.Amount;
                } else {
                    m.VariableAmount += p.Amount;
                }
            }
            m.FixedDeduction += item->JustifiedDeduction;
            // The sums over all items of the month give one rate: contributions of 1371.00 on a
            // base of 10000.00 make 13.71 per cent.
            socialBase += item->SocialBase;
            contributions += TPayrollItemHelper::SocialInsured(*item);
            // Days are taken from a single item, not summed, so two items for the same days do not
            // double them. The most required days win, then the fewest worked: of 21/21 and 21/15
            // the second is used.
            if (!daysItem || item->RequiredDays > daysItem->RequiredDays ||
                (item->RequiredDays == daysItem->RequiredDays && item->WorkedDays < daysItem->WorkedDays))
                daysItem = item;
        }
        if (fractionItem) {
            m.WorkTimeNumerator = fractionItem->WorkTimeNumerator;
            m.WorkTimeDenominator = fractionItem->WorkTimeDenominator;
        }
        if (daysItem) {
            const TItemDays days = StoredItemDays(*daysItem);
            m.RequiredDays = days.Required;
            m.WorkedDays = days.Worked;
            m.JustifiedDays = daysItem->JustifiedDays;
        }
        const QDate first(m.Year, m.Month, 1);
        // Only full months enter the average in MonthlyPart. The items together must reach from
        // the first to the last day of the month, so two items for its two halves also make it
        // full.
        m.FullMonth = earliest.isValid() && first.isValid() && earliest <= first && latest.isValid() &&
                      latest >= QDate(m.Year, m.Month, first.daysInMonth());
        // With no stored days the month counts as worked throughout: the days come from the
        // calendar between the earliest and latest dates, and nothing is left to supplement.
        if (m.RequiredDays == 0) {
            m.RequiredDays = m.WorkedDays = CountDaysToWork(earliest, latest);
            m.JustifiedDays = 0;
        }
        // contributions / base × 100 per cent, in ten-thousandths of a per cent
        if (socialBase > Currency())
            m.SocialRate =
                RoundGroszeOfQuotient(PelvoInt128(contributions.raw()) * 100 * Currency::Scale, socialBase.raw());
        result.append(m);
    }
    return result;
}

TItemDays StoredItemDays(const TPayrollItem& item)
{
    TItemDays days{item.RequiredDays, item.WorkedDays};
    const QDate from = item.PeriodFrom, to = item.PeriodTo;
    const int norm = CountDaysToWork(from, to);
    // The correction applies only when the stored number equals the plain count of working days,
    // so days set otherwise stay as they are. With 21 required, 21 worked and a norm of 20, both
    // become 20; the worked days never drop below zero.
    if (from.isValid() && days.Required > norm && days.Required == CountWorkingDays(from, to)) {
        const int less = days.Required - norm;
        days.Required = norm;
        days.Worked = std::max(0, days.Worked - less);
    }
    return days;
}

Currency SicknessBaseMonthAmount(const TSicknessBaseMonth& month, Currency defaultSocialRate)
{
    // Fixed pay counts in the full amount due whenever it was cut for an
    // excused absence, also when the absence fell only on days off (a thirtieth
    // is cut for every calendar day of sickness); variable pay is scaled up only
    // for the working days missed.
    const Currency fixed = month.FixedAmount + month.FixedDeduction;
    Currency variable = month.VariableAmount;
    // Without a day worked there is nothing to scale from, and the division would fail. For fixed
    // pay of 4000 with 1000 deducted, variable pay of 1500, 15 days worked and 5 excused, the sum
    // before contributions is 5000 + 2000 = 7000.
    if (month.JustifiedDays > 0 && month.WorkedDays > 0)
        variable = Supplemented(variable, month.WorkedDays, month.JustifiedDays);
    return AfterSocialRate(month, fixed + variable, defaultSocialRate);
}

Currency SicknessBaseMonthFullAmount(const TSicknessBaseMonth& month, Currency defaultSocialRate)
{
    const Currency fixed = month.FixedAmount + month.FixedDeduction;
    Currency variable = month.VariableAmount;
    // Unlike SicknessBaseMonthAmount this makes up every missed day, excused or not: 600 earned in
    // 6 of 20 days becomes 2000. A month worked in full or beyond is not scaled down.
    if (month.WorkedDays > 0 && month.RequiredDays > month.WorkedDays)
        variable = RoundGroszeOfQuotient(PelvoInt128(variable.raw()) * month.RequiredDays, month.WorkedDays);
    return AfterSocialRate(month, fixed + variable, defaultSocialRate);
}

Currency TSicknessBaseCalc::MonthlyPart(const QDate& firstDay, const TSicknessBaseMonths& months,
                                        Currency contractSalary, int workTimeNumerator, int workTimeDenominator,
                                        Currency defaultSocialRate, QString& rule, const QDate& employmentStart)
{
    const int m0 = MonthIndex(firstDay);
    QList<const TSicknessBaseMonth*> full;
    for (const TSicknessBaseMonth& m : months) {
        const int idx = MonthIndex(m);
        // For an incapacity in March 2024 the window runs from March 2023 to February 2024; the
        // month of incapacity itself is left out.
        if (m.FullMonth && idx >= m0 - 12 && idx <= m0 - 1)
            full.append(&m);
    }
    const Currency netSalary = contractSalary - ApplyPercent(contractSalary, defaultSocialRate);
    if (full.isEmpty()) {
        // The first whole month of employment: a start on 1 May gives May, on 2 May gives June. An
        // unknown start gives the month of incapacity and so the second text. Only the explanation
        // depends on this; the amount is the same.
        const int firstFull = employmentStart.isValid()
                                  ? MonthIndex(employmentStart) + (employmentStart.day() == 1 ? 0 : 1)
                                  : m0;
        if (firstFull <= m0 - 1)
            // Employed for whole months before, but their pay is not in the program
            // (lists kept in another program before this one was taken into use).
            rule = QStringLiteral("wynagrodzenie z umowy za pełny miesiąc - brak zatwierdzonych list płac za "
                                  "miesiące przed niezdolnością (zatrudnienie od %1); podstawę z wynagrodzeń z "
                                  "poprzedniego programu wpisz w nieobecności w polu \"Podstawa wymiaru wpisana "
                                  "ręcznie\"")
                       .arg(employmentStart.toString(QStringLiteral("dd.MM.yyyy")));
        else
            rule = QStringLiteral(
                "wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)");
        return RoundGrosze(netSalary);
    }
    // Doubling the worked days avoids a rounded half: 10 of 20 days count, 10 of 21 do not. A
    // month with no days to work is kept.
    QList<const TSicknessBaseMonth*> counted;
    for (const TSicknessBaseMonth* m : full)
        if (m->RequiredDays == 0 || m->WorkedDays * 2 >= m->RequiredDays)
            counted.append(m);
    // Less than half worked in every month: the pay of the months with any day
    // worked, topped up to the whole month (fixed pay in full, variable pay
    // scaled to the days to be worked).
    const bool underHalf = counted.isEmpty();
    // Months without a day worked stay out, since their variable pay cannot be scaled up.
    if (underHalf)
        for (const TSicknessBaseMonth* m : full)
            if (m->WorkedDays > 0)
                counted.append(m);
    if (counted.isEmpty()) {
        rule = QStringLiteral("wynagrodzenie z umowy za pełny miesiąc (art. 38 - w każdym miesiącu nie przepracowano "
                              "ani jednego dnia)");
        return RoundGrosze(netSalary);
    }
    // Both results below price months through this one choice, so the topping up also holds after
    // a change of the work-time fraction.
    const auto amount = [&](const TSicknessBaseMonth& m) {
        return underHalf ? SicknessBaseMonthFullAmount(m, defaultSocialRate)
                         : SicknessBaseMonthAmount(m, defaultSocialRate);
    };
    // Fractions are compared by cross multiplication, so 1/2 equals 2/4. All full months are
    // checked, also those not counted in the average; a zero denominator means the fraction is
    // unknown and signals no change.
    bool changed = false;
    for (const TSicknessBaseMonth* m : full)
        if (m->WorkTimeDenominator > 0 && workTimeDenominator > 0 &&
            qint64(m->WorkTimeNumerator) * workTimeDenominator != qint64(workTimeNumerator) * m->WorkTimeDenominator)
            changed = true;
    // At least one month is counted by now, so `n` can be a divisor.
    const qint64 n = counted.size();
    Currency sum;
    if (!changed) {
        for (const TSicknessBaseMonth* m : counted)
            sum += amount(*m);
        rule = underHalf ? QStringLiteral("wynagrodzenie uzupełnione do pełnego miesiąca z %1 mies. (art. 38 ust. 2 - "
                                          "w każdym miesiącu przepracowano mniej niż połowę czasu pracy)")
                               .arg(n)
                         : QStringLiteral("przeciętne wynagrodzenie z %1 mies. przed miesiącem niezdolności (art. 36)")
                               .arg(n);
        return RoundGroszeOfQuotient(sum.raw(), n);
    }
    // After a change of the fraction the old fixed pay no longer fits, so it is cleared in a copy
    // and the contract salary stands in for it. The copy keeps the days and the contribution rate
    // of its month.
    for (const TSicknessBaseMonth* m : counted) {
        TSicknessBaseMonth variableOnly = *m;
        variableOnly.FixedAmount = Currency();
        variableOnly.FixedDeduction = Currency();
        sum += amount(variableOnly);
    }
    rule = QStringLiteral("zmiana etatu - wynagrodzenie z umowy i średnie składniki zmienne z %1 mies. (art. 40)").arg(n);
    // The salary is multiplied by `n` so that the sum is rounded once. With a net salary of 4000,
    // three months and 600 of variable pay it is (12000 + 600) / 3 = 4200.
    return RoundGroszeOfQuotient(PelvoInt128(netSalary.raw()) * n + sum.raw(), n);
}

Currency TSicknessBaseCalc::PeriodicBonusPart(const QDate& firstDay, const TSicknessBaseMonths& months,
                                              Currency defaultSocialRate, QString& rule, const QDate& employmentStart)
{
    rule.clear();
    Currency part;
    const int Y = firstDay.year();
    // The first month of the quarter of `firstDay`. For a day in May 2024 it is April, so
    // quarterly bonuses are taken from April 2023 to March 2024 and annual ones from January to
    // December 2023.
    const int q0 = Y * 12 + ((firstDay.month() - 1) / 3) * 3;
    QStringList texts;
    for (const TBonusPeriod period : {bnpQuarterly, bnpAnnual}) {
        const int windowStart = period == bnpQuarterly ? q0 - 12 : Y * 12 - 12;
        const int windowEnd = period == bnpQuarterly ? q0 - 1 : Y * 12 - 1;
        Currency total;
        int taken = 0;
        for (const TSicknessBaseMonth& m : months)
            for (const TSicknessPeriodicBonus& b : m.Bonuses) {
                if (b.Period != period || !b.ForTo.isValid())
                    continue;
                // The end of the period a bonus was earned for decides whether it is in the
                // window, not the month whose payroll holds it.
                const int toIdx = MonthIndex(b.ForTo);
                if (toIdx < windowStart || toIdx > windowEnd)
                    continue;
                // When the start is missing it is counted back from the end by the length of the
                // bonus period.
                const int firstIdx = b.ForFrom.isValid() ? MonthIndex(b.ForFrom)
                                                         : toIdx - TBonusPeriodHelper::Months(b.Period) + 1;
                // Days worked and excused in the months the bonus was earned for; months absent
                // from the list add nothing. A bonus of 1800 with 45 days worked and 15 excused
                // becomes 1800 × 60 / 45 = 2400.
                int w = 0, j = 0;
                for (const TSicknessBaseMonth& x : months) {
                    const int idx = MonthIndex(x);
                    if (idx >= firstIdx && idx <= toIdx) {
                        w += x.WorkedDays;
                        j += x.JustifiedDays;
                    }
                }
                total += (w > 0 && j > 0) ? Supplemented(b.Amount, w, j) : b.Amount;
                ++taken;
            }
        if (taken == 0)
            continue;
        // When the earliest known month is not full, employment is taken to have begun within it
        // and counting starts a month later. A known employment start replaces this estimate.
        const TSicknessBaseMonth* earliest = nullptr;
        for (const TSicknessBaseMonth& m : months)
            if ((m.RequiredDays > 0 || m.FullMonth) && (!earliest || MonthIndex(m) < MonthIndex(*earliest)))
                earliest = &m;
        int first = (!earliest || earliest->FullMonth) ? windowStart : MonthIndex(*earliest) + 1;
        if (employmentStart.isValid())
            first = employmentStart.day() == 1 ? MonthIndex(employmentStart) : MonthIndex(employmentStart) + 1;
        // The months of the window that were employed throughout. For April 2023 to March 2024 and
        // a start on 15 October 2023 counting begins in November and gives 5; a start before the
        // window gives 12.
        int divisor = windowEnd + 1 - std::max(windowStart, first);
        if (divisor < 1)
            divisor = 12;
        const Currency monthly = RoundGroszeOfQuotient(total.raw(), divisor);
        // The default rate is used here, not that of the paying month; the total shown in the text
        // is before contributions.
        part += monthly - ApplyPercent(monthly, defaultSocialRate);
        texts << (period == bnpQuarterly ? QStringLiteral("premie kwartalne") : QStringLiteral("premie roczne")) +
                     u' ' + FormatMoney(total) +
                     QStringLiteral(" / %1 mies. (art. 42 ust. %2)").arg(divisor).arg(period == bnpQuarterly ? 2 : 3);
    }
    rule = texts.join(QStringLiteral("; "));
    return part;
}

Currency TSicknessBaseCalc::Calculate(const QDate& firstDay, const TSicknessBaseMonths& months, Currency contractSalary,
                                      int workTimeNumerator, int workTimeDenominator, Currency defaultSocialRate,
                                      QString& rule, const QDate& employmentStart)
{
    QString monthlyRule, bonusRule;
    const Currency monthly = MonthlyPart(firstDay, months, contractSalary, workTimeNumerator, workTimeDenominator,
                                         defaultSocialRate, monthlyRule, employmentStart);
    const Currency bonus = PeriodicBonusPart(firstDay, months, defaultSocialRate, bonusRule, employmentStart);
    rule = monthlyRule;
    // A bonus part that is not above zero is left out together with its explanation.
    if (bonus > Currency()) {
        rule += QStringLiteral("; ") + bonusRule;
        return monthly + bonus;
    }
    return monthly;
}

Currency MinimumSicknessBase(Currency minimumWage, Currency employeeSocialRate, int workTimeNumerator,
                             int workTimeDenominator)
{
    if (minimumWage <= Currency() || workTimeDenominator <= 0)
        return Currency();
    // For a minimum wage of 4000.00, a rate of 13.71 and half time: 3451.60 / 2 = 1725.80.
    const Currency net = minimumWage - ApplyPercent(minimumWage, employeeSocialRate);
    return RoundGroszeOfQuotient(PelvoInt128(net.raw()) * workTimeNumerator, workTimeDenominator);
}

// A month always counts as 30 days: a base of 6000.00 at 80 per cent gives 160.00 a day.
Currency DailyBenefit(Currency base, Currency rate)
{
    // base × rate / 100 / 30 in ten-thousandths: raw × raw / 10000 / 3000
    return RoundGroszeOfQuotient(PelvoInt128(base.raw()) * rate.raw(), PelvoInt128(Currency::Scale) * 3000);
}

int FullCalendarMonthsBetween(const QDate& lastDay, const QDate& nextDay)
{
    if (!lastDay.isValid() || !nextDay.isValid() || lastDay.addDays(1) >= nextDay)
        return 0;
    QDate start = lastDay.addDays(1);
    // A month already begun does not count. From 15 January to 10 April counting starts on 1
    // February and finds two months, February and March.
    if (start.day() != 1)
        start = QDate(start.year(), start.month(), 1).addMonths(1);
    int n = 0;
    for (QDate m = start;; m = m.addMonths(1)) {
        // The whole month must end before the next incapacity begins, so one starting on the
        // month's last day excludes it.
        const QDate end(m.year(), m.month(), m.daysInMonth());
        if (!(end < nextDay))
            break;
        ++n;
    }
    return n;
}
