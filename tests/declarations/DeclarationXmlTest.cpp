// The declaration XML writer, the text forms of amounts and dates, the
// missing-data report, the payer block and the checks of payer and taxpayer.
#include "declarations/uDeclarationXml.h"
#include "declarations/uPitRecords.h"

#include "PitTestSupport.h"

using namespace PitTest;

TEST(ContractXml, IndentsTwoSpacesPerLevelWithCrLf)
{
    TContractXml xml;
    xml.Open(QStringLiteral("Deklaracja"), QStringLiteral(" xmlns=\"urn:x\""));
    // An empty value still gives an opening and a closing tag, <A></A>, not the self-closed form.
    xml.Element(QStringLiteral("A"), QString());
    xml.Open(QStringLiteral("Naglowek"));
    xml.Element(QStringLiteral("Rok"), QStringLiteral("2025"), QStringLiteral(" poz=\"P_1\""));
    // Close takes no name: the writer remembers what is open, so the first call ends Naglowek and
    // the second Deklaracja, which brings Depth back to 0.
    xml.Close();
    xml.Close();
    EXPECT_EQ(xml.Text(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                         "<Deklaracja xmlns=\"urn:x\">\r\n"
                                         "  <A></A>\r\n"
                                         "  <Naglowek>\r\n"
                                         "    <Rok poz=\"P_1\">2025</Rok>\r\n"
                                         "  </Naglowek>\r\n"
                                         "</Deklaracja>\r\n"));
    EXPECT_EQ(xml.Depth(), 0);
    // Escape does not look for entities that are already there: "&amp;" becomes "&amp;amp;", so
    // callers must pass raw text. Apostrophes stay as they are.
    EXPECT_EQ(TContractXml::Escape(Q("A&B <c> \"d\" 'e' &amp;")), Q("A&amp;B &lt;c&gt; &quot;d&quot; 'e' &amp;amp;"));
}

TEST(ContractXml, AmountsAndDates)
{
    // Halves are rounded away from zero in both forms: 2.50 gives 3, -2.50 gives -3 and 100.005
    // gives 100.01. The plain form always has two decimals, so 0 is written as 0.00.
    const struct {
        const char* amount;
        const char* plain;
        const char* whole;
    } cases[] = {
        {"1234.5", "1234.50", "1235"},  {"2.50", "2.50", "3"},     {"-2.50", "-2.50", "-3"},
        {"-0.5", "-0.50", "-1"},        {"100.49", "100.49", "100"}, {"100.005", "100.01", "100"},
        {"0", "0.00", "0"},             {"1000000.994", "1000000.99", "1000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlAmount(M(c.amount)), Q(c.plain)) << c.amount;
        EXPECT_EQ(XmlWholeAmount(M(c.amount)), Q(c.whole)) << c.amount;
    }
    EXPECT_EQ(XmlDate(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(FirstGivenName(QStringLiteral("  Jan Maria ")), QStringLiteral("Jan"));
    EXPECT_EQ(PitDueDate(2024), QDate(2025, 1, 31));
    // The due date is the last day of February of the following year, so 2027 gives 29 February in
    // the leap year 2028 and 2025 gives 28 February 2026.
    EXPECT_EQ(Pit11TaxpayerDueDate(2027), QDate(2028, 2, 29));
    EXPECT_EQ(Pit11TaxpayerDueDate(2025), QDate(2026, 2, 28));
}

TEST(ContractXml, MissingDataReport)
{
    // An empty list returns without throwing, so a caller can pass its collected messages on
    // without testing them first.
    EXPECT_NO_THROW(RaiseMissingData({}, QStringLiteral("PIT-11 - brakujące dane")));
    // The title gets a colon, then each message stands on its own CRLF line after "- ", with no
    // line break after the last one.
    ExpectErrorMessage<ECivilContractError>(
        [] { RaiseMissingData({QStringLiteral("a."), QStringLiteral("b.")}, Q("PIT-11 - brakujące dane")); },
        Q("PIT-11 - brakujące dane:\r\n- a.\r\n- b."));
}

TEST(ContractPayer, CompanyOrNaturalPerson)
{
    TCompany company = Company();
    // A first name alone leaves the payer a company. Only when the last name is set as well,
    // further down, does NaturalPerson become true.
    company.FirstName = QStringLiteral("Jan");
    TContractPayer payer = NewContractPayer(company, QStringLiteral(" 0202 "));
    EXPECT_FALSE(payer.NaturalPerson);
    EXPECT_EQ(payer.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(payer.TaxOfficeCode, QStringLiteral("0202"));
    EXPECT_TRUE(ValidateContractPayer(payer).isEmpty());
    payer.FullName.clear();
    EXPECT_EQ(ValidateContractPayer(payer), QStringList{Q("Płatnik: brak pełnej nazwy firmy.")});

    company.LastName = QStringLiteral(" Kowalski ");
    // The last digit no longer fits the NIP checksum: the weighted sum of 526025027 is 169, and
    // 169 mod 11 is 4, not 5.
    company.Nip = QStringLiteral("5260250275");
    payer = NewContractPayer(company, QString());
    EXPECT_TRUE(payer.NaturalPerson);
    // The missing birth date is reported only now that the payer is a natural person; the company
    // built from the same data passed without it. The empty tax office code adds no message here.
    EXPECT_EQ(ValidateContractPayer(payer),
              QStringList({Q("Płatnik: brak poprawnego NIP-u firmy."),
                           Q("Płatnik: brak daty urodzenia właściciela firmy (dane firmy).")}));

    TContractXml xml;
    TContractPayer longName = Payer();
    // The writer cuts the full name to 240 characters, so 300 letters come out as 240.
    longName.FullName = QString(300, QLatin1Char('N'));
    WritePayerSubject(xml, longName, QStringLiteral("Płatnik"));
    EXPECT_TRUE(xml.Text().contains(QStringLiteral("<PelnaNazwa>") + QString(240, QLatin1Char('N')) +
                                    QStringLiteral("</PelnaNazwa>")));
    EXPECT_TRUE(xml.Text().contains(Q("<Podmiot1 rola=\"Płatnik\">\r\n  <OsobaNiefizyczna>\r\n    <NIP>5260250274</NIP>")));
}

TEST(Pit11Taxpayer, MessagesInTheirOrder)
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = Person(1, "Anna", "Nowak", QDate(1980, 5, 10), true);
    EXPECT_TRUE(ValidatePit11Taxpayer(pit).isEmpty());
    pit.Person.CountryCode.clear();
    EXPECT_EQ(ValidatePit11Taxpayer(pit),
              QStringList{Q("Podatnik Anna Nowak: brak adresu zamieszkania (kraj, miejscowość).")});
    // The country is still empty from the step above, so five faults are present at once.
    // Validation collects them all in a fixed order instead of stopping at the first. The PESEL
    // fails on its check digit: the weighted sum of its first ten digits is 94, which calls for 6,
    // not 5. A three-digit tax office code counts as missing.
    pit.Year = 2023;
    pit.Person.Pesel = QStringLiteral("80051012345");
    pit.Person.BirthDate = {};
    pit.Person.TaxOfficeCode = QStringLiteral("202");
    EXPECT_EQ(ValidatePit11Taxpayer(pit),
              QStringList({Q("Podatnik Anna Nowak: brak poprawnego PESEL-u."),
                           Q("Podatnik Anna Nowak: brak daty urodzenia."),
                           Q("Podatnik Anna Nowak: brak kodu urzędu skarbowego (kartoteka osoby, zakładka „Adres i "
                             "urzędy”)."),
                           Q("Podatnik Anna Nowak: brak adresu zamieszkania (kraj, miejscowość)."),
                           Q("PIT-11 za 2023 - wzór PIT-11 (29) obsługuje lata od 2024.")}));
}

TEST(Pit11Records, RowsAndTotals)
{
    TPit11Row row;
    // Costs above revenue give an income of zero, not -150. The next Add works on the running
    // totals, 500 of revenue less 250 of costs, and so gives 250. Adding up the separate incomes,
    // 0 and 400, would give 400.
    TPit11RowHelper::Add(row, M("100"), M("250"), M("0"));
    EXPECT_EQ(row.Income, M("0"));
    TPit11RowHelper::Add(row, M("400"), M("0"), M("12"));
    EXPECT_EQ(row.Income, M("250"));
    TPit11Row copyrightOnly;
    // Amounts added through AddCopyright do not count for the row's IsEmpty, so 10 and 5 still
    // leave it empty.
    TPit11RowHelper::AddCopyright(copyrightOnly, M("10"), M("5"));
    EXPECT_TRUE(TPit11RowHelper::IsEmpty(copyrightOnly));

    TContractPit11 pit;
    EXPECT_TRUE(TContractPit11Helper::IsEmpty(pit));
    // One exempt amount is enough to make the record count as payroll income and as not empty,
    // even with no other revenue or advance.
    pit.ExemptYouthMaternity = M("1");
    EXPECT_TRUE(TContractPit11Helper::HasPayrollIncome(pit));
    EXPECT_FALSE(TContractPit11Helper::IsEmpty(pit));
    pit.OtherSources.Advance = M("3");
    pit.Employment.Advance = M("4");
    EXPECT_EQ(TContractPit11Helper::TotalAdvance(pit), M("7"));

    TContractYearTax tax;
    EXPECT_FALSE(TContractYearTaxHelper::HasEmploymentData(tax));
    // A single nonzero month is enough for HasEmploymentData.
    tax.EmploymentTaxpayers[4] = 1;
    EXPECT_TRUE(TContractYearTaxHelper::HasEmploymentData(tax));
    // The arrays start at 0 and MonthAdvances counts months from 1, so index 1 is month 2. The
    // month adds both kinds of advance, 1.5 + 2.25 = 3.75, while the two yearly totals keep them
    // apart.
    tax.Advances[1] = M("1.5");
    tax.EmploymentAdvances[1] = M("2.25");
    EXPECT_EQ(TContractYearTaxHelper::MonthAdvances(tax, 2), M("3.75"));
    EXPECT_EQ(TContractYearTaxHelper::AdvancesTotal(tax), M("1.5"));
    EXPECT_EQ(TContractYearTaxHelper::EmploymentAdvancesTotal(tax), M("2.25"));
}
