#include "tools/ZrSampleIntegratedMap.h"
#include "tools/ZrSampleEM.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "tools/ZrSampleMap.h"
#include "tools/ZrSampleSheet.h"
#include "tools/ZrSampleSurvey.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapNavigation.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/CMapDoc.h"
#include "section/layers/SectionOutlineFiles.h"
#include "section/view/CSecDoc.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sample_map_tests {

using zr::model::CBaseGroup;
using zr::model::ZrBasemap;

QImage DrawPage(zr::model::ZrBase& page)
{
    QImage image(1200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    zr::model::MapDrawContext* ctx = page.GetDrawContext();
    ctx->SetPixelsPerCm(25.0, 25.0);
    const zr::model::ZrRect client{0, 0, image.width(), image.height()};
    ctx->SetDeviceRect(client);
    // Whatever view the map was saved at, the whole page is looked at.
    EXPECT_TRUE(zr::model::nav::FitFullPage(*ctx, *page.GetFullExtent(false), client));
    QPainter painter(&image);
    ctx->AttachDC(&painter);
    page.Draw(&painter, ctx);
    ctx->AttachDC(nullptr);
    return image;
}

// The grid's colours cover most of the page's data area, and the contours
// change what shows there.
void CheckPageDraws(zr::model::ZrBase& page, CBaseGroup& contours, int colouredShare = 4)
{
    contours.visible = false;
    const QImage grid = DrawPage(page);
    contours.visible = true;
    const QImage both = DrawPage(page);
    int coloured = 0, lined = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) {
            coloured += grid.pixelColor(x, y).saturation() > 100;
            lined += grid.pixel(x, y) != both.pixel(x, y);
        }
    EXPECT_GT(coloured, grid.width() * grid.height() / colouredShare);
    EXPECT_GT(lined, 500);
}

class SampleMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        ASSERT_TRUE(dir.isValid());
        survey = dir.filePath(QStringLiteral("MagSurvey.zdb"));
        QString error;
        ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
        layout.gridPath = dir.filePath(QStringLiteral("MagSurvey.grd"));
        layout.mapPath = dir.filePath(QStringLiteral("Sample.map"));
        layout.gridLayer = QStringLiteral("MagSurvey");
        layout.scaleDenominator = 25000.0;
        layout.contourBase = 0.0;
        layout.contourInterval = 5.0;
        layout.majorEvery = 5;
    }

    QTemporaryDir dir;
    QString survey;
    zr::GridMapLayout layout;
};

TEST_F(SampleMap, TheGridHoldsTheSurveyField)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, layout.gridPath, 25.0, 250.0, error)) << error.toStdString();
    zr::GridRaster grid;
    ASSERT_TRUE(zr::ReadGridFile(layout.gridPath, grid).Ok());
    // 20 lines of 2,000 readings 5 m apart, 100 m between lines, from
    // (500000, 3500000): 10 km by 1.9 km on 25 m cells.
    const zr::GridGeometry& g = grid.geometry;
    EXPECT_EQ(g.columns, 401);
    EXPECT_EQ(g.rows, 78);
    EXPECT_NEAR(g.originX, 500000.0, 1e-6);
    EXPECT_NEAR(g.originY, 3500000.0, 2.0); // lines wander by 1.5 m
    EXPECT_DOUBLE_EQ(g.cellWidth, 25.0);
    // The regional field far from both bodies, the strong body's peak (at
    // 4200 m east, 900 m north, on a line) and the reversed body's trough.
    const auto at = [&](double east, double north) {
        const int c = int(std::lround((east - g.originX) / g.cellWidth));
        const int r = g.rows - 1 - int(std::lround((north - g.originY) / g.cellHeight));
        return grid.values[size_t(r) * size_t(g.columns) + size_t(c)];
    };
    EXPECT_NEAR(at(500500.0, 3500000.0), 50210.75, 3.0);
    EXPECT_GT(at(504200.0, 3500900.0), 50210.0 + 500.0);
    EXPECT_LT(at(507100.0, 3501400.0), 50210.0 - 50.0);
    EXPECT_GT(grid.validCount, qsizetype(g.columns) * g.rows * 9 / 10);
}

TEST_F(SampleMap, TheMapOpensAsTheColouredGridUnderItsContours)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, layout.gridPath, 25.0, 250.0, error)) << error.toStdString();
    zr::GridMapResult made;
    ASSERT_TRUE(zr::WriteGridContourMap(layout, &made, error)) << error.toStdString();
    EXPECT_GT(made.contourLines, 20);

    zr::CMapDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(layout.mapPath)) << doc.LastError().toStdString();
    ZrBasemap* page = doc.GetBasemap();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->GetScaleDenominator(), 25000.0);
    auto* grid = dynamic_cast<zr::model::ZrGrid*>(page->FindGroup(QStringLiteral("MagSurvey")));
    auto* contours = dynamic_cast<zr::items::CContour*>(page->FindGroup(QStringLiteral("Contour_MagSurvey")));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(contours, nullptr);
    EXPECT_EQ(grid->type, zr::model::kGroupTypeGrid);
    EXPECT_LT(contours->drawOrder, grid->drawOrder); // drawn after it, on top

    // The grid came back from its file with the map's colours.
    ASSERT_NE(grid->GetImage(), nullptr);
    EXPECT_EQ(grid->GetImage()->GetRealWidth(), 401);
    EXPECT_EQ(grid->GetImage()->GetColors().size(), 24u);
    EXPECT_TRUE(grid->GetLoadError().isEmpty()) << grid->GetLoadError().toStdString();

    // The contours: every line on a multiple of 5 nT, the multiples of 25
    // drawn wider.
    ASSERT_EQ(contours->GetCurveCount(), made.contourLines);
    int major = 0;
    for (int i = 0; i < contours->GetCurveCount(); ++i) {
        const auto* curve = contours->GetCurve(i);
        const double level = curve->value;
        EXPECT_NEAR(level / 5.0, std::round(level / 5.0), 1e-9) << level;
        const bool isMajor = std::fmod(std::round(level / 5.0), 5.0) == 0.0;
        EXPECT_DOUBLE_EQ(curve->lineWidth, isMajor ? 0.3 : 0.15) << level;
        major += isMajor;
    }
    EXPECT_GT(major, 0);

    // Drawn: grid colours over most of the data area and black lines.
    CheckPageDraws(*page, *contours);
}

TEST_F(SampleMap, TheIntegratedMapShowsTheGridUnderItsContoursInAPlanView)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, layout.gridPath, 25.0, 250.0, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteGridContourMap(layout, nullptr, error)) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("Sample.zmap"));
    ASSERT_TRUE(zr::WriteSampleIntegratedMap(layout.mapPath, path, error)) << error.toStdString();

    zr::CSecDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.LastError().toStdString();
    zr::model::ZrSecBasemap* page = doc.GetSectionMap();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->GetPageSetup().dWidth, 42.0);
    EXPECT_DOUBLE_EQ(page->GetPageSetup().dHeight, 29.7);
    ASSERT_EQ(page->GetViewCount(), 3);
    const auto& views = page->Views();
    EXPECT_EQ(views[0].nKind, zr::model::kViewKindMain);
    EXPECT_EQ(views[0].strName, QStringLiteral("Sample.zmap"));
    EXPECT_DOUBLE_EQ(views[0].rcView.xmin, 2.0);
    EXPECT_DOUBLE_EQ(views[0].rcView.ymax, 27.7);
    EXPECT_EQ(views[1].nKind, zr::model::kViewKindPlan);
    EXPECT_EQ(views[2].nKind, zr::model::kViewKindSectionSet);
    // The plan view lies inside the main view's frame and holds the grid
    // and its contours, the contours drawn last; the section group is empty.
    const zr::model::D2DBox& plan = views[1].rcView;
    EXPECT_GT(plan.xmin, 2.0);
    EXPECT_LT(plan.xmax, 40.0);
    EXPECT_GT(plan.ymin, 2.0);
    EXPECT_LT(plan.ymax, 27.7);
    CBaseGroup* grid = page->FindGroupInView(QStringLiteral("MagSurvey"), views[1].nId);
    CBaseGroup* contours = page->FindGroupInView(QStringLiteral("Contour_MagSurvey"), views[1].nId);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(contours, nullptr);
    EXPECT_EQ(page->GetGroupCount(), 2);
    EXPECT_LT(contours->drawOrder, grid->drawOrder);
    const zr::model::D2DBox gridBox = *grid->GetMapExtent();
    EXPECT_GE(gridBox.xmin, plan.xmin - 1e-6);
    EXPECT_LE(gridBox.xmax, plan.xmax + 1e-6);
    // The section group below the plan is empty paper.
    CheckPageDraws(*page, *contours, 10);
}

// With the EM sample, the section group holds the section grid of its
// second line, gridded beside the map, with its companions, and it draws.
TEST_F(SampleMap, TheIntegratedMapShowsTheSectionGridOfTheSecondEmLine)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, layout.gridPath, 25.0, 250.0, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteGridContourMap(layout, nullptr, error)) << error.toStdString();
    const QString em = dir.filePath(QStringLiteral("SampleEM.zdb"));
    ASSERT_TRUE(zr::WriteSampleEM(em, error)) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("Sample.zmap"));
    ASSERT_TRUE(zr::WriteSampleIntegratedMap(layout.mapPath, path, error, em)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Section Grid_L2.grd"))));

    zr::CSecDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.LastError().toStdString();
    zr::model::ZrSecBasemap* page = doc.GetSectionMap();
    ASSERT_NE(page, nullptr);
    // The sheet's views, and the item view of its title block and arrow.
    ASSERT_EQ(page->GetViewCount(), 14);
    const auto& views = page->Views();
    EXPECT_EQ(views[3].nKind, zr::model::kViewKindSection);
    EXPECT_EQ(views[3].nParentId, views[2].nId);
    CBaseGroup* section = page->FindGroupInView(QStringLiteral("Section Grid_L2"), views[3].nId);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->type, zr::model::kGroupTypeSectionGrid);
    // Axes and the colour legend came with it.
    int axes = 0, legends = 0;
    for (const auto& [key, g] : page->Groups()) {
        axes += g && g->type == zr::model::kGroupTypeSectionAxis;
        legends += g && g->type == zr::model::kGroupTypeSectionLegend;
    }
    EXPECT_EQ(axes, 14);
    EXPECT_EQ(legends, 4);
    const zr::model::D2DBox box = *section->GetMapExtent();
    EXPECT_GT(box.xmin, views[3].rcView.xmin - 1e-6);
    EXPECT_LT(box.xmax, views[3].rcView.xmax + 1e-6);

    // Labelled contours over the grid: drawn after it (groups are drawn
    // from the highest draw order down).
    CBaseGroup* contours = page->FindGroupInView(QStringLiteral("Section Contours"), views[3].nId);
    ASSERT_NE(contours, nullptr);
    EXPECT_EQ(contours->type, zr::model::kGroupTypeSectionContour);
    EXPECT_GT(contours->GetCurveCount(), 3);
    EXPECT_GT(contours->GetAnnoteCount(), 0);
    EXPECT_LT(contours->drawOrder, section->drawOrder);

    // The resistivity-depth section of the same line below it, one cell per
    // sounding and level.
    EXPECT_EQ(views[4].nKind, zr::model::kViewKindSection);
    EXPECT_EQ(views[4].nParentId, views[2].nId);
    CBaseGroup* cdi = page->FindGroupInView(QStringLiteral("Resistivity Depth_L2"), views[4].nId);
    ASSERT_NE(cdi, nullptr);
    EXPECT_EQ(cdi->type, zr::model::kGroupTypeSectionCDI);
    EXPECT_GE(cdi->GetPolygonCount(), 400 * 29);
    EXPECT_GE(views[4].rcView.ymin, views[3].rcView.ymax);

    // The same line's resistivity as curves, one per level, under both, on
    // a logarithmic axis with its decade mesh.
    EXPECT_EQ(views[5].nParentId, views[2].nId);
    EXPECT_GE(views[5].rcView.ymin, views[4].rcView.ymax);
    auto* curves = dynamic_cast<zr::section::CSectionLine*>(
        page->FindGroupInView(QStringLiteral("Resistivity Curves_L2"), views[5].nId));
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->Param.YLog, 1);
    EXPECT_EQ(curves->Param.ReferGrid, 1);
    EXPECT_EQ(std::count(curves->CurveFlags.begin(), curves->CurveFlags.end(), true), 30);

    // Three soundings' decay in a group of its own beside the plan, its
    // view fitted to the chart.
    EXPECT_EQ(views[7].nKind, zr::model::kViewKindSectionSet);
    EXPECT_EQ(views[8].nParentId, views[7].nId);
    auto* decay = dynamic_cast<zr::section::CSectionDecayCurve*>(
        page->FindGroupInView(QStringLiteral("Decay Curves_L2"), views[8].nId));
    ASSERT_NE(decay, nullptr);
    EXPECT_EQ(decay->Labels.size(), 3u);
    EXPECT_EQ(decay->GetCurveCount(), 3);
    for (int k = 0; k < decay->GetCurveCount(); ++k)
        EXPECT_EQ(decay->GetCurve(k)->GetPart(0)->GetCount(), 20) << "curve " << k;
    EXPECT_DOUBLE_EQ(views[8].rcView.xmin, decay->LayoutRect.xmin);
    EXPECT_DOUBLE_EQ(views[8].rcView.ymax, decay->LayoutRect.ymax);
    EXPECT_LT(views[1].rcView.xmax, views[7].rcView.xmin);

    // One sounding's decay in a group of its own beside it, with a symbol
    // at every gate, its view fitted to the chart.
    EXPECT_EQ(views[9].nKind, zr::model::kViewKindSectionSet);
    EXPECT_EQ(views[10].nParentId, views[9].nId);
    auto* point = dynamic_cast<zr::section::CSectionPoint*>(
        page->FindGroupInView(QStringLiteral("Point Curve_L2_200"), views[10].nId));
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->GetCurveCount(), 1);
    EXPECT_EQ(point->GetCurve(0)->GetPart(0)->GetCount(), 20);
    EXPECT_EQ(point->GetPointCount(), 20);
    EXPECT_DOUBLE_EQ(views[10].rcView.xmax, point->m_rcFrame.xmax);
    EXPECT_DOUBLE_EQ(views[9].rcView.ymax, point->m_rcFrame.ymax);

    // Five soundings' resistivity against depth beside the sections, each
    // slot labelled with its easting.
    EXPECT_EQ(views[11].nKind, zr::model::kViewKindSectionSet);
    EXPECT_EQ(views[12].nParentId, views[11].nId);
    auto* comparison = dynamic_cast<zr::section::CSectionPointContrast*>(
        page->FindGroupInView(QStringLiteral("Section Comparison_L2"), views[12].nId));
    ASSERT_NE(comparison, nullptr);
    ASSERT_EQ(comparison->GetCurveCount(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(comparison->GetCurve(k)->GetPart(0)->GetCount(), 30) << "curve " << k;
    auto* slotAxis = dynamic_cast<zr::section::CSectionAxis*>(page->FindGroupInView(QStringLiteral("X Axis"), views[12].nId));
    ASSERT_NE(slotAxis, nullptr);
    EXPECT_EQ(slotAxis->TickLabels, (std::vector<QString>{QStringLiteral("503400"), QStringLiteral("503950"),
                                                        QStringLiteral("504200"), QStringLiteral("504450"),
                                                        QStringLiteral("505000")}));

    // A finished sheet: the title block below the plan, the plan's scale
    // bar in its view, the north arrow above it.
    const zr::model::D2DBox& planRect = views[1].rcView;
    CBaseGroup* title = nullptr;
    CBaseGroup* bar = nullptr;
    CBaseGroup* arrow = nullptr;
    for (const auto& [key, g] : page->Groups()) {
        if (!g)
            continue;
        if (g->type == zr::model::kGroupTypeMapLabel)
            title = g.get();
        else if (g->type == zr::model::kGroupTypeMapScaleBar)
            bar = g.get();
        else if (g->type == zr::model::kGroupTypeNorthArrow)
            arrow = g.get();
    }
    ASSERT_TRUE(title && bar && arrow);
    EXPECT_EQ(bar->GetViewId(), views[1].nId);
    EXPECT_GE(title->GetMapExtent()->ymin, planRect.ymax);
    EXPECT_LE(arrow->GetMapExtent()->ymax, planRect.ymin);

    // The conductive body traced on the grid and the resistivity-depth
    // sections, saved as one body of two sections in survey coordinates.
    for (int k : {3, 4}) {
        CBaseGroup* outline = page->FindGroupInView(QStringLiteral("Polygon"), views[std::size_t(k)].nId);
        ASSERT_NE(outline, nullptr) << k;
        EXPECT_EQ(outline->type, zr::model::kGroupTypeSectionPolygon);
        EXPECT_EQ(outline->GetPolygonCount(), 1);
    }
    const zr::section::SectionOutlineReadResult read = zr::section::ReadSectionOutlineFile(
        dir.filePath(QStringLiteral("Sample.sply")), zr::section::SectionOutlineKind::Polygon);
    ASSERT_EQ(read.Status, zr::section::SectionOutlineReadStatus::Ok) << read.Message.toStdString();
    ASSERT_EQ(read.Bodies.size(), 1u);
    EXPECT_EQ(read.Bodies[0].GroupName, QStringLiteral("Conductor"));
    ASSERT_EQ(read.Bodies[0].Sections.size(), 2u);
    for (const zr::section::SectionOutlineSection& on : read.Bodies[0].Sections) {
        ASSERT_FALSE(on.Vertices.empty());
        for (const zr::section::SectionOutlineVertex& v : on.Vertices)
            EXPECT_NEAR(v.X, 504200.0, 180.0);
    }

    // The third line's resistivity-depth section with the picture of that
    // line's section over it, half transparent.
    EXPECT_EQ(views[6].nParentId, views[2].nId);
    EXPECT_GE(views[6].rcView.ymin, views[5].rcView.ymax);
    ASSERT_NE(page->FindGroupInView(QStringLiteral("Resistivity Depth_L3"), views[6].nId), nullptr);
    CBaseGroup* picture = page->FindGroupInView(QStringLiteral("SectionL3.png"), views[6].nId);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->type, zr::model::kGroupTypeSectionGrid);
    EXPECT_LT(picture->GetOpacity(), 255);

    // The plan, the sections and the three chart groups share the sheet
    // without overlapping.
    const int sets[] = {1, 2, 7, 9, 11};
    for (int a : sets) {
        const zr::model::D2DBox& r = views[std::size_t(a)].rcView;
        EXPECT_GE(r.xmin, views[0].rcView.xmin) << a;
        EXPECT_LE(r.xmax, views[0].rcView.xmax) << a;
        EXPECT_GE(r.ymin, views[0].rcView.ymin) << a;
        EXPECT_LE(r.ymax, views[0].rcView.ymax) << a;
        for (int b : sets) {
            if (b <= a)
                continue;
            const zr::model::D2DBox& q = views[std::size_t(b)].rcView;
            const bool apart = r.xmax <= q.xmin || q.xmax <= r.xmin || r.ymax <= q.ymin || q.ymax <= r.ymin;
            EXPECT_TRUE(apart) << "views " << a << " and " << b << " overlap";
        }
    }
}

TEST_F(SampleMap, NothingIsWrittenFromWhatCannotBeRead)
{
    QString error;
    EXPECT_FALSE(zr::WriteSampleFieldGrid(dir.filePath(QStringLiteral("none.zdb")), layout.gridPath, 25.0, 250.0, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(layout.gridPath));
    error.clear();
    EXPECT_FALSE(zr::WriteGridContourMap(layout, nullptr, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(layout.mapPath));
}

TEST_F(SampleMap, TheSheetOpensWithEveryItemBuiltAndDrawnOverTheGrid)
{
    layout.frameWidth = 0.3;
    layout.outerMargin = 1.0;
    layout.marginBottom = 7.5;
    layout.marginRight = 4.0;
    const zr::SampleSheetInput sheet{survey, layout.gridLayer, QStringLiteral("Total Magnetic Field")};
    layout.finishPage = [&sheet](ZrBasemap& page, QString& why) { return zr::FinishSampleSheet(page, sheet, why); };
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, layout.gridPath, 25.0, 250.0, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteGridContourMap(layout, nullptr, error)) << error.toStdString();

    zr::CMapDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(layout.mapPath)) << doc.LastError().toStdString();
    ZrBasemap* page = doc.GetBasemap();
    ASSERT_NE(page, nullptr);
    const CBaseGroup* grid = page->FindGroup(QStringLiteral("MagSurvey"));
    ASSERT_NE(grid, nullptr);
    using namespace zr::model;
    const struct {
        const char* name;
        int type;
    } items[] = {{"Frame", kGroupTypeMapSurround},          {"Meshline", kGroupTypeRefGridLine},
                 {"Title", kGroupTypeMapTitle},             {"Map Label", kGroupTypeMapLabel},
                 {"North Arrow", kGroupTypeNorthArrow},     {"Scale Bar", kGroupTypeMapScaleBar},
                 {"Legend_MagSurvey", kGroupTypeLegend},    {"Line_MagSurvey", kGroupTypeLinePathPlot},
                 {"Label_MagSurvey_Mag", kGroupTypePosting},
                 {"Stacked Profile Map_MagSurvey", kGroupTypeProfilePlot},
                 {"Electromagnetic Wiring", kGroupTypeEMWire}};
    for (const auto& k : items) {
        const CBaseGroup* g = page->FindGroup(QString::fromLatin1(k.name));
        ASSERT_NE(g, nullptr) << k.name;
        EXPECT_EQ(g->type, k.type) << k.name;
        EXPECT_GT(g->GetCurveCount() + g->GetPolygonCount() + g->GetAnnoteCount(), 0) << k.name;
        EXPECT_LT(g->drawOrder, grid->drawOrder) << k.name;
    }

    // Two transmitter loops over the lines, the two last curves of the
    // wiring layer, and the survey remembers them for the EM wiring map.
    const CBaseGroup* wiring = page->FindGroup(QStringLiteral("Electromagnetic Wiring"));
    ASSERT_GE(wiring->GetCurveCount(), 3);
    for (int k = wiring->GetCurveCount() - 2; k < wiring->GetCurveCount(); ++k) {
        SCOPED_TRACE(k);
        const D2DBox box = *wiring->GetCurve(k)->GetBoundRect();
        EXPECT_GT(box.xmin, 500000.0);
        EXPECT_LT(box.xmax, 510000.0);
        EXPECT_GT(box.ymin, 3500000.0);
        EXPECT_LT(box.ymax, 3501900.0);
        EXPECT_GT(box.xmax - box.xmin, 3000.0);
    }
    ZrDataBase remembered;
    ASSERT_TRUE(remembered.ReadFile(survey));
    CXMLSetting* store = remembered.GetXmlDBSetting();
    EXPECT_EQ(store->ReadElement(store->GetElement(store->GetRootElement(QStringLiteral("EM")),
                                                   QStringLiteral("EM:EMWire")),
                                 QStringLiteral("EMWire:LoopCount")),
              QStringLiteral("2"));

    // The contours show only over the survey's extent: the rectangle
    // around its readings (10 km by 1.9 km from (500000, 3500000)).
    const CBaseGroup* contours = page->FindGroup(QStringLiteral("Contour_MagSurvey"));
    ASSERT_NE(contours, nullptr);
    const MaskPolygons* mask = contours->GetMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetMode(), MaskPolygons::kShowInside);
    ASSERT_EQ(mask->polygons.size(), 1u);
    ASSERT_EQ(mask->polygons[0].size(), 4u);
    EXPECT_NEAR(mask->polygons[0][0].x, 500000.0, 1e-6);
    EXPECT_NEAR(mask->polygons[0][2].x, 509995.0, 2.0);
    EXPECT_NEAR(mask->polygons[0][0].y, 3500000.0, 2.0);
    EXPECT_NEAR(mask->polygons[0][2].y, 3501900.0, 2.0);
}

} // namespace sample_map_tests
