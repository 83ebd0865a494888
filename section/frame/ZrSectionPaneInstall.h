#pragma once
// The section layer pane in the main frame (pane 32775) and the dialogs it
// reaches that live beside the section windows: paper settings, the point
// location layer's properties, adding a section grid to a section group,
// and "Section Map Properties" of the workspace tree's two roots.
#include <functional>
#include <vector>

class CMainFrame;
class QWidget;

namespace zr::model {
class CBaseGroup;
} // namespace zr::model

namespace zr {

class CSecDoc;

// Fills pane 32775 with the section layer pane, makes it the tree of every
// section document made from then on, routes "Layer Manager" (33047) to it
// while a section window is active and registers the roots' "Properties"
// (10492 "Section Map", 10562 "Integrated Map").
void InstallSectionLayerPane(CMainFrame& frame);

// The choices a paste of plan-map layers asks of the user (the section
// dialogs install them): the plan view a pasted scale bar measures (-1:
// none) and the grid a pasted colour legend shows (null: none). Unset, the
// pasted layers stay as copied.
void SetSectionPasteChoosers(std::function<int(const std::vector<int>& viewIds)> scaleView,
                             std::function<model::CBaseGroup*(const std::vector<model::CBaseGroup*>& grids)> legendGrid);

// "Section Map Properties" of a section or integrated map document (the
// section dialogs install it); without it the roots' "Properties" is off.
void SetSectionMapPropertiesHandler(std::function<void(CSecDoc&, QWidget* parent)> dialog);

} // namespace zr
