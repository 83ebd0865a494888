/*
 * Turns an elevation grid into a lit, textured quad mesh, coloured by value classes from a colour
 * template or draped with a picture. LoadGrids reads the files and Build starts from the arrays
 * already held; both replace m_geometry and raise m_generation. Upload copies mesh and texture to
 * GL and then sets m_uploaded to that generation, so Draw uploads again when the two differ.
 * Serialize stores the arrays but not the mesh, which a newly loaded layer gets at its first draw;
 * old records go through LoadOldVersion, which reads the grids from their files again.
 */
#include "scene3d/layers/C3DSurface.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/raster/QuantileSelect.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <thread>
#include <utility>

namespace zr::scene3d {

namespace {

static_assert(std::endian::native == std::endian::little, "the arrays are stored in the host's byte order");

constexpr int kVersion = 30000;
// Records up to this version are read by LoadOldVersion, later ones by Serialize itself.
constexpr int kLastOldVersion = 20000;
constexpr double kClipTolerance = 1e-5;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kGrey = 192;

QString SurfaceTag() { return QStringLiteral("3DSurface_3.0.0"); }

// Arrays go to and from the archive as raw bytes (the host order is the
// file's), so a large surface saves at the speed of the disk. They are
// written in pieces smaller than a buffered archive's block: the pieces
// then pass through its one buffer instead of each large array being
// copied whole into fresh memory on its way to the file.
constexpr qint64 kWritePiece = qint64(256) << 10;

// Writes no count: the caller stores the sizes first, since ReadArray has to be told how many
// elements follow. An array of 600 KiB goes out as pieces of 256, 256 and 88 KiB.
template <class T, class A>
void WriteArray(CArchive& ar, const std::vector<T, A>& values)
{
    const char* bytes = reinterpret_cast<const char*>(values.data());
    const qint64 size = qint64(values.size() * sizeof(T));
    for (qint64 at = 0; at < size; at += kWritePiece)
        ar.Write(bytes + at, std::min(kWritePiece, size - at));
}

// The count is allocated before a byte is read, so callers check it against the archive first.
template <class T, class A>
void ReadArray(CArchive& ar, std::vector<T, A>& values, size_t count)
{
    values.resize(count);
    if (count)
        ar.Read(values.data(), qint64(count * sizeof(T)));
}

// Skips an int32 count and that many elements of `bytesEach` bytes.
void SkipCountedArray(CArchive& ar, qint64 bytesEach)
{
    const std::int32_t n = ar.ReadCount(kMaxCount, bytesEach);
    std::vector<char> skipped(size_t(n) * size_t(bytesEach));
    if (!skipped.empty())
        ar.Read(skipped.data(), qint64(skipped.size()));
}

void SkipBytes(CArchive& ar, qint64 n)
{
    char skipped[128];
    while (n > 0) {
        const qint64 step = std::min<qint64>(n, qint64(sizeof skipped));
        ar.Read(skipped, step);
        n -= step;
    }
}

// A record whose arrays disagree with its own sizes: drawing would index
// past them, so the map is not opened and the user learns which layer.
[[noreturn]] void RefuseRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The surface layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("曲面图层“%1”无法读取：%2。").arg(layer, chinese));
}

// Compares the text alone. Two spellings of one file, such as a relative and an absolute path,
// count as different, and LoadGrids then reads the colour grid separately.
bool SamePath(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// The boundaries the strip needs: one more than the colours. The quantile
// maker gives fewer when there are fewer values than colours (the top
// classes then repeat the largest value), none without values.
void FitBoundaries(std::vector<double>& levels, int colours)
{
    if (colours <= 0) {
        levels.clear();
        return;
    }
    // The padding below copies the last level, so the list must not be empty when it starts.
    if (levels.empty())
        zr::MakeLinearLevels(0.0, 0.0, colours, levels);
    // With 4 colours, levels {1, 5} become {1, 5, 5, 5, 5}; a list that is too long is cut to 5
    // entries by the resize.
    while (int(levels.size()) < colours + 1)
        levels.push_back(levels.back());
    levels.resize(size_t(colours) + 1);
}

// The class boundaries of the colour values (nulls left out): linear over
// their range (method 1) or at their quantiles (histogram equalisation),
// one more than the colours.
void MakeSurfaceLevels(const SurfaceArray<double>& values, int colours, int method, std::vector<double>& levels)
{
    // A method other than 1 takes the quantile branch. Both branches end in FitBoundaries, so the
    // caller gets colours + 1 levels, or none when there are no colours.
    if (method == 1) {
        double minimum = 3.4e38;
        double maximum = -3.4e38;
        for (double v : values) {
            // An exact comparison is enough because LoadGrids assigns this same constant to nulls
            // and does not compute it.
            if (v == kSurfaceNull)
                continue;
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
        zr::MakeLinearLevels(minimum, maximum, colours, levels);
    } else {
        zr::SelectQuantileLevels(values.data(), values.size(), [](double v) { return v != kSurfaceNull; }, colours,
                                 levels);
    }
    FitBoundaries(levels, colours);
}

QString ProjectPathForStore(const QString& path) { return ProcessTools::GetRelativePathForProj(path, QString()); }
QString ProjectPathFromStore(const QString& stored) { return ProcessTools::GetAbsolutePathForProj(stored, QString()); }

} // namespace

C3DSurface::C3DSurface() : C3DLayer(layer3d::kSurface) {}

C3DSurface::~C3DSurface() { ReleaseGl(); }

void C3DSurface::ReleaseGl()
{
    // A layer that was never uploaded returns here without asking for a context.
    if (!m_texture && !m_vertexBuffer && !m_indexBuffer)
        return;
    Gl3DContextScope scope(m_scene);
    if (scope.HasGl()) {
        if (m_texture)
            glDeleteTextures(1, &m_texture);
        QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
        if (m_vertexBuffer)
            f->glDeleteBuffers(1, &m_vertexBuffer);
        if (m_indexBuffer)
            f->glDeleteBuffers(1, &m_indexBuffer);
    }
    // The names are cleared whether or not a context was to be had. With m_uploaded back at 0, a
    // later Draw of a built layer uploads again.
    m_texture = m_vertexBuffer = m_indexBuffer = 0;
    m_indexCount = 0;
    m_uploaded = 0;
}

// The result points at the layer's own arrays and copies none of them, so it must not outlive the
// layer, and changes to the arrays show through it. The anchor is the same Extent.minZ that Draw
// adds back.
SurfaceNodes C3DSurface::Nodes() const
{
    SurfaceNodes nodes;
    nodes.rows = Rows;
    nodes.columns = Columns;
    nodes.cellWidth = CellWidth;
    nodes.cellHeight = CellHeight;
    nodes.zAnchor = Extent.minZ;
    nodes.elevations = &Elevations;
    nodes.byClasses = RadioGrid != 0;
    nodes.colourValues = &ColorValues;
    nodes.boundaries = &Boundaries;
    nodes.colourCount = int(TemplateColors.size());
    return nodes;
}

// Row 0 is the southernmost row, as LoadGrids stores them. An index outside the grid, or
// elevations that do not match Rows × Columns, gives a default point.
D3Point C3DSurface::GetNodeNormal(int row, int column) const
{
    D3Point p;
    if (row < 0 || row >= Rows || column < 0 || column >= Columns ||
        Elevations.size() != size_t(Rows) * size_t(Columns))
        return p;
    double n[3];
    SurfaceNodeNormal(Nodes(), row, column, n);
    p.x = n[0];
    p.y = n[1];
    p.z = n[2];
    return p;
}

std::vector<std::uint8_t> C3DSurface::ColourStrip() const
{
    // Texel 0 is grey and colour i sits at texel i + 1, so 4 colours make 5 texels or 15 bytes.
    // The colourCount handed out by Nodes leaves the grey texel out.
    std::vector<std::uint8_t> strip{kGrey, kGrey, kGrey};
    strip.reserve(3 * (TemplateColors.size() + 1));
    for (zr::ColorRef c : TemplateColors) {
        strip.push_back(std::uint8_t(zr::RedOf(c)));
        strip.push_back(std::uint8_t(zr::GreenOf(c)));
        strip.push_back(std::uint8_t(zr::BlueOf(c)));
    }
    return strip;
}

bool C3DSurface::LoadGrids()
{
    using namespace zr::items;
    // The grid reader shows the progress display under the caption given
    // (delay 500 ms, step 0 of 100 first) and leaves it open for the rest.
    GridMatrix surface;
    // Everything up to the member assignments near the end works on locals, so a false return
    // leaves the layer as it was. Each way out has to call EndProgress, or the display opened by
    // the reader would stay up.
    if (!surface.LoadGridFile(SurfaceGrid, 0, QStringLiteral("Read Surface Grid File"))) {
        EndProgress();
        return false;
    }
    const int rows = surface.Rows();
    const int columns = surface.Columns();
    const size_t count = size_t(rows) * size_t(columns);

    SurfaceArray<double> elevations(count);
    SurfaceArray<double> colourValues;
    std::vector<zr::ColorRef> colours;
    std::vector<double> levels;
    std::vector<std::uint8_t> pixels;
    int imageWidth = 0;
    int imageHeight = 0;

    // Elevations from the south, clipped to the range; in one pass the raw
    // values become the colour values when the surface colours itself.
    const bool colourByGrid = RadioGrid != 0;
    const bool colourBySelf = colourByGrid && SamePath(ColorGrid, SurfaceGrid);
    // Sized before the row blocks run, because they write by index into the array and must not
    // resize it.
    if (colourByGrid)
        colourValues.resize(count);
    const double low = RangeMin;
    const double high = RangeMax;
    // A call writes no rows but those from first up to last, so the blocks do not depend on one
    // another or on their order.
    ForRowBlocks(rows, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            // Turns the row order round: in a grid of 5 rows, node row 0 is taken from grid row 4.
            const std::span<const double> from = surface.Row(rows - 1 - i);
            double* to = elevations.data() + size_t(i) * size_t(columns);
            double* colour = colourBySelf ? colourValues.data() + size_t(i) * size_t(columns) : nullptr;
            for (int j = 0; j < columns; ++j) {
                const double v = from[size_t(j)];
                const bool valid = surface.IsValidValue(v);
                // A value beyond the range becomes null and is not clamped to the limit; one that
                // misses it by less than the tolerance is kept unchanged. With low = 100,
                // 99.999995 stays and 99.9 becomes null.
                to[j] = !valid || low - v >= kClipTolerance || v - high >= kClipTolerance ? kSurfaceNull : v;
                // The colour value ignores the clipping range, so when a surface colours itself
                // its class boundaries still span the whole grid.
                if (colour)
                    colour[j] = valid ? v : kSurfaceNull;
            }
        }
    });

    if (colourByGrid) {
        if (!colourBySelf) {
            GridMatrix colourGrid;
            if (!colourGrid.LoadGridFile(ColorGrid, 0, QStringLiteral("Read Color Grid File"))) {
                EndProgress();
                return false;
            }
            const double x0 = surface.OriginX();
            const double y0 = surface.OriginY();
            const double dx = surface.CellWidth();
            const double dy = surface.CellHeight();
            ForRowBlocks(rows, [&](int first, int last) {
                for (int i = first; i < last; ++i) {
                    const double* e = elevations.data() + size_t(i) * size_t(columns);
                    double* colour = colourValues.data() + size_t(i) * size_t(columns);
                    for (int j = 0; j < columns; ++j) {
                        // Unlike a surface that colours itself, clipped nodes get no colour value
                        // here and so do not count towards the class boundaries.
                        if (e[j] == kSurfaceNull) {
                            colour[j] = kSurfaceNull;
                            continue;
                        }
                        // The colour grid is sampled by position and not by index, so its origin,
                        // cell size and dimensions may differ from the surface's. With x0 = 1000
                        // and dx = 50, column 3 is looked up at x = 1150.
                        const double v = colourGrid.SampleIdw(x0 + j * dx, y0 + i * dy, 2);
                        colour[j] = colourGrid.IsValidValue(v) ? v : kSurfaceNull;
                    }
                }
            });
        }
        // A template that cannot be read does not end the load. If no colours come back,
        // FitBoundaries clears the levels and the strip is its grey texel alone.
        const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(ColorTblName, colours);
        if (!read.Ok())
            ShowMessage(read.english, read.chinese);
    } else {
        CmImage picture;
        if (!picture.LoadImage(ColorImage) || picture.ColoredImage().isNull()) {
            ShowMessage(QStringLiteral("Failed to load the image!"), QStringLiteral("加载图像失败！"));
            EndProgress();
            return false;
        }
        // Upload passes the pixels as GL_RGBA bytes, so they are brought to that byte order here
        // whatever format the picture has.
        const QImage rgba = picture.ColoredImage().convertToFormat(QImage::Format_RGBA8888);
        imageWidth = rgba.width();
        imageHeight = rgba.height();
        pixels.resize(size_t(imageWidth) * size_t(imageHeight) * 4);
        // Copied line by line, because a QImage states its own line stride while the pixel array
        // must be packed: Upload and Serialize expect exactly width * height * 4 bytes, or
        // 1,228,800 for 640 × 480.
        for (int y = 0; y < imageHeight; ++y)
            std::memcpy(pixels.data() + size_t(y) * size_t(imageWidth) * 4, rgba.constScanLine(y),
                        size_t(imageWidth) * 4);
    }

    // The class boundaries are found beside the shape, which needs no
    // colours; the texture coordinates follow once both are done.
    SurfaceNodes nodes;
    nodes.rows = rows;
    nodes.columns = columns;
    nodes.cellWidth = surface.CellWidth();
    nodes.cellHeight = surface.CellHeight();
    // Must be the value that Extent.minZ gets below: the mesh is built from this anchor and Draw
    // adds Extent.minZ back. Otherwise the surface would sit at the wrong height.
    nodes.zAnchor = surface.ZMinimum();
    nodes.elevations = &elevations;
    nodes.byClasses = colourByGrid;
    nodes.colourValues = &colourValues;
    nodes.boundaries = &levels;
    nodes.colourCount = int(colours.size());
    SurfaceGeometry geometry;
    {
        // The jthread joins when this block ends, also if the shape builder throws. Until then it
        // is writing the levels that nodes points to, so nothing in the block may read them; the
        // colouring after the block may.
        std::jthread classes;
        if (colourByGrid)
            classes = std::jthread([&levels, &colourValues, n = nodes.colourCount, method = RenderMethod] {
                MakeSurfaceLevels(colourValues, n, method, levels);
            });
        BuildSurfaceShape(nodes, geometry);
    }
    BuildSurfaceColouring(nodes, geometry);

    Rows = rows;
    Columns = columns;
    XOrigin = surface.OriginX();
    YOrigin = surface.OriginY();
    CellWidth = surface.CellWidth();
    CellHeight = surface.CellHeight();
    // The extent keeps the grid's whole value range; clipping does not narrow it.
    Extent.minX = XOrigin;
    // Nodes lie on the edges of the extent, so there is one cell fewer than nodes: 101 columns of
    // width 50 span 5000.
    Extent.maxX = XOrigin + (Columns - 1) * CellWidth;
    Extent.minY = YOrigin;
    Extent.maxY = YOrigin + (Rows - 1) * CellHeight;
    Extent.minZ = surface.ZMinimum();
    Extent.maxZ = surface.ZMaximum();
    Elevations = std::move(elevations);
    ColorValues = std::move(colourValues);
    TemplateColors = std::move(colours);
    Boundaries = std::move(levels);
    ImageWidth = imageWidth;
    ImageHeight = imageHeight;
    ImagePixels = std::move(pixels);
    EndProgress();
    // Comes after all the assignments because it may upload at once, and Upload takes the colour
    // mode, the colours and the picture from the members.
    AdoptGeometry(std::move(geometry));
    return true;
}

void C3DSurface::AdoptGeometry(SurfaceGeometry&& geometry)
{
    m_geometry = std::move(geometry);
    ++m_generation;
    if (!m_scene)
        return; // uploaded at the first draw
    // The result of the upload is not reported. If it fails, m_uploaded stays behind m_generation
    // and the next Draw tries again.
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (scope.HasGl())
        Upload();
}

// Takes over the data and the mesh of another layer, while this one keeps its scene, its GL names
// and whatever is not listed here, such as Name and Opacity. The GL objects of the other layer are
// not passed on.
void C3DSurface::ReplaceContents(C3DSurface&& built)
{
    SurfaceGrid = std::move(built.SurfaceGrid);
    RadioGrid = built.RadioGrid;
    ColorGrid = std::move(built.ColorGrid);
    ColorTblName = std::move(built.ColorTblName);
    RenderMethod = built.RenderMethod;
    ColorImage = std::move(built.ColorImage);
    Rows = built.Rows;
    Columns = built.Columns;
    XOrigin = built.XOrigin;
    YOrigin = built.YOrigin;
    CellWidth = built.CellWidth;
    CellHeight = built.CellHeight;
    Elevations = std::move(built.Elevations);
    ColorValues = std::move(built.ColorValues);
    TemplateColors = std::move(built.TemplateColors);
    Boundaries = std::move(built.Boundaries);
    ImageWidth = built.ImageWidth;
    ImageHeight = built.ImageHeight;
    ImagePixels = std::move(built.ImagePixels);
    Extent = built.Extent;
    zShift = built.zShift;
    zBase = built.zBase;
    zScale = built.zScale;
    RangeMin = built.RangeMin;
    RangeMax = built.RangeMax;
    // Generation 0 means the other layer has arrays but no mesh, so the mesh is made here from the
    // arrays just taken.
    if (built.m_generation == 0) {
        Build();
        return;
    }
    AdoptGeometry(std::move(built.m_geometry));
    // Puts the other layer back to the state of never having been built, as its mesh has been
    // moved out.
    built.m_geometry.Clear();
    built.m_generation = 0;
}

bool C3DSurface::Build()
{
    // Built in a local first, so an exception in the builder leaves the old mesh and generation
    // untouched.
    SurfaceGeometry geometry;
    BuildSurfaceGeometry(Nodes(), geometry);
    m_geometry = std::move(geometry);
    ++m_generation;
    if (!m_scene)
        return true; // uploaded at the first draw
    Gl3DContextScope scope = m_scene->MakeCurrent();
    // Having no context is not a failure: the raised generation makes Draw upload later. False
    // comes from Upload alone.
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DSurface::Upload()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* f = context->functions();
    // The texture is made anew at each upload, while the two buffer names below are kept and just
    // refilled.
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    glGenTextures(1, &m_texture);
    if (!m_texture)
        return false;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The rows are packed without padding: a strip of 5 RGB texels is 15 bytes, which is not a
    // multiple of GL's default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The byte count is compared with the picture's size because GL reads width * height * 4 bytes
    // from the pointer without knowing where the array ends.
    const bool image = RadioGrid == 0 && ImageWidth > 0 && ImageHeight > 0 &&
                       ImagePixels.size() == size_t(ImageWidth) * size_t(ImageHeight) * 4;
    if (image) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ImageWidth, ImageHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     ImagePixels.data());
    } else {
        // Colour mode, or a picture that is not there: the strip (all grey
        // without colours).
        const std::vector<std::uint8_t> strip = RadioGrid == 0 ? std::vector<std::uint8_t>{kGrey, kGrey, kGrey}
                                                               : ColourStrip();
        // Three bytes make a texel and the strip is one row high, so 15 bytes give a texture of 5
        // × 1.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(strip.size() / 3), 1, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     strip.data());
    }
    f->glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Linear filtering blends neighbouring texels, so a strip shows a pure colour at a texel's
    // centre: with 5 texels, the first colour after the grey one is centred at 1.5 / 5 = 0.3.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (!m_vertexBuffer)
        f->glGenBuffers(1, &m_vertexBuffer);
    if (!m_indexBuffer)
        f->glGenBuffers(1, &m_indexBuffer);
    if (!m_vertexBuffer || !m_indexBuffer)
        return false;
    const SurfaceGeometry& g = m_geometry;
    const qsizetype vertexBytes = qsizetype(g.vertices.size() * sizeof(float));
    const qsizetype normalBytes = qsizetype(g.normals.size() * sizeof(float));
    const qsizetype texBytes = qsizetype(g.texCoords.size() * sizeof(float));
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // One buffer holds three blocks in turn: positions, normals, texture coordinates. For 100
    // nodes with three floats each, the normals start at byte 1200 and the texture coordinates at
    // 2400. Draw works out the same offsets, so the order has to change in both places.
    f->glBufferData(GL_ARRAY_BUFFER, vertexBytes + normalBytes + texBytes, nullptr, GL_STATIC_DRAW);
    if (vertexBytes) {
        f->glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, g.vertices.data());
        f->glBufferSubData(GL_ARRAY_BUFFER, vertexBytes, normalBytes, g.normals.data());
        f->glBufferSubData(GL_ARRAY_BUFFER, vertexBytes + normalBytes, texBytes, g.texCoords.data());
    }
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, qsizetype(g.quads.size() * sizeof(std::uint32_t)),
                    g.quads.empty() ? nullptr : g.quads.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_indexCount = qsizetype(g.quads.size());
    // Set last, so that an earlier return leaves the upload marked as due.
    m_uploaded = m_generation;
    return true;
}

void C3DSurface::Draw(const D3Point& origin)
{
    // A fully transparent surface is skipped before any geometry is built or uploaded for it.
    if (Opacity == 0.0f)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    if (m_generation == 0) {
        // Read from a file and never built: the geometry is made now.
        if (Elevations.empty())
            return;
        BuildSurfaceGeometry(Nodes(), m_geometry);
        ++m_generation;
    }
    // Upload runs just when the mesh has changed since the last successful one; if it fails,
    // nothing is drawn this time.
    if (m_uploaded != m_generation && !Upload())
        return;
    if (m_indexCount == 0)
        return;
    QOpenGLFunctions* f = context->functions();
    const SurfaceGeometry& g = m_geometry;

    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_MULTISAMPLE);
    // The anchor in double, then the vertical placement in the order that
    // lands a stored elevation z at (z - zBase + zShift) * zScale.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glEnable(GL_LIGHTING);
    // Without a scene the light of a default camera is used.
    const float grey = SurfaceGrey(m_scene ? m_scene->ViewLight : C3DCameraValues().Light);
    glColor4f(grey, grey, grey, Opacity);

    // Modulating multiplies the texel by the shaded colour, which keeps the light and the opacity
    // visible. It has to be set at each draw because this method leaves the mode at GL_DECAL,
    // where an RGB texture would cover the shading.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Has to be bound before the pointer calls below: with a buffer bound, their last argument is
    // a byte offset into it and not an address.
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The offsets come from the CPU mesh, not from a record of what was uploaded. Code that
    // changes m_geometry therefore has to raise m_generation, or the offsets no longer fit the
    // buffer.
    const size_t vertexBytes = g.vertices.size() * sizeof(float);
    const size_t normalBytes = g.normals.size() * sizeof(float);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(vertexBytes));
    glTexCoordPointer(g.texCoordSize, GL_FLOAT, 0, reinterpret_cast<const void*>(vertexBytes + normalBytes));
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // The count is in indices, four to a quad, and the null pointer means the start of the bound
    // index buffer.
    glDrawElements(GL_QUADS, GLsizei(m_indexCount), GL_UNSIGNED_INT, nullptr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // If it stayed bound, later code passing plain arrays to the pointer calls would have its
    // addresses taken as offsets.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    glDisable(GL_MULTISAMPLE);
    // Popping the matrix does not bring back other state: depth writes and multisampling end up
    // off and lighting stays on, whatever they were before.
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

bool C3DSurface::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << SurfaceTag();
        // The colour table is stored relative to the program's directory and the other three paths
        // relative to the project. The loading branch has to resolve them in the same way.
        ar << ProjectPathForStore(SurfaceGrid) << ProjectPathForStore(ColorGrid)
           << ProcessTools::GetRelativePathForProj(ColorTblName, ProcessTools::m_strExePATH)
           << ProjectPathForStore(ColorImage);
        ar << RadioGrid << RenderMethod << Rows << Columns;
        ar << XOrigin << YOrigin << CellWidth << CellHeight;
        ar << ImageWidth << ImageHeight;
        const std::int32_t r1 = Elevations.empty() ? 0 : Rows;
        const std::int32_t c1 = r1 ? Columns : 0;
        ar << r1 << c1;
        WriteArray(ar, Elevations);
        // Without colour values the row count is 0 but the column count still repeats that of the
        // elevations: a surface of 100 × 80 nodes draped with a picture writes 0 and 80. The
        // reader therefore ignores the columns when the rows are 0.
        const std::int32_t r2 = ColorValues.empty() ? 0 : Rows;
        const std::int32_t c2 = r2 ? Columns : c1;
        ar << r2 << c2;
        WriteArray(ar, ColorValues);
        ar << std::int32_t(TemplateColors.size());
        WriteArray(ar, TemplateColors);
        ar << std::int32_t(Boundaries.size());
        WriteArray(ar, Boundaries);
        ar << std::int32_t(ImagePixels.size());
        WriteArray(ar, ImagePixels);
        ar << std::int32_t(0);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DSurface"), kVersion);
    if (version <= kLastOldVersion)
        return LoadOldVersion(ar, version);

    // The record is read into locals and moved to the members after the last check, so a refused
    // or shortened record leaves the fields assigned below unchanged.
    QString surfaceGrid, colorGrid, colorTable, colorImage;
    ar >> surfaceGrid >> colorGrid >> colorTable >> colorImage;
    std::int32_t radio = 0, method = 0, rows = 0, columns = 0, imageWidth = 0, imageHeight = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    ar >> radio >> method >> rows >> columns >> x0 >> y0 >> dx >> dy >> imageWidth >> imageHeight;
    if (rows < 0 || columns < 0 || imageWidth < 0 || imageHeight < 0)
        RefuseRecord(Name, QStringLiteral("negative sizes"), QStringLiteral("尺寸为负"));
    // Multiplied in 64 bits, as two int32 sizes can overflow 32. The limit matches the 32-bit
    // vertex indices of the mesh: 100000 × 50000 gives 5,000,000,000 nodes, above 4,294,967,295,
    // and is refused.
    const qint64 nodes = qint64(rows) * qint64(columns);
    if (nodes > qint64(std::numeric_limits<std::uint32_t>::max()))
        RefuseRecord(Name, QStringLiteral("%1 × %2 nodes are too many").arg(rows).arg(columns),
                     QStringLiteral("%1 × %2 个节点过多").arg(rows).arg(columns));
    // Passes when the stored sizes equal the node grid, or when there are no rows and the grid has
    // no nodes. An elevation array left out of a grid that has nodes is refused.
    const auto agree = [&](std::int32_t r, std::int32_t c, const char* what) {
        if ((r == rows && c == columns) || (r == 0 && nodes == 0))
            return;
        RefuseRecord(Name,
                     QStringLiteral("its %1 hold %2 × %3 values for %4 × %5 nodes")
                         .arg(QLatin1String(what))
                         .arg(r)
                         .arg(c)
                         .arg(rows)
                         .arg(columns),
                     QStringLiteral("%1 × %2 个节点却存有 %3 × %4 个值").arg(rows).arg(columns).arg(r).arg(c));
    };
    const std::int32_t r1 = ar.ReadCount(kMaxCount);
    const std::int32_t c1 = ar.ReadCount(kMaxCount);
    agree(r1, c1, "elevations");
    // Checked before the array is allocated, so a damaged size cannot ask for far more memory than
    // the archive could fill. At 8 bytes a value, 800 bytes left allow 100 values. A negative
    // number of bytes left skips the check.
    if (qint64 left = ar.BytesLeft(); left >= 0 && qint64(r1) * c1 > left / 8)
        throw CArchiveException(CArchiveException::endOfFile, QStringLiteral("surface elevations cut short"));
    SurfaceArray<double> elevations;
    ReadArray(ar, elevations, size_t(r1) * size_t(c1));
    const std::int32_t r2 = ar.ReadCount(kMaxCount);
    const std::int32_t c2 = ar.ReadCount(kMaxCount);
    // Colour values may be missing, so their sizes are compared just when there are rows.
    if (r2 != 0)
        agree(r2, c2, "colour values");
    if (qint64 left = ar.BytesLeft(); left >= 0 && qint64(r2) * (r2 ? c2 : 0) > left / 8)
        throw CArchiveException(CArchiveException::endOfFile, QStringLiteral("surface colour values cut short"));
    SurfaceArray<double> colourValues;
    ReadArray(ar, colourValues, r2 ? size_t(r2) * size_t(c2) : 0);
    std::vector<zr::ColorRef> colours;
    ReadArray(ar, colours, size_t(ar.ReadCount(kMaxCount, 4)));
    std::vector<double> levels;
    ReadArray(ar, levels, size_t(ar.ReadCount(kMaxCount, 8)));
    // Each class needs a lower and an upper boundary and neighbours share one: 4 colours go with 5
    // boundaries.
    if (!colours.empty() && levels.size() != colours.size() + 1)
        RefuseRecord(Name,
                     QStringLiteral("%1 class boundaries for %2 colours").arg(levels.size()).arg(colours.size()),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(levels.size()).arg(colours.size()));
    std::vector<std::uint8_t> pixels;
    ReadArray(ar, pixels, size_t(ar.ReadCount(kMaxCount, 1)));
    if (!pixels.empty() && qint64(pixels.size()) != qint64(imageWidth) * imageHeight * 4)
        RefuseRecord(Name,
                     QStringLiteral("%1 picture bytes for %2 × %3 pixels")
                         .arg(pixels.size())
                         .arg(imageWidth)
                         .arg(imageHeight),
                     QStringLiteral("%2 × %3 像素的图像却有 %1 字节").arg(pixels.size()).arg(imageWidth).arg(imageHeight));
    std::int32_t reserved = 0;
    // The value is not used but must be consumed, so that whatever follows in the archive is read
    // from the right place.
    ar >> reserved;

    SurfaceGrid = ProjectPathFromStore(surfaceGrid);
    ColorGrid = ProjectPathFromStore(colorGrid);
    ColorTblName = ProcessTools::GetAbsolutePathForProj(colorTable, ProcessTools::m_strExePATH);
    ColorImage = ProjectPathFromStore(colorImage);
    RadioGrid = radio;
    RenderMethod = method;
    Rows = rows;
    Columns = columns;
    XOrigin = x0;
    YOrigin = y0;
    CellWidth = dx;
    CellHeight = dy;
    ImageWidth = imageWidth;
    ImageHeight = imageHeight;
    Elevations = std::move(elevations);
    ColorValues = std::move(colourValues);
    TemplateColors = std::move(colours);
    Boundaries = std::move(levels);
    ImagePixels = std::move(pixels);
    // No mesh is built here and m_generation is not raised; a layer fresh from its constructor
    // still has 0, which tells Draw to build from the arrays.
    return true;
}

// Takes paths and settings from an old record, steps over the arrays stored in it and has
// LoadGrids make everything again from the grid files. The skipped lengths must be exact, since
// the array counts are read right behind them.
bool C3DSurface::LoadOldVersion(CArchive& ar, int version)
{
    QString surfaceGrid, colorGrid, colorTable;
    std::int32_t method = 0;
    ar >> surfaceGrid >> colorGrid >> colorTable >> method;
    if (version <= 10100) {
        float shift = 0, base = 0, scale = 1;
        double rangeMax = 0, rangeMin = 0;
        ar >> shift >> base >> scale >> rangeMax >> rangeMin;
        SkipBytes(ar, 7 * 4);
        D3DBox extent;
        // The maximum comes before the minimum on each axis.
        ar >> extent.maxX >> extent.minX >> extent.maxY >> extent.minY >> extent.maxZ >> extent.minZ;
        // Adds up to 96 bytes for version 10000 and to 104 for the later ones in this branch,
        // which hold 8 bytes more.
        SkipBytes(ar, 3 * 8 + 4 + 4 + 8 + (version > 10000 ? 8 : 0) + 7 * 8);
        SkipCountedArray(ar, 8);
        SkipCountedArray(ar, 8);
        zShift = shift;
        zBase = base;
        zScale = scale;
        // The range has to be in place before LoadGrids runs below, because it clips the
        // elevations to it.
        RangeMax = rangeMax;
        RangeMin = rangeMin;
        Extent = extent;
        // The oldest records name a template of the program's own by its
        // file name alone.
        if (!colorTable.isEmpty() && !QDir::isAbsolutePath(colorTable))
            colorTable = QDir(ProcessTools::m_strExePATH).filePath(QStringLiteral("tbl/") + colorTable);
    } else {
        surfaceGrid = ProjectPathFromStore(surfaceGrid);
        colorGrid = ProjectPathFromStore(colorGrid);
        colorTable = ProcessTools::GetAbsolutePathForProj(colorTable, ProcessTools::m_strExePATH);
        // Adds up to 116 bytes.
        SkipBytes(ar, 2 * 4 + 2 * 4 + 9 * 8 + 4 + 3 * 8);
        SkipCountedArray(ar, 4);
        SkipCountedArray(ar, 8);
        SkipCountedArray(ar, 8);
    }
    SurfaceGrid = surfaceGrid;
    ColorGrid = colorGrid;
    ColorTblName = colorTable;
    RenderMethod = method;

    using zr::items::ShowMessage;
    // The first file found missing is reported and the record still counts as read: the map opens,
    // with this surface left without a mesh.
    if (!QFileInfo::exists(SurfaceGrid)) {
        ShowMessage(QStringLiteral("Surface grid:%1 does not exist!").arg(SurfaceGrid),
                    QStringLiteral("表面网格：%1 不存在！").arg(SurfaceGrid));
    } else if (!QFileInfo::exists(ColorGrid)) {
        ShowMessage(QStringLiteral("Color grid:%1 does not exist!").arg(ColorGrid),
                    QStringLiteral("颜色网格：%1 不存在！").arg(ColorGrid));
    } else if (!QFileInfo::exists(ColorTblName)) {
        ShowMessage(QStringLiteral("Color template:%1 does not exist!").arg(ColorTblName),
                    QStringLiteral("颜色模板：%1 不存在！").arg(ColorTblName));
    } else {
        // These records name a colour grid and a template but no picture, so colouring by classes
        // is set before LoadGrids looks at the mode.
        RadioGrid = 1;
        LoadGrids();
    }
    return true;
}

SurfacePlacement SuggestSurfacePlacement(const zr::items::GridMatrix& grid)
{
    const double zMin = grid.ZMinimum();
    const double zMax = grid.ZMaximum();
    const double width = (grid.Columns() - 1) * grid.CellWidth();
    const double height = (grid.Rows() - 1) * grid.CellHeight();
    // From a value range of 50 upwards the clip limits are rounded outwards to whole numbers.
    // Below that the exact values are kept, as rounding would widen a small range noticeably.
    const bool wide = std::fabs(zMax - zMin) >= 50;
    SurfacePlacement p;
    p.base = zMin;
    // Makes the relief a quarter as high as the shorter side of the grid. With sides of 5000 and
    // 4000 and values from 1000.4 to 1200.4, the scale is 4000 / 200.00001 * 0.25, about 5, and
    // the clip limits are 1000 and 1201. The small addend keeps a flat grid from dividing by zero.
    p.scale = std::min(width, height) / (zMax - zMin + 0.00001) * 0.25;
    p.clipMinimum = wide ? std::floor(zMin) : zMin;
    p.clipMaximum = wide ? std::ceil(zMax) : zMax;
    return p;
}

void RegisterSurfaceLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kSurface, [](int) { return std::make_unique<C3DSurface>(); });
}

} // namespace zr::scene3d
