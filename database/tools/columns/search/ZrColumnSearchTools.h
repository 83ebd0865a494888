#pragma once
// Entry points of the column search and repetition tools for the main
// frame's commands.
class CDlgGridView;

namespace zr {

// "Search", "Search/Replace", "Mask Repeated Values", "Data Collate of Same
// Location" (Database Tools, Column Tools).
inline constexpr int kCmdColumnSearch = 32904;
inline constexpr int kCmdColumnSearchReplace = 32906;
inline constexpr int kCmdMaskRepeatedValues = 32931;
inline constexpr int kCmdCollateSameLocation = 32908;

// Each runs its dialog over the view's database and returns the dialog's
// result. The searches work on the view itself; the repetition tools get
// the view's database.
int RunColumnSearch(CDlgGridView& view);
int RunColumnSearchReplace(CDlgGridView& view);
int RunMaskRepeatedValues(CDlgGridView& view);
int RunCollateSameLocation(CDlgGridView& view);

// Plugs the four tools into the main frame's database commands.
void InstallColumnSearchTools();

} // namespace zr
