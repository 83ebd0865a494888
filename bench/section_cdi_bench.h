#pragma once
// The parts of the resistivity-depth section benchmark. Each returns its
// figure (our time over the peer's or the floor's), or -1 when it could not
// be measured (it then says why on stderr). `folder` is the benchmark's
// scratch folder.
#include <QString>

namespace sectioncdibench {

// (a) building a resistivity-depth section of one line of 20,000 soundings x
// 40 levels (800,000 cells) from the database, over reading the X, Y, 40
// depth and 40 value columns with the engine's bulk read.
double CdiBuildVsRead(const QString& folder);
// (b) drawing that section whole into a 1600 x 1000 image as a render job
// does, over QPainter::fillRect of the same cells' device rectangles.
double CdiDrawVsFloor(const QString& folder);
// (c) labelled section contours of 50 levels on a 2,000 x 200 section grid,
// over gdal_contour -fl on the same grid as a GeoTIFF into a shapefile.
double SectionContourVsGdal(const QString& folder);
// (d) placing the labels of (c), over the same walk with the collision
// lookup answering "free".
double LabelsVsWalk(const QString& folder);

} // namespace sectioncdibench
