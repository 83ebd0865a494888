/*
 * Makes synthetic outlines on six parallel sections, saves them as a polygon file and a polyline
 * file, then reads both back and turns them into two 3-D layers. AddSampleVectorBodies drives the
 * work: SampleLens shapes the bodies, SampleOutlineItem labels each outline with its section, and
 * WriteSampleOutlines saves one kind of outline per file. Horizontal positions start from
 * fractions of the terrain's extent and depths are measured down from its minZ, so the bodies
 * follow whatever terrain is passed in. The scene is touched last, after both layers are built.
 */
#include "tools/ZrSampleVectorBodies.h"

#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/vector/SectionVectorReaders.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QStringList>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace zr {

namespace {

using section::SectionExportItem;
using section::SectionOutlineKind;
using section::SectionOutlineVertex;

constexpr int kSampleVectorSections = 6;
constexpr double kSampleVectorPi = 3.141592653589793;

// An ellipse of `n` vertices in the vertical plane y = y around (cx, cz),
// with a little lobe so that the caps are not plain ellipses.
std::vector<SectionOutlineVertex> SampleLens(double cx, double y, double cz, double rx, double rz, int n)
{
    // The sin(3a) term gives three lobes: with n = 24, vertex 2 lies at 30 degrees, where r =
    // 1.12, the largest bulge. The loop stops before i = n, so the first vertex is not repeated at
    // the end.
    std::vector<SectionOutlineVertex> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kSampleVectorPi * i / n;
        const double r = 1.0 + 0.12 * std::sin(3.0 * a);
        v.push_back({cx + rx * r * std::cos(a), y, cz + rz * r * std::sin(a)});
    }
    return v;
}

SectionExportItem SampleOutlineItem(const QString& name, const QString& group, int colour, int section,
                                    std::vector<SectionOutlineVertex> vertices)
{
    SectionExportItem item;
    item.ParentViewName = QStringLiteral("SampleSections");
    item.ViewName = QStringLiteral("Section_%1").arg(section + 1);
    item.Name = name;
    item.GroupName = group;
    item.Colour = colour;
    item.Vertices = std::move(vertices);
    return item;
}

bool WriteSampleOutlines(const QString& path, SectionOutlineKind kind, const std::vector<SectionExportItem>& items,
                         QString& error)
{
    section::SectionOutlineWriteReport report;
    if (!section::WriteSectionOutlineFile(path, kind, items, report)) {
        error = report.Error;
        return false;
    }
    return true;
}

} // namespace

bool AddSampleVectorBodies(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                           QString& error)
{
    const scene3d::D3DBox& box = terrain.Extent;
    const double width = box.maxX - box.minX, height = box.maxY - box.minY;
    // The lowest elevation of the extent is the reference, so even the fault's top, 10 m under it,
    // stays below the relief everywhere.
    const double ground = box.minZ;
    // Six sections across the middle of the survey, north to south.
    std::vector<SectionExportItem> polygons, polylines;
    for (int k = 0; k < kSampleVectorSections; ++k) {
        const double y = box.minY + height * (0.2 + 0.12 * k);
        // Runs from 0 on the first section to 1 on the last, which needs at least two sections.
        // The sine of pi times t is 0 at both ends, so the ore body's half height is 70 m there
        // and about 103 m at k = 2, where t = 0.4.
        const double t = double(k) / (kSampleVectorSections - 1);
        // The main ore body swells in the middle sections and plunges east.
        polygons.push_back(SampleOutlineItem(
            QStringLiteral("OB%1").arg(k + 1), QStringLiteral("Ore Body"), 0x2060E0, k,
            SampleLens(box.minX + width * (0.72 + 0.04 * t), y, ground - 180.0 - 30.0 * t,
                       width * (0.025 + 0.015 * std::sin(kSampleVectorPi * t)), 70.0 + 35.0 * std::sin(kSampleVectorPi * t),
                       24)));
        // A thinner vein beside it.
        polygons.push_back(SampleOutlineItem(QStringLiteral("V%1").arg(k + 1), QStringLiteral("Vein"), 0x30B030, k,
                                             SampleLens(box.minX + width * (0.84 - 0.02 * t), y,
                                                        ground - 110.0 + 15.0 * t, width * 0.012, 45.0, 16)));
        // The fault: a line dipping west from near the surface, shifting
        // east from section to section.
        std::vector<SectionOutlineVertex> trace;
        for (int i = 0; i <= 8; ++i) {
            const double depth = 30.0 * i;
            trace.push_back({box.minX + width * (0.79 + 0.02 * t) - 0.6 * depth, y, ground - 10.0 - depth});
        }
        polylines.push_back(SampleOutlineItem(QStringLiteral("F%1").arg(k + 1), QStringLiteral("Fault"), 0x0000C0, k,
                                              std::move(trace)));
    }
    const QString bodiesPath = folder + QStringLiteral("SampleBodies.sply");
    const QString faultPath = folder + QStringLiteral("SampleFault.sline");
    // The fault file is not attempted when the bodies file fails, and error then holds the
    // writer's message.
    if (!WriteSampleOutlines(bodiesPath, SectionOutlineKind::Polygon, polygons, error)
        || !WriteSampleOutlines(faultPath, SectionOutlineKind::Polyline, polylines, error))
        return false;

    // Read back as the dialogs read them, then joined.
    auto bodies = std::make_unique<scene3d::C3DVectorBody>();
    // The last argument is true for the polygon file and false for the polyline file. Any message
    // from either read counts as failure, even if some outlines were read.
    QStringList messages = scene3d::ReadSectionFileBatch(bodies->Bodies, {bodiesPath}, true);
    auto fault = std::make_unique<scene3d::C3DVectorPlane>();
    messages += scene3d::ReadSectionFileBatch(fault->Bodies, {faultPath}, false);
    if (!messages.isEmpty()) {
        error = messages.join(QLatin1Char('\n'));
        return false;
    }
    bodies->SetName(QStringLiteral("Vector Body_SampleBodies"));
    bodies->Interpolate = 1;
    bodies->Smoothing = 1;
    // Base and scale are copied from the terrain so that both layers share its vertical placement;
    // a change to one layer alone would shift it against the relief.
    bodies->zBase = terrain.zBase;
    bodies->zScale = terrain.zScale;
    bodies->CreateBodies();
    fault->SetName(QStringLiteral("Vector Surface_SampleFault"));
    fault->Interpolate = 1;
    fault->Smoothing = 1;
    fault->zBase = terrain.zBase;
    fault->zScale = terrain.zScale;
    fault->CreateSurfaces();
    // Ownership passes to the scene here, so neither pointer may be used afterwards. Every failure
    // has returned by now, which keeps a half-made pair out of the scene.
    scene.AddLayer(std::move(bodies));
    scene.AddLayer(std::move(fault));
    return true;
}

} // namespace zr
