/*
 * Assembles one payer's ZUS month in memory, turning the year's bills and payroll items into
 * sorted RCA lines, RSA entries and totals. Build runs the steps in a fixed order over shared
 * state: FMonthData takes the results, FPaidInMonth holds the approved items paid in the month,
 * and FLinesOf maps a person to the positions of their lines. The line steps come first, because
 * later ones look up or extend what earlier ones appended. Sorting then moves the lines and
 * rebuilds FLinesOf, and the RSA steps take title codes from the sorted lines. Statements and
 * absence days are cached by person, so steps asking about the same person share a read.
 */
#include "declarations/uZusMonthSteps.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollPrepare.h"

#include <QSet>
#include <algorithm>
#include <utility>

TZusMonthBuilder::TZusMonthBuilder(IZusDataSource& source, qint32 companyId, int year, int month)
    : FSource(source), FCompanyId(companyId), FYear(year), FMonth(month)
{
    // Year and month must form a real date, since the bounds used by the later steps derive from
    // it. February 2024 gives 1 to 29 February.
    FFirst = QDate(year, month, 1);
    FLast = QDate(year, month, FFirst.daysInMonth());
}

// Results accumulate in the members and are not cleared here, so a second call on the same builder
// would add to the first one's lines and sums.
TPayerZusMonth TZusMonthBuilder::Build()
{
    FMonthData.Year = FYear;
    FMonthData.Month = FMonth;
    FMonthData.PayerKind = FSource.PayerKind(FCompanyId);
    FPersons = FSource.Persons(FCompanyId);
    FIndex.reserve(FPersons.size());
    for (qsizetype i = 0; i < FPersons.size(); ++i)
        FIndex.insert(FPersons.at(i).Id, i);
    FBills = FSource.YearBills(FCompanyId, FYear);
    FItems = FSource.YearItems(FCompanyId, FYear);
    // FPaidInMonth keeps pointers into FItems, so FItems must not change until the build ends;
    // as_const keeps the loop from detaching the list.
    for (const TPayrollItem& i : std::as_const(FItems))
        if (i.PayrollStatus == prsApproved && InRange(i.PaymentDate))
            FPaidInMonth.push_back(&i);
    // Needs FPaidInMonth, because the lists paid in the month decide how wide the window of
    // absence days is.
    ReadRsaDays();

    MergeLines();
    // Runs while just the bill and payroll lines exist, so the budget-financed lines added next
    // cannot be marked.
    MarkAnnualLimit();
    AddMaternityLines();
    AddMaternityWithoutPayment();
    AddChildcareLeave();
    AddPpk();
    AddFep();
    SortReports();
    SumTotals();
    // Two years are asked for because a list paid in January can hold absence days of the previous
    // December, and the right to pay benefits is judged by the year of the day.
    for (int y : {FYear - 1, FYear})
        FPayerPays.insert(y, FSource.PayerPaysBenefits(FCompanyId, y));
    RsaPaidDays();
    RsaMaternityComponents();
    RsaBreaks();
    FinishRsa();
    return FMonthData;
}

// The person's statements are read from the source once and kept; the date is applied to the
// cached list, so asking for another day costs no new read.
TPersonStatement TZusMonthBuilder::StatementOn(qint32 personId, const QDate& date)
{
    auto it = FStatements.find(personId);
    if (it == FStatements.end())
        it = FStatements.insert(personId, FSource.Statements(personId));
    return TPersonStatementArrayHelper::StatementOn(*it, date);
}

QString TZusMonthBuilder::EmployeeCodeOn(qint32 personId, const QDate& date)
{
    return EmployeeInsuranceCode(StatementOn(personId, date));
}

// The returned reference points into FDays and holds until that cache is next changed; copy the
// days before asking for another person's.
const TAbsenceDays& TZusMonthBuilder::DaysOf(qint32 personId)
{
    auto it = FDays.find(personId);
    if (it == FDays.end())
        it = FDays.insert(personId, FSource.AbsenceDays(personId));
    return *it;
}

TAbsenceDays TZusMonthBuilder::DaysBetween(qint32 personId, const QDate& from, const QDate& to)
{
    // Inside the window already read, a person missing from FDays simply has no absence days, so
    // the answer is empty without a query. Outside the window a missing entry proves nothing and
    // DaysOf asks the source.
    if (FDaysFrom.isValid() && from >= FDaysFrom && to <= FDaysTo && !FDays.contains(personId))
        return {};
    return TAbsenceDayArrayHelper::Between(DaysOf(personId), from, to);
}

void TZusMonthBuilder::ReadRsaDays()
{
    // The month's absence days are those of the list months paid in it (the
    // RSA's paid days) and of the month itself (maternity without payment,
    // the RSA's breaks): one read for every person gives them, instead of
    // every item of every person read for the few with an absence.
    QDate from = FFirst, to = FLast;
    // Widens the window to the list months paid now. Settling March with a February list paid on
    // 10 March gives 1 February to 31 March.
    for (const TPayrollItem* paid : FPaidInMonth) {
        const TPayrollItem& i = *paid;
        if (!InList(i.PersonId))
            continue;
        // An item whose year and month form no date cannot widen the window; its invalid date must
        // not reach min and max.
        const QDate first(i.Year, i.Month, 1);
        if (!first.isValid())
            continue;
        from = std::min(from, first);
        to = std::max(to, QDate(i.Year, i.Month, first.daysInMonth()));
    }
    QList<qint32> persons;
    persons.reserve(FPersons.size());
    for (const TContractPerson& p : FPersons)
        persons.append(p.Id);
    FDays = FSource.AbsenceDaysIn(FCompanyId, persons, from, to);
    FDaysFrom = from;
    FDaysTo = to;
}

// Employer pay always counts as the payer's. A ZUS benefit counts when the payer pays benefits in
// the year of the absence day, not of the payment. RsaPaidDays takes the days this accepts and
// RsaBreaks those it refuses, so both must keep using the same test.
bool TZusMonthBuilder::IsPaidByPayer(const TAbsenceDay& day) const
{
    return day.Pay == apEmployer || (day.Pay == apZus && PayerPays(day.Date.year()));
}

// Searches just the person's own lines and gives the first with exactly this code, or -1. The
// position holds until SortReports reorders the lines.
qsizetype TZusMonthBuilder::ReportIndex(qint32 personId, const QString& code) const
{
    const auto it = FLinesOf.constFind(personId);
    if (it == FLinesOf.constEnd())
        return -1;
    for (qsizetype i : *it)
        if (FMonthData.Reports.at(i).Report.InsuranceCode == code)
            return i;
    return -1;
}

// New lines must be added through here, because a line missing from FLinesOf is invisible to
// ReportIndex and to the RSA title lookup.
qsizetype TZusMonthBuilder::AppendReport(const TPayerZusReport& report)
{
    FMonthData.Reports.append(report);
    const qsizetype at = FMonthData.Reports.size() - 1;
    FLinesOf[report.Report.Person.Id].append(at);
    return at;
}

void TZusMonthBuilder::MergeLines()
{
    const TContractZusMonth contract = NewContractZusMonth(FPersons, FBills, FYear, FMonth);
    const TPayrollZusMonth payroll = NewPayrollZusMonth(FPersons, FItems, FYear, FMonth);
    FMonthData.BillDrafts = contract.DraftCount;
    FMonthData.PayrollDrafts = payroll.DraftCount;
    FMonthData.Reports.reserve(payroll.Reports.size() + contract.Reports.size());
    // Payroll lines go in first so that the bills below have something to join.
    for (const TPayrollZusReport& p : payroll.Reports) {
        TPayerZusReport r;
        r.Report = p.Report;
        r.Sources = TPayerZusSources::Of(TPayerZusSource::pzsPayroll);
        r.WorkTimeNumerator = p.WorkTimeNumerator;
        r.WorkTimeDenominator = p.WorkTimeDenominator;
        AppendReport(r);
    }
    // A bill joins an employee's line only under exactly the employee's code.
    for (const TContractZusReport& c : contract.Reports) {
        const qsizetype at = ReportIndex(c.Person.Id, c.InsuranceCode);
        if (at >= 0) {
            TContractZusReportHelper::AddReport(FMonthData.Reports[at].Report, c);
            FMonthData.Reports[at].Sources.Add(TPayerZusSource::pzsBills);
        } else {
            TPayerZusReport r;
            r.Report = c;
            r.Sources = TPayerZusSources::Of(TPayerZusSource::pzsBills);
            AppendReport(r);
        }
    }
}

// The calculations keep a document's pension base below its social base
// only where the annual limit cut it, counting the limit by the calendar year
// of payment, the year of the month that declares the document. The limit is
// exceeded in the first month of the year that declares a cut document of
// the person: a base reaching the limit exactly is not yet an excess, the
// next pay is. Only the lines holding the cut documents are marked; the
// budget-financed maternity and childcare lines never are.
void TZusMonthBuilder::MarkAnnualLimit()
{
    // Months are compared as year times 100 plus month, so March 2025 is 202503 and a later month
    // of the year is a greater number.
    const int thisMonth = FYear * 100 + FMonth;
    QSet<qint32> reportedEarlier;
    QSet<QPair<qint32, QString>> itemLines;
    QSet<qint32> billLines;
    for (const TPayrollItem& i : std::as_const(FItems)) {
        if (i.PayrollStatus != prsApproved || i.PensionBase >= i.SocialBase)
            continue;
        // ZusMonthKey decides the month, with its fallback for an item without a payment day, so
        // that the mark lands in the month that declares the item. Items of another year or a
        // later month say nothing about this one.
        const int key = ZusMonthKey(i);
        if (key / 100 != FYear || key > thisMonth)
            continue;
        // If July holds the person's first cut item, a run for July has key 202507 equal to
        // thisMonth and marks the line. A run for August finds the same key smaller, puts the
        // person in reportedEarlier and leaves August unmarked.
        if (key < thisMonth)
            reportedEarlier.insert(i.PersonId);
        else
            itemLines.insert({i.PersonId, i.InsuranceCode});
    }
    // Bills and payroll items share reportedEarlier, because the limit belongs to the person: a
    // bill cut in June also stops the mark on a payroll line in July.
    for (const TContractBill& b : FBills) {
        if (!ZusMonthReportsBill(b) || b.PensionBase >= b.SocialBase || b.PaymentDate.year() != FYear
            || b.PaymentDate.month() > FMonth)
            continue;
        if (b.PaymentDate.month() < FMonth)
            reportedEarlier.insert(b.PersonId);
        else
            billLines.insert(b.PersonId);
    }
    // The marks wait until both document kinds are read; an earlier cut found among the bills must
    // still be able to cancel a payroll mark.
    for (const auto& [personId, code] : itemLines)
        if (!reportedEarlier.contains(personId))
            if (const qsizetype at = ReportIndex(personId, code); at >= 0)
                FMonthData.Reports[at].LimitExceeded = true;
    // A person's bills of the month form one line, joined to the payroll line
    // of the same code or on their own.
    for (qint32 personId : billLines)
        if (!reportedEarlier.contains(personId))
            for (qsizetype at : FLinesOf.value(personId))
                if (FMonthData.Reports.at(at).Sources.Bills)
                    FMonthData.Reports[at].LimitExceeded = true;
}

void TZusMonthBuilder::AddMaternityLines()
{
    // The payment date decides here, not the list's month.
    for (const TPayrollItem* paid : FPaidInMonth) {
        const TPayrollItem& i = *paid;
        // Either amount is enough, so an item with just a parental top-up also gets a maternity
        // line.
        if (i.Maternity + i.ParentalTopUp <= Currency() || !InList(i.PersonId))
            continue;
        // The last two digits carry over from the employee's code valid on the payment day: 011012
        // becomes 124012.
        const QString code = QStringLiteral("1240") + EmployeeCodeOn(i.PersonId, i.PaymentDate).mid(4, 2);
        // A person's second maternity item of the month under the same code adds to the first
        // one's line instead of opening another.
        qsizetype at = ReportIndex(i.PersonId, code);
        if (at < 0) {
            TPayerZusReport r;
            r.Report.Person = PersonOf(i.PersonId);
            r.Report.InsuranceCode = code;
            r.Sources = TPayerZusSources::Of(TPayerZusSource::pzsPayroll);
            at = AppendReport(r);
        }
        TPayerZusReport& r = FMonthData.Reports[at];
        // The base goes into the ordinary report and so into Totals, while the contributions go to
        // the budget fields, which stay apart from what the payer and the insured owe.
        r.Report.PensionBase += i.MaternityPensionBase;
        r.PensionBudget += i.MaternityPension;
        r.DisabilityBudget += i.MaternityDisability;
        FMonthData.ParentalTopUps += i.ParentalTopUp;
    }
}

// Gives a maternity line without amounts to a person who has ZUS-paid maternity days in the month
// but no maternity pay declared in it. Has to follow AddMaternityLines, whose lines show who is
// already covered.
void TZusMonthBuilder::AddMaternityWithoutPayment()
{
    if (!FSource.PayerPaysBenefits(FCompanyId, FFirst.year()))
        return;
    QSet<qint32> seen;
    for (const TAbsence& a : MonthAbsences()) {
        if (a.Kind != akMaternity || !AbsenceOverlaps(a, FFirst, FLast) || seen.contains(a.PersonId))
            continue;
        // Marked before the other tests, so several maternity absences of one person are examined
        // once and cannot yield two lines.
        seen.insert(a.PersonId);
        if (!InList(a.PersonId))
            continue;
        QDate lastDay;
        // The days come in date order, so the last match remains; it proves that the month has
        // such a day and is the date on which the title code is read.
        for (const TAbsenceDay& d : DaysBetween(a.PersonId, FFirst, FLast))
            if (d.Kind == akMaternity && d.Pay == apZus)
                lastDay = d.Date;
        if (lastDay.isNull())
            continue;
        bool covered = false;
        for (qsizetype at : FLinesOf.value(a.PersonId))
            if (TPayerZusReportHelper::IsMaternity(FMonthData.Reports.at(at)))
                covered = true;
        // An unapproved item with maternity pay, payable this month, also counts as cover: the
        // line will come from that item once it is approved, and an empty line now would state
        // that nothing is paid.
        for (const TPayrollItem& i : std::as_const(FItems))
            if (i.PersonId == a.PersonId && i.PayrollStatus != prsApproved && i.Maternity > Currency()
                && InRange(i.PaymentDate))
                covered = true;
        if (covered)
            continue;
        TPayerZusReport r;
        r.Report.Person = PersonOf(a.PersonId);
        r.Report.InsuranceCode = QStringLiteral("1240") + EmployeeCodeOn(a.PersonId, lastDay).mid(4, 2);
        r.Sources = TPayerZusSources::Of(TPayerZusSource::pzsPayroll);
        r.MaternityNoPayment = true;
        AppendReport(r);
    }
}

void TZusMonthBuilder::AddChildcareLeave()
{
    if (!FSource.HasPayrollRates())
        return;
    // Both ends count, hence the added one: 1 to 31 March is 30 days apart but 31 days long.
    const int daysOfMonth = int(FFirst.daysTo(FLast)) + 1;
    QSet<qint32> seen;
    for (const TAbsence& a : MonthAbsences()) {
        if (a.Kind != akParentalLeave || !AbsenceOverlaps(a, FFirst, FLast) || seen.contains(a.PersonId))
            continue;
        seen.insert(a.PersonId);
        if (!InList(a.PersonId))
            continue;
        TAbsences kept;
        // Read without a date range, because the leave that runs into this month may have begun
        // long before it.
        for (const TAbsence& x : FSource.Absences(FCompanyId, a.PersonId, QDate(), QDate()))
            if (x.Kind == akParentalLeave)
                kept.append(x);
        int leaveDays = 0;
        QDate chainStart;
        for (const TAbsence& x : kept) {
            if (!AbsenceOverlaps(x, FFirst, FLast))
                continue;
            // Cuts the absence to the month and counts both ends: a leave from 10 March to 30 June
            // gives 10 to 31 March, 22 days.
            const QDate from = std::max(x.DateFrom, FFirst);
            const QDate to = std::min(x.DateTo, FLast);
            leaveDays += int(from.daysTo(to)) + 1;
            if (chainStart.isNull() || x.DateFrom < chainStart)
                chainStart = x.DateFrom;
        }
        // Adjacent absences form one leave: the base belongs to its start.
        for (bool moved = true; moved && !chainStart.isNull();) {
            moved = false;
            for (const TAbsence& x : kept)
                if (x.DateTo == chainStart.addDays(-1)) {
                    chainStart = x.DateFrom;
                    moved = true;
                    break;
                }
        }
        if (leaveDays < 1)
            continue;
        Currency base = FSource.ParentalLeaveBase(a.PersonId, chainStart, FFirst);
        // A partial month takes its share of the base: 22 days of leave in March give 22/31.
        // Multiplying first, in 128 bits, keeps the product from overflowing and leaves a single
        // rounding at the end.
        if (leaveDays < daysOfMonth)
            base = RoundGroszeOfQuotient(PelvoInt128(base.raw()) * leaveDays, daysOfMonth);
        const TPayrollRates rates = FSource.PayrollRatesOn(FFirst);
        // The health base is taken as it stands on the first of the month and is not reduced for a
        // partial month.
        const Currency healthBase = FSource.ChildcareHealthBase(FFirst);
        TPayerZusReport r;
        r.Report.Person = PersonOf(a.PersonId);
        r.Report.InsuranceCode = QStringLiteral("1211") + EmployeeCodeOn(a.PersonId, FLast).mid(4, 2);
        r.Sources = TPayerZusSources::Of(TPayerZusSource::pzsPayroll);
        r.Report.PensionBase = base;
        r.Report.HealthBase = healthBase;
        // The budget bears both shares, the payer's and the insured's, so the rates are added
        // before the percentage is taken and the result is rounded once.
        r.PensionBudget = ApplyPercent(base, rates.PensionPayer + rates.PensionInsured);
        r.DisabilityBudget = ApplyPercent(base, rates.DisabilityPayer + rates.DisabilityInsured);
        r.HealthBudget = ApplyPercent(healthBase, rates.Health);
        AppendReport(r);
    }
}

void TZusMonthBuilder::AddPpk()
{
    // Working copies: January adds documents of the previous year, and adding them to FItems
    // itself would break the pointers in FPaidInMonth.
    TPayrollItems items = FItems;
    TContractBills bills = FBills;
    if (FMonth == 1) {
        // December's payments whose income month is January.
        for (const TPayrollItem& i : FSource.YearItems(FCompanyId, FYear - 1))
            if (i.PaymentDate.year() == FYear - 1 && i.Year != FYear)
                items.append(i);
        for (const TContractBill& b : FSource.YearBills(FCompanyId, FYear - 1))
            if (b.PaymentDate.month() == 12)
                bills.append(b);
    }
    AddPpkEmployerContributions(FSource.PpkEmployerTransfers(FCompanyId, items, bills, FYear, FMonth));
}

// Places each transfer on one line of the person: the line with its exact code, otherwise another
// line that is not budget-financed, otherwise a new line that carries PPK alone. Budget-financed
// lines are passed over throughout.
void TZusMonthBuilder::AddPpkEmployerContributions(const TZusPpkTransfers& transfers)
{
    if (transfers.isEmpty())
        return;
    const TCivilContracts civil = FSource.CivilContracts(FCompanyId);
    const TEmploymentContracts employment = FSource.EmploymentContracts(FCompanyId);
    // A missing end date means the contract is still open; a missing start date means it does not
    // count.
    auto overlaps = [&](const QDate& start, const QDate& end) {
        return !start.isNull() && start <= FLast && (end.isNull() || end >= FFirst);
    };
    for (const TZusPpkTransfer& t : transfers) {
        const TPayerZusSource source = t.FromBill ? TPayerZusSource::pzsBills : TPayerZusSource::pzsPayroll;
        qsizetype target = -1;
        const qsizetype exact = ReportIndex(t.PersonId, t.InsuranceCode);
        if (exact >= 0 && !TPayerZusReportHelper::IsBudgetFinanced(FMonthData.Reports.at(exact))) {
            target = exact;
        } else {
            // The first usable line is the fallback, and a later line replaces it just when that
            // line has the transfer's source and the fallback lacks it. For a transfer from a
            // bill, a payroll line followed by a bill line gives the bill line.
            for (qsizetype at : FLinesOf.value(t.PersonId)) {
                const TPayerZusReport& r = FMonthData.Reports.at(at);
                if (TPayerZusReportHelper::IsBudgetFinanced(r))
                    continue;
                if (target < 0)
                    target = at;
                else if (!FMonthData.Reports.at(target).Sources.Has(source) && r.Sources.Has(source)) {
                    target = at;
                    break;
                }
            }
        }
        if (target < 0) {
            if (!InList(t.PersonId))
                continue;
            bool hasContract = false;
            // The contract must be of the transfer's own kind: a mandate contract that is not
            // cancelled for a bill, an employment contract for payroll, overlapping the month.
            if (t.FromBill) {
                for (const TCivilContract& c : civil)
                    if (c.PersonId == t.PersonId && c.Kind == TContractKind::ckMandate
                        && c.Status != TContractStatus::cstCancelled && overlaps(c.StartDate, c.EndDate))
                        hasContract = true;
            } else {
                for (const TEmploymentContract& c : employment)
                    if (c.PersonId == t.PersonId && overlaps(c.StartDate, c.EndDate))
                        hasContract = true;
            }
            TPayerZusReport r;
            r.Report.Person = PersonOf(t.PersonId);
            r.Sources = TPayerZusSources::Of(source);
            r.PpkOnly = true;
            // Someone still under contract keeps the transfer's own title and working time.
            // Otherwise the title is 3000 with the last two digits kept, so 011012 becomes 300012.
            if (hasContract) {
                r.Report.InsuranceCode = t.InsuranceCode;
                r.WorkTimeNumerator = t.WorkTimeNumerator;
                r.WorkTimeDenominator = t.WorkTimeDenominator;
            } else {
                r.Report.InsuranceCode = QStringLiteral("3000") + t.InsuranceCode.mid(4, 2);
            }
            // The new line is found by the next transfer of the same person, which therefore adds
            // to it instead of creating a second one.
            target = AppendReport(r);
        }
        FMonthData.Reports[target].PpkEmployer += t.Amount;
    }
}

void TZusMonthBuilder::AddFep()
{
    TEmploymentContracts contracts;
    bool contractsRead = false;
    QSet<qint32> persons;
    QStringList positions;
    for (const TPayrollItem& i : std::as_const(FItems)) {
        // Uses ZusMonthHolds rather than FPaidInMonth, so an item without a payment day still
        // counts in its list's month.
        if (i.PayrollStatus != prsApproved || !ZusMonthHolds(i, FYear, FMonth) || i.Fep <= Currency())
            continue;
        FMonthData.Fep += i.Fep;
        persons.insert(i.PersonId);
        // Contracts are read at the first item that has a contribution, so a month without any
        // costs no read.
        if (!contractsRead) {
            contracts = FSource.EmploymentContracts(FCompanyId);
            contractsRead = true;
        }
        for (const TEmploymentContract& c : contracts) {
            if (c.Id != i.ContractId)
                continue;
            // The position is the one in force on the last day of the month. Trimming and ignoring
            // case count "Welder" and "welder " as one position.
            const QString position =
                TEmploymentChangeArrayHelper::TermsOn(FSource.Changes(c.Id), c, FLast).Position.trimmed();
            if (!position.isEmpty() && !positions.contains(position, Qt::CaseInsensitive))
                positions.append(position);
            break;
        }
    }
    FMonthData.FepCount = int(persons.size());
    // When no position is known, the number of persons stands in, so a month with contributions
    // does not report zero positions.
    FMonthData.FepPositions = positions.isEmpty() ? FMonthData.FepCount : int(positions.size());
}

void TZusMonthBuilder::SortReports()
{
    struct TKeyed {
        QString Name;
        qsizetype Index;
    };
    // Sorts small keys instead of whole reports, which also builds each name once. The lines
    // themselves must stay in place while sorting, as the comparison reads their codes by
    // position.
    QList<TKeyed> keys;
    keys.reserve(FMonthData.Reports.size());
    for (qsizetype i = 0; i < FMonthData.Reports.size(); ++i)
        keys.append({TContractPersonHelper::NameLastFirst(FMonthData.Reports.at(i).Report.Person), i});
    std::stable_sort(keys.begin(), keys.end(), [this](const TKeyed& a, const TKeyed& b) {
        const int c = CompareZusNames(a.Name, b.Name);
        if (c != 0)
            return c < 0;
        return FMonthData.Reports.at(a.Index).Report.InsuranceCode < FMonthData.Reports.at(b.Index).Report.InsuranceCode;
    });
    TPayerZusReports sorted;
    sorted.reserve(keys.size());
    // The old positions are void after sorting; without the rebuild the RSA steps would read other
    // persons' title codes.
    FLinesOf.clear();
    for (const TKeyed& k : keys) {
        sorted.append(FMonthData.Reports.at(k.Index));
        FLinesOf[sorted.last().Report.Person.Id].append(sorted.size() - 1);
    }
    FMonthData.Reports = sorted;
}

// Runs after the last step that adds lines, so the budget-financed and PPK-only ones are included.
// Budget contributions and PPK amounts are not fields of the summed report and stay outside
// Totals.
void TZusMonthBuilder::SumTotals()
{
    FMonthData.Totals = TContractZusReport();
    for (const TPayerZusReport& r : FMonthData.Reports)
        TContractZusReportHelper::AddReport(FMonthData.Totals, r.Report);
}

QString TZusMonthBuilder::RsaInsuranceCode(qint32 personId, const QDate& date)
{
    const QList<qsizetype> lines = FLinesOf.value(personId);
    // A person's lines are sorted by code, so going backwards picks the highest employee code:
    // with 011000 and 011012 it is 011012. Without such a line the statement valid on the date
    // decides.
    for (qsizetype k = lines.size() - 1; k >= 0; --k) {
        const QString& code = FMonthData.Reports.at(lines.at(k)).Report.InsuranceCode;
        if (code.startsWith(u"0110"))
            return code;
    }
    return EmployeeCodeOn(personId, date);
}

QString TZusMonthBuilder::RsaKey(qint32 personId, const QString& code, const QDate& dateTo)
{
    return QString::number(personId) + u'|' + code + u'|' + QString::number(dateTo.toJulianDay());
}

// Builds entries out of single days. FRsaEnds finds the entry of the same person and code that
// ended the day before, and the day extends it: 3, 4 and 5 March give one entry of three days,
// while 7 March opens a new one. Days of a person and code must therefore arrive in date order.
void TZusMonthBuilder::AddRsaDay(qint32 personId, const QString& titleCode, const QString& code, const QDate& date,
                                 Currency amount)
{
    if (code.isEmpty())
        return;
    const QString key = RsaKey(personId, code, date.addDays(-1));
    const auto it = FRsaEnds.find(key);
    if (it != FRsaEnds.end()) {
        const qsizetype at = *it;
        // The key contains the end date, so the entry has to be registered again under its new end
        // to be found by the next day.
        FRsaEnds.erase(it);
        // An extended entry keeps the title code of its first day, as the title is not part of the
        // key.
        TPayerRsaEntry& e = FMonthData.Rsa[at];
        e.DateTo = date;
        ++e.Days;
        e.Amount += amount;
        FRsaEnds.insert(RsaKey(personId, code, date), at);
        return;
    }
    TPayerRsaEntry e;
    e.Person = PersonOf(personId);
    e.InsuranceCode = titleCode;
    e.Code = code;
    e.DateFrom = date;
    e.DateTo = date;
    e.Days = 1;
    e.Amount = amount;
    FMonthData.Rsa.append(e);
    FRsaEnds.insert(RsaKey(personId, code, date), FMonthData.Rsa.size() - 1);
}

void TZusMonthBuilder::RsaPaidDays()
{
    // The top-ups of each person's list month paid in the settled month.
    // By person and list month.
    using TPersonMonth = QPair<qint32, QPair<int, int>>;
    // Summed before the days are walked, because a person may have several items for one list
    // month while its days are handled once.
    QHash<TPersonMonth, Currency> topUps;
    for (const TPayrollItem* o : FPaidInMonth)
        topUps[{o->PersonId, {o->Year, o->Month}}] += o->ParentalTopUp;
    QSet<TPersonMonth> done;
    for (const TPayrollItem* paid : FPaidInMonth) {
        const TPayrollItem& i = *paid;
        if (!InList(i.PersonId))
            continue;
        const TPersonMonth combination{i.PersonId, {i.Year, i.Month}};
        // Without this, a second item of the same list month would add the same days and benefits
        // again.
        if (done.contains(combination))
            continue;
        done.insert(combination);
        const QDate from(i.Year, i.Month, 1);
        const QDate to(i.Year, i.Month, from.daysInMonth());
        const QString title = RsaInsuranceCode(i.PersonId, to);
        const Currency topUp = topUps.value(combination);
        bool added329 = false;
        for (const TAbsenceDay& d : DaysBetween(i.PersonId, from, to)) {
            if (!IsPaidByPayer(d))
                continue;
            AddRsaDay(i.PersonId, title, AbsenceDayZusCode(d), d.Date, d.DailyPay);
            // The 329 days are entered with zero amounts, since the top-up is known for the month
            // and not by day; the whole sum is put on one entry below.
            if (topUp > Currency() && d.Kind == akMaternity && d.Pay == apZus
                && MaternityLeaveAllowsOtherTitles(d.MaternityLeave)) {
                AddRsaDay(i.PersonId, title, QStringLiteral("329"), d.Date, Currency());
                added329 = true;
            }
            // Employer-paid sick pay stays on its entry but joins neither benefit sum, as those
            // hold what is paid on behalf of ZUS. A day without a code gets no entry yet still
            // counts here.
            if (d.Pay == apZus) {
                if (IsAccidentInsuranceDay(d))
                    FMonthData.AccidentBenefits += d.DailyPay;
                else
                    FMonthData.SicknessBenefits += d.DailyPay;
            }
        }
        if (added329) {
            // Searching from the end finds the entry most recently opened for this person, so the
            // monthly top-up is counted once even when the days form several entries.
            for (qsizetype k = FMonthData.Rsa.size() - 1; k >= 0; --k) {
                TPayerRsaEntry& e = FMonthData.Rsa[k];
                if (e.Person.Id == i.PersonId && e.Code == u"329") {
                    e.Amount += topUp;
                    break;
                }
            }
        }
    }
}

void TZusMonthBuilder::RsaMaternityComponents()
{
    const auto yearFilter = [this](int year) { return PayerPays(year); };
    for (const TPayrollItem* paid : FPaidInMonth) {
        const TPayrollItem& i = *paid;
        if (!InList(i.PersonId))
            continue;
        for (const TPayComponent& c : i.Components) {
            if (c.Kind != pckMaternity || c.SourceId == 0 || c.Amount.isZero())
                continue;
            const TAbsenceDays days = MaternityTopUpDays(DaysOf(i.PersonId), c.SourceId, yearFilter);
            if (days.isEmpty())
                continue;
            // The component's amount belongs to the whole set of days, so it gets its own entry
            // instead of passing through AddRsaDay day by day. Days counts the days found, not the
            // span between the two dates.
            TPayerRsaEntry e;
            e.Person = PersonOf(i.PersonId);
            e.InsuranceCode = RsaInsuranceCode(i.PersonId, FLast);
            e.Code = QStringLiteral("311");
            e.DateFrom = days.first().Date;
            e.DateTo = days.last().Date;
            e.Days = int(days.size());
            e.Amount = c.Amount;
            FMonthData.Rsa.append(e);
            FRsaEnds.insert(RsaKey(i.PersonId, e.Code, e.DateTo), FMonthData.Rsa.size() - 1);
            FMonthData.SicknessBenefits += c.Amount;
        }
    }
}

// The month's absences of the whole company are read at the first request and shared by the
// maternity, childcare and break steps; person 0 asks for everybody.
const TAbsences& TZusMonthBuilder::MonthAbsences()
{
    if (!FMonthAbsences)
        FMonthAbsences = FSource.Absences(FCompanyId, 0, FFirst, FLast);
    return *FMonthAbsences;
}

// Adds the absence days of the settled month that the payer does not pay, with zero amounts. The
// paid ones are left out, because they are reported in the month that pays their list, by
// RsaPaidDays.
void TZusMonthBuilder::RsaBreaks()
{
    QSet<qint32> seen;
    for (const TAbsence& a : MonthAbsences()) {
        if (seen.contains(a.PersonId))
            continue;
        seen.insert(a.PersonId);
        if (!InList(a.PersonId))
            continue;
        const QString title = RsaInsuranceCode(a.PersonId, FLast);
        for (const TAbsenceDay& d : DaysBetween(a.PersonId, FFirst, FLast)) {
            const QString code = AbsenceDayZusCode(d);
            if (!code.isEmpty() && !IsPaidByPayer(d))
                AddRsaDay(a.PersonId, title, code, d.Date, Currency());
        }
    }
}

// Must stay the last step: the overwritten day counts and the new order leave the positions in
// FRsaEnds unusable for further days.
void TZusMonthBuilder::FinishRsa()
{
    // The sums are rounded here once, after the daily amounts have been added, so roundings of
    // single days do not pile up.
    FMonthData.SicknessBenefits = RoundGrosze(FMonthData.SicknessBenefits);
    FMonthData.AccidentBenefits = RoundGrosze(FMonthData.AccidentBenefits);
    FMonthData.ParentalTopUps = RoundGrosze(FMonthData.ParentalTopUps);
    // An entry with either code and an amount counts as one day however long its dates run;
    // without an amount it keeps its counted days.
    for (TPayerRsaEntry& e : FMonthData.Rsa)
        if ((e.Code == u"321" || e.Code == u"322") && e.Amount > Currency())
            e.Days = 1;
    struct TKeyed {
        QString Name;
        qsizetype Index;
    };
    QList<TKeyed> keys;
    keys.reserve(FMonthData.Rsa.size());
    for (qsizetype i = 0; i < FMonthData.Rsa.size(); ++i)
        keys.append({TContractPersonHelper::NameLastFirst(FMonthData.Rsa.at(i).Person), i});
    std::stable_sort(keys.begin(), keys.end(), [this](const TKeyed& a, const TKeyed& b) {
        const int c = CompareZusNames(a.Name, b.Name);
        if (c != 0)
            return c < 0;
        const TPayerRsaEntry& x = FMonthData.Rsa.at(a.Index);
        const TPayerRsaEntry& y = FMonthData.Rsa.at(b.Index);
        // Namesakes are kept apart by id, so their entries do not mix. Entries of one person
        // starting on the same day stay in the order they were added, thanks to the stable sort.
        if (x.Person.Id != y.Person.Id)
            return x.Person.Id < y.Person.Id;
        return x.DateFrom < y.DateFrom;
    });
    TPayerRsaEntries sorted;
    sorted.reserve(keys.size());
    for (const TKeyed& k : keys)
        sorted.append(FMonthData.Rsa.at(k.Index));
    FMonthData.Rsa = sorted;
}
