#include "section/pseudo3d/SectionIdwGridder.h"

#include <QString>

#include <vector>

#include "libs/linedb/ZrLine.h"

namespace zr::pseudo3d {

bool ReadSectionColumns(ZrLine* line, int, int, int, const std::vector<int>&, const std::vector<int>&,
                        SectionColumns& columns)
{
    columns = SectionColumns();
    return line != nullptr;
}

bool SectionIdwGridder::Run(const Pseudo3DProgress&)
{
    return Fail(Status::NoLine);
}

bool SectionIdwGridder::Run(const SectionColumns&, const Pseudo3DProgress&)
{
    return Fail(Status::NoData);
}

void SectionIdwGridder::CollectPoints(const SectionColumns&) {}

double SectionIdwGridder::NodeValue(int, int)
{
    return NullValue;
}

QString SectionIdwGridder::Message(const QString&) const
{
    return QString();
}

bool SectionIdwGridder::Fail(Status status)
{
    m_status = status;
    return false;
}

bool SectionIdwGridder::MakeBins(const SectionColumns&)
{
    return false;
}

void SectionIdwGridder::NormaliseSearch() {}

} // namespace zr::pseudo3d
