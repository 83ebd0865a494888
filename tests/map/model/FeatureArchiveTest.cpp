/*
 * Checks how map features are read from and written to a CArchive. Records are assembled by hand,
 * byte by byte, in a current and a legacy layout, loaded into point, curve, polygon and annotation
 * features, and compared both by field value and by the bytes the feature stores afterwards.
 * Features are stored in the current layout whatever version they were read from, so stored bytes
 * serve as the common measure of equality. Further tests feed cut, miscounted, mismatched and
 * damaged records, where a load must either succeed or throw CArchiveException, and a failed load
 * must leave the target unchanged.
 */
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"
#include "FeatureTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <memory>
#include <string>

using namespace zr::model;
using zr::model::feature_test_support::LoadFeature;
using zr::model::feature_test_support::MakeCurve;
using zr::model::feature_test_support::MakePart;
using zr::model::feature_test_support::RecordBytes;
using zr::model::feature_test_support::StoreFeature;

namespace {

// A device that hands out its bytes like a pipe: no size, no seeking, so the
// archive cannot tell how much is left.
class FeaturePipeDevice : public QIODevice {
public:
    // The device opens itself, since reads on a closed QIODevice fail and the archive is handed it
    // straight after construction.
    explicit FeaturePipeDevice(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // Hands over at most max bytes and moves m_pos past them, so repeated calls walk once through
    // the data. With 10 bytes and max 8, the calls give 8, then 2, then -1.
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        // Covers the end of the data as well as an empty array; -1 tells QIODevice that nothing
        // more will come, where 0 would mean only that nothing is there right now.
        if (n <= 0)
            return -1;
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // Pure virtual in QIODevice, so it needs a body even though the device is opened for reading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Loads through a device that reports no length, so counts in the record can't be compared with
// the bytes remaining. The pipe is declared before the archive and therefore outlives it.
void LoadFeatureFromPipe(FEATURE& feature, const QByteArray& bytes, int version)
{
    FeaturePipeDevice pipe(bytes);
    CArchive ar(&pipe, CArchive::load);
    feature.SerializeVersion(ar, version);
}

// ---- hand-built records of the current layout --------------------------------

QByteArray CurrentPointRecord()
{
    RecordBytes r;
    // Kind tag, page-units flag, has-Z flag, then the box as xmin, xmax, ymin, ymax. The box is
    // the point (10, 20) widened by the half size 0.2 stored further down.
    r.I32(1).Byte(1).Byte(1).Box(9.8, 10.2, 19.8, 20.2);
    r.F64(7.5).F64(8.5);                   // z, m
    r.F64(10).F64(20);                     // x, y
    // Symbol code, size, half size, symbol scale and angle, in that order; the last four are
    // 32-bit floats while the coordinates are doubles.
    r.I32(-3).F32(4.0f).F32(0.2f).F32(1.5f).F32(0.25f);
    r.I32(0x00FF00).I32(0x0000FF);         // fill colour, then line colour
    r.F32(0.3f);
    return r.bytes;
}

// Two parts without z, the first of them empty, so that a part count and a vertex count of zero
// are told apart when the record is read.
QByteArray CurrentCurveRecord()
{
    RecordBytes r;
    r.I32(2).Byte(0).Byte(0).Box(0, 4, 0, 5);
    // Line type, line width, colour, decoration scale, dash unit, symbol spacing, symbol length,
    // internal spacing and value. All but the two integers are doubles, unlike the floats of the
    // point record.
    r.I32(-3).F64(0.2).I32(0x123456).F64(0.5).F64(2.0).F64(50).F64(7).F64(12).F64(42);
    r.I32(2);
    r.I32(0);                               // an empty first part
    // Vertex count first, then x, y pairs: (0, 0), (4, 0), (4, 5). The box above spans just these:
    // x 0 to 4, y 0 to 5.
    r.I32(3).F64(0).F64(0).F64(4).F64(0).F64(4).F64(5);
    return r.bytes;
}

// The has-Z flag in the header changes the size of a vertex: with it set, a vertex takes four
// doubles instead of two.
QByteArray CurrentZCurveRecord()
{
    RecordBytes r;
    r.I32(2).Byte(0).Byte(1).Box(1, 5, 2, 6);
    r.I32(-1).F64(0.05).I32(0).F64(0.1).F64(3).F64(100).F64(13).F64(25).F64(0);
    // One part of two vertices, (1, 2, 3, 4) and (5, 6, 7, 8) as x, y, z, m. The values rise by
    // one so that a reader that is off by a single double shows up at once.
    r.I32(1).I32(2).F64(1).F64(2).F64(3).F64(4).F64(5).F64(6).F64(7).F64(8);
    return r.bytes;
}

QByteArray CurrentPolygonRecord()
{
    RecordBytes r;
    r.I32(3).Byte(1).Byte(0).Box(0, 10, 0, 10);
    // Fill style, fill colour, line colour, line width, border colour, border style and value. The
    // three colours differ so that a mix-up between them can be seen.
    r.I32(4).I32(0xABCDEF).I32(0x010203).F64(0.3).I32(0x0000FF).I32(-3).F64(17.25);
    // Two rings: a square of four vertices, then a triangle lying inside it. Neither repeats its
    // first vertex at the end.
    r.I32(2);
    r.I32(4).F64(0).F64(0).F64(0).F64(10).F64(10).F64(10).F64(10).F64(0);
    r.I32(3).F64(2).F64(2).F64(3).F64(2).F64(2).F64(3);
    return r.bytes;
}

QByteArray CurrentAnnoteRecord()
{
    RecordBytes r;
    r.I32(4).Byte(0).Byte(1).Box(1, 2, 3, 4);
    r.F64(100).F64(0.5);                   // z, m
    r.F64(3).F64(4);                       // x, y
    // Text, colour, size, anchor and the x and y offsets.
    r.Str("Hi").I32(0x00FF00).F64(3.5).I32(9).F64(1.25).F64(-2.5);
    // The font is stored as escapement, face name, italic, underline and weight; its other members
    // have no place in the record.
    r.I32(450).Str("Times New Roman").Byte(1).Byte(1).I32(700);
    return r.bytes;
}

// Pairs a record with a factory for the feature that can read it. Both are functions, so a test
// can make a fresh feature and a fresh copy of the bytes for each load.
struct FeatureRecordCase {
    const char* name;
    std::function<std::unique_ptr<FEATURE>()> make;
    std::function<QByteArray()> record;
};

// The curve appears twice, once without z and once with, because the has-Z flag selects a
// different vertex layout.
std::vector<FeatureRecordCase> CurrentRecords()
{
    return {
        {"point", [] { return std::make_unique<D2PointFeature>(); }, CurrentPointRecord},
        {"curve", [] { return std::make_unique<D2CurveFeature>(); }, CurrentCurveRecord},
        {"curve with z", [] { return std::make_unique<D2CurveFeature>(); }, CurrentZCurveRecord},
        {"polygon", [] { return std::make_unique<D2PolygonFeature>(); }, CurrentPolygonRecord},
        {"annotation", [] { return std::make_unique<D2AnnoteFeature>(); }, CurrentAnnoteRecord},
    };
}

// ---- hand-built legacy records -------------------------------------------------

QByteArray LegacyPointRecord()
{
    RecordBytes r;
    // In this layout x and y come straight after the kind tag, ahead of the page-units flag and
    // the box, and there is no has-Z flag. The skipped bytes keep the later fields at their
    // offsets.
    r.I32(1).F64(10).F64(20).Skip(4).Byte(1).Box(9, 11, 19, 21);
    // Same five symbol fields as in the current layout, followed by one byte that belongs to none
    // of them; without the skip both colours would be read one byte early.
    r.I32(-5).F32(6.0f).F32(1.0f).F32(2.0f).F32(0.5f).Skip(1);
    r.I32(0x0000FF).I32(0x00FF00);         // line colour, then fill colour
    r.F32(0.4f);
    return r.bytes;
}

QByteArray LegacyCurveRecord()
{
    RecordBytes r;
    // The value sits in the header as a 32-bit float. 12.5 has an exact float form, so it can
    // later be compared with the double field without a tolerance.
    r.I32(2).Skip(8).Skip(8).F32(12.5f).Byte(0).Box(0, 3, 0, 4);
    // Line width, decoration scale, colour, line type, dash unit. The order differs from the
    // current layout, and the three symbol measurements and the trailing value are absent here.
    r.F64(0.7).F64(0.3).I32(0x112233).I32(-4).F64(2.5);
    // Two parts: (0, 0), (3, 4) and then the single vertex (1, 1).
    r.I32(2).I32(2).F64(0).F64(0).F64(3).F64(4).I32(1).F64(1).F64(1);
    return r.bytes;
}

QByteArray LegacyPolygonRecord()
{
    RecordBytes r;
    r.I32(3).Skip(8).Skip(8).F32(-3.0f).Byte(1).Box(0, 1, 0, 1);
    // Fill colour, line colour, line width and fill style; here the fill style comes last instead
    // of first, and no border fields follow.
    r.I32(0xFF0000).I32(0x00FF00).F64(0.02).I32(7);
    r.I32(1).I32(3).F64(0).F64(0).F64(1).F64(0).F64(0).F64(1);
    return r.bytes;
}

QByteArray LegacyAnnoteRecord()
{
    RecordBytes r;
    r.I32(4).F64(5).F64(6).Skip(4).Byte(1).Box(4, 8, 5, 7);
    // Text, colour, size, anchor and offsets as in the current layout, then one extra byte before
    // the font fields.
    r.Str("Old").I32(0x0000FF).F64(4.0).I32(3).F64(0.5).F64(0.75).Skip(1);
    r.I32(900).Str("Arial").Byte(0).Byte(1).I32(400);
    return r.bytes;
}

// One record for each of the four kinds. The legacy header has no has-Z flag, so there is no z
// variant to add for the curve.
std::vector<FeatureRecordCase> LegacyRecords()
{
    return {
        {"legacy point", [] { return std::make_unique<D2PointFeature>(); }, LegacyPointRecord},
        {"legacy curve", [] { return std::make_unique<D2CurveFeature>(); }, LegacyCurveRecord},
        {"legacy polygon", [] { return std::make_unique<D2PolygonFeature>(); }, LegacyPolygonRecord},
        {"legacy annotation", [] { return std::make_unique<D2AnnoteFeature>(); }, LegacyAnnoteRecord},
    };
}

// The arguments follow the order in which a record stores its box, both x bounds before both y
// bounds, so the numbers can be copied over from the record.
void ExpectLoadedBox(const D2DBox& box, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_DOUBLE_EQ(box.xmin, xmin);
    EXPECT_DOUBLE_EQ(box.xmax, xmax);
    EXPECT_DOUBLE_EQ(box.ymin, ymin);
    EXPECT_DOUBLE_EQ(box.ymax, ymax);
}

// A feature that already holds something, to show that a failed load leaves it.
std::unique_ptr<FEATURE> OccupiedFeatureLike(const FEATURE& kind)
{
    // Just the kind is taken from the argument; the contents are fixed here and differ from those
    // in the records, so a partly applied load changes what the feature stores. Anything that is
    // not a point, curve or polygon gets an annotation.
    switch (kind.type) {
    case kFeaturePoint: {
        auto p = std::make_unique<D2PointFeature>();
        p->SetPoint(-1, -2);
        p->fillColor = 0x345678;
        return p;
    }
    case kFeatureCurve: {
        auto c = MakeCurve({{{1, 1}, {2, 2}}});
        c->color = 0x999999;
        return c;
    }
    case kFeaturePolygon: {
        auto g = std::make_unique<D2PolygonFeature>();
        g->AddPart(MakePart({{0, 0}, {5, 0}, {0, 5}}));
        g->value = 3.0;
        return g;
    }
    default: {
        auto a = std::make_unique<D2AnnoteFeature>();
        a->SetText(QStringLiteral("keep"));
        a->x = 77;
        return a;
    }
    }
}

} // namespace

TEST(FeatureArchiveTest, CurrentRecordsLoadIntoTheirFieldsAndStoreBackByteForByte)
{
    for (const FeatureRecordCase& c : CurrentRecords()) {
        SCOPED_TRACE(c.name);
        const QByteArray record = c.record();
        auto feature = c.make();
        EXPECT_EQ(LoadFeature(*feature, record, kFeatureVersionWithM), 0);
        // Comparing the whole record also covers the stored box: it must be written back as read,
        // not in another form.
        EXPECT_EQ(StoreFeature(*feature), record);
        // The copy made by the next load of those bytes stores the same again.
        auto again = c.make();
        LoadFeature(*again, StoreFeature(*feature), kFeatureVersionWithM);
        EXPECT_EQ(StoreFeature(*again), record);
    }
}

// The round trip by bytes can't notice two fields swapped in the same way on reading and on
// writing. Here the members are checked by name, against values chosen to differ within a record.
TEST(FeatureArchiveTest, CurrentRecordsPutEachFieldInItsRole)
{
    D2PointFeature point;
    LoadFeature(point, CurrentPointRecord(), kFeatureVersionWithM);
    EXPECT_TRUE(point.pageUnits);
    EXPECT_TRUE(point.hasZ);
    ExpectLoadedBox(point.CachedBoundRect(), 9.8, 10.2, 19.8, 20.2);
    EXPECT_EQ(point.z, 7.5);
    EXPECT_EQ(point.m, 8.5);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 20);
    EXPECT_EQ(point.symbolCode, -3);
    EXPECT_EQ(point.size, 4.0f);
    EXPECT_EQ(point.halfSize, 0.2f);
    EXPECT_EQ(point.symbolScale, 1.5f);
    EXPECT_EQ(point.angle, 0.25f);
    EXPECT_EQ(point.fillColor, 0x00FF00);
    EXPECT_EQ(point.lineColor, 0x0000FF);
    EXPECT_EQ(point.lineWidthRatio, 0.3f);

    D2CurveFeature curve;
    // Tension is not part of the record. Setting it beforehand shows that a load puts it back to 0
    // and does not keep what the feature had.
    curve.tension = 0.5f;
    LoadFeature(curve, CurrentCurveRecord(), kFeatureVersionWithM);
    EXPECT_EQ(curve.lineType, -3);
    EXPECT_EQ(curve.lineWidth, 0.2);
    EXPECT_EQ(curve.color, 0x123456);
    EXPECT_EQ(curve.decorationScale, 0.5);
    EXPECT_EQ(curve.dashUnit, 2.0);
    EXPECT_EQ(curve.symbolSpacing, 50);
    EXPECT_EQ(curve.symbolLength, 7);
    EXPECT_EQ(curve.symbolInternalSpacing, 12);
    EXPECT_EQ(curve.value, 42);
    EXPECT_EQ(curve.tension, 0.0f);
    // The fatal form of the check is needed because the lines below dereference parts by index.
    ASSERT_EQ(curve.GetPartCount(), 2);
    EXPECT_EQ(curve.GetPart(0)->GetCount(), 0);
    ASSERT_EQ(curve.GetPart(1)->GetCount(), 3);
    EXPECT_EQ(curve.GetPart(1)->GetPoint(2)->x, 4);
    EXPECT_EQ(curve.GetPart(1)->GetPoint(2)->y, 5);
    EXPECT_FALSE(curve.GetPart(1)->HasZ());

    D2CurveFeature zcurve;
    LoadFeature(zcurve, CurrentZCurveRecord(), kFeatureVersionWithM);
    ASSERT_EQ(zcurve.GetPartCount(), 1);
    EXPECT_TRUE(zcurve.GetPart(0)->HasZ());
    // The second vertex is taken on purpose: it lands on 5, 6, 7, 8 only if the first one used up
    // all four of its doubles.
    const D2DPointZM* v = zcurve.GetPart(0)->GetPointZM(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 5);
    EXPECT_EQ(v->y, 6);
    EXPECT_EQ(v->z, 7);
    EXPECT_EQ(v->m, 8);

    D2PolygonFeature polygon;
    LoadFeature(polygon, CurrentPolygonRecord(), kFeatureVersionWithM);
    EXPECT_EQ(polygon.fillStyle, 4);
    EXPECT_EQ(polygon.fillColor, 0xABCDEF);
    EXPECT_EQ(polygon.lineColor, 0x010203);
    EXPECT_EQ(polygon.lineWidth, 0.3);
    EXPECT_EQ(polygon.borderColor, 0x0000FF);
    EXPECT_EQ(polygon.borderStyle, -3);
    EXPECT_EQ(polygon.value, 17.25);
    ASSERT_EQ(polygon.GetPartCount(), 2);
    EXPECT_EQ(polygon.GetPart(1)->GetCount(), 3);

    D2AnnoteFeature note;
    LoadFeature(note, CurrentAnnoteRecord(), kFeatureVersionWithM);
    EXPECT_EQ(note.z, 100);
    EXPECT_EQ(note.m, 0.5);
    EXPECT_EQ(note.x, 3);
    EXPECT_EQ(note.y, 4);
    EXPECT_EQ(note.GetText(), QStringLiteral("Hi"));
    EXPECT_EQ(note.color, 0x00FF00);
    EXPECT_EQ(note.size, 3.5);
    EXPECT_EQ(note.anchor, 9);
    EXPECT_EQ(note.offsetX, 1.25);
    EXPECT_EQ(note.offsetY, -2.5);
    EXPECT_EQ(note.font.escapement, 450);
    EXPECT_EQ(note.GetFaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(note.font.italic, 1);
    EXPECT_EQ(note.font.underline, 1);
    EXPECT_EQ(note.font.weight, 700);
}

// Height, width, character set and strike-out are set to unusual values in the source, so if the
// record carried them they would turn up in the loaded font. The non-ASCII face and text show that
// both strings survive the encoding.
TEST(FeatureArchiveTest, UnstoredFontMembersComeBackAsDefaults)
{
    D2AnnoteFeature source;
    source.font.height = -40;
    source.font.width = 12;
    source.font.charSet = 134;
    source.font.strikeOut = 1;
    source.font.escapement = 450;
    source.font.weight = 700;
    source.font.italic = 1;
    source.font.underline = 1;
    source.SetFaceName(QStringLiteral("宋体"));
    source.SetText(QStringLiteral("等值线 100 m"));

    D2AnnoteFeature loaded;
    LoadFeature(loaded, StoreFeature(source), kFeatureVersionWithM);
    EXPECT_EQ(loaded.font.escapement, 450);
    EXPECT_EQ(loaded.font.weight, 700);
    EXPECT_EQ(loaded.font.italic, 1);
    EXPECT_EQ(loaded.font.underline, 1);
    EXPECT_EQ(loaded.GetFaceName(), QStringLiteral("宋体"));
    EXPECT_EQ(loaded.GetText(), QStringLiteral("等值线 100 m"));
    const ZrLogFont defaults;
    EXPECT_EQ(loaded.font.height, defaults.height);
    EXPECT_EQ(loaded.font.width, defaults.width);
    // These are compared with fixed numbers instead of the default object, which pins the values
    // themselves.
    EXPECT_EQ(loaded.font.charSet, 1);
    EXPECT_EQ(loaded.font.clipPrecision, 1);
    EXPECT_EQ(loaded.font.strikeOut, 0);
}

TEST(FeatureArchiveTest, BuiltFeaturesRoundTripByteForByte)
{
    // Has-Z curve with a plain vertex slipped into one part: it is stored
    // with z and m 0 and comes back as a four-value vertex.
    auto curve = std::make_unique<D2CurveFeature>();
    // The flag on the curve decides how its vertices are written, so the two-value vertex added
    // below has to be padded to four.
    curve->hasZ = true;
    auto part = std::make_unique<D2Polyline>();
    part->AddPoint(std::make_unique<D2DPointZM>(1, 2, 3, 4));
    part->AddPoint(std::make_unique<D2DPoint>(5, 6));
    curve->AddPart(std::move(part));
    // An empty part must keep its place in the record and not be dropped.
    curve->AddPart(std::make_unique<D2Polyline>());
    curve->GetBoundRect();

    auto polygon = std::make_unique<D2PolygonFeature>();
    polygon->pageUnits = true;
    polygon->AddPart(MakePart({{0, 0}, {1, 0}, {1, 1}}));
    polygon->MarkEllipse();

    auto point = std::make_unique<D2PointFeature>();
    // Both coordinates lie far outside the range of a 32-bit float, where they would turn into
    // infinity and 0, so any narrowing on the way breaks the comparison.
    point->SetPoint(-1e300, 1e-300);
    point->symbolCode = 12;

    auto note = std::make_unique<D2AnnoteFeature>();
    note->SetText(QString(300, QChar(u'x'))); // a long text takes the wider length prefix

    // Plain pointers into objects still owned above; the curve is needed again after the loop.
    FEATURE* features[] = {curve.get(), polygon.get(), point.get(), note.get()};
    for (FEATURE* f : features) {
        SCOPED_TRACE(f->type);
        const QByteArray first = StoreFeature(*f);
        // This one is a clone and is never read from an archive: it checks that copying a feature
        // keeps all that gets stored.
        auto loaded = f->Clone();
        // Load into a feature of the same kind that held something else.
        auto target = OccupiedFeatureLike(*f);
        EXPECT_EQ(LoadFeature(*target, first, kFeatureVersionWithM), 0);
        EXPECT_EQ(StoreFeature(*target), first);
        EXPECT_EQ(StoreFeature(*loaded), first);
    }
    D2CurveFeature back;
    LoadFeature(back, StoreFeature(*curve), kFeatureVersionWithM);
    const D2DPointZM* slipped = back.GetPart(0)->GetPointZM(1);
    // A null result would mean that the vertex came back with x and y alone, so the test stops
    // before dereferencing it.
    ASSERT_NE(slipped, nullptr);
    EXPECT_EQ(slipped->x, 5);
    EXPECT_EQ(slipped->z, 0);
    EXPECT_EQ(slipped->m, 0);
}

TEST(FeatureArchiveTest, MeasureIsReadOnlyFromTheVersionThatStoresIt)
{
    // Each has-Z record built with or without its m values; the older
    // version reads z and leaves m at 0, and both consume the whole record.
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<FEATURE>()> make;
        std::function<QByteArray(bool)> record;
        // A failed ASSERT inside the check leaves just that function, so the remaining kinds and
        // versions still run.
        std::function<void(const FEATURE&, bool)> check;
    };
    const Kind kinds[] = {
        {"point", [] { return std::make_unique<D2PointFeature>(); },
         [](bool withM) {
             RecordBytes r;
             // If the older version wrongly read an m after z = 11, it would take x = 1 for m and
             // then 2 for x; the checks on x and y catch such a shift.
             r.I32(1).Byte(0).Byte(1).Box(0, 0, 0, 0).F64(11);
             if (withM)
                 r.F64(12);
             r.F64(1).F64(2).I32(-1).F32(5).F32(0).F32(1).F32(0).I32(0).I32(0).F32(0.2f);
             return r.bytes;
         },
         [](const FEATURE& f, bool withM) {
             const auto& p = static_cast<const D2PointFeature&>(f);
             EXPECT_EQ(p.z, 11);
             EXPECT_EQ(p.m, withM ? 12 : 0);
             EXPECT_EQ(p.x, 1);
             EXPECT_EQ(p.y, 2);
         }},
        {"curve", [] { return std::make_unique<D2CurveFeature>(); },
         [](bool withM) {
             RecordBytes r;
             r.I32(2).Byte(0).Byte(1).Box(0, 0, 0, 0);
             r.I32(-1).F64(0.05).I32(0).F64(0.1).F64(3).F64(100).F64(13).F64(25).F64(0);
             r.I32(1).I32(2);
             for (int i = 0; i < 2; ++i) {
                 // The second vertex becomes 11, 12, 13 and, with m, 14. It is the one checked
                 // later, since a wrong vertex size first shows after the first vertex.
                 r.F64(10 * i + 1).F64(10 * i + 2).F64(10 * i + 3);
                 if (withM)
                     r.F64(10 * i + 4);
             }
             return r.bytes;
         },
         [](const FEATURE& f, bool withM) {
             const auto& c = static_cast<const D2CurveFeature&>(f);
             ASSERT_EQ(c.GetPartCount(), 1);
             ASSERT_EQ(c.GetPart(0)->GetCount(), 2);
             const D2DPointZM* v = c.GetPart(0)->GetPointZM(1);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->x, 11);
             EXPECT_EQ(v->y, 12);
             EXPECT_EQ(v->z, 13);
             EXPECT_EQ(v->m, withM ? 14 : 0);
         }},
        {"polygon", [] { return std::make_unique<D2PolygonFeature>(); },
         [](bool withM) {
             RecordBytes r;
             r.I32(3).Byte(0).Byte(1).Box(0, 0, 0, 0);
             r.I32(-1).I32(0).I32(0).F64(0.01).I32(0).I32(0).F64(-1);
             r.I32(1).I32(1).F64(1).F64(2).F64(3);
             if (withM)
                 r.F64(4);
             return r.bytes;
         },
         [](const FEATURE& f, bool withM) {
             const auto& g = static_cast<const D2PolygonFeature&>(f);
             ASSERT_EQ(g.GetPartCount(), 1);
             const D2DPointZM* v = g.GetPart(0)->GetPointZM(0);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->z, 3);
             EXPECT_EQ(v->m, withM ? 4 : 0);
         }},
        {"annotation", [] { return std::make_unique<D2AnnoteFeature>(); },
         [](bool withM) {
             RecordBytes r;
             r.I32(4).Byte(0).Byte(1).Box(0, 0, 0, 0).F64(21);
             if (withM)
                 r.F64(22);
             r.F64(1).F64(2).Str("t").I32(0).F64(2.5).I32(7).F64(0).F64(0).I32(0).Str("Arial").Byte(0).Byte(0).I32(0);
             return r.bytes;
         },
         [](const FEATURE& f, bool withM) {
             const auto& a = static_cast<const D2AnnoteFeature&>(f);
             EXPECT_EQ(a.z, 21);
             EXPECT_EQ(a.m, withM ? 22 : 0);
             EXPECT_EQ(a.x, 1);
             EXPECT_EQ(a.GetText(), QStringLiteral("t"));
         }},
    };
    // 20000 is the last version without m and 20001 the first with it; 20003 shows that the rule
    // is a lower bound and not a match on one number.
    const struct {
        int version;
        bool withM;
    } versions[] = {{20000, false}, {20001, true}, {20003, true}};
    for (const Kind& k : kinds) {
        for (const auto& v : versions) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(v.version));
            auto f = k.make();
            EXPECT_EQ(LoadFeature(*f, k.record(v.withM), v.version), 0);
            k.check(*f, v.withM);
            // m is always written, whatever version the record came from.
            EXPECT_EQ(StoreFeature(*f).size(), k.record(true).size());
        }
    }
}

TEST(FeatureArchiveTest, LegacyRecordsLoadWithTheirOwnFieldOrder)
{
    D2PointFeature point;
    // Preset because the legacy record can't say anything about z: loading must clear both the
    // flag and the value, not leave them standing.
    point.hasZ = true;
    point.z = 9;
    // The legacy loads in this test use 10205, 10000 and 19999, so the one layout is exercised
    // across that version range.
    EXPECT_EQ(LoadFeature(point, LegacyPointRecord(), 10205), 0);
    EXPECT_FALSE(point.hasZ);
    EXPECT_EQ(point.z, 0);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 20);
    EXPECT_TRUE(point.pageUnits);
    ExpectLoadedBox(point.CachedBoundRect(), 9, 11, 19, 21);
    EXPECT_EQ(point.symbolCode, -5);
    EXPECT_EQ(point.size, 6.0f);
    EXPECT_EQ(point.halfSize, 1.0f);
    EXPECT_EQ(point.symbolScale, 2.0f);
    EXPECT_EQ(point.angle, 0.5f);
    // The two colours are stored in the opposite order to the current layout: line first, then
    // fill.
    EXPECT_EQ(point.lineColor, 0x0000FF);
    EXPECT_EQ(point.fillColor, 0x00FF00);
    EXPECT_EQ(point.lineWidthRatio, 0.4f);

    D2CurveFeature curve;
    EXPECT_EQ(LoadFeature(curve, LegacyCurveRecord(), 10000), 0);
    EXPECT_EQ(curve.value, 12.5);
    EXPECT_FALSE(curve.pageUnits);
    ExpectLoadedBox(curve.CachedBoundRect(), 0, 3, 0, 4);
    EXPECT_EQ(curve.lineWidth, 0.7);
    EXPECT_EQ(curve.decorationScale, 0.3);
    EXPECT_EQ(curve.color, 0x112233);
    EXPECT_EQ(curve.lineType, -4);
    EXPECT_EQ(curve.dashUnit, 2.5);
    // The three symbol measurements are missing from the legacy curve and must match those of a
    // newly made one.
    const D2CurveFeature defaults;
    EXPECT_EQ(curve.symbolSpacing, defaults.symbolSpacing);
    EXPECT_EQ(curve.symbolLength, defaults.symbolLength);
    EXPECT_EQ(curve.symbolInternalSpacing, defaults.symbolInternalSpacing);
    ASSERT_EQ(curve.GetPartCount(), 2);
    EXPECT_EQ(curve.GetPart(0)->GetPoint(1)->x, 3);
    EXPECT_EQ(curve.GetPart(0)->GetPoint(1)->y, 4);
    EXPECT_EQ(curve.GetPart(1)->GetCount(), 1);
    EXPECT_FALSE(curve.GetPart(0)->HasZ());

    D2PolygonFeature polygon;
    EXPECT_EQ(LoadFeature(polygon, LegacyPolygonRecord(), 19999), 0);
    EXPECT_EQ(polygon.value, -3.0);
    EXPECT_TRUE(polygon.pageUnits);
    EXPECT_EQ(polygon.fillColor, 0xFF0000);
    EXPECT_EQ(polygon.lineColor, 0x00FF00);
    EXPECT_EQ(polygon.lineWidth, 0.02);
    EXPECT_EQ(polygon.fillStyle, 7);
    // The legacy polygon has no border fields, so both are expected to be 0.
    EXPECT_EQ(polygon.borderColor, 0);
    EXPECT_EQ(polygon.borderStyle, 0);
    ASSERT_EQ(polygon.GetPartCount(), 1);
    EXPECT_EQ(polygon.GetPart(0)->GetCount(), 3);

    D2AnnoteFeature note;
    EXPECT_EQ(LoadFeature(note, LegacyAnnoteRecord(), 10000), 0);
    EXPECT_EQ(note.x, 5);
    EXPECT_EQ(note.y, 6);
    EXPECT_TRUE(note.pageUnits);
    ExpectLoadedBox(note.CachedBoundRect(), 4, 8, 5, 7);
    EXPECT_EQ(note.GetText(), QStringLiteral("Old"));
    EXPECT_EQ(note.color, 0x0000FF);
    EXPECT_EQ(note.size, 4.0);
    EXPECT_EQ(note.anchor, 3);
    EXPECT_EQ(note.offsetX, 0.5);
    EXPECT_EQ(note.offsetY, 0.75);
    EXPECT_EQ(note.font.escapement, 900);
    EXPECT_EQ(note.GetFaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(note.font.italic, 0);
    EXPECT_EQ(note.font.underline, 1);
    EXPECT_EQ(note.font.weight, 400);

    // A legacy feature is stored in the current layout, which reads back the same.
    FEATURE* loaded[] = {&point, &curve, &polygon, &note};
    for (FEATURE* f : loaded) {
        auto again = f->Clone();
        const QByteArray current = StoreFeature(*f);
        // The legacy layout brings no z and hence no m, so rereading does not depend on whether
        // this version includes m.
        LoadFeature(*again, current, kFeatureVersionCurrent);
        EXPECT_EQ(StoreFeature(*again), current) << f->type;
    }
}

// Loads each record cut at every length from 0 up to one byte short, and compares what the
// occupied target stores before and after. This holds only if a load changes the target after the
// whole record has been read.
TEST(FeatureArchiveTest, EveryTruncationThrowsAndLeavesTheFeatureAsItWas)
{
    std::vector<std::pair<FeatureRecordCase, int>> all;
    for (const FeatureRecordCase& c : CurrentRecords())
        all.push_back({c, kFeatureVersionWithM});
    for (const FeatureRecordCase& c : LegacyRecords())
        all.push_back({c, 10000});
    for (const auto& [c, version] : all) {
        const QByteArray record = c.record();
        for (qsizetype cut = 0; cut < record.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            // The temporary feature serves to name the kind and is gone after this statement; the
            // target keeps no link to it.
            auto target = OccupiedFeatureLike(*c.make());
            const QByteArray before = StoreFeature(*target);
            try {
                LoadFeature(*target, record.left(cut), version);
                ADD_FAILURE() << "no exception";
            } catch (const CArchiveException& e) {
                // Two causes are possible: a field that runs out of data gives endOfFile, while a
                // count that no longer fits the remaining bytes gives badSchema. Cutting one byte
                // off the curve leaves 47 of the 48 bytes its last three vertices need, which is
                // the second case.
                EXPECT_TRUE(e.m_cause == CArchiveException::endOfFile || e.m_cause == CArchiveException::badSchema);
            }
            EXPECT_EQ(StoreFeature(*target), before);
        }
    }
}

TEST(FeatureArchiveTest, CountsBeyondTheBytesLeftFailBeforeAllocating)
{
    // Everything up to the part count, returned by value so that each case appends its own counts
    // to a separate copy.
    const auto curveHead = [](bool hasZ) {
        RecordBytes r;
        r.I32(2).Byte(0).Byte(hasZ ? 1 : 0).Box(0, 0, 0, 0);
        r.I32(-1).F64(0.05).I32(0).F64(0.1).F64(3).F64(100).F64(13).F64(25).F64(0);
        return r;
    };
    struct Case {
        const char* name;
        QByteArray record;
        int version;
    };
    std::vector<Case> cases;
    {
        RecordBytes r = curveHead(false);
        // At four bytes a part the need is just under 2^33. In signed 32-bit arithmetic the
        // product would wrap to -4 and look as if it fitted, so the check has to work in a wider
        // type.
        r.I32(0x7FFFFFFF).I32(0);
        cases.push_back({"part count near 2^31", r.bytes, 20001});
    }
    {
        // Three parts need at least 12 bytes; only 8 follow.
        RecordBytes r = curveHead(false);
        r.I32(3).I32(0).I32(0);
        cases.push_back({"part count one too many", r.bytes, 20001});
    }
    {
        RecordBytes r = curveHead(false);
        r.I32(1).I32(0x7FFFFFFF).F64(1).F64(2);
        cases.push_back({"vertex count near 2^31", r.bytes, 20001});
    }
    {
        RecordBytes r = curveHead(false);
        // Three vertices of 16 bytes need 48, and five doubles give 40.
        r.I32(1).I32(3).F64(1).F64(2).F64(3).F64(4).F64(5);
        cases.push_back({"vertex count one too many", r.bytes, 20001});
    }
    {
        // 48 bytes are two vertices of x, y, z but only one and a half of x, y, z, m.
        RecordBytes r = curveHead(true);
        r.I32(1).I32(2).F64(1).F64(2).F64(3).F64(4).F64(5).F64(6);
        cases.push_back({"has-Z vertices counted with their m", r.bytes, 20001});
    }
    {
        RecordBytes r;
        r.I32(3).Skip(8).Skip(8).F32(0).Byte(0).Box(0, 0, 0, 0).I32(0).I32(0).F64(0).I32(0);
        // 0x40000000 vertices of 16 bytes make 2^34, which is 0 modulo 2^32: a product kept in 32
        // bits would pass as needing nothing.
        r.I32(1).I32(0x40000000).F64(0).F64(0);
        cases.push_back({"legacy ring", r.bytes, 10000});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2PolygonFeature polygon;
        D2CurveFeature curve;
        // The single legacy case is a polygon record and the others are curves, so the version is
        // enough to choose the target.
        FEATURE& target = c.version < kFeatureVersionCurrent ? static_cast<FEATURE&>(polygon) : curve;
        try {
            LoadFeature(target, c.record, c.version);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            // The cause tells the two kinds of failure apart: badSchema means that the count
            // itself was refused, whereas reading on to the end of the data would give endOfFile.
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
            EXPECT_FALSE(e.m_detail.isEmpty());
        }
        EXPECT_EQ(curve.GetPartCount(), 0);
        EXPECT_EQ(polygon.GetPartCount(), 0);
    }

    // The same two vertices fit when the version stores no m.
    RecordBytes fits = curveHead(true);
    fits.I32(1).I32(2).F64(1).F64(2).F64(3).F64(4).F64(5).F64(6);
    D2CurveFeature curve;
    // Without m a vertex takes 24 bytes, so the same 48 bytes hold exactly two.
    EXPECT_EQ(LoadFeature(curve, fits.bytes, 20000), 0);
    EXPECT_EQ(curve.GetVertexCount(), 2);
}

// Zero and negative counts are accepted as empty and are not errors. A negative vertex count still
// yields its part: counts -5 and 0 give two parts with no vertices.
TEST(FeatureArchiveTest, CountsOfZeroOrLessGiveNoPartsOrEmptyParts)
{
    const struct {
        std::int32_t partCount;
        std::vector<std::int32_t> vertexCounts;
        int expectedParts;
    } cases[] = {
        {0, {}, 0},
        {-1, {}, 0},
        {static_cast<std::int32_t>(0x80000000u), {}, 0},
        {2, {-5, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partCount);
        RecordBytes r;
        r.I32(3).Byte(0).Byte(0).Box(0, 0, 0, 0).I32(-1).I32(0).I32(0).F64(0.01).I32(0).I32(0).F64(-1);
        r.I32(c.partCount);
        for (std::int32_t n : c.vertexCounts)
            r.I32(n);
        D2PolygonFeature polygon;
        EXPECT_EQ(LoadFeature(polygon, r.bytes, 20001), 0);
        ASSERT_EQ(polygon.GetPartCount(), c.expectedParts);
        for (int i = 0; i < polygon.GetPartCount(); ++i)
            EXPECT_EQ(polygon.GetPart(i)->GetCount(), 0);
    }
}

// The kind tag at the start of a record must match the feature reading it: here tags 2 and 1 meet
// a polygon, whose tag is 3. The check applies to both layouts.
TEST(FeatureArchiveTest, ARecordOfAnotherKindIsRefused)
{
    const struct {
        const char* name;
        QByteArray record;
        int version;
    } cases[] = {
        {"curve record read as polygon", CurrentCurveRecord(), 20001},
        {"point record read as polygon", CurrentPointRecord(), 20001},
        {"legacy curve read as polygon", LegacyCurveRecord(), 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D2PolygonFeature polygon;
        try {
            LoadFeature(polygon, c.record, c.version);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        }
        // The stored tag must not have been written into the feature before it was compared.
        EXPECT_EQ(polygon.type, kFeaturePolygon);
    }
}

TEST(FeatureArchiveTest, StreamsWithoutALengthReadLongPartsInPiecesAndFailAtTheirRealEnd)
{
    // Longer than one read piece, so the part is assembled from several.
    auto curve = std::make_unique<D2CurveFeature>();
    auto part = std::make_unique<D2Polyline>();
    // 20000 vertices of 16 bytes make 320000 bytes. Halves are exact in binary, so y can be
    // compared without a tolerance.
    for (int i = 0; i < 20000; ++i)
        part->AddPoint(i, -i * 0.5);
    curve->AddPart(std::move(part));
    const QByteArray record = StoreFeature(*curve);

    D2CurveFeature loaded;
    LoadFeatureFromPipe(loaded, record, kFeatureVersionWithM);
    ASSERT_EQ(loaded.GetVertexCount(), 20000);
    EXPECT_EQ(loaded.GetPart(0)->GetPoint(19999)->x, 19999);
    // A vertex from the middle, to notice bytes lost or repeated where two pieces meet.
    EXPECT_EQ(loaded.GetPart(0)->GetPoint(12345)->y, -12345 * 0.5);
    EXPECT_EQ(StoreFeature(loaded), record);

    // A false count on a stream cannot be checked up front: it fails where the data ends.
    RecordBytes r;
    r.I32(2).Byte(0).Byte(0).Box(0, 0, 0, 0);
    r.I32(-1).F64(0.05).I32(0).F64(0.1).F64(3).F64(100).F64(13).F64(25).F64(0);
    r.I32(1).I32(0x7FFFFFFF).F64(1).F64(2);
    D2CurveFeature target;
    try {
        LoadFeatureFromPipe(target, r.bytes, kFeatureVersionWithM);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        // The same kind of count gives badSchema when the length is known; here the four bytes of
        // each count can be read and the failure comes only when the vertex data stops.
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // Vertices read before the failure must not show up as a part of the target.
    EXPECT_EQ(target.GetPartCount(), 0);
}

TEST(FeatureArchiveTest, FaceNamesKeepTheirFirst31Characters)
{
    const QString longFace = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); // 36
    // The 26 letters and the digits 0 to 4.
    const QString face31 = longFace.left(31);
    // A character outside the basic plane at the cut is dropped whole.
    const QString surrogateAtCut = QString(30, QChar(u'a')) + QString::fromUcs4(U"\U00020000") + QStringLiteral("b");

    // Besides the two cuts, the cases cover a name of exactly 31 characters, a short one and a
    // null string, none of which may change.
    const struct {
        QString in;
        QString kept;
    } cases[] = {
        {longFace, face31},
        {face31, face31},
        {QStringLiteral("Arial"), QStringLiteral("Arial")},
        {QString(), QString()},
        {surrogateAtCut, QString(30, QChar(u'a'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        D2AnnoteFeature note;
        note.SetFaceName(c.in);
        EXPECT_EQ(note.GetFaceName(), c.kept);

        // A stored face of any length is cut the same way when it is read,
        // and a face set directly on the font record is cut when it is written.
        RecordBytes r;
        // The has-Z flag is 0, so the two doubles after the box are x and y, with no z or m before
        // them.
        r.I32(4).Byte(0).Byte(0).Box(0, 0, 0, 0).F64(0).F64(0).Str("").I32(0).F64(2.5).I32(7).F64(0).F64(0);
        r.I32(0).Str(c.in.toUtf8()).Byte(0).Byte(0).I32(0);
        D2AnnoteFeature loaded;
        EXPECT_EQ(LoadFeature(loaded, r.bytes, 20001), 0);
        EXPECT_EQ(loaded.GetFaceName(), c.kept);

        D2AnnoteFeature direct;
        // Assigning the member goes around SetFaceName, so the cut has to happen on writing; the
        // result must equal the bytes of the feature that used the setter.
        direct.font.faceName = c.in;
        EXPECT_EQ(StoreFeature(direct), StoreFeature(note));
    }
}

TEST(FeatureArchiveTest, AnyDamagedByteGivesAFeatureOrAnArchiveError)
{
    // Every byte of every record overwritten with values that turn counts
    // negative, huge or into string markers: loading either succeeds, and the
    // result stores and reloads to the same bytes, or throws the archive's
    // own exception. Run under the sanitizers this also checks that no damage
    // reads or allocates out of bounds.
    std::vector<std::pair<FeatureRecordCase, int>> all;
    for (const FeatureRecordCase& c : CurrentRecords())
        all.push_back({c, kFeatureVersionWithM});
    for (const FeatureRecordCase& c : LegacyRecords())
        all.push_back({c, 10000});
    int loaded = 0;
    int refused = 0;
    for (const auto& [c, version] : all) {
        const QByteArray record = c.record();
        for (qsizetype at = 0; at < record.size(); ++at) {
            // Set in the high byte of a count, 0xFF and 0x80 make it negative and 0x7F makes it
            // huge. Where the byte already holds the value, the record is unchanged and simply
            // loads.
            for (char value : {char(0xFF), char(0x80), char(0x7F), char(0x00)}) {
                QByteArray damaged = record;
                damaged[at] = value;
                auto target = c.make();
                try {
                    // Only the archive's own exception is caught, so any other type escapes the
                    // loop and fails the test.
                    LoadFeature(*target, damaged, version);
                } catch (const CArchiveException&) {
                    ++refused;
                    continue;
                }
                ++loaded;
                const QByteArray stored = StoreFeature(*target);
                auto again = c.make();
                // The version is fixed here even for legacy records, because the stored bytes are
                // in the current layout. This load stands outside the try block: bytes the feature
                // wrote itself must be readable.
                LoadFeature(*again, stored, kFeatureVersionWithM);
                // Bytes are compared and not fields, since damage can produce a NaN, which is
                // unequal to itself: the 6.0f in the legacy point is 0x40C00000 and turns into one
                // when its top byte becomes 0x7F.
                ASSERT_EQ(StoreFeature(*again), stored) << c.name << " byte " << at;
            }
        }
    }
    // Both outcomes occur, so the damage reached the counts and the checks.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
