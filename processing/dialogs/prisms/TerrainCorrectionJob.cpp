/*
 * Computes terrain corrections for the stations of database lines from a DEM and stores them in an
 * output column. RunTerrainCorrection finds the zone from the function's name, proposes
 * parameters, asks the user, loads the DEM and runs a line job; the parameters are remembered once
 * that job is done. The job's kernel turns the usable samples of a line into stations, and
 * ComputeTerrainCorrections picks the method for the zone. Heights are positive up throughout, so
 * water depths are negated on entry, and a null station elevation means that the DEM supplies it.
 * The DEM is held as node values with rows from the south, holes marked by kNullValue.
 */
#include "processing/dialogs/prisms/TerrainCorrectionJob.h"

#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"
#include "libs/raster/GridFile.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/prisms/CDlgTerrainCorrection.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Reading and writing the remembered parameters must use the same family, or the entries are not
// found again.
const QString kTerrainSettingsFamily = QStringLiteral("Processing");

struct TerrainRow {
    const char* name;
    TerrainZone zone;
};

// The names are matched exactly, and this table is the one link between a function and its zone. A
// name missing here is not treated as a terrain correction.
constexpr TerrainRow kTerrainRows[] = {
    {"GravityGRDTerrainCorDialog", TerrainZone::MidFar},
    {"GravityTerrainCorDialog", TerrainZone::Near},
    {"MarineGRDTerrainCorDlg", TerrainZone::Marine},
};

// Built on first use and empty at the start; while it is empty, TcAsk shows the dialog.
TerrainCorrectionAnswer& TerrainAnswer()
{
    static TerrainCorrectionAnswer answer;
    return answer;
}

// True for an existing numeric column that is not an array. A blank name is answered before the
// database is asked, so callers can pass remembered text as it comes.
bool TcIsNumeric(ZrDataBase& db, const QString& name)
{
    const int c = name.trimmed().isEmpty() ? -1 : db.GetChannelIndex(name.trimmed());
    ChannelHead head;
    return c >= 0 && db.GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC && head.arrayLabel.isEmpty();
}

// The order of the names is the order of preference. The result is the name as the database holds
// it, or empty when none fits.
QString TcFindColumn(ZrDataBase& db, const QStringList& names)
{
    for (const QString& n : names)
        if (TcIsNumeric(db, n))
            return db.GetChannelName(db.GetChannelIndex(n));
    return QString();
}

// The DEM bilinearly at (x, y); null off the nodes or beside a hole.
double TcDemAt(const DemGrid& dem, double x, double y)
{
    // Position in node units: with x0 = 100 and dx = 50, x = 175 gives 1.5, halfway between nodes
    // 1 and 2.
    const double fx = (x - dem.x0) / dem.dx, fy = (y - dem.y0) / dem.dy;
    // The negated tests also turn away NaN, which must not reach the casts below.
    if (!(fx >= 0) || !(fy >= 0) || fx > double(dem.nx - 1) || fy > double(dem.ny - 1))
        return kNullValue;
    // A point exactly on the last node has no cell beyond it, so the cell before is used with a
    // weight of 1: with 5 nodes, fx = 4 gives i = 3 and tx = 1. This needs at least two nodes on
    // each axis.
    const std::int64_t i = std::min<std::int64_t>(std::int64_t(fx), dem.nx - 2);
    const std::int64_t j = std::min<std::int64_t>(std::int64_t(fy), dem.ny - 2);
    const double tx = fx - double(i), ty = fy - double(j);
    const auto node = [&](std::int64_t a, std::int64_t b) { return dem.values[std::size_t(b * dem.nx + a)]; };
    const double a = node(i, j), b = node(i + 1, j), c = node(i, j + 1), d = node(i + 1, j + 1);
    // One missing corner voids the cell, even where that corner's weight would be 0.
    if (IsNullValue(a) || IsNullValue(b) || IsNullValue(c) || IsNullValue(d))
        return kNullValue;
    // Interpolates along x on both rows, then along y. Corners 10, 20, 30 and 40 with tx = 0.5 and
    // ty = 0.25 give 0.75 × 15 + 0.25 × 35 = 20.
    return (1 - ty) * ((1 - tx) * a + tx * b) + ty * ((1 - tx) * c + tx * d);
}

void TcSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Progress of one of two runs that make up a correction.
ProcessingFeedback TcPartFeedback(const ProcessingFeedback& whole, double from, double to)
{
    // The copy keeps the other settings and replaces the progress call alone. The new call refers
    // to `whole`, which must outlive the part. For a part from 0.8 to 1.0, half done is reported
    // as 0.9.
    ProcessingFeedback part = whole;
    if (whole.progress)
        part.progress = [&whole, from, to](double f) { whole.Progress(from + (to - from) * f); };
    return part;
}

} // namespace

// On false the zone is left as the caller set it.
bool TerrainZoneOf(const char* functionName, TerrainZone& zone)
{
    if (!functionName)
        return false;
    for (const TerrainRow& r : kTerrainRows)
        if (std::strcmp(r.name, functionName) == 0) {
            zone = r.zone;
            return true;
        }
    return false;
}

QString TerrainZoneTitle(TerrainZone zone)
{
    switch (zone) {
    case TerrainZone::MidFar: return Lang("Mid and Far Zone Terrain Correction", "中远区地形改正");
    case TerrainZone::Near: return Lang("Near Zone Terrain Correction", "近区地形改正");
    case TerrainZone::Marine: return Lang("Marine Terrain Correction", "海洋地形改正");
    }
    return QString();
}

TerrainParams DefaultTerrainParams(TerrainZone zone)
{
    // Fields not set below keep the initial values of TerrainParams; for the mid and far zone that
    // is everything but the output name.
    TerrainParams p;
    p.zone = zone;
    switch (zone) {
    case TerrainZone::MidFar:
        p.output = QStringLiteral("TC");
        break;
    case TerrainZone::Near:
        // The near zone on its own: every DEM cell a prism out to 1 km.
        p.innerRadius = 1000;
        p.outerRadius = 1000;
        p.output = QStringLiteral("TC_Near");
        break;
    case TerrainZone::Marine:
        // The water made rock: the density of rock less sea water.
        p.density = 1.64;
        p.output = QStringLiteral("TC");
        break;
    }
    return p;
}

// Builds the proposal in layers, each over the last: the zone's defaults, the database's X and Y
// columns, well-known column names, then what was remembered. A remembered entry that no longer
// fits is dropped, so the earlier value stands.
TerrainParams ProposedTerrainParams(ZrDataBase& db, const ProcessingFunction& function, const QStringList& grids,
                                    int activeGrid)
{
    TerrainZone zone = TerrainZone::MidFar;
    TerrainZoneOf(function.name, zone);
    TerrainParams p = DefaultTerrainParams(zone);
    // The database's own coordinate columns come first, provided they are numeric.
    if (db.GetXIndex() >= 0 && TcIsNumeric(db, db.GetChannelName(db.GetXIndex())))
        p.x = db.GetChannelName(db.GetXIndex());
    if (db.GetYIndex() >= 0 && TcIsNumeric(db, db.GetChannelName(db.GetYIndex())))
        p.y = db.GetChannelName(db.GetYIndex());
    if (p.x.isEmpty())
        p.x = TcFindColumn(db, {QStringLiteral("X"), QStringLiteral("East"), QStringLiteral("Easting")});
    if (p.y.isEmpty())
        p.y = TcFindColumn(db, {QStringLiteral("Y"), QStringLiteral("North"), QStringLiteral("Northing")});
    // At sea this column holds water depths, on land elevations, so different names are searched.
    // An empty result means that the DEM gives the height.
    p.elevation = zone == TerrainZone::Marine
                      ? TcFindColumn(db, {QStringLiteral("Depth"), QStringLiteral("WaterDepth")})
                      : TcFindColumn(db, {QStringLiteral("Elevation"), QStringLiteral("Elev"), QStringLiteral("Height")});
    // The clamp brings an active index of -1, or one past the end, back into the list: with 3
    // grids, -1 becomes 0 and 7 becomes 2. The near zone is left without an open grid because it
    // reads a file.
    if (zone != TerrainZone::Near && !grids.isEmpty())
        p.demGrid = std::clamp(activeGrid, 0, int(grids.size()) - 1);

    // The settings are kept per function name, so the zones do not overwrite each other's entries.
    const zrtool::ZrToolSettings s(&db, kTerrainSettingsFamily, QString::fromUtf8(function.name));
    // A remembered column may be gone or belong to another layout, so it replaces the proposal
    // only if it is a numeric column now.
    const auto column = [&](const char* key, QString& value) {
        const QString v = s.Read(QString::fromUtf8(key)).trimmed();
        if (TcIsNumeric(db, v))
            value = v;
    };
    column("X", p.x);
    column("Y", p.y);
    // An empty remembered elevation is a choice: from the DEM.
    const QString elevation = s.Read(QStringLiteral("Elevation"));
    // The flag tells a deliberate choice of the DEM from a missing entry or a lost column; in
    // those cases the proposal from above stays.
    if (s.Read(QStringLiteral("ElevationFromDem")) == QStringLiteral("1"))
        p.elevation.clear();
    else if (TcIsNumeric(db, elevation))
        p.elevation = elevation.trimmed();
    // Text that is no number, not finite or out of range leaves the value as it was.
    const auto number = [&](const char* key, double lo, double hi, double& value) {
        double v = 0;
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v) && v >= lo && v <= hi)
            value = v;
    };
    number("Density", -30, 30, p.density);
    number("StartRadius", 0, 1e7, p.startRadius);
    number("InnerRadius", 0, 1e7, p.innerRadius);
    number("OuterRadius", 0, 1e7, p.outerRadius);
    number("HammerRadius", 0, 1e7, p.hammerRadius);
    number("SensorHeight", -1e4, 1e4, p.sensorHeight);
    const QString file = s.Read(QStringLiteral("DemFile")).trimmed();
    if (!file.isEmpty())
        p.demFile = file;
    p.demDepths = s.Read(QStringLiteral("DemDepths")) == QStringLiteral("1");
    int scope = 0;
    // The range test relies on the scope constants running from the current line to all lines.
    if (ParseInt(s.Read(QStringLiteral("Scope")), scope) && scope >= zrtool::kCurrentLine && scope <= zrtool::kAllLines)
        p.scope = scope;
    QString output2;
    // The helper handles two outputs; a terrain correction has one, so the second is a placeholder
    // that is not used.
    ApplyRememberedOutputs(s, p.output, output2);
    return p;
}

// The keys must match those read in ProposedTerrainParams. The index of the open grid is not
// stored, since it has meaning only for the list of grids open in this run.
void RememberTerrainParams(ZrDataBase& db, const ProcessingFunction& function, const TerrainParams& p)
{
    zrtool::ZrToolSettings s(&db, kTerrainSettingsFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("X"), p.x);
    s.Write(QStringLiteral("Y"), p.y);
    s.Write(QStringLiteral("Elevation"), p.elevation);
    s.WriteIndex(QStringLiteral("ElevationFromDem"), p.elevation.isEmpty() ? 1 : 0);
    s.Write(QStringLiteral("DemFile"), p.demFile);
    s.WriteIndex(QStringLiteral("DemDepths"), p.demDepths ? 1 : 0);
    s.Write(QStringLiteral("Density"), FormatShortest(p.density));
    s.Write(QStringLiteral("StartRadius"), FormatShortest(p.startRadius));
    s.Write(QStringLiteral("InnerRadius"), FormatShortest(p.innerRadius));
    s.Write(QStringLiteral("OuterRadius"), FormatShortest(p.outerRadius));
    s.Write(QStringLiteral("HammerRadius"), FormatShortest(p.hammerRadius));
    s.Write(QStringLiteral("SensorHeight"), FormatShortest(p.sensorHeight));
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Write(QStringLiteral("Output"), p.output);
    s.Save();
}

bool ReadDemGrid(const QString& path, bool depths, DemGrid& dem, QString* error)
{
    const QString name = QFileInfo(path).fileName();
    GridRaster raster;
    const GridReadResult read = ReadGridFile(path, raster);
    if (!read.Ok()) {
        TcSetError(error, Lang("The DEM grid %1 cannot be read: %2", "无法读取DEM网格%1：%2").arg(name, read.Message()));
        return false;
    }
    const GridGeometry& g = raster.geometry;
    // Two nodes per axis are the least that form a cell for the interpolation. The value count is
    // checked as well, because the copy below trusts the column and row counts.
    if (g.columns < 2 || g.rows < 2 || !(g.cellWidth > 0) || !(g.cellHeight > 0) || !std::isfinite(g.originX)
        || !std::isfinite(g.originY) || !std::isfinite(g.cellWidth) || !std::isfinite(g.cellHeight)
        || qsizetype(raster.values.size()) != g.NodeCount()) {
        TcSetError(error, Lang("The DEM grid %1 needs at least 2 × 2 nodes with positive spacings.",
                               "DEM网格%1至少需要2 × 2个节点且间距为正。")
                              .arg(name));
        return false;
    }
    DemGrid out;
    out.x0 = g.originX;
    out.y0 = g.originY;
    out.dx = g.cellWidth;
    out.dy = g.cellHeight;
    out.nx = g.columns;
    out.ny = g.rows;
    out.values.resize(std::size_t(g.NodeCount()));
    for (int r = 0; r < g.rows; ++r) {
        // Buffer rows run from the north; the DEM's from the south.
        const std::span<const double> row = raster.Row(r);
        // Flips the row order: of 3 rows, buffer row 0 goes to row 2 of the DEM.
        double* to = out.values.data() + std::size_t(g.rows - 1 - r) * std::size_t(g.columns);
        for (int c = 0; c < g.columns; ++c) {
            const double v = row[std::size_t(c)];
            // The different forms of a missing value become one here, so that later code can test
            // with IsNullValue alone. This comes before the sign change, which would otherwise
            // turn a null marker into an ordinary number.
            const bool hole = !std::isfinite(v) || std::abs(v) > kGridNullMagnitude
                              || std::abs(v - g.nullValue) <= kGridNullTolerance || IsNullValue(v);
            to[c] = hole ? kNullValue : (depths ? -v : v);
        }
    }
    // The caller's DEM is replaced only after the whole grid has been converted.
    dem = std::move(out);
    return true;
}

// Sums, for each station, the pull of the rock that has to be added or taken away to level the sea
// floor at the station's own depth. The sensor height is the level at which the pull is computed,
// the same for all stations. `out` stays empty on any failure.
bool MarineTerrainCorrection(const DemGrid& seafloor, std::span<const TerrainStation> stations, double sensorHeight,
                             const TerrainOptions& options, std::vector<double>& out, QString* error,
                             const ProcessingFeedback& feedback)
{
    out.clear();
    const DemGrid& dem = seafloor;
    std::int64_t cells = 0;
    // The product of the counts is checked for overflow before it is compared with the number of
    // values; a wrapped product could match by chance and lead to reads past the end.
    if (dem.nx < 2 || dem.ny < 2 || __builtin_mul_overflow(dem.nx, dem.ny, &cells)
        || std::int64_t(dem.values.size()) != cells || !(dem.dx > 0) || !(dem.dy > 0) || !std::isfinite(dem.x0)
        || !std::isfinite(dem.y0) || !std::isfinite(dem.dx) || !std::isfinite(dem.dy)) {
        TcSetError(error, Lang("The sea-floor grid is malformed.", "海底网格格式不正确。"));
        return false;
    }
    // Written as negated comparisons so that a NaN radius is refused too. The outer radius may
    // equal the inner one.
    if (!(options.innerRadius >= 0) || !(options.outerRadius >= options.innerRadius)
        || !std::isfinite(options.outerRadius) || options.block < 1 || IsNullValue(options.density)
        || !std::isfinite(options.density) || !std::isfinite(sensorHeight)) {
        TcSetError(error, Lang("The terrain correction's radii, density or sensor height are invalid.",
                               "地形改正的半径、密度或传感器高度无效。"));
        return false;
    }
    // Sea floor under each station; land above sea level counts as sea level.
    std::vector<double> floorAt(stations.size());
    // The limits are the outermost nodes, not the outer edges of their cells, because the floor
    // can be interpolated only between nodes.
    const double xMax = dem.x0 + double(dem.nx - 1) * dem.dx, yMax = dem.y0 + double(dem.ny - 1) * dem.dy;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const TerrainStation& st = stations[s];
        const QString where =
            Lang("Station %1 (%2, %3)", "测点%1（%2, %3）").arg(s + 1).arg(st.x, 0, 'f', 2).arg(st.y, 0, 'f', 2);
        if (!std::isfinite(st.x) || !std::isfinite(st.y) || st.x < dem.x0 || st.x > xMax || st.y < dem.y0
            || st.y > yMax) {
            TcSetError(error, Lang("%1 lies outside the DEM.", "%1位于DEM之外。").arg(where));
            return false;
        }
        // A given station elevation wins over the DEM. It is a height, so a floor 80 m down is
        // -80.
        const double d = IsNullValue(st.elevation) ? TcDemAt(dem, st.x, st.y) : st.elevation;
        if (IsNullValue(d) || !std::isfinite(d)) {
            TcSetError(error, Lang("%1 lies on a hole of the DEM.", "%1位于DEM的空白处。").arg(where));
            return false;
        }
        floorAt[s] = std::min(d, 0.0);
    }
    // Land is cut to sea level here just as it is for the stations, since there is no water above
    // it to replace. Nulls pass unchanged so that the sum can skip them.
    const auto node = [&](std::int64_t i, std::int64_t j) {
        const double v = dem.values[std::size_t(j * dem.nx + i)];
        return IsNullValue(v) ? v : std::min(v, 0.0);
    };
    // Blocks of block × block nodes, averaged once for all stations.
    const std::int64_t k = options.block;
    const std::vector<DemBlock> blocks = AverageDemBlocks(dem, k, 0.0);
    // The water between a cell's floor `h` and the station's floor `d0`:
    // deeper water made rock pulls down, shallower floor was made rock twice.
    const auto column = [&](double x1, double x2, double y1, double y2, double h, double d0, double sx, double sy) {
        // A cell level with the station's floor adds nothing, and a prism without thickness is
        // avoided.
        if (h == d0)
            return 0.0;
        // The prism fills the gap between the two floors, lower one first. With the station's
        // floor at -100, a cell at -150 gives a prism from -150 to -100 that is added, and a cell
        // at -60 gives one from -100 to -60 that is subtracted.
        const Prism p{x1, x2, y1, y2, std::min(h, d0), std::max(h, d0)};
        const double g = PrismGravity(p, options.density, sx, sy, sensorHeight);
        return h < d0 ? g : -g;
    };
    std::vector<double> result(stations.size(), 0.0);
    // Each station writes its own slot and otherwise reads shared data that no longer changes, so
    // the threads need no lock.
    const bool ok = ParallelFor(std::int64_t(stations.size()), options.threads, feedback, [&](std::int64_t s) {
        const double sx = stations[std::size_t(s)].x, sy = stations[std::size_t(s)].y;
        const double d0 = floorAt[std::size_t(s)];
        const double sum = SumDemBlocks(
            dem, blocks, k, sx, sy, options.innerRadius, options.outerRadius, 0.0,
            [&](std::int64_t i, std::int64_t j, double cx, double cy, double, double& total) {
                // The centre (cx, cy) is widened by half a spacing each way, so neighbouring cells
                // meet without gap or overlap. A hole adds nothing to the sum.
                const double h = node(i, j);
                if (!IsNullValue(h))
                    total += column(cx - 0.5 * dem.dx, cx + 0.5 * dem.dx, cy - 0.5 * dem.dy, cy + 0.5 * dem.dy, h,
                                    d0, sx, sy);
            },
            [&](const DemBlock& b, double& total) { total += column(b.x1, b.x2, b.y1, b.y2, b.h, d0, sx, sy); });
        result[std::size_t(s)] = sum;
    });
    // The loop reports false when it was stopped, and the partial results are dropped.
    if (!ok) {
        TcSetError(error, Lang("The terrain correction was cancelled.", "地形改正已取消。"));
        return false;
    }
    out = std::move(result);
    return true;
}

// Picks the method for the zone. In the mid and far zone a positive start radius takes two runs,
// whose difference is the ring between the start and outer radii.
bool ComputeTerrainCorrections(const DemGrid& dem, const TerrainParams& p, std::span<const TerrainStation> stations,
                               std::vector<double>& out, QString* error, const ProcessingFeedback& feedback)
{
    out.clear();
    // Options not set here, such as the block size, keep their initial values.
    TerrainOptions o;
    o.density = p.density;
    o.innerRadius = p.innerRadius;
    o.outerRadius = p.outerRadius;
    o.hammerRadius = p.hammerRadius;
    switch (p.zone) {
    case TerrainZone::Marine:
        return MarineTerrainCorrection(dem, stations, p.sensorHeight, o, out, error, feedback);
    case TerrainZone::Near:
        // The near zone's cells all one by one.
        o.innerRadius = o.outerRadius;
        return TerrainCorrection(dem, stations, o, out, error, feedback);
    case TerrainZone::MidFar:
        break;
    }
    // Without a start radius nothing is left out and one run is enough.
    if (!(p.startRadius > 0))
        return TerrainCorrection(dem, stations, o, out, error, feedback);
    if (!(p.startRadius < p.outerRadius)) {
        TcSetError(error, Lang("The zone left out reaches the outer radius: nothing is left to correct.",
                               "略去的区域已达到外半径：没有需要改正的部分。"));
        return false;
    }
    // The zone within the start radius left out: the correction out to the
    // outer radius less the one out to the start radius, both taking the
    // cells within it one by one, so that these cancel exactly.
    o.hammerRadius = 0;
    // Raised where needed, so that the large run has no averaged blocks inside the start radius.
    // With radii of 500 inner, 1000 start and 20000 outer, it takes single cells out to 1000, as
    // the small run does; otherwise the shared part would not cancel.
    o.innerRadius = std::max(o.innerRadius, p.startRadius);
    std::vector<double> whole, inner;
    // The run to the outer radius covers more ground and gets the first 80 percent of the
    // progress; the small run gets the rest.
    if (!TerrainCorrection(dem, stations, o, whole, error, TcPartFeedback(feedback, 0.0, 0.8)))
        return false;
    // Copied from the options of the large run, so that density and the rest are the same in both.
    TerrainOptions near = o;
    near.innerRadius = p.startRadius;
    near.outerRadius = p.startRadius;
    if (!TerrainCorrection(dem, stations, near, inner, error, TcPartFeedback(feedback, 0.8, 1.0)))
        return false;
    out.resize(whole.size());
    // Station by station: 2.4 mGal out to the outer radius less 0.9 within the start radius leaves
    // 1.5.
    for (std::size_t i = 0; i < whole.size(); ++i)
        out[i] = whole[i] - inner[i];
    return true;
}

LineJob MakeTerrainJob(std::shared_ptr<const DemGrid> dem, const TerrainParams& p, std::vector<int> lines,
                       const QString& caption, const QString& demName)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // The kernel reads its inputs by position: 0 is X, 1 is Y and 2 is the elevation when there is
    // one. Keep this order in step with the kernel.
    job.inputs.push_back({p.x.trimmed(), false});
    job.inputs.push_back({p.y.trimmed(), false});
    const bool elevationColumn = !p.elevation.trimmed().isEmpty();
    if (elevationColumn)
        job.inputs.push_back({p.elevation.trimmed(), false});
    job.outputs = {{p.output.trimmed(), 0, QStringLiteral("mGal")}};
    const bool marine = p.zone == TerrainZone::Marine;
    // Everything is captured by value, so the job can outlive this call; the shared pointer keeps
    // the DEM alive without copying its values.
    job.kernel = [dem, p, elevationColumn, marine, demName](const LineInputs& in, LineOutputs& out) {
        const double xMax = dem->x0 + double(dem->nx - 1) * dem->dx, yMax = dem->y0 + double(dem->ny - 1) * dem->dy;
        const std::span<const double> xs = in.columns[0], ys = in.columns[1];
        const std::span<const double> zs = elevationColumn ? in.columns[2] : std::span<const double>{};
        std::vector<TerrainStation> stations;
        // Remembers which sample each station came from, since skipped samples make the two
        // numberings differ.
        std::vector<std::size_t> at;
        stations.reserve(xs.size());
        at.reserve(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // A sample without a position, or without a value in a chosen elevation column, is
            // skipped and its output is not written here.
            if (IsNullValue(xs[i]) || IsNullValue(ys[i]) || (elevationColumn && IsNullValue(zs[i])))
                continue;
            // Tested here, before the computation, so that the message can name the line and the
            // sample, counted from 1. One such sample fails the line.
            if (!(xs[i] >= dem->x0 && xs[i] <= xMax && ys[i] >= dem->y0 && ys[i] <= yMax)) {
                out.error = Lang("Line %1, sample %2 (%3, %4) lies outside the DEM grid %5.",
                                 "测线%1第%2个点（%3, %4）位于DEM网格%5之外。")
                                .arg(in.lineName)
                                .arg(i + 1)
                                .arg(xs[i], 0, 'f', 2)
                                .arg(ys[i], 0, 'f', 2)
                                .arg(demName);
                return false;
            }
            // The marine column holds water depth, positive down.
            const double z = elevationColumn ? (marine ? -zs[i] : zs[i]) : kNullValue;
            stations.push_back({xs[i], ys[i], z});
            at.push_back(i);
        }
        // A line with no usable sample is no error.
        if (stations.empty())
            return true;
        std::vector<double> tc;
        QString error;
        if (!ComputeTerrainCorrections(*dem, p, stations, tc, &error)) {
            out.error = Lang("Line %1: %2", "测线%1：%2").arg(in.lineName, error);
            return false;
        }
        // Puts the results back at their samples: if sample 1 of 4 was skipped, the stations
        // belong to samples 0, 2 and 3, and the second result goes to sample 2.
        for (std::size_t s = 0; s < at.size(); ++s)
            out.columns[0][at[s]] = tc[s];
        return true;
    };
    return job;
}

void SetTerrainCorrectionAnswer(TerrainCorrectionAnswer answer) { TerrainAnswer() = std::move(answer); }

namespace {

// Either way false means Cancel. The dialog's entries are copied into params only after OK.
bool TcAsk(ProcCall& call, TerrainParams& params)
{
    if (TerrainAnswer())
        return TerrainAnswer()(params);
    CDlgTerrainCorrection dialog(call.db, params, call.grids, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    params = dialog.Params();
    return true;
}

} // namespace

int RunTerrainCorrection(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    TerrainZone zone = TerrainZone::MidFar;
    if (!TerrainZoneOf(call.function->name, zone))
        return NotAvailable(call);
    ZrDataBase& db = *call.db;
    TerrainParams params = ProposedTerrainParams(db, *call.function, call.grids, call.activeGrid);
    if (!TcAsk(call, params))
        return -1;
    // Set again from the function's name, because the answer may have replaced the whole parameter
    // set.
    params.zone = zone;
    const QString caption = call.caption.isEmpty() ? TerrainZoneTitle(zone) : call.caption;
    // Shows the message and yields -1, so that a failing step can return it directly.
    const auto warn = [&](const QString& text) {
        ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    };
    // A negative index means that the typed file is used, and the near zone takes the file
    // whatever the index is.
    const bool fromOpenGrid = zone != TerrainZone::Near && params.demGrid >= 0;
    if (fromOpenGrid && params.demGrid >= call.grids.size())
        return warn(Lang("The DEM grid chosen is no longer open.", "所选的DEM网格已不再打开。"));
    const QString path = fromOpenGrid ? call.grids[params.demGrid] : params.demFile.trimmed();
    if (path.isEmpty())
        return warn(Lang("Please choose the DEM grid.", "请选择DEM网格。"));
    // Filled here and then handed to the job as const, so it does not change while lines are
    // computed.
    auto dem = std::make_shared<DemGrid>();
    QString error;
    // The depths option counts at sea alone; in the other zones the DEM's values are taken as
    // heights even if the option is set.
    if (!ReadDemGrid(path, zone == TerrainZone::Marine && params.demDepths, *dem, &error))
        return warn(error);
    const LineJob job =
        MakeTerrainJob(dem, params, zrtool::LinesOfScope(db, params.scope), caption, QFileInfo(path).fileName());
    // Any result other than Done ends with -1 and leaves the remembered parameters as they were.
    if (RunLineJob(call, job) != LineJobResult::Done)
        return -1;
    RememberTerrainParams(db, *call.function, params);
    return 0;
}

} // namespace zr::proc
