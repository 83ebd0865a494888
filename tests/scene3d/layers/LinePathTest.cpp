// Line paths built from a line database (null rows, empty lines, label ends
// and texts, cancel) and their record (round trip, older layouts, damage).
#include "TestSupport.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/Layers3D.h"
#include "tests/scene3d/layers/SurveyLayerDb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::scene3d;
using zr::scene3d::test::kNull;
using zr::scene3d::test::SurveyLayerDb;

namespace {

// Covers line paths from database to file. Tests fill a SurveyLayerDb, set the layer's channels
// and label options, call BuildFromDatabase() and compare curves, labels and extent with exact
// doubles. StoreLinePath() and LoadLinePath() carry a layer through CArchive, and equal bytes
// serve as proof that two layers hold the same state. Older and damaged records are made by
// writing fields by hand or patching a good record. Progress hooks are process-wide, so TearDown
// clears them for the cancel test.
class LinePathTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltin3DLayers(); }
    void TearDown() override { zr::items::SetProgressHooks({}); }
    zrtest::ScratchDir dir;
};

QByteArray StoreLinePath(C3DLayer& layer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive ends with this block, before the bytes are taken from the buffer.
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

void LoadLinePath(C3DLayer& layer, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A fatal check in a helper leaves only the helper; the calling test goes on with whatever the
    // layer holds.
    ASSERT_TRUE(layer.Serialize(ar));
    // The record must be used up, or whatever follows it in a map would be misread.
    EXPECT_EQ(ar.BytesLeft(), 0);
}

// No tolerance: coordinates have to arrive as the very same doubles, without a detour through
// float.
bool SamePoint(const D3Point& a, const D3Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(LinePathTest, NullRowsAreLeftOutAndTheStripJoinsTheirNeighbours)
{
    struct Case {
        const char* name;
        std::vector<double> xs, ys, zs;
        // Any other value just means "use the z column"; the loop puts in the database's own
        // channel number.
        int zChannel;        // -1: the constant
        double zConstant;
        std::vector<D3Point> expected;
    };
    // A null in any coordinate drops the whole row, and the strip runs on from row 1 to row 3.
    // Rows past the end of a short z column count as null, so {5} leaves one point. With a
    // constant height the z column is ignored, nulls included; a null constant leaves no row.
    const std::vector<Case> cases = {
        {"null x", {1, kNull, 3}, {10, 20, 30}, {5, 6, 7}, 2, kNull, {{1, 10, 5}, {3, 30, 7}}},
        {"null y", {1, 2, 3}, {10, kNull, 30}, {5, 6, 7}, 2, kNull, {{1, 10, 5}, {3, 30, 7}}},
        {"null z", {1, 2, 3}, {10, 20, 30}, {kNull, 6, 7}, 2, kNull, {{2, 20, 6}, {3, 30, 7}}},
        {"z column shorter than the line", {1, 2, 3}, {10, 20, 30}, {5}, 2, kNull, {{1, 10, 5}}},
        {"constant height", {1, 2, 3}, {10, 20, 30}, {kNull, kNull, kNull}, -1, 250.5,
         {{1, 10, 250.5}, {2, 20, 250.5}, {3, 30, 250.5}}},
        {"null constant height", {1, 2, 3}, {10, 20, 30}, {5, 6, 7}, -1, kNull, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyLayerDb s(dir.Path());
        s.AddLine(QStringLiteral("100"), c.xs, c.ys, c.zs);
        C3DLinePath layer;
        layer.XChannel = s.x;
        layer.YChannel = s.y;
        layer.ZChannel = c.zChannel == -1 ? -1 : s.z;
        layer.ZConstant = c.zConstant;
        // The build succeeds even where no row is valid: the line still gets its curve, just an
        // empty one.
        ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
        ASSERT_EQ(layer.GetCurveCount(), 1);
        const std::vector<D3Point> got = layer.CurvePoints(0);
        // Fatal, because the loop below indexes both lists by the same k.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(SamePoint(got[k], c.expected[k])) << k;
    }
}

TEST_F(LinePathTest, LongLinesWithScatteredNullsKeepEveryValidRowInOrder)
{
    // Nulls alone, in runs, at both ends and across columns; NaN and
    // infinity count as nulls too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs, ys, zs;
    std::vector<D3Point> expected;
    // Rows 0 and 1000 put nulls at both ends, 300 .. 339 make a long run, and the two remainders
    // scatter single nulls over x and y at different spacings so that they seldom meet in one row.
    for (int k = 0; k < 1001; ++k) {
        double x = 500000 + k, y = 3500000 + 0.5 * k, z = 100 + (k % 7);
        if (k == 0 || k == 1000 || (k >= 300 && k < 340) || k % 97 == 5)
            x = kNull;
        if (k % 131 == 7)
            y = nan;
        if (k == 640)
            z = -inf;
        if (k == 641)
            z = inf;
        xs.push_back(x);
        ys.push_back(y);
        zs.push_back(z);
        // The same row order with the invalid rows skipped; this is what the layer has to
        // reproduce.
        if (x != kNull && !std::isnan(y) && std::isfinite(z))
            expected.push_back({x, y, z});
    }
    SurveyLayerDb s(dir.Path());
    s.AddLine(QStringLiteral("100"), xs, ys, zs);
    C3DLinePath layer;
    // X and Y stay at the layer's default channels here, unlike in the test above.
    layer.ZChannel = s.z;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    const std::vector<D3Point> got = layer.CurvePoints(0);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(SamePoint(got[k], expected[k])) << k;
    // Row 0 is null, so the box starts at row 1, x = 500001, and ends at row 999. A box taken over
    // the raw columns would let the nulls in.
    EXPECT_EQ(layer.Extent.minX, expected.front().x);
    EXPECT_EQ(layer.Extent.maxX, expected.back().x);
    // Heights are 100 + k % 7, so 100 .. 106; the two infinite ones must not stretch the box.
    EXPECT_EQ(layer.Extent.minZ, 100);
    EXPECT_EQ(layer.Extent.maxZ, 106);
}

TEST_F(LinePathTest, LineWithoutValidRowsKeepsAnEmptyCurveAndNoLabelThroughTheFile)
{
    SurveyLayerDb s(dir.Path());
    // Both y values are null, so this line has rows but no point to draw or to label.
    s.AddLine(QStringLiteral("100"), {1, 2}, {kNull, kNull}, {0, 0});
    s.AddLine(QStringLiteral("200"), {512000, 512100}, {3500000, 3500050}, {40, 60});
    const int unselected = s.AddLine(QStringLiteral("300"), {9, 9}, {9, 9}, {9, 9});
    s.db.SelectLine(unselected, false);
    C3DLinePath layer;
    layer.SetName(QStringLiteral("Line_Survey"));
    layer.XChannel = s.x;
    layer.YChannel = s.y;
    layer.ZChannel = s.z;
    layer.DrawLabel = 1;
    // Format 2 is the bare line number and location 0 asks for both ends, hence the label "200"
    // twice below.
    layer.LabelFormat = 2;
    layer.LabelLocation = 0;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    // Selected lines get a curve even when it is empty, which keeps curve indices in step with the
    // selected lines. The unselected line gets none.
    ASSERT_EQ(layer.GetCurveCount(), 2);
    EXPECT_EQ(layer.GetCurvePointCount(0), 0);
    EXPECT_EQ(layer.GetCurvePointCount(1), 2);
    // Two labels, both of the valid line, at its two ends.
    ASSERT_EQ(layer.GetLabelTexts(), (std::vector<QString>{QStringLiteral("200"), QStringLiteral("200")}));
    EXPECT_TRUE(SamePoint(layer.GetLabelPoints()[0], {512000, 3500000, 40}));
    EXPECT_TRUE(SamePoint(layer.GetLabelPoints()[1], {512100, 3500050, 60}));
    // The extent is the tight box of the valid points, in double.
    EXPECT_EQ(layer.Extent, D3DBox(512100, 512000, 3500050, 3500000, 60, 40));

    C3DLinePath back;
    LoadLinePath(back, StoreLinePath(layer));
    ASSERT_EQ(back.GetCurveCount(), 2);
    EXPECT_EQ(back.GetCurvePointCount(0), 0);
    EXPECT_TRUE(SamePoint(back.CurvePoints(1)[1], {512100, 3500050, 60}));
    EXPECT_EQ(back.GetLabelTexts(), layer.GetLabelTexts());
    EXPECT_EQ(back.DrawLabel, 1);
    EXPECT_EQ(back.LabelFormat, 2);
    // Equal bytes also cover fields not compared above, such as the label points.
    EXPECT_EQ(StoreLinePath(back), StoreLinePath(layer));
}

TEST_F(LinePathTest, NoSelectedLineGivesNoCurveAndABoxTheSceneIgnores)
{
    SurveyLayerDb s(dir.Path());
    const int e = s.AddLine(QStringLiteral("100"), {1, 2}, {1, 2}, {1, 2});
    s.db.SelectLine(e, false);
    C3DLinePath layer;
    layer.ZChannel = s.z;
    // Nothing selected is a success with no curves; a missing database, at the end of this test,
    // is a failure.
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    EXPECT_EQ(layer.GetCurveCount(), 0);
    // A box of zeros instead would pull the scene's extent to the origin.
    EXPECT_TRUE(layer.Extent.IsInvalid());
    EXPECT_FALSE(layer.BuildFromDatabase(nullptr));
}

TEST_F(LinePathTest, LabelGoesToTheEndTheLocationNames)
{
    // The longer axis decides which end is which: by x when |dx| is larger, otherwise by y, ties
    // included. From the origin to (-50, 50) the top/right end is the end point, since y grows;
    // judged by x it would be the start. Location 1 is top/right, 2 lower/left, 0 both in line
    // order, and other values give no label.
    struct Case {
        const char* name;
        D3Point start, end;
        int location;
        std::vector<D3Point> expected;
    };
    const D3Point o{0, 0, 0};
    const std::vector<Case> cases = {
        {"due west, top/right", o, {-100, 0, 0}, 1, {o}},
        {"due west, lower/left", o, {-100, 0, 0}, 2, {{-100, 0, 0}}},
        {"due east, top/right", o, {100, 0, 0}, 1, {{100, 0, 0}}},
        {"due east, lower/left", o, {100, 0, 0}, 2, {o}},
        {"due south, top/right", o, {0, -100, 0}, 1, {o}},
        {"north-west, |dx| = |dy|: judged by dy", o, {-50, 50, 0}, 1, {{-50, 50, 0}}},
        {"south-east, |dx| = |dy|: judged by dy", o, {50, -50, 0}, 1, {o}},
        {"both ends", o, {100, 0, 0}, 0, {o, {100, 0, 0}}},
        {"unknown location", o, {100, 0, 0}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<D3Point> got = C3DLinePath::LabelAnchors(c.start, c.end, c.location);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(SamePoint(got[k], c.expected[k]));
    }
    // Through a build: a line run westwards, labelled at its top/right end.
    SurveyLayerDb s(dir.Path());
    // The line runs from x = 500 to 300, so its right end is the first row; a label put at the
    // last row by habit would show here.
    s.AddLine(QStringLiteral("100"), {500, 400, 300}, {7, 7, 7}, {1, 1, 1});
    C3DLinePath layer;
    layer.ZChannel = s.z;
    layer.DrawLabel = 1;
    layer.LabelLocation = 1;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    ASSERT_EQ(layer.GetLabelPoints().size(), 1u);
    EXPECT_TRUE(SamePoint(layer.GetLabelPoints()[0], {500, 7, 1}));
}

TEST_F(LinePathTest, LabelTextFollowsTheFormat)
{
    SurveyLayerDb s(dir.Path());
    // The line is number 100 with 2, 14 and type "T", four distinct parts, so a text shows which
    // of them its format uses.
    const int e = s.AddLine(QStringLiteral("100"), {1}, {1}, {1}, 2, 14, QStringLiteral("T"));
    const ZrLine& line = *s.db.GetLine(e);
    // Formats 0 and 7 print this text instead of the "T", so it is asked of the line and not
    // spelled out.
    const QString type = line.GetLineStyle();
    struct Case {
        int format;
        QString text;
    };
    // Formats 0 .. 9 are defined and values outside give an empty text. Formats 2 and 8 give the
    // same text for this line.
    const std::vector<Case> cases = {
        {0, type + QStringLiteral(" 100.2:14")},
        {1, QStringLiteral("T100.2:14")},
        {2, QStringLiteral("100")},
        {3, QStringLiteral("T100")},
        {4, QStringLiteral("T100.2")},
        {5, QStringLiteral("100:14")},
        {6, QStringLiteral("100.2:14")},
        {7, type},
        {8, QStringLiteral("100")},
        {9, QStringLiteral("14")},
        {10, QString()},
        {-1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C3DLinePath::LabelText(line, c.format), c.text) << c.format;
}

TEST_F(LinePathTest, CancelledBuildLeavesTheLayerAsItWas)
{
    SurveyLayerDb s(dir.Path());
    s.AddLine(QStringLiteral("100"), {1, 2}, {1, 2}, {1, 2});
    s.AddLine(QStringLiteral("200"), {3, 4}, {3, 4}, {3, 4});
    C3DLinePath layer;
    layer.ZChannel = s.z;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    // The state to return to, as bytes, so that any stored field the cancelled build touched will
    // show.
    const QByteArray before = StoreLinePath(layer);

    // Changes the first line after the good build. Without this a second build would produce the
    // same points, and a partly applied one could not be noticed.
    s.Set(0, s.x, {7, 8});
    zr::items::ProgressHooks hooks;
    // Goes on at step 0 and cancels at step 1, after work has begun. The build must therefore
    // collect its result aside and hand it to the layer only at the end.
    hooks.step = [](int i, int) { return i < 1; };
    zr::items::SetProgressHooks(hooks);
    EXPECT_FALSE(layer.BuildFromDatabase(&s.db));
    EXPECT_EQ(StoreLinePath(layer), before);
}

// A record as older versions wrote it: the base part, then the tag and the
// fields of that version, one curve of two points, no labels.
QByteArray OldLinePathRecord(const QString& tag, bool withSmooth)
{
    C3DLinePath base;
    base.SetName(QStringLiteral("old"));
    base.Extent = D3DBox(2, 1, 20, 10, 6, 5);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        // The qualified call writes only the base part, with the name and box; the tag and fields
        // of the old version follow by hand.
        base.C3DLayer::Serialize(ar);
        ar << tag << std::int32_t(0) << std::int32_t(1) << std::int32_t(2) << 3.0 << std::int32_t(0x0000FF);
        // The 1.0 layouts have no such value. Writing it there would shift the curve count and
        // everything after it.
        if (withSmooth)
            ar << std::int32_t(1);
        // One curve with two points, (1, 10, 5) and (2, 20, 6), and then the end: these layouts
        // have no label lists.
        ar << std::int32_t(1) << std::int32_t(2) << 1.0 << 10.0 << 5.0 << 2.0 << 20.0 << 6.0;
    }
    return buffer.data();
}

TEST_F(LinePathTest, OlderRecordsReadWithoutLabelsAndSmoothedWhenTheyCarryNoValue)
{
    // The tags cover both old layouts, two patch versions each, and one in small letters, since
    // case does not matter.
    struct Case {
        const char* tag;
        bool withSmooth;
        int smooth;
    };
    for (const Case& c : {Case{"3DLinePath_1.0.0", false, 0}, Case{"3dlinepath_1.0.3", false, 0},
                          Case{"3DLinePath_1.1.0", true, 1}, Case{"3DLinePath_1.1.2", true, 1}}) {
        SCOPED_TRACE(c.tag);
        C3DLinePath layer;
        // Values no record holds: if reading left a missing field alone, the 7 would still be
        // there. Missing ones must become 0.
        layer.Smooth = 7;
        layer.DrawLabel = 7;
        LoadLinePath(layer, OldLinePathRecord(QString::fromLatin1(c.tag), c.withSmooth));
        EXPECT_EQ(layer.Smooth, c.smooth);
        EXPECT_EQ(layer.DrawLabel, 0);
        EXPECT_EQ(layer.LineWidth, 3.0);
        EXPECT_EQ(layer.LineColor, 0x0000FF);
        ASSERT_EQ(layer.GetCurveCount(), 1);
        EXPECT_TRUE(SamePoint(layer.CurvePoints(0)[1], {2, 20, 6}));
        EXPECT_TRUE(layer.GetLabelPoints().empty());
        // Written again, it is a whole record of the newest version.
        C3DLinePath again;
        // LoadLinePath() also checks that no bytes are left, so the rewritten record has to be
        // consistent as a whole.
        LoadLinePath(again, StoreLinePath(layer));
        EXPECT_EQ(again.GetCurveCount(), 1);
    }
}

TEST_F(LinePathTest, DamagedRecordsAreRefusedBeforeAnythingIsAllocated)
{
    C3DLinePath good;
    good.SetName(QStringLiteral("damaged"));
    // An empty curve takes four bytes, just its point count, which keeps the offsets below easy to
    // work out.
    good.AddCurve(std::make_unique<C3DCurve>());
    good.SetLabels({{1, 2, 3}}, {QStringLiteral("L1")});
    const QByteArray record = StoreLinePath(good);
    // The counts' offsets, from the end of the tag on.
    const int tagEnd = record.indexOf("3DLinePath_1.2.0") + 16;
    // Tag, 3 ints, width, colour, smooth, 3 ints, font size: then the curve count.
    const int curveCount = tagEnd + 12 + 8 + 4 + 4 + 12 + 8;
    // Skips the curve count and the empty curve's point count, four bytes each.
    const int labelCount = curveCount + 4 + 4;
    // Skips the label count and one label point of 12 bytes, three values of four bytes. Counted
    // from the tag's end the three offsets are 48, 56 and 72; a change to the record's layout has
    // to be followed here.
    const int textCount = labelCount + 4 + 12;

    const auto patched = [&](int at, std::int32_t value) {
        // A copy, so the cases do not disturb each other. The value is written lowest byte first:
        // 2 becomes 02 00 00 00 and -1 four bytes of FF.
        QByteArray b = record;
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((std::uint32_t(value) >> (8 * i)) & 0xFF);
        return b;
    };
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Huge counts must be checked against the bytes left before memory is set aside. Texts and
    // points are paired by index, so one point with two texts or none is refused too.
    const std::vector<Case> cases = {
        {"curve count beyond the file", patched(curveCount, huge)},
        {"negative curve count", patched(curveCount, -1)},
        {"label count beyond the file", patched(labelCount, huge)},
        {"more texts than points", patched(textCount, 2)},
        {"fewer texts than points", patched(textCount, 0)},
        {"cut short", record.left(record.size() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DLinePath layer;
        // The target already holds a curve and a width of 9. Both must survive the failed read, so
        // fields may be taken over only once the whole record has proved good.
        layer.AddCurve(std::make_unique<C3DCurve>());
        layer.LineWidth = 9;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            layer.Serialize(ar);
            ADD_FAILURE() << "read";
        } catch (const C3DMapReadError& e) {
            // The name comes from the base part, which is intact in these cases, so the user can
            // be told which layer is damaged.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("damaged"))) << e.what();
        }
        EXPECT_EQ(layer.GetCurveCount(), 1);
        EXPECT_EQ(layer.LineWidth, 9);
    }
    // A newer version or another name is a bad schema.
    for (const char* tag : {"3DLinePath_1.3.0", "3DLinePatX_1.2.0"}) {
        QByteArray b = record;
        // The new tags are as long as the old one, so the string's stored length still fits and
        // the tag itself is what gets refused.
        b.replace("3DLinePath_1.2.0", tag);
        C3DLinePath layer;
        QBuffer buffer;
        buffer.setData(b);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        // A schema error is reported as an archive exception, unlike the damaged counts above.
        EXPECT_THROW(layer.Serialize(ar), CArchiveException) << tag;
    }
}

TEST_F(LinePathTest, MapFileReadsTheLayerByItsTypeCode)
{
    Zr3DBase scene;
    auto layer = std::make_unique<C3DLinePath>();
    layer->SetName(QStringLiteral("Line_Survey"));
    auto curve = std::make_unique<C3DCurve>();
    curve->AddPoint({512000.25, 3500000.75, 10});
    layer->AddCurve(std::move(curve));
    scene.AddLayer(std::move(layer));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        scene.Serialize(ar);
    }
    Zr3DBase back;
    // An open buffer cannot be opened again in another mode. Its bytes stay, and reopening starts
    // at the first one.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    back.Serialize(ar);
    ASSERT_EQ(back.GetLayerCount(), 1);
    // Gives null if the type code had led to some other layer class.
    auto* read = dynamic_cast<C3DLinePath*>(back.GetLayer(0));
    ASSERT_NE(read, nullptr);
    // Curve points keep their doubles.
    EXPECT_EQ(read->CurvePoints(0)[0].y, 3500000.75);
}

TEST_F(LinePathTest, GeometryIsRelativeToTheAnchorInDouble)
{
    C3DLinePath layer;
    auto curve = std::make_unique<C3DCurve>();
    curve->AddPoint({512345.125, 3500000.375, 100});
    curve->AddPoint({512346.5, 3500001.25, 101});
    // The empty curve comes first, so the checks show that it neither gets a strip nor shifts the
    // start index of the next one.
    layer.AddCurve(std::make_unique<C3DCurve>());
    layer.AddCurve(std::move(curve));
    // Set by hand because no build ran; its lower corner is what the vertices are measured from.
    layer.Extent = D3DBox(512346.5, 512345.125, 3500001.25, 3500000.375, 101, 100);
    layer.SetLabels({{512346.5, 3500001.25, 101}}, {QStringLiteral("L9")});
    const LinePathGeometry g = layer.Geometry();
    // The empty curve draws no strip.
    ASSERT_EQ(g.first, (std::vector<std::int32_t>{0}));
    ASSERT_EQ(g.count, (std::vector<std::int32_t>{2}));
    // The subtraction has to happen in double: 3500001.25 - 3500000.375 = 0.875. Floats of that
    // size are 0.25 apart, so rounding first would lose the .375 and give 0.75 or 1.
    EXPECT_EQ(g.vertices, (std::vector<float>{0, 0, 0, 1.375f, 0.875f, 1}));
    ASSERT_EQ(g.labels.size(), 1u);
    // Labels use the same anchor as the vertices; with another one they would drift away from
    // their lines.
    EXPECT_EQ(g.labels[0].x, 1.375f);
    EXPECT_EQ(g.labels[0].y, 0.875f);
}

} // namespace
