/*
 * Checks how long a notice period is, on what legal basis, and on which day it ends. The functions
 * under test take contracts and dates as plain values, so no source of staff data is needed. The
 * cases cover trial contracts by their length, the closing day of weeks and months, and the length
 * of employment, which is counted up to the end of the notice and can lengthen it.
 */
#include "documents/uEmploymentDocuments.h"

#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Fills just the fields these tests depend on; leaving out the end makes the contract open-ended.
TEmploymentContract Contract(TEmploymentKind kind, const QDate& start, const QDate& end = QDate())
{
    TEmploymentContract c;
    c.Kind = kind;
    c.StartDate = start;
    c.EndDate = end;
    return c;
}

}  // namespace

TEST(NoticePeriod, ProbationContractsByTheirLength)
{
    struct Row {
        QDate End;
        QString Text;
        QString Basis;
    };
    // The contract starts on 1 January 2025. Fourteen days still give 3 working days of notice and
    // fifteen give a week; the full three months to 31 March give two weeks, and one day less
    // falls back to a week.
    const Row rows[] = {
        {D(2025, 1, 14), QStringLiteral("3 dni robocze"), QStringLiteral("art. 34 pkt 1 KP")},
        {D(2025, 1, 15), QStringLiteral("1 tydzień"), QStringLiteral("art. 34 pkt 2 KP")},
        {D(2025, 3, 31), QStringLiteral("2 tygodnie"), QStringLiteral("art. 34 pkt 3 KP")},
        {D(2025, 3, 30), QStringLiteral("1 tydzień"), QStringLiteral("art. 34 pkt 2 KP")},
        {QDate(), QStringLiteral("3 dni robocze"), QStringLiteral("art. 34 pkt 1 KP")},  // no end: one day
    };
    for (const Row& r : rows) {
        const TEmploymentNotice n = NoticePeriod(Contract(ekProbation, D(2025, 1, 1), r.End), {}, D(2025, 1, 8));
        EXPECT_EQ(n.Text, r.Text) << r.End.toString().toStdString();
        EXPECT_EQ(n.Basis, r.Basis);
    }
    const TEmploymentNotice n = NoticePeriod(Contract(ekProbation, D(2025, 1, 1), D(2025, 3, 31)), {}, D(2025, 1, 8));
    // For a trial contract the service text names its dates instead of a count of days.
    EXPECT_EQ(n.ServiceText, QStringLiteral("okres próbny 01.01.2025 - 31.03.2025"));
    // Given on Wednesday 8 January, two weeks lead to the 22nd and on to the Saturday after it,
    // the 25th.
    EXPECT_EQ(n.EndDate, D(2025, 1, 25));

    // Three working days: Friday to Wednesday; a holiday moves it on.
    EXPECT_EQ(NoticePeriod(Contract(ekProbation, D(2025, 3, 1), D(2025, 3, 10)), {}, D(2025, 3, 7)).EndDate,
              D(2025, 3, 12));
    // 1 May (Thursday) and 3 May (Saturday) are holidays: from Wednesday 30
    // April the days are 2, 5 and 6 May.
    EXPECT_EQ(NoticePeriod(Contract(ekProbation, D(2025, 4, 25), D(2025, 5, 5)), {}, D(2025, 4, 30)).EndDate,
              D(2025, 5, 6));
}

TEST(NoticePeriod, WeeksAndMonthsEndOnTheirClosingDay)
{
    EXPECT_EQ(NoticeEndWeeks(D(2025, 1, 8), 2), D(2025, 1, 25));
    // Given on a Saturday, one week ends on the next Saturday.
    EXPECT_EQ(NoticeEndWeeks(D(2025, 1, 11), 1), D(2025, 1, 18));
    // Given on a Sunday, the week leads to Sunday the 19th, so the notice closes on Saturday the
    // 25th.
    EXPECT_EQ(NoticeEndWeeks(D(2025, 1, 12), 1), D(2025, 1, 25));
    // The month of the notice itself does not count: one month from 31 January closes on the last
    // day of February.
    EXPECT_EQ(NoticeEndMonths(D(2025, 1, 31), 1), D(2025, 2, 28));
    EXPECT_EQ(NoticeEndMonths(D(2025, 1, 31), 3), D(2025, 4, 30));
    // Counting goes over the year end: December, January and February.
    EXPECT_EQ(NoticeEndMonths(D(2024, 11, 15), 3), D(2025, 2, 28));
}

TEST(NoticePeriod, TheLengthOfEmploymentIsCountedAgainAtTheEndOfTheNotice)
{
    struct Row {
        const char* Name;
        TEmploymentContracts Contracts;
        QDate Notice;
        QString Text;
        QString Basis;
        QDate End;
        QString Service;
    };
    const TEmploymentContract since2024 = Contract(ekIndefinite, D(2024, 1, 1));
    // Given on 10 June, two weeks end on 29 June 2024, day 181, before six months are full. Given
    // on 20 June they would end on 6 July, past six months, so a month applies and the count grows
    // to 213 days. In the third row the service is 1036 days on the day of notice but 1096 by 31
    // January 2025, so three months apply.
    const Row rows[] = {
        {"under six months", {since2024}, D(2024, 6, 10), QStringLiteral("2 tygodnie"),
         QStringLiteral("art. 36 § 1 pkt 1 KP"), D(2024, 6, 29),
         QStringLiteral("zatrudnienie u pracodawcy: 181 dni (od 01.01.2024)")},
        {"six months reached during the notice", {since2024}, D(2024, 6, 20), QStringLiteral("1 miesiąc"),
         QStringLiteral("art. 36 § 1 pkt 2 KP"), D(2024, 7, 31),
         QStringLiteral("zatrudnienie u pracodawcy: 213 dni (od 01.01.2024)")},
        {"three years reached during the notice, a gap not counted",
         {Contract(ekFixedTerm, D(2022, 1, 1), D(2022, 12, 31)), Contract(ekIndefinite, D(2023, 2, 1))},
         D(2024, 12, 2), QStringLiteral("3 miesiące"), QStringLiteral("art. 36 § 1 pkt 3 KP"), D(2025, 3, 31),
         QStringLiteral("zatrudnienie u pracodawcy: 1155 dni (od 01.01.2022)")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // The last contract in the row is the one being ended; the whole list serves to count the
        // service.
        const TEmploymentNotice n = NoticePeriod(r.Contracts.last(), r.Contracts, r.Notice);
        EXPECT_EQ(n.Text, r.Text);
        EXPECT_EQ(n.Basis, r.Basis);
        EXPECT_EQ(n.EndDate, r.End);
        EXPECT_EQ(n.ServiceText, r.Service);
    }
    // An empty list counts the contract alone; overlaps count once.
    EXPECT_EQ(NoticePeriod(since2024, {}, D(2024, 6, 10)).ServiceText,
              NoticePeriod(since2024, {since2024}, D(2024, 6, 10)).ServiceText);
    // The contracts last 10 and 16 days but share six, so the union of 1 to 20 January counts 20
    // and not 26.
    EXPECT_EQ(ServiceDays({Contract(ekFixedTerm, D(2024, 1, 1), D(2024, 1, 10)), Contract(ekFixedTerm, D(2024, 1, 5), D(2024, 1, 20))},
                          D(2024, 12, 31)),
              20);
    // A contract that starts after the day of counting adds nothing, not a negative number.
    EXPECT_EQ(ServiceDays({Contract(ekFixedTerm, D(2025, 1, 1))}, D(2024, 12, 31)), 0);
    // With no contracts the result is an invalid date.
    EXPECT_EQ(FirstStartDate({}), QDate());
}
