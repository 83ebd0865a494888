#pragma once
// A model written to bytes and read back from them, as a model file holds
// its part; for the model's file tests.
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

namespace gm_archive_test {

inline QByteArray Save(zr::strata::ZrGeoModelBase& m)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        m.Serialize(ar);
        ar.Flush();
    }
    return bytes;
}

// Loads `bytes`; the archive's exception cause, or none.
inline CArchiveException::Cause Load(zr::strata::ZrGeoModelBase& m, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load);
        m.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

} // namespace gm_archive_test
