// The curve-map dialogs reached from the main frame and from the section
// layer pane.
#include "section/frame/SectionCurveCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CDlgSectionLine.h"
#include "section/electrical/CDlgSectionLineProperty.h"
#include "section/frame/SectionDialogRuns.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionLine.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

namespace zr {

namespace {

constexpr int kCmdSectionCurveMap = 33235;
constexpr int kCmdSectionLineMap = 33642;

} // namespace

void InstallSectionCurveTools()
{
    InstallSectionCurveDatabaseTools();
    // The database tools need no frame and are set at once, but the pane hooks keep a frame
    // pointer, so they wait for the installer to pass one in.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionCurvePaneHooks(frame); });
}

void InstallSectionCurveDatabaseTools()
{
    // Both commands run the same creation dialog with the same settings; the command id is not
    // passed on, so the dialog cannot tell which one opened it.
    SetDatabaseTool(kCmdSectionCurveMap, RunSectionCreationDialog<section::CDlgSectionLine>);
    SetDatabaseTool(kCmdSectionLineMap, RunSectionCreationDialog<section::CDlgSectionLine>);
}

void InstallSectionCurvePaneHooks(CMainFrame& frame)
{
    // The lambdas copy this pointer and run long after this function has returned; the frame it
    // points to must still exist then.
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddSectionCurve, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            // The runner is handed over as a function, and AddToSectionView supplies its database,
            // targets and view id.
            return AddToSectionView(*main, view, viewId, RunSectionAddToViewDialog<section::CDlgSectionLine>);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionLine, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            // The property dialog works on an existing layer, so it takes the document and layer
            // given by the pane, and needs the frame only for its list of open databases.
            return RunSectionPropertyDialog<section::CDlgSectionLineProperty, section::CSectionLine>(*main, doc, layer);
        });
}

} // namespace zr
