/*
 * Decides whether a record may be saved and names the field and message of the first problem
 * found. Person and contract are checked on a normalized copy, so the caller's record stays as
 * entered and has to be normalized separately before it is stored. Statements, bills and payer
 * settings are checked as given. The order of the tests decides which message the user sees, and
 * some later tests rely on earlier ones having passed.
 */
#include "domain/uCivilContractValidation.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"

namespace {

using F = TContractField;

// Shorthand for fixed texts; messages that carry a value call ContractValidationError directly.
TContractValidationResult Error(F field, const char16_t* message)
{
    return ContractValidationError(field, QString::fromUtf16(message));
}

}  // namespace

TContractValidationResult ContractValidationOk()
{
    // Relies on a default result being valid, so that default must not change.
    return TContractValidationResult();
}

TContractValidationResult ContractValidationError(TContractField field, const QString& message)
{
    TContractValidationResult r;
    r.Valid = false;
    r.Field = field;
    r.Message = message;
    return r;
}

TContractValidationResult ValidateContractPerson(const TContractPerson& person)
{
    // The copy already has a missing birth date filled from the PESEL, so the comparison below can
    // fail only on a date that was entered.
    const TContractPerson p = TContractPersonHelper::Normalized(person);
    if (p.FirstName.isEmpty())
        return Error(F::cfFirstName, u"Podaj imię wykonawcy.");
    if (p.LastName.isEmpty())
        return Error(F::cfLastName, u"Podaj nazwisko wykonawcy.");
    if (p.Pesel.isEmpty())
        return Error(F::cfPesel, u"Podaj PESEL wykonawcy (PIT-11, zgłoszenie do ZUS).");
    // Must come before the date is read from the PESEL: the result of TryPeselBirthDate below is
    // not tested because the number has already passed.
    if (!IsValidPesel(p.Pesel))
        return Error(F::cfPesel, u"PESEL jest niepoprawny (suma kontrolna lub data urodzenia).");
    QDate peselDate;
    TryPeselBirthDate(p.Pesel, peselDate);
    if (p.BirthDate.isValid() && p.BirthDate != peselDate)
        return ContractValidationError(
            F::cfBirthDate, QStringLiteral("Data urodzenia nie zgadza się z PESEL-em (%1).").arg(FormatAppDate(peselDate)));
    if (!p.Nip.isEmpty() && !IsValidNipNumber(p.Nip))
        return Error(F::cfNip, u"NIP wykonawcy jest niepoprawny.");
    // Town and house number are required but the street is not, since some places have no street
    // names.
    if (p.City.isEmpty())
        return Error(F::cfCity, u"Podaj miejscowość adresu zamieszkania.");
    if (p.HouseNumber.isEmpty())
        return Error(F::cfHouseNumber, u"Podaj numer domu adresu zamieszkania.");
    // Foreign postal codes are not checked for format. A blank country counts as Poland, so its
    // code is checked.
    if (TContractPersonHelper::HasPolishAddress(p) && !IsValidPostalCode(p.PostalCode))
        return Error(F::cfPostalCode, u"Kod pocztowy ma postać 00-000.");
    if (!p.TaxOfficeCode.isEmpty() && !IsFourDigitCode(p.TaxOfficeCode))
        return Error(F::cfTaxOffice, u"Kod urzędu skarbowego ma 4 cyfry.");
    if (!p.NfzBranch.isEmpty() && !IsValidNfzBranch(p.NfzBranch))
        return Error(F::cfNfz, u"Oddział NFZ ma postać 01R..16R.");
    // An empty text means there is no problem; otherwise the reason is appended to the prefix.
    if (const QString problem = BankAccountProblem(p.BankAccount); !problem.isEmpty())
        return ContractValidationError(F::cfBankAccount, QStringLiteral("Rachunek bankowy (wypłata): ") + problem);
    // The registered address is optional as a whole. Once its postal code, town, street or house
    // number is filled in, the rules below apply: a street alone leads to the request for a town.
    if (TPersonAddressHelper::IsEmpty(p.Registered))
        return ContractValidationOk();
    if (p.Registered.City.isEmpty())
        return Error(F::cfRegisteredAddress, u"Podaj miejscowość adresu zameldowania.");
    if (p.Registered.HouseNumber.isEmpty())
        return Error(F::cfRegisteredAddress, u"Podaj numer domu adresu zameldowania.");
    // This address has no country of its own here, so the Polish format is required even when the
    // residence is abroad.
    if (!IsValidPostalCode(p.Registered.PostalCode))
        return Error(F::cfRegisteredAddress, u"Kod pocztowy adresu zameldowania ma postać 00-000.");
    return ContractValidationOk();
}

TContractValidationResult ValidatePersonStatement(const TPersonStatement& s)
{
    if (!s.ValidFrom.isValid())
        return Error(F::cfValidFrom, u"Podaj datę, od której obowiązuje oświadczenie.");
    // The birth date is not at hand here, so the student flag alone decides.
    // ContractInsuranceTitle weighs the age as well.
    if (s.VoluntarySocial && s.Student)
        return Error(F::cfStatement,
                     u"Uczeń / student do 26 lat nie podlega ubezpieczeniom z umowy zlecenia - dobrowolne "
                     u"ubezpieczenia społeczne wyłącz albo usuń status ucznia.");
    return ContractValidationOk();
}

TContractValidationResult ValidateCivilContract(const TCivilContract& contract)
{
    // Cleaning leaves only the pay field that fits the pay kind and clears the occupation code of
    // specific work, so the rules below never meet leftovers.
    const TCivilContract c = TCivilContractHelper::Normalized(contract);
    if (c.PersonId == 0)
        return Error(F::cfNone, u"Wybierz wykonawcę umowy.");
    if (c.Number.isEmpty())
        return Error(F::cfNumber, u"Podaj numer umowy.");
    if (!c.ConclusionDate.isValid())
        return Error(F::cfConclusionDate, u"Podaj datę zawarcia umowy.");
    if (!c.StartDate.isValid())
        return Error(F::cfStartDate, u"Podaj datę rozpoczęcia umowy.");
    // An open-ended contract passes, and so does one that starts and ends on the same day.
    if (c.EndDate.isValid() && c.StartDate > c.EndDate)
        return Error(F::cfEndDate, u"Data zakończenia jest wcześniejsza niż data rozpoczęcia.");
    if (c.Subject.isEmpty())
        return Error(F::cfSubject, u"Podaj przedmiot umowy.");
    if (c.PayKind == TContractPayKind::cpkAmount && c.Amount <= Currency())
        return Error(F::cfAmount, u"Podaj wynagrodzenie określone w umowie.");
    if (c.PayKind == TContractPayKind::cpkHourly && c.HourlyRate <= Currency())
        return Error(F::cfHourlyRate, u"Podaj stawkę za godzinę.");
    if (c.CopyrightPercent < 0 || c.CopyrightPercent > 100)
        return Error(F::cfCopyright, u"Część wynagrodzenia za prawa autorskie: 0-100%.");
    if (!c.OccupationCode.isEmpty() && !IsValidOccupationCode(c.OccupationCode))
        return Error(F::cfOccupation,
                     u"Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003).");
    return ContractValidationOk();
}

TContractValidationResult ValidateContractBill(const TContractBill& b, const TCivilContract& contract)
{
    // An id of zero marks a contract that has not been saved, to which a bill cannot be tied.
    if (b.ContractId == 0)
        return Error(F::cfNone, u"Rachunek wymaga zapisanej umowy.");
    if (b.Number.trimmed().isEmpty())
        return Error(F::cfNumber, u"Podaj numer rachunku.");
    if (!b.PaymentDate.isValid())
        return Error(F::cfPaymentDate, u"Podaj dzień wypłaty (miesiąc składek ZUS i zaliczki PIT).");
    if (b.Gross <= Currency())
        return Error(F::cfGross, u"Podaj kwotę rachunku (wynagrodzenie brutto).");
    // Hours are compulsory only for hourly pay. For a fixed amount they may stay zero, and the
    // next rule refuses just a negative number.
    if (contract.PayKind == TContractPayKind::cpkHourly && b.Hours <= Currency())
        return Error(F::cfHours, u"Umowa ze stawką godzinową - podaj liczbę godzin.");
    if (b.Hours < Currency())
        return Error(F::cfHours, u"Liczba godzin nie może być ujemna.");
    // The order is tested only when both dates are given; a period open at one end passes.
    if (b.PeriodFrom.isValid() && b.PeriodTo.isValid() && b.PeriodFrom > b.PeriodTo)
        return Error(F::cfPeriod, u"Okres rachunku: data końcowa jest wcześniejsza niż początkowa.");
    if (contract.Status == TContractStatus::cstCancelled)
        return Error(F::cfNone, u"Umowa jest anulowana - nie można wystawić rachunku.");
    return ContractValidationOk();
}

TContractValidationResult ValidateContractPayerSettings(const TContractPayerSettings& s)
{
    if (!s.TaxOfficeCode.isEmpty() && !IsFourDigitCode(s.TaxOfficeCode))
        return Error(F::cfTaxOffice, u"Kod urzędu skarbowego płatnika ma 4 cyfry.");
    if (!s.OwnerPesel.isEmpty() && !IsValidPesel(s.OwnerPesel))
        return Error(F::cfPesel, u"PESEL właściciela jest niepoprawny.");
    // Zero stands for the last day of the month. Days 29 to 31 are accepted because PaymentDate
    // falls back to the last day in shorter months.
    if (s.PayDay < 0 || s.PayDay > 31)
        return Error(F::cfPayDay, u"Dzień wypłaty: od 1 do 31 albo ostatni dzień miesiąca.");
    // Zero is refused here too, because the last day of the next month would be past the 10th.
    if (s.PayNextMonth && (s.PayDay < 1 || s.PayDay > 10))
        return Error(F::cfPayDay, u"Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca "
                                  u"(Kodeks pracy, art. 85 § 2).");
    if (!s.ZusAccount.isEmpty() && !IsValidZusAccount(s.ZusAccount))
        return Error(F::cfZusAccount, u"Numer rachunku składkowego ZUS (NRS) ma 26 cyfr z poprawną liczbą kontrolną.");
    return ContractValidationOk();
}
