#pragma once
// Long work on the user-interface thread: a write whose progress window lets
// events through while it runs (ui/uAppProgress.h). A call posted to that
// thread from elsewhere (a background task's result, a queued call, a
// zero-time single shot) would run inside the write: what it writes would
// join the write's transaction, be lost with its rollback and keep the rows
// locked until its commit. Such calls go through AfterLongWork, which runs
// them at once when no long work runs and otherwise once it has ended.

#include <functional>

// The progress counts its long work in and out (nested work counts once).
void BeginLongWork();
void EndLongWork();
// True while long work runs on the user-interface thread.
bool LongWorkRunning();
// Runs `call` now, or, while long work runs, queued on the application's
// thread after it has ended, in the order the calls came.
void AfterLongWork(std::function<void()> call);
