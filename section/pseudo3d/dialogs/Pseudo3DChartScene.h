#pragma once
// What the pseudo-3-D preview draws, apart from GL: every section's
// vertices relative to the data's smallest corner, the texts with their
// pixel heights, the axes with their ticks, the bounds of all of it and the
// camera values. Built once per SetSections; the preview compiles it into
// one display list per section and one for the axes, and each frame only
// replays them and draws the texts.
//
// Cells that stack evenly in columns (a grid section: every column the same
// vertical steps) are drawn as one quadrilateral per column, textured with
// its cells' colours, instead of one quadrilateral per cell: a software
// rasteriser spends a frame on setting up 10^6 triangles, and the texture
// (nearest texel, exact colours) gives the same picture.
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::pseudo3d {

// A text of the preview: its position relative to the origin, COLORREF,
// face and height in pixels.
struct ChartText {
    QString text;
    double x = 0.0, y = 0.0, z = 0.0;
    std::uint32_t color = 0;
    QString face;
    int height = 1;
};

// One polyline or polygon of a display list, relative to the origin.
struct ChartPrimitive {
    std::vector<std::array<double, 3>> points;
    std::uint32_t color = 0;
    bool polygon = false;
};

// Evenly stacked columns of cells with the same number of cells each, side
// by side in one texture: texel (j, k) is cell k (from the bottom) of column
// j, RGBA bytes, alpha 0 where the cell has no value (not drawn).
struct ChartCellStrip {
    int width = 0;   // columns
    int height = 0;  // cells per column
    std::vector<std::uint8_t> texels;
    // Per column, relative to the origin: corners 0 and 1 at the bottom of
    // its lowest cell, 2 and 3 at the top of its highest, in the cells'
    // corner order.
    std::vector<std::array<std::array<double, 3>, 4>> columns;
};

// The most columns in one strip: within the texture size every OpenGL 3
// context offers.
inline constexpr int kChartStripMaxColumns = 1024;

struct ChartBounds {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1, zmin = 0, zmax = 1;
};

struct ChartScene {
    // One list of primitives per section, in section order.
    std::vector<std::vector<ChartPrimitive>> sections;
    // Per section: the strips of its evenly stacked cell columns, drawn
    // where its cells come in its list (after the first stripsAt[i]
    // primitives); its other cells stay quadrilaterals in the list.
    std::vector<std::vector<ChartCellStrip>> strips;
    std::vector<std::size_t> stripsAt;
    // The axes, their ticks: grey lines.
    std::vector<ChartPrimitive> axes;
    std::vector<ChartText> texts;
    double origin[3] = {0, 0, 0};
    double dataMax[3] = {0, 0, 0};
    bool hasData = false;
    ChartBounds bounds;
    // Camera values of the scene (from the scaled diagonal of the bounds).
    double nearBase = 1.7320508;
    double farPlane = 8.5 * 1.7320508;
    double cameraDistance = 2.0 * 1.7320508;
    double zoom = 0.5;
};

// A label size in preview pixels: the integer part of ten times the size.
int ChartTextHeight(double size);

// Whether the cells at the indices `column` of `cells` form one evenly
// stacked column: finite corners, all at the first cell's two plan
// positions (corners 0 and 3 at one, 1 and 2 at the other), each cell level
// at its bottom (corners 0, 1) and top (2, 3) and taller than zero, and,
// bottom to top, each cell starting where the one below ends with every
// span the same within a millionth of it. On true `column` is sorted bottom
// to top; on false its order is unspecified.
bool SortEvenChartColumn(const std::vector<SectionCell>& cells, std::vector<std::size_t>& column);

// The scene of the sections under the axis scales (cells take the colours
// they hold: ApplyPseudo3DCellColors first). With `texturedColumns` false
// every cell is a quadrilateral of its section's list (no strips).
ChartScene BuildChartScene(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double xScale,
                           double yScale, double zScale, bool texturedColumns = true);

// The orthographic volume of a frame: the bounds widened to the window's
// aspect (w x h pixels). Out: left, right, bottom, top.
std::array<double, 4> ChartOrtho(const ChartBounds& bounds, int w, int h);

} // namespace zr::pseudo3d
