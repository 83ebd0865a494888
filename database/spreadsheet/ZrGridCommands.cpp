/*
 * Keeps one table of the spreadsheet's commands and a separate registry of tools hooked in while
 * the program runs. Ids, menu texts and the right to accept a tool come from the table, which
 * never changes; whether a deferred command can run now depends on the registry. A tool has to be
 * hooked in with SetViewTool before RunViewTool finds it, and IsLaterTool changes its answer as
 * tools come and go. There is no locking around the registry.
 */
#include "database/spreadsheet/ZrGridCommands.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/text/ZrLanguage.h"

namespace zr::gridcmd {

namespace {

struct GridCommandEntry {
    int id;
    const char* english;
    const char* chinese;
    // True for the ids that SetViewTool accepts; the others are refused there even when the id is
    // in the table.
    bool later;
};

// An id listed here also counts as a spreadsheet command and gets its menu text from here. Ids
// must be unique, because the search stops at the first match. In a Qt menu the part after the tab
// shows as the shortcut and "&" marks the mnemonic letter.
constexpr GridCommandEntry kGridCommandEntries[] = {
    {kSave, "Save", "保存", false},
    {kLinesList, "Lines List", "测线列表", false},
    {kSaveDatabase, "Save Database", "保存数据库", false},
    {kDiscardChanges, "Cancel Save Database", "取消保存数据库", false},
    {kSaveDatabaseAs, "Save Database as", "数据库另存为", false},
    {kCut, "Cu&t\tCtrl+X", "剪切(&T)\tCtrl+X", false},
    {kDelete, "Delete", "删除", false},
    {kCopy, "&Copy\tCtrl+C", "复制(&C)\tCtrl+C", false},
    {kPaste, "&Paste\tCtrl+V", "粘贴(&P)\tCtrl+V", false},
    {kClear, "Clear", "清除", false},
    {kOrganize, "Organize Current Database", "整理当前数据库", false},
    {kEditColumn, "Edit Column", "编辑列", false},
    {kSetMainColumn, "Set Main Column", "设置主列", false},
    {kCancelMainColumn, "Cancel Main Column", "取消主列", false},
    {kDeleteColumn, "Delete Column", "删除列", false},
    {kDeleteArray, "Delete Array", "删除阵列", true},
    {kDeleteAllColumns, "Delete All Columns", "删除所有列", false},
    {kProtectColumn, "Column Protection", "列保护", false},
    {kUnprotectColumn, "Cancel Column Protection", "取消列保护", false},
    {kProtectAll, "Protect All Columns", "保护所有列", false},
    {kUnprotectAll, "Unprotect All Columns", "取消保护所有列", false},
    {kNewColumn, "New Column", "新建列", false},
    {kInsertColumn, "Insert Column", "插入列", false},
    {kCreateMask, "Create Mask Column", "创建掩码列", true},
    {kHideColumn, "Hide Column", "隐藏列", false},
    {kDisplayColumn, "Display Column", "显示列", false},
    {kHideAllColumns, "Hide All Columns", "隐藏所有列", false},
    {kDisplayAllColumns, "Display All Columns", "显示所有列", false},
    {kDeleteSelectedColumns, "Delete Selected Columns", "删除选定列", true},
    {kSetX, "Set X", "设为 X", false},
    {kSetY, "Set Y", "设为 Y", false},
    {kDrawProfile, "Draw Profile Curve", "绘制剖面曲线", false},
    {kRemoveProfile, "Remove Profile Curve", "移除剖面曲线", false},
    {kCopyColumn, "Copy Column", "复制列", true},
    {kReferenceCopyColumn, "Reference Copy Column", "参考复制列", true},
    {kSummaryStatistics, "Summary Statistics", "汇总统计", true},
    {kStatCurrentLines, "Statistical Tool(Current Lines)", "统计工具(当前测线)", true},
    {kStatistics, "Statistics", "统计", true},
    {kStatSelectedLines, "Statistical Tool(Selected Lines)", "统计工具(选定测线)", true},
    {kStatAllLines, "Statistical Tool(All Lines)", "统计工具(所有测线)", true},
    {kLineColumnReport, "Line/Data Column Report", "测线/数据列报告", true},
    {kPointDistance, "Point Distance Calculation", "点距计算", true},
    {kDatabaseInformation, "Statistical Tool(Database Information)", "统计工具(数据库信息)", true},
    {kAddPoint, "Add Point", "添加点", false},
    {kInsertPoint, "Insert Point", "插入点", true},
    {kDeletePoint, "Delete Point", "删除点", false},
    {kCopyRow, "Copy Row", "复制行", false},
    {kPasteRow, "Paste Row", "粘贴行", false},
    {kPreviousLine, "Previous Line", "上一条测线", false},
    {kNextLine, "Next Line", "下一条测线", false},
    {kAddArrayUnit, "Add Array Unit", "添加阵列单元", false},
    {kDeleteArrayUnit, "Delete Array Unit", "删除阵列单元", true},
};

const GridCommandEntry* findGridCommand(int id)
{
    for (const GridCommandEntry& e : kGridCommandEntries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// Held inside a function so that the map is built on first use; a tool hooked in during the static
// initialisation of another source file still finds it ready.
std::map<int, ViewTool>& gridViewTools()
{
    static std::map<int, ViewTool> tools;
    return tools;
}

} // namespace

// Combines both sources: kStatistics gives true until a tool is hooked in and true again once it
// is taken out, while kCut and unknown ids give false.
bool IsLaterTool(int id)
{
    const GridCommandEntry* e = findGridCommand(id);
    return e && e->later && !HasViewTool(id);
}

bool SetViewTool(int id, ViewTool tool)
{
    const GridCommandEntry* e = findGridCommand(id);
    if (!e || !e->later)
        return false;
    // An empty function is erased instead of stored, because HasViewTool only looks for the key
    // and RunViewTool would throw when calling an empty one. A second tool for the same id
    // replaces the first; taking out an absent one still returns true.
    if (tool)
        gridViewTools()[id] = std::move(tool);
    else
        gridViewTools().erase(id);
    return true;
}

bool HasViewTool(int id)
{
    return gridViewTools().count(id) != 0;
}

bool RunViewTool(int id, CDlgGridView& view)
{
    const auto it = gridViewTools().find(id);
    if (it == gridViewTools().end())
        return false;
    // Copy: the tool may hook tools in or out while it runs.
    const ViewTool tool = it->second;
    tool(view);
    return true;
}

bool IsSpreadsheetCommand(int id)
{
    return findGridCommand(id) != nullptr;
}

QString CommandText(int id)
{
    const GridCommandEntry* e = findGridCommand(id);
    if (!e)
        return QString();
    return QString::fromUtf8(zr::IsEnglish() ? e->english : e->chinese);
}

} // namespace zr::gridcmd
