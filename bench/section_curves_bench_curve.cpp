// Part (a) of the section curve benchmark: one line of 20,000 soundings x
// 30 array elements written through the line database, built into a curve
// map (CSectionLine::CreateFromDatabase on a section page, array mode,
// logarithmic vertical axis with the decade mesh) against reading the X, Y
// and 30 element columns whole. Both sides start from a freshly opened
// database.
#include "bench/bench_bulk_read.h"
#include "bench/section_curves_bench.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionLine.h"

namespace sectioncurvesbench {

namespace {

using CurveClock = std::chrono::steady_clock;

// The database writer, the bulk read and the check of the built curves all use this count, so
// changing it keeps them in step, but CurveValue holds the line's middle as a literal of its own.
constexpr int kCurveSoundings = 20000;
constexpr int kCurveElements = 30;
constexpr double kCurveSpacing = 5.0;  // metres between soundings
constexpr int kCurveRuns = 5;

// The steady clock never steps back, so a change of the system time cannot give a negative
// duration, which the callers would take for a failed run.
double CurveSecondsSince(CurveClock::time_point t0)
{
    return std::chrono::duration<double>(CurveClock::now() - t0).count();
}

// Apparent resistivity of element k at distance x: rising with the element
// (depth), with a conductor in the middle of the line.
double CurveValue(int k, double x)
{
    // The 20,000 soundings at 5 m cover 0 to 99,995 m, so 50,000 is the middle of the line; it has
    // to move if the count or the spacing changes.
    const double dx = (x - 50000.0) / 4000.0;
    // Element 0 falls from about 20.5 at the ends to 4.5 over the conductor, element 29 from about
    // 890.5 to 178.5. Every value stays above zero, which the logarithmic axis needs.
    return (20.0 + 30.0 * k) * (1.0 - 0.8 * std::exp(-dx * dx)) + 0.5;
}

// Channel numbers handed out while the database is written. The read and the build use them again
// on the reopened file, so one instance has to serve all three; -1 means not yet assigned.
struct CurveColumns {
    int x = -1;
    int y = -1;
    std::vector<int> value;
};

bool WriteCurveDatabase(const QString& path, CurveColumns& c)
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    c.x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    c.y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.AddArrayChannel(QStringLiteral("Res"), kCurveElements, 0, c.value, true);
    ZrLine* line = db.GetLine(db.AddLine(kCurveSoundings, QStringLiteral("Line"), QStringLiteral("1")));
    std::vector<double> x(kCurveSoundings), y(kCurveSoundings), v(kCurveSoundings);
    for (int i = 0; i < kCurveSoundings; ++i) {
        // The stored X carries an offset of 500,000, while CurveValue is given the distance from
        // the start of the line, without that offset.
        x[i] = 500000.0 + i * kCurveSpacing;
        y[i] = 4200000.0 + 0.1 * i;
    }
    line->GetChannel(c.x)->SetChannelData(x.data(), kCurveSoundings);
    line->GetChannel(c.y)->SetChannelData(y.data(), kCurveSoundings);
    for (int k = 0; k < kCurveElements; ++k) {
        for (int i = 0; i < kCurveSoundings; ++i)
            v[i] = CurveValue(k, i * kCurveSpacing);
        line->GetChannel(c.value[std::size_t(k)])->SetChannelData(v.data(), kCurveSoundings);
    }
    return db.SaveFile();
}

// Ten colours from blue to red.
bool WriteCurveTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("red green blue\n");
    // The rows run from "0 64 255" at i = 0 to "252 64 3" at i = 9, so each component stays within
    // 0 to 255.
    for (int i = 0; i < 10; ++i)
        file.write(QString::asprintf("%d 64 %d\n", i * 28, 255 - i * 28).toLatin1());
    return true;
}

// A curve-map layer on `page` plotting the array, laid out on an A3 page area.
zr::section::CSectionLine* AddCurveLayer(zr::model::ZrSecBasemap& page, const CurveColumns& c, const QString& table)
{
    auto made = std::make_unique<zr::section::CSectionLine>();
    zr::section::SectionLineParam& p = made->Param;
    p.Line = 0;
    p.XChannel = c.x;
    p.YChannel = c.y;
    p.YConstant = ZR_NULL_VALUE;
    p.Radio = 1;
    p.Array = QStringLiteral("Res");
    p.ArrayColorTbl = table;
    p.YLog = 1;
    p.YLogBase = 10.0;
    p.XLogBase = 10.0;
    p.SecLineType = -1;
    p.SecLineWidth = 0.02;
    p.ReferGrid = 1;
    p.GridColor = 0xFFFF14;
    p.GridWidth = 0.01;
    p.XReferGridSize = 6.25;
    p.YReferGridSize = 6.25;
    p.Legend = 1;
    // The channels are listed in element order, 0 to 29, the order in which the values were
    // written.
    made->ArrayChannels.assign(c.value.begin(), c.value.end());
    made->FirstBuild = 1;
    made->LayoutRect = zr::model::D2DBox(1.0, 41.0, 1.0, 28.0);
    // The page takes ownership of the layer, so the returned pointer is valid only as long as the
    // page lives. The cast holds because the group handed over is the CSectionLine made above.
    return static_cast<zr::section::CSectionLine*>(
        page.AddGroup(QStringLiteral("Res_L1"), std::move(made), QStringLiteral("Res_L1"), 1, false));
}

} // namespace

// Writes the files once, outside both timings, then times the read and the build on the same
// database and returns their ratio.
double CurveMapVsRead(const QString& folder)
{
    CurveColumns c;
    const QString path = folder + QStringLiteral("/curves.zdb");
    const QString table = folder + QStringLiteral("/curves.tbl");
    if (!WriteCurveDatabase(path, c) || !WriteCurveTemplate(table)) {
        std::fprintf(stderr, "(a): the line database or the colour template could not be written\n");
        return -1.0;
    }
    const double read = BenchMedianOfRuns(kCurveRuns, [&]() -> double {
        // X, Y and the 30 elements make 32 columns, the same ones the layer is given.
        std::vector<int> all{c.x, c.y};
        all.insert(all.end(), c.value.begin(), c.value.end());
        return BenchBulkReadSeconds(path, all, kCurveSoundings);
    });
    const double build = BenchMedianOfRuns(kCurveRuns, [&]() -> double {
        ZrDataBase db;
        if (!db.ReadFile(path))
            return -1.0;
        auto page = std::make_unique<zr::model::ZrSecBasemap>();
        page->SetScale(1.0, 1.0);
        zr::section::CSectionLine* layer = AddCurveLayer(*page, c, table);
        // The clock starts after the file is opened and the layer is set up, so only
        // CreateFromDatabase is measured.
        const auto t0 = CurveClock::now();
        if (!layer->CreateFromDatabase(&db)) {
            std::fprintf(stderr, "(a) build: the line was not found\n");
            return -1.0;
        }
        // Taken before the checks and the teardown, so neither counts towards the build.
        const double s = CurveSecondsSince(t0);
        const zr::model::D2Polyline* part = layer->GetCurveCount() > 0 ? layer->GetCurve(0)->GetPart(0) : nullptr;
        if (layer->GetCurveCount() != kCurveElements || !part || part->GetCount() != kCurveSoundings)
            std::printf("(a) build: %d curves of %d vertices (expected %d of %d)\n", layer->GetCurveCount(),
                        part ? part->GetCount() : 0, kCurveElements, kCurveSoundings);
        // The page goes first, as it owns the layer, and then any clearing this sets off is waited
        // for, so that it cannot overlap the next run's timing.
        page.reset();
        zr::model::CBaseGroup::WaitForClearing();
        return s;
    });
    // A read of zero is refused as well because it is the divisor below. A build of 30 ms over a
    // read of 10 ms gives 3.0.
    if (read <= 0.0 || build < 0.0)
        return -1.0;
    std::printf("(a) curve map build: %.1f ms; bulk read of the columns: %.1f ms\n", build * 1e3, read * 1e3);
    return build / read;
}

} // namespace sectioncurvesbench
