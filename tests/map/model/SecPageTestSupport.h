#pragma once
// The view records the section page tests build their pages from.
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"

#include <QString>

namespace zr::model::test {

// A view record: id, parent (-1: none), name, kind, rectangle on the paper
// and order among its siblings.
inline ParentName View(int id, int parent, const QString& name, int kind, const D2DBox& rect = D2DBox(),
                       int order = 0)
{
    ParentName v;
    v.nId = id;
    v.nParentId = parent;
    v.strName = name;
    v.nKind = kind;
    v.nOrder = order;
    v.rcView = rect;
    return v;
}

} // namespace zr::model::test
