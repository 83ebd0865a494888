// The decay-curve dialogs reached from the main frame and from the section
// layer pane.
#include "section/frame/SectionDecayCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"
#include "section/frame/SectionDialogRuns.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

namespace zr {

namespace {

constexpr int kCmdDecayCurve = 33290;

} // namespace

// Call it before the main frame is made: the second step only registers an installer, which hooks
// up the pane when a frame is passed to it.
void InstallSectionDecayTools()
{
    InstallSectionDecayDatabaseTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { InstallSectionDecayPaneHooks(frame); });
}

void InstallSectionDecayDatabaseTools()
{
    // The runner takes database and view from the tool context at each call, so the command
    // follows whichever database window it is given.
    SetDatabaseTool(kCmdDecayCurve, RunSectionCreationDialog<section::CDlgSectionDecayCurve>);
}

// Can also be called directly with a frame, without the installer; the frame has to stay alive as
// long as the handlers can run.
void InstallSectionDecayPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddDecayCurve, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            // This is the dialog of the database command again, but the runner sets its
            // add-to-view flag and view id, so it builds into the given view.
            return AddToSectionView(*main, view, viewId, RunSectionAddToViewDialog<section::CDlgSectionDecayCurve>);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionDecayCurve, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            // True comes back only after OK; a cancel and a layer that is not a CSectionDecayCurve
            // both give false.
            return RunSectionPropertyDialog<section::CDlgSectionDecayCurveProperty, section::CSectionDecayCurve>(
                *main, doc, layer);
        });
}

} // namespace zr
