#pragma once
// Steps that plan and section pages share: drawing one group of a page
// drawing, and the property files of grid layers.
#include "CBaseGroup.h"
#include "Geometry.h"
#include "ZrBase.h"

#include <QString>

class QPainter;

namespace zr::model {

class MapDrawContext;

// Draws one group of a page drawing: a big vector layer of a background
// drawing in bands of rows on several threads (its lines and areas; its
// points and texts after them on the whole image, as one pass draws them
// last), everything else in one pass through DrawClipped. False asks the page
// to stop.
bool DrawPageGroup(CBaseGroup& group, QPainter* painter, MapDrawContext* ctx);

// Where a grid layer of the map in mapFilePath keeps its properties: the
// image-assist folder ("imgasst/" of the working folder without a project),
// the map name without extension, "_", the layer's key and ".pro".
QString GridPropertyFilePath(const QString& mapFilePath, const QString& layerKey);

// A grid layer's property file moves to newPath (the old file is deleted, the
// properties written there). Nothing for a group without a grid image.
void MoveGridPropertyFile(CBaseGroup& group, const QString& newPath);

// The group a click at a page point selects: preferred while it is shown
// and its page extent holds the point strictly (a small layer over the
// current one does not steal a drag), else the shown group with the smallest
// extent around the point, the first in key order on equal areas; null when
// none. shown(group) is the page's visibility rule. The extents are the
// groups' cached ones; nothing is allocated.
template <class Shown>
CBaseGroup* PickSmallestGroupAt(const ZrBase::GroupMap& groups, const D2DPoint& point, CBaseGroup* preferred,
                                Shown&& shown)
{
    auto around = [&point](CBaseGroup& g, double& area) {
        const D2DBox* e = g.GetMapExtent();
        if (!e || e->IsEmpty() || !(e->xmin < point.x && point.x < e->xmax && e->ymin < point.y && point.y < e->ymax))
            return false;
        area = (e->ymax - e->ymin) * (e->xmax - e->xmin);
        return true;
    };
    double area = 0.0;
    if (preferred && shown(preferred) && around(*preferred, area))
        return preferred;
    CBaseGroup* best = nullptr;
    double bestArea = 0.0;
    for (const auto& [key, g] : groups) {
        if (!g || !g->visible || !around(*g, area) || !shown(g.get()))
            continue;
        if (!best || area < bestArea) {
            best = g.get();
            bestArea = area;
        }
    }
    return best;
}

} // namespace zr::model
