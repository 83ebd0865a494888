// The empty section: reading its line, laying out frame, axes, title and
// strike symbol, rebuilding, and its record.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "SectionGridTestSupport.h"
#include "SectionRecordTestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/layers/SectionNullBuild.h"

using namespace zr::section;
using namespace zr::model;
using namespace secgridtest;
using namespace secrecordtest;

namespace {

constexpr int kNullView = 4;

// The request takes its channels from c, which MakeLineDatabase fills, so the database must be
// made first. The fields not set here keep their defaults, and tests override them one at a time.
SectionNullRequest NullRequestFor(const Columns& c)
{
    SectionNullRequest r;
    r.Line = 0;
    r.XChannel = c.x;
    r.YChannel = c.y;
    r.DepthChannels.assign(c.depth.begin(), c.depth.end());
    return r;
}

// Rows along X at y = 0 with the given depths at every row.
std::vector<Row> NullAlongX(const std::vector<double>& xs, const std::vector<double>& depths)
{
    std::vector<Row> rows;
    for (double x : xs)
        rows.push_back({x, 0.0, 0.0, depths, {}});
    return rows;
}

// The page takes over each layer, and the tests keep plain pointers into it, which are good only
// while the view exists. The database belongs to the fixture and is passed to CreateFromDatabase
// separately, so a test can change the layer's settings between AddLayer and the build.
class SectionNullBuilder : public ::testing::Test {
protected:
    // A layer on the page in view kNullView reading a line of `rows`, laid out
    // on 0..20 x 0..10.
    CSectionNull* AddLayer(const std::vector<Row>& rows, int elements, Columns& c)
    {
        // Each call replaces the previous database and rewrites c, so pointers and channel indexes
        // from an earlier call must not be used after it.
        m_db = MakeLineDatabase(rows, elements, c);
        auto layer = std::make_unique<CSectionNull>();
        // With FirstBuild set, the build gives the axes their default style; with 0 it leaves the
        // style they have.
        layer->FirstBuild = 1;
        layer->Line = 0;
        layer->XChannel = c.x;
        layer->YChannel = c.y;
        layer->DepthChannels.assign(c.depth.begin(), c.depth.end());
        // Of this 20 by 10 rectangle the build keeps 1 to 18 by 0.5 to 9.5 for the plot, which is
        // where the 17 and 9 in the scale checks come from.
        layer->LayoutRect = D2DBox(0, 20, 0, 10);
        return static_cast<CSectionNull*>(
            m_page.AddGroup(QStringLiteral("Section Map_L10"), std::move(layer), QStringLiteral("Section Map_L10"),
                            kNullView, true));
    }

    CSectionAxis* Axis(const char* name)
    {
        // The result is null both when the view has no group of that name and when the group is
        // not an axis, so callers check it before reading fields.
        return dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QString::fromLatin1(name), kNullView));
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
};

void FillEveryNullField(CSectionNull& s)
{
    // Neighbouring fields of one type get different values where they can, such as log bases 2.5
    // and 7.25, so that two fields swapped in the record would show. FirstBuild is left out
    // because it is not stored.
    s.name = QStringLiteral("Section Map_L10");
    s.MapName = QStringLiteral("Empty Section Map");
    s.DatabasePath = QStringLiteral("/data/em.zdb");
    s.Line = 3;
    s.XChannel = 4;
    s.YChannel = -1;
    s.YConstant = 12.5;
    s.ArrayName = QStringLiteral("Depth");
    s.DepthChannels = {7, 8, 9};
    s.LayoutRect = D2DBox(0.1, 20.3, 0.2, 10.9);
    s.XLog = 1;
    s.YLog = 1;
    s.XLogBase = 2.5;
    s.YLogBase = 7.25;
    s.XAxisSet = 2;
    s.YAxisType = 1;
    FillFrameAndGeometry(s.Frame, s.Geometry);
}

void ExpectSameNullFields(const CSectionNull& a, const CSectionNull& b)
{
    // The shared helper compares what this layer has in common with other line sections; the
    // element array is compared here.
    ExpectSameLineAndAxes(a, b);
    EXPECT_EQ(a.ArrayName, b.ArrayName);
    EXPECT_EQ(a.DepthChannels, b.DepthChannels);
}

} // namespace

// ---- reading the line -------------------------------------------------------------

TEST(SectionNullCollect, DistinctStationsAndDepthsCountedOnce)
{
    // Rows 0, 2 and 4 are one station ((-0.0, 0) is (0, 0)); row 3 lacks X,
    // so its depth 99 is not read. Both element channels hold 10 and 20 in
    // turn, and one holds a null.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20}, {}},
        {10.0, 0.0, 0.0, {20, 10}, {}},
        {0.0, 0.0, 0.0, {20, kNull}, {}},
        {kNull, 0.0, 0.0, {99, 99}, {}},
        {-0.0, 0.0, 0.0, {-0.0, 10}, {}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 2, c);
    SectionNullData data;
    ASSERT_EQ(CollectSectionNull(db.get(), NullRequestFor(c), data), SectionNullStatus::Ok);
    // Of five rows one has no X and three fall on (0, 0), which leaves two stations, in the order
    // the line first meets them.
    ASSERT_EQ(data.Geometry.Stations.size(), 2u);
    EXPECT_EQ(data.Geometry.Stations[0].x, 0.0);
    EXPECT_EQ(data.Geometry.Stations[1].x, 10.0);
    // The levels are the distinct depths of both channels in rising order. Neither the null nor
    // the 99 of the row without X may appear.
    EXPECT_EQ(data.Levels, (std::vector<double>{0.0, 10.0, 20.0}));
    // The only zero depth in the rows is -0.0, and == cannot tell it from 0.0, so the sign bit is
    // tested to show that it was normalised.
    EXPECT_FALSE(std::signbit(data.Levels[0]));
    EXPECT_EQ(data.LineFullName, QStringLiteral("L10"));
    EXPECT_EQ(data.XChannelName, QStringLiteral("X"));
    EXPECT_EQ(data.ArrayLabel, QStringLiteral("Depth"));
}

TEST(SectionNullCollect, StartingPointAndFailures)
{
    Columns c;
    // The smallest X is in the second row, so a start wrongly taken from the first station would
    // shift every position.
    auto db = MakeLineDatabase(NullAlongX({120, 100, 110}, {5}), 1, c);
    // Mode 0: the station with the smallest distance (x = 100) is at 0.
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        SectionNullRequest r = NullRequestFor(c);
        r.XAxisSet = mode;
        SectionNullData data;
        ASSERT_EQ(CollectSectionNull(db.get(), r, data), SectionNullStatus::Ok);
        // 110 is both the mean of the three stations and the middle of their range.
        EXPECT_DOUBLE_EQ(data.Geometry.CentreX, 110.0);
        std::vector<double> positions;
        // A station's place on the axis is its own distance plus the offset shared by the line;
        // neither number alone is the position.
        for (const StationPoint& s : data.Geometry.Stations)
            positions.push_back(data.Geometry.DistanceOffset + s.distance);
        // Only mode 0 moves the start to 0. On this line along X both other modes keep X itself,
        // so the stations stand at 120, 100 and 110, still in row order.
        const double base = mode == 0 ? 0.0 : 100.0;
        EXPECT_NEAR(positions[0], base + 20, 1e-9);
        EXPECT_NEAR(positions[1], base, 1e-9);
        EXPECT_NEAR(positions[2], base + 10, 1e-9);
    }

    // Each case spoils one input and leaves the others usable, so the status returned can come
    // only from that input.
    struct Case {
        const char* name;
        ZrDataBase* db;
        int line;
        int xChannel;
        bool elements;
        bool refuseProgress;
        SectionNullStatus want;
    };
    const Case cases[] = {
        {"no element channels", db.get(), 0, c.x, false, false, SectionNullStatus::NoElements},
        {"no database", nullptr, 0, c.x, true, false, SectionNullStatus::NoDatabase},
        {"no such line", db.get(), 5, c.x, true, false, SectionNullStatus::NoLine},
        {"negative line", db.get(), -1, c.x, true, false, SectionNullStatus::NoLine},
        {"no X channel", db.get(), 0, 77, true, false, SectionNullStatus::NoXChannel},
        {"cancelled", db.get(), 0, c.x, true, true, SectionNullStatus::Cancelled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SectionNullRequest r = NullRequestFor(c);
        r.Line = k.line;
        r.XChannel = k.xChannel;
        if (!k.elements)
            r.DepthChannels.clear();
        SectionNullData data;
        // Returning false from the progress callback asks the collection to stop. The other cases
        // pass an empty function, which must be accepted as no callback.
        const SectionNullProgress refuse = [](int, int) { return false; };
        EXPECT_EQ(CollectSectionNull(k.db, r, data, k.refuseProgress ? refuse : SectionNullProgress()), k.want);
        // Every failure needs a text, because the layer has nothing else to tell the user when a
        // build returns false.
        EXPECT_FALSE(SectionNullStatusText(k.want, QStringLiteral("L10")).isEmpty());
    }
    // A Y channel the line lacks counts as none: the constant Y serves.
    SectionNullRequest r = NullRequestFor(c);
    // The rows hold Y = 0, so the 7 found below can have come only from the constant. The missing
    // Y channel must not cost any station either, while a missing X channel is a failure.
    r.YChannel = 55;
    r.YConstant = 7.0;
    SectionNullData data;
    ASSERT_EQ(CollectSectionNull(db.get(), r, data), SectionNullStatus::Ok);
    ASSERT_EQ(data.Geometry.Stations.size(), 3u);
    EXPECT_EQ(data.Geometry.Stations[0].y, 7.0);
}

// ---- the layout ----------------------------------------------------------------------

TEST_F(SectionNullBuilder, RangesOfTheEdgeCases)
{
    // The four numbers are the data ranges expected in the frame after the build, already in
    // logarithms when xLog is set.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int mode;
        int xLog;
        double xmin, xmax, ymin, ymax;
    };
    // A range with nothing to show becomes 0 to 1: rows lacking X or Y give no station and their
    // depths are not read, and null depths give no level. A single position would have no width
    // and is widened by 0.05 to each side, so the scales below never divide by zero.
    const Case cases[] = {
        {"three stations from 0", NullAlongX({100, 110, 120}, {5, 40}), 0, 0, 0, 20, 5, 40},
        {"three stations from X", NullAlongX({100, 110, 120}, {5, 40}), 1, 0, 100, 120, 5, 40},
        {"a line without coordinates, from X",
         {{kNull, 0, 0, {5}, {}}, {1, kNull, 0, {6}, {}}}, 1, 0, 0, 1, 0, 1},
        {"a line without coordinates, from 0", {{kNull, 0, 0, {5}, {}}}, 0, 0, 0, 1, 0, 1},
        {"one point", NullAlongX({100}, {5, 40}), 0, 0, -0.05, 0.05, 5, 40},
        {"all-null elements", NullAlongX({100, 110, 120}, {kNull, kNull}), 0, 0, 0, 20, 0, 1},
        // Positions 1, 10, 100 on a logarithmic axis: 0 .. 2.
        {"logarithmic, from X", NullAlongX({1, 10, 100}, {5, 40}), 2, 1, 0, 2, 5, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Columns c;
        // The mode and the logarithm are set after the layer is on the page and before the build,
        // which is when they are read.
        CSectionNull* s = AddLayer(k.rows, 2, c);
        s->XAxisSet = k.mode;
        s->XLog = k.xLog;
        ASSERT_TRUE(s->CreateFromDatabase(m_db.get())) << s->GetBuildMessage().toStdString();
        EXPECT_NEAR(s->Frame.DataXMin, k.xmin, 1e-9);
        EXPECT_NEAR(s->Frame.DataXMax, k.xmax, 1e-9);
        EXPECT_NEAR(s->Frame.DataYMin, k.ymin, 1e-9);
        EXPECT_NEAR(s->Frame.DataYMax, k.ymax, 1e-9);
        // The build shows the whole data range, so the visible stretch starts and ends with it.
        EXPECT_EQ(s->Frame.HorzStart, s->Frame.DataXMin);
        EXPECT_EQ(s->Frame.HorzEnd, s->Frame.DataXMax);
        // The scale is plot size over data range: distances 0 to 20 give 17 / 20 = 0.85 a unit,
        // and depths 5 to 40 give 9 / 35, about 0.257.
        EXPECT_DOUBLE_EQ(s->Frame.ScaleX, 17.0 / (s->Frame.DataXMax - s->Frame.DataXMin));
        EXPECT_DOUBLE_EQ(s->Frame.ScaleY, 9.0 / (s->Frame.DataYMax - s->Frame.DataYMin));
        // The factor of the visible stretch equals the scale only because that stretch is the
        // whole range.
        EXPECT_EQ(s->Frame.HorzFactor, s->Frame.ScaleX);
        // Title, axes and strike symbol whatever the line holds.
        ASSERT_EQ(s->GetAnnoteCount(), 1);
        EXPECT_EQ(s->GetAnnote(0)->GetText(), QStringLiteral("L10"));
        ASSERT_TRUE(Axis("X Axis") && Axis("Y Axis"));
        // The axes are layers with frames of their own, so the build has to hand them the
        // section's range or the ticks would not match the plot.
        EXPECT_EQ(Axis("X Axis")->Frame.DataXMax, s->Frame.DataXMax);
        EXPECT_EQ(Axis("Y Axis")->Frame.DataYMin, s->Frame.DataYMin);
        EXPECT_EQ(Axis("X Axis")->Title, k.xLog ? QStringLiteral("X(log)") : QStringLiteral("X"));
        CBaseGroup* strike = m_page.FindGroupInView(QStringLiteral("Section Strike"), kNullView);
        ASSERT_NE(strike, nullptr);
        EXPECT_EQ(strike->GetPolygonCount(), 2);
        EXPECT_EQ(strike->GetAnnoteCount(), 1);
        // Deleting the view takes the section, axes and strike symbol with it, so the next case
        // cannot find these by name. The pointers of this case must not be used afterwards.
        m_page.DeleteView(kNullView);
    }
}

TEST_F(SectionNullBuilder, FrameTitleAndStrikeSymbol)
{
    // A north-east line; the title is the map name when there is one.
    std::vector<Row> rows;
    // Equal steps in X and Y, from (0, 0) to (40, 40), give a strike of exactly 45 degrees.
    for (int i = 0; i <= 4; ++i)
        rows.push_back({i * 10.0, i * 10.0, 0.0, {-10, -20}, {}});
    Columns c;
    CSectionNull* s = AddLayer(rows, 2, c);
    s->MapName = QStringLiteral("Empty Section Map");
    s->YLog = 1;
    s->YAxisType = 1;
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    const D2DBox& R = s->Frame.PlotRect;
    // The margins are 1 on the left, 2 on the right and 0.5 above and below.
    EXPECT_DOUBLE_EQ(R.xmin, 1.0);
    EXPECT_DOUBLE_EQ(R.xmax, 18.0);
    EXPECT_DOUBLE_EQ(R.ymin, 0.5);
    EXPECT_DOUBLE_EQ(R.ymax, 9.5);
    // Text sizes derive from the plot height: 9 / 3.5 is about 2.571 for axis titles, and the
    // section title takes 1.3 times that, about 3.343.
    const double t = 9.0 / 3.5;
    const D2AnnoteFeature* title = s->GetAnnote(0);
    EXPECT_EQ(title->GetText(), QStringLiteral("Empty Section Map"));
    // 9.5 is the middle of the plot, (1 + 18) / 2, and not the middle of the layout, which is 10.
    EXPECT_DOUBLE_EQ(title->x, 9.5);
    EXPECT_DOUBLE_EQ(title->y, 0.0);
    EXPECT_DOUBLE_EQ(title->size, 1.3 * t);
    EXPECT_EQ(title->anchor, 0);
    // Depths -10 and -20 through the depth logarithm: -log10(11), -log10(21).
    EXPECT_NEAR(s->Frame.DataYMin, -std::log10(21.0), 1e-12);
    EXPECT_NEAR(s->Frame.DataYMax, -std::log10(11.0), 1e-12);
    EXPECT_EQ(Axis("Y Axis")->Title, QStringLiteral("Depth(log)"));
    EXPECT_EQ(Axis("Y Axis")->TitleSize, t);

    CBaseGroup* strike = m_page.FindGroupInView(QStringLiteral("Section Strike"), kNullView);
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->GetCoordKind(), kCoordPageUnits);
    ASSERT_EQ(strike->GetAnnoteCount(), 1);
    // The angle is written with three decimals, followed by the same degree sign the tools use
    // elsewhere.
    EXPECT_EQ(strike->GetAnnote(0)->GetText(), QStringLiteral("45.000") + ProcessTools::GetDegreeSymbol());
    EXPECT_EQ(strike->GetAnnote(0)->anchor, 6);
    // The tip at four fifths of the plot, halfway between page top and frame.
    EXPECT_DOUBLE_EQ(strike->GetAnnote(0)->x, 1.0 + 0.8 * 17.0);
    EXPECT_DOUBLE_EQ(strike->GetAnnote(0)->y, 0.25);
    ASSERT_EQ(strike->GetPolygonCount(), 2);
    // The symbol has one black and one grey half. Both colours have equal bytes, so the order of
    // red and blue does not matter here.
    EXPECT_EQ(strike->GetPolygon(0)->fillColor, 0);
    EXPECT_EQ(strike->GetPolygon(1)->fillColor, 0xC8C8C8);
}

TEST_F(SectionNullBuilder, ARebuildKeepsTheAxesStyle)
{
    Columns c;
    CSectionNull* s = AddLayer(NullAlongX({100, 110, 120}, {5, 40}), 2, c);
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    CSectionAxis* y = Axis("Y Axis");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->AxisColor, 0);
    // These edits stand for a user's styling of the axis layers between two builds.
    y->AxisColor = 0x0000FF;
    y->LabelSize = 0.3;
    y->TitlePosition = CSectionAxis::kTitleEnd;
    Axis("X Axis")->RefLineColor = 0x123456;

    // The rebuild reads only the first element channel (5) and a longer
    // line: ranges, ticks and titles follow; the style stays.
    s->FirstBuild = 0;
    // One channel with the single depth 5 gives a range without height, which puts the widening to
    // the test as well.
    s->DepthChannels = {c.depth[0]};
    s->XAxisSet = 1;
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    // The rebuild must reuse the axis it finds in the view. A replaced axis would lose its style,
    // and pointers held elsewhere would dangle.
    ASSERT_EQ(Axis("Y Axis"), y);
    EXPECT_EQ(y->AxisColor, 0x0000FF);
    EXPECT_EQ(y->LabelSize, 0.3);
    EXPECT_EQ(y->TitlePosition, CSectionAxis::kTitleEnd);
    EXPECT_EQ(Axis("X Axis")->RefLineColor, 0x123456);
    // 5 - 0.05 = 4.95, the same widening that a lone station gets on the X axis.
    EXPECT_NEAR(y->Frame.DataYMin, 4.95, 1e-9);  // 5 alone, widened
    // Mode 1 starts the axis at X = 100, whereas the edited layer was first built with its default
    // setting.
    EXPECT_NEAR(Axis("X Axis")->Frame.DataXMin, 100.0, 1e-9);
    // The tick labels are remade by the rebuild, so the axis must not be left empty.
    EXPECT_GT(y->GetAnnoteCount(), 0);
    // A first build gives the style again.
    s->FirstBuild = 1;
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(y->AxisColor, 0);
    // The label size is tied to the title size again, and the 0.3 set by hand is gone.
    EXPECT_EQ(y->LabelSize, y->TitleSize);
    // Only one of each companion in the view.
    std::vector<CBaseGroup*> layers;
    m_page.GetViewGroups(kNullView, layers);
    // The four are the section, its two axes and the strike symbol. Three builds have run by now,
    // so companions added anew each time would make the count larger.
    EXPECT_EQ(layers.size(), 4u);
}

TEST_F(SectionNullBuilder, FailuresSayWhyAndLeaveTheRightFeatures)
{
    Columns c;
    CSectionNull* s = AddLayer(NullAlongX({100, 110}, {5}), 1, c);
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(s->GetAnnoteCount(), 1);

    // No element channel: false before anything is removed.
    s->DepthChannels.clear();
    EXPECT_FALSE(s->CreateFromDatabase(m_db.get()));
    EXPECT_FALSE(s->GetBuildMessage().isEmpty());
    EXPECT_EQ(s->GetAnnoteCount(), 1);

    // A missing line or X channel: false, the section emptied.
    s->DepthChannels = {c.depth[0]};
    s->Line = 9;
    EXPECT_FALSE(s->CreateFromDatabase(m_db.get()));
    EXPECT_FALSE(s->GetBuildMessage().isEmpty());
    EXPECT_EQ(s->GetAnnoteCount(), 0);
    s->Line = 0;
    // A good build also clears the message of the failed one; otherwise a stale reason would be
    // shown beside a finished section.
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    EXPECT_TRUE(s->GetBuildMessage().isEmpty());
    s->XChannel = 99;
    EXPECT_FALSE(s->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(s->GetAnnoteCount(), 0);

    // Not on a page.
    CSectionNull alone;
    alone.DepthChannels = {c.depth[0]};
    alone.XChannel = c.x;
    EXPECT_FALSE(alone.CreateFromDatabase(m_db.get()));
    EXPECT_FALSE(alone.GetBuildMessage().isEmpty());
}

TEST_F(SectionNullBuilder, LayoutAndFrameMoveAndScaleTogether)
{
    Columns c;
    CSectionNull* s = AddLayer(NullAlongX({100, 110, 120}, {5, 40}), 2, c);
    ASSERT_TRUE(s->CreateFromDatabase(m_db.get()));
    // The shift moves the layout rectangle, the plot and the title by the same amount: 0 to 2, 1
    // to 3 and 9.5 to 11.5 in x. If one lagged behind, the section would come apart on the page.
    s->Offset(2.0, 3.0, true);
    EXPECT_DOUBLE_EQ(s->LayoutRect.xmin, 2.0);
    EXPECT_DOUBLE_EQ(s->LayoutRect.ymax, 13.0);
    EXPECT_DOUBLE_EQ(s->Frame.PlotRect.xmin, 3.0);
    EXPECT_DOUBLE_EQ(s->GetAnnote(0)->x, 11.5);
    // A survey point maps to the page through the line's axis and back.
    double px = 0, py = 0;
    // X = 110 is 10 units into a range of 20, so it lands half way across the moved plot, at 3 +
    // 8.5 = 11.5.
    s->WorldToPage(110.0, 0.0, 20.0, px, py);
    EXPECT_NEAR(px, 3.0 + 17.0 * 10.0 / 20.0, 1e-9);
    double x = 0, y = 0, v = 0;
    // The way back uses the px and py just computed, so the value 20 also checks py, which has no
    // expectation of its own.
    s->PageToWorld(px, py, x, y, v);
    EXPECT_NEAR(x, 110.0, 1e-9);
    EXPECT_NEAR(v, 20.0, 1e-9);
}

// ---- the record --------------------------------------------------------------------

TEST(SectionNullRecord, EveryStoredFieldRoundTripsAndCopies)
{
    CSectionNull s;
    FillEveryNullField(s);
    // The flag is set on the stored layer so that the 0 read back shows it did not travel with the
    // record.
    s.FirstBuild = 1;
    CSectionNull back;
    LoadRecord(back, StoreRecord(s));
    ExpectSameNullFields(s, back);
    EXPECT_EQ(back.FirstBuild, 0);  // not stored
    EXPECT_EQ(back.type, kGroupTypeSectionNull);

    // The registered class reads its records and clones every field.
    RegisterSectionLayerGroupTypes();
    std::unique_ptr<CBaseGroup> made = CreateGroupForType(kGroupTypeSectionNull);
    // The cast checks the class as well as the pointer, since a plain CBaseGroup would also be
    // non-null.
    ASSERT_NE(dynamic_cast<CSectionNull*>(made.get()), nullptr);
    std::unique_ptr<CBaseGroup> clone = CloneGroup(&s);
    auto* copy = dynamic_cast<CSectionNull*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectSameNullFields(s, *copy);
}

TEST(SectionNullRecord, TagsCountsAndTruncation)
{
    CSectionNull s;
    FillEveryNullField(s);
    const QByteArray good = StoreRecord(s);
    // Every tag passed in is as long as the one it replaces, so all later bytes keep their places
    // and the tag alone decides the outcome. The lambda returns a value, and ASSERT macros cannot
    // be used in such a function, hence EXPECT.
    auto retag = [&good](const char* tag) {
        QByteArray bytes = good;
        const QByteArray from("SectionNull_1.0.0");
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0);
        bytes.replace(at, from.size(), QByteArray(tag));
        return bytes;
    };
    // Any case of the name reads.
    CSectionNull lower;
    LoadRecord(lower, retag("sectionnull_1.0.0"));
    ExpectSameNullFields(s, lower);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The element count sits after the strings, three ints and a double.
    QByteArray huge = good;
    {
        const QByteArray array("Depth");
        // The search starts at the section's own tag, so the same text in an earlier part of the
        // record cannot be hit.
        const qsizetype at = huge.indexOf(array, huge.indexOf("SectionNull_1.0.0"));
        ASSERT_GE(at, 0);
        // The record holds three elements. This count claims over two thousand million, so it must
        // be checked against the bytes left before memory is set aside for it.
        const std::int32_t count = std::numeric_limits<std::int32_t>::max();
        // The four bytes right behind the array name are the count; overwriting them in place
        // keeps the length of the record.
        huge.replace(at + array.size(), 4, QByteArray(reinterpret_cast<const char*>(&count), 4));
    }
    const Case cases[] = {
        {"newer version", retag("SectionNull_1.0.1")},
        {"another name", retag("SectionNulX_1.0.0")},
        {"truncated", good.left(good.size() - 10)},
        {"element count beyond the record", huge},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CSectionNull back;
        // The target is filled first so that a load which writes fields before it fails would
        // leave traces.
        FillEveryNullField(back);
        back.DatabasePath = QStringLiteral("kept");
        EXPECT_THROW(LoadRecord(back, k.bytes), CArchiveException);
        // The stored path is /data/em.zdb, so finding the other text proves that the failed load
        // did not assign it.
        EXPECT_EQ(back.DatabasePath, QStringLiteral("kept"));
        // These numbers equal the stored ones, so this check shows a list that was cleared or
        // resized, not one that was overwritten.
        EXPECT_EQ(back.DepthChannels, (std::vector<std::int32_t>{7, 8, 9}));
    }
}
