#pragma once
// The parts of the map items benchmark. Each returns its figure, or -1 when
// it could not be measured (it then says why on stderr). They run on the
// map view benchmark's fixture and helpers.
#include "bench/map_view_bench.h"

#include <QString>

namespace itemsbench {

// (a) contour labels (1 mm at 1:50,000) placed on the fixture's contour
// layer, over the same walk with the collision lookup answering "free".
double LabelsVsWalk(const mapbench::MapFixture& map);
// (b) line paths of 500 lines x 20,000 points (no simplification), over
// reading the same X and Y columns through the engine. `folder` is the
// benchmark's scratch folder.
double LinePathVsRead(const QString& folder);
// (c) a posting of 10^6 values (200 lines x 5,000) with one decimal, over
// the same read.
double PostingVsRead(const QString& folder);
// (d) the reference grid of a UTM page, 1 km mesh and 0.1 degree graticule (ms).
double MeshMs();
// (e) the background render of the fixture in a 1600 x 1000 view with the
// labelled contour layer, over the same render unlabelled.
double LabelledVsPlain(const mapbench::MapFixture& map);

} // namespace itemsbench
