#include "tools/ZrSampleScene3D.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/raster/GridFile.h"
#include "map/items/GridMatrix.h"
#include "map/view/ZrPageDocument.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tools/ZrSampleGeologyMap.h"
#include "tools/ZrSampleScene3DContours.h"
#include "tools/ZrSampleScene3DSurvey.h"
#include "tools/ZrSampleGeoModel.h"
#include "tools/ZrSampleScene3DDrillholes.h"
#include "tools/ZrSampleOverlay3D.h"
#include "tools/ZrSampleSymbols3D.h"
#include "tools/ZrSampleVectorBodies.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>
#include <vector>

namespace zr {

// Rolling hills over a valley floor about 180 m above sea level, a ridge
// along the survey's long side and a peak of some 420 m near its east end.
std::vector<double> SampleTerrain(const GridGeometry& g)
{
    std::vector<double> values;
    values.reserve(size_t(g.NodeCount()));
    const double width = (g.columns - 1) * g.cellWidth;
    const double height = (g.rows - 1) * g.cellHeight;
    for (int r = 0; r < g.rows; ++r) {
        const double v = (g.rows - 1 - r) * g.cellHeight / std::max(height, 1.0); // 0 south .. 1 north
        for (int c = 0; c < g.columns; ++c) {
            const double u = c * g.cellWidth / std::max(width, 1.0); // 0 west .. 1 east
            const double ridge = 90.0 * std::exp(-std::pow((v - 0.65) / 0.3, 2));
            const double peak = 240.0 * std::exp(-(std::pow((u - 0.78) / 0.09, 2) + std::pow((v - 0.45) / 0.5, 2)));
            const double hills = 25.0 * std::sin(u * 17.0) * std::cos(v * 5.0 + u * 3.0);
            values.push_back(180.0 + ridge + peak + hills + 40.0 * u);
        }
    }
    return values;
}

bool WriteSampleScene3D(const QString& folder, QString& error)
{
    GridFileHeader survey;
    const GridReadResult header = ReadGridFileHeader(folder + QStringLiteral("MagSurvey.grd"), survey);
    if (!header.Ok()) {
        error = header.Message();
        return false;
    }
    GridGeometry g;
    g.columns = survey.columns;
    g.rows = survey.rows;
    g.originX = survey.originX;
    g.originY = survey.originY;
    g.cellWidth = survey.cellWidth;
    g.cellHeight = survey.cellHeight;
    g.nullValue = kSurferNullValue;
    const QString dem = folder + QStringLiteral("SampleDEM.grd");
    if (!WriteNativeGrid(dem, g, SampleTerrain(g), &error))
        return false;

    // Paths are stored against the project folder and, for the template, the
    // program folder: the default template is the one the program finds in
    // its own "tbl" folder.
    QTemporaryDir program;
    if (!program.isValid() || !QDir().mkpath(program.filePath(QStringLiteral("tbl")))) {
        error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QString table = program.filePath(QStringLiteral("tbl/") + ZoralTools::GetDefaultTblColorName());
    if (!ZoralTools::WriteDefaultTblColor(table)) {
        error = QStringLiteral("cannot write %1").arg(table);
        return false;
    }
    const QString savedExe = ProcessTools::m_strExePATH;
    const QString savedProject = ProcessTools::m_strProjectDir;
    ProcessTools::m_strExePATH = program.path() + QLatin1Char('/');
    ProcessTools::m_strProjectDir = folder;
    struct Restore {
        QString exe, project;
        ~Restore()
        {
            ProcessTools::m_strExePATH = exe;
            ProcessTools::m_strProjectDir = project;
        }
    } restore{savedExe, savedProject};

    scene3d::RegisterBuiltin3DLayers();
    items::GridMatrix grid;
    if (!grid.LoadGridFile(dem, 1)) {
        error = QStringLiteral("cannot read %1").arg(dem);
        return false;
    }
    const scene3d::SurfacePlacement place = scene3d::SuggestSurfacePlacement(grid);
    auto surface = std::make_unique<scene3d::C3DSurface>();
    surface->SetName(QStringLiteral("SampleDEM.grd"));
    surface->SurfaceGrid = dem;
    surface->ColorGrid = folder + QStringLiteral("MagSurvey.grd");
    surface->ColorTblName = table;
    surface->RenderMethod = 0;
    surface->zBase = float(place.base);
    surface->zScale = float(place.scale);
    surface->RangeMin = place.clipMinimum;
    surface->RangeMax = place.clipMaximum;
    if (!surface->LoadGrids()) {
        error = QStringLiteral("cannot build the surface of %1").arg(dem);
        return false;
    }
    scene3d::Zr3DBase scene;
    const scene3d::C3DSurface& terrain = *surface;
    scene.AddLayer(std::move(surface));
    if (!AddSampleContours(scene, dem, error) || !WriteSampleInterfaces(folder, terrain, error)
        || !AddSampleOverlays(folder, terrain, scene, error) || !AddSampleSurveyPaths(folder, terrain, scene, error))
        return false;
    if (!AddSampleSymbolPlot(folder, table, terrain, scene, error))
        return false;
    // The resistivity voxel interpolated from the soundings, coloured by
    // histogram equalisation, placed vertically as the terrain is: it lies
    // under it, from the ground level of the soundings down.
    auto voxel = std::make_unique<scene3d::voxel::C3DVoxel>();
    voxel->SetName(QStringLiteral("Voxel_soundings"));
    voxel->FileKind = 0;
    voxel->VoxelPath = folder + QStringLiteral("soundings.zrvox");
    voxel->RenderMethod = 0;
    voxel->ColorPath = table;
    voxel->Smoothing = 1;
    voxel->zBase = terrain.zBase;
    voxel->zScale = terrain.zScale;
    if (!voxel->LoadVoxel()) {
        error = voxel->LastError().isEmpty() ? QStringLiteral("cannot build the voxel of %1").arg(voxel->VoxelPath)
                                             : voxel->LastError();
        return false;
    }
    const scene3d::voxel::C3DVoxel& soundings = *voxel;
    scene.AddLayer(std::move(voxel));
    // The conductive body inside the soundings' voxel: the cells from the
    // voxel's lowest resistivity up to 20 ohm-m, well below the 60 ohm-m of
    // the host rock around it (never less than the lowest cell).
    {
        auto body = std::make_unique<scene3d::voxel::C3DThreshold>();
        body->SetName(QStringLiteral("Threshold_conductor"));
        body->TakeSource(soundings);
        body->Low = soundings.Min;
        body->High = std::max(20.0, soundings.Min);
        body->zBase = terrain.zBase;
        body->zScale = terrain.zScale;
        if (!body->CreateFromFile()) {
            error = body->LastError().isEmpty() ? QStringLiteral("cannot build the threshold of %1").arg(body->VoxelPath)
                                                : body->LastError();
            return false;
        }
        scene.AddLayer(std::move(body));
    }
    {
        // Thick slices of the soundings' voxel: three slabs across X and two
        // across Y, each a quarter of its spacing thick.
        auto slices = std::make_unique<scene3d::voxel::C3DThickTangentPlane>();
        slices->SetName(QStringLiteral("ThickSlices_soundings"));
        slices->VoxelPath = soundings.VoxelPath;
        slices->RenderMethod = soundings.RenderMethod;
        slices->ColorPath = soundings.ColorPath;
        slices->Smoothing = soundings.Smoothing;
        slices->ClassColors = soundings.ClassColors;
        slices->ClassBreaks = soundings.ClassBreaks;
        slices->zBase = terrain.zBase;
        slices->zScale = terrain.zScale;
        const auto series = [](double origin, double extent, int count) {
            scene3d::voxel::ThickSliceSeries s;
            s.Enabled = 1;
            s.Step = extent / count;
            s.Start = origin + s.Step / 2;
            s.End = origin + extent;
            s.Thickness = s.Step / 4;
            return s;
        };
        slices->XSeries = series(soundings.x0, soundings.nx * soundings.dx, 3);
        slices->YSeries = series(soundings.y0, soundings.ny * soundings.dy, 2);
        if (!slices->CreateFromFile()) {
            error = slices->LastError().isEmpty() ? QStringLiteral("cannot build the thick slices of %1").arg(slices->VoxelPath)
                                                  : slices->LastError();
            return false;
        }
        scene.AddLayer(std::move(slices));
    }
    {
        // The conductor's skin as a smooth surface: the 20 ohm-m isosurface
        // of the soundings' voxel, in red.
        auto shell = std::make_unique<scene3d::voxel::C3DIsosurface>();
        shell->SetName(QStringLiteral("Isosurface_soundings"));
        shell->VoxelPath = soundings.VoxelPath;
        shell->Values = {std::max(20.0, soundings.Min)};
        shell->Colors = {0x0000FFu};
        shell->zBase = terrain.zBase;
        shell->zScale = terrain.zScale;
        if (!shell->CreateFromFile()) {
            error = shell->LastError().isEmpty() ? QStringLiteral("cannot build the isosurface of %1").arg(shell->VoxelPath)
                                                 : shell->LastError();
            return false;
        }
        scene.AddLayer(std::move(shell));
    }
    {
        // Two planes through the soundings' voxel: across X at its middle
        // and across Z half-way down, coloured as the voxel is.
        auto planes = std::make_unique<scene3d::voxel::C3DTangentPlane>();
        planes->SetName(QStringLiteral("Slice_soundings"));
        planes->TakeSource(soundings);
        const double midX = soundings.x0 + soundings.nx * soundings.dx / 2;
        const double midZ = soundings.z0 + soundings.nz * soundings.dz / 2;
        // The families keep the strike and dip of their axis.
        for (const auto& [axis, at] : {std::pair{0, midX}, std::pair{2, midZ}}) {
            scene3d::voxel::SliceFamily& family = planes->Families[axis];
            family.on = 1;
            family.start = family.end = at;
            family.step = 1;
        }
        planes->zBase = terrain.zBase;
        planes->zScale = terrain.zScale;
        if (!planes->CreateFromFile()) {
            error = planes->LastError().isEmpty() ? QStringLiteral("cannot build the slices of %1").arg(planes->VoxelPath)
                                                  : planes->LastError();
            return false;
        }
        scene.AddLayer(std::move(planes));
    }
    // A curtain of the soundings' voxel under the first sounding line, from
    // the database the voxel was interpolated from, placed as the voxel is.
    {
        ZrDataBase lines;
        const QString linesPath = folder + QStringLiteral("soundings.zdb");
        ZrLine* first = lines.ReadFile(linesPath) ? lines.GetLine(0) : nullptr;
        if (!first) {
            error = QStringLiteral("cannot read the sounding lines of %1").arg(linesPath);
            return false;
        }
        auto curtain = std::make_unique<scene3d::voxel::C3DLineTangentPlane>();
        curtain->SetName(QStringLiteral("slice along line _soundings"));
        curtain->TakeSource(soundings);
        curtain->SourcePath = linesPath;
        curtain->XChannel = first->GetChannelIndex(QStringLiteral("X"));
        curtain->YChannel = first->GetChannelIndex(QStringLiteral("Y"));
        curtain->LineSelect = scene3d::voxel::kLineSliceListedLines;
        curtain->LineList = {0};
        curtain->zBase = terrain.zBase;
        curtain->zScale = terrain.zScale;
        if (!curtain->CreateFromFile(lines)) {
            error = curtain->LastError().isEmpty()
                        ? QStringLiteral("cannot build the curtain of %1").arg(curtain->VoxelPath)
                        : curtain->LastError();
            return false;
        }
        scene.AddLayer(std::move(curtain));
    }
    // The drill holes into the soundings' conductive body, with their logs
    // and assays.
    if (!AddSampleDrillholes(folder, terrain, scene, error))
        return false;
    // The geological model built from those holes, with the sample DEM as
    // its topography, and its lithology block and interfaces.
    if (!WriteSampleGeoModel(folder, error) || !AddSampleGeoModelLayers(folder, terrain, scene, error))
        return false;
    // The geological map draped over the terrain through its control points.
    if (!AddSampleGeologyMap(folder, terrain, scene, error))
        return false;
    // Ore bodies and a fault joined from outlines digitised on sections.
    if (!AddSampleVectorBodies(folder, terrain, scene, error))
        return false;
    // What lies under the ground shows through a half-transparent terrain,
    // draped map and horizons.
    for (int i = 0; i < scene.GetLayerCount(); ++i) {
        scene3d::C3DLayer* layer = scene.GetLayer(i);
        const int type = layer ? layer->LayerType : -1;
        if (type == scene3d::layer3d::kSurface || type == scene3d::layer3d::kStrataSurface
            || type == scene3d::layer3d::kImage)
            layer->Opacity = 0.45f;
    }
    scene.GetExtent(true);
    const scene3d::C3DViewState state;
    return ZrPageDocument::WriteFileAtomically(
        folder + QStringLiteral("Sample.zr3d"),
        [&](CArchive& ar) { scene3d::Write3DMap(ar, state, scene); }, &error);
}

} // namespace zr
