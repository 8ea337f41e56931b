/*
 * Exercises the checker that reads one person's schedule for a settlement period and returns
 * findings, errors or warnings, on shift length, rest, days off, Sundays and the norm of hours.
 * Most tests take a month that yields no finding, overwrite a few days through the helpers, run
 * the check and turn the findings into text lines. Tables compare the complete text, so an extra,
 * missing or reordered finding fails as well; tests aimed at one rule filter the lines first,
 * because a changed day often breaks the norm too. Entries from before the period go in as a
 * separate list that gives context. The last two tests call the night-worker and rest-gap
 * calculations directly.
 */
#include "domain/uScheduleRule.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Fixed for the whole file: the expected texts, the norm of 160 hours and the weeks counted from
// Thursday 1 May depend on this month.
const TSettlementPeriod May2025 = TSettlementPeriod::Containing(QDate(2025, 5, 1), 1);

TScheduleSettings Settings(TWorkTimeSystem system = wtsBasic)
{
    TScheduleSettings s = DefaultScheduleSettings();
    s.System = system;
    return s;
}

// May 2025 filled Monday to Friday 7:00-15:00 and trimmed to its norm of 160
// hours (16 May freed): a schedule without any finding.
TScheduleDays MayFill()
{
    // Person 1 here matches the entries that Work and Free create, so an altered schedule still
    // belongs to one person.
    TScheduleDays days;
    ScheduleFromPattern(days, Settings(), May2025, BuiltInSchedulePatterns().at(0), 0, 1, QDate(), QDate());
    return days;
}

// Replaces the first entry of the date in place, so that the day keeps a single entry; a date not
// in the list is appended at the end. Starting from an empty list, repeated calls build a schedule
// from scratch, and a date outside May adds an entry beyond the period.
void Work(TScheduleDays& days, const QDate& date, int startMinute, int minutes)
{
    for (TScheduleDay& d : days)
        if (d.Date == date) {
            d = NewWorkScheduleDay(1, date, startMinute, minutes);
            return;
        }
    days.append(NewWorkScheduleDay(1, date, startMinute, minutes));
}

// Works as Work does, but the caller chooses the kind, and the kind matters: only sdkCompensation
// counts as a day off in exchange, while sdkFree merely lowers the hours and adds a free day.
void Free(TScheduleDays& days, const QDate& date, TScheduleDayKind kind)
{
    for (TScheduleDay& d : days)
        if (d.Date == date) {
            d = NewFreeScheduleDay(1, date, kind);
            return;
        }
    days.append(NewFreeScheduleDay(1, date, kind));
}

// "E 05.05.2025 text", "W - text" for a finding on the whole period.
QStringList Findings(const TScheduleProblems& problems)
{
    // OnDay relies on this layout: one severity letter, a space, then the date in ten characters.
    // Whatever is not an error is shown as W.
    QStringList out;
    for (const TScheduleProblem& p : problems)
        out << QStringLiteral("%1 %2 %3")
                   .arg(p.Severity == spsError ? QStringLiteral("E") : QStringLiteral("W"),
                        p.Date.isValid() ? p.Date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-"),
                        p.Text);
    return out;
}

// Decodes as UTF-8 because the expected texts hold Polish letters and section signs, which a
// Latin-1 conversion would garble.
QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// Reads the ten characters after the severity letter and the space. Findings on the whole period
// have a dash there and so never match a date.
QStringList OnDay(const QStringList& findings, const char* day)
{
    QStringList out;
    for (const QString& f : findings)
        if (f.mid(2, 10) == QLatin1String(day))
            out << f;
    return out;
}

// Lists compare as readable text in failure messages.
std::string J(const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); }

// Selects by a piece of the message, for tests that look at one rule and must ignore what their
// changes do to the hours or days off.
QStringList Matching(const QStringList& findings, const QString& part)
{
    QStringList out;
    for (const QString& f : findings)
        if (f.contains(part))
            out << f;
    return out;
}

} // namespace

// Each case alters its own fresh copy of the fill, so nothing carries over from one to the next.
// The fill has 20 shifts of 8 hours and 11 free days, which meets both the norm and the required
// days off exactly; a single added shift therefore gives 168 hours and 10 free days, and breaks
// both rules.
TEST(ScheduleRule, FindingsOfOneMonthSchedules)
{
    struct Case {
        const char* name;
        TWorkTimeSystem system;
        // Edits the filled month in place before the check; an empty body leaves it as it is.
        std::function<void(TScheduleDays&)> change;
        QStringList expected;
        QDate employedFrom = QDate();   // empty: employed throughout
    };
    const QList<Case> cases = {
        {"pattern fill of an employee employed throughout", wtsBasic, [](TScheduleDays&) {}, {}},
        {"no entry at all", wtsBasic, [](TScheduleDays& d) { d.clear(); },
         Lines({"W 01.05.2025 Brak harmonogramu na 31 dni okresu (pierwszy 01.05.2025).",
                "W - Zaplanowano 0 godz. - o 160 godz. mniej niż wymiar okresu 160 godz. (art. 130)."})},
        {"one day without an entry", wtsBasic, [](TScheduleDays& d) { d.removeIf([](const TScheduleDay& x) { return x.Date == QDate(2025, 5, 10); }); },
         Lines({"W 10.05.2025 Brak harmonogramu na ten dzień."})},
        {"three entries on one day", wtsBasic,
         [](TScheduleDays& d) {
             // Saturday 10 May already has its free entry, so these two make three. Each entry
             // beyond the first is reported, hence two identical lines.
             d.append(NewFreeScheduleDay(1, D(2025, 5, 10), sdkFree));
             d.append(NewFreeScheduleDay(1, D(2025, 5, 10), sdkFree));
         },
         Lines({"E 10.05.2025 Dwa wpisy harmonogramu w jednym dniu.",
                "E 10.05.2025 Dwa wpisy harmonogramu w jednym dniu."})},
        {"basic system: a shift of 10 hours", wtsBasic, [](TScheduleDays& d) { Work(d, D(2025, 5, 5), 420, 600); },
         Lines({"E 05.05.2025 Zmiana 10 godz. - dłuższa niż 8 godz. w systemie podstawowym (art. 129 § 1).",
                "E - Zaplanowano 162 godz. - o 2 godz. ponad wymiar okresu 160 godz.; nadgodzin nie planuje się "
                "(art. 130, art. 151 § 1)."})},
        {"equivalent system: 12 hours pass", wtsEquivalent, [](TScheduleDays& d) { Work(d, D(2025, 5, 5), 420, 720); },
         Lines({"E - Zaplanowano 164 godz. - o 4 godz. ponad wymiar okresu 160 godz.; nadgodzin nie planuje się "
                "(art. 130, art. 151 § 1)."})},
        {"equivalent system: 12 hours 1 minute fail", wtsEquivalent, [](TScheduleDays& d) { Work(d, D(2025, 5, 5), 420, 721); },
         Lines({"E 05.05.2025 Zmiana 12 godz. 1 min - dłuższa niż 12 godz. w systemie równoważnym (art. 135 § 1).",
                "E - Zaplanowano 164 godz. 1 min - o 4 godz. 1 min ponad wymiar okresu 160 godz.; nadgodzin nie "
                "planuje się (art. 130, art. 151 § 1)."})},
        {"invalid hours are no shift but a work day", wtsBasic, [](TScheduleDays& d) { Work(d, D(2025, 5, 5), 1500, 480); },
         Lines({"E 05.05.2025 Nieprawidłowe godziny pracy (początek 0:00-23:59, czas pracy od 1 minuty do 24 godz.).",
                "W - Zaplanowano 152 godz. - o 8 godz. mniej niż wymiar okresu 160 godz. (art. 130)."})},
        {"rest of 15 hours but a second start in one employee day", wtsBasic,
         [](TScheduleDays& d) { Work(d, D(2025, 5, 6), 360, 480); },
         Lines({"E 06.05.2025 Praca dwukrotnie w tej samej dobie pracowniczej (doba od 05.05.2025 7:00) - nadgodziny "
                "(art. 128 § 3 pkt 1, art. 151 § 1)."})},
        {"work after the settlement period", wtsBasic, [](TScheduleDays& d) { Work(d, D(2025, 6, 2), 420, 480); },
         Lines({"E 02.06.2025 Praca poza okresem rozliczeniowym V 2025."})},
        {"a day off in exchange without Sunday or holiday work", wtsBasic,
         [](TScheduleDays& d) { Free(d, D(2025, 5, 16), sdkCompensation); },
         Lines({"W 16.05.2025 Dzień wolny w zamian (WS) bez pracy w niedzielę lub święto, za którą przysługuje (art. "
                "151¹¹ § 1)."})},
        {"Sunday work with a day off two days before", wtsBasic,
         [](TScheduleDays& d) {
             Work(d, D(2025, 5, 18), 420, 480);
             // 16 May is the day that trimming had already freed, so marking it as the day off in
             // exchange costs no hours.
             Free(d, D(2025, 5, 16), sdkCompensation);
             // Makes up for the added Sunday shift. With 19 May still worked, the month would have
             // 168 hours and one free day too few, and the case would no longer be without
             // findings.
             Free(d, D(2025, 5, 19), sdkFree);
         },
         {}},
        {"Sunday work with a day off ten days later", wtsBasic,
         [](TScheduleDays& d) {
             Work(d, D(2025, 5, 4), 420, 480);
             // 14 May was a work day, so the hours stay at 160 and the distance is all that is
             // left to report: ten days from 4 May, beyond the six allowed.
             Free(d, D(2025, 5, 14), sdkCompensation);
         },
         Lines({"W 04.05.2025 Dzień wolny za pracę w niedzielę wyznaczony na 14.05.2025, poza 6 dniami przed lub po "
                "niedzieli - dopuszczalne tylko, gdy wcześniej nie było to możliwe (art. 151¹¹ § 2)."})},
        {"Sunday work without a day off", wtsBasic, [](TScheduleDays& d) { Work(d, D(2025, 5, 18), 420, 480); },
         Lines({"E - Zaplanowano 168 godz. - o 8 godz. ponad wymiar okresu 160 godz.; nadgodzin nie planuje się "
                "(art. 130, art. 151 § 1).",
                "E - Za mało dni wolnych od pracy: 10, wymagane co najmniej 11 - przeciętnie pięciodniowy tydzień pracy "
                "(art. 129 § 1, art. 147).",
                "W 18.05.2025 Praca w niedzielę bez dnia wolnego w zamian (WS) - dodatek 100% za każdą godzinę pracy w "
                "niedzielę (art. 151¹¹ § 3)."})},
        {"holiday work without a day off", wtsBasic,
         [](TScheduleDays& d) {
             Work(d, D(2025, 5, 1), 420, 480);
             // Keeps the total at 160 hours. A plain free day is no exchange for the holiday, even
             // right next to it, so the warning remains.
             Free(d, D(2025, 5, 2), sdkFree);
         },
         Lines({"W 01.05.2025 Praca w święto bez dnia wolnego w zamian (WS) w okresie rozliczeniowym - dodatek 100% "
                "za każdą godzinę pracy w święto (art. 151¹¹ § 3)."})},
        {"holiday work with a day off late in the period", wtsBasic,
         [](TScheduleDays& d) {
             Work(d, D(2025, 5, 1), 420, 480);
             // 29 days after the holiday and still accepted: a holiday needs its day off within
             // the same settlement period, without the six-day term of a Sunday.
             Free(d, D(2025, 5, 30), sdkCompensation);
         },
         {}},
        // Hired on 12 May: the planned work before it is refused, and the
        // norm covers 12-31 May only (15 working days) against 14 planned.
        {"work before the employment starts", wtsBasic, [](TScheduleDays&) {},
         Lines({"E 02.05.2025 Praca poza okresem zatrudnienia.", "E 05.05.2025 Praca poza okresem zatrudnienia.",
                "E 06.05.2025 Praca poza okresem zatrudnienia.", "E 07.05.2025 Praca poza okresem zatrudnienia.",
                "E 08.05.2025 Praca poza okresem zatrudnienia.", "E 09.05.2025 Praca poza okresem zatrudnienia.",
                "W - Zaplanowano 112 godz. - o 8 godz. mniej niż wymiar okresu 120 godz. (art. 130)."}),
         D(2025, 5, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScheduleDays days = MayFill();
        c.change(days);
        // The empty list means no entries from before the period, and the invalid end date an
        // employment without an end. An invalid employedFrom likewise sets no start.
        const TScheduleProblems problems = CheckSchedule(Settings(c.system), May2025, days, {}, c.employedFrom, QDate());
        EXPECT_EQ(J(Findings(problems)), J(c.expected));
        // Ties HasErrors to the expected texts: it must be true exactly when some line starts with
        // E, so a schedule with warnings alone does not count as having errors.
        EXPECT_EQ(TScheduleProblemArrayHelper::HasErrors(problems),
                  std::any_of(c.expected.cbegin(), c.expected.cend(), [](const QString& f) { return f.startsWith(QLatin1Char('E')); }));
    }
}

TEST(ScheduleRule, DailyRestAfterANightShift)
{
    // 19:00-7:00 on Monday, then 15:00 on Tuesday: 8 hours of rest, and a
    // start 20 hours after the previous one.
    TScheduleDays days = MayFill();
    Work(days, D(2025, 5, 5), 1140, 720);
    // 900 is 15:00. The night shift ends at 7:00 that day, which gives the 8 hours of rest, and
    // both shifts start within the 24 hours that began on Monday at 19:00.
    Work(days, D(2025, 5, 6), 900, 480);
    // The equivalent system allows 12 hours, so the length of the night shift adds no finding of
    // its own.
    const QStringList found = Findings(CheckSchedule(Settings(wtsEquivalent), May2025, days, {}, QDate(), QDate()));
    EXPECT_EQ(J(OnDay(found, "06.05.2025")),
              J(Lines({"E 06.05.2025 Odpoczynek dobowy 8 godz. - krótszy niż 11 godz. (art. 132 § 1).",
                       "E 06.05.2025 Praca dwukrotnie w tej samej dobie pracowniczej (doba od 05.05.2025 19:00) - "
                       "nadgodziny (art. 128 § 3 pkt 1, art. 151 § 1)."})));

    // A shift starting before the previous one ends is reported alone.
    Work(days, D(2025, 5, 6), 300, 480);
    const QStringList overlap = Findings(CheckSchedule(Settings(wtsEquivalent), May2025, days, {}, QDate(), QDate()));
    EXPECT_EQ(J(OnDay(overlap, "06.05.2025")),
              J(Lines({"E 06.05.2025 Zmiana zaczyna się przed końcem poprzedniej (05.05.2025 19:00-7:00 (12 godz.))."})));
}

TEST(ScheduleRule, DaysBeforeThePeriodAreSeenAcrossItsStart)
{
    TScheduleDays days = MayFill();
    // A night from 30 April 22:00 to 1 May 8:00 reaches into the holiday's
    // window; an entry of the days before on a day of the period is ignored.
    TScheduleDays before = {NewWorkScheduleDay(1, D(2025, 4, 30), 1320, 600),
                            NewWorkScheduleDay(1, D(2025, 5, 2), 0, 1440)};
    // The complete result is compared, which also shows that the 10-hour shift of 30 April is not
    // reported for its length, although the basic system allows 8: entries from before the period
    // serve as context only.
    const QStringList found = Findings(CheckSchedule(Settings(), May2025, days, before, QDate(), QDate()));
    // 1 May has no shift of its own. The night ending at 8:00 puts two hours after 6:00 on the
    // holiday, and that is enough to require a day off.
    EXPECT_EQ(J(found), J(Lines({"W 01.05.2025 Praca w święto bez dnia wolnego w zamian (WS) w okresie rozliczeniowym - "
                            "dodatek 100% za każdą godzinę pracy w święto (art. 151¹¹ § 3)."})));

    // A context shift ending 2 hours before the first shift of the period.
    before = {NewWorkScheduleDay(1, D(2025, 4, 30), 420, 1440)};
    Free(days, D(2025, 5, 1), sdkSundayHoliday);
    // 540 is 9:00. The 24-hour shift begun on 30 April at 7:00 ends at 7:00, which leaves the two
    // hours of rest.
    Work(days, D(2025, 5, 1), 540, 480);
    // Balances the added shift of 1 May, so the month still has 20 shifts.
    Free(days, D(2025, 5, 2), sdkFree);
    const QStringList rest = Findings(CheckSchedule(Settings(), May2025, days, before, QDate(), QDate()));
    // Looks for this one line only, since working on 1 May without a day off in exchange brings a
    // warning as well.
    EXPECT_TRUE(rest.contains(QStringLiteral("E 01.05.2025 Odpoczynek dobowy 2 godz. - krótszy niż 11 godz. (art. 132 § 1).")))
        << rest.join(QLatin1Char('\n')).toStdString();
}

TEST(ScheduleRule, SundaysOfThePeriodClaimTheirDaysOffFirst)
{
    // Sunday 27 April (before the period) and Sunday 4 May were both worked;
    // the days off in exchange are 30 April and Tuesday 20 May. 4 May takes 30
    // April within its six days, so 27 April is left without one (it is not
    // reported) and 20 May has no Sunday behind it. Were 27 April served
    // first, 4 May would fall back to 20 May outside the six-day term.
    TScheduleDays days = MayFill();
    Work(days, D(2025, 5, 4), 420, 480);
    // Freeing a work day offsets the shift added on 4 May, so the hours stay at 160 and only the
    // pairing of days off can give findings.
    Free(days, D(2025, 5, 20), sdkCompensation);
    const TScheduleDays before = {NewWorkScheduleDay(1, D(2025, 4, 27), 420, 480),
                                  NewFreeScheduleDay(1, D(2025, 4, 30), sdkCompensation)};
    EXPECT_EQ(J(Findings(CheckSchedule(Settings(), May2025, days, before, QDate(), QDate()))),
              J(Lines({"W 20.05.2025 Dzień wolny w zamian (WS) bez pracy w niedzielę lub święto, za którą przysługuje "
                       "(art. 151¹¹ § 1)."})));

    // Without the day off before the period, 4 May falls back to 20 May.
    const TScheduleDays onlySunday = {before.first()};
    // 20 May is 16 days after 4 May, so the day off is accepted as belonging to that Sunday but
    // reported as out of term.
    EXPECT_EQ(J(Findings(CheckSchedule(Settings(), May2025, days, onlySunday, QDate(), QDate()))),
              J(Lines({"W 04.05.2025 Dzień wolny za pracę w niedzielę wyznaczony na 20.05.2025, poza 6 dniami przed lub "
                       "po niedzieli - dopuszczalne tylko, gdy wcześniej nie było to możliwe (art. 151¹¹ § 2)."})));
}

TEST(ScheduleRule, WeeklyRest)
{
    // Nights 22:00-6:00 every day of May give no 35-hour rest; the second
    // week (8-14 May) gets one rest of its own between the night of 10 May
    // and a shift on 12 May.
    struct Case { const char* name; int startOn12, minutesOn12, startOn10, minutesOn10; const char* week2; };
    // The length alone does not decide: 25 hours from a night ending at 6:00 to a start at 7:00 is
    // only a warning, because the starting time changes from 22:00 to 7:00. The longer gap of 32
    // hours, from 22:00 to 6:00 a day later, is an error, because both shifts start at 6:00.
    const Case cases[] = {
        {"25 hours between a night and a day shift: allowed at a change of shift", 420, 480, 1320, 480,
         "W 08.05.2025 Tydzień 08.05.2025 - 14.05.2025: odpoczynek tygodniowy 25 godz. - krótszy niż 35 godz., "
         "dopuszczalny tylko przy przejściu na inną zmianę (art. 133 § 2)."},
        {"32 hours between shifts starting at the same time", 360, 960, 360, 960,
         "E 08.05.2025 Tydzień 08.05.2025 - 14.05.2025: brak 35 godz. nieprzerwanego odpoczynku (najdłuższa "
         "niezaliczona innemu tygodniowi przerwa 32 godz.; art. 133 § 1)."},
        {"40 hours: enough", 1320, 480, 1320, 480, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScheduleDays days;
        // Nights of 8 hours from 22:00 leave 16 hours between them, far below 35, so a week passes
        // only through a gap made on purpose or the open time before the first shift.
        for (QDate d = May2025.DateFrom; d <= May2025.DateTo; d = d.addDays(1))
            Work(days, d, 1320, 480);
        Work(days, D(2025, 5, 10), c.startOn10, c.minutesOn10);
        Free(days, D(2025, 5, 11), sdkSundayHoliday);
        // Runs one day past the second week. In the first case the change back to nights opens a
        // gap of 31 hours, from 15:00 on 15 May to 22:00 on 16 May; ending the loop on 14 May
        // would move that gap a day earlier, where it would reach into the second week and beat
        // the 25 hours under test.
        for (QDate d = D(2025, 5, 12); d <= D(2025, 5, 15); d = d.addDays(1))
            Work(days, d, c.startOn12, c.minutesOn12);
        const QStringList found = Findings(CheckSchedule(Settings(wtsEquivalent), May2025, days, {}, QDate(), QDate()));
        const QStringList week2 = Matching(found, QStringLiteral("Tydzień 08.05.2025"));
        if (c.week2)
            EXPECT_EQ(J(week2), J(Lines({c.week2})));
        else
            EXPECT_TRUE(week2.isEmpty()) << week2.join(QLatin1Char('\n')).toStdString();
        // The first week is served by the rest before the first shift; the
        // later weeks of nights have none.
        EXPECT_TRUE(Matching(found, QStringLiteral("Tydzień 01.05.2025")).isEmpty());
        // Weeks are counted in sevens from the start of the period, so this one is 22 to 28 May,
        // made of nights alone, and it must be reported exactly once.
        EXPECT_EQ(Matching(found, QStringLiteral("Tydzień 22.05.2025")).size(), 1);
    }
}

TEST(ScheduleRule, FourSundaysInARow)
{
    const QString message = QStringLiteral("niedziela wolna od pracy co najmniej raz na 4 tygodnie");
    {
        TScheduleDays days = MayFill();
        // These are the four Sundays of May. The finding is dated on the fourth, when the run
        // reaches its limit.
        for (int d : {4, 11, 18, 25})
            Work(days, D(2025, 5, d), 420, 480);
        // Filtered by message, because four extra shifts also exceed the norm and leave too few
        // free days.
        const QStringList found = Matching(Findings(CheckSchedule(Settings(), May2025, days, {}, QDate(), QDate())), message);
        EXPECT_EQ(J(found), J(Lines({"E 25.05.2025 Praca w 4 kolejne niedziele (04.05.2025 - 25.05.2025) - niedziela wolna od "
                                "pracy co najmniej raz na 4 tygodnie (art. 151¹²)."})));
    }
    {
        // Three Sundays in April are days before the period; 4 and 11 May lie
        // before the employment starts on 12 May.
        const TScheduleDays before = {NewWorkScheduleDay(1, D(2025, 4, 13), 420, 480),
                                      NewWorkScheduleDay(1, D(2025, 4, 20), 420, 480),
                                      NewWorkScheduleDay(1, D(2025, 4, 27), 420, 480)};
        TScheduleDays days = MayFill();
        Work(days, D(2025, 5, 4), 420, 480);
        Work(days, D(2025, 5, 11), 420, 480);
        // The Sundays worked from 13 April to 11 May make runs of four, but those runs end before
        // the employment starts and are not reported.
        EXPECT_TRUE(Matching(Findings(CheckSchedule(Settings(), May2025, days, before, D(2025, 5, 12), QDate())), message).isEmpty());
        Work(days, D(2025, 5, 18), 420, 480);
        // 18 May lies within the employment, and the earlier Sundays still count towards its run.
        // The message names the last four, from 27 April, although the work goes back to 13 April.
        EXPECT_EQ(J(Matching(Findings(CheckSchedule(Settings(), May2025, days, before, D(2025, 5, 12), QDate())), message)),
                  J(Lines({"E 18.05.2025 Praca w 4 kolejne niedziele (27.04.2025 - 18.05.2025) - niedziela wolna od "
                         "pracy co najmniej raz na 4 tygodnie (art. 151¹²)."})));
        // A Sunday without any entry breaks the run.
        TScheduleDays gap = days;
        gap.removeIf([](const TScheduleDay& x) { return x.Date == QDate(2025, 5, 4); });
        // With the entry of 4 May removed, 11, 18 and 25 May are only three in a row. If a day
        // without an entry were merely skipped, 27 April would make it four and a finding would
        // appear.
        Work(gap, D(2025, 5, 25), 420, 480);
        EXPECT_TRUE(Matching(Findings(CheckSchedule(Settings(), May2025, gap, before, D(2025, 5, 12), QDate())), message).isEmpty());
    }
}

TEST(ScheduleRule, NightWorkLimit)
{
    TScheduleDays days = MayFill();
    // Changes only the start, so each shift keeps its 8 hours and runs 22:00-6:00; with nights
    // alone the employee counts as a night worker.
    for (TScheduleDay& d : days)
        if (d.Kind == sdkWork)
            d.StartMinute = 1320;
    // 20:00 for 10 hours, ending at 6:00: too long for the night limit, yet within the 12 hours of
    // the equivalent system. The finding can therefore come only from the LimitedNightWork flag,
    // which the two checks at the end switch on and off.
    Work(days, D(2025, 5, 6), 1200, 600);
    const QString message = QStringLiteral("E 06.05.2025 Zmiana 10 godz. - pracujący w nocy przy pracach szczególnie "
                                           "niebezpiecznych lub z dużym wysiłkiem najwyżej 8 godz. na dobę (art. 151⁷ § 3).");
    TScheduleSettings limited = Settings(wtsEquivalent);
    limited.LimitedNightWork = true;
    EXPECT_TRUE(Findings(CheckSchedule(limited, May2025, days, {}, QDate(), QDate())).contains(message));
    EXPECT_FALSE(Findings(CheckSchedule(Settings(wtsEquivalent), May2025, days, {}, QDate(), QDate())).contains(message));
}

TEST(ScheduleRule, NightWorker)
{
    // Puts the given pairs of start and length on consecutive days from 3 March 2025.
    auto shifts = [](std::initializer_list<std::pair<int, int>> list) {
        TScheduleDays days;
        QDate d(2025, 3, 3);
        for (const auto& [start, minutes] : list) {
            days.append(NewWorkScheduleDay(1, d, start, minutes));
            d = d.addDays(1);
        }
        return days;
    };
    struct Case { const char* name; TScheduleDays days; bool expected; };
    // Either of two tests is enough, and both limits are inclusive. One night in four is 8 of 32
    // hours, exactly a quarter, while one in five is only 20 percent. A shift from 12:00 for 780
    // minutes ends at 1:00 with three hours after 22:00; those are 23 percent of the time, so
    // there the three-hour test alone decides. With nothing planned the answer is no.
    const Case cases[] = {
        {"nights only", shifts({{1320, 480}, {1320, 480}}), true},
        {"days only", shifts({{420, 480}, {420, 480}}), false},
        {"a quarter of the time at night", shifts({{420, 480}, {420, 480}, {420, 480}, {1320, 480}}), true},
        {"less than a quarter", shifts({{420, 480}, {420, 480}, {420, 480}, {420, 480}, {1320, 480}}), false},
        {"three night hours every day", shifts({{720, 780}, {720, 780}}), true},
        {"one minute short of three night hours", shifts({{720, 779}, {720, 779}}), false},
        {"nothing planned", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1320 sets the start of night time at 22:00.
        EXPECT_EQ(IsNightWorker(c.days, 1320), c.expected);
    }
}

TEST(ScheduleRule, RestGapsBetweenShifts)
{
    const auto shift = [](const QDate& d, int start, int minutes, bool current) {
        return TCheckShift{NewWorkScheduleDay(1, d, start, minutes), current, current};
    };
    // Without shifts there is still one gap, which covers all the time, and it cannot be a change
    // of shift because no shift stands on either side.
    const QList<TRestGap> none = RestGaps({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].ShiftChange());

    // The second shift, 10:00-12:00, lies inside the first, 7:00-15:00. The third runs from 22:00
    // on 4 March to 6:00 on 5 March.
    const QList<TCheckShift> shifts = {shift(D(2025, 3, 3), 420, 480, false), shift(D(2025, 3, 3), 600, 120, true),
                                       shift(D(2025, 3, 4), 1320, 480, true)};
    const QList<TRestGap> gaps = RestGaps(shifts);
    ASSERT_EQ(gaps.size(), 3);   // before, between 15:00 and 22:00 next day, after
    // Gap bounds are minutes on one continuous scale, not minutes of a day, so they can be
    // subtracted across midnight.
    const qint64 day3 = DayStartMinute(D(2025, 3, 3));
    EXPECT_EQ(gaps[0].Finish, day3 + 420);
    // The gap before the first shift has no real beginning; it is set 576000 minutes, or 400 days,
    // earlier, long enough to pass as rest.
    EXPECT_EQ(gaps[0].Start, day3 + 420 - 576000);
    EXPECT_EQ(gaps[1].Start, day3 + 900);   // the inner shift does not end the covered time
    // The gap runs from 15:00 to 22:00 the next day: 2760 - 900 = 1860 minutes, or 31 hours.
    EXPECT_EQ(gaps[1].Finish, day3 + 1440 + 1320);
    // 7:00 comes from the shift that covers the time up to the gap, not from the inner one that
    // started later, at 10:00.
    EXPECT_EQ(gaps[1].BeforeStartMinute, 420);
    EXPECT_EQ(gaps[1].AfterStartMinute, 1320);
    EXPECT_TRUE(gaps[1].ShiftChange());
    EXPECT_EQ(gaps[2].Start, day3 + 2 * 1440 + 360);
    // -1 marks that no shift follows. It must not be compared as a starting time, or the open end
    // would pass for a change of shift.
    EXPECT_EQ(gaps[2].AfterStartMinute, -1);
    EXPECT_FALSE(gaps[2].ShiftChange());
}
