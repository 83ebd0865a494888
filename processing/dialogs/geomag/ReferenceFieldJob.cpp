/*
 * Turns the settings of a reference-field dialog into a line job whose kernel fills output columns
 * one line at a time. A dialog row's name selects an operation and a survey, from which the
 * parameters are proposed, overlaid with remembered values and later remembered again. Building
 * the job does the checks that need no line data: the model loads, a typed date is covered, the
 * positions have a usable coordinate system. The kernel then converts positions to longitude and
 * latitude, builds heights and decimal years, and evaluates the model. Model, transform and work
 * buffers sit in one shared state object that the kernel reuses from line to line.
 */
#include "processing/dialogs/geomag/ReferenceFieldJob.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "app/ZrAppPaths.h"
#include "coords/tools/ProjStorage.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrLanguage.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {
namespace {

// Settings family for both reading and remembering; the two must use the same one, or stored
// choices are not found again.
const QString kRfFamily = QStringLiteral("Processing");

// One dialog row: the function name it is registered under and the operation and survey that name
// stands for.
struct RfRow {
    const char* name;
    FieldOperation operation;
    FieldSurvey survey;
};

// Not every pairing exists: Correction appears for ground surveys alone, and marine surveys have
// neither Correction nor Height. A name missing here is reported as unknown by
// ReferenceFieldFunctionOf.
constexpr RfRow kRfRows[] = {
    {"MagneticChannelIGRFDialog", FieldOperation::Channel, FieldSurvey::Ground},
    {"MagneticPointIGRFDialog", FieldOperation::Point, FieldSurvey::Ground},
    {"MagneticCorIGRFDialog", FieldOperation::Correction, FieldSurvey::Ground},
    {"MagneticTCalDialog", FieldOperation::DeltaT, FieldSurvey::Ground},
    {"MagneticHeightCorDialog", FieldOperation::Height, FieldSurvey::Ground},
    {"MarineChannelIGRFCorDlg", FieldOperation::Channel, FieldSurvey::Marine},
    {"MarinePointIGRFCorDlg", FieldOperation::Point, FieldSurvey::Marine},
    {"MarineTCalDlg", FieldOperation::DeltaT, FieldSurvey::Marine},
    {"AeromagChannelIGRFCorDlg", FieldOperation::Channel, FieldSurvey::Airborne},
    {"AeromagPointIGRFCorDlg", FieldOperation::Point, FieldSurvey::Airborne},
    {"AeromagTCalDlg", FieldOperation::DeltaT, FieldSurvey::Airborne},
    {"AeromagHeightCorDlg", FieldOperation::Height, FieldSurvey::Airborne},
    {"HumanMadeIGRFChannelDlg", FieldOperation::Channel, FieldSurvey::Artifact},
    {"HumanMadePointIGRFCorDlg", FieldOperation::Point, FieldSurvey::Artifact},
    {"HumanMadeTCalDlg", FieldOperation::DeltaT, FieldSurvey::Artifact},
    {"HumanMadeHeightCorDlg", FieldOperation::Height, FieldSurvey::Artifact},
};

// False for an empty name, an unknown column, an unreadable head or a column of another style, so
// callers can pass remembered text straight in.
bool RfIsNumeric(ZrDataBase& db, const QString& name)
{
    const int c = name.trimmed().isEmpty() ? -1 : db.GetChannelIndex(name.trimmed());
    ChannelHead head;
    return c >= 0 && db.GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC;
}

// The first numeric column among `names` (case ignored), else empty.
QString RfFind(ZrDataBase& db, std::initializer_list<const char*> names)
{
    // The order of the names outranks the order of the columns: with Elevation, Height, Z asked
    // for, a database holding Z first and Height fifth yields Height. A match that is not numeric
    // is passed over and the search goes on. The result carries the database's own spelling.
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            const QString have = db.GetChannelName(c);
            if (have.compare(name, Qt::CaseInsensitive) == 0 && RfIsNumeric(db, have))
                return have;
        }
    }
    return {};
}

bool RfParseDouble(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// A typed date as the database's date value; false for no calendar day.
bool RfTypedDate(const ReferenceFieldParams& p, double& value)
{
    return ProcessTools::SetYYMMDD(p.year, p.month, p.day, value);
}

// Decimal year of the typed date at 0 h; false when the date is not a calendar day.
bool RfTypedYear(const ReferenceFieldParams& p, double& year)
{
    double date = 0.0;
    return RfTypedDate(p, date) && DecimalYear(date, 0.0, year);
}

// The per-run state the worker uses: the model, the conversion and line
// buffers reused from line to line.
struct RfRunState {
    // Loaded for the operations that evaluate the model; DeltaT leaves it unloaded.
    zr::geomag::LoadedFieldModel loaded;
    // Kept so that a refusal raised while a line is processed can be worded like one raised during
    // setup.
    QString userFolder;
    // Set for Channel, Correction and Height; null for Point and DeltaT, whose kernel branches
    // return before using it.
    std::unique_ptr<ZrTransform> transform;
    // One entry per sample of the current line. The lon and lat buffers first receive the X and Y
    // columns and are then converted in place.
    std::vector<double> lon, lat, height, years, f, dfdh;
};

} // namespace

// Both outputs keep their values when the name is unknown. ProposedReferenceFieldParams ignores
// the result and relies on that: its parameters then stay at Channel and Ground.
bool ReferenceFieldFunctionOf(const QString& name, FieldOperation& operation, FieldSurvey& survey)
{
    for (const RfRow& r : kRfRows) {
        if (name == QLatin1String(r.name)) {
            operation = r.operation;
            survey = r.survey;
            return true;
        }
    }
    return false;
}

QString ReferenceFieldTitle(FieldOperation operation, bool english)
{
    switch (operation) {
    case FieldOperation::Channel:
        return english ? QStringLiteral("IGRF") : QStringLiteral("IGRF计算");
    case FieldOperation::Point:
        return english ? QStringLiteral("Point IGRF Calculation") : QStringLiteral("单点IGRF计算");
    case FieldOperation::Correction:
        return english ? QStringLiteral("Normal Magnetic Field Correction") : QStringLiteral("正常场改正");
    case FieldOperation::DeltaT:
        return english ? QStringLiteral("Calculate DeltaT") : QStringLiteral("计算ΔT");
    case FieldOperation::Height:
        return english ? QStringLiteral("Height Correction") : QStringLiteral("高度改正");
    }
    return {};
}

// Works in layers, each overriding the one before: struct defaults, survey defaults and columns
// found by name, then remembered settings. A remembered value that fails its check leaves the
// proposal below it in place.
ReferenceFieldParams ProposedReferenceFieldParams(ZrDataBase& db, const ProcessingFunction& function)
{
    ReferenceFieldParams p;
    ReferenceFieldFunctionOf(QString::fromUtf8(function.name), p.operation, p.survey);
    // Positions: the database's current pair, else columns of the usual names.
    if (db.GetXIndex() >= 0 && db.GetYIndex() >= 0) {
        p.xColumn = db.GetChannelName(db.GetXIndex());
        p.yColumn = db.GetChannelName(db.GetYIndex());
    } else {
        p.xColumn = RfFind(db, {"X", "Easting", "Lon", "Longitude"});
        p.yColumn = RfFind(db, {"Y", "Northing", "Lat", "Latitude"});
    }
    p.dateColumn = RfFind(db, {"Date"});
    p.timeColumn = RfFind(db, {"Time", "Hours"});
    // Ground and artifact surveys: the station elevation when there is one;
    // marine: the sea surface; airborne: the flight height, else 300 m.
    switch (p.survey) {
    case FieldSurvey::Marine:
        break;
    case FieldSurvey::Airborne:
        p.heightColumn = RfFind(db, {"Height", "GPSHeight", "Altitude", "Alt", "Z"});
        p.height = 300.0;
        break;
    case FieldSurvey::Ground:
    case FieldSurvey::Artifact:
        p.heightColumn = RfFind(db, {"Elevation", "Height", "Z"});
        break;
    }
    p.fieldColumn = RfFind(db, {"Mag", "T", "TMI", "Field", "MagCor"});
    p.normalColumn = RfFind(db, {"IGRF", "F"});
    switch (p.operation) {
    case FieldOperation::Channel:
    case FieldOperation::Point:
        p.output = QStringLiteral("IGRF");
        break;
    case FieldOperation::Correction:
    case FieldOperation::DeltaT:
        p.output = QStringLiteral("DeltaT");
        break;
    case FieldOperation::Height:
        // A field column Mag gives Mag_HC; without a field column the name is T_HC.
        p.output = p.fieldColumn.isEmpty() ? QStringLiteral("T_HC") : p.fieldColumn + QStringLiteral("_HC");
        break;
    }

    // The function name is part of the settings key, so each dialog row remembers its own choices.
    const zrtool::ZrToolSettings s(&db, kRfFamily, QString::fromUtf8(function.name));
    // A stored name is taken when it is still a numeric column. A stored "-" means the user chose
    // no column and clears the proposal, but only for height, date and time, where having none is
    // a valid choice. Other text, including an empty one, changes nothing.
    const auto column = [&](const char* key, QString& value, bool allowEmpty) {
        const QString v = s.Read(QString::fromUtf8(key));
        if (RfIsNumeric(db, v) || (allowEmpty && v == QLatin1String("-")))
            value = v == QLatin1String("-") ? QString() : v;
    };
    column("X", p.xColumn, false);
    column("Y", p.yColumn, false);
    column("Height", p.heightColumn, true);
    column("Date", p.dateColumn, true);
    column("Time", p.timeColumn, true);
    column("Field", p.fieldColumn, false);
    column("Normal", p.normalColumn, false);
    const auto number = [&](const char* key, double& value) {
        double v = 0.0;
        if (RfParseDouble(s.Read(QString::fromUtf8(key)), v))
            value = v;
    };
    number("HeightValue", p.height);
    number("ReferenceHeight", p.referenceHeight);
    number("Lon", p.pointLon);
    number("Lat", p.pointLat);
    // Stored as year-month-day, so 2024-1-5 splits into three parts. The parts are tried on a copy
    // first: toInt gives 0 for text that is no number, and a date refused by the calendar check
    // must not leave a half-changed day in the proposal.
    const QStringList ymd = s.Read(QStringLiteral("TypedDate")).split(QLatin1Char('-'));
    if (ymd.size() == 3) {
        ReferenceFieldParams t = p;
        t.year = ymd[0].toInt();
        t.month = ymd[1].toInt();
        t.day = ymd[2].toInt();
        double date = 0.0;
        if (RfTypedDate(t, date)) {
            p.year = t.year;
            p.month = t.month;
            p.day = t.day;
        }
    }
    const QString output = s.Read(QStringLiteral("Output")).trimmed();
    if (!output.isEmpty())
        p.output = output;
    bool ok = false;
    const int scope = s.Read(QStringLiteral("Scope")).toInt(&ok);
    // Accepts only indices of the line scopes, so a stale or damaged setting cannot select a scope
    // that does not exist.
    if (ok && scope >= zrtool::kCurrentLine && scope <= zrtool::kAllLines)
        p.scope = scope;
    return p;
}

// Uses the same keys as ProposedReferenceFieldParams; a key changed in one place must change in
// the other. The extra component names outX to outI are not stored, so they start empty in the
// next proposal.
void RememberReferenceFieldParams(ZrDataBase& db, const ProcessingFunction& function, const ReferenceFieldParams& p)
{
    zrtool::ZrToolSettings s(&db, kRfFamily, QString::fromUtf8(function.name));
    // An empty optional column is written as "-", which the reader can tell apart from a setting
    // that was never stored.
    const auto orDash = [](const QString& v) { return v.isEmpty() ? QStringLiteral("-") : v; };
    s.Write(QStringLiteral("X"), p.xColumn);
    s.Write(QStringLiteral("Y"), p.yColumn);
    s.Write(QStringLiteral("Height"), orDash(p.heightColumn));
    s.Write(QStringLiteral("Date"), orDash(p.dateColumn));
    s.Write(QStringLiteral("Time"), orDash(p.timeColumn));
    s.Write(QStringLiteral("Field"), p.fieldColumn);
    s.Write(QStringLiteral("Normal"), p.normalColumn);
    // Twelve significant digits keep a typed longitude such as 116.391234567 intact through the
    // text form.
    s.Write(QStringLiteral("HeightValue"), QString::number(p.height, 'g', 12));
    s.Write(QStringLiteral("ReferenceHeight"), QString::number(p.referenceHeight, 'g', 12));
    s.Write(QStringLiteral("Lon"), QString::number(p.pointLon, 'g', 12));
    s.Write(QStringLiteral("Lat"), QString::number(p.pointLat, 'g', 12));
    s.Write(QStringLiteral("TypedDate"), QStringLiteral("%1-%2-%3").arg(p.year).arg(p.month).arg(p.day));
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Save();
}

// With a view, its own storage is searched; without one, the storage is loaded from the database.
// An entry with blank projection text counts as no entry, and the search falls through to the
// database's system.
QString ReferenceFieldSystem(ZrDataBase& db, CDlgGridView* view, const QString& x, const QString& y)
{
    if (view) {
        const ProjStorage& storage = ViewProjStorage(*view);
        const int i = storage.Find(x, y);
        if (i >= 0 && !storage.GetAt(i).ProjParam.trimmed().isEmpty())
            return storage.GetAt(i).ProjParam;
    } else {
        ProjStorage storage;
        storage.LoadFromXml(db);
        const int i = storage.Find(x, y);
        if (i >= 0 && !storage.GetAt(i).ProjParam.trimmed().isEmpty())
            return storage.GetAt(i).ProjParam;
    }
    // The database's own system describes its current X/Y pair only, so it is used just when both
    // names match that pair, ignoring case. Another pair gets an empty result, and the job then
    // refuses to run.
    const int xi = db.GetXIndex(), yi = db.GetYIndex();
    if (xi >= 0 && yi >= 0 && db.GetChannelName(xi).compare(x, Qt::CaseInsensitive) == 0
        && db.GetChannelName(yi).compare(y, Qt::CaseInsensitive) == 0)
        return db.GetProjParam().trimmed();
    return {};
}

QString ReferenceFieldProgramFolder() { return zr::ZrAppPaths::ProgramFolder(); }
QString ReferenceFieldUserFolder() { return zr::ZrAppPaths::UserConfigFolder(); }

// Loads the model anew on each call and needs no database. The output vector is assigned only on
// success, and the error pointer may be null.
bool ReferenceFieldAtPoint(const ReferenceFieldParams& p, zr::geomag::FieldVector& out, QString* error)
{
    zr::geomag::LoadedFieldModel loaded;
    QString why;
    if (!zr::geomag::LoadFieldModel(ReferenceFieldProgramFolder(), ReferenceFieldUserFolder(), loaded, &why,
                                      zr::IsEnglish())) {
        if (error)
            *error = why;
        return false;
    }
    double year = 0.0;
    if (!RfTypedYear(p, year)) {
        if (error)
            *error = Lang("The survey date is not a calendar day.", "测量日期不是有效日期。");
        return false;
    }
    // The year must be checked before coefficients are taken, so that a date outside the table
    // ends in a message instead of a value.
    if (!loaded.model.Covers(year)) {
        if (error)
            *error = zr::geomag::FieldDateRefusal(loaded, year, ReferenceFieldUserFolder(), zr::IsEnglish());
        return false;
    }
    // Latitude is limited to the poles; longitude has only to be finite, so 190 and -170 are both
    // accepted.
    if (!std::isfinite(p.pointLat) || !std::isfinite(p.pointLon) || p.pointLat < -90.0 || p.pointLat > 90.0
        || !std::isfinite(p.height)) {
        if (error)
            *error = Lang("The latitude must lie between -90 and 90 degrees.", "纬度必须在-90到90度之间。");
        return false;
    }
    std::array<double, zr::geomag::kFieldCoefficientCount> c{};
    loaded.model.CoefficientsAt(year, c);
    // Parameters hold the height in metres and the synthesis takes kilometres: 300 m is passed as
    // 0.3.
    out = zr::geomag::SynthesizeField(c, p.pointLon, p.pointLat, p.height / 1000.0);
    return true;
}

// Field strengths get two decimals and angles four. The values are handed to a single arg call in
// the order F, X, Y, Z, D, I, which must match the numbered places in both languages.
QString ReferenceFieldPointText(const zr::geomag::FieldVector& v, bool english)
{
    const auto nt = [](double x) { return QString::number(x, 'f', 2); };
    const auto deg = [](double x) { return QString::number(x, 'f', 4); };
    if (english)
        return QStringLiteral("F = %1 nT\nX = %2 nT\nY = %3 nT\nZ = %4 nT\nD = %5°\nI = %6°")
            .arg(nt(v.f), nt(v.x), nt(v.y), nt(v.z), deg(v.d), deg(v.i));
    return QStringLiteral("总场 F = %1 nT\n北向 X = %2 nT\n东向 Y = %3 nT\n垂向 Z = %4 nT\n磁偏角 D = %5°\n磁倾角 I = %6°")
        .arg(nt(v.f), nt(v.x), nt(v.y), nt(v.z), deg(v.d), deg(v.i));
}

// Checks run from model to date, positions and columns, and the first failure returns. The kernel
// is set last, so a failed build never carries one.
LineJob MakeReferenceFieldJob(ZrDataBase& db, CDlgGridView* view, const ReferenceFieldParams& p,
                              std::vector<int> lines, const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // Returns a fresh empty job instead of the partly filled one; the empty kernel is how a caller
    // recognises failure.
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return LineJob{};
    };
    const FieldOperation op = p.operation;
    // DeltaT subtracts an existing F column, so it runs without the model table and without a
    // date.
    const bool needsModel = op != FieldOperation::DeltaT;
    // These three evaluate the model at each sample. Point has a typed position, and DeltaT needs
    // none.
    const bool needsPositions = op == FieldOperation::Channel || op == FieldOperation::Correction
                                || op == FieldOperation::Height;
    auto state = std::make_shared<RfRunState>();
    state->userFolder = ReferenceFieldUserFolder();
    double typedYear = 0.0;
    if (needsModel) {
        QString why;
        if (!zr::geomag::LoadFieldModel(ReferenceFieldProgramFolder(), state->userFolder, state->loaded, &why,
                                          zr::IsEnglish()))
            return fail(why);
        // One typed date serves every sample here, so it is checked once, before any line is
        // touched. With a date column the years are known only per line, and the kernel checks
        // them.
        if (p.dateColumn.isEmpty() || op == FieldOperation::Point) {
            if (!RfTypedYear(p, typedYear))
                return fail(Lang("The survey date is not a calendar day.", "测量日期不是有效日期。"));
            if (!state->loaded.model.Covers(typedYear))
                return fail(zr::geomag::FieldDateRefusal(state->loaded, typedYear, state->userFolder, zr::IsEnglish()));
        }
    }
    if (needsPositions) {
        const QString system = ReferenceFieldSystem(db, view, p.xColumn, p.yColumn);
        if (system.isEmpty())
            return fail(Lang("The positions %1 and %2 have no coordinate system, so they cannot be turned into "
                             "longitude and latitude. Set the system in Coordinate System Settings.",
                             "位置列%1、%2没有坐标系，无法换算为经纬度。请在“坐标系设置”中设置坐标系。")
                            .arg(p.xColumn, p.yColumn));
        // The transform is prepared once and reused for every line; an unusable system is reported
        // here with the transform's own message.
        state->transform = std::make_unique<ZrTransform>();
        if (!state->transform->SetProjSingle(system, 0))
            return fail(Lang("The coordinate system of %1 and %2 cannot be used: %3",
                             "%1、%2的坐标系无法使用：%3")
                            .arg(p.xColumn, p.yColumn, state->transform->GetLastError()));
    }
    // Tries the calculation now, so that a bad typed position is refused while the job is built.
    if (op == FieldOperation::Point) {
        zr::geomag::FieldVector v;
        QString why;
        if (!ReferenceFieldAtPoint(p, v, &why))
            return fail(why);
    }

    // Inputs in a fixed order; -1 marks one not used.
    int iX = -1, iY = -1, iH = -1, iDate = -1, iTime = -1, iT = -1, iF = -1;
    // Appends a column and returns its index in the job's inputs, which is the index the kernel
    // later uses in its own column list.
    const auto add = [&](const QString& name) {
        job.inputs.push_back({name, false});
        return int(job.inputs.size()) - 1;
    };
    if (needsPositions) {
        iX = add(p.xColumn);
        iY = add(p.yColumn);
        if (!p.heightColumn.isEmpty())
            iH = add(p.heightColumn);
        if (!p.dateColumn.isEmpty())
            iDate = add(p.dateColumn);
        // The hours only refine a date column; when the typed date is in use, the kernel does not
        // read this input.
        if (!p.timeColumn.isEmpty())
            iTime = add(p.timeColumn);
    }
    if (op == FieldOperation::Correction || op == FieldOperation::DeltaT || op == FieldOperation::Height)
        iT = add(p.fieldColumn);
    if (op == FieldOperation::DeltaT)
        iF = add(p.normalColumn);
    if (op == FieldOperation::Point) {
        // Point fills the output over the lines: any input gives the length.
        if (!p.fieldColumn.isEmpty())
            iT = add(p.fieldColumn);
        else if (!p.xColumn.isEmpty())
            iX = add(p.xColumn);
    }
    // Reached by Point when neither a field nor an X column is chosen. The kernel takes the sample
    // count from input 0, so at least one input is required.
    if (job.inputs.empty())
        return fail(Lang("Choose the columns to work on.", "请选择要处理的列。"));
    // Outputs follow the field column when there is one (its unit, nT).
    const int like = iT >= 0 ? iT : 0;
    if (p.output.trimmed().isEmpty())
        return fail(Lang("Name the output column.", "请输入输出列名。"));
    const QString nT = QStringLiteral("nT");
    // An empty unit is passed when the result is derived from the field column. Point writes a
    // computed F, so it states nT even when a field column supplies the length.
    job.outputs.push_back({p.output.trimmed(), like, iT >= 0 && op != FieldOperation::Point ? QString() : nT});
    // For each component, its index in the job's outputs, or -1 when not named. Output 0 is F, so
    // naming only Y and D gives -1, 1, -1, 2, -1. The first three are in nT, the angles in
    // degrees.
    std::vector<int> extra;  // Channel: x, y, z, d, i
    if (op == FieldOperation::Channel) {
        int e = 0;
        for (const QString* name : {&p.outX, &p.outY, &p.outZ, &p.outD, &p.outI}) {
            extra.push_back(name->trimmed().isEmpty() ? -1 : int(job.outputs.size()));
            if (!name->trimmed().isEmpty())
                job.outputs.push_back({name->trimmed(), like, e < 3 ? nT : QStringLiteral("deg")});
            ++e;
        }
    }

    zr::geomag::FieldVector point;
    // The same parameters passed the trial above, so the error text is not needed here.
    if (op == FieldOperation::Point)
        ReferenceFieldAtPoint(p, point, nullptr);
    const double constantHeight = p.height;
    const double referenceHeight = p.referenceHeight;
    const bool english = zr::IsEnglish();
    // Everything is captured by value except the run state, which is shared through its pointer.
    // Copies of the kernel therefore use the same buffers, and two lines must not be processed at
    // the same time.
    job.kernel = [=](const LineInputs& in, LineOutputs& out) -> bool {
        RfRunState& s = *state;
        const std::size_t n = in.columns.empty() ? 0 : in.columns[0].size();
        std::span<double> result = out.columns[0];
        // Point and DeltaT return before the position code, because for them iX or iY can be -1
        // and no transform exists.
        if (op == FieldOperation::Point) {
            std::fill(result.begin(), result.end(), point.f);
            return true;
        }
        if (op == FieldOperation::DeltaT) {
            zr::geomag::FieldAnomaly(in.columns[iT], in.columns[iF], result);
            return true;
        }
        // Copies are needed because the conversion overwrites its arguments, while the inputs must
        // stay as read.
        s.lon.assign(in.columns[iX].begin(), in.columns[iX].end());
        s.lat.assign(in.columns[iY].begin(), in.columns[iY].end());
        // The transform takes an int count, so a longer line is refused before the cast could
        // change its value.
        if (n > std::size_t(std::numeric_limits<int>::max()))
            return false;
        s.transform->ExecTransform(s.lon.data(), s.lat.data(), nullptr, int(n));
        // The transform marks a failed point with its own null value. Both coordinates are set to
        // the database null if either failed, so no sample goes on with half a position.
        for (std::size_t k = 0; k < n; ++k) {
            if (s.lon[k] == ZR_GEO_NULL_VALUE || s.lat[k] == ZR_GEO_NULL_VALUE) {
                s.lon[k] = kNullValue;
                s.lat[k] = kNullValue;
            }
        }
        if (iH >= 0)
            s.height.assign(in.columns[iH].begin(), in.columns[iH].end());
        else
            s.height.assign(n, constantHeight);
        s.years.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            if (iDate < 0) {
                s.years[k] = typedYear;
                continue;
            }
            // Without a time column each date counts from 0 h.
            const double hours = iTime >= 0 ? in.columns[iTime][k] : 0.0;
            double year = 0.0;
            // A date that cannot be converted becomes null instead of ending the run.
            s.years[k] = DecimalYear(in.columns[iDate][k], hours, year) ? year : kNullValue;
        }
        // Runs before anything is written to the outputs of this line, so a refused date leaves
        // them unfilled. The index counts from 0 and the message from 1: index 0 is reported as
        // sample 1.
        const std::ptrdiff_t bad = zr::geomag::FirstYearOutside(s.loaded.model, s.years);
        if (bad >= 0) {
            const QString where = english ? QStringLiteral("Line %1, sample %2.") : QStringLiteral("测线%1，第%2点。");
            out.error = zr::geomag::FieldDateRefusal(s.loaded, s.years[std::size_t(bad)], s.userFolder, english)
                        + QLatin1Char('\n') + where.arg(in.lineName).arg(bad + 1);
            return false;
        }
        // Only the spans assigned below point at storage; components that were not named keep
        // their default.
        zr::geomag::FieldOutputs fo;
        if (op == FieldOperation::Channel) {
            fo.f = result;
            // Same order as the extra list built with the outputs: x, y, z, d, i.
            std::span<double>* parts[] = {&fo.x, &fo.y, &fo.z, &fo.d, &fo.i};
            for (std::size_t e = 0; e < extra.size(); ++e)
                if (extra[e] >= 0)
                    *parts[e] = out.columns[std::size_t(extra[e])];
            return zr::geomag::ComputeFieldColumns(s.loaded.model, s.lon, s.lat, s.height, s.years, fo);
        }
        // F goes to a scratch buffer, since the output column receives the anomaly or corrected
        // field. The buffer must be sized before the span is taken, because a later resize could
        // move it.
        s.f.resize(n);
        fo.f = s.f;
        if (op == FieldOperation::Height) {
            s.dfdh.resize(n);
            fo.dfdh = s.dfdh;
        }
        if (!zr::geomag::ComputeFieldColumns(s.loaded.model, s.lon, s.lat, s.height, s.years, fo))
            return false;
        // Correction subtracts the F just computed. Height uses the gradient and the station
        // heights to carry T to the reference height.
        if (op == FieldOperation::Correction)
            zr::geomag::FieldAnomaly(in.columns[iT], s.f, result);
        else
            zr::geomag::HeightCorrection(in.columns[iT], s.dfdh, s.height, referenceHeight, result);
        return true;
    };
    return job;
}

} // namespace zr::proc
