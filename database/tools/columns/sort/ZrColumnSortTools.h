#pragma once
// Entry points of the three sorting tools for the main frame's commands.
class ZrDataBase;

namespace zr {

// "Sort All by Single Column", "Sort All by Multiple Columns" and "Sort
// Specified Column" (Database Tools, Column Tools).
inline constexpr int kCmdSortAllBySingleColumn = 32910;
inline constexpr int kCmdSortAllByMultipleColumns = 32912;
inline constexpr int kCmdSortSpecifiedColumn = 32913;

// Each runs its dialog modally over `db` (without a parent window; the
// command refreshes the window after OK). `busyKey` is the database window's
// document, busy while the work runs. Returns the dialog's result.
int RunSortAllBySingleColumn(ZrDataBase& db, const void* busyKey = nullptr);
int RunSortAllByMultipleColumns(ZrDataBase& db, const void* busyKey = nullptr);
int RunSortSpecifiedColumn(ZrDataBase& db, const void* busyKey = nullptr);

// Plugs the three tools into the main frame's database commands.
void InstallColumnSortTools();

} // namespace zr
