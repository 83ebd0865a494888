#pragma once
// The reference grid of a plan map ("Meshline"): a plane mesh of vertical
// and horizontal lines at a fixed spacing in map coordinates, a graticule of
// meridians and parallels drawn through the page's projection, the frame
// they end at, and their labels. Its settings travel as one MeshLineParam
// block; the built features are stored with the map.
#include "map/items/MapItemGeometry.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::items {

// The settings of a reference grid. Styles (plane and graticule alike):
// 0 none, 1 cross symbols, 2 solid, 3 dashes, 4 short lines inside the
// border, 5 dotted, 6 underline.
struct MeshLineParam {
    std::int32_t PlaneStyle = 2;
    double PlaneStyleSize = 1.0;   // tick and cross-arm length, page cm
    double PlaneLabelSize = 2.8;   // mm
    double PlaneSpacing = -1.0;    // map units; not above 0: not chosen, no mesh
    double PlaneLabelOffset = 0.0;
    double PlaneWeight = 100.0;    // micrometres
    std::int32_t PlaneColor = 0;
    std::int32_t YLabelPosition = 0;  // 0 vertical outside, 1 vertical inside, 2 horizontal
    std::int32_t AzimuthLabeling = 0; // 0 none, 1 +X north, 2 south, 3 west, 4 east
    std::int32_t LonLatStyle = 2;
    double LonLatStyleSize = 1.0;
    double LonLatLabelSize = 2.8;
    double LonSpacing = -1.0;      // degrees; not above 0: no meridians
    double LatSpacing = -1.0;      // degrees; not above 0: no parallels
    double LonLatLabelOffset = 0.0;
    double LonLatWeight = 100.0;
    std::int32_t LonLatColor = 255;
    std::int32_t VertexLabeling = 0;  // 0 none, 1 lon/lat, 2 x/y, 3 both
    std::int32_t CrossLabeling = 0;   // 1: label line ends on every side
    std::int32_t LonLatLabelType = 0; // 0 degrees, minutes, seconds; 1 decimal degrees
    std::int32_t Decimals = 3;        // of graticule labels; outside 0..7 taken as 3

    bool operator==(const MeshLineParam&) const = default;
};

class CRefGridLine : public zr::model::CBaseGroup, public zr::model::ZrSurroundItem {
public:
    // Written as "RefGridLine_1.1.2"; 1.1.0 brought the present layout,
    // 1.1.1 the vertex labeling, 1.1.2 the cross labeling; 1.0.1 added the
    // label sizes to the old layout.
    static constexpr int kArchiveVersion = 10102;
    static constexpr int kVersionLayout11 = 10100;
    static constexpr int kVersionVertexLabels = 10101;
    static constexpr int kVersionCrossLabels = 10102;
    static constexpr int kVersionLabelSizes = 10001;
    // More lines than this in one direction is taken for a spacing typed
    // wrongly: the build is refused.
    static constexpr int kMaxLinesPerDirection = 2000;

    // Type 18, data coordinates, view "Data", editable, not movable, the
    // default settings, an empty frame rectangle.
    CRefGridLine();
    ~CRefGridLine() override;
    // The base part, the settings and the frame rectangle.
    CRefGridLine& operator=(const CRefGridLine& other);

    MeshLineParam Param;

    // The frame of the last build: map coordinates, or the longitude and
    // latitude range when the frame follows meridians and parallels.
    const D2DBox& GetFrameRect() const { return m_frame; }

    // Base record, then the tag and the settings. Storing always writes
    // 1.1.2; loading reads every 1.x layout, the fields a layout lacks at
    // their defaults. A wrong name, a newer version or a cut record throws
    // CArchiveException and leaves the settings as they were.
    void Serialize(CArchive& ar) override;

    // Rebuilds every feature from the settings and the owner page: the
    // frame, the plane mesh, the graticule and the corner labels. False,
    // and nothing built, without an owner page. A spacing that would give
    // more than kMaxLinesPerDirection lines in one direction refuses the
    // build before anything is cleared (false; GetBuildMessage says why).
    bool BuildMeshLines();
    QString GetBuildMessage() const { return m_message; }
    void Build(zr::model::ZrBasemap& page) override;

    // The two ticks of a mesh line in style 4, pointing into the frame:
    // plane tick length times the page's Y (vertical) or X scale long.
    void AddBorderTicks(const D2DPoint& first, const D2DPoint& second, bool vertical);
    // The corner labels of the frame (edges as BuildFrameOutline gives them).
    void LabelFrameCorners(const std::vector<D2DPoint>& left, const std::vector<D2DPoint>& bottom,
                           const std::vector<D2DPoint>& right, const std::vector<D2DPoint>& top);

protected:
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    struct Plan;
    bool PlanBuild(zr::model::ZrBase& page, Plan& plan);
    void BuildPlaneMesh(const Plan& plan);
    void BuildGraticule(const Plan& plan);
    void AddCrossSymbols(const std::vector<double>& xs, double y);
    void AddLabel(const QString& text, const D2DPoint& at, double size, int anchor, int angleTenths);
    void AddLine(const std::vector<D2DPoint>& points, int lineType, double width, std::int32_t color);

    D2DBox m_frame;
    bool m_frameIsLonLat = false;
    QString m_message;
};

} // namespace zr::items
