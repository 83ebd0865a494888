#include "import/mt/write/ZrMtEdiWriter.h"

namespace zr::mt {

MtEdiSiteReader EdiFileSiteReader()
{
    return [](const QString&, MtEdiDataType, MtEdiSite&) { return false; };
}

} // namespace zr::mt
