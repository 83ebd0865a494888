#include "tools/ZrSampleIntegratedMap.h"
#include "tools/ZrSampleSectionPage.h"
#include "tools/ZrSampleSectionPicture.h"
#include "tools/ZrSampleSectionSheet.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/CMapDoc.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionLayerTypes.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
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

// A rainbow from red (conductive) to blue (resistive) as a colour template.
bool WriteSectionTemplate(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "{ red green blue }\n";
    constexpr int kColours = 32;
    for (int i = 0; i < kColours; ++i) {
        const QColor c = QColor::fromHsvF(float(0.67 * i / (kColours - 1)), 0.9f, 1.0f);
        out << c.red() << ' ' << c.green() << ' ' << c.blue() << '\n';
    }
    out.flush();
    return file.commit();
}

// The section grid of the EM database's second line in the section group
// `setId`, laid out in `area`, with labelled contours over it.
bool AddSampleSectionGrid(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                          const SampleEmColumns& columns, const QString& folder, QString& error)
{
    const QString dbPath = db.GetDbPath();
    constexpr int kLine = 1;
    auto layer = std::make_unique<section::CSectionGrid>();
    layer->XChannel = columns.x;
    layer->YChannel = columns.y;
    layer->Offset = columns.elevation;
    layer->DepthChannels = columns.depths;
    layer->ColorChannels = columns.values;
    const QString tbl = folder + QStringLiteral("Section.tbl");
    if (!WriteSectionTemplate(tbl)) {
        error = QStringLiteral("Cannot write %1").arg(tbl);
        return false;
    }
    const QString lineName = QStringLiteral("L2");
    const QString name = QStringLiteral("Section Grid_") + lineName;
    layer->FirstBuild = 1;
    layer->LayoutRect = area;
    layer->MapName = name;
    layer->DatabasePath = dbPath;
    layer->Line = kLine;
    layer->DepthArrayName = QStringLiteral("Depth");
    layer->ColorArrayName = QStringLiteral("Res");
    layer->Legend = 1;
    layer->XLogBase = 10.0;
    layer->YLogBase = 10.0;
    // Soundings are 5 m apart and the levels reach 300 m.
    layer->XCellSize = 10.0;
    layer->YCellSize = 5.0;
    layer->ShowPointPosition = 1;
    layer->SetGridPath(folder + name + QStringLiteral(".grd"));
    layer->SetColorTemplatePath(tbl);
    const int viewId =
        page.FindOrAddView(lineName, setId, area, model::kViewKindSection, model::kSecTreeImageSection);
    auto* grid = static_cast<section::CSectionGrid*>(page.AddGroup(name, std::move(layer), lineName, viewId, false));
    if (!grid || !grid->CreateFromDatabase(&db)) {
        error = grid ? grid->GetBuildMessage() : QStringLiteral("Cannot place %1").arg(name);
        return false;
    }

    // Contours of the layered earth's steps and of the conductive body.
    auto contours = std::make_unique<section::CSectionContour>();
    contours->Levels = {10.0, 20.0, 50.0, 100.0, 200.0, 400.0};
    contours->LevelColors.assign(contours->Levels.size(), 0x202020);
    contours->LevelWidths.assign(contours->Levels.size(), 0.15);
    contours->LevelLabels.assign(contours->Levels.size(), true);
    contours->LabelSize = 2.0;
    contours->LabelFont = QStringLiteral("Arial");
    contours->LabelColor = 0x202020;
    contours->LabelType = section::CSectionContour::kUpOnMap;
    contours->Smoothing = 1;
    contours->GridName = name;
    const QString contourName = QStringLiteral("Section Contours");
    auto* placed = static_cast<section::CSectionContour*>(
        page.AddGroup(contourName, std::move(contours), lineName, viewId, false));
    if (!placed || !placed->CreateFromGrid(grid)) {
        error = placed ? placed->GetBuildMessage() : QStringLiteral("Cannot place %1").arg(contourName);
        return false;
    }
    // Groups are drawn from the highest draw order down: the grid goes
    // under its companions and the contours over everything.
    std::swap(placed->drawOrder, grid->drawOrder);
    return true;
}

// The resistivity-depth section of the same line, drawn from the soundings
// without gridding, in a view of its own (`viewName`); `line` is 0-based.
bool AddSampleCdiSection(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                         const SampleEmColumns& columns, const QString& templatePath, int line,
                         const QString& viewName, QString& error)
{
    auto layer = std::make_unique<section::CSectionCDI>();
    layer->FirstBuild = 1;
    layer->DatabasePath = db.GetDbPath();
    layer->Line = line;
    layer->XChannel = columns.x;
    layer->YChannel = columns.y;
    layer->TopoChannel = columns.elevation;
    layer->DepthArrayName = QStringLiteral("Depth");
    layer->DepthChannels = columns.depths;
    layer->ColorArrayName = QStringLiteral("Res");
    layer->ColorChannels = columns.values;
    layer->LayoutRect = area;
    layer->Legend = 1;
    layer->ShowColor = 1;
    layer->TemplatePath = templatePath;
    layer->MapName = QStringLiteral("Resistivity Depth_L%1").arg(line + 1);
    const int viewId =
        page.FindOrAddView(viewName, setId, area, model::kViewKindSection, model::kSecTreeImageSection);
    const QString name = layer->MapName;
    auto* cdi = static_cast<section::CSectionCDI*>(page.AddGroup(name, std::move(layer), viewName, viewId, false));
    if (!cdi || !cdi->CreateFromDatabase(&db)) {
        error = cdi ? cdi->GetBuildMessage() : QStringLiteral("Cannot place %1").arg(name);
        return false;
    }
    return true;
}

// A picture of the third line's section (drawn by our own code, with its
// registration file) imported over that line's resistivity-depth section,
// half transparent so that both show.
bool AddSampleSectionPicture(model::ZrSecBasemap& page, int viewId, const QString& emDatabasePath,
                             const QString& folder, QString& error)
{
    const QString png = folder + QStringLiteral("SectionL3.png");
    const QString gcp = folder + QStringLiteral("SectionL3.gcp");
    const model::ParentName* view = page.GetViewById(viewId);
    if (!view || !WriteSampleSectionPicture(emDatabasePath, png, gcp, error, 2, true) ||
        !ImportSampleSectionPicture(page, view->strName, QStringLiteral("Resistivity Depth_L3"), png, gcp, error))
        return false;
    if (model::CBaseGroup* picture = page.FindGroupInView(QStringLiteral("SectionL3.png"), viewId)) {
        picture->SetOpacity(140);
        DrawSampleLayerOnTop(page, picture);
    }
    return true;
}

// Views (a chart's view and its group) given the rectangle the chart's
// first build fitted around it.
void FitViewsToChart(model::ZrSecBasemap& page, std::initializer_list<int> ids, const model::D2DBox& rect)
{
    for (const int id : ids) {
        if (model::ParentName* view = page.GetViewById(id))
            view->rcView = rect;
    }
}

// A view of its own in the group `setId` for a layer built into `area`.
template <class Layer>
Layer* AddSampleChartLayer(model::ZrSecBasemap& page, int setId, const model::D2DBox& area,
                           std::unique_ptr<Layer> layer, const QString& name, const QString& viewName,
                           ZrDataBase& db, QString& error, int* viewIdOut = nullptr)
{
    const int viewId = page.FindOrAddView(viewName, setId, area, model::kViewKindSection, model::kSecTreeImageSection);
    auto* placed = static_cast<Layer*>(page.AddGroup(name, std::move(layer), viewName, viewId, false));
    bool built = false;
    if (placed) {
        if constexpr (requires { placed->CreateFromDatabase(db); })
            built = placed->CreateFromDatabase(db);
        else
            built = placed->CreateFromDatabase(&db);
    }
    if (!built) {
        error = QStringLiteral("Cannot build %1").arg(name);
        return nullptr;
    }
    if (viewIdOut)
        *viewIdOut = viewId;
    return placed;
}

// The resistivity of every level of the same line as curves along it, on a
// logarithmic axis with its decade mesh, in a view below the other two.
bool AddSampleCurveMap(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                       const SampleEmColumns& columns, const QString& templatePath, QString& error)
{
    auto layer = std::make_unique<section::CSectionLine>();
    layer->FirstBuild = 1;
    layer->DatabasePath = db.GetDbPath();
    layer->LayoutRect = area;
    layer->ArrayChannels = columns.values;
    section::SectionLineParam& p = layer->Param;
    p.MapName = QStringLiteral("Resistivity Curves_L2");
    p.Line = 1;
    p.XChannel = columns.x;
    p.YChannel = columns.y;
    p.XUnit = QStringLiteral("(m)");
    p.Radio = 1;
    p.Array = QStringLiteral("Res");
    p.ArrayColorTbl = templatePath;
    p.YUnit = QStringLiteral("(ohm-m)");
    p.YLog = 1;
    p.SecLineWidth = 0.03;
    p.ReferGrid = 1;
    p.GridColor = 0xC0C0C0;
    p.GridWidth = 0.01;
    p.XReferGridSize = 2.0;
    p.YReferGridSize = 1.0;
    p.Legend = 1;
    const QString name = p.MapName;
    return AddSampleChartLayer(page, setId, area, std::move(layer), name, QStringLiteral("L2_2"), db, error) != nullptr;
}

// The decay of three soundings of the same line (off, at the edge of and
// over the conductive body) against gate time, on logarithmic axes.
bool AddSampleDecayChart(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                         const SampleEmColumns& columns, const QString& templatePath, QString& error)
{
    auto layer = std::make_unique<section::CSectionDecayCurve>();
    layer->FirstBuild = 1;
    layer->DatabasePath = db.GetDbPath();
    layer->LayoutRect = area;
    layer->Line = 1;
    layer->Points = {40, 150, 200};
    layer->TimeChannels = columns.times;
    layer->TimeArrayName = QStringLiteral("Time");
    layer->TimeUnit = QStringLiteral("(ms)");
    layer->DecayChannels = columns.decays;
    layer->DecayArrayName = QStringLiteral("Decay");
    layer->DecayUnit = QStringLiteral("(nV/m^2)");
    layer->LineWidth = 0.03;
    layer->TemplatePath = templatePath;
    layer->SymbolDrawing = 0;
    layer->SymbolSize = 0.12;
    layer->XLog = 1;
    layer->YLog = 1;
    layer->MeshMode = 1;
    layer->XMeshLength = 1.2;
    layer->YMeshLength = 0.7;
    layer->MapName = QStringLiteral("Decay Curves_L2");
    int viewId = -1;
    const QString name = layer->MapName;
    const section::CSectionDecayCurve* chart =
        AddSampleChartLayer(page, setId, area, std::move(layer), name, QStringLiteral("L2_Decay"), db, error, &viewId);
    if (!chart)
        return false;
    // The view and its group fit the chart, which a first build sizes to
    // whole decades.
    FitViewsToChart(page, {viewId, setId}, chart->LayoutRect);
    return true;
}

// The decay of one sounding over the conductive body against gate time, on
// logarithmic axes with their decade mesh.
bool AddSamplePointChart(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                         const SampleEmColumns& columns, QString& error)
{
    auto layer = std::make_unique<section::CSectionPoint>();
    layer->m_bNewLayout = 1;
    layer->m_strDBPath = db.GetDbPath();
    layer->m_rcFrame = area;
    layer->m_arrXChannel = columns.times;
    layer->m_arrYChannel = columns.decays;
    section::SectionPointParam& p = layer->m_Param;
    p.strMapName = QStringLiteral("Point Curve_L2_200");
    p.nLine = 1;
    p.nPoint = 200;
    p.strXLabel = QStringLiteral("Time(ms)");
    p.strYLabel = QStringLiteral("Decay(nV/m^2)");
    p.nXLog = p.nYLog = 1;
    p.dXLogBase = p.dYLogBase = 10.0;
    p.clrCurve = 0xA03000;
    p.nCurveType = -1;
    p.dCurveWidth = 0.03;
    p.nSmooth = 0;
    p.nPointType = -1;
    p.dPointSize = 1.5;
    p.clrPoint = 0x00C0FF;
    p.nReferGrid = 1;
    p.clrGrid = 0xC0C0C0;
    p.dGridSize = 0.01;
    // Fewer decades than the three soundings of the decay chart: longer
    // decades give the chart about its size.
    p.dGridXLength = 1.4;
    p.dGridYLength = 1.1;
    int viewId = -1;
    const QString name = p.strMapName;
    const section::CSectionPoint* chart = AddSampleChartLayer(page, setId, area, std::move(layer), name,
                                                              QStringLiteral("L2_Point"), db, error, &viewId);
    if (!chart)
        return false;
    FitViewsToChart(page, {viewId, setId}, chart->m_rcFrame);
    return true;
}

// Resistivity against depth of five soundings of the line, across the
// conductive body, side by side; each slot labelled with its easting.
bool AddSampleComparison(model::ZrSecBasemap& page, int setId, const model::D2DBox& area, ZrDataBase& db,
                         const SampleEmColumns& columns, QString& error)
{
    auto layer = std::make_unique<section::CSectionPointContrast>();
    layer->m_bNewLayout = 1;
    layer->m_strDBPath = db.GetDbPath();
    layer->m_rcFrame = area;
    layer->m_arrXChannel = columns.values;
    layer->m_arrYChannel = columns.depths;
    layer->m_strMapName = QStringLiteral("Section Comparison_L2");
    layer->m_nLine = 1;
    layer->m_nPointIdChannel = columns.x;
    layer->m_arrPoint = {40, 150, 200, 250, 360};
    layer->m_strXLabel = QStringLiteral("Res(ohm-m)");
    layer->m_bIsXLog = 1;
    layer->m_dXLog = 10.0;
    layer->m_strYLabel = QStringLiteral("Depth(m)");
    layer->m_bIsYLog = 0;
    layer->m_dYLog = 10.0;
    layer->m_clrCurve = 0xA03000;
    layer->m_nCurveStyle = -1;
    layer->m_dCurveWidth = 0.03;
    layer->m_nCurveSmooth = 0;
    layer->m_nShowPointId = 1;
    layer->m_nSymbolStyle = -1;
    layer->m_dSymbolWidth = 0.8;
    layer->m_clrSymbol = 0x00C0FF;
    layer->m_nYInvert = 0;
    const QString name = layer->m_strMapName;
    return AddSampleChartLayer(page, setId, area, std::move(layer), name, QStringLiteral("L2_Compare"), db, error) !=
           nullptr;
}

} // namespace

bool WriteSampleIntegratedMap(const QString& planMapPath, const QString& path, QString& error,
                              const QString& emDatabasePath)
{
    CMapDoc plan;
    if (!plan.OnOpenDocument(planMapPath) || !plan.GetBasemap()) {
        error = plan.LastError().isEmpty() ? QStringLiteral("Failed to load %1!").arg(planMapPath) : plan.LastError();
        return false;
    }
    model::ZrBasemap& source = *plan.GetBasemap();

    // The A3 paper is laid out with its long side across (the page setup's
    // first layout).
    std::unique_ptr<model::ZrSecBasemap> page =
        NewSampleSectionPage(path, QStringLiteral("A3"), false, kPaperWidth, kPaperHeight, kMargin);
    const model::D2DBox mainRect(kMargin, kPaperWidth - kMargin, kMargin, kPaperHeight - kMargin);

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
        // Ground metres per page centimetre; the fit below carries it along.
        v->dScale = source.GetScaleDenominator() / 100.0;
        if (const model::D2DBox* range = source.GetMapDataRect())
            v->rcExtra = *range;
    }
    // In the plan map's draw order: a page without a layer tree numbers the
    // groups as they come, so the contours (drawn last) stay over the grid.
    for (auto& clone : clones) {
        const QString layer = clone->GetName();
        page->AddGroup(layer, std::move(clone), QStringLiteral("Map"), planId, false);
    }
    // The survey runs east-west: the plan takes the upper half of the sheet
    // and the section group the lower; with soundings, the charts take a
    // column on the right beside both (the decay and the single-sounding
    // charts beside the plan, the comparison beside the sections).
    const double middle = (mainRect.ymin + mainRect.ymax) / 2.0;
    const model::D2DBox upper(mainRect.xmin + 1.0, mainRect.xmax - 1.0, mainRect.ymin + 1.0, middle - 0.5);
    const double chartLeft = upper.xmin + 0.68 * (upper.xmax - upper.xmin);
    model::D2DBox planBox = upper;
    if (!emDatabasePath.isEmpty())
        planBox.xmax = chartLeft - 0.5;
    page->SetViewRect(planId, FitInto(planRect, planBox));

    model::D2DBox lower(mainRect.xmin + 1.0, mainRect.xmax - 1.0, middle + 0.5, mainRect.ymax - 1.0);
    const model::D2DBox lowerRight(chartLeft, lower.xmax, lower.ymin, lower.ymax);
    if (!emDatabasePath.isEmpty())
        lower.xmax = chartLeft - 0.5;
    const int setId = page->FindOrAddView(QStringLiteral("Section"), -1, lower, model::kViewKindSectionSet,
                                          model::kSecTreeImageSectionSet);
    if (!emDatabasePath.isEmpty()) {
        section::RegisterSectionLayerGroupTypes();
        const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        ZrDataBase db;
        ZrLine* line = nullptr;
        if (!db.ReadFile(emDatabasePath) || db.GetLineCount() < 2 || !(line = db.GetLine(1))) {
            error = QStringLiteral("Failed to load %1!").arg(emDatabasePath);
            return false;
        }
        SampleEmColumns columns;
        if (!FindSampleEmColumns(*line, columns)) {
            error = QStringLiteral("%1 lacks the columns of an EM section").arg(emDatabasePath);
            return false;
        }
        // The grid over the resistivity-depth section of the same line, and
        // its resistivity as curves under both.
        // The three views are made first, so that the group lays them out
        // once and each layer is built into the place it keeps.
        // Under them the resistivity-depth section of the third line with a
        // picture of that line's section laid over it.
        const QString sectionViews[4] = {QStringLiteral("L2"), QStringLiteral("L2_1"), QStringLiteral("L2_2"),
                                         QStringLiteral("L3")};
        int sectionIds[4] = {-1, -1, -1, -1};
        for (int k = 0; k < 4; ++k)
            sectionIds[k] = page->FindOrAddView(sectionViews[k], setId, lower, model::kViewKindSection,
                                                model::kSecTreeImageSection);
        auto strip = [&](int k) {
            const model::ParentName* view = page->GetViewById(sectionIds[k]);
            const model::D2DBox r = view ? view->rcView : lower;
            return model::D2DBox(r.xmin + 0.5, r.xmax - 0.5, r.ymin + 0.25, r.ymax - 0.25);
        };
        const QString tbl = folder + QStringLiteral("Section.tbl");
        if (!AddSampleSectionGrid(*page, setId, strip(0), db, columns, folder, error)
            || !AddSampleCdiSection(*page, setId, strip(1), db, columns, tbl, 1, sectionViews[1], error)
            || !AddSampleCurveMap(*page, setId, strip(2), db, columns, tbl, error)
            || !AddSampleCdiSection(*page, setId, strip(3), db, columns, tbl, 2, sectionViews[3], error)
            || !AddSampleSectionPicture(*page, sectionIds[3], emDatabasePath, folder, error))
            return false;
        // The decay chart in a group of its own beside the plan.
        const model::D2DBox chartSet(chartLeft, upper.xmax, upper.ymin, upper.ymax);
        const int chartSetId = page->FindOrAddView(QStringLiteral("Decay"), -1, chartSet,
                                                   model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
        const model::D2DBox chartArea(chartSet.xmin + 0.5, chartSet.xmax - 0.5, chartSet.ymin + 0.5, chartSet.ymax - 0.5);
        if (!AddSampleDecayChart(*page, chartSetId, chartArea, db, columns, tbl, error))
            return false;
        // One sounding's decay to the right of it, in a group of its own;
        // the gap leaves the decay legend and the new chart's labels apart.
        const model::ParentName* decaySet = page->GetViewById(chartSetId);
        const double pointLeft = (decaySet ? decaySet->rcView.xmax : chartArea.xmax) + 0.5;
        const model::D2DBox pointSet(pointLeft, upper.xmax, upper.ymin, upper.ymax);
        const int pointSetId = page->FindOrAddView(QStringLiteral("Point"), -1, pointSet,
                                                   model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
        const model::D2DBox pointArea(pointSet.xmin + 0.5, pointSet.xmax, pointSet.ymin + 0.5, pointSet.ymax - 0.5);
        if (!AddSamplePointChart(*page, pointSetId, pointArea, db, columns, error))
            return false;
        // Five soundings compared beside the sections.
        const int compareSetId = page->FindOrAddView(QStringLiteral("Comparison"), -1, lowerRight,
                                                     model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
        const model::D2DBox compareArea(lowerRight.xmin + 0.5, lowerRight.xmax - 0.25, lowerRight.ymin + 0.25,
                                        lowerRight.ymax - 0.5);
        if (!AddSampleComparison(*page, compareSetId, compareArea, db, columns, error))
            return false;
        // The finished sheet: title block, scale bar, north arrow, and the
        // conductive body traced on the grid and the resistivity-depth
        // sections, saved beside the map as a section polygon file.
        const int traced[2] = {sectionIds[0], sectionIds[1]};
        if (!FinishSampleSectionSheet(*page, planId, traced, folder + QStringLiteral("Sample.sply"), error))
            return false;
    }

    // Saved fitted into the window the workstation opens on a small screen
    // (its viewport about 750 x 570 pixels), so that the chart column on the
    // right shows too.
    if (!SaveSampleSectionPage(std::move(page), path, error))
        return false;
    plan.OnCloseDocument();
    return true;
}

} // namespace zr
