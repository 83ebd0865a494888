// What "Save Model" writes, read back through the readers of the 3-D map:
// the lithology block through the voxel reader (codes 1..n, air null above
// the topography), the legend through the lithology legend reader and the
// interfaces through the interface-file reader.
#include "GeoKernelTestModel.h"
#include "TestSupport.h"
#include "libs/strata/CStrataLithFile.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/kernel/GeoModelOutputs.h"
#include "scene3d/core/StrataFaceFile.h"
#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace zr::strata;
using namespace geokerneltest;
namespace voxel = zr::scene3d::voxel;

// Checks that the writers and the map's readers agree on cell order, codes, nulls, colours and
// geometry, so that a change to one side alone shows up. The larger models come from
// ComputeGeoModel over a layered test model; small results are filled in by hand where exact codes
// or broken sizes matter. A result's codes and a voxel model's values share one linear index,
// which lets them be compared cell by cell. The last tests cover refusal: an inconsistent result
// leaves the target as it was, and a failed write leaves a message but no file.
TEST(GeoKernelOutputsTest, BlockReadsBackWithCodesAndAirAboveTheGround)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(20, 16, 12), r));
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("model.zrGmod"));
    QString error;
    ASSERT_TRUE(WriteLithologyBlock(r, path, &error)) << error.toStdString();

    voxel::VoxelModel vm;
    ASSERT_TRUE(vm.LoadFile(path));
    EXPECT_EQ(vm.GridType, voxel::kLithologyGrid);
    EXPECT_EQ(vm.SurfaceMode, voxel::kClipBetween);
    ASSERT_EQ(vm.nx, 20);
    ASSERT_EQ(vm.ny, 16);
    ASSERT_EQ(vm.nz, 12);
    EXPECT_DOUBLE_EQ(vm.x0, 0);
    // The cell sizes are extent over count: 20 cells of 50 and 16 of 62.5 both span 1000, and 12
    // layers share a height of 500.
    EXPECT_DOUBLE_EQ(vm.dx, 50);
    EXPECT_DOUBLE_EQ(vm.dy, 62.5);
    EXPECT_NEAR(vm.dz, 500.0 / 12, 1e-12);
    // The class colours hold lithology codes here, not RGB values.
    EXPECT_EQ(vm.ClassColors, (std::vector<std::uint32_t>{1, 2, 3}));
    // Indexed by code; slot 0 stays unused because cells at or below the ground must have a code
    // of at least 1.
    std::size_t air = 0, seen[4] = {0, 0, 0, 0};
    for (int k = 0; k < vm.nz; ++k)
        for (int j = 0; j < vm.ny; ++j)
            for (int i = 0; i < vm.nx; ++i) {
                const double v = vm.Values[vm.Index(i, j, k)];
                // The half steps give the cell centre, the point that decides between ground and
                // air.
                const double x = vm.IndexToX(i + 0.5), y = vm.IndexToY(j + 0.5), z = vm.IndexToZ(k + 0.5);
                const std::uint8_t code = r.codes[vm.Index(i, j, k)];
                // The comparison is strict: a centre lying exactly on the ground still counts as
                // rock.
                if (z > Ground(x, y)) {
                    EXPECT_EQ(v, voxel::kVoxelNull) << i << "," << j << "," << k;
                    ++air;
                } else {
                    ASSERT_GE(code, 1);
                    EXPECT_EQ(v, double(code));
                    ++seen[code];
                }
            }
    // Without these counts the loop could pass on a block that lacks air or one of the strata.
    EXPECT_GT(air, 0u);
    EXPECT_GT(seen[1], 0u);
    EXPECT_GT(seen[2], 0u);
    EXPECT_GT(seen[3], 0u);
    // The stored clip surface is the ground, as fractional z indices at the column centres.
    ASSERT_EQ(vm.BottomClip.size(), std::size_t(20 * 16));
    // Column i = 7, j = 3 is entry 67, with x running fastest; its centre lies at x = 375, y =
    // 218.75.
    EXPECT_NEAR(vm.IndexToZ(vm.BottomClip[std::size_t(3 * 20 + 7)]), Ground(7.5 * 50, 3.5 * 62.5), 1e-9);
}

TEST(GeoKernelOutputsTest, LegendAndInterfacesReadBack)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(16, 16, 8), r));
    r.legend[1].name = QStringLiteral("Upper, sandy"); // the reader takes commas inside a name
    zrtest::ScratchDir dir;
    const QString lith = dir.File(QStringLiteral("model.lith"));
    const QString face = dir.File(QStringLiteral("model.zrface"));
    ASSERT_TRUE(WriteLithologyLegend(r, lith));
    ASSERT_TRUE(WriteModelInterfaces(r, face));

    CStrataLithFile legend;
    ASSERT_TRUE(legend.LoadFile(lith));
    ASSERT_EQ(legend.GetCount(), 3);
    for (int c = 0; c < 3; ++c) {
        // Codes start at 1, so entry c of the legend carries code c + 1.
        EXPECT_EQ(legend.Entries()[std::size_t(c)].Code, c + 1);
        EXPECT_EQ(legend.Entries()[std::size_t(c)].Name, r.legend[std::size_t(c)].name);
        EXPECT_EQ(legend.Entries()[std::size_t(c)].Color, r.legend[std::size_t(c)].colour);
    }
    QFile f(lith);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the raw first line, which pins the format tag independently of the legend reader.
    EXPECT_EQ(f.readLine(), QByteArray("ZRLITH_1.0\n"));

    std::vector<zr::scene3d::StrataInterface> faces;
    ASSERT_EQ(zr::scene3d::ReadFaceInterfaces(face, faces), zr::scene3d::FaceFileRead::Ok);
    // One per stratum with contacts: the lowest stratum has no base of its own.
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].name, QStringLiteral("Cover"));
    // Still "Upper" although the legend entry was renamed above: interface names do not come from
    // the legend, while the colour matches it.
    EXPECT_EQ(faces[1].name, QStringLiteral("Upper"));
    EXPECT_EQ(faces[1].colour, r.legend[1].colour);
    for (const auto& fc : faces) {
        ASSERT_FALSE(fc.vertices.empty());
        // Vertices are stored as a plain triangle list, three for each triangle, and each carries
        // a unit normal.
        EXPECT_EQ(fc.vertices.size() % 3, 0u);
        for (const auto& v : fc.vertices)
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-9);
    }
}

TEST(GeoKernelOutputsTest, TheLithologyVoxelHoldsTheCodesOfTheLegend)
{
    GeoModelResult r;
    // The box lists minimum and maximum per axis: 200 / 4 and 50 / 1 give cells of 50, and 20 / 2
    // gives layers of 10.
    r.box = {100, 300, 0, 50, -10, 10};
    r.nx = 4, r.ny = 1, r.nz = 2;
    r.codes = {0, 1, 2, 9, 2, 2, 1, 0}; // 0 air, 9 outside the two-entry legend
    r.legend.resize(2);
    voxel::VoxelModel vm;
    ASSERT_TRUE(MakeLithologyVoxel(r, vm));
    EXPECT_EQ(vm.GridType, voxel::kLithologyGrid);
    EXPECT_EQ(vm.SurfaceMode, voxel::kNoSurface);
    EXPECT_DOUBLE_EQ(vm.dx, 50);
    EXPECT_DOUBLE_EQ(vm.dy, 50);
    EXPECT_DOUBLE_EQ(vm.dz, 10);
    EXPECT_DOUBLE_EQ(vm.Extent.maxX, 300);
    const double n = voxel::kVoxelNull;
    // Code 0 and code 9 both become null, so no value lacks a legend entry.
    EXPECT_EQ(vm.Values, (std::vector<double>{n, 1, 2, n, 2, 2, 1, n}));
    EXPECT_EQ(vm.ClassColors, (std::vector<std::uint32_t>{1, 2}));
    // Breaks lie halfway between codes, one more than there are classes. Value 2 falls between 1.5
    // and 2.5, the second class, whose stored colour is 2.
    EXPECT_EQ(vm.ClassBreaks, (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(vm.GetClassColor(2), 2u);
}

TEST(GeoKernelOutputsTest, NoLithologyVoxelFromAnInconsistentResult)
{
    // Consistent as it stands: 2 * 2 * 2 cells, eight codes, one legend entry. Each case spoils a
    // fresh copy in one respect, so a refusal can be traced to it.
    GeoModelResult good;
    good.box = {0, 10, 0, 10, 0, 10};
    good.nx = good.ny = good.nz = 2;
    good.codes.assign(8, 1);
    good.legend.resize(1);
    struct Case {
        const char* what;
        void (*damage)(GeoModelResult&);
    };
    // The wrapping counts multiply to about 2^93, beyond 64 bits, so comparing a plain product
    // with the number of codes is not enough. The NaN bound makes every ordered comparison false,
    // so a check like max <= min would let it through.
    const Case cases[] = {
        {"no cells", [](GeoModelResult& r) { r.nx = 0; }},
        {"negative count", [](GeoModelResult& r) { r.ny = -2; }},
        {"codes fewer than cells", [](GeoModelResult& r) { r.codes.pop_back(); }},
        {"counts whose product wraps", [](GeoModelResult& r) { r.nx = r.ny = r.nz = 0x7FFFFFFF; }},
        {"flat box", [](GeoModelResult& r) { r.box.maxZ = r.box.minZ; }},
        {"box not finite", [](GeoModelResult& r) { r.box.maxX = std::nan(""); }},
    };
    for (const Case& c : cases) {
        GeoModelResult r = good;
        c.damage(r);
        voxel::VoxelModel vm;
        vm.nx = 5; // untouched on refusal
        EXPECT_FALSE(MakeLithologyVoxel(r, vm)) << c.what;
        EXPECT_EQ(vm.nx, 5) << c.what;
        EXPECT_TRUE(vm.Values.empty()) << c.what;
    }
}

TEST(GeoKernelOutputsTest, FailedWritesLeaveNothingAndSayWhy)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(8, 8, 4), r));
    zrtest::ScratchDir dir;
    // The writers do not create missing parent folders, which makes this path a dependable way to
    // fail.
    const QString missing = dir.File(QStringLiteral("no/such/folder/model"));
    QString error;
    EXPECT_FALSE(WriteLithologyBlock(r, missing + QStringLiteral(".zrGmod"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("model.zrGmod")));
    // Cleared before the next call, so a message left by the previous writer cannot satisfy the
    // check.
    error.clear();
    EXPECT_FALSE(WriteLithologyLegend(r, missing + QStringLiteral(".lith"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(WriteModelInterfaces(r, missing + QStringLiteral(".zrface"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing computed: no block.
    EXPECT_FALSE(WriteLithologyBlock(GeoModelResult(), dir.File(QStringLiteral("empty.zrGmod")), &error));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("empty.zrGmod"))));
    // Hidden files are listed as well, so a leftover temporary file would be noticed.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
