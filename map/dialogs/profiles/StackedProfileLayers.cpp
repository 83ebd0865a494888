/*
 * Puts a stacked profile layer, and separately its legend, onto a map page by handing
 * MapLayerBuild a request and a callback that fills the new layer. Each Place function tests its
 * precondition before it makes the request, so a database without coordinate columns or a page
 * without a draw context fails early. The legend is laid out in page centimetres with y growing
 * downwards. Its value labels are found by converting page points to map heights and multiplying
 * by the record's scale, so they depend on the draw context passed in.
 */
#include "map/dialogs/profiles/StackedProfileLayers.h"

#include "map/items/SurveyColumns.h"
#include "map/items/SurroundItemParts.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrLanguage.h"

#include "libs/linedb/ZrDataBase.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace zr::profiles {

using zr::mapdlg::LayerBuildRequest;
using zr::mapdlg::LayerBuildResult;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

// The last four characters go whatever they are, which suits a dot and a three-letter extension:
// "Lines.abc" gives "Stacked Profile Map_Lines". A name of four characters or fewer leaves just
// the prefix.
QString StackedProfileLayerName(const ZrDataBase& db)
{
    QString name = db.GetDbName();
    name.chop(4);
    return QStringLiteral("Stacked Profile Map_") + name;
}

LayerBuildResult PlaceStackedProfile(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                     const zr::items::ProfilePlotParam& param, zr::items::CProfilePlot** placed)
{
    // Told before anything is asked or built: the page stays as it was.
    if (db.GetXIndex() < 0 || db.GetYIndex() < 0) {
        zr::items::ShowNoCoordinateColumns();
        return LayerBuildResult::Failed;
    }
    LayerBuildRequest request;
    request.name = StackedProfileLayerName(db);
    request.typeCode = zr::model::kGroupTypeProfilePlot;
    request.kindEnglish = QStringLiteral("stacked profile");
    request.kindChinese = QStringLiteral("剖面平面图");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    return builder.Build<zr::items::CProfilePlot>(
        request,
        [&](zr::items::CProfilePlot& layer) {
            // The record goes in first, because BuildProfilePlot receives only the database and
            // has no other way here to learn the column and scale to draw with.
            layer.SetPlotParam(param);
            return layer.BuildProfilePlot(db);
        },
        placed);
}

double MapUnitsPerPageCm(const zr::model::ZrBase& page)
{
    const zr::model::MapDrawContext* dc = page.GetDrawContext();
    if (!dc)
        return 0.0;
    // The difference drops the offset both points share, and fabs drops the sign, as page y and
    // map y may run opposite ways. If the two points map to y 5000 and 4900, the result is 100.
    return std::fabs(dc->PageToMap(D2DPoint(1.0, 1.0)).y - dc->PageToMap(D2DPoint(0.0, 0.0)).y);
}

QString LegendNumber(double value, int decimals)
{
    // The clamp keeps the precision in range before it reaches "%.*f": by the printf rules a
    // negative one counts as not given and would print six places. Here -1 becomes 0, so 2.6
    // prints as "3".
    return QString::asprintf("%.*f", std::clamp(decimals, 0, 20), value);
}

namespace {

std::unique_ptr<D2Polyline> LegendPolyline(std::initializer_list<D2DPoint> points)
{
    auto part = std::make_unique<D2Polyline>();
    part->Reserve(static_cast<int>(points.size()));
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    return part;
}

// Makes one filled glyph from its outline points. Smoothing comes before the ring is moved into
// the polygon, since the local pointer is empty afterwards; the legend then takes over the polygon
// the same way.
void AddLegendGlyph(zr::items::CProfileLegend& legend, const zr::items::ProfilePlotParam& param,
                    std::initializer_list<D2DPoint> points, std::int32_t fill)
{
    auto ring = LegendPolyline(points);
    ring->Smooth(0.2, 1, -1);
    auto polygon = std::make_unique<D2PolygonFeature>();
    polygon->pageUnits = true;
    polygon->fillColor = fill;
    polygon->lineColor = param.LineColor;
    polygon->borderColor = param.LineColor;
    polygon->lineWidth = param.LineThickness / 10.0;
    polygon->AddPart(std::move(ring));
    legend.AddPolygon(std::move(polygon));
}

void AddLegendLine(zr::items::CProfileLegend& legend, D2DPoint from, D2DPoint to)
{
    // Only the units are set, so the scale's lines keep a new curve's default colour and width,
    // unlike the glyph outlines, which follow the record.
    auto curve = std::make_unique<D2CurveFeature>();
    curve->pageUnits = true;
    curve->AddPart(LegendPolyline({from, to}));
    legend.AddCurve(std::move(curve));
}

} // namespace

void BuildProfileLegend(zr::items::CProfileLegend& legend, const zr::items::ProfilePlotParam& param,
                        const zr::model::MapDrawContext& dc, const ProfileLegendInput& in,
                        const zr::model::ZrBase* page)
{
    legend.SetPlotParam(param);
    legend.movable = true;
    const double x = in.x;
    const double y = in.y;
    const double h = in.peak;

    // The positive glyph rises to y - h, which is up on the page, and ends at x + h, where the
    // negative one starts and dips to y + h. With x = 2, y = 5, h = 1 the extremes are (2.5, 4)
    // and (3.5, 6).
    AddLegendGlyph(legend, param,
                   {{x, y}, {x + 0.25 * h, y - 0.7 * h}, {x + 0.5 * h, y - h}, {x + 0.75 * h, y - 0.7 * h}, {x + h, y}},
                   param.PositiveFillColor);
    AddLegendGlyph(legend, param,
                   {{x + h, y},
                    {x + 1.25 * h, y + 0.7 * h},
                    {x + 1.5 * h, y + h},
                    {x + 1.75 * h, y + 0.7 * h},
                    {x + 2.0 * h, y}},
                   param.NegativeFillColor);

    // The upright runs 0.15 h past the outer ticks at both ends. With y = 5 and h = 1 it spans
    // 3.85 to 6.15, with ticks at 4, 5 and 6 pointing left.
    AddLegendLine(legend, {x, y - 1.15 * h}, {x, y + 1.15 * h});
    for (const double t : {y - h, y, y + h})
        AddLegendLine(legend, {x - 0.1 * h, t}, {x, t});

    // The value a glyph's height stands for: the map height it spans times
    // the record's scale (value units per map unit), from the baseline.
    const double y0 = dc.PageToMap(D2DPoint(x, y)).y;
    // A point level with the baseline gives the base itself. With base 100 and scale 2, a point 50
    // map units above y0 reads 200 and one 50 below reads 0.
    const auto valueAt = [&](const D2DPoint& p) { return in.base + (dc.PageToMap(p).y - y0) * param.ProfileScale; };
    const QString face = zr::IsEnglish() ? QStringLiteral("boldface") : QStringLiteral("Arial");
    const auto label = [&](const QString& text, double lx, double ly, int anchor, const QString& labelFace,
                           double size) {
        // The face is set before AddMeasuredText takes the text over by move; the pointer must not
        // be used after that.
        auto a = zr::items::surround::PageText(text, lx, ly, size, anchor);
        a->SetFaceName(labelFace);
        zr::items::surround::AddMeasuredText(legend, std::move(a), page);
    };
    // The nudge lets a height held just under a half round up: 2.55 is stored slightly low and
    // would print as "2.5" with one decimal, but prints as "2.6" with 1e-7 added. Both outer ticks
    // share this text, as it gives a distance from the baseline without a sign.
    const QString tick = LegendNumber(h + 1e-7, in.decimals) + QStringLiteral("cm");
    label(LegendNumber(valueAt(D2DPoint(x + 0.5 * h, y - h)), in.decimals), x + 0.5 * h, y - h, 4, face, in.fontSize);
    label(LegendNumber(valueAt(D2DPoint(x + 1.5 * h, y + h)), in.decimals), x + 1.5 * h, y + h, 0, face, in.fontSize);
    label(tick, x - 0.1 * h, y - h, 2, QStringLiteral("Arial"), in.fontSize);
    label(QStringLiteral("0"), x - 0.1 * h, y, 2, face, in.fontSize);
    label(tick, x - 0.1 * h, y + h, 2, QStringLiteral("Arial"), in.fontSize);
    // The escape is a full-width colon, not the ASCII one, which matters to code that searches for
    // this label.
    label(QStringLiteral("Base\uFF1A") + LegendNumber(in.base, in.decimals), x + 2.0 * h, y, 6, face, in.fontSize);
    label(in.title, x + h, y + 1.3 * h, 0, face, in.fontSize + 1.0);
}

QString ProfileLegendName(const QString& profileLayer)
{
    return QStringLiteral("Legend_") + profileLayer;
}

LayerBuildResult PlaceProfileLegend(zr::mapdlg::MapLayerBuild& builder, const QString& profileLayer,
                                    const zr::items::ProfilePlotParam& param, const ProfileLegendInput& input,
                                    zr::items::CProfileLegend** placed)
{
    const zr::model::ZrBasemap& page = builder.Page();
    const zr::model::MapDrawContext* dc = page.GetDrawContext();
    // The callback below dereferences the context, so a page without one has to be turned away
    // here.
    if (!dc)
        return LayerBuildResult::Failed;
    LayerBuildRequest request;
    request.name = ProfileLegendName(profileLayer);
    request.typeCode = zr::model::kGroupTypeProfileLegend;
    request.kindEnglish = QStringLiteral("stacked profile legend");
    request.kindChinese = QStringLiteral("剖面平面图图例");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    return builder.Build<zr::items::CProfileLegend>(
        request,
        [&](zr::items::CProfileLegend& legend) {
            BuildProfileLegend(legend, param, *dc, input, &page);
            return true;
        },
        placed);
}

} // namespace zr::profiles
