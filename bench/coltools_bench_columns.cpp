// Copy Column, Decimate (factor 2), Unit Conversion (rate 0.3048) and Decimal
// Places (2, "Rounding") over 100 lines of 10^5 points, each as a whole tool
// run (checkpoint, new column, work, end of the run), against the engine's
// own floor in the same run: a new column, then on every line
// GetChannelValues, the same arithmetic in a plain loop and SetChannelData.
#include "bench/coltools_bench_parts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {

using ColBenchClock = std::chrono::steady_clock;

// A failed run gives -1, which no real duration can be, so callers only test for a negative
// result.
double ColBenchSeconds(const std::function<bool()>& work)
{
    const auto t0 = ColBenchClock::now();
    if (!work())
        return -1.0;
    return std::chrono::duration<double>(ColBenchClock::now() - t0).count();
}

// The floor: a new column, then per line read, compute, write.
bool ColBenchFloor(ZrDataBase& db, const QString& name, const std::function<void(std::vector<double>&)>& compute)
{
    const int out = db.AddChannel(name, ZR_STYLE_NUMERIC, 1);
    if (out < 0)
        return false;
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        // The values come out as a vector of their own, which `compute` changes in place before it
        // is written to the new column.
        std::vector<double> v = line->GetChannel(0)->GetChannelValues();
        compute(v);
        line->GetChannel(out)->SetChannelData(v.data(), static_cast<int>(v.size()));
    }
    return true;
}

} // namespace

// Runs every tool and its floor on one shared database, which gains two columns per repeat. The
// result is -1 as soon as the save, a tool, a floor or a comparison fails, and the summary line
// then prints it as unmeasured.
double ColumnsVsBulk()
{
    const int lines = 100;
    const int points = ColToolsBenchSmall() ? 10000 : 100000;
    const QString path = QDir(ColToolsBenchFolder()).filePath(QStringLiteral("columns.zdb"));
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->SetCreateDateTime();
    db->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    // The fixed seed gives the same columns on each run, so timings of different runs compare.
    std::mt19937_64 random(19);
    std::normal_distribution<double> field(50000.0, 300.0);
    std::vector<double> values(static_cast<size_t>(points));
    for (int l = 0; l < lines; ++l) {
        const int index = db->AddLine(points, QStringLiteral("Line"), QString::number(1000 + l));
        // About one value in 50 is null, so the null tests in the tools and floors have work to
        // do.
        for (double& v : values)
            v = random() % 50 == 0 ? ZR_NULL_VALUE : field(random);
        db->GetLine(index)->GetChannel(0)->SetChannelData(values.data(), points);
        db->SelectLine(index, true);
    }
    db->SetIndex(0);
    if (!db->SaveFile())
        return -1.0;

    // `ours` creates the output column under the given name and runs the tool; `floor` is only the
    // arithmetic, since ColBenchFloor does the reading and writing.
    struct Tool {
        const char* name;
        std::function<bool(ZrDataBase&, const QString&)> ours;
        std::function<void(std::vector<double>&)> floor;
    };
    const double scale = 100.0;
    const Tool tools[] = {
        {"copy",
         [](ZrDataBase& d, const QString& n) { return DatabaseProcessor(&d).CopyChannel(0, n, -1, 1, 0, 0) == 1; },
         [](std::vector<double>&) {}},
        {"decimate",
         [](ZrDataBase& d, const QString& n) {
             const int out = d.AddChannel(n, ZR_STYLE_NUMERIC, 1);
             d.SetChannelIncrement(out, 2);
             return DatabaseProcessor(&d).DecimateChannel(0, out) == 1;
         },
         [](std::vector<double>& v) {
             // Rows 0, 2, 4 keep their values and rows 1, 3, 5 become null; the column keeps its
             // full length for the comparison below.
             for (size_t j = 1; j < v.size(); j += 2)
                 v[j] = ZR_NULL_VALUE;
         }},
        {"units",
         [](ZrDataBase& d, const QString& n) {
             const int out = d.AddChannel(n, ZR_STYLE_NUMERIC, 1);
             return DatabaseProcessor(&d).ConvertUnits({0}, {out}, 0.3048, false) == 1;
         },
         [](std::vector<double>& v) {
             // Nulls are skipped because a scaled null would turn into an ordinary number.
             for (double& x : v)
                 if (x != ZR_NULL_VALUE)
                     x *= 0.3048;
         }},
        {"decimals",
         [](ZrDataBase& d, const QString& n) {
             const int out = d.AddChannel(n, ZR_STYLE_NUMERIC, 1);
             return DatabaseProcessor(&d).SetDecimalPlaces(0, out, 2, 0, ZR_FMT_NORMAL) == 1;
         },
         [scale](std::vector<double>& v) {
             for (double& x : v)
                 if (x != ZR_NULL_VALUE) {
                     // Rounds halves away from zero by working on the magnitude and putting the
                     // sign back: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 becomes
                     // -0.13. The order of operations matters, as the result is compared exactly.
                     const double r = std::floor(std::fabs(x * scale) + 0.5);
                     x = (x < 0 ? -r : r) / scale;
                 }
         }},
    };
    double oursTotal = 0, floorTotal = 0;
    int run = 0;
    for (const Tool& tool : tools) {
        double ours = 1e300, floor = 1e300;
        for (int repeat = 0; repeat < 2; ++repeat) {
            const QString oursName = QStringLiteral("Ours%1").arg(run);
            // The counter moves on only here, so both names of a pair share a number (Ours0,
            // Floor0), and it runs on across tools so that no column name repeats.
            const QString floorName = QStringLiteral("Floor%1").arg(run++);
            const double o = ColBenchSeconds([&] {
                // Constructed inside the timed function, so its setup, the commit and its
                // destructor all count towards our time.
                zrtool::ZrToolRun toolRun(*db);
                if (!tool.ours(*db, oursName))
                    return false;
                toolRun.Commit();
                return true;
            });
            const double f = ColBenchSeconds([&] { return ColBenchFloor(*db, floorName, tool.floor); });
            if (o < 0 || f < 0)
                return -1.0;
            // Same values as the floor's column, bit for bit.
            const int a = db->GetChannelIndex(oursName), b = db->GetChannelIndex(floorName);
            for (int l = 0; l < lines; l += 37) {
                std::vector<double> x = db->GetLine(l)->GetChannel(a)->GetChannelValues();
                std::vector<double> y = db->GetLine(l)->GetChannel(b)->GetChannelValues();
                // Padding both to full length makes a column that stops early equal to one with
                // trailing nulls.
                x.resize(static_cast<size_t>(points), ZR_NULL_VALUE);
                y.resize(static_cast<size_t>(points), ZR_NULL_VALUE);
                if (x != y) {
                    std::fprintf(stderr, "columns: %s differs from the floor on line %d\n", tool.name, l);
                    return -1.0;
                }
            }
            // The better of the two repeats counts, taken separately for each side, which damps
            // disturbance from other processes.
            ours = std::min(ours, o);
            floor = std::min(floor, f);
        }
        std::printf("columns %-8s ours %.3f s, floor %.3f s, ratio %.2f\n", tool.name, ours, floor, ours / floor);
        std::fflush(stdout);
        // Summing before dividing weights tools by their time: 0.2 s and 0.6 s against floors of
        // 0.1 s and 0.4 s give 1.6, not 1.75, the mean of the two ratios.
        oursTotal += ours;
        floorTotal += floor;
    }
    // The database goes first, so that nothing it may hold open stands in the way of removing the
    // file.
    db.reset();
    QFile::remove(path);
    return floorTotal > 0 ? oursTotal / floorTotal : -1.0;
}
