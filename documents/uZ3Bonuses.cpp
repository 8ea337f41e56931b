// The quarterly and annual bonuses of the Z-3 certificate and the employee's
// civil-law contracts with the payer on the first day of incapacity.

#include "documents/uZ3Certificate.h"

#include "base/uPrintDocument.h"
#include "domain/uCivilContractHelpers.h"

#include <algorithm>

namespace {

// Months become consecutive whole numbers, so a window across a year end needs plain subtraction:
// December 2023 is 24287 and January 2024 is 24288.
int MonthNumber(const QDate& d) { return d.year() * 12 + d.month() - 1; }

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

}  // namespace

// Appends to c.PeriodicBonuses, so the list must start empty, and c.ReferenceDate and
// c.AfterEmployment must already be set because they decide which bonuses count.
void TZ3Builder::FillPeriodicBonuses(TZ3Certificate& c)
{
    const QDate ref = c.ReferenceDate;
    // Number of the first month of the quarter holding the reference date. For 15 May 2024 it is
    // 24288 + (4 / 3) * 3 = 24291, which is April 2024.
    const int quarterStart = ref.year() * 12 + ((ref.month() - 1) / 3) * 3;
    const TSicknessBaseMonths baseMonths = TSicknessBaseCalc::MonthsFromItems(FItems, FContracts);
    const Currency defaultRate = EmployeeSocialRate(ref);
    for (const TPayrollItem& item : std::as_const(FItems)) {
        if (item.PayrollStatus != prsApproved)
            continue;
        for (const TPayComponent& comp : item.Components) {
            if (comp.BonusPeriod != bnpQuarterly && comp.BonusPeriod != bnpAnnual)
                continue;
            // After employment has ended, a ZUS component counts even without its SicknessBase
            // flag. ForTo must be valid because it places the bonus in time.
            if (!comp.Zus || !(comp.SicknessBase || c.AfterEmployment) || !comp.ForTo.isValid())
                continue;
            const int end = MonthNumber(comp.ForTo);
            // A quarterly bonus must end in the twelve months before the reference quarter: for 15
            // May 2024 that is 24279 to 24290, April 2023 to March 2024. An annual one must end in
            // the preceding calendar year.
            const bool inWindow = comp.BonusPeriod == bnpQuarterly ? end >= quarterStart - 12 && end <= quarterStart - 1
                                                                   : comp.ForTo.year() == ref.year() - 1;
            if (!inWindow)
                continue;
            TZ3PeriodicBonus b;
            b.Period = comp.BonusPeriod;
            b.Year = comp.ForTo.year();
            b.Quarter = comp.BonusPeriod == bnpQuarterly ? (comp.ForTo.month() - 1) / 3 + 1 : 0;
            b.Amount = comp.Amount;
            b.SocialRate = defaultRate;
            // Without ForFrom the start is counted back from the month of ForTo: a three-month
            // period ending on 31 March starts on 1 January.
            const QDate start = comp.ForFrom.isValid()
                                    ? comp.ForFrom
                                    : QDate(comp.ForTo.year(), comp.ForTo.month(), 1)
                                          .addMonths(-(TBonusPeriodHelper::Months(comp.BonusPeriod) - 1));
            for (const TSicknessBaseMonth& m : baseMonths) {
                const int number = m.Year * 12 + m.Month - 1;
                if (number < MonthNumber(start) || number > end)
                    continue;
                b.WorkedDays += m.WorkedDays;
                b.RequiredDays += m.RequiredDays;
                // A month without a positive rate must not erase the one already found; the
                // default stays when no month of the period supplies a rate.
                if (m.SocialRate > Currency())
                    b.SocialRate = m.SocialRate;
            }
            b.Reason = AbsenceSummary(start, comp.ForTo);
            c.PeriodicBonuses << b;
        }
    }
    std::stable_sort(c.PeriodicBonuses.begin(), c.PeriodicBonuses.end(),
                     [](const TZ3PeriodicBonus& a, const TZ3PeriodicBonus& b) {
                         if (a.Period != b.Period)
                             return a.Period == bnpQuarterly;
                         // Quarter is at most 4, so ten times the year keeps the order: 20234 for
                         // the fourth quarter of 2023 sorts before 20241.
                         return a.Year * 10 + a.Quarter < b.Year * 10 + b.Quarter;
                     });
}

// Needs c.IncapacityStart, and c.Months filled beforehand, since income is kept just for the
// months in that table.
void TZ3Builder::FillOtherContracts(TZ3Certificate& c)
{
    const QDate day = c.IncapacityStart;
    QStringList texts;
    for (const TCivilContract& k : FSource->GetCivilContracts(FCompany.Id, FPerson.Id)) {
        if (k.Status == TContractStatus::cstCancelled || k.StartDate > day || (k.EndDate.isValid() && k.EndDate < day))
            continue;
        // The arg overload with several arguments replaces the markers in one pass, so a percent
        // sign in a contract number is not taken for a marker.
        texts << QStringLiteral("%1 (%2) od %3 %4")
                     .arg(k.Number, AsciiLower(TContractKindHelper::Caption(k.Kind)), FormatPrintDate(k.StartDate),
                          k.EndDate.isValid() ? QStringLiteral("do ") + FormatPrintDate(k.EndDate)
                                              : QStringLiteral("bez daty zakończenia"));
    }
    c.OtherContract = !texts.isEmpty();
    c.OtherContractText = texts.join(QStringLiteral("; "));
    if (!c.OtherContract)
        return;
    for (const TContractBill& bill : FSource->GetPersonBills(FCompany.Id, FPerson.Id)) {
        if (bill.Status != TContractBillStatus::cbsApproved || bill.SocialBase <= Currency() || !bill.PaymentDate.isValid())
            continue;
        const int year = bill.PaymentDate.year(), month = bill.PaymentDate.month();
        const bool inTable = std::any_of(c.Months.begin(), c.Months.end(),
                                         [&](const TZ3Month& m) { return m.Year == year && m.Month == month; });
        if (!inTable)
            continue;
        auto it = std::find_if(c.OtherIncome.begin(), c.OtherIncome.end(),
                               [&](const TZ3OtherIncome& o) { return o.Year == year && o.Month == month; });
        if (it == c.OtherIncome.end()) {
            c.OtherIncome << TZ3OtherIncome{year, month, Currency()};
            // Appending can reallocate the list, so the iterator is taken again before it is used.
            it = c.OtherIncome.end() - 1;
        }
        it->Amount += bill.Gross;
    }
    std::stable_sort(c.OtherIncome.begin(), c.OtherIncome.end(), [](const TZ3OtherIncome& a, const TZ3OtherIncome& b) {
        return a.Year * 100 + a.Month < b.Year * 100 + b.Month;
    });
}
