#include "map/model/import/VectorFileImport.h"

#include "map/model/CBaseGroup.h"

namespace zr::mapimport {

std::unique_ptr<model::CBaseGroup> ImportVectorFile(const QString& path)
{
    (void)path;
    return nullptr;
}

} // namespace zr::mapimport
