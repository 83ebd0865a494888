#pragma once
// Geological models, part (b): a plan view's paint with 10^5 feature points
// over the computed lithology raster (Draw into a 1200 x 800 image, the
// raster made anew by every paint, as at a view's first paint), over bare
// QPainter calls drawing the same polyline, the same symbols and the same
// raster image from arrays prepared beforehand. Each side best of 3.
// Returns ours / bare, or -1.
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace geomodel_plan_bench {

inline double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double PlanDrawVsBareQPainter()
{
    using namespace zr::strata;
    ZrGeoModelBase model;
    model.Set3DBox({0, 3000, 0, 2000, 0, 1000});
    model.SetStratigraphy({{QStringLiteral("Main")}},
                          {{kStrataKindStratum, QStringLiteral("Upper"), QStringLiteral("Main"), false, 0x40C0FF},
                           {kStrataKindStratum, QStringLiteral("Lower"), QStringLiteral("Main"), false, 0xC06020},
                           {kStrataKindStratum, QStringLiteral("Marker"), QStringLiteral("Main"), false, 0x00A000}});
    // Contacts of two gently dipping bases and one dip, with their depths,
    // kept on a plan of their own (no section: its trace would bring a
    // label, and text, into the paint).
    C2DGMLayer* sec = model.AddPlan(QStringLiteral("Contacts"), 0);
    for (int i = 0; i <= 6; ++i) {
        const double x = 500.0 * i;
        for (double y : {200.0, 1000.0, 1800.0}) {
            sec->strataData[QStringLiteral("Upper")].featureLines.push_back({{x, y, 650 - 0.05 * x}});
            sec->strataData[QStringLiteral("Lower")].featureLines.push_back({{x, y, 450 - 0.05 * x}});
        }
    }
    sec->strataData[QStringLiteral("Upper")].occurrences.push_back({1500, 1000, 575, 90, 2.86, 0});
    model.ComputeSettings() = {30, 20, 10, 0, 1e-6};
    QString error;
    const double c0 = Seconds();
    if (!model.Compute(&error)) {
        std::fprintf(stderr, "(b) compute failed: %s\n", qPrintable(error));
        return -1;
    }
    const double computeSeconds = Seconds() - c0;

    // A plan across the dip, so both strata show; 10^5 marker points on
    // 100 lines, added after the compute (drawn, not computed with).
    C2DGMLayer* plan = model.AddPlan(QStringLiteral("Level 500"), 500);
    plan->scale = 0.38;
    plan->origin = QPoint(30, 780);
    plan->symbolSize = 4;
    auto& lines = plan->strataData[QStringLiteral("Marker")].featureLines;
    for (int l = 0; l < 100; ++l) {
        std::vector<Point3d> line;
        for (int i = 0; i < 1000; ++i)
            line.push_back({3.0 * i, 20.0 * l + 5 * std::sin(i * 0.05), 500});
        lines.push_back(std::move(line));
    }

    QImage canvas(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const auto paintOurs = [&] {
        canvas.fill(QColor(0xF5, 0xF5, 0xF5));
        QPainter p(&canvas);
        plan->Draw(p);
    };
    const double r0 = Seconds();
    paintOurs(); // makes the lithology raster
    const double rasterSeconds = Seconds() - r0;
    const QImage drawn = canvas.copy();

    // The bare side: the raster as an image, the client points and symbol
    // rectangles in arrays, made before any timing.
    const QRect extent = plan->GetClientExtent() & canvas.rect();
    const QImage raster = drawn.copy(extent);
    std::vector<std::vector<QPointF>> polylines;
    std::vector<QRectF> rects;
    const double half = plan->symbolSize / 2;
    for (const auto& line : lines) {
        std::vector<QPointF> pts;
        for (const Point3d& pt : line) {
            const QPointF c = plan->ModelToClientF(pt);
            pts.push_back(c);
            rects.emplace_back(c.x() - half, c.y() - half, plan->symbolSize, plan->symbolSize);
        }
        polylines.push_back(std::move(pts));
    }
    const QColor marker(0x00, 0xA0, 0x00);
    const auto paintBare = [&] {
        canvas.fill(QColor(0xF5, 0xF5, 0xF5));
        QPainter p(&canvas);
        p.drawImage(extent.topLeft(), raster);
        p.setPen(QPen(marker, plan->lineWidth));
        p.setBrush(marker);
        for (const auto& pts : polylines)
            p.drawPolyline(pts.data(), int(pts.size()));
        p.setPen(Qt::NoPen);
        p.drawRects(rects.data(), int(rects.size()));
    };

    // Ours is the first paint: the lithology raster is made anew each time.
    double ours = 1e30, bare = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        plan->InvalidateCaches();
        double t = Seconds();
        paintOurs();
        ours = std::min(ours, Seconds() - t);
        t = Seconds();
        paintBare();
        bare = std::min(bare, Seconds() - t);
    }
    std::printf("(b) plan paint, 10^5 points over the lithology raster, 1200 x 800: ours %.1f ms, bare QPainter "
                "%.1f ms (compute %.2f s, a paint before any raster %.1f ms)\n",
                ours * 1e3, bare * 1e3, computeSeconds, rasterSeconds * 1e3);
    return bare > 0 ? ours / bare : -1;
}

} // namespace geomodel_plan_bench
