#include "domain/uPayrollCalc.h"
#include "domain/uContractCalc.h"
#include "domain/uMoney.h"

namespace {
const Currency Zero;

// x × a / b with a and b money values: the exact product rounded to 0.0001,
// then the quotient rounded to 0.0001 (halves to even).
Currency Proportion(Currency x, Currency a, Currency b)
{
    if (b.isZero())
        return Currency();
    return (x * a) / b;
}

Currency Percent(Currency x, qint64 numerator, qint64 denominator)
{
    return Currency::fromRaw(DivRoundHalfEven(PelvoInt128(x.raw()) * numerator, denominator));
}

QDate FirstDayOfMonth(int year, int month)
{
    return (month >= 1 && month <= 12) ? QDate(year, month, 1) : QDate();
}

struct TTaxBaseParts {
    Currency DeductedSocial;
    Currency CopyrightCosts;
    Currency Costs;
    Currency Income;
    Currency TaxBase;
};

// Costs and the tax base of the taxable revenue; exemptWork is the exempt part
// of the work revenue W, which takes its share of the social contributions.
TTaxBaseParts WorkTaxBase(Currency taxable, Currency W, Currency exemptWork, Currency socialInsured,
                          const TEmploymentContract& contract, const TPayrollCalcContext& context,
                          const TPayrollRates& payRates)
{
    TTaxBaseParts r;
    const Currency workTaxable = MaxAmount(Zero, W - exemptWork);
    r.DeductedSocial =
        (exemptWork.isZero() || W <= Zero) ? socialInsured : RoundGrosze(Proportion(socialInsured, workTaxable, W));
    const Currency copyrightPart = ApplyPercent(MaxAmount(Zero, workTaxable - r.DeductedSocial),
                                                Currency::fromInt(contract.CopyrightPercent));
    r.CopyrightCosts = ApplyPercent(copyrightPart, payRates.CopyrightCostPercent);
    if (payRates.CopyrightCostLimit > Zero)
        r.CopyrightCosts =
            MinAmount(r.CopyrightCosts, MaxAmount(Zero, payRates.CopyrightCostLimit - context.YearCopyrightCostsBefore));
    Currency s = MaxAmount(Zero, TPayrollRatesHelper::MonthlyCosts(payRates, contract.CostsKind) - context.MonthCostsBefore);
    if (context.YearCostsLimit > Zero)
        s = MinAmount(s, MaxAmount(Zero, context.YearCostsLimit - context.YearStandardCostsBefore));
    s = MinAmount(s, MaxAmount(Zero, workTaxable - r.CopyrightCosts));
    r.Costs = r.CopyrightCosts + s;
    r.Income = taxable - r.Costs;
    r.TaxBase = RoundZloty(MaxAmount(Zero, r.Income - r.DeductedSocial));
    return r;
}
}  // namespace

Currency LaborFundMonthPay(const TPayrollItem& item, const TEmploymentContract& contract, Currency pay)
{
    Currency b = pay;
    // Days of sickness, benefit or other excused absence count as the pay the
    // contract's terms would have given for them: the fixed salary's cut is
    // restored, hourly pay is scaled from the days worked to the days missed.
    if (contract.PayKind == epkHourly) {
        if (item.WorkedDays > 0 && item.JustifiedDays > 0)
            b = RoundGroszeOfQuotient(PelvoInt128(b.raw()) * (item.WorkedDays + item.JustifiedDays), item.WorkedDays);
    } else {
        b += item.JustifiedDeduction;
    }
    // A month the contract covers in part: scaled up by the full-time norm hours
    // (never by the work-time fraction).
    if (!TPayrollItemHelper::FullMonth(item) && item.PeriodHours > Zero && item.PeriodHours < item.MonthHours)
        b = RoundGrosze(Proportion(b, item.MonthHours, item.PeriodHours));
    return b;
}

Currency TPayrollRatesHelper::Pit2Reduction(const TPayrollRates& rates, TPit2Fraction fraction)
{
    const int divisor = TPit2FractionHelper::Divisor(fraction);
    if (fraction == TPit2Fraction::p2None || divisor <= 0)
        return Currency();
    return RoundGrosze(rates.AnnualReducingAmount / qint64(divisor));
}

Currency TPayrollRatesHelper::MonthlyCosts(const TPayrollRates& rates, TEmploymentCostsKind kind)
{
    return kind == eckIncreased ? rates.IncreasedCosts : rates.StandardCosts;
}

Currency PpkFullBasicRate() { return Currency::fromInt(2); }

Currency PpkBasicShortfall(const TPayrollItem& item)
{
    if (item.PpkBase <= Zero)
        return Currency();
    return ApplyPercent(item.PpkBase, PpkFullBasicRate()) - item.PpkEmployee;
}

Currency PpkBasicMonthSettlement(const TPayrollItem& item) { return MaxAmount(Zero, -PpkBasicShortfall(item)); }

Currency HealthCap2021(Currency taxBase, Currency yearTaxBaseBefore, TPit2Fraction pit2)
{
    // The 2021 tax rules, fixed by law for this cap: not indicators.
    const Currency threshold = Currency::fromInt(85528);
    const Currency low = MinAmount(taxBase, MaxAmount(Zero, threshold - yearTaxBaseBefore));
    const Currency t = Currency::fromRaw(
        DivRoundHalfEven(PelvoInt128(low.raw()) * 17 + PelvoInt128((taxBase - low).raw()) * 32, 100));
    Currency reduction;
    const int divisor = TPit2FractionHelper::Divisor(pit2);
    if (pit2 != TPit2Fraction::p2None && divisor > 0)
        reduction = RoundGrosze(Currency::fromParts(525, 1200) / qint64(divisor));
    return RoundGrosze(MaxAmount(Zero, t - reduction));
}

THealthCapShare HealthCap2021Share(const TPayrollItem& item, const TEmploymentContract& contract,
                                   Currency contractCostsBefore, Currency yearCopyrightCostsBefore,
                                   const TPayrollRates& payRates)
{
    if (item.ExemptRevenue <= Zero)
        return {item.TaxBase, item.Costs - item.CopyrightCosts};
    TPayrollCalcContext context;
    context.MonthCostsBefore = contractCostsBefore;
    context.YearCopyrightCostsBefore = yearCopyrightCostsBefore;
    const Currency W = item.TaxRevenue - item.Benefit - item.Maternity;
    const TTaxBaseParts parts = WorkTaxBase(item.TaxRevenue, W, Zero, TPayrollItemHelper::SocialInsured(item),
                                            contract, context, payRates);
    return {parts.TaxBase, parts.Costs - parts.CopyrightCosts};
}

QStringList PayrollItemIndicatorNotes(const TPayrollItem& item, const TPayrollCalcContext& context,
                                      const TPayrollRates& rates)
{
    const Currency maternityAll = item.Maternity + item.ParentalTopUp;
    // A higher limit changes only the items it cut.
    const bool limitCut = (item.SocialBase > Zero && item.PensionBase < item.SocialBase) ||
                          (maternityAll > Zero && item.MaternityPensionBase < maternityAll);
    bool sickness = false;
    for (const TPayComponent& c : item.Components)
        sickness = sickness || c.Kind == pckSickPay || c.Kind == pckBenefit;
    // The minimum wage decides the Labour Fund, the reduced PPK rate, the
    // amount free from deductions, the night supplement and the lowest
    // sickness base.
    const bool minimumWage = (item.SocialBase > Zero && item.Fgsp > Zero) ||
                             (context.Ppk.Active && item.PpkBase > Zero && context.Ppk.EmployeeBasic < PpkFullBasicRate()) ||
                             !context.Deductions.isEmpty() || item.NightHours > Zero || sickness;
    const bool benefitDeductions =
        !context.Deductions.isEmpty() && item.Benefit + item.Maternity + item.ParentalTopUp > Zero;
    QStringList notes;
    for (qsizetype i = 0; i < rates.IndicatorNotes.size(); ++i) {
        const auto field = i < rates.IndicatorNoteFields.size() ? rates.IndicatorNoteFields[i] : nullptr;
        bool stake = true;
        if (field == &TPayrollRates::AnnualPensionLimit)
            stake = limitCut;
        else if (field == &TPayrollRates::MinimumWage)
            stake = minimumWage;
        else if (field == &TPayrollRates::MinimumHourlyRate)
            stake = false;  // no figure of an item depends on it
        else if (field == &TPayrollRates::BenefitFreeAlimony || field == &TPayrollRates::BenefitFreeEnforcement)
            stake = benefitDeductions;
        if (stake)
            notes << rates.IndicatorNotes[i];
    }
    return notes;
}

QString EmployeeInsuranceCode(const TPersonStatement& statement)
{
    return QStringLiteral("0110") + QString::number(TPensionRightHelper::Code(statement.PensionRight)) +
           QString::number(TDisabilityDegreeHelper::Code(statement.Disability));
}

TBillRelief EmployeeRelief(const TContractPerson& person, const TPersonStatement& statement, const QDate& date)
{
    if (IsYouthReliefAge(person.BirthDate, date) && !statement.YouthReliefWaived)
        return TBillRelief::brYouth;
    return BillReliefFor(statement.Relief);
}

void CalculatePayrollItem(TPayrollItem& item, const TEmploymentContract& contract, const TContractPerson& person,
                          const TPersonStatement& statement, const TPayrollCalcContext& context,
                          const TPayrollRates& monthRates, const TPayrollRates& payRates)
{
    // 1. Clear the results; the parental top-up is produced here again.
    TPayrollItemHelper::ClearResults(item);
    for (qsizetype i = item.Components.size() - 1; i >= 0; --i)
        if (item.Components[i].Kind == pckParentalTopUp)
            item.Components.removeAt(i);

    // 2. Gross, the social-insurance base and the taxable pay.
    item.Gross = RoundGrosze(TPayComponentArrayHelper::Total(item.Components));
    const Currency Z = MaxAmount(Zero, RoundGrosze(TPayComponentArrayHelper::TotalZus(item.Components)));
    const Currency P = MaxAmount(Zero, RoundGrosze(TPayComponentArrayHelper::TotalPit(item.Components)));

    // 3. Insurance title.
    item.InsuranceCode = EmployeeInsuranceCode(statement);

    // 4. Social insurance.
    const QDate monthStart = FirstDayOfMonth(item.Year, item.Month);
    if (Z > Zero) {
        item.PensionBase = PensionBaseWithinLimit(Z, monthRates.AnnualPensionLimit, context.YearPensionBaseBefore);
        item.SocialBase = Z;
        item.PensionInsured = ApplyPercent(item.PensionBase, monthRates.PensionInsured);
        item.PensionPayer = ApplyPercent(item.PensionBase, monthRates.PensionPayer);
        item.DisabilityInsured = ApplyPercent(item.PensionBase, monthRates.DisabilityInsured);
        item.DisabilityPayer = ApplyPercent(item.PensionBase, monthRates.DisabilityPayer);
        item.Sickness = ApplyPercent(item.SocialBase, monthRates.Sickness);
        item.Accident =
            ApplyPercent(item.SocialBase, item.AccidentRate > Zero ? item.AccidentRate : monthRates.Accident);
        const bool bornBefore1949 = person.BirthDate.isValid() && person.BirthDate <= QDate(1948, 12, 31);
        if (contract.SpecialConditions && monthRates.Fep > Zero && !bornBefore1949)
            item.Fep = ApplyPercent(item.PensionBase, monthRates.Fep);
        const bool contractExempt = contract.FundsExemptTo.isValid() && monthStart.isValid() &&
                                    contract.FundsExemptTo >= monthStart;
        if (!LaborFundAgeExempt(person, monthStart) && !context.FundsExempt && !contractExempt) {
            // FGŚP knows no threshold: each payment carries its own.
            item.Fgsp = ApplyPercent(item.SocialBase, monthRates.Fgsp);
            // The Labour Fund is due on the month's base once the month's pay
            // reaches the minimum wage. The earlier payments of the month keep
            // what they carry; this one settles the rest of the month.
            const Currency monthPay = Z + context.MonthZusBaseBefore + context.MonthZusBaseOther;
            if (LaborFundMonthPay(item, contract, monthPay) >= monthRates.MinimumWage)
                item.LaborFund =
                    MaxAmount(Zero, ApplyPercent(item.SocialBase + context.MonthZusBaseBefore, monthRates.LaborFund) -
                                        context.MonthLaborFundBefore);
        }
    }
    const Currency socialInsured = TPayrollItemHelper::SocialInsured(item);

    // 5. Health: employer sick pay and the rehabilitation benefit carry it too.
    item.HealthBase = MaxAmount(Zero, Z - socialInsured) +
                      MaxAmount(Zero, TPayComponentArrayHelper::SickPayOutsideZus(item.Components)) +
                      MaxAmount(Zero, RoundGrosze(TPayComponentArrayHelper::TotalRehabilitation(item.Components)));
    if (item.HealthBase > Zero) {
        item.HealthFull = ApplyPercent(item.HealthBase, monthRates.Health);
        item.Health = item.HealthFull;
    }

    // 6. PPK.
    if (context.Ppk.Active && Z > Zero) {
        item.PpkBase = Z;
        Currency basic = context.Ppk.EmployeeBasic;
        const Currency two = PpkFullBasicRate();
        Currency settlement;
        if (basic < two) {
            // The reduced rate holds for a month whose pay from all payments
            // stays within 1.2 × the minimum wage. A later payment that passes
            // it pays the full rate and collects what the earlier ones of the
            // month paid short; those stay as they were paid.
            const bool lowPay = payRates.MinimumWage > Zero &&
                                Z + context.MonthPpkBaseBefore + context.MonthPpkBaseOther <=
                                    RoundGrosze(payRates.MinimumWage * Currency::fromParts(1, 2000));
            if (!lowPay) {
                basic = two;
                settlement = MaxAmount(Zero, context.MonthPpkShortBefore);
            }
        }
        item.PpkEmployee = ApplyPercent(Z, basic) + settlement;
        item.PpkEmployeeExtra = ApplyPercent(Z, context.Ppk.EmployeeExtra);
        item.PpkEmployer = ApplyPercent(Z, context.Ppk.EmployerBasic);
        item.PpkEmployerExtra = ApplyPercent(Z, context.Ppk.EmployerExtra);
    }

    // 7. Taxable revenue with the employer's PPK contributions.
    item.PpkIncome = context.PpkIncomeSameMonth ? item.PpkEmployer + item.PpkEmployerExtra : context.PpkEmployerIncome;
    const Currency R = P + item.PpkIncome;
    item.TaxRevenue = R;

    // 8. Benefits, maternity benefit and work revenue.
    item.Benefit = MaxAmount(Zero, MinAmount(R, RoundGrosze(TPayComponentArrayHelper::TotalBenefits(item.Components))));
    item.Maternity = MaxAmount(
        Zero, MinAmount(R - item.Benefit, RoundGrosze(TPayComponentArrayHelper::TotalMaternity(item.Components))));
    const Currency W = R - item.Benefit - item.Maternity;

    // 9. Relief: work revenue first, then the maternity benefit.
    const TBillRelief rel = EmployeeRelief(person, statement, item.PaymentDate);
    if (rel != TBillRelief::brNone && W + item.Maternity > Zero) {
        item.ExemptRevenue =
            MinAmount(W + item.Maternity, MaxAmount(Zero, payRates.ReliefLimit - context.YearExemptBefore));
        item.MaternityExempt = MaxAmount(Zero, item.ExemptRevenue - W);
        if (item.ExemptRevenue > Zero)
            item.Relief = rel;
    }

    // 10.
    const Currency exemptWork = item.ExemptRevenue - item.MaternityExempt;
    const Currency maternityTaxable = item.Maternity - item.MaternityExempt;
    const Currency taxable = R - item.ExemptRevenue;

    // 11. Costs and tax.
    if (taxable > Zero) {
        const TTaxBaseParts parts =
            WorkTaxBase(taxable, W, exemptWork, socialInsured, contract, context, payRates);
        item.DeductedSocial = parts.DeductedSocial;
        item.CopyrightCosts = parts.CopyrightCosts;
        item.Costs = parts.Costs;
        item.Income = parts.Income;
        item.TaxBase = parts.TaxBase;
        const Currency workTaxable = MaxAmount(Zero, W - exemptWork);
        const Currency low = payRates.TaxThreshold > Zero
                                 ? MinAmount(item.TaxBase, MaxAmount(Zero, payRates.TaxThreshold - context.YearTaxBaseBefore))
                                 : item.TaxBase;
        item.TaxBaseHigh = item.TaxBase - low;
        const Currency t = (low * payRates.TaxRate + item.TaxBaseHigh * payRates.TaxRate2) / qint64(100);
        item.Pit2Reduction = RoundGrosze(MinAmount(
            MaxAmount(Zero, TPayrollRatesHelper::Pit2Reduction(payRates, statement.Pit2) - context.MonthPit2Before), t));
        item.Tax = RoundZloty(MaxAmount(Zero, t - item.Pit2Reduction));
        if (item.Benefit + maternityTaxable > Zero && item.Tax > Zero) {
            const Currency otherWork = MaxAmount(Zero, workTaxable - item.Costs - item.DeductedSocial);
            const Currency total = item.Benefit + maternityTaxable + otherWork;
            item.BenefitTax = MinAmount(item.Tax, RoundZloty(Proportion(item.Tax, item.Benefit, total)));
            item.MaternityTax =
                MinAmount(item.Tax - item.BenefitTax, RoundZloty(Proportion(item.Tax, maternityTaxable, total)));
        }
    }
    // The health contribution may not pass the advance of the 2021 rules. That
    // advance knows no youth relief: for exempt revenue it is the one the
    // payer would have worked out were the revenue taxable, so that the relief
    // never makes a young person's contribution higher than an older one's.
    // It is one advance for the month, with its monthly reduction taken once:
    // a later payment of the month is capped at what is left of it after the
    // health of the earlier payments.
    // The earlier payments count as the cap sees them too: an exempt one by
    // the base it would have had, not by its tax base of 0.
    if (payRates.HealthLimit2021 && item.Health > Zero && (taxable > Zero || item.ExemptRevenue > Zero)) {
        TPayrollCalcContext capContext = context;
        capContext.MonthCostsBefore = context.MonthCostsBefore + context.MonthExemptCapCostsBefore;
        const Currency capBase = WorkTaxBase(R, W, Zero, socialInsured, contract, capContext, payRates).TaxBase;
        const Currency monthCap =
            HealthCap2021(context.MonthTaxBaseBefore + context.MonthExemptCapBaseBefore + capBase,
                          MaxAmount(Zero, context.YearTaxBaseBefore - context.MonthTaxBaseBefore), statement.Pit2);
        item.Health = MinAmount(item.Health, MaxAmount(Zero, monthCap - context.MonthHealthBefore));
    }

    // 12. Top-up of the maternity benefit to the parental-benefit amount.
    if (item.ParentalMinimum > Zero && item.Maternity > Zero) {
        const Currency paid = MinAmount(item.ParentalMinimumBenefit, item.Maternity);
        const Currency paidTax = RoundGrosze(Proportion(item.MaternityTax, paid, item.Maternity));
        item.ParentalTopUp =
            MaxAmount(Zero, RoundGrosze(item.ParentalMinimum - (paid - paidTax) - item.ParentalOtherBenefit));
        if (item.ParentalTopUp > Zero) {
            item.Components.append(NewPayComponent(pckParentalTopUp, item.ParentalTopUp));
            item.Gross += item.ParentalTopUp;
        }
    }

    // 13. Pension and disability contributions on the maternity benefit (state budget).
    const Currency maternityAll = item.Maternity + item.ParentalTopUp;
    if (maternityAll > Zero) {
        // The benefit fills what the pay left of the year's limit.
        item.MaternityPensionBase = PensionBaseWithinLimit(maternityAll, monthRates.AnnualPensionLimit,
                                                           context.YearPensionBaseBefore + item.PensionBase);
        item.MaternityPension =
            ApplyPercent(item.MaternityPensionBase, monthRates.PensionInsured + monthRates.PensionPayer);
        item.MaternityDisability =
            ApplyPercent(item.MaternityPensionBase, monthRates.DisabilityInsured + monthRates.DisabilityPayer);
    }

    // 14. Net pay.
    item.Net = item.Gross - socialInsured - item.Health - item.Tax - (item.PpkEmployee + item.PpkEmployeeExtra);

    // 15. Deductions.
    if (context.Deductions.isEmpty())
        return;
    const Currency benefitPool = item.Benefit + item.Maternity + item.ParentalTopUp;
    Currency benefitNet;
    if (benefitPool > Zero) {
        const Currency rehab = RoundGrosze(TPayComponentArrayHelper::TotalRehabilitation(item.Components));
        const Currency rehabHealth = (rehab > Zero && item.HealthBase > Zero)
                                         ? RoundGrosze(Proportion(item.Health, rehab, item.HealthBase))
                                         : Zero;
        benefitNet = MinAmount(item.Net, MaxAmount(Zero, benefitPool - item.BenefitTax - item.MaternityTax - rehabHealth));
    }
    item.FreeAmount = NetMinimumWage(item, contract, person, statement, context, payRates, item.WorkTimeNumerator,
                                     item.WorkTimeDenominator);
    item.Deductions = AllocateDeductions(item.Net - benefitNet, context.DeductionMonth, item.FreeAmount, context.Deductions);
    if (benefitNet > Zero) {
        TDeductionRequests raised = context.Deductions;
        for (TDeductionRequest& r : raised) {
            const Currency already = TItemDeductionArrayHelper::TotalOfTitle(item.Deductions, r.Title.Id);
            r.DeductedBefore += already;
            r.DeductedInMonth += already;
        }
        const TItemDeductions fromBenefits =
            AllocateBenefitDeductions(benefitNet, benefitPool, item.BenefitDays, payRates.BenefitFreeAlimony,
                                      payRates.BenefitFreeEnforcement, raised);
        for (const TItemDeduction& d : fromBenefits) {
            qsizetype at = -1;
            for (qsizetype i = item.Deductions.size() - 1; i >= 0; --i)
                if (item.Deductions[i].TitleId == d.TitleId) {
                    at = i;
                    break;
                }
            if (at >= 0)
                item.Deductions[at].Amount += d.Amount;
            else
                item.Deductions.append(d);
        }
    }
    item.DeductionTotal = TItemDeductionArrayHelper::Total(item.Deductions);
    item.Net = item.Net - item.DeductionTotal;
}

Currency NetMinimumWage(const TPayrollItem& item, const TEmploymentContract& contract, const TContractPerson& person,
                        const TPersonStatement& statement, const TPayrollCalcContext& context,
                        const TPayrollRates& rates, int numerator, int denominator)
{
    if (rates.MinimumWage <= Zero)
        return Currency();
    TPayrollItem trial;
    trial.Year = item.Year;
    trial.Month = item.Month;
    trial.PaymentDate = item.PaymentDate;
    trial.AccidentRate = item.AccidentRate;
    TPayComponent basic = NewPayComponent(pckBasic, rates.MinimumWage);
    basic.Auto = false;
    trial.Components.append(basic);

    TPayrollCalcContext trialContext = context;
    trialContext.MonthPit2Before = Currency();
    trialContext.MonthTaxBaseBefore = Currency();
    trialContext.MonthHealthBefore = Currency();
    trialContext.MonthExemptCapBaseBefore = Currency();
    trialContext.MonthExemptCapCostsBefore = Currency();
    trialContext.MonthCostsBefore = Currency();
    trialContext.MonthZusBaseOther = Currency();
    trialContext.MonthZusBaseBefore = Currency();
    trialContext.MonthLaborFundBefore = Currency();
    trialContext.MonthPpkBaseOther = Currency();
    trialContext.MonthPpkBaseBefore = Currency();
    trialContext.MonthPpkShortBefore = Currency();
    trialContext.PpkEmployerIncome = Currency();
    trialContext.PpkIncomeSameMonth = true;
    trialContext.Deductions.clear();  // keeps the trial from asking for a free amount of its own
    trialContext.DeductionMonth = TDeductionMonth();

    CalculatePayrollItem(trial, contract, person, statement, trialContext, rates, rates);
    if (numerator < 1 || denominator < 1)
        numerator = denominator = 1;
    return MaxAmount(Zero, RoundGrosze(Percent(trial.Net, numerator, denominator)));
}

QStringList PayrollItemWarnings(const TPayrollItem& item, const TEmploymentContract& contract,
                                const TEmploymentChanges& changes, const TPayrollRates& rates)
{
    Q_UNUSED(changes);
    if (!item.PeriodFrom.isValid())
        return {QStringLiteral("Umowa o pracę nie obejmuje żadnego dnia miesiąca listy płac - pozycja bez wynagrodzenia "
                               "z umowy.")};
    if (item.WorkedDays < item.RequiredDays) {
        // A month with absences skips the minimum-wage test.
        if (contract.PayKind == epkHourly)
            return {QStringLiteral("Stawka godzinowa: w miesiącu są nieobecności - sprawdź godziny pracy do zapłaty.")};
        return {};
    }
    if (rates.MinimumWage > Zero && item.MonthHours > Zero && item.WorkTimeDenominator > 0) {
        const Currency minimum = RoundGrosze(Currency::fromRaw(DivRoundHalfEven(
            PelvoInt128(rates.MinimumWage.raw()) * item.WorkTimeNumerator * item.PeriodHours.raw(),
            PelvoInt128(item.WorkTimeDenominator) * item.MonthHours.raw())));
        Currency pay;
        for (const TPayComponent& c : item.Components)
            if (c.Kind != pckAward)
                pay += c.Amount;
        if (pay < minimum)
            return {QStringLiteral("Wynagrodzenie (%1, bez nagród) jest niższe niż minimalne za ten okres przy etacie %2 "
                                   "(%3) - wymagane wyrównanie do minimalnego wynagrodzenia.")
                        .arg(FormatMoney(pay), FractionText(item.WorkTimeNumerator, item.WorkTimeDenominator),
                             FormatMoney(minimum))};
    }
    return {};
}
