#pragma once
// Entry point of the Database Calculator for the main frame's commands.
class CDlgGridView;

namespace zr {

// "Database Calculator" (Database Tools).
inline constexpr int kCmdDatabaseCalculator = 32956;

// Runs the calculator over the view's database; returns the dialog's result.
int RunDatabaseCalculator(CDlgGridView& view);

// Plugs the calculator into the main frame's database commands.
void InstallCalculatorTools();

} // namespace zr
