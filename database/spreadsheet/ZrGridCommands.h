#pragma once
// Command ids of the spreadsheet: its context menus, the database toolbar and
// the clipboard keys. The same ids run from the main menu through the view.
#include <QString>

#include <functional>

class CDlgGridView;

namespace zr::gridcmd {

constexpr int kSave = 33076;
constexpr int kLinesList = 33087;
constexpr int kSaveDatabase = 32885;
constexpr int kDiscardChanges = 32887;
constexpr int kSaveDatabaseAs = 32888;
constexpr int kCut = 57635;
constexpr int kDelete = 33293;
constexpr int kCopy = 57634;
constexpr int kPaste = 57637;
constexpr int kClear = 57632;
constexpr int kOrganize = 33079;
constexpr int kEditColumn = 32905;
constexpr int kSetMainColumn = 32917;
constexpr int kCancelMainColumn = 32918;
constexpr int kDeleteColumn = 32879;
constexpr int kDeleteArray = 33222;
constexpr int kDeleteAllColumns = 32875;
constexpr int kProtectColumn = 32878;
constexpr int kUnprotectColumn = 32882;
constexpr int kProtectAll = 32880;
constexpr int kUnprotectAll = 32881;
constexpr int kNewColumn = 32873;
constexpr int kInsertColumn = 32872;
constexpr int kCreateMask = 33229;
constexpr int kHideColumn = 32855;
constexpr int kDisplayColumn = 33094;
constexpr int kHideAllColumns = 32856;
constexpr int kDisplayAllColumns = 32857;
constexpr int kDeleteSelectedColumns = 33151;
constexpr int kSetX = 32963;
constexpr int kSetY = 32964;
constexpr int kDrawProfile = 32861;
constexpr int kRemoveProfile = 32977;
constexpr int kCopyColumn = 32902;
constexpr int kReferenceCopyColumn = 32903;
constexpr int kSummaryStatistics = 32955;
constexpr int kStatCurrentLines = 32895;
constexpr int kStatistics = 32900;
constexpr int kStatSelectedLines = 32986;
constexpr int kStatAllLines = 32985;
constexpr int kLineColumnReport = 32896;
constexpr int kPointDistance = 32897;
constexpr int kDatabaseInformation = 32987;
constexpr int kAddPoint = 32892;
constexpr int kInsertPoint = 32891;
constexpr int kDeletePoint = 32893;
constexpr int kCopyRow = 33260;
constexpr int kPasteRow = 33261;
constexpr int kPreviousLine = 33092;
constexpr int kNextLine = 33093;
constexpr int kAddArrayUnit = 33141;
constexpr int kDeleteArrayUnit = 33461;

// Commands whose tools (statistics, profile curves, reports, column copies,
// masks, array deletion, point insertion) are not part of this window yet:
// they are answered, and always disabled, until a tool is hooked in for them.
bool IsLaterTool(int id);
// A tool of another part of the program that answers one of those commands:
// hooking it in enables the command in the view's menus and the main menu;
// an empty function takes it out. Only ids of the spreadsheet's own tools
// are taken (false otherwise).
using ViewTool = std::function<void(CDlgGridView& view)>;
bool SetViewTool(int id, ViewTool tool);
bool HasViewTool(int id);
// Runs the hooked tool of `id` on `view`; false when there is none.
bool RunViewTool(int id, CDlgGridView& view);
// Every id the spreadsheet view answers.
bool IsSpreadsheetCommand(int id);
// Menu text of an id, in the current language.
QString CommandText(int id);

} // namespace zr::gridcmd
