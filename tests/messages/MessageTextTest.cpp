// Message bodies as HTML: nothing of the body becomes a tag of its own, only
// http, https and mailto links are made, headings are re-levelled under the
// page title, lists nest by indent, tables take their alignment from the
// delimiter row; and the search form of texts and queries.
#include "tests/common/ExternalTool.h"
#include "messages/uAppMessage.h"
#include "messages/uMessageHtml.h"
#include "tests/messages/MessageTestSupport.h"

#include <QFile>

// Checks how message text becomes HTML, from the smallest step to the whole page, and how text is
// folded for search. Escaping and the link check come first, then inline markup, blocks and the
// complete page, each building on the steps before it. Most tests run a table of inputs and
// compare the exact output, so a changed line break or attribute fails too. The last test gives a
// page using many constructs at once to an external HTML parser.
TEST(MessageTextTest, EscapeAndSafeLinks)
{
    // An entity already in the text is escaped again, so the reader sees exactly what was typed.
    // The apostrophe stays as it is, which means attributes built from this output must use double
    // quotes.
    EXPECT_EQ(TAppMessageText::Escape(QStringLiteral("a & b <c> \"d\" 'e' &amp;")),
              QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; 'e' &amp;amp;"));
    // The scheme is compared without regard to case but must stand at the very start, so a leading
    // blank is refused. The web schemes need their two slashes; mailto needs just the colon.
    const struct {
        const char* url;
        bool safe;
    } links[] = {
        {"http://qir.pl", true},   {"https://qir.pl/a", true}, {"HTTPS://QIR.PL", true},
        {"mailto:biuro@qir.pl", true}, {"MailTo:x@y.pl", true}, {"ftp://qir.pl", false},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {" https://qir.pl", false},
        {"//qir.pl", false},       {"https:qir.pl", false},
    };
    for (const auto& l : links)
        EXPECT_EQ(TAppMessageText::IsSafeLink(QString::fromUtf8(l.url)), l.safe) << l.url;
}

TEST(MessageTextTest, SearchFormFoldsCaseAndAccentsAndQueriesLoseTheirWildcards)
{
    // Ł has no Unicode decomposition, so removing combining marks after decomposing would leave it
    // in place; it needs a mapping of its own.
    EXPECT_EQ(TAppMessageText::Normalize(QStringLiteral("ŁÓDŹ Żółć Gęś ÄÖÜ Čeština Říjen Ôsmy ë")),
              QStringLiteral("lodz zolc ges aou cestina rijen osmy e"));
    // Percent, underscore and square brackets separate words just as blanks, tabs and line ends
    // do, so "100%_ZŁ" becomes 100 and zl. The comma is kept because the stored search text keeps
    // it as well.
    EXPECT_EQ(TAppMessageText::SearchWords(QStringLiteral("  Płace, 100%_ZŁ [x]\tNOWE\r\nstawki ")),
              (QStringList{QStringLiteral("place,"), QStringLiteral("100"), QStringLiteral("zl"), QStringLiteral("x"),
                           QStringLiteral("nowe"), QStringLiteral("stawki")}));
    EXPECT_TRUE(TAppMessageText::SearchWords(QStringLiteral("% _ [ ]")).isEmpty());
    TAppMessage m;
    m.Title = QStringLiteral("Składki ZUS");
    m.Category = QStringLiteral("Komunikat");
    m.Content = QStringLiteral("Nowe STAWKI");
    // Joined in the order title, category, body with one blank between them, so a word at the end
    // of one field cannot run into the next.
    EXPECT_EQ(TAppMessageText::SearchText(m), QStringLiteral("skladki zus komunikat nowe stawki"));
}

TEST(MessageTextTest, InlineSyntax)
{
    // A link target ends at the first closing bracket, which is why the javascript case leaves one
    // bracket behind as text. A refused link keeps its label, with the markup inside it. Bare
    // addresses become links only in lower case, whereas a bracketed link accepts any case. Stars
    // between digits or beside blanks and underscores inside words stay literal.
    const struct {
        // The control-character case is split into several literals because a hex escape takes in
        // every hex digit after it: \x01 followed directly by 0 would be read as one longer
        // escape. The expected result loses the control characters and keeps the digit.
        const char* in;
        const char* out;
    } cases[] = {
        {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
        {"[strona](ftp://qir.pl/a)", "strona"},
        {"[**strona**](ftp://qir.pl/a)", "<strong>strona</strong>"},
        {"[strona](HTTPS://qir.pl)", "<a href=\"HTTPS://qir.pl\">strona</a>"},
        {"[x](javascript:alert(1))", "x)"},
        {"[napisz](mailto:biuro@qir.pl)", "<a href=\"mailto:biuro@qir.pl\">napisz</a>"},
        {"Zobacz https://qir.pl/a.", "Zobacz <a href=\"https://qir.pl/a\">https://qir.pl/a</a>."},
        {"(https://qir.pl/a), dalej", "(<a href=\"https://qir.pl/a\">https://qir.pl/a</a>), dalej"},
        {"https://qir.pl/?a=1&b=\"2\"", "<a href=\"https://qir.pl/?a=1&amp;b=&quot;2&quot\">https://qir.pl/?a=1&amp;b=&quot;2&quot</a>;"},
        {"HTTPS://qir.pl nie jest linkiem", "HTTPS://qir.pl nie jest linkiem"},
        {"\\*nie\\* kursywa", "*nie* kursywa"},
        {"plik_nazwa_x i \\_", "plik_nazwa_x i _"},
        {"**gruba** i *pochyła*", "<strong>gruba</strong> i <em>pochyła</em>"},
        {"2*3*4 i * nie *", "2*3*4 i * nie *"},
        {"`<b>` i `**x**`", "<code>&lt;b&gt;</code> i <code>**x**</code>"},
        {"[kod `x` tu](https://a.pl/\\_b)", "<a href=\"https://a.pl/_b\">kod <code>x</code> tu</a>"},
        {"a\x01" "0\x02" "b\x02", "a0b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAppMessageText::InlineHtml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MessageTextTest, Blocks)
{
    // The highest heading found becomes h2 and the others move by the same distance: ### and ####
    // give h2 and h3. With # on top, ###### would be level 7 and is cut to 6. Lines inside a fence
    // are not counted, or the # there would push the real ## heading down to h3.
    const struct {
        const char* name;
        // In tables, a first row is a header only if a delimiter row follows. Cells that look like
        // amounts or percentages get the num class, but an alignment from the delimiter row takes
        // its place, so of 10, 20, 30 and 40 just the last has the class. A short row is not
        // filled up with empty cells.
        const char* in;
        // A nested list stands inside its parent's li, so that li is closed after the inner list
        // ends.
        const char* out;
    } cases[] = {
        {"top heading ###", "### A\n#### B ##\n", "<h2>A</h2>\n<h3>B</h3>\n"},
        {"only #", "# A", "<h2>A</h2>\n"},
        {"level above 6 is cut", "# A\n###### F", "<h2>A</h2>\n<h6>F</h6>\n"},
        {"no space, no heading", "#tag", "<p>#tag</p>\n"},
        {"headings in fences do not count", "```\n# kod\n```\n## Tytuł", "<pre># kod\n</pre>\n<h2>Tytuł</h2>\n"},
        {"unclosed fence", "a\n```sql\n<b>\n  # x", "<p>a</p>\n<pre>&lt;b&gt;\n  # x\n</pre>\n"},
        {"paragraph lines join", "jeden\ndwa", "<p>jeden dwa</p>\n"},
        {"two spaces break", "jeden  \ndwa", "<p>jeden<br>dwa</p>\n"},
        {"backslash breaks", "jeden \\\ndwa", "<p>jeden<br>dwa</p>\n"},
        {"CR LF and tabs", "a\r\n\tb\rc", "<p>a b c</p>\n"},
        {"nested list", "- a\n  - b\n- c", "<ul>\n<li>a<ul>\n<li>b</li></ul>\n</li>\n<li>c</li></ul>\n"},
        {"tab indent nests", "* a\n\t+ b", "<ul>\n<li>a<ul>\n<li>b</li></ul>\n</li></ul>\n"},
        {"bullet then numbered", "- a\n1. b\n2) c", "<ul>\n<li>a</li></ul>\n<ol>\n<li>b</li>\n<li>c</li></ol>\n"},
        {"blank line keeps the list", "- a\n\n- b", "<ul>\n<li>a</li>\n<li>b</li></ul>\n"},
        {"text after a list closes it", "- a\ntekst", "<ul>\n<li>a</li></ul>\n<p>tekst</p>\n"},
        {"indented line continues the item", "- a\n  dalej", "<ul>\n<li>a dalej</li></ul>\n"},
        {"rule", "a\n---\nb\n***", "<p>a</p>\n<hr>\n<p>b</p>\n<hr>\n"},
        {"script", "<script>alert(1)</script>", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n"},
        {"table without header",
         "| Kwota | 1 234,56 zł |\n| Stawka | 9,76% |\n| Opis | x |\n| Suma | -1\xc2\xa0" "000 PLN |",
         "<table>\n<tbody>\n<tr><td>Kwota</td><td class=\"num\">1 234,56 zł</td></tr>\n"
         "<tr><td>Stawka</td><td class=\"num\">9,76%</td></tr>\n<tr><td>Opis</td><td>x</td></tr>\n"
         "<tr><td>Suma</td><td class=\"num\">-1\xc2\xa0" "000 PLN</td></tr>\n</tbody></table>\n"},
        {"table with alignment",
         "| A | B | C | D |\n| :--- | ---: | :---: | --- |\n| 10 | 20 | 30 | 40 |\n| x |",
         "<table>\n<thead><tr><th style=\"text-align:left\">A</th><th style=\"text-align:right\">B</th>"
         "<th style=\"text-align:center\">C</th><th>D</th></tr></thead>\n<tbody>\n"
         "<tr><td style=\"text-align:left\">10</td><td style=\"text-align:right\">20</td>"
         "<td style=\"text-align:center\">30</td><td class=\"num\">40</td></tr>\n"
         "<tr><td style=\"text-align:left\">x</td></tr>\n</tbody></table>\n"},
        {"escaped bar in a cell", "| a \\| b | c |", "<table>\n<tbody>\n<tr><td>a | b</td><td>c</td></tr>\n</tbody></table>\n"},
        {"nested quotes",
         "> **Uwaga**\n> > zagnieżdżone\n\npo",
         "<blockquote><p><strong>Uwaga</strong></p>\n<blockquote><p>zagnieżdżone</p>\n</blockquote>\n"
         "</blockquote>\n<p>po</p>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAppMessageText::ToHtml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.name;
}

TEST(MessageTextTest, PageHasTitleAndMetaOnlyWhenGiven)
{
    // Without title and meta line the title element remains but is empty, and the body has no
    // content at all.
    const QString empty = TAppMessageText::Page(QString(), QString(), QString());
    EXPECT_TRUE(empty.startsWith(QStringLiteral(
        "<!DOCTYPE html><html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"><meta "
        "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title></title><style>body{")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("a{color:#1a5fa8}</style></head><body></body></html>")));
    EXPECT_FALSE(empty.contains(QStringLiteral("<h1>")));
    EXPECT_FALSE(empty.contains(QStringLiteral("class=\"meta\"")));

    const QString page = TAppMessageText::Page(QStringLiteral("Płace & <ZUS>"), QStringLiteral("1.03.2024  ·  Poradnik"),
                                               QStringLiteral("Treść"));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Płace &amp; &lt;ZUS&gt;</title>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("<body><h1>Płace &amp; &lt;ZUS&gt;</h1><div class=\"meta\">1.03.2024  ·  "
                                             "Poradnik</div><p>Treść</p>\n</body></html>")));
    // This rule gives effect to the num class that table cells receive; renaming one without the
    // other would lose the right alignment.
    EXPECT_TRUE(page.contains(QStringLiteral("td.num{text-align:right;white-space:nowrap}")));
}

TEST(MessageTextTest, APageOfEveryConstructIsWellFormedHtml)
{
    const QString body = QStringLiteral(
        "# Zmiany od stycznia\n\nWstęp z **pogrubieniem**, *kursywą*, `kodem` i [linkiem](https://qir.pl).\n"
        "## Lista\n- jeden\n  - zagnieżdżony\n    1. numer\n- dwa\n\n"
        "| Składnik | Kwota |\n|---|---:|\n| Podstawa | 4 242,00 zł |\n\n"
        "> Uwaga: <script>alert(1)</script>\n> - w cytacie\n\n```\nif (a < b) {}\n```\n---\nKoniec  \nlinia");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("strona.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TAppMessageText::Page(QStringLiteral("Tytuł"), QStringLiteral("meta"), body).toUtf8());
    // Closing writes out buffered data, so the tool started below reads the complete page.
    file.close();
    QProcess xmllint;
    // Error output is merged into standard output, so the check that nothing was printed also
    // catches a warning that leaves the exit code at 0.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    TestTools::RequireTool(QStringLiteral("xmllint"));
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), file.fileName()});
    ASSERT_TRUE(xmllint.waitForFinished(-1)) << xmllint.errorString().toStdString();
    // The HTML parser reports every tag that is closed in the wrong place.
    EXPECT_EQ(xmllint.exitCode(), 0);
    EXPECT_EQ(xmllint.readAll().toStdString(), std::string());
}
