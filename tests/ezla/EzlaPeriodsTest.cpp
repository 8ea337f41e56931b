/*
 * Checks the date arithmetic behind the import by calling its functions directly, without a store
 * or a plan. Periods are given as day numbers of May 2024 with both ends included, so that the
 * expected ranges can be read off the tables. The functions hand back results through reference
 * arguments: changed dates, lists of parts, notes and error texts.
 */
#include "ezla/uEzlaImport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

QDate May(int day) { return QDate(2024, 5, day); }

// An invalid end date makes the contract open-ended.
TEmploymentContract Contract(qint32 person, const QDate& from, const QDate& to)
{
    TEmploymentContract c = NewEmploymentContract(1, person, from);
    c.StartDate = from;
    c.EndDate = to;
    return c;
}

// The absence belongs to employee 7. One with an Id counts as stored and gets version 3, so a test
// can see whether Id and version are carried over; without an Id both are 0, as for a new record.
TAbsence Absence(TAbsenceKind kind, int from, int to, qint32 id = 0)
{
    TAbsence a = NewAbsence(1, 7, kind, May(from), May(to));
    a.Id = id;
    a.Version = id ? 3 : 0;
    return a;
}

QString D(int day) { return May(day).toString(QStringLiteral("dd.MM.yyyy")); }

}  // namespace

TEST(EzlaPeriods, ClippingToTheEmploymentContracts)
{
    // From and To are the period expected after the call. A refused period has to come back
    // unchanged, hence 1 and 10 in the cases that are not Ok.
    struct Row {
        const char* Name;
        TEmploymentContracts Contracts;
        bool Ok;
        int From, To;
        QString NoteOrError;
    };
    const QString before = QStringLiteral("dni %1 - %2 przed umową o pracę pominięte");
    const QString after = QStringLiteral(
        "dni %1 - %2 po zakończeniu umowy o pracę pominięte (zasiłek po ustaniu zatrudnienia wypłaca ZUS)");
    // Contracts that follow each other without a break (to 5 May, from 6 May) count as one period.
    // With 4 and 5 May uncovered the certificate is refused, because cutting its ends cannot
    // remove days in the middle.
    const Row rows[] = {
        {"starts later", {Contract(7, May(4), QDate())}, true, 4, 10, before.arg(D(1), D(3))},
        {"ends earlier", {Contract(7, QDate(2024, 1, 1), May(6))}, true, 1, 6, after.arg(D(7), D(10))},
        {"both", {Contract(7, May(3), May(8))}, true, 3, 8,
         before.arg(D(1), D(2)) + QStringLiteral("; ") + after.arg(D(9), D(10))},
        {"back to back", {Contract(7, May(1), May(5)), Contract(7, May(6), May(10))}, true, 1, 10, QString()},
        {"gap", {Contract(7, May(1), May(3)), Contract(7, May(6), May(10))}, false, 1, 10,
         QStringLiteral("zwolnienie obejmuje dni między umowami o pracę - wpisz nieobecności osobno dla każdej umowy")},
        {"another person's", {Contract(8, May(1), May(10))}, false, 1, 10,
         QStringLiteral("zwolnienie %1 - %2 poza okresem umowy o pracę pracownika").arg(D(1), D(10))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Both dates are passed by reference and clipped in place, so they are set anew for each
        // case.
        QDate from = May(1), to = May(10);
        QString note, error;
        EXPECT_EQ(ClipEzlaPeriodToContracts(r.Contracts, 7, from, to, note, error), r.Ok);
        EXPECT_EQ(r.Ok ? note : error, r.NoteOrError);
        EXPECT_EQ(from, May(r.From));
        EXPECT_EQ(to, May(r.To));
    }
}

TEST(EzlaPeriods, FreeDaysAreTheDaysNotOnAnnualLeave)
{
    // Only leave takes days away: 3 and 4 May split the period into 1 to 2 and 5 to 10, while the
    // sickness on 6 and 7 May leaves no gap.
    const TDayRanges ranges = EzlaFreeDayRanges({Absence(akLeave, 3, 4), Absence(akSickness, 6, 7)}, May(1), May(10));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].DateFrom, May(1));
    EXPECT_EQ(ranges[0].DateTo, May(2));
    EXPECT_EQ(ranges[1].DateFrom, May(5));
    EXPECT_EQ(ranges[1].DateTo, May(10));
    // Leave on demand counts as annual leave, so a period it covers wholly has no free days.
    EXPECT_TRUE(EzlaFreeDayRanges({Absence(akLeaveOnDemand, 1, 10)}, May(1), May(10)).isEmpty());
    // A period that ends before it starts gives no ranges.
    EXPECT_TRUE(EzlaFreeDayRanges({}, May(10), May(1)).isEmpty());
}

TEST(EzlaPeriods, SicknessInterruptsAnnualLeave)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    struct Row {
        const char* Name;
        int LeaveFrom, LeaveTo, SickFrom, SickTo;
        QList<std::pair<int, int>> Changes;  // from, to of each part
        bool Deleted;
    };
    // The parts are what remains of the leave outside the sickness: leave 7 to 12 with sickness 5
    // to 10 leaves 11 to 12. When nothing remains, the leave is deleted instead of changed.
    const Row rows[] = {
        {"sickness inside", 1, 20, 5, 8, {{1, 4}, {9, 20}}, false},
        {"leave inside", 5, 8, 1, 10, {}, true},
        {"sickness at the end", 3, 6, 5, 10, {{3, 4}}, false},
        {"sickness at the start", 7, 12, 5, 10, {{11, 12}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const TAbsence leave = Absence(akLeave, r.LeaveFrom, r.LeaveTo, 41);
        TAbsences changes, deletions, before;
        QStringList notes;
        InterruptEzlaLeave(leave, May(r.SickFrom), May(r.SickTo), {}, changes, deletions, before, notes);
        ASSERT_EQ(changes.size(), r.Changes.size());
        for (int i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].DateFrom, May(r.Changes[i].first));
            EXPECT_EQ(changes[i].DateTo, May(r.Changes[i].second));
            // The first part reuses the stored record with its Id and version, even when it is the
            // later end of the leave; a second part is a new record with zeros.
            EXPECT_EQ(changes[i].Id, i == 0 ? 41 : 0);
            EXPECT_EQ(changes[i].Version, i == 0 ? 3 : 0);
        }
        EXPECT_EQ(deletions.size(), r.Deleted ? 1 : 0);
        // The leave as it was before is handed back in every case, deletion included, with its old
        // end date.
        ASSERT_EQ(before.size(), 1);
        EXPECT_EQ(before[0].DateTo, May(r.LeaveTo));
        ASSERT_EQ(notes.size(), 1);
    }

    // Four working days of the leave fall in the sickness (two days off do
    // not count); half hours keep their decimal.
    const TAbsence leave = Absence(akLeave, 1, 20, 41);
    TAbsenceDays days;
    for (int d = 5; d <= 10; ++d) {
        TAbsenceDay day;
        day.AbsenceId = 41;
        day.Date = May(d);
        // The hours decide what counts as a working day, not the calendar: 5 May 2024 is a Sunday
        // and is counted here. Four days of 7.5 hours make 30, and the two days of zero hours are
        // left out.
        day.Hours = d <= 8 ? Currency::fromString(u"7.5") : Currency();
        days.append(day);
    }
    TAbsences changes, deletions, before;
    QStringList notes;
    InterruptEzlaLeave(leave, May(5), May(10), days, changes, deletions, before, notes);
    EXPECT_EQ(notes.value(0),
              QStringLiteral("przerwanie urlopu (art. 166 KP): %1 %2 - %3 zostaje %2 - %4 i %5 - %3; 4 dni (30 godz.) "
                             "wraca do puli urlopu")
                  .arg(TAbsenceKindHelper::Caption(akLeave), D(1), D(20), D(4), D(11)));
    // The note kept with the leave has ISO dates, while the message above uses the day-first form.
    EXPECT_EQ(changes.value(0).Notes,
              QStringLiteral("urlop przerwany zwolnieniem lekarskim 2024-05-05 - 2024-05-10 (art. 166 KP): 4 dni "
                             "(30 godz.) do udzielenia w innym terminie"));
    // One day of 8 hours and three of 7.5 make 30.5, written with a decimal comma.
    days[0].Hours = Currency::fromString(u"8");
    // The list is emptied so that value(0) can only be the text of the second call.
    notes.clear();
    InterruptEzlaLeave(leave, May(5), May(10), days, changes, deletions, before, notes);
    EXPECT_TRUE(notes.value(0).contains(QStringLiteral("4 dni (30,5 godz.)"))) << notes.value(0).toStdString();
}

TEST(EzlaPeriods, ShorteningApprovedListsAndNotes)
{
    TAbsence result;
    QString error;
    ASSERT_TRUE(ShortenEzlaAbsences({Absence(akSickness, 1, 10)}, May(6), result, error));
    EXPECT_EQ(result.DateTo, May(6));
    // Two absences under one certificate are refused even though the new end falls within the
    // first: the function returns a single shortened absence.
    EXPECT_FALSE(ShortenEzlaAbsences({Absence(akSickness, 1, 5), Absence(akSickness, 6, 10)}, May(4), result, error));
    EXPECT_EQ(error, QStringLiteral("zwolnienie zapisane w kilku nieobecnościach (kod C) - skróć je ręcznie"));
    // The new end equals the present one, so there is nothing to cut.
    EXPECT_FALSE(ShortenEzlaAbsences({Absence(akSickness, 1, 5)}, May(5), result, error));
    EXPECT_EQ(error, QStringLiteral("brak dni do skrócenia"));

    // A day of 0 leaves that end of the payroll period unset.
    auto item = [](const char* number, TPayrollStatus status, int from, int to) {
        TPayrollItem i;
        i.PayrollNumber = QString::fromLatin1(number);
        i.PayrollStatus = status;
        if (from)
            i.PeriodFrom = May(from);
        if (to)
            i.PeriodTo = May(to);
        return i;
    };
    // LP/5 appears twice but is named once. LP/6 is a draft, LP/7 has no period and LP/8 starts
    // after 10 May. LP/9 shares only 2 May with the absence, and one common day is enough.
    EXPECT_EQ(ApprovedEzlaPayrolls({item("LP/5/2024", prsApproved, 1, 31), item("LP/5/2024", prsApproved, 1, 31),
                                    item("LP/6/2024", prsDraft, 1, 31), item("LP/7/2024", prsApproved, 0, 0),
                                    item("LP/8/2024", prsApproved, 20, 31), item("LP/9/2024", prsApproved, 1, 2)},
                                   May(2), May(10)),
              QStringLiteral("LP/5/2024, LP/9/2024"));

    // A note of spaces alone counts as empty, so no separator is put before the new text.
    EXPECT_EQ(AppendEzlaNote(QStringLiteral("   "), QStringLiteral("nowa")), QStringLiteral("nowa"));
    EXPECT_EQ(AppendEzlaNote(QStringLiteral(" stara "), QStringLiteral("nowa")), QStringLiteral("stara; nowa"));
    // 598 characters, the two of the separator and one more make 601; the result is cut to 500.
    EXPECT_EQ(AppendEzlaNote(QString(598, u'x'), QStringLiteral("y")).size(), 500);
}
