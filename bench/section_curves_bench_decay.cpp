// Part (b) of the section curve benchmark: a line of 1,000 soundings with a
// 30-gate "Time" and a 30-gate "Decay" array written through the line
// database, built into one decay-curve chart of every sounding
// (CSectionDecayCurve::CreateFromDatabase on a section page: logarithmic
// axes in decades with their minor mesh, the curves as measured with a
// symbol at each gate, a labelled legend entry per sounding, both axes)
// against reading the same 60 columns whole with the engine's bulk read.
// Both sides start from a freshly opened database. Smoothing is left out:
// at 0.02 page units a step it turns each curve into about two thousand
// spline samples, which measures the spline, not the build.
#include "bench/bench_bulk_read.h"
#include "bench/section_curves_bench.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "section/layers/CSectionDecayCurve.h"

namespace sectioncurvesbench {

namespace {

using DecayClock = std::chrono::steady_clock;

constexpr int kDecaySoundings = 1000;
constexpr int kDecayGates = 30;
constexpr int kDecayRuns = 5;

double DecaySecondsSince(DecayClock::time_point t0)
{
    return std::chrono::duration<double>(DecayClock::now() - t0).count();
}

// Gate centre times from 0.01 to 10 ms, evenly in their logarithm.
double DecayGateTime(int g) { return 0.01 * std::pow(1000.0, double(g) / double(kDecayGates - 1)); }

// A late-time decay of t^-2.5 whose level drifts along the line, with a
// little structure so that no two soundings coincide.
double DecayValue(int sounding, int g)
{
    const double t = DecayGateTime(g);
    const double level = 50.0 * (1.0 + 0.5 * std::sin(sounding * 0.013));
    return level * std::pow(t, -2.5) * (1.0 + 0.05 * std::cos(sounding * 0.7 + g));
}

struct DecayColumns {
    int station = -1;
    std::vector<int> time;
    std::vector<int> decay;
};

bool WriteDecayDatabase(const QString& path, DecayColumns& c)
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    c.station = db.AddChannel(QStringLiteral("Station"), ZR_STYLE_NUMERIC);
    db.AddArrayChannel(QStringLiteral("Time"), kDecayGates, 0, c.time, true);
    db.AddArrayChannel(QStringLiteral("Decay"), kDecayGates, 0, c.decay, true);
    ZrLine* line = db.GetLine(db.AddLine(kDecaySoundings, QStringLiteral("Line"), QStringLiteral("1")));
    std::vector<double> v(kDecaySoundings);
    for (int i = 0; i < kDecaySoundings; ++i)
        v[std::size_t(i)] = 1000.0 + 25.0 * i;
    line->GetChannel(c.station)->SetChannelData(v.data(), kDecaySoundings);
    for (int g = 0; g < kDecayGates; ++g) {
        std::fill(v.begin(), v.end(), DecayGateTime(g));
        line->GetChannel(c.time[std::size_t(g)])->SetChannelData(v.data(), kDecaySoundings);
        for (int i = 0; i < kDecaySoundings; ++i)
            v[std::size_t(i)] = DecayValue(i, g);
        line->GetChannel(c.decay[std::size_t(g)])->SetChannelData(v.data(), kDecaySoundings);
    }
    return db.SaveFile();
}

// Ten colours from blue to red, fitted by the build to the soundings.
bool WriteDecayTemplate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("red green blue\n");
    for (int i = 0; i < 10; ++i)
        text += QByteArray::number(i * 28) + " 64 " + QByteArray::number(255 - i * 28) + '\n';
    return f.write(text) == text.size();
}

// A chart of every sounding on `page`, laid out on an A3 page area.
zr::section::CSectionDecayCurve* AddDecayLayer(zr::model::ZrSecBasemap& page, const DecayColumns& c,
                                               const QString& templatePath)
{
    auto made = std::make_unique<zr::section::CSectionDecayCurve>();
    made->Line = 0;
    made->LabelChannel = c.station;
    for (int i = 0; i < kDecaySoundings; ++i)
        made->Points.push_back(i);
    made->TimeChannels.assign(c.time.begin(), c.time.end());
    made->DecayChannels.assign(c.decay.begin(), c.decay.end());
    made->TimeArrayName = QStringLiteral("Time");
    made->DecayArrayName = QStringLiteral("Decay");
    made->TimeUnit = QStringLiteral("(ms)");
    made->DecayUnit = QStringLiteral("(nV/m^2)");
    made->LineType = 0;
    made->LineWidth = 0.1;
    made->TemplatePath = templatePath;
    made->Smoothing = 1;
    made->SymbolDrawing = 0;
    made->SymbolCode = -1;
    made->SymbolColor = 0xFFFFFF;
    made->SymbolSize = 0.2;
    made->XLog = made->YLog = 1;
    made->XLogBase = made->YLogBase = 10.0;
    made->MeshMode = 1;
    made->MeshColor = 0xC0C0C0;
    made->MeshLineWidth = 0.1;
    made->XMeshLength = made->YMeshLength = 4.0;
    made->LayoutRect = zr::model::D2DBox(1.0, 41.0, 1.0, 28.0);
    return static_cast<zr::section::CSectionDecayCurve*>(
        page.AddGroup(QStringLiteral("Decay_L1"), std::move(made), QStringLiteral("Decay_L1"), 1, false));
}

} // namespace

double DecayVsRead(const QString& folder)
{
    DecayColumns c;
    const QString path = folder + QStringLiteral("/decay.zdb");
    const QString templatePath = folder + QStringLiteral("/decay.tbl");
    if (!WriteDecayDatabase(path, c) || !WriteDecayTemplate(templatePath)) {
        std::fprintf(stderr, "(b): the line database or the colour template could not be written\n");
        return -1.0;
    }
    const double read = BenchMedianOfRuns(kDecayRuns, [&]() -> double {
        std::vector<int> all(c.time.begin(), c.time.end());
        all.insert(all.end(), c.decay.begin(), c.decay.end());
        return BenchBulkReadSeconds(path, all, kDecaySoundings);
    });
    const double build = BenchMedianOfRuns(kDecayRuns, [&]() -> double {
        ZrDataBase db;
        if (!db.ReadFile(path))
            return -1.0;
        auto page = std::make_unique<zr::model::ZrSecBasemap>();
        page->SetScale(1.0, 1.0);
        zr::section::CSectionDecayCurve* layer = AddDecayLayer(*page, c, templatePath);
        const auto t0 = DecayClock::now();
        if (!layer->CreateFromDatabase(&db)) {
            std::fprintf(stderr, "(b) build: %s\n", qPrintable(layer->GetBuildMessage()));
            return -1.0;
        }
        const double s = DecaySecondsSince(t0);
        if (layer->GetCurveCount() != kDecaySoundings || layer->GetPointCount() != kDecaySoundings * kDecayGates) {
            std::fprintf(stderr, "(b): %d curves and %d symbols built\n", layer->GetCurveCount(),
                         layer->GetPointCount());
            return -1.0;
        }
        return s;
    });
    if (read <= 0.0 || build < 0.0)
        return -1.0;
    std::printf("(b) decay curves: build %.2f ms, read %.2f ms\n", build * 1e3, read * 1e3);
    return build / read;
}

} // namespace sectioncurvesbench
