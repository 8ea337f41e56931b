// The Z-3 printout as laid out on paper: its column headings break only
// between words.
#include "documents/uZ3Print.h"
#include "ui/uPrintLayout.h"

#include <QLineF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lays the certificate out on pages, collects the column captions of the document and then
// compares every line of each laid out heading with the words of its caption. A piece of a word
// left alone on a line is not in that list and fails.
TEST(Z3PrintLayout, ColumnHeadingsBreakOnlyBetweenWords)
{
    TZ3Certificate c;
    c.Person.FirstName = QStringLiteral("Anna");
    c.Person.LastName = QStringLiteral("Nowak");
    c.PayerNip = QStringLiteral("5260250274");
    c.ReferenceDate = QDate(2025, 4, 10);
    const TPrintDocument doc = TZ3Print::Document(c);
    ASSERT_EQ(doc.Validate(), QString());
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("z3.pdf")));
    writer.setResolution(600);
    const TPrintPages pages = TPrintLayout::Build(doc, TPrintLayout::DefaultPageLayout(doc.Landscape), writer,
                                                  QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    QStringList headings;
    for (const TPrintSection& s : doc.Sections)
        for (const TPrintColumn& col : s.Columns)
            headings << col.Caption;
    ASSERT_FALSE(headings.isEmpty());
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    int checked = 0;
    for (const TPrintPage& page : pages.Pages)
        for (const TPrintTextItem& item : page.Texts) {
            // Captions are matched by their full text, and shading tells a heading from a body
            // cell that happens to hold the same words.
            if (!item.Shaded || !headings.contains(item.Text))
                continue;
            ++checked;
            const QStringList words = item.Text.split(spaces, Qt::SkipEmptyParts);
            for (const TPrintTextLine& line : item.Lines)
                for (const QString& part : line.Text.split(spaces, Qt::SkipEmptyParts))
                    EXPECT_TRUE(words.contains(part))
                        << "heading \"" << item.Text.toStdString() << "\" broken at \"" << part.toStdString() << '"';
        }
    // Keeps the test from passing with nothing compared: at least as many headings must have been
    // found as there are columns.
    EXPECT_GE(checked, headings.size());
    // To look at it: the pages as a PDF when PELVO_SCREENSHOT_DIR names a folder.
    if (const QString out = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !out.isEmpty()) {
        QPdfWriter pdf(out + QStringLiteral("/z3.pdf"));
        pdf.setResolution(600);
        // The drawing reuses the pages built above, so the writer takes over their page layout and
        // has the same resolution of 600.
        pdf.setPageLayout(pages.PageLayout);
        EXPECT_TRUE(TPrintLayout::Render(pdf, pages));
    }
}
