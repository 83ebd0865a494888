// Part (c) of the profile and symbol-map benchmark: the array profile-curve
// layer built over 200 lines x 5,000 points with a 20-element array (2 x
// 10^7 values), against the engine's bulk read of the 22 columns it uses
// (X, Y and the elements). Each timed run opens the database afresh, so both
// sides read the values from the file.
#include "bench/bench_survey_db.h"
#include "bench/map_symbol_plots_bench.h"
#include "bench/map_view_bench.h"

#include "map/items/CSoundingProfilePlot.h"
#include "map/model/CBaseGroup.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace symbolbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

constexpr int kArrayLines = 200;
constexpr int kArrayPoints = 5000;
constexpr int kArrayElements = 20;

// East-west lines of readings 5 m apart, 100 m between lines, and an array
// "Sensor" whose elements vary along the line and from one to the next.
bool WriteArraySurvey(const QString& path, std::vector<int>& elements)
{
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "(c) ", columns))
        return false;
    const int x = columns.x;
    const int y = columns.y;
    elements.clear();
    for (int k = 0; k < kArrayElements; ++k) {
        const int c = db.AddChannel(QStringLiteral("Sensor[%1]").arg(k + 1), ZR_STYLE_NUMERIC);
        db.SetChannelArrayLabel(c, QStringLiteral("Sensor"));
        elements.push_back(c);
    }
    const size_t n = kArrayPoints;
    std::vector<double> xs(n), ys(n), vs(n);
    db.BeginBulkChange();
    for (int l = 0; l < kArrayLines; ++l) {
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (size_t i = 0; i < n; ++i) {
            xs[i] = 500000.0 + 5.0 * double(i) + std::sin(double(i) * 0.01);
            ys[i] = 3000000.0 + 100.0 * l + std::cos(double(i) * 0.013);
        }
        line->GetChannel(x)->SetChannelData(xs.data(), kArrayPoints);
        line->GetChannel(y)->SetChannelData(ys.data(), kArrayPoints);
        for (int k = 0; k < kArrayElements; ++k) {
            for (size_t i = 0; i < n; ++i)
                vs[i] = std::round((100.0 + 20.0 * std::sin(double(i) * 0.002 + l + 0.1 * k)) * 100.0) / 100.0;
            line->GetChannel(elements[size_t(k)])->SetChannelData(vs.data(), kArrayPoints);
        }
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    return BenchSaveSurveyDb(db, path, "(c) ");
}

// The peer: X, Y and every element of every selected line read whole.
double ReadArrayColumns(ZrDataBase& db, const std::vector<int>& elements)
{
    std::vector<int> columns{db.GetXIndex(), db.GetYIndex()};
    columns.insert(columns.end(), elements.begin(), elements.end());
    std::vector<double> values;
    double sum = 0.0;
    for (int e = 0; e < db.GetLineCount(); ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        for (int c : columns) {
            const int n = line->GetChannel(c)->GetChannelPointCount();
            values.resize(size_t(n));
            line->GetChannel(c)->GetChannelData(values.data(), n);
            sum += values[size_t(n) - 1];
        }
    }
    return sum;
}

} // namespace

double ArrayProfileVsRead(const QString& folder)
{
    const QString path = folder + QStringLiteral("/array_profile_bench.zdb");
    std::vector<int> elements;
    const auto written = Clock::now();
    if (!WriteArraySurvey(path, elements))
        return -1.0;
    std::printf("(c) database of 200 lines x 5,000 points with a 20-element array written in %.1f s\n",
                SecondsSince(written));

    zr::items::SoundingProfileParam param;
    param.ArrayName = QStringLiteral("sensor");
    param.Scale = 1.0;
    param.Base = 100.0;
    double ours = 1e300;
    double peer = 1e300;
    for (int run = 0; run < 3; ++run) {
        {
            ZrDataBase db;
            if (!db.ReadFile(path)) {
                std::fprintf(stderr, "(c) cannot read %s\n", qPrintable(path));
                return -1.0;
            }
            const auto t0 = Clock::now();
            volatile double sink = ReadArrayColumns(db, elements);
            (void)sink;
            peer = std::min(peer, SecondsSince(t0));
        }
        {
            ZrDataBase db;
            if (!db.ReadFile(path))
                return -1.0;
            zr::items::CSoundingProfilePlot layer;
            layer.SetParameters(param);
            const auto t0 = Clock::now();
            const bool built = layer.CreateFromDatabase(db);
            ours = std::min(ours, SecondsSince(t0));
            if (!built || layer.GetCurveCount() != kArrayLines * kArrayElements) {
                std::fprintf(stderr, "(c) the array profile build failed (%d curves)\n", layer.GetCurveCount());
                return -1.0;
            }
        }
        zr::model::CBaseGroup::WaitForClearing();
    }
    std::printf("(c) array profile curves %.3f s, column read %.3f s\n", ours, peer);
    return ours / peer;
}

} // namespace symbolbench
