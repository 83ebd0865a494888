#pragma once
// The main frame's delayed progress indicator as a tool's progress display:
// begin shows it (after `delayMs`) with a caption, step answers false once
// the user cancelled (counts may pass the int range), end closes it. Without
// a main frame every member does nothing and step goes on.
#include <QString>

#include <functional>

namespace zr {

struct ZrToolProgress {
    std::function<void(const QString& caption, int delayMs)> begin;
    std::function<bool(long long done, long long total)> step;
    std::function<void()> end;
};

ZrToolProgress FrameToolProgress();

} // namespace zr
