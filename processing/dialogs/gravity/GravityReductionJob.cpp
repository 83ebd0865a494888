/*
 * Runs the gravity reductions from launch to written columns. RunGravityReduction turns the
 * launched function's name into a tool, proposes parameters from the database and the saved
 * settings, and lets the dialog or an installed answer change them. MakeGravityJob then lists the
 * input columns the tool needs and builds a kernel that is run on a line's samples. For most tools
 * the kernel computes a signed correction and adds it to the reading; speed and course and the day
 * conversion write their results directly. Parameters are remembered only after the job reports
 * Done, so a cancelled or failed run leaves the settings alone.
 */
#include "processing/dialogs/gravity/GravityReductionJob.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/processing/corrections/GravityReductions.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/gravity/CDlgGravityReduction.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Proposing and remembering both open their settings with this family plus the function's name, so
// each launched function keeps its own values.
const QString kGravSettingsFamily = QStringLiteral("Processing");

// Ties a launch name to its tool. One tool can have a land and a marine row, as Bouguer does; the
// flag then selects the default density, the depth or elevation column and the sign of the height.
struct GravRow {
    const char* name;
    GravityTool tool;
    bool marine;
};

constexpr GravRow kGravRows[] = {
    {"GravityLatitudeCorDialog", GravityTool::NormalField, false},
    {"GravityElevationCorDialog", GravityTool::FreeAir, false},
    {"GravityBouguerCorDialog", GravityTool::Bouguer, false},
    {"GravityDevHeightCorDialog", GravityTool::InstrumentHeight, false},
    {"MarineLatitudeCorDlg", GravityTool::NormalField, true},
    {"MarineFreeAirCorDlg", GravityTool::FreeAir, true},
    {"MarineBouguerCorDlg", GravityTool::Bouguer, true},
    {"MarineTidesCorDlg", GravityTool::Tide, true},
    {"MarineEotvosCorDlg", GravityTool::Eotvos, true},
    {"MarineShipDraftCorDlg", GravityTool::HeightDraft, true},
    {"MarineSpeedCourseDlg", GravityTool::SpeedCourse, true},
    {"MarineJulianDayDlg", GravityTool::JulianDay, true},
};

GravityReductionAnswer& GravAnswer()
{
    static GravityReductionAnswer answer;
    return answer;
}

// Accepts only an existing, numeric column that is not an array; a blank or unknown name gives
// false. `format` is written on success only, so callers set their own starting value.
bool GravIsNumeric(ZrDataBase& db, const QString& name, int* format = nullptr)
{
    const int c = name.trimmed().isEmpty() ? -1 : db.GetChannelIndex(name.trimmed());
    ChannelHead head;
    if (c < 0 || !db.GetChannelHead(c, head) || head.dataStyle != ZR_STYLE_NUMERIC || !head.arrayLabel.isEmpty())
        return false;
    if (format)
        *format = head.format;
    return true;
}

// The first numeric column whose name is one of `names` (any case), else
// the first of format `format` (-1: none).
QString GravFindColumn(ZrDataBase& db, const QStringList& names, int format = -1)
{
    // The order of `names` is the priority: with Lat and Latitude both present, Lat wins. The name
    // returned is the one the database holds, not the one searched for.
    for (const QString& n : names)
        if (GravIsNumeric(db, n))
            return db.GetChannelName(db.GetChannelIndex(n));
    if (format >= 0) {
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            int f = -1;
            if (GravIsNumeric(db, db.GetChannelName(c), &f) && f == format)
                return db.GetChannelName(c);
        }
    }
    return QString();
}

// Where each input sits in the job's input list (-1: not an input).
struct GravSlots {
    // The slots depend on the tool and its options, so the kernel looks inputs up here instead of
    // assuming fixed positions. A slot left at -1 reads as an empty span.
    int gravity = -1, latitude = -1, longitude = -1, elevation = -1, density = -1, date = -1, time = -1;
};

} // namespace

// On false `tool` and `marine` are left untouched, and ProposedGravityParams, which ignores the
// result, then keeps its land normal-field values.
bool GravityToolOf(const char* functionName, GravityTool& tool, bool& marine)
{
    if (!functionName)
        return false;
    for (const GravRow& r : kGravRows) {
        if (std::strcmp(r.name, functionName) == 0) {
            tool = r.tool;
            marine = r.marine;
            return true;
        }
    }
    return false;
}

QString GravityToolTitle(GravityTool tool)
{
    switch (tool) {
    case GravityTool::NormalField: return Lang("Normal Field Correction", "正常场校正");
    case GravityTool::FreeAir: return Lang("Free Air Correction", "自由空气校正");
    case GravityTool::Bouguer: return Lang("Bouguer Correction", "布格校正");
    case GravityTool::InstrumentHeight: return Lang("Instrument Height Correction", "仪器高校正");
    case GravityTool::Tide: return Lang("Tide Correction", "固体潮校正");
    case GravityTool::Eotvos: return Lang("Eotvos Correction", "厄特渥斯校正");
    case GravityTool::HeightDraft: return Lang("Height and Draft Correction", "高度与吃水校正");
    case GravityTool::SpeedCourse: return Lang("Calculate Speed and Course", "计算航速航向");
    case GravityTool::JulianDay: return Lang("Julian Day Conversion", "儒略日转换");
    }
    return QString();
}

// The base layer of the proposal: fields not set here keep the struct's own initial values, and
// ProposedGravityParams overlays columns and saved settings on top.
GravityReductionParams DefaultGravityParams(GravityTool tool, bool marine)
{
    GravityReductionParams p;
    p.tool = tool;
    p.marine = marine;
    // At sea the slab replaces water by rock: the density contrast.
    p.densityValue = marine ? 1.64 : 2.67;
    // Marine navigation at a second or so: eleven samples smooth the track's
    // jitter without blurring turns.
    p.halfWindow = 5;
    p.output = GravityOutputName(tool);
    p.output2 = GravityOutputName(tool, true);
    return p;
}

// Only speed and course has a second output; the other tools get an empty name for it. The first
// names also serve ProposedGravityParams to find the previous reduction's result, so renaming one
// changes what the next tool proposes.
QString GravityOutputName(GravityTool tool, bool second)
{
    if (second)
        return tool == GravityTool::SpeedCourse ? QStringLiteral("Course") : QString();
    switch (tool) {
    case GravityTool::NormalField: return QStringLiteral("Gravity_NF");
    case GravityTool::FreeAir: return QStringLiteral("Gravity_FA");
    case GravityTool::Bouguer: return QStringLiteral("Gravity_BA");
    case GravityTool::InstrumentHeight: return QStringLiteral("Gravity_IH");
    case GravityTool::Tide: return QStringLiteral("Gravity_TC");
    case GravityTool::Eotvos: return QStringLiteral("Gravity_EC");
    case GravityTool::HeightDraft: return QStringLiteral("Gravity_HD");
    case GravityTool::SpeedCourse: return QStringLiteral("Speed");
    case GravityTool::JulianDay: return QStringLiteral("JulianDay");
    }
    return QString();
}

// Speed and course and the day conversion work without a reading, so their jobs have no gravity
// slot and the kernel must return before it adds a correction to one.
bool GravityUsesGravity(GravityTool tool)
{
    return tool != GravityTool::SpeedCourse && tool != GravityTool::JulianDay;
}

// Takes the whole parameter set because free air needs latitude only at order 1; at order 0 no
// latitude column is requested.
bool GravityUsesLatitude(const GravityReductionParams& p)
{
    return p.tool == GravityTool::NormalField || p.tool == GravityTool::Tide || p.tool == GravityTool::Eotvos
           || p.tool == GravityTool::SpeedCourse || (p.tool == GravityTool::FreeAir && p.freeAirOrder == 1);
}

bool GravityUsesLongitude(GravityTool tool)
{
    return tool == GravityTool::Tide || tool == GravityTool::Eotvos || tool == GravityTool::SpeedCourse;
}

// For the marine Bouguer tool this input holds water depth, not height.
bool GravityUsesElevation(GravityTool tool) { return tool == GravityTool::FreeAir || tool == GravityTool::Bouguer; }

bool GravityUsesTime(GravityTool tool)
{
    return tool == GravityTool::Tide || tool == GravityTool::Eotvos || tool == GravityTool::SpeedCourse
           || tool == GravityTool::JulianDay;
}

// Builds the proposal in layers: defaults, then columns found in the database, then remembered
// settings. A later layer replaces a value only when its own passes the check, so a stale setting
// falls back to what was found before it.
GravityReductionParams ProposedGravityParams(ZrDataBase& db, const ProcessingFunction& function)
{
    GravityTool tool = GravityTool::NormalField;
    bool marine = false;
    GravityToolOf(function.name, tool, marine);
    GravityReductionParams p = DefaultGravityParams(tool, marine);
    p.latitude = GravFindColumn(db, {QStringLiteral("Lat"), QStringLiteral("Latitude")}, -1);
    p.longitude = GravFindColumn(db, {QStringLiteral("Lon"), QStringLiteral("Long"), QStringLiteral("Longitude")}, -1);
    // Without a suitably named column, the database's Y column is proposed for latitude and its X
    // column for longitude, provided they are numeric.
    if (p.latitude.isEmpty() && db.GetYIndex() >= 0 && GravIsNumeric(db, db.GetChannelName(db.GetYIndex())))
        p.latitude = db.GetChannelName(db.GetYIndex());
    if (p.longitude.isEmpty() && db.GetXIndex() >= 0 && GravIsNumeric(db, db.GetChannelName(db.GetXIndex())))
        p.longitude = db.GetChannelName(db.GetXIndex());
    p.elevation = marine && tool == GravityTool::Bouguer
                      ? GravFindColumn(db, {QStringLiteral("Depth"), QStringLiteral("WaterDepth")})
                      : GravFindColumn(db, {QStringLiteral("Elevation"), QStringLiteral("Elev"),
                                            QStringLiteral("Height"), QStringLiteral("Z")});
    // Date and time also fall back on the column's format, so a date column with another name is
    // still found.
    p.date = GravFindColumn(db, {QStringLiteral("Date")}, ZR_FMT_DATE);
    p.time = GravFindColumn(db, {QStringLiteral("Time")}, ZR_FMT_TIME);
    p.gravity = GravFindColumn(db, {QStringLiteral("Gravity"), QStringLiteral("Grav"), QStringLiteral("G")});
    // The previous reduction's output, when there is one.
    const GravityTool before[] = {GravityTool::NormalField, GravityTool::FreeAir, GravityTool::Bouguer};
    // Chains the reductions: free air proposes Gravity_NF and Bouguer proposes Gravity_FA if that
    // column exists. The loop starts at 1 because the normal field has no step before it.
    for (std::size_t i = 1; i < std::size(before); ++i)
        if (tool == before[i] && GravIsNumeric(db, GravityOutputName(before[i - 1])))
            p.gravity = GravityOutputName(before[i - 1]);

    const zrtool::ZrToolSettings s(&db, kGravSettingsFamily, QString::fromUtf8(function.name));
    // A remembered column counts only while it is still numeric in this database. A blank or
    // vanished one keeps the column found above, so a date column left blank last time is proposed
    // again.
    const auto column = [&](const char* key, QString& value) {
        const QString v = s.Read(QString::fromUtf8(key)).trimmed();
        if (GravIsNumeric(db, v))
            value = v;
    };
    column("Gravity", p.gravity);
    column("Latitude", p.latitude);
    column("Longitude", p.longitude);
    column("Elevation", p.elevation);
    column("Date", p.date);
    column("Time", p.time);
    // Density is not searched for by name; only a remembered column that still exists is taken,
    // beside the constant read below.
    const QString density = s.Read(QStringLiteral("Density")).trimmed();
    if (GravIsNumeric(db, density))
        p.density = density;
    // Text that does not parse, a non-finite number or one outside lo to hi leaves the default
    // standing. A saved draft of -2, for example, fails the lower bound of 0 and is ignored.
    const auto number = [&](const char* key, double lo, double hi, double& value) {
        double v = 0;
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v) && v >= lo && v <= hi)
            value = v;
    };
    const auto integer = [&](const char* key, int lo, int hi, int& value) {
        int v = 0;
        if (ParseInt(s.Read(QString::fromUtf8(key)), v) && v >= lo && v <= hi)
            value = v;
    };
    number("DensityValue", -30, 30, p.densityValue);
    number("Height", -1e4, 1e4, p.height);
    number("Draft", 0, 1e3, p.draft);
    number("TideFactor", 0, 10, p.tideFactor);
    number("TypedDate", 0, 10000, p.typedDate);
    integer("Ellipsoid", 0, 1, p.ellipsoid);
    integer("FreeAirOrder", 0, 1, p.freeAirOrder);
    // The two flags are stored as 0 or 1 and read through an int. With nothing valid saved the int
    // stays 0, so the flag ends up off.
    int fromXY = 0;
    integer("FromXY", 0, 1, fromXY);
    p.fromXY = fromXY == 1;
    int curvature = 0;
    integer("Curvature", 0, 1, curvature);
    p.curvature = curvature == 1;
    integer("HalfWindow", 1, 100000, p.halfWindow);
    integer("Scope", zrtool::kCurrentLine, zrtool::kAllLines, p.scope);
    ApplyRememberedOutputs(s, p.output, p.output2);
    return p;
}

// The keys must match those ProposedGravityParams reads, and a value outside the ranges checked
// there will not come back. When positions come from X and Y, the latitude and longitude saved are
// those columns' names, because RunGravityReduction has put them in `p` by then.
void RememberGravityParams(ZrDataBase& db, const ProcessingFunction& function, const GravityReductionParams& p)
{
    zrtool::ZrToolSettings s(&db, kGravSettingsFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Gravity"), p.gravity);
    s.Write(QStringLiteral("Latitude"), p.latitude);
    s.Write(QStringLiteral("Longitude"), p.longitude);
    s.Write(QStringLiteral("Elevation"), p.elevation);
    s.Write(QStringLiteral("Density"), p.density);
    s.Write(QStringLiteral("Date"), p.date);
    s.Write(QStringLiteral("Time"), p.time);
    s.Write(QStringLiteral("DensityValue"), FormatShortest(p.densityValue));
    s.Write(QStringLiteral("Height"), FormatShortest(p.height));
    s.Write(QStringLiteral("Draft"), FormatShortest(p.draft));
    s.Write(QStringLiteral("TideFactor"), FormatShortest(p.tideFactor));
    s.Write(QStringLiteral("TypedDate"), FormatShortest(p.typedDate));
    s.WriteIndex(QStringLiteral("Ellipsoid"), p.ellipsoid);
    s.WriteIndex(QStringLiteral("FreeAirOrder"), p.freeAirOrder);
    s.WriteIndex(QStringLiteral("Curvature"), p.curvature ? 1 : 0);
    s.WriteIndex(QStringLiteral("FromXY"), p.fromXY ? 1 : 0);
    s.WriteIndex(QStringLiteral("HalfWindow"), p.halfWindow);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Write(QStringLiteral("Output"), p.output);
    s.Write(QStringLiteral("Output2"), p.output2);
    s.Save();
}

// Builds the job without running it. If the coordinate system cannot be converted, the job
// returned has no kernel, which is the caller's sign of failure, and `error` is filled when given.
LineJob MakeGravityJob(const GravityReductionParams& p, std::vector<int> lines, const QString& caption,
                       const QString& system, QString* error)
{
    LineJob job;
    std::shared_ptr<ZrTransform> toLonLat;
    if (p.fromXY && (GravityUsesLatitude(p) || GravityUsesLongitude(p.tool))) {
        // Held by shared_ptr because the kernel captures it by value: it outlives this function,
        // and copies of the kernel share one transform.
        toLonLat = std::make_shared<ZrTransform>();
        if (!toLonLat->SetProjSingle(system, ZR_TRANSFORM_XY_TO_LONLAT)) {
            if (error)
                *error = Lang("The database's coordinate system does not convert to longitude and latitude: %1",
                              "数据库的坐标系无法转换为经纬度：%1")
                             .arg(toLonLat->GetLastError());
            return job;
        }
    }
    job.caption = caption;
    job.lines = std::move(lines);
    GravSlots at;
    // Returns the slot just filled, so slots follow the order of the calls below. Eotvos with a
    // date column gets gravity 0, latitude 1, longitude 2, date 3 and time 4; with a typed date
    // there is no date slot and time becomes 3.
    const auto add = [&job](const QString& name) {
        job.inputs.push_back({name.trimmed(), false});
        return int(job.inputs.size()) - 1;
    };
    const GravityTool tool = p.tool;
    if (GravityUsesGravity(tool))
        at.gravity = add(p.gravity);
    if (GravityUsesLatitude(p) || (toLonLat && GravityUsesLongitude(tool)))
        at.latitude = add(p.latitude);
    // Converting X and Y needs both coordinates, so longitude is added even for tools that use
    // latitude alone, such as the normal field.
    if (GravityUsesLongitude(tool) || toLonLat)
        at.longitude = add(p.longitude);
    if (GravityUsesElevation(tool))
        at.elevation = add(p.elevation);
    if (tool == GravityTool::Bouguer && !p.density.trimmed().isEmpty())
        at.density = add(p.density);
    if (GravityUsesTime(tool)) {
        // A blank date column leaves its slot at -1; the kernel then passes an empty date span
        // along with the typed date.
        if (!p.date.trimmed().isEmpty())
            at.date = add(p.date);
        at.time = add(p.time);
    }
    // The order here must match the kernel, which writes speed to column 0 and course to column 1.
    // These outputs refer to the time slot because the tool has no gravity slot.
    if (tool == GravityTool::SpeedCourse) {
        job.outputs = {{p.output, at.time, QStringLiteral("m/h")}, {p.output2, at.time, QStringLiteral("deg")}};
    } else if (tool == GravityTool::JulianDay) {
        job.outputs = {{p.output, at.time, QStringLiteral("day")}};
    } else {
        job.outputs = {{p.output, at.gravity, QString()}};
    }
    if (tool == GravityTool::Eotvos || tool == GravityTool::SpeedCourse) {
        job.minSamples = 2;
        job.tooShortText = Lang("Line %1 has only %2 sample: speed and course need two.",
                                "测线 %1 只有 %2 个点：航速航向至少需要两个点。");
    }

    // Everything the kernel needs is captured by value, since it runs after this function has
    // returned. It handles one line per call, and false reports that the line failed.
    job.kernel = [p, at, toLonLat](const LineInputs& in, LineOutputs& out) {
        const std::size_t n = out.columns[0].size();
        // X and Y converted to longitude and latitude, for this line.
        std::vector<double> lonOfXY, latOfXY;
        if (toLonLat) {
            // The coordinates are copied because the transform overwrites its arrays: X goes in
            // where longitude comes out, Y where latitude does.
            lonOfXY.assign(in.columns[std::size_t(at.longitude)].begin(), in.columns[std::size_t(at.longitude)].end());
            latOfXY.assign(in.columns[std::size_t(at.latitude)].begin(), in.columns[std::size_t(at.latitude)].end());
            if (n > 0)
                toLonLat->ExecTransform(lonOfXY.data(), latOfXY.data(), nullptr, int(n));
            // If either half of a position is unusable both become null, so no later step sees a
            // longitude paired with a bad latitude.
            for (std::size_t i = 0; i < n; ++i)
                if (!ZrGeoIsUsable(lonOfXY[i]) || !ZrGeoIsUsable(latOfXY[i]))
                    lonOfXY[i] = latOfXY[i] = kNullValue;
        }
        // Gives the converted coordinates in place of the raw columns whenever a transform is in
        // use, so the cases below need not know where positions came from. The spans may point
        // into this call's local vectors and must not be kept beyond it.
        const auto col = [&](int slot) -> std::span<const double> {
            if (toLonLat && slot == at.longitude)
                return lonOfXY;
            if (toLonLat && slot == at.latitude)
                return latOfXY;
            return slot >= 0 ? in.columns[std::size_t(slot)] : std::span<const double>{};
        };
        std::span<double> result = out.columns[0];
        // Seconds of each sample, for the tools that work in time.
        std::vector<double> seconds;
        // Runs for the tools with a time input only. A failure to form the times ends the line
        // before any result is written.
        if (at.time >= 0) {
            seconds.assign(n, kNullValue);
            if (!SampleSeconds(col(at.date), col(at.time), p.typedDate, seconds))
                return false;
        }
        std::vector<double> corr(n, kNullValue);
        bool ok = true;
        using namespace grav;
        switch (p.tool) {
        case GravityTool::NormalField:
            ok = NormalGravity(col(at.latitude), p.ellipsoid == 1 ? Ellipsoid::WGS84 : Ellipsoid::GRS80, corr);
            // The normal field is to be subtracted, but the common loop at the end adds, so the
            // sign is turned here: a reading of 980025 with a normal value of 980000 gives 25.
            // Nulls are skipped because a negated null marker would pass for a real number.
            for (double& v : corr)
                if (!IsNullValue(v))
                    v = -v;
            break;
        case GravityTool::FreeAir:
            // At first order the latitude slot is -1, so the latitude span passed here is empty.
            ok = FreeAirCorrection(col(at.elevation), col(at.latitude),
                                   p.freeAirOrder == 1 ? FreeAirOrder::Second : FreeAirOrder::First, corr);
            break;
        case GravityTool::Bouguer: {
            // On land the slab above the datum is taken away; at sea the
            // water column (depth below the surface) is made rock.
            std::vector<double> h(col(at.elevation).begin(), col(at.elevation).end());
            // A depth counts downwards, so at sea it becomes a negative height: 100 m of water
            // enters as -100. With the sign change after the call, the slab is added at sea and
            // subtracted on land.
            if (p.marine)
                for (double& v : h)
                    if (!IsNullValue(v))
                        v = -v;
            // The density span is empty when no column was chosen, which leaves the constant
            // p.densityValue to supply the density.
            ok = BouguerCorrection(h, col(at.density), p.densityValue, p.curvature, corr);
            // Turns the slab's attraction into a correction to add. On land, without curvature,
            // 100 m at 2.67 attracts by about 11.2 mGal, so about -11.2 is added to the reading.
            for (double& v : corr)
                if (!IsNullValue(v))
                    v = -v;
            break;
        }
        case GravityTool::InstrumentHeight:
            // The instrument height is one number for the whole line, so each sample gets the same
            // correction.
            corr.assign(n, FreeAirCorrection(p.height, 0.0, FreeAirOrder::First));
            break;
        case GravityTool::HeightDraft:
            // The net height is what counts: a height of 12 with a draft of 5 is reduced as 7, and
            // a draft larger than the height makes it negative.
            corr.assign(n, FreeAirCorrection(p.height - p.draft, 0.0, FreeAirOrder::First));
            break;
        case GravityTool::Tide:
            // Latitude comes before longitude here, while the Eotvos and speed calls below take
            // longitude first. The spans have the same type, so the compiler would not notice a
            // swap.
            ok = EarthTide(seconds, col(at.latitude), col(at.longitude), 0.0, p.tideFactor, corr);
            break;
        case GravityTool::Eotvos:
            ok = EotvosCorrection(col(at.longitude), col(at.latitude), seconds, p.halfWindow, 0.0, corr);
            break;
        case GravityTool::SpeedCourse:
            // Returns at once because there is no reading to correct: the gravity slot is -1 for
            // this tool and for the day conversion, and the sum below would read an empty span.
            return SpeedCourse(col(at.longitude), col(at.latitude), seconds, p.halfWindow, out.columns[0],
                               out.columns[1]);
        case GravityTool::JulianDay:
            return DayOfYear(seconds, result);
        }
        if (!ok)
            return false;
        const std::span<const double> g = col(at.gravity);
        // A null in either the reading or the correction makes the result null; adding to the null
        // marker would otherwise yield an ordinary-looking number.
        for (std::size_t i = 0; i < n; ++i)
            result[i] = IsNullValue(g[i]) || IsNullValue(corr[i]) ? kNullValue : g[i] + corr[i];
        return true;
    };
    return job;
}

// An installed answer replaces the dialog for later runs until another is set; setting an empty
// one brings the dialog back.
void SetGravityReductionAnswer(GravityReductionAnswer answer) { GravAnswer() = std::move(answer); }

namespace {

// False means cancelled, whether it comes from the installed answer or the dialog. The dialog path
// changes `params` only after acceptance.
bool GravAsk(ProcCall& call, GravityReductionParams& params)
{
    if (GravAnswer())
        return GravAnswer()(params);
    CDlgGravityReduction dialog(call.db, params, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

} // namespace

// Returns 0 when the job is done and -1 otherwise, which covers a missing database or function, a
// cancelled dialog, a failed check and an unfinished job.
int RunGravityReduction(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    GravityReductionParams params = ProposedGravityParams(db, *call.function);
    const GravityTool tool = params.tool;
    const bool marine = params.marine;
    if (!GravAsk(call, params))
        return -1;
    // The answer may replace the whole parameter set, so the tool and the marine flag are put
    // back: they belong to the launched function, not to the user's choices.
    params.tool = tool;
    params.marine = marine;
    const QString caption = call.caption.isEmpty() ? GravityToolTitle(tool) : call.caption;
    // A database without a date column needs the survey's date typed.
    if (GravityUsesTime(tool) && params.date.trimmed().isEmpty() && !(params.typedDate > 0)) {
        // A typed date of 0 counts as none, and the negated comparison brings a NaN here as well.
        ZrMessageBox::Show(Lang("Please choose the date column or type the survey date.",
                                "请选择日期列或输入测量日期。"),
                           caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    if (params.fromXY && (GravityUsesLatitude(params) || GravityUsesLongitude(tool))) {
        // Checked only for tools that use positions. The X and Y columns and a known projection
        // must all be there before a transform is attempted.
        CProj4ParamAnalysis system;
        system.SetProj4String(db.GetProjParam());
        if (db.GetXIndex() < 0 || db.GetYIndex() < 0 || system.GetProjMethod() == ZR_PROJ_METHOD_NONE) {
            ZrMessageBox::Show(Lang("The database has no coordinate system for its X and Y: set one with Coordinate "
                                    "System > Coordinate System Settings, or choose latitude and longitude columns.",
                                    "数据库的X、Y没有坐标系：请用“坐标系 > 坐标系设置”设置，或选择经纬度列。"),
                               caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
            return -1;
        }
        // Replaces any latitude and longitude columns chosen earlier. It has to happen before
        // MakeGravityJob, which takes its inputs from these names.
        params.longitude = db.GetChannelName(db.GetXIndex());
        params.latitude = db.GetChannelName(db.GetYIndex());
    }
    QString error;
    const LineJob job =
        MakeGravityJob(params, zrtool::LinesOfScope(db, params.scope), caption, db.GetProjParam(), &error);
    // An empty kernel means the transform could not be set up, and `error` then holds the text to
    // show.
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    RememberGravityParams(db, *call.function, params);
    return 0;
}

} // namespace zr::proc
