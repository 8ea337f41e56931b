/*
 * Tints and frames push buttons around Fusion's own drawing: the bevel is drawn from an adjusted
 * copy of the option, then the focus frame goes over it, while other elements pass straight
 * through.
 */
#include "ui/uAppFocusStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

// Integer mix per channel, truncated; alpha is dropped. At 22 percent, 200 and 100 give (200 * 78
// + 100 * 22) / 100 = 178.
QColor Blend(const QColor& a, const QColor& b, int percentOfB)
{
    const int k = percentOfB;
    return QColor((a.red() * (100 - k) + b.red() * k) / 100, (a.green() * (100 - k) + b.green() * k) / 100,
                  (a.blue() * (100 - k) + b.blue() * k) / 100);
}

}  // namespace

TAppFocusStyle::TAppFocusStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TAppFocusStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A window shows where its focus is before any key was pressed.
    if (widget && widget->isWindow())
        widget->setAttribute(Qt::WA_KeyboardFocusChange);
}

void TAppFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonBevel || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The caller's option is const, so the tint goes into a copy.
    QStyleOptionButton o = *button;
    const bool enabled = o.state & State_Enabled;
    if ((o.features & QStyleOptionButton::DefaultButton) && enabled)
        o.palette.setColor(QPalette::Button,
                           Blend(o.palette.color(QPalette::Button), o.palette.color(QPalette::Highlight), 22));
    QProxyStyle::drawControl(element, &o, painter, widget);
    if ((o.state & State_HasFocus) && enabled) {
        painter->save();
        QPen pen(o.palette.color(QPalette::ButtonText), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so -5
        // against 4 leaves four pixels free on each side.
        painter->drawRect(o.rect.adjusted(4, 4, -5, -5));
        painter->restore();
    }
}
