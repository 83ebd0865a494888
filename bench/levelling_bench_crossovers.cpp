// Levelling benchmark, part (a): crossovers of 100 north-south lines and 10
// east-west ties of 4,000 points each (10 m steps, 5 m of jitter across the
// track), written as a survey database and as text tracks. Ours: the
// columns read from the database and the crossings found (best of three).
// The peer: `gmt x2sys_init` and `gmt x2sys_cross` over the same tracks,
// given the line-tie pairs (the pairs we test) in the temporary folder with
// X2SYS_HOME there. `small` keeps a tenth of the points per track. The two
// crossing counts are compared as well.
#include "bench/bench_survey_db.h"
#include "bench/levelling_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/processing/levelling/Crossovers.h"

namespace levelbench {

namespace {

constexpr int kXoBenchLines = 100;
constexpr int kXoBenchTies = 10;

// Lines and ties sample this one smooth function of position, so at a crossing the two tracks
// differ by the line's level shift, apart from interpolation and rounding.
double XoBenchField(double x, double y)
{
    return 50000.0 + 80.0 * std::sin(x / 1700.0) * std::cos(y / 2300.0) + 1e-3 * x;
}

} // namespace

// Writes the tracks once in two forms, times our read and search three times, then times gmt once
// on the text files. It returns our best time over gmt's, so below 1 means ours is faster, and
// -1.0 on any failure or when the two crossing counts differ.
double CrossoversVsX2sysCross(const QString& folder, bool small)
{
    const int points = small ? 400 : 4000;
    // The spacing grows as the points shrink: 4,000 points give 10 m and 400 give 100 m. The same
    // line-tie pairs therefore still meet in the small run.
    const double step = 10.0 * 4000.0 / points; // the tracks keep their 40 km
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(a): gmt not found (scripts/install-bench-deps)\n");
        return -1.0;
    }
    const QDir dir(folder);
    const QString dbPath = dir.filePath(QStringLiteral("crossovers.zdb"));
    {
        // The writing database lives only in this block, so it is gone before the timed runs open
        // the saved file.
        ZrDataBase db;
        BenchSurveyColumns columns;
        if (!BenchCreateSurveyDb(db, dbPath, "(a) ", columns, QStringLiteral("Mag")))
            return -1.0;
        // The fixed seed repeats the same tracks from run to run. The order of the draws matters
        // too: along the track first, then across it.
        std::mt19937_64 rng(58);
        std::uniform_real_distribution<double> jitter(-5.0, 5.0);
        std::vector<double> x(static_cast<std::size_t>(points)), y(x.size()), v(x.size());
        for (int k = 0; k < kXoBenchLines + kXoBenchTies; ++k) {
            const bool tie = k >= kXoBenchLines;
            const int number = tie ? 9001 + (k - kXoBenchLines) : 1001 + k;
            // Lines lie at x = 200 to 39,800 and ties at y = 2,000 to 38,000, inside the length of
            // the other set, so each of the 100 x 10 pairs crosses.
            const double across = tie ? 2000.0 + 4000.0 * (k - kXoBenchLines) : 200.0 + 400.0 * k;
            // Each line carries its own constant offset of at most 3, while the ties stay at the
            // true field.
            const double level = tie ? 0.0 : 3.0 * std::sin(k);
            QByteArray text;
            // A row such as "39990.512 2003.118 50071.2345" takes about 30 bytes, so 40 per point
            // avoids regrowing the text.
            text.reserve(points * 40);
            char row[96];
            for (std::size_t i = 0; i < x.size(); ++i) {
                // The jitter along the track is at most 1 m, so neighbouring points 10 m apart
                // stay at least 8 m apart and the track never doubles back.
                const double along = step * static_cast<double>(i) + 0.2 * jitter(rng);
                const double off = across + jitter(rng);
                x[i] = tie ? along : off;
                y[i] = tie ? off : along;
                v[i] = XoBenchField(x[i], y[i]) + level;
                // Both sides read the values as written.
                std::snprintf(row, sizeof row, "%.3f %.3f %.4f\n", x[i], y[i], v[i]);
                // Without reading the row back, the database would keep unrounded values. A point
                // within half a millimetre of another track could then lie on different sides of
                // it for the two programs, and the counts could differ.
                std::sscanf(row, "%lf %lf %lf", &x[i], &y[i], &v[i]);
                text.append(row);
            }
            const int index = db.AddLine(points, tie ? QStringLiteral("Tie") : QStringLiteral("Line"),
                                         QString::number(number));
            if (index < 0)
                return -1.0;
            ZrLine* line = db.GetLine(index);
            if (!line->GetChannel(columns.x)->SetChannelData(x.data(), points)
                || !line->GetChannel(columns.y)->SetChannelData(y.data(), points)
                || !line->GetChannel(columns.value)->SetChannelData(v.data(), points))
                return -1.0;
            QFile f(dir.filePath(QStringLiteral("%1%2.xyz").arg(tie ? 'T' : 'L').arg(number)));
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
                std::fprintf(stderr, "(a): cannot write %s\n", qPrintable(f.fileName()));
                return -1.0;
            }
        }
        db.SetIndex(0);
        if (!BenchSaveSurveyDb(db, dbPath, "(a) "))
            return -1.0;
    }

    // Ours: read the columns, find the crossings.
    std::size_t ourCount = 0;
    double ourSeconds = 1e300;
    for (int run = 0; run < 3; ++run) {
        // The clock covers opening the database, copying the columns and the search. It is read
        // before the locals of the run are destroyed, so their release is not counted.
        QElapsedTimer clock;
        clock.start();
        ZrDataBase db;
        if (!db.ReadFile(dbPath)) {
            std::fprintf(stderr, "(a): cannot read %s\n", qPrintable(dbPath));
            return -1.0;
        }
        // The channels are looked up by name because the indexes used for writing belonged to the
        // other database object. "Mag" must match the name given when it was created.
        const int cx = db.GetChannelIndex(QStringLiteral("X")), cy = db.GetChannelIndex(QStringLiteral("Y")),
                  cv = db.GetChannelIndex(QStringLiteral("Mag"));
        const int lines = db.GetLineCount();
        // Track l owns slots 3l to 3l + 2, so track 2 uses 6, 7 and 8. The vector gets its full
        // size before the loop, so no column moves while the tracks are built from them.
        std::vector<std::vector<double>> cols(3 * static_cast<std::size_t>(lines));
        std::vector<zr::proc::LevelTrack> tracks;
        for (int l = 0; l < lines; ++l) {
            ZrLine* line = db.GetLine(l);
            std::vector<double>* c = &cols[3 * static_cast<std::size_t>(l)];
            c[0] = line->GetChannel(cx)->GetChannelValues();
            c[1] = line->GetChannel(cy)->GetChannelValues();
            c[2] = line->GetChannel(cv)->GetChannelValues();
            // A track counts as a tie when its full name starts with T, so the style names given
            // to AddLine above decide the pairs that are tested.
            tracks.push_back({l, line->GetLineFullName().startsWith(QLatin1Char('T')), c[0], c[1], c[2], {}});
        }
        std::vector<zr::proc::Crossover> found;
        QString error;
        if (!zr::proc::FindCrossovers(tracks, {}, found, &error)) {
            std::fprintf(stderr, "(a): %s\n", qPrintable(error));
            return -1.0;
        }
        ourSeconds = std::min(ourSeconds, double(clock.nsecsElapsed()) * 1e-9);
        ourCount = found.size();
    }

    // The peer, told the same line-tie pairs.
    QFile fmt(dir.filePath(QStringLiteral("xyz.fmt")));
    QFile pairs(dir.filePath(QStringLiteral("pairs.txt")));
    if (!fmt.open(QIODevice::WriteOnly) || !pairs.open(QIODevice::WriteOnly))
        return -1.0;
    // The tracks have no header row, hence SKIP 0. The output formats repeat the decimals of the
    // text tracks, three for x and y and four for the value.
    fmt.write("#ASCII\n#SKIP 0\n#name\tintype\tNaN-proxy?\tNaN-proxy\tscale\toffset\toformat\n"
              "x\ta\tN\t0\t1\t0\t%.3f\ny\ta\tN\t0\t1\t0\t%.3f\nz\ta\tN\t0\t1\t0\t%.4f\n");
    // Closing flushes the definition to disk before x2sys_init reads it; the pair list below needs
    // the same.
    fmt.close();
    QStringList files;
    for (int k = 0; k < kXoBenchLines; ++k)
        files << QStringLiteral("L%1").arg(1001 + k);
    // The list gets 1,000 rows such as "L1001 T9001". The names carry no extension here, since
    // -Exyz supplies it, whereas the command line below names the full files.
    for (int t = 0; t < kXoBenchTies; ++t) {
        files << QStringLiteral("T%1").arg(9001 + t);
        for (int k = 0; k < kXoBenchLines; ++k)
            pairs.write(QStringLiteral("L%1 T%2\n").arg(1001 + k).arg(9001 + t).toLatin1());
    }
    pairs.close();
    QStringList crossArgs{QStringLiteral("x2sys_cross")};
    for (const QString& f : files)
        crossArgs << f + QStringLiteral(".xyz");
    // -Qe asks only for crossings between different tracks, leaving out a track's crossings with
    // itself. The tag must be the one x2sys_init creates.
    crossArgs << QStringLiteral("-TBENCH") << QStringLiteral("-Qe") << QStringLiteral("-Apairs.txt");
    const QString output = dir.filePath(QStringLiteral("x2sys_cross.txt"));
    QElapsedTimer peerClock;
    peerClock.start();
    // x2sys_init has to come first because x2sys_cross loads the BENCH tag it sets up, and the ||
    // skips the second run if the first fails. The peer's time includes both process starts.
    if (!RunX2sysGmt("(a)", gmt, folder,
                    {QStringLiteral("x2sys_init"), QStringLiteral("BENCH"), QStringLiteral("-Dxyz.fmt"),
                     QStringLiteral("-Exyz"), QStringLiteral("-Cc"), QStringLiteral("-Nd"),
                     QStringLiteral("-R-100/41000/-100/41000"), QStringLiteral("-I1000/1000")},
                    QString())
        || !RunX2sysGmt("(a)", gmt, folder, crossArgs, output))
        return -1.0;
    const double peerSeconds = double(peerClock.nsecsElapsed()) * 1e-9;

    QFile result(output);
    if (!result.open(QIODevice::ReadOnly))
        return -1.0;
    std::size_t peerCount = 0;
    while (!result.atEnd()) {
        // Lines starting with # are headers and those starting with > separate the track pairs;
        // each remaining line that is not blank is one crossing.
        const QByteArray l = result.readLine();
        if (!l.startsWith('#') && !l.startsWith('>') && !l.trimmed().isEmpty())
            ++peerCount;
    }
    std::fprintf(stderr, "(a) %d tracks of %d points: ours %.3f s (%zu crossings), gmt x2sys_cross %.3f s (%zu)\n",
                 kXoBenchLines + kXoBenchTies, points, ourSeconds, ourCount, peerSeconds, peerCount);
    // The times are comparable only when both programs found the same number of crossings, so a
    // mismatch gives no ratio.
    if (ourCount != peerCount) {
        std::fprintf(stderr, "(a): the crossing counts differ\n");
        return -1.0;
    }
    return ourSeconds / peerSeconds;
}

} // namespace levelbench
