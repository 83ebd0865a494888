/*
 * Keeps a group's SectionFrame in step with its drawn features. Moves and scales of the page
 * arrive in OffsetOwnGeometry and ScaleOwnGeometry, which pass them to the virtual OffsetFrame and
 * ScaleFrame, where subclasses add their own fields. A new horizontal range goes to the frame
 * first and then, as a remap, to the features.
 */
#include "section/layers/CSecBaseGroup.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "section/layers/SectionFrame.h"

namespace zr::section {

CSecBaseGroup::CSecBaseGroup() = default;

CSecBaseGroup::~CSecBaseGroup() = default;

CSecBaseGroup& CSecBaseGroup::operator=(const CSecBaseGroup& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    // Copy takes a CBaseGroup and knows nothing of the frame, so the frame is assigned separately.
    Frame = other.Frame;
    return *this;
}

void CSecBaseGroup::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
}

void CSecBaseGroup::OffsetFrame(double dx, double dy) { zr::section::OffsetFrame(Frame, dx, dy); }

void CSecBaseGroup::SetHorizontalRange(double end, double start)
{
    HorizontalRemap remap;
    // The frame fills `remap` while taking the new range. On false the range was not taken, and
    // moving the features anyway would part them from the frame.
    if (!SetFrameHorizontalRange(Frame, end, start, remap))
        return;
    RemapFeaturesX(remap);
}

void CSecBaseGroup::RemapFeaturesX(const HorizontalRemap& remap) { RemapGroupFeaturesX(*this, remap); }

bool CSecBaseGroup::PtInFrame(double x, double y) const { return zr::section::PtInFrame(Frame, x, y); }

zr::model::D2DPoint CSecBaseGroup::SectionToPage(double d, double v) const
{
    return zr::section::SectionToPage(Frame, d, v);
}

zr::model::D2DPoint CSecBaseGroup::PageToSection(double px, double py) const
{
    return zr::section::PageToSection(Frame, px, py);
}

void CSecBaseGroup::WriteFrame(CArchive& ar) const { WriteSectionFrame(ar, Frame); }

void CSecBaseGroup::ReadFrame(CArchive& ar, bool withHorizontalRange)
{
    ReadSectionFrame(ar, Frame, withHorizontalRange);
}

void CSecBaseGroup::OffsetOwnGeometry(double dx, double dy) { OffsetFrame(dx, dy); }

void CSecBaseGroup::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    ScaleFrame(sx, sy, x0, y0, x1, y1);
}

} // namespace zr::section
