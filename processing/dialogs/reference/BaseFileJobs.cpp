// The base-station tools that write whole databases rather than a column:
// matching (the survey's lines and the base reading at each sample's time,
// as a new database) and the reduction of a base file (despiked and
// resampled in place).
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/frame/CChildFrame.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/corrections/ReferenceReadings.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// More readings than this in one resampled line is a mistyped interval, not
// a base file.
constexpr std::size_t kBfMaxSamples = 20'000'000;

// Gives exactly `points` values whatever the column holds, so that callers can index by sample
// without checking. A negative index or a missing channel reads as all nulls, a short column is
// filled up with kNullValue and a longer one is cut: three stored values read with `points` 5 come
// back as those three and two nulls.
std::vector<double> BfRead(ZrLine& line, int column, std::size_t points)
{
    ZrChannel* channel = column >= 0 ? line.GetChannel(column) : nullptr;
    std::vector<double> v = channel ? channel->GetChannelValues() : std::vector<double>{};
    v.resize(points, kNullValue);
    return v;
}

// The view of the window showing `db`, or null.
CDlgGridView* BfViewOf(CMainFrame* frame, const ZrDataBase& db)
{
    if (!frame)
        return nullptr;
    // The window is matched by the address of its database, not by the file path, so only a window
    // on this very object counts.
    for (ZrChildFrame* f : frame->ChildFramesInZOrder())
        if (auto* window = qobject_cast<CChildFrame*>(f); window && window->GetDataBase() == &db)
            return window->GridView();
    return nullptr;
}

// The survey's time columns: refused with a message when missing.
bool BfSurveyTimes(ZrDataBase& db, const DiurnalParams& p, QString& error)
{
    if (!ReferenceHasNumeric(db, p.time)) {
        error = Lang("The survey has no numeric column \"%1\".", "测量数据库没有数值列“%1”。").arg(p.time);
        return false;
    }
    // A blank date column means that the typed date holds for every sample. The key for hour 0 is
    // built only to learn whether that date is valid; its value is dropped.
    if (p.date.trimmed().isEmpty()) {
        double s = 0;
        if (!ProcessTools::GetDateTimeKey(p.typedDate, 0, s)) {
            error = Lang("The survey has no date column: please type the survey date.",
                         "测量数据库没有日期列：请输入测量日期。");
            return false;
        }
    } else if (!ReferenceHasNumeric(db, p.date)) {
        error = Lang("The survey has no numeric column \"%1\".", "测量数据库没有数值列“%1”。").arg(p.date);
        return false;
    }
    return true;
}

// One line of the base reduced: the field despiked, then every column at
// the new times (the field and the clock from the resampled series, other
// numbers linear in time, texts from the reading at or before each time). A
// line without a valid reading, or too short for one interval, stays as it
// is.
void BfReduceLine(ZrDataBase& base, int l, const DiurnalParams& p, int dateColumn, int timeColumn, int fieldColumn)
{
    ZrLine* line = base.GetLine(l);
    const int count = line ? line->GetPointCount() : 0;
    if (count <= 0)
        return;
    const std::size_t n = std::size_t(count);
    const std::vector<double> hours = BfRead(*line, timeColumn, n);
    // Without a date column the vector stays empty and the typed base date is used. BfRead with -1
    // would give a full column of nulls instead, hence the choice here.
    const std::vector<double> dates = dateColumn >= 0 ? BfRead(*line, dateColumn, n) : std::vector<double>{};
    std::vector<double> seconds(n), field = BfRead(*line, fieldColumn, n), despiked(n);
    // Nothing of the line has been written up to the resize near the end, so a throw or an early
    // return before it leaves this line as it was. Lines reduced before it are already changed.
    if (!SampleSeconds(dates, hours, p.baseTypedDate, seconds) ||
        !DespikeRunningMedian(field, p.window, p.threshold, despiked))
        throw std::runtime_error("base line");
    ReferenceSeries series;
    series.Assign(seconds, despiked);
    if (series.Empty())
        return;
    std::vector<double> times, values;
    // The exception type matters: RunDiurnalReduction catches std::length_error to name the line
    // and the interval, while the runtime_error above passes by that handler. A day of readings
    // (86400 s) at an interval of 0.001 s would need 86.4 million samples, over the limit of 20
    // million.
    if (!ResampleSeries(series, p.interval, p.tolerance, kBfMaxSamples, times, values))
        throw std::length_error("interval");
    const std::size_t m = times.size();
    // No multiple of the interval inside the readings' span: nothing to
    // resample to, the line stays.
    if (m == 0)
        return;

    // The original samples in time order, for the text columns.
    std::vector<std::size_t> order;
    order.reserve(n);
    // Samples with a null time have no place in the order and are left out, so their texts are not
    // carried over.
    for (std::size_t i = 0; i < n; ++i)
        if (!IsNullValue(seconds[i]))
            order.push_back(i);
    // The stable sort keeps readings of equal time in row order, so the walk below ends on the
    // last row of such a group.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return seconds[a] < seconds[b]; });

    // Every column at the new times, computed from the line as it was.
    const int columns = base.GetChannelCount();
    // An entry left empty marks a column that was skipped; the write-back at the end tells it by
    // its size. The std::max keeps a negative count from turning into a huge size.
    std::vector<std::vector<double>> numbers(std::size_t(std::max(columns, 0)));
    std::vector<std::vector<QString>> texts(numbers.size());
    std::vector<unsigned char> isText(numbers.size(), 0);
    for (int c = 0; c < columns; ++c) {
        ZrChannel* channel = line->GetChannel(c);
        ChannelHead head;
        if (!channel || !base.GetChannelHead(c, head))
            continue;
        const std::size_t k = std::size_t(c);
        if (head.dataStyle != ZR_STYLE_NUMERIC) {
            isText[k] = 1;
            const std::vector<QString> old = channel->GetChannelTexts();
            std::vector<QString>& moved = texts[k];
            moved.resize(m);
            // `at` only moves forward, which relies on the new times ascending. With readings at
            // 10, 20 and 30 s and new times 15, 20 and 25 s, the texts come from the readings at
            // 10, 20 and 20 s. A new time before the first reading takes the first one.
            std::size_t at = 0;
            for (std::size_t i = 0; i < m && !order.empty(); ++i) {
                while (at + 1 < order.size() && seconds[order[at + 1]] <= times[i])
                    ++at;
                const std::size_t from = order[at];
                // A text column may hold fewer entries than the line has points; the samples
                // beyond its end become empty texts.
                moved[i] = from < old.size() ? old[from] : QString();
            }
            continue;
        }
        std::vector<double>& out = numbers[k];
        out.resize(m);
        // The field takes the series resampled from the despiked readings. Falling through to the
        // last branch would interpolate the raw readings and bring the spikes back.
        if (c == fieldColumn) {
            out = values;
        } else if (c == timeColumn || c == dateColumn) {
            // Date and clock are both split from the same key, so they agree with each other when
            // the readings run past midnight. A key that does not split gives null in either
            // column.
            for (std::size_t i = 0; i < m; ++i) {
                double date = 0, h = 0;
                const bool ok = ProcessTools::SplitDateTimeKey(times[i], date, h);
                out[i] = !ok ? kNullValue : c == timeColumn ? h : date;
            }
        } else {
            // Each remaining number column gets a series of its own from its stored values, with
            // the same tolerance as the field. The hint belongs to that series and therefore
            // starts again at 0 for each column.
            ReferenceSeries other;
            other.Assign(seconds, BfRead(*line, c, n));
            std::size_t hint = 0;
            for (std::size_t i = 0; i < m; ++i)
                out[i] = other.At(times[i], p.tolerance, hint);
        }
    }
    // The rows are changed only now, when all columns have been computed, because the reads above
    // need the old rows. From 1000 readings to 600, the 400 rows from index 600 go; from 1000 to
    // 1500, 500 rows are added at the end. Which rows go does not matter, as the computed columns
    // are then overwritten in full.
    if (m < n)
        line->DeleteRow(int(m), int(n - m));
    else if (m > n)
        line->InsertRow(count, int(m - n));
    // The channels are fetched again rather than kept from the first pass, since the row count has
    // changed in between.
    for (int c = 0; c < columns; ++c) {
        ZrChannel* channel = line->GetChannel(c);
        const std::size_t k = std::size_t(c);
        if (!channel)
            continue;
        if (isText[k])
            channel->SetChannelTexts(texts[k]);
        else if (numbers[k].size() == m)
            channel->SetChannelData(numbers[k].data(), int(m));
    }
}

} // namespace

// Works on a copy: the survey is written to a temporary file, opened there as a second database,
// given the base column and saved, and only a complete result is committed to the target. The
// checks on names and files come before the worker starts, so a refusal leaves no temporary file
// to remove. Returns 0 with the target's path in call.result[0], or -1.
int RunDiurnalMatch(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    // The starting value is only a placeholder: an unknown function name or a kind that is not
    // matching ends the run here.
    DiurnalKind kind = DiurnalKind::MarineMatch;
    if (!DiurnalKindOf(QString::fromUtf8(call.function->name), kind) || !IsMatchKind(kind))
        return -1;
    ZrDataBase& db = *call.db;
    DiurnalRunStart run;
    if (!StartDiurnalRun(call, kind, true, run))
        return -1;
    const DiurnalParams& params = run.params;
    const QString& caption = run.caption;
    const std::vector<ZrDataBase*>& bases = run.bases;
    const auto tell = [&](const QString& text) { return run.Refuse(call, text); };
    QString error;
    if (bases.empty())
        return tell(Lang("Please open the base-station database first: it is read from the open databases.",
                         "请先打开基站数据库：基站从已打开的数据库中读取。"));
    ZrDataBase& base = *bases.front();
    if (&base == &db)
        return tell(Lang("The base database must not be the survey itself.", "基站数据库不能是测量数据库本身。"));
    auto series = std::make_shared<ReferenceSeries>();
    // Both checks share `error`, and the base is read first, so a fault in the base is told before
    // one in the survey.
    if (!ReadReferenceBase(base, params, *series, error) || !BfSurveyTimes(db, params, error))
        return tell(error);
    const QString name = params.output.trimmed();
    if (name.isEmpty())
        return tell(Lang("Please enter the name of the base column.", "请输入基站列的名称。"));
    // The result starts with all the survey's columns, so the new name has to be free among them.
    if (db.GetChannelIndex(name) >= 0)
        return tell(Lang("The survey already has a column \"%1\": please give the base column another name.",
                         "测量数据库已有列“%1”：请为基站列另取名称。")
                        .arg(name));
    // The emptiness test looks at the typed path and not at `target`, which has already been
    // through the extension step.
    QString target = zrtool::WithDatabaseExtension(params.resultPath.trimmed());
    if (params.resultPath.trimmed().isEmpty())
        return tell(Lang("Please enter the file of the result database.", "请输入结果数据库的文件名。"));
    if (!zrtool::IsFitDatabaseFileName(QFileInfo(target).fileName()))
        return tell(zrtool::ForbiddenFileNameText());
    // A bare name lands beside the survey: with the survey at /data/a.zdb, out.zdb becomes
    // /data/out.zdb.
    if (QFileInfo(target).isRelative())
        target = QFileInfo(db.GetDbPath()).absoluteDir().filePath(target);
    zrtool::ZrNewDatabaseFile file(call.frame, target);
    // Checked before the question about replacing, so nobody is asked to confirm a file that would
    // be refused anyway.
    if (file.IsOccupiedBy(db) || file.IsOccupiedBy(base))
        return tell(zrtool::ZrNewDatabaseFile::OccupiedText());
    if (!file.ConfirmReplace(Lang("The database \"%1\" exists. Replace it?", "数据库“%1”已存在，是否替换？")
                                 .arg(QFileInfo(file.Target()).fileName()),
                             caption, call.view))
        return -1;

    // The head is read before the worker starts; its unit and decimals go to the new column, which
    // holds readings of the same quantity.
    ChannelHead baseHead;
    base.GetChannelHead(base.GetChannelIndex(params.baseField.trimmed()), baseHead);
    const QString temp = file.TempPath();
    // A cancelled run leaves `work` by a plain return, so only its last statement sets this flag.
    // `failure` carries the text for the user, since the strings in the exceptions are not shown
    // here.
    bool complete = false;
    QString failure;
    const auto work = [&](ZrDataBase& source) {
        if (!source.CopyDB(temp, false)) {
            failure = source.GetLastError();
            throw std::runtime_error("copy");
        }
        ZrDataBase copy;
        if (!copy.ReadFile(temp)) {
            failure = copy.GetLastError();
            throw std::runtime_error("read");
        }
        const int column = copy.AddChannel(name, ZR_STYLE_NUMERIC);
        if (column < 0) {
            failure = copy.GetLastError();
            throw std::runtime_error("column");
        }
        copy.SetChannelUnit(column, baseHead.unit);
        copy.SetChannelDecimals(column, baseHead.decimals);
        // The indexes are looked up in the copy, because it is the copy's lines that are read
        // below.
        const int timeColumn = copy.GetChannelIndex(params.time.trimmed());
        const int dateColumn = params.date.trimmed().isEmpty() ? -1 : copy.GetChannelIndex(params.date.trimmed());
        {
            // The block ends this bulk change before SaveFile is called.
            ZrBulkChange bulk(copy);
            const int lines = copy.GetLineCount();
            for (int l = 0; l < lines; ++l) {
                if (!zrtool::WorkerStep(source, l, lines))
                    return;
                ZrLine* line = copy.GetLine(l);
                const int count = line ? line->GetPointCount() : 0;
                if (count <= 0)
                    continue;
                const std::size_t n = std::size_t(count);
                const std::vector<double> hours = BfRead(*line, timeColumn, n);
                const std::vector<double> dates =
                    dateColumn >= 0 ? BfRead(*line, dateColumn, n) : std::vector<double>{};
                std::vector<double> seconds(n), values(n);
                // With a datum of 0.0 nothing is subtracted, so the column receives the base
                // reading itself and not its departure from a mean: a base reading of 54210 stays
                // 54210.
                if (!SampleSeconds(dates, hours, params.typedDate, seconds) ||
                    !BaseVariation(seconds, *series, 0.0, params.tolerance, values))
                    throw std::runtime_error("line");
                line->GetChannel(column)->SetChannelData(values.data(), count);
            }
        }
        if (!copy.SaveFile()) {
            failure = copy.GetLastError();
            throw std::runtime_error("save");
        }
        // The result is ignored on purpose: the file is already saved, and this step only reports
        // the end.
        zrtool::WorkerStep(source, 1, 1);
        complete = true;
    };
    zrtool::ZrWorkerOptions options;
    options.parent = call.view;
    // `work` only reads the survey; the changes go to the copy.
    options.changesDatabase = false;
    options.busyKey = call.run ? nullptr : zrtool::BusyKeyOf(call.view);
    const zrtool::ZrWorkerResult outcome = zrtool::RunOnWorker(db, work, options);
    // Both conditions are needed, as the outcome alone does not show that `work` reached its end.
    // The temporary file is discarded before any message appears. With no failure text the run
    // ends with -1 and no message from here.
    if (outcome != zrtool::ZrWorkerResult::Completed || !complete) {
        file.Discard();
        if (!failure.isEmpty())
            return tell(Lang("The matched database could not be written: %1", "无法写入匹配结果数据库：%1")
                            .arg(failure));
        return -1;
    }
    if (!file.Commit(caption, call.view))
        return -1;
    // The path is handed back and the parameters are remembered only after the commit has
    // succeeded.
    call.result[0] = file.Target();
    RememberDiurnalParams(db, QString::fromUtf8(call.function->name), params);
    return 0;
}

// Changes the base database in place, line by line through BfReduceLine. The base may be the
// database the tool was started from or one in another window, and most of the branches on &base
// and &db serve that difference. Returns 0 when all lines were done, otherwise -1.
int RunDiurnalReduction(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    DiurnalRunStart run;
    if (!StartDiurnalRun(call, DiurnalKind::Reduction, false, run))
        return -1;
    const DiurnalParams& params = run.params;
    const auto tell = [&](const QString& text) { return run.Refuse(call, text); };
    // The base is changed in its window: only an open database will do.
    ZrDataBase* found = nullptr;
    // An empty path must match nothing; without the test below, a blank choice would pick an open
    // database that has no path yet.
    const QString path = params.bases.isEmpty() ? QString() : params.bases.front();
    for (ZrDataBase* d : DiurnalBaseCandidates(call))
        if (d && !path.isEmpty() && d->GetDbPath() == path)
            found = d;
    if (!found)
        return tell(Lang("Please open the base-station database: its readings are reduced in its window.",
                         "请打开基站数据库：其读数在它的窗口中整理。"));
    ZrDataBase& base = *found;
    if (!(params.window >= 1 && params.window <= 100001))
        return tell(Lang("The median window must be 1 to 100001 readings.", "中值窗口必须为 1 到 100001 个读数。"));
    // The negated comparison also refuses NaN, for which every comparison is false; infinity
    // passes it and needs the isfinite test.
    if (!(params.threshold >= 0) || !std::isfinite(params.threshold))
        return tell(Lang("The spike threshold must be a number not below 0.", "尖峰阈值必须是不小于0的数。"));
    if (!(params.interval > 0) || !std::isfinite(params.interval))
        return tell(Lang("The interval must be a number above 0.", "采样间隔必须是大于0的数。"));
    QString error;
    // This series serves only as a check that the base can be read before anything is changed.
    // BfReduceLine builds its own for each line.
    ReferenceSeries check;
    if (!ReadReferenceBase(base, params, check, error))
        return tell(error);
    // Reducing changes the number of rows and rewrites every column, so a protected column
    // anywhere refuses the run, not just a protected field.
    std::vector<int> all(std::size_t(base.GetChannelCount()));
    std::iota(all.begin(), all.end(), 0);
    CDlgGridView* baseView = &base == &db ? call.view : BfViewOf(call.frame, base);
    if (zrtool::RefuseProtectedColumns(base, all, call.view))
        return -1;
    const void* baseKey = zrtool::BusyKeyOf(baseView);
    // Asked only for a base in another window; the key of the starting window is given to the
    // worker through options.busyKey.
    if (&base != &db && baseKey && ZrBusyGuard::RefuseIfBusy(baseKey, call.view))
        return -1;

    const int dateColumn = params.baseDate.trimmed().isEmpty() ? -1 : base.GetChannelIndex(params.baseDate.trimmed());
    const int timeColumn = base.GetChannelIndex(params.baseTime.trimmed());
    const int fieldColumn = base.GetChannelIndex(params.baseField.trimmed());
    QString failure;
    // `started` is the database the tool was launched from and serves the progress and cancel
    // steps; the changes go to `base`, which may be another one.
    const auto work = [&](ZrDataBase& started) {
        ZrBulkChange bulk(base);
        const int lines = base.GetLineCount();
        for (int l = 0; l < lines; ++l) {
            if (!zrtool::WorkerStep(started, l, lines))
                return;
            try {
                BfReduceLine(base, l, params, dateColumn, timeColumn, fieldColumn);
            } catch (const std::length_error&) {
                // Caught only to put the line and the interval into the message, then thrown on so
                // that the run still counts as failed.
                ZrLine* line = base.GetLine(l);
                failure = Lang("An interval of %1 s gives line %2 more than %3 readings.",
                               "采样间隔 %1 秒使测线 %2 超过 %3 个读数。")
                              .arg(FormatShortest(params.interval), line ? line->GetLineFullName() : QString())
                              .arg(qulonglong(kBfMaxSamples));
                throw;
            }
        }
        zrtool::WorkerStep(started, lines, lines);
    };
    zrtool::ZrWorkerOptions options;
    options.parent = call.view;
    options.run = call.run;
    options.busyKey = zrtool::BusyKeyOf(call.view);
    // The worker is started on `db`, so a base in another window has to be named as changed too.
    if (&base != &db)
        options.alsoChanges.push_back({&base, baseKey});
    const zrtool::ZrWorkerResult outcome = zrtool::RunOnWorker(db, work, options);
    // Some lines may have been handled before the stop, so the base's view is refreshed here as
    // well.
    if (outcome != zrtool::ZrWorkerResult::Completed) {
        zrtool::RefreshAfterTool(baseView, &base);
        if (!failure.isEmpty())
            return tell(failure);
        return -1;
    }
    if (&base != &db)
        zrtool::RefreshAfterTool(baseView, &base);
    RememberDiurnalParams(db, QString::fromUtf8(call.function->name), params);
    return 0;
}

} // namespace zr::proc
