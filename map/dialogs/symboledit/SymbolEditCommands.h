#pragma once
// Layer-wide symbol editing from the map view (points, lines, polygons of
// the view's current layer) and the region symbol of one polygon for the
// CAD toolbar.
class QWidget;

namespace zr {
class CDlgMapView;
}

namespace zr::model {
class D2PolygonFeature;
}

namespace zr::symboledit {

enum class SymbolEditKind { Points, Lines, Polygons };

// The view command of each kind (the CAD toolbar's layer-wide buttons).
int SymbolEditCommandId(SymbolEditKind kind);

// Offered while the view's page has a current layer.
bool CanEditLayerSymbols(const CDlgMapView& view);
// Opens the dialog of `kind` on the view's current layer; its OK restyles the
// layer (one undo step) and the view draws it anew. False when nothing opened.
bool OpenLayerSymbolEdit(CDlgMapView& view, SymbolEditKind kind);

// Installs the three view commands.
void InstallSymbolEditViewCommands();

// "Regions Symbol Properties" on `polygon`; on OK its style is written to
// the polygon and, when given, to `nextStyle` (the style of the next polygon
// drawn). False when cancelled.
bool EditPolygonStyle(QWidget* parent, model::D2PolygonFeature& polygon,
                      model::D2PolygonFeature* nextStyle = nullptr);

} // namespace zr::symboledit
