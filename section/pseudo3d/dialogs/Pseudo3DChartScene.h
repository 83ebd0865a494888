#pragma once
// What the pseudo-3-D preview draws, apart from GL: every section's
// vertices relative to the data's smallest corner, the texts with their
// pixel heights, the axes with their ticks, the bounds of all of it and the
// camera values. Built once per SetSections; the preview compiles it into
// one display list per section and one for the axes, and each frame only
// replays them and draws the texts.
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <array>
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

struct ChartBounds {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1, zmin = 0, zmax = 1;
};

struct ChartScene {
    // One list of primitives per section, in section order.
    std::vector<std::vector<ChartPrimitive>> sections;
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

// The scene of the sections under the axis scales (cells take the colours
// they hold: ApplyPseudo3DCellColors first).
ChartScene BuildChartScene(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double xScale,
                           double yScale, double zScale);

// The orthographic volume of a frame: the bounds widened to the window's
// aspect (w x h pixels). Out: left, right, bottom, top.
std::array<double, 4> ChartOrtho(const ChartBounds& bounds, int w, int h);

} // namespace zr::pseudo3d
