/*
 * Turns the scattered values of one survey line into a regular grid of distance along the line
 * against vertical value, by inverse-distance weighting. Run checks the node counts, CollectPoints
 * measures distances and the two ranges, the ranges give the node spacing, MakeBins sorts the
 * points into coarse bins, and ComputeNode weighs the points near a node. The steps pass their
 * results through members of the object, so their order is fixed: the bins need the node spacing,
 * and the nodes need both. Nodes are computed in parallel blocks of rows, with progress and
 * cancelling handled between blocks.
 */
#include "section/pseudo3d/SectionIdwGridder.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/ParallelChunks.h"
#include "platform/text/ZrLanguage.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"

namespace zr::pseudo3d {

namespace {

// Equality is exact, so a value must be tested before any arithmetic is done on it: a null plus an
// offset would no longer be recognised.
inline bool IdwIsNull(double v)
{
    return v == kPseudo3DNull;
}

// Value k of a column, missing beyond its end.
inline double IdwAt(const std::vector<double>& column, std::size_t k)
{
    return k < column.size() ? column[k] : kPseudo3DNull;
}

// An empty result stands both for an index below 0 and for a channel the line lacks;
// ReadSectionColumns tells the two apart where it matters.
std::vector<double> IdwReadColumn(ZrLine* line, int index)
{
    if (index < 0)
        return {};
    ZrChannel* channel = line->GetChannel(index);
    return channel ? channel->GetChannelValues() : std::vector<double>();
}

// trunc(value) (toward zero) limited to at most `last`; -1 for a value of
// -1 or less, a window edge before the first bin.
inline int IdwBinIndex(double value, int last)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives -1 and does
    // not reach the conversion to int.
    if (!(value > -1.0))
        return -1;
    // The limit is applied while the value is still a double, since converting one beyond the int
    // range is undefined. With last = 9, 12.7 gives 9, 3.9 gives 3 and -0.4 gives 0.
    if (value >= double(last))
        return last;
    return int(value);
}

// Orders the heap by distance and then by order found, so its front is the farthest kept point
// and, among equally far ones, the latest found.
inline bool IdwHeapLess(double d2a, std::int64_t seqa, double d2b, std::int64_t seqb)
{
    return d2a < d2b || (d2a == d2b && seqa < seqb);
}

} // namespace

// The output is reset first, so a false return leaves nothing of an earlier line in it. Depth and
// Color get one entry per requested index, empty for an absent channel, which keeps their pairing
// by position intact.
bool ReadSectionColumns(ZrLine* line, int xIndex, int yIndex, int offsetIndex, const std::vector<int>& depthList,
                        const std::vector<int>& colorList, SectionColumns& columns)
{
    columns = SectionColumns();
    if (!line || xIndex < 0 || !line->GetChannel(xIndex))
        return false;
    columns.PointCount = line->GetPointCount();
    columns.X = IdwReadColumn(line, xIndex);
    if (yIndex >= 0) {
        columns.Y = IdwReadColumn(line, yIndex);
        // A Y column the line lacks reads as missing values, not as YVal.
        if (columns.Y.empty())
            columns.Y.assign(columns.X.size(), kPseudo3DNull);
    }
    // An empty Offset means no topography to the gridder. An absent channel is therefore filled
    // with nulls, which drops its points instead of gridding them at uncorrected heights.
    if (offsetIndex >= 0) {
        columns.Offset = IdwReadColumn(line, offsetIndex);
        if (columns.Offset.empty())
            columns.Offset.assign(columns.X.size(), kPseudo3DNull);
    }
    columns.Depth.reserve(depthList.size());
    for (int index : depthList)
        columns.Depth.push_back(IdwReadColumn(line, index));
    columns.Color.reserve(colorList.size());
    for (int index : colorList)
        columns.Color.push_back(IdwReadColumn(line, index));
    return true;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool SectionIdwGridder::Fail(Status status)
{
    m_status = status;
    return false;
}

// Distances add up the straight steps between successive valid positions; a point with a null
// coordinate is skipped and the path bridges the gap. Positions (0, 0), (3, 4) and (3, 10) get the
// distances 0, 5 and 11.
void SectionIdwGridder::CollectPoints(const SectionColumns& columns)
{
    // The ranges start inverted, so a minimum still above its maximum afterwards tells Run that
    // nothing valid was found.
    DistMax = -3.4e38;
    ZMax = -3.4e38;
    DistMin = 3.4e38;
    ZMin = 3.4e38;
    const std::size_t n = columns.X.size();
    X.assign(n, NullValue);
    Y.assign(n, NullValue);
    Distance.assign(n, NullValue);
    const bool constantY = columns.Y.empty();

    bool haveFirst = false;
    double running = 0.0;
    double prevX = 0.0;
    double prevY = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double x = columns.X[i];
        double y = constantY ? YVal : IdwAt(columns.Y, i);
        if (IdwIsNull(x) || IdwIsNull(y))
            continue;
        double d = 0.0;
        if (!haveFirst) {
            haveFirst = true;
            DistMax = 0.0;
            DistMin = 0.0;
            running = 0.0;
        } else {
            // The running sum stays in plan units and just the copy d becomes a logarithm;
            // otherwise the next step would be added to a logarithm.
            running += std::sqrt((y - prevY) * (y - prevY) + (x - prevX) * (x - prevX));
            d = running;
            if (XYLog && !ProcessTools::GetLogVal(d, XYBaseLog))
                d = NullValue;
        }
        // The previous position moves on before the logarithm tests below, so a point they reject
        // still contributes its step to the path length.
        prevX = x;
        prevY = y;
        if (IdwIsNull(d))
            continue;
        if (XYLog && (!ProcessTools::GetLogVal(x, XYBaseLog) || !ProcessTools::GetLogVal(y, XYBaseLog)))
            continue;
        X[i] = x;
        Y[i] = y;
        Distance[i] = d;
        DistMax = std::max(DistMax, d);
        DistMin = std::min(DistMin, d);
    }

    const bool topo = !columns.Offset.empty();
    // The vertical range takes in every valid depth, even one whose point has no distance or
    // colour, so it can be wider than the range of the values that reach the bins.
    for (const std::vector<double>& depth : columns.Depth) {
        for (std::size_t k = 0; k < depth.size(); ++k) {
            double z = depth[k];
            if (IdwIsNull(z))
                continue;
            if (topo) {
                const double t = IdwAt(columns.Offset, k);
                if (IdwIsNull(t))
                    continue;
                z += t;
            }
            // The logarithm is taken of the depth with its offset already added. MakeBins repeats
            // this order, and the two must stay alike for its values to fall inside the range
            // found here.
            if (ZLog) {
                const int ok = VerticalAxisType == 1 ? ProcessTools::GetDepthLogVal(z, ZBaseLog)
                                                     : ProcessTools::GetLogVal(z, ZBaseLog);
                if (!ok)
                    continue;
            }
            ZMax = std::max(ZMax, z);
            ZMin = std::min(ZMin, z);
        }
    }
}

// A bin spans three mean point spacings but no less than one cell. A distance range of 1000 over
// 100 points with CellX 5 gives a width of max(30, 5) = 30 and ceil(33.3) + 1 = 35 columns.
bool SectionIdwGridder::MakeBins(const SectionColumns& columns)
{
    const std::size_t levels = std::min(columns.Depth.size(), columns.Color.size());
    const double distRange = DistMax - DistMin;
    const double zRange = ZMax - ZMin;
    const int points = columns.PointCount > 0 ? columns.PointCount : int(columns.X.size());
    BinWidth = std::max(distRange / double(std::max(points, 1)) * 3.0, CellX);
    BinHeight = std::max(zRange / double(std::max<std::size_t>(levels, 1)) * 3.0, CellY);
    // The added bin takes a value lying exactly on the maximum when the range is a whole number of
    // bins. The counts stay doubles until they are limited, because a huge one would not fit an
    // int.
    const double cols = std::ceil(distRange / BinWidth) + 1.0;
    const double rows = std::ceil(zRange / BinHeight) + 1.0;
    BinCols = int(std::min(cols, double(kMaxBins)));
    BinRows = int(std::min(rows, double(kMaxBins)));
    // A capped axis spreads its range over kMaxBins bins: a range of 1000000 at width 100 would
    // need 10001 columns and gets 2000 of width 500. The maximum then falls on index 2000, which
    // the walk pulls back to 1999.
    if (cols > kMaxBins)
        BinWidth = distRange / kMaxBins;
    if (rows > kMaxBins)
        BinHeight = zRange / kMaxBins;

    const bool topo = !columns.Offset.empty();
    const std::size_t n = Distance.size();
    const std::size_t binCount = std::size_t(BinRows) * std::size_t(BinCols);
    // Walks the binned points level by level, point by point, calling
    // fn(bin, point) for each.
    const auto walk = [&](auto&& fn) {
        for (std::size_t k = 0; k < levels; ++k) {
            const std::vector<double>& depth = columns.Depth[k];
            const std::vector<double>& color = columns.Color[k];
            for (std::size_t j = 0; j < n; ++j) {
                double t = 0.0;
                if (topo) {
                    t = IdwAt(columns.Offset, j);
                    if (IdwIsNull(t))
                        continue;
                }
                const double r = Distance[j];
                double z = IdwAt(depth, j);
                const double v = IdwAt(color, j);
                if (IdwIsNull(r) || IdwIsNull(z) || IdwIsNull(v))
                    continue;
                z += t;
                if (ZLog) {
                    const int ok = VerticalAxisType == 1 ? ProcessTools::GetDepthLogVal(z, ZBaseLog)
                                                         : ProcessTools::GetLogVal(z, ZBaseLog);
                    if (!ok)
                        continue;
                }
                // NaN passes the null tests above but fails these comparisons. What remains is at
                // or above the minimum, so the quotients below are not negative when they become
                // indices.
                if (!(r >= DistMin && r <= DistMax && z >= ZMin && z <= ZMax))
                    continue;
                const int c = std::min(int((r - DistMin) / BinWidth), BinCols - 1);
                const int w = std::min(int((z - ZMin) / BinHeight), BinRows - 1);
                fn(std::size_t(c) + std::size_t(w) * std::size_t(BinCols), BinPoint{r, z, v});
            }
        }
    };
    // Count, then place: each bin keeps its points in the order the walk
    // meets them.
    try {
        // Counts are stored one slot above their bin, so the running sum turns them into start
        // offsets. Three bins with 2, 0 and 3 points are stored as 0, 2, 0, 3 and become 0, 2, 2,
        // 5: bin 2 holds entries 2 to 4.
        m_binStart.assign(binCount + 1, 0);
        walk([&](std::size_t bin, const BinPoint&) { ++m_binStart[bin + 1]; });
        for (std::size_t b = 0; b < binCount; ++b)
            m_binStart[b + 1] += m_binStart[b];
        m_binPoints.resize(m_binStart[binCount]);
        // A copy of the starts serves as the write positions, leaving m_binStart intact. The
        // second walk must meet exactly the points the first one counted, or a bin would spill
        // into its neighbour.
        std::vector<std::size_t> fill(m_binStart.begin(), m_binStart.end() - 1);
        walk([&](std::size_t bin, const BinPoint& point) { m_binPoints[fill[bin]++] = point; });
    } catch (const std::bad_alloc&) {
        // With both arrays empty, ComputeNode finds no bins and returns the null value instead of
        // indexing half-built offsets.
        m_binStart.clear();
        m_binPoints.clear();
        return false;
    }
    return true;
}

// Puts usable values into the parameters themselves. ComputeNode relies on them: a radius of at
// least 1 keeps its ellipse divisors from being zero, and MaxPoints of at least 1 means the heap
// has a front when it is full.
void SectionIdwGridder::NormaliseSearch()
{
    if (Power <= 0.0)
        Power = 2.0;
    if (MaxPoints <= 0)
        MaxPoints = 50;
    RadiusX = std::max(RadiusX, 1);
    RadiusY = std::max(RadiusY, 1);
}

// Returns the mean of the nearest points weighted by 1 / distance^Power. With Power 2, a value of
// 10 at distance 1 and 20 at distance 2 weigh 1 and 0.25, giving (10 + 5) / 1.25 = 12.
double SectionIdwGridder::ComputeNode(int j, int i, std::vector<HeapEntry>& heap) const
{
    const double xn = j * CellX + OriginX;
    const double zn = i * CellY + OriginY;
    const double rx = RadiusX * CellX;
    const double ry = RadiusY * CellY;
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    // The near edge is raised to bin 0, but the far edge may stay at -1, which means the whole
    // window lies before the first bin. A window beyond the last bin lands on that bin, and the
    // ellipse test rejects its points.
    const int c0 = std::max(IdwBinIndex((xn - rx - DistMin) / BinWidth, BinCols - 1), 0);
    const int c1 = IdwBinIndex((xn + rx - DistMin) / BinWidth, BinCols - 1);
    const int w0 = std::max(IdwBinIndex((zn - ry - ZMin) / BinHeight, BinRows - 1), 0);
    const int w1 = IdwBinIndex((zn + ry - ZMin) / BinHeight, BinRows - 1);
    if (c1 < 0 || w1 < 0 || m_binStart.empty())
        return NullValue;

    const std::size_t maxPoints = std::size_t(MaxPoints);
    const auto less = [](const HeapEntry& a, const HeapEntry& b) { return IdwHeapLess(a.d2, a.seq, b.d2, b.seq); };
    heap.clear();
    std::int64_t seq = 0;
    for (int w = w0; w <= w1; ++w) {
        const std::size_t rowBase = std::size_t(w) * std::size_t(BinCols);
        const std::size_t begin = m_binStart[rowBase + std::size_t(c0)];
        const std::size_t end = m_binStart[rowBase + std::size_t(c1) + 1];
        // The bins of one row are contiguous: one run, in bin order.
        for (std::size_t p = begin; p < end; ++p) {
            const BinPoint& b = m_binPoints[p];
            const double dx2 = (xn - b.r) * (xn - b.r);
            const double dz2 = (zn - b.z) * (zn - b.z);
            // The ellipse is measured in half-axes and includes its rim, while the distance used
            // for ranking and weighting below is not scaled by them.
            if (dz2 / ry2 + dx2 / rx2 > 1.0)
                continue;
            double d2 = dx2 + dz2;
            // A point exactly on the node would divide by zero. The substitute gives it a weight
            // of 1000000 at Power 2, so it normally dominates the mean.
            if (d2 == 0.0)
                d2 = 1e-6;
            const std::int64_t s = seq++;
            if (heap.size() < maxPoints) {
                heap.push_back({d2, s, b.v});
                std::push_heap(heap.begin(), heap.end(), less);
            } else if (d2 < heap.front().d2) {
                // The kept point with the largest distance (the later found
                // of equal ones) makes room; an equal distance keeps the
                // point found first.
                std::pop_heap(heap.begin(), heap.end(), less);
                // pop_heap has moved the farthest point to the back, where the new one replaces
                // it.
                heap.back() = {d2, s, b.v};
                std::push_heap(heap.begin(), heap.end(), less);
            }
        }
    }
    if (heap.empty())
        return NullValue;
    double sumW = 0.0;
    double sumWV = 0.0;
    const bool square = Power == 2.0;
    for (const HeapEntry& e : heap) {
        // Power 2 needs neither root nor power, as the squared distance is already at hand. With
        // Power 3, a squared distance of 4 gives 1 / 2^3 = 0.125.
        const double w = square ? 1.0 / e.d2 : 1.0 / std::pow(std::sqrt(e.d2), Power);
        sumW += w;
        sumWV += w * e.v;
    }
    // A large Power can make all weights underflow to zero; the node is then null rather than 0 /
    // 0.
    if (sumW == 0.0)
        return NullValue;
    return sumWV / sumW;
}

// Adjusts the search parameters and makes a new heap on each call, so it suits single queries;
// Run's threads call ComputeNode directly.
double SectionIdwGridder::NodeValue(int j, int i)
{
    NormaliseSearch();
    std::vector<HeapEntry> heap;
    return ComputeNode(j, i, heap);
}

bool SectionIdwGridder::Run(const Pseudo3DProgress& progress)
{
    if (!Line)
        return Fail(Status::NoLine);
    // The counts are tested before the line is read, which spares the bulk read for a grid that
    // would be refused.
    if (XNodeCount < 1 || YNodeCount < 1)
        return Fail(Status::BadNodeCount);
    if (std::int64_t(XNodeCount) * std::int64_t(YNodeCount) > kMaxNodes)
        return Fail(Status::MeshTooLarge);
    SectionColumns columns;
    if (!ReadSectionColumns(Line, XIndex, YIndex, OffsetIndex, DepthList, ColorList, columns))
        return Fail(Status::NoLine);
    return Run(columns, progress);
}

bool SectionIdwGridder::Run(const SectionColumns& columns, const Pseudo3DProgress& progress)
{
    m_status = Status::Ok;
    m_nodes.clear();
    m_binPoints.clear();
    m_binStart.clear();
    if (XNodeCount < 1 || YNodeCount < 1)
        return Fail(Status::BadNodeCount);
    // Refused before anything is allocated: 10^5 x 10^5 nodes would ask
    // for 80 GB.
    if (std::int64_t(XNodeCount) * std::int64_t(YNodeCount) > kMaxNodes)
        return Fail(Status::MeshTooLarge);
    CollectPoints(columns);
    if (DistMin > DistMax || ZMin > ZMax)
        return Fail(Status::NoData);
    // Coinciding distances or vertical values leave no extent to divide
    // into nodes and bins.
    if (!(DistMax > DistMin) || !(ZMax > ZMin))
        return Fail(Status::Degenerate);

    // Both ranges are known to be positive here, so neither spacing is zero. Nodes start half a
    // cell before the minimum: for distances 0 to 100 and 10 nodes, CellX is 10, OriginX is -5 and
    // node 3 lies at 25.
    CellY = (ZMax - ZMin) / YNodeCount;
    CellX = (DistMax - DistMin) / XNodeCount;
    OriginX = DistMin - CellX * 0.5;
    OriginY = ZMin - CellY * 0.5;
    if (!MakeBins(columns))
        return Fail(Status::BinFailed);

    try {
        m_nodes.assign(std::size_t(XNodeCount) * std::size_t(YNodeCount), NullValue);
    } catch (const std::bad_alloc&) {
        return Fail(Status::MeshTooLarge);
    }
    // Must come before the threads start, because it writes members that ComputeNode then reads on
    // all of them.
    NormaliseSearch();

    // Rows go in blocks over the threads; the progress is stepped on the
    // calling thread between blocks.
    const int rows = YNodeCount;
    const int cols = XNodeCount;
    // A block holds at least a hundredth of the rows and enough rows for 65536 nodes, so a small
    // grid goes in one piece. For 1000 rows of 200 columns that is max(10, 328) = 328 rows, or
    // four blocks.
    const int block = std::min(rows, std::max(std::max(1, rows / 100), (65536 + cols - 1) / cols));
    const std::size_t threads = std::size_t(std::max(1, zr::model::ParallelChunkThreads()));
    for (int first = 0; first < rows; first += block) {
        const int last = std::min(rows, first + block);
        const std::size_t nodes = std::size_t(last - first) * std::size_t(cols);
        // Aims at eight chunks a thread to even out nodes of unequal cost, with a floor of 512
        // nodes. A block of 65600 nodes on 8 threads gives a grain of 1025.
        const std::size_t grain = std::max<std::size_t>(512, nodes / (threads * 8));
        zr::model::ForEachChunk(nodes, grain, 4096, [&](std::size_t, std::size_t begin, std::size_t end) {
            // A node keeps at most all the points there are.
            std::vector<HeapEntry> heap;
            heap.reserve(std::min(std::size_t(MaxPoints), m_binPoints.size()));
            const std::size_t base = std::size_t(first) * std::size_t(cols);
            // Here k counts nodes within the block: with 200 columns and first = 328, k = 450 is
            // row 330, column 50. Chunks write separate entries of m_nodes, so no lock is needed.
            for (std::size_t k = begin; k < end; ++k) {
                const int i = first + int(k / std::size_t(cols));
                const int j = int(k % std::size_t(cols));
                m_nodes[base + k] = ComputeNode(j, i, heap);
            }
        });
        // This is also asked after the last block, so a false there discards a finished grid as
        // well.
        if (progress && !progress(last, rows)) {
            m_nodes.clear();
            return Fail(Status::Cancelled);
        }
    }
    return true;
}

// The language is looked up on each call, so a stored status is worded in the language current
// when it is shown.
QString SectionIdwGridder::MessageFor(Status status, const QString& lineName)
{
    const bool en = zr::IsEnglish();
    const QString line = lineName.isEmpty() ? QStringLiteral("?") : lineName;
    switch (status) {
    case Status::Ok:
        return QString();
    case Status::NoLine:
        return en ? QStringLiteral("Line %1 or its X column does not exist.").arg(line)
                  : QStringLiteral("测线 %1 或其 X 列不存在。").arg(line);
    case Status::NoData:
        return en ? QStringLiteral("Line %1 has no valid data to grid.").arg(line)
                  : QStringLiteral("测线 %1 没有可网格化的有效数据。").arg(line);
    case Status::Degenerate:
        return en ? QStringLiteral("Line %1: all distances along the line or all vertical values are equal; "
                                   "the section cannot be gridded.")
                        .arg(line)
                  : QStringLiteral("测线 %1：沿线距离或垂向值全部相同，无法网格化该剖面。").arg(line);
    case Status::BadNodeCount:
        return en ? QStringLiteral("The number of grid nodes must be at least 1.")
                  : QStringLiteral("网格节点数必须至少为 1。");
    case Status::MeshTooLarge:
        return en ? QStringLiteral("The mesh spacing is too small, please input a larger value!")
                  : QStringLiteral("网格间距太小，请输入更大的值！");
    case Status::BinFailed:
        return en ? QStringLiteral("Failed to divide mesh, please reinput data!")
                  : QStringLiteral("划分网格失败，请重新输入数据！");
    case Status::Cancelled:
        return en ? QStringLiteral("The gridding of line %1 was cancelled.").arg(line)
                  : QStringLiteral("测线 %1 的网格化已取消。").arg(line);
    }
    return QString();
}

} // namespace zr::pseudo3d
