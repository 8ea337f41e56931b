#pragma once
// Background work of the database windows: a pool thread per task,
// results handed back to the user-interface thread by queued calls, and a
// token the window releases when it goes, so that late answers are dropped
// instead of touching a window that is gone.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TDbWindowToken {
public:
    bool IsReleased() const { return FReleased.load(); }
    void Release() { FReleased.store(true); }

private:
    std::atomic<bool> FReleased{false};
};
using TDbWindowTokenPtr = std::shared_ptr<TDbWindowToken>;

// Runs `work` on a thread of the program's pool.
void StartWindowTask(std::function<void()> work);
// Calls `call` on the user-interface thread, unless the token is released
// by then.
void PostToWindow(const TDbWindowTokenPtr& token, std::function<void()> call);
// Calls `call` on the user-interface thread in any case.
void PostToUi(std::function<void()> call);
