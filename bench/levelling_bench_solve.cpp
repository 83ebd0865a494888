// Levelling benchmark, part (b): system levelling (one constant per track)
// of 2,000 lines and 200 ties from a synthetic crossover list (every line
// crosses every tie once: 4 x 10^5 crossings; offsets up to 0.9, noise 0.05),
// ours on the list in memory over `gmt x2sys_solve -Cz -Ec` on the same list
// as text. `small` keeps a tenth of the lines. The two solutions are
// compared with the same level (the constants summing to zero).
#include "bench/levelling_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "libs/processing/levelling/Levelling.h"

namespace levelbench {

// Solves one synthetic levelling problem twice, in memory and in a gmt process, and returns our
// seconds over gmt's, or -1.0 when a step fails or the answers disagree. Random track offsets plus
// noise produce the crossing differences, which go both into a vector for SystemLevelling and into
// a text list for gmt. Afterwards gmt's printed offsets are keyed by track id and checked against
// our corrections, so a ratio comes back only for matching solutions. The scratch files live in
// the given folder, and x2sys_init has to create the tag before x2sys_solve can name it.
double LevellingVsX2sysSolve(const QString& folder, bool small)
{
    const int lines = small ? 200 : 2000;
    const int ties = 200;
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(b): gmt not found (scripts/install-bench-deps)\n");
        return -1.0;
    }
    const QDir dir(folder);
    // The fixed seed makes the problem repeatable. Offsets and noise share this generator, so
    // changing the order of the draws changes the data.
    std::mt19937_64 rng(5802);
    std::uniform_real_distribution<double> offset(-0.9, 0.9);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> off(static_cast<std::size_t>(lines + ties));
    for (double& o : off)
        o = offset(rng);
    std::vector<zr::proc::LevelTrackInfo> info;
    // Lines get ids from 1 and ties from 100001, so the number alone still identifies a track once
    // its letter is dropped from gmt's output. With 2,000 lines, k = 2000 is the first tie, id
    // 100001.
    for (int k = 0; k < lines + ties; ++k)
        info.push_back({k < lines ? 1 + k : 100001 + (k - lines), k >= lines});
    std::vector<zr::proc::Crossover> crossovers;
    crossovers.reserve(static_cast<std::size_t>(lines) * ties);
    QByteArray text("# Tag: LEVB z\n# Command: x2sys_list -Cz -Fcn\n#\n# z_x\ttrack_1\ttrack_2\n");
    // A long row such as "-1.234567", "L2000", "T100200" with two tabs and a newline takes 24
    // bytes.
    text.reserve(static_cast<qsizetype>(lines) * ties * 24);
    char row[96];
    for (int l = 0; l < lines; ++l)
        for (int t = 0; t < ties; ++t) {
            zr::proc::Crossover c;
            c.line = info[static_cast<std::size_t>(l)].id;
            c.tie = info[static_cast<std::size_t>(lines + t)].id;
            // The difference is line minus tie: offsets 0.5 and -0.2 give 0.7 before noise.
            const double d = off[static_cast<std::size_t>(l)] - off[static_cast<std::size_t>(lines + t)] + noise(rng);
            std::snprintf(row, sizeof row, "%.6f\tL%d\tT%d\n", d, c.line, c.tie);
            // Our solver gets the value read back from the printed row, so both sides work on the
            // same six-decimal number rather than on the unrounded d.
            std::sscanf(row, "%lf", &c.difference);
            text.append(row);
            crossovers.push_back(c);
        }
    const QString list = dir.filePath(QStringLiteral("coe.txt"));
    QFile listFile(list);
    QFile fmt(dir.filePath(QStringLiteral("xyz.fmt")));
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(text) != text.size()
        || !fmt.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "(b): cannot write %s\n", qPrintable(list));
        return -1.0;
    }
    // Closing flushes the buffered data, which gmt needs to find on opening the list.
    listFile.close();
    fmt.write("#ASCII\n#SKIP 0\nx\ta\tN\t0\t1\t0\t%g\ny\ta\tN\t0\t1\t0\t%g\nz\ta\tN\t0\t1\t0\t%g\n");
    fmt.close();

    std::vector<zr::proc::TrackCorrection> ours;
    double ourSeconds = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        zr::proc::SystemLevellingOptions options;
        options.datumId = 1;
        options.datum = zr::proc::LevelDatum::ZeroSum;
        // Adding one constant to all tracks leaves the differences unchanged, so the level must be
        // pinned before two solutions can be compared.
        QString error;
        if (!zr::proc::SystemLevelling(info, crossovers, options, ours, &error)) {
            std::fprintf(stderr, "(b): %s\n", qPrintable(error));
            return -1.0;
        }
        // The fastest of the three runs counts; the corrections compared below are those of the
        // last run.
        ourSeconds = std::min(ourSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    const QString output = dir.filePath(QStringLiteral("x2sys_solve.txt"));
    QElapsedTimer peerClock;
    if (!RunX2sysGmt("(b)", gmt, folder,
                    {QStringLiteral("x2sys_init"), QStringLiteral("LEVB"), QStringLiteral("-Dxyz.fmt"),
                     QStringLiteral("-Exyz"), QStringLiteral("-Cc"), QStringLiteral("-Nd"),
                     QStringLiteral("-R0/1/0/1"), QStringLiteral("-I1/1")},
                    QString()))
        return -1.0;
    // The clock starts after x2sys_init, so setting up the tag is not charged to the peer. Reading
    // the text list is.
    peerClock.start();
    if (!RunX2sysGmt("(b)", gmt, folder,
                    {QStringLiteral("x2sys_solve"), list, QStringLiteral("-Cz"), QStringLiteral("-Ec"),
                     QStringLiteral("-TLEVB")},
                    output))
        return -1.0;
    const double peerSeconds = double(peerClock.nsecsElapsed()) * 1e-9;

    // The peer prints "name z offset" with six significant digits.
    QFile result(output);
    if (!result.open(QIODevice::ReadOnly))
        return -1.0;
    QHash<int, double> peer;
    while (!result.atEnd()) {
        const QList<QByteArray> f = result.readLine().simplified().split(' ');
        // The leading letter is cut off, so "L17" is stored under 17. Rows without exactly three
        // fields are skipped.
        if (f.size() == 3 && f[0].size() > 1)
            peer.insert(f[0].mid(1).toInt(), f[2].toDouble());
    }
    double worst = 0;
    for (const zr::proc::TrackCorrection& c : ours) {
        const auto it = peer.constFind(c.id);
        if (it == peer.constEnd()) {
            std::fprintf(stderr, "(b): gmt gave no offset for track %d\n", c.id);
            return -1.0;
        }
        // The two sides use opposite signs: our constant -0.3 matches a gmt offset of 0.3, which
        // gives a deviation of 0.
        worst = std::max(worst, std::abs(-c.constant - it.value()));
    }
    std::fprintf(stderr,
                 "(b) %zu crossings of %d lines and %d ties: ours %.3f s, gmt x2sys_solve %.3f s, largest "
                 "difference %.2g\n",
                 crossovers.size(), lines, ties, ourSeconds, peerSeconds, worst);
    // Six significant digits round a value below 1 by at most 5e-7, so the limit leaves room for
    // the peer's printing.
    if (worst > 1e-5) {
        std::fprintf(stderr, "(b): the solutions differ by more than 1e-5\n");
        return -1.0;
    }
    return ourSeconds / peerSeconds;
}

} // namespace levelbench
