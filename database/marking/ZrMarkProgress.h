#pragma once
// Progress of the marking tools' database writes: Begin gets the caption;
// Step gets done and total work units (64-bit: lines × points passes 2^31)
// and answers false once the user cancelled; End closes the display.
#include <QString>

#include <functional>

namespace zr {

struct MarkProgress {
    std::function<void(const QString& caption)> begin;
    std::function<bool(long long done, long long total)> step;
    std::function<void()> end;
};

// The main frame's delayed progress indicator (500 ms); does nothing without
// a main frame.
MarkProgress FrameMarkProgress();

} // namespace zr
