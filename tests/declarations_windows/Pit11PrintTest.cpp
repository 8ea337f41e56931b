// The PIT-11 printout: its sections, rows and totals, the captions of the
// costs code and the reliefs, advances shown exactly as the filed XML writes
// them, and the PDF checked with pdftotext.
#include "tests/common/ExternalTool.h"
#include "declarations/windows/uPit11Print.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitForms.h"
#include "tests/declarations/PitFixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace PitTest;

namespace {

// Base taxpayer for most of the tests, which change single fields of their own copy. The expected
// cells, totals and XML positions below are worked out from these amounts, so a change here moves
// them too.
TContractPit11 EmploymentOnly()
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = Person(1, "Anna", "Kowalska", QDate(1985, 4, 12), true);
    // The costs hold those of the copyright part, as the form's notes require.
    TPit11RowHelper::Add(pit.Employment, M("98446"), M("18854.80"), M("6890.40"));
    TPit11RowHelper::AddCopyright(pit.Employment, M("38978.40"), M("15604.80"));
    // An advance ending in exactly 50 groszy puts the rounding to whole złoty to the test in this
    // row.
    TPit11RowHelper::Add(pit.EmploymentSenior, M("1200"), M("250"), M("12.50"));
    pit.EmploymentCostsCode = 1;
    pit.SocialDeductible = M("13496.94");
    pit.Health = M("7645.82");
    return pit;
}

QStringList Cells(const TPrintRow& row)
{
    return row.Cells;
}

// Gives the value of the first pair with the caption. A missing caption yields a visible marker,
// so a comparison fails with a readable text and cannot be mistaken for a pair whose value is
// empty.
QString Pair(const TPrintSection& s, const QString& caption)
{
    for (const TPrintPair& p : s.Pairs)
        if (p.Caption == caption)
            return p.Value;
    return QStringLiteral("<brak>");
}

// A failed run is recorded without stopping the test, and whatever output there is still comes
// back, so a caller that needs the text has to check it.
QString RunTool(const QString& tool, const QStringList& args)
{
    const TestTools::TToolRun run = TestTools::RunTool(tool, args);
    EXPECT_TRUE(run.Ok()) << tool.toStdString() << ": " << run.ErrText().toStdString();
    return run.OutText();
}

// The advance positions of a PIT-11 text, position -> value.
QMap<int, QString> XmlAdvances(const QString& xml)
{
    // Only the listed positions are collected, since the XML holds many other P_ elements. A
    // position absent from the XML is absent from the map, and value() then gives an empty string,
    // which differs from a filed "0".
    QMap<int, QString> map;
    static const QRegularExpression re(QStringLiteral("<P_(33|40|47|57|61|65|69|83|86|89|94)>([^<]*)<"));
    QRegularExpressionMatchIterator it = re.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        map.insert(m.captured(1).toInt(), m.captured(2));
    }
    return map;
}

}  // namespace

TEST(Pit11Print, EmploymentTaxpayerGetsTheRowsTotalsAndContributions)
{
    const TPrintDocument doc = TContractPit11Print::Document(Payer(), EmploymentOnly(), false);
    EXPECT_EQ(doc.Title, QStringLiteral("PIT-11 za 2025 r."));
    EXPECT_EQ(doc.Subtitle, Q("Informacja o przychodach z innych źródeł oraz o dochodach i pobranych zaliczkach na "
                              "podatek dochodowy - Anna Kowalska"));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_TRUE(doc.Validate().isEmpty());
    // The sections are reached by index from here on, so a wrong count has to end the test before
    // it reads past the list.
    ASSERT_EQ(doc.Sections.size(), 3);
    const TPrintSection& parties = doc.Sections[0];
    EXPECT_EQ(parties.Title, QStringLiteral("PIT-11 (29) za 2025 r."));
    EXPECT_EQ(Pair(parties, Q("Podatnik")), Q("Kowalska Anna"));
    EXPECT_EQ(Pair(parties, Q("Płatnik")), Q("Alfa Usługi Księgowe & Kadry sp. z o.o."));
    EXPECT_EQ(Pair(parties, Q("NIP płatnika")), QStringLiteral("5260250274"));
    EXPECT_EQ(Pair(parties, Q("Data urodzenia")), QStringLiteral("12.04.1985"));
    EXPECT_EQ(Pair(parties, Q("Adres zamieszkania")), Q("Kościuszki 1, 59-700 Bolesławiec"));
    EXPECT_EQ(Pair(parties, Q("Urząd skarbowy podatnika (kod)")), QStringLiteral("0202"));

    const TPrintSection& income = doc.Sections[1];
    EXPECT_EQ(Pair(income, Q("Koszty uzyskania przychodów (poz. 28)")), Q("1 - z jednego stosunku pracy"));
    double widths = 0;
    for (const TPrintColumn& c : income.Columns)
        widths += c.Width;
    // The column widths are shares of the whole and must add up to exactly 100; the comparison has
    // no tolerance for a fractional remainder.
    EXPECT_EQ(widths, 100.0);
    ASSERT_EQ(income.Rows.size(), 3);
    EXPECT_EQ(Cells(income.Rows[0]), QStringList({Q("1. Należności ze stosunku pracy"), QStringLiteral("29-33"),
                                                  Q("98 446,00"), Q("18 854,80"), Q("79 591,20"), Q("6 890")}));
    EXPECT_EQ(Cells(income.Rows[1]),
              QStringList({Q("   w tym przychody z kosztami 50% (art. 22 ust. 9 pkt 3)"), QStringLiteral("34-35"),
                           Q("38 978,40"), Q("15 604,80"), QString(), QString()}));
    EXPECT_EQ(Cells(income.Rows[2])[1], QStringLiteral("43-47"));
    // 12.50 is filed as 13, and so it is printed.
    EXPECT_EQ(Cells(income.Rows[2])[5], QStringLiteral("13"));
    ASSERT_EQ(income.Totals.size(), 1);
    EXPECT_EQ(Cells(income.Totals[0]), QStringList({Q("Razem"), QString(), Q("99 646,00"), Q("19 104,80"),
                                                    Q("80 541,20"), Q("6 903")}));

    const TPrintSection& other = doc.Sections[2];
    ASSERT_EQ(other.Rows.size(), 2);
    EXPECT_EQ(Cells(other.Rows[0])[1], QStringLiteral("95"));
    EXPECT_EQ(Cells(other.Rows[1]), QStringList({Q("Składki na ubezpieczenie zdrowotne pobrane przez płatnika"),
                                                 QStringLiteral("122"), Q("7 645,82")}));
    // Both deadlines fall in the year after the one reported, so 2025 gives 2026. The line breaks
    // are CR LF and the signature line is 52 dots, all compared exactly.
    EXPECT_EQ(other.Notes, Q("Informację PIT-11 płatnik przekazuje podatnikowi do końca lutego 2026 r., a urzędowi "
                             "skarbowemu do 31 stycznia 2026 r. (e-Deklaracje).\r\n\r\n") +
                               QString(52, QLatin1Char('.')) + Q("\r\n      podpis płatnika (osoby upoważnionej)"));
}

// The printout and the XML are built separately from the same data, so the test compares them with
// each other, first on chosen amounts and then on a whole fixture year.
TEST(Pit11Print, AdvancesRoundAsTheFiledXml)
{
    const struct {
        const char* advance;
        const char* shown;
    } cases[] = {{"12.50", "13"}, {"13.50", "14"}, {"12.49", "12"}, {"1234.50", "1 235"}, {"0", "0"}};
    for (const auto& c : cases) {
        TContractPit11 pit = EmploymentOnly();
        // Without the senior row, the advance under test is the only one in the document.
        pit.EmploymentSenior = {};
        pit.Employment.Advance = M(c.advance);
        const TPrintDocument doc = TContractPit11Print::Document(Payer(), pit, false);
        EXPECT_EQ(doc.Sections[1].Rows[0].Cells[5], Q(c.shown)) << c.advance;
        const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
        EXPECT_EQ(XmlAdvances(xml).value(33), Q(c.shown).remove(QLatin1Char(' '))) << c.advance;
        EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString()) << c.advance;
    }
    // Every taxpayer of the fixture year: each advance cell equals its position.
    const TPitFixture fixture = MakePitFixture();
    TMemorySource source;
    FillSource(source, fixture);
    int compared = 0;
    for (const TPayerPit11& p : TPayerDeclarations::PitYear(source, 1, FixtureYear)) {
        if (p.Person.Id == fixture.RefusedPersonId)
            continue;
        // The print and the XML both take the merged form of the taxpayer, so a difference between
        // them cannot come from their input.
        const TContractPit11 merged = TPayerPit11Helper::Merged(p);
        const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), merged, false);
        EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString()) << p.Person.LastName.toStdString();
        const QMap<int, QString> filed = XmlAdvances(xml);
        const TPrintSection income = TContractPit11Print::Document(Payer(), merged, false).Sections[1];
        for (const TPrintRow& row : income.Rows) {
            if (row.Cells[5].isEmpty())
                continue;
            // The advance is the last position of the row's range.
            const int position = row.Cells[1].section(QLatin1Char('-'), 1, 1).toInt();
            // The range "29-33" gives position 33, looked up as P_33 in the XML. An advance
            // printed but not filed fails here, because the lookup then gives an empty string.
            EXPECT_EQ(QString(row.Cells[5]).remove(QLatin1Char(' ')), filed.value(position))
                << p.Person.LastName.toStdString() << " " << position;
            ++compared;
        }
    }
    // Guards against a pass with nothing compared, should the fixture lose its rows or the loop
    // skip them all.
    EXPECT_GE(compared, 9);
}

TEST(Pit11Print, ExemptOnlyTaxpayerCorrectionAndPayerVariants)
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = Person(2, "Ola", "Młoda", QDate(2002, 3, 1), true);
    // No taxable revenue is set, so the income section has no rows yet still prints a totals row
    // of zeros. The two flags below carry no amount; they show up as (119) and (120) in the
    // caption of position 114.
    pit.ExemptYouth = M("4200");
    pit.ExemptOtherMaternity = M("900");
    pit.ExemptFamily = true;
    pit.ExemptSenior = true;
    TCompany company = Company();
    company.FirstName = QStringLiteral("Jan");
    company.LastName = QStringLiteral("Kowalski");
    // Without a company name the payer is printed as first name and last name alone. Once the name
    // is set again further down, it follows them after a dash.
    company.Name.clear();
    const TPrintDocument doc = TContractPit11Print::Document(NewContractPayer(company, QString()), pit, true);
    EXPECT_EQ(doc.Sections[0].Title, QStringLiteral("PIT-11 (29) za 2025 r. - korekta informacji"));
    EXPECT_EQ(Pair(doc.Sections[0], Q("Płatnik")), QStringLiteral("Jan Kowalski"));
    EXPECT_TRUE(doc.Sections[1].Rows.isEmpty());
    EXPECT_EQ(Cells(doc.Sections[1].Totals[0]),
              QStringList({Q("Razem"), QString(), Q("0,00"), Q("0,00"), Q("0,00"), Q("0")}));
    QStringList positions;
    for (const TPrintRow& r : doc.Sections[2].Rows)
        positions << r.Cells[1];
    EXPECT_EQ(positions, QStringList({QStringLiteral("109"), QStringLiteral("111"), QStringLiteral("114"),
                                      QStringLiteral("117")}));
    EXPECT_EQ(doc.Sections[2].Rows[2].Cells[0],
              Q("Przychody zwolnione (art. 21 ust. 1 pkt 152-154, dla rodzin 4+ (119), dla seniorów (120))"));

    company.Name = QStringLiteral("Sklep Jana");
    EXPECT_EQ(Pair(TContractPit11Print::Document(NewContractPayer(company, QString()), pit, false).Sections[0],
                   Q("Płatnik")),
              Q("Jan Kowalski - Sklep Jana"));

    TContractPit11 nothing;
    nothing.Year = 2025;
    const TPrintDocument empty = TContractPit11Print::Document(Payer(), nothing, false);
    // A taxpayer with no amounts still gets one row saying so, with its other cells empty, instead
    // of a section with no rows.
    ASSERT_EQ(empty.Sections[2].Rows.size(), 1);
    EXPECT_EQ(Cells(empty.Sections[2].Rows[0]), QStringList({Q("Brak kwot w tych pozycjach"), QString(), QString()}));
}

TEST(Pit11Print, CostsCodeCaptionShownEvenWithoutCosts)
{
    TContractPit11 pit = EmploymentOnly();
    // Only the main employment costs are cleared; the senior row keeps its 250. That is enough for
    // the XML to leave out P_28, while the printout still shows the caption of the code.
    pit.Employment.Costs = {};
    pit.EmploymentCostsCode = 2;
    const TPrintDocument doc = TContractPit11Print::Document(Payer(), pit, false);
    EXPECT_EQ(Pair(doc.Sections[1], Q("Koszty uzyskania przychodów (poz. 28)")),
              Q("2 - z więcej niż jednego stosunku pracy"));
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
    EXPECT_FALSE(xml.contains(QStringLiteral("<P_28>")));
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
    EXPECT_EQ(Pit11CostsCaption(4),
              Q("4 - z więcej niż jednego stosunku pracy, podwyższone (zamieszkanie poza miejscowością zakładu pracy)"));
    // Codes on either side of 1 to 4 give an empty caption, not an error.
    EXPECT_EQ(Pit11CostsCaption(0), QString());
    EXPECT_EQ(Pit11CostsCaption(5), QString());
}

TEST(Pit11Print, RendersToPdfWithItsTexts)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("PIT-11.pdf"));
    TContractPit11 pit = EmploymentOnly();
    // Adds a second kind of income, which the texts "6. Umowa zlecenia", "58-61" and "1 000,00"
    // looked for below depend on.
    TPit11RowHelper::Add(pit.Mandate, M("1000"), M("200"), M("58.40"));
    TContractPit11Print::ExportToPdf(Payer(), pit, false, pdf);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    // The "-" sends the text to standard output. The -layout option keeps the cells of a table row
    // on one line, which the pattern for 43-47 needs, as its dot does not match a line break.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_FALSE(text.isEmpty());
    for (const char* expected :
         {"PIT-11 za 2025 r.", "PIT-11 (29) za 2025 r.", "Kowalska Anna", "1. Należności ze stosunku pracy",
          "6. Umowa zlecenia", "58-61", "1 000,00", "Razem", "Składki na ubezpieczenie zdrowotne pobrane przez płatnika",
          "podpis płatnika (osoby upoważnionej)", "do 31 stycznia 2026 r."})
        EXPECT_TRUE(text.contains(Q(expected))) << expected;
    // The mended rounding: 12.50 is printed as filed.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("43-47.*\\b13\\b"))));
    // One look at the first page: PELVO_PIT_PRINT_PNG names a folder to keep it in.
    const QString keep = qEnvironmentVariable("PELVO_PIT_PRINT_PNG");
    // The temporary folder goes away with the test, so the pictures are written elsewhere, and
    // only when the variable is set. Here pit11 is a prefix to which pdftoppm adds the page number
    // and extension.
    if (!keep.isEmpty())
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                                             QDir(keep).filePath(QStringLiteral("pit11"))});
}
