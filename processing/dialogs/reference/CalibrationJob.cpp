/*
 * Turns meter readings into gravity by building a line job around a calibration table read from a
 * second open database. A proposal is first put together from guessed columns and then from
 * remembered settings that still fit. Once the entries are settled, MakeCalibrationJob checks the
 * table, copies its two columns into a shared CalibrationTable and hands back a job whose kernel
 * applies it to one line at a time. A job without a kernel means failure, with the reason in the
 * error text. The answer callback is one process-wide slot, set and read through the two functions
 * at the end.
 */
#include "processing/dialogs/reference/CalibrationJob.h"

#include <QMessageBox>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/corrections/ReferenceReadings.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// A blank name is turned into -1 before any lookup, so an unset or forgotten setting simply counts
// as not numeric.
bool CbIsNumeric(ZrDataBase& db, const QString& name)
{
    ChannelHead head;
    const int c = name.trimmed().isEmpty() ? -1 : db.GetChannelIndex(name.trimmed());
    return c >= 0 && db.GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC;
}

// The first numeric column whose name contains `word`, else the first
// numeric column that is no coordinate.
QString CbColumnLike(ZrDataBase& db, const char* word)
{
    // The word test comes before the coordinate test, so a later column named after the word beats
    // an earlier plain one. With X, Y, Depth, Reading and the word "read", Depth becomes the
    // fallback but Reading is returned.
    QString fallback;
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!db.GetChannelHead(c, head) || head.dataStyle != ZR_STYLE_NUMERIC)
            continue;
        if (head.name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return head.name;
        if (fallback.isEmpty() && c != db.GetXIndex() && c != db.GetYIndex() && c != db.GetZIndex())
            fallback = head.name;
    }
    return fallback;
}

void CbReadColumn(ZrDataBase& db, int column, std::vector<double>& out)
{
    out.clear();
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        ZrChannel* channel = line ? line->GetChannel(column) : nullptr;
        if (!channel)
            continue;
        const std::vector<double> v = channel->GetChannelValues();
        const auto n = static_cast<std::size_t>(line->GetPointCount());
        // Pads with nulls up to the line's point count, so that the reading and value columns,
        // read separately, stay paired row by row within the line.
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(i < v.size() ? v[i] : kNullValue);
    }
}

// A function-local static is built on first use, so setting the callback does not depend on the
// initialization order of other globals.
CalibrationAnswer& CbAnswer()
{
    static CalibrationAnswer answer;
    return answer;
}

const QString kCbFamily = QStringLiteral("Processing");

} // namespace

QString CalibrationTitle()
{
    return Lang("Meter Reading to Gravity", "读数转换为重力值");
}

// A blank reading gives an empty name rather than a bare "_mGal".
QString CalibrationOutputName(const CalibrationParams& p)
{
    return p.reading.trimmed().isEmpty() ? QString() : p.reading.trimmed() + QStringLiteral("_mGal");
}

CalibrationParams ProposedCalibrationParams(ZrDataBase& db, const ProcCall& call)
{
    CalibrationParams p;
    const QString function = call.function ? QString::fromUtf8(call.function->name) : QString();
    const zrtool::ZrToolSettings s(&db, kCbFamily, function);
    p.reading = CbColumnLike(db, "read");
    // The candidates leave out the survey itself, which agrees with MakeCalibrationJob refusing
    // the survey as its own table.
    const std::vector<ZrDataBase*> tables = DiurnalBaseCandidates(call);
    ZrDataBase* table = tables.empty() ? nullptr : tables.front();
    const QString remembered = s.Read(QStringLiteral("Table"));
    // The table used last time wins if it is still among the open databases; otherwise the first
    // candidate stands.
    for (ZrDataBase* t : tables)
        if (t->GetDbPath() == remembered)
            table = t;
    if (table) {
        p.table = table->GetDbPath();
        p.tableReading = CbColumnLike(*table, "read");
        p.tableValue = CbColumnLike(*table, "gal");
        const QString tr = s.Read(QStringLiteral("TableReading")), tv = s.Read(QStringLiteral("TableValue"));
        // Remembered columns replace the guesses only while they are still numeric in the chosen
        // table, which may differ from last time's.
        if (CbIsNumeric(*table, tr))
            p.tableReading = tr.trimmed();
        if (CbIsNumeric(*table, tv))
            p.tableValue = tv.trimmed();
    }
    const QString reading = s.Read(QStringLiteral("Reading"));
    if (CbIsNumeric(db, reading))
        p.reading = reading.trimmed();
    int scope = p.scope;
    if (ParseInt(s.Read(QStringLiteral("Scope")), scope) && scope >= zrtool::kCurrentLine &&
        scope <= zrtool::kAllLines)
        p.scope = scope;
    // Must follow the choice of reading, because the default name is derived from it. A remembered
    // output is reused only with the reading it was saved for, so a new reading does not write
    // under the old one's name.
    p.output = CalibrationOutputName(p);
    const QString output = s.Read(QStringLiteral("Output")).trimmed();
    if (!output.isEmpty() && reading.trimmed() == p.reading)
        p.output = output;
    return p;
}

// The keys and the family must match those read in ProposedCalibrationParams, or the entries are
// not found again.
void RememberCalibrationParams(ZrDataBase& db, const QString& function, const CalibrationParams& p)
{
    zrtool::ZrToolSettings s(&db, kCbFamily, function);
    s.Write(QStringLiteral("Table"), p.table);
    s.Write(QStringLiteral("TableReading"), p.tableReading);
    s.Write(QStringLiteral("TableValue"), p.tableValue);
    s.Write(QStringLiteral("Reading"), p.reading);
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Save();
}

LineJob MakeCalibrationJob(ZrDataBase& db, ZrDataBase* table, const CalibrationParams& p, std::vector<int> lines,
                           const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // Returns the job with its caption and lines but no kernel, which is how the caller recognizes
    // a failure.
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return job;
    };
    if (!table)
        return fail(Lang("Please open the calibration table's database first.", "请先打开标定表数据库。"));
    if (table == &db)
        return fail(Lang("The calibration table must be another database.", "标定表必须是另一个数据库。"));
    const QString name = table->GetDbName();
    for (const QString& column : {p.tableReading, p.tableValue})
        if (!CbIsNumeric(*table, column))
            return fail(Lang("The calibration table \"%1\" has no numeric column \"%2\".",
                             "标定表“%1”没有数值列“%2”。")
                            .arg(name, column));
    std::vector<double> readings, values;
    CbReadColumn(*table, table->GetChannelIndex(p.tableReading.trimmed()), readings);
    CbReadColumn(*table, table->GetChannelIndex(p.tableValue.trimmed()), values);
    // Shared ownership keeps the points alive as long as the kernel does; they are copied out
    // here, so running the job does not read the table database again.
    auto calibration = std::make_shared<CalibrationTable>();
    if (!calibration->Assign(readings, values))
        return fail(Lang("The calibration table \"%1\" needs two points or more with distinct readings in \"%2\" "
                         "and values in \"%3\".",
                         "标定表“%1”需要两个或更多读数（“%2”）互不相同且有值（“%3”）的点。")
                        .arg(name, p.tableReading, p.tableValue));
    job.inputs.push_back({p.reading.trimmed(), false});
    job.outputs.push_back({p.output.trimmed(), 0});
    // Index 0 in both directions refers to the single input and output pushed just above.
    job.kernel = [calibration](const LineInputs& in, LineOutputs& out) {
        return calibration->Apply(in.columns[0], out.columns[0]);
    };
    return job;
}

void SetCalibrationAnswer(CalibrationAnswer answer) { CbAnswer() = std::move(answer); }

const CalibrationAnswer& CurrentCalibrationAnswer() { return CbAnswer(); }

} // namespace zr::proc
