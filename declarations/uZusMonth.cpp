/*
 * Sums approved bills and payroll items into the monthly ZUS reports of insured persons and
 * answers questions about finished months. NewContractZusMonth keeps one report for each person,
 * NewPayrollZusMonth one for each person and insurance code. Both count the month's drafts apart
 * and pass each accepted entry twice through the same adding helper, once for its report and once
 * for the month's totals. The payer's whole month is left to TZusMonthBuilder, which ZusMonth only
 * starts.
 */
#include "declarations/uZusMonth.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uZusMonthSteps.h"
#include "declarations/uZusSource.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"

#include <QSet>
#include <algorithm>

namespace {

// Orders the insurance titles by strength so that AddBill can keep the strongest, independently of
// the enum's own order. A value outside the enum ranks as no insurance.
int TitleRank(TContractInsurance title)
{
    switch (title) {
    case TContractInsurance::ciNone: return 0;
    case TContractInsurance::ciHealthOnly: return 1;
    case TContractInsurance::ciVoluntary: return 2;
    case TContractInsurance::ciObligatory: return 3;
    }
    return 0;
}

TContractPerson PersonOrId(const QHash<qint32, qsizetype>& index, const TContractPersons& persons, qint32 id)
{
    const auto it = index.constFind(id);
    if (it != index.constEnd())
        return persons.at(*it);
    // A person missing from the list still gets a report, identified by number alone, so the
    // contributions are not lost from the month.
    TContractPerson p;
    p.Id = id;
    return p;
}

// Maps an id to its position in the list, so it holds only while that list stays unchanged. If an
// id repeats, the last one wins.
QHash<qint32, qsizetype> PersonIndex(const TContractPersons& persons)
{
    QHash<qint32, qsizetype> index;
    index.reserve(persons.size());
    for (qsizetype i = 0; i < persons.size(); ++i)
        index.insert(persons.at(i).Id, i);
    return index;
}

}  // namespace

void TContractZusReportHelper::AddBill(TContractZusReport& r, const TContractBill& b)
{
    // Title and code change together, and only for a strictly stronger title. Health-only followed
    // by obligatory takes the obligatory code; a voluntary bill after that changes nothing, and
    // among equal titles the first code stays.
    if (TitleRank(b.Insurance) > TitleRank(r.Insurance)) {
        r.Insurance = b.Insurance;
        r.InsuranceCode = b.InsuranceCode;
    }
    r.PensionBase += b.PensionBase;
    r.SocialBase += b.SocialBase;
    r.HealthBase += b.HealthBase;
    r.PensionInsured += b.PensionInsured;
    r.PensionPayer += b.PensionPayer;
    r.DisabilityInsured += b.DisabilityInsured;
    r.DisabilityPayer += b.DisabilityPayer;
    r.Sickness += b.Sickness;
    r.Accident += b.Accident;
    r.LaborFund += b.LaborFund;
    r.Fgsp += b.Fgsp;
    r.Health += b.Health;
    ++r.BillCount;
}

// Adds amounts and the bill count only; the person, title and code of r stay as the caller set
// them.
void TContractZusReportHelper::AddReport(TContractZusReport& r, const TContractZusReport& o)
{
    r.PensionBase += o.PensionBase;
    r.SocialBase += o.SocialBase;
    r.HealthBase += o.HealthBase;
    r.PensionInsured += o.PensionInsured;
    r.PensionPayer += o.PensionPayer;
    r.DisabilityInsured += o.DisabilityInsured;
    r.DisabilityPayer += o.DisabilityPayer;
    r.Sickness += o.Sickness;
    r.Accident += o.Accident;
    r.LaborFund += o.LaborFund;
    r.Fgsp += o.Fgsp;
    r.Health += o.Health;
    r.BillCount += o.BillCount;
}

// Takes the insured's and the payer's shares together. Health, LaborFund and Fgsp are left out
// here and join in Total.
Currency TContractZusReportHelper::SocialTotal(const TContractZusReport& r)
{
    return r.PensionInsured + r.PensionPayer + r.DisabilityInsured + r.DisabilityPayer + r.Sickness + r.Accident;
}

Currency TContractZusReportHelper::Total(const TContractZusReport& r)
{
    return SocialTotal(r) + r.Health + r.LaborFund + r.Fgsp;
}

void TPayrollZusReportHelper::AddItem(TPayrollZusReport& report, const TPayrollItem& i)
{
    TContractZusReport& r = report.Report;
    // Payroll counts as obligatory insurance, and the code is simply overwritten. Within one
    // report the items share a code; in the month's totals the last one would remain, so
    // NewPayrollZusMonth clears it.
    r.Insurance = TContractInsurance::ciObligatory;
    r.InsuranceCode = i.InsuranceCode;
    r.PensionBase += i.PensionBase;
    r.SocialBase += i.SocialBase;
    r.HealthBase += i.HealthBase;
    r.PensionInsured += i.PensionInsured;
    r.PensionPayer += i.PensionPayer;
    r.DisabilityInsured += i.DisabilityInsured;
    r.DisabilityPayer += i.DisabilityPayer;
    r.Sickness += i.Sickness;
    r.Accident += i.Accident;
    r.LaborFund += i.LaborFund;
    r.Fgsp += i.Fgsp;
    // The contribution actually charged, not the full one before the cap.
    r.Health += i.Health;
    ++r.BillCount;
    // The working-time fraction is not a sum: the report carries that of the last item added.
    report.WorkTimeNumerator = i.WorkTimeNumerator;
    report.WorkTimeDenominator = i.WorkTimeDenominator;
}

QString TPayerZusSourceHelper::Caption(TPayerZusSource source)
{
    switch (source) {
    case TPayerZusSource::pzsBills: return QStringLiteral("rachunki");
    case TPayerZusSource::pzsPayroll: return QStringLiteral("lista płac");
    }
    // Reached only by a number cast to the enum that matches neither source.
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznane źródło danych ZUS (%1).").arg(int(source)));
}

// These tests look only at the first four characters, so whatever follows them in the code makes
// no difference.
bool TPayerZusReportHelper::IsMaternity(const TPayerZusReport& r) { return r.Report.InsuranceCode.startsWith(u"1240"); }
bool TPayerZusReportHelper::IsChildcareLeave(const TPayerZusReport& r) { return r.Report.InsuranceCode.startsWith(u"1211"); }
bool TPayerZusReportHelper::IsBudgetFinanced(const TPayerZusReport& r) { return IsMaternity(r) || IsChildcareLeave(r); }

QString TPayerZusReportHelper::SourceCaption(const TPayerZusReport& r)
{
    // The order decides the caption: a line with only the PPK payment comes first, and maternity
    // without payment is tested before maternity in general, which would otherwise hide it. The
    // two sources matter only when none of these applies.
    if (r.PpkOnly)
        return QStringLiteral("tylko wpłata PPK pracodawcy");
    if (IsMaternity(r) && r.MaternityNoPayment)
        return QStringLiteral("zasiłek macierzyński - bez wypłaty w miesiącu (zerowa podstawa)");
    if (IsMaternity(r))
        return QStringLiteral("zasiłek macierzyński (składki z budżetu państwa)");
    if (IsChildcareLeave(r))
        return QStringLiteral("urlop wychowawczy (składki z budżetu państwa)");
    if (r.Sources.Bills && r.Sources.Payroll)
        return QStringLiteral("lista płac i rachunki");
    if (r.Sources.Payroll)
        return QStringLiteral("lista płac");
    return QStringLiteral("rachunki");
}

Currency TPayerZusMonthHelper::BenefitsTotal(const TPayerZusMonth& m)
{
    return m.SicknessBenefits + m.AccidentBenefits + m.ParentalTopUps;
}

int TPayerZusMonthHelper::InsuredCount(const TPayerZusMonth& m)
{
    // A person may have several reports under different codes but is counted once. Two reports for
    // id 7 and a PPK-only line for id 9 give 1.
    QSet<qint32> ids;
    for (const TPayerZusReport& r : m.Reports)
        if (!r.PpkOnly)
            ids.insert(r.Report.Person.Id);
    return int(ids.size());
}

Currency TPayerZusMonthHelper::BudgetTotal(const TPayerZusMonth& m)
{
    Currency t;
    for (const TPayerZusReport& r : m.Reports)
        t += r.PensionBudget + r.DisabilityBudget + r.HealthBudget;
    return t;
}

Currency TPayerZusMonthHelper::PpkEmployerTotal(const TPayerZusMonth& m)
{
    Currency t;
    for (const TPayerZusReport& r : m.Reports)
        t += r.PpkEmployer;
    return t;
}

QDate TPayerZusMonthHelper::DueDate(const TPayerZusMonth& m)
{
    // An impossible year or month gives a null date instead of reaching ZusDueDate.
    if (m.Year < 1 || m.Month < 1 || m.Month > 12)
        return {};
    return ZusDueDate(m.PayerKind, m.Year, m.Month);
}

qsizetype TContractZusReportArrayHelper::IndexOfPerson(const TContractZusReports& list, qint32 personId)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).Person.Id == personId)
            return i;
    return -1;
}

qsizetype TPayrollZusReportArrayHelper::IndexOf(const TPayrollZusReports& list, qint32 personId, const QString& code)
{
    // The code is part of the match because one person can have a separate report for each
    // insurance code.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).Report.Person.Id == personId && list.at(i).Report.InsuranceCode == code)
            return i;
    return -1;
}

qsizetype TPayerZusReportArrayHelper::IndexOf(const TPayerZusReports& list, qint32 personId, const QString& code)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).Report.Person.Id == personId && list.at(i).Report.InsuranceCode == code)
            return i;
    return -1;
}

// Compares by UTF-16 code unit with only a-z folded to capitals, so the order does not depend on
// the system's locale. Polish letters come after Z, and "ł" and "Ł" stay different. If one name
// begins the other, the shorter goes first.
int CompareZusNames(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A bill for specific work carries contributions only when the payer's own
// employee works under it; it is then insured as employment and reported as
// that person's line, so what the bill deducted is also declared.
static bool BillIsReported(const TContractBill& b)
{
    // A mandate passes even without insurance, so that its draft is still counted; callers test
    // the title themselves afterwards.
    if (b.ContractKind == TContractKind::ckMandate)
        return true;
    return b.Insurance != TContractInsurance::ciNone;
}

// Applies the same conditions as NewContractZusMonth apart from the payment month, so the two have
// to change together.
bool ZusMonthReportsBill(const TContractBill& b)
{
    return BillIsReported(b) && b.Status == TContractBillStatus::cbsApproved && b.Insurance != TContractInsurance::ciNone;
}

TContractZusMonth NewContractZusMonth(const TContractPersons& persons, const TContractBills& bills, int year, int month)
{
    TContractZusMonth m;
    m.Year = year;
    m.Month = month;
    const QHash<qint32, qsizetype> index = PersonIndex(persons);
    // Holds positions in m.Reports rather than pointers, because appending may move the reports in
    // memory.
    QHash<qint32, qsizetype> reportOf;
    for (const TContractBill& b : bills) {
        // The payment date decides the month, not the period worked. A bill without a date has
        // year 0 and falls out here.
        if (b.PaymentDate.year() != year || b.PaymentDate.month() != month)
            continue;
        if (!BillIsReported(b))
            continue;
        // Drafts are counted before the insurance test, so a draft mandate without insurance is
        // included in DraftCount.
        if (b.Status != TContractBillStatus::cbsApproved) {
            ++m.DraftCount;
            continue;
        }
        if (b.Insurance == TContractInsurance::ciNone)
            continue;
        auto it = reportOf.constFind(b.PersonId);
        qsizetype at;
        if (it == reportOf.constEnd()) {
            TContractZusReport r;
            r.Person = PersonOrId(index, persons, b.PersonId);
            m.Reports.append(r);
            at = m.Reports.size() - 1;
            reportOf.insert(b.PersonId, at);
        } else {
            at = *it;
        }
        TContractZusReportHelper::AddBill(m.Reports[at], b);
        // The totals follow the same title rule, so they end with the strongest title among the
        // month's bills.
        TContractZusReportHelper::AddBill(m.Totals, b);
    }
    return m;
}

// Gives year and month as one number, 202603 for March 2026. A payment date takes precedence: a
// list for December 2025 paid in January 2026 belongs to 202601, and only an item without a date
// falls back to its own period.
int ZusMonthKey(const TPayrollItem& item)
{
    if (item.PaymentDate.isValid())
        return item.PaymentDate.year() * 100 + item.PaymentDate.month();
    return item.Year * 100 + item.Month;
}

bool ZusMonthHolds(const TPayrollItem& item, int year, int month)
{
    return ZusMonthKey(item) == year * 100 + month;
}

TPayrollZusMonth NewPayrollZusMonth(const TContractPersons& persons, const TPayrollItems& items, int year, int month)
{
    TPayrollZusMonth m;
    m.Year = year;
    m.Month = month;
    const QHash<qint32, qsizetype> index = PersonIndex(persons);
    // Keyed by person and code together, so someone whose items carry two codes in the month gets
    // two reports.
    QHash<QPair<qint32, QString>, qsizetype> reportOf;
    for (const TPayrollItem& i : items) {
        if (!ZusMonthHolds(i, year, month))
            continue;
        if (i.PayrollStatus != prsApproved) {
            ++m.DraftCount;
            continue;
        }
        // An approved item with neither base creates no report and adds nothing to the totals. One
        // non-zero base is enough to keep it.
        if (i.SocialBase.isZero() && i.HealthBase.isZero())
            continue;
        const QPair<qint32, QString> key(i.PersonId, i.InsuranceCode);
        auto it = reportOf.constFind(key);
        qsizetype at;
        if (it == reportOf.constEnd()) {
            TPayrollZusReport r;
            r.Report.Person = PersonOrId(index, persons, i.PersonId);
            r.Report.InsuranceCode = i.InsuranceCode;
            m.Reports.append(r);
            at = m.Reports.size() - 1;
            reportOf.insert(key, at);
        } else {
            at = *it;
        }
        TPayrollZusReportHelper::AddItem(m.Reports[at], i);
        // AddItem expects a payroll report while the totals are a plain one, so they are wrapped
        // with an empty time fraction, added to and copied back; the fraction is discarded.
        TPayrollZusReport totals{m.Totals, 0, 0};
        TPayrollZusReportHelper::AddItem(totals, i);
        m.Totals = totals.Report;
    }
    m.Totals.InsuranceCode.clear();
    return m;
}

Currency TPayerDeclarations::PayerAccidentRate(IZusDataSource& source, qint32 companyId, int year, int month)
{
    // The rate of the lists whose contributions the month declares (those
    // paid in it), else of the lists for the month.
    const TPayrolls payrolls = source.Payrolls(companyId);
    // A rate of zero counts as not given, so the search moves on to the next list and then to the
    // next source. Within a pass the first positive rate in the source's order is returned.
    for (const TPayroll& p : payrolls)
        if (p.PaymentDate.isValid() && p.PaymentDate.year() == year && p.PaymentDate.month() == month
            && p.AccidentRate > Currency())
            return p.AccidentRate;
    for (const TPayroll& p : payrolls)
        if (p.Year == year && p.Month == month && p.AccidentRate > Currency())
            return p.AccidentRate;
    // The last resort is the contract rates valid on the first day of the month; when the source
    // has none, the result is zero.
    if (!source.HasContractRates())
        return {};
    try {
        return source.ContractRatesOn(QDate(year, month, 1)).Accident;
    } catch (const ECivilContractError&) {
        // Only the contract error becomes a zero rate; other exceptions, such as those of the data
        // source, reach the caller.
        return {};
    }
}

TPayerZusMonth TPayerDeclarations::ZusMonth(IZusDataSource& source, qint32 companyId, int year, int month)
{
    // A new builder is made for each call and lasts only until its month is returned.
    TZusMonthBuilder b(source, companyId, year, month);
    return b.Build();
}
