#pragma once
// The curve-map layer of a section page: the values of one channel, or of
// the elements of one array channel, of one survey line drawn as curves
// against the stations' position along the line, in a frame of its own.
// Curves, sample markers and the title are plain page-unit features of the
// base group, so the page draws, picks and saves them like any other layer;
// the layer keeps what it was built from (so the properties dialog can build
// it again) and every number needed to place more items beside it, so
// loading never reads the database.
//
// Its companions in the same view ("Legend", "Y Axis", "X Axis", "Point
// Location", "Section Strike") are found or made by name by the builder.
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLineParam.h"

class CArchive;
class ZrDataBase;

namespace zr::section {

struct SectionLineData;

class CSectionLine : public CSecBaseGroup {
public:
    // Written as "SectionLine_1.4.0". Versions from which the record holds
    // its later parts; below kVersionTable the older layout is read.
    static constexpr int kArchiveVersion = 10400;
    static constexpr int kVersionOldColors = 10100;    // older layout: colours and names
    static constexpr int kVersionOldMapping = 10101;   // older layout: horizontal interval and flags
    static constexpr int kVersionTable = 10200;        // the current layout
    static constexpr int kVersionReserved = 10201;     // reserved pair
    static constexpr int kVersionGridWidth = 10202;    // mesh width; the retired int goes
    static constexpr int kVersionSmooth = 10203;
    static constexpr int kVersionInvert = 10204;
    static constexpr int kVersionYChannel = 10205;     // Y channel and constant
    static constexpr int kVersionOrigin = 10206;       // horizontal origin
    static constexpr int kVersionPoints = 10300;       // point locations
    static constexpr int kVersionStations = 10400;     // line geometry
    // More channels, curves or stations than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 33, page units, view "Base Map", FirstBuild 1; texts, lists and
    // LayoutRect empty, point-location parameters at their defaults, log
    // bases 10, the other numbers 0.
    CSectionLine();
    ~CSectionLine() override;
    // Every field and the base part (the page's typed copy uses it).
    CSectionLine& operator=(const CSectionLine& other);

    // ---- what the layer is built from ----
    int FirstBuild = 1;                     // 1: the build may size the plot and the frame; not stored
    QString DatabasePath;
    zr::model::D2DBox LayoutRect;           // the curve map's whole area on the page (ymin top)
    std::vector<std::int32_t> ArrayChannels;  // plotted element channels in array mode, in order
    SectionLineParam Param;
    std::int32_t ShowPointPosition = 0;     // 1: a point-location strip above the plot
    PointPositionParam PointParam;
    // ---- what a build gives (the mapping block is the base's Frame) ----
    std::vector<bool> CurveFlags;           // per curve feature: true for a data curve
    std::vector<std::int32_t> CurveColors;  // COLORREF per curve, in curve order
    std::vector<QString> CurveNames;        // channel name per curve
    SectionLineGeometry Geometry;           // kept stations in line order, centroid, angle, offset

    // ---- archive ----
    // The base group's record, then "SectionLine_1.4.0" and the fields.
    // Reads every version back to 1.0.0 (below 1.2.0 through
    // LoadOldVersion), each part from the version that added it; a field an
    // older record lacks keeps its value. Lists are counted with ReadCount.
    // A tag of another name (any case) or a newer version throws
    // CArchiveException(badSchema); a damaged record throws and leaves the
    // layer as it was. FirstBuild is never stored and keeps its value.
    void Serialize(CArchive& ar) override;
    // The layout of records before 1.2.0 (`version` as read from the tag),
    // after the tag: its defaults first, then its fields. Throws as
    // Serialize does, leaving the layer as it was.
    void LoadOldVersion(CArchive& ar, int version);

    // ---- frame operations ----
    // LayoutRect moves and scales with the frame; the curve width, marker
    // size and mesh width scale by sy.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
    void OffsetFrame(double dx, double dy) override;
    QString SectionDatabasePath() const override { return DatabasePath; }
    int SectionLineIndex() const override { return Param.Line; }
    int SectionHorizontalChannel() const override { return Param.XChannel; }
    void WorldToPage(double x, double y, double v, double& px, double& py) const;
    void PageToWorld(double px, double py, double& x, double& y, double& v) const;

    // ---- builders ----
    // Reads the line (CollectSectionLine) and lays the curve map out
    // (PlaceSectionLine) on the calling thread. False only when the database
    // has no line at Param.Line (the layer is then left without features).
    // A first build (FirstBuild 1) of a decade axis moves LayoutRect's right
    // (bottom) edge so that the plot spans whole decades of the mesh length
    // and a rebuild finds the same plot; FirstBuild itself never changes.
    // The companions are found or made in the layer's view when it is on a
    // section page (owner, view name and id set).
    bool CreateFromDatabase(ZrDataBase* db);
    // The page half: turns what the worker half read into the plot, curves,
    // markers, title and companions. `database` (optional) is the one the
    // line was read from; the point-location strip reads it when its
    // parameters name it. False when the collection found no line.
    bool PlaceSectionLine(const SectionLineData& data, ZrDataBase* database = nullptr);

protected:
    // A new horizontal range moves the data curves (those flagged in
    // CurveFlags) and the sample markers; the title stays.
    void RemapFeaturesX(const HorizontalRemap& remap) override;
};

} // namespace zr::section
