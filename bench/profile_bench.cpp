// Draws five profile charts of four curves of 10^6 points each into one
// 1600 x 1000 image (five panes stacked) and prints the time of one whole
// drawing. The last line is "profile_draw_ms=D" (the median of the runs).
#include "database/charts/CChartCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Builds all the charts and their curves up front, then times only the painting, so generating
// data, setting ranges and laying out cost nothing in the result. The charts are never shown as
// windows; each is painted straight into its own strip of one shared image, seven times over. An
// optional first argument names a file that receives the last drawing.
int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed, which is when Qt picks its platform plugin;
    // a platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int kPanes = 5;
    constexpr int kCurves = 4;
    constexpr std::size_t kPoints = 1000000;
    constexpr int kWidth = 1600;
    constexpr int kHeight = 1000;
    constexpr int kPaneHeight = kHeight / kPanes;
    const QColor colours[kCurves] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta};

    // The fixed seed gives the same curves on every run, so timings stay comparable.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::unique_ptr<CChartCtrl>> charts;
    for (int c = 0; c < kPanes; ++c) {
        auto chart = std::make_unique<CChartCtrl>();
        chart->resize(kWidth, kPaneHeight);
        chart->SetTitle(QStringLiteral("Line %1").arg(1000 + c * 10));
        chart->ShowXGrid(1);
        chart->ShowYGrid(1);
        CChartAxis* xAxis = chart->GetXAxis();
        CChartAxis* yAxis = chart->AddAxis();
        for (int k = 0; k < kCurves; ++k) {
            CChartSeries* s = chart->AddSeries();
            s->SetYAxis(yAxis);
            s->SetName(QStringLiteral("channel %1").arg(k + 1));
            s->SetColour(colours[k]);
            std::vector<CChartData> points(kPoints);
            double walk = 0.0;
            for (std::size_t i = 0; i < kPoints; ++i) {
                walk += noise(random) * 0.05;
                points[i] = {static_cast<double>(i) * 0.5,
                             50.0 * std::sin(i * 1e-4 * (k + 1)) + walk + noise(random) * 3.0};
                // Hits i = 25000, 75000, ... 975000, which makes 20 single-point gaps per curve.
                if (i % 50000 == 25000)
                    points[i].y = kChartNull; // a few gaps, as real lines have
            }
            s->SetPoints(std::move(points));
            s->UpdateYRange(k == 0);
        }
        // Ends at the last sample's x: 999999 * 0.5 = 499999.5.
        xAxis->SetRange(0.0, (kPoints - 1) * 0.5, CChartAxis::Horizontal);
        const auto edges = chart->Layout(QRect(0, 0, kWidth, kPaneHeight));
        chart->SetPlotEdges(edges.first, edges.second);
        charts.push_back(std::move(chart));
    }

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        // Started before the painter exists and read after end(), so opening and finishing the
        // painter count too.
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        for (int c = 0; c < kPanes; ++c) {
            painter.save();
            // Pane 4 starts at y = 800; save and restore keep the offsets from adding up.
            painter.translate(0, c * kPaneHeight);
            charts[static_cast<std::size_t>(c)]->RenderTo(painter, QRect(0, 0, kWidth, kPaneHeight));
            painter.restore();
        }
        painter.end();
        const double ms = timer.nsecsElapsed() / 1e6;
        times.push_back(ms);
        std::printf("run %d: %.1f ms\n", run + 1, ms);
    }
    if (argc > 1)
        image.save(QString::fromLocal8Bit(argv[1]));
    // With seven sorted runs the median is index 3, so one slow first run does not shift it.
    std::sort(times.begin(), times.end());
    std::printf("profile_draw_ms=%.1f\n", times[times.size() / 2]);
    return 0;
}
