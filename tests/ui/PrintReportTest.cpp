/*
 * Lays out print documents with TPrintReport and inspects the result in three ways: the prepared
 * pages with their text items and rules, the exported PDF read back through outside tools, and the
 * modal preview driven by a timer. The small builders at the top make sections and documents whose
 * cell texts tell their row and column, so order and completeness can be checked. Prepare comes
 * first in each case, because the page count, the export and the preview work on the pages it
 * made.
 */
#include "tests/common/ExternalTool.h"
#include "platform/uSettingsStore.h"
#include "ui/uPrintReport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTimer>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the nine accented Polish letters in both cases. It is looked for in the PDF as one piece,
// so it must stay short enough to fit on a line.
const QString kPolish = QStringLiteral("Zażółć gęślą jaźń ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ");

// Each cell gets a text of its own, such as w12k3 for row 12 and column 3, so a lost or swapped
// row shows up.
QString Cell(int row, int col) { return QStringLiteral("w%1k%2").arg(row).arg(col); }

// A payroll-like table of the given number of rows; every tenth row bold.
TPrintSection PayrollSection(int rows, int columns = 4)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Lista płac"));
    // The first column has weight 3 and the others 1: with four columns it takes 3 of 6 parts,
    // half the width.
    for (int c = 0; c < columns; ++c)
        s.AddColumn(QStringLiteral("Kolumna %1").arg(c), c == 0 ? 3 : 1, c == 0 ? paLeft : paRight);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(Cell(r, c));
        // Rows 9, 19, 29 and so on are bold, counting from 0.
        s.AddRow(cells, r % 10 == 9);
    }
    // The total row has as many cells as there are columns: the caption, then one sum for each
    // further column.
    QStringList total{QStringLiteral("Razem")};
    for (int c = 1; c < columns; ++c)
        total.append(QStringLiteral("suma%1").arg(c));
    s.AddTotal(total);
    return s;
}

TPrintDocument Doc(const QList<TPrintSection>& sections, bool landscape = false)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Lista płac nr 3/2025"),
        QStringLiteral("Firma Łąka sp. z o.o., NIP 123-456-32-18"), landscape);
    d.Sections = sections;
    return d;
}

double PrintableWidth(const TPrintPages& p)
{
    // Converts the printable width from inches to the units of the item rectangles, so that
    // positions can be checked as shares of the page on any paper.
    return p.PageLayout.paintRect(QPageLayout::Inch).width() * p.Resolution;
}

const TPrintTextItem* FindText(const TPrintPage& page, const QString& text)
{
    // Compares the whole text of an item and returns the first match, or null. The pointer leads
    // into the page, so it is good only as long as those prepared pages exist.
    for (const TPrintTextItem& it : page.Texts)
        if (it.Text == text)
            return &it;
    return nullptr;
}

// Runs an outside tool; a missing or failing tool fails the test.
QString RunTool(const QString& tool, const QStringList& args, bool* ran)
{
    const TestTools::TToolRun run = TestTools::RunTool(tool, args);
    // A fatal assertion cannot be used in a function that returns a value, so the outcome is
    // handed back in ran and the caller stops on it.
    EXPECT_TRUE(run.Ok()) << tool.toStdString() << ": " << run.ErrText().toStdString();
    *ran = run.Ok();
    return run.OutText();
}

} // namespace

TEST(PrintReport, PairsOnlyPageHasHeaderPairsAndFooter)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dane zleceniobiorcy"));
    s.AddPair(QStringLiteral("Nazwisko i imię"), QStringLiteral("Łukasz Żółtowski"));
    s.AddPair(QStringLiteral("PESEL"), QString());
    TPrintReport r;
    r.Prepare(Doc({s}));
    ASSERT_EQ(r.PageCount(), 1);
    const TPrintPages& pages = r.PreparedPages();
    const TPrintPage& page = pages.Pages[0];

    // Nine lines are expected: two of the header, the section title, two captions with their
    // values, and two of the footer. The empty value still takes a line of its own.
    const QStringList lines = r.PreparedText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Lista płac nr 3/2025"));
    EXPECT_EQ(lines[1], QStringLiteral("Firma Łąka sp. z o.o., NIP 123-456-32-18"));
    EXPECT_EQ(lines[2], QStringLiteral("Dane zleceniobiorcy"));
    EXPECT_EQ(lines.mid(3, 4), QStringList({QStringLiteral("Nazwisko i imię"), QStringLiteral("Łukasz Żółtowski"),
                                    QStringLiteral("PESEL"), QString()}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^wydrukowano \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                    .match(lines[7]).hasMatch())
        << lines[7].toStdString();
    EXPECT_EQ(lines[8], QStringLiteral("Strona 1 z 1"));

    // Pairs share the width 35 : 65, without frames.
    const double w = PrintableWidth(pages);
    const TPrintTextItem* caption = FindText(page, QStringLiteral("PESEL"));
    const TPrintTextItem* value = FindText(page, QStringLiteral("Łukasz Żółtowski"));
    // Stops here if an item is missing, since the pointers are read below.
    ASSERT_TRUE(caption && value);
    EXPECT_NEAR(caption->Rect.width() / w, 0.35, 1e-6);
    EXPECT_NEAR(value->Rect.left() / w, 0.35, 1e-6);
    EXPECT_NEAR(value->Rect.width() / w, 0.65, 1e-6);
    EXPECT_FALSE(caption->Frame);
    EXPECT_FALSE(caption->Bold);

    // The title sits in the header, the footer at the bottom of the sheet.
    const double h = pages.PageLayout.paintRect(QPageLayout::Inch).height() * pages.Resolution;
    // Items are stored in drawing order: the header comes first and the footer last, so the ends
    // of the list give the title and the page number.
    EXPECT_TRUE(page.Texts.first().Bold);
    EXPECT_NEAR(page.Texts.last().Rect.bottom(), h, 1e-6);
    EXPECT_EQ(page.Rules.size(), 2); // under the header, above the footer

    // Header: title on the left 40 %, subtitle right-aligned on the other
    // 60 %, both as tall as each other; footer: 70 % and 30 %.
    struct Box {
        int index;
        double left, width;
        TPrintAlign align;
        double pointSize;
    };
    // The footer items are addressed from the end, because their index depends on what the section
    // holds.
    const int n = int(page.Texts.size());
    for (const Box& b : {Box{0, 0, 0.4, paLeft, 10}, Box{1, 0.4, 0.6, paRight, 8}, Box{n - 2, 0, 0.7, paLeft, 7},
             Box{n - 1, 0.7, 0.3, paRight, 7}}) {
        SCOPED_TRACE(b.index);
        const TPrintTextItem& it = page.Texts[b.index];
        EXPECT_NEAR(it.Rect.left() / w, b.left, 1e-6);
        EXPECT_NEAR(it.Rect.width() / w, b.width, 1e-6);
        EXPECT_EQ(it.Align, b.align);
        EXPECT_EQ(it.PointSize, b.pointSize);
    }
    // Both header boxes end at the same height and the rule lies exactly on that edge; the lower
    // rule lies on the top edge of the footer.
    EXPECT_DOUBLE_EQ(page.Texts[0].Rect.bottom(), page.Texts[1].Rect.bottom());
    EXPECT_DOUBLE_EQ(page.Rules.first().y1(), page.Texts[0].Rect.bottom());
    EXPECT_DOUBLE_EQ(page.Rules.last().y1(), page.Texts[n - 1].Rect.top());
}

TEST(PrintReport, EverySectionStartsAPageAndPagesAreNumbered)
{
    TPrintSection a = TPrintSection::Make(QStringLiteral("Pierwsza"));
    a.AddPair(QStringLiteral("A"), QStringLiteral("1"));
    TPrintSection empty; // no title, pairs, table or notes: header and footer only
    TPrintReport r;
    TPrintDocument d = Doc({a, empty});
    d.Footer = QStringLiteral("Pelvo i Płace");
    r.Prepare(d);
    ASSERT_EQ(r.PageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TPrintPage& page = r.PreparedPages().Pages[i];
        EXPECT_EQ(page.Texts[0].Text, d.Title);
        EXPECT_EQ(page.Texts[1].Text, d.Subtitle);
        EXPECT_TRUE(page.Texts[page.Texts.size() - 2].Text.startsWith(QStringLiteral("Pelvo i Płace - wydrukowano 2")));
        // The total in "z 2" can be known only after all the sections are laid out.
        EXPECT_EQ(page.Texts.last().Text, QStringLiteral("Strona %1 z 2").arg(i + 1));
    }
    // Just the two header and two footer texts.
    EXPECT_EQ(r.PreparedPages().Pages[1].Texts.size(), 4);
}

TEST(PrintReport, LongTableRepeatsHeadingsAndKeepsEveryRowInOrder)
{
    const int rows = 150;
    TPrintReport r;
    r.Prepare(Doc({PayrollSection(rows)}));
    const TPrintPages& pages = r.PreparedPages();
    ASSERT_GE(pages.Pages.size(), 3);

    // Runs on across the pages, so a row lost or printed twice at a page break throws off the
    // comparisons after it.
    int nextRow = 0;
    bool totalSeen = false;
    double previousBottom = -1;
    for (int p = 0; p < pages.Pages.size(); ++p) {
        SCOPED_TRACE(p);
        const TPrintPage& page = pages.Pages[p];
        // Header (2 texts), on the first page the section title, then the headings.
        const int first = p == 0 ? 3 : 2;
        // The headings start at index 3 on the first page, after the section title, and at index 2
        // on the others.
        for (int c = 0; c < 4; ++c) {
            const TPrintTextItem& h = page.Texts[first + c];
            EXPECT_EQ(h.Text, QStringLiteral("Kolumna %1").arg(c));
            EXPECT_TRUE(h.Bold && h.Frame && h.Shaded);
            EXPECT_EQ(h.Align, paCenter);
        }
        previousBottom = -1;
        // One step is one row of four cells; the last two items belong to the footer and are left
        // out.
        for (int i = first + 4; i < page.Texts.size() - 2; i += 4) {
            const TPrintTextItem& it = page.Texts[i];
            EXPECT_GE(it.Rect.top(), previousBottom - 1e-6); // rows go down the page
            previousBottom = it.Rect.bottom();
            EXPECT_TRUE(it.Frame);
            if (it.Text == QStringLiteral("Razem")) {
                // The total may come only after all 150 rows have been seen.
                EXPECT_EQ(nextRow, rows);
                EXPECT_TRUE(it.Bold && page.Texts[i + 3].Bold);
                totalSeen = true;
                continue;
            }
            ASSERT_EQ(it.Text, Cell(nextRow, 0));
            EXPECT_EQ(page.Texts[i + 3].Text, Cell(nextRow, 3));
            EXPECT_EQ(page.Texts[i + 3].Align, paRight);
            EXPECT_EQ(it.Bold, nextRow % 10 == 9);
            ++nextRow;
        }
        // Nothing runs into the footer.
        EXPECT_LE(previousBottom, page.Rules.last().y1() + 1e-6);
    }
    EXPECT_EQ(nextRow, rows);
    EXPECT_TRUE(totalSeen);
}

TEST(PrintReport, ColumnWeightsShareThePrintableWidth)
{
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape);
        TPrintSection s = TPrintSection::Make(QString());
        // With weights of 70 and 30 the first cell covers 0.70 of the width and the second starts
        // there, in either orientation.
        s.AddColumn(QStringLiteral("Składnik"), 70, paLeft);
        s.AddColumn(QStringLiteral("Kwota"), 30, paRight);
        // The cell text looks like a placeholder for page numbers and has to be printed unchanged.
        s.AddRow({QStringLiteral("[Page#] i [TotalPages#]"), QStringLiteral("1 234,50")}, false);
        TPrintReport r;
        r.Prepare(Doc({s}, landscape));
        const TPrintPages& pages = r.PreparedPages();
        EXPECT_EQ(pages.PageLayout.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const double w = PrintableWidth(pages);
        const TPrintTextItem* left = FindText(pages.Pages[0], QStringLiteral("[Page#] i [TotalPages#]"));
        const TPrintTextItem* right = FindText(pages.Pages[0], QStringLiteral("1 234,50"));
        ASSERT_TRUE(left && right); // brackets are printed as they are
        EXPECT_NEAR(left->Rect.width() / w, 0.70, 1e-6);
        EXPECT_NEAR(right->Rect.left() / w, 0.70, 1e-6);
        EXPECT_NEAR(right->Rect.right() / w, 1.0, 1e-6);
        // Right alignment: the line ends at the cell's inner edge.
        ASSERT_EQ(right->Lines.size(), 1);
        // Origin is where the line begins, so a short right-aligned amount begins in the right
        // half of its cell, yet before its edge.
        EXPECT_LT(right->Lines[0].Origin.x(), right->Rect.right());
        EXPECT_GT(right->Lines[0].Origin.x(), right->Rect.center().x());
    }
}

TEST(PrintReport, LongCellsWrapAndTheWholeRowGrows)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Uwagi"));
    s.AddColumn(QStringLiteral("Opis"), 1, paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 1, paRight);
    s.AddColumn(QStringLiteral("Nazwa"), 1, paLeft);
    // 0.5 of 3.5 parts is about a seventh of the width, too narrow for the whole sum on one line.
    s.AddColumn(QStringLiteral("Suma"), 0.5, paRight);
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words.append(QStringLiteral("słowo%1").arg(i));
    const QString longText = words.join(u' ');
    // 300 letters without a space, which can be wrapped only inside the word.
    const QString unbroken(300, u'Ż');
    const QString sum = QStringLiteral("Razem 1 234 567,00 zł");
    s.AddRow({longText, QStringLiteral("5,00"), unbroken, sum}, false);
    TPrintReport r;
    r.Prepare(Doc({s}));
    const TPrintPage& page = r.PreparedPages().Pages[0];
    const TPrintTextItem* text = FindText(page, longText);
    const TPrintTextItem* amount = FindText(page, QStringLiteral("5,00"));
    const TPrintTextItem* unbrokenItem = FindText(page, unbroken);
    ASSERT_TRUE(text && amount && unbrokenItem);
    EXPECT_GT(text->Lines.size(), 3);
    EXPECT_GT(unbrokenItem->Lines.size(), 3); // a word wider than the cell is broken
    // The cell with the short amount is as tall as the tallest one, so the frames of a row end
    // level.
    EXPECT_DOUBLE_EQ(amount->Rect.height(), text->Rect.height());
    EXPECT_DOUBLE_EQ(unbrokenItem->Rect.height(), text->Rect.height());
    QStringList joined;
    for (const TPrintTextLine& l : text->Lines) {
        EXPECT_GE(l.Origin.x(), text->Rect.left());
        EXPECT_GT(l.Origin.y(), text->Rect.top());
        EXPECT_LT(l.Origin.y(), text->Rect.bottom());
        joined.append(l.Text);
    }
    // Wrapping at a space drops that space, so joining the lines with one gives back the text. The
    // unbroken word is joined with nothing between its parts.
    EXPECT_EQ(joined.join(u' '), longText);
    QString rebuilt;
    for (const TPrintTextLine& l : unbrokenItem->Lines)
        rebuilt += l.Text;
    EXPECT_EQ(rebuilt, unbroken);

    // An amount that fits on a line is not split at its thousands spaces.
    const TPrintTextItem* sumItem = FindText(page, sum);
    ASSERT_TRUE(sumItem);
    QStringList sumLines;
    for (const TPrintTextLine& l : sumItem->Lines)
        sumLines.append(l.Text);
    EXPECT_GT(sumLines.size(), 1);
    // The break may fall before or after the currency, but the digits must stay together on one
    // line.
    EXPECT_TRUE(sumLines.contains(QStringLiteral("1 234 567,00")) || sumLines.contains(QStringLiteral("1 234 567,00 zł")))
        << sumLines.join(u'|').toStdString();
    EXPECT_EQ(sumLines.join(u' '), sum);
}

TEST(PrintReport, NotesLongerThanAPageContinueOnTheNextPage)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Pismo do komornika"));
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("Linia %1 pisma z zachowanym podziałem wierszy.").arg(i));
    // The line breaks in the notes are kept, so each of the 150 lines has to come out as one
    // printed line.
    s.Notes = lines.join(QStringLiteral("\r\n"));
    TPrintReport r;
    r.Prepare(Doc({s}));
    ASSERT_GE(r.PageCount(), 2);
    QStringList printed;
    for (const TPrintPage& page : r.PreparedPages().Pages)
        for (const TPrintTextItem& it : page.Texts) {
            // Skips the header, the footer and the section title, which do not begin with this
            // word.
            if (!it.Text.startsWith(QStringLiteral("Linia ")))
                continue;
            EXPECT_LE(it.Rect.bottom(), page.Rules.last().y1() + 1e-6);
            for (const TPrintTextLine& l : it.Lines)
                printed.append(l.Text);
        }
    // Compared as whole lists, which covers order, loss, repetition and unwanted wrapping at once.
    EXPECT_EQ(printed, lines);
}

TEST(PrintReport, PageLimitAllowsTwoThousandPages)
{
    // Runs once exactly at the limit, which must pass, and once a page over it, which must fail.
    for (int sections : {TPrintReport::MaxPages, TPrintReport::MaxPages + 1}) {
        SCOPED_TRACE(sections);
        // The %1 in the title checks that messages built with arg take a title as plain text and
        // do not fill it in.
        TPrintDocument d = TPrintDocument::Make(QStringLiteral("Karty czasu pracy %1"), QString(), false);
        // An empty section still takes a page of its own, so the number of sections is the number
        // of pages.
        for (int i = 0; i < sections; ++i)
            AppendPrintSection(d, TPrintSection());
        TPrintReport r;
        if (sections <= TPrintReport::MaxPages) {
            r.Prepare(d);
            EXPECT_EQ(r.PageCount(), sections);
            EXPECT_EQ(r.PreparedPages().Pages.last().Texts.last().Text, QStringLiteral("Strona 2000 z 2000"));
        } else {
            try {
                r.Prepare(d);
                FAIL() << "no error";
            } catch (const EPrintReportError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Wydruk \"Karty czasu pracy %1\" przekracza 2000 stron."));
            }
            // A refused document leaves no pages behind, not even those up to the limit.
            EXPECT_EQ(r.PageCount(), 0);
        }
    }
}

TEST(PrintReport, InvalidDocumentIsRefusedWithTheValidationText)
{
    TPrintReport r;
    // Prepared first, so that the refusal below has earlier pages to clear away.
    r.Prepare(Doc({TPrintSection::Make(QStringLiteral("Poprzedni"))}));
    ASSERT_EQ(r.PageCount(), 1);
    try {
        r.Prepare(TPrintDocument::Make(QStringLiteral("Pusty"), QString(), false));
        FAIL() << "no error";
    } catch (const EPrintDocumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wydruk \"Pusty\" nie ma treści."));
    }
    // The page of the earlier document is gone too, so a later export cannot write the wrong
    // printout; it raises an error.
    EXPECT_EQ(r.PageCount(), 0);
    EXPECT_THROW(r.ExportToPdf(QStringLiteral("/tmp/never.pdf")), EPrintReportError);
}

TEST(PrintReport, PdfHasEmbeddedFontsPolishTextAndRendersPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPrintSection s = PayrollSection(60);
    s.Notes = kPolish;
    TPrintSection second = TPrintSection::Make(kPolish);
    second.AddPair(QStringLiteral("Pracownik"), kPolish);
    TPrintDocument d = Doc({s, second});
    d.Footer = QStringLiteral("Pelvo i Płace");
    TPrintReport r;
    r.Prepare(d);
    const int pages = r.PageCount();
    ASSERT_GE(pages, 3);
    // The space and the Polish letter in the name are meant: the export and the outside tools must
    // cope with them.
    const QString pdf = dir.filePath(QStringLiteral("lista płac.pdf"));
    r.ExportToPdf(pdf);

    bool ran = false;
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ran);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(text.contains(kPolish));
    EXPECT_TRUE(text.contains(QStringLiteral("Firma Łąka sp. z o.o., NIP 123-456-32-18")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona %1 z %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Pelvo i Płace - wydrukowano ")));
    // The second section fills a page of its own without the table, hence one heading less than
    // there are pages.
    EXPECT_EQ(text.count(QStringLiteral("Kolumna 3")), pages - 1); // headings on every page of the table
    // pdftotext ends each page with a form feed.
    EXPECT_EQ(text.count(u'\f'), pages);

    const QString fonts = RunTool(QStringLiteral("pdffonts"), {pdf}, &ran);
    ASSERT_TRUE(ran);
    const QStringList fontLines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2); // after the two heading lines
    ASSERT_FALSE(fontLines.isEmpty());
    for (const QString& line : fontLines) {
        SCOPED_TRACE(line.toStdString());
        // Columns: name type encoding emb sub uni object ID
        const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7);
        // Counted from the end, because a font type can consist of two words. The object ID takes
        // two columns, before it come uni and sub, and emb is the fifth from the end.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")); // emb
    }

    const QString png = dir.filePath(QStringLiteral("strona"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                                            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                            QStringLiteral("-png"), pdf, png},
        &ran);
    ASSERT_TRUE(ran);
    QImage page(png + QStringLiteral("-1.png"));
    // pdftoppm pads the page number to the digits of the page count: -1.png up to nine pages,
    // -01.png from ten.
    if (page.isNull())
        page.load(png + QStringLiteral("-01.png"));
    ASSERT_FALSE(page.isNull());
    // A4 portrait at 40 dpi, with ink on it.
    EXPECT_NEAR(page.width(), 331, 2);
    EXPECT_NEAR(page.height(), 468, 2);
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    // Counts the pixels darker than middle grey, so a blank or nearly blank page fails.
    EXPECT_GT(dark, 500);
}

TEST(PrintReport, DeviceOfAnotherResolutionPrintsTheSameText)
{
    QTemporaryDir dir;
    TPrintSection s = PayrollSection(30);
    s.Notes = kPolish;
    TPrintReport r;
    r.Prepare(Doc({s}));
    const QString reference = dir.filePath(QStringLiteral("a.pdf"));
    r.ExportToPdf(reference);
    const QString other = dir.filePath(QStringLiteral("b.pdf"));
    {
        // The writer lives in a block of its own, because its destructor finishes the file that
        // pdftotext reads later.
        QPdfWriter writer(other);
        // The pages were prepared for another resolution and have to be scaled to 300 dots per
        // inch while drawing.
        writer.setResolution(300);
        writer.setPageLayout(r.PreparedPages().PageLayout);
        ASSERT_TRUE(TPrintLayout::Render(writer, r.PreparedPages()));
    }
    // A page range past the end paints no blank sheet.
    const QString blank = dir.filePath(QStringLiteral("c.pdf"));
    {
        QPdfWriter writer(blank);
        writer.setPageLayout(r.PreparedPages().PageLayout);
        const int count = r.PageCount();
        // With pages 3 and 4 asked of a printout of two, Render draws nothing and returns false.
        EXPECT_FALSE(TPrintLayout::Render(writer, r.PreparedPages(), count + 1, count + 2));
    }
    // Holds for a file that is missing as well as for an empty one, since QFileInfo gives 0 for
    // both.
    EXPECT_FALSE(QFileInfo(blank).size() > 0);

    bool ran = false;
    // With -layout the tool keeps the arrangement on the page, so the comparison covers the places
    // of the texts as well as the words.
    const QString a = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), reference, QStringLiteral("-")}, &ran);
    ASSERT_TRUE(ran);
    const QString b = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), other, QStringLiteral("-")}, &ran);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
}

TEST(PrintReport, PdfExportReplacesAFileAndReportsAFolderThatIsMissing)
{
    QTemporaryDir dir;
    TPrintSection s = TPrintSection::Make(QStringLiteral("A"));
    TPrintReport r;
    r.Prepare(Doc({s}));
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    {
        // The block closes the file with its old content before the export replaces it.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stara treść");
    }
    r.ExportToPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));

    // The folder brak is not created, and the export has to say so instead of making it.
    const QString missing = dir.filePath(QStringLiteral("brak/x.pdf"));
    try {
        r.ExportToPdf(missing);
        FAIL() << "no error";
    } catch (const EPrintReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie zapisano wydruku \"Lista płac nr 3/2025\" do pliku „%1”: folder nie "
                                              "istnieje. Wybierz istniejący folder.")
                                   .arg(QDir::toNativeSeparators(missing)));
    }
}

// Shows the preview (modal) and runs `look` on it once it is up; the preview
// is closed after.
static void WhilePreviewIsOpen(TPrintReport& r, const std::function<void(QPrintPreviewDialog*)>& look)
{
    // ShowPreview does not return until the dialog closes, so the timer, running in the dialog's
    // own event loop, is the way to reach it.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        // The dialog is not up yet; the next tick tries again in 20 ms.
        if (!dialog)
            return;
        // Stopped before the callback, which may handle events itself and would otherwise be
        // entered a second time.
        timer.stop();
        look(dialog);
        // Ends the modal loop and lets ShowPreview return. It runs even if an assertion in the
        // callback fails, as that leaves only the callback.
        dialog->reject();
    });
    timer.start();
    r.ShowPreview();
}

TEST(PrintReport, PreviewShowsThePagesAndLaysThemOutAgainForAnotherOrientation)
{
    TPrintReport r;
    r.Prepare(Doc({PayrollSection(120, 6)}));
    const int portraitPages = r.PageCount();
    // Both start at -1, a count that no preview gives, so a callback that did not run fails the
    // checks.
    int shown = -1, landscapePages = -1;
    bool hasPdfAction = false;
    WhilePreviewIsOpen(r, [&](QPrintPreviewDialog* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(preview);
        // Lays the pages out at once, so that the count read next is up to date.
        preview->updatePreview();
        shown = preview->pageCount();
        for (QAction* a : dialog->findChildren<QAction*>())
            hasPdfAction = hasPdfAction || a->text() == QStringLiteral("Zapisz jako PDF");
        preview->setLandscapeOrientation();
        preview->updatePreview();
        landscapePages = preview->pageCount();
    });
    EXPECT_EQ(shown, portraitPages);
    EXPECT_TRUE(hasPdfAction);
    EXPECT_GT(landscapePages, portraitPages); // fewer rows fit on a landscape sheet
    // The report takes over the pages laid out for the new orientation, and the page numbers in
    // its text follow.
    EXPECT_EQ(r.PageCount(), landscapePages);
    EXPECT_TRUE(r.PreparedText().contains(QStringLiteral("Strona %1 z %1").arg(landscapePages)));
}

TEST(PrintReport, PrintingWithoutAPrinterPrintsNothing)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed; this test would print on it";
    TPrintReport r;
    r.Prepare(Doc({PayrollSection(5)}));
    EXPECT_FALSE(r.Print(false));
}

TEST(PrintReport, RowTallerThanAPageContinuesUnderRepeatedHeadings)
{
    TPrintSection s = TPrintSection::Make(QString());
    s.AddColumn(QStringLiteral("Opis"), 3, paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 1, paRight);
    QStringList lines;
    // One cell of 150 lines is taller than a sheet, so the row itself has to be split; the short
    // rows around it show that the order survives.
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("Potrącenie %1 z tytułu zajęcia komorniczego").arg(i));
    s.AddRow({QStringLiteral("przed"), QStringLiteral("1,00")}, false);
    s.AddRow({lines.join(u'\n'), QStringLiteral("5,00")}, true);
    s.AddRow({QStringLiteral("po"), QStringLiteral("2,00")}, false);
    TPrintReport r;
    r.Prepare(Doc({s}));
    const TPrintPages& pages = r.PreparedPages();
    ASSERT_GE(pages.Pages.size(), 3);

    // The lines of the tall cell are gathered in printed, the other cell texts in order.
    QStringList printed, order;
    for (int p = 0; p < pages.Pages.size(); ++p) {
        SCOPED_TRACE(p);
        const TPrintPage& page = pages.Pages[p];
        // The section has no title, so the headings follow directly on the two header texts.
        EXPECT_EQ(page.Texts[2].Text, QStringLiteral("Opis")); // headings first on every page
        EXPECT_EQ(page.Texts[3].Text, QStringLiteral("Kwota"));
        const double footerTop = page.Rules.last().y1();
        for (int i = 4; i < page.Texts.size() - 2; ++i) {
            const TPrintTextItem& it = page.Texts[i];
            EXPECT_LE(it.Rect.bottom(), footerTop + 1e-6);
            EXPECT_TRUE(it.Frame);
            if (it.Text.startsWith(QStringLiteral("Potrącenie"))) {
                EXPECT_TRUE(it.Bold);
                for (const TPrintTextLine& l : it.Lines) {
                    EXPECT_LE(l.Origin.y(), it.Rect.bottom());
                    printed.append(l.Text);
                }
            } else if (!it.Text.isEmpty()) {
                order.append(it.Text);
            }
        }
    }
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(order, QStringList({QStringLiteral("przed"), QStringLiteral("1,00"), QStringLiteral("5,00"),
                         QStringLiteral("po"), QStringLiteral("2,00")}));
}

TEST(PrintReport, PreviewRefusesOtherPaperThatRunsPastThePageLimit)
{
    // 2000 pages in portrait; the table needs a third sheet in landscape.
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Listy płac %1"), QString(), false);
    // 1998 empty sections give a page each, and the table adds two in portrait: exactly 2000.
    for (int i = 0; i < TPrintReport::MaxPages - 2; ++i)
        AppendPrintSection(d, TPrintSection());
    TPrintSection table = PayrollSection(80);
    // The empty title saves the height of a title line.
    table.Title.clear();
    AppendPrintSection(d, table);
    TPrintReport r;
    r.Prepare(d);
    // The test makes sense only exactly at the limit, so a table that takes another number of
    // pages ends it here.
    ASSERT_EQ(r.PageCount(), TPrintReport::MaxPages);

    QString warning;
    int landscapePages = -1;
    bool switched = false;
    int ticksAfterSwitch = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The warning opens on top of the preview and is then the active modal widget, so it is
        // looked for first. Closing it gives control back to the preview.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warning = box->text();
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
        if (!dialog)
            return;
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(preview);
        if (!switched) {
            // Set before the update, so that a tick arriving while the pages are laid out does not
            // switch the orientation again.
            switched = true;
            preview->setLandscapeOrientation();
            preview->updatePreview();
            landscapePages = preview->pageCount();
            return; // the warning comes up next
        }
        // Closes the preview once the warning was read, or after about a second (50 ticks of 20
        // ms), so a warning that does not come fails the test and does not hang it.
        if (!warning.isEmpty() || ++ticksAfterSwitch > 50) {
            timer.stop();
            dialog->reject();
        }
    });
    timer.start();
    r.ShowPreview();
    EXPECT_EQ(warning, QStringLiteral("Wydruk \"Listy płac %1\" przekracza 2000 stron. Wybierz w podglądzie poprzedni "
                                      "rozmiar papieru lub poprzednie ułożenie strony."));
    // Nothing cut off at the limit was laid out: the pages prepared before are kept.
    EXPECT_EQ(landscapePages, TPrintReport::MaxPages);
    EXPECT_EQ(r.PageCount(), TPrintReport::MaxPages);
    // The paper of the report stays portrait too, matching the pages that were kept.
    EXPECT_EQ(r.PreparedPages().PageLayout.orientation(), QPageLayout::Portrait);
}

// The preview opens over most of the screen with the page at the window's
// width, and its page and zoom boxes are named for a screen reader.
TEST(PrintReport, PreviewOpensLargeAtPageWidth)
{
    TPrintReport r;
    r.Prepare(Doc({PayrollSection(10, 6)}));
    QSize size;
    QRect screen;
    // Starts with a mode other than the expected one, so a preview widget that is not found fails
    // the check.
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    QStringList names;
    WhilePreviewIsOpen(r, [&](QPrintPreviewDialog* dialog) {
        size = dialog->size();
        screen = dialog->screen()->availableGeometry();
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            zoom = preview->zoomMode();
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            names << e->accessibleName();
    });
    // At least eight tenths of the free screen area: for a width of 1920 that is 1536.
    EXPECT_GE(size.width(), screen.width() * 8 / 10);
    EXPECT_GE(size.height(), screen.height() * 8 / 10);
    EXPECT_LE(size.width(), screen.width());
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
    EXPECT_TRUE(names.contains(QStringLiteral("Numer strony"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Powiększenie"))) << names.join(u',').toStdString();
}

// "Zapisz jako PDF" names the file by the document (the person and the
// month where the document gives them), offers the folder last saved in,
// and says where the file went.
TEST(PrintReport, SavedPdfIsNamedByTheDocumentAndTheFolderIsRemembered)
{
    QTemporaryDir dir;
    // The remembered folder is kept in the user settings, so these are moved to a temporary file
    // for the test and the old path is put back at the end.
    const QString settings = Platform::UserSettingsFile();
    Platform::SetUserSettingsFile(dir.filePath(QStringLiteral("ustawienia.ini")));
    TPrintDocument d = Doc({PayrollSection(2, 3)});
    d.FileName = QStringLiteral("Pasek wypłaty - Nowak Anna - 2026-12");
    TPrintReport r;
    r.Prepare(d);
    EXPECT_EQ(QFileInfo(r.SuggestedPdfPath()).fileName(), QStringLiteral("Pasek wypłaty - Nowak Anna - 2026-12.pdf"));
    // Nothing has been saved under these settings yet, so the proposed folder cannot be the
    // temporary one.
    EXPECT_NE(QFileInfo(r.SuggestedPdfPath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QDir(dir.path()).mkpath(QStringLiteral("paski"));
    const QString file = dir.filePath(QStringLiteral("paski/pasek.pdf"));
    // SavePdf returns the sentence shown to the user. Both parts go into one arg call, so a
    // percent sign in the title is not taken as a place to fill.
    EXPECT_EQ(r.SavePdf(file), QStringLiteral("Wydruk „%1” zapisano w pliku %2.").arg(d.Title, QDir::toNativeSeparators(file)));
    EXPECT_TRUE(QFileInfo::exists(file));
    // Another printout, titled only: its title names it, in the folder just used.
    TPrintReport other;
    other.Prepare(Doc({PayrollSection(1, 3)}));
    EXPECT_EQ(QFileInfo(other.SuggestedPdfPath()).absolutePath(), QFileInfo(file).absolutePath());
    // Without a FileName the title is used, and its slash becomes an underscore, as it would
    // otherwise separate folders.
    EXPECT_EQ(QFileInfo(other.SuggestedPdfPath()).fileName(), QStringLiteral("Lista płac nr 3_2025.pdf"));
    Platform::SetUserSettingsFile(settings);
}
