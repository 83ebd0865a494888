// The ways into the grid-file loading dialog and the section grid's
// properties dialog.
#include "section/frame/SectionGridLoadCommands.h"

#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgLoadSGrid.h"
#include "section/dialogs/CDlgSectionGridingProperty.h"
#include "section/layers/CSectionGrid.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>
#include <QPointer>

#include <utility>
#include <vector>

// Only pointers to databases pass through here, so the declaration is enough.
class ZrDataBase;

namespace zr {

void InstallSectionGridLoadTools(CMainFrame& frame)
{
    // On OK the view marks its document modified and renders again.
    CDlgSecView::DialogCommand load;
    // Nothing is captured: page, document and parent come from the view the command is run on, so
    // one registration serves every section view.
    load.run = [](CDlgSecView& view) {
        model::ZrSecBasemap* page = view.GetSectionMap();
        // False means no OK, so a view without a section map is not rebuilt.
        if (!page)
            return false;
        CDlgLoadSGrid dialog(&view);
        dialog.m_pSecMap = page;
        dialog.SetDocument(view.GetSecDoc());
        // A drawing tool in progress ends with the new layers on the page.
        QPointer<CDlgSecView> target(&view);
        // The dialog keeps this function while it runs modally; the QPointer makes it do nothing
        // if the view is destroyed in the meantime.
        dialog.SetFinish([target] {
            if (target)
                target->EndDrawingTool();
        });
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    };
    // Together with the returned true this asks the view for the rebuild, so the command itself
    // neither marks the document nor redraws.
    load.rebuildOnOk = true;
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdLoadSectionGrid, load);

    // The handler is stored statically and may outlive the frame, so it holds a QPointer instead
    // of a plain pointer.
    QPointer<CMainFrame> main(&frame);
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionGrid, [main](CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer) {
            // Tested before the dialog is made; a layer that is not a CSectionGrid changes
            // nothing.
            auto* grid = dynamic_cast<section::CSectionGrid*>(&layer);
            if (!grid)
                return false;
            section::CDlgSectionGridingProperty dialog(&view);
            std::vector<ZrDataBase*> databases;
            // If the frame is gone the list stays empty, and the dialog still opens, with no
            // databases offered.
            if (main)
                main->GetOpenDatabases(databases);
            dialog.SetOpenDatabases(std::move(databases));
            dialog.SetDocument(&doc);
            dialog.m_pGroup = grid;
            // Databases, document and layer are all set before this call, so the dialog can fill
            // its controls from them.
            dialog.OnInitDialog();
            return ZrModalDialog::Run(dialog) == QDialog::Accepted;
        });
}

} // namespace zr
