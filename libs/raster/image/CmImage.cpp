/*
 * Turns a grid or picture file into a full-size image with one pixel per node, and cuts the
 * visible part out of it for drawing. For a grid, values and colours give the class levels
 * (makeLevels), the levels give the image (colorGrid), and CreateShowImage copies nodes from that
 * image into a device-sized buffer. A change of colours or transform shows only once makeLevels
 * and then colorGrid have run, in that order. A generation counter ties the display buffer to the
 * image it was cut from. Settings travel apart from the values, in a property file or a stream
 * record.
 */
#include "libs/raster/image/CmImage.h"

#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/GridProperty.h"
#include "platform/text/ZrLanguage.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Colours of a grid whose template cannot be read: blue through red.
const std::vector<zr::ColorRef> kFallbackColours = {
    zr::MakeColorRef(0, 0, 255), zr::MakeColorRef(0, 255, 255), zr::MakeColorRef(0, 255, 0),
    zr::MakeColorRef(255, 255, 0), zr::MakeColorRef(255, 0, 0)};

// Pictures larger than this (bytes as 32-bit pixels) are refused rather than
// allocated.
constexpr qint64 kMaxPictureBytes = qint64(1) << 30;
// Largest display image built at once; a device is far smaller.
constexpr int kMaxShowSide = 1 << 15;
// At 4 bytes a pixel this is 256 MB. The side limit alone would still admit 32768 x 32768 pixels,
// which is 4 GB.
constexpr qint64 kMaxShowPixels = qint64(1) << 26;

QRgb opaque(zr::ColorRef c)
{
    return qRgb(zr::RedOf(c), zr::GreenOf(c), zr::BlueOf(c));
}

constexpr quint32 kArchiveMagic = 0x5A52494D; // "ZRIM"
constexpr quint32 kArchiveVersion = 1;
constexpr quint32 kMaxArchiveColours = 1u << 20;

} // namespace

CmImage::CmImage() = default;

CmImage::~CmImage()
{
    if (m_saveProperty && m_isGrid && !m_propertyPath.isEmpty())
        SaveGridProperty();
}

void CmImage::setError(const QString& english, const QString& chinese)
{
    // The language is chosen when the error occurs; a later switch does not translate the stored
    // text.
    m_lastError = zr::IsEnglish() ? english : chinese;
}

int CmImage::GetRealWidth() const
{
    return m_isGrid ? m_grid.GetCols() : m_colored.width();
}

int CmImage::GetRealHeight() const
{
    return m_isGrid ? m_grid.GetRows() : m_colored.height();
}

void CmImage::SetCancel(int cancel)
{
    m_cancel = cancel != 0;
    // While a grid is being read, m_loading points at the local grid in LoadImage, so the request
    // reaches the reader at once. The flag alone is seen at the next progress step or after the
    // read. LoadImage clears it on entry, so a cancel given before a load has no effect.
    if (m_loading)
        m_loading->SetCancel(cancel);
}

// Returns 1 on success and 0 on failure or cancel. Files the sniffer recognises are read as grids,
// others as pictures. A failed read keeps the previous image, while a cancelled one empties it.
int CmImage::LoadImage(const QString& path, const LoadProgress& progress, const QString& projection)
{
    m_cancel = false;
    if (zr::SniffGridFileType(path) != zr::GridFileUnknown) {
        CGrdData grid;
        // Hands the null value in use to the new grid before its values are read.
        grid.SetNodataValue(m_grid.GetNodataValue());
        m_loading = &grid;
        bool stopped = false;
        const bool read = grid.ReadGrdData(path, [&](int count, int index) {
            if ((progress && progress(count, index) == 0) || m_cancel) {
                stopped = true;
                grid.SetCancel(1);
            }
        });
        // Must be cleared before the local grid is moved from or goes out of scope, or a later
        // SetCancel would use a dangling pointer.
        m_loading = nullptr;
        stopped = stopped || m_cancel;
        m_cancel = false;
        // A stop asked for at the last step still counts: the caller has
        // already given up on this image.
        if (!read || stopped) {
            if (stopped) {
                // A stopped load leaves an empty image, never a half-read one.
                m_grid = CGrdData();
                m_isGrid = false;
                m_colored = QImage();
                m_levels.clear();
                m_filePath.clear();
                ++m_colorGeneration;
                resetShow();
                setError(QStringLiteral("Loading %1 was cancelled.").arg(path),
                         QStringLiteral("已取消加载 %1。").arg(path));
            } else {
                m_lastError = grid.GetLastError();
            }
            return 0;
        }
        m_grid = std::move(grid);
        m_isGrid = true;
        m_filePath = path;
        // The caller's projection only fills a gap. A property file read below replaces it in
        // either case, since applyProperty copies its projection unconditionally.
        if (!projection.isEmpty() && m_strProjParam.isEmpty())
            m_strProjParam = projection;

        GridProperty property;
        bool haveProperty = false;
        // The property file takes precedence over the template. One that exists but cannot be read
        // records its error and falls through to the template colours, so the grid is still shown.
        if (!m_propertyPath.isEmpty() && QFile::exists(m_propertyPath)) {
            const GridPropertyResult r = ReadGridProperty(m_propertyPath, property);
            haveProperty = r.ok;
            if (!r.ok)
                setError(r.english, r.chinese);
        }
        if (haveProperty) {
            applyProperty(property);
        } else {
            std::vector<zr::ColorRef> colours;
            const zr::ColorTemplateResult r = zr::ReadColorTemplateFile(m_templatePath, colours);
            if (!r.Ok())
                setError(r.english, r.chinese); // the grid still shows, in the fallback colours
            if (!r.Ok() || colours.empty())
                colours = kFallbackColours;
            m_colours = std::move(colours);
            refreshTemplateBytes();
        }
        makeLevels();
        colorGrid();
        // A grid that was read but could not be coloured returns 0, although the grid and its path
        // are already in place.
        return m_colored.isNull() ? 0 : 1;
    }

    QImageReader reader(path);
    const QSize size = reader.size();
    // The size is checked before decoding, so an oversized picture costs no pixel memory; one
    // whose size cannot be told beforehand is refused too. The product is formed in 64 bits. 16384
    // x 16384 pixels come to exactly 1 GB and still pass.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > kMaxPictureBytes) {
        setError(QStringLiteral("Failed to load %1!").arg(path), QStringLiteral("加载 %1 失败！").arg(path));
        return 0;
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        setError(QStringLiteral("Failed to load %1!").arg(path), QStringLiteral("加载 %1 失败！").arg(path));
        return 0;
    }
    if (progress)
        progress(1, 0);
    // A picture drops the grid state. With the colours cleared, a later SetGrid takes them from
    // the template again.
    m_grid = CGrdData();
    m_isGrid = false;
    m_colours.clear();
    m_templateBytes.clear();
    m_levels.clear();
    // CreateShowImage copies raw 32-bit pixels into a buffer of this format, so the source has to
    // share it.
    m_colored = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_filePath = path;
    ++m_colorGeneration;
    resetShow();
    return 1;
}

// Rebuilds the packed red, green, blue copy of m_colours, three bytes per colour. Call it after
// each change of m_colours, or the two disagree.
void CmImage::refreshTemplateBytes()
{
    m_templateBytes.clear();
    m_templateBytes.reserve(m_colours.size() * 3);
    for (zr::ColorRef c : m_colours) {
        m_templateBytes.push_back(static_cast<unsigned char>(zr::RedOf(c)));
        m_templateBytes.push_back(static_cast<unsigned char>(zr::GreenOf(c)));
        m_templateBytes.push_back(static_cast<unsigned char>(zr::BlueOf(c)));
    }
}

std::vector<CLRRGB> CmImage::GetColors() const
{
    std::vector<CLRRGB> out;
    out.reserve(m_colours.size());
    for (zr::ColorRef c : m_colours)
        out.push_back({static_cast<unsigned char>(zr::RedOf(c)), static_cast<unsigned char>(zr::GreenOf(c)),
                       static_cast<unsigned char>(zr::BlueOf(c))});
    return out;
}

void CmImage::GetGrdRangeForClrIndex(int index, double& lower, double& upper) const
{
    // n colours have n + 1 levels, and class i runs from level i to level i + 1. With 5 colours
    // index 4 is the last one accepted; index 5, or a grid without levels, gives 0 and 0.
    if (index < 0 || size_t(index) + 1 >= m_levels.size()) {
        lower = upper = 0.0;
        return;
    }
    lower = m_levels[size_t(index)];
    upper = m_levels[size_t(index) + 1];
}

double CmImage::GetGrdZFromXY_Distance(double x, double y) const
{
    if (!m_isGrid || !m_grid.GetOrigData())
        return kNoValue;
    const double v = m_grid.Interpolation_Near(x, y);
    // A null node gives the same kNoValue as a missing grid, so callers need a single test.
    return m_grid.IsValidateData(v) ? v : kNoValue;
}

void CmImage::SetGrid(CGrdData grid)
{
    m_grid = std::move(grid);
    m_isGrid = true;
    m_filePath.clear();
    // Colours already held are kept, so replacing the values does not change the palette. The
    // template is read only when there are none.
    if (m_colours.empty()) {
        const zr::ColorTemplateResult r = zr::ReadColorTemplateFile(m_templatePath, m_colours);
        if (!r.Ok() || m_colours.empty())
            m_colours = kFallbackColours;
        refreshTemplateBytes();
    }
    makeLevels();
    colorGrid();
}

void CmImage::SetColorTemplate(const std::vector<zr::ColorRef>& colours)
{
    m_colours = colours;
    refreshTemplateBytes();
    makeLevels();
    colorGrid();
}

bool CmImage::OpenDefaultColorTemplate()
{
    // Read into a local list, so a failed or empty template leaves the present colours alone.
    std::vector<zr::ColorRef> colours;
    const zr::ColorTemplateResult r = zr::ReadColorTemplateFile(m_templatePath, colours);
    if (!r.Ok()) {
        setError(r.english, r.chinese);
        return false;
    }
    if (colours.empty()) {
        setError(QStringLiteral("The color template %1 holds no colors.").arg(m_templatePath),
                 QStringLiteral("颜色模板 %1 中没有颜色。").arg(m_templatePath));
        return false;
    }
    SetColorTemplate(colours);
    return true;
}

// Leaves either n + 1 ascending boundaries for n colours or an empty list. colorGrid takes the
// empty list as a sign to paint everything transparent.
void CmImage::makeLevels()
{
    m_levels.clear();
    const size_t n = m_colours.size();
    if (!m_isGrid || n == 0 || !m_grid.GetOrigData() || m_grid.GetValidDataCount() == 0)
        return;
    const double minimum = m_grid.GetMinData();
    const double maximum = m_grid.GetMaxData();
    if (m_nTransform == kTransformEqualize) {
        // Nulls must stay out of the histogram; a grid without any is used
        // as it is rather than copied.
        std::vector<double> valid;
        const std::vector<double>& all = m_grid.Values();
        const bool complete = size_t(m_grid.GetValidDataCount()) == all.size();
        if (!complete) {
            valid.reserve(size_t(m_grid.GetValidDataCount()));
            for (double v : all)
                if (m_grid.IsValidateData(v))
                    valid.push_back(v);
        }
        std::vector<double> levels;
        zr::MakeEqualizedLevels(complete ? all : valid, int(n), levels);
        // The maker may give a boundary too many or too few: keep the lower
        // bounds it found, end with the maximum, and never step down, so the
        // classes tile the range in ascending order.
        levels.resize(n, levels.empty() ? minimum : levels.back());
        // Example with n = 4 and a maximum of 9: found bounds 0, 2, 5 are padded to 0, 2, 5, 5 and
        // closed with 9. The third class is then empty and the value 5 falls in the fourth.
        levels.push_back(levels.size() > 0 ? std::max(maximum, levels.back()) : maximum);
        // Lifts each boundary to at least the one before it: 0, 3, 2, 9 becomes 0, 3, 3, 9. The
        // binary search in colorGrid needs this order.
        for (size_t i = 1; i < levels.size(); ++i)
            levels[i] = std::max(levels[i], levels[i - 1]);
        m_levels = std::move(levels);
    } else {
        zr::MakeLinearLevels(minimum, maximum, int(n), m_levels);
    }
}

void CmImage::colorGrid()
{
    // Raised before any early return, so a display buffer cut from the former image no longer
    // matches.
    ++m_colorGeneration;
    resetShow();
    if (!m_isGrid)
        return;
    const int cols = m_grid.GetCols();
    const int rows = m_grid.GetRows();
    const double* values = m_grid.GetOrigData();
    if (!values || cols <= 0 || rows <= 0) {
        m_colored = QImage();
        return;
    }
    // Re-colouring a grid of the same size writes into the image it already
    // has: a 4000 x 4000 grid's image is 64 MB that need not be found again.
    QImage image;
    // Moving instead of copying leaves no second reference in m_colored, which would make scanLine
    // detach into a new buffer. The old pixels need no clearing, because each path below fills or
    // overwrites all of them.
    if (m_colored.size() == QSize(cols, rows) && m_colored.format() == QImage::Format_ARGB32_Premultiplied)
        image = std::move(m_colored);
    else
        image = QImage(cols, rows, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        m_colored = QImage();
        setError(QStringLiteral("Not enough memory to color the grid."), QStringLiteral("内存不足，无法为网格着色。"));
        return;
    }
    std::vector<QRgb> palette;
    palette.reserve(m_colours.size());
    // Opaque colours have the same bits premultiplied or not, so they can be written into the
    // image directly.
    for (zr::ColorRef c : m_colours)
        palette.push_back(opaque(c));
    const size_t n = palette.size();
    const double nullValue = m_grid.GetNodataValue();
    // The same rule as CGrdData::IsValidateData, inlined for the inner loop.
    const auto valid = [nullValue](double v) {
        // NaN fails the first comparison and so counts as null. Turning the test round to "not
        // greater than" would let it through.
        return std::fabs(v) <= zr::kGridNullMagnitude && !(std::fabs(v - nullValue) < zr::kGridNullTolerance);
    };
    if (n == 0 || m_levels.size() != n + 1) {
        image.fill(Qt::transparent);
        m_colored = std::move(image);
        return;
    }
    // Class of a value: the number of inner boundaries (levels 1 .. n-1) not
    // above it. A table of buckets over the range gives the class at each
    // bucket's start, so a value only walks past the few boundaries inside
    // its bucket instead of searching them all.
    const double* inner = m_levels.data() + 1;
    // With a single colour there are no inner boundaries, and each value falls in class 0.
    const size_t innerCount = n - 1;
    const double low = m_levels.front();
    const double high = m_levels.back();
    constexpr int kBuckets = 4096;
    const double span = high - low;
    // Buckets per unit of value. A range of zero width, or one too wide for a double, gives 0 and
    // sends classOf to the plain binary search.
    const double scale = span > 0 && std::isfinite(span) ? kBuckets / span : 0.0;
    // The extra entry serves the maximum, whose position is exactly kBuckets.
    std::vector<unsigned> bucketClass(size_t(kBuckets) + 1, 0);
    if (scale > 0)
        for (int b = 0; b <= kBuckets; ++b) {
            const double start = low + b / scale;
            bucketClass[size_t(b)] = unsigned(std::upper_bound(inner, inner + innerCount, start) - inner);
        }
    const auto classOf = [&](double v) -> size_t {
        if (scale <= 0)
            return size_t(std::upper_bound(inner, inner + innerCount, v) - inner);
        const double pos = (v - low) * scale;
        // Values outside the range are clamped to the end buckets, before the cast to int could
        // overflow. Example with levels 0, 1000.5, 2000, 3000, 4096, where the scale is 1: 1000.7
        // falls in bucket 1000, whose start is in class 0. The upward walk then passes 1000.5 and
        // ends at class 1. A value equal to a boundary belongs to the class above it.
        const int b = pos <= 0 ? 0 : pos >= kBuckets ? kBuckets : int(pos);
        size_t k = bucketClass[size_t(b)];
        // The bucket start is rounded, so step either way to the exact class.
        while (k > 0 && v < inner[k - 1])
            --k;
        while (k < innerCount && v >= inner[k])
            ++k;
        return k;
    };
    for (int r = 0; r < rows; ++r) {
        // Widened before multiplying, as the node index of a large grid can exceed an int.
        const double* row = values + qsizetype(r) * cols;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < cols; ++c) {
            const double v = row[c];
            // classOf returns at most innerCount, which is n - 1, so the palette index stays in
            // range.
            out[c] = valid(v) ? palette[classOf(v)] : 0; // nulls transparent
        }
    }
    m_colored = std::move(image);
}

void CmImage::resetShow()
{
    m_show = QImage();
    m_showGeneration = -1;
}

QString CmImage::CreatePropertyFilePath(const QString& gridPath)
{
    // An empty path switches the property file off: saving, loading and deleting return false.
    if (gridPath.isEmpty())
        return {};
    // The assist folder follows the separator the grid's path uses.
    const QString folder = CComUtil::GetFilePath(gridPath);
    const QChar sep = folder.endsWith(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    // "C:\data\mag.grd" gives "C:\data\imgasst\mag.pro", and a bare "mag.grd" gives
    // "imgasst/mag.pro".
    return folder + QStringLiteral("imgasst") + sep + CComUtil::GetFileNameNotExt(gridPath) + QStringLiteral(".pro");
}

// Only stores the settings; the caller has to run makeLevels and colorGrid afterwards. The range
// kept in the property is not used, because the levels come from the grid's own minimum and
// maximum.
void CmImage::applyProperty(const GridProperty& p)
{
    if (!p.colours.empty()) {
        m_colours = p.colours;
        refreshTemplateBytes();
    }
    m_nTransform = p.transform;
    m_fTransparency = p.tool.transparency;
    m_strCoordName = p.coordSystemName;
    m_strProjParam = p.projParams;
    m_strProjParam2 = p.projParams2;
}

bool CmImage::SaveGridProperty()
{
    if (m_propertyPath.isEmpty())
        return false;
    GridProperty p;
    p.identifier = CComUtil::GetFileName(m_filePath).toUtf8();
    p.colours = m_colours;
    p.rangeMin = m_grid.GetMinData();
    p.rangeMax = m_grid.GetMaxData();
    p.transform = m_nTransform;
    // The transform is written in both places, but applyProperty reads back the top-level one.
    p.tool.transform = m_nTransform;
    p.tool.transparency = m_fTransparency;
    p.coordSystemName = m_strCoordName;
    p.projParams = m_strProjParam;
    p.projParams2 = m_strProjParam2;
    CComUtil::CreateLongDirectory(CComUtil::GetFilePath(m_propertyPath));
    const GridPropertyResult r = WriteGridProperty(m_propertyPath, p);
    if (!r.ok)
        setError(r.english, r.chinese);
    return r.ok;
}

bool CmImage::LoadGridProperty()
{
    if (m_propertyPath.isEmpty())
        return false;
    GridProperty p;
    const GridPropertyResult r = ReadGridProperty(m_propertyPath, p);
    if (!r.ok) {
        setError(r.english, r.chinese);
        return false;
    }
    // Reached only after a complete read, so a bad file leaves settings and image unchanged.
    applyProperty(p);
    makeLevels();
    colorGrid();
    return true;
}

bool CmImage::DeleteGridProperty()
{
    // Removes the file only. The settings stay in memory, and the destructor writes them out again
    // if m_saveProperty is set.
    return !m_propertyPath.isEmpty() && QFile::remove(m_propertyPath);
}

bool CmImage::SaveGrdDataFile(const QString& path) const
{
    return m_isGrid && m_grid.SaveGrdData(path);
}

// The axes are checked separately, so a bad value for one does not hold back the other.
void CmImage::SetZoomFactor(float zx, float zy)
{
    // A zoom that is not a positive number would give no pixels or divide by
    // zero; such a request keeps the last good zoom.
    if (std::isfinite(zx) && zx > 0.0f)
        m_zoomX = zx;
    if (std::isfinite(zy) && zy > 0.0f)
        m_zoomY = zy;
}

// Fills m_show with width x height device pixels, starting at node (sx, sy). On refusal the buffer
// is dropped, so TransparentDraw paints nothing rather than an outdated view.
bool CmImage::CreateShowImage(int sx, int sy, int width, int height, int)
{
    const int iw = m_colored.width();
    const int ih = m_colored.height();
    if (m_colored.isNull() || width <= 0 || height <= 0 || width > kMaxShowSide || height > kMaxShowSide ||
        qint64(width) * height > kMaxShowPixels || sx < 0 || sy < 0 || sx >= iw || sy >= ih) {
        resetShow();
        return false;
    }
    const QRect key(sx, sy, width, height);
    // Transparency is not part of the key because it is applied while painting; changing it needs
    // no rebuild.
    if (m_showGeneration == m_colorGeneration && key == m_showKey && m_showZoomX == m_zoomX &&
        m_showZoomY == m_zoomY && !m_show.isNull())
        return true;

    // Panning and zooming keep the device size: reuse the display buffer.
    QImage show = m_show.size() == QSize(width, height) ? std::move(m_show)
                                                        : QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (show.isNull()) {
        resetShow();
        return false;
    }
    // A reused buffer still holds the last view, and pixels beyond the grid's edge are not written
    // below.
    show.fill(Qt::transparent);
    // Destination column x shows node sx + floor(x / zoom): every node is a
    // block of its own colour.
    std::vector<int> columns(size_t(width), -1);
    for (int x = 0; x < width; ++x) {
        // Kept as a double until compared with the width, since a tiny zoom can push it past the
        // range of an int. Example with sx = 10 and zoom 2.5: columns 0 to 2 show node 10, columns
        // 3 and 4 show node 11. Below a zoom of 1, nodes are skipped.
        const double c = sx + std::floor(double(x) / m_zoomX);
        columns[size_t(x)] = c < iw ? int(c) : -1;
    }
    // constBits does not detach, so reading never copies the full-size image.
    const uchar* src = m_colored.constBits();
    const qsizetype srcStride = m_colored.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const double r = sy + std::floor(double(y) / m_zoomY);
        // Rows only increase with y, so the remaining lines lie below the grid as well and stay
        // transparent.
        if (r >= ih)
            break;
        const QRgb* in = reinterpret_cast<const QRgb*>(src + qsizetype(r) * srcStride);
        QRgb* out = reinterpret_cast<QRgb*>(show.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (columns[size_t(x)] >= 0)
                out[x] = in[columns[size_t(x)]];
    }
    m_show = std::move(show);
    m_showKey = key;
    m_showZoomX = m_zoomX;
    m_showZoomY = m_zoomY;
    m_showGeneration = m_colorGeneration;
    return true;
}

void CmImage::TransparentDraw(QPainter& painter, const QRectF& target) const
{
    if (m_show.isNull())
        return;
    painter.save();
    // Transparency 0 is opaque and 1 invisible; 0.25 paints at opacity 0.75. The clamp covers
    // settings outside that range.
    painter.setOpacity(std::clamp(1.0 - m_fTransparency, 0.0, 1.0));
    // Smoothing would blend neighbouring node colours into ones that belong to no class.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_show);
    painter.restore();
}

// Builds only the part of the target that is visible, so the cost follows the device size and not
// the zoom.
void CmImage::Draw(QPainter& painter, const QRectF& target)
{
    const int iw = GetRealWidth();
    const int ih = GetRealHeight();
    if (m_colored.isNull() || iw <= 0 || ih <= 0 || !std::isfinite(target.x()) || !std::isfinite(target.y()) ||
        !std::isfinite(target.width()) || !std::isfinite(target.height()) || target.width() <= 0 ||
        target.height() <= 0)
        return;
    SetZoomFactor(float(target.width() / iw), float(target.height() / ih));
    QRectF visible = target;
    if (painter.device())
        visible &= QRectF(0, 0, painter.device()->width(), painter.device()->height());
    if (painter.hasClipping())
        visible &= painter.clipBoundingRect();
    if (visible.isEmpty())
        return;
    // Clamped because the zoom is rounded to float, which could put the quotient just past the
    // last node.
    const int sx = std::clamp(int(std::floor((visible.left() - target.left()) / m_zoomX)), 0, iw - 1);
    const int sy = std::clamp(int(std::floor((visible.top() - target.top()) / m_zoomY)), 0, ih - 1);
    // Starts at the edge of the first visible node, not at the clip edge, so node blocks stay
    // aligned while panning. Example: 100 nodes over a target from -510 to 1490 give a zoom of 20.
    // Node 25 is the first visible, the origin is -10, and a device 800 wide needs w = 810.
    const QPointF origin(target.left() + sx * double(m_zoomX), target.top() + sy * double(m_zoomY));
    const int w = int(std::ceil(visible.right() - origin.x()));
    const int h = int(std::ceil(visible.bottom() - origin.y()));
    if (!CreateShowImage(sx, sy, w, h, 1))
        return;
    TransparentDraw(painter, QRectF(origin, QSizeF(w, h)));
}

// Writes paths, settings and colours, but no grid values. The reading order must mirror the
// writing order, and a changed layout needs a new version number, because the reader accepts only
// an exact match.
void CmImage::Serialize(QDataStream& stream, bool storing)
{
    if (storing) {
        stream << kArchiveMagic << kArchiveVersion << m_filePath << m_templatePath << m_propertyPath
               << qint32(m_nTransform) << m_fTransparency << m_strCoordName << m_strProjParam << m_strProjParam2
               << quint32(m_colours.size());
        for (zr::ColorRef c : m_colours)
            stream << quint32(c);
        return;
    }
    quint32 magic = 0, version = 0, count = 0;
    QString filePath, templatePath, propertyPath, name, proj, proj2;
    qint32 transform = 0;
    double transparency = 0.0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != kArchiveMagic || version != kArchiveVersion) {
        // Marks the stream itself as failed, so the caller can detect the bad record from its
        // status.
        stream.setStatus(QDataStream::ReadCorruptData);
        setError(QStringLiteral("The grid image record is damaged."), QStringLiteral("网格图像记录已损坏。"));
        return;
    }
    stream >> filePath >> templatePath >> propertyPath >> transform >> transparency >> name >> proj >> proj2 >> count;
    std::vector<zr::ColorRef> colours;
    if (stream.status() == QDataStream::Ok && count <= kMaxArchiveColours) {
        // The list grows as colours arrive instead of being sized from the count, so a truncated
        // record stops at the first failed read.
        for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
            quint32 c = 0;
            stream >> c;
            colours.push_back(c & 0xFFFFFF);
        }
    }
    if (stream.status() != QDataStream::Ok || count > kMaxArchiveColours) {
        stream.setStatus(QDataStream::ReadCorruptData);
        setError(QStringLiteral("The grid image record is damaged."), QStringLiteral("网格图像记录已损坏。"));
        return;
    }
    // Assigned only once the whole record has been read, so a damaged one changes nothing. It must
    // precede LoadImage, which uses the template path, property path and transform.
    m_templatePath = templatePath;
    m_propertyPath = propertyPath;
    m_nTransform = transform;
    m_fTransparency = transparency;
    m_strCoordName = name;
    m_strProjParam = proj;
    m_strProjParam2 = proj2;
    // The values come from the file again; a file that is gone leaves an
    // empty image that still knows its path and settings. Without a property
    // file the archived colours are the image's colours.
    if (filePath.isEmpty() || !LoadImage(filePath)) {
        m_filePath = filePath;
        m_colours = std::move(colours);
        refreshTemplateBytes();
        return;
    }
    // An existing property file has priority over the archived colours. Otherwise they replace the
    // template colours that LoadImage has just applied, at the cost of colouring the grid twice.
    const bool fromProperty = !m_propertyPath.isEmpty() && QFile::exists(m_propertyPath);
    if (m_isGrid && !fromProperty && !colours.empty())
        SetColorTemplate(colours);
}
