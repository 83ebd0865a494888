#pragma once
// The parts of the vector body benchmark (vector_body_bench.cpp) and the body
// they share: 50 parallel vertical sections of 2,000 vertices each, star-
// shaped outlines with random radial noise so that no two directions are
// equal. Part (b) lives in vector_body_bench.cpp; parts (a) and (c) live in
// vector_body_bench_layers.cpp, and the stand-ins in
// vector_body_bench_parts_stub.cpp answer "not built" until they do.
#include "scene3d/core/Scene3DTypes.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <random>
#include <vector>

namespace vectorbench {

using SectionList = std::vector<std::vector<zr::scene3d::D3Point>>;

// Section k lies in the plane y = y0 + 25 k; its outline is star-shaped
// around a centre that drifts with k, counter-clockwise in (x, z) for even k
// and clockwise for odd k, so both traversal orders are exercised.
inline SectionList MakeStarBody(int sections, int vertices, std::uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double pi = 3.141592653589793;
    SectionList body(static_cast<size_t>(sections));
    for (int k = 0; k < sections; ++k) {
        const double cx = 512345.0 + 40.0 * std::sin(0.2 * k);
        const double cz = -300.0 + 30.0 * std::cos(0.15 * k);
        const double y = 4123456.0 + 25.0 * k;
        const double radius = 200.0 + 60.0 * std::sin(0.1 * k);
        auto& outline = body[static_cast<size_t>(k)];
        outline.reserve(static_cast<size_t>(vertices));
        for (int i = 0; i < vertices; ++i) {
            const double a = 2.0 * pi * (i + 0.4 * noise(rng)) / vertices;
            const double r = radius * (1.0 + 0.25 * std::sin(5.0 * a) + 0.08 * noise(rng));
            const double x = cx + r * std::cos(a);
            const double z = cz + r * std::sin(a);
            outline.push_back({x, y, z});
        }
        if (k % 2 == 1)
            std::reverse(outline.begin(), outline.end());
    }
    return body;
}

// (a) `C3DVectorBody::CreateBodies` of the body with interpolation (walls
//     and caps), in ms; negative when it could not measure (stderr says why).
double CreateBodiesMs(const SectionList& body);
// (c) reading the layer's archive back, in MB/s of the archive (its memcpy
//     peer printed on stderr); negative when it could not measure.
double ArchiveReadMbPerS(const SectionList& body);

} // namespace vectorbench
