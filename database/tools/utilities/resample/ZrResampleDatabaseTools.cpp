/*
 * Connects three database commands to their modal dialogs. InstallResampleDatabaseTools registers
 * one handler per command number, and must run before the commands can reach these dialogs. Each
 * handler takes what it needs from the context and reports true only when its dialog was accepted.
 */
#include "database/tools/utilities/resample/ZrResampleDatabaseTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/utilities/renumber/CDlgRefidDatabase.h"
#include "database/tools/utilities/renumber/CDlgSameFidIncrement.h"
#include "database/tools/utilities/resample/CDlgChannelReSample.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {
constexpr int kCmdColumnDataResampling = 33507;
constexpr int kCmdDataRenumbering = 32940;
constexpr int kCmdSameBasePointResampling = 32941;
} // namespace

int RunChannelReSample(CMainFrame* frame, ZrDataBase& db, QString& openAfter)
{
    CDlgChannelReSample dlg(&db);
    dlg.SetMainFrame(frame);
    const int result = ZrModalDialog::Run(dlg);
    // An accepted dialog can still give an empty path, after a cancelled run or a failed save, so
    // OK alone does not mean there is a file to open.
    openAfter = result == QDialog::Accepted ? dlg.NewDatabasePath() : QString();
    return result;
}

int RunRefidDatabase(CDlgGridView& view)
{
    // A view without a database counts as a cancelled dialog, so the handler reports false.
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgRefidDatabase dlg(view.GetDataBase(), &view, &view);
    return ZrModalDialog::Run(dlg);
}

int RunSameFidIncrement(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgSameFidIncrement dlg(view.GetDataBase(), &view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallResampleDatabaseTools()
{
    SetDatabaseTool(kCmdColumnDataResampling, [](ZrDatabaseToolContext& c) {
        return RunChannelReSample(&c.frame, c.db, c.openAfter) == QDialog::Accepted;
    });
    SetDatabaseTool(kCmdDataRenumbering,
                    [](ZrDatabaseToolContext& c) { return RunRefidDatabase(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdSameBasePointResampling,
                    [](ZrDatabaseToolContext& c) { return RunSameFidIncrement(c.view) == QDialog::Accepted; });
}

} // namespace zr
