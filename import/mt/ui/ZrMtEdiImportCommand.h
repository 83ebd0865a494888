#pragma once
// The main frame's "MT_EDI Import" command: choose EDI files, check them,
// run the import dialog on the active database window, then show the
// window's current line and its lines list again.
#include <QString>
#include <QStringList>

class CMainFrame;

namespace zr {
struct ZrDatabaseToolContext;
}

namespace zr {

// The command's id in the command table.
inline constexpr int kCmdMtEdiImport = 33340;

// The files to import from a multi-selection: in the chosen order, each
// path once. Files that cannot be opened or are empty go to `leftOut`.
// `message` is set, and the list empty, when no file is left ("All Open
// Files Are Empty!") or when the files do not all share the first one's
// extension ("The File Suffix Is Different, Please Reimport!").
QStringList CheckMtEdiFiles(const QStringList& chosen, QStringList& leftOut, QString& message);

// Files for a message: one a line, indented, the first 20 and then how many
// more there are.
QString MtEdiFileList(const QStringList& files);

// The command's work on the active database window: asks for the files,
// checks them and runs the dialog. True when the dialog ended with OK; the
// database command then shows the current line and the lines list again.
bool RunMtEdiImportTool(ZrDatabaseToolContext& context);

// Hooks the tool into the database command (offered while a database
// window is open).
void InstallMtEdiImportCommand(CMainFrame& frame);

} // namespace zr
