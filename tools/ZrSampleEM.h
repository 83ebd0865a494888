#pragma once
// The airborne EM sample: four east-west lines of 400 soundings across the
// strong dipole of the magnetic survey, each sounding with X, Y, elevation
// and two 30-element arrays, "Depth" (the depths of the sounding's levels,
// negative downwards) and "Res" (resistivity of a layered earth, 200, 40
// and 800 ohm-m, with a conductive body of 5 ohm-m around the dipole),
// and two 20-gate arrays of the transient decay, "Time" (gate centres in ms,
// the same at every sounding) and "Decay" (the decaying response in nV/m^2,
// stronger and slower over the conductive body).
#include <QString>

namespace zr {

// The conductive body of the EM sample: an ellipsoid centred 70 m deep
// under the magnetic survey's strong dipole, 180 m across east-west, 120 m
// north-south and 45 m high in its own axes (its edges blend over 30 m into
// the layers around it).
struct SampleEmBody {
    static constexpr double kEast = 500000.0 + 4200.0;
    static constexpr double kNorth = 3500000.0 + 900.0;
    static constexpr double kDepth = 70.0;
    static constexpr double kHalfEast = 180.0;
    static constexpr double kHalfNorth = 120.0;
    static constexpr double kHalfHeight = 45.0;
};
// The ground elevation (m) of a sounding at `east`, as its "Elev" holds it.
double SampleEmGroundElevation(double east);
// The tops of the layered earth's three layers (m below the ground).
inline constexpr double kSampleEmLayerTops[3] = {0.0, 20.0, 90.0};

bool WriteSampleEM(const QString& path, QString& error);

} // namespace zr
