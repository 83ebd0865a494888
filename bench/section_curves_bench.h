#pragma once
// The parts of the section curve benchmark. Each returns its figure (our
// time over the bulk read of the same columns), or -1 when it could not be
// measured (it then says why on stderr). `folder` is the benchmark's
// scratch folder.
#include <QString>

namespace sectioncurvesbench {

// (a) building a section curve map in array mode (logarithmic vertical axis
// with the decade mesh) of one line of 20,000 soundings x 30 elements from
// the database, over reading the X, Y and 30 element columns with the
// engine's bulk read.
double CurveMapVsRead(const QString& folder);
// (b) building a decay-curve chart of 1,000 soundings x 30 gates from the
// database, over reading the same 60 columns with the engine's bulk read.
double DecayVsRead(const QString& folder);

} // namespace sectioncurvesbench
