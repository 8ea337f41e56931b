/*
 * Lets a left double-click on a label put its text on the clipboard. One event filter, owned by
 * the application and created at first need, passes double-clicked widgets to CopyLabelText, which
 * takes the text out and asks for a hint at the cursor. The same filter object holds that hint
 * window and the timer that hides it.
 */
#include "ui/uAppLabelCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace {
class TAppLabelCopyEvents : public QObject {
public:
    explicit TAppLabelCopyEvents(QObject* parent) : QObject(parent)
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(1500);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            if (FHint)
                FHint->hide();
        });
    }
    ~TAppLabelCopyEvents() override { delete FHint; }
    void ShowHint(const QPoint& p, const QString& text)
    {
        if (!FHint) {
            FHint = new QLabel(nullptr, Qt::ToolTip);
            FHint->setObjectName(QStringLiteral("labelCopyHint"));
            FHint->setForegroundRole(QPalette::ToolTipText);
            FHint->setBackgroundRole(QPalette::ToolTipBase);
            FHint->setAutoFillBackground(true);
            FHint->setMargin(4);
            FHint->setFrameShape(QFrame::Box);
        }
        FHint->setText(text);
        FHint->adjustSize();
        FHint->move(p + QPoint(12, 16));
        FHint->show();
        // Each call restarts the wait: copies at 0 ms and 1000 ms leave the hint up until 2500 ms.
        FTimer.stop();
        FTimer.start();
    }
    bool HintVisible() const { return FHint && FHint->isVisible(); }
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick && o->isWidgetType()) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Returning true keeps the double-click from the label; when nothing was copied it
            // goes on as usual.
            if (me->button() == Qt::LeftButton && CopyLabelText(static_cast<QWidget*>(o)))
                return true;
        }
        return false;
    }
private:
    QTimer FTimer;
    QLabel* FHint = nullptr;
};

// Turns null once the application has deleted the filter, hence the checks by its callers.
QPointer<TAppLabelCopyEvents>& Events()
{
    static QPointer<TAppLabelCopyEvents> e;
    return e;
}
}  // namespace

void InstallLabelCopy()
{
    if (Events() || !qApp)
        return;
    Events() = new TAppLabelCopyEvents(qApp);
    qApp->installEventFilter(Events());
}

bool CopyLabelText(QWidget* control)
{
    auto* label = qobject_cast<QLabel*>(control);
    // The tooltip test also rules out the hint itself, whose own message would otherwise be
    // copied.
    if (!label || label->property("_appNoLabelCopy").toBool() || label->windowType() == Qt::ToolTip)
        return false;
    QString text = label->text();
    // Markup is reduced to what the clerk sees: "<b>Suma</b>" is copied as "Suma".
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    text = text.trimmed();
    // A blank label leaves the clipboard as it was.
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    ShowLabelCopyHint(QCursor::pos(), QStringLiteral("Skopiowano do schowka"));
    return true;
}

void ShowLabelCopyHint(const QPoint& globalPos, const QString& text)
{
    InstallLabelCopy();
    if (Events())
        Events()->ShowHint(globalPos, text);
}

bool LabelCopyHintVisible() { return Events() && Events()->HintVisible(); }
