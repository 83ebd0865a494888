#pragma once
// The progress display that long page work (loading, drawing) reports to.
// The application installs one sink for the whole process (the delayed
// "global" display of the main window); the model reaches it through the
// free functions below, which do nothing while no sink is installed. The
// sink decides when a window appears (after the delay given to Begin) and
// pumps pending events; the model only reports and asks for a cancel.
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace zr::model {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Starts the display; nothing is shown before delayMs has passed.
    virtual void Begin(int delayMs) = 0;
    // Reports step of total; false once the user has cancelled (and from
    // then on until End).
    virtual bool Step(qint64 step, qint64 total) = 0;
    virtual bool Cancelled() const = 0;
    // Removes the display; harmless when none was begun.
    virtual void End() = 0;
    virtual void SetTitle(const QString& title) { Q_UNUSED(title); }
};

// The installed sink (not owned; null: no progress). User-interface thread only.
void SetGlobalProgressSink(ProgressSink* sink);
ProgressSink* GlobalProgressSink();

// Null-safe calls on the installed sink. StepGlobalProgress returns true
// (go on) when no sink is installed.
void BeginGlobalProgress(int delayMs);
bool StepGlobalProgress(qint64 step, qint64 total);
bool GlobalProgressCancelled();
void EndGlobalProgress();
void SetGlobalProgressTitle(const QString& title);

// Progress and cancel of one drawing that runs away from the global display:
// a background render gives one to its own copy of the page's draw context.
// Cancel may be called from any thread; the drawing thread polls it at its
// progress points and stops there.
class MapRenderFeedback {
public:
    void Cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    // Records the step; false once cancelled.
    bool Step(qint64 step, qint64 total)
    {
        m_step.store(step, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        return !IsCancelled();
    }
    qint64 StepReached() const { return m_step.load(std::memory_order_relaxed); }
    qint64 StepTotal() const { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_step{0};
    std::atomic<qint64> m_total{0};
};

// Ends the display when it goes out of scope, also on an exception.
class ScopedGlobalProgress {
public:
    explicit ScopedGlobalProgress(int delayMs) { BeginGlobalProgress(delayMs); }
    ~ScopedGlobalProgress() { EndGlobalProgress(); }
    ScopedGlobalProgress(const ScopedGlobalProgress&) = delete;
    ScopedGlobalProgress& operator=(const ScopedGlobalProgress&) = delete;
};

} // namespace zr::model
