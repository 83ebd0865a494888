#pragma once
// The record tests of the section layers all store a layer into memory, read
// it back, hand-write records of older versions after a layer's base record,
// and compare the frame and line geometry every section layer carries; they
// share these so that each test file keeps only what is its layer's own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <functional>

#include "map/model/CBaseGroup.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionFrame.h"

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

} // namespace secrecordtest
