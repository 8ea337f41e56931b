#pragma once
// Acts once inside a call's wait: a timer that ticks in the nested event
// loop of the HTTP client runs the action as soon as the condition holds
// (the peer has the request), so that a test can click, close and switch
// while the call waits.

#include <QObject>
#include <QTimer>

#include <functional>

class TWhileWaiting {
public:
    TWhileWaiting(std::function<bool()> ready, std::function<void()> action)
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this, ready = std::move(ready), action = std::move(action)] {
            if (FDone || !ready())
                return;
            FDone = true;
            FTimer.stop();
            action();
        });
        FTimer.start();
    }
    TWhileWaiting(const TWhileWaiting&) = delete;
    TWhileWaiting& operator=(const TWhileWaiting&) = delete;
    // True once the action ran.
    bool Done() const { return FDone; }

private:
    QTimer FTimer;
    bool FDone = false;
};
