#pragma once
// The ways into the curve-map dialogs: the main frame's "Section Curve Map"
// (33235) and "Section Line Map" (33642) on the active database window, and
// the section layer pane's "Add Features" > "Section Curve Map" (20004) on a
// section group and "Properties" of a curve-map layer.
class CMainFrame;

namespace zr {

// Both: the database tool commands now, the pane hooks in every main frame
// made from now on.
void InstallSectionCurveTools();

// The creation dialog in the database tool commands.
void InstallSectionCurveDatabaseTools();

// Both dialogs in the section layer pane.
void InstallSectionCurvePaneHooks(CMainFrame& frame);

} // namespace zr
