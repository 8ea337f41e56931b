#include "ui/uAppStatusPanel.h"

#include "ui/uAppDialog.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const int kPadding = 2;
}  // namespace

TAppStatusPanel::TAppStatusPanel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void TAppStatusPanel::SetMessage(const QString& text, bool isError)
{
    FError = isError;
    setText(text);
    setToolTip(text);
    UpdateCursor();
    update();
}

QString TAppStatusPanel::MoreText() const { return QStringLiteral(" więcej"); }

bool TAppStatusPanel::IsCut() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * kPadding;
}

void TAppStatusPanel::ShowWhole() const
{
    if (FError)
        ShowError(text(), QStringLiteral("Komunikat"));
    else
        ShowInformation(text(), QStringLiteral("Komunikat"));
}

QSize TAppStatusPanel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

QSize TAppStatusPanel::sizeHint() const { return QSize(0, QLabel::sizeHint().height()); }

void TAppStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect().adjusted(kPadding, 0, -kPadding, 0);
    p.setPen(palette().color(QPalette::WindowText));
    if (!IsCut()) {
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    // The cut message, then a link-coloured "więcej" that opens it whole.
    const QString more = MoreText();
    const int moreWidth = fontMetrics().horizontalAdvance(more);
    const QRect textRect = r.adjusted(0, 0, -moreWidth, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    p.setPen(palette().color(QPalette::Link));
    QFont f = font();
    f.setUnderline(true);
    p.setFont(f);
    p.drawText(QRect(textRect.right(), r.top(), moreWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, more);
}

void TAppStatusPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !text().isEmpty() && IsCut()) {
        e->accept();
        ShowWhole();
        return;
    }
    QLabel::mousePressEvent(e);
}

void TAppStatusPanel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    UpdateCursor();
}

void TAppStatusPanel::UpdateCursor()
{
    if (!text().isEmpty() && IsCut()) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(text() + QStringLiteral("\n(kliknij, aby przeczytać cały komunikat)"));
    } else {
        unsetCursor();
        setToolTip(text());
    }
}
