/*
 * Grids the readings of a survey database into a grid file, and turns a grid file into a saved map
 * with contours over the coloured grid. The two steps share no state but files on disk, so the
 * grid must exist before its map is written. The map step sizes the page from the grid's extent,
 * builds the contours against that page, hands both layers to it and lets the document save the
 * result. Both steps return false with a message in error when they fail.
 */
#include "tools/ZrSampleMap.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

#include "database/gridding/ZrGridWork.h"
#include "libs/gridding/Gridder.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/CContour.h"
#include "map/model/MapNavigation.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/view/CMapDoc.h"

namespace zr {

namespace {

// Blue through cyan, green and yellow to red and magenta.
std::vector<ColorRef> SampleMapColours()
{
    std::vector<ColorRef> colours;
    constexpr int kColours = 24;
    for (int i = 0; i < kColours; ++i) {
        // Dividing by kColours - 1 puts the last colour exactly on -60. Hues below zero, from i =
        // 19 (about -7.8) on, are wrapped by 360 because the colour call takes hues from 0 to 1.
        const double hue = 240.0 - 300.0 * i / (kColours - 1); // 240 (blue) .. -60 (magenta)
        const QColor c = QColor::fromHsvF(float((hue < 0 ? hue + 360.0 : hue) / 360.0), 0.85f, 1.0f);
        colours.push_back(MakeColorRef(c.red(), c.green(), c.blue()));
    }
    return colours;
}

// Sizes the paper around the data instead of fitting the data to a paper. The range is in metres
// and the layout's margins and frame in centimetres. At 1:50,000 a centimetre holds 500 m, so a
// range 10,000 m wide takes 20 cm. The scale denominator must be above zero, as the range is
// divided by it.
void LayOutSamplePage(model::ZrBasemap& page, const model::D2DBox& range, const GridMapLayout& layout)
{
    const double metresPerCm = layout.scaleDenominator / 100.0;
    const double dw = (range.xmax - range.xmin) / metresPerCm;
    const double dh = (range.ymax - range.ymin) / metresPerCm;
    model::ZrTemplate tmpl;
    tmpl.name = QStringLiteral("Adaptive(Horizontal)");
    tmpl.paperName = QStringLiteral("Adaptive");
    tmpl.in_Top = layout.marginTop;
    tmpl.in_Bottom = layout.marginBottom;
    tmpl.in_Left = layout.marginLeft;
    tmpl.in_Right = layout.marginRight;
    tmpl.frameSize = layout.frameWidth;
    tmpl.out_Top = tmpl.out_Bottom = tmpl.out_Left = tmpl.out_Right = layout.outerMargin;
    const double around = layout.frameWidth + layout.outerMargin;
    model::ZrPaperSize paper;
    paper.Media = tmpl.paperName;
    // Frame and outer margin count once on each side. With 20 cm of data, side margins of 2 cm and
    // 1.2 cm around, the paper is 20 + 4 + 2.4 = 26.4 cm wide and the data starts at 3.2 cm.
    paper.Width = dw + layout.marginLeft + layout.marginRight + 2 * around;
    paper.Height = dh + layout.marginTop + layout.marginBottom + 2 * around;
    page.SetTemplate(tmpl);
    page.SetPaperSize(paper);
    page.SetScale(metresPerCm, metresPerCm);
    page.SetScaleDenominator(layout.scaleDenominator);
    const double left = around + layout.marginLeft;
    const double top = around + layout.marginTop;
    // This rectangle is the data range at the page's scale, so the range set next fills it without
    // stretching. Changing one without the other breaks the scale.
    page.SetPageRect(model::D2DBox(left, left + dw, top, top + dh));
    page.SetMapDataRect(range);
    page.SetUnitName(QStringLiteral("m"));
}

} // namespace

bool WriteSampleFieldGrid(const QString& surveyPath, const QString& gridPath, double cellSize, double searchRadius,
                          QString& error)
{
    ZrDataBase db;
    if (!db.ReadFile(surveyPath)) {
        error = db.GetLastError();
        return false;
    }
    const int x = db.GetChannelIndex(QStringLiteral("X"));
    const int y = db.GetChannelIndex(QStringLiteral("Y"));
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    std::vector<gridding::DataPoint> points;
    // An empty point set is refused here, before an extent is taken from it.
    if (griddlg::CollectGridPoints(db, x, y, mag, griddlg::LineScope::All, points) != griddlg::CollectStatus::Ok ||
        points.empty()) {
        error = QStringLiteral("%1 holds no X, Y and Mag readings to grid.").arg(surveyPath);
        return false;
    }
    griddlg::Message message;
    GridGeometry geometry;
    if (!griddlg::MakeGridGeometry(griddlg::PointExtent(points), cellSize, geometry, &message)) {
        error = message.english;
        return false;
    }
    GridingParam param;
    // Inverse distance squared: a reading 50 m from a node weighs four times one at 100 m. The
    // search radius is the same along both axes.
    param.nMethod = gridding::GRIDING_METHOD_IDW;
    param.dPower = 2.0;
    param.dRadiusX = searchRadius;
    param.dRadiusY = searchRadius;
    gridding::GridError gridError;
    if (gridding::GridPointsToFile(points, geometry, param, gridding::GridRunOptions{}, gridPath, &gridError) !=
        gridding::GridStatus::Ok) {
        error = gridError.english;
        return false;
    }
    return true;
}

bool WriteGridContourMap(const GridMapLayout& layout, GridMapResult* result, QString& error)
{
    auto image = std::make_unique<CmImage>();
    // The colours live in the grid's property file, so the map, the grid
    // window and the legend all show them; a stale file must not win.
    const QString property = CmImage::CreatePropertyFilePath(layout.gridPath);
    // Must come before the image is loaded. On a first run there is no file to remove, so the
    // result is not tested.
    QFile::remove(property);
    if (!image->LoadImage(layout.gridPath)) {
        error = image->GetLastError().isEmpty() ? QStringLiteral("Failed to load %1!").arg(layout.gridPath)
                                                : image->GetLastError();
        return false;
    }
    image->m_nTransform = CmImage::kTransformEqualize;
    image->m_strCoordName = layout.coordName;
    image->m_strProjParam = layout.proj4;
    image->SetColorTemplate(SampleMapColours());
    image->SetPropertyPath(property);

    GridRaster raster;
    if (!ReadGridFile(layout.gridPath, raster).Ok() || raster.geometry.IsEmpty()) {
        error = QStringLiteral("Failed to load %1!").arg(layout.gridPath);
        return false;
    }
    const GridGeometry& g = raster.geometry;
    // Origin and cell size place nodes, so n columns span n - 1 cells: 200 columns at 50 m from
    // 500,000 end at 509,950. The page and the grid layer both take this range and so line up.
    const model::D2DBox range(g.originX, g.originX + (g.columns - 1) * g.cellWidth, g.originY,
                              g.originY + (g.rows - 1) * g.cellHeight);
    // Only the geometry and the z range are needed from here on. clear() alone would keep the
    // memory, so shrink_to_fit() asks for its release before the contours are built.
    raster.values.clear();
    raster.values.shrink_to_fit();

    auto page = std::make_unique<model::ZrBasemap>();
    page->SetFilePath(layout.mapPath);
    LayOutSamplePage(*page, range, layout);
    page->SetCoordinateSystem(layout.coordName, layout.proj4);

    auto grid = std::make_unique<model::ZrGrid>();
    grid->SetViewName(model::kViewData);
    grid->SetImage(std::move(image));
    grid->SetGridPath(layout.gridPath);
    grid->SetDataExtent(range);

    auto contour = std::make_unique<items::CContour>();
    contour->SetViewName(model::kViewData);
    contour->GridName = layout.gridPath;
    contour->LevelMethod = 0;
    contour->MinimumLevel = layout.contourBase;
    contour->ContourInterval = layout.contourInterval;
    contour->MajorContours = layout.majorEvery;
    contour->ColorModeLine = 1;
    contour->Polygon = false;
    contour->MajorLineWidth = 0.3;
    contour->MinorLineWidth = 0.15;
    contour->MajorLabel = layout.labelContours;
    contour->MinorLabel = false;
    // Labels are spaced in page centimetres: the layer knows its page first.
    contour->SetOwner(page.get());
    if (!contour->BuildContour()) {
        error = QStringLiteral("The contours of %1 could not be built.").arg(layout.gridPath);
        return false;
    }
    // The caller may pass null. The counts are taken now because contour is moved into the page
    // below and is null afterwards. A later step can still fail, so the figures describe a saved
    // map only when the function returns true.
    if (result) {
        result->zMin = raster.zMin;
        result->zMax = raster.zMax;
        result->contourLines = contour->GetCurveCount();
        result->contourVertices = 0;
        for (int i = 0; i < contour->GetCurveCount(); ++i)
            for (const auto& part : contour->GetCurve(i)->parts)
                result->contourVertices += part->GetCount();
    }
    contour->MaximumLevel = raster.zMax;

    // Draw order 0 is drawn last: the contours over the grid.
    model::CBaseGroup* contours = page->AddGroupToView(QStringLiteral("Contour_") + layout.gridLayer, std::move(contour), true);
    model::CBaseGroup* gridLayer = page->AddGroupToView(layout.gridLayer, std::move(grid), false);
    contours->drawOrder = 0;
    gridLayer->drawOrder = 1;
    page->ViewVisible(model::kViewData) = true;
    // The optional callback adds to the page once both layers are in it, and its failure ends the
    // run before anything is saved. It must leave the grid's group in place, since gridLayer is
    // used again after it.
    if (layout.finishPage) {
        if (!layout.finishPage(*page, error))
            return false;
        // What the sheet added is drawn over the grid, which goes first.
        gridLayer->drawOrder = page->GetGroupCount();
    }
    // Saved as a user would leave it: the whole page fitted into a window of
    // the size the workstation opens on a small screen, at 96 dots per inch.
    if (model::MapDrawContext* dc = page->GetDrawContext()) {
        // 96 / 2.54 is about 37.8 pixels per centimetre. It is set before the fit, which relates
        // the page to a window in pixels. Without a draw context or a usable extent the fit is
        // skipped and the map still saved.
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        if (const model::D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            model::nav::FitFullPage(*dc, *full, model::ZrRect{0, 0, layout.windowWidth, layout.windowHeight});
    }

    CMapDoc doc;
    doc.OnNewDocument();
    // The document owns the page from here on and page is null, so all changes to the map must
    // come before this.
    doc.SetBasemap(std::move(page));
    if (!doc.OnSaveDocument(layout.mapPath)) {
        error = doc.LastError();
        return false;
    }
    doc.OnCloseDocument();
    return true;
}

} // namespace zr
