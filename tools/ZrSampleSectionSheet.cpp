#include "tools/ZrSampleSectionSheet.h"
#include "tools/ZrSampleEM.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrSecBasemap.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/model/ZrGrid.h"
#include "section/dialogs/CDlgSectionMapLegend.h"
#include "section/dialogs/SectionSurroundItems.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionDigitItems.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionOutlineExport.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zr {

namespace {

// The outline traces the sample's conductive body where it is strongest on
// the sections' line: a little inside where it blends into the layers.
constexpr double kOutlineShrink = 0.8;
constexpr int kOutlineVertices = 24;

// The body's outline on the page through the view's reference section; empty
// when the view has none.
std::vector<model::D2DPoint> BodyOutlineOn(const model::ZrSecBasemap& page, int viewId)
{
    const section::SectionReference ref = section::FindReferenceSection(page, viewId);
    if (!ref.frame || !ref.geometry || ref.geometry->Stations.empty())
        return {};
    const section::SectionFrame& frame = *ref.frame;
    // The line's northing: its stations' centre; the body's section there
    // shrinks with the line's distance from its centre.
    const double north = ref.geometry->CentreY;
    const double across = (north - SampleEmBody::kNorth) / SampleEmBody::kHalfNorth;
    if (across * across >= 1.0)
        return {};
    const double shrink = kOutlineShrink * std::sqrt(1.0 - across * across);
    // A section of depths (negative downwards) or of elevations under the
    // soundings' ground.
    const bool elevations = std::max(frame.DataYMin, frame.DataYMax) > 0.0;
    std::vector<model::D2DPoint> points;
    for (int k = 0; k < kOutlineVertices; ++k) {
        const double a = 2.0 * std::numbers::pi * k / kOutlineVertices;
        const double east = SampleEmBody::kEast + SampleEmBody::kHalfEast * shrink * std::cos(a);
        const double depth = SampleEmBody::kDepth + SampleEmBody::kHalfHeight * shrink * std::sin(a);
        const double v = elevations ? SampleEmGroundElevation(east) - depth : -depth;
        double px = 0.0;
        double py = 0.0;
        section::WorldToPage(frame, *ref.geometry, east, north, v, px, py);
        points.emplace_back(px, py);
    }
    return points;
}

} // namespace

void DrawSampleLayerOnTop(model::ZrSecBasemap& page, model::CBaseGroup* layer)
{
    if (!layer)
        return;
    int lowest = layer->drawOrder;
    for (const auto& [key, g] : page.Groups())
        if (g && g.get() != layer && g->GetViewId() == layer->GetViewId())
            lowest = std::min(lowest, g->drawOrder);
    for (const auto& [key, g] : page.Groups())
        if (g && g.get() != layer && g->drawOrder >= lowest && g->drawOrder < layer->drawOrder)
            ++g->drawOrder;
    layer->drawOrder = lowest;
}

bool FinishSampleSectionSheet(model::ZrSecBasemap& page, int planId, const int (&sectionViews)[2],
                              const QString& polygonPath, QString& error)
{
    const model::ParentName* plan = page.GetViewById(planId);
    if (!plan) {
        error = QStringLiteral("The sample sheet has no plan view.");
        return false;
    }
    const model::D2DBox planRect = plan->rcView;
    // Below the plan: its scale bar on the left, the title block on the
    // right; above it, at its right end, the north arrow.
    MapLabelInfo texts;
    texts.company = QStringLiteral("Sample Exploration");
    texts.mapName = QStringLiteral("TEM Survey, Line 2");
    texts.cartographer = QStringLiteral("Field Crew");
    texts.examiner = QStringLiteral("Geophysics");
    texts.mapper = QStringLiteral("Field Crew");
    texts.principal = QStringLiteral("Project Lead");
    texts.engineer = QStringLiteral("Geophysics");
    texts.mapId = QStringLiteral("EM-02");
    texts.subId = QStringLiteral("1");
    // The plan's scale: its ground metres per page centimetre.
    texts.scale = QStringLiteral("1:%1").arg(std::llround(plan->dScale * 100.0));
    texts.date = QStringLiteral("2026-12");
    texts.dataSource = QStringLiteral("SampleEM.zdb");
    const model::D2DBox titleRect(planRect.xmax - 14.0, planRect.xmax, planRect.ymax + 0.4, planRect.ymax + 3.2);
    if (!section::PlaceSectionLabel(page, nullptr, titleRect, texts, 1)) {
        error = QStringLiteral("The sample sheet's title block could not be placed.");
        return false;
    }
    if (!section::PlaceSectionScaleBar(page, nullptr, planId, model::D2DPoint(planRect.xmin + 3.0, planRect.ymax + 1.6),
                                       QStringLiteral("m"), 0, 0)) {
        error = QStringLiteral("The sample sheet's scale bar could not be placed.");
        return false;
    }
    const model::D2DBox arrowRect(planRect.xmax - 1.2, planRect.xmax, planRect.ymin - 2.6, planRect.ymin - 0.2);
    if (!section::PlaceSectionNorthArrow(page, nullptr, arrowRect, 0.0, 0)) {
        error = QStringLiteral("The sample sheet's north arrow could not be placed.");
        return false;
    }

    // The plan grid's colour bar between the scale bar and the title block.
    model::ZrGrid* grid = nullptr;
    std::vector<model::CBaseGroup*> planGroups;
    page.GetViewGroups(planId, planGroups);
    for (model::CBaseGroup* g : planGroups)
        if (!grid)
            grid = dynamic_cast<model::ZrGrid*>(g);
    if (!grid) {
        error = QStringLiteral("The sample sheet's plan holds no grid.");
        return false;
    }
    mapdlg::LegendBarValues bar;
    bar.title = QStringLiteral("nT");
    bar.fontSize = 1.8;
    bar.widthMm = 6.0;
    bar.heightMm = 24.0;
    bar.x = planRect.xmin + 8.0;
    bar.y = planRect.ymax + 0.6;
    bar.labelCount = 5;
    if (!section::PlaceGridLegendBar(page, nullptr, *grid, bar)) {
        error = QStringLiteral("The sample sheet's colour bar could not be placed.");
        return false;
    }

    // The grid section's axes restyled: ticks outside, darker and heavier
    // lines, larger titles, dashed reference lines across the section.
    std::vector<model::CBaseGroup*> sectionGroups;
    page.GetViewGroups(sectionViews[0], sectionGroups);
    for (model::CBaseGroup* g : sectionGroups) {
        auto* axis = dynamic_cast<section::CSectionAxis*>(g);
        if (!axis)
            continue;
        axis->TickMode = section::CSectionAxis::kTicksOutside;
        axis->AxisColor = 0x603000;
        axis->AxisLineWidth = 0.2;
        axis->TitleSize *= 1.5;
        axis->LabelColor = 0x603000;
        axis->RefLineType = -2;
        axis->RefLineColor = 0xA0A0A0;
        if (!axis->Rebuild()) {
            error = QStringLiteral("The sample sheet's section axes could not be restyled.");
            return false;
        }
    }

    // The body traced on both sections: one group, so the file holds one
    // body of two sections.
    int made = 0;
    for (int k = 0; k < 2; ++k) {
        section::SectionDigitItem item;
        item.name = QStringLiteral("Conductor_%1").arg(k + 1);
        item.group = QStringLiteral("Conductor");
        item.points = BodyOutlineOn(page, sectionViews[k]);
        // An outline only, so the section shows through the traced body.
        item.fillColor = model::kNoColor;
        item.lineColor = 0x000000;
        item.lineSize = 0.4;
        if (item.points.size() < 3)
            continue;
        if (section::AddSectionOutline(page, sectionViews[k], section::SectionOutlineKind::Polygon, item) !=
            section::SectionDigitCheck::Ok) {
            error = QStringLiteral("The body's outline could not be added to the sample sheet.");
            return false;
        }
        DrawSampleLayerOnTop(page, section::FindSectionDigitLayer(page, sectionViews[k], section::SectionOutlineKind::Polygon));
        ++made;
    }
    if (made != 2) {
        error = QStringLiteral("The sample sheet's sections give no place for the body's outline.");
        return false;
    }
    QStringList messages;
    const std::vector<section::SectionExportItem> items = section::GatherSectionExportItems(
        page, section::SectionOutlineKind::Polygon,
        section::ListSectionOutlines(page, section::SectionOutlineKind::Polygon), messages);
    section::SectionOutlineWriteReport report;
    if (items.size() != 2 ||
        !section::WriteSectionOutlineFile(polygonPath, section::SectionOutlineKind::Polygon, items, report)) {
        error = QStringLiteral("The sample's section polygon file %1 could not be written.").arg(polygonPath);
        return false;
    }
    return true;
}

} // namespace zr
