#pragma once
// The numeric columns a processing dialog offers, in the database's order.
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

#include <QStringList>

namespace zr::proc {

inline QStringList NumericColumnNames(ZrDataBase* db)
{
    QStringList names;
    for (int c = 0; db && c < db->GetChannelCount(); ++c) {
        ChannelHead head;
        if (db->GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC)
            names << head.name;
    }
    return names;
}

} // namespace zr::proc
