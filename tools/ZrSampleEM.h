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

bool WriteSampleEM(const QString& path, QString& error);

} // namespace zr
