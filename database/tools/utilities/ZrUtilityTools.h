#pragma once
// The database utility commands of the main frame: the sub-database tools of
// "Database Tools" > "Data Selection". ("New Database" belongs to the
// database windows, which run CDlgDataBaseNew.)
#include <QString>

class CMainFrame;
class ZrDataBase;

namespace zr {

inline constexpr int kCmdCreateSubDatabase = 32948;
inline constexpr int kCmdMaskColumnSubDatabase = 32953;

// Run the dialogs modally on `db` (without parent, windows of `frame`
// closed when their file is replaced); on OK `openAfter` receives the file
// written. The dialog's result.
int RunSubsetDatabase(CMainFrame* frame, ZrDataBase& db, const void* busyKey, QString& openAfter);
int RunMaskColumnSubDatabase(CMainFrame* frame, ZrDataBase& db, const void* busyKey, QString& openAfter);

// Hooks both commands into the database command table.
void InstallDatabaseUtilityTools();

} // namespace zr
