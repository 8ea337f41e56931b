// The reference date of the base (art. 43 of the benefits act), the pay table
// of the 12 months before the month of incapacity (art. 36-38) and the base
// the program computes for comparison (with the art. 45 minimum).

#include "documents/uZ3Certificate.h"

#include <algorithm>

#include "base/uPrintDocument.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"

// Sets the reference date, the monthly pay table and the comparison base of a certificate, in that
// order: FillMonths counts twelve months back from the date FillReferenceDate stores, and
// FillProgramBase takes monthly pay just from the months FillMonths put in the table. Between them
// they read the builder's absence days, payroll items and contracts, and write results and remarks
// into the certificate passed in. EmployeeSocialRate sums three rates for the first day of the
// month, or returns a fixed rate without a rates provider; it stands in for payroll months that
// carry no rate.
Currency TZ3Builder::EmployeeSocialRate(const QDate& day) const
{
    IPayrollRatesProvider* rates = FSource->Rates();
    if (!rates)
        return Currency::fromString(u"13.71");
    const TPayrollRates r = rates->RatesOn(QDate(day.year(), day.month(), 1));
    return r.PensionInsured + r.DisabilityInsured + r.Sickness;
}

Currency TZ3Builder::ContractMonthPay(const TEmploymentTerms& terms, const QDate& day) const
{
    if (terms.PayKind != epkHourly)
        return terms.MonthlySalary;
    // Rate × the month's hours × the work-time fraction, to the grosz.
    const qint64 hours = MonthHoursNorm(day.year(), day.month());
    if (terms.WorkTimeDenominator < 1)
        return RoundGrosze(Currency::fromRaw(terms.HourlyRate.raw() * hours));
    // Multiplying before dividing keeps the fraction exact until the final rounding: a rate of
    // 30.00 over 160 hours at 1/2 gives 4800.00, then 2400.00. A denominator below 1 has already
    // returned above as full time, so this never divides by zero.
    return RoundGrosze(Currency::fromRaw(terms.HourlyRate.raw() * hours * terms.WorkTimeNumerator / terms.WorkTimeDenominator));
}

// Groups the days from first to last, both included, by their text. The lists texts and counts run
// in parallel, so an index means the same reason in both, and reasons keep the order in which they
// first occur. Paid leave and days without hours are left out.
QString TZ3Builder::AbsenceSummary(const QDate& first, const QDate& last) const
{
    QStringList texts;
    QList<int> counts;
    for (const TAbsenceDay& d : FDays) {
        if (d.Date < first || d.Date > last || d.Hours <= Currency() || d.Pay == apPaidLeave)
            continue;
        const QString text = Z3DayText(d);
        const qsizetype i = texts.indexOf(text);
        if (i < 0) {
            texts << text;
            counts << 1;
        } else {
            ++counts[i];
        }
    }
    QStringList parts;
    for (qsizetype i = 0; i < texts.size(); ++i)
        parts << texts.at(i) + QStringLiteral(" - ") + DaysText(counts.at(i));
    return parts.join(QStringLiteral("; "));
}

void TZ3Builder::FillReferenceDate(TZ3Certificate& c)
{
    QDate ref = c.IncapacityStart;
    // Walks from the latest day back, which relies on FDays being in date order, since the first
    // gap of a full calendar month ends the search. With ref on 10 March, a benefit day on 20
    // February leaves no full month between, so ref moves there and the next gap is measured from
    // it.
    for (qsizetype i = FDays.size() - 1; i >= 0; --i) {
        const TAbsenceDay& d = FDays.at(i);
        if (d.Date >= ref || (d.Pay != apEmployer && d.Pay != apZus))
            continue;
        if (FullCalendarMonthsBetween(d.Date, ref) >= 1)
            break;
        ref = d.Date;
        // The chain may start before this day; listed days from that start on then fail the date
        // test above and are passed over.
        if (d.ChainStart.isValid() && d.ChainStart < ref)
            ref = d.ChainStart;
    }
    c.ReferenceDate = ref;
    if (ref < c.IncapacityStart) {
        TZ3Periods periods;
        for (const TAbsenceDay& d : FDays)
            if (d.Date >= ref && d.Date < c.IncapacityStart && (d.Pay == apEmployer || d.Pay == apZus))
                TZ3PeriodArrayHelper::AddDay(periods, d.Date, Z3DayText(d));
        QStringList texts;
        for (const TZ3Period& p : periods)
            texts << QStringLiteral("%1 - %2 %3").arg(FormatPrintDate(p.DateFrom), FormatPrintDate(p.DateTo), p.Code);
        c.Remarks << QStringLiteral("Podstawy wymiaru nie ustala się na nowo (art. 43 ustawy zasiłkowej) - przerwa między "
                                    "okresami pobierania świadczeń krótsza niż 1 miesiąc kalendarzowy. Poprzednie okresy: "
                                    "%1. W tabeli wynagrodzenie z 12 miesięcy kalendarzowych przed miesiącem %2.")
                         .arg(texts.join(QStringLiteral("; ")), FormatPrintMonth(ref.year(), ref.month()));
    }
}

void TZ3Builder::FillMonths(TZ3Certificate& c)
{
    const QDate ref = c.ReferenceDate;
    const QDate windowStart = WindowStart(c);
    const QDate lastDay = LastContractDay(ref, windowStart);
    QDate change;
    TEmploymentTerms current, previous;
    if (lastDay.isValid() && TermsOn(lastDay, current)) {
        // Moves d back to the first day of the current work-time fraction. A day without terms
        // ends the walk too, but then the test below finds no earlier terms and change stays null,
        // as it does when the window start is reached.
        QDate d = lastDay;
        TEmploymentTerms before;
        while (d > windowStart && TermsOn(d.addDays(-1), before) &&
               SameFraction(before.WorkTimeNumerator, before.WorkTimeDenominator, current.WorkTimeNumerator,
                            current.WorkTimeDenominator))
            d = d.addDays(-1);
        if (d > windowStart && TermsOn(d.addDays(-1), before)) {
            change = d;
            previous = before;
        }
    }

    const TSicknessBaseMonths baseMonths = TSicknessBaseCalc::MonthsFromItems(FItems, FContracts);
    const Currency defaultRate = EmployeeSocialRate(ref);
    int fullMonths = 0;
    // Counting k down from 12 puts the oldest month first and leaves the reference month itself
    // out: 10 March 2025 gives March 2024 to February 2025.
    for (int k = 12; k >= 1; --k) {
        const QDate first = QDate(ref.year(), ref.month(), 1).addMonths(-k);
        const QDate last(first.year(), first.month(), first.daysInMonth());
        const QString label = FormatPrintMonth(first.year(), first.month());
        int days = 0;
        for (QDate d = first; d <= last; d = d.addDays(1))
            if (HasContractOn(d))
                ++days;
        if (days == 0)
            continue;
        if (days < first.daysInMonth()) {
            c.SkippedMonths << label + QStringLiteral(" - niepełny miesiąc zatrudnienia");
            continue;
        }
        // A change on 1 March keeps March, while one on 15 March drops it and makes April the
        // first month used.
        if (change.isValid() && change > first) {
            c.SkippedMonths << label + QStringLiteral(" - przed zmianą wymiaru czasu pracy");
            continue;
        }
        // Counted before the payroll check, so a full month that lacks just an approved payroll
        // does not bring up the contract-pay remark at the end.
        ++fullMonths;
        QList<const TPayrollItem*> approved;
        bool unapproved = false;
        for (const TPayrollItem& item : std::as_const(FItems))
            if (item.Year == first.year() && item.Month == first.month()) {
                if (item.PayrollStatus == prsApproved)
                    approved << &item;
                else
                    unapproved = true;
            }
        // An unapproved item changes the text only when nothing is approved; next to an approved
        // one it is left out of the sums without a warning.
        if (approved.isEmpty()) {
            const QString text =
                label + (unapproved ? QStringLiteral(" - lista płac niezatwierdzona") : QStringLiteral(" - brak listy płac"));
            c.SkippedMonths << text;
            c.Warnings << QStringLiteral("Składniki wynagrodzenia: ") + text + QStringLiteral(" - miesiąc pominięty w tabeli.");
            continue;
        }
        TZ3Month m;
        m.Year = first.year();
        m.Month = first.month();
        for (const TPayrollItem* item : approved) {
            const int contract = TEmploymentContractArrayHelper::IndexOfId(FContracts, item->ContractId);
            const bool hourly = contract >= 0 && FContracts.at(contract).PayKind == epkHourly;
            for (const TPayComponent& comp : item->Components) {
                if (!comp.Zus || !(comp.SicknessBase || c.AfterEmployment))
                    continue;
                if (comp.BonusPeriod == bnpQuarterly || comp.BonusPeriod == bnpAnnual)
                    continue;
                // The automatic fixed component of an hourly contract is not a full monthly
                // amount, so it falls through to the variable columns. An item whose contract is
                // not found is treated as not hourly.
                if (comp.Fixed && !(comp.Auto && hourly))
                    m.Fixed += comp.Amount;
                else if (comp.Kind == pckOvertime || comp.Kind == pckNightWork)
                    m.Actual += comp.Amount;
                else
                    m.Proportional += comp.Amount;
            }
            // Deductions are added back to restore the full contract amount: 5000 paid after a
            // deduction of 1000 gives 6000.
            m.Fixed += item->JustifiedDeduction + item->OtherDeduction;
        }
        for (const TSicknessBaseMonth& b : baseMonths)
            if (b.Year == m.Year && b.Month == m.Month) {
                m.WorkedDays = b.WorkedDays;
                m.RequiredDays = b.RequiredDays;
                m.SocialRate = b.SocialRate > Currency() ? b.SocialRate : defaultRate;
                m.BaseWage = SicknessBaseMonthAmount(b, defaultRate);
                // Doubling the worked days avoids integer division: 10 of 20 days counts, 10 of 21
                // does not. A month with no required days counts as well.
                m.Counted = m.RequiredDays == 0 || m.WorkedDays * 2 >= m.RequiredDays;
                break;
            }
        m.Reason = AbsenceSummary(first, last);
        c.Months << m;
    }
    // Less than half worked in every month: the months with any day worked count,
    // their pay topped up to the whole month, as the program's base takes them.
    const bool anyCounted = std::any_of(c.Months.cbegin(), c.Months.cend(), [](const TZ3Month& m) { return m.Counted; });
    bool underHalf = false;
    if (!anyCounted)
        for (TZ3Month& m : c.Months)
            for (const TSicknessBaseMonth& b : baseMonths)
                if (b.Year == m.Year && b.Month == m.Month && b.WorkedDays > 0) {
                    m.BaseWage = SicknessBaseMonthFullAmount(b, defaultRate);
                    m.Counted = underHalf = true;
                }
    if (underHalf)
        c.Remarks << QStringLiteral("W każdym miesiącu przepracowano mniej niż połowę obowiązującego czasu pracy - do "
                                    "podstawy wynagrodzenie miesięcy z co najmniej jednym dniem pracy, uzupełnione do "
                                    "pełnego miesiąca (art. 38 ust. 2).");
    if (change.isValid())
        c.Remarks << QStringLiteral("Zmiana wymiaru czasu pracy od %1: poprzedni wymiar %2, obecny %3 - w tabeli "
                                    "wynagrodzenie za pełne miesiące kalendarzowe po zmianie wymiaru.")
                         .arg(FormatPrintDate(change), FractionText(previous.WorkTimeNumerator, previous.WorkTimeDenominator),
                              FractionText(current.WorkTimeNumerator, current.WorkTimeDenominator));
    if (fullMonths == 0 && lastDay.isValid() && !c.AfterEmployment) {
        c.Remarks << QStringLiteral("Brak pełnego miesiąca kalendarzowego ubezpieczenia%1 przed miesiącem powstania "
                                    "niezdolności - wynagrodzenie za pełny miesiąc według umowy (art. 37 ust. 1): %2 zł "
                                    "brutto, wymiar czasu pracy %3.")
                         .arg(change.isValid() ? QStringLiteral(" po zmianie wymiaru czasu pracy") : QString(),
                              FormatPrintAmount(ContractMonthPay(current, ref)),
                              FractionText(current.WorkTimeNumerator, current.WorkTimeDenominator));
    }
}

void TZ3Builder::FillProgramBase(TZ3Certificate& c)
{
    bool sickPayBase = false;
    // The loop has no break, so the last matching day in the list decides the base and its rule.
    for (const TAbsenceDay& d : FDays)
        if (d.Pay == apEmployer && d.Date >= c.ReferenceDate && d.Date < c.ZusFrom && d.Base > Currency()) {
            c.ProgramBase = d.Base;
            c.ProgramBaseRule = QStringLiteral("podstawa wynagrodzenia chorobowego - ") + d.BaseRule;
            sickPayBase = true;
        }
    // A base already used for sick pay is kept as it stands: neither the calculation nor the
    // minimum below touches it.
    if (sickPayBase)
        return;
    const QDate termsDay = LastContractDay(c.ReferenceDate, c.EmploymentFrom);
    TEmploymentTerms terms;
    if (!termsDay.isValid() || !TermsOn(termsDay, terms))
        return;
    TSicknessBaseMonths months;
    for (const TSicknessBaseMonth& b : TSicknessBaseCalc::MonthsFromItems(FItems, FContracts)) {
        bool inTable = false;
        for (const TZ3Month& m : std::as_const(c.Months))
            inTable = inTable || (m.Year == b.Year && m.Month == b.Month);
        if (inTable) {
            months << b;
        } else if (!b.Bonuses.isEmpty()) {
            // A month outside the table passes on its bonuses alone; its pay and days keep their
            // default values, so wages that the table left out do not enter the calculation.
            TSicknessBaseMonth onlyBonuses;
            onlyBonuses.Year = b.Year;
            onlyBonuses.Month = b.Month;
            onlyBonuses.Bonuses = b.Bonuses;
            months << onlyBonuses;
        }
    }
    const Currency defaultRate = EmployeeSocialRate(c.ReferenceDate);
    QString rule;
    c.ProgramBase = TSicknessBaseCalc::Calculate(c.ReferenceDate, months, ContractMonthPay(terms, termsDay),
                                                 terms.WorkTimeNumerator, terms.WorkTimeDenominator, defaultRate, rule,
                                                 c.EmploymentFrom);
    c.ProgramBaseRule = rule;
    if (IPayrollRatesProvider* rates = FSource->Rates()) {
        // The minimum wage is that of the month when incapacity began, even if the reference date
        // lies in an earlier month; the contribution rate is still the one of the reference date.
        const Currency minimum = MinimumSicknessBase(
            rates->RatesOn(QDate(c.IncapacityStart.year(), c.IncapacityStart.month(), 1)).MinimumWage, defaultRate,
            terms.WorkTimeNumerator, terms.WorkTimeDenominator);
        if (c.ProgramBase < minimum) {
            c.ProgramBase = minimum;
            c.ProgramBaseRule = QStringLiteral("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)");
        }
    }
}
