#pragma once
// The database-utilities benchmark's comparisons. Each returns our seconds
// over the peer's (below 1 means we are faster), or -1 when the part is
// missing or could not run. The Python runner (RunPythonSeconds,
// PythonProgram) is the line-tools benchmark's, built into this program too.
#include <QString>

#include <memory>
#include <vector>

#include "bench/linetools_bench_parts.h"

class ZrDataBase;

double ExactVsPandas();
double NearestVsNumpy();
double XyVsScipy();
double MergeVsBulk();

// ---- shared by the parts (dbutil_bench.cpp) ---------------------------------------
// The temporary folder: the current folder while the parts run (the Python
// peers find their .npy files there); each part may put its files there.
QString DbUtilBenchFolder();
// True with `--small`: each part uses a tenth of its points.
bool DbUtilBenchSmall();
// Writes a one-dimensional little-endian float64 .npy file; false on failure.
bool DbUtilWriteNpy(const QString& path, const double* values, long long count);

// The values of one survey database, every column flattened line after line
// (line l's point p at l * points + p).
struct DbUtilBenchColumns {
    // Position: lines 100 m apart along Y, points about 10 m apart along X.
    std::vector<double> x, y;
    // Two integer keys, each 0..999 (10^6 key pairs, so the reference holds
    // duplicate pairs within and across lines and the active database pairs
    // the reference lacks).
    std::vector<double> k1, k2;
    // A continuous key 0..10^6 (for the nearest-value search); in the
    // reference the last point of its first line is the outlier 10^9.
    std::vector<double> t;
    // The measured field (the value to extract).
    std::vector<double> mag;
};

// The active and the reference survey: 100 lines x 10^4 points each (10^3 with
// `--small`), the columns "X", "Y", "K1", "K2", "T" and "Mag", every line
// selected, both saved in the temporary folder as <stem>_active.zdb and
// <stem>_reference.zdb. The reference lies half a line and half a point off
// the active survey. The values are also written as .npy files in the
// temporary folder: "<stem>_a_<column>.npy" and "<stem>_r_<column>.npy"
// (column lower-cased: x, y, k1, k2, t, mag).
struct DbUtilBenchSurvey {
    int lines = 0;
    int points = 0;
    QString activePath, referencePath;
    std::unique_ptr<ZrDataBase> active, reference;
    DbUtilBenchColumns activeValues, referenceValues;
    DbUtilBenchSurvey();
    ~DbUtilBenchSurvey();
    DbUtilBenchSurvey(DbUtilBenchSurvey&&) noexcept;
    DbUtilBenchSurvey& operator=(DbUtilBenchSurvey&&) noexcept;
};
// False (with a message on stderr) when the databases cannot be made.
bool MakeDbUtilBenchSurvey(const QString& stem, DbUtilBenchSurvey& survey);
