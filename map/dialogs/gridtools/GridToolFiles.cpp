#include "map/dialogs/gridtools/GridToolFiles.h"

#include "libs/linedb/CZoralMath.h"
#include "libs/raster/CGrdData.h"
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

namespace zr::gridtools {

namespace {

QString GtFileSay(const char* english, const char* chinese)
{
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

// A name beside `target` that no other writer uses.
QString GtTemporaryBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1String(".part");
}

bool GtRenameOver(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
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

GridToolResult GtLibraryFailure(const CmImage& result, const char* english, const char* chinese)
{
    const QString why = result.GetLastError();
    return GtFail(why.isEmpty() ? GtFileSay(english, chinese) : why);
}

bool GtIsEmptyGrid(const CmImage& image)
{
    return image.GetGrdData().GetCols() <= 0 || image.GetGrdData().GetRows() <= 0;
}

} // namespace

QString ClippedGridEmptyMessage()
{
    return GtFileSay("The clipped grid is empty!", "裁剪后的网格为空！");
}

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

ExpandMargins ComputeExpandMargins(int width, int height, double px, double py, bool eachSide)
{
    ExpandMargins m;
    if (width <= 0 || height <= 0)
        return m;
    // Percentages beyond what a grid can grow by (or not numbers) give no
    // margin rather than an overflow; the library refuses oversized grids.
    const auto margin = [](int side, double percent) {
        const double v = std::trunc(double(side) * percent / 100.0);
        return std::isfinite(v) && v > 0.0 && v < 1e9 ? int(v) : 0;
    };
    m.columns = margin(width, px);
    m.rows = margin(height, py);
    if (!eachSide) {
        const qint64 s = std::max(qint64(width) + 2 * qint64(m.columns), qint64(height) + 2 * qint64(m.rows));
        m.columns = int((s - width) / 2);
        m.rows = int((s - height) / 2);
    }
    return m;
}

GridToolResult SaveGridImageTo(CmImage& image, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    const QString part = GtTemporaryBeside(outputPath);
    if (!image.SaveGrdDataFile(part)) {
        QFile::remove(part);
        return GtCannotWrite(outputPath);
    }
    QString error;
    if (!GtRenameOver(part, outputPath, &error))
        return GtFail(error);
    // The colours go with the grid; a property file that cannot be written
    // leaves the grid coloured by its template, so it is not an error.
    const QString property = CmImage::CreatePropertyFilePath(outputPath);
    QDir().mkpath(QFileInfo(property).absolutePath());
    image.SetPropertyPath(property);
    image.SaveGridProperty();
    image.SetSaveProperty(0);
    GridToolResult r;
    r.status = GridToolStatus::Written;
    return r;
}

GridToolResult ClipGridToFile(const CmImage& source, const MASKGRID& mask)
{
    if (mask.outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    CmImage result;
    if (!CmImage::CreateMaskImg(&source, &result, mask))
        return GtLibraryFailure(result, "The grid could not be clipped.", "无法裁剪网格。");
    if (GtIsEmptyGrid(result)) {
        GridToolResult r;
        r.status = GridToolStatus::Empty;
        r.message = ClippedGridEmptyMessage();
        return r;
    }
    return SaveGridImageTo(result, mask.outputPath);
}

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
    std::vector<std::vector<Point2d>> polygons;
    if (!CZoralMath::ReadPlyFile(polygonFile, polygons))
        return GtFail(GtFileSay("Cannot read the polygon file %1.", "无法读取多边形文件 %1。")
                        .arg(QDir::toNativeSeparators(polygonFile)));
    return ClipGridByPolygons(source, polygons, clipMode, outputPath);
}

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
    result.m_nTransform = source.m_nTransform;
    result.m_strCoordName = source.m_strCoordName;
    result.m_strProjParam = source.m_strProjParam;
    result.m_strProjParam2 = source.m_strProjParam2;
    result.SetColorTemplatePath(source.GetColorTemplatePath());
    const ExpandMargins m = ComputeExpandMargins(source.GetWidth(), source.GetHeight(), px, py, eachSide);
    const QString part = GtTemporaryBeside(outputPath);
    const int differs = QFileInfo(source.GetFilePath()).absoluteFilePath().compare(
                            QFileInfo(outputPath).absoluteFilePath(), Qt::CaseInsensitive) != 0
                            ? 1
                            : 0;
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

GridToolResult FillNullToFile(const CmImage& source, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    CmImage result;
    if (!CmImage::FillDummy(&source, &result))
        return GtLibraryFailure(result, "The grid nulls could not be filled.", "无法填充网格空值。");
    return SaveGridImageTo(result, outputPath);
}

GridToolResult ClipGridByGrid(const CmImage& source, const CGrdData& outline, const QString& outputPath)
{
    if (outputPath.isEmpty())
        return GtFail(GtFileSay("No output file was given.", "未指定输出文件。"));
    const CGrdData& g = source.GetGrdData();
    if (!source.IsGrdImg() || g.GetCols() <= 0 || g.GetRows() <= 0 || !g.GetOrigData())
        return GtFail(GtFileSay("There is no grid to clip.", "没有可裁剪的网格。"));
    const int cols = g.GetCols(), rows = g.GetRows();
    // Rows from the north, as the values are stored.
    int c0 = cols, c1 = -1, r0 = rows, r1 = -1;
    std::vector<unsigned char> keep(size_t(cols) * size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        const double y = g.GetYllCorner() + double(rows - 1 - r) * g.GetYCellSize();
        const std::span<const double> row = g.GetRow(r);
        for (int c = 0; c < cols; ++c) {
            const double x = g.GetXllCorner() + double(c) * g.GetXCellSize();
            if (!g.IsValidateData(row[size_t(c)]) || !outline.IsValidateData(outline.Interpolation_Near(x, y)))
                continue;
            keep[size_t(r) * size_t(cols) + size_t(c)] = 1;
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
    }
    if (c1 < 0) {
        GridToolResult r;
        r.status = GridToolStatus::Empty;
        r.message = ClippedGridEmptyMessage();
        return r;
    }
    CGrdData out;
    out.SetCols(c1 - c0 + 1);
    out.SetRows(r1 - r0 + 1);
    out.SetXCellSize(g.GetXCellSize());
    out.SetYCellSize(g.GetYCellSize());
    out.SetNodataValue(g.GetNodataValue());
    out.SetXllCorner(g.GetXllCorner() + double(c0) * g.GetXCellSize());
    out.SetYllCorner(g.GetYllCorner() + double(rows - 1 - r1) * g.GetYCellSize());
    std::vector<double> values;
    values.reserve(size_t(out.GetCols()) * size_t(out.GetRows()));
    for (int r = r0; r <= r1; ++r) {
        const std::span<const double> row = g.GetRow(r);
        for (int c = c0; c <= c1; ++c)
            values.push_back(keep[size_t(r) * size_t(cols) + size_t(c)] ? row[size_t(c)] : g.GetNodataValue());
    }
    if (!out.SetGrdData(std::move(values)))
        return GtFail(GtFileSay("The grid could not be clipped.", "无法裁剪网格。"));
    CmImage result;
    if (!result.CreateImage(out, source.GetColors(), out.GetCols(), out.GetRows()))
        return GtLibraryFailure(result, "The grid could not be clipped.", "无法裁剪网格。");
    result.m_nTransform = source.m_nTransform;
    result.m_strCoordName = source.m_strCoordName;
    result.m_strProjParam = source.m_strProjParam;
    result.m_strProjParam2 = source.m_strProjParam2;
    result.SetColorTemplatePath(source.GetColorTemplatePath());
    return SaveGridImageTo(result, outputPath);
}

bool WriteClipPolygonFile(const QString& path, const std::vector<model::D2DPoint>& points, QString* error)
{
    QSaveFile file(path);
    // Six decimals, right-aligned in ten places after two tabs, as the other
    // polygon writers of this program lay them out.
    QByteArray text = "poly 1\r\n";
    for (const model::D2DPoint& p : points) {
        text += "\t\t" + QByteArray::number(p.x, 'f', 6).rightJustified(10, ' ');
        text += "\t\t" + QByteArray::number(p.y, 'f', 6).rightJustified(10, ' ') + "\r\n";
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = GtFileSay("Cannot write the polygon file %1.", "无法写入多边形文件 %1。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace zr::gridtools
