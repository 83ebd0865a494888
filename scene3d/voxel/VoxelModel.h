#pragma once
// The in-memory voxel grid: nx × ny × nz box cells, each one double or the
// null value, placed in world coordinates, optionally draped under a relief
// surface or cut by clipping surfaces. Every voxel layer, dialog and
// algorithm works on one: a short-lived value that a reader or the
// interpolator fills, that the surface and clipping operations change and
// from which the layers derive their meshes (the layers keep meshes, never
// models).
//
// Index space: along each axis cell i spans the fractional index [i, i + 1];
// its value belongs to its centre i + 0.5, for the skin, the surfaces, the
// clipping and for InterpolateAt/GetGradient alike.
//
// Values live in one buffer, i fastest, then j, then k; Row(j, k) is the
// view of one row. Surfaces (relief, top and bottom clip) are ny × nx, row by
// y, holding fractional z indices.
//
// No widgets here: the operations that can fail return false and leave the
// reason in LastReadResult() / LastError() for the caller to show.
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PolygonSet;

namespace zr::scene3d::voxel {

inline constexpr double kVoxelNull = 4294967295.0;

enum VoxelGridType : int { kRegularGrid = 0, kLithologyGrid = 1, kRectilinearGrid = 2 };
enum VoxelSurfaceMode : int { kNoSurface = 0, kReliefSurface = 1, kClipBetween = 2, kClipOutside = 3 };

// One byte per cell, nz × ny × nx, i fastest. A caller selects a cell with
// kFaceAll and leaves 0 in the others; ExtractBoundaryFaces clears the
// shared faces and adds the surface marks.
using VoxelFaceFlags = std::vector<std::uint8_t>;
inline constexpr std::uint8_t kFaceLowX = 0x01;
inline constexpr std::uint8_t kFaceHighX = 0x02;
inline constexpr std::uint8_t kFaceLowY = 0x04;
inline constexpr std::uint8_t kFaceHighY = 0x08;
inline constexpr std::uint8_t kFaceLowZ = 0x10;
inline constexpr std::uint8_t kFaceHighZ = 0x20;
inline constexpr std::uint8_t kFaceAll = 0x3F;
inline constexpr std::uint8_t kTopSurfaceMark = 0x40;
inline constexpr std::uint8_t kBottomSurfaceMark = 0x80;

// A face corner in index units (cell (i, j, k) spans [i, i+1] × [j, j+1] ×
// [k, k+1]) with its colour-table coordinate t (-1: not coloured). Four
// consecutive vertices make one quad.
struct VoxelFaceVertex {
    float x, y, z, t;
};

// A box of cells cut out of a model, each end a fractional cell index (a
// full axis is 0 to n). The cells it touches are drawn; its outermost faces
// stand at the ends themselves, inside the cells they cut.
struct VoxelSlab {
    double xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
};

// Vertices of the three face lists.
struct VoxelFaceCounts {
    std::size_t z = 0, y = 0, x = 0;
};

enum class VoxelReadResult { Ok, NotFound, NotVoxel, Damaged, Cancelled };

class VoxelModel {
public:
    int GridType = kRegularGrid;
    int SurfaceMode = kNoSurface;
    int nx = 0, ny = 0, nz = 0;
    D3DBox Extent;
    // Lower corner of cell (0, 0, 0) and the cell sizes (the mean sizes of a
    // rectilinear grid).
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    // Rectilinear grids: the nx + 1, ny + 1, nz + 1 cell boundaries, increasing.
    std::vector<double> XNodes, YNodes, ZNodes;
    std::vector<double> Values; // nz × ny × nx, i fastest
    double Min = 3.4e38, Max = -3.4e38;
    std::vector<double> Relief, TopClip, BottomClip; // ny × nx each (empty: none), row by y
    bool HasNodeRelief = false;
    std::vector<double> NodeRelief; // (ny + 1) × (nx + 1) elevations, row by y
    std::vector<std::uint32_t> ClassColors; // COLORREF; a lithology file's code list
    std::vector<double> ClassBreaks;        // one more than ClassColors

    // nx × ny × nz in 64 bits; 0 when any count is not positive or the
    // product does not fit.
    std::size_t CellCount() const;
    // Offset of cell (i, j, k) in Values; no range check.
    std::size_t Index(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(k) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(j)) *
                   static_cast<std::size_t>(nx) +
               static_cast<std::size_t>(i);
    }
    std::span<double> Row(int j, int k) { return {Values.data() + Index(0, j, k), static_cast<std::size_t>(nx)}; }
    std::span<const double> Row(int j, int k) const
    {
        return {Values.data() + Index(0, j, k), static_cast<std::size_t>(nx)};
    }

    bool IsRectilinear() const { return GridType == kRectilinearGrid; }

    // Makes Values nz × ny × nx cells of `fill`; false (and nothing changed)
    // when a count is not positive or the cells cannot be held.
    bool AllocateValues(double fill = kVoxelNull);
    // Extent from x0, y0, z0 and the cell sizes (regular and lithology
    // grids) or from the first and last nodes (rectilinear grids).
    void UpdateExtent();

    // The value of cell (i, j, k); the null value outside the grid.
    double GetValue(int i, int j, int k) const;
    // A cell the layers draw: Min - 1e-6 < v < Max + 1e-6 (never the null value).
    bool IsValidValue(double v) const { return v > Min - 1e-6 && v < Max + 1e-6; }
    // Value at a fractional index point. Cell values stand at their centres:
    // a cell's centre gives its value, the trilinear blend between centres,
    // inverse-distance weights of the valid cells around where a neighbour
    // is null or outside, the null value farther than one cell from every
    // valid cell. Lithology grids give the code of the cell holding the point.
    double InterpolateAt(double p, double q, double r) const;
    // Central differences at the cell holding the point (floor of each
    // index, clamped to the grid), pointing towards falling values, not
    // scaled; normalised when longer than 1e-4. Returns the length before
    // normalising. Thread-safe (reads only).
    float GetGradient(CVector3f& out, double p, double q, double r) const;
    // Colour of the first class c with ClassBreaks[c] <= v <= ClassBreaks[c+1];
    // 0xFFFFFF for the null value, no classes or no class holding v.
    std::uint32_t GetClassColor(double v) const;
    // (c + 0.5) / classes for that class; -1 in the same no-class cases.
    double GetClassTexCoord(double v) const;

    // Fractional index <-> world coordinate along one axis (node lists on a
    // rectilinear grid, origin and cell size otherwise).
    double IndexToX(double index) const;
    double IndexToY(double index) const;
    double IndexToZ(double index) const;
    double XToIndex(double x) const;
    double YToIndex(double y) const;
    double ZToIndex(double z) const;
    // (IndexToX(index) - x0) / dx: the index on the regular lattice of the
    // mean cell size; the index itself on regular and lithology grids.
    double RegularIndexX(double index) const;
    double RegularIndexY(double index) const;
    double RegularIndexZ(double index) const;

    // Min and Max over the values that are not null (3.4e38 / -3.4e38 when none).
    void ComputeRange();

    // ---- files -----------------------------------------------------------
    // Reads any of the three formats, told by the tag at the start of the
    // file. False on failure; LastReadResult() says why. A failed read
    // leaves the model partly filled: callers discard it.
    bool LoadFile(const QString& path);
    bool ReadFileByTag(const QString& path);
    bool ReadVoxelFile(const QString& path);          // "ZRVOXEL_1.0" and the older "VOXEL"
    bool ReadLithologyVoxelFile(const QString& path); // "ZRLITHVOXEL_1.0"
    bool ReadGravMagModelFile(const QString& path);   // "ZrGraMag3DModel_1.0" text; sets grid type 2
    VoxelReadResult LastReadResult() const { return m_readResult; }

    // Writes the format of the grid type (0 regular, 1 lithology, 2 text
    // model) through the atomic writer; false when nothing was written
    // (another grid type, or the file could not be written: the previous
    // file then stays as it was).
    bool SaveFile(const QString& path) const;
    bool WriteVoxelFile(const QString& path) const;
    bool WriteLithologyVoxelFile(const QString& path) const;
    bool WriteGravMagModelFile(const QString& path) const;

    // ---- surfaces and clipping -------------------------------------------
    // Drapes the voxel under the relief of a grid file (sampled at the
    // column centres); surface mode 1. False with LastError() ("Failed to
    // open grid file %1!" or "3D surface and voxel do not intersect!") and
    // nothing changed.
    bool SetReliefSurface(const QString& gridPath);
    // Cuts with a top and/or a bottom surface (an empty path: none; at least
    // one given). keep 0 keeps the middle (two surfaces) or the lower part
    // (one); keep 1 both ends or the upper part. Surface mode 2 or 3. False
    // with LastError() as above; the cells and the mode are then unchanged.
    bool SetClipSurfaces(int keep, const QString& topGridPath, const QString& bottomGridPath);
    // World elevation of the relief at a fractional column index; 0 when the
    // surface mode is not 1; the null value where the four columns around
    // hold no relief.
    double GetReliefZ(double p, double q) const;
    // Fractional z index of the top (capped at nz) or bottom clip surface;
    // the null value when the mode is neither 2 nor 3, the array is absent or
    // the four columns around have no surface.
    double GetTopClipZ(double p, double q) const;
    double GetBottomClipZ(double p, double q) const;
    // Nulls every column whose centre lies inside (removeInside != 0) or
    // outside (0) the polygons of a ".ply" file; an unreadable file holds no
    // polygons. Always true.
    bool ClipByPolygonFile(int removeInside, const QString& plyPath);
    // The same with polygons already read (a caller that has checked them
    // cuts with what it checked, not with a second read of the file).
    bool ClipByPolygons(int removeInside, const PolygonSet& polygons);
    // Nulls every layer whose centre elevation lies inside (removeInside != 0)
    // or outside (0) [zLow, zHigh]. Always true.
    bool ClipByElevation(int removeInside, double zLow, double zHigh);
    // The message of the last failed surface operation (empty after success).
    const QString& LastError() const { return m_lastError; }

    // ---- skin ------------------------------------------------------------
    // The visible faces of the selected cells (flags, nz × ny × nx bytes,
    // read and changed in place) as quads sorted by axis, bent to the clip
    // or relief surfaces, coloured through the model's classes (the caller
    // sets ClassColors/ClassBreaks first). smoothing true averages each
    // corner over the cells sharing it. The caller has begun the global
    // progress; this steps it and ends it on a cancel (false). Flags of the
    // wrong size: false and nothing touched.
    bool ExtractBoundaryFaces(VoxelFaceFlags& flags, bool smoothing, std::vector<VoxelFaceVertex>& zf,
                              std::vector<VoxelFaceVertex>& yf, std::vector<VoxelFaceVertex>& xf) const;

    // ---- thick slices ----------------------------------------------------
    // The skin of the valid cells of one slab (valid: not the null value),
    // appended to the three lists (z-faces, y-faces, x-faces; a whole series
    // of slabs gathers in one set of lists). The slab's outer faces lie at
    // its fractional ends; faces are bent to the clip or relief surfaces as
    // the skin is, and coloured through the model's classes from the cell's
    // value or, with `interpolate`, from InterpolateAt at each vertex. Only
    // the slab's own cells are visited. Steps the global progress as slab
    // `step` of `stepCount`; false when the user cancelled (the progress is
    // then ended and the lists are as they were).
    bool ExtractThickSlices(const VoxelSlab& slab, bool interpolate, std::vector<VoxelFaceVertex>& zFaces,
                            std::vector<VoxelFaceVertex>& yFaces, std::vector<VoxelFaceVertex>& xFaces, int step,
                            int stepCount) const;
    // The vertices ExtractThickSlices appends for a slab, list by list, so
    // that a series reserves its lists once (no progress, no cancel).
    VoxelFaceCounts CountThickSliceVertices(const VoxelSlab& slab) const;

private:
    double indexToCoord(double index, int n, double origin, double size, const std::vector<double>& nodes) const;
    double coordToIndex(double c, int n, double origin, double size, const std::vector<double>& nodes) const;
    double blendSurface(const std::vector<double>& surface, double p, double q, bool asElevation) const;
    bool readVoxel(const QString& path, bool lithology);
    bool fail(VoxelReadResult result);

    VoxelReadResult m_readResult = VoxelReadResult::Ok;
    QString m_lastError;
};

// The texts callers show (exact): "The voxel file not found\n%1" (NotFound),
// "The voxel file %1 is damaged." (NotVoxel, Damaged); empty for Ok and
// Cancelled.
QString VoxelReadMessage(VoxelReadResult result, const QString& path);
// "The voxel file %1 could not be written."
QString VoxelWriteMessage(const QString& path);
// "The lithology legend %1 cannot be read."
QString LithologyLegendMessage(const QString& path);

} // namespace zr::scene3d::voxel
