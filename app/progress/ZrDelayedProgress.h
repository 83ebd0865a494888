#pragma once
// The main frame's delayed progress indicator.
//
// A long operation on the UI thread reports its progress here. Nothing is
// shown until a delay after Begin has passed, so short operations never flash
// a window. Once the dialog is up, a step redraws the percentage, lets pending
// events through (so the dialog repaints and its Cancel works) and answers
// false once the user has pressed Cancel; the caller then stops its loop and
// calls End (also after a cancel and on every error path).
//
// CMainFrame holds one of these and forwards BeginProgress / StepProgress /
// SetProgressText / EndProgress to it. The frame's progress window messages,
// for code that holds only the main window, are these plain method calls:
//   WM_USER+202 -> Begin(delay)          WM_USER+201 -> Step(i, n)
//   WM_USER+203 -> End()                 WM_USER+204 -> OnProgressText(text, mode)
//
// Cost: a step before the delay reads a coarse monotonic clock and returns.
// After the delay, events are pumped at most once every kPumpIntervalMs (a
// caller may step millions of times), and the bar and label are touched only
// when the integer percentage changes.
//
// UI thread only. A step in pump mode 0 re-enters the program: commands may
// run inside it and may use this same object; a nested End closes the dialog
// for the outer operation too. Protect the document being worked on with a
// ZrBusyGuard (app/progress/ZrBusyGuard.h) for the length of the operation.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class CDlgZrProgress;

namespace zr {
class ZrProgressInputHold;

// Milliseconds from any fixed origin; must not go backwards.
using ZrMillisecondClock = std::function<qint64()>;

// The default clock of both progress displays: a coarse monotonic tick (a
// few ms resolution, a few ns per read).
qint64 ZrProgressTick();

// Events are let through at most this often while a dialog is shown.
inline constexpr qint64 kPumpIntervalMs = 50;

// The percentage a step shows: i / (n + 0.000001) * 100, truncated toward
// zero and clamped to the int range (a step far beyond n, or n == 0 with a
// large i, would not fit an int).
int ProgressPercent(int i, int n);

} // namespace zr

class ZrDelayedProgress {
public:
    // Pump modes of SetText.
    enum PumpMode {
        PumpAll = 0,        // a step lets every pending event through
        PumpDialogOnly = 1  // a step lets only the progress dialog's events through;
                            // user input to other windows is held back until End
    };

    // `frame` is the window the dialog is placed over and owned by (may be null).
    explicit ZrDelayedProgress(QWidget* frame = nullptr);
    ~ZrDelayedProgress();
    ZrDelayedProgress(const ZrDelayedProgress&) = delete;
    ZrDelayedProgress& operator=(const ZrDelayedProgress&) = delete;

    // Replaces the millisecond clock (tests); an empty function restores the
    // default coarse tick.
    void SetClock(zr::ZrMillisecondClock clock);

    // Starts (or restarts) the waiting time: start = now, delay = delayMs + 1,
    // active. A dialog already shown stays, with its position and its
    // cancelled flag. Returns true.
    bool Begin(int delayMs);
    // Step i of n. True while inactive, before the delay has passed, and while
    // the user has not cancelled; false from the Cancel press until End.
    bool Step(int i, int n);
    // The dialog's caption (applied at once when the dialog exists) and the
    // pump mode; both survive End. Returns true.
    bool SetText(const QString& text, int pumpMode);
    // The message form: a zero-terminated string (UTF-8, or GBK from old
    // callers), copied; null counts as empty. Returns true.
    bool OnProgressText(const char* text, int pumpMode);
    // Destroys the dialog if any, clears active and delay. Text and pump mode
    // stay. Safe without Begin and when called twice. Returns true.
    bool End();

    bool IsActive() const { return m_active; }
    QString Text() const { return m_text; }
    int PumpModeValue() const { return m_pumpMode; }
    qint64 Delay() const { return m_delay; }
    // The dialog while it exists, else null (tests, and the frame to raise it).
    CDlgZrProgress* Dialog() const { return m_dialog.get(); }

private:
    qint64 Now() const;
    bool CreateDialog();
    void Pump();
    void ReleaseHeldInput();

    QPointer<QWidget> m_frame;
    QMetaObject::Connection m_frameGone;
    std::unique_ptr<CDlgZrProgress> m_dialog;
    qint64 m_delay = 0;        // delay given to Begin plus 1; End sets 0
    qint64 m_startTick = 0;
    QString m_text;
    bool m_active = false;
    int m_pumpMode = 0;
    qint64 m_lastPump = 0;
    bool m_pumpDue = true;     // the first step after showing pumps at once
    zr::ZrMillisecondClock m_clock;
    std::unique_ptr<zr::ZrProgressInputHold> m_hold;
};
