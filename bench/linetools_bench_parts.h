#pragma once
// The line-tools benchmark's shared data and its comparisons with peer
// programs. Each comparison returns our seconds over the peer's (below 1 means
// we are faster), or -1 when the part is missing or could not run.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ZrDataBase;

struct LineToolsBenchData {
    int points = 0;
    // 10 numeric columns of `points` random values each ("C1".."C10").
    std::vector<std::vector<double>> numeric;
    // The text column ("Name"): each point's line name, 1,000 distinct names.
    std::vector<QString> names;
    // Temporary folder: the .npy files are written there ("c0.npy".."c9.npy",
    // float64; "names.npy", fixed-width unicode), and each part may put its
    // databases there.
    QString folder;
};

double SortVsPandas(const LineToolsBenchData& data);
double CollateVsPandas(const LineToolsBenchData& data);
double PolySplitVsShapely(const LineToolsBenchData& data);

// ---- helpers (linetools_bench_common.cpp) --------------------------------------
// A database bound to `path` (not saved yet) holding the data as one line
// "L1" with the columns "C1".."C10" and the text column "Name", written with
// the bulk calls; nullptr when it cannot be made.
std::unique_ptr<ZrDataBase> MakeLineToolsDatabase(const LineToolsBenchData& data, const QString& path);
// Runs `python3 -c script` in the data folder (installing the peers through
// scripts/install-bench-deps when numpy or pandas is missing). The script
// prints "seconds=<float>" as its last line, timed inside Python after
// loading; returns those seconds, or -1 when it failed.
double RunPythonSeconds(const QString& script);
// The same for a peer that also imports `modules` (such as "skimage"): the
// check before the run asks for them as well.
double RunPythonSeconds(const QString& script, const QStringList& modules);
// The Python that has Debian's packages (a pyenv shim earlier on PATH would not).
QString PythonProgram();
