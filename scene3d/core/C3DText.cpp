/*
 * Draws text in 3-D scenes by painting each string into an image with Qt and showing it as a
 * textured quad or as raster pixels. Images and textures live in one program-wide cache keyed by
 * face, size, colour and text, which drops the least recently used entries beyond a byte limit.
 * For a quad, C3DFont must be opened and must capture the current matrices; the anchor is then
 * projected to the window, the rectangle is laid out in pixels, and its corners are carried back
 * to model space. The raster path uses a font selected per thread and the current raster position.
 */
#include "scene3d/core/C3DText.h"

#include "scene3d/core/Gl3DContext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QOpenGLContext>
#include <QPainter>
#include <QPointF>
#include <QPointer>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <utility>
#include <vector>

namespace zr::scene3d {

namespace {

constexpr std::int64_t kDefaultTextCacheLimit = 64LL * 1024 * 1024;

// Sized in pixels, not points, so the result does not depend on screen resolution. Qt refuses
// pixel sizes below 1, hence the lower bound.
QFont FontFor(const QString& face, int pixelSize)
{
    QFont font;
    font.setFamilies(TextFontFamilies(face));
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QString CacheKey(const QString& face, int pixelSize, const QString& text, QColor colour)
{
    // The zero characters keep fields apart: without them face "a1" at size 2 and face "a" at size
    // 12 would both begin "a12". Trimming and lower case let " Arial" and "arial" share an entry.
    return face.trimmed().toLower() + QChar(0) + QString::number(pixelSize) + QChar(0)
           + colour.name(QColor::HexArgb) + QChar(0) + text;
}

// The LRU of text images and their textures. The program has one share
// group; a texture made in another group (a test's own context) is remade
// there, and a name whose group is not current when it is dropped waits to
// be deleted until a context of that group is current again.
class TextCache {
public:
    // One cached string. The advance is the exact text width, while the image is rounded up to
    // whole pixels; texture 0 means none has been made yet.
    struct Entry {
        QString key;
        QImage image;
        double advance = 0;
        unsigned texture = 0;
        QPointer<QOpenGLContextGroup> group;
        // A texture counts as a second copy of the image: 100 x 16 pixels take 6,400 bytes, or
        // 12,800 with a texture. m_bytes is the sum of these values, so whoever changes the
        // texture must subtract before and add after.
        std::int64_t Bytes() const
        {
            const std::int64_t image_bytes = static_cast<std::int64_t>(image.sizeInBytes());
            return texture != 0 ? 2 * image_bytes : image_bytes;
        }
    };

    // Returns the entry for a string, rendering it on a miss, and moves it to the front as the
    // most recently used. The reference holds only until the entry is evicted or the cache
    // cleared.
    Entry& Get(const QString& face, int pixelSize, const QString& text, QColor colour)
    {
        const QString key = CacheKey(face, pixelSize, text, colour);
        if (auto found = m_index.find(key); found != m_index.end()) {
            // splice relinks the node without copying it, so the iterators stored in the index
            // stay valid.
            m_items.splice(m_items.begin(), m_items, found.value());
            return m_items.front();
        }
        Entry entry;
        entry.key = key;
        Render(face, pixelSize, text, colour, entry);
        m_items.push_front(std::move(entry));
        m_index.insert(key, m_items.begin());
        m_bytes += m_items.front().Bytes();
        Trim();
        return m_items.front();
    }

    // Returns a texture usable in the current context, or 0 without one. Call it with the entry
    // Get has just returned: that one is at the front, where Trim cannot remove it.
    unsigned Texture(Entry& entry)
    {
        QOpenGLContext* ctx = QOpenGLContext::currentContext();
        if (!ctx)
            return 0;
        FlushPending(ctx->shareGroup());
        // Texture names are valid in every context of a share group, so the group is compared and
        // not the context.
        if (entry.texture != 0 && entry.group == ctx->shareGroup())
            return entry.texture;
        if (entry.texture != 0) {
            Release(entry);
        }
        const unsigned name = MakeRgbaTexture2D(entry.image.width(), entry.image.height(), entry.image.constBits(),
                                                false);
        // On failure the entry keeps its image and texture 0, so the next call tries again.
        if (name == 0)
            return 0;
        m_bytes -= entry.Bytes();
        entry.texture = name;
        entry.group = ctx->shareGroup();
        m_bytes += entry.Bytes();
        ++m_texturesMade;
        Trim();
        return name;
    }

    void Clear()
    {
        // Names of the current group are deleted at once and those of other living groups are
        // queued, so the queue outlives the cleared entries.
        for (Entry& e : m_items)
            Release(e);
        m_items.clear();
        m_index.clear();
        m_bytes = 0;
        if (QOpenGLContext* ctx = QOpenGLContext::currentContext())
            FlushPending(ctx->shareGroup());
    }

    std::int64_t Limit() const { return m_limit; }
    void SetLimit(std::int64_t bytes)
    {
        // A negative limit counts as 0, which still leaves one entry. A lower limit takes effect
        // at once.
        m_limit = std::max<std::int64_t>(0, bytes);
        Trim();
    }
    int Entries() const { return static_cast<int>(m_items.size()); }
    std::int64_t Bytes() const { return m_bytes; }
    int TexturesMade() const { return m_texturesMade; }

private:
    static void Render(const QString& face, int pixelSize, const QString& text, QColor colour, Entry& out)
    {
        const QFont font = FontFor(face, pixelSize);
        const QFontMetricsF metrics(font);
        out.advance = text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text);
        // At least one pixel each way, so empty text still gives a valid image. An advance of 37.2
        // gives a width of 38.
        const int width = std::max(1, static_cast<int>(std::ceil(out.advance)));
        const int height = std::max(1, pixelSize);
        QImage image(width, height, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        if (!text.isEmpty()) {
            // The painter's block ends before the image is converted, so painting is finished by
            // then.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QPointF(0, metrics.ascent()), text);
        }
        // Straight alpha, as blending with (src alpha, 1 - src alpha) wants;
        // bottom-up rows, as GL reads them.
        out.image = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    }

    void Release(Entry& e)
    {
        if (e.texture == 0)
            return;
        QOpenGLContext* ctx = QOpenGLContext::currentContext();
        // A name can be deleted only while its own group is current. Otherwise it is queued if the
        // group still lives, or forgotten if the group has gone, as its textures went with it.
        if (ctx && e.group == ctx->shareGroup()) {
            const GLuint name = e.texture;
            glDeleteTextures(1, &name);
        } else if (e.group) {
            m_pending.emplace_back(e.group, e.texture);
        }
        m_bytes -= e.Bytes();
        e.texture = 0;
        m_bytes += e.Bytes();
    }

    void FlushPending(QOpenGLContextGroup* current)
    {
        // Compacts the queue in place: survivors move down to keep, which never passes the element
        // being read. With A current, the queue A, gone, B becomes just B.
        auto keep = m_pending.begin();
        for (auto& [group, name] : m_pending) {
            if (!group)
                continue;   // the group and its names are gone
            if (group == current) {
                const GLuint n = name;
                glDeleteTextures(1, &n);
                continue;
            }
            *keep++ = std::make_pair(group, name);
        }
        m_pending.erase(keep, m_pending.end());
    }

    // The newest entry always stays, however large.
    void Trim()
    {
        while (m_bytes > m_limit && m_items.size() > 1) {
            Entry& last = m_items.back();
            // Release frees the texture and its share of the bytes; the next line takes off the
            // image's share. The index entry must go before pop_back, since last.key lives in the
            // node.
            Release(last);
            m_bytes -= last.Bytes();
            m_index.remove(last.key);
            m_items.pop_back();
        }
    }

    std::list<Entry> m_items;
    QHash<QString, std::list<Entry>::iterator> m_index;
    std::vector<std::pair<QPointer<QOpenGLContextGroup>, unsigned>> m_pending;
    std::int64_t m_bytes = 0;
    std::int64_t m_limit = kDefaultTextCacheLimit;
    int m_texturesMade = 0;
};

TextCache& Cache()
{
    // One cache for the whole program. It takes no lock, so its users must stay on one thread.
    static TextCache cache;
    return cache;
}

struct BitmapFont {
    QString face = QStringLiteral("Arial");
    int height = 16;
};

BitmapFont& SelectedBitmapFont()
{
    thread_local BitmapFont font;
    return font;
}

} // namespace

QStringList TextFontFamilies(const QString& face)
{
    const QString f = face.trimmed();
    const QString lower = f.toLower();
    // The Chinese faces of the map files, by their Chinese and English names.
    static const QStringList chinese = {
        QStringLiteral("仿宋"),   QStringLiteral("黑体"),     QStringLiteral("楷体"),     QStringLiteral("隶书"),
        QStringLiteral("微软雅黑"), QStringLiteral("幼圆"),     QStringLiteral("宋体"),     QStringLiteral("fangsong"),
        QStringLiteral("simhei"),  QStringLiteral("kaiti"),    QStringLiteral("lisu"),     QStringLiteral("microsoft yahei"),
        QStringLiteral("youyuan"), QStringLiteral("simsun"),   QStringLiteral("nsimsun")};
    // Chinese faces put the CJK font first, so Latin letters within them come from it too; for
    // other faces it is only a fallback.
    if (chinese.contains(lower))
        return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Liberation Sans")};
    // Arial and every other face: Liberation Sans, with a CJK fallback for
    // Chinese text.
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
}

QImage TextImage(const QString& face, int pixelSize, const QString& text, QColor colour)
{
    // QImage shares its pixels by reference count, so the returned image stays valid after the
    // entry is evicted. Its rows are bottom-up.
    return Cache().Get(face, pixelSize, text, colour).image;
}

double TextAdvance(const QString& face, int pixelSize, const QString& text)
{
    // Measuring renders and caches a black image, which a later black drawing of the same string
    // reuses.
    return Cache().Get(face, pixelSize, text, Qt::black).advance;
}

int TextCacheEntries() { return Cache().Entries(); }
std::int64_t TextCacheBytes() { return Cache().Bytes(); }
int TextTexturesMade() { return Cache().TexturesMade(); }
void ClearTextCache() { Cache().Clear(); }
std::int64_t TextCacheLimit() { return Cache().Limit(); }
void SetTextCacheLimit(std::int64_t bytes) { Cache().SetLimit(bytes); }

QColor ColorFromRef(std::uint32_t colorref)
{
    // Red is in the low byte: 0x002D2DFF gives red 255, green 45, blue 45.
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

// Returns left, right, bottom and top, with y upwards. The anchor says which point of the text
// lies at (px, py): 1 left middle, 2 right middle, 3 top centre, 4 bottom centre, 5 top left, 6
// bottom left, 7 top right, 8 bottom right, else the centre. At (100, 50) with size 20, aspect 3
// and anchor 2 the result is 40, 100, 40, 60.
std::array<double, 4> TextRectangle(double px, double py, double size, double aspect, int anchor)
{
    const double h = size, w = size * aspect;
    switch (anchor) {
    case 1: return {px, px + w, py - h / 2, py + h / 2};
    case 2: return {px - w, px, py - h / 2, py + h / 2};
    case 3: return {px - w / 2, px + w / 2, py - h, py};
    case 4: return {px - w / 2, px + w / 2, py, py + h};
    case 5: return {px, px + w, py - h, py};
    case 6: return {px, px + w, py, py + h};
    case 7: return {px - w, px, py - h, py};
    case 8: return {px - w, px, py, py + h};
    default: return {px - w / 2, px + w / 2, py - h / 2, py + h / 2};
    }
}

namespace {

// The window point of a model point; false behind the eye or nearer than
// the near plane.
bool ProjectAnchor(const double modelview[16], const double projection[16], const int viewport[4], double x,
                   double y, double z, TextQuad& out)
{
    // Clip coordinates of the point (column-major matrices): a point behind
    // the eye has w <= 0 and would project mirrored, so it is refused before
    // the division.
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = modelview[r] * x + modelview[4 + r] * y + modelview[8 + r] * z + modelview[12 + r];
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2]
                  + projection[12 + r] * eye[3];
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(clip[3] > 0.0))
        return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    // Maps -1..1 to the viewport: nx = 0 in a viewport 800 wide starting at 0 gives 400.
    out.windowX = viewport[0] + viewport[2] * (nx + 1.0) / 2.0;
    out.windowY = viewport[1] + viewport[3] * (ny + 1.0) / 2.0;
    out.windowZ = (nz + 1.0) / 2.0;
    // Only the near side is tested; an anchor beyond the far plane is still accepted.
    return out.windowZ >= 0.0 && std::isfinite(out.windowX) && std::isfinite(out.windowY);
}

// Length of the modelview's image of a model-space direction.
double EyeLength(const double modelview[16], const double v[3])
{
    // A direction has no position, so the translation column is left out.
    double sum = 0;
    for (int r = 0; r < 3; ++r) {
        const double e = modelview[r] * v[0] + modelview[4 + r] * v[1] + modelview[8 + r] * v[2];
        sum += e * e;
    }
    return std::sqrt(sum);
}

} // namespace

bool PlaceTextQuad(const double modelview[16], const double projection[16], const int viewport[4], double x,
                   double y, double z, double size, double aspect, int anchor, TextQuad& out)
{
    // Places text that faces the viewer and keeps its pixel size at any zoom: the corners are laid
    // out in the window and carried back to model space at the anchor's depth. The output is
    // complete only when the result is true.
    if (!ProjectAnchor(modelview, projection, viewport, x, y, z, out))
        return false;
    const auto [x0, x1, y0, y1] = TextRectangle(out.windowX, out.windowY, size, aspect, anchor);
    // Corners run top left, top right, bottom right, bottom left. DrawQuad pairs its texture
    // coordinates with this order, so the two must change together.
    const double wx[4] = {x0, x1, x1, x0};
    const double wy[4] = {y1, y1, y0, y0};
    for (int i = 0; i < 4; ++i) {
        if (gluUnProject(wx[i], wy[i], out.windowZ, modelview, projection, viewport, &out.corners[i][0],
                         &out.corners[i][1], &out.corners[i][2])
            != GL_TRUE)
            return false;
    }
    return true;
}

bool PlaceTextQuadInPlane(const double modelview[16], const double projection[16], const int viewport[4],
                          double x, double y, double z, const double right[3], const double up[3], double size,
                          double aspect, int anchor, TextQuad& out)
{
    if (!ProjectAnchor(modelview, projection, viewport, x, y, z, out))
        return false;
    // Eye-space length of one window pixel at the anchor's depth: the
    // projection alone decides it.
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double a[3], b[3];
    // With an identity modelview the points come back in eye space; two points one pixel apart
    // then give the size of a pixel at that depth.
    if (gluUnProject(out.windowX, out.windowY, out.windowZ, identity, projection, viewport, &a[0], &a[1], &a[2])
            != GL_TRUE
        || gluUnProject(out.windowX, out.windowY + 1.0, out.windowZ, identity, projection, viewport, &b[0], &b[1],
                        &b[2])
               != GL_TRUE)
        return false;
    const double pixel = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1])
                                   + (b[2] - a[2]) * (b[2] - a[2]));
    // Dividing by these lengths cancels any scale in the modelview and lets right and up have any
    // length. With a pixel of 0.01 and rightEye 2, an offset of 20 pixels becomes 0.1 times right,
    // which is 0.2 in eye space, again 20 pixels.
    const double rightEye = EyeLength(modelview, right), upEye = EyeLength(modelview, up);
    if (!(pixel > 0.0) || !(rightEye > 0.0) || !(upEye > 0.0) || !std::isfinite(pixel))
        return false;
    // Window offsets from the anchor become steps along the two directions.
    const auto [x0, x1, y0, y1] = TextRectangle(0.0, 0.0, size, aspect, anchor);
    const double dx[4] = {x0, x1, x1, x0};
    const double dy[4] = {y1, y1, y0, y0};
    const double p[3] = {x, y, z};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            out.corners[i][k] = p[k] + dx[i] * pixel / rightEye * right[k] + dy[i] * pixel / upEye * up[k];
    return true;
}

bool C3DFont::Open(int pixelSize, const QString& faceName)
{
    // Cleared first, so a refused size leaves the font closed even if it was open before.
    m_open = false;
    if (pixelSize < 1)
        return false;
    m_face = faceName;
    m_pixelSize = pixelSize;
    m_open = QFontMetricsF(FontFor(faceName, pixelSize)).height() > 0;
    return m_open;
}

void C3DFont::Close()
{
    m_open = false;
    m_pixelSize = 0;
    m_face.clear();
}

void C3DFont::CaptureMatrices()
{
    // Needs a current context with the view already set. The quads are in model coordinates, so
    // they must be drawn under these same matrices; capture again after any change of view.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}

C3DTextTexture C3DFont::MakeTextTexture(const QString& text, std::uint32_t colorref) const
{
    C3DTextTexture out;
    out.text = text;
    const QColor colour = ColorFromRef(colorref);
    // Sets the current GL colour even when the text is empty or the font is closed.
    if (QOpenGLContext::currentContext())
        glColor4f(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                  static_cast<float>(colour.blueF()), 0.99f);
    if (!m_open || text.isEmpty())
        return out;
    TextCache::Entry& entry = Cache().Get(m_face, m_pixelSize, text, colour);
    // Limits the quad to the real text width: an advance of 37.2 in an image 38 wide gives about
    // 0.979, leaving out the rounded-up edge.
    out.s1 = static_cast<float>(entry.advance / entry.image.width());
    out.aspect = entry.advance / entry.image.height();
    // The cache owns the texture; the result carries only its name, which is good as long as the
    // entry keeps it.
    out.texture = Cache().Texture(entry);
    return out;
}

bool C3DFont::DrawTextTexture(double x, double y, double z, const C3DTextTexture& texture, int size,
                              int anchor) const
{
    // Texture 0 is what MakeTextTexture returns for empty text, a closed font or no context, so
    // those cases end here without drawing.
    if (texture.texture == 0 || texture.aspect <= 0.0 || size <= 0)
        return false;
    TextQuad quad;
    if (!PlaceTextQuad(modelview, projection, viewport, x, y, z, size, texture.aspect, anchor, quad))
        return false;
    DrawQuad(quad, texture);
    return true;
}

bool C3DFont::DrawTextTextureInPlane(double x, double y, double z, const double right[3], const double up[3],
                                     const C3DTextTexture& texture, int size, int anchor) const
{
    if (texture.texture == 0 || texture.aspect <= 0.0 || size <= 0)
        return false;
    TextQuad quad;
    if (!PlaceTextQuadInPlane(modelview, projection, viewport, x, y, z, right, up, size, texture.aspect, anchor,
                              quad))
        return false;
    DrawQuad(quad, texture);
    return true;
}

void C3DFont::DrawQuad(const TextQuad& quad, const C3DTextTexture& texture)
{
    // The texture carries the colour and the coverage; modulating a white
    // fragment shows both, at 0.99 of the coverage.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    // Blending is left to the caller; without it the transparent background would cover what lies
    // behind. The attribute push and pop restore the states changed here.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    glColor4f(1.0f, 1.0f, 1.0f, 0.99f);
    const float s[4] = {texture.s0, texture.s1, texture.s1, texture.s0};
    const float t[4] = {texture.t0, texture.t0, texture.t1, texture.t1};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(s[i], t[i]);
        glVertex3d(quad.corners[i][0], quad.corners[i][1], quad.corners[i][2]);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

bool DrawText3D(const QString& face, int size, const QString& text, std::uint32_t colorref, double x, double y,
                double z, int anchor)
{
    C3DFont font;
    if (!font.Open(size, face))
        return false;
    // The matrices are taken at the moment of the call, so the text follows whatever view is set
    // then.
    font.CaptureMatrices();
    const C3DTextTexture texture = font.MakeTextTexture(text, colorref);
    return font.DrawTextTexture(x, y, z, texture, size, anchor);
}

void SelectGLFont(int height, int /*charset*/, const QString& faceName)
{
    BitmapFont& font = SelectedBitmapFont();
    font.face = faceName;
    // A negative height counts by its size: -16 gives 16, and 0 becomes 1.
    font.height = std::max(1, std::abs(height));
}

void DrawGLBitmapText(const QString& text)
{
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    // An invalid raster position makes GL ignore the pixels, so nothing is rendered or cached for
    // it.
    if (!valid || text.isEmpty())
        return;
    GLfloat rgba[4] = {0, 0, 0, 1};
    // GL fixes this colour when the raster position is set, so a caller must choose the colour
    // before the position.
    glGetFloatv(GL_CURRENT_RASTER_COLOR, rgba);
    const QColor colour = QColor::fromRgbF(std::clamp(rgba[0], 0.0f, 1.0f), std::clamp(rgba[1], 0.0f, 1.0f),
                                           std::clamp(rgba[2], 0.0f, 1.0f));
    const BitmapFont& font = SelectedBitmapFont();
    const QImage image = TextImage(font.face, font.height, text, colour);
    // Enabled texturing would also apply to drawn pixels, so it is switched off for the call and
    // put back after.
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    if (texturing)
        glDisable(GL_TEXTURE_2D);
    // The rows are tightly packed; at four bytes a pixel they always meet the alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    // An empty bitmap draws nothing but moves the raster position right by the image width, so the
    // next string continues after this one.
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(image.width()), 0, nullptr);
    if (texturing)
        glEnable(GL_TEXTURE_2D);
}

} // namespace zr::scene3d
