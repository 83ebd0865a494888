/*
 * Checks how a section layer turns the records of a database line into point markers and labels on
 * a page strip, and how its settings survive archives, clones and an XML settings file. The
 * fixture owns one database and a lookup that finds it by path. A test fills the channels,
 * describes the strip and the channel indexes in the layer, then calls Rebuild(), which reports
 * success and leaves its result as the group's points and annotations. The archive tests instead
 * give the fields distinct values and compare them after loading, or write records by hand to
 * imitate older and damaged files.
 */
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/OpenDatabases.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionLayerTypes.h"

#include "LegendTestSupport.h"
#include "TestSupport.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::section::CSectionPointPosition;
using zr::section::PointPositionParam;

// Marks a missing value in a numeric channel. In X or Y it makes Rebuild skip the record, and as
// an elevation it places no relief marker.
constexpr double N = ZR_NULL_VALUE;

// A database with X, Y, Elev (numeric) and Name (text) columns and one line.
struct PointDb {
    // The indexes are those returned by AddChannel and AddLine, and -1 until then. Layers refer to
    // the line and the channels by these numbers, not by name.
    ZrDataBase db;
    int x = -1, y = -1, elev = -1, name = -1, line = -1;
    explicit PointDb(const QString& folder)
    {
        // The path is also the key by which the fixture's lookup recognises this database, so it
        // is set before a layer copies it.
        db.SetDbPath(folder + QStringLiteral("/Points.zdb"));
        // Keep the order of these calls: some case tables below write the X channel and the line
        // as 0 and the Y channel as 1.
        x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        elev = db.AddChannel(QStringLiteral("Elev"), ZR_STYLE_NUMERIC);
        name = db.AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
        line = db.AddLine(0, QStringLiteral("Line"), QStringLiteral("10"));
    }
    // Element i of each list belongs to record i. An empty elevation or name list leaves that
    // channel without data, which suits layers that use neither relief nor labels.
    void Fill(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& elevs = {},
              const QStringList& names = {})
    {
        ZrLine* l = db.GetLine(line);
        l->GetChannel(x)->SetChannelData(xs.data(), int(xs.size()));
        l->GetChannel(y)->SetChannelData(ys.data(), int(ys.size()));
        if (!elevs.empty())
            l->GetChannel(elev)->SetChannelData(elevs.data(), int(elevs.size()));
        std::vector<QString> texts(names.begin(), names.end());
        if (!texts.empty())
            l->GetChannel(name)->SetChannelTexts(texts);
    }
};

class PointPositionTest : public ::testing::Test {
protected:
    void SetUp() override { zr::section::RegisterSectionLayerGroupTypes(); }
    // Runs after the layers local to the test are destroyed but before the fixture's members are,
    // so the wait ends while the database and the lookup still exist.
    void TearDown() override { CBaseGroup::WaitForClearing(); }

    // A strip 1..11 x 2..4 over distances 0..100 (0.1 cm a unit), the line
    // axis along +X through the origin: a record's page x is 1 + x / 10.
    void SetUpStrip(CSectionPointPosition& layer)
    {
        // Page y grows downwards here: 2 is the top edge and 4 the bottom one, where the lowest
        // data value lies. The scales fit the box, 100 * 0.1 = 10 across and 20 * 0.1 = 2 down.
        layer.Frame.PlotRect = D2DBox(1.0, 11.0, 2.0, 4.0);
        layer.Frame.DataXMin = 0.0;
        layer.Frame.DataXMax = 100.0;
        layer.Frame.ScaleX = 0.1;
        layer.Frame.DataYMin = 0.0;
        layer.Frame.DataYMax = 20.0;
        layer.Frame.ScaleY = 0.1;
        // Rebuild() without an argument finds the database through this path and the installed
        // lookup. The layer holds no pointer to it.
        layer.PointParam.strDBPath = data.db.GetDbPath();
        layer.PointParam.nLine = data.line;
        layer.PointParam.nXIndex = data.x;
        layer.PointParam.nYIndex = data.y;
        layer.PointParam.nPointType = -3;
        // A size of 2 gives a half size of 0.1 on the page, which is the 0.1 subtracted in the
        // expected marker heights below.
        layer.PointParam.dPointSize = 2.0;
    }

    // The lambda names data, which is declared further down and not yet built at this point. That
    // works because it reads data only when called, and the first call comes from a Rebuild in a
    // test body.
    zr::section::ScopedOpenDatabaseLookup lookup{[this](const QString& path) {
        return path == data.db.GetDbPath() ? &data.db : nullptr;
    }};
    zrtest::ScratchDir dir;
    // Has to stay below dir: members are initialised in the order of declaration, and the database
    // takes its path from that folder.
    PointDb data{dir.Path()};
};

// Gives the page x of the markers in the order they were made. As the records are taken in order,
// a skipped record shows as a gap in the expected values.
std::vector<double> PointXs(const CBaseGroup& g)
{
    std::vector<double> xs;
    for (int i = 0; i < g.GetPointCount(); ++i)
        xs.push_back(g.GetPoint(i)->x);
    return xs;
}

TEST_F(PointPositionTest, StripMarksRecordsInsideTheFrameOnItsTopEdge)
{
    // Of these seven records the first three lie in 0..100 and land at 1 + 0 / 10, 1 + 50 / 10 and
    // 1 + 100 / 10. The next two fall outside, the sixth has no X and the last no Y.
    data.Fill({0.0, 50.0, 100.0, -10.0, 110.0, N, 30.0}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, N});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    layer.PointParam.clrPoint = 0x00AA00;
    // Stale values that Rebuild must replace from the data range and ScaleX; the last checks
    // expect 0 and 0.1 instead.
    layer.Frame.HorzStart = 42.0;
    layer.Frame.HorzFactor = 7.0;
    ASSERT_TRUE(layer.Rebuild());
    // Records on the frame's edges count; beyond them, or null X or Y, not.
    const std::vector<double> xs = PointXs(layer);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_DOUBLE_EQ(xs[0], 1.0);
    EXPECT_DOUBLE_EQ(xs[1], 6.0);
    EXPECT_DOUBLE_EQ(xs[2], 11.0);
    const zr::model::D2PointFeature* p = layer.GetPoint(0);
    // Half a symbol above the top edge, so that the symbol stands on the edge and is not centred
    // on it.
    EXPECT_DOUBLE_EQ(p->y, 2.0 - 0.1);
    EXPECT_EQ(p->symbolCode, -3);
    EXPECT_EQ(p->size, 2.0f);
    // The one point colour of the parameters serves for both the fill and the outline.
    EXPECT_EQ(p->fillColor, 0x00AA00);
    EXPECT_EQ(p->lineColor, 0x00AA00);
    EXPECT_TRUE(p->pageUnits);
    EXPECT_FLOAT_EQ(p->halfSize, 0.1f);
    EXPECT_EQ(layer.GetAnnoteCount(), 0);
    // The current mapping is the data range again.
    EXPECT_EQ(layer.Frame.HorzStart, 0.0);
    EXPECT_EQ(layer.Frame.HorzEnd, 100.0);
    EXPECT_EQ(layer.Frame.HorzFactor, 0.1);
}

TEST_F(PointPositionTest, TheLineAxisAndOffsetGiveEachRecordItsDistance)
{
    data.Fill({13.0, 20.0}, {14.0, 2.0});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // A record's distance is its offset from this centre projected on the axis, plus
    // DistanceOffset. For (13, 14) that is 2 + 2.598 + 40 = 44.598, so page x is about 5.46. Both
    // records stay inside 0..100, otherwise they would be dropped.
    layer.CentreX = 10.0;
    layer.CentreY = 10.0;
    layer.AxisAngle = std::numbers::pi / 6.0;
    layer.DistanceOffset = 40.0;
    ASSERT_TRUE(layer.Rebuild());
    ASSERT_EQ(layer.GetPointCount(), 2);
    // d = (y - 10) sin 30 + (x - 10) cos 30 + 40
    const double d0 = 4.0 * 0.5 + 3.0 * std::sqrt(3.0) / 2.0 + 40.0;
    const double d1 = -8.0 * 0.5 + 10.0 * std::sqrt(3.0) / 2.0 + 40.0;
    EXPECT_NEAR(layer.GetPoint(0)->x, 1.0 + d0 / 10.0, 1e-12);
    EXPECT_NEAR(layer.GetPoint(1)->x, 1.0 + d1 / 10.0, 1e-12);
}

TEST_F(PointPositionTest, WithoutAYChannelTheConstantYIsUsed)
{
    // Both Y values are null, so a marker can appear only where the constant takes the place of
    // the channel. The axis runs along X, so the constant decides whether a record counts but does
    // not move it.
    data.Fill({10.0, 20.0}, {N, N});
    struct Case {
        int yIndex;
        double constant;
        bool ok;
        int points;
    };
    const Case cases[] = {
        // The default constant is the null value: every record is skipped.
        {-1, N, true, 0},
        {-1, 5.0, true, 2},
        // A Y channel with only null values.
        {1, 5.0, true, 0},
        // A Y channel index that names no channel.
        {17, 5.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Y " << c.yIndex << " constant " << c.constant);
        CSectionPointPosition layer;
        SetUpStrip(layer);
        layer.PointParam.nYIndex = c.yIndex;
        layer.PointParam.dYValue = c.constant;
        // Two kinds of empty result: null coordinates skip records and Rebuild still succeeds,
        // while an index that names no channel makes it fail. Only -1 selects the constant.
        EXPECT_EQ(layer.Rebuild(), c.ok);
        EXPECT_EQ(layer.GetPointCount(), c.points);
    }
}

TEST_F(PointPositionTest, ReliefPlacesMarkersAtTheirElevation)
{
    // The elevation 100 is far above the frame's DataYMax of 20 and still gets a marker, at 4 - 10
    // - 0.1 = -6.1. The frame limits markers along the distance, not in height.
    data.Fill({10.0, 20.0, 30.0, 40.0}, {0.0, 0.0, 0.0, 0.0}, {10.0, 0.0, N, 100.0});
    struct Case {
        int vertLog, depth;
        double offset;
        std::vector<double> ys; // of the records 0 and 3
    };
    // py = 4 - (v - 0) * 0.1 - 0.1
    const Case cases[] = {
        {0, 0, 0.0, {4.0 - 1.0 - 0.1, 4.0 - 10.0 - 0.1}},
        {0, 0, 5.0, {4.0 - 1.5 - 0.1, 4.0 - 10.5 - 0.1}},
        // log10(10) = 1, log10(100) = 2.
        {1, 0, 0.0, {4.0 - 0.1 - 0.1, 4.0 - 0.2 - 0.1}},
        // The depth logarithm takes log10(v + 1).
        {1, 1, 0.0, {4.0 - std::log10(11.0) * 0.1 - 0.1, 4.0 - std::log10(101.0) * 0.1 - 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "log " << c.vertLog << " depth " << c.depth << " offset " << c.offset);
        CSectionPointPosition layer;
        SetUpStrip(layer);
        layer.PointParam.nSurferIndex = data.elev;
        layer.VertLog = c.vertLog;
        layer.VertDepth = c.depth;
        // The offset is added before scaling: 10 + 5 = 15 gives 1.5 on the page. The check for 0
        // looks at the elevation as stored, so record 1 stays without a marker even with an offset
        // of 5.
        layer.ElevationOffset = c.offset;
        ASSERT_TRUE(layer.Rebuild());
        // An elevation of exactly 0, or none, places no marker.
        ASSERT_EQ(PointXs(layer), (std::vector<double>{2.0, 5.0}));
        EXPECT_NEAR(layer.GetPoint(0)->y, c.ys[0], 1e-12);
        // Marker 1 belongs to record 3, because records 1 and 2 made none. Marker and record
        // indexes agree only while nothing is skipped.
        EXPECT_NEAR(layer.GetPoint(1)->y, c.ys[1], 1e-12);
    }

    // A relief channel that is not there counts as none: the top edge.
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // Unlike a wrong X or Y index, this is no failure. The elevations are then ignored, so the
    // records with 0 and null get markers as well, at 2 - 0.1 = 1.9.
    layer.PointParam.nSurferIndex = 40;
    ASSERT_TRUE(layer.Rebuild());
    ASSERT_EQ(layer.GetPointCount(), 4);
    EXPECT_DOUBLE_EQ(layer.GetPoint(3)->y, 1.9);
}

TEST_F(PointPositionTest, HorizontalLogarithmDropsRecordsWithoutOne)
{
    data.Fill({10.0, -5.0, 0.0, 100.0}, {0.0, 0.0, 0.0, 0.0});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    layer.HorzLog = 1;
    layer.HorzLogBase = 10.0;
    // With the logarithm on, the frame's data range is in logarithms: 0..2 at 5 a unit fills the
    // 10 wide strip, so a record lands at 1 + 5 * log10(x).
    layer.Frame.DataXMin = 0.0;
    layer.Frame.DataXMax = 2.0;
    layer.Frame.ScaleX = 5.0;
    ASSERT_TRUE(layer.Rebuild());
    // log10(10) = 1 -> 6, log10(100) = 2 -> 11; -5 and 0 have none.
    EXPECT_EQ(PointXs(layer), (std::vector<double>{6.0, 11.0}));
}

TEST_F(PointPositionTest, LabelsComeFromTheLabelChannelOnlyWhenAsked)
{
    data.Fill({10.0, 20.0, 30.0}, {0.0, 0.0, 0.0}, {}, {"A1", "", "C3"});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    layer.PointParam.bShowAnnote = 1;
    layer.PointParam.nAnnoteChannel = data.name;
    layer.PointParam.clrAnnote = 0x102030;
    layer.PointParam.dAnnoteSize = 3.0;
    // The font takes tenths of a degree and the fraction is cut off, not rounded: 455.7 becomes
    // 455.
    layer.PointParam.dAnnoteAngle = 45.57;
    layer.PointParam.dAnnoteXOffset = 0.5;
    layer.PointParam.dAnnoteYOffset = -1.5;
    ASSERT_TRUE(layer.Rebuild());
    // The record with an empty text gets its symbol but no label.
    EXPECT_EQ(layer.GetPointCount(), 3);
    ASSERT_EQ(layer.GetAnnoteCount(), 2);
    // The second label comes from the third record, since the empty text made none. Its x is 1 +
    // 30 / 10 = 4, the same as that record's marker.
    const zr::model::D2AnnoteFeature* a = layer.GetAnnote(1);
    EXPECT_EQ(a->GetText(), QStringLiteral("C3"));
    EXPECT_DOUBLE_EQ(a->x, 4.0);
    // The label's anchor point lies a further 0.1 above the marker's own y of 1.9.
    EXPECT_DOUBLE_EQ(a->y, 2.0 - 0.1 - 0.1);
    EXPECT_EQ(a->anchor, 4);
    EXPECT_EQ(a->color, 0x102030);
    EXPECT_EQ(a->size, 3.0);
    EXPECT_EQ(a->font.escapement, 455);
    // The offsets travel beside the position and are not added to it: x above is still 4.0, not
    // 4.5.
    EXPECT_EQ(a->offsetX, 0.5);
    EXPECT_EQ(a->offsetY, -1.5);
    EXPECT_TRUE(a->pageUnits);
    EXPECT_FALSE(a->CachedBoundRect().IsEmpty());

    // The label channel matters only when labels are on.
    struct Case {
        int show, channel;
        bool ok;
        int points, labels;
    };
    // The layer is reused on purpose of the order here: the first two cases leave three markers,
    // so the zeros of the last two show that a failed Rebuild also removes the earlier ones.
    const Case cases[] = {{0, -1, true, 3, 0}, {0, 99, true, 3, 0}, {1, -1, false, 0, 0}, {1, 99, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " channel " << c.channel);
        layer.PointParam.bShowAnnote = c.show;
        layer.PointParam.nAnnoteChannel = c.channel;
        EXPECT_EQ(layer.Rebuild(), c.ok);
        EXPECT_EQ(layer.GetPointCount(), c.points);
        EXPECT_EQ(layer.GetAnnoteCount(), c.labels);
    }
}

TEST_F(PointPositionTest, MissingSourcesLeaveTheLayerEmpty)
{
    data.Fill({10.0}, {0.0});
    struct Case {
        const char* what;
        QString path;
        int line, x;
    };
    const Case cases[] = {
        {"database not open", QStringLiteral("/nowhere/Other.zdb"), 0, 0},
        {"no line", QString(), 5, 0},
        {"no line index", QString(), -1, 0},
        {"no X channel", QString(), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSectionPointPosition layer;
        SetUpStrip(layer);
        // A successful build comes first, so that the count of 0 below proves the old marker was
        // removed and not merely that none was made.
        ASSERT_TRUE(layer.Rebuild());
        ASSERT_EQ(layer.GetPointCount(), 1);
        // An empty path in a case keeps the fixture's database, so the line or the X index is then
        // what fails.
        if (!c.path.isEmpty())
            layer.PointParam.strDBPath = c.path;
        layer.PointParam.nLine = c.line;
        layer.PointParam.nXIndex = c.x;
        EXPECT_FALSE(layer.Rebuild());
        EXPECT_EQ(layer.GetPointCount(), 0);
    }
    // No lookup installed: no database is open to the layers.
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // An empty function takes the place of the fixture's lookup while this object lives. Rebuild()
    // can then resolve no path, but the overload that is handed the database needs no lookup and
    // succeeds.
    zr::section::ScopedOpenDatabaseLookup none{{}};
    EXPECT_FALSE(layer.Rebuild());
    EXPECT_TRUE(layer.Rebuild(data.db));
}

// Progress sink that asks for cancellation at a chosen step and records the calls it gets. It
// installs itself globally for its lifetime; the destructor clears the global pointer, which would
// otherwise dangle after the test, and does not restore an earlier sink.
class CancelAt : public zr::model::ProgressSink {
public:
    explicit CancelAt(int step) : m_at(step) { zr::model::SetGlobalProgressSink(this); }
    ~CancelAt() override { zr::model::SetGlobalProgressSink(nullptr); }
    void Begin(int delay) override { delayMs = delay; }
    // True means go on. With a limit of 4, calls 1 to 3 return true and the fourth returns false;
    // Cancelled() agrees from that call on.
    bool Step(qint64, qint64) override { return ++steps < m_at; }
    bool Cancelled() const override { return steps >= m_at; }
    void End() override { ++ended; }
    void SetTitle(const QString& t) override { title = t; }
    int steps = 0, ended = 0, delayMs = 0;
    QString title;

private:
    int m_at;
};

TEST_F(PointPositionTest, CancellingKeepsTheMarkersMadeSoFar)
{
    data.Fill({10.0, 20.0, 30.0, 40.0}, {0.0, 0.0, 0.0, 0.0});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // Step 1 is the start; the third record's step cancels.
    CancelAt sink(4);
    // A false result does not always mean an empty layer. Steps 2, 3 and 4 belong to the first
    // three records, and a record's marker is made before its step is reported, so three markers
    // remain.
    EXPECT_FALSE(layer.Rebuild());
    EXPECT_EQ(layer.GetPointCount(), 3);
    // End has to come once on the cancelled path too, to match Begin.
    EXPECT_EQ(sink.ended, 1);
    EXPECT_EQ(sink.delayMs, 500);
    EXPECT_EQ(sink.title, QStringLiteral("Create point location..."));
}

TEST_F(PointPositionTest, ScalingKeepsTheVerticalScaleAndScalesTheSizes)
{
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // Set by hand because no Rebuild runs in this test; it must follow ScaleX when the layer is
    // scaled.
    layer.Frame.HorzFactor = 0.1;
    layer.PointParam.dAnnoteSize = 2.5;
    // Factors 2 and 3 about the point (1, 2), which moves to (0, 0): the right edge becomes (11 -
    // 1) * 2 = 20 and the bottom (4 - 2) * 3 = 6. ScaleX doubles, ScaleY stays 0.1 although the
    // strip is three times as high, and symbol and label sizes grow by 3.
    layer.Scale(2.0, 3.0, 1.0, 2.0, 0.0, 0.0);
    EXPECT_EQ(layer.Frame.PlotRect.xmin, 0.0);
    EXPECT_EQ(layer.Frame.PlotRect.xmax, 20.0);
    EXPECT_EQ(layer.Frame.PlotRect.ymin, 0.0);
    EXPECT_EQ(layer.Frame.PlotRect.ymax, 6.0);
    EXPECT_EQ(layer.Frame.ScaleX, 0.2);
    EXPECT_EQ(layer.Frame.HorzFactor, 0.2);
    EXPECT_EQ(layer.Frame.ScaleY, 0.1);
    EXPECT_EQ(layer.PointParam.dPointSize, 6.0);
    EXPECT_EQ(layer.PointParam.dAnnoteSize, 7.5);
    layer.Offset(1.0, 1.0, true);
    EXPECT_EQ(layer.Frame.PlotRect.xmin, 1.0);
    EXPECT_EQ(layer.Frame.PlotRect.ymax, 7.0);
}

// Every own field set to a value of its own.
void FillAllFields(CSectionPointPosition& layer)
{
    // A field added to the layer needs a line here and one in ExpectSameFields. Left at its
    // default it would compare equal even if the archive dropped it.
    layer.name = QStringLiteral("Point Location");
    layer.Frame.PlotRect = D2DBox(1.5, 9.5, 0.5, 1.25);
    layer.Frame.DataXMin = -3.0;
    layer.Frame.DataXMax = 700.0;
    layer.Frame.DataYMin = -50.0;
    layer.Frame.DataYMax = 12.0;
    layer.Frame.ScaleX = 0.0125;
    layer.Frame.ScaleY = 0.3;
    layer.Frame.HorzEnd = 650.0;
    layer.Frame.HorzStart = 1.0;
    layer.Frame.HorzFactor = 0.02;
    layer.HorzLog = 1;
    layer.HorzLogBase = 2.0;
    layer.VertLog = 1;
    layer.VertLogBase = 3.0;
    layer.VertDepth = 1;
    layer.ElevationOffset = -7.25;
    layer.CentreX = 512345.5;
    layer.CentreY = 3345678.25;
    layer.AxisAngle = 0.7;
    layer.DistanceOffset = 123.5;
    PointPositionParam& p = layer.PointParam;
    // The non-ASCII folder name checks that the path keeps its characters through the archive.
    p.strDBPath = QStringLiteral("/data/测线/EM.zdb");
    p.nLine = 3;
    p.nXIndex = 1;
    p.nYIndex = 2;
    p.dYValue = 17.5;
    p.nSurferIndex = 4;
    p.nPointType = -7;
    p.clrPoint = 0x00123456;
    p.dPointSize = 1.75;
    p.bShowAnnote = 1;
    p.nAnnoteChannel = 5;
    p.clrAnnote = 0x00654321;
    p.dAnnoteSize = 3.25;
    p.dAnnoteAngle = 45.0;
    p.dAnnoteXOffset = 0.25;
    p.dAnnoteYOffset = -0.5;
}

void ExpectSameFields(const CSectionPointPosition& a, const CSectionPointPosition& b)
{
    // Gathers the frame into one list, so a single failed comparison prints its numbers together.
    // Comparison is exact, as a stored double must come back unchanged. The group's name is not
    // compared here.
    const auto frameOf = [](const CSectionPointPosition& l) {
        const zr::section::SectionFrame& f = l.Frame;
        return std::vector<double>{f.PlotRect.xmin, f.PlotRect.xmax, f.PlotRect.ymin, f.PlotRect.ymax,
                                   f.DataXMin,      f.DataXMax,      f.DataYMin,      f.DataYMax,
                                   f.ScaleX,        f.ScaleY,        f.HorzEnd,       f.HorzStart,
                                   f.HorzFactor};
    };
    EXPECT_EQ(frameOf(a), frameOf(b));
    EXPECT_EQ(a.HorzLog, b.HorzLog);
    EXPECT_EQ(a.HorzLogBase, b.HorzLogBase);
    EXPECT_EQ(a.VertLog, b.VertLog);
    EXPECT_EQ(a.VertLogBase, b.VertLogBase);
    EXPECT_EQ(a.VertDepth, b.VertDepth);
    EXPECT_EQ(a.ElevationOffset, b.ElevationOffset);
    EXPECT_EQ(a.CentreX, b.CentreX);
    EXPECT_EQ(a.CentreY, b.CentreY);
    EXPECT_EQ(a.AxisAngle, b.AxisAngle);
    EXPECT_EQ(a.DistanceOffset, b.DistanceOffset);
    EXPECT_TRUE(a.PointParam == b.PointParam);
}

TEST_F(PointPositionTest, ArchiveRoundTripsEveryFieldAndClonesCopyThem)
{
    data.Fill({10.0, 20.0}, {0.0, 0.0});
    CSectionPointPosition layer;
    SetUpStrip(layer);
    // Must run before FillAllFields, which points the layer at a database the lookup does not
    // know. The markers then no longer match the fields, so finding both again after loading shows
    // that they are stored separately.
    layer.Rebuild();
    FillAllFields(layer);

    CSectionPointPosition loaded;
    // LoadBytes returns an exception cause or nothing, so false here means that the load went
    // through.
    ASSERT_FALSE(sectiontest::LoadBytes(loaded, sectiontest::StoreBytes(layer)));
    EXPECT_EQ(loaded.type, zr::model::kGroupTypeSectionPointPosition);
    ExpectSameFields(loaded, layer);
    // The stored markers come back as they were; no rebuild runs on load.
    EXPECT_EQ(loaded.GetPointCount(), 2);
    // Storing the loaded layer again must give the same bytes, which also covers what
    // ExpectSameFields leaves out, such as the base part.
    EXPECT_EQ(sectiontest::StoreBytes(loaded), sectiontest::StoreBytes(layer));

    std::unique_ptr<CBaseGroup> clone = zr::model::CloneGroup(&layer);
    auto* copy = dynamic_cast<CSectionPointPosition*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectSameFields(*copy, layer);
    EXPECT_EQ(copy->GetPointCount(), 2);
}

TEST_F(PointPositionTest, OlderAndDamagedRecordsLoadAsTheirVersionSays)
{
    CSectionPointPosition source;
    FillAllFields(source);
    // The record of a 1.0.0 writer: items up to the label offsets.
    const auto record = [&source](const QString& tag, bool withRelief) {
        return sectiontest::HandMadeRecord([&](CArchive& ar) {
            // The tag opens the layer's own part and names class and version. The items after it
            // must keep this order, since the archive holds values without names.
            ar << tag;
            zr::section::WriteSectionFrame(ar, source.Frame);
            ar << source.HorzLog << source.HorzLogBase << source.CentreX << source.CentreY << source.AxisAngle
               << source.DistanceOffset;
            source.PointParam.WriteStored(ar);
            // The five items that version 1.1.0 added: relief channel, vertical logarithm, its
            // base, the depth switch and the elevation offset. The numbers repeat those of
            // FillAllFields, so the result can be compared with source.
            if (withRelief)
                ar << std::int32_t(4) << std::int32_t(1) << 3.0 << std::int32_t(1) << -7.25;
        });
    };

    CSectionPointPosition old;
    ASSERT_FALSE(sectiontest::LoadBytes(old, record(QStringLiteral("PointPosition_1.0.0"), false)));
    // The short record ends before the relief items, so these keep the defaults of a new layer
    // while the rest comes from the file.
    EXPECT_EQ(old.PointParam.nSurferIndex, -1);
    EXPECT_EQ(old.PointParam.strDBPath, source.PointParam.strDBPath);
    EXPECT_EQ(old.PointParam.dAnnoteYOffset, -0.5);
    EXPECT_EQ(old.Frame.HorzFactor, 0.02);
    EXPECT_EQ(old.CentreY, source.CentreY);
    EXPECT_EQ(old.VertLog, 0);
    EXPECT_EQ(old.ElevationOffset, 0.0);

    CSectionPointPosition lower;
    // The tag is matched without regard to case, and the record then loads in full.
    ASSERT_FALSE(sectiontest::LoadBytes(lower, record(QStringLiteral("pointposition_1.1.0"), true)));
    ExpectSameFields(lower, source);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray cut = record(QStringLiteral("PointPosition_1.1.0"), true);
    // Four bytes less cuts the last double in half, so reading fails at the final item, after the
    // others have been read.
    cut.chop(4);
    const Case refused[] = {
        {"newer version", record(QStringLiteral("PointPosition_1.1.1"), true)},
        {"other class", record(QStringLiteral("PointPositions_1.1.0"), true)},
        {"truncated", cut},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CSectionPointPosition layer;
        // Marks to recognise an untouched layer by; source holds 512345.5 and the record 4 for the
        // same fields.
        layer.CentreX = 1.0;
        layer.PointParam.nSurferIndex = 2;
        EXPECT_TRUE(sectiontest::LoadBytes(layer, c.bytes));
        // A refused load must leave the layer as it was, even when it fails at the very end.
        // Values read from the archive may therefore be taken over only after the whole record has
        // been read.
        EXPECT_EQ(layer.CentreX, 1.0);
        EXPECT_EQ(layer.PointParam.nSurferIndex, 2);
        EXPECT_EQ(layer.Frame.DataXMax, 1.0);
    }
}

TEST(PointPositionParamTest, DefaultsAndStoredFields)
{
    const PointPositionParam p;
    EXPECT_TRUE(p.strDBPath.isEmpty());
    EXPECT_EQ(p.nLine, -1);
    EXPECT_EQ(p.nXIndex, -1);
    EXPECT_EQ(p.nYIndex, -1);
    // This default is the null value, so a layer with neither a Y channel nor a constant of its
    // own marks no records.
    EXPECT_EQ(p.dYValue, 4294967295.0);
    EXPECT_EQ(p.nSurferIndex, -1);
    EXPECT_EQ(p.nPointType, 0);
    EXPECT_EQ(p.clrPoint, 255);
    EXPECT_EQ(p.dPointSize, 2.0);
    EXPECT_EQ(p.bShowAnnote, 0);
    EXPECT_EQ(p.nAnnoteChannel, -1);
    EXPECT_EQ(p.clrAnnote, 0x141414);
    EXPECT_EQ(p.dAnnoteSize, 2.5);
    EXPECT_EQ(p.dAnnoteAngle, 90.0);
    EXPECT_EQ(p.dAnnoteXOffset, 0.0);
    EXPECT_EQ(p.dAnnoteYOffset, 0.0);

    // The stored block: 15 fields, the relief channel not among them.
    PointPositionParam stored;
    stored.strDBPath = QStringLiteral("D:/a.zdb");
    stored.nLine = 2;
    stored.dYValue = 3.5;
    // Set although it is not stored, so that the -1 found after reading shows it was left out of
    // the block.
    stored.nSurferIndex = 6;
    stored.clrAnnote = 7;
    stored.dAnnoteYOffset = 9.5;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        stored.WriteStored(ar);
    }
    // One string of 8 bytes and its length byte, 8 ints, 6 doubles.
    EXPECT_EQ(bytes.size(), 1 + 8 + 8 * 4 + 6 * 8);
    PointPositionParam back;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        back.ReadStored(ar);
    }
    EXPECT_EQ(back.nSurferIndex, -1);
    // Filled in by hand for the comparison; the other fields have to come from the bytes.
    back.nSurferIndex = 6;
    EXPECT_TRUE(back == stored);
}

TEST(PointPositionParamTest, SettingsKeysRoundTripAndReadLeadingNumbers)
{
    zrtest::ScratchDir dir;
    CXMLSetting settings;
    ASSERT_TRUE(settings.OpenXml(dir.File(QStringLiteral("Points.zdb.xml"))));
    const CXMLElement element =
        settings.GetElement(settings.GetRootElement(QStringLiteral("Electricity")), QStringLiteral("Electricity:GridingDlg"));

    PointPositionParam p;
    p.strDBPath = QStringLiteral("C:/survey/EM 1.zdb");
    p.nLine = 4;
    p.nXIndex = 0;
    p.nYIndex = -1;
    p.dYValue = 12.5;
    p.nSurferIndex = 3;
    p.nPointType = -7;
    p.clrPoint = 0x00FF00;
    p.dAnnoteAngle = 45.25;
    // The keys are the given prefix followed by a name starting with Pt. Values become text:
    // doubles with six decimals, colours as decimal numbers, 0x00FF00 being 255 * 256 = 65280. The
    // doubles used here fit six decimals, which is why the parameters compare equal after reading.
    zr::section::WritePointSettings(settings, element, QStringLiteral("SectionGriding:"), p);
    EXPECT_EQ(settings.ReadElement(element, QStringLiteral("SectionGriding:PtDBPath")), p.strDBPath);
    EXPECT_EQ(settings.ReadElement(element, QStringLiteral("SectionGriding:PtYValue")), QStringLiteral("12.500000"));
    EXPECT_EQ(settings.ReadElement(element, QStringLiteral("SectionGriding:PtclrPoint")), QStringLiteral("65280"));
    EXPECT_EQ(settings.ReadElement(element, QStringLiteral("SectionGriding:PtAnnoteYOffset")),
              QStringLiteral("0.000000"));
    PointPositionParam back;
    zr::section::ReadPointSettings(settings, element, QStringLiteral("SectionGriding:"), back);
    EXPECT_TRUE(back == p);

    // The curve map leaves the relief out, both ways.
    const CXMLElement curves =
        settings.GetElement(settings.GetRootElement(QStringLiteral("Electricity")), QStringLiteral("Electricity:SectionLine"));
    zr::section::WritePointSettings(settings, curves, QStringLiteral("SectionLine:"), p, false);
    EXPECT_TRUE(settings.ReadElement(curves, QStringLiteral("SectionLine:PtSurferIndex")).isEmpty());
    // Planted by hand, since writing without relief made no such key. Reading without relief must
    // pass over it and leave -1.
    settings.WriteElement(curves, QStringLiteral("SectionLine:PtSurferIndex"), QStringLiteral("8"));
    PointPositionParam noRelief;
    zr::section::ReadPointSettings(settings, curves, QStringLiteral("SectionLine:"), noRelief, false);
    EXPECT_EQ(noRelief.nSurferIndex, -1);
    EXPECT_EQ(noRelief.nLine, 4);

    // Empty values keep the field; numbers are their leading part.
    const CXMLElement typed = settings.GetElement(settings.GetRootElement(QStringLiteral("Drawing")),
                                                  QStringLiteral("Drawing:CDI"));
    settings.WriteElement(typed, QStringLiteral("CDI:PtLine"), QStringLiteral("12abc"));
    settings.WriteElement(typed, QStringLiteral("CDI:PtPointSize"), QStringLiteral(" 3.5mm"));
    // Text without a leading number is still a value: it reads as 0 and replaces the default of
    // 90. An empty text, as for the path below, changes nothing.
    settings.WriteElement(typed, QStringLiteral("CDI:PtAnnoteAngle"), QStringLiteral("x"));
    settings.WriteElement(typed, QStringLiteral("CDI:PtDBPath"), QString());
    PointPositionParam read;
    read.strDBPath = QStringLiteral("kept");
    zr::section::ReadPointSettings(settings, typed, QStringLiteral("CDI:"), read);
    EXPECT_EQ(read.nLine, 12);
    EXPECT_EQ(read.dPointSize, 3.5);
    EXPECT_EQ(read.dAnnoteAngle, 0.0);
    EXPECT_EQ(read.strDBPath, QStringLiteral("kept"));
    // No key was written for the X channel, and an absent key keeps the field as an empty one
    // does.
    EXPECT_EQ(read.nXIndex, -1);
}

} // namespace
