#pragma once
// The correction families' functions, each installed into the processing
// registry by its own installer (called from InstallProcessingDialogs).

namespace zr::proc {

// Base stations, drift, meter calibration (reference/).
void InstallReferenceReadingDialogs();
// Gravity reductions (gravity/).
void InstallGravityReductionDialogs();
// The geomagnetic reference field (geomag/).
void InstallReferenceFieldDialogs();
// Lag, heading, towfish, two sensors (sensor/).
void InstallSensorCorrectionDialogs();
// Crossovers and levelling (levelling/).
void InstallLevellingDialogs();
// Quality-control statistics and reports (qc/).
void InstallQualityControlDialogs();
// Line and array editing (lineedit/).
void InstallLineEditingDialogs();
// Grid derivatives, Euler solutions and their result filter (euler/).
void InstallEulerDialogs();
// Terrain corrections and the 3-D gravity and magnetic forward model (prisms/).
void InstallPrismDialogs();
// Resistivity and impedance, tensor rotation, Bostick and the 1-D MT model (mt/).
void InstallMtDialogs();

} // namespace zr::proc
