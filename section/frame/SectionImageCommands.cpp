#include "section/frame/SectionImageCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionImageImport.h"
#include "section/frame/CChildFrameSec.h"
#include "section/view/CDlgSecView.h"

#include <QDialog>
#include <QPointer>

namespace zr {

namespace {

constexpr int kCmdSectionImageImport = 33512;

// "Image Import" of the main frame: the section map of the first visible
// section window, found without activating it; nothing without one. After
// OK that window comes to the front and is redrawn.
void RunSectionImageImport(CMainFrame& frame)
{
    QPointer<CChildFrameSec> window(CChildFrameSec::From(frame.FindSectionFrame(0)));
    ZrPageDocument* doc = window ? window->GetPageDoc() : nullptr;
    auto* page = doc ? dynamic_cast<model::ZrSecBasemap*>(doc->GetPage()) : nullptr;
    if (!page)
        return;
    section::CDlgSectionImageImport dialog(&frame);
    dialog.m_pSecMap = page;
    dialog.SetDocument(doc);
    dialog.OnInitDialog();
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted || !window)
        return;
    frame.ActivateChildFrame(window.data());
    doc->SetModifiedFlag(true);
    if (auto* view = qobject_cast<CDlgSecView*>(window->GetPageView())) {
        view->EndDrawingTool();
        view->RefreshView(true);
    }
}

} // namespace

void InstallSectionImageTools()
{
    SetFrameTool(kCmdSectionImageImport, [](ZrFrameToolContext& c) { RunSectionImageImport(c.frame); });
}

} // namespace zr
