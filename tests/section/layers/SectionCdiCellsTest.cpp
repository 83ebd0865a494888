// The cells of a resistivity-depth section: what a build, a move or a scale
// of the layer saves, byte for byte, on small lines written by the test.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "SectionGridTestSupport.h"
#include "SectionRecordTestSupport.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/PageGroupSupport.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionLayerTypes.h"

using namespace zr::section;
using namespace secgridtest;
using secrecordtest::LoadRecord;
using secrecordtest::StoreRecord;
using zr::model::D2DBox;
using zr::model::D2PolygonFeature;
using zr::model::ZrSecBasemap;

namespace {

// Three stations, the middle one higher; a missing value and values from
// 0.5 to 300 over four levels (the first at depth 0).
const std::vector<Row>& CdiCellRows()
{
    static const std::vector<Row> rows = {
        {100.0, 50.0, 2.0, {0, 10, 20, 40}, {1, 5, 30, 300}},
        {120.0, 50.0, 7.5, {0, 10, 20, 40}, {0.5, kNull, 12, 150}},
        {150.0, 50.0, 3.25, {0, 10, 20, 40}, {2, 8, 60, 90}},
    };
    return rows;
}

// One way of building the fixture's layer.
struct CdiCellCase {
    const char* name;
    int renderMode;
    int colorMode;
    double minVal, maxVal;
    int yLog;         // the plain logarithm: depth 0 has none
    bool topography;
};

const CdiCellCase kCdiCellCases[] = {
    {"centred cells over topography", 0, 0, -3.4e38, 3.4e38, 0, true},
    {"cells to the next level, draw range", 1, 0, 1.0, 100.0, 0, true},
    {"equalised classes, flat ground", 0, 1, -3.4e38, 3.4e38, 0, false},
    {"logarithmic depth axis, cells at depth 0 dropped", 0, 0, -3.4e38, 3.4e38, 1, false},
};

class CdiCells : public ::testing::Test {
protected:
    void SetUp() override { RegisterSectionLayerGroupTypes(); }

    CSectionCDI* Build(const CdiCellCase& k)
    {
        Columns c;
        m_db = MakeLineDatabase(CdiCellRows(), 4, c);
        auto made = std::make_unique<CSectionCDI>();
        made->Line = 0;
        made->XChannel = c.x;
        made->YChannel = c.y;
        made->TopoChannel = k.topography ? c.topography : -1;
        made->DepthChannels.assign(c.depth.begin(), c.depth.end());
        made->ColorChannels.assign(c.value.begin(), c.value.end());
        made->DepthArrayName = QStringLiteral("Depth");
        made->Colors = {0x0000FF, 0x00FF00, 0xFF0000};
        made->LayoutRect = D2DBox(1.0, 21.0, 1.0, 11.0);
        made->RenderMode = k.renderMode;
        made->ColorMode = k.colorMode;
        made->MinVal = k.minVal;
        made->MaxVal = k.maxVal;
        made->YLog = k.yLog;
        made->ShowDepthLine = 1;
        made->FirstBuild = 1;
        auto* layer = static_cast<CSectionCDI*>(
            m_page.AddGroup(QStringLiteral("CDI_L10"), std::move(made), QStringLiteral("Section_1"), 2, false));
        EXPECT_TRUE(layer->CreateFromDatabase(m_db.get())) << layer->GetBuildMessage().toStdString();
        return layer;
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
};

// A short fingerprint of a record: its length and SHA-1.
QString Fingerprint(const QByteArray& bytes)
{
    return QString::number(bytes.size()) + QLatin1Char(':') +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace

// The records below were written by the layer when each cell was a polygon
// feature of its own; a map saved now must be the very same file.
TEST_F(CdiCells, SavedRecordsAreTheOnesEachCellAsAPolygonGave)
{
    struct Expected {
        const char* built;
        const char* moved;   // Offset by (1.5, -0.25)
        const char* scaled;  // Scale by (2, 0.5) about (1, 1) to (3, 2)
        const char* ranged;  // horizontal range 10 .. 40
    };
    const Expected expected[] = {
        {"3176:ef6f1cbb0ca389faba4b02333e4d0dd85b3ed74f",
         "3176:b53c68ae8badd5a03516f56ec2cba1e5a2f50664",
         "3176:b68f82edb151dbc5ce1ba825e16ba0bc0b270d11",
         "3176:f4a2758c6cdc52984654b3f06f3846b4ac57f0a3"},
        {"3176:13bf571c26f2e3350270d45bd5e6cfb4e9665af5",
         "3176:e61f2428bc355197c70f33614da5335db05e142b",
         "3176:a88f1198b7c981de5ca49a688188807328b21e4b",
         "3176:a559797f3c7389fdd5a4f652c893d6e55a12f719"},
        {"3176:b88ca2d1fdd5050e6ed727d22e486070a3ec28d8",
         "3176:5544c2591cc1c5eea31d3e939e6b9c04a53f8e27",
         "3176:c219df505629622a5f4b1a17752eb4cad3cdf1a6",
         "3176:598e224bd47b4f31881c086b1e24badfcd50ee0d"},
        {"2580:efb21c8a4f757f4fd1efc9eeb11e5d344602e44a",
         "2580:bfc73b1b63fc6822427ca2aa4f64f2c4096570f3",
         "2580:bcc9259537c54cff5eb30889ef71326b46b365a1",
         "2580:a979a50f876c0f4e4c53ed507c743c2592f39dac"},
    };
    for (std::size_t n = 0; n < std::size(kCdiCellCases); ++n) {
        const CdiCellCase& k = kCdiCellCases[n];
        SCOPED_TRACE(k.name);
        CSectionCDI* layer = Build(k);
        layer->PrepareDrawCaches();
        const QString built = Fingerprint(StoreRecord(*layer));
        layer->Offset(1.5, -0.25, true);
        layer->PrepareDrawCaches();
        const QString moved = Fingerprint(StoreRecord(*layer));
        layer->Scale(2.0, 0.5, 1.0, 1.0, 3.0, 2.0);
        layer->PrepareDrawCaches();
        const QString scaled = Fingerprint(StoreRecord(*layer));
        layer->SetHorizontalRange(40.0, 10.0);
        layer->PrepareDrawCaches();
        const QString ranged = Fingerprint(StoreRecord(*layer));
        EXPECT_EQ(built, QString::fromLatin1(expected[n].built));
        EXPECT_EQ(moved, QString::fromLatin1(expected[n].moved));
        EXPECT_EQ(scaled, QString::fromLatin1(expected[n].scaled));
        EXPECT_EQ(ranged, QString::fromLatin1(expected[n].ranged));
    }
}

namespace {

// The layer's cells as the polygons a file holds: a layer read back from its
// record, whose polygon features they are.
std::unique_ptr<CSectionCDI> ReadBack(CSectionCDI& layer)
{
    auto back = std::make_unique<CSectionCDI>();
    LoadRecord(*back, StoreRecord(layer));
    return back;
}

void ExpectCellIsPolygon(const CSectionCDI& layer, int i, const D2PolygonFeature& p)
{
    SCOPED_TRACE(i);
    const CSectionCDI::Cell c = layer.GetCell(i);
    ASSERT_EQ(p.GetPartCount(), 1);
    const zr::model::D2Polyline* ring = p.GetPart(0);
    ASSERT_EQ(ring->GetCount(), 4);
    const double xy[8] = {c.X0, c.Y0, c.X2, c.Y0, c.X2, c.Y2, c.X0, c.Y2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ring->GetPoint(k)->x, xy[2 * k]);
        EXPECT_EQ(ring->GetPoint(k)->y, xy[2 * k + 1]);
    }
    EXPECT_EQ(p.fillColor, c.Color);
    EXPECT_EQ(p.value, c.Value);
    EXPECT_EQ(p.fillStyle, -1);
    EXPECT_TRUE(zr::model::IsNoColor(p.lineColor));
}

} // namespace

TEST_F(CdiCells, CellsAreNoFeaturesAndReadBackAsTheirPolygons)
{
    for (const CdiCellCase& k : kCdiCellCases) {
        SCOPED_TRACE(k.name);
        CSectionCDI* layer = Build(k);
        layer->PrepareDrawCaches();
        EXPECT_EQ(layer->GetPolygonCount(), 0);
        EXPECT_EQ(layer->GetCurveCount(), 4 - k.yLog);  // the depth lines (none at depth 0 on a log axis)
        const int cells = layer->GetCellCount();
        EXPECT_EQ(cells, k.yLog ? 9 : 12);
        std::unique_ptr<CSectionCDI> back = ReadBack(*layer);
        ASSERT_EQ(back->GetPolygonCount(), cells);
        EXPECT_EQ(back->GetCellCount(), 0);
        for (int i = 0; i < cells; ++i)
            ExpectCellIsPolygon(*layer, i, *back->GetPolygon(i));
        // A layer read from a file saves what it read; both bound the same area.
        back->PrepareDrawCaches();
        EXPECT_EQ(StoreRecord(*back), StoreRecord(*layer));
        D2DBox a, b;
        layer->GetDataExtent(&a);
        back->GetDataExtent(&b);
        EXPECT_EQ(a.xmin, b.xmin);
        EXPECT_EQ(a.xmax, b.xmax);
        EXPECT_EQ(a.ymin, b.ymin);
        EXPECT_EQ(a.ymax, b.ymax);
    }
}

TEST_F(CdiCells, ClassesDrawRangeAndWhiteCells)
{
    // Classes 0.5 .. 100.33 .. 200.17 .. 300 (linear); the draw range 1 .. 100
    // whitens 0.5, 150 and 300, the missing value is white too.
    CSectionCDI* layer = Build(kCdiCellCases[1]);
    ASSERT_EQ(layer->ClassValues.size(), 4u);
    const std::int32_t w = 0xFFFFFF, lo = 0x0000FF;
    // Level by level, station by station.
    const std::vector<std::int32_t> expected = {lo, w, lo, lo, w, lo, lo, lo, lo, w, w, lo};
    ASSERT_EQ(layer->GetCellCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(layer->GetCell(i).Color, expected[std::size_t(i)]) << i;
    EXPECT_EQ(layer->GetCell(4).Value, kNull);
    EXPECT_EQ(layer->GetCell(10).Value, 150.0);
}

TEST_F(CdiCells, CopiesUndoAndMovesCarryTheCells)
{
    CSectionCDI* layer = Build(kCdiCellCases[0]);
    layer->PrepareDrawCaches();
    const QByteArray before = StoreRecord(*layer);

    // A clone (copy, paste, undo snapshots) holds the same cells, apart.
    std::unique_ptr<zr::model::CBaseGroup> clone = zr::model::CloneGroup(layer);
    auto* copy = dynamic_cast<CSectionCDI*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetCellCount(), 12);
    EXPECT_EQ(StoreRecord(*copy), before);
    const CSectionCDI::Cell first = layer->GetCell(5);
    copy->Offset(2.0, -1.0, true);
    EXPECT_EQ(copy->GetCell(5).X0, first.X0 + 2.0);
    EXPECT_EQ(copy->GetCell(5).Y2, first.Y2 - 1.0);
    EXPECT_EQ(layer->GetCell(5).X0, first.X0);
    D2DBox moved;
    copy->GetDataExtent(&moved);
    D2DBox box;
    layer->GetDataExtent(&box);
    EXPECT_EQ(moved.xmin, box.xmin + 2.0);
    EXPECT_EQ(moved.ymax, box.ymax - 1.0);

    // Scaled with the frame: the cells stay inside the plot.
    copy->Scale(0.5, 0.5, copy->Frame.PlotRect.xmin, copy->Frame.PlotRect.ymin, 1.0, 1.0);
    D2DBox scaled;
    copy->GetDataExtent(&scaled);
    for (int i = 0; i < copy->GetCellCount(); ++i) {
        const CSectionCDI::Cell c = copy->GetCell(i);
        EXPECT_GE(std::min(c.X0, c.X2), copy->Frame.PlotRect.xmin - 1e-12);
        EXPECT_LE(std::max(c.X0, c.X2), copy->Frame.PlotRect.xmax + 1e-12);
    }

    // Assignment copies them too; a new build replaces them.
    CSectionCDI assigned;
    assigned = *layer;
    EXPECT_EQ(assigned.GetCellCount(), 12);
    EXPECT_EQ(assigned.GetCell(7).Color, layer->GetCell(7).Color);

    // An edit recorded before a change is undone with the cells as they were.
    const QString name = layer->name;
    auto* edited = dynamic_cast<CSectionCDI*>(m_page.GetHistory()->RecordEditGroup(layer));
    ASSERT_NE(edited, nullptr);
    edited->Offset(3.0, 4.0, true);
    edited->PrepareDrawCaches();
    EXPECT_NE(StoreRecord(*edited), before);
    m_page.GetHistory()->Undo();
    auto* restored = dynamic_cast<CSectionCDI*>(m_page.FindGroupInView(name, 2));
    ASSERT_NE(restored, nullptr);
    restored->PrepareDrawCaches();
    EXPECT_EQ(StoreRecord(*restored), before);
}

TEST_F(CdiCells, ACancelKeepsTheLevelsSteppedSoFar)
{
    // Progress that cancels at its n-th report.
    class Cancelling : public zr::model::ProgressSink {
    public:
        explicit Cancelling(int at) : m_at(at) {}
        void Begin(int) override {}
        bool Step(qint64, qint64) override { return ++m_steps < m_at; }
        bool Cancelled() const override { return m_steps >= m_at; }
        void End() override {}

    private:
        int m_at;
        int m_steps = 0;
    };
    // The cells of a log axis leave slots out: the kept ones are those of
    // the first stepped levels all the same.
    CSectionCDI* layer = Build(kCdiCellCases[3]);
    ASSERT_EQ(layer->GetCellCount(), 9);
    const CSectionCDI::Cell last = layer->GetCell(2);
    Cancelling sink(5);
    zr::model::SetGlobalProgressSink(&sink);
    const bool built = layer->CreateFromDatabase(m_db.get());
    zr::model::SetGlobalProgressSink(nullptr);
    EXPECT_FALSE(built);
    // Levels 0 (no cells: no logarithm at depth 0) and 1 stepped.
    ASSERT_EQ(layer->GetCellCount(), 3);
    EXPECT_EQ(layer->GetCell(2).X0, last.X0);
    EXPECT_EQ(layer->GetCell(2).Y0, last.Y0);
}

namespace {

// A denser line than the fixture's: 40 stations at uneven spacing over
// rolling ground, 9 levels, values over three decades.
std::vector<Row> CdiDrawRows()
{
    std::vector<Row> rows;
    double x = 1000.0;
    for (int j = 0; j < 40; ++j) {
        x += 3.0 + (j * 7 % 5) * 1.7;
        Row r{x, 200.0, 20.0 + 6.0 * std::sin(j * 0.4), {}, {}};
        for (int i = 0; i < 9; ++i) {
            r.depth.push_back(i * i * 2.5);
            r.value.push_back((j * 13 + i * 29) % 17 == 0 ? kNull : std::pow(10.0, ((j * 7 + i * 11) % 30) / 10.0));
        }
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST_F(CdiCells, DrawingGivesThePixelsOfThePolygonCells)
{
    Columns c;
    m_db = MakeLineDatabase(CdiDrawRows(), 9, c);
    auto made = std::make_unique<CSectionCDI>();
    made->Line = 0;
    made->XChannel = c.x;
    made->YChannel = c.y;
    made->TopoChannel = c.topography;
    made->DepthChannels.assign(c.depth.begin(), c.depth.end());
    made->ColorChannels.assign(c.value.begin(), c.value.end());
    made->Colors = {0x800000, 0x0000FF, 0x00C0C0, 0x00FF00, 0xFFFF00, 0xFF8000, 0xFF0000};
    made->ColorMode = 1;
    made->MinVal = 2.0;
    made->LayoutRect = D2DBox(1.0, 21.0, 1.0, 13.0);
    made->ShowDepthLine = 1;
    auto* layer = static_cast<CSectionCDI*>(
        m_page.AddGroup(QStringLiteral("CDI_L10"), std::move(made), QStringLiteral("Section_1"), 2, false));
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetCellCount(), 360);

    constexpr int kWide = 320, kHigh = 200;
    const struct View {
        const char* name;
        double pixelsPerCm;
        double originX, originY;  // device position of the page origin
        int opacity;
        bool background;
    } views[] = {
        {"whole page", 14.0, 0.0, 0.0, 255, false},
        {"zoomed out: sub-pixel cells", 3.0, 5.0, 2.0, 255, true},
        {"zoomed in: the view cuts cells", 61.3, -380.7, -190.2, 255, true},
        {"half opaque", 14.0, 0.0, 0.0, 128, false},
    };
    const auto render = [&](zr::model::CBaseGroup& g, const View& v) {
        QImage image(kWide, kHigh, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        zr::model::MapDrawContext ctx;
        ctx.SetPixelsPerCm(v.pixelsPerCm, v.pixelsPerCm);
        ctx.SetDeviceRect(zr::model::ZrRect{0, 0, kWide, kHigh});
        ctx.GetDeviceOrigin() = QPoint(int(v.originX), int(v.originY));
        zr::model::MapRenderFeedback feedback;
        if (v.background)
            ctx.SetFeedback(&feedback);
        ctx.AttachDC(&painter);
        g.SetOpacity(v.opacity);
        g.PrepareDrawCaches();
        EXPECT_TRUE(zr::model::DrawPageGroup(g, &painter, &ctx));
        ctx.AttachDC(nullptr);
        return image;
    };
    // Where a column edge lies on exactly 0 the polygon fill leaves the
    // vertex out; the cells there are drawn as the polygons they stand for.
    for (const bool edgeOnZero : {false, true}) {
        if (edgeOnZero)
            layer->Offset(-layer->GetCell(0).X0, 0.0, true);
        std::unique_ptr<CSectionCDI> reference = ReadBack(*layer);
        ASSERT_EQ(reference->GetPolygonCount(), 360);
        for (const View& v : views) {
            SCOPED_TRACE(testing::Message() << v.name << (edgeOnZero ? ", an edge on 0" : ""));
            const QImage ours = render(*layer, v);
            const QImage theirs = render(*reference, v);
            EXPECT_EQ(ours, theirs);
            int coloured = 0;
            for (int y = 0; y < kHigh; ++y)
                for (int x = 0; x < kWide; ++x)
                    coloured += ours.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_GT(coloured, kWide * kHigh / 100);
        }
    }
}
