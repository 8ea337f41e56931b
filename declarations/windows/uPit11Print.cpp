/*
 * Turns the PIT-11 data of one person into a printable document, which is then shown or exported
 * to PDF. Document() does the whole conversion in three sections: the parties, the income table by
 * source, and the contributions with exempt revenue. Rows without amounts are left out, and the
 * position numbers of the form are printed beside those that stay. Show() and ExportToPdf() both
 * go through Document(), so the screen and the PDF carry the same content.
 */
#include "declarations/windows/uPit11Print.h"

#include "domain/uCivilContractHelpers.h"
#include "ui/uPrintReport.h"

namespace {

// The advance as the filed PIT-11 carries it.
QString Advance(Currency amount)
{
    return FormatPrintInteger(WholeZloty(amount));
}

// A payer that is not a natural person is given by the full name alone. For a natural person the
// first and last name come first, and a non-empty full name follows after " - ". Trimming removes
// the stray space when one of the names is missing.
QString PayerText(const TContractPayer& payer)
{
    if (!payer.NaturalPerson)
        return payer.FullName;
    const QString name = (payer.FirstName + QLatin1Char(' ') + payer.LastName).trimmed();
    return payer.FullName.isEmpty() ? name : name + QStringLiteral(" - ") + payer.FullName;
}

// Describes one line of the income table. Row points into the TPit11 data passed to Document(), so
// a table of these must not outlive that call. Maternity leaves the costs cell blank, and
// Employment allows the extra line for revenue with 50% costs.
struct TIncomeRow {
    const char16_t* Caption;
    const TPit11Row* Row;
    int First;
    int Last;  // 0: the fixed "90-94"
    bool Maternity;
    bool Employment;
};

}  // namespace

// Gives an empty text for a code outside 1-4; Document() tests the range itself before adding the
// line, so no blank entry is printed.
QString Pit11CostsCaption(int code)
{
    switch (code) {
    case 1: return QStringLiteral("1 - z jednego stosunku pracy");
    case 2: return QStringLiteral("2 - z więcej niż jednego stosunku pracy");
    case 3: return QStringLiteral("3 - z jednego stosunku pracy, podwyższone (zamieszkanie poza miejscowością zakładu pracy)");
    case 4:
        return QStringLiteral(
            "4 - z więcej niż jednego stosunku pracy, podwyższone (zamieszkanie poza miejscowością zakładu pracy)");
    default: return QString();
    }
}

// Builds the document without showing or saving anything. The correction flag changes just the
// heading of the first section; the title and the file name stay the same.
TPrintDocument TContractPit11Print::Document(const TContractPayer& payer, const TContractPit11& pit, bool correction)
{
    const TContractPerson& person = pit.Person;
    TPrintDocument doc = TPrintDocument::Make(
        QStringLiteral("PIT-11 za %1 r.").arg(pit.Year),
        QStringLiteral("Informacja o przychodach z innych źródeł oraz o dochodach i pobranych zaliczkach na podatek "
                       "dochodowy - ") +
            TContractPersonHelper::NameFirstLast(person),
        false);

    doc.FileName = QStringLiteral("PIT-11 - %1 - %2").arg(TContractPersonHelper::NameLastFirst(person)).arg(pit.Year);
    TPrintSection parties = TPrintSection::Make(
        QStringLiteral("PIT-11 (29) za %1 r.%2").arg(pit.Year).arg(correction ? QStringLiteral(" - korekta informacji") : QString()));
    parties.AddPair(QStringLiteral("Urząd skarbowy podatnika (kod)"), person.TaxOfficeCode);
    parties.AddPair(QStringLiteral("Płatnik"), PayerText(payer));
    parties.AddPair(QStringLiteral("NIP płatnika"), payer.Nip);
    parties.AddPair(QStringLiteral("Podatnik"), (person.LastName + QLatin1Char(' ') + person.FirstName).trimmed());
    parties.AddPair(QStringLiteral("PESEL"), person.Pesel);
    parties.AddPair(QStringLiteral("Data urodzenia"), FormatPrintDate(person.BirthDate));
    parties.AddPair(QStringLiteral("Adres zamieszkania"), TContractPersonHelper::AddressLine(person));
    parties.AddPair(QStringLiteral("Rodzaj obowiązku podatkowego (poz. 11)"),
                    QStringLiteral("nieograniczony obowiązek podatkowy (rezydent)"));
    AppendPrintSection(doc, parties);

    TPrintSection income = TPrintSection::Make(QStringLiteral(
        "E. Dochody zwolnione od podatku, dochody podlegające opodatkowaniu oraz pobrane zaliczki na podatek"));
    // Depends on the first employment row alone: amounts only in the youth or senior rows do not
    // bring this line up, nor does a code outside 1-4.
    if (!TPit11RowHelper::IsEmpty(pit.Employment) && pit.EmploymentCostsCode >= 1 && pit.EmploymentCostsCode <= 4)
        income.AddPair(QStringLiteral("Koszty uzyskania przychodów (poz. 28)"), Pit11CostsCaption(pit.EmploymentCostsCode));
    income.AddColumn(QStringLiteral("Źródło przychodów"), 40, paLeft);
    income.AddColumn(QStringLiteral("Poz."), 10, paLeft);
    income.AddColumn(QStringLiteral("Przychód"), 13, paRight);
    income.AddColumn(QStringLiteral("Koszty"), 12, paRight);
    income.AddColumn(QStringLiteral("Dochód"), 13, paRight);
    income.AddColumn(QStringLiteral("Zaliczka"), 12, paRight);
    // The captions carry row numbers with gaps (no 4 and no 9-11), so they must not be renumbered
    // when a line is added. The ranges are the printed positions; maternity rows span three, such
    // as 81-83, and show no costs.
    const TIncomeRow rows[] = {
        {u"1. Należności ze stosunku pracy", &pit.Employment, 29, 33, false, true},
        {u"2. Stosunek pracy - do ukończenia 26 lat", &pit.EmploymentYouth, 36, 40, false, true},
        {u"3. Stosunek pracy - od ukończenia wieku emerytalnego", &pit.EmploymentSenior, 43, 47, false, true},
        {u"5. Działalność wykonywana osobiście (umowa o dzieło)", &pit.SpecificWork, 54, 57, false, false},
        {u"6. Umowa zlecenia", &pit.Mandate, 58, 61, false, false},
        {u"7. Umowa zlecenia - do ukończenia 26 lat", &pit.MandateYouth, 62, 65, false, false},
        {u"8. Umowa zlecenia - od ukończenia wieku emerytalnego", &pit.MandateSenior, 66, 69, false, false},
        {u"12. Zasiłki macierzyńskie", &pit.Maternity, 81, 83, true, false},
        {u"13. Zasiłki macierzyńskie - do ukończenia 26 lat", &pit.MaternityYouth, 84, 86, true, false},
        {u"14. Zasiłki macierzyńskie - od ukończenia wieku emerytalnego", &pit.MaternitySenior, 87, 89, true, false},
        {u"15. Inne źródła (zasiłki wypłacone przez zakład pracy)", &pit.OtherSources, 90, 0, false, false},
    };
    // The sums are taken before the test for an empty row, so they run over the whole table and
    // not just over the printed lines.
    Currency revenue, costs, incomeTotal;
    for (const TIncomeRow& r : rows) {
        revenue += r.Row->Revenue;
        costs += r.Row->Costs;
        incomeTotal += r.Row->Income;
        if (TPit11RowHelper::IsEmpty(*r.Row))
            continue;
        // First 58 and Last 61 print "58-61"; the last line has 0 as its end and gets the fixed
        // text.
        const QString positions =
            r.Last == 0 ? QStringLiteral("90-94") : QStringLiteral("%1-%2").arg(r.First).arg(r.Last);
        income.AddRow({QString::fromUtf16(r.Caption), positions, FormatPrintAmount(r.Row->Revenue),
                       r.Maternity ? QString() : FormatPrintAmount(r.Row->Costs), FormatPrintAmount(r.Row->Income),
                       Advance(r.Row->Advance)});
        // The two positions follow directly after the row's own range: 29-33 is followed by 34-35,
        // 36-40 by 41-42 and 43-47 by 48-49. The amounts are a part of the row above, so they are
        // not added to the totals again.
        if (r.Employment && r.Row->CopyrightRevenue > Currency())
            income.AddRow({QStringLiteral("   w tym przychody z kosztami 50% (art. 22 ust. 9 pkt 3)"),
                           QStringLiteral("%1-%2").arg(r.First + 5).arg(r.First + 6),
                           FormatPrintAmount(r.Row->CopyrightRevenue), FormatPrintAmount(r.Row->CopyrightCosts),
                           QString(), QString()});
    }
    // Revenue, costs and income are the sums gathered in the loop, while the advance comes from
    // TotalAdvance and is cut to whole zlotys once, as a total.
    income.AddTotal({QStringLiteral("Razem"), QString(), FormatPrintAmount(revenue), FormatPrintAmount(costs),
                     FormatPrintAmount(incomeTotal), Advance(TContractPit11Helper::TotalAdvance(pit))});
    AppendPrintSection(doc, income);

    TPrintSection other =
        TPrintSection::Make(QStringLiteral("Składki, przychody zwolnione od podatku i składka zdrowotna"));
    other.AddColumn(QStringLiteral("Pozycja"), 75, paLeft);
    other.AddColumn(QStringLiteral("Poz."), 10, paLeft);
    other.AddColumn(QStringLiteral("Kwota"), 15, paRight);
    // Each part starts with a comma because it is joined to "152-154" inside the bracket. Return
    // and senior reliefs together give "152-154, na powrót (118), dla seniorów (120))"; with none
    // the bracket closes right after 154.
    QString reliefs;
    if (pit.ExemptReturn)
        reliefs += QStringLiteral(", na powrót (118)");
    if (pit.ExemptFamily)
        reliefs += QStringLiteral(", dla rodzin 4+ (119)");
    if (pit.ExemptSenior)
        reliefs += QStringLiteral(", dla seniorów (120)");
    // Each entry is the caption, the position on the form and the amount. The indented "w tym"
    // entries break down the total above them, so their order matters.
    const QList<std::tuple<QString, QString, Currency>> amounts{
        {QStringLiteral("Składki na ubezpieczenia społeczne podlegające odliczeniu od dochodu"), QStringLiteral("95"),
         pit.SocialDeductible},
        {QStringLiteral("Składki społeczne od przychodów z wierszy 2-3 i 7-8 (podatnicy do 26 lat i seniorzy)"),
         QStringLiteral("96"), pit.SocialYouthSenior},
        {QStringLiteral("Składki społeczne od przychodów zwolnionych od podatku"), QStringLiteral("97"), pit.SocialExempt},
        {QStringLiteral("Przychody zwolnione - ulga dla młodych (art. 21 ust. 1 pkt 148)"), QStringLiteral("109"),
         TContractPit11Helper::YouthExemptTotal(pit)},
        {QStringLiteral("   w tym ze stosunku pracy"), QStringLiteral("110"), pit.ExemptYouthEmployment},
        {QStringLiteral("   w tym z umów zlecenia"), QStringLiteral("111"), pit.ExemptYouth},
        {QStringLiteral("   w tym z zasiłków macierzyńskich"), QStringLiteral("113"), pit.ExemptYouthMaternity},
        {QStringLiteral("Przychody zwolnione (art. 21 ust. 1 pkt 152-154") + reliefs + QLatin1Char(')'),
         QStringLiteral("114"), TContractPit11Helper::OtherExemptTotal(pit)},
        {QStringLiteral("   w tym ze stosunku pracy"), QStringLiteral("115"), pit.ExemptOtherEmployment},
        {QStringLiteral("   w tym z umów zlecenia"), QStringLiteral("116"), pit.ExemptOther},
        {QStringLiteral("   w tym z zasiłków macierzyńskich"), QStringLiteral("117"), pit.ExemptOtherMaternity},
        {QStringLiteral("Składki na ubezpieczenie zdrowotne pobrane przez płatnika"), QStringLiteral("122"), pit.Health},
    };
    // Only an amount of exactly zero is left out; a negative one would be printed.
    for (const auto& [caption, position, amount] : amounts)
        if (!amount.isZero())
            other.AddRow({caption, position, FormatPrintAmount(amount)});
    // Keeps the table from being printed with headings and no rows.
    if (other.Rows.isEmpty())
        other.AddRow({QStringLiteral("Brak kwot w tych pozycjach"), QString(), QString()});
    // Both dates fall in the year after the one reported: for 2025 each %1 becomes 2026, since one
    // arg() call replaces all its occurrences. The row of dots below is the line for the
    // signature.
    other.Notes = QStringLiteral("Informację PIT-11 płatnik przekazuje podatnikowi do końca lutego %1 r., a urzędowi "
                                 "skarbowemu do 31 stycznia %1 r. (e-Deklaracje).")
                      .arg(pit.Year + 1) +
                  QStringLiteral("\r\n\r\n") + QString(52, QLatin1Char('.')) + QStringLiteral("\r\n") +
                  QStringLiteral("      podpis płatnika (osoby upoważnionej)");
    AppendPrintSection(doc, other);
    return doc;
}

void TContractPit11Print::Show(const TContractPayer& payer, const TContractPit11& pit, bool correction)
{
    TPrintReport::ShowDocument(Document(payer, pit, correction));
}

// Prepares the report from a freshly built document and then writes it to the given file; Prepare
// must come first, as it gives the report its content.
void TContractPit11Print::ExportToPdf(const TContractPayer& payer, const TContractPit11& pit, bool correction,
                                      const QString& fileName)
{
    TPrintReport report;
    report.Prepare(Document(payer, pit, correction));
    report.ExportToPdf(fileName);
}
