#pragma once
// The main frame's "Column Data Resampling", "Data Renumbering" and
// "Resampling with the same base point and increment" commands.
class CDlgGridView;
class CMainFrame;
class ZrDataBase;
#include <QString>

namespace zr {

// Runs "Column Data Resampling" over `db`; `openAfter` gets the new file to
// open after OK ("" when none was written).
int RunChannelReSample(CMainFrame* frame, ZrDataBase& db, QString& openAfter);
int RunRefidDatabase(CDlgGridView& view);
int RunSameFidIncrement(CDlgGridView& view);

void InstallResampleDatabaseTools();

} // namespace zr
