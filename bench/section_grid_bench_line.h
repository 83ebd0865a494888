/*
 * Builds a synthetic resistivity line in a database and sets up a grid layer to match it.
 * WriteDatabase stores the model and records the channel indices it was given in a Columns.
 * SetLayer copies those indices into the layer, so it must run after WriteDatabase and with the
 * same Columns. Both use the same constants and the same Depth function, which keeps the cell
 * sizes in step with the stored levels.
 */
#pragma once
// The airborne EM line the section grid benchmarks share: 20,000 soundings x
// 40 levels written through the line database, and the section grid layer
// settings that grid it onto 2,000 x 200 nodes (inverse distance, power 2,
// 64 points).
#include <QString>

#include <cmath>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/Geometry.h"
#include "section/layers/CSectionGrid.h"

namespace secgridbench {

constexpr int kSoundings = 20000;
constexpr int kLevels = 40;
constexpr int kColumns = 2000;
constexpr int kRows = 200;
constexpr int kMaxPoints = 64;
constexpr double kPower = 2.0;
constexpr double kSpacing = 5.0;   // metres between soundings
constexpr double kRadius = 250.0;  // search radius, section units

// Depths are negative downwards and the levels spread with k: 0 at k = 0, -2.55 at k = 1 and
// -914.55 at k = 39.
inline double Depth(int k) { return -(2.0 * k + 0.55 * k * k); }

inline double Resistivity(double x, double depth)
{
    // A layered earth with a conductive body in the middle of the line.
    const double layered = depth > -40.0 ? 300.0 : (depth > -250.0 ? 80.0 : 1000.0);
    // The body is centred 50,000 m along the line at depth -150, where the value drops to a tenth
    // of its layer: 80 becomes 8.
    const double dx = (x - 50000.0) / 3000.0, dz = (depth + 150.0) / 60.0;
    return layered * (1.0 - 0.9 * std::exp(-(dx * dx + dz * dz)));
}

struct Columns {
    int x = -1;
    int y = -1;
    std::vector<int> depth;
    std::vector<int> value;
};

inline bool WriteDatabase(const QString& path, Columns& c)
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    c.x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    c.y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.AddArrayChannel(QStringLiteral("Depth"), kLevels, 0, c.depth, true);
    db.AddArrayChannel(QStringLiteral("Res"), kLevels, 0, c.value, true);
    ZrLine* line = db.GetLine(db.AddLine(kSoundings, QStringLiteral("Line"), QStringLiteral("1")));
    std::vector<double> x(kSoundings), y(kSoundings, 4200000.0), v(kSoundings);
    for (int i = 0; i < kSoundings; ++i)
        x[i] = 500000.0 + i * kSpacing;
    line->GetChannel(c.x)->SetChannelData(x.data(), kSoundings);
    line->GetChannel(c.y)->SetChannelData(y.data(), kSoundings);
    for (int k = 0; k < kLevels; ++k) {
        std::vector<double> d(kSoundings, Depth(k));
        line->GetChannel(c.depth[k])->SetChannelData(d.data(), kSoundings);
        // The model takes the distance from the start of the line, not the stored X, which begins
        // at 500,000.
        for (int i = 0; i < kSoundings; ++i)
            v[i] = Resistivity(i * kSpacing, Depth(k));
        line->GetChannel(c.value[k])->SetChannelData(v.data(), kSoundings);
    }
    return db.SaveFile();
}

inline void SetLayer(zr::section::CSectionGrid& g, const Columns& c)
{
    g.Line = 0;
    g.XChannel = c.x;
    g.YChannel = c.y;
    g.Offset = -1;
    g.XLogBase = g.YLogBase = 10.0;
    g.DepthChannels.assign(c.depth.begin(), c.depth.end());
    g.ColorChannels.assign(c.value.begin(), c.value.end());
    // Nodes sit on both ends, hence the division by one less than their number: 99,995 / 1,999 is
    // about 50.02 across and 914.55 / 199 about 4.6 down. Y is constant along the line, so the X
    // span is its full length.
    const double xRange = (kSoundings - 1) * kSpacing;
    const double yRange = Depth(0) - Depth(kLevels - 1);
    g.XCellSize = xRange / (kColumns - 1);
    g.YCellSize = yRange / (kRows - 1);
    g.Methods = 0;
    g.GridParam.nSectors = 0;
    g.GridParam.nMaxPoints = kMaxPoints;
    g.GridParam.nMinPoints = 1;
    g.GridParam.dPower = kPower;
    g.GridParam.dRadiusX = g.GridParam.dRadiusY = kRadius;
    g.Legend = 1;
    g.FirstBuild = 1;
    g.DepthArrayName = QStringLiteral("Depth");
    g.LayoutRect = zr::model::D2DBox(0, 40, 0, 12);
}

} // namespace secgridbench
