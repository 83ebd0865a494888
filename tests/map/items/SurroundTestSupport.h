#pragma once
// Storing and loading one group or a page through the archive, for the
// frame and reference-grid tests.
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <functional>

namespace surroundtest {

inline QByteArray Store(zr::model::CBaseGroup& g)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    g.Serialize(ar);
    return bytes;
}

inline void Load(zr::model::CBaseGroup& g, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    g.Serialize(ar);
}

inline QByteArray StorePage(zr::model::ZrBasemap& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page.Serialize(ar);
    return bytes;
}

// The base record of a new item of class T, then what `fields` writes: the
// small writer of the older records.
template <class T>
QByteArray WriteOldRecord(const std::function<void(CArchive&)>& fields)
{
    QByteArray record;
    {
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        T base;
        base.zr::model::CBaseGroup::Serialize(ar);
        fields(ar);
    }
    return record;
}

// Registers the item classes; waits for the deleted features at the end.
class SurroundTest : public ::testing::Test {
protected:
    void SetUp() override { zr::items::RegisterMapItemGroupTypes(); }
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
};

} // namespace surroundtest
