#include "ZrGrid.h"

#include "BaseGroupOwner.h"
#include "MaskPolygons.h"
#include "PaperTables.h"
#include "ZrBase.h"

#include "libs/raster/image/CmImage.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zr::model {

namespace {

const char* const kGridArchiveName = "ZrGrid";
// The image's own archive is a few strings and its colours; a byte count
// beyond this is a damaged record, not an image.
constexpr std::int32_t kGridMaxImageArchiveBytes = 64 * 1024 * 1024;
// Above this many device pixels per node the display image is not built
// from a node's corner (it would reach up to a node beyond the view).
constexpr double kGridMaxShownNodePixels = 256.0;

// Printers, PDF, SVG and recorded pictures scale images themselves.
bool GridOnVectorDevice(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() != QPaintEngine::Raster;
}

// Folder of the archive's file with a trailing '/', empty for an archive
// that is not a file (paths are then kept as they are).
QString GridArchiveFolder(const CArchive& ar)
{
    const auto* file = qobject_cast<const QFileDevice*>(ar.GetFile());
    if (!file || file->fileName().isEmpty())
        return QString();
    return zr::FolderOf(file->fileName());
}

// GDI's XOR of two regions: what lies in exactly one of them.
QPainterPath GridXor(const QPainterPath& a, const QPainterPath& b)
{
    return a.united(b).subtracted(a.intersected(b));
}

QPainterPath GridRectPath(const ZrRect& r)
{
    QPainterPath p;
    p.addRect(QRectF(r.left, r.top, r.Width(), r.Height()));
    return p;
}

bool GridPositiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

void GridWriteImageArchive(CArchive& ar, CmImage& image)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        image.Serialize(stream, true);
    }
    ar << static_cast<std::int32_t>(bytes.size());
    ar.Write(bytes.constData(), bytes.size());
}

void GridReadImageArchive(CArchive& ar, CmImage& image)
{
    const std::int32_t size = ar.ReadCount(kGridMaxImageArchiveBytes, 1);
    QByteArray bytes(size, Qt::Uninitialized);
    ar.Read(bytes.data(), size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    image.Serialize(stream, false);
    if (stream.status() != QDataStream::Ok)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("the grid layer's image record is damaged"));
}

} // namespace

ZrGrid::ZrGrid()
{
    type = kGroupTypeGrid;
    editable = false;
    SetCoordKind(kCoordData);
    SetViewName(QStringLiteral("Data"));
}

ZrGrid::~ZrGrid() = default;

ZrGrid& ZrGrid::operator=(const ZrGrid& other)
{
    if (&other == this)
        return *this;
    CBaseGroup::Copy(&other);
    if (other.m_image)
        m_image = std::make_unique<CmImage>(*other.m_image);
    m_gridPath = other.m_gridPath;
    m_colorTemplatePath = other.m_colorTemplatePath;
    m_outline = other.m_outline;
    return *this;
}

bool ZrGrid::SetImage(std::unique_ptr<CmImage> image)
{
    m_image = std::move(image);
    return true;
}

D2DBox* ZrGrid::GetDataExtent(D2DBox* out)
{
    if (out) {
        *out = m_dataExtent;
        return out;
    }
    return &m_dataExtent;
}

D2DBox* ZrGrid::GetMapExtent()
{
    if (GetCoordKind() == kCoordData) {
        if (m_dataExtent.IsEmpty() && GetOwner())
            m_dataExtent = OwnerMapDataRect(GetOwner());
        const MapDrawContext* ctx = OwnerDrawContext(GetOwner());
        if (!ctx)
            return nullptr;
        if (m_dataExtent.IsEmpty()) {
            // Transforming the sentinels would give a huge box that is not empty.
            StoreBoxIfChanged(pageExtent, D2DBox());
            return &pageExtent;
        }
        const D2DPoint low = ctx->MapToPage(D2DPoint(m_dataExtent.xmin, m_dataExtent.ymin));
        const D2DPoint high = ctx->MapToPage(D2DPoint(m_dataExtent.xmax, m_dataExtent.ymax));
        // Page y grows downwards: the map's lower edge is the page's ymax.
        StoreBoxIfChanged(pageExtent, D2DBox(low.x, high.x, high.y, low.y));
    } else if (GetCoordKind() == kCoordPageUnits) {
        StoreBoxIfChanged(pageExtent, m_dataExtent);
    }
    return &pageExtent;
}

ZrRect ZrGrid::ExtentToDevice(const D2DBox& extent, const MapDrawContext& ctx) const
{
    ZrRect r;
    if (GetCoordKind() == kCoordPageUnits) {
        // Page y grows downwards: ymin is the top edge.
        const QPoint topRight = ctx.PageToDevice(D2DPoint(extent.xmax, extent.ymin));
        const QPoint bottomLeft = ctx.PageToDevice(D2DPoint(extent.xmin, extent.ymax));
        r.left = bottomLeft.x();
        r.top = topRight.y();
        r.right = topRight.x();
        r.bottom = bottomLeft.y();
    } else {
        const QPoint topLeft = ctx.MapToDevice(D2DPoint(extent.xmin, extent.ymax));
        const QPoint bottomRight = ctx.MapToDevice(D2DPoint(extent.xmax, extent.ymin));
        r.left = topLeft.x();
        r.top = topLeft.y();
        r.right = bottomRight.x();
        r.bottom = bottomRight.y();
    }
    return r;
}

bool ZrGrid::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha)
{
    (void)alpha;
    return DrawImage(g, ctx);
}

void ZrGrid::PrepareForDraw()
{
    if (!m_image)
        return;
    if (m_image->IsGrdImg() == 0) {
        const double transparency = 1.0 - GetOpacity() / 255.0;
        if (m_image->m_fTransparency != transparency)
            m_image->m_fTransparency = transparency;
        return;
    }
    if (GetCoordKind() == kCoordData && m_outline.size() < 3 && GetOwner()) {
        ZrBase* page = GetOwner();
        page->BuildDataOutline();
        m_outline = page->GetDataOutline();
    }
}

bool ZrGrid::DrawImage(QPainter* dc, MapDrawContext* ctx)
{
    return drawImage(dc, ctx, false);
}

bool ZrGrid::DrawImageInOutline(QPainter* dc, MapDrawContext* ctx)
{
    return drawImage(dc, ctx, true);
}

bool ZrGrid::drawImage(QPainter* dc, MapDrawContext* ctx, bool inOutline)
{
    if (!m_image)
        return false;
    if (!dc || !ctx)
        return true;
    const ZrRect visible = *ctx->GetDeviceRect();
    const bool isGrid = m_image->IsGrdImg() != 0;
    const int kind = GetCoordKind();

    QPainterPath mask;
    const MaskPolygons* maskPolygons = inOutline ? nullptr : GetMask();
    const bool hasMask = maskPolygons && maskPolygons->MakeRegion(ctx, mask);
    const bool hideInside = hasMask && maskPolygons->GetMode() != MaskPolygons::kShowInside;

    if (!isGrid) {
        const double transparency = 1.0 - GetOpacity() / 255.0;
        if (m_image->m_fTransparency != transparency)
            m_image->m_fTransparency = transparency;
    }

    // The mask alone: its inside, or for a hiding mask everything visible
    // but its inside. Grids without an outline use it too, so that a hiding
    // mask hides on them as it does on pictures.
    std::optional<QPainterPath> maskClip;
    if (hasMask)
        maskClip = hideInside ? GridXor(mask, GridRectPath(visible)) : mask;

    std::optional<QPainterPath> clip;
    if (!isGrid) {
        // Pictures are never clipped by the outline.
        clip = maskClip;
    } else if (kind == kCoordData || m_outline.size() > 2) {
        if (!inOutline && m_outline.size() < 3 && GetOwner() && !DrawsInBackground(ctx)) {
            // A plan grid takes the page's data outline once and keeps it.
            ZrBase* page = GetOwner();
            page->BuildDataOutline();
            m_outline = page->GetDataOutline();
        }
        if (m_outline.size() < 3) {
            clip = maskClip;
        } else {
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(m_outline.size()));
            for (const D2DPoint& p : m_outline)
                polygon.append(QPointF(kind == kCoordPageUnits ? ctx->PageToDevice(p) : ctx->MapToDevice(p)));
            QPainterPath outline;
            outline.setFillRule(Qt::WindingFill);
            outline.addPolygon(polygon);
            outline.closeSubpath();
            if (hasMask)
                clip = hideInside ? GridXor(mask, outline) : mask.intersected(outline);
            else
                clip = outline;
        }
    } else {
        clip = maskClip;
    }

    const ZrRect image = ExtentToDevice(m_dataExtent, *ctx);
    ZrRect dest; // stays (0, 0, 0, 0) when the image lies outside the visible area
    if (image.left <= visible.right && visible.left <= image.right && image.top <= visible.bottom &&
        visible.top <= image.bottom) {
        dest.left = std::max(image.left, visible.left);
        dest.top = std::max(image.top, visible.top);
        dest.right = std::min(image.right, visible.right);
        dest.bottom = std::min(image.bottom, visible.bottom);
    }
    // Device edges are clamped to +-2e9: differences need 64 bits.
    const qint64 sx = std::max<qint64>(0, qint64(dest.left) - image.left);
    const qint64 sy = std::max<qint64>(0, qint64(dest.top) - image.top);

    const double imageWidth = static_cast<double>(image.right) - image.left;
    const double imageHeight = static_cast<double>(image.bottom) - image.top;
    double zx = 0.0;
    double zy = 0.0;
    if (isGrid) {
        const CGrdData& grid = m_image->GetGrdData();
        if (kind == kCoordData && !inOutline) {
            zx = grid.GetXCellSize() * ctx->GetDevicePerMapUnitX();
            zy = grid.GetYCellSize() * ctx->GetDevicePerMapUnitY();
        } else if (grid.GetCols() > 0 && grid.GetRows() > 0) {
            zx = imageWidth / grid.GetCols();
            zy = imageHeight / grid.GetRows();
        }
    } else if (m_image->GetRealWidth() > 0 && m_image->GetRealHeight() > 0) {
        zx = imageWidth / m_image->GetRealWidth();
        zy = imageHeight / m_image->GetRealHeight();
        if (!inOutline)
            zx = zy = std::min(zx, zy);
    }

    dc->save();
    if (clip)
        dc->setClipPath(*clip, Qt::IntersectClip);
    const int columns = m_image->GetRealWidth();
    const int rows = m_image->GetRealHeight();
    if (dest.Width() > 0 && dest.Height() > 0 && GridPositiveFinite(zx) && GridPositiveFinite(zy) && columns > 0 &&
        rows > 0) {
        m_image->SetZoomFactor(static_cast<float>(zx), static_cast<float>(zy));
        // The display image starts at a node's corner: the node that holds
        // the first visible device pixel, so nodes keep their places on the
        // device whatever part of the image is visible.
        const double zoomX = static_cast<float>(zx);
        const double zoomY = static_cast<float>(zy);
        const double firstX = std::floor(static_cast<double>(sx) / zoomX);
        const double firstY = std::floor(static_cast<double>(sy) / zoomY);
        if (firstX < columns && firstY < rows) {
            const int nodeX = static_cast<int>(firstX);
            const int nodeY = static_cast<int>(firstY);
            const double originX = image.left + nodeX * zoomX;
            const double originY = image.top + nodeY * zoomY;
            if (GridOnVectorDevice(*dc)) {
                // Vector files and printers get the visible nodes at one
                // pixel per node, scaled by the painter without smoothing:
                // a small image whatever the device's resolution.
                const QImage& colored = m_image->ColoredImage();
                const int lastX = static_cast<int>(
                    std::min<double>(columns - 1, nodeX + std::floor((dest.right - 1 - originX) / zoomX)));
                const int lastY = static_cast<int>(
                    std::min<double>(rows - 1, nodeY + std::floor((dest.bottom - 1 - originY) / zoomY)));
                if (!colored.isNull() && lastX >= nodeX && lastY >= nodeY && !DrawCancelled(ctx)) {
                    const int n = lastX - nodeX + 1;
                    const int m = lastY - nodeY + 1;
                    dc->setOpacity(std::clamp(1.0 - m_image->m_fTransparency, 0.0, 1.0));
                    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
                    dc->drawImage(QRectF(originX, originY, n * zoomX, m * zoomY), colored, QRectF(nodeX, nodeY, n, m));
                }
            } else if (zoomX <= kGridMaxShownNodePixels && zoomY <= kGridMaxShownNodePixels) {
                const int width = static_cast<int>(std::ceil(dest.right - originX));
                const int height = static_cast<int>(std::ceil(dest.bottom - originY));
                // A cancelled background drawing stops before the display
                // image is built and again before it is put on the device.
                if (!DrawCancelled(ctx) && m_image->CreateShowImage(nodeX, nodeY, width, height, 1) &&
                    m_image->GetShowImage() && !DrawCancelled(ctx))
                    m_image->TransparentDraw(*dc, QRectF(originX, originY, width, height));
            } else {
                // Zoomed in so far that a display image from a node's corner
                // would be far larger than the view: the few visible nodes
                // are filled one by one, each over the device pixels whose
                // node it is by the display image's own rule.
                const QImage& colored = m_image->ColoredImage();
                const double spanX = std::floor((dest.right - 1 - originX) / zoomX);
                const double spanY = std::floor((dest.bottom - 1 - originY) / zoomY);
                const int lastX = static_cast<int>(std::min<double>(columns - 1, nodeX + spanX));
                const int lastY = static_cast<int>(std::min<double>(rows - 1, nodeY + spanY));
                auto edge = [](double origin, double zoom, int k, int low, int high) {
                    return static_cast<int>(std::clamp(std::ceil(origin + k * zoom), double(low), double(high)));
                };
                dc->setOpacity(std::clamp(1.0 - m_image->m_fTransparency, 0.0, 1.0));
                for (int r = nodeY; r <= lastY && !DrawCancelled(ctx); ++r) {
                    const int y0 = edge(originY, zoomY, r - nodeY, dest.top, dest.bottom);
                    const int y1 = edge(originY, zoomY, r - nodeY + 1, dest.top, dest.bottom);
                    for (int c = nodeX; c <= lastX; ++c) {
                        const int x0 = edge(originX, zoomX, c - nodeX, dest.left, dest.right);
                        const int x1 = edge(originX, zoomX, c - nodeX + 1, dest.left, dest.right);
                        if (x1 > x0 && y1 > y0)
                            dc->fillRect(QRect(x0, y0, x1 - x0, y1 - y0), colored.pixelColor(c, r));
                    }
                }
            }
        }
    }
    dc->restore();
    return true;
}

void ZrGrid::ScaleByHandle(double factor, int handle)
{
    const bool isGrid = !m_image || m_image->IsGrdImg() != 0;
    D2DBox& e = m_dataExtent;
    if (e.IsEmpty()) {
        // No raster placed yet: only the features can change.
        if (isGrid)
            CBaseGroup::ScaleByHandle(factor, handle);
        return;
    }
    const double w = e.xmax - e.xmin;
    const double h = e.ymax - e.ymin;
    const double k = factor - 1.0;
    if (isGrid) {
        // Grid images grow the same way in both coordinate kinds; a side
        // handle widens the other axis evenly about its centre.
        switch (handle) {
        case 0: e.ymin -= h * k; e.xmin -= w * k / 2; e.xmax += w * k / 2; break;
        case 1: e.ymin -= h * k; e.xmax += w * k; break;
        case 2: e.xmax += w * k; e.ymin -= h * k / 2; e.ymax += h * k / 2; break;
        case 3: e.ymax += h * k; e.xmax += w * k; break;
        case 4: e.ymax += h * k; e.xmin -= w * k / 2; e.xmax += w * k / 2; break;
        case 5: e.ymax += h * k; e.xmin -= w * k; break;
        case 6: e.xmin -= w * k; e.ymin -= h * k / 2; e.ymax += h * k / 2; break;
        case 7: e.ymin -= h * k; e.xmin -= w * k; break;
        default: break;
        }
        CBaseGroup::ScaleByHandle(factor, handle);
        return;
    }
    // Pictures move the edge under the handle: the upper edge is ymax on a
    // map (y up) and ymin on a page (y down).
    const bool onMap = GetCoordKind() != kCoordPageUnits;
    const double grow = h * k;
    auto top = [&] {
        if (onMap)
            e.ymax += grow;
        else
            e.ymin -= grow;
    };
    auto bottom = [&] {
        if (onMap)
            e.ymin -= grow;
        else
            e.ymax += grow;
    };
    switch (handle) {
    case 0: top(); break;
    case 1: top(); e.xmax += w * k; break;
    case 2: e.xmax += w * k; break;
    case 3: bottom(); e.xmax += w * k; break;
    case 4: bottom(); break;
    case 5: bottom(); e.xmin -= w * k; break;
    case 6: e.xmin -= w * k; break;
    case 7: top(); e.xmin -= w * k; break;
    default: break;
    }
}

void ZrGrid::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    const QString folder = GridArchiveFolder(ar);
    const QString program = MapProgramFolder();
    if (ar.IsStoring()) {
        ar << QStringLiteral("ZrGrid_1.2.0");
        ar << zr::RelativeToFolder(m_gridPath, folder);
        ar << zr::RelativeToFolder(m_colorTemplatePath, program);
        ar << (m_image ? zr::RelativeToFolder(m_image->GetPropertyPath(), folder) : QString());
        ar << static_cast<std::int32_t>(m_outline.size());
        for (const D2DPoint& p : m_outline)
            ar << p.x << p.y;
        if (type == kGroupTypeSectionGrid) {
            // The reader always expects an image record here: a layer without
            // an image writes that of an empty one.
            CmImage empty;
            GridWriteImageArchive(ar, m_image ? *m_image : empty);
        }
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kGridArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    QString gridPath, templatePath, propertyPath;
    ar >> gridPath >> templatePath;
    if (version >= kArchiveVersionPropertyPath)
        ar >> propertyPath;
    std::vector<D2DPoint> outline;
    if (version < kArchiveVersion) {
        // Older records name a template inside the program's template folder.
        if (!templatePath.isEmpty())
            templatePath = QStringLiteral("tbl/") + templatePath;
    } else {
        const std::int32_t n = ar.ReadCount(kMaxOutlinePoints, 2 * sizeof(double));
        outline.resize(static_cast<std::size_t>(n));
        for (D2DPoint& p : outline)
            ar >> p.x >> p.y;
    }
    auto image = std::make_unique<CmImage>();
    const QString grid = zr::AbsoluteFromFolder(gridPath, folder);
    const QString colorTemplate = zr::AbsoluteFromFolder(templatePath, program);
    image->SetColorTemplatePath(colorTemplate);
    image->SetPropertyPath(zr::AbsoluteFromFolder(propertyPath, folder));
    if (version > kArchiveVersionPropertyPath && type == kGroupTypeSectionGrid)
        GridReadImageArchive(ar, *image);

    // Everything is read: only now does the layer change.
    m_gridPath = grid;
    m_colorTemplatePath = colorTemplate;
    m_outline = std::move(outline);
    m_image = std::move(image);
    // A raster that cannot be loaded leaves the empty image, which draws
    // nothing; the reason stays with the layer for the page to show.
    m_loadError.clear();
    if (!m_gridPath.isEmpty() && !m_image->LoadImageA(m_gridPath)) {
        m_loadError = m_image->GetLastError();
        if (m_loadError.isEmpty())
            m_loadError = zr::IsEnglish() ? QStringLiteral("The grid file %1 could not be read.").arg(m_gridPath)
                                          : QStringLiteral("无法读取网格文件 %1。").arg(m_gridPath);
    }
}

void ConvertGridOutlineToPage(CBaseGroup& clone, const MapDrawContext& ctx)
{
    if (clone.type != kGroupTypeGrid)
        return;
    for (D2DPoint& p : static_cast<ZrGrid&>(clone).Outline())
        p = ctx.MapToPage(p);
}

} // namespace zr::model
