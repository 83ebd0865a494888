#pragma once
// The gridding parameter record that section layers and the section dialogs
// carry and hand to the gridder. Field order and defaults are fixed because
// layers copy the record verbatim; the system itself sets only nMethod and the
// two radii, every other field belongs to the gridder.
#include <vector>

namespace zr::gridding {

// The line database's missing value; the record uses it for "not set".
inline constexpr double kSystemNull = 4294967295.0;

enum GridingMethod : int { GRIDING_METHOD_IDW = 0, GRIDING_METHOD_KRIGING = 1 };
enum VariogramModel : int { VARIOGRAM_SPHERICAL = 0, VARIOGRAM_EXPONENTIAL = 1, VARIOGRAM_GAUSSIAN = 2 };

} // namespace zr::gridding

struct GridingParam {
    // 0 inverse distance, 1 ordinary kriging. Callers always set it before use;
    // it starts at inverse distance so that an untouched record is still valid.
    int nMethod = zr::gridding::GRIDING_METHOD_IDW;
    // Search: the circle (or ellipse) around a node is cut into nSectors equal
    // angular sectors, each giving at most nMaxPerSector of its nearest points;
    // at most nMaxPoints points in all, nearest first. A node with fewer than
    // nMinPoints points in reach gets no value. nSectors <= 1 means one sector.
    int nSectors = 8;
    int nMaxPoints = 64;
    // Number of distance classes of the experimental variogram.
    int nVariogramLags = 10;
    int nMaxPerSector = 16;
    int nMinPoints = 7;
    // Search radii along x and along y; 0 (or 1e12 and beyond) means unlimited.
    // Unequal radii make the search an ellipse, and distances are measured in
    // the frame where that ellipse is a circle of radius dRadiusX.
    double dRadiusX = 0.0;
    double dRadiusY = 0.0;
    // Inverse distance: weights are 1 / (d^2 + dSmoothing^2)^(dPower / 2).
    double dSmoothing = 0.0;
    double dPower = 2.0;
    // Rotation of the search ellipse, degrees counter-clockwise from the x axis.
    double dAngle = 0.0;
    // The experimental variogram of the last fit, for the options dialog to
    // plot: lag distances, semivariances and pair counts, one entry per lag.
    std::vector<double> vecLagDistance;
    std::vector<double> vecLagGamma;
    std::vector<double> vecLagPairs;
    // Kriging variogram: model (VariogramModel), then nugget, sill (total, the
    // nugget included) and range. A value left at the null is fitted from the
    // data; a value set by the user is kept and the others fitted around it.
    int nVariogramModel = zr::gridding::VARIOGRAM_SPHERICAL;
    double dNugget = zr::gridding::kSystemNull;
    double dSill = zr::gridding::kSystemNull;
    double dRange = zr::gridding::kSystemNull;
};
