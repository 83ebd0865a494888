/*
 * Computes quality-control tests and survey statistics over chosen lines of a line database and
 * delivers them as report tables or as a job that also writes a result column. A command's
 * function name selects a tool through one table, and the tool then decides the family, the title,
 * the default parameters and the report builder. Parameters start from defaults, are overlaid with
 * the settings remembered for the command, and are checked again against the database when a
 * report or job is made. MakeQcReport reads the lines itself and returns a finished table.
 * MakeQcJob returns a kernel that handles one line per call and shares a report and running totals
 * with the caller, so the totals row can only be added once the last line is done. The diurnal
 * family is the exception: its report and flags are worked out before the job starts, and the
 * kernel merely copies flags.
 */
#include "processing/dialogs/qc/QcJob.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/qc/QcStatistics.h"
#include "libs/processing/qc/SurveyStatistics.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/sensor/SensorJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// ProposedQcParams and RememberQcParams both build their settings from this key and the function
// name; changing it makes the values already remembered unreachable.
const QString kQcFamilyKey = QStringLiteral("Processing");
constexpr double kQcSecondsPerDay = 86400.0;

// Ties a command's function name to the tool it runs and the kind of survey it serves. Here the
// survey only shifts default parameters; the computation depends on the tool alone.
struct QcFunctionRow {
    const char* name;
    QcTool tool;
    QcSurvey survey;
};

// Several commands may share a tool and survey, as MagneticAccordDialog and GravityAccordDialog
// do, but a name must appear once, since the search stops at the first match. A new command needs
// its row here, otherwise its tool is Unknown and neither a report nor a job can be made for it.
constexpr QcFunctionRow kQcFunctions[] = {
    {"MagneticYawpDialog", QcTool::FourthDifference, QcSurvey::Ground},
    {"MarineMagneticYawpDialog", QcTool::FourthDifference, QcSurvey::Marine},
    {"GravityStaticDialog", QcTool::StaticNoise, QcSurvey::Ground},
    {"MarineGravityStaticDialog", QcTool::StaticNoise, QcSurvey::Marine},
    {"GravityDynamicDialog", QcTool::DynamicNoise, QcSurvey::Ground},
    {"MarineGravityDynamicDialog", QcTool::DynamicNoise, QcSurvey::Marine},
    {"AeromagDeviceStaticNoiseDlg", QcTool::StaticNoise, QcSurvey::Airborne},
    {"AeromagDeviceDynamicNoiseDlg", QcTool::DynamicNoise, QcSurvey::Airborne},
    {"MagneticAccordDialog", QcTool::Consistency, QcSurvey::Ground},
    {"MarineMagneticAccordDialog", QcTool::Consistency, QcSurvey::Marine},
    {"GravityAccordDialog", QcTool::Consistency, QcSurvey::Ground},
    {"MarineGravityAccordDialog", QcTool::Consistency, QcSurvey::Marine},
    {"AeromagDeviceAccordDlg", QcTool::Consistency, QcSurvey::Airborne},
    {"MagneticSysErrorDialog", QcTool::SystemError, QcSurvey::Ground},
    {"MarineMagneticSysErrorDialog", QcTool::SystemError, QcSurvey::Marine},
    {"MSPic", QcTool::DisturbedDays, QcSurvey::Marine},
    {"AeromagMSPicDlg", QcTool::DisturbedDays, QcSurvey::Airborne},
    {"AeromagDeviceMagDiurnalDataDlg", QcTool::DiurnalStatistics, QcSurvey::Airborne},
    {"AeromagFlyDurationDlg", QcTool::Duration, QcSurvey::Airborne},
    {"AeromagDeviceStaticFlyAltDlg", QcTool::Altitude, QcSurvey::Airborne},
    {"AeromagDeviceStaticWorkLoadDlg", QcTool::Workload, QcSurvey::Airborne},
    {"AeromagDeviceStaticYawDistanceDlg", QcTool::Yaw, QcSurvey::Airborne},
    {"AeromagDeviceStaticDataAcquisitionStatisticsDlg", QcTool::Acquisition, QcSurvey::Airborne},
    {"AeromagDensityStatisticsDlg", QcTool::Density, QcSurvey::Airborne},
};

// Compares the whole name, case included, and returns null for a name that is not in the table.
// The pointer refers to the constant table, so it stays valid.
const QcFunctionRow* QcRow(const QString& function)
{
    for (const QcFunctionRow& row : kQcFunctions)
        if (function == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// A negative column is refused before the database is asked for its head. `out` is written only on
// success, through a local head, so a caller's head is unchanged when the answer is false.
bool QcIsNumeric(ZrDataBase& db, int column, ChannelHead* out = nullptr)
{
    ChannelHead head;
    if (column < 0 || !db.GetChannelHead(column, head) || head.dataStyle != ZR_STYLE_NUMERIC)
        return false;
    if (out)
        *out = head;
    return true;
}

// A blank name gives false just as an absent column does. Callers with an optional column must
// therefore test for an empty name first, or they would report a missing column that nobody asked
// for.
bool QcHasNumeric(ZrDataBase& db, const QString& name)
{
    return !name.trimmed().isEmpty() && QcIsNumeric(db, db.GetChannelIndex(name.trimmed()));
}

// The numeric columns that hold readings (no coordinate, date or time), in
// order.
QStringList QcDataColumns(ZrDataBase& db)
{
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!QcIsNumeric(db, c, &head))
            continue;
        // The coordinates are recognised by the database's own X, Y and Z settings and not by
        // name, so a column merely called X still counts as data.
        if (c == db.GetXIndex() || c == db.GetYIndex() || c == db.GetZIndex() || head.format != ZR_FMT_NORMAL)
            continue;
        names << head.name;
    }
    return names;
}

// The first numeric column shown as a date (ZR_FMT_DATE) or a time of day
// (ZR_FMT_TIME).
QString QcColumnOfFormat(ZrDataBase& db, int type)
{
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!QcIsNumeric(db, c, &head) || head.format == 0)
            continue;
        // The head holds a format number, not its kind; the lookup yields the kind that is
        // compared with `type`. A number without an entry gives no format and the column is passed
        // over.
        const std::optional<DataFormat> format = ProcessTools::m_zrDataFormat.GetDataFormat(head.format);
        if (format && format->type == type)
            return head.name;
    }
    return {};
}

// The first numeric column whose name starts with one of `prefixes`.
QString QcColumnNamed(ZrDataBase& db, const QStringList& prefixes)
{
    // Columns form the outer loop, so the order of the columns decides and not the order of the
    // prefixes. With columns Height and Alt, in that order, the prefixes {Alt, Height} return
    // Height.
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!QcIsNumeric(db, c, &head))
            continue;
        for (const QString& p : prefixes)
            if (head.name.startsWith(p, Qt::CaseInsensitive))
                return head.name;
    }
    return {};
}

// A whole column of a line (empty when the line or column is missing).
std::vector<double> QcRead(ZrDataBase& db, int line, int column)
{
    ZrLine* l = db.GetLine(line);
    if (!l || column < 0)
        return {};
    // A negative point count is raised to zero before the cast, which would otherwise turn it into
    // a huge size.
    const std::size_t points = static_cast<std::size_t>(std::max(0, l->GetPointCount()));
    ZrChannel* channel = l->GetChannel(column);
    std::vector<double> out = channel ? channel->GetChannelValues() : std::vector<double>{};
    // Brings the column to the line's point count: a short column is padded with nulls and a long
    // one is cut. Columns of one line therefore have equal lengths, and index i means the same
    // sample in each of them.
    out.resize(points, ZR_NULL_VALUE);
    return out;
}

// Resolves the name again for each call, so the name must have been checked with QcHasNumeric
// beforehand. A lookup that gives a negative index yields an empty vector and not an error.
std::vector<double> QcRead(ZrDataBase& db, int line, const QString& name)
{
    return QcRead(db, line, db.GetChannelIndex(name.trimmed()));
}

// Chooses between two messages: a blank name asks the user to choose a column, while a name that
// was given is quoted as not found or not numeric.
QString QcMissingColumn(const QString& name)
{
    return name.trimmed().isEmpty() ? Lang("Please choose the column.", "请选择列。")
                                    : Lang("There is no numeric column \"%1\" in this database.",
                                           "数据库中没有数值列“%1”。")
                                          .arg(name.trimmed());
}

// Returns false so that a caller can set the text and leave in one statement. A null `error` is
// allowed and drops the text.
bool QcFail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Real seconds of a line's samples from its date and time columns (the
// survey date for every sample without a date column).
bool QcLineSeconds(ZrDataBase& db, int line, const QcParams& p, std::vector<double>& seconds, QString* error)
{
    const std::vector<double> hours = QcRead(db, line, p.timeColumn);
    const std::vector<double> dates = p.dateColumn.trimmed().isEmpty() ? std::vector<double>{}
                                                                        : QcRead(db, line, p.dateColumn);
    // Sized from the time column and filled with nulls, so `seconds` keeps one entry per sample of
    // the line and holds nothing from the line before when the caller reuses the vector.
    seconds.assign(hours.size(), ZR_NULL_VALUE);
    if (!SampleSeconds(dates, hours, p.surveyDate, seconds))
        return QcFail(error, Lang("Line %1: the date and time columns differ in length.", "测线 %1：日期列与时间列长度不同。")
                                 .arg(db.GetLineFullName(line)));
    return true;
}

// Must pass before QcLineSeconds is used, which reads the columns without checking that they
// exist. The time column is required, the date column is optional.
bool QcCheckTimeColumns(ZrDataBase& db, const QcParams& p, QString* error)
{
    if (!QcHasNumeric(db, p.timeColumn))
        return QcFail(error, p.timeColumn.trimmed().isEmpty()
                                 ? Lang("Please choose the time column.", "请选择时间列。")
                                 : QcMissingColumn(p.timeColumn));
    if (!p.dateColumn.trimmed().isEmpty() && !QcHasNumeric(db, p.dateColumn))
        return QcFail(error, QcMissingColumn(p.dateColumn));
    int y = 0, m = 0, d = 0;
    // The survey date is checked only when no date column is named, because only then does it
    // supply the day of the samples.
    if (p.dateColumn.trimmed().isEmpty() && !ProcessTools::GetYYMMDD(p.surveyDate, y, m, d))
        return QcFail(error, Lang("Please enter the survey date (the database has no date column).",
                                  "请输入测量日期（数据库没有日期列）。"));
    return true;
}

// Takes seconds counted from 1970-01-01 and gives an empty text for a null or non-finite value.
// For example 90061 s is day 1 with 3661 s left over, which reads 1970-01-02 01:01:01.
QString QcTimeText(double seconds)
{
    if (seconds == ZR_NULL_VALUE || !std::isfinite(seconds))
        return {};
    // Floor, not truncation, keeps times before 1970 right: -1 s belongs to day -1 with 86399 s
    // left, which is 1969-12-31 23:59:59.
    const double day = std::floor(seconds / kQcSecondsPerDay);
    const QDate date = QDate(1970, 1, 1).addDays(static_cast<qint64>(day));
    const long long s = std::llround(seconds - day * kQcSecondsPerDay);
    return QStringLiteral("%1 %2:%3:%4")
        .arg(date.toString(Qt::ISODate))
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Accepts a time anywhere within the day, since floor takes it back to the day number: 86400 and
// 90061 both give 1970-01-02.
QString QcDayText(double dayStart)
{
    return QDate(1970, 1, 1).addDays(static_cast<qint64>(std::floor(dayStart / kQcSecondsPerDay))).toString(Qt::ISODate);
}

// Turns a figure computed from no samples into a null, so that a row without data cannot be
// mistaken for a measured zero.
double QcNullIfEmpty(std::size_t count, double value) { return count ? value : ZR_NULL_VALUE; }

// The order of these seven cells must match QcNoiseColumns and the first seven headings of
// QcConsistencyColumns. Rows are matched to headings by position only.
std::vector<QcCell> QcStatisticsCells(const QString& name, const ColumnStatistics& s)
{
    return {name, static_cast<double>(s.count), s.mean, s.stdDev, s.rms, s.min, s.max};
}

// Row labels and the column headings set here are fixed English texts, whereas titles and notes go
// through Lang and follow the interface language.
QString QcAllLines() { return QStringLiteral("All lines"); }

void QcNoiseColumns(QcReport& report)
{
    report.columns = {QStringLiteral("Line"), QStringLiteral("Samples"), QStringLiteral("Mean"),
                      QStringLiteral("StdDev"), QStringLiteral("RMS"), QStringLiteral("Min"), QStringLiteral("Max")};
}

// Has one column more than the noise table. Whoever builds a row from QcStatisticsCells for this
// table must append the mean relative error as the eighth cell.
void QcConsistencyColumns(QcReport& report)
{
    report.columns = {QStringLiteral("Line"), QStringLiteral("Pairs"), QStringLiteral("Mean difference"),
                      QStringLiteral("StdDev"), QStringLiteral("RMS"), QStringLiteral("Min"), QStringLiteral("Max"),
                      QStringLiteral("Mean relative error")};
}

// One line's noise: `out` as long as `in`.
bool QcNoise(const QcParams& p, std::span<const double> in, std::span<const double> abscissa, std::span<double> out,
             ColumnStatistics& stats, QString* error)
{
    // The window and the abscissa matter to this method only. An empty abscissa stands for the
    // sample number, as QcNoiseNote tells the reader.
    if (p.method == kQcLinearFit)
        return LinearFitNoise(in, abscissa, p.window, out, &stats, error);
    return FourthDifferenceNoise(in, out, &stats, error);
}

// Repeats the method choice made in QcNoise, so a new method has to be added in both places or the
// report describes the wrong computation.
QString QcNoiseNote(const QcParams& p)
{
    if (p.method == kQcLinearFit)
        return Lang("Noise: residuals from a running straight line of %1 samples against %2.",
                    "噪声：%1点滑动直线拟合的残差，横坐标为%2。")
            .arg(p.window)
            .arg(p.abscissa.trimmed().isEmpty() ? Lang("the sample number", "点号") : p.abscissa.trimmed());
    return Lang("Noise: the fourth difference divided by 16.", "噪声：四阶差分除以16。");
}

// The sign of the difference matters when reading the mean: with a first column of 105 and a
// second of 100 it is +5. A system error takes the second column as the reference.
QString QcConsistencyNote(QcTool tool, const QcParams& p)
{
    return tool == QcTool::SystemError
               ? Lang("System error of %1 against the reference %2 (difference = measured - reference).",
                      "%1相对参考%2的系统误差（差值 = 测量值 - 参考值）。")
                     .arg(p.input.trimmed(), p.input2.trimmed())
               : Lang("Consistency of %1 and %2 (difference = first - second).", "%1与%2的一致性（差值 = 第一列 - 第二列）。")
                     .arg(p.input.trimmed(), p.input2.trimmed());
}

bool QcIsGeographic(ZrDataBase& db) { return SensorIsGeographic(db); }

bool QcHasXY(ZrDataBase& db)
{
    return QcIsNumeric(db, db.GetXIndex()) && QcIsNumeric(db, db.GetYIndex());
}

QString QcNoXYText()
{
    return Lang("This statistic needs the database's X and Y columns: set them in the database's properties.",
                "此统计需要数据库的X、Y列：请在数据库属性中设置。");
}

// The line's first valid value of a column, as text (the flight it belongs to).
QString QcFirstValueText(const std::vector<double>& v)
{
    // Only the first valid value is taken, so a line whose flight number changes partway is
    // counted wholly under the flight it begins with.
    for (double x : v)
        if (x != ZR_NULL_VALUE && std::isfinite(x))
            return FormatTrimmed(x, 6);
    return {};
}

// ---- the reports ---------------------------------------------------------

bool QcNoiseReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report, QString* error)
{
    if (!QcHasNumeric(db, p.input))
        return QcFail(error, QcMissingColumn(p.input));
    const bool fit = p.method == kQcLinearFit;
    // The abscissa is used and checked only for the straight-line fit. A leftover name that no
    // longer exists does not stop a fourth-difference test.
    const bool withAbscissa = fit && !p.abscissa.trimmed().isEmpty();
    if (withAbscissa && !QcHasNumeric(db, p.abscissa))
        return QcFail(error, QcMissingColumn(p.abscissa));
    QcNoiseColumns(report);
    report.notes << QcNoiseNote(p);
    StatisticsAccumulator all;
    std::vector<double> out;
    for (int l : lines) {
        const std::vector<double> in = QcRead(db, l, p.input);
        const std::vector<double> x = withAbscissa ? QcRead(db, l, p.abscissa) : std::vector<double>{};
        // Refilled with nulls for each line, so samples the test does not write stay null and
        // residuals of the previous line cannot leak in.
        out.assign(in.size(), ZR_NULL_VALUE);
        ColumnStatistics stats;
        QString why;
        // The line name and the reason go into the message in a single arg call, which replaces
        // both markers in one pass. A percent marker inside a line name is therefore left as it
        // is.
        if (!QcNoise(p, in, x, out, stats, &why))
            return QcFail(error, Lang("Line %1: %2", "测线 %1：%2").arg(db.GetLineFullName(l), why));
        // The totals are built from the samples themselves and not from the lines' statistics. A
        // line of 1000 samples thus weighs a hundred times as much as one of 10, and the overall
        // StdDev includes the spread between lines.
        for (double v : out)
            if (v != ZR_NULL_VALUE && std::isfinite(v))
                all.Add(v);
        report.AddRow(QcStatisticsCells(db.GetLineFullName(l), stats));
    }
    report.AddRow(QcStatisticsCells(QcAllLines(), all.Result()));
    return true;
}

bool QcConsistencyReport(ZrDataBase& db, QcTool tool, const QcParams& p, const std::vector<int>& lines,
                         QcReport& report, QString* error)
{
    if (!QcHasNumeric(db, p.input))
        return QcFail(error, QcMissingColumn(p.input));
    if (!QcHasNumeric(db, p.input2))
        return QcFail(error, QcMissingColumn(p.input2));
    QcConsistencyColumns(report);
    report.notes << QcConsistencyNote(tool, p);
    QcTotals totals;
    std::vector<double> diff;
    for (int l : lines) {
        const std::vector<double> a = QcRead(db, l, p.input);
        const std::vector<double> b = QcRead(db, l, p.input2);
        diff.assign(a.size(), ZR_NULL_VALUE);
        ConsistencyStatistics s;
        QString why;
        if (!Consistency(a, b, diff, s, &why))
            return QcFail(error, Lang("Line %1: %2", "测线 %1：%2").arg(db.GetLineFullName(l), why));
        for (double v : diff)
            if (v != ZR_NULL_VALUE && std::isfinite(v))
                totals.values.Add(v);
        if (s.differences.count) {
            // Weights a line's mean relative error by its number of pairs, so that AddQcTotalsRow
            // can divide by the total. Lines with 10 pairs at 0.02 and 30 pairs at 0.04 sum to
            // 1.4, and 1.4 / 40 gives 0.035, where a plain average of the lines would give 0.03.
            totals.relativeSum += s.meanRelativeError * static_cast<double>(s.differences.count);
            totals.relativeCount += s.differences.count;
        }
        std::vector<QcCell> row = QcStatisticsCells(db.GetLineFullName(l), s.differences);
        row.push_back(QcNullIfEmpty(s.differences.count, s.meanRelativeError));
        report.AddRow(std::move(row));
    }
    AddQcTotalsRow(tool, totals, report);
    return true;
}

// The lines' time series joined in time order, one null between lines, so
// the chord never bridges two lines.
struct QcJoinedSeries {
    // Parallel arrays: index i in both is one sample, or the null that closes a line.
    std::vector<double> times, values;
    std::vector<std::pair<int, std::size_t>> pieces; // line, first index in the joined series
};

// Reads the lines, checks the time order within each one, sorts them by first valid reading,
// refuses overlaps and then appends them. `joined` is filled only after the checks have passed, so
// it stays untouched on failure.
bool QcJoinLines(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcJoinedSeries& joined,
                 QString* error)
{
    struct Piece {
        int line;
        double first;
        double last;
        bool any;
        std::vector<double> t, v;
    };
    // Holds the lines apart until they are sorted; first and last mean something only where `any`
    // is true.
    std::vector<Piece> pieces;
    std::size_t total = 0;
    for (int l : lines) {
        Piece piece{l, 0, 0, false, {}, {}};
        if (!QcLineSeconds(db, l, p, piece.t, error))
            return false;
        piece.v = QcRead(db, l, p.input);
        piece.v.resize(piece.t.size(), ZR_NULL_VALUE);
        // Starts at minus infinity for each line, so that the first valid reading is never taken
        // for a step back.
        double previous = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < piece.t.size(); ++i) {
            const double t = piece.t[i];
            // Only samples with both a valid time and a valid value take part in the checks. A
            // wrong time on a null reading therefore does not refuse the line.
            if (t == ZR_NULL_VALUE || piece.v[i] == ZR_NULL_VALUE || !std::isfinite(t) || !std::isfinite(piece.v[i]))
                continue;
            // Equal times are accepted, only a step back is refused. It typically appears when a
            // line crosses midnight without a date column: with one survey date for the whole
            // line, 23:59:50 is followed by 00:00:10 of the same day.
            if (t < previous)
                return QcFail(error, Lang("Line %1: the times go back at sample %2; a date column may be needed.",
                                          "测线 %1：时间在第 %2 点倒退；可能需要日期列。")
                                         .arg(db.GetLineFullName(l))
                                         .arg(i + 1));
            if (!piece.any)
                piece.first = t;
            piece.any = true;
            piece.last = previous = t;
        }
        // The extra one is the null that separates this line from the next.
        total += piece.t.size() + 1;
        pieces.push_back(std::move(piece));
    }
    // Lines without a valid reading go last; they add no day.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        // Two lines without readings compare as equal, which keeps the ordering valid for the sort
        // and leaves them in the order they were given.
        return a.any != b.any ? a.any : a.any && a.first < b.first;
    });
    const Piece* before = nullptr;
    for (const Piece& piece : pieces) {
        if (!piece.any)
            continue;
        // A line may start at the very second the one before it ends; only an earlier start is an
        // overlap. Comparing neighbours is enough because the lines are sorted by start and each
        // one has passed this check against its predecessor.
        if (before && piece.first < before->last)
            return QcFail(error, Lang("Lines %1 and %2 overlap in time.", "测线 %1 与 %2 时间重叠。")
                                     .arg(db.GetLineFullName(before->line), db.GetLineFullName(piece.line)));
        before = &piece;
    }
    joined.times.reserve(total);
    joined.values.reserve(total);
    for (Piece& piece : pieces) {
        // Recorded before the samples are appended, so it is the index of the line's first sample.
        // If the first line has 100 samples, the second starts at 101, after the separating null.
        joined.pieces.push_back({piece.line, joined.times.size()});
        // The whole line is copied, invalid samples included. QcDiurnalReport relies on this when
        // it finds sample i of a line at start + i.
        joined.times.insert(joined.times.end(), piece.t.begin(), piece.t.end());
        joined.values.insert(joined.values.end(), piece.v.begin(), piece.v.end());
        joined.times.push_back(ZR_NULL_VALUE);
        joined.values.push_back(ZR_NULL_VALUE);
    }
    return true;
}

// Judges days over all the given lines together and, when `flags` is given, also hands back one
// vector per entry of `lines` with a value per sample. The checks that can fail come before
// `flags` is touched.
bool QcDiurnalReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                     std::vector<std::vector<double>>* flags, QString* error)
{
    if (!QcHasNumeric(db, p.input))
        return QcFail(error, QcMissingColumn(p.input));
    if (!QcCheckTimeColumns(db, p, error))
        return false;
    // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false. Infinity
    // passes that comparison and needs the second test.
    if (!(p.chordMinutes > 0) || !std::isfinite(p.chordMinutes))
        return QcFail(error, Lang("The chord length must be a positive number of minutes.", "弦长必须是正的分钟数。"));
    QcJoinedSeries joined;
    if (!QcJoinLines(db, p, lines, joined, error))
        return false;
    DiurnalLimits limits;
    // The dialog and the settings work in minutes, the time series in seconds: a chord of 10
    // minutes becomes a window of 600 s.
    limits.windowSeconds = p.chordMinutes * 60.0;
    limits.chordLimit = p.chordLimit;
    limits.rangeLimit = p.rangeLimit;
    limits.rateLimitPerMinute = p.rateLimit;
    std::vector<DiurnalDay> days;
    QString why;
    if (!DiurnalDays(joined.times, joined.values, limits, days, {}, &why))
        return QcFail(error, why);

    report.columns = {QStringLiteral("Day"), QStringLiteral("Samples"), QStringLiteral("Over chord limit"),
                      QStringLiteral("Max chord deviation"), QStringLiteral("Range"),
                      QStringLiteral("Max rate per minute"), QStringLiteral("Disturbed")};
    report.notes << Lang("Chord of %1 min; limits: %2 nT from the chord, %3 nT range a day, %4 nT per minute (0: not "
                         "checked).",
                         "弦长 %1 分钟；限差：偏离弦 %2 nT，日变幅 %3 nT，变化率 %4 nT/分钟（0：不检查）。")
                        .arg(FormatTrimmed(p.chordMinutes), FormatTrimmed(p.chordLimit), FormatTrimmed(p.rangeLimit),
                             FormatTrimmed(p.rateLimit));
    std::size_t disturbed = 0;
    for (const DiurnalDay& d : days) {
        // A day may break several limits at once; the reasons are collected and shown together,
        // for example as Yes (chord, rate).
        QStringList why;
        if (d.byChord)
            why << QStringLiteral("chord");
        if (d.byRange)
            why << QStringLiteral("range");
        if (d.byRate)
            why << QStringLiteral("rate");
        disturbed += d.Disturbed() ? 1 : 0;
        report.AddRow({QcDayText(d.dayStart), static_cast<double>(d.samples), static_cast<double>(d.flagged),
                       d.maxDeviation, d.range, d.maxRatePerMinute,
                       d.Disturbed() ? QStringLiteral("Yes (%1)").arg(why.join(QStringLiteral(", "))) : QStringLiteral("No")});
    }
    // The two languages name the figures in opposite order. The markers are numbered, so %1 is the
    // disturbed days and %2 the days in total in both texts.
    report.notes << Lang("%1 of %2 days disturbed.", "%2 天中 %1 天为磁扰日。").arg(disturbed).arg(days.size());

    if (flags) {
        flags->clear();
        flags->resize(lines.size());
        // Where each line stands in `lines`, by line index.
        std::vector<std::size_t> slot(static_cast<std::size_t>(std::max(0, db.GetLineCount())), lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k] >= 0 && static_cast<std::size_t>(lines[k]) < slot.size())
                slot[static_cast<std::size_t>(lines[k])] = k;
        for (const auto& [line, start] : joined.pieces) {
            if (line < 0 || static_cast<std::size_t>(line) >= slot.size() || slot[static_cast<std::size_t>(line)] >= lines.size())
                continue;
            std::vector<double>& f = (*flags)[slot[static_cast<std::size_t>(line)]];
            const std::size_t n = static_cast<std::size_t>(std::max(0, db.GetLine(line) ? db.GetLine(line)->GetPointCount() : 0));
            // One flag per point: null where the sample had no valid reading, 1 on a disturbed day
            // and 0 otherwise. A line that gets no further than this stays wholly null.
            f.assign(n, ZR_NULL_VALUE);
            std::size_t cursor = 0;
            for (std::size_t i = 0; i < n && start + i < joined.times.size(); ++i) {
                const double t = joined.times[start + i];
                if (t == ZR_NULL_VALUE || joined.values[start + i] == ZR_NULL_VALUE)
                    continue;
                // Start of the sample's day, for example 90061 becomes 86400. It is compared with
                // the days for exact equality, so it has to stay a whole multiple of the day
                // length.
                const double dayStart = std::floor(t / kQcSecondsPerDay) * kQcSecondsPerDay;
                // Times within a line do not go back, so the cursor only moves forward and the
                // days need not be searched again for each sample.
                while (cursor < days.size() && days[cursor].dayStart < dayStart)
                    ++cursor;
                if (cursor >= days.size() || days[cursor].dayStart != dayStart) {
                    // Days are in time order and lines joined in time order,
                    // but a line's own start is looked up afresh.
                    cursor = static_cast<std::size_t>(
                        std::lower_bound(days.begin(), days.end(), dayStart,
                                         [](const DiurnalDay& d, double s) { return d.dayStart < s; }) -
                        days.begin());
                }
                // The flag applies to the whole day and not to the readings that broke a limit. A
                // sample whose day is not in the list gets 0.
                f[i] = cursor < days.size() && days[cursor].dayStart == dayStart && days[cursor].Disturbed() ? 1.0 : 0.0;
            }
        }
    }
    return true;
}

bool QcDurationReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                      QString* error)
{
    if (!QcCheckTimeColumns(db, p, error))
        return false;
    report.columns = {QStringLiteral("Line"), QStringLiteral("Samples"), QStringLiteral("Start"), QStringLiteral("End"),
                      QStringLiteral("Minutes")};
    TimeSpan all;
    // Two different totals are kept: this sum counts time on the lines, while `all` spans from the
    // earliest start to the latest end. Lines flown 10:00-10:30 and 11:00-11:20 give 50 minutes
    // here and 80 minutes in the span.
    double minutes = 0;
    std::vector<double> t;
    for (int l : lines) {
        if (!QcLineSeconds(db, l, p, t, error))
            return false;
        const TimeSpan s = TimeSpanOf(t);
        all.Merge(s);
        minutes += s.Duration() / 60.0;
        // A line without a valid time shows empty start and end texts and a null duration, so that
        // it does not look like a line flown in zero minutes.
        report.AddRow({db.GetLineFullName(l), static_cast<double>(s.samples), s.samples ? QcTimeText(s.start) : QString(),
                       s.samples ? QcTimeText(s.end) : QString(), QcNullIfEmpty(s.samples, s.Duration() / 60.0)});
    }
    // The Minutes cell of this row is the sum over the lines and is deliberately not End minus
    // Start; the note below gives both figures.
    report.AddRow({QcAllLines(), static_cast<double>(all.samples), all.samples ? QcTimeText(all.start) : QString(),
                   all.samples ? QcTimeText(all.end) : QString(), minutes});
    report.notes << Lang("Minutes on line: %1; from the first start to the last end: %2.",
                         "测线上的分钟数：%1；从最早开始到最晚结束：%2。")
                        .arg(FormatTrimmed(minutes, 2), FormatTrimmed(all.Duration() / 60.0, 2));
    return true;
}

bool QcAltitudeReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                      QString* error)
{
    if (!QcHasNumeric(db, p.altitude))
        return QcFail(error, QcMissingColumn(p.altitude));
    // The band is active only if the upper limit lies above the lower one. With equal or reversed
    // limits, such as 0 and 0, both bounds become infinite, so no altitude can fall outside and no
    // band note is written.
    const bool band = p.altitudeHigh > p.altitudeLow;
    const double low = band ? p.altitudeLow : -std::numeric_limits<double>::infinity();
    const double high = band ? p.altitudeHigh : std::numeric_limits<double>::infinity();
    report.columns = {QStringLiteral("Line"), QStringLiteral("Samples"), QStringLiteral("Mean"), QStringLiteral("Min"),
                      QStringLiteral("Max"), QStringLiteral("StdDev"), QStringLiteral("Outside"),
                      QStringLiteral("Outside %")};
    if (band)
        report.notes << Lang("Altitude band: %1 to %2.", "高度范围：%1 至 %2。")
                            .arg(FormatTrimmed(p.altitudeLow), FormatTrimmed(p.altitudeHigh));
    StatisticsAccumulator all;
    std::size_t outside = 0;
    for (int l : lines) {
        const std::vector<double> a = QcRead(db, l, p.altitude);
        const AltitudeStatistics s = AltitudeStatisticsOf(a, low, high);
        for (double v : a)
            if (v != ZR_NULL_VALUE && std::isfinite(v))
                all.Add(v);
        outside += s.outside;
        report.AddRow({db.GetLineFullName(l), static_cast<double>(s.count), QcNullIfEmpty(s.count, s.mean),
                       QcNullIfEmpty(s.count, s.min), QcNullIfEmpty(s.count, s.max), QcNullIfEmpty(s.count, s.stdDev),
                       static_cast<double>(s.outside), QcNullIfEmpty(s.count, 100.0 * s.OutsideShare())});
    }
    const ColumnStatistics s = all.Result();
    // The divisor is kept at 1 or more because the share is computed before QcNullIfEmpty can
    // discard it for a count of zero. With 3 of 200 samples outside, the cell shows 1.5.
    report.AddRow({QcAllLines(), static_cast<double>(s.count), s.mean, s.min, s.max, s.stdDev,
                   static_cast<double>(outside),
                   QcNullIfEmpty(s.count, 100.0 * static_cast<double>(outside) / static_cast<double>(std::max<std::size_t>(1, s.count)))});
    return true;
}

bool QcLineLength(ZrDataBase& db, int l, bool geographic, double& length)
{
    const std::vector<double> x = QcRead(db, l, db.GetXIndex());
    const std::vector<double> y = QcRead(db, l, db.GetYIndex());
    // Cleared before the call so that a caller's earlier value cannot remain if TrackLength leaves
    // it alone.
    length = 0;
    return TrackLength(x, y, geographic, length);
}

// Collects a name, time span, length and group for each line and leaves the grouping and summing
// to WorkloadReport. MakeQcReport passes the report's own title as `title`, so the report must not
// be cleared before that title has been used.
bool QcWorkloadReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                      const QString& title, QString* error)
{
    if (!QcHasXY(db))
        return QcFail(error, QcNoXYText());
    if (!QcCheckTimeColumns(db, p, error))
        return false;
    const bool byColumn = !p.group.trimmed().isEmpty();
    if (byColumn && !QcHasNumeric(db, p.group))
        return QcFail(error, QcMissingColumn(p.group));
    const bool geographic = QcIsGeographic(db);
    std::vector<LineWorkload> work;
    std::vector<double> t;
    for (int l : lines) {
        LineWorkload w;
        w.line = db.GetLineFullName(l);
        if (!QcLineSeconds(db, l, p, t, error))
            return false;
        w.time = TimeSpanOf(t);
        QcLineLength(db, l, geographic, w.lengthMetres);
        // A group comes from the flight column or, without one, from the day of the line's first
        // valid time. A line that runs past midnight counts wholly for the day it started.
        if (byColumn)
            w.group = QcFirstValueText(QcRead(db, l, p.group));
        else if (w.time.samples)
            w.group = QcDayText(std::floor(w.time.start / kQcSecondsPerDay) * kQcSecondsPerDay);
        // Lines without a flight value or a valid time share the group "-", so they still appear
        // in the workload and are not dropped.
        if (w.group.isEmpty())
            w.group = QStringLiteral("-");
        work.push_back(std::move(w));
    }
    // Replaces the whole report, so notes have to be added after this line; earlier ones would be
    // lost.
    report = WorkloadReport(title, work);
    report.notes << (byColumn ? Lang("Grouped by the flight column %1.", "按架次列%1分组。").arg(p.group.trimmed())
                              : Lang("Grouped by the day each line starts.", "按测线开始的日期分组。"));
    return true;
}

bool QcYawReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report, QString* error)
{
    if (!QcHasXY(db))
        return QcFail(error, QcNoXYText());
    const bool geographic = QcIsGeographic(db);
    // Zero, a negative number or a non-finite value switches the check off: the Over limit column
    // and its notes are then left out, while the yaw itself is still reported.
    const bool limit = p.yawLimit > 0 && std::isfinite(p.yawLimit);
    report.columns = {QStringLiteral("Line"), QStringLiteral("Positions"), QStringLiteral("Yaw (m)"),
                      QStringLiteral("At sample")};
    if (limit) {
        report.columns << QStringLiteral("Over limit");
        report.notes << Lang("Yaw limit: %1 m.", "偏航限差：%1 米。").arg(FormatTrimmed(p.yawLimit));
    }
    report.notes << Lang("Yaw: the largest distance of a line's positions from the straight line between its ends.",
                         "偏航距：测线各点到其首尾连线的最大距离。");
    double largest = 0;
    std::size_t over = 0;
    for (int l : lines) {
        const std::vector<double> x = QcRead(db, l, db.GetXIndex());
        const std::vector<double> y = QcRead(db, l, db.GetYIndex());
        YawDistance yaw;
        std::vector<QcCell> row{db.GetLineFullName(l)};
        if (YawDistanceOf(x, y, geographic, nullptr, yaw)) {
            row.push_back(static_cast<double>(yaw.positions));
            row.push_back(yaw.fromChord);
            // The index counts from 0; the report numbers samples from 1.
            row.push_back(static_cast<double>(yaw.chordSample + 1));
            largest = std::max(largest, yaw.fromChord);
        } else {
            // Fewer than two distinct positions: nothing to measure.
            row.push_back(static_cast<double>(yaw.positions));
            row.push_back(ZR_NULL_VALUE);
            row.push_back(ZR_NULL_VALUE);
        }
        if (limit) {
            // Reads the yaw back from the third cell, so the first three cells must keep their
            // order. A line that could not be measured holds a null there and is given No.
            const double* v = std::get_if<double>(&row[2]);
            // Strictly greater: a yaw of exactly the limit is still within it.
            const bool exceeds = v && *v != ZR_NULL_VALUE && *v > p.yawLimit;
            over += exceeds ? 1 : 0;
            row.push_back(exceeds ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
        report.AddRow(std::move(row));
    }
    // Lines too short to measure are part of this total, as it counts the lines asked for and not
    // those measured.
    if (limit)
        report.notes << Lang("%1 of %2 lines over the limit.", "%2 条测线中 %1 条超限。").arg(over).arg(lines.size());
    report.notes << Lang("Largest yaw: %1 m.", "最大偏航距：%1 米。").arg(FormatTrimmed(largest, 3));
    return true;
}

bool QcAcquisitionReport(ZrDataBase& db, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                         QString* error)
{
    if (!QcHasNumeric(db, p.input))
        return QcFail(error, QcMissingColumn(p.input));
    // Time is optional here, unlike in the duration and workload reports. Without a time column
    // `t` stays empty for each line and is passed on that way.
    const bool withTime = !p.timeColumn.trimmed().isEmpty();
    if (withTime && !QcCheckTimeColumns(db, p, error))
        return false;
    // Coordinates are optional as well: without them empty vectors are passed and the report is
    // still made, where the yaw and density reports refuse.
    const bool withXY = QcHasXY(db);
    const bool geographic = withXY && QcIsGeographic(db);
    report.columns = {QStringLiteral("Line"), QStringLiteral("Samples"), QStringLiteral("Nulls"),
                      QStringLiteral("Null gaps"), QStringLiteral("Time gaps"), QStringLiteral("Kilometres")};
    if (withTime && p.maxStepSeconds > 0)
        report.notes << Lang("A time step longer than %1 s is a gap.", "时间步长超过 %1 秒视为缺失。")
                            .arg(FormatTrimmed(p.maxStepSeconds));
    // Holds plain sums of the lines' counts and lengths. Since the lines are examined one by one,
    // the break between two lines is not counted as a gap.
    AcquisitionStatistics all;
    std::vector<double> t;
    for (int l : lines) {
        const std::vector<double> v = QcRead(db, l, p.input);
        t.clear();
        if (withTime && !QcLineSeconds(db, l, p, t, error))
            return false;
        const std::vector<double> x = withXY ? QcRead(db, l, db.GetXIndex()) : std::vector<double>{};
        const std::vector<double> y = withXY ? QcRead(db, l, db.GetYIndex()) : std::vector<double>{};
        AcquisitionStatistics s;
        QString why;
        if (!AcquisitionStatisticsOf(v, t, x, y, geographic, p.maxStepSeconds, s, &why))
            return QcFail(error, Lang("Line %1: %2", "测线 %1：%2").arg(db.GetLineFullName(l), why));
        all.samples += s.samples;
        all.nulls += s.nulls;
        all.nullGaps += s.nullGaps;
        all.timeGaps += s.timeGaps;
        all.length += s.length;
        // Lengths are added up in metres and divided by 1000 only when written to a cell, here and
        // in the totals row.
        report.AddRow({db.GetLineFullName(l), static_cast<double>(s.samples), static_cast<double>(s.nulls),
                       static_cast<double>(s.nullGaps), static_cast<double>(s.timeGaps), s.length / 1000.0});
    }
    report.AddRow({QcAllLines(), static_cast<double>(all.samples), static_cast<double>(all.nulls),
                   static_cast<double>(all.nullGaps), static_cast<double>(all.timeGaps), all.length / 1000.0});
    return true;
}

bool QcDensityReport(ZrDataBase& db, const std::vector<int>& lines, QcReport& report, QString* error)
{
    if (!QcHasXY(db))
        return QcFail(error, QcNoXYText());
    const bool geographic = QcIsGeographic(db);
    report.columns = {QStringLiteral("Line"), QStringLiteral("Kilometres"), QStringLiteral("Area (km2)"),
                      QStringLiteral("Density (km/km2)")};
    // Gathers the positions of the lines into one box. The area is taken only after the loop,
    // because a further line can still enlarge it.
    SurveyBounds bounds;
    double total = 0;
    for (int l : lines) {
        const std::vector<double> x = QcRead(db, l, db.GetXIndex());
        const std::vector<double> y = QcRead(db, l, db.GetYIndex());
        bounds.Add(x, y);
        double length = 0;
        TrackLength(x, y, geographic, length);
        total += length;
        // A line has no area of its own, so its area and density are null; the two figures appear
        // in the totals row only.
        report.AddRow({db.GetLineFullName(l), length / 1000.0, ZR_NULL_VALUE, ZR_NULL_VALUE});
    }
    const double area = bounds.Area(geographic);
    const double density = LineDensity(total, area);
    // The area is in square metres and shown in square kilometres: 2500000 becomes 2.5. If the
    // positions enclose no area, as with a single exactly east-west line, the cell is null and not
    // zero.
    report.AddRow({QcAllLines(), total / 1000.0, area > 0 ? area / 1.0e6 : ZR_NULL_VALUE, density});
    report.notes << Lang("The area is the box around the lines' positions.", "面积为测线坐标的外接矩形。");
    return true;
}

} // namespace

// Gives Unknown for a name outside the table. MakeQcReport and MakeQcJob both fail on it with an
// empty error text, so the caller cannot expect a message in that case.
QcTool QcToolOf(const QString& function)
{
    const QcFunctionRow* row = QcRow(function);
    return row ? row->tool : QcTool::Unknown;
}

// A name outside the table counts as Ground, which gives it the ground defaults in
// DefaultQcParams.
QcSurvey QcSurveyOf(const QString& function)
{
    const QcFunctionRow* row = QcRow(function);
    return row ? row->survey : QcSurvey::Ground;
}

// Tools not listed fall into Flight, and that includes Unknown. The family alone therefore does
// not prove that a tool is known.
QcFamily QcFamilyOf(QcTool tool)
{
    switch (tool) {
    case QcTool::FourthDifference:
    case QcTool::StaticNoise:
    case QcTool::DynamicNoise:
        return QcFamily::Noise;
    case QcTool::Consistency:
    case QcTool::SystemError:
        return QcFamily::Consistency;
    case QcTool::DisturbedDays:
    case QcTool::DiurnalStatistics:
        return QcFamily::Diurnal;
    default:
        break;
    }
    return QcFamily::Flight;
}

// DiurnalStatistics shares its family and its computation with DisturbedDays but writes nothing,
// so the choice has to be made by tool and not by family.
bool QcWritesColumn(QcTool tool)
{
    switch (tool) {
    case QcTool::FourthDifference:
    case QcTool::StaticNoise:
    case QcTool::DynamicNoise:
    case QcTool::Consistency:
    case QcTool::SystemError:
    case QcTool::DisturbedDays:
        return true;
    default:
        break;
    }
    return false;
}

// Even a tool able to write does so only under the Single call shape; with another shape the same
// tool just reports.
bool QcWritesColumn(const ProcessingFunction& function)
{
    return function.shape == CallShape::Single && QcWritesColumn(QcToolOf(QString::fromUtf8(function.name)));
}

QString QcToolTitle(QcTool tool)
{
    switch (tool) {
    case QcTool::FourthDifference:
        return Lang("Noise Test", "噪声测试");
    case QcTool::StaticNoise:
        return Lang("Static Noise Test", "静态噪声测试");
    case QcTool::DynamicNoise:
        return Lang("Dynamic Noise Test", "动态噪声测试");
    case QcTool::Consistency:
        return Lang("Consistency Test", "一致性测试");
    case QcTool::SystemError:
        return Lang("System Error Test", "系统误差测试");
    case QcTool::DisturbedDays:
        return Lang("Magnetic Disturbed Days", "磁扰日判别");
    case QcTool::DiurnalStatistics:
        return Lang("Diurnal Data Statistics", "日变数据统计");
    case QcTool::Duration:
        return Lang("Flight Duration Statistics", "飞行时间统计");
    case QcTool::Altitude:
        return Lang("Flight Altitude Statistics", "飞行高度统计");
    case QcTool::Workload:
        return Lang("Workload Statistics", "工作量统计");
    case QcTool::Yaw:
        return Lang("Yaw Distance Statistics", "偏航距统计");
    case QcTool::Acquisition:
        return Lang("Data Acquisition Statistics", "数据采集质量统计");
    case QcTool::Density:
        return Lang("Line Density Statistics", "测线密度统计");
    case QcTool::Unknown:
        break;
    }
    return {};
}

// Names a group of tools, where QcToolTitle names a single one; the two texts agree for the
// fourth-difference test only.
QString QcFamilyTitle(QcFamily family)
{
    switch (family) {
    case QcFamily::Noise:
        return Lang("Noise Test", "噪声测试");
    case QcFamily::Consistency:
        return Lang("Consistency and System Error", "一致性与系统误差");
    case QcFamily::Diurnal:
        return Lang("Diurnal Variation and Disturbed Days", "日变与磁扰日");
    case QcFamily::Flight:
        return Lang("Survey Statistics", "测量统计");
    }
    return {};
}

// Starts from the defaults of QcParams and changes only what depends on the tool, the survey or
// today's date. ProposedQcParams lays the remembered values over the result.
QcParams DefaultQcParams(const QString& function)
{
    QcParams p;
    const QcTool tool = QcToolOf(function);
    const QcSurvey survey = QcSurveyOf(function);
    // A meter standing still drifts slowly: a short straight line takes the
    // drift out. Moving, the field itself changes along the line: the fit
    // runs against time over a longer window. Airborne systems are judged by
    // the fourth difference, standing or flying.
    if (tool == QcTool::StaticNoise || tool == QcTool::DynamicNoise)
        p.method = survey == QcSurvey::Airborne ? kQcFourthDifference : kQcLinearFit;
    // Both widths are odd, as ProposedQcParams demands of a remembered window, so that the window
    // has a middle sample.
    p.window = tool == QcTool::DynamicNoise ? 11 : 5;
    ProcessTools::SetYYMMDD(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day(),
                            p.surveyDate);
    // Aeromagnetic base stations are judged on shorter chords than a ship's.
    p.chordMinutes = survey == QcSurvey::Airborne ? 1 : 10;
    p.chordLimit = survey == QcSurvey::Airborne ? 3 : 5;
    // Zero means that no yaw limit is checked, see QcYawReport.
    p.yawLimit = 0;
    return p;
}

// Derives the name from the input column: Mag becomes Mag_Noise, Mag_Diff or Mag_Flag. It is empty
// when no input is chosen or the tool writes no column.
QString QcOutputName(QcTool tool, const QcParams& p)
{
    const QString input = p.input.trimmed();
    if (input.isEmpty())
        return {};
    switch (tool) {
    case QcTool::FourthDifference:
    case QcTool::StaticNoise:
    case QcTool::DynamicNoise:
        return input + QStringLiteral("_Noise");
    case QcTool::Consistency:
    case QcTool::SystemError:
        return input + QStringLiteral("_Diff");
    case QcTool::DisturbedDays:
        return input + QStringLiteral("_Flag");
    default:
        break;
    }
    return {};
}

// Builds the dialog's starting values in order: defaults, then remembered numbers that are still
// within range, then columns. A remembered value that fails its check is passed over silently, so
// a damaged or outdated setting cannot block the command.
QcParams ProposedQcParams(ZrDataBase& db, const ProcessingFunction& function)
{
    const QString name = QString::fromUtf8(function.name);
    const QcTool tool = QcToolOf(name);
    QcParams p = DefaultQcParams(name);
    const zrtool::ZrToolSettings s(&db, kQcFamilyKey, name);
    const auto text = [&](const char* key) { return s.Read(QString::fromUtf8(key)).trimmed(); };
    // Leaves `value` at its default when the text is empty, unreadable or not finite. Despite its
    // name, `positive` lets zero through, since zero is how a limit is switched off; altitudes are
    // read without it because they may lie below zero.
    const auto readDouble = [&](const char* key, double& value, bool positive) {
        double v = 0;
        if (ParseDouble(text(key), v) && std::isfinite(v) && (!positive || v >= 0))
            value = v;
    };
    int n = 0;
    if (ParseInt(text("Scope"), n) && n >= zrtool::kCurrentLine && n <= zrtool::kAllLines)
        p.scope = n;
    if (ParseInt(text("Method"), n) && (n == kQcFourthDifference || n == kQcLinearFit))
        p.method = n;
    // Only odd windows from 3 to 100001 are taken: 7 is kept, while 8 falls back to the tool's
    // default.
    if (ParseInt(text("Window"), n) && n >= 3 && n % 2 == 1 && n <= 100001)
        p.window = n;
    readDouble("Chord", p.chordMinutes, true);
    readDouble("ChordLimit", p.chordLimit, true);
    readDouble("RangeLimit", p.rangeLimit, true);
    readDouble("RateLimit", p.rateLimit, true);
    readDouble("Low", p.altitudeLow, false);
    readDouble("High", p.altitudeHigh, false);
    readDouble("MaxStep", p.maxStepSeconds, true);
    readDouble("YawLimit", p.yawLimit, true);
    double date = 0;
    int y = 0, m = 0, d = 0;
    if (ParseDouble(text("SurveyDate"), date) && ProcessTools::GetYYMMDD(date, y, m, d))
        p.surveyDate = date;
    // readDouble accepts a zero chord, but QcDiurnalReport refuses it, so the default is restored
    // here.
    if (!(p.chordMinutes > 0))
        p.chordMinutes = DefaultQcParams(name).chordMinutes;

    const QStringList data = QcDataColumns(db);
    const auto column = [&](const char* key, const QString& fallback) {
        // A remembered column is proposed only if this database still has it as a numeric column.
        const QString remembered = text(key);
        return QcHasNumeric(db, remembered) ? remembered : fallback;
    };
    p.input = column("Input", data.value(0));
    // Picks a second column that differs from the first. With data columns A, B, C and nothing
    // remembered, input A proposes B, input B proposes A and input C proposes B.
    p.input2 = column("Input2", data.value(data.indexOf(p.input) == 1 ? 0 : 1));
    // Happens when the remembered second column is the one now chosen as first. The column after
    // it is taken, or an empty name if it was the last.
    if (p.input2 == p.input)
        p.input2 = data.value(data.indexOf(p.input) + 1);
    // Empty is a valid choice that means the sample number, so an abscissa that has vanished also
    // falls back to empty and not to some other column.
    p.abscissa = text("Abscissa").isEmpty() ? QString() : column("Abscissa", QString());
    const QString time = text("Time"), date2 = text("Date");
    // Three steps in order of trust: the remembered column, then a column displayed as a time,
    // then one whose name suggests it. The date column below goes the same way.
    p.timeColumn = QcHasNumeric(db, time) ? time : QcColumnOfFormat(db, ZR_FMT_TIME);
    if (p.timeColumn.isEmpty())
        p.timeColumn = QcColumnNamed(db, {QStringLiteral("Time"), QStringLiteral("Hour")});
    p.dateColumn = QcHasNumeric(db, date2) ? date2 : QcColumnOfFormat(db, ZR_FMT_DATE);
    if (p.dateColumn.isEmpty())
        p.dateColumn = QcColumnNamed(db, {QStringLiteral("Date")});
    p.altitude = column("Altitude", QcColumnNamed(db, {QStringLiteral("Alt"), QStringLiteral("Radar"),
                                                         QStringLiteral("Height"), QStringLiteral("Z")}));
    // Moving, the straight line runs against time unless the user chose otherwise.
    if (tool == QcTool::DynamicNoise && text("Abscissa").isEmpty() && s.Read(QStringLiteral("Method")).isEmpty())
        p.abscissa = p.timeColumn;
    // Empty stands for no flight column, in which case the workload is grouped by day.
    p.group = text("Group").isEmpty() ? QString() : column("Group", QString());
    p.output = QcOutputName(tool, p);
    const QString output = text("Output");
    // The remembered output name belongs to the remembered input. If that column is gone and
    // another was proposed, the name derived from the new input stays, so results do not land in a
    // column named after different data.
    if (!output.isEmpty() && QcHasNumeric(db, text("Input")) && text("Input") == p.input)
        p.output = output;
    return p;
}

// The keys must match those read in ProposedQcParams. A key that differs raises no error; the
// value would just return to its default the next time.
void RememberQcParams(ZrDataBase& db, const ProcessingFunction& function, const QcParams& p)
{
    zrtool::ZrToolSettings s(&db, kQcFamilyKey, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Input"), p.input);
    s.Write(QStringLiteral("Input2"), p.input2);
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Method"), p.method);
    s.WriteIndex(QStringLiteral("Window"), p.window);
    s.Write(QStringLiteral("Abscissa"), p.abscissa);
    s.Write(QStringLiteral("Time"), p.timeColumn);
    s.Write(QStringLiteral("Date"), p.dateColumn);
    s.Write(QStringLiteral("SurveyDate"), FormatShortest(p.surveyDate));
    s.Write(QStringLiteral("Chord"), FormatShortest(p.chordMinutes));
    s.Write(QStringLiteral("ChordLimit"), FormatShortest(p.chordLimit));
    s.Write(QStringLiteral("RangeLimit"), FormatShortest(p.rangeLimit));
    s.Write(QStringLiteral("RateLimit"), FormatShortest(p.rateLimit));
    s.Write(QStringLiteral("Altitude"), p.altitude);
    s.Write(QStringLiteral("Low"), FormatShortest(p.altitudeLow));
    s.Write(QStringLiteral("High"), FormatShortest(p.altitudeHigh));
    s.Write(QStringLiteral("Group"), p.group);
    s.Write(QStringLiteral("MaxStep"), FormatShortest(p.maxStepSeconds));
    s.Write(QStringLiteral("YawLimit"), FormatShortest(p.yawLimit));
    s.Save();
}

// Call it once, after the last line. The noise and consistency kernels of MakeQcJob only add to
// `totals` and leave this row to the caller. The relative-error cell is added for the consistency
// family only, to match its extra heading.
void AddQcTotalsRow(QcTool tool, const QcTotals& totals, QcReport& report)
{
    std::vector<QcCell> row = QcStatisticsCells(QcAllLines(), totals.values.Result());
    if (QcFamilyOf(tool) == QcFamily::Consistency)
        row.push_back(totals.relativeCount ? totals.relativeSum / static_cast<double>(totals.relativeCount)
                                           : ZR_NULL_VALUE);
    report.AddRow(std::move(row));
}

// Prepares the job and checks its columns, but computes nothing for the noise and consistency
// families until the kernel runs. Kernels append to the shared report without a lock, so lines
// must be processed one after another; this also gives the rows their order.
LineJob MakeQcJob(ZrDataBase& db, QcTool tool, const QcParams& params, std::vector<int> lines, const QString& caption,
                  std::shared_ptr<QcReport> report, std::shared_ptr<QcTotals> totals, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // A copy, because the noise kernel outlives this call and must not refer to the caller's
    // parameters.
    const QcParams p = params;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        // An empty kernel marks the failure. The caption and lines remain set in the returned job,
        // so the caller has to test the kernel and not them.
        job.kernel = {};
        return job;
    };
    if (!report || !totals)
        return fail(QString());
    report->title = caption;
    job.outputs.push_back({p.output.trimmed(), 0});
    switch (QcFamilyOf(tool)) {
    case QcFamily::Noise: {
        if (!QcHasNumeric(db, p.input))
            return fail(QcMissingColumn(p.input));
        // The order of the inputs fixes the kernel's indexes: the tested column is 0 and the
        // abscissa, if used, is 1.
        job.inputs.push_back({p.input.trimmed(), false});
        const bool withAbscissa = p.method == kQcLinearFit && !p.abscissa.trimmed().isEmpty();
        if (withAbscissa) {
            if (!QcHasNumeric(db, p.abscissa))
                return fail(QcMissingColumn(p.abscissa));
            job.inputs.push_back({p.abscissa.trimmed(), false});
        }
        QcNoiseColumns(*report);
        report->notes << QcNoiseNote(p);
        job.kernel = [p, withAbscissa, report, totals](const LineInputs& in, LineOutputs& out) {
            ColumnStatistics stats;
            const std::span<const double> x = withAbscissa ? in.columns[1] : std::span<const double>();
            if (!QcNoise(p, in.columns[0], x, out.columns[0], stats, &out.error)) {
                // The reason written by the test is wrapped with the line's name. The right-hand
                // side is complete before the assignment, so reading and replacing the same text
                // works.
                out.error = Lang("Line %1: %2", "测线 %1：%2").arg(in.lineName, out.error);
                return false;
            }
            // Runs over what the test has just written to the output column, so the totals
            // describe the values handed to the job.
            for (double v : out.columns[0])
                if (v != ZR_NULL_VALUE && std::isfinite(v))
                    totals->values.Add(v);
            report->AddRow(QcStatisticsCells(in.lineName, stats));
            return true;
        };
        return job;
    }
    case QcFamily::Consistency: {
        if (!QcHasNumeric(db, p.input))
            return fail(QcMissingColumn(p.input));
        if (!QcHasNumeric(db, p.input2))
            return fail(QcMissingColumn(p.input2));
        job.inputs.push_back({p.input.trimmed(), false});
        job.inputs.push_back({p.input2.trimmed(), false});
        QcConsistencyColumns(*report);
        report->notes << QcConsistencyNote(tool, p);
        // Computes the same rows and sums as the loop in QcConsistencyReport; a change to the
        // weighting or the cells must be made in both, or the written and the report-only form of
        // a command would disagree.
        job.kernel = [report, totals](const LineInputs& in, LineOutputs& out) {
            ConsistencyStatistics s;
            if (!Consistency(in.columns[0], in.columns[1], out.columns[0], s, &out.error)) {
                out.error = Lang("Line %1: %2", "测线 %1：%2").arg(in.lineName, out.error);
                return false;
            }
            for (double v : out.columns[0])
                if (v != ZR_NULL_VALUE && std::isfinite(v))
                    totals->values.Add(v);
            if (s.differences.count) {
                totals->relativeSum += s.meanRelativeError * static_cast<double>(s.differences.count);
                totals->relativeCount += s.differences.count;
            }
            std::vector<QcCell> row = QcStatisticsCells(in.lineName, s.differences);
            row.push_back(QcNullIfEmpty(s.differences.count, s.meanRelativeError));
            report->AddRow(std::move(row));
            return true;
        };
        return job;
    }
    case QcFamily::Diurnal: {
        // The days are judged over every line at once (a chord crosses no
        // line, a day may span several): the flags are worked out first and
        // the job writes them.
        auto flags = std::make_shared<std::vector<std::vector<double>>>();
        QString why;
        // Reads the lines and completes the report at this point, before the job starts. The
        // kernel below therefore adds no rows, and `totals` stays as it was given.
        if (!MakeQcReport(db, tool, p, job.lines, *report, flags.get(), &why))
            return fail(why);
        // Set again because MakeQcReport replaced the whole report, and with it the title set
        // above, by one that carries the tool's title.
        report->title = caption;
        job.inputs.push_back({p.input.trimmed(), false});
        // The flags of a line by its index (the job visits `lines` in order).
        auto slot = std::make_shared<std::vector<std::size_t>>(static_cast<std::size_t>(std::max(0, db.GetLineCount())),
                                                               flags->size());
        for (std::size_t k = 0; k < job.lines.size() && k < flags->size(); ++k)
            if (job.lines[k] >= 0 && static_cast<std::size_t>(job.lines[k]) < slot->size())
                (*slot)[static_cast<std::size_t>(job.lines[k])] = k;
        job.kernel = [flags, slot](const LineInputs& in, LineOutputs& out) {
            // A line without flags is no error: the kernel succeeds and leaves the output column
            // untouched.
            if (in.line < 0 || static_cast<std::size_t>(in.line) >= slot->size())
                return true;
            const std::size_t at = (*slot)[static_cast<std::size_t>(in.line)];
            if (at >= flags->size())
                return true;
            const std::vector<double>& f = (*flags)[at];
            // Copies no more than the shorter of the two lengths, so neither vector is overrun
            // should they differ.
            std::copy_n(f.begin(), std::min(f.size(), out.columns[0].size()), out.columns[0].begin());
            return true;
        };
        return job;
    }
    case QcFamily::Flight:
        break;
    }
    // The flight statistics have no column to write, so there is no job for them; they are made
    // through MakeQcReport alone.
    return fail(QString());
}

// Runs the builder that belongs to the tool. Only the diurnal tools fill `flags`; for the others
// it is left as the caller passed it.
bool MakeQcReport(ZrDataBase& db, QcTool tool, const QcParams& p, const std::vector<int>& lines, QcReport& report,
                  std::vector<std::vector<double>>* flags, QString* error)
{
    // Built aside and moved to `report` only on success, so a failure halfway through the lines
    // leaves the caller's report unchanged.
    QcReport made;
    made.title = QcToolTitle(tool);
    bool ok = false;
    switch (tool) {
    case QcTool::FourthDifference:
    case QcTool::StaticNoise:
    case QcTool::DynamicNoise:
        ok = QcNoiseReport(db, p, lines, made, error);
        break;
    case QcTool::Consistency:
    case QcTool::SystemError:
        ok = QcConsistencyReport(db, tool, p, lines, made, error);
        break;
    case QcTool::DisturbedDays:
    case QcTool::DiurnalStatistics:
        ok = QcDiurnalReport(db, p, lines, made, flags, error);
        break;
    case QcTool::Duration:
        ok = QcDurationReport(db, p, lines, made, error);
        break;
    case QcTool::Altitude:
        ok = QcAltitudeReport(db, p, lines, made, error);
        break;
    case QcTool::Workload:
        ok = QcWorkloadReport(db, p, lines, made, made.title, error);
        break;
    case QcTool::Yaw:
        ok = QcYawReport(db, p, lines, made, error);
        break;
    case QcTool::Acquisition:
        ok = QcAcquisitionReport(db, p, lines, made, error);
        break;
    case QcTool::Density:
        ok = QcDensityReport(db, lines, made, error);
        break;
    case QcTool::Unknown:
        return QcFail(error, QString());
    }
    if (ok)
        report = std::move(made);
    return ok;
}

} // namespace zr::proc
