#pragma once
// The airborne EM sample: four east-west lines of 400 soundings across the
// strong dipole of the magnetic survey, each sounding with X, Y, elevation
// and two 30-element arrays, "Depth" (the depths of the sounding's levels,
// negative downwards) and "Res" (resistivity of a layered earth, 200, 40
// and 800 ohm-m, with a conductive body of 5 ohm-m around the dipole).
#include <QString>

namespace zr {

bool WriteSampleEM(const QString& path, QString& error);

} // namespace zr
