// The section comparison map dialogs reached from the main frame and from
// the section layer pane.
#include "section/frame/SectionPointContrastCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kCmdSectionComparisonMap = 33306;

bool EditPointContrast(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* chart = dynamic_cast<section::CSectionPointContrast*>(&layer);
    if (!chart)
        return false;
    section::CDlgSectionPointContrastProperty dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = chart;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

bool RunPointContrast(ZrDatabaseToolContext& c)
{
    section::CDlgSectionPointContrast dialog(&c.db, &c.view);
    dialog.SetTargets(MainFrameSectionTargets(c.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

void InstallSectionPointContrastTools()
{
    InstallSectionPointContrastDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionPointContrastPaneHooks(frame); });
}

void InstallSectionPointContrastDatabaseTools() { SetDatabaseTool(kCmdSectionComparisonMap, RunPointContrast); }

void InstallSectionPointContrastPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionPointContrast, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            return EditPointContrast(*main, doc, layer);
        });
}

} // namespace zr
