/*
 * Registers a main-frame tool that opens the pseudo-3-D dialog on a section page and then shows
 * the outcome. The handler takes the frame's section window, or makes a section map and looks up
 * the window holding it, and hands its page, its document and the open databases to a modal
 * dialog. Once that is accepted, and if the window still exists, the window is brought forward and
 * redrawn.
 */
#include "section/pseudo3d/dialogs/Pseudo3DCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/frame/ZrPageFrame.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"
#include "section/view/CDlgSecView.h"

#include <QDialog>
#include <QPointer>

#include <vector>

namespace zr::pseudo3d {

namespace {

constexpr int kCmdPseudo3DMap = 33354;

// The window of a section document.
CChildFrameSec* WindowOf(CMainFrame& frame, const ZrPageDocument* doc)
{
    for (CChildFrameSec* window : SectionWindows(frame, SecMapKind::Unset))
        if (window->GetPageDoc() == doc)
            return window;
    return nullptr;
}

void RunPseudo3DMap(CMainFrame& frame)
{
    // A QPointer becomes null when the window is destroyed, which the check after the modal run
    // relies on.
    QPointer<CChildFrameSec> window(CChildFrameSec::From(frame.FindSectionFrame(0)));
    if (!window) {
        // No section map shown: a new one is made first, or nothing.
        ZrPageDocument* made = NewSectionMap(frame);
        window = made ? WindowOf(frame, made) : nullptr;
    }
    ZrPageDocument* doc = window ? window->GetPageDoc() : nullptr;
    auto* page = doc ? dynamic_cast<model::ZrSecBasemap*>(doc->GetPage()) : nullptr;
    if (!page)
        return;
    CDlgPseudo3D dialog(&frame);
    // Page, document and databases must be in place before OnInitDialog runs.
    dialog.Page = page;
    dialog.Document = doc;
    std::vector<ZrDataBase*> databases;
    frame.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(databases);
    dialog.OnInitDialog();
    // The window may close while the dialog is open.
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted || !window)
        return;
    frame.ActivateChildFrame(window.data());
    // A window with another kind of page view is activated but not refreshed.
    if (auto* view = qobject_cast<CDlgSecView*>(window->GetPageView())) {
        view->EndDrawingTool();
        view->RefreshView(true);
    }
}

} // namespace

void InstallPseudo3DTools()
{
    SetFrameTool(kCmdPseudo3DMap, [](ZrFrameToolContext& c) { RunPseudo3DMap(c.frame); });
}

} // namespace zr::pseudo3d
