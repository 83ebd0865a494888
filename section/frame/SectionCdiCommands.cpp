// The resistivity-depth dialogs reached from the main frame and from the
// section layer pane.
#include "section/frame/SectionCdiCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/CDlgSectionCDIProperty.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/frame/SectionDialogRuns.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/layers/CSectionCDI.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

namespace zr {

namespace {

constexpr int kCmdResistivityDepthMap = 33300;

} // namespace

void InstallSectionCdiTools()
{
    // The template instance is passed as a plain function. It makes a new dialog at each run, so
    // no input carries over in the dialog object from one run to the next.
    SetDatabaseTool(kCmdResistivityDepthMap, RunSectionCreationDialog<section::CDlgSectionCDI>);
}

// The handlers are set through static functions and keep a pointer to this frame, so the frame
// must outlive their use.
void InstallSectionCdiPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddResistivityDepth, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            // The document argument is unused: the view and the id say where to build, and the
            // runner opens the dialog in add-to-view mode.
            return AddToSectionView(*main, view, viewId, RunSectionAddToViewDialog<section::CDlgSectionCDI>);
        });
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionCDI, [main](CDlgSecView&, CSecDoc& doc, model::CBaseGroup& layer) {
            // The dialog and layer types must fit the group type registered above; a layer that is
            // not a CSectionCDI returns false without a dialog.
            return RunSectionPropertyDialog<section::CDlgSectionCDIProperty, section::CSectionCDI>(*main, doc, layer);
        });
}

} // namespace zr
