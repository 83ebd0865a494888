// The section outline layer: named polygons and polylines with their
// features, edited by name, read back as items, stored and copied.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "LegendTestSupport.h"
#include "SectionRecordTestSupport.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionLayerTypes.h"

using namespace zr::section;
using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

namespace {

using OutlinePoints = std::vector<D2DPoint>;

// Copies the vertices out so that two lines can be compared by value. A null line gives an empty
// list, so a missing ring and a ring without points look the same here; a test that must tell them
// apart checks the pointer itself.
OutlinePoints OutlineVertices(const D2Polyline* line)
{
    OutlinePoints out;
    if (!line)
        return out;
    for (int i = 0; i < line->GetCount(); ++i)
        out.push_back(*line->GetPoint(i));
    return out;
}

// Coordinates are compared exactly, with no tolerance, since the layer is expected to hand them
// through unchanged. The streamed index tells which vertex differs.
void ExpectSamePoints(const OutlinePoints& a, const OutlinePoints& b)
{
    // A size mismatch leaves this helper before the loop can index past the shorter list. ASSERT
    // returns from this function alone, so the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
    }
}

// A triangle apart from every other one the tests make.
OutlinePoints Triangle(double at)
{
    // The x values run from at to at + 2 and the y values from 1 to 3: Triangle(10) is (10, 1),
    // (12, 1.5), (11, 3). The bounding box checks below rely on these extremes.
    return {{at, 1.0}, {at + 2.0, 1.5}, {at + 1.0, 3.0}};
}

// The two kinds of entry driven through one face, so that each behaviour is
// checked once for polygons and polylines alike.
struct OutlineKind {
    // Goes into SCOPED_TRACE, so a failure inside a shared loop names the kind that was running.
    const char* label;
    std::function<void(CSectionPolygon&, const QString&, std::int32_t, const OutlinePoints&)> add;
    // Takes the name to look for first, then the name the entry gets.
    std::function<void(CSectionPolygon&, const QString&, const QString&, std::int32_t, const OutlinePoints&)> update;
    std::function<void(CSectionPolygon&, const QString&)> remove;
    std::function<std::vector<QString>(const CSectionPolygon&)> names;
    std::function<std::vector<QString>(const CSectionPolygon&)> groups;
    std::function<std::vector<std::int32_t>(const CSectionPolygon&)> colors;
    std::function<int(const CSectionPolygon&)> features;
    // The feature's value is the index of the entry it draws, held as a double. It is handed out
    // by reference so that tests can point a feature at another entry; the lambdas spell out the
    // reference return type because a deduced one would return a copy.
    std::function<double&(CSectionPolygon&, int)> value;
    // The feature's colour: a polygon's fill, a polyline's line.
    std::function<std::int32_t(CSectionPolygon&, int)> featureColor;
    // The feature's own list of rings, or of parts for a polyline, by reference, so that tests can
    // append to it or clear it behind the layer's back.
    std::function<std::vector<std::unique_ptr<D2Polyline>>&(CSectionPolygon&, int)> rings;
    std::function<std::vector<SectionOutlineItem>(const CSectionPolygon&)> items;
    // Appends a copy of feature k with another value and no entry of its own.
    std::function<void(CSectionPolygon&, int, double)> copyFeature;
};

// Group "g-<name>", width 0.3; a polygon's border colour is its fill + 1.
const std::vector<OutlineKind>& OutlineKinds()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. A behaviour added to OutlineKind needs a lambda at the same position in both
    // initialisers, since they are matched by order.
    static const std::vector<OutlineKind> kinds = {
        {"polygons",
         [](CSectionPolygon& l, const QString& n, std::int32_t c, const OutlinePoints& p) {
             l.AddPolygon(n, QStringLiteral("g-") + n, c, c + 1, 0.3, p);
         },
         [](CSectionPolygon& l, const QString& o, const QString& n, std::int32_t c, const OutlinePoints& p) {
             // Width 0.7 differs from the 0.3 used for adding, so an update that goes through
             // where it should not also shows up when line widths are compared.
             l.UpdatePolygon(o, n, QStringLiteral("g-") + n, c, c + 1, 0.7, p);
         },
         [](CSectionPolygon& l, const QString& n) { l.RemovePolygon(n); },
         [](const CSectionPolygon& l) { return l.PolygonNames; },
         [](const CSectionPolygon& l) { return l.PolygonGroups; },
         [](const CSectionPolygon& l) { return l.PolygonFillColors; },
         [](const CSectionPolygon& l) { return l.GetPolygonCount(); },
         [](CSectionPolygon& l, int k) -> double& { return l.GetPolygon(k)->value; },
         [](CSectionPolygon& l, int k) { return l.GetPolygon(k)->fillColor; },
         [](CSectionPolygon& l, int k) -> std::vector<std::unique_ptr<D2Polyline>>& { return l.GetPolygon(k)->rings; },
         [](const CSectionPolygon& l) { return l.PolygonItems(); },
         [](CSectionPolygon& l, int k, double v) {
             auto f = std::make_unique<D2PolygonFeature>(*l.GetPolygon(k));
             f->value = v;
             // This overload takes a finished feature and leaves the name, group and colour lists
             // alone. That is how the tests get several features for one entry, or a feature whose
             // value names no entry.
             l.AddPolygon(std::move(f));
         }},
        {"polylines",
         [](CSectionPolygon& l, const QString& n, std::int32_t c, const OutlinePoints& p) {
             l.AddPolyline(n, QStringLiteral("g-") + n, c, 0.3, p);
         },
         [](CSectionPolygon& l, const QString& o, const QString& n, std::int32_t c, const OutlinePoints& p) {
             l.UpdatePolyline(o, n, QStringLiteral("g-") + n, c, 0.7, p);
         },
         [](CSectionPolygon& l, const QString& n) { l.RemovePolyline(n); },
         [](const CSectionPolygon& l) { return l.PolylineNames; },
         [](const CSectionPolygon& l) { return l.PolylineGroups; },
         [](const CSectionPolygon& l) { return l.PolylineColors; },
         [](const CSectionPolygon& l) { return l.GetCurveCount(); },
         [](CSectionPolygon& l, int k) -> double& { return l.GetCurve(k)->value; },
         [](CSectionPolygon& l, int k) { return l.GetCurve(k)->color; },
         [](CSectionPolygon& l, int k) -> std::vector<std::unique_ptr<D2Polyline>>& { return l.GetCurve(k)->parts; },
         [](const CSectionPolygon& l) { return l.PolylineItems(); },
         [](CSectionPolygon& l, int k, double v) {
             auto f = std::make_unique<D2CurveFeature>(*l.GetCurve(k));
             f->value = v;
             l.AddCurve(std::move(f));
         }},
    };
    return kinds;
}

// Entries "A", "B", "C" with colours 10, 20, 30 and triangles at 0, 10, 20.
void AddThreeOutlines(const OutlineKind& kind, CSectionPolygon& layer)
{
    // The order of the calls fixes the entry indices: the features of A, B and C get the values 0,
    // 1 and 2, which the tests count on when they address features by number.
    kind.add(layer, QStringLiteral("A"), 10, Triangle(0));
    kind.add(layer, QStringLiteral("B"), 20, Triangle(10));
    kind.add(layer, QStringLiteral("C"), 30, Triangle(20));
}

// Converts as Latin-1, so it suits plain names only; the Chinese name in FillOutlineLayer is
// written as a QStringLiteral instead.
std::vector<QString> OutlineNames(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* n : names)
        out.push_back(QString::fromLatin1(n));
    return out;
}

// A layer holding both kinds, values apart from every default.
void FillOutlineLayer(CSectionPolygon& layer)
{
    layer.name = QStringLiteral("Polygon");
    layer.SetViewName(QStringLiteral("Section Map_L10"));
    // Belongs to the base group rather than to the outline lists, so ExpectSameOutlineLayer does
    // not see it. The tests that store or copy the layer check it on its own.
    layer.SetViewId(7);
    layer.AddPolygon(QStringLiteral("Ore body"), QStringLiteral("upper"), 0x0000FF, 0x00FF00, 0.25, Triangle(1));
    // A name outside Latin-1 shows whether texts survive storing and loading unharmed.
    layer.AddPolygon(QStringLiteral("矿体"), QStringLiteral("lower"), 0x123456, 0x654321, 0.5, Triangle(5));
    layer.AddPolyline(QStringLiteral("Fault"), QStringLiteral("faults"), 0xABCDEF, 0.4, {{1, 2}, {3, 4}});
    // The kind differs from the one a new layer starts with, so a load or copy that skipped the
    // field would be noticed. It does not limit the content: this layer holds polygons as well.
    layer.LayerKind = CSectionPolygon::kPolylineLayer;
}

// Compares the kind, the parallel lists and the features drawn from them. View name, view id and
// the other base fields are left to the caller. Values are compared with ==, so a feature whose
// value is NaN would never match, even against its own copy.
void ExpectSameOutlineLayer(const CSectionPolygon& a, const CSectionPolygon& b)
{
    EXPECT_EQ(a.LayerKind, b.LayerKind);
    EXPECT_EQ(a.PolygonNames, b.PolygonNames);
    EXPECT_EQ(a.PolygonGroups, b.PolygonGroups);
    EXPECT_EQ(a.PolygonFillColors, b.PolygonFillColors);
    EXPECT_EQ(a.PolygonBorderColors, b.PolygonBorderColors);
    EXPECT_EQ(a.PolylineNames, b.PolylineNames);
    EXPECT_EQ(a.PolylineGroups, b.PolylineGroups);
    EXPECT_EQ(a.PolylineColors, b.PolylineColors);
    // Ends the comparison when the counts differ, because the loop indexes both layers with a's
    // count.
    ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount());
    for (int k = 0; k < a.GetPolygonCount(); ++k) {
        EXPECT_EQ(a.GetPolygon(k)->value, b.GetPolygon(k)->value);
        EXPECT_EQ(a.GetPolygon(k)->fillColor, b.GetPolygon(k)->fillColor);
        EXPECT_EQ(a.GetPolygon(k)->lineColor, b.GetPolygon(k)->lineColor);
        EXPECT_EQ(a.GetPolygon(k)->lineWidth, b.GetPolygon(k)->lineWidth);
        // Looks at the first ring only, the one that adding and updating write. A test that gives
        // a feature more rings has to check those itself.
        ExpectSamePoints(OutlineVertices(a.GetPolygon(k)->GetPart(0)), OutlineVertices(b.GetPolygon(k)->GetPart(0)));
    }
    ASSERT_EQ(a.GetCurveCount(), b.GetCurveCount());
    for (int k = 0; k < a.GetCurveCount(); ++k) {
        EXPECT_EQ(a.GetCurve(k)->value, b.GetCurve(k)->value);
        EXPECT_EQ(a.GetCurve(k)->color, b.GetCurve(k)->color);
        EXPECT_EQ(a.GetCurve(k)->lineWidth, b.GetCurve(k)->lineWidth);
        ExpectSamePoints(OutlineVertices(a.GetCurve(k)->GetPart(0)), OutlineVertices(b.GetCurve(k)->GetPart(0)));
    }
}

// The layer's own part of the record, field by field: `version` 10000
// stops after the polygon lists. A count given here replaces the list's
// own, to damage the record.
struct OutlineRecordCounts {
    // Only the number written in front of the list changes; the list's own elements still follow
    // it in full.
    std::optional<std::int32_t> polygonNames = std::nullopt;
    std::optional<std::int32_t> polylineColors = std::nullopt;
};

// Tag and version are separate arguments and are not checked against each other, so a test can put
// an unknown tag in front of a well-formed body. The order of the writes is the stored layout
// itself: the round trip test compares these bytes with what the layer stores, so a change of
// order here must go with one there.
void WriteOutlinePart(CArchive& ar, const QString& tag, int version, const CSectionPolygon& l,
                      const OutlineRecordCounts& counts)
{
    // A list is its 32-bit count followed by its elements. With n = -5 and two names, -5 is
    // written and then both names, which leaves a record whose count and content disagree.
    const auto texts = [&ar](const std::vector<QString>& v, std::optional<std::int32_t> n = std::nullopt) {
        ar << n.value_or(std::int32_t(v.size()));
        for (const QString& t : v)
            ar << t;
    };
    const auto ints = [&ar](const std::vector<std::int32_t>& v, std::optional<std::int32_t> n = std::nullopt) {
        ar << n.value_or(std::int32_t(v.size()));
        for (std::int32_t c : v)
            ar << c;
    };
    ar << tag;
    texts(l.PolygonNames, counts.polygonNames);
    texts(l.PolygonGroups);
    ints(l.PolygonFillColors);
    ints(l.PolygonBorderColors);
    // Leaving here also lets a test write the polygon lists alone and then append bytes of its
    // own, as the record cut inside the kind does.
    if (version < 10100)
        return;
    ar << l.LayerKind;
    texts(l.PolylineNames);
    texts(l.PolylineGroups);
    ints(l.PolylineColors, counts.polylineColors);
}

// A fresh layer's base record followed by that part.
QByteArray OutlineRecord(const QString& tag, int version, const CSectionPolygon& l, OutlineRecordCounts counts = {})
{
    // The lambda borrows the arguments by reference, which holds because the finished bytes are
    // returned by the same call that runs it.
    return secrecordtest::HandMadeRecord<CSectionPolygon>(
        [&](CArchive& ar) { WriteOutlinePart(ar, tag, version, l, counts); });
}

// The layer's own part without any base record, in the current layout, for comparison with the
// tail of a stored layer.
QByteArray OutlinePart(const CSectionPolygon& l)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    WriteOutlinePart(ar, QStringLiteral("SectionPolygon_1.1.0"), 10100, l, {});
    // The archive may still hold bytes in its buffer, and its destructor would run too late for
    // the value being returned, so they are pushed out first.
    ar.Flush();
    return bytes;
}

} // namespace

TEST(SectionPolygonLayer, NewLayerIsAnEmptyPolygonLayerOnThePage)
{
    CSectionPolygon layer;
    EXPECT_EQ(layer.type, zr::model::kGroupTypeSectionPolygon);
    EXPECT_EQ(layer.GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(layer.GetViewName(), QStringLiteral("Base Map"));
    EXPECT_TRUE(layer.editable);
    EXPECT_EQ(layer.LayerKind, CSectionPolygon::kPolygonLayer);
    EXPECT_TRUE(layer.PolygonNames.empty() && layer.PolygonGroups.empty() && layer.PolygonFillColors.empty() &&
                layer.PolygonBorderColors.empty());
    EXPECT_TRUE(layer.PolylineNames.empty() && layer.PolylineGroups.empty() && layer.PolylineColors.empty());
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(layer.GetPolygonCount() + layer.GetCurveCount(), 0);
}

TEST(SectionPolygonLayer, AddingMakesOneFeaturePerEntryWithItsStyleAndIndex)
{
    CSectionPolygon layer;
    // Every colour and width in this test is different, so a swap of fill and border, or of two
    // entries, cannot pass unnoticed.
    layer.AddPolygon(QStringLiteral("P0"), QStringLiteral("G"), 0x11, 0x22, 0.35, Triangle(0));
    layer.AddPolygon(QStringLiteral("P1"), QStringLiteral("H"), 0x33, 0x44, 0.45, Triangle(4));
    layer.AddPolyline(QStringLiteral("L0"), QStringLiteral("K"), 0x55, 0.15, {{9, 8}, {7, 6}});

    EXPECT_EQ(layer.PolygonNames, OutlineNames({"P0", "P1"}));
    EXPECT_EQ(layer.PolygonGroups, OutlineNames({"G", "H"}));
    EXPECT_EQ(layer.PolygonFillColors, (std::vector<std::int32_t>{0x11, 0x33}));
    EXPECT_EQ(layer.PolygonBorderColors, (std::vector<std::int32_t>{0x22, 0x44}));
    ASSERT_EQ(layer.GetPolygonCount(), 2);
    // The second polygon is the one examined, because its index 1 cannot be confused with a value
    // left at 0.
    const D2PolygonFeature* p1 = layer.GetPolygon(1);
    EXPECT_EQ(p1->value, 1.0);
    EXPECT_EQ(p1->fillColor, 0x33);
    EXPECT_EQ(p1->lineColor, 0x44);
    EXPECT_EQ(p1->lineWidth, 0.45);
    EXPECT_EQ(p1->fillStyle, -1);
    EXPECT_TRUE(p1->pageUnits);
    ASSERT_EQ(p1->GetPartCount(), 1);
    ExpectSamePoints(OutlineVertices(p1->GetPart(0)), Triangle(4));

    EXPECT_EQ(layer.PolylineNames, OutlineNames({"L0"}));
    EXPECT_EQ(layer.PolylineColors, (std::vector<std::int32_t>{0x55}));
    ASSERT_EQ(layer.GetCurveCount(), 1);
    const D2CurveFeature* c0 = layer.GetCurve(0);
    // Polylines are numbered from 0 on their own, although two polygons were added before this
    // one.
    EXPECT_EQ(c0->value, 0.0);
    EXPECT_EQ(c0->color, 0x55);
    EXPECT_EQ(c0->lineWidth, 0.15);
    EXPECT_TRUE(c0->pageUnits);
    ExpectSamePoints(OutlineVertices(c0->GetPart(0)), {{9, 8}, {7, 6}});
    // The features' boxes cover what was added.
    const zr::model::D2DBox box = *layer.GetPolygon(0)->GetBoundRect();
    // Triangle(0) reaches from x = 0 to x = 2. A box never computed from the added vertices would
    // not give both edges.
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.xmax, 2.0);
}

TEST(SectionPolygonLayer, RemovingDeletesTheEntrysFeaturesAndRenumbersTheRest)
{
    for (const OutlineKind& kind : OutlineKinds()) {
        SCOPED_TRACE(kind.label);
        CSectionPolygon layer;
        AddThreeOutlines(kind, layer);
        // The entry was added as "B": names are matched without regard to case.
        kind.remove(layer, QStringLiteral("b"));
        EXPECT_EQ(kind.names(layer), OutlineNames({"A", "C"}));
        EXPECT_EQ(kind.groups(layer), OutlineNames({"g-A", "g-C"}));
        EXPECT_EQ(kind.colors(layer), (std::vector<std::int32_t>{10, 30}));
        ASSERT_EQ(kind.features(layer), 2);
        EXPECT_EQ(kind.featureColor(layer, 0), 10);
        EXPECT_EQ(kind.value(layer, 0), 0.0);
        EXPECT_EQ(kind.featureColor(layer, 1), 30);
        // C's feature carried the value 2. With entry 1 gone, C is entry 1, and the value has to
        // drop with it or the feature would point past the end of the lists.
        EXPECT_EQ(kind.value(layer, 1), 1.0);

        // Of two entries with one name only the first goes.
        kind.add(layer, QStringLiteral("a"), 11, Triangle(30));
        // The list now reads A, C, a, and both A and a match. The first match goes, which leaves C
        // as entry 0 and a, with colour 11, as entry 1.
        kind.remove(layer, QStringLiteral("A"));
        EXPECT_EQ(kind.names(layer), OutlineNames({"C", "a"}));
        ASSERT_EQ(kind.features(layer), 2);
        EXPECT_EQ(kind.featureColor(layer, 0), 30);
        EXPECT_EQ(kind.value(layer, 0), 0.0);
        EXPECT_EQ(kind.featureColor(layer, 1), 11);
        EXPECT_EQ(kind.value(layer, 1), 1.0);
    }
}

TEST(SectionPolygonLayer, RemovingAnEntryWithSeveralFeaturesDeletesThemAll)
{
    for (const OutlineKind& kind : OutlineKinds()) {
        SCOPED_TRACE(kind.label);
        CSectionPolygon layer;
        AddThreeOutlines(kind, layer);
        // Features 3 and 4 draw B and C again, after C's own.
        kind.copyFeature(layer, 1, 1.0);
        // The five features now carry the values 0, 1, 2, 1, 2, so those of B are not next to each
        // other.
        kind.copyFeature(layer, 2, 2.0);

        kind.remove(layer, QStringLiteral("B"));
        EXPECT_EQ(kind.names(layer), OutlineNames({"A", "C"}));
        ASSERT_EQ(kind.features(layer), 3);
        // Removing entry 1 takes out features 1 and 3. The values left are 0, 2, 2, and each one
        // above 1 drops by one to give 0, 1, 1. A deletion that skipped a feature while the
        // indices shift would show here.
        const std::int32_t colors[] = {10, 30, 30};
        const double values[] = {0, 1, 1};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(kind.featureColor(layer, k), colors[k]) << k;
            EXPECT_EQ(kind.value(layer, k), values[k]) << k;
        }
    }
}

TEST(SectionPolygonLayer, UpdatingRenamesRestylesAndReplacesTheFirstRingOnly)
{
    for (const OutlineKind& kind : OutlineKinds()) {
        SCOPED_TRACE(kind.label);
        CSectionPolygon layer;
        AddThreeOutlines(kind, layer);
        // A's feature holds a second ring, which the update keeps.
        kind.rings(layer, 0).push_back(std::make_unique<D2Polyline>());
        // A single point far from the triangles makes the extra ring easy to recognise after the
        // update.
        kind.rings(layer, 0).back()->AddPoint(-5, -5);
        const OutlinePoints moved = {{100, 1}, {102, 1}, {101, 4}};

        // Finds A through the lower-case "a" and gives it a new name, group, colour and outline in
        // one call.
        kind.update(layer, QStringLiteral("a"), QStringLiteral("D"), 77, moved);
        EXPECT_EQ(kind.names(layer), OutlineNames({"D", "B", "C"}));
        EXPECT_EQ(kind.groups(layer), OutlineNames({"g-D", "g-B", "g-C"}));
        EXPECT_EQ(kind.colors(layer), (std::vector<std::int32_t>{77, 20, 30}));
        ASSERT_EQ(kind.features(layer), 3);
        // The renamed entry keeps its place in the lists, so its feature's value stays as it was
        // and no other feature needs renumbering.
        EXPECT_EQ(kind.value(layer, 0), 0.0);
        EXPECT_EQ(kind.featureColor(layer, 0), 77);
        ASSERT_EQ(kind.rings(layer, 0).size(), 2u);
        ExpectSamePoints(OutlineVertices(kind.rings(layer, 0)[0].get()), moved);
        ExpectSamePoints(OutlineVertices(kind.rings(layer, 0)[1].get()), {{-5, -5}});
        // The others keep what they had.
        EXPECT_EQ(kind.featureColor(layer, 1), 20);
        ExpectSamePoints(OutlineVertices(kind.rings(layer, 1)[0].get()), Triangle(10));

        // A feature without a ring is given one.
        kind.rings(layer, 2).clear();
        // Old and new name are the same here: the entry is restyled in place, and the ring cleared
        // above has to be created again before it can take the vertices.
        kind.update(layer, QStringLiteral("C"), QStringLiteral("C"), 31, moved);
        ASSERT_EQ(kind.rings(layer, 2).size(), 1u);
        ExpectSamePoints(OutlineVertices(kind.rings(layer, 2)[0].get()), moved);
    }
    // The polygon's border colour and width, the polyline's width follow.
    CSectionPolygon layer;
    // Both lists hold an entry called A, so each update must find the one of its own kind.
    layer.AddPolygon(QStringLiteral("A"), QString(), 1, 2, 0.1, Triangle(0));
    layer.AddPolyline(QStringLiteral("A"), QString(), 1, 0.1, Triangle(0));
    layer.UpdatePolygon(QStringLiteral("A"), QStringLiteral("A"), QString(), 3, 4, 0.9, Triangle(1));
    layer.UpdatePolyline(QStringLiteral("A"), QStringLiteral("A"), QString(), 5, 0.8, Triangle(1));
    EXPECT_EQ(layer.PolygonBorderColors, std::vector<std::int32_t>{4});
    EXPECT_EQ(layer.GetPolygon(0)->lineColor, 4);
    EXPECT_EQ(layer.GetPolygon(0)->lineWidth, 0.9);
    EXPECT_EQ(layer.GetCurve(0)->lineWidth, 0.8);
    // The outline moved from Triangle(0) to Triangle(1), so the left edge goes from 0 to 1. The
    // box has to be recomputed with the vertices, or it would still report the old place.
    EXPECT_EQ(layer.GetPolygon(0)->GetBoundRect()->xmin, 1.0);
}

TEST(SectionPolygonLayer, AnUnknownNameChangesNothing)
{
    for (const OutlineKind& kind : OutlineKinds()) {
        SCOPED_TRACE(kind.label);
        CSectionPolygon layer;
        AddThreeOutlines(kind, layer);
        CSectionPolygon before;
        // The assignment has to copy the features themselves. If the two layers shared them, a
        // wrong edit would change both sides and the comparison below would still pass.
        before = layer;
        // The new name belongs to an existing entry, so an update that searched for the wrong one
        // of the two names would change A.
        kind.update(layer, QStringLiteral("Z"), QStringLiteral("A"), 99, Triangle(50));
        kind.remove(layer, QStringLiteral("Z"));
        kind.remove(layer, QString());
        ExpectSameOutlineLayer(layer, before);
    }
    // The kinds do not reach into each other's lists.
    CSectionPolygon layer;
    layer.AddPolygon(QStringLiteral("A"), QString(), 1, 2, 0.1, Triangle(0));
    layer.RemovePolyline(QStringLiteral("A"));
    // There is no polyline called A at this point, so neither call finds anything, even though a
    // polygon has that name.
    layer.UpdatePolyline(QStringLiteral("A"), QStringLiteral("B"), QString(), 5, 0.8, Triangle(1));
    EXPECT_EQ(layer.PolygonNames, OutlineNames({"A"}));
    EXPECT_EQ(layer.GetPolygonCount(), 1);
}

TEST(SectionPolygonLayer, ItemsPairEachFeatureWithItsEntry)
{
    for (const OutlineKind& kind : OutlineKinds()) {
        SCOPED_TRACE(kind.label);
        CSectionPolygon layer;
        AddThreeOutlines(kind, layer);
        // Values that name no entry: beyond the lists, negative, fractional, NaN.
        for (double bad : {3.0, -1.0, 0.5, std::nan("")})
            kind.copyFeature(layer, 0, bad);
        // Separates the two sources of an item: name, group and colour come from the entry that
        // the value points to, while the vertices remain the feature's own.
        kind.value(layer, 0) = 2.0; // A's feature now draws entry C
        kind.rings(layer, 1).clear();

        const std::vector<SectionOutlineItem> items = kind.items(layer);
        // Of the seven features, the four copies with values 3, -1, 0.5 and NaN give no item. The
        // value 3 is one past the last entry, and 0.5 must not be cut down to entry 0.
        ASSERT_EQ(items.size(), 3u);
        const struct {
            int entry;
            const char* name;
            std::int32_t color;
        } want[] = {{2, "C", 30}, {1, "B", 20}, {2, "C", 30}};
        // Item 0 shows the split: feature 0 was added with colour 10, yet reports C and 30 because
        // its value is now 2.
        for (std::size_t i = 0; i < 3; ++i) {
            // The feature number equals the item's position only because the skipped copies come
            // after the three valid features. In general the two can differ, which is why the item
            // records the number.
            EXPECT_EQ(items[i].feature, int(i));
            EXPECT_EQ(items[i].entry, want[i].entry);
            EXPECT_EQ(items[i].name, QString::fromLatin1(want[i].name));
            EXPECT_EQ(items[i].group, QStringLiteral("g-") + QString::fromLatin1(want[i].name));
            EXPECT_EQ(items[i].color, want[i].color);
            EXPECT_EQ(items[i].width, 0.3);
        }
        ExpectSamePoints(OutlineVertices(items[0].vertices), Triangle(0));
        // A feature without a ring is still listed, with null vertices, so whoever reads the items
        // has to test the pointer. OutlineVertices would turn the null into an empty list and hide
        // it.
        EXPECT_EQ(items[1].vertices, nullptr);
        ExpectSamePoints(OutlineVertices(items[2].vertices), Triangle(20));
    }
    // A polygon's colour is its fill, its border colour the border's.
    CSectionPolygon layer;
    layer.AddPolygon(QStringLiteral("A"), QString(), 0x10, 0x20, 0.1, Triangle(0));
    layer.AddPolyline(QStringLiteral("L"), QString(), 0x30, 0.1, Triangle(0));
    EXPECT_EQ(layer.PolygonItems().at(0).color, 0x10);
    EXPECT_EQ(layer.PolygonItems().at(0).borderColor, 0x20);
    // A polyline has one colour only, and its item reports that colour as the border colour too.
    EXPECT_EQ(layer.PolylineItems().at(0).borderColor, 0x30);
}

TEST(SectionPolygonArchive, EveryFieldRoundTripsInTheStoredLayout)
{
    CSectionPolygon full;
    FillOutlineLayer(full);
    const QByteArray stored = secrecordtest::StoreRecord(full);
    CSectionPolygon back;
    secrecordtest::LoadRecord(back, stored);
    ExpectSameOutlineLayer(back, full);
    EXPECT_EQ(back.GetViewName(), full.GetViewName());
    EXPECT_EQ(back.GetViewId(), full.GetViewId());
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionPolygon);
    // The layer's own part is the hand-written one, field for field.
    EXPECT_TRUE(stored.endsWith(OutlinePart(full)));
}

TEST(SectionPolygonArchive, OlderVersionsAndTheNameInAnyCaseRead)
{
    CSectionPolygon full;
    FillOutlineLayer(full);
    full.ClearFeatures();
    const struct {
        const char* tag;
        int version;
    } cases[] = {{"SectionPolygon_1.0.0", 10000}, {"sectionpolygon_1.0.0", 10000}, {"SECTIONPOLYGON_1.1.0", 10100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionPolygon l;
        // The target starts with the other kind and stale polylines. A reader that merely stopped
        // after the polygon lists of an old record would leave them standing; it has to reset
        // them.
        l.LayerKind = CSectionPolygon::kPolylineLayer;
        l.PolylineNames = OutlineNames({"stale"});
        l.PolylineGroups = OutlineNames({"stale"});
        l.PolylineColors = {1};
        // LoadBytes reports the cause of an archive exception, so an empty optional means that the
        // record was read without one.
        ASSERT_EQ(sectiontest::LoadBytes(l, OutlineRecord(QString::fromLatin1(c.tag), c.version, full)), std::nullopt);
        EXPECT_EQ(l.PolygonNames, full.PolygonNames);
        EXPECT_EQ(l.PolygonGroups, full.PolygonGroups);
        EXPECT_EQ(l.PolygonFillColors, full.PolygonFillColors);
        EXPECT_EQ(l.PolygonBorderColors, full.PolygonBorderColors);
        if (c.version < 10100) {
            // No polyline part: a polygon layer without polylines.
            EXPECT_EQ(l.LayerKind, CSectionPolygon::kPolygonLayer);
            EXPECT_TRUE(l.PolylineNames.empty() && l.PolylineGroups.empty() && l.PolylineColors.empty());
        } else {
            EXPECT_EQ(l.LayerKind, full.LayerKind);
            EXPECT_EQ(l.PolylineNames, full.PolylineNames);
            EXPECT_EQ(l.PolylineColors, full.PolylineColors);
        }
    }
}

TEST(SectionPolygonArchive, ForeignNewerOrDamagedRecordsAreRefusedAndChangeNothing)
{
    CSectionPolygon full;
    FillOutlineLayer(full);
    full.ClearFeatures();
    const QString tag = QStringLiteral("SectionPolygon_1.1.0");
    CSectionPolygon uneven;
    FillOutlineLayer(uneven);
    uneven.ClearFeatures();
    // Leaves two names, two groups and two border colours against one fill colour. Every count
    // still matches its own list, so only a comparison between the lists can find the mismatch.
    uneven.PolygonFillColors.pop_back();
    CSectionPolygon unevenLines;
    FillOutlineLayer(unevenLines);
    unevenLines.ClearFeatures();
    // Likewise for the polylines: one name and one colour against two groups.
    unevenLines.PolylineGroups.push_back(QStringLiteral("extra"));
    // Cut inside the last list: its count asks for more than is left.
    QByteArray cut = OutlineRecord(tag, 10100, full);
    // The last list holds a single 32-bit colour. After the cut its count still says 1 while one
    // byte of the four is left, so the count fails against the remaining bytes and the cause is
    // badSchema, not endOfFile.
    cut.chop(3);
    // Cut inside the kind, after the polygon lists.
    const QByteArray cutKind = secrecordtest::HandMadeRecord<CSectionPolygon>([&](CArchive& ar) {
        WriteOutlinePart(ar, tag, 10000, full, {});
        // Writes two bytes where the kind needs more. The kind has no count in front that could be
        // checked beforehand, so the read itself runs out and the cause is endOfFile.
        ar << std::int16_t(1);
    });
    const struct {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"a newer version", OutlineRecord(QStringLiteral("SectionPolygon_1.2.0"), 10100, full),
         CArchiveException::badSchema},
        {"another layer's tag", OutlineRecord(QStringLiteral("SectionLine_1.1.0"), 10100, full),
         CArchiveException::badSchema},
        {"a name count beyond the bytes", OutlineRecord(tag, 10100, full, {.polygonNames = 0x7FFFFFF, .polylineColors = std::nullopt}),
         CArchiveException::badSchema},
        {"a negative name count", OutlineRecord(tag, 10100, full, {.polygonNames = -5, .polylineColors = std::nullopt}), CArchiveException::badSchema},
        {"a colour count beyond the bytes", OutlineRecord(tag, 10100, full, {.polygonNames = std::nullopt, .polylineColors = 1000}),
         CArchiveException::badSchema},
        {"polygon lists of unequal length", OutlineRecord(tag, 10100, uneven), CArchiveException::badSchema},
        {"polyline lists of unequal length", OutlineRecord(tag, 10100, unevenLines), CArchiveException::badSchema},
        {"cut in a list", cut, CArchiveException::badSchema},
        {"cut in the kind", cutKind, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionPolygon l;
        // The target gets entries of both kinds and a kind other than the default, so a reader
        // that stores lists before the whole record has proved good would leave a trace in at
        // least one of them.
        l.AddPolygon(QStringLiteral("kept"), QStringLiteral("g"), 1, 2, 0.1, Triangle(0));
        l.AddPolyline(QStringLiteral("kept line"), QStringLiteral("h"), 3, 0.1, Triangle(0));
        l.LayerKind = CSectionPolygon::kPolylineLayer;
        CSectionPolygon before;
        before = l;
        EXPECT_EQ(sectiontest::LoadBytes(l, c.bytes), c.cause);
        // Checks the fields of the layer's own part one by one. They are the ones a half-finished
        // read of that part could have overwritten.
        EXPECT_EQ(l.LayerKind, before.LayerKind);
        EXPECT_EQ(l.PolygonNames, before.PolygonNames);
        EXPECT_EQ(l.PolygonGroups, before.PolygonGroups);
        EXPECT_EQ(l.PolygonFillColors, before.PolygonFillColors);
        EXPECT_EQ(l.PolygonBorderColors, before.PolygonBorderColors);
        EXPECT_EQ(l.PolylineNames, before.PolylineNames);
        EXPECT_EQ(l.PolylineGroups, before.PolylineGroups);
        EXPECT_EQ(l.PolylineColors, before.PolylineColors);
    }
}

TEST(SectionPolygonArchive, TheTypeTableMakesClonesAndCopiesTheLayer)
{
    // Fills the type table that the lookups below go through. Each test that needs the table
    // registers the types itself, so it does not depend on another test having run before it.
    RegisterSectionLayerGroupTypes();
    const zr::model::MapGroupClass* cls = zr::model::FindMapGroupClass(zr::model::kGroupTypeSectionPolygon);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->className, QStringLiteral("CSectionPolygon"));
    EXPECT_EQ(zr::model::MapGroupTypeArchiveTag(zr::model::kGroupTypeSectionPolygon),
              QStringLiteral("SectionPolygon_1.1.0"));

    std::unique_ptr<CBaseGroup> read = zr::model::CreateGroupForType(zr::model::kGroupTypeSectionPolygon);
    // The factory returns a base pointer, so the cast shows that the type number really leads to
    // this class.
    ASSERT_NE(dynamic_cast<CSectionPolygon*>(read.get()), nullptr);
    EXPECT_EQ(read->GetCoordKind(), zr::model::kCoordPageUnits);

    CSectionPolygon source;
    FillOutlineLayer(source);
    // The typed copy replaces what the target held.
    std::unique_ptr<CBaseGroup> made = cls->create();
    // Only a typed view of the group; made keeps the ownership, so target must not be used after
    // made is gone.
    auto* target = dynamic_cast<CSectionPolygon*>(made.get());
    ASSERT_NE(target, nullptr);
    target->AddPolygon(QStringLiteral("old"), QString(), 0, 0, 0.1, Triangle(0));
    target->AddPolyline(QStringLiteral("old"), QString(), 0, 0.1, Triangle(0));
    // The copy must replace, not append: with the old entries kept, the target would have three
    // polygons against the source's two and the comparison would fail.
    cls->copy(*made, source);
    ExpectSameOutlineLayer(*target, source);
    // The view id comes from FillOutlineLayer and lives in the base group, so this shows that the
    // copy reaches beyond the outline lists.
    EXPECT_EQ(target->GetViewId(), 7);

    std::unique_ptr<CBaseGroup> clone = zr::model::CloneGroup(&source);
    auto* cloned = dynamic_cast<CSectionPolygon*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    ExpectSameOutlineLayer(*cloned, source);
    // A deep copy: editing the clone leaves the source alone.
    cloned->RemovePolygon(QStringLiteral("Ore body"));
    // The lower-case name finds "Fault" in the clone, so this edit really takes place and would
    // show in the source if the two shared a feature.
    cloned->UpdatePolyline(QStringLiteral("fault"), QStringLiteral("F2"), QString(), 1, 0.1, Triangle(9));
    EXPECT_EQ(source.PolygonNames.size(), 2u);
    EXPECT_EQ(source.GetPolygonCount(), 2);
    EXPECT_EQ(source.PolylineNames, OutlineNames({"Fault"}));
    ExpectSamePoints(OutlineVertices(source.GetCurve(0)->GetPart(0)), {{1, 2}, {3, 4}});
}

TEST(SectionPolygonArchive, ASectionPageKeepsItsOutlineLayersThroughItsFile)
{
    RegisterSectionLayerGroupTypes();
    // Not the 7 that FillOutlineLayer sets. The polygon layer is looked up under this number after
    // loading, so adding a group to the page has to give it the view passed there.
    const int view = 3;
    zr::model::ZrSecBasemap page;
    auto curves = std::make_unique<CSectionPolygon>();
    curves->LayerKind = CSectionPolygon::kPolylineLayer;
    curves->AddPolyline(QStringLiteral("Fault"), QStringLiteral("faults"), 0xABCDEF, 0.4, {{1, 2}, {3, 4}});
    auto polygons = std::make_unique<CSectionPolygon>();
    FillOutlineLayer(*polygons);
    // The page takes over the layer, so the moved-from pointer is of no more use. The returned one
    // refers to the layer inside the page and is good for as long as the page keeps it.
    const CSectionPolygon* curvesIn = static_cast<CSectionPolygon*>(
        page.AddGroup(QStringLiteral("Section Curve"), std::move(curves), QStringLiteral("L1"), view, true));
    const CSectionPolygon* polygonsIn = static_cast<CSectionPolygon*>(
        page.AddGroup(QStringLiteral("Polygon"), std::move(polygons), QStringLiteral("L1"), view, true));

    zr::model::ZrSecBasemap loaded;
    secrecordtest::ReloadPage(page, loaded);
    // A null result covers both failures, a group that was not found and one that came back as
    // another type. The two layers share type and view, so the name is what tells them apart.
    const auto* curvesBack = dynamic_cast<CSectionPolygon*>(loaded.FindGroupInView(QStringLiteral("Section Curve"), view));
    const auto* polygonsBack = dynamic_cast<CSectionPolygon*>(loaded.FindGroupInView(QStringLiteral("Polygon"), view));
    ASSERT_NE(curvesBack, nullptr);
    ASSERT_NE(polygonsBack, nullptr);
    ExpectSameOutlineLayer(*curvesBack, *curvesIn);
    ExpectSameOutlineLayer(*polygonsBack, *polygonsIn);
    EXPECT_EQ(curvesBack->GetViewId(), view);
}
