#pragma once
// The commands a map document answers itself: the base-map elements (text
// block, text balloon, title block, scale bar, mesh lines, north arrow, the
// region-symbol and profile legends) and "Draw Grid" from a map window. Each
// handler runs its dialog through a small step seam and then does what the
// command adds around the dialog: which group it replaces or refuses, when
// the page is marked modified and redrawn. Dialogs fill the seams; tests
// hand them scripted results.
#include "map/items/CRefGridLine.h"
#include "map/items/CTextBalloon.h"
#include "map/items/CTextBlock.h"

#include <QString>

#include <functional>
#include <optional>

class CMainFrame;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr

namespace zr::model {
class ZrBasemap;
}

namespace zr::items {
class CMapScaleBar;
}

namespace zr::document {

inline constexpr int kCmdDrawBaseMap = 33010;
inline constexpr int kCmdInsertText = 33011;
inline constexpr int kCmdCustomText = 33012;
inline constexpr int kCmdInsertLabel = 33013;
inline constexpr int kCmdRedrawScaleBar = 33014;
inline constexpr int kCmdRegionSymbolLegend = 33031;
inline constexpr int kCmdProfileLegend = 33127;
inline constexpr int kCmdInsertNorthArrow = 33144;
inline constexpr int kCmdRedrawMeshLines = 33319;
inline constexpr int kCmdDrawGrid = 32983;

// The group every "Custom Text" balloon is stored under (so a new balloon
// replaces the previous one). The spelling is what saved maps hold.
inline const QString kKeyTextBalloon = QStringLiteral("Text Ballon");
// The name older maps gave their scale bar.
inline const QString kKeyOldScaleBar = QString::fromUtf8("\u6bd4\u4f8b\u5c3a");

// What a command works on: the document (with a page), the active map view
// showing it (may be null: nothing to redraw, no CAD editing to leave) and
// the project's map settings file the title-block dialogs write (empty
// without a project).
struct DocumentTarget {
    CMapDoc* doc = nullptr;
    CDlgMapView* view = nullptr;
    QString settingsPath;

    model::ZrBasemap* Page() const;
};

// How a command that ran its dialog ended.
enum class CommandEnd {
    Cancelled, // the dialog was cancelled: nothing changed
    Done,      // the page changed and is marked modified
    Refused,   // the input could not be used: nothing changed, `message` says why
};
struct CommandResult {
    CommandEnd end = CommandEnd::Cancelled;
    QString message;
};

// Changes the page of `target` inside one edit scope (whose end redraws every
// view of the document), leaving CAD editing first, then marks the document
// modified.
void ChangePage(const DocumentTarget& target, const std::function<void(model::ZrBasemap&)>& change);

// ---- Insert Text --------------------------------------------------------
struct TextBlockInput {
    QString layerName;
    items::TextBlockParam param;
};
// The "Text File" dialog: the layer name and the block settings on OK.
using TextBlockStep = std::function<std::optional<TextBlockInput>()>;
// A new block goes on the page under the typed name; an existing text block
// of that name is rebuilt in place. A group of that name that is not a text
// block is refused, and so is an empty name. A file that cannot be read
// leaves the page as it was (the block reports it).
CommandResult InsertText(const DocumentTarget& target, const TextBlockStep& step);

// ---- Custom Text --------------------------------------------------------
// The "Draw Text on Map" dialog: the balloon settings on OK.
using TextBalloonStep = std::function<std::optional<items::TextBalloonParam>()>;
// Needs a view (its draw context builds the balloon); the balloon is stored
// as kKeyTextBalloon, replacing the previous one.
CommandResult CustomText(const DocumentTarget& target, const TextBalloonStep& step);

// ---- Insert Label -------------------------------------------------------
struct InsertLabelSteps {
    // "Label Style": 0 standard (Yes), 1 simple (No), anything else cancels.
    std::function<int()> chooseStyle;
    // The title-block and figure-title dialogs: true on OK. They store their
    // texts in section "MAP_LABEL" of the settings file.
    std::function<bool()> titleBlock;
    std::function<bool()> figureTitle;
};
// The title block's kind: 1 the full block, 0 the simple one.
CommandResult InsertLabel(const DocumentTarget& target, const InsertLabelSteps& steps);

// ---- Redraw Scale Bar ---------------------------------------------------
struct ScaleBarSettings {
    QString unitText;
    double x = 0.0;
    double y = 0.0;
    int barStyle = 0;
    int decimals = 1;
    int labelUnit = 0;
};
// The "Redraw Scale Bar" dialog, pre-filled; true on OK.
using ScaleBarStep = std::function<bool(ScaleBarSettings&)>;
// The page's bar: the group "Scale Bar", else the one older maps name
// kKeyOldScaleBar; null when neither is a scale bar.
items::CMapScaleBar* FindScaleBar(const model::ZrBasemap& page);
// The dialog's starting values: the bar's, else a new bar's.
ScaleBarSettings ScaleBarDefaults(const model::ZrBasemap& page);
// On OK the existing bar is rebuilt in place, or a new one placed as "Scale
// Bar"; its ground length per page centimetre follows the chosen unit.
CommandResult RedrawScaleBar(const DocumentTarget& target, const ScaleBarStep& step);

// ---- Redraw Mesh Lines --------------------------------------------------
// The settings the mesh-line dialogs start from: a copy of the page's
// "Meshline" settings, else the defaults.
items::MeshLineParam MeshLineDefaults(const model::ZrBasemap& page);
using MeshLinesStep = std::function<bool(items::MeshLineParam&)>;
// On OK new mesh lines with the edited settings replace "Meshline". A
// spacing the lines refuse is reported (Refused) with the page unchanged.
CommandResult RedrawMeshLines(const DocumentTarget& target, const MeshLinesStep& step);

// ---- Dialogs that change the page themselves ----------------------------
// The region-symbol legend and the north arrow: the dialog works on the page
// and says whether it ended with OK; then the page is marked modified.
using PageDialogStep = std::function<bool(model::ZrBasemap&)>;
CommandResult RunPageDialog(const DocumentTarget& target, const PageDialogStep& step);
// "Stacked Profile Map Legend" is offered only for a page with a profile plot.
bool HasProfilePlot(const model::ZrBasemap& page);

// ---- Draw Grid ----------------------------------------------------------
// From a map window: the first visible database window from the active one
// on is activated; without one the "Open Database" question runs and the
// walk is repeated once. Then the gridding tool runs on that database.
// False when no database window could be found or nothing ran.
bool DrawGridFromMap(CMainFrame& frame);

// Hooks "Draw Grid" into `frame` so that a map-class window in front finds
// or offers a database first (any other window keeps the database command's
// own behaviour). The base-map commands wait for their dialogs and are not
// registered here.
void InstallMapDocumentCommands(CMainFrame& frame);

} // namespace zr::document
