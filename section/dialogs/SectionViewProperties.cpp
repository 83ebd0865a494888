/*
 * Chooses one of two property dialogs by the kind of a view, fills it from the view's record, runs
 * it modally and hands the entered values to the matching apply function.
 */
#include "section/dialogs/SectionViewProperties.h"

#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecItemSet.h"
#include "section/dialogs/CDlgViewSet.h"

#include <QDialog>

namespace zr::section {

ViewPropertiesOutcome RunViewProperties(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                                        QWidget* parent)
{
    const zr::model::ParentName* view = page.GetViewById(viewId);
    // An unknown id and the main view leave here before a dialog is built, so `view` can be
    // dereferenced below.
    if (!view || view->nKind == zr::model::kViewKindMain)
        return ViewPropertiesOutcome::NotHandled;
    if (view->nKind == zr::model::kViewKindSectionSet) {
        CDlgViewSet dialog(parent);
        LoadViewSet(dialog, *view);
        dialog.OnInitDialog();
        if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
            return ViewPropertiesOutcome::Cancelled;
        // An apply that reports false comes back as NotHandled, not Cancelled: Cancelled means
        // only that the user did not accept the dialog.
        return ApplyViewSet(page, doc, viewId, ViewSetFromDialog(dialog)) ? ViewPropertiesOutcome::Applied
                                                                          : ViewPropertiesOutcome::NotHandled;
    }
    CDlgSecItemSet dialog(parent);
    LoadSecItemSet(dialog, *view);
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return ViewPropertiesOutcome::Cancelled;
    return ApplySecItemSet(page, doc, viewId, SecItemSetFromDialog(dialog)) ? ViewPropertiesOutcome::Applied
                                                                           : ViewPropertiesOutcome::NotHandled;
}

} // namespace zr::section
