/*
 * Places and edits the north arrow, title block and scale bar of a section page. Placing is
 * modeless: BeginSurroundPlacement builds a dialog, hands it to the view and returns while the
 * user still has to mark the spot. Editing is modal and works on the existing item. Both paths
 * give the dialog the same finish callback, which updates the view after OK.
 */
#include "section/frame/SectionSurroundCommands.h"

#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CNorthArrow.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgLabelProperty.h"
#include "section/dialogs/CDlgNorthArrowProperty.h"
#include "section/dialogs/CDlgScaleProperty.h"
#include "section/dialogs/SectionSurroundDialog.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace zr {

namespace {

using section::SectionSurroundDialog;

// After an OK: the view ends its drawing tool and draws the page again.
std::function<void()> FinishOn(CDlgSecView& view)
{
    // A placing dialog can still be open when the view goes away, so the callback holds a guarded
    // pointer and does nothing once the view is deleted.
    QPointer<CDlgSecView> target(&view);
    return [target] {
        if (!target)
            return;
        target->EndDrawingTool();
        target->RefreshView(true);
    };
}

// The dialog of a command in create mode, or null.
SectionSurroundDialog* MakeCreateDialog(int command, QWidget* parent)
{
    // The new dialog is a child of the given parent, and the caller passes it on to the view's
    // placement. The null for an unlisted command is what makes BeginSurroundPlacement return
    // false.
    switch (command) {
    case CDlgSecView::kCmdNorthArrow:
        return new section::CDlgNorthArrowProperty(SectionSurroundDialog::kModeCreate, parent);
    case CDlgSecView::kCmdLabel:
        return new section::CDlgLabelProperty(SectionSurroundDialog::kModeCreate, parent);
    case CDlgSecView::kCmdScaleBar:
        return new section::CDlgScaleProperty(SectionSurroundDialog::kModeCreate, parent);
    default:
        return nullptr;
    }
}

QString PlacementTip(int command)
{
    // Call it only for a command MakeCreateDialog accepts: the default branch gives the scale bar
    // text to everything that is not a north arrow or label.
    switch (command) {
    case CDlgSecView::kCmdNorthArrow:
        return QStringLiteral("Marquee to specify the north arrow size!");
    case CDlgSecView::kCmdLabel:
        return QStringLiteral("Marquee to specify the title block size!");
    default:
        return QStringLiteral("Locate center position of scalebar with left mouse button.");
    }
}

// "Properties" of an item: its dialog in edit mode, modal over the view.
template <class Dialog, class Item>
bool EditSurroundItem(CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer)
{
    // Both casts must hold: the layer has to be of the class this instance edits, and its owner
    // has to be a section page. Otherwise no dialog opens.
    auto* item = dynamic_cast<Item*>(&layer);
    auto* page = dynamic_cast<model::ZrSecBasemap*>(layer.GetOwner());
    if (!item || !page)
        return false;
    Dialog dialog(SectionSurroundDialog::kModeEdit, &view);
    dialog.m_pSecMap = page;
    dialog.m_pDoc = &doc;
    dialog.m_pGroup = item;
    dialog.SetFinish(FinishOn(view));
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

bool BeginSurroundPlacement(CDlgSecView& view, int command)
{
    // The page is checked first, so a view without one keeps a placement that is already waiting.
    // An unknown command is noticed only after that placement has been dropped.
    model::ZrSecBasemap* page = view.GetSectionMap();
    if (!page)
        return false;
    // A dialog still waiting for its place goes first.
    view.BeginPlacement(nullptr, false);
    SectionSurroundDialog* dialog = MakeCreateDialog(command, &view);
    if (!dialog)
        return false;
    dialog->m_pSecMap = page;
    dialog->m_pDoc = view.GetSecDoc();
    dialog->SetFinish(FinishOn(view));
    dialog->OnInitDialog();
    // The flag picks the way of marking: true for the north arrow and label, which need a
    // rectangle, false for the scale bar, which needs one point.
    view.BeginPlacement(dialog, command != CDlgSecView::kCmdScaleBar);
    // The tip comes last, so the view is already set for marking when the user closes the message.
    ZrMessageBox::Info(PlacementTip(command), QStringLiteral("Tip!"), &view);
    return true;
}

void InstallSectionSurroundCommands()
{
    for (int command : {CDlgSecView::kCmdNorthArrow, CDlgSecView::kCmdLabel, CDlgSecView::kCmdScaleBar}) {
        // Each pass registers its own lambda with the command captured by value, since the loop
        // variable is gone when the command runs.
        CDlgSecView::DialogCommand place;
        // The dialog works on its own once placed: nothing to confirm here.
        place.run = [command](CDlgSecView& view) {
            BeginSurroundPlacement(view, command);
            return false;
        };
        // The command is offered only while the view has a document; whether that has a page is
        // checked again when placing starts.
        place.enabled = [](const CDlgSecView& view) { return view.GetSecDoc() != nullptr; };
        CDlgSecView::SetDialogCommand(command, place);
    }
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeMapLabel, EditSurroundItem<section::CDlgLabelProperty, items::CMapLabel>);
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeMapScaleBar, EditSurroundItem<section::CDlgScaleProperty, items::CMapScaleBar>);
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeNorthArrow, EditSurroundItem<section::CDlgNorthArrowProperty, items::CNorthArrow>);
}

} // namespace zr
