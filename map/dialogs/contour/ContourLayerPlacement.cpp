/*
 * Turns contour settings into a contour layer on a map page. PlaceContourLayer derives the layer's
 * name from the grid file and hands MapLayerBuild a callback, which copies the settings into the
 * layer and then builds it. During the build the layer can call back with its level count, and the
 * user may refuse a very large one. That refusal is carried out beside the build result, so the
 * caller can tell Declined from Failed. From reads the settings back out of an existing layer.
 */
#include "map/dialogs/contour/ContourLayerPlacement.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CContour.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

#include <QLocale>

#include <cmath>
#include <functional>

using zr::items::CContour;
using zr::mapdlg::Tr;

namespace zr::contour {

// Copies fields and builds nothing; BuildContour has to run afterwards for the new values to show
// in the layer. From is the mirror image, so a setting added here needs its line there too, or it
// is lost when a layer's settings are read back.
void ContourLayerSettings::ApplyTo(CContour& layer) const
{
    layer.GridName = gridPath;
    layer.LevelMethod = levelMethod;
    layer.MinimumLevel = minimumLevel;
    layer.MaximumLevel = maximumLevel;
    layer.ContourInterval = interval;
    layer.MajorContours = majorContours;
    layer.Polygon = fill;
    layer.ColorModePolygon = fillColorMode;
    layer.ColorModeLine = lineColorMode;
    layer.ClrTblName = templatePath;
    layer.SmoothType = smoothing;
    layer.MajorLineWidth = majorWidth;
    layer.MajorLineID = majorLineType;
    layer.MajorLineColor = majorColor;
    layer.MajorLabel = majorLabel;
    layer.MinorLineWidth = minorWidth;
    layer.MinorLineID = minorLineType;
    layer.MinorLineColor = minorColor;
    layer.MinorLabel = minorLabel;
    layer.LabelSize = labelSize;
    layer.LabelFont = labelFont;
    layer.LabelColor = labelColor;
    layer.LabelBold = labelBold;
    layer.LabelDecimal = labelDecimal;
    layer.LabelType = labelType;
    // The level lists are copied whatever levelMethod is, so they replace those of a layer that is
    // being rebuilt.
    layer.LevelValues = levelValues;
    layer.LevelLabels = levelLabels;
    layer.LevelFillColors = levelFillColors;
    layer.LevelLineColors = levelLineColors;
    layer.LevelLineWidths = levelLineWidths;
    layer.LevelLineStyles = levelLineStyles;
}

// Starts from default settings and overwrites them field by field, leaving the layer untouched.
ContourLayerSettings ContourLayerSettings::From(const CContour& layer)
{
    ContourLayerSettings s;
    s.gridPath = layer.GridName;
    s.levelMethod = layer.LevelMethod;
    s.minimumLevel = layer.MinimumLevel;
    s.maximumLevel = layer.MaximumLevel;
    s.interval = layer.ContourInterval;
    s.majorContours = layer.MajorContours;
    s.fill = layer.Polygon;
    s.fillColorMode = layer.ColorModePolygon;
    s.lineColorMode = layer.ColorModeLine;
    s.templatePath = layer.ClrTblName;
    s.smoothing = layer.SmoothType;
    s.majorWidth = layer.MajorLineWidth;
    s.majorLineType = layer.MajorLineID;
    s.majorColor = layer.MajorLineColor;
    s.majorLabel = layer.MajorLabel;
    s.minorWidth = layer.MinorLineWidth;
    s.minorLineType = layer.MinorLineID;
    s.minorColor = layer.MinorLineColor;
    s.minorLabel = layer.MinorLabel;
    s.labelSize = layer.LabelSize;
    s.labelFont = layer.LabelFont;
    s.labelColor = layer.LabelColor;
    s.labelBold = layer.LabelBold;
    s.labelDecimal = layer.LabelDecimal;
    s.labelType = layer.LabelType;
    s.levelValues = layer.LevelValues;
    s.levelLabels = layer.LevelLabels;
    s.levelFillColors = layer.LevelFillColors;
    s.levelLineColors = layer.LevelLineColors;
    s.levelLineWidths = layer.LevelLineWidths;
    s.levelLineStyles = layer.LevelLineStyles;
    return s;
}

// The folder plays no part in the name: "top.grd" gives "Contour_top", or "Polygon Symbol _top"
// with fill, wherever the file lies.
QString ContourLayerName(const QString& gridPath, bool fill)
{
    const QString file = zr::FileNameOf(zr::NormalizeSeparators(gridPath));
    // Cuts exactly four characters, a dot and a three-letter extension. The lower bound of 0
    // matters for shorter names, because left() returns the whole string for a negative length.
    const QString stem = file.left(std::max<qsizetype>(0, file.size() - 4));
    return (fill ? QStringLiteral("Polygon Symbol _") : QStringLiteral("Contour_")) + stem;
}

QString ContourLayerName(const ContourLayerSettings& settings)
{
    // Custom levels take the "Contour_" name even when fill is set.
    return ContourLayerName(settings.gridPath, settings.fill && settings.levelMethod != kCustomLevels);
}

bool ContourAcceptLevelCount(double levels, const QString& caption, QWidget* parent)
{
    // A count equal to the limit passes without a question. So does NaN, since it compares false;
    // infinity does not pass and is asked about.
    if (!(levels > kLevelsAskAbove))
        return true;
    // The range is tested before the cast because converting an infinite or too large double to an
    // integer is undefined. The C locale keeps the digits the same on every system.
    const QString count = std::isfinite(levels) && levels < 1e15
                              ? QLocale::c().toString(static_cast<qlonglong>(levels))
                              : Tr("too many", "过多");
    const QString text = zr::IsEnglish()
                             ? QStringLiteral("These settings give %1 contour levels; building them can take a long "
                                              "time and a lot of memory.\nBuild them anyway?")
                                   .arg(count)
                             : QStringLiteral("当前设置将生成 %1 条等值线层级，生成可能耗时很长并占用大量内存。\n"
                                              "仍要生成吗？")
                                   .arg(count);
    return zr::ZrMessageBox::AskYesNo(text, caption, parent);
}

namespace {

// Serves as the caption of the build request and of the level question, so both carry the same
// title.
QString ContourPlacementCaption(const ContourLayerSettings& settings)
{
    return settings.levelMethod == kCustomLevels ? Tr("Custom Contours", "自定义等值线")
                                                 : Tr("Standard Contour", "标准等值线");
}

// Builds `layer` with the level question wired in; the check goes again
// afterwards so that the layer keeps no reference to the dialog.
bool ContourBuildWithQuestion(CContour& layer, const QString& caption, QWidget* parent, bool& declined)
{
    // The caption is captured by value and parent as a plain pointer, so parent must stay alive
    // until the check is removed below.
    layer.SetLevelCountCheck(
        [parent, caption](double levels) { return ContourAcceptLevelCount(levels, caption, parent); });
    const bool built = layer.BuildContour();
    // A false result alone does not say why the build stopped; this flag separates the user's
    // refusal from a real failure.
    declined = layer.LastBuildDeclined();
    layer.SetLevelCountCheck({});
    return built;
}

} // namespace

ContourPlacement PlaceContourLayer(CMapDoc* doc, zr::model::ZrBasemap& page, const ContourLayerSettings& settings,
                                   QWidget* parent)
{
    zr::mapdlg::LayerBuildRequest request;
    request.name = ContourLayerName(settings);
    request.typeCode = zr::model::kGroupTypeContour;
    request.kindEnglish = QStringLiteral("contour");
    request.kindChinese = QStringLiteral("等值线");
    request.caption = ContourPlacementCaption(settings);
    // A contour layer of the name is rebuilt with the new settings; on a
    // failure it keeps its features and its settings.
    bool declined = false;
    // Captures by reference, which works because the builder is used within this function while
    // request, settings and declined are still alive. The caption is read when the callback runs,
    // so it has to be set before Build.
    const std::function<bool(CContour&)> build = [&](CContour& layer) {
        // The settings go in first, as the build works from the layer's own fields.
        settings.ApplyTo(layer);
        return ContourBuildWithQuestion(layer, request.caption, parent, declined);
    };
    zr::mapdlg::MapLayerBuild builder(doc, page, parent);
    switch (builder.Build<CContour>(request, build)) {
    case zr::mapdlg::LayerBuildResult::Built:
        return ContourPlacement::Built;
    case zr::mapdlg::LayerBuildResult::Declined:
        return ContourPlacement::Declined;
    case zr::mapdlg::LayerBuildResult::Failed:
        break;
    }
    // Reached when the builder reports Failed, which may also stand for a callback that returned
    // false after the user refused the level count. If the callback never ran, declined is still
    // false and the result is Failed.
    return declined ? ContourPlacement::Declined : ContourPlacement::Failed;
}

} // namespace zr::contour
