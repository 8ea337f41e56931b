// Working time kept by the payroll repository: the night start, schedules and
// work records, their refusals, the month lock of approved lists and the
// hours they give a payroll item.
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {

// Each test acts on the payroll repository held by the fixture and judges the outcome by reading
// it back, counting rows, looking into the file with plain SQL or comparing the exact Polish
// refusal. WeekdayShifts builds a month of days, SaveMonth stores it for the whole month, and
// Stored fetches the payroll item whose hours come from that working time. Spoil plants a wrong
// figure in an item, so that a test can tell a recalculation from none. Times of day are minutes
// from midnight, so 1320 is 22:00.
const QString User = QStringLiteral("kadry");

// Every weekday of the month a shift from the minute, the rest free.
TScheduleDays WeekdayShifts(int year, int month, int start, int minutes)
{
    // The days come in date order from the 1st, so index i holds day i + 1. Tests that change
    // march[2] or longer[3] count on this to reach the 3rd and the 4th.
    TScheduleDays days;
    const QDate first(year, month, 1);
    // The loop ends when the month number changes, which works for December too, as January is 1.
    // Qt counts Monday as 1 and Sunday as 7; public holidays on weekdays get a shift like other
    // days.
    for (QDate d = first; d.month() == month; d = d.addDays(1))
        days.append(d.dayOfWeek() <= 5 ? NewWorkScheduleDay(0, d, start, minutes) : NewFreeScheduleDay(0, d, sdkFree));
    return days;
}

}  // namespace

class PayrollSchedule : public TPayrollItemsTest {
protected:
    // The period runs to the last day of the month (1 March plus a month less a day is 31 March)
    // whatever the list holds, so a day left out of the list still lies within the saved period.
    void SaveMonth(int year, int month, const TScheduleDays& days)
    {
        const QDate first(year, month, 1);
        Payroll->SaveSchedule(CompanyId, Employee, first, first.addMonths(1).addDays(-1), days, User);
    }
    // Counts the whole table without a company or person filter, so 0 means that nobody has a row.
    int Rows(const char* table) { return ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM ") + Q(table))); }
    void Spoil(qint32 itemId)
    {
        // Goes past the repository, so nothing is recalculated here. If 99 is still there after a
        // later call, that call left the item alone.
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET godziny_nocne = 99 WHERE id = %1").arg(itemId));
    }
    // A missing item is reported but does not end the test; the caller then gets a default item.
    TPayrollItem Stored(qint32 itemId)
    {
        TPayrollItem i;
        EXPECT_TRUE(Payroll->FindItem(itemId, i));
        return i;
    }
};

TEST_F(PayrollSchedule, NightStartIsKeptWithinItsLimitsByTheRepositoryAndTheTable)
{
    // No row exists yet, so this is the default of 22 * 60.
    EXPECT_EQ(Payroll->NightStartMinute(CompanyId), 1320);
    const QString refused = Q("Pora nocna to 8 godzin między 21:00 a 7:00 - początek od 21:00 do 23:00 (art. 151⁷ § 1 KP).");
    // 20:59 and 23:01 miss the limits by one minute; midnight lies within the night but is no
    // allowed start.
    for (int minute : {1259, 1381, 0})
        ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveNightStartMinute(CompanyId, minute); }, refused);
    EXPECT_EQ(Rows("pelvo_ustawienia"), 0);
    for (int minute : {1260, 1380}) {
        Payroll->SaveNightStartMinute(CompanyId, minute);
        EXPECT_EQ(Payroll->NightStartMinute(CompanyId), minute);
    }
    // Two saves leave one row: the second changes the row of the company and adds none.
    EXPECT_EQ(Rows("pelvo_ustawienia"), 1);
    // 1300 is within the limits, so only the unknown company can cause the refusal.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveNightStartMinute(CompanyId + 100, 1300); },
                                      Q("Nie znaleziono firmy (id %1).").arg(CompanyId + 100));

    // The table refuses what the repository refuses.
    EXPECT_FALSE(Accepted(QStringLiteral("UPDATE pelvo_ustawienia SET pora_nocna_od = 1259")));
    EXPECT_FALSE(Accepted(QStringLiteral("UPDATE pelvo_ustawienia SET pora_nocna_od = 1381")));
    EXPECT_TRUE(Accepted(QStringLiteral("UPDATE pelvo_ustawienia SET pora_nocna_od = 1260")));
}

// Takes one item through three sources of its hours in turn: the schedule, the night start of the
// company and a work record. Each step builds on the state left by the one before.
TEST_F(PayrollSchedule, ScheduleFeedsTheItemAndTheNightStartRecalculatesIt)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll mar = List(2025, 3);
    // 15:00-23:00 on the 21 weekdays of March: one night hour a day from 22:00.
    SaveMonth(2025, 3, WeekdayShifts(2025, 3, 900, 480));
    const qint32 id = Payroll->AddItem(mar.Id, c.Id, User).Id;
    TPayrollItem item = Stored(id);
    EXPECT_EQ(item.NightHours, M("21"));
    // Eight planned hours a day with no work records give no overtime of either rate.
    EXPECT_EQ(item.Overtime50 + item.Overtime100, Currency());
    EXPECT_TRUE(Payroll->HasSchedule(Employee, 2025, 3));
    EXPECT_FALSE(Payroll->HasSchedule(Employee, 2025, 4));

    // The same value writes nothing and recalculates nothing.
    Spoil(id);
    Payroll->SaveNightStartMinute(CompanyId, 1320);
    EXPECT_EQ(Rows("pelvo_ustawienia"), 0);
    EXPECT_EQ(Stored(id).NightHours, M("99"));

    // From 21:00 the same shifts hold two night hours a day.
    Payroll->SaveNightStartMinute(CompanyId, 1260);
    // 21:00 to 23:00 on 21 days gives 42, and the planted 99 is gone, so saving a new night start
    // recalculated the item.
    EXPECT_EQ(Stored(id).NightHours, M("42"));

    // Two hours worked beyond the plan on Monday 3 March are overtime.
    TWorkRecordDay r;
    r.CompanyId = CompanyId;
    r.PersonId = Employee;
    r.Date = QDate(2025, 3, 3);
    r.StartMinute = 900;
    // 600 minutes from 15:00 last until 01:00 the next day, against 480 planned. The checks add
    // both overtime rates together, so they do not fix how the two hours are split.
    r.Minutes = 600;
    Payroll->SaveWorkRecord(r, User);
    item = Stored(id);
    EXPECT_EQ(item.Overtime50 + item.Overtime100, M("2"));
    const TWorkTimeCard card = Payroll->WorkTimeCard(Employee, 2025, 3);
    // The card counts in minutes where the item counts in hours: 120 here is the 2 above.
    EXPECT_EQ(card.Overtime50Minutes + card.Overtime100Minutes, 120);
    // The plan stays at 21 days of 480 minutes; the longer day worked on 3 March does not change
    // it.
    EXPECT_EQ(card.ScheduledMinutes, 21 * 480);
}

// Each case breaks one rule within a March period, and the message must name the day at fault.
TEST_F(PayrollSchedule, ScheduleDaysAreValidatedInTheOrderGiven)
{
    const QDate from(2025, 3, 1), to(2025, 3, 31);
    auto work = [](const QDate& d, int start, int minutes) { return NewWorkScheduleDay(0, d, start, minutes); };
    TScheduleDay longNotes = work(QDate(2025, 3, 4), 480, 480);
    // One character over the limit of 200.
    longNotes.Notes = QString(201, u'x');
    struct TCase {
        const char* Name;
        TScheduleDays Days;
        const char* Message;
    } cases[] = {
        {"outside", {work(QDate(2025, 4, 1), 480, 480)}, "Dzień harmonogramu 01.04.2025 jest poza zapisywanym okresem."},
        {"twice", {work(QDate(2025, 3, 3), 480, 480), NewFreeScheduleDay(0, QDate(2025, 3, 3), sdkFree)},
         "Dzień 03.03.2025 jest w harmonogramie dwa razy."},
        {"no minutes", {work(QDate(2025, 3, 3), 480, 0)}, "Dzień 03.03.2025: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.)."},
        {"over a day", {work(QDate(2025, 3, 3), 480, 1441)}, "Dzień 03.03.2025: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.)."},
        {"start", {work(QDate(2025, 3, 3), 1440, 60)}, "Dzień 03.03.2025: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.)."},
        {"notes", {longNotes}, "Dzień 04.03.2025: uwagi - najwyżej 200 znaków."},
    };
    // The trace adds the name of the case to a failure reported inside the helper.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveSchedule(CompanyId, Employee, from, to, c.Days, User); },
                                          Q(c.Message));
    }
    // A period that ends before it begins gets the same message as one with a missing date.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveSchedule(CompanyId, Employee, to, from, {}, User); },
                                      Q("Podaj okres harmonogramu."));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveSchedule(CompanyId, Employee, QDate(), to, {}, User); },
                                      Q("Podaj okres harmonogramu."));
    // 367 days are a year at most; one more is refused.
    Payroll->SaveSchedule(CompanyId, Employee, QDate(2024, 1, 1), QDate(2024, 1, 1).addDays(366), {}, User);
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveSchedule(CompanyId, Employee, QDate(2024, 1, 1), QDate(2024, 1, 1).addDays(367), {}, User); },
        Q("Harmonogram zapisuje się najwyżej na rok."));
    // The refused saves wrote nothing, and the accepted one had an empty list.
    EXPECT_EQ(Rows("harmonogram_dzien"), 0);

    // This person exists but belongs to another company, so the check is on the pair and not on
    // the id alone.
    const qint32 stranger = AddPersonRow(Q("Obca"), QStringLiteral("80010112345"), AddCompany(Q("Beta"), QStringLiteral("1111111111")));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveSchedule(CompanyId, stranger, from, to, {}, User); },
                                      Q("Pracownik nie należy do firmy."));
}

TEST_F(PayrollSchedule, FreeDaysKeepNoHoursAndAnUnreadableKindIsReported)
{
    TScheduleDay free = NewFreeScheduleDay(0, QDate(2025, 3, 1), sdkSundayHoliday);
    // Hours are set on a free day on purpose; the save must drop them.
    free.StartMinute = 600;
    free.Minutes = 300;
    free.Notes = QStringLiteral("  święto  ");
    Payroll->SaveSchedule(CompanyId, Employee, QDate(2025, 3, 1), QDate(2025, 3, 31), {free}, User);
    const TScheduleDays back = Payroll->GetSchedule(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Kind, sdkSundayHoliday);
    EXPECT_EQ(back[0].StartMinute, 0);
    EXPECT_EQ(back[0].Minutes, 0);
    EXPECT_EQ(back[0].Notes, Q("święto"));
    EXPECT_EQ(back[0].CreatedBy, User);
    EXPECT_EQ(back[0].ModifiedAt, Now);
    // Reads the file itself, to show that the zeros are stored and not put in while reading. Kind
    // 3 is sdkSundayHoliday.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT rodzaj, poczatek, minuty FROM harmonogram_dzien")), QStringLiteral("3|0|0"));
    // Only free days still make a month with a schedule.
    EXPECT_TRUE(Payroll->HasSchedule(Employee, 2025, 3));

    // The table takes the 7, so it is the reading that has to refuse it.
    Db->ExecSQL(QStringLiteral("UPDATE harmonogram_dzien SET rodzaj = 7"));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->GetSchedule(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31)); },
                                      Q("Nieznany rodzaj dnia harmonogramu: 7."));
}

TEST_F(PayrollSchedule, ApprovedMonthRefusesOnlyChangedWorkingTime)
{
    const TEmploymentContract c = Hire("6000");
    TScheduleDays march = WeekdayShifts(2025, 3, 480, 480);
    SaveMonth(2025, 3, march);
    const TPayroll mar = List(2025, 3);
    Payroll->AddItem(mar.Id, c.Id, User);
    Payroll->ApprovePayroll(mar.Id, User);
    // Taken before the note is added, for the comparison at the end of the test.
    const QString before = Sqlite3(QStringLiteral(".dump harmonogram_dzien ewidencja_dzien"));

    // A note is not working time.
    march[2].Notes = QStringLiteral("szkolenie");
    SaveMonth(2025, 3, march);
    EXPECT_EQ(Payroll->GetSchedule(Employee, QDate(2025, 3, 3), QDate(2025, 3, 3)).value(0).Notes, Q("szkolenie"));

    const QString locked = Q("Zmiana czasu pracy w dniu 04.03.2025 zmienia wyliczenie zatwierdzonej listy płac LP/1/2025 "
                             "- najpierw cofnij zatwierdzenie listy LP/1/2025.");
    TScheduleDays longer = march;
    longer[3].Minutes = 540;
    ExpectErrorMessage<EPayrollError>([&] { SaveMonth(2025, 3, longer); }, locked);
    // Leaving a day out counts as a change too, because the saved period would then lose the shift
    // planned for it.
    TScheduleDays fewer = march;
    fewer.removeAt(3);
    ExpectErrorMessage<EPayrollError>([&] { SaveMonth(2025, 3, fewer); }, locked);

    TWorkRecordDay r;
    r.CompanyId = CompanyId;
    r.PersonId = Employee;
    r.Date = QDate(2025, 3, 4);
    // Minutes stays at 0, so the record says that no work was done on a day with eight planned
    // hours. That is a change of working time as well.
    r.StartMinute = 480;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveWorkRecord(r, User); }, locked);
    EXPECT_EQ(Rows("ewidencja_dzien"), 0);

    // April is open, and March again once the approval is withdrawn.
    r.Date = QDate(2025, 4, 1);
    Payroll->SaveWorkRecord(r, User);
    Payroll->UnapprovePayroll(mar.Id, User);
    // The very list refused above now goes through.
    SaveMonth(2025, 3, longer);
    EXPECT_EQ(Payroll->GetSchedule(Employee, QDate(2025, 3, 4), QDate(2025, 3, 4)).value(0).Minutes, 540);
    EXPECT_NE(before, Sqlite3(QStringLiteral(".dump harmonogram_dzien ewidencja_dzien")));
}

// The save also writes into the caller's record: it sets the id and trims the notes. A second save
// for the same person and date takes the place of the first.
TEST_F(PayrollSchedule, WorkRecordsReplaceTheirDay)
{
    TWorkRecordDay r;
    r.CompanyId = CompanyId;
    r.PersonId = Employee;
    r.Date = QDate(2025, 3, 5);
    r.Notes = QStringLiteral(" chory ");
    Payroll->SaveWorkRecord(r, User);
    EXPECT_GT(r.Id, 0);
    EXPECT_EQ(r.Minutes, 0);
    EXPECT_EQ(r.Notes, Q("chory"));
    r.Minutes = 300;
    r.StartMinute = 360;
    Payroll->SaveWorkRecord(r, User);
    EXPECT_EQ(Rows("ewidencja_dzien"), 1);
    EXPECT_EQ(Payroll->GetWorkRecords(Employee, QDate(2025, 3, 1), QDate(2025, 3, 31)).value(0).Minutes, 300);

    // Unlike a working day of a schedule, a record may have 0 minutes, so the lower bound is tried
    // with -1.
    struct TCase {
        int Start, Minutes, NotesLength;
        const char* Message;
    } cases[] = {
        {0, -1, 0, "Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.)."},
        {0, 1441, 0, "Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.)."},
        {1440, 10, 0, "Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.)."},
        {0, 10, 201, "Uwagi - najwyżej 200 znaków."},
    };
    for (const TCase& c : cases) {
        // Starts from the valid record, so that each case has just one thing wrong with it.
        TWorkRecordDay bad = r;
        bad.StartMinute = c.Start;
        bad.Minutes = c.Minutes;
        bad.Notes = QString(c.NotesLength, u'x');
        ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveWorkRecord(bad, User); }, Q(c.Message));
    }
    TWorkRecordDay noDay = r;
    noDay.Date = QDate();
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveWorkRecord(noDay, User); }, Q("Podaj dzień ewidencji czasu pracy."));

    // Deleting a day without a record raises nothing and leaves the other days alone.
    Payroll->DeleteWorkRecord(Employee, QDate(2025, 3, 6));
    EXPECT_EQ(Rows("ewidencja_dzien"), 1);
    Payroll->DeleteWorkRecord(Employee, QDate(2025, 3, 5));
    EXPECT_EQ(Rows("ewidencja_dzien"), 0);
}

TEST_F(PayrollSchedule, SettingsComeFromTheEarliestContractInForce)
{
    TScheduleSettings s;
    // The answer is no, yet the settings are filled with defaults that a caller can use.
    EXPECT_FALSE(Payroll->ScheduleSettingsOn(Employee, QDate(2025, 3, 1), s));
    EXPECT_EQ(s.PeriodMonths, 1);
    EXPECT_EQ(s.NightStartMinute, 1320);
    // Without a contract the card of a month stands on the defaults.
    EXPECT_EQ(Payroll->WorkTimeCard(Employee, 2025, 3).Period.Months(), 1);

    TEmploymentContract early = MakeContract(QStringLiteral("UP/1/2024"), QDate(2024, 1, 1), 6000, Employee);
    early.SettlementMonths = 3;
    early.WorkTimeNumerator = 1;
    early.WorkTimeDenominator = 2;
    Payroll->SaveContract(early, User);
    TEmploymentContract late = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 2, 1), 3000, Employee);
    late.SettlementMonths = 1;
    // Set only on the later contract, so a true value in the result would show that the wrong
    // contract was read.
    late.LimitedNightWork = true;
    Payroll->SaveContract(late, User);
    Payroll->SaveNightStartMinute(CompanyId, 1290);

    ASSERT_TRUE(Payroll->ScheduleSettingsOn(Employee, QDate(2025, 3, 1), s));
    EXPECT_EQ(s.PeriodMonths, 3);
    EXPECT_EQ(s.WorkTimeDenominator, 2);
    EXPECT_FALSE(s.LimitedNightWork);
    // The night start comes from the company and not from a contract; 1290 is 21:30.
    EXPECT_EQ(s.NightStartMinute, 1290);
    // With three months of settlement March belongs to January to March. The later contract, with
    // one month, would give 1 March.
    EXPECT_EQ(Payroll->WorkTimeCard(Employee, 2025, 3).Period.DateFrom, QDate(2025, 1, 1));
}
