/*
 * Builds a group of point symbols, one copy of a prepared style for each survey position that
 * passes the mask. The walk over lines and points is done by WalkSurveyPoints; the three lambdas
 * prepare a line, filter its points and add the symbols. They share the mask and its flags, which
 * are renewed for each line.
 */
#include "map/dialogs/plots/PointPositionLayer.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/SurveyPointWalk.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"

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
    // Cuts four characters, a dot and a three-letter extension: a ten-character name keeps its
    // first six.
    name.chop(4);
    return QStringLiteral("Point Position Symbol_%1_%2").arg(name, columnName);
}

PointBuildResult BuildPointPositionGroup(ZrDataBase& db, const zr::model::ZrBasemap& page,
                                         const PointPositionParam& param, zr::model::CBaseGroup& group,
                                         PointBuildCounts* counts)
{
    PointBuildCounts local;
    // Without a counter from the caller the counts go to a local one, so the walk and the lambdas
    // need no null test.
    PointBuildCounts& out = counts ? *counts : local;
    out = {};

    // Every symbol starts as a copy of this one.
    zr::model::D2PointFeature style;
    // Index 0 gives code -1 and 14 gives -15; an index of 20 is held at 14 and also gives -15.
    style.symbolCode = -(std::clamp(param.symbolIndex, 0, kPointSymbolChoices - 1) + 1);
    style.size = static_cast<float>(param.size);
    style.fillColor = param.fillColor;
    style.lineColor = param.symbolColor;
    style.lineWidthRatio = static_cast<float>(zr::mapdlg::EdgeWeightRatio(param.edgeIndex));

    std::vector<double> scratch;
    std::vector<char> keep;
    const ZrChannel* mask = nullptr;
    const zr::mapdlg::SurveyPointWalk walk = zr::mapdlg::WalkSurveyPoints(
        db, page, QStringLiteral("Create a point symbol map..."), group, out.unconverted,
        [&](ZrLine& line, size_t n) {
            // Looked up again for each line, because lines can differ in their number of columns;
            // a null mask lets every point of the line through.
            mask = param.maskChannel >= 0 && param.maskChannel < line.GetChannelCount()
                       ? line.GetChannel(param.maskChannel)
                       : nullptr;
            // `keep` and `scratch` are declared outside the walk so that their storage is reused
            // from line to line.
            if (mask)
                zr::items::ReadColumnMask(*mask, n, keep, scratch);
            return n;
        },
        [&](size_t j) { return !mask || keep[j]; },
        [&](size_t, double x, double y) {
            auto point = std::make_unique<zr::model::D2PointFeature>(style);
            point->SetPoint(x, y);
            group.AddPoint(std::move(point));
            ++out.drawn;
        });
    return zr::mapdlg::BuildResultOf<PointBuildResult>(walk);
}

} // namespace zr::plots
