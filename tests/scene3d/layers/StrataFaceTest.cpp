// Interface files and the interface layer without GL: what the writer
// writes reads back equal, damaged files are refused before anything is
// allocated, the extent and the map record.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/Layers3D.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using namespace zr::scene3d;

namespace {

// Vertices step 10 in x and fall 0.25 in z, while y cycles through 0, 7.5 and 15. One triangle
// therefore spans 20 in x, 15 in y and 0.5 in z, which the extent test counts on. The last three
// numbers form a unit vector, and zero triangles give an interface without vertices.
StrataInterface Face(const QString& name, std::uint32_t colour, int triangles, double z0)
{
    StrataInterface f;
    f.name = name;
    f.colour = colour;
    for (int i = 0; i < triangles * 3; ++i)
        f.vertices.push_back({512000.0 + i * 10.0, 3504000.0 + (i % 3) * 7.5, z0 - i * 0.25, 0.0, 0.6, 0.8});
    return f;
}

// The bytes are copied in the machine's own order, and QByteArray takes a deep copy, so the
// address of the parameter does not outlive the call.
QByteArray Int32(std::int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// The tag field is always 20 bytes, padded with zeros. The copy is not limited to that size, so a
// tag passed in must not be longer than 20 characters.
QByteArray Header(const char* tag = "ZRMODELFACE_1.0")
{
    QByteArray h(20, '\0');
    std::memcpy(h.data(), tag, std::strlen(tag));
    return h;
}

QString WriteBytes(const zrtest::ScratchDir& dir, const QString& name, const QByteArray& bytes)
{
    // Opening with WriteOnly truncates, so cases that reuse one file name do not see bytes of the
    // case before. The file is closed when the function returns, which puts the data on disk
    // before the caller reads it.
    QFile f(dir.File(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

QByteArray StoreFaceLayer(C3DLayer& layer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

// The result of Serialize is handed on because this layer reports a newer version by returning
// false; damaged counts still leave as an exception.
bool LoadFaceLayer(C3DLayer& layer, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return layer.Serialize(ar);
}

} // namespace

TEST(StrataFaceFile, WhatTheWriterWritesReadsBackEqual)
{
    zrtest::ScratchDir dir;
    // The interface without triangles is there to show that a vertex count of 0 is written and
    // read like the others and is not dropped.
    const std::vector<StrataInterface> written = {Face(QStringLiteral("Top"), 0x0000FF, 4, 120.0),
                                                  Face(QStringLiteral("Base"), 0x00FF00, 2, -80.0),
                                                  Face(QStringLiteral("Empty"), 0xFF0000, 0, 0.0)};
    const QString path = dir.File(QStringLiteral("m.zrface"));
    QString error;
    ASSERT_TRUE(WriteFaceFile(path, written, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with a 20-byte tag and a 4-byte interface count. Each interface adds a name
    // length, the name, a colour, a vertex count and 48 bytes per vertex (six doubles). "Top" has
    // 4 * 3 = 12 vertices, so it takes 4 + 3 + 8 + 576 = 591 bytes, and the whole file 936.
    EXPECT_EQ(file.size(), 24 + (4 + 3 + 8 + 12 * 48) + (4 + 4 + 8 + 6 * 48) + (4 + 5 + 8));
    EXPECT_TRUE(file.read(20).startsWith("ZRMODELFACE_1.0"));

    std::vector<StrataInterface> read;
    ASSERT_EQ(ReadFaceInterfaces(path, read), FaceFileRead::Ok);
    EXPECT_EQ(read, written);
}

TEST(StrataFaceFile, HeaderIsComparedIgnoringCaseAndOtherFilesAreNotRead)
{
    zrtest::ScratchDir dir;
    // One interface in the file's field order: count 1, name length 1, the name, the colour and no
    // vertices. Appending "A" adds one byte without a terminator, which matches the stated length.
    const QByteArray body = Int32(1) + Int32(1) + "A" + Int32(0x123456) + Int32(0);
    struct Case {
        const char* tag;
        // The comparison covers the 15 characters of the tag and ignores what follows them in the
        // field, so "xyz" at the end does no harm, while a different version number does.
        FaceFileRead expected;
    } cases[] = {{"zrmodelface_1.0", FaceFileRead::Ok},
                 {"ZrModelFace_1.0xyz", FaceFileRead::Ok},
                 {"ZRMODELFACE_2.0", FaceFileRead::NotFaceFile},
                 {"ZRVOXEL", FaceFileRead::NotFaceFile}};
    for (const Case& c : cases) {
        const QString path = WriteBytes(dir, QStringLiteral("h.zrface"), Header(c.tag) + body);
        std::vector<StrataInterface> read;
        EXPECT_EQ(ReadFaceInterfaces(path, read), c.expected) << c.tag;
        if (c.expected == FaceFileRead::Ok) {
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0].name, QStringLiteral("A"));
            EXPECT_EQ(read[0].colour, 0x123456u);
        }
    }
    std::vector<StrataInterface> read;
    // A missing file gets its own result, so a caller can tell it from a file of another kind.
    EXPECT_EQ(ReadFaceInterfaces(dir.File(QStringLiteral("missing.zrface")), read), FaceFileRead::CannotOpen);
}

TEST(StrataFaceFile, TruncatedAndInflatedCountsAreRefusedAndTheLayerKeepsWhatItHeld)
{
    zrtest::ScratchDir dir;
    const QByteArray vertex(48, '\0');
    // A complete interface of one triangle, 157 bytes, but without the interface count in front,
    // so that the cases can state a count that does not match.
    const QByteArray one = Int32(1) + "A" + Int32(7) + Int32(3) + vertex + vertex + vertex;
    struct Case {
        const char* what;
        // Each case breaks a single length or count, or ends the data early. The largest int times
        // 48 bytes does not fit in 32 bits, so comparing a count with the bytes left must not be
        // done in 32-bit arithmetic.
        QByteArray bytes;
    } cases[] = {
        {"cut in the header", Header().left(12)},
        {"no count", Header()},
        {"negative interface count", Header() + Int32(-1)},
        {"interface count beyond the file", Header() + Int32(0x7FFFFFFF) + one},
        {"two interfaces stated, one held", Header() + Int32(2) + one},
        {"negative name length", Header() + Int32(1) + Int32(-5) + "A" + Int32(7) + Int32(0)},
        {"name longer than the file", Header() + Int32(1) + Int32(1 << 30) + "A" + Int32(7) + Int32(0)},
        {"negative vertex count", Header() + Int32(1) + Int32(1) + "A" + Int32(7) + Int32(-3)},
        {"vertex count beyond the file", Header() + Int32(1) + Int32(1) + "A" + Int32(7) + Int32(0x7FFFFFFF) + vertex},
        {"vertices cut short", (Header() + Int32(1) + one).chopped(10)},
        {"colour missing", Header() + Int32(1) + Int32(1) + "A"},
    };
    for (const Case& c : cases) {
        const QString path = WriteBytes(dir, QStringLiteral("bad.zrface"), c.bytes);
        C3DStrataSurface layer;
        // The layer starts with an interface of its own, because a failed read has to leave the
        // old list in place. In the case of two stated and one held, the first interface is read
        // in full before the failure, so results must not go into the layer until the whole file
        // has been accepted.
        layer.Interfaces = {Face(QStringLiteral("Kept"), 1, 1, 0)};
        const FaceFileRead result = layer.ReadFaceFile(path);
        // Only "not Ok" is required, since the cases fail at different stages and need not share
        // one result.
        EXPECT_NE(result, FaceFileRead::Ok) << c.what;
        ASSERT_EQ(layer.Interfaces.size(), 1u) << c.what;
        EXPECT_EQ(layer.Interfaces[0].name, QStringLiteral("Kept")) << c.what;
    }
    // The intact file reads.
    C3DStrataSurface layer;
    // The same interface bytes with a correct count are accepted, which shows that the refusals
    // above come from the damage and not from the test data.
    EXPECT_EQ(layer.ReadFaceFile(WriteBytes(dir, QStringLiteral("good.zrface"), Header() + Int32(1) + one)),
              FaceFileRead::Ok);
    EXPECT_EQ(layer.Interfaces.size(), 1u);
    EXPECT_EQ(DamagedFaceFileMessage(QStringLiteral("x.zrface")).contains(QStringLiteral("x.zrface")), true);
}

TEST(StrataSurfaceLayer, ExtentSpansEveryVertexAndStaysInvertedWithoutOne)
{
    C3DStrataSurface layer;
    layer.Interfaces = {Face(QStringLiteral("A"), 1, 1, 100.0), Face(QStringLiteral("B"), 2, 1, -50.0)};
    EXPECT_TRUE(layer.CalcExtent());
    EXPECT_DOUBLE_EQ(layer.Extent.minX, 512000.0);
    EXPECT_DOUBLE_EQ(layer.Extent.maxX, 512020.0);
    EXPECT_DOUBLE_EQ(layer.Extent.minY, 3504000.0);
    EXPECT_DOUBLE_EQ(layer.Extent.maxY, 3504015.0);
    // The lowest point is the third vertex of "B": -50 - 2 * 0.25 = -50.5.
    EXPECT_DOUBLE_EQ(layer.Extent.minZ, -50.5);
    EXPECT_DOUBLE_EQ(layer.Extent.maxZ, 100.0);
    EXPECT_FALSE(layer.Extent.IsInvalid());

    C3DStrataSurface empty;
    empty.Interfaces = {Face(QStringLiteral("None"), 1, 0, 0)};
    // CalcExtent returns true even when there is no vertex, so its result alone does not tell
    // whether the extent can be used; IsInvalid does.
    EXPECT_TRUE(empty.CalcExtent());
    EXPECT_TRUE(empty.Extent.IsInvalid());
}

TEST(StrataSurfaceLayer, RecordRoundTripsAndRefusesNewerVersionsAndInflatedCounts)
{
    // Each test that needs the factory or the records registers the layers itself so that it can
    // run alone; in a full run the call is therefore repeated.
    RegisterBuiltin3DLayers();
    C3DStrataSurface layer;
    layer.SetName(QStringLiteral("m_Top"));
    layer.Interfaces = {Face(QStringLiteral("Top"), 0x00AABB, 2, 10.0)};
    const QByteArray bytes = StoreFaceLayer(layer);
    EXPECT_TRUE(bytes.contains("Zr3DStrataSurface_1.0.0"));
    C3DStrataSurface back;
    ASSERT_TRUE(LoadFaceLayer(back, bytes));
    EXPECT_EQ(back.Interfaces, layer.Interfaces);
    EXPECT_EQ(back.LayerType, layer3d::kStrataSurface);

    // The tag's version (1.0.1) is newer: no exception, false.
    QByteArray newer = bytes;
    const qsizetype at = newer.indexOf("_1.0.0");
    newer.replace(at, 6, "_1.0.1");
    C3DStrataSurface refused;
    EXPECT_FALSE(LoadFaceLayer(refused, newer));
    EXPECT_TRUE(refused.Interfaces.empty());

    // A vertex count beyond the record throws before allocating.
    QByteArray inflated = bytes;
    // The layer's name "m_Top" also contains "Top", so the last occurrence is the interface's
    // name. Skipping its 3 characters and the 4-byte colour lands on the vertex count.
    const qsizetype count = inflated.lastIndexOf(QByteArray("Top")) + 3 + 4;
    // The count stays positive, so a check for negative numbers does not catch it. At 48 bytes a
    // vertex it would ask for about 103 GB, which is why it has to be compared with the record's
    // size first.
    inflated.replace(count, 4, Int32(0x7FFFFFF0));
    C3DStrataSurface cut;
    EXPECT_THROW(LoadFaceLayer(cut, inflated), CArchiveException);
    EXPECT_TRUE(cut.Interfaces.empty());
}

TEST(StrataSurfaceLayer, FactoryMakesCode21)
{
    RegisterBuiltin3DLayers();
    const std::unique_ptr<C3DLayer> made = Zr3DBase::CreateLayerForType(layer3d::kStrataSurface);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<C3DStrataSurface*>(made.get()), nullptr);
}
