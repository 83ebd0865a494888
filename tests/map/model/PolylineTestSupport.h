#pragma once
// Builds polylines from point lists and reads them back for comparison.
#include "map/model/Geometry.h"

#include <memory>
#include <vector>

namespace zr::model::test_support {

inline D2Polyline MakeLine(const std::vector<D2DPoint>& points)
{
    D2Polyline line;
    for (const D2DPoint& p : points)
        line.AddPoint(std::make_unique<D2DPoint>(p));
    return line;
}

inline std::vector<D2DPoint> Vertices(const D2Polyline& line)
{
    std::vector<D2DPoint> out;
    for (int i = 0; i < line.GetCount(); ++i)
        out.push_back(*line.GetPoint(i));
    return out;
}

} // namespace zr::model::test_support
