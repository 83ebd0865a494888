#pragma once
// Archive bytes of item groups and pages, and a writer of hand-made records:
// the base group record followed by whatever the test writes after it.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>
#include <optional>

namespace zr::items::test {

// The stored bytes of a group or a page.
template <class T>
QByteArray StoreBytes(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    return bytes;
}
inline QByteArray StoreGroup(zr::model::CBaseGroup& group) { return StoreBytes(group); }
inline QByteArray StorePage(zr::model::ZrBasemap& page) { return StoreBytes(page); }

inline void LoadGroup(zr::model::CBaseGroup& group, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    group.Serialize(ar);
}

// An empty group's base record, then `rest`.
inline QByteArray HandMadeRecord(const std::function<void(CArchive&)>& rest)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    zr::model::CBaseGroup base;
    base.Serialize(ar);
    rest(ar);
    return bytes;
}

// Loads into the page; the exception, if any, is returned.
inline std::optional<CArchiveException> LoadPageInto(zr::model::ZrBasemap& page, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        page.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace zr::items::test
