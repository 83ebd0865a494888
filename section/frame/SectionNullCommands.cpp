// "Create Section Map by Coordinates" on the active database window, and the
// empty section's properties from the layer pane.
#include "section/frame/SectionNullCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "map/frame/ZrPageFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/CDlgSectionNull.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <optional>
#include <vector>

class ZrDataBase;

namespace zr {

namespace {

constexpr int kCmdCreateSectionMapByCoordinates = 33509;

// The section map of a window; after a build its drawing tool ends and it
// is drawn again.
std::optional<section::SectionBuildTarget> NullTargetOf(ZrPageFrame* window)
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
    target.finish = [view] {
        if (auto* sec = qobject_cast<CDlgSecView*>(view))
            sec->EndDrawingTool();
        view->RefreshView(true);
    };
    return target;
}

std::optional<section::SectionBuildTarget> CurrentNullMap(CMainFrame& frame, bool activate)
{
    auto* window = dynamic_cast<ZrPageFrame*>(frame.FindSectionFrame(activate ? 1 : 0));
    if (!window && activate) {
        OnOpenSectionMaps(frame, SecMapKind::Section);
        window = dynamic_cast<ZrPageFrame*>(frame.FindSectionFrame(1));
    }
    return NullTargetOf(window);
}

std::optional<section::SectionBuildTarget> NewNullMap(CMainFrame& frame)
{
    ZrPageDocument* doc = NewSectionMap(frame);
    if (!doc)
        return std::nullopt;
    for (CChildFrameSec* window : SectionWindows(frame, SecMapKind::Unset)) {
        if (window->GetPageDoc() == doc)
            return NullTargetOf(window);
    }
    return std::nullopt;
}

std::vector<ZrDataBase*> OpenDatabasesOf(const CMainFrame& frame)
{
    std::vector<ZrDataBase*> databases;
    frame.GetOpenDatabases(databases);
    return databases;
}

} // namespace

void InstallSectionNullTools(CMainFrame& frame)
{
    SetDatabaseTool(kCmdCreateSectionMapByCoordinates, [](ZrDatabaseToolContext& c) {
        section::CDlgSectionNull dialog;
        CMainFrame* main = &c.frame;
        dialog.m_pDataBase = &c.db;
        section::SectionGridTargets targets;
        targets.current = [main](bool activate) { return CurrentNullMap(*main, activate); };
        targets.newMap = [main] { return NewNullMap(*main); };
        dialog.SetTargets(targets);
        dialog.SetOpenDatabases(OpenDatabasesOf(*main));
        dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });

    CMainFrame* main = &frame;
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionNull, [main](CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer) {
            auto* section = dynamic_cast<section::CSectionNull*>(&layer);
            if (!section)
                return false;
            section::CDlgSectionNull dialog;
            dialog.m_pGroup = section;
            dialog.SetLayerDocument(&doc);
            dialog.SetOpenDatabases(OpenDatabasesOf(*main));
            dialog.OnInitDialog();
            const bool ok = ZrModalDialog::Run(dialog) == QDialog::Accepted;
            if (ok)
                view.EndDrawingTool();
            return ok;
        });
}

} // namespace zr
