#pragma once
// Inverse-distance gridding of one section line in its own vertical plane:
// the horizontal axis is the distance travelled along the line, the vertical
// axis the value of the depth elements (plus topography, possibly a
// logarithm), the gridded quantity the property element paired with each
// depth element.
//
// The data points are first sorted into a coarse grid of bins (at most
// 2000 x 2000) so that a node only looks at the bins its search ellipse can
// reach; of the points inside the ellipse the MaxPoints nearest are kept in
// a bounded max-heap (on equal distances the point found first stays).
//
// Each column of the line is read once in bulk. Run may be called on a
// worker thread; it touches no page and shows no window: a failure is
// reported through Status() and Message().
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class ZrLine;

namespace zr::pseudo3d {

// The columns of a section line the gridder works on, one value per point
// (kPseudo3DNull where missing). Y empty: the constant YVal. Offset empty:
// no topography. Depth[k] pairs with Color[k].
struct SectionColumns {
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> Offset;
    std::vector<std::vector<double>> Depth;
    std::vector<std::vector<double>> Color;
    // Points of the line (the bin width divides by it); 0: the X column's length.
    int PointCount = 0;
};

// Reads the columns of `line` once each with the bulk read: `xIndex`,
// `yIndex` (-1: none), `offsetIndex` (-1: none) and the depth and colour
// elements. A column the line lacks reads as missing values. False when
// the line is null or has no X column.
bool ReadSectionColumns(ZrLine* line, int xIndex, int yIndex, int offsetIndex, const std::vector<int>& depthList,
                        const std::vector<int>& colorList, SectionColumns& columns);

// Progress of a long run: (step, total); false cancels.
using Pseudo3DProgress = std::function<bool(qint64 step, qint64 total)>;

class SectionIdwGridder {
public:
    enum class Status {
        Ok,
        NoLine,        // no line or no X column
        NoData,        // no valid point or value
        Degenerate,    // all distances or all vertical values coincide
        BadNodeCount,  // a node count below 1
        MeshTooLarge,  // more than kMaxNodes nodes
        BinFailed,     // the bins could not be allocated
        Cancelled,
    };

    // The most nodes a grid may have (8 bytes each).
    static constexpr std::int64_t kMaxNodes = 100000000;
    static constexpr int kMaxBins = 2000;

    SectionIdwGridder() = default;
    SectionIdwGridder(const SectionIdwGridder&) = delete;
    SectionIdwGridder& operator=(const SectionIdwGridder&) = delete;

    // Parameters: set before Run.
    ZrLine* Line = nullptr;            // not owned
    int XIndex = -1;
    int YIndex = -1;                   // -1: YVal
    double YVal = 0.0;
    std::vector<int> DepthList;
    std::vector<int> ColorList;
    int OffsetIndex = -1;
    int XNodeCount = 0;
    int YNodeCount = 0;
    int RadiusX = 1;                   // search half-axes in node spacings
    int RadiusY = 1;
    double Power = 2.0;
    int MaxPoints = 50;
    int XYLog = 0;
    double XYBaseLog = 10.0;
    int ZLog = 0;
    double ZBaseLog = 10.0;
    int VerticalAxisType = 0;          // 0 "Regular Array", 1 "Depth Array"

    // Results of CollectPoints: one entry per point of the X column, the
    // plan position and the along-line distance (logarithms in logarithmic
    // plan mode), kPseudo3DNull for invalid points.
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> Distance;
    double DistMax = -3.4e38;
    double DistMin = 3.4e38;
    double ZMax = -3.4e38;
    double ZMin = 3.4e38;

    // Node geometry: node (j, i) lies at distance j x CellX + OriginX and
    // vertical value i x CellY + OriginY.
    double CellX = 0.0;
    double CellY = 0.0;
    double OriginX = 0.0;
    double OriginY = 0.0;
    double NullValue = 4294967295.0;

    // Bins: column 0 starts at DistMin, row 0 at ZMin.
    double BinWidth = 0.0;
    double BinHeight = 0.0;
    int BinRows = 0;
    int BinCols = 0;

    // Reads the line (Line set) and grids it. True when every node is
    // computed; Status() and Message() tell why not.
    bool Run(const Pseudo3DProgress& progress = {});
    // The same on columns already read (tests, benchmarks, callers that
    // read the line themselves).
    bool Run(const SectionColumns& columns, const Pseudo3DProgress& progress = {});

    // Fills X, Y, Distance and the four ranges from the columns.
    void CollectPoints(const SectionColumns& columns);
    // The interpolated value of node column j, row i (after the bins are
    // made, as Run makes them).
    double NodeValue(int j, int i);

    // Node value of row i (vertical position), column j (along the line).
    double Node(int i, int j) const { return m_nodes[std::size_t(i) * std::size_t(XNodeCount) + std::size_t(j)]; }
    // All nodes, row-major (YNodeCount rows of XNodeCount values).
    const std::vector<double>& Nodes() const { return m_nodes; }

    Status LastStatus() const { return m_status; }
    // Words for the user (English or Chinese by the current language);
    // empty after success. Names `lineName` where the cause lies in the line.
    QString Message(const QString& lineName = QString()) const { return MessageFor(m_status, lineName); }
    static QString MessageFor(Status status, const QString& lineName = QString());

private:
    struct BinPoint {
        double r;
        double z;
        double v;
    };
    // A kept point of a node: squared distance, order found, value.
    struct HeapEntry {
        double d2;
        std::int64_t seq;
        double v;
    };
    bool Fail(Status status);
    bool MakeBins(const SectionColumns& columns);
    void NormaliseSearch();
    // NodeValue after NormaliseSearch, with a heap buffer of the caller's
    // (safe to call from several threads at once).
    double ComputeNode(int j, int i, std::vector<HeapEntry>& heap) const;

    Status m_status = Status::Ok;
    // Bins as one array of points ordered by bin, with the start of each
    // bin (BinRows x BinCols + 1 offsets): a bin's points keep their order.
    std::vector<BinPoint> m_binPoints;
    std::vector<std::size_t> m_binStart;
    std::vector<double> m_nodes;
};

} // namespace zr::pseudo3d
