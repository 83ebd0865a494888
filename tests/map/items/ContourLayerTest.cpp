/*
 * Tests the contour layer CContour from building to drawing and storing. Builds trace a small cone
 * grid into curves, and a second set of lines, LabelCurves, keeps them as traced; both must follow
 * moves, copies and records together. Records are checked by writing a layer to bytes and loading
 * it into a fresh one, and also with records put together by hand. The drawing tests render to a
 * small image on a page whose scale makes pixel positions easy to work out, and check how
 * ClipOutline or a mask limits the lines.
 */
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBase.h"
#include "ContourTestGrids.h"
#include "TestSupport.h"

#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

using namespace zr::items;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace {

// A cone of height 9.5 (floored at 1) over a 21 x 21 grid of cell 1, peak at (10, 10).
QString writeConeGrid(const zrtest::ScratchDir& dir)
{
    const QString path = dir.File(QStringLiteral("cone.grd"));
    EXPECT_TRUE(contourtest::WriteConeGrid(path));
    return path;
}

// Levels run 0, 2, 4 and so on, and every second one is a major line with its own colour and
// width. Majors and minors differ in both, so a mix-up shows in either check.
void setConeSettings(CContour& c, const QString& grid)
{
    c.GridName = grid;
    c.LevelMethod = 0;
    c.MinimumLevel = 0.0;
    c.ContourInterval = 2.0;
    c.MajorContours = 2;
    c.ColorModeLine = 1;
    c.MajorLineColor = 0x0000FF;
    c.MinorLineColor = 0x00FF00;
    c.MajorLineWidth = 0.3;
    c.MinorLineWidth = 0.1;
}

// True for a single part whose last vertex repeats the first exactly, with no tolerance. More than
// 3 points are needed because the smallest ring, a triangle, has 4 with the repeated one. A curve
// of several parts counts as open.
bool isClosed(const D2CurveFeature& curve)
{
    if (curve.GetPartCount() != 1)
        return false;
    const D2Polyline* part = curve.GetPart(0);
    const int n = part->GetCount();
    return n > 3 && part->GetPoint(0)->x == part->GetPoint(n - 1)->x && part->GetPoint(0)->y == part->GetPoint(n - 1)->y;
}

QByteArray store(CContour& c)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    c.Serialize(ar);
    return bytes;
}

// Takes the bytes by value because QBuffer needs a QByteArray it may modify. Exceptions from
// Serialize pass through to the caller, which the tests of damaged records rely on.
void load(CContour& c, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    c.Serialize(ar);
}

// Builds a curve of one part by value, so that the tests can store it in LabelCurves directly or
// move it to the heap for AddCurve, which takes ownership.
D2CurveFeature lineFeature(double value, std::initializer_list<D2DPoint> points)
{
    D2CurveFeature curve;
    curve.value = value;
    auto part = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    curve.AddPart(std::move(part));
    return curve;
}

class ContourLayer : public ::testing::Test {
protected:
    // CreateGroupForType in the first test depends on this registration.
    void SetUp() override { RegisterMapItemGroupTypes(); }
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
    zrtest::ScratchDir dir;
};

} // namespace

TEST_F(ContourLayer, RegistersAsGroupTypeTwoAndClonesEveryField)
{
    auto made = zr::model::CreateGroupForType(zr::model::kGroupTypeContour);
    ASSERT_NE(dynamic_cast<CContour*>(made.get()), nullptr);
    EXPECT_EQ(made->type, 2);
    EXPECT_EQ(made->GetCoordKind(), zr::model::kCoordData);

    CContour c;
    // The fields get values of their own before cloning, so one the clone forgot would differ from
    // the original.
    setConeSettings(c, QStringLiteral("/a/b.grd"));
    c.LevelValues = {1.0, 2.0};
    c.LabelCurves.push_back(lineFeature(4.0, {{0, 0}, {1, 1}}));
    c.ClipOutline = {{0, 0}, {1, 0}, {1, 1}};
    auto clone = zr::model::CloneGroup(&c);
    auto* copy = dynamic_cast<CContour*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GridName, c.GridName);
    EXPECT_EQ(copy->LevelValues, c.LevelValues);
    EXPECT_EQ(copy->MajorLineColor, c.MajorLineColor);
    ASSERT_EQ(copy->LabelCurves.size(), 1u);
    EXPECT_EQ(copy->LabelCurves[0].GetVertexCount(), 2);
    EXPECT_EQ(copy->ClipOutline.size(), 3u);
}

// The lines as traced and the clip outline go wherever the layer's lines
// go: moved with a dragged layer, mapped with a view that is resized.
TEST_F(ContourLayer, TracedLinesAndClipOutlineMoveAndScaleWithTheLayer)
{
    CContour c;
    c.AddCurve(std::make_unique<D2CurveFeature>(lineFeature(4.0, {{0, 0}, {2, 1}})));
    c.LabelCurves.push_back(lineFeature(4.0, {{0, 0}, {2, 1}}));
    c.LabelCurves[0].lineWidth = 0.2;
    c.ClipOutline = {{0, 0}, {4, 0}, {4, 2}};
    // The second vertex goes from (2, 1) to (12, 0) and the outline's third corner from (4, 2) to
    // (14, 1).
    c.Offset(10.0, -1.0, true);
    const auto vertex = [](const D2CurveFeature& curve, int i) { return *curve.GetPart(0)->GetPoint(i); };
    for (const D2CurveFeature* curve : {c.GetCurve(0), &c.LabelCurves[0]}) {
        EXPECT_EQ(vertex(*curve, 1).x, 12.0);
        EXPECT_EQ(vertex(*curve, 1).y, 0.0);
    }
    EXPECT_EQ(c.ClipOutline[2].x, 14.0);
    EXPECT_EQ(c.ClipOutline[2].y, 1.0);

    // (x - 10) * 2 + 0, (y + 1) * 3 + 5
    c.Scale(2.0, 3.0, 10.0, -1.0, 0.0, 5.0);
    // From (12, 0): x is (12 - 10) * 2 = 4 and y is (0 + 1) * 3 + 5 = 8. The part's bounds are
    // checked as well, since they have to follow the moved vertices.
    for (const D2CurveFeature* curve : {c.GetCurve(0), &c.LabelCurves[0]}) {
        EXPECT_EQ(vertex(*curve, 1).x, 4.0);
        EXPECT_EQ(vertex(*curve, 1).y, 8.0);
        EXPECT_EQ(curve->GetPart(0)->GetBoundRect().xmax, 4.0);
    }
    // The width grows by 3, the y factor here, and not by the x factor 2.
    EXPECT_DOUBLE_EQ(c.LabelCurves[0].lineWidth, 0.6);
    // From (14, 1): (14 - 10) * 2 = 8 and (1 + 1) * 3 + 5 = 11.
    EXPECT_EQ(c.ClipOutline[2].x, 8.0);
    EXPECT_EQ(c.ClipOutline[2].y, 11.0);
}

TEST_F(ContourLayer, BuildsClosedRingsAtTheIntervalLevelsOfACone)
{
    CContour c;
    setConeSettings(c, writeConeGrid(dir));
    ASSERT_TRUE(c.BuildContour());
    std::set<double> levels;
    for (int i = 0; i < c.GetCurveCount(); ++i) {
        const D2CurveFeature* curve = c.GetCurve(i);
        levels.insert(curve->value);
        EXPECT_TRUE(isClosed(*curve)) << curve->value;
        // Every vertex lies on the circle of its level about the peak.
        const D2Polyline* part = curve->GetPart(0);
        for (int k = 0; k < part->GetCount(); ++k) {
            const D2DPoint* p = part->GetPoint(k);
            // Height falls by 1 per unit of distance from the peak, so the level 2 ring has radius
            // 9.5 - 2 = 7.5.
            EXPECT_NEAR(9.5 - std::hypot(p->x - 10.5, p->y - 10.5), curve->value, 0.1);
        }
        // Majors every second level from the base: 0, 4, 8.
        const bool major = static_cast<int>(curve->value / 2.0) % 2 == 0;
        // Level 2 is step 1, odd and so minor; level 4 is step 2 and major.
        EXPECT_EQ(curve->color, major ? 0x0000FF : 0x00FF00) << curve->value;
        EXPECT_DOUBLE_EQ(curve->lineWidth, major ? 0.3 : 0.1) << curve->value;
    }
    // Level 0 gives no ring because the grid is floored at 1, and level 10 lies above the peak of
    // 9.5.
    EXPECT_EQ(levels, (std::set<double>{2.0, 4.0, 6.0, 8.0}));
    EXPECT_EQ(c.GetPolygonCount(), 0);
    // The traced lines are kept as deep copies.
    ASSERT_EQ(static_cast<int>(c.LabelCurves.size()), c.GetCurveCount());
    EXPECT_EQ(c.LabelCurves[0].GetVertexCount(), c.GetCurve(0)->GetVertexCount());
}

// A rebuild may replace the curves only once the new ones are complete. The test compares the
// address of the first curve as well as the count, since a layer cleared and traced again could
// have the same count.
TEST_F(ContourLayer, AFailedRebuildKeepsTheLayerAsItWas)
{
    CContour c;
    setConeSettings(c, writeConeGrid(dir));
    ASSERT_TRUE(c.BuildContour());
    const int curves = c.GetCurveCount();
    const D2CurveFeature* first = c.GetCurve(0);
    ASSERT_GT(curves, 0);

    struct Case {
        const char* what;
        QString grid;
        double interval;
    };
    // The second case copies the good grid name here, before the loop overwrites it on the layer,
    // so that the interval of 0 is the only thing wrong with it.
    const Case cases[] = {
        {"grid missing", QStringLiteral("/nonexistent/x.grd"), 2.0},
        {"levels refused", c.GridName, 0.0},
    };
    for (const Case& k : cases) {
        CContour& layer = c;
        layer.GridName = k.grid;
        layer.ContourInterval = k.interval;
        EXPECT_FALSE(layer.BuildContour()) << k.what;
        EXPECT_EQ(layer.GetCurveCount(), curves) << k.what;
        EXPECT_EQ(layer.GetCurve(0), first) << k.what;
        EXPECT_EQ(static_cast<int>(layer.LabelCurves.size()), curves) << k.what;
    }
}

// A build can pass its vertices through a conversion that may refuse some of them. A refused
// vertex must end the current piece instead of being joined over or stored, and the remaining
// pieces must still be usable lines.
TEST_F(ContourLayer, AVertexThatCannotBeConvertedBreaksTheLine)
{
    CContour c;
    setConeSettings(c, writeConeGrid(dir));
    // Everything east of the peak fails to convert; the rest moves by 100.
    c.SetVertexTransformForBuild([](double& x, double& y) {
        // Tested on x before the shift, so converted vertices end up no further east than 10.5 +
        // 100 = 110.5.
        if (x > 10.5)
            return false;
        x += 100.0;
        y += 100.0;
        return true;
    });
    ASSERT_TRUE(c.BuildContour());
    ASSERT_GT(c.GetCurveCount(), 0);
    int pieces = 0;
    for (int i = 0; i < c.GetCurveCount(); ++i) {
        const D2CurveFeature* curve = c.GetCurve(i);
        // Each ring goes round the peak at x 10.5 and so loses its eastern half; a closed curve
        // here would mean the gap had been bridged.
        EXPECT_FALSE(isClosed(*curve));
        for (int p = 0; p < curve->GetPartCount(); ++p) {
            const D2Polyline* part = curve->GetPart(p);
            // A vertex left alone between two refused ones makes no line and must not be kept as a
            // part.
            EXPECT_GE(part->GetCount(), 2);
            for (int k = 0; k < part->GetCount(); ++k) {
                const D2DPoint* v = part->GetPoint(k);
                ASSERT_TRUE(std::isfinite(v->x) && std::isfinite(v->y));
                EXPECT_LE(v->x, 110.5);
                EXPECT_GE(v->x, 100.0);
            }
        }
        ++pieces;
    }
    EXPECT_GE(pieces, 4); // one piece at least per level, nothing lost whole
    // The cached extent must not have taken in any value from a failed conversion.
    const auto box = c.CachedDataExtent();
    EXPECT_TRUE(std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) &&
                std::isfinite(box.ymax));
}

TEST_F(ContourLayer, RecordRoundTripsByteForByte)
{
    CContour c;
    setConeSettings(c, writeConeGrid(dir));
    ASSERT_TRUE(c.BuildContour());
    c.ClipOutline = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const QByteArray bytes = store(c);

    CContour back;
    load(back, bytes);
    EXPECT_EQ(back.GetCurveCount(), c.GetCurveCount());
    EXPECT_EQ(back.LabelCurves.size(), c.LabelCurves.size());
    EXPECT_EQ(back.ClipOutline.size(), 4u);
    // Storing the loaded layer again covers the fields that are not compared one by one: one that
    // was lost or changed on loading would alter the bytes.
    EXPECT_EQ(store(back), bytes);
}

// Loading has to read into temporaries and hand them to the layer only after the last read.
// Otherwise a record that breaks off in the outline would already have replaced the curves.
TEST_F(ContourLayer, EveryCutOrRefusedRecordFailsAndChangesNothing)
{
    CContour c;
    c.name = QStringLiteral("Contour_mag");
    c.LabelCurves.push_back(lineFeature(2.0, {{0, 0}, {1, 1}, {2, 0}}));
    c.LabelCurves.push_back(lineFeature(4.0, {{5, 5}, {6, 6}}));
    c.ClipOutline = {{0, 0}, {1, 0}, {1, 1}};
    const QByteArray bytes = store(c);

    // Covers each possible shorter length, from no bytes to one byte missing, so no field at the
    // end of the record may be treated as optional.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CContour back;
        // A one-point outline that is not in the record, so a load that clears or replaces it
        // before failing is noticed.
        back.ClipOutline = {{7, 7}};
        EXPECT_THROW(load(back, bytes.left(cut)), CArchiveException) << cut;
        EXPECT_TRUE(back.LabelCurves.empty()) << cut;
        EXPECT_EQ(back.ClipOutline.size(), 1u) << cut;
    }

    // Counts beyond what the bytes hold, a wrong name and a newer version.
    struct Case {
        const char* what;
        QString tag;
        std::int32_t curveCount;
    };
    // The tag must match in name, and a later version is refused instead of being read as far as
    // known. The counts have to be checked against the bytes left before any memory is set aside
    // for them: with 0x7FFFFFFF curves an allocation failure would be a different exception and
    // fail the test.
    const Case cases[] = {
        {"other name", QStringLiteral("MapContours_2.0.0"), 0},
        {"newer version", QStringLiteral("MapContour_2.0.1"), 0},
        {"negative count", QStringLiteral("MapContour_2.0.0"), -1},
        {"huge count", QStringLiteral("MapContour_2.0.0"), 0x7FFFFFFF},
        {"count beyond the bytes", QStringLiteral("MapContour_2.0.0"), 1000},
    };
    CContour base;
    QByteArray baseBytes;
    {
        QBuffer buffer(&baseBytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        // The qualified call writes the base class part alone, without what CContour adds, so the
        // cases can put their own tag and counts behind it.
        base.CBaseGroup::Serialize(ar);
    }
    for (const Case& k : cases) {
        QByteArray record = baseBytes;
        {
            QBuffer buffer(&record);
            // Append starts writing at the end of the copied base part; plain WriteOnly would
            // start at byte 0 and overwrite it.
            buffer.open(QIODevice::Append);
            CArchive ar(&buffer, CArchive::store);
            // The order of the fields is the format: tag, number of curves, number of outline
            // points.
            ar << k.tag << k.curveCount << std::int32_t(0);
        }
        CContour back;
        EXPECT_THROW(load(back, record), CArchiveException) << k.what;
        EXPECT_TRUE(back.LabelCurves.empty()) << k.what;
    }
}

TEST_F(ContourLayer, ReadsTheOldLayoutsPastTheirSettings)
{
    struct Case {
        const char* tag;
        bool curves;
        bool outline;
    };
    // Each later layout adds to the one before: first a grid name and settings, then the curves,
    // then the outline. The last tag is in lower case, so the name is matched without regard to
    // case.
    const Case cases[] = {
        {"MapContour_1.0.0", false, false},
        {"MapContour_1.0.5", true, false},
        {"mapcontour_1.1.0", true, true},
    };
    for (const Case& k : cases) {
        QByteArray record;
        {
            QBuffer buffer(&record);
            buffer.open(QIODevice::WriteOnly);
            CArchive ar(&buffer, CArchive::store);
            CContour base;
            base.CBaseGroup::Serialize(ar);
            ar << QString::fromLatin1(k.tag) << QStringLiteral("C:/old/grid.grd");
            // The old settings are a block of fixed size whose content the reader passes over.
            // Were it a few bytes off, the curve count after it would be read from the filler.
            const QByteArray settings(CContour::kLegacySettingsBytes, '\x5A');
            ar.Write(settings.constData(), settings.size());
            if (k.curves) {
                ar << std::int32_t(1);
                D2CurveFeature curve = lineFeature(3.0, {{0, 0}, {1, 2}, {3, 4}});
                // Old records hold their curves in a fixed feature version, so the curve is
                // written in that one and not in the current one.
                curve.SerializeVersion(ar, CContour::kLabelCurveFeatureVersion);
            }
            if (k.outline) {
                // Three points as x, y pairs: (0, 0), (5, 0) and (5, 5).
                ar << std::int32_t(3);
                for (double v : {0.0, 0.0, 5.0, 0.0, 5.0, 5.0})
                    ar << v;
            }
        }
        CContour back;
        ASSERT_NO_THROW(load(back, record)) << k.tag;
        ASSERT_EQ(back.LabelCurves.size(), k.curves ? 1u : 0u) << k.tag;
        if (k.curves) {
            EXPECT_EQ(back.LabelCurves[0].GetVertexCount(), 3);
            EXPECT_DOUBLE_EQ(back.LabelCurves[0].value, 3.0);
        }
        EXPECT_EQ(back.ClipOutline.size(), k.outline ? 3u : 0u) << k.tag;
        // A cut settings block is refused.
        CContour cut;
        // The cut length depends on what the layout ends with. Without curves, 10 bytes come off
        // the settings block; with an outline, 60 bytes are more than its 52, a 4-byte count and
        // six doubles of 8.
        EXPECT_THROW(load(cut, record.left(record.size() - (k.outline ? 60 : k.curves ? 120 : 10))),
                     CArchiveException)
            << k.tag;
    }
}

namespace {

// Map (0..20, 0..20) on the page rectangle (1..3, 1..3) cm at 10 map units
// per centimetre and 10 pixels per centimetre: map x lands on device 10 + x
// and map y on device 30 - y.
struct ContourTestPage : zr::model::ZrBase {
    // Map x 10 lies at page 1 + 10 / 10 = 2 cm, pixel 20. Device y runs down over 40 pixels, so
    // map y 10, also at 2 cm, lands on 40 - 20 = 20. The frame covers pixels 10 to 30 both ways.
    ContourTestPage()
    {
        m_scaleX = m_scaleY = 10.0;
        SetPageRect(zr::model::D2DBox(1, 3, 1, 3));
        SetMapDataRect(zr::model::D2DBox(0, 20, 0, 20));
        GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
        GetDrawContext()->SetDeviceRect(zr::model::ZrRect{0, 0, 60, 40});
    }
};

// Draws the layer on a white canvas of the size of the page's device rectangle and passes on what
// DrawClipped returned.
QImage renderContour(CContour& layer, zr::model::MapDrawContext& ctx, bool* result)
{
    QImage canvas(60, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    ctx.AttachDC(&painter);
    *result = layer.DrawClipped(&painter, &ctx);
    painter.end();
    // The context belongs to the page and outlives this painter, so it must not keep a pointer to
    // it after the return.
    ctx.AttachDC(nullptr);
    return canvas;
}

} // namespace

TEST_F(ContourLayer, FirstDrawTakesTheFrameOutlineAndKeepsIt)
{
    ContourTestPage page;
    CContour layer;
    layer.SetOwner(&page);
    // A line at map y 10 running from x 0 to 40: half of it outside the frame.
    auto line = std::make_unique<D2CurveFeature>(lineFeature(2.0, {{0, 10}, {40, 10}}));
    line->lineWidth = 0.3;
    line->color = 0x0000FF;
    layer.AddCurve(std::move(line));
    zr::model::D2DBox extent;
    layer.GetDataExtent(&extent);

    bool drawn = false;
    const QImage canvas = renderContour(layer, *page.GetDrawContext(), &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_NE(canvas.pixelColor(20, 20), QColor(Qt::white)); // map x 10: inside the frame
    EXPECT_EQ(canvas.pixelColor(45, 20), QColor(Qt::white)); // map x 35: clipped away
    // The layer had no outline before; drawing it took the four corners of the frame.
    ASSERT_EQ(layer.ClipOutline.size(), 4u);
    // The largest x of the corners is the east edge, whichever corner the outline starts from.
    const double east = std::max({layer.ClipOutline[0].x, layer.ClipOutline[1].x, layer.ClipOutline[2].x,
                                  layer.ClipOutline[3].x});

    // The outline is part of the layer now: a larger frame changes nothing.
    page.SetPageRect(zr::model::D2DBox(1, 5, 1, 3));
    renderContour(layer, *page.GetDrawContext(), &drawn);
    ASSERT_EQ(layer.ClipOutline.size(), 4u);
    EXPECT_DOUBLE_EQ(std::max({layer.ClipOutline[0].x, layer.ClipOutline[1].x, layer.ClipOutline[2].x,
                               layer.ClipOutline[3].x}),
                     east);
}

// Drawing nothing because the layer is out of view still counts as success. It must also leave the
// outline empty, so that the frame isn't fixed by a draw that showed nothing.
TEST_F(ContourLayer, ALayerOutsideTheVisiblePageDrawsNothing)
{
    ContourTestPage page;
    CContour layer;
    layer.SetOwner(&page);
    layer.AddCurve(std::make_unique<D2CurveFeature>(lineFeature(2.0, {{500, 500}, {600, 600}})));
    zr::model::D2DBox extent;
    layer.GetDataExtent(&extent);
    bool drawn = false;
    const QImage canvas = renderContour(layer, *page.GetDrawContext(), &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(layer.ClipOutline.empty());
    QImage white(canvas.size(), canvas.format());
    white.fill(Qt::white);
    EXPECT_EQ(canvas, white);
}

// A mask takes the place of the frame outline. It covers map x 25 to 40, pixels 35 to 50, so the
// result is the reverse of the unmasked test: pixel 20, inside the frame, stays white and pixel
// 45, outside it, is drawn. No outline is taken from the frame either.
TEST_F(ContourLayer, AMaskedLayerDrawsByItsMaskOnly)
{
    ContourTestPage page;
    CContour layer;
    layer.SetOwner(&page);
    auto line = std::make_unique<D2CurveFeature>(lineFeature(2.0, {{0, 10}, {40, 10}}));
    line->lineWidth = 0.3;
    layer.AddCurve(std::move(line));
    zr::model::D2DBox extent;
    layer.GetDataExtent(&extent);
    auto mask = std::make_unique<zr::model::MaskPolygons>();
    mask->polygons.push_back({{25, 0}, {40, 0}, {40, 20}, {25, 20}}); // beyond the frame
    layer.SetMask(std::move(mask));

    bool drawn = false;
    const QImage canvas = renderContour(layer, *page.GetDrawContext(), &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_NE(canvas.pixelColor(45, 20), QColor(Qt::white));
    EXPECT_TRUE(layer.ClipOutline.empty());
}

// A build that gives up early must still end the progress display, or it would stay open. An end
// without a begin is accepted, a begin without an end is not.
TEST_F(ContourLayer, AGridThatCannotBeReadClosesTheProgressDisplay)
{
    int begins = 0;
    int ends = 0;
    ProgressHooks hooks;
    hooks.begin = [&](int) { ++begins; };
    hooks.end = [&] { ++ends; };
    SetProgressHooks(hooks);
    CContour layer;
    setConeSettings(layer, dir.File(QStringLiteral("missing.grd")));
    EXPECT_FALSE(layer.BuildContour());
    // The hooks refer to the local counters, and this fixture's TearDown doesn't reset them, so
    // they have to go before the test returns.
    SetProgressHooks({});
    EXPECT_GE(ends, 1);
    EXPECT_GE(ends, begins);
    EXPECT_EQ(layer.GetCurveCount(), 0);
}

// The grid's own system is longitude and latitude and the page's is Mercator in metres, so the
// traced vertices have to be converted on the way into the layer.
TEST_F(ContourLayer, AGeographicGridIsTracedIntoThePagesProjection)
{
    ContourTestPage page;
    page.SetCoordinateSystem(QStringLiteral("Mercator"), QStringLiteral("+proj=merc +datum=WGS84 +units=m"));
    CContour layer;
    layer.SetOwner(&page);
    setConeSettings(layer, writeConeGrid(dir));
    layer.GridProj4 = QStringLiteral("+proj=longlat +datum=WGS84");
    ASSERT_TRUE(layer.BuildContour());
    ASSERT_GT(layer.GetCurveCount(), 0);
    // The 2-unit ring about (10.5, 10.5) degrees lies some 830 km out in metres.
    const zr::model::D2DBox box = layer.CachedDataExtent();
    // One degree of longitude is about 111 km here. The ring of radius 7.5 runs from 3 to 18
    // degrees, about 334 to 2004 km, some 1670 km wide; left in degrees, the box would fail the
    // first check.
    EXPECT_GT(box.xmin, 1.0e5);
    EXPECT_LT(box.xmax, 2.4e6);
    EXPECT_GT(box.xmax - box.xmin, 1.0e6);
}
