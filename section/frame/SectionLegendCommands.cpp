#include "section/frame/SectionLegendCommands.h"

#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionAxis.h"
#include "section/dialogs/CDlgSectionLegend.h"
#include "section/dialogs/CDlgSectionMapLegend.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace zr::section {

namespace {

bool HasSectionDocument(const CDlgSecView& view) { return view.GetSecDoc() != nullptr; }

// The main frame holding the view: it outlives the section window, so a
// dialog waiting on its stack is never deleted under it.
QWidget* MainFrameOf(CDlgSecView& view)
{
    for (QWidget* w = &view; w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    }
    return nullptr;
}

// A dialog that hides itself while the user drags on the view: the program
// stays live meanwhile, and the dialog is rejected when the view or its
// document goes. True after OK with the view still there; the drawing tool
// then ends.
bool RunPickingDialog(CDlgSecView& view, QDialog& dialog)
{
    QPointer<CDlgSecView> alive(&view);
    RejectDialogWhenGone(dialog, {&view, view.GetSecDoc()});
    const bool ok = ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
    if (!ok || !alive)
        return false;
    alive->EndDrawingTool();
    return true;
}

bool EditAxis(CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* axis = dynamic_cast<CSectionAxis*>(&layer);
    if (!axis)
        return false;
    CDlgSectionAxis dialog;
    dialog.m_pGroup = axis;
    dialog.m_pDoc = &doc;
    dialog.OnInitDialog();
    const bool ok = ZrModalDialog::Run(dialog) == QDialog::Accepted;
    if (ok)
        view.EndDrawingTool();
    return ok;
}

bool EditLegend(CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* legend = dynamic_cast<CSectionLegend*>(&layer);
    auto* page = dynamic_cast<model::ZrSecBasemap*>(layer.GetOwner());
    if (!legend || !page)
        return false;
    CDlgSectionLegend dialog(CDlgSectionLegend::kEditMode, &view, &view);
    dialog.m_pGroup = legend;
    dialog.m_pSecMap = page;
    dialog.m_pDoc = &doc;
    dialog.OnInitDialog();
    const bool ok = ZrModalDialog::Run(dialog) == QDialog::Accepted;
    if (ok)
        view.EndDrawingTool();
    return ok;
}

bool DrawSectionLegend(CDlgSecView& view)
{
    // A placing dialog still waiting for its marquee goes first.
    view.BeginPlacement(nullptr, false);
    model::ZrSecBasemap* page = view.GetSectionMap();
    if (!page)
        return false;
    CDlgSectionLegend dialog(CDlgSectionLegend::kCreateMode, &view, MainFrameOf(view));
    dialog.m_pSecMap = page;
    dialog.m_pDoc = view.GetSecDoc();
    dialog.OnInitDialog();
    // Nothing to draw a legend for: done, and nothing changed.
    if (dialog.ClosedAtOnce())
        return false;
    return RunPickingDialog(view, dialog) && dialog.Result();
}

bool DrawGridLegend(CDlgSecView& view)
{
    view.BeginPlacement(nullptr, false);
    model::ZrSecBasemap* page = view.GetSectionMap();
    if (!page)
        return false;
    CDlgSectionMapLegend dialog(&view, MainFrameOf(view));
    dialog.m_pSecMap = page;
    dialog.m_pDoc = view.GetSecDoc();
    dialog.OnInitDialog();
    return RunPickingDialog(view, dialog) && dialog.m_pLegend;
}

} // namespace

void InstallSectionLegendCommands()
{
    CSectionGroupTools::SetLayerPropertiesHandler(model::kGroupTypeSectionAxis, EditAxis);
    CSectionGroupTools::SetLayerPropertiesHandler(model::kGroupTypeSectionLegend, EditLegend);

    CDlgSecView::DialogCommand sectionLegend;
    sectionLegend.run = DrawSectionLegend;
    sectionLegend.enabled = HasSectionDocument;
    sectionLegend.rebuildOnOk = true;
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdSectionLegend, sectionLegend);

    CDlgSecView::DialogCommand gridLegend;
    gridLegend.run = DrawGridLegend;
    gridLegend.enabled = HasSectionDocument;
    gridLegend.rebuildOnOk = true;
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdGridLegend, gridLegend);
}

} // namespace zr::section
