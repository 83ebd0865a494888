#pragma once
// The implicit potential-field kernel: contacts and dips of each series
// become one scalar field (co-kriging of interface increments and
// orientation gradients with a linear drift and one drift term per fault
// that offsets the series, cubic covariance, solved densely in double);
// the fields are evaluated at every cell centre of the compute grid,
// classified into strata codes 1..n (legend order), cut by the topography,
// and the basal surface of each stratum is taken as an isosurface of its
// series' field with analytic normals.
//
// Everything the compute needs is passed in (GeoKernelInput); the result
// (GeoModelResult) holds the codes, the interfaces and the solved fields, so
// any point can be classified later (a plan's raster at screen resolution)
// and a model file can keep it and show it without computing again.
#include "libs/strata/GeoModelTypes.h"
#include "scene3d/core/StrataFaceFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;

namespace zr::strata {

// Above this many constraints in one series the compute refuses.
inline constexpr int kMaxSeriesConstraints = 6000;
// Above this estimate of the memory a compute holds the compute refuses
// (per cell: its code, a potential per series with a field, the grid the
// interfaces are traced in).
inline constexpr std::int64_t kMaxComputeBytes = std::int64_t(4) << 30;

struct KernelStratum {
    QString name;
    std::uint32_t colour = 0;
    std::vector<Point3d> interfacePoints; // points on the stratum's base
    std::vector<GMPoint5d> orientations;
};

struct KernelSeries {
    QString name;
    bool onlap = false; // else erode
    std::vector<KernelStratum> strata; // youngest first
};

struct KernelFault {
    QString name;
    bool finite = false; // stored and shown; computed as infinite inside the box
    std::vector<Point3d> points;
    std::vector<GMPoint5d> orientations;
    std::vector<int> offsetSeries; // indices into GeoKernelInput::series
};

struct GeoComputeSettings {
    int nx = 50, ny = 50, nz = 25; // compute grid over the box
    double range = 0;              // covariance range; 0: the box diagonal
    double nuggetRatio = 1e-6;     // nugget as a fraction of C0
    bool operator==(const GeoComputeSettings&) const = default;
};

// The topography: the elevation at (x, y), or kGeoNullZ where there is none
// (no cut there).
using GeoTopography = std::function<double(double x, double y)>;

struct GeoKernelInput {
    Box3D box;
    std::vector<KernelSeries> series; // youngest first
    std::vector<KernelFault> faults;
    GeoComputeSettings settings;
    GeoTopography topography; // may be empty: no cut
};

// Progress (step of total) and cancel: return false to cancel. Called on the
// calling thread only.
using GeoProgress = std::function<bool(std::int64_t step, std::int64_t total)>;

// The solved fields of a compute (opaque to callers): enough to evaluate
// every series and fault field anywhere.
class GeoSolvedFields;

class GeoModelResult {
public:
    GeoModelResult();
    ~GeoModelResult();
    GeoModelResult(const GeoModelResult&);
    GeoModelResult& operator=(const GeoModelResult&);
    GeoModelResult(GeoModelResult&&) noexcept;
    GeoModelResult& operator=(GeoModelResult&&) noexcept;

    bool IsEmpty() const { return codes.empty(); }

    Box3D box;
    int nx = 0, ny = 0, nz = 0;
    // Cell (i, j, k) at i + nx * (j + ny * k), k = 0 the bottom layer; 0 is
    // air (above the topography), else the stratum code 1..n.
    std::vector<std::uint8_t> codes;
    // The legend in code order: entry c - 1 is code c.
    std::vector<StrataParam> legend;
    // One basal surface per stratum that has one (name and colour of the
    // stratum), unit normals.
    std::vector<scene3d::StrataInterface> interfaces;

    // Codes of arbitrary points (0 above the topography or outside the box);
    // the same rule as the cells. Safe to call from several threads.
    void ClassifyPoints(const Point3d* points, std::size_t count, std::uint8_t* codesOut) const;
    std::uint8_t ClassifyAt(const Point3d& p) const;

    // The result's chunk of a model file. Loading checks every count against
    // what the file can hold and throws CArchiveException (bad schema) on a
    // damaged or newer chunk, leaving the result as it was.
    void Serialize(CArchive& ar);

    bool operator==(const GeoModelResult& other) const;

    // The topography at the column centres of the compute grid (nx × ny, row
    // by y; kGeoNullZ where there is none); null when the model has none.
    const std::vector<double>* TopographySamples() const;

private:
    friend bool ComputeGeoModel(const GeoKernelInput&, GeoModelResult&, QString*, const GeoProgress&);
    std::shared_ptr<const GeoSolvedFields> m_fields;
};

// Computes the model. False with `error` (refused input: too many
// constraints in a series, orientations without any interface point, an
// invalid box or grid) or when cancelled (error empty); `result` is then
// unchanged.
bool ComputeGeoModel(const GeoKernelInput& input, GeoModelResult& result, QString* error = nullptr,
                     const GeoProgress& progress = {});

} // namespace zr::strata
