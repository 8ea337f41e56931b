/*
 * Builds the XML text of three yearly declarations: PIT-11 for one person, PIT-4R and PIT-8AR for
 * the payer. Each builder checks the input data before writing, puts the elements in form order
 * into a TContractXml, closes what was opened and has the finished text checked before returning
 * it. Positions are counted from a row's or table's first number, so the bases in the builders and
 * the offsets in the row writers must change together. The two payer forms share an opening that
 * leaves its elements open for the builder to close.
 */
#include "declarations/uPitForms.h"

#include "declarations/uFormSchemaCheck.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uIdentifiers.h"

namespace {

QString P(int n)
{
    return QStringLiteral("P_%1").arg(n);
}

// The leading space lets the text follow an element name or another attribute directly.
QString Poz(const QString& position)
{
    return QStringLiteral(" poz=\"%1\"").arg(position);
}

// A blank text counts as not set: the form's text types take no empty value.
void ElementIfSet(TContractXml& xml, const QString& name, const QString& value, const QString& attributes = QString())
{
    // Trimmed before the test, so a field of spaces is left out and padding around a real value
    // doesn't reach the form.
    const QString text = value.trimmed();
    if (!text.isEmpty())
        xml.Element(name, text, attributes);
}

// A zero or negative amount leaves the position out of the XML altogether, instead of writing it
// as 0.
void AmountIfPositive(TContractXml& xml, int position, Currency amount)
{
    if (amount > Currency())
        xml.Element(P(position), XmlAmount(amount));
}

// Employment rows: revenue, costs, income, (exempt income), advance, and the
// revenue and costs with 50 % costs.
void WriteEmploymentRow(TContractXml& xml, int b, const TPit11Row& row)
{
    if (TPit11RowHelper::IsEmpty(row))
        return;
    xml.Element(P(b), XmlAmount(row.Revenue));
    AmountIfPositive(xml, b + 1, row.Costs);
    xml.Element(P(b + 2), XmlAmount(row.Income));
    // Position b + 3, the exempt income, is not written: for the row starting at 29 the income is
    // P_31 and the advance P_33.
    xml.Element(P(b + 4), XmlWholeAmount(row.Advance));
    if (row.CopyrightRevenue > Currency()) {
        xml.Element(P(b + 5), XmlAmount(row.CopyrightRevenue));
        xml.Element(P(b + 6), XmlAmount(row.CopyrightCosts));
    }
}

// Four positions in a run, with no gap before the advance: the row starting at 54 takes P_54 to
// P_57, with P_55 missing when there are no costs.
void WriteContractRow(TContractXml& xml, int b, const TPit11Row& row)
{
    if (TPit11RowHelper::IsEmpty(row))
        return;
    xml.Element(P(b), XmlAmount(row.Revenue));
    AmountIfPositive(xml, b + 1, row.Costs);
    xml.Element(P(b + 2), XmlAmount(row.Income));
    xml.Element(P(b + 3), XmlWholeAmount(row.Advance));
}

// This row has no costs position, so the income follows the revenue directly: the row starting at
// 81 takes P_81, P_82 and P_83.
void WriteMaternityRow(TContractXml& xml, int b, const TPit11Row& row)
{
    if (TPit11RowHelper::IsEmpty(row))
        return;
    xml.Element(P(b), XmlAmount(row.Revenue));
    xml.Element(P(b + 1), XmlAmount(row.Income));
    xml.Element(P(b + 2), XmlWholeAmount(row.Advance));
}

QString Purpose(bool correction)
{
    return correction ? QStringLiteral("2") : QStringLiteral("1");
}

QString DeclarationAttributes(const char16_t* form, const char16_t* etd)
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the first
    // namespace could not be taken for a place marker. Both pointers must be null-terminated.
    return QStringLiteral(" xmlns=\"%1\" xmlns:etd=\"%2\"").arg(QString::fromUtf16(form), QString::fromUtf16(etd));
}

// PIT-4R and PIT-8AR go to the payer's own tax office, so its code is required here. PIT-11
// carries the taxpayer's office instead and doesn't use this check.
QStringList PayerOfficeMessages(const TContractPayer& payer)
{
    QStringList list = ValidateContractPayer(payer);
    if (!IsFourDigitCode(payer.TaxOfficeCode))
        list << QStringLiteral("Płatnik: brak kodu urzędu skarbowego płatnika.");
    return list;
}

// The payer's yearly form up to its positions: the header, the payer and,
// for a correction, position 7. `code` is the form's KodFormularza with its
// attributes as the form's schema fixes them.
void OpenPayerYearForm(TContractXml& xml, const char16_t* ns, const QString& form, const QString& code,
                       const QString& variant, const TContractPayer& payer, int year, bool correction)
{
    xml.Open(QStringLiteral("Deklaracja"), DeclarationAttributes(ns, EtdV12Namespace));
    xml.Open(QStringLiteral("Naglowek"));
    xml.Element(QStringLiteral("KodFormularza"), form, code);
    xml.Element(QStringLiteral("WariantFormularza"), variant);
    xml.Element(QStringLiteral("CelZlozenia"), Purpose(correction), Poz(QStringLiteral("P_6")));
    xml.Element(QStringLiteral("Rok"), QString::number(year));
    xml.Element(QStringLiteral("KodUrzedu"), payer.TaxOfficeCode);
    xml.Close();
    WritePayerSubject(xml, payer, QStringLiteral("Płatnik"));
    // This element and Deklaracja stay open on return: the caller writes its positions, closes
    // this one, adds Pouczenia and closes the root.
    xml.Open(QStringLiteral("PozycjeSzczegolowe"));
    if (correction)
        xml.Element(P(7), QStringLiteral("1"));
}

}  // namespace

// Writes twelve positions in a row, zero months included: first 46 gives P_46 for January and P_57
// for December. With `whole` the amounts go through XmlWholeAmount, otherwise through XmlAmount.
void WriteMonthPositions(TContractXml& xml, int first, const TMonthAmounts& amounts, bool whole)
{
    for (int m = 0; m < 12; ++m)
        xml.Element(P(first + m), whole ? XmlWholeAmount(amounts[size_t(m)]) : XmlAmount(amounts[size_t(m)]));
}

QString TCivilContractDeclarations::Pit11Xml(const TContractPayer& payer, const TContractPit11& pit, bool correction)
{
    // The payer's and the taxpayer's messages are joined first, so that one report can name the
    // gaps on both sides.
    RaiseMissingData(ValidateContractPayer(payer) + ValidatePit11Taxpayer(pit), QStringLiteral("PIT-11 - brakujące dane"));
    const TContractPerson& person = pit.Person;
    // A person without PIT-11 revenue gets an error naming the person and the year, not an empty
    // form.
    if (TContractPit11Helper::IsEmpty(pit))
        throw ECivilContractError(QStringLiteral("%1 nie ma w %2 r. przychodów do PIT-11.")
                                      .arg(TContractPersonHelper::NameFirstLast(person))
                                      .arg(pit.Year));
    TContractXml xml;
    xml.Open(QStringLiteral("Deklaracja"), DeclarationAttributes(Pit11Namespace, EtdV13Namespace));
    xml.Open(QStringLiteral("Naglowek"));
    xml.Element(QStringLiteral("KodFormularza"), QStringLiteral("PIT-11"),
                QStringLiteral(R"x( kodSystemowy="PIT-11 (29)" kodPodatku="PIT" rodzajZobowiazania="Z" wersjaSchemy="4-0E")x"));
    xml.Element(QStringLiteral("WariantFormularza"), QStringLiteral("29"));
    xml.Element(QStringLiteral("CelZlozenia"), Purpose(correction), Poz(QStringLiteral("P_7")));
    xml.Element(QStringLiteral("Rok"), QString::number(pit.Year));
    // The office of the taxpayer, not of the payer as in the yearly payer forms.
    xml.Element(QStringLiteral("KodUrzedu"), person.TaxOfficeCode);
    xml.Close();
    WritePayerSubject(xml, payer, QStringLiteral("Płatnik/Składający"));
    xml.Open(QStringLiteral("Podmiot2"), QStringLiteral(" rola=\"Podatnik\""));
    xml.Open(QStringLiteral("OsobaFizyczna"));
    xml.Element(QStringLiteral("PESEL"), person.Pesel);
    xml.Element(QStringLiteral("ImiePierwsze"), FirstGivenName(person.FirstName));
    xml.Element(QStringLiteral("Nazwisko"), person.LastName.trimmed());
    xml.Element(QStringLiteral("DataUrodzenia"), XmlDate(person.BirthDate));
    xml.Close();
    xml.Open(QStringLiteral("AdresZamieszkania"), QStringLiteral(" rodzajAdresu=\"RAD\""));
    xml.Element(QStringLiteral("KodKraju"), person.CountryCode.trimmed(), Poz(QStringLiteral("P_19A")));
    ElementIfSet(xml, QStringLiteral("Wojewodztwo"), person.Voivodeship);
    ElementIfSet(xml, QStringLiteral("Powiat"), person.County);
    ElementIfSet(xml, QStringLiteral("Gmina"), person.Commune);
    ElementIfSet(xml, QStringLiteral("Ulica"), person.Street, Poz(QStringLiteral("P_23")));
    ElementIfSet(xml, QStringLiteral("NrDomu"), person.HouseNumber, Poz(QStringLiteral("P_24")));
    ElementIfSet(xml, QStringLiteral("NrLokalu"), person.FlatNumber, Poz(QStringLiteral("P_25")));
    xml.Element(QStringLiteral("Miejscowosc"), person.City.trimmed(), Poz(QStringLiteral("P_26")));
    ElementIfSet(xml, QStringLiteral("KodPocztowy"), person.PostalCode, Poz(QStringLiteral("P_27")));
    xml.Close();
    // The first of the two closes ends the address, this one ends Podmiot2, so the positions that
    // follow are a sibling of the taxpayer and not a child.
    xml.Close();

    xml.Open(QStringLiteral("PozycjeSzczegolowe"));
    xml.Element(P(11), QStringLiteral("1"));
    // The costs code goes out only beside positive employment costs and within 1 to 4; with any
    // other value P_28 is left out without an error.
    if (!TPit11RowHelper::IsEmpty(pit.Employment) && pit.Employment.Costs > Currency() &&
        pit.EmploymentCostsCode >= 1 && pit.EmploymentCostsCode <= 4)
        xml.Element(P(28), QString::number(pit.EmploymentCostsCode));
    WriteEmploymentRow(xml, 29, pit.Employment);
    WriteEmploymentRow(xml, 36, pit.EmploymentYouth);
    WriteEmploymentRow(xml, 43, pit.EmploymentSenior);
    WriteContractRow(xml, 54, pit.SpecificWork);
    WriteContractRow(xml, 58, pit.Mandate);
    WriteContractRow(xml, 62, pit.MandateYouth);
    WriteContractRow(xml, 66, pit.MandateSenior);
    WriteMaternityRow(xml, 81, pit.Maternity);
    WriteMaternityRow(xml, 84, pit.MaternityYouth);
    WriteMaternityRow(xml, 87, pit.MaternitySenior);
    if (!TPit11RowHelper::IsEmpty(pit.OtherSources)) {
        xml.Element(P(90), XmlAmount(pit.OtherSources.Revenue));
        AmountIfPositive(xml, 91, pit.OtherSources.Costs);
        xml.Element(P(92), XmlAmount(pit.OtherSources.Income));
        xml.Element(P(94), XmlWholeAmount(pit.OtherSources.Advance));
    }
    AmountIfPositive(xml, 95, pit.SocialDeductible);
    AmountIfPositive(xml, 96, pit.SocialYouthSenior);
    AmountIfPositive(xml, 97, pit.SocialExempt);
    const Currency youth = TContractPit11Helper::YouthExemptTotal(pit);
    // The total opens the block and its parts follow where positive: 3000 from employment and 2000
    // from contracts give P_109 with 5000, then P_110 and P_111. P_112 is not written.
    if (youth > Currency()) {
        xml.Element(P(109), XmlAmount(youth));
        AmountIfPositive(xml, 110, pit.ExemptYouthEmployment);
        AmountIfPositive(xml, 111, pit.ExemptYouth);
        AmountIfPositive(xml, 113, pit.ExemptYouthMaternity);
    }
    const Currency other = TContractPit11Helper::OtherExemptTotal(pit);
    if (other > Currency()) {
        xml.Element(P(114), XmlAmount(other));
        AmountIfPositive(xml, 115, pit.ExemptOtherEmployment);
        AmountIfPositive(xml, 116, pit.ExemptOther);
        AmountIfPositive(xml, 117, pit.ExemptOtherMaternity);
        // The relief marks stand inside the block of the total, so a flag set without an exempt
        // amount writes nothing.
        if (pit.ExemptReturn)
            xml.Element(P(118), QStringLiteral("1"));
        if (pit.ExemptFamily)
            xml.Element(P(119), QStringLiteral("1"));
        if (pit.ExemptSenior)
            xml.Element(P(120), QStringLiteral("1"));
    }
    xml.Element(P(121), QStringLiteral("2"));
    AmountIfPositive(xml, 122, pit.Health);
    xml.Close();
    xml.Element(QStringLiteral("Pouczenie"), QStringLiteral("1"));
    xml.Close();
    // Checked after the root is closed, since the check needs the complete document; `pit` goes
    // along with the text.
    RequireValidPit11(xml.Text(), pit);
    return xml.Text();
}

QString TCivilContractDeclarations::Pit4RXml(const TContractPayer& payer, const TContractYearTax& tax, bool correction)
{
    QStringList messages = PayerOfficeMessages(payer);
    // The year message joins the payer's messages, so an unsupported year and missing payer data
    // are reported together.
    if (tax.Year < Pit4RFirstYear)
        messages << QStringLiteral("PIT-4R za %1 - wzór PIT-4R (13) obsługuje lata od %2.").arg(tax.Year).arg(Pit4RFirstYear);
    RaiseMissingData(messages, QStringLiteral("PIT-4R - brakujące dane"));

    TContractXml xml;
    OpenPayerYearForm(xml, Pit4RNamespace, QStringLiteral("PIT-4R"),
                      QStringLiteral(R"x( kodSystemowy="PIT-4R (13)" kodPodatku="PIT" rodzajZobowiazania="P" wersjaSchemy="1-0E")x"),
                      QStringLiteral("13"), payer, tax.Year, correction);
    // Without employment data P_10 to P_33 are left out as a whole; with it, months of zero are
    // written too.
    if (TContractYearTaxHelper::HasEmploymentData(tax)) {
        for (int half = 0; half < 2; ++half) {
            // Each half-year has six taxpayer counts followed by six advances. July is half 1,
            // month 0: its count is P_22, its advance P_28, both read from index 6.
            const int first = half == 0 ? 10 : 22;
            for (int m = 0; m < 6; ++m)
                xml.Element(P(first + m), QString::number(tax.EmploymentTaxpayers[size_t(half * 6 + m)]));
            for (int m = 0; m < 6; ++m)
                xml.Element(P(first + 6 + m), XmlWholeAmount(tax.EmploymentAdvances[size_t(half * 6 + m)]));
        }
    }
    WriteMonthPositions(xml, 46, tax.Advances, true);
    TMonthAmounts sums{};
    // MonthAdvances takes months from 1, the array counts from 0: December is month 12 and index
    // 11.
    for (int m = 1; m <= 12; ++m)
        sums[size_t(m - 1)] = TContractYearTaxHelper::MonthAdvances(tax, m);
    // The same monthly sums fill three tables, P_70 to P_81, P_122 to P_133 and P_146 to P_157, so
    // a change to the sums shows in each of them.
    WriteMonthPositions(xml, 70, sums, true);
    WriteMonthPositions(xml, 122, sums, true);
    WriteMonthPositions(xml, 146, sums, true);
    xml.Element(P(158), QStringLiteral("2"));
    xml.Close();
    xml.Element(QStringLiteral("Pouczenia"), QStringLiteral("1"));
    xml.Close();
    RequireValidPit4R(xml.Text());
    return xml.Text();
}

QString TCivilContractDeclarations::Pit8ARXml(const TContractPayer& payer, const TContractYearTax& tax, bool correction)
{
    QStringList messages = PayerOfficeMessages(payer);
    if (tax.Year < Pit8ARFirstYear)
        messages << QStringLiteral("PIT-8AR za %1 - wzór PIT-8AR (14) obsługuje lata od %2.").arg(tax.Year).arg(Pit8ARFirstYear);
    RaiseMissingData(messages, QStringLiteral("PIT-8AR - brakujące dane"));

    TContractXml xml;
    // The system code is "PT-8AR (14)", without the I, as the form's schema fixes it.
    OpenPayerYearForm(xml, Pit8ARNamespace, QStringLiteral("PIT-8AR"),
                      QStringLiteral(R"x( kodSystemowy="PT-8AR (14)" kodPodatku="PPR" rodzajZobowiazania="P" wersjaSchemy="1-0E")x"),
                      QStringLiteral("14"), payer, tax.Year, correction);
    // The bills' lump-sum tax goes unchanged into three tables, from P_70, P_430 and P_454. The
    // last is written with `whole` off, so its amounts are not put through XmlWholeAmount as in
    // the first two.
    WriteMonthPositions(xml, 70, tax.LumpSum, true);
    WriteMonthPositions(xml, 430, tax.LumpSum, true);
    WriteMonthPositions(xml, 454, tax.LumpSum, false);
    xml.Element(P(466), QStringLiteral("2"));
    xml.Close();
    xml.Element(QStringLiteral("Pouczenia"), QStringLiteral("1"));
    xml.Close();
    // No schema of PIT-8AR (14) is built in: the text is checked to be well-formed.
    RequireWellFormedDeclaration(xml.Text(), QStringLiteral("PIT-8AR"));
    return xml.Text();
}
