#pragma once
// The section layer pane in the main frame (pane 32775) and the dialogs it
// reaches that live beside the section windows: paper settings, the point
// location layer's properties, adding a section grid to a section group,
// and "Section Map Properties" of the workspace tree's two roots.
#include <functional>
#include <vector>

class CMainFrame;
class QWidget;
class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {
struct SectionBuildTargets;
}

namespace zr {

class CDlgSecView;
class CSecDoc;

// A creation dialog run in add-to-view mode on `db`, building into view
// `viewId` of `targets.current`; true when it ended with OK.
using SectionAddToViewDialog =
    std::function<bool(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)>;
// "Add Features" into a section group of the pane: `dialog` on the active
// database window's database, its target the section window showing
// `view`; that window is active again afterwards.
bool AddToSectionView(CMainFrame& main, CDlgSecView& view, int viewId, const SectionAddToViewDialog& dialog);

// Fills pane 32775 with the section layer pane, makes it the tree of every
// section document made from then on, routes "Layer Manager" (33047) to it
// while a section window is active and registers the roots' "Properties"
// (10492 "Section Map", 10562 "Integrated Map").
void InstallSectionLayerPane(CMainFrame& frame);

// The choices a paste of plan-map layers asks of the user (the section
// dialogs install them): the plan view of the page a pasted scale bar
// measures (-1: none) and the grid a pasted colour legend shows (null:
// none). Unset, the pasted layers stay as copied.
void SetSectionPasteChoosers(
    std::function<int(model::ZrSecBasemap& page, const std::vector<int>& viewIds)> scaleView,
    std::function<model::CBaseGroup*(const std::vector<model::CBaseGroup*>& grids)> legendGrid);

// "Section Map Properties" of a section or integrated map document (the
// section dialogs install it); without it the roots' "Properties" is off.
void SetSectionMapPropertiesHandler(std::function<void(CSecDoc&, QWidget* parent)> dialog);

} // namespace zr
