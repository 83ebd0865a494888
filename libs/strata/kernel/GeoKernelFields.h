#pragma once
// The solved fields behind a geological model result: one scalar field per
// series and per fault, in the model's unit-box coordinates, with what the
// classification of a point needs (isovalues, stratum codes, the series'
// relations and the topography at the column centres).
#include "libs/strata/GeoModelTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;

namespace zr::strata {

// One solved potential field: value sources (increment weights folded per
// point), gradient sources (three weights per orientation), the linear drift
// and one coefficient per fault block term.
struct GeoField {
    double range = 1;  // covariance range in unit-box coordinates
    double c0 = 1;     // covariance sill
    std::vector<double> vx, vy, vz, vw;
    std::vector<double> gx, gy, gz, gwx, gwy, gwz;
    double drift[3] = {0, 0, 0}; // coefficients of x, y, z
    std::vector<std::int32_t> faults; // indices into GeoSolvedFields::faults
    std::vector<double> faultCoef;

    bool operator==(const GeoField&) const = default;
};

// How one series turns its potential into codes.
struct GeoSeriesRule {
    bool hasField = false;
    bool onlap = false;
    GeoField field;
    // Strata with interface points, youngest first (by isovalue, falling).
    std::vector<double> isovalues;
    std::vector<std::uint8_t> isoCodes;
    // The code below the lowest isovalue (or of the whole series without a field).
    std::uint8_t bottomCode = 0;

    bool operator==(const GeoSeriesRule&) const = default;
};

struct GeoFaultRule {
    GeoField field;
    double isovalue = 0;
    bool operator==(const GeoFaultRule&) const = default;
};

class GeoSolvedFields {
public:
    // World -> unit box: (x - cx) * scale.
    double cx = 0, cy = 0, cz = 0, scale = 1;
    Box3D box;
    std::vector<GeoFaultRule> faults;
    std::vector<GeoSeriesRule> series; // youngest first
    // Topography at the column centres of the compute grid (kGeoNullZ: none).
    int topoNx = 0, topoNy = 0;
    std::vector<double> topo;

    bool operator==(const GeoSolvedFields&) const = default;

    // Codes of points already in unit-box coordinates, world z for the
    // topography cut given separately; phi scratch is taken inside.
    void Classify(std::size_t n, const double* ux, const double* uy, const double* uz, const double* wx,
                  const double* wy, const double* wz, std::uint8_t* codes) const;
    // Index of the series owning each point (-1 above the topography).
    void Owners(std::size_t n, const double* ux, const double* uy, const double* uz, const double* wx,
                const double* wy, const double* wz, int* owners) const;
    // Topography at a world point: bilinear between column centres where the
    // four are known, else the nearest column; kGeoNullZ without one.
    double TopographyAt(double x, double y) const;

    void Serialize(CArchive& ar);

    // Series potentials of a batch (series-major: phi[s * n + p]); NaN for
    // series without a field.
    void SeriesPotentials(std::size_t n, const double* ux, const double* uy, const double* uz,
                          std::vector<double>& phi) const;
    // Which series owns a point from the potentials of all series at it.
    int OwnerOf(const double* phi, std::size_t stride) const;
    std::uint8_t CodeWithin(int s, double phi) const;
};

// Adds phi (and, with gx non-null, the gradient) of the field's sources and
// linear drift at n unit-box points. Fault block terms are left to the caller.
void EvaluateFieldSources(const GeoField& field, std::size_t n, const double* x, const double* y, const double* z,
                          double* phi, double* gx, double* gy, double* gz);

// The field with its fault block terms (fault potentials evaluated first).
void EvaluateFieldFull(const GeoField& field, const std::vector<GeoFaultRule>& faults, std::size_t n,
                       const double* x, const double* y, const double* z, double* phi, double* gx, double* gy,
                       double* gz);

} // namespace zr::strata
