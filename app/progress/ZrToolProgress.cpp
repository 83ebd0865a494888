/*
 * Bundles three callbacks that pass a tool's progress on to the main frame; each looks the frame
 * up anew when called, so the struct holds no frame pointer that could outlive the window.
 */
#include "app/progress/ZrToolProgress.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"

namespace zr {

namespace {
CMainFrame* Frame()
{
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}
} // namespace

ZrToolProgress FrameToolProgress()
{
    ZrToolProgress p;
    p.begin = [](const QString& caption, int delayMs) {
        if (CMainFrame* frame = Frame()) {
            frame->SetProgressText(caption);
            frame->BeginProgress(delayMs);
            frame->StepProgress(0, 100);
        }
    };
    p.step = [](long long done, long long total) {
        CMainFrame* frame = Frame();
        // Only a zero from an existing frame stops the tool.
        return !frame || frame->StepProgressCount(done, total) != 0;
    };
    p.end = [] {
        if (CMainFrame* frame = Frame())
            frame->EndProgress();
    };
    return p;
}

} // namespace zr
