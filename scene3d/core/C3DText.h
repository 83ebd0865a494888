#pragma once
// Text in 3-D frames, in two forms that draw from one cache of text images:
//  - texture text (C3DFont, C3DTextTexture): a string as one RGBA texture,
//    drawn as a quadrilateral anchored at a projected model point with a
//    fixed height in window pixels; titles, axis labels and layer labels;
//  - bitmap text (SelectGLFont, DrawGLBitmapText): the string's image drawn
//    at the current raster position in the current raster colour, which
//    then advances by the text's advance, as per-glyph bitmap lists would.
// Images are rasterised once with QPainter (Windows face names mapped to
// installed faces) and cached by (face, pixel size, text, colour) in an LRU
// bounded to 64 MB; their textures live in the program's one share group
// and are made once, so drawing the same label every frame costs one bind.
// GL work needs a current context and runs on the UI thread.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace zr::scene3d {

// The installed families a Windows face name is drawn with: Arial and every
// unknown face in Liberation Sans, the Chinese faces in Noto Sans CJK.
QStringList TextFontFamilies(const QString& face);

// The image of a text: height = pixel size (at least 1), baseline at the
// ascent, width = the advance rounded up (at least 1), RGB the colour,
// alpha the coverage; rows bottom-up as glDrawPixels and texture uploads
// read them. Cached: the same request returns the same image.
QImage TextImage(const QString& face, int pixelSize, const QString& text, QColor colour);
// The text's advance in pixels (the part of the image's width it covers).
double TextAdvance(const QString& face, int pixelSize, const QString& text);

// Cache state (tests): images held, their bytes, textures made so far.
int TextCacheEntries();
std::int64_t TextCacheBytes();
int TextTexturesMade();
// The cache's bound in bytes (images and their textures): 64 MB unless a
// test sets another; setting it trims at once.
std::int64_t TextCacheLimit();
void SetTextCacheLimit(std::int64_t bytes);
// Drops every entry (textures are deleted when a context of their group is
// current, else forgotten). Tests and shutdown.
void ClearTextCache();

// The colour of a COLORREF (red in the low byte).
QColor ColorFromRef(std::uint32_t colorref);

// One text as a texture. The texture belongs to the cache: callers never
// delete it. Its image is stored bottom-up, so the text's top-left corner
// is (s0, t0) = (0, 1) and its bottom-right (s1, t1) = (advance / width, 0).
struct C3DTextTexture {
    QString text;
    unsigned texture = 0;   // 0 without GL or for an empty text
    float s0 = 0, t0 = 1, s1 = 0, t1 = 0;
    double aspect = 0;      // advance / height: width of the drawn rectangle per unit height
};

// The window rectangle of a text of `size` pixels and `aspect` around the
// window point (px, py) by anchor: 0 centred, 1 right of the point, 2 left,
// 3 below, 4 above, 5 below right, 6 above right, 7 below left, 8 above
// left (window y grows upwards). Out: x0, x1, y0, y1.
std::array<double, 4> TextRectangle(double px, double py, double size, double aspect, int anchor);

// Where a text anchored at a model point goes: the four corners (top-left,
// top-right, bottom-right, bottom-left) in model coordinates of the
// captured modelview, unprojected at the point's depth. False when the
// point lies behind the eye or nearer than the near plane: nothing is drawn.
struct TextQuad {
    std::array<std::array<double, 3>, 4> corners{};
    double windowX = 0, windowY = 0, windowZ = 0;   // the projected anchor point
};
bool PlaceTextQuad(const double modelview[16], const double projection[16], const int viewport[4], double x,
                   double y, double z, double size, double aspect, int anchor, TextQuad& out);

// The same for a text lying in a plane of the model: `right` and `up` are
// model-space directions of the text's baseline and of its upright (any
// length; the modelview should map them to perpendicular directions). The
// text keeps its pixel height at the anchor's depth and its anchor on the
// point; seen at a slant it foreshortens like the plane it lies in.
bool PlaceTextQuadInPlane(const double modelview[16], const double projection[16], const int viewport[4],
                          double x, double y, double z, const double right[3], const double up[3], double size,
                          double aspect, int anchor, TextQuad& out);

// Texture text for one drawing pass: opened with a face and pixel size,
// the three matrices captured by the caller (from the current GL state or a
// rotated modelview to lay the text into a plane of the model).
class C3DFont {
public:
    // False for a pixel size below 1 or a face without glyphs here.
    bool Open(int pixelSize, const QString& faceName);
    void Close();
    bool IsOpen() const { return m_open; }
    int PixelSize() const { return m_pixelSize; }
    const QString& Face() const { return m_face; }

    // Fills the three matrices from the current GL state.
    void CaptureMatrices();

    // The cached texture of the text in the colour (COLORREF); sets the
    // current colour to the text colour with alpha 0.99.
    C3DTextTexture MakeTextTexture(const QString& text, std::uint32_t colorref) const;
    // Draws the texture as a quadrilateral anchored at the model point, size
    // pixels high, with the current modelview (see PlaceTextQuad). Callers
    // have the texture environment in GL_BLEND or GL_MODULATE. False when
    // nothing was drawn.
    bool DrawTextTexture(double x, double y, double z, const C3DTextTexture& texture, int size,
                         int anchor) const;
    // The same lying in the model plane of `right` and `up` (see
    // PlaceTextQuadInPlane); the captured matrices are the drawing ones.
    bool DrawTextTextureInPlane(double x, double y, double z, const double right[3], const double up[3],
                                const C3DTextTexture& texture, int size, int anchor) const;

    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int viewport[4] = {0, 0, 1, 1};

private:
    static void DrawQuad(const TextQuad& quad, const C3DTextTexture& texture);

    QString m_face;
    int m_pixelSize = 0;
    bool m_open = false;
};

// One call: the text anchored at a model point with the current matrices,
// size pixels high, in the colour; texturing on and off around it.
bool DrawText3D(const QString& face, int size, const QString& text, std::uint32_t colorref, double x, double y,
                double z, int anchor);

// Bitmap text: the face and height the next DrawGLBitmapText calls use (per
// thread; the character set is implied by the face and kept for callers).
void SelectGLFont(int height, int charset, const QString& faceName);
// Draws at the current raster position in the current raster colour and
// advances the position; nothing while the position is invalid.
void DrawGLBitmapText(const QString& text);

} // namespace zr::scene3d
