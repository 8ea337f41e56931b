/*
 * Pins down the contract of the print document model: how sections collect columns, rows, totals
 * and pairs, what Validate and Text return, and how amounts, integers, dates and months become
 * Polish text. A section is built columns first, then rows and totals, and is then copied into a
 * document. Refusals arrive as EPrintDocumentError with an exact message, which ErrorOf turns into
 * a string, while Validate reports its finding as a returned string that is empty for a valid
 * document. The format tests stand apart from the document and compare values with their finished
 * text.
 */
#include "base/uPrintDocument.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Three columns with widths 50, 25 and 25, so a matching row or total needs three cells. The title
// is a parameter because the error messages quote it.
TPrintSection ThreeColumns(const QString& title = QStringLiteral("Lista płac"))
{
    TPrintSection s = TPrintSection::Make(title);
    s.AddColumn(QStringLiteral("Nazwisko"), 50, paLeft);
    s.AddColumn(QStringLiteral("Brutto"), 25, paRight);
    s.AddColumn(QStringLiteral("Netto"), 25, paRight);
    return s;
}

// Runs the callable and gives back the message of an EPrintDocumentError. When nothing is thrown
// it returns a marker rather than an empty string, so a missing refusal cannot pass for an error
// with an empty message. Exceptions of other types are not caught here and fail the test by
// themselves.
template <typename F>
QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const EPrintDocumentError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(PrintDocument, AddColumnRefusesWidthNotAboveZeroAndLeavesSectionUnchanged)
{
    struct Case {
        double width;
    };
    // NaN compares false with everything, so a check written as "width <= 0" would let it through.
    // Infinity is above zero and still has to be refused, so the rule amounts to a finite width
    // greater than zero.
    for (const Case& c : {Case{0.0}, Case{-1.0}, Case{std::numeric_limits<double>::quiet_NaN()},
             Case{std::numeric_limits<double>::infinity()}}) {
        SCOPED_TRACE(c.width);
        TPrintSection s = ThreeColumns();
        EXPECT_EQ(ErrorOf([&] { s.AddColumn(QStringLiteral("Składki ZUS"), c.width, paRight); }),
            QStringLiteral("Kolumna \"Składki ZUS\" musi mieć dodatnią szerokość."));
        // The refused column must not be left in the list: the three from ThreeColumns are still
        // the whole table.
        EXPECT_EQ(s.Columns.size(), 3);
    }
}

TEST(PrintDocument, ColumnsMustComeBeforeRowsAndTotals)
{
    const QString msg = QStringLiteral("Kolumny dodaje się przed wierszami tabeli.");
    TPrintSection afterRow = ThreeColumns();
    // One accepted row is enough to close the column list, because a later column would leave that
    // row a cell short.
    afterRow.AddRow({QStringLiteral("Kowalski"), QStringLiteral("1,00"), QStringLiteral("0,80")}, false);
    EXPECT_EQ(ErrorOf([&] { afterRow.AddColumn(QStringLiteral("Uwagi"), 10, paLeft); }), msg);

    TPrintSection afterTotal = ThreeColumns();
    // No row is added here, so the refusal below can come only from the total.
    afterTotal.AddTotal({QStringLiteral("Razem"), QStringLiteral("1,00"), QStringLiteral("0,80")});
    EXPECT_EQ(ErrorOf([&] { afterTotal.AddColumn(QStringLiteral("Uwagi"), 10, paLeft); }), msg);
    EXPECT_EQ(afterTotal.Columns.size(), 3);
}

TEST(PrintDocument, RowsAndTotalsMustMatchTheColumnCount)
{
    TPrintSection s = ThreeColumns(QStringLiteral("Rachunki"));
    // The message carries both counts: 2 cells given against 3 columns.
    EXPECT_EQ(ErrorOf([&] { s.AddRow({QStringLiteral("a"), QStringLiteral("b")}, false); }),
        QStringLiteral("Wiersz tabeli \"Rachunki\" ma 2 komórek, a tabela 3 kolumn."));
    EXPECT_EQ(ErrorOf([&] { s.AddTotal({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d")}); }),
        QStringLiteral("Podsumowanie tabeli \"Rachunki\" ma 4 komórek, a tabela 3 kolumn."));
    // A refusal has to happen before the append, otherwise the bad row would stay behind and spoil
    // a later Validate.
    EXPECT_TRUE(s.Rows.isEmpty());
    EXPECT_TRUE(s.Totals.isEmpty());

    // A title that looks like a placeholder is printed as it is.
    TPrintSection odd = ThreeColumns(QStringLiteral("Dodatek 20%1"));
    // Putting the values in by chained arg() calls would fail here: after the title is in place,
    // the next arg() would see the "%1" inside it and turn "20%1" into "201". The title and the
    // counts have to be filled in together.
    EXPECT_EQ(ErrorOf([&] { odd.AddRow({QStringLiteral("a")}, false); }),
        QStringLiteral("Wiersz tabeli \"Dodatek 20%1\" ma 1 komórek, a tabela 3 kolumn."));
    EXPECT_EQ(ErrorOf([&] { odd.AddTotal({QStringLiteral("a"), QStringLiteral("b")}); }),
        QStringLiteral("Podsumowanie tabeli \"Dodatek 20%1\" ma 2 komórek, a tabela 3 kolumn."));

    // The section is still usable after a refused row.
    QStringList cells{QStringLiteral("Nowak"), QStringLiteral("2,00"), QStringLiteral("1,50")};
    s.AddRow(cells, true);
    // Changes the caller's list after the row was handed over, so a row that merely referred to it
    // would now show the new word.
    cells[0] = QStringLiteral("zmienione");
    s.AddTotal({QStringLiteral("Razem"), QStringLiteral("2,00"), QStringLiteral("1,50")});
    // Fatal on purpose: the next lines index element 0, which must exist.
    ASSERT_EQ(PrintRowCount(s.Rows), 1);
    EXPECT_EQ(s.Rows[0].Cells[0], QStringLiteral("Nowak")); // a copy was kept
    EXPECT_TRUE(s.Rows[0].Bold);
    ASSERT_EQ(PrintRowCount(s.Totals), 1);
    // AddTotal was given no bold flag, so it sets the flag itself, whereas AddRow takes it from
    // its caller.
    EXPECT_TRUE(s.Totals[0].Bold);
}

TEST(PrintDocument, SectionWithoutColumnsTakesRowWithoutCells)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Oświadczenie"));
    EXPECT_FALSE(s.HasTable());
    // Zero cells against zero columns is a match, so neither AddRow nor the later Validate
    // objects.
    s.AddRow(QStringList(), false);
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Wydruk"), QString(), false);
    AppendPrintSection(d, s);
    EXPECT_EQ(d.Validate(), QString());
}

TEST(PrintDocument, AppendPrintSectionKeepsACopy)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Rachunek"), QStringLiteral("Firma"), true);
    EXPECT_TRUE(d.Landscape);
    EXPECT_TRUE(d.Footer.isEmpty());
    EXPECT_TRUE(d.Sections.isEmpty());
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dane"));
    s.AddPair(QStringLiteral("PESEL"), QStringLiteral("80010112345"));
    // One overload takes the section list and the other the document; both are used here and must
    // append in the same way.
    AppendPrintSection(d.Sections, s);
    // Alters the section between the two appends. The first copy must stay at 1 pair and the
    // second must show 2. A pair with an empty value still counts as a pair.
    s.AddPair(QStringLiteral("NIP"), QString());
    AppendPrintSection(d, s);
    ASSERT_EQ(d.Sections.size(), 2);
    EXPECT_EQ(d.Sections[0].Pairs.size(), 1);
    EXPECT_EQ(d.Sections[1].Pairs.size(), 2);
}

TEST(PrintDocument, ValidateReportsTheFirstProblem)
{
    // Assigns the sections directly, so a case can hold an empty list or a malformed section and
    // leave the finding to Validate.
    const auto docWith = [](const QString& title, const QList<TPrintSection>& sections) {
        TPrintDocument d = TPrintDocument::Make(title, QString(), false);
        d.Sections = sections;
        return d;
    };
    TPrintSection good = ThreeColumns(QStringLiteral("Dobra"));
    good.AddRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false);
    TPrintSection badRow = ThreeColumns(QStringLiteral("Zły wiersz"));
    // AddRow would throw for one cell against three columns, so the row goes straight into Rows.
    // That leaves a fault for Validate to find.
    badRow.Rows.append(TPrintRow{{QStringLiteral("a")}, false}); // assembled directly
    TPrintSection badTotal = ThreeColumns(QStringLiteral("Złe podsumowanie"));
    badTotal.AddRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false);
    badTotal.Totals.append(TPrintRow{{QStringLiteral("a"), QStringLiteral("b")}, true});
    TPrintSection noColumns = TPrintSection::Make(QStringLiteral("Bez kolumn"));
    // One cell against zero columns: having no table does not excuse a row that has cells.
    noColumns.Rows.append(TPrintRow{{QStringLiteral("x")}, false});

    struct Case {
        const char* name;
        TPrintDocument doc;
        QString expected;
    };
    // The order of the checks matters as much as the messages. The title comes first, then the
    // presence of sections, then the sections in their order. badRow and badTotal appear in both
    // orders, and the one standing first must be named. The valid case ends with an untitled
    // section without content, which is accepted.
    const QList<Case> cases{
        {"empty title", docWith(QString(), {good}), QStringLiteral("Wydruk nie ma tytułu.")},
        {"blank title", docWith(QStringLiteral("  "), {good}), QStringLiteral("Wydruk nie ma tytułu.")},
        {"blank title wins over no sections", docWith(QStringLiteral(" "), {}),
            QStringLiteral("Wydruk nie ma tytułu.")},
        {"no sections", docWith(QStringLiteral("Lista płac 1/2025"), {}),
            QStringLiteral("Wydruk \"Lista płac 1/2025\" nie ma treści.")},
        {"bad row", docWith(QStringLiteral("T"), {good, badRow, badTotal}),
            QStringLiteral("Tabela \"Zły wiersz\" ma wiersz z niepoprawną liczbą komórek.")},
        {"bad total after good rows", docWith(QStringLiteral("T"), {good, badTotal, badRow}),
            QStringLiteral("Tabela \"Złe podsumowanie\" ma wiersz z niepoprawną liczbą komórek.")},
        {"row in a section without columns", docWith(QStringLiteral("T"), {noColumns}),
            QStringLiteral("Tabela \"Bez kolumn\" ma wiersz z niepoprawną liczbą komórek.")},
        {"valid", docWith(QStringLiteral("T"), {good, TPrintSection::Make(QString())}), QString()},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since several cases expect the same message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.doc.Validate(), c.expected);
    }
}

TEST(PrintDocument, TextListsTheContentLineByLine)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Rachunek 5/2025"), QString(), false);
    // Set only to show that the footer stays out of Text: the expected string below does not hold
    // it.
    d.Footer = QStringLiteral("nie w tekście");
    TPrintSection a = TPrintSection::Make(QStringLiteral("Zleceniobiorca"));
    a.AddPair(QStringLiteral("Nazwisko"), QStringLiteral("Żółć"));
    a.AddPair(QStringLiteral("PESEL"), QString());
    AppendPrintSection(d, a);
    TPrintSection b = TPrintSection::Make(QStringLiteral("Wyliczenie"));
    b.AddColumn(QStringLiteral("Składnik"), 2, paLeft);
    b.AddColumn(QStringLiteral("Kwota"), 1, paRight);
    b.AddRow({QStringLiteral("Brutto"), QStringLiteral("1 000,00")}, false);
    b.AddTotal({QStringLiteral("Do wypłaty"), QStringLiteral("800,00")});
    // The line break inside the notes is already CRLF and must come out once, neither doubled nor
    // reduced.
    b.Notes = QStringLiteral("Podpis\r\nzleceniodawcy");
    AppendPrintSection(d, b);
    // After the document title comes one blank line, then the sections with no gap between them.
    // Within a section the order is title, pairs, column captions, rows, totals and notes. An
    // empty value still leaves "PESEL: " with its trailing space, and the last line also ends in
    // CRLF.
    EXPECT_EQ(d.Text(), QStringLiteral("Rachunek 5/2025\r\n"
                                       "\r\n"
                                       "Zleceniobiorca\r\n"
                                       "Nazwisko: Żółć\r\n"
                                       "PESEL: \r\n"
                                       "Wyliczenie\r\n"
                                       "Składnik | Kwota\r\n"
                                       "Brutto | 1 000,00\r\n"
                                       "Do wypłaty | 800,00\r\n"
                                       "Podpis\r\nzleceniodawcy\r\n"));
}

TEST(PrintDocument, AlignmentCaptionsAndOutOfRange)
{
    EXPECT_EQ(PrintAlignCaption(paLeft), QStringLiteral("do lewej"));
    EXPECT_EQ(PrintAlignCaption(paRight), QStringLiteral("do prawej"));
    // A cast is the way to get a value outside the enum; the caption must throw for it rather than
    // return some default text.
    EXPECT_THROW(PrintAlignCaption(TPrintAlign(7)), EPrintDocumentError);
    TPrintSection s = TPrintSection::Make(QStringLiteral("X"));
    EXPECT_THROW(s.AddColumn(QStringLiteral("A"), 1, TPrintAlign(-1)), EPrintDocumentError);
    // The alignment is checked before the column is stored, so nothing is left behind.
    EXPECT_TRUE(s.Columns.isEmpty());
}

TEST(PrintFormat, Amounts)
{
    struct Case {
        Currency value;
        const char* expected;
    };
    // The second argument of fromParts counts ten-thousandths: (1234, 5000) is 1234.5000. Rounding
    // to two places can carry into a new thousands group, as 999.9950 becomes 1 000,00. The limit
    // for small negatives lies between 0.0049, which gives "0,00", and 0.0050, which gives
    // "-0,01".
    const Case cases[] = {
        {Currency::fromInt(0), "0,00"},
        {Currency::fromParts(1234, 5000), "1 234,50"},
        {-Currency::fromParts(0, 5000), "-0,50"},
        {Currency::fromInt(1000000), "1 000 000,00"},
        {Currency::fromParts(999, 9950), "1 000,00"}, // half away from zero
        {-Currency::fromParts(0, 50), "-0,01"},
        {-Currency::fromParts(0, 49), "0,00"}, // no "-0,00"
        {Currency::fromParts(123, 4), "123,00"},
        {-Currency::fromParts(12345678, 9000), "-12 345 678,90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatPrintAmount(c.value), QString::fromUtf8(c.expected));
    }
}

TEST(PrintFormat, IntegersDatesAndMonths)
{
    EXPECT_EQ(FormatPrintInteger(0), QStringLiteral("0"));
    EXPECT_EQ(FormatPrintInteger(999), QStringLiteral("999"));
    EXPECT_EQ(FormatPrintInteger(1000), QStringLiteral("1 000"));
    EXPECT_EQ(FormatPrintInteger(1234567), QStringLiteral("1 234 567"));
    EXPECT_EQ(FormatPrintInteger(-1234567), QStringLiteral("-1 234 567"));
    // The smallest qint64 has no positive counterpart in the type, so a formatter that negates the
    // value first would overflow here.
    EXPECT_EQ(FormatPrintInteger(std::numeric_limits<qint64>::min()),
        QStringLiteral("-9 223 372 036 854 775 808"));

    // Day and month are padded to two digits; an invalid date gives an empty string instead of an
    // error.
    EXPECT_EQ(FormatPrintDate(QDate(2025, 3, 7)), QStringLiteral("07.03.2025"));
    EXPECT_EQ(FormatPrintDate(QDate()), QString());
    // The seconds are cut off, not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(FormatPrintDateTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 59))), QStringLiteral("07.03.2025 09:05"));
    EXPECT_EQ(FormatPrintDateTime(QDateTime()), QString());

    struct Case {
        int year, month;
        const char* expected;
    };
    // Months outside 1 to 12 and years below 1 give an empty string. Year 1 is the lowest valid
    // one and is padded to four digits.
    const Case months[] = {{2025, 3, "03.2025"}, {2025, 12, "12.2025"}, {2025, 0, ""}, {2025, 13, ""},
        {0, 5, ""}, {-1, 5, ""}, {1, 1, "01.0001"}};
    for (const Case& c : months) {
        // The expected text is empty in several cases, so the trace shows year and month instead.
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        EXPECT_EQ(FormatPrintMonth(c.year, c.month), QString::fromUtf8(c.expected));
    }
}
