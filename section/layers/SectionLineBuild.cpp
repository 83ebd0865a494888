#include "section/layers/SectionLineBuild.h"

#include "section/layers/CSectionLine.h"

namespace zr::section {

SectionLineRequest SectionLineRequest::FromLayer(const CSectionLine& layer)
{
    SectionLineRequest r;
    r.Param = layer.Param;
    r.ArrayChannels = layer.ArrayChannels;
    return r;
}

SectionLineStatus CollectSectionLine(ZrDataBase* db, const SectionLineRequest& request, SectionLineData& data,
                                     const SectionLineProgress& progress)
{
    (void)request;
    (void)progress;
    data = SectionLineData();
    return db ? SectionLineStatus::NoLine : SectionLineStatus::NoDatabase;
}

std::vector<std::int32_t> SectionLineArrayColors(const QString& templatePath, int count)
{
    (void)templatePath;
    (void)count;
    return {};
}

} // namespace zr::section
