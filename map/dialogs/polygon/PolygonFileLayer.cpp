/*
 * Turns the flat vertex list and per-polygon counts of a polygon file into a finished layer, then
 * swaps that layer onto a map page. Drawing reads the file, names the layer after it, builds the
 * group off the page, clips it if asked, and then replaces any group of the same name. Steps that
 * can fail on bad input come before the first page change, so an early return needs no undoing.
 */
#include "map/dialogs/polygon/PolygonFileLayer.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/GroupClip.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/paths/ZrPath.h"

#include <cstddef>
#include <optional>

namespace zr::polygon {

using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

// Cuts four characters whatever the extension is: "C:\maps\area.ply" gives "area.ply", then
// "PLY_area". A name shorter than four characters, such as "abc", gives just "PLY_"; without the
// clamp at 0 the negative length would make left() return the whole name.
QString PolygonLayerName(const QString& path)
{
    const QString file = zr::FileNameOf(zr::NormalizeSeparators(path));
    return QStringLiteral("PLY_") + file.left(std::max<qsizetype>(0, file.size() - 4));
}

std::unique_ptr<CBaseGroup> BuildPolygonLayer(const QString& name, const std::vector<Point2d>& points,
                                              const std::vector<int>& counts, const PolygonDrawOptions& options)
{
    // The counts come from a file: they must cover the vertex list exactly,
    // summed without overflow, before any vertex is taken by them.
    std::size_t total = 0;
    for (int c : counts) {
        // Since total never passes points.size(), the subtraction cannot wrap. With 10 points and
        // counts 4 and 7, the second test is 7 > 6 and the build is refused.
        if (c < 0 || static_cast<std::size_t>(c) > points.size() - total)
            return nullptr;
        total += static_cast<std::size_t>(c);
    }
    if (total != points.size() || total == 0)
        return nullptr;

    auto group = std::make_unique<CBaseGroup>();
    group->name = name;
    group->SetCoordKind(options.pageUnits ? zr::model::kCoordPageUnits : zr::model::kCoordData);
    group->SetViewName(options.pageUnits ? QStringLiteral("Base Map") : QStringLiteral("Data"));

    const auto lineColor = static_cast<std::int32_t>(options.lineColor);
    const auto fillColor = static_cast<std::int32_t>(options.fillColor);
    D2CurveFeature* curve = nullptr;
    D2PolygonFeature* polygon = nullptr;
    // Runs on through the whole vertex list across the polygons; the count check above is what
    // keeps it in range.
    std::size_t at = 0;
    for (int c : counts) {
        // A zero count adds no part. Counts 4, 0, 3 give two features, or one feature with two
        // parts when oneFeature is set.
        if (c == 0)
            continue;
        auto part = std::make_unique<D2Polyline>();
        part->Reserve(c);
        for (int k = 0; k < c; ++k, ++at)
            part->AddPoint(points[at].x, points[at].y);
        if (options.asPolyline) {
            // The raw pointer refers to the feature last handed to the group, which owns it. With
            // oneFeature it is reused for each later part; otherwise each part gets a new feature.
            if (!curve || !options.oneFeature) {
                auto made = std::make_unique<D2CurveFeature>();
                curve = made.get();
                group->AddCurve(std::move(made));
            }
            curve->color = lineColor;
            curve->lineWidth = options.lineWeight;
            curve->AddPart(std::move(part));
        } else {
            if (!polygon || !options.oneFeature) {
                auto made = std::make_unique<D2PolygonFeature>();
                polygon = made.get();
                group->AddPolygon(std::move(made));
            }
            polygon->lineColor = lineColor;
            polygon->fillColor = fillColor;
            polygon->lineWidth = options.lineWeight;
            polygon->AddPart(std::move(part));
        }
    }
    return group;
}

PolygonDrawStatus DrawPolygonFileOnPage(zr::CMapDoc* doc, zr::model::ZrBasemap& page, const QString& path,
                                        const PolygonDrawOptions& options, const std::function<void()>& beforeChange)
{
    std::vector<Point2d> points;
    std::vector<int> counts;
    if (!CZoralMath::ReadPlyFile(path, &points, &counts))
        return PolygonDrawStatus::ReadFailed;
    // Tested before building, because BuildPolygonLayer also returns null for no vertices and the
    // caller would then report a read failure.
    if (points.empty())
        return PolygonDrawStatus::Empty;
    const QString name = PolygonLayerName(path);
    std::unique_ptr<CBaseGroup> layer = BuildPolygonLayer(name, points, counts, options);
    if (!layer)
        return PolygonDrawStatus::ReadFailed;

    std::optional<zr::MapEditScope> scope;
    if (doc)
        scope.emplace(doc);
    if (options.clipToFrame) {
        const zr::model::D2DBox* frame = options.pageUnits ? page.GetPageRect() : page.GetMapDataRect();
        zr::model::ClipGroupToBox(*frame, *layer);
        // The clip keeps polygons that do not meet the frame at all; those lie
        // wholly outside it and go too.
        for (int i = layer->GetPolygonCount() - 1; i >= 0; --i) {
            // Counting down keeps the remaining indexes valid after a removal. The comparisons are
            // strict, so a polygon whose box just touches the frame stays.
            D2PolygonFeature* f = layer->GetPolygon(i);
            const zr::model::D2DBox* box = f ? f->GetBoundRect() : nullptr;
            if (box && (box->xmin > frame->xmax || box->xmax < frame->xmin || box->ymin > frame->ymax ||
                        box->ymax < frame->ymin))
                layer->RemovePolygon(f);
        }
    }
    if (beforeChange)
        beforeChange();
    zr::model::ZrHtyStack* history = page.GetHistory();
    if (CBaseGroup* existing = page.FindGroup(name)) {
        // Recorded while the group is still on the page, and before the addition, so the history
        // holds the two steps in the order they happen.
        if (history)
            history->RecordDeleteGroup(existing);
        page.RemoveGroup(existing);
    }
    CBaseGroup* added = page.AddGroupToView(name, std::move(layer), true);
    if (history && added)
        history->RecordAddGroup(added);
    if (doc)
        doc->SetModifiedFlag(true);
    return PolygonDrawStatus::Drawn;
}

} // namespace zr::polygon
