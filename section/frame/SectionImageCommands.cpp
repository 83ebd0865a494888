/*
 * Puts the image import dialog behind one main frame tool. The registered lambda passes the frame
 * on, and RunOnFirstSectionWindow supplies the page and document the dialog works on.
 */
#include "section/frame/SectionImageCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionImageImport.h"
#include "section/frame/SectionBuildTargets.h"

#include <QDialog>

namespace zr {

namespace {

constexpr int kCmdSectionImageImport = 33512;

// "Image Import" of the main frame.
void RunSectionImageImport(CMainFrame& frame)
{
    // The dialog takes its page and document before OnInitDialog, and only an accepted dialog
    // reports true to RunOnFirstSectionWindow.
    RunOnFirstSectionWindow(frame, [&frame](model::ZrSecBasemap& page, ZrPageDocument& doc) {
        section::CDlgSectionImageImport dialog(&frame);
        dialog.m_pSecMap = &page;
        dialog.SetDocument(&doc);
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });
}

} // namespace

void InstallSectionImageTools()
{
    SetFrameTool(kCmdSectionImageImport, [](ZrFrameToolContext& c) { RunSectionImageImport(c.frame); });
}

} // namespace zr
