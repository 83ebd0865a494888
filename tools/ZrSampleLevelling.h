#pragma once
// The levelling sample, written with the program's own database writer:
//   MagLevel.zdb  the sample survey's 20 east-west lines (every fourth
//                 reading, 20 m apart) each with a level error of its own,
//                 and four north-south tie lines (type "T": T1 to T4) flown
//                 over the same field on the day after, with small level
//                 errors of their own: X, Y, Date, Time, Mag. Crossovers,
//                 statistical and system levelling show on it.
// Fixed seed: every build writes the same values.
#include <QString>

namespace zr {

bool WriteSampleMagLevel(const QString& path, QString& error);

// The level error given to line `line` (0 to 19) and to tie `tie` (0 to 3).
double SampleLineLevelError(int line);
double SampleTieLevelError(int tie);

} // namespace zr
