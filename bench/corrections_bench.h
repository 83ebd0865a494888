#pragma once
// The parts of the corrections benchmark (corrections_bench.cpp). Each part
// lives in its own file corrections_bench_<part>.cpp; the stand-ins in
// corrections_bench_parts_stub.cpp answer "not built" until it does. Each
// returns our time over its peer's (negative when it could not measure, with
// the reason on stderr). `folder` is the run's temporary folder; `small`
// asks for a tenth of the sizes.
#include <QString>

namespace corrbench {

// (a) IGRF total field at 10^6 points through the kernel over
//     `gmt mgd77magref -A+y -Ft/0` on the same points.
double IgrfVsMgd77magref(const QString& folder, bool small);
// (b) the diurnal correction of a 10^7-sample survey against a base station
//     of 864,000 samples through the command path, over `gmt sample1d -Fl`
//     interpolating the base at the same times (binary input).
double DiurnalVsSample1d(const QString& folder, bool small);
// (c) normal gravity, free-air and Bouguer corrections of 10^6 stations
//     through the kernel over the same formulas in a plain loop.
double ReductionsVsLoop(const QString& folder, bool small);

} // namespace corrbench
