// The PIT-11, PIT-4R and PIT-8AR documents: the known answers of the forms,
// corrections, the missing-data reports, and every PIT-11 and PIT-4R written
// here checked by xmllint against the official schema.
#include "declarations/uPitForms.h"

#include "PitTestSupport.h"

#include <QDomDocument>
#include <QRegularExpression>

using namespace PitTest;

namespace {

// The text between <name> and </name>; empty when the element is absent.
QString ElementText(const QString& xml, const QString& name)
{
    // Only a tag without attributes matches, so CelZlozenia with its poz attribute is searched for
    // directly in the tests. The closing bracket keeps P_1 from matching P_10.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype from = xml.indexOf(open);
    if (from < 0)
        return QString();
    // The end tag is looked for from the start tag onwards, so the text returned belongs to the
    // first element of that name.
    const qsizetype to = xml.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
    return xml.mid(from + open.size(), to - from - open.size());
}

// Tells an absent element from an empty one, for which ElementText gives the same empty text. It
// too finds only tags without attributes.
bool HasElement(const QString& xml, const QString& name)
{
    return xml.contains(QLatin1Char('<') + name + QLatin1Char('>'));
}

// The smallest PIT-11 with income: one mandate row with revenue 1000, costs 200 and advance 58.40.
// Other tests start from it and add or remove data, so a change here moves their expected values
// too.
TContractPit11 MandateOnly()
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = Person(1, "Anna", "Nowak", QDate(1980, 5, 10), true);
    TPit11RowHelper::Add(pit.Mandate, M("1000"), M("200"), M("58.40"));
    pit.BillCount = 1;
    return pit;
}

// A year without any amounts; tests fill single months by index, 0 for January to 11 for December.
TContractYearTax Months(int year)
{
    TContractYearTax tax;
    tax.Year = year;
    return tax;
}

}  // namespace

TEST(Pit11Xml, MandateOnlyGivesTheKnownPositionsAndValidates)
{
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), MandateOnly(), false);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_58")), QStringLiteral("1000.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_59")), QStringLiteral("200.00"));
    // The income is derived from the row as 1000 - 200. The advance below is rounded to whole
    // zloty, so 58.40 gives 58.
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_60")), QStringLiteral("800.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_61")), QStringLiteral("58"));
    // Rows and exemptions without an amount are left out of the document, not written as zero.
    for (const char* absent : {"P_28", "P_29", "P_36", "P_43", "P_54", "P_81", "P_90", "P_109", "P_114"})
        EXPECT_FALSE(HasElement(xml, QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(xml.contains(QStringLiteral("<CelZlozenia poz=\"P_7\">1</CelZlozenia>")));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Deklaracja ")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Deklaracja>\r\n")));
    // Finds a line feed without a carriage return before it: every line must end with both.
    EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
}

TEST(Pit11Xml, CorrectionDiffersOnlyInItsPurpose)
{
    QString first = TCivilContractDeclarations::Pit11Xml(Payer(), MandateOnly(), false);
    const QString correction = TCivilContractDeclarations::Pit11Xml(Payer(), MandateOnly(), true);
    // After this one replacement the two documents must be equal as a whole, so any other
    // difference made by the correction flag fails the test.
    first.replace(QStringLiteral("<CelZlozenia poz=\"P_7\">1<"), QStringLiteral("<CelZlozenia poz=\"P_7\">2<"));
    EXPECT_EQ(correction, first);
    EXPECT_EQ(XmllintErrors(correction, Pit11Schema()), QString());
}

TEST(Pit11Xml, EveryRowKindValidatesInTheFormsOrder)
{
    TContractPit11 pit = MandateOnly();
    // The amounts are chosen for the rounding of advances to whole zloty: 4100.50 gives 4101,
    // 250.49 gives 250 and 66.50 gives 67. Revenue and contributions keep their two decimals.
    TPit11RowHelper::Add(pit.Employment, M("60000"), M("3000"), M("4100.50"));
    TPit11RowHelper::AddCopyright(pit.Employment, M("12000"), M("6000"));
    pit.EmploymentCostsCode = 2;
    TPit11RowHelper::Add(pit.EmploymentSenior, M("1500"), M("0"), M("120"));
    TPit11RowHelper::Add(pit.SpecificWork, M("2000"), M("400"), M("128"));
    TPit11RowHelper::Add(pit.MandateSenior, M("300"), M("60"), M("10"));
    TPit11RowHelper::Add(pit.Maternity, M("3500.20"), M("0"), M("250.49"));
    TPit11RowHelper::Add(pit.OtherSources, M("820.75"), M("0"), M("66.50"));
    pit.SocialDeductible = M("8000.12");
    pit.SocialYouthSenior = M("150.00");
    pit.SocialExempt = M("311.20");
    pit.ExemptYouth = M("900");
    pit.ExemptOtherEmployment = M("2500");
    pit.ExemptReturn = true;
    pit.ExemptSenior = true;
    pit.Health = M("5200.33");
    pit.Person.FlatNumber = QStringLiteral("4a");
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_28")), QStringLiteral("2"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_33")), QStringLiteral("4101"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_34")), QStringLiteral("12000.00"));
    EXPECT_FALSE(HasElement(xml, QStringLiteral("P_44")));  // senior employment without costs
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_83")), QStringLiteral("250"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_94")), QStringLiteral("67"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_109")), QStringLiteral("900.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_111")), QStringLiteral("900.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_114")), QStringLiteral("2500.00"));
    // The two flags set above come out as 1 in P_118 and P_120, while P_119 stays out altogether.
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_118")), QStringLiteral("1"));
    EXPECT_FALSE(HasElement(xml, QStringLiteral("P_119")));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_120")), QStringLiteral("1"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_122")), QStringLiteral("5200.33"));
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
}

TEST(Pit11Xml, NaturalPersonPayerAndSparseAddressValidate)
{
    TCompany company = Company();
    // A payer with a first and last name is written as a natural person: only the first of the two
    // given names is used and the full company name is left out.
    company.FirstName = QStringLiteral("Jan Maria");
    company.LastName = QStringLiteral("Kowalski");
    company.BirthDate = QDate(1970, 1, 2);
    TContractPit11 pit = MandateOnly();
    // These parts of the address may be missing and their elements are then omitted. City and
    // country have to stay, because without them the document is refused.
    pit.Person.Voivodeship.clear();
    pit.Person.County.clear();
    pit.Person.Commune.clear();
    pit.Person.Street.clear();
    pit.Person.PostalCode.clear();
    const QString xml = TCivilContractDeclarations::Pit11Xml(NewContractPayer(company, QString()), pit, false);
    EXPECT_TRUE(xml.contains(QStringLiteral("      <etd:ImiePierwsze>Jan</etd:ImiePierwsze>\r\n")));
    EXPECT_FALSE(xml.contains(QStringLiteral("PelnaNazwa")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<Ulica")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Miejscowosc poz=\"P_26\">Bolesławiec</Miejscowosc>")));
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
}

TEST(Pit11Xml, YouthExemptMandateAloneIsIncome)
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = Person(2, "Ola", "Młoda", QDate(2002, 3, 1), true);
    // There is no taxed row at all, yet the document is written: an exempt amount alone counts as
    // income. It shows in both P_109 and P_111.
    pit.ExemptYouth = M("4200");
    pit.SocialExempt = M("575.82");
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_109")), QStringLiteral("4200.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_111")), QStringLiteral("4200.00"));
    EXPECT_FALSE(HasElement(xml, QStringLiteral("P_62")));
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
}

TEST(Pit11Xml, MissingDataIsReportedOnceAndNothingIsWritten)
{
    // Three faults at once, in the payer, the person and the year. They are collected into one
    // message in that order, so the user does not meet them one at a time, and the exception means
    // no document is returned.
    TContractPayer payer = Payer();
    payer.Nip = QStringLiteral("123");
    TContractPit11 pit = MandateOnly();
    pit.Year = 2023;
    pit.Person.CountryCode.clear();
    ExpectErrorMessage<ECivilContractError>(
        [&] { TCivilContractDeclarations::Pit11Xml(payer, pit, false); },
        Q("PIT-11 - brakujące dane:\r\n- Płatnik: brak poprawnego NIP-u firmy.\r\n- Podatnik Anna Nowak: brak adresu "
          "zamieszkania (kraj, miejscowość).\r\n- PIT-11 za 2023 - wzór PIT-11 (29) obsługuje lata od 2024."));
}

TEST(Pit11Xml, SpecialisedOfficeOutsideThePitDictionaryIsRefused)
{
    TContractPit11 pit = MandateOnly();
    // The code is filled in, so this is not the report of a missing office: the office exists but
    // does not take PIT-11. The rest of the data is complete, which leaves one line in the
    // message.
    pit.Person.TaxOfficeCode = QStringLiteral("1471");
    ExpectErrorMessage<ECivilContractError>(
        [&] { TCivilContractDeclarations::Pit11Xml(Payer(), pit, false); },
        Q("PIT-11 - brakujące dane:\r\n- Podatnik Anna Nowak: urząd skarbowy 1471 nie przyjmuje PIT-11 (urząd "
          "wyspecjalizowany) - wpisz urząd właściwy dla miejsca zamieszkania (kartoteka osoby, zakładka „Adres i "
          "urzędy”)."));
}

TEST(Pit11Xml, PersonWithoutIncomeIsRefused)
{
    TContractPit11 pit = MandateOnly();
    // Empties the only row but leaves BillCount at 1: the refusal depends on the amounts, not on
    // the number of bills.
    pit.Mandate = {};
    ExpectErrorMessage<ECivilContractError>([&] { TCivilContractDeclarations::Pit11Xml(Payer(), pit, false); },
                                            Q("Anna Nowak nie ma w 2025 r. przychodów do PIT-11."));
}

TEST(Pit4RXml, MonthAdvancesRoundHalvesUpAndValidate)
{
    TContractYearTax tax = Months(2025);
    // The two amounts lie on either side of the half: 100.49 goes down to 100 and 100.50 up to
    // 101.
    tax.Advances[0] = M("100.49");
    tax.Advances[1] = M("100.50");
    const QString xml = TCivilContractDeclarations::Pit4RXml(Payer(), tax, false);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_46")), QStringLiteral("100"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_47")), QStringLiteral("101"));
    // The February advance reappears in three later series of months whose January positions are
    // 70, 122 and 146, so February is one further in each.
    for (int p : {70, 122, 146})
        EXPECT_EQ(ElementText(xml, QStringLiteral("P_%1").arg(p + 1)), QStringLiteral("101")) << p;
    // Bills only: no employment part.
    EXPECT_FALSE(HasElement(xml, QStringLiteral("P_10")));
    EXPECT_FALSE(HasElement(xml, QStringLiteral("P_7")));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_158")), QStringLiteral("2"));
    EXPECT_EQ(XmllintErrors(xml, Pit4RSchema()), QString());
}

TEST(Pit4RXml, EmployeeWithoutAdvanceBringsTheEmploymentPart)
{
    TContractYearTax tax = Months(2025);
    // July has an employee but no advance: the count goes to P_22, and P_28 is written as 0 and
    // not left out.
    tax.EmploymentTaxpayers[6] = 1;
    // The half is rounded up here too: 1234.50 gives 1235 in P_33, the last position of the
    // employment part.
    tax.EmploymentAdvances[11] = M("1234.50");
    tax.Advances[11] = M("10.20");
    const QString xml = TCivilContractDeclarations::Pit4RXml(Payer(), tax, true);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_10")), QStringLiteral("0"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_22")), QStringLiteral("1"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_28")), QStringLiteral("0"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_33")), QStringLiteral("1235"));
    // The December total joins employment and bills: 1235 + 10 = 1245. Rounding the exact sum of
    // 1244.70 gives the same.
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_81")), QStringLiteral("1245"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_7")), QStringLiteral("1"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<CelZlozenia poz=\"P_6\">2</CelZlozenia>")));
    EXPECT_EQ(XmllintErrors(xml, Pit4RSchema()), QString());
}

TEST(Pit4RXml, NaturalPersonPayerValidates)
{
    TCompany company = Company();
    company.FirstName = QStringLiteral("Jan");
    company.LastName = QStringLiteral("Kowalski");
    company.BirthDate = QDate(1970, 1, 2);
    // A year without a single advance must still give a document the schema accepts, here together
    // with a payer who is a natural person.
    const QString xml = TCivilContractDeclarations::Pit4RXml(NewContractPayer(company, QStringLiteral("0202")),
                                                             Months(2024), false);
    EXPECT_EQ(XmllintErrors(xml, Pit4RSchema()), QString());
}

TEST(Pit8ARXml, LumpSumMonthsInWholeZlotyAndWithDecimals)
{
    TContractYearTax tax = Months(2025);
    // Index 2 is March, so each series shows it two positions after its January. The same 17 is in
    // whole zloty in P_72 and P_432 and with decimals in P_456, and the empty January is written
    // as 0.00 in P_454.
    tax.LumpSum[2] = M("17");
    const QString xml = TCivilContractDeclarations::Pit8ARXml(Payer(), tax, false);
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_72")), QStringLiteral("17"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_432")), QStringLiteral("17"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_456")), QStringLiteral("17.00"));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_454")), QStringLiteral("0.00"));
    EXPECT_TRUE(xml.contains(QStringLiteral("kodSystemowy=\"PT-8AR (14)\" kodPodatku=\"PPR\"")));
    EXPECT_EQ(ElementText(xml, QStringLiteral("P_466")), QStringLiteral("2"));
    // Its schema is not available: the structure is checked as XML at least.
    QDomDocument doc;
    // The second argument turns namespace processing on; without it localName() and namespaceURI()
    // below would give nothing.
    ASSERT_TRUE(bool(doc.setContent(xml.toUtf8(), true)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.namespaceURI(), QString::fromUtf16(Pit8ARNamespace));
    QStringList children;
    // Goes through the direct child elements only, in document order, so the comparison checks
    // their order as well as their names.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.localName();
    EXPECT_EQ(children, QStringList({QStringLiteral("Naglowek"), QStringLiteral("Podmiot1"),
                                     QStringLiteral("PozycjeSzczegolowe"), QStringLiteral("Pouczenia")}));
    // Months without tax are written too, so the number of positions does not depend on the
    // amounts; a lost or added one shows here.
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PozycjeSzczegolowe")).childNodes().count(), 37);
}

TEST(PayerForms, MissingOfficeAndTooEarlyYearsAreReported)
{
    TContractPayer payer = Payer();
    // Unlike PIT-11 above, where the payer's office may be empty, PIT-4R needs it. It is reported
    // together with the year in one message.
    payer.TaxOfficeCode.clear();
    ExpectErrorMessage<ECivilContractError>(
        [&] { TCivilContractDeclarations::Pit4RXml(payer, Months(2022), false); },
        Q("PIT-4R - brakujące dane:\r\n- Płatnik: brak kodu urzędu skarbowego płatnika.\r\n- PIT-4R za 2022 - wzór "
          "PIT-4R (13) obsługuje lata od 2023."));
    // The payer is complete here, so only the year is reported. The forms differ in their first
    // year: 2023 is still accepted for PIT-4R but too early for PIT-8AR.
    ExpectErrorMessage<ECivilContractError>(
        [&] { TCivilContractDeclarations::Pit8ARXml(Payer(), Months(2023), false); },
        Q("PIT-8AR - brakujące dane:\r\n- PIT-8AR za 2023 - wzór PIT-8AR (14) obsługuje lata od 2024."));
}
