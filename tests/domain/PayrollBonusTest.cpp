/*
 * Exercises the bonus rules of the payroll domain: computing an amount, wording periods and
 * payments, converting codes, and validating types and grants. Two builders supply a valid bonus
 * type and a matching grant, and the tests vary single fields of these. The larger tests run
 * tables of cases through one loop, with the case put into the failure trace so that a mismatch
 * can be located. Values are built locally in each test, so the tests share no state and can run
 * in any order.
 */
#include "domain/uPayrollBonus.h"

#include "domain/uPayrollError.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }


// The fields not set here, such as Kind, Zus, Pit and Active, keep what NewBonusType gives, and
// the expected texts and the valid baseline below depend on them. Id 3 is the value the IndexOf
// check searches for, and Name is the prefix expected in the component name checks.
TBonusType Type(TBonusPeriod period, TBonusMethod method, const char* value, bool reduced = true)
{
    TBonusType t = NewBonusType(1);
    t.Id = 3;
    t.Name = QStringLiteral("Premia kwartalna");
    t.Period = period;
    t.Method = method;
    t.Value = M(value);
    t.ReducedForSickness = reduced;
    return t;
}

// The default amount of 0 means that nothing was granted individually, so BonusAmount falls back
// to the value of the type. The pay year and month must stay in the accepted range, because the
// validation test uses this grant as its valid starting point.
TBonusGrant Grant(const QDate& from, const QDate& to, const char* amount = "0")
{
    TBonusGrant g = NewBonusGrant(1, 3, 7);
    g.ForFrom = from;
    g.ForTo = to;
    g.PayYear = 2025;
    g.PayMonth = 7;
    g.Amount = M(amount);
    return g;
}

} // namespace

TEST(Bonus, Amount)
{
    // April to June has 30 + 31 + 30 = 91 days, which is the number of required days used in most
    // of the quarterly cases.
    const QDate q2From = D(2025, 4, 1), q2To = D(2025, 6, 30);
    struct Case { const char* name; TBonusType type; TBonusGrant grant; const char* salary; int sick, required; const char* amount; };
    // A percentage is taken of the salary, multiplied by the months of the period and then cut by
    // the share of sick days: 6000 × 20 % × 3 = 3600, and with 13 of 91 days sick 3600 × 78 / 91 =
    // 3085.71. More sick days than required days give 0, not a negative amount, and 0 required
    // days skip the reduction, which avoids a division by zero. The grant's Amount is read by the
    // method of the type, so 10 means 10 % in a percentage case and 500 means money in an amount
    // case.
    const Case cases[] = {
        {"quarterly 20 % of 6,000.00 for three months", Type(bnpQuarterly, bmPercent, "20"), Grant(q2From, q2To), "6000", 0, 91, "3600"},
        {"13 of 91 days sick", Type(bnpQuarterly, bmPercent, "20"), Grant(q2From, q2To), "6000", 13, 91, "3085.71"},
        {"reduction switched off", Type(bnpQuarterly, bmPercent, "20", false), Grant(q2From, q2To), "6000", 13, 91, "3600"},
        {"sick the whole period", Type(bnpQuarterly, bmPercent, "20"), Grant(q2From, q2To), "6000", 95, 91, "0"},
        {"no required days: no reduction", Type(bnpQuarterly, bmPercent, "20"), Grant(q2From, q2To), "6000", 13, 0, "3600"},
        {"a granted percentage replaces the type's", Type(bnpQuarterly, bmPercent, "20"), Grant(q2From, q2To, "10"), "6000", 0, 91, "1800"},
        {"one-off percentage counts one month", Type(bnpNone, bmPercent, "20"), Grant(q2From, q2To), "6000", 0, 91, "1200"},
        {"percentage rounded to grosze", Type(bnpMonthly, bmPercent, "12.5"), Grant(D(2025, 5, 1), D(2025, 5, 31)), "4321.11", 0, 31, "540.14"},
        // 6,000.33 × 1.5 % = 90.00495: rounded once, not lifted onto the half first.
        {"percentage rounded once", Type(bnpMonthly, bmPercent, "1.5"), Grant(D(2025, 5, 1), D(2025, 5, 31)), "6000.33", 0, 31, "90.00"},
        {"granted amount whatever the type's value", Type(bnpMonthly, bmAmount, "300"), Grant(D(2025, 5, 1), D(2025, 5, 31), "500"), "6000", 0, 31, "500"},
        {"amount 0 takes the type's value", Type(bnpMonthly, bmAmount, "300"), Grant(D(2025, 5, 1), D(2025, 5, 31)), "6000", 0, 31, "300"},
        {"amount reduced for sickness", Type(bnpMonthly, bmAmount, "300"), Grant(D(2025, 5, 1), D(2025, 5, 31)), "6000", 10, 31, "203.23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BonusAmount(c.type, c.grant, M(c.salary), c.sick, c.required), M(c.amount));
    }
}

TEST(Bonus, PeriodsAndTexts)
{
    struct TextCase { const char* name; TBonusPeriod period; QDate from, to; const char* text; };
    // The short wording depends on the dates and, for a quarter, on the type as well: April to
    // June is "II kwartał" for a quarterly type but a plain date range for a monthly one. A single
    // whole month gets its name even for a quarterly type. Three months that do not start a
    // quarter are written as dates, and a missing end gives an empty text.
    const TextCase texts[] = {
        {"a whole quarter", bnpQuarterly, D(2025, 4, 1), D(2025, 6, 30), "II kwartał 2025"},
        {"the fourth quarter", bnpQuarterly, D(2024, 10, 1), D(2024, 12, 31), "IV kwartał 2024"},
        {"three months not starting a quarter", bnpQuarterly, D(2025, 2, 1), D(2025, 4, 30), "01.02.2025 - 30.04.2025"},
        {"a whole year", bnpAnnual, D(2025, 1, 1), D(2025, 12, 31), "rok 2025"},
        {"a quarter of a monthly type", bnpMonthly, D(2025, 4, 1), D(2025, 6, 30), "01.04.2025 - 30.06.2025"},
        {"one whole month", bnpMonthly, D(2024, 2, 1), D(2024, 2, 29), "luty 2024"},
        {"one whole month of a quarterly type", bnpQuarterly, D(2025, 3, 1), D(2025, 3, 31), "marzec 2025"},
        {"month to month", bnpQuarterly, D(2025, 3, 15), D(2025, 4, 14), "15.03.2025 - 14.04.2025"},
        {"no end", bnpMonthly, D(2025, 3, 1), QDate(), ""},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        // The expected texts contain Polish letters, so they are decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(BonusPeriodText(c.period, c.from, c.to), QString::fromUtf8(c.text));
    }

    struct DatesCase { TBonusPeriod period; int year, number; QDate from, to; };
    // The number picks a quarter or a month according to the period. One outside the range falls
    // back to the first, so quarter 5 gives January to March and month 0 gives January. An annual
    // period ignores the number, and bnpNone is handled like a month.
    const DatesCase dates[] = {
        {bnpQuarterly, 2025, 2, D(2025, 4, 1), D(2025, 6, 30)},
        {bnpQuarterly, 2025, 4, D(2025, 10, 1), D(2025, 12, 31)},
        {bnpQuarterly, 2025, 5, D(2025, 1, 1), D(2025, 3, 31)},
        {bnpAnnual, 2024, 7, D(2024, 1, 1), D(2024, 12, 31)},
        {bnpMonthly, 2024, 2, D(2024, 2, 1), D(2024, 2, 29)},
        {bnpMonthly, 2025, 0, D(2025, 1, 1), D(2025, 1, 31)},
        {bnpNone, 2025, 13, D(2025, 1, 1), D(2025, 1, 31)},
    };
    for (const DatesCase& c : dates) {
        SCOPED_TRACE(c.number);
        // Both dates start out null, so an output that BonusPeriodDates left unset would fail the
        // comparisons.
        QDate from, to;
        BonusPeriodDates(c.period, c.year, c.number, from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }

    // Calendar months touched are counted, not elapsed time: 31 January to 1 February is two days
    // but two months.
    EXPECT_EQ(BonusMonthCount(D(2025, 1, 31), D(2025, 2, 1)), 2);
    EXPECT_EQ(BonusMonthCount(D(2024, 12, 15), D(2025, 1, 15)), 2);
    EXPECT_EQ(BonusMonthCount(D(2025, 1, 1), D(2025, 12, 31)), 12);
    // A missing start or a reversed range counts as 1, not as 0 or a negative number.
    EXPECT_EQ(BonusMonthCount(QDate(), D(2025, 2, 1)), 1);
    EXPECT_EQ(BonusMonthCount(D(2025, 3, 1), D(2025, 2, 1)), 1);

    const TBonusType quarterly = Type(bnpQuarterly, bmPercent, "20");
    EXPECT_EQ(BonusComponentName(quarterly, Grant(D(2025, 4, 1), D(2025, 6, 30))), QStringLiteral("Premia kwartalna za II kwartał 2025"));
    // Without dates there is no period text, so the joining " za " must disappear too and only the
    // type's name remains.
    EXPECT_EQ(BonusComponentName(quarterly, Grant(QDate(), QDate())), QStringLiteral("Premia kwartalna"));
}

TEST(Bonus, TypeAndGrantTexts)
{
    TBonusType percent = Type(bnpMonthly, bmPercent, "12.5");
    EXPECT_EQ(BonusTypeText(percent),
              QStringLiteral("regulaminowa, miesięczna, 12,5% wynagrodzenia zasadniczego, zmniejszana za nieobecność chorobową"));
    TBonusType amount = Type(bnpNone, bmAmount, "1234.5", false);
    amount.Kind = bkDiscretionary;
    amount.Zus = false;
    amount.Pit = false;
    // The thousands separator is a no-break space, written as an escape because it looks like an
    // ordinary space in the source. Money shows two decimals, while the percentage above drops its
    // trailing zero. ZUS and PIT are mentioned only when switched off, and the sickness clause
    // only when the reduction applies.
    EXPECT_EQ(BonusTypeText(amount), QStringLiteral("uznaniowa, jednorazowa, 1\u00A0234,50 zł, bez ZUS, bez PIT"));

    // The next checks change the same grant step by step, so their order matters. While
    // PayrollNumber is empty the text names the pay month; once it is set the text names the
    // payroll, and Approved chooses between draft and approved.
    TBonusGrant g = Grant(D(2025, 4, 1), D(2025, 6, 30));
    g.PayMonth = 3;
    EXPECT_EQ(BonusGrantPayText(g), QStringLiteral("do wypłaty - lista za marzec 2025"));
    g.PayrollNumber = QStringLiteral("3/2025");
    EXPECT_EQ(BonusGrantPayText(g), QStringLiteral("na liście 3/2025 (robocza)"));
    g.Approved = true;
    EXPECT_EQ(BonusGrantPayText(g), QStringLiteral("na liście 3/2025 (zatwierdzona)"));
}

TEST(Bonus, CodesAndDefaults)
{
    EXPECT_EQ(TBonusKindHelper::Code(bkRegulation), 1);
    EXPECT_EQ(TBonusKindHelper::FromCode(2), bkDiscretionary);
    EXPECT_EQ(TBonusMethodHelper::Code(bmPercent), 2);
    EXPECT_EQ(TBonusMethodHelper::FromCode(1), bmAmount);
    EXPECT_EQ(TBonusMethodHelper::Caption(bmPercent), QStringLiteral("% wynagrodzenia zasadniczego"));
    EXPECT_EQ(TBonusMethodHelper::Caption(bmAmount), QStringLiteral("kwota"));
    try {
        TBonusKindHelper::FromCode(3);
        // Reached only if FromCode returned instead of throwing; without it a missing exception
        // would pass unnoticed. FAIL also leaves the test function, so the checks further down
        // would not run.
        FAIL() << "no error";
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj premii: 3."));
    }
    try {
        TBonusMethodHelper::FromCode(0);
        FAIL() << "no error";
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany sposób ustalenia premii: 0."));
    }

    const TBonusType t = NewBonusType(4);
    EXPECT_EQ(t.CompanyId, 4);
    EXPECT_EQ(t.Kind, bkRegulation);
    EXPECT_EQ(t.Period, bnpMonthly);
    EXPECT_EQ(t.Method, bmAmount);
    EXPECT_TRUE(t.ReducedForSickness && t.Zus && t.Pit && t.Active);
    EXPECT_TRUE(t.Name.isEmpty());

    TBonusTypes types;
    TBonusTypeArrayHelper::Add(types, Type(bnpNone, bmAmount, "1"));
    // The search goes by Id and returns a position: the type with Id 3 sits at index 0, and an
    // unknown Id gives -1.
    EXPECT_EQ(TBonusTypeArrayHelper::IndexOf(types, 3), 0);
    EXPECT_EQ(TBonusTypeArrayHelper::IndexOf(types, 4), -1);
    TBonusGrants grants;
    TBonusGrant g = Grant(D(2025, 1, 1), D(2025, 1, 31));
    g.Id = 9;
    TBonusGrantArrayHelper::Add(grants, g);
    EXPECT_EQ(TBonusGrantArrayHelper::IndexOf(grants, 9), 0);
    EXPECT_EQ(TBonusGrantArrayHelper::Count(grants), 1);

    TBonusGrant raw = g;
    raw.Amount = M("10.005");
    raw.Notes = QStringLiteral("  uwagi ");
    // Normalizing rounds the amount to two decimals with the half going up, 10.005 to 10.01, and
    // trims the notes.
    const TBonusGrant n = TBonusGrantHelper::Normalized(raw);
    EXPECT_EQ(n.Amount, M("10.01"));
    EXPECT_EQ(n.Notes, QStringLiteral("uwagi"));
}

TEST(Bonus, TypeValidation)
{
    struct Case { const char* name; std::function<void(TBonusType&)> change; TPayrollField field; const char* message; };
    // Limits are checked on cleaned values: a name of 100 characters passes although the spaces
    // around it make it 102 long, and -0.004 passes because it rounds to zero. The limit of 1000
    // applies to percentages only, so an amount of 5000 is accepted.
    const QList<Case> cases = {
        {"valid", [](TBonusType&) {}, pfNone, ""},
        {"name of spaces", [](TBonusType& t) { t.Name = QStringLiteral("   "); }, pfComponentName, "Podaj nazwę rodzaju premii."},
        {"name of 101 characters", [](TBonusType& t) { t.Name = QString(101, QLatin1Char('x')); }, pfComponentName, "Nazwa premii - najwyżej 100 znaków."},
        {"100 characters with spaces around", [](TBonusType& t) { t.Name = QStringLiteral(" %1 ").arg(QString(100, QLatin1Char('x'))); }, pfNone, ""},
        {"negative value", [](TBonusType& t) { t.Value = M("-0.01"); }, pfComponentAmount, "Kwota albo procent premii nie może być ujemny."},
        {"tiny negative rounds to zero", [](TBonusType& t) { t.Value = M("-0.004"); }, pfNone, ""},
        {"percent above 1000", [](TBonusType& t) { t.Value = M("1000.01"); }, pfComponentAmount, "Procent premii - najwyżej 1000."},
        {"amount above 1000 is fine", [](TBonusType& t) { t.Method = bmAmount; t.Value = M("5000"); }, pfNone, ""},
        {"notes of 501 characters", [](TBonusType& t) { t.Notes = QString(501, QLatin1Char('u')); }, pfNone, "Uwagi - najwyżej 500 znaków."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBonusType t = Type(bnpQuarterly, bmPercent, "20");
        c.change(t);
        const TPayrollValidationResult r = ValidateBonusType(t);
        // An empty expected message marks a case that must be valid. The field cannot serve for
        // this, since notes that are too long are rejected with pfNone.
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }
}

TEST(Bonus, GrantValidation)
{
    struct Case { const char* name; std::function<void(TBonusGrant&)> change; TPayrollField field; const char* message; };
    // The "no type" case clears the person as well and expects the message about the type, which
    // fixes the order of the checks. A missing start and a missing end both point to pfDateFrom,
    // while a reversed range points to pfDateTo. A wrong pay year is reported on pfMonth, just
    // like a wrong month.
    const QList<Case> cases = {
        {"valid", [](TBonusGrant&) {}, pfNone, ""},
        {"no type", [](TBonusGrant& g) { g.TypeId = 0; g.PersonId = 0; }, pfComponentName, "Wybierz rodzaj premii."},
        {"no person", [](TBonusGrant& g) { g.PersonId = 0; }, pfPerson, "Wybierz pracownika."},
        {"no start", [](TBonusGrant& g) { g.ForFrom = QDate(); }, pfDateFrom, "Podaj okres, za który przysługuje premia."},
        {"no end", [](TBonusGrant& g) { g.ForTo = QDate(); }, pfDateFrom, "Podaj okres, za który przysługuje premia."},
        {"end before start", [](TBonusGrant& g) { g.ForTo = D(2025, 3, 31); }, pfDateTo, "Koniec okresu premii jest wcześniejszy niż początek."},
        {"pay month 13", [](TBonusGrant& g) { g.PayMonth = 13; }, pfMonth, "Podaj miesiąc listy płac, na której premia ma być wypłacona."},
        {"pay year 2100", [](TBonusGrant& g) { g.PayYear = 2100; }, pfMonth, "Podaj miesiąc listy płac, na której premia ma być wypłacona."},
        {"negative amount", [](TBonusGrant& g) { g.Amount = M("-1"); }, pfComponentAmount, "Kwota premii nie może być ujemna."},
        {"notes too long", [](TBonusGrant& g) { g.Notes = QString(501, QLatin1Char('u')); }, pfNone, "Uwagi - najwyżej 500 znaków."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grant for each case keeps one change from leaking into the next.
        TBonusGrant g = Grant(D(2025, 4, 1), D(2025, 6, 30));
        c.change(g);
        const TPayrollValidationResult r = ValidateBonusGrant(g);
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    }
}
