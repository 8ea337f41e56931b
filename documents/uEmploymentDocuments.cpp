/*
 * Works out the notice period of an employment contract and the length of service behind it.
 * NoticePeriod sends probation contracts to ProbationNotice, which goes by the length of the
 * trial; for the others it counts service with ServiceDays and sets the end date with
 * NoticeEndWeeks or NoticeEndMonths. The functions share no state and work only on the records
 * passed in.
 */
#include "documents/uEmploymentDocuments.h"

#include "base/uPrintDocument.h"
#include "domain/uPayrollCalendar.h"

#include <algorithm>

namespace {

// The given day itself does not count. From a Friday, with Saturday and Sunday not working days
// and no holidays, the result is Wednesday.
QDate ThirdWorkingDayAfter(const QDate& day)
{
    int count = 0;
    QDate d = day;
    while (count < 3) {
        d = d.addDays(1);
        if (IsWorkingDay(d))
            ++count;
    }
    return d;
}

TEmploymentNotice ProbationNotice(const TEmploymentContract& contract, const QDate& d)
{
    const QDate start = contract.StartDate;
    // A missing end date makes the trial one day long, which leads to the shortest notice.
    const QDate end = contract.EndDate.isValid() ? contract.EndDate : start;
    TEmploymentNotice n;
    // Both ends count, so the 1st to the 14th is 14 days and still gets 3 working days.
    if (start.daysTo(end) + 1 <= 14) {
        n.Text = QStringLiteral("3 dni robocze");
        n.Basis = QStringLiteral("art. 34 pkt 1 KP");
        // A trial from 1 January reaches three months on 31 March; ending on 30 March it falls to
        // the one-week branch.
        n.EndDate = ThirdWorkingDayAfter(d);
    } else if (end >= start.addMonths(3).addDays(-1)) {
        n.Text = QStringLiteral("2 tygodnie");
        n.Basis = QStringLiteral("art. 34 pkt 3 KP");
        n.EndDate = NoticeEndWeeks(d, 2);
    } else {
        n.Text = QStringLiteral("1 tydzień");
        n.Basis = QStringLiteral("art. 34 pkt 2 KP");
        n.EndDate = NoticeEndWeeks(d, 1);
    }
    n.ServiceText = QStringLiteral("okres próbny %1 - %2").arg(FormatPrintDate(start), FormatPrintDate(end));
    return n;
}

}  // namespace

int ServiceDays(const TEmploymentContracts& contracts, const QDate& date)
{
    // Sorting by start lets one pass count overlapping days once. Contracts of 1-31 January and 15
    // January-10 February give 31 + 10 = 41 days.
    TEmploymentContracts sorted = contracts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TEmploymentContract& a, const TEmploymentContract& b) {
        return a.StartDate < b.StartDate;
    });
    qint64 total = 0;
    QDate last;
    for (const TEmploymentContract& c : sorted) {
        QDate from = c.StartDate;
        if (!from.isValid())
            continue;
        QDate to = date;
        if (c.EndDate.isValid() && c.EndDate < date)
            to = c.EndDate;
        if (last.isValid() && last >= from)
            from = last.addDays(1);
        // A contract starting after the date, or lying wholly inside an earlier one, adds nothing
        // and must not move last back.
        if (to >= from) {
            total += from.daysTo(to) + 1;
            last = to;
        }
    }
    return int(total);
}

QDate FirstStartDate(const TEmploymentContracts& contracts)
{
    QDate first;
    for (const TEmploymentContract& c : contracts)
        if (c.StartDate.isValid() && (!first.isValid() || c.StartDate < first))
            first = c.StartDate;
    return first;
}

QDate NoticeEndWeeks(const QDate& date, int weeks)
{
    // Sunday = 1 ... Saturday = 7.
    const int dayOfWeek = date.dayOfWeek() % 7 + 1;
    // The result is always a Saturday. From a Wednesday (4) with two weeks it is 3 + 14 = 17 days
    // later.
    return date.addDays(7 - dayOfWeek + 7 * weeks);
}

QDate NoticeEndMonths(const QDate& date, int months)
{
    // Starting from the first of the month avoids short-month trouble: 31 January plus one month
    // gives the last day of February.
    const QDate month = QDate(date.year(), date.month(), 1).addMonths(months);
    return QDate(month.year(), month.month(), month.daysInMonth());
}

TEmploymentNotice NoticePeriod(const TEmploymentContract& contract, const TEmploymentContracts& contracts,
                               const QDate& noticeDate)
{
    const QDate d = noticeDate;
    if (contract.Kind == ekProbation)
        return ProbationNotice(contract, d);

    const TEmploymentContracts list = contracts.isEmpty() ? TEmploymentContracts{contract} : contracts;
    const QDate first = FirstStartDate(list);
    TEmploymentNotice result;
    int inForce = -1;
    // Service counts up to the end of the notice, so a longer notice may itself reach the next
    // threshold. Work from 1 January with notice on 20 June starts at two weeks, ends in July past
    // six months, and so becomes one month, ending 31 July.
    for (int pass = 0; pass < 3; ++pass) {
        const QDate counting = pass == 0 ? d : result.EndDate;
        // Adding the days served to the first start leaves out gaps between contracts, yet allows
        // comparison in calendar months.
        const QDate reached = first.addDays(ServiceDays(list, counting));
        const int level = reached >= first.addMonths(36) ? 2 : reached >= first.addMonths(6) ? 1 : 0;
        if (pass > 0 && level <= inForce)
            break;
        inForce = level;
        switch (level) {
        case 0:
            result.Text = QStringLiteral("2 tygodnie");
            result.Basis = QStringLiteral("art. 36 § 1 pkt 1 KP");
            result.EndDate = NoticeEndWeeks(d, 2);
            break;
        case 1:
            result.Text = QStringLiteral("1 miesiąc");
            result.Basis = QStringLiteral("art. 36 § 1 pkt 2 KP");
            result.EndDate = NoticeEndMonths(d, 1);
            break;
        default:
            result.Text = QStringLiteral("3 miesiące");
            result.Basis = QStringLiteral("art. 36 § 1 pkt 3 KP");
            result.EndDate = NoticeEndMonths(d, 3);
            break;
        }
        result.ServiceText = QStringLiteral("zatrudnienie u pracodawcy: %1 dni (od %2)")
                                 .arg(ServiceDays(list, result.EndDate))
                                 .arg(FormatPrintDate(first));
    }
    return result;
}
