/*
 * Turns a parameter set and one database line into section geometry: cells for the depth and grid
 * kinds, polylines for the curve kind. The three builders share one path: P3dStart finds the line,
 * stores the settings and empties the old geometry, then plan positions are made and optionally
 * straightened, the cells or curves are filled together with ZMin and ZMax, and P3dFinish sets the
 * end points and label. P3dFinish must come last, because it places the label at ZMax and is the
 * only step that sets Built. P3dStart clears that flag, so a build that stops halfway leaves the
 * set marked unbuilt. Missing values travel through the steps as kPseudo3DNull and are tested
 * before any arithmetic.
 */
#include "section/pseudo3d/Pseudo3DBuild.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/raster/ColorTemplate.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/OpenDatabases.h"

namespace zr::pseudo3d {

namespace {

// The marker is matched exactly, so a value merely close to it counts as data.
inline bool P3dIsNull(double v)
{
    return v == kPseudo3DNull;
}

// Columns may be shorter than the line's point count; reading past the end gives a missing value,
// so callers can index each column up to the same count.
inline double P3dAt(const std::vector<double>& column, std::size_t k)
{
    return k < column.size() ? column[k] : kPseudo3DNull;
}

// A negative index and a channel the line does not have both give an empty column, which P3dAt
// then reads as missing at each point.
std::vector<double> P3dReadColumn(ZrLine* line, int index)
{
    if (index < 0)
        return {};
    ZrChannel* channel = line->GetChannel(index);
    return channel ? channel->GetChannelValues() : std::vector<double>();
}

// Plan positions of a line's points; kPseudo3DNull in both where invalid.
struct P3dPositions {
    std::vector<double> X;
    std::vector<double> Y;
    // No bounds check: i must be below the size of both arrays. The builders keep X and Y the same
    // length and write both or neither.
    bool Valid(std::size_t i) const { return !P3dIsNull(X[i]) && !P3dIsNull(Y[i]); }
};

// Progress stepped at most every `kP3dStepEvery` units and at the end of a run.
constexpr qint64 kP3dStepEvery = 4096;

QString P3dStatusText(Pseudo3DBuildStatus status, const QString& line, const QString& file)
{
    const bool en = zr::IsEnglish();
    switch (status) {
    case Pseudo3DBuildStatus::Built:
    case Pseudo3DBuildStatus::WrongKind:
        return QString();
    case Pseudo3DBuildStatus::NoDatabase:
        return en ? QStringLiteral("The database %1 is not open.").arg(file)
                  : QStringLiteral("数据库 %1 未打开。").arg(file);
    case Pseudo3DBuildStatus::NoLine:
        // The two-argument arg fills both places in one pass, so a "%2" inside a line name is not
        // replaced. The Chinese text names the file first, hence its swapped place numbers.
        return en ? QStringLiteral("The line %1 does not exist in the database %2.").arg(line, file)
                  : QStringLiteral("数据库 %2 中不存在测线 %1。").arg(line, file);
    case Pseudo3DBuildStatus::NoXChannel:
        return en ? QStringLiteral("Line %1 has no X column.").arg(line)
                  : QStringLiteral("测线 %1 没有 X 列。").arg(line);
    case Pseudo3DBuildStatus::NoValidPoint:
        return en ? QStringLiteral("Line %1 has no valid point.").arg(line)
                  : QStringLiteral("测线 %1 没有有效点。").arg(line);
    case Pseudo3DBuildStatus::TemplateUnreadable:
        return en ? QStringLiteral("The color template %1 cannot be read.").arg(file)
                  : QStringLiteral("无法读取色标文件 %1。").arg(file);
    case Pseudo3DBuildStatus::Cancelled:
        return en ? QStringLiteral("The section of line %1 was cancelled.").arg(line)
                  : QStringLiteral("测线 %1 的剖面已取消。").arg(line);
    case Pseudo3DBuildStatus::Degenerate:
    case Pseudo3DBuildStatus::MeshTooLarge:
    case Pseudo3DBuildStatus::BinFailed:
        break; // the gridder words these
    }
    return QString();
}

// The text is made here, at the moment of failure, so it follows the language current at that
// time. Statuses that P3dStatusText leaves without words give an empty message.
Pseudo3DBuildResult P3dFail(Pseudo3DBuildStatus status, const QString& line, const QString& file = QString())
{
    return {status, P3dStatusText(status, line, file)};
}

// The steps every builder begins with: database, settings, emptied
// geometry, the line. Null line: `result` says why.
ZrLine* P3dStart(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set, QString& lineName,
                 Pseudo3DBuildResult& result)
{
    // Cleared before anything can fail, so that NeedsPseudo3DBuild asks for a new build after any
    // early return.
    set.Built = 0;
    if (!set.Database)
        set.Database = zr::section::FindOpenDatabase(set.DBPath);
    if (!set.Database) {
        result = P3dFail(Pseudo3DBuildStatus::NoDatabase, QString(), set.DBPath);
        return nullptr;
    }
    // The settings are stored in the set for two readers: the log helpers below during this build,
    // and NeedsPseudo3DBuild when it later compares them with new settings.
    set.XYLog = settings.XYLog;
    set.ZLog = settings.ZLog;
    set.XYBaseLog = settings.XYBaseLog;
    set.ZBaseLog = settings.ZBaseLog;
    set.VerticalAxisType = settings.VerticalAxisType;
    set.Labels.clear();
    set.Curves.clear();
    set.Cells.clear();
    // Only the first entry of Lines is built; an empty list is reported as line "-".
    ZrLine* line = set.Lines.empty() ? nullptr : set.Database->GetLine(set.Lines.front());
    if (!line) {
        const QString which = set.Lines.empty() ? QStringLiteral("-") : QString::number(set.Lines.front());
        result = P3dFail(Pseudo3DBuildStatus::NoLine, which, set.DBPath);
        return nullptr;
    }
    lineName = line->GetLineFullName();
    return line;
}

// Replaces v by its logarithm in place when the plan log is on. False means v has no usable
// logarithm and the caller must leave the point out.
bool P3dPlanLog(const Pseudo3DBase& set, double& v)
{
    return !set.XYLog || ProcessTools::GetLogVal(v, set.XYBaseLog);
}

// The same contract as P3dPlanLog for vertical values, except that axis type 1 takes the depth
// logarithm instead of the plain one.
bool P3dVerticalLog(const Pseudo3DBase& set, double& v)
{
    if (!set.ZLog)
        return true;
    return set.VerticalAxisType == 1 ? ProcessTools::GetDepthLogVal(v, set.ZBaseLog) != 0
                                     : ProcessTools::GetLogVal(v, set.ZBaseLog) != 0;
}

// "Reference Point" as X: the distance travelled along the line from its
// first valid point, over the database's coordinate pair when it has one,
// else over the point numbers.
std::vector<double> P3dReferenceDistance(ZrDataBase* db, ZrLine* line, std::size_t count)
{
    std::vector<double> out(count, kPseudo3DNull);
    const int xi = db->GetXIndex();
    const int yi = db->GetYIndex();
    if (xi >= 0 && yi >= 0 && line->GetChannel(xi) && line->GetChannel(yi)) {
        const std::vector<double> x = P3dReadColumn(line, xi);
        const std::vector<double> y = P3dReadColumn(line, yi);
        // Invalid points stay missing and add no distance; the next valid point is measured from
        // the last valid one. For example (0,0), missing, (3,4) gives 0, missing, 5.
        bool first = true;
        double run = 0.0;
        double px = 0.0;
        double py = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double cx = P3dAt(x, i);
            const double cy = P3dAt(y, i);
            if (P3dIsNull(cx) || P3dIsNull(cy))
                continue;
            if (!first)
                run += std::hypot(cx - px, cy - py);
            first = false;
            px = cx;
            py = cy;
            out[i] = run;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = double(i);
    }
    return out;
}

// Positions of `count` points: X from `xColumn`, Y from the set's Y column
// or YVal, after the plan log.
P3dPositions P3dMakePositions(const Pseudo3DBase& set, const std::vector<double>& xColumn, ZrLine* line,
                              std::size_t count)
{
    P3dPositions p;
    p.X.assign(count, kPseudo3DNull);
    p.Y.assign(count, kPseudo3DNull);
    const std::vector<double> yColumn = set.YIndex >= 0 ? P3dReadColumn(line, set.YIndex) : std::vector<double>();
    // Both coordinates are written only after both have passed the null and log tests, so a point
    // is never half valid. The fixed YVal goes through the plan log too. If YIndex names a channel
    // the line lacks, no position becomes valid.
    for (std::size_t i = 0; i < count; ++i) {
        double x = P3dAt(xColumn, i);
        double y = set.YIndex >= 0 ? P3dAt(yColumn, i) : set.YVal;
        if (P3dIsNull(x) || P3dIsNull(y))
            continue;
        if (!P3dPlanLog(set, x) || !P3dPlanLog(set, y))
            continue;
        p.X[i] = x;
        p.Y[i] = y;
    }
    return p;
}

// "Baseline": each valid position moves onto the straight segment between
// the first and the last valid position, keeping its share of the distance
// travelled. A line whose valid positions all coincide stays as it is.
void P3dStraighten(P3dPositions& p)
{
    const std::size_t n = p.X.size();
    // run[i] is the distance travelled up to point i, and s ends as the total. Inside the loop,
    // last is the previous valid point, so gaps are bridged by a straight step.
    std::vector<double> run(n, 0.0);
    std::size_t first = n;
    std::size_t last = n;
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!p.Valid(i))
            continue;
        if (first == n)
            first = i;
        else
            s += std::hypot(p.X[i] - p.X[last], p.Y[i] - p.Y[last]);
        run[i] = s;
        last = i;
    }
    // Without a valid point there is nothing to move, and a zero total would divide by zero below.
    if (first == n || !(s > 0.0))
        return;
    // The ends are copied first because the loop overwrites the arrays they come from. For example
    // (0,0), (3,4), (6,0) has run 0, 5, 10 and s 10, so the middle point moves to (0 + 6 * 5 / 10,
    // 0) = (3,0) while both ends stay.
    const double x0 = p.X[first];
    const double y0 = p.Y[first];
    const double x1 = p.X[last];
    const double y1 = p.Y[last];
    for (std::size_t i = first; i <= last; ++i) {
        if (!p.Valid(i))
            continue;
        p.X[i] = x0 + (x1 - x0) * run[i] / s;
        p.Y[i] = y0 + (y1 - y0) * run[i] / s;
    }
}

// End points and the label; false when no position is valid.
bool P3dFinish(Pseudo3DBase& set, const P3dPositions& p, const QString& lineName)
{
    const std::size_t n = p.X.size();
    std::size_t f = n;
    std::size_t l = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (p.Valid(i)) {
            if (f == n)
                f = i;
            l = i;
        }
    }
    if (f == n)
        return false;
    // The start is the end with the smaller X, whichever way the line was recorded: a line running
    // from X 500 to X 100 starts at 100. With equal X the last valid point becomes the start. A
    // single valid point serves as both ends.
    const std::size_t start = p.X[f] < p.X[l] ? f : l;
    const std::size_t end = start == f ? l : f;
    set.StartX = p.X[start];
    set.StartY = p.Y[start];
    set.EndX = p.X[end];
    set.EndY = p.Y[end];
    SectionLabel label;
    label.X = set.StartX;
    label.Y = set.StartY;
    // ZMax must already hold the final range here, so callers fill their geometry first.
    label.Z = set.ZMax;
    label.Text = lineName;
    label.Color = 0;
    label.FontName = QStringLiteral("Arial");
    label.Size = 1.0;
    set.Labels.push_back(label);
    set.Built = 1;
    return true;
}

// Steps the progress at most every kP3dStepEvery units; false on cancel.
class P3dStepper {
public:
    // The callback is kept by reference, so it must outlive the stepper.
    P3dStepper(const Pseudo3DProgress& progress, qint64 total) : m_progress(progress), m_total(total) {}
    bool Step(qint64 step)
    {
        // An empty callback never cancels. Otherwise a call goes through once 4096 units have
        // passed since the last one, or on the final unit: with a total of 10000 and single steps,
        // at 0, 4096, 8192 and 9999.
        if (!m_progress || (step - m_last < kP3dStepEvery && step + 1 < m_total))
            return true;
        m_last = step;
        return m_progress(step, m_total);
    }

private:
    const Pseudo3DProgress& m_progress;
    qint64 m_total;
    // Starts one full interval below zero so that step 0 already reports.
    qint64 m_last = -kP3dStepEvery;
};

} // namespace

// Compares only the dialog settings that P3dStart stored. A change to the set's own channels, line
// or radii is not noticed here and shows only if Built has been cleared.
bool NeedsPseudo3DBuild(const Pseudo3DBase& set, const Pseudo3DBuildSettings& settings)
{
    if (!set.Built || set.XYLog != settings.XYLog || set.ZLog != settings.ZLog)
        return true;
    if (settings.XYLog && set.XYBaseLog != settings.XYBaseLog)
        return true;
    if (settings.ZLog && (set.ZBaseLog != settings.ZBaseLog || set.VerticalAxisType != settings.VerticalAxisType))
        return true;
    return false;
}

Pseudo3DBuildResult BuildCdiSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& base,
                                    const Pseudo3DProgress& progress)
{
    // The kind is checked before P3dStart, which would otherwise empty the geometry of a set this
    // builder cannot fill.
    auto* set = dynamic_cast<Pseudo3D_CDI*>(&base);
    if (!set)
        return {Pseudo3DBuildStatus::WrongKind, QString()};
    Pseudo3DBuildResult result;
    QString lineName;
    ZrLine* line = P3dStart(settings, *set, lineName, result);
    if (!line)
        return result;
    if (set->XIndex < 0 || !line->GetChannel(set->XIndex))
        return P3dFail(Pseudo3DBuildStatus::NoXChannel, lineName);

    // Elements pair by position; an element without a partner is left out.
    const std::size_t K = std::min(set->DepthList.size(), set->ColorList.size());
    std::vector<std::vector<double>> depth(K);
    std::vector<std::vector<double>> color(K);
    std::vector<double> mean(K, std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < K; ++k) {
        depth[k] = P3dReadColumn(line, set->DepthList[k]);
        color[k] = P3dReadColumn(line, set->ColorList[k]);
        double sum = 0.0;
        std::size_t count = 0;
        for (double v : depth[k]) {
            if (!P3dIsNull(v)) {
                sum += v;
                ++count;
            }
        }
        // An element without values sorts last.
        if (count)
            mean[k] = sum / double(count);
    }
    // Ascending means, the earliest of equal ones first; each depth element
    // keeps its property partner.
    for (std::size_t p = 0; p < K; ++p) {
        // A selection sort on the means; swapping vectors exchanges their buffers without copying
        // values. Means 40, 10, 20 become 10, 40, 20 and then 10, 20, 40. The cell loop depends on
        // this order, as it takes elements k - 1 and k + 1 for the vertical neighbours.
        std::size_t m = p;
        for (std::size_t q = p + 1; q < K; ++q)
            if (mean[q] < mean[m])
                m = q;
        if (m != p) {
            std::swap(mean[p], mean[m]);
            std::swap(depth[p], depth[m]);
            std::swap(color[p], color[m]);
        }
    }

    // A negative count is raised to 0 first, because converting it to an unsigned size would give
    // a huge number.
    const std::size_t n = std::size_t(std::max(line->GetPointCount(), 0));
    P3dPositions pos = P3dMakePositions(*set, P3dReadColumn(line, set->XIndex), line, n);
    if (set->LineType == 0)
        P3dStraighten(pos);
    const std::vector<double> topo =
        set->OffsetIndex >= 0 ? P3dReadColumn(line, set->OffsetIndex) : std::vector<double>();
    const bool haveTopo = set->OffsetIndex >= 0 && line->GetChannel(set->OffsetIndex);
    const bool yChannel = set->YIndex >= 0;

    // The range starts inverted, so the first accepted value sets both limits.
    set->ZMax = -3.4e38;
    set->ZMin = 3.4e38;
    // One unit per point and element, counted in 64 bits since the product may exceed int.
    P3dStepper stepper(progress, qint64(n) * qint64(K));
    try {
        for (std::size_t k = 0; k < K; ++k) {
            for (std::size_t l = 0; l < n; ++l) {
                if (!stepper.Step(qint64(k) * qint64(n) + qint64(l)))
                    return P3dFail(Pseudo3DBuildStatus::Cancelled, lineName);
                if (!pos.Valid(l))
                    continue;
                double z = P3dAt(depth[k], l);
                if (P3dIsNull(z))
                    continue;
                const double v = P3dAt(color[k], l);
                // A cell reaches halfway to the neighbouring point on each side. At an end of the
                // line, or beside an invalid point, the neighbour is the point itself and the cell
                // stops there. With X at 0, 10 and 30, the cell of the middle point runs from 5 to
                // 20.
                std::size_t m = l == 0 ? l : l - 1;
                if (!pos.Valid(m))
                    m = l;
                std::size_t o = l + 1 >= n ? l : l + 1;
                if (!pos.Valid(o))
                    o = l;
                // Half thicknesses come from the raw depths, before topography and logarithm. At
                // depths 10, 20 and 40 the middle element has up 10 and down 20, so its cell spans
                // 15 to 30. The first and last elements, and those beside a missing depth, get no
                // extent on that side.
                double up = 0.0;
                double down = 0.0;
                if (k > 0 && !P3dIsNull(P3dAt(depth[k - 1], l)))
                    up = z - P3dAt(depth[k - 1], l);
                if (k + 1 < K && !P3dIsNull(P3dAt(depth[k + 1], l)))
                    down = P3dAt(depth[k + 1], l) - z;
                // Topography shifts the whole cell and leaves its thickness alone: an offset of
                // 100 turns 15 to 30 into 115 to 130. Where the offset is missing the depth is
                // used unshifted.
                if (haveTopo && !P3dIsNull(P3dAt(topo, l)))
                    z += P3dAt(topo, l);
                double top = z - up * 0.5;
                double bottom = z + down * 0.5;
                // Top and bottom are already computed from the linear z, so converting z in place
                // here does not disturb them. If one of the three has no logarithm, the cell is
                // left out.
                if (!P3dVerticalLog(*set, top) || !P3dVerticalLog(*set, bottom) || !P3dVerticalLog(*set, z))
                    continue;
                const double lx = (pos.X[l] + pos.X[m]) * 0.5;
                // Without a Y column the valid points share one Y, so there is nothing to average.
                const double ly = yChannel ? (pos.Y[l] + pos.Y[m]) * 0.5 : pos.Y[l];
                const double rx = (pos.X[l] + pos.X[o]) * 0.5;
                const double ry = yChannel ? (pos.Y[l] + pos.Y[o]) * 0.5 : pos.Y[l];
                SectionCell cell;
                cell.Corners[0] = {lx, ly, top};
                cell.Corners[1] = {rx, ry, top};
                cell.Corners[2] = {rx, ry, bottom};
                cell.Corners[3] = {lx, ly, bottom};
                // A missing property value does not drop the cell; the null marker is stored as
                // its value.
                cell.Value = v;
                set->Cells.push_back(cell);
                set->ZMax = std::max(set->ZMax, z);
                set->ZMin = std::min(set->ZMin, z);
            }
        }
    } catch (const std::bad_alloc&) {
        set->Cells.clear();
        set->Cells.shrink_to_fit();
        return P3dFail(Pseudo3DBuildStatus::Cancelled, lineName);
    }
    if (!P3dFinish(*set, pos, lineName))
        return P3dFail(Pseudo3DBuildStatus::NoValidPoint, lineName);
    return {};
}

Pseudo3DBuildResult BuildGridSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& base,
                                     const Pseudo3DProgress& progress)
{
    auto* set = dynamic_cast<Pseudo3D_Griding*>(&base);
    if (!set)
        return {Pseudo3DBuildStatus::WrongKind, QString()};
    Pseudo3DBuildResult result;
    QString lineName;
    ZrLine* line = P3dStart(settings, *set, lineName, result);
    if (!line)
        return result;

    SectionIdwGridder gridder;
    // Filled after P3dStart, so the log fields read from the set are the ones this build was asked
    // for.
    gridder.Line = line;
    gridder.XIndex = set->XIndex;
    gridder.YIndex = set->YIndex;
    gridder.YVal = set->YVal;
    gridder.DepthList = set->DepthList;
    gridder.ColorList = set->ColorList;
    gridder.OffsetIndex = set->OffsetIndex;
    gridder.XNodeCount = set->XCellCount;
    gridder.YNodeCount = set->YCellCount;
    gridder.XYLog = set->XYLog;
    gridder.XYBaseLog = set->XYBaseLog;
    gridder.ZLog = set->ZLog;
    gridder.ZBaseLog = set->ZBaseLog;
    gridder.VerticalAxisType = set->VerticalAxisType;
    gridder.Power = set->powValue;
    gridder.MaxPoints = set->HeadSize;
    // Integer parts; a radius beyond int range is as good as the largest.
    gridder.RadiusX = int(std::clamp(std::trunc(set->XRad), -1.0, 1e9));
    // The clamp runs before the cast, as converting a double outside int's range is undefined. For
    // example 250.9 becomes 250 and -7.5 becomes -1.
    gridder.RadiusY = int(std::clamp(std::trunc(set->YRad), -1.0, 1e9));
    if (!gridder.Run(progress)) {
        // The default also answers for the gridder's NoData.
        Pseudo3DBuildStatus status = Pseudo3DBuildStatus::NoValidPoint;
        switch (gridder.LastStatus()) {
        // P3dStart has already found the line, so this status is reported as a missing X column.
        case SectionIdwGridder::Status::NoLine:
            status = Pseudo3DBuildStatus::NoXChannel;
            break;
        case SectionIdwGridder::Status::Degenerate:
            status = Pseudo3DBuildStatus::Degenerate;
            break;
        case SectionIdwGridder::Status::BadNodeCount:
        case SectionIdwGridder::Status::MeshTooLarge:
            status = Pseudo3DBuildStatus::MeshTooLarge;
            break;
        case SectionIdwGridder::Status::BinFailed:
            status = Pseudo3DBuildStatus::BinFailed;
            break;
        case SectionIdwGridder::Status::Cancelled:
            status = Pseudo3DBuildStatus::Cancelled;
            break;
        case SectionIdwGridder::Status::NoData:
        case SectionIdwGridder::Status::Ok:
            break;
        }
        // The gridder words its own failures, since P3dStatusText has no text for several of them.
        return {status, gridder.Message(lineName)};
    }

    // Node positions along the line, interpolated (and beyond the data
    // extrapolated) between the valid points around each node's distance.
    std::vector<std::size_t> valid;
    for (std::size_t i = 0; i < gridder.Distance.size(); ++i)
        if (!P3dIsNull(gridder.Distance[i]) && !P3dIsNull(gridder.X[i]) && !P3dIsNull(gridder.Y[i]))
            valid.push_back(i);
    if (valid.empty())
        return P3dFail(Pseudo3DBuildStatus::NoValidPoint, lineName);
    const std::vector<double>& D = gridder.Distance;
    const std::size_t cols = std::size_t(set->XCellCount);
    // One more position than there are columns: cell c lies between positions c and c + 1.
    P3dPositions nodes;
    nodes.X.resize(cols + 1);
    nodes.Y.resize(cols + 1);
    // The first valid point whose distance exceeds s only moves on as s grows.
    std::size_t next = 0;
    for (std::size_t j = 0; j <= cols; ++j) {
        const double s = double(j) * gridder.CellX + gridder.OriginX;
        // Afterwards valid[next] is the first valid point beyond s, or next equals valid.size()
        // when s lies at or past the last one. This presumes distances that do not decrease along
        // the line.
        while (next < valid.size() && !(D[valid[next]] > s))
            ++next;
        std::size_t a;
        std::size_t b;
        // The node lies before the first point, so the line through the first two distinct
        // distances is extended backwards.
        if (next == 0) {
            a = 0;
            b = 1;
            // Coinciding points give no direction: take the first farther one.
            while (b < valid.size() && D[valid[b]] == D[valid[a]])
                ++b;
        } else if (next == valid.size()) {
            // The node lies at or past the last point, so the last two distinct distances are
            // used. With distances 0, 10, 10, a steps back over the equal pair and lands on 0,
            // giving the pair 0 and 10.
            b = valid.size() - 1;
            a = b;
            while (a > 0 && D[valid[a - 1]] == D[valid[b]])
                --a;
            a = a > 0 ? a - 1 : b;
        } else {
            // Here D[a] <= s < D[b], so the two distances always differ.
            a = next - 1;
            b = next;
        }
        const std::size_t pa = valid[a];
        // No second distinct distance exists, so the node takes the point's own position; this
        // also keeps the division below from having a zero divisor.
        if (b >= valid.size() || a == b || D[valid[b]] == D[pa]) {
            nodes.X[j] = gridder.X[pa];
            nodes.Y[j] = gridder.Y[pa];
            continue;
        }
        const std::size_t pb = valid[b];
        // t is the share of the way from a to b: for distances 10 and 20, s = 15 gives 0.5, and s
        // = 25 gives 1.5, which lands beyond b.
        const double t = (s - D[pa]) / (D[pb] - D[pa]);
        nodes.X[j] = gridder.X[pa] + (gridder.X[pb] - gridder.X[pa]) * t;
        nodes.Y[j] = gridder.Y[pa] + (gridder.Y[pb] - gridder.Y[pa]) * t;
    }
    if (set->LineType == 0)
        P3dStraighten(nodes);

    set->ZMax = -3.4e38;
    set->ZMin = 3.4e38;
    const int rows = set->YCellCount;
    try {
        // Reserving inside the try lets a grid too large for memory fail before any cell is made.
        // The product is taken in size_t so that it does not overflow int.
        set->Cells.reserve(std::size_t(rows) * cols);
        for (int r = 0; r < rows; ++r) {
            const double z0 = r * gridder.CellY + gridder.OriginY;
            const double z1 = (r + 1) * gridder.CellY + gridder.OriginY;
            // Both row edges enter the range, so it covers the full cells whichever sign CellY
            // has. With OriginY 0 and CellY 5, row 2 spans 10 to 15.
            set->ZMax = std::max({set->ZMax, z0, z1});
            set->ZMin = std::min({set->ZMin, z0, z1});
            for (std::size_t c = 0; c < cols; ++c) {
                SectionCell cell;
                cell.Corners[0] = {nodes.X[c], nodes.Y[c], z0};
                cell.Corners[1] = {nodes.X[c + 1], nodes.Y[c + 1], z0};
                cell.Corners[2] = {nodes.X[c + 1], nodes.Y[c + 1], z1};
                cell.Corners[3] = {nodes.X[c], nodes.Y[c], z1};
                cell.Value = gridder.Node(r, int(c));
                set->Cells.push_back(cell);
            }
        }
    } catch (const std::bad_alloc&) {
        // Gives up the partial cells and asks for their memory back; Built is still 0 from
        // P3dStart.
        set->Cells.clear();
        set->Cells.shrink_to_fit();
        return {Pseudo3DBuildStatus::MeshTooLarge,
                SectionIdwGridder::MessageFor(SectionIdwGridder::Status::MeshTooLarge, lineName)};
    }
    // End points from the first and the last node position.
    P3dPositions ends;
    ends.X = {nodes.X.front(), nodes.X.back()};
    ends.Y = {nodes.Y.front(), nodes.Y.back()};
    if (!P3dFinish(*set, ends, lineName))
        return P3dFail(Pseudo3DBuildStatus::NoValidPoint, lineName);
    return {};
}

Pseudo3DBuildResult BuildCurveSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& base,
                                      const QString& colorTemplatePath, const Pseudo3DProgress& progress)
{
    auto* set = dynamic_cast<Pseudo3D_Line*>(&base);
    if (!set)
        return {Pseudo3DBuildStatus::WrongKind, QString()};
    Pseudo3DBuildResult result;
    QString lineName;
    ZrLine* line = P3dStart(settings, *set, lineName, result);
    if (!line)
        return result;

    std::vector<double> xColumn;
    // A negative index is a valid choice here and means distance along the line, whereas
    // BuildCdiSection reports it as a missing X column.
    if (set->XIndex < 0) {
        xColumn = P3dReferenceDistance(set->Database, line, std::size_t(std::max(line->GetPointCount(), 0)));
    } else {
        if (!line->GetChannel(set->XIndex))
            return P3dFail(Pseudo3DBuildStatus::NoXChannel, lineName);
        xColumn = P3dReadColumn(line, set->XIndex);
    }
    P3dPositions pos = P3dMakePositions(*set, xColumn, line, xColumn.size());
    if (set->LineType == 0)
        P3dStraighten(pos);
    // Checked before the colour template is read and the value columns are loaded, so a line
    // without positions fails early.
    bool anyValid = false;
    for (std::size_t i = 0; i < pos.X.size() && !anyValid; ++i)
        anyValid = pos.Valid(i);
    if (!anyValid)
        return P3dFail(Pseudo3DBuildStatus::NoValidPoint, lineName);

    set->ZMax = -3.4e38;
    set->ZMin = 3.4e38;
    // Appends the usable points of one column to a curve and widens the range; false means
    // cancelled. Points without a position, value or logarithm are skipped, so 5, missing, 7 gives
    // two consecutive points. v is a copy, so the logarithm leaves the column unchanged.
    const auto addPoints = [&](const std::vector<double>& values, SectionCurve& curve, P3dStepper* stepper,
                               qint64 offset) {
        for (std::size_t j = 0; j < values.size(); ++j) {
            double v = values[j];
            if (j < pos.X.size() && pos.Valid(j) && !P3dIsNull(v) && P3dVerticalLog(*set, v)) {
                curve.Points.push_back({pos.X[j], pos.Y[j], v});
                set->ZMax = std::max(set->ZMax, v);
                set->ZMin = std::min(set->ZMin, v);
                if (stepper && !stepper->Step(offset + qint64(j)))
                    return false;
            }
        }
        return true;
    };

    if (!set->IsArray) {
        SectionCurve curve;
        curve.Color = set->colorSingle;
        // The result can be ignored: without a stepper addPoints has no way to return false.
        addPoints(P3dReadColumn(line, set->Single), curve, nullptr, 0);
        set->Curves.push_back(std::move(curve));
    } else {
        const int N = int(set->ArrayList.size());
        std::vector<zr::ColorRef> colours;
        if (N > 0) {
            const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(colorTemplatePath, colours);
            if (!read.Ok())
                return P3dFail(Pseudo3DBuildStatus::TemplateUnreadable, lineName, colorTemplatePath);
            // A template without colours cannot be stretched: black curves.
            if (colours.empty())
                colours.assign(std::size_t(N), zr::ColorRef(0));
            else
                zr::ResizeColorList(colours, N);
            // Secures the indexing by curve number below: if the list is still shorter than N, its
            // last colour is repeated.
            if (int(colours.size()) < N)
                colours.resize(std::size_t(N), colours.empty() ? zr::ColorRef(0) : colours.back());
        }
        // p becomes the longest column's length, and each curve gets p progress units even if its
        // own column is shorter, so steps never run backwards. With N = 3 and p = 1000, row 5 of
        // the second curve is step 1005 of 3000.
        qint64 p = 0;
        std::vector<std::vector<double>> values(static_cast<std::size_t>(N));
        for (int i = 0; i < N; ++i) {
            values[std::size_t(i)] = P3dReadColumn(line, set->ArrayList[std::size_t(i)]);
            p = std::max<qint64>(p, qint64(values[std::size_t(i)].size()));
        }
        P3dStepper stepper(progress, qint64(N) * p);
        for (int i = 0; i < N; ++i) {
            SectionCurve curve;
            curve.Color = int(colours[std::size_t(i)]);
            if (!addPoints(values[std::size_t(i)], curve, &stepper, qint64(i) * p))
                return P3dFail(Pseudo3DBuildStatus::Cancelled, lineName);
            set->Curves.push_back(std::move(curve));
        }
    }
    if (!P3dFinish(*set, pos, lineName))
        return P3dFail(Pseudo3DBuildStatus::NoValidPoint, lineName);
    return {};
}

// SectionType only picks the builder. Each builder checks the real class again, so a set whose
// type number and class disagree comes back as WrongKind, without a message.
Pseudo3DBuildResult BuildPseudo3DSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                         const QString& colorTemplatePath, const Pseudo3DProgress& progress)
{
    switch (set.SectionType) {
    case kPseudo3DCdi:
        return BuildCdiSection(settings, set, progress);
    case kPseudo3DGriding:
        return BuildGridSection(settings, set, progress);
    case kPseudo3DLine:
        return BuildCurveSection(settings, set, colorTemplatePath, progress);
    default:
        return {Pseudo3DBuildStatus::WrongKind, QString()};
    }
}

} // namespace zr::pseudo3d
