#pragma once
// The parts of the levelling benchmark (levelling_bench.cpp). Each part lives
// in its own file levelling_bench_<part>.cpp; the stand-ins in
// levelling_bench_parts_stub.cpp answer "not built" until it does. Each
// returns our time over its peer's (negative when it could not measure, with
// the reason on stderr). `folder` is the run's temporary folder; `small`
// asks for a tenth of the sizes.
#include <QString>
#include <QStringList>

namespace levelbench {

// Runs gmt with `args` in `folder` (X2SYS_HOME there), standard output to
// `output` when given; false after saying why, naming the benchmark `part`.
bool RunX2sysGmt(const char* part, const QString& gmt, const QString& folder, const QStringList& args,
                 const QString& output);

// (a) crossovers of 100 north-south lines and 10 east-west ties of 4,000
//     points each (tracks jittered by 5 m), written as a database and as text
//     tracks, over `gmt x2sys_cross` on the same tracks.
double CrossoversVsX2sysCross(const QString& folder, bool small);
// (b) system levelling (one constant per track) of 2,000 lines and 200 ties
//     from a synthetic list of about 4 x 10^5 crossings, over
//     `gmt x2sys_solve -Cz -Ec` on the same list.
double LevellingVsX2sysSolve(const QString& folder, bool small);
// (c) the fourth-difference noise report over 10^7 samples over the same
//     arithmetic in a plain loop.
double NoiseVsLoop(const QString& folder, bool small);

} // namespace levelbench
