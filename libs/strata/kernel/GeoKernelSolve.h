#pragma once
// The co-kriging system of one potential field, in unit-box coordinates.
#include "libs/strata/kernel/GeoKernelFields.h"

#include <cstddef>
#include <vector>

namespace zr::strata {

struct FieldIncrement {
    double p[3];
    double ref[3]; // the first point of the point's stratum
    int refId = 0; // one id per reference point
};

struct FieldGradient {
    double p[3];
    double pole[3]; // unit, towards younger rocks
};

struct FieldConstraints {
    std::vector<FieldIncrement> increments;
    std::vector<FieldGradient> gradients;
    // Per fault block term: the fault's id and its sign (+1 / -1) at each
    // increment's point and reference (2k, 2k + 1).
    std::vector<int> faultIds;
    std::vector<std::vector<double>> faultSigns;
};

// Solves the field (range in unit-box coordinates). False when the system
// cannot be solved (too few constraints for the drift, singular).
bool SolveField(const FieldConstraints& in, double range, double nuggetRatio, GeoField& out);

} // namespace zr::strata
