#pragma once
// The point-location strip of a section: one symbol per record of a survey
// line, at the record's distance along the section line, either on the top
// edge of the strip or at the record's elevation inside the plot, with an
// optional label from a channel. The layer reads its records itself, from
// the open database its parameters name, at every Rebuild.
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/PointPositionParam.h"

#include <cstdint>

class CArchive;
class ZrDataBase;

namespace zr::section {

class CSectionPointPosition : public CSecBaseGroup {
public:
    // Written as "PointPosition_1.1.0"; the relief channel and the vertical
    // mapping from 1.1.0.
    static constexpr int kArchiveVersion = 10100;
    static constexpr int kVersionRelief = 10100;

    // Type 48, page units, view "Base Map", default parameters; no logarithms,
    // bases 10, no offsets, the line axis along +X through the origin.
    CSectionPointPosition();
    // The base part and frame, then every field below.
    CSectionPointPosition& operator=(const CSectionPointPosition& other);

    // Not 0: distances are replaced by their logarithm to HorzLogBase.
    std::int32_t HorzLog = 0;
    double HorzLogBase = 10.0;
    // Not 0: elevations are replaced by their logarithm to VertLogBase,
    // taken as a depth logarithm (both signs) when VertDepth is not 0.
    std::int32_t VertLog = 0;
    double VertLogBase = 10.0;
    std::int32_t VertDepth = 0;
    // Added to every elevation.
    double ElevationOffset = 0.0;
    // The section line: centroid, direction (radians counter-clockwise from
    // +X) and the offset added to projected distances.
    double CentreX = 0.0;
    double CentreY = 0.0;
    double AxisAngle = 0.0;
    double DistanceOffset = 0.0;
    PointPositionParam PointParam;

    // Base record, then "PointPosition_1.1.0": the frame, the horizontal log,
    // the line, the parameters, from 1.1.0 the relief channel and the
    // vertical mapping (a 1.0.0 record leaves the relief channel at -1 and
    // the vertical mapping as it is). The name is accepted in any case; a
    // newer version is refused (bad schema); the layer changes only once
    // the whole record was read.
    void Serialize(CArchive& ar) override;

    // Makes the markers anew from the database the parameters name, found
    // among the open ones (OpenDatabases.h). False, with the layer left
    // empty, when no database of that path is open, the line or a required
    // channel is missing (X; Y when its index is set; the label channel when
    // labels are on); false also when the user cancels on the progress
    // display, the markers made so far kept.
    bool Rebuild();
    // The same on a database the caller holds.
    bool Rebuild(ZrDataBase& db);

    // The frame as the base scales it, but the vertical scale stays (the
    // strip's markers are placed from the plot's own); symbol and label
    // sizes scale with the vertical factor.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
};

} // namespace zr::section
