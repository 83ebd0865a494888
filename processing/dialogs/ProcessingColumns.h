#pragma once
// The numeric columns a processing dialog offers, in the database's order,
// and the column it proposes first.
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>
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

// Whether `column` is a numeric column (its head in `out` when it is).
inline bool IsNumericColumn(ZrDataBase& db, int column, ChannelHead* out = nullptr)
{
    ChannelHead head;
    if (column < 0 || !db.GetChannelHead(column, head) || head.dataStyle != ZR_STYLE_NUMERIC)
        return false;
    if (out)
        *out = head;
    return true;
}

// The first numeric column that holds readings: neither a coordinate, nor an
// array element, nor a date or time, nor `skip`; else the first numeric
// column other than `skip`.
inline QString FirstDataColumn(ZrDataBase& db, const QString& skip = QString())
{
    QString fallback;
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!IsNumericColumn(db, c, &head) || (!skip.isEmpty() && head.name == skip))
            continue;
        if (fallback.isEmpty())
            fallback = head.name;
        if (c == db.GetXIndex() || c == db.GetYIndex() || c == db.GetZIndex() || !head.arrayLabel.isEmpty() ||
            head.format != 0)
            continue;
        return head.name;
    }
    return fallback;
}

// Whether the database's positions are longitude and latitude (distances
// along a line then follow geodesics).
inline bool IsGeographicDatabase(ZrDataBase& db)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(db.GetProjParam());
    return analysis.GetProjMethod() == 1;
}

} // namespace zr::proc
