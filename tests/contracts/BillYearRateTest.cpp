// A bill's hours are owed the minimum hourly rate of the year they were
// worked in (the bill's period), not of the payment day: December 2026 hours
// paid in January 2027 at 31.40 are right, January 2027 hours at 31.40 or
// 32.00 are not (32.30), and a bill across the year's end is judged year by
// year. A bill paid in 2027 names the indicator values of 2027 that the
// program does not have where they could change its figures, and says which
// it used instead: the missing limit only where it cut the pension base.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

const QString LimitNote = Q(
    "Brak wartości wskaźnika „Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)” od 01.01.2027 - "
    "przyjęto ostatnią wartość 282\u00A0600,00 zł (od 01.01.2026); wpisz nową wartość w oknie „Wskaźniki”.");

// The warning of an hourly rate ("Stawka") or of the pay per hour below the
// minimum; with a year, the form of a bill across the year's end, naming the
// year and its share of the hours.
QString Low(bool rate, const char* amount, const char* minimum, int year = 0, const char* hours = nullptr)
{
    const QString head = rate ? Q("Stawka %1 za godzinę jest niższa niż minimalna stawka godzinowa")
                              : Q("Wynagrodzenie za godzinę (%1) jest niższe niż minimalna stawka godzinowa");
    if (year == 0)
        return (head + Q(" (%2).")).arg(FormatMoney(M(amount)), FormatMoney(M(minimum)));
    return (head + Q(" w %2 r. (%3) - dotyczy %4 godz. przypadających na %2 r. (godziny rachunku podzielone według "
                     "dni okresu)."))
        .arg(FormatMoney(M(amount)))
        .arg(year)
        .arg(FormatMoney(M(minimum)), Q(hours));
}

QString RateLow(const char* rate, const char* minimum) { return Low(true, rate, minimum); }
QString PayLow(const char* perHour, const char* minimum) { return Low(false, perHour, minimum); }

class BillYearRate : public TContractsDatabaseTest {
protected:
    // A bill of 3,000.00 for 100 hours of a mandate, paid on the day, for the period.
    TContractBill PeriodBill(const QDate& paid, const QDate& from, const QDate& to)
    {
        const TContractPerson jan = AddPerson("Jan", "Kowalski");
        const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
        TContractBill b = MakeBill(c, QStringLiteral("R/1/2025"), paid, "3000");
        b.PeriodFrom = from;
        b.PeriodTo = to;
        return b;
    }
};

TEST_F(BillYearRate, HoursAreJudgedByTheRateOfTheYearTheyWereWorked)
{
    const TContractPerson jan = AddPerson("Jan", "Kowalski");
    const QDate dec1(2026, 12, 1), dec31(2026, 12, 31), jan1(2027, 1, 1), jan31(2027, 1, 31);
    const QDate dec15(2026, 12, 15), jan15(2027, 1, 15);
    struct Row {
        const char* name;
        const char* hourlyRate;  // empty: a fixed amount of `gross`
        const char* gross;
        const char* hours;
        QDate from, to, paid;
        QStringList expected;
    };
    const Row rows[] = {
        // December's hours paid in January: the 2026 rate of 31.40.
        {"31.40 for December paid in January", "31.40", "3140", "100", dec1, dec31, QDate(2027, 1, 11), {}},
        {"31.00 for December paid in January", "31.00", "3100", "100", dec1, dec31, QDate(2027, 1, 11),
         {RateLow("31", "31.40")}},
        {"31.40 for December paid in December", "31.40", "3140", "100", dec1, dec31, dec31, {}},
        {"fixed 3,150.00 for 100 December hours paid in January", "", "3150", "100", dec1, dec31, QDate(2027, 1, 11),
         {}},
        {"fixed 3,130.00 for 100 December hours paid in January", "", "3130", "100", dec1, dec31, QDate(2027, 1, 11),
         {PayLow("31.30", "31.40")}},
        // January's hours: the 2027 rate of 32.30.
        {"31.40 for January", "31.40", "3140", "100", jan1, jan31, QDate(2027, 2, 10),
         {RateLow("31.40", "32.30")}},
        {"32.00 for January", "32.00", "3200", "100", jan1, jan31, QDate(2027, 2, 10),
         {RateLow("32", "32.30")}},
        {"32.30 for January", "32.30", "3230", "100", jan1, jan31, QDate(2027, 2, 10), {}},
        {"fixed 3,150.00 for 100 January hours", "", "3150", "100", jan1, jan31, jan31,
         {PayLow("31.50", "32.30")}},
        // 15 December to 15 January: 17 days of 2026 and 15 of 2027 share the hours.
        {"31.40 across the year's end", "31.40", "3140", "100", dec15, jan15, QDate(2027, 1, 20),
         {Low(true, "31.40", "32.30", 2027, "46,88")}},
        {"31.00 across the year's end", "31.00", "3100", "100", dec15, jan15, QDate(2027, 1, 20),
         {Low(true, "31", "31.40", 2026, "53,13"), Low(true, "31", "32.30", 2027, "46,88")}},
        {"32.30 across the year's end", "32.30", "3230", "100", dec15, jan15, QDate(2027, 1, 20), {}},
        {"fixed 3,150.00 for 100 hours across the year's end", "", "3150", "100", dec15, jan15, QDate(2027, 1, 20),
         {Low(false, "31.50", "32.30", 2027, "46,88")}},
        {"fixed 3,240.00 for 100 hours across the year's end", "", "3240", "100", dec15, jan15, QDate(2027, 1, 20),
         {}},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool hourly = *r.hourlyRate != '\0';
        TCivilContract c = MakeContract(jan, QStringLiteral("UZ/%1/2026").arg(++n), hourly ? "0" : r.gross);
        if (hourly) {
            c.PayKind = TContractPayKind::cpkHourly;
            c.HourlyRate = M(r.hourlyRate);
        }
        Repo->SaveContract(c, QStringLiteral("kadry"));
        TContractBill b = MakeBill(c, QStringLiteral("R/%1/2026").arg(n), r.paid, r.gross);
        b.Hours = M(r.hours);
        b.PeriodFrom = r.from;
        b.PeriodTo = r.to;
        EXPECT_EQ(Repo->BillWarnings(b), r.expected);
    }
    // 300,000.00 paid in January 2027: the 2026 limit in use cut the base.
    TCivilContract big = MakeContract(jan, QStringLiteral("UZ/99/2026"), "300000");
    Repo->SaveContract(big, QStringLiteral("kadry"));
    TContractBill b = MakeBill(big, QStringLiteral("R/99/2026"), QDate(2027, 1, 11), "300000");
    Repo->Calculate(b);
    ASSERT_EQ(b.PensionBase, M("282600"));
    EXPECT_EQ(Repo->BillWarnings(b), QStringList{LimitNote});
}

TEST_F(BillYearRate, HoursOfADayWithoutRatesAreNotJudgedByThePaymentDaysRate)
{
    // December 2024 is before every built-in value: the 2025 rate of the
    // payment day is not taken for it, and the warning says what is lacking.
    const TContractBill b = PeriodBill(QDate(2025, 1, 10), QDate(2024, 12, 1), QDate(2024, 12, 31));
    const QStringList warnings = Repo->BillWarnings(b);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(Q("Nie sprawdzono minimalnej stawki godzinowej za 2024 r.: Brak wartości "
                                         "wskaźnika „")))
        << warnings[0].toStdString();
}

TEST_F(BillYearRate, HoursOfABillAcrossTheYearsEndAreSharedByDays)
{
    TContractBill b = PeriodBill(QDate(2027, 1, 20), QDate(2026, 12, 15), QDate(2027, 1, 15));
    const QList<TBillYearPart> parts = BillYearParts(b);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].Year, 2026);
    EXPECT_EQ(parts[0].From, QDate(2026, 12, 15));
    EXPECT_EQ(parts[0].To, QDate(2026, 12, 31));
    EXPECT_EQ(parts[0].Hours, M("53.125"));
    EXPECT_EQ(parts[1].From, QDate(2027, 1, 1));
    EXPECT_EQ(parts[1].To, QDate(2027, 1, 15));
    // The last part takes the rest: the parts add up to the bill's hours.
    EXPECT_EQ(parts[0].Hours + parts[1].Hours, M("100"));

    // 10 hours over 3 days (two in 2026): 6.6667 and the rest.
    b.PeriodFrom = QDate(2026, 12, 30);
    b.PeriodTo = QDate(2027, 1, 1);
    b.Hours = M("10");
    const QList<TBillYearPart> three = BillYearParts(b);
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0].Hours, M("6.6667"));
    EXPECT_EQ(three[1].Hours, M("3.3333"));

    // Without a period: the payment day's year alone.
    b.PeriodFrom = QDate();
    b.PeriodTo = QDate();
    const QList<TBillYearPart> none = BillYearParts(b);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].From, QDate(2027, 1, 20));
    EXPECT_EQ(none[0].Hours, M("10"));
}

}  // namespace
