#pragma once
// What the voxel dialog tests start from: the 3-D dialog set-up (English,
// scripted answers, a scratch project folder, an empty scene) with the voxel
// layer kind registered, and small voxel files, colour templates and grids
// written into the scratch folder.
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace voxeldlg_test {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VoxelDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        zr::scene3d::voxel::RegisterVoxel3DLayers();
        zr::ZrUiScript::ClearRecords();
        QFile table(dir.File(QStringLiteral("rgb.tbl")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("red green blue\n255 0 0\n0 255 0\n0 0 255\n");
    }

    // A regular voxel of nx x ny x nz cells of `size` from (x0, y0, z0); cell
    // (i, j, k) holds value(i, j, k).
    QString Voxel(const QString& name, int nx, int ny, int nz, double size = 10, double x0 = 0, double y0 = 0,
                  double z0 = -100, const std::function<double(int, int, int)>& value = {})
    {
        zr::scene3d::voxel::VoxelModel m;
        m.GridType = zr::scene3d::voxel::kRegularGrid;
        m.nx = nx;
        m.ny = ny;
        m.nz = nz;
        m.x0 = x0;
        m.y0 = y0;
        m.z0 = z0;
        m.dx = m.dy = m.dz = size;
        m.Values.resize(size_t(nx) * ny * nz);
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    m.Values[m.Index(i, j, k)] = value ? value(i, j, k) : double(i + j + k);
        m.ComputeRange();
        const QString path = dir.File(name);
        EXPECT_TRUE(m.SaveFile(path)) << path.toStdString();
        return path;
    }

    // A flat grid at elevation `z` over [x0, x0 + 100] x [y0, y0 + 100].
    QString FlatGrid(const QString& name, double z, double x0 = -20, double y0 = -20)
    {
        zr::GridGeometry g;
        g.columns = 11;
        g.rows = 11;
        g.originX = x0;
        g.originY = y0;
        g.cellWidth = 10;
        g.cellHeight = 10;
        g.nullValue = -99999;
        EXPECT_TRUE(zr::WriteNativeGrid(dir.File(name), g, std::vector<double>(121, z)));
        return dir.File(name);
    }

    static QStringList Messages() { return zr::ZrUiScript::ShownMessages(); }

    // The project's 3-D settings file in the scratch folder.
    QString Settings() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }

    // Loads the voxel layer of `setup`, coloured by the scratch rgb.tbl, and
    // adds it to the scene; a failed load fails the test and gives null.
    zr::scene3d::voxel::C3DVoxel* AddVoxelLayer(zr::scene3d::voxel::VoxelLayerSetup setup)
    {
        setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
        QString error;
        std::unique_ptr<zr::scene3d::voxel::C3DVoxel> layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
        EXPECT_TRUE(layer) << error.toStdString();
        zr::scene3d::voxel::C3DVoxel* raw = layer.get();
        scene.AddLayer(std::move(layer));
        return raw;
    }
};

} // namespace voxeldlg_test
