#pragma once
// The parts of the data plots and output benchmark. Each returns its figure,
// or -1 when it could not be measured (it then says why on stderr). They run
// on the map view benchmark's fixture and helpers.
#include "bench/map_view_bench.h"

#include <QString>

namespace plotsbench {

// (a) a stacked profile plot built from a database of 500 lines x 20,000
// samples written into `folder`, over reading its X, Y and profile columns
// through the engine. Also (b): the background render of that plot whole,
// 16 colour classes, in a 1600 x 1000 view, in ms (into `drawMs`).
double ProfileBuildVsRead(const QString& folder, double& drawMs);
// (c) the fixture's contour layer drawn with a 1,000-vertex mask, over the
// same layer without it.
double MaskedVsPlain(const mapbench::MapFixture& map);
// (d) Layer Data Conversion of a 10^6-vertex layer from UTM to longitude and
// latitude, over cs2cs on the same points.
double ConvertVsCs2cs(const QString& folder);
// (e) the fixture page exported as PDF at 600 dpi, over its grid image and
// contour polylines drawn with plain QPainter calls from prepared arrays onto
// a QPdfWriter of the same size and resolution.
double PdfVsQPainter(const mapbench::MapFixture& map);
// (f) the fixture page exported as PNG at 300 dpi, in ms.
double Png300Ms(const mapbench::MapFixture& map);

} // namespace plotsbench
