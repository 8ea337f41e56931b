// The schedule and working-time card printouts: pairs, rows, totals and
// notes built from the data passed in, and both as PDF read back with
// pdftotext.
#include "tests/common/ExternalTool.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uWorkTimePrint.h"
#include "ui/uPrintReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs hand-made schedules and cards through the two document builders and checks what comes out:
// captioned pairs, table rows, totals and the notes text. The first tests need no storage, because
// company, settings, days and card sums are passed in, so the expected hours can be worked out
// from minutes in the test. The last test takes the longer way: a schedule is saved, the card is
// computed from storage, both documents are exported to PDF and the text is read back. Times are
// minutes from midnight and durations are minutes, so 1140 with 720 is a shift from 19:00 to 7:00
// the next day.
TCompany PrintCompany()
{
    TCompany c;
    c.Name = QStringLiteral("Piekarnia Kłos sp. z o.o.");
    c.ShortName = QStringLiteral("Kłos");
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// The default 1320 is 22 * 60, a night starting at 22:00. The parameter lets a test hand in a
// start that the printout must not accept as it stands.
TScheduleSettings Settings(int nightStart = 1320)
{
    TScheduleSettings s = DefaultScheduleSettings();
    s.NightStartMinute = nightStart;
    return s;
}

// Takes the first pair with this caption. A missing caption gives a marker text instead of an
// empty string, so a failed comparison tells a pair that is absent from one printed with no value.
QString PairValue(const TPrintSection& s, const QString& caption)
{
    for (const TPrintPair& p : s.Pairs)
        if (p.Caption == caption)
            return p.Value;
    return QStringLiteral("<brak>");
}

// Finds a row by the printed text of its date, the first cell, so checks do not depend on the
// row's position. The pointer leads into the rows of the section passed in and holds only as long
// as they do; a date without a row gives nullptr.
const TPrintRow* RowOf(const TPrintSection& s, const QDate& date)
{
    for (const TPrintRow& r : s.Rows)
        if (r.Cells.value(0) == FormatPrintDate(date))
            return &r;
    return nullptr;
}

// A card day inside the employment with the symbol the card builder gives.
TWorkTimeCardDay CardDay(const QDate& date, const TScheduleDay& planned, const QString& symbol)
{
    // Only the plan side is filled here. Worked, night and absence minutes stay at their defaults
    // until a test sets them, which lets the plan and the actual work of one day differ.
    TWorkTimeCardDay d;
    d.Date = date;
    d.HasSchedule = true;
    d.Scheduled = planned;
    d.Symbol = symbol;
    return d;
}

// Exports the document and returns its text. Prepare comes first because it hands the report the
// document that ExportToPdf writes. The -layout option keeps cells of one table row on one line of
// text, which the row patterns of the PDF test rely on, and the final "-" sends the text to
// standard output. The PDF itself stays under fileName.
QString PdfText(const TPrintDocument& document, const QString& fileName)
{
    TPrintReport report;
    report.Prepare(document);
    report.ExportToPdf(fileName);
    return TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
}

}  // namespace

TEST(WorkSchedulePrint, PairsRowsTotalsAndNotes)
{
    // A one-month settlement period, so it is March itself, from the 1st to the 31st.
    const TSettlementPeriod march = TSettlementPeriod::Containing(QDate(2025, 3, 1), 1);
    TScheduleDays days;
    // Employment from the 10th; given out of order.
    days << NewFreeScheduleDay(1, QDate(2025, 3, 16), sdkSundayHoliday) << NewWorkScheduleDay(1, QDate(2025, 3, 10), 1140, 720);
    // A free day with a note, to show that the note is printed even when the day has no hours.
    TScheduleDay free = NewFreeScheduleDay(1, QDate(2025, 3, 11), sdkFree);
    free.Notes = QStringLiteral("odbiór za sobotę");
    days << free;
    // Fills the 12th to the 31st and stops when the date reaches April. The 16th is left out
    // because it is already in the list. With the 10th and 11th this makes 22 days, the number of
    // rows expected below.
    for (QDate d(2025, 3, 12); d.month() == 3; d = d.addDays(1))
        if (d != QDate(2025, 3, 16))
            days << NewFreeScheduleDay(1, d, FreeDayKindOn(d));

    // A night start outside 21:00..23:00 prints as the statutory 22:00.
    const TPrintDocument doc = WorkScheduleDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(1400), march, days);
    // Validate answers with the text of a problem, so an empty text means a well-formed document.
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Harmonogram czasu pracy"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Kowalska Anna - okres rozliczeniowy III 2025"));
    EXPECT_FALSE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 1);
    // A reference into doc, which is const and lives to the end of the test.
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Harmonogram czasu pracy - okres rozliczeniowy III 2025"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Pracodawca")), QStringLiteral("Piekarnia Kłos sp. z o.o. NIP 526-025-02-74"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Okres rozliczeniowy")), QStringLiteral("III 2025 (01.03.2025 - 31.03.2025)"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Etat")), QStringLiteral("1/1"));
    // 16 working days from Monday 10 March.
    EXPECT_EQ(PairValue(s, QStringLiteral("Wymiar czasu pracy")), QStringLiteral("128 godz. (10.03.2025 - 31.03.2025)"));
    // 720 minutes are 12 hours on one working day; the other 21 days of the list are free and add
    // neither hours nor days.
    EXPECT_EQ(PairValue(s, QStringLiteral("Zaplanowany czas pracy")), QStringLiteral("12 godz., dni pracy: 1"));
    // The start passed in was 1400, that is 23:20, which lies past 23:00, so the printout falls
    // back to 22:00. The night hours in the rows and totals follow the same fallback.
    EXPECT_EQ(PairValue(s, QStringLiteral("Pora nocna")), QStringLiteral("22:00-6:00"));

    ASSERT_EQ(s.Columns.size(), 8);
    ASSERT_EQ(s.Rows.size(), 22);
    // The 10th was given second but comes first, so rows are ordered by date. The end is 1140 +
    // 720 = 1860 minutes, 31:00 counted from the start of the day, printed as 7:00. The shift
    // covers the whole night from 22:00 to 6:00, hence 8 night hours.
    EXPECT_EQ(s.Rows[0].Cells, QStringList({QStringLiteral("10.03.2025"), QStringLiteral("pon."), QStringLiteral("P"),
                                            QStringLiteral("19:00"), QStringLiteral("7:00"), QStringLiteral("12"),
                                            QStringLiteral("8"), QString()}));
    // A free day leaves start, end, hours and night hours empty instead of printing zeros; its
    // note goes to the last column.
    EXPECT_EQ(s.Rows[1].Cells, QStringList({QStringLiteral("11.03.2025"), QStringLiteral("wt."), QStringLiteral("W5"),
                                            QString(), QString(), QString(), QString(),
                                            QStringLiteral("odbiór za sobotę")}));
    EXPECT_EQ(RowOf(s, QDate(2025, 3, 16))->Cells[2], QStringLiteral("WN"));
    ASSERT_EQ(s.Totals.size(), 1);
    // The sums stand under their own columns, hours in cell 5 and night hours in cell 6, and the
    // cells between are empty so that the row keeps all 8 columns.
    EXPECT_EQ(s.Totals[0].Cells, QStringList({QStringLiteral("Razem"), QString(), QString(), QString(), QString(),
                                              QStringLiteral("12"), QStringLiteral("8"), QString()}));
    // The legend must match to the letter, including the line breaks. The comparison stops after
    // the words on handing the schedule over, and the end of the notes is checked apart.
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral(
        "Symbole: P - praca (od - do, godziny); W5 - Dzień wolny (przeciętnie pięciodniowy tydzień pracy); WN - Niedziela "
        "lub święto - wolne; WS - Dzień wolny za pracę w niedzielę lub święto. Zmiana nocna jest wpisana w dniu, w którym "
        "się zaczyna. Pora nocna: 22:00-6:00 (art. 151⁷ KP). Godziny w zapisie dziesiętnym (7,5 = 7 godz. 30 min).\r\n\r\n"
        "Przekazano pracownikowi dnia")))
        << s.Notes.toStdString();
    // The two signature captions are placed with spaces, 10 before the first and 40 between them,
    // so the spacing is part of the expected text.
    EXPECT_TRUE(s.Notes.endsWith(QString(10, u' ') + QStringLiteral("podpis pracodawcy") + QString(40, u' ') +
                                 QStringLiteral("podpis pracownika")));
}

TEST(WorkSchedulePrint, HolidaysAndAnEmptySchedule)
{
    const TSettlementPeriod april = TSettlementPeriod::Containing(QDate(2025, 4, 1), 1);
    // One day is enough here: the list holds just 21 April, so the first row is that day.
    const TPrintDocument doc = WorkScheduleDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(), april,
                                                    {NewFreeScheduleDay(1, QDate(2025, 4, 21), sdkSundayHoliday)});
    // Easter Monday.
    EXPECT_EQ(doc.Sections[0].Rows[0].Cells[1], QStringLiteral("pon. (święto)"));

    // With no days there is no first day to count the norm from, unlike the March schedule above,
    // whose norm ran from its first day, the 10th. The norm is then that of the whole period:
    // April 2025 has 22 weekdays less Easter Monday, so 21 * 8 = 168 hours.
    const TPrintDocument empty = WorkScheduleDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(), april, {});
    const TPrintSection& s = empty.Sections[0];
    EXPECT_TRUE(s.Rows.isEmpty());
    // The totals row is printed even without rows, with "0" as the sum of hours.
    EXPECT_EQ(s.Totals[0].Cells[5], QStringLiteral("0"));
    // The norm of the whole period, without dates.
    EXPECT_EQ(PairValue(s, QStringLiteral("Wymiar czasu pracy")), QStringLiteral("168 godz."));
}

TEST(WorkTimeCardPrint, MonthInsideAndAtTheEndOfAPeriod)
{
    // February of January-March, no weekly overtime yet.
    TWorkTimeCard card;
    card.Year = 2025;
    card.Month = 2;
    // The settlement period has three months, so the card month lies inside it and is not its last
    // one. That decides how weekly overtime is reported below.
    card.Period = TSettlementPeriod::Containing(QDate(2025, 2, 1), 3);
    const QDate mon(2025, 2, 3), sat(2025, 2, 8), sick(2025, 2, 4), before(2025, 2, 1);
    // Only the date is set, with no schedule and no symbol. This is how a day outside the
    // employment looks to the printout.
    TWorkTimeCardDay out;
    out.Date = before;
    card.Days << out;
    TWorkTimeCardDay worked = CardDay(mon, NewWorkScheduleDay(1, mon, 1140, 720), QStringLiteral("P"));
    // The actual work is given apart from the plan, though here both are 19:00-7:00; the card
    // prints them in neighbouring columns.
    worked.StartMinute = 1140;
    worked.WorkedMinutes = 720;
    worked.NightMinutes = 480;
    card.Days << worked;
    // Planned from 7:00 for 8 hours but absent: the plan stays on the day, the absence brings its
    // own 480 minutes, and no worked minutes are set.
    TWorkTimeCardDay absent = CardDay(sick, NewWorkScheduleDay(1, sick, 420, 480), QStringLiteral("CH"));
    absent.HasAbsence = true;
    absent.AbsenceMinutes = 480;
    card.Days << absent;
    TWorkTimeCardDay w5 = CardDay(sat, NewFreeScheduleDay(1, sat, sdkFree), QStringLiteral("W5"));
    // The order matters for the change made later by index: the Saturday becomes Days[3], after
    // the day outside the employment, the Monday and the sick day.
    card.Days << w5 << CardDay(QDate(2025, 2, 9), NewFreeScheduleDay(1, QDate(2025, 2, 9), sdkSundayHoliday), QStringLiteral("WN"));
    card.NormMinutes = 160 * 60;
    // The sums are set by hand and have to agree with the days above: 1200 planned minutes are 720
    // of the Monday plus 480 of the sick day, while only the 720 were worked.
    card.ScheduledMinutes = 1200;
    card.WorkedMinutes = 720;
    card.NightMinutes = 480;
    card.AbsenceMinutes = 480;
    card.AbsenceDays = 1;
    card.WorkDays = 1;

    TPrintDocument doc = WorkTimeCardDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(), card);
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_TRUE(doc.Landscape);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Kowalska Anna - luty 2025"));
    // Holds for the first document only. doc is assigned again further down, and the later checks
    // take the section from it anew.
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Karta ewidencji czasu pracy (art. 149 KP) - luty 2025"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Okres rozliczeniowy")), QStringLiteral("I-III 2025 (01.01.2025 - 31.03.2025)"));
    ASSERT_EQ(s.Columns.size(), 11);
    // A day outside the employment still gets its date and weekday; the words stand in the plan
    // column and the rest is empty.
    EXPECT_EQ(RowOf(s, before)->Cells, QStringList({QStringLiteral("01.02.2025"), QStringLiteral("sob."),
                                                    QStringLiteral("poza zatrudnieniem"), QString(), QString(), QString(),
                                                    QString(), QString(), QString(), QString(), QString()}));
    // In a day row, hours that do not occur are left empty, here those after the night hours. The
    // totals row differs and prints "0".
    EXPECT_EQ(RowOf(s, mon)->Cells, QStringList({QStringLiteral("03.02.2025"), QStringLiteral("pon."),
                                                 QStringLiteral("19:00-7:00"), QStringLiteral("19:00-7:00"),
                                                 QStringLiteral("12"), QStringLiteral("8"), QString(), QString(), QString(),
                                                 QString(), QString()}));
    // An absence leaves the worked hours empty; the symbol and the 8 hours go to the last two
    // columns.
    EXPECT_EQ(RowOf(s, sick)->Cells[4], QString());
    EXPECT_EQ(RowOf(s, sick)->Cells[9], QStringLiteral("CH"));
    EXPECT_EQ(RowOf(s, sick)->Cells[10], QStringLiteral("8"));
    // On a free day without work the symbol fills both the plan column and the column of worked
    // hours.
    EXPECT_EQ(RowOf(s, sat)->Cells[2], QStringLiteral("W5"));
    EXPECT_EQ(RowOf(s, sat)->Cells[4], QStringLiteral("W5"));
    ASSERT_EQ(s.Totals.size(), 1);
    // Planned 20, worked 12, night 8, and an absence of one day and 8 hours. The absence column
    // counts days in the totals, while in a day row it holds the symbol.
    EXPECT_EQ(s.Totals[0].Cells, QStringList({QStringLiteral("Razem"), QString(), QStringLiteral("20"), QString(),
                                              QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("0"),
                                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1 dzień"),
                                              QStringLiteral("8")}));
    // While the period is still running, the notes say that weekly overtime is settled at its end,
    // and no amount is given for it.
    EXPECT_TRUE(s.Notes.contains(QStringLiteral(
        "Nadgodziny z dodatkiem 50%: 0 godz.; z dodatkiem 100%: 0 godz. Nadgodziny z przekroczenia przeciętnej "
        "tygodniowej normy rozlicza się na koniec okresu rozliczeniowego I-III 2025 (01.01.2025 - 31.03.2025).\r\n")))
        << s.Notes.toStdString();
    EXPECT_TRUE(s.Notes.contains(QStringLiteral("Wymiar czasu pracy: 160 godz. (art. 130 KP, etat 1/1); zaplanowano: 20 "
                                                "godz.; przepracowano: 12 godz., w tym w porze nocnej: 8 godz., w "
                                                "niedziele i święta: 0 godz.; dni pracy: 1.\r\n")));
    EXPECT_TRUE(s.Notes.contains(QStringLiteral("Nieobecności: 8 godz. (1 dzień).\r\n\r\nSymbole dni wolnych: ")));
    // Nobody has worked on the W5 Saturday so far, so the paragraph on such work must be missing.
    // The next step adds the work and expects it.
    EXPECT_FALSE(s.Notes.contains(QStringLiteral("(W5)")));

    // Six hours on the W5 Saturday add the paragraph on such work.
    card.Days[3].WorkedMinutes = 360;
    // 420 is 7:00, so the Saturday work runs to 13:00. The document is a snapshot of the card and
    // has to be built again to show the change.
    card.Days[3].StartMinute = 420;
    doc = WorkTimeCardDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(), card);
    EXPECT_TRUE(doc.Sections[0].Notes.contains(
        QStringLiteral("pięciodniowego tygodnia pracy (W5): 6 godz. - do 8 godz. na dobę dzień wolny")));

    // March ends the period: the weekly part is printed apart.
    card.Month = 3;
    // The 600 minutes with the 100% supplement already include the 480 of weekly overtime set on
    // the next line; they are not to be added together.
    card.Overtime100Minutes = 600;
    card.WeeklyOvertimeMinutes = 480;
    doc = WorkTimeCardDocument(PrintCompany(), QStringLiteral("Kowalska Anna"), Settings(), card);
    const TPrintSection& end = doc.Sections[0];
    // The last month of the period gets a second totals row for the weekly part.
    ASSERT_EQ(end.Totals.size(), 2);
    // The month's own row shows the rest: 600 - 480 = 120 minutes, 2 hours.
    EXPECT_EQ(end.Totals[0].Cells[8], QStringLiteral("2"));
    // The weekly 8 hours stand in the same column as the 100% overtime above them, so the two rows
    // add up to the full 10 hours.
    EXPECT_EQ(end.Totals[1].Cells, QStringList({QStringLiteral("Okres I-III 2025"), QString(),
                                                QStringLiteral("Nadgodziny średniotygodniowe"), QString(), QString(),
                                                QString(), QString(), QString(), QStringLiteral("8"), QString(), QString()}));
    // The notes give the full 10 hours and name the weekly 8 as a part of them, unlike the table,
    // where they are split.
    EXPECT_TRUE(end.Notes.contains(QStringLiteral(
        "z dodatkiem 100%: 10 godz. (w tym z przekroczenia przeciętnej tygodniowej normy w okresie rozliczeniowym I-III "
        "2025: 8 godz. - art. 151¹ § 2 KP).\r\n")))
        << end.Notes.toStdString();
}

// Brings the storage, the company and the employee of the payroll window tests, which the other
// print tests do without.
class WorkTimePdf : public TPayrollWindowTest {};

TEST_F(WorkTimePdf, ScheduleAndCardOfAStoredMonthAsPdf)
{
    // Both checks read the text of the PDF, so the tool is asked for before anything is stored.
    REQUIRE_TOOL("pdftotext");
    Hire("6000");
    TScheduleDays march;
    // Monday to Friday from 19:00 for 8 hours, to 3:00. March 2025 has 21 such days: 21 * 8 = 168
    // hours planned, and 5 hours after 22:00 on each give 105 at night.
    for (QDate d(2025, 3, 1); d.month() == 3; d = d.addDays(1))
        march << (d.dayOfWeek() <= 5 ? NewWorkScheduleDay(Employee, d, 1140, 480)
                                     : NewFreeScheduleDay(Employee, d, FreeDayKindOn(d)));
    Payroll->SaveSchedule(CompanyId, Employee, QDate(2025, 3, 1), QDate(2025, 3, 31), march, QStringLiteral("kadry"));
    TScheduleSettings settings;
    // Both documents print from these settings, so the test stops here if the storage has none for
    // the employee on that day.
    ASSERT_TRUE(Payroll->ScheduleSettingsOn(Employee, QDate(2025, 3, 31), settings));
    // No work records were saved, so the card takes the work from the schedule, and planned and
    // worked hours come out equal.
    const TWorkTimeCard card = Payroll->WorkTimeCard(Employee, 2025, 3);
    // With the variable set, the PDFs are kept in that directory for looking at; otherwise they go
    // to the directory of the test.
    const QString out = qEnvironmentVariable("PELVO_SCREENSHOT_DIR", Dir.path());

    const QString schedule = PdfText(WorkScheduleDocument(Company, QStringLiteral("Kowalska Anna"), settings,
                                                          card.Period, march),
                                     out + QStringLiteral("/harmonogram.pdf"));
    // Long lines may wrap in the PDF, so short pieces of text are looked for instead of whole
    // paragraphs.
    for (const QString& expected :
         {QStringLiteral("Harmonogram czasu pracy - okres rozliczeniowy III 2025"), QStringLiteral("Kowalska Anna"),
          QStringLiteral("W porze"), QStringLiteral("Godziny"), QStringLiteral("168 godz., dni pracy: 21"),
          QStringLiteral("Pora nocna: 22:00-6:00 (art. 151⁷ KP)"), QStringLiteral("podpis pracownika")})
        EXPECT_TRUE(schedule.contains(expected)) << expected.toStdString() << "\n" << schedule.toStdString();

    const QString cardText = PdfText(WorkTimeCardDocument(Company, QStringLiteral("Kowalska Anna"), settings, card),
                                     out + QStringLiteral("/karta.pdf"));
    for (const QString& expected :
         {QStringLiteral("Karta ewidencji czasu pracy (art. 149 KP) - marzec 2025"), QStringLiteral("Przepracowano"),
          QStringLiteral("Zestawienie miesiąca"),
          QStringLiteral("przepracowano: 168 godz., w tym w porze nocnej: 105 godz."),
          QStringLiteral("Symbole nieobecności"), QStringLiteral("podpis pracodawcy")})
        EXPECT_TRUE(cardText.contains(expected)) << expected.toStdString() << "\n" << cardText.toStdString();
    // Rows and totals as laid out: the work of a Monday 19:00-3:00 with 5 night hours.
    static const QRegularExpression monday(QStringLiteral("03\\.03\\.2025 +pon\\. +19:00-3:00 +19:00-3:00 +8 +5\\n"));
    // " +" accepts whatever spacing the layout gives. The line break straight after the last value
    // also proves that nothing is printed behind it. The values are planned, worked and night
    // hours, three zero sums, absence days and absence hours.
    static const QRegularExpression totals(QStringLiteral("Razem +168 +168 +105 +0 +0 +0 +0 dni +0\\n"));
    EXPECT_TRUE(cardText.contains(monday)) << cardText.toStdString();
    EXPECT_TRUE(cardText.contains(totals)) << cardText.toStdString();
    static const QRegularExpression scheduleTotals(QStringLiteral("Razem +168 +105\\n"));
    EXPECT_TRUE(schedule.contains(scheduleTotals)) << schedule.toStdString();
}
