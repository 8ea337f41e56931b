#pragma once
// A script of the modal windows a test expects, shared by the window tests.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Answers modal windows in order. Each step names the class of the window it
// expects; a window of another class, or one for which no step is left, is
// a failure and is closed, and so is a window nobody answered within 30 s,
// so that a test never hangs.
class TModalScript : public QObject {
public:
    TModalScript()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
        FSince.start();
    }
    ~TModalScript() override { FTimer.stop(); }

    template <class TWindow>
    TModalScript& Then(std::function<void(TWindow*)> act, const QString& name = QString())
    {
        FSteps.push_back({[](QWidget* w) { return qobject_cast<TWindow*>(w) != nullptr; },
                          [act](QWidget* w) { act(qobject_cast<TWindow*>(w)); },
                          name.isEmpty() ? QString::fromLatin1(TWindow::staticMetaObject.className()) : name});
        return *this;
    }
    int Pending() const { return int(FSteps.size()); }
    QString FailureText() const { return Failures.join(u'\n'); }
    QStringList Failures;

private:
    struct Step {
        std::function<bool(QWidget*)> Match;
        std::function<void(QWidget*)> Act;
        QString Name;
    };
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w->property("_scriptSeen").toBool()) {
            if (FSince.elapsed() > 30000) {
                Failures << QStringLiteral("okno %1 nie zostało zamknięte").arg(QString::fromLatin1(w->metaObject()->className()));
                FSince.restart();
                w->close();
            }
            return;
        }
        w->setProperty("_scriptSeen", true);
        FSince.restart();
        if (FSteps.empty()) {
            Failures << QStringLiteral("nieoczekiwane okno %1").arg(QString::fromLatin1(w->metaObject()->className()));
            w->close();
            return;
        }
        Step step = FSteps.front();
        FSteps.pop_front();
        if (!step.Match(w)) {
            Failures << QStringLiteral("oczekiwano okna %1, otwarto %2")
                            .arg(step.Name, QString::fromLatin1(w->metaObject()->className()));
            w->close();
            return;
        }
        // Acted on from a timer of its own: an action may open a nested modal
        // window, and Qt does not fire the polling timer again while its own
        // handler still runs.
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [guard, act = step.Act] {
            if (guard)
                act(guard);
        });
    }

    std::deque<Step> FSteps;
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
