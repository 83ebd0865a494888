#pragma once
// The processing commands of the main frame: each finds the database it
// works on, calls its function in its call shape and takes back what the
// function produced (refresh, result databases, grids, 3-D maps).
//
// A database command (every shape from Single to Two results, and Result
// Filter) makes a database window active (offering "Open Database" when none
// is open; Cancel ends the command silently), takes that window's spreadsheet
// view and database, and runs the function inside a tool run over that
// database with the window's busy key: the window and the project cannot be
// closed while it runs, and a function that returns -1 or throws leaves the
// database at the checkpoint taken before the call (the user's earlier
// unsaved edits kept) and the files it created removed. The refresh goes to
// the view taken at the start, with the current line read after the call.
//
// A function that is not available in this build says so (with its reason)
// without looking for a database first.
#include <QString>

#include <functional>

class CMainFrame;

namespace zr::proc {

// Runs processing command `id`. False when nothing ran (unknown id, no
// database found, the window busy). `result`, when given, receives what the
// function returned (-1 when nothing ran, when it was cancelled or failed,
// and for the not-available answer).
bool RunProcessingCommand(CMainFrame& frame, int id);
bool RunProcessingCommand(CMainFrame& frame, int id, int* result);

// Whether processing command `id` is offered now: while a project is open;
// a row that runs another command follows that command's state.
bool IsProcessingCommandEnabled(CMainFrame& frame, int id);

// Whether command `id` runs a tool in this build: false for the processing
// commands that answer "not available" (and the two XYZ imports), true for
// every other id.
bool IsProcessingCommandAvailable(int id);

// The caption of a processing command's messages: its menu text without the
// '&' marks (its prompt when it has none).
QString ProcessingCaption(int id);

// The two XYZ imports (Database > Import > XYZ and Artifact Detection >
// Import Data > Import XYZ) are not available; the text import reads XYZ
// files. "Use Import ASCII, which reads XYZ text files."
QString ImportXyzHint(bool english);

// Builds a 3-D map around a voxel model written by a modelling run (a map
// file named like the voxel file with ".zr3d", one voxel layer, opened in a
// 3-D window). Installed by the 3-D map windows; without one the step is
// skipped. Returns whether a map was built.
using VoxelMapBuilder = std::function<bool(CMainFrame& frame, const QString& voxelPath)>;
void SetVoxelMapBuilder(VoxelMapBuilder builder);

// Registers every processing command id that no other installer answers, and
// the two XYZ imports. Runs after the database, coordinate and map installers.
void InstallProcessingCommands(CMainFrame& frame);

} // namespace zr::proc
