/*
 * Launches the statistics dialogs over a database window and ties them to their commands. Each
 * launcher returns -1 if the view has no database; otherwise it builds its dialog on the stack
 * with the view as parent, runs it modally and passes on the result.
 * InstallSummaryStatisticsTools() has to run before the commands can reach these launchers.
 */
#include "database/tools/statistics/ZrSummaryStatisticsTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/CDlgHistogram.h"
#include "database/tools/statistics/CDlgReortLine.h"
#include "database/tools/statistics/CDlgSummaryStat.h"
#include "database/tools/statistics/CDlgTotalDistance.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunSummaryStatistics(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return -1;
    // Checked before the dialog is built, so the user does not make choices for a run with nothing
    // to count.
    if (zrtool::SelectedLines(*db).empty()) {
        zrtool::ToolMessage(Lang("No line is selected, please select the line that needs statistics!",
                                 "没有选中测线，请选择需要统计的测线！"),
                            &view);
        return -1;
    }
    CDlgSummaryStat dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunLineColumnReport(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return -1;
    CDlgReortLine dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunPointDistance(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return -1;
    // This only informs: the dialog opens all the same, and its own check refuses to compute
    // without a column.
    if (db->GetChannelCount() == 0)
        zrtool::ToolMessage(Lang("No column is selected!", "没有选择数据列！"), &view);
    CDlgTotalDistance dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunHistogramAnalysis(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return -1;
    CDlgHistogram dlg(&view);
    dlg.OnInitDialog();
    return ZrModalDialog::Run(dlg);
}

void InstallSummaryStatisticsTools()
{
    using namespace gridcmd;
    SetViewTool(kSummaryStatistics, [](CDlgGridView& v) { RunSummaryStatistics(v); });
    SetViewTool(kLineColumnReport, [](CDlgGridView& v) { RunLineColumnReport(v); });
    SetViewTool(kPointDistance, [](CDlgGridView& v) { RunPointDistance(v); });
    // Unlike the view tools above, which drop the result, this one reports success. Only an
    // accepted dialog counts, so both a cancelled one and the -1 for a missing database give
    // false.
    SetDatabaseTool(32954, [](ZrDatabaseToolContext& c) { return RunHistogramAnalysis(c.view) == QDialog::Accepted; });
}

} // namespace zr
