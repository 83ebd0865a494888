// Section polyline files, on a section page holding one curve section (a
// line of 2,000 stations) and a polyline layer of 10,000 outlines x 200
// vertices (2,000,000 vertices):
// (a) exporting every outline: the records gathered from the page (each
//     vertex through the section's page-to-survey mapping) and the file
//     written and put in place, against fprintf of the same numbers in the
//     same format into a plain file;
// (b) reading that file back into bodies, against an fscanf loop over the
//     same file storing the same vertices.
// Best of three each. The last line is
// "sline_write_vs_printf=W sline_read_vs_scanf=R".
#include "bench/map_view_bench.h"

#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionOutlineExport.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;
using namespace zr::section;

// Each part handles 10,000 x 200 = 2,000,000 vertices. The stations span 1,999 intervals, not
// 2,000, which is why the fixture uses kStations - 1.
constexpr int kItems = 10000;
constexpr int kVertices = 200;
constexpr int kStations = 2000;
constexpr int kRuns = 3;

// The page, built once for both parts.
struct Fixture {
    zr::model::ZrSecBasemap page;
    std::vector<SectionOutlineChoice> choices;
    // Stays empty until a part has chosen the export path. ReadVsScanf takes an empty path to mean
    // that no outline file has been written yet.
    QString path;
};

void BuildFixture(Fixture& made)
{
    zr::model::ParentName set, view;
    set.strName = QStringLiteral("Map_1");
    set.nId = 1;
    set.rcView = zr::model::D2DBox(0, 60, 0, 30);
    set.nKind = zr::model::kViewKindSectionSet;
    view.strName = QStringLiteral("Section_1");
    view.nId = 2;
    view.nParentId = 1;
    view.rcView = zr::model::D2DBox(0, 60, 0, 30);
    view.nKind = zr::model::kViewKindSection;
    made.page.AddViews({set, view});

    // A line of 2,000 stations 10 m apart, wandering a little, plotted
    // 2..52 cm wide (20 km) over 0..500 m of depth on 2..27 cm.
    auto line = std::make_unique<CSectionLine>();
    // This reference is only used before the layer is moved into the page below, so the frame has
    // to be complete by then.
    SectionFrame& fr = line->Frame;
    fr.PlotRect = zr::model::D2DBox(2, 52, 2, 27);
    fr.DataXMin = fr.HorzStart = 0;
    // The stations end at 10 x 1,999 = 19,990 m. The same 50 cm of plot divided by this length
    // gives a horizontal scale of about 0.0025 cm per metre, against 25 / 500 = 0.05 vertically.
    fr.DataXMax = fr.HorzEnd = 10.0 * (kStations - 1);
    fr.DataYMin = -500;
    fr.DataYMax = 0;
    fr.ScaleX = fr.HorzFactor = 50.0 / fr.DataXMax;
    fr.ScaleY = 25.0 / 500.0;
    // Each step moves 9.8 m in X and 2.0 m in Y, about 10 m of ground, to agree with the distance
    // stored as the third value. The modulo term shifts Y by 0 to 36/13, about 2.8 m, so the
    // mapping cannot be reduced to one straight segment.
    for (int i = 0; i < kStations; ++i)
        line->Geometry.Stations.push_back(
            {512345.0 + 9.8 * i, 3456789.0 + 2.0 * i + 3.0 * ((i * 7919) % 13) / 13.0, 10.0 * i});
    made.page.AddGroup(QStringLiteral("Curves"), std::move(line), QStringLiteral("Section_1"), 2, false);

    auto outlines = std::make_unique<CSectionPolygon>();
    outlines->LayerKind = CSectionPolygon::kPolylineLayer;
    // The fixed seed makes the outlines identical from one run of the program to the next.
    // Unsigned 64-bit overflow wraps by definition, and the top 53 bits divided by 2^53 give a
    // double in [0, 1).
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    std::vector<zr::model::D2DPoint> points(kVertices);
    for (int i = 0; i < kItems; ++i) {
        // Starting points lie in x [2, 50) and y [2, 25). The last vertex adds at most 0.01 x 199
        // + 0.003 = 1.993 to x, so an outline stays below 52 and inside the plot rectangle.
        const double x0 = 2.0 + 48.0 * next(), y0 = 2.0 + 23.0 * next();
        for (int k = 0; k < kVertices; ++k)
            points[std::size_t(k)] = {std::min(52.0, x0 + 0.01 * k + 0.003 * next()),
                                      std::min(27.0, y0 + 0.02 * next())};
        outlines->AddPolyline(QStringLiteral("Section Polyline_%1").arg(i + 1),
                              QStringLiteral("Horizon %1").arg(i % 50), 0x0000FF + i, 0.5, points);
    }
    made.page.AddGroup(QStringLiteral("Section Curve"), std::move(outlines), QStringLiteral("Section_1"), 2,
                       false);
    // Listed once, after the layer is on the page, so the time taken to choose the outlines is not
    // part of the export timing.
    made.choices = ListSectionOutlines(made.page, SectionOutlineKind::Polyline);
}

Fixture& PageFixture()
{
    static Fixture f;
    // The comma expression runs BuildFixture for its effect and yields true. As a static
    // initialiser it runs on the first call only, so both parts share one page and neither times
    // its construction.
    static const bool built = (BuildFixture(f), true);
    (void)built;
    return f;
}

// Ours: gather and write, the target replaced once written.
double ExportSeconds(Fixture& f, const QString& path, std::vector<SectionExportItem>* kept)
{
    const auto t0 = Clock::now();
    QStringList messages;
    std::vector<SectionExportItem> records =
        GatherSectionExportItems(f.page, SectionOutlineKind::Polyline, f.choices, messages);
    SectionOutlineWriteReport report;
    if (!WriteSectionOutlineFile(path, SectionOutlineKind::Polyline, records, report)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(report.Error));
        return -1.0;
    }
    // The clock stops before the checks and before the records are handed over, so only gathering
    // and writing are measured. A wrong item count is printed but does not fail the run.
    const double s = SecondsSince(t0);
    if (report.ItemsWritten != kItems || !messages.isEmpty())
        std::fprintf(stderr, "export: %d items written (expected %d)\n", report.ItemsWritten, kItems);
    if (kept)
        *kept = std::move(records);
    return s;
}

// Theirs: the same numbers, already mapped, through fprintf.
double PrintfSeconds(const std::vector<SectionExportItem>& records, const QString& path)
{
    const auto t0 = Clock::now();
    // Binary mode keeps the explicit \r\n as written. Text mode on Windows would turn it into
    // \r\r\n and the byte comparison would fail.
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return -1.0;
    std::fprintf(out, "SectionLine_2.0\r\n%d\r\n", int(records.size()));
    for (const SectionExportItem& r : records) {
        // The temporaries made by toUtf8 live until the end of the full expression, so the
        // pointers stay valid throughout the fprintf call.
        std::fprintf(out, "%s,%d,%s,%d,%s,%s\r\n", r.Name.toUtf8().constData(), int(r.Vertices.size()),
                     r.GroupName.toUtf8().constData(), r.Colour, r.ParentViewName.toUtf8().constData(),
                     r.ViewName.toUtf8().constData());
        for (const SectionOutlineVertex& v : r.Vertices)
            std::fprintf(out, "%lf,%lf,%lf\r\n", v.X, v.Y, v.Value);
    }
    // fclose writes out what is still buffered, so it belongs inside the timing, and a late write
    // error shows up here as -1.
    const bool ok = std::fclose(out) == 0;
    return ok ? SecondsSince(t0) : -1.0;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double WriteVsPrintf(const QString& folder)
{
    Fixture& f = PageFixture();
    // Kept in the fixture so that ReadVsScanf can read this file instead of exporting again.
    f.path = folder + QStringLiteral("/outlines.sline");
    const QString peerPath = folder + QStringLiteral("/outlines_printf.sline");
    std::vector<SectionExportItem> records;
    double ours = 1e300, theirs = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        // Only the first run keeps its records. PrintfSeconds needs them right after it, and they
        // serve the later runs too, so the peer never pays for the mapping.
        const double s = ExportSeconds(f, f.path, run == 0 ? &records : nullptr);
        if (s < 0)
            return -1.0;
        ours = std::min(ours, s);
        const double p = PrintfSeconds(records, peerPath);
        if (p < 0)
            return -1.0;
        theirs = std::min(theirs, p);
    }
    // Compared byte for byte, outside both timings. A difference is reported on stderr and leaves
    // the ratio as it is.
    if (ReadAll(f.path) != ReadAll(peerPath))
        std::fprintf(stderr, "write: the file differs from fprintf's\n");
    QFile::remove(peerPath);
    std::printf("(a) export %.3f s (gather and write %zu vertices), fprintf %.3f s\n", ours,
                std::size_t(kItems) * kVertices, theirs);
    std::fflush(stdout);
    // Below 1 means the export was faster than fprintf, even though it also maps the vertices.
    return ours / theirs;
}

// Theirs: fscanf over the file, each item's vertices into a vector.
double ScanfSeconds(const QString& path, std::size_t& vertices)
{
    const auto t0 = Clock::now();
    std::FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in)
        return -1.0;
    // The field widths 63 and 255 in the scans leave one byte in each buffer for the terminating
    // null.
    char tag[64], name[256], group[256], parent[256], view[256];
    int count = 0;
    vertices = 0;
    std::vector<std::vector<SectionOutlineVertex>> items;
    if (std::fscanf(in, "%63s %d", tag, &count) == 2) {
        for (int i = 0; i < count; ++i) {
            int n = 0, colour = 0;
            // The leading space skips the line end left by the previous item. The bracket sets
            // accept names with spaces, such as "Section Polyline_1", but need every field to be
            // non-empty and the first five free of commas.
            if (std::fscanf(in, " %255[^,],%d,%255[^,],%d,%255[^,],%255[^\r\n]", name, &n, group, &colour, parent,
                            view) != 6)
                break;
            std::vector<SectionOutlineVertex> v;
            SectionOutlineVertex p;
            // The count is tested first, so after n vertices no further scan eats into the next
            // item's header. %lf skips the line ends between vertices by itself.
            for (int k = 0; k < n && std::fscanf(in, "%lf,%lf,%lf", &p.X, &p.Y, &p.Value) == 3; ++k)
                v.push_back(p);
            vertices += v.size();
            items.push_back(std::move(v));
        }
    }
    std::fclose(in);
    // The elapsed time is computed before the vectors are destroyed, so freeing them is not
    // counted.
    return SecondsSince(t0);
}

double ReadVsScanf(const QString& folder)
{
    Fixture& f = PageFixture();
    // True when this part runs without the write part before it. The export then only supplies the
    // input, and its time is dropped.
    if (f.path.isEmpty()) {
        f.path = folder + QStringLiteral("/outlines.sline");
        if (ExportSeconds(f, f.path, nullptr) < 0)
            return -1.0;
    }
    double ours = 1e300, theirs = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        const SectionOutlineReadResult r = ReadSectionOutlineFile(f.path, SectionOutlineKind::Polyline);
        // Read while the result is still alive, so freeing the bodies is left out here as it is
        // for fscanf.
        ours = std::min(ours, SecondsSince(t0));
        std::size_t sections = 0, vertices = 0;
        for (const SectionOutlineBody& b : r.Bodies)
            for (const SectionOutlineSection& s : b.Sections) {
                ++sections;
                vertices += s.Vertices.size();
            }
        if (r.Status != SectionOutlineReadStatus::Ok || sections != std::size_t(kItems))
            std::fprintf(stderr, "read: %zu sections, %zu vertices: %s\n", sections, vertices,
                         qPrintable(r.Message));
        std::size_t scanned = 0;
        const double p = ScanfSeconds(f.path, scanned);
        if (p < 0)
            return -1.0;
        theirs = std::min(theirs, p);
        if (scanned != vertices)
            std::fprintf(stderr, "read: fscanf %zu vertices, ours %zu\n", scanned, vertices);
    }
    QFile::remove(f.path);
    std::printf("(b) read into bodies %.3f s, fscanf %.3f s\n", ours, theirs);
    std::fflush(stdout);
    return ours / theirs;
}

} // namespace

int main(int argc, char** argv)
{
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "sline_write_vs_printf", 2, WriteVsPrintf},
        {'b', "sline_read_vs_scanf", 2, ReadVsScanf},
    });
}
