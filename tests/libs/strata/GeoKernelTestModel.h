#pragma once
// A small layered model whose truth is given by planes: a cover resting on
// an erosional unconformity over two older strata offset by one infinite
// fault, under a rolling topography. Its contacts are taken as a geologist
// would: drill-hole contacts, two sections of boundary points and a few dips.
#include "libs/strata/kernel/GeoModelKernel.h"

#include <cmath>
#include <cstdint>

namespace geokerneltest {

using namespace zr::strata;

inline double Unconformity(double, double y) { return 350.0 - 0.05 * y; }
inline bool Hanging(double x, double z) { return x + 0.2 * z > 550.0; }
inline double Contact(double x, bool hanging) { return (hanging ? 140.0 : 200.0) + 0.1 * x; }
inline double Ground(double x, double y) { return 450.0 + 20.0 * std::sin(x / 200.0) * std::cos(y / 250.0); }
constexpr double kThrow = 60.0;

// 0 air, 1 cover, 2 upper, 3 lower.
inline std::uint8_t TrueCode(double x, double y, double z)
{
    if (z > Ground(x, y))
        return 0;
    if (z >= Unconformity(x, y))
        return 1;
    return z >= Contact(x, Hanging(x, z)) ? 2 : 3;
}

// The contact of the two older strata in a column, on its side of the fault.
inline double ColumnContact(double x)
{
    const bool foot = !Hanging(x, Contact(x, false));
    return Contact(x, !foot);
}

inline double Deg(double rad) { return rad * 180.0 / M_PI; }

inline GeoKernelInput LayeredModel(int nx = 40, int ny = 40, int nz = 20)
{
    GeoKernelInput in;
    in.box = {0, 1000, 0, 1000, 0, 500};
    in.settings.nx = nx, in.settings.ny = ny, in.settings.nz = nz;
    KernelSeries young;
    young.name = QStringLiteral("Young");
    KernelStratum cover;
    cover.name = QStringLiteral("Cover");
    cover.colour = 0x00C0FF;
    young.strata.push_back(cover);
    KernelSeries old;
    old.name = QStringLiteral("Old");
    KernelStratum upper, lower;
    upper.name = QStringLiteral("Upper");
    upper.colour = 0x3080F0;
    lower.name = QStringLiteral("Lower");
    lower.colour = 0x406020;
    old.strata = {upper, lower};
    auto& coverPts = young.strata[0].interfacePoints;
    auto& upperPts = old.strata[0].interfacePoints;
    // Drill holes: where each hole meets the unconformity and the older contact.
    for (const double x : {80.0, 260.0, 440.0, 620.0, 800.0, 960.0})
        for (const double y : {80.0, 260.0, 440.0, 620.0, 800.0, 960.0}) {
            coverPts.push_back({x, y, Unconformity(x, y)});
            upperPts.push_back({x, y, ColumnContact(x)});
        }
    // Two sections of boundary points, clear of the fault's trace.
    for (const double y : {300.0, 700.0})
        for (double x = 20; x < 1000; x += 40) {
            coverPts.push_back({x, y, Unconformity(x, y)});
            const double z = ColumnContact(x);
            if (std::abs(x + 0.2 * z - 550.0) > 30.0)
                upperPts.push_back({x, y, z});
        }
    // Dips: the unconformity falls to the north, the older contact to the west.
    young.strata[0].orientations = {{300, 500, Unconformity(300, 500), 0, Deg(std::atan(0.05)), 0},
                                    {700, 200, Unconformity(700, 200), 0, Deg(std::atan(0.05)), 0}};
    old.strata[0].orientations = {{200, 500, ColumnContact(200), 270, Deg(std::atan(0.1)), 0},
                                  {800, 500, ColumnContact(800), 270, Deg(std::atan(0.1)), 0}};
    KernelFault fault;
    fault.name = QStringLiteral("F1");
    for (const double y : {300.0, 700.0})
        for (double z = 50; z <= 450; z += 50)
            fault.points.push_back({550.0 - 0.2 * z, y, z});
    fault.orientations = {{500, 500, 250, 90, Deg(std::atan(5.0)), 0}};
    fault.offsetSeries = {1};
    in.series = {young, old};
    in.faults = {fault};
    in.topography = [](double x, double y) { return Ground(x, y); };
    return in;
}

} // namespace geokerneltest
