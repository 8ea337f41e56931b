/*
 * Supplies the rules for the kinds of pay component and deduction, fills new payrolls and items
 * with defaults, and computes the sums taken from finished items. Two constant tables indexed by
 * kind hold the captions and default flags, and the kind helpers are lookups into them.
 * NewPayComponent copies the flags from the table into the component, and from then on the totals
 * read the component's own flags, so a changed flag takes effect without touching the table.
 * Nothing here calculates contributions or tax: the item helpers add up amounts already stored in
 * the item, and the list helpers add those up over many items.
 */
#include "domain/uPayrollItem.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"

namespace {
// Default flags of one component kind. They are starting values only, since each component carries
// its own copy of them.
struct TKindRow {
    const char16_t* Caption;
    bool Fixed, SicknessBase, Zus, Pit, Auto;
};

// Indexed by the numeric value of TPayComponentKind, so the rows must stay in the order of the
// enum. A new kind needs its row at the same position; a row inserted in the middle would shift
// the captions and flags of all later kinds, and also the codes accepted by FromCode.
const TKindRow KindRows[] = {
    {u"Wynagrodzenie zasadnicze", true, true, true, true, true},
    {u"Premia", false, true, true, true, false},
    {u"Dodatek", true, true, true, true, false},
    {u"Nagroda", false, false, true, true, false},
    {u"Inny składnik", false, false, true, true, false},
    {u"Wynagrodzenie chorobowe", false, false, false, true, false},
    {u"Wynagrodzenie za urlop", false, true, true, true, false},
    {u"Ekwiwalent za urlop", false, false, true, true, false},
    {u"Nadgodziny", false, true, true, true, false},
    {u"Dodatek za pracę w nocy", false, true, true, true, false},
    {u"Zasiłek", false, false, false, true, false},
    {u"Zasiłek macierzyński", false, false, false, true, false},
    {u"Podwyższenie zasiłku macierzyńskiego do kwoty świadczenia rodzicielskiego", false, false, false, false, false},
    {u"Świadczenie rehabilitacyjne", false, false, false, true, false},
    {u"Premia (moduł premii)", false, false, true, true, false},
    {u"Nagroda jubileuszowa", false, false, true, true, false},
};
// Taken from the table itself, so the range checks in Row and FromCode follow when a row is added.
constexpr int KindCount = int(sizeof(KindRows) / sizeof(KindRows[0]));

// Never reads past the table: a value outside it gets the last row instead of an error. FromCode
// is the strict counterpart and throws.
const TKindRow& Row(TPayComponentKind kind)
{
    const int i = int(kind);
    return KindRows[(i >= 0 && i < KindCount) ? i : KindCount - 1];
}

struct TDeductionRow {
    const char16_t* Caption;
    bool NeedsCreditor, Enforcement, Voluntary;
    // Percentage of the net minimum wage that must be left to the person; 0 means that the kind
    // has no free amount.
    int FreePercent;
    const char16_t* LimitText;
};

// Indexed by TDeductionKind, in the order of the enum. FreePercent and the percentage written out
// in LimitText are separate values, so a change in the law has to be entered in both: 75 for cash
// advances, for example, stands beside a text that also says 75%.
const TDeductionRow DeductionRows[] = {
    {u"Egzekucja świadczeń alimentacyjnych", true, true, false, 0,
     u"do 3/5 wynagrodzenia netto, bez kwoty wolnej (art. 87 § 3 pkt 1 KP)"},
    {u"Egzekucja innych należności", true, true, false, 100,
     u"do 1/2 wynagrodzenia netto (razem z zaliczkami), kwota wolna - minimalne wynagrodzenie netto (art. 87 § 3-4, art. 87¹ § 1 pkt 1 KP)"},
    {u"Zaliczka pieniężna", false, false, false, 75,
     u"do 1/2 wynagrodzenia netto (razem z egzekucją innych należności), kwota wolna - 75% minimalnego wynagrodzenia netto (art. 87 § 3-4, art. 87¹ § 1 pkt 2 KP)"},
    {u"Kara porządkowa (pieniężna)", false, false, false, 90,
     u"do 1/10 wynagrodzenia po potrąceniach z art. 87 § 1 pkt 1-3, kwota wolna - 90% minimalnego wynagrodzenia netto (art. 108 § 3, art. 87¹ § 1 pkt 3 KP)"},
    {u"Potrącenie dobrowolne na rzecz pracodawcy", false, false, true, 100,
     u"za zgodą pracownika na piśmie, kwota wolna - minimalne wynagrodzenie netto (art. 91 § 2 pkt 1 KP)"},
    {u"Potrącenie dobrowolne na rzecz innego podmiotu", true, false, true, 80,
     u"za zgodą pracownika na piśmie, kwota wolna - 80% minimalnego wynagrodzenia netto (art. 91 § 2 pkt 2 KP)"},
};

// The bound is DeductionKindCount and not the size of the table, so the table must have at least
// that many rows. A value out of range gets the last row.
const TDeductionRow& DRow(TDeductionKind kind)
{
    const int i = int(kind);
    return DeductionRows[(i >= 0 && i < DeductionKindCount) ? i : DeductionKindCount - 1];
}

QDate LastDay(int year, int month)
{
    // The first day is built only to learn the length of the month. February 2024 gives 29
    // February 2024, while month 13 gives a null date.
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, first.daysInMonth()) : QDate();
}

}  // namespace

// Codes are the enum value plus one, so the codes depend on the enum order and 0 is never a valid
// code.
int TPayComponentKindHelper::Code(TPayComponentKind value)
{
    return int(value) + 1;
}

TPayComponentKind TPayComponentKindHelper::FromCode(int code)
{
    // With 16 rows in the table, codes 1 to 16 pass and 0 or 17 throws, so a bad code is refused
    // here before the cast can produce a value outside the enum.
    if (code < 1 || code > KindCount)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj składnika wynagrodzenia: %1.").arg(code));
    return TPayComponentKind(code - 1);
}

QString TPayComponentKindHelper::Caption(TPayComponentKind value)
{
    return QString::fromUtf16(Row(value).Caption);
}

bool TPayComponentKindHelper::DefaultFixed(TPayComponentKind value) { return Row(value).Fixed; }
bool TPayComponentKindHelper::DefaultSicknessBase(TPayComponentKind value) { return Row(value).SicknessBase; }
bool TPayComponentKindHelper::DefaultZus(TPayComponentKind value) { return Row(value).Zus; }
bool TPayComponentKindHelper::DefaultPit(TPayComponentKind value) { return Row(value).Pit; }
bool TPayComponentKindHelper::DefaultAuto(TPayComponentKind value) { return Row(value).Auto; }

// Unlike the other codes in these helpers, this one is not shifted: 0 is a valid period.
int TBonusPeriodHelper::Code(TBonusPeriod value)
{
    return int(value);
}

TBonusPeriod TBonusPeriodHelper::FromCode(int code)
{
    if (code < 0 || code > 3)
        throw EPayrollError(QStringLiteral("Nieznany okres premii: %1.").arg(code));
    return TBonusPeriod(code);
}

QString TBonusPeriodHelper::Caption(TBonusPeriod value)
{
    switch (value) {
    case bnpMonthly: return QStringLiteral("miesięczna");
    case bnpQuarterly: return QStringLiteral("kwartalna");
    case bnpAnnual: return QStringLiteral("roczna");
    default: return QStringLiteral("jednorazowa");
    }
}

// A one-off bonus has no period and gives 0, so a caller must check the result before dividing by
// it.
int TBonusPeriodHelper::Months(TBonusPeriod value)
{
    switch (value) {
    case bnpMonthly: return 1;
    case bnpQuarterly: return 3;
    case bnpAnnual: return 12;
    default: return 0;
    }
}

int TPayrollStatusHelper::Code(TPayrollStatus value)
{
    return int(value) + 1;
}

TPayrollStatus TPayrollStatusHelper::FromCode(int code)
{
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany stan listy płac: %1.").arg(code));
    return TPayrollStatus(code - 1);
}

QString TPayrollStatusHelper::Caption(TPayrollStatus value)
{
    // Anything other than approved reads as a draft.
    return value == prsApproved ? QStringLiteral("Zatwierdzona") : QStringLiteral("Robocza");
}

int TDeductionKindHelper::Code(TDeductionKind value)
{
    return int(value) + 1;
}

TDeductionKind TDeductionKindHelper::FromCode(int code)
{
    if (code < 1 || code > DeductionKindCount)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj potrącenia: %1.").arg(code));
    return TDeductionKind(code - 1);
}

QString TDeductionKindHelper::Caption(TDeductionKind value) { return QString::fromUtf16(DRow(value).Caption); }
bool TDeductionKindHelper::NeedsCreditor(TDeductionKind value) { return DRow(value).NeedsCreditor; }
bool TDeductionKindHelper::IsEnforcement(TDeductionKind value) { return DRow(value).Enforcement; }
bool TDeductionKindHelper::IsVoluntary(TDeductionKind value) { return DRow(value).Voluntary; }
int TDeductionKindHelper::FreePercent(TDeductionKind value) { return DRow(value).FreePercent; }
QString TDeductionKindHelper::LimitText(TDeductionKind value) { return QString::fromUtf16(DRow(value).LimitText); }

// The name and all flags come from the table row of the kind; only the amount is the caller's.
// Both can be altered afterwards for this one component.
TPayComponent NewPayComponent(TPayComponentKind kind, Currency amount)
{
    TPayComponent c;
    c.Kind = kind;
    c.Amount = amount;
    c.Name = TPayComponentKindHelper::Caption(kind);
    c.Fixed = TPayComponentKindHelper::DefaultFixed(kind);
    c.SicknessBase = TPayComponentKindHelper::DefaultSicknessBase(kind);
    c.Zus = TPayComponentKindHelper::DefaultZus(kind);
    c.Pit = TPayComponentKindHelper::DefaultPit(kind);
    c.Auto = TPayComponentKindHelper::DefaultAuto(kind);
    return c;
}

TPayroll NewMonthPayroll(qint32 companyId, int year, int month)
{
    TPayroll p;
    p.CompanyId = companyId;
    p.Year = year;
    p.Month = month;
    // The last day of the month is only the default payment date. The ZUS and PIT due dates are
    // counted from this field, so changing it moves them too.
    p.PaymentDate = LastDay(year, month);
    p.Description = QStringLiteral("Wynagrodzenia za ") + MonthYearText(year, month);
    p.Status = prsDraft;
    return p;
}

// Copies the payroll and contract data into the item, so a later change of the payroll's number,
// payment date, status or accident rate does not reach the item by itself. The calculated amounts
// are not set here.
TPayrollItem NewPayrollItem(const TPayroll& payroll, const TEmploymentContract& contract)
{
    TPayrollItem i;
    i.PayrollId = payroll.Id;
    i.CompanyId = payroll.CompanyId;
    i.PayrollNumber = payroll.Number;
    i.Year = payroll.Year;
    i.Month = payroll.Month;
    i.PaymentDate = payroll.PaymentDate;
    i.PayrollStatus = payroll.Status;
    i.AccidentRate = payroll.AccidentRate;
    i.ContractId = contract.Id;
    i.PersonId = contract.PersonId;
    i.ContractNumber = contract.Number;
    i.PersonName = contract.PersonName;
    i.WorkTimeNumerator = contract.WorkTimeNumerator;
    i.WorkTimeDenominator = contract.WorkTimeDenominator;
    // Fills PeriodFrom and PeriodTo, the part of the payroll month covered by the contract;
    // FullMonth later compares them with the whole month.
    TEmploymentContractHelper::PeriodInMonth(contract, payroll.Year, payroll.Month, i.PeriodFrom, i.PeriodTo);
    // The item starts with one basic component of zero amount, to be filled in later.
    i.Components.append(NewPayComponent(pckBasic, Currency()));
    return i;
}

QString MonthYearText(int year, int month)
{
    static const char16_t* const names[] = {u"styczeń", u"luty", u"marzec", u"kwiecień", u"maj", u"czerwiec",
                                            u"lipiec", u"sierpień", u"wrzesień", u"październik", u"listopad",
                                            u"grudzień"};
    // Guards the array index below; a month outside 1 to 12 gives an empty text.
    if (month < 1 || month > 12)
        return QString();
    return QStringLiteral("%1 %2").arg(QString::fromUtf16(names[month - 1])).arg(year);
}

QString FractionText(int a, int b)
{
    return QStringLiteral("%1/%2").arg(a).arg(b);
}

// Depends on the enum order: every kind declared after pckOther counts as calculated.
// RemoveCalculated deletes such components, so a kind entered by hand must be placed before or at
// pckOther, or its amounts would be lost there.
bool TPayComponentHelper::IsCalculatedKind(TPayComponentKind kind)
{
    return int(kind) > int(pckOther);
}

bool TPayComponentHelper::IsCalculated(const TPayComponent& component)
{
    return IsCalculatedKind(component.Kind);
}

// The fixed or variable part is always present, the rest only when it applies. A component with
// all five flags set and a kind that is not calculated reads "stały; ZUS; PIT; chorobowe; z
// umowy".
QString TPayComponentHelper::FlagsText(const TPayComponent& component)
{
    QStringList parts;
    parts << (component.Fixed ? QStringLiteral("stały") : QStringLiteral("zmienny"));
    if (component.Zus)
        parts << QStringLiteral("ZUS");
    if (component.Pit)
        parts << QStringLiteral("PIT");
    if (component.SicknessBase)
        parts << QStringLiteral("chorobowe");
    if (component.Auto)
        parts << QStringLiteral("z umowy");
    // Decided by the kind, not by a flag, so it cannot be switched off for a single component.
    if (IsCalculated(component))
        parts << QStringLiteral("wyliczany");
    return parts.join(QStringLiteral("; "));
}

QDate TPayrollHelper::MonthStart(const TPayroll& payroll)
{
    return QDate(payroll.Year, payroll.Month, 1);
}

QDate TPayrollHelper::MonthEnd(const TPayroll& payroll)
{
    return LastDay(payroll.Year, payroll.Month);
}

QString TPayrollHelper::MonthText(const TPayroll& payroll)
{
    return MonthYearText(payroll.Year, payroll.Month);
}

QDate TPayrollHelper::ZusDueDate(const TPayroll& payroll, TZusPayerKind kind)
{
    return ZusDueDateOfPayment(kind, payroll.PaymentDate);
}

// The month of the payment, not the month the pay is for: a payroll for March 2025 paid on 10
// April 2025 gives "kwiecień 2025". Without a payment date the text is empty.
QString TPayrollHelper::ZusMonthText(const TPayroll& payroll)
{
    if (!payroll.PaymentDate.isValid())
        return QString();
    return MonthYearText(payroll.PaymentDate.year(), payroll.PaymentDate.month());
}

QDate TPayrollHelper::PitDueDate(const TPayroll& payroll)
{
    if (!payroll.PaymentDate.isValid())
        return QDate();
    const QDate first(payroll.PaymentDate.year(), payroll.PaymentDate.month(), 1);
    // The 20th of the month after the payment. A payment on 31 December 2024 gives 1 December,
    // then 1 January, then 20 January 2025. Going through the first day keeps the day of the
    // payment out of the result.
    return first.addMonths(1).addDays(19);
}

// Resets the calculated fields so that no amount of an earlier calculation survives into the next
// one. Gross, the components, the period and the accident rate are left as they are. A new result
// field of the item has to be added here as well.
void TPayrollItemHelper::ClearResults(TPayrollItem& item)
{
    item.InsuranceCode.clear();
    item.PensionBase = item.SocialBase = item.HealthBase = Currency();
    item.PensionInsured = item.PensionPayer = item.DisabilityInsured = item.DisabilityPayer = Currency();
    item.Sickness = item.Accident = item.LaborFund = item.Fgsp = item.Fep = Currency();
    item.HealthFull = item.Health = item.TaxRevenue = item.ExemptRevenue = Currency();
    item.Relief = TBillRelief::brNone;
    item.DeductedSocial = item.Costs = item.CopyrightCosts = item.Income = Currency();
    item.TaxBase = item.TaxBaseHigh = item.Pit2Reduction = item.Tax = Currency();
    item.Benefit = item.BenefitTax = item.Maternity = item.MaternityExempt = item.MaternityTax = Currency();
    item.MaternityPensionBase = item.MaternityPension = item.MaternityDisability = Currency();
    item.ParentalTopUp = Currency();
    item.PpkBase = item.PpkEmployee = item.PpkEmployeeExtra = item.PpkEmployer = item.PpkEmployerExtra = Currency();
    item.PpkIncome = item.FreeAmount = item.DeductionTotal = Currency();
    // Emptied together with DeductionTotal and Net, so that the list, its total and the net amount
    // stay in step.
    item.Deductions.clear();
    item.Net = Currency();
}

Currency TPayrollItemHelper::SocialInsured(const TPayrollItem& item)
{
    return item.PensionInsured + item.DisabilityInsured + item.Sickness;
}

Currency TPayrollItemHelper::SocialPayer(const TPayrollItem& item)
{
    return item.PensionPayer + item.DisabilityPayer + item.Accident;
}

// Everything due to ZUS for the item, from both sides: the social contributions of the insured and
// the payer, health and the funds. It takes Health and not HealthFull.
Currency TPayrollItemHelper::ZusTotal(const TPayrollItem& item)
{
    return SocialInsured(item) + SocialPayer(item) + item.Health + item.LaborFund + item.Fgsp + item.Fep;
}

Currency TPayrollItemHelper::PpkEmployeeTotal(const TPayrollItem& item)
{
    return item.PpkEmployee + item.PpkEmployeeExtra;
}

Currency TPayrollItemHelper::PpkEmployerTotal(const TPayrollItem& item)
{
    return item.PpkEmployer + item.PpkEmployerExtra;
}

Currency TPayrollItemHelper::PpkTotal(const TPayrollItem& item)
{
    return PpkEmployeeTotal(item) + PpkEmployerTotal(item);
}

// Adds the deductions back, so it holds only while DeductionTotal is the amount already taken off
// Net: a net of 3000 after deductions of 500 gives 3500.
Currency TPayrollItemHelper::NetBeforeDeductions(const TPayrollItem& item)
{
    return item.Net + item.DeductionTotal;
}

// Gross plus what the employer pays on top of it. The insured's social contributions, health and
// the employee's PPK payments are not added, because they are taken out of the gross and would be
// counted twice.
Currency TPayrollItemHelper::EmployerCost(const TPayrollItem& item)
{
    return item.Gross + SocialPayer(item) + item.LaborFund + item.Fgsp + item.Fep + PpkEmployerTotal(item);
}

int TPayrollItemHelper::YearMonth(const TPayrollItem& item)
{
    // March 2025 gives 202503. The values sort and compare by time, but their difference is not a
    // number of months: 202501 minus 202412 is 89.
    return item.Year * 100 + item.Month;
}

bool TPayrollItemHelper::FullMonth(const TPayrollItem& item)
{
    // Needed before the comparison, because null dates are equal to each other: an item without a
    // period and with an impossible month would otherwise pass as a full month.
    if (item.Year == 0 || item.Month < 1 || item.Month > 12 || !item.PeriodFrom.isValid() || !item.PeriodTo.isValid())
        return false;
    return item.PeriodFrom == QDate(item.Year, item.Month, 1) && item.PeriodTo == LastDay(item.Year, item.Month);
}

void TPayComponentArrayHelper::Delete(TPayComponents& a, int index)
{
    DeleteRecordAt(a, index);
}

// Returns the first component marked as coming from the contract, even if there are more, or -1 if
// there is none.
int TPayComponentArrayHelper::IndexOfAuto(const TPayComponents& a)
{
    for (int i = 0; i < a.size(); ++i)
        if (a[i].Auto)
            return i;
    return -1;
}

Currency TPayComponentArrayHelper::Total(const TPayComponents& a)
{
    Currency s;
    for (const TPayComponent& c : a)
        s += c.Amount;
    return s;
}

Currency TPayComponentArrayHelper::TotalZus(const TPayComponents& a)
{
    Currency s;
    for (const TPayComponent& c : a)
        if (c.Zus)
            s += c.Amount;
    return s;
}

Currency TPayComponentArrayHelper::TotalPit(const TPayComponents& a)
{
    Currency s;
    for (const TPayComponent& c : a)
        if (c.Pit)
            s += c.Amount;
    return s;
}

// Only sick pay whose own Zus flag is off. Sick pay with the flag on is already in TotalZus, so
// the two sums never share a component.
Currency TPayComponentArrayHelper::SickPayOutsideZus(const TPayComponents& a)
{
    Currency s;
    for (const TPayComponent& c : a)
        if (c.Kind == pckSickPay && !c.Zus)
            s += c.Amount;
    return s;
}

// Includes the rehabilitation benefit, so adding TotalRehabilitation to it would count that twice.
// Maternity benefit is not included and has its own total.
Currency TPayComponentArrayHelper::TotalBenefits(const TPayComponents& a)
{
    Currency s;
    for (const TPayComponent& c : a)
        if (c.Kind == pckBenefit || c.Kind == pckRehabilitation)
            s += c.Amount;
    return s;
}

Currency TPayComponentArrayHelper::TotalRehabilitation(const TPayComponents& a)
{
    return TotalOfKind(a, pckRehabilitation);
}

Currency TPayComponentArrayHelper::TotalMaternity(const TPayComponents& a)
{
    return TotalOfKind(a, pckMaternity);
}

Currency TPayComponentArrayHelper::TotalOfKind(const TPayComponents& a, TPayComponentKind kind)
{
    Currency s;
    for (const TPayComponent& c : a)
        if (c.Kind == kind)
            s += c.Amount;
    return s;
}

void TPayComponentArrayHelper::RemoveCalculated(TPayComponents& a)
{
    // Runs from the end, because removing an element shifts the later ones down; going forward
    // would skip the element after each removed one.
    for (int i = int(a.size()) - 1; i >= 0; --i)
        if (TPayComponentHelper::IsCalculated(a[i]))
            a.removeAt(i);
}

void TPayrollArrayHelper::Delete(TPayrolls& a, int index)
{
    DeleteRecordAt(a, index);
}

int TPayrollArrayHelper::IndexOfId(const TPayrolls& a, qint32 id)
{
    return int(IndexOfRecordId(a, id));
}

void TPayrollItemArrayHelper::Delete(TPayrollItems& a, int index)
{
    DeleteRecordAt(a, index);
}

int TPayrollItemArrayHelper::IndexOfId(const TPayrollItems& a, qint32 id)
{
    return int(IndexOfRecordId(a, id));
}

// Forms the whole body of a total, including the return. The enclosing function must call its list
// parameter a, and the expression refers to the current element as item.
#define PELVO_SUM_ITEMS(expr)              \
    Currency s;                            \
    for (const TPayrollItem& item : a)     \
        s += (expr);                       \
    return s

Currency TPayrollItemArrayHelper::TotalGross(const TPayrollItems& a) { PELVO_SUM_ITEMS(item.Gross); }
Currency TPayrollItemArrayHelper::TotalNet(const TPayrollItems& a) { PELVO_SUM_ITEMS(item.Net); }
Currency TPayrollItemArrayHelper::TotalTax(const TPayrollItems& a) { PELVO_SUM_ITEMS(item.Tax); }
Currency TPayrollItemArrayHelper::TotalZus(const TPayrollItems& a) { PELVO_SUM_ITEMS(TPayrollItemHelper::ZusTotal(item)); }
Currency TPayrollItemArrayHelper::TotalEmployerCost(const TPayrollItems& a)
{
    PELVO_SUM_ITEMS(TPayrollItemHelper::EmployerCost(item));
}
Currency TPayrollItemArrayHelper::TotalPpk(const TPayrollItems& a) { PELVO_SUM_ITEMS(TPayrollItemHelper::PpkTotal(item)); }
Currency TPayrollItemArrayHelper::TotalDeductions(const TPayrollItems& a) { PELVO_SUM_ITEMS(item.DeductionTotal); }

#undef PELVO_SUM_ITEMS

// Collects the separate lines of all items in order of first appearance, dropping empty lines and
// exact repeats. Notes "A\nB" and "B\n\nC" give A, B, C.
QStringList TPayrollItemArrayHelper::IndicatorNotes(const TPayrollItems& a)
{
    QStringList notes;
    for (const TPayrollItem& item : a)
        for (const QString& line : item.IndicatorNotes.split(u'\n', Qt::SkipEmptyParts))
            if (!notes.contains(line))
                notes << line;
    return notes;
}

Currency TItemDeductionArrayHelper::Total(const TItemDeductions& a)
{
    Currency s;
    for (const TItemDeduction& d : a)
        s += d.Amount;
    return s;
}

// Adds up every entry of the title, so a title that appears more than once in the list is counted
// in full.
Currency TItemDeductionArrayHelper::TotalOfTitle(const TItemDeductions& a, qint32 titleId)
{
    Currency s;
    for (const TItemDeduction& d : a)
        if (d.TitleId == titleId)
            s += d.Amount;
    return s;
}
