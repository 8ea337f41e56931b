/*
 * Checks the validators for contractors, insurance statements, civil contracts, bills and payer
 * settings against the exact field and Polish message they report. Apart from the statement cases,
 * a case starts from a record that passes, changes as little as the rule under test needs and
 * names the expected outcome. Small wrappers turn such a change into a deferred check, and one
 * runner executes the table and compares the results. Cases share no state, since a wrapper builds
 * its record anew when the check runs.
 */
#include "domain/uCivilContractValidation.h"

#include "base/uDateTexts.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using F = TContractField;


// Holds just enough to pass. The PESEL has a correct check digit: weighted by 1, 3, 7, 9 in turn,
// its first ten digits sum to 75, so the last digit is 5. Birth date, NIP, tax office, health-fund
// branch and registered address stay unset, which shows that they are optional.
TContractPerson ValidPerson()
{
    TContractPerson p;
    p.FirstName = QStringLiteral("Jan");
    p.LastName = QStringLiteral("Kowalski");
    p.Pesel = QStringLiteral("85010112345");
    p.City = QStringLiteral("Warszawa");
    p.HouseNumber = QStringLiteral("5");
    p.PostalCode = QStringLiteral("00-001");
    p.CountryCode = QStringLiteral("PL");
    return p;
}

// Passes without an end date or an occupation code. Kind and PayKind keep their defaults, which
// behave as neither specific work nor hourly pay, so cases about those must set them explicitly.
TCivilContract ValidContract()
{
    TCivilContract c;
    c.PersonId = 1;
    c.Number = QStringLiteral("UZ/1/2025");
    c.ConclusionDate = QDate(2025, 1, 2);
    c.StartDate = QDate(2025, 1, 2);
    c.Subject = QStringLiteral("Prace porządkowe");
    c.Amount = M("3000");
    return c;
}

// Passes together with ValidContract(). Hours are left unset, which is accepted only while the
// contract is not hourly.
TContractBill ValidBill()
{
    TContractBill b;
    b.ContractId = 1;
    b.Number = QStringLiteral("R/1/2025");
    b.PaymentDate = QDate(2025, 1, 31);
    b.Gross = M("3000");
    return b;
}

struct Case {
    const char* name;
    std::function<TContractValidationResult()> check;
    // cfNone does not by itself mean valid: a missing contractor, a bill without a contract and a
    // cancelled contract are refused with a message but no field to point at.
    F field;
    const char* message;  // empty: valid
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TContractValidationResult r = c.check();
        // Valid must agree with the message: an empty expected text requires true, other text
        // requires false. The pointer is dereferenced here, so a row has to give "" and not null.
        EXPECT_EQ(r.Valid, *c.message == 0);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Message.toStdString(), c.message);
    }
}

// The change is captured by value because the check runs after this call has returned. The person
// is rebuilt on each run, so one case's change cannot leak into the next.
template <typename T>
std::function<TContractValidationResult()> Person(T change)
{
    return [change] {
        TContractPerson p = ValidPerson();
        change(p);
        return ValidateContractPerson(p);
    };
}

// PESEL 85131312343 has a correct check digit (weighted sum 107, hence 3), so only its month 13
// can make it fail. The two NIPs differ in the last digit alone: 123456321 has a weighted sum of
// 118, which leaves 8 when divided by 11, so 8 passes and 9 fails. Spaces in a PESEL and hyphens
// in a NIP are accepted, but a PESEL of only spaces and a hyphen counts as missing.
TEST(CivilContractValidation, Person)
{
    // The message quotes the date encoded in the PESEL, 1 January 1985, and not the 2 January
    // entered. The string must stay alive until RunCases returns, because the row holds only its
    // c_str() pointer.
    const std::string birthMismatch =
        "Data urodzenia nie zgadza się z PESEL-em (" + FormatAppDate(QDate(1985, 1, 1)).toStdString() + ").";
    RunCases({
        {"valid", Person([](TContractPerson&) {}), F::cfNone, ""},
        {"no first name", Person([](TContractPerson& p) { p.FirstName = QStringLiteral("  "); }), F::cfFirstName,
         "Podaj imię wykonawcy."},
        {"no last name", Person([](TContractPerson& p) { p.LastName.clear(); }), F::cfLastName,
         "Podaj nazwisko wykonawcy."},
        {"no PESEL", Person([](TContractPerson& p) { p.Pesel = QStringLiteral(" - "); }), F::cfPesel,
         "Podaj PESEL wykonawcy (PIT-11, zgłoszenie do ZUS)."},
        {"PESEL of ten digits", Person([](TContractPerson& p) { p.Pesel = QStringLiteral("8501011234"); }), F::cfPesel,
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."},
        {"PESEL month 13", Person([](TContractPerson& p) { p.Pesel = QStringLiteral("85131312343"); }), F::cfPesel,
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."},
        {"PESEL typed with spaces", Person([](TContractPerson& p) { p.Pesel = QStringLiteral("850101 12345"); }),
         F::cfNone, ""},
        {"birth date one day off", Person([](TContractPerson& p) { p.BirthDate = QDate(1985, 1, 2); }),
         F::cfBirthDate, birthMismatch.c_str()},
        {"birth date equal", Person([](TContractPerson& p) { p.BirthDate = QDate(1985, 1, 1); }), F::cfNone, ""},
        {"bad NIP", Person([](TContractPerson& p) { p.Nip = QStringLiteral("1234563219"); }), F::cfNip,
         "NIP wykonawcy jest niepoprawny."},
        {"NIP with hyphens", Person([](TContractPerson& p) { p.Nip = QStringLiteral("123-456-32-18"); }), F::cfNone,
         ""},
        {"no city", Person([](TContractPerson& p) { p.City.clear(); }), F::cfCity,
         "Podaj miejscowość adresu zamieszkania."},
        {"no house", Person([](TContractPerson& p) { p.HouseNumber.clear(); }), F::cfHouseNumber,
         "Podaj numer domu adresu zamieszkania."},
        {"bad postal code", Person([](TContractPerson& p) { p.PostalCode = QStringLiteral("00001"); }),
         F::cfPostalCode, "Kod pocztowy ma postać 00-000."},
        {"abroad with a foreign postal code", Person([](TContractPerson& p) {
             // 10115 has no hyphen and would fail for PL; the country code lifts the 00-000 rule
             // for the home address.
             p.CountryCode = QStringLiteral("DE");
             p.PostalCode = QStringLiteral("10115");
         }),
         F::cfNone, ""},
        {"tax office of three digits", Person([](TContractPerson& p) { p.TaxOfficeCode = QStringLiteral("143"); }),
         F::cfTaxOffice, "Kod urzędu skarbowego ma 4 cyfry."},
        {"health-fund branch 07r", Person([](TContractPerson& p) { p.NfzBranch = QStringLiteral("07r"); }), F::cfNone,
         ""},
        {"health-fund branch 17R", Person([](TContractPerson& p) { p.NfzBranch = QStringLiteral("17R"); }), F::cfNfz,
         "Oddział NFZ ma postać 01R..16R."},
        {"health-fund branch 7R", Person([](TContractPerson& p) { p.NfzBranch = QStringLiteral("7R"); }), F::cfNfz,
         "Oddział NFZ ma postać 01R..16R."},
        {"registered address of commune and flat only is empty", Person([](TContractPerson& p) {
             // These two parts alone do not make the registered address count as entered, so its
             // required parts are not asked for.
             p.Registered.Commune = QStringLiteral("Gmina");
             p.Registered.FlatNumber = QStringLiteral("4");
         }),
         F::cfNone, ""},
        {"registered address without city", Person([](TContractPerson& p) {
             // A street is enough to make the address count as entered. City and house number are
             // both missing then, and the city is the one reported, so it is checked first.
             p.Registered.Street = QStringLiteral("Polna");
         }),
         F::cfRegisteredAddress, "Podaj miejscowość adresu zameldowania."},
        {"registered address without house", Person([](TContractPerson& p) {
             p.Registered.City = QStringLiteral("Radom");
         }),
         F::cfRegisteredAddress, "Podaj numer domu adresu zameldowania."},
        {"registered address abroad still needs 00-000", Person([](TContractPerson& p) {
             // City and house number are filled in so that the postal code is the only thing left
             // to fail. The 10115 accepted in the home address is refused here, because the
             // country code has no effect on the registered address.
             p.CountryCode = QStringLiteral("DE");
             p.PostalCode = QStringLiteral("10115");
             p.Registered.City = QStringLiteral("Berlin");
             p.Registered.HouseNumber = QStringLiteral("1");
             p.Registered.PostalCode = QStringLiteral("10115");
         }),
         F::cfRegisteredAddress, "Kod pocztowy adresu zameldowania ma postać 00-000."},
    });
}

TEST(CivilContractValidation, StatementContractBillAndPayer)
{
    auto contract = [](std::function<void(TCivilContract&)> change) {
        return [change] {
            TCivilContract c = ValidContract();
            change(c);
            return ValidateCivilContract(c);
        };
    };
    // The change receives the contract as well, because some bill rules depend on it: hourly pay
    // makes hours mandatory and cancelled status blocks the bill.
    auto bill = [](std::function<void(TContractBill&, TCivilContract&)> change) {
        return [change] {
            TContractBill b = ValidBill();
            TCivilContract c = ValidContract();
            change(b, c);
            return ValidateContractBill(b, c);
        };
    };
    // Starts from default settings, since empty payer settings are valid; the tax office, the
    // owner's PESEL and the contribution account are checked only once entered.
    auto payer = [](std::function<void(TContractPayerSettings&)> change) {
        return [change] {
            TContractPayerSettings s;
            change(s);
            return ValidateContractPayerSettings(s);
        };
    };
    RunCases({
        {"statement without a date", [] { return ValidatePersonStatement(TPersonStatement()); }, F::cfValidFrom,
         "Podaj datę, od której obowiązuje oświadczenie."},
        {"student asking for voluntary insurance", [] {
             TPersonStatement s;
             s.ValidFrom = QDate(2025, 1, 1);
             s.Student = true;
             s.VoluntarySocial = true;
             return ValidatePersonStatement(s);
         },
         F::cfStatement,
         "Uczeń / student do 26 lat nie podlega ubezpieczeniom z umowy zlecenia - dobrowolne ubezpieczenia "
         "społeczne wyłącz albo usuń status ucznia."},

        {"valid contract", contract([](TCivilContract&) {}), F::cfNone, ""},
        {"no contractor", contract([](TCivilContract& c) { c.PersonId = 0; }), F::cfNone, "Wybierz wykonawcę umowy."},
        {"no number", contract([](TCivilContract& c) { c.Number = QStringLiteral("   "); }), F::cfNumber,
         "Podaj numer umowy."},
        {"no conclusion date", contract([](TCivilContract& c) { c.ConclusionDate = QDate(); }), F::cfConclusionDate,
         "Podaj datę zawarcia umowy."},
        {"no start date", contract([](TCivilContract& c) { c.StartDate = QDate(); }), F::cfStartDate,
         "Podaj datę rozpoczęcia umowy."},
        {"end before start", contract([](TCivilContract& c) { c.EndDate = QDate(2025, 1, 1); }), F::cfEndDate,
         "Data zakończenia jest wcześniejsza niż data rozpoczęcia."},
        {"no subject", contract([](TCivilContract& c) { c.Subject.clear(); }), F::cfSubject, "Podaj przedmiot umowy."},
        {"no amount", contract([](TCivilContract& c) { c.Amount = Currency(); }), F::cfAmount,
         "Podaj wynagrodzenie określone w umowie."},
        {"hourly without a rate (the amount is dropped)", contract([](TCivilContract& c) {
             // The contract still carries its amount of 3000, but under hourly pay that does not
             // stand in for the missing rate.
             c.PayKind = TContractPayKind::cpkHourly;
         }),
         F::cfHourlyRate, "Podaj stawkę za godzinę."},
        {"copyright 100%", contract([](TCivilContract& c) { c.CopyrightPercent = 100; }), F::cfNone, ""},
        {"copyright 101%", contract([](TCivilContract& c) { c.CopyrightPercent = 101; }), F::cfCopyright,
         "Część wynagrodzenia za prawa autorskie: 0-100%."},
        {"occupation of five digits", contract([](TCivilContract& c) { c.OccupationCode = QStringLiteral("41100"); }),
         F::cfOccupation, "Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003)."},
        {"occupation ignored for specific work", contract([](TCivilContract& c) {
             c.Kind = TContractKind::ckSpecificWork;
             c.OccupationCode = QStringLiteral("41100");
         }),
         F::cfNone, ""},

        {"valid bill", bill([](TContractBill&, TCivilContract&) {}), F::cfNone, ""},
        {"bill without a contract", bill([](TContractBill& b, TCivilContract&) { b.ContractId = 0; }), F::cfNone,
         "Rachunek wymaga zapisanej umowy."},
        {"bill without a number", bill([](TContractBill& b, TCivilContract&) { b.Number.clear(); }), F::cfNumber,
         "Podaj numer rachunku."},
        {"bill without a payment date", bill([](TContractBill& b, TCivilContract&) { b.PaymentDate = QDate(); }),
         F::cfPaymentDate, "Podaj dzień wypłaty (miesiąc składek ZUS i zaliczki PIT)."},
        {"bill without gross", bill([](TContractBill& b, TCivilContract&) { b.Gross = M("-1"); }), F::cfGross,
         "Podaj kwotę rachunku (wynagrodzenie brutto)."},
        {"hourly contract without hours", bill([](TContractBill&, TCivilContract& c) {
             // Only the contract changes, yet the error lands on the bill's hours, which
             // ValidBill() leaves unset.
             c.PayKind = TContractPayKind::cpkHourly;
         }),
         F::cfHours, "Umowa ze stawką godzinową - podaj liczbę godzin."},
        {"negative hours", bill([](TContractBill& b, TCivilContract&) { b.Hours = M("-1"); }), F::cfHours,
         "Liczba godzin nie może być ujemna."},
        {"period reversed", bill([](TContractBill& b, TCivilContract&) {
             b.PeriodFrom = QDate(2025, 1, 31);
             b.PeriodTo = QDate(2025, 1, 1);
         }),
         F::cfPeriod, "Okres rachunku: data końcowa jest wcześniejsza niż początkowa."},
        {"cancelled contract", bill([](TContractBill&, TCivilContract& c) { c.Status = TContractStatus::cstCancelled; }),
         F::cfNone, "Umowa jest anulowana - nie można wystawić rachunku."},
        {"finished contract still billable", bill([](TContractBill&, TCivilContract& c) {
             c.Status = TContractStatus::cstFinished;
         }),
         F::cfNone, ""},

        {"empty payer settings", payer([](TContractPayerSettings&) {}), F::cfNone, ""},
        {"payer tax office", payer([](TContractPayerSettings& s) { s.TaxOfficeCode = QStringLiteral(" 1435"); }),
         F::cfTaxOffice, "Kod urzędu skarbowego płatnika ma 4 cyfry."},
        {"owner PESEL", payer([](TContractPayerSettings& s) { s.OwnerPesel = QStringLiteral("85010112346"); }),
         F::cfPesel, "PESEL właściciela jest niepoprawny."},
        {"pay day 32", payer([](TContractPayerSettings& s) { s.PayDay = 32; }), F::cfPayDay,
         "Dzień wypłaty: od 1 do 31 albo ostatni dzień miesiąca."},
        {"next month, day 10", payer([](TContractPayerSettings& s) {
             // Day 10 is the last one allowed when pay falls in the following month. The next row
             // moves to 11 and fails; the one after it keeps the default PayDay, the last day of
             // the month, which is later still.
             s.PayNextMonth = true;
             s.PayDay = 10;
         }),
         F::cfNone, ""},
        {"next month, day 11", payer([](TContractPayerSettings& s) {
             s.PayNextMonth = true;
             s.PayDay = 11;
         }),
         F::cfPayDay,
         "Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, art. 85 § 2)."},
        {"next month, last day", payer([](TContractPayerSettings& s) { s.PayNextMonth = true; }), F::cfPayDay,
         "Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, art. 85 § 2)."},
        {"NRS in groups", payer([](TContractPayerSettings& s) {
             // Spaces between the groups are accepted, while the same digits with hyphens in the
             // next row are refused, unlike in a NIP.
             s.ZusAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
         }),
         F::cfNone, ""},
        {"NRS with hyphens", payer([](TContractPayerSettings& s) {
             s.ZusAccount = QStringLiteral("61-1090-1014-0000-0712-1981-2874");
         }),
         F::cfZusAccount, "Numer rachunku składkowego ZUS (NRS) ma 26 cyfr z poprawną liczbą kontrolną."},
    });
}

}  // namespace
