// The employment side of a civil-contract bill. The pension base is counted
// by the month of the payroll list, the tax figures by the payment day; an
// item paid on the bill's own day is not "before" it. Enforcement titles are
// taken from bills in bill order, within the limits of protected contracts.
#include "payroll/storage/uPayrollBillHooks.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uPayrollDeductions.h"
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <limits>

namespace {

// Parameter names are written as u literals, while the binding lists take QString.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// A bill not yet stored has id 0, which would sort ahead of the stored ones; the largest qint32
// puts it after the stored bills of its day.
qint32 BillOrderId(const TContractBill& b) { return b.Id == 0 ? std::numeric_limits<qint32>::max() : b.Id; }

// Year and month as one number that sorts like the calendar: 15 March 2024 gives 202403, which is
// above 202312 for a day in December 2023.
int MonthKey(const QDate& d) { return d.year() * 100 + d.month(); }

}  // namespace

bool BillBefore(const TContractBill& earlier, const TContractBill& bill)
{
    // A bill is not before itself. Two unsaved bills, both with id 0, are not before each other
    // either.
    if (earlier.Id == bill.Id)
        return false;
    if (earlier.PaymentDate != bill.PaymentDate)
        return earlier.PaymentDate < bill.PaymentDate;
    // On one payment day, stored bill 5 comes after stored bill 3 and before an unsaved bill,
    // whose order id is the largest qint32.
    return BillOrderId(earlier) < BillOrderId(bill);
}

void TPayrollContractIncome::AddTo(const TContractBill& bill, TContractCalcContext& context)
{
    if (bill.PersonId == 0)
        return;
    TPayrollRepository& r = FRepository;
    TCalcScope scope(r);
    const QDate paid = bill.PaymentDate;
    const int year = paid.year();
    const int key = MonthKey(paid);
    const TPayrollItems items = r.GetPersonItems(bill.PersonId);
    for (const TPayrollItem& i : items) {
        const int itemKey = TPayrollItemHelper::YearMonth(i);
        // The annual pension-base limit counts what is paid in the calendar
        // year; in the month of payment the bill counts before the pay.
        if (i.PaymentDate.isValid() && i.PaymentDate.year() == year && MonthKey(i.PaymentDate) < key)
            context.YearPensionBaseBefore += i.PensionBase + i.MaternityPensionBase;
        if (itemKey == key)
            context.MonthEmploymentBase += i.SocialBase;
        if (i.PaymentDate.year() == year && i.PaymentDate < paid) {
            context.YearCopyrightCostsBefore += i.CopyrightCosts;
            context.YearExemptBefore += i.ExemptRevenue;
            if (SameMonth(i.PaymentDate, paid))
                context.MonthPit2Before += i.Pit2Reduction;
        }
    }
    // Openings of the payment year add to the three year totals only; the monthly figures take
    // nothing from them.
    for (const TPayrollOpening& o : r.PersonOpenings(bill.PersonId))
        if (o.Year == year) {
            context.YearPensionBaseBefore += o.PensionBase;
            context.YearCopyrightCostsBefore += o.CopyrightCosts;
            context.YearExemptBefore += o.ExemptRevenue;
        }

    // A bill without a period is treated as lasting one day, its payment day; one with only a
    // start, as lasting that first day.
    const QDate from = bill.PeriodFrom.isValid() ? bill.PeriodFrom : paid;
    const QDate to = bill.PeriodTo.isValid() ? bill.PeriodTo : from;
    for (const TEmploymentContract& c :
         r.QueryContracts(QStringLiteral("u.id_umowa_wykonawca = :id_osoby"), {{P(u"id_osoby"), bill.PersonId}}))
        if (c.StartDate <= to && (!c.EndDate.isValid() || c.EndDate >= from))
            context.EmployedByPayer = true;

    TContractPerson person;
    // Without the person's record the PPK fields stay as the caller passed them, while the
    // employment figures added above remain.
    if (!r.Persons().FindPerson(bill.PersonId, person))
        return;
    const TPpkRates rates = r.PersonPpkRates(bill.CompanyId, person, paid);
    context.PpkActive = rates.Active;
    context.PpkEmployeeBasic = rates.EmployeeBasic;
    context.PpkEmployeeExtra = rates.EmployeeExtra;
    context.PpkEmployerBasic = rates.EmployerBasic;
    context.PpkEmployerExtra = rates.EmployerExtra;
    context.PpkIncomeSameMonth = r.PpkIncomeSameMonth(bill.CompanyId, paid);

    // The other PPK base goes by payment month with no comparison of days, so an item paid later
    // in the month than the bill counts too.
    for (const TPayrollItem& i : items)
        if (SameMonth(i.PaymentDate, paid))
            context.MonthPpkBaseOther += i.PpkBase;

    // The employer's PPK of approved bills of the month before becomes income
    // with the month's first bill (payroll items carry their own).
    bool first = true;
    Currency previousEmployer;
    const QDate monthBefore = paid.addMonths(-1);
    for (const TContractBill& b : r.PersonBills(bill.PersonId)) {
        // The stored copy of this bill must not add to its own "other" base. An unsaved bill has
        // no stored copy to skip.
        if (bill.Id != 0 && b.Id == bill.Id)
            continue;
        if (SameMonth(b.PaymentDate, paid)) {
            context.MonthPpkBaseOther += b.PpkBase;
            if (BillBefore(b, bill))
                first = false;
        }
        if (b.Status == TContractBillStatus::cbsApproved && SameMonth(b.PaymentDate, monthBefore))
            previousEmployer += b.PpkEmployer + b.PpkEmployerExtra;
    }
    // With approved April bills holding 15.00 of employer's PPK and 5.00 of extra, the first bill
    // of May gets 20.00 of income and a later one of May gets none.
    if (!context.PpkIncomeSameMonth && first)
        context.PpkEmployerIncome = previousEmployer;
}

TBillDeductions TPayrollBillDeductions::Allocate(const TContractBill& bill, const TCivilContract& contract,
                                                 const TContractBills& otherBills)
{
    TBillDeductions result;
    if (bill.PersonId == 0 || bill.Net <= Currency())
        return result;
    TPayrollRepository& r = FRepository;
    TCalcScope scope(r);
    const QDate paid = bill.PaymentDate;
    TDeductionTitles titles;
    for (const TDeductionTitle& t : r.QueryDeductions(QStringLiteral("t.id_umowa_wykonawca = :id_osoby"),
                                                      {{P(u"id_osoby"), bill.PersonId}}, false))
        if (ScopeIncludesContracts(t.Scope) && TDeductionKindHelper::IsEnforcement(t.Kind) &&
            DeductionTitleActiveOn(t, paid))
            titles.append(t);
    if (titles.isEmpty())
        return result;

    // The stored bills, with the caller's newer results where it holds them.
    TContractBills bills = r.PersonBills(bill.PersonId);
    // A held bill replaces the stored one with the same id, so the sums below see its newer
    // deductions. Held bills that are unsaved or not among the stored ones are not added.
    for (TContractBill& stored : bills)
        for (const TContractBill& held : otherBills)
            if (held.Id != 0 && held.Id == stored.Id)
                stored = held;
    TContractBills earlier;
    for (const TContractBill& b : bills)
        if (BillBefore(b, bill))
            earlier.append(b);
    const TPayrollItems items = r.GetPersonItems(bill.PersonId);

    TDeductionRequests requests;
    for (const TDeductionTitle& t : titles) {
        TDeductionRequest request;
        request.Title = t;
        for (const TPayrollItem& i : items) {
            if (!(i.PaymentDate < paid))
                continue;
            // DeductedBefore covers all earlier payments and DeductedInMonth only those of the
            // bill's month: 300 taken in March and 200 on 5 April give 500 and 200 for a bill paid
            // on 20 April.
            const Currency amount = TItemDeductionArrayHelper::TotalOfTitle(i.Deductions, t.Id);
            request.DeductedBefore += amount;
            if (SameMonth(i.PaymentDate, paid))
                request.DeductedInMonth += amount;
        }
        for (const TContractBill& b : earlier) {
            const Currency amount = TBillDeductionArrayHelper::TotalOfTitle(b.Deductions, t.Id);
            request.DeductedBefore += amount;
            if (SameMonth(b.PaymentDate, paid))
                request.DeductedInMonth += amount;
        }
        requests.append(request);
    }

    TDeductionMonth month;
    Currency freeAmount;
    // Only a protected contract needs the month's earlier figures; for any other, month and
    // freeAmount are passed on at their default values.
    if (contract.EnforcementProtected) {
        const TCivilContracts contracts = r.Persons().GetContracts(contract.CompanyId, bill.PersonId, 0);
        for (const TContractBill& b : earlier) {
            if (!SameMonth(b.PaymentDate, paid))
                continue;
            // A bill whose contract is not among those read counts as unprotected and stays out of
            // the month's figures.
            bool isProtected = false;
            for (const TCivilContract& c : contracts)
                if (c.Id == b.ContractId)
                    isProtected = c.EnforcementProtected;
            if (!isProtected)
                continue;
            // The net goes in before deductions because the amounts already taken are passed
            // beside it, summed by kind.
            month.NetBefore += TContractBillHelper::NetBeforeDeductions(b);
            for (const TBillDeduction& d : b.Deductions)
                month.Deducted[int(TDeductionKindHelper::FromCode(d.KindCode))] += d.Amount;
        }
        freeAmount = r.ContractFreeAmount(bill.PersonId, paid);
    }
    for (const TItemDeduction& d :
         AllocateBillDeductions(bill.Net, contract.EnforcementProtected, month, freeAmount, requests))
        result.append({d.TitleId, TDeductionKindHelper::Code(d.Kind), d.Amount, d.Description});
    return result;
}
