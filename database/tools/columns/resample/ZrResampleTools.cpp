#include "database/tools/columns/resample/ZrResampleTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/columns/resample/CDlgResampleChannel.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunResampleChannel(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgResampleChannel dlg(view.GetDataBase(), &view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallResampleTools()
{
    // The window is refreshed after every run, OK or not (the command's
    // refresh rule).
    SetDatabaseTool(kCmdResampleChannel,
                    [](ZrDatabaseToolContext& c) { return RunResampleChannel(c.view) == QDialog::Accepted; });
}

} // namespace zr
