// Part (b) of the profile and symbol-map benchmark: "Color Grading Scale
// Symbols" (12 grades, both kinds, on the total field) over 200 lines x
// 5,000 points, against Point Position Symbol Drawing of the same points.
// Both go through the layer builder onto the same page, from the same open
// database; each is timed from the build's start to the layer in place,
// best of a few runs taken in turn.
#include "bench/bench_survey_db.h"
#include "bench/map_symbol_plots_bench.h"
#include "bench/map_view_bench.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PointPositionLayer.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/dialogs/symbols/CDlgGradingOptions.h"
#include "map/dialogs/symbols/GradedSymbolLayer.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"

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

constexpr int kGradedLines = 200;
constexpr int kGradedPoints = 5000;
constexpr int kGradedGrades = 12;
constexpr int kGradedRuns = 5;
// 100 km square: readings 20 m apart, lines 500 m apart.
constexpr double kGradedWest = 500000.0;
constexpr double kGradedSouth = 3000000.0;
constexpr double kGradedSide = 100000.0;

bool WriteGradedSurvey(const QString& path)
{
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "(b) ", columns, QStringLiteral("Mag")))
        return false;
    const int x = columns.x;
    const int y = columns.y;
    const int mag = columns.value;
    const double step = kGradedSide / kGradedPoints;
    const double spacing = kGradedSide / kGradedLines;
    std::vector<double> xs(kGradedPoints), ys(kGradedPoints), ms(kGradedPoints);
    db.BeginBulkChange();
    for (int l = 0; l < kGradedLines; ++l) {
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (int i = 0; i < kGradedPoints; ++i) {
            xs[size_t(i)] = kGradedWest + step * (i + 0.5) + 3.0 * std::sin(0.01 * i + l);
            ys[size_t(i)] = kGradedSouth + spacing * (l + 0.5) + 20.0 * std::cos(0.003 * i);
            // A regional field with two anomalies and a little ripple.
            const double u = double(i) / kGradedPoints - 0.4;
            const double v = double(l) / kGradedLines - 0.6;
            ms[size_t(i)] = 50000.0 + 300.0 * std::exp(-40.0 * (u * u + v * v)) -
                            120.0 * std::exp(-80.0 * ((u - 0.3) * (u - 0.3) + (v + 0.3) * (v + 0.3))) +
                            2.0 * std::sin(0.37 * i + 0.11 * l);
        }
        line->GetChannel(x)->SetChannelData(xs.data(), kGradedPoints);
        line->GetChannel(y)->SetChannelData(ys.data(), kGradedPoints);
        line->GetChannel(mag)->SetChannelData(ms.data(), kGradedPoints);
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    return BenchSaveSurveyDb(db, path, "(b) ");
}

} // namespace

double GradedVsPoints(const QString& folder)
{
    zr::items::RegisterMapItemGroupTypes();
    const QString path = folder + QStringLiteral("/graded_bench.zdb");
    if (!WriteGradedSurvey(path))
        return -1.0;
    ZrDataBase db;
    if (!db.ReadFile(path)) {
        std::fprintf(stderr, "(b) cannot read %s\n", qPrintable(path));
        return -1.0;
    }
    zr::model::ZrBasemap page;
    page.SetScale(kGradedSide / 16.0, kGradedSide / 10.0);
    page.SetPageRect(zr::model::D2DBox(0.0, 16.0, 0.0, 10.0));
    page.SetMapDataRect(zr::model::D2DBox(kGradedWest, kGradedWest + kGradedSide, kGradedSouth,
                                          kGradedSouth + kGradedSide));
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    builder.SetQuestion([](const QString&, const QString&) { return false; });

    // The dialog's inputs as a user sets them: grades spread over the
    // column's range (as "Grading Options" proposes them), the start value
    // and the scale factor from the "cal" buttons.
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    double lo = 0.0, hi = 0.0, factor = 0.0;
    if (mag < 0 || !zr::symbols::ScanValueRange(db, mag, -1, lo, hi)
        || !zr::symbols::EstimateScaleFactor(db, mag, -1, factor)) {
        std::fprintf(stderr, "(b) the survey holds no total field\n");
        return -1.0;
    }
    zr::symbols::GradedSymbolInputs inputs;
    std::vector<zr::mapdlg::GradeLevel> grades;
    for (int k = 0; k < kGradedGrades; ++k)
        grades.push_back({lo + k * (hi - lo) / (kGradedGrades - 1), CDlgGradingOptions::DefaultGradeColor(k), k, 1.5});
    grades.back().maximum = hi;
    zr::symbols::SetGradeLevels(inputs.param, grades);
    inputs.param.DatabaseName = db.GetDbName();
    inputs.param.ColorGrading = 1;
    inputs.param.ClrChannel = QStringLiteral("Mag");
    inputs.param.ScaledSymbols = 1;
    inputs.param.PpChannel = QStringLiteral("Mag");
    inputs.param.PpBase = lo;
    inputs.param.PpCoefficient = factor;
    inputs.columns.colorChannel = mag;
    inputs.columns.scaleChannel = mag;

    // A symbol at every station that measured the total field: the same
    // points, from the same three columns.
    zr::plots::PointPositionParam points;
    points.maskChannel = mag;
    points.size = 2.0;
    const long long expected = static_cast<long long>(kGradedLines) * kGradedPoints;
    double graded = 1e300, plain = 1e300;
    for (int run = 0; run < kGradedRuns; ++run) {
        auto t0 = Clock::now();
        zr::symbols::GradedBuildCounts gradedCounts;
        if (zr::symbols::PlaceGradedSymbols(builder, db, inputs, &gradedCounts) != zr::mapdlg::LayerBuildResult::Built
            || gradedCounts.drawn != expected) {
            std::fprintf(stderr, "(b) the graded build failed (%lld of %lld points)\n",
                         (long long)gradedCounts.drawn, expected);
            return -1.0;
        }
        const double g = SecondsSince(t0);
        t0 = Clock::now();
        zr::plots::PointBuildCounts pointCounts;
        if (zr::plots::PlacePointSymbols(builder, db, QStringLiteral("Mag"), points, &pointCounts)
                != zr::mapdlg::LayerBuildResult::Built
            || pointCounts.drawn != expected) {
            std::fprintf(stderr, "(b) the point build failed (%lld of %lld points)\n",
                         (long long)pointCounts.drawn, expected);
            return -1.0;
        }
        const double p = SecondsSince(t0);
        std::printf("(b) run %d: graded %.3f s, point position %.3f s\n", run + 1, g, p);
        graded = std::min(graded, g);
        plain = std::min(plain, p);
    }
    std::printf("(b) %lld points, %d grades, both kinds: graded %.3f s, point position %.3f s\n", expected,
                kGradedGrades, graded, plain);
    zr::model::CBaseGroup::WaitForClearing();
    return plain > 0.0 ? graded / plain : -1.0;
}

} // namespace symbolbench
