// The decay-curve dialogs reached from the main frame and from the section
// layer pane.
#include "section/frame/SectionDecayCommands.h"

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
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdDecayCurve = 33290;

bool AddDecayCurve(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)
{
    section::CDlgSectionDecayCurve dialog(&db);
    dialog.m_bAddToView = 1;
    dialog.m_nViewId = viewId;
    dialog.SetTargets(targets);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool EditDecayCurve(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* chart = dynamic_cast<section::CSectionDecayCurve*>(&layer);
    if (!chart)
        return false;
    section::CDlgSectionDecayCurveProperty dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = chart;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool RunDecayCurve(ZrDatabaseToolContext& c)
{
    section::CDlgSectionDecayCurve dialog(&c.db, &c.view);
    dialog.SetTargets(MainFrameSectionTargets(c.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

void InstallSectionDecayTools()
{
    InstallSectionDecayDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionDecayPaneHooks(frame); });
}

void InstallSectionDecayDatabaseTools() { SetDatabaseTool(kCmdDecayCurve, RunDecayCurve); }

void InstallSectionDecayPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddDecayCurve, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            return AddToSectionView(*main, view, viewId, AddDecayCurve);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionDecayCurve, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            return EditDecayCurve(*main, doc, layer);
        });
}

} // namespace zr
