/*
 * Turns bonus types and grants into amounts, pay component names and display texts, and checks
 * both records before saving. BonusAmount combines a grant with its type and counts months through
 * BonusMonthCount, which BonusPeriodText also uses to recognise full quarters and single months.
 * The validators work on a copy made by the Normalized functions and report the first rule broken.
 * Nothing is kept between calls, and rejected enum codes are raised as EPayrollError.
 */
#include "domain/uPayrollBonus.h"

#include "base/uDateTexts.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollError.h"

#include <algorithm>

namespace {

constexpr int MaxNameLength = 100;
constexpr int MaxNotesLength = 500;
constexpr int MaxPercent = 1000;

QString PaidOnText(const QString& payrollNumber, bool approved, int payYear, int payMonth)
{
    // An empty number means the grant is on no list yet, so the planned month is shown and
    // `approved` has no effect.
    if (!payrollNumber.isEmpty())
        return QStringLiteral("na liście %1 (%2)")
            .arg(payrollNumber, approved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza"));
    return QStringLiteral("do wypłaty - lista za ") + MonthYearText(payYear, payMonth);
}

bool IsWholeMonths(const QDate& from, const QDate& to)
{
    // Looks only at the two end days; the dates may lie months apart. Callers check validity
    // first.
    return from.day() == 1 && to.day() == to.daysInMonth();
}

} // namespace

int TBonusKindHelper::Code(TBonusKind value)
{
    // The code is the enumerator's position plus one, so reordering TBonusKind would change the
    // codes.
    return int(value) + 1;
}

TBonusKind TBonusKindHelper::FromCode(int code)
{
    // The range is checked before the cast, so 0 or 3 raises an error instead of giving a value
    // outside the enum.
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj premii: %1.").arg(code));
    return TBonusKind(code - 1);
}

QString TBonusKindHelper::Caption(TBonusKind value)
{
    return value == bkDiscretionary ? QStringLiteral("uznaniowa") : QStringLiteral("regulaminowa");
}

int TBonusMethodHelper::Code(TBonusMethod value)
{
    return int(value) + 1;
}

TBonusMethod TBonusMethodHelper::FromCode(int code)
{
    if (code < 1 || code > 2)
        throw EPayrollError(QStringLiteral("Nieznany sposób ustalenia premii: %1.").arg(code));
    return TBonusMethod(code - 1);
}

QString TBonusMethodHelper::Caption(TBonusMethod value)
{
    return value == bmPercent ? QStringLiteral("% wynagrodzenia zasadniczego") : QStringLiteral("kwota");
}

TBonusType NewBonusType(qint32 companyId)
{
    TBonusType t;
    t.CompanyId = companyId;
    t.Kind = bkRegulation;
    t.Period = bnpMonthly;
    t.Method = bmAmount;
    // These flags are false in a plain TBonusType, so a type built without this function starts
    // inactive and free of contributions and tax.
    t.ReducedForSickness = true;
    t.Zus = true;
    t.Pit = true;
    t.Active = true;
    return t;
}

TBonusType TBonusTypeHelper::Normalized(const TBonusType& type)
{
    TBonusType t = type;
    t.Name = t.Name.trimmed();
    t.Notes = t.Notes.trimmed();
    // A percentage is rounded in the same way, so it keeps at most two decimals.
    t.Value = RoundGrosze(t.Value);
    return t;
}

QString BonusTypeText(const TBonusType& type)
{
    const QString value = type.Method == bmPercent
        ? PercentText(type.Value) + QStringLiteral("% wynagrodzenia zasadniczego")
        : FormatMoney(type.Value);
    QString text = QStringLiteral("%1, %2, %3")
                       .arg(TBonusKindHelper::Caption(type.Kind), TBonusPeriodHelper::Caption(type.Period), value);
    if (type.ReducedForSickness)
        text += QStringLiteral(", zmniejszana za nieobecność chorobową");
    // Only the exceptions are named; a type with both contributions and tax gets no note.
    if (!type.Zus)
        text += QStringLiteral(", bez ZUS");
    if (!type.Pit)
        text += QStringLiteral(", bez PIT");
    return text;
}

int TBonusTypeArrayHelper::IndexOf(const TBonusTypes& types, qint32 id)
{
    return int(IndexOfRecordId(types, id));
}

TBonusGrant NewBonusGrant(qint32 companyId, qint32 typeId, qint32 personId)
{
    TBonusGrant g;
    g.CompanyId = companyId;
    g.TypeId = typeId;
    g.PersonId = personId;
    return g;
}

TBonusGrant TBonusGrantHelper::Normalized(const TBonusGrant& grant)
{
    TBonusGrant g = grant;
    g.Notes = g.Notes.trimmed();
    g.Amount = RoundGrosze(g.Amount);
    return g;
}

QString BonusGrantPayText(const TBonusGrant& grant)
{
    return PaidOnText(grant.PayrollNumber, grant.Approved, grant.PayYear, grant.PayMonth);
}

int TBonusGrantArrayHelper::IndexOf(const TBonusGrants& grants, qint32 id)
{
    return int(IndexOfRecordId(grants, id));
}

void BonusPeriodDates(TBonusPeriod period, int year, int number, QDate& from, QDate& to)
{
    int firstMonth = 1;
    int lastMonth = 12;
    switch (period) {
    case bnpQuarterly: {
        const int quarter = number >= 1 && number <= 4 ? number : 1;
        // Quarter 3 gives months 7 to 9.
        firstMonth = 3 * quarter - 2;
        lastMonth = 3 * quarter;
        break;
    }
    case bnpAnnual:
        break;
    default: {
        const int month = number >= 1 && number <= 12 ? number : 1;
        firstMonth = month;
        lastMonth = month;
        break;
    }
    }
    from = QDate(year, firstMonth, 1);
    // The first of the last month comes first because daysInMonth needs a valid date in that year:
    // February 2024 gives 29.
    to = QDate(year, lastMonth, 1);
    to = QDate(year, lastMonth, to.daysInMonth());
}

int BonusMonthCount(const QDate& from, const QDate& to)
{
    // Unusable dates count as one month, so a percentage bonus is still worked out on one salary
    // rather than on none.
    if (!from.isValid() || !to.isValid() || from > to)
        return 1;
    // Days are ignored, so months covered in part count in full: 15.11.2024 to 14.02.2025 gives
    // 24302 - 24299 + 1 = 4.
    return (to.year() * 12 + to.month()) - (from.year() * 12 + from.month()) + 1;
}

Currency BonusAmount(const TBonusType& type, const TBonusGrant& grant, Currency basicSalary, int sickDays,
                     int requiredDays)
{
    Currency value = grant.Amount > Currency() ? grant.Amount : type.Value;
    if (type.Method == bmPercent) {
        // A positive grant amount is then the percentage.
        const int months = type.Period != bnpNone ? BonusMonthCount(grant.ForFrom, grant.ForTo) : 1;
        // For a quarter, 20% of a salary of 5000 is taken from 15000 and gives 3000. A bnpNone
        // type uses one salary however long the grant's period is.
        value = ApplyPercent(basicSalary * months, value);
    }
    if (type.ReducedForSickness && requiredDays > 0 && sickDays > 0)
        value = RoundGrosze(value * std::max(0, requiredDays - sickDays) / requiredDays);
    return value;
}

QString BonusPeriodText(TBonusPeriod period, const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    const bool whole = IsWholeMonths(from, to);
    const int months = BonusMonthCount(from, to);
    // Three full months must also start a calendar quarter: April to June is "II kwartał", while
    // February to April falls through to the plain dates.
    if (whole && period == bnpQuarterly && months == 3 && (from.month() - 1) % 3 == 0) {
        static const char* const quarters[] = {"I", "II", "III", "IV"};
        return QStringLiteral("%1 kwartał %2").arg(QLatin1String(quarters[(from.month() - 1) / 3])).arg(from.year());
    }
    // The years are compared because January of one year to December of the next also passes the
    // month tests.
    if (whole && period == bnpAnnual && from.month() == 1 && to.month() == 12 && from.year() == to.year())
        return QStringLiteral("rok %1").arg(from.year());
    // Applies to every kind of period, so a quarterly type granted for one full month shows that
    // month.
    if (whole && months == 1)
        return MonthYearText(from.year(), from.month());
    return FormatAppDate(from) + QStringLiteral(" - ") + FormatAppDate(to);
}

QString BonusComponentName(const TBonusType& type, const TBonusGrant& grant)
{
    const QString period = BonusPeriodText(type.Period, grant.ForFrom, grant.ForTo);
    if (period.isEmpty())
        return type.Name;
    // Both texts go into one arg call, which substitutes in a single pass, so a type name
    // containing "%2" stays as typed.
    return QStringLiteral("%1 za %2").arg(type.Name, period);
}

TPayrollValidationResult ValidateBonusType(const TBonusType& type)
{
    // A name of spaces alone fails because the trimmed copy is tested. The caller's record stays
    // unchanged, so normalizing it before saving is a separate step.
    const TBonusType t = TBonusTypeHelper::Normalized(type);
    if (t.Name.isEmpty())
        return PayrollValidationError(pfComponentName, QStringLiteral("Podaj nazwę rodzaju premii."));
    if (t.Name.size() > MaxNameLength)
        return PayrollValidationError(pfComponentName,
                                      QStringLiteral("Nazwa premii - najwyżej %1 znaków.").arg(MaxNameLength));
    if (t.Value < Currency())
        return PayrollValidationError(pfComponentAmount,
                                      QStringLiteral("Kwota albo procent premii nie może być ujemny."));
    // The cap concerns percentages only, and exactly 1000 passes.
    if (t.Method == bmPercent && t.Value > Currency::fromInt(MaxPercent))
        return PayrollValidationError(pfComponentAmount,
                                      QStringLiteral("Procent premii - najwyżej %1.").arg(MaxPercent));
    if (t.Notes.size() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateBonusGrant(const TBonusGrant& grant)
{
    const TBonusGrant g = TBonusGrantHelper::Normalized(grant);
    if (g.TypeId == 0)
        return PayrollValidationError(pfComponentName, QStringLiteral("Wybierz rodzaj premii."));
    if (g.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika."));
    // Validity comes before the order check, since an invalid QDate can still be compared and
    // would give a misleading message.
    if (!g.ForFrom.isValid() || !g.ForTo.isValid())
        return PayrollValidationError(pfDateFrom, QStringLiteral("Podaj okres, za który przysługuje premia."));
    if (g.ForFrom > g.ForTo)
        return PayrollValidationError(pfDateTo,
                                      QStringLiteral("Koniec okresu premii jest wcześniejszy niż początek."));
    // A grant fresh from NewBonusGrant has year and month 0 and stops here until a payroll month
    // is chosen.
    if (g.PayYear < 2000 || g.PayYear > 2099 || g.PayMonth < 1 || g.PayMonth > 12)
        return PayrollValidationError(pfMonth,
                                      QStringLiteral("Podaj miesiąc listy płac, na której premia ma być wypłacona."));
    // Zero passes on purpose: BonusAmount then takes the type's value.
    if (g.Amount < Currency())
        return PayrollValidationError(pfComponentAmount, QStringLiteral("Kwota premii nie może być ujemna."));
    if (g.Notes.size() > MaxNotesLength)
        return PayrollValidationError(pfNone, QStringLiteral("Uwagi - najwyżej %1 znaków.").arg(MaxNotesLength));
    return PayrollValidationOk();
}
