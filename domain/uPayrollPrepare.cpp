/*
 * Turns a contract, its dated changes and the month's absences, schedule and grants into one
 * payroll item. PreparePayrollItem takes the basic salary from PeriodBasicSalary, walks the
 * absence days once to gather hours, deductions and benefit sums, and only then settles the worked
 * hours and the salary and appends the component rows. Terms are looked up by date, so a change of
 * contract in mid-month affects just the days from then on. Products are held in 128-bit raw
 * ten-thousandths where a single late rounding matters. The maternity top-up is a path of its own,
 * driven by the month of the compensation request.
 */
#include "domain/uPayrollPrepare.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uSicknessBase.h"

#include <QSet>
#include <algorithm>

namespace {
// x × a / b rounded to 0.0001, halves to even.
Currency MulDiv(Currency x, qint64 a, qint64 b)
{
    // A zero divisor gives zero, so a missing norm or fraction yields no amount instead of a
    // division error.
    if (b == 0)
        return Currency();
    return Currency::fromRaw(DivRoundHalfEven(PelvoInt128(x.raw()) * a, b));
}

Currency Hours(int wholeHours)
{
    return Currency::fromInt(wholeHours);
}

// One future benefit row: the days sharing a text are summed here and become a single component.
struct TLabel {
    QString Text;
    TPayComponentKind Kind = pckBenefit;
    Currency Sum;
    int Count = 0;
};
}  // namespace

namespace {
// The first day of each stretch of the period with the same terms: the
// period's start and every change of the contract valid from within it.
QList<QDate> TermStarts(const TEmploymentContract& contract, const TEmploymentChanges& changes, const QDate& periodFrom,
                        const QDate& periodTo)
{
    // The period's start is there from the beginning, so the result is never empty, and a change
    // valid from that very day adds no second entry. A period of 1-30 June with a change on 16
    // June gives 1 and 16 June.
    QList<QDate> starts{periodFrom};
    for (const TEmploymentChange& ch : changes)
        if (ch.ContractId == contract.Id && ch.ValidFrom.isValid() && ch.ValidFrom > periodFrom &&
            ch.ValidFrom <= periodTo && !starts.contains(ch.ValidFrom))
            starts.append(ch.ValidFrom);
    std::sort(starts.begin(), starts.end());
    return starts;
}
}  // namespace

// Splits the period into stretches with the same terms and adds up the monthly salary of each in
// proportion to its working hours. `periodHours` returns the hours at the work-time fraction. For
// an hourly contract `hours`, when positive, replaces those hours as the paid time. An invalid or
// reversed period gives zero for both.
Currency PeriodBasicSalary(const TEmploymentContract& contract, const TEmploymentChanges& changes, int year, int month,
                           const QDate& periodFrom, const QDate& periodTo, Currency hours, Currency& periodHours)
{
    periodHours = Currency();
    if (!periodFrom.isValid() || !periodTo.isValid() || periodFrom > periodTo)
        return Currency();
    const int monthNorm = MonthHoursNorm(year, month);
    const QList<QDate> starts = TermStarts(contract, changes, periodFrom, periodTo);
    Currency salary;
    for (int i = 0; i < starts.size(); ++i) {
        const QDate start = starts[i];
        // A stretch ends the day before the next one starts, so no day is counted twice or lost.
        const QDate end = i + 1 < starts.size() ? starts[i + 1].addDays(-1) : periodTo;
        const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(changes, contract, start);
        const int h = WorkingHoursNorm(start, end);
        if (terms.WorkTimeDenominator > 0)
            periodHours += MulDiv(Hours(h), terms.WorkTimeNumerator, terms.WorkTimeDenominator);
        // Both hour figures are full-time norms, so the fraction must not be applied again:
        // 6000.00 for a stretch of 80 hours in a month of 160 gives 3000.00.
        if (terms.PayKind == epkMonthly && monthNorm > 0)
            salary += MulDiv(terms.MonthlySalary, h, monthNorm);
    }
    // Rounded once after all stretches are added, not stretch by stretch.
    periodHours = RoundGrosze(periodHours);
    // The hourly rate in force on the period's last day pays for all the hours, also those before
    // a change within the period.
    if (contract.PayKind == epkHourly) {
        const Currency paidHours = hours > Currency() ? hours : periodHours;
        salary = paidHours * TEmploymentChangeArrayHelper::TermsOn(changes, contract, periodTo).HourlyRate;
    }
    return RoundGrosze(salary);
}

namespace {
// Σ monthly salary (raw) × full-time norm hours of each stretch of the period
// with the same terms: the period's salary × the month's norm, unrounded.
PelvoInt128 PeriodSalaryTimesNorm(const TEmploymentContract& contract, const TEmploymentChanges& changes,
                                  const QDate& periodFrom, const QDate& periodTo)
{
    const QList<QDate> starts = TermStarts(contract, changes, periodFrom, periodTo);
    // Left undivided so that the caller can subtract the absences and round one time only;
    // dividing each stretch here would add a rounding error for every change.
    PelvoInt128 sum = 0;
    for (int i = 0; i < starts.size(); ++i) {
        const QDate end = i + 1 < starts.size() ? starts[i + 1].addDays(-1) : periodTo;
        const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(changes, contract, starts[i]);
        if (terms.PayKind == epkMonthly)
            sum += PelvoInt128(terms.MonthlySalary.raw()) * WorkingHoursNorm(starts[i], end);
    }
    return sum;
}
}  // namespace

// The share of 1000.00 for part of a month. The added `daysOfMonth - 1` makes the integer division
// round up: 10 days of 30 give 100029 / 30 = 3334 tenths, that is 333.40 rather than 333.33. A
// whole month or more is capped at 1000.00.
Currency ParentalBenefitAmount(int days, int daysOfMonth)
{
    if (days < 1 || daysOfMonth < 1)
        return Currency();
    if (days >= daysOfMonth)
        return Currency::fromInt(1000);
    // Rounded up to whole 10 groszy.
    const qint64 tenths = (qint64(days) * 10000 + daysOfMonth - 1) / daysOfMonth;
    return Currency::fromRaw(tenths * 1000);
}

// Finds the days whose benefit may be raised. The absence leads to its chain start, and the days
// are then taken from the entire chain, so other absences in that chain are included. The result
// is empty when the absence has no maternity day or no chain start.
TAbsenceDays MaternityTopUpDays(const TAbsenceDays& days, qint32 absenceId, const TYearFilterFunc& yearFilter)
{
    TAbsenceDays result;
    QDate chainStart;
    for (const TAbsenceDay& d : days)
        if (d.Kind == akMaternity && d.AbsenceId == absenceId) {
            chainStart = d.ChainStart;
            break;
        }
    if (!chainStart.isValid())
        return result;
    // The limit is exclusive: for a chain from 10 March 2024, a parental leave on 9 March 2025
    // still blocks the top-up and one on 10 March 2025 does not.
    const QDate limit = chainStart.addMonths(12);
    for (const TAbsenceDay& d : days)
        if (d.Kind == akMaternity && IsParentalLeave(d.MaternityLeave) && d.Date >= chainStart && d.Date < limit)
            return result;  // a parental leave follows: no top-up of the maternity benefit
    for (const TAbsenceDay& d : days)
        if (d.Kind == akMaternity && d.ChainStart == chainStart && d.MaternityLeave == mlMaternityAll &&
            d.Pay == apZus && (!yearFilter || yearFilter(d.Date.year())))
            result.append(d);
    return result;
}

// Makes one top-up component for each chain whose compensation was requested in the given month.
// The days topped up may lie in earlier months, so `days` has to hold the whole chain, and the 12
// months after its start, not just the month being paid.
TPayComponents MaternityTopUpComponents(const TAbsenceDays& days, int year, int month, const TYearFilterFunc& yearFilter)
{
    TPayComponents result;
    QSet<qint64> handled;
    for (const TAbsenceDay& d : days) {
        if (d.Kind != akMaternity || !d.CompensationRequest.isValid() || d.CompensationRequest.year() != year ||
            d.CompensationRequest.month() != month)
            continue;
        // Many days carry the same request, so the chain start serves as the key that stops the
        // chain from being paid again for each of them. Days without a chain start share key 0 and
        // yield no top-up.
        const qint64 key = d.ChainStart.isValid() ? d.ChainStart.toJulianDay() : 0;
        if (handled.contains(key))
            continue;
        handled.insert(key);
        const TAbsenceDays topUpDays = MaternityTopUpDays(days, d.AbsenceId, yearFilter);
        Currency topUp;
        for (const TAbsenceDay& t : topUpDays)
            topUp += DailyBenefit(t.Base, Currency::fromInt(100)) - t.DailyPay;
        // The daily differences to the 100 % benefit are summed first and rounded together; a zero
        // or negative total makes no component.
        topUp = RoundGrosze(topUp);
        if (topUp > Currency()) {
            TPayComponent c = NewPayComponent(pckMaternity, topUp);
            c.Name = QStringLiteral("Wyrównanie zasiłku macierzyńskiego do 100% (art. 31 ust. 4; %1)")
                         .arg(DaysText(int(topUpDays.size())));
            c.SourceId = d.AbsenceId;
            result.append(c);
        }
    }
    return result;
}

// Fills `item` in place. The order matters: salary and period come first, then the schedule's
// figures replace the norms, then the absences are gathered, and the deductions and hourly rates
// are worked out last from those totals. Overtime and night hours already in the item are kept
// when there is no schedule.
void PreparePayrollItem(TPayrollItem& item, const TEmploymentContract& contract, const TEmploymentChanges& changes,
                        const TPayrollPrepareInput& input)
{
    const int year = item.Year;
    const int month = item.Month;
    TEmploymentContractHelper::PeriodInMonth(contract, year, month, item.PeriodFrom, item.PeriodTo);
    // A valid start means the contract covers part of the month. Without it the salary stays zero
    // and the absence loop is skipped.
    const bool hasPeriod = item.PeriodFrom.isValid();
    item.MonthHours = Hours(MonthHoursNorm(year, month));
    item.PeriodHours = hasPeriod ? Hours(WorkingHoursNorm(item.PeriodFrom, item.PeriodTo)) : Currency();

    const QDate monthStart = (month >= 1 && month <= 12) ? QDate(year, month, 1) : QDate();
    // The item shows the fraction in force at the period's end, or on the first of the month when
    // there is no period.
    const TEmploymentTerms endTerms =
        TEmploymentChangeArrayHelper::TermsOn(changes, contract, item.PeriodTo.isValid() ? item.PeriodTo : monthStart);
    item.WorkTimeNumerator = endTerms.WorkTimeNumerator;
    item.WorkTimeDenominator = endTerms.WorkTimeDenominator;

    const bool hourly = contract.PayKind == epkHourly;
    // Hours typed by hand count only for an hourly contract and when above zero; otherwise the
    // hours are calculated.
    const bool manualHours = hourly && item.ManualHours && item.WorkHours > Currency();

    Currency periodWorkHours;
    Currency salary = PeriodBasicSalary(contract, changes, year, month, item.PeriodFrom, item.PeriodTo,
                                        manualHours ? item.WorkHours : Currency(), periodWorkHours);

    const bool scheduled = input.HasSchedule && hasPeriod;
    // The divisor for the value of an hour missed. It is the full-time norm unless the schedule
    // gives its own month hours, and it has to match the hours taken for each absence day below.
    Currency monthBase = item.MonthHours;
    if (scheduled) {
        periodWorkHours = input.SchedulePeriodHours;
        if (input.ScheduleMonthHours > Currency())
            monthBase = input.ScheduleMonthHours;
        item.Overtime50 = input.Overtime50;
        item.Overtime100 = input.Overtime100;
        item.NightHours = input.NightHours;
    }

    // Removal precedes every append in this function, so it cannot take away a row added by this
    // run.
    TPayComponentArrayHelper::RemoveCalculated(item.Components);
    for (const TPayComponent& c : input.Granted)
        item.Components.append(c);

    // Days come from the schedule when there is one, else from the calendar. WorkedDays starts
    // equal to this and is lowered for each working day of absence.
    item.RequiredDays = !hasPeriod ? 0 : (scheduled ? input.ScheduleWorkDays : CountDaysToWork(item.PeriodFrom, item.PeriodTo));
    item.WorkedDays = item.RequiredDays;
    // The totals below are built up by adding, so they start from zero here; otherwise preparing
    // the same item twice would double them.
    item.JustifiedDays = item.SickPayDays = item.BenefitDays = 0;
    item.JustifiedDeduction = item.OtherDeduction = Currency();
    item.ParentalMinimum = item.ParentalMinimumBenefit = item.ParentalOtherBenefit = Currency();

    const int daysOfMonth = (year >= 1 && month >= 1 && month <= 12) ? QDate(year, month, 1).daysInMonth() : 0;

    // Two similar sums: `absentHours` includes paid leave and is at the work-time fraction when
    // there is no schedule, for finding the hours worked; `absenceHours` leaves paid leave out and
    // is not scaled, for telling whether the whole period was missed.
    Currency absentHours, absenceHours, justified, other, leavePay, leaveHours;
    // Salary of the hours missed (raw salary × raw hours, over the month's
    // hours), for the month in which sickness meets a start or end of work or
    // another absence: then the salary is paid for the hours worked.
    PelvoInt128 absentValue = 0;
    Currency leaveCut, sickThirtieths;
    bool sickDays = false, otherAbsence = false;
    Currency sick80Sum, sick100Sum;
    int sick80Count = 0, sick100Count = 0;
    QList<TLabel> labels;
    int parentalDays = 0;
    Currency parentalBenefit, otherBenefitSum;
    const Currency hundred = Currency::fromInt(100);

    if (hasPeriod) {
        for (const TAbsenceDay& d : input.AbsenceDays) {
            if (!d.Date.isValid() || d.Date < item.PeriodFrom || d.Date > item.PeriodTo)
                continue;
            // Terms are looked up for each day, so absences before and after a raise are valued at
            // different salaries.
            const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(changes, contract, d.Date);
            const bool monthly = terms.PayKind == epkMonthly;
            // Without a schedule this is the full-time norm of that one day, which matches the
            // full-time month norm as divisor; the fraction is then applied only to `absentHours`.
            const Currency h = scheduled ? d.Hours : Hours(WorkingHoursNorm(d.Date, d.Date));
            if (scheduled)
                absentHours += h;
            else if (terms.WorkTimeDenominator > 0)
                absentHours += MulDiv(h, terms.WorkTimeNumerator, terms.WorkTimeDenominator);

            if (d.Pay == apPaidLeave) {
                leavePay += d.DailyPay;
                leaveHours += d.Hours;
                if (monthly && d.Rate < hundred && monthBase > Currency()) {
                    // Leave paid below 100 % takes the rest of its hourly value from the salary.
                    const Currency hourValue = (terms.MonthlySalary * h) / monthBase;
                    // With 8000.00 a month, 8 hours of 160 are worth 400.00, and leave paid at 50
                    // % cuts 200.00.
                    leaveCut += (hourValue * (hundred - d.Rate)) / qint64(100);
                }
                // Paid leave stops here: it does not lower WorkedDays and adds nothing to the
                // deductions for absence, since the salary goes on for those days.
                continue;
            }

            absenceHours += h;
            // A day off in the schedule, or a non-working day of the calendar, takes nothing from
            // WorkedDays.
            const bool workingDay = scheduled ? h > Currency() : IsWorkingDay(d.Date);
            if (workingDay) {
                --item.WorkedDays;
                if (IsExcusedKind(d.Kind))
                    ++item.JustifiedDays;
            }
            // Only monthly pay needs a deduction; hourly pay falls by itself with the hours
            // worked.
            if (monthly) {
                // Gathered for sickness and other absences alike, because the formula for a broken
                // month subtracts all missed hours together. Paid leave never gets here.
                absentValue += PelvoInt128(terms.MonthlySalary.raw()) * h.raw();
                if (d.Pay == apEmployer || d.Pay == apZus) {
                    sickDays = true;
                    sickThirtieths += terms.MonthlySalary / qint64(30);  // every calendar day, Sundays too
                } else if (monthBase > Currency()) {
                    // Sickness without pay (waiting or exhausted days) is no other reason.
                    otherAbsence = otherAbsence || (h > Currency() && !IsBenefitKind(d.Kind));
                    const Currency part = (terms.MonthlySalary * h) / monthBase;
                    if (IsExcusedKind(d.Kind))
                        justified += part;
                    else
                        other += part;
                }
            }
            if (d.Pay == apEmployer) {
                ++item.SickPayDays;
                if (d.Rate >= hundred) {
                    sick100Sum += d.DailyPay;
                    ++sick100Count;
                } else {
                    sick80Sum += d.DailyPay;
                    ++sick80Count;
                }
            } else if (d.Pay == apZus) {
                // The day is counted even when the payer does not pay the benefit; only the
                // amounts and rows depend on PayerPaysBenefits.
                ++item.BenefitDays;
                if (input.PayerPaysBenefits) {
                    const QString text = QStringLiteral("%1 %2%").arg(AbsenceBenefitName(d.Kind), PercentText(d.Rate));
                    // Grouping is by kind and rate together, so the same benefit at two rates
                    // gives two rows, in the order the days first bring them up.
                    auto it = std::find_if(labels.begin(), labels.end(), [&](const TLabel& l) { return l.Text == text; });
                    if (it == labels.end()) {
                        TLabel l;
                        l.Text = text;
                        l.Kind = d.Kind == akMaternity       ? pckMaternity
                                 : d.Kind == akRehabilitation ? pckRehabilitation
                                                              : pckBenefit;
                        labels.append(l);
                        // The iterator is taken again after the append, which may have moved the
                        // list's storage.
                        it = labels.end() - 1;
                    }
                    it->Sum += d.DailyPay;
                    ++it->Count;
                    // Counts towards the parental minimum only when the leave allows other titles
                    // and no other payer is marked for it.
                    if (d.Kind == akMaternity && MaternityLeaveAllowsOtherTitles(d.MaternityLeave) &&
                        d.OtherTitles != motOtherPayer) {
                        ++parentalDays;
                        parentalBenefit += d.DailyPay;
                        if (d.OtherTitles == motThisPayer)
                            otherBenefitSum += d.OtherBenefit;
                    }
                }
            }
        }
    }

    // A schedule may require fewer days than the absences take away, so the count stops at zero.
    if (item.WorkedDays < 0)
        item.WorkedDays = 0;

    const TEmploymentTerms periodEndTerms = TEmploymentChangeArrayHelper::TermsOn(changes, contract, item.PeriodTo);
    // Hours typed by hand skip this branch: they and the salary already reckoned from them stay as
    // they are, with no absences taken off.
    if (hourly && !manualHours) {
        item.WorkHours = MaxAmount(Currency(), RoundGrosze(periodWorkHours - absentHours));
        if (hasPeriod)
            salary = RoundGrosze(item.WorkHours * periodEndTerms.HourlyRate);
    } else if (!hourly) {
        item.WorkHours = MaxAmount(Currency(), RoundGrosze(periodWorkHours - absentHours));
        // Capped at the salary, so that the justified deduction can take at most what is left and
        // the result does not go below zero.
        item.OtherDeduction = MinAmount(RoundGrosze(other), salary);
        const int monthNorm = MonthHoursNorm(year, month);
        const bool partMonth = hasPeriod && (item.PeriodFrom.day() != 1 || item.PeriodTo.day() != daysOfMonth);
        if (sickDays && (partMonth || otherAbsence) && monthNorm > 0 && monthBase > Currency()) {
            // Sickness in a month in which work also began or ended, or with another
            // absence: the monthly rate over the month's hours times the hours worked,
            // with no thirtieths cut for the days of sickness.
            const PelvoInt128 denominator = PelvoInt128(monthNorm) * monthBase.raw();
            const PelvoInt128 worked = PeriodSalaryTimesNorm(contract, changes, item.PeriodFrom, item.PeriodTo) *
                                           monthBase.raw() -
                                       absentValue * monthNorm - PelvoInt128(leaveCut.raw()) * denominator;
            // With 8000.00 a month, a norm of 160, a period of 80 hours and 2 sick days of 8
            // hours: (8000 × 80 - 8000 × 16) / 160 = 3200.00.
            const Currency paid = MaxAmount(Currency(), RoundGroszeOfQuotient(worked, denominator));
            // The deduction is what remains between the salary and the pay for hours worked: in
            // the example above, 4000.00 - 3200.00 = 800.00, where two thirtieths would have cut
            // only 533.33.
            item.JustifiedDeduction = MaxAmount(Currency(), salary - item.OtherDeduction - paid);
        } else {
            // The usual month: 5 sick days at 6000.00 cut 5 × 200.00 = 1000.00. In a month of 31
            // sick days the sum exceeds the salary and the cap below holds it.
            justified += sickThirtieths + leaveCut;
            item.JustifiedDeduction = MinAmount(RoundGrosze(justified), salary - item.OtherDeduction);
        }
        const Currency p = scheduled ? input.SchedulePeriodHours : item.PeriodHours;
        // Thirtieths do not always use up the salary: 28 sick days in February at 6000.00 cut
        // 5600.00 and would leave 400.00 for a month without work.
        if (p > Currency() && absenceHours >= p)
            item.JustifiedDeduction = salary - item.OtherDeduction;  // absent for the whole period
        salary = salary - item.OtherDeduction - item.JustifiedDeduction;
    }

    // The salary is written only into an existing automatic row; when the item has none, no row is
    // created for it.
    const int autoIndex = TPayComponentArrayHelper::IndexOfAuto(item.Components);
    if (autoIndex >= 0)
        item.Components[autoIndex].Amount = salary;

    // Rounds the sum of the daily amounts once for each rate, and adds no row when the rate had no
    // days.
    auto sickPay = [&](int rate, Currency sum, int count) {
        if (count <= 0)
            return;
        TPayComponent c = NewPayComponent(pckSickPay, RoundGrosze(sum));
        c.Name = QStringLiteral("Wynagrodzenie chorobowe %1% (%2)").arg(rate).arg(DaysText(count));
        item.Components.append(c);
    };
    sickPay(80, sick80Sum, sick80Count);
    sickPay(100, sick100Sum, sick100Count);

    for (const TLabel& l : labels) {
        TPayComponent c = NewPayComponent(l.Kind, RoundGrosze(l.Sum));
        c.Name = QStringLiteral("%1 (%2)").arg(l.Text, DaysText(l.Count));
        item.Components.append(c);
    }

    if (parentalDays > 0) {
        // The minimum is in proportion to the days counted in this month, while the benefit beside
        // it is the sum actually due for those same days.
        item.ParentalMinimum = ParentalBenefitAmount(parentalDays, daysOfMonth);
        item.ParentalMinimumBenefit = RoundGrosze(parentalBenefit);
        if (daysOfMonth > 0)
            item.ParentalOtherBenefit = RoundGrosze(otherBenefitSum / qint64(daysOfMonth));
    }

    // The components that follow need the terms and hours of a period, so the leave equivalent is
    // not added either when the contract does not cover the month.
    if (!hasPeriod)
        return;

    if (leavePay > Currency()) {
        TPayComponent c = NewPayComponent(pckLeavePay, RoundGrosze(leavePay));
        c.Name = QStringLiteral("Wynagrodzenie za urlop - składniki zmienne (%1 godz.)").arg(PercentText(leaveHours));
        item.Components.append(c);
    }

    // The rate for overtime: the hourly rate as it stands, or for monthly pay the salary at the
    // period's end divided by the month's hours. It stays zero when those hours are missing, and
    // then no overtime row is made.
    Currency rate = periodEndTerms.HourlyRate;
    if (periodEndTerms.PayKind == epkMonthly) {
        rate = Currency();
        if (scheduled) {
            if (monthBase > Currency())
                rate = periodEndTerms.MonthlySalary / monthBase;
        } else if (item.MonthHours > Currency() && periodEndTerms.WorkTimeNumerator > 0 &&
                   periodEndTerms.WorkTimeDenominator > 0) {
            // Salary / (norm × numerator / denominator), rounded once.
            rate = Currency::fromRaw(DivRoundHalfEven(PelvoInt128(periodEndTerms.MonthlySalary.raw()) *
                                                          periodEndTerms.WorkTimeDenominator * Currency::Scale,
                                                      PelvoInt128(item.MonthHours.raw()) * periodEndTerms.WorkTimeNumerator));
        }
    }
    for (const int supplement : {50, 100}) {
        const Currency h = supplement == 50 ? item.Overtime50 : item.Overtime100;
        if (h > Currency() && rate > Currency()) {
            // hours × rate × (100 + supplement) %, rounded once to grosze
            const Currency amount = RoundGroszeOfQuotient(PelvoInt128(h.raw()) * rate.raw() * (100 + supplement),
                                                          PelvoInt128(Currency::Scale) * 100);
            TPayComponent c = NewPayComponent(pckOvertime, amount);
            c.Name = QStringLiteral("Nadgodziny z dodatkiem %1% (%2 godz.)").arg(supplement).arg(PercentText(h));
            item.Components.append(c);
        }
    }

    if (item.NightHours > Currency() && input.MinimumWage > Currency() && item.MonthHours > Currency()) {
        // 20 % of the minimum wage's hourly value per night hour, rounded once:
        // hours × wage × 20 / (norm × 100), all counted in ten-thousandths.
        const Currency amount = RoundGroszeOfQuotient(PelvoInt128(item.NightHours.raw()) * input.MinimumWage.raw() * 20,
                                                      PelvoInt128(item.MonthHours.raw()) * 100);
        TPayComponent c = NewPayComponent(pckNightWork, amount);
        c.Name = QStringLiteral("Dodatek za pracę w nocy 20% (%1 godz.)").arg(PercentText(item.NightHours));
        item.Components.append(c);
    }

    // The amount arrives already calculated in the input; here it is only rounded, and the hours
    // serve just for the name.
    if (input.EquivalentAmount > Currency()) {
        TPayComponent c = NewPayComponent(pckLeaveEquivalent, RoundGrosze(input.EquivalentAmount));
        c.Name = QStringLiteral("Ekwiwalent za niewykorzystany urlop (%1 godz.)").arg(PercentText(input.EquivalentHours));
        item.Components.append(c);
    }
}
