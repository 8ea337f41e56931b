// Typing an amount into a money field the way a clerk does: clicking into it
// or tabbing to it, then typing the digits.
#include "ui/uAppEditors.h"
#include "tests/common/WindowInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
struct TCase {
    const char* Name;
    const char* Shown;  // what the field holds before, empty for nothing
    bool ByMouse;       // a click in the middle of the field, else Tab from the field before
    const char* Typed;
    const char* Stored;
};

QString Stored(const TAppNumberEdit& edit)
{
    const auto v = edit.CurrencyValue();
    return v ? v->toString(2) : QStringLiteral("(puste)");
}
}  // namespace

TEST(AppNumberEdit, DigitsTypedAfterEnteringTheFieldGiveTheAmountTyped)
{
    const TCase cases[] = {
        {"zero, click", "0", true, "6500", "6500.00"},
        {"empty, click", "", true, "6500", "6500.00"},
        {"zero, Tab", "0", false, "6500", "6500.00"},
        {"amount, Tab", "1234.5", false, "6500", "6500.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* edit = new TAppNumberEdit(2, &window);
        edit->setMinimumWidth(240);  // a wide field: the middle lies left of the right-aligned text
        row->addWidget(before);
        row->addWidget(edit);
        if (*c.Shown)
            edit->SetValue(*Currency::parse(QString::fromLatin1(c.Shown)));
        ShowActive(&window);
        before->setFocus(Qt::OtherFocusReason);
        if (c.ByMouse)
            ClickInto(edit);
        else
            QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(Stored(*edit), QString::fromLatin1(c.Stored));
    }
}

TEST(AppNumberEdit, AClickIntoAnAmountLeavesTheCaretWhereTheClerkClicked)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* edit = new TAppNumberEdit(2, &window);
    row->addWidget(before);
    row->addWidget(edit);
    edit->SetValue(*Currency::parse(u"1234.50"));
    ShowActive(&window);
    before->setFocus(Qt::OtherFocusReason);
    // At the end of the right-aligned "1234,50": the clerk mends the last digit.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 4, edit->height() / 2));
    QTest::qWait(20);
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("9"));
    before->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Stored(*edit), QStringLiteral("1234.59"));
}
