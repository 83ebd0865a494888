/*
 * Turns magnetotelluric soundings, held one station per row with one array element per frequency,
 * into impedances, rotated tensors, depth soundings and layered models. Conversion and rotation
 * share one routine that copies the database, reads a line's arrays whole, applies a per-sample
 * function and saves the copy. The Bostick step instead fills columns the caller has already
 * declared in the given database. The model run first reads all stations into jobs, then solves
 * those in parallel and builds a new database from the successes. A run sets `ok` as its last act,
 * so a cancel through `step` comes back without `ok` and without error text.
 */
#include "processing/dialogs/mt/MtWork.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"
#include "libs/processing/em/MtModel.h"

namespace zr::proc {

namespace {

constexpr double kMtNull = ZR_NULL_VALUE;

// A sample counts only if it is neither the database's null marker nor NaN or infinite. The marker
// is compared exactly, so it must reach this test unscaled and unconverted.
bool MtValid(double v) { return v != kMtNull && std::isfinite(v); }

// The array names written by the transforms: those the MT import gives the
// same quantities, so a converted database reads like an imported one.
const char* const kMtZReName[4] = {"ZXX Real Part", "ZXY Real Part", "ZYX Real Part", "ZYY Real Part"};
// The tensor arrays run in the order xx, xy, yx, yy, as in `zRe` and `zIm` of the settings, so the
// off-diagonal elements sit at 1 and 2.
const char* const kMtZImName[4] = {"ZXX Imaginary Part", "ZXY Imaginary Part", "ZYX Imaginary Part",
                                   "ZYY Imaginary Part"};
// Index 0 is xy and 1 is yx here, one less than the same component's index in the tensor arrays;
// hence the `c + 1` where the two are paired.
const char* const kMtResName[2] = {"XY Apparent Resistivity(ohm.m)", "YX Apparent Resistivity(ohm.m)"};
const char* const kMtPhaseName[2] = {"XY Phase(deg)", "YX Phase(deg)"};

// Resolves an array label to its member columns in element order. A blank or unknown label gives
// an empty list, which callers read as "not chosen", so optional arrays need no separate flag.
std::vector<int> MtMembers(const ZrDataBase& db, const QString& label)
{
    std::vector<int> members;
    if (!label.trimmed().isEmpty())
        db.GetArChannelIndex(label.trimmed(), members);
    return members;
}

// The values of member columns of one line: [element][row].
std::vector<std::vector<double>> MtReadArray(ZrLine& line, const std::vector<int>& members, std::size_t count)
{
    // An array with more than `count` members is cut off at `count`, and a shorter one gives fewer
    // elements. A member without a channel on this line leaves its element empty; MtAt turns all
    // such gaps into nulls.
    std::vector<std::vector<double>> out(std::min(count, members.size()));
    for (std::size_t e = 0; e < out.size(); ++e)
        if (ZrChannel* c = line.GetChannel(members[e]))
            out[e] = c->GetChannelValues();
    return out;
}

// Bounds-checked read for arrays of uneven size: an element or row beyond what was read is null,
// so short or absent arrays act like missing samples.
double MtAt(const std::vector<std::vector<double>>& a, std::size_t e, std::size_t row)
{
    return e < a.size() && row < a[e].size() ? a[e][row] : kMtNull;
}

// Each written `values[e]` must hold at least `rows` numbers, since only the raw pointer is passed
// on. Writing stops at the first refused column, leaving the columns before it already changed.
bool MtWriteArray(ZrLine& line, const std::vector<int>& members, const std::vector<std::vector<double>>& values,
                  int rows)
{
    for (std::size_t e = 0; e < members.size() && e < values.size(); ++e) {
        ZrChannel* c = line.GetChannel(members[e]);
        if (!c || !c->SetChannelData(values[e].data(), rows))
            return false;
    }
    return true;
}

// A blank or absent station text falls back to the row number counted from 1, so row 0 without a
// name becomes "1".
QString MtStationName(const std::vector<QString>& texts, std::size_t row)
{
    if (row < texts.size() && !texts[row].trimmed().isEmpty())
        return texts[row].trimmed();
    return QString::number(row + 1);
}

// Valid frequencies (ignoring nulls) must rise strictly from element to element.
bool MtFrequenciesIncrease(const std::vector<double>& f)
{
    // Starting below zero lets the first positive value pass. {1, null, 10} is accepted, while
    // {10, 1} and {1, 1} are refused. A row of nulls alone also passes, so callers must catch
    // stations without samples themselves.
    double last = -1;
    for (double v : f) {
        if (!MtValid(v))
            continue;
        if (v <= 0 || v <= last)
            return false;
        last = v;
    }
    return true;
}

// Copies `db` whole to `path` and reads the copy into `copy`.
bool MtCopyDatabase(ZrDataBase& db, const QString& path, ZrDataBase& copy, QString& error)
{
    // The copy is read only after the copying itself has succeeded. On failure the source's
    // message is preferred, then the copy's, then the general text naming the path.
    if (!db.CopyDB(path, false) || !copy.ReadFile(path)) {
        error = db.GetLastError().isEmpty() ? copy.GetLastError() : db.GetLastError();
        if (error.isEmpty())
            error = Lang("The file %1 could not be written.", "无法写入文件 %1。").arg(path);
        return false;
    }
    return true;
}

// Saves and, on failure, makes sure `r.error` is not empty, because an empty error without `ok` is
// how a cancel looks to the caller.
bool MtSave(ZrDataBase& out, const QString& path, MtOutcome& r)
{
    if (out.SaveFile())
        return true;
    r.error = out.GetLastError();
    if (r.error.isEmpty())
        r.error = Lang("The file %1 could not be written.", "无法写入文件 %1。").arg(path);
    return false;
}

// Declares `name` with `count` elements; false with the error in `r`.
bool MtDeclare(ZrDataBase& db, const QString& name, int count, std::vector<int>& members, MtOutcome& r)
{
    members.clear();
    // An array that comes back with fewer members than asked is a failure, because the writers
    // index elements up to `count`. Surplus members are accepted and trimmed from the list below,
    // so they are never written.
    if (!db.AddArrayChannel(name, count, 0, members) || members.size() < std::size_t(count)) {
        r.error = Lang("The array “%1” could not be added.", "无法添加数组“%1”。").arg(name);
        return false;
    }
    members.resize(std::size_t(count));
    return true;
}

// The frequency array sets the element count of a run; the other arrays are read against it and
// may be shorter.
std::size_t MtElementCount(const ZrDataBase& db, const QString& frequency)
{
    return MtMembers(db, frequency).size();
}

// Element-wise work on a copy: `arrays` are read per line, `outputs` declared
// with the frequency array's element count and written by `fn(row, element,
// inputs, outputs)`.
MtOutcome MtTransformCopy(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                          const std::vector<QString>& inputs, const std::vector<QString>& outputs,
                          const std::function<void(std::size_t row, std::size_t e, double f,
                                                   const std::vector<double>& in, std::vector<double>& out)>& fn,
                          const MtStep& step)
{
    // The checks on arrays run against the source before anything is written, so a wrong choice
    // creates no file. Once the copy has been made, a file exists at `path` even if a later step
    // returns early.
    MtOutcome r;
    const std::size_t m = MtElementCount(db, p.frequency);
    if (m == 0) {
        r.error = Lang("Choose the frequency array.", "请选择频率数组。");
        return r;
    }
    for (const QString& in : inputs)
        if (MtMembers(db, in).empty()) {
            r.error = Lang("The array “%1” is not in the database.", "数据库中没有数组“%1”。").arg(in);
            return r;
        }
    ZrDataBase copy;
    if (!MtCopyDatabase(db, path, copy, r.error))
        return r;
    std::vector<std::vector<int>> inMembers;
    for (const QString& in : inputs)
        inMembers.push_back(MtMembers(copy, in));
    std::vector<std::vector<int>> outMembers(outputs.size());
    for (std::size_t k = 0; k < outputs.size(); ++k)
        if (!MtDeclare(copy, outputs[k], int(m), outMembers[k], r))
            return r;
    // Declaring may have moved columns: look the inputs up again.
    const std::vector<int> freqNow = MtMembers(copy, p.frequency);
    for (std::size_t k = 0; k < inputs.size(); ++k)
        inMembers[k] = MtMembers(copy, inputs[k]);
    {
        // The bulk change spans all line writes and ends with this block, before the copy is
        // saved.
        ZrBulkChange bulk(copy);
        std::size_t done = 0;
        for (int index : lines) {
            ZrLine* line = copy.GetLine(index);
            // Progress is the share of lines already finished: four lines report 0, 0.25, 0.5 and
            // 0.75. It is reported before the empty-line test, so skipped lines advance it too and
            // can still be cancelled.
            if (step && !step(lines.empty() ? 1.0 : double(done++) / double(lines.size())))
                return r;
            if (!line || line->GetPointCount() <= 0)
                continue;
            const int rows = line->GetPointCount();
            // All inputs of the line are held in memory before any output is written. This lets an
            // output array be one of the inputs, as in the rotation, without a later sample
            // reading a changed value.
            const auto freq = MtReadArray(*line, freqNow, m);
            std::vector<std::vector<std::vector<double>>> in;
            for (const auto& members : inMembers)
                in.push_back(MtReadArray(*line, members, m));
            // Outputs are indexed [array][element][row] and begin as nulls. Every row of a worked
            // line is rewritten, so a sample `fn` declines ends as null even where the array held
            // a value before.
            std::vector<std::vector<std::vector<double>>> out(
                outputs.size(), std::vector<std::vector<double>>(m, std::vector<double>(std::size_t(rows), kMtNull)));
            std::vector<double> a(inputs.size()), b(outputs.size());
            for (std::size_t row = 0; row < std::size_t(rows); ++row)
                for (std::size_t e = 0; e < m; ++e) {
                    for (std::size_t k = 0; k < inputs.size(); ++k)
                        a[k] = MtAt(in[k], e, row);
                    // `b` is reused for all samples, so it is cleared first. `fn` may therefore
                    // return early or fill only some outputs without leaking the previous sample's
                    // results.
                    std::fill(b.begin(), b.end(), kMtNull);
                    fn(row, e, MtAt(freq, e, row), a, b);
                    for (std::size_t k = 0; k < outputs.size(); ++k)
                        out[k][e][row] = b[k];
                }
            for (std::size_t k = 0; k < outputs.size(); ++k)
                if (!MtWriteArray(*line, outMembers[k], out[k], rows)) {
                    r.error = copy.GetLastError();
                    return r;
                }
        }
    }
    if (!MtSave(copy, path, r))
        return r;
    r.ok = true;
    return r;
}

} // namespace

// Matches the menu's function key exactly, including case; any other text gives Unknown.
MtTool MtToolOf(const QString& function)
{
    if (function == QLatin1String("EMDataTrimConvertResImpDlg"))
        return MtTool::Convert;
    if (function == QLatin1String("EMDataTrimImpedancesAnalysisDlg"))
        return MtTool::Rotate;
    if (function == QLatin1String("EM1DBostickInverDlg"))
        return MtTool::Bostick;
    if (function == QLatin1String("MT1DForwInverDlg"))
        return MtTool::Model1D;
    return MtTool::Unknown;
}

// Reads a typed layer model, top layer first. The deepest layer is a half-space and has no
// thickness, so "100, 10, 1000" goes with "50 200", and a single resistivity goes with an empty
// thickness text. The output vectors may be partly filled when this returns false.
bool ParseMtModel(const QString& resistivities, const QString& thicknesses, std::vector<double>& rho,
                  std::vector<double>& thickness, QString& error)
{
    const auto parse = [](const QString& text, std::vector<double>& out) {
        out.clear();
        // Commas, semicolons and white space all separate, and the number conversion expects a
        // decimal point. "1,5" is therefore two values, 1 and 5.
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        if (parts.size() > 1000)
            return false;
        for (const QString& s : parts) {
            bool ok = false;
            const double v = s.toDouble(&ok);
            // Writing the test as `!(v > 0)` also refuses NaN, which `v <= 0` would let through.
            if (!ok || !(v > 0) || !std::isfinite(v))
                return false;
            out.push_back(v);
        }
        return true;
    };
    if (!parse(resistivities, rho) || rho.empty()) {
        error = Lang("Type the layer resistivities as positive numbers (at most 1000), top layer first.",
                     "请按从上到下的顺序输入各层电阻率（正数，最多 1000 个）。");
        return false;
    }
    if (!parse(thicknesses, thickness) || thickness.size() + 1 != rho.size()) {
        error = Lang("Type one positive thickness less than resistivities: %1 resistivities need %2 thicknesses.",
                     "厚度应为正数，且比电阻率少一个：%1 个电阻率需要 %2 个厚度。")
                    .arg(rho.size())
                    .arg(rho.size() - 1);
        return false;
    }
    return true;
}

// Collects the component pairs to convert and hands them to MtTransformCopy. A component with just
// one of its two arrays chosen is left out, and it is an error only when neither component is
// complete.
MtOutcome WriteMtConversion(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                            const MtStep& step)
{
    std::vector<QString> in, out;
    std::vector<int> comp; // 0 xy, 1 yx, per pair
    if (p.direction == 0) {
        const QString res[2] = {p.resXY, p.resYX}, ph[2] = {p.phaseXY, p.phaseYX};
        for (int c = 0; c < 2; ++c)
            if (!res[c].isEmpty() && !ph[c].isEmpty()) {
                // Inputs and outputs are appended two at a time, so a pair keeps the same
                // positions in both lists. With YX alone chosen, its resistivity and phase are
                // inputs 0 and 1, and its real and imaginary parts are outputs 0 and 1.
                in.insert(in.end(), {res[c], ph[c]});
                out.insert(out.end(), {QString::fromLatin1(kMtZReName[c + 1]), QString::fromLatin1(kMtZImName[c + 1])});
                comp.push_back(c);
            }
    } else {
        for (int c = 0; c < 2; ++c)
            if (!p.zRe[c + 1].isEmpty() && !p.zIm[c + 1].isEmpty()) {
                in.insert(in.end(), {p.zRe[c + 1], p.zIm[c + 1]});
                out.insert(out.end(), {QString::fromLatin1(kMtResName[c]), QString::fromLatin1(kMtPhaseName[c])});
                comp.push_back(c);
            }
    }
    if (in.empty()) {
        MtOutcome r;
        r.error = p.direction == 0
                      ? Lang("Choose the resistivity and phase arrays of XY, of YX, or of both.",
                             "请选择 XY、YX 或两者的电阻率和相位数组。")
                      : Lang("Choose the real and imaginary impedance arrays of XY, of YX, or of both.",
                             "请选择 XY、YX 或两者的阻抗实部和虚部数组。");
        return r;
    }
    const int direction = p.direction;
    return MtTransformCopy(
        db, p, lines, path, in, out,
        [direction](std::size_t, std::size_t, double f, const std::vector<double>& a, std::vector<double>& b) {
            // Both directions depend on the frequency, so without a positive one the sample's
            // outputs stay null.
            if (!(MtValid(f) && f > 0))
                return;
            for (std::size_t k = 0; k + 1 < a.size(); k += 2) {
                // Pairs are judged separately: a gap in XY does not cost the YX value at the same
                // frequency.
                if (!MtValid(a[k]) || !MtValid(a[k + 1]))
                    continue;
                if (direction == 0) {
                    if (!(a[k] > 0))
                        continue;
                    const std::complex<double> z = em::ImpedanceFromRhoPhase(f, a[k], a[k + 1]);
                    b[k] = z.real();
                    b[k + 1] = z.imag();
                } else {
                    double rho = 0, phase = 0;
                    em::RhoPhaseFromImpedance(f, {a[k], a[k + 1]}, rho, phase);
                    // Resistivity and phase are stored together or not at all, so a result that is
                    // not finite or not positive leaves both null.
                    if (std::isfinite(rho) && std::isfinite(phase) && rho > 0) {
                        b[k] = rho;
                        b[k + 1] = phase;
                    }
                }
            }
        },
        step);
}

// Needs all four elements, because each rotated element is a mix of the whole tensor. The input
// list is ZXX real, ZXX imaginary, ZXY real and so on, which puts element c at positions 2c and 2c
// + 1.
MtOutcome WriteMtRotation(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                          const MtStep& step)
{
    std::vector<QString> in;
    for (int c = 0; c < 4; ++c) {
        if (p.zRe[c].isEmpty() || p.zIm[c].isEmpty()) {
            MtOutcome r;
            r.error = Lang("Choose the real and imaginary arrays of all four impedance elements.",
                           "请选择全部四个阻抗元素的实部和虚部数组。");
            return r;
        }
        in.insert(in.end(), {p.zRe[c], p.zIm[c]});
    }
    if (!std::isfinite(p.angle)) {
        MtOutcome r;
        r.error = Lang("The rotation angle must be a number.", "旋转角必须是数字。");
        return r;
    }
    // The rotated tensor goes over the input arrays of the copy, and the
    // apparent resistivities and phases of its xy and yx elements are written
    // beside it (under the import's names), so the rotated soundings are
    // ready for Bostick and the 1-D model.
    std::vector<QString> out = in;
    // These follow the eight tensor parts: output 8 is the xy resistivity, 9 the xy phase, 10 the
    // yx resistivity and 11 the yx phase. The sample function below relies on this order.
    for (int c = 0; c < 2; ++c)
        out.insert(out.end(), {QString::fromLatin1(kMtResName[c]), QString::fromLatin1(kMtPhaseName[c])});
    const double angle = p.angle;
    return MtTransformCopy(
        db, p, lines, path, in, out,
        [angle](std::size_t, std::size_t, double f, const std::vector<double>& a, std::vector<double>& b) {
            std::array<std::complex<double>, 4> z;
            for (int c = 0; c < 4; ++c) {
                // One missing part makes the whole rotated tensor unknown, so all twelve outputs
                // stay null at this frequency, including tensor parts that were valid before.
                if (!MtValid(a[std::size_t(2 * c)]) || !MtValid(a[std::size_t(2 * c + 1)]))
                    return;
                z[std::size_t(c)] = {a[std::size_t(2 * c)], a[std::size_t(2 * c + 1)]};
            }
            const auto r = em::RotateImpedance(z, angle);
            for (int c = 0; c < 4; ++c) {
                b[std::size_t(2 * c)] = r[std::size_t(c)].real();
                b[std::size_t(2 * c + 1)] = r[std::size_t(c)].imag();
            }
            // The rotation itself needs no frequency. A sample without a usable one keeps its
            // rotated tensor and lacks only the resistivities and phases.
            if (!(MtValid(f) && f > 0))
                return;
            for (int c = 0; c < 2; ++c) {
                double rho = 0, phase = 0;
                em::RhoPhaseFromImpedance(f, r[std::size_t(c + 1)], rho, phase);
                if (std::isfinite(rho) && std::isfinite(phase) && rho > 0) {
                    b[std::size_t(8 + 2 * c)] = rho;
                    b[std::size_t(9 + 2 * c)] = phase;
                }
            }
        },
        step);
}

// Writes into `db` itself. The caller declares both output arrays beforehand with as many elements
// as the frequency array has; any other size is refused. Stations that give no result are listed
// in `skipped` with a reason and do not stop the run.
MtOutcome FillMtBostick(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines,
                        const std::vector<int>& depth, const std::vector<int>& resistivity, const MtStep& step)
{
    MtOutcome r;
    const std::vector<int> fm = MtMembers(db, p.frequency), rm = MtMembers(db, p.rho), pm = MtMembers(db, p.phase);
    const std::size_t m = fm.size();
    if (m == 0 || rm.empty() || pm.empty() || depth.size() != m || resistivity.size() != m) {
        r.error = Lang("Choose the frequency, apparent resistivity and phase arrays.", "请选择频率、视电阻率和相位数组。");
        return r;
    }
    const int stationColumn = p.station.isEmpty() ? -1 : db.GetChannelIndex(p.station);
    ZrBulkChange bulk(db);
    std::size_t done = 0;
    for (int index : lines) {
        if (step && !step(double(done++) / double(lines.size())))
            return r;
        ZrLine* line = db.GetLine(index);
        if (!line || line->GetPointCount() <= 0)
            continue;
        const int rows = line->GetPointCount();
        const auto f = MtReadArray(*line, fm, m), rho = MtReadArray(*line, rm, m), ph = MtReadArray(*line, pm, m);
        std::vector<QString> names;
        if (stationColumn >= 0)
            if (ZrChannel* c = line->GetChannel(stationColumn))
                names = c->GetChannelTexts();
        // Starting from nulls means a skipped station, or a skipped frequency within a good one,
        // ends as null in both arrays rather than keeping old values.
        std::vector<std::vector<double>> d(m, std::vector<double>(std::size_t(rows), kMtNull)), res = d;
        for (std::size_t row = 0; row < std::size_t(rows); ++row) {
            std::vector<double> fr(m);
            for (std::size_t e = 0; e < m; ++e)
                fr[e] = MtAt(f, e, row);
            QString why;
            if (!MtFrequenciesIncrease(fr))
                why = Lang("the frequencies do not increase", "频率不是递增的");
            int valid = 0;
            if (why.isEmpty())
                for (std::size_t e = 0; e < m; ++e) {
                    const double fe = fr[e], re = MtAt(rho, e, row), pe = MtAt(ph, e, row);
                    if (!MtValid(fe) || !MtValid(re) || !MtValid(pe))
                        continue;
                    // Samples are transformed one at a time, so the point returned surely belongs
                    // to element `e`. Passing the whole sounding would require matching points
                    // back to elements once gaps had been left out.
                    const auto pts = em::NiblettBostick(std::span<const double>(&fe, 1), std::span<const double>(&re, 1),
                                                        std::span<const double>(&pe, 1));
                    if (pts.empty() || !std::isfinite(pts[0].depth) || !std::isfinite(pts[0].resistivity))
                        continue;
                    // Depths go down as negative levels, as the section tools draw them.
                    d[e][row] = -pts[0].depth;
                    res[e][row] = pts[0].resistivity;
                    ++valid;
                }
            if (why.isEmpty() && valid == 0)
                why = Lang("no valid sample", "没有有效样点");
            // One valid sample is enough for a station to count as worked.
            if (!why.isEmpty())
                r.skipped.push_back({db.GetLineFullName(index), MtStationName(names, row), why});
            else
                ++r.stations;
        }
        if (!MtWriteArray(*line, depth, d, rows) || !MtWriteArray(*line, resistivity, res, rows)) {
            r.error = db.GetLastError();
            return r;
        }
    }
    r.ok = true;
    return r;
}

namespace {

// One station's input and result, so that the parallel part needs no database access. The sample
// vectors are parallel and hold usable samples only: frequencies {1, null, 10} give `f` = {1, 10}
// and `element` = {0, 2}, which later puts fitted values back in their places. `rhoErr` is
// relative, `phaseErr` is in degrees. A text in `why` before solving means the station is passed
// over.
struct MtStationJob {
    int line = 0;            // index into the run's lines
    std::size_t row = 0;
    QString name;
    std::vector<std::size_t> element; // element of each valid sample
    std::vector<double> f, rho, phase, rhoErr, phaseErr;
    // Results.
    bool ok = false;
    QString why;
    em::LayeredModel model;
    std::vector<double> rhoFit, phaseFit;
    double misfit = kMtNull;
};

// Relative error of ρa and error of φ (degrees) from a typed percentage: the
// phase error is the one a relative error of ρa implies (δφ = δρ/(2ρ) rad).
void MtPercentErrors(double percent, double& rhoRel, double& phaseDeg)
{
    // For 5 %, the relative error is 0.05 and the phase error 0.025 rad, about 1.43 degrees.
    rhoRel = percent / 100.0;
    phaseDeg = rhoRel / 2.0 * 180.0 / std::numbers::pi;
}

// Root mean square of the residuals, each divided by its error; 1 means the fit is off by about
// the size of the errors. Resistivity and phase count as separate terms, a term without a positive
// error is left out, and with no terms at all the misfit is null.
double MtMisfit(const MtStationJob& s, const std::vector<double>& rf, const std::vector<double>& pf)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t k = 0; k < s.f.size() && k < rf.size() && k < pf.size(); ++k) {
        // Residuals are taken in log10, so the relative error is divided by ln 10 to match: 0.05
        // becomes about 0.0217. A fit of 110 against 100 differs by 0.0414 and so counts as about
        // 1.9 errors.
        const double sr = s.rhoErr[k] / std::numbers::ln10; // log10 ρa error
        if (rf[k] > 0 && s.rho[k] > 0 && sr > 0) {
            const double t = (std::log10(rf[k]) - std::log10(s.rho[k])) / sr;
            sum += t * t;
            ++n;
        }
        if (s.phaseErr[k] > 0) {
            // The yx element's phase lies in the third quadrant.
            const double data = s.phase[k] < 0 ? s.phase[k] + 180.0 : s.phase[k];
            const double t = (pf[k] - data) / s.phaseErr[k];
            sum += t * t;
            ++n;
        }
    }
    return n ? std::sqrt(sum / double(n)) : kMtNull;
}

} // namespace

// Works in three stages: read all stations into jobs, solve them in parallel, then write the
// solved ones. The result database is only built after the solving has finished, so neither a
// cancel nor a run without a usable station gets as far as saving.
MtOutcome WriteMtModels(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                        const MtStep& step)
{
    MtOutcome r;
    const bool forward = p.mode == 1;
    const std::vector<int> fm = MtMembers(db, p.frequency), rm = MtMembers(db, p.rho), pm = MtMembers(db, p.phase);
    // The limit arrays are optional. Where they are absent, the typed percentage supplies the
    // errors.
    const std::vector<int> rMax = MtMembers(db, p.rhoMax), rMin = MtMembers(db, p.rhoMin);
    const std::vector<int> pMax = MtMembers(db, p.phaseMax), pMin = MtMembers(db, p.phaseMin);
    const std::size_t m = fm.size();
    // A forward run can do without measured data; it then computes the response at the station's
    // frequencies and leaves the misfit null. An inversion cannot.
    const bool haveData = !rm.empty() && !pm.empty();
    if (m == 0 || (!forward && !haveData)) {
        r.error = Lang("Choose the frequency, apparent resistivity and phase arrays.", "请选择频率、视电阻率和相位数组。");
        return r;
    }
    const int xc = db.GetChannelIndex(p.x), yc = db.GetChannelIndex(p.y);
    const int sc = p.station.isEmpty() ? -1 : db.GetChannelIndex(p.station);
    if (xc < 0 || yc < 0) {
        r.error = Lang("Choose the X and Y columns.", "请选择 X 和 Y 列。");
        return r;
    }
    em::LayeredModel typed;
    if (forward && !ParseMtModel(p.modelResistivities, p.modelThicknesses, typed.resistivity, typed.thickness, r.error))
        return r;
    em::OccamOptions options;
    options.layers = p.layers;
    options.firstDepth = p.firstDepth;
    options.lastDepth = p.lastDepth;
    options.targetMisfit = p.targetMisfit;
    options.errorPercent = p.errorPercent;
    options.maxIterations = p.maxIterations;
    options.startResistivity = p.startResistivity;
    // The conditions are stated positively and negated as a whole, so a NaN in a setting fails its
    // comparison and is refused. A forward run uses none of these limits.
    if (!forward && !(p.layers >= 2 && p.layers <= 200 && p.firstDepth > 0 && p.lastDepth > p.firstDepth &&
                      std::isfinite(p.lastDepth) && p.targetMisfit > 0 && p.errorPercent > 0 &&
                      p.errorPercent < 100 && p.maxIterations >= 1 && p.maxIterations <= 1000 &&
                      p.startResistivity > 0 && std::isfinite(p.startResistivity))) {
        r.error = Lang("Check the inversion settings: 2 to 200 layers, 0 < first depth < last depth, a positive "
                       "target misfit, an error of 0 to 100 %, 1 to 1000 iterations and a positive starting "
                       "resistivity.",
                       "请检查反演参数：层数 2 到 200，0 < 首层深度 < 末层深度，目标拟合差为正，误差在 0 到 100% "
                       "之间，迭代 1 到 1000 次，初始电阻率为正。");
        return r;
    }

    // Every station of every line, read once.
    std::vector<MtStationJob> jobs;
    // These three lists are indexed by position in `lines`, not by the database's line index, and
    // so is `MtStationJob::line`. A line without points keeps empty entries.
    std::vector<std::vector<double>> xs(lines.size()), ys(lines.size());
    std::vector<std::vector<std::size_t>> jobsOfLine(lines.size());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        ZrLine* line = db.GetLine(lines[li]);
        if (!line || line->GetPointCount() <= 0)
            continue;
        const std::size_t rows = std::size_t(line->GetPointCount());
        xs[li] = line->GetChannel(xc)->GetChannelValues();
        ys[li] = line->GetChannel(yc)->GetChannelValues();
        std::vector<QString> names;
        if (sc >= 0)
            names = line->GetChannel(sc)->GetChannelTexts();
        const auto f = MtReadArray(*line, fm, m);
        const auto rho = MtReadArray(*line, rm, m), ph = MtReadArray(*line, pm, m);
        const auto rx = MtReadArray(*line, rMax, m), rn = MtReadArray(*line, rMin, m);
        const auto px = MtReadArray(*line, pMax, m), pn = MtReadArray(*line, pMin, m);
        for (std::size_t row = 0; row < rows; ++row) {
            MtStationJob s;
            s.line = int(li);
            s.row = row;
            s.name = MtStationName(names, row);
            std::vector<double> fr(m);
            for (std::size_t e = 0; e < m; ++e)
                fr[e] = MtAt(f, e, row);
            if (!MtFrequenciesIncrease(fr))
                s.why = Lang("the frequencies do not increase", "频率不是递增的");
            for (std::size_t e = 0; e < m && s.why.isEmpty(); ++e) {
                const double fe = fr[e];
                if (!MtValid(fe) || fe <= 0)
                    continue;
                double re = kMtNull, pe = kMtNull;
                if (haveData) {
                    re = MtAt(rho, e, row);
                    pe = MtAt(ph, e, row);
                    // The resistivity must be positive because the misfit works with its
                    // logarithm. A sample missing either quantity is dropped whole, which keeps
                    // the job's vectors the same length.
                    if (!MtValid(re) || !MtValid(pe) || re <= 0)
                        continue;
                }
                double relErr = 0, phErr = 0;
                MtPercentErrors(p.errorPercent, relErr, phErr);
                const double hi = MtAt(rx, e, row), lo = MtAt(rn, e, row);
                // Usable limits replace the percentage for this sample alone, taking half their
                // spread as the error: limits 120 and 80 around 100 give 20 / 200 = 0.1.
                if (haveData && MtValid(hi) && MtValid(lo) && hi > lo)
                    relErr = (hi - lo) / (2.0 * re);
                const double phi = MtAt(px, e, row), plo = MtAt(pn, e, row);
                // Here `phi` is the upper phase limit and `plo` the lower one; 50 and 40 degrees
                // give an error of 5 degrees.
                if (haveData && MtValid(phi) && MtValid(plo) && phi > plo)
                    phErr = (phi - plo) / 2.0;
                s.element.push_back(e);
                s.f.push_back(fe);
                s.rho.push_back(re);
                s.phase.push_back(pe);
                s.rhoErr.push_back(relErr);
                s.phaseErr.push_back(phErr);
            }
            if (s.why.isEmpty() && s.f.empty())
                s.why = Lang("no valid sample", "没有有效样点");
            // A station with a reason to skip still gets a job, so it can be listed in `skipped`
            // in its original order.
            jobsOfLine[li].push_back(jobs.size());
            jobs.push_back(std::move(s));
        }
    }

    // The stations in parallel; progress and cancel through `step`.
    std::atomic<bool> cancel{false};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    feedback.progress = [&](double fraction) {
        // Solving takes the bar to 0.95; the last step is reported only once the file has been
        // saved.
        if (step && !step(0.95 * fraction))
            cancel = true;
    };
    // Passed into each inversion so that it can be cancelled midway. It carries no progress
    // callback, as one station's own fraction would otherwise disturb that of the whole run.
    ProcessingFeedback quiet;
    quiet.cancel = &cancel;
    // Each call changes only its own job, and `jobs` is not resized while workers run, so the
    // references stay valid and no lock is needed.
    const bool finished = ParallelFor(std::int64_t(jobs.size()), 0, feedback, [&](std::int64_t i) {
        MtStationJob& s = jobs[std::size_t(i)];
        if (!s.why.isEmpty() || cancel)
            return;
        if (forward) {
            s.model = typed;
            s.rhoFit.assign(s.f.size(), 0);
            s.phaseFit.assign(s.f.size(), 0);
            if (!em::MtForward1D(s.model, s.f, s.rhoFit, s.phaseFit)) {
                s.why = Lang("the model's response could not be computed", "无法计算模型响应");
                return;
            }
            if (haveData)
                s.misfit = MtMisfit(s, s.rhoFit, s.phaseFit);
            s.ok = true;
            return;
        }
        em::OccamResult out;
        QString error;
        // If either upper-limit array is chosen, both error vectors are passed; they already hold
        // percentage errors where limits were lacking. Otherwise empty spans are passed and the
        // inversion has `options.errorPercent` to go by.
        const bool useErrors = !rMax.empty() || !pMax.empty();
        const std::span<const double> re = useErrors ? std::span<const double>(s.rhoErr) : std::span<const double>();
        const std::span<const double> pe =
            useErrors ? std::span<const double>(s.phaseErr) : std::span<const double>();
        if (!em::OccamInvert1D(s.f, s.rho, s.phase, re, pe, options, out, &error, quiet)) {
            s.why = error.isEmpty() ? Lang("the inversion failed", "反演失败") : error;
            return;
        }
        s.model = std::move(out.model);
        s.rhoFit = std::move(out.rhoaFit);
        s.phaseFit = std::move(out.phaseFit);
        s.misfit = out.misfit;
        s.ok = true;
    });
    // The outcome returns without an error text, which sets a cancel apart from a failure. Jobs
    // may be unfinished here, so none of their results are used.
    if (!finished || cancel)
        return r;

    // The model database.
    std::size_t n = forward ? typed.resistivity.size() : 0;
    for (const MtStationJob& s : jobs)
        if (s.ok)
            n = std::max(n, s.model.resistivity.size());
    for (const MtStationJob& s : jobs)
        if (!s.ok)
            r.skipped.push_back({db.GetLineFullName(lines[std::size_t(s.line)]), s.name, s.why});
        else
            ++r.stations;
    if (r.stations == 0) {
        r.error = Lang("No station could be worked.", "没有可处理的测点。");
        return r;
    }
    ZrDataBase out;
    out.SetDbPath(path);
    out.SetCreateDateTime();
    out.SetProjParam(db.GetProjParam());
    const int cx = out.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = out.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int cs = out.AddChannel(QStringLiteral("Station"), ZR_STYLE_TEXT);
    std::vector<int> cDepth, cRes, cFreq, cRhoFit, cPhaseFit;
    if (!MtDeclare(out, QStringLiteral("Depth"), int(n), cDepth, r) ||
        !MtDeclare(out, QStringLiteral("Resistivity"), int(n), cRes, r) ||
        !MtDeclare(out, QStringLiteral("Frequency"), int(m), cFreq, r) ||
        !MtDeclare(out, QStringLiteral("Apparent Resistivity Fit"), int(m), cRhoFit, r) ||
        !MtDeclare(out, QStringLiteral("Phase Fit"), int(m), cPhaseFit, r))
        return r;
    const int cm = out.AddChannel(QStringLiteral("Misfit"), ZR_STYLE_NUMERIC);
    if (cx < 0 || cy < 0 || cs < 0 || cm < 0) {
        r.error = out.GetLastError();
        return r;
    }
    out.SetXIndex(cx);
    out.SetYIndex(cy);
    for (int c : cDepth)
        out.SetChannelUnit(c, QStringLiteral("m"));
    for (int c : cRes)
        out.SetChannelUnit(c, QStringLiteral("ohm.m"));
    for (int c : cFreq)
        out.SetChannelUnit(c, QStringLiteral("Hz"));
    for (int c : cRhoFit)
        out.SetChannelUnit(c, QStringLiteral("ohm.m"));
    for (int c : cPhaseFit)
        out.SetChannelUnit(c, QStringLiteral("deg"));
    {
        ZrBulkChange bulk(out);
        for (std::size_t li = 0; li < lines.size(); ++li) {
            std::vector<const MtStationJob*> rowsOf;
            // Only solved stations become rows, so a result row need not have the same number as
            // its source row; coordinates are fetched through `s.row`. A line with no solved
            // station is left out of the result.
            for (std::size_t j : jobsOfLine[li])
                if (jobs[j].ok)
                    rowsOf.push_back(&jobs[j]);
            if (rowsOf.empty())
                continue;
            const int rows = int(rowsOf.size());
            const std::size_t nr = rowsOf.size();
            std::vector<double> x(nr), y(nr), mis(nr);
            std::vector<QString> names(nr);
            std::vector<std::vector<double>> depth(n, std::vector<double>(nr, kMtNull)), res = depth;
            std::vector<std::vector<double>> freq(m, std::vector<double>(nr, kMtNull)), rf = freq, pf = freq;
            for (std::size_t k = 0; k < nr; ++k) {
                const MtStationJob& s = *rowsOf[k];
                x[k] = s.row < xs[li].size() ? xs[li][s.row] : kMtNull;
                y[k] = s.row < ys[li].size() ? ys[li][s.row] : kMtNull;
                names[k] = s.name;
                mis[k] = s.misfit;
                double top = 0;
                for (std::size_t l = 0; l < s.model.resistivity.size() && l < n; ++l) {
                    // The depth stored is the top of each layer: thicknesses 50 and 200 give 0,
                    // -50 and -250. The test on `top` avoids writing a negative zero for the
                    // surface.
                    depth[l][k] = top > 0 ? -top : 0.0; // negative levels downward, as sections draw
                    res[l][k] = s.model.resistivity[l];
                    if (l < s.model.thickness.size())
                        top += s.model.thickness[l];
                }
                for (std::size_t q = 0; q < s.element.size(); ++q) {
                    // Puts the sample back at its original frequency element, so one element means
                    // the same source column for all stations; dropped samples stay null.
                    const std::size_t e = s.element[q];
                    freq[e][k] = s.f[q];
                    if (q < s.rhoFit.size())
                        rf[e][k] = s.rhoFit[q];
                    if (q < s.phaseFit.size())
                        pf[e][k] = s.phaseFit[q];
                }
            }
            const LineIndex record = db.GetLineIndex(lines[li]);
            const int made = out.AddLine(rows, record.lineStyle, record.lineNo);
            // The null test comes first in the chain below, so a line that could not be added is
            // reported as an error and not dereferenced.
            ZrLine* target = made >= 0 ? out.GetLine(made) : nullptr;
            if (!target || !target->GetChannel(cx)->SetChannelData(x.data(), rows) ||
                !target->GetChannel(cy)->SetChannelData(y.data(), rows) ||
                !target->GetChannel(cs)->SetChannelTexts(names) ||
                !target->GetChannel(cm)->SetChannelData(mis.data(), rows) || !MtWriteArray(*target, cDepth, depth, rows) ||
                !MtWriteArray(*target, cRes, res, rows) || !MtWriteArray(*target, cFreq, freq, rows) ||
                !MtWriteArray(*target, cRhoFit, rf, rows) || !MtWriteArray(*target, cPhaseFit, pf, rows)) {
                r.error = out.GetLastError();
                if (r.error.isEmpty())
                    r.error = Lang("The result database refused a line.", "结果数据库拒绝添加测线。");
                return r;
            }
        }
    }
    out.SetIndex(0);
    if (!MtSave(out, path, r))
        return r;
    // The answer is ignored because the file is already saved; a cancel at this point comes too
    // late to count.
    if (step)
        step(1.0);
    r.ok = true;
    return r;
}

} // namespace zr::proc
