#pragma once
// The colour bar of a 3-D map and its north arrow: overlays drawn in the
// view's window pass, in window pixels with the origin at the bottom left.
//
// The legend keeps its own copy of the colours and class boundaries of the
// surface (type 9) or voxel layer (type 10) it explains; the colour-bar
// dialog fills them. Where every cell, line and label goes is worked out by
// LayoutLegend without GL, so tests read it; Draw only emits it.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d {

// One label of the bar: its text and where the text starts (window pixels).
struct LegendLabel {
    int boundary = 0; // index into the (possibly reversed) values
    QString text;
    QPointF at;
};

struct LegendLayout {
    std::vector<QRectF> cells;
    std::vector<std::uint32_t> cellColours; // COLORREF per cell
    // The closed border around the bar (empty when not drawn).
    QRectF border;
    bool hasBorder = false;
    // Spacing lines at every cell boundary (pairs of points).
    std::vector<QLineF> spacing;
    // The title (a blank first, then the text); empty: none.
    QString title;
    QPointF titleAt;
    std::vector<LegendLabel> labels;
    int fontPixels = 1;
};

class C3DLegend : public C3DLayer {
public:
    C3DLegend();

    // "3DLegend_1.0.0" after the layer base. Reading checks the counts
    // against the bytes left and that the values are one more than the
    // colours (a record that breaks it is refused: C3DMapReadError).
    bool Serialize(CArchive& ar) override;
    // Draws the layout for the current viewport's size.
    void Draw(const D3Point& origin) override;

    // The value text of a boundary: rounded by Round (LegendRoundValue),
    // then with Decimals decimals.
    QString LabelText(double value) const;
    // The boundaries that get a label: from Start on, every AnnoteSpace + 1
    // (an AnnoteSpace below 0 counts as 0: every boundary).
    std::vector<int> LabelledBoundaries() const;
    // Everything Draw draws, for a client area of w × h pixels.
    LegendLayout Layout(double w, double h) const;

    QString SourceLayer;
    QString Title;
    double FontSize = 10;
    std::int32_t Decimals = 1;
    double Height = 10;
    double Width = 20;
    double XLocation = 0.05;
    double YLocation = 0.05;
    std::int32_t Style = 0;       // 0 vertical, 1 horizontal
    std::int32_t Round = 0;       // 0 none, 1 units .. 5 ten-thousands
    std::int32_t AnnoteSpace = 2; // boundaries skipped between two labels
    std::int32_t DrawBorder = 1;  // 0 all, 1 border only, 2 none, 3 spacing lines only
    std::int32_t Start = 0;       // first labelled boundary
    std::int32_t Reverse = 0;     // 0 positive sequence, 1 reverse
    std::vector<std::uint32_t> Colors; // COLORREF per cell
    std::vector<double> Values;        // Colors + 1 boundaries
};

// A north arrow (type 20): style 0 draws a red and green arrow standing on
// the bottom edge; the other styles draw nothing. Its reference voxel
// layer, position and azimuth are kept and saved for the dialog.
class C3DNorthArrow : public C3DLayer {
public:
    C3DNorthArrow();

    // "3DNorthArrow_1.0.0" after the layer base.
    bool Serialize(CArchive& ar) override;
    void Draw(const D3Point& origin) override;

    // The triangles of a style in window pixels: (x, y) pairs, three per
    // triangle, with one COLORREF per triangle. Empty for styles 1, 2 and
    // any other value.
    static void ArrowTriangles(int style, std::vector<QPointF>& points, std::vector<std::uint32_t>& colours);

    QString ReferenceLayer;
    double X = 0;
    double Y = 0;
    float Azimuth = 0;
    std::int32_t ArrowStyle = 0; // 0 "Arrow ", 1 "Diamond ", 2 "Arrow Circle"
};

// The layer factory's entries for codes 9, 10 and 20.
void RegisterOverlayLayers();

} // namespace zr::scene3d
