/*
 * Runs the response filters on survey lines, from proposed parameters to a written output column.
 * A fixed table ties each function name to a filter kind, and titles, defaults and the pass choice
 * are looked up through it. RunWavenumberFilter proposes parameters from defaults, the reference
 * field and remembered settings, lets an answer or the dialog edit them, and turns them into a
 * line job. The job's kernel completes the parameters with each line's own spacing and direction
 * before filtering. Settings are stored only after the job is done, so a refused or cancelled run
 * leaves the remembered ones alone.
 */
#include "processing/dialogs/wavenumber/WavenumberFilterJob.h"

#include <QMessageBox>

#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "libs/processing/geomag/FieldColumns.h"
#include "processing/dialogs/ProcessingColumns.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/geomag/ReferenceFieldJob.h"
#include "processing/dialogs/wavenumber/CDlgWavenumberFilter.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// The settings group used for both reading and writing. Changing it would leave the parameters
// saved so far unfound.
const QString kWnjFamily = QStringLiteral("Processing");

// One registered function with its filter kind and the traits that set its defaults and title. Two
// rows may share a kind, so code that must tell them apart goes by name and not by kind.
struct WnjRow {
    const char* name;
    WavenumberFilterKind kind;
    bool artifact;
    // The row offers a high-pass or a low-pass ("High/Low Pass").
    bool passChoice = false;
};

// Menu order of the 1D Filter menu, then the artifact-detection presets.
constexpr WnjRow kWnjRows[] = {
    {"ContinuationDlg", WavenumberFilterKind::Continuation, false},
    {"LowPassDlg", WavenumberFilterKind::LowPass, false},
    {"HighPassDlg", WavenumberFilterKind::HighPass, false, true},
    {"BandPassDlg", WavenumberFilterKind::BandPass, false},
    {"RTPDlg", WavenumberFilterKind::ReductionToPole, false},
    {"HorizontalDerivativeDlg", WavenumberFilterKind::HorizontalDerivative, false},
    {"VerticalDerivativeDlg", WavenumberFilterKind::VerticalDerivative, false},
    {"PseudoGravityDlg", WavenumberFilterKind::PseudoGravity, false},
    {"HorizontalComponentDlg", WavenumberFilterKind::HorizontalComponent, false},
    {"VerticalComponentDlg", WavenumberFilterKind::VerticalComponent, false},
    {"ExactBlackmanDlg", WavenumberFilterKind::Blackman, false},
    {"HumanMadeHighPassDlg", WavenumberFilterKind::HighPass, true, true},
    {"HumanMadeRTPDlg", WavenumberFilterKind::ReductionToPole, true},
};

// Exact, case-sensitive search of the table; null for an unknown name. The pointer refers to the
// constant table, so it stays valid for the life of the program.
const WnjRow* WnjRowOf(const QString& function)
{
    for (const WnjRow& row : kWnjRows)
        if (function == QLatin1String(row.name))
            return &row;
    return nullptr;
}

QString WnjNumber(double value)
{
    return FormatTrimmed(value, 6);
}

// The line's mean direction as an azimuth from +Y; geographic positions are
// scaled to metres east by the cosine of their mean latitude first.
double WnjLineAzimuth(std::span<const double> x, std::span<const double> y, bool geographic)
{
    // Copies are taken because the spans are read-only and the eastings may be scaled. Nulls stay
    // in place, which keeps the two columns paired by index.
    std::vector<double> east(x.begin(), x.end()), north(y.begin(), y.end());
    if (geographic) {
        double sum = 0;
        int n = 0;
        for (double v : north)
            if (!IsNullValue(v)) {
                sum += v;
                ++n;
            }
        // At a mean latitude of 60° the factor is 0.5, so one degree of longitude counts as half a
        // degree of latitude. Without it the azimuth of an oblique line would be turned towards
        // east or west. With no valid latitude the factor is 1 and nothing is scaled.
        const double c = n > 0 ? std::cos(sum / n * std::numbers::pi / 180.0) : 1.0;
        for (double& v : east)
            if (!IsNullValue(v))
                v *= c;
    }
    return ProcessTools::GetLineAveAngle(east, north);
}

// Mean spacing of the valid distances (0 when the line does not move).
double WnjMeanSpacing(const std::vector<double>& d)
{
    // The column's size serves as the mark for no valid distance found yet.
    std::size_t first = d.size(), last = d.size();
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (IsNullValue(d[i]))
            continue;
        if (first == d.size())
            first = i;
        last = i;
    }
    // Covers a column with no valid distance, one with a single valid distance, and an end that is
    // not beyond the start. Writing the comparison negated also sends a NaN here.
    if (first >= last || !(d[last] > d[first]))
        return 0.0;
    // The divisor counts index steps, nulls included. For null, 0, 10, null, 30 the first valid
    // index is 1 and the last 4, so the spacing is 30 / 3 = 10.
    return (d[last] - d[first]) / double(last - first);
}

// Holds the answer that stands in for the dialog in RunWavenumberFilter; it is built on the first
// use.
WavenumberFilterAnswer& WnjAnswer()
{
    static WavenumberFilterAnswer answer;
    return answer;
}

} // namespace

// On an unknown name kind is left untouched, so a caller must test the result or have set a value
// beforehand.
bool WavenumberFilterKindOf(const QString& function, WavenumberFilterKind& kind)
{
    const WnjRow* row = WnjRowOf(function);
    if (!row)
        return false;
    kind = row->kind;
    return true;
}

// An unknown name counts as no preset.
bool IsArtifactWavenumberPreset(const QString& function)
{
    const WnjRow* row = WnjRowOf(function);
    return row && row->artifact;
}

bool WavenumberFilterChoosesPass(const QString& function)
{
    const WnjRow* row = WnjRowOf(function);
    return row && row->passChoice;
}

// The returned pointers refer to string literals, so they outlive the vector. The installer
// registers RunWavenumberFilter under each of these names, which makes a new table row reachable
// without a further registration.
std::vector<const char*> WavenumberFilterFunctions()
{
    std::vector<const char*> names;
    for (const WnjRow& row : kWnjRows)
        names.push_back(row.name);
    return names;
}

// Gives the caption used when the call brings none. An unknown name returns before the switch, so
// kind is never read without a value.
QString WavenumberFilterTitle(const QString& function)
{
    WavenumberFilterKind kind;
    if (!WavenumberFilterKindOf(function, kind))
        return QString();
    using K = WavenumberFilterKind;
    switch (kind) {
    case K::Continuation:
        return Lang("Continuation", "延拓");
    case K::LowPass:
        return Lang("Butterworth Low-Pass Filter", "巴特沃斯低通滤波");
    case K::HighPass:
        // The preset's row is listed as a high-pass, but its defaults make it a low-pass; the
        // title follows the defaults.
        return IsArtifactWavenumberPreset(function) ? Lang("Low-Pass Filter", "低通滤波")
                                                    : Lang("High/Low-Pass Filter", "高/低通滤波");
    case K::BandPass:
        return Lang("Band-Pass Filter", "带通滤波");
    case K::ReductionToPole:
        return Lang("Reduction to the Pole", "化极");
    case K::HorizontalDerivative:
        return Lang("Horizontal Derivative", "水平导数");
    case K::VerticalDerivative:
        return Lang("Vertical Derivative", "垂向导数");
    case K::PseudoGravity:
        return Lang("Pseudogravity", "磁源重力异常");
    case K::HorizontalComponent:
        return Lang("Horizontal Component", "水平分量");
    case K::VerticalComponent:
        return Lang("Vertical Component", "垂直分量");
    case K::Blackman:
        return Lang("Blackman Low-Pass Filter", "布莱克曼低通滤波");
    }
    return QString();
}

// Starting values of a row before the field and the remembered settings are laid over them. An
// unknown name keeps the kind the structure starts with.
WavenumberFilterDialogParams DefaultWavenumberFilterParams(const QString& function)
{
    WavenumberFilterDialogParams p;
    WavenumberFilterKindOf(function, p.filter.kind);
    const bool artifact = IsArtifactWavenumberPreset(function);
    WavenumberFilterParams& f = p.filter;
    f.inclination = 60.0;
    f.declination = 0.0;
    switch (f.kind) {
    case WavenumberFilterKind::LowPass:
        f.cutoffWavelength = 500.0;
        f.butterworthOrder = 4;
        break;
    // This branch may change the kind it was chosen by, so from here on f.kind can differ from the
    // kind in the table.
    case WavenumberFilterKind::HighPass:
        // The artifact menu's item is a low-pass that removes the noise of
        // dense readings; the 1D Filter menu's a high-pass that removes the
        // regional field.
        f.kind = artifact ? WavenumberFilterKind::LowPass : WavenumberFilterKind::HighPass;
        f.cutoffWavelength = artifact ? 5.0 : 1000.0;
        f.rolloff = 0.2;
        break;
    case WavenumberFilterKind::BandPass:
        f.longWavelength = 2000.0;
        f.shortWavelength = 200.0;
        f.rolloff = 0.2;
        break;
    case WavenumberFilterKind::Continuation:
        f.height = 100.0;
        f.butterworthOrder = 8;
        break;
    case WavenumberFilterKind::Blackman:
        f.cutoffWavelength = 500.0;
        break;
    default:
        break;
    }
    return p;
}

// Derives the column name from the input and the parameters that shape the result. Callers also
// compare against this name to see whether an output name was edited, so equal parameters must
// give equal names. A blank input gives no name.
QString WavenumberFilterOutputName(const WavenumberFilterDialogParams& p)
{
    if (p.input.trimmed().isEmpty())
        return QString();
    const QString base = p.input.trimmed() + QLatin1Char('_');
    const WavenumberFilterParams& f = p.filter;
    using K = WavenumberFilterKind;
    switch (f.kind) {
    case K::Continuation:
        // The tag carries the direction and the number only the size: a height of -50 gives DC
        // with 50, a height of 100 gives UC with 100.
        return base + (f.height < 0 ? QStringLiteral("DC") : QStringLiteral("UC")) + WnjNumber(std::abs(f.height));
    case K::LowPass:
        // A Butterworth order above 0 selects the BW tag; order 0 means another low-pass shape and
        // gives LP.
        return base + (f.butterworthOrder > 0 ? QStringLiteral("BW") : QStringLiteral("LP")) +
               WnjNumber(f.cutoffWavelength);
    case K::HighPass:
        return base + QStringLiteral("HP") + WnjNumber(f.cutoffWavelength);
    case K::BandPass:
        // The long wavelength comes first, so the default band is tagged with 2000 and then 200.
        return base + QStringLiteral("BP") + WnjNumber(f.longWavelength) + QLatin1Char('_') +
               WnjNumber(f.shortWavelength);
    case K::ReductionToPole:
        return base + QStringLiteral("RTP");
    case K::HorizontalDerivative:
        return base + QStringLiteral("HD1");
    case K::VerticalDerivative:
        return base + QStringLiteral("VD") + WnjNumber(f.derivativeOrder);
    case K::PseudoGravity:
        return base + QStringLiteral("PG");
    case K::HorizontalComponent:
        return base + QStringLiteral("HC");
    case K::VerticalComponent:
        return base + QStringLiteral("VC");
    case K::Blackman:
        return base + QStringLiteral("BK") + WnjNumber(f.cutoffWavelength);
    }
    return QString();
}

// Pseudogravity has a unit of its own whatever the input's is. Derivatives divide the input unit
// by a power of the metre, and the remaining kinds keep it. A blank input unit stays blank for a
// derivative, as there is nothing to divide.
QString WavenumberFilterOutputUnit(WavenumberFilterKind kind, double derivativeOrder, const QString& inputUnit)
{
    if (kind == WavenumberFilterKind::PseudoGravity)
        return QStringLiteral("mGal");
    const bool derivative = kind == WavenumberFilterKind::HorizontalDerivative ||
                            kind == WavenumberFilterKind::VerticalDerivative;
    if (!derivative || inputUnit.trimmed().isEmpty())
        return inputUnit;
    // The horizontal derivative is first order here, so derivativeOrder is ignored for it. An
    // input in nT gives nT/m at order 1, while another order takes the form with a power.
    const double order = kind == WavenumberFilterKind::HorizontalDerivative ? 1.0 : derivativeOrder;
    if (order == 1.0)
        return inputUnit + QStringLiteral("/m");
    return inputUnit + QStringLiteral("/m^") + WnjNumber(order);
}

// Turns a check result into the text shown to the user. No problem gives an empty string.
QString WavenumberFilterProblemText(WavenumberFilterProblem problem)
{
    using P = WavenumberFilterProblem;
    switch (problem) {
    case P::None:
        return QString();
    case P::BadWavelength:
        return Lang("The wavelengths must be numbers above 0, the long one longer than the short one.",
                    "波长必须是大于0的数，长波长须大于短波长。");
    case P::BadRolloff:
        return Lang("The roll-off must be a number from 0 to 1.", "过渡带宽度必须是0到1之间的数。");
    case P::BadOrder:
        return Lang("The Butterworth order must be a whole number from 1 to 16.", "巴特沃斯阶数必须是1到16之间的整数。");
    case P::BadHeight:
        return Lang("The continuation height must be a number.", "延拓高度必须是数。");
    case P::BadDerivativeOrder:
        return Lang("The derivative order must be above 0 and at most 4.", "导数阶数必须大于0且不超过4。");
    case P::BadAngle:
        return Lang("The inclination must lie from -90° to 90°; the angles must be numbers.",
                    "磁倾角必须在-90°到90°之间；各角度必须是数。");
    case P::FieldAlongStrike:
        return Lang("The field is horizontal and along the strike: a 2-D source has no anomaly to transform.",
                    "地磁场水平且沿走向：二度体无异常可转换。");
    case P::BadPseudoGravity:
        return Lang("The density/susceptibility ratio and the field intensity must be numbers above 0.",
                    "密度/磁化率之比和地磁场强度必须是大于0的数。");
    }
    return QString();
}

// Computes the reference field at one point, the mean position of the line, and on one date. The
// three results are written together at the very end, so on failure the caller's values are
// unchanged. The error pointer may be null.
bool ReferenceFieldOfLine(ZrDataBase& db, CDlgGridView* view, int line, double& inclination, double& declination,
                          double& intensity, QString* error)
{
    // Returns false after storing the reason, so that each refusal below is a single statement.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The position columns, date and height are those proposed for the reference field function,
    // so both functions work from the same settings.
    const ProcessingFunction* rf = ProcessingRegistry::FindFunction("MagneticChannelIGRFDialog");
    ZrLine* l = db.GetLine(line);
    if (!rf || !l)
        return fail(Lang("There is no line to take the field at.", "没有可取地磁场的测线。"));
    const ReferenceFieldParams rp = ProposedReferenceFieldParams(db, *rf);
    const int xc = db.GetChannelIndex(rp.xColumn), yc = db.GetChannelIndex(rp.yColumn);
    const QString system = ReferenceFieldSystem(db, view, rp.xColumn, rp.yColumn);
    // Must come before the channels are read, because a column that was not found has a negative
    // index.
    if (xc < 0 || yc < 0 || system.isEmpty())
        return fail(Lang("The positions have no coordinate system, so the reference field cannot be computed; type "
                         "the inclination and declination, or set the system in Coordinate System Settings.",
                         "位置没有坐标系，无法计算参考场；请输入磁倾角和磁偏角，或在“坐标系设置”中设置坐标系。"));
    const std::vector<double> x = l->GetChannel(xc)->GetChannelValues();
    const std::vector<double> y = l->GetChannel(yc)->GetChannelValues();
    double sx = 0, sy = 0;
    std::size_t n = 0;
    // A sample counts only if both coordinates are valid, and the loop ends with the shorter
    // column. For x = 10, null, 30 and y = 1, 2, 3 the sums are 40 and 4 with n = 2, so the mean
    // position is 20, 2.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (!IsNullValue(x[i]) && !IsNullValue(y[i])) {
            sx += x[i];
            sy += y[i];
            ++n;
        }
    if (n == 0)
        return fail(Lang("The line has no positions.", "测线没有位置。"));
    // Despite their names these hold the mean x and y in the line's own system until ExecTransform
    // replaces them in place.
    double lon = sx / double(n), lat = sy / double(n);
    ZrTransform transform;
    if (!transform.SetProjSingle(system, 0) || !transform.ExecTransform(lon, lat))
        return fail(Lang("The line's position cannot be turned into longitude and latitude.",
                         "测线位置无法换算为经纬度。"));
    // The first valid value of the date column stands for the whole line. The null start value
    // tells the code below that no such value was found.
    double date = kNullValue;
    const int dc = rp.dateColumn.isEmpty() ? -1 : db.GetChannelIndex(rp.dateColumn);
    if (dc >= 0)
        for (double v : l->GetChannel(dc)->GetChannelValues())
            if (!IsNullValue(v)) {
                date = v;
                break;
            }
    // The typed year, month and day are used only if the column gave no date; they are then packed
    // into the same form, so one conversion serves both cases.
    if (IsNullValue(date) && !ProcessTools::SetYYMMDD(rp.year, rp.month, rp.day, date))
        return fail(Lang("The survey date is not a calendar day.", "测量日期不是有效日期。"));
    double year = 0;
    if (!DecimalYear(date, 0.0, year))
        return fail(Lang("The survey date is not a calendar day.", "测量日期不是有效日期。"));
    zr::geomag::LoadedFieldModel loaded;
    QString why;
    if (!zr::geomag::LoadFieldModel(ReferenceFieldProgramFolder(), ReferenceFieldUserFolder(), loaded, &why,
                                    zr::IsEnglish()))
        return fail(why);
    // The year is tested before the coefficients are requested, so a date beyond the model ends in
    // a message and not in a field value.
    if (!loaded.model.Covers(year))
        return fail(zr::geomag::FieldDateRefusal(loaded, year, ReferenceFieldUserFolder(), zr::IsEnglish()));
    std::vector<double> coefficients(zr::geomag::kFieldCoefficientCount);
    loaded.model.CoefficientsAt(year, coefficients);
    // The height is divided by 1000, metres to kilometres: 1500 is passed as 1.5.
    const zr::geomag::FieldVector v = zr::geomag::SynthesizeField(coefficients, lon, lat, rp.height / 1000.0);
    inclination = v.i;
    declination = v.d;
    intensity = v.f;
    return true;
}

// Builds the proposal in layers, each overriding the one before: the row's defaults, the reference
// field where the filter needs it, then the remembered settings. The input column and the output
// name come last, because the name depends on everything above.
WavenumberFilterDialogParams ProposedWavenumberFilterParams(ZrDataBase& db, const ProcessingFunction& function)
{
    const QString name = QString::fromUtf8(function.name);
    WavenumberFilterDialogParams p = DefaultWavenumberFilterParams(name);
    {
        // Only these four kinds depend on the direction of the field, so the others skip loading
        // the field model.
        const WavenumberFilterKind k = p.filter.kind;
        if (k == WavenumberFilterKind::ReductionToPole || k == WavenumberFilterKind::PseudoGravity ||
            k == WavenumberFilterKind::HorizontalComponent || k == WavenumberFilterKind::VerticalComponent) {
            double inc = 0, dec = 0, f = 0;
            // No error text is asked for: if the field cannot be computed, the default inclination
            // of 60 and declination of 0 remain as the proposal.
            if (ReferenceFieldOfLine(db, nullptr, db.GetIndex(), inc, dec, f)) {
                p.filter.inclination = inc;
                p.filter.declination = dec;
                p.filter.fieldIntensity = f;
            }
        }
    }
    const zrtool::ZrToolSettings s(&db, kWnjFamily, name);
    WavenumberFilterParams& f = p.filter;
    // A stored number replaces the value only if it parses, is finite and lies within the limits.
    // A stored roll-off of 1.5, for example, is ignored and the band-pass keeps its 0.2.
    const auto readDouble = [&](const char* key, double lo, double hi, double& value) {
        double v = 0;
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v) && v >= lo && v <= hi)
            value = v;
    };
    const auto readInt = [&](const char* key, int lo, int hi, int& value) {
        int v = 0;
        if (ParseInt(s.Read(QString::fromUtf8(key)), v) && v >= lo && v <= hi)
            value = v;
    };
    // Flags are stored as 0 or 1; other numbers leave the value as it is.
    const auto readBool = [&](const char* key, bool& value) {
        int v = 0;
        if (ParseInt(s.Read(QString::fromUtf8(key)), v) && (v == 0 || v == 1))
            value = v == 1;
    };
    constexpr double kHuge = 1e12;
    readInt("Scope", zrtool::kCurrentLine, zrtool::kAllLines, p.scope);
    if (WavenumberFilterChoosesPass(name)) {
        // The stored pass starts from the row's default kind, so with nothing remembered the
        // artifact preset stays a low-pass and the other row a high-pass.
        int low = f.kind == WavenumberFilterKind::LowPass ? 1 : 0;
        readInt("Pass", 0, 1, low);
        f.kind = low == 1 ? WavenumberFilterKind::LowPass : WavenumberFilterKind::HighPass;
    }
    readInt("GapSamples", 0, 1000000, p.gapSamples);
    readDouble("Spacing", 1e-9, kHuge, p.spacing);
    readDouble("Cutoff", 1e-9, kHuge, f.cutoffWavelength);
    readDouble("LongWavelength", 1e-9, kHuge, f.longWavelength);
    readDouble("ShortWavelength", 1e-9, kHuge, f.shortWavelength);
    readDouble("Rolloff", 0, 1, f.rolloff);
    // The range starts at 1, so an order of 0, as saved by the high/low-pass rows, is not taken
    // over.
    readInt("Order", 1, 16, f.butterworthOrder);
    readDouble("Height", -kHuge, kHuge, f.height);
    readBool("AutoCutoff", p.automaticDownwardCutoff);
    readDouble("DownwardCutoff", 0, kHuge, f.downwardCutoffWavelength);
    readDouble("DerivativeOrder", 1e-9, 4, f.derivativeOrder);
    readDouble("Inclination", -90, 90, f.inclination);
    readDouble("Declination", -360, 360, f.declination);
    readBool("StrikeAcross", p.strikeAcrossLine);
    readDouble("Strike", -360, 360, f.strike);
    readDouble("Ratio", 1e-9, kHuge, f.densityPerSusceptibility);
    readDouble("Field", 1e-9, kHuge, f.fieldIntensity);

    const QString input = s.Read(QStringLiteral("Input")).trimmed();
    // The remembered column may have been deleted or changed its type since, so it is accepted
    // only if it still exists and is numeric. Otherwise the first data column is proposed.
    const int c = input.isEmpty() ? -1 : db.GetChannelIndex(input);
    const bool remembered = c >= 0 && IsNumericColumn(db, c);
    p.input = remembered ? input : FirstDataColumn(db);
    p.output = WavenumberFilterOutputName(p);
    // A remembered output name belongs to the remembered input. With another input it would name
    // the wrong data, so the derived name is kept.
    if (remembered) {
        QString unused;
        ApplyRememberedOutputs(s, p.output, unused);
    }
    return p;
}

// Writes the full parameter set whatever the filter kind. The keys must match those read in
// ProposedWavenumberFilterParams, since a key that differs would silently fall back to the
// default.
void RememberWavenumberFilterParams(ZrDataBase& db, const ProcessingFunction& function,
                                    const WavenumberFilterDialogParams& p)
{
    zrtool::ZrToolSettings s(&db, kWnjFamily, QString::fromUtf8(function.name));
    const WavenumberFilterParams& f = p.filter;
    const auto number = [&](const char* key, double v) { s.Write(QString::fromUtf8(key), FormatShortest(v)); };
    s.Write(QStringLiteral("Input"), p.input);
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Pass"), f.kind == WavenumberFilterKind::LowPass ? 1 : 0);
    s.WriteIndex(QStringLiteral("GapSamples"), p.gapSamples);
    number("Spacing", p.spacing);
    number("Cutoff", f.cutoffWavelength);
    number("LongWavelength", f.longWavelength);
    number("ShortWavelength", f.shortWavelength);
    number("Rolloff", f.rolloff);
    s.WriteIndex(QStringLiteral("Order"), f.butterworthOrder);
    number("Height", f.height);
    s.WriteIndex(QStringLiteral("AutoCutoff"), p.automaticDownwardCutoff ? 1 : 0);
    number("DownwardCutoff", f.downwardCutoffWavelength);
    number("DerivativeOrder", f.derivativeOrder);
    number("Inclination", f.inclination);
    number("Declination", f.declination);
    s.WriteIndex(QStringLiteral("StrikeAcross"), p.strikeAcrossLine ? 1 : 0);
    number("Strike", f.strike);
    number("Ratio", f.densityPerSusceptibility);
    number("Field", f.fieldIntensity);
    s.Save();
}

// Checks the parameters and packs them into a job. A refusal returns the job without a kernel and
// puts the reason in error, so callers must test the kernel before running it.
LineJob MakeWavenumberFilterJob(ZrDataBase& db, const WavenumberFilterDialogParams& params, std::vector<int> lines,
                                const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    const WavenumberFilterDialogParams p = params;
    const WavenumberFilterKind kind = p.filter.kind;
    // A negative height means downward continuation, the one case in which the automatic cutoff
    // applies.
    const bool downward = kind == WavenumberFilterKind::Continuation && p.filter.height < 0;
    const bool automaticCutoff = downward && p.automaticDownwardCutoff;
    const bool twoD = kind == WavenumberFilterKind::ReductionToPole || kind == WavenumberFilterKind::PseudoGravity ||
                      kind == WavenumberFilterKind::HorizontalComponent ||
                      kind == WavenumberFilterKind::VerticalComponent;

    // The parameters as they will run (the per-line values stand in for the check).
    WavenumberFilterParams checked = p.filter;
    if (automaticCutoff)
        checked.downwardCutoffWavelength = 1.0;
    if (twoD && p.strikeAcrossLine) {
        // Across the line: the field's direction in the profile's plane is
        // what matters; checked on a profile to the north, which gives the
        // same amplitude as any direction for a field along the strike.
        checked.profileAzimuth = 0;
        checked.strike = 90;
    }
    const WavenumberFilterProblem problem = CheckWavenumberFilterParams(checked);
    // Whether the field lies along the strike depends on the true direction of each line. This one
    // problem is therefore let through here and decided line by line in the kernel.
    const bool strikeDependent = twoD && p.strikeAcrossLine && problem == WavenumberFilterProblem::FieldAlongStrike;
    if (problem != WavenumberFilterProblem::None && !strikeDependent) {
        if (error)
            *error = WavenumberFilterProblemText(problem);
        return job;
    }
    // The negated comparison refuses NaN as well as zero and negative values; infinity needs the
    // separate test.
    if (!(p.spacing > 0) || !std::isfinite(p.spacing) || p.gapSamples < 0) {
        if (error)
            *error = Lang("The sample spacing must be a number above 0 and the gap a count not below 0.",
                          "点距必须是大于0的数，空白点数不能小于0。");
        return job;
    }

    // The order of the inputs is what the kernel indexes by: column 0 is the data, columns 1 and 2
    // are X and Y if the database has both.
    job.inputs.push_back({p.input.trimmed(), false});
    ChannelHead head;
    const int inputColumn = db.GetChannelIndex(p.input.trimmed());
    const QString inputUnit = inputColumn >= 0 && db.GetChannelHead(inputColumn, head) ? head.unit : QString();
    const QString unit = WavenumberFilterOutputUnit(kind, p.filter.derivativeOrder, inputUnit);
    // The unit is passed on only if the filter changes it; otherwise the field is left empty.
    job.outputs.push_back({p.output.trimmed(), 0, unit == inputUnit ? QString() : unit});

    const int xIndex = db.GetXIndex();
    const int yIndex = db.GetYIndex();
    const bool hasXY = xIndex >= 0 && yIndex >= 0;
    const bool geographic = hasXY && IsGeographicDatabase(db);
    if (hasXY) {
        job.inputs.push_back({db.GetChannelName(xIndex), false});
        job.inputs.push_back({db.GetChannelName(yIndex), false});
    }
    WavenumberFrameOptions options;
    options.gapSamples = p.gapSamples;
    options.defaultSpacing = p.spacing;
    const bool acrossLine = p.strikeAcrossLine;
    // The kernel works on its arguments alone (the frame's scratch is per
    // thread), so lines run side by side.
    job.parallelLines = true;
    // Everything is captured by value, so the kernel does not depend on the caller's parameters
    // still existing when the job runs.
    job.kernel = [p, options, hasXY, geographic, automaticCutoff, twoD, acrossLine](const LineInputs& in,
                                                                                     LineOutputs& out) {
        // A line without data counts as done and does not stop the job.
        if (in.columns[0].empty())
            return true;
        // Each line gets its own copy, as the azimuth, strike and cutoff below differ from line to
        // line.
        WavenumberFilterParams f = p.filter;
        std::vector<double> distance;
        double spacing = p.spacing;
        if (hasXY) {
            distance = DistanceAlongLine(in.columns[1], in.columns[2], geographic);
            spacing = WnjMeanSpacing(distance);
            // A line that does not move has no distance: its samples are
            // taken as evenly spaced.
            if (!(spacing > 0)) {
                distance.clear();
                spacing = p.spacing;
            }
            if (twoD) {
                // The azimuth is measured for the line itself. A strike across the line follows
                // from it: an azimuth of 30 gives a strike of 120. A typed strike is left as it
                // is.
                f.profileAzimuth = WnjLineAzimuth(in.columns[1], in.columns[2], geographic);
                if (acrossLine)
                    f.strike = f.profileAzimuth + 90.0;
            }
        } else if (twoD && acrossLine) {
            // Without positions no direction is known. A profile to the north with a strike of 90
            // keeps the two at right angles, as the option asks.
            f.profileAzimuth = 0;
            f.strike = 90;
        }
        if (automaticCutoff)
            f.downwardCutoffWavelength = DefaultDownwardCutoff(spacing, -f.height);
        // The check is repeated with the line's own values. This is where a field along the
        // strike, let through when the job was made, is refused with the line's name.
        const WavenumberFilterProblem problem = CheckWavenumberFilterParams(f);
        if (problem != WavenumberFilterProblem::None) {
            out.error = Lang("Line %1: %2", "测线 %1：%2").arg(in.lineName, WavenumberFilterProblemText(problem));
            return false;
        }
        if (FilterProfileWavenumber(distance, in.columns[0], f, options, out.columns[0]))
            return true;
        out.error = Lang("Line %1: the distance along the line goes back between samples; the filter needs the "
                         "samples in order along the line.",
                         "测线 %1：沿测线的距离在相邻点间倒退；滤波需要沿测线顺序排列的点。")
                        .arg(in.lineName);
        return false;
    };
    return job;
}

// Stores an answer that is used in place of the dialog from the next run on.
void SetWavenumberFilterAnswer(WavenumberFilterAnswer answer)
{
    WnjAnswer() = std::move(answer);
}

// Carries one menu call from the proposal to the written column. It returns 0 only if the line job
// was done, and -1 for an unknown function, a declined question, refused parameters or an
// unfinished job.
int RunWavenumberFilter(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    ZrDataBase& db = *call.db;
    const QString name = QString::fromUtf8(call.function->name);
    WavenumberFilterKind kind;
    if (!WavenumberFilterKindOf(name, kind))
        return -1;
    WavenumberFilterDialogParams params = ProposedWavenumberFilterParams(db, *call.function);
    if (WnjAnswer()) {
        const WavenumberFilterDialogParams proposed = params;
        if (!WnjAnswer()(params))
            return -1;
        // An answer may switch the kind only on a row that offers a choice, and only between
        // high-pass and low-pass. Any other change is undone before the output name is derived
        // from the kind.
        if (!WavenumberFilterChoosesPass(name) || (params.filter.kind != WavenumberFilterKind::HighPass &&
                                                   params.filter.kind != WavenumberFilterKind::LowPass))
            params.filter.kind = proposed.filter.kind;
        // Only a name the answer left alone is derived again. If the answer raises a height from
        // 100 to 200 and keeps the proposed name, the new name carries 200.
        if (params.output == WavenumberFilterOutputName(proposed))
            params.output = WavenumberFilterOutputName(params);
    } else {
        CDlgWavenumberFilter dialog(call.db, name, params, call.view);
        if (!RunProcessingDialog(dialog, call))
            return -1;
        params = dialog.Params();
    }
    // The row's filter; a high/low-pass row either pass (ideal or cosine).
    if (WavenumberFilterChoosesPass(name)) {
        // Applies to the dialog's result as well as to an answer: whatever is not a low-pass runs
        // as a high-pass.
        if (params.filter.kind != WavenumberFilterKind::LowPass)
            params.filter.kind = WavenumberFilterKind::HighPass;
        // Order 0 switches the Butterworth shape off, so these rows use the roll-off.
        params.filter.butterworthOrder = 0;
    } else {
        // The table has the last word on the kind of the other rows, so a row cannot run a filter
        // it does not stand for.
        params.filter.kind = kind;
    }
    const QString caption = call.caption.isEmpty() ? WavenumberFilterTitle(name) : call.caption;
    QString error;
    LineJob job = MakeWavenumberFilterJob(db, params, zrtool::LinesOfScope(db, params.scope), caption, &error);
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    // Comes after the job so that only parameters which ran to the end are proposed next time.
    RememberWavenumberFilterParams(db, *call.function, params);
    return 0;
}

} // namespace zr::proc
