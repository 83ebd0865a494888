#pragma once
// The main frame's text import commands ("Ascii", "Excel" and "Access" in
// the Database menu's Import entries): choose the files, check them, run
// the import wizard on the active database window, then show the window's
// current line again. "Excel" and "Access" are the same wizard, its file
// question starting on workbooks or on Access databases.
#include <QString>
#include <QStringList>

class CDlgGridView;
class CMainFrame;

namespace zr {

// The commands' ids in the command table.
inline constexpr int kCmdAsciiImport = 32962;
inline constexpr int kCmdExcelImport = 33148;
inline constexpr int kCmdAccessImport = 33420;

// What the file question offers first.
enum class ImportSourceKind { Text, Workbook, Access };

// The file question's caption and its filter (Qt's form); the filter's
// first entry, the one the question starts on, is that of `kind`.
QString ImportFileCaption(ImportSourceKind kind);
QString ImportFileFilter(ImportSourceKind kind);

// The files to import from a multi-selection: in the chosen order, each
// path once, leaving out files that cannot be opened or are empty. `message`
// is set, and the list empty, when no file is left ("All Open Files Are
// Empty!") or when the files do not all share the first one's extension
// ("The File Suffix Is Different, Please Reimport!").
QStringList CheckImportFiles(const QStringList& chosen, QString& message);

// The spreadsheet view of a database window that is the active one (made
// active first when another database window is found); null when there is none.
CDlgGridView* ActiveDatabaseView(CMainFrame& frame);

// The whole command. True when the wizard finished (and the view was refreshed).
bool RunAsciiImportCommand(CMainFrame& frame, ImportSourceKind kind = ImportSourceKind::Text);

// Registers the commands; they are offered while a database window is open.
void InstallImportCommands(CMainFrame& frame);

} // namespace zr
