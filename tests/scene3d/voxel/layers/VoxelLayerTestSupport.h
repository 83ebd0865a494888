#pragma once
// Voxel files, legends and templates for the voxel layer's tests, written
// under a scratch folder: regular and lithology voxels from a value
// function, lithology legends and colour templates as text.
#include "TestSupport.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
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

} // namespace zr::scene3d::voxel::test
