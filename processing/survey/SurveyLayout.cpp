/*
 * Turns a polygon file and one row of wiring parameters into parallel survey lines cut to the
 * polygons. LayoutSurveyLines drives the work in plane coordinates: it closes the rings, projects
 * longitude and latitude if needed, steps sideways from the reference point, and spans the area's
 * box with a chord at each position. The chords go to ClipChordsByRing, which calls back into
 * SegmentsIntersect and LineIntersection here to find the crossings. The surviving pieces are then
 * filtered by length, turned into a serpentine and converted back. On failure both output lists
 * are left empty and the reason goes to the message.
 */
#include "processing/survey/SurveyLayout.h"

#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "platform/text/ZrLanguage.h"
#include "processing/survey/SurveyClip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>

// Names of their own: the library's files share unity batches.
namespace zr_surveylayout {

// Degrees to radians. This value, not a more exact π/180, so that layouts
// agree to the last digit with those made before.
constexpr double kDegToRad = 0.017453292519943;
// More line positions than this across the area (and the reference point)
// are refused before any is walked: a tiny spacing would build millions.
constexpr double kMaxLinePositions = 100000.0;

QString Text(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Returns false in every case, so a caller can set the reason and leave in one statement. A null
// message is allowed and simply drops the text.
bool Fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

// Starts inside out, with each minimum above its maximum, so the first point added sets all four
// sides. Until then empty() is true, which is how a file whose rings hold no points is noticed.
struct Box {
    double minX = 3.4e38;
    double maxX = -3.4e38;
    double minY = 3.4e38;
    double maxY = -3.4e38;

    void add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    bool empty() const { return minX > maxX; }
};

// Whether the line y = k·x + b through `p` passes between the corners of the
// box: the corners are not all on one side (a corner on the line counts as
// below it).
bool LineCrossesBox(double px, double py, double k, const Box& box)
{
    const double b = py - k * px;
    int sum = 0;
    const double xs[2] = {box.minX, box.maxX};
    const double ys[2] = {box.minY, box.maxY};
    for (double cx : xs)
        for (double cy : ys)
            sum += (cy - k * cx) - b > 0.0 ? 1 : -1;
    return sum != 4 && sum != -4;
}

// The chord of the line through `p` across the extent box; false when the
// line meets the box in fewer than two points (it touches a corner).
bool ChordThrough(double px, double py, double theta, double k, const Box& box, LineSegment2d& chord)
{
    Point2d pts[4];
    int n = 0;
    auto keep = [&](double x, double y) {
        // A line through a corner is found from both sides that meet there. Dropping the exact
        // repeat keeps a mere touch at one point, so that n < 2 rejects it below.
        for (int i = 0; i < n; ++i)
            if (pts[i].x == x && pts[i].y == y)
                return;
        pts[n++] = {x, y};
    };
    // Sloped lines are tried against all four sides. With k = 1, b = 2 and a box from 0 to 10 both
    // ways, x = 0 gives (0, 2), x = 10 gives y = 12 and is dropped, y = 0 gives x = -2 and is
    // dropped, and y = 10 gives (8, 10). Directions along an axis take the other branches, because
    // k is then near zero, where the divisions below fail, or huge.
    if (std::fabs(std::fmod(theta, 90.0)) >= 1e-6) {
        const double b = py - k * px;
        double y = b + k * box.minX;
        if (y >= box.minY && y <= box.maxY)
            keep(box.minX, y);
        y = b + k * box.maxX;
        if (y >= box.minY && y <= box.maxY)
            keep(box.maxX, y);
        double x = (box.minY - b) / k;
        if (x >= box.minX && x <= box.maxX)
            keep(x, box.minY);
        x = (box.maxY - b) / k;
        if (x >= box.minX && x <= box.maxX)
            keep(x, box.maxY);
    } else if (std::fabs(std::fmod(theta, 180.0)) <= 1e-6 || theta == 0.0) {
        if (py >= box.minY && py <= box.maxY) {
            keep(box.minX, py);
            keep(box.maxX, py);
        }
    } else if (px >= box.minX && px <= box.maxX) {
        keep(px, box.minY);
        keep(px, box.maxY);
    }
    if (n < 2)
        return false;
    // Rounding near a corner can keep a third point next to the first; the
    // chord then runs to the kept point farthest from the first.
    int far = 1;
    for (int i = 2; i < n; ++i)
        if (std::hypot(pts[i].x - pts[0].x, pts[i].y - pts[0].y)
            > std::hypot(pts[far].x - pts[0].x, pts[far].y - pts[0].y))
            far = i;
    chord = {pts[0].x, pts[0].y, pts[far].x, pts[far].y};
    return true;
}

// Converts every point of the arrays in one pass; false when the system is
// refused or a point does not convert.
bool ConvertAll(const QString& proj4, int direction, std::vector<double>& x, std::vector<double>& y)
{
    // ExecTransform takes its count as an int, so a longer array must be refused before the cast.
    if (x.size() > static_cast<size_t>(INT_MAX))
        return false;
    ZrTransform transform;
    if (!transform.SetProjSingle(proj4, direction))
        return false;
    // Tested after the system is set, so a bad projection is refused even when there is nothing to
    // convert.
    if (x.empty())
        return true;
    return transform.ExecTransform(x.data(), y.data(), nullptr, static_cast<int>(x.size())) == 0;
}

} // namespace zr_surveylayout

using namespace zr_surveylayout;

bool LayoutSurveyLines(const AreaWiringParam& param, std::vector<SurveyRing>& rings,
                       std::vector<LineSegment2d>& pieces, QString* message)
{
    // Emptied first, so that an early return cannot leave the caller with the result of an earlier
    // layout.
    rings.clear();
    pieces.clear();
    if (message)
        message->clear();
    const QString& path = param.PlyPath;

    std::vector<SurveyRing> work;
    if (!CZoralMath::ReadPlyFile(path, work))
        return Fail(message, Text("Failed to open polygon file %1!", "打开多边形文件%1失败！").arg(path));
    if (work.empty())
        return Fail(message, Text("The opened polygon file %1 is empty!", "打开的多边形文件%1为空！").arg(path));
    // The rings as read go out for display: unclosed and unconverted.
    std::vector<SurveyRing> asRead = work;

    // A spacing of 0 would never move the walk and would divide by zero in the count below. A
    // negative spacing is accepted: it swaps the two walks and so reverses the order of the lines.
    if (!std::isfinite(param.LineSpacing) || param.LineSpacing == 0.0)
        return Fail(message, Text("The line spacing must be a number other than 0!", "线距必须为非零数值！"));
    if (!std::isfinite(param.LineAngle))
        return Fail(message, Text("The line azimuth must be a number!", "测线方位角必须为数值！"));
    if (!std::isfinite(param.XPoint) || !std::isfinite(param.YPoint))
        return Fail(message, Text("The reference point must be a number!", "基准点必须为数值！"));

    // Every ring is closed on its own: one already closed leaves the others
    // to be closed all the same.
    for (SurveyRing& ring : work)
        if (ring.size() >= 3 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
            ring.push_back(ring.front());

    // Local copies, because the reference point is projected together with the rings while param
    // stays as given.
    double p0x = param.XPoint;
    double p0y = param.YPoint;
    if (param.CoordType == 1) {
        const QString notLonLat = Text("The data in polygon file %1 is not latitude and longitude data!",
                                       "多边形文件%1中的数据不是经纬度数据！")
                                      .arg(path);
        std::vector<double> xs, ys;
        for (const SurveyRing& ring : work)
            for (const Point2d& p : ring) {
                if (p.x < -180.0 || p.x > 180.0 || p.y < -90.0 || p.y > 90.0)
                    return Fail(message, notLonLat);
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
        if (p0x < -180.0 || p0x > 180.0 || p0y < -90.0 || p0y > 90.0)
            return Fail(message, Text("The reference point is not a longitude and latitude!",
                                      "基准点不是经纬度！"));
        // The reference point goes in last, after every vertex. The copy-back loop must visit the
        // rings in the same order as the loop that filled the arrays; it then ends with the index
        // on the reference point.
        xs.push_back(p0x);
        ys.push_back(p0y);
        if (!ConvertAll(param.ProjParam, ZR_TRANSFORM_LONLAT_TO_XY, xs, ys))
            return Fail(message, Text("The polygon file %1 cannot be converted to the coordinate system %2!",
                                      "多边形文件%1无法转换到坐标系%2！")
                                     .arg(path, param.ProjName.isEmpty() ? param.ProjParam : param.ProjName));
        size_t at = 0;
        for (SurveyRing& ring : work)
            for (Point2d& p : ring) {
                p.x = xs[at];
                p.y = ys[at];
                ++at;
            }
        p0x = xs[at];
        p0y = ys[at];
    }

    Box box;
    for (const SurveyRing& ring : work)
        for (const Point2d& p : ring)
            box.add(p.x, p.y);
    // With no vertices there is nothing to lay out, which counts as success with no pieces.
    if (box.empty()) {
        rings = std::move(asRead);
        return true;
    }
    // Also holds the reference point, which may lie far outside the area. The walk uses it to tell
    // a line that has not yet reached the area from one that has left it.
    Box extended = box;
    extended.add(p0x, p0y);

    // Azimuth is clockwise from north, theta counter-clockwise from the x axis: azimuth 0 gives
    // 450, reduced to 90, and 120 gives 330. fmod keeps the sign, so azimuth 500 gives -50 and
    // needs the extra 360 to become 310.
    double theta = std::fmod(360.0 - (param.LineAngle - 90.0), 360.0);
    if (theta < 0.0)
        theta += 360.0;
    const double rad = theta * kDegToRad;
    // For north-south lines this is very large yet finite, since the product falls just short of a
    // right angle. LineCrossesBox can still use its sign test, while ChordThrough avoids the slope
    // there.
    const double k = std::tan(rad);
    // One step square to the lines. With a spacing of 100, azimuth 90 steps 100 north and azimuth
    // 0 steps 100 west, apart from rounding.
    const double stepX = param.LineSpacing * std::cos((theta + 90.0) * kDegToRad);
    const double stepY = param.LineSpacing * std::sin((theta + 90.0) * kDegToRad);

    // How many positions the walk meets across the extended box, counted
    // before walking.
    {
        const double ux = std::cos((theta + 90.0) * kDegToRad);
        const double uy = std::sin((theta + 90.0) * kDegToRad);
        double lo = 0.0, hi = 0.0;
        bool firstCorner = true;
        for (double cx : {extended.minX, extended.maxX})
            for (double cy : {extended.minY, extended.maxY}) {
                const double s = cx * ux + cy * uy;
                lo = firstCorner ? s : std::min(lo, s);
                hi = firstCorner ? s : std::max(hi, s);
                firstCorner = false;
            }
        // The box's extent across the lines divided by the spacing: 10000 across at 0.05 gives
        // 200000 and is refused. The negated comparison below refuses a count that is not a number
        // as well.
        const double count = (hi - lo) / std::fabs(param.LineSpacing);
        if (!(count <= kMaxLinePositions))
            return Fail(message, Text("The line spacing %1 gives more than 100000 lines across the survey area "
                                      "and the reference point; please enter a larger spacing or a nearer "
                                      "reference point!",
                                      "线距%1在测区和基准点范围内产生的测线超过100000条，请输入更大的线距或更近的基准点！")
                                     .arg(param.LineSpacing));
    }
    // A walk never takes more steps than that; the bound also ends a walk
    // whose steps are lost in rounding (a spacing far below the coordinates).
    const int maxSteps = static_cast<int>(kMaxLinePositions) + 8;

    std::vector<Point2d> forward, backward;
    // Collects the positions that cross the area and steps on through the gap before it. For
    // east-west lines, an area from y = 0 to 100, a reference at y = -50 and a spacing of 20, the
    // forward walk passes -30 and -10, keeps 10 to 90 and stops at 110. The backward walk stops at
    // once at -70.
    auto walk = [&](double sx, double sy, std::vector<Point2d>& out) {
        double px = p0x, py = p0y;
        for (int step = 0; step < maxSteps; ++step) {
            px += sx;
            py += sy;
            if (LineCrossesBox(px, py, k, box))
                out.push_back({px, py});
            else if (!LineCrossesBox(px, py, k, extended))
                break;
        }
    };
    walk(stepX, stepY, forward);
    walk(-stepX, -stepY, backward);
    // Reversing the backward walk puts the positions in one sweep across the area, such as -40,
    // -20, 0, 20, 40. Neither walk includes the reference line itself, so it is added between them
    // when it crosses the area.
    std::vector<Point2d> positions(backward.rbegin(), backward.rend());
    if (LineCrossesBox(p0x, p0y, k, box))
        positions.push_back({p0x, p0y});
    positions.insert(positions.end(), forward.begin(), forward.end());

    std::vector<LineSegment2d> chords;
    chords.reserve(positions.size());
    for (const Point2d& p : positions) {
        LineSegment2d chord;
        // The chord spans the area's own box, not the extended one.
        if (ChordThrough(p.x, p.y, theta, k, box, chord))
            chords.push_back(chord);
    }

    // Each ring is clipped on its own and its pieces follow those of the ring before. A ring
    // inside another is not cut out of it but adds pieces of its own. The second test limits the
    // total over all rings.
    std::vector<LineSegment2d> candidates;
    for (const SurveyRing& ring : work)
        if (!survey::ClipChordsByRing(ring, chords, candidates) || candidates.size() > survey::kMaxRingCrossings)
            return Fail(message, Text("The survey lines cross the rings of polygon file %1 too many times; please "
                                      "enter a larger spacing!",
                                      "测线与多边形文件%1的边相交次数过多，请输入更大的线距！")
                                     .arg(path));

    if (param.LineMinLength > 0.0) {
        // Lengths are measured in plane coordinates, before any conversion back. A piece of
        // exactly the minimum length stays; with a minimum of 0 or less nothing is dropped, not
        // even a piece of almost no length.
        for (const LineSegment2d& c : candidates) {
            const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
            const double sq = dx * dx + dy * dy;
            if (sq <= 1e-12 || std::sqrt(sq) < param.LineMinLength)
                continue;
            pieces.push_back(c);
        }
    } else {
        pieces = std::move(candidates);
    }

    // Serpentine: even pieces run with the azimuth, odd ones against it.
    double a = std::fmod(param.LineAngle, 360.0);
    if (a < 0.0)
        a += 360.0;
    // The alternation counts pieces, not lines, and runs on from ring to ring, so a line cut in
    // two gets one piece each way. It must follow the length filter, or dropped pieces would break
    // the rhythm. The azimuth's quarter picks the coordinate to compare: at 90, piece 0 runs
    // towards larger x and piece 1 towards smaller x.
    for (size_t i = 0; i < pieces.size(); ++i) {
        LineSegment2d& s = pieces[i];
        const bool even = i % 2 == 0;
        bool swap = false;
        if (a >= 315.0 || a <= 45.0)
            swap = even ? s.y2 < s.y1 : s.y2 > s.y1;
        else if (a <= 135.0)
            swap = even ? s.x2 < s.x1 : s.x2 > s.x1;
        else if (a <= 225.0)
            swap = even ? s.y2 > s.y1 : s.y2 < s.y1;
        else
            swap = even ? s.x2 > s.x1 : s.x2 < s.x1;
        if (swap) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
    }

    if (param.CoordType == 1 && !pieces.empty()) {
        std::vector<double> xs, ys;
        xs.reserve(pieces.size() * 2);
        ys.reserve(pieces.size() * 2);
        for (const LineSegment2d& s : pieces) {
            // Each piece takes two entries, its start at 2i and its end at 2i + 1, and is read
            // back the same way below.
            xs.push_back(s.x1);
            ys.push_back(s.y1);
            xs.push_back(s.x2);
            ys.push_back(s.y2);
        }
        if (!ConvertAll(param.ProjParam, ZR_TRANSFORM_XY_TO_LONLAT, xs, ys)) {
            // The plane coordinates must not reach the caller as if they were degrees.
            pieces.clear();
            return Fail(message, Text("The survey lines cannot be converted back to longitude and latitude "
                                      "from the coordinate system %1!",
                                      "测线无法从坐标系%1转换回经纬度！")
                                     .arg(param.ProjName.isEmpty() ? param.ProjParam : param.ProjName));
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            pieces[i] = {xs[2 * i], ys[2 * i], xs[2 * i + 1], ys[2 * i + 1]};
        }
    }

    rings = std::move(asRead);
    return true;
}

bool SegmentsIntersect(const Point2d& a1, const Point2d& a2, const Point2d& b1, const Point2d& b2)
{
    // Quick refusal when the extents do not overlap. The sign tests below rely on it, since
    // segments on one common line but apart would pass them.
    if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(a1.y, a2.y) < std::min(b1.y, b2.y)
        || std::max(b1.x, b2.x) < std::min(a1.x, a2.x) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y))
        return false;
    // t1 and t2 are cross products written with opposite signs, so a negative product means both
    // ends of b lie on the same side of a. For a from (0, 0) to (10, 0), b from (5, -1) to (5, 1)
    // gives 10 and 10 and passes. A zero, an end just touching the line, passes too. The u pair
    // repeats the test with the roles exchanged.
    const double t1 = (b1.x - a1.x) * (a2.y - a1.y) - (b1.y - a1.y) * (a2.x - a1.x);
    const double t2 = (b2.y - a1.y) * (a2.x - a1.x) - (b2.x - a1.x) * (a2.y - a1.y);
    if (t1 * t2 < 0.0)
        return false;
    const double u1 = (a1.x - b1.x) * (b2.y - b1.y) - (a1.y - b1.y) * (b2.x - b1.x);
    const double u2 = (a2.y - b1.y) * (b2.x - b1.x) - (a2.x - b1.x) * (b2.y - b1.y);
    return !(u1 * u2 < 0.0);
}

// Works on the endless lines through the points, so a caller that wants segments must ask
// SegmentsIntersect first, as AddCrossing does. Lines of equal slope give false even when they
// coincide, so an edge found to run along a chord adds no crossing.
bool LineIntersection(const Point2d& a1, const Point2d& a2, const Point2d& b1, const Point2d& b2, Point2d& out)
{
    const bool aPoint = a1.x == a2.x && a1.y == a2.y;
    const bool bPoint = b1.x == b2.x && b1.y == b2.y;
    if (aPoint) {
        if (bPoint) {
            if (a1.x == b1.x) {
                out = a1;
                return true;
            }
            return false;
        }
        if (b1.x == b2.x) {
            if (a1.x == b1.x) {
                out = a1;
                return true;
            }
        } else if (a1.y == b1.y + (a1.x - b1.x) * (b2.y - b1.y) / (b2.x - b1.x)) {
            out = a1;
            return true;
        }
    }
    if (bPoint) {
        if (a1.x == a2.x) {
            if (a1.x == b1.x) {
                out = b1;
                return true;
            }
        } else if (b1.y == a1.y + (b1.x - a1.x) * (a2.y - a1.y) / (a2.x - a1.x)) {
            out = b1;
            return true;
        }
    }
    // Upright lines have no slope and are handled before the divisions: the x is known and the
    // other line gives the y.
    if (a1.x == a2.x) {
        if (b1.x == b2.x)
            return false;
        out = {a1.x, b1.y + (b2.y - b1.y) / (b2.x - b1.x) * (a1.x - b1.x)};
        return true;
    }
    const double k1 = (a2.y - a1.y) / (a2.x - a1.x);
    if (b1.x == b2.x) {
        out = {b1.x, a1.y + k1 * (b1.x - a1.x)};
        return true;
    }
    const double k2 = (b2.y - b1.y) / (b2.x - b1.x);
    if (k1 == k2)
        return false;
    // Sets the two line equations equal and solves for x. For (0, 0) to (10, 10) and (0, 4) to (4,
    // 0) the slopes are 1 and -1, so x = 4 / 2 = 2 and y = 2.
    const double x = ((b1.y - a1.y) - k2 * b1.x + k1 * a1.x) / (k1 - k2);
    out = {x, a1.y + k1 * (x - a1.x)};
    return true;
}
