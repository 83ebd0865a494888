/*
 * Computes the gravity and total-field response of voxel models at the nodes of an observation
 * grid and writes each response as a grid file. RunForwardModel gathers the parameters from the
 * dialog or the test seam, then hands them to RunForward. RunForward reads the models, settles the
 * grid, checks the amount of work, computes in blocks of points and writes at the end. Arrays of
 * two run through the whole path with the same meaning: index 0 is density and gravity, index 1 is
 * susceptibility and total field. A false result with an empty error text stands for a cancelled
 * run, so every other failure has to set a text.
 */
#include "processing/dialogs/prisms/ForwardModelJob.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/progress/ZrToolProgress.h"
#include "database/columns/ZrDialogText.h"
#include "libs/processing/NullValue.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/prisms/CDlgForwardModel.h"
#include "processing/launch/ProcessingRegistry.h"
#include "scene3d/voxel/VoxelModel.h"

using zr::Lang;

namespace zr::proc {

namespace {

// The most observation nodes a forward grid takes (5000 × 5000).
constexpr std::int64_t kFmMaxNodes = 25000000;

// The seam lives in a function-local static, so it is built on first use and does not depend on
// the order in which other statics are initialised. It starts empty, which makes RunForwardModel
// show the dialog.
ForwardModelAnswer& FmAnswer()
{
    static ForwardModelAnswer answer;
    return answer;
}

// Callers may pass a null error when they do not want the text.
void FmSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A round spacing near `step`: 1, 2 or 5 times a power of ten.
double FmRoundStep(double step)
{
    // A zero, negative, NaN or infinite step has no usable logarithm, so the spacing falls back to
    // 1. A model with no horizontal extent ends here.
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    // The power of ten at or below the step: 37 gives 10, 0.4 gives 0.1.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    // The first of 1, 2 and 5 times the power that reaches the step wins, so the result rounds up:
    // 37 passes 10 and 20 and becomes 50. The small factor keeps a step that is round but for
    // floating-point error from moving to the next value.
    for (const double m : {1.0, 2.0, 5.0})
        if (step <= m * power * 1.0000001)
            return m * power;
    // Steps above 5 times the power go to the next decade: 73 becomes 100.
    return 10 * power;
}

// Each axis has one more edge than cells. The factors are widened before they are multiplied, so
// that large models do not overflow an int.
std::int64_t FmCellCount(const VoxelModel& m)
{
    return std::int64_t(m.xEdges.size() - 1) * std::int64_t(m.yEdges.size() - 1) * std::int64_t(m.zEdges.size() - 1);
}

} // namespace

bool ReadForwardModel(const QString& path, bool density, VoxelModel& model, QString* error)
{
    using namespace zr::scene3d::voxel;
    // The bare file name goes into the messages; the full path is used for reading.
    const QString name = QFileInfo(path).fileName();
    const QString what = density ? Lang("density", "密度") : Lang("susceptibility", "磁化率");
    // The type is spelled in full because a plain VoxelModel in this namespace is the forward
    // model's own type, which is the one filled and returned below.
    zr::scene3d::voxel::VoxelModel voxel;
    if (!voxel.LoadFile(path)) {
        // The reader's own explanation comes first; the general message stands in when it has
        // none.
        QString why = VoxelReadMessage(voxel.LastReadResult(), path);
        if (why.isEmpty())
            why = Lang("The voxel file %1 cannot be read.", "无法读取体素文件%1。").arg(name);
        FmSetError(error, why);
        return false;
    }
    if (voxel.GridType == kLithologyGrid) {
        FmSetError(error, Lang("The voxel file %1 holds rock classes, not %2 values.", "体素文件%1存储的是岩性分类，不是%2值。")
                              .arg(name, what));
        return false;
    }
    if (voxel.SurfaceMode == kReliefSurface) {
        FmSetError(error, Lang("The voxel file %1 is draped under a relief surface; the forward model takes cells "
                               "that are boxes.",
                               "体素文件%1依附于起伏地形面；正演只接受长方体单元。")
                              .arg(name));
        return false;
    }
    // The value count must match the cell count, since each value is tied to its cell by position
    // alone.
    const std::size_t cells = voxel.CellCount();
    if (cells == 0 || voxel.Values.size() != cells) {
        FmSetError(error, Lang("The voxel file %1 holds no %2 values.", "体素文件%1不含%2值。").arg(name, what));
        return false;
    }
    // Turns an axis into n + 1 edges. Stored nodes are taken when their count fits; otherwise the
    // edges are evenly spaced: origin 100, size 25 and n = 4 give 100, 125, 150, 175, 200. Each
    // edge is computed from the origin, not from the one before, so rounding errors do not add up.
    const auto edges = [](const std::vector<double>& nodes, int n, double origin, double size) {
        if (nodes.size() == std::size_t(n) + 1)
            return nodes;
        std::vector<double> e(std::size_t(n) + 1);
        for (int i = 0; i <= n; ++i)
            e[std::size_t(i)] = origin + double(i) * size;
        return e;
    };
    VoxelModel m;
    // A model that is not rectilinear passes an empty node list, which sends the lambda to the
    // even spacing.
    m.xEdges = edges(voxel.IsRectilinear() ? voxel.XNodes : std::vector<double>{}, voxel.nx, voxel.x0, voxel.dx);
    m.yEdges = edges(voxel.IsRectilinear() ? voxel.YNodes : std::vector<double>{}, voxel.ny, voxel.y0, voxel.dy);
    m.zEdges = edges(voxel.IsRectilinear() ? voxel.ZNodes : std::vector<double>{}, voxel.nz, voxel.z0, voxel.dz);
    // The values are moved, not copied, to avoid holding a large array twice. The voxel object's
    // own values must not be read after this.
    std::vector<double> values = std::move(voxel.Values);
    std::size_t valid = 0;
    for (double& v : values) {
        // Nulls and zeros add nothing: both are skipped.
        if (!std::isfinite(v) || v == kVoxelNull || v == 0)
            v = kNullValue;
        else
            ++valid;
    }
    // With every cell skipped the result would be zero at all nodes, so the run is refused with a
    // reason.
    if (valid == 0) {
        FmSetError(error, Lang("The voxel file %1 holds no %2 other than 0.", "体素文件%1不含非0的%2值。").arg(name, what));
        return false;
    }
    (density ? m.density : m.susceptibility) = std::move(values);
    // The caller's model is replaced at the very end, so it stays as it was after any failure.
    model = std::move(m);
    return true;
}

void ProposeForwardGrid(const VoxelModel& model, const QString& modelPath, ForwardParams& p)
{
    // An axis with fewer than two edges has no cell; the parameters are then left untouched.
    if (model.xEdges.size() < 2 || model.yEdges.size() < 2 || model.zEdges.size() < 2)
        return;
    p.xMin = model.xEdges.front();
    p.xMax = model.xEdges.back();
    p.yMin = model.yEdges.front();
    p.yMax = model.yEdges.back();
    // The longer side sets the spacing for both axes. With x from 1003 to 1998 and a shorter y
    // side, 995 / 50 = 19.9 becomes 20, and the snapping below turns the x range into 1020 to
    // 1980.
    p.spacing = FmRoundStep(std::max(p.xMax - p.xMin, p.yMax - p.yMin) / 50);
    // Snap the extent to the spacing, inside the model.
    p.xMin = std::ceil(p.xMin / p.spacing) * p.spacing;
    p.yMin = std::ceil(p.yMin / p.spacing) * p.spacing;
    p.xMax = std::floor(p.xMax / p.spacing) * p.spacing;
    p.yMax = std::floor(p.yMax / p.spacing) * p.spacing;
    // The first x cell is the starting value; the loop then looks at the cells of both horizontal
    // axes.
    double smallest = model.xEdges[1] - model.xEdges[0];
    for (const std::vector<double>* e : {&model.xEdges, &model.yEdges})
        for (std::size_t i = 1; i < e->size(); ++i)
            smallest = std::min(smallest, (*e)[i] - (*e)[i - 1]);
    // The last z edge is taken as the top, so the z edges have to ascend. A top at 250 with a
    // smallest cell of 25 proposes a height of 275, clear of the cells.
    p.height = model.zEdges.back() + smallest;
    const QFileInfo info(modelPath);
    // Only the last suffix is dropped, so a model named a.b.ext gives a.b_Gravity.grd in the same
    // directory.
    const QString stem = info.absoluteDir().filePath(info.completeBaseName());
    // Paths that are already filled in are kept.
    if (p.gravityGrid.isEmpty())
        p.gravityGrid = stem + QStringLiteral("_Gravity.grd");
    if (p.totalFieldGrid.isEmpty())
        p.totalFieldGrid = stem + QStringLiteral("_TotalField.grd");
}

bool ForwardObservationGrid(const ForwardParams& p, const QStringList& grids, GridGeometry& geometry, QString* error)
{
    GridGeometry g;
    if (p.observationGrid >= 0) {
        // The index refers to the list of open grids at the time of the run, so it is checked
        // before it is used.
        if (p.observationGrid >= grids.size()) {
            FmSetError(error, Lang("The observation grid chosen is no longer open.", "所选的观测网格已不再打开。"));
            return false;
        }
        GridFileHeader header;
        // The header is enough here, because the node positions are needed and the values are not.
        const GridReadResult read = ReadGridFileHeader(grids[p.observationGrid], header);
        if (!read.Ok()) {
            FmSetError(error, read.Message());
            return false;
        }
        g.columns = header.columns;
        g.rows = header.rows;
        g.originX = header.originX;
        g.originY = header.originY;
        g.cellWidth = header.cellWidth;
        g.cellHeight = header.cellHeight;
    } else {
        const double w = p.xMax - p.xMin, h = p.yMax - p.yMin;
        // The comparisons are negated so that NaN fails them too. Equal ends pass and give a
        // single column or row.
        if (!std::isfinite(w) || !std::isfinite(h) || !(w >= 0) || !(h >= 0) || !(p.spacing > 0)
            || !std::isfinite(p.spacing) || !std::isfinite(p.xMin) || !std::isfinite(p.yMin)) {
            FmSetError(error, Lang("The observation extent needs its minimum below its maximum and a spacing above 0.",
                                   "观测范围的最小值须小于最大值，且间距须大于0。"));
            return false;
        }
        // The tiny addition keeps the last node when the division falls just short: 0.3 / 0.1 is
        // slightly below 3 in doubles and would lose a node, while with it the count is 4. The
        // counts stay doubles until the limit is checked, so the casts to int below cannot
        // overflow.
        const double nx = std::floor(w / p.spacing + 1e-9) + 1, ny = std::floor(h / p.spacing + 1e-9) + 1;
        if (nx * ny > double(kFmMaxNodes)) {
            FmSetError(error, Lang("The observation grid would have more than %1 nodes: widen the spacing.",
                                   "观测网格将超过%1个节点：请加大间距。")
                                  .arg(kFmMaxNodes));
            return false;
        }
        g.columns = int(nx);
        g.rows = int(ny);
        g.originX = p.xMin;
        g.originY = p.yMin;
        g.cellWidth = p.spacing;
        g.cellHeight = p.spacing;
    }
    // This check covers both sources. For an open grid it is the first look at the header's counts
    // and cell sizes.
    if (g.columns < 1 || g.rows < 1 || !(g.cellWidth > 0) || !(g.cellHeight > 0)
        || std::int64_t(g.columns) * std::int64_t(g.rows) > kFmMaxNodes) {
        FmSetError(error, Lang("The observation grid has no usable nodes.", "观测网格没有可用的节点。"));
        return false;
    }
    // The output gets this null value in both cases; an open grid's own null value is not carried
    // over.
    g.nullValue = kSurferNullValue;
    geometry = g;
    return true;
}

bool RunForward(const ForwardParams& p, const QStringList& grids, ForwardOutcome& outcome, QString* error,
                const std::function<bool(long long, long long)>& progress)
{
    outcome = {};
    // The text is cleared first, so that one left from an earlier call cannot be mistaken for this
    // run's.
    FmSetError(error, QString());
    if (p.densityModel.trimmed().isEmpty() && p.susceptibilityModel.trimmed().isEmpty()) {
        FmSetError(error, Lang("Please choose a density model, a susceptibility model or both.",
                               "请选择密度模型、磁化率模型或两者。"));
        return false;
    }
    if (!std::isfinite(p.height) || !std::isfinite(p.inclination) || !std::isfinite(p.declination)
        || !std::isfinite(p.intensity)) {
        FmSetError(error, Lang("The height and the inducing field must be numbers.", "高度和磁场参数必须是数字。"));
        return false;
    }
    VoxelModel models[2];
    const QString sources[2] = {p.densityModel.trimmed(), p.susceptibilityModel.trimmed()};
    const QString targets[2] = {p.gravityGrid.trimmed(), p.totalFieldGrid.trimmed()};
    // Both models are read before anything is computed, so a bad second file is reported without a
    // wait for the first result.
    for (int set = 0; set < 2; ++set) {
        if (sources[set].isEmpty())
            continue;
        if (targets[set].isEmpty()) {
            FmSetError(error, Lang("Please enter where the %1 grid goes.", "请输入%1网格的保存位置。")
                                  .arg(set == 0 ? Lang("gravity", "重力") : Lang("total-field", "总场")));
            return false;
        }
        if (!ReadForwardModel(sources[set], set == 0, models[set], error))
            return false;
    }
    // Sharing one file would let the second grid overwrite the first. The paths are made absolute
    // so that a relative and a full spelling of the same path compare equal.
    if (!sources[0].isEmpty() && !sources[1].isEmpty()
        && QFileInfo(targets[0]).absoluteFilePath() == QFileInfo(targets[1]).absoluteFilePath()) {
        FmSetError(error, Lang("The gravity and total-field grids need different files.", "重力网格和总场网格必须是不同的文件。"));
        return false;
    }
    GridGeometry geometry;
    if (!ForwardObservationGrid(p, grids, geometry, error))
        return false;
    const std::int64_t nodes = std::int64_t(geometry.columns) * std::int64_t(geometry.rows);
    // Refused before any work: the pairs of each model.
    for (int set = 0; set < 2; ++set) {
        if (sources[set].isEmpty())
            continue;
        const std::int64_t cells = FmCellCount(models[set]);
        // Dividing the limit avoids a product that could overflow, and in whole numbers it gives
        // the same answer: with a limit of 1000 and 300 nodes, 1000 / 300 is 3, so 3 cells pass
        // (900 pairs) and 4 are refused (1200).
        if (cells > kMaxForwardPairs / std::max<std::int64_t>(nodes, 1)) {
            FmSetError(error, Lang("%1 cells at %2 observation points are more than the %3 cell–station pairs a "
                                   "forward run takes on: coarsen the model or widen the spacing.",
                                   "%1个单元乘%2个观测点超过了正演可处理的%3个单元-测点对：请加粗模型或加大间距。")
                                  .arg(cells)
                                  .arg(nodes)
                                  .arg(kMaxForwardPairs));
            return false;
        }
    }

    MagneticField field;
    field.inclination = p.inclination;
    field.declination = p.declination;
    field.intensity = p.intensity;
    // Grid rows run from the north in the file; the points of each block
    // are made in that order, so its results land in place.
    std::vector<ObservationPoint> points;
    // Fills the shared point buffer with nodes from onward. The node number counts along the rows:
    // with 100 columns, node 250 is row 2, column 50.
    const auto makePoints = [&](std::int64_t from, std::int64_t n) {
        points.resize(std::size_t(n));
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t node = from + k;
            const int r = int(node / geometry.columns), c = int(node % geometry.columns);
            points[std::size_t(k)] = {geometry.NodeX(c), geometry.RowY(r), p.height};
        }
    };
    std::vector<double> values[2];
    // Progress counts nodes per model, so a run with both models has twice the node count as its
    // total.
    long long totalWork = 0, doneWork = 0;
    for (int set = 0; set < 2; ++set)
        if (!sources[set].isEmpty())
            totalWork += nodes;
    // Blocks of points between two progress steps: a few thousand points
    // keep every thread busy and the progress moving.
    const std::int64_t block = std::max<std::int64_t>(
        256, std::min<std::int64_t>(nodes, 20000000 / std::max<std::int64_t>(1, FmCellCount(models[0]) + FmCellCount(models[1]))));
    for (int set = 0; set < 2; ++set) {
        if (sources[set].isEmpty())
            continue;
        values[set].assign(std::size_t(nodes), 0.0);
        // The block shrinks as the models grow: 10000 cells in all allow up to 2000 points per
        // block, while 100000 cells would give 200 and are raised to 256. The last block takes
        // what remains.
        for (std::int64_t from = 0; from < nodes; from += block) {
            const std::int64_t n = std::min(block, nodes - from);
            makePoints(from, n);
            ForwardResult result;
            if (!VoxelForward(models[set], points, field, result, 0, error))
                return false;
            const std::vector<double>& got = set == 0 ? result.gravity : result.totalField;
            // The block's results go to the same offset its points came from, which keeps the
            // values in the row order the grid is written in.
            std::copy(got.begin(), got.end(), values[set].begin() + from);
            doneWork += n;
            // Cancelling is possible after each block, the last one included. No file has been
            // touched by then, and the emptied text marks the cancel.
            if (progress && !progress(doneWork, totalWork)) {
                FmSetError(error, QString());
                return false;
            }
        }
    }
    // Writing starts once all results exist. If the second grid fails, the first stays on disk and
    // its status remains 0.
    for (int set = 0; set < 2; ++set) {
        if (sources[set].isEmpty())
            continue;
        QString why;
        if (!WriteNativeGrid(targets[set], geometry, values[set], &why)) {
            FmSetError(error, Lang("The grid %1 cannot be written: %2", "无法写入网格%1：%2").arg(targets[set], why));
            return false;
        }
        outcome.status[set] = 0;
        outcome.path[set] = targets[set];
    }
    return true;
}

void SetForwardModelAnswer(ForwardModelAnswer answer) { FmAnswer() = std::move(answer); }

int RunForwardModel(ProcCall& call)
{
    QStringList grids;
    int active = 0;
    if (call.frame)
        call.frame->GetOpenGridNames(grids, active);
    ForwardParams params;
    params.observationGrid = -1;
    const QString caption = call.caption.isEmpty() ? Lang("3D GRAV-MAG Forward Modeling", "三维重磁正演") : call.caption;
    // The seam receives the parameters directly and may change them; a false answer counts as
    // Cancel.
    if (FmAnswer()) {
        if (!FmAnswer()(params))
            return -1;
    } else {
        CDlgForwardModel dialog(params, grids, call.frame);
        if (!RunProcessingDialog(dialog, call))
            return -1;
        params = dialog.Params();
    }
    QWidget* parent = call.frame;
    // The hooks may be empty, so begin and end are tested here and RunForward tests the step.
    zr::ZrToolProgress progress = zr::FrameToolProgress();
    if (progress.begin)
        progress.begin(caption, 300);
    ForwardOutcome outcome;
    QString error;
    const bool ok = RunForward(params, grids, outcome, &error, progress.step);
    if (progress.end)
        progress.end();
    // The outcome is passed on before the failure check, because a failed run can still have
    // written the gravity grid, which has to be noted.
    for (int set = 0; set < 2; ++set) {
        if (outcome.status[set] == 0)
            call.NoteCreated(outcome.path[set]);
        call.status[set] = outcome.status[set];
        call.result[set] = outcome.path[set];
    }
    if (!ok) {
        // An empty text means the user cancelled, which needs no message.
        if (!error.isEmpty())
            ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, parent);
        return -1;
    }
    return 0;
}

} // namespace zr::proc
