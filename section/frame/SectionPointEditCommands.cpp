// The single-sounding editor reached from the main frame and its chart's
// properties from the section layer pane.
#include "section/frame/SectionPointEditCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CDlgSectionPointEditProperty.h"
#include "section/frame/SectionDialogRuns.h"
#include "section/layers/CSectionPoint.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdSinglePointEditing = 33305;

bool RunSinglePointEditing(ZrDatabaseToolContext& c)
{
    // The spreadsheet shows one line: when a sync wrote it, it is shown
    // again (with the lines list) while the editor stays open.
    CDlgGridView* view = &c.view;
    ZrDataBase* db = &c.db;
    const auto refresh = [view, db](const std::vector<int>& lines) {
        const int shown = db->GetIndex();
        if (std::binary_search(lines.begin(), lines.end(), shown))
            view->RefreshLineView(shown, true);
    };
    return RunPreparedSectionCreationDialog<section::CDlgSectionPointEdit>(
        c, [&refresh](section::CDlgSectionPointEdit& dialog) { dialog.SetLinesWritten(refresh); });
}

} // namespace

void InstallSectionPointEditTools()
{
    InstallSectionPointEditDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionPointEditPaneHooks(frame); });
}

void InstallSectionPointEditDatabaseTools() { SetDatabaseTool(kCmdSinglePointEditing, RunSinglePointEditing); }

void InstallSectionPointEditPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionPoint, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            return RunSectionPropertyDialog<section::CDlgSectionPointEditProperty, section::CSectionPoint>(
                *main, doc, layer);
        });
}

} // namespace zr
