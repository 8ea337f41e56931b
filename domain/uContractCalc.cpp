/*
 * Works out the contributions, tax and net pay of a bill from its gross amount.
 * CalculateContractBill runs in a fixed order: insurance title, social insurance, health, PPK,
 * exempt revenue, tax, health cap, net. Each step reads bill fields or amounts set by earlier
 * ones, so the steps cannot be swapped freely. Amounts already used up in the month or year come
 * in through the context and are not updated here, so the caller must supply fresh ones for each
 * bill. The notes and warnings read a calculated bill and change nothing.
 */
#include "domain/uContractCalc.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"

namespace {

const Currency Zero;
const Currency Hundred = Currency::fromInt(100);

QString TitleCode(const char16_t* prefix, const TPersonStatement& statement)
{
    QString code = QString::fromUtf16(prefix);
    // Each code is added to the character '0', so it must be a single digit. Prefix 0411 with
    // codes 1 and 3 gives 041113.
    code += QChar(u'0' + TPensionRightHelper::Code(statement.PensionRight));
    code += QChar(u'0' + TDisabilityDegreeHelper::Code(statement.Disability));
    return code;
}

// The tax rules of 31.12.2021 behind the cap of the health contribution are
// fixed by law, not indicators.
const Currency Rate2021 = Currency::fromInt(17);
const Currency StandardCostPercent2021 = Currency::fromInt(20);
const Currency CopyrightCostPercent2021 = Currency::fromInt(50);
const Currency CopyrightCostLimit2021 = Currency::fromInt(85528);
const Currency LumpSumThreshold2021 = Currency::fromInt(200);
// Compared with the payment date, so work done in 2021 but paid in January 2022 is capped.
const QDate HealthCapFrom(2022, 1, 1);

}  // namespace

std::optional<Currency> ContractHealthCap2021(const TContractBill& bill, const TCivilContract& contract,
                                              const TContractCalcContext& context)
{
    // Needs a bill whose social contributions and PPK income are already set, because both enter
    // the advance below.
    const Currency g = RoundGrosze(bill.Gross);
    // A small mandate of someone who is not the payer's employee bore the
    // lump-sum tax then as now, not an advance: nothing caps its health.
    const Currency fixedAmount = TCivilContractHelper::FixedAmount(contract);
    // The contract's amount is tested, not the bill's, and exactly 200 still counts as small. An
    // empty result means no cap, unlike a cap of zero, which would wipe out the contribution.
    if (!context.EmployedByPayer && fixedAmount > Zero && fixedAmount <= LumpSumThreshold2021)
        return std::nullopt;
    // The advance is worked out on the whole revenue, as if none of it were
    // exempt, so that the youth relief never makes a young contractor's
    // contribution higher than an older one's. A mandate's advance of 2021 was
    // 17 % of the income with no monthly reduction and no threshold.
    const Currency a = g + bill.PpkIncome - TContractBillHelper::SocialInsured(bill);
    const Currency copyrightRevenue =
        ApplyPercent(MaxAmount(Zero, a - bill.PpkIncome), Currency::fromInt(contract.CopyrightPercent));
    // Only what is left of the yearly limit can be used: with 85,000 already used, 528 remains,
    // and costs of 1,000 are cut to 528.
    const Currency copyrightCosts =
        MinAmount(ApplyPercent(copyrightRevenue, CopyrightCostPercent2021),
                  MaxAmount(Zero, CopyrightCostLimit2021 - context.YearCopyrightCostsBefore));
    const Currency costs = copyrightCosts + ApplyPercent(a - copyrightRevenue, StandardCostPercent2021);
    const Currency base = RoundZloty(MaxAmount(Zero, a - costs));
    return RoundGrosze(base * Rate2021 / qint64(100));
}

TContractInsurance ContractInsuranceTitle(TContractKind kind, const TContractPerson& person,
                                          const TPersonStatement& statement, const QDate& date,
                                          Currency monthGross, const TContractRates& rates)
{
    // The tests run from the strongest exclusion down, and the first match decides.
    if (kind == TContractKind::ckSpecificWork)
        return TContractInsurance::ciNone;
    // Both conditions are needed: a student who has turned 26 goes on to the rules below.
    if (statement.Student && IsUnder26(person.BirthDate, date))
        return TContractInsurance::ciNone;
    // A standard business counts only while the month's gross is below the minimum wage. With a
    // minimum of 4,000, a month of 3,000 counts as having another title and one of 4,500 does not.
    // A business on start relief never counts.
    const bool otherTitle = statement.EmployedMinWage || statement.OtherMandateMinWage
        || (statement.Business == TPersonBusiness::pbStandard && monthGross < rates.MinimumWage);
    // Voluntary social insurance is looked at only here, since without another title it is
    // obligatory anyway.
    if (otherTitle)
        return statement.VoluntarySocial ? TContractInsurance::ciVoluntary : TContractInsurance::ciHealthOnly;
    return TContractInsurance::ciObligatory;
}

QString MandateInsuranceCode(const TPersonStatement& statement)
{
    return TitleCode(u"0411", statement);
}

QString PayerEmployeeInsuranceCode(const TPersonStatement& statement)
{
    return TitleCode(u"0110", statement);
}

TBillRelief ContractBillRelief(TContractKind kind, const TContractPerson& person,
                               const TPersonStatement& statement, const QDate& date)
{
    if (kind == TContractKind::ckSpecificWork)
        return TBillRelief::brNone;
    // Youth relief takes precedence over the relief in the statement. If it was waived, or the age
    // does not fit, the stated relief applies.
    if (IsYouthReliefAge(person.BirthDate, date) && !statement.YouthReliefWaived)
        return TBillRelief::brYouth;
    return BillReliefFor(statement.Relief);
}

Currency MonthlyReducingAmount(const TContractRates& rates, TPit2Fraction fraction)
{
    const int divisor = TPit2FractionHelper::Divisor(fraction);
    // A statement without PIT-2 has divisor zero, so this test also guards the division. An annual
    // 3,600 with divisor 12 gives 300 a month.
    if (divisor == 0)
        return Zero;
    return RoundGrosze(rates.AnnualReducingAmount / qint64(divisor));
}

bool LaborFundAgeExempt(const TContractPerson& person, const QDate& date)
{
    // Without a birth date or a full PESEL, which tells the sex, the person counts as not exempt
    // and the contributions are charged.
    if (!person.BirthDate.isValid() || person.Pesel.size() != 11)
        return false;
    const int age = IsPeselFemale(person.Pesel) ? 55 : 60;
    QDate d = DateAtAge(person.BirthDate, age);
    // The exemption starts with the first full month after the birthday: turning 55 on 12 May
    // gives 1 June. A birthday on the first counts from that very day.
    if (d.day() != 1)
        d = QDate(d.year(), d.month(), 1).addMonths(1);
    return date >= d;
}

void CalculateContractBill(TContractBill& bill, const TCivilContract& contract, const TContractPerson& person,
                           const TPersonStatement& statement, const TContractCalcContext& context,
                           const TContractRates& rates)
{
    TContractBillHelper::ClearCalculation(bill);
    const Currency g = RoundGrosze(bill.Gross);
    // Without a positive gross the bill stays cleared, with net at zero.
    if (g <= Zero)
        return;
    // The payment date, not the issue date or the period, decides age, reliefs and the health cap.
    const QDate d = bill.PaymentDate;

    // Insurance title and its ZUS code.
    const TContractInsurance title = context.EmployedByPayer
        ? TContractInsurance::ciObligatory
        : ContractInsuranceTitle(contract.Kind, person, statement, d, context.MonthGross, rates);
    // The payer's own employee is fully insured whatever the contract kind, specific work
    // included. For others without a title the code stays empty.
    bill.Insurance = title;
    if (context.EmployedByPayer)
        bill.InsuranceCode = PayerEmployeeInsuranceCode(statement);
    else if (title != TContractInsurance::ciNone)
        bill.InsuranceCode = MandateInsuranceCode(statement);

    // Social insurance.
    if (TContractInsuranceHelper::HasSocial(title)) {
        // The yearly limit cuts this base but not SocialBase. With a limit of 200,000, 198,000
        // already used and gross 5,000, pension and disability are charged on 2,000, the other
        // contributions on 5,000.
        bill.PensionBase = PensionBaseWithinLimit(g, rates.AnnualPensionLimit, context.YearPensionBaseBefore);
        bill.SocialBase = g;
        bill.PensionInsured = ApplyPercent(bill.PensionBase, rates.PensionInsured);
        bill.PensionPayer = ApplyPercent(bill.PensionBase, rates.PensionPayer);
        bill.DisabilityInsured = ApplyPercent(bill.PensionBase, rates.DisabilityInsured);
        bill.DisabilityPayer = ApplyPercent(bill.PensionBase, rates.DisabilityPayer);
        // Sickness is compulsory for the payer's own employee and otherwise depends on the
        // statement.
        if (context.EmployedByPayer || statement.VoluntarySickness)
            bill.Sickness = ApplyPercent(bill.SocialBase, rates.Sickness);
        // Under a voluntary title, accident insurance is due only for work at the payer's
        // premises.
        if (title == TContractInsurance::ciObligatory || contract.AtPayerPremises)
            bill.Accident = ApplyPercent(bill.SocialBase, rates.Accident);
        if (title == TContractInsurance::ciObligatory && !LaborFundAgeExempt(person, d)) {
            bill.Fgsp = ApplyPercent(bill.SocialBase, rates.Fgsp);
            const Currency employment = context.EmployedByPayer ? context.MonthEmploymentBase : Zero;
            // The whole month is compared with the minimum wage, not this bill alone. For an own
            // employee with 2,000 from employment and 3,000 from contracts, 5,000 passes a minimum
            // of 4,000.
            if (employment + context.MonthGross >= rates.MinimumWage)
                bill.LaborFund = ApplyPercent(bill.SocialBase, rates.LaborFund);
        }
    }
    // Taken once all insured parts are set; the health base, the tax and the net all use it.
    const Currency socialInsured = TContractBillHelper::SocialInsured(bill);

    // Health.
    if (TContractInsuranceHelper::HasHealth(title)) {
        // With gross 1,000 and contributions of 137.10 the base is 862.90, and at 9 % the
        // contribution is 77.66. It may still be lowered by the cap at the end.
        bill.HealthBase = g - socialInsured;
        bill.Health = ApplyPercent(bill.HealthBase, rates.Health);
    }

    // PPK.
    if (context.PpkActive && title == TContractInsurance::ciObligatory) {
        bill.PpkBase = g;
        Currency basic = context.PpkEmployeeBasic;
        const Currency two = Currency::fromInt(2);
        // A basic rate below 2 % is kept only while the month's PPK base stays within a multiple
        // of the minimum wage. If the minimum wage is not known, the rate is raised to 2.
        if (basic < two
            && (rates.MinimumWage <= Zero
                || g + context.MonthPpkBaseOther > RoundGrosze(rates.MinimumWage * Currency::fromParts(1, 2000))))
            basic = two;
        bill.PpkEmployee = ApplyPercent(g, basic);
        bill.PpkEmployeeExtra = ApplyPercent(g, context.PpkEmployeeExtra);
        bill.PpkEmployer = ApplyPercent(g, context.PpkEmployerBasic);
        bill.PpkEmployerExtra = ApplyPercent(g, context.PpkEmployerExtra);
    }

    // Either this bill's own employer contributions are taxed or an amount handed in by the
    // caller, never both. It raises the revenue for tax but is not paid out, so Net starts from
    // `g`.
    bill.PpkIncome = context.PpkIncomeSameMonth ? bill.PpkEmployer + bill.PpkEmployerExtra : context.PpkEmployerIncome;
    const Currency revenue = g + bill.PpkIncome;

    // Relief-exempt revenue.
    const TBillRelief relief = ContractBillRelief(contract.Kind, person, statement, d);
    if (relief != TBillRelief::brNone) {
        // Only the unused part of the yearly limit is exempt: with a limit of 85,528, 85,000 used
        // and revenue of 2,000, 528 is exempt and 1,472 is taxed. Once the limit is used up, the
        // bill records no relief.
        bill.ExemptRevenue = MinAmount(revenue, MaxAmount(Zero, rates.ReliefLimit - context.YearExemptBefore));
        if (bill.ExemptRevenue > Zero)
            bill.Relief = relief;
    }

    // Tax.
    const Currency taxable = revenue - bill.ExemptRevenue;
    // The contract's amount decides about the lump sum, so a small instalment of a larger contract
    // still pays the advance.
    const Currency fixedAmount = TCivilContractHelper::FixedAmount(contract);
    if (taxable <= Zero) {
        bill.TaxMode = TContractTaxMode::ctmExempt;
    } else if (!context.EmployedByPayer && fixedAmount > Zero && fixedAmount <= rates.LumpSumThreshold) {
        // The lump sum of small contracts is for persons who are not the
        // payer's employees; the payer's own employee pays the advance.
        bill.TaxMode = TContractTaxMode::ctmLumpSum;
        // The lump sum is charged on revenue without costs or contributions deducted.
        bill.TaxBase = RoundZloty(taxable);
        // The lump sum is the base times the rate rounded once, to whole złoty.
        bill.Tax = RoundZlotyOfQuotient(PelvoInt128(bill.TaxBase.raw()) * rates.LumpSumRate.raw(),
                                        PelvoInt128(Currency::Scale) * 100);
    } else {
        bill.TaxMode = TContractTaxMode::ctmAdvance;
        // Only the share of contributions falling on taxed revenue is deducted: 200 × 1,472 /
        // 2,000 gives 147.20. Revenue is above zero here, because the taxable part is.
        if (taxable == revenue)
            bill.DeductedSocial = socialInsured;
        else
            bill.DeductedSocial = RoundGrosze((socialInsured * taxable) / revenue);
        const Currency a = taxable - bill.DeductedSocial;
        const Currency copyrightRevenue =
            ApplyPercent(MaxAmount(Zero, a - bill.PpkIncome), Currency::fromInt(contract.CopyrightPercent));
        Currency copyrightCosts = ApplyPercent(copyrightRevenue, rates.CopyrightCostPercent);
        // A limit of zero means there is no limit, not that no costs are allowed.
        if (rates.CopyrightCostLimit > Zero)
            copyrightCosts = MinAmount(copyrightCosts,
                                       MaxAmount(Zero, rates.CopyrightCostLimit - context.YearCopyrightCostsBefore));
        const Currency standardCosts = ApplyPercent(a - copyrightRevenue, rates.StandardCostPercent);
        bill.CopyrightCosts = copyrightCosts;
        bill.Costs = copyrightCosts + standardCosts;
        bill.TaxBase = RoundZloty(MaxAmount(Zero, a - bill.Costs));
        const Currency taxBefore = (bill.TaxBase * rates.TaxRate) / qint64(100);
        // Bills of the same month share one reduction: of 300 a month with 250 used, 50 is left.
        // It is also held to the tax itself, so the bill stores only what was used. Tax of 81.60
        // less 50 is 31.60, rounded to 32.
        bill.Pit2Reduction = RoundGrosze(MinAmount(
            MaxAmount(Zero, MonthlyReducingAmount(rates, statement.Pit2) - context.MonthPit2Before), taxBefore));
        bill.Tax = RoundZloty(MaxAmount(Zero, taxBefore - bill.Pit2Reduction));
    }

    // From 2022 the health contribution of an employee or a mandate contractor
    // may not pass the advance the 2021 tax rules would have given.
    if (bill.Health > Zero && d.isValid() && d >= HealthCapFrom)
        if (const std::optional<Currency> cap = ContractHealthCap2021(bill, contract, context))
            bill.Health = MinAmount(bill.Health, *cap);

    // Must follow the cap, or the net would be reduced by the uncapped contribution. Deductions
    // are not part of it, as their total is zero at this point.
    bill.Net = g - socialInsured - bill.Health - bill.Tax - (bill.PpkEmployee + bill.PpkEmployeeExtra);
}

QStringList ContractBillIndicatorNotes(const TContractBill& bill, const TCivilContract& contract,
                                       const TContractRates& rates)
{
    QStringList notes;
    // The two lists are matched by position. A note with no field at its position gets a null
    // pointer.
    for (qsizetype i = 0; i < rates.IndicatorNotes.size(); ++i) {
        const auto field = i < rates.IndicatorNoteFields.size() ? rates.IndicatorNoteFields[i] : nullptr;
        // A note is shown unless a test below finds that its indicator cannot affect this bill, so
        // notes on other fields always appear.
        bool stake = true;
        if (field == &TContractRates::AnnualPensionLimit)
            stake = bill.SocialBase > Zero && bill.PensionBase < bill.SocialBase;  // a higher limit changes only a cut base
        else if (field == &TContractRates::MinimumWage)
            stake = bill.SocialBase > Zero || bill.PpkBase > Zero;  // the Labour Fund and the reduced PPK rate
        else if (field == &TContractRates::MinimumHourlyRate)
            stake = contract.Kind != TContractKind::ckSpecificWork;  // the check of the pay per hour
        if (stake)
            notes << rates.IndicatorNotes[i];
    }
    return notes;
}

QStringList ContractRateWarnings(const TContractBill& bill, const TCivilContract& contract,
                                 const TContractRates& rates)
{
    QStringList warnings;
    if (contract.Kind == TContractKind::ckSpecificWork)
        return warnings;
    // A minimum of zero means it is not known, and both pay comparisons are then skipped.
    const Currency m = rates.MinimumHourlyRate;
    // At most one pay warning is given. If the stated rate passes, the gross per hour is still
    // tested: with 1,000 for 40 hours and a minimum of 28.10, 1,124 exceeds 1,000 and the second
    // warning appears.
    if (contract.PayKind == TContractPayKind::cpkHourly && m > Zero && contract.HourlyRate < m) {
        warnings << QStringLiteral("Stawka %1 za godzinę jest niższa niż minimalna stawka godzinowa (%2).")
                        .arg(FormatMoney(contract.HourlyRate), FormatMoney(m));
    } else if (bill.Hours > Zero && m > Zero
               && PelvoInt128(m.raw()) * bill.Hours.raw() > PelvoInt128(bill.Gross.raw()) * Currency::Scale) {
        // m × hours > gross is the exact form of m > gross / hours.
        warnings << QStringLiteral("Wynagrodzenie za godzinę (%1) jest niższe niż minimalna stawka godzinowa (%2).")
                        .arg(FormatMoney(RoundGrosze(bill.Gross / bill.Hours)), FormatMoney(m));
    }
    // Independent of the pay tests, so it can appear together with the warning about the stated
    // rate.
    if (bill.Hours.isZero())
        warnings << QStringLiteral(
            "Nie podano liczby godzin - przy umowie zlecenia płatnik prowadzi ewidencję godzin (chyba że "
            "wykonawca sam decyduje o miejscu i czasie pracy i otrzymuje wyłącznie prowizję).");
    return warnings;
}
