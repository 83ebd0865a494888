// The map group: feature containers, copying and clearing, the group record,
// drawing with culling and mask clip, picking, moving, scaling and snapping.
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrLayerTree.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zr::model;

// Named, not anonymous: the test files are compiled together in one unit.
namespace group_test {

namespace {

// The bytes run blue, green, red from the high end, so 0x0000FF is full red and 0xFF0000 full
// blue. The pixel checks look for red fills, while curves get blue.
constexpr std::int32_t kRed = 0x0000FF; // 0x00BBGGRR
constexpr std::int32_t kBlue = 0xFF0000;

// Copies the coordinates into a new polyline that the caller owns. The first point is not repeated
// at the end, so a ring built from this is open and its closing edge is implied.
std::unique_ptr<D2Polyline> Line(const std::vector<D2DPoint>& pts)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : pts)
        line->AddPoint(p.x, p.y);
    return line;
}

// The default code 2 leaves halfSize alone when a group takes the point. A code such as -3 makes
// the group work out halfSize from size instead, which would widen the point's box.
std::unique_ptr<D2PointFeature> MakePoint(double x, double y, int code = 2, float size = 5.0f)
{
    auto p = std::make_unique<D2PointFeature>();
    p->SetPoint(x, y);
    p->symbolCode = code;
    p->size = size;
    return p;
}

// One part per curve. Tests that need several parts call AddPart on the result before they give it
// to a group.
std::unique_ptr<D2CurveFeature> MakeCurve(const std::vector<D2DPoint>& pts, double width = 0.05)
{
    auto c = std::make_unique<D2CurveFeature>();
    c->AddPart(Line(pts));
    c->lineWidth = width;
    c->color = kBlue;
    return c;
}

// Takes two opposite corners as x0, y0, x1, y1. D2DBox takes xmin, xmax, ymin, ymax, so the same
// four numbers mean another rectangle there: MakePolygon(-5, 0, 0, 1) spans x -5..0 and y 0..1.
std::unique_ptr<D2PolygonFeature> MakePolygon(double x0, double y0, double x1, double y1,
                                              std::int32_t fill = kRed)
{
    auto p = std::make_unique<D2PolygonFeature>();
    p->AddPart(Line({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
    p->fillColor = fill;
    // With no outline colour, the pixel checks deal with the fill alone.
    p->lineColor = kNoColor;
    return p;
}

// Sets the anchor, text and size but no bounding box. The cached box of a fresh annotation is
// therefore empty, which the culling test by anchor depends on.
std::unique_ptr<D2AnnoteFeature> MakeAnnote(double x, double y, const QString& text, double size = 2.5)
{
    auto a = std::make_unique<D2AnnoteFeature>();
    a->x = x;
    a->y = y;
    a->SetText(text);
    a->size = size;
    return a;
}

// The inner block destroys the archive before the buffer is read, so anything the archive writes
// on its way out is part of the returned bytes.
QByteArray Store(CBaseGroup& group)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        group.Serialize(ar);
    }
    return buffer.data();
}

// Exceptions from Serialize pass straight to the caller. In that case left is not written, which
// is why callers start it at -1: a later 0 proves that the load finished and used up all the
// bytes.
void Load(CBaseGroup& group, const QByteArray& bytes, qint64* left = nullptr)
{
    // QBuffer needs a byte array it may modify, and it keeps a pointer to it. The copy is declared
    // first so that it outlives both the buffer and the archive.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    group.Serialize(ar);
    if (left)
        *left = ar.BytesLeft();
}

// Writes hand-made records field by field.
struct Writer {
    // Declared before ar because members are destroyed in reverse order: the archive has to go
    // while the buffer it writes to still exists.
    QBuffer buffer;
    std::unique_ptr<CArchive> ar;
    Writer()
    {
        buffer.open(QIODevice::WriteOnly);
        ar = std::make_unique<CArchive>(&buffer, CArchive::store);
    }
    // The argument's type decides how many bytes are written, so callers spell out std::int32_t,
    // std::uint8_t or a float suffix. A bare literal of another type would shift every field
    // behind it.
    template <class T>
    Writer& operator<<(const T& v)
    {
        *ar << v;
        return *this;
    }
    // Writes in argument order, which is the order of D2DBox: xmin, xmax, ymin, ymax.
    Writer& Box(double a, double b, double c, double d) { return *this << a << b << c << d; }
    // Ends the record. It destroys the archive, so nothing may be written through this Writer
    // afterwards: operator<< would follow a null pointer.
    QByteArray Bytes()
    {
        ar.reset();
        return buffer.data();
    }
};

// The record of a group without features, up to and including the mask flag.
void WriteHead(Writer& w, const QString& tag, bool withOpacity, std::uint8_t opacity, std::int32_t maskFlag)
{
    w << tag << QStringLiteral("Layer");
    // The page extent. The other box, further down, is the cached data extent; their numbers
    // differ so that a mix-up of the two shows.
    w.Box(1, 2, 3, 4);
    // Coordinate kind 16, view name, view id 7 and draw order 3, the values that the tests of
    // older versions read back.
    w << std::int32_t(16) << QStringLiteral("View") << std::int32_t(7) << std::int32_t(3);
    // Records tagged 2.0.2 and 2.0.3 have this byte, those tagged 1.0.0 and 2.0.1 do not. One byte
    // too many or too few here would misplace all that follows.
    if (withOpacity)
        w << opacity;
    w.Box(5, 6, 7, 8);
    // In a 2.0.3 record the value 1 announces a mask record right after this field. The older
    // versions carry the flag but no mask behind it.
    w << maskFlag;
}

void WriteEmptyTail(Writer& w)
{
    // The four feature counts, points first. With all of them zero, no feature records follow.
    w << std::int32_t(0) << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
    // The flags in order: visible off, editable on, movable on. One differs from the other two, so
    // a swap of visible with either of them is noticed.
    w << std::uint8_t(0) << std::uint8_t(1) << std::uint8_t(1);
}

// Looks at features and mask but not at the name, flags or opacity. Tests that care about those
// check them separately.
bool IsEmptyGroup(const CBaseGroup& g)
{
    return g.GetPointCount() == 0 && g.GetCurveCount() == 0 && g.GetPolygonCount() == 0 && g.GetAnnoteCount() == 0
           && g.GetMask() == nullptr;
}

// Records every step; answers "cancelled" from the step numbered cancelAt on.
class RecordingSink : public ProgressSink {
public:
    void Begin(int) override {}
    // Records the step first and then decides, so cancelAt is a zero-based index into steps. With
    // cancelAt = 1 the first call sees size 1, which is not above 1, and goes on; the second sees
    // size 2 and cancels. Once set, cancelled stays set, so every later step on the same sink is
    // refused too.
    bool Step(qint64 step, qint64 total) override
    {
        steps.push_back(step);
        lastTotal = total;
        if (cancelAt >= 0 && static_cast<int>(steps.size()) > cancelAt)
            cancelled = true;
        return !cancelled;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override { ++ends; }
    void SetTitle(const QString& t) override { title = t; }

    std::vector<qint64> steps;
    qint64 lastTotal = -1;
    int cancelAt = -1;
    bool cancelled = false;
    int ends = 0;
    QString title;
};

// Installs a sink for the length of a scope. It must be declared after the sink it points to, so
// that the global pointer is cleared before the sink dies. It resets to null and does not bring
// back a sink installed earlier.
class ScopedSink {
public:
    explicit ScopedSink(ProgressSink* sink) { SetGlobalProgressSink(sink); }
    ~ScopedSink() { SetGlobalProgressSink(nullptr); }
};

// A 100 x 100 pixel view in which map (x, y) lands on device (x, 100 - y) and
// page centimetre (x, y) on device (10 x, 10 y).
struct View {
    // Declared before the painter, so the painter is destroyed first and does not outlive the
    // image it draws on.
    QImage image{100, 100, QImage::Format_ARGB32};
    QPainter painter;
    MapDrawContext ctx;
    // Map y grows upwards and page y downwards, and both rectangles cover the same 100 pixels. Map
    // (20, 20) is therefore device (20, 80), which is page (2, 8).
    D2DBox mapRect{0, 100, 0, 100};
    D2DBox pageRect{0, 10, 0, 10};
    double scaleX = 10.0, scaleY = 10.0;

    // The context is handed addresses of this View's own members. QPainter cannot be copied, so
    // neither can a View, and those addresses stay good as long as it lives.
    View()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        ctx.AttachDC(&painter);
        // Ten pixels per centimetre make the 10 cm page rectangle exactly as wide and high as the
        // 100 pixel image.
        ctx.SetPixelsPerCm(10.0, 10.0);
        ctx.SetDeviceRect(ZrRect{0, 0, 100, 100});
        ctx.SetMapRect(&mapRect);
        ctx.SetPageRect(&pageRect);
        ctx.SetScalePointers(&scaleX, &scaleY);
    }
    // Ends painting before the image is handed out, so this must be the last drawing step of a
    // test: the painter is no longer active afterwards.
    QImage Done()
    {
        painter.end();
        return image;
    }
};

// The limits leave room for small rendering differences. A half transparent red over white, with
// green near 127, counts neither as red nor as white.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

// Covers the whole view. (Ring vertices on an axis are skipped by the polygon
// renderer, so the corners stay off x = 0 and y = 0.)
std::unique_ptr<D2PolygonFeature> MakeCoveringPolygon()
{
    return MakePolygon(-10, -10, 110, 110);
}

} // namespace

// ---- data model ---------------------------------------------------------------

TEST(BaseGroup, DefaultsAndAccessors)
{
    CBaseGroup g;
    EXPECT_EQ(g.type, 0);
    EXPECT_EQ(g.GetName(), QString());
    EXPECT_EQ(g.GetViewName(), QStringLiteral("Data"));
    EXPECT_EQ(g.GetCoordKind(), kCoordData);
    EXPECT_EQ(g.GetOpacity(), 255);
    EXPECT_TRUE(g.visible);
    EXPECT_TRUE(g.editable);
    EXPECT_FALSE(g.movable);
    EXPECT_EQ(g.drawOrder, 0);
    EXPECT_EQ(g.GetMask(), nullptr);
    EXPECT_EQ(g.GetOwner(), nullptr);
    EXPECT_TRUE(g.pageExtent.IsEmpty());
    EXPECT_TRUE(g.CachedDataExtent().IsEmpty());
    // Starts out non-empty, so the emptiness found below must come from GetDataExtent overwriting
    // it.
    D2DBox out(1, 2, 3, 4);
    EXPECT_EQ(g.GetDataExtent(&out), &out);
    EXPECT_TRUE(out.IsEmpty()) << "no features and no owner: no fallback";
    EXPECT_EQ(g.GetMapExtent(), nullptr) << "a data group off any page has no page extent";

    // Opacity is clamped, not wrapped: cut down to a byte, 300 would give 44 and -4 would give
    // 252.
    g.SetOpacity(300);
    EXPECT_EQ(g.GetOpacity(), 255);
    g.SetOpacity(-4);
    EXPECT_EQ(g.GetOpacity(), 0);
}

// For code -3 the half size is size * 0.05, so 5.0 gives 0.25 whatever halfSize held before. Codes
// 2 and 0 keep the 0.7 they came with.
TEST(BaseGroup, BuiltInSymbolsGetHalfSizeFromSize)
{
    struct Case {
        int kind;
        int code;
        float size;
        float halfBefore;
        float halfAfter;
    } cases[] = {
        {kCoordPageUnits, -3, 5.0f, 0.0f, 0.25f},
        {kCoordData, -3, 5.0f, 0.0f, 0.25f}, // no page: factor 1
        {kCoordPageUnits, 2, 5.0f, 0.7f, 0.7f},
        {kCoordData, 0, 5.0f, 0.7f, 0.7f},
    };
    for (const Case& c : cases) {
        CBaseGroup g;
        g.SetCoordKind(c.kind);
        auto p = MakePoint(0, 0, c.code, c.size);
        p->halfSize = c.halfBefore;
        g.AddPoint(std::move(p));
        // The second point goes in front of the first, so index 0 checks InsertPoint and index 1
        // checks AddPoint.
        auto q = MakePoint(0, 0, c.code, c.size);
        q->halfSize = c.halfBefore;
        g.InsertPoint(std::move(q), 0);
        EXPECT_FLOAT_EQ(g.GetPoint(0)->halfSize, c.halfAfter) << c.kind << " " << c.code;
        EXPECT_FLOAT_EQ(g.GetPoint(1)->halfSize, c.halfAfter) << c.kind << " " << c.code;
    }
}

TEST(BaseGroup, LookupInsertRemove)
{
    CBaseGroup g;
    g.AddCurve(MakeCurve({{0, 0}, {1, 1}}));
    g.AddCurve(MakeCurve({{0, 0}, {2, 2}}));
    // Adding null is ignored: the count stays at two and no empty slot appears.
    g.AddCurve(nullptr);
    D2CurveFeature* a = g.GetCurve(0);
    D2CurveFeature* b = g.GetCurve(1);
    ASSERT_EQ(g.GetCurveCount(), 2);
    EXPECT_EQ(g.GetCurve(2), nullptr);
    EXPECT_EQ(g.GetCurve(-1), nullptr);

    auto n = MakeCurve({{5, 5}, {6, 6}});
    D2CurveFeature* np = n.get();
    g.InsertCurve(std::move(n), 0);
    EXPECT_EQ(g.GetCurve(0), np);
    EXPECT_EQ(g.GetCurve(1), a);
    EXPECT_EQ(g.GetCurve(2), b);
    auto last = MakeCurve({{7, 7}, {8, 8}});
    D2CurveFeature* lp = last.get();
    // An index equal to the count is valid and appends. The curves now stand as np, a, b, lp.
    g.InsertCurve(std::move(last), 3);
    EXPECT_EQ(g.GetCurve(3), lp);
    EXPECT_EQ(g.IndexOfFeature(b), 2);

    g.AddAnnote(MakeAnnote(1, 1, "x"));
    g.AddPolygon(MakePolygon(0, 0, 1, 1));
    g.AddPoint(MakePoint(1, 1));
    D2AnnoteFeature* an = g.GetAnnote(0);
    EXPECT_EQ(g.IndexOfFeature(an), 0);
    EXPECT_EQ(g.IndexOfAnnote(an), 0);
    // A curve's address is looked up among the annotations. The search goes by identity within
    // that one kind, so it finds nothing although the group does hold the curve.
    EXPECT_EQ(g.IndexOfAnnote(a), -1);

    // A polygon of another group is neither removed nor deleted.
    CBaseGroup other;
    other.AddPolygon(MakePolygon(0, 0, 2, 2));
    D2PolygonFeature* foreign = other.GetPolygon(0);
    EXPECT_FALSE(g.RemovePolygon(foreign));
    EXPECT_EQ(g.GetPolygonCount(), 1);
    EXPECT_EQ(other.GetPolygon(0), foreign);
    EXPECT_DOUBLE_EQ(foreign->GetBoundRect()->xmax, 2.0); // still alive

    // DeleteFeature dispatches on the type: the annotation leaves only its vector.
    EXPECT_TRUE(g.DeleteFeature(an));
    // The annotation behind an has been destroyed at this point, so the pointer must not be used
    // again.
    EXPECT_EQ(g.GetAnnoteCount(), 0);
    EXPECT_EQ(g.GetCurveCount(), 4);
    EXPECT_EQ(g.GetPointCount(), 1);
    EXPECT_EQ(g.GetPolygonCount(), 1);

    // Leaves np, b, lp: the later curves move down by one, which puts b at index 1.
    EXPECT_TRUE(g.RemoveCurve(a));
    EXPECT_EQ(g.GetCurve(1), b);
    EXPECT_FALSE(g.RemoveCurve(nullptr));

    // Unlike the removing calls, this hands ownership to the caller. The feature stays alive and
    // has merely left the group, with np and lp remaining.
    std::unique_ptr<FEATURE> taken = g.TakeFeature(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(g.IndexOfFeature(b), -1);

    std::vector<std::unique_ptr<D2CurveFeature>> more;
    more.push_back(MakeCurve({{0, 0}, {1, 0}}));
    more.push_back(nullptr);
    more.push_back(MakeCurve({{0, 0}, {2, 0}}));
    D2CurveFeature* m0 = more[0].get();
    // Null entries are dropped while the order of the others is kept. Two curves remain and two of
    // the three entries count, which makes four, with the first new one at index 2.
    g.AppendCurves(std::move(more));
    EXPECT_EQ(g.GetCurveCount(), 4);
    EXPECT_EQ(g.GetCurve(2), m0);
}

// The union mixes the kinds: -5 and the lower 0 come from the polygon, 10 and 20 from the point,
// and the curve lies inside both ranges.
TEST(BaseGroup, ExtentsUnionFeatureBoxes)
{
    CBaseGroup g;
    g.AddCurve(MakeCurve({{1, 2}, {3, 4}}));
    g.AddPolygon(MakePolygon(-5, 0, 0, 1));
    g.AddPoint(MakePoint(10, 20));
    D2DBox out;
    g.GetDataExtent(&out);
    EXPECT_DOUBLE_EQ(out.xmin, -5);
    EXPECT_DOUBLE_EQ(out.xmax, 10);
    EXPECT_DOUBLE_EQ(out.ymin, 0);
    EXPECT_DOUBLE_EQ(out.ymax, 20);

    g.SetCoordKind(kCoordPageUnits);
    const D2DBox* page = g.GetMapExtent();
    ASSERT_NE(page, nullptr);
    // For a page-unit group the result is the address of the group's own pageExtent, filled by the
    // call. It shows later changes and must not be kept longer than the group.
    EXPECT_EQ(page, &g.pageExtent);
    EXPECT_DOUBLE_EQ(page->xmin, -5);
    EXPECT_DOUBLE_EQ(page->ymax, 20);
}

// The areas are +4 and -3 or the reverse, depending on the winding. A plain sum would give a
// magnitude of 1, while adding magnitudes gives 7. The curve added below contributes nothing.
TEST(BaseGroup, TotalPolygonAreaAddsMagnitudes)
{
    CBaseGroup g;
    // Opposite windings give areas of opposite sign: 2 x 2 and 3 x 1.
    auto a = std::make_unique<D2PolygonFeature>();
    a->AddPart(Line({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    auto b = std::make_unique<D2PolygonFeature>();
    b->AddPart(Line({{0, 0}, {0, 1}, {3, 1}, {3, 0}}));
    ASSERT_LT(a->GetArea() * b->GetArea(), 0.0);
    g.AddPolygon(std::move(a));
    g.AddPolygon(std::move(b));
    g.AddCurve(MakeCurve({{0, 0}, {100, 100}}));
    EXPECT_DOUBLE_EQ(g.GetTotalPolygonArea(), 7.0);
}

TEST(BaseGroup, CopyIsDeepKeepsTypeAndClearsTreeItem)
{
    auto source = std::make_unique<CBaseGroup>();
    source->type = 5;
    source->name = "Roads";
    source->SetViewName("Base Map");
    source->SetViewId(3);
    source->SetCoordKind(kCoordPageUnits);
    source->SetOpacity(90);
    source->drawOrder = 4;
    source->movable = true;
    source->visible = false;
    auto mask = std::make_unique<MaskPolygons>();
    mask->SetMode(1);
    mask->polygons.push_back({{0, 0}, {1, 0}, {1, 1}});
    source->SetMask(std::move(mask));
    source->AddPoint(MakePoint(1, 2));
    source->AddCurve(MakeCurve({{0, 0}, {1, 1}, {2, 0}}));
    source->AddPolygon(MakePolygon(0, 0, 3, 3));
    source->AddAnnote(MakeAnnote(4, 4, QStringLiteral("标注")));

    CBaseGroup target;
    target.type = 22;
    // Not the address of a real item. Copy has to reset the field without following the pointer.
    target.treeItem = reinterpret_cast<ZrTreeItem>(0x1234);
    target.AddCurve(MakeCurve({{9, 9}, {8, 8}}));
    EXPECT_EQ(target.Copy(source.get()), &target);
    // Copying a group onto itself must return before anything is cleared. Otherwise the curve,
    // point and annotation checked below would be gone.
    EXPECT_EQ(target.Copy(&target), &target);

    // The type belongs to the target and is not taken from the source, which has type 5.
    EXPECT_EQ(target.type, 22);
    EXPECT_EQ(target.treeItem, nullptr);
    EXPECT_EQ(target.name, QStringLiteral("Roads"));
    EXPECT_EQ(target.GetViewName(), QStringLiteral("Base Map"));
    EXPECT_EQ(target.GetViewId(), 3);
    EXPECT_EQ(target.GetCoordKind(), kCoordPageUnits);
    EXPECT_EQ(target.GetOpacity(), 90);
    EXPECT_EQ(target.drawOrder, 4);
    EXPECT_TRUE(target.movable);
    EXPECT_FALSE(target.visible);
    ASSERT_EQ(target.GetCurveCount(), 1) << "the target's own features are cleared";
    EXPECT_NE(target.GetCurve(0), source->GetCurve(0));
    EXPECT_EQ(target.GetCurve(0)->GetPart(0)->GetCount(), 3);
    EXPECT_EQ(target.GetAnnote(0)->GetText(), QStringLiteral("标注"));
    EXPECT_DOUBLE_EQ(target.GetPoint(0)->y, 2.0);
    ASSERT_NE(target.GetMask(), nullptr);
    EXPECT_NE(target.GetMask(), source->GetMask());

    // Destroys the source and waits for the clearing of its features. If the copy shared a mask or
    // a vertex with it, the reads below would touch freed memory.
    source.reset();
    CBaseGroup::WaitForClearing();
    ASSERT_NE(target.GetMask(), nullptr);
    EXPECT_EQ(target.GetMask()->GetMode(), 1);
    ASSERT_EQ(target.GetMask()->polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(target.GetMask()->polygons[0][1].x, 1.0);
    EXPECT_DOUBLE_EQ(target.GetCurve(0)->GetVertex(0, 1)->x, 1.0);
}

// The counts must be zero as soon as ClearFeatures returns, even if the features themselves are
// freed later. The rounds pass 200 * 50 * 4 = 40000 features through that path, plus one refilled
// curve each.
TEST(BaseGroup, ClearingEmptiesAtOnceAndSurvivesChurn)
{
    for (int round = 0; round < 200; ++round) {
        auto g = std::make_unique<CBaseGroup>();
        for (int i = 0; i < 50; ++i) {
            g->AddPoint(MakePoint(i, i));
            g->AddCurve(MakeCurve({{0, 0}, {double(i), 1}, {2, double(i)}}));
            g->AddPolygon(MakePolygon(0, 0, i + 1, i + 1));
            g->AddAnnote(MakeAnnote(i, 0, QStringLiteral("t")));
        }
        g->ClearFeatures();
        ASSERT_TRUE(g->GetPointCount() == 0 && g->GetCurveCount() == 0 && g->GetPolygonCount() == 0
                    && g->GetAnnoteCount() == 0);
        // Refill and let the destructor hand them over too.
        g->AddCurve(MakeCurve({{0, 0}, {1, 1}}));
        // Even rounds clear the refilled curve explicitly, odd rounds leave it to the destructor,
        // so both ways are exercised.
        if (round % 2 == 0)
            g->ClearCurves();
    }
    CBaseGroup::WaitForClearing();
}

// ---- on a page ----------------------------------------------------------------

TEST(BaseGroupOnPage, BuiltInSymbolSizeFollowsThePageScale)
{
    // At scale 1000 a size of 5 gives 0.25 * 1000 = 250 in map units, while a page-unit group
    // keeps 0.25.
    ZrBasemap page;
    page.SetScale(1000, 1000);
    struct Case {
        int kind;
        bool viaOwner;
        float expect;
    } cases[] = {
        {kCoordData, true, 250.0f}, {kCoordData, false, 250.0f}, {kCoordPageUnits, true, 0.25f},
    };
    for (const Case& c : cases) {
        CBaseGroup g;
        g.SetCoordKind(c.kind);
        if (c.viaOwner) {
            g.SetOwner(&page);
            g.AddPoint(MakePoint(0, 0, -3, 5.0f));
        } else {
            // The group has no owner here. The page passed along with the point supplies the scale
            // instead, and the result must be the same.
            g.AddPoint(MakePoint(0, 0, -3, 5.0f), &page);
        }
        EXPECT_FLOAT_EQ(g.GetPoint(0)->halfSize, c.expect) << c.kind << " " << c.viaOwner;
    }
}

TEST(BaseGroupOnPage, ExtentsFallBackToThePageAndMapThroughItsContext)
{
    ZrBasemap page;
    page.SetScale(10, 10);
    page.SetMapDataRect(D2DBox(0, 100, 0, 100));
    page.SetPageRect(D2DBox(0, 10, 0, 10));

    // Without features the group has nothing to measure, so its kind decides which of the page's
    // rectangles stands in: the map data one up to 100 or the page one up to 10.
    CBaseGroup empty;
    empty.SetOwner(&page);
    D2DBox out;
    empty.GetDataExtent(&out);
    EXPECT_DOUBLE_EQ(out.xmax, 100) << "no features: the page's map data rectangle";
    empty.SetCoordKind(kCoordPageUnits);
    ASSERT_NE(empty.GetMapExtent(), nullptr);
    EXPECT_DOUBLE_EQ(empty.GetMapExtent()->xmax, 10) << "no features: the page rectangle";

    CBaseGroup data;
    data.SetOwner(&page);
    data.AddCurve(MakeCurve({{10, 20}, {30, 40}}));
    const D2DBox* e = data.GetMapExtent();
    ASSERT_NE(e, nullptr);
    // The map's lower-left corner (10, 20) becomes the page extent's (xmin, ymax).
    EXPECT_DOUBLE_EQ(e->xmin, 1);
    // The y axis turns over between map and page: (100 - 20) / 10 = 8 and (100 - 40) / 10 = 6. The
    // lower map edge thus gives the larger page value. In x it is a plain division, 10 to 1 and 30
    // to 3.
    EXPECT_DOUBLE_EQ(e->ymax, 8);
    EXPECT_DOUBLE_EQ(e->xmax, 3);
    EXPECT_DOUBLE_EQ(e->ymin, 6);
}

TEST(BaseGroupOnPage, LoadingShowsTheStoredVisibilityInTheTree)
{
    CBaseGroup stored;
    stored.name = "Wells";
    stored.visible = false;
    const QByteArray bytes = Store(stored);

    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    auto fresh = std::make_unique<CBaseGroup>();
    fresh->name = "Wells";
    CBaseGroup* g = page.AddGroup(std::move(fresh));
    ASSERT_NE(g->treeItem, nullptr);
    // Ticked on purpose after the group was added, so the cleared tick found below can only come
    // from the load.
    tree.SetCheck(g->treeItem, true);
    Load(*g, bytes);
    EXPECT_FALSE(g->visible);
    EXPECT_FALSE(tree.GetCheck(g->treeItem));
}

// ---- archive ------------------------------------------------------------------

TEST(BaseGroupArchive, EmptyGroupWritesTheFieldsInOrder)
{
    // Nearly every field gets a value of its own, so two fields written in the wrong order change
    // the bytes. The expected record is built by hand and does not depend on the group's own
    // writer.
    CBaseGroup g;
    g.name = "Layer";
    g.pageExtent = D2DBox(1, 2, 3, 4);
    g.SetCoordKind(16);
    g.SetViewName("View");
    g.SetViewId(7);
    g.drawOrder = 3;
    g.SetOpacity(200);
    g.SetDataExtent(D2DBox(5, 6, 7, 8));
    g.visible = false;
    g.movable = true;

    Writer w;
    WriteHead(w, QStringLiteral("BaseGroup_2.0.3"), true, 200, 0);
    WriteEmptyTail(w);
    EXPECT_EQ(Store(g), w.Bytes());
}

TEST(BaseGroupArchive, RoundTripIsByteForByte)
{
    CBaseGroup g;
    g.name = QStringLiteral("等值线");
    g.SetOpacity(128);
    g.movable = true;
    auto mask = std::make_unique<MaskPolygons>();
    mask->SetMode(0);
    mask->polygons.push_back({{0, 0}, {10, 0}, {10, 10}});
    mask->polygons.push_back({{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    g.SetMask(std::move(mask));
    g.AddPoint(MakePoint(1, 2, -4));
    g.AddPoint(MakePoint(3, 4, 7));
    g.AddCurve(MakeCurve({{0, 0}, {1, 1}, {2, 0}}));
    // One curve with two parts beside one with a single part, so a part count read wrongly would
    // throw off everything stored behind it.
    auto two = MakeCurve({{5, 5}, {6, 6}});
    two->AddPart(Line({{7, 7}, {8, 9}, {10, 11}}));
    g.AddCurve(std::move(two));
    g.AddPolygon(MakePolygon(0, 0, 4, 4));
    g.AddAnnote(MakeAnnote(2, 2, QStringLiteral("Label")));
    g.GetDataExtent(&g.pageExtent);

    const QByteArray first = Store(g);
    CBaseGroup back;
    qint64 left = -1;
    Load(back, first, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back.name, g.name);
    EXPECT_EQ(back.GetOpacity(), 128);
    EXPECT_TRUE(back.movable);
    ASSERT_NE(back.GetMask(), nullptr);
    EXPECT_EQ(back.GetMask()->polygons.size(), 2u);
    EXPECT_EQ(back.GetPointCount(), 2);
    EXPECT_EQ(back.GetCurveCount(), 2);
    EXPECT_EQ(back.GetCurve(1)->GetPartCount(), 2);
    EXPECT_EQ(back.GetPolygonCount(), 1);
    EXPECT_EQ(back.GetAnnote(0)->GetText(), QStringLiteral("Label"));
    // Storing the loaded group again compares every stored field at once, including those not
    // checked one by one above.
    EXPECT_EQ(Store(back), first);
}

TEST(BaseGroupArchive, OlderVersionsSkipOpacityAndMask)
{
    struct Case {
        const char* tag;
        bool withOpacity;
        int expectOpacity;
    } cases[] = {
        {"BaseGroup_2.0.1", false, 255},
        {"BaseGroup_2.0.2", true, 77},
        {"basegroup_2.0.2", true, 77}, // the name is compared without case
    };
    for (const Case& c : cases) {
        Writer w;
        // Mask flag 1, but these versions never carry a mask record.
        WriteHead(w, QString::fromLatin1(c.tag), c.withOpacity, 77, 1);
        WriteEmptyTail(w);
        // A fresh group has opacity 255, and that must survive a 2.0.1 record, which has no
        // opacity byte. Bytes left over would mean that a field was skipped or misread.
        CBaseGroup g;
        qint64 left = -1;
        ASSERT_NO_THROW(Load(g, w.Bytes(), &left)) << c.tag;
        EXPECT_EQ(left, 0) << c.tag;
        EXPECT_EQ(g.GetOpacity(), c.expectOpacity) << c.tag;
        EXPECT_EQ(g.GetMask(), nullptr) << c.tag;
        EXPECT_EQ(g.name, QStringLiteral("Layer"));
        EXPECT_EQ(g.GetCoordKind(), 16);
        EXPECT_EQ(g.GetViewName(), QStringLiteral("View"));
        EXPECT_EQ(g.GetViewId(), 7);
        EXPECT_EQ(g.drawOrder, 3);
        EXPECT_DOUBLE_EQ(g.CachedDataExtent().ymax, 8);
        EXPECT_DOUBLE_EQ(g.pageExtent.xmax, 2);
        EXPECT_FALSE(g.visible);
        EXPECT_TRUE(g.editable);
        EXPECT_TRUE(g.movable);
    }
}

TEST(BaseGroupArchive, TheTagVersionSelectsTheFeatureLayout)
{
    // A 1.x group: its point is in the legacy layout, which has no base part.
    Writer w;
    WriteHead(w, QStringLiteral("BaseGroup_1.0.0"), false, 0, 0);
    w << std::int32_t(1);                                  // one point
    w << std::int32_t(kFeaturePoint) << 12.5 << -3.0;      // type, x, y
    w << std::int32_t(0) << std::uint8_t(1);               // 4 bytes unused, page units
    w.Box(12, 13, -4, -2);
    w << std::int32_t(-2) << 4.0f << 0.2f << 1.0f << 0.0f; // code, size, half size, scale, angle
    // The line colour comes before the fill colour. They differ, so the checks below notice an
    // exchange.
    w << std::uint8_t(0) << std::int32_t(0x00FF00) << std::int32_t(0x0000FF) << 0.3f;
    // The counts of the other three kinds, all zero, followed by the visible, editable and movable
    // flags.
    w << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
    w << std::uint8_t(1) << std::uint8_t(1) << std::uint8_t(0);
    CBaseGroup g;
    qint64 left = -1;
    Load(g, w.Bytes(), &left);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(g.GetPointCount(), 1);
    const D2PointFeature* p = g.GetPoint(0);
    EXPECT_DOUBLE_EQ(p->x, 12.5);
    EXPECT_DOUBLE_EQ(p->y, -3.0);
    EXPECT_EQ(p->symbolCode, -2);
    EXPECT_EQ(p->lineColor, 0x00FF00);
    EXPECT_EQ(p->fillColor, 0x0000FF);
    EXPECT_EQ(g.GetOpacity(), 255);
}

// The tags are one step newer, a longer name, another name and a newer main version. The record
// behind each tag is otherwise well formed, so a failure can only be due to the tag.
TEST(BaseGroupArchive, ForeignOrNewerTagsFailBeforeReading)
{
    for (const char* tag : {"BaseGroup_2.0.4", "BaseGroupX_2.0.3", "MapGroup_2.0.3", "BaseGroup_3.0.0"}) {
        Writer w;
        WriteHead(w, QString::fromLatin1(tag), true, 1, 0);
        WriteEmptyTail(w);
        CBaseGroup g;
        try {
            Load(g, w.Bytes());
            ADD_FAILURE() << tag << " loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << tag;
        }
        // The name is the first field after the tag and the record holds opacity 1. Finding both
        // at their defaults shows that nothing of the record reached the group.
        EXPECT_EQ(g.name, QString()) << tag;
        EXPECT_EQ(g.GetOpacity(), 255) << tag;
    }
}

TEST(BaseGroupArchive, EveryTruncationThrowsAndLeavesTheGroupAsItWas)
{
    CBaseGroup g;
    g.name = "Full";
    auto mask = std::make_unique<MaskPolygons>();
    mask->polygons.push_back({{0, 0}, {1, 0}, {1, 1}});
    g.SetMask(std::move(mask));
    g.AddPoint(MakePoint(1, 2));
    g.AddCurve(MakeCurve({{0, 0}, {1, 1}}));
    g.AddPolygon(MakePolygon(0, 0, 1, 1));
    g.AddAnnote(MakeAnnote(0, 0, QStringLiteral("abc")));
    const QByteArray full = Store(g);
    // Runs from the empty input up to one byte short of the full record, so the cut falls once at
    // every position, within fields as well as between them.
    for (qsizetype n = 0; n < full.size(); ++n) {
        CBaseGroup fresh;
        EXPECT_THROW(Load(fresh, full.left(n)), CArchiveException) << "prefix " << n;
        EXPECT_TRUE(IsEmptyGroup(fresh)) << "prefix " << n;
        EXPECT_EQ(fresh.name, QString()) << "prefix " << n;
        EXPECT_TRUE(fresh.visible);
    }
}

TEST(BaseGroupArchive, HugeCountsFailWithoutAllocating)
{
    // Each of the four counts in turn claims far more records than the bytes left.
    for (int which = 0; which < 4; ++which) {
        Writer w;
        WriteHead(w, QStringLiteral("BaseGroup_2.0.3"), true, 255, 0);
        // One count is the largest 32-bit value and the others are zero. The reader has to weigh
        // it against the few bytes that remain before it reserves any room.
        for (int k = 0; k < 4; ++k)
            w << std::int32_t(k == which ? 0x7FFFFFFF : 0);
        w << std::uint8_t(1) << std::uint8_t(1) << std::uint8_t(1);
        CBaseGroup g;
        try {
            Load(g, w.Bytes());
            ADD_FAILURE() << "count " << which << " loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        }
        EXPECT_TRUE(IsEmptyGroup(g));
    }
    // A negative count, and a mask claiming two billion polygons.
    {
        Writer w;
        WriteHead(w, QStringLiteral("BaseGroup_2.0.3"), true, 255, 0);
        // Nothing needs to follow, because the negative count itself must stop the reader.
        w << std::int32_t(-1);
        CBaseGroup g;
        EXPECT_THROW(Load(g, w.Bytes()), CArchiveException);
    }
    {
        Writer w;
        WriteHead(w, QStringLiteral("BaseGroup_2.0.3"), true, 255, 1);
        // The mask has its own tag and its own count, so it needs the same check against the bytes
        // left as the feature counts do.
        w << QStringLiteral("MaskPolygons_2.0.0") << std::int32_t(0) << std::int32_t(2000000000);
        WriteEmptyTail(w);
        CBaseGroup g;
        EXPECT_THROW(Load(g, w.Bytes()), CArchiveException);
        EXPECT_TRUE(IsEmptyGroup(g));
    }
}

TEST(BaseGroupArchive, LoadingStepsProgressAndCancelFails)
{
    CBaseGroup g;
    for (int i = 0; i < 1200; ++i)
        g.AddPoint(MakePoint(i, i));
    const QByteArray bytes = Store(g);

    RecordingSink sink;
    ScopedSink scope(&sink);
    CBaseGroup back;
    Load(back, bytes);
    EXPECT_EQ(back.GetPointCount(), 1200);
    // After the data extent, then after points 0, 500 and 1000.
    ASSERT_EQ(sink.steps.size(), 4u);
    // The total is the size of the archive, so load progress is measured in bytes, not in
    // features.
    EXPECT_EQ(sink.lastTotal, bytes.size());
    EXPECT_LT(sink.steps[0], sink.steps[1]);
    EXPECT_LT(sink.steps[2], sink.steps[3]);

    RecordingSink cancelling;
    // Index 2 is the third step: the first comes after the data extent, the second after point 0.
    cancelling.cancelAt = 2; // the step after point 500
    SetGlobalProgressSink(&cancelling);
    CBaseGroup cancelled;
    try {
        Load(cancelled, bytes);
        ADD_FAILURE() << "a cancelled load succeeded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
    // Hundreds of points had been read when the cancel came. They must be dropped, not left in the
    // group.
    EXPECT_TRUE(IsEmptyGroup(cancelled)) << "no half-read layer is left behind";
}

TEST(BaseGroupArchive, SavingStepsAtMultiplesOfItsRule)
{
    // Progress counts across the kinds: the 450 points and 300 curves make 750. The single step at
    // 600 falls within the curves, and neither kind would reach that number alone.
    CBaseGroup g;
    g.name = "Contour";
    for (int i = 0; i < 450; ++i)
        g.AddPoint(MakePoint(i, 0));
    for (int i = 0; i < 300; ++i)
        g.AddCurve(MakeCurve({{0, 0}, {1, double(i)}}));
    RecordingSink sink;
    // The sink answers false at the step at 600. Had saving stopped there, the load below could
    // not find all 300 curves.
    sink.cancelAt = 0; // saving ignores a cancel
    ScopedSink scope(&sink);
    const QByteArray bytes = Store(g);
    EXPECT_EQ(sink.title, QStringLiteral("SaveContourLayer..."));
    ASSERT_EQ(sink.steps.size(), 1u);
    EXPECT_EQ(sink.steps[0], 600);
    EXPECT_EQ(sink.lastTotal, 750);
    EXPECT_EQ(sink.ends, 1);
    // The sink is still in its cancelled state, and a load that asked it would fail. It has to be
    // removed before the bytes are read back.
    SetGlobalProgressSink(nullptr);
    CBaseGroup back;
    Load(back, bytes);
    EXPECT_EQ(back.GetCurveCount(), 300);
}

// ---- drawing ------------------------------------------------------------------

TEST(BaseGroupDraw, CullsByBoxAndSetsUnitFlagOfDrawnFeatures)
{
    struct Case {
        int kind;
        bool expectFlag;
    } cases[] = {{kCoordPageUnits, true}, {kCoordData, false}};
    for (const Case& c : cases) {
        View view;
        CBaseGroup g;
        g.SetCoordKind(c.kind);
        // Inside the view in both unit systems (page 0..10 cm, map 0..100).
        g.AddPolygon(MakePolygon(1, 1, 5, 5));
        // Far outside both.
        g.AddPolygon(MakePolygon(500, 500, 600, 600));
        g.AddCurve(MakeCurve({{-500, -500}, {-400, -400}}));
        g.AddPoint(MakePoint(1000, 1000));
        // Each flag starts opposite to what drawing would set. A flag that has changed therefore
        // marks a feature that reached a renderer, and an unchanged one marks a culled feature.
        for (int i = 0; i < g.GetPolygonCount(); ++i)
            g.GetPolygon(i)->pageUnits = !c.expectFlag;
        g.GetCurve(0)->pageUnits = !c.expectFlag;
        g.GetPoint(0)->pageUnits = !c.expectFlag;
        EXPECT_TRUE(g.DrawGdiPlus(&view.painter, &view.ctx, 255));
        EXPECT_EQ(g.GetPolygon(0)->pageUnits, c.expectFlag);
        EXPECT_EQ(g.GetPolygon(1)->pageUnits, !c.expectFlag) << "culled, never handed to a renderer";
        EXPECT_EQ(g.GetCurve(0)->pageUnits, !c.expectFlag);
        EXPECT_EQ(g.GetPoint(0)->pageUnits, !c.expectFlag);
        const QImage img = view.Done();
        // The square 1..5 lands on device 10..50 when read as page centimetres. Read as map units
        // it covers x 1..5 and y 95..99, in the lower left corner.
        const QPoint inside = c.kind == kCoordPageUnits ? QPoint(30, 30) : QPoint(3, 97);
        EXPECT_TRUE(IsRed(img.pixel(inside))) << c.kind;
        EXPECT_TRUE(IsWhite(img.pixel(80, 50))) << c.kind;
    }
}

TEST(BaseGroupDraw, PreparingMeasuresFeaturesChangedInPlaceAndSetsTheirUnit)
{
    CBaseGroup g;
    g.SetCoordKind(kCoordPageUnits);
    g.AddCurve(MakeCurve({{1, 2}, {3, 4}}));
    g.AddPolygon(MakePolygon(-5, 0, 0, 1));
    g.AddPoint(MakePoint(10, 20));
    // The point's box reaches halfSize beyond its position on each side, so the upper limits of
    // the union are 10 + h and 20 + h.
    const double h = g.GetPoint(0)->halfSize;
    const auto expectBox = [](const D2DBox& box, double xmin, double xmax, double ymin, double ymax) {
        EXPECT_DOUBLE_EQ(box.xmin, xmin);
        EXPECT_DOUBLE_EQ(box.xmax, xmax);
        EXPECT_DOUBLE_EQ(box.ymin, ymin);
        EXPECT_DOUBLE_EQ(box.ymax, ymax);
    };
    g.PrepareDrawCaches();
    expectBox(*g.GetMapExtent(), -5, 10 + h, 0, 20 + h);

    // Moved in place since the last preparation (the ring told, the group not).
    D2Polyline* ring = g.GetPolygon(0)->rings[0].get();
    // Moves the corner (-5, 0) to (-50, -7), which pushes out both lower limits of the union.
    ring->GetPoint(0)->x = -50;
    ring->GetPoint(0)->y = -7;
    // The ring alone is told of the change. PrepareDrawCaches has to find it and carry it up
    // through the polygon's box to the group's extents, or culling would go by the old place.
    ring->MarkDirty();
    // Turned against the group's kind, so the next preparation has to set them again.
    g.GetCurve(0)->pageUnits = false;
    g.GetPoint(0)->pageUnits = false;
    g.PrepareDrawCaches();
    const D2DBox* extent = g.GetMapExtent();
    ASSERT_NE(extent, nullptr);
    expectBox(*extent, -50, 10 + h, -7, 20 + h);
    D2DBox data;
    g.GetDataExtent(&data);
    expectBox(data, -50, 10 + h, -7, 20 + h);
    EXPECT_EQ(g.GetPolygon(0)->GetBoundRect()->xmin, -50);
    EXPECT_TRUE(g.GetCurve(0)->pageUnits);
    EXPECT_TRUE(g.GetPoint(0)->pageUnits);
}

TEST(BaseGroupDraw, CrispDrawingLeavesUnitFlagsAsTheyAre)
{
    // The crisp path culls against the visible map rectangle whatever the
    // kind and draws each feature in the unit its own flag names.
    View view;
    CBaseGroup g;
    g.SetCoordKind(kCoordData);
    g.AddPolygon(MakePolygon(1, 1, 5, 5)); // as page cm: device 10..50
    // The flag contradicts the group's kind. If the crisp path applied the kind, the square would
    // appear around (3, 97) and not around (30, 30).
    g.GetPolygon(0)->pageUnits = true;
    EXPECT_TRUE(g.DrawGdi(&view.painter, &view.ctx));
    EXPECT_TRUE(g.GetPolygon(0)->pageUnits);
    const QImage img = view.Done();
    EXPECT_TRUE(IsRed(img.pixel(30, 30)));
    EXPECT_TRUE(IsWhite(img.pixel(3, 97))) << "not drawn as map units";
}

TEST(BaseGroupDraw, EmptyBoxAnnotationsAreCulledByTheirAnchor)
{
    // Visible map rectangle is 0..100 in x and y; the anchor on the edge counts.
    struct Case {
        double x;
        bool drawn;
    } cases[] = {{100.0, true}, {0.0, true}, {100.5, false}, {-0.5, false}};
    for (const Case& c : cases) {
        View view;
        CBaseGroup g;
        g.AddAnnote(MakeAnnote(c.x, 50, QStringLiteral("A")));
        D2AnnoteFeature* a = g.GetAnnote(0);
        // The group holds map units, so drawing sets this flag to false. It serves as the sign
        // that the annotation was handed to the renderer.
        a->pageUnits = true;
        ASSERT_TRUE(a->CachedBoundRect().IsEmpty());
        g.DrawGdiPlus(&view.painter, &view.ctx, 255);
        EXPECT_EQ(!a->pageUnits, c.drawn) << c.x;
    }
}

TEST(BaseGroupDraw, ClippedGroupOutsideTheViewDrawsNothing)
{
    View view;
    CBaseGroup g;
    g.SetCoordKind(kCoordPageUnits);
    g.AddPolygon(MakePolygon(20, 20, 30, 30)); // page cm, view shows 0..10
    // Drawing a page-unit group would turn this to true, so a flag still false proves that the
    // polygon was skipped as well as invisible.
    g.GetPolygon(0)->pageUnits = false;
    // True means that drawing was not cancelled, not that something was drawn.
    EXPECT_TRUE(g.DrawClipped(&view.painter, &view.ctx));
    EXPECT_FALSE(g.GetPolygon(0)->pageUnits);
    const QImage img = view.Done();
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_TRUE(IsWhite(img.pixel(x, y)));
}

TEST(BaseGroupDraw, MaskClipsByMode)
{
    // A red square over the whole view; the mask square covers map 20..50,
    // that is device x 20..50, y 50..80.
    struct Case {
        int mode;
        bool insideRed;
        bool outsideRed;
    } cases[] = {{MaskPolygons::kShowInside, true, false}, {MaskPolygons::kHideInside, false, true}};
    for (const Case& c : cases) {
        View view;
        CBaseGroup g;
        g.AddPolygon(MakeCoveringPolygon());
        auto mask = std::make_unique<MaskPolygons>();
        mask->SetMode(c.mode);
        // Pixel (35, 65) is map (35, 35), inside this square. Pixel (80, 10) is map (80, 90),
        // outside it but still within the red polygon.
        mask->polygons.push_back({{20, 20}, {50, 20}, {50, 50}, {20, 50}});
        g.SetMask(std::move(mask));
        EXPECT_TRUE(g.DrawClipped(&view.painter, &view.ctx));
        const QImage img = view.Done();
        EXPECT_EQ(IsRed(img.pixel(35, 65)), c.insideRed) << c.mode;
        EXPECT_EQ(IsRed(img.pixel(80, 10)), c.outsideRed) << c.mode;
        EXPECT_EQ(IsWhite(img.pixel(80, 10)), !c.outsideRed) << c.mode;
    }
}

TEST(BaseGroupDraw, OpacityBlendsTheGroup)
{
    View view;
    CBaseGroup g;
    g.AddPolygon(MakeCoveringPolygon());
    // Red over white at 128 of 255 keeps red at 255 and lowers green to about 255 - 128 = 127. The
    // limits 100 and 160 leave room for rounding.
    g.SetOpacity(128);
    g.DrawClipped(&view.painter, &view.ctx);
    const QRgb c = view.Done().pixel(50, 50);
    EXPECT_GT(qRed(c), 240);
    EXPECT_GT(qGreen(c), 100);
    EXPECT_LT(qGreen(c), 160);
}

TEST(BaseGroupDraw, ProgressEveryRuleAndCancel)
{
    CBaseGroup g;
    // Outside the view so nothing is rendered; progress still counts them.
    for (int i = 0; i < 450; ++i)
        g.AddPolygon(MakePolygon(500, 500, 501, 501));
    for (int i = 0; i < 600; ++i)
        g.AddAnnote(MakeAnnote(-500, -500, QStringLiteral("x")));
    {
        View view;
        RecordingSink sink;
        ScopedSink scope(&sink);
        EXPECT_TRUE(g.DrawGdiPlus(&view.painter, &view.ctx, 255));
        // One running index covers all 1050 features, but the interval depends on the kind.
        // Polygons 0 to 449 report at multiples of 200, giving 0, 200 and 400; annotations 450 to
        // 1049 report at multiples of 500, giving 500 and 1000.
        EXPECT_EQ(sink.steps, (std::vector<qint64>{0, 200, 400, 500, 1000}));
        EXPECT_EQ(sink.lastTotal, 1050);
    }
    {
        View view;
        RecordingSink sink;
        sink.cancelAt = 1; // the step at 200
        ScopedSink scope(&sink);
        EXPECT_FALSE(g.DrawGdiPlus(&view.painter, &view.ctx, 255));
        EXPECT_EQ(sink.steps.back(), 200);
        // The sink stays cancelled after the call before, so this drawing is refused at its first
        // step.
        EXPECT_FALSE(g.DrawClipped(&view.painter, &view.ctx)) << "an unmasked group passes the cancel on";
        auto mask = std::make_unique<MaskPolygons>();
        mask->SetMode(MaskPolygons::kHideInside);
        g.SetMask(std::move(mask));
        // Something must be on the view for the group to be drawn at all.
        g.AddCurve(MakeCurve({{10, 10}, {20, 20}}));
        EXPECT_TRUE(g.DrawClipped(&view.painter, &view.ctx)) << "a masked group does not stop the page";
    }
}

TEST(BaseGroupDraw, DenseSectionCurvesAreThinnedWhenZoomedOut)
{
    View view;
    view.ctx.SetZoom(0.5); // 5 px per cm
    CBaseGroup g;
    g.type = kGroupTypeSectionCDI;
    g.SetCoordKind(kCoordPageUnits);
    // At 5 pixels per cm, 100 curves share 30 * 5 = 150 pixels, or 1.5 pixels each, and every
    // second one is left out. At full zoom they share 300 pixels, 3 each, and all are drawn.
    g.pageExtent = D2DBox(0, 10, 0, 30); // 150 device pixels high
    for (int i = 0; i < 100; ++i) {
        // The curves reach up to y = 9.9, within the 10 cm page, so a curve left out was thinned
        // and not culled.
        g.AddCurve(MakeCurve({{1, 0.1 * i}, {5, 0.1 * i}}));
        g.GetCurve(i)->pageUnits = false;
    }
    g.DrawGdiPlus(&view.painter, &view.ctx, 255);
    // Even indices are drawn and odd ones skipped, so the first curve is kept.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(g.GetCurve(i)->pageUnits, i % 2 == 0) << i;

    // At full zoom every curve is drawn.
    view.ctx.SetZoom(1.0);
    for (int i = 0; i < 100; ++i)
        g.GetCurve(i)->pageUnits = false;
    g.DrawGdiPlus(&view.painter, &view.ctx, 255);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(g.GetCurve(i)->pageUnits) << i;
}

// Several features can lie under one probe, and the one with the smallest box wins. At (50, 50)
// both polygons match and the 20 by 20 one is chosen over the covering one.
TEST(BaseGroupDraw, PickPrefersTheSmallestFeatureUnderTheProbe)
{
    View view;
    CBaseGroup g;
    g.AddPolygon(MakeCoveringPolygon());                  // everything
    g.AddPolygon(MakePolygon(40, 40, 60, 60, kBlue));     // device x 40..60, y 40..60
    g.AddCurve(MakeCurve({{0, 90}, {100, 90}}, 0.5));     // device y = 10
    D2PolygonFeature* big = g.GetPolygon(0);
    D2PolygonFeature* small = g.GetPolygon(1);
    D2CurveFeature* line = g.GetCurve(0);
    const ZrRect client{0, 0, 100, 100};
    struct Case {
        QPoint probe;
        FEATURE* expect;
    } cases[] = {
        {QPoint(50, 50), small},
        {QPoint(20, 80), big},
        {QPoint(70, 10), line}, // a line has a flat box: smaller than any polygon
        {QPoint(0, 80), big},   // the left edge probes inside the bitmap
        {QPoint(100, 100), big},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.PickFeature(c.probe, client, &view.painter, &view.ctx), c.expect)
            << c.probe.x() << "," << c.probe.y();

    CBaseGroup sparse;
    sparse.AddPolygon(MakePolygon(40, 40, 60, 60));
    view.painter.setBackground(QColor(10, 20, 200));
    EXPECT_EQ(sparse.PickFeature(QPoint(5, 5), client, &view.painter, &view.ctx), nullptr)
        << "nothing near the probe on a coloured background";
    EXPECT_EQ(sparse.PickFeature(QPoint(50, 50), client, &view.painter, &view.ctx), sparse.GetPolygon(0));
    // An empty client rectangle gives null even though the polygon lies under the probe.
    EXPECT_EQ(sparse.PickFeature(QPoint(50, 50), ZrRect{0, 0, 0, 0}, &view.painter, &view.ctx), nullptr);
}

TEST(BaseGroupDraw, MeasureTextExtent)
{
    const D2DPoint empty = MeasureTextExtent(QString(), 5.0);
    EXPECT_EQ(empty.x, 0.0);
    const D2DPoint one = MeasureTextExtent(QStringLiteral("Scale"), 5.0);
    const D2DPoint two = MeasureTextExtent(QStringLiteral("ScaleScale"), 5.0);
    EXPECT_GT(one.x, 0.0);
    // Twice the text is twice as wide, within 0.05 cm for rounding.
    EXPECT_NEAR(two.x, 2 * one.x, 0.05);
    // A 5 mm font is about half a centimetre high (line height a little more).
    EXPECT_GT(one.y, 0.4);
    EXPECT_LT(one.y, 0.8);
    // A size beyond what a font can have gives a zero width rather than an infinite or overflowing
    // one.
    EXPECT_EQ(MeasureTextExtent(QStringLiteral("x"), 1e300).x, 0.0);
}

// ---- moving, scaling, snapping --------------------------------------------------

TEST(BaseGroupEdit, OffsetNeedsMovableOrForce)
{
    struct Case {
        bool movable;
        bool force;
        double expectX;
    } cases[] = {{false, false, 1}, {false, true, 4}, {true, false, 4}};
    for (const Case& c : cases) {
        CBaseGroup g;
        g.movable = c.movable;
        g.AddPoint(MakePoint(1, 1));
        g.AddCurve(MakeCurve({{1, 1}, {2, 2}}));
        g.AddPolygon(MakePolygon(1, 1, 2, 2));
        g.AddAnnote(MakeAnnote(1, 1, "a"));
        g.Offset(3, -1, c.force);
        EXPECT_DOUBLE_EQ(g.GetPoint(0)->x, c.expectX);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->x, c.expectX);
        EXPECT_DOUBLE_EQ(g.GetPolygon(0)->GetVertex(0, 0)->x, c.expectX);
        EXPECT_DOUBLE_EQ(g.GetAnnote(0)->x, c.expectX);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetBoundRect()->xmin, c.expectX) << "the cached box follows";
    }
}

TEST(BaseGroupEdit, GridLayerOffsetShiftsItsStoredExtent)
{
    CBaseGroup g;
    g.type = kGroupTypeGrid;
    g.AddCurve(MakeCurve({{0, 0}, {10, 10}}));
    // Besides its features, a grid group shifts its cached data extent directly: 0..10 becomes
    // 5..15 in x and -2..8 in y. The checks read the cached box, so no new measuring hides a
    // missed shift.
    g.Offset(5, -2, true);
    EXPECT_DOUBLE_EQ(g.CachedDataExtent().xmin, 5);
    EXPECT_DOUBLE_EQ(g.CachedDataExtent().xmax, 15);
    EXPECT_DOUBLE_EQ(g.CachedDataExtent().ymin, -2);
    EXPECT_DOUBLE_EQ(g.CachedDataExtent().ymax, 8);
}

TEST(BaseGroupEdit, ScaleByHandleAnchorsTheOppositeSide)
{
    // Data extent 0..10 in both axes (a curve across it); the probe point at (5, 5).
    struct Case {
        // Each scaled axis follows anchor + (value - anchor) * factor. Handle 6 at 0.5 anchors x =
        // 10, so 10 + (5 - 10) * 0.5 = 7.5 and y stays. Handle 1 at 2 anchors x = 0; its y anchor
        // is 0 in map units, giving 10, but 10 in page units, giving 0, because page y runs
        // downwards. Handle 9 moves nothing.
        int handle;
        double factor;
        bool pageUnits;
        double x, y;
    } cases[] = {
        {1, 2.0, false, 10, 10}, {1, 2.0, true, 10, 0},  {6, 0.5, false, 7.5, 5}, {0, 2.0, false, 5, 10},
        {4, 2.0, false, 5, 0},   {3, 2.0, true, 10, 10}, {5, 2.0, false, 0, 0},   {7, 2.0, true, 0, 0},
        {2, 2.0, true, 10, 5},   {9, 2.0, false, 5, 5},
    };
    for (const Case& c : cases) {
        CBaseGroup g;
        auto curve = MakeCurve({{0, 0}, {10, 10}});
        // The unit is taken from the features here, so the curve and the point both get the flag.
        curve->pageUnits = c.pageUnits;
        g.AddCurve(std::move(curve));
        auto p = MakePoint(5, 5);
        p->pageUnits = c.pageUnits;
        g.AddPoint(std::move(p));
        g.ScaleByHandle(c.factor, c.handle);
        EXPECT_DOUBLE_EQ(g.GetPoint(0)->x, c.x) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(g.GetPoint(0)->y, c.y) << "handle " << c.handle;
        EXPECT_FLOAT_EQ(g.GetPoint(0)->size, 5.0f * static_cast<float>(c.factor)) << "sizes change for any handle";
    }

    // Handle 6 at 0.5 moves the vertex at x = 0 to 5 and keeps y.
    CBaseGroup g;
    g.AddCurve(MakeCurve({{0, 3}, {10, 7}}));
    g.ScaleByHandle(0.5, 6);
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->x, 5.0);
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->y, 3.0);
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetBoundRect()->xmin, 5.0) << "parts were marked dirty";
}

TEST(BaseGroupEdit, NegativeFactorSignsSizesAndWidthsDifferently)
{
    CBaseGroup g;
    g.AddPoint(MakePoint(1, 1, 2, 4.0f));
    g.AddAnnote(MakeAnnote(2, 2, "a", 3.0));
    g.AddCurve(MakeCurve({{0, 0}, {10, 10}}, 0.5));
    auto poly = MakePolygon(0, 0, 1, 1);
    poly->lineWidth = 0.2;
    g.AddPolygon(std::move(poly));
    // Sizes take the magnitude of the factor, so 4 becomes 8 and 3 becomes 6. Line widths keep its
    // sign: 0.5 becomes -1.0 and 0.2 becomes -0.4.
    g.ScaleByHandle(-2.0, 1);
    EXPECT_FLOAT_EQ(g.GetPoint(0)->size, 8.0f);
    EXPECT_DOUBLE_EQ(g.GetAnnote(0)->size, 6.0);
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->lineWidth, -1.0);
    EXPECT_DOUBLE_EQ(g.GetPolygon(0)->lineWidth, -0.4);
    EXPECT_FALSE(g.GetAnnote(0)->CachedBoundRect().IsEmpty()) << "the annotation box is measured again";
}

TEST(BaseGroupEdit, ScaleMapsEveryCoordinate)
{
    CBaseGroup g;
    g.AddPoint(MakePoint(1, 1, 2, 5.0f));
    g.AddAnnote(MakeAnnote(1, 1, "a", 2.0));
    // A box set by hand, so that finding it empty afterwards shows that Scale discarded it.
    g.GetAnnote(0)->SetBoundRect(D2DBox(0, 1, 0, 1));
    g.AddCurve(MakeCurve({{1, 1}, {2, 2}}, 0.1));
    g.AddPolygon(MakePolygon(1, 1, 2, 2));
    // With these arguments x becomes 2x + 10 and y becomes 3y + 20, so (1, 1) goes to (12, 23) and
    // (2, 2) to (14, 26). Sizes and line widths are multiplied by 3, not by 2.
    g.Scale(2, 3, 0, 0, 10, 20);
    EXPECT_DOUBLE_EQ(g.GetPoint(0)->x, 12);
    EXPECT_DOUBLE_EQ(g.GetPoint(0)->y, 23);
    EXPECT_FLOAT_EQ(g.GetPoint(0)->size, 15.0f);
    EXPECT_DOUBLE_EQ(g.GetAnnote(0)->x, 12);
    EXPECT_DOUBLE_EQ(g.GetAnnote(0)->size, 6.0);
    EXPECT_TRUE(g.GetAnnote(0)->CachedBoundRect().IsEmpty());
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 1)->x, 14);
    EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 1)->y, 26);
    EXPECT_NEAR(g.GetCurve(0)->lineWidth, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(g.GetPolygon(0)->GetBoundRect()->ymax, 26);
    // The extent is found from the moved features, not kept from before.
    D2DBox e;
    g.GetDataExtent(&e);
    EXPECT_DOUBLE_EQ(e.xmin, 12);
    EXPECT_DOUBLE_EQ(e.ymax, 26);
}

TEST(BaseGroupEdit, FitToRectMapsThePageExtent)
{
    {
        CBaseGroup g;
        g.SetCoordKind(kCoordPageUnits);
        g.AddCurve(MakeCurve({{0, 0}, {2, 1}}));
        // The extent 0..2 by 0..1 is stretched by 2 in x and 3 in y, which takes (2, 1) to (14,
        // 8).
        g.FitToRect(D2DBox(10, 14, 5, 8));
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->x, 10);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->y, 5);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 1)->x, 14);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 1)->y, 8);
    }
    {
        // A flat extent keeps its scale on that axis and is only moved.
        CBaseGroup g;
        g.SetCoordKind(kCoordPageUnits);
        // All x values are 3, so the extent has no width to divide by. Its x is moved from 3 to
        // the left edge 10, while y is stretched as before.
        g.AddCurve(MakeCurve({{3, 0}, {3, 1}}));
        g.FitToRect(D2DBox(10, 14, 5, 8));
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 0)->x, 10);
        EXPECT_DOUBLE_EQ(g.GetCurve(0)->GetVertex(0, 1)->y, 8);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(std::isfinite(g.GetCurve(0)->GetVertex(0, i)->x));
    }
}

// A vertex must lie strictly within t on both axes. The first hit in search order wins, not the
// nearest: at (10.2, 0) the point is 0.3 away in x and the curve's end just 0.2, yet the point is
// returned.
TEST(BaseGroupEdit, SnapToVertexUsesAnOpenSquareInOrder)
{
    CBaseGroup g;
    g.AddCurve(MakeCurve({{0, 0}, {10, 0}}));
    g.AddPoint(MakePoint(10.5, 0.2));
    struct Case {
        double x, y, t;
        bool found;
        double ox, oy;
    } cases[] = {
        {9.0, 0.0, 1.0, false, 0, 0},  // vertex (10, 0) exactly at x + t
        {9.1, 0.0, 1.0, true, 10, 0},
        {10.2, 0.0, 1.0, true, 10.5, 0.2}, // the point comes before curve vertices
        {5.0, 5.0, 1.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        D2DPoint out(-1, -1);
        EXPECT_EQ(g.SnapToVertex(c.x, c.y, c.t, out), c.found) << c.x;
        if (c.found) {
            EXPECT_DOUBLE_EQ(out.x, c.ox);
            EXPECT_DOUBLE_EQ(out.y, c.oy);
        } else {
            EXPECT_DOUBLE_EQ(out.x, -1) << "untouched";
        }
    }
}

// The tolerance is measured to the segment and includes its limit, unlike the open square of
// SnapToVertex. The result is the foot on the endless line: from (10.5, 0.2) the segment's end is
// about 0.54 away, within 1, and the answer (10.5, 0) lies past that end.
TEST(BaseGroupEdit, SnapToLineProjectsOnTheNearestSegmentsLine)
{
    CBaseGroup g;
    g.AddCurve(MakeCurve({{0, 0}, {10, 0}}));                 // curve 0
    g.AddCurve(MakeCurve({{100, 100}, {110, 100}, {120, 90}})); // curve 1
    // The ring stores four corners, so the edge from (100, 10) back to (100, 0) exists just by
    // closing it. The probe at (99.5, 5) is 0.5 from that edge.
    g.AddPolygon(MakePolygon(100, 0, 110, 10));                // closing edge x = 100
    struct Case {
        double x, y, t;
        bool found;
        double ox, oy;
    } cases[] = {
        {5, 1, 1.0, true, 5, 0},          // distance exactly the tolerance
        {5, 1.01, 1.0, false, 0, 0},
        {10.5, 0.2, 1.0, true, 10.5, 0},  // beyond the end: on the infinite line
        {99.5, 5, 1.0, true, 100, 5},     // the polygon's closing edge, not curve 1's vertices
        {50, 50, 1.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        D2DPoint out(-1, -1);
        EXPECT_EQ(g.SnapToLine(c.x, c.y, c.t, out), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_NEAR(out.x, c.ox, 1e-12) << c.x << "," << c.y;
            EXPECT_NEAR(out.y, c.oy, 1e-12) << c.x << "," << c.y;
        }
    }
}

} // namespace group_test
