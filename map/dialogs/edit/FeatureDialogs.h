#pragma once
// The feature and layer dialogs as plain calls, for the CAD toolbar, the
// layer pane and the map commands: each runs its dialog modally and answers
// whether the user confirmed. The style calls change only the feature they
// are given; the caller records the change in the page's history and opens
// the edit scope around it. The layer calls make their change themselves,
// with its undo record, inside an edit scope of the document.
#include <optional>

class CMainFrame;
class QWidget;

namespace zr::model {
class CBaseGroup;
class D2AnnoteFeature;
class D2CurveFeature;
class D2PointFeature;
class FEATURE;
class ZrBase;
} // namespace zr::model

namespace zr {
class CDlgMapView;
class CMapDoc;
}

namespace zr::edit {

inline constexpr int kCmdNewLayer = 33032;
inline constexpr int kCmdLabelEditing = 33051;

// "Point Symbol Properties" on a point; `page` gives the map scale a point
// in map units is sized with (null: 1).
bool EditPointStyle(QWidget* parent, model::D2PointFeature& point, const model::ZrBase* page);
// "Line Symbol Properties" on a curve.
bool EditLineStyle(QWidget* parent, model::D2CurveFeature& curve);
// "Label Editing" on one label. An empty text is accepted: the caller
// decides what a label without text means.
bool AskLabel(QWidget* parent, model::D2AnnoteFeature& label);
// The dialog of the feature's kind: points, curves, polygons and labels.
bool EditFeatureStyle(QWidget* parent, model::FEATURE& feature, const model::ZrBase* page);

// "N-Gon Options": the side count entered, nullopt on Cancel (the tool keeps
// its count). `current` is shown when there is no project to remember in.
std::optional<int> AskPolygonSides(QWidget* parent, int current);
// The count remembered in the project's map settings (5 without a project,
// and for a remembered count outside 3..360).
int RememberedPolygonSides();

// "New Layer": asks for the view and name, adds an empty layer (replacing
// one of the same name when the user agreed) with its undo record, makes it
// the page's current layer and marks the document modified. The new layer,
// or null when cancelled. The caller starts CAD editing on it.
model::CBaseGroup* NewLayerOnPage(QWidget* parent, CMapDoc& doc);

// "New Layer" in a map window: the new layer becomes the view's selection
// (and the layer pane's) and the view starts CAD editing on it.
model::CBaseGroup* NewLayerInView(CDlgMapView& view);

// "Label Editing" on every label of the page's current layer: on OK the
// layer is recorded as changed (its clone takes its place and stays the
// current layer) and the values are written to the clone. False when
// cancelled or when there is no current layer.
bool EditLayerLabels(QWidget* parent, CMapDoc& doc);

// Registers "New Layer", "Label Editing" and the mask commands for the active map window.
void InstallMapEditCommands(CMainFrame& frame);
// Gives the CAD toolbar these dialogs: the property dialog of a selected
// feature (its values also become the style of the next feature of that
// kind), the text of a new label and the regular polygon's side count.
void InstallCadDialogs();

} // namespace zr::edit
