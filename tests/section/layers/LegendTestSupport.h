#pragma once
// Archive bytes of section layers and the hand-made records of older or
// damaged files, for the tests of the section legends and point locations.
#include "map/model/CBaseGroup.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace sectiontest {

inline QByteArray StoreBytes(zr::model::CBaseGroup& group)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    group.Serialize(ar);
    return bytes;
}

// Loads the bytes into the group; the exception's cause when it throws.
inline std::optional<CArchiveException::Cause> LoadBytes(zr::model::CBaseGroup& group, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        group.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

// A fresh base part, then what `rest` writes: older and damaged records.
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

} // namespace sectiontest
