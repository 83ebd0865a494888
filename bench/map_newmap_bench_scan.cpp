// (a) "Scan Data" in lon/lat mode over a UTM 50N database of 500 lines x
// 20,000 points (every point converted) against cs2cs converting the same
// points from a text file.
#include "bench/map_newmap_bench.h"
#include "bench/map_view_bench.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/newmap/NewMapLayout.h"

namespace newmapbench {

namespace {

using ScanClock = std::chrono::steady_clock;

constexpr int kScanLines = 500;
constexpr int kScanPoints = 20000;
// Source system for both sides: it goes into the database as its projection parameter and to cs2cs
// before +to, so the two conversions start from one definition.
const char* const kScanUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
const char* const kScanWgs84 = "+proj=longlat +datum=WGS84 +no_defs";

double ScanSecondsSince(ScanClock::time_point t0)
{
    return std::chrono::duration<double>(ScanClock::now() - t0).count();
}

// Survey lines over the zone: each line runs north, 20 m between stations.
void ScanLinePoints(int line, std::vector<double>& xs, std::vector<double>& ys)
{
    // The caller passes the same two vectors for every line, so only the first call allocates.
    xs.resize(kScanPoints);
    ys.resize(kScanPoints);
    const double x0 = 250000.0 + 1000.0 * line;
    for (int j = 0; j < kScanPoints; ++j) {
        xs[j] = x0 + 0.5 * std::sin(j * 0.01);
        ys[j] = 2500000.0 + 20.0 * j;
    }
}

} // namespace

double ScanVsCs2cs(const QString& folder)
{
    const QString cs2cs = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (cs2cs.isEmpty()) {
        std::fprintf(stderr, "(a) cs2cs is not installed (Debian package proj-bin)\n");
        return -1.0;
    }
    const QString dbPath = QDir(folder).filePath(QStringLiteral("scan_utm50.zdb"));
    const QString textPath = QDir(folder).filePath(QStringLiteral("scan_points.txt"));
    const QString outPath = QDir(folder).filePath(QStringLiteral("scan_lonlat.txt"));

    ZrDataBase db;
    db.SetDbPath(dbPath);
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.SetXIndex(cx);
    db.SetYIndex(cy);
    db.SetProjName(QStringLiteral("WGS 84 / UTM zone 50N"));
    db.SetProjParam(QString::fromLatin1(kScanUtm50));
    std::FILE* text = std::fopen(QFile::encodeName(textPath).constData(), "w");
    if (!text) {
        std::fprintf(stderr, "(a) cannot write %s\n", qPrintable(textPath));
        return -1.0;
    }
    std::vector<double> xs;
    std::vector<double> ys;
    for (int l = 0; l < kScanLines; ++l) {
        ScanLinePoints(l, xs, ys);
        const int index = db.AddLine(kScanPoints, QStringLiteral("Line"), QString::number(1000 + l));
        // A negative index from AddLine becomes a null line, which the next test catches before
        // any channel is touched.
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line || !line->GetChannel(cx)->SetChannelData(xs.data(), kScanPoints) ||
            !line->GetChannel(cy)->SetChannelData(ys.data(), kScanPoints)) {
            std::fclose(text);
            std::fprintf(stderr, "(a) cannot fill the benchmark database\n");
            return -1.0;
        }
        db.SelectLine(index, true);
        // The text holds millimetres while the database keeps the full doubles, so the two inputs
        // can differ by up to 0.5 mm.
        for (int j = 0; j < kScanPoints; ++j)
            std::fprintf(text, "%.3f %.3f\n", xs[j], ys[j]);
    }
    // Closing flushes the buffered points; cs2cs opens this file later and must find all of them.
    std::fclose(text);
    if (!db.SaveFile()) {
        std::fprintf(stderr, "(a) cannot save the benchmark database\n");
        return -1.0;
    }

    // Ours: best of three scans.
    double ours = 1e300;
    // Declared outside the loop because the result of the last run is checked and printed
    // afterwards.
    zr::newmap::RangeScan scan;
    for (int run = 0; run < 3; ++run) {
        // The clock covers the scan alone; filling and saving the database are already done.
        const auto t0 = ScanClock::now();
        scan = zr::newmap::ScanDatabaseRange(db, true);
        ours = std::min(ours, ScanSecondsSince(t0));
    }
    // A scan that skipped points would look fast for the wrong reason, so the figure counts only
    // when every point was converted and an X range was found.
    if (!scan.converted || scan.unconverted != 0 || !scan.anyX) {
        std::fprintf(stderr, "(a) the scan converted %s (%lld left out)\n", scan.converted ? "partly" : "nothing",
                     static_cast<long long>(scan.unconverted));
        return -1.0;
    }
    std::printf("(a) scan %d x %d points: %.3f s, lon %.6f..%.6f lat %.6f..%.6f\n", kScanLines, kScanPoints, ours,
                scan.xmin, scan.xmax, scan.ymin, scan.ymax);

    // cs2cs: the same points from the text file, its output to a file.
    const QString command =
        QStringLiteral("exec \"$0\" -f %.10f %1 +to %2 \"$1\" > \"$2\"").arg(QLatin1String(kScanUtm50),
                                                                              QLatin1String(kScanWgs84));
    // The shell receives the three paths as $0, $1 and $2, so spaces in them do no harm, while the
    // projection strings are left unquoted to split into separate words. The exec replaces the
    // shell with cs2cs.
    const double theirs =
        mapbench::RunPeer(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, cs2cs, textPath, outPath});
    if (theirs <= 0) {
        std::fprintf(stderr, "(a) cs2cs failed\n");
        return -1.0;
    }
    std::printf("(a) cs2cs the same points: %.3f s\n", theirs);
    // The two text files go once the figure is known; the database stays in the folder.
    QFile::remove(textPath);
    QFile::remove(outPath);
    // Below 1 means the scan was faster: 2 s against 4 s gives 0.5.
    return ours / theirs;
}

} // namespace newmapbench
