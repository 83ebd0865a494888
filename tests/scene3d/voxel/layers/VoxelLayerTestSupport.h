#pragma once
// Voxel files, legends and templates for the voxel layers' tests, written
// under a scratch folder: regular and lithology voxels from a value
// function, lithology legends and colour templates as text; and the record
// helpers the face layers' record tests share: storing a layer, loading a
// record into a new one, writing the classes and faces of a hand-made
// record, and small face arrays to compare.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::scene3d::voxel::test {

inline QString WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// A grid of nx × ny × nz cells from (x0, y0, z0), cells dx × dy × dz, the
// value of cell (i, j, k) given by `value`.
inline VoxelModel MakeModel(int gridType, int nx, int ny, int nz, double x0, double y0, double z0, double dx,
                            double dy, double dz, const std::function<double(int, int, int)>& value)
{
    VoxelModel m;
    m.GridType = gridType;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = x0;
    m.y0 = y0;
    m.z0 = z0;
    m.dx = dx;
    m.dy = dy;
    m.dz = dz;
    EXPECT_TRUE(m.AllocateValues());
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                m.Values[m.Index(i, j, k)] = value(i, j, k);
    m.ComputeRange();
    m.UpdateExtent();
    return m;
}

inline QString SaveModel(const VoxelModel& m, const QString& path)
{
    EXPECT_TRUE(m.SaveFile(path)) << path.toStdString();
    return path;
}

// Five strata in code order, as the model window writes its legend.
inline QByteArray FiveStrataLegend()
{
    return "ZRLITH_1.0\n"
           "1,Sand,255,255,0\n"
           "2,Clay,128,64,0\n"
           "3,Granite,0,0,255\n"
           "4,Basalt,40,40,40\n"
           "5,Limestone,200,200,200\n";
}

// `n` colours of a template, red rising, green falling.
inline QByteArray RampTemplate(int n)
{
    QByteArray text = "red green blue\n";
    for (int c = 0; c < n; ++c)
        text += QByteArray::number(c % 256) + " " + QByteArray::number(255 - c % 256) + " 0\n";
    return text;
}

// A value voxel layer ready to load: its file, a template of `colours`
// colours and the render method.
inline void PointLayerAt(C3DVoxel& layer, const QString& voxel, const QString& colours, int renderMethod)
{
    layer.SetName(QStringLiteral("voxel"));
    layer.VoxelPath = voxel;
    layer.ColorPath = colours;
    layer.RenderMethod = renderMethod;
}

// The record `layer` writes.
template <typename Layer>
QByteArray Store(Layer& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    EXPECT_TRUE(layer.Serialize(ar));
    return bytes;
}

// A record read into a new layer; the exception's cause when one is thrown.
template <typename Layer>
struct LoadedLayer {
    std::unique_ptr<Layer> layer = std::make_unique<Layer>();
    bool result = false;
    std::optional<CArchiveException::Cause> thrown;
    bool namesLayer = false; // a C3DMapReadError naming the layer "old"
};

template <typename Layer>
LoadedLayer<Layer> LoadRecord(QByteArray bytes)
{
    LoadedLayer<Layer> r;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        r.result = r.layer->Serialize(ar);
    } catch (const zr::scene3d::C3DMapReadError& e) {
        r.thrown = e.m_cause;
        r.namesLayer = e.Message().contains(QStringLiteral("\"old\""));
    } catch (const CArchiveException& e) {
        r.thrown = e.m_cause;
    }
    return r;
}

// The classes and the z, y and x faces of a record, item by item, as
// earlier releases wrote them.
inline void WriteClassesAndFaces(CArchive& ar, const std::vector<std::uint32_t>& colours,
                                 const std::vector<double>& breaks, const std::vector<VoxelFaceVertex>& z,
                                 const std::vector<VoxelFaceVertex>& y, const std::vector<VoxelFaceVertex>& x)
{
    ar << std::int32_t(colours.size());
    for (std::uint32_t c : colours)
        ar << c;
    ar << std::int32_t(breaks.size());
    for (double b : breaks)
        ar << b;
    for (const std::vector<VoxelFaceVertex>* faces : {&z, &y, &x}) {
        ar << std::int32_t(faces->size());
        for (const VoxelFaceVertex& v : *faces)
            ar << v.x << v.y << v.z << v.t;
    }
}

// One quad whose four corners carry the given t.
inline std::vector<VoxelFaceVertex> Quad(float t0, float t1, float t2, float t3)
{
    return {{0, 0, 1, t0}, {1, 0, 1, t1}, {1, 1, 1, t2}, {0, 1, 1, t3}};
}

// The colour coordinates of `faces`, in order.
inline std::vector<float> Ts(const std::vector<VoxelFaceVertex>& faces)
{
    std::vector<float> t;
    for (const VoxelFaceVertex& v : faces)
        t.push_back(v.t);
    return t;
}

// Byte for byte the same faces.
inline bool SameFaces(const std::vector<VoxelFaceVertex>& a, const std::vector<VoxelFaceVertex>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(VoxelFaceVertex)) == 0);
}


// The bytes of a 3-D map file holding `scene` under the default view.
inline QByteArray MapBytes(Zr3DBase& scene)
{
    QByteArray bytes;
    {
        // The archive flushes as it closes.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), scene);
    }
    return bytes;
}

// The map read back from `bytes`; null when it does not read.
inline std::unique_ptr<Zr3DBase> ReadMapBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    zr::scene3d::C3DViewState state;
    return zr::scene3d::Read3DMap(ar, state);
}

// A record tag, and whether reading it throws a schema error (a newer or a
// foreign record) rather than only being refused (an older one).
struct TagCase {
    const char* tag;
    bool throws;
};

// For each case, a hand-made Record of that tag holding one z face is read
// into a new Layer: it throws badSchema or returns false as the case says,
// and the layer keeps no faces; `alsoEmpty` checks the rest it must keep.
template <typename Layer, typename Record>
void ExpectTagsRefused(std::initializer_list<TagCase> cases,
                       const std::function<void(const Layer&)>& alsoEmpty = {})
{
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        Record record;
        record.tag = c.tag;
        record.z = Quad(0.1f, 0.1f, 0.1f, 0.1f);
        const LoadedLayer<Layer> read = LoadRecord<Layer>(record.Bytes());
        if (c.throws) {
            ASSERT_TRUE(read.thrown);
            EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
        } else {
            EXPECT_FALSE(read.thrown);
            EXPECT_FALSE(read.result);
        }
        EXPECT_TRUE(read.layer->ZFaces.empty());
        if (alsoEmpty)
            alsoEmpty(*read.layer);
    }
}

} // namespace zr::scene3d::voxel::test
