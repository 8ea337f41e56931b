#include "base/uPolishText.h"

#include <gtest/gtest.h>

namespace {

// A search folds every cell of a list once; the quick folding must give what
// Qt's does, character for character, in the whole basic plane and beyond.
TEST(PolishText, FoldForSearchIsQtsCaseFolding)
{
    QString all;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c))
            all.append(QChar(char16_t(c)));
    EXPECT_EQ(FoldForSearch(all), all.toCaseFolded());
    for (const QString& text : {QStringLiteral("ŁÓDŹ, Zażółć GĘŚLĄ jaźń"), QString(), QString::fromUtf16(u"\U00010400 DESERET"),
                                QString(QChar(0xD800)) + QStringLiteral("AB"), QStringLiteral("Straße ǅ µ")})
        EXPECT_EQ(FoldForSearch(text), text.toCaseFolded()) << text.toStdString();
}

}  // namespace
