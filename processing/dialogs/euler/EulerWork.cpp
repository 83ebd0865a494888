/*
 * Turns a field grid into derivative grids, those into Euler solutions and these into a database,
 * filters such a database, and keeps the parameters between runs in an INI file. Grids are
 * converted on the way in and out: the row order is reversed and nulls are mapped between the
 * file's value and kNullValue. ComputeEulerSolutions reads the derivatives back from disk, so
 * those files must exist first; MakeEulerSolutionsOfGrid runs the whole chain. The work functions
 * return false with a text in `error`, while progress and cancel travel in the ProcessingFeedback
 * handed down.
 */
#include "processing/dialogs/euler/EulerWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/grids/GridDerivatives.h"
#include "libs/raster/GridFile.h"

using zr::Lang;

namespace zr::proc {

namespace {

QString EwName(const QString& path) { return QFileInfo(path).fileName(); }

// A feedback whose progress runs over [from, to] of the caller's.
ProcessingFeedback EwPart(const ProcessingFeedback& outer, double from, double to)
{
    // The copy keeps the caller's cancel flag, so a part still stops on cancel; only the progress
    // is replaced. `outer` is captured by value, so the part does not depend on the caller's
    // object. With a range of 0.1 to 0.8, a part at 0.5 reports 0.45.
    ProcessingFeedback part = outer;
    if (outer.progress)
        part.progress = [outer, from, to](double f) { outer.Progress(from + (to - from) * std::clamp(f, 0.0, 1.0)); };
    return part;
}

// The dialogs compare `error` with this very text to stay silent on a cancel, so a change in
// either language has to be made there too.
QString EwCancelled() { return Lang("Cancelled.", "已取消。"); }

// A name of this run beside `target` that no file holds.
QString EwTempBeside(const QString& target, int k)
{
    // The name lies in the target's own folder, so the later rename does not have to move data
    // between file systems. The process id separates programs running at once and k separates the
    // outputs of one run: "mag_Dx.grd" with id 812 and k 0 becomes ".mag_Dx.grd.812-0.part".
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QStringLiteral(".%1.%2-%3.part")
                                           .arg(info.fileName())
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(k));
}

// A missing, unreadable, non-finite or out-of-range entry gives the fallback; it is not clamped to
// the nearer limit. A stored structural index of 3.5 with limits 0 to 3 thus loads as the default,
// not as 3. The key is looked up in the group the caller has opened.
double EwRead(QSettings& ini, const char* key, double fallback, double lo, double hi)
{
    bool ok = false;
    const double v = ini.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(v) && v >= lo && v <= hi ? v : fallback;
}

int EwReadInt(QSettings& ini, const char* key, int fallback, int lo, int hi)
{
    bool ok = false;
    const int v = ini.value(QLatin1String(key)).toInt(&ok);
    return ok && v >= lo && v <= hi ? v : fallback;
}

QString EwPath(QSettings& ini, const char* key) { return ini.value(QLatin1String(key)).toString().trimmed(); }

} // namespace

// ---- grids -------------------------------------------------------------------

RegularGrid EulerGridFromRaster(const zr::GridRaster& raster)
{
    const zr::GridGeometry& g = raster.geometry;
    RegularGrid grid;
    grid.x0 = g.originX;
    grid.y0 = g.originY;
    grid.dx = g.cellWidth;
    grid.dy = g.cellHeight;
    grid.nx = g.columns;
    grid.ny = g.rows;
    // The loops below index rows × columns values without further checks, so a value count that
    // differs from the geometry must stop here.
    if (g.IsEmpty() || qsizetype(raster.values.size()) != g.NodeCount())
        return grid; // not well formed: the caller refuses it
    grid.values.resize(raster.values.size());
    for (int r = 0; r < g.rows; ++r) {
        const double* src = raster.values.data() + qsizetype(r) * g.columns;
        // Rows change order: with three rows, raster row 0 becomes grid row 2 and row 1 stays in
        // place. EulerRasterOfGrid applies the same reversal, so reading a written grid restores
        // the order.
        double* dst = grid.values.data() + qsizetype(g.rows - 1 - r) * g.columns;
        for (int c = 0; c < g.columns; ++c) {
            const double v = src[c];
            // A node is null if it is not finite, lies within the tolerance of the raster's own
            // null value, or is larger in magnitude than a grid value may be. The first test also
            // covers a raster whose null value is NaN, where the comparison in the second is
            // false.
            const bool null = !std::isfinite(v) || std::fabs(v - g.nullValue) <= zr::kGridNullTolerance ||
                              std::fabs(v) > zr::kGridNullMagnitude;
            dst[c] = null ? kNullValue : v;
        }
    }
    return grid;
}

void EulerRasterOfGrid(const RegularGrid& grid, zr::GridGeometry& geometry, std::vector<double>& values)
{
    // The node counts are narrowed to int without a check here, so the caller must make sure that
    // they fit, as WriteEulerGrid does.
    geometry = zr::GridGeometry();
    geometry.columns = int(grid.nx);
    geometry.rows = int(grid.ny);
    geometry.originX = grid.x0;
    geometry.originY = grid.y0;
    geometry.cellWidth = grid.dx;
    geometry.cellHeight = grid.dy;
    geometry.nullValue = zr::kSurferNullValue;
    values.assign(grid.values.size(), zr::kSurferNullValue);
    for (std::int64_t j = 0; j < grid.ny; ++j) {
        const double* src = grid.values.data() + j * grid.nx;
        double* dst = values.data() + (grid.ny - 1 - j) * grid.nx;
        for (std::int64_t i = 0; i < grid.nx; ++i)
            dst[i] = IsNullValue(src[i]) ? zr::kSurferNullValue : src[i];
    }
}

bool ReadEulerGrid(const QString& path, RegularGrid& out, QString& error)
{
    zr::GridRaster raster;
    const zr::GridReadResult read = zr::ReadGridFile(path, raster);
    if (!read.Ok()) {
        error = Lang("The grid \"%1\" cannot be read: %2", "无法读取网格“%1”：%2").arg(path, read.Message());
        return false;
    }
    RegularGrid grid = EulerGridFromRaster(raster);
    // The size is tested before the values are searched. One non-null node is enough to pass that
    // search; a grid of nulls alone is refused. `out` is assigned only after these tests, so a
    // failed read leaves it as it was.
    if (!grid.IsWellFormed() || grid.nx < 2 || grid.ny < 2 ||
        std::none_of(grid.values.begin(), grid.values.end(), [](double v) { return !IsNullValue(v); })) {
        error = Lang("The grid \"%1\" holds no usable values (at least 2 × 2 nodes with valid values are needed).",
                     "网格“%1”没有可用的数据（至少需要 2 × 2 个有效节点）。")
                    .arg(path);
        return false;
    }
    out = std::move(grid);
    return true;
}

bool WriteEulerGrid(const QString& path, const RegularGrid& grid, QString& error)
{
    if (!grid.IsWellFormed() || grid.nx > std::numeric_limits<int>::max() ||
        grid.ny > std::numeric_limits<int>::max()) {
        error = Lang("The grid \"%1\" cannot be written: its size is not valid.", "无法写入网格“%1”：尺寸无效。").arg(path);
        return false;
    }
    zr::GridGeometry geometry;
    std::vector<double> values;
    EulerRasterOfGrid(grid, geometry, values);
    QString why;
    if (!zr::WriteNativeGrid(path, geometry, values, &why)) {
        error = Lang("The grid \"%1\" cannot be written: %2", "无法写入网格“%1”：%2").arg(path, why);
        return false;
    }
    return true;
}

// ---- settings ----------------------------------------------------------------

EulerSettings LoadEulerSettings(const QString& iniPath)
{
    // Without a path or file the struct's own defaults are returned. Blank paths in a file stay
    // blank, and the dialogs' callers then propose names.
    EulerSettings s;
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile())
        return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Derivative"));
    s.derivative.input = EwPath(ini, "Input");
    s.derivative.outputs = {EwPath(ini, "Dx"), EwPath(ini, "Dy"), EwPath(ini, "Dz"), EwPath(ini, "TotalGradient")};
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Solution"));
    EulerSolutionParams& p = s.solution;
    // A default-constructed set supplies the fallbacks, so the defaults are stated in one place,
    // the struct itself.
    const EulerSolutionParams d;
    p.field = EwPath(ini, "Field");
    p.dx = EwPath(ini, "Dx");
    p.dy = EwPath(ini, "Dy");
    p.dz = EwPath(ini, "Dz");
    p.structuralIndex = EwRead(ini, "StructuralIndex", d.structuralIndex, 0, 3);
    p.window = EwReadInt(ini, "Window", d.window, 3, 100);
    p.step = EwReadInt(ini, "Step", d.step, 1, 100);
    p.maxUncertainty = EwRead(ini, "MaxUncertainty", d.maxUncertainty, 0.01, 100);
    p.maxDistance = EwRead(ini, "MaxDistance", d.maxDistance, 0.01, 10);
    p.output = EwPath(ini, "Output");
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Filter"));
    const EulerFilterParams f;
    s.filter.maxUncertainty = EwRead(ini, "MaxUncertainty", f.maxUncertainty, 0.01, 100);
    s.filter.minDepth = EwRead(ini, "MinDepth", f.minDepth, 0, 1e9);
    s.filter.maxDepth = EwRead(ini, "MaxDepth", f.maxDepth, 0, 1e9);
    ini.endGroup();
    return s;
}

// Groups and keys must match LoadEulerSettings, or a value silently falls back to its default on
// the next load. "Dx" and "MaxUncertainty" occur in two groups each and are kept apart by the
// group alone.
bool SaveEulerSettings(const QString& iniPath, const EulerSettings& s)
{
    if (iniPath.isEmpty())
        return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Derivative"));
    ini.setValue(QStringLiteral("Input"), s.derivative.input);
    ini.setValue(QStringLiteral("Dx"), s.derivative.outputs[0]);
    ini.setValue(QStringLiteral("Dy"), s.derivative.outputs[1]);
    ini.setValue(QStringLiteral("Dz"), s.derivative.outputs[2]);
    ini.setValue(QStringLiteral("TotalGradient"), s.derivative.outputs[3]);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Solution"));
    const EulerSolutionParams& p = s.solution;
    ini.setValue(QStringLiteral("Field"), p.field);
    ini.setValue(QStringLiteral("Dx"), p.dx);
    ini.setValue(QStringLiteral("Dy"), p.dy);
    ini.setValue(QStringLiteral("Dz"), p.dz);
    ini.setValue(QStringLiteral("StructuralIndex"), p.structuralIndex);
    ini.setValue(QStringLiteral("Window"), p.window);
    ini.setValue(QStringLiteral("Step"), p.step);
    ini.setValue(QStringLiteral("MaxUncertainty"), p.maxUncertainty);
    ini.setValue(QStringLiteral("MaxDistance"), p.maxDistance);
    ini.setValue(QStringLiteral("Output"), p.output);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Filter"));
    ini.setValue(QStringLiteral("MaxUncertainty"), s.filter.maxUncertainty);
    ini.setValue(QStringLiteral("MinDepth"), s.filter.minDepth);
    ini.setValue(QStringLiteral("MaxDepth"), s.filter.maxDepth);
    ini.endGroup();
    // QSettings may put off writing; sync() forces it now, so that status() can report a file that
    // cannot be written.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

EulerGridPaths EulerDerivativePaths(const QString& field)
{
    EulerGridPaths out;
    if (field.trimmed().isEmpty())
        return out;
    const QFileInfo info(field.trimmed());
    // completeBaseName() cuts only the last suffix, so "/data/mag.v2.grd" gives
    // "/data/mag.v2_Dx.grd" and its siblings. The results lie in the field's folder.
    const QString base = info.absoluteDir().filePath(info.completeBaseName());
    // The order fixes what each index means: the settings, the grid writer and the solution step
    // rely on 0, 1, 2 and 3 being x, y, z and total gradient.
    const char* suffix[kEulerDerivativeCount] = {"_Dx.grd", "_Dy.grd", "_Dz.grd", "_TotalGradient.grd"};
    for (int k = 0; k < kEulerDerivativeCount; ++k)
        out[std::size_t(k)] = base + QLatin1String(suffix[k]);
    return out;
}

QString EulerSolutionPath(const QString& field)
{
    if (field.trimmed().isEmpty())
        return QString();
    // By the same rule as the derivative names, "mag.grd" gives "mag_Euler.zdb" in the same
    // folder.
    const QFileInfo info(field.trimmed());
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("_Euler.zdb"));
}

// ---- work ----------------------------------------------------------------------

bool WriteEulerDerivativeGrids(const QString& input, const EulerGridPaths& outputs, QString& error,
                               const ProcessingFeedback& feedback)
{
    RegularGrid field;
    if (!ReadEulerGrid(input, field, error))
        return false;
    // Progress is shared out as 0.1 for reading, up to 0.8 for computing and 0.05 for each of the
    // four written grids, which ends at 1.0.
    feedback.Progress(0.1);
    GridDerivativeSet set;
    QString why;
    if (!ComputeGridDerivatives(field, set, {}, &why, EwPart(feedback, 0.1, 0.8))) {
        // Cancel and failure both come back as false; the flag tells which it was, so that a
        // cancel is not reported as a computing error.
        error = feedback.Cancelled() ? EwCancelled()
                                     : Lang("The derivatives of \"%1\" cannot be computed: %2", "无法计算“%1”的导数：%2")
                                           .arg(EwName(input), why);
        return false;
    }
    const RegularGrid* grids[kEulerDerivativeCount] = {&set.dx, &set.dy, &set.dz, &set.total};
    // Every grid whole beside its target first; then the renames.
    std::array<QString, kEulerDerivativeCount> temps;
    // An empty name marks a slot not yet used or already renamed, so this can be called at
    // whatever point a step fails.
    const auto dropTemps = [&temps] {
        for (const QString& t : temps)
            if (!t.isEmpty())
                QFile::remove(t);
    };
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        if (feedback.Cancelled()) {
            dropTemps();
            error = EwCancelled();
            return false;
        }
        // The name is noted before the write, so a half-written file is removed as well when the
        // write fails.
        temps[std::size_t(k)] = EwTempBeside(outputs[std::size_t(k)], k);
        if (!WriteEulerGrid(temps[std::size_t(k)], *grids[k], why)) {
            dropTemps();
            error = Lang("The grid \"%1\" cannot be written.", "无法写入网格“%1”。").arg(outputs[std::size_t(k)]);
            return false;
        }
        feedback.Progress(0.8 + 0.05 * (k + 1));
    }
    // Cancel is no longer looked at from here on, so a cancel cannot stop the run between two
    // renames and leave new grids beside old ones.
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        const QString& target = outputs[std::size_t(k)];
        // QFile::rename does not overwrite an existing file, so the old target has to go first.
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            dropTemps();
            error = Lang("The grid \"%1\" cannot be replaced: it is in use or read-only.",
                         "无法替换网格“%1”：文件正在使用或只读。")
                        .arg(target);
            return false;
        }
        if (!QFile::rename(temps[std::size_t(k)], target)) {
            dropTemps();
            error = Lang("The grid \"%1\" cannot be written.", "无法写入网格“%1”。").arg(target);
            return false;
        }
        temps[std::size_t(k)].clear();
    }
    feedback.Progress(1.0);
    return true;
}

bool ComputeEulerSolutions(const EulerSolutionParams& p, std::vector<EulerSolution>& out, QString& error,
                           const ProcessingFeedback& feedback)
{
    out.clear();
    // The order field, x, y, z is the one in which the grids are passed to EulerDeconvolution
    // below.
    const QString paths[4] = {p.field, p.dx, p.dy, p.dz};
    RegularGrid grids[4];
    for (int k = 0; k < 4; ++k) {
        if (!ReadEulerGrid(paths[k], grids[k], error))
            return false;
        // The first grid is the measure for the other three. The kernel combines the four node by
        // node, so grids of one size but another origin or spacing would mix values of different
        // places.
        if (k > 0 && !grids[k].SameGeometry(grids[0])) {
            error = Lang("The grids \"%1\" and \"%2\" differ in size, origin or spacing; Euler deconvolution needs "
                         "the field and its derivatives on the same nodes.",
                         "网格“%1”与“%2”的尺寸、原点或间距不同；欧拉反褶积需要场及其导数位于相同的节点上。")
                        .arg(EwName(paths[0]), EwName(paths[k]));
            return false;
        }
        // The four reads bring the progress to 0.2, where the part handed to the deconvolution
        // starts.
        feedback.Progress(0.05 * (k + 1));
        if (feedback.Cancelled()) {
            error = EwCancelled();
            return false;
        }
    }
    if (p.window > grids[0].nx || p.window > grids[0].ny) {
        error = Lang("The window of %1 × %1 nodes is larger than the grid \"%2\" (%3 × %4 nodes).",
                     "窗口 %1 × %1 个节点大于网格“%2”（%3 × %4 个节点）。")
                    .arg(p.window)
                    .arg(EwName(p.field))
                    .arg(grids[0].nx)
                    .arg(grids[0].ny);
        return false;
    }
    EulerOptions options;
    options.structuralIndex = p.structuralIndex;
    options.window = p.window;
    options.step = p.step;
    options.maxUncertainty = p.maxUncertainty;
    options.maxDistance = p.maxDistance;
    QString why;
    if (!EulerDeconvolution(grids[0], grids[1], grids[2], grids[3], options, out, &why, EwPart(feedback, 0.2, 1.0))) {
        error = feedback.Cancelled() ? EwCancelled()
                                     : Lang("Euler deconvolution of \"%1\" failed: %2", "“%1”的欧拉反褶积失败：%2")
                                           .arg(EwName(p.field), why);
        // Solutions gathered before a failure or cancel are dropped, so the caller does not take a
        // partial list for a result.
        out.clear();
        return false;
    }
    // True says only that the deconvolution ran: the list can still be empty, which the callers
    // test for themselves.
    return true;
}

bool WriteEulerSolutionsDatabase(const QString& path, const std::vector<EulerSolution>& solutions, QString& error,
                                 const QString& projName, const QString& projParam)
{
    if (solutions.size() > std::size_t(std::numeric_limits<int>::max())) {
        error = Lang("Too many solutions for one line.", "解的数量超过一条测线的容量。");
        return false;
    }
    const int n = int(solutions.size());
    ZrDataBase table;
    table.SetDbPath(path);
    table.SetCreateDateTime();
    // The units, decimals and row values below are matched to kEulerColumns by position alone, so
    // a column added or moved there has to be changed in the same place in all of them.
    int cols[kEulerColumnCount];
    const char* units[kEulerColumnCount] = {"m", "m", "m", "", "", "%"};
    const int decimals[kEulerColumnCount] = {2, 2, 2, 3, 1, 2};
    for (int c = 0; c < kEulerColumnCount; ++c) {
        cols[c] = table.AddChannel(QString::fromLatin1(kEulerColumns[c]), ZR_STYLE_NUMERIC);
        if (cols[c] < 0) {
            error = table.GetLastError();
            return false;
        }
        table.SetChannelUnit(cols[c], QString::fromLatin1(units[c]));
        table.SetChannelDecimals(cols[c], decimals[c]);
    }
    table.SetXIndex(cols[0]);
    table.SetYIndex(cols[1]);
    table.SetProjName(projName);
    table.SetProjParam(projParam);
    const int index = table.AddLine(n, QStringLiteral("L"), QStringLiteral("1"));
    ZrLine* line = index >= 0 ? table.GetLine(index) : nullptr;
    if (!line) {
        error = table.GetLastError();
        return false;
    }
    // One buffer holds the table column by column, because channels are filled whole: value i of
    // column c lies at c * n + i. With n = 3, the background (c = 3) of the second solution (i =
    // 1) is element 10.
    std::vector<double> v(std::size_t(n) * kEulerColumnCount);
    for (int i = 0; i < n; ++i) {
        const EulerSolution& s = solutions[std::size_t(i)];
        const double row[kEulerColumnCount] = {s.x, s.y, s.depth, s.background, s.index, s.uncertainty};
        for (int c = 0; c < kEulerColumnCount; ++c)
            v[std::size_t(c) * std::size_t(n) + std::size_t(i)] = row[c];
    }
    for (int c = 0; c < kEulerColumnCount; ++c) {
        ZrChannel* channel = line->GetChannel(cols[c]);
        // With no solutions the channel is left empty and SetChannelData is not called, since the
        // buffer has no data to point to.
        if (!channel || (n > 0 && !channel->SetChannelData(v.data() + std::size_t(c) * std::size_t(n), n))) {
            error = table.GetLastError();
            return false;
        }
    }
    table.SetIndex(0);
    if (!table.SaveFile()) {
        error = Lang("The solutions database \"%1\" cannot be written: %2", "无法写入解数据库“%1”：%2")
                    .arg(path, table.GetLastError());
        return false;
    }
    return true;
}

bool FilterEulerDatabase(ZrDataBase& db, const EulerFilterParams& params, EulerFilterCount& count, QString& error)
{
    count = {};
    const QString names[2] = {QStringLiteral("Depth"), QStringLiteral("Uncertainty")};
    int cols[2];
    for (int k = 0; k < 2; ++k) {
        // Both columns are looked up before a row is touched, so a database without them is
        // refused unchanged.
        cols[k] = db.GetChannelIndex(names[k]);
        if (cols[k] < 0) {
            error = Lang("The database \"%1\" has no column \"%2\": Result Filter works on a database of Euler "
                         "solutions.",
                         "数据库“%1”没有“%2”列：结果过滤只能用于欧拉解数据库。")
                        .arg(db.GetDbName(), names[k]);
            return false;
        }
    }
    EulerFilter filter;
    filter.maxUncertainty = params.maxUncertainty;
    filter.minDepth = params.minDepth;
    filter.maxDepth = params.maxDepth;
    ZrBulkChange bulk(db);
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        if (n <= 0)
            continue;
        ZrChannel* depthChannel = line->GetChannel(cols[0]);
        ZrChannel* uncChannel = line->GetChannel(cols[1]);
        // A channel that is not there gives an empty list, whose rows then count as missing below.
        const std::vector<double> depth = depthChannel ? depthChannel->GetChannelValues() : std::vector<double>();
        const std::vector<double> unc = uncChannel ? uncChannel->GetChannelValues() : std::vector<double>();
        // The kernel's filter on the line's rows; a row carries its index in x.
        std::vector<EulerSolution> rows(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            EulerSolution& s = rows[std::size_t(i)];
            s.x = double(i);
            // A list shorter than the line is read as null past its end instead of out of bounds.
            const double d = std::size_t(i) < depth.size() ? depth[std::size_t(i)] : kNullValue;
            const double u = std::size_t(i) < unc.size() ? unc[std::size_t(i)] : kNullValue;
            const bool missing = IsNullValue(d) || IsNullValue(u);
            // A row without depth or uncertainty cannot be judged. Its infinite uncertainty lies
            // above any finite limit, and the depth of 0 only keeps the null value out of the
            // comparison.
            s.depth = missing ? 0 : d;
            s.uncertainty = missing ? std::numeric_limits<double>::infinity() : u;
        }
        // Flags start at 0, so a row the filter does not return is deleted. The index carried in x
        // makes the order of the returned rows irrelevant.
        std::vector<char> keep(std::size_t(n), 0);
        for (const EulerSolution& s : FilterEulerSolutions(rows, filter))
            keep[std::size_t(s.x)] = 1;
        count.before += n;
        // Dropped rows deleted run by run from the end, so earlier indices hold.
        int i = n;
        // Take five rows with flags 1 0 0 1 0. Row 4 is deleted alone, row 3 is kept, rows 1 and 2
        // go in one call as DeleteRow(1, 2), and row 0 is kept: kept grows by 2, before by 5.
        while (i > 0) {
            if (keep[std::size_t(i - 1)]) {
                --i;
                ++count.kept;
                continue;
            }
            int first = i - 1;
            while (first > 0 && !keep[std::size_t(first - 1)])
                --first;
            line->DeleteRow(first, i - first);
            i = first;
        }
    }
    return true;
}

bool MakeEulerSolutionsOfGrid(const QString& field, const QString& output, QString& error, const QString& projName,
                              const QString& projParam)
{
    const EulerGridPaths derivatives = EulerDerivativePaths(field);
    // The derivative grids are a step on the way: written in a folder of
    // their own, removed afterwards.
    const QString folder = QFileInfo(output).absoluteDir().filePath(
        QStringLiteral(".euler-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(folder)) {
        error = Lang("The folder \"%1\" cannot be made.", "无法创建文件夹“%1”。").arg(folder);
        return false;
    }
    EulerGridPaths inFolder;
    // Only the file names are taken over; the folder is replaced, so derivative grids the user
    // keeps beside the field are not overwritten.
    for (int k = 0; k < kEulerDerivativeCount; ++k)
        inFolder[std::size_t(k)] = QDir(folder).filePath(QFileInfo(derivatives[std::size_t(k)]).fileName());
    EulerSolutionParams p;
    p.field = field;
    p.dx = inFolder[0];
    p.dy = inFolder[1];
    p.dz = inFolder[2];
    p.structuralIndex = 3; // the sample's sources are dipoles
    std::vector<EulerSolution> solutions;
    // The second step runs only if the first succeeded, and `error` keeps the text of the one that
    // failed. The derivatives are written without a feedback argument, so this call passes on no
    // progress or cancel.
    const bool ok = WriteEulerDerivativeGrids(field, inFolder, error) && ComputeEulerSolutions(p, solutions, error);
    // Removed before the result is looked at, so success and failure both clean up. The solutions
    // are in memory by now and the grids are no longer needed.
    QDir(folder).removeRecursively();
    if (!ok)
        return false;
    if (solutions.empty()) {
        error = Lang("No Euler solution of \"%1\" was accepted.", "“%1”没有被接受的欧拉解。").arg(EwName(field));
        return false;
    }
    return WriteEulerSolutionsDatabase(output, solutions, error, projName, projParam);
}

} // namespace zr::proc
