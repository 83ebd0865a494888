/*
 * Prepares corrections of survey readings against base-station databases: it proposes parameters,
 * remembers them, and builds the line job that does the work. Proposals start from defaults per
 * kind, add columns guessed from their names and a base chosen by time overlap, then let
 * remembered settings override. MakeDiurnalJob reads the bases into memory up front, so its kernel
 * needs only the line's own columns and that shared copy. Dates may come from a column or be
 * typed; an empty date column name stands for the typed one throughout. The column and base
 * readers are also offered to other dialogs through the Reference functions.
 */
#include "processing/dialogs/reference/DiurnalJob.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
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
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Saving and proposing must use the same family and function name, since together they locate the
// stored settings.
const QString kDcFamily = QStringLiteral("Processing");

// The negative index is ruled out before the head is fetched, so the result of a failed lookup can
// be passed straight in. `out` is written only on success.
bool DcIsNumeric(ZrDataBase& db, int column, ChannelHead* out = nullptr)
{
    ChannelHead head;
    if (column < 0 || !db.GetChannelHead(column, head) || head.dataStyle != ZR_STYLE_NUMERIC)
        return false;
    if (out)
        *out = head;
    return true;
}

bool DcHasColumn(ZrDataBase& db, const QString& name)
{
    return !name.trimmed().isEmpty() && DcIsNumeric(db, db.GetChannelIndex(name.trimmed()));
}

// The first numeric column whose name contains one of `words`.
QString DcColumnNamed(ZrDataBase& db, std::initializer_list<const char*> words)
{
    // Words are tried in order over all columns, so an earlier word beats an earlier column: with
    // columns Hour and Time, {"time", "hour"} picks Time. The match is on any part of the name, so
    // a numeric column called "Update" would also answer to "date".
    for (const char* w : words)
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ChannelHead head;
            if (DcIsNumeric(db, c, &head) && head.name.contains(QLatin1String(w), Qt::CaseInsensitive))
                return head.name;
        }
    return QString();
}

// The first numeric column of readings: no coordinate, array element, date
// or time.
QString DcFieldColumn(ZrDataBase& db)
{
    // The date and time columns are found the same way as for the proposal itself, so the column
    // proposed as date or time is not offered as the field too.
    const QString date = DcColumnNamed(db, {"date"});
    const QString time = DcColumnNamed(db, {"time", "hour"});
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!DcIsNumeric(db, c, &head) || c == db.GetXIndex() || c == db.GetYIndex() || c == db.GetZIndex() ||
            !head.arrayLabel.isEmpty() || head.format != 0 || head.name == date || head.name == time)
            continue;
        return head.name;
    }
    return QString();
}

bool DcIsGeographic(ZrDataBase& db)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(db.GetProjParam());
    return analysis.GetProjMethod() == 1;
}

// Every line's values of `column`, one after another.
void DcAppendColumn(ZrDataBase& db, int column, std::vector<double>& out)
{
    // The empty list stands for all lines. `out` is cleared first, so earlier contents are
    // replaced and not extended.
    ReferenceReadColumn(db, column, {}, out);
}

// One base read: its series, datum and mean position.
struct DcBase {
    ReferenceSeries series;
    double datum = 0;
    double x = 0, y = 0;
};

// Reads one base into `out`: columns are checked first, then date and time become seconds, paired
// with the field values in a series. `positions` asks for the mean X and Y as well and makes their
// absence an error; a single base does not need them. On false `error` is set and `out` may be
// partly filled, so callers must not use it.
bool DcReadBase(ZrDataBase& base, const DiurnalParams& p, bool positions, DcBase& out, QString& error)
{
    const QString name = base.GetDbName();
    // Returns false so that each check can report its column and leave in one statement.
    const auto missing = [&](const QString& column) {
        error = Lang("The base database \"%1\" has no numeric column \"%2\".", "基站数据库“%1”没有数值列“%2”。")
                    .arg(name, column);
        return false;
    };
    const bool typedDate = p.baseDate.trimmed().isEmpty();
    const int dateColumn = typedDate ? -1 : base.GetChannelIndex(p.baseDate.trimmed());
    const int timeColumn = base.GetChannelIndex(p.baseTime.trimmed());
    const int fieldColumn = base.GetChannelIndex(p.baseField.trimmed());
    if (!typedDate && !DcIsNumeric(base, dateColumn))
        return missing(p.baseDate);
    if (!DcIsNumeric(base, timeColumn))
        return missing(p.baseTime);
    if (!DcIsNumeric(base, fieldColumn))
        return missing(p.baseField);
    std::vector<double> dates, hours, values, seconds;
    if (!typedDate)
        DcAppendColumn(base, dateColumn, dates);
    DcAppendColumn(base, timeColumn, hours);
    DcAppendColumn(base, fieldColumn, values);
    // SampleSeconds writes into a span and cannot grow it, so the vector needs its full size
    // beforehand. `dates` stays empty when the date is typed, and the typed base date is used
    // instead.
    seconds.resize(hours.size());
    // The order matters: the series is assigned only from seconds that were computed, and Empty()
    // is asked only after a successful assignment.
    if (!SampleSeconds(dates, hours, p.baseTypedDate, seconds) || !out.series.Assign(seconds, values) ||
        out.series.Empty()) {
        error = Lang("The base database \"%1\" holds no reading with a valid date, time and \"%2\".",
                     "基站数据库“%1”没有日期、时间和“%2”都有效的读数。")
                    .arg(name, p.baseField);
        return false;
    }
    // Without a typed datum, the base's own mean reading is the level that variations are measured
    // from. With several bases each then gets its own mean, while a typed datum is shared by all
    // of them.
    out.datum = p.typedDatum ? p.datum : out.series.Mean();
    if (positions) {
        const int xc = base.GetXIndex(), yc = base.GetYIndex();
        std::vector<double> xs, ys;
        if (xc >= 0 && yc >= 0) {
            DcAppendColumn(base, xc, xs);
            DcAppendColumn(base, yc, ys);
        }
        double sx = 0, sy = 0;
        std::size_t n = 0;
        // A row counts only when both coordinates are present, so that X and Y average the same
        // points. With X 100, null, 110 and Y 5, 6, 7 the second row is dropped and the position
        // is 105, 6.
        for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i)
            if (!IsNullValue(xs[i]) && !IsNullValue(ys[i])) {
                sx += xs[i];
                sy += ys[i];
                ++n;
            }
        // Also reached when the base has no X or Y column, as both vectors are then empty; it
        // keeps the division below from a zero count.
        if (n == 0) {
            error = Lang("The base database \"%1\" has no position: several stations are weighted by their "
                         "distance, from the base's X and Y columns.",
                         "基站数据库“%1”没有位置：多个基站按距离加权，位置取自基站的X、Y列。")
                        .arg(name);
            return false;
        }
        out.x = sx / double(n);
        out.y = sy / double(n);
    }
    return true;
}

// The first and last real second of `db`'s samples (date and time columns,
// or the time with `typedDate` when `date` is empty); false when none. Only
// a proposal rests on it, so each line is taken from its first and its last
// sample with a time (readings run forward in time along a line): a survey
// of 10^7 samples is not read whole just to propose its base.
bool DcTimeSpan(ZrDataBase& db, const QString& date, const QString& time, double typedDate, double& first,
                double& last)
{
    // The time column is required, but a date column only when one is named; a blank date means
    // the typed date applies.
    if (!DcHasColumn(db, time) || (!date.trimmed().isEmpty() && !DcHasColumn(db, date)))
        return false;
    const int dateColumn = date.trimmed().isEmpty() ? -1 : db.GetChannelIndex(date.trimmed());
    const int timeColumn = db.GetChannelIndex(time.trimmed());
    bool any = false;
    // Tries one sample: converts it to a real second and widens the span, or returns false if its
    // time or date is null or invalid. The first accepted sample sets both ends, so the callers'
    // initial zeros never enter the result.
    const auto take = [&](const ZrChannel* dates, const ZrChannel& hours, int i) {
        const double hour = hours.GetValue(i);
        const double day = dates ? dates->GetValue(i) : 0.0;
        if (IsNullValue(hour) || (dates && IsNullValue(day)))
            return false;
        double second = kNullValue;
        // Passes single values as spans of length one; the empty date span selects `typedDate`.
        if (!SampleSeconds(dates ? std::span<const double>(&day, 1) : std::span<const double>(),
                           std::span<const double>(&hour, 1), typedDate, std::span<double>(&second, 1))
            || IsNullValue(second))
            return false;
        first = any ? std::min(first, second) : second;
        last = any ? std::max(last, second) : second;
        any = true;
        return true;
    };
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        const ZrChannel* hours = line ? line->GetChannel(timeColumn) : nullptr;
        const ZrChannel* dates = line && dateColumn >= 0 ? line->GetChannel(dateColumn) : nullptr;
        const int n = line ? line->GetPointCount() : 0;
        if (!hours || (dateColumn >= 0 && !dates))
            continue;
        // Scans forward to the first usable sample, then backward to the last one, stopping short
        // of the sample already taken. For times null, 9, 10, null the forward scan takes index 1
        // and the backward scan index 2. A line without any usable time leaves i at n, and the
        // second loop does not run.
        int i = 0;
        while (i < n && !take(dates, *hours, i))
            ++i;
        for (int j = n - 1; j > i; --j)
            if (take(dates, *hours, j))
                break;
    }
    return any;
}

// The candidate whose readings cover most of the survey's time (all of it
// when one does); of those covering alike, the one running longest, as a
// base station is started before the survey and stopped after it. Null when
// no candidate's time overlaps the survey's (or the survey's time is not
// known).
ZrDataBase* DcCoveringBase(ZrDataBase& survey, const DiurnalParams& p, const std::vector<ZrDataBase*>& candidates)
{
    double sFirst = 0, sLast = 0;
    // With no survey time there is nothing to compare, so no base is preferred and the caller
    // falls back to its own choice.
    if (!DcTimeSpan(survey, p.date, p.time, p.typedDate, sFirst, sLast))
        return nullptr;
    ZrDataBase* best = nullptr;
    double bestCover = 0, bestSpan = 0;
    for (ZrDataBase* c : candidates) {
        double first = 0, last = 0;
        if (!DcTimeSpan(*c, DcColumnNamed(*c, {"date"}), DcColumnNamed(*c, {"time", "hour"}), p.typedDate, first,
                        last))
            continue;
        // Time common to both, negative when they are apart. For a survey from 1000 to 5000 and a
        // base from 0 to 4000 the overlap is 4000 - 1000 = 3000, a cover of 0.75. Spans that
        // merely touch give 0 and still qualify.
        const double overlap = std::min(last, sLast) - std::max(first, sFirst);
        if (overlap < 0)
            continue;
        // A survey with a single instant has no length to divide by; a base that contains the
        // instant covers it fully.
        const double cover = sLast > sFirst ? overlap / (sLast - sFirst) : 1.0;
        const double span = last - first;
        // Comparing covers for equality is sound for full coverage: the overlap is then the same
        // difference as the divisor, so each such base gets exactly 1.0 and the longer span
        // decides.
        if (!best || cover > bestCover || (cover == bestCover && span > bestSpan)) {
            best = c;
            bestCover = cover;
            bestSpan = span;
        }
    }
    return best;
}

// One slot for the whole process, created on first use and shared by the setter and getter at the
// end.
DiurnalAnswer& DcAnswer()
{
    static DiurnalAnswer answer;
    return answer;
}

} // namespace

// Makes the file-local search available to other code, with the same word priority.
QString ReferenceColumnNamed(ZrDataBase& db, std::initializer_list<const char*> words)
{
    return DcColumnNamed(db, words);
}

bool ReferenceHasNumeric(ZrDataBase& db, const QString& name)
{
    return DcHasColumn(db, name);
}

// Reads a column over the given lines, or over all lines when `lines` is empty. Lines that are
// null, have no points or lack the column add nothing, so the result can be shorter than the total
// point count.
void ReferenceReadColumn(ZrDataBase& db, int column, const std::vector<int>& lines, std::vector<double>& out)
{
    out.clear();
    const int count = lines.empty() ? db.GetLineCount() : int(lines.size());
    // Room for every line at once: growing it line by line to the exact
    // size would copy the column again for each line.
    std::size_t total = 0;
    for (int k = 0; k < count; ++k)
        if (ZrLine* line = db.GetLine(lines.empty() ? k : lines[std::size_t(k)]))
            total += static_cast<std::size_t>(std::max(0, line->GetPointCount()));
    out.reserve(total);
    for (int k = 0; k < count; ++k) {
        ZrLine* line = db.GetLine(lines.empty() ? k : lines[std::size_t(k)]);
        ZrChannel* channel = line ? line->GetChannel(column) : nullptr;
        const int points = line ? line->GetPointCount() : 0;
        if (!channel || points <= 0)
            continue;
        const std::vector<double> v = channel->GetChannelValues();
        const std::size_t n = static_cast<std::size_t>(points);
        // Each line contributes exactly its point count: short channels are filled with nulls and
        // surplus values are dropped. A line of 3 points holding 5, 6 yields 5, 6, null. This
        // keeps columns that are read separately in step within the line.
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(i < v.size() ? v[i] : kNullValue);
    }
}

// Maps a registered function name to its kind by exact, case-sensitive comparison. `kind` is left
// untouched when the name is unknown, so the result must be checked before using it.
bool DiurnalKindOf(const QString& function, DiurnalKind& kind)
{
    static const std::pair<const char*, DiurnalKind> kRows[] = {
        {"MagneticCorBaseDialog", DiurnalKind::Ground},
        {"MarineBaseCorDlg", DiurnalKind::Marine},
        {"AeromagDiurnalCorDlg", DiurnalKind::Airborne},
        {"AeromagMultipleDiurnalCorDlg", DiurnalKind::Multiple},
        {"HumanMadeDiurnalCorDlg", DiurnalKind::Artifact},
        {"MarineMagMatchDlg", DiurnalKind::MarineMatch},
        {"AeromagMagMatchDlg", DiurnalKind::AirborneMatch},
        {"AeromagDiurnalFileReductionDlg", DiurnalKind::Reduction},
    };
    for (const auto& [name, k] : kRows)
        if (function == QLatin1String(name)) {
            kind = k;
            return true;
        }
    return false;
}

bool IsMatchKind(DiurnalKind kind)
{
    return kind == DiurnalKind::MarineMatch || kind == DiurnalKind::AirborneMatch;
}

// Both match kinds share a title, and an unlisted value falls back to the ground one.
QString DiurnalTitle(DiurnalKind kind)
{
    switch (kind) {
    case DiurnalKind::MarineMatch:
    case DiurnalKind::AirborneMatch:
        return Lang("Diurnal Station Matching", "日变站匹配");
    case DiurnalKind::Reduction:
        return Lang("Diurnal File Reduction", "日变文件整理");
    case DiurnalKind::Marine:
        return Lang("Marine Diurnal Correction", "海洋日变改正");
    case DiurnalKind::Airborne:
        return Lang("Airborne Diurnal Correction", "航磁日变改正");
    case DiurnalKind::Multiple:
        return Lang("Diurnal Correction from Several Base Stations", "多基站日变改正");
    case DiurnalKind::Artifact:
        return Lang("Diurnal Correction", "日变改正");
    case DiurnalKind::Ground:
    default:
        return Lang("Base Station Correction", "基站改正");
    }
}

// Only the tolerance depends on the kind; the other fields keep the defaults of the struct. Stored
// settings may replace these values later in ProposedDiurnalParams.
DiurnalParams DefaultDiurnalParams(DiurnalKind kind)
{
    DiurnalParams p;
    p.kind = kind;
    switch (kind) {
    case DiurnalKind::Marine:
    case DiurnalKind::MarineMatch:
        p.tolerance = 600;
        break;
    case DiurnalKind::Airborne:
    case DiurnalKind::Multiple:
    case DiurnalKind::AirborneMatch:
    case DiurnalKind::Reduction:
        p.tolerance = 60;
        break;
    case DiurnalKind::Artifact:
        p.tolerance = 120;
        break;
    case DiurnalKind::Ground:
    default:
        p.tolerance = 300;
        break;
    }
    return p;
}

// Names the output after the column it is made from: a match writes base values, so "Mag" in the
// base gives "Mag_Base", while a correction of the survey's "Mag" gives "Mag_DC". A reduction
// proposes no output column, and a blank source gives a blank name.
QString DiurnalOutputName(const DiurnalParams& p)
{
    if (IsReductionKind(p.kind))
        return QString();
    if (IsMatchKind(p.kind))
        return p.baseField.trimmed().isEmpty() ? QString() : p.baseField.trimmed() + QStringLiteral("_Base");
    return p.field.trimmed().isEmpty() ? QString() : p.field.trimmed() + QStringLiteral("_DC");
}

std::vector<ZrDataBase*> DiurnalBaseCandidates(const ProcCall& call)
{
    // The reduction may work on the window it started from.
    const bool self = call.function && call.function->name == std::string_view("AeromagDiurnalFileReductionDlg");
    std::vector<ZrDataBase*> out;
    for (ZrDataBase* d : call.databases)
        if (d && (d != call.db || self))
            out.push_back(d);
    // Covers the case where the starting window is not in the list of databases. It is added last,
    // so other databases keep precedence as the default choice, and the search avoids listing it
    // twice.
    if (self && call.db && std::find(out.begin(), out.end(), call.db) == out.end())
        out.push_back(call.db);
    return out;
}

// Reads only the time series: no position is asked for, so a base without X and Y columns is
// accepted, and the datum is discarded. `series` is changed only on success.
bool ReadReferenceBase(ZrDataBase& base, const DiurnalParams& params, ReferenceSeries& series, QString& error)
{
    DcBase read;
    if (!DcReadBase(base, params, false, read, error))
        return false;
    series = std::move(read.series);
    return true;
}

QString DefaultMatchPath(ZrDataBase& survey)
{
    const QFileInfo info(survey.GetDbPath());
    // Only the last suffix is removed, so "survey.v2.zdb" becomes "survey.v2_Matched.zdb" in the
    // same folder.
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("_Matched.zdb"));
}

// Builds the proposal in layers: defaults, then guessed columns and base, then remembered values.
// The output name comes last because it depends on the field settled by the earlier steps.
DiurnalParams ProposedDiurnalParams(ZrDataBase& db, const ProcCall& call, DiurnalKind kind)
{
    DiurnalParams p = DefaultDiurnalParams(kind);
    const QString function = call.function ? QString::fromUtf8(call.function->name) : QString();
    const zrtool::ZrToolSettings s(&db, kDcFamily, function);
    const std::vector<ZrDataBase*> candidates = DiurnalBaseCandidates(call);

    p.date = DcColumnNamed(db, {"date"});
    p.time = DcColumnNamed(db, {"time", "hour"});
    p.field = DcFieldColumn(db);
    if (!candidates.empty()) {
        // The survey may be among the candidates for a reduction; it is kept out here so that it
        // is not compared with its own time span, which it would always cover.
        std::vector<ZrDataBase*> others;
        for (ZrDataBase* c : candidates)
            if (c != &db)
                others.push_back(c);
        // A single other database is the proposal as it stands; only a
        // choice among several needs their times (read from each line's
        // ends, still work on a large survey).
        ZrDataBase* covering = nullptr;
        // For several stations no best base is sought, and the first candidate supplies the column
        // guesses.
        if (kind != DiurnalKind::Multiple)
            covering = others.size() == 1 ? others.front() : DcCoveringBase(db, p, others);
        // The reduction changes a base: another open database (the first,
        // when none covers the survey's time), else the one it started from.
        if (!covering && IsReductionKind(kind))
            covering = others.empty() ? &db : others.front();
        // When no base overlaps the survey in time, the first candidate is still proposed rather
        // than nothing.
        ZrDataBase& base = covering ? *covering : *candidates.front();
        p.bases = QStringList{base.GetDbPath()};
        p.baseDate = DcColumnNamed(base, {"date"});
        p.baseTime = DcColumnNamed(base, {"time", "hour"});
        p.baseField = DcFieldColumn(base);
    }
    // What was remembered, where it still fits.
    const auto column = [&](const char* key, QString& value) {
        // A remembered column is taken only if this database still has it as a numeric column;
        // otherwise the guess stands.
        const QString v = s.Read(QString::fromUtf8(key)).trimmed();
        if (DcHasColumn(db, v))
            value = v;
    };
    column("Date", p.date);
    column("Time", p.time);
    column("Field", p.field);
    const auto number = [&](const char* key, double& value) {
        double v = 0;
        // Text that does not parse, or parses to infinity or NaN, leaves the current value alone.
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v))
            value = v;
    };
    number("TypedDate", p.typedDate);
    number("BaseTypedDate", p.baseTypedDate);
    number("Datum", p.datum);
    // The stored number goes into a local first, so a value out of range is dropped rather than
    // clamped: a stored tolerance of -5 leaves the kind's default in place. Power, threshold,
    // interval and window are handled in the same way.
    double tolerance = p.tolerance;
    number("Tolerance", tolerance);
    if (tolerance >= 0)
        p.tolerance = tolerance;
    double power = p.power;
    number("Power", power);
    if (power > 0 && power <= 10)
        p.power = power;
    double threshold = p.threshold, interval = p.interval;
    number("Threshold", threshold);
    if (threshold >= 0)
        p.threshold = threshold;
    number("Interval", interval);
    if (interval > 0)
        p.interval = interval;
    int window = p.window;
    if (ParseInt(s.Read(QStringLiteral("Window")), window) && window >= 1 && window <= 100001)
        p.window = window;
    if (IsMatchKind(kind)) {
        p.resultPath = s.Read(QStringLiteral("Result")).trimmed();
        if (p.resultPath.isEmpty())
            p.resultPath = DefaultMatchPath(db);
    }
    int typedDatum = 0, scope = p.scope;
    if (ParseInt(s.Read(QStringLiteral("TypedDatum")), typedDatum))
        p.typedDatum = typedDatum == 1;
    if (ParseInt(s.Read(QStringLiteral("Scope")), scope) && scope >= zrtool::kCurrentLine &&
        scope <= zrtool::kAllLines)
        p.scope = scope;
    // An empty stored date column fails the numeric test above and would leave the guessed column
    // in place. This flag records that the date was typed on purpose, so the column is cleared
    // after the guess.
    if (s.Read(QStringLiteral("DateTyped")) == QStringLiteral("1"))
        p.date.clear();
    // Paths are stored one to a line. They override the base chosen by time, and kinds other than
    // Multiple keep just the first.
    const QStringList bases = s.Read(QStringLiteral("Bases")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!bases.isEmpty())
        p.bases = kind == DiurnalKind::Multiple ? bases : QStringList{bases.front()};
    // Base columns are taken as remembered without checking them against a database here;
    // DcReadBase checks them when the job is built and names the missing one.
    for (const char* key : {"BaseDate", "BaseTime", "BaseField"}) {
        const QString v = s.Read(QString::fromUtf8(key)).trimmed();
        if (v.isEmpty())
            continue;
        // The keys are compared as string_view to compare their text; comparing the bare pointers
        // would depend on how literals are stored.
        QString& target = key == std::string_view("BaseDate")   ? p.baseDate
                          : key == std::string_view("BaseTime") ? p.baseTime
                                                                : p.baseField;
        target = v;
    }
    if (s.Read(QStringLiteral("BaseDateTyped")) == QStringLiteral("1"))
        p.baseDate.clear();
    p.output = DiurnalOutputName(p);
    const QString output = s.Read(QStringLiteral("Output")).trimmed();
    // The remembered output is kept only if the remembered field is still the one in use. If "Mag"
    // was saved with "Mag_final" but the field is now "TMI", a correction proposes "TMI_DC".
    if (!output.isEmpty() && s.Read(QStringLiteral("Field")).trimmed() == p.field)
        p.output = output;
    return p;
}

// Stores the entries under the keys that ProposedDiurnalParams reads; a key renamed on one side
// alone would silently lose its setting.
void RememberDiurnalParams(ZrDataBase& db, const QString& function, const DiurnalParams& p)
{
    zrtool::ZrToolSettings s(&db, kDcFamily, function);
    s.Write(QStringLiteral("Bases"), p.bases.join(QLatin1Char('\n')));
    s.Write(QStringLiteral("BaseDate"), p.baseDate);
    // An empty name by itself reads back as "nothing remembered", so the choice of a typed date
    // gets its own flag.
    s.Write(QStringLiteral("BaseDateTyped"), p.baseDate.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    s.Write(QStringLiteral("BaseTime"), p.baseTime);
    s.Write(QStringLiteral("BaseField"), p.baseField);
    s.Write(QStringLiteral("BaseTypedDate"), FormatShortest(p.baseTypedDate));
    s.Write(QStringLiteral("Date"), p.date);
    s.Write(QStringLiteral("DateTyped"), p.date.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    s.Write(QStringLiteral("Time"), p.time);
    s.Write(QStringLiteral("Field"), p.field);
    s.Write(QStringLiteral("TypedDate"), FormatShortest(p.typedDate));
    s.WriteIndex(QStringLiteral("TypedDatum"), p.typedDatum ? 1 : 0);
    s.Write(QStringLiteral("Datum"), FormatShortest(p.datum));
    s.Write(QStringLiteral("Tolerance"), FormatShortest(p.tolerance));
    s.Write(QStringLiteral("Power"), FormatShortest(p.power));
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Window"), p.window);
    s.Write(QStringLiteral("Threshold"), FormatShortest(p.threshold));
    s.Write(QStringLiteral("Interval"), FormatShortest(p.interval));
    if (IsMatchKind(p.kind))
        s.Write(QStringLiteral("Result"), p.resultPath);
    // Has to stay after the last Write so that it covers every entry.
    s.Save();
}

// Checks the bases and dates, reads the bases and returns a job with its inputs, output and
// kernel. On failure the job has no kernel and `error`, if given, holds the reason. The order of
// the inputs is a contract with the kernel, which finds its columns by index.
LineJob MakeDiurnalJob(ZrDataBase& db, const std::vector<ZrDataBase*>& bases, const DiurnalParams& params,
                       std::vector<int> lines, const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    QString why;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return job;
    };
    if (bases.empty())
        return fail(Lang("Please open the base-station database first: it is read from the open databases.",
                         "请先打开基站数据库：基站从已打开的数据库中读取。"));
    const bool multiple = params.kind == DiurnalKind::Multiple;
    // Sized once and never resized, because the kernel later points into its elements. The shared
    // pointer keeps the readings alive for as long as any copy of the kernel exists.
    auto read = std::make_shared<std::vector<DcBase>>(bases.size());
    for (std::size_t b = 0; b < bases.size(); ++b) {
        // Compared before reading, so a survey given as its own base is refused without going
        // through its columns.
        if (bases[b] == &db)
            return fail(Lang("The base database must not be the survey itself.", "基站数据库不能是测量数据库本身。"));
        if (!DcReadBase(*bases[b], params, multiple, (*read)[b], why))
            return fail(why);
    }
    const bool typedDate = params.date.trimmed().isEmpty();
    if (typedDate) {
        // The key itself is not used; the call only tests that the typed date is valid, so the
        // problem is reported now and not on every line.
        double s = 0;
        if (!ProcessTools::GetDateTimeKey(params.typedDate, 0, s))
            return fail(Lang("The survey has no date column: please type the survey date.",
                             "测量数据库没有日期列：请输入测量日期。"));
    }
    if (params.baseDate.trimmed().isEmpty()) {
        double s = 0;
        if (!ProcessTools::GetDateTimeKey(params.baseTypedDate, 0, s))
            return fail(Lang("The base has no date column: please type the base date.",
                             "基站没有日期列：请输入基站日期。"));
    }
    // Inputs: field, time, [date], [X, Y].
    job.inputs.push_back({params.field.trimmed(), false});
    job.inputs.push_back({params.time.trimmed(), false});
    if (!typedDate)
        job.inputs.push_back({params.date.trimmed(), false});
    // The date, when present, is always the third input, after field and time. -1 tells the kernel
    // to use the typed date.
    const int dateInput = typedDate ? -1 : 2;
    int xInput = -1;
    bool geographic = false;
    if (multiple) {
        if (db.GetXIndex() < 0 || db.GetYIndex() < 0)
            return fail(Lang("Several stations are weighted by distance: the survey needs its X and Y columns.",
                             "多个基站按距离加权：测量数据库需要X、Y列。"));
        // Taken from the current size because the date is optional: X and Y are inputs 3 and 4
        // with a date column, 2 and 3 without.
        xInput = int(job.inputs.size());
        job.inputs.push_back({db.GetChannelName(db.GetXIndex()), false});
        job.inputs.push_back({db.GetChannelName(db.GetYIndex()), false});
        // Looked up once here, so the kernel does not have to analyse the projection for each
        // line.
        geographic = DcIsGeographic(db);
    }
    job.outputs.push_back({params.output.trimmed(), 0});
    // Copied into locals so that the kernel captures plain values; `params` is a reference and may
    // be gone when the job runs.
    const double typed = params.typedDate;
    const double tolerance = params.tolerance;
    const double power = params.power;
    // Runs per line: converts its times to seconds, then corrects the field against one base or
    // several. It returns false when the times cannot be converted.
    job.kernel = [read, dateInput, xInput, typed, tolerance, power, geographic](const LineInputs& in,
                                                                               LineOutputs& out) {
        const std::span<const double> none;
        std::vector<double> seconds(in.columns[1].size());
        if (!SampleSeconds(dateInput >= 0 ? in.columns[std::size_t(dateInput)] : none, in.columns[1], typed,
                           seconds))
            return false;
        // No X input means a single-station kind, where only the first base takes part, even if
        // more were passed.
        if (xInput < 0) {
            const DcBase& b = read->front();
            return DiurnalCorrect(seconds, in.columns[0], b.series, b.datum, tolerance, out.columns[0]);
        }
        // Each station holds a pointer to a series inside the shared vector, so the loop must bind
        // by reference; a copied DcBase would leave the pointer dangling.
        std::vector<ReferenceStation> stations;
        stations.reserve(read->size());
        for (const DcBase& b : *read)
            stations.push_back({&b.series, b.datum, b.x, b.y});
        return MultiStationCorrect(seconds, in.columns[std::size_t(xInput)], in.columns[std::size_t(xInput) + 1],
                                   in.columns[0], stations, power, tolerance, geographic, out.columns[0]);
    };
    return job;
}

// Writes a date as year, month and day with leading zeros, for example 2024-03-05. Null dates,
// dates that cannot be split and years before 1 give an empty text.
QString DiurnalDateText(double date)
{
    int y = 0, m = 0, d = 0;
    if (IsNullValue(date) || !ProcessTools::GetYYMMDD(date, y, m, d) || y < 1)
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

bool ParseDiurnalDate(const QString& text, double& date)
{
    // Exactly three parts are required, so a leading minus makes a fourth part and is refused.
    // `date` is not touched when the text fails here; whether the day exists is left to SetYYMMDD.
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    int y = 0, m = 0, d = 0;
    if (parts.size() != 3 || !ParseInt(parts[0], y) || !ParseInt(parts[1], m) || !ParseInt(parts[2], d))
        return false;
    return ProcessTools::SetYYMMDD(y, m, d, date);
}

// Replaces the earlier callback; passing an empty function clears it.
void SetDiurnalAnswer(DiurnalAnswer answer) { DcAnswer() = std::move(answer); }

// Returns the slot itself and not a copy, so a reference held by the caller shows a later change.
const DiurnalAnswer& CurrentDiurnalAnswer() { return DcAnswer(); }

} // namespace zr::proc
