/*
 * Checks jubilee awards from the amount through to the stored record: the percentage calculation,
 * the texts shown for an award, validation of thresholds, earlier employment periods and awards,
 * and lookups in lists. The validation tests are table driven: a correct record is built afresh
 * for a row, the row's function spoils one thing, and the result is compared by validity, field
 * and message. An empty message in a row stands for a valid record. Some rows break two rules at
 * once to fix which one is reported first.
 */
#include "domain/uPayrollJubilee.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The unnamed namespace gives this helper internal linkage, so the D defined in
// PayrollLeaveTest.cpp can be linked into the same program.
QDate D(int y, int m, int d) { return QDate(y, m, d); }


TJubileeThreshold T(int years, const char* percent) { return TJubileeThreshold{years, M(percent)}; }

// Returns a new valid award on each call, so a test may change its copy freely. The amount agrees
// with the other fields: 75% of 6000 is 4500.
TJubileeAward Award()
{
    TJubileeAward a;
    a.Id = 11;
    a.CompanyId = 1;
    a.PersonId = 7;
    a.Years = 20;
    a.RightDate = D(2025, 3, 10);
    a.Percent = M("75");
    a.BaseSalary = M("6000");
    a.Amount = M("4500");
    a.PayYear = 2025;
    a.PayMonth = 3;
    return a;
}

} // namespace

TEST(Jubilee, AmountNameAndPayText)
{
    EXPECT_EQ(JubileeAmount(M("6000"), M("75")), M("4500"));
    // The exact product is 1110.998889, which rounds to 1111.00. The next two rows end in exactly
    // half a grosz, 7499.985 and 0.015, and both go up.
    EXPECT_EQ(JubileeAmount(M("3333.33"), M("33.33")), M("1111"));
    EXPECT_EQ(JubileeAmount(M("4999.99"), M("150")), M("7499.99"));
    EXPECT_EQ(JubileeAmount(M("0.03"), M("50")), M("0.02"));
    // The exact product is 90.00495, so one rounding gives 90.00. Rounding to four places first
    // would give 90.0050 and then 90.01.
    EXPECT_EQ(JubileeAmount(M("6000.33"), M("1.5")), M("90.00"));  // rounded once

    TJubileeAward a = Award();
    EXPECT_EQ(JubileeAwardName(a), QStringLiteral("Nagroda jubileuszowa za 20 lat pracy"));
    // With no payroll number the text names the planned pay month. Once a number is set, the text
    // names that payroll instead, and Approved picks the word in brackets.
    EXPECT_EQ(JubileeAwardPayText(a), QStringLiteral("do wypłaty - lista za marzec 2025"));
    a.PayrollNumber = QStringLiteral("LP/3/2025");
    EXPECT_EQ(JubileeAwardPayText(a), QStringLiteral("na liście LP/3/2025 (robocza)"));
    a.Approved = true;
    EXPECT_EQ(JubileeAwardPayText(a), QStringLiteral("na liście LP/3/2025 (zatwierdzona)"));
}

TEST(Jubilee, ThresholdValidation)
{
    struct Case { const char* name; TJubileeThresholds list; const char* message; };
    // The valid list holds both ends of the allowed ranges, 1 and 70 years, 0.01 and 1000 percent,
    // and is deliberately unsorted. The duplicate row keeps the two 20-year entries apart, so
    // comparing neighbours would not be enough.
    const Case cases[] = {
        {"empty list", {}, ""},
        {"valid list", {T(20, "75"), T(25, "100"), T(70, "1000"), T(1, "0.01")}, ""},
        {"the same years twice", {T(20, "75"), T(25, "100"), T(20, "100")}, "Próg 20 lat jest wpisany dwa razy."},
        {"percent 0", {T(20, "0")}, "Próg 20 lat: procent wynagrodzenia - od 0,01 do 1000."},
        {"percent above 1000", {T(45, "1000.01")}, "Próg 45 lat: procent wynagrodzenia - od 0,01 do 1000."},
        {"71 years", {T(71, "100")}, "Lata stażu progu - od 1 do 70."},
        {"0 years", {T(0, "100")}, "Lata stażu progu - od 1 do 70."},
        {"first failure in list order", {T(20, "0"), T(71, "100")}, "Próg 20 lat: procent wynagrodzenia - od 0,01 do 1000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPayrollValidationResult r = ValidateJubileeThresholds(c.list);
        // Validity is derived from the expected text: a first character of zero means an empty
        // message. This keeps a row from contradicting itself.
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, pfNone);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }

    const TJubileeThresholds list = {T(25, "100"), T(20, "75"), T(40, "400"), T(30, "150")};
    // Sorted must return a new list in ascending years with each percent still attached to its
    // years. The check of list[0] below proves that the source keeps its order.
    const TJubileeThresholds sorted = TJubileeThresholdArrayHelper::Sorted(list);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted[0].Years, 20);
    EXPECT_EQ(sorted[3].Years, 40);
    EXPECT_EQ(sorted[2].Percent, M("150"));
    EXPECT_EQ(list[0].Years, 25);
    // The lookup goes by years of service and returns the position in the unsorted list, or -1
    // when there is no such threshold.
    EXPECT_EQ(TJubileeThresholdArrayHelper::IndexOf(list, 40), 2);
    EXPECT_EQ(TJubileeThresholdArrayHelper::IndexOf(list, 35), -1);
}

TEST(Jubilee, SeniorityPeriodValidation)
{
    struct Case { const char* name; std::function<void(TSeniorityPeriod&)> change; TPayrollField field; const char* message; };
    // The row without a person also lacks a start date, so the person must be checked first. The
    // employer of 200 characters has four spaces around it, 204 in all, and passes because the
    // limit applies to the trimmed text. Equal start and end dates are one day of employment.
    const QList<Case> cases = {
        {"valid", [](TSeniorityPeriod&) {}, pfNone, ""},
        {"one day", [](TSeniorityPeriod& p) { p.DateTo = p.DateFrom; }, pfNone, ""},
        {"no person", [](TSeniorityPeriod& p) { p.PersonId = 0; p.DateFrom = QDate(); }, pfPerson, "Wybierz pracownika."},
        {"no start", [](TSeniorityPeriod& p) { p.DateFrom = QDate(); }, pfDateFrom, "Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."},
        {"no end", [](TSeniorityPeriod& p) { p.DateTo = QDate(); }, pfDateFrom, "Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."},
        {"end before start", [](TSeniorityPeriod& p) { p.DateTo = D(1999, 12, 31); }, pfDateTo, "Koniec okresu zatrudnienia jest wcześniejszy niż początek."},
        {"employer of 201 characters", [](TSeniorityPeriod& p) { p.Employer = QString(201, QLatin1Char('e')); }, pfNone, "Pracodawca - najwyżej 200 znaków."},
        {"employer of 200 characters and spaces", [](TSeniorityPeriod& p) { p.Employer = QStringLiteral("  %1  ").arg(QString(200, QLatin1Char('e'))); }, pfNone, ""},
        {"notes of 501 characters", [](TSeniorityPeriod& p) { p.Notes = QString(501, QLatin1Char('u')); }, pfNone, "Uwagi - najwyżej 500 znaków."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The period is rebuilt for each row, so a change made by one row cannot leak into the
        // next.
        TSeniorityPeriod p;
        p.PersonId = 7;
        p.DateFrom = D(2000, 1, 1);
        p.DateTo = D(2004, 12, 31);
        p.Employer = QStringLiteral("Huta Pokój");
        c.change(p);
        const TPayrollValidationResult r = ValidateSeniorityPeriod(p);
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }
}

TEST(Jubilee, AwardValidationAndLookup)
{
    struct Case { const char* name; std::function<void(TJubileeAward&)> change; TPayrollField field; const char* message; };
    // The first failing row also clears the years, which shows that the person is checked before
    // the threshold. An amount of 0.004 is refused because it is zero after rounding to the grosz,
    // so a plain comparison with zero would let it through. The last row has 502 characters before
    // trimming and 500 after.
    const QList<Case> cases = {
        {"valid", [](TJubileeAward&) {}, pfNone, ""},
        {"no person", [](TJubileeAward& a) { a.PersonId = 0; a.Years = 0; }, pfPerson, "Wybierz pracownika."},
        {"no threshold", [](TJubileeAward& a) { a.Years = 0; }, pfNone, "Podaj próg nagrody (lata stażu)."},
        {"71 years", [](TJubileeAward& a) { a.Years = 71; }, pfNone, "Podaj próg nagrody (lata stażu)."},
        {"no right date", [](TJubileeAward& a) { a.RightDate = QDate(); }, pfDateFrom, "Podaj dzień nabycia prawa do nagrody."},
        {"zero amount", [](TJubileeAward& a) { a.Amount = Currency(); }, pfComponentAmount, "Kwota nagrody musi być większa od zera."},
        {"amount rounding to zero", [](TJubileeAward& a) { a.Amount = M("0.004"); }, pfComponentAmount, "Kwota nagrody musi być większa od zera."},
        {"pay month 0", [](TJubileeAward& a) { a.PayMonth = 0; }, pfMonth, "Podaj miesiąc listy płac, na której nagroda ma być wypłacona."},
        {"pay year 1999", [](TJubileeAward& a) { a.PayYear = 1999; }, pfMonth, "Podaj miesiąc listy płac, na której nagroda ma być wypłacona."},
        {"notes too long", [](TJubileeAward& a) { a.Notes = QString(501, QLatin1Char('u')); }, pfNone, "Uwagi - najwyżej 500 znaków."},
        {"long notes trimmed to 500", [](TJubileeAward& a) { a.Notes = QStringLiteral(" %1 ").arg(QString(500, QLatin1Char('u'))); }, pfNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJubileeAward a = Award();
        c.change(a);
        const TPayrollValidationResult r = ValidateJubileeAward(a);
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }

    TJubileeAward raw = Award();
    // Both amounts are rounded to the grosz: 6000.005 goes up to 6000.01 and 4500.004 goes down to
    // 4500.00.
    raw.BaseSalary = M("6000.005");
    raw.Amount = M("4500.004");
    const TJubileeAward n = TJubileeAwardHelper::Normalized(raw);
    EXPECT_EQ(n.BaseSalary, M("6000.01"));
    EXPECT_EQ(n.Amount, M("4500"));

    TJubileeAwards list;
    TJubileeAwardArrayHelper::Add(list, Award());
    TJubileeAward other = Award();
    other.Id = 12;
    other.Years = 25;
    TJubileeAwardArrayHelper::Add(list, other);
    EXPECT_EQ(TJubileeAwardArrayHelper::IndexOf(list, 12), 1);
    // The lookup needs both the person and the years to match. Both awards belong to person 7, so
    // the years tell them apart, and person 8 finds nothing.
    EXPECT_EQ(TJubileeAwardArrayHelper::IndexOfYears(list, 7, 25), 1);
    EXPECT_EQ(TJubileeAwardArrayHelper::IndexOfYears(list, 8, 25), -1);
    EXPECT_EQ(TJubileeAwardArrayHelper::IndexOfYears(list, 7, 30), -1);
}
