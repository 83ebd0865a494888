// The single-sounding editor reached from the main frame and its chart's
// properties from the section layer pane.
#include "section/frame/SectionPointEditCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CDlgSectionPointEditProperty.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/layers/CSectionPoint.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <algorithm>
#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdSinglePointEditing = 33305;

bool EditSectionPoint(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* chart = dynamic_cast<section::CSectionPoint*>(&layer);
    if (!chart)
        return false;
    section::CDlgSectionPointEditProperty dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = chart;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool RunSinglePointEditing(ZrDatabaseToolContext& c)
{
    section::CDlgSectionPointEdit dialog(&c.db, &c.view);
    dialog.SetTargets(MainFrameSectionTargets(c.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
    // The spreadsheet shows one line: when a sync wrote it, it is shown
    // again (with the lines list) while the editor stays open.
    CDlgGridView* view = &c.view;
    ZrDataBase* db = &c.db;
    dialog.SetLinesWritten([view, db](const std::vector<int>& lines) {
        const int shown = db->GetIndex();
        if (std::binary_search(lines.begin(), lines.end(), shown))
            view->RefreshLineView(shown, true);
    });
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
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
            return EditSectionPoint(*main, doc, layer);
        });
}

} // namespace zr
