// A new line database written line by line, whole columns at a time.
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"

#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/MapProgress.h"

#include <QFile>

#include <climits>
#include <cstddef>
#include <memory>

namespace zr::scene3d::voxel {

namespace {

// Removes the database and the ".xml" file beside it. QFile::remove merely returns false for a
// missing file, so this can run before anything was written.
void RemoveDatabaseFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".xml"));
}

} // namespace

QString DatabaseWriteFailedText(const QString& path, const QString& reason)
{
    // The two texts go in through one arg call, which replaces both places in a single pass: a
    // "%2" inside the path is not mistaken for the reason's place.
    return reason.isEmpty() ? QStringLiteral("The database %1 could not be written.").arg(path)
                            : QStringLiteral("The database %1 could not be written: %2").arg(path, reason);
}

// Adds the channels first, then each line with its whole columns, and saves once at the end. The
// outcome is gathered in ok, cancelled and reason, and acted on after the loop.
LineDatabaseResult WriteLineDatabase(const QString& path, const QStringList& columns, int lineCount,
                                     const DatabaseLineFiller& fill, const DatabaseLineStep& step, QString& message)
{
    message.clear();
    // Zero lines are accepted even without a filler, since it would not be called. This exit comes
    // before a database object exists, so a file already at the path is left alone.
    if (columns.isEmpty() || lineCount < 0 || (lineCount > 0 && !fill)) {
        message = DatabaseWriteFailedText(path, QStringLiteral("nothing to write"));
        return LineDatabaseResult::Failed;
    }
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    std::vector<int> ids;
    for (const QString& name : columns) {
        const int id = db->AddChannel(name, ZR_STYLE_NUMERIC, 1);
        if (id < 0) {
            message = DatabaseWriteFailedText(path, db->GetLastError());
            // The database object is destroyed before its files are removed, so that it cannot
            // hold them open or touch them afterwards.
            db.reset();
            RemoveDatabaseFiles(path);
            return LineDatabaseResult::Failed;
        }
        ids.push_back(id);
    }
    // The message is built before the reset because the reason may come from the database itself.
    const auto fail = [&](const QString& reason) {
        message = DatabaseWriteFailedText(path, reason);
        db.reset();
        RemoveDatabaseFiles(path);
        return LineDatabaseResult::Failed;
    };

    DatabaseLine line;
    bool cancelled = false;
    QString reason;
    bool ok = true;
    {
        // The bulk change refers to the database, so its block has to end before the database is
        // reset or saved. That is why failures inside the loop only set ok and reason and break,
        // instead of calling fail.
        ZrBulkChange bulk(*db);
        for (int index = 0; index < lineCount && ok; ++index) {
            // Asked before the line is filled, so index equals the number of finished lines and a
            // cancel at 0 leaves the filler uncalled.
            if (step && !step(index, lineCount)) {
                cancelled = true;
                break;
            }
            // Restores one array per column in case the last call changed their number; arrays
            // that remain keep their capacity.
            line.columns.resize(std::size_t(columns.size()));
            if (!fill(index, line, reason)) {
                ok = false;
                break;
            }
            // Every column of the line, each as long as the first: a line
            // with fewer columns than the database would be read past.
            const std::size_t rows = line.columns.empty() ? 0 : line.columns.front().size();
            if (line.columns.size() != ids.size())
                ok = false;
            // For example, columns of 5, 5 and 4 values give rows = 5, and the third one stops the
            // run before the line is added.
            for (const std::vector<double>& column : line.columns)
                if (column.size() != rows)
                    ok = false;
            if (!ok)
                reason = QStringLiteral("the columns of line %1 %2 differ in length").arg(line.type, line.number);
            if (!ok)
                break;
            // The row count is passed on as an int, so a larger one has to be refused before the
            // casts below.
            if (rows > std::size_t(INT_MAX)) {
                reason = QStringLiteral("line %1 %2 has too many rows").arg(line.type, line.number);
                ok = false;
                break;
            }
            const int added = db->AddLine(int(rows), line.type, line.number);
            // A negative index and a line that cannot be fetched are handled as the same failure.
            ZrLine* made = added >= 0 ? db->GetLine(added) : nullptr;
            if (!made) {
                reason = db->GetLastError();
                if (reason.isEmpty())
                    reason = QStringLiteral("line %1 %2 could not be added").arg(line.type, line.number);
                ok = false;
                break;
            }
            // The ids were collected in the order of the columns, so entry c of both belongs
            // together.
            for (std::size_t c = 0; c < ids.size() && ok; ++c) {
                ZrChannel* channel = made->GetChannel(ids[c]);
                if (!channel || !channel->SetChannelData(line.columns[c].data(), int(rows))) {
                    reason = db->GetLastError();
                    if (reason.isEmpty())
                        reason = QStringLiteral("column %1 of line %2 %3 could not be written")
                                     .arg(columns[int(c)], line.type, line.number);
                    ok = false;
                }
            }
        }
    }
    // A cancel removes the files like a failure does but leaves the message empty.
    if (cancelled) {
        db.reset();
        RemoveDatabaseFiles(path);
        return LineDatabaseResult::Cancelled;
    }
    if (!ok)
        return fail(reason);
    // Reached only without a failure or cancel, so the placeholder is added just for a run that
    // produced no lines.
    if (db->IsEmptyDb() && db->GetLineCount() == 0)
        db->AddDefaultDB();
    db->SetIndex(0);
    // A refused save goes through fail too, which removes whatever part of the file was written.
    if (!db->SaveFile())
        return fail(db->GetLastError());
    db.reset();
    return LineDatabaseResult::Written;
}

LineDatabaseResult WriteLineDatabase(const QString& path, const QStringList& columns,
                                     const std::vector<DatabaseLine>& lines, const DatabaseLineStep& step,
                                     QString& message)
{
    // Checked before the size is narrowed to the int line count of the other overload.
    if (lines.size() > std::size_t(INT_MAX)) {
        message = DatabaseWriteFailedText(path, QStringLiteral("too many lines"));
        return LineDatabaseResult::Failed;
    }
    // Copies into the reused buffers: the lines stay the caller's.
    const DatabaseLineFiller fill = [&lines](int index, DatabaseLine& line, QString&) {
        line = lines[std::size_t(index)];
        return true;
    };
    return WriteLineDatabase(path, columns, int(lines.size()), fill, step, message);
}

// Writes to the temporary path of the new file, then either discards it or commits it over the
// target; the target is not passed to the writer.
LineDatabaseResult ExportLineDatabase(CMainFrame* frame, const QString& target, const QString& progressTitle,
                                      const QStringList& columns, int lineCount, const DatabaseLineFiller& fill,
                                      QString& message)
{
    message.clear();
    zrtool::ZrNewDatabaseFile file(frame, target);
    // The user named the target and agreed to replace it before the run.
    file.AgreeToReplace();
    LineDatabaseResult result = LineDatabaseResult::Failed;
    {
        zr::model::SetGlobalProgressTitle(progressTitle);
        zr::model::ScopedGlobalProgress progress(500);
        result = WriteLineDatabase(file.TempPath(), columns, lineCount, fill,
                                   [](long long done, long long total) {
                                       return zr::model::StepGlobalProgress(done, total);
                                   },
                                   message);
        // The last line is written too: the display reaches its end.
        if (result == LineDatabaseResult::Written)
            zr::model::StepGlobalProgress(lineCount, lineCount);
    }
    if (result != LineDatabaseResult::Written) {
        file.Discard();
        // The writer only knew the temporary path, so its message names that one; the user gets to
        // see the target's name instead.
        if (result == LineDatabaseResult::Failed)
            message.replace(file.TempPath(), file.Target());
        return result;
    }
    // The data is complete here but still under its temporary name, so a failed commit is reported
    // as a failed write.
    if (!file.CommitQuietly()) {
        message = DatabaseWriteFailedText(file.Target(), file.Error());
        return LineDatabaseResult::Failed;
    }
    return LineDatabaseResult::Written;
}

} // namespace zr::scene3d::voxel
