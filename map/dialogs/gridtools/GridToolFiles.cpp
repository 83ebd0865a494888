/*
 * Carries out the grid tools and reports each outcome as a GridToolResult. The tools that start
 * from an open CmImage build a second image from it, so the open one is only read, and save that
 * image under a temporary name that is then renamed over the target. The outline clip instead
 * reads two grid files into rasters, sets rejected cells to null in the clip raster's own buffer,
 * and slides the surviving rectangle to the front of that buffer before writing it. Output paths
 * are tested before the grid work starts, and errors travel back as ready-to-show text in the
 * current language.
 */
#include "map/dialogs/gridtools/GridToolFiles.h"

#include "libs/linedb/CZoralMath.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "platform/text/ZrLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace zr::gridtools {

namespace {

// Picks the language at the moment of the call, so a message follows the setting in force when it
// is made. Both literals must be UTF-8.
QString GtFileSay(const char* english, const char* chinese)
{
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

// A name beside `target` that no other writer uses.
QString GtTemporaryBeside(const QString& target)
{
    // For /data/a.grd this gives /data/.a.grd.<random>.part, the random part being 64 bits written
    // in base 36. Staying in the target's own folder matters: the later rename then stays on one
    // file system, where it can replace the target without copying data.
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1String(".part");
}

// Last step of a save: on success `from` has become `to`. On failure the temporary file is
// removed, `to` is left alone, and `error`, which may be null, receives the message.
bool GtRenameOver(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    // QFile::rename refuses a target that exists, while this rename replaces it, which is what
    // saving over an earlier result needs. The error_code form reports failure through `ec` and
    // not by an exception.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (!ec)
        return true;
    QFile::remove(from);
    if (error)
        *error = GtFileSay("Cannot write the file %1.", "无法写入文件 %1。").arg(QDir::toNativeSeparators(to));
    return false;
}

GridToolResult GtFail(const QString& message)
{
    GridToolResult r;
    r.status = GridToolStatus::Failed;
    r.message = message;
    return r;
}

GridToolResult GtCannotWrite(const QString& path)
{
    return GtFail(GtFileSay("Cannot write the grid file %1.", "无法写入网格文件 %1。").arg(QDir::toNativeSeparators(path)));
}

// Prefers the reason the library left in the result image. The two texts are the fallback for a
// failure that came without one, so the user never gets an empty message.
GridToolResult GtLibraryFailure(const CmImage& result, const char* english, const char* chinese)
{
    const QString why = result.GetLastError();
    return GtFail(why.isEmpty() ? GtFileSay(english, chinese) : why);
}

// A clip call may succeed and still leave no columns or no rows. The clip tools test for that
// before saving, to report Empty and write nothing.
bool GtIsEmptyGrid(const CmImage& image)
{
    return image.GetGrdData().GetCols() <= 0 || image.GetGrdData().GetRows() <= 0;
}

} // namespace

QString ClippedGridEmptyMessage()
{
    return GtFileSay("The clipped grid is empty!", "裁剪后的网格为空！");
}

// The corners may come in any order: a = (10, 5) and b = (2, 8) give X 2 to 10 and Y 5 to 8. X and
// Y are sorted separately, so neither point need be the lower-left one.
MASKGRID ClipRectangleFromPoints(const QString& outputPath, const model::D2DPoint& a, const model::D2DPoint& b)
{
    MASKGRID m;
    m.outputPath = outputPath;
    m.minX = std::min(a.x, b.x);
    m.maxX = std::max(a.x, b.x);
    m.minY = std::min(a.y, b.y);
    m.maxY = std::max(a.y, b.y);
    return m;
}

// The counts are per side, so the grid grows by twice each. For 100 x 50 at 10 percent both ways,
// eachSide gives 10 columns and 5 rows. Without it the longer grown side, max(120, 60) = 120,
// becomes the target for both directions, giving 10 columns and 35 rows, hence 120 x 120. A width
// or height of zero or less gives no margins.
ExpandMargins ComputeExpandMargins(int width, int height, double px, double py, bool eachSide)
{
    ExpandMargins m;
    if (width <= 0 || height <= 0)
        return m;
    // Percentages beyond what a grid can grow by (or not numbers) give no
    // margin rather than an overflow; the library refuses oversized grids.
    const auto margin = [](int side, double percent) {
        // Fractions of a node are dropped: 7 percent of 150 is 10.5 and gives 10. The tests run on
        // the double, before the cast, because casting a NaN or a value beyond int is undefined.
        const double v = std::trunc(double(side) * percent / 100.0);
        return std::isfinite(v) && v > 0.0 && v < 1e9 ? int(v) : 0;
    };
    m.columns = margin(width, px);
    m.rows = margin(height, py);
    if (!eachSide) {
        // Summed in 64 bits, since a side plus two margins of nearly 1e9 can pass the int range.
        // Halving the difference below brings it back within int.
        const qint64 s = std::max(qint64(width) + 2 * qint64(m.columns), qint64(height) + 2 * qint64(m.rows));
        // Halving drops an odd remainder: for 101 x 50 at 10 percent the target is 121, the rows
        // get (121 - 50) / 2 = 35 per side, and the height ends at 120, one short of a true
        // square.
        m.columns = int((s - width) / 2);
        m.rows = int((s - height) / 2);
    }
    return m;
}

// Shared last stage of the rectangle clip, the polygon clip and the null fill. The grid goes first
// to the temporary file, then over the target, and the colour properties come last, so a failure
// in the first two steps returns before the property file is touched.
GridToolResult SaveGridImageTo(CmImage& image, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    const QString part = GtTemporaryBeside(outputPath);
    if (!image.SaveGrdDataFile(part)) {
        // A failed save may have left part of a file under the temporary name.
        QFile::remove(part);
        return GtCannotWrite(outputPath);
    }
    QString error;
    if (!GtRenameOver(part, outputPath, &error))
        return GtFail(error);
    // The colours go with the grid; a property file that cannot be written
    // leaves the grid coloured by its template, so it is not an error.
    const QString property = CmImage::CreatePropertyFilePath(outputPath);
    // The property file's folder may not exist yet. Its path is derived from the final output
    // name, not from the temporary one, so that it belongs to the grid the user will open.
    QDir().mkpath(QFileInfo(property).absolutePath());
    image.SetPropertyPath(property);
    image.SaveGridProperty();
    image.SetSaveProperty(0);
    GridToolResult r;
    r.status = GridToolStatus::Written;
    return r;
}

// The rectangle and the output path both travel in `mask`. The path is tested first, so a missing
// name costs no clipping work.
GridToolResult ClipGridToFile(const CmImage& source, const MASKGRID& mask)
{
    if (mask.outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    CmImage result;
    if (!CmImage::CreateMaskImg(&source, &result, mask))
        return GtLibraryFailure(result, "The grid could not be clipped.", "无法裁剪网格。");
    // The library call succeeded here, so this is the Empty outcome and not a failure. An existing
    // output file stays as it was.
    if (GtIsEmptyGrid(result)) {
        GridToolResult r;
        r.status = GridToolStatus::Empty;
        r.message = ClippedGridEmptyMessage();
        return r;
    }
    return SaveGridImageTo(result, mask.outputPath);
}

// Same course as the rectangle clip, with the polygons held in memory. `clipMode` goes to the
// library unchanged, without a range check here.
GridToolResult ClipGridByPolygons(const CmImage& source, const std::vector<std::vector<Point2d>>& polygons,
                                  int clipMode, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    CmImage result;
    if (!CmImage::CreateMaskImgFromPolygon(&source, &result, polygons, clipMode))
        return GtLibraryFailure(result, "The grid could not be clipped.", "无法裁剪网格。");
    if (GtIsEmptyGrid(result)) {
        GridToolResult r;
        r.status = GridToolStatus::Empty;
        r.message = ClippedGridEmptyMessage();
        return r;
    }
    return SaveGridImageTo(result, outputPath);
}

GridToolResult ClipGridByPolygonFile(const CmImage& source, const QString& polygonFile, int clipMode,
                                     const QString& outputPath)
{
    // The polygon file is read before the output path is tested in ClipGridByPolygons, so when
    // both are bad the user hears about the polygon file.
    std::vector<std::vector<Point2d>> polygons;
    if (!CZoralMath::ReadPlyFile(polygonFile, polygons))
        return GtFail(GtFileSay("Cannot read the polygon file %1.", "无法读取多边形文件 %1。")
                        .arg(QDir::toNativeSeparators(polygonFile)));
    return ClipGridByPolygons(source, polygons, clipMode, outputPath);
}

// Expands a copy of the source image. The library's Expand writes the file itself, which is why
// this does not go through SaveGridImageTo but repeats its rename and property steps.
GridToolResult ExpandGridToFile(const CmImage& source, double px, double py, bool eachSide,
                                const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    if (!source.IsGrdImg() || source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return GtFail(GtFileSay("There is no grid to expand.", "没有可扩展的网格。"));
    CmImage result;
    if (!result.CreateImage(source.GetGrdData(), source.GetColors(), source.GetWidth(), source.GetHeight()))
        return GtLibraryFailure(result, "The grid could not be expanded.", "无法扩展网格。");
    // CreateImage was given only the grid, the colours and the size. The transform, coordinate
    // names and projection parameters, and the colour template, are copied by hand, and before
    // Expand, because Expand is what writes the output.
    result.m_nTransform = source.m_nTransform;
    result.m_strCoordName = source.m_strCoordName;
    result.m_strProjParam = source.m_strProjParam;
    result.m_strProjParam2 = source.m_strProjParam2;
    result.SetColorTemplatePath(source.GetColorTemplatePath());
    // Margins of zero are not an error: the file is still written, at the source's size.
    const ExpandMargins m = ComputeExpandMargins(source.GetWidth(), source.GetHeight(), px, py, eachSide);
    const QString part = GtTemporaryBeside(outputPath);
    // Compares the source with the real target, since the temporary name would differ from the
    // source in any case. The comparison ignores letter case, so /d/G.grd and /d/g.grd count as
    // one file and give 0.
    const int differs = QFileInfo(source.GetFilePath()).absoluteFilePath().compare(
                            QFileInfo(outputPath).absoluteFilePath(), Qt::CaseInsensitive) != 0
                            ? 1
                            : 0;
    // The same column count goes to left and right and the same row count to top and bottom, which
    // keeps the old grid centred in the new one.
    if (!result.Expand(m.columns, m.columns, m.rows, m.rows, part, differs)) {
        QFile::remove(part);
        return GtLibraryFailure(result, "The grid could not be expanded.", "无法扩展网格。");
    }
    QString error;
    if (!GtRenameOver(part, outputPath, &error))
        return GtFail(error);
    const QString property = CmImage::CreatePropertyFilePath(outputPath);
    QDir().mkpath(QFileInfo(property).absolutePath());
    result.SetPropertyPath(property);
    result.SaveGridProperty();
    GridToolResult r;
    r.status = GridToolStatus::Written;
    return r;
}

// The filled grid is built in a separate image, so the open grid keeps its nulls whatever happens
// here.
GridToolResult FillNullToFile(const CmImage& source, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    CmImage result;
    if (!CmImage::FillDummy(&source, &result))
        return GtLibraryFailure(result, "The grid nulls could not be filled.", "无法填充网格空值。");
    return SaveGridImageTo(result, outputPath);
}

namespace {

// A node value that holds data: not within the tolerance of the null value
// (the reader has already turned huge and not-a-number values into it).
inline bool GtOutlineValid(double v, double nullValue)
{
    // The first test is written as a negated "less than", so it lets a NaN through. The magnitude
    // test then rejects it, because a comparison with NaN is false.
    return !(std::fabs(v - nullValue) < kGridNullTolerance) && std::fabs(v) <= kGridNullMagnitude;
}

// Reads one input of the outline clip into `out`. A Written status means only that the raster is
// ready for use: nothing goes to disk here.
GridToolResult GtReadForClip(const QString& path, GridRaster& out)
{
    const GridReadResult read = ReadGridFile(path, out);
    // The value count must match the geometry, because the clip and the crop index the buffer by
    // rows and columns without further checks.
    if (read.Ok() && !out.geometry.IsEmpty() && qsizetype(out.values.size()) == out.geometry.NodeCount()) {
        GridToolResult r;
        r.status = GridToolStatus::Written;
        return r;
    }
    const QString why = read.Ok() ? GtFileSay("The grid holds no nodes.", "网格没有节点。") : read.Message();
    return GtFail(GtFileSay("Cannot read the grid %1: %2", "无法读取网格 %1：%2").arg(QDir::toNativeSeparators(path), why));
}

// Where a coordinate falls among `count` reference nodes from `origin`,
// `step` apart: the nearest node's index, or -1 when the coordinate lies
// outside origin .. origin + count * step or that node is not there.
inline int GtNearestNode(double v, double origin, double step, int count)
{
    // With origin 0, step 10 and 5 nodes, 23 gives 2.8 and so node 2, and 26 gives 3.1 and so node
    // 3. A coordinate of 48 lies inside the limit of 50 but gives 5.3, for which there is no node,
    // hence -1. The min and max let the step be negative.
    const double end = origin + double(count) * step;
    // Written as a negation so that a NaN coordinate also ends in -1.
    if (!(v >= std::min(origin, end) && v <= std::max(origin, end)))
        return -1;
    const double t = (v - origin) / step + 0.5;
    // Compared as a double first: the integer part of a value outside the
    // int range has no meaning.
    if (!(t > -1.0 && t < double(count)))
        return -1;
    return int(t);
}

} // namespace

// Walks the clip grid row by row from the south, decides which cells to keep from the nearest
// reference node, and writes the bounding rectangle of those cells. Both grids are held in memory,
// and the output is not touched until the whole walk is done, so an early return leaves an
// existing file alone.
GridToolResult ClipGridByGridOutline(const QString& referencePath, const QString& clipPath,
                                     const QString& outputPath, GridOutlineMode mode,
                                     const GridClipProgress& progress)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    GridRaster clip;
    if (GridToolResult r = GtReadForClip(clipPath, clip); !r.Ok())
        return r;
    // The clip grid's buffer is changed below: the same file as reference
    // grid is read once and copied.
    GridRaster reference;
    if (QFileInfo(referencePath).absoluteFilePath() == QFileInfo(clipPath).absoluteFilePath())
        reference = clip;
    else if (GridToolResult r = GtReadForClip(referencePath, reference); !r.Ok())
        return r;

    // References into the two rasters, not copies. The geometry stays unchanged while values are
    // overwritten, so the null value and the sizes remain valid to the end.
    const GridGeometry& rg = reference.geometry;
    const GridGeometry& gg = clip.geometry;
    const int gCols = gg.columns, gRows = gg.rows;
    const bool internal = mode == GridOutlineMode::Internal;

    // The reference column nearest each clip column does not change from row
    // to row: found once.
    std::vector<int> nearColumn(size_t(gCols), -1);
    for (int c = 0; c < gCols; ++c)
        nearColumn[size_t(c)] = GtNearestNode(gg.originX + double(c) * gg.cellWidth, rg.originX, rg.cellWidth, rg.columns);

    // One row's keep flags at a time: a cell not kept is nulled in the clip
    // grid's own buffer at once, and the rows and columns kept bound the
    // output, which is then cut out of that same buffer.
    std::vector<unsigned char> flags(static_cast<size_t>(gCols));
    // The bounds start inverted so that the first kept cell sets them through min and max. A
    // lastRow still at -1 after the loop means that nothing was kept.
    int firstCol = gCols, lastCol = -1, firstRow = gRows, lastRow = -1;
    // The limit lies one whole cell beyond the last reference node, which sits at originY + (rows
    // - 1) * cellHeight. A row can therefore pass the range test and still find no nearest node.
    const double yEnd = rg.originY + double(rg.rows) * rg.cellHeight;
    for (int k = 0; k < gRows; ++k) {
        // k counts rows from the south while the buffer holds the north row first, hence Row(gRows
        // - 1 - k) below: with 4 rows, k = 0 is buffer row 3.
        const double y = gg.originY + double(k) * gg.cellHeight;
        if (!(y >= std::min(rg.originY, yEnd) && y <= std::max(rg.originY, yEnd))) {
            // Outside the reference rows: nothing is judged, nothing reported.
            if (!internal) {
                // An external clip keeps this row in full, so the column bounds open to the whole
                // width at once and the row's values need no change.
                firstCol = 0;
                lastCol = gCols - 1;
                firstRow = std::min(firstRow, k);
                lastRow = std::max(lastRow, k);
            } else {
                const std::span<double> row = clip.Row(gRows - 1 - k);
                std::fill(row.begin(), row.end(), gg.nullValue);
            }
            continue;
        }
        // The flags start at the answer for a cell with no valid reference node: dropped for an
        // internal clip, kept for an external one. Only a valid node flips them, so cells beyond
        // the last reference column, and rows where q is -1, need no case of their own.
        std::fill(flags.begin(), flags.end(), internal ? 0 : 1);
        const int q = GtNearestNode(y, rg.originY, rg.cellHeight, rg.rows);
        if (q >= 0) {
            const std::span<const double> refRow = reference.Row(rg.rows - 1 - q);
            const unsigned char hit = internal ? 1 : 0;
            for (int c = 0; c < gCols; ++c) {
                const int m = nearColumn[size_t(c)];
                if (m >= 0 && GtOutlineValid(refRow[size_t(m)], rg.nullValue))
                    flags[size_t(c)] = hit;
            }
        }
        const std::span<double> row = clip.Row(gRows - 1 - k);
        // First and last kept column of this row. They go by the flags and not by the values, so a
        // kept cell widens the bounds even if the clip grid already holds a null there.
        int c0 = -1, c1 = -1;
        for (int c = 0; c < gCols; ++c) {
            if (flags[size_t(c)]) {
                if (c0 < 0)
                    c0 = c;
                c1 = c;
            } else {
                row[size_t(c)] = gg.nullValue;
            }
        }
        if (c0 >= 0) {
            firstCol = std::min(firstCol, c0);
            lastCol = std::max(lastCol, c1);
            firstRow = std::min(firstRow, k);
            lastRow = std::max(lastRow, k);
        }
        // Asked after the row is finished, and not for rows outside the reference range, which
        // have left the loop body by then. `progress` may be empty. Stopping is harmless to the
        // output, as only the buffer in memory has changed.
        if (progress && !progress(k, gRows)) {
            GridToolResult r;
            r.status = GridToolStatus::Cancelled;
            return r;
        }
    }
    if (lastRow < 0) {
        GridToolResult r;
        r.status = GridToolStatus::Empty;
        r.message = GtFileSay("The grid is empty after clipping!", "裁剪后网格为空！");
        return r;
    }

    GridGeometry out;
    out.columns = lastCol - firstCol + 1;
    out.rows = lastRow - firstRow + 1;
    out.cellWidth = gg.cellWidth;
    out.cellHeight = gg.cellHeight;
    out.nullValue = gg.nullValue;
    // The origin moves with the crop: from 100 with cells of 5, dropping 3 columns gives 115.
    // Since row indexes count from the south, firstRow moves the Y origin in the same way.
    out.originX = gg.originX + double(firstCol) * gg.cellWidth;
    out.originY = gg.originY + double(firstRow) * gg.cellHeight;
    // The crop moves each kept row segment to the front of the buffer, north
    // first: every value moves to a place at or before its own, so nothing
    // is overwritten before it is moved.
    double* values = clip.values.data();
    size_t to = 0;
    // Runs from the highest k down, because the northernmost row comes first in the buffer.
    for (int k = lastRow; k >= firstRow; --k) {
        // Example with 4 columns and 3 rows, keeping columns 1 to 2 and rows 0 to 1: k = 1 starts
        // at 1 * 4 + 1 = 5 and goes to 0, then k = 0 starts at 2 * 4 + 1 = 9 and goes to 2.
        const size_t from = size_t(gRows - 1 - k) * size_t(gCols) + size_t(firstCol);
        std::copy(values + from, values + from + size_t(out.columns), values + to);
        to += size_t(out.columns);
    }
    // The buffer keeps its old size, so the view is limited to the `to` values moved, which is
    // out.columns * out.rows.
    const std::span<const double> cropped(values, to);
    QString error;
    if (!WriteNativeGrid(outputPath, out, cropped, &error))
        return GtFail(GtFileSay("Cannot write the grid file %1.", "无法写入网格文件 %1。").arg(QDir::toNativeSeparators(outputPath)) +
                      (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
    GridToolResult r;
    r.status = GridToolStatus::Written;
    return r;
}

// Builds the whole text in memory and writes it in one go. Points are written in the order given,
// and the first one is not repeated at the end to close the ring.
bool WriteClipPolygonFile(const QString& path, const std::vector<model::D2DPoint>& points, QString* error)
{
    // QSaveFile collects the data in a temporary file and replaces `path` only in commit().
    // Leaving without a commit discards it.
    QSaveFile file(path);
    // Six decimals, right-aligned in ten places after two tabs, as the other
    // polygon writers of this program lay them out.
    QByteArray text = "poly 1\r\n";
    for (const model::D2DPoint& p : points) {
        // 12.5 becomes 12.500000 with one blank before it. The width is a minimum: longer numbers
        // are written in full, not cut.
        text += "\t\t" + QByteArray::number(p.x, 'f', 6).rightJustified(10, ' ');
        text += "\t\t" + QByteArray::number(p.y, 'f', 6).rightJustified(10, ' ') + "\r\n";
    }
    // The order of the tests matters: a short write must stop the commit, or a truncated file
    // would replace the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = GtFileSay("Cannot write the polygon file %1.", "无法写入多边形文件 %1。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace zr::gridtools
