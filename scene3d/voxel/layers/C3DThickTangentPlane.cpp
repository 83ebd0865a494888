#include "scene3d/voxel/layers/C3DThickTangentPlane.h"

#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QOpenGLContext>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

// Helpers of this file only, apart from those of the other voxel layers
// that share its unity batch.
namespace thickslice {
namespace {

constexpr int kVersion = 10100;       // 1.1.0: the single flags
constexpr int kSingleVersion = 10100;

QString ThickSliceTag() { return QStringLiteral("3DThickTangentPlane_1.1.0"); }

void WriteSeries(CArchive& ar, const ThickSliceSeries& s)
{
    ar << s.Enabled << s.Start << s.End << s.Step << s.Thickness;
}

ThickSliceSeries ReadSeries(CArchive& ar)
{
    ThickSliceSeries s;
    ar >> s.Enabled >> s.Start >> s.End >> s.Step >> s.Thickness;
    return s;
}

QString TooManyMessage(char axis)
{
    return zr::IsEnglish()
               ? QStringLiteral("The %1 direction makes more than %2 slices: make its step larger.")
                     .arg(QChar::fromLatin1(axis))
                     .arg(kMaxSlabsPerSeries)
               : QStringLiteral("%1 方向的切片超过 %2 个：请加大步长。").arg(QChar::fromLatin1(axis)).arg(kMaxSlabsPerSeries);
}

// The slabs of one series: centres from `from` by `step` (downwards when
// `down`) while within [start, end]; false when there would be too many.
template <typename ToIndex, typename MakeSlab>
bool AddSeries(const ThickSliceSeries& s, bool down, double low, double high, ToIndex toIndex, MakeSlab make,
               std::vector<VoxelSlab>& slabs)
{
    if (s.Enabled != 1)
        return true;
    const double h = s.Thickness / 2;
    // Every position counts against the limit, inside the model or not: a
    // typed or stored series of 10^15 steps past the model would never end.
    std::size_t passes = 0;
    double c = down ? s.End : s.Start;
    while (down ? c >= s.Start : c <= s.End) {
        if (++passes > kMaxSlabsPerSeries)
            return false;
        const double a = toIndex(std::max(low, c - h));
        const double b = toIndex(std::min(high, c + h));
        // A slab beyond the model, or of negative thickness, holds no cell.
        if (a != kVoxelNull && b != kVoxelNull && a <= b) {
            slabs.push_back(make(a, b));
            if (s.Single)
                break;
        }
        // A step that does not move the centre ends the series.
        const double next = down ? c - s.Step : c + s.Step;
        if (!(s.Step > 0) || next == c)
            break;
        c = next;
    }
    return true;
}

} // namespace
} // namespace thickslice

namespace thickslice {
namespace {
// Hundreds of megabytes of faces are written once, front to back: asking
// for large pages saves most of the page faults of the first touch.
void AdviseLargePages(void* start, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
} // namespace
} // namespace thickslice

void ReserveForSlabs(const VoxelModel& model, const std::vector<VoxelSlab>& slabs, std::vector<VoxelFaceVertex>& z,
                     std::vector<VoxelFaceVertex>& y, std::vector<VoxelFaceVertex>& x)
{
    // Counted first, the lists are reserved once: growing them slab by slab
    // would copy hundreds of megabytes for a large model.
    VoxelFaceCounts total;
    for (const VoxelSlab& slab : slabs) {
        const VoxelFaceCounts c = model.CountThickSliceVertices(slab);
        total.z += c.z;
        total.y += c.y;
        total.x += c.x;
    }
    for (auto [list, add] : {std::pair{&z, total.z}, std::pair{&y, total.y}, std::pair{&x, total.x}}) {
        list->reserve(list->size() + add);
        thickslice::AdviseLargePages(list->data() + list->size(), add * sizeof(VoxelFaceVertex));
    }
}

// Slices are shaded a little darker than the voxel's skin.
C3DThickTangentPlane::C3DThickTangentPlane()
    : C3DVoxelFaceLayer(layer3d::kThickSlice, "thick-slice", "厚切片", 0.8f)
{
    dx = 1;
    dy = 1;
    dz = 1;
}

std::vector<VoxelSlab> C3DThickTangentPlane::MakeSlabs(const VoxelModel& model, char* tooMany) const
{
    std::vector<VoxelSlab> slabs;
    const double nx = model.nx, ny = model.ny, nz = model.nz;
    const D3DBox& e = model.Extent;
    char refused = 0;
    if (!thickslice::AddSeries(
            XSeries, false, e.minX, e.maxX, [&](double x) { return model.XToIndex(x); },
            [&](double a, double b) { return VoxelSlab{a, b, 0, ny, 0, nz}; }, slabs))
        refused = 'X';
    else if (!thickslice::AddSeries(
                 YSeries, false, e.minY, e.maxY, [&](double y) { return model.YToIndex(y); },
                 [&](double a, double b) { return VoxelSlab{0, nx, a, b, 0, nz}; }, slabs))
        refused = 'Y';
    else if (!thickslice::AddSeries(
                 ZSeries, true, e.minZ, e.maxZ, [&](double z) { return model.ZToIndex(z); },
                 [&](double a, double b) { return VoxelSlab{0, nx, 0, ny, a, b}; }, slabs))
        refused = 'Z';
    if (refused) {
        slabs.clear();
        if (tooMany)
            *tooMany = refused;
    }
    return slabs;
}

int C3DThickTangentPlane::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    char tooMany = 0;
    const std::vector<VoxelSlab> slabs = MakeSlabs(model, &tooMany);
    if (tooMany) {
        m_lastError = thickslice::TooManyMessage(tooMany);
        return 0;
    }
    model.ClassColors = ClassColors;
    model.ClassBreaks = ClassBreaks;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Thick-slice calculation..."));
    zr::model::ScopedGlobalProgress progress(500);
    if (!zr::model::StepGlobalProgress(0, 100))
        return 0;
    // The new faces are made apart: the layer keeps its own until all are done.
    std::vector<VoxelFaceVertex> z, y, x;
    ReserveForSlabs(model, slabs, z, y, x);
    const int n = static_cast<int>(slabs.size());
    for (int i = 0; i < n; ++i) {
        if (!model.ExtractThickSlices(slabs[static_cast<std::size_t>(i)], Smoothing != 0, z, y, x, i, n))
            return 0;
        if (!zr::model::StepGlobalProgress(i, n))
            return 0;
    }
    MoveToRegularLattice(model, z, y, x);
    zr::model::StepGlobalProgress(100, 100);

    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    ZFaces = std::move(z);
    YFaces = std::move(y);
    XFaces = std::move(x);
    // A failed build is told through LastError and does not undo the faces.
    AdoptNewSkin();
    return 1;
}

int C3DThickTangentPlane::CreateFromFile()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return 0;
    return CreateFromModel(model);
}

void C3DThickTangentPlane::ReplaceContents(C3DThickTangentPlane&& built)
{
    TakeFaceContents(std::move(built));
    Smoothing = built.Smoothing;
    XSeries = built.XSeries;
    YSeries = built.YSeries;
    ZSeries = built.ZSeries;
    AdoptNewSkin();
}

bool C3DThickTangentPlane::Build()
{
    m_lastError.clear();
    if (!m_scene) {
        // The dialog's preview builds in its own current context; without
        // one the first draw uploads.
        return QOpenGLContext::currentContext() ? Upload() : true;
    }
    return C3DVoxelFaceLayer::Build();
}

bool C3DThickTangentPlane::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << thickslice::ThickSliceTag();
        WriteSourcePaths(ar);
        WriteGrid(ar);
        thickslice::WriteSeries(ar, XSeries);
        thickslice::WriteSeries(ar, YSeries);
        thickslice::WriteSeries(ar, ZSeries);
        ar << XSeries.Single << YSeries.Single << ZSeries.Single;
        WriteClassesAndFaces(ar);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DThickTangentPlane"), thickslice::kVersion);
    SourcePaths paths = ReadSourcePaths(ar);
    const GridRecord grid = ReadGrid(ar);
    ThickSliceSeries xs = thickslice::ReadSeries(ar), ys = thickslice::ReadSeries(ar), zs = thickslice::ReadSeries(ar);
    if (version >= thickslice::kSingleVersion)
        ar >> xs.Single >> ys.Single >> zs.Single;
    FaceRecord record = ReadClassesAndFaces(ar, false);

    TakeSourcePaths(std::move(paths));
    TakeGrid(grid);
    XSeries = xs;
    YSeries = ys;
    ZSeries = zs;
    TakeClassesAndFaces(std::move(record));
    return true;
}

void RegisterThickSlice3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kThickSlice, [](int) { return std::make_unique<C3DThickTangentPlane>(); });
}

} // namespace zr::scene3d::voxel
