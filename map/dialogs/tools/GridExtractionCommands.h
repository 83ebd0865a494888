#pragma once
// "Extract Lines" of the map view (menu "Gridding" > "Utilities").
class CDlgGridExtractionPoint;
class CMainFrame;

namespace zr::gridlayer {

inline constexpr int kCmdExtractLines = 33292;

// Opens "Grid Extract Line" on the open grids and databases of `frame`
// (without an open grid the frame says so and nothing opens). The dialog
// is returned while it is open; null when none opened or it already closed.
CDlgGridExtractionPoint* RunExtractLines(CMainFrame& frame);

} // namespace zr::gridlayer
