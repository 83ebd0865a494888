#pragma once
// What makes the sample's integrated map a finished sheet: its title block,
// the plan's scale bar and north arrow, and an outline of the conductive
// body traced on two of the sections, saved as the sample's section polygon
// file.
#include <QString>

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr {

// Groups are drawn from the highest draw order down: the layer takes the
// lowest order of its view's groups and those it passes move up by one, so
// it is drawn over the rest of its view and the others keep their order.
void DrawSampleLayerOnTop(model::ZrSecBasemap& page, model::CBaseGroup* layer);

// `planId` is the page's plan view and `sectionViews` the section views the
// body is traced on. The polygon file goes to `polygonPath`. False with
// `error` set when a part could not be made.
bool FinishSampleSectionSheet(model::ZrSecBasemap& page, int planId, const int (&sectionViews)[2],
                              const QString& polygonPath, QString& error);

} // namespace zr
