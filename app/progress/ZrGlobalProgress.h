#pragma once
// The window-independent twin of the frame's delayed progress indicator, for
// code that has no frame at hand (view drawing, contouring, readers). Same
// rule: nothing shows until the delay after Begin has passed; then each step
// updates the percentage, lets pending events through (at most every
// zr::kPumpIntervalMs) and returns false once Cancel was pressed.
//
// One process-wide state; UI thread only (a call from another thread is a
// programming error: it is asserted in debug builds and ignored in release,
// where StepGlobalProgress then returns true).
#include "app/progress/ZrDelayedProgress.h"
#include <QString>
#include <functional>

class CDlgProgress;

// start = now, delay = delayMs + 1, active. A dialog already up stays.
void BeginGlobalProgress(int delayMs);
// 1 while inactive, before the delay and until Cancel; 0 from the Cancel press
// until End. Reaching exactly 100 % pauses 500 ms so the full bar is seen.
int StepGlobalProgress(int i, int n);
// The dialog's caption (at once when it exists); survives End.
void SetGlobalProgressTitle(const QString& title);
// Destroys the dialog if any, clears active and delay; the title stays.
void EndGlobalProgress();

namespace zr {

// Test hooks and inspection of the process-wide state.
// An empty clock restores the coarse tick; an empty sleeper restores the real
// pause (QThread::msleep).
void SetGlobalProgressClock(ZrMillisecondClock clock);
void SetGlobalProgressSleeper(std::function<void(int ms)> sleeper);
bool IsGlobalProgressActive();
QString GlobalProgressTitle();
CDlgProgress* GlobalProgressDialog();

} // namespace zr
