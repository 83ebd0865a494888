#pragma once
// "Draw Base Map" and "Insert Label" as the user runs them: each dialog is
// opened without a modal loop and the command goes on in its `finished`.
// The base-map wizard walks layout, detail settings and the style's title
// dialog (each created once per run, "<Previous" and "Cancel" moving it)
// and finishes through the document's placement; "Insert Label" asks the
// title-block style, then runs that title dialog outside the wizard.
class CMainFrame;

namespace zr::layout {

// Open the first dialog of the command on the map window in front; false
// when there is none or its map is busy (the user was told).
bool RunDrawBaseMap(CMainFrame& frame);
bool RunInsertLabel(CMainFrame& frame);

} // namespace zr::layout
