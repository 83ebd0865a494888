// The contour-label parts of the map items benchmark: (a) the labels placed
// on the fixture's contour layer against the same walk with every place
// free, (e) the background render of the fixture with that labelled layer
// against the same render unlabelled.
#include "bench/map_items_bench.h"

#include "map/items/CContour.h"
#include "map/items/ContourLabels.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapRenderJob.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace itemsbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

// The fixture's map, opened by the map document.
struct LabelMap {
    zr::CMapDoc doc;
    zr::items::CContour* layer = nullptr;
    ~LabelMap() { doc.OnCloseDocument(); }
};

bool OpenLabelMap(const mapbench::MapFixture& map, LabelMap& m)
{
    if (!m.doc.OnOpenDocument(map.mapPath)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(map.mapPath), qPrintable(m.doc.LastError()));
        return false;
    }
    zr::model::ZrBasemap* page = m.doc.GetBasemap();
    m.layer = page ? dynamic_cast<zr::items::CContour*>(page->FindGroup(QStringLiteral("Contour_Field"))) : nullptr;
    if (!m.layer) {
        std::fprintf(stderr, "the fixture has no contour layer\n");
        return false;
    }
    // Every level labelled, 1 mm high, straight along the chord.
    m.layer->LevelMethod = 0;
    m.layer->MajorLabel = true;
    m.layer->MinorLabel = true;
    m.layer->LabelSize = 1.0;
    m.layer->LabelDecimal = 1;
    m.layer->LabelType = 1;
    return true;
}

// A contour layer's own features as the placement's target.
class LayerTarget final : public zr::items::ContourLabelTarget {
public:
    explicit LayerTarget(zr::model::CBaseGroup& g) : m_g(g) {}
    int CurveCount() const override { return m_g.GetCurveCount(); }
    zr::model::D2CurveFeature* Curve(int i) const override { return m_g.GetCurve(i); }
    void AddCurve(std::unique_ptr<zr::model::D2CurveFeature> c) override { m_g.AddCurve(std::move(c)); }
    int AnnoteCount() const override { return m_g.GetAnnoteCount(); }
    const zr::model::D2AnnoteFeature* Annote(int i) const override { return m_g.GetAnnote(i); }
    void AddAnnote(std::unique_ptr<zr::model::D2AnnoteFeature> a) override { m_g.AddAnnote(std::move(a)); }

private:
    zr::model::CBaseGroup& m_g;
};

// Seconds of one placement on a fresh copy of the layer (the copy is not timed).
double PlaceOnCopy(const zr::items::CContour& source, zr::items::LabelLookup lookup, int& labels)
{
    zr::items::CContour copy;
    copy = source;
    copy.SetOwner(source.GetOwner());
    LayerTarget target(copy);
    const auto t0 = Clock::now();
    zr::items::PlaceContourLabels(copy, target, source.GetOwner()->GetScaleX(), lookup);
    const double seconds = SecondsSince(t0);
    labels = copy.GetAnnoteCount();
    return seconds;
}

// Milliseconds of one background render of the page into a kViewWidth x
// kViewHeight image, the whole page fitted.
double RenderMs(zr::model::ZrBasemap& page)
{
    zr::model::MapDrawContext* dc = page.GetDrawContext();
    const zr::model::ZrRect client{0, 0, mapbench::kViewWidth, mapbench::kViewHeight};
    page.PrepareForDraw();
    zr::MapRenderRequest request;
    request.page = &page;
    request.context = *dc;
    request.context.AttachDC(nullptr);
    request.context.SetFeedback(nullptr);
    request.pageLock = zr::MapPageDrawLock(&page);
    zr::MapRenderJobState state;
    state.transform.zoom = dc->GetZoom();
    state.transform.client = client;
    state.transform.dpr = 1.0;
    state.transform.valid = true;
    const auto t0 = Clock::now();
    zr::RenderMapPage(request, state);
    const double ms = SecondsSince(t0) * 1e3;
    return state.completed ? ms : -1.0;
}

double BestRenderMs(zr::model::ZrBasemap& page, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double ms = RenderMs(page);
        if (ms < 0.0)
            return -1.0;
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

double LabelsVsWalk(const mapbench::MapFixture& map)
{
    LabelMap m;
    if (!OpenLabelMap(map, m))
        return -1.0;
    constexpr int kRuns = 3;
    double grid = 1e300, free = 1e300;
    int placed = 0, placedFree = 0;
    for (int run = 0; run < kRuns; ++run) {
        grid = std::min(grid, PlaceOnCopy(*m.layer, zr::items::LabelLookup::Grid, placed));
        free = std::min(free, PlaceOnCopy(*m.layer, zr::items::LabelLookup::Free, placedFree));
    }
    std::printf("(a) labels on %d lines at 1:%.0f: %.1f ms placing %d annotations; the walk with every place free "
                "%.1f ms (%d annotations)\n",
                m.layer->GetCurveCount(), m.doc.GetBasemap()->GetScaleX() * 100.0, grid * 1e3, placed, free * 1e3,
                placedFree);
    return free > 0.0 ? grid / free : -1.0;
}

double LabelledVsPlain(const mapbench::MapFixture& map)
{
    LabelMap m;
    if (!OpenLabelMap(map, m))
        return -1.0;
    zr::model::ZrBasemap& page = *m.doc.GetBasemap();
    zr::model::MapDrawContext* dc = page.GetDrawContext();
    const zr::model::D2DBox* full = page.GetFullExtent(true);
    if (!dc || !full || full->IsEmpty())
        return -1.0;
    dc->SetDeviceRect(zr::model::ZrRect{0, 0, mapbench::kViewWidth, mapbench::kViewHeight});
    zr::model::nav::FitFullPage(*dc, *full, zr::model::ZrRect{0, 0, mapbench::kViewWidth, mapbench::kViewHeight});

    constexpr int kRuns = 5;
    RenderMs(page); // warm the grid layer's display image and the fonts
    const double plain = BestRenderMs(page, kRuns);
    m.layer->PlaceLabels();
    const int labels = m.layer->GetAnnoteCount();
    RenderMs(page);
    const double labelled = BestRenderMs(page, kRuns);
    if (plain <= 0.0 || labelled < 0.0)
        return -1.0;
    std::printf("(e) render %d x %d: plain %.1f ms, with %d label annotations %.1f ms\n", mapbench::kViewWidth,
                mapbench::kViewHeight, plain, labels, labelled);
    return labelled / plain;
}

} // namespace itemsbench
