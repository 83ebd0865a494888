#include "PageGroupSupport.h"

#include "CBaseGroup.h"
#include "Feature.h"
#include "MapDrawContext.h"
#include "RowBandDraw.h"
#include "ZrGrid.h"

#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "platform/paths/ZrPath.h"

#include <QPainter>

namespace zr::model {

namespace {
// Below this many lines and areas one pass draws a layer faster than bands.
constexpr int kPageBandMinFeatures = 2000;

// Lines the painter lays out along their whole length (dashes, decorated
// kinds, splines) would fall differently when a band cuts them: a layer
// with any of them is drawn in one pass.
bool PageLinesCutCleanly(const CBaseGroup& g)
{
    for (int i = 0; i < g.GetCurveCount(); ++i) {
        const D2CurveFeature* c = g.GetCurve(i);
        if (c && (c->lineType != -1 || c->tension != 0.0f))
            return false;
    }
    return true;
}
} // namespace

bool DrawPageGroup(CBaseGroup& g, QPainter* painter, MapDrawContext* ctx)
{
    const bool banded = DrawsInBackground(ctx) && painter && g.CanDrawInBands() &&
                        ctx->GetFeaturePass() == MapDrawContext::FeaturePass::All &&
                        g.GetCurveCount() + g.GetPolygonCount() >= kPageBandMinFeatures &&
                        CanDrawInRowBands(*painter) && PageLinesCutCleanly(g);
    if (!banded)
        return g.DrawClipped(painter, ctx);
    if (!DrawInRowBands(*painter, *ctx, [&g](QPainter& p, MapDrawContext& c) { return g.DrawClipped(&p, &c); }))
        return false;
    if (g.GetAnnoteCount() + g.GetPointCount() == 0)
        return true;
    ctx->SetFeaturePass(MapDrawContext::FeaturePass::PointsAndTexts);
    const bool ok = g.DrawClipped(painter, ctx);
    ctx->SetFeaturePass(MapDrawContext::FeaturePass::All);
    return ok;
}

QString GridPropertyFilePath(const QString& mapFilePath, const QString& layerKey)
{
    const QString folder = GetAssistDirectory();
    return (folder.isEmpty() ? QStringLiteral("imgasst/") : zr::WithTrailingSlash(folder))
        + CComUtil::GetFileNameNotExt(mapFilePath) + QLatin1Char('_') + layerKey + QStringLiteral(".pro");
}

void MoveGridPropertyFile(CBaseGroup& group, const QString& newPath)
{
    auto* grid = dynamic_cast<ZrGrid*>(&group);
    if (!grid)
        return;
    if (CmImage* image = grid->GetImage()) {
        image->DeleteGridProperty();
        image->SetPropertyPath(newPath);
        image->SaveGridProperty();
    }
}

} // namespace zr::model
