/*
 * Decides how much may be taken from a net pay for a list of deduction titles, and prepares,
 * describes and validates those titles. The amounts already used in the month are first summed
 * into a month record; the allocators then sort the requests, work in whole grosze and give each
 * title the smallest of its legal limit, its own cap and the money left. What one title takes
 * narrows the limits of the titles after it, so the order of processing decides who is paid.
 * Wages, benefits and contract bills have separate allocators, the protected bill reusing the wage
 * one. Nothing is stored here: results are returned as new item deductions, and the requests stay
 * unchanged.
 */
#include "domain/uPayrollDeductions.h"
#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"

#include <algorithm>
#include <limits>

namespace {
// Stands for "no ceiling" where limits are combined by taking the minimum; a quarter of the type's
// range leaves room for arithmetic on it without overflow.
constexpr qint64 NoLimit = std::numeric_limits<qint64>::max() / 4;

qint64 Grosze(Currency value)
{
    // A raw value holds 100 units per grosz. Halves go to the even grosz: raw 12350 is 123.5 and
    // gives 124, raw 12450 is 124.5 and also gives 124.
    return DivRoundHalfEven(PelvoInt128(value.raw()), 100);
}

Currency FromGrosze(qint64 grosze)
{
    return Currency::fromRaw(grosze * 100);
}

// The kind's enumerator value comes first, so reordering that enum would change which title is
// satisfied first when money is short. The Id as last key makes the result independent of the
// order in which the requests came.
TDeductionRequests Sorted(const TDeductionRequests& requests)
{
    TDeductionRequests r = requests;
    std::stable_sort(r.begin(), r.end(), [](const TDeductionRequest& a, const TDeductionRequest& b) {
        const TDeductionTitle& x = a.Title;
        const TDeductionTitle& y = b.Title;
        if (x.Kind != y.Kind)
            return int(x.Kind) < int(y.Kind);
        if (x.Order != y.Order)
            return x.Order < y.Order;
        if (x.DateFrom != y.DateFrom)
            return x.DateFrom < y.DateFrom;
        return x.Id < y.Id;
    });
    return r;
}

// What the title may still take: its monthly amount and its remaining debt.
qint64 Cap(const TDeductionRequest& r)
{
    // A monthly amount or a debt of zero or less sets no ceiling. With 300.00 a month of which
    // 120.00 is taken, and a debt of 1000.00 of which 900.00 is taken, the caps are 180.00 and
    // 100.00, so 100.00 remains. The request must already hold all earlier deductions, and a title
    // should come only once in a list, because sums taken during an allocation are not seen here.
    qint64 cap = NoLimit;
    if (r.Title.MonthlyAmount > Currency())
        cap = std::max<qint64>(0, Grosze(r.Title.MonthlyAmount) - Grosze(r.DeductedInMonth));
    if (r.Title.Debt > Currency())
        cap = std::min(cap, std::max<qint64>(0, Grosze(r.Title.Debt) - Grosze(r.DeductedBefore)));
    return cap;
}

TItemDeduction Deduction(const TDeductionTitle& title, qint64 grosze, const QString& suffix = QString())
{
    TItemDeduction d;
    d.TitleId = title.Id;
    d.Kind = title.Kind;
    d.Amount = FromGrosze(grosze);
    d.Description = DeductionTitleText(title) + suffix;
    return d;
}

bool IsGarnishment(TDeductionKind kind)
{
    return kind == dkAlimony || kind == dkEnforcement;
}
}  // namespace

int TDeductionScopeHelper::Code(TDeductionScope value)
{
    // Codes are the enumerator values plus one, so the order of the enum is part of the meaning of
    // a code.
    return int(value) + 1;
}

TDeductionScope TDeductionScopeHelper::FromCode(int code)
{
    // A code outside 1 to 3 falls back to wages instead of producing an invalid enumerator.
    return (code >= 1 && code <= 3) ? TDeductionScope(code - 1) : dsWages;
}

QString TDeductionScopeHelper::Caption(TDeductionScope value)
{
    switch (value) {
    case dsContracts: return QStringLiteral("Umowy zlecenia i o dzieło");
    case dsBoth: return QStringLiteral("Wynagrodzenie i umowy zlecenia");
    default: return QStringLiteral("Wynagrodzenie za pracę");
    }
}

bool ScopeIncludesWages(TDeductionScope scope)
{
    return scope == dsWages || scope == dsBoth;
}

bool ScopeIncludesContracts(TDeductionScope scope)
{
    return scope == dsContracts || scope == dsBoth;
}

TDeductionTitle NewDeductionTitle(qint32 companyId, qint32 personId, const QDate& dateFrom)
{
    TDeductionTitle t;
    t.CompanyId = companyId;
    t.PersonId = personId;
    t.Kind = dkEnforcement;
    t.Scope = dsWages;
    t.DateFrom = dateFrom;
    return t;
}

TDeductionTitle TDeductionTitleHelper::Normalized(const TDeductionTitle& title)
{
    // Works on a copy. Inner spaces are removed from the account, but other separators stay and
    // are left for validation to judge. Rounding comes before the zero tests, so a debt of 0.004
    // counts as no debt.
    TDeductionTitle t = title;
    t.Creditor = NormalizeSpaces(t.Creditor);
    t.Address1 = NormalizeSpaces(t.Address1);
    t.Address2 = NormalizeSpaces(t.Address2);
    t.Reference = NormalizeSpaces(t.Reference);
    t.Account = t.Account.trimmed().remove(u' ');
    t.Notes = t.Notes.trimmed();
    t.Debt = RoundGrosze(t.Debt);
    t.MonthlyAmount = RoundGrosze(t.MonthlyAmount);
    return t;
}

bool DeductionTitleActiveOn(const TDeductionTitle& title, const QDate& day)
{
    // Both end days are included, and a missing end date leaves the title open. Without a valid
    // start date the title is never active.
    return title.DateFrom.isValid() && day.isValid() && title.DateFrom <= day &&
           (!title.DateTo.isValid() || title.DateTo >= day);
}

Currency DeductionTitleRemainingDebt(const TDeductionTitle& title)
{
    // Zero is returned both for a title without a set debt and for one fully paid, so the result
    // alone does not tell them apart.
    if (title.Debt.isZero())
        return Currency();
    return MaxAmount(Currency(), title.Debt - title.Deducted);
}

QString DeductionTitleText(const TDeductionTitle& title)
{
    QString s = TDeductionKindHelper::Caption(title.Kind);
    if (!title.Creditor.isEmpty())
        s += QStringLiteral(" - ") + title.Creditor;
    if (!title.Reference.isEmpty())
        s += QStringLiteral(" (") + title.Reference + u')';
    return s;
}

int TDeductionTitleArrayHelper::IndexOf(const TDeductionTitles& a, qint32 id)
{
    return int(IndexOfRecordId(a, id));
}

void AddItemDeductions(TDeductionMonth& month, const TPayrollItem& item)
{
    // Call this for the other items of the month, not for the one about to be allocated:
    // AllocateDeductions adds that item's net itself, and it would count twice.
    month.NetBefore += TPayrollItemHelper::NetBeforeDeductions(item);
    for (const TItemDeduction& d : item.Deductions) {
        const int k = int(d.Kind);
        // The kind indexes a fixed array, so a value outside it is skipped.
        if (k >= 0 && k < DeductionKindCount)
            month.Deducted[k] += d.Amount;
    }
}

TItemDeductions AllocateDeductions(Currency net, const TDeductionMonth& month, Currency minimumNet,
                                   const TDeductionRequests& requests)
{
    TItemDeductions result;
    const qint64 N = Grosze(net);
    if (N <= 0 || requests.isEmpty())
        return result;
    const qint64 B = Grosze(month.NetBefore) + N;  // the month's whole net pay
    // Sums from earlier items and from this call are kept apart, but the limits below use both, so
    // splitting a month's pay into several items does not renew the limits.
    std::array<qint64, DeductionKindCount> prior{};
    std::array<qint64, DeductionKindCount> now{};
    qint64 priorAll = 0;
    for (int k = 0; k < DeductionKindCount; ++k) {
        prior[k] = Grosze(month.Deducted[k]);
        priorAll += prior[k];
    }
    qint64 taken = 0;
    for (const TDeductionRequest& r : Sorted(requests)) {
        const int k = int(r.Title.Kind);
        if (k < 0 || k >= DeductionKindCount)
            continue;
        const qint64 al = prior[dkAlimony] + now[dkAlimony];
        const qint64 en = prior[dkEnforcement] + now[dkEnforcement];
        const qint64 ad = prior[dkAdvance] + now[dkAdvance];
        const qint64 fi = prior[dkPenalty] + now[dkPenalty];
        qint64 limit = NoLimit;
        switch (r.Title.Kind) {
        case dkAlimony:
            // 3/5 of the month's pay is shared with the other enforcement and
            // advances already taken in the month (art. 87 § 3 KP).
            limit = 3 * B / 5 - al - en - ad;
            break;
        case dkEnforcement:
        case dkAdvance:
            // Enforcement and advances share one half of the pay, and together with alimony three
            // fifths. With pay of 4000.00 and alimony of 1500.00 taken, the bounds are 2000.00 and
            // 2400.00 - 1500.00 = 900.00, so 900.00 is left.
            limit = std::min(B / 2 - en - ad, 3 * B / 5 - al - en - ad);
            break;
        case dkPenalty:
            // Penalties get a tenth of what remains after the other three kinds: for 4000.00 less
            // 1500.00 that is 250.00, less penalties already taken in the month.
            limit = (B - al - en - ad) / 10 - fi;
            break;
        default:
            break;
        }
        // Alimony has no free amount. For other kinds it is measured on the whole month: with pay
        // of 4000.00, 900.00 already taken and 2500.00 free, at most 600.00 may go.
        if (r.Title.Kind != dkAlimony) {
            const int percent = TDeductionKindHelper::FreePercent(r.Title.Kind);
            const qint64 F = percent == 0 ? 0 : Grosze(ApplyPercent(minimumNet, Currency::fromInt(percent)));
            limit = std::min(limit, B - priorAll - taken - F);  // the free amount stays
        }
        // The limits come from the month's pay, but the money must come from this item: if 3000.00
        // was paid earlier and this item brings 500.00, no more than 500.00 is taken. Earlier
        // deductions can push a limit below zero, and the title then gets nothing.
        const qint64 x = std::min({limit, Cap(r), N - taken});
        if (x > 0) {
            now[k] += x;
            taken += x;
            result.append(Deduction(r.Title, x));
        }
    }
    return result;
}

TItemDeductions AllocateBenefitDeductions(Currency net, Currency gross, int days, Currency freeAlimony,
                                          Currency freeEnforcement, const TDeductionRequests& requests)
{
    TItemDeductions result;
    const qint64 Nn = Grosze(net);
    const qint64 G = Grosze(gross);
    // Both free amounts must be known, even if the requests hold only one kind; otherwise nothing
    // is taken from the benefit.
    if (Nn <= 0 || G <= 0 || days <= 0 || freeAlimony <= Currency() || freeEnforcement <= Currency())
        return result;
    qint64 al = 0, en = 0;
    for (const TDeductionRequest& r : Sorted(requests)) {
        const TDeductionKind kind = r.Title.Kind;
        if (!IsGarnishment(kind))
            continue;
        // Shares are counted from the gross benefit, while the free amount below is tested against
        // the net. For 3000.00 gross with alimony of 1500.00 taken, enforcement may have the
        // smaller of 750.00 and 1800.00 - 1500.00, that is 300.00.
        qint64 limit = kind == dkAlimony ? 60 * G / 100 - al : std::min(25 * G / 100 - en, 60 * G / 100 - al - en);
        Currency free = kind == dkAlimony ? freeAlimony : freeEnforcement;
        // The free amount is monthly, so a shorter benefit keeps a part by days: 600.00 for 10
        // days becomes 200.00. From 30 days on it stays whole.
        if (days < 30)
            free = RoundGrosze(Currency::fromRaw(DivRoundHalfEven(PelvoInt128(free.raw()) * days, 30)));
        limit = std::min(limit, Nn - al - en - Grosze(free));
        const qint64 x = std::min(limit, Cap(r));
        if (x > 0) {
            (kind == dkAlimony ? al : en) += x;
            result.append(Deduction(r.Title, x, QStringLiteral(" - z zasiłku")));
        }
    }
    return result;
}

TItemDeductions AllocateBillDeductions(Currency net, bool isProtected, const TDeductionMonth& month,
                                       Currency minimumNet, const TDeductionRequests& requests)
{
    TDeductionRequests kept;
    // Other kinds are dropped before either path, so advances, penalties and voluntary titles
    // never reduce a bill.
    for (const TDeductionRequest& r : requests)
        if (IsGarnishment(r.Title.Kind))
            kept.append(r);
    // A protected bill is treated like wages, with the month's shares and the free amount.
    // Otherwise month and minimumNet play no part, and the titles may use up the whole net.
    if (isProtected)
        return AllocateDeductions(net, month, minimumNet, kept);
    TItemDeductions result;
    const qint64 N = Grosze(net);
    if (N <= 0 || kept.isEmpty())
        return result;
    qint64 taken = 0;
    for (const TDeductionRequest& r : Sorted(kept)) {
        const qint64 x = std::min(N - taken, Cap(r));
        if (x > 0) {
            taken += x;
            result.append(Deduction(r.Title, x));
        }
    }
    return result;
}

TPayrollValidationResult ValidateDeductionTitle(const TDeductionTitle& title)
{
    // The checks see the normalized copy and the first failure is returned. The caller's title is
    // not changed, so it has to be normalized separately before it is kept.
    const TDeductionTitle t = TDeductionTitleHelper::Normalized(title);
    if (t.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika."));
    if (!t.DateFrom.isValid())
        return PayrollValidationError(
            pfDateFrom, QStringLiteral("Podaj dzień, od którego potrąca się należność (dzień wypłaty wynagrodzenia)."));
    if (t.DateTo.isValid() && t.DateTo < t.DateFrom)
        return PayrollValidationError(pfDateTo, QStringLiteral("Dzień „do” jest wcześniejszy niż dzień „od”."));
    if (t.Debt < Currency())
        return PayrollValidationError(pfDebt, QStringLiteral("Kwota zadłużenia nie może być ujemna."));
    if (t.MonthlyAmount < Currency())
        return PayrollValidationError(pfMonthlyAmount, QStringLiteral("Kwota miesięczna nie może być ujemna."));
    if (TDeductionKindHelper::NeedsCreditor(t.Kind) && t.Creditor.isEmpty())
        return PayrollValidationError(pfCreditor, QStringLiteral("Podaj wierzyciela albo komornika (odbiorcę przelewu)."));
    if (TDeductionKindHelper::IsEnforcement(t.Kind) && t.Reference.isEmpty())
        return PayrollValidationError(pfReference,
                                      QStringLiteral("Podaj sygnaturę sprawy egzekucyjnej (zajęcie wynagrodzenia)."));
    // Matches AllocateBillDeductions, which takes nothing from a bill for kinds other than alimony
    // and enforcement.
    if (ScopeIncludesContracts(t.Scope) && !TDeductionKindHelper::IsEnforcement(t.Kind))
        return PayrollValidationError(
            pfNone, QStringLiteral("Z wynagrodzenia z umów zlecenia i o dzieło potrąca się tylko egzekucję alimentów i "
                                   "innych należności (zajęcie komornicze) - zmień zakres na „") +
                        TDeductionScopeHelper::Caption(dsWages) + QStringLiteral("”."));
    // A zero debt means no ceiling in Cap, so an advance without an amount would go on being
    // deducted with no end; the same holds for the penalty below.
    if (t.Kind == dkAdvance && t.Debt.isZero())
        return PayrollValidationError(pfDebt, QStringLiteral("Podaj kwotę zaliczki do potrącenia."));
    if (t.Kind == dkPenalty && t.Debt.isZero())
        return PayrollValidationError(pfDebt, QStringLiteral("Podaj kwotę kary pieniężnej."));
    // Either amount is enough, as each gives Cap a ceiling.
    if (TDeductionKindHelper::IsVoluntary(t.Kind) && t.Debt.isZero() && t.MonthlyAmount.isZero())
        return PayrollValidationError(pfMonthlyAmount,
                                      QStringLiteral("Potrącenie dobrowolne - podaj kwotę z pisemnej zgody pracownika "
                                                     "(zadłużenie albo kwotę miesięczną; art. 91 § 1 KP)."));
    // The account is optional; only one that was entered is checked.
    if (!t.Account.isEmpty() && !IsValidZusAccount(t.Account)) {
        // The sum taken goes to the creditor by a domestic transfer: the
        // Polish number (NRB), its digits alone.
        const QString problem = BankAccountProblem(t.Account);
        // The specific problem found in the number is shown if there is one, and the general hint
        // on the format otherwise.
        return PayrollValidationError(
            pfAccount, QStringLiteral("Rachunek wierzyciela: ") +
                           (problem.isEmpty() ? QStringLiteral("wpisz polski numer rachunku (NRB) samymi cyframi (26 "
                                                               "cyfr, spacje dozwolone) - bez kodu kraju i kresek.")
                                              : problem));
    }
    // Lengths are measured after normalization, so surplus spaces do not count against the limits.
    if (t.Creditor.size() > 140)
        return PayrollValidationError(pfCreditor, QStringLiteral("Wierzyciel - najwyżej %1 znaków.").arg(140));
    if (t.Address1.size() > 35 || t.Address2.size() > 35)
        return PayrollValidationError(pfCreditor, QStringLiteral("Adres - wiersz najwyżej %1 znaków (przelew).").arg(35));
    if (t.Reference.size() > 100)
        return PayrollValidationError(pfReference, QStringLiteral("Sygnatura - najwyżej %1 znaków.").arg(100));
    if (t.Notes.size() > 500)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(500));
    return PayrollValidationOk();
}
