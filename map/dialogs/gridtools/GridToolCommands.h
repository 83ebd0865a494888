#pragma once
// Hooks the grid tools into the map view: Point Value, the rectangle and
// polygon-file clips, the clip by another grid's outline, Expand and Fill
// Grid Null; the point-value click and the clip rectangle's corners.
// Results open as grid windows.
#include <QString>

#include <functional>

class CMainFrame;
class CmImage;

namespace zr::gridtools {

inline constexpr int kCmdPointValue = 33108;
inline constexpr int kCmdClipRectangles = 33109;
inline constexpr int kCmdPolyFileClip = 33110;
inline constexpr int kCmdClipByGrid = 33267;
inline constexpr int kCmdExpand = 33112;
inline constexpr int kCmdFillNull = 33113;

// Installs the commands and clicks on the map view (call once at start-up).
void InstallMapGridTools();

// The image of the first open grid window whose path, or file name, equals
// `name` without regard to case; null when there is none or its page holds
// no grid. Given to the dialogs as their select-document handler.
CmImage* FindOpenGridImage(CMainFrame& frame, const QString& name);

// Where the polygon clip remembers the last drawn polygon file: "config.ini"
// in the user's configuration folder, section "MaskGrid".
QString PolygonClipConfigPath();

} // namespace zr::gridtools
