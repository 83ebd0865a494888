/*
 * Bulk column reads for the marking tools, and an adapter that presents the main frame's tool
 * progress as a MarkProgress.
 */
#include "database/marking/ZrMarkProgress.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrToolProgress.h"
#include "libs/linedb/ZrChannel.h"

namespace zr {

void ReadMarkValues(const ZrChannel* channel, int first, int count, double* out)
{
    if (count <= 0)
        return;
    // A return other than count turns the whole block null, not just its tail.
    if (!channel || channel->GetValueRange(first, count, out) != count)
        std::fill(out, out + count, 4294967295.0);
}

MarkProgress FrameMarkProgress()
{
    const ZrToolProgress frame = FrameToolProgress();
    MarkProgress p;
    p.begin = [begin = frame.begin](const QString& caption) { begin(caption, 500); };
    p.step = frame.step;
    p.end = frame.end;
    return p;
}

} // namespace zr
