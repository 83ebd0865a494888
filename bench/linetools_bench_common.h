#pragma once
// Harness pieces every benchmark built with linetools_bench_common.cpp
// shares: the headless start, the temporary folder, .npy writing and the
// survey-block polygon file.
#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryDir;

// Runs the benchmark without a display unless QT_QPA_PLATFORM says
// otherwise; call before the QApplication is made.
void BenchPreferOffscreen();

// After the QApplication: C number formatting, scripted (silent) dialogs,
// `--small` into `*small` and `--dir D` as the parent of a new temporary
// folder "<D or the system's>/<name>-XXXXXX", which becomes the current
// folder (the Python peers find their files there by name). nullptr, after
// saying so, when no folder can be made.
std::unique_ptr<QTemporaryDir> BenchStart(int argc, char** argv, const char* name, bool* small);

// Whether part `part` ('a', 'b', ...) of a benchmark runs: every part when
// no argument names a part (a one-letter argument), else the named ones.
bool BenchPartWanted(int argc, char** argv, char part);

// Writes a one-dimensional .npy array (format 1.0): `descr` is its dtype,
// `payload` the `bytes` little-endian bytes of its `count` items.
bool BenchWriteNpy(const QString& path, const char* descr, int64_t count, const char* payload, int64_t bytes);

// 20 survey-block outlines of 5,000 vertices each on a 5 x 4 grid over
// [-5000, 5000]^2 (radius about 300 around each centre, bent by two slow
// waves, roughened by a little noise at every vertex; fixed seed), written as
// a ".ply" file at `path`.
bool BenchWriteBlockPolygons(const QString& path);
