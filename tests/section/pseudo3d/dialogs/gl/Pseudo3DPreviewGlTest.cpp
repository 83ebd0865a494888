// The pseudo-3-D preview under Xvfb: a drag writes the angles into the
// dialog, the wheel zooms back to where it was, and a frame shows the
// sections' colours inside the grey box. Skipped where there is no OpenGL.
#include "../Pseudo3DDialogTestSupport.h"

#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace zr::pseudo3d;

namespace {

const bool kP3dFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class Pseudo3DPreviewGlTest : public ::testing::Test, protected p3ddlg::DialogPage {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kP3dFormatInstalled);
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    static void Drag(QWidget* w, QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(w->mapToGlobal(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    static void Wheel(QWidget* w, int delta)
    {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }
};

TEST_F(Pseudo3DPreviewGlTest, ADragOf36PixelsToTheRightTurnsTheDeclinationBy10AndShowsIt)
{
    auto d = Open();
    d->Sections.push_back(p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0));
    ASSERT_TRUE(d->OnPreview());
    CChartPseudo3D* chart = d->PreviewChart();
    ASSERT_TRUE(chart->HasGl());
    Drag(chart, QPoint(50, 60), QPoint(86, 60));
    EXPECT_DOUBLE_EQ(chart->Declination, 40.0);
    EXPECT_DOUBLE_EQ(chart->Inclination, 30.0);
    EXPECT_EQ(d->m_declination->text(), "40");
    EXPECT_EQ(d->m_inclination->text(), "30");
}

TEST_F(Pseudo3DPreviewGlTest, BeforeThePreviewADragTurnsTheViewButNotTheDialogsBoxes)
{
    auto d = Open();
    CChartPseudo3D* chart = d->PreviewChart();
    Drag(chart, QPoint(50, 60), QPoint(86, 96));
    EXPECT_DOUBLE_EQ(chart->Declination, 10.0);
    EXPECT_DOUBLE_EQ(chart->Inclination, 10.0);
    EXPECT_EQ(d->m_declination->text(), "30");
}

TEST_F(Pseudo3DPreviewGlTest, ThreeWheelStepsForwardAndBackRestoreTheZoom)
{
    CChartPseudo3D chart;
    const double start = chart.Zoom;
    for (int i = 0; i < 3; ++i)
        Wheel(&chart, 120);
    EXPECT_NEAR(chart.Zoom, start * 1.2 * 1.2 * 1.2, 1e-12);
    for (int i = 0; i < 3; ++i)
        Wheel(&chart, -120);
    EXPECT_NEAR(chart.Zoom, start, 1e-12);
}

TEST_F(Pseudo3DPreviewGlTest, AFrameShowsTheClassColoursInsideTheGreyBox)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(p3ddlg::BuiltCdiSection(0.0, 4, 3, "L10", &db, 0));
    sections.push_back(p3ddlg::BuiltCdiSection(60.0, 4, 3, "L20", &db, 1));
    ASSERT_TRUE(BuildPseudo3DColorClasses(sections, kPseudo3DCommonBar, kPseudo3DLinear, dir.filePath("four.tbl")));
    CChartPseudo3D chart;
    chart.resize(320, 240);
    chart.Inclination = 30;
    chart.Declination = 30;
    chart.SetSections(sections);
    chart.show();
    QApplication::processEvents();
    const QImage frame = chart.GrabFrame();
    ASSERT_FALSE(frame.isNull());
    int coloured = 0, grey = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 60)
                ++coloured;
            else if (c.red() < 200 && c.red() > 60 && spread < 12)
                ++grey;
        }
    EXPECT_GT(coloured, 500) << "the cells in their class colours";
    EXPECT_GT(grey, 100) << "the grey box and axes";
    EXPECT_GE(chart.FramesDrawn(), 1);
    // A label of size 0.6 is 6 pixels high, one of 0.05 one pixel.
    EXPECT_EQ(ChartTextHeight(0.6), 6);
    EXPECT_EQ(ChartTextHeight(0.05), 1);
}

} // namespace
