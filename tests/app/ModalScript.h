#pragma once
// Answers the modal windows of a test in order, as a user would: each step
// names the class of the window it expects and acts on it (from a timer of
// its own, so that its action may open a further modal window). A window of
// another class, one no step is left for, or one left open for 30 seconds is
// a failure and is closed, so that a test never hangs.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class TModalScript : public QObject {
public:
    TModalScript()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
        FSince.start();
    }

    template <class TWindow>
    TModalScript& Then(std::function<void(TWindow*)> act)
    {
        FSteps.push_back({[](QWidget* w) { return qobject_cast<TWindow*>(w) != nullptr; },
                          [act](QWidget* w) { act(qobject_cast<TWindow*>(w)); },
                          QString::fromLatin1(TWindow::staticMetaObject.className())});
        return *this;
    }
    int Pending() const { return int(FSteps.size()); }
    QString FailureText() const { return Failures.join(u'\n'); }
    QStringList Failures;

private:
    struct TStep {
        std::function<bool(QWidget*)> Match;
        std::function<void(QWidget*)> Act;
        QString Name;
    };
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w->property("_modalScriptSeen").toBool()) {
            if (FSince.elapsed() > 30000) {
                Failures << QStringLiteral("okno %1 nie zostało zamknięte").arg(ClassName(w));
                FSince.restart();
                w->close();
            }
            return;
        }
        w->setProperty("_modalScriptSeen", true);
        FSince.restart();
        if (FSteps.empty()) {
            Failures << QStringLiteral("nieoczekiwane okno %1").arg(ClassName(w));
            w->close();
            return;
        }
        TStep step = FSteps.front();
        FSteps.pop_front();
        if (!step.Match(w)) {
            Failures << QStringLiteral("oczekiwano okna %1, otwarto %2").arg(step.Name, ClassName(w));
            w->close();
            return;
        }
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [guard, act = step.Act] {
            if (guard)
                act(guard);
        });
    }
    static QString ClassName(const QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); }

    std::deque<TStep> FSteps;
    QTimer FTimer;
    QElapsedTimer FSince;
};

// Types the text key by key (any letters, not only those of a US keyboard).
inline void TypeInto(QWidget* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}
