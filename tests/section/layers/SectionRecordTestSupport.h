#pragma once
// The record tests of the section layers all store a layer into memory, read
// it back, hand-write records of older versions after a layer's base record,
// and compare the frame and line geometry every section layer carries; they
// share these so that each test file keeps only what is its layer's own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerTypes.h"

namespace secrecordtest {

// The layer's record as its own Serialize writes it.
inline QByteArray StoreRecord(zr::model::CBaseGroup& group)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    group.Serialize(ar);
    ar.Flush();
    return bytes;
}

// Reads `bytes` into the layer; a damaged record throws CArchiveException.
inline void LoadRecord(zr::model::CBaseGroup& group, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    group.Serialize(ar);
}

// The whole page stored into memory and read back into `loaded`; the read
// must take every byte the store wrote.
inline void ReloadPage(zr::model::ZrSecBasemap& page, zr::model::ZrSecBasemap& loaded)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        page.Serialize(ar);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    loaded.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0);
}

// The base record of a new `Layer`, then what `rest` writes: the layer's own
// part of the record spelled out field by field.
template <class Layer>
QByteArray HandMadeRecord(const std::function<void(CArchive&)>& rest)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    Layer base;
    base.zr::model::CBaseGroup::Serialize(ar);
    rest(ar);
    ar.Flush();
    return bytes;
}

inline void ExpectSameFrame(const zr::section::SectionFrame& a, const zr::section::SectionFrame& b)
{
    EXPECT_EQ(a.PlotRect.xmin, b.PlotRect.xmin);
    EXPECT_EQ(a.PlotRect.xmax, b.PlotRect.xmax);
    EXPECT_EQ(a.PlotRect.ymin, b.PlotRect.ymin);
    EXPECT_EQ(a.PlotRect.ymax, b.PlotRect.ymax);
    EXPECT_EQ(a.DataXMin, b.DataXMin);
    EXPECT_EQ(a.DataXMax, b.DataXMax);
    EXPECT_EQ(a.DataYMin, b.DataYMin);
    EXPECT_EQ(a.DataYMax, b.DataYMax);
    EXPECT_EQ(a.ScaleX, b.ScaleX);
    EXPECT_EQ(a.ScaleY, b.ScaleY);
    EXPECT_EQ(a.HorzEnd, b.HorzEnd);
    EXPECT_EQ(a.HorzStart, b.HorzStart);
    EXPECT_EQ(a.HorzFactor, b.HorzFactor);
}

inline void ExpectSameGeometry(const zr::section::SectionLineGeometry& a, const zr::section::SectionLineGeometry& b)
{
    EXPECT_EQ(a.CentreX, b.CentreX);
    EXPECT_EQ(a.CentreY, b.CentreY);
    EXPECT_EQ(a.DistanceOffset, b.DistanceOffset);
    EXPECT_EQ(a.AxisAngle, b.AxisAngle);
    ASSERT_EQ(a.Stations.size(), b.Stations.size());
    for (std::size_t i = 0; i < a.Stations.size(); ++i) {
        EXPECT_EQ(a.Stations[i].x, b.Stations[i].x);
        EXPECT_EQ(a.Stations[i].y, b.Stations[i].y);
        EXPECT_EQ(a.Stations[i].distance, b.Stations[i].distance);
    }
}

// Frame and line geometry values apart from their defaults and from each
// other, so that a field read into its neighbour shows.
inline void FillFrameAndGeometry(zr::section::SectionFrame& f, zr::section::SectionLineGeometry& g)
{
    f.PlotRect = zr::model::D2DBox(1.1, 18.2, 0.6, 9.4);
    f.DataXMin = -0.5;
    f.DataXMax = 1e5 + 0.1;
    f.DataYMin = -300.25;
    f.DataYMax = 12.5;
    f.ScaleX = 1.7e-4;
    f.ScaleY = 0.027;
    f.HorzEnd = 2e5;
    f.HorzStart = -7.0;
    f.HorzFactor = 8.5e-5;
    g.CentreX = 500000.125;
    g.CentreY = 4.2e6;
    g.DistanceOffset = -1234.5;
    g.AxisAngle = 0.785398;
    g.Stations = {{1, 2, -3}, {4, 5, 6.5}};
}

// The fields every layer drawn from one survey line keeps alike: where the
// line comes from, its place on the page, its axes, frame and geometry.
template <class Layer>
void ExpectSameLineAndAxes(const Layer& a, const Layer& b)
{
    EXPECT_EQ(a.MapName, b.MapName);
    EXPECT_EQ(a.DatabasePath, b.DatabasePath);
    EXPECT_EQ(a.Line, b.Line);
    EXPECT_EQ(a.XChannel, b.XChannel);
    EXPECT_EQ(a.YChannel, b.YChannel);
    EXPECT_EQ(a.YConstant, b.YConstant);
    EXPECT_EQ(a.LayoutRect.xmin, b.LayoutRect.xmin);
    EXPECT_EQ(a.LayoutRect.xmax, b.LayoutRect.xmax);
    EXPECT_EQ(a.LayoutRect.ymin, b.LayoutRect.ymin);
    EXPECT_EQ(a.LayoutRect.ymax, b.LayoutRect.ymax);
    EXPECT_EQ(a.XLog, b.XLog);
    EXPECT_EQ(a.YLog, b.YLog);
    EXPECT_EQ(a.XLogBase, b.XLogBase);
    EXPECT_EQ(a.YLogBase, b.YLogBase);
    EXPECT_EQ(a.XAxisSet, b.XAxisSet);
    EXPECT_EQ(a.YAxisType, b.YAxisType);
    ExpectSameFrame(a.Frame, b.Frame);
    ExpectSameGeometry(a.Geometry, b.Geometry);
}

// One curve of two vertices, so that a copy has features to take along.
inline void AddOneCurve(zr::model::CBaseGroup& g)
{
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    auto part = std::make_unique<zr::model::D2Polyline>();
    part->AddPoint(1.0, 2.0);
    part->AddPoint(3.0, 4.0);
    curve->AddPart(std::move(part));
    g.AddCurve(std::move(curve));
}

// What the section layers' type table holds for a type: its entry, and the
// new layer that entry made.
template <class Layer>
struct TypeTableMade {
    const zr::model::MapGroupClass* cls = nullptr;
    std::unique_ptr<zr::model::CBaseGroup> made;
    Layer* layer = nullptr;
};

// The entry of `type` is named `className` and makes a Layer drawn in page
// units in the "Base Map" view.
template <class Layer>
void MakeThroughTypeTable(int type, const QString& className, TypeTableMade<Layer>& out)
{
    zr::section::RegisterSectionLayerGroupTypes();
    out.cls = zr::model::FindMapGroupClass(type);
    ASSERT_NE(out.cls, nullptr);
    EXPECT_EQ(out.cls->className, className);
    out.made = out.cls->create();
    out.layer = dynamic_cast<Layer*>(out.made.get());
    ASSERT_NE(out.layer, nullptr);
    EXPECT_EQ(out.made->GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(out.made->GetViewName(), QStringLiteral("Base Map"));
}

} // namespace secrecordtest
