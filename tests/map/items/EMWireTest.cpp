/*
 * Checks the survey wiring item: which curves, point symbols and labels a build makes from a
 * survey database and the item's settings, and how they are stored, copied and drawn. The usual
 * path is to fill a SurveyDb, take Param from WireReceivers, override single settings, call
 * BuildEMWire and read the features back by index. Those index checks rely on the build order, in
 * which a line's two labels come before the station labels. The lists Loops and LineSources are
 * set on the item itself, and Param.TransmitType decides whether loops, dipole frames or line
 * sources are drawn.
 */
#include "map/items/CEMWire.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "ItemRecordTestSupport.h"
#include "SurveyLayerTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using namespace surveytest;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;

namespace {

// GoogleTest constructs the fixture anew for each test, so the tests share neither the directory
// object nor anything built on it.
class EMWire : public ItemTest {
protected:
    zrtest::ScratchDir dir;
};

// Reads part 0 alone, so the curve must have one. A closed outline comes back with its first
// vertex repeated at the end, which is why a rectangle counts five vertices.
std::vector<D2DPoint> WireVertices(const D2CurveFeature& curve)
{
    std::vector<D2DPoint> out;
    const auto* part = curve.GetPart(0);
    for (int i = 0; i < part->GetCount(); ++i)
        out.push_back(*part->GetPoint(i));
    return out;
}

// The closed outline of a rectangle, as the frames and loops are drawn.
std::vector<D2DPoint> FrameOutline(double cx, double cy, double length, double width, double azimuth)
{
    const std::vector<double> xy = EMWireRectangle(cx, cy, length, width, azimuth);
    std::vector<D2DPoint> out;
    // The corners come as a flat list x0, y0, x1, y1 and so on, hence the step of two; the bound i
    // + 1 keeps the read of y inside the list.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        out.emplace_back(xy[i], xy[i + 1]);
    return out;
}

// The size check comes first because the loop indexes both lists by got.size(). A failed ASSERT
// leaves only this helper, so the calling test goes on with its next statement.
void ExpectWirePoints(const std::vector<D2DPoint>& got, const std::vector<D2DPoint>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

// Settings of a receiver-only layout: lines drawn, no stations, loops
// without any loop.
EMWireParam WireReceivers(const SurveyDb& s)
{
    // What is not set here keeps the default of EMWireParam. The channel indices belong to the
    // given database, so the settings must not be used with another one.
    EMWireParam p;
    p.XChannel = s.x;
    p.YChannel = s.y;
    p.LineColor = 0x0000FF;
    p.LineIDFontSize = 2.5;
    p.LineIDOffset = 3.0;
    return p;
}

} // namespace

// The text runs left to right or, at 270 degrees, downwards, and the arrow goes on the side the
// line is heading for. A line due west therefore reads "<% W" and one due north, written
// downwards, also has its arrow in front. The label offset is LineIDOffset, 3.0, laid along the
// heading: the start label moves back by (-3 sin a, 3 cos a) for azimuth a, and the end label by
// the opposite. Azimuth 45 gives (-2.12, 2.12) at the start.
TEST_F(EMWire, LineLabelsCarryNameCompassPointArrowAngleAnchorsAndOffsets)
{
    // About 70.71, so that the slanting line is 100 long like the others and runs at exactly 45
    // degrees.
    const double r = std::sqrt(0.5) * 100.0;
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        // Goes to LineIDPos. For the line due east, 0 gives the anchors 11 and 14, 1 gives 9 and
        // 12, and the unknown 5 gives 7 at both ends.
        int position;
        const char* text; // "%" is the line's full name
        int escapement, startAnchor, endAnchor;
        double startOffsetX, startOffsetY; // end label: the opposite
    } cases[] = {
        {"due east", {0, 100}, {0, 0}, 0, "% E>", 0, 11, 14, -3.0, 0.0},
        {"due west", {100, 0}, {0, 0}, 0, "<% W", 0, 14, 11, 3.0, 0.0},
        {"due north", {0, 0}, {0, 100}, 0, "<% N", 2700, 14, 11, 0.0, 3.0},
        {"due south", {0, 0}, {100, 0}, 0, "% S>", 2700, 11, 14, 0.0, -3.0},
        {"north-east", {0, r}, {0, r}, 0, "% NE>", 450, 11, 14, -3.0 * std::sqrt(0.5), 3.0 * std::sqrt(0.5)},
        {"east, top/right", {0, 100}, {0, 0}, 1, "% E>", 0, 9, 12, -3.0, 0.0},
        {"west, lower/left", {100, 0}, {0, 0}, 2, "<% W", 0, 13, 10, 3.0, 0.0},
        // An unknown placement keeps the default anchor; offsets as any
        // anchor outside 9 to 11.
        {"east, unknown placement", {0, 100}, {0, 0}, 5, "% E>", 0, 7, 7, 3.0, 0.0},
        // Only one valid point: both labels there, heading 270 degrees.
        {"one point", {N, 5}, {N, 5}, 0, "% N>", 2700, 11, 14, 0.0, -3.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case has its own database with a single line, so annotations 0 and 1 can only be
        // that line's start and end labels.
        SurveyDb s(dir.Path());
        const int e = s.AddLine(QStringLiteral("100"), k.xs, k.ys, {}, 2);
        const QString name = s.db.GetLine(e)->GetLineFullName();
        // The expected texts are made from this name; if it were empty, the text check could pass
        // without any name in the label.
        ASSERT_FALSE(name.isEmpty());
        CEMWire wire;
        wire.Param = WireReceivers(s);
        wire.Param.LineIDPos = k.position;
        ASSERT_TRUE(wire.BuildEMWire(s.db));
        ASSERT_EQ(wire.GetAnnoteCount(), 2);
        const D2AnnoteFeature* start = wire.GetAnnote(0);
        const D2AnnoteFeature* end = wire.GetAnnote(1);
        // The start label stands at the first valid sample, not at sample 0. For {N, 5} this gives
        // index 1, so start and end share the same place.
        const auto first = std::find_if(k.xs.begin(), k.xs.end(), [](double v) { return v != N; }) - k.xs.begin();
        EXPECT_EQ(start->x, k.xs[size_t(first)]);
        EXPECT_EQ(end->x, k.xs.back());
        EXPECT_EQ(end->y, k.ys.back());
        for (const D2AnnoteFeature* a : {start, end}) {
            EXPECT_EQ(a->GetText(), QString::fromUtf8(k.text).replace(QLatin1Char('%'), name));
            // Tenths of a degree, truncated: a hair below a whole angle is a tenth less.
            EXPECT_NEAR(a->font.escapement, k.escapement, 1);
            EXPECT_EQ(a->font.weight, 400);
            EXPECT_EQ(a->size, 2.5);
            EXPECT_EQ(a->color, 0x0000FF);
        }
        EXPECT_EQ(start->anchor, k.startAnchor);
        EXPECT_EQ(end->anchor, k.endAnchor);
        // One pair of numbers serves both ends, since the end label must be pushed away by the
        // same distance in the opposite direction.
        EXPECT_NEAR(start->offsetX, k.startOffsetX, 1e-9);
        EXPECT_NEAR(start->offsetY, k.startOffsetY, 1e-9);
        EXPECT_NEAR(end->offsetX, -k.startOffsetX, 1e-9);
        EXPECT_NEAR(end->offsetY, -k.startOffsetY, 1e-9);
    }
}

// Each compass point owns a sector of 45 degrees centred on it, and the lower limit belongs to the
// sector: 67.4999 is still NE while 67.5 is E. North wraps around, taking in 337.5 up to 360 as
// well as 0 up to 22.5.
TEST_F(EMWire, CompassPointsChangeEvery22AndAHalfDegrees)
{
    const struct {
        double azimuth;
        const char* suffix;
    } cases[] = {{0.0, " N"},    {22.4999, " N"}, {22.5, " NE"}, {67.4999, " NE"}, {67.5, " E"},
                 {90.0, " E"},   {180.0, " S"},   {270.0, " W"}, {337.4999, " NW"}, {337.5, " N"},
                 {359.99, " N"}};
    for (const auto& k : cases)
        EXPECT_EQ(EMWireCompassSuffix(k.azimuth), QLatin1String(k.suffix)) << k.azimuth;
}

TEST_F(EMWire, PathsAndStationsSkipNullSamplesAndFollowTheirSwitches)
{
    // Note that drawLine 0 means the path is drawn and 1 that it is not. The two switches are
    // independent, so the cases cover a path without stations, stations without a path, and both
    // together.
    struct Case {
        const char* what;
        int drawLine, symbol;
        int curves, points, code;
    } cases[] = {
        {"path, no stations", 0, 0, 1, 0, 0},
        {"no path, short lines", 1, 1, 0, 2, -15},
        {"path and circles", 0, 2, 1, 2, -1},
        {"diamonds", 1, 3, 0, 2, -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        // Sample 1 lacks its x and sample 2 its y, and one missing coordinate is enough to drop a
        // sample. What remains is (0, 0) and (20, 0), joined directly without a break in the path.
        s.AddLine(QStringLiteral("1"), {0, N, 10, 20}, {0, 5, N, 0});
        s.AddLine(QStringLiteral("2"), {0, 50}, {30, 30});
        s.db.SelectLine(1, false);
        s.AddLine(QStringLiteral("3"), {N, N}, {1, 2}); // no valid point: nothing at all
        CEMWire wire;
        wire.Param = WireReceivers(s);
        wire.Param.DrawLine = k.drawLine;
        wire.Param.PointSymbol = k.symbol;
        wire.Param.PointSize = 1.5;
        wire.Param.PointColor = 0x00FF00;
        wire.Param.LineWidth = 0.3;
        ASSERT_TRUE(wire.BuildEMWire(s.db));
        // An ASSERT, because the block below dereferences curve 0.
        ASSERT_EQ(wire.GetCurveCount(), k.curves);
        if (k.curves) {
            ExpectWirePoints(WireVertices(*wire.GetCurve(0)), {{0, 0}, {20, 0}});
            EXPECT_EQ(wire.GetCurve(0)->lineWidth, 0.3);
            EXPECT_EQ(wire.GetCurve(0)->color, 0x0000FF);
        }
        ASSERT_EQ(wire.GetPointCount(), k.points);
        for (int i = 0; i < wire.GetPointCount(); ++i) {
            EXPECT_EQ(wire.GetPoint(i)->symbolCode, k.code);
            EXPECT_EQ(wire.GetPoint(i)->fillColor, 0x00FF00);
            EXPECT_FLOAT_EQ(wire.GetPoint(i)->size, 1.5f);
            // The expected 0.2 equals the line width 0.3 divided by the point size 1.5.
            EXPECT_FLOAT_EQ(wire.GetPoint(i)->lineWidthRatio, 0.2f);
        }
        // The labels come whether or not the path is drawn.
        EXPECT_EQ(wire.GetAnnoteCount(), 2);
    }
}

// Transmitter frames come in a fixed order per station: the frame on the station, the frame
// shifted by the dipole offset, and then a connector if the two are apart. The test finds each
// curve as i * perStation plus its place in that order.
TEST_F(EMWire, DipoleFramesStandAtEveryStationWithConnectorAndLabel)
{
    SurveyDb s(dir.Path());
    // The second sample has no x, so four samples give three stations. Its note "A2" must vanish
    // with it: station labels go by sample, and the second station shows "A3", not "A2".
    const int e = s.AddLine(QStringLiteral("1"), {100, N, 200, 300}, {50, 60, 50, 50});
    std::vector<QString> notes = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                                  QStringLiteral("A4")};
    ASSERT_TRUE(s.db.GetLine(e)->GetChannel(s.note)->SetChannelTexts(notes));

    struct Case {
        const char* what;
        double dx, dy;
        // A marker for this table only: -2 stands for the note channel of the database, and the
        // loop turns it into the real index. With DipoleID -1 the labels show DipoleName instead.
        int labelChannel;
        bool connector;
    } cases[] = {
        {"coincident frames, one name", 0, 0, -1, false},
        {"second frame east, labels from a column", 20, 0, -2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEMWire wire;
        wire.Param = WireReceivers(s);
        // Switches the path off, so that the curve count holds nothing but frames and connectors.
        wire.Param.DrawLine = 1;
        wire.Param.TransmitType = 1;
        wire.Param.DipoleLength = 10.0;
        wire.Param.DipoleWidth = 4.0;
        wire.Param.DipoleAzimuth = 0.0;
        wire.Param.DipoleXOffset = k.dx;
        wire.Param.DipoleYOffset = k.dy;
        wire.Param.DipoleColor = 0x123456;
        wire.Param.DipoleName = QStringLiteral("Tx");
        wire.Param.DipoleID = k.labelChannel == -2 ? s.note : -1;
        ASSERT_TRUE(wire.BuildEMWire(s.db));
        const int perStation = k.connector ? 3 : 2;
        ASSERT_EQ(wire.GetCurveCount(), 3 * perStation);
        ASSERT_EQ(wire.GetAnnoteCount(), 2 + 3); // the line's labels, then one per station
        const double stations[3] = {100, 200, 300};
        const char* texts[3] = {"A1", "A3", "A4"};
        for (int i = 0; i < 3; ++i) {
            const double cx = stations[i];
            ExpectWirePoints(WireVertices(*wire.GetCurve(i * perStation)), FrameOutline(cx, 50, 10, 4, 0));
            ExpectWirePoints(WireVertices(*wire.GetCurve(i * perStation + 1)), FrameOutline(cx + k.dx, 50 + k.dy, 10, 4, 0));
            // Along the azimuth 0 the frame is 10 north-south and 4 east-west.
            ExpectWirePoints(std::vector<D2DPoint>{WireVertices(*wire.GetCurve(i * perStation))[0]}, {{cx - 2, 55}});
            // The connector runs from edge to edge, not from centre to centre. With centres 20
            // apart and frames 4 wide it starts at cx + 2 and ends at cx + 20 - 2 = cx + 18.
            if (k.connector)
                ExpectWirePoints(WireVertices(*wire.GetCurve(i * perStation + 2)), {{cx + 2, 50}, {cx + 18, 50}});
            for (int j = 0; j < perStation; ++j)
                EXPECT_EQ(wire.GetCurve(i * perStation + j)->color, 0x123456);
            // Annotations 0 and 1 are the line's own labels, so station i is at 2 + i. The label
            // sits on the centre of the second frame, which shows only when the offset is not
            // zero.
            const D2AnnoteFeature* label = wire.GetAnnote(2 + i);
            EXPECT_EQ(label->x, cx + k.dx);
            EXPECT_EQ(label->y, 50 + k.dy);
            EXPECT_EQ(label->GetText(), k.labelChannel == -2 ? QString::fromUtf8(texts[i]) : QStringLiteral("Tx"));
            EXPECT_EQ(label->color, 0x123456);
        }
    }

    // Random colours: one per station, every channel below 200.
    CEMWire wire;
    wire.Param = WireReceivers(s);
    wire.Param.DrawLine = 1;
    wire.Param.TransmitType = 1;
    wire.Param.DipoleLength = 10.0;
    wire.Param.DipoleWidth = 4.0;
    wire.Param.DipoleColorType = 1;
    ASSERT_TRUE(wire.BuildEMWire(s.db));
    ASSERT_EQ(wire.GetCurveCount(), 6);
    for (int i = 0; i < 3; ++i) {
        // The colour itself is random, so only its limits and the agreement of the two frames of a
        // station can be checked. The frames coincide here, which leaves two curves per station
        // and puts station i at 2 * i.
        const std::int32_t c = wire.GetCurve(2 * i)->color;
        EXPECT_EQ(wire.GetCurve(2 * i + 1)->color, c);
        EXPECT_LT(c & 0xFF, 200);
        EXPECT_LT((c >> 8) & 0xFF, 200);
        EXPECT_LT((c >> 16) & 0xFF, 200);
        EXPECT_EQ(c >> 24, 0);
    }
}

TEST_F(EMWire, LoopsAndLineSourcesAreDrawnWithTheirNames)
{
    SurveyDb s(dir.Path());
    CEMWire wire;
    wire.Param = WireReceivers(s);
    // After the name come centre x and y, length, width, azimuth and colour. At azimuth 0 the
    // first corner would be (-100, +200) from the centre; turned clockwise by 90 degrees it
    // becomes (+200, +100), which is (1200, 2100) on the map.
    wire.Loops = {{QStringLiteral("Loop A"), 1000, 2000, 400, 200, 90, 0x0000AA}};
    ASSERT_TRUE(wire.BuildEMWire(s.db));
    ASSERT_EQ(wire.GetCurveCount(), 1);
    // Azimuth 90: the length runs east-west.
    ExpectWirePoints(WireVertices(*wire.GetCurve(0)), {{1200, 2100}, {1200, 1900}, {800, 1900}, {800, 2100}, {1200, 2100}});
    EXPECT_EQ(wire.GetCurve(0)->color, 0x0000AA);
    // Transmitters take the item's line width, not the model's hairline.
    EXPECT_EQ(wire.GetCurve(0)->lineWidth, wire.Param.LineWidth);
    ASSERT_EQ(wire.GetAnnoteCount(), 1);
    EXPECT_EQ(wire.GetAnnote(0)->GetText(), QStringLiteral("Loop A"));
    EXPECT_EQ(wire.GetAnnote(0)->x, 1000);
    EXPECT_EQ(wire.GetAnnote(0)->y, 2000);

    // The name stands at the last vertex and follows the last segment, not the line from first to
    // last vertex. In "ends east" the wire as a whole rises, but its last piece from (10, 10) to
    // (20, 10) is level, so the escapement is 0. A single vertex has no direction and leaves the
    // anchor at its default.
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        int anchor, escapement;
    } cases[] = {
        {"single vertex", {5}, {6}, D2AnnoteFeature().anchor, 0},
        {"ends east", {0, 10, 20}, {0, 10, 10}, 14, 0},
        {"ends west", {20, 0}, {0, 0}, 11, 0},
        {"ends north", {0, 0}, {0, 10}, 11, 2700},
        {"ends south-east", {0, 10}, {10, 0}, 14, 3150},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEMWire source;
        source.Param = WireReceivers(s);
        source.Param.TransmitType = 2;
        // The second source has no vertices and must leave neither a curve nor a label, so both
        // counts stay at 1.
        source.LineSources = {{QStringLiteral("Wire"), k.xs, k.ys, 0x00AA00}, {QStringLiteral("Empty"), {}, {}, 0}};
        ASSERT_TRUE(source.BuildEMWire(s.db));
        ASSERT_EQ(source.GetCurveCount(), 1);
        EXPECT_EQ(WireVertices(*source.GetCurve(0)).size(), k.xs.size());
        ASSERT_EQ(source.GetAnnoteCount(), 1);
        const D2AnnoteFeature* label = source.GetAnnote(0);
        EXPECT_EQ(label->GetText(), QStringLiteral("Wire"));
        EXPECT_EQ(label->x, k.xs.back());
        EXPECT_EQ(label->y, k.ys.back());
        EXPECT_EQ(label->anchor, k.anchor);
        EXPECT_NEAR(label->font.escapement, k.escapement, 1);
        EXPECT_EQ(label->color, 0x00AA00);
    }
}

TEST_F(EMWire, ACancelEndsTheProgressAndKeepsWhatWasBuilt)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10}, {0, 0});
    CEMWire wire;
    wire.Param = WireReceivers(s);
    // A line source is set up so that a build running to its end would leave a curve; the zero
    // counts below would prove little without it.
    wire.Param.TransmitType = 2;
    wire.LineSources = {{QStringLiteral("Wire"), {0, 1}, {0, 1}, 0}};
    {
        // The sink is not handed to the build; it takes effect by being alive, and the braces
        // limit that to this one call. Equal counts of begun and ended show that a cancelled build
        // still closes its progress display.
        CancellingSink sink(1);
        EXPECT_FALSE(wire.BuildEMWire(s.db));
        EXPECT_EQ(sink.ended, sink.begun);
    }
    // The receiver pass stopped before its first station: no transmitters.
    EXPECT_EQ(wire.GetCurveCount(), 0);
    EXPECT_EQ(wire.GetAnnoteCount(), 0);
}

TEST_F(EMWire, RecordKeepsTheFeaturesAndCopyTakesSettingsAndLists)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10}, {0, 0});
    CEMWire wire;
    wire.Param = WireReceivers(s);
    wire.Param.PointSymbol = 2;
    wire.Param.DipoleName = QStringLiteral("Tx");
    // Both lists are filled, though a build draws just one kind of transmitter, because a copy
    // must carry them whatever the current type is.
    wire.Loops = {{QStringLiteral("L"), 5, 5, 2, 1, 30, 7}};
    wire.LineSources = {{QStringLiteral("W"), {1, 2}, {3, 4}, 9}};
    ASSERT_TRUE(wire.BuildEMWire(s.db));
    const QByteArray bytes = StoreBytes(wire);
    // The item's own part of the record equals that of an untouched item, so none of the settings
    // and lists filled above are written there.
    EXPECT_EQ(StoreOwnPart(wire), StoreOwnPart(*std::make_unique<CEMWire>()));

    CEMWire back;
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(StoreBytes(back), bytes);
    EXPECT_EQ(back.GetCurveCount(), wire.GetCurveCount());
    EXPECT_EQ(AnnotationTexts(back), AnnotationTexts(wire));
    // The settings live in the dialog, not in the file.
    EXPECT_EQ(back.Param, EMWireParam{});
    EXPECT_TRUE(back.Loops.empty());

    // The record tag is compared without regard to case, but another version or another name is
    // refused. The replacements have the same length as the original tag, so the rest of the
    // record keeps its position. Each works on a copy, since QByteArray::replace changes the array
    // in place.
    CEMWire lower;
    EXPECT_FALSE(TryLoad(lower, QByteArray(bytes).replace("EMWire_1.0.0", "emwire_1.0.0")).has_value());
    for (const char* changed : {"EMWire_1.0.1", "EMWirf_1.0.0"}) {
        CEMWire refused;
        const auto error = TryLoad(refused, QByteArray(bytes).replace("EMWire_1.0.0", changed));
        ASSERT_TRUE(error.has_value()) << changed;
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
    }

    // Unlike a stored record, a clone keeps the settings and both lists in addition to the
    // features. The cast also proves that the clone has the full class and not just that of a
    // plain group.
    auto clone = zr::model::CloneGroup(&wire);
    auto* copy = dynamic_cast<CEMWire*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, zr::model::kGroupTypeEMWire);
    EXPECT_EQ(copy->Param, wire.Param);
    EXPECT_EQ(copy->Loops, wire.Loops);
    EXPECT_EQ(copy->LineSources, wire.LineSources);
    EXPECT_EQ(StoreBytes(*copy), bytes);
}

TEST_F(EMWire, APageKeepsTheItemAndRefusesANewerRecord)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10}, {0, 0});
    zr::model::ZrBasemap page;
    auto wire = std::make_unique<CEMWire>();
    wire->Param = WireReceivers(s);
    ASSERT_TRUE(wire->BuildEMWire(s.db));
    // The page takes over the item, and the local pointer is null from here on. Later access has
    // to go through the page, by the name given here.
    page.AddGroupToView(QStringLiteral("Electromagnetic Wiring"), std::move(wire), true);
    const QByteArray bytes = StorePage(page);
    zr::model::ZrBasemap reread;
    ASSERT_FALSE(LoadPageInto(reread, bytes).has_value());
    EXPECT_EQ(StorePage(reread), bytes);
    auto* back = dynamic_cast<CEMWire*>(reread.FindGroup(QStringLiteral("Electromagnetic Wiring")));
    ASSERT_NE(back, nullptr);
    // The two labels of the single line, so the features came back with the item and not just its
    // name.
    EXPECT_EQ(back->GetAnnoteCount(), 2);

    ExpectNewerRecordLeavesAnOpenPage<CEMWire>(bytes, "EMWire_1.0.0", "EMWire_1.1.0");
}

TEST_F(EMWire, AWireOnAPageDrawsItsFeatures)
{
    SurveyDb s(dir.Path());
    // Declared before the wire, which keeps a pointer to it as owner; locals are destroyed in
    // reverse order, so the page outlives the wire.
    zr::model::ZrBasemap page;
    SetUpPage(page);
    page.GetDrawContext()->SetDeviceRect(zr::model::ZrRect{0, 0, 220, 220});
    CEMWire wire;
    wire.SetOwner(&page);
    wire.Param = WireReceivers(s);
    // 100 long and 60 wide at azimuth 0 around (100, 100), so the east side lies at x = 100 + 60 /
    // 2 = 130.
    wire.Loops = {{QString(), 100, 100, 100, 60, 0, 0x0000FF}};
    ASSERT_TRUE(wire.BuildEMWire(s.db));
    wire.PrepareDrawCaches();

    QImage canvas(220, 220, QImage::Format_ARGB32);
    // A new QImage has undefined content, and the checks below need a known paper colour.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    zr::model::MapDrawContext* ctx = page.GetDrawContext();
    ctx->AttachDC(&painter);
    EXPECT_TRUE(wire.DrawClipped(&painter, ctx));
    painter.end();
    // The context belongs to the page and would otherwise keep a pointer to a local painter that
    // is destroyed before the page.
    ctx->AttachDC(nullptr);
    // The loop's east side at map x 130; its inside stays paper.
    const QPoint side = ctx->MapToDevice(D2DPoint(130, 100));
    const QPoint inside = ctx->MapToDevice(D2DPoint(100, 100));
    EXPECT_NE(canvas.pixelColor(side), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(inside), QColor(Qt::white));
}
