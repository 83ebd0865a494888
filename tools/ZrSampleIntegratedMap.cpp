#include "tools/ZrSampleIntegratedMap.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/CMapDoc.h"
#include "section/view/CSecDoc.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr double kPaperWidth = 42.0;
constexpr double kPaperHeight = 29.7;
constexpr double kMargin = 2.0;

// The largest rectangle of the source's shape centred in the box.
model::D2DBox FitInto(const model::D2DBox& source, const model::D2DBox& box)
{
    const double sw = source.xmax - source.xmin;
    const double sh = source.ymax - source.ymin;
    const double bw = box.xmax - box.xmin;
    const double bh = box.ymax - box.ymin;
    const double f = std::min(bw / sw, bh / sh);
    const double w = sw * f;
    const double h = sh * f;
    const double x = box.xmin + (bw - w) / 2.0;
    const double y = box.ymin + (bh - h) / 2.0;
    return model::D2DBox(x, x + w, y, y + h);
}

} // namespace

bool WriteSampleIntegratedMap(const QString& planMapPath, const QString& path, QString& error)
{
    CMapDoc plan;
    if (!plan.OnOpenDocument(planMapPath) || !plan.GetBasemap()) {
        error = plan.LastError().isEmpty() ? QStringLiteral("Failed to load %1!").arg(planMapPath) : plan.LastError();
        return false;
    }
    model::ZrBasemap& source = *plan.GetBasemap();

    auto page = std::make_unique<model::ZrSecBasemap>();
    page->SetFilePath(path);
    model::PageSetupParam setup;
    setup.strPaperName = QStringLiteral("A3");
    setup.nLayout = 0;
    setup.dWidth = kPaperWidth;
    setup.dHeight = kPaperHeight;
    setup.dTopMargin = setup.dLeftMargin = setup.dBottomMargin = setup.dRightMargin = kMargin;
    page->SetPageSetup(setup);
    page->SetScale(1.0, 1.0);
    const model::D2DBox mainRect(kMargin, kPaperWidth - kMargin, kMargin, kPaperHeight - kMargin);
    page->SetPageRect(mainRect);
    page->SetMapDataRect(mainRect);

    const QString name = QFileInfo(path).fileName();
    page->FindOrAddView(name, -1, mainRect, model::kViewKindMain, model::kSecTreeImageMain);

    // The plan view starts where the plan map's groups sit on their own page
    // and is then moved and scaled into the left half, its groups along.
    // Both views stand on the page beside the main view, so that no
    // arrangement of the main view's children squeezes the plan.
    std::vector<std::unique_ptr<model::CBaseGroup>> clones;
    model::D2DBox planRect;
    for (model::CBaseGroup* g : source.GetViewGroups(model::kViewData)) {
        // The grid and its contours; the survey's lines, labels and profiles stay on the plan map.
        if (g->type != model::kGroupTypeGrid && g->type != model::kGroupTypeContour)
            continue;
        std::unique_ptr<model::CBaseGroup> clone = model::CloneGroupToPage(g);
        if (!clone) {
            error = QStringLiteral("The layer %1 of %2 could not be copied.").arg(g->GetName(), planMapPath);
            return false;
        }
        clones.push_back(std::move(clone));
    }
    if (const model::D2DBox* rect = source.GetPageRect())
        planRect = *rect;
    if (clones.empty() || planRect.IsEmpty()) {
        error = QStringLiteral("%1 holds no data to show.").arg(planMapPath);
        return false;
    }
    const int planId =
        page->FindOrAddView(QStringLiteral("Map"), -1, planRect, model::kViewKindPlan, model::kSecTreeImagePlan);
    if (model::ParentName* v = page->GetViewById(planId)) {
        v->dScale = source.GetScaleDenominator();
        if (const model::D2DBox* range = source.GetMapDataRect())
            v->rcExtra = *range;
    }
    // In the plan map's draw order: a page without a layer tree numbers the
    // groups as they come, so the contours (drawn last) stay over the grid.
    for (auto& clone : clones) {
        const QString layer = clone->GetName();
        page->AddGroup(layer, std::move(clone), QStringLiteral("Map"), planId, false);
    }
    // The survey runs east-west: the plan takes the upper half of the sheet,
    // the section group the lower.
    const double middle = (mainRect.ymin + mainRect.ymax) / 2.0;
    const model::D2DBox upper(mainRect.xmin + 1.0, mainRect.xmax - 1.0, mainRect.ymin + 1.0, middle - 0.5);
    page->SetViewRect(planId, FitInto(planRect, upper));

    const model::D2DBox lower(mainRect.xmin + 1.0, mainRect.xmax - 1.0, middle + 0.5, mainRect.ymax - 1.0);
    page->FindOrAddView(QStringLiteral("Section"), -1, lower, model::kViewKindSectionSet,
                        model::kSecTreeImageSectionSet);

    // Saved fitted into a window of the size the workstation opens on a small screen.
    if (model::MapDrawContext* dc = page->GetDrawContext()) {
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        if (const model::D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            model::nav::FitFullPage(*dc, *full, model::ZrRect{0, 0, 1000, 640});
    }

    CSecDoc doc;
    doc.OnNewDocument();
    doc.SetSectionMap(std::move(page));
    if (!doc.OnSaveDocument(path)) {
        error = doc.LastError();
        return false;
    }
    doc.OnCloseDocument();
    plan.OnCloseDocument();
    return true;
}

} // namespace zr
