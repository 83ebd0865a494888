/*
 * Connects the map view's three layer-wide style commands and the single polygon's property dialog
 * to their dialogs. For a layer, the view's current group and its page go into a dialog built for
 * the kind, the main frame supplies the progress, and a change scope wraps the work done on OK.
 * The dialog does the recording and restyling itself; what remains here is to mark the document
 * modified afterwards. A single polygon is edited in a modal dialog instead, straight on the
 * feature the caller passes.
 */
#include "map/dialogs/symboledit/SymbolEditCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/symboledit/CDlgLineAllEdit.h"
#include "map/dialogs/symboledit/CDlgPointAllEdit.h"
#include "map/dialogs/symboledit/CDlgRegionSymbolEdit.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace zr::symboledit {

namespace {

// The main frame that holds the view (else the program's).
CMainFrame* SymbolEditFrame(const QWidget* from)
{
    // The walk starts at the widget itself and climbs its parents, so the nearest enclosing frame
    // wins.
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMainFrame*>(const_cast<QWidget*>(w)))
            return frame;
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

CChildFrameMap* SymbolEditWindow(const QWidget* from)
{
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<CChildFrameMap*>(const_cast<QWidget*>(w)))
            return window;
    return nullptr;
}

CDlgSymbolEdit* MakeSymbolEditDialog(SymbolEditKind kind, QWidget* parent)
{
    switch (kind) {
    case SymbolEditKind::Points: return new CDlgPointAllEdit(parent);
    case SymbolEditKind::Lines: return new CDlgLineAllEdit(parent);
    case SymbolEditKind::Polygons: return new CDlgPolygonAllEdit(parent);
    }
    // Reached only by a value outside the enumerators; OpenLayerSymbolEdit takes the null as
    // nothing opened.
    return nullptr;
}

// The map's edit scope and busy mark, held while a dialog restyles a layer.
struct SymbolEditChange {
    explicit SymbolEditChange(CMapDoc* doc) : busy(doc), scope(doc) {}
    // Members are built in this order and destroyed in reverse, so the edit scope ends while the
    // busy mark is still held.
    ZrBusyGuard busy;
    MapEditScope scope;
};

} // namespace

int SymbolEditCommandId(SymbolEditKind kind)
{
    switch (kind) {
    case SymbolEditKind::Points: return kCadCmdPointStyles;
    case SymbolEditKind::Lines: return kCadCmdLineStyles;
    case SymbolEditKind::Polygons: return kCadCmdPolygonStyles;
    }
    return 0;
}

bool CanEditLayerSymbols(const CDlgMapView& view) { return view.GetCurrentGroup() != nullptr; }

bool OpenLayerSymbolEdit(CDlgMapView& view, SymbolEditKind kind)
{
    CMapDoc* doc = view.GetMapDoc();
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    CMainFrame* frame = SymbolEditFrame(&view);
    // The busy test comes last because it is given the document and the frame, which the tests
    // before it have found to exist.
    if (!page || !frame || ZrBusyGuard::RefuseIfBusy(doc, frame))
        return false;
    CDlgSymbolEdit* dialog = MakeSymbolEditDialog(kind, frame);
    if (!dialog)
        return false;
    // SetLayer also fills the fields from the layer's first feature, so it has to run before the
    // dialog opens.
    dialog->SetLayer(view.GetCurrentGroup(), page);
    dialog->SetFrame(frame);
    // The guarded pointer reads null once the document is destroyed, and the lambda then hands
    // back no scope instead of using a dead pointer.
    QPointer<CMapDoc> guarded(doc);
    dialog->SetChangeScope([guarded]() -> std::shared_ptr<void> {
        return guarded ? std::make_shared<SymbolEditChange>(guarded.data()) : nullptr;
    });

    mapdlg::MapDialogTarget target;
    target.window = SymbolEditWindow(&view);
    target.doc = doc;
    target.view = &view;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(*frame, target);
    QPointer<CDlgSymbolEdit> safe(dialog);
    // Accepted alone does not prove a change: a layer with no feature of the kind is accepted too,
    // and LayerChanged keeps the document unmodified then.
    command->Open(dialog, [command, safe](int result) {
        if (result != QDialog::Accepted || !safe || !safe->LayerChanged())
            return;
        // The view's current layer is held by name: it is the restyled clone
        // now, and the edit scope's end has the page drawn anew.
        if (CMapDoc* d = command->Target().doc)
            d->SetModifiedFlag(true);
    });
    return true;
}

void InstallSymbolEditViewCommands()
{
    // Each lambda captures its kind by value, since it is called long after the loop has ended.
    for (SymbolEditKind kind : {SymbolEditKind::Points, SymbolEditKind::Lines, SymbolEditKind::Polygons})
        CDlgMapView::SetGridToolCommand(SymbolEditCommandId(kind),
                                        {[kind](CDlgMapView& view) { OpenLayerSymbolEdit(view, kind); },
                                         [](const CDlgMapView& view) { return CanEditLayerSymbols(view); }});
}

bool EditPolygonStyle(QWidget* parent, model::D2PolygonFeature& polygon, model::D2PolygonFeature* nextStyle)
{
    CDlgPolygonProperty dlg(parent);
    dlg.LoadFromFeature(polygon);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    // Nothing is written before OK, so a cancel leaves both features as they were.
    dlg.ApplyToFeature(polygon);
    if (nextStyle)
        dlg.ApplyToFeature(*nextStyle);
    return true;
}

} // namespace zr::symboledit

namespace zr::gridlayer {

void InstallSymbolEditCommands(CMainFrame&) { symboledit::InstallSymbolEditViewCommands(); }

} // namespace zr::gridlayer
