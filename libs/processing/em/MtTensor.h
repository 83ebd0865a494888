#pragma once
// MT tensor arithmetic: apparent resistivity and phase of one impedance
// element with bounds from its variance, small dense complex matrices, the
// estimate of impedance and tipper from one matrix of cross-spectra, and the
// rotation of spectra-derived transfer functions into one orthogonal frame.
// All in double precision. Nothing here reads files or reports to the user.
//
// Returns: ApparentResistivityPhase gives the six numbers (resistivity and
// its bounds EDI_MISSING_VALUE when the frequency is not above 0);
// EstimateFromSpectra gives false (and stores nothing) when the channel
// positions do not fit the matrix; the matrix helpers give new matrices and
// follow IEEE arithmetic (a singular 2x2 gives not-a-number entries).
#include "libs/processing/em/EdiRecords.h"

#include <array>
#include <vector>

// Complex helpers: magnitude with scaling (no overflow for large parts) and
// division that gives not-a-number in both parts for a zero divisor or one
// with a part that is not a number.
double EdiMagnitude(EdiComplex z);
EdiComplex EdiDivide(EdiComplex a, EdiComplex b);

// Apparent resistivity (ohm-m) and phase (degrees) of an impedance in field
// units (mV/km per nT) at `frequency` Hz, with bounds from `variance`.
struct EdiResistivityPhase {
    double rho = 0.0;
    double phase = 0.0;
    double rhoMax = 0.0;
    double rhoMin = 0.0;
    double phaseMax = 0.0;
    double phaseMin = 0.0;
};
EdiResistivityPhase ApparentResistivityPhase(double frequency, EdiComplex z, double variance);

// Dense complex matrix, row by row.
struct EdiMatrix {
    int rows = 0;
    int cols = 0;
    std::vector<EdiComplex> data;

    EdiMatrix() = default;
    EdiMatrix(int r, int c); // zeros
    EdiComplex& operator()(int r, int c) { return data[static_cast<std::size_t>(r) * cols + c]; }
    const EdiComplex& operator()(int r, int c) const { return data[static_cast<std::size_t>(r) * cols + c]; }
};
EdiMatrix EdiMultiply(const EdiMatrix& a, const EdiMatrix& b);
EdiMatrix EdiAdd(const EdiMatrix& a, const EdiMatrix& b);
EdiMatrix EdiSubtract(const EdiMatrix& a, const EdiMatrix& b);
EdiMatrix EdiScale(const EdiMatrix& a, EdiComplex factor);
EdiMatrix EdiConjugateTranspose(const EdiMatrix& a);
EdiMatrix EdiTranspose(const EdiMatrix& a);
// Inverse of a 2 by 2 matrix by its adjugate over the determinant.
EdiMatrix EdiInverse2(const EdiMatrix& a);
// Rows `rowIdx` and columns `colIdx` of `s` (indexes must be inside `s`).
EdiMatrix EdiSubmatrix(const EdiMatrix& s, const std::vector<int>& rowIdx, const std::vector<int>& colIdx);

// The Hermitian cross-spectral matrix from the real matrix of one spectra
// block (`nchan` by `nchan`, row by row): the lower triangle holds real
// parts, the upper triangle imaginary parts.
EdiMatrix CrossSpectralMatrix(const std::vector<double>& real, int nchan);

// Real 2 by 2 sensor matrices (degrees): the projection of the sensor
// directions a1, a2 onto the frame at `ref`, and its inverse.
using EdiRealMatrix2 = std::array<std::array<double, 2>, 2>;
EdiRealMatrix2 SensorMatrix(double a1, double a2, double ref);
EdiRealMatrix2 InverseSensorMatrix(double a1, double a2, double ref);

// Estimate for frequency `f` from the cross-spectral matrix `s` (nchan by
// nchan) of one spectra block with its averaging count `avgt` and its header
// rotation (`rotation`, `hasRotation`). Inputs are Hx/Hy, references Rx/Ry
// (replaced by Hx/Hy, also in `idx`, for five channels with Ex and Ey); the
// tipper is estimated when `tipper` is set up and Ex, Ey are both non-zero
// (outputs Hz, Ex, Ey), else the outputs are Ex, Ey. Stores values,
// variances, inputPower, noisePower, missing 0, rotation, hasRotation and
// fromSpectra into the slots. False, storing nothing, when a channel
// position lies outside the matrix, `f` lies outside the slots, or the
// impedance slot is not set up.
bool EstimateFromSpectra(const EdiMatrix& s, double avgt, double rotation, bool hasRotation,
                         EdiChannelIndexes& idx, EdiTransferFunction* tipper, EdiTransferFunction& impedance,
                         int f);

// Rotation matrices of one frequency: Min (2 by 2, applied on the inputs)
// and Mout (outputs by outputs).
struct EdiRotationPair {
    EdiMatrix in;
    EdiMatrix out;
};
// From the sensor azimuths: the input pair's records and the slot's output
// records.
EdiRotationPair BuildSensorRotation(const EdiMeasurement& in1, const EdiMeasurement& in2,
                                    const std::vector<EdiMeasurement>& outputs, int outputCount, double ref);
// From one rotation angle r (degrees) of the slot.
EdiRotationPair BuildAngleRotation(double r, int outputCount, double ref);

// Rotates every frequency of a spectra-derived slot to `ref`: values, and
// for spectra results inputPower, noisePower and the variances; rotation
// becomes ref and hasRotation is set. A slot not set up is left alone.
void RotateTransferFunction(EdiTransferFunction& slot, const EdiMeasurement& in1, const EdiMeasurement& in2,
                            const std::vector<EdiMeasurement>& outputs, double ref);
