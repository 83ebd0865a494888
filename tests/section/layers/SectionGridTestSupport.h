#pragma once
// Small survey lines written through the line database for the section grid
// and pseudo-3-D tests: X, Y and a topography column, a "Depth" array and a
// "Res" array.
#include <QString>

#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "section/layers/CSectionGrid.h"

namespace secgridtest {

inline constexpr double kNull = ZR_NULL_VALUE;

struct Row {
    double x = 0.0;
    double y = 0.0;
    double topography = 0.0;
    std::vector<double> depth;
    std::vector<double> value;
};

// Column indices of the database MakeLineDatabase writes.
struct Columns {
    int x = -1;
    int y = -1;
    int topography = -1;
    std::vector<int> depth;
    std::vector<int> value;
};

// One line "L10" of the rows; `elements` array elements each.
inline std::unique_ptr<ZrDataBase> MakeLineDatabase(const std::vector<Row>& rows, int elements, Columns& columns)
{
    auto db = std::make_unique<ZrDataBase>();
    columns.x = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    columns.y = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    columns.topography = db->AddChannel(QStringLiteral("Elevation"), ZR_STYLE_NUMERIC);
    db->AddArrayChannel(QStringLiteral("Depth"), elements, 0, columns.depth, true);
    db->AddArrayChannel(QStringLiteral("Res"), elements, 0, columns.value, true);
    const int n = int(rows.size());
    ZrLine* line = db->GetLine(db->AddLine(n, QStringLiteral("Line"), QStringLiteral("10")));
    std::vector<double> x(n), y(n), t(n);
    for (int i = 0; i < n; ++i) {
        x[i] = rows[i].x;
        y[i] = rows[i].y;
        t[i] = rows[i].topography;
    }
    line->GetChannel(columns.x)->SetChannelData(x.data(), n);
    line->GetChannel(columns.y)->SetChannelData(y.data(), n);
    line->GetChannel(columns.topography)->SetChannelData(t.data(), n);
    for (int e = 0; e < elements; ++e) {
        std::vector<double> d(n, kNull), v(n, kNull);
        for (int i = 0; i < n; ++i) {
            if (e < int(rows[i].depth.size()))
                d[i] = rows[i].depth[e];
            if (e < int(rows[i].value.size()))
                v[i] = rows[i].value[e];
        }
        line->GetChannel(columns.depth[e])->SetChannelData(d.data(), n);
        line->GetChannel(columns.value[e])->SetChannelData(v.data(), n);
    }
    db->SetIndex(0);
    return db;
}

// A layer reading line 0 of such a database.
inline void SetLayerColumns(zr::section::CSectionGrid& layer, const Columns& c)
{
    layer.Line = 0;
    layer.XChannel = c.x;
    layer.YChannel = c.y;
    layer.Offset = -1;
    layer.XLogBase = 10.0;
    layer.YLogBase = 10.0;
    layer.DepthChannels.assign(c.depth.begin(), c.depth.end());
    layer.ColorChannels.assign(c.value.begin(), c.value.end());
    layer.XCellSize = 1.0;
    layer.YCellSize = 1.0;
}

} // namespace secgridtest
