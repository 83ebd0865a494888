#pragma once
// The two settings dialogs of a profile pane, run from its context menu.
class CDlgChartView;

// "Profile Curve Settings": edits the pane's curve groups one at a time and
// its X channel and axis options; every change shows in the pane at once.
// True when the dialog closed with OK (changes made before a Cancel stay).
bool RunProfileCurveSettings(CDlgChartView& pane);

// "Remove Profile Curve": asks which curve groups to remove and removes them.
// True when groups were removed.
bool RunRemoveProfileCurves(CDlgChartView& pane);
