// The section comparison map dialogs reached from the main frame and from
// the section layer pane.
#include "section/frame/SectionPointContrastCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"
#include "section/frame/SectionDialogRuns.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

namespace zr {

namespace {

constexpr int kCmdSectionComparisonMap = 33306;

} // namespace

// The two halves register at different moments: the database tool needs no frame and goes in at
// once, while the pane hook captures a frame and so waits in an installer that is handed one.
void InstallSectionPointContrastTools()
{
    InstallSectionPointContrastDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionPointContrastPaneHooks(frame); });
}

void InstallSectionPointContrastDatabaseTools()
{
    SetDatabaseTool(kCmdSectionComparisonMap, RunSectionCreationDialog<section::CDlgSectionPointContrast>);
}

void InstallSectionPointContrastPaneHooks(CMainFrame& frame)
{
    // The stored handler keeps this pointer to reach the frame on a later call, so the frame has
    // to outlive it.
    CMainFrame* main = &frame;
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionPointContrast, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            // The template arguments pair the property dialog with the layer class it edits; the
            // view parameter is left unnamed because nothing here uses it.
            return RunSectionPropertyDialog<section::CDlgSectionPointContrastProperty,
                                            section::CSectionPointContrast>(*main, doc, layer);
        });
}

} // namespace zr
