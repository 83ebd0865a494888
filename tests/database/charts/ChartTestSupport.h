#pragma once
// A chart with one X axis and one Y axis, drawn into images at a chosen size.
#include "database/charts/CChartCtrl.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace charttest {

struct Chart {
    CChartCtrl ctrl;
    CChartAxis* x = ctrl.GetXAxis();
    CChartAxis* y = ctrl.AddAxis();

    CChartSeries* Add(std::vector<CChartData> points, const QColor& colour = Qt::blue)
    {
        CChartSeries* s = ctrl.AddSeries();
        s->SetYAxis(y);
        s->SetColour(colour);
        s->SetPoints(std::move(points));
        return s;
    }

    // Sets the X range from the points of every series and the Y range
    // from their values, as an owner does after loading a line.
    void FitRanges()
    {
        double lo = kChartUnsetMin, hi = kChartUnsetMax;
        for (int i = 0; i < ctrl.GetSeriesCount(); ++i) {
            double a = 0, b = 0;
            CChartSeries* s = ctrl.GetSeries(i);
            s->GetXRange(0, s->GetPointCount(), a, b);
            lo = std::min(lo, a);
            hi = std::max(hi, b);
            s->UpdateYRange(i == 0);
        }
        x->SetRange(lo, hi, CChartAxis::Horizontal);
    }

    // Lays out for `size`, takes the laid-out edges and draws (on an image
    // of `dpr` pixels per unit).
    QImage Draw(const QSize& size, bool everySegment = false, int dpr = 1)
    {
        const QRect client(QPoint(0, 0), size);
        const auto edges = ctrl.Layout(client);
        ctrl.SetPlotEdges(edges.first, edges.second);
        QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::black);
        QPainter painter(&image);
        ctrl.RenderTo(painter, client, everySegment);
        return image;
    }
};

inline int CountColour(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int yy = r.top(); yy <= r.bottom(); ++yy)
        for (int xx = r.left(); xx <= r.right(); ++xx)
            n += image.pixel(xx, yy) == colour ? 1 : 0;
    return n;
}

} // namespace charttest
