/*
 * Folds a person's approved payroll items paid in the year, then any earlier-program figures, into
 * one PIT-11 accumulator. NewPayrollPit11 drives the work: it splits each item's revenue by
 * subtraction into exempt, benefit, maternity and ordinary pay, so that no amount lands in two
 * rows. The payment date picks the age row, and the contracts met on the way decide the costs code
 * at the end. The remaining functions are steps of that pass, or sums and tests over its result.
 */
#include "declarations/uPitPayroll.h"

#include "declarations/uPitContractBills.h"
#include "domain/uMoney.h"

// Youth relief has totals of its own, while return, family and senior relief share one total and
// are told apart by their flags alone. An amount of zero or less leaves before the switch, so a
// flag is set only together with a positive amount. With brNone the amount is dropped.
void TPayrollPit11Helper::AddExempt(TPayrollPit11& pit, TBillRelief relief, Currency amount, bool maternity)
{
    if (amount <= Currency())
        return;
    switch (relief) {
    case TBillRelief::brYouth:
        (maternity ? pit.ExemptYouthMaternity : pit.ExemptYouth) += amount;
        return;
    case TBillRelief::brReturn: pit.ExemptReturn = true; break;
    case TBillRelief::brFamily: pit.ExemptFamily = true; break;
    case TBillRelief::brSenior: pit.ExemptSenior = true; break;
    case TBillRelief::brNone: return;
    }
    (maternity ? pit.ExemptOtherMaternity : pit.ExemptOther) += amount;
}

bool TPayrollPit11Helper::IsEmpty(const TPayrollPit11& pit)
{
    // Revenue without any pay of the year (a leaver's last employer PPK) still
    // makes a PIT-11.
    return pit.ItemCount == 0 && !pit.Opening && TPit11RowHelper::IsEmpty(pit.Employment) &&
           TPit11RowHelper::IsEmpty(pit.EmploymentYouth) && pit.ExemptYouth.isZero();
}

// AddRow derives Income again from the summed revenue and costs, so costs above revenue in one age
// row lower the income of the total. Adding up the three Income fields could give a higher figure.
TPit11Row TPayrollPit11Helper::EmploymentTotal(const TPayrollPit11& pit)
{
    TPit11Row total;
    TPit11RowHelper::AddRow(total, pit.Employment);
    TPit11RowHelper::AddRow(total, pit.EmploymentYouth);
    TPit11RowHelper::AddRow(total, pit.EmploymentSenior);
    return total;
}

Currency TPayrollPit11Helper::TotalAdvance(const TPayrollPit11& pit)
{
    return pit.Employment.Advance + pit.EmploymentYouth.Advance + pit.EmploymentSenior.Advance +
           pit.Maternity.Advance + pit.MaternityYouth.Advance + pit.MaternitySenior.Advance + pit.OtherSources.Advance;
}

bool ItemCountsForYear(const TPayrollItem& item, int year)
{
    // An invalid QDate reports year 0, so the validity test keeps undated items out even when the
    // year asked for is 0.
    return item.PayrollStatus == prsApproved && item.PaymentDate.isValid() && item.PaymentDate.year() == year;
}

Currency CopyrightRevenuePart(const TEmploymentContracts& contracts, const TPayrollItem& item, Currency amount)
{
    if (item.CopyrightCosts <= Currency())
        return Currency();
    const int i = TEmploymentContractArrayHelper::IndexOfId(contracts, item.ContractId);
    if (i < 0)
        return Currency();
    // The product is formed in 128 bits before the division, so a large amount cannot overflow on
    // the way. 1000.00 under a contract with 60 percent gives 600.00.
    return RoundGroszeOfQuotient(PelvoInt128(amount.raw()) * contracts[i].CopyrightPercent, 100);
}

int Pit11CostsCode(const TEmploymentContracts& contracts, const QList<qint32>& ids)
{
    TEmploymentContracts chosen;
    for (const TEmploymentContract& c : contracts)
        if (ids.contains(c.Id))
            chosen << c;
    if (chosen.isEmpty())
        return 0;
    bool increased = false;
    bool concurrent = false;
    // A contract without an end date is treated as running to this day, so the comparison below
    // needs no separate case for it.
    const QDate open(2099, 12, 31);
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        if (chosen[i].CostsKind == eckIncreased)
            increased = true;
        const QDate endI = chosen[i].EndDate.isValid() ? chosen[i].EndDate : open;
        for (qsizetype j = i + 1; j < chosen.size(); ++j) {
            const QDate endJ = chosen[j].EndDate.isValid() ? chosen[j].EndDate : open;
            // Both end days are inclusive. A contract ending on 30 June overlaps one starting on
            // 30 June, but not one starting on 1 July.
            if (endJ >= chosen[i].StartDate && endI >= chosen[j].StartDate)
                concurrent = true;
        }
    }
    // Two overlapping contracts, one of them with increased costs, give 1 + 1 + 2 = 4.
    return 1 + (concurrent ? 1 : 0) + (increased ? 2 : 0);
}

namespace {

enum class TAgeRow { General, Youth, Senior };

// Returns a reference into pit, so what the caller adds goes straight into the accumulator.
TPit11Row& RowOf(TPayrollPit11& pit, TAgeRow age, bool maternity)
{
    switch (age) {
    case TAgeRow::Youth: return maternity ? pit.MaternityYouth : pit.EmploymentYouth;
    case TAgeRow::Senior: return maternity ? pit.MaternitySenior : pit.EmploymentSenior;
    case TAgeRow::General: break;
    }
    return maternity ? pit.Maternity : pit.Employment;
}

}  // namespace

TPayrollPit11 NewPayrollPit11(const TContractPerson& person, const TPayrollItems& items, int year,
                              const TEmploymentContracts& contracts, const TPayrollOpenings& openings)
{
    TPayrollPit11 pit;
    pit.Year = year;
    pit.Person = person;
    auto counts = [&](const TPayrollItem& item) { return item.PersonId == person.Id && ItemCountsForYear(item, year); };

    // This needs a pass of its own before the main loop: senior relief first met in a June item
    // also decides the row of a March item.
    bool seniorItems = false;
    for (const TPayrollItem& item : items)
        if (counts(item) && item.Relief == TBillRelief::brSenior)
            seniorItems = true;

    QList<qint32> contractIds;
    for (const TPayrollItem& item : items) {
        if (!counts(item))
            continue;
        ++pit.ItemCount;
        if (!contractIds.contains(item.ContractId))
            contractIds << item.ContractId;
        pit.Health += item.Health;
        if (item.ExemptRevenue > Currency()) {
            // ExemptRevenue includes the maternity part. With 3000 exempt, of which 500 maternity,
            // 2500 goes to the ordinary total and 500 to the maternity one.
            TPayrollPit11Helper::AddExempt(pit, item.Relief, item.ExemptRevenue - item.MaternityExempt, false);
            TPayrollPit11Helper::AddExempt(pit, item.Relief, item.MaternityExempt, true);
            // Contributions that were not deducted from taxed income are taken as those on the
            // exempt revenue.
            pit.SocialExempt += TPayrollItemHelper::SocialInsured(item) - item.DeductedSocial;
        }
        if (item.Benefit > Currency())
            TPit11RowHelper::Add(pit.OtherSources, item.Benefit, Currency(), item.BenefitTax);
        // The youth relief covers the 26th birthday itself; the senior rows
        // take a person's items only in a year with some senior-relief item.
        TAgeRow age = TAgeRow::General;
        if (IsYouthReliefAge(person.BirthDate, item.PaymentDate))
            age = TAgeRow::Youth;
        else if (seniorItems && IsSeniorReliefAge(person, item.PaymentDate))
            age = TAgeRow::Senior;
        const Currency taxableMaternity = item.Maternity - item.MaternityExempt;
        if (taxableMaternity > Currency())
            TPit11RowHelper::Add(RowOf(pit, age, true), taxableMaternity, Currency(), item.MaternityTax);
        // ExemptRevenue already holds the exempt maternity, so only the taxable maternity is taken
        // off here. Revenue 10000, exempt 3000 (maternity 500), benefit 1000 and maternity 2000
        // leave 10000 - 3000 - 1000 - 1500 = 4500.
        const Currency revenue = item.TaxRevenue - item.ExemptRevenue - item.Benefit - taxableMaternity;
        const Currency advance = item.Tax - item.BenefitTax - item.MaternityTax;
        if (revenue > Currency()) {
            const Currency copyrightRevenue = CopyrightRevenuePart(contracts, item, revenue);
            const Currency copyrightCosts = copyrightRevenue > Currency() ? item.CopyrightCosts : Currency();
            TPit11Row& row = RowOf(pit, age, false);
            TPit11RowHelper::Add(row, revenue, item.Costs, advance);
            TPit11RowHelper::AddCopyright(row, copyrightRevenue, copyrightCosts);
            (age == TAgeRow::General ? pit.SocialDeductible : pit.SocialYouthSenior) += item.DeductedSocial;
        }
    }

    const int index = TPayrollOpeningArrayHelper::IndexOf(openings, person.Id, year);
    if (index >= 0) {
        const TPayrollOpening& o = openings[index];
        pit.Opening = true;
        pit.Health += o.Health;
        TPayrollPit11Helper::AddExempt(pit, o.Relief, o.ExemptRevenue, false);
        pit.SocialExempt += o.SocialExempt;
        // The earlier figures are one sum without single payments, so one day decides the age row
        // for all of them.
        const QDate lastDay = OpeningLastDay(o);
        TAgeRow age = TAgeRow::General;
        if (IsYouthReliefAge(person.BirthDate, lastDay))
            age = TAgeRow::Youth;
        else if ((seniorItems || o.Relief == TBillRelief::brSenior) && IsSeniorReliefAge(person, lastDay))
            age = TAgeRow::Senior;
        TPit11Row& row = RowOf(pit, age, false);
        TPit11RowHelper::Add(row, o.Revenue, o.Costs, o.Advance);
        TPit11RowHelper::AddCopyright(row, o.CopyrightRevenue, o.CopyrightCosts);
        (age == TAgeRow::General ? pit.SocialDeductible : pit.SocialYouthSenior) += o.SocialDeducted;
    }
    // The earlier figures bring no contract ids, so a person without counted items gets code 0.
    pit.CostsCode = Pit11CostsCode(contracts, contractIds);
    return pit;
}
