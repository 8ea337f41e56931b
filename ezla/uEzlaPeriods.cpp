/*
 * Works out day by day or record by record how a sickness period meets contracts, annual leaves,
 * stored absences and approved payroll lists. Nothing here reads or writes storage: results come
 * back through return values and reference parameters, and refusals come back as a false result
 * with a text for the user. The planner clips a period first, and only then asks for the free
 * days, the leave interruptions and the payroll lists of what remains.
 */
#include "ezla/uEzlaImport.h"

#include "base/uDateTexts.h"

#include <QLocale>

namespace {

QString Day(const QDate& date) { return FormatAppDate(date); }
// Used in the notes that are stored with an absence; texts shown only in the import row use Day
// instead.
QString IsoDay(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Hours with at most two decimals and no trailing zeros ("0.##"), in the
// user's decimal separator.
QString HoursText(const Currency& hours)
{
    // Rounds to hundredths in whole numbers, so no floating point error can show: 7.5 hours give
    // 750, then whole 7 and fraction 50, which ends as "7", separator, "5".
    const qint64 hundredths = RoundHalfAwayFromZero(hours.raw(), 100) / 100;
    const qint64 whole = hundredths / 100;
    qint64 fraction = qAbs(hundredths % 100);
    // Minus half an hour has a whole part of 0, which prints without a sign, so the sign is added
    // here.
    QString text = (hundredths < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (fraction == 0)
        return text;
    // Padding to two digits keeps 5 hundredths as "05"; without it they would read as five tenths.
    QString decimals = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    if (decimals.endsWith(u'0'))
        decimals.chop(1);
    return text + QLocale().decimalPoint() + decimals;
}

}  // namespace

bool ClipEzlaPeriodToContracts(const TEmploymentContracts& contracts, qint32 personId, QDate& from, QDate& to,
                               QString& note, QString& error)
{
    note.clear();
    error.clear();
    QDate first, last;
    bool gap = false;
    // An invalid date at either end gives no pass of the loop, so the call ends in the "outside
    // the contracts" error.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        bool covered = false;
        for (const TEmploymentContract& contract : contracts)
            if (contract.PersonId == personId && TEmploymentContractHelper::ActiveOn(contract, d)) {
                covered = true;
                break;
            }
        if (!covered)
            continue;
        // Only covered days move last, so contracts to the 10th and from the 15th show a gap on
        // the 15th (10 < 14), while one starting on the 11th does not.
        if (last.isValid() && last < d.addDays(-1))
            gap = true;
        if (!first.isValid())
            first = d;
        last = d;
    }
    if (!first.isValid()) {
        error = QStringLiteral("zwolnienie %1 - %2 poza okresem umowy o pracę pracownika").arg(Day(from), Day(to));
        return false;
    }
    if (gap) {
        error = QStringLiteral(
            "zwolnienie obejmuje dni między umowami o pracę - wpisz nieobecności osobno dla każdej umowy");
        return false;
    }
    QStringList notes;
    if (first > from)
        notes.append(QStringLiteral("dni %1 - %2 przed umową o pracę pominięte").arg(Day(from), Day(first.addDays(-1))));
    if (to > last)
        notes.append(
            QStringLiteral("dni %1 - %2 po zakończeniu umowy o pracę pominięte (zasiłek po ustaniu zatrudnienia "
                           "wypłaca ZUS)")
                .arg(Day(last.addDays(1)), Day(to)));
    note = notes.join(QStringLiteral("; "));
    // The caller's dates change only on success; after a refusal they still hold the period asked
    // for.
    from = first;
    to = last;
    return true;
}

TDayRanges EzlaFreeDayRanges(const TAbsences& absences, const QDate& from, const QDate& to)
{
    TDayRanges ranges;
    if (!from.isValid() || !to.isValid() || to < from)
        return ranges;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        bool onLeave = false;
        for (const TAbsence& a : absences)
            if (IsAnnualLeaveKind(a.Kind) && AbsenceOverlaps(a, d, d)) {
                onLeave = true;
                break;
            }
        if (onLeave)
            continue;
        // A free day right after the last run extends it, otherwise it opens a new one: 1-10 with
        // leave on 4-6 gives 1-3 and 7-10.
        if (!ranges.isEmpty() && ranges.last().DateTo == d.addDays(-1))
            ranges.last().DateTo = d;
        else
            ranges.append({d, d});
    }
    return ranges;
}

void InterruptEzlaLeave(const TAbsence& leave, const QDate& from, const QDate& to, const TAbsenceDays& days,
                        TAbsences& changes, TAbsences& deletions, TAbsences& before, QStringList& notes)
{
    int dayCount = 0;
    Currency hours;
    // Days of the leave without hours are passed over, so the count holds only days that used up
    // leave.
    for (const TAbsenceDay& day : days)
        if (day.AbsenceId == leave.Id && day.Date >= from && day.Date <= to && day.Hours > Currency()) {
            ++dayCount;
            hours += day.Hours;
        }
    const QString hourText = HoursText(hours);
    const QString leaveNote =
        QStringLiteral("urlop przerwany zwolnieniem lekarskim %1 - %2 (art. 166 KP): %3 dni (%4 godz.) do udzielenia "
                       "w innym terminie")
            .arg(IsoDay(from), IsoDay(to))
            .arg(dayCount)
            .arg(hourText);
    const bool startsBefore = leave.DateFrom < from;
    const bool endsAfter = leave.DateTo > to;
    before.append(leave);
    QString remainder;
    if (startsBefore || endsAfter) {
        // The copy keeps the leave's id and version, so it stands for a change of the stored
        // record. A leave of 1-20 with sickness 8-12 leaves 1-7 here and 13-20 as the second part.
        TAbsence first = leave;
        if (startsBefore)
            first.DateTo = from.addDays(-1);
        else
            first.DateFrom = to.addDays(1);
        first.Notes = AppendEzlaNote(first.Notes, leaveNote);
        changes.append(first);
        remainder = QStringLiteral("zostaje %1 - %2").arg(Day(first.DateFrom), Day(first.DateTo));
        if (startsBefore && endsAfter) {
            TAbsence second = leave;
            second.Id = 0;
            second.Version = 0;
            second.DateFrom = to.addDays(1);
            second.DateTo = leave.DateTo;
            // Starts from the leave's own notes, not those of the first part, so the number of
            // days to grant again is written once.
            second.Notes = AppendEzlaNote(
                leave.Notes, QStringLiteral("część urlopu po zwolnieniu lekarskim %1 - %2 (art. 166 KP)")
                                 .arg(IsoDay(from), IsoDay(to)));
            changes.append(second);
            remainder += QStringLiteral(" i %1 - %2").arg(Day(second.DateFrom), Day(second.DateTo));
        }
    } else {
        deletions.append(leave);
        remainder = QStringLiteral("usunięty (w całości w okresie zwolnienia)");
    }
    notes.append(QStringLiteral("przerwanie urlopu (art. 166 KP): %1 %2 - %3 %4; %5 dni (%6 godz.) wraca do puli "
                                "urlopu")
                     .arg(TAbsenceKindHelper::Caption(leave.Kind), Day(leave.DateFrom), Day(leave.DateTo), remainder)
                     .arg(dayCount)
                     .arg(hourText));
}

bool ShortenEzlaAbsences(const TAbsences& absences, const QDate& newLastDay, TAbsence& result, QString& error)
{
    error.clear();
    // Checked before any cutting: a part that starts after the new last day could not be
    // shortened, only deleted.
    for (const TAbsence& a : absences)
        if (a.DateFrom > newLastDay) {
            error = QStringLiteral("zwolnienie zapisane w kilku nieobecnościach (kod C) - skróć je ręcznie");
            return false;
        }
    for (const TAbsence& a : absences)
        if (a.DateFrom <= newLastDay && a.DateTo > newLastDay) {
            result = a;
            result.DateTo = newLastDay;
            return true;
        }
    error = QStringLiteral("brak dni do skrócenia");
    return false;
}

QString ApprovedEzlaPayrolls(const TPayrollItems& items, const QDate& from, const QDate& to)
{
    QStringList numbers;
    for (const TPayrollItem& item : items)
        if (item.PayrollStatus == prsApproved && item.PeriodFrom.isValid() && item.PeriodFrom <= to &&
            item.PeriodTo >= from && !numbers.contains(item.PayrollNumber))
            numbers.append(item.PayrollNumber);
    return numbers.join(QStringLiteral(", "));
}

QString AppendEzlaNote(const QString& notes, const QString& note)
{
    const QString old = notes.trimmed();
    const QString result = old.isEmpty() ? note : old + QStringLiteral("; ") + note;
    // The cut falls at the end, so the older text is kept first.
    return result.left(500);
}
