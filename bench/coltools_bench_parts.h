#pragma once
// The column-tools benchmark's comparisons. Each returns our seconds over the
// peer's (below 1 means we are faster), or -1 when the part is missing or
// could not run. The Python runner (RunPythonSeconds, PythonProgram) is the
// line-tools benchmark's, built into this program too.
#include <QString>

#include "bench/linetools_bench_parts.h"

double ResampleVsNumpy();
double ColumnsVsBulk();

// ---- shared by the parts (coltools_bench.cpp) ------------------------------------
// The temporary folder: the current folder while the parts run (the Python
// peers find their .npy files there); each part may put its files there.
QString ColToolsBenchFolder();
// True with `--small`: each part uses a tenth of its points.
bool ColToolsBenchSmall();
// Writes a one-dimensional little-endian float64 .npy file; false on failure.
bool ColToolsWriteNpy(const QString& path, const double* values, long long count);
