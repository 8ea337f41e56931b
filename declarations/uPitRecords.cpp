/*
 * Does the sums behind the PIT forms and checks a taxpayer's data for PIT-11. Figures enter a row
 * through the add functions, which keep its income in step with revenue and costs; the totals and
 * emptiness tests only read. The check collects its problems into one list instead of stopping at
 * the first, and an empty list means it found none.
 */
#include "declarations/uPitRecords.h"

#include "base/uXmlChars.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uFormFieldRules.h"
#include "declarations/uTaxOffices.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"

void TPit11RowHelper::Add(TPit11Row& row, Currency revenue, Currency costs, Currency advance)
{
    row.Revenue += revenue;
    row.Costs += costs;
    row.Advance += advance;
    // Income comes from the running totals and is not summed itself. Revenue 100 with costs 150
    // gives 0; a further 200 with costs 50 gives 300 - 200 = 100, not 150.
    row.Income = MaxAmount(Currency(), row.Revenue - row.Costs);
}

void TPit11RowHelper::AddCopyright(TPit11Row& row, Currency revenue, Currency costs)
{
    row.CopyrightRevenue += revenue;
    row.CopyrightCosts += costs;
}

void TPit11RowHelper::AddRow(TPit11Row& row, const TPit11Row& other)
{
    // The other row's Income is ignored, because Add works it out from the new totals.
    Add(row, other.Revenue, other.Costs, other.Advance);
    AddCopyright(row, other.CopyrightRevenue, other.CopyrightCosts);
}

bool TPit11RowHelper::IsEmpty(const TPit11Row& row)
{
    // The tests are for exact zero: a negative figure counts as data, while amounts that cancel
    // out do not.
    return row.Revenue.isZero() && row.Costs.isZero() && row.Advance.isZero();
}

// The exempt totals are tested besides the rows, because a person whose whole pay is exempt has
// empty rows but still has payroll income.
bool TContractPit11Helper::HasPayrollIncome(const TContractPit11& p)
{
    for (const TPit11Row* r : {&p.Employment, &p.EmploymentYouth, &p.EmploymentSenior, &p.Maternity,
                               &p.MaternityYouth, &p.MaternitySenior, &p.OtherSources})
        if (!TPit11RowHelper::IsEmpty(*r))
            return true;
    return !p.ExemptYouthEmployment.isZero() || !p.ExemptOtherEmployment.isZero() ||
           !p.ExemptYouthMaternity.isZero() || !p.ExemptOtherMaternity.isZero();
}

bool TContractPit11Helper::IsEmpty(const TContractPit11& p)
{
    for (const TPit11Row* r : {&p.SpecificWork, &p.Mandate, &p.MandateYouth, &p.MandateSenior})
        if (!TPit11RowHelper::IsEmpty(*r))
            return false;
    // Contributions and health insurance are not looked at, so a record holding nothing else
    // counts as empty.
    return p.ExemptYouth.isZero() && p.ExemptOther.isZero() && !HasPayrollIncome(p);
}

Currency TContractPit11Helper::TotalAdvance(const TContractPit11& p)
{
    Currency total;
    // The rows are listed by hand. A row added to the structure must be added here too, or its
    // advance is missing from the total.
    for (const TPit11Row* r : {&p.Employment, &p.EmploymentYouth, &p.EmploymentSenior, &p.SpecificWork, &p.Mandate,
                               &p.MandateYouth, &p.MandateSenior, &p.Maternity, &p.MaternityYouth,
                               &p.MaternitySenior, &p.OtherSources})
        total += r->Advance;
    return total;
}

Currency TContractPit11Helper::YouthExemptTotal(const TContractPit11& p)
{
    return p.ExemptYouth + p.ExemptYouthEmployment + p.ExemptYouthMaternity;
}

Currency TContractPit11Helper::OtherExemptTotal(const TContractPit11& p)
{
    return p.ExemptOther + p.ExemptOtherEmployment + p.ExemptOtherMaternity;
}

namespace {

Currency Sum(const TMonthAmounts& a)
{
    Currency total;
    for (Currency c : a)
        total += c;
    return total;
}

}  // namespace

Currency TContractYearTaxHelper::AdvancesTotal(const TContractYearTax& t)
{
    return Sum(t.Advances);
}

Currency TContractYearTaxHelper::LumpSumTotal(const TContractYearTax& t)
{
    return Sum(t.LumpSum);
}

Currency TContractYearTaxHelper::EmploymentAdvancesTotal(const TContractYearTax& t)
{
    return Sum(t.EmploymentAdvances);
}

// The caller must keep m within 1..12: the index is m - 1 and the array access does not check it,
// so 0 would read outside the table.
Currency TContractYearTaxHelper::MonthAdvances(const TContractYearTax& t, int m)
{
    return t.Advances[size_t(m - 1)] + t.EmploymentAdvances[size_t(m - 1)];
}

bool TContractYearTaxHelper::HasEmploymentData(const TContractYearTax& t)
{
    for (int m = 0; m < 12; ++m)
        if (t.EmploymentTaxpayers[size_t(m)] >= 1 || t.EmploymentAdvances[size_t(m)] > Currency())
            return true;
    return false;
}

// A field can be tested twice, first for being present and then for fitting the form. Messages
// about the person carry the name as a prefix, so that they stay clear when shown together with
// others.
QStringList ValidatePit11Taxpayer(const TContractPit11& pit)
{
    QStringList list;
    const TContractPerson& p = pit.Person;
    const QString prefix = QStringLiteral("Podatnik ") + TContractPersonHelper::NameFirstLast(p) + QStringLiteral(": ");
    if (!IsValidPesel(p.Pesel))
        list << prefix + QStringLiteral("brak poprawnego PESEL-u.");
    // The range check further down runs only for a valid date, so a birth date gives one message
    // at most.
    if (!p.BirthDate.isValid())
        list << prefix + QStringLiteral("brak daty urodzenia.");
    // The two tests exclude each other: a code that is not four digits is reported as missing and
    // is not looked up among the accepted offices.
    if (!IsFourDigitCode(p.TaxOfficeCode))
        list << prefix + QStringLiteral("brak kodu urzędu skarbowego (kartoteka osoby, zakładka „Adres i urzędy”).");
    else if (!Pit11TaxOfficeCodes().contains(p.TaxOfficeCode))
        // A specialised office (of large taxpayers) passes the four-digit
        // check, but PIT-11 names only the offices of the place of residence.
        list << prefix + QStringLiteral("urząd skarbowy %1 nie przyjmuje PIT-11 (urząd wyspecjalizowany) - wpisz urząd "
                                        "właściwy dla miejsca zamieszkania (kartoteka osoby, zakładka „Adres i "
                                        "urzędy”).")
                             .arg(p.TaxOfficeCode);
    if (p.CountryCode.trimmed().isEmpty() || p.City.trimmed().isEmpty())
        list << prefix + QStringLiteral("brak adresu zamieszkania (kraj, miejscowość).");
    // What the form's schema asks of the texts it carries.
    if (p.BirthDate.isValid() && !IsFormDate(p.BirthDate))
        list << prefix + QStringLiteral("data urodzenia %1 jest spoza zakresu formularza (1900-2050) - popraw ją w "
                                        "danych osoby.")
                             .arg(XmlDate(p.BirthDate));
    const QString where = QStringLiteral("w danych osoby");
    const auto add = [&list, &prefix](const QStringList& problems) {
        for (const QString& m : problems)
            list << prefix + m;
    };
    if (FirstGivenName(p.FirstName).isEmpty())
        list << prefix + QStringLiteral("brak imienia - uzupełnij je w danych osoby.");
    // Only the first given name is checked, so further names in the field cannot raise a message
    // here.
    add(FormTextProblems(FirstGivenName(p.FirstName), FormFields::FirstName, where));
    if (p.LastName.trimmed().isEmpty())
        list << prefix + QStringLiteral("brak nazwiska - uzupełnij je w danych osoby.");
    add(FormTextProblems(p.LastName, FormFields::LastName, where));
    const QString country = p.CountryCode.trimmed();
    // An empty country is passed over because the residence check above has already reported it.
    if (!country.isEmpty() && !FormCountryCodes().contains(country))
        list << prefix + QStringLiteral("kraj „%1” nie jest kodem kraju - wpisz dwuliterowy kod (np. PL) w danych osoby.")
                             .arg(WithoutNonXmlChars(country));
    add(FormTextProblems(p.Voivodeship, FormFields::Voivodeship, where));
    add(FormTextProblems(p.County, FormFields::County, where));
    add(FormTextProblems(p.Commune, FormFields::Commune, where));
    add(FormTextProblems(p.Street, FormFields::Street, where));
    add(FormTextProblems(p.HouseNumber, FormFields::HouseNumber, where));
    add(FormTextProblems(p.FlatNumber, FormFields::FlatNumber, where));
    add(FormTextProblems(p.City, FormFields::City, where));
    add(FormTextProblems(p.PostalCode, FormFields::PostalCode, where));
    // The message has no name prefix, since it concerns the year and not the person. With the
    // first year 2024, 2023 is reported and 2024 passes.
    if (pit.Year < Pit11FirstYear)
        list << QStringLiteral("PIT-11 za %1 - wzór PIT-11 (29) obsługuje lata od %2.").arg(pit.Year).arg(Pit11FirstYear);
    return list;
}
