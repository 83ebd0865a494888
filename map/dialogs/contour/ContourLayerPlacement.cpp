#include "map/dialogs/contour/ContourLayerPlacement.h"

#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/CContour.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

#include <QLocale>

#include <cmath>
#include <memory>
#include <optional>

using zr::items::CContour;
using zr::mapdlg::Tr;

namespace zr::contour {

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
}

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
    return s;
}

QString ContourLayerName(const QString& gridPath, bool fill)
{
    const QString file = zr::FileNameOf(zr::NormalizeSeparators(gridPath));
    const QString stem = file.left(std::max<qsizetype>(0, file.size() - 4));
    return (fill ? QStringLiteral("Polygon Symbol _") : QStringLiteral("Contour_")) + stem;
}

namespace {

QString ContourPlacementCaption()
{
    return Tr("Standard Contour", "标准等值线");
}

// Asks before a build of very many levels; true to go on.
bool ContourAcceptLevelCount(double levels, QWidget* parent)
{
    if (!(levels > kLevelsAskAbove))
        return true;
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
    return zr::ZrMessageBox::AskYesNo(text, ContourPlacementCaption(), parent);
}

// Builds `layer` with the level question wired in; the check goes again
// afterwards so that the layer keeps no reference to the dialog.
bool ContourBuildWithQuestion(CContour& layer, QWidget* parent, bool& declined)
{
    layer.SetLevelCountCheck([parent](double levels) { return ContourAcceptLevelCount(levels, parent); });
    const bool built = layer.BuildContour();
    declined = layer.LastBuildDeclined();
    layer.SetLevelCountCheck({});
    return built;
}

} // namespace

ContourPlacement PlaceContourLayer(CMapDoc* doc, zr::model::ZrBasemap& page, const ContourLayerSettings& settings,
                                   QWidget* parent)
{
    const QString name = ContourLayerName(settings.gridPath, settings.fill);
    // A long build steps the progress display, which lets events through:
    // the document is busy meanwhile, so it can be neither closed nor
    // changed by another command.
    // No render of the page runs while it changes; leaving the scope renders
    // the document's views once.
    std::optional<zr::MapEditScope> scope;
    std::optional<ZrBusyGuard> busy;
    if (doc) {
        scope.emplace(doc);
        busy.emplace(doc);
    }

    zr::model::CBaseGroup* existing = page.FindGroup(name);
    auto* contour = existing && existing->type == zr::model::kGroupTypeContour ? dynamic_cast<CContour*>(existing)
                                                                                 : nullptr;
    bool declined = false;
    if (contour) {
        // Rebuilt in place: the build swaps the new features in only when it
        // succeeded, and the old settings come back when it did not.
        const ContourLayerSettings before = ContourLayerSettings::From(*contour);
        settings.ApplyTo(*contour);
        if (!ContourBuildWithQuestion(*contour, parent, declined)) {
            before.ApplyTo(*contour);
            return declined ? ContourPlacement::Declined : ContourPlacement::Failed;
        }
    } else {
        if (existing) {
            const QString text =
                zr::IsEnglish()
                    ? QStringLiteral("The map already has a layer named \"%1\" that is not a contour layer.\n"
                                     "Replace it with the contours?")
                          .arg(name)
                    : QStringLiteral("地图中已有名为“%1”的图层，但它不是等值线图层。\n是否用等值线替换它？").arg(name);
            if (!zr::ZrMessageBox::AskYesNo(text, ContourPlacementCaption(), parent))
                return ContourPlacement::Declined;
        }
        auto layer = std::make_unique<CContour>();
        settings.ApplyTo(*layer);
        // The page's coordinate system decides how a geographic grid is
        // projected, so the layer knows its page before it is on it.
        layer->SetOwner(&page);
        if (!ContourBuildWithQuestion(*layer, parent, declined))
            return declined ? ContourPlacement::Declined : ContourPlacement::Failed;
        zr::model::ZrHtyStack* history = page.GetHistory();
        if (existing) {
            if (history)
                history->RecordDeleteGroup(existing);
            page.RemoveGroup(existing);
        }
        zr::model::CBaseGroup* added = page.AddGroupToView(name, std::move(layer), true);
        if (history && added)
            history->RecordAddGroup(added);
    }
    if (doc)
        doc->SetModifiedFlag(true);
    return ContourPlacement::Built;
}

} // namespace zr::contour
