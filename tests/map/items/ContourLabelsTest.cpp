#include "map/items/CContour.h"
#include "map/items/ContourLabels.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"
#include "ContourTestGrids.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace zr::items;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A page of `scale` map units per page centimetre.
struct LabelPage : zr::model::ZrBase {
    explicit LabelPage(double scale)
    {
        m_scaleX = m_scaleY = scale;
        SetPageRect(zr::model::D2DBox(0, 30, 0, 30));
        SetMapDataRect(zr::model::D2DBox(0, 30 * scale, 0, 30 * scale));
        GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
    }
};

// A contour layer on a page of 100 map units per centimetre that labels
// every line with one decimal in the given style: 1 mm characters are 7
// wide, ten page centimetres 1000 long.
struct LabelledLayer {
    LabelPage page{100.0};
    CContour layer;
    explicit LabelledLayer(int labelType)
    {
        layer.SetOwner(&page);
        layer.LevelMethod = 1;
        layer.LabelType = labelType;
        layer.LabelDecimal = 1;
    }
};

std::unique_ptr<D2CurveFeature> Curve(double value, const std::vector<D2DPoint>& points)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->value = value;
    auto part = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    curve->AddPart(std::move(part));
    return curve;
}

std::vector<D2DPoint> Vertices(const D2CurveFeature& c, int part = 0)
{
    std::vector<D2DPoint> out;
    for (int i = 0; i < c.GetPart(part)->GetCount(); ++i)
        out.push_back(*c.GetPart(part)->GetPoint(i));
    return out;
}

// A regular 360-gon of radius r about the origin, closed, counter-clockwise from (r, 0).
std::vector<D2DPoint> Circle(double r)
{
    std::vector<D2DPoint> pts;
    for (int i = 0; i <= 360; ++i)
        pts.emplace_back(r * std::cos((i % 360) * kPi / 180.0), r * std::sin((i % 360) * kPi / 180.0));
    return pts;
}

// The point at arc length d along that 360-gon.
D2DPoint OnCircle(double r, double d)
{
    const double side = 2.0 * r * std::sin(kPi / 360.0);
    const int i = int(std::floor(d / side));
    const double f = d / side - i;
    const D2DPoint a(r * std::cos(i * kPi / 180.0), r * std::sin(i * kPi / 180.0));
    const D2DPoint b(r * std::cos((i + 1) * kPi / 180.0), r * std::sin((i + 1) * kPi / 180.0));
    return D2DPoint(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
}

void ExpectNear(const D2DPoint& a, const D2DPoint& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// The labels of a layer as "text@x,y/escapement" in order.
std::vector<QString> Describe(const zr::model::CBaseGroup& g)
{
    std::vector<QString> out;
    for (int i = 0; i < g.GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = g.GetAnnote(i);
        out.push_back(QStringLiteral("%1@%2,%3/%4")
                          .arg(a->GetText())
                          .arg(a->x, 0, 'f', 6)
                          .arg(a->y, 0, 'f', 6)
                          .arg(a->font.escapement));
    }
    return out;
}

class ContourLabels : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapItemGroupTypes(); }
    void TearDown() override
    {
        SetProgressHooks({});
        zr::model::CBaseGroup::WaitForClearing();
    }
    zrtest::ScratchDir dir;
};

} // namespace

TEST_F(ContourLabels, WalksAlongOpenAndClosedLines)
{
    D2Polyline open;
    for (D2DPoint p : {D2DPoint(0, 0), D2DPoint(10, 0), D2DPoint(10, 10)})
        open.AddPoint(p.x, p.y);
    D2Polyline ring;
    for (D2DPoint p : {D2DPoint(0, 0), D2DPoint(10, 0), D2DPoint(10, 10), D2DPoint(0, 10), D2DPoint(0, 0)})
        ring.AddPoint(p.x, p.y);
    struct Case {
        const D2Polyline* line;
        double distance;
        bool ok;
        D2DPoint at;
        int index;
    } cases[] = {
        {&open, 0.0, true, {5, 0}, 0},   // the start itself, with its segment's first vertex
        {&open, 3.0, true, {8, 0}, 1},
        {&open, 5.0, true, {10, 0}, 1},  // reaching a vertex ends on the leg that reaches it
        {&open, 7.0, true, {10, 2}, 2},
        {&open, 15.0, true, {10, 10}, 2},
        {&open, 16.0, false, {}, 0},     // past the end of an open line
        {&open, -5.0, true, {0, 0}, 0},
        {&open, -6.0, false, {}, 0},
        {&ring, 34.0, true, {0, 1}, 4},
        {&ring, 36.0, false, {}, 0},     // would pass the start segment's first vertex again
        {&ring, -6.0, true, {0, 1}, 3},  // backward round the closing vertex
        {&ring, -24.0, true, {9, 10}, 2},
        {&ring, -26.0, false, {}, 0},    // would come back to the start segment's end vertex
    };
    for (const Case& c : cases) {
        D2DPoint at(-1, -1);
        int index = -7;
        const bool ok = WalkAlongPolyline(*c.line, D2DPoint(5, 0), 1, c.distance, at, index);
        EXPECT_EQ(ok, c.ok) << c.distance;
        if (ok && c.ok) {
            ExpectNear(at, c.at, 1e-12);
            EXPECT_EQ(index, c.index) << c.distance;
        }
    }
}

TEST_F(ContourLabels, ACircleIsLabelledWithGapsThatMatchItsLabels)
{
    LabelledLayer labelled(2);
    CContour& layer = labelled.layer;
    const double r = 1000.0;
    layer.AddCurve(Curve(5.0, Circle(r)));
    ASSERT_TRUE(layer.PlaceLabels());

    // "5.0" is 21 long; the first label 250 from the start, then every 1000:
    // at 250, 1250, ..., 5250. The mark at 6250 finds no straight run of 21
    // before the ring's last segment and is dropped.
    const double len = 21.0;
    ASSERT_EQ(layer.GetAnnoteCount(), 6);
    ASSERT_EQ(layer.GetCurveCount(), 7);
    for (int k = 0; k < 6; ++k) {
        const double start = 250.0 + 1000.0 * k;
        const D2DPoint g0 = OnCircle(r, start);
        const D2DPoint g1 = OnCircle(r, start + len);
        // The piece before label k ends at its gap's start ...
        const std::vector<D2DPoint> before = Vertices(*layer.GetCurve(1 + k));
        ExpectNear(before.back(), g0);
        // ... the next stretch begins at its gap's end ...
        const std::vector<D2DPoint> after = Vertices(*layer.GetCurve(k < 5 ? 2 + k : 0));
        ExpectNear(after.front(), g1);
        // ... and the label sits in the middle of the gap along its chord.
        const D2AnnoteFeature* a = layer.GetAnnote(k);
        EXPECT_EQ(a->GetText(), QStringLiteral("5.0"));
        ExpectNear(D2DPoint(a->x, a->y), D2DPoint((g0.x + g1.x) / 2, (g0.y + g1.y) / 2));
        const double chord = std::atan2(g1.y - g0.y, g1.x - g0.x) * 180.0 / kPi;
        EXPECT_EQ(a->font.escapement, int((chord < 0 ? chord + 360.0 : chord) * 10.0));
        EXPECT_EQ(a->anchor, 8);
        EXPECT_DOUBLE_EQ(a->size, 1.0);
    }
    // The pieces and the remaining stretch keep the line's level and look.
    for (int i = 0; i < layer.GetCurveCount(); ++i)
        EXPECT_EQ(layer.GetCurve(i)->value, 5.0);
    // The original curve keeps the stretch after the last label up to the ring's end.
    ExpectNear(Vertices(*layer.GetCurve(0)).back(), D2DPoint(r, 0), 1e-9);
}

TEST_F(ContourLabels, UpOnMapTurnsALabelOnARightToLeftLine)
{
    LabelledLayer labelled(1);
    CContour& layer = labelled.layer;
    layer.LabelFont = QStringLiteral("Serif");
    layer.LabelBold = true;
    layer.LabelColor = 0x0000FF;
    layer.AddCurve(Curve(5.0, {{3000, 0}, {2000, 0}, {1000, 0}, {0, 0}}));
    ASSERT_TRUE(layer.PlaceLabels());
    // Labels at 250 and 1250 along the line; the third mark falls on the last segment.
    const std::vector<QString> expected = {
        QStringLiteral("0@2746.500000,0.000000/0"), QStringLiteral(".@2739.500000,0.000000/0"),
        QStringLiteral("5@2732.500000,0.000000/0"), QStringLiteral("0@1746.500000,0.000000/0"),
        QStringLiteral(".@1739.500000,0.000000/0"), QStringLiteral("5@1732.500000,0.000000/0"),
    };
    EXPECT_EQ(Describe(layer), expected);
    const D2AnnoteFeature* a = layer.GetAnnote(0);
    EXPECT_EQ(a->GetFaceName(), QStringLiteral("Serif"));
    EXPECT_EQ(a->font.weight, 700);
    EXPECT_EQ(a->color, 0x0000FF);
    ASSERT_EQ(layer.GetCurveCount(), 3);
    struct Piece {
        int curve;
        std::vector<D2DPoint> points;
    } pieces[] = {
        {1, {{3000, 0}, {2750, 0}}},
        {2, {{2729, 0}, {2000, 0}, {1750, 0}}},
        {0, {{1729, 0}, {1000, 0}, {0, 0}}},
    };
    for (const Piece& p : pieces) {
        const std::vector<D2DPoint> got = Vertices(*layer.GetCurve(p.curve));
        ASSERT_EQ(got.size(), p.points.size()) << p.curve;
        for (size_t i = 0; i < got.size(); ++i)
            ExpectNear(got[i], p.points[i], 1e-9);
    }
}

TEST_F(ContourLabels, SegmentsLongerThanTheSpacingKeepTheLabelsOnTheLine)
{
    LabelledLayer labelled(2);
    CContour& layer = labelled.layer;
    layer.AddCurve(Curve(5.0, {{0, 0}, {100000, 0}, {100000, 100000}, {100000, 200000}}));
    ASSERT_TRUE(layer.PlaceLabels());
    EXPECT_EQ(layer.GetAnnoteCount(), 2);
    const auto onLine = [](double x, double y) {
        return (y == 0.0 && x >= 0.0 && x <= 100000.0) || (std::fabs(x - 100000.0) < 1e-9 && y >= 0.0 && y <= 200000.0);
    };
    for (int i = 0; i < layer.GetAnnoteCount(); ++i)
        EXPECT_TRUE(onLine(layer.GetAnnote(i)->x, layer.GetAnnote(i)->y)) << i;
    for (int c = 0; c < layer.GetCurveCount(); ++c)
        for (const D2DPoint& p : Vertices(*layer.GetCurve(c)))
            EXPECT_TRUE(onLine(p.x, p.y)) << p.x << " " << p.y;
}

TEST_F(ContourLabels, LevelSettingsChooseTheLabelledLines)
{
    LabelPage page(100.0);
    const std::vector<D2DPoint> line = {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
    struct Case {
        int method;
        int major;
        bool majorLabel;
        bool minorLabel;
        std::vector<double> labelled; // of levels 0, 2, 4, 6
    } cases[] = {
        {0, 2, true, false, {0, 4}},
        {0, 2, false, true, {2, 6}},
        {0, 0, true, false, {0, 2, 4, 6}},   // no major spacing: every level is major
        {1, 2, false, false, {0, 2, 4, 6}},  // method 1 labels every line
        {2, 0, false, false, {2}},           // the custom level's own flag
    };
    for (const Case& c : cases) {
        CContour layer;
        layer.SetOwner(&page);
        layer.LevelMethod = c.method;
        layer.MinimumLevel = 0;
        layer.ContourInterval = 2;
        layer.MajorContours = c.major;
        layer.MajorLabel = c.majorLabel;
        layer.MinorLabel = c.minorLabel;
        layer.LevelValues = {0, 2, 4};
        layer.LevelLabels = {false, true, false};
        for (double z : {0.0, 2.0, 4.0, 6.0}) {
            std::vector<D2DPoint> shifted = line;
            for (D2DPoint& p : shifted)
                p.y += z * 1000.0;
            layer.AddCurve(Curve(z, shifted));
        }
        ASSERT_TRUE(layer.PlaceLabels());
        std::vector<double> got;
        for (int i = 0; i < layer.GetAnnoteCount(); ++i) {
            const double z = layer.GetAnnote(i)->y / 1000.0;
            if (got.empty() || got.back() != z)
                got.push_back(z);
        }
        EXPECT_EQ(got, c.labelled) << c.method << " " << c.major;
    }
}

TEST_F(ContourLabels, TheGridLookupAnswersAsTheLinearScan)
{
    // Crowded wavy lines, so that most candidates meet earlier labels.
    class Vectors final : public ContourLabelTarget {
    public:
        std::vector<std::unique_ptr<D2CurveFeature>> curves;
        std::vector<std::unique_ptr<D2AnnoteFeature>> annotes;
        int CurveCount() const override { return int(curves.size()); }
        D2CurveFeature* Curve(int i) const override { return curves[size_t(i)].get(); }
        void AddCurve(std::unique_ptr<D2CurveFeature> c) override { curves.push_back(std::move(c)); }
        int AnnoteCount() const override { return int(annotes.size()); }
        const D2AnnoteFeature* Annote(int i) const override { return annotes[size_t(i)].get(); }
        void AddAnnote(std::unique_ptr<D2AnnoteFeature> a) override { annotes.push_back(std::move(a)); }
    };
    CContour settings;
    settings.LevelMethod = 1;
    settings.LabelType = 0;
    auto fill = [](Vectors& v) {
        for (int k = 0; k < 60; ++k) {
            std::vector<D2DPoint> pts;
            for (int i = 0; i <= 400; ++i)
                pts.emplace_back(i * 25.0, k * 30.0 + 40.0 * std::sin(i * 0.05 + k));
            v.AddCurve(Curve(k * 1.5, pts));
        }
    };
    Vectors grid, scan;
    fill(grid);
    fill(scan);
    ASSERT_TRUE(PlaceContourLabels(settings, grid, 100.0, LabelLookup::Grid));
    ASSERT_TRUE(PlaceContourLabels(settings, scan, 100.0, LabelLookup::Scan));
    ASSERT_GT(grid.annotes.size(), 100u);
    ASSERT_EQ(grid.annotes.size(), scan.annotes.size());
    for (size_t i = 0; i < grid.annotes.size(); ++i) {
        EXPECT_EQ(grid.annotes[i]->x, scan.annotes[i]->x);
        EXPECT_EQ(grid.annotes[i]->y, scan.annotes[i]->y);
        EXPECT_EQ(grid.annotes[i]->GetText(), scan.annotes[i]->GetText());
    }
    ASSERT_EQ(grid.curves.size(), scan.curves.size());
    // Without the lookup more places are free: the collisions really steered it.
    Vectors free;
    fill(free);
    ASSERT_TRUE(PlaceContourLabels(settings, free, 100.0, LabelLookup::Free));
    EXPECT_GT(free.annotes.size(), grid.annotes.size());
}

TEST_F(ContourLabels, LabelSpaceTwoLabelsEveryThirdLevelWhereAGuideCrosses)
{
    LabelledLayer labelled(1);
    CContour& layer = labelled.layer;
    for (int z = 10; z <= 70; z += 10)
        layer.AddCurve(Curve(z, {{z * 10.0, -1000}, {z * 10.0, -500}, {z * 10.0, 500}, {z * 10.0, 1000}}));
    layer.SaveLabelCurves();
    zr::model::CBaseGroup guides;
    guides.AddCurve(Curve(0, {{0, 0}, {1000, 0}}));
    layer.EditLabels(&guides, 2, 2.0, 0, [] { return true; });

    // 2 mm labels: characters 10 wide; the lines run up, the guide to the
    // right, so the text is reversed and turned to read downward.
    const std::vector<QString> expected = {
        QStringLiteral("0@100.000000,-5.000000/2700"), QStringLiteral("1@100.000000,5.000000/2700"),
        QStringLiteral("0@400.000000,-5.000000/2700"), QStringLiteral("4@400.000000,5.000000/2700"),
        QStringLiteral("0@700.000000,-5.000000/2700"), QStringLiteral("7@700.000000,5.000000/2700"),
    };
    EXPECT_EQ(Describe(layer), expected);
    ASSERT_EQ(layer.GetCurveCount(), 10);
    // The 10 line ends at its gap's start; its new piece begins at the gap's end.
    const std::vector<D2DPoint> cut = Vertices(*layer.GetCurve(0));
    ASSERT_EQ(cut.size(), 3u);
    ExpectNear(cut[2], D2DPoint(100, -13), 1e-9);
    const std::vector<D2DPoint> piece = Vertices(*layer.GetCurve(7));
    ASSERT_EQ(piece.size(), 3u);
    ExpectNear(piece[0], D2DPoint(100, 13), 1e-9);
    EXPECT_EQ(layer.GetCurve(7)->value, 10.0);
    // Untouched lines keep their four vertices.
    EXPECT_EQ(layer.GetCurve(1)->GetVertexCount(), 4);

    // Again with Yes: the first run's labels and cuts are gone first.
    layer.EditLabels(&guides, 0, 2.0, 0, [] { return true; });
    EXPECT_EQ(layer.GetAnnoteCount(), 14);
    EXPECT_EQ(layer.GetCurveCount(), 14);
    // With No, the labels go on top of the earlier ones.
    bool asked = false;
    zr::model::CBaseGroup higher;
    higher.AddCurve(Curve(0, {{0, 300}, {1000, 300}}));
    layer.EditLabels(&higher, 0, 2.0, 0, [&] { asked = true; return false; });
    EXPECT_TRUE(asked);
    EXPECT_GT(layer.GetAnnoteCount(), 14);
    // No line layer: nothing happens.
    const int before = layer.GetAnnoteCount();
    layer.EditLabels(nullptr, 0, 2.0, 0, [] { return true; });
    EXPECT_EQ(layer.GetAnnoteCount(), before);
    layer.ClearLabels();
    EXPECT_EQ(layer.GetAnnoteCount(), 0);
}

TEST_F(ContourLabels, ACrossingNearALineEndGetsOneWholeLabelAndNoCut)
{
    LabelledLayer labelled(1);
    CContour& layer = labelled.layer;
    layer.AddCurve(Curve(25, {{100, -3}, {100, 500}}));
    zr::model::CBaseGroup guides;
    guides.AddCurve(Curve(0, {{1000, 0}, {0, 0}}));
    layer.EditLabels(&guides, 0, 2.0, 1, {});
    ASSERT_EQ(layer.GetAnnoteCount(), 1);
    const D2AnnoteFeature* a = layer.GetAnnote(0);
    EXPECT_EQ(a->GetText(), QStringLiteral("25.0"));
    ExpectNear(D2DPoint(a->x, a->y), D2DPoint(100, 0), 1e-9);
    // The line runs up (90), the guide to the left (180): accepted as it is.
    EXPECT_EQ(a->font.escapement, 900);
    EXPECT_EQ(layer.GetCurveCount(), 1);
    EXPECT_EQ(layer.GetCurve(0)->GetVertexCount(), 2);
}

namespace {

QString WriteCone(const zrtest::ScratchDir& dir)
{
    const QString path = dir.File(QStringLiteral("cone.grd"));
    EXPECT_TRUE(contourtest::WriteConeGrid(path, 100.0));
    return path;
}

void ConeSettings(CContour& c, const QString& grid)
{
    c.GridName = grid;
    c.LevelMethod = 0;
    c.MinimumLevel = 0.0;
    c.ContourInterval = 2.0;
    c.MajorContours = 2;
    c.MajorLabel = true;
    c.MinorLabel = false;
    c.LabelType = 3;
}

} // namespace

TEST_F(ContourLabels, ABuildLabelsItsNewLinesAndKeepsThemAsTracedForUndo)
{
    LabelPage page(10.0);
    CContour layer;
    layer.SetOwner(&page);
    ConeSettings(layer, WriteCone(dir));
    ASSERT_TRUE(layer.BuildContour());
    ASSERT_GT(layer.GetAnnoteCount(), 0);
    // Major rings are 0, 4, 8: only 4.0 and 8.0 exist on the cone.
    for (int i = 0; i < layer.GetAnnoteCount(); ++i) {
        const QString t = layer.GetAnnote(i)->GetText();
        EXPECT_TRUE(t == QStringLiteral("4.0") || t == QStringLiteral("8.0")) << t.toStdString();
    }
    // The lines as traced: one ring per level 2, 4, 6, 8; the layer holds more pieces.
    EXPECT_EQ(layer.LabelCurves.size(), 4u);
    EXPECT_GT(layer.GetCurveCount(), 4);
}

TEST_F(ContourLabels, ACancelWhileLabellingKeepsTheOldLayer)
{
    LabelPage page(10.0);
    CContour layer;
    layer.SetOwner(&page);
    ConeSettings(layer, WriteCone(dir));
    layer.MajorLabel = false;
    ASSERT_TRUE(layer.BuildContour());
    const int curves = layer.GetCurveCount();
    ASSERT_EQ(layer.GetAnnoteCount(), 0);
    const D2CurveFeature* first = layer.GetCurve(0);

    QString title;
    ProgressHooks hooks;
    hooks.setTitle = [&](const QString& t) { title = t; };
    hooks.step = [&](int, int) { return title != QStringLiteral("Contour Drawing..."); };
    SetProgressHooks(hooks);
    layer.MajorLabel = true;
    EXPECT_FALSE(layer.BuildContour());
    EXPECT_EQ(title, QStringLiteral("Contour Drawing..."));
    EXPECT_EQ(layer.GetCurveCount(), curves);
    EXPECT_EQ(layer.GetCurve(0), first);
    EXPECT_EQ(layer.GetAnnoteCount(), 0);
    EXPECT_EQ(layer.LabelCurves.size(), size_t(curves));

    // A grid that cannot be read keeps the layer too.
    SetProgressHooks({});
    layer.GridName = dir.File(QStringLiteral("missing.grd"));
    EXPECT_FALSE(layer.BuildContour());
    EXPECT_EQ(layer.GetCurve(0), first);
}
