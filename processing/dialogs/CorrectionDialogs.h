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

} // namespace zr::proc
