#pragma once
// Small groups and features for the undo, type-table and clipping tests, and
// the group's archive bytes as the measure of "exactly as before".
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <initializer_list>
#include <memory>

namespace zr::model::undo_test {

// The extents the record carries are caches, refreshed first so that only
// the group's content is compared.
inline QByteArray ArchiveOf(CBaseGroup& group)
{
    D2DBox extent;
    group.GetDataExtent(&extent);
    group.GetMapExtent();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        group.Serialize(ar);
    }
    return buffer.data();
}

inline std::unique_ptr<D2Polyline> Line(std::initializer_list<D2DPoint> pts)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : pts)
        line->AddPoint(p.x, p.y);
    return line;
}

inline std::unique_ptr<D2PointFeature> MakePoint(double x, double y, int symbol = -3, float size = 5.0f)
{
    auto p = std::make_unique<D2PointFeature>();
    p->SetPoint(x, y);
    p->symbolCode = symbol;
    p->size = size;
    p->fillColor = 0x00FF00;
    return p;
}

inline std::unique_ptr<D2CurveFeature> MakeCurve(std::initializer_list<D2DPoint> pts, std::int32_t color = 0xFF)
{
    auto c = std::make_unique<D2CurveFeature>();
    c->color = color;
    c->lineType = -2;
    c->lineWidth = 0.3;
    c->value = 42.5;
    c->AddPart(Line(pts));
    return c;
}

inline std::unique_ptr<D2PolygonFeature> MakePolygon(std::initializer_list<D2DPoint> pts, std::int32_t fill = 0xFF00)
{
    auto g = std::make_unique<D2PolygonFeature>();
    g->fillColor = fill;
    g->lineColor = 0x123456;
    g->value = 7.0;
    g->AddPart(Line(pts));
    return g;
}

inline std::unique_ptr<D2AnnoteFeature> MakeAnnote(double x, double y, const QString& text)
{
    auto a = std::make_unique<D2AnnoteFeature>();
    a->x = x;
    a->y = y;
    a->SetText(text);
    a->color = 0x0000FF;
    return a;
}

// A group with two features of every kind, named name, in view view.
inline std::unique_ptr<CBaseGroup> MakeFilledGroup(const QString& name, const QString& view = QStringLiteral("Data"))
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetViewName(view);
    g->AddPoint(MakePoint(1, 1));
    g->AddPoint(MakePoint(2, 3, 4));
    g->AddCurve(MakeCurve({{0, 0}, {4, 4}, {8, 0}}));
    g->AddCurve(MakeCurve({{1, 7}, {2, 8}}, 0xAA));
    g->AddPolygon(MakePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    g->AddPolygon(MakePolygon({{5, 5}, {7, 5}, {6, 8}}, 0x77));
    g->AddAnnote(MakeAnnote(3, 3, QStringLiteral("well 1")));
    g->AddAnnote(MakeAnnote(4, 6, QStringLiteral("井 2")));
    return g;
}

} // namespace zr::model::undo_test
