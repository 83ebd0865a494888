/*
 * Turns a voxel model and two values into the skin of the cells between them, and stores, loads
 * and measures that body. Cell flags come first, then boundary faces, then the move onto the
 * regular lattice; CreateFromModel runs this chain into local lists and gives them to the layer
 * only when it has finished. CreateFromFile reads the model and passes it on. EstimateVolume reads
 * the file again, since the layer keeps faces but no cell values.
 */
#include "scene3d/voxel/layers/C3DThreshold.h"

#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/VoxelLayerVolume.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// In step with the tag below: 2.1.0 counts as 20100 and 2.0.0 as 20000. Change both together,
// because Serialize compares the number read from a record with this one.
constexpr int kThresholdVersion = 20100;
constexpr int kThresholdOldestVersion = 20000;

QString ThresholdTag() { return QStringLiteral("3DThreshold_2.1.0"); }

} // namespace

bool MakeThresholdFlags(const VoxelModel& model, double low, double high, VoxelFaceFlags& flags)
{
    const std::size_t cells = model.CellCount();
    flags.assign(cells, 0);
    // False is kept for a cancel, so a model whose values do not match its cell count returns true
    // with no cell selected.
    if (model.Values.size() != cells || cells == 0)
        return true;
    const std::size_t layer = std::size_t(model.nx) * std::size_t(model.ny);
    for (int k = 0; k < model.nz; ++k) {
        const double* v = model.Values.data() + std::size_t(k) * layer;
        std::uint8_t* f = flags.data() + std::size_t(k) * layer;
        // Without a branch per cell, so that the loop vectorises.
        for (std::size_t c = 0; c < layer; ++c)
            f[c] = std::uint8_t(kFaceAll * std::uint8_t((low <= v[c]) & (v[c] <= high)));
        // Flagging takes the first tenth of the progress range: level 5 of 20 reports 2 of 100.
        if (!zr::model::StepGlobalProgress(qint64(10.0f * float(k) / float(model.nz)), 100))
            return false;
    }
    return true;
}

bool ComputeThresholdFaces(const VoxelModel& model, double low, double high, bool smoothing, ThresholdFaces& out)
{
    VoxelFaceFlags flags;
    if (!MakeThresholdFlags(model, low, high, flags))
        return false;
    // Colours come from the classes the model holds at this moment, so the caller has to set them
    // before the call.
    if (!model.ExtractBoundaryFaces(flags, smoothing, out.z, out.y, out.x))
        return false;
    // Rectilinear cells: each vertex moves to where the regular lattice of
    // Draw puts its node.
    MoveToRegularLattice(model, out.z, out.y, out.x);
    return true;
}

// A body inside a voxel is drawn a little darker than the voxel's skin.
C3DThreshold::C3DThreshold() : C3DVoxelFaceLayer(layer3d::kThreshold, "threshold", "阈值", 0.8f) {}

void C3DThreshold::TakeSource(const C3DVoxel& source)
{
    VoxelPath = source.VoxelPath;
    RenderMethod = source.RenderMethod;
    ColorPath = source.ColorPath;
    Smoothing = source.Smoothing;
    ClassColors = source.ClassColors;
    ClassBreaks = source.ClassBreaks;
}

bool C3DThreshold::CreateFromFile()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return false;
    return CreateFromModel(model);
}

bool C3DThreshold::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    ThresholdFaces faces;
    {
        // The block closes the progress scope before the layer's fields change. Both early returns
        // lie inside it, so a cancel leaves the earlier skin in place with an empty error text.
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Threshold Map"));
        zr::model::ScopedGlobalProgress progress(500);
        if (!zr::model::StepGlobalProgress(0, 100))
            return false;
        model.ClassColors = ClassColors;
        model.ClassBreaks = ClassBreaks;
        if (!ComputeThresholdFaces(model, Low, High, Smoothing != 0, faces))
            return false;
        zr::model::StepGlobalProgress(100, 100);
    }
    // Complete: the layer takes the new skin.
    nx = model.nx;
    ny = model.ny;
    nz = model.nz;
    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    ZFaces = std::move(faces.z);
    YFaces = std::move(faces.y);
    XFaces = std::move(faces.x);
    AdoptNewSkin();
    return true;
}

void C3DThreshold::ReplaceContents(C3DThreshold&& built)
{
    // The move is only a cast at this point, and the fields read from built below are plain
    // numbers declared in this class, so they can still be read after the call.
    TakeFaceContents(std::move(built));
    Smoothing = built.Smoothing;
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    Low = built.Low;
    High = built.High;
    AdoptNewSkin();
}

double C3DThreshold::EstimateVolume()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return kVoxelNull;
    // Zero stands for a file that was read but has no matching set of values; an unreadable file
    // gives kVoxelNull above, so a caller can tell the two apart.
    if (model.Values.size() != model.CellCount())
        return 0.0;
    // The layer's grid, never beyond the file's own.
    const int ni = std::max(0, std::min(nx, model.nx));
    const int nj = std::max(0, std::min(ny, model.ny));
    const int nk = std::max(0, std::min(nz, model.nz));
    // The cells the layer shows, both thresholds included; a null cell holds
    // no value and so no volume, even under a high threshold that reaches it.
    const double low = Low, high = High;
    const auto shown = [low, high](double v) { return v != kVoxelNull && low <= v && v <= high; };
    return CountedCellVolume(model, ni, nj, nk, dx, dy, dz, shown);
}

bool C3DThreshold::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << ThresholdTag();
        WriteSourcePaths(ar);
        ar << nx << ny << nz;
        WriteGrid(ar);
        ar << Low << High;
        WriteClassesAndFaces(ar);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DThreshold"), kThresholdVersion);
    if (version < kThresholdOldestVersion)
        return false;
    // The reads follow the order of the writes above: paths, counts, grid, thresholds, classes and
    // faces. They go into locals, so an exception from a damaged record leaves the fields set
    // below as they were.
    SourcePaths paths = ReadSourcePaths(ar);
    std::int32_t cx = 0, cy = 0, cz = 0;
    ar >> cx >> cy >> cz;
    if (cx < 0 || cy < 0 || cz < 0)
        RefuseRecord(QStringLiteral("negative cell counts"), QStringLiteral("单元数为负"));
    const GridRecord grid = ReadGrid(ar);
    double low = 0, high = 0;
    ar >> low >> high;
    // 2.0.0 kept each vertex's cell value instead of its colour coordinate.
    FaceRecord record = ReadClassesAndFaces(ar, version < kThresholdVersion);

    TakeSourcePaths(std::move(paths));
    nx = cx;
    ny = cy;
    nz = cz;
    TakeGrid(grid);
    Low = low;
    High = high;
    TakeClassesAndFaces(std::move(record));
    return true;
}

void RegisterThreshold3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kThreshold, [](int) { return std::make_unique<C3DThreshold>(); });
}

} // namespace zr::scene3d::voxel
