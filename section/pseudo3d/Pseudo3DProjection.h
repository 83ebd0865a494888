#pragma once
// The geometry a pseudo-3-D map and its preview share: the rotation of a
// 3-D point into the picture plane (with its depth towards the viewer), the
// extent of all section geometry, the tick values of the axes, and the box
// of axes drawn behind and in front of the sections.

#include <QString>

#include <memory>
#include <vector>

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::pseudo3d {

class Pseudo3DBase;

// A point of the scaled or the projected space: (x, y, z), or (px, py,
// depth) after projection.
struct D3Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The angles of the oblique view in radians, from the inclination and the
// declination in degrees: ax = (i - 90) degrees, ay = 0, az = d degrees.
struct Pseudo3DAngles {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
};
Pseudo3DAngles Pseudo3DAnglesFromDegrees(double inclination, double declination);

// Writes (px, py, depth) of point into out and returns the depth; a larger
// depth lies nearer to the viewer.
double ProjectPseudo3D(const D3Point& point, double ax, double ay, double az, D3Point& out);

// The same rotation with its sines and cosines taken once, for the
// vertices of a whole map; the results equal ProjectPseudo3D's.
class Pseudo3DProjector {
public:
    Pseudo3DProjector(double ax, double ay, double az);
    explicit Pseudo3DProjector(const Pseudo3DAngles& a) : Pseudo3DProjector(a.ax, a.ay, a.az) {}
    // Returns the depth.
    double Project(double x, double y, double z, double& px, double& py) const
    {
        const double x1 = m_caz * x - m_saz * y;
        const double y1 = m_saz * x + m_caz * y;
        const double z1 = z;
        const double x2 = m_cay * x1 + m_say * z1;
        const double z2 = m_cay * z1 - m_say * x1;
        const double y2 = y1;
        py = m_cax * y2 - m_sax * z2;
        px = x2;
        return m_sax * y2 + m_cax * z2;
    }

private:
    double m_cax, m_sax, m_cay, m_say, m_caz, m_saz;
};

// An extent accumulator pair's starting values.
inline constexpr double kPseudo3DExtentStart = 3.4e38;

// Merges the extent of every section (curves, cell corners, labels and the
// three decoration lists) into the accumulators, which the caller starts at
// +3.4e38 (minima) and -3.4e38 (maxima), and appends each section's centre;
// a section without geometry adds nothing and the centre (0, 0, 0).
void GetPseudo3DExtent(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double& xmin, double& xmax,
                       double& ymin, double& ymax, double& zmin, double& zmax, std::vector<D3Point>& centres);
// Whether any section has geometry: the accumulators left their starting values.
bool Pseudo3DExtentFound(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);

// Tick values of one axis (at most a dozen); a range of at most 1e-7 is
// first widened by 0.1 each way, written back. Ranges that are not finite
// give no ticks.
void MakeTicks(double& min, double& max, std::vector<double>& ticks);
// "%f" of the value without its trailing zeros and then a trailing point.
QString Pseudo3DTickText(double value);

// Corner index 0..7 of C1..C8: bit 1 is Xmax, bit 0 Ymax, bit 2 Zmax.
struct Pseudo3DBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    D3Point Corner(int index) const;
};

// The near corner (0..7) of the box under the angles: the deepest of the
// bottom corners when the top face lies above the bottom face in the
// picture, else of the top corners; the first wins ties.
int Pseudo3DNearCorner(const Pseudo3DBox& scaled, const Pseudo3DAngles& angles);
// The bottom corner (0..3) of the column diagonally opposite the near corner's.
inline int Pseudo3DFarColumn(int nearCorner) { return 3 - (nearCorner & 3); }

// Projected extent accumulators (in and out).
struct Pseudo3DPictureExtent {
    double pxmin = kPseudo3DExtentStart;
    double pxmax = -kPseudo3DExtentStart;
    double pymin = kPseudo3DExtentStart;
    double pymax = -kPseudo3DExtentStart;
};

// What the axes are drawn from.
struct Pseudo3DAxesInput {
    Pseudo3DBox scaled;       // the extent after scaling about the centre
    Pseudo3DBox unscaled;     // the extent in the sections' own values
    Pseudo3DAngles angles;
    D3Point centre;           // of the unscaled extent
    double xScale = 1.0, yScale = 1.0, zScale = 1.0;
    double labelSize = 1.0;   // E: the size of "X", "Y", "Z"; ticks take half
};

// The two axis groups, off any page, in projected coordinates.
struct Pseudo3DAxesGroups {
    std::unique_ptr<zr::model::CBaseGroup> back;  // five edges through the far column
    std::unique_ptr<zr::model::CBaseGroup> front; // seven edges, axis names and tick values
    int nearCorner = 0;
};

// The group names.
QString Pseudo3DBackAxesName();
QString Pseudo3DFrontAxesName();

// Makes both groups (coordinate kind 16) and extends the picture extent by
// the eight projected corners.
Pseudo3DAxesGroups MakePseudo3DAxes(const Pseudo3DAxesInput& in, Pseudo3DPictureExtent& picture);

// MakePseudo3DAxes, then onto the map view of the page: a group of either
// name already there goes, the back group ends the view's list and the
// front group heads it; both are appended to created.
void BuildPseudo3DAxes(const Pseudo3DAxesInput& in, Pseudo3DPictureExtent& picture, zr::model::ZrSecBasemap& page,
                       const QString& viewName, int viewId, std::vector<zr::model::CBaseGroup*>& created);

} // namespace zr::pseudo3d
