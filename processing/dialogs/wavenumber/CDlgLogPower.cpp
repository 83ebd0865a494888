/*
 * Computes the radially simple log power spectrum of survey lines, fits straight segments to it
 * for source depths, and can split a column into a deep and a shallow part with a filter built
 * from two of those fits. A SpectrumParams carries the choices through all steps, its matched flag
 * selecting between the two tools: proposal, dialog, then ComputeLinesSpectrum filling an
 * accumulator. That accumulator feeds either MakeSpectrumReport or MatchedModelOf, whose model
 * goes into MakeMatchedFilterJob. Segment limits stay in rad/km in the parameters, the dialog and
 * the settings, and are turned into rad/m where the fitting functions are called.
 */
#include "processing/dialogs/wavenumber/CDlgLogPower.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/ProcessingColumns.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Settings family under which both tools store their entries; the function name then keeps the two
// sets apart.
const QString kSpdFamily = QStringLiteral("Processing");
// Shared by the spin box range and the check on the remembered gap, so a stored value outside what
// the dialog can show is ignored.
constexpr int kSpdMaxGap = 1000;
// Radians per kilometre to radians per metre.
constexpr double kSpdPerKm = 1e-3;

// Reads one column of a line as exactly one value per point, so that X, Y and data vectors of the
// same line can be matched index by index. A missing line or a negative column index gives an
// empty vector; a missing channel gives a full vector of nulls.
std::vector<double> SpdRead(ZrDataBase& db, int line, int column)
{
    ZrLine* l = db.GetLine(line);
    if (!l || column < 0)
        return {};
    // The clamp comes before the cast: a negative count turned into std::size_t would ask resize
    // for an enormous vector.
    const std::size_t points = std::size_t(std::max(0, l->GetPointCount()));
    ZrChannel* channel = l->GetChannel(column);
    std::vector<double> out = channel ? channel->GetChannelValues() : std::vector<double>{};
    // Pads a short channel with nulls and cuts a long one, which keeps the equal lengths the
    // distance and spectrum code is given.
    out.resize(points, kNullValue);
    return out;
}

// Two significant digits: a proposal the user reads at a glance.
double SpdRound(double v)
{
    // Written as a negated test so that NaN is caught along with zero and negative values, before
    // log10 sees them.
    if (!(v > 0))
        return 0;
    // Dividing by an exact power of ten gives the double the decimal text
    // reads back as.
    const double e = std::floor(std::log10(v)) - 1;
    // For v = 0.3142, log10 is about -0.5, its floor -1 and e = -2: the value is multiplied by
    // 100, rounded to 31 and divided by 100, giving 0.31.
    if (e < 0) {
        const double inverse = std::pow(10.0, -e);
        return std::round(v * inverse) / inverse;
    }
    // For v = 314.16, e = 1 and the scale is 10: 31.416 rounds to 31 and gives 310.
    const double scale = std::pow(10.0, e);
    return std::round(v / scale) * scale;
}

// The mean spacing of a line's valid positions (0 when it has none).
double SpdMeanSpacing(ZrDataBase& db, int line, bool geographic)
{
    const std::vector<double> d =
        DistanceAlongLine(SpdRead(db, line, db.GetXIndex()), SpdRead(db, line, db.GetYIndex()), geographic);
    // Both start at d.size(), which stands for "no valid position yet"; first keeps the first
    // valid index found and last moves on with each further one.
    std::size_t first = d.size(), last = d.size();
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (IsNullValue(d[i]))
            continue;
        if (first == d.size())
            first = i;
        last = i;
    }
    // The first test catches lines with no valid position or a single one, where the division
    // below would be by zero; the second catches points that do not advance.
    if (first >= last || !(d[last] > d[first]))
        return 0;
    // Divides by index steps, not by the number of valid points, so nulls in between still count
    // as samples. Distances null, 0, null, 20 give first = 1, last = 3 and a spacing of 20 / 2 =
    // 10.
    return (d[last] - d[first]) / double(last - first);
}

// Common format of the segment limits in report notes and error messages, so both show a limit in
// the same way.
QString SpdNumber(double v)
{
    return FormatTrimmed(v, 6);
}

// Wording for messages: in matched mode segment 0 is the deep one and the other the shallow one,
// the order MatchedModelOf relies on; otherwise segments are numbered from 1.
QString SpdSegmentName(const SpectrumParams& p, int s)
{
    if (p.matched)
        return s == 0 ? Lang("deep segment", "深部线段") : Lang("shallow segment", "浅部线段");
    return Lang("segment %1", "线段 %1").arg(s + 1);
}

// A segment counts as used when its end lies above its start. A pair left at 0 and 0 is therefore
// unused, and no separate flag is kept.
bool SpdUsed(const SpectrumParams& p, int s)
{
    return p.kMax[std::size_t(s)] > p.kMin[std::size_t(s)];
}

} // namespace

// Builds the proposed column names, for example "Mag_MFReg" and "Mag_MFRes" for the input "Mag".
// The result is empty in spectrum mode or without an input. The dialog compares its output names
// with these to tell a proposal from a name typed by the user, so a changed suffix also changes
// that test.
QString SpectrumOutputName(const SpectrumParams& p, bool second)
{
    if (!p.matched || p.input.trimmed().isEmpty())
        return QString();
    return p.input.trimmed() + (second ? QStringLiteral("_MFRes") : QStringLiteral("_MFReg"));
}

// Fills the parameters in layers: defaults first, then segments derived from the first line's
// spacing, then whatever remembered entries pass their checks. A remembered entry that fails
// leaves the earlier value in place.
SpectrumParams ProposedSpectrumParams(ZrDataBase& db, const ProcessingFunction& function)
{
    SpectrumParams p;
    // The mode is decided by this exact registry name, which also keys the stored settings. It has
    // to match the registered name to the letter, or the matched tool would open as the plain
    // spectrum.
    p.matched = QString::fromUtf8(function.name) == QStringLiteral("WinnerFiltingDlg");
    p.scope = zrtool::kAllLines;
    const zrtool::ZrToolSettings s(&db, kSpdFamily, QString::fromUtf8(function.name));
    int v = 0;
    if (ParseInt(s.Read(QStringLiteral("Scope")), v) && v >= zrtool::kCurrentLine && v <= zrtool::kAllLines)
        p.scope = v;
    if (ParseInt(s.Read(QStringLiteral("Gap")), v) && v >= 0 && v <= kSpdMaxGap)
        p.gap = v;

    // Segments spread over the first line's wavenumbers: the lowest tenth of
    // the band, then the next 30 %.
    double nyquist = 0;
    // Without X and Y columns or lines there is no spacing to work from; nyquist then stays 0 and
    // no segments are derived.
    if (db.GetXIndex() >= 0 && db.GetYIndex() >= 0 && db.GetLineCount() > 0) {
        const double spacing = SpdMeanSpacing(db, 0, IsGeographicDatabase(db));
        if (spacing > 0)
            nyquist = std::numbers::pi / spacing / kSpdPerKm;
    }
    // A spacing of 10 m gives pi / 10 = 0.314 rad/m, or 314 rad/km. The segments become 3.1 to 31
    // and 31 to 130 after rounding, the second starting where the first ends.
    if (nyquist > 0) {
        p.kMin[0] = SpdRound(0.01 * nyquist);
        p.kMax[0] = SpdRound(0.1 * nyquist);
        p.kMin[1] = p.kMax[0];
        p.kMax[1] = SpdRound(0.4 * nyquist);
    }
    // Remembered segments are taken all together or not at all: they are gathered in separate
    // arrays, so one bad pair cannot leave a mixture of stored and derived limits.
    bool remembered = true;
    std::array<double, kSpectrumSegments> from{}, to{};
    for (int k = 0; k < kSpectrumSegments; ++k) {
        double a = 0, b = 0;
        const QString key = QString::number(k + 1);
        const QString ta = s.Read(QStringLiteral("From") + key), tb = s.Read(QStringLiteral("To") + key);
        // A blank pair after the first means an unused segment and stays at 0 and 0. The first
        // pair has no such exemption: it must parse, or the derived segments are kept.
        if (ta.isEmpty() && tb.isEmpty() && k > 0)
            continue;
        if (!ParseDouble(ta, a) || !ParseDouble(tb, b) || !std::isfinite(a) || !std::isfinite(b) || a < 0 || b < 0) {
            remembered = false;
            break;
        }
        from[std::size_t(k)] = a;
        to[std::size_t(k)] = b;
    }
    if (remembered) {
        p.kMin = from;
        p.kMax = to;
    }

    const QString input = s.Read(QStringLiteral("Input")).trimmed();
    // The remembered column may have been deleted or changed its type since, so it is looked up
    // again before it is proposed.
    const bool rememberedInput = !input.isEmpty() && IsNumericColumn(db, db.GetChannelIndex(input));
    p.input = rememberedInput ? input : FirstDataColumn(db);
    p.output = SpectrumOutputName(p);
    p.output2 = SpectrumOutputName(p, true);
    // Remembered output names belong to the remembered input. When the input fell back to the
    // first data column they are not applied, and the names derived from that column stand.
    if (rememberedInput && p.matched)
        ApplyRememberedOutputs(s, p.output, p.output2);
    return p;
}

// Stores the entries under the keys ProposedSpectrumParams reads back; a key changed in one place
// must change in the other.
void RememberSpectrumParams(ZrDataBase& db, const ProcessingFunction& function, const SpectrumParams& p)
{
    zrtool::ZrToolSettings s(&db, kSpdFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Input"), p.input);
    for (int k = 0; k < kSpectrumSegments; ++k) {
        const QString key = QString::number(k + 1);
        // Unused segments are written as empty text rather than skipped, which overwrites limits
        // left from an earlier run.
        const bool used = SpdUsed(p, k);
        s.Write(QStringLiteral("From") + key, used ? FormatShortest(p.kMin[std::size_t(k)]) : QString());
        s.Write(QStringLiteral("To") + key, used ? FormatShortest(p.kMax[std::size_t(k)]) : QString());
    }
    s.WriteIndex(QStringLiteral("Gap"), p.gap);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    if (p.matched) {
        s.Write(QStringLiteral("Output"), p.output);
        s.Write(QStringLiteral("Output2"), p.output2);
    }
    s.Save();
}

// Adds the lines one after the other to the accumulator. False with a text in error is a failure;
// false with error cleared means that step asked to stop. In both cases the accumulator may
// already hold earlier lines, so its contents are not a finished result unless true is returned.
bool ComputeLinesSpectrum(ZrDataBase& db, const SpectrumParams& p, const std::vector<int>& lines,
                          PowerSpectrumAccumulator& spectrum, QString* error,
                          const std::function<bool(long long, long long)>& step)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const int x = db.GetXIndex(), y = db.GetYIndex();
    if (x < 0 || y < 0)
        return fail(Lang("The spectrum needs the database's X and Y columns: wavenumbers are counted along the line.",
                         "频谱需要数据库的X、Y列：波数沿测线计算。"));
    const int input = db.GetChannelIndex(p.input.trimmed());
    if (!IsNumericColumn(db, input))
        return fail(p.input.trimmed().isEmpty()
                        ? Lang("Please choose the input column.", "请选择输入列。")
                        : Lang("There is no numeric column \"%1\" in this database.", "数据库中没有数值列“%1”。")
                              .arg(p.input.trimmed()));
    const bool geographic = IsGeographicDatabase(db);
    WavenumberFrameOptions options;
    options.gapSamples = p.gap;
    // The message at the end of this function quotes this 8; the two must be changed together.
    options.minimumSamples = 8;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Called before each line with the number already done: three lines give (0, 3), (1, 3)
        // and (2, 3), so the full count is not reported here.
        if (step && !step((long long)k, (long long)lines.size())) {
            if (error)
                error->clear();
            return false;
        }
        const int line = lines[k];
        const std::vector<double> d = DistanceAlongLine(SpdRead(db, line, x), SpdRead(db, line, y), geographic);
        const std::vector<double> values = SpdRead(db, line, input);
        // One line that doubles back ends the whole computation instead of being left out, and the
        // user is told which line it is.
        if (!spectrum.AddLine(d, values, options)) {
            ZrLine* l = db.GetLine(line);
            return fail(Lang("Line %1 goes back along itself: its distance decreases, so it has no spectrum.",
                             "测线 %1 有折返：沿线距离减小，无法计算频谱。")
                            .arg(l ? l->GetLineFullName() : QString::number(line)));
        }
    }
    // Two points are the least a straight line can be fitted to, so a shorter spectrum is refused
    // even when runs were found.
    if (spectrum.Runs() == 0 || spectrum.Spectrum().size() < 2)
        return fail(Lang("No line has a run of at least 8 valid readings with positions.",
                         "没有测线含有至少8个带坐标的连续有效读数。"));
    return true;
}

// Turns the accumulated spectrum into notes and a table. Points and fits are in rad/m, as the
// accumulator and the fit deliver them, and are shown in rad/km except for the slope, whose note
// names its unit.
QcReport MakeSpectrumReport(const QString& title, const SpectrumParams& p, int lines,
                            const PowerSpectrumAccumulator& acc)
{
    QcReport report;
    report.title = title;
    report.notes << Lang("Input %1: %2 lines, %3 runs of valid readings; bins of %4 rad/km.",
                         "输入 %1：%2 条测线，%3 段有效读数；分组宽度 %4 弧度/千米。")
                        .arg(p.input.trimmed(), QString::number(lines), QString::number(acc.Runs()),
                             FormatTrimmed(acc.BinWidth() / kSpdPerKm, 4));
    const auto points = acc.Spectrum();
    // fits and used grow together, one entry per used segment, invalid fits included. The header
    // loop walks used and the row loop walks fits, so their equal length and order keep cells
    // under the right heading.
    std::vector<SpectrumSegment> fits;
    std::vector<int> used;
    for (int s = 0; s < kSpectrumSegments; ++s) {
        if (!SpdUsed(p, s))
            continue;
        // The limits are entered in rad/km and the spectrum is in rad/m: a segment of 3.1 to 31 is
        // fitted over 0.0031 to 0.031.
        const SpectrumSegment fit =
            FitSpectrumSegment(points, p.kMin[std::size_t(s)] * kSpdPerKm, p.kMax[std::size_t(s)] * kSpdPerKm);
        fits.push_back(fit);
        used.push_back(s);
        const QString range = QStringLiteral("%1–%2").arg(SpdNumber(p.kMin[std::size_t(s)]), SpdNumber(p.kMax[std::size_t(s)]));
        if (!fit.valid)
            report.notes << Lang("Segment %1 (%2 rad/km): fewer than two spectrum points, no fit.",
                                 "线段 %1（%2 弧度/千米）：频谱点少于两个，无法拟合。")
                                .arg(QString::number(s + 1), range);
        else
            report.notes << Lang("Segment %1 (%2 rad/km, %3 points): ln P = %4 %5 %6·k (k in rad/m); depth %7 m.",
                                 "线段 %1（%2 弧度/千米，%3 个点）：ln P = %4 %5 %6·k（k 单位弧度/米）；深度 %7 米。")
                                .arg(QString::number(s + 1), range, QString::number(fit.points),
                                     FormatTrimmed(fit.intercept, 4), fit.slope < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                                     FormatTrimmed(std::abs(fit.slope), 2), FormatTrimmed(fit.depth, 1));
    }
    report.columns << QStringLiteral("k (rad/km)") << Lang("Wavelength (m)", "波长 (米)") << QStringLiteral("ln P");
    for (int s : used)
        report.columns << Lang("Fit %1", "拟合 %1").arg(s + 1);
    for (const auto& pt : points) {
        // k is in rad/m, so 2 pi / k is a wavelength in metres: k = 0.01 is shown as 10 rad/km and
        // 628 m.
        std::vector<QcCell> row{pt.k / kSpdPerKm, 2 * std::numbers::pi / pt.k, pt.lnP};
        // The fitted line is evaluated only inside its own segment; elsewhere, and for a fit that
        // failed, the cell is null, so the row keeps its full number of columns.
        for (const SpectrumSegment& fit : fits)
            row.emplace_back(fit.valid && pt.k >= fit.kMin && pt.k <= fit.kMax ? fit.intercept + fit.slope * pt.k
                                                                              : kNullValue);
        report.AddRow(std::move(row));
    }
    return report;
}

// Fits the first two segments, deep then shallow, and joins them into the filter model. Three
// things can refuse it, each with its own message: too few points, a depth that is not positive,
// and a deep segment no deeper than the shallow one. The model is to be used only after true.
bool MatchedModelOf(const SpectrumParams& p, const PowerSpectrumAccumulator& acc, MatchedFilterModel& model,
                    QString* error)
{
    const auto points = acc.Spectrum();
    SpectrumSegment fit[2];
    for (int s = 0; s < 2; ++s) {
        fit[s] = FitSpectrumSegment(points, p.kMin[std::size_t(s)] * kSpdPerKm, p.kMax[std::size_t(s)] * kSpdPerKm);
        if (!fit[s].valid) {
            if (error)
                *error = Lang("The %1 (%2–%3 rad/km) holds fewer than two points of the spectrum.",
                              "%1（%2–%3 弧度/千米）中的频谱点少于两个。")
                             .arg(SpdSegmentName(p, s), SpdNumber(p.kMin[std::size_t(s)]),
                                  SpdNumber(p.kMax[std::size_t(s)]));
            return false;
        }
        // The negated comparison refuses a zero or NaN depth as well as a negative one.
        if (!(fit[s].depth > 0)) {
            if (error)
                *error = Lang("The %1 rises with the wavenumber: it gives no depth (%2 m).",
                              "%1 随波数上升：无法给出深度（%2 米）。")
                             .arg(SpdSegmentName(p, s), FormatTrimmed(fit[s].depth, 1));
            return false;
        }
    }
    if (!MakeMatchedFilterModel(fit[0], fit[1], model)) {
        if (error)
            *error = Lang("The deep segment gives %1 m, not deeper than the shallow segment's %2 m: choose the deep "
                          "segment at lower wavenumbers.",
                          "深部线段给出 %1 米，并不比浅部线段的 %2 米深：请在更低的波数处选择深部线段。")
                         .arg(FormatTrimmed(fit[0].depth, 1), FormatTrimmed(fit[1].depth, 1));
        return false;
    }
    return true;
}

// Prepares the job that writes the two parts of the input. The X and Y columns are not checked
// here, so the database must have them; ComputeLinesSpectrum, run first to obtain the model,
// refuses one that does not.
LineJob MakeMatchedFilterJob(ZrDataBase& db, const SpectrumParams& p, const MatchedFilterModel& model,
                             std::vector<int> lines, const QString& caption)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // The order of these pushes fixes the indices the kernel uses: column 0 is the data, 1 is X
    // and 2 is Y. In the same way output 0 is the regional part and 1 the residual.
    job.inputs.push_back({p.input.trimmed(), false});
    job.inputs.push_back({db.GetChannelName(db.GetXIndex()), false});
    job.inputs.push_back({db.GetChannelName(db.GetYIndex()), false});
    job.outputs.push_back({p.output.trimmed(), 0});
    job.outputs.push_back({p.output2.trimmed(), 0});
    const bool geographic = IsGeographicDatabase(db);
    WavenumberFrameOptions options;
    options.gapSamples = p.gap;
    // The kernel holds copies of the model, options and geographic flag, because it runs after
    // this function has returned and its locals are gone. It does not touch the database itself.
    job.kernel = [model, options, geographic](const LineInputs& in, LineOutputs& out) {
        const std::vector<double> d = DistanceAlongLine(in.columns[1], in.columns[2], geographic);
        if (MatchedFilter(d, in.columns[0], model, options, out.columns[0], out.columns[1]))
            return true;
        out.error = Lang("Line %1 goes back along itself: its distance decreases, so it cannot be filtered.",
                         "测线 %1 有折返：沿线距离减小，无法滤波。")
                        .arg(in.lineName);
        return false;
    };
    return job;
}

} // namespace zr::proc

using namespace zr::proc;

namespace {

// The three segment numbers must stay consecutive, since the constructor computes kSpdIdSegment1 +
// s: 1102, 1103 and 1104. An entry inserted between them would give two rows the same id.
enum : int {
    kSpdIdInput = 1101,
    kSpdIdSegment1,
    kSpdIdSegment2,
    kSpdIdSegment3,
    kSpdIdGap,
    kSpdIdOutput,
    kSpdIdOutput2,
    kSpdIdScope,
};

// Text for one end of a segment, chosen by from_. Both ends come out empty for an unused segment,
// so the user sees blank fields rather than 0 and 0.
QString SpdEditText(double from, double to, bool from_)
{
    if (!(to > from))
        return QString();
    return zr::FormatTrimmed(from_ ? from : to, 6);
}

} // namespace

// Builds the form for either tool from the proposed parameters. Signals are connected last, so
// filling the widgets does not set off the output renaming.
CDlgLogPower::CDlgLogPower(ZrDataBase* db, const SpectrumParams& p, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_matched(p.matched)
{
    setWindowTitle(m_matched ? Lang("Matched Filtering", "匹配滤波") : Lang("Log Power Spectrum", "对数功率谱"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;

    m_input = new QComboBox(this);
    m_input->setMinimumContentsLength(20);
    zrtool::ColumnComboOptions options;
    options.numericOnly = true;
    zrtool::FillColumnCombo(m_input, m_db, options);
    // findText gives -1 for a column not in the list, which leaves the combo without a selection;
    // OnOK then asks for one.
    m_input->setCurrentIndex(m_input->findText(p.input));
    zrtool::AddFormRow(grid, row++, Lang("Input column", "输入列"), m_input, kSpdIdInput,
                       m_matched ? Lang("The numeric column split into its deep and shallow parts",
                                        "分离为深部与浅部成分的数值列")
                                 : Lang("The numeric column whose spectrum is shown", "计算频谱的数值列"),
                       this);

    // Matched mode creates two pairs of edits, so the remaining slots of m_from and m_to get no
    // widget; Params tests the pointers for that reason.
    const int segments = m_matched ? 2 : kSpectrumSegments;
    for (int s = 0; s < segments; ++s) {
        auto* w = new QWidget(this);
        auto* box = new QHBoxLayout(w);
        box->setContentsMargins(0, 0, 0, 0);
        const auto k = std::size_t(s);
        m_from[k] = new QLineEdit(SpdEditText(p.kMin[k], p.kMax[k], true), w);
        m_to[k] = new QLineEdit(SpdEditText(p.kMin[k], p.kMax[k], false), w);
        box->addWidget(m_from[k], 1);
        box->addWidget(new QLabel(QStringLiteral("–"), w));
        box->addWidget(m_to[k], 1);
        QString label, tip;
        if (m_matched && s == 0) {
            label = Lang("Deep segment (rad/km)", "深部线段（弧度/千米）");
            tip = Lang("Low wavenumbers where the deep sources' straight line dominates ln P",
                       "深部场源的直线段占主导的低波数范围");
        } else if (m_matched) {
            label = Lang("Shallow segment (rad/km)", "浅部线段（弧度/千米）");
            tip = Lang("Higher wavenumbers where the shallow sources' straight line dominates ln P",
                       "浅部场源的直线段占主导的较高波数范围");
        } else {
            label = Lang("Segment %1 (rad/km)", "线段 %1（弧度/千米）").arg(s + 1);
            tip = Lang("Wavenumbers from and to, in radians per kilometre: a straight line is fitted to ln P there "
                       "and its slope gives the depth; leave both empty to use no segment",
                       "起止波数（弧度/千米）：在此范围内对 ln P 拟合直线，由斜率得到深度；两项都留空则不用此线段");
        }
        m_from[k]->setToolTip(tip);
        m_to[k]->setToolTip(tip);
        zrtool::AddFormRow(grid, row++, label, w, kSpdIdSegment1 + s, tip, this);
    }

    m_gap = new QSpinBox(this);
    m_gap->setRange(0, kSpdMaxGap);
    m_gap->setValue(p.gap);
    zrtool::AddFormRow(grid, row++, Lang("Bridge null gaps up to (samples)", "桥接空值间隔（点数）"), m_gap, kSpdIdGap,
                       Lang("Null gaps of at most this many samples are filled by linear interpolation; longer gaps "
                            "split the line into runs",
                            "不超过此点数的空值间隔以线性插值填补；更长的间隔将测线分段"),
                       this);

    // Both edits are created in either mode and merely hidden for the spectrum, since
    // onInputChanged writes to them without asking for the mode.
    m_output = new QLineEdit(p.output, this);
    m_output2 = new QLineEdit(p.output2, this);
    if (m_matched) {
        zrtool::AddFormRow(grid, row++, Lang("Regional output", "区域场输出列"), m_output, kSpdIdOutput,
                           Lang("Column receiving the deep sources' part", "存放深部场源成分的列"), this);
        zrtool::AddFormRow(grid, row++, Lang("Residual output", "剩余场输出列"), m_output2, kSpdIdOutput2,
                           Lang("Column receiving the shallow sources' part (the input less the regional)",
                                "存放浅部场源成分的列（输入减区域场）"),
                           this);
    } else {
        m_output->hide();
        m_output2->hide();
    }
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    zrtool::AddFormRow(grid, row++, Lang("Lines", "测线"), m_scope, kSpdIdScope,
                       m_matched ? Lang("The lines whose spectrum sets the filter and which are filtered",
                                        "用于确定滤波器并被滤波的测线")
                                 : Lang("The lines whose runs are averaged into the spectrum", "平均计算频谱的测线"),
                       this);

    auto* buttons = zrtool::MakeToolButtons(
        this,
        m_matched ? Lang("Split the lines and write the output columns", "分离测线数据并写入输出列")
                  : Lang("Compute the spectrum and show it with the segments' depths", "计算频谱并显示各线段的深度"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // A name counts as automatic while it is empty or equals the proposal for the input; a
    // remembered name of the user's own is thus kept when the input changes.
    m_autoOutput = p.output.isEmpty() || p.output == SpectrumOutputName(p);
    m_autoOutput2 = p.output2.isEmpty() || p.output2 == SpectrumOutputName(p, true);
    // textEdited fires for typing but not for setText, so the renaming in onInputChanged does not
    // switch itself off.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    connect(m_output2, &QLineEdit::textEdited, this, [this] { m_autoOutput2 = false; });
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onInputChanged(); });
    adjustSize();
    setMinimumWidth(qMax(width(), 460));
}

// Renames those outputs the user has not typed over. Each has its own flag, so editing the
// regional name leaves the residual name following the input.
void CDlgLogPower::onInputChanged()
{
    const SpectrumParams p = Params();
    if (m_autoOutput)
        m_output->setText(SpectrumOutputName(p));
    if (m_autoOutput2)
        m_output2->setText(SpectrumOutputName(p, true));
}

// Reads the widgets as they stand, without the checks of OnOK, because onInputChanged also calls
// it on half-filled entries.
SpectrumParams CDlgLogPower::Params() const
{
    SpectrumParams p;
    p.matched = m_matched;
    p.input = m_input->currentText();
    for (int s = 0; s < kSpectrumSegments; ++s) {
        const auto k = std::size_t(s);
        double a = 0, b = 0;
        // Both ends must parse for a pair to be taken; a lone or unreadable end leaves the segment
        // as the defaults of SpectrumParams have it.
        if (m_from[k] && m_to[k] && zr::ParseDouble(m_from[k]->text(), a) && zr::ParseDouble(m_to[k]->text(), b)) {
            p.kMin[k] = a;
            p.kMax[k] = b;
        }
    }
    p.gap = m_gap->value();
    p.output = m_matched ? m_output->text().trimmed() : QString();
    p.output2 = m_matched ? m_output2->text().trimmed() : QString();
    // The row index itself is the scope code, so the order of the combo's entries must agree with
    // the zrtool scope constants.
    p.scope = m_scope->currentIndex();
    return p;
}

// Sends the OK button and the Enter key through the checks, so the dialog does not close on
// entries that fail.
void CDlgLogPower::accept()
{
    OnOK();
}

// Checks the fields from top to bottom and stops at the first bad one, showing a message, moving
// the focus there and leaving the dialog open. It judges the entries alone; whether the segments
// give usable depths is known only once the spectrum exists, in MatchedModelOf.
bool CDlgLogPower::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    if (m_input->currentIndex() < 0)
        return refuse(Lang("Please choose the input column.", "请选择输入列。"), m_input);
    const int segments = m_matched ? 2 : kSpectrumSegments;
    double previousFrom = -1;
    for (int s = 0; s < segments; ++s) {
        const auto k = std::size_t(s);
        const QString ta = m_from[k]->text().trimmed(), tb = m_to[k]->text().trimmed();
        const QString name = m_matched ? (s == 0 ? Lang("deep segment", "深部线段") : Lang("shallow segment", "浅部线段"))
                                       : Lang("segment %1", "线段 %1").arg(s + 1);
        // Blank pairs are allowed for the plain spectrum, where a segment is optional. The matched
        // filter needs both, so there a blank pair goes on to the checks below.
        if (!m_matched && ta.isEmpty() && tb.isEmpty())
            continue;
        double a = 0, b = 0;
        if (!zr::ParseDouble(ta, a) || !std::isfinite(a) || a < 0)
            return refuse(Lang("The start of the %1 must be a wavenumber of at least 0 rad/km.",
                               "%1的起始波数必须是不小于0的数（弧度/千米）。")
                              .arg(name),
                          m_from[k]);
        if (!zr::ParseDouble(tb, b) || !std::isfinite(b) || !(b > a))
            return refuse(Lang("The end of the %1 must be a wavenumber above its start.", "%1的终止波数必须大于起始波数。")
                              .arg(name),
                          m_to[k]);
        // Compares the starts alone, so overlapping ranges pass: 3 to 30 with 20 to 120 is
        // accepted, while 3 to 30 with 3 to 60 is refused.
        if (m_matched && s == 1 && !(a > previousFrom))
            return refuse(Lang("The shallow segment must start at a higher wavenumber than the deep segment.",
                               "浅部线段的起始波数必须高于深部线段。"),
                          m_from[k]);
        previousFrom = a;
    }
    if (m_matched) {
        if (m_output->text().trimmed().isEmpty())
            return refuse(Lang("Please enter the name of the regional output column.", "请输入区域场输出列的名称。"),
                          m_output);
        if (m_output2->text().trimmed().isEmpty())
            return refuse(Lang("Please enter the name of the residual output column.", "请输入剩余场输出列的名称。"),
                          m_output2);
        // Names differing only in case are treated as the same column, so "Mag_A" and "mag_a" are
        // refused together.
        if (m_output2->text().trimmed().compare(m_output->text().trimmed(), Qt::CaseInsensitive) == 0)
            return refuse(Lang("The two output columns must have different names.", "两个输出列的名称不能相同。"),
                          m_output2);
    }
    // Closes through done because accept is overridden to call this method; calling accept here
    // would recurse without end.
    done(QDialog::Accepted);
    return true;
}
