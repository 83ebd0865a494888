// The symbol plot commands wired into the 3-D map, its layer pane and the
// main frame.
#include "scene3d/dialogs/SymbolPlot3DCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "platform/ui/ZrChildFrame.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlgClrSymbolsPlot.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/layers/C3DSymbolPlots.h"

#include <vector>

class QWidget;
class ZrDataBase;

namespace zr::scene3d {

namespace {

// The database the symbols are read from: the open database window's
// (without taking the focus from the 3-D map), else the one the user opens.
// The 3-D map is the active window again afterwards.
ZrDataBase* SymbolSourceDatabase(QWidget* parent)
{
    CMainFrame* frame = Overlay3DMainFrame(parent);
    if (!frame)
        return nullptr;
    ZrDataBase* db = nullptr;
    if (ZrChildFrame* window = frame->FindDatabaseFrame(0))
        db = window->GetDataBase();
    if (!db)
        db = frame->GetActiveDatabase();
    frame->Find3DFrame(1);
    return db;
}

bool RunSymbolCommand(Zr3DBase& scene, QWidget* parent)
{
    return Run3DSymbolPlotDialog(parent, scene, SymbolSourceDatabase(parent));
}

} // namespace

void InstallSymbolPlot3DTools()
{
    RegisterSymbolPlotLayer();
    C3DDoc::SetLayerDialogRunner(kCmd3DSymbolMap, RunSymbolCommand);
    C3DDoc::SetLayerDialogRunner(kCmdDraw3DSymbols, RunSymbolCommand);
    // Properties run the dialog on the layer's own inputs; OK replaces it
    // with one built anew from the database.
    Set3DLayerPropertiesRunner(layer3d::kSymbolPlots, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        const auto* symbols = dynamic_cast<const C3DSymbolPlots*>(&layer);
        return symbols && Run3DSymbolPlotDialog(parent, scene, SymbolSourceDatabase(parent), symbols);
    });

    static bool frameInstalled = false;
    if (frameInstalled)
        return;
    frameInstalled = true;
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) {
        frame.RegisterCommand(kCmdDrawEuler3DSymbol, [&frame] { DrawEuler3DSymbol(frame); },
                              [&frame] { return frame.IsProjectOpen(); });
    });
}

bool DrawEuler3DSymbol(CMainFrame& frame)
{
    if (!New3DMap(frame))
        return false;
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    if (shown.empty())
        return false;
    frame.Find3DFrame(1);
    C3DDoc* doc = shown.front()->Get3DDoc();
    return doc && doc->RunLayerCommand(kCmd3DSymbolMap);
}

} // namespace zr::scene3d
