/*
 * Puts the frame's progress object and the global progress functions behind one interface, so that
 * a test parameterised by Kind can run unchanged on either. MakeDisplay builds the adapter for a
 * Kind and KindName supplies the matching part of the test name. Both adapters install a clock
 * that reads the shared member now, and a test calls Begin, moves now forward, calls Step and
 * finishes with End. Their destructors end a run that a test left open.
 */
#pragma once
// Both progress displays share one rule (delay, cancel, text, nesting); the
// tests drive them through this small adapter with a fake millisecond clock.
#include "app/progress/CDlgProgress.h"
#include "app/progress/CDlgZrProgress.h"
#include "app/progress/ZrDelayedProgress.h"
#include "app/progress/ZrGlobalProgress.h"
#include <QMainWindow>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

namespace progress_test {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void Begin(int delayMs) = 0;
    virtual bool Step(int i, int n) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void End() = 0;
    virtual QDialog* Dialog() const = 0;
    virtual QPushButton* CancelButton() const = 0;
    virtual bool Active() const = 0;

    // Time stands still until a test adds to this, so delays and pump intervals can be hit to the
    // exact millisecond.
    qint64 now = 1000;  // fake clock, milliseconds
    // GlobalDisplay records requested sleeps here instead of waiting; FrameDisplay leaves it
    // empty.
    std::vector<int> sleeps;
};

class FrameDisplay : public ProgressDisplay {
public:
    FrameDisplay()
    {
        frame.setGeometry(40, 30, 800, 600);
        frame.show();
        // The lambda holds this object's address, so the adapter must stay where it was built;
        // MakeDisplay keeps it on the heap.
        progress.SetClock([this] { return now; });
    }
    ~FrameDisplay() override { progress.End(); }
    void Begin(int delayMs) override { progress.Begin(delayMs); }
    bool Step(int i, int n) override { return progress.Step(i, n); }
    void SetText(const QString& text) override { progress.SetText(text, 0); }
    void End() override { progress.End(); }
    QDialog* Dialog() const override { return progress.Dialog(); }
    QPushButton* CancelButton() const override
    {
        return progress.Dialog() ? progress.Dialog()->CancelButton() : nullptr;
    }
    bool Active() const override { return progress.IsActive(); }

    QMainWindow frame;
    // Declared after frame because it takes the frame's address, and therefore also destroyed
    // before it.
    ZrDelayedProgress progress{&frame};
};

// Adapter over process-wide state. Use one at a time: a second would replace the clock of the
// first, and destroying either clears it for both.
class GlobalDisplay : public ProgressDisplay {
public:
    GlobalDisplay()
    {
        // Ends a run left over from earlier code before the clock under it is exchanged.
        EndGlobalProgress();
        zr::SetGlobalProgressClock([this] { return now; });
        zr::SetGlobalProgressSleeper([this](int ms) { sleeps.push_back(ms); });
    }
    ~GlobalDisplay() override
    {
        // The run ends while its clock still works. Then the two lambdas are dropped, since they
        // capture this and would dangle after the destructor.
        EndGlobalProgress();
        zr::SetGlobalProgressClock({});
        zr::SetGlobalProgressSleeper({});
    }
    void Begin(int delayMs) override { BeginGlobalProgress(delayMs); }
    bool Step(int i, int n) override { return StepGlobalProgress(i, n) != 0; }
    void SetText(const QString& text) override { SetGlobalProgressTitle(text); }
    void End() override { EndGlobalProgress(); }
    QDialog* Dialog() const override { return zr::GlobalProgressDialog(); }
    QPushButton* CancelButton() const override
    {
        return zr::GlobalProgressDialog() ? zr::GlobalProgressDialog()->CancelButton() : nullptr;
    }
    bool Active() const override { return zr::IsGlobalProgressActive(); }
};

enum class Kind { Frame, Global };

inline std::unique_ptr<ProgressDisplay> MakeDisplay(Kind kind)
{
    if (kind == Kind::Frame)
        return std::make_unique<FrameDisplay>();
    return std::make_unique<GlobalDisplay>();
}

inline std::string KindName(Kind kind)
{
    return kind == Kind::Frame ? "Frame" : "Global";
}

} // namespace progress_test
