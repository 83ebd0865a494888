#pragma once
// Entry points of the column copy, decimation, unit conversion and decimal
// places tools for the main frame's and the spreadsheet's commands.
class CDlgGridView;
class ZrDataBase;

namespace zr {

// Database Tools > Column Tools: "Copy Column", "Reference Copy Column"
// (answered by the spreadsheet's own commands), "Decimate", "Decimal Places
// Setting"; Database Tools > "Unit Conversion".
inline constexpr int kCmdCopyColumn = 32898;
inline constexpr int kCmdReferenceCopyColumn = 32899;
inline constexpr int kCmdDecimate = 32916;
inline constexpr int kCmdDecimalPlacesSetting = 33357;
inline constexpr int kCmdUnitConversion = 33313;

// Each runs its dialog modally over the view's database; returns the
// dialog's result. The copy and decimation dialogs refresh the view
// themselves after a completed run.
int RunCopyColumn(CDlgGridView& view);
int RunReferenceCopyColumn(CDlgGridView& view);
int RunDecimate(CDlgGridView& view);
int RunDecimalPlacesSetting(CDlgGridView& view);
// Without a parent window (the command refreshes the window afterwards).
int RunUnitConversion(ZrDataBase& db);

// Plugs the five tools into the main frame's database commands and the
// spreadsheet's column-header menu.
void InstallColumnCopyTools();

} // namespace zr
