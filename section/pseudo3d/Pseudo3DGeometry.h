#pragma once
// The section geometry of a pseudo-3-D map in world coordinates: plan X and
// Y along the section line and a vertical value Z (depth or elevation,
// possibly a logarithm). The builders fill these records; the creation step
// projects them into polygons, polylines and texts on a section page, and
// the preview draws them straight through OpenGL.
#include <QString>

#include <array>
#include <vector>

namespace zr::pseudo3d {

// The value of a missing sample, of a node without data and of a position
// that could not be formed.
inline constexpr double kPseudo3DNull = 4294967295.0;

// One point in world coordinates.
struct Pseudo3DPoint {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// A text placed in the section's plane; the builders make one per section
// (the line's full name at the section's start, at its largest vertical
// value).
struct SectionLabel {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    QString Text;
    int Color = 0;                 // 0x00BBGGRR
    QString FontName = QStringLiteral("Arial");
    double Size = 1.0;
};

// A polyline of one column of a section of curves.
struct SectionCurve {
    std::vector<Pseudo3DPoint> Points;
    int Color = 0;                 // 0x00BBGGRR
};

// A coloured quadrilateral of a resistivity-depth or grid section. Corners
// 0 and 1 lie at the smaller vertical value, 2 and 3 at the larger one;
// corners 0 and 3 are on the side towards the previous point along the
// line, 1 and 2 towards the next one.
struct SectionCell {
    std::array<Pseudo3DPoint, 4> Corners{};
    double Value = kPseudo3DNull;  // kPseudo3DNull: no value (not drawn)
    int Color = 0;                 // 0x00BBGGRR, given by the creation step
};

} // namespace zr::pseudo3d
