#include "CBaseGroup.h"

namespace zr::model {

void CBaseGroup::Offset(double dx, double dy, bool force)
{
    (void)dx;
    (void)dy;
    (void)force;
}

void CBaseGroup::ScaleByHandle(double factor, int handle)
{
    (void)factor;
    (void)handle;
}

void CBaseGroup::Scale(double sx, double sy, double x0, double y0, double x1, double y1)
{
    (void)sx;
    (void)sy;
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
}

void CBaseGroup::FitToRect(const D2DBox& target)
{
    (void)target;
}

bool CBaseGroup::SnapToVertex(double x, double y, double tolerance, D2DPoint& out) const
{
    (void)x;
    (void)y;
    (void)tolerance;
    (void)out;
    return false;
}

bool CBaseGroup::SnapToLine(double x, double y, double tolerance, D2DPoint& out) const
{
    (void)x;
    (void)y;
    (void)tolerance;
    (void)out;
    return false;
}

} // namespace zr::model
