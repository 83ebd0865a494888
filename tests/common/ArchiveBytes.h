#pragma once
// Archives in memory for tests: the bytes a writer stores, and a reader run
// over given bytes.
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <functional>

namespace zrtest {

// The bytes `write` stores; the archive is closed (and flushed) first.
inline QByteArray StoreBytes(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        write(ar);
    }
    return bytes;
}

// Runs `read` over an archive loading `bytes`.
inline void LoadBytes(QByteArray bytes, const std::function<void(CArchive&)>& read)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    read(ar);
}

} // namespace zrtest
