// The resistivity-depth dialogs reached from the main frame and from the
// section layer pane.
#include "section/frame/SectionCdiCommands.h"

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/CDlgSectionCDIProperty.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionCDI.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdResistivityDepthMap = 33300;

bool AddResistivityDepth(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)
{
    section::CDlgSectionCDI dialog(&db);
    dialog.m_bAddToView = 1;
    dialog.m_nViewId = viewId;
    dialog.SetTargets(targets);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool EditResistivityDepth(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* cdi = dynamic_cast<section::CSectionCDI*>(&layer);
    if (!cdi)
        return false;
    section::CDlgSectionCDIProperty dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = cdi;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

void InstallSectionCdiTools()
{
    SetDatabaseTool(kCmdResistivityDepthMap, [](ZrDatabaseToolContext& c) {
        section::CDlgSectionCDI dialog(&c.db, &c.view);
        dialog.SetTargets(MainFrameSectionTargets(c.frame));
        dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });
}

void InstallSectionCdiPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddResistivityDepth, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            return AddToSectionView(*main, view, viewId, AddResistivityDepth);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionCDI, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            return EditResistivityDepth(*main, doc, layer);
        });
}

} // namespace zr
