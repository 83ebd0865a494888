/*
 * Loads a picture and its control points from disk and extends a point list to the corners of a
 * pixel rectangle. Each loader builds its result in a local vector and moves it into the members
 * at the end, so a failed load leaves the earlier state, and the two can run in either order.
 * AddBorder_3D reads no member: it fits X and Y over the points it is given, solving the normal
 * equations with GcpSolve3, and weighs Z by distance.
 */
#include "scene3d/layers/ZrGCP.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/import/GcpRectify.h"

#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

// The largest picture a layer record can hold: its pixel byte count is an int32.
constexpr std::int64_t kGcpMaxPixelBytes = std::numeric_limits<std::int32_t>::max();

GCPParam GcpToParam(const zr::mapimport::GcpRecord& r)
{
    return {r.pixel, r.line, r.x, r.y, r.z};
}

// Needed besides the order test in AddBorder_3D: an infinite right edge would still pass right >
// left.
bool GcpRectFinite(const GcpPixelRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Solves the 3 x 3 system m x = b by Gaussian elimination with partial
// pivoting; false when it is singular.
bool GcpSolve3(double m[3][3], double b[3], double x[3])
{
    // Overwrites m and b, which is why AddBorder_3D sets up the same matrix twice, once for X and
    // once for Y.
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        // Taking the largest remaining entry keeps every factor f at or below 1 in size, which
        // limits rounding error.
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (m[pivot][c] == 0.0)
            return false;
        if (pivot != c) {
            std::swap(m[pivot], m[c]);
            std::swap(b[pivot], b[c]);
        }
        for (int r = c + 1; r < 3; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 3; ++k)
                m[r][k] -= f * m[c][k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution runs from the last row up, since each row needs the x values of the rows
    // below it.
    for (int r = 2; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < 3; ++k)
            s -= m[r][k] * x[k];
        x[r] = s / m[r][r];
    }
    return true;
}

} // namespace

bool ZrGCP::LoadGCP(const QString& path)
{
    zr::mapimport::GcpSet set;
    if (!set.ReadGcpFile(path))
        return false;
    std::vector<GCPParam> points;
    points.reserve(set.others.size() + 4);
    // Absent corners leave no gap, so an index does not tell the corner: without the top right
    // one, points[1] is the bottom right if present.
    for (int i = 0; i < 4; ++i)
        if (set.cornerPresent[size_t(i)])
            points.push_back(GcpToParam(set.corners[size_t(i)]));
    for (const zr::mapimport::GcpRecord& r : set.others)
        points.push_back(GcpToParam(r));
    ControlPoints = std::move(points);
    return true;
}

bool ZrGCP::LoadImage(const QString& path)
{
    CmImage image;
    if (!image.LoadImage(path))
        return false;
    const QImage& colored = image.ColoredImage();
    if (colored.isNull() || colored.width() <= 0 || colored.height() <= 0)
        return false;
    const std::int64_t w = colored.width();
    const std::int64_t h = colored.height();
    // The product is taken in 64 bits, so it cannot wrap. The limit is 536870911 pixels: 23170 x
    // 23170 passes, 23171 x 23171 does not.
    if (w * h > kGcpMaxPixelBytes / 4)
        return false;
    const QImage argb = colored.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return false;
    std::vector<std::uint8_t> pixels(size_t(w * h * 4));
    std::uint8_t* out = pixels.data();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The channels are taken from the pixel's value, so the output order does not depend
            // on the machine's byte order.
            const QRgb p = row[x];
            *out++ = std::uint8_t(qBlue(p));
            *out++ = std::uint8_t(qGreen(p));
            *out++ = std::uint8_t(qRed(p));
            *out++ = std::uint8_t(qAlpha(p));
        }
    }
    ImageWidth = int(w);
    ImageHeight = int(h);
    Pixels = std::move(pixels);
    // A clip rectangle refers to the pixels of the picture just replaced, so it goes with it.
    HasClipRect = false;
    ClipRect = {};
    return true;
}

bool ZrGCP::AddBorder_3D(std::vector<GCPParam>& points, const GcpPixelRect& rect) const
{
    if (!GcpRectFinite(rect) || !(rect.right > rect.left) || !(rect.bottom > rect.top))
        return false;
    // Fit X and Y as a + b c + d r over the points, centred for precision.
    double mc = 0, mr = 0, mx = 0, my = 0;
    size_t n = 0;
    for (const GCPParam& p : points) {
        // One bad point refuses the whole list, as it would spoil every sum below.
        if (!std::isfinite(p.column) || !std::isfinite(p.row) || !std::isfinite(p.x) || !std::isfinite(p.y)
            || !std::isfinite(p.z))
            return false;
        mc += p.column;
        mr += p.row;
        mx += p.x;
        my += p.y;
        ++n;
    }
    if (n < 3)
        return false;
    mc /= double(n);
    mr /= double(n);
    mx /= double(n);
    my /= double(n);
    double scc = 0, scr = 0, srr = 0, scx = 0, srx = 0, scy = 0, sry = 0;
    for (const GCPParam& p : points) {
        const double c = p.column - mc, r = p.row - mr, x = p.x - mx, y = p.y - my;
        scc += c * c;
        scr += c * r;
        srr += r * r;
        scx += c * x;
        srx += r * x;
        scy += c * y;
        sry += r * y;
    }
    // Points on one line (or on one pixel) leave the fit undetermined.
    const double det = scc * srr - scr * scr;
    // The test is relative, so the pixel scale does not matter: (0,0), (1,1), (2,2) give scc = srr
    // = scr = 2 and det 0, refused. The negated comparisons refuse NaN too.
    if (!(det > 1e-12 * scc * srr) || !(scc > 0) || !(srr > 0))
        return false;
    // The centred normal equations: the constant term is the mean itself.
    double m[3][3] = {{double(n), 0, 0}, {0, scc, scr}, {0, scr, srr}};
    double bx[3] = {0, scx, srx};
    double ax[3] = {0, 0, 0};
    double m2[3][3] = {{double(n), 0, 0}, {0, scc, scr}, {0, scr, srr}};
    double by[3] = {0, scy, sry};
    double ay[3] = {0, 0, 0};
    if (!GcpSolve3(m, bx, ax) || !GcpSolve3(m2, by, ay))
        return false;

    const double corners[4][2] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    // Kept apart until the end so that the Z of a later corner is not weighed from an earlier
    // added one.
    std::vector<GCPParam> added;
    for (const auto& corner : corners) {
        const double c = corner[0], r = corner[1];
        bool taken = false;
        double wsum = 0, zsum = 0;
        for (const GCPParam& p : points) {
            const double dc = p.column - c, dr = p.row - r;
            const double d2 = dc * dc + dr * dr;
            // This also keeps the division below from dividing by zero.
            if (d2 == 0) {
                taken = true; // a point already ties this corner
                break;
            }
            wsum += 1.0 / d2;
            zsum += p.z / d2;
        }
        if (taken)
            continue;
        GCPParam q;
        q.column = c;
        q.row = r;
        // ax[0] is left out because it is 0: with centred sums the constant term is mx.
        q.x = mx + ax[1] * (c - mc) + ax[2] * (r - mr);
        q.y = my + ay[1] * (c - mc) + ay[2] * (r - mr);
        // Z 10 at distance 1 and Z 20 at distance 2 weigh 1 and 0.25, giving 15 / 1.25 = 12.
        q.z = wsum > 0 ? zsum / wsum : 0.0;
        added.push_back(q);
    }
    points.insert(points.end(), added.begin(), added.end());
    return true;
}

} // namespace zr::scene3d
