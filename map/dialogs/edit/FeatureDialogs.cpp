/*
 * Runs the feature and layer dialogs modally and carries their results into the model. The style
 * calls share one pattern: load a dialog from the feature, run it, and apply its values only when
 * it was accepted. The layer calls go further: inside a MapEditScope they change the page, record
 * the change where the page has a history, and mark the document modified. InstallCadDialogs hands
 * the style, label and side count calls to the CAD toolbar as callbacks, while
 * InstallMapEditCommands puts the layer calls behind commands that act on the active document and
 * stop if it is busy.
 */
#include "map/dialogs/edit/FeatureDialogs.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/edit/CDlgLineProperty.h"
#include "map/dialogs/edit/CDlgMapTextEditor.h"
#include "map/dialogs/edit/CDlgNSidesPolygon.h"
#include "map/dialogs/edit/CDlgNewGroup.h"
#include "map/dialogs/edit/CDlgPointProperty.h"
#include "map/dialogs/mask/LayerMaskDialogs.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/symboledit/SymbolEditCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrCADToolBar.h"
#include "map/view/ZrCadHost.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace zr::edit {

namespace {

// The project's map settings file and folder; empty without a project.
mapdlg::ProjectMapSettingsPlace ProjectSettings()
{
    // The place is asked for on each call and not kept, so every dialog works with the settings of
    // the project open at that moment.
    CZoralApp* app = CZoralApp::Instance();
    return mapdlg::ProjectMapSettings(app ? app->MainFrame() : nullptr);
}

model::CBaseGroup* CurrentLayer(const CMapDoc& doc)
{
    // Null stands for no page as well as for no current layer; the label command uses that to
    // decide whether it is enabled.
    const model::ZrBasemap* page = doc.GetBasemap();
    if (!page || page->GetCurrentGroupName().isEmpty())
        return nullptr;
    return page->FindGroup(page->GetCurrentGroupName());
}

} // namespace

bool EditPointStyle(QWidget* parent, model::D2PointFeature& point, const model::ZrBase* page)
{
    CDlgPointProperty dlg(parent);
    dlg.LoadFromFeature(point);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    // Without a page the scale is 1, so a point in map units gets the same half size as one in
    // page units: size 5 gives 0.25.
    dlg.ApplyToFeature(point, page ? page->GetScaleX() : 1.0);
    return true;
}

bool EditLineStyle(QWidget* parent, model::D2CurveFeature& curve)
{
    CDlgLineProperty dlg(parent);
    dlg.LoadFromFeature(curve);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    dlg.ApplyToFeature(curve);
    return true;
}

bool AskLabel(QWidget* parent, model::D2AnnoteFeature& label)
{
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kSingle, parent);
    dlg.LoadFromFeature(&label);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    dlg.ApplyToFeature(&label);
    return true;
}

bool EditFeatureStyle(QWidget* parent, model::FEATURE& feature, const model::ZrBase* page)
{
    // The kinds are tried in turn. A feature that is none of the four opens no dialog and gives
    // false, which the caller cannot tell from a Cancel.
    if (auto* point = dynamic_cast<model::D2PointFeature*>(&feature))
        return EditPointStyle(parent, *point, page);
    if (auto* curve = dynamic_cast<model::D2CurveFeature*>(&feature))
        return EditLineStyle(parent, *curve);
    if (auto* polygon = dynamic_cast<model::D2PolygonFeature*>(&feature))
        return symboledit::EditPolygonStyle(parent, *polygon);
    if (auto* label = dynamic_cast<model::D2AnnoteFeature*>(&feature))
        return AskLabel(parent, *label);
    return false;
}

std::optional<int> AskPolygonSides(QWidget* parent, int current)
{
    CDlgNSidesPolygon dlg(parent);
    const mapdlg::ProjectMapSettingsPlace settings = ProjectSettings();
    // The settings file has to be set before Initialize, which decides by it whether to show the
    // remembered count or `current`.
    dlg.SetSettingsFile(settings.ini, settings.folder);
    dlg.Initialize(current);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.GetSides();
}

int RememberedPolygonSides()
{
    const mapdlg::ProjectMapSettingsPlace settings = ProjectSettings();
    return settings.ini.isEmpty() ? CDlgNSidesPolygon::kDefaultSides
                                  : CDlgNSidesPolygon::RememberedSides(settings.ini);
}

model::CBaseGroup* NewLayerOnPage(QWidget* parent, CMapDoc& doc)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page)
        return nullptr;
    CDlgNewGroup dlg(page, parent);
    const mapdlg::ProjectMapSettingsPlace settings = ProjectSettings();
    dlg.SetSettingsFile(settings.ini, settings.folder);
    dlg.Initialize();
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return nullptr;

    // Opened only after the dialog has been accepted, so the scope spans the change itself and not
    // the time the user spends typing.
    MapEditScope scope(&doc);
    const QString name = dlg.GetLayerName();
    const QString view = dlg.GetViewName();
    model::ZrHtyStack* history = page->GetHistory();
    // A layer replaced by the new one is kept in the history, so undo
    // brings it back after taking the new one away.
    if (model::CBaseGroup* old = page->FindGroup(name)) {
        // The layer is recorded while it is still on the page, and removed afterwards. It was
        // found by looking the name up again, so what gets replaced is whatever bears that name
        // now, not what the dialog saw.
        if (history)
            history->RecordDeleteGroup(old);
        page->RemoveGroup(old);
    }
    auto group = std::make_unique<model::CBaseGroup>();
    group->SetViewName(view);
    // The view decides the coordinate kind: data coordinates for the data view, page units for the
    // base map. Any other view name keeps the kind a new group starts with.
    if (view == model::kViewData)
        group->SetCoordKind(model::kCoordData);
    else if (view == model::kViewBaseMap)
        group->SetCoordKind(model::kCoordPageUnits);
    // The unique_ptr is given up here, so every later step works through the returned pointer.
    model::CBaseGroup* added = page->AddGroupToView(name, std::move(group), true);
    if (!added)
        return nullptr;
    if (history)
        history->RecordAddGroup(added);
    // The name is read from the added layer and not from the dialog, so the current layer is set
    // by the name the layer really carries.
    page->SetCurrentGroup(added->GetName(), -1);
    // A new layer has no features to derive an extent from, so it starts with the whole data or
    // page rectangle, matching the coordinate kind chosen above.
    if (view == model::kViewData)
        added->SetDataExtent(*page->GetMapDataRect());
    else if (view == model::kViewBaseMap)
        added->pageExtent = *page->GetPageRect();
    doc.SetModifiedFlag(true);
    return added;
}

bool EditLayerLabels(QWidget* parent, CMapDoc& doc)
{
    model::ZrBasemap* page = doc.GetBasemap();
    model::CBaseGroup* layer = CurrentLayer(doc);
    if (!page || !layer)
        return false;
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer, parent);
    dlg.LoadFromGroup(layer);
    const QString name = layer->GetName();
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    // The layer is looked up again: the page is the user's while a dialog runs.
    layer = CurrentLayer(doc);
    // If another layer has become current during the dialog, the edited labels do not belong to
    // it, so the edit is dropped and nothing is written.
    if (!layer || layer->GetName() != name)
        return false;
    MapEditScope scope(&doc);
    model::ZrHtyStack* history = page->GetHistory();
    // From here `layer` is the history's; its clone stands in its place.
    model::CBaseGroup* current = history ? history->RecordModifyGroup(layer) : layer;
    if (!current)
        return false;
    // With a history the values go to the clone, so the recorded layer keeps its state from before
    // the edit; without one the layer is changed in place.
    dlg.ApplyToGroup(current);
    doc.SetModifiedFlag(true);
    return true;
}

model::CBaseGroup* NewLayerInView(CDlgMapView& view)
{
    CMapDoc* doc = view.GetMapDoc();
    model::CBaseGroup* layer = doc ? NewLayerOnPage(&view, *doc) : nullptr;
    if (!layer)
        return nullptr;
    // BeginCadEditing is given no layer, so the new one is selected first; the refresh comes last
    // to draw the view with both steps done.
    view.SelectLayer(layer);
    view.BeginCadEditing();
    view.RefreshView(true);
    return layer;
}

void InstallCadDialogs()
{
    // The page is looked up through the toolbar at the time of the edit, not when the callback is
    // installed. If there is no toolbar or host it is null, and points are then sized with scale
    // 1.
    ZrCADToolBar::SetFeatureEditor([](model::FEATURE& feature, model::FEATURE& style, QWidget* parent) {
        const ZrCADToolBar* bar = FindCadToolBar();
        const model::ZrBase* page = bar && bar->Host() ? bar->Host()->CadPage() : nullptr;
        // Polygons are handled ahead of EditFeatureStyle because their dialog also takes the
        // style. A style of another kind casts to null.
        if (auto* polygon = dynamic_cast<model::D2PolygonFeature*>(&feature))
            return symboledit::EditPolygonStyle(parent, *polygon, dynamic_cast<model::D2PolygonFeature*>(&style));
        // A Cancel returns before `style` is touched. After an OK, a point or label is assigned to
        // it whole, a curve only through CopyAttributes, and a style of a different kind stays as
        // it is.
        if (!EditFeatureStyle(parent, feature, page))
            return false;
        // The next feature of this kind is drawn in the style just chosen.
        if (auto* point = dynamic_cast<model::D2PointFeature*>(&feature)) {
            if (auto* to = dynamic_cast<model::D2PointFeature*>(&style))
                *to = *point;
        } else if (auto* curve = dynamic_cast<model::D2CurveFeature*>(&feature)) {
            if (auto* to = dynamic_cast<model::D2CurveFeature*>(&style))
                to->CopyAttributes(*curve);
        } else if (auto* label = dynamic_cast<model::D2AnnoteFeature*>(&feature)) {
            if (auto* to = dynamic_cast<model::D2AnnoteFeature*>(&style))
                *to = *label;
        }
        return true;
    });
    ZrCADToolBar::SetLabelAsker([](model::D2AnnoteFeature& label, QWidget* parent) { return AskLabel(parent, label); });
    // The toolbar expects a plain number, so a Cancel turns into the count it passed in: with 8
    // current, cancelling answers 8.
    ZrCADToolBar::SetSidesAsker(
        [](int current, QWidget* parent) { return AskPolygonSides(parent, current).value_or(current); });
}

void InstallMapEditCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // The handlers run after this function has returned, so they capture the frame's address and a
    // copy of this lambda, and the frame must outlive them. The active view is asked for on each
    // call, and a document without a basemap counts as none.
    auto activeDoc = [main]() -> CMapDoc* {
        CDlgMapView* view = GetActiveMapView(*main);
        CMapDoc* doc = view ? view->GetMapDoc() : nullptr;
        return doc && doc->GetBasemap() ? doc : nullptr;
    };
    frame.RegisterCommand(
        kCmdNewLayer,
        [main, activeDoc] {
            CMapDoc* doc = activeDoc();
            if (!doc || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            // The view is fetched again after the busy check and used only if it still shows the
            // same document. Otherwise the layer is just added to the page, without being selected
            // in a view or opened for CAD editing.
            if (CDlgMapView* view = GetActiveMapView(*main); view && view->GetMapDoc() == doc)
                NewLayerInView(*view);
            else
                NewLayerOnPage(main, *doc);
        },
        [activeDoc] { return activeDoc() != nullptr; });
    frame.RegisterCommand(
        kCmdLabelEditing,
        [main, activeDoc] {
            CMapDoc* doc = activeDoc();
            if (!doc || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            EditLayerLabels(main, *doc);
        },
        [activeDoc] {
            // Needs a current layer besides the document, unlike the new layer command, which can
            // also work on a page that has none.
            const CMapDoc* doc = activeDoc();
            return doc && CurrentLayer(*doc) != nullptr;
        });
    mask::InstallMaskCommands(frame);
}

} // namespace zr::edit
