// The axis box's ticks and labels: the automatic step, the ticks of a grid
// found without walking to the range, the limit on their number, the labels
// and their sizes, and which way the tick labels lie.
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/C3DAxes.h"
#include "scene3d/view/C3DCamera.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

using namespace zr::scene3d;

std::vector<double> Ticks(double lo, double hi, double origin, double step)
{
    std::vector<double> out{123.0};   // cleared first
    CollectAxisTicks(lo, hi, origin, step, out);
    return out;
}

TEST(AxesTest, AutomaticStepAndFirstTick)
{
    struct Case {
        double a, b;
        double first, step;
    };
    for (const Case& c : {Case{-1, 11, 0, 2}, Case{11, -1, 0, 2}, Case{0, 0.5, 0, 0.1}, Case{3, 3.5, 3.0, 0.1},
                          Case{5, 5, 4.6, 0.2}, Case{-1e5, 1e5, -1e5, 5e4}, Case{0.25, 0.26, 0.25, 0.002},
                          Case{3.5e6, 3.5e6 + 1200, 3.5e6, 200}}) {
        double first = -7, step = -7;
        ASSERT_TRUE(ChooseAxisTickStep(c.a, c.b, 8, first, step)) << c.a << " " << c.b;
        EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.a << " " << c.b;
        EXPECT_NEAR(first, c.first, c.step * 1e-6) << c.a << " " << c.b;
        EXPECT_LE(std::trunc(std::abs(c.b - c.a) / step) + 1, 8);
    }
    // Nothing fits or nothing to measure: the outputs stay as they were.
    for (const auto& [a, b, count] : std::vector<std::tuple<double, double, int>>{
             {0, 10, 0}, {0, NAN, 8}, {-INFINITY, 1, 8}}) {
        double first = -7, step = -7;
        EXPECT_FALSE(ChooseAxisTickStep(a, b, count, first, step));
        EXPECT_EQ(first, -7);
        EXPECT_EQ(step, -7);
    }
}

TEST(AxesTest, TicksOfTheGridInsideTheRange)
{
    struct Case {
        double lo, hi, origin, step;
        std::vector<double> ticks;
    };
    for (const Case& c : {
             Case{-1, 11, 0, 2, {0, 2, 4, 6, 8, 10}},
             Case{0, 10, 0, 2, {0, 2, 4, 6, 8, 10}},            // ends included
             Case{-1, 11, 1e6, 2, {0, 2, 4, 6, 8, 10}},         // a start far outside: same grid
             Case{-1, 11, -1e9 + 1, 2, {-1, 1, 3, 5, 7, 9, 11}},
             Case{0, 1, 0.5, 5, {0.5}},
             Case{0, 1, 3, 5, {}},
             Case{0, 10, 0, 0, {}},
             Case{0, 10, 0, -1, {}},
             Case{0, 1e5, 0, 1e-3, {}},                         // 10^8 ticks: none
             Case{0, 1000, 0, 1, {}},                           // 1001 ticks: none
         }) {
        EXPECT_EQ(Ticks(c.lo, c.hi, c.origin, c.step), c.ticks) << c.lo << ".." << c.hi << " " << c.origin << "+"
                                                                << c.step;
    }
    const std::vector<double> thousand = Ticks(0, 999, 0, 1);
    ASSERT_EQ(thousand.size(), 1000u);
    EXPECT_EQ(thousand.front(), 0);
    EXPECT_EQ(thousand.back(), 999);
    // Tenths: the values are origin + k * step as computed, ends kept.
    const std::vector<double> tenths = Ticks(0, 0.5, 0, 0.1);
    ASSERT_EQ(tenths.size(), 6u);
    EXPECT_EQ(tenths.back(), 5 * 0.1);
}

TEST(AxesTest, EmptySceneBoxTicksAndLabels)
{
    C3DDisplaySettings display;   // 10 % expansion, automatic labels
    const AxisLayout layout = ComputeAxisLayout(D3DBox(10, 0, 10, 0, 10, 0), display);
    EXPECT_EQ(layout.box.minX, -1);
    EXPECT_EQ(layout.box.maxX, 11);
    EXPECT_EQ(layout.box.minZ, -1);
    EXPECT_EQ(layout.box.maxZ, 11);
    const QStringList expected = {"0", "2", "4", "6", "8", "10"};
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(layout.labels[axis], expected) << axis;
    // The automatic values go back into the record for the settings dialog.
    EXPECT_EQ(display.XLabelInterval, 2);
    EXPECT_EQ(display.ZLabelInterval, 2);
    EXPECT_EQ(display.YLabelStart, 0);
}

TEST(AxesTest, LayoutFollowsTheDisplaySettings)
{
    const D3DBox extent(10, 0, 10, 0, 10, 0);
    {
        // Ticks on the box's ends are collected, neither marked nor labelled.
        C3DDisplaySettings display;
        display.ExpansionRange = 0;
        display.LabelDecimals = 2;
        const AxisLayout layout = ComputeAxisLayout(extent, display);
        EXPECT_EQ(layout.ticks[0].size(), 6u);
        EXPECT_EQ(layout.drawn[0], (std::vector<double>{2, 4, 6, 8}));
        EXPECT_EQ(layout.labels[1].value(0), "2.00");
    }
    {
        // Custom labels: a start outside the box gives the same grid; a
        // tiny interval on one axis draws none there.
        C3DDisplaySettings display;
        display.CustomLabels = true;
        display.XLabelStart = -1002;
        display.XLabelInterval = 4;
        display.YLabelStart = 0;
        display.YLabelInterval = 1e-3;
        display.ZLabelStart = 0;
        display.ZLabelInterval = 0;
        const AxisLayout layout = ComputeAxisLayout(extent, display);
        EXPECT_EQ(layout.labels[0], (QStringList{"2", "6", "10"}));
        EXPECT_TRUE(layout.ticks[1].empty());
        EXPECT_TRUE(layout.ticks[2].empty());
        EXPECT_EQ(display.XLabelStart, -1002);   // custom values stay
    }
    struct Size {
        double setting;
        int label, title;
    };
    for (const Size& s : {Size{0.5, 1, 1}, Size{15, 15, 18}, Size{15.9, 15, 18}, Size{45, 30, 36}, Size{NAN, 1, 1}}) {
        EXPECT_EQ(AxisLabelPixels(s.setting), s.label) << s.setting;
        EXPECT_EQ(AxisTitlePixels(s.setting), s.title) << s.setting;
    }
    EXPECT_EQ(AxisTickLabel(-1e-9, 0), "0");
    EXPECT_EQ(AxisTickLabel(-1e-9, 2), "0.00");
    EXPECT_EQ(AxisTickLabel(-2.5, 1), "-2.5");
    EXPECT_EQ(AxisTickLabel(1234.5, 40), QString::number(1234.5, 'f', 15));
}

TEST(AxesTest, LabelFramesByCameraAngles)
{
    const auto dot = [](const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    struct Case {
        int axis;
        float inclination, declination;
        int anchor;
    };
    for (const Case& c : {Case{0, 30, 30, 3}, Case{0, 30, -60, 2}, Case{0, 30, 60, 1}, Case{0, 10, 0, 3},
                          Case{0, -40, 0, 4}, Case{1, 30, 10, 2}, Case{1, 30, 160, 1}, Case{1, 10, 90, 3},
                          Case{1, -40, 145, 4}, Case{1, 40, 145, 3}, Case{2, 30, 50, 1}, Case{2, 30, 40, 2}}) {
        C3DCamera camera;
        camera.Inclination = c.inclination;
        camera.Declination = c.declination;
        const AxisLabelFrame frame = AxisLabelFrameFor(c.axis, camera);
        EXPECT_EQ(frame.anchor, c.anchor) << c.axis << " " << c.inclination << " " << c.declination;
        EXPECT_NEAR(dot(frame.right, frame.up), 0, 1e-12);
        EXPECT_NEAR(dot(frame.right, frame.right), 1, 1e-12);
    }
    // X labels at the default view lie flat along X; Z labels stand upright,
    // their upright shrunk by the vertical exaggeration it undoes.
    C3DCamera camera;
    camera.ZScale = 4;
    const AxisLabelFrame x = AxisLabelFrameFor(0, camera);
    EXPECT_NEAR(x.right[0], 1, 1e-12);
    EXPECT_NEAR(x.up[1], 1, 1e-12);
    const AxisLabelFrame z = AxisLabelFrameFor(2, camera);
    EXPECT_NEAR(z.up[2], 0.25, 1e-12);
    EXPECT_NEAR(z.right[2], 0, 1e-12);
}

} // namespace
