#pragma once
// Puts the contours of a grid on a map page: the settings the contour dialogs
// give a layer, the layer's name, and the build that creates or rebuilds the
// layer of that name. The page changes only when the build succeeded: a
// failed or refused build leaves the page, its layers and its undo history
// exactly as they were.
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace zr {
class CMapDoc;
}
namespace zr::model {
class ZrBasemap;
}
namespace zr::items {
class CContour;
}

namespace zr::contour {

// Above this many levels the user is asked before the build goes on.
inline constexpr double kLevelsAskAbove = 10000.0;

// Asks the contour dialogs' question before a build of more than
// kLevelsAskAbove levels ("too many" beyond 1e15); true to go on, at once
// for fewer levels.
bool ContourAcceptLevelCount(double levels, const QString& caption, QWidget* parent);

// The level method of a layer whose levels are listed one by one.
inline constexpr int kCustomLevels = 2;

// What the contour dialogs set on their layer; colours are 0x00BBGGRR.
// Standard Contour makes levels from the range and spacing (level methods 0
// and 1); Custom Contours lists them (kCustomLevels), each with its own
// label flag, fill colour, line colour, width and style in the lists below,
// which are all as long as `levelValues`.
struct ContourLayerSettings {
    QString gridPath;
    int levelMethod = 0;
    double minimumLevel = 0.0;
    double maximumLevel = 0.0;
    double interval = 50.0;
    int majorContours = 4;
    bool fill = false;
    int fillColorMode = 0;
    int lineColorMode = 1;
    QString templatePath;
    int smoothing = 0;
    double majorWidth = 0.2;
    int majorLineType = -1;
    std::int32_t majorColor = 0;
    bool majorLabel = true;
    double minorWidth = 0.1;
    int minorLineType = -1;
    std::int32_t minorColor = 0;
    bool minorLabel = false;
    double labelSize = 1.0;
    QString labelFont = QStringLiteral("SimSun");
    std::int32_t labelColor = 0;
    bool labelBold = false;
    int labelDecimal = 1;
    int labelType = 1;
    std::vector<double> levelValues;
    std::vector<bool> levelLabels;
    std::vector<std::int32_t> levelFillColors;
    std::vector<std::int32_t> levelLineColors;
    std::vector<double> levelLineWidths;
    std::vector<std::int32_t> levelLineStyles;

    void ApplyTo(zr::items::CContour& layer) const;
    static ContourLayerSettings From(const zr::items::CContour& layer);
};

// "Polygon Symbol _<grid>" for filled contours, else "Contour_<grid>", with
// the grid file's name less its last four characters (its ".grd").
QString ContourLayerName(const QString& gridPath, bool fill);
// The name of the layer the settings build: listed levels are always
// "Contour_<grid>", filled or not.
QString ContourLayerName(const ContourLayerSettings& settings);

enum class ContourPlacement {
    Built,    // the layer is on the page, built
    Declined, // the user said No to a question; nothing changed
    Failed,   // the build failed; nothing changed
};

// Builds the contours into the page of `doc` (or `page` alone when there is
// no document) inside the document's edit scope:
//  - a contour layer of that name is rebuilt with the settings (on failure
//    it keeps its features and its settings);
//  - a layer of that name of another kind is replaced only after the user
//    agreed (its removal and the new layer are recorded in the undo history);
//  - otherwise a new layer is built and added at the top of the layer tree,
//    its addition recorded in the undo history;
//  - more than kLevelsAskAbove levels over the grid's values ask first.
// Success marks the document modified. Questions go to `parent`.
ContourPlacement PlaceContourLayer(zr::CMapDoc* doc, zr::model::ZrBasemap& page,
                                   const ContourLayerSettings& settings, QWidget* parent);

} // namespace zr::contour
