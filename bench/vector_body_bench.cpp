// Vector body benchmark, on one body of 50 sections × 2,000 vertices:
//   (a) building the body layer with interpolation (walls and caps), in ms;
//   (b) the caps alone: ear clipping of the 50 projected outlines over a
//       constrained Delaunay triangulation of the same polygons (the floor);
//   (c) reading the layer's archive back, in MB/s.
// `--small` uses a tenth of the vertices; parts named on the command line
// ("a", "b", "c") run alone. The last line printed is
//   create_bodies_ms=B caps_vs_cgal=T archive_read_mb_s=A
// ("unmeasured" for a part that failed or was not run; stderr says why).
#include "bench/bench_summary.h"
#include "bench/vector_body_bench.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VbClock = std::chrono::steady_clock;
using VbKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VbCdt = CGAL::Constrained_Delaunay_triangulation_2<VbKernel>;

double VbMsSince(VbClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(VbClock::now() - start).count();
}

bool VbPartWanted(int argc, char** argv, char part)
{
    bool anyPart = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() == 1 && arg[0] >= 'a' && arg[0] <= 'c') {
            anyPart = true;
            if (arg[0] == part)
                return true;
        }
    }
    return !anyPart;
}

// (b): the best of a few runs of each, ours over the floor's.
double CapsVsCgal(const vectorbench::SectionList& body)
{
    using namespace zr::scene3d;
    const CVectorBodyAlg alg;
    std::vector<std::vector<VectorPoint2D>> outlines;
    for (const auto& section : body) {
        std::vector<VectorPoint2D> projected;
        if (alg.ProjectToDominantPlane(section, projected) == 0) {
            std::fprintf(stderr, "(b): an outline has no dominant plane\n");
            return -1.0;
        }
        outlines.push_back(std::move(projected));
    }
    double oursBest = 1e300, floorBest = 1e300;
    size_t oursTriangles = 0, floorFaces = 0;
    for (int run = 0; run < 5; ++run) {
        std::vector<std::int32_t> triples;
        auto start = VbClock::now();
        size_t triangles = 0;
        for (const auto& outline : outlines) {
            triples.clear();
            if (!alg.Triangulate(outline, triples)) {
                std::fprintf(stderr, "(b): the ear clipping gave up on an outline\n");
                return -1.0;
            }
            triangles += triples.size() / 3;
        }
        oursBest = std::min(oursBest, VbMsSince(start));
        oursTriangles = triangles;

        start = VbClock::now();
        size_t faces = 0;
        std::vector<VbKernel::Point_2> points;
        for (const auto& outline : outlines) {
            points.clear();
            for (const VectorPoint2D& p : outline)
                points.emplace_back(p.x, p.y);
            VbCdt cdt;
            cdt.insert_constraint(points.begin(), points.end(), true);
            faces += cdt.number_of_faces();
        }
        floorBest = std::min(floorBest, VbMsSince(start));
        floorFaces = faces;
    }
    std::fprintf(stderr, "(b): ear clipping %.1f ms (%zu triangles), constrained Delaunay %.1f ms (%zu faces)\n",
                 oursBest, oursTriangles, floorBest, floorFaces);
    return floorBest > 0 ? oursBest / floorBest : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool small = false;
    for (int i = 1; i < argc; ++i)
        small = small || std::strcmp(argv[i], "--small") == 0;
    const vectorbench::SectionList body = vectorbench::MakeStarBody(50, small ? 200 : 2000, 20261218u);

    const auto wanted = [&](char part) { return VbPartWanted(argc, argv, part); };
    const double create = wanted('a') ? vectorbench::CreateBodiesMs(body) : -1.0;
    const double caps = wanted('b') ? CapsVsCgal(body) : -1.0;
    const double archive = wanted('c') ? vectorbench::ArchiveReadMbPerS(body) : -1.0;
    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("create_bodies_ms", create, 1, why('a'))
        .Add("caps_vs_cgal", caps, 2, why('b'))
        .Add("archive_read_mb_s", archive, 0, why('c'))
        .Print();
    return 0;
}
