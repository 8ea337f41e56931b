/*
 * Checks how a net amount is shared out among deduction titles under the limits for wages, bills
 * and benefits. Request builds a title with its amounts, the allocation functions turn a list of
 * requests into entries, and Amounts reduces those to figures that a row can compare.
 * TDeductionMonth carries what earlier items of the month paid and deducted, so that limits apply
 * to the month as a whole. The last tests cover the order and wording of entries, the month record
 * and the validation of a title.
 */
#include "domain/uPayrollDeductions.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A debt of 0 means that no total is set, and a monthly amount of 0 that there is no monthly cap;
// the limits then decide alone. The creditor and reference are filled in because an enforcement
// title is invalid without them.
TDeductionRequest Request(int id, TDeductionKind kind, const char* debt, const char* monthly = "0")
{
    TDeductionRequest r;
    r.Title = NewDeductionTitle(1, 5, QDate(2025, 1, 1));
    r.Title.Id = id;
    r.Title.Kind = kind;
    r.Title.Debt = M(debt);
    r.Title.MonthlyAmount = M(monthly);
    r.Title.Creditor = QStringLiteral("Komornik Jan Kowalski");
    r.Title.Reference = QStringLiteral("KM 12/25");
    return r;
}

// Keeps the order of the entries, so the comparisons also check which title was served first. A
// title that gets nothing has no entry, and so no 0 in the list.
QList<Currency> Amounts(const TItemDeductions& d)
{
    QList<Currency> r;
    for (const TItemDeduction& x : d)
        r << x.Amount;
    return r;
}
}  // namespace

TEST(PayrollDeductions, WorkedFigures)
{
    const Currency minNet = M("3510");
    struct Row {
        const char* name;
        // A function rather than a result, so the allocation runs inside the loop, under the row's
        // trace.
        std::function<TItemDeductions()> run;
        QList<Currency> expected;
    };
    const Row rows[] = {
        {"enforcement from 4,000.00: only what exceeds the free amount",
         [&] { return AllocateDeductions(M("4000"), {}, minNet, {Request(1, dkEnforcement, "5000")}); }, {M("490")}},
        {"alimony ahead takes 3/5; enforcement then nothing",
         [&] {
             // Alimony is served first although it is listed second. It takes 3/5 of 4,000.00,
             // 2,400.00, and leaves no room for the enforcement.
             return AllocateDeductions(M("4000"), {}, minNet,
                                       {Request(1, dkEnforcement, "5000"), Request(2, dkAlimony, "0", "2500")});
         },
         {M("2400")}},
        {"a second item of the month: limits on the month's whole net",
         [&] {
             TDeductionMonth month;
             month.NetBefore = M("4000");
             // The month's net is 5,000.00, so 1,490.00 exceeds the free amount; less the 490.00
             // already taken 1,000.00 remains, the whole of this item. Judged alone, 1,000.00
             // would be below the free amount and give nothing.
             month.Deducted[dkEnforcement] = M("490");
             return AllocateDeductions(M("1000"), month, minNet, {Request(1, dkEnforcement, "5000")});
         },
         {M("1000")}},
        {"a fine is limited to 1/10 of the net left after alimony",
         [&] {
             // Alimony takes 1,000.00 first; the fine may then take a tenth of the remaining
             // 5,000.00. The entries come in that order, not in the order of the requests.
             return AllocateDeductions(M("6000"), {}, minNet,
                                       {Request(1, dkPenalty, "1000"), Request(2, dkAlimony, "0", "1000")});
         },
         {M("1000"), M("500")}},
        {"voluntary deduction for the employer leaves the full net minimum",
         [&] { return AllocateDeductions(M("4000"), {}, minNet, {Request(1, dkVoluntaryEmployer, "2000")}); }, {M("490")}},
        {"voluntary deduction for another party leaves 80 % of it",
         [&] { return AllocateDeductions(M("4000"), {}, minNet, {Request(1, dkVoluntaryOther, "2000")}); }, {M("1192")}},
        {"monthly amount less what another item took this month",
         [&] {
             TDeductionRequest r = Request(1, dkAlimony, "0", "500");
             // Counts against the monthly amount: 500.00 − 200.00 leaves 300.00, far below the 3/5
             // limit.
             r.DeductedInMonth = M("200");
             return AllocateDeductions(M("4000"), {}, minNet, {r});
         },
         {M("300")}},
        {"a debt paid off takes nothing",
         [&] {
             TDeductionRequest r = Request(1, dkAlimony, "1000");
             // A debt that is set and fully covered stops the title, unlike a debt of 0, which
             // sets no limit.
             r.DeductedBefore = M("1000");
             return AllocateDeductions(M("4000"), {}, minNet, {r});
         },
         {}},
        {"no net, nothing deducted", [&] { return AllocateDeductions(Currency(), {}, minNet, {Request(1, dkAlimony, "1")}); }, {}},
        {"unprotected bill: alimony may take the whole net, an advance never",
         [&] {
             // Without protection the free amount is not applied, so alimony takes all 800.00. The
             // advance gives no entry.
             return AllocateBillDeductions(M("800"), false, {}, minNet,
                                           {Request(1, dkAdvance, "500"), Request(2, dkAlimony, "5000")});
         },
         {M("800")}},
        {"protected bill: the wage limits",
         [&] { return AllocateBillDeductions(M("4000"), true, {}, minNet, {Request(1, dkEnforcement, "5000")}); },
         {M("490")}},
        {"benefits of 1,500.00 for 15 days halve the free amount",
         [&] {
             // The arguments are the net, the gross, the days, then the free amounts for alimony
             // and for enforcement. 2,400.00 × 15 / 30 = 1,200.00 stays free and 300.00 is left,
             // below the other limit of 25 % of the gross, 375.00.
             return AllocateBenefitDeductions(M("1500"), M("1500"), 15, M("1000"), M("2400"),
                                              {Request(1, dkEnforcement, "5000")});
         },
         {M("300")}},
        {"the same benefit for a whole month keeps everything free",
         [&] {
             // For 30 days the full 2,400.00 is free, more than the whole benefit.
             return AllocateBenefitDeductions(M("1500"), M("1500"), 30, M("1000"), M("2400"),
                                              {Request(1, dkEnforcement, "5000")});
         },
         {}},
        {"alimony from benefits: at most 60 % of the gross benefit",
         [&] {
             // Net and gross differ here to show which one the limit uses: 60 % of 2,200.00 is
             // 1,320.00, less than the 1,500.00 above the free amount.
             return AllocateBenefitDeductions(M("2000"), M("2200"), 30, M("500"), M("1000"),
                                              {Request(1, dkAlimony, "9000"), Request(2, dkAdvance, "100")});
         },
         {M("1320")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Amounts(r.run()), r.expected);
    }
}

// Alimony, other enforcement and advances together take at most 3/5 of the
// month's pay, across all its items (art. 87 § 3 KP); fines and voluntary
// deductions of earlier items do not count there.
TEST(PayrollDeductions, AlimonySharesTheMonthsThreeFifthsWithEarlierEnforcement)
{
    const Currency minNet = M("3510");
    TDeductionMonth month;
    month.NetBefore = M("4000");
    month.Deducted[dkEnforcement] = M("1500");
    month.Deducted[dkAdvance] = M("500");
    // Present to prove that it is left out: if this 300.00 and the 200.00 below counted, the first
    // row would give 3,500.00 instead of 4,000.00.
    month.Deducted[dkPenalty] = M("300");
    month.Deducted[dkVoluntaryEmployer] = M("200");
    struct Row {
        const char* name;
        std::function<TItemDeductions()> run;
        QList<Currency> expected;
    };
    const Row rows[] = {
        // B = 10,000.00: 6,000.00 less 1,500.00 and 500.00 already taken.
        {"alimony on the second item of the month",
         [&] { return AllocateDeductions(M("6000"), month, minNet, {Request(1, dkAlimony, "0", "9000")}); },
         {M("4000")}},
        {"nothing left of the 3/5 for alimony",
         [&] {
             // A copy, so the other rows keep the shared month. 5,500.00 + 500.00 uses up the
             // 6,000.00 exactly.
             TDeductionMonth full = month;
             full.Deducted[dkEnforcement] = M("5500");
             return AllocateDeductions(M("6000"), full, minNet, {Request(1, dkAlimony, "0", "9000")});
         },
         {}},
        // B = 8,000.00 on a protected bill: 4,800.00 less 2,000.00 of enforcement.
        {"alimony on a protected bill after enforcement from wages",
         [&] {
             TDeductionMonth wages;
             wages.NetBefore = M("5000");
             wages.Deducted[dkEnforcement] = M("2000");
             return AllocateBillDeductions(M("3000"), true, wages, minNet, {Request(1, dkAlimony, "0", "9000")});
         },
         {M("2800")}},
        {"the same month without earlier deductions leaves the full 3/5",
         [&] { return AllocateDeductions(M("6000"), {}, minNet, {Request(1, dkAlimony, "0", "9000")}); },
         {M("3600")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Amounts(r.run()), r.expected);
    }
}

TEST(PayrollDeductions, OrderDescriptionsAndMonthRecord)
{
    // Passed first but with the higher Order, so the result shows that Order and not the position
    // in the list decides.
    TDeductionRequest late = Request(9, dkEnforcement, "100");
    late.Title.Order = 2;
    TDeductionRequest early = Request(3, dkEnforcement, "100");
    early.Title.Order = 1;
    // The net is large enough for both debts of 100.00, so the limits play no part in this test.
    const TItemDeductions d = AllocateDeductions(M("8000"), {}, M("3510"), {late, early});
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].TitleId, 3);
    EXPECT_EQ(d[0].Description, QStringLiteral("Egzekucja innych należności - Komornik Jan Kowalski (KM 12/25)"));
    // The same title taken from a benefit gets the same description with an ending that names the
    // source.
    const TItemDeductions b = AllocateBenefitDeductions(M("1500"), M("1500"), 30, M("500"), M("500"), {early});
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].Description, QStringLiteral("Egzekucja innych należności - Komornik Jan Kowalski (KM 12/25) - z zasiłku"));

    TPayrollItem item;
    // Net is what remains after deductions, so the month record adds the total back: 3,000.00 +
    // 200.00 = 3,200.00. The two entries of 100.00 are summed under their kind.
    item.Net = M("3000");
    item.DeductionTotal = M("200");
    item.Deductions = d;
    TDeductionMonth month;
    AddItemDeductions(month, item);
    EXPECT_EQ(month.NetBefore, M("3200"));
    EXPECT_EQ(month.Deducted[dkEnforcement], M("200"));

    // An unknown code falls back to wages.
    EXPECT_EQ(TDeductionScopeHelper::FromCode(7), dsWages);
    EXPECT_EQ(TDeductionScopeHelper::FromCode(3), dsBoth);
    EXPECT_TRUE(ScopeIncludesContracts(dsBoth));
    EXPECT_FALSE(ScopeIncludesWages(dsContracts));

    TDeductionTitle t = early.Title;
    t.Deducted = M("80");
    EXPECT_EQ(DeductionTitleRemainingDebt(t), M("20"));
    // With no debt set the remainder is zero, not −80.00, although 80.00 has been deducted.
    t.Debt = Currency();
    EXPECT_EQ(DeductionTitleRemainingDebt(t), Currency());
    // The first day counts, and a title without an end date stays active. Once an end date is set,
    // the day after it no longer counts.
    EXPECT_TRUE(DeductionTitleActiveOn(t, QDate(2025, 1, 1)));
    t.DateTo = QDate(2025, 3, 31);
    EXPECT_FALSE(DeductionTitleActiveOn(t, QDate(2025, 4, 1)));
}

TEST(PayrollDeductions, TitleValidation)
{
    TDeductionTitle ok = Request(1, dkEnforcement, "1000").Title;
    // The extra spaces are there on purpose: the title passes validation with them, and the last
    // check shows that Normalized trims the ends and joins inner runs into one space.
    ok.Creditor = QStringLiteral("  Komornik   Sądowy ");
    using F = std::function<void(TDeductionTitle&)>;
    struct Row { const char* name; F change; TPayrollField field; const char* message; };
    // Each row changes one valid title just enough to trigger a single message. The account row
    // shows that spaces are not counted as digits, and the address row is one character over the
    // limit of 35.
    const Row rows[] = {
        {"valid", [](TDeductionTitle&) {}, pfNone, ""},
        {"no person", [](TDeductionTitle& t) { t.PersonId = 0; }, pfPerson, "Wybierz pracownika."},
        {"to before from", [](TDeductionTitle& t) { t.DateTo = QDate(2024, 12, 31); }, pfDateTo,
         "Dzień „do” jest wcześniejszy niż dzień „od”."},
        {"enforcement without creditor", [](TDeductionTitle& t) { t.Creditor = QStringLiteral("   "); }, pfCreditor,
         "Podaj wierzyciela albo komornika (odbiorcę przelewu)."},
        {"enforcement without reference", [](TDeductionTitle& t) { t.Reference.clear(); }, pfReference,
         "Podaj sygnaturę sprawy egzekucyjnej (zajęcie wynagrodzenia)."},
        {"advance on contracts", [](TDeductionTitle& t) { t.Kind = dkAdvance; t.Scope = dsBoth; }, pfNone,
         "Z wynagrodzenia z umów zlecenia i o dzieło potrąca się tylko egzekucję alimentów i innych należności (zajęcie "
         "komornicze) - zmień zakres na „Wynagrodzenie za pracę”."},
        {"fine without amount", [](TDeductionTitle& t) { t.Kind = dkPenalty; t.Debt = Currency(); }, pfDebt,
         "Podaj kwotę kary pieniężnej."},
        {"voluntary without amounts", [](TDeductionTitle& t) { t.Kind = dkVoluntaryEmployer; t.Debt = Currency(); },
         pfMonthlyAmount,
         "Potrącenie dobrowolne - podaj kwotę z pisemnej zgody pracownika (zadłużenie albo kwotę miesięczną; art. 91 § 1 KP)."},
        {"bad account", [](TDeductionTitle& t) { t.Account = QStringLiteral("12 3456"); }, pfAccount,
         "Rachunek wierzyciela: polski numer rachunku (NRB) ma 26 cyfr, a wpisano 6 - sprawdź numer."},
        {"address line of 36", [](TDeductionTitle& t) { t.Address2 = QString(36, u'a'); }, pfCreditor,
         "Adres - wiersz najwyżej 35 znaków (przelew)."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A copy per row, so a change does not carry over to the next one.
        TDeductionTitle t = ok;
        r.change(t);
        const TPayrollValidationResult v = ValidateDeductionTitle(t);
        // pfNone does not by itself mean a valid title: the advance on contracts is refused
        // without pointing at a field. Validity goes with an empty message, as checked below.
        EXPECT_EQ(v.Field, r.field);
        EXPECT_EQ(v.Message, QString::fromUtf8(r.message));
        EXPECT_EQ(v.Valid, v.Message.isEmpty());
    }
    EXPECT_EQ(TDeductionTitleHelper::Normalized(ok).Creditor, QStringLiteral("Komornik Sądowy"));
}
