/*
 * Puts line paths, point symbols and value postings on a map page through MapLayerBuild. Each
 * function fills a request with the layer's name, type code and kind in two languages, then hands
 * Build a lambda that fills the new layer. That lambda's bool tells the builder whether the layer
 * is fit to be placed, and the outcome goes back to the caller as Build returns it.
 */
#include "map/dialogs/plots/SurveyPlotLayers.h"

#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"
#include "map/items/SurveyColumns.h"
#include "map/items/SurveyLayerNames.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"

#include "libs/linedb/ZrDataBase.h"

namespace zr::plots {

using zr::mapdlg::LayerBuildRequest;
using zr::mapdlg::LayerBuildResult;

LayerBuildResult PlaceLinePaths(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                const zr::items::LinePathParam& param, zr::items::CLinePathPlot** placed)
{
    LayerBuildRequest request;
    // The name depends on the database alone, so a second run on the same database meets the layer
    // of the first by name, even with other parameters.
    request.name = zr::items::LinePathLayerName(db);
    request.typeCode = zr::model::kGroupTypeLinePathPlot;
    request.kindEnglish = QStringLiteral("line path");
    request.kindChinese = QStringLiteral("测线路径");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    return builder.Build<zr::items::CLinePathPlot>(
        request,
        [&](zr::items::CLinePathPlot& layer) {
            // BuildLinePathPlot takes only the database, so the parameters have to be on the layer
            // before the call.
            layer.SetPathParam(param);
            return layer.BuildLinePathPlot(db);
        },
        placed);
}

LayerBuildResult PlacePointSymbols(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db, const QString& column,
                                   const PointPositionParam& param, PointBuildCounts* counts,
                                   zr::model::CBaseGroup** placed)
{
    LayerBuildRequest request;
    request.name = PointPositionLayerName(db, column);
    request.typeCode = 0;
    request.kindEnglish = QStringLiteral("point position symbol");
    request.kindChinese = QStringLiteral("点位符号");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    const zr::model::ZrBasemap& page = builder.Page();
    PointBuildCounts local;
    PointBuildCounts& out = counts ? *counts : local;
    return builder.Build<zr::model::CBaseGroup>(
        request,
        [&](zr::model::CBaseGroup& group) {
            const PointBuildResult r = BuildPointPositionGroup(db, page, param, group, &out);
            // A missing coordinate column is the one result reported to the user here; a cancel
            // was the user's own choice and passes without a message.
            if (r == PointBuildResult::NoCoordinateColumns)
                zr::items::ShowNoCoordinateColumns();
            // A cancelled build leaves the group partly filled, so nothing but Built may count as
            // success.
            return r == PointBuildResult::Built;
        },
        placed);
}

LayerBuildResult PlacePosting(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                              const zr::items::PostingParam& param, zr::items::CPosting** placed)
{
    LayerBuildRequest request;
    // The posted column is part of the name, so postings of two columns of one database do not
    // replace each other.
    request.name = zr::items::PostingLayerName(db, param.LabelChannel);
    request.typeCode = zr::model::kGroupTypePosting;
    request.kindEnglish = QStringLiteral("value posting");
    request.kindChinese = QStringLiteral("数值标注");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    return builder.Build<zr::items::CPosting>(
        request,
        [&](zr::items::CPosting& layer) {
            layer.SetPostingParam(param);
            return layer.BuildPosting(db);
        },
        placed);
}

} // namespace zr::plots
