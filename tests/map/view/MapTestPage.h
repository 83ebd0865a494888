#pragma once
// The map page most map window tests start from: a map rectangle in metres
// on a page rectangle in centimetres, with the "Data" view shown.
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"

#include <QString>

#include <memory>

namespace zr::test {

// `unitsPerCm` map units to the centimetre; a denominator of 0 leaves the
// page's scale denominator unset.
inline std::unique_ptr<model::ZrBasemap> MakeTestPage(const model::D2DBox& map, const model::D2DBox& page,
                                                      double unitsPerCm, double denominator = 0.0)
{
    auto p = std::make_unique<model::ZrBasemap>();
    p->SetUnitName(QStringLiteral("m"));
    p->SetMapDataRect(map);
    p->SetPageRect(page);
    p->SetScale(unitsPerCm, unitsPerCm);
    if (denominator > 0.0)
        p->SetScaleDenominator(denominator);
    p->ViewVisible(QStringLiteral("Data")) = true;
    return p;
}

} // namespace zr::test
