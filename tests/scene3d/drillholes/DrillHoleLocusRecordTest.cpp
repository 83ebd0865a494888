// The drill-trace layer's record: written and read back whole, the older
// record of float points widened and written anew, foreign and damaged
// records refused before anything is allocated, and a map holding the
// drill-hole layer kinds opened with them.
#include "ArchiveBytes.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace locus_record_test {

using namespace zr::scene3d::drillholes;
using zr::scene3d::C3DLayer;
using zr::scene3d::Zr3DBase;

// Points come in by value and are moved into the trace, so a caller's braced list is not copied a
// second time. Depths are taken as given, without sorting or checking.
DrillHoleTrace RecordTrace(const QString& id, std::vector<TracePoint> points)
{
    DrillHoleTrace t;
    t.HoleID = id;
    t.Points = std::move(points);
    return t;
}

// The traces have three points, one point and two points, and one ID holds non-Latin characters,
// so the record has to carry varying lengths and full Unicode. The depth 33.3 is the one number
// here that a float cannot hold exactly. If points were narrowed to float on the way, the exact
// comparison after reading would fail on it.
std::vector<DrillHoleTrace> SampleTraces()
{
    return {RecordTrace(QStringLiteral("DH-01"), {{512345.25, 4123456.75, 1012.5, 0},
                                            {512350.125, 4123460.5, 980.0, 33.3},
                                            {512361.0, 4123470.0, 940.25, 80.0}}),
            RecordTrace(QStringLiteral("钻孔-2"), {{512400, 4123500, 1000, 0}}),
            RecordTrace(QStringLiteral("DH-03"), {{512500, 4123400, 995, 0}, {512500, 4123400, 895, 100}})};
}

// Sets values that a fresh layer is unlikely to have, so that a field left out of the record shows
// up after reading. DrillHoleZ of -1 goes with the typed elevation in DrillHoleZValue: the
// elevation then comes from that number and not from a column. The traces are adopted last, when
// channels and drawing parameters are already in place.
std::unique_ptr<C3DDrillHoleLocus> SampleLayer()
{
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->SetName(QStringLiteral("collars_Drillhole Trace"));
    DrillHoleChannels c;
    c.DrillHoleID = 0;
    c.DrillHoleX = 1;
    c.DrillHoleY = 2;
    c.DrillHoleZ = -1;
    c.DrillHoleZValue = 1012.5;
    c.DrillHoleDepth = 4;
    c.SurveyID = 0;
    c.SurveyExtend = 1;
    c.SurveyAzimuth = 2;
    c.SurveyDip = 3;
    layer->SetChannels(c);
    layer->DHLocus_Param.Symbol = 3;
    layer->DHLocus_Param.SymbolSize = 12.5;
    layer->DHLocus_Param.clrSymbol = 0x123456;
    layer->DHLocus_Param.LabelFont = QStringLiteral("宋体");
    layer->DHLocus_Param.ScaleSpace = 50;
    layer->DHLocus_Param.clrDepthLabel = 0xABCDEF;
    layer->AdoptTraces(SampleTraces());
    return layer;
}

// Takes the layer by non-const reference because Serialize serves both directions and the archive
// decides which one runs. The raw bytes are returned so that tests can compare two records or
// search one for its tag.
QByteArray Store(C3DDrillHoleLocus& layer)
{
    return zrtest::StoreBytes([&layer](CArchive& ar) { layer.Serialize(ar); });
}

// Reads into a fresh layer, so whatever the tests find in it was set by its constructor or by the
// record. Serialize has to report success as well as return without throwing.
std::unique_ptr<C3DDrillHoleLocus> Load(const QByteArray& bytes)
{
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    zrtest::LoadBytes(bytes, [&layer](CArchive& ar) { EXPECT_TRUE(layer->Serialize(ar)); });
    return layer;
}

// A record as a writer of the older layout puts it down: the layer base,
// then the body with points as floats, and counts as given.
struct Record {
    // The default is the older tag that the reader accepts. Tests replace it to imitate another
    // version or another class while the body stays the same.
    QString tag = QStringLiteral("3DDrillHoleLocus_1.0.0");
    bool floats = true;
    // Only the number written, not the number of holes that follow: Bytes puts down two holes
    // whatever stands here. A value other than 2 therefore makes a record that contradicts its own
    // contents.
    std::int32_t traceCount = 2;
    // Likewise only the number written for the first hole, which has two points unless the record
    // is cut.
    std::int32_t firstPointCount = 2;
    bool cut = false; // the file ends inside the first trace's points

    // Puts the fields down one by one instead of asking the layer to write them, since the layer
    // itself writes the newer layout. The order and width of the fields must match what the reader
    // expects, as nothing in the bytes marks where a field begins.
    QByteArray Bytes() const
    {
        return zrtest::StoreBytes([this](CArchive& ar) {
            C3DDrillHoleLocus base;
            base.SetName(QStringLiteral("old"));
            // The larger bound comes first on each axis.
            base.Extent = {512400, 512345, 4123500, 4123456, 1012, 900};
            // The qualified call bypasses the override in C3DDrillHoleLocus and writes the base
            // part alone. An unqualified call would add a complete body of the newer layout ahead
            // of the handmade one.
            base.C3DLayer::Serialize(ar);
            // The explicit casts fix the width of each number in the stream. The 4 that follows
            // the 0.0 is the value the tests expect back in DrillHoleDepth.
            ar << tag << QStringLiteral("collars.zdb") << std::int32_t(0) << std::int32_t(1) << std::int32_t(2)
               << std::int32_t(3) << 0.0 << std::int32_t(4) << QString() << std::int32_t(-1) << std::int32_t(-1)
               << std::int32_t(-1) << std::int32_t(-1);
            // The leading 1 comes back as Symbol and the closing 100.0 as ScaleSpace, so checking
            // these two shows that the reader kept in step through the whole block.
            ar << std::int32_t(1) << 8.0 << std::uint32_t(0xFF8080) << 10.0 << std::uint32_t(0xFF8080) << 1.0
               << std::uint32_t(0xAAAAAA) << 2.0 << 10.0 << std::uint32_t(0x141414) << QStringLiteral("Arial")
               << 100.0;
            ar << traceCount;
            // Writes x, y, z and depth in that order. As floats a point takes 16 bytes.
            const auto point = [&](double x, double y, double z, double d) {
                if (floats)
                    ar << float(x) << float(y) << float(z) << float(d);
                else
                    ar << x << y << z << d;
            };
            ar << QStringLiteral("OLD-1") << firstPointCount;
            point(512345.3, 4123456.7, 1012.1, 0);
            // Leaves 16 bytes of points where the default count of 2 promises 32. The reader can
            // tell this from the bytes left, which is why the test expects badSchema here and not
            // endOfFile.
            if (cut)
                return;
            point(512345.3, 4123456.7, 912.1, 100);
            ar << QStringLiteral("OLD-2") << std::int32_t(1);
            point(512400.1, 4123500.2, 1000.0, 0);
        });
    }
};

// A stream whose length cannot be known beforehand (a pipe).
class SequentialBytes : public QIODevice {
public:
    // Opens itself, so it can be handed to an archive straight away. The bytes are a member of
    // their own and outlive the caller's temporary.
    explicit SequentialBytes(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // Tells QIODevice that there is no random access, so the reader cannot take the device's size
    // as the total length.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_at);
        // Covers two situations: at the end of the bytes the answer is -1, while a request for
        // zero bytes before the end gets 0 and does not count as the end.
        if (n <= 0)
            return m_at >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// Stores a layer, reads it into a new one and compares field by field, then stores the copy again.
TEST(DrillHoleLocusRecordTest, ALayerReadsBackAsItWasWritten)
{
    auto layer = SampleLayer();
    const QByteArray bytes = Store(*layer);
    auto back = Load(bytes);
    EXPECT_EQ(back->GetName(), layer->GetName());
    EXPECT_EQ(back->LayerType, zr::scene3d::layer3d::kDrillTrace);
    EXPECT_EQ(back->Extent, layer->Extent);
    EXPECT_EQ(back->DHLocus_Param, layer->DHLocus_Param);
    const DrillHoleChannels a = back->Channels(), b = layer->Channels();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // The sizes must agree before the loop, which indexes both lists with one counter; ASSERT
    // stops the test here otherwise.
    ASSERT_EQ(back->Traces.size(), layer->Traces.size());
    for (std::size_t i = 0; i < back->Traces.size(); ++i) {
        EXPECT_EQ(back->Traces[i].HoleID, layer->Traces[i].HoleID);
        ASSERT_EQ(back->Traces[i].Points.size(), layer->Traces[i].Points.size());
        for (std::size_t k = 0; k < back->Traces[i].Points.size(); ++k) {
            const TracePoint& p = back->Traces[i].Points[k];
            const TracePoint& q = layer->Traces[i].Points[k];
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.depth == q.depth) << i << "," << k;
        }
    }
    // Nothing of GL or labels is stored: the read layer is not built yet,
    // and its first build gives the same geometry.
    EXPECT_EQ(back->GeometryGeneration(), 0u);
    back->Build();
    EXPECT_EQ(back->Geometry().indices, layer->Geometry().indices);
    EXPECT_EQ(back->DepthLabels.size(), layer->DepthLabels.size());
    // Equal bytes from the second store show that reading lost nothing the record holds, and that
    // Build changed none of the stored values.
    EXPECT_EQ(Store(*back), bytes);
    EXPECT_TRUE(bytes.contains(QByteArray("3DDrillHoleLocus_1.1.0")));
}

TEST(DrillHoleLocusRecordTest, AnOlderRecordReadsItsFloatsAndIsWrittenAnew)
{
    for (const char* tag : {"3DDrillHoleLocus_1.0.0", "3ddrillholelocus_1.0.0"}) {
        SCOPED_TRACE(tag);
        Record record;
        record.tag = QString::fromLatin1(tag);
        auto layer = Load(record.Bytes());
        ASSERT_EQ(layer->Traces.size(), 2u);
        EXPECT_EQ(layer->Traces[0].HoleID, QStringLiteral("OLD-1"));
        ASSERT_EQ(layer->Traces[0].Points.size(), 2u);
        // The stored floats, widened: 4123456.7 lands on the float grid.
        EXPECT_EQ(layer->Traces[0].Points[0].y, double(float(4123456.7)));
        EXPECT_EQ(layer->Traces[0].Points[1].z, double(float(912.1)));
        EXPECT_EQ(layer->Traces[0].Points[1].depth, 100.0);
        EXPECT_EQ(layer->Traces[1].Points.size(), 1u);
        EXPECT_EQ(layer->DrillHoleDepth, 4);
        EXPECT_EQ(layer->DHLocus_Param.Symbol, 1);
        EXPECT_EQ(layer->DHLocus_Param.ScaleSpace, 100.0);
        const QByteArray again = Store(*layer);
        EXPECT_TRUE(again.contains(QByteArray("3DDrillHoleLocus_1.1.0")));
        // The old version number must be gone from the bytes altogether, since the points behind
        // it are now doubles and a reader trusting that number would take them for floats.
        EXPECT_FALSE(again.contains(QByteArray("_1.0.0")));
        auto back = Load(again);
        ASSERT_EQ(back->Traces.size(), 2u);
        // The second round trip must not move the point again: 4123456.75 is stored as a double
        // and returns unchanged.
        EXPECT_EQ(back->Traces[0].Points[0].y, layer->Traces[0].Points[0].y);
    }
}

TEST(DrillHoleLocusRecordTest, ForeignNewerAndDamagedRecordsAreRefused)
{
    struct Case {
        const char* what;
        Record record;
        CArchiveException::Cause cause;
    };
    // Starts from a readable record and applies one change, so each case differs from a good
    // record only in the field it names.
    const auto with = [](auto change) {
        Record r;
        change(r);
        return r;
    };
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    // A count that is negative or needs more bytes than are left gives badSchema. With 1000 points
    // the record claims 16000 bytes, far more than it has. Three holes are few enough to pass such
    // a check, so both real holes are read and the third runs into endOfFile.
    const Case cases[] = {
        {"newer", with([](Record& r) { r.tag = QStringLiteral("3DDrillHoleLocus_1.2.0"); }),
         CArchiveException::badSchema},
        {"other class", with([](Record& r) { r.tag = QStringLiteral("3DDrillHoleLithology_1.0.0"); }),
         CArchiveException::badSchema},
        {"negative holes", with([](Record& r) { r.traceCount = -1; }), CArchiveException::badSchema},
        {"huge holes", with([huge](Record& r) { r.traceCount = huge; }), CArchiveException::badSchema},
        {"negative points", with([](Record& r) { r.firstPointCount = -5; }), CArchiveException::badSchema},
        {"huge points", with([huge](Record& r) { r.firstPointCount = huge; }), CArchiveException::badSchema},
        {"more points than bytes", with([](Record& r) { r.firstPointCount = 1000; }), CArchiveException::badSchema},
        {"cut inside the points", with([](Record& r) { r.cut = true; }), CArchiveException::badSchema},
        {"fewer holes than counted", with([](Record& r) { r.traceCount = 3; }), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the try block so that its state can still be examined after the
        // exception.
        C3DDrillHoleLocus layer;
        try {
            zrtest::LoadBytes(c.record.Bytes(), [&layer](CArchive& ar) { layer.Serialize(ar); });
            ADD_FAILURE() << "read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
        }
        // Holds for the last case too, where two holes were read before the failure: a refused
        // record leaves no partial list in the layer.
        EXPECT_TRUE(layer.Traces.empty());
    }
    // A damaged count is reported naming the layer.
    Record damaged;
    damaged.firstPointCount = huge;
    try {
        // The name "old" belongs to the base part, which is read before the counts, so it is
        // already known when the first point count is refused. The same damage is caught as
        // CArchiveException in the loop above, so the error has to fit both handlers.
        zrtest::LoadBytes(damaged.Bytes(), [](CArchive& ar) {
            C3DDrillHoleLocus layer;
            layer.Serialize(ar);
        });
        ADD_FAILURE() << "read";
    } catch (const zr::scene3d::C3DMapReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("old"))) << e.Message().toStdString();
    }
}

TEST(DrillHoleLocusRecordTest, AHugeCountOnAStreamEndsAtTheEndOfItsBytes)
{
    // The bytes left cannot be known: the reading runs into the end of the
    // data without first reserving room for the count.
    for (std::int32_t count : {std::numeric_limits<std::int32_t>::max(), 100000000}) {
        Record record;
        record.firstPointCount = count;
        SequentialBytes stream(record.Bytes());
        // The archive is set directly on the device, as LoadBytes takes a byte array whose length
        // is known. At 16 bytes a point, a count of 100000000 claims 1.6 GB, so reserving by the
        // count would be costly even where it succeeded.
        CArchive ar(&stream, CArchive::load);
        C3DDrillHoleLocus layer;
        EXPECT_THROW(layer.Serialize(ar), CArchiveException);
        EXPECT_TRUE(layer.Traces.empty());
    }
}

// Registration has to come before reading, because the map reader creates its layers from stored
// type codes. The loop first checks that the codes lead to layers, then a whole map is written and
// read back.
TEST(DrillHoleLocusRecordTest, AMapHoldingDrillHoleLayersOpensWithThem)
{
    RegisterDrillHole3DLayers();
    RegisterDrillHole3DLayers(); // twice changes nothing
    for (int code : {zr::scene3d::layer3d::kDrillTrace, zr::scene3d::layer3d::kLithology,
                     zr::scene3d::layer3d::kAssay}) {
        SCOPED_TRACE(code);
        const std::unique_ptr<C3DLayer> made = Zr3DBase::CreateLayerForType(code);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->LayerType, code);
        EXPECT_EQ(zr::scene3d::Layer3DGroupName(code), QStringLiteral("3D Drillhole"));
    }
    Zr3DBase scene;
    scene.AddLayer(SampleLayer());
    const QByteArray bytes = zrtest::StoreBytes(
        [&scene](CArchive& ar) { zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), scene); });
    std::unique_ptr<Zr3DBase> read;
    zrtest::LoadBytes(bytes, [&read](CArchive& ar) {
        zr::scene3d::C3DViewState state;
        read = zr::scene3d::Read3DMap(ar, state);
    });
    ASSERT_TRUE(read);
    // An empty shortfall means the reader reports nothing in the map that it had to leave out.
    EXPECT_TRUE(read->ReadShortfall().isEmpty());
    ASSERT_EQ(read->GetLayerCount(), 1);
    // The cast yields null if the reader made a layer of another class, so it checks the class
    // itself and not just the type code.
    const auto* layer = dynamic_cast<const C3DDrillHoleLocus*>(read->GetLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Traces.size(), 3u);
}

// The layers are added in exactly the reverse of the expected order, so a list that merely kept
// the order of adding would fail.
TEST(DrillHoleLocusRecordTest, TracesDrawAfterEveryKindButContours)
{
    Zr3DBase scene;
    // The scene takes ownership of the layer, and the returned pointer is borrowed from it.
    // AddLayer gives an index, which GetLayer turns back into the pointer used for comparison.
    auto add = [&scene](std::unique_ptr<C3DLayer> layer, const char* name, float opacity) {
        layer->SetName(QString::fromLatin1(name));
        layer->Opacity = opacity;
        layer->Extent = {1, 0, 1, 0, 1, 0};
        return scene.GetLayer(scene.AddLayer(std::move(layer)));
    };
    C3DLayer* contour = add(std::make_unique<C3DLayer>(zr::scene3d::layer3d::kContour), "contour", 1.0f);
    C3DLayer* trace = add(std::make_unique<C3DDrillHoleLocus>(), "trace", 1.0f);
    C3DLayer* surface = add(std::make_unique<C3DLayer>(zr::scene3d::layer3d::kSurface), "surface", 0.3f);
    C3DLayer* voxel = add(std::make_unique<C3DLayer>(zr::scene3d::layer3d::kVoxel), "voxel", 0.8f);
    const std::vector<C3DLayer*> order = scene.DrawLayerOrder();
    const std::vector<C3DLayer*> expected = {voxel, surface, trace, contour};
    EXPECT_EQ(order, expected);
}

} // namespace locus_record_test
