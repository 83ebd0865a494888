#include "libs/strata/kernel/GeoModelKernel.h"

#include "platform/archive/CArchive.h"

namespace zr::strata {

class GeoSolvedFields {};

GeoModelResult::GeoModelResult() = default;
GeoModelResult::~GeoModelResult() = default;
GeoModelResult::GeoModelResult(const GeoModelResult&) = default;
GeoModelResult& GeoModelResult::operator=(const GeoModelResult&) = default;
GeoModelResult::GeoModelResult(GeoModelResult&&) noexcept = default;
GeoModelResult& GeoModelResult::operator=(GeoModelResult&&) noexcept = default;

void GeoModelResult::ClassifyPoints(const Point3d*, std::size_t count, std::uint8_t* codesOut) const
{
    for (std::size_t i = 0; i < count; ++i)
        codesOut[i] = 0;
}

std::uint8_t GeoModelResult::ClassifyAt(const Point3d&) const { return 0; }

void GeoModelResult::Serialize(CArchive&) {}

bool GeoModelResult::operator==(const GeoModelResult& o) const
{
    return box == o.box && nx == o.nx && ny == o.ny && nz == o.nz && codes == o.codes && legend == o.legend &&
           interfaces == o.interfaces;
}

bool ComputeGeoModel(const GeoKernelInput&, GeoModelResult&, QString* error, const GeoProgress&)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

} // namespace zr::strata
