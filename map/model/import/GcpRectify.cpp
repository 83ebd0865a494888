/*
 * Turns registration files into lists of control points, and warps a picture through such a list
 * into a GeoTIFF. Both public rectify functions end in one routine and differ in which way the
 * output rows run. That routine measures the points' extent, refuses bad points, sizes and paths
 * before it creates the output, and hands the pixels to GcpWarpRows. It then flushes and closes
 * the file, as write errors can still come up there, and removes a result that failed.
 */
#include "map/model/import/GcpRectify.h"

#include "libs/linedb/ProcessTools.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/import/GcpWarp.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cpl_error.h>
#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace zr::mapimport {

namespace {

// scanf's "%lf" in the C locale: leading white space skipped, then the
// longest number. Null when there is none.
const char* GcpScanNumber(const char* p, const char* end, double& value)
{
    // from_chars skips no white space itself, so the six characters that scanf skips in the C
    // locale are passed here.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    // from_chars refuses a leading '+', which scanf accepts. "+-5" keeps its '+' and so fails, as
    // it does in scanf.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    // The decimal sign is '.' whatever the locale. "nan" and "inf" are accepted here, so
    // ReadGcpFile tests the values afterwards; a number out of range, such as 1e999, counts as no
    // number.
    const auto [next, ec] = std::from_chars(p, end, value, std::chars_format::general);
    return ec == std::errc() ? next : nullptr;
}

// "%lf,%lf,%lf,%lf,%lf": the numbers read before the first mismatch.
int GcpScanValues(const QByteArray& text, double (&values)[5])
{
    const char* p = text.constData();
    const char* end = p + text.size();
    int count = 0;
    for (; count < 5; ++count) {
        // The comma must follow the number directly: "10,20,,5" gives 2, and "10 ,20" gives 1.
        // White space after a comma is fine.
        if (count > 0) {
            if (p >= end || *p != ',')
                break;
            ++p;
        }
        // A failed scan leaves values[count] as the caller set it, which is how a missing Z stays
        // 0.
        const char* next = GcpScanNumber(p, end, values[count]);
        if (!next)
            break;
        p = next;
    }
    return count;
}

// The index follows the order of GcpSet::Corner, so it can be used directly on the corner arrays.
// -1 means an ordinary point.
int GcpCornerOfKey(const QString& key)
{
    static const char* const names[4] = {"GCPLT", "GCPRT", "GCPRB", "GCPLB"};
    for (int i = 0; i < 4; ++i)
        if (key.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The picture's path up to the last '.' of its file name.
QString GcpPathStem(const QString& imagePath)
{
    // Both separators count, and a missing character gives -1. "D:/a.b/scan" has its last dot at 4
    // and its last slash at 6, so the path is returned whole.
    const qsizetype slash = std::max(imagePath.lastIndexOf(QLatin1Char('/')), imagePath.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? imagePath.left(dot) : imagePath;
}

// True when the positions span an area: not all on one line (of any
// direction), within a relative tolerance for rounding.
template <typename Get>
bool GcpSpanArea(const std::vector<GDAL_GCP>& gcps, Get get)
{
    // With no points the loops do not run, both scatter sums stay 0 and the answer is false.
    const double n = static_cast<double>(gcps.size());
    double mx = 0.0, my = 0.0;
    for (const GDAL_GCP& g : gcps) {
        const auto [x, y] = get(g);
        mx += x / n;
        my += y / n;
    }
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const GDAL_GCP& g : gcps) {
        const auto [x, y] = get(g);
        sxx += (x - mx) * (x - mx);
        syy += (y - my) * (y - my);
        sxy += (x - mx) * (y - my);
    }
    // The determinant of the scatter is 0 for points on one line: (0,0), (1,1), (2,2) give sxx =
    // syy = sxy = 2, and 4 - 4 = 0. The corners of a 2 x 2 square give 4, 4 and 0, so 16 passes.
    // Scaling the limit by sxx * syy makes the test independent of the units.
    return sxx > 0.0 && syy > 0.0 && sxx * syy - sxy * sxy > 1e-12 * sxx * syy;
}

// One text for the refusals that lie with the points: values that are not finite, no area, no
// usable cell size, or no spline.
void GcpPointsMessage()
{
    items::ShowMessage(QStringLiteral("Error occur with control points!"), QStringLiteral("控制点有误！"));
}

// Closes the data set on every early return. Code that closes the handle itself must null it
// afterwards, or it would be closed twice.
struct GcpDatasetCloser {
    GDALDatasetH handle = nullptr;
    ~GcpDatasetCloser()
    {
        if (handle)
            GDALClose(handle);
    }
};

// The extent is written to the caller's variables before any check, so they change even when the
// result is empty.
QString GcpRectify(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin, double& xmax,
                   double& ymin, double& ymax, const QString& outputPathIn, bool northUp)
{
    // An empty list leaves the minimum above the maximum, which the span test below refuses. A NaN
    // never replaces a bound, as std::min and std::max keep their first argument when the
    // comparison fails.
    xmin = ymin = 3.4e38;
    xmax = ymax = -3.4e38;
    for (const GDAL_GCP& g : gcps) {
        xmin = std::min(xmin, g.dfGCPX);
        xmax = std::max(xmax, g.dfGCPX);
        ymin = std::min(ymin, g.dfGCPY);
        ymax = std::max(ymax, g.dfGCPY);
    }

    QString outputPath = outputPathIn;
    // Only the derived path goes through CheckFileCreate; a path given by the caller first meets
    // the disk in GDALCreate.
    if (outputPath.isEmpty()) {
        outputPath = RectifiedImagePathFor(imagePath);
        if (!ProcessTools::CheckFileCreate(outputPath, 0))
            return {};
    }

    // This limit also keeps the later casts of the point count to int within range.
    if (static_cast<std::int64_t>(gcps.size()) > kGcpMaxPoints) {
        items::ShowMessage(
            QStringLiteral("Too many control points: %1. A rectification takes at most %2.").arg(gcps.size()).arg(kGcpMaxPoints),
            QStringLiteral("控制点过多：%1 个。校正最多使用 %2 个。").arg(gcps.size()).arg(kGcpMaxPoints));
        return {};
    }
    // The extent loop passes over NaN without a trace, so the spans alone would not reveal one.
    for (const GDAL_GCP& g : gcps) {
        if (!std::isfinite(g.dfGCPPixel) || !std::isfinite(g.dfGCPLine) || !std::isfinite(g.dfGCPX)
            || !std::isfinite(g.dfGCPY)) {
            GcpPointsMessage();
            return {};
        }
    }
    // Points on one line, in the map or in the picture, give no spline (a
    // vertical or horizontal one would also give cells of size 0).
    const double spanX = xmax - xmin;
    const double spanY = ymax - ymin;
    // Finite coordinates can still have an infinite difference: -1e308 and 1e308 are 2e308 apart,
    // beyond what a double holds.
    if (gcps.empty() || !(spanX > 0.0) || !(spanY > 0.0) || !std::isfinite(spanX) || !std::isfinite(spanY)
        || !GcpSpanArea(gcps, [](const GDAL_GCP& g) { return std::pair{g.dfGCPX, g.dfGCPY}; })
        || !GcpSpanArea(gcps, [](const GDAL_GCP& g) { return std::pair{g.dfGCPPixel, g.dfGCPLine}; })) {
        GcpPointsMessage();
        return {};
    }

    zr::gdal::RegisterDrivers();
    zr::gdal::QuietErrors quiet;
    const QByteArray sourceName = QFile::encodeName(imagePath);
    GcpDatasetCloser source;
    source.handle = GDALOpenEx(sourceName.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!source.handle || GDALGetRasterCount(source.handle) < 1) {
        items::ShowMessage(QStringLiteral("Cannot open the picture %1.").arg(imagePath),
                           QStringLiteral("无法打开图片 %1。").arg(imagePath));
        return {};
    }
    const int width = GDALGetRasterXSize(source.handle);
    const int height = GDALGetRasterYSize(source.handle);
    const int bands = GDALGetRasterCount(source.handle);
    GDALRasterBandH firstBand = GDALGetRasterBand(source.handle, 1);
    // The type of band 1 stands for the whole picture: the output and all reads use it.
    const GDALDataType type = GDALGetRasterDataType(firstBand);

    // Whole pixels, as the cell divides the extents; a quotient a rounding
    // error below a whole number counts as that number.
    const double cell = std::min(spanX / width, spanY / height);
    // A 400 x 100 picture over a span of 1000 x 500 has the quotients 2.5 and 5, so the cell is
    // 2.5 and the output 400 x 200. Without the factor, a quotient of 399.99999999999994 would
    // lose a column.
    const auto wholeCells = [cell](double span) { return std::floor(span / cell * (1.0 + 1e-12)); };
    // The cell can underflow to 0 for tiny spans; infinity stands in for the division and is
    // refused below.
    const double columns = cell > 0.0 ? wholeCells(spanX) : std::numeric_limits<double>::infinity();
    const double rows = cell > 0.0 ? wholeCells(spanY) : std::numeric_limits<double>::infinity();
    if (!(cell > 0.0) || !std::isfinite(columns) || !std::isfinite(rows) || columns < 1.0 || rows < 1.0) {
        GcpPointsMessage();
        return {};
    }
    // The sizes stay doubles until they have passed, so neither the product nor the later casts to
    // int can overflow.
    if (columns * rows > kGcpMaxOutputPixels || columns > std::numeric_limits<int>::max()
        || rows > std::numeric_limits<int>::max()) {
        const QString c = QString::number(columns, 'f', 0);
        const QString r = QString::number(rows, 'f', 0);
        items::ShowMessage(
            QStringLiteral("The control points ask for a rectified picture of %1 x %2 pixels, more than 2^31: check the "
                           "control points.")
                .arg(c, r),
            QStringLiteral("控制点要求的校正图片为 %1 x %2 像素，超过 2^31：请检查控制点。").arg(c, r));
        return {};
    }

    // The spline is built once here to refuse unusable points before any
    // file is made; the workers build their own.
    void* tps = GDALCreateTPSTransformer(static_cast<int>(gcps.size()), gcps.data(), FALSE);
    if (!tps) {
        GcpPointsMessage();
        return {};
    }
    GDALDestroyTPSTransformer(tps);

    // Writing over the picture being read would destroy it.
    const QFileInfo outInfo(outputPath);
    // Canonical paths resolve links and "..", so one file spelled two ways is recognised. The
    // existence test comes first because the canonical path of a missing file is empty.
    if (outInfo.exists() && outInfo.canonicalFilePath() == QFileInfo(imagePath).canonicalFilePath()) {
        items::ShowMessage(QStringLiteral("The rectified picture cannot replace its own source: %1").arg(outputPath),
                           QStringLiteral("校正结果不能覆盖原图片：%1").arg(outputPath));
        return {};
    }

    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) {
        items::ShowMessage(QStringLiteral("GDAL has no GeoTIFF driver: the picture cannot be rectified."),
                           QStringLiteral("GDAL 缺少 GeoTIFF 驱动，无法校正图片。"));
        return {};
    }
    const QByteArray outputName = QFile::encodeName(outputPath);
    const auto writeFailed = [&](const QString& why) {
        items::ShowMessage(QStringLiteral("Cannot write the rectified picture %1: %2").arg(outputPath, why),
                           QStringLiteral("无法写入校正后的图片 %1：%2").arg(outputPath, why));
    };
    GcpDatasetCloser output;
    output.handle = GDALCreate(driver, outputName.constData(), static_cast<int>(columns), static_cast<int>(rows),
                               bands, type, nullptr);
    if (!output.handle) {
        writeFailed(zr::gdal::QuietErrors::Last());
        return {};
    }
    // A palette picture keeps its colours.
    if (bands == 1) {
        // The colour table belongs to the source's band, so it must be copied before the source is
        // closed below.
        if (GDALColorTableH colors = GDALGetRasterColorTable(firstBand))
            GDALSetRasterColorTable(GDALGetRasterBand(output.handle, 1), colors);
    }

    // The workers refer to this job instead of copying it. That holds because GcpWarpRows joins
    // its threads before it returns.
    GcpWarpJob job;
    job.gcps = gcps;
    job.sourcePath = sourceName;
    job.sourceWidth = width;
    job.sourceHeight = height;
    job.bands = bands;
    job.type = type;
    job.xmin = xmin;
    job.ymin = ymin;
    job.cell = cell;
    job.columns = static_cast<int>(columns);
    job.rows = static_cast<int>(rows);
    job.northUp = northUp;
    GDALClose(source.handle); // the workers open their own
    // Nulled so that the closer does not close it a second time.
    source.handle = nullptr;

    QString error;
    bool ok = GcpWarpRows(job, output.handle, error);
    if (ok) {
        // The flush is judged by GDAL's last error, so an older error must be cleared first or it
        // would fail a good result.
        CPLErrorReset();
        GDALFlushCache(output.handle);
        ok = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
        if (!ok)
            error = zr::gdal::QuietErrors::Last();
    }
    // Closing can still write to the file, so it is checked too. An error found earlier keeps its
    // own text.
    CPLErrorReset();
    GDALClose(output.handle);
    output.handle = nullptr;
    if (ok && (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)) {
        ok = false;
        error = zr::gdal::QuietErrors::Last();
    }
    if (!ok) {
        // Removed only after the close, since Windows does not delete a file that is still open.
        // No partial picture is left behind.
        QFile::remove(outputPath);
        writeFailed(error);
        return {};
    }
    return outputPath;
}

} // namespace

QString RectifiedImagePathFor(const QString& imagePath)
{
    return GcpPathStem(imagePath) + QStringLiteral("_Resample.tiff");
}

// Pictures that differ only in extension share one registration file: "scan.jpg" and "scan.png"
// both lead to "scan.gcp".
QString RegistrationFileFor(const QString& imagePath)
{
    return GcpPathStem(imagePath) + QStringLiteral(".gcp");
}

bool GcpSet::ReadGcpFile(const QString& path)
{
    others.clear();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    cornerPresent.fill(false);
    while (!file.atEnd()) {
        const QString line = zr::DecodeLocalText(file.readLine()).trimmed();
        // One leading '/' is enough to make a line a comment.
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        if (line.startsWith(QLatin1Char('"'))) {
            // Drops the first and the last character, taking the last for the closing quote: the
            // 10 characters of "scan.jpg" in quotes give 8.
            imageName = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !line.startsWith(QLatin1String("GCP"), Qt::CaseInsensitive))
            continue;
        const QString key = line.left(eq).trimmed();
        double v[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        // "GCP5=120,80,500300.5,4100200" gives a count of 4 and leaves v[4] at 0, so the point is
        // kept with Z 0.
        const int count = GcpScanValues(line.mid(eq + 1).trimmed().toUtf8(), v);
        // Pixel, line, X and Y are needed; Z may be left out.
        if (count < 4 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])
            || !std::isfinite(v[3]) || !std::isfinite(v[4]))
            continue;
        const GcpRecord record{v[0], v[1], v[2], v[3], v[4]};
        const int corner = GcpCornerOfKey(key);
        if (corner >= 0) {
            // A repeated corner key replaces the earlier point, while any other key adds a point
            // each time, even when it is repeated.
            corners[corner] = record;
            cornerPresent[corner] = true;
        } else {
            others.push_back(record);
        }
    }
    return true;
}

bool GcpSet::GetGdalGcps(std::vector<GDAL_GCP>& list) const
{
    const auto append = [&list](const GcpRecord& r) {
        GDAL_GCP g{};
        // With null strings the list owns nothing beyond its own memory, so it can be copied and
        // dropped without GDAL's clean-up call for points.
        g.pszId = nullptr;
        g.pszInfo = nullptr;
        g.dfGCPPixel = r.pixel;
        g.dfGCPLine = r.line;
        g.dfGCPX = r.x;
        g.dfGCPY = r.y;
        g.dfGCPZ = r.z;
        list.push_back(g);
    };
    for (int i = 0; i < 4; ++i)
        if (cornerPresent[i])
            append(corners[i]);
    for (const GcpRecord& r : others)
        append(r);
    return true;
}

QString RectifyImageByGcps(const GcpSet& set, const QString& imagePath, double& xmin, double& xmax, double& ymin,
                           double& ymax, const QString& outputPath)
{
    std::vector<GDAL_GCP> gcps;
    try {
        // GetGdalGcps reports nothing through its result, which is true in every case; running out
        // of memory shows as the exception. The extent variables are then left untouched.
        set.GetGdalGcps(gcps);
    } catch (const std::bad_alloc&) {
        items::ShowMessage(QStringLiteral("Not enough memory for the control points."),
                           QStringLiteral("内存不足，无法处理控制点。"));
        return {};
    }
    return GcpRectify(gcps, imagePath, xmin, xmax, ymin, ymax, outputPath, true);
}

QString RectifyImageByGdalGcps(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin,
                               double& xmax, double& ymin, double& ymax, const QString& outputPath)
{
    return GcpRectify(gcps, imagePath, xmin, xmax, ymin, ymax, outputPath, false);
}

} // namespace zr::mapimport
