#pragma once
// Helpers of the lithology and assay layer tests: interval tables made the
// way a user's import leaves them (hole IDs as text, depths as numbers, a
// missing number as the database's null) and small traces.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace drill_interval_test {

using zr::scene3d::drillholes::DrillHoleTrace;
using zr::scene3d::drillholes::TracePoint;

inline constexpr double kNull = ZR_NULL_VALUE;

// One cell: text for a text column, a number for a numeric one.
struct Cell {
    Cell(const char* t) : text(QString::fromUtf8(t)), isText(true) {}
    Cell(double v) : value(v) {}
    Cell(int v) : value(v) {}
    QString text;
    double value = 0;
    bool isText = false;
};

struct TableLine {
    std::vector<std::vector<Cell>> rows;
    bool selected = true;
};

// Columns named `names`; a column is text when its cells in the first row
// are text. Every line is a line of the database, selected or not.
inline std::unique_ptr<ZrDataBase> MakeTable(const QStringList& names, const std::vector<TableLine>& lines)
{
    auto db = std::make_unique<ZrDataBase>();
    std::vector<bool> text(size_t(names.size()), false);
    for (const TableLine& line : lines)
        if (!line.rows.empty())
            for (size_t c = 0; c < text.size() && c < line.rows.front().size(); ++c)
                text[c] = line.rows.front()[c].isText;
    for (int c = 0; c < names.size(); ++c)
        db->AddChannel(names[c], text[size_t(c)] ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC);
    int number = 10;
    for (const TableLine& tableLine : lines) {
        const int points = int(tableLine.rows.size());
        const int index = db->AddLine(points, QStringLiteral("Line"), QString::number(number));
        number += 10;
        ZrLine* line = db->GetLine(index);
        for (int c = 0; c < names.size(); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            if (text[size_t(c)]) {
                for (int p = 0; p < points; ++p)
                    ch->SetData(p, tableLine.rows[size_t(p)][size_t(c)].text);
                continue;
            }
            std::vector<double> values(static_cast<size_t>(points), 0.0);
            for (int p = 0; p < points; ++p)
                values[size_t(p)] = tableLine.rows[size_t(p)][size_t(c)].value;
            if (points)
                ch->SetChannelData(values.data(), points);
        }
        db->SelectLine(index, tableLine.selected);
    }
    return db;
}

// A trace through the given points (x, y, z, depth).
inline DrillHoleTrace MakeTrace(const char* id, std::vector<TracePoint> points)
{
    DrillHoleTrace trace;
    trace.HoleID = QString::fromUtf8(id);
    trace.Points = std::move(points);
    return trace;
}

// A straight vertical hole from (x, y, 0) down to `depth`.
inline DrillHoleTrace VerticalTrace(const char* id, double x, double y, double depth)
{
    return MakeTrace(id, {{x, y, 0, 0}, {x, y, -depth, depth}});
}

} // namespace drill_interval_test
