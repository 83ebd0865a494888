/*
 * Works out the values behind a 3-D axis box apart from drawing: where the ticks fall, how they
 * read and which way their labels lie. ComputeAxisLayout widens the extent, then for each axis
 * settles a start and interval, collects the ticks and keeps for drawing those strictly inside the
 * box. The display settings are both input and output there. AxisLabelFrameFor stands apart and
 * depends only on the axis and the camera's angles and scales.
 */
#include "scene3d/view/C3DAxes.h"

#include "scene3d/core/C3DMapFile.h"
#include "scene3d/view/C3DCamera.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>

namespace zr::scene3d {

namespace {

constexpr double kPi = 3.14159265358979323846;

using Matrix3 = std::array<std::array<double, 3>, 3>;

Matrix3 Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// glRotate's matrix about a coordinate axis (0 X, 1 Y, 2 Z), degrees.
Matrix3 Rotation(int axis, double degrees)
{
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    switch (axis) {
    case 0: return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case 1: return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default: return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }
}

Matrix3 operator*(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

} // namespace

bool ChooseAxisTickStep(double a, double b, int maxCount, double& first, double& step)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    double lo = std::min(a, b), hi = std::max(a, b);
    // Equal ends would make the logarithm below infinite. Ends so large that 0.5 is lost still
    // give a zero range, which the finite test on the exponent refuses.
    if (lo == hi) {
        hi += 0.5;
        lo -= 0.5;
    }
    const double r = hi - lo;
    // ln 10 in single precision, as the stored maps' ticks were chosen.
    const double e = std::trunc(std::log(r) / static_cast<double>(static_cast<float>(std::log(10.0)))) - 1.0;
    if (!std::isfinite(e))
        return false;
    // For 0 to 100 the single-precision divisor is slightly above ln 10, so the quotient ends just
    // under 2 and the exponent is 0, not 1. With at most 8 ticks, a step of 10 would give 11 and
    // is passed over; 20 gives 6 and is taken.
    const double unit = std::pow(10.0, e);
    static constexpr double kCandidates[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   2.5,
                                             5,    10,   20,   25,  50,  100, 200, 250, 500};
    double chosen = 0;
    for (double c : kCandidates) {
        const double s = c * unit;
        if (std::trunc(r / s) + 1 <= maxCount) {
            chosen = s;
            break;
        }
    }
    if (!(chosen > 0) || !std::isfinite(chosen))
        return false;
    const double k = std::ceil(lo / chosen);
    // An index outside the int range starts the ticks at the lower end itself. Rounding may also
    // put the product just below that end, so it is then raised to it.
    double f = (k >= INT_MIN && k <= INT_MAX) ? static_cast<int>(k) * chosen : lo;
    if (lo > f)
        f = lo;
    first = f;
    step = chosen;
    return true;
}

void CollectAxisTicks(double lo, double hi, double origin, double step, std::vector<double>& out)
{
    out.clear();
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(origin)
        || lo > hi)
        return;
    // Rough bounds first: more than the limit (plus a margin for rounding)
    // is refused before any index is formed.
    const double span = (hi - lo) / step;
    if (!(span < kMaxAxisTicks + 2))
        return;
    // The origin may lie far outside the range: from 1000 in steps of 5, the range 3 to 17 gives
    // indices -199 to -197, hence 5, 10 and 15.
    double kLo = std::ceil((lo - origin) / step), kHi = std::floor((hi - origin) / step);
    if (!std::isfinite(kLo) || !std::isfinite(kHi))
        return;
    // The values are origin + k * step as computed: settle the ends on them
    // (a rounding step or two; an origin so large that the step vanishes
    // against it must not loop).
    for (int i = 0; i < 4 && origin + (kLo - 1) * step >= lo; ++i)
        kLo -= 1;
    for (int i = 0; i < 4 && origin + kLo * step < lo; ++i)
        kLo += 1;
    for (int i = 0; i < 4 && origin + (kHi + 1) * step <= hi; ++i)
        kHi += 1;
    for (int i = 0; i < 4 && kHi >= kLo && origin + kHi * step > hi; ++i)
        kHi -= 1;
    if (kHi < kLo || kHi - kLo + 1 > kMaxAxisTicks)
        return;
    out.reserve(static_cast<std::size_t>(kHi - kLo + 1));
    for (double k = kLo; k <= kHi; k += 1) {
        const double v = origin + k * step;
        // Where the step is lost in rounding against a large origin, neighbouring indices give the
        // same value; the strict comparison keeps one of them.
        if (v >= lo && v <= hi && (out.empty() || v > out.back()))
            out.push_back(v);
    }
}

QString AxisTickLabel(double value, int decimals)
{
    const int d = std::clamp(decimals, 0, 15);
    QString text = QString::number(value, 'f', d);
    if (text.startsWith(QLatin1Char('-'))) {
        // The printed digits decide: -0.04 at one place prints as -0.0 and loses its sign, while
        // at two places it stays -0.04.
        bool zero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

D3DBox ExpandedAxisBox(const D3DBox& extent, double percent)
{
    const double t = percent / 100.0;
    const double ex = extent.maxX - extent.minX, ey = extent.maxY - extent.minY, ez = extent.maxZ - extent.minZ;
    return D3DBox(extent.maxX + t * ex, extent.minX - t * ex, extent.maxY + t * ey, extent.minY - t * ey,
                  extent.maxZ + t * ez, extent.minZ - t * ez);
}

int AxisLabelPixels(double axisLabelSize)
{
    // NaN would pass through the clamp, and converting it to int is undefined, so it becomes 1.
    const float p = std::isnan(axisLabelSize) ? 1.0f : std::clamp(static_cast<float>(axisLabelSize), 1.0f, 30.0f);
    return static_cast<int>(p);
}

int AxisTitlePixels(double axisLabelSize) { return static_cast<int>(AxisLabelPixels(axisLabelSize) * 1.2); }

AxisLayout ComputeAxisLayout(const D3DBox& extent, C3DDisplaySettings& display)
{
    AxisLayout layout;
    layout.box = ExpandedAxisBox(extent, display.ExpansionRange);
    const D3DBox& e = layout.box;
    const double lows[3] = {e.minX, e.minY, e.minZ};
    const double highs[3] = {e.maxX, e.maxY, e.maxZ};
    double* starts[3] = {&display.XLabelStart, &display.YLabelStart, &display.ZLabelStart};
    double* intervals[3] = {&display.XLabelInterval, &display.YLabelInterval, &display.ZLabelInterval};
    for (int axis = 0; axis < 3; ++axis) {
        // When no step can be chosen, the axis keeps the start and interval already in the
        // settings, and those are used for collecting.
        if (!display.CustomLabels)
            ChooseAxisTickStep(lows[axis], highs[axis], 8, *starts[axis], *intervals[axis]);
        CollectAxisTicks(lows[axis], highs[axis], *starts[axis], *intervals[axis], layout.ticks[axis]);
        // Labels stay index for index with the drawn values. Ticks at 0, 20 and so on to 100 in a
        // box from 0 to 100 leave 20 to 80 drawn.
        for (double v : layout.ticks[axis])
            if (v > lows[axis] && v < highs[axis]) {
                layout.drawn[axis].push_back(v);
                layout.labels[axis].push_back(AxisTickLabel(v, display.LabelDecimals));
            }
    }
    layout.labelPixels = AxisLabelPixels(display.AxisLabelSize);
    layout.titlePixels = AxisTitlePixels(display.AxisLabelSize);
    return layout;
}

AxisLabelFrame AxisLabelFrameFor(int axis, const C3DCamera& camera)
{
    const double inc = camera.Inclination, dec = camera.Declination;
    // The label's own turn E, as seen from the camera with its rotation
    // undone: the text's baseline and upright are E's first two rows.
    Matrix3 turn = Identity();
    int anchor = 3;
    if (axis == 0) {
        // The declination tests come first, so the later ones see only -50 to 50. In these two
        // side cases the label tips with the inclination: flat at 90, standing upright at 0.
        if (dec < -50) {
            turn = Rotation(2, -90) * Rotation(1, inc - 90);
            anchor = 2;
        } else if (dec > 50) {
            turn = Rotation(2, 90) * Rotation(1, 90 - inc);
            anchor = 1;
        } else if (inc > -25 && inc < 25 && dec > -60 && dec < 60) {
            turn = Rotation(0, -90);
        } else if (inc < 0) {
            turn = Rotation(0, 180);
            anchor = 4;
        }
    } else if (axis == 1) {
        turn = Rotation(2, 90);
        if (dec < 20) {
            turn = turn * Rotation(2, -90) * Rotation(0, inc - 90);
            anchor = 2;
        } else if (dec > 150) {
            turn = turn * Rotation(2, 90) * Rotation(0, 90 - inc);
            anchor = 1;
        } else if (inc > -25 && inc < 25 && dec > 20 && dec < 140) {
            turn = turn * Rotation(1, 90);
        } else if (inc < 0) {
            turn = turn * Rotation(1, 180);
            anchor = 4;
        }
    } else {
        // To rounding, the upright comes out as +Z at every declination and the baseline as (cos
        // dec, -sin dec, 0), so only the baseline follows the camera.
        turn = Rotation(0, -90) * Rotation(2, dec);
        anchor = dec > 45 ? 1 : 2;
    }
    // Undo the axis scales so that the text keeps its shape on screen.
    const double scales[3] = {camera.XScale, camera.YScale, camera.ZScale};
    AxisLabelFrame frame;
    frame.anchor = anchor;
    for (int k = 0; k < 3; ++k) {
        // With a scale of 5 the component is divided by 5 and regains its length when the axes are
        // scaled. A zero scale counts as 1 to avoid dividing by zero.
        const double s = scales[k] != 0 ? scales[k] : 1.0;
        frame.right[k] = turn[0][k] / s;
        frame.up[k] = turn[1][k] / s;
    }
    return frame;
}

} // namespace zr::scene3d
