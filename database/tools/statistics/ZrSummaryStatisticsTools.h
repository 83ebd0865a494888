#pragma once
// The summary statistics, line/column report, point distance and histogram
// commands of the database window and the main menu.
class CDlgGridView;

namespace zr {

// The launchers (each runs its dialog modally over the view); the result of
// the dialog, -1 when it did not run.
int RunSummaryStatistics(CDlgGridView& view);
int RunLineColumnReport(CDlgGridView& view);
int RunPointDistance(CDlgGridView& view);
int RunHistogramAnalysis(CDlgGridView& view);

// Hooks the four commands in: "Summary Statistics" (main menu and the column
// header's menu), "Line/Data Column Report", "Point Distance Calculation"
// and "Histogram Analysis".
void InstallSummaryStatisticsTools();

} // namespace zr
