/*
 * Turns a command's function name into a sensor tool, its proposed parameters and the work over
 * the lines. A proposal starts from survey defaults, is overlaid with the settings remembered for
 * that function, and ends with columns that exist and output names made from them. MakeSensorJob
 * then packs the confirmed parameters into a kernel that is called with one line's columns at a
 * time, while WriteCloverleafFile reads the lines itself and writes a table that the heading
 * correction later reads. The two heading tools share the path of that table through one settings
 * entry.
 */
#include "processing/dialogs/sensor/SensorJob.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

const QString kSensorFamily = QStringLiteral("Processing");

struct SensorFunctionRow {
    const char* name;
    SensorTool tool;
    SensorSurvey survey;
};

// The name is more than a lookup key: settings are stored under it too, so renaming a row cuts it
// off from what was remembered. Two rows with the same tool, such as the ground and marine lag,
// therefore remember their parameters apart. A name must be unique, since the first match wins.
constexpr SensorFunctionRow kSensorFunctions[] = {
    {"MagneticCorLagDialog", SensorTool::Lag, SensorSurvey::Ground},
    {"MarineLagCorDlg", SensorTool::Lag, SensorSurvey::Marine},
    {"AeromagLagCorDlg", SensorTool::Lag, SensorSurvey::Airborne},
    {"HumanMadeLogCorDlg", SensorTool::Lag, SensorSurvey::Artifact},
    {"MagneticCalDirectionCorFileDialog", SensorTool::HeadingFile, SensorSurvey::Ground},
    {"MarineCalDirectionCorFileDlg", SensorTool::HeadingFile, SensorSurvey::Marine},
    {"AeromagCalDirectionCorFileDlg", SensorTool::HeadingFile, SensorSurvey::Airborne},
    {"HumanMadeCalDirCorFileDlg", SensorTool::HeadingFile, SensorSurvey::Artifact},
    {"MagneticCorHeadDialog", SensorTool::HeadingApply, SensorSurvey::Ground},
    {"MarineHeadCorDlg", SensorTool::HeadingApply, SensorSurvey::Marine},
    {"AeromagHeadCorDlg", SensorTool::HeadingApply, SensorSurvey::Airborne},
    {"HumanMadeDirectionCorDlg", SensorTool::HeadingApply, SensorSurvey::Artifact},
    {"MarineTowFishDlg", SensorTool::Towfish, SensorSurvey::Marine},
    {"HumanMadeTowFishDlg", SensorTool::Towfish, SensorSurvey::Artifact},
    {"MarineDoubleProbeDlg", SensorTool::TwoSensors, SensorSurvey::Marine},
    {"HumanMadeDoubleProbeDlg", SensorTool::TwoSensors, SensorSurvey::Artifact},
    {"MarineGradientDlg", SensorTool::Gradient, SensorSurvey::Marine},
    {"HumanMadeGradientDlg", SensorTool::Gradient, SensorSurvey::Artifact},
};

const SensorFunctionRow* SensorRow(const QString& function)
{
    for (const SensorFunctionRow& row : kSensorFunctions)
        if (function == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// A negative index counts as no column, so the result of a lookup or of GetXIndex can be passed
// straight in. The head is copied to out on success alone; on false the caller's head is
// untouched.
bool SensorIsNumeric(ZrDataBase& db, int column, ChannelHead* out = nullptr)
{
    ChannelHead head;
    if (column < 0 || !db.GetChannelHead(column, head) || head.dataStyle != ZR_STYLE_NUMERIC)
        return false;
    if (out)
        *out = head;
    return true;
}

bool SensorHasNumeric(ZrDataBase& db, const QString& name)
{
    return !name.trimmed().isEmpty() && SensorIsNumeric(db, db.GetChannelIndex(name.trimmed()));
}

// The numeric columns that hold readings (no coordinate, array element,
// date or time), in order.
QStringList SensorDataColumns(ZrDataBase& db)
{
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        if (!SensorIsNumeric(db, c, &head))
            continue;
        // X, Y and Z are numeric too, and without this test one of them could be proposed as the
        // field to correct.
        if (c == db.GetXIndex() || c == db.GetYIndex() || c == db.GetZIndex() || !head.arrayLabel.isEmpty() ||
            head.format != ZR_FMT_NORMAL)
            continue;
        names << head.name;
    }
    return names;
}

// The first numeric column shown as a date (ZR_FMT_DATE) or a time of day
// (ZR_FMT_TIME).
QString SensorColumnOfFormat(ZrDataBase& db, int type)
{
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        ChannelHead head;
        // Columns with format 0 are passed over before the format table is asked, as they name no
        // date or time format.
        if (!SensorIsNumeric(db, c, &head) || head.format == 0)
            continue;
        const std::optional<DataFormat> format = ProcessTools::m_zrDataFormat.GetDataFormat(head.format);
        if (format && format->type == type)
            return head.name;
    }
    return {};
}

// The heading correction file is shared by the tools that write it and the
// tools that read it, whatever the menu.
zrtool::ZrToolSettings SensorFileSettings(ZrDataBase& db)
{
    return zrtool::ZrToolSettings(&db, kSensorFamily, QStringLiteral("HeadingCorrectionFile"));
}

QString SensorXName(ZrDataBase& db)
{
    // The fallback letter keeps output names such as X_Fish available before the X column is set;
    // the job itself is still refused by SensorHasXY.
    return db.GetXIndex() >= 0 ? db.GetChannelName(db.GetXIndex()) : QStringLiteral("X");
}

QString SensorYName(ZrDataBase& db)
{
    return db.GetYIndex() >= 0 ? db.GetChannelName(db.GetYIndex()) : QStringLiteral("Y");
}

bool SensorHasXY(ZrDataBase& db)
{
    return SensorIsNumeric(db, db.GetXIndex()) && SensorIsNumeric(db, db.GetYIndex());
}

QString SensorNoXYText()
{
    return Lang("This correction needs the database's X and Y columns: set them in the database's properties.",
                "此改正需要数据库的X、Y列：请在数据库属性中设置。");
}

// Any calendar day: a lag is a difference of times, so without a date column
// every sample takes the same day.
double SensorAnyDate()
{
    double date = 0;
    ProcessTools::SetYYMMDD(2000, 1, 1, date);
    return date;
}

} // namespace

SensorTool SensorToolOf(const QString& function)
{
    const SensorFunctionRow* row = SensorRow(function);
    return row ? row->tool : SensorTool::Unknown;
}

// An unknown name falls back to Ground, so DefaultSensorParams gets a usable set for it too.
// SensorToolOf is the call that tells an unknown function apart.
SensorSurvey SensorSurveyOf(const QString& function)
{
    const SensorFunctionRow* row = SensorRow(function);
    return row ? row->survey : SensorSurvey::Ground;
}

QString SensorToolTitle(SensorTool tool)
{
    switch (tool) {
    case SensorTool::Lag:
        return Lang("Lag Correction", "滞后改正");
    case SensorTool::HeadingFile:
        return Lang("Heading Correction File", "航向改正文件");
    case SensorTool::HeadingApply:
        return Lang("Heading Correction", "航向改正");
    case SensorTool::Towfish:
        return Lang("Towfish Position", "拖鱼位置");
    case SensorTool::TwoSensors:
        return Lang("Two Sensor Positions", "双探头位置");
    case SensorTool::Gradient:
        return Lang("Gradient of Two Sensors", "双探头梯度");
    case SensorTool::Unknown:
        break;
    }
    return {};
}

SensorParams DefaultSensorParams(const QString& function)
{
    SensorParams p;
    const SensorSurvey survey = SensorSurveyOf(function);
    const bool ship = survey == SensorSurvey::Marine;
    const bool cart = survey == SensorSurvey::Artifact;
    switch (survey) {
    case SensorSurvey::Ground:
        p.lag = 1;
        break;
    case SensorSurvey::Marine:
        p.lag = 2;
        break;
    case SensorSurvey::Airborne:
        // Airborne systems count their lag in fiducials of the recording.
        p.lag = 3;
        p.lagInFiducials = true;
        break;
    case SensorSurvey::Artifact:
        p.lag = 0.5;
        break;
    }
    // A ship tows its sensor a cable's length astern on a wandering track; a
    // cart carries its sensors a few metres behind on a steady one.
    p.layback = ship ? 250 : 2;
    p.smoothWindow = ship ? 11 : 1;
    // The offsets and the separation agree with each other: -250 and -400 along the track lie 150
    // m apart, and -0.5 and 0.5 across it lie 1 m apart. Change them together.
    if (cart) {
        p.along[0] = p.along[1] = 0;
        p.across[0] = -0.5;
        p.across[1] = 0.5;
        p.separation = 1;
    } else {
        p.along[0] = -250;
        p.along[1] = -400;
        p.across[0] = p.across[1] = 0;
        p.separation = 150;
    }
    return p;
}

// Loops over SensorParams::output take their bound from here, so a count may not exceed the four
// slots of that array. With 0 the loops that name and add outputs do nothing.
int SensorOutputCount(SensorTool tool)
{
    switch (tool) {
    case SensorTool::Lag:
    case SensorTool::HeadingApply:
    case SensorTool::Gradient:
        return 1;
    case SensorTool::Towfish:
        return 2;
    case SensorTool::TwoSensors:
        return 4;
    case SensorTool::HeadingFile:
    case SensorTool::Unknown:
        break;
    }
    return 0;
}

// The parity of which picks the axis and, for two sensors, its half picks the sensor: 0 and 1 are
// X and Y of the first, 2 and 3 those of the second. With columns East and North, which = 3 gives
// North_S2. Tools that work on a field give an empty name while no input is chosen.
QString SensorOutputName(ZrDataBase& db, SensorTool tool, const SensorParams& p, int which)
{
    const QString input = p.input.trimmed();
    switch (tool) {
    case SensorTool::Lag:
        return input.isEmpty() ? QString() : input + QStringLiteral("_Lag");
    case SensorTool::HeadingApply:
        return input.isEmpty() ? QString() : input + QStringLiteral("_Head");
    case SensorTool::Gradient:
        return input.isEmpty() ? QString() : input + QStringLiteral("_Grad");
    case SensorTool::Towfish:
        return (which % 2 == 0 ? SensorXName(db) : SensorYName(db)) + QStringLiteral("_Fish");
    case SensorTool::TwoSensors:
        return (which % 2 == 0 ? SensorXName(db) : SensorYName(db)) + (which < 2 ? QStringLiteral("_S1")
                                                                                 : QStringLiteral("_S2"));
    case SensorTool::HeadingFile:
    case SensorTool::Unknown:
        break;
    }
    return {};
}

// Read from the projection on every call. The answer is passed on to the heading and offset
// routines, which need to know whether X and Y are degrees or lengths.
bool SensorIsGeographic(ZrDataBase& db)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(db.GetProjParam());
    return analysis.GetProjMethod() == 1;
}

// The order matters: the lag unit is settled before the time and date columns are searched, and
// the columns before the outputs, whose names are built from them. A stored value that does not
// parse or is out of range leaves the default in place.
SensorParams ProposedSensorParams(ZrDataBase& db, const ProcessingFunction& function)
{
    const QString name = QString::fromUtf8(function.name);
    const SensorTool tool = SensorToolOf(name);
    SensorParams p = DefaultSensorParams(name);
    const zrtool::ZrToolSettings s(&db, kSensorFamily, name);
    const auto text = [&](const char* key) { return s.Read(QString::fromUtf8(key)).trimmed(); };
    // The value is written after a successful parse of a finite number, so a missing or damaged
    // setting cannot disturb the default already in it.
    const auto readDouble = [&](const char* key, double& value) {
        double v = 0;
        if (ParseDouble(text(key), v) && std::isfinite(v))
            value = v;
    };
    int scope = p.scope;
    if (ParseInt(text("Scope"), scope) && scope >= zrtool::kCurrentLine && scope <= zrtool::kAllLines)
        p.scope = scope;
    readDouble("Lag", p.lag);
    // Just 0 (seconds) and 1 (fiducials) are accepted; with another value the survey's own default
    // unit stays.
    int unit = 0;
    if (ParseInt(text("LagUnit"), unit) && (unit == 0 || unit == 1))
        p.lagInFiducials = unit == 1;
    // Read into a copy first, so the range test can reject it: a stored 120 leaves the default of
    // 20 degrees.
    double merge = p.mergeDegrees;
    readDouble("Merge", merge);
    if (merge >= 0 && merge <= 90)
        p.mergeDegrees = merge;
    readDouble("Layback", p.layback);
    readDouble("Along1", p.along[0]);
    readDouble("Across1", p.across[0]);
    readDouble("Along2", p.along[1]);
    readDouble("Across2", p.across[1]);
    // Zero is dropped here because MakeSensorJob refuses it; the proposal would otherwise start
    // with a value that cannot run.
    double separation = p.separation;
    readDouble("Separation", separation);
    if (separation != 0)
        p.separation = separation;
    int window = 0;
    if (ParseInt(text("Smooth"), window) && window >= 1 && window <= 1001)
        p.smoothWindow = window;
    // The path comes from the shared entry, so a file just written by one heading tool is proposed
    // by the other. With none stored, the file is placed beside the database: /data/survey.db
    // gives /data/HeadingCorrection.txt.
    p.file = SensorFileSettings(db).Read(QStringLiteral("File")).trimmed();
    if (p.file.isEmpty() && !db.GetDbPath().isEmpty())
        p.file = QDir(QFileInfo(db.GetDbPath()).absolutePath()).filePath(QStringLiteral("HeadingCorrection.txt"));

    // Columns: remembered ones that still exist, else the first that fit.
    const QStringList data = SensorDataColumns(db);
    const QString input = text("Input");
    // Kept for the outputs below: a remembered output name belongs to the remembered input and
    // must not be used for a replacement.
    const bool remembered = SensorHasNumeric(db, input);
    p.input = remembered ? input : data.value(0);
    const QString input2 = text("Input2");
    // QStringList::value gives an empty string past the end, so a database with a single data
    // column proposes no second sensor.
    p.input2 = SensorHasNumeric(db, input2) ? input2 : data.value(1);
    const QString time = text("Time");
    const QString date = text("Date");
    p.timeColumn = SensorHasNumeric(db, time) ? time : QString();
    p.dateColumn = SensorHasNumeric(db, date) ? date : QString();
    // The search by format runs when no column name was stored. A stored name whose column is gone
    // leaves the parameter empty instead of picking another column unasked.
    if (time.isEmpty() && !p.lagInFiducials)
        p.timeColumn = SensorColumnOfFormat(db, ZR_FMT_TIME);
    if (date.isEmpty() && !p.lagInFiducials)
        p.dateColumn = SensorColumnOfFormat(db, ZR_FMT_DATE);
    for (int k = 0; k < SensorOutputCount(tool); ++k) {
        p.output[k] = SensorOutputName(db, tool, p, k);
        const QString named = text(QStringLiteral("Output%1").arg(k).toUtf8().constData());
        // Towfish and two-sensor outputs are named after X and Y and not after the input, so their
        // remembered names hold even when the input column has gone.
        if ((remembered || tool == SensorTool::Towfish || tool == SensorTool::TwoSensors) && !named.isEmpty())
            p.output[k] = named;
    }
    return p;
}

// The keys and the coding of the values must match those ProposedSensorParams reads, such as
// LagUnit 1 for fiducials. Every parameter is written whatever the tool, and unused outputs are
// stored as empty names.
void RememberSensorParams(ZrDataBase& db, const ProcessingFunction& function, const SensorParams& p)
{
    zrtool::ZrToolSettings s(&db, kSensorFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Input"), p.input);
    s.Write(QStringLiteral("Input2"), p.input2);
    for (int k = 0; k < 4; ++k)
        s.Write(QStringLiteral("Output%1").arg(k), p.output[k]);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Write(QStringLiteral("Lag"), FormatShortest(p.lag));
    s.WriteIndex(QStringLiteral("LagUnit"), p.lagInFiducials ? 1 : 0);
    s.Write(QStringLiteral("Time"), p.timeColumn);
    s.Write(QStringLiteral("Date"), p.dateColumn);
    s.Write(QStringLiteral("Merge"), FormatShortest(p.mergeDegrees));
    s.Write(QStringLiteral("Layback"), FormatShortest(p.layback));
    s.Write(QStringLiteral("Along1"), FormatShortest(p.along[0]));
    s.Write(QStringLiteral("Across1"), FormatShortest(p.across[0]));
    s.Write(QStringLiteral("Along2"), FormatShortest(p.along[1]));
    s.Write(QStringLiteral("Across2"), FormatShortest(p.across[1]));
    s.WriteIndex(QStringLiteral("Smooth"), p.smoothWindow);
    s.Write(QStringLiteral("Separation"), FormatShortest(p.separation));
    s.Save();
    const SensorTool tool = SensorToolOf(QString::fromUtf8(function.name));
    // Limited to the tools that use the file, so that running a lag or towfish correction leaves
    // the shared path alone.
    if (tool == SensorTool::HeadingFile || tool == SensorTool::HeadingApply) {
        zrtool::ZrToolSettings f = SensorFileSettings(db);
        f.Write(QStringLiteral("File"), p.file);
        f.Save();
    }
}

// The order in which inputs are pushed is the order of in.columns inside the kernel, and likewise
// for outputs, so a change to one needs the same change to the other. Captured values are copies,
// so the kernel does not depend on params after the return. Checks that need no samples are made
// here, before the job can start.
LineJob MakeSensorJob(ZrDataBase& db, SensorTool tool, const SensorParams& params, std::vector<int> lines,
                      const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    const SensorParams p = params;
    // Clearing the kernel marks the job as one that cannot run; RunSensorCorrection tests for that
    // before it shows the error.
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        job.kernel = {};
        return job;
    };
    const auto addXY = [&]() {
        job.inputs.push_back({SensorXName(db), false});
        job.inputs.push_back({SensorYName(db), false});
    };
    const bool geographic = SensorIsGeographic(db);
    for (int k = 0; k < SensorOutputCount(tool); ++k)
        job.outputs.push_back({p.output[k].trimmed(), 0});

    switch (tool) {
    case SensorTool::Lag: {
        job.inputs.push_back({p.input.trimmed(), false});
        const bool hasTime = !p.timeColumn.trimmed().isEmpty();
        // A date is of use just with a lag in seconds. As that unit also requires a time column, a
        // date is always input 2, after the field (0) and the time (1).
        const bool hasDate = !p.lagInFiducials && !p.dateColumn.trimmed().isEmpty();
        if (!p.lagInFiducials && !hasTime)
            return fail(Lang("A lag in seconds needs the time column.", "以秒计的滞后需要时间列。"));
        if (hasTime)
            job.inputs.push_back({p.timeColumn.trimmed(), false});
        if (hasDate)
            job.inputs.push_back({p.dateColumn.trimmed(), false});
        const bool fiducials = p.lagInFiducials;
        const double lag = p.lag;
        const double anyDate = SensorAnyDate();
        auto t = std::make_shared<std::vector<double>>();
        job.kernel = [=](const LineInputs& in, LineOutputs& out) {
            const std::size_t n = in.columns[0].size();
            t->resize(n);
            // Without a fiducial column the sample number stands in for it, so a lag of 3 means
            // three samples.
            if (fiducials && !hasTime) {
                for (std::size_t i = 0; i < n; ++i)
                    (*t)[i] = static_cast<double>(i);
            } else if (fiducials) {
                std::copy(in.columns[1].begin(), in.columns[1].end(), t->begin());
            } else {
                // An empty span stands for no date column, and anyDate then serves for the whole
                // line. A line that passes from 23:59:59 to 00:00:01 steps back by 86398 s in that
                // case, which is why the message below mentions midnight.
                SampleSeconds(hasDate ? in.columns[2] : std::span<const double>(), in.columns[1], anyDate, *t);
            }
            if (LagShift(*t, in.columns[0], lag, out.columns[0]))
                return true;
            out.error = fiducials ? Lang("Line %1: the fiducials do not increase along the line.",
                                         "测线 %1：记录号没有沿测线递增。")
                                        .arg(in.lineName)
                                  : Lang("Line %1: the time does not increase along the line (across midnight "
                                         "a date column is needed).",
                                         "测线 %1：时间没有沿测线递增（跨越午夜时需要日期列）。")
                                        .arg(in.lineName);
            return false;
        };
        return job;
    }
    case SensorTool::HeadingApply: {
        if (!SensorHasXY(db))
            return fail(SensorNoXYText());
        // The table is read once while the job is built, so a file that does not read stops the
        // run before a line is touched. The shared pointer keeps the table alive inside the
        // kernel.
        auto table = std::make_shared<HeadingTable>();
        QString why;
        if (!ReadHeadingTableFile(p.file, *table, &why))
            return fail(why);
        job.inputs.push_back({p.input.trimmed(), false});
        addXY();
        auto heading = std::make_shared<std::vector<double>>();
        job.kernel = [=](const LineInputs& in, LineOutputs& out) {
            heading->resize(in.columns[0].size());
            // Column 0 is the field, 1 and 2 are X and Y. The heading has to be computed first,
            // and if that fails the correction is not attempted.
            return TrackHeading(in.columns[1], in.columns[2], geographic, *heading) &&
                   ApplyHeadingCorrection(in.columns[0], *heading, *table, out.columns[0]);
        };
        return job;
    }
    case SensorTool::Towfish: {
        if (!SensorHasXY(db))
            return fail(SensorNoXYText());
        addXY();
        // The second output is Y, so it points to input 1, the Y column, while the X output keeps
        // the 0 it was given.
        job.outputs[1].like = 1;
        const double layback = p.layback;
        const int window = p.smoothWindow;
        job.kernel = [=](const LineInputs& in, LineOutputs& out) {
            return TowfishLayback(in.columns[0], in.columns[1], geographic, layback, window, out.columns[0],
                                  out.columns[1]);
        };
        return job;
    }
    case SensorTool::TwoSensors: {
        if (!SensorHasXY(db))
            return fail(SensorNoXYText());
        addXY();
        job.outputs[1].like = 1;
        // Outputs 1 and 3 are the Y positions of the two sensors and point to input 1; outputs 0
        // and 2 stay with X.
        job.outputs[3].like = 1;
        const int window = p.smoothWindow;
        const double along0 = p.along[0], along1 = p.along[1], across0 = p.across[0], across1 = p.across[1];
        struct Work {
            std::vector<double> sx, sy, heading;
        };
        auto work = std::make_shared<Work>();
        job.kernel = [=](const LineInputs& in, LineOutputs& out) {
            const std::size_t n = in.columns[0].size();
            // The plain copies are what TrackHeading reads when the window is 1 and no smoothing
            // takes place.
            work->sx.assign(in.columns[0].begin(), in.columns[0].end());
            work->sy.assign(in.columns[1].begin(), in.columns[1].end());
            work->heading.resize(n);
            // The heading of the smoothed track: a wandering track would
            // swing the sensors with every step.
            if (window > 1 && (!MovingAverage(in.columns[0], window, work->sx) ||
                               !MovingAverage(in.columns[1], window, work->sy)))
                return false;
            // Smoothing affects the heading alone. The offsets are added to the positions as
            // recorded, so both sensors keep the detail of the track; one heading serves both.
            return TrackHeading(work->sx, work->sy, geographic, work->heading) &&
                   OffsetPositions(in.columns[0], in.columns[1], work->heading, geographic, along0, across0,
                                   out.columns[0], out.columns[1]) &&
                   OffsetPositions(in.columns[0], in.columns[1], work->heading, geographic, along1, across1,
                                   out.columns[2], out.columns[3]);
        };
        return job;
    }
    case SensorTool::Gradient: {
        job.inputs.push_back({p.input.trimmed(), false});
        job.inputs.push_back({p.input2.trimmed(), false});
        const double separation = p.separation;
        // Tested again although the proposal already drops 0, because the value may since have
        // been changed in the dialog or by a test's answer.
        if (!std::isfinite(separation) || separation == 0)
            return fail(Lang("The separation of the sensors must not be 0.", "探头间距不能为0。"));
        job.kernel = [=](const LineInputs& in, LineOutputs& out) {
            return SensorGradient(in.columns[0], in.columns[1], separation, out.columns[0]);
        };
        return job;
    }
    case SensorTool::HeadingFile:
    case SensorTool::Unknown:
        break;
    }
    return fail(Lang("This correction is not known.", "未知的改正。"));
}

// Column and file name are checked before a line is read, and the file is written last, once the
// table is known to be usable. Both out and error may be null.
bool WriteCloverleafFile(ZrDataBase& db, const SensorParams& p, const std::vector<int>& lines, HeadingTable* out,
                         QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!SensorHasXY(db))
        return fail(SensorNoXYText());
    const int field = db.GetChannelIndex(p.input.trimmed());
    if (!SensorIsNumeric(db, field))
        return fail(Lang("The column \"%1\" is not a numeric column of this database.", "列“%1”不是此数据库的数值列。")
                        .arg(p.input.trimmed()));
    if (p.file.trimmed().isEmpty())
        return fail(Lang("Please enter the heading correction file.", "请输入航向改正文件。"));
    const bool geographic = SensorIsGeographic(db);
    // Each line of the cloverleaf is one pass; the passes are short.
    std::vector<std::vector<double>> headings, fields;
    for (int l : lines) {
        ZrLine* line = db.GetLine(l);
        // A missing line or one without the needed channels is skipped and gives no pass; the rest
        // of the cloverleaf still counts.
        if (!line)
            continue;
        ZrChannel* x = line->GetChannel(db.GetXIndex());
        ZrChannel* y = line->GetChannel(db.GetYIndex());
        ZrChannel* f = line->GetChannel(field);
        if (!x || !y || !f)
            continue;
        std::vector<double> xs = x->GetChannelValues(), ys = y->GetChannelValues(), fs = f->GetChannelValues();
        // The three columns are brought to one length by adding nulls: with 100 positions and 98
        // readings, the last two readings become null. Nothing is cut off, and sample i means the
        // same reading in all three.
        const std::size_t n = std::max({xs.size(), ys.size(), fs.size()});
        xs.resize(n, kNullValue);
        ys.resize(n, kNullValue);
        fs.resize(n, kNullValue);
        std::vector<double> h(n);
        TrackHeading(xs, ys, geographic, h);
        headings.push_back(std::move(h));
        fields.push_back(std::move(fs));
    }
    std::vector<CloverleafPass> passes;
    // Headings and fields were pushed in pairs, so one index gives both halves of a pass even
    // where lines were skipped.
    for (std::size_t i = 0; i < headings.size(); ++i)
        passes.push_back({headings[i], fields[i]});
    QString why;
    const HeadingTable table = CloverleafTable(passes, p.mergeDegrees, &why);
    // An empty table is the sign that the passes could not be combined; stopping here leaves an
    // existing correction file as it is.
    if (table.empty())
        return fail(Lang("The lines give passes on fewer than two headings: a cloverleaf needs each heading flown as "
                         "a line of its own.",
                         "测线给出的航向少于两个：四叶形飞行的每个航向应为单独的一条测线。"));
    if (!WriteHeadingTableFile(p.file.trimmed(), table, &why))
        return fail(why);
    if (out)
        *out = table;
    return true;
}

} // namespace zr::proc
