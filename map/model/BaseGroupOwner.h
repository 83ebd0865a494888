#pragma once
// The few things a group asks of the page that holds it, in one place so the
// group code does not depend on the page's whole interface.
#include "Geometry.h"

namespace zr::model {

class CBaseGroup;
class MapDrawContext;
class ZrBase;

// The page's horizontal map scale (1 without a page or with an unset scale).
double OwnerScaleX(ZrBase* page);
// The page's map data rectangle (map units) and page rectangle (centimetres).
D2DBox OwnerMapDataRect(ZrBase* page);
D2DBox OwnerPageRect(ZrBase* page);
// True while the page is being changed (see ZrBase::BeginChange).
bool OwnerIsChanging(const ZrBase* page);
// Null when the page does not draw.
MapDrawContext* OwnerDrawContext(ZrBase* page);
// Shows the group's visibility in the page's layer tree, when it has one.
void OwnerShowVisibility(ZrBase* page, const CBaseGroup& group);

} // namespace zr::model
