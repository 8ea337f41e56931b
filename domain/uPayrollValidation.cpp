/*
 * Checks a record field by field and stops at the first rule that fails, so the caller gets one
 * field to focus and one Polish message. The order of the tests matters: dates and ranges are
 * proved valid before later tests compare them or build dates from them. A payroll item's check
 * also runs the component check on its components and hands back the first failure unchanged. The
 * functions keep no state between calls and leave their arguments as they were.
 */
#include "domain/uPayrollValidation.h"
#include "domain/uIdentifiers.h"

namespace {
// Limit for each kind of extra hours taken alone. The message of the check that uses it spells out
// 400 as text, so the two must change together.
const Currency MaxMonthHours = Currency::fromInt(400);
}

// Success is simply the default state of the result: Valid starts as true and Field as pfNone.
// Changing those initialisers would change the meaning of every passing check.
TPayrollValidationResult PayrollValidationOk()
{
    return TPayrollValidationResult();
}

// Valid has to be cleared here because a fresh result counts as passed.
TPayrollValidationResult PayrollValidationError(TPayrollField field, const QString& message)
{
    TPayrollValidationResult r;
    r.Valid = false;
    r.Field = field;
    r.Message = message;
    return r;
}

// Part-time fractions only, up to one full post: 3/4 and 1/1 pass, 5/4 fails because the numerator
// is larger, and 1/101 fails on the denominator. The lower bound also keeps a zero denominator
// out.
bool IsValidWorkTime(int numerator, int denominator)
{
    return numerator >= 1 && denominator >= 1 && numerator <= denominator && denominator <= 100;
}

// Tests the rules for every contract first, then the termination rules, which apply only when
// termination data is present.
TPayrollValidationResult ValidateEmploymentContract(const TEmploymentContract& contract)
{
    // All tests below read this normalized copy. What passes is therefore the normalized form, not
    // necessarily the values as the caller holds them.
    const TEmploymentContract c = TEmploymentContractHelper::Normalized(contract);
    if (c.PersonId == 0)
        return PayrollValidationError(pfPerson, QStringLiteral("Wybierz pracownika (osobę z kartoteki)."));
    if (c.Number.isEmpty())
        return PayrollValidationError(pfNumber, QStringLiteral("Podaj numer umowy o pracę."));
    if (!c.ConclusionDate.isValid())
        return PayrollValidationError(pfConclusionDate, QStringLiteral("Podaj datę zawarcia umowy."));
    if (!c.StartDate.isValid())
        return PayrollValidationError(pfStartDate, QStringLiteral("Podaj datę rozpoczęcia pracy."));
    // A missing end date is allowed at this point, and an end equal to the start passes as a
    // one-day contract. StartDate is already known to be valid here.
    if (c.EndDate.isValid() && c.EndDate < c.StartDate)
        return PayrollValidationError(pfEndDate, QStringLiteral("Data zakończenia jest wcześniejsza niż data rozpoczęcia."));
    if (TEmploymentKindHelper::NeedsEndDate(c.Kind) && !c.EndDate.isValid())
        return PayrollValidationError(pfEndDate, QStringLiteral("Umowa ") + TEmploymentKindHelper::Caption(c.Kind).toLower() +
                                                     QStringLiteral(" wymaga daty zakończenia."));
    // The end date is the last day of work, so the day exactly three months after the start is
    // already too late: a start on 1 January allows an end up to 31 March and refuses 1 April.
    if (c.Kind == ekProbation && c.EndDate >= c.StartDate.addMonths(3))
        return PayrollValidationError(
            pfEndDate, QStringLiteral("Umowa na okres próbny może trwać najwyżej 3 miesiące (art. 25 § 2 Kodeksu pracy)."));
    if (c.Position.isEmpty())
        return PayrollValidationError(pfPosition, QStringLiteral("Podaj stanowisko."));
    // The limit stands both in the condition and in the message argument; change both.
    if (c.Position.size() > 200)
        return PayrollValidationError(pfPosition, QStringLiteral("Stanowisko może mieć najwyżej %1 znaków.").arg(200));
    // The workplace may stay empty; only its length is limited. TPayrollField has no value for it,
    // hence pfNone and no field to focus.
    if (c.WorkPlace.size() > 200)
        return PayrollValidationError(pfNone,
                                      QStringLiteral("Miejsce wykonywania pracy może mieć najwyżej %1 znaków.").arg(200));
    if (!IsValidWorkTime(c.WorkTimeNumerator, c.WorkTimeDenominator))
        return PayrollValidationError(pfWorkTime, QStringLiteral("Wymiar etatu: licznik i mianownik dodatnie, licznik nie "
                                                                 "większy niż mianownik (np. 1/1, 1/2, 3/4)."));
    // Only the amount that belongs to the contract's pay kind must be above zero. The amount of
    // the other kind is not looked at.
    if (c.PayKind == epkMonthly && c.MonthlySalary <= Currency())
        return PayrollValidationError(pfSalary, QStringLiteral("Podaj wynagrodzenie miesięczne."));
    if (c.PayKind == epkHourly && c.HourlyRate <= Currency())
        return PayrollValidationError(pfHourlyRate, QStringLiteral("Podaj stawkę za godzinę."));
    if (c.CopyrightPercent < 0 || c.CopyrightPercent > 100)
        return PayrollValidationError(pfCopyright, QStringLiteral("Część wynagrodzenia za prawa autorskie: 0-100%."));
    // An optional date. The start date itself is accepted, a later one is not.
    if (c.SicknessInsuredFrom.isValid() && c.SicknessInsuredFrom > c.StartDate)
        return PayrollValidationError(
            pfSicknessInsuredFrom,
            QStringLiteral("Ubezpieczenie chorobowe bez przerwy od dnia - nie później niż rozpoczęcie pracy (wcześniejsza "
                           "data - ubezpieczenie u poprzedniego pracodawcy z przerwą do 30 dni)."));
    if (c.PreviousSickDays < 0 || c.PreviousSickDays > 33)
        return PayrollValidationError(pfPreviousSickDays,
                                      QStringLiteral("Dni wynagrodzenia chorobowego u poprzednich pracodawców w roku "
                                                     "rozpoczęcia: 0-33 (świadectwo pracy)."));
    // The value is kept in months: 70 years times 12 is 840, and 840 itself still passes.
    if (c.PriorExperienceMonths < 0 || c.PriorExperienceMonths > 840)
        return PayrollValidationError(pfPriorExperience, QStringLiteral("Staż pracy przed umową: 0-70 lat."));
    if (c.SettlementMonths < 1 || c.SettlementMonths > 4)
        return PayrollValidationError(pfSettlementMonths, QStringLiteral("Okres rozliczeniowy czasu pracy: 1-4 miesiące."));
    if (!c.OccupationCode.isEmpty() && !IsValidOccupationCode(c.OccupationCode))
        return PayrollValidationError(pfOccupation, QStringLiteral("Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja "
                                                                   "zawodów i specjalności, np. 411003)."));
    // Contracts without termination data leave here as valid. A new rule meant for every contract
    // must stand above this line, or it would run only for terminated ones.
    if (!TEmploymentContractHelper::HasTermination(c))
        return PayrollValidationOk();
    // The end date was optional for some contracts until now; with a termination it becomes
    // mandatory as the last day of employment.
    if (!c.EndDate.isValid())
        return PayrollValidationError(pfTermination, QStringLiteral("Rozwiązanie umowy: podaj datę zakończenia (ostatni "
                                                                    "dzień zatrudnienia) na zakładce Umowa."));
    // A non-empty caption serves as the test that the code is in the dictionary. The legal basis
    // below is tested the same way.
    if (TerminationModeCaption(c.TerminationModeCode).isEmpty())
        return PayrollValidationError(pfTermination,
                                      QStringLiteral("Rozwiązanie umowy: wybierz tryb rozwiązania / wygaśnięcia stosunku "
                                                     "pracy ze słownika ZUS (np. 22R, 23R, 28R)."));
    if (TerminationLegalCaption(c.TerminationLegalCode).isEmpty())
        return PayrollValidationError(
            pfTermination, QStringLiteral("Rozwiązanie umowy: wybierz podstawę prawną ze słownika ZUS (np. 402, 403, 407)."));
    // Only basis 550 demands a text of its own. Other bases may leave it empty, but the length
    // limit that follows applies to them too.
    if (c.TerminationLegalCode == u"550" && c.TerminationLegalText.isEmpty())
        return PayrollValidationError(
            pfTermination, QStringLiteral("Rozwiązanie umowy: przy podstawie 550 (inna) wpisz podstawę prawną."));
    if (c.TerminationLegalText.size() > 72)
        return PayrollValidationError(
            pfTermination,
            QStringLiteral("Rozwiązanie umowy: podstawa prawna może mieć najwyżej %1 znaki (ZUS ZWUA).").arg(72));
    if (c.TerminationInitiatedBy != 1 && c.TerminationInitiatedBy != 2)
        return PayrollValidationError(pfTermination,
                                      QStringLiteral("Rozwiązanie umowy: wybierz stronę inicjującą (pracownik albo "
                                                     "pracodawca; umowa terminowa z upływem czasu - pracodawca)."));
    return PayrollValidationOk();
}

// Unlike the contract check, this reads the change as entered, so the position is trimmed here
// before the empty test. The contract supplies the date limits and the pay kind; its dates are
// tested for validity because the contract itself is not checked here.
TPayrollValidationResult ValidateEmploymentChange(const TEmploymentChange& change, const TEmploymentContract& contract)
{
    if (change.ContractId == 0)
        return PayrollValidationError(pfNone, QStringLiteral("Zmiana wymaga zapisanej umowy o pracę."));
    if (!change.ValidFrom.isValid())
        return PayrollValidationError(pfValidFrom, QStringLiteral("Podaj datę, od której obowiązuje zmiana."));
    // The day must be strictly later than the start: for a contract from 1 March, a change from 1
    // March is refused and one from 2 March is accepted.
    if (contract.StartDate.isValid() && change.ValidFrom <= contract.StartDate)
        return PayrollValidationError(pfValidFrom, QStringLiteral("Zmiana obowiązuje po dniu rozpoczęcia umowy (warunki "
                                                                  "od rozpoczęcia zmienia się w umowie)."));
    // A change that takes effect on the last day of the contract still passes.
    if (contract.EndDate.isValid() && change.ValidFrom > contract.EndDate)
        return PayrollValidationError(pfValidFrom, QStringLiteral("Zmiana obowiązuje po zakończeniu umowy."));
    if (change.Position.trimmed().isEmpty())
        return PayrollValidationError(pfPosition, QStringLiteral("Podaj stanowisko."));
    if (!IsValidWorkTime(change.WorkTimeNumerator, change.WorkTimeDenominator))
        return PayrollValidationError(
            pfWorkTime, QStringLiteral("Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik."));
    // The pay kind comes from the contract, so a change can alter the amount but not switch
    // between monthly and hourly pay.
    if (contract.PayKind == epkMonthly && change.MonthlySalary <= Currency())
        return PayrollValidationError(pfSalary, QStringLiteral("Podaj wynagrodzenie miesięczne."));
    if (contract.PayKind == epkHourly && change.HourlyRate <= Currency())
        return PayrollValidationError(pfHourlyRate, QStringLiteral("Podaj stawkę za godzinę."));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePayroll(const TPayroll& payroll)
{
    if (payroll.Number.trimmed().isEmpty())
        return PayrollValidationError(pfNumber, QStringLiteral("Podaj numer listy płac."));
    // This must come before the payment date test, which builds a date from the year and month.
    // With month 13 that date would be null, and no valid payment day compares as earlier than a
    // null one.
    if (payroll.Year < 2000 || payroll.Year > 2100 || payroll.Month < 1 || payroll.Month > 12)
        return PayrollValidationError(pfMonth, QStringLiteral("Wybierz miesiąc, za który jest lista płac."));
    if (!payroll.PaymentDate.isValid())
        return PayrollValidationError(pfPaymentDate, QStringLiteral("Podaj dzień wypłaty (miesiąc zaliczki PIT)."));
    // For a March list, 1 March is the earliest payment day accepted and 28 February is refused.
    // There is no upper limit.
    if (payroll.PaymentDate < QDate(payroll.Year, payroll.Month, 1))
        return PayrollValidationError(pfPaymentDate, QStringLiteral("Dzień wypłaty jest wcześniejszy niż miesiąc listy płac."));
    if (payroll.AccidentRate < Currency() || payroll.AccidentRate > Currency::fromInt(10))
        return PayrollValidationError(pfAccidentRate, QStringLiteral("Stopa składki wypadkowej: 0-10%."));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePayComponent(const TPayComponent& component)
{
    if (component.Name.trimmed().isEmpty())
        return PayrollValidationError(pfComponentName, QStringLiteral("Podaj nazwę składnika wynagrodzenia."));
    // An automatic component may still be zero because its amount is worked out from the contract.
    // Negative amounts pass here; only the total of the item is held at zero or above.
    if (component.Amount.isZero() && !component.Auto)
        return PayrollValidationError(pfComponentAmount, QStringLiteral("Podaj kwotę składnika."));
    if (component.Auto && component.Kind != pckBasic)
        return PayrollValidationError(pfComponentAmount,
                                      QStringLiteral("Z umowy wylicza się tylko wynagrodzenie zasadnicze."));
    if (component.Kind == pckSickPay && component.Zus)
        return PayrollValidationError(pfComponentAmount,
                                      QStringLiteral("Wynagrodzenie chorobowe nie jest podstawą składek społecznych."));
    return PayrollValidationOk();
}

// Tests the links to the list and contract first, then the hours, then each component, and last
// the rules that concern the components together.
TPayrollValidationResult ValidatePayrollItem(const TPayrollItem& item)
{
    if (item.PayrollId == 0)
        return PayrollValidationError(pfNone, QStringLiteral("Pozycja wymaga zapisanej listy płac."));
    if (item.ContractId == 0)
        return PayrollValidationError(pfNone, QStringLiteral("Pozycja wymaga umowy o pracę."));
    if (item.WorkHours < Currency())
        return PayrollValidationError(pfHours, QStringLiteral("Liczba godzin nie może być ujemna."));
    if (item.Overtime50 < Currency() || item.Overtime100 < Currency() || item.NightHours < Currency())
        return PayrollValidationError(pfOvertime, QStringLiteral("Godziny nadliczbowe i nocne nie mogą być ujemne."));
    // Each figure is compared separately, so 400 hours of each kind would pass although their sum
    // is 1,200.
    if (item.Overtime50 > MaxMonthHours || item.Overtime100 > MaxMonthHours || item.NightHours > MaxMonthHours)
        return PayrollValidationError(pfOvertime, QStringLiteral("Godziny nadliczbowe i nocne w miesiącu: najwyżej 400."));
    int autoCount = 0;
    // The component's own result is returned as it is, so the field is the component's, but
    // nothing in it tells which component failed.
    for (const TPayComponent& c : item.Components) {
        const TPayrollValidationResult r = ValidatePayComponent(c);
        if (!r.Valid)
            return r;
    }
    // Counted in a second pass, so that a faulty component is reported before a duplicated basic
    // salary.
    for (const TPayComponent& c : item.Components)
        if (c.Auto)
            ++autoCount;
    // None or one is accepted; an item need not have a basic salary taken from the contract.
    if (autoCount >= 2)
        return PayrollValidationError(pfComponentAmount,
                                      QStringLiteral("Wynagrodzenie zasadnicze z umowy może być tylko jedno."));
    // Deductions may be negative as long as the sum holds: 5,000 and -200 give 4,800 and pass,
    // while 100 and -200 are refused. A total of exactly zero passes.
    if (TPayComponentArrayHelper::Total(item.Components) < Currency())
        return PayrollValidationError(pfComponentAmount, QStringLiteral("Suma składników wynagrodzenia nie może być ujemna."));
    return PayrollValidationOk();
}
