#pragma once
// Grid values into a line database, the work without its dialog.
//
// New database: the nodes of a grid, thinned by a row step and a column
// step, become one line per grid row taken (line "Line", number = row from
// the south + 1), with the columns "X", "Y", "Z1_<grid>" (the node's value),
// "Z2_<reference>" (the reference grid's value at the node) and optionally
// "Index" (the grid column, from 1). Every column of a line is written whole
// in one bulk change; the file is written at the end only.
//
// Open database: every point of the selected lines gets the reference grid's
// value at its X/Y in the column "Z_<reference>", inside a tool run, so that
// a cancel or a failure returns the database to where it was.
//
// A missing value (the grid's no-data rule) is stored as the database null.
// Nothing here shows a window.
#include <QString>

#include <functional>

class CGrdData;
class ZrDataBase;

namespace zrtool {

struct ZrGridToDbParams {
    int rowStep = 1;           // every rowStep-th grid row, from the south
    int columnStep = 1;        // every columnStep-th grid column, from the west
    bool removeNull = true;    // a node without value is left out (a row without any: no line)
    bool indexColumn = true;   // the "Index" column
    QString gridName;          // names the "Z1_" column
    QString referenceName;     // names the "Z2_" / "Z_" column
};

enum class ZrGridToDbResult {
    Done,       // written (new database) or changed (open database)
    Empty,      // no node to write: `message` says so, nothing written
    Cancelled,  // nothing kept
    Failed      // `message` says what failed; nothing kept
};

// A grid's name in column names: the file name less its extension.
QString GridColumnName(const QString& gridPath);

// Writes the database of the run to `path` (a temporary name the caller
// renames in). When `mergeFrom` is not empty the lines of that database file
// come first (a line of the same name and number as a new one is
// replaced). `step(done, total)` answers false to cancel. On anything but
// Done no file is left at `path`.
ZrGridToDbResult GridToNewDatabase(const CGrdData& grid, const CGrdData& reference, const ZrGridToDbParams& params,
                                   const QString& mergeFrom, const QString& path, QString& message,
                                   const std::function<bool(long long, long long)>& step = {});

// Fills "Z_<reference name>" in every selected line of `db` from its current
// X and Y columns. Runs inside a tool run of its own (`busyKey` the window's
// document, may be null): Cancelled and Failed leave `db` as it was.
ZrGridToDbResult GridToOpenDatabase(ZrDataBase& db, const CGrdData& reference, const QString& referenceName,
                                    QString& message, const std::function<bool(long long, long long)>& step = {},
                                    const void* busyKey = nullptr);

// "Please specify the X and Y columns of the database"
QString GridToDbXyText();

} // namespace zrtool
