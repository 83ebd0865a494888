/*
 * Turns grid values into columns of a line database in two ways. GridToNewDatabase thins the grid
 * into rows, samples them batch by batch on up to four threads, writes one line per row and saves
 * the file once at the end. GridToOpenDatabase walks the selected lines of a database already open
 * and fills one column from their coordinates. Both take reference values through
 * GridToDbReference, so a point without a value becomes the database null, and both write inside a
 * bulk change that ends before the result is saved, kept or undone.
 */
#include "database/tools/utilities/grid/ZrGridToDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"

namespace zrtool {

namespace {

QString GridToDbMsg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The side files' names are the full path with a suffix, so "out.db" has "out.db.xml". Removing a
// file that does not exist just returns false, so this can run before anything was written.
void GridToDbRemoveFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral(".xml"));
}

// The reference grid's value at a point, the database null when it has none.
inline double GridToDbReference(const CGrdData& reference, double x, double y)
{
    // The result is tested with the reference grid's own no-data rule, which need not be that of
    // the grid being sampled.
    const double v = reference.Interpolation_IDW(x, y, 2);
    return reference.IsValidateData(v) ? v : ZR_NULL_VALUE;
}

// The columns of one grid row taken.
struct GridToDbRow {
    // Parallel columns: entry k of each vector belongs to the same node, so sample pushes to all
    // five or to none.
    std::vector<double> xs, ys, z1, z2, ix;
    void Clear()
    {
        xs.clear();
        ys.clear();
        z1.clear();
        z2.clear();
        ix.clear();
    }
};

// "yyyy/m/d" without leading zeros.
QString GridToDbDate()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

QString GridColumnName(const QString& gridPath)
{
    // The name after the last folder separator of either kind, less its
    // extension (names are shown as the user gave them).
    QString name = gridPath;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Only the last extension goes: "top.v2.grd" gives "top.v2". A dot in first place is kept,
    // since cutting there would leave an empty name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString GridToDbXyText()
{
    return GridToDbMsg("Please specify the X and Y columns of the database", "请指定数据库的X和Y列");
}

ZrGridToDbResult GridToNewDatabase(const CGrdData& grid, const CGrdData& reference, const ZrGridToDbParams& params,
                                   const QString& mergeFrom, const QString& path, QString& message,
                                   const std::function<bool(long long, long long)>& step)
{
    message.clear();
    const int cols = grid.GetCols();
    const int rows = grid.GetRows();
    const double* values = grid.GetOrigData();
    if (params.rowStep < 1 || params.columnStep < 1) {
        message = GridToDbMsg("The row and column steps must be whole numbers greater than 0!",
                              "行和列抽稀间隔必须是大于0的整数！");
        return ZrGridToDbResult::Failed;
    }
    if (values == nullptr || cols <= 0 || rows <= 0) {
        message = GridToDbMsg("The grid holds no values.", "网格没有数据。");
        return ZrGridToDbResult::Empty;
    }
    // Columns taken, rounded up: 10 columns with step 3 give (10 + 2) / 3 = 4, namely 0, 3, 6 and
    // 9. The sum is made in 64 bits so that a huge step cannot overflow it.
    const long long perLine = (static_cast<long long>(cols) + params.columnStep - 1) / params.columnStep;
    if (!RowsWithinLimit(perLine)) {
        message = RowLimitText();
        return ZrGridToDbResult::Failed;
    }

    // For failures once work at the path has begun. Callers that have a database object destroy it
    // first, so that it no longer uses the file being removed.
    auto failed = [&](const QString& why) {
        message = why;
        GridToDbRemoveFile(path);
        return ZrGridToDbResult::Failed;
    };

    auto db = std::make_unique<ZrDataBase>();
    if (!mergeFrom.isEmpty()) {
        // The existing file is copied to the new name and read there: its
        // own file (and a window showing it) stay untouched until the caller
        // renames the result in.
        GridToDbRemoveFile(path);
        // QFile::copy does not overwrite, so a leftover at the path had to be removed first.
        if (!QFile::copy(mergeFrom, path))
            return failed(GridToDbMsg("The database %1 could not be copied for the merge.", "无法复制数据库%1以合并。")
                              .arg(QDir::toNativeSeparators(mergeFrom)));
        if (QFileInfo::exists(mergeFrom + QStringLiteral(".xml")))
            QFile::copy(mergeFrom + QStringLiteral(".xml"), path + QStringLiteral(".xml"));
        if (!db->ReadFile(path)) {
            // The error text has to be fetched before the object is destroyed. The message names
            // the file merged from, not the copy that was read.
            const QString why = db->GetLastError();
            db.reset();
            return failed(GridToDbMsg("The database %1 cannot be read.\n%2", "无法读取数据库%1。\n%2")
                              .arg(QDir::toNativeSeparators(mergeFrom), why));
        }
        // A placeholder line without points is not kept beside the new lines.
        if (db->GetLineCount() == 1 && db->IsEmptyDb())
            db->DeleteLine(0);
    } else {
        db->SetCreateDateTime();
        db->SetDbPath(path);
    }

    const int cx = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 1);
    const int cy = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 1);
    const int cz1 = db->AddChannel(QStringLiteral("Z1_") + params.gridName, ZR_STYLE_NUMERIC, 1);
    const int cz2 = db->AddChannel(QStringLiteral("Z2_") + params.referenceName, ZR_STYLE_NUMERIC, 1);
    // -2 stands for "no index column wanted", which keeps it apart from the -1 that the check
    // below takes as a failure.
    const int ci = params.indexColumn ? db->AddChannel(QStringLiteral("Index"), ZR_STYLE_NUMERIC, 1) : -2;
    if (cx < 0 || cy < 0 || cz1 < 0 || cz2 < 0 || ci == -1) {
        db.reset();
        return failed(GridToDbMsg("The columns of the database could not be added.", "无法添加数据库的列。"));
    }
    // A merged database that already has an X or a Y column set keeps its own choice.
    if (db->GetXIndex() < 0 && db->GetYIndex() < 0) {
        db->SetXIndex(cx);
        db->SetYIndex(cy);
    }

    const double xll = grid.GetXllCorner();
    const double yll = grid.GetYllCorner();
    const double dx = grid.GetXCellSize();
    const double dy = grid.GetYCellSize();
    const QString date = GridToDbDate();
    // Lines below this number came from the merged file; those from it onward are made here. For a
    // new database it separates nothing, as every line is new.
    const int firstNew = db->GetLineCount();
    // Rows are sampled in batches, each batch's rows on several threads (the
    // grids are only read), then written in row order on this thread.
    const std::vector<int> taken = [&] {
        std::vector<int> t;
        // An upper bound: 10 rows with step 5 reserve 3 places and use 2.
        t.reserve(static_cast<std::size_t>(rows / params.rowStep + 1));
        for (int j = 0; j < rows; j += params.rowStep)
            t.push_back(j);
        return t;
    }();
    constexpr std::size_t kBatch = 64;
    std::vector<GridToDbRow> batch(std::min(kBatch, taken.size()));
    // hardware_concurrency may answer 0 when the count is unknown; the clamp then leaves one
    // worker, this thread.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // Fills one batch slot from grid row j, counted from the south. It touches no database object,
    // so it can run on the worker threads.
    auto sample = [&](int j, GridToDbRow& r) {
        // The values are stored from the north, the reverse of j: with 5 rows, j = 0 reads stored
        // row 4 and j = 4 reads stored row 0.
        const double* row = values + static_cast<std::size_t>(rows - 1 - j) * static_cast<std::size_t>(cols);
        const double y = yll + j * dy;
        // Clearing keeps the capacity, so later batches reuse the memory of the slot.
        r.Clear();
        for (int c = 0; c < cols; c += params.columnStep) {
            const double v = row[c];
            const bool valid = grid.IsValidateData(v) != 0;
            if (!valid && params.removeNull)
                continue;
            const double x = xll + c * dx;
            r.xs.push_back(x);
            r.ys.push_back(y);
            r.z1.push_back(valid ? v : ZR_NULL_VALUE);
            r.z2.push_back(GridToDbReference(reference, x, y));
            // The number is the column's place in the full grid, not in the thinned row: step 3
            // gives 1, 4, 7. A node left out therefore shows as a gap.
            r.ix.push_back(static_cast<double>(c + 1));
        }
    };

    bool ok = true;
    bool cancelled = false;
    int written = 0;
    QString why;
    {
        // The enclosing block ends the bulk change before the database is saved or destroyed
        // further down.
        ZrBulkChange bulk(*db);
        for (std::size_t b0 = 0; b0 < taken.size() && ok && !cancelled; b0 += kBatch) {
            const std::size_t count = std::min(kBatch, taken.size() - b0);
            {
                std::atomic<std::size_t> next{0};
                auto work = [&] {
                    // The atomic counter hands each index to one worker, so no two threads write
                    // the same slot and quick rows do not leave a worker idle.
                    for (std::size_t i = next++; i < count; i = next++)
                        sample(taken[b0 + i], batch[i]);
                };
                std::vector<std::thread> threads;
                // Starts at 1 because this thread works too, and makes no more threads than there
                // are rows: a last batch of 2 rows adds one thread.
                for (unsigned t = 1; t < workers && t < count; ++t)
                    threads.emplace_back(work);
                work();
                // The slots may be read only after the join; the counter and the lambda the
                // threads use also live in this block.
                for (std::thread& t : threads)
                    t.join();
            }
            for (std::size_t i = 0; i < count && ok; ++i) {
                const int j = taken[b0 + i];
                // Progress is told in grid rows, not in rows taken: 100 rows with step 10 report
                // 0, 10, up to 90 of 100. The call comes while writing, so a cancel takes effect
                // after the current batch has been sampled.
                if (step && !step(j, rows)) {
                    cancelled = true;
                    break;
                }
                const std::vector<double>& xs = batch[i].xs;
                const std::vector<double>& ys = batch[i].ys;
                const std::vector<double>& z1 = batch[i].z1;
                const std::vector<double>& z2 = batch[i].z2;
                const std::vector<double>& ix = batch[i].ix;
                if (xs.empty())
                    continue; // a row without points makes no line
                const QString number = QString::number(j + 1);
                // Only a merge can meet a line of the same name.
                int index = firstNew > 0 ? db->ExistLineName(QStringLiteral("Line"), number) : -1;
                if (index >= 0 && index < firstNew) {
                    // Merged over a line of the same name: its points are replaced.
                    ZrLine* old = db->GetLine(index);
                    // Without this, an old line longer than the new one could keep its surplus
                    // points.
                    if (old && old->GetPointCount() > 0)
                        old->DeleteRow(0, old->GetPointCount());
                } else {
                    CreateLineInfo info;
                    info.lineStyle = QStringLiteral("Line");
                    info.lineNo = number;
                    info.date = date;
                    info.select = true;
                    // The new line is taken to be the last one, so the index must be read right
                    // after adding it.
                    index = db->AddLine(info) ? db->GetLineCount() - 1 : -1;
                }
                ZrLine* line = index >= 0 ? db->GetLine(index) : nullptr;
                if (line == nullptr) {
                    ok = false;
                    why = GridToDbMsg("The line %1 could not be added.", "无法添加测线%1。").arg(number);
                    break;
                }
                const int n = static_cast<int>(xs.size());
                ZrChannel* chX = line->GetChannel(cx);
                ZrChannel* chY = line->GetChannel(cy);
                ZrChannel* chZ1 = line->GetChannel(cz1);
                ZrChannel* chZ2 = line->GetChannel(cz2);
                ZrChannel* chI = ci >= 0 ? line->GetChannel(ci) : nullptr;
                // The order matters: the pointers are tested before the first write, and the chain
                // stops at the first column that fails. All columns get the same n, which keeps
                // the points of the line aligned.
                ok = chX && chY && chZ1 && chZ2 && (ci < 0 || chI) && chX->SetChannelData(xs.data(), n)
                    && chY->SetChannelData(ys.data(), n) && chZ1->SetChannelData(z1.data(), n)
                    && chZ2->SetChannelData(z2.data(), n) && (chI == nullptr || chI->SetChannelData(ix.data(), n));
                if (!ok)
                    why = GridToDbMsg("The values of line %1 could not be written.", "无法写入测线%1的数据。").arg(number);
                else
                    ++written;
            }
        }
    }
    // The message stays empty here, as a cancel is no error.
    if (cancelled) {
        db.reset();
        GridToDbRemoveFile(path);
        return ZrGridToDbResult::Cancelled;
    }
    // Happens when nulls are left out and none of the nodes taken holds a value. In a merge, too,
    // the copy is dropped then.
    if (ok && written == 0) {
        db.reset();
        GridToDbRemoveFile(path);
        message = GridToDbMsg("The grid has no value to write.", "网格没有可写入的数据。");
        return ZrGridToDbResult::Empty;
    }
    if (ok) {
        if (db->GetLineCount() == 0)
            db->AddDefaultDB();
        // Shows the first line made by this run: after a merge into 12 lines that is index 12. If
        // every new row replaced an old line there is none, and index 0 is used.
        db->SetIndex(firstNew < db->GetLineCount() ? firstNew : 0);
        ok = db->SaveFile();
        if (!ok)
            why = db->GetLastError();
    }
    // The object goes before the file may be removed by the failure path.
    db.reset();
    if (!ok)
        return failed(why.isEmpty() ? GridToDbMsg("The database could not be written!", "数据库无法写入！") : why);
    return ZrGridToDbResult::Done;
}

ZrGridToDbResult GridToOpenDatabase(ZrDataBase& db, const CGrdData& reference, const QString& referenceName,
                                    QString& message, const std::function<bool(long long, long long)>& step,
                                    const void* busyKey)
{
    message.clear();
    const int cx = db.GetXIndex();
    const int cy = db.GetYIndex();
    if (cx < 0 || cy < 0) {
        message = GridToDbXyText();
        return ZrGridToDbResult::Failed;
    }
    const QString name = QStringLiteral("Z_") + referenceName;
    const int existing = db.GetChannelIndex(name);
    // Tested before the run starts, so a refusal leaves nothing to undo.
    if (existing >= 0 && FirstProtectedColumn(db, {existing}) >= 0) {
        message = ProtectedColumnText();
        return ZrGridToDbResult::Failed;
    }
    // From here on every way out has to end the run with Commit or Cancel.
    ZrToolRun run(db, busyKey);
    const int cz = OutputColumn(db, name);
    if (cz < 0) {
        run.Cancel();
        message = GridToDbMsg("The column %1 could not be added.", "无法添加列%1。").arg(name);
        return ZrGridToDbResult::Failed;
    }
    const int count = db.GetLineCount();
    std::vector<double> xs, ys, zs;
    ZrGridToDbResult result = ZrGridToDbResult::Done;
    {
        ZrBulkChange bulk(db);
        for (int i = 0; i < count && result == ZrGridToDbResult::Done; ++i) {
            // Breaking out is enough: the run's Cancel below takes back the lines already filled.
            if (step && !step(i, count)) {
                result = ZrGridToDbResult::Cancelled;
                break;
            }
            // Skipped lines still count in the progress. With no line selected the loop changes no
            // values and the result is Done.
            if (!db.GetLineSelect(i))
                continue;
            ZrLine* line = db.GetLine(i);
            ZrChannel* chX = line ? line->GetChannel(cx) : nullptr;
            ZrChannel* chY = line ? line->GetChannel(cy) : nullptr;
            ZrChannel* chZ = line ? line->GetChannel(cz) : nullptr;
            if (!chX || !chY || !chZ) {
                message = GridToDbMsg("The columns of line %1 cannot be read.", "无法读取测线%1的列。")
                              .arg(db.GetLineFullName(i));
                result = ZrGridToDbResult::Failed;
                break;
            }
            xs = chX->GetChannelValues();
            ys = chY->GetChannelValues();
            // The X column sets the number of rows. If X has 5 values and Y has 3, rows 3 and 4
            // get a null Y and so a null result; surplus Y values are dropped.
            ys.resize(xs.size(), ZR_NULL_VALUE);
            zs.resize(xs.size());
            // The null is a number like any other to the interpolation, so a point lacking a
            // coordinate must be caught before it is used as a position.
            for (std::size_t k = 0; k < xs.size(); ++k)
                zs[k] = xs[k] == ZR_NULL_VALUE || ys[k] == ZR_NULL_VALUE
                            ? ZR_NULL_VALUE
                            : GridToDbReference(reference, xs[k], ys[k]);
            if (!chZ->SetChannelData(zs.data(), static_cast<int>(zs.size()))) {
                message = GridToDbMsg("The values of line %1 could not be written.", "无法写入测线%1的数据。")
                              .arg(db.GetLineFullName(i));
                result = ZrGridToDbResult::Failed;
            }
        }
    }
    // The bulk change has ended: the run either keeps it or returns the
    // database to its checkpoint.
    if (result == ZrGridToDbResult::Done)
        run.Commit();
    else
        run.Cancel();
    return result;
}

} // namespace zrtool
