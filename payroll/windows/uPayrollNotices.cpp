/*
 * Builds the change notices sent after payroll writes. Each starts from the kinds alone and is
 * then narrowed to persons, list ids and months. Where a part cannot be named, the notice is left
 * wider, so a window reads too much rather than misses a change. NameLists does the narrowing to
 * lists for both persons' writes and status changes, from the drafts as they stand at the call.
 */
#include "payroll/windows/uPayrollNotices.h"

#include "base/uException.h"
#include "base/uLog.h"

namespace {

// The lists and months of the notice: `payroll` (when it has an id) and the
// drafts. A failed read leaves them any, so every window reads its whole load.
void NameLists(TAppDataChange& change, TPayrollRepository* repository, qint32 companyId, const TPayroll& payroll)
{
    try {
        QSet<qint32> lists;
        QSet<QDate> months;
        // The given list may also be among the drafts; the sets below fold the duplicate.
        TPayrolls named = repository->DraftPayrollHeadings(companyId);
        if (payroll.Id != 0)
            named.append(payroll);
        for (const TPayroll& l : named) {
            lists.insert(l.Id);
            AddPayrollMonths(months, l);
        }
        // Assigned after the loop, so an exception while reading cannot leave a half-filled
        // notice.
        change.Payrolls = TAppDataIds::Of(lists);
        change.Months = TAppDataMonths::Of(months);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Odczyt list płac zmienionych zapisem: ") + ExceptionMessage(e));
    }
}

}  // namespace

void AddPayrollMonths(QSet<QDate>& months, const TPayroll& payroll)
{
    // A January list paid on 10 February adds both January and February; an empty TPayroll with no
    // valid month or date adds nothing.
    if (payroll.Year > 0 && payroll.Month >= 1 && payroll.Month <= 12)
        months.insert(QDate(payroll.Year, payroll.Month, 1));
    if (payroll.PaymentDate.isValid())
        months.insert(AppDataMonth(payroll.PaymentDate));
}

TAppDataChange PersonsItemsChanged(TPayrollRepository* repository, qint32 companyId, const QList<qint32>& persons,
                                   TAppDataKinds kinds)
{
    TAppDataChange change = DataChangeOf(kinds);
    // Without persons, or with a zero id among them, the notice keeps its kinds only and is not
    // narrowed.
    if (persons.isEmpty() || persons.contains(0))
        return change;
    change.Persons = TAppDataIds::Of(persons);
    NameLists(change, repository, companyId, TPayroll());
    return change;
}

TAppDataChange AbsencesChanged(TPayrollRepository* repository, qint32 companyId, const QList<TAbsence>& absences)
{
    QList<qint32> persons;
    QSet<QDate> months;
    for (const TAbsence& a : absences) {
        persons.append(a.PersonId);
        // One absence with unusable dates widens the notice for the whole batch.
        if (!a.DateFrom.isValid() || !a.DateTo.isValid() || a.DateTo < a.DateFrom)
            return DataChangeOf({TAppDataKind::adkAbsences, TAppDataKind::adkPayrolls});
        // Steps from month start to month start, so 20 January to 3 March gives three months. The
        // cap counts the months of the whole batch and stops just above Limit, which also bounds
        // an absurdly long absence.
        for (QDate m = AppDataMonth(a.DateFrom); m <= a.DateTo && months.size() <= TAppDataMonths::Limit; m = m.addMonths(1))
            months.insert(m);
    }
    TAppDataChange change =
        PersonsItemsChanged(repository, companyId, persons, {TAppDataKind::adkAbsences, TAppDataKind::adkPayrolls});
    change.Months = change.Months.Joined(TAppDataMonths::Of(months));
    return change;
}

TAppDataChange PayrollStatusChanged(TPayrollRepository* repository, const TPayroll& payroll)
{
    TAppDataChange change = DataChangeOf(TAppDataKind::adkPayrolls);
    if (payroll.Id != 0)
        NameLists(change, repository, payroll.CompanyId, payroll);
    return change;
}
