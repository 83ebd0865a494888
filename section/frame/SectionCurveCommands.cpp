// The curve-map dialogs reached from the main frame and from the section
// layer pane.
#include "section/frame/SectionCurveCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CDlgSectionLine.h"
#include "section/electrical/CDlgSectionLineProperty.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionLine.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdSectionCurveMap = 33235;
constexpr int kCmdSectionLineMap = 33642;

bool AddSectionCurve(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)
{
    section::CDlgSectionLine dialog(&db);
    dialog.m_bAddToView = 1;
    dialog.m_nViewId = viewId;
    dialog.SetTargets(targets);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool EditSectionCurve(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* line = dynamic_cast<section::CSectionLine*>(&layer);
    if (!line)
        return false;
    section::CDlgSectionLineProperty dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = line;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool RunSectionCurveMap(ZrDatabaseToolContext& c)
{
    section::CDlgSectionLine dialog(&c.db, &c.view);
    dialog.SetTargets(MainFrameSectionTargets(c.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

void InstallSectionCurveTools()
{
    InstallSectionCurveDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionCurvePaneHooks(frame); });
}

void InstallSectionCurveDatabaseTools()
{
    SetDatabaseTool(kCmdSectionCurveMap, RunSectionCurveMap);
    SetDatabaseTool(kCmdSectionLineMap, RunSectionCurveMap);
}

void InstallSectionCurvePaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddSectionCurve, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            return AddToSectionView(*main, view, viewId, AddSectionCurve);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionLine, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            return EditSectionCurve(*main, doc, layer);
        });
}

} // namespace zr
