/*
 * Builds array profile plots from small survey databases and checks the curves, the stored record,
 * cloning, undo and the drawn pixels. ArrayDb fills a database with an array of columns, Plain
 * gives the parameters, and CreateFromDatabase turns a selected line and an array element into a
 * curve whose vertices lie (value - Base) / Scale map units off the line. PartPoints and
 * ExpectPoints compare those vertices part by part. Parameters have to be set before the build,
 * which reads them and can add to the colours.
 */
#include "map/items/CSoundingProfilePlot.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "ItemRecordTestSupport.h"
#include "SurveyLayerTestSupport.h"
#include "TestSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using namespace surveytest;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace arrayprofiletest {

using Points = std::vector<D2DPoint>;

// A survey database with an array "Sensor" of `elements` columns after X and
// Y, and a column "Other" outside it between the first two elements.
struct ArrayDb {
    SurveyDb s;
    // Column indexes of the elements, in array order. With two or more they are not consecutive,
    // as "Other" is added right after the first, so columns have to be looked up here and not
    // counted up from the first.
    std::vector<int> elements;
    int other = -1;
    ArrayDb(const QString& folder, int count) : s(folder)
    {
        for (int k = 0; k < count; ++k) {
            const int c = s.db.AddChannel(QStringLiteral("Sensor[%1]").arg(k + 1), ZR_STYLE_NUMERIC);
            // Labels written by other tools differ in case; they are one array.
            s.db.SetChannelArrayLabel(c, k == 1 ? QStringLiteral("SENSOR") : QStringLiteral("Sensor"));
            elements.push_back(c);
            if (k == 0)
                other = s.db.AddChannel(QStringLiteral("Other"), ZR_STYLE_NUMERIC);
        }
    }
    // A selected line with one value list per element (missing past the end).
    int AddLine(const QString& number, const std::vector<double>& xs, const std::vector<double>& ys,
                const std::vector<std::vector<double>>& values)
    {
        const int e = s.AddLine(number, xs, ys);
        ZrLine* line = s.db.GetLine(e);
        for (size_t k = 0; k < values.size() && k < elements.size(); ++k)
            line->GetChannel(elements[k])->SetChannelData(values[k].data(), int(values[k].size()));
        // With Plain() these values would lie (1000 - 10) / 1 = 990 map units off the line. Were
        // "Other" taken for an element, it would add a curve of its own and fail the curve counts.
        std::vector<double> junk(xs.size(), 1000.0);
        line->GetChannel(other)->SetChannelData(junk.data(), int(junk.size()));
        return e;
    }
};

// One map unit of offset per value unit above 10.
SoundingProfileParam Plain()
{
    // The lower-case name has to find the labels "Sensor" and "SENSOR". Smooth and GapDistance
    // keep their defaults, so tests about them set them on their own copy.
    SoundingProfileParam p;
    p.ArrayName = QStringLiteral("sensor");
    p.Scale = 1.0;
    p.Base = 10.0;
    p.LineWidth = 0.2;
    p.LineType = -3;
    p.DashUnit = 4.0;
    return p;
}

Points PartPoints(const D2CurveFeature& curve, int part)
{
    Points out;
    const D2Polyline* p = curve.GetPart(part);
    for (int i = 0; p && i < p->GetCount(); ++i)
        out.push_back(*p->GetPoint(i));
    return out;
}

void ExpectPoints(const Points& got, const Points& want)
{
    // A failed ASSERT leaves only this helper, not the test that called it. It keeps the loop from
    // reading past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

class SoundingProfilePlotTest : public surveytest::SurveyItemTest {};

// Each axis is tried in both directions with the same values. The side must not follow the order
// of the points: 11 gives +1 in y on both east-west lines and +1 in x on both north-south lines.
TEST_F(SoundingProfilePlotTest, ValuesAboveTheBaseGoNorthOfEastWestLinesAndEastOfNorthSouthLines)
{
    // Values 11, 9, 10 around base 10: +1, -1 and 0 map units off the line.
    struct Case {
        const char* name;
        std::vector<double> xs, ys;
        Points want;
    };
    const std::vector<Case> cases = {
        {"west to east", {0, 10, 20}, {0, 0, 0}, {{0, 1}, {10, -1}, {20, 0}}},
        {"east to west", {20, 10, 0}, {0, 0, 0}, {{20, 1}, {10, -1}, {0, 0}}},
        {"south to north", {0, 0, 0}, {0, 10, 20}, {{1, 0}, {-1, 10}, {0, 20}}},
        {"north to south", {0, 0, 0}, {20, 10, 0}, {{1, 20}, {-1, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayDb a(dir.Path(), 1);
        a.AddLine(QStringLiteral("1"), c.xs, c.ys, {{11, 9, 10}});
        CSoundingProfilePlot plot;
        plot.SetColors({0x0000FF});
        plot.SetParameters(Plain());
        ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
        ASSERT_EQ(plot.GetCurveCount(), 1);
        const D2CurveFeature& curve = *plot.GetCurve(0);
        ASSERT_EQ(curve.GetPartCount(), 1);
        ExpectPoints(PartPoints(curve, 0), c.want);
        EXPECT_EQ(curve.color, 0x0000FF);
        EXPECT_DOUBLE_EQ(curve.lineWidth, 0.2);
        EXPECT_EQ(curve.lineType, -3);
        EXPECT_DOUBLE_EQ(curve.dashUnit, 4.0);
    }

    // A scale of 2 value units per map unit halves the offsets.
    ArrayDb a(dir.Path(), 1);
    // (14 - 10) / 2 = 2 and (6 - 10) / 2 = -2. The base comes off before the division; the other
    // order would give 14 / 2 - 10 = -3.
    a.AddLine(QStringLiteral("1"), {0, 10}, {0, 0}, {{14, 6}});
    CSoundingProfilePlot plot;
    SoundingProfileParam p = Plain();
    p.Scale = 2.0;
    plot.SetParameters(p);
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    ExpectPoints(PartPoints(*plot.GetCurve(0), 0), {{0, 2}, {10, -2}});
}

TEST_F(SoundingProfilePlotTest, AGapLongerThanTheGapDistanceStartsANewPart)
{
    // The steps between points are 10, 10, 30 and 10 map units. The values equal the base, so the
    // vertices stay on the line and only the splitting differs between the cases.
    const std::vector<double> xs = {0, 10, 20, 50, 60};
    const std::vector<double> ys = {0, 0, 0, 0, 0};
    const std::vector<double> values = {10, 10, 10, 10, 10};
    struct Case {
        double gap;
        std::vector<Points> parts;
    };
    // A part ends only where the step is longer than the gap: the step of 30 splits at 15 but not
    // at 30. A gap of 0 turns splitting off, and at 5 every point becomes a part of its own, kept
    // although it has a single vertex.
    const std::vector<Case> cases = {
        {15.0, {{{0, 0}, {10, 0}, {20, 0}}, {{50, 0}, {60, 0}}}},
        {30.0, {{{0, 0}, {10, 0}, {20, 0}, {50, 0}, {60, 0}}}},
        {0.0, {{{0, 0}, {10, 0}, {20, 0}, {50, 0}, {60, 0}}}},
        {5.0, {{{0, 0}}, {{10, 0}}, {{20, 0}}, {{50, 0}}, {{60, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        ArrayDb a(dir.Path(), 1);
        a.AddLine(QStringLiteral("1"), xs, ys, {values});
        CSoundingProfilePlot plot;
        SoundingProfileParam p = Plain();
        p.GapDistance = c.gap;
        plot.SetParameters(p);
        ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
        ASSERT_EQ(plot.GetCurveCount(), 1);
        const D2CurveFeature& curve = *plot.GetCurve(0);
        ASSERT_EQ(curve.GetPartCount(), int(c.parts.size()));
        for (int i = 0; i < curve.GetPartCount(); ++i)
            ExpectPoints(PartPoints(curve, i), c.parts[size_t(i)]);
    }
}

TEST_F(SoundingProfilePlotTest, ElementsMissingSamplesAndUnselectedLinesAreSkipped)
{
    ArrayDb a(dir.Path(), 2);
    // Element 2 misses its second sample: its curve joins the neighbours.
    a.AddLine(QStringLiteral("1"), {0, 10, 20}, {0, 0, 0}, {{11, 11, 11}, {12, N, 12}});
    const int off = a.AddLine(QStringLiteral("2"), {0, 10}, {50, 50}, {{11, 11}, {11, 11}});
    // AddLine hands back a selected line, so this one has to be taken out again. Left in, its two
    // elements would bring the count to four curves.
    a.s.db.SelectLine(off, false);
    CSoundingProfilePlot plot;
    plot.SetColors({0x111111, 0x222222});
    plot.SetParameters(Plain());
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    // "Other" is no element; label case does not matter.
    ASSERT_EQ(plot.GetCurveCount(), 2);
    EXPECT_EQ(plot.GetCurve(0)->color, 0x111111);
    EXPECT_EQ(plot.GetCurve(1)->color, 0x222222);
    ExpectPoints(PartPoints(*plot.GetCurve(0), 0), {{0, 1}, {10, 1}, {20, 1}});
    // The vertex at x = 10 is dropped, neither put on the base nor used as a break: two vertices
    // remain, 20 apart, in one part.
    ExpectPoints(PartPoints(*plot.GetCurve(1), 0), {{0, 2}, {20, 2}});

    // An array no line has gives no curve and leaves the colours alone.
    SoundingProfileParam p = Plain();
    // Finding no such array is a success, not a refusal: the build returns true and the two curves
    // from before are gone, while a refused build keeps them.
    p.ArrayName = QStringLiteral("Coil");
    plot.SetParameters(p);
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    EXPECT_EQ(plot.GetCurveCount(), 0);
    EXPECT_EQ(plot.Colors.size(), 2u);
}

TEST_F(SoundingProfilePlotTest, AnElementWithoutColourGetsARandomDarkColourThatIsKept)
{
    ArrayDb a(dir.Path(), 3);
    a.AddLine(QStringLiteral("1"), {0, 10}, {0, 0}, {{10, 10}, {10, 10}, {10, 10}});
    a.AddLine(QStringLiteral("2"), {0, 10}, {20, 20}, {{10, 10}, {10, 10}, {10, 10}});
    CSoundingProfilePlot plot;
    plot.SetColors({0x0000FF, 0x00FF00});
    plot.SetParameters(Plain());

    // Replays the numbers the build will draw: the same seed gives the same sequence, taken in the
    // build's order of green, blue, red. Another rand() call after the second srand and before the
    // colour is made would shift them.
    std::srand(12345);
    const int green = std::rand() % 200;
    const int blue = std::rand() % 200;
    const int red = std::rand() % 200;
    std::srand(12345);
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    ASSERT_EQ(plot.Colors.size(), 3u);
    const std::int32_t drawn = plot.Colors[2];
    // Red sits in the low byte, then green, then blue. Each draw is a remainder of 200, so a
    // channel runs from 0 to 199 and the top byte stays 0.
    EXPECT_EQ(drawn, red | (green << 8) | (blue << 16));
    for (int shift : {0, 8, 16})
        EXPECT_LT((drawn >> shift) & 0xFF, 200);
    EXPECT_EQ(drawn >> 24, 0);
    // Both lines' third elements share it, and a second build reuses it.
    ASSERT_EQ(plot.GetCurveCount(), 6);
    // Curves are stored line by line, with the elements in order within a line: index 2 is element
    // 3 of the first line, and 3 + 2 = 5 is element 3 of the second.
    EXPECT_EQ(plot.GetCurve(2)->color, drawn);
    EXPECT_EQ(plot.GetCurve(5)->color, drawn);
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    EXPECT_EQ(plot.Colors.size(), 3u);
    EXPECT_EQ(plot.GetCurve(5)->color, drawn);
}

TEST_F(SoundingProfilePlotTest, SmoothingReplacesTheLastPartBySplineSamples)
{
    ArrayDb a(dir.Path(), 1);
    a.AddLine(QStringLiteral("1"), {0, 10, 20, 50, 60, 70, 80}, {0, 0, 0, 0, 0, 0, 0},
              {{10, 12, 10, 10, 13, 10, 10}});
    zr::model::ZrBasemap page;
    SetUpPage(page);
    // The page takes the plot over, so the raw pointer is good only while the page holds it. The
    // plot needs a page here because the spline's step depends on the page's scale.
    auto* plot = static_cast<CSoundingProfilePlot*>(page.AddGroup(std::make_unique<CSoundingProfilePlot>()));
    SoundingProfileParam p = Plain();
    p.GapDistance = 15.0;
    p.Smooth = 1;
    plot->SetParameters(p);
    ASSERT_TRUE(plot->CreateFromDatabase(a.s.db));
    const D2CurveFeature& curve = *plot->GetCurve(0);
    ASSERT_EQ(curve.GetPartCount(), 2);
    // The first part stays as built; the last one from its second vertex on
    // becomes samples of a spline (a 0.2 step on a page of scale 10) and
    // keeps its ends.
    ExpectPoints(PartPoints(curve, 0), {{0, 0}, {10, 2}, {20, 0}});
    const Points last = PartPoints(curve, 1);
    // As built, this part has 4 vertices. From (60, 3) to (80, 0) is at least 20 map units, so
    // steps of 0.2 give about 100 samples; 50 is a loose bound that unsmoothed points cannot
    // reach.
    EXPECT_GT(last.size(), 50u);
    EXPECT_NEAR(last.front().x, 50.0, 1e-9);
    EXPECT_NEAR(last.front().y, 0.0, 1e-9);
    EXPECT_NEAR(last.back().x, 80.0, 1e-9);
    EXPECT_NEAR(last.back().y, 0.0, 1e-9);
}

TEST_F(SoundingProfilePlotTest, RefusedAndCancelledBuildsKeepTheLayer)
{
    ArrayDb a(dir.Path(), 1);
    a.AddLine(QStringLiteral("1"), {0, 10}, {0, 0}, {{11, 11}});
    a.AddLine(QStringLiteral("2"), {0, 10}, {50, 50}, {{11, 11}});
    CSoundingProfilePlot plot;
    plot.SetParameters(Plain());
    ASSERT_TRUE(plot.CreateFromDatabase(a.s.db));
    ASSERT_EQ(plot.GetCurveCount(), 2);

    // A vertical scale of 0 would put every point at infinity.
    SoundingProfileParam zero = Plain();
    zero.Scale = 0.0;
    plot.SetParameters(zero);
    EXPECT_FALSE(plot.CreateFromDatabase(a.s.db));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("scale")));
    EXPECT_EQ(plot.GetCurveCount(), 2);

    // Empties the message so that the next check cannot be met by text left from the refusal
    // above.
    ClearLastMessage();
    plot.SetParameters(Plain());
    a.s.db.SetYIndex(-1);
    EXPECT_FALSE(plot.CreateFromDatabase(a.s.db));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("X and Y columns")));
    EXPECT_EQ(plot.GetCurveCount(), 2);
    a.s.db.SetYIndex(a.s.y);

    // A cancel at the second line, after the first line's curve and a new
    // colour were made: the layer is as it was.
    const QByteArray before = StoreGroup(plot);
    // With no colours left, the next build has to make one, so the cancel comes with a change to
    // Colors under way as well as new curves.
    plot.SetColors({});
    const QByteArray withoutColours = StoreGroup(plot);
    {
        CancellingSink sink(3);
        EXPECT_FALSE(plot.CreateFromDatabase(a.s.db));
        EXPECT_EQ(sink.ended, 1);
    }
    EXPECT_EQ(StoreGroup(plot), withoutColours);
    // Shows that the colours are part of the stored bytes. Without that, the comparison above
    // would not notice a colour left behind by the cancelled build.
    EXPECT_NE(StoreGroup(plot), before);
    EXPECT_TRUE(plot.Colors.empty());
    EXPECT_EQ(plot.GetCurveCount(), 2);
}

TEST_F(SoundingProfilePlotTest, TheRecordRoundTripsAndRefusesNewerForeignAndDamagedRecords)
{
    CSoundingProfilePlot plot;
    SoundingProfileParam p = Plain();
    p.ArrayName = QStringLiteral("Sensor");
    p.Smooth = 1;
    p.GapDistance = 12.5;
    plot.SetParameters(p);
    plot.SetColors({0x0000FF, 0x00FF00, 0x123456});
    auto curve = std::make_unique<D2CurveFeature>();
    auto part = std::make_unique<D2Polyline>();
    part->AddPoint(0.0, 1.0);
    part->AddPoint(10.0, 2.0);
    curve->AddPart(std::move(part));
    plot.AddCurve(std::move(curve));

    EXPECT_EQ(plot.type, zr::model::kGroupTypeSoundingProfilePlot);
    EXPECT_EQ(plot.GetCoordKind(), zr::model::kCoordData);
    EXPECT_EQ(plot.GetViewName(), QStringLiteral("Data"));

    const QByteArray bytes = StoreBytes(plot);
    CSoundingProfilePlot back;
    back.SetColors({7}); // loading replaces, never appends
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(back.Param, p);
    EXPECT_EQ(back.Colors, plot.Colors);
    EXPECT_EQ(back.GetCurveCount(), 1);
    // Storing again also covers what the lines above do not compare, such as the curve's vertices.
    EXPECT_EQ(StoreBytes(back), bytes);

    // A record another writer made with a tag in other case.
    const QByteArray foreignCase = TaggedRecord(QStringLiteral("soundingprofileplot_1.0.0"), [](CArchive& ar) {
        ar << QStringLiteral("EM") << 2.0 << 5.0 << std::int32_t(0) << 0.1 << std::int32_t(-1) << 3.0 << 0.0
           << std::int32_t(1) << std::int32_t(0x00FF00);
    });
    CSoundingProfilePlot loaded;
    ASSERT_FALSE(TryLoad(loaded, foreignCase).has_value());
    EXPECT_EQ(loaded.Param.ArrayName, QStringLiteral("EM"));
    EXPECT_EQ(loaded.Colors, std::vector<std::int32_t>{0x00FF00});

    QByteArray newer = bytes;
    newer.replace(QByteArray("SoundingProfilePlot_1.0.0"), QByteArray("SoundingProfilePlot_1.0.1"));
    // Were the tag not found, replace would change nothing and the loop below would be given an
    // intact record. The two tags are equally long, so the rest of the record stays in place.
    ASSERT_NE(newer, bytes);
    const QByteArray renamed = TaggedRecord(QStringLiteral("ProfilePlot_1.0.0"), [](CArchive&) {});
    // A colour count far beyond what the record holds.
    const QByteArray huge = TaggedRecord(QStringLiteral("SoundingProfilePlot_1.0.0"), [](CArchive& ar) {
        ar << QStringLiteral("Sensor") << 1.0 << 0.0 << std::int32_t(0) << 0.1 << std::int32_t(-1) << 3.0 << 0.0
           << std::int32_t(1000000) << std::int32_t(1);
    });
    const QByteArray negative = TaggedRecord(QStringLiteral("SoundingProfilePlot_1.0.0"), [](CArchive& ar) {
        ar << QStringLiteral("Sensor") << 1.0 << 0.0 << std::int32_t(0) << 0.1 << std::int32_t(-1) << 3.0 << 0.0
           << std::int32_t(-1);
    });
    // The last record is cut two bytes short. Wherever the load fails, the target must still have
    // the parameters and colours it had before, so values read ahead of the failure must not show
    // in it.
    for (const QByteArray& bad : {newer, renamed, huge, negative, bytes.left(bytes.size() - 2)}) {
        CSoundingProfilePlot target;
        target.SetParameters(Plain());
        target.SetColors({5, 6});
        const auto error = TryLoad(target, bad);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(target.Param, Plain());
        EXPECT_EQ(target.Colors, (std::vector<std::int32_t>{5, 6}));
    }
    const auto error = TryLoad(back, newer);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
}

TEST_F(SoundingProfilePlotTest, AMapHoldingThePlotLoadsClonesAndUndoes)
{
    ArrayDb a(dir.Path(), 2);
    a.AddLine(QStringLiteral("1"), {0, 10, 20}, {0, 0, 0}, {{11, 9, 10}, {12, 8, 10}});
    zr::model::ZrBasemap page;
    SetUpPage(page);
    auto made = std::make_unique<CSoundingProfilePlot>();
    made->name = QStringLiteral("Array Profile");
    auto* plot = static_cast<CSoundingProfilePlot*>(page.AddGroup(std::move(made)));
    plot->SetColors({0x0000FF, 0x00FF00});
    plot->SetParameters(Plain());
    ASSERT_TRUE(plot->CreateFromDatabase(a.s.db));
    const QByteArray before = StoreGroup(*plot);

    // The page's record brings it back as the same class.
    const QByteArray pageBytes = StorePage(page);
    zr::model::ZrBasemap reopened;
    ASSERT_FALSE(LoadPageInto(reopened, pageBytes).has_value());
    // The load creates this object from the record, so a null here means that the plot came back
    // missing or as another class.
    auto* back = dynamic_cast<CSoundingProfilePlot*>(reopened.FindGroup(QStringLiteral("Array Profile")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(StoreGroup(*back), before);
    ExpectNewerRecordLeavesAnOpenPage<CSoundingProfilePlot>(pageBytes, "SoundingProfilePlot_1.0.0",
                                                            "SoundingProfilePlot_2.0.0");

    std::unique_ptr<zr::model::CBaseGroup> clone = zr::model::CloneGroup(plot);
    auto* typed = dynamic_cast<CSoundingProfilePlot*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(StoreGroup(*typed), before);

    // The edits go into the group returned here, after the call, so that the history has the state
    // from before them to go back to.
    auto* working = dynamic_cast<CSoundingProfilePlot*>(page.GetHistory()->RecordModifyGroup(plot));
    ASSERT_NE(working, nullptr);
    working->SetColors({0xFF0000});
    SoundingProfileParam p = Plain();
    p.Base = 0.0;
    working->SetParameters(p);
    ASSERT_TRUE(working->CreateFromDatabase(a.s.db));
    // With a base of 0 the first offset is 11 and no longer 1. The bytes must differ here, or the
    // match after Undo would prove nothing.
    EXPECT_NE(StoreGroup(*working), before);
    page.GetHistory()->Undo();
    // Looked up afresh by name: after Undo the page's group need not be the object that either
    // earlier pointer names.
    auto* restored = dynamic_cast<CSoundingProfilePlot*>(page.FindGroup(QStringLiteral("Array Profile")));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(StoreGroup(*restored), before);
}

TEST_F(SoundingProfilePlotTest, TheCurvesDrawInTheirColoursAndACancelledDrawingStops)
{
    ArrayDb a(dir.Path(), 2);
    // Two flat curves 20 and 40 map units north of a line at y = 100.
    a.AddLine(QStringLiteral("1"), {20, 100, 180}, {100, 100, 100}, {{30, 30, 30}, {50, 50, 50}});
    zr::model::ZrBasemap page;
    SetUpPage(page);
    auto* plot = static_cast<CSoundingProfilePlot*>(page.AddGroup(std::make_unique<CSoundingProfilePlot>()));
    // Colours hold red in the low byte, so 0x0000FF draws red and 0xFF0000 draws blue.
    plot->SetColors({0x0000FF, 0xFF0000});
    SoundingProfileParam p = Plain();
    p.LineType = -1;
    p.LineWidth = 3.0; // wide enough to cover whole pixels
    plot->SetParameters(p);
    ASSERT_TRUE(plot->CreateFromDatabase(a.s.db));
    plot->PrepareDrawCaches();

    zr::model::MapDrawContext ctx = *page.GetDrawContext();
    ctx.SetDeviceRect(zr::model::ZrRect{0, 0, 220, 220});
    zr::model::MapRenderFeedback feedback;
    ctx.SetFeedback(&feedback);
    const auto render = [&] {
        QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ctx.AttachDC(&painter);
        const bool went = plot->DrawGdiPlus(&painter, &ctx, 255);
        // The painter has to end before the image is handed out, and the context has to let go of
        // it, since it is destroyed when the lambda returns.
        painter.end();
        ctx.AttachDC(nullptr);
        return std::make_pair(went, image);
    };
    // Device x = map x + 10, device y = 210 - map y.
    const auto [drawn, image] = render();
    EXPECT_TRUE(drawn);
    // At map x = 100 the curves lie at y = 100 + (30 - 10) = 120 and 100 + (50 - 10) = 140, so at
    // device y = 210 - 120 = 90 and 210 - 140 = 70. The third pixel is on the survey line itself,
    // where nothing is drawn.
    EXPECT_EQ(image.pixelColor(110, 90), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(110, 70), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(110, 110), QColor(Qt::white));

    feedback.Cancel();
    // The feedback is already cancelled when this drawing starts, so it must return false and
    // leave every pixel as filled.
    const auto [cancelledDrawn, cancelled] = render();
    EXPECT_FALSE(cancelledDrawn);
    QImage white(220, 220, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    EXPECT_EQ(cancelled, white);
}

} // namespace arrayprofiletest
