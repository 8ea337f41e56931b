#pragma once
// What the parts of the code-built window share among themselves. Not for
// callers outside the window framework.

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace AppCodeFormParts {

// A one-line label that cuts its text with an ellipsis instead of widening
// the window.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The text stays (for its readers and the tooltip) but is not drawn,
    // while a wider label shows it.
    bool Blank = false;
    QSize minimumSizeHint() const override { return QSize(20, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override
    {
        QSize s = QLabel::sizeHint();
        return QSize(std::min(s.width(), 200), s.height());
    }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        if (!Blank)
            p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

inline void Paint(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

}  // namespace AppCodeFormParts
