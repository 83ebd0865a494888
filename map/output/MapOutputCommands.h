#pragma once
// The printing and export commands of the page windows (map, grid, section
// and integrated map windows): Print (57607), Print Preview (57609), Print
// Settings (57606) and Image Export (33086). They answer while such a window
// is the active window.
#include "map/output/MapOutput.h"

#include <QPageLayout>

class CMainFrame;
class QPrinter;

namespace zr {
class ZrPageView;
}

namespace zr::output {

inline constexpr int kCmdPrintSettings = 57606;
inline constexpr int kCmdPrint = 57607;
inline constexpr int kCmdPrintPreview = 57609;
inline constexpr int kCmdImageExport = 33086;

void InstallMapOutputCommands(CMainFrame& frame);

// The view of the active page window (map, grid, section or integrated
// map); null when another window (or none) is active.
ZrPageView* ActivePageView(CMainFrame& frame);
// What a view outputs: its page, document, and whether the whole page is the
// paper (map, section and integrated windows) or everything drawn (a grid
// window).
OutputSource SourceOf(ZrPageView& view);

// The process's printer: Print Settings choose its paper, Print and Print
// Preview draw on it. Until Print Settings were used, each print takes the
// page's own paper, without margins.
QPrinter& MapPrinter();
bool PrintSettingsChosen();
// The paper the printer will use for view (the print settings, or the page's).
QPageLayout PaperFor(ZrPageView& view);

// The command bodies (tests call them with the seams answering the dialogs).
void RunPrintSettings(QWidget* parent);
void RunPrint(ZrPageView& view, QWidget* parent);
void RunPrintPreview(ZrPageView& view, QWidget* parent);
void RunImageExport(ZrPageView& view, QWidget* parent);

} // namespace zr::output
