// Part (b) of the pseudo-3-D benchmark: Create of a map of 50 grid sections
// of 100 x 100 cells (5 x 10^5 polygons) on a section page, from sections
// whose geometry is built: colour classes, cell colours, the features made
// off the page and put on it with their undo record.
#include "bench/pseudo3d_bench.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace pseudo3dbench {

namespace {

constexpr int kCreateSections = 50;
constexpr int kCreateColumns = 100;
constexpr int kCreateRows = 100;

// A built grid section along x in the plane y = y0: cells 10 m wide and
// 2 m high down to 200 m, values of a smooth field.
std::unique_ptr<zr::pseudo3d::Pseudo3DBase> BenchGridSection(int index)
{
    using namespace zr::pseudo3d;
    auto s = std::make_unique<Pseudo3D_Griding>();
    s->Built = 1;
    s->Lines = {index};
    const double y0 = index * 100.0;
    s->Cells.reserve(std::size_t(kCreateColumns) * kCreateRows);
    for (int c = 0; c < kCreateColumns; ++c) {
        for (int r = 0; r < kCreateRows; ++r) {
            SectionCell cell;
            const double xa = c * 10.0, xb = xa + 10.0, za = -200.0 + r * 2.0, zb = za + 2.0;
            cell.Corners = {Pseudo3DPoint{xa, y0, za}, Pseudo3DPoint{xb, y0, za}, Pseudo3DPoint{xb, y0, zb},
                            Pseudo3DPoint{xa, y0, zb}};
            cell.Value = 100.0 + 80.0 * std::sin(c * 0.07 + index * 0.3) * std::cos(r * 0.05);
            s->Cells.push_back(cell);
        }
    }
    SectionLabel label;
    label.Y = y0;
    label.Text = QStringLiteral("L%1").arg(index + 1);
    s->Labels.push_back(label);
    s->StartX = 0.0;
    s->StartY = y0;
    s->EndX = kCreateColumns * 10.0;
    s->EndY = y0;
    s->ZMin = -200.0;
    s->ZMax = 0.0;
    return s;
}

bool WriteBenchTemplate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("Red Green Blue\n");
    for (int i = 0; i < 32; ++i)
        f.write(QStringLiteral("%1 %2 %3\n").arg(i * 8).arg(128).arg(255 - i * 8).toLatin1());
    return true;
}

} // namespace

double CreateMs(const QString& folder)
{
    using namespace zr::pseudo3d;
    const QString tbl = folder + QStringLiteral("/create.tbl");
    if (!WriteBenchTemplate(tbl)) {
        std::fprintf(stderr, "(b) cannot write %s\n", qPrintable(tbl));
        return -1.0;
    }
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    for (int i = 0; i < kCreateSections; ++i)
        sections.push_back(BenchGridSection(i));

    zr::model::ZrSecBasemap page;
    page.SetPageRect(zr::model::D2DBox(1.0, 28.7, 1.0, 20.0));
    Pseudo3DMapSettings settings;
    settings.templatePath = tbl;
    settings.zScale = 5.0;

    QElapsedTimer clock;
    clock.start();
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!r.Ok()) {
        std::fprintf(stderr, "(b) create: %s\n", qPrintable(r.message));
        return -1.0;
    }
    long long polygons = 0;
    for (zr::model::CBaseGroup* g : page.GroupsInDrawOrder())
        polygons += g->GetPolygonCount();
    std::printf("(b) create: %d sections, %lld polygons, %.1f ms\n", kCreateSections, polygons, ms);
    return ms;
}

} // namespace pseudo3dbench
