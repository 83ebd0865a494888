#include "section/frame/SectionDigitCommands.h"

#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/CDlgSecCreateOutline.h"
#include "section/dialogs/CDlgSecSaveOutline.h"
#include "section/layers/SectionOutlineFiles.h"
#include "section/view/CDlgSecView.h"

namespace zr::section {

namespace {

void InstallCreate(int id, SectionOutlineKind kind)
{
    CDlgSecView::DialogCommand create;
    // The tool stays open beside the view: nothing is confirmed here, its
    // own buttons change the page.
    create.run = [kind](CDlgSecView& view) {
        OpenSectionDigitDialog(view, kind);
        return false;
    };
    CDlgSecView::SetDialogCommand(id, create);
}

void InstallSave(int id, SectionOutlineKind kind)
{
    CDlgSecView::DialogCommand save;
    // Writing a file leaves the page as it is.
    save.run = [kind](CDlgSecView& view) {
        model::ZrSecBasemap* page = view.GetSectionMap();
        return page && RunSectionOutlineSave(*page, kind, &view);
    };
    CDlgSecView::SetDialogCommand(id, save);
}

} // namespace

void InstallSectionDigitCommands()
{
    InstallCreate(CDlgSecView::kCmdCreatePolyline, SectionOutlineKind::Polyline);
    InstallCreate(CDlgSecView::kCmdCreatePolygon, SectionOutlineKind::Polygon);
    InstallSave(CDlgSecView::kCmdSavePolyline, SectionOutlineKind::Polyline);
    InstallSave(CDlgSecView::kCmdSavePolygon, SectionOutlineKind::Polygon);
}

} // namespace zr::section
