#pragma once
// The program's style: Fusion, with the focus always in sight. Every window
// marks the focused control from its first moment (not only after the first
// Tab), the default button (the one Enter presses) is tinted in the
// highlight colour and a focused button carries a dotted frame inside its
// edge, so that the two are never taken for each other.

#include <QProxyStyle>

class TAppFocusStyle : public QProxyStyle {
    Q_OBJECT
public:
    TAppFocusStyle();
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
