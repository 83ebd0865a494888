/*
 * Turns each statistics command into a filled ZrReportStatInput or a property dialog and runs it
 * modally. A column command gets its column either from a picker dialog (main menu) or from the
 * grid's selection (spreadsheet); both routes meet in the three scope functions, which check what
 * their scope needs before the report opens. The array command has its own picker and fills the
 * input itself. InstallStatisticsTools binds the command numbers to these routes, and no figure is
 * computed here.
 */
#include "database/tools/stats/ZrStatisticsTools.h"

#include <QDialog>
#include <QItemSelectionRange>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/pickers/CDlgSelectChannel.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/stats/CDlgDatabaseProperty.h"
#include "database/tools/stats/CDlgReportStatistic.h"
#include "database/tools/stats/CDlgSelectArray.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

int runStatisticsReport(ZrDataBase* db, const ZrReportStatInput& input)
{
    // No owner: the report stands apart from the window it was started in.
    CDlgReportStatistic dlg;
    dlg.SetDataBase(db);
    dlg.SetInput(input);
    return RunReportStatistic(dlg);
}

QString noSelectedLineText()
{
    return Lang("No line is selected, please select the line that needs statistics!",
                "没有选中测线，请选择需要统计的测线！");
}

} // namespace

int StatisticalToolCurrentLine(CDlgGridView& view, int column, int firstRow, int lastRow)
{
    ZrDataBase* db = view.GetDataBase();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    // A missing database, line or column all end in a null `ch`, so one message covers the three
    // cases and the clamping below can rely on `ch`.
    ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
    if (!ch) {
        zrtool::ToolMessage(Lang("The current column is empty!", "当前列为空！"), &view);
        return -1;
    }
    ZrReportStatInput input;
    input.scope = kStatScopeCurrentLine;
    input.column = column;
    // The last row is cut first and then bounds the first row. With 100 points, rows 50 to 250
    // become 50 to 99 and rows 120 to 250 become 99 to 99; an empty column gives -1 for both.
    input.lastRow = std::min(lastRow, ch->GetChannelPointCount() - 1);
    input.firstRow = std::min(firstRow, input.lastRow);
    return runStatisticsReport(db, input);
}

int StatisticalToolSelectedLines(CDlgGridView& view, int column)
{
    ZrDataBase* db = view.GetDataBase();
    bool any = false;
    // Stops at the first selected line. Without a database the loop never runs, so that case gets
    // the same message as an empty selection.
    for (int i = 0; db && i < db->GetLineCount() && !any; ++i)
        any = db->GetLineSelect(i);
    if (!any) {
        zrtool::ToolMessage(noSelectedLineText(), &view);
        return -1;
    }
    ZrReportStatInput input;
    input.scope = kStatScopeSelectedLines;
    input.column = column;
    input.firstRow = 0;
    return runStatisticsReport(db, input);
}

int StatisticalToolAllLines(CDlgGridView& view, int column)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return -1;
    ZrReportStatInput input;
    input.scope = kStatScopeAllLines;
    input.column = column;
    input.firstRow = 0;
    return runStatisticsReport(db, input);
}

int ColumnStatistics(CDlgGridView& view, int scope)
{
    ZoralGrid* grid = view.GetGrid();
    // Without a grid the range is a default one, which is invalid, so it is told to the user as
    // "no data selected".
    const QItemSelectionRange range = grid ? grid->FirstRange() : QItemSelectionRange();
    if (!range.isValid() || range.isEmpty()) {
        zrtool::ToolMessage(Lang("Please select data!", "请选择数据！"), &view);
        return -1;
    }
    if (range.left() != range.right()) {
        zrtool::ToolMessage(Lang("Please select a column of data!", "请选择一列数据！"), &view);
        return -1;
    }
    // Grid rows and columns are passed on unchanged as point and column numbers. Only the current
    // line uses the selected rows; the other scopes take just the column.
    switch (scope) {
    case kStatScopeCurrentLine:
        return StatisticalToolCurrentLine(view, range.left(), range.top(), range.bottom());
    case kStatScopeSelectedLines:
        return StatisticalToolSelectedLines(view, range.left());
    default:
        return StatisticalToolAllLines(view, range.left());
    }
}

int StatisticalToolWithPicker(CDlgGridView& view, int scope)
{
    ZrDataBase* db = view.GetDataBase();
    CDlgSelectChannel dlg(&view);
    // The tests run left to right: the picker opens only when there is a database with columns,
    // and its choice is read only after OK.
    if (!db || !dlg.HasColumns() || ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.Channel() < 0)
        return -1;
    switch (scope) {
    case kStatScopeCurrentLine: {
        ZrLine* line = db->GetCurLine();
        // The whole line, rows 0 to count - 1. Without a current line the call still goes through,
        // so that its own check tells the user.
        return StatisticalToolCurrentLine(view, dlg.Channel(), 0, line ? line->GetPointCount() - 1 : -1);
    }
    case kStatScopeSelectedLines:
        return StatisticalToolSelectedLines(view, dlg.Channel());
    default:
        return StatisticalToolAllLines(view, dlg.Channel());
    }
}

int StatisticalToolArray(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return -1;
    CDlgSelectArray picker(db, &view);
    if (ZrModalDialog::Run(picker) != QDialog::Accepted)
        return -1;
    ZrReportStatInput input;
    input.scope = picker.Scope();
    input.arrayMode = 1;
    input.arrayLabel = picker.ArrayLabel();
    input.column = 0;
    ZrLine* line = db->GetCurLine();
    // Rows are set for the current line only; the other scopes keep the -1 defaults.
    if (input.scope == kStatScopeCurrentLine && line) {
        input.firstRow = 0;
        input.lastRow = line->GetPointCount() - 1;
    }
    return runStatisticsReport(db, input);
}

int DatabaseInformation(CDlgGridView& view)
{
    CDlgDatabaseProperty dlg(view.GetDataBase(), &view);
    return ZrModalDialog::Run(dlg);
}

void InstallStatisticsTools()
{
    // Builds the handler for one scope. The scope is captured by value because the handler is kept
    // after this function has returned. A check's -1 and a rejected dialog both count as false.
    const auto picked = [](int scope) {
        return [scope](ZrDatabaseToolContext& c) {
            return StatisticalToolWithPicker(c.view, scope) == QDialog::Accepted;
        };
    };
    SetDatabaseTool(kCmdStatisticsCurrentLine, picked(kStatScopeCurrentLine));
    SetDatabaseTool(kCmdStatisticsSelectedLines, picked(kStatScopeSelectedLines));
    SetDatabaseTool(kCmdStatisticsAllLines, picked(kStatScopeAllLines));
    SetDatabaseTool(kCmdStatisticsArray,
                    [](ZrDatabaseToolContext& c) { return StatisticalToolArray(c.view) == QDialog::Accepted; });
    // The spreadsheet's own commands; the main menu's "Database Information"
    // reaches the view's.
    using namespace gridcmd;
    // Two of the spreadsheet's commands share the current-line scope. These handlers return
    // nothing, so the tools' results are dropped.
    SetViewTool(kStatCurrentLines, [](CDlgGridView& v) { ColumnStatistics(v, kStatScopeCurrentLine); });
    SetViewTool(kStatistics, [](CDlgGridView& v) { ColumnStatistics(v, kStatScopeCurrentLine); });
    SetViewTool(kStatSelectedLines, [](CDlgGridView& v) { ColumnStatistics(v, kStatScopeSelectedLines); });
    SetViewTool(kStatAllLines, [](CDlgGridView& v) { ColumnStatistics(v, kStatScopeAllLines); });
    SetViewTool(kDatabaseInformation, [](CDlgGridView& v) { DatabaseInformation(v); });
}

} // namespace zr
