#include "processing/survey/LayoutOutput.h"

namespace survey {

QString LayoutLineName(const AreaWiringParam&, int)
{
    return {};
}

int LayoutTaskNumber(const AreaWiringParam&)
{
    return 0;
}

bool WriteLayoutText(const QString&, const std::vector<AreaWiringParam>&, const std::vector<AreaLayout>&)
{
    return false;
}

bool WriteLayoutDatabase(const QString&, const std::vector<AreaWiringParam>&, const std::vector<AreaLayout>&)
{
    return false;
}

} // namespace survey
