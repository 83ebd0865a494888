#include "tools/ZrSampleGradedLegends.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/GradedLegendLayers.h"
#include "map/items/CColorAndProportional.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zr {

namespace {

using items::CColorAndProportional;
using model::CBaseGroup;
using model::D2DBox;

// Room left between the legends and whatever they stand beside (cm).
constexpr double kSampleLegendMargin = 0.8;

CColorAndProportional* SampleFirstGradedLayer(model::ZrBasemap& page)
{
    for (int i = 0; i < page.GetGroupCount(); ++i) {
        CBaseGroup* group = page.GetGroupAt(i);
        if (group && group->type == model::kGroupTypeColorAndProportional)
            if (auto* layer = dynamic_cast<CColorAndProportional*>(group))
                return layer;
    }
    return nullptr;
}

// The page box a legend group covers: its symbols and its texts as drawn.
D2DBox SampleLegendBox(CBaseGroup& group)
{
    D2DBox box;
    for (int i = 0; i < group.GetPointCount(); ++i) {
        const model::D2PointFeature* p = group.GetPoint(i);
        const double half = std::fabs(p->size) / 20.0;
        box.Union(D2DBox(p->x - half, p->x + half, p->y - half, p->y + half));
    }
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        model::D2AnnoteFeature text = *group.GetAnnote(i);
        text.pageUnits = true;
        box.Union(text.GetTextExtent(1.0));
    }
    return box;
}

// Four symbols over the values the layer's symbols stand for (read back
// from their sizes); without symbols, 1 to 4 mm.
gradedlegend::ScaleLegendInput SampleLegendScaleInput(const CColorAndProportional& layer)
{
    const auto& p = layer.Param;
    gradedlegend::ScaleLegendInput in;
    in.base = p.PpBase;
    in.factor = p.PpCoefficient > 0.0 ? p.PpCoefficient : 1.0;
    in.count = 4;
    in.title = p.PpChannel;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int i = 0; i < layer.GetPointCount(); ++i) {
        const double size = layer.GetPoint(i)->size;
        if (!(size > 0.0) || !std::isfinite(size))
            continue;
        const double value = size * in.factor + in.base;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    if (!(high > low)) {
        in.minimum = in.base + in.factor;
        in.increment = in.factor;
        return in;
    }
    // The largest round step (1, 2 or 5 times a power of ten) that puts
    // four values inside the range, the first a multiple of the step.
    const double power = std::pow(10.0, std::floor(std::log10((high - low) / 3.0)));
    for (double step : {10.0, 5.0, 2.0, 1.0, 0.5, 0.2, 0.1}) {
        in.increment = step * power;
        in.minimum = std::ceil(low / in.increment) * in.increment;
        // The first symbol needs a size: its value lies above the base.
        if (in.minimum <= in.base)
            in.minimum += std::floor((in.base - in.minimum) / in.increment + 1.0) * in.increment;
        if (in.minimum + (in.count - 1) * in.increment <= high + 1e-9 * std::fabs(high))
            break;
    }
    return in;
}

// Where two legends of the given sizes go: their lower left corners. Bands
// of the paper outside everything on the page come first, the corner inside
// the map frame last.
std::pair<model::D2DPoint, model::D2DPoint> SampleLegendCorners(model::ZrBasemap& page, const D2DBox& occupied,
                                                          const D2DBox& a, const D2DBox& b)
{
    const double wa = a.xmax - a.xmin, ha = a.ymax - a.ymin;
    const double wb = b.xmax - b.xmin, hb = b.ymax - b.ymin;
    const double m = kSampleLegendMargin;
    double paperW = 0.0, paperH = 0.0;
    if (const model::ZrPaperSize* paper = page.GetPaperSize()) {
        paperW = paper->Width;
        paperH = paper->Height;
        if (const model::ZrTemplate* t = page.GetTemplate(); t && t->Rotation != 0)
            std::swap(paperW, paperH);
    }
    const D2DBox used = occupied.IsEmpty() ? *page.GetPageRect() : occupied;

    // Right of the map: stacked, the colour legend at the bottom.
    if (paperW - used.xmax >= std::max(wa, wb) + 2 * m && used.ymax - used.ymin >= ha + hb + m)
        return {{used.xmax + m, used.ymax}, {used.xmax + m, used.ymax - ha - m}};
    // Below, above, then left of it: side by side, or stacked on the left.
    const double across = wa + wb + m;
    if (paperH - used.ymax >= std::max(ha, hb) + 2 * m && used.xmax - used.xmin >= across)
        return {{used.xmin, used.ymax + m + std::max(ha, hb)}, {used.xmin + wa + m, used.ymax + m + std::max(ha, hb)}};
    if (used.ymin >= std::max(ha, hb) + 2 * m && used.xmax - used.xmin >= across)
        return {{used.xmin, used.ymin - m}, {used.xmin + wa + m, used.ymin - m}};
    if (used.xmin >= std::max(wa, wb) + 2 * m && used.ymax - used.ymin >= ha + hb + m) {
        const double x = used.xmin - m - std::max(wa, wb);
        return {{x, used.ymax}, {x, used.ymax - ha - m}};
    }
    // Inside the map frame, its lower right corner: the colour legend
    // rightmost.
    const D2DBox frame = *page.GetPageRect();
    const double bottom = frame.ymax - m / 2;
    return {{frame.xmax - m / 2 - wa, bottom}, {frame.xmax - m / 2 - wa - m - wb, bottom}};
}

} // namespace

bool AddSampleGradedLegends(mapdlg::MapLayerBuild& builder, model::ZrBasemap& page, QString& error)
{
    CColorAndProportional* layer = SampleFirstGradedLayer(page);
    if (!layer) {
        error = QStringLiteral("The map holds no colour-graded or scaled symbol layer.");
        return false;
    }
    const bool color = layer->Param.ColorGrading != 0;
    const bool scale = layer->Param.ScaledSymbols != 0;
    const QString colorName = gradedlegend::ColorLegendName(*layer);
    const QString scaleName = gradedlegend::ScaleLegendName(*layer);

    // The legends are made once at (0, 0) to learn their sizes.
    const double dpi = 96.0;
    gradedlegend::ColorLegendInput colorIn;
    colorIn.title = layer->Param.ClrChannel;
    gradedlegend::ScaleLegendInput scaleIn = SampleLegendScaleInput(*layer);
    // The scale legend's rows are as far apart as 0.75 of its largest
    // symbol: small symbols get a smaller font, so that labels do not run
    // into each other.
    double largest = 0.0;
    for (int i = 0; i < scaleIn.count; ++i)
        largest = std::max(largest,
                           std::fabs((scaleIn.minimum + i * scaleIn.increment - scaleIn.base) / scaleIn.factor));
    scaleIn.fontSize = std::clamp(0.75 * largest, 1.5, 2.5);
    CBaseGroup colorTrial;
    CBaseGroup scaleTrial;
    if ((color && !gradedlegend::FillColorLegend(colorTrial, *layer, colorIn, dpi))
        || (scale && !gradedlegend::FillScaleLegend(scaleTrial, *layer, scaleIn))) {
        error = QStringLiteral("The legends of %1 do not fit on a page.").arg(layer->name);
        return false;
    }
    const D2DBox colorBox = color ? SampleLegendBox(colorTrial) : D2DBox(0, 0, 0, 0);
    const D2DBox scaleBox = scale ? SampleLegendBox(scaleTrial) : D2DBox(0, 0, 0, 0);

    // Everything on the page but earlier legends of this layer.
    D2DBox occupied;
    for (int i = 0; i < page.GetGroupCount(); ++i) {
        CBaseGroup* group = page.GetGroupAt(i);
        if (!group || !group->visible || group->name == colorName || group->name == scaleName)
            continue;
        if (const D2DBox* e = group->GetMapExtent(); e && !e->IsEmpty())
            occupied.Union(*e);
    }
    const auto [colorAt, scaleAt] = SampleLegendCorners(page, occupied, colorBox, scaleBox);
    // A legend's corner is its (x, y) input; the trial put it at (0, 0).
    colorIn.x = colorAt.x - colorBox.xmin;
    colorIn.y = colorAt.y - colorBox.ymax;
    scaleIn.x = scaleAt.x - scaleBox.xmin;
    scaleIn.y = scaleAt.y - scaleBox.ymax;

    if (color && gradedlegend::PlaceColorLegend(builder, *layer, colorIn, dpi) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The colour legend of %1 could not be placed.").arg(layer->name);
        return false;
    }
    if (scale && gradedlegend::PlaceScaleLegend(builder, *layer, scaleIn) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The scale legend of %1 could not be placed.").arg(layer->name);
        return false;
    }
    return true;
}

} // namespace zr
