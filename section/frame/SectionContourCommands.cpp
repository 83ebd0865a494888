/*
 * Opens the section contour dialogs from the main frame and from the layer pane. The main frame
 * command goes through RunOnFirstSectionWindow, which finds the map and, after OK, marks the
 * document and redraws the view. The two pane handlers only report whether the dialog ended with
 * OK. Each route fills in the dialog's pointers before OnInitDialog and then runs it modally.
 */
#include "section/frame/SectionContourCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionContour.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/layers/CSectionContour.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>

namespace zr {

namespace {

constexpr int kCmdSectionContours = 33251;

// "Section Contours" of the main frame.
void RunSectionContours(CMainFrame& frame)
{
    // Capturing the frame by reference is fine because the function runs before this call returns.
    // No grid layer is set on this route, unlike in AddContours.
    RunOnFirstSectionWindow(frame, [&frame](model::ZrSecBasemap& page, ZrPageDocument& doc) {
        section::CDlgSectionContour dialog(&frame);
        dialog.m_pSecMap = &page;
        dialog.m_pDoc = &doc;
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });
}

// "Add Contours" on a section grid layer of the pane; the pane marks the
// document modified and redraws after OK.
bool AddContours(CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& grid)
{
    // Without a section map there is nothing to contour, so no dialog opens and the pane is told
    // false.
    model::ZrSecBasemap* page = doc.GetSectionMap();
    if (!page)
        return false;
    section::CDlgSectionContour dialog(&view);
    dialog.m_pSecMap = page;
    dialog.m_pDoc = &doc;
    dialog.m_pGridGroup = &grid;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

// "Properties" of a contour layer.
bool EditContours(CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer)
{
    // The handler receives the base type; a layer of another class ends here before any dialog is
    // made.
    auto* contours = dynamic_cast<section::CSectionContour*>(&layer);
    if (!contours)
        return false;
    section::CDlgSectionContourProperty dialog(&view);
    dialog.m_pGroup = contours;
    dialog.m_pDoc = &doc;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace

void InstallSectionContourTools()
{
    // The frame comes from the context at each call, so nothing is captured and installing needs
    // no existing main frame.
    SetFrameTool(kCmdSectionContours, [](ZrFrameToolContext& c) { RunSectionContours(c.frame); });
    CSectionGroupTools::SetAddContoursHandler(AddContours);
    CSectionGroupTools::SetLayerPropertiesHandler(model::kGroupTypeSectionContour, EditContours);
}

} // namespace zr
