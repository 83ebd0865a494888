// The sample 3-D map: the terrain surface coloured by the survey's field,
// placed as the surface dialog would place it, read back as the program
// reads it; and the built samples list it in the project.
#include "tools/ZrSampleScene3D.h"
#include "tools/ZrSampleSurvey.h"

#include "TestSupport.h"
#include "app/project/ZrProjectFile.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/ToolTestSupport.h"
#include "libs/raster/GridFile.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/C3DXYZLabel.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tools/ZrSampleDrillholes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace sample_scene3d_tests {

using zr::scene3d::C3DLegend;
using zr::scene3d::C3DStrataSurface;
using zr::scene3d::C3DSurface;

std::unique_ptr<zr::scene3d::Zr3DBase> ReadMap(const QString& path)
{
    zr::scene3d::RegisterBuiltin3DLayers();
    zr::scene3d::drillholes::RegisterDrillHole3DLayers();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    CArchive ar(&file, CArchive::load);
    zr::scene3d::C3DViewState state;
    return zr::scene3d::Read3DMap(ar, state);
}

TEST(SampleScene3D, TerrainColouredByTheFieldAtUtmNorthings)
{
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QLatin1Char('/');
    // A field of 41 x 21 nodes, 25 m apart, in UTM zone 50 north.
    zr::GridGeometry g;
    g.columns = 41;
    g.rows = 21;
    g.originX = 500000;
    g.originY = 3500000;
    g.cellWidth = 25;
    g.cellHeight = 25;
    std::vector<double> field;
    for (int i = 0; i < g.columns * g.rows; ++i)
        field.push_back(50000 + 30 * std::sin(i * 0.1));
    ASSERT_TRUE(zr::WriteNativeGrid(folder + QStringLiteral("MagSurvey.grd"), g, field));
    // The voxel of the soundings: resistivity from 300 m deep to the ground.
    zr::scene3d::voxel::VoxelModel voxel;
    voxel.nx = 8;
    voxel.ny = 4;
    voxel.nz = 6;
    voxel.x0 = 500100;
    voxel.y0 = 3500100;
    voxel.z0 = -300;
    voxel.dx = 100;
    voxel.dy = 100;
    voxel.dz = 50;
    for (int i = 0; i < 8 * 4 * 6; ++i)
        voxel.Values.push_back(5.0 + i);
    voxel.ComputeRange();
    ASSERT_TRUE(voxel.SaveFile(folder + QStringLiteral("soundings.zrvox")));
    // The sounding lines the voxel was interpolated from: one line across it.
    zrtooltest::Build(folder + QStringLiteral("soundings.zdb"), {QStringLiteral("X"), QStringLiteral("Y")},
                      {{{500150, 500450, 500850}, {3500250, 3500250, 3500250}}});
    QString error;
    // The survey whose lines, stations and readings the map shows.
    ASSERT_TRUE(zr::WriteSampleSurvey(folder + QStringLiteral("MagSurvey.zdb"), error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleDrillholes(folder, error)) << error.toStdString();
    const QString project = ProcessTools::m_strProjectDir;
    ASSERT_TRUE(zr::WriteSampleScene3D(folder, error)) << error.toStdString();
    EXPECT_EQ(ProcessTools::m_strProjectDir, project); // the folders the paths were stored against are put back

    ProcessTools::m_strProjectDir = folder;
    std::unique_ptr<zr::scene3d::Zr3DBase> scene = ReadMap(folder + QStringLiteral("Sample.zr3d"));
    ProcessTools::m_strProjectDir = project;
    ASSERT_TRUE(scene);
    auto* surface = dynamic_cast<C3DSurface*>(scene->FindLayer(QStringLiteral("SampleDEM.grd")));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetName(), QStringLiteral("SampleDEM.grd"));
    EXPECT_EQ(QFileInfo(surface->SurfaceGrid), QFileInfo(folder + QStringLiteral("SampleDEM.grd")));
    EXPECT_EQ(QFileInfo(surface->ColorGrid), QFileInfo(folder + QStringLiteral("MagSurvey.grd")));
    EXPECT_TRUE(surface->ColorTblName.endsWith(QStringLiteral("tbl/Default.tbl")));
    EXPECT_EQ(surface->Rows, 21);
    EXPECT_EQ(surface->Columns, 41);
    EXPECT_EQ(surface->YOrigin, 3500000);
    // Relief of a few hundred metres, every node kept and coloured.
    EXPECT_GT(surface->Extent.maxZ - surface->Extent.minZ, 100);
    EXPECT_LT(surface->Extent.maxZ, 1000);
    EXPECT_EQ(surface->zBase, float(surface->Extent.minZ));
    EXPECT_EQ(surface->RangeMin, std::floor(surface->Extent.minZ));
    ASSERT_EQ(surface->ColorValues.size(), size_t(21 * 41));
    for (size_t i = 0; i < surface->Elevations.size(); ++i) {
        ASSERT_NE(surface->Elevations[i], zr::scene3d::kSurfaceNull) << i;
        ASSERT_NEAR(surface->ColorValues[i], 50000, 31) << i;
    }
    EXPECT_EQ(surface->Boundaries.size(), surface->TemplateColors.size() + 1);
    EXPECT_GT(surface->TemplateColors.size(), 1u);

    // The two horizons, loaded by layers from the interface file beside the
    // map, lie below the terrain and are placed vertically as it is.
    std::vector<zr::scene3d::StrataInterface> faces;
    ASSERT_EQ(zr::scene3d::ReadFaceInterfaces(folder + QStringLiteral("Sample.zrface"), faces),
              zr::scene3d::FaceFileRead::Ok);
    ASSERT_EQ(faces.size(), 2u);
    for (const char* name : {"Sample_Upper", "Sample_Lower"}) {
        auto* horizon = dynamic_cast<C3DStrataSurface*>(scene->FindLayer(QString::fromLatin1(name)));
        ASSERT_NE(horizon, nullptr) << name;
        ASSERT_EQ(horizon->Interfaces.size(), 1u);
        EXPECT_FALSE(horizon->Interfaces[0].vertices.empty());
        EXPECT_LT(horizon->Extent.maxZ, surface->Extent.minZ) << name;
        EXPECT_EQ(horizon->zScale, surface->zScale);
        EXPECT_EQ(horizon->zBase, surface->zBase);
    }
    // The colour bar carries the terrain's classes.
    auto* legend = dynamic_cast<C3DLegend*>(scene->FindLayer(QStringLiteral("Legend_SampleDEM.grd")));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->LayerType, zr::scene3d::layer3d::kSurfaceLegend);
    EXPECT_EQ(legend->Colors, std::vector<std::uint32_t>(surface->TemplateColors.begin(), surface->TemplateColors.end()));
    EXPECT_EQ(legend->Values, surface->Boundaries);

    // The soundings' voxel lies under the terrain, placed vertically as it
    // is, its colours equalised over its values.
    auto* soundings = dynamic_cast<zr::scene3d::voxel::C3DVoxel*>(scene->FindLayer(QStringLiteral("Voxel_soundings")));
    ASSERT_NE(soundings, nullptr);
    EXPECT_EQ(QFileInfo(soundings->VoxelPath), QFileInfo(folder + QStringLiteral("soundings.zrvox")));
    EXPECT_EQ(soundings->RenderMethod, 0);
    EXPECT_EQ(soundings->nx, 8);
    EXPECT_FALSE(soundings->ZFaces.empty());
    EXPECT_EQ(soundings->zScale, surface->zScale);
    EXPECT_EQ(soundings->zBase, surface->zBase);
    EXPECT_LE(soundings->z0 + soundings->nz * soundings->dz, surface->Extent.minZ);
    // The conductive body inside it, placed as the voxel is.
    auto* conductor = dynamic_cast<zr::scene3d::voxel::C3DThreshold*>(scene->FindLayer(QStringLiteral("Threshold_conductor")));
    ASSERT_NE(conductor, nullptr);
    EXPECT_EQ(QFileInfo(conductor->VoxelPath), QFileInfo(soundings->VoxelPath));
    EXPECT_EQ(conductor->Low, soundings->Min);
    EXPECT_EQ(conductor->High, 20.0);
    EXPECT_FALSE(conductor->ZFaces.empty());
    EXPECT_EQ(conductor->ClassColors, soundings->ClassColors);
    EXPECT_EQ(conductor->zBase, soundings->zBase);
    // Slabs across it: three along X, two along Y.
    auto* slabs =
        dynamic_cast<zr::scene3d::voxel::C3DThickTangentPlane*>(scene->FindLayer(QStringLiteral("ThickSlices_soundings")));
    ASSERT_NE(slabs, nullptr);
    EXPECT_EQ(slabs->XSeries.Enabled, 1);
    EXPECT_EQ(slabs->YSeries.Enabled, 1);
    EXPECT_FALSE(slabs->ZFaces.empty());
    EXPECT_EQ(slabs->zBase, soundings->zBase);
    // The conductor's 20 ohm-m isosurface.
    auto* shell = dynamic_cast<zr::scene3d::voxel::C3DIsosurface*>(scene->FindLayer(QStringLiteral("Isosurface_soundings")));
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->Meshes.size(), 1u);
    EXPECT_FALSE(shell->Meshes[0].positions.empty());
    EXPECT_EQ(shell->Meshes[0].positions.size() % 3, 0u);
    // An X and a Z plane through it.
    auto* planes = dynamic_cast<zr::scene3d::voxel::C3DTangentPlane*>(scene->FindLayer(QStringLiteral("Slice_soundings")));
    ASSERT_NE(planes, nullptr);
    EXPECT_EQ(planes->Families[0].on, 1);
    EXPECT_EQ(planes->Families[2].on, 1);
    ASSERT_EQ(planes->Meshes.size(), 2u);
    EXPECT_FALSE(planes->Meshes[0].vertices.empty());
    EXPECT_FALSE(planes->Meshes[1].vertices.empty());

    // A curtain under the first sounding line, placed as the voxel is.
    auto* curtain = dynamic_cast<zr::scene3d::voxel::C3DLineTangentPlane*>(
        scene->FindLayer(QStringLiteral("slice along line _soundings")));
    ASSERT_NE(curtain, nullptr);
    EXPECT_FALSE(curtain->Strips.empty());
    EXPECT_EQ(curtain->zBase, soundings->zBase);

    // The survey's lines at their recorded heights, named at both ends, and
    // the field at a few stations, placed vertically as the terrain is.
    auto* lines = dynamic_cast<zr::scene3d::C3DLinePath*>(scene->FindLayer(QStringLiteral("Line_MagSurvey")));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetCurveCount(), 20);
    EXPECT_EQ(lines->GetCurvePointCount(0), 2000);
    EXPECT_EQ(lines->GetLabelTexts().size(), 40u);
    EXPECT_EQ(lines->zBase, surface->zBase);
    EXPECT_EQ(lines->zScale, surface->zScale);
    EXPECT_GT(lines->Extent.minY, 3.0e6);
    auto* stations = dynamic_cast<zr::scene3d::C3DXYZLabel*>(scene->FindLayer(QStringLiteral("Labeling _Mag")));
    ASSERT_NE(stations, nullptr);
    EXPECT_EQ(stations->GetLabelTexts().size(), 25u);
    EXPECT_TRUE(stations->GetLabelTexts().front().endsWith(QStringLiteral("0000")));
    EXPECT_EQ(stations->zBase, surface->zBase);
    // The drill holes with their logs and assays, placed as the terrain is;
    // the interval layers follow the same traces.
    auto* traces = dynamic_cast<zr::scene3d::drillholes::C3DDrillHoleLocus*>(
        scene->FindLayer(QStringLiteral("collars_Drillhole Trace")));
    auto* logs = dynamic_cast<zr::scene3d::drillholes::C3DDrillHoleLithology*>(
        scene->FindLayer(QStringLiteral("lithology_Drillhole Lithology")));
    auto* assays = dynamic_cast<zr::scene3d::drillholes::C3DDrillHoleAssay*>(
        scene->FindLayer(QStringLiteral("assays_Assay")));
    ASSERT_NE(traces, nullptr);
    ASSERT_NE(logs, nullptr);
    ASSERT_NE(assays, nullptr);
    EXPECT_EQ(traces->Traces.size(), 30u);
    EXPECT_EQ(QFileInfo(traces->SurveyDB), QFileInfo(folder + QStringLiteral("surveys.zdb")));
    EXPECT_EQ(logs->Traces.size(), traces->Traces.size());
    EXPECT_FALSE(logs->Intervals.empty());
    EXPECT_EQ(logs->Patterns.size(), 5u);
    EXPECT_FALSE(assays->Intervals.empty());
    EXPECT_EQ(assays->Elements.size(), 2u);
    for (const zr::scene3d::C3DLayer* layer : {static_cast<const zr::scene3d::C3DLayer*>(traces),
                                               static_cast<const zr::scene3d::C3DLayer*>(logs),
                                               static_cast<const zr::scene3d::C3DLayer*>(assays)}) {
        EXPECT_EQ(layer->zScale, surface->zScale) << layer->GetName().toStdString();
        EXPECT_EQ(layer->zBase, surface->zBase) << layer->GetName().toStdString();
    }

    // The geological map lies on the terrain, its pixels in the map itself.
    auto* geology = dynamic_cast<zr::scene3d::C3DLoadImage*>(scene->FindLayer(QStringLiteral("Image_GeologyMap")));
    ASSERT_NE(geology, nullptr);
    EXPECT_EQ(QFileInfo(geology->ImagePath), QFileInfo(folder + QStringLiteral("GeologyMap.png")));
    EXPECT_FALSE(geology->Indices.empty());
    EXPECT_EQ(geology->Pixels.size(), size_t(geology->ImageWidth) * size_t(geology->ImageHeight) * 4);
    EXPECT_EQ(geology->zScale, surface->zScale);

    // Two bodies joined across six sections and one fault surface, read
    // from the section files written beside the map, below the terrain.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("SampleBodies.sply")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("SampleFault.sline")));
    auto* bodies = dynamic_cast<zr::scene3d::C3DVectorBody*>(
        scene->FindLayer(QStringLiteral("Vector Body_SampleBodies")));
    auto* fault = dynamic_cast<zr::scene3d::C3DVectorPlane*>(
        scene->FindLayer(QStringLiteral("Vector Surface_SampleFault")));
    ASSERT_NE(bodies, nullptr);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(bodies->LayerType, 16);
    ASSERT_EQ(bodies->Bodies.size(), 2u);
    for (const zr::scene3d::VectorBody& body : bodies->Bodies)
        EXPECT_EQ(body.Sections.size(), 6u) << body.Name.toStdString();
    EXPECT_EQ(bodies->Bodies[0].Sections[0].SectionId, QStringLiteral("OB1"));
    EXPECT_FALSE(bodies->Quads.empty());
    EXPECT_FALSE(bodies->Triangles.empty());
    EXPECT_LT(bodies->Extent.maxZ, surface->Extent.minZ);
    EXPECT_EQ(fault->LayerType, 17);
    ASSERT_EQ(fault->Bodies.size(), 1u);
    EXPECT_EQ(fault->Bodies[0].Sections.size(), 6u);
    EXPECT_FALSE(fault->Quads.empty());
    EXPECT_EQ(bodies->zBase, surface->zBase);
    EXPECT_EQ(fault->zScale, surface->zScale);
}

// The samples the build writes: the project lists the 3-D map and it opens.
TEST(SampleScene3DBuilt, TheSampleProjectListsThe3DMap)
{
    const QString folder = QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../samples")));
    const QString project = folder + QStringLiteral("/Sample.zr");
    const QString map = folder + QStringLiteral("/Sample.zr3d");
    if (!QFileInfo::exists(project) || !QFileInfo::exists(map))
        GTEST_SKIP() << "the samples are not built";
    zr::ZrProjectReadResult read;
    QString error;
    ASSERT_TRUE(zr::ZrProjectFile::Load(project, folder + u'/', {}, read, error)) << error.toStdString();
    bool listed = false;
    for (const ZrFileParam& e : read.entries)
        listed = listed || (QFileInfo(e.value) == QFileInfo(map) && e.status == 0);
    EXPECT_TRUE(listed);
    std::unique_ptr<zr::scene3d::Zr3DBase> scene = ReadMap(map);
    ASSERT_TRUE(scene);
    EXPECT_NE(dynamic_cast<C3DSurface*>(scene->FindLayer(QStringLiteral("SampleDEM.grd"))), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("Sample_Upper")), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("Sample_Lower")), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("Legend_SampleDEM.grd")), nullptr);
    EXPECT_NE(dynamic_cast<zr::scene3d::voxel::C3DVoxel*>(scene->FindLayer(QStringLiteral("Voxel_soundings"))), nullptr);
    EXPECT_NE(dynamic_cast<zr::scene3d::voxel::C3DThreshold*>(scene->FindLayer(QStringLiteral("Threshold_conductor"))),
              nullptr);
    EXPECT_NE(dynamic_cast<zr::scene3d::C3DLinePath*>(scene->FindLayer(QStringLiteral("Line_MagSurvey"))), nullptr);
    EXPECT_NE(dynamic_cast<zr::scene3d::C3DXYZLabel*>(scene->FindLayer(QStringLiteral("Labeling _Mag"))), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("collars_Drillhole Trace")), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("lithology_Drillhole Lithology")), nullptr);
    EXPECT_NE(scene->FindLayer(QStringLiteral("assays_Assay")), nullptr);
    EXPECT_NE(dynamic_cast<zr::scene3d::C3DSymbolPlots*>(scene->FindLayer(QStringLiteral("Symbol_MagSurvey_Z"))),
              nullptr);
}

} // namespace sample_scene3d_tests
