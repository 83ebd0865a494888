#pragma once
// A 2-D layer with a plain mapping the view tests control: client =
// origin + (x, -y) * scale, an extent given in model units, a chosen
// elevation, and a count of its drawings.
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

namespace geoviewtest {

class TestLayer : public zr::strata::C2DGMLayer {
public:
    TestLayer(zr::strata::ZrGeoModelBase& model, int kind) : C2DGMLayer(model, kind) {}

    // Model units: left, bottom, width, height (y up).
    QRectF box{0, 0, 100, 50};
    double z = zr::strata::kGeoNullZ;
    int draws = 0;
    // When set, GetClientExtent returns it unchanged (client pixels).
    QRect fixedExtent;
    bool useFixedExtent = false;

    QRect GetClientExtent() const override
    {
        if (useFixedExtent)
            return fixedExtent;
        const QPoint a = ModelToClient({box.left(), box.top() + box.height(), 0});
        const QPoint b = ModelToClient({box.left() + box.width(), box.top(), 0});
        return QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
    }
    QPointF ModelToClientF(const zr::strata::Point3d& p) const override
    {
        return {origin.x() + p.x * scale, origin.y() - p.y * scale};
    }
    QPoint ModelToClient(const zr::strata::Point3d& p) const override
    {
        const QPointF q = ModelToClientF(p);
        return {int(std::lround(q.x())), int(std::lround(q.y()))};
    }
    zr::strata::Point3d ClientToModel(const QPoint& p) const override
    {
        return {(p.x() - origin.x()) / scale, (origin.y() - p.y()) / scale, z};
    }
    void Draw(QPainter&) override { ++draws; }
    void DrawAxis(QPainter& painter, const QRect& client) override
    {
        horzAxisStrip = QRect(0, client.height() - 20, client.width(), 20);
        vertAxisStrip = QRect(0, 0, 30, client.height());
        painter.fillRect(horzAxisStrip, Qt::white);
        painter.fillRect(vertAxisStrip, Qt::white);
    }
};

} // namespace geoviewtest
