#pragma once
// The parts of the pseudo-3-D benchmark (pseudo3d_bench.cpp). Parts (b) and
// (c) live in pseudo3d_bench_create.cpp and pseudo3d_bench_preview.cpp; the
// stand-ins in pseudo3d_bench_parts_stub.cpp answer "not built" until they
// do. Each returns milliseconds, negative when it could not measure (the
// reason on stderr). `folder` is the run's temporary folder.
#include <QString>

namespace pseudo3dbench {

// (b) Create of a map of 50 grid sections of 100 x 100 cells (5 x 10^5
//     polygons) on a section page.
double CreateMs(const QString& folder);
// (c) one preview frame of those sections at 1200 x 800.
double PreviewFrameMs(const QString& folder);

} // namespace pseudo3dbench
