#pragma once
// The plain records of a geological model: its box, points and dips as
// measured, the stratigraphic column, and what the 3-D model view reads of
// the display settings. No Qt widgets; shared by the kernel, the model and
// the model window.
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::strata {

// A model point has no elevation here (a plan point off the topography).
inline constexpr double kGeoNullZ = 4294967295.0;

struct Box3D {
    double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    bool operator==(const Box3D&) const = default;
    bool IsValid() const { return minX < maxX && minY < maxY && minZ < maxZ; }
};

struct Point3d {
    double x = 0, y = 0, z = 0;
    bool operator==(const Point3d&) const = default;
};

// An occurrence (a measured dip): position, dip direction and dip in
// degrees (azimuth clockwise from north; dip down from horizontal), and a
// flag (1: overturned, the pole points to older rocks).
struct GMPoint5d {
    double x = 0, y = 0, z = 0;
    double dipDirection = 0;
    double dip = 0;
    int flag = 0;
    bool operator==(const GMPoint5d&) const = default;
};

// One entry of the stratigraphic column. Kind 0: a stratum of `series`
// (flag set: that series onlaps, else it erodes); kind 1: a fault (flag set:
// finite, else infinite; `series` unused).
struct StrataParam {
    int kind = 0;
    QString name;
    QString series;
    bool flag = false;
    std::uint32_t colour = 0; // COLORREF, red in the low byte
    bool operator==(const StrataParam&) const = default;
};

inline constexpr int kStrataKindStratum = 0;
inline constexpr int kStrataKindFault = 1;

// What the 3-D model view reads and writes, and the modeless settings
// dialog edits.
struct GM3DDisplayParam {
    void* settingsDialog = nullptr; // not null while the settings dialog is open; not owned, never stored
    double rotationX = 30;
    double rotationY = 30;
    bool fixRotationX = false;
    bool fixRotationY = false;
    double lightIntensity = 0.8;
    double scaleX = 1, scaleY = 1, scaleZ = 1;
    QString titleX = QStringLiteral("X"), titleY = QStringLiteral("Y"), titleZ = QStringLiteral("Z");
    bool manualTicks = false;
    double tickOriginX = 0, tickOriginY = 0, tickOriginZ = 0;
    double tickStepX = 0, tickStepY = 0, tickStepZ = 0;
    double labelSize = 12;
    double frameMargin = 5; // percent
    int decimals = 0;
    std::uint8_t frameColour[3] = {0x50, 0x50, 0x50};
    std::uint32_t backgroundColour = 0xFFFFFF; // COLORREF
    bool showFrameBox = true;
    bool showAxes = true;
    bool showOrientationAxes = true;
    // Which of the model's results are drawn in 3-D.
    bool showInterfaces = true;
    bool showBlock = false;
    bool showPlanes = true;
    double planeOpacity = 0.6;
};

} // namespace zr::strata
