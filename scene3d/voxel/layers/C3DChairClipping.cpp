#include "scene3d/voxel/layers/C3DChairClipping.h"

#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// Boxes a record may hold (the dialog keeps at most 1000).
constexpr std::int32_t kMaxRecordBoxes = 10000;

constexpr int kChairVersion = 20300;
constexpr int kChairOldestVersion = 20000;
constexpr int kOneBoxVersion = 20100;      // from here one box, without a count
constexpr int kTexCoordVersion = 20200;    // from here t is the colour coordinate
constexpr int kRetainAfterVersion = 20200; // the retain flag follows the box after this
constexpr int kBoxListVersion = 20300;     // from here a count and the boxes
// The range test of the shown cells, as the voxel layer's: a single-precision
// 1e-6 widened to double.
constexpr double kChairRangeTolerance = double(1e-6f);

QString ChairTag() { return QStringLiteral("3DChairClipping_2.3.0"); }

// Boxes are stored minimum before maximum on each axis.
void WriteBox(CArchive& ar, const D3DBox& b) { ar << b.minX << b.maxX << b.minY << b.maxY << b.minZ << b.maxZ; }

D3DBox ReadBox(CArchive& ar)
{
    D3DBox b;
    ar >> b.minX >> b.maxX >> b.minY >> b.maxY >> b.minZ >> b.maxZ;
    return b;
}

// Which cell centres along each axis each box holds (ends included).
struct BoxAxes {
    std::vector<std::vector<char>> x, y, z; // [box][index]
};

std::vector<char> CentresIn(const std::vector<double>& centres, double low, double high)
{
    std::vector<char> in(centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
        in[i] = low <= centres[i] && centres[i] <= high;
    return in;
}

BoxAxes MakeBoxAxes(const std::vector<D3DBox>& boxes, const std::vector<double>& xc, const std::vector<double>& yc,
                    const std::vector<double>& zc)
{
    BoxAxes axes;
    for (const D3DBox& b : boxes) {
        axes.x.push_back(CentresIn(xc, b.minX, b.maxX));
        axes.y.push_back(CentresIn(yc, b.minY, b.maxY));
        axes.z.push_back(CentresIn(zc, b.minZ, b.maxZ));
    }
    return axes;
}

// Marks in `inside` (nx bytes) the cells of row (j, k) whose centre lies in
// some box; false (and `inside` untouched) when no box reaches the row.
bool RowInside(const BoxAxes& axes, int j, int k, std::vector<char>& inside)
{
    bool any = false;
    for (std::size_t b = 0; b < axes.x.size(); ++b) {
        if (!axes.z[b][std::size_t(k)] || !axes.y[b][std::size_t(j)])
            continue;
        const std::vector<char>& in = axes.x[b];
        if (!any) {
            std::copy(in.begin(), in.end(), inside.begin());
            any = true;
        } else {
            for (std::size_t i = 0; i < in.size(); ++i)
                inside[i] |= in[i];
        }
    }
    return any;
}

std::vector<double> CellCentres(int n, const std::function<double(double)>& coordinate)
{
    std::vector<double> c(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        c[std::size_t(i)] = coordinate(i + 0.5);
    return c;
}

// What CreateFromModel makes before the layer takes it.
struct BuiltChair {
    std::int32_t nx = 0, ny = 0, nz = 0;
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    D3DBox extent;
    std::vector<VoxelFaceVertex> z, y, x;
};

} // namespace

bool MakeChairCellFlags(const VoxelModel& model, const std::vector<D3DBox>& boxes, bool retain, VoxelFaceFlags& flags)
{
    if (!MakeValidCellFlags(model, flags))
        return false;
    if (flags.empty() || flags.size() != model.CellCount())
        return true;
    const BoxAxes axes = MakeBoxAxes(boxes, CellCentres(model.nx, [&](double i) { return model.IndexToX(i); }),
                                     CellCentres(model.ny, [&](double j) { return model.IndexToY(j); }),
                                     CellCentres(model.nz, [&](double k) { return model.IndexToZ(k); }));
    const std::size_t nx = std::size_t(model.nx);
    std::vector<char> inside(nx);
    const char keepInside = retain ? 1 : 0;
    for (int k = 0; k < model.nz; ++k)
        for (int j = 0; j < model.ny; ++j) {
            std::uint8_t* row = flags.data() + model.Index(0, j, k);
            if (!RowInside(axes, j, k, inside)) {
                // No box reaches the row: every cell is outside.
                if (retain)
                    std::fill(row, row + nx, std::uint8_t(0));
                continue;
            }
            for (std::size_t i = 0; i < nx; ++i)
                if (inside[i] != keepInside)
                    row[i] = 0;
        }
    return true;
}

C3DChairClipping::C3DChairClipping() : C3DVoxelFaceLayer(layer3d::kChairClipping, "chair clipping", "椅状剖切", 1.0f) {}

bool C3DChairClipping::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    BuiltChair built;
    built.nx = model.nx;
    built.ny = model.ny;
    built.nz = model.nz;
    built.x0 = model.x0;
    built.y0 = model.y0;
    built.z0 = model.z0;
    built.dx = model.dx;
    built.dy = model.dy;
    built.dz = model.dz;
    built.extent = model.Extent;
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Chair Clipping Map"));
        zr::model::ScopedGlobalProgress progress(500);
        if (!zr::model::StepGlobalProgress(0, 100))
            return false;
        VoxelFaceFlags flags;
        if (!MakeChairCellFlags(model, ClipBoxes, Retain != 0, flags))
            return false;
        model.ClassColors = ClassColors;
        model.ClassBreaks = ClassBreaks;
        if (!model.ExtractBoundaryFaces(flags, Smoothing != 0, built.z, built.y, built.x))
            return false;
        MoveToRegularLattice(model, built.z, built.y, built.x);
        zr::model::StepGlobalProgress(100, 100);
    }
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Extent = built.extent;
    ZFaces = std::move(built.z);
    YFaces = std::move(built.y);
    XFaces = std::move(built.x);
    AdoptNewSkin();
    return true;
}

bool C3DChairClipping::CreateFromFile()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return false;
    return CreateFromModel(model);
}

void C3DChairClipping::ReplaceContents(C3DChairClipping&& built)
{
    TakeFaceContents(std::move(built));
    ClipBoxes = std::move(built.ClipBoxes);
    Retain = built.Retain;
    Smoothing = built.Smoothing;
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    AdoptNewSkin();
}

double C3DChairClipping::EstimateVolume()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return kVoxelNull;
    // The grid counted is the file's.
    nx = model.nx;
    ny = model.ny;
    nz = model.nz;
    if (model.Values.size() != model.CellCount())
        return 0.0;
    const double low = model.Min - kChairRangeTolerance;
    const double high = model.Max + kChairRangeTolerance;
    // The cells counted are those the layer draws: on a rectilinear grid
    // their centres and sizes come from the nodes, as the voxel layer
    // counts them; otherwise from the layer's corner and cell sizes.
    const bool rectilinear = model.IsRectilinear() && model.XNodes.size() == std::size_t(nx) + 1 &&
                             model.YNodes.size() == std::size_t(ny) + 1 && model.ZNodes.size() == std::size_t(nz) + 1;
    std::vector<double> xc, yc, zc;
    if (rectilinear) {
        xc = CellCentres(nx, [&](double i) { return model.IndexToX(i); });
        yc = CellCentres(ny, [&](double j) { return model.IndexToY(j); });
        zc = CellCentres(nz, [&](double k) { return model.IndexToZ(k); });
    } else {
        xc = CellCentres(nx, [&](double i) { return x0 + i * dx; });
        yc = CellCentres(ny, [&](double j) { return y0 + j * dy; });
        zc = CellCentres(nz, [&](double k) { return z0 + k * dz; });
    }
    const BoxAxes axes = MakeBoxAxes(ClipBoxes, xc, yc, zc);
    const char keepInside = Retain != 0 ? 1 : 0;
    std::vector<char> inside(std::size_t(std::max(nx, 0)));
    std::uint64_t count = 0;
    double volume = 0.0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) {
            const bool reached = RowInside(axes, j, k, inside);
            if (!reached && keepInside)
                continue;
            const std::span<const double> row = std::as_const(model).Row(j, k);
            const double face = rectilinear ? (model.YNodes[std::size_t(j) + 1] - model.YNodes[std::size_t(j)]) *
                                                  (model.ZNodes[std::size_t(k) + 1] - model.ZNodes[std::size_t(k)])
                                            : 0.0;
            for (int i = 0; i < nx; ++i) {
                const double v = row[std::size_t(i)];
                if (!(low < v && v < high))
                    continue;
                const char in = reached ? inside[std::size_t(i)] : 0;
                if (in != keepInside)
                    continue;
                if (rectilinear)
                    volume += face * (model.XNodes[std::size_t(i) + 1] - model.XNodes[std::size_t(i)]);
                else
                    ++count;
            }
        }
    return rectilinear ? volume : double(count) * dx * dy * dz;
}

bool C3DChairClipping::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << ChairTag();
        WriteSourcePaths(ar);
        ar << std::int32_t(ClipBoxes.size());
        for (const D3DBox& b : ClipBoxes)
            WriteBox(ar, b);
        ar << Retain;
        WriteGrid(ar);
        WriteClassesAndFaces(ar);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DChairClipping"), kChairVersion);
    if (version < kChairOldestVersion)
        return false;
    SourcePaths paths = ReadSourcePaths(ar);
    std::vector<D3DBox> boxes = ClipBoxes;
    if (version >= kBoxListVersion) {
        // Each box is a pass over the rows it reaches: a record asking for
        // more than a dialog can make is refused, not worked through.
        const std::int32_t n = ar.ReadCount(kMaxRecordBoxes, 6 * qint64(sizeof(double)));
        boxes.clear();
        boxes.reserve(std::size_t(n));
        for (std::int32_t b = 0; b < n; ++b)
            boxes.push_back(ReadBox(ar));
    } else if (version >= kOneBoxVersion) {
        boxes.assign(1, ReadBox(ar));
    }
    std::int32_t retain = Retain;
    if (version > kRetainAfterVersion)
        ar >> retain;
    const GridRecord grid = ReadGrid(ar);
    // Older records hold each vertex's cell value instead of its colour coordinate.
    FaceRecord record = ReadClassesAndFaces(ar, version < kTexCoordVersion);

    TakeSourcePaths(std::move(paths));
    ClipBoxes = std::move(boxes);
    Retain = retain;
    TakeGrid(grid);
    TakeClassesAndFaces(std::move(record));
    return true;
}

void RegisterChairClipping3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kChairClipping, [](int) { return std::make_unique<C3DChairClipping>(); });
}

} // namespace zr::scene3d::voxel
