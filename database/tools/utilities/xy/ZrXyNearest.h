#pragma once
// The nearest reference point to a position, for extracting a column of one
// database into another by coordinates.
//
// A static k-d tree over the usable reference points (both coordinates not
// null) answers each position in log time with the true nearest point, also
// when it lies several cells away, where a fixed cell search would miss it.
//
// Ties are decided as the cell scan of the tool has always decided them, so
// results stay reproducible: the distance is sqrt(dx^2 + dy^2) in double; a
// point at distance 0 wins over any other; of equal distances the point in
// the lower cell row wins, then the one in the left cell column, then the
// one appended first. The cells are those of the tool's 100 x 100 grid over
// the points' extent (cells of the search range's size when a range is given
// that is wider than a cell and the cells are wider than tall). A zero extent
// in X (or Y) puts every point in column (row) 0.
//
// With a range, only points at a distance not above it count. A position
// whose X or Y is null (or not finite) has no nearest point.
#include <cstdint>
#include <vector>

namespace zrtool {

class ZrXyNearest {
public:
    // `xs`, `ys`: the reference points in appended order (equal sizes; the
    // shorter one counts). Points with a null or non-finite coordinate are
    // not used. `range` < 0 or the null value: no range.
    ZrXyNearest(const std::vector<double>& xs, const std::vector<double>& ys, double range);

    // The appended index of the chosen point, -1 when none qualifies.
    std::int64_t Find(double x, double y) const;

    // Number of usable points.
    std::int64_t Size() const { return static_cast<std::int64_t>(m_x.size()); }

    // The tool's cell grid over the extent of the usable points (counts at
    // least 1 each way); the cells order the ties.
    static void CellGrid(double minX, double maxX, double minY, double maxY, bool hasRange, double range,
                         int& nx, int& ny, double& cellW, double& cellH);

private:
    struct Node {
        double split;
        std::int64_t axis;  // 0 x, 1 y, -1 leaf
        std::int64_t left;  // child nodes, or for a leaf: first point
        std::int64_t right; // for a leaf: end of its points
    };
    struct XyBest {
        double d;
        std::int64_t rank;
        std::int64_t pos;
        double limit2; // squared distances above it cannot count
    };
    void search(std::int64_t node, double qx, double qy, double gapX, double gapY, XyBest& best) const;

    // Tree order.
    std::vector<double> m_x, m_y;
    std::vector<std::int64_t> m_rank;  // scan order of ties
    std::vector<std::int64_t> m_index; // appended index
    std::vector<Node> m_nodes;
    bool m_hasRange = false;
    double m_range = 0;
    double m_rangeLimit2 = 0;
};

} // namespace zrtool
