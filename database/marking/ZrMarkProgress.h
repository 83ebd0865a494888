#pragma once
// Progress of the marking tools' database writes: Begin gets the caption;
// Step gets done and total work units (64-bit: lines × points passes 2^31)
// and answers false once the user cancelled; End closes the display.
#include <QString>

#include <functional>

class ZrChannel;

namespace zr {

// Values [first, first + count) of a column into `out`, read in one call
// (much cheaper than point by point on long lines); slots outside the
// column, and every slot of a missing column, read as the null value.
void ReadMarkValues(const ZrChannel* channel, int first, int count, double* out);

struct MarkProgress {
    std::function<void(const QString& caption)> begin;
    std::function<bool(long long done, long long total)> step;
    std::function<void()> end;
};

// The main frame's delayed progress indicator (500 ms); does nothing without
// a main frame.
MarkProgress FrameMarkProgress();

} // namespace zr
