#pragma once
// The work behind the gridding and grid-arithmetic dialogs, free of any
// widget: points gathered from a line database, the grid geometry a data
// extent gives, and node-by-node arithmetic of grids.
#include <QString>

#include <functional>
#include <vector>

#include "libs/gridding/Gridder.h"
#include "libs/raster/GridFile.h"

class ZrDataBase;

namespace zr::griddlg {

// Which lines of the database give points.
enum class LineScope : int { Current = 0, Selected = 1, All = 2 };

// Samples read per block: long lines are never read whole into a buffer of
// their own.
inline constexpr int kPointBlock = 65536;

// Called between blocks with (samples read, samples in all); false cancels.
using PointProgress = std::function<bool(long long done, long long total)>;

enum class CollectStatus { Ok, Cancelled, BadColumn };

// Appends the (x, y, z) rows of the lines in `scope` to `out`. A row with a
// missing or non-finite x, y or z is skipped. Columns are database column
// indices; an index outside the database gives BadColumn and adds nothing.
CollectStatus CollectGridPoints(ZrDataBase& db, int xColumn, int yColumn, int zColumn, LineScope scope,
                                std::vector<zr::gridding::DataPoint>& out, const PointProgress& progress = {});

struct Extent {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    bool valid = false;
};
Extent PointExtent(const std::vector<zr::gridding::DataPoint>& points);

// A cell size giving about 100 cells along the longer side of the extent;
// 1 for an extent of no size.
double DefaultCellSize(const Extent& extent);
// The diagonal of the extent, rounded up to a whole number when above 1.
double DefaultSearchRadius(const Extent& extent);

struct Message {
    QString english;
    QString chinese;
    QString Text() const;
};

// The geometry covering `extent` with square cells of `cell`: nodes from the
// south-west corner until the north-east corner is covered. False (with a
// message) for a cell that is not positive, an extent that is not one, or a
// grid of more than zr::gridding::kMaxGridNodes nodes.
bool MakeGridGeometry(const Extent& extent, double cell, zr::GridGeometry& geometry, Message* error);

enum class GridMathOp : int { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };

// Whether two grids have the same nodes: same counts, and origins and cell
// sizes equal within a millionth of a cell.
bool SameGeometry(const zr::GridGeometry& a, const zr::GridGeometry& b);

// Whether a value of a grid read with `geometry` is missing.
bool IsGridNull(double value, const zr::GridGeometry& geometry);

// a (op) b node by node, nulls in either giving null, a zero divisor giving
// null, and so does a result that is not finite or beyond the null magnitude.
// The result carries a's null value. Empty when the geometries differ or a
// grid does not hold its nodes.
std::vector<double> CombineGrids(const zr::GridRaster& a, const zr::GridRaster& b, GridMathOp op);
// a (op) c, or c (op) a when `constantFirst`.
std::vector<double> CombineWithConstant(const zr::GridRaster& a, double constant, GridMathOp op, bool constantFirst);

} // namespace zr::griddlg
