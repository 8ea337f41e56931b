/*
 * Checks the rules for figures carried over from a previous payroll program when the switch falls
 * inside a year. The first test runs a table in which each case starts from a fresh valid record,
 * changes it and compares the exact message returned, an empty text meaning that the record is
 * accepted. Since one message comes back even when several rules are broken, some cases also fix
 * which rule is tested first. The second test covers the defaults of a new record, the last day
 * before the transition, the check for a running incapacity and the lookup by person and year.
 */
#include "domain/uPayrollOpening.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Takes whole units only; cases that need a finer step, such as the smallest negative amount, use
// Currency::fromRaw instead.
Currency C(qint64 units) { return Currency::fromInt(units); }

// Baseline that must pass validation itself, or the cases would report the wrong rule. The 50 %
// revenue and costs stay below the totals, the exempt revenue has a relief, and 33 sick-pay days
// sit on the upper limit, so 34 is the first value refused. No incapacity is set; cases that need
// one add it.
TPayrollOpening Valid()
{
    TPayrollOpening o = NewPayrollOpening(1, 5, 2025, D(2025, 7, 1));
    o.Revenue = C(42000);
    o.Costs = C(1500);
    o.CopyrightRevenue = C(10000);
    o.CopyrightCosts = C(1000);
    o.ExemptRevenue = C(3000);
    o.Relief = TBillRelief::brYouth;
    o.SickPayDays = 33;
    return o;
}

} // namespace

TEST(OpeningBalance, ValidationRulesInOrder)
{
    struct Case { const char* name; std::function<void(TPayrollOpening&)> change; const char* message; };
    // The "no person" case also sets the year 1999 yet expects the person message, so the person
    // is checked before the year. The two year cases keep a transition date in 2025, so the year
    // range must be checked before the date is compared with the year. The 270-day case is exact:
    // 4 October 2024 to 30 June 2025 is 89 days in 2024 and 181 in 2025.
    const QList<Case> cases = {
        {"valid record", [](TPayrollOpening&) {}, ""},
        {"transition on 2 January covers one day", [](TPayrollOpening& o) { o.TransitionDate = D(2025, 1, 2); }, ""},
        {"no company", [](TPayrollOpening& o) { o.CompanyId = 0; }, "Wybierz pracownika."},
        {"no person", [](TPayrollOpening& o) { o.PersonId = 0; o.Year = 1999; }, "Wybierz pracownika."},
        {"year before 2000", [](TPayrollOpening& o) { o.Year = 1999; }, "Podaj rok przejścia do programu."},
        {"year after 2100", [](TPayrollOpening& o) { o.Year = 2101; }, "Podaj rok przejścia do programu."},
        {"no transition date", [](TPayrollOpening& o) { o.TransitionDate = QDate(); }, "Dzień przejścia musi przypadać w roku 2025."},
        {"transition in another year", [](TPayrollOpening& o) { o.TransitionDate = D(2026, 2, 1); }, "Dzień przejścia musi przypadać w roku 2025."},
        {"transition on 1 January", [](TPayrollOpening& o) { o.TransitionDate = D(2025, 1, 1); },
         "Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się."},
        {"negative overtime hours", [](TPayrollOpening& o) { o.OvertimeHours = C(-1); },
         "Kwoty i godziny z poprzedniego programu nie mogą być ujemne."},
        {"negative pension base", [](TPayrollOpening& o) { o.PensionBase = Currency::fromRaw(-1); },
         "Kwoty i godziny z poprzedniego programu nie mogą być ujemne."},
        {"50 % revenue above revenue", [](TPayrollOpening& o) { o.CopyrightRevenue = o.Revenue + Currency::fromRaw(100); },
         "Przychód z kosztami 50% nie może przekraczać przychodu opodatkowanego."},
        {"50 % costs above costs", [](TPayrollOpening& o) { o.CopyrightCosts = C(1501); },
         "Koszty 50% nie mogą przekraczać kosztów uzyskania przychodu."},
        {"exempt revenue without a relief", [](TPayrollOpening& o) { o.Relief = TBillRelief::brNone; },
         "Wybierz ulgę przychodu zwolnionego (dla młodych, na powrót, dla rodzin 4+, dla seniorów)."},
        {"no exempt revenue needs no relief", [](TPayrollOpening& o) { o.ExemptRevenue = Currency(); o.Relief = TBillRelief::brNone; }, ""},
        {"34 sick-pay days", [](TPayrollOpening& o) { o.SickPayDays = 34; }, "Dni wynagrodzenia chorobowego w roku: 0-33."},
        {"negative sick-pay days", [](TPayrollOpening& o) { o.SickPayDays = -1; }, "Dni wynagrodzenia chorobowego w roku: 0-33."},
        {"incapacity from the transition day", [](TPayrollOpening& o) { o.IncapacityFrom = D(2025, 7, 1); o.BenefitDays = 5; },
         "Niezdolność do pracy z poprzedniego programu musi zaczynać się przed dniem przejścia."},
        {"incapacity from the day before, 1 benefit day", [](TPayrollOpening& o) { o.IncapacityFrom = D(2025, 6, 30); o.BenefitDays = 1; }, ""},
        {"incapacity with 270 days paid by ZUS", [](TPayrollOpening& o) { o.IncapacityFrom = D(2024, 10, 4); o.BenefitDays = 270; o.BenefitFromZus = true; }, ""},
        {"incapacity without benefit days", [](TPayrollOpening& o) { o.IncapacityFrom = D(2025, 6, 30); },
         "Dni okresu zasiłkowego do dnia przed przejściem: 1-270."},
        {"incapacity with 271 days", [](TPayrollOpening& o) { o.IncapacityFrom = D(2025, 6, 1); o.BenefitDays = 271; },
         "Dni okresu zasiłkowego do dnia przed przejściem: 1-270."},
        {"benefit days without incapacity", [](TPayrollOpening& o) { o.BenefitDays = 3; },
         "Okres zasiłkowy wpisuje się przy niezdolności do pracy trwającej w dniu przed przejściem - podaj jej pierwszy dzień."},
        {"ZUS flag alone", [](TPayrollOpening& o) { o.BenefitFromZus = true; },
         "Okres zasiłkowy wpisuje się przy niezdolności do pracy trwającej w dniu przed przejściem - podaj jej pierwszy dzień."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPayrollOpening o = Valid();
        c.change(o);
        EXPECT_EQ(ValidatePayrollOpening(o).toStdString(), std::string(c.message));
    }
}

TEST(OpeningBalance, LastDayIncapacityAndLookup)
{
    TPayrollOpening o = NewPayrollOpening(1, 5, 2024, D(2024, 3, 1));
    EXPECT_EQ(o.CompanyId, 1);
    EXPECT_EQ(o.PersonId, 5);
    EXPECT_EQ(o.Year, 2024);
    EXPECT_TRUE(o.Revenue.isZero());
    EXPECT_EQ(o.Relief, TBillRelief::brNone);
    // 2024 is a leap year, so the day before 1 March is the 29th.
    EXPECT_EQ(OpeningLastDay(o), D(2024, 2, 29));
    // A missing transition date must give an invalid date, not some day counted back from nothing.
    EXPECT_FALSE(OpeningLastDay(NewPayrollOpening(1, 5, 2024, QDate())).isValid());

    EXPECT_FALSE(HasOpeningIncapacity(o));
    o.IncapacityFrom = D(2024, 2, 20);
    // A first day alone is not enough; the incapacity counts once benefit days are entered too.
    EXPECT_FALSE(HasOpeningIncapacity(o));
    o.BenefitDays = 10;
    EXPECT_TRUE(HasOpeningIncapacity(o));

    TPayrollOpenings list;
    TPayrollOpeningArrayHelper::Add(list, NewPayrollOpening(1, 5, 2023, D(2023, 5, 1)));
    TPayrollOpeningArrayHelper::Add(list, o);
    // Both entries belong to person 5, so the year has to take part in the match. The result is a
    // position in the list, or -1 when no entry fits.
    EXPECT_EQ(TPayrollOpeningArrayHelper::IndexOf(list, 5, 2024), 1);
    EXPECT_EQ(TPayrollOpeningArrayHelper::IndexOf(list, 5, 2023), 0);
    EXPECT_EQ(TPayrollOpeningArrayHelper::IndexOf(list, 6, 2024), -1);
}
