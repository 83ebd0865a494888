// The section grid layer: its record, its frame operations, its drawing and
// the builders on small lines.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "SectionGridTestSupport.h"
#include "SectionRecordTestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/SectionGridBuild.h"

using namespace zr::section;
using namespace zr::model;
using namespace secgridtest;
using namespace secrecordtest;

namespace {

// A layer whose every stored field holds a value of its own.
void FillEveryField(CSectionGrid& g)
{
    g.name = QStringLiteral("Section Grid_L10");
    g.MapName = QStringLiteral("Section Grid_L10");
    g.DatabasePath = QStringLiteral("/data/em.zdb");
    g.DepthArrayName = QStringLiteral("Depth");
    g.ColorArrayName = QStringLiteral("Res");
    g.Line = 3;
    g.XChannel = 4;
    g.YChannel = 5;
    g.YConstant = 1.0 / 3.0;
    g.Offset = 6;
    g.Rendering = 1;
    g.Methods = 1;
    g.Legend = 1;
    g.XLog = 1;
    g.XLogBase = 2.5;
    g.YLog = 1;
    g.YLogBase = 7.25;
    g.XAxisSet = 2;
    g.YAxisType = 1;
    g.XCellSize = 0.1;
    g.YCellSize = 0.7;
    g.MaxVal = 3.4e38;
    g.MinVal = -1e-300;
    g.LayoutRect = D2DBox(0.1, 20.3, 0.2, 10.9);
    g.DepthChannels = {7, 8, 9};
    g.ColorChannels = {10, 11};
    g.XRad = 123.5;
    g.YRad = 0.001;
    g.KeptDouble = 2.0;
    g.KeptInt = 50;
    g.ShowPointPosition = 1;
    g.PointParam.strDBPath = QStringLiteral("/data/points.zdb");
    g.PointParam.nLine = 2;
    g.PointParam.nXIndex = 1;
    g.PointParam.dAnnoteAngle = 45.5;
    g.LegendColors = {0x0000FF, 0x00FF00, 0xFF0000};
    g.LegendValues = {-1.5, 0.1, 2.0 / 3.0, 9.0};
    FillFrameAndGeometry(g.Frame, g.Geometry);
    g.Outline() = {{1, 2}, {3, 4}, {5, 6}};
}

// The ZrGrid part of a fresh section grid, for records built by hand.
QByteArray GridPart()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    CSectionGrid fresh;
    fresh.ZrGrid::Serialize(ar);
    ar.Flush();
    return bytes;
}

// A record of an older version: the grid part, the tag, then `body`.
QByteArray OldRecord(const QString& tag, const std::function<void(CArchive&)>& body)
{
    QByteArray bytes = GridPart();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    CArchive ar(&buffer, CArchive::store);
    ar << tag;
    body(ar);
    ar.Flush();
    return bytes;
}

// Items 3 to 7 and the channel lists, as every version has them (without
// the Y channel, which 1.1.5 added).
void WriteCommon(CArchive& ar, bool logBlock)
{
    ar << QStringLiteral("/old.zdb") << QStringLiteral("Depth") << QStringLiteral("Res");
    ar << std::int32_t(2) << std::int32_t(0);
    ar << std::int32_t(-1) << std::int32_t(0) << std::int32_t(0) << std::int32_t(1);
    ar << 5.0 << 2.0 << 3.4e38 << -3.4e38;
    ar << 0.0 << 20.0 << 0.0 << 10.0;
    if (logBlock)
        ar << std::int32_t(1) << 10.0 << std::int32_t(77) << std::int32_t(1) << 2.0 << std::int32_t(-9);
    ar << std::int32_t(2) << std::int32_t(3) << std::int32_t(4);
    ar << std::int32_t(2) << std::int32_t(5) << std::int32_t(6);
}

// Frame values 1 .. 10 (PlotRect, ranges, scales).
void WriteFrameTen(CArchive& ar)
{
    ar << 1.0 << 18.0 << 0.5 << 9.5 << 100.0 << 300.0 << -50.0 << 0.0 << 0.085 << 0.18;
}

} // namespace

TEST(SectionGridRecord, EveryStoredFieldRoundTripsBitForBit)
{
    CSectionGrid source;
    FillEveryField(source);
    const QByteArray first = StoreRecord(source);

    CSectionGrid back;
    back.FirstBuild = 7;
    back.GridParam.nSectors = 3;
    back.PointParam.nSurferIndex = 4;
    LoadRecord(back, first);
    EXPECT_EQ(StoreRecord(back), first);
    // What the record does not hold stays as the reading object had it.
    EXPECT_EQ(back.FirstBuild, 7);
    EXPECT_EQ(back.GridParam.nSectors, 3);
    EXPECT_EQ(back.PointParam.nSurferIndex, 4);
    EXPECT_EQ(back.MapName, source.MapName);
    EXPECT_EQ(back.Geometry.Stations.size(), 2u);
    EXPECT_EQ(back.Outline().size(), 3u);
    EXPECT_EQ(back.Frame.HorzFactor, 8.5e-5);
    EXPECT_EQ(back.YConstant, 1.0 / 3.0);
}

TEST(SectionGridRecord, OlderVersionsReadWithTheirGaps)
{
    // 1.1.0: no Y channel, no logarithms, no radii, no horizontal interval,
    // no title or point locations, no stations; the legend lists are there.
    const QByteArray v110 = OldRecord(QStringLiteral("SectionGrid_1.1.0"), [](CArchive& ar) {
        WriteCommon(ar, false);
        WriteFrameTen(ar);
        ar << std::int32_t(2) << std::int32_t(0xFF) << std::int32_t(0xFF00);
        ar << std::int32_t(3) << 1.0 << 2.0 << 3.0;
    });
    CSectionGrid a;
    a.YChannel = 9;
    a.YConstant = 12.5;
    a.MapName = QStringLiteral("kept");
    a.XLogBase = 4.0;
    a.Geometry.CentreX = 42.0;
    ASSERT_NO_THROW(LoadRecord(a, v110));
    EXPECT_EQ(a.YChannel, 9);
    EXPECT_EQ(a.YConstant, 12.5);
    EXPECT_EQ(a.MapName, QStringLiteral("kept"));
    EXPECT_EQ(a.XLogBase, 4.0);
    EXPECT_EQ(a.Geometry.CentreX, 42.0);
    EXPECT_EQ(a.DatabasePath, QStringLiteral("/old.zdb"));
    EXPECT_EQ(a.Legend, 1);
    EXPECT_EQ(a.ColorChannels, (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(a.LegendColors, (std::vector<std::int32_t>{0xFF, 0xFF00}));
    EXPECT_EQ(a.LegendValues, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(a.Frame.ScaleY, 0.18);
    // The interval a 1.1.0 layer maps is its data range.
    EXPECT_EQ(a.Frame.HorzStart, 100.0);
    EXPECT_EQ(a.Frame.HorzEnd, 300.0);
    EXPECT_EQ(a.Frame.HorzFactor, 0.085);

    // 1.1.2: the log block with its two reserved ints (any value is
    // skipped), the interval before the legend lists.
    const QByteArray v112 = OldRecord(QStringLiteral("SectionGrid_1.1.2"), [](CArchive& ar) {
        WriteCommon(ar, true);
        WriteFrameTen(ar);
        ar << 250.0 << 150.0 << 0.17;
        ar << std::int32_t(0) << std::int32_t(0);
    });
    CSectionGrid b;
    b.XAxisSet = 2;
    ASSERT_NO_THROW(LoadRecord(b, v112));
    EXPECT_EQ(b.XLog, 1);
    EXPECT_EQ(b.XLogBase, 10.0);
    EXPECT_EQ(b.YLog, 1);
    EXPECT_EQ(b.YLogBase, 2.0);
    EXPECT_EQ(b.XAxisSet, 2);  // from 1.1.3 on
    EXPECT_EQ(b.DepthChannels, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(b.Frame.HorzEnd, 250.0);
    EXPECT_EQ(b.Frame.HorzStart, 150.0);
    EXPECT_EQ(b.Frame.HorzFactor, 0.17);
    EXPECT_TRUE(b.LegendColors.empty());
}

TEST(SectionGridRecord, TagNameInAnyCaseButNoNewerVersionOrOtherName)
{
    CSectionGrid source;
    FillEveryField(source);
    const QByteArray good = StoreRecord(source);
    const QByteArray tag = QByteArray("SectionGrid_1.3.0");
    struct Case {
        const char* tag;
        bool accepted;
    };
    const Case cases[] = {
        {"sectiongrid_1.3.0", true},
        {"SECTIONGRID_1.2.0", true},
        {"SectionGrid_1.3.1", false},
        {"SectionGrids_1.3.0", false},
    };
    // The tag is stored as the archive's string form; the replacement keeps
    // its length, so only the text differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QByteArray bytes = good;
        QByteArray wanted(c.tag);
        // Find the tag as stored (one byte a character, or two).
        int at = bytes.indexOf(tag);
        int stride = 1;
        if (at < 0) {
            QByteArray wide;
            for (char ch : tag)
                wide.append(ch).append('\0');
            at = bytes.indexOf(wide);
            stride = 2;
        }
        ASSERT_GE(at, 0);
        if (wanted.size() != tag.size())
            continue;  // only same-length tags are patched in place
        for (int i = 0; i < wanted.size(); ++i)
            bytes[at + i * stride] = wanted[i];
        CSectionGrid back;
        back.DatabasePath = QStringLiteral("before");
        if (c.accepted) {
            EXPECT_NO_THROW(LoadRecord(back, bytes));
        } else {
            EXPECT_THROW(LoadRecord(back, bytes), CArchiveException);
            EXPECT_EQ(back.DatabasePath, QStringLiteral("before"));
        }
    }
    // A longer name is written whole.
    const QByteArray other = OldRecord(QStringLiteral("SectionGrids_1.3.0"), [](CArchive&) {});
    CSectionGrid back;
    EXPECT_THROW(LoadRecord(back, other), CArchiveException);
    // A record cut short fails and changes none of the layer's own fields.
    CSectionGrid cut;
    cut.DatabasePath = QStringLiteral("before");
    EXPECT_THROW(LoadRecord(cut, good.left(good.size() - 12)), CArchiveException);
    EXPECT_EQ(cut.DatabasePath, QStringLiteral("before"));
}

TEST(SectionGridFrame, RangeMovesOnlyTheImageAndMovesAndScalesCarryEverything)
{
    CSectionGrid g;
    g.Frame.PlotRect = D2DBox(1, 11, 0, 5);
    g.Frame.DataXMin = g.Frame.HorzStart = 0;
    g.Frame.DataXMax = g.Frame.HorzEnd = 100;
    g.Frame.HorzFactor = g.Frame.ScaleX = 0.1;
    g.SetDataExtent(D2DBox(1, 11, 0, 5));
    g.LayoutRect = D2DBox(0, 12, -1, 6);
    g.Outline() = {{1, 0}, {11, 0}, {6, 5}};
    auto title = std::make_unique<D2AnnoteFeature>();
    title->x = 6;
    title->y = -0.5;
    g.AddAnnote(std::move(title));

    // Unusable intervals change nothing.
    for (const auto& r : std::vector<std::pair<double, double>>{{100, 0}, {50, 50}, {3.4e38, -3.4e38}, {NAN, 0}})
        g.SetHorizontalRange(r.first, r.second);
    EXPECT_EQ(g.GetDataExtent().xmin, 1.0);
    EXPECT_EQ(g.Frame.HorzFactor, 0.1);

    g.SetHorizontalRange(200, 0);  // the data now fill the left half
    EXPECT_DOUBLE_EQ(g.GetDataExtent().xmin, 1.0);
    EXPECT_DOUBLE_EQ(g.GetDataExtent().xmax, 6.0);
    EXPECT_DOUBLE_EQ(g.Frame.HorzFactor, 0.05);
    EXPECT_EQ(g.GetAnnote(0)->x, 6.0);
    EXPECT_EQ(g.Outline()[1].x, 11.0);
    EXPECT_DOUBLE_EQ(g.SectionToPage(100, 0).x, 6.0);

    static_cast<CBaseGroup&>(g).Offset(2, 1, true);  // the field Offset hides the member
    EXPECT_EQ(g.Frame.PlotRect.xmin, 3.0);
    EXPECT_EQ(g.LayoutRect.ymin, 0.0);
    EXPECT_EQ(g.Outline()[2].x, 8.0);
    EXPECT_EQ(g.Outline()[2].y, 6.0);
    EXPECT_DOUBLE_EQ(g.GetDataExtent().xmax, 8.0);

    g.Scale(2, 1, 3, 0, 3, 0);
    EXPECT_EQ(g.Frame.PlotRect.xmax, 23.0);
    EXPECT_EQ(g.LayoutRect.xmax, 25.0);
    EXPECT_EQ(g.Outline()[1].x, 23.0);
    EXPECT_DOUBLE_EQ(g.Frame.HorzFactor, 0.1);
    EXPECT_DOUBLE_EQ(g.Frame.ScaleX, 0.2);
}

TEST(SectionGridDraw, ThreeOutlineVerticesClipTheImageNotTheFeatures)
{
    // A 4 x 4 grid of one value stretched over the page square (1..5, 1..5)
    // cm at 10 pixels a centimetre; the outline is the lower-left triangle.
    CGrdData grid;
    grid.SetCols(4);
    grid.SetRows(4);
    grid.SetXCellSize(1.0);
    grid.SetYCellSize(1.0);
    grid.SetNodataValue(-99999.0);
    ASSERT_TRUE(grid.SetGrdData(std::vector<double>(16, 1.0)));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(grid));
    image->SetColorTemplate({0x0000FF});
    CSectionGrid g;
    g.SetImage(std::move(image));
    g.SetDataExtent(D2DBox(1, 5, 1, 5));
    auto label = std::make_unique<D2AnnoteFeature>();
    label->SetText(QStringLiteral("MMMM"));
    label->x = 4.5;
    label->y = 1.5;
    label->size = 6.0;
    label->anchor = 4;  // centred
    g.AddAnnote(std::move(label));

    D2DBox map(0, 60, 0, 60);
    D2DBox page(0, 6, 0, 6);
    double scale = 10.0;
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(10.0, 10.0);
    ctx.SetMapRect(&map);
    ctx.SetPageRect(&page);
    ctx.SetScalePointers(&scale, &scale);
    ctx.SetDeviceRect(ZrRect{0, 0, 60, 60});
    const auto render = [&] {
        QImage canvas(60, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        ctx.AttachDC(&painter);
        g.DrawGdiPlus(&painter, &ctx, 255);
        painter.end();
        ctx.AttachDC(nullptr);
        return canvas;
    };
    const QColor red(255, 0, 0);
    QImage whole = render();
    EXPECT_EQ(whole.pixelColor(45, 45), red);  // lower right, inside the image
    EXPECT_EQ(whole.pixelColor(15, 15), red);

    g.Outline() = {{1, 1}, {1, 5}, {5, 5}};  // lower-left half (page y grows down)
    QImage clipped = render();
    EXPECT_EQ(clipped.pixelColor(15, 45), red);
    EXPECT_EQ(clipped.pixelColor(45, 15), QColor(Qt::white)) << "upper right is outside the outline";
    EXPECT_EQ(clipped.pixelColor(55, 55), QColor(Qt::white)) << "outside the image";
    // The label over the clipped corner still draws.
    bool labelInk = false;
    for (int x = 35; x < 55 && !labelInk; ++x)
        for (int y = 10; y < 20 && !labelInk; ++y)
            labelInk = clipped.pixelColor(x, y) != QColor(Qt::white) && clipped.pixelColor(x, y) != red;
    EXPECT_TRUE(labelInk);

    // Without features the page extent is the image rectangle.
    CSectionGrid empty;
    empty.SetDataExtent(D2DBox(2, 7, 1, 4));
    const D2DBox* e = empty.GetMapExtent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->xmin, 2.0);
    EXPECT_EQ(e->ymax, 4.0);
}

namespace {

class SectionGridBuilder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A layer on a section page reading a line of `rows`, laid out on
    // 0..20 x 0..10.
    CSectionGrid* AddLayer(const std::vector<Row>& rows, Columns& c)
    {
        m_db = MakeLineDatabase(rows, 3, c);
        auto layer = std::make_unique<CSectionGrid>();
        SetLayerColumns(*layer, c);
        layer->XCellSize = 5.0;
        layer->YCellSize = 5.0;
        layer->Legend = 1;
        layer->FirstBuild = 1;
        layer->DepthArrayName = QStringLiteral("Depth");
        layer->LayoutRect = D2DBox(0, 20, 0, 10);
        layer->SetGridPath(m_dir.filePath(QStringLiteral("Section Grid_L10.grd")));
        return static_cast<CSectionGrid*>(m_page.AddGroup(QStringLiteral("Section Grid_L10"), std::move(layer),
                                                          QStringLiteral("Section_1"), 2, false));
    }

    // A north-east line of 11 stations 10 m apart, three levels.
    static std::vector<Row> NorthEastLine()
    {
        std::vector<Row> rows;
        for (int i = 0; i <= 10; ++i)
            rows.push_back({i * 10.0, i * 10.0, 100.0 + i, {-10, -20, -30}, {double(i), i + 10.0, i + 20.0}});
        return rows;
    }

    QTemporaryDir m_dir;
    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
};

} // namespace

TEST_F(SectionGridBuilder, LaysOutTheSectionInItsLayout)
{
    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "with the point-location strip" : "without");
        Columns c;
        CSectionGrid* g = AddLayer(NorthEastLine(), c);
        g->ShowPointPosition = strip ? 1 : 0;
        g->Offset = c.topography;
        ASSERT_TRUE(g->CreateFromDatabase(m_db.get())) << g->GetBuildMessage().toStdString();
        const D2DBox& R = g->Frame.PlotRect;
        EXPECT_DOUBLE_EQ(R.xmin, 1.0);
        EXPECT_DOUBLE_EQ(R.xmax, 18.0);
        EXPECT_DOUBLE_EQ(R.ymin, strip ? 1.0 : 0.5);
        EXPECT_DOUBLE_EQ(R.ymax, 9.5);
        // After a first build the layout is 18 + 2 by 9.5 + 0.5.
        EXPECT_DOUBLE_EQ(g->LayoutRect.xmax, 20.0);
        EXPECT_DOUBLE_EQ(g->LayoutRect.ymax, 10.0);
        EXPECT_EQ(g->GetDataExtent().xmin, R.xmin);
        EXPECT_EQ(g->GetDataExtent().ymax, R.ymax);
        EXPECT_EQ(g->Frame.HorzStart, g->Frame.DataXMin);
        EXPECT_EQ(g->Frame.HorzFactor, g->Frame.ScaleX);
        // One legend value more than colours: the grid's maximum.
        ASSERT_FALSE(g->LegendColors.empty());
        EXPECT_EQ(g->LegendValues.size(), g->LegendColors.size() + 1);
        EXPECT_EQ(g->LegendValues.back(), g->GetImage()->GetGrdData().GetMaxData());
        // The title and the companions of the view.
        ASSERT_EQ(g->GetAnnoteCount(), 1);
        EXPECT_EQ(g->GetAnnote(0)->GetText(), QStringLiteral("L10"));
        for (const char* name : {"Legend", "X Axis", "Y Axis", "Section Strike"})
            EXPECT_NE(m_page.FindGroupInView(QString::fromLatin1(name), 2), nullptr) << name;
        EXPECT_EQ(m_page.FindGroupInView(QStringLiteral("Point Location"), 2) != nullptr, strip);
        // The legend lists the entries top first; the axes take the plot and ranges.
        auto* legend = dynamic_cast<CSectionLegend*>(m_page.FindGroupInView(QStringLiteral("Legend"), 2));
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->Colors, std::vector<std::int32_t>(g->LegendColors.rbegin(), g->LegendColors.rend()));
        EXPECT_EQ(legend->Values, std::vector<double>(g->LegendValues.rbegin(), g->LegendValues.rend()));
        EXPECT_EQ(legend->LegendRect.xmin, R.xmax);
        EXPECT_DOUBLE_EQ(legend->LegendRect.xmax, R.xmax + 2.0);
        auto* yAxis = dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QStringLiteral("Y Axis"), 2));
        auto* xAxis = dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QStringLiteral("X Axis"), 2));
        ASSERT_TRUE(yAxis && xAxis);
        EXPECT_EQ(yAxis->Title, QStringLiteral("Depth"));
        EXPECT_FALSE(yAxis->IsHorizontalAxis());
        EXPECT_TRUE(xAxis->IsHorizontalAxis());
        EXPECT_EQ(xAxis->Frame.DataXMax, g->Frame.DataXMax);
        EXPECT_EQ(yAxis->Frame.DataYMin, g->Frame.DataYMin);
        EXPECT_EQ(yAxis->Frame.PlotRect.ymin, R.ymin);
        // The strike of a line running north-east.
        CBaseGroup* strike = m_page.FindGroupInView(QStringLiteral("Section Strike"), 2);
        ASSERT_NE(strike, nullptr);
        EXPECT_EQ(strike->GetPolygonCount(), 2);
        ASSERT_EQ(strike->GetAnnoteCount(), 1);
        EXPECT_EQ(strike->GetAnnote(0)->GetText(), QStringLiteral("45.000") + ProcessTools::GetDegreeSymbol());
        // The clip outline: the ground line and the two bottom corners.
        EXPECT_EQ(g->Outline().size(), 11u + 4u);
        EXPECT_DOUBLE_EQ(g->Outline().back().x, R.xmin);
        EXPECT_DOUBLE_EQ(g->Outline().back().y, R.ymax);
        m_page.DeleteView(2);
    }
}

TEST_F(SectionGridBuilder, WithoutTopographyTheWholeImageShowsAndARebuildKeepsTheLayout)
{
    Columns c;
    CSectionGrid* g = AddLayer(NorthEastLine(), c);
    g->LayoutRect = D2DBox(0, 30, 0, 10);
    g->FirstBuild = 0;
    g->MapName = QStringLiteral("Resistivity");
    ASSERT_TRUE(g->CreateFromDatabase(m_db.get())) << g->GetBuildMessage().toStdString();
    EXPECT_TRUE(g->Outline().empty());
    EXPECT_EQ(g->LayoutRect.xmax, 30.0);
    EXPECT_EQ(g->GetAnnote(0)->GetText(), QStringLiteral("Resistivity"));
}

TEST_F(SectionGridBuilder, FailuresSayWhyAndACancelledGriddingLeavesNoFile)
{
    Columns c;
    CSectionGrid* g = AddLayer(NorthEastLine(), c);
    EXPECT_FALSE(g->CreateFromDatabase(nullptr));
    g->XChannel = 77;
    EXPECT_FALSE(g->CreateFromDatabase(m_db.get()));
    EXPECT_FALSE(g->GetBuildMessage().isEmpty());
    g->XChannel = c.x;
    g->XCellSize = 0.0;  // the gridding refuses
    EXPECT_FALSE(g->CreateFromDatabase(m_db.get()));
    EXPECT_FALSE(g->GetBuildMessage().isEmpty());
    EXPECT_FALSE(QFile::exists(g->GetGridPath()));

    // A missing file for the file builder and the image loader.
    EXPECT_FALSE(g->CreateFromGridFile(m_dir.filePath(QStringLiteral("none.grd"))));
    EXPECT_TRUE(g->GetBuildMessage().contains(QStringLiteral("none.grd")));
    EXPECT_FALSE(g->LoadImageFile(m_dir.filePath(QStringLiteral("none.grd"))));
    EXPECT_EQ(g->GetAnnoteCount() + g->GetCurveCount(), 0);
}

TEST_F(SectionGridBuilder, GridFileBuildHasOneLegendValueAColourAndNoDrawRange)
{
    Columns c;
    CSectionGrid* g = AddLayer(NorthEastLine(), c);
    ASSERT_TRUE(g->CreateFromDatabase(m_db.get()));
    const QString path = g->GetGridPath();
    CSectionGrid* f = AddLayer(NorthEastLine(), c);  // replaces the first under its key
    f->MaxVal = 5;
    f->MinVal = 1;
    ASSERT_TRUE(f->CreateFromGridFile(path)) << f->GetBuildMessage().toStdString();
    EXPECT_EQ(f->LegendValues.size(), f->LegendColors.size());
    EXPECT_EQ(f->MaxVal, 3.4e38);
    EXPECT_EQ(f->MinVal, -3.4e38);
    EXPECT_EQ(f->XCellSize, 5.0);
    ASSERT_EQ(f->GetCurveCount(), 1);
    ASSERT_EQ(f->GetAnnoteCount(), 1);
    EXPECT_EQ(f->GetAnnote(0)->GetText(), QStringLiteral("Section Grid_L10"));
    EXPECT_EQ(f->GetAnnote(0)->anchor, 5);

    // The image loader places the file in the plot rectangle set before.
    f->Frame.PlotRect = D2DBox(2, 4, 6, 8);
    ASSERT_TRUE(f->LoadImageFile(path));
    EXPECT_EQ(f->GetDataExtent().xmin, 2.0);
    EXPECT_EQ(f->GetDataExtent().ymax, 8.0);
    EXPECT_EQ(f->GetAnnoteCount() + f->GetCurveCount(), 0);
}
