// The drill-hole commands wired into the 3-D map, its layer pane and the
// database tools.
#include "scene3d/drillholes/dialogs/DrillHole3DCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocus.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocusToXYZ.h"
#include "scene3d/drillholes/dialogs/DrillIntervalCommands.h"
#include "scene3d/frame/C3DDoc.h"

#include <vector>

namespace zr::scene3d::drillholes {

namespace {

// The drawing needs tables: it is offered while a database is open.
bool AnyDatabaseOpen()
{
    // With no main frame there is no list of open databases to ask for, so the answer is false and
    // the command is not offered.
    CMainFrame* frame = Overlay3DMainFrame(nullptr);
    if (!frame)
        return false;
    std::vector<ZrDataBase*> databases;
    frame->GetOpenDatabases(databases);
    // Null entries are skipped, so a list holding nothing but nulls counts as no open database.
    for (ZrDataBase* db : databases)
        if (db)
            return true;
    return false;
}

} // namespace

void InstallDrillHole3DTools()
{
    RegisterDrillHole3DLayers();
    C3DDoc::SetLayerDialogRunner(kCmd3DDrillholeDrawing, [](Zr3DBase& scene, QWidget* parent) {
        // The null layer is the difference from the Properties runner below, which hands the same
        // dialog the trace layer it was called for.
        return Run3DDrillHoleDialog(parent, scene, nullptr);
    });
    C3DDoc::SetLayerDialogEnabler(kCmd3DDrillholeDrawing, [](const Zr3DBase&) { return AnyDatabaseOpen(); });
    Set3DLayerPropertiesRunner(layer3d::kDrillTrace, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        // A layer of another class gives a null cast; the runner then returns false and no dialog
        // opens.
        auto* traces = dynamic_cast<C3DDrillHoleLocus*>(&layer);
        return traces && Run3DDrillHoleDialog(parent, scene, traces);
    });
    InstallDrillIntervalProperties();
    // The main frame is passed twice, as parent widget and as source of the open databases; the
    // tool's own database is the target, and the busy key comes from its view.
    SetDatabaseTool(kCmdExtractDrillholeCoordinates, [](ZrDatabaseToolContext& c) {
        return RunDrillTraceExtractDialog(&c.frame, c.db, &c.frame, zrtool::BusyKeyOf(&c.view));
    });
}

} // namespace zr::scene3d::drillholes
