/*
 * Draws two flat window overlays for a 3-D map, a colour bar and a north arrow, and reads and
 * writes their records. For the bar, Layout turns the stored colours, boundaries and options into
 * rectangles, lines and texts without touching GL, and Draw only sends that result out for the
 * current viewport. Both Draw methods do nothing without a current GL context, and both hold a
 * state guard that puts the GL state back when they return. Serialize handles the base layer's
 * part first, then its own fields in a fixed order that the writing and reading halves share.
 * RegisterOverlayLayers makes the types known to the layer factory.
 */
#include "scene3d/layers/C3DLegend.h"

#include "map/items/CLegend.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr::scene3d {

namespace {

constexpr int kLegendVersion = 10000;
constexpr int kArrowVersion = 10000;
// Sets no real limit of its own: the element size passed to ReadCount beside it is what ties a
// count to the bytes left.
constexpr std::int32_t kOverlayMaxCount = std::numeric_limits<std::int32_t>::max();

void SetColour(std::uint32_t c)
{
    // Red sits in the lowest byte, as in a COLORREF: 0x0000FF gives (1, 0, 0) and 0x00FF00 gives
    // (0, 1, 0). The top byte is ignored and alpha is fixed at 1.
    glColor4f(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, 1.0f);
}

// Overlays draw flat: no lighting, depth or textures, whatever the 3-D
// pass left enabled.
class FlatOverlayState {
public:
    FlatOverlayState()
    {
        // Saves the enable flags, the current colour and raster position, and the line width,
        // which is what the drawing code below changes. Anything else altered while the guard
        // lives would leak into later drawing.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glPushMatrix();
    }
    ~FlatOverlayState()
    {
        glPopMatrix();
        glPopAttrib();
    }
    FlatOverlayState(const FlatOverlayState&) = delete;
    FlatOverlayState& operator=(const FlatOverlayState&) = delete;
};

// Title and labels as bitmap text in black; a text whose start lies outside
// the viewport is not drawn (its raster position is invalid).
void DrawLegendTexts(const LegendLayout& layout)
{
    const QString face = QStringLiteral("Arial");
    constexpr int kAnsiCharset = 0;
    // Must come before the glRasterPos2d calls: GL latches the current colour into the raster
    // position, and bitmaps are drawn in that latched colour.
    glColor4f(0, 0, 0, 1);
    SelectGLFont(layout.fontPixels, kAnsiCharset, face);
    if (!layout.title.isEmpty()) {
        glRasterPos2d(layout.titleAt.x(), layout.titleAt.y());
        DrawGLBitmapText(QStringLiteral(" "));
        DrawGLBitmapText(layout.title);
    }
    SelectGLFont(layout.fontPixels, kAnsiCharset, face);
    for (const LegendLabel& label : layout.labels) {
        glRasterPos2d(label.at.x(), label.at.y());
        DrawGLBitmapText(label.text);
    }
}

} // namespace

C3DLegend::C3DLegend() : C3DLayer(layer3d::kSurfaceLegend) {}

QString C3DLegend::LabelText(double value) const
{
    const double v = Round > 0 ? zr::items::LegendRoundValue(value, Round) : value;
    // Decimals can come from a file, so it is held to 0..20 before it serves as the precision: -3
    // prints as 0 decimals. With Round 0 and Decimals 1, 12.345 becomes "12.3".
    return QString::asprintf("%0.*f", std::clamp(Decimals, 0, 20), v);
}

std::vector<int> C3DLegend::LabelledBoundaries() const
{
    std::vector<int> indices;
    // In 64 bits: the spacing and the first boundary come from the file, and
    // an extreme one would overflow in int.
    const std::int64_t step = std::int64_t(std::max(AnnoteSpace, 0)) + 1;
    // A negative Start still sets the phase although counting begins at 0. With AnnoteSpace 2 the
    // step is 3, so Start 1 labels 1, 4, 7 and Start -1 labels 2, 5, 8.
    for (int i = std::max(Start, 0); i < int(Values.size()); ++i)
        if ((std::int64_t(i) - Start) % step == 0)
            indices.push_back(i);
    return indices;
}

// Works in window pixels with y upwards, so a QRectF's top() is the lower edge on screen. The
// bar's corner is a fraction of the view size, while cell sizes are in pixels and do not scale
// with the window. The upper bound std::max(1.0, h) for the font keeps std::clamp's limits in
// order when the view has no height.
LegendLayout C3DLegend::Layout(double w, double h) const
{
    LegendLayout out;
    const double a = w * XLocation;
    const double b = h * YLocation;
    const double d = Width;
    const double e = Height;
    const bool horizontal = Style == 1;
    const int n = int(Colors.size());
    // The size comes from the file or the dialog: NaN or a huge one would
    // overflow the int and ask for a text picture larger than the view.
    out.fontPixels = std::isnan(FontSize) ? 1 : int(std::clamp(FontSize, 1.0, std::max(1.0, h)));
    if (!Title.isEmpty()) {
        out.title = Title;
        const double length = double(Title.toLocal8Bit().size());
        // The shift counts bytes in the local 8-bit encoding at half a font size each, so a
        // two-byte character counts double. Four cells of width 20 with a 5-byte title at size 10
        // start it at a + 40 - 25 = a + 15.
        out.titleAt = horizontal ? QPointF(a + n * d / 2 - length * FontSize / 2, b - e)
                                 : QPointF(a + d / 2, b - e - FontSize);
    }
    // Copies, because the order is turned for display only and the stored vectors must keep
    // theirs. Colours and values turn together so that each cell stays between its own two
    // boundaries. A vertical bar with values 0, 10, 20 and Reverse 0 gets 20 at the bottom and 0
    // at the top.
    std::vector<std::uint32_t> colours = Colors;
    std::vector<double> values = Values;
    // Positive sequence: first colour at the left of a horizontal bar and
    // at the top of a vertical one (whose cells go upwards).
    if ((horizontal && Reverse == 1) || (!horizontal && Reverse == 0)) {
        std::reverse(colours.begin(), colours.end());
        std::reverse(values.begin(), values.end());
    }
    for (int i = 0; i < n; ++i) {
        out.cells.push_back(horizontal ? QRectF(a + i * d, b, d, e) : QRectF(a, b + i * e, d, e));
        out.cellColours.push_back(colours[size_t(i)]);
    }
    if (DrawBorder == 0 || DrawBorder == 1) {
        out.hasBorder = true;
        out.border = horizontal ? QRectF(a, b, n * d, e) : QRectF(a, b, d, n * e);
    }
    // n cells have n + 1 edges, hence the inclusive loop.
    if (DrawBorder == 0 || DrawBorder == 3)
        for (int i = 0; i <= n; ++i)
            out.spacing.push_back(horizontal ? QLineF(a + i * d, b, a + i * d, b + e)
                                             : QLineF(a, b + i * e, a + d, b + i * e));
    // The indices count along the bar as drawn, after any reversal, so Start is measured from the
    // left or bottom end.
    for (int i : LabelledBoundaries()) {
        LegendLabel label;
        label.boundary = i;
        label.text = LabelText(values[size_t(i)]);
        // Beside a vertical bar the text starts half a cell width to the right and half a font
        // size below its boundary. With a = 50, b = 40, d = 20, e = 10 and size 10, boundary 2
        // goes to (80, 55).
        label.at = horizontal ? QPointF(a + i * d, b + e + FontSize) : QPointF(a + 1.5 * d, b + i * e - FontSize / 2);
        out.labels.push_back(std::move(label));
    }
    return out;
}

void C3DLegend::Draw(const D3Point&)
{
    if (!QOpenGLContext::currentContext())
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const LegendLayout layout = Layout(viewport[2], viewport[3]);
    FlatOverlayState state;
    glBegin(GL_QUADS);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        const QRectF& r = layout.cells[i];
        SetColour(layout.cellColours[i]);
        glVertex2d(r.left(), r.top());
        glVertex2d(r.right(), r.top());
        glVertex2d(r.right(), r.bottom());
        glVertex2d(r.left(), r.bottom());
    }
    glEnd();
    glLineWidth(1.0f);
    glColor4f(0, 0, 0, 1);
    if (layout.hasBorder) {
        const QRectF& r = layout.border;
        glBegin(GL_LINE_LOOP);
        glVertex2d(r.left(), r.top());
        glVertex2d(r.right(), r.top());
        glVertex2d(r.right(), r.bottom());
        glVertex2d(r.left(), r.bottom());
        glEnd();
    }
    if (!layout.spacing.empty()) {
        glBegin(GL_LINES);
        for (const QLineF& line : layout.spacing) {
            glVertex2d(line.x1(), line.y1());
            glVertex2d(line.x2(), line.y2());
        }
        glEnd();
    }
    DrawLegendTexts(layout);
}

bool C3DLegend::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << QStringLiteral("3DLegend_1.0.0") << SourceLayer << Title << FontSize << Decimals << Height << Width
           << XLocation << YLocation << Style << Round << AnnoteSpace << DrawBorder << Start << Reverse;
        ar << std::int32_t(Colors.size());
        for (std::uint32_t c : Colors)
            ar << std::int32_t(c);
        ar << std::int32_t(Values.size());
        for (double v : Values)
            ar << v;
        return true;
    }
    Read3DRecordTag(ar, QStringLiteral("3DLegend"), kLegendVersion);
    QString source, title;
    double fontSize = 0, height = 0, width = 0, x = 0, y = 0;
    std::int32_t decimals = 0, style = 0, round = 0, space = 0, border = 0, start = 0, reverse = 0;
    ar >> source >> title >> fontSize >> decimals >> height >> width >> x >> y >> style >> round >> space >> border >>
        start >> reverse;
    std::vector<std::uint32_t> colours(static_cast<size_t>(ar.ReadCount(kOverlayMaxCount, 4)));
    for (std::uint32_t& c : colours) {
        std::int32_t v = 0;
        ar >> v;
        c = std::uint32_t(v);
    }
    std::vector<double> values(static_cast<size_t>(ar.ReadCount(kOverlayMaxCount, 8)));
    for (double& v : values)
        ar >> v;
    // An empty legend is accepted; otherwise 5 colours need exactly 6 boundaries. The Chinese
    // message names the colours first, so it uses %3 before %2 while the arguments keep one order.
    if (!(colours.empty() && values.empty()) && values.size() != colours.size() + 1)
        throw C3DMapReadError(
            zr::IsEnglish()
                ? QStringLiteral("The legend \"%1\" cannot be read: %2 class boundaries for %3 colours.")
                      .arg(Name)
                      .arg(values.size())
                      .arg(colours.size())
                : QStringLiteral("图例“%1”无法读取：%3 种颜色却有 %2 个分级边界。")
                      .arg(Name)
                      .arg(values.size())
                      .arg(colours.size()));
    // The legend's own fields are assigned only now, so a failed read above leaves them as they
    // were.
    SourceLayer = source;
    Title = title;
    FontSize = fontSize;
    Decimals = decimals;
    Height = height;
    Width = width;
    XLocation = x;
    YLocation = y;
    Style = style;
    Round = round;
    AnnoteSpace = space;
    DrawBorder = border;
    Start = start;
    Reverse = reverse;
    Colors = std::move(colours);
    Values = std::move(values);
    return true;
}

C3DNorthArrow::C3DNorthArrow() : C3DLayer(layer3d::kNorthArrow) {}

void C3DNorthArrow::ArrowTriangles(int style, std::vector<QPointF>& points, std::vector<std::uint32_t>& colours)
{
    points.clear();
    colours.clear();
    if (style != 0)
        return;
    // Two triangles share the edge from (300, 400) to the tip at (300, 800). The left one is red
    // and the right one green, with the low byte as red. The coordinates are fixed pixels and do
    // not follow the window size.
    points = {{300, 400}, {300, 800}, {100, 0}, {300, 400}, {300, 800}, {500, 0}};
    colours = {0x0000FFu, 0x00FF00u};
}

void C3DNorthArrow::Draw(const D3Point&)
{
    if (!QOpenGLContext::currentContext())
        return;
    std::vector<QPointF> points;
    std::vector<std::uint32_t> colours;
    ArrowTriangles(ArrowStyle, points, colours);
    if (points.empty())
        return;
    FlatOverlayState state;
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < points.size(); ++i) {
        // Three consecutive points make a triangle, so points 0 to 2 take colour 0 and points 3 to
        // 5 take colour 1.
        SetColour(colours[i / 3]);
        glVertex3d(points[i].x(), points[i].y(), 0.0);
    }
    glEnd();
}

bool C3DNorthArrow::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << QStringLiteral("3DNorthArrow_1.0.0") << ReferenceLayer << X << Y << Azimuth << ArrowStyle;
        return true;
    }
    Read3DRecordTag(ar, QStringLiteral("3DNorthArrow"), kArrowVersion);
    QString reference;
    double x = 0, y = 0;
    float azimuth = 0;
    std::int32_t style = 0;
    ar >> reference >> x >> y >> azimuth >> style;
    ReferenceLayer = reference;
    X = x;
    Y = y;
    Azimuth = azimuth;
    ArrowStyle = style;
    return true;
}

void RegisterOverlayLayers()
{
    // One class serves both legend codes. The constructor sets the surface code, so the factory
    // overwrites LayerType with the requested one; otherwise a voxel legend would carry the
    // surface code.
    const Zr3DBase::LayerFactory legend = [](int code) {
        auto layer = std::make_unique<C3DLegend>();
        layer->LayerType = code;
        return layer;
    };
    Zr3DBase::RegisterLayerType(layer3d::kSurfaceLegend, legend);
    Zr3DBase::RegisterLayerType(layer3d::kVoxelLegend, legend);
    Zr3DBase::RegisterLayerType(layer3d::kNorthArrow, [](int) { return std::make_unique<C3DNorthArrow>(); });
}

} // namespace zr::scene3d
