/*
 * Samples a grid along parallel lines and saves the samples as a line database. GridSamplingLines
 * lays out upright lines wide enough to cover the grid at any angle, turns them about its centre
 * and clips them to its rectangle with SegmentIntersection. SaveGridAsLines then steps along each
 * clipped line, interpolates the grid, treats nulls by the chosen mode and writes the file once at
 * the end. Both derive their direction from the same azimuth, so the steps run from a line's start
 * to its end.
 */
#include "database/tools/utilities/grid/ZrGridToLines.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/tools/frame/ZrRowLimit.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"

namespace zrtool {

namespace {

// Marks "no crossing found yet" while clipping; it must stay larger than any real distance.
constexpr double kGridFar = 3.4e38;
constexpr double kGridPi = 3.141592653589793;

QString GridSpacingText()
{
    return zr::IsEnglish() ? QStringLiteral("The line spacing and the point spacing must be greater than 0!")
                           : QStringLiteral("线距和点距必须大于0！");
}

// The bounds may come in either order. The margin is needed for upright and level segments, whose
// range in one direction is a single value that a rounded crossing could miss.
bool GridWithin(double v, double a, double b)
{
    return v >= std::min(a, b) - 0.001 && v <= std::max(a, b) + 0.001;
}

void GridRemoveFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".xml"));
}

} // namespace

bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double& px, double& py)
{
    // Zero for parallel segments and for one without length; px and py are then left alone.
    // Example: (0,0)-(4,4) and (0,4)-(4,0) give d = -32, a = 0, b = -16, and so x = y = -64 / -32
    // = 2.
    const double d = (y3 - y4) * (x1 - x2) - (x3 - x4) * (y1 - y2);
    if (d == 0)
        return false;
    const double a = x1 * y2 - y1 * x2;
    const double b = x3 * y4 - y3 * x4;
    const double x = ((x3 - x4) * a - (x1 - x2) * b) / d;
    const double y = ((y3 - y4) * a - (y1 - y2) * b) / d;
    if (!GridWithin(x, x1, x2) || !GridWithin(x, x3, x4) || !GridWithin(y, y1, y2) || !GridWithin(y, y3, y4))
        return false;
    px = x;
    py = y;
    return true;
}

std::vector<ZrGridLine> GridSamplingLines(const CGrdData& grid, const ZrGridSaveParams& params, QString& refusal)
{
    refusal.clear();
    std::vector<ZrGridLine> lines;
    const double s = params.lineSpacing;
    const double ps = params.pointSpacing;
    // Written as "not greater than" so that NaN is refused as well, since every comparison with it
    // is false.
    if (!(s > 0) || !(ps > 0) || !std::isfinite(s) || !std::isfinite(ps)) {
        refusal = GridSpacingText();
        return lines;
    }
    const double x0 = grid.GetXllCorner();
    const double y0 = grid.GetYllCorner();
    const double x1 = x0 + grid.GetCols() * grid.GetXCellSize();
    const double y1 = y0 + grid.GetRows() * grid.GetYCellSize();
    const double w = x1 - x0;
    const double h = y1 - y0;
    const double diag = std::sqrt(w * w + h * h);
    const double cx = (x0 + x1) / 2;
    const double cy = (y0 + y1) / 2;
    // Whole spacings added on each side so that the turned lines still reach the corners. A 30 by
    // 40 grid has a diagonal of 50; with spacing 10, gx = ceil(20 * 0.5 / 10) = 1, so the lines
    // span 50 instead of 30.
    const double gx = std::ceil((diag - w) * 0.5 / s);
    const double gy = std::ceil((diag - h) * 0.5 / s);
    const double first = x0 - gx * s;
    const double last = x1 + gx * s;
    // Counted before anything is made: a tiny spacing on a large grid would
    // otherwise make billions of lines or samples.
    const long long count = RegularRowCount(first, last, s);
    if (count < 0 || !RowsWithinLimit(static_cast<long long>(std::floor(diag / ps + 0.5)))) {
        refusal = RowLimitText();
        return lines;
    }
    // The loop adds up v, so rounding may make it differ from the count by a line; hence the spare
    // place.
    lines.reserve(static_cast<std::size_t>(count) + 1);
    for (double v = first; v <= last; v += s)
        lines.push_back({v, y0 - gy * s, v, y1 + gy * s});

    // Turns clockwise about the centre. At 90 degrees ca is 0 and sa is 1, so a point due north of
    // the centre moves due east of it.
    const double a = params.azimuth * kGridPi / 180;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    for (ZrGridLine& l : lines) {
        const double sx = (l.sx - cx) * ca + (l.sy - cy) * sa + cx;
        const double sy = (l.sy - cy) * ca - (l.sx - cx) * sa + cy;
        const double ex = (l.ex - cx) * ca + (l.ey - cy) * sa + cx;
        const double ey = (l.ey - cy) * ca - (l.ex - cx) * sa + cy;
        l = {sx, sy, ex, ey};
    }

    // Clipped to the rectangle; the crossings with the top, left, bottom and
    // right edges, in that order, set the ends.
    const double edges[4][4] = {{x0, y1, x1, y1}, {x0, y0, x0, y1}, {x0, y0, x1, y0}, {x1, y0, x1, y1}};
    std::vector<ZrGridLine> clipped;
    clipped.reserve(lines.size());
    for (const ZrGridLine& l : lines) {
        double sx = l.sx, sy = l.sy, tx = l.ex, ty = l.ey;
        double e = kGridFar;
        for (const auto& edge : edges) {
            double px = 0, py = 0;
            if (!SegmentIntersection(l.sx, l.sy, l.ex, l.ey, edge[0], edge[1], edge[2], edge[3], px, py))
                continue;
            const double d = std::sqrt((px - l.sx) * (px - l.sx) + (py - l.sy) * (py - l.sy));
            // The first crossing sets both ends. A later one nearer to the line's start than the
            // one before moves the start, otherwise the end: crossings at distances 12 and then 4
            // leave the start at 4 and the end at 12. This keeps the line's direction.
            if (e > d) {
                if (e == kGridFar) {
                    tx = px;
                    ty = py;
                }
                sx = px;
                sy = py;
            } else {
                tx = px;
                ty = py;
            }
            e = d;
        }
        // A line that met no edge lies outside and is dropped here, before lines are numbered.
        if (e != kGridFar)
            clipped.push_back({sx, sy, tx, ty});
    }
    return clipped;
}

ZrGridSaveResult SaveGridAsLines(const CGrdData& grid, const ZrGridSaveParams& params, const QString& path,
                                 QString& message, const std::function<bool(long long, long long)>& step)
{
    message.clear();
    if (grid.IsNullGrd())
        return ZrGridSaveResult::NoData;
    const std::vector<ZrGridLine> lines = GridSamplingLines(grid, params, message);
    // The message is what tells a refusal from a plain empty list, and no database exists yet at
    // this point.
    if (!message.isEmpty())
        return ZrGridSaveResult::Refused;

    // Unit step along the azimuth: 0 degrees goes north, 90 degrees east.
    const double a = params.azimuth * kGridPi / 180;
    const double dirX = std::sin(a);
    const double dirY = std::cos(a);
    const double ps = params.pointSpacing;
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    const int cx = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 1);
    const int cy = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 1);
    const int cz = db->AddChannel(QStringLiteral("Z"), ZR_STYLE_NUMERIC, 1);
    const int ci = params.indexColumn ? db->AddChannel(QStringLiteral("Index"), ZR_STYLE_NUMERIC, 1) : -1;
    db->BeginBulkChange();
    bool ok = true;
    std::vector<double> xs, ys, zs, is;
    const long long total = static_cast<long long>(lines.size());
    for (std::size_t b = 0; b < lines.size() && ok; ++b) {
        if (step && !step(static_cast<long long>(b), total)) {
            // This early return has to end the bulk change itself; the other ways out of the loop
            // reach the call after it.
            db->EndBulkChange();
            db.reset();
            GridRemoveFile(path);
            return ZrGridSaveResult::Cancelled;
        }
        const ZrGridLine& l = lines[b];
        const double length = std::sqrt((l.ex - l.sx) * (l.ex - l.sx) + (l.ey - l.sy) * (l.ey - l.sy));
        // Rounded to the nearest count: length 100 at spacing 30 gives floor(3.83) = 3 samples, at
        // 0, 30 and 60. The last one thus lies at least half a spacing before the end.
        const double samples = std::floor(length / ps + 0.5); // within the row limit: length <= diagonal
        const long long n = samples > 0 ? static_cast<long long>(samples) : 0;
        xs.clear();
        ys.clear();
        zs.clear();
        is.clear();
        for (long long k = 0; k < n; ++k) {
            const double x = l.sx + k * ps * dirX;
            const double y = l.sy + k * ps * dirY;
            double z = grid.Interpolation_IDW(x, y, 2);
            if (grid.IsValidateData(z) == 0) {
                if (params.nullMode == 0)
                    continue;
                z = ZR_NULL_VALUE;
            }
            xs.push_back(x);
            ys.push_back(y);
            zs.push_back(z);
            // Numbered by position along the line, so removed nulls leave gaps.
            is.push_back(static_cast<double>(k + 1));
        }
        std::size_t from = 0, to = zs.size();
        // Trims the ends and keeps inner nulls: null, null, 5, null, 7, null gives from = 2 and to
        // = 5, three rows. A line of nulls alone ends with from equal to to.
        if (params.nullMode == 2) {
            while (from < to && zs[from] == ZR_NULL_VALUE)
                ++from;
            while (to > from && zs[to - 1] == ZR_NULL_VALUE)
                --to;
        }
        const int rows = static_cast<int>(to - from);
        if (rows == 0)
            continue; // a line without rows is not kept (its number is used)
        const int index = db->AddLine(0, QStringLiteral("Line"), QString::number(b + 1));
        ZrLine* line = index >= 0 ? db->GetLine(index) : nullptr;
        if (line == nullptr) {
            ok = false;
            break;
        }
        // The same offset and row count go to every column, which keeps the trimmed rows aligned.
        ok = line->GetChannel(cx)->SetChannelData(xs.data() + from, rows)
            && line->GetChannel(cy)->SetChannelData(ys.data() + from, rows)
            && line->GetChannel(cz)->SetChannelData(zs.data() + from, rows)
            && (ci < 0 || line->GetChannel(ci)->SetChannelData(is.data() + from, rows));
    }
    db->EndBulkChange();
    if (ok) {
        // Reached when no line kept a row; the file is still saved and the result is Written.
        if (db->GetLineCount() == 0)
            db->AddDefaultDB();
        db->SetIndex(0);
        ok = db->SaveFile();
        if (!ok)
            message = db->GetLastError();
    }
    db.reset();
    if (!ok) {
        GridRemoveFile(path);
        // Also covers a failure inside the loop, which sets no message of its own.
        if (message.isEmpty())
            message = zr::IsEnglish() ? QStringLiteral("The database could not be written!")
                                      : QStringLiteral("数据库无法写入！");
        return ZrGridSaveResult::Failed;
    }
    return ZrGridSaveResult::Written;
}

} // namespace zrtool
