// "Section Grid" on the active database window: the gridding dialog with the
// section map windows of the main frame as its targets.
#include "section/frame/SectionGridCommand.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "map/frame/ZrPageFrame.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"

#include <QDialog>

#include <optional>

namespace zr {

namespace {

constexpr int kCmdSectionGrid = 33303;

// The section map of a window, with its redraw after a build.
std::optional<section::SectionBuildTarget> TargetOf(ZrPageFrame* window)
{
    if (!window)
        return std::nullopt;
    ZrPageDocument* doc = window->GetPageDoc();
    ZrPageView* view = window->GetPageView();
    auto* page = doc ? dynamic_cast<model::ZrSecBasemap*>(doc->GetPage()) : nullptr;
    if (!view || !page)
        return std::nullopt;
    section::SectionBuildTarget target;
    target.doc = doc;
    target.page = page;
    target.finish = [view] { view->RefreshView(true); };
    return target;
}

std::optional<section::SectionBuildTarget> CurrentSectionMap(CMainFrame& frame, bool activate)
{
    auto* window = dynamic_cast<ZrPageFrame*>(frame.FindSectionFrame(activate ? 1 : 0));
    if (!window && activate) {
        OnOpenSectionMaps(frame, SecMapKind::Section);
        window = dynamic_cast<ZrPageFrame*>(frame.FindSectionFrame(1));
    }
    return TargetOf(window);
}

std::optional<section::SectionBuildTarget> NewMap(CMainFrame& frame)
{
    ZrPageDocument* doc = NewSectionMap(frame);
    if (!doc)
        return std::nullopt;
    for (CChildFrameSec* window : SectionWindows(frame, SecMapKind::Unset)) {
        if (window->GetPageDoc() == doc)
            return TargetOf(window);
    }
    return std::nullopt;
}

} // namespace

void InstallSectionGridTool()
{
    SetDatabaseTool(kCmdSectionGrid, [](ZrDatabaseToolContext& c) {
        section::CDlgSectionGriding dialog(&c.db);
        CMainFrame* frame = &c.frame;
        section::SectionGridTargets targets;
        targets.current = [frame](bool activate) { return CurrentSectionMap(*frame, activate); };
        targets.newMap = [frame] { return NewMap(*frame); };
        dialog.SetTargets(targets);
        dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });
}

} // namespace zr
