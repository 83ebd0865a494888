#pragma once
// What a long processing kernel reports and obeys while it runs, without
// knowing who shows it: progress as a fraction, a cancel flag set from
// another thread, and messages for the user.
#include <QString>

#include <atomic>
#include <functional>

namespace zr::proc {

struct ProcessingFeedback {
    // Progress 0..1; may be empty.
    std::function<void(double)> progress;
    // Set (from any thread) to stop the kernel at its next check; may be null.
    const std::atomic<bool>* cancel = nullptr;
    // A message for the user (a warning that does not stop the work); may be empty.
    std::function<void(const QString&)> message;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void Progress(double fraction) const
    {
        if (progress)
            progress(fraction);
    }
    void Message(const QString& text) const
    {
        if (message)
            message(text);
    }
};

} // namespace zr::proc
