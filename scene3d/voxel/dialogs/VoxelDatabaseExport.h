#pragma once
// Writing a new line database made of lines of named numeric columns (the
// cells of a voxel, the samples of slices), fast and safe:
//   - each line is added once with its row count and its columns are handed
//     to the database whole, all inside one bulk change, so a model of 10^7
//     cells costs a few calls per line instead of five per cell;
//   - the lines come from a filler called once per line into buffers that
//     are reused, so the whole data never has to be held at once;
//   - the progress steps once per line and a cancel stops at the next line;
//   - the file is written under a temporary name beside the target and
//     renamed over it only when complete: a cancel or a failure leaves no
//     file of the run and an earlier database of that name as it was.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CMainFrame;
class QWidget;

namespace zr::scene3d::voxel {

// One line of the new database: its type and number (the two parts of its
// name) and one array per column, all of the same length.
struct DatabaseLine {
    QString type;
    QString number;
    std::vector<std::vector<double>> columns;
};

// Fills line `index` (0-based): its name and its columns. The column arrays
// arrive as the previous call left them (one per column), so a filler that
// resizes and overwrites them allocates once. False stops the run as failed
// with `error` as the reason.
using DatabaseLineFiller = std::function<bool(int index, DatabaseLine& line, QString& error)>;
// Called before each line with the lines done and the total; false cancels.
using DatabaseLineStep = std::function<bool(long long done, long long total)>;

enum class LineDatabaseResult { Written, Cancelled, Failed };

// Writes a new database of `columns` (numeric, in that order) and
// `lineCount` lines to `path`. A database without lines gets the engine's
// one empty placeholder line. On anything but Written no file is left at
// `path`, and on Failed `message` says why (the database engine's own
// error where it refused).
LineDatabaseResult WriteLineDatabase(const QString& path, const QStringList& columns, int lineCount,
                                     const DatabaseLineFiller& fill, const DatabaseLineStep& step,
                                     QString& message);
// The same for lines already made.
LineDatabaseResult WriteLineDatabase(const QString& path, const QStringList& columns,
                                     const std::vector<DatabaseLine>& lines, const DatabaseLineStep& step,
                                     QString& message);

// The whole run to `target` (absolute, with its extension): written beside
// it, stepping the global progress titled `progressTitle`, then renamed over
// it (closing a database window of `frame` that shows it). Shows nothing:
// on Failed `message` says why.
LineDatabaseResult ExportLineDatabase(CMainFrame* frame, const QString& target, const QString& progressTitle,
                                      const QStringList& columns, int lineCount, const DatabaseLineFiller& fill,
                                      QString& message);

// "The database %1 could not be written: %2" (the reason left out when empty).
QString DatabaseWriteFailedText(const QString& path, const QString& reason);

} // namespace zr::scene3d::voxel
