// Parts (b) and (c) of the map items benchmark: the line path and posting
// builders over a database the benchmark writes, against reading the same
// columns through the engine. Each timed run opens the database afresh, so
// both sides read its values from the file.
#include "bench/bench_survey_db.h"
#include "bench/map_items_bench.h"

#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace itemsbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

// Writes `lines` east-west lines of `points` readings 5 m apart, 100 m
// between lines, with X, Y and a field value of one decimal.
bool WriteSurvey(const QString& path, int lines, int points)
{
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "", columns, QStringLiteral("Mag")))
        return false;
    const int x = columns.x;
    const int y = columns.y;
    const int mag = columns.value;
    const size_t count = static_cast<size_t>(points);
    std::vector<double> xs(count), ys(count), values(count);
    db.BeginBulkChange();
    for (int l = 0; l < lines; ++l) {
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (int i = 0; i < points; ++i) {
            xs[size_t(i)] = 500000.0 + 5.0 * i + std::sin(i * 0.01);
            ys[size_t(i)] = 3000000.0 + 100.0 * l + std::cos(i * 0.013);
            values[size_t(i)] = std::round((50000.0 + 30.0 * std::sin(i * 0.002 + l)) * 10.0) / 10.0;
        }
        line->GetChannel(x)->SetChannelData(xs.data(), points);
        line->GetChannel(y)->SetChannelData(ys.data(), points);
        line->GetChannel(mag)->SetChannelData(values.data(), points);
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    return BenchSaveSurveyDb(db, path, "");
}

// The peer: every selected line's X and Y (and `extra`, when not -1)
// columns read whole through the engine.
double ReadColumns(ZrDataBase& db, int extra)
{
    const int x = db.GetXIndex();
    const int y = db.GetYIndex();
    std::vector<double> xs, ys, vs;
    double sum = 0.0;
    for (int e = 0; e < db.GetLineCount(); ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        const int n = line->GetChannel(x)->GetChannelPointCount();
        xs.resize(size_t(n));
        ys.resize(size_t(n));
        line->GetChannel(x)->GetChannelData(xs.data(), n);
        line->GetChannel(y)->GetChannelData(ys.data(), n);
        sum += xs[0] + ys[size_t(n) - 1];
        if (extra >= 0) {
            vs.resize(size_t(n));
            line->GetChannel(extra)->GetChannelData(vs.data(), n);
            sum += vs[0];
        }
    }
    return sum;
}

// Best of `runs` for both sides, each on a freshly opened database; ours
// over the peer's, -1 when a side failed.
double Compare(const QString& path, const char* part, int runs, const std::function<bool(ZrDataBase&)>& ours,
               int extraColumn)
{
    double best = 1e300;
    double bestPeer = 1e300;
    for (int r = 0; r < runs; ++r) {
        {
            ZrDataBase db;
            if (!db.ReadFile(path))
                return -1.0;
            const auto t0 = Clock::now();
            volatile double sink = ReadColumns(db, extraColumn);
            (void)sink;
            bestPeer = std::min(bestPeer, SecondsSince(t0));
        }
        {
            ZrDataBase db;
            if (!db.ReadFile(path))
                return -1.0;
            const auto t0 = Clock::now();
            if (!ours(db)) {
                std::fprintf(stderr, "%s: the build failed\n", part);
                return -1.0;
            }
            best = std::min(best, SecondsSince(t0));
        }
        zr::model::CBaseGroup::WaitForClearing();
    }
    std::printf("%s: build %.3f s, column read %.3f s\n", part, best, bestPeer);
    return best / bestPeer;
}

} // namespace

double LinePathVsRead(const QString& folder)
{
    const QString path = folder + QStringLiteral("/linepath_bench.zdb");
    const auto t0 = Clock::now();
    if (!WriteSurvey(path, 500, 20000))
        return -1.0;
    std::printf("(b) database of 500 lines x 20,000 points written in %.1f s\n", SecondsSince(t0));
    zr::items::LinePathParam param;
    param.Resolution = 0.0;
    return Compare(path, "(b) line paths", 3,
                   [&param](ZrDataBase& db) {
                       zr::items::CLinePathPlot layer;
                       layer.SetPathParam(param);
                       const bool built = layer.BuildLinePathPlot(db);
                       return built && layer.GetCurveCount() == 500;
                   },
                   -1);
}

double PostingVsRead(const QString& folder)
{
    const QString path = folder + QStringLiteral("/posting_bench.zdb");
    const auto t0 = Clock::now();
    if (!WriteSurvey(path, 200, 5000))
        return -1.0;
    std::printf("(c) database of 200 lines x 5,000 points written in %.1f s\n", SecondsSince(t0));
    return Compare(path, "(c) posting", 3,
                   [](ZrDataBase& db) {
                       zr::items::CPosting layer;
                       zr::items::PostingParam param;
                       param.LabelChannel = db.GetChannelIndex(QStringLiteral("Mag"));
                       param.DecimalPlaces = 1;
                       layer.SetPostingParam(param);
                       const bool built = layer.BuildPosting(db);
                       return built && layer.GetAnnoteCount() == 1000000;
                   },
                   2);
}

} // namespace itemsbench
