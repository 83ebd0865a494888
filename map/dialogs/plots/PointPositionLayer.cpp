#include "map/dialogs/plots/PointPositionLayer.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBasemap.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zr::plots {

QString PointPositionLayerName(const ZrDataBase& db, const QString& columnName)
{
    QString name = db.GetDbName();
    name.chop(4);
    return QStringLiteral("Point Position Symbol_%1_%2").arg(name, columnName);
}

PointBuildResult BuildPointPositionGroup(ZrDataBase& db, const zr::model::ZrBasemap& page,
                                         const PointPositionParam& param, zr::model::CBaseGroup& group,
                                         PointBuildCounts* counts)
{
    PointBuildCounts local;
    PointBuildCounts& out = counts ? *counts : local;
    out = {};
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0)
        return PointBuildResult::NoCoordinateColumns;

    const std::unique_ptr<ZrTransform> transform =
        zr::items::MakeSurveyToMapTransform(db.GetProjParam(), page.GetProj4String());

    // Every symbol starts as a copy of this one.
    zr::model::D2PointFeature style;
    style.symbolCode = -(std::clamp(param.symbolIndex, 0, kPointSymbolChoices - 1) + 1);
    style.size = static_cast<float>(param.size);
    style.fillColor = param.fillColor;
    style.lineColor = param.symbolColor;
    style.lineWidthRatio = static_cast<float>(zr::mapdlg::EdgeWeightRatio(param.edgeIndex));

    const int lineCount = db.GetLineCount();
    const std::int64_t total = zr::items::SelectedPointCount(db, xChannel);

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create a point symbol map..."));
    zr::model::ScopedGlobalProgress display(500);
    if (!zr::model::StepGlobalProgress(0, 100))
        return PointBuildResult::Cancelled;
    zr::items::PointProgress progress(total);

    std::vector<double> xs, ys, scratch;
    std::vector<char> keep, usable;
    std::int64_t done = 0;
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        if (!line || !zr::items::ReadLineXY(*line, xChannel, yChannel, nullptr, xs, ys))
            continue;
        const size_t n = xs.size();
        // The line's start is a progress point of its own.
        if (!zr::model::StepGlobalProgress(done, total < 1 ? 1 : total))
            return PointBuildResult::Cancelled;

        const ZrChannel* mask = param.maskChannel >= 0 && param.maskChannel < line->GetChannelCount()
                                    ? line->GetChannel(param.maskChannel)
                                    : nullptr;
        if (mask)
            zr::items::ReadColumnMask(*mask, n, keep, scratch);
        zr::items::ConvertMarkingUsable(transform.get(), xs, ys, usable);

        for (size_t j = 0; j < n; ++j) {
            if (!progress.Step(done + static_cast<std::int64_t>(j)))
                return PointBuildResult::Cancelled;
            if (mask && !keep[j])
                continue;
            if (zr::items::IsMissingSample(xs[j]) || zr::items::IsMissingSample(ys[j])) {
                if (transform && usable[j])
                    ++out.unconverted;
                continue;
            }
            auto point = std::make_unique<zr::model::D2PointFeature>(style);
            point->SetPoint(xs[j], ys[j]);
            group.AddPoint(std::move(point));
            ++out.drawn;
        }
        done += static_cast<std::int64_t>(n);
    }
    zr::model::D2DBox extent;
    group.GetDataExtent(&extent);
    zr::model::StepGlobalProgress(100, 100);
    return PointBuildResult::Built;
}

} // namespace zr::plots
