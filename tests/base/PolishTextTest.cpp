/*
 * Pins three text helpers: folding for search, the full stop that ends a message, and the noun
 * form that goes with a number. Folding is compared with Qt itself, the other two with tables of
 * expected texts.
 */
#include "base/uPolishText.h"

#include <gtest/gtest.h>

namespace {

// A search folds every cell of a list once; the quick folding must give what
// Qt's does, character for character, in the whole basic plane and beyond.
TEST(PolishText, FoldForSearchIsQtsCaseFolding)
{
    QString all;
    // Surrogates are not characters alone, so 65536 - 2048 = 63488 are folded here; a valid pair
    // and a lone half follow below.
    for (char32_t c = 0; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c))
            all.append(QChar(char16_t(c)));
    EXPECT_EQ(FoldForSearch(all), all.toCaseFolded());
    for (const QString& text : {QStringLiteral("ŁÓDŹ, Zażółć GĘŚLĄ jaźń"), QString(), QString::fromUtf16(u"\U00010400 DESERET"),
                                QString(QChar(0xD800)) + QStringLiteral("AB"), QStringLiteral("Straße ǅ µ")})
        EXPECT_EQ(FoldForSearch(text), text.toCaseFolded()) << text.toStdString();
}

}  // namespace

// Trailing spaces are dropped, "…" counts as an ending, and an empty text stays empty.
TEST(PolishText, EndSentenceAddsAFullStopOnlyWhenTheTextHasNone)
{
    struct Case { const char16_t* text; const char16_t* expected; };
    const Case cases[] = {
        {u"Dodano firmę Alfa", u"Dodano firmę Alfa."},
        {u"Dodano firmę Kowalex Sp. z o.o.", u"Dodano firmę Kowalex Sp. z o.o."},
        {u"Wybrano firmę Alfa S.A.  ", u"Wybrano firmę Alfa S.A."},
        {u"Czy zapisać?", u"Czy zapisać?"},
        {u"Uwaga!", u"Uwaga!"},
        {u"Trwa liczenie…", u"Trwa liczenie…"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndSentence(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

// The last digit decides, except for 12 to 14: 22 and 122 take "osoby", 112 takes "osób". The
// singular is for 1 alone, so 21 and 101 take "osób".
TEST(PolishText, CountWordFollowsTheNumberAsPolishDoes)
{
    const struct {
        qint64 N;
        const char* Word;
    } cases[] = {{0, "osób"},   {1, "osoba"},  {2, "osoby"},  {4, "osoby"},   {5, "osób"},  {11, "osób"},
                 {12, "osób"},  {14, "osób"},  {21, "osób"},  {22, "osoby"},  {101, "osób"}, {112, "osób"},
                 {122, "osoby"}, {1004, "osoby"}};
    for (const auto& c : cases)
        EXPECT_EQ(PolishCountWord(c.N, u"osoba", u"osoby", u"osób"), QString::fromUtf8(c.Word)) << c.N;
}
