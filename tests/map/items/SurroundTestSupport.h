#pragma once
// Storing and loading one group or a page through the archive, for the
// frame and reference-grid tests.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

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

} // namespace surroundtest
