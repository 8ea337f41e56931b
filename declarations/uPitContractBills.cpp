/*
 * Sorts a person's bills into the contract rows of a PIT-11 and sums bill tax by month for the
 * payer's yearly forms. Both builders put each bill through the same year test, so a draft or a
 * bill paid in another year drops out of both alike. The PIT-11 side goes through the bills twice,
 * because the choice of the senior row depends on the year's bills as a whole.
 */
#include "declarations/uPitContractBills.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"

bool IsSeniorReliefAge(const TContractPerson& person, const QDate& date)
{
    if (!person.BirthDate.isValid() || !date.isValid())
        return false;
    const int age = TContractPersonHelper::IsFemale(person) ? 60 : 65;
    // The birthday itself counts: a woman born 10.05.1965 passes from 10.05.2025 on.
    return date >= DateAtAge(person.BirthDate, age);
}

bool BillCountsForYear(const TContractBill& bill, int year)
{
    return bill.Status == TContractBillStatus::cbsApproved && bill.PaymentDate.isValid() &&
           bill.PaymentDate.year() == year;
}

TContractPit11 NewContractPit11(const TContractPerson& person, const TContractBills& bills, int year)
{
    TContractPit11 pit;
    pit.Year = year;
    pit.Person = person;
    bool seniorBills = false;
    // Found before the main pass, so that the order of the bills doesn't change the row a bill
    // lands in.
    for (const TContractBill& b : bills)
        if (BillCountsForYear(b, year) && b.Relief == TBillRelief::brSenior)
            seniorBills = true;
    for (const TContractBill& b : bills) {
        if (!BillCountsForYear(b, year) || b.TaxMode == TContractTaxMode::ctmLumpSum)
            continue;
        ++pit.BillCount;
        // Gross 5000 with PPK income 75 and 2000 exempt leaves 3075 taxable.
        const Currency revenue = b.Gross + b.PpkIncome - b.ExemptRevenue;
        pit.Health += b.Health;
        if (b.ContractKind == TContractKind::ckSpecificWork) {
            TPit11RowHelper::Add(pit.SpecificWork, revenue, b.Costs, b.Tax);
            pit.SocialDeductible += b.DeductedSocial;
            continue;
        }
        if (b.ExemptRevenue > Currency()) {
            switch (b.Relief) {
            case TBillRelief::brYouth: pit.ExemptYouth += b.ExemptRevenue; break;
            case TBillRelief::brReturn: pit.ExemptOther += b.ExemptRevenue; pit.ExemptReturn = true; break;
            case TBillRelief::brFamily: pit.ExemptOther += b.ExemptRevenue; pit.ExemptFamily = true; break;
            case TBillRelief::brSenior: pit.ExemptOther += b.ExemptRevenue; pit.ExemptSenior = true; break;
            case TBillRelief::brNone: break;
            }
            // Contributions not deducted on the bill fall to the exempt part: 400 insured with 300
            // deducted gives 100.
            pit.SocialExempt += TContractBillHelper::SocialInsured(b) - b.DeductedSocial;
        }
        // A wholly exempt bill adds no row; its health, exempt amount and place in the count are
        // already in.
        if (revenue <= Currency())
            continue;
        // Youth is tested first; age alone doesn't open the senior row, some counted bill must
        // carry the senior relief.
        if (IsYouthReliefAge(person.BirthDate, b.PaymentDate)) {
            TPit11RowHelper::Add(pit.MandateYouth, revenue, b.Costs, b.Tax);
            pit.SocialYouthSenior += b.DeductedSocial;
        } else if (seniorBills && IsSeniorReliefAge(person, b.PaymentDate)) {
            TPit11RowHelper::Add(pit.MandateSenior, revenue, b.Costs, b.Tax);
            pit.SocialYouthSenior += b.DeductedSocial;
        } else {
            TPit11RowHelper::Add(pit.Mandate, revenue, b.Costs, b.Tax);
            pit.SocialDeductible += b.DeductedSocial;
        }
    }
    return pit;
}

TContractYearTax NewContractYearTax(const TContractBills& bills, int year)
{
    TContractYearTax tax;
    tax.Year = year;
    for (const TContractBill& b : bills) {
        if (!BillCountsForYear(b, year))
            continue;
        // Months are indexed from 0: a payment in March goes to index 2.
        const size_t m = size_t(b.PaymentDate.month() - 1);
        if (b.TaxMode == TContractTaxMode::ctmAdvance)
            tax.Advances[m] += b.Tax;
        else if (b.TaxMode == TContractTaxMode::ctmLumpSum)
            tax.LumpSum[m] += b.Tax;
    }
    return tax;
}
