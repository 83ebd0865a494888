/*
 * Connects the section dialogs to the callbacks that the layer pane, the section windows and the
 * workspace tree call. Each callback fetches the section page when it runs, not when it is
 * installed, so it follows the document or view it is given. Where there is no page it reports
 * that nothing was done and opens no dialog.
 */
#include "section/frame/ZrSectionDialogHooks.h"

#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/CDlgMergeSection.h"
#include "section/dialogs/CDlgNewGroupOrView.h"
#include "section/dialogs/CDlgSecProperty.h"
#include "section/dialogs/CDlgSectionScale.h"
#include "section/dialogs/CDlgSelectView.h"
#include "section/dialogs/SectionViewProperties.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QWidget>

#include <vector>

namespace zr::section {

void InstallSectionDialogHooks()
{
    CSectionGroupTools::SetViewPropertiesHandler([](CDlgSecView& view, CSecDoc& doc, int viewId) {
        model::ZrSecBasemap* page = doc.GetSectionMap();
        // Only the Applied outcome counts as a change; a missing page and every other outcome give
        // false.
        return page && RunViewProperties(*page, &doc, viewId, &view) == ViewPropertiesOutcome::Applied;
    });
    CSectionGroupTools::SetNewLayerHandler([](CDlgSecView& view, CSecDoc& doc) {
        model::ZrSecBasemap* page = doc.GetSectionMap();
        // Without a page the handler answers -1 in place of the dialog's result.
        return page ? RunNewGroupOrView(*page, &doc, &view) : -1;
    });
    SetSectionMapPropertiesHandler([](CSecDoc& doc, QWidget* parent) { ShowSectionMapProperties(&doc, parent); });
    // The two pickers go in as a pair, one for the view a pasted scale bar refers to and one for
    // the grid a pasted legend shows.
    SetSectionPasteChoosers(
        [](model::ZrSecBasemap& page, const std::vector<int>& viewIds) { return PickScaleBarView(page, viewIds); },
        [](const std::vector<model::CBaseGroup*>& grids) { return PickLegendGrid(grids); });

    CDlgSecView::DialogCommand merge;
    merge.run = [](CDlgSecView& view) {
        model::ZrSecBasemap* page = view.GetSectionMap();
        // The missing page is caught here because this command sets no enabled test.
        return page && RunMergeSection(*page, view.GetSecDoc(), &view);
    };
    merge.rebuildOnOk = true;
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdMergeSection, merge);

    CDlgSecView::DialogCommand aspect;
    aspect.run = [](CDlgSecView& view) {
        model::ZrSecBasemap* page = view.GetSectionMap();
        return page && RunSectionScale(*page, view.GetSecDoc(), &view);
    };
    // Tests the document alone; the run callback above still checks for the page.
    aspect.enabled = [](const CDlgSecView& view) { return view.GetSecDoc() != nullptr; };
    aspect.rebuildOnOk = true;
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdAspectRatio, aspect);
}

} // namespace zr::section
