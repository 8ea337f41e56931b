/*
 * Checks the monthly base for sickness benefit, the daily amount taken from it and the Polish text
 * naming the rule applied. Approved payroll items are first gathered into calendar months, each
 * month's pay is restored to a whole month and reduced by contributions, and the months are then
 * averaged or replaced by the contract salary, with periodic bonuses added as monthly shares. The
 * tests enter this path at different stages, mostly with months built directly by the helpers.
 * Amounts are compared to the grosz, so both the order and the number of roundings matter.
 */
#include "domain/uSicknessBase.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A percentage, not a fraction: 6000.00 less 13.71 % is 6000.00 − 822.60 = 5177.40, the contract
// figure that recurs in the rows below.
const Currency Rate = M("13.71");  // 9.76 + 1.5 + 2.45

// Gives a month that counts in full: whole, full time and with every required day worked. Tests
// then change only the fields their case depends on. SocialRate is not set here, so the rate
// passed to the calculation applies.
TSicknessBaseMonth FullMonth(int year, int month, const char* fixed, const char* variable = "0")
{
    TSicknessBaseMonth m;
    m.Year = year;
    m.Month = month;
    m.FullMonth = true;
    m.WorkTimeNumerator = 1;
    m.WorkTimeDenominator = 1;
    m.FixedAmount = M(fixed);
    m.VariableAmount = M(variable);
    // Equal day counts leave variable pay unscaled. With 21 days required, 10 worked is under half
    // and 11 is not.
    m.RequiredDays = m.WorkedDays = 21;
    return m;
}

// Months are in calendar order from index 0, so index 5 is June and index 11 is December; the rows
// below rely on this when they alter one month.
TSicknessBaseMonths Year(int year, const char* fixed, const char* variable = "0")
{
    TSicknessBaseMonths r;
    for (int m = 1; m <= 12; ++m)
        r << FullMonth(year, m, fixed, variable);
    return r;
}
}  // namespace

TEST(SicknessBase, WorkedFigures)
{
    struct Row {
        const char* name;
        // Takes the rule text by reference, so one call yields both the amount and its
        // explanation; rows for functions without a text ignore the argument.
        std::function<Currency(QString&)> calc;
        Currency expected;
        const char* rule;  // nullptr: not checked
    };
    const Row rows[] = {
        {"hired on the 10th of the previous month: contract salary, art. 37",
         [](QString& rule) {
             TSicknessBaseMonth m = FullMonth(2025, 2, "4000");
             // With its only month not whole there is nothing to average, so the 4000.00 is left
             // out and the 6000.00 salary, less contributions, is the base.
             m.FullMonth = false;
             return TSicknessBaseCalc::Calculate(QDate(2025, 3, 5), {m}, M("6000"), 1, 1, Rate, rule);
         },
         M("5177.40"), "wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)"},
        {"less than half worked in every month: art. 38, the months' own pay topped up",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2024, "5000");
             // Every month must be under half for this rule; one month with enough days would be
             // averaged alone instead. No deduction or variable pay is set, so topping up adds
             // nothing: 5000.00 − 685.50 = 4314.50.
             for (TSicknessBaseMonth& m : ms)
                 m.WorkedDays = 10;
             return TSicknessBaseCalc::Calculate(QDate(2025, 1, 20), ms, M("6000"), 1, 1, Rate, rule);
         },
         M("4314.50"),
         "wynagrodzenie uzupełnione do pełnego miesiąca z 12 mies. (art. 38 ust. 2 - w każdym miesiącu przepracowano "
         "mniej niż połowę czasu pracy)"},
        {"a month with excused absence counts as 8000.00 before contributions",
         [](QString&) {
             TSicknessBaseMonth m = FullMonth(2025, 4, "3000", "3000");
             // Fixed pay gets its deduction back, 3000 + 1000 = 4000, while variable pay is scaled
             // by required over worked days, 3000 × 20 / 15 = 4000. Contributions come off the
             // sum: 8000.00 − 1096.80 = 6903.20.
             m.FixedDeduction = M("1000");
             m.RequiredDays = 20;
             m.WorkedDays = 15;
             m.JustifiedDays = 5;
             return SicknessBaseMonthAmount(m, Rate);
         },
         M("6903.20"), nullptr},
        {"average of the counted months, art. 36",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2024, "5000", "0");
             // Contributions are taken from each month before averaging: June gives 6200.00 −
             // 850.02 = 5349.98.
             ms[5].VariableAmount = M("1200");  // one month with a bonus
             ms[6].WorkedDays = 5;              // under half: not counted
             return TSicknessBaseCalc::Calculate(QDate(2025, 1, 20), ms, M("6000"), 1, 1, Rate, rule);
         },
         // (10 × 4314.50 + 5349.98) / 11
         M("4408.63"), "przeciętne wynagrodzenie z 11 mies. przed miesiącem niezdolności (art. 36)"},
        {"changed work time: contract salary plus the variable average, art. 40",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2024, "3000", "600");
             // The months are at half time while the call asks for 1/1. Their fixed 3000.00
             // therefore no longer counts and the full contract salary takes its place; only
             // variable pay is still averaged from them.
             for (TSicknessBaseMonth& m : ms)
                 m.WorkTimeNumerator = 1, m.WorkTimeDenominator = 2;
             return TSicknessBaseCalc::Calculate(QDate(2025, 1, 20), ms, M("6000"), 1, 1, Rate, rule);
         },
         // 5177.40 + (600 − 82.26)
         M("5695.14"), "zmiana etatu - wynagrodzenie z umowy i średnie składniki zmienne z 12 mies. (art. 40)"},
        {"quarterly bonus of 900.00 for Q2, incapacity on 10 November: 900 / 12",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2025, "0");
             TSicknessPeriodicBonus b;
             b.Period = bnpQuarterly;
             b.ForFrom = QDate(2025, 4, 1);
             b.ForTo = QDate(2025, 6, 30);
             b.Amount = M("900");
             // The bonus is attached to July although it is for April to June; ForFrom and ForTo
             // carry the period it was earned in. Its share is 900 / 12 = 75.00, less 10.28 in
             // contributions, which gives 64.72.
             ms[6].Bonuses << b;
             return TSicknessBaseCalc::PeriodicBonusPart(QDate(2025, 11, 10), ms, Rate, rule);
         },
         M("64.72"), "premie kwartalne 900,00 zł / 12 mies. (art. 42 ust. 2)"},
        {"the same bonus for a person employed from 1 February: 900 / 8",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2025, "0");
             // Dropping January shifts the indexes, so July is now at 5. The employment date
             // passed to the call shortens the divisor: from 1 February to the end of September,
             // the last full quarter before November, there are 8 months.
             ms.remove(0);
             TSicknessPeriodicBonus b;
             b.Period = bnpQuarterly;
             b.ForFrom = QDate(2025, 4, 1);
             b.ForTo = QDate(2025, 6, 30);
             b.Amount = M("900");
             ms[5].Bonuses << b;
             return TSicknessBaseCalc::PeriodicBonusPart(QDate(2025, 11, 10), ms, Rate, rule, QDate(2025, 2, 1));
         },
         // 112.50 − 15.42
         M("97.08"), "premie kwartalne 900,00 zł / 8 mies. (art. 42 ust. 2)"},
        {"annual bonus of the previous year with the monthly base",
         [](QString& rule) {
             TSicknessBaseMonths ms = Year(2024, "5000");
             TSicknessPeriodicBonus b;
             b.Period = bnpAnnual;
             // ForFrom stays unset, so the end date alone has to place the bonus in 2024. January
             // 2024 falls outside the twelve months before February 2025 and January 2025 has no
             // entry, which leaves 11 months to average, while the bonus is still divided by 12.
             b.ForTo = QDate(2024, 12, 31);
             b.Amount = M("2400");
             ms[11].Bonuses << b;
             return TSicknessBaseCalc::Calculate(QDate(2025, 2, 3), ms, M("5000"), 1, 1, Rate, rule);
         },
         // February 2024 to January 2025 hold 11 full months: 4314.50 + 200 − 27.42
         M("4487.08"),
         "przeciętne wynagrodzenie z 11 mies. przed miesiącem niezdolności (art. 36); premie roczne 2\u00A0400,00 zł / 12 "
         "mies. (art. 42 ust. 3)"},
        {"daily amount of 4500.00 at 80 %", [](QString&) { return DailyBenefit(M("4500"), M("80")); }, M("120"), nullptr},
        {"daily amount of 4500.00 at 70 %", [](QString&) { return DailyBenefit(M("4500"), M("70")); }, M("105"), nullptr},
        // 4501.07 × 70 % / 30 = 105.024966…: rounded once to grosze, not first to 105.0250.
        {"daily amount rounded once", [](QString&) { return DailyBenefit(M("4501.07"), M("70")); }, M("105.02"),
         nullptr},
        {"daily amount at 81.5 %", [](QString&) { return DailyBenefit(M("5000"), M("81.5")); }, M("135.83"), nullptr},
        // 100.0033 × 3 / 2 = 150.00495: supplemented variable pay rounded once to grosze.
        {"supplemented variable pay rounded once",
         [](QString&) {
             TSicknessBaseMonth m = FullMonth(2025, 4, "0", "100.0033");
             m.RequiredDays = 3;
             m.WorkedDays = 2;
             m.JustifiedDays = 1;
             // A month's own rate takes precedence over the one passed in. At 0.01 % the
             // contribution is 0.015, rounded to 0.02. Rounding the pay through 150.0050 to 150.01
             // would end at 149.99, so the row tells the two ways apart.
             m.SocialRate = M("0.01");
             return SicknessBaseMonthAmount(m, Rate);
         },
         M("149.98"), nullptr},  // 150.00 − 0.02
        {"lowest base at half time",
         [](QString&) { return MinimumSicknessBase(M("4666"), Rate, 1, 2); }, M("2013.15"), nullptr},
        {"lowest base without a minimum wage", [](QString&) { return MinimumSicknessBase(Currency(), Rate, 1, 1); },
         Currency(), nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh for each row, so a text left by an earlier row cannot satisfy this one.
        QString rule;
        EXPECT_EQ(r.calc(rule), r.expected);
        if (r.rule) {
            EXPECT_EQ(rule, QString::fromUtf8(r.rule));
        }
    }
    // Only whole calendar months between the dates count, and the end date itself is excluded:
    // from 15 March to 1 May that is April alone, while on 30 April the month is not yet complete.
    // A null start gives zero.
    EXPECT_EQ(FullCalendarMonthsBetween(QDate(2025, 3, 15), QDate(2025, 5, 1)), 1);
    EXPECT_EQ(FullCalendarMonthsBetween(QDate(2025, 3, 15), QDate(2025, 4, 30)), 0);
    EXPECT_EQ(FullCalendarMonthsBetween(QDate(2025, 3, 31), QDate(2025, 6, 1)), 2);
    EXPECT_EQ(FullCalendarMonthsBetween(QDate(), QDate(2025, 6, 1)), 0);
}

TEST(SicknessBase, MonthsFromApprovedItems)
{
    TEmploymentContract hourly;
    hourly.Id = 2;
    // Pay kind is looked up by contract id, and item b below refers to this contract. Item a has
    // contract 1, which is not in the list, and its basic pay counts as fixed.
    hourly.PayKind = epkHourly;
    TPayrollItem a;
    a.PayrollStatus = prsApproved;
    a.ContractId = 1;
    a.Year = 2025;
    a.Month = 3;
    // Items a and b split March at the 15th. Neither covers the month alone, but together they
    // must make it a full one.
    a.PeriodFrom = QDate(2025, 3, 1);
    a.PeriodTo = QDate(2025, 3, 15);
    a.WorkTimeNumerator = 1;
    a.WorkTimeDenominator = 2;
    a.RequiredDays = 10;
    a.WorkedDays = 8;
    a.JustifiedDays = 2;
    a.JustifiedDeduction = M("100");
    a.SocialBase = M("2000");
    a.PensionInsured = M("195.20");
    a.DisabilityInsured = M("30");
    a.Sickness = M("49");
    a.Components << NewPayComponent(pckBasic, M("2000"));
    TPayComponent bonus = NewPayComponent(pckBonus, M("900"));
    // A component with a bonus period goes to the month's Bonuses, not its variable pay; otherwise
    // VariableAmount would be 2400.00 rather than 1500.00.
    bonus.BonusPeriod = bnpQuarterly;
    bonus.ForTo = QDate(2025, 3, 31);
    a.Components << bonus;
    a.Components << NewPayComponent(pckAward, M("500"));  // outside the base

    // The copy keeps a's social base and contributions, so the month's rate is worked out from
    // doubled sums. The components are replaced, which leaves the bonus and the award in a only.
    TPayrollItem b = a;
    b.ContractId = 2;  // hourly: the automatic basic pay is variable
    b.PeriodFrom = QDate(2025, 3, 16);
    b.PeriodTo = QDate(2025, 3, 31);
    b.WorkTimeNumerator = 1;
    b.WorkTimeDenominator = 1;
    b.RequiredDays = 11;
    b.WorkedDays = 11;
    b.JustifiedDays = 0;
    b.JustifiedDeduction = Currency();
    b.Components = {NewPayComponent(pckBasic, M("1500"))};

    // Has a month of its own, so counting a draft would show up as a second month in the result.
    TPayrollItem draft = a;
    draft.PayrollStatus = prsDraft;
    draft.Month = 4;

    const TSicknessBaseMonths ms = TSicknessBaseCalc::MonthsFromItems({b, draft, a}, {hourly});
    // ASSERT stops the test here, because indexing an empty list below would be out of range.
    ASSERT_EQ(ms.size(), 1);
    const TSicknessBaseMonth& m = ms[0];
    EXPECT_TRUE(m.FullMonth);
    EXPECT_EQ(m.WorkTimeDenominator, 1);
    EXPECT_EQ(m.FixedAmount, M("2000"));
    EXPECT_EQ(m.VariableAmount, M("1500"));
    EXPECT_EQ(m.FixedDeduction, M("100"));
    ASSERT_EQ(m.Bonuses.size(), 1);
    EXPECT_EQ(m.Bonuses[0].Amount, M("900"));
    // Amounts of the two parts are added, but days are not: the month takes b's 11 days, not 10 +
    // 11 = 21, and b's work time as well.
    EXPECT_EQ(m.RequiredDays, 11);
    EXPECT_EQ(m.WorkedDays, 11);
    EXPECT_EQ(m.SocialRate, M("13.71"));  // 548.40 / 4000.00

    // 27,429.90 / 200,000.00 = 13.71495 %: rounded once to 13.71, not through 13.7150 to 13.72.
    TPayrollItem high = a;
    high.SocialBase = M("200000");
    high.PensionInsured = M("27429.90");
    high.DisabilityInsured = Currency();
    high.Sickness = Currency();
    EXPECT_EQ(TSicknessBaseCalc::MonthsFromItems({high}, {}).at(0).SocialRate, M("13.71"));
}

// Items come by contract or by id, not always by month: the months come out
// in calendar order, and of a month's items with the same days the first
// given tells the excused days.
TEST(SicknessBase, MonthsFromItemsInAnyOrder)
{
    // All items have the same required and worked days, so only their order can decide whose
    // excused days are kept. Periods and contract are left unset.
    const auto item = [](int year, int month, int justified, const char* basic) {
        TPayrollItem i;
        i.PayrollStatus = prsApproved;
        i.Year = year;
        i.Month = month;
        i.RequiredDays = 20;
        i.WorkedDays = 18;
        i.JustifiedDays = justified;
        i.Components << NewPayComponent(pckBasic, M(basic));
        return i;
    };
    // December 2024 is given second but must come out first, so sorting has to look at the year
    // before the month. Items of one month are not adjacent either, and must still be joined.
    const TSicknessBaseMonths ms = TSicknessBaseCalc::MonthsFromItems(
        {item(2025, 3, 2, "3000"), item(2024, 12, 0, "1000"), item(2025, 1, 1, "2000"), item(2025, 3, 5, "100"),
         item(2025, 1, 4, "200")},
        {});
    ASSERT_EQ(ms.size(), 3);
    const QList<std::pair<int, int>> months{{ms[0].Year, ms[0].Month}, {ms[1].Year, ms[1].Month},
                                            {ms[2].Year, ms[2].Month}};
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside would split the macro's arguments.
    EXPECT_EQ(months, (QList<std::pair<int, int>>{{2024, 12}, {2025, 1}, {2025, 3}}));
    // Pay is summed over both January items, 2000 + 200, while the excused days stay at the first
    // item's 1 instead of becoming 4 or 5.
    EXPECT_EQ(ms[1].FixedAmount, M("2200"));
    EXPECT_EQ(ms[1].JustifiedDays, 1);
    EXPECT_EQ(ms[2].FixedAmount, M("3100"));
    EXPECT_EQ(ms[2].JustifiedDays, 2);
}

TEST(SicknessBase, FixedPayInFullAndMonthsUnderHalfToppedUp)
{
    struct Row {
        const char* name;
        std::function<Currency(QString&)> calc;
        Currency expected;
        const char* rule;  // nullptr: not checked
    };
    // 20 days to work, 5 worked: 6,000.00 salary paid as 1,500.00, 1,500.00
    // variable pay earned as 375.00.
    const auto underHalf = [](const char* variable) {
        TSicknessBaseMonths ms = Year(2024, "1500", variable);
        for (TSicknessBaseMonth& m : ms) {
            // Restores the salary: 1500 + 4500 = 6000. Variable pay is raised by 20 / 5 instead,
            // so 375 becomes 1500.
            m.FixedDeduction = M("4500");
            m.RequiredDays = 20;
            m.WorkedDays = 5;
            m.JustifiedDays = 15;
        }
        return ms;
    };
    // Some lambdas capture underHalf by reference, which holds only because the rows are called
    // within this same test; they must not outlive it.
    const Row rows[] = {
        {"sickness only on days off: the cut salary is restored, the variable pay is not scaled",
         [](QString&) {
             TSicknessBaseMonth m = FullMonth(2025, 11, "5600", "1000");
             m.FixedDeduction = M("400");  // two thirtieths of 6,000.00
             // Equal day counts make the scaling factor 1, yet the 400.00 still has to be added
             // back. Restoring fixed pay therefore depends on the deduction, not on excused
             // working days: 5600 + 400 + 1000 = 7000.
             m.RequiredDays = m.WorkedDays = 18;
             m.JustifiedDays = 0;
             return SicknessBaseMonthAmount(m, Rate);
         },
         M("6040.30"), nullptr},  // 7,000.00 less 13.71 %
        {"under half in every month: the pay topped up to the whole month, variable pay kept",
         [&](QString& rule) {
             // Each month comes to 6000 + 1500 = 7500.00, less 1028.25 in contributions. Without
             // variable pay, as in the next row, the same months give exactly the contract's
             // 5177.40.
             return TSicknessBaseCalc::Calculate(QDate(2025, 1, 20), underHalf("375"), M("6000"), 1, 1, Rate, rule);
         },
         M("6471.75"),
         "wynagrodzenie uzupełnione do pełnego miesiąca z 12 mies. (art. 38 ust. 2 - w każdym miesiącu przepracowano "
         "mniej niż połowę czasu pracy)"},
        {"under half in every month with fixed pay alone: the contract's figure",
         [&](QString& rule) {
             return TSicknessBaseCalc::Calculate(QDate(2025, 1, 20), underHalf("0"), M("6000"), 1, 1, Rate, rule);
         },
         M("5177.40"), nullptr},
        {"hired 14 months before, no lists in the program: the contract, and where to enter the pay",
         [](QString& rule) {
             // The month list is empty here and in the next row, and the amounts are equal; only
             // the employment date decides the text. Whole months lie between 2 January 2024 and
             // March 2025, so the explanation is absent payrolls, not too short an employment.
             return TSicknessBaseCalc::Calculate(QDate(2025, 3, 5), {}, M("6000"), 1, 1, Rate, rule,
                                                 QDate(2024, 1, 2));
         },
         M("5177.40"),
         "wynagrodzenie z umowy za pełny miesiąc - brak zatwierdzonych list płac za miesiące przed "
         "niezdolnością (zatrudnienie od 02.01.2024); podstawę z wynagrodzeń z poprzedniego programu wpisz w "
         "nieobecności w polu \"Podstawa wymiaru wpisana ręcznie\""},
        {"hired on the 10th of the month before: no full month of employment",
         [](QString& rule) {
             // From 10 February to the start of March there is no whole calendar month, so the
             // article 37 text applies.
             return TSicknessBaseCalc::Calculate(QDate(2025, 3, 5), {}, M("6000"), 1, 1, Rate, rule,
                                                 QDate(2025, 2, 10));
         },
         M("5177.40"), "wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca zatrudnienia)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QString rule;
        EXPECT_EQ(r.calc(rule), r.expected);
        // Without this check a null text would turn into an empty string and be compared with
        // whatever the calculation wrote.
        if (r.rule) {
            EXPECT_EQ(rule, QString::fromUtf8(r.rule));
        }
    }
}
