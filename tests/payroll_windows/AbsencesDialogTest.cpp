// The absence dialog: its class functions on hand-made days, and the dialog
// itself previewing and saving on a real SQLite file.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/uAbsencesForm.h"

#include <QPlainTextEdit>

namespace {

// Builds one calculated day by hand. Figures come as text and go through M, so no floating-point
// literal is involved. The defaults give a working day of 8 hours without money; a day off has to
// be asked for with zero hours.
TAbsenceDay Day(const QDate& date, TAbsenceKind kind, TAbsencePay pay, const char* rate = "0",
                const char* base = "0", const char* daily = "0", const char* hours = "8", const char* hourRate = "0")
{
    TAbsenceDay d;
    d.Date = date;
    d.Kind = kind;
    d.Pay = pay;
    d.Rate = M(rate);
    d.Base = M(base);
    d.DailyPay = M(daily);
    d.Hours = M(hours);
    d.HourRate = M(hourRate);
    return d;
}

// 3-12 March 2025: three waiting days, then seven of employer sick pay.
TAbsenceDays Sickness()
{
    TAbsenceDays days;
    for (int i = 0; i < 10; ++i) {
        const QDate date(2025, 3, 3 + i);
        if (i < 3) {
            days << Day(date, akSickness, apWaiting);
        } else {
            TAbsenceDay d = Day(date, akSickness, apEmployer, "80", "5177.40", "138.06");
            // Both counters start at 1 on the first paid day: i = 3 gives 1 and i = 9 gives 7,
            // which SummaryText words as days 1-7. The waiting days leave them at their defaults.
            // Seven days at 138.06 make the 966.42 expected below.
            d.EmployerDay = i - 2;
            d.BenefitDay = i - 2;
            d.BaseRule = QStringLiteral("z umowy");
            days << d;
        }
    }
    return days;
}

// Leave on Monday 10 to Sunday 16 March 2025, the weekend off; Friday of 6 hours.
TAbsenceDays LeaveWeek(TAbsenceKind kind = akLeave)
{
    TAbsenceDays days;
    for (int i = 0; i < 7; ++i) {
        const QDate date(2025, 3, 10 + i);
        const bool weekend = date.dayOfWeek() >= 6;
        const char* hours = weekend ? "0" : date.dayOfWeek() == 5 ? "6" : "8";
        // Daily pay is hours times 35.50: 8 hours give 284 and 6 give 213, so the week pays 4 ×
        // 284 + 213 = 1,349.
        const char* daily = weekend ? "0" : date.dayOfWeek() == 5 ? "213" : "284";
        // Weekend days keep apPaidLeave, the rate of 100 and the hourly rate; what differs is zero
        // hours and zero pay. The dialog therefore has to recognise a day off by its hours, and
        // Segments has to show its rate as zero.
        days << Day(date, kind, apPaidLeave, "100", "0", daily, hours, "35.50");
    }
    return days;
}

}  // namespace

// Segments folds consecutive days into rows. The cases start a new row when a date is skipped or
// when the payment, base, hospital stay, kind or day-off state changes. A different daily pay
// within paid leave does not split the row, as the shorter Friday shows.
TEST(AbsenceDialogFunctions, SegmentsOfTheTypicalRuns)
{
    struct TExpected {
        QDate From;
        int Days;
        TAbsencePay Pay;
        bool DayOff;
        const char* Rate;
        const char* Base;
        const char* Daily;
        const char* Amount;
    };
    // The same three days serve two cases that differ in PayerPays. When ZUS pays, the row keeps
    // the rate of 80 but has zero base, daily pay and amount; when the payer pays, the amount is 3
    // × 106.67 = 320.01.
    TAbsenceDays zus;
    for (int i = 0; i < 3; ++i)
        zus << Day(QDate(2025, 5, 1 + i), akSickness, apZus, "80", "4000", "106.67");
    // The daily figures are base × rate / 30: 4,000 at 80 % gives 106.67 and 4,500 gives 120.
    // Kind, payment and rate are equal on all three days, so the split comes from the base and the
    // daily pay that follows it.
    TAbsenceDays newBase = {Day(QDate(2025, 4, 29), akSickness, apEmployer, "80", "4000", "106.67"),
                            Day(QDate(2025, 4, 30), akSickness, apEmployer, "80", "4000", "106.67"),
                            Day(QDate(2025, 5, 1), akSickness, apEmployer, "80", "4500", "120")};
    TAbsenceDays hospital = {Day(QDate(2025, 4, 1), akSickness, apEmployer, "80", "4000", "106.67"),
                             Day(QDate(2025, 4, 2), akSickness, apEmployer, "70", "4000", "93.33")};
    hospital[1].Hospital = true;
    // The two days are alike, but 2 April is missing. Merged, they would make a row whose dates
    // cover a day that is not part of the absence.
    TAbsenceDays gap = {Day(QDate(2025, 4, 1), akUnpaidLeave, apNone), Day(QDate(2025, 4, 3), akUnpaidLeave, apNone)};
    // Both days are apExhausted without money, and the kind alone tells them apart. They must stay
    // separate because SegmentText words the end of rehabilitation and the end of the sickness
    // benefit period differently.
    TAbsenceDays rehab = {Day(QDate(2025, 4, 1), akRehabilitation, apExhausted),
                          Day(QDate(2025, 4, 2), akSickness, apExhausted)};
    // Neither day is paid. The first has the default 8 hours, the second, a Saturday, has none,
    // and that makes it a day off with a row of its own.
    TAbsenceDays carer = {Day(QDate(2025, 4, 4), akCarerLeave, apNone), Day(QDate(2025, 4, 5), akCarerLeave, apNone, "0",
                                                                             "0", "0", "0")};
    struct TCase {
        const char* Name;
        TAbsenceDays Days;
        bool PayerPays;
        QList<TExpected> Rows;
    } cases[] = {
        {"waiting then employer", Sickness(), false,
         {{QDate(2025, 3, 3), 3, apWaiting, false, "0", "0", "0", "0"},
          {QDate(2025, 3, 6), 7, apEmployer, false, "80", "5177.40", "138.06", "966.42"}}},
        // Paid leave merges across hours; the hourly rate of its first day shows.
        {"leave week", LeaveWeek(), false,
         {{QDate(2025, 3, 10), 5, apPaidLeave, false, "100", "0", "35.50", "1349"},
          {QDate(2025, 3, 15), 2, apPaidLeave, true, "0", "0", "0", "0"}}},
        {"zus paid by ZUS", zus, false, {{QDate(2025, 5, 1), 3, apZus, false, "80", "0", "0", "0"}}},
        {"zus paid by the payer", zus, true, {{QDate(2025, 5, 1), 3, apZus, false, "80", "4000", "106.67", "320.01"}}},
        {"a new base splits the run", newBase, false,
         {{QDate(2025, 4, 29), 2, apEmployer, false, "80", "4000", "106.67", "213.34"},
          {QDate(2025, 5, 1), 1, apEmployer, false, "80", "4500", "120", "120"}}},
        {"hospital splits the run", hospital, false,
         {{QDate(2025, 4, 1), 1, apEmployer, false, "80", "4000", "106.67", "106.67"},
          {QDate(2025, 4, 2), 1, apEmployer, false, "70", "4000", "93.33", "93.33"}}},
        {"a gap splits the run", gap, false,
         {{QDate(2025, 4, 1), 1, apNone, false, "0", "0", "0", "0"},
          {QDate(2025, 4, 3), 1, apNone, false, "0", "0", "0", "0"}}},
        {"rehabilitation apart from sickness", rehab, false,
         {{QDate(2025, 4, 1), 1, apExhausted, false, "0", "0", "0", "0"},
          {QDate(2025, 4, 2), 1, apExhausted, false, "0", "0", "0", "0"}}},
        {"carer leave without hours is a day off", carer, false,
         {{QDate(2025, 4, 4), 1, apNone, false, "0", "0", "0", "0"},
          {QDate(2025, 4, 5), 1, apNone, true, "0", "0", "0", "0"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAbsenceSegments segments = TfrmAbsence::Segments(c.Days, c.PayerPays);
        // The loop below indexes both lists with the same i, so unequal sizes must stop here. An
        // ASSERT leaves the whole test, so the cases after a failing one do not run.
        ASSERT_EQ(segments.size(), c.Rows.size());
        for (int i = 0; i < segments.size(); ++i) {
            const TAbsenceSegment& s = segments[i];
            const TExpected& e = c.Rows[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(s.DateFrom, e.From);
            // Days counts both ends: 3 March with 3 days ends on 5 March.
            EXPECT_EQ(s.DateTo, e.From.addDays(e.Days - 1));
            EXPECT_EQ(s.Days, e.Days);
            EXPECT_EQ(s.Pay, e.Pay);
            EXPECT_EQ(s.DayOff, e.DayOff);
            EXPECT_EQ(s.Rate, M(e.Rate));
            EXPECT_EQ(s.Base, M(e.Base));
            EXPECT_EQ(s.DailyPay, M(e.Daily));
            EXPECT_EQ(s.Amount, M(e.Amount));
        }
    }
    const TAbsenceSegments r = TfrmAbsence::Segments(rehab, false);
    EXPECT_TRUE(r[0].Rehabilitation);
    EXPECT_EQ(TfrmAbsence::SegmentText(r[0]), QStringLiteral("po 12 miesiącach świadczenia rehabilitacyjnego - bez "
                                                            "świadczenia"));
    EXPECT_EQ(TfrmAbsence::SegmentText(r[1]), QStringLiteral("po okresie zasiłkowym - bez zasiłku"));
    const TAbsenceSegments h = TfrmAbsence::Segments(hospital, false);
    EXPECT_EQ(TfrmAbsence::SegmentText(h[1]), QStringLiteral("wynagrodzenie chorobowe - pobyt w szpitalu"));
    EXPECT_EQ(TfrmAbsence::SegmentText(TfrmAbsence::Segments(LeaveWeek(), false)[1]),
              QStringLiteral("dzień wolny według rozkładu - nie jest dniem urlopu"));
}

TEST(AbsenceDialogFunctions, DayOffPayTextAndDaysCount)
{
    struct TCase {
        const char* Name;
        TAbsenceKind Kind;
        TAbsenceDays Days;
        QString PayText;
        int Count;
    } cases[] = {
        {"sickness counts calendar days", akSickness, Sickness(),
         QStringLiteral("okres wyczekiwania - bez świadczenia 3 dni; wynagrodzenie chorobowe 7 dni"), 14},
        {"leave counts working days", akLeave, LeaveWeek(),
         QStringLiteral("płatne jak za urlop 5 dni; dni wolne według rozkładu (bez urlopu) 2 dni"), 5},
        {"leave on demand too", akLeaveOnDemand, LeaveWeek(akLeaveOnDemand),
         QStringLiteral("płatne jak za urlop 5 dni; dni wolne według rozkładu (bez urlopu) 2 dni"), 5},
        {"leave without days counts the calendar", akLeave, {}, QString(), 14},
        {"one day", akUnpaidLeave, {Day(QDate(2025, 3, 3), akUnpaidLeave, apNone, "0", "0", "0", "0")},
         QStringLiteral("bez wynagrodzenia 1 dzień"), 14},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The absence spans 14 calendar days in all cases, whatever the day list holds. Sickness
        // counts 14 although its list has ten days; leave counts the five listed days with hours,
        // and falls back to the 14 when the list is empty.
        const TAbsence absence = NewAbsence(1, 1, c.Kind, QDate(2025, 3, 3), QDate(2025, 3, 16));
        // Days are grouped by how they are paid, with the singular form for one day. The unpaid
        // day has zero hours and is still reported as unpaid, since unpaid leave is not among the
        // kinds with days off.
        EXPECT_EQ(TfrmAbsence::PayText(c.Days), c.PayText);
        EXPECT_EQ(TfrmAbsence::DaysCount(absence, c.Days), c.Count);
    }
    // Only leave kinds and carer leave have days off; a sick Saturday is sick.
    EXPECT_TRUE(TfrmAbsence::IsDayOff(Day(QDate(2025, 3, 15), akOccasional, apPaidLeave, "0", "0", "0", "0")));
    EXPECT_FALSE(TfrmAbsence::IsDayOff(Day(QDate(2025, 3, 15), akSickness, apEmployer, "80", "0", "0", "0")));
    // Half an hour of scheduled work is enough for a leave day: the limit is zero hours, not a
    // full working day.
    EXPECT_FALSE(TfrmAbsence::IsDayOff(Day(QDate(2025, 3, 14), akLeave, apPaidLeave, "100", "0", "0", "0.5")));
    // Without dates there is no calendar span to count, so the result must be 0.
    EXPECT_EQ(TfrmAbsence::DaysCount(NewAbsence(1, 1, akSickness, QDate(), QDate()), {}), 0);
}

// SummaryText adds a sentence for each situation it finds among the days, and gives an empty
// string for no days. Amounts have a decimal comma and a no-break space between thousands; the
// escape in the expected text keeps that space distinguishable from a plain one.
TEST(AbsenceDialogFunctions, SummarySentences)
{
    EXPECT_EQ(TfrmAbsence::SummaryText({}, false), QString());
    EXPECT_EQ(TfrmAbsence::SummaryText(Sickness(), false),
              QStringLiteral("Wynagrodzenie chorobowe: 7 dni, 966,42 zł; podstawa 5\u00A0177,40 zł - z umowy. W 2025 r. to "
                             "dni 1-7 wynagrodzenia chorobowego (limit 33 dni, po roku ukończenia 50 lat - 14; z dniami "
                             "u poprzednich pracodawców). Okres wyczekiwania (30 dni ubezpieczenia chorobowego): 3 dni "
                             "bez wynagrodzenia chorobowego i zasiłku. Okres zasiłkowy (182 dni, w ciąży 270): do dnia "
                             "7."));
    TAbsenceDays zus = {Day(QDate(2025, 5, 1), akSickness, apZus, "80", "4000", "106.67"),
                        Day(QDate(2025, 5, 2), akSickness, apZus, "80", "4000", "106.67")};
    EXPECT_EQ(TfrmAbsence::SummaryText(zus, false),
              QStringLiteral("Zasiłek wypłaca ZUS: 2 dni - przekaż do ZUS zaświadczenie płatnika (Z-3) albo wniosek."));
    EXPECT_EQ(TfrmAbsence::SummaryText(zus, true),
              QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: 2 dni, "
                             "213,34 zł (potrącany ze składek w DRA)."));
    EXPECT_EQ(TfrmAbsence::SummaryText(LeaveWeek(), false),
              QStringLiteral("Dni wolne według rozkładu czasu pracy (2 dni) nie są dniami urlopu - urlopu udziela się "
                             "w dni pracy, w godzinach z rozkładu (art. 154¹ KP)."));
    // No base or rate is given, so the amount is 0,00 zł. The request date is on one day and the
    // other title on the other: a single day carrying either is enough for its sentence.
    TAbsenceDays maternity = {Day(QDate(2025, 6, 1), akMaternity, apZus), Day(QDate(2025, 6, 2), akMaternity, apZus)};
    maternity[0].CompensationRequest = QDate(2025, 6, 20);
    maternity[1].OtherTitles = motOtherPayer;
    EXPECT_EQ(TfrmAbsence::SummaryText(maternity, true),
              QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: 2 dni, 0,00 zł "
                             "(potrącany ze składek w DRA). Wniosek o wyrównanie zasiłku za urlop macierzyński do 100% "
                             "(art. 31 ust. 4) z dnia 20.06.2025: płatnik zasiłków wypłaca wyrównanie na liście płac za "
                             "miesiąc wniosku (bez wyrównania, gdy w roku od początku urlopu jest dzień urlopu "
                             "rodzicielskiego). Zasiłek także z innych tytułów - podwyższenie wypłaca inny płatnik albo "
                             "ZUS (tu bez podwyższenia)."));
    // Both days are past their benefit, but they are counted by kind: one of sickness and one of
    // rehabilitation, each in its own sentence.
    TAbsenceDays exhausted = {Day(QDate(2025, 6, 1), akSickness, apExhausted),
                              Day(QDate(2025, 6, 2), akRehabilitation, apExhausted)};
    EXPECT_EQ(TfrmAbsence::SummaryText(exhausted, false),
              QStringLiteral("Po okresie zasiłkowym: 1 dzień bez zasiłku chorobowego (możliwe świadczenie "
                             "rehabilitacyjne z ZUS). Świadczenie rehabilitacyjne przysługuje najwyżej 12 miesięcy (art. "
                             "18 ust. 2 ustawy zasiłkowej): 1 dzień bez świadczenia."));
}

TEST(AbsenceDialogFunctions, LeaveText)
{
    TLeaveYear none;
    none.Year = 2025;
    EXPECT_EQ(TfrmAbsence::LeaveText(none), QStringLiteral("W 2025 r. pracownik nie ma umowy o pracę."));
    TLeaveYear leave;
    leave.Year = 2025;
    leave.Employed = true;
    leave.BaseDays = 26;
    leave.WorkTimeNumerator = 1;
    leave.WorkTimeDenominator = 1;
    // The balance is 208 + 16 - 4.5 = 219.5 hours, and 40 used leave 179.5. At full time a day of
    // leave is 8 hours, so 179.5 / 8 = 22.4375 is shown as 22,44 days.
    leave.EntitlementHours = M("208");
    leave.CarryHours = M("16");
    leave.AdjustHours = M("-4.5");
    leave.UsedHours = M("40");
    leave.OnDemandDays = 1;
    leave.Rule = QStringLiteral("26 dni");
    EXPECT_EQ(TfrmAbsence::LeaveText(leave),
              QStringLiteral("Urlop wypoczynkowy 2025: do wykorzystania 219,5 godz. (wymiar 208 - 26 dni; zaległy 16; "
                             "korekty -4,5), wykorzystano z tą nieobecnością 40 godz., pozostało 179,5 godz. (22,44 "
                             "dni); na żądanie 1 z 4 dni."));
    // With these figures at their defaults the text ended after the days on demand. Once they are
    // set, the added sentence lists three limits, including the one still at 0 of 16 hours.
    leave.ChildCareHours = M("8");
    leave.CarerDays = 2;
    EXPECT_TRUE(TfrmAbsence::LeaveText(leave).endsWith(
        QStringLiteral(" Opieka nad dzieckiem: 8 z 16 godz.; siła wyższa: 0 z 16 godz.; urlop opiekuńczy: 2 z 5 dni.")));
}

// Runs the dialog on the real repository, so the preview is calculated from stored contracts,
// unlike the hand-made days above.
class TAbsenceDialogTest : public TPayrollWindowTest {
protected:
    // Insured from 4 February: a sickness from 3 March has three waiting days.
    void HireInFebruary()
    {
        // Thirty days from 4 February end on 5 March: 25 in February and 5 in March. A sickness
        // from 3 March therefore waits on the 3rd, 4th and 5th and is paid from the 6th.
        TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 2, 4), 0, Employee);
        c.MonthlySalary = M("6000");
        Payroll->SaveContract(c, QStringLiteral("kadry"));
    }

    static void Choose(TfrmAbsence& form, qint32 personId, TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        // The position in Persons() is used as the combo's row, so both must keep the same order.
        // Likewise the kinds must stand in their combo in the order of the enum, whose value is
        // the row below.
        form.PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(form.Persons(), personId)));
        form.KindCombo()->setCurrentIndex(int(kind));
        // The tests read the preview right after these edits without asking for a refresh, so the
        // controls' changes must update it at once.
        form.FromEdit()->SetDate(from);
        form.ToEdit()->SetDate(to);
    }
};

TEST_F(TAbsenceDialogTest, PreviewOfSicknessAndLeaveAsTheRepositoryPricesThem)
{
    HireInFebruary();
    TfrmAbsence form(nullptr, Payroll.get(), Company, NewAbsence(CompanyId, 0, akSickness, Today, Today), Access);
    EXPECT_EQ(form.TitleLabel()->text(),
              QStringLiteral("Nowa nieobecność"));
    EXPECT_TRUE(form.PreviewSegments().isEmpty());
    EXPECT_EQ(form.SummaryLabel()->text(),
              QStringLiteral("Wybierz pracownika i dni nieobecności - wyliczenie pojawi się tutaj."));

    Choose(form, Employee, akSickness, QDate(2025, 3, 3), QDate(2025, 3, 12));
    ASSERT_EQ(form.PreviewSegments().size(), 2);
    TAppGridView* view = form.PreviewView();
    // Columns 3 to 8 hold days, description, rate, base, daily pay and amount. A waiting day has
    // no money, and its cells are blank rather than showing zeros.
    EXPECT_EQ(view->DisplayText(0, 4), QStringLiteral("okres wyczekiwania - bez świadczenia"));
    EXPECT_EQ(view->DisplayText(0, 6), QString());
    EXPECT_EQ(view->DisplayText(0, 8), QString());
    EXPECT_EQ(view->DisplayText(1, 4), QStringLiteral("wynagrodzenie chorobowe"));
    EXPECT_EQ(view->DisplayText(1, 3), QStringLiteral("7"));
    EXPECT_EQ(view->DisplayText(1, 5), QStringLiteral("80"));
    // The salary of 6,000.00 less 13.71 % of social contributions gives the base of 5,177.40; 80 %
    // of it over 30 is 138.06 a day, and 7 days give 966.42. Sickness() carries the same figures
    // by hand.
    EXPECT_EQ(view->DisplayText(1, 6), QStringLiteral("5\u00A0177,40"));
    EXPECT_EQ(view->DisplayText(1, 7), QStringLiteral("138,06"));
    EXPECT_EQ(view->DisplayText(1, 8), QStringLiteral("966,42"));
    EXPECT_TRUE(form.SummaryLabel()->text().startsWith(QStringLiteral("Wynagrodzenie chorobowe: 7 dni, 966,42 zł")));
    EXPECT_TRUE(form.SummaryLabel()->text().contains(QStringLiteral("Okres wyczekiwania (30 dni")));

    // A leave week: the weekend is a day-off row and the leave sentence follows.
    Choose(form, Employee, akLeave, QDate(2025, 3, 17), QDate(2025, 3, 23));
    ASSERT_EQ(form.PreviewSegments().size(), 2);
    EXPECT_EQ(view->DisplayText(1, 4), QStringLiteral("dzień wolny według rozkładu - nie jest dniem urlopu"));
    EXPECT_EQ(view->DisplayText(1, 8), QString());
    EXPECT_EQ(TfrmAbsence::PayText(form.Days()),
              QStringLiteral("płatne jak za urlop 5 dni; dni wolne według rozkładu (bez urlopu) 2 dni"));
    EXPECT_EQ(TfrmAbsence::DaysCount(form.ReadAbsence(), form.Days()), 5);
    EXPECT_TRUE(form.SummaryLabel()->text().contains(QStringLiteral(" Urlop wypoczynkowy 2025: do wykorzystania ")));
    // The absence is not saved yet, but its five working days of 8 hours already count as used.
    EXPECT_TRUE(form.SummaryLabel()->text().contains(QStringLiteral("wykorzystano z tą nieobecnością 40 godz.")));

    // Occasional leave: segments, no leave sentence.
    form.KindCombo()->setCurrentIndex(int(akOccasional));
    EXPECT_FALSE(form.PreviewSegments().isEmpty());
    EXPECT_FALSE(form.SummaryLabel()->text().contains(QStringLiteral("Urlop wypoczynkowy")));
    SnapPayroll(&form, QStringLiteral("absence-dialog"));
}

TEST_F(TAbsenceDialogTest, KindDrivesTheControlsAndNormalisationDropsLeftovers)
{
    HireInFebruary();
    TfrmAbsence form(nullptr, Payroll.get(), Company, NewAbsence(CompanyId, Employee, akMaternity, Today, Today),
                     Access);
    EXPECT_TRUE(form.MaternityCombo()->isEnabled());
    EXPECT_FALSE(form.HospitalFromEdit()->isEnabled());
    EXPECT_FALSE(form.CompensationEdit()->isEnabled());
    // The compensation date was locked under the initial maternity choice; this one opens it.
    form.MaternityCombo()->setCurrentIndex(int(mlMaternityAll));
    EXPECT_TRUE(form.CompensationEdit()->isEnabled());
    form.OtherTitlesCombo()->setCurrentIndex(int(motThisPayer));
    EXPECT_TRUE(form.OtherBenefitEdit()->isEnabled());
    form.OtherBenefitEdit()->SetValue(M("1200"));
    // Paternity closes the combo of other titles, and the amount that depends on it closes too,
    // although both were filled in a moment before.
    form.MaternityCombo()->setCurrentIndex(int(mlPaternity));
    EXPECT_FALSE(form.OtherTitlesCombo()->isEnabled());
    EXPECT_FALSE(form.OtherBenefitEdit()->isEnabled());

    form.KindCombo()->setCurrentIndex(int(akSickness));
    EXPECT_FALSE(form.MaternityCombo()->isEnabled());
    EXPECT_TRUE(form.HospitalFromEdit()->isEnabled());
    // Values entered under maternity must not travel with a sickness: the 1200 and motThisPayer
    // would otherwise be read into a record whose kind has no use for them.
    const TAbsence read = form.ReadAbsence();
    EXPECT_EQ(read.Kind, akSickness);
    EXPECT_EQ(read.OtherBenefit, Currency());
    EXPECT_EQ(read.OtherTitles, motNone);
}

TEST_F(TAbsenceDialogTest, SaveRefusalsAndReadOnly)
{
    HireInFebruary();
    TAbsence stored = NewAbsence(CompanyId, Employee, akLeave, QDate(2025, 3, 17), QDate(2025, 3, 18));
    Payroll->SaveAbsence(stored, QStringLiteral("kadry"));
    {
        TfrmAbsence form(nullptr, Payroll.get(), Company, stored, ReadOnly);
        EXPECT_EQ(form.StatusText(),
                  QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
        EXPECT_FALSE(form.PersonCombo()->isEnabled());
        EXPECT_FALSE(form.FromEdit()->isEnabled());
        EXPECT_FALSE(form.NotesMemo()->isEnabled());
        EXPECT_EQ(form.PreviewSegments().size(), 1);  // the preview still shows
        // Save itself refuses without the right to change, independently of the footer, which
        // offers nothing but closing.
        EXPECT_FALSE(form.Save());
        QStringList footer;
        for (QPushButton* b : form.Footer()->findChildren<QPushButton*>())
            footer << b->text();
        EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    }
    // Another user changed the absence meanwhile: the conflict shows and the dialog stays.
    TfrmAbsence form(nullptr, Payroll.get(), Company, stored, Access);
    // The change goes through a copy, so the form still holds the earlier state of the record. Its
    // save must be refused, or "moja" would overwrite the other user's "zmiana" unseen.
    TAbsence other = stored;
    other.Notes = QStringLiteral("zmiana");
    Payroll->SaveAbsence(other, QStringLiteral("ewa"));
    form.NotesMemo()->setPlainText(QStringLiteral("moja"));
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().contains(QStringLiteral("inny użytkownik")));
    // No person: the validation message.
    TfrmAbsence empty(nullptr, Payroll.get(), Company, NewAbsence(CompanyId, 0, akSickness, Today, Today), Access);
    EXPECT_FALSE(empty.Save());
    EXPECT_TRUE(empty.StatusIsError());
    EXPECT_FALSE(empty.StatusText().isEmpty());
}

TEST_F(TAbsenceDialogTest, ZusDaysShowTheEmployersFiguresOnlyWhileThePayerPaysBenefits)
{
    // Insured since 2020, so there are no waiting days. Of the 58 days, 30 in January and 28 in
    // February, the first 33 run to 3 February; the other 25, from 4 February, are ZUS days.
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2020"), QDate(2020, 1, 1), 6000, Employee);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    // 58 days: 33 of employer sick pay, then the benefit.
    const TAbsence sick = NewAbsence(CompanyId, Employee, akSickness, QDate(2025, 1, 2), QDate(2025, 2, 28));
    // Gives the first ZUS row, or -1, which ASSERT_GE stops before it reaches DisplayText. The
    // index found in the segments is used on the grid, so the grid must list its rows in the same
    // order.
    const auto zusRow = [](const TfrmAbsence& form) {
        for (int r = 0; r < form.PreviewSegments().size(); ++r)
            if (form.PreviewSegments()[r].Pay == apZus)
                return r;
        return -1;
    };
    {
        TfrmAbsence form(nullptr, Payroll.get(), Company, sick, Access);
        EXPECT_FALSE(form.PayerPays());
        const int r = zusRow(form);
        ASSERT_GE(r, 0);
        // The rate stays visible while ZUS pays; the base, daily pay and amount are blank because
        // the employer does not pay this benefit.
        EXPECT_EQ(form.PreviewView()->DisplayText(r, 5), QStringLiteral("80"));
        EXPECT_EQ(form.PreviewView()->DisplayText(r, 6), QString());
        EXPECT_EQ(form.PreviewView()->DisplayText(r, 7), QString());
        EXPECT_EQ(form.PreviewView()->DisplayText(r, 8), QString());
        EXPECT_TRUE(form.SummaryLabel()->text().contains(QStringLiteral("Zasiłek wypłaca ZUS: 25 dni - przekaż do ZUS "
                                                                        "zaświadczenie płatnika (Z-3) albo wniosek.")));
    }
    // More than 20 insured on 30 November 2024: the payer pays the benefit.
    for (int n = 0; n < 21; ++n) {
        // With the sick employee these 21 make 22 insured, above the limit of 20. Their contracts
        // start on 1 January 2024, so they are in force on the November day that decides.
        TEmploymentContract o = MakeContract(QStringLiteral("UP/%1/2024").arg(n + 2), QDate(2024, 1, 1), 5000,
                                             AddEmployee(QStringLiteral("P%1").arg(n)));
        Payroll->SaveContract(o, QStringLiteral("kadry"));
    }
    // The same absence in a new dialog: the number of insured is what has changed, so the filled
    // cells follow from PayerPays.
    TfrmAbsence form(nullptr, Payroll.get(), Company, sick, Access);
    EXPECT_TRUE(form.PayerPays());
    const int r = zusRow(form);
    ASSERT_GE(r, 0);
    EXPECT_FALSE(form.PreviewView()->DisplayText(r, 6).isEmpty());
    EXPECT_FALSE(form.PreviewView()->DisplayText(r, 7).isEmpty());
    EXPECT_FALSE(form.PreviewView()->DisplayText(r, 8).isEmpty());
    EXPECT_TRUE(form.SummaryLabel()->text().contains(
        QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: 25 dni, ")));
}
