/*
 * Back end shared by the levelling dialogs, from proposing parameters to writing results.
 * ProposedLevelParams fills a LevelParams from remembered settings and the open database, and
 * RememberLevelParams stores it under the same keys. ReadLevelInput copies the chosen lines into a
 * LevelInput ordered by line index; LevelCrossovers turns that into tie and survey line crossings.
 * WriteCrossoverDatabase and LevellingReport then present the crossings, looking lines up again
 * through LevelInput::Find, together with corrections handed in by the caller. The answer, report
 * sink and poll hooks are process-wide state behind setters and getters.
 */
#include "processing/dialogs/levelling/LevellingJob.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Reading and remembering both open the settings under this family plus the function name, so a
// change here makes previously stored parameters unreachable.
const QString kLevelFamily = QStringLiteral("Processing");

struct LevelFunctionRow {
    const char* name;
    LevelTool tool;
};

// Several function names share one tool, so marine and aeromagnetic variants run the same code.
// Names are matched exactly, including case.
constexpr LevelFunctionRow kLevelFunctions[] = {
    {"MarineInterPointDiffDlg", LevelTool::Crossovers},  {"AeromagInterPointDiffDlg", LevelTool::Crossovers},
    {"MarineStatLevellingDlg", LevelTool::Median},       {"AeromagStatLevellingDlg", LevelTool::Median},
    {"MarineSystemLevellingDlg", LevelTool::System},     {"AeromagSystemLevellingDlg", LevelTool::System},
    {"HumanMadeSystemLevellingDlg", LevelTool::System},  {"MarinePointLevellingDlg", LevelTool::Point},
    {"AeromagPointLevellingDlg", LevelTool::Point},      {"MarineInnerPrecisionDlg", LevelTool::Repeat},
    {"AeromagInnerPrecisionDlg", LevelTool::Repeat},
};

// A negative index, as used here for a column that does not exist, is refused before the head is
// read. Numeric columns with an array label are refused too, so the callers deal only with plain
// columns.
bool LvIsNumeric(ZrDataBase& db, int column)
{
    ChannelHead head;
    return column >= 0 && db.GetChannelHead(column, head) && head.dataStyle == ZR_STYLE_NUMERIC &&
           head.arrayLabel.isEmpty();
}

// A blank name counts as no column and is not looked up in the database.
bool LvHasNumeric(ZrDataBase& db, const QString& name)
{
    return !name.trimmed().isEmpty() && LvIsNumeric(db, db.GetChannelIndex(name.trimmed()));
}

// A line's column as long as the line, nulls past its stored values.
std::vector<double> LvRead(ZrLine& line, int column, std::size_t n)
{
    std::vector<double> v;
    if (ZrChannel* c = column >= 0 ? line.GetChannel(column) : nullptr)
        v = c->GetChannelValues();
    // The resize cuts as well as pads: with n = 3, a column of five values keeps the first three
    // and a column of one value gains two nulls. A missing channel gives n nulls, so x, y, value
    // and time of a line can be indexed together.
    v.resize(n, kNullValue);
    return v;
}

// Any calendar day: a trend in time needs differences of times only, so
// without a date column every sample takes the same day.
double LvAnyDate()
{
    double date = 0;
    ProcessTools::SetYYMMDD(2000, 1, 1, date);
    return date;
}

bool LvGeographic(ZrDataBase& db)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(db.GetProjParam());
    return analysis.GetProjMethod() == 1;
}

// Separates a column left blank from one that is missing or not numeric. The two-argument arg()
// replaces both markers in one pass, so a column name that itself contains "%1" stays as typed.
QString LvColumnText(const QString& what, const QString& name)
{
    return name.trimmed().isEmpty()
               ? Lang("Please choose the %1 column.", "请选择%1列。").arg(what)
               : Lang("The %1 column \"%2\" is not a numeric column of this database.", "%1列“%2”不是此数据库的数值列。")
                     .arg(what, name.trimmed());
}

// Evaluates a correction at one crossing, from the side of the survey line (line is true) or of
// the tie. The trend decides whether the position is a time or a distance; with neither, it stays
// 0.
double LvCorrectionAt(const TrackCorrection& c, const Crossover& x, bool line, LevelTrend trend)
{
    double s = 0;
    if (trend == LevelTrend::Time)
        s = line ? x.lineTime : x.tieTime;
    else if (trend == LevelTrend::Distance)
        s = line ? x.lineDistance : x.tieDistance;
    // A null position matters only when there is a slope to multiply it. A flat correction still
    // applies to a crossing without a time.
    if (c.slope != 0 && IsNullValue(s))
        return kNullValue;
    return c.At(s);
}

// The hook lives in a function-local static, built on first use, so a setter may run during static
// initialisation elsewhere without depending on the order of source files. The two functions below
// work the same way.
LevelAnswer& LvAnswerSeam()
{
    static LevelAnswer answer;
    return answer;
}

LevelReportSink& LvReportSeam()
{
    static LevelReportSink sink;
    return sink;
}

LevelPoll& LvPollSeam()
{
    static LevelPoll poll;
    return poll;
}

// The first numeric column shown as a date or a time of day (`type`
// ZR_FMT_DATE or ZR_FMT_TIME).
QString LvColumnOfFormat(ZrDataBase& db, int type)
{
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        // Format 0 cannot be a date or a time here, so it is passed over before the format table
        // is consulted.
        if (!LvIsNumeric(db, c) || !db.GetChannelHead(c, head) || head.format == 0)
            continue;
        const std::optional<DataFormat> format = ProcessTools::m_zrDataFormat.GetDataFormat(head.format);
        if (format && format->type == type)
            return head.name;
    }
    // An empty name means no column has that format, and the proposal then leaves the field blank.
    return {};
}

} // namespace

// Scans the table above; a name not listed there gives Unknown instead of an error, so callers
// have to handle that value.
LevelTool LevelToolOf(const QString& function)
{
    for (const LevelFunctionRow& row : kLevelFunctions)
        if (function == QLatin1String(row.name))
            return row.tool;
    return LevelTool::Unknown;
}

QString LevelToolTitle(LevelTool tool)
{
    // There is no default case, so compilers that check enum switches can point out a newly added
    // tool. Unknown leaves the switch and yields an empty title.
    switch (tool) {
    case LevelTool::Crossovers:
        return Lang("Crossover Errors", "交叉点误差");
    case LevelTool::Median:
        return Lang("Statistical Levelling", "统计调平");
    case LevelTool::System:
        return Lang("System Levelling", "系统调平");
    case LevelTool::Point:
        return Lang("Point Levelling", "点调平");
    case LevelTool::Repeat:
        return Lang("Accuracy of Repeated Lines", "重复线精度");
    case LevelTool::Unknown:
        break;
    }
    return {};
}

// Each setter replaces the hook set before it; nothing is chained, so a caller that wants the old
// hook back must keep a copy.
void SetLevellingAnswer(LevelAnswer answer) { LvAnswerSeam() = std::move(answer); }
void SetLevellingReportSink(LevelReportSink sink) { LvReportSeam() = std::move(sink); }
void SetLevellingPoll(LevelPoll poll) { LvPollSeam() = std::move(poll); }
// The getters return references to the live hooks, so a reference held across a later setter call
// sees the new value.
const LevelPoll& LevellingPoll() { return LvPollSeam(); }
const LevelAnswer& LevellingAnswer() { return LvAnswerSeam(); }
const LevelReportSink& LevellingReportSink() { return LvReportSeam(); }

// "Mag " becomes "Mag_Lev", while a blank input stays blank instead of becoming a column called
// "_Lev".
QString LevelOutputName(const QString& input)
{
    return input.trimmed().isEmpty() ? QString() : input.trimmed() + QStringLiteral("_Lev");
}

// The style is taken into a local string, passed through GetLineTypeABFull, and only then compared
// with "T". A style that the call rejects is not a tie, so the line counts as a survey line.
bool IsTieLine(ZrDataBase& db, int index)
{
    QString type = db.GetLineIndex(index).lineStyle;
    return ZrDataBase::GetLineTypeABFull(type) && type == QStringLiteral("T");
}

QStringList LevelNumericColumns(ZrDataBase& db)
{
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c)
        if (LvIsNumeric(db, c))
            names << db.GetChannelName(c);
    return names;
}

// The position in the list equals the line index, and ProposedLevelParams relies on this when it
// picks the datum. Leaving lines out here would shift the names.
QStringList LevelLineNames(ZrDataBase& db)
{
    QStringList names;
    for (int l = 0; l < db.GetLineCount(); ++l)
        names << db.GetLineFullName(l);
    return names;
}

// Each remembered setting is used only if it still fits this database and its range; otherwise a
// default found in the database or the initial value of LevelParams stands.
LevelParams ProposedLevelParams(ZrDataBase& db, const ProcessingFunction& function)
{
    const QString name = QString::fromUtf8(function.name);
    const LevelTool tool = LevelToolOf(name);
    LevelParams p;
    const zrtool::ZrToolSettings s(&db, kLevelFamily, name);
    const auto text = [&](const char* key) { return s.Read(QString::fromUtf8(key)).trimmed(); };
    const auto column = [&](const char* key, const QString& fallback) {
        const QString remembered = text(key);
        // A remembered column that has since been deleted or is no longer numeric gives way to the
        // fallback, so settings from an earlier state of the database do no harm.
        return LvHasNumeric(db, remembered) ? remembered : fallback;
    };
    const QStringList numeric = LevelNumericColumns(db);
    const int xIndex = db.GetXIndex(), yIndex = db.GetYIndex();
    p.x = column("X", LvIsNumeric(db, xIndex) ? db.GetChannelName(xIndex) : QString());
    p.y = column("Y", LvIsNumeric(db, yIndex) ? db.GetChannelName(yIndex) : QString());
    // The first reading column that is no position.
    QString firstData;
    for (const QString& c : numeric)
        if (c != p.x && c != p.y && db.GetChannelIndex(c) != db.GetZIndex()) {
            ChannelHead head;
            // Only format 0 qualifies. The date and time columns that LvColumnOfFormat finds have
            // a non-zero format, so they are not proposed as the value to level.
            if (db.GetChannelHead(db.GetChannelIndex(c), head) && head.format == 0) {
                firstData = c;
                break;
            }
        }
    const QString value = text("Value");
    const bool remembered = LvHasNumeric(db, value);
    p.value = remembered ? value : firstData;
    p.output = LevelOutputName(p.value);
    // The remembered output name belongs to the remembered value column. Once that column is gone,
    // the name derived from the new value is kept, so that results do not land under the name of
    // another reading.
    if (remembered && !text("Output").isEmpty())
        p.output = text("Output");
    int v = 0;
    // Text that does not parse or is out of range leaves the default untouched. For instance, a
    // stored iteration count of 250 is ignored below, not cut to 100.
    if (ParseInt(text("Scope"), v) && v >= zrtool::kCurrentLine && v <= zrtool::kAllLines)
        p.scope = v;
    if (ParseInt(text("Trend"), v) && v >= 0 && v <= 2)
        p.trend = v;
    p.time = column("Time", LvColumnOfFormat(db, ZR_FMT_TIME));
    p.date = column("Date", LvColumnOfFormat(db, ZR_FMT_DATE));
    if (ParseInt(text("Iterations"), v) && v >= 1 && v <= 100)
        p.iterations = v;
    p.typedControl = text("Typed") == QStringLiteral("1");
    p.control = column("Control", QString());
    double d = 0;
    // The finite check keeps a stored infinity or NaN from reaching the control computation.
    if (ParseDouble(text("ControlValue"), d) && std::isfinite(d))
        p.controlValue = d;
    if (ParseDouble(text("ControlDistance"), d) && std::isfinite(d))
        p.controlDistance = d;
    // The datum: the remembered line while it exists, else the first tie.
    const QStringList lines = LevelLineNames(db);
    const QString datum = text("Datum");
    if (lines.contains(datum)) {
        p.datum = datum;
    } else {
        // Line index and list position agree, so the name can be taken by l. Without a tie line
        // the datum keeps its initial value.
        for (int l = 0; l < db.GetLineCount(); ++l)
            if (IsTieLine(db, l)) {
                p.datum = lines.value(l);
                break;
            }
    }
    // Lines that no longer exist are dropped one by one, and the rest keep their stored order.
    for (const QString& r : text("Repeats").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (lines.contains(r.trimmed()))
            p.repeats << r.trimmed();
    const QString result = text("Result");
    // Only the last extension is removed: "Area.v2.zdb" gives "Area.v2", and the crossover tool
    // then proposes "Area.v2_Crossovers.zdb". A database without a path falls back to "Survey".
    QString base = QFileInfo(db.GetDbPath()).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Survey");
    const QString suffix = tool == LevelTool::Crossovers ? QStringLiteral("_Crossovers")
                           : tool == LevelTool::Point    ? QStringLiteral("_Control")
                                                         : QStringLiteral("_Levelling");
    p.result = !result.isEmpty() ? result : base + suffix + QStringLiteral(".zdb");
    return p;
}

// The keys and text forms must match what ProposedLevelParams reads: "1" for a typed control
// value, plain numbers for the indexes, and commas between repeat lines. A key changed on one side
// only silently falls back to its default.
void RememberLevelParams(ZrDataBase& db, const ProcessingFunction& function, const LevelParams& p)
{
    zrtool::ZrToolSettings s(&db, kLevelFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("X"), p.x);
    s.Write(QStringLiteral("Y"), p.y);
    s.Write(QStringLiteral("Value"), p.value);
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Trend"), p.trend);
    s.Write(QStringLiteral("Time"), p.time);
    s.Write(QStringLiteral("Date"), p.date);
    s.Write(QStringLiteral("Datum"), p.datum);
    s.WriteIndex(QStringLiteral("Iterations"), p.iterations);
    s.Write(QStringLiteral("Typed"), p.typedControl ? QStringLiteral("1") : QStringLiteral("0"));
    s.Write(QStringLiteral("Control"), p.control);
    s.Write(QStringLiteral("ControlValue"), FormatShortest(p.controlValue));
    s.Write(QStringLiteral("ControlDistance"), FormatShortest(p.controlDistance));
    s.Write(QStringLiteral("Repeats"), p.repeats.join(QLatin1Char(',')));
    s.Write(QStringLiteral("Result"), p.result);
    // Save comes after the last write so that the whole set is stored together.
    s.Save();
}

// One track per line, in the order of lines. The time part is empty when the input was read
// without times.
std::vector<LevelTrack> LevelInput::Tracks() const
{
    std::vector<LevelTrack> tracks;
    tracks.reserve(lines.size());
    for (const Line& l : lines)
        tracks.push_back({l.index, l.tie, l.x, l.y, l.value, l.time});
    return tracks;
}

// The same lines in the same order as Tracks(), reduced to index and tie flag for callers that
// need no samples.
std::vector<LevelTrackInfo> LevelInput::Infos() const
{
    std::vector<LevelTrackInfo> infos;
    infos.reserve(lines.size());
    for (const Line& l : lines)
        infos.push_back({l.index, l.tie});
    return infos;
}

// Binary search, which works only while lines is sorted by ascending index; ReadLevelInput ensures
// that. The pointer refers into the vector and goes stale when lines changes. An index that was
// not read gives nullptr.
const LevelInput::Line* LevelInput::Find(int index) const
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), index,
                                     [](const Line& l, int i) { return l.index < i; });
    return at != lines.end() && at->index == index ? &*at : nullptr;
}

// Checks the columns first and then reads the lines. On failure, out keeps its earlier content and
// the reason goes to error, which may be null.
bool ReadLevelInput(ZrDataBase& db, const LevelParams& p, const std::vector<int>& lines, bool withTime,
                    LevelInput& out, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const int x = db.GetChannelIndex(p.x.trimmed());
    const int y = db.GetChannelIndex(p.y.trimmed());
    const int v = db.GetChannelIndex(p.value.trimmed());
    if (!LvIsNumeric(db, x))
        return fail(LvColumnText(QStringLiteral("X"), p.x));
    if (!LvIsNumeric(db, y))
        return fail(LvColumnText(QStringLiteral("Y"), p.y));
    if (!LvIsNumeric(db, v))
        return fail(LvColumnText(Lang("value", "数值"), p.value));
    int t = -1, d = -1;
    if (withTime) {
        t = db.GetChannelIndex(p.time.trimmed());
        if (!LvIsNumeric(db, t))
            return fail(LvColumnText(Lang("time", "时间"), p.time));
        // The date column is optional: blank is accepted, but a name that was given has to be a
        // numeric column.
        if (!p.date.trimmed().isEmpty()) {
            d = db.GetChannelIndex(p.date.trimmed());
            if (!LvIsNumeric(db, d))
                return fail(LvColumnText(Lang("date", "日期"), p.date));
        }
    }
    LevelInput in;
    in.geographic = LvGeographic(db);
    ChannelHead head;
    if (db.GetChannelHead(v, head)) {
        in.unit = head.unit;
        in.decimals = head.decimals;
    }
    // Sorting gives Find its order, and dropping duplicates keeps a line from being crossed twice:
    // {7, 2, 7} is read as 2, 7.
    std::vector<int> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const double anyDate = LvAnyDate();
    for (int l : sorted) {
        ZrLine* line = db.GetLine(l);
        // A line that cannot be fetched is skipped without an error, so the result may hold fewer
        // lines than were asked for, or none, and still return true.
        if (!line)
            continue;
        const int count = line->GetPointCount();
        const std::size_t n = count > 0 ? std::size_t(count) : 0;
        LevelInput::Line row;
        row.index = l;
        row.name = db.GetLineFullName(l);
        row.tie = IsTieLine(db, l);
        row.x = LvRead(*line, x, n);
        row.y = LvRead(*line, y, n);
        row.value = LvRead(*line, v, n);
        if (withTime) {
            const std::vector<double> hours = LvRead(*line, t, n);
            // With no date column the list stays empty, which differs from a list of nulls: the
            // latter would mean a date column whose samples have no date.
            const std::vector<double> dates = d >= 0 ? LvRead(*line, d, n) : std::vector<double>{};
            // Sized before the call, because SampleSeconds is handed this vector to receive one
            // time per sample.
            row.time.resize(n);
            SampleSeconds(dates, hours, anyDate, row.time);
        }
        in.lines.push_back(std::move(row));
    }
    // Built in a local object and moved out only when complete, so a refused column leaves the
    // caller's previous input intact.
    out = std::move(in);
    return true;
}

// Needs at least one tie and one survey line, and treats a result without crossings as a failure.
// A true return therefore guarantees that out is not empty.
bool LevelCrossovers(const LevelInput& input, std::vector<Crossover>& out, QString* error,
                     const ProcessingFeedback* feedback)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        // Clears whatever a failed search may have left, so callers cannot go on with partial or
        // older crossings.
        out.clear();
        return false;
    };
    int ties = 0, lines = 0;
    for (const LevelInput::Line& l : input.lines)
        (l.tie ? ties : lines)++;
    if (ties == 0)
        return fail(Lang("The lines hold no tie line: a tie is a line of type \"T\" (Tie).",
                         "测线中没有切割线：切割线是类型为“T”（Tie）的测线。"));
    if (lines == 0)
        return fail(Lang("The lines hold only tie lines: there is no survey line to cross.",
                         "测线中只有切割线：没有可交叉的测线。"));
    CrossoverOptions options;
    options.geographic = input.geographic;
    const std::vector<LevelTrack> tracks = input.Tracks();
    QString why;
    if (!FindCrossovers(tracks, options, out, &why, feedback))
        return fail(why);
    if (out.empty())
        return fail(Lang("The tie lines cross no survey line: check the X and Y columns and the lines chosen.",
                         "切割线与测线没有交叉：请检查X、Y列及所选测线。"));
    return true;
}

// Writes one output line per tie that has crossings, with one sample per crossing. Null
// corrections mean that no levelling was done, and the "Levelled" column is left out.
bool WriteCrossoverDatabase(const QString& path, ZrDataBase& source, const LevelInput& input,
                            const std::vector<Crossover>& crossovers,
                            const std::vector<TrackCorrection>* corrections, LevelTrend trend, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Points into the caller's corrections for quick lookup by line index. If an id occurs twice,
    // the later entry wins.
    std::map<int, const TrackCorrection*> byId;
    if (corrections)
        for (const TrackCorrection& c : *corrections)
            byId[c.id] = &c;
    // One line per tie, the crossings in order along it.
    std::map<int, std::vector<const Crossover*>> perTie;
    // The map also fixes the output order: ties are written by ascending index, whatever order the
    // crossings were found in. The pointers refer to the caller's vector, which must not change
    // meanwhile.
    for (const Crossover& x : crossovers)
        perTie[x.tie].push_back(&x);
    // Stable, so crossings at the same distance along the tie keep the order in which they were
    // found.
    for (auto& [tie, list] : perTie)
        std::stable_sort(list.begin(), list.end(),
                         [](const Crossover* a, const Crossover* b) { return a->tieDistance < b->tieDistance; });

    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    const char* numericNames[] = {"LineValue", "TieValue", "Difference", "LineDistance", "TieDistance"};
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int cl = db.AddChannel(QStringLiteral("Line"), ZR_STYLE_TEXT);
    const int ct = db.AddChannel(QStringLiteral("Tie"), ZR_STYLE_TEXT);
    // The sixth slot is for "Levelled" and stays -1 without corrections, which is why the check
    // below covers only five entries in that case.
    int numeric[6] = {-1, -1, -1, -1, -1, -1};
    for (int k = 0; k < 5; ++k)
        numeric[k] = db.AddChannel(QString::fromLatin1(numericNames[k]), ZR_STYLE_NUMERIC);
    if (corrections)
        numeric[5] = db.AddChannel(QStringLiteral("Levelled"), ZR_STYLE_NUMERIC);
    if (cx < 0 || cy < 0 || cl < 0 || ct < 0 || std::any_of(numeric, numeric + (corrections ? 6 : 5), [](int c) {
            return c < 0;
        }))
        return fail(db.GetLastError());
    db.SetXIndex(cx);
    db.SetYIndex(cy);
    db.SetProjName(source.GetProjName());
    db.SetProjParam(source.GetProjParam());
    ChannelHead head;
    const int xs = source.GetXIndex();
    if (xs >= 0 && source.GetChannelHead(xs, head)) {
        db.SetChannelUnit(cx, head.unit);
        db.SetChannelUnit(cy, head.unit);
        // Coordinates show at least two decimals: a source with 0 gets 2, one with 5 keeps 5. Y
        // follows the unit and decimals of the source's X column.
        db.SetChannelDecimals(cx, std::max(head.decimals, 2));
        db.SetChannelDecimals(cy, std::max(head.decimals, 2));
    }
    const QString valueUnit = input.unit;
    const int valueDecimals = std::clamp(input.decimals, 0, 12);
    for (int k = 0; k < (corrections ? 6 : 5); ++k) {
        // Entries 3 and 4 are the two distances. They get one decimal and no unit, while the
        // others carry the unit and decimals of the levelled value.
        db.SetChannelDecimals(numeric[k], k == 3 || k == 4 ? 1 : valueDecimals);
        if (k != 3 && k != 4)
            db.SetChannelUnit(numeric[k], valueUnit);
    }
    for (auto& [tie, list] : perTie) {
        const LevelInput::Line* tieLine = input.Find(tie);
        const LineIndex record = source.GetLineIndex(tie);
        const int n = int(list.size());
        // The tie keeps its type and number from the source; a blank type becomes "Tie" and a
        // blank number becomes the line index.
        const int index = db.AddLine(n, record.lineStyle.isEmpty() ? QStringLiteral("Tie") : record.lineStyle,
                                     record.lineNo.isEmpty() ? QString::number(tie) : record.lineNo);
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line)
            return fail(db.GetLastError());
        // AddLine is given only type and number, so a version is added afterwards by changing the
        // stored line record.
        if (record.version != 0) {
            LineIndex copy = db.GetLineIndex(index);
            copy.version = record.version;
            db.SetLineIndex(index, copy);
        }
        // X, Y and the five numeric columns make seven, and "Levelled" is the eighth. The order
        // must match targets below, since values and channels are paired by position.
        std::vector<std::vector<double>> cols(corrections ? 8 : 7, std::vector<double>(std::size_t(n)));
        std::vector<QString> lineNames(static_cast<std::size_t>(n)), tieNames(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Crossover& x = *list[std::size_t(i)];
            const std::size_t k = std::size_t(i);
            const LevelInput::Line* l = input.Find(x.line);
            lineNames[k] = l ? l->name : QString::number(x.line);
            tieNames[k] = tieLine ? tieLine->name : QString::number(x.tie);
            cols[0][k] = x.x;
            cols[1][k] = x.y;
            cols[2][k] = x.lineValue;
            cols[3][k] = x.tieValue;
            cols[4][k] = x.difference;
            cols[5][k] = x.lineDistance;
            cols[6][k] = x.tieDistance;
            if (corrections) {
                const auto a = byId.find(x.line), b = byId.find(x.tie);
                // A line without an entry counts as unchanged, with correction 0. That differs
                // from a null, which means the correction could not be evaluated at this crossing.
                const double ca = a != byId.end() ? LvCorrectionAt(*a->second, x, true, trend) : 0.0;
                const double cb = b != byId.end() ? LvCorrectionAt(*b->second, x, false, trend) : 0.0;
                // The line's correction is added and the tie's is subtracted: a difference of 5
                // with corrections -3 and 1 becomes 5 - 3 - 1 = 1. A null in any of the three
                // makes the result null.
                cols[7][k] = !IsNullValue(x.difference) && !IsNullValue(ca) && !IsNullValue(cb)
                                 ? x.difference + ca - cb
                                 : kNullValue;
            }
        }
        const int targets[8] = {cx, cy, numeric[0], numeric[1], numeric[2], numeric[3], numeric[4], numeric[5]};
        // The loop follows cols, so without corrections it stops after seven and does not reach
        // the -1 in the last target.
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (!line->GetChannel(targets[c])->SetChannelData(cols[c].data(), n))
                return fail(db.GetLastError());
        if (!line->GetChannel(cl)->SetChannelTexts(lineNames) || !line->GetChannel(ct)->SetChannelTexts(tieNames))
            return fail(db.GetLastError());
    }
    db.SetIndex(0);
    // Saving is the last step, so the failures above return before SaveFile is reached.
    if (!db.SaveFile())
        return fail(db.GetLastError());
    return true;
}

// Compares the crossing RMS without and with corrections, then lists the corrections. The trend
// has to be the one the slopes were computed for, because it decides whether they multiply time or
// distance.
QcReport LevellingReport(const QString& title, const LevelInput& input, const std::vector<Crossover>& crossovers,
                         const std::vector<TrackCorrection>& corrections, LevelTrend trend, const QString& datum)
{
    QcReport report;
    report.title = title;
    const double before = CrossoverRms(crossovers);
    const double after = CrossoverRms(crossovers, corrections, trend);
    report.notes << Lang("Crossings: %1", "交叉点数：%1").arg(qulonglong(crossovers.size()));
    report.notes << Lang("Crossover RMS before levelling: %1", "调平前交叉点均方根：%1").arg(FormatTrimmed(before, 4));
    report.notes << Lang("Crossover RMS after levelling: %1", "调平后交叉点均方根：%1").arg(FormatTrimmed(after, 4));
    // The datum note is left out when no datum name is given.
    if (!datum.isEmpty())
        report.notes << Lang("Datum line: %1", "基准线：%1").arg(datum);
    report.columns = {QStringLiteral("Line"), QStringLiteral("Type"), QStringLiteral("Crossings"),
                      QStringLiteral("Constant"), QStringLiteral("Slope"), QStringLiteral("Adjusted")};
    // One row per correction, in the order received, so a line that was read but has no correction
    // does not appear. The cells must follow the order of report.columns.
    for (const TrackCorrection& c : corrections) {
        const LevelInput::Line* l = input.Find(c.id);
        report.AddRow({l ? l->name : QString::number(c.id), c.tie ? QStringLiteral("Tie") : QStringLiteral("Line"),
                       double(c.crossings), c.constant, c.slope,
                       c.adjusted ? QStringLiteral("yes") : QStringLiteral("no")});
    }
    return report;
}

} // namespace zr::proc
