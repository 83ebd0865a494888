/*
 * Checks the base part of a 3D layer: its stored record, its vertical mapping, its state without
 * OpenGL and the lookup of names by layer code. The record tests build raw bytes, pass them
 * through a memory buffer and an archive into Serialize, and compare the fields or the cause of
 * the failure. What was loaded is then stored and loaded again to show that the newest layout is
 * stable. The names depend on a language setting shared by the whole process, so the test that
 * changes it sets it before comparing and puts it back at the end.
 */
#include "Scene3DTestSupport.h"

#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QBuffer>
#include <QByteArray>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <optional>

using namespace zr::scene3d;
using scene3d_test::RawBytes;

namespace {

// Build always fails and counts its calls, so a test can see both that Rebuild reports the failure
// as 1 and that it tried just once.
class FailingBuild : public C3DLayer {
public:
    FailingBuild() : C3DLayer(layer3d::kSurface) {}
    bool Build() override
    {
        ++builds;
        return false;
    }
    int builds = 0;
};

// Serialize works in both directions, and the mode of the archive decides: store here, load in
// LoadLayer.
QByteArray StoreLayer(C3DLayer& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    layer.Serialize(ar);
    return bytes;
}

// Reads the base record; nullopt with the cause when it throws.
std::optional<CArchiveException::Cause> LoadLayer(QByteArray bytes, C3DLayer& layer)
{
    // QBuffer needs a modifiable array, so bytes is taken by value. Callers can then pass constant
    // or temporary data, such as a cut record.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        layer.Serialize(ar);
    } catch (const CArchiveException& e) {
        // Only archive exceptions become a cause. Any other type leaves this function and fails
        // the test.
        return e.m_cause;
    }
    return std::nullopt;
}

} // namespace

// The tag is matched without regard to case, but its name and version must be known ones;
// otherwise the load fails with badSchema. Version 1.0.0 has no vertical fields, so those members
// must keep their defaults: shift 0, base 0, scale 1 and a range of -1 to -1.
TEST(C3DLayerTest, BaseRecordVersions)
{
    struct Case {
        const char* tag;
        bool verticalFields;
        bool accepted;
        float zShift = 0, zBase = 0, zScale = 1;
        double rangeMin = -1, rangeMax = -1;
    };
    const Case cases[] = {
        {"3DLayer_1.0.0", false, true, 0, 0, 1, -1, -1},
        {"3dlayer_1.0.0", false, true, 0, 0, 1, -1, -1},
        {"3DLAYER_1.1.0", true, true, 5, 1, 2, 0.25, 0.75},
        {"3DLayer_1.1.1", true, false},
        {"3DLayers_1.0.0", false, false},
        {"3DLayer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        C3DLayer layer(layer3d::kVoxel);
        const QByteArray bytes = RawBytes().LayerRecord(c.tag, "Relief", 0, 0.5f, 0, c.verticalFields).Bytes();
        const auto failure = LoadLayer(bytes, layer);
        if (!c.accepted) {
            EXPECT_EQ(failure, CArchiveException::badSchema);
            continue;
        }
        ASSERT_FALSE(failure.has_value());
        EXPECT_EQ(layer.Name, QStringLiteral("Relief"));
        EXPECT_EQ(layer.LayerType, 0);
        EXPECT_EQ(layer.Opacity, 0.5f);
        EXPECT_EQ(layer.Visible, 0);
        // The box takes the maximum before the minimum on each axis, so Z here runs from 1 to 30.
        EXPECT_EQ(layer.Extent, D3DBox(10, 0, 20, 5, 30, 1));
        EXPECT_EQ(layer.zShift, c.zShift);
        EXPECT_EQ(layer.zBase, c.zBase);
        EXPECT_EQ(layer.zScale, c.zScale);
        EXPECT_EQ(layer.RangeMin, c.rangeMin);
        EXPECT_EQ(layer.RangeMax, c.rangeMax);

        // Written back in the newest layout, which reads as the same layer.
        const QByteArray written = StoreLayer(layer);
        // The first byte is the length of the tag, 13. The literal is split because the 3 and the
        // D are hex digits and would otherwise be read as part of the escape.
        EXPECT_TRUE(written.startsWith(QByteArray("\x0d" "3DLayer_1.1.0", 14)));
        // In order: the tag with its length byte, "Relief" with its length byte, three 4-byte
        // fields, six 8-byte box limits, three 4-byte vertical fields and two 8-byte range limits,
        // 109 bytes in all.
        EXPECT_EQ(written.size(), 14 + 7 + 12 + 48 + 12 + 16);
        C3DLayer again(layer3d::kVoxel);
        ASSERT_FALSE(LoadLayer(written, again).has_value());
        EXPECT_EQ(StoreLayer(again), written);
    }
}

TEST(C3DLayerTest, TruncatedRecordEndsTheFile)
{
    const QByteArray bytes = RawBytes().LayerRecord("3DLayer_1.1.0", "Relief", 0, 1, 1, true).Bytes();
    // The cuts fall before the tag, inside it, among the small fields after the name (bytes 21 to
    // 32) and one byte before the end. Each must raise endOfFile and not pass as a shorter record.
    for (int cut : {0, 10, 30, static_cast<int>(bytes.size()) - 1}) {
        C3DLayer layer(0);
        EXPECT_EQ(LoadLayer(bytes.left(cut), layer), CArchiveException::endOfFile) << cut;
    }
}

TEST(C3DLayerTest, VerticalMapping)
{
    struct Case {
        float zBase, zShift, zScale;
        double minZ, maxZ, mappedMin, mappedMax;
    };
    // The rows follow (z - zBase + zShift) * zScale: in the first, (150 - 100 + 10) * 2 = 120. In
    // the second, base and shift cancel. The third needs double precision throughout, since near
    // 3.5e6 a float has steps of 0.25 and would merge the two limits.
    const Case cases[] = {
        {100, 10, 2, 100, 150, 20, 120},
        {7, 7, 1, -3.5, 42.25, -3.5, 42.25},
        {0, 0, 1, 3.5e6 + 0.001, 3.5e6 + 0.002, 3.5e6 + 0.001, 3.5e6 + 0.002},
    };
    for (const Case& c : cases) {
        C3DLayer layer(layer3d::kSurface);
        layer.zBase = c.zBase;
        layer.zShift = c.zShift;
        layer.zScale = c.zScale;
        layer.Extent = D3DBox(512345.5, 512000.25, 3512345.5, 3500000.25, c.maxZ, c.minZ);
        const D3DBox mapped = layer.MappedExtent();
        EXPECT_EQ(mapped, D3DBox(512345.5, 512000.25, 3512345.5, 3500000.25, c.mappedMax, c.mappedMin));
        EXPECT_EQ(layer.MapZ(c.minZ), c.mappedMin);
        // The base class is an overlay's: its box is the plain Extent.
        EXPECT_EQ(layer.GetExtent(), layer.Extent);
    }
}

TEST(C3DLayerTest, DefaultsRebuildAndShadersWithoutGl)
{
    FailingBuild layer;
    EXPECT_EQ(layer.Opacity, 1.0f);
    EXPECT_EQ(layer.Visible, 1);
    EXPECT_EQ(layer.DrawOrder, -1);
    EXPECT_EQ(layer.Extent, D3DBox());
    EXPECT_EQ(layer.RangeMin, -1.0);
    EXPECT_EQ(layer.Scene(), nullptr);
    EXPECT_EQ(layer.Rebuild(), 1);
    EXPECT_EQ(layer.builds, 1);

    // No context: nothing is compiled, nothing is held, and the layer
    // still goes without a crash.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    layer.VertexSource = "void main() { gl_Position = ftransform(); }";
    layer.FragmentSource = "void main() { gl_FragColor = vec4(1.0); }";
    EXPECT_FALSE(layer.InitShaders());
    EXPECT_EQ(layer.Program(), nullptr);
    layer.DeleteShaders();
}

// Codes outside the table, -1 and 22, must give an empty group, the kind "unknown" and no overlay
// instead of failing.
TEST(C3DLayerTest, GroupsKindsAndOverlays)
{
    zr::SetLanguage(1);
    struct Case {
        int code;
        const char* group;
        const char* kind;
        bool overlay;
    };
    const Case cases[] = {
        {0, "3D Surface", "surface", false},      {1, "3D Symbol", "symbol plot", false},
        {2, "3D Surface", "contour", false},      {3, "3D Voxel", "voxel", false},
        {8, "3D Symbol", "line path", false},     {9, "3D Surface", "surface legend", true},
        {10, "3D Voxel", "voxel legend", true},   {11, "3D Surface", "image", false},
        {13, "3D Drillhole", "drill trace", false}, {15, "3D Drillhole", "assay", false},
        {16, "3D Vector", "vector body", false},  {17, "3D Vector", "vector plane", false},
        {18, "3D Voxel", "line slice", false},    {19, "3D Symbol", "XYZ label", false},
        {20, "3D Voxel", "north arrow", true},    {21, "3D Voxel", "stratigraphic surface", false},
        {-1, "", "unknown", false},               {22, "", "unknown", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layer3DGroupName(c.code), QString::fromLatin1(c.group)) << c.code;
        EXPECT_EQ(Layer3DKindName(c.code), QString::fromLatin1(c.kind)) << c.code;
        EXPECT_EQ(Layer3DIsOverlay(c.code), c.overlay) << c.code;
    }
    // Another language must give another name. The checks are EXPECT, which do not leave the test,
    // so the language is set back to 1 even after a mismatch.
    zr::SetLanguage(2);
    EXPECT_NE(Layer3DKindName(0), QStringLiteral("surface"));
    zr::SetLanguage(1);
}
