// "Section Grid" on the active database window: the gridding dialog with the
// section map windows of the main frame as its targets.
#include "section/frame/SectionGridCommand.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/frame/SectionBuildTargets.h"

#include <QDialog>

namespace zr {

namespace {

constexpr int kCmdSectionGrid = 33303;

} // namespace

void InstallSectionGridTool()
{
    SetDatabaseTool(kCmdSectionGrid, [](ZrDatabaseToolContext& c) {
        section::CDlgSectionGriding dialog(&c.db);
        dialog.SetTargets(MainFrameSectionTargets(c.frame));
        dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        dialog.OnInitDialog();
        return ZrModalDialog::Run(dialog) == QDialog::Accepted;
    });
}

} // namespace zr
