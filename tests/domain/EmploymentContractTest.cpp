/*
 * Checks the rules of employment contracts on small hand-made examples: defaults, normalization,
 * the days covered in a month, the terms valid on a date, termination codes and display texts.
 * Most tests start from the contract built by Contract() and change just the fields their rule
 * depends on. Terms come from the contract itself until a dated change of that contract takes
 * over, so the tests of changes build them from the initial terms. The tests share no state and
 * can run in any order.
 */
#include "domain/uEmploymentContract.h"
#include "tests/common/TestMoney.h"

#include <gtest/gtest.h>

namespace {

// A monthly-paid contract with Id 10. Without an end date the null QDate leaves it open-ended.
TEmploymentContract Contract(QDate start, QDate end = QDate())
{
    TEmploymentContract c = NewEmploymentContract(1, 5, start);
    c.Id = 10;
    c.EndDate = end;
    c.Position = QStringLiteral("Księgowa");
    c.MonthlySalary = M("6000");
    return c;
}
}  // namespace

TEST(EmploymentContract, NewContractDefaults)
{
    const TEmploymentContract c = NewEmploymentContract(3, 7, QDate(2025, 2, 3));
    EXPECT_EQ(c.CompanyId, 3);
    EXPECT_EQ(c.PersonId, 7);
    EXPECT_EQ(c.Kind, ekIndefinite);
    EXPECT_EQ(c.StartDate, QDate(2025, 2, 3));
    // The conclusion date is filled from the start date, as the factory gets no separate one.
    EXPECT_EQ(c.ConclusionDate, QDate(2025, 2, 3));
    EXPECT_EQ(c.WorkTimeNumerator, 1);
    EXPECT_EQ(c.WorkTimeDenominator, 1);
    EXPECT_EQ(c.SettlementMonths, 1);
    EXPECT_EQ(c.PayKind, epkMonthly);
}

TEST(EmploymentContract, Normalized)
{
    TEmploymentContract c = Contract(QDate(2025, 1, 1));
    // Both a monthly salary and an hourly rate are set on purpose: normalizing keeps the one that
    // matches the pay kind and clears the other.
    c.HourlyRate = M("30");
    // Outer spaces must go and inner runs shrink to one space, while the occupation code below
    // loses its inner space too.
    c.Number = QStringLiteral("  UP/1   2025 ");
    c.TerminationModeCode = QStringLiteral(" 22r ");
    c.OccupationCode = QStringLiteral("411 003");
    c.TerminationLegalCode = QStringLiteral(" 550 ");
    c.TerminationLegalText = QStringLiteral("art.  5  ustawy");
    // Zero months is not a usable settlement period and is raised to 1.
    c.SettlementMonths = 0;
    TEmploymentContract n = TEmploymentContractHelper::Normalized(c);
    EXPECT_EQ(n.HourlyRate, Currency());
    EXPECT_EQ(n.MonthlySalary, M("6000"));
    EXPECT_EQ(n.Number, QStringLiteral("UP/1 2025"));
    EXPECT_EQ(n.TerminationModeCode, QStringLiteral("22R"));
    EXPECT_EQ(n.OccupationCode, QStringLiteral("411003"));
    EXPECT_EQ(n.TerminationLegalCode, QStringLiteral("550"));
    EXPECT_EQ(n.TerminationLegalText, QStringLiteral("art. 5 ustawy"));
    EXPECT_EQ(n.SettlementMonths, 1);

    // The free legal text is kept with code 550 but dropped with 403. The source contract still
    // holds its raw values, since Normalized() returns a changed copy.
    c.TerminationLegalCode = QStringLiteral("403");
    EXPECT_TRUE(TEmploymentContractHelper::Normalized(c).TerminationLegalText.isEmpty());
    // The same input with the other pay kind now keeps 30 an hour and loses the 6000 a month.
    c.PayKind = epkHourly;
    n = TEmploymentContractHelper::Normalized(c);
    EXPECT_EQ(n.MonthlySalary, Currency());
    EXPECT_EQ(n.HourlyRate, M("30"));
}

TEST(EmploymentContract, PeriodInMonth)
{
    // The contract covers parts of March and April, so each month cuts a different end: March runs
    // from the 15th to the 31st, April from the 1st to the 10th.
    const TEmploymentContract c = Contract(QDate(2025, 3, 15), QDate(2025, 4, 10));
    struct Row { int month; bool ok; QDate from, to; };
    const Row rows[] = {
        {3, true, QDate(2025, 3, 15), QDate(2025, 3, 31)},
        {4, true, QDate(2025, 4, 1), QDate(2025, 4, 10)},
        {5, false, QDate(), QDate()},
        {2, false, QDate(), QDate()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.month);
        // Real dates are put in first, so the rows for February and May prove that a false result
        // also resets both outputs to null dates.
        QDate from(2000, 1, 1), to(2000, 1, 1);
        EXPECT_EQ(TEmploymentContractHelper::PeriodInMonth(c, 2025, r.month, from, to), r.ok);
        EXPECT_EQ(from, r.from);
        EXPECT_EQ(to, r.to);
    }
    TEmploymentContract none = c;
    // A contract without a start date has no period in any month.
    none.StartDate = QDate();
    QDate from, to;
    EXPECT_FALSE(TEmploymentContractHelper::PeriodInMonth(none, 2025, 3, from, to));
    // The end date is still an active day; the day after it and the day before the start are not.
    EXPECT_TRUE(TEmploymentContractHelper::ActiveOn(c, QDate(2025, 4, 10)));
    EXPECT_FALSE(TEmploymentContractHelper::ActiveOn(c, QDate(2025, 4, 11)));
    EXPECT_FALSE(TEmploymentContractHelper::ActiveOn(c, QDate(2025, 3, 14)));
}

TEST(EmploymentContract, TermsOnPicksLatestChangeOfTheContract)
{
    TEmploymentContract c = Contract(QDate(2025, 1, 1));
    TEmploymentChanges changes;
    // Changes a and b start on the same day and differ in Id and salary. The expected 7000 belongs
    // to a, with the higher Id 7, although b comes later in the list.
    TEmploymentChange a = NewEmploymentChange(c, TEmploymentContractHelper::InitialTerms(c), QDate(2025, 6, 1));
    a.Id = 7;
    a.MonthlySalary = M("7000");
    a.HourlyRate = M("55");
    TEmploymentChange b = a;
    b.Id = 3;
    b.MonthlySalary = M("6500");
    // Belongs to contract 99 and starts on 1 May, so it would win on 31 May if changes were not
    // filtered by contract.
    TEmploymentChange other = a;
    other.Id = 9;
    other.ContractId = 99;
    other.ValidFrom = QDate(2025, 5, 1);
    other.MonthlySalary = M("9999");
    changes << a << b << other;

    // The day before the first change still has the initial terms, valid from the start of the
    // contract.
    TEmploymentTerms t = TEmploymentChangeArrayHelper::TermsOn(changes, c, QDate(2025, 5, 31));
    EXPECT_EQ(t.ValidFrom, QDate(2025, 1, 1));
    EXPECT_EQ(t.MonthlySalary, M("6000"));
    // A change applies from its ValidFrom day itself.
    t = TEmploymentChangeArrayHelper::TermsOn(changes, c, QDate(2025, 6, 1));
    EXPECT_EQ(t.ValidFrom, QDate(2025, 6, 1));
    EXPECT_EQ(t.MonthlySalary, M("7000"));
    EXPECT_EQ(t.PayKind, epkMonthly);
    // The result is a position in the list, not an Id: Id 3 is second, so 1, and an unknown Id
    // gives -1.
    EXPECT_EQ(TEmploymentChangeArrayHelper::IndexOfId(changes, 3), 1);
    EXPECT_EQ(TEmploymentChangeArrayHelper::IndexOfId(changes, 4), -1);
}

TEST(EmploymentContract, TerminationDictionaries)
{
    EXPECT_EQ(TerminationModeCodes().size(), 34);
    EXPECT_EQ(TerminationLegalCodes().size(), 64);
    EXPECT_FALSE(TerminationLegalCodes().contains(QStringLiteral("456")));
    EXPECT_EQ(TerminationLegalCodes().last(), QStringLiteral("550"));
    // Lookups accept lower case here and a trailing space in the next check, so typed codes need
    // no cleaning first.
    EXPECT_EQ(TerminationModeCaption(QStringLiteral("22r")), QStringLiteral("na mocy porozumienia stron"));
    EXPECT_EQ(TerminationLegalCaption(QStringLiteral("402 ")), QStringLiteral("art. 30 § 1 pkt 1 KP (porozumienie stron)"));
    EXPECT_TRUE(TerminationLegalCaption(QStringLiteral("456")).isEmpty());
    // List entries join code and caption, and TerminationCodeOf() must get the code back from
    // them. Text that starts with an unknown code gives an empty string.
    EXPECT_EQ(TerminationModeItems().at(3), QStringLiteral("23R - wypowiedzenie przez pracodawcę"));
    EXPECT_EQ(TerminationCodeOf(TerminationModeItems().at(3)), QStringLiteral("23R"));
    EXPECT_EQ(TerminationCodeOf(TerminationLegalItems().at(0)), QStringLiteral("400"));
    EXPECT_TRUE(TerminationCodeOf(QStringLiteral("999 coś")).isEmpty());
    EXPECT_EQ(TerminationInitiatorCaption(2), QStringLiteral("pracodawca"));
    EXPECT_TRUE(TerminationInitiatorCaption(3).isEmpty());

    TEmploymentContract c = Contract(QDate(2025, 1, 1));
    EXPECT_FALSE(TEmploymentContractHelper::HasTermination(c));
    // One filled termination field, here the initiator, is enough to count as a termination.
    c.TerminationInitiatedBy = 2;
    EXPECT_TRUE(TEmploymentContractHelper::HasTermination(c));
}

TEST(EmploymentContract, CodesCaptionsAndTexts)
{
    EXPECT_EQ(TEmploymentKindHelper::FromCode(2), ekFixedTerm);
    // Zero is a valid education code meaning none, whereas the pay kind below has no zero and
    // throws.
    EXPECT_EQ(TEducationLevelHelper::FromCode(0), elNone);
    EXPECT_EQ(TEducationLevelHelper::Years(elSecondaryGeneral), 4);
    // Caught by hand because the message text is checked too; FAIL() reports the case where
    // nothing is thrown.
    try {
        TEmploymentCostsKindHelper::FromCode(3);
        FAIL();
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznany rodzaj kosztów uzyskania przychodu: 3."));
    }
    EXPECT_THROW(TEmploymentPayKindHelper::FromCode(0), EPayrollError);
    EXPECT_THROW(TEducationLevelHelper::FromCode(6), EPayrollError);
    EXPECT_TRUE(TEmploymentKindHelper::NeedsEndDate(ekProbation));
    EXPECT_FALSE(TEmploymentKindHelper::NeedsEndDate(ekIndefinite));

    TEmploymentContract c = Contract(QDate(2025, 1, 1));
    c.Number = QStringLiteral("UP/1");
    // Without a person's name the text is the bare number, with no dangling separator.
    EXPECT_EQ(TEmploymentContractHelper::DisplayText(c), QStringLiteral("UP/1"));
    c.PersonName = QStringLiteral("Nowak Anna");
    EXPECT_EQ(TEmploymentContractHelper::DisplayText(c), QStringLiteral("UP/1 - Nowak Anna"));
    TEmploymentTerms t = TEmploymentContractHelper::InitialTerms(c);
    t.WorkTimeNumerator = 3;
    t.WorkTimeDenominator = 4;
    EXPECT_EQ(TEmploymentTermsHelper::WorkTimeText(t), QStringLiteral("3/4"));
    EXPECT_DOUBLE_EQ(TEmploymentTermsHelper::WorkTimeFraction(t), 0.75);
    // The thousands are split by a no-break space, so an ordinary space in the expected text would
    // not match.
    EXPECT_EQ(TEmploymentTermsHelper::SalaryText(t), QStringLiteral("6\u00A0000,00 zł"));
    // The hourly kind switches both the amount and the unit; the monthly 6000 still in the terms
    // is ignored.
    t.PayKind = epkHourly;
    t.HourlyRate = M("35.5");
    EXPECT_EQ(TEmploymentTermsHelper::SalaryText(t), QStringLiteral("35,50 zł/godz."));
}
