#pragma once
// The section grid layer: a grid computed in the vertical plane of one
// survey line, shown as a coloured image in a plotting rectangle of the
// section page, with its title, a strike symbol and a clip outline that
// hides what lies above the topography. It keeps what it was built from (so
// the properties dialog can build it again), the image's colour legend
// entries, the frame that maps section coordinates onto the page and the
// line geometry that maps them onto survey coordinates. The image, the grid
// and template paths and the clip outline belong to ZrGrid.
//
// Its companions in the same view ("Legend", "Y Axis", "X Axis", "Point
// Location", "Section Strike") are found or made by name by the builders.
#include <QString>

#include <cstdint>
#include <vector>

#include "libs/gridding/GridingParam.h"
#include "map/model/Geometry.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionFrame.h"

class CArchive;
class ZrDataBase;
class QPainter;

namespace zr::model {
class MapDrawContext;
}

namespace zr::section {

struct SectionGridData;

class CSectionGrid : public zr::model::ZrGrid,
                     public zr::model::ZrSectionRangeLayer,
                     public zr::model::ZrLineSectionLayer {
public:
    // Written as "SectionGrid_1.3.0". Versions from which the record holds
    // its later parts.
    static constexpr int kArchiveVersion = 10300;
    static constexpr int kVersionLegend = 10100;        // legend colours and values
    static constexpr int kVersionHorizontalRange = 10101;
    static constexpr int kVersionLog = 10102;           // log settings
    static constexpr int kVersionXAxisSet = 10103;
    static constexpr int kVersionYAxisType = 10104;
    static constexpr int kVersionYChannel = 10105;      // Y channel and constant
    static constexpr int kVersionRadii = 10106;         // radii and the two kept values
    static constexpr int kVersionTitle = 10200;         // name and point locations
    static constexpr int kVersionStations = 10300;      // line geometry
    // More channels or legend entries than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 32, page units, editable, view "Base Map"; strings and lists
    // empty, LayoutRect and PlotRect empty, the other fields 0.
    CSectionGrid();
    ~CSectionGrid() override;
    // Every field, the ZrGrid part (image copied) and the base part.
    CSectionGrid& operator=(const CSectionGrid& other);

    // ---- what the layer was built from ----
    int FirstBuild = 0;             // 1: the next build lays out styles and adjusts LayoutRect; not stored
    QString MapName;                // layer name and title text
    QString DatabasePath;
    QString DepthArrayName;         // the vertical axis title
    QString ColorArrayName;         // stored only
    std::int32_t Line = 0;
    std::int32_t XChannel = 0;
    std::int32_t YChannel = 0;      // -1: YConstant serves
    double YConstant = 0.0;
    std::int32_t Offset = 0;        // topography channel, -1 none
    std::int32_t Rendering = 0;     // 0 linear, 1 histogram equalisation (the image gets 2)
    std::int32_t Methods = 0;       // 0 inverse distance, 1 kriging
    std::int32_t Legend = 0;        // 0 none, 1 vertical
    std::int32_t XLog = 0;
    double XLogBase = 0.0;
    std::int32_t YLog = 0;
    double YLogBase = 0.0;
    std::int32_t XAxisSet = 0;      // 0 from 0, 1 from X, 2 from X (logarithmic axis)
    std::int32_t YAxisType = 0;     // 0 regular array, 1 depth array
    double XCellSize = 0.0;
    double YCellSize = 0.0;
    double MaxVal = 0.0;            // draw range kept for the dialogs; +-3.4e38 none
    double MinVal = 0.0;
    zr::model::D2DBox LayoutRect;   // page area given to the layer (ymin top)
    std::vector<std::int32_t> DepthChannels;
    std::vector<std::int32_t> ColorChannels;  // element i pairs with DepthChannels[i]
    GridingParam GridParam;         // not stored
    double XRad = 0.0;
    double YRad = 0.0;
    // Stored from 1.1.6 where the dialogs keep their power and head size;
    // no build reads them.
    double KeptDouble = 0.0;
    std::int32_t KeptInt = 0;
    std::int32_t ShowPointPosition = 0;
    PointPositionParam PointParam;
    // ---- what a build gives ----
    std::vector<std::int32_t> LegendColors;   // COLORREF per template colour
    std::vector<double> LegendValues;         // lower bound per colour (+ the maximum after a database build)
    SectionFrame Frame;
    SectionLineGeometry Geometry;

    // ---- archive, drawing, extent ----
    // The ZrGrid part, then "SectionGrid_1.3.0" and the fields above. Reads
    // back to 1.1.0, each part from the version that added it; a field an
    // older record lacks keeps its value (the horizontal interval of a record
    // before 1.1.1 is the data range). Lists are counted with ReadCount.
    // A tag of another name (any case) or a newer version throws
    // CArchiveException(badSchema).
    void Serialize(CArchive& ar) override;
    // The image clipped to the outline (three or more vertices), then the
    // features on top, unclipped.
    bool DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha) override;
    // Page units: the features' extent united with the image rectangle.
    zr::model::D2DBox* GetMapExtent() override;

    // ---- frame operations ----
    // PlotRect, LayoutRect and the outline vertices follow the page's scale;
    // ScaleY, HorzFactor and ScaleX scale with it.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny);
    void OffsetFrame(double dx, double dy);
    // Maps [start, end] onto the plot width: only the image rectangle's x
    // moves; features and outline stay. Unusable intervals (end equal to
    // start, not finite, the +-3.4e38 "no range") change nothing.
    void SetHorizontalRange(double end, double start) override;
    double GetHorizontalStart() const override { return Frame.HorzStart; }
    double GetHorizontalEnd() const override { return Frame.HorzEnd; }
    bool PtInFrame(double x, double y) const override;
    zr::model::D2DPoint SectionToPage(double d, double v) const override;
    zr::model::D2DPoint PageToSection(double px, double py) const override;
    // The linked cursor reads the line the grid was built from.
    QString SectionDatabasePath() const override { return DatabasePath; }
    int SectionLineIndex() const override { return Line; }
    int SectionHorizontalChannel() const override { return XChannel; }
    void WorldToPage(double x, double y, double v, double& px, double& py) const;
    void PageToWorld(double px, double py, double& x, double& y, double& v) const;

    // ---- builders ----
    // Places an existing raster or grid file as the image inside the
    // PlotRect already set. False (features cleared; GetBuildMessage says
    // why) when the file is missing or cannot be loaded.
    bool LoadImageFile(const QString& path);
    // Reads the line, grids it into the grid path and lays the section out
    // (PrepareSectionGrid, then PlaceSectionGrid), on the calling thread,
    // stepping the global progress display. False with GetBuildMessage set
    // when anything fails or is cancelled; a cancelled gridding leaves no
    // grid file.
    bool CreateFromDatabase(ZrDataBase* db);
    // The page half: loads the grid file the worker half wrote and lays out
    // frame, title, legend entries, companions, strike symbol and clip
    // outline from data. The layer must be on its page (owner, view name
    // and id set).
    // `database` (optional) is the one the grid was read from; the
    // point-location strip reads it when its parameters name it.
    bool PlaceSectionGrid(const SectionGridData& data, ZrDataBase* database = nullptr);
    // Shows an existing grid file with title, legend and axes.
    bool CreateFromGridFile(const QString& path);
    // Why the last build or load failed, in the current language.
    QString GetBuildMessage() const { return m_buildMessage; }

protected:
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    // Steps 15 and 16 of both builders: the plot rectangle from the layout
    // and the image from the grid file. False with the message set.
    bool LoadGridImage(const QString& path, bool withStrip);
    // The frame from the loaded grid's extent; returns the two tick steps.
    void SetFrameFromImage(double& xStep, double& yStep);
    void FillLegendEntries(bool appendMaximum);

    QString m_buildMessage;
};

} // namespace zr::section
