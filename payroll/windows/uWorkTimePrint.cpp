// The schedule and working-time card printouts.
#include "payroll/windows/uWorkTimePrint.h"

#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollItem.h"

#include <algorithm>

namespace {

// Joins the lines of the multi-line notes and the signature block; all line breaks in both
// printouts come from this constant.
const QString Crlf = QStringLiteral("\r\n");

// The number is added only when the company has one, so an empty Nip leaves no dangling label. The
// final trim removes the leading space that appears when the name is empty but the number is not.
QString EmployerText(const TCompany& company)
{
    QString text = company.Name;
    if (!company.Nip.isEmpty())
        text += QStringLiteral(" NIP ") + company.FormattedNip();
    return text.trimmed();
}

QString FractionOf(const TScheduleSettings& settings)
{
    return FractionText(settings.WorkTimeNumerator, settings.WorkTimeDenominator);
}

// The night start as printed: outside 21:00..23:00 the statutory default.
int PrintNightStart(const TScheduleSettings& settings)
{
    // The bounds are inclusive minutes after midnight: 1260 is 21:00, 1380 is 23:00, and the
    // fallback 1320 is 22:00. A stored 1260 is printed as it is, while 0 or 1400 becomes 1320.
    const int start = settings.NightStartMinute;
    return start < 1260 || start > 1380 ? 1320 : start;
}

// Takes a start and a length, not an end. The sum may pass 1440 when the range crosses midnight:
// 1320 + 480 gives 1800, which TimeOfDayText has to turn into a time of the next day.
QString ClockRange(qint64 start, qint64 length)
{
    return TimeOfDayText(start) + u'-' + TimeOfDayText(start + length);
}

// The night window is eight hours (480 minutes) long wherever it starts, so 1260 gives the range
// 21:00 to 5:00. It goes through PrintNightStart, which keeps the printed window equal to the one
// the schedule's night minutes are counted with.
QString NightWindowText(const TScheduleSettings& settings) { return ClockRange(PrintNightStart(settings), 480); }

// The text ends with the point of the abbreviation. A sentence that closes right after it gets a
// second point, which WorkTimeCardDocument removes at the end of its notes.
QString HoursText(int minutes) { return MinutesHoursText(minutes) + QStringLiteral(" godz."); }

// A zero becomes an empty cell, so that the day rows show figures just where there is something to
// count. The total rows call MinutesHoursText directly and therefore do print their zeros.
QString OptionalHours(int minutes) { return minutes == 0 ? QString() : MinutesHoursText(minutes); }

// Needs a valid date: QDate numbers the days 1 (Monday) to 7 (Sunday), hence the minus one, but
// gives 0 for an invalid date, which would index before the array. A public holiday keeps its day
// name and gets a suffix, so a holiday on Monday reads "pon. (święto)".
QString ShortDayText(const QDate& date)
{
    static const char16_t* const names[] = {u"pon.", u"wt.", u"śr.", u"czw.", u"pt.", u"sob.", u"niedz."};
    QString text = QString::fromUtf16(names[date.dayOfWeek() - 1]);
    if (IsPublicHoliday(date))
        text += QStringLiteral(" (święto)");
    return text;
}

QString PeriodText(const TSettlementPeriod& period)
{
    return QStringLiteral("%1 (%2 - %3)")
        .arg(period.Text(), FormatPrintDate(period.DateFrom), FormatPrintDate(period.DateTo));
}

// Lists the three kinds of day off and leaves out sdkWork: the schedule explains its work symbol
// itself, and the card prints clock times for planned work. A new kind of day off has to be added
// to this list by hand to be explained on both printouts.
QString FreeDayLegend()
{
    QStringList parts;
    for (TScheduleDayKind kind : {sdkFree, sdkSundayHoliday, sdkCompensation})
        parts << TScheduleDayKindHelper::Symbol(kind) + QStringLiteral(" - ") + TScheduleDayKindHelper::Caption(kind);
    return parts.join(QStringLiteral("; "));
}

// Walks the enum by number, so it relies on the absence kinds running from 0 to AbsenceKindCount -
// 1 without gaps. The symbols come from AbsenceCardSymbol, while the captions come from the enum
// helper.
QString AbsenceLegend()
{
    QStringList parts;
    for (int k = 0; k < AbsenceKindCount; ++k)
        parts << AbsenceCardSymbol(TAbsenceKind(k)) + QStringLiteral(" - ") + TAbsenceKindHelper::Caption(TAbsenceKind(k));
    return parts.join(QStringLiteral("; "));
}

// Two lines laid out with plain spaces: dotted lines for the employer and the employee, and the
// captions under them. Changing a run of spaces in one line shifts the captions against the dots.
QString SignatureBlock()
{
    return QString(50, u'.') + QString(20, u' ') + QString(50, u'.') + Crlf + QString(10, u' ') +
           QStringLiteral("podpis pracodawcy") + QString(40, u' ') + QStringLiteral("podpis pracownika");
}

}  // namespace

// Builds one section: the heading pairs, a row per schedule day, a total row and the notes.
// Planned hours, night hours and work days are summed here from the days passed in, so the
// printout follows unsaved edits too.
TPrintDocument WorkScheduleDocument(const TCompany& company, const QString& personName,
                                    const TScheduleSettings& settings, const TSettlementPeriod& period,
                                    const TScheduleDays& days)
{
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Harmonogram czasu pracy"),
        QStringLiteral("%1 - okres rozliczeniowy %2").arg(personName, period.Text()), false);
    // The days are sorted in a copy, because the parameter is const and the code below reads the
    // first and last dates from the ends of the list as well as printing the rows in date order.
    TScheduleDays sorted = days;
    TScheduleDayArrayHelper::SortByDate(sorted);
    QDate first = period.DateFrom, last = period.DateTo;
    // Narrows the norm to the dates the schedule covers, but never beyond the period. With a
    // period of 1 January to 31 March and days starting on 15 January, the norm is counted from 15
    // January to 31 March. Without any days the whole period counts.
    if (!sorted.isEmpty()) {
        first = std::max(period.DateFrom, sorted.first().Date);
        last = std::min(period.DateTo, sorted.last().Date);
    }
    const qint64 norm = WorkTimeNormMinutes(first, last, settings.WorkTimeNumerator, settings.WorkTimeDenominator);
    const int nightStart = PrintNightStart(settings);
    int planned = 0, night = 0, workDays = 0;
    // Only work days add to the sums. The whole night part of a shift is credited to the day it
    // starts on, also when it runs past midnight, which is what the notes tell the reader.
    for (const TScheduleDay& d : sorted)
        if (d.Kind == sdkWork) {
            planned += d.Minutes;
            night += int(NightMinutes(d.Date, d.StartMinute, d.Minutes, nightStart));
            ++workDays;
        }

    TPrintSection section =
        TPrintSection::Make(QStringLiteral("Harmonogram czasu pracy - okres rozliczeniowy ") + period.Text());
    section.AddPair(QStringLiteral("Pracodawca"), EmployerText(company));
    section.AddPair(QStringLiteral("Pracownik"), personName);
    section.AddPair(QStringLiteral("System czasu pracy"), TWorkTimeSystemHelper::Caption(settings.System));
    section.AddPair(QStringLiteral("Okres rozliczeniowy"), PeriodText(period));
    section.AddPair(QStringLiteral("Etat"), FractionOf(settings));
    QString normText = HoursText(int(norm));
    // The dates follow the norm only when it was counted for less than the full period; otherwise
    // the period's own pair already gives them.
    if (first != period.DateFrom || last != period.DateTo)
        normText += QStringLiteral(" (%1 - %2)").arg(FormatPrintDate(first), FormatPrintDate(last));
    section.AddPair(QStringLiteral("Wymiar czasu pracy"), normText);
    section.AddPair(QStringLiteral("Zaplanowany czas pracy"),
                    QStringLiteral("%1, dni pracy: %2").arg(HoursText(planned)).arg(workDays));
    section.AddPair(QStringLiteral("Pora nocna"), NightWindowText(settings));

    // Eight columns; the day rows and the total row below fill them by position, so a column added
    // or moved here needs the same change in both.
    section.AddColumn(QStringLiteral("Data"), 14, paLeft);
    section.AddColumn(QStringLiteral("Dzień"), 10, paLeft);
    section.AddColumn(QStringLiteral("Rodzaj"), 8, paCenter);
    section.AddColumn(QStringLiteral("Od"), 9, paCenter);
    section.AddColumn(QStringLiteral("Do"), 9, paCenter);
    section.AddColumn(QStringLiteral("Godziny"), 9, paRight);
    section.AddColumn(QStringLiteral("W porze nocnej"), 11, paRight);
    section.AddColumn(QStringLiteral("Uwagi"), 30, paLeft);
    for (const TScheduleDay& d : sorted) {
        const bool work = d.Kind == sdkWork;
        // Days other than work keep their date, symbol and notes but leave the time cells empty,
        // so a start or length still held by such a day is not printed. A work day without night
        // hours has an empty night cell.
        section.AddRow({FormatPrintDate(d.Date), ShortDayText(d.Date), TScheduleDayKindHelper::Symbol(d.Kind),
                        work ? TimeOfDayText(d.StartMinute) : QString(),
                        work ? TimeOfDayText(d.StartMinute + d.Minutes) : QString(),
                        work ? MinutesHoursText(d.Minutes) : QString(),
                        work ? OptionalHours(int(NightMinutes(d.Date, d.StartMinute, d.Minutes, nightStart))) : QString(),
                        d.Notes});
    }
    section.AddTotal({QStringLiteral("Razem"), QString(), QString(), QString(), QString(), MinutesHoursText(planned),
                      MinutesHoursText(night), QString()});
    section.Notes = QStringLiteral("Symbole: P - praca (od - do, godziny); ") + FreeDayLegend() +
                    QStringLiteral(". Zmiana nocna jest wpisana w dniu, ") +
                    QStringLiteral("w którym się zaczyna. Pora nocna: ") + NightWindowText(settings) +
                    QStringLiteral(" (art. 151⁷ KP). Godziny w zapisie dziesiętnym ") +
                    QStringLiteral("(7,5 = 7 godz. 30 min).") + Crlf + Crlf +
                    QStringLiteral("Przekazano pracownikowi dnia ................................ (co najmniej "
                                   "tydzień przed rozpoczęciem pracy ") +
                    QStringLiteral("w okresie, którego dotyczy harmonogram - art. 129 § 3 KP).") + Crlf + Crlf + Crlf +
                    SignatureBlock();
    AppendPrintSection(document, section);
    return document;
}

// Lays out a card that was already calculated: apart from w5Work and one subtraction in the
// totals, the figures are taken from the card as they are. The night window in the heading comes
// from the settings, not from the card.
TPrintDocument WorkTimeCardDocument(const TCompany& company, const QString& personName,
                                    const TScheduleSettings& settings, const TWorkTimeCard& card)
{
    const QString month = MonthYearText(card.Year, card.Month);
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Karta ewidencji czasu pracy"),
                                                   QStringLiteral("%1 - %2").arg(personName, month), true);
    TPrintSection section = TPrintSection::Make(QStringLiteral("Karta ewidencji czasu pracy (art. 149 KP) - ") + month);
    section.AddPair(QStringLiteral("Pracodawca"), EmployerText(company));
    section.AddPair(QStringLiteral("Pracownik"), personName);
    section.AddPair(QStringLiteral("Miesiąc"), month);
    section.AddPair(QStringLiteral("System czasu pracy"), TWorkTimeSystemHelper::Caption(settings.System));
    section.AddPair(QStringLiteral("Okres rozliczeniowy"), PeriodText(card.Period));
    section.AddPair(QStringLiteral("Etat"), FractionOf(settings));
    section.AddPair(QStringLiteral("Pora nocna"), NightWindowText(settings));

    section.AddColumn(QStringLiteral("Data"), 10, paLeft);
    section.AddColumn(QStringLiteral("Dzień"), 7, paLeft);
    section.AddColumn(QStringLiteral("Harmonogram"), 11, paCenter);
    section.AddColumn(QStringLiteral("Czas pracy"), 11, paCenter);
    section.AddColumn(QStringLiteral("Przepracowano"), 10, paRight);
    section.AddColumn(QStringLiteral("W porze nocnej"), 8, paRight);
    section.AddColumn(QStringLiteral("Niedziele i święta"), 8, paRight);
    section.AddColumn(QStringLiteral("Nadgodziny 50%"), 8, paRight);
    section.AddColumn(QStringLiteral("Nadgodziny 100%"), 8, paRight);
    section.AddColumn(QStringLiteral("Nieobecność"), 9, paCenter);
    section.AddColumn(QStringLiteral("Godz. nieobecności"), 9, paRight);

    // Minutes worked on days scheduled as sdkFree. Work on Sundays, holidays and compensation days
    // is left out, since the note printed from this sum speaks of the five-day week alone.
    int w5Work = 0;
    for (const TWorkTimeCardDay& d : card.Days) {
        // An empty symbol marks a day outside the employment. Its row has three filled cells and
        // eight blank ones, 3 + 8 = 11, to match the columns, and the skip keeps such a day out of
        // w5Work.
        if (d.Symbol.isEmpty()) {
            QStringList cells = {FormatPrintDate(d.Date), ShortDayText(d.Date), QStringLiteral("poza zatrudnieniem")};
            for (int i = 0; i < 8; ++i)
                cells << QString();
            section.AddRow(cells);
            continue;
        }
        if (d.Scheduled.Kind == sdkFree)
            w5Work += d.WorkedMinutes;
        const QString planned = d.Scheduled.Kind == sdkWork ? ClockRange(d.Scheduled.StartMinute, d.Scheduled.Minutes)
                                                            : TScheduleDayKindHelper::Symbol(d.Scheduled.Kind);
        // Decides between the actual hours and a symbol. A day without work shows its symbol in
        // the hours column, unless it is an absence, whose symbol belongs in the absence column. A
        // day with both work and absence fills both groups of cells.
        const bool worked = d.WorkedMinutes >= 1;
        section.AddRow({FormatPrintDate(d.Date), ShortDayText(d.Date), planned,
                        worked ? ClockRange(d.StartMinute, d.WorkedMinutes) : QString(),
                        worked ? MinutesHoursText(d.WorkedMinutes) : (d.HasAbsence ? QString() : d.Symbol),
                        OptionalHours(d.NightMinutes), OptionalHours(d.SundayHolidayMinutes),
                        OptionalHours(d.Overtime50Minutes), OptionalHours(d.Overtime100Minutes),
                        d.HasAbsence ? d.Symbol : QString(), d.HasAbsence ? OptionalHours(d.AbsenceMinutes) : QString()});
    }
    // Overtime100Minutes includes the weekly overtime, which belongs to no single day, so it is
    // taken out here and gets a total row of its own below. With 600 minutes in all and 240 of
    // them weekly, this row shows 360 and the next one 240.
    section.AddTotal({QStringLiteral("Razem"), QString(), MinutesHoursText(card.ScheduledMinutes), QString(),
                      MinutesHoursText(card.WorkedMinutes), MinutesHoursText(card.NightMinutes),
                      MinutesHoursText(card.SundayHolidayMinutes), MinutesHoursText(card.Overtime50Minutes),
                      MinutesHoursText(card.Overtime100Minutes - card.WeeklyOvertimeMinutes), DaysText(card.AbsenceDays),
                      MinutesHoursText(card.AbsenceMinutes)});
    if (card.WeeklyOvertimeMinutes > 0)
        section.AddTotal({QStringLiteral("Okres ") + card.Period.Text(), QString(),
                          QStringLiteral("Nadgodziny średniotygodniowe"), QString(), QString(), QString(), QString(),
                          QString(), MinutesHoursText(card.WeeklyOvertimeMinutes), QString(), QString()});

    // Weekly overtime exists only once the period is over; until then the card says when it is settled.
    QString weekly;
    // One of three endings for the overtime sentence: the part that comes from the weekly norm, a
    // notice that it is settled later when the period ends in another month, or nothing. The
    // notice opens with its own point because it follows the hours directly.
    if (card.WeeklyOvertimeMinutes > 0)
        weekly = QStringLiteral(" (w tym z przekroczenia przeciętnej tygodniowej normy w okresie rozliczeniowym %1: %2 "
                                "- art. 151¹ § 2 KP)")
                     .arg(card.Period.Text(), HoursText(card.WeeklyOvertimeMinutes));
    else if (card.Period.DateTo.isValid() &&
             (card.Period.DateTo.year() != card.Year || card.Period.DateTo.month() != card.Month))
        weekly = QStringLiteral(". Nadgodziny z przekroczenia przeciętnej tygodniowej normy rozlicza się na koniec "
                                "okresu rozliczeniowego %1")
                     .arg(PeriodText(card.Period));

    QString notes = QStringLiteral("Zestawienie miesiąca") + Crlf;
    // The six texts go in with one call and the number of work days with a second one, which fills
    // the remaining %7.
    notes += QStringLiteral("Wymiar czasu pracy: %1 (art. 130 KP, etat %2); zaplanowano: %3; przepracowano: %4, w tym "
                            "w porze nocnej: %5, w niedziele i święta: %6; dni pracy: %7.")
                 .arg(HoursText(card.NormMinutes), FractionOf(settings), HoursText(card.ScheduledMinutes),
                      HoursText(card.WorkedMinutes), HoursText(card.NightMinutes), HoursText(card.SundayHolidayMinutes))
                 .arg(card.WorkDays) +
             Crlf;
    // Here the 100% figure includes the weekly overtime, unlike the total row, and the ending
    // built above says how much of it that is. The percent signs after 50 and 100 are followed by
    // a colon, so QString::arg does not take them for places to fill.
    notes += QStringLiteral("Nadgodziny z dodatkiem 50%: %1; z dodatkiem 100%: %2%3.")
                 .arg(HoursText(card.Overtime50Minutes), HoursText(card.Overtime100Minutes), weekly) +
             Crlf;
    // Printed only when there was work on such days, so an ordinary month carries no note about
    // time off in return.
    if (w5Work > 0)
        notes += QStringLiteral("Praca w dniach wolnych wynikających z przeciętnie pięciodniowego tygodnia pracy (W5): "
                                "%1 - do 8 godz. na dobę dzień wolny w zamian do końca okresu rozliczeniowego, inaczej "
                                "nadgodziny z przekroczenia przeciętnej tygodniowej normy (art. 151³ KP); ponad 8 godz. "
                                "na dobę - nadgodziny dobowe (art. 129 § 1, art. 151¹ § 1 KP).")
                     .arg(HoursText(w5Work)) +
                 Crlf;
    notes += QStringLiteral("Nieobecności: %1 (%2).").arg(HoursText(card.AbsenceMinutes), DaysText(card.AbsenceDays)) +
             Crlf + Crlf;
    notes += QStringLiteral("Symbole dni wolnych: ") + FreeDayLegend() + u'.' + Crlf;
    notes += QStringLiteral("Symbole nieobecności: ") + AbsenceLegend() + u'.' + Crlf;
    notes += QStringLiteral("Godziny w zapisie dziesiętnym (7,5 = 7 godz. 30 min); zmiana nocna jest wpisana w dniu, "
                            "w którym się zaczyna.") +
             Crlf + Crlf + Crlf + SignatureBlock();
    // Hours end with the abbreviation's point; a sentence's point after it is one too many.
    notes.replace(QStringLiteral("godz.."), QStringLiteral("godz."));
    section.Notes = notes;
    AppendPrintSection(document, section);
    return document;
}
