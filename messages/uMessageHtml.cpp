/*
 * Turns a message body in a small Markdown-like syntax into HTML and wraps it in a whole page with
 * title, meta line and style sheet. A builder's constructor normalises the text into lines and
 * finds the highest heading level; Build then walks the lines once, chooses a block kind by how
 * the line starts and appends to one output string. Paragraph lines and open lists are pending
 * state that the next block flushes or closes, paragraph first. Text inside blocks, code blocks
 * excepted, goes through InlineHtml, whose steps depend on their order because finished pieces
 * hide behind placeholders.
 */
#include "messages/uMessageHtml.h"

#include "messages/uAppMessage.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

const QString Fence = QStringLiteral("```");

// Trimming removes every character whose code is 32 or less: spaces, tabs,
// line breaks and the other control characters.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

QString TrimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QString Trim(const QString& s) { return TrimLeft(TrimRight(s)); }

// The patterns of the syntax (PCRE, case-sensitive, ASCII classes: \s does
// not take the no-break space, \w no Polish letter).
QRegularExpression Pattern(const char16_t* text) { return QRegularExpression(QString::fromUtf16(text)); }
const QRegularExpression PlaceholderRe = Pattern(u"\\x01(\\d+)\\x02");
const QRegularExpression EscapedRe = Pattern(u"\\\\([\\\\`*_{}\\[\\]()#+\\-.!|~])");
const QRegularExpression CodeSpanRe = Pattern(u"`([^`]+)`");
const QRegularExpression LinkRe = Pattern(u"\\[([^\\]]+)\\]\\(([^)\\s]+)\\)");
const QRegularExpression BareLinkRe = Pattern(u"(https?://[^\\s<\\x01]+[^\\s<.,;:!?)\\x01])");
const QRegularExpression StrongRe = Pattern(u"\\*\\*(?=\\S)(.+?)(?<=\\S)\\*\\*");
// An asterisk preceded by a word character or another asterisk cannot open italics, and one
// followed by such a character cannot close them, so "2*3*4" stays as typed.
const QRegularExpression EmphasisRe = Pattern(u"(?<![\\w*])\\*(?=\\S)(.+?)(?<=\\S)\\*(?![\\w*])");
const QRegularExpression TopHeadingRe = Pattern(u"^(#{1,6})\\s");
const QRegularExpression HeadingRe = Pattern(u"^(#{1,6})\\s+(.*?)\\s*#*$");
const QRegularExpression RuleRe = Pattern(u"^(-{3,}|\\*{3,}|_{3,})$");
const QRegularExpression ListItemRe = Pattern(u"^(\\s*)([-*+]|\\d{1,3}[.)])\\s+(.*)$");
const QRegularExpression DelimiterRowRe = Pattern(u"^\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?$");
// Digits may be grouped by dots, blanks or no-break spaces, with a comma before the decimals: "1
// 234,50 zł" and "-5%" match, "1,234.50" does not.
const QRegularExpression NumberCellRe = Pattern(u"^[-+]?\\d[\\d\\s\\xA0.]*(,\\d+)?\\s*(zł|PLN|%)?$");

// Every non-overlapping match of the text as it stood before the step, left
// to right, replaced by what `replace` makes of it.
QString ReplaceEach(const QString& text, const QRegularExpression& re,
                    const std::function<QString(const QRegularExpressionMatch&)>& replace)
{
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Pieces that later inline steps must not touch stand in the text as the
// character 1, the piece's index and the character 2.
class TPlaceholders {
public:
    QString Add(const QString& piece)
    {
        // The index is the position in FPieces, so pieces are only appended. A piece can hold only
        // markers of lower index, which is what ends the recursion in Restore.
        FPieces.append(piece);
        return QChar(1) + QString::number(FPieces.size() - 1) + QChar(2);
    }
    // A piece may hold placeholders of earlier pieces (a code span inside a
    // link's label); they are restored too, so none is left.
    QString Restore(const QString& text) const
    {
        return ReplaceEach(text, PlaceholderRe, [this](const QRegularExpressionMatch& m) {
            bool ok = false;
            const int index = m.captured(1).toInt(&ok);
            return ok && index >= 0 && index < FPieces.size() ? Restore(FPieces[index]) : QString();
        });
    }

private:
    QStringList FPieces;
};

QString LinkTag(const QString& href, const QString& label)
{
    return QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + label + QStringLiteral("</a>");
}

const QString StyleSheet = QStringLiteral(
    "body{font-family:\"Segoe UI\",Arial,sans-serif;font-size:10pt;color:#202020;background:#ffffff;"
    "margin:14px 20px;line-height:1.45}h1{font-size:15pt;color:#1a5fa8;margin:0 0 2px 0;font-weight:600}"
    ".meta{color:#707070;font-size:9pt;margin:0 0 14px 0}h2{font-size:12.5pt;color:#1a5fa8;margin:18px 0 6px 0;"
    "font-weight:600}h3{font-size:11pt;margin:14px 0 4px 0;font-weight:600}h4,h5,h6{font-size:10pt;"
    "margin:12px 0 4px 0;font-weight:600}p{margin:6px 0}ul,ol{margin:4px 0 6px 0;padding-left:24px}"
    "li{margin:2px 0}table{border-collapse:collapse;margin:8px 0}th,td{border:1px solid #c8c8c8;"
    "padding:4px 8px;vertical-align:top}th{background:#eef3f9;text-align:left}td.num{text-align:right;"
    "white-space:nowrap}blockquote{margin:8px 0;padding:4px 12px;border-left:4px solid #e0a800;"
    "background:#fff8e1}code{font-family:Consolas,monospace;background:#f2f2f2;padding:0 3px}"
    "pre{font-family:Consolas,monospace;background:#f6f6f6;padding:8px;white-space:pre-wrap}"
    "hr{border:0;border-top:1px solid #d0d0d0;margin:12px 0}a{color:#1a5fa8}");

}  // namespace

// ------------------------------------------------------------------ inline

QString TAppMessageText::InlineHtml(const QString& line)
{
    // Characters 1 and 2 mark placeholders. They are taken out first so that a body holding them
    // cannot form a marker that Restore would replace with another piece.
    QString text = line;
    text.remove(QChar(1));
    text.remove(QChar(2));
    // Escaping comes before any tag is added, since afterwards it would turn the tags made here
    // into text. The patterns below therefore work on escaped text, and their captures go into
    // tags without a second escape.
    text = Escape(text);
    TPlaceholders pieces;

    // A backslash before punctuation keeps the character literal.
    text = ReplaceEach(text, EscapedRe,
                       [&](const QRegularExpressionMatch& m) { return pieces.Add(m.captured(1)); });
    // The whole span becomes a piece, so asterisks, brackets and addresses inside code are not
    // read as syntax by the steps below.
    text = ReplaceEach(text, CodeSpanRe, [&](const QRegularExpressionMatch& m) {
        return pieces.Add(QStringLiteral("<code>") + m.captured(1) + QStringLiteral("</code>"));
    });
    // A link to an address of another scheme keeps only its label, still open
    // to bold and italic.
    text = ReplaceEach(text, LinkRe, [&](const QRegularExpressionMatch& m) {
        // Hiding the finished tag keeps the next step from linking the address in its href again.
        // The label is hidden with it, so bold marks inside the label stay literal, while bold
        // marks around the whole link still work.
        return IsSafeLink(m.captured(2)) ? pieces.Add(LinkTag(m.captured(2), m.captured(1))) : m.captured(1);
    });
    // Bare addresses; punctuation that ends a sentence and a closing
    // parenthesis stay outside the link.
    text = ReplaceEach(text, BareLinkRe,
                       [&](const QRegularExpressionMatch& m) { return pieces.Add(LinkTag(m.captured(1), m.captured(1))); });
    // Bold goes before italic: on "**a**" the italic pattern alone would match from the first
    // asterisk to the last and leave the inner pair as text.
    text.replace(StrongRe, QStringLiteral("<strong>\\1</strong>"));
    text.replace(EmphasisRe, QStringLiteral("<em>\\1</em>"));
    return pieces.Restore(text);
}

QString TAppMessageText::ToHtml(const QString& content)
{
    TMessageHtmlBuilder builder(content);
    return builder.Build();
}

QString TAppMessageText::Page(const QString& title, const QString& meta, const QString& content)
{
    QString page = QStringLiteral("<!DOCTYPE html><html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>");
    page += Escape(title) + QStringLiteral("</title><style>") + StyleSheet + QStringLiteral("</style></head><body>");
    if (!title.isEmpty())
        page += QStringLiteral("<h1>") + Escape(title) + QStringLiteral("</h1>");
    if (!meta.isEmpty())
        page += QStringLiteral("<div class=\"meta\">") + Escape(meta) + QStringLiteral("</div>");
    page += ToHtml(content) + QStringLiteral("</body></html>");
    return page;
}

// ------------------------------------------------------------------ blocks

TMessageHtmlBuilder::TMessageHtmlBuilder(const QString& content)
{
    QString text = content;
    // Pairs are replaced before single carriage returns; the other way round each CR LF would
    // become two line breaks, and the empty line between them would split paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\t', QStringLiteral("    "));
    FLines = text.split(u'\n', Qt::KeepEmptyParts);

    // Headings inside code blocks do not count.
    bool inFence = false;
    for (const QString& line : std::as_const(FLines)) {
        const QString trimmed = Trim(line);
        if (trimmed.startsWith(Fence)) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        // The scan runs ahead of rendering because even the first heading's level depends on the
        // smallest one in the text. With "##" as the smallest, "##" becomes h2 and "####" h4; with
        // "#" as the smallest, six hashes would give 7 and are held at h6.
        const QRegularExpressionMatch m = TopHeadingRe.match(trimmed);
        if (m.hasMatch())
            FTopHeading = std::min(FTopHeading, int(m.capturedLength(1)));
    }
}

QString TMessageHtmlBuilder::Build()
{
    qsizetype i = 0;
    while (i < FLines.size()) {
        const QString& line = FLines[i];
        const QString right = TrimRight(line);
        const QString trimmed = TrimLeft(right);
        const qsizetype indent = right.size() - trimmed.size();

        if (trimmed.isEmpty()) {
            // Open lists stay open across a blank line.
            FlushParagraph();
            ++i;
            continue;
        }
        if (trimmed.startsWith(Fence)) {
            FlushParagraph();
            CloseLists(0);
            i = CodeBlock(i);
            continue;
        }
        if (const auto m = HeadingRe.match(trimmed); m.hasMatch()) {
            FlushParagraph();
            CloseLists(0);
            // The page title is the only h1: the text's top level becomes h2.
            const int level = std::min(6, int(m.capturedLength(1)) - FTopHeading + 2);
            FOut += QStringLiteral("<h%1>").arg(level) + TAppMessageText::InlineHtml(m.captured(2))
                    + QStringLiteral("</h%1>\n").arg(level);
            ++i;
            continue;
        }
        if (RuleRe.match(trimmed).hasMatch()) {
            FlushParagraph();
            CloseLists(0);
            FOut += QStringLiteral("<hr>\n");
            ++i;
            continue;
        }
        if (trimmed.startsWith(u'|')) {
            FlushParagraph();
            CloseLists(0);
            i = Table(i);
            continue;
        }
        if (trimmed.startsWith(u'>')) {
            FlushParagraph();
            CloseLists(0);
            i = BlockQuote(i);
            continue;
        }
        if (const auto m = ListItemRe.match(right); m.hasMatch()) {
            FlushParagraph();
            const QChar bullet = m.captured(2).at(0);
            const bool unordered = bullet == u'-' || bullet == u'*' || bullet == u'+';
            ListItem(m.capturedLength(1), unordered ? QStringLiteral("ul") : QStringLiteral("ol"), m.captured(3));
            ++i;
            continue;
        }
        // This holds after a blank line too, since that leaves lists open. A single space of
        // indent is enough; a line without any falls through, closes the lists and begins a
        // paragraph.
        if (!FLists.isEmpty() && indent > 0 && FParagraph.isEmpty()) {
            // An indented line continues the last list item.
            FOut += u' ' + TAppMessageText::InlineHtml(trimmed);
            ++i;
            continue;
        }
        CloseLists(0);
        QString text = trimmed;
        // The two spaces are looked for on the untrimmed line, as they are gone from text. The
        // backslash is looked for on text, so blanks after it do not matter.
        const bool hardBreak = line.endsWith(QStringLiteral("  ")) || text.endsWith(u'\\');
        if (text.endsWith(u'\\'))
            text = TrimRight(text.chopped(1));
        FParagraph.append(text);
        FBreakAfter.append(hardBreak);
        ++i;
    }
    FlushParagraph();
    CloseLists(0);
    return FOut;
}

void TMessageHtmlBuilder::FlushParagraph()
{
    if (FParagraph.isEmpty())
        return;
    FOut += QStringLiteral("<p>");
    for (qsizetype i = 0; i < FParagraph.size(); ++i) {
        FOut += TAppMessageText::InlineHtml(FParagraph[i]);
        if (i + 1 < FParagraph.size())
            FOut += FBreakAfter[i] ? QStringLiteral("<br>") : QStringLiteral(" ");
    }
    FOut += QStringLiteral("</p>\n");
    FParagraph.clear();
    FBreakAfter.clear();
}

void TMessageHtmlBuilder::CloseLists(qsizetype depth)
{
    // Lists close innermost first, and each closes its own open item: the li stays open after its
    // text so that continuation lines and nested lists can go inside it.
    while (FLists.size() > depth) {
        FOut += QStringLiteral("</li></") + FLists.last() + QStringLiteral(">\n");
        FLists.removeLast();
    }
}

void TMessageHtmlBuilder::ListItem(qsizetype indent, const QString& tag, const QString& text)
{
    // Two spaces of indent make one level, and an item opens at most one new
    // level at a time.
    const qsizetype level = std::min(indent / 2, FLists.size());
    // Closes whatever lies deeper than this item. With two lists open and an indent of 0, level is
    // 0 and one list closes; an indent of 4 with one list open gives min(2, 1) = 1 and opens a
    // single new level.
    CloseLists(level + 1);
    // A change between ul and ol on the same level ends the old list, and the last branch below
    // then opens the new one.
    if (FLists.size() == level + 1 && FLists[level] != tag)
        CloseLists(level);
    if (FLists.size() == level + 1) {
        FOut += QStringLiteral("</li>\n<li>");
    } else {
        // A nested list opens inside the parent's still open item.
        FOut += u'<' + tag + QStringLiteral(">\n<li>");
        FLists.append(tag);
    }
    FOut += TAppMessageText::InlineHtml(text);
}

qsizetype TMessageHtmlBuilder::CodeBlock(qsizetype fence)
{
    FOut += QStringLiteral("<pre>");
    qsizetype i = fence + 1;
    while (i < FLines.size() && !TrimLeft(FLines[i]).startsWith(Fence)) {
        // Lines keep their indent and bypass InlineHtml, so nothing in code is read as syntax.
        // Whatever follows the opening fence on its own line is not written out.
        FOut += TAppMessageText::Escape(FLines[i]) + u'\n';
        ++i;
    }
    FOut += QStringLiteral("</pre>\n");
    // An unclosed fence runs to the end of the text.
    return i < FLines.size() ? i + 1 : i;
}

qsizetype TMessageHtmlBuilder::BlockQuote(qsizetype first)
{
    QString inner;
    qsizetype i = first;
    while (i < FLines.size()) {
        QString line = TrimLeft(FLines[i]);
        if (!line.startsWith(u'>'))
            break;
        // One marker and at most one space go, so deeper indent survives for lists inside the
        // quote. Each nesting takes one ">" from every line, which bounds the recursion by the
        // number of markers.
        line.remove(0, 1);
        if (line.startsWith(u' '))
            line.remove(0, 1);
        inner += line + u'\n';
        ++i;
    }
    // Quotes hold any block, nested quotes (">>") included.
    TMessageHtmlBuilder nested(inner);
    FOut += QStringLiteral("<blockquote>") + nested.Build() + QStringLiteral("</blockquote>\n");
    return i;
}

bool TMessageHtmlBuilder::IsTableDelimiter(const QString& line)
{
    return DelimiterRowRe.match(Trim(line)).hasMatch();
}

QStringList TMessageHtmlBuilder::SplitRow(const QString& line)
{
    QString row = Trim(line);
    // An escaped bar is parked as character 3 while the row is split, then comes back as a plain
    // bar: "| a\|b | c |" gives the cells "a|b" and "c". This also keeps a final "\|" from being
    // taken for the closing bar.
    row.replace(QStringLiteral("\\|"), QString(QChar(3)));
    if (row.startsWith(u'|'))
        row.remove(0, 1);
    if (row.endsWith(u'|'))
        row.chop(1);
    QStringList cells = row.split(u'|', Qt::KeepEmptyParts);
    for (QString& cell : cells)
        cell = Trim(cell.replace(QChar(3), u'|'));
    return cells;
}

qsizetype TMessageHtmlBuilder::Table(qsizetype first)
{
    QStringList rows;
    qsizetype i = first;
    while (i < FLines.size() && TrimLeft(FLines[i]).startsWith(u'|'))
        rows.append(FLines[i++]);

    // A delimiter row counts only in second place; elsewhere it is an ordinary row of dashes.
    // Without one, all rows go to the body and no thead is written.
    const bool hasHeader = rows.size() >= 2 && IsTableDelimiter(rows[1]);
    QStringList aligns;
    if (hasHeader) {
        for (const QString& cell : SplitRow(rows[1])) {
            const bool left = cell.startsWith(u':'), right = cell.endsWith(u':');
            // A cell ":---:" centres its column, "---:" aligns right and ":---" left; bare dashes
            // leave an empty string, which hands the column to the number test below.
            aligns.append(left && right ? QStringLiteral("center")
                          : right       ? QStringLiteral("right")
                          : left        ? QStringLiteral("left")
                                        : QString());
        }
    }
    const auto cellHtml = [&](const QString& tag, qsizetype column, const QString& text) {
        QString attribute;
        // An explicit alignment wins over the number class. Rows may have more cells than the
        // delimiter row, hence the bound check. The number test sees the cell before inline
        // rendering, so "**5**" does not count as a number.
        if (column < aligns.size() && !aligns[column].isEmpty())
            attribute = QStringLiteral(" style=\"text-align:") + aligns[column] + u'"';
        else if (tag == u"td"
                 && NumberCellRe.match(text).hasMatch())
            attribute = QStringLiteral(" class=\"num\"");
        return u'<' + tag + attribute + u'>' + TAppMessageText::InlineHtml(text) + QStringLiteral("</") + tag + u'>';
    };

    FOut += QStringLiteral("<table>\n");
    qsizetype body = 0;
    if (hasHeader) {
        FOut += QStringLiteral("<thead><tr>");
        const QStringList cells = SplitRow(rows[0]);
        for (qsizetype c = 0; c < cells.size(); ++c)
            FOut += cellHtml(QStringLiteral("th"), c, cells[c]);
        FOut += QStringLiteral("</tr></thead>\n");
        body = 2;
    }
    FOut += QStringLiteral("<tbody>\n");
    for (qsizetype r = body; r < rows.size(); ++r) {
        FOut += QStringLiteral("<tr>");
        const QStringList cells = SplitRow(rows[r]);
        for (qsizetype c = 0; c < cells.size(); ++c)
            FOut += cellHtml(QStringLiteral("td"), c, cells[c]);
        FOut += QStringLiteral("</tr>\n");
    }
    FOut += QStringLiteral("</tbody></table>\n");
    return i;
}
