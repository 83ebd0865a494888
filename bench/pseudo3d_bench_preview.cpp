// (c) One frame of the pseudo-3-D preview: 50 grid sections of 100 x 100
// cells (5 x 10^5 quadrilaterals in their class colours, the texts and the
// axes) at 1200 x 800. The display lists are compiled by the first frame;
// the time is the median of the following frames, each drawn until GL has
// finished it (the read-back of a grab is not part of a frame).
#include "bench/pseudo3d_bench.h"

#include "scene3d/core/Gl3DContext.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace pseudo3dbench {

namespace {

// Measures how long the pseudo-3-D chart takes to redraw a made-up set of sections.
// PreviewGridSection fills the sections in memory, PreviewFrameMs writes a small colour table to
// the scratch folder, and the colour classes are built from both before the chart receives the
// sections. The chart is shown and grabbed once outside the timing, then turned a little and
// redrawn for the figure. A failed step returns -1 in place of a time.
constexpr int kPreviewSections = 50;
constexpr int kPreviewCells = 100;

std::unique_ptr<zr::pseudo3d::Pseudo3DBase> PreviewGridSection(int index)
{
    using namespace zr::pseudo3d;
    auto s = std::make_unique<Pseudo3D_Griding>();
    s->Built = 1;
    s->Lines = {index};
    const double y = 100.0 * index;
    s->Cells.reserve(size_t(kPreviewCells) * kPreviewCells);
    for (int c = 0; c < kPreviewCells; ++c)
        for (int r = 0; r < kPreviewCells; ++r) {
            SectionCell cell;
            // Columns run from x = 0 and rows upwards from z = -200. Row 99 spans -2 to 0 and
            // column 99 spans 990 to 1000, which is where ZMax and EndX below come from.
            const double xa = 10.0 * c, xb = xa + 10.0, za = -200.0 + 2.0 * r, zb = za + 2.0;
            // The corners go round the cell in order, so they form a quadrilateral and not a
            // crossed bow-tie. They share one y, which makes the section a vertical plane.
            cell.Corners = {Pseudo3DPoint{xa, y, za}, Pseudo3DPoint{xb, y, za}, Pseudo3DPoint{xb, y, zb},
                            Pseudo3DPoint{xa, y, zb}};
            // Values stay between 2 and 18 (10 ± 5 ± 3), and the index shifts the phase so that
            // neighbouring sections differ.
            cell.Value = 10.0 + 5.0 * std::sin(0.05 * c + 0.01 * index) + 3.0 * std::cos(0.07 * r);
            s->Cells.push_back(cell);
        }
    SectionLabel label;
    label.Y = y;
    label.Text = QStringLiteral("L%1").arg(index);
    s->Labels.push_back(label);
    s->StartX = 0.0;
    s->StartY = y;
    s->EndX = 10.0 * kPreviewCells;
    s->EndY = y;
    s->ZMin = -200.0;
    s->ZMax = 0.0;
    return s;
}

} // namespace

double PreviewFrameMs(const QString& folder)
{
    // A default format reaches only contexts created later, so this comes before the chart.
    // Display lists need the compatibility profile, as the core profile has none.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(c): no OpenGL on this display\n");
        return -1.0;
    }
    const QString table = folder + QStringLiteral("/preview.tbl");
    {
        // The inner block closes the file, and so flushes it, before the colour classes read it by
        // name.
        QFile f(table);
        if (!f.open(QIODevice::WriteOnly))
            return -1.0;
        f.write("Red Green Blue\n");
        // Twenty rows, from "0 255 0" to "228 27 114".
        for (int i = 0; i < 20; ++i)
            f.write(QStringLiteral("%1 %2 %3\n").arg(12 * i).arg(255 - 12 * i).arg(6 * i).toLatin1());
    }
    std::vector<std::unique_ptr<zr::pseudo3d::Pseudo3DBase>> sections;
    for (int i = 0; i < kPreviewSections; ++i)
        sections.push_back(PreviewGridSection(i));
    if (!zr::pseudo3d::BuildPseudo3DColorClasses(sections, zr::pseudo3d::kPseudo3DCommonBar,
                                                 zr::pseudo3d::kPseudo3DLinear, table)) {
        std::fprintf(stderr, "(c): the colour classes could not be made\n");
        return -1.0;
    }
    zr::pseudo3d::CChartPseudo3D chart;
    chart.resize(1200, 800);
    chart.Inclination = 30.0;
    chart.Declination = 30.0;
    chart.SetSections(sections);
    chart.show();
    QApplication::processEvents();
    if (!chart.HasGl() || chart.GrabFrame().isNull()) {
        std::fprintf(stderr, "(c): the preview drew no frame\n");
        return -1.0;
    }
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        // The declination goes from 31 to 37 degrees over the seven frames, so each one shows a
        // new view.
        chart.Declination += 1.0;
        QElapsedTimer timer;
        timer.start();
        const bool drawn = chart.DrawFrameNow();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!drawn)
            return -1.0;
    }
    std::sort(times.begin(), times.end());
    // With seven sorted times this is index 3, the middle one, so a single slow frame does not
    // move the figure.
    const double median = times[times.size() / 2];
    std::printf("(c) preview frame of %d sections of %d x %d cells at 1200 x 800: %.1f ms (median of %zu)\n",
                kPreviewSections, kPreviewCells, kPreviewCells, median, times.size());
    return median;
}

} // namespace pseudo3dbench
