// Drill holes in 3-D maps, three figures:
//  (a) 10^4 holes of 50 survey stations each desurveyed from their collar
//      and survey tables, with 2 x 10^5 lithology intervals and 2 x 10^5
//      assay intervals of three elements placed on the traces (the layers'
//      data; the tubes made from it when the layers are first drawn are
//      timed apart and reported on stderr), over reading the same columns
//      of the same tables through the database's bulk reads, both sides
//      from freshly opened tables;
//  (b) a frame of a 3-D view holding drill holes, over a bare GL widget
//      drawing the same triangles (bench/drillhole_bench_frame.h);
//  (c) the 3-D position of 10^6 samples extracted into three new columns of
//      a saved sample table, over writing three columns of 10^6 values into
//      the same table.
// Each figure is the best of 3 runs in this process, ours and the floor's
// taken in turns. Parts named on the command line ("c") run alone. The last
// line is the summary the tooling reads. (b) needs a display with OpenGL
// (Xvfb).
//
// Last line: drillholes_vs_read=D drill_frame_vs_floor=F extract_vs_write=X
#include "bench/map_view_bench.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillTraceExtract.h"

#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"

#include "bench/drillhole_bench_frame.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "database/tools/frame/ZrToolFrame.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace drillbench {

namespace {

using namespace zr::scene3d::drillholes;

constexpr int kHoles = 10000;
constexpr int kStations = 50;
constexpr int kIntervalsPerHole = 20; // 2 x 10^5 of each kind
constexpr int kSamples = 1000000;
constexpr int kSampleLines = 100;

double Seconds(const std::function<bool()>& run, bool& ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (!run())
        ok = false;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

QString HoleId(int h) { return QStringLiteral("DH-%1").arg(h, 5, 10, QLatin1Char('0')); }

// A table of the given columns (leading '$': text) whose lines are filled
// by `fill(line, column index, channel)`.
std::unique_ptr<ZrDataBase> MakeTable(const QStringList& columns, const std::vector<int>& lineRows,
                                      const std::function<void(int, int, ZrChannel*)>& fill)
{
    auto db = std::make_unique<ZrDataBase>();
    ZrBulkChange bulk(*db);
    for (const QString& c : columns) {
        const bool text = c.startsWith(QLatin1Char('$'));
        db->AddChannel(text ? c.mid(1) : c, text ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC);
    }
    for (std::size_t l = 0; l < lineRows.size(); ++l) {
        const int index = db->AddLine(lineRows[l], QStringLiteral("Line"), QString::number(10 * (l + 1)));
        for (int c = 0; c < int(columns.size()); ++c)
            fill(int(l), c, db->GetLine(index)->GetChannel(c));
    }
    db->SetIndex(0);
    return db;
}

// Holes on a 100 x 100 grid 50 m apart, collared 300 to 400 m high, 400 to
// 600 m deep, each turning a little with depth.
struct Tables {
    std::unique_ptr<ZrDataBase> collar, survey, lithology, assay;
};

Tables MakeTables()
{
    std::mt19937 rng(7);
    auto uniform = [&rng](double lo, double hi) { return lo + (hi - lo) * (double(rng()) / 4294967296.0); };
    std::vector<double> td(kHoles);
    for (double& d : td)
        d = std::round(uniform(400, 600));
    Tables t;
    t.collar = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"),
                          QStringLiteral("Elevation"), QStringLiteral("Depth")},
                         {kHoles}, [&](int, int c, ZrChannel* ch) {
                             if (c == 0) {
                                 std::vector<QString> ids(kHoles);
                                 for (int h = 0; h < kHoles; ++h)
                                     ids[std::size_t(h)] = HoleId(h);
                                 ch->SetChannelTexts(ids);
                                 return;
                             }
                             std::vector<double> v(kHoles);
                             for (int h = 0; h < kHoles; ++h)
                                 v[std::size_t(h)] = c == 1   ? 500000.0 + 50.0 * (h % 100)
                                                     : c == 2 ? 3500000.0 + 50.0 * (h / 100)
                                                     : c == 3 ? uniform(300, 400)
                                                              : td[std::size_t(h)];
                             ch->SetChannelData(v.data(), kHoles);
                         });
    // Stations every 10 m, on 10 lines of 1000 holes.
    const int perLine = kHoles / 10;
    t.survey = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("To"), QStringLiteral("Azimuth"),
                          QStringLiteral("Dip")},
                         std::vector<int>(10, perLine * kStations), [&](int l, int c, ZrChannel* ch) {
                             const int n = perLine * kStations;
                             if (c == 0) {
                                 std::vector<QString> ids(static_cast<std::size_t>(n));
                                 for (int i = 0; i < n; ++i)
                                     ids[std::size_t(i)] = HoleId(l * perLine + i / kStations);
                                 ch->SetChannelTexts(ids);
                                 return;
                             }
                             std::vector<double> v(static_cast<std::size_t>(n));
                             for (int i = 0; i < n; ++i) {
                                 const int s = i % kStations;
                                 v[std::size_t(i)] = c == 1   ? s * 10.0
                                                     : c == 2 ? 20.0 + 0.3 * s + uniform(-0.5, 0.5)
                                                              : -75.0 + 0.2 * s + uniform(-0.3, 0.3);
                             }
                             ch->SetChannelData(v.data(), n);
                         });
    // Intervals of equal length down each hole, 10 lines.
    const int rowsPerLine = perLine * kIntervalsPerHole;
    auto intervals = [&](const QStringList& columns, const std::function<double(int column)>& value) {
        return MakeTable(columns, std::vector<int>(10, rowsPerLine), [&](int l, int c, ZrChannel* ch) {
            std::vector<double> v(static_cast<std::size_t>(rowsPerLine));
            std::vector<QString> texts(static_cast<std::size_t>(rowsPerLine));
            for (int i = 0; i < rowsPerLine; ++i) {
                const int h = l * perLine + i / kIntervalsPerHole, k = i % kIntervalsPerHole;
                const double step = td[std::size_t(h)] / kIntervalsPerHole;
                if (c == 0)
                    texts[std::size_t(i)] = HoleId(h);
                else if (c == 1)
                    v[std::size_t(i)] = k * step;
                else if (c == 2)
                    v[std::size_t(i)] = (k + 1) * step;
                else
                    v[std::size_t(i)] = value(c);
            }
            if (ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC)
                ch->SetChannelData(v.data(), rowsPerLine);
            else if (c == 0)
                ch->SetChannelTexts(texts);
        });
    };
    const QStringList codes = {"GRV", "SST", "SHL", "AND", "GRN"};
    t.lithology = intervals({QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"),
                             QStringLiteral("$LithCode")},
                            [](int) { return 0.0; });
    for (int l = 0; l < t.lithology->GetLineCount(); ++l) {
        std::vector<QString> texts(static_cast<std::size_t>(rowsPerLine));
        for (int i = 0; i < rowsPerLine; ++i)
            texts[std::size_t(i)] = codes[int(rng() % 5u)];
        t.lithology->GetLine(l)->GetChannel(3)->SetChannelTexts(texts);
    }
    t.assay = intervals({QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"),
                         QStringLiteral("Cu"), QStringLiteral("Au"), QStringLiteral("Ag")},
                        [&](int c) { return std::exp(uniform(-4, 1)) * (c == 5 ? 10.0 : 1.0); });
    return t;
}

DrillHoleChannels Channels()
{
    const DrillHoleChannels ch = DrillHoleChannels::InTableOrder();
    return ch;
}

// The floor: every column the work reads, read whole per selected line.
std::size_t ReadColumns(ZrDataBase* db, const std::vector<int>& texts, const std::vector<int>& values)
{
    std::size_t got = 0;
    for (int l = 0; l < db->GetLineCount(); ++l) {
        if (!db->GetLineSelect(l))
            continue;
        ZrLine* line = db->GetLine(l);
        for (const int c : texts)
            got += line->GetChannel(c)->GetChannelTexts().size();
        for (const int c : values)
            got += line->GetChannel(c)->GetChannelValues().size();
    }
    return got;
}

// The four tables saved into `folder` and opened again, as a user's tables
// are opened: their columns are read from the files when first asked for.
bool SaveTables(const Tables& t, const QString& folder)
{
    return t.collar->SaveAsFile(folder + QStringLiteral("/collars.zdb"))
           && t.survey->SaveAsFile(folder + QStringLiteral("/surveys.zdb"))
           && t.lithology->SaveAsFile(folder + QStringLiteral("/lithology.zdb"))
           && t.assay->SaveAsFile(folder + QStringLiteral("/assays.zdb"));
}

Tables OpenTables(const QString& folder)
{
    Tables t;
    const auto open = [&folder](const char* name) {
        auto db = std::make_unique<ZrDataBase>();
        if (!db->ReadFile(folder + QLatin1Char('/') + QLatin1String(name)))
            db.reset();
        return db;
    };
    t.collar = open("collars.zdb");
    t.survey = open("surveys.zdb");
    t.lithology = open("lithology.zdb");
    t.assay = open("assays.zdb");
    return t;
}

double DrillholesVsRead(const QString& folder)
{
    // Both sides start from freshly opened tables, as the other
    // build-against-read figures do.
    if (!SaveTables(MakeTables(), folder)) {
        std::fprintf(stderr, "(a) the tables could not be saved in %s\n", folder.toLocal8Bit().constData());
        return -1;
    }
    Tables t;
    const auto reopen = [&] {
        t = OpenTables(folder);
        return t.collar && t.survey && t.lithology && t.assay;
    };
    const DrillHoleChannels ch = Channels();
    std::size_t placed = 0, vertices = 0, lithVertices = 0;
    double traceSeconds = 0, bestTraceSeconds = 1e300, lithSeconds = 0, bestLithSeconds = 0;
    // Ours is the time to the placed intervals: the tubes and the layers'
    // end are timed apart.
    double placeSeconds = 0, tubeSeconds = 0, bestTubeSeconds = 0;
    const auto ours = [&]() {
        std::vector<DrillHoleTrace> traces;
        const auto t0 = std::chrono::steady_clock::now();
        if (!ComputeDrillHoleTraces(t.collar.get(), t.survey.get(), ch, traces).ok || traces.size() != kHoles)
            return false;
        traceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        C3DDrillHoleLithology lith;
        lith.LithyID = 0;
        lith.LithyFrom = 1;
        lith.LithyTo = 2;
        lith.LithyGeoID = 3;
        for (const char* code : {"GRV", "SST", "SHL", "AND", "GRN"}) {
            DHLithyPattern p;
            p.VeinID = QString::fromLatin1(code);
            p.VeinVeinID = int(lith.Patterns.size());
            lith.Patterns.push_back(p);
        }
        lith.Traces = traces;
        C3DDrillHoleAssay assay;
        assay.AssayID = 0;
        assay.AssayFrom = 1;
        assay.AssayTo = 2;
        for (int e = 0; e < 3; ++e) {
            DHAssayElement element;
            element.ElementName = t.assay->GetChannelName(3 + e);
            element.ElementIndex = 3 + e;
            element.clrElement = 0x2040C0u << e;
            assay.Elements.push_back(element);
        }
        assay.Traces = std::move(traces);
        const auto t1 = std::chrono::steady_clock::now();
        if (!lith.CreateIntervals(t.lithology.get()))
            return false;
        lithSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        if (!assay.CreateIntervals(t.assay.get()))
            return false;
        placeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        placed = lith.Intervals.size() + assay.Intervals.size();
        if (placed != std::size_t(2) * kHoles * kIntervalsPerHole)
            return false; // every interval of the tables lies on its hole
        // The tubes are made when the layers are first drawn (or asked for
        // their arrays): timed apart, for the record.
        const auto t2 = std::chrono::steady_clock::now();
        lithVertices = lith.Geometry().VertexCount();
        vertices = lithVertices + assay.Geometry().VertexCount();
        tubeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
        return true;
    };
    const auto floor = [&]() {
        std::size_t n = ReadColumns(t.collar.get(), {0}, {1, 2, 3, 4});
        n += ReadColumns(t.survey.get(), {0}, {1, 2, 3});
        n += ReadColumns(t.lithology.get(), {0, 3}, {1, 2});
        n += ReadColumns(t.assay.get(), {0}, {1, 2, 3, 4, 5});
        return n > 0;
    };
    bool ok = true;
    double best = 1e300, bestFloor = 1e300;
    for (int i = 0; i < 3; ++i) {
        ok = reopen() && ok;
        bestFloor = std::min(bestFloor, Seconds(floor, ok));
        ok = reopen() && ok;
        Seconds(ours, ok);
        if (placeSeconds < best) {
            best = placeSeconds;
            bestTraceSeconds = traceSeconds;
            bestLithSeconds = lithSeconds;
            bestTubeSeconds = tubeSeconds;
        }
    }
    std::fprintf(stderr,
                 "(a) traces, lithology and assay intervals: %zu intervals placed; ours %.3f s (traces %.3f s, "
                 "lithology %.3f s, assays %.3f s), bulk reads %.3f s; then tubes of %zu vertices (lithology %zu) "
                 "in %.3f s\n",
                 placed, best, bestTraceSeconds, bestLithSeconds, best - bestTraceSeconds - bestLithSeconds,
                 bestFloor, vertices, lithVertices, bestTubeSeconds);
    if (!ok || bestFloor <= 0) {
        std::fprintf(stderr, "(a) failed\n");
        return -1;
    }
    return best / bestFloor;
}

double ExtractVsWrite(const QString& folder)
{
    const Tables t = MakeTables();
    std::vector<DrillHoleTrace> traces;
    if (!ComputeDrillHoleTraces(t.collar.get(), t.survey.get(), Channels(), traces).ok)
        return -1;
    // 10^6 samples of 2 m, 100 per hole, on 100 lines, saved as a user's
    // table is: the columns go to the table's journal.
    const int perLine = kSamples / kSampleLines;
    const int holesPerLine = kHoles / kSampleLines;
    const int perHole = kSamples / kHoles;
    std::unique_ptr<ZrDataBase> db =
        MakeTable({QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To")},
                  std::vector<int>(kSampleLines, perLine), [&](int l, int c, ZrChannel* ch) {
                      if (c == 0) {
                          std::vector<QString> ids(static_cast<std::size_t>(perLine));
                          for (int i = 0; i < perLine; ++i)
                              ids[std::size_t(i)] = HoleId(l * holesPerLine + i / perHole);
                          ch->SetChannelTexts(ids);
                          return;
                      }
                      std::vector<double> v(static_cast<std::size_t>(perLine));
                      for (int i = 0; i < perLine; ++i)
                          v[std::size_t(i)] = 2.0 * (i % perHole) + (c == 2 ? 2.0 : 0.0);
                      ch->SetChannelData(v.data(), perLine);
                  });
    const QString path = folder + QStringLiteral("/samples.zdb");
    if (!db->SaveAsFile(path)) {
        std::fprintf(stderr, "(c) cannot save %s\n", path.toLocal8Bit().constData());
        return -1;
    }
    db.reset();
    ZrDataBase samples;
    if (!samples.ReadFile(path))
        return -1;
    ReadColumns(&samples, {0}, {1, 2}); // the table is open and its columns read, as in the program

    int run = 0;
    std::int64_t placed = 0;
    // Each run fills three new columns, as the tool does.
    std::vector<int> columns;
    const auto newColumns = [&](const char* prefix) {
        ++run;
        columns.clear();
        for (const char* axis : {"X", "Y", "Z"})
            columns.push_back(samples.AddChannel(QStringLiteral("%1%2_%3").arg(QLatin1String(prefix),
                                                                               QLatin1String(axis))
                                                     .arg(run),
                                                 ZR_STYLE_NUMERIC));
    };
    // Ours as the program runs it: inside the tool run of the extraction
    // dialog (a checkpoint the run returns to when cancelled), which lets
    // the columns go through to the journal as they are made. `inRun` false
    // calls the extraction bare, for the record.
    const auto extract = [&](bool inRun) {
        DrillTraceExtractInput in;
        in.sampleID = 0;
        in.sampleFrom = 1;
        in.sampleTo = 2;
        in.location = DrillSampleLocation::Centre;
        in.xChannel = columns[0];
        in.yChannel = columns[1];
        in.zChannel = columns[2];
        std::optional<zrtool::ZrToolRun> run;
        if (inRun)
            run.emplace(samples);
        const DrillTraceExtractResult r = ExtractDrillTraceCoordinates(&samples, traces, in);
        if (run && r.status == DrillExtractStatus::Done)
            run->Commit();
        else if (run)
            run->Cancel();
        samples.ReplaceChannelBlockData();
        placed = r.placed;
        return r.status == DrillExtractStatus::Done && r.placed == kSamples;
    };
    const auto ours = [&]() { return extract(true); };
    // The floor: the same three columns' worth of values written whole.
    std::vector<double> values(static_cast<std::size_t>(perLine));
    for (int i = 0; i < perLine; ++i)
        values[std::size_t(i)] = 500000.0 + i * 0.37;
    const auto floor = [&]() {
        {
            ZrBulkChange bulk(samples);
            for (int l = 0; l < samples.GetLineCount(); ++l)
                for (const int c : columns)
                    if (!samples.GetLine(l)->GetChannel(c)->SetChannelData(values.data(), perLine))
                        return false;
        }
        samples.ReplaceChannelBlockData();
        return true;
    };
    bool ok = true;
    double best = 1e300, bestFloor = 1e300;
    for (int i = 0; i < 3; ++i) {
        newColumns("F");
        bestFloor = std::min(bestFloor, Seconds(floor, ok));
        newColumns("");
        best = std::min(best, Seconds(ours, ok));
    }
    newColumns("B");
    const double bare = Seconds([&]() { return extract(false); }, ok);
    std::fprintf(stderr, "(c) %lld samples placed: ours %.3f s (%.3f s called outside a tool run), writing three "
                 "columns %.3f s\n",
                 static_cast<long long>(placed), best, bare, bestFloor);
    if (!ok || bestFloor <= 0) {
        std::fprintf(stderr, "(c) failed\n");
        return -1;
    }
    return best / bestFloor;
}

double FrameVsFloor(const QString&) { return DrillFrameVsFloor(2000); }

} // namespace

} // namespace drillbench

int main(int argc, char** argv)
{
    // One share group and the program's surface format (4 samples), set
    // before the application exists as the program's main does.
    zr::scene3d::Install3DSurfaceFormat(QString());
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "drillholes_vs_read", 2, drillbench::DrillholesVsRead},
        {'b', "drill_frame_vs_floor", 2, drillbench::FrameVsFloor},
        {'c', "extract_vs_write", 2, drillbench::ExtractVsWrite},
    });
}
