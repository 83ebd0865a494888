// Array conversion of the coordinate library against PROJ's cs2cs program.
//
// N X/Y pairs of UTM zone 50N (WGS 84) spread over the zone are converted to
// WGS 84 longitude/latitude twice: by ZrTransform's array form (from memory
// to memory), and by cs2cs run as a child process on the same points written
// to a text file (its output parsed back and compared with ours); then the
// database conversion of the "Coordinates Transformation" command on the
// same points, whose time the ratio takes. N is 10^7, or --n N.
//
// Output: the two times, the largest difference between the two results, then
//   convert_vs_cs2cs=R
// with R our time over cs2cs's.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coords/tools/ProjStorage.h"
#include "coords/tools/ZrCoordTools.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

const char* const kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
const char* const kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    long long n = 10000000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--n") == 0)
            n = std::atoll(argv[i + 1]);
    if (n <= 0 || n > 200000000) {
        std::fprintf(stderr, "--n must lie in 1..200000000\n");
        return 2;
    }
    const QString cs2cs = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (cs2cs.isEmpty()) {
        std::fprintf(stderr, "cs2cs is not installed (Debian package proj-bin)\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    // Points on a jittered grid over the zone: easting 200..800 km, northing 0..7000 km.
    const size_t count = static_cast<size_t>(n);
    std::vector<double> xs(count), ys(count);
    unsigned long long seed = 88172645463325252ULL;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (size_t i = 0; i < count; ++i) {
        xs[i] = std::round((200000.0 + 600000.0 * next()) * 1000.0) / 1000.0;
        ys[i] = std::round((7000000.0 * next()) * 1000.0) / 1000.0;
    }
    const QString input = dir.filePath(QStringLiteral("points.txt"));
    const QString output = dir.filePath(QStringLiteral("lonlat.txt"));
    {
        std::FILE* f = std::fopen(QFile::encodeName(input).constData(), "w");
        if (!f)
            return 2;
        for (size_t i = 0; i < count; ++i)
            std::fprintf(f, "%.3f %.3f\n", xs[i], ys[i]);
        std::fclose(f);
    }

    // Ours: configuration and conversion of the whole array.
    std::vector<double> ox = xs, oy = ys;
    auto t0 = Clock::now();
    ZrTransform transform;
    if (!transform.SetProjSingle(QString::fromLatin1(kUtm50), ZR_TRANSFORM_XY_TO_LONLAT)) {
        std::fprintf(stderr, "SetProjSingle failed: %s\n", qPrintable(transform.GetLastError()));
        return 1;
    }
    const int failed = transform.ExecTransform(ox.data(), oy.data(), nullptr, static_cast<int>(count));
    const double ours = secondsSince(t0);
    std::printf("ZrTransform array   %lld points %9.3f s  (%d not converted)\n", n, ours, failed);

    // The "Coordinates Transformation" run on a database holding the same
    // points in ten lines: reading the columns, converting them in blocks,
    // writing the two new columns. This is the time the ratio is taken of.
    double viaDatabase = 0.0;
    {
        ZrDataBase db;
        const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        const long long lines = 10;
        for (long long l = 0; l < lines; ++l) {
            const long long first = count * l / lines;
            const long long points = count * (l + 1) / lines - first;
            const int index = db.AddLine(int(points), QStringLiteral("Line"), QString::number(100 + l));
            ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
            if (!line || !line->GetChannel(cx)->SetChannelData(xs.data() + first, int(points))
                || !line->GetChannel(cy)->SetChannelData(ys.data() + first, int(points))) {
                std::fprintf(stderr, "cannot fill the benchmark database\n");
                return 1;
            }
            db.SelectLine(index, true);
        }
        ProjStorage storage;
        zr::coords::ConversionRequest request;
        request.method = 0;
        request.inX = QStringLiteral("X");
        request.inY = QStringLiteral("Y");
        request.outX = QStringLiteral("Lon");
        request.outY = QStringLiteral("Lat");
        request.projName = QStringLiteral("WGS 84 / UTM zone 50N");
        request.projParam = QString::fromLatin1(kUtm50);
        t0 = Clock::now();
        const auto result = zr::coords::RunConversion(db, storage, request, zr::ZrToolProgress{});
        viaDatabase = secondsSince(t0);
        if (result != zr::coords::RunResult::Done) {
            std::fprintf(stderr, "the database conversion did not finish\n");
            return 1;
        }
        std::printf("database conversion %lld points %9.3f s\n", n, viaDatabase);
    }

    // cs2cs: the same points from the text file, its output to a file.
    QProcess process;
    process.setStandardInputFile(input);
    process.setStandardOutputFile(output);
    QStringList args = {QStringLiteral("-f"), QStringLiteral("%.10f")};
    args += QString::fromLatin1(kUtm50).split(QLatin1Char(' '));
    args += QStringLiteral("+to");
    args += QString::fromLatin1(kWgs84).split(QLatin1Char(' '));
    t0 = Clock::now();
    process.start(cs2cs, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "cs2cs failed: %s\n", qPrintable(process.errorString()));
        return 1;
    }
    const double theirs = secondsSince(t0);
    std::printf("cs2cs process       %lld points %9.3f s\n", n, theirs);

    // Same answers: the largest difference over every point.
    double worst = 0.0;
    size_t read = 0;
    if (std::FILE* f = std::fopen(QFile::encodeName(output).constData(), "r")) {
        char line[256];
        while (read < count && std::fgets(line, sizeof line, f)) {
            char* end = nullptr;
            const double lon = std::strtod(line, &end);
            const double lat = std::strtod(end, nullptr);
            worst = std::max({worst, std::fabs(lon - ox[read]), std::fabs(lat - oy[read])});
            ++read;
        }
        std::fclose(f);
    }
    std::printf("largest difference  %.3g degree over %zu points\n", worst, read);
    if (read != count)
        std::printf("cs2cs gave %zu lines for %zu points\n", read, count);
    std::printf("convert_vs_cs2cs=%.4f\n", viaDatabase / std::max(theirs, 1e-9));
    return 0;
}
