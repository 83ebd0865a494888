#pragma once
// The parts of the grid-processing benchmark (grid_processing_bench.cpp). Each
// part lives in its own file grid_processing_bench_<part>.cpp; the stand-ins
// in grid_processing_bench_parts_stub.cpp answer "not built" until it does.
// Each returns our time over its peer's (negative when it could not measure,
// with the reason on stderr). `folder` is the run's temporary folder; `small`
// asks for a tenth of the sizes.
#include <QString>

namespace gridbench {

// (a) "Continuation" upward by 100 m over 500 lines × 20,000 samples through
//     the command path, over the FFT floor: FFTW forward and inverse
//     transforms of the same padded lengths, plans made beforehand.
double ContinuationVsFftFloor(const QString& folder, bool small);
// (b) the vertical derivative of a 4000 × 4000 grid over `gmt grdfft -D` on
//     the same grid as netCDF.
double DerivativeVsGrdfft(const QString& folder, bool small);
// (c) Euler deconvolution of a 2000 × 2000 grid with 10 × 10 windows over the
//     floor of forming the windows' sums alone.
double EulerVsFloor(const QString& folder, bool small);
// (d) terrain correction of 100 stations on a 501 × 501 DEM of 40 m cells (a
//     Gaussian hill of 500 m) over `gmt grdgravmag3d` on the same DEM and
//     stations, the two agreeing within 0.05 mGal.
double TerrainVsGrdgravmag3d(const QString& folder, bool small);

} // namespace gridbench
