#pragma once
// Connects the section layer pane to the section views: an item chosen in
// the pane becomes the view's current layer or view (ending any drawing on
// another layer), the pane's "Edit" begins and ends drawing, a layer leaving
// the page is forgotten by the view's selection, and "GRD Palette" runs the
// view's grid colour tool with its legend refill. Called once for the process.

namespace zr {

void ConnectSectionPaneToViews();

} // namespace zr
