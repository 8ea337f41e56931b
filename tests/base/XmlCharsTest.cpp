// The characters XML 1.0 can hold, at the edges of its ranges.
#include "base/uXmlChars.h"

#include <QList>

#include <gtest/gtest.h>

TEST(XmlChars, EdgesOfTheRanges)
{
    // Position counts QChar units, and -1 stands for a text without a forbidden character; Code is
    // then not compared.
    struct Case {
        QString Text;
        qsizetype Position;
        char32_t Code;
    };
    // One character outside the basic plane, which a QString holds as two surrogate halves.
    // Together they are allowed, while each half alone is not.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QList<Case> cases{
        {QStringLiteral("Zażółć gęślą jaźń\t\r\n"), -1, 0},
        {QStringLiteral("a") + smile + QStringLiteral("b"), -1, 0},
        {QString(QChar(0xD7FF)) + QChar(0xE000) + QChar(0xFFFD), -1, 0},
        {QStringLiteral("ab") + QChar(0), 2, 0x0},
        {QStringLiteral("Kowal\u000Bski"), 5, 0xB},
        {QStringLiteral("\u000C"), 0, 0xC},
        {QStringLiteral("x\u001F"), 1, 0x1F},
        {QStringLiteral("x\uFFFE"), 1, 0xFFFE},
        {QStringLiteral("x\uFFFF"), 1, 0xFFFF},
        {QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), 1, 0xD800},  // a high half without its low half
        {QStringLiteral("x") + QChar(0xDC00), 1, 0xDC00},                        // a low half alone
        {smile.left(1), 0, smile.at(0).unicode()},
    };
    for (const Case& c : cases) {
        // A starting value that is none of the expected codes, so a call that leaves it untouched
        // is noticed.
        char32_t code = 0xABCD;
        EXPECT_EQ(FirstNonXmlChar(c.Text, &code), c.Position) << c.Text.toUtf8().toHex().constData();
        if (c.Position >= 0) {
            EXPECT_EQ(code, c.Code);
        }
        EXPECT_EQ(IsXmlText(c.Text), c.Position < 0);
        // Also holds for texts that were fine from the start: cleaning never makes a text
        // unacceptable.
        EXPECT_TRUE(IsXmlText(WithoutNonXmlChars(c.Text)));
    }
    // The control character and the lone high half are dropped, while the complete pair at the end
    // survives.
    EXPECT_EQ(WithoutNonXmlChars(QStringLiteral("Ko\u000Bwal") + QChar(0xD800) + QStringLiteral("ski") + smile),
              QStringLiteral("Kowalski") + smile);
    EXPECT_EQ(NonXmlCharMessage(QStringLiteral("Nazwisko"), QStringLiteral("Kowal\u000Bski")),
              QStringLiteral("Pole „Nazwisko” zawiera znak, którego nie można zapisać w plikach deklaracji (kod U+000B) - usuń go."));
    EXPECT_EQ(NonXmlCharMessage(QStringLiteral("Nazwisko"), QStringLiteral("Kowalski")), QString());
}
