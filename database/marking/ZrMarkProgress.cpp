#include "database/marking/ZrMarkProgress.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "libs/linedb/ZrChannel.h"

namespace zr {

void ReadMarkValues(const ZrChannel* channel, int first, int count, double* out)
{
    if (count <= 0)
        return;
    if (!channel || channel->GetValueRange(first, count, out) != count)
        std::fill(out, out + count, 4294967295.0);
}

MarkProgress FrameMarkProgress()
{
    MarkProgress p;
    p.begin = [](const QString& caption) {
        if (CZoralApp* app = CZoralApp::Instance(); app && app->MainFrame()) {
            app->MainFrame()->SetProgressText(caption);
            app->MainFrame()->BeginProgress(500);
            app->MainFrame()->StepProgress(0, 100);
        }
    };
    p.step = [](long long done, long long total) {
        CZoralApp* app = CZoralApp::Instance();
        if (!app || !app->MainFrame())
            return true;
        return app->MainFrame()->StepProgressCount(done, total) != 0;
    };
    p.end = []() {
        if (CZoralApp* app = CZoralApp::Instance(); app && app->MainFrame())
            app->MainFrame()->EndProgress();
    };
    return p;
}

} // namespace zr
