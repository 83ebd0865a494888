/*
 * Lays out the two legends of a graded and scaled symbol layer as point symbols and texts, and
 * hands them to the layer builder to be put on the page. The placing functions choose a name and
 * wrap the matching fill function, which the builder calls with the group to fill. A fill function
 * computes rows from the layer's parameters and the dialog input into a LegendFeatures, and
 * FinishLegend adds the titles, checks everything and only then touches the group. Positions are
 * centimetres while sizes are millimetres, so a size is divided by 10 wherever it moves a
 * position, and by 20 where half of it is meant.
 */
#include "map/dialogs/symbols/GradedLegendLayers.h"

#include "map/dialogs/MapDialogText.h"
#include "map/items/CColorAndProportional.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace zr::gradedlegend {

namespace {

using zr::items::CColorAndProportional;
using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;
using zr::model::D2PointFeature;

// Page positions and sizes past this (centimetres or millimetres) lie on no
// page; they only come from mistyped numbers.
constexpr double kLegendLimit = 1e7;

// The finite test also turns away NaN and infinity, which arise when huge inputs overflow in the
// layout arithmetic. The limit itself still fits.
bool LegendValueFits(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kLegendLimit;
}

// Cuts at the last dot only, so "a.b.db" gives "a.b"; a name without a dot comes back whole.
QString DatabaseStem(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

// The features of one legend, made first and checked before any goes into
// the group.
struct LegendFeatures {
    // Owned here until MoveInto hands them to the group; a legend that is refused frees them with
    // this object.
    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2AnnoteFeature>> texts;

    // True when every position and size is within the limit; an empty legend fits. It dereferences
    // every entry, so it has to run before MoveInto gives the pointers away.
    bool Fit() const
    {
        for (const auto& p : points)
            if (!LegendValueFits(p->x) || !LegendValueFits(p->y) || !LegendValueFits(p->size))
                return false;
        for (const auto& t : texts)
            if (!LegendValueFits(t->x) || !LegendValueFits(t->y) || !LegendValueFits(t->size))
                return false;
        return true;
    }
    void Text(double x, double y, const QString& text, int anchor, double size)
    {
        auto a = std::make_unique<D2AnnoteFeature>();
        a->x = x;
        a->y = y;
        a->SetText(text);
        a->anchor = anchor;
        a->size = size;
        texts.push_back(std::move(a));
    }
    void MoveInto(CBaseGroup& group)
    {
        for (auto& p : points)
            group.AddPoint(std::move(p));
        group.AppendAnnotes(std::move(texts));
        // The moved-from vectors may still hold null pointers, so they are emptied to keep a later
        // Fit or MoveInto from meeting them.
        points.clear();
        texts.clear();
        zr::model::D2DBox box;
        group.GetDataExtent(&box);
    }
};

// Anchor codes of the legend texts: the point is the right end (vertically
// centred), the middle of the bottom edge, the left end, the centre.
constexpr int kAnchorRight = 2;
constexpr int kAnchorBottom = 4;
constexpr int kAnchorLeft = 6;
constexpr int kAnchorCentre = 8;

void PrepareLegendGroup(CBaseGroup& group)
{
    group.ClearFeatures();
    group.SetCoordKind(zr::model::kCoordPageUnits);
    group.SetViewName(zr::model::kViewBaseMap);
}

QString Value(double v)
{
    return zr::Format("%g", v);
}

// Ends a legend: the subtitle and the title stacked upwards from `y` at
// `x`, then, when every feature fits a page, all of them into `group`.
bool FinishLegend(LegendFeatures& made, CBaseGroup& group, double x, double y, const QString& subtitle,
                  const QString& title, double fontSize)
{
    if (!subtitle.isEmpty()) {
        made.Text(x, y, subtitle, kAnchorBottom, fontSize);
        // Two text heights up, in centimetres: a 2.5 mm font moves the title 0.5 cm above the
        // subtitle. Without a subtitle the title takes its place at y.
        y -= fontSize / 5.0;
    }
    if (!title.isEmpty())
        made.Text(x, y, title, kAnchorBottom, 1.25 * fontSize);

    // The check comes before the group is cleared, so a refused legend leaves the group's former
    // features as they were.
    if (!made.Fit())
        return false;
    PrepareLegendGroup(group);
    made.MoveInto(group);
    return true;
}

} // namespace

QString ColorLegendName(const CColorAndProportional& layer)
{
    // Both parts go into one arg call, which replaces them in a single pass; with chained calls a
    // "%2" inside a database name would be taken for a placeholder.
    return QStringLiteral("Color Grading Legend_%1_%2")
        .arg(DatabaseStem(layer.Param.DatabaseName), layer.Param.ClrChannel);
}

QString ScaleLegendName(const CColorAndProportional& layer)
{
    return QStringLiteral("Scaled Symbol Legend_%1_%2")
        .arg(DatabaseStem(layer.Param.DatabaseName), layer.Param.PpChannel);
}

double ScreenLogicalDpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    // A missing screen and a reported resolution of zero both end up at 96, so the text measuring
    // gets a positive value.
    return dpi > 0.0 ? dpi : 96.0;
}

QString LegendOutOfRangeText()
{
    return zr::mapdlg::Tr("The legend's position or sizes lie beyond any page; please check the numbers!",
                          "图例的位置或大小超出了图纸范围，请检查输入的数值！");
}

bool FillColorLegend(CBaseGroup& group, const CColorAndProportional& layer, const ColorLegendInput& input,
                     double dpiX)
{
    const auto& p = layer.Param;
    // The four lists have one entry per grade; a stored map may hold lists
    // of different lengths, and only grades with all four are shown.
    const std::size_t n = std::min({p.LevelVal.size(), p.LevelColor.size(), p.LevelSymbol.size(),
                                    p.LevelSymbolSize.size()});
    const double F = input.fontSize;
    const double c = input.scaleFactor;

    // t: the widest maximum label (mm); v: 0.7 of the largest symbol (mm).
    // Without grades neither moves the titles.
    double t = n ? -1000.0 : 0.0;
    double largest = n ? -9999.0 : 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const zr::model::D2DPoint extent = zr::model::MeasureTextExtent(Value(p.LevelVal[i]), F, dpiX, dpiX);
        // Only the proportions of the measured text count: a label measured 30 by 10 at a 2.5 mm
        // font is 7.5 mm wide. The height test avoids dividing by zero.
        if (extent.y > 0.0)
            t = std::max(t, F / extent.y * extent.x);
        largest = std::max(largest, c * p.LevelSymbolSize[i]);
    }
    const double v = 0.7 * largest;

    const double gap = F / 20.0;
    // Rows are as far apart as the taller of text and reduced symbol: with a 2.5 mm font and a
    // largest symbol of 10 mm, v is 7 and the step 0.7 cm.
    const double rowStep = std::max(F, v) / 10.0;
    // Right end of the lower labels: half of v, the widest label and one text height to the right
    // of the symbol centres. The separator follows one gap further on and the upper label starts
    // after two, so the columns line up in every row.
    const double x0 = v / 20.0 + input.x + t / 10.0 + F / 10.0;
    const double edge = zr::mapdlg::EdgeWeightRatio(p.ClrSymbolLineWidth);
    // Degrees to radians: 90 becomes about 1.571.
    const float angle = static_cast<float>(static_cast<float>(p.ClrSymbolAngle) / 180.0 * std::numbers::pi);

    LegendFeatures made;
    double y = input.y;
    for (std::size_t i = 0; i < n; ++i) {
        auto point = std::make_unique<D2PointFeature>();
        point->SetPoint(input.x, y);
        point->lineColor = p.SymbolLineClr;
        point->fillColor = p.LevelColor[i];
        // Symbol indexes count from 0 and codes run downward from -1, so index 3 becomes code -4.
        point->symbolCode = -1 - p.LevelSymbol[i];
        point->size = static_cast<float>(c * p.LevelSymbolSize[i]);
        point->lineWidthRatio = static_cast<float>(edge);
        point->angle = angle;
        made.points.push_back(std::move(point));
        // The first and last rows show a single value. Only the rows between read the grade before
        // them, so i - 1 stays a valid index; a single grade also takes this branch.
        if (i == 0 || i + 1 == n) {
            made.Text(x0 + gap, y, QStringLiteral("<"), kAnchorCentre, F);
        } else {
            made.Text(x0, y, Value(p.LevelVal[i - 1]), kAnchorRight, F);
            made.Text(x0 + gap, y, QStringLiteral("-"), kAnchorCentre, F);
        }
        made.Text(x0 + 2.0 * gap, y, Value(p.LevelVal[i]), kAnchorLeft, F);
        // After the last row y is already one step above it, which is where FinishLegend puts the
        // first title line.
        y -= rowStep;
    }
    const double xt = v / 20.0 + input.x + t / 10.0 + F / 20.0;
    return FinishLegend(made, group, xt, y, input.subtitle, input.title, F);
}

bool FillScaleLegend(CBaseGroup& group, const CColorAndProportional& layer, const ScaleLegendInput& input)
{
    const auto& p = layer.Param;
    // A count outside the range is silently brought into it; with 0 only the titles are made.
    const int count = std::clamp(input.count, 0, kMaxScaleSymbols);
    const double F = input.fontSize;
    const double b = input.base;
    const double f = input.factor;
    // Written as a negated comparison so that NaN is refused too. It returns before the group is
    // touched, and the caller shows the same message as for a legend out of range.
    if (!(f > 0.0) || !std::isfinite(f))
        return false;
    // Each value comes from its index rather than from a running sum, so rounding errors do not
    // pile up over many rows.
    const auto value = [&](int j) { return input.minimum + j * input.increment; };

    // l: 0.75 of the largest symbol (mm), the row step in tenths of it.
    // Sizes are magnitudes, so values below the base count by theirs too.
    double l = count ? -9999.9 : 0.0;
    // With base 0, factor 10, minimum 20, increment 20 and 4 symbols, the sizes are 2, 4, 6 and 8
    // mm; l becomes 6, the rows stand 0.6 cm apart and the labels start 0.3 cm plus one text
    // height right of the symbol centres.
    for (int i = 0; i < count; ++i)
        l = std::max(l, std::fabs(value(i) - b) * 0.75 / f);

    LegendFeatures made;
    double y = input.y;
    const double labelX = l / 20.0 + input.x + F / 10.0;
    for (int j = 0; j < count; ++j) {
        auto point = std::make_unique<D2PointFeature>();
        point->SetPoint(input.x, y);
        point->lineColor = p.SymbolLineClr;
        point->fillColor = p.PpSymbolColor;
        point->symbolCode = -1 - p.PpSymbolType;
        point->size = static_cast<float>(std::fabs((value(j) - b) / f));
        point->lineWidthRatio = 0.2f;
        made.points.push_back(std::move(point));
        made.Text(labelX, y, Value(value(j)), kAnchorLeft, F);
        y -= l / 10.0;
    }
    const double xt = l / 20.0 + input.x + F / 5.0;
    return FinishLegend(made, group, xt, y, input.subtitle, input.title, F);
}

namespace {

zr::mapdlg::LayerBuildResult PlaceLegend(zr::mapdlg::MapLayerBuild& builder, const QString& name,
                                         const std::function<bool(CBaseGroup&)>& fill, CBaseGroup** placed,
                                         QWidget* parent)
{
    zr::mapdlg::LayerBuildRequest request;
    request.name = name;
    request.typeCode = zr::model::kGroupTypeBase;
    request.kindEnglish = QStringLiteral("legend");
    request.kindChinese = QStringLiteral("图例");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    // Returning false tells the builder that the fill failed, after the user has seen why. The
    // lambda holds fill and parent by reference, so it may only be called while this function
    // runs.
    const std::function<bool(CBaseGroup&)> build = [&](CBaseGroup& group) {
        if (fill(group))
            return true;
        zr::ZrMessageBox::Warning(LegendOutOfRangeText(), QStringLiteral("Tip!"), parent);
        return false;
    };
    return builder.Build<CBaseGroup>(request, build, placed);
}

} // namespace

zr::mapdlg::LayerBuildResult PlaceColorLegend(zr::mapdlg::MapLayerBuild& builder, const CColorAndProportional& layer,
                                              const ColorLegendInput& input, double dpiX, CBaseGroup** placed,
                                              QWidget* parent)
{
    return PlaceLegend(
        builder, ColorLegendName(layer),
        [&](CBaseGroup& group) { return FillColorLegend(group, layer, input, dpiX); }, placed, parent);
}

zr::mapdlg::LayerBuildResult PlaceScaleLegend(zr::mapdlg::MapLayerBuild& builder, const CColorAndProportional& layer,
                                              const ScaleLegendInput& input, CBaseGroup** placed, QWidget* parent)
{
    return PlaceLegend(
        builder, ScaleLegendName(layer), [&](CBaseGroup& group) { return FillScaleLegend(group, layer, input); },
        placed, parent);
}

} // namespace zr::gradedlegend
