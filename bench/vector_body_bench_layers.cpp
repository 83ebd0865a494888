// Parts (a) and (c) of the vector body benchmark: building the body layer
// with interpolation, and reading its archive back against a memcpy of the
// doubles it holds. Each figure is the best of three runs.
#include "bench/vector_body_bench.h"

#include "platform/archive/CArchive.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/VectorRecords.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace vectorbench {

namespace {

using VbLayerClock = std::chrono::steady_clock;

double VbLayerMsSince(VbLayerClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(VbLayerClock::now() - start).count();
}

std::unique_ptr<zr::scene3d::C3DVectorBody> VbLayerOf(const SectionList& body)
{
    // Every call builds a new layer with its own copy of the vertices, so each timed CreateBodies
    // starts from the same unbuilt state and the shared body stays unchanged.
    auto layer = std::make_unique<zr::scene3d::C3DVectorBody>();
    layer->SetName(QStringLiteral("Vector Body_bench"));
    layer->Interpolate = 1;
    layer->Smoothing = 1;
    zr::scene3d::VectorBody b;
    b.Name = QStringLiteral("Star");
    b.Color = 0x2060E0;
    for (size_t k = 0; k < body.size(); ++k) {
        zr::scene3d::VectorBodySection s;
        s.SectionId = QStringLiteral("S%1").arg(k + 1);
        s.SectionMap = QStringLiteral("Bench");
        s.Source = QStringLiteral("Section_%1").arg(k + 1);
        s.Vertices = body[k];
        b.Sections.push_back(std::move(s));
    }
    layer->Bodies.push_back(std::move(b));
    return layer;
}

// The doubles a layer holds (what its archive is mostly made of).
size_t VbLayerDoubles(const zr::scene3d::C3DVectorBody& layer)
{
    size_t n = 0;
    for (const auto& body : layer.Bodies)
        for (const auto& s : body.Sections)
            n += s.Vertices.size() * 3;
    // A vertex counts as 3 doubles, a triangle as 12 and a quad as 24. These weights must follow
    // the records, or the memcpy peer copies the wrong amount. The sections alone of a 50 x 2,000
    // body give 300,000 doubles, or 2.4 MB.
    n += layer.Triangles.size() * 12 + layer.Quads.size() * 24;
    for (const auto& o : layer.Outlines)
        n += o.Vertices.size() * 3;
    return n;
}

} // namespace

double CreateBodiesMs(const SectionList& body)
{
    double best = 1e300;
    size_t quads = 0, triangles = 0;
    for (int run = 0; run < 3; ++run) {
        // Built before the clock starts and destroyed after it is read, so only CreateBodies is
        // timed.
        auto layer = VbLayerOf(body);
        const auto start = VbLayerClock::now();
        layer->CreateBodies();
        best = std::min(best, VbLayerMsSince(start));
        quads = layer->Quads.size();
        triangles = layer->Triangles.size();
    }
    // Walls and caps must both be present; a time for a half-built body would look better than it
    // should.
    if (quads == 0 || triangles == 0) {
        std::fprintf(stderr, "(a): the body was built without walls or caps\n");
        return -1.0;
    }
    std::fprintf(stderr, "(a): %zu quads, %zu cap triangles, best %.1f ms\n", quads, triangles, best);
    return best;
}

double ArchiveReadMbPerS(const SectionList& body)
{
    auto layer = VbLayerOf(body);
    layer->CreateBodies();
    QByteArray bytes;
    {
        // The archive is destroyed before the buffer it writes to, and both are gone before the
        // size of bytes is taken, so nothing is left pending in them.
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        CArchive ar(&out, CArchive::store);
        layer->Serialize(ar);
    }
    const double mb = double(bytes.size()) / 1e6;
    double readBest = 1e300;
    try {
        for (int run = 0; run < 3; ++run) {
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            // Declared outside the timed block so that freeing the loaded layer does not count,
            // while closing the archive does.
            zr::scene3d::C3DVectorBody read;
            const auto start = VbLayerClock::now();
            {
                CArchive ar(&in, CArchive::load);
                if (!read.Serialize(ar)) {
                    std::fprintf(stderr, "(c): the layer's own archive was refused\n");
                    return -1.0;
                }
            }
            readBest = std::min(readBest, VbLayerMsSince(start));
            // A cheap check of the result: the number of quads is compared, not their contents.
            if (read.Quads.size() != layer->Quads.size()) {
                std::fprintf(stderr, "(c): the archive read back differs\n");
                return -1.0;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "(c): reading failed: %s\n", e.what());
        return -1.0;
    }
    // The peer: copying the layer's doubles into fresh memory.
    const size_t doubles = VbLayerDoubles(*layer);
    // Filling the source with 1.0 touches its memory before the clock starts and gives a value to
    // check after the copy.
    std::vector<double> source(doubles, 1.0);
    double copyBest = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = VbLayerClock::now();
        // Plain new leaves the doubles uninitialised, so the first touch of the fresh memory falls
        // into the copy; make_unique would zero the array first.
        std::unique_ptr<double[]> target(new double[doubles]);
        std::memcpy(target.get(), source.data(), doubles * sizeof(double));
        copyBest = std::min(copyBest, VbLayerMsSince(start));
        // Reading an element back uses the copy, so it cannot be dropped as dead work. It needs at
        // least one double in the layer.
        if (target[doubles / 2] != 1.0)
            return -1.0;
    }
    const double copyMb = double(doubles * sizeof(double)) / 1e6;
    std::fprintf(stderr, "(c): archive %.1f MB read in %.1f ms (%.0f MB/s); memcpy of its %.1f MB of doubles %.1f ms "
                         "(%.0f MB/s)\n",
                 mb, readBest, mb / (readBest / 1e3), copyMb, copyBest, copyMb / (copyBest / 1e3));
    // Milliseconds become seconds first: 50 MB in 100 ms is 50 / 0.1 = 500 MB/s. The memcpy rate
    // is only printed.
    return mb / (readBest / 1e3);
}

} // namespace vectorbench
