// Pseudo-3-D section maps:
// (a) the section gridder on one line of 10,000 stations x 50 depth elements
//     (5 x 10^5 values, read from the line database) onto 1,000 x 200 nodes,
//     search radii 5 x 5 node spacings, 50 points, power 2, against
//     gdal_grid's nearest-neighbour inverse distance on the same points
//     given as CSV with a VRT, scaled so that the search ellipse is the unit
//     circle, with the nodes at the same places;
// (b) Create of a map of 50 grid sections of 100 x 100 cells, in ms;
// (c) one preview frame of those sections at 1200 x 800, in ms.
// The last line is "section_idw_vs_gdal_grid=I create_ms=C preview_frame_ms=F".
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gdal.h>

#include "bench/pseudo3d_bench.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "section/pseudo3d/SectionIdwGridder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStations = 10000;
constexpr int kElements = 50;
constexpr int kNodesX = 1000;
constexpr int kNodesY = 200;
constexpr int kRadius = 5;
constexpr int kPoints = 50;
constexpr double kPower = 2.0;
constexpr int kRuns = 3;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct BenchColumns {
    int x = -1;
    int y = -1;
    std::vector<int> depth;
    std::vector<int> value;
};

// A gently winding line at 10 m spacing; depth elements that thicken
// downward and follow a slow undulation; a smooth resistivity field.
std::unique_ptr<ZrDataBase> MakeLine(BenchColumns& c)
{
    auto db = std::make_unique<ZrDataBase>();
    c.x = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    c.y = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db->AddArrayChannel(QStringLiteral("Depth"), kElements, 0, c.depth, true);
    db->AddArrayChannel(QStringLiteral("Res"), kElements, 0, c.value, true);
    ZrLine* line = db->GetLine(db->AddLine(kStations, QStringLiteral("Line"), QStringLiteral("1")));
    std::vector<double> x(kStations), y(kStations);
    for (int i = 0; i < kStations; ++i) {
        x[std::size_t(i)] = 10.0 * i;
        y[std::size_t(i)] = 50.0 * std::sin(i * 0.001);
    }
    line->GetChannel(c.x)->SetChannelData(x.data(), kStations);
    line->GetChannel(c.y)->SetChannelData(y.data(), kStations);
    std::vector<double> d(kStations), v(kStations);
    for (int k = 0; k < kElements; ++k) {
        for (int i = 0; i < kStations; ++i) {
            const double depth = 2.0 * k + 0.08 * k * k;
            d[std::size_t(i)] = depth * (1.0 + 0.1 * std::sin(i * 0.003 + k * 0.1));
            v[std::size_t(i)] = 100.0 + 60.0 * std::sin(i * 0.002) * std::cos(k * 0.2) + 0.5 * k;
        }
        line->GetChannel(c.depth[std::size_t(k)])->SetChannelData(d.data(), kStations);
        line->GetChannel(c.value[std::size_t(k)])->SetChannelData(v.data(), kStations);
    }
    return db;
}

void SetUp(zr::pseudo3d::SectionIdwGridder& g, ZrLine* line, const BenchColumns& c)
{
    g.Line = line;
    g.XIndex = c.x;
    g.YIndex = c.y;
    g.DepthList = c.depth;
    g.ColorList = c.value;
    g.XNodeCount = kNodesX;
    g.YNodeCount = kNodesY;
    g.RadiusX = kRadius;
    g.RadiusY = kRadius;
    g.MaxPoints = kPoints;
    g.Power = kPower;
}

// The peer's input: (distance, depth, value) of every binned point, scaled
// so that the search ellipse is the unit circle.
bool WritePeerInput(const QString& folder, const zr::pseudo3d::SectionIdwGridder& g, ZrLine* line,
                    const BenchColumns& c, double sx, double sz)
{
    QByteArray text("x,y,z\n");
    text.reserve(std::size_t(kStations) * kElements * 40);
    char row[128];
    std::vector<std::vector<double>> depth, value;
    for (int k = 0; k < kElements; ++k) {
        depth.push_back(line->GetChannel(c.depth[std::size_t(k)])->GetChannelValues());
        value.push_back(line->GetChannel(c.value[std::size_t(k)])->GetChannelValues());
    }
    for (int k = 0; k < kElements; ++k)
        for (int i = 0; i < kStations; ++i) {
            const double r = g.Distance[std::size_t(i)];
            const int n = std::snprintf(row, sizeof row, "%.17g,%.17g,%.17g\n", r * sx,
                                        depth[std::size_t(k)][std::size_t(i)] * sz,
                                        value[std::size_t(k)][std::size_t(i)]);
            text.append(row, n);
        }
    QFile f(folder + QStringLiteral("/points.csv"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    QFile v(folder + QStringLiteral("/points.vrt"));
    if (!v.open(QIODevice::WriteOnly))
        return false;
    v.write(QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource>"
                           "<SrcLayer>points</SrcLayer><GeometryType>wkbPoint</GeometryType><GeometryField "
                           "encoding=\"PointFromColumns\" x=\"x\" y=\"y\"/></OGRVRTLayer></OGRVRTDataSource>\n")
                .arg(folder + QStringLiteral("/points.csv"))
                .toUtf8());
    return true;
}

double RunPeer(const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("gdal_grid"), args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "gdal_grid could not be started (Debian package gdal-bin)\n");
        return -1.0;
    }
    p.waitForFinished(-1);
    const double s = double(t.nsecsElapsed()) * 1e-9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "gdal_grid failed: %s\n", p.readAllStandardError().constData());
        return -1.0;
    }
    return s;
}

// How the two grids compare. The peer weighs and picks its nearest points
// by distances in the scaled plane, we in the plane of distance and
// vertical value, so values differ where the two orders differ; the nodes
// with a value should be the same, and the values close.
struct PeerComparison {
    double sameCoverage = -1.0;   // share of nodes valued (or null) on both sides
    double medianRelative = -1.0; // median relative difference of valued nodes
};

PeerComparison Compare(const QString& tif, const zr::pseudo3d::SectionIdwGridder& g)
{
    PeerComparison out;
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(tif.toUtf8().constData(), GA_ReadOnly);
    if (!ds)
        return out;
    std::vector<double> theirs(std::size_t(kNodesX) * kNodesY);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    const CPLErr err = GDALRasterIO(band, GF_Read, 0, 0, kNodesX, kNodesY, theirs.data(), kNodesX, kNodesY,
                                    GDT_Float64, 0, 0);
    GDALClose(ds);
    if (err != CE_None)
        return out;
    std::size_t same = 0;
    std::vector<double> relative;
    for (int i = 0; i < kNodesY; ++i)
        for (int j = 0; j < kNodesX; ++j) {
            // The peer's row 0 is the top (largest vertical value).
            const double t = theirs[std::size_t(kNodesY - 1 - i) * kNodesX + std::size_t(j)];
            const double o = g.Node(i, j);
            const bool oNull = o == g.NullValue;
            const bool tNull = t == g.NullValue;
            same += oNull == tNull;
            if (!oNull && !tNull)
                relative.push_back(std::abs(o - t) / std::max(1e-12, std::abs(t)));
        }
    out.sameCoverage = double(same) / (double(kNodesX) * kNodesY);
    if (!relative.empty()) {
        std::nth_element(relative.begin(), relative.begin() + std::ptrdiff_t(relative.size() / 2), relative.end());
        out.medianRelative = relative[relative.size() / 2];
    }
    return out;
}

double GridderVsGdal(const QString& folder)
{
    BenchColumns c;
    auto db = MakeLine(c);
    ZrLine* line = db->GetLine(0);
    double ours = -1.0;
    zr::pseudo3d::SectionIdwGridder kept;
    for (int run = 0; run < kRuns; ++run) {
        zr::pseudo3d::SectionIdwGridder g;
        SetUp(g, line, c);
        const auto t0 = Clock::now();
        if (!g.Run()) {
            std::fprintf(stderr, "(a) gridder: %s\n", qPrintable(g.Message(QStringLiteral("L1"))));
            return -1.0;
        }
        const double s = SecondsSince(t0);
        ours = ours < 0.0 ? s : std::min(ours, s);
        if (run == kRuns - 1)
            SetUp(kept, line, c), kept.Run();
    }
    // The same nodes for the peer: pixel centres at our node positions.
    const double sx = 1.0 / (kRadius * kept.CellX);
    const double sz = 1.0 / (kRadius * kept.CellY);
    if (!WritePeerInput(folder, kept, line, c, sx, sz))
        return -1.0;
    const double x0 = (kept.OriginX - 0.5 * kept.CellX) * sx;
    const double x1 = (kept.OriginX + (kNodesX - 0.5) * kept.CellX) * sx;
    const double z0 = (kept.OriginY - 0.5 * kept.CellY) * sz;
    const double z1 = (kept.OriginY + (kNodesY - 0.5) * kept.CellY) * sz;
    const QString tif = folder + QStringLiteral("/theirs.tif");
    const QStringList args = {
        QStringLiteral("-q"), QStringLiteral("-l"), QStringLiteral("pts"), QStringLiteral("-zfield"),
        QStringLiteral("z"), QStringLiteral("-a"),
        QStringLiteral("invdistnn:power=%1:radius=1.0:max_points=%2:min_points=1:nodata=4294967295")
            .arg(kPower, 0, 'f', 1)
            .arg(kPoints),
        QStringLiteral("-txe"), QString::number(x0, 'g', 17), QString::number(x1, 'g', 17),
        QStringLiteral("-tye"), QString::number(z0, 'g', 17), QString::number(z1, 'g', 17),
        QStringLiteral("-outsize"), QString::number(kNodesX), QString::number(kNodesY),
        QStringLiteral("-ot"), QStringLiteral("Float64"), QStringLiteral("-of"), QStringLiteral("GTiff"),
        folder + QStringLiteral("/points.vrt"), tif};
    double theirs = -1.0;
    for (int run = 0; run < kRuns; ++run) {
        const double s = RunPeer(args);
        if (s < 0.0)
            return -1.0;
        theirs = theirs < 0.0 ? s : std::min(theirs, s);
    }
    const PeerComparison cmp = Compare(tif, kept);
    std::printf("(a) gridder %.3f s, gdal_grid %.3f s; same valued nodes %.2f %%, median relative difference %.2e\n",
                ours, theirs, 100.0 * cmp.sameCoverage, cmp.medianRelative);
    return ours / theirs;
}

} // namespace

int main(int argc, char** argv)
{
    // Parts (b) and (c) need the page's text measures and an OpenGL window.
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const double I = GridderVsGdal(dir.path());
    const double C = pseudo3dbench::CreateMs(dir.path());
    const double F = pseudo3dbench::PreviewFrameMs(dir.path());
    std::printf("section_idw_vs_gdal_grid=%.3f create_ms=%.1f preview_frame_ms=%.1f\n", I, C, F);
    return 0;
}
