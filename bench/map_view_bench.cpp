// Map window benchmark. A 2000 x 2000 synthetic survey field (buried
// dipoles on a regional gradient, reading noise) as a native grid, and a map
// page at 1:50,000 holding it as a coloured grid layer under a contour layer
// of 100 levels traced from it (about 10^6 vertices), saved by the map
// document. Shown in a 1600 x 1000 map view (offscreen unless a display is
// set):
//  (a) opening the saved map up to its first finished frame, over the
//      mapping tools (gmt) drawing the same grid and levels into a
//      1600 x 1000 PNG;
//  (b) one frame of a pan drag, over a bare drawImage of the view's image
//      into the same widget;
//  (c) the background render after zooming x4 into the centre (ms);
//  (d) from a new navigation to the stop of the full render it cancels (ms);
//  (e) the contour layer's build (lines, 50 levels) of a 4000 x 4000 grid
//      file, over gdal_contour on the same grid as a GeoTIFF writing a
//      shapefile;
//  (f) saving the map (temporary file, fsync, rename), over fwrite + fsync
//      of the same bytes.
// Parts named on the command line ("e f") run alone. MAP_VIEW_BENCH_FRAME
// names a PNG file for the view's first frame.
// Ratios are our time over the peer's. Best of several runs each; the last
// line is the summary the tooling reads; a figure whose part was not run or
// whose peer is missing or failed reads "unmeasured" there, and stderr says
// why. The peers come from scripts/install-bench-deps.
#include "bench/map_view_bench.h"
#include "bench/bench_summary.h"
#include "bench/bench_geotiff.h"

#include <QColor>

#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/PaperTables.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrPageDocument.h"
#include "platform/memory/ZrProcessMemory.h"
#include "libs/raster/GridFile.h"
#include "platform/archive/CArchive.h"
#include "tools/ZrSampleMap.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gdal.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace mapbench {

namespace {

struct Dipole {
    double x, y;   // metres east and north of the grid's south-west node
    double depth;  // metres
    double peak;   // nT, roughly the anomaly's largest value
};

// Induced magnetisation along an inclination of 60 degrees, declination 0:
// the field's direction cosines east, north and up.
constexpr double kFieldX = 0.0;
constexpr double kFieldY = 0.5;                 // cos 60
constexpr double kFieldZ = -0.8660254037844386; // -sin 60

double DipoleAnomaly(const Dipole& d, double x, double y)
{
    const double fx = kFieldX, fy = kFieldY, fz = kFieldZ;
    const double rx = x - d.x, ry = y - d.y, rz = d.depth;
    const double r2 = rx * rx + ry * ry + rz * rz;
    const double r = std::sqrt(r2);
    const double mr = (fx * rx + fy * ry + fz * rz) / r;
    // B = k (3 (m.r^) r^ - m) / r^3, measured along the field.
    const double k = d.peak * d.depth * d.depth * d.depth / 2.0;
    const double bx = 3.0 * mr * rx / r - fx, by = 3.0 * mr * ry / r - fy, bz = 3.0 * mr * rz / r - fz;
    return k * (bx * fx + by * fy + bz * fz) / (r2 * r);
}

} // namespace

std::vector<double> MakeField(int side, double cell)
{
    // The layout is in metres over a 20 km square, whatever the node count:
    // forty dipoles 150-700 m deep, of either sign, away from the edges.
    const double extent = kSide * kCell;
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> where(0.05 * extent, 0.95 * extent), depth(150.0, 700.0),
        peak(-300.0, 300.0);
    std::vector<Dipole> dipoles(40);
    for (Dipole& d : dipoles) {
        d.x = where(rng);
        d.y = where(rng);
        d.depth = depth(rng);
        d.peak = peak(rng);
    }
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<double> values(size_t(side) * size_t(side));
    for (int r = 0; r < side; ++r) {
        const double y = (side - 1 - r) * cell;
        double* row = values.data() + size_t(r) * size_t(side);
        for (int c = 0; c < side; ++c) {
            const double x = c * cell;
            double v = 52000.0 + 0.006 * x - 0.003 * y;
            for (const Dipole& d : dipoles)
                v += DipoleAnomaly(d, x, y);
            row[c] = v + noise(rng);
        }
    }
    return values;
}


MapFixture BuildMapFixture(const QString& folder)
{
    MapFixture m;
    m.folder = folder;
    m.gridPath = folder + QStringLiteral("/Field.grd");
    m.tifPath = folder + QStringLiteral("/Field.tif");
    m.mapPath = folder + QStringLiteral("/Field.map");

    zr::GridGeometry geometry = BenchSquareGeometry(kSide, kOriginX, kOriginY, kCell);
    std::vector<double> values = MakeField(kSide, kCell);
    m.zMin = *std::min_element(values.begin(), values.end());
    m.zMax = *std::max_element(values.begin(), values.end());
    QString error;
    if (!zr::WriteNativeGrid(m.gridPath, geometry, values, &error)) {
        std::fprintf(stderr, "grid file: %s\n", qPrintable(error));
        return m;
    }
    if (!WriteBenchGeoTiff(m.tifPath, values, kSide, kOriginX, kOriginY, kCell, geometry.nullValue)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(m.tifPath));
        return m;
    }
    // 100 levels at the middles of equal slices of the range.
    m.interval = (m.zMax - m.zMin) / kLevels;
    m.base = m.zMin + m.interval / 2.0;

    // The same map the samples carry, larger: written by the sample map's
    // writer and saved by the map document.
    zr::GridMapLayout layout;
    layout.gridPath = m.gridPath;
    layout.mapPath = m.mapPath;
    layout.gridLayer = QStringLiteral("Field");
    layout.scaleDenominator = kScaleDenominator;
    layout.contourBase = m.base;
    layout.contourInterval = m.interval;
    layout.majorEvery = 5;
    zr::GridMapResult made;
    if (!zr::WriteGridContourMap(layout, &made, error)) {
        std::fprintf(stderr, "map: %s\n", qPrintable(error));
        return m;
    }
    m.contourLines = made.contourLines;
    m.contourVertices = made.contourVertices;
    m.ok = true;
    return m;
}

double RunPeer(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const auto t0 = Clock::now();
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1.0;
    process.waitForFinished(-1);
    const double seconds = SecondsSince(t0);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().left(400).constData());
        return -1.0;
    }
    return seconds;
}

double SaveVsFsync(const MapFixture& map)
{
    zr::CMapDoc doc;
    if (!doc.OnOpenDocument(map.mapPath)) {
        std::fprintf(stderr, "save: cannot open %s: %s\n", qPrintable(map.mapPath), qPrintable(doc.LastError()));
        return -1.0;
    }
    return SaveVsFsync(doc, map.mapPath, map.folder);
}

double SaveVsFsync(zr::ZrPageDocument& doc, const QString& path, const QString& folder)
{
    constexpr int kRuns = 7;
    {
        // Where a save's time goes: the archive into memory, then the file.
        double memory = 1e300;
        for (int i = 0; i < kRuns; ++i) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            const auto t0 = Clock::now();
            CArchive ar(&buffer, CArchive::store, qint64(1) << 20);
            doc.Serialize(ar);
            ar.Flush();
            memory = std::min(memory, SecondsSince(t0));
        }
        std::printf("(f) the page's archive into memory: %.1f ms\n", memory * 1e3);
    }
    const auto save = [&] {
        const auto t0 = Clock::now();
        if (!doc.OnSaveDocument(path)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(doc.LastError()));
            return -1.0;
        }
        return SecondsSince(t0);
    };
    SaveTimes t;
    if (!TimeSaveAgainstFsync(save, path, folder, kRuns, t))
        return -1.0;
    std::printf("(f) save: %.1f MB page, ours %.1f ms, fwrite+fsync %.1f ms\n", t.bytes / 1e6, t.ours * 1e3,
                t.theirs * 1e3);
    return t.ours / t.theirs;
}

bool TimeSaveAgainstFsync(const std::function<double()>& save, const QString& path, const QString& folder, int runs,
                          SaveTimes& out)
{
    if (save() < 0)
        return false;
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = saved.readAll();
    saved.close();

    const QByteArray plain = QFile::encodeName(folder + QStringLiteral("/plain.bin"));
    double ours = 1e300, theirs = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t = save();
        if (t < 0)
            return false;
        ours = std::min(ours, t);
        const auto t0 = Clock::now();
        FILE* f = std::fopen(plain.constData(), "wb");
        if (!f)
            return false;
        const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
        const bool synced = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        std::fclose(f);
        if (!written || !synced)
            return false;
        theirs = std::min(theirs, SecondsSince(t0));
    }
    std::remove(plain.constData());
    out.ours = ours;
    out.theirs = theirs;
    out.bytes = bytes.size();
    return true;
}

double ContourBuildVsGdal(const QString& folder)
{
    constexpr int kBigSide = 4000;
    constexpr int kBigLevels = 50;
    constexpr int kRuns = 3;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_contour"));
    if (program.isEmpty()) {
        std::printf("(e) contour: gdal_contour not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    // The same 20 km square, nodes 5 m apart.
    const double cell = kSide * kCell / kBigSide;
    std::vector<double> values = MakeField(kBigSide, cell);
    const double zMin = *std::min_element(values.begin(), values.end());
    const double zMax = *std::max_element(values.begin(), values.end());
    const double interval = (zMax - zMin) / kBigLevels;
    const double base = zMin + interval / 2.0;

    const zr::GridGeometry geometry = BenchSquareGeometry(kBigSide, kOriginX, kOriginY, cell);
    const QString native = folder + QStringLiteral("/Big.grd");
    const QString tif = folder + QStringLiteral("/Big.tif");
    if (!zr::WriteNativeGrid(native, geometry, values) || !WriteBenchGeoTiff(tif, values, kBigSide, kOriginX, kOriginY, cell, geometry.nullValue))
        return -1.0;
    std::vector<double>().swap(values);

    double ours = 1e300;
    long long lines = 0, vertices = 0;
    for (int run = 0; run < kRuns; ++run) {
        zr::items::CContour layer;
        layer.GridName = native;
        layer.LevelMethod = 0;
        layer.MinimumLevel = base;
        layer.MaximumLevel = zMax;
        layer.ContourInterval = interval;
        layer.ColorModeLine = 1;
        layer.Polygon = false;
        // The traced lines only, as the peer makes them.
        layer.MajorLabel = false;
        layer.MinorLabel = false;
        const auto t0 = Clock::now();
        if (!layer.BuildContour()) {
            std::fprintf(stderr, "(e) contour build failed\n");
            return -1.0;
        }
        ours = std::min(ours, SecondsSince(t0));
        lines = layer.GetCurveCount();
        vertices = 0;
        for (int i = 0; i < layer.GetCurveCount(); ++i)
            for (const auto& part : layer.GetCurve(i)->parts)
                vertices += part->GetCount();
    }

    double theirs = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const QString shp = folder + QStringLiteral("/lines%1.shp").arg(run);
        const double t = RunPeer(program, {QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("ELEV"),
                                           QStringLiteral("-i"), QString::number(interval, 'g', 17),
                                           QStringLiteral("-off"), QString::number(base, 'g', 17), tif, shp});
        if (t < 0)
            return -1.0;
        theirs = std::min(theirs, t);
    }
    std::printf("(e) contour: %d x %d grid, %d levels: %lld lines, %lld vertices; build %.3f s, gdal_contour %.3f s\n",
                kBigSide, kBigSide, kBigLevels, lines, vertices, ours, theirs);
    return ours / theirs;
}

double GmtDrawSeconds(const MapFixture& map, int runs)
{
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(a) gmt is not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    // The same 100 levels, drawn as plain lines.
    const QString levels = map.folder + QStringLiteral("/levels.txt");
    {
        QFile f(levels);
        if (!f.open(QIODevice::WriteOnly))
            return -1.0;
        for (int k = 0; k < kLevels; ++k)
            f.write(QByteArray::number(map.base + k * map.interval, 'g', 17) + " C\n");
    }
    // A session of its own, whatever else runs; 16 x 10 cm at 254 dpi is
    // 1600 x 1000 pixels. grdimage reads the float GeoTIFF through GDAL by
    // itself (its "=gd" suffix asks for an image and refuses float bands).
    const QString folder = map.folder;
    qputenv("GMT_SESSION_NAME", QByteArray::number(qlonglong(::getpid())));
    const QString tif = QFileInfo(map.tifPath).fileName();
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(folder + QStringLiteral("/m.png"));
        const auto t0 = Clock::now();
        const bool ok =
            RunPeer(gmt, {QStringLiteral("begin"), QStringLiteral("m"), QStringLiteral("png"), QStringLiteral("E254")},
                    folder) >= 0 &&
            RunPeer(gmt, {QStringLiteral("grdimage"), tif, QStringLiteral("-JX16c/10c"), QStringLiteral("-Cturbo")},
                    folder) >= 0 &&
            RunPeer(gmt, {QStringLiteral("grdcontour"), tif + QStringLiteral("=gd"), QStringLiteral("-JX16c/10c"),
                          QStringLiteral("-C") + QFileInfo(levels).fileName(), QStringLiteral("-W0.25p")},
                    folder) >= 0 &&
            RunPeer(gmt, {QStringLiteral("end")}, folder) >= 0;
        const double t = SecondsSince(t0);
        if (!ok || !QFile::exists(folder + QStringLiteral("/m.png"))) {
            // Its PNG output goes through Ghostscript, which a minimal
            // install of gmt leaves out.
            std::fprintf(stderr, "(a) gmt did not draw the PNG (does `gs` run? scripts/install-bench-deps "
                                 "installs ghostscript)\n");
            return -1.0;
        }
        best = std::min(best, t);
    }
    return best;
}

int RunBenchParts(int argc, char** argv, const std::vector<BenchPart>& parts)
{
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    std::vector<double> figures;
    for (const BenchPart& part : parts)
        figures.push_back(start.Wanted(part.part) ? part.run(start.Folder()) : -1.0);
    BenchSummary summary;
    for (std::size_t i = 0; i < parts.size(); ++i)
        summary.Add(parts[i].key, figures[i], parts[i].decimals,
                    start.Wanted(parts[i].part) ? "it failed; see above" : "its part was not run");
    summary.Print();
    return 0;
}

MapBenchStart::MapBenchStart(int& argc, char** argv)
{
    zr::KeepLargeBlocksForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(argc, argv);
    zr::items::RegisterMapItemGroupTypes();
    if (m_dir.isValid()) {
        m_folder = QDir(m_dir.path()).absolutePath();
        zr::model::SetMapUserFolder(m_folder + QStringLiteral("/user"));
    }
    for (int i = 1; i < argc; ++i)
        m_only += QString::fromLocal8Bit(argv[i]).toLower();
}

MapBenchStart::~MapBenchStart() = default;

bool MapBenchStart::Wanted(char part) const { return m_only.isEmpty() || m_only.contains(QLatin1Char(part)); }

} // namespace mapbench
