/*
 * Draws a line of text as a pixel image at the current GL raster position. DrawBitmapText takes
 * the image from a process-wide cache, which renders through Qt on a miss, then copies it to the
 * frame buffer and advances the raster position. The caller needs a current GL context and a
 * raster position set beforehand. The cache has no lock, so calls must not overlap between
 * threads.
 */
#include "scene3d/view/C3DBitmapText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>

namespace zr::scene3d {

namespace {

// Windows face names drawn with the faces installed here.
QFont FontFor(const QString& face, int pixelSize)
{
    QFont font;
    const QString lower = face.trimmed().toLower();
    if (lower.isEmpty() || lower == QLatin1String("arial"))
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    else
        font.setFamilies({face, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

// A small LRU of images: the cursor's titles and a few labels at most.
class TextImageCache {
public:
    QImage Get(const QString& face, int pixelSize, const QString& text, QColor colour)
    {
        // Zero characters separate the parts so that they do not run together, and the colour
        // includes alpha, so two transparencies of one text are separate images.
        const QString key = face + QChar(0) + QString::number(pixelSize) + QChar(0) + colour.name(QColor::HexArgb)
                            + QChar(0) + text;
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->first == key) {
                // Moving the node to the front copies no image and keeps the list in order of use,
                // so the entry dropped from the back is the least recently used.
                m_items.splice(m_items.begin(), m_items, it);
                return m_items.front().second;
            }
        QImage image = Render(face, pixelSize, text, colour);
        m_items.emplace_front(key, image);
        if (m_items.size() > kMaxImages)
            m_items.pop_back();
        return image;
    }
    int Size() const { return static_cast<int>(m_items.size()); }

private:
    static constexpr std::size_t kMaxImages = 256;

    // The rows are flipped at the end because glDrawPixels takes the bottom row first. The inner
    // scope ends the painter before the image is read.
    static QImage Render(const QString& face, int pixelSize, const QString& text, QColor colour)
    {
        const QFont font = FontFor(face, pixelSize);
        const QFontMetricsF metrics(font);
        const int width = std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))));
        const int height = std::max(1, pixelSize);
        QImage image(width, height, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QPointF(0, metrics.ascent()), text);
        }
        // Straight alpha, as blending with (src alpha, 1 - src alpha) wants.
        return image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    }

    std::list<std::pair<QString, QImage>> m_items;
};

TextImageCache& Cache()
{
    static TextImageCache cache;
    return cache;
}

} // namespace

QImage BitmapTextImage(const QString& face, int pixelSize, const QString& text, QColor colour)
{
    return Cache().Get(face, pixelSize, text, colour);
}

void DrawBitmapText(const QString& face, int pixelSize, const QString& text, QColor colour)
{
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid || text.isEmpty())
        return;
    const QImage image = BitmapTextImage(face, pixelSize, text, colour);
    // Enabled texturing would also apply to the fragments of glDrawPixels, so it is switched off
    // and then restored.
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    if (texturing)
        glDisable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    // The empty bitmap draws nothing but moves the raster position right by the image width, so a
    // following call continues the line.
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(image.width()), 0, nullptr);
    if (texturing)
        glEnable(GL_TEXTURE_2D);
}

int BitmapTextCacheSize() { return Cache().Size(); }

} // namespace zr::scene3d
