#pragma once
// The block renderer of message bodies: one builder per text (and one more
// per block quote), one pass over the lines.
//
// The syntax: "#" headings (re-levelled so that the text's top level is h2,
// the page title being the only h1), paragraphs joined by spaces (a line
// ending in two spaces or "\" breaks), "-", "*", "+" and numbered list items
// nested by two spaces of indent, "|" tables with an optional delimiter row
// that sets the columns' alignment, ">" quotes, ``` code blocks and ---
// rules. Every character of the body is escaped; only these constructs and
// the inline syntax of TAppMessageText::InlineHtml produce tags.

#include <QList>
#include <QString>
#include <QStringList>

class TMessageHtmlBuilder {
public:
    explicit TMessageHtmlBuilder(const QString& content);
    // Renders all lines once and returns the HTML.
    QString Build();

private:
    void FlushParagraph();
    void CloseLists(qsizetype depth);
    void ListItem(qsizetype indent, const QString& tag, const QString& text);
    static bool IsTableDelimiter(const QString& line);
    static QStringList SplitRow(const QString& line);
    // Each returns the index of the first line after its block.
    qsizetype Table(qsizetype first);
    qsizetype BlockQuote(qsizetype first);
    qsizetype CodeBlock(qsizetype fence);

    QStringList FLines;
    QString FOut;
    QStringList FParagraph;
    QList<bool> FBreakAfter;
    QStringList FLists;  // open lists, outermost first: "ul" or "ol"
    int FTopHeading = 6;
};
