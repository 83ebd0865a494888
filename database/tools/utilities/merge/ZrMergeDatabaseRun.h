#pragma once
// The work behind "Merge Databases": the raw database and the sources found
// by path (the database of a window showing the file, else one read from
// it), the merge as one tool run, and the save of a raw database read from
// its file.
//
// A raw database open in a window (the active one or another) is changed in
// memory and gets the run's checkpoint: a cancel or a failure returns it to
// where it was, that window's earlier unsaved edits included. A raw database
// read from its file is saved back only after a complete merge; a save that
// fails is told and counts as a failure.
#include <QString>
#include <QStringList>

#include "app/progress/ZrToolProgress.h"

class CChildFrame;
class CMainFrame;
class QWidget;
class ZrDataBase;

namespace zrmergedb {

enum class MergeEnd { Merged, Cancelled, Failed };

struct MergeRequest {
    QString rawPath;
    QStringList mergePaths;
    unsigned lineChoice = 0;
    unsigned columnChoice = 0;
    int mode = 3;
};

// "Unsupported data file!".
QString UnsupportedFileText();

// Runs the merge for the dialog launched over `launching` (whose window's
// document is `launchingBusy`). Messages go through the message-box seam
// with `parent`. `rawWindow` receives the window showing the raw database
// (null when it was read from its file).
MergeEnd RunDatabaseMerge(CMainFrame* frame, ZrDataBase& launching, const void* launchingBusy,
                          const MergeRequest& request, const zr::ZrToolProgress& progress, QWidget* parent,
                          CChildFrame** rawWindow = nullptr);

} // namespace zrmergedb
