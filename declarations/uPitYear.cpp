#include "declarations/uPitYear.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitStoredData.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QHash>
#include <QDate>
#include <QSet>

bool TPayerPit11Helper::HasCivil(const TPayerPit11& pit)
{
    return !TContractPit11Helper::IsEmpty(pit.Civil);
}

bool TPayerPit11Helper::HasPayroll(const TPayerPit11& pit)
{
    return !TPayrollPit11Helper::IsEmpty(pit.Payroll);
}

TContractPit11 TPayerPit11Helper::Merged(const TPayerPit11& pit)
{
    TContractPit11 m = pit.Civil;
    m.Year = pit.Civil.Year != 0 ? pit.Civil.Year : pit.Payroll.Year;
    m.Person = pit.Person;
    if (!HasPayroll(pit))
        return m;
    const TPayrollPit11& p = pit.Payroll;
    m.Employment = p.Employment;
    m.EmploymentYouth = p.EmploymentYouth;
    m.EmploymentSenior = p.EmploymentSenior;
    m.Maternity = p.Maternity;
    m.MaternityYouth = p.MaternityYouth;
    m.MaternitySenior = p.MaternitySenior;
    TPit11RowHelper::AddRow(m.OtherSources, p.OtherSources);
    m.EmploymentCostsCode = p.CostsCode;
    m.SocialDeductible += p.SocialDeductible;
    m.SocialYouthSenior += p.SocialYouthSenior;
    m.SocialExempt += p.SocialExempt;
    m.Health += p.Health;
    m.ExemptYouthEmployment = p.ExemptYouth;
    m.ExemptOtherEmployment = p.ExemptOther;
    m.ExemptYouthMaternity = p.ExemptYouthMaternity;
    m.ExemptOtherMaternity = p.ExemptOtherMaternity;
    m.ExemptReturn = m.ExemptReturn || p.ExemptReturn;
    m.ExemptFamily = m.ExemptFamily || p.ExemptFamily;
    m.ExemptSenior = m.ExemptSenior || p.ExemptSenior;
    m.EmploymentItemCount = p.ItemCount;
    return m;
}

Currency TPayerPit11Helper::TotalRevenue(const TPayerPit11& pit)
{
    const TContractPit11& c = pit.Civil;
    const TPayrollPit11& p = pit.Payroll;
    return c.SpecificWork.Revenue + c.Mandate.Revenue + c.MandateYouth.Revenue + c.MandateSenior.Revenue +
           c.ExemptYouth + c.ExemptOther + TPayrollPit11Helper::EmploymentTotal(p).Revenue + p.ExemptYouth +
           p.ExemptOther + p.OtherSources.Revenue + p.Maternity.Revenue + p.MaternityYouth.Revenue +
           p.MaternitySenior.Revenue + p.ExemptYouthMaternity + p.ExemptOtherMaternity;
}

Currency TPayerPit11Helper::TotalCosts(const TPayerPit11& pit)
{
    const TContractPit11& c = pit.Civil;
    return c.SpecificWork.Costs + c.Mandate.Costs + c.MandateYouth.Costs + c.MandateSenior.Costs +
           TPayrollPit11Helper::EmploymentTotal(pit.Payroll).Costs;
}

Currency TPayerPit11Helper::TotalAdvance(const TPayerPit11& pit)
{
    return TContractPit11Helper::TotalAdvance(pit.Civil) + TPayrollPit11Helper::TotalAdvance(pit.Payroll);
}

Currency TPayerPit11Helper::TotalSocial(const TPayerPit11& pit)
{
    return pit.Civil.SocialDeductible + pit.Civil.SocialYouthSenior + pit.Civil.SocialExempt +
           pit.Payroll.SocialDeductible + pit.Payroll.SocialYouthSenior + pit.Payroll.SocialExempt;
}

Currency TPayerPit11Helper::TotalHealth(const TPayerPit11& pit)
{
    return pit.Civil.Health + pit.Payroll.Health;
}

namespace {
// The payroll advances and distinct taxpayers of the items by their month of
// payment.
void AddPayrollMonths(TContractYearTax& tax, const TPayrollItems& items, int year)
{
    std::array<QSet<qint32>, 12> persons;
    for (const TPayrollItem& item : items) {
        if (!ItemCountsForYear(item, year))
            continue;
        const size_t m = size_t(item.PaymentDate.month() - 1);
        // The whole advance withheld on the item, benefit and maternity tax included.
        tax.EmploymentAdvances[m] += item.Tax;
        persons[m].insert(item.PersonId);
    }
    for (size_t m = 0; m < 12; ++m)
        tax.EmploymentTaxpayers[m] = int(persons[m].size());
}
}  // namespace

TContractYearTax TPayerDeclarations::PitMonthTable(IPitYearSource& source, qint32 companyId, int year)
{
    TContractYearTax tax = NewContractYearTax(source.Bills(companyId, year), year);
    AddPayrollMonths(tax, source.Items(companyId, year), year);
    return tax;
}

TContractYearTax TPayerDeclarations::PitMonthTable(TPayrollRepository& repository, qint32 companyId, int year)
{
    TPitStoredData source(repository);
    return PitMonthTable(source, companyId, year);
}

TContractYearTax TPayerDeclarations::PitTableOfMonth(TPayrollRepository& repository, qint32 companyId, int year,
                                                     int month)
{
    TPitStoredData source(repository);
    TContractYearTax tax = NewContractYearTax(source.Bills(companyId, year), year);
    if (month >= 1 && month <= 12)
        AddPayrollMonths(tax, TPitStoredData::ReadItems(*repository.Connection(), companyId, year, month), year);
    return tax;
}

namespace {

bool SameMonthOf(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

// The employer's PPK contributions that become revenue in a month of the year
// in which the person has no approved pay to carry them - the last list of a
// leaver, whose contributions reach the institution the month after. They
// are revenue from the employment in the month they are paid (no costs, no
// advance: nothing is paid out from which to withhold it).
struct TPpkRevenue {
    Currency Amount;
    QDate Month;
    // The pay that carried the contributions was under the youth relief.
    bool Youth = false;
};

QHash<qint32, QList<TPpkRevenue>> PpkRevenueWithoutPay(const TPayrollItems& items, const TPayrollItems& yearBefore,
                                                       const TPpkSettingsList& settings, int year)
{
    QHash<qint32, QSet<int>> paidMonths;  // person -> months of the year with approved pay
    for (const TPayrollItem& i : items)
        if (ItemCountsForYear(i, year))
            paidMonths[i.PersonId].insert(i.PaymentDate.month());
    QHash<qint32, QList<TPpkRevenue>> revenue;
    QSet<qint32> seen;
    auto add = [&](const TPayrollItem& i, int paidYear) {
        const Currency amount = TPayrollItemHelper::PpkEmployerTotal(i);
        if (i.PayrollStatus != prsApproved || amount <= Currency() || !i.PaymentDate.isValid() ||
            i.PaymentDate.year() != paidYear || (i.Id != 0 && seen.contains(i.Id)))
            return;
        seen.insert(i.Id);
        const QDate month = PpkIncomeMonth(settings, i.PaymentDate);
        // Revenue in the month of the payment itself is the item's own.
        if (month.year() != year || SameMonthOf(month, i.PaymentDate) ||
            paidMonths.value(i.PersonId).contains(month.month()))
            return;
        revenue[i.PersonId].append({amount, month, i.Relief == TBillRelief::brYouth});
    };
    for (const TPayrollItem& i : yearBefore)
        add(i, year - 1);
    for (const TPayrollItem& i : items)
        add(i, year);
    return revenue;
}

// The leaver's employer PPK is revenue from the employment like the rest of
// his pay: under 26, and where his pay had the youth relief, it is exempt
// within what his year left of the limit; the rest is taxable.
void AddPpkRevenue(IPitYearSource& source, TPayrollPit11& pit, const TContractPit11& civil,
                   const QList<TPpkRevenue>& revenue)
{
    for (const TPpkRevenue& r : revenue) {
        const bool youthAge = IsYouthReliefAge(pit.Person.BirthDate, r.Month);
        Currency exempt;
        if (youthAge && r.Youth) {
            const Currency used = pit.ExemptYouth + pit.ExemptYouthMaternity + civil.ExemptYouth;
            exempt = MinAmount(r.Amount, MaxAmount(Currency(), source.ReliefLimitOn(r.Month) - used));
            TPayrollPit11Helper::AddExempt(pit, TBillRelief::brYouth, exempt, false);
        }
        const Currency taxable = r.Amount - exempt;
        if (taxable > Currency())
            TPit11RowHelper::Add(youthAge ? pit.EmploymentYouth : pit.Employment, taxable, Currency(), Currency());
    }
}

} // namespace

TPayerPit11List TPayerDeclarations::PitYear(IPitYearSource& source, qint32 companyId, int year)
{
    const TContractBills bills = source.Bills(companyId, year);
    const TPayrollItems items = source.Items(companyId, year);
    const QHash<qint32, QList<TPpkRevenue>> ppkRevenue =
        PpkRevenueWithoutPay(items, source.Items(companyId, year - 1), source.PpkSettings(companyId), year);
    const TEmploymentContracts contracts = source.Contracts(companyId);
    const TPayrollOpenings openings = source.Openings(companyId);
    const TContractPersons persons = source.Persons(companyId);

    // Each person's documents once, so that a large company is read in one pass.
    QHash<qint32, TContractBills> billsOf;
    for (const TContractBill& b : bills)
        billsOf[b.PersonId] << b;
    QHash<qint32, TPayrollItems> itemsOf;
    for (const TPayrollItem& i : items)
        itemsOf[i.PersonId] << i;
    QHash<qint32, TEmploymentContracts> contractsOf;
    for (const TEmploymentContract& c : contracts)
        contractsOf[c.PersonId] << c;
    QHash<qint32, TPayrollOpenings> openingsOf;
    for (const TPayrollOpening& o : openings)
        openingsOf[o.PersonId] << o;

    TPayerPit11List list;
    for (const TContractPerson& person : persons) {
        TPayerPit11 pit;
        pit.Person = person;
        pit.Civil = NewContractPit11(person, billsOf.value(person.Id), year);
        // Items whose contract is not the person's keep counting; only their
        // copyright part and costs code need the contract.
        pit.Payroll = NewPayrollPit11(person, itemsOf.value(person.Id), year, contractsOf.value(person.Id),
                                      openingsOf.value(person.Id));
        const auto ppk = ppkRevenue.constFind(person.Id);
        if (ppk != ppkRevenue.constEnd()) {
            pit.Payroll.Year = year;
            pit.Payroll.Person = person;
            AddPpkRevenue(source, pit.Payroll, pit.Civil, *ppk);
        }
        if (TPayerPit11Helper::HasCivil(pit) || TPayerPit11Helper::HasPayroll(pit))
            list << pit;
    }
    return list;
}

TPayerPit11List TPayerDeclarations::PitYear(TPayrollRepository& repository, qint32 companyId, int year)
{
    TPitStoredData source(repository);
    return PitYear(source, companyId, year);
}

TContractPayer PitPayer(IPitYearSource& source, const TCompany& company)
{
    return NewContractPayer(company, source.PayerTaxOfficeCode(company.Id));
}

TContractPayer PitPayer(TPayrollRepository& repository, const TCompany& company)
{
    TPitStoredData source(repository);
    return PitPayer(source, company);
}
