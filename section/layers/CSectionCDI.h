#pragma once
// The resistivity-depth section layer: one survey line drawn as columns of
// coloured cells, one column per station and one cell per depth level,
// coloured by the value measured there. Depth lines and the title are plain
// page-unit features of the base group. The cells, up to a million, are kept
// as plain arrays (column edges per station, cell tops and bottoms per level
// or per level and station, one colour per cell): the layer draws, moves,
// scales, copies and bounds them itself, and saves them as the borderless
// rectangle polygons they stand for, ahead of any polygon feature, so a file
// holds what it would hold for polygon cells. A file read back keeps such
// polygons as polygon features, drawn and saved as before. A click picks no
// cell (the depth lines and the title stay pickable). The layer keeps what it
// was built from (so the properties dialog can build it again), the value
// classes, and the line geometry that maps section distance to survey
// coordinates.
//
// Its companions in the same view ("Legend", "Y Axis", "X Axis", "Point
// Location", "Section Strike") are found or made by name by the builder.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "map/model/Geometry.h"
#include "platform/memory/UnfilledAllocator.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionFrame.h"

class CArchive;
class QPainter;
class ZrDataBase;

namespace zr::model {
class D2PolygonFeature;
class MapDrawContext;
} // namespace zr::model

namespace zr::section {

struct SectionCdiData;

// A section's value matrix: sized, then written whole by the threads that
// fill its rows (no first pass of one thread writing every page).
using SectionCdiValues = std::vector<double, zr::UnfilledAllocator<double>>;

class CSectionCDI : public CSecBaseGroup {
public:
    // Written as "MapCDI_1.3.0". Versions from which the record holds its
    // later parts.
    static constexpr int kArchiveVersion = 10300;
    static constexpr int kVersionColors = 10100;        // colours and class boundaries
    static constexpr int kVersionMapping = 10101;       // horizontal mapping and flags
    static constexpr int kVersionReserved = 10102;      // reserved ints, vertical log kind, old block
    static constexpr int kVersionYChannel = 10104;      // Y channel and constant
    static constexpr int kVersionOrigin = 10105;        // horizontal origin; last with the old block
    static constexpr int kVersionTitle = 10200;         // title and point locations
    static constexpr int kVersionStations = 10300;      // line geometry
    // More channels, colours or flags than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 24, page units, view "Base Map"; strings and lists empty,
    // LayoutRect empty, point-location parameters at their defaults, no
    // draw-range limit, log parameters 10, the other fields 0.
    CSectionCDI();
    ~CSectionCDI() override;
    // Every field and the base part (the page's typed copy uses it).
    CSectionCDI& operator=(const CSectionCDI& other);
    // The base part with the cells: a source that is no such layer has none.
    zr::model::CBaseGroup* Copy(const zr::model::CBaseGroup* source) override;

    // ---- what the layer is built from ----
    int FirstBuild = 0;              // 1: the build also styles axes and legend; not stored
    QString MapName;                 // title text; empty: the line's full name
    QString DatabasePath;
    std::int32_t Line = 0;
    std::int32_t XChannel = 0;
    std::int32_t YChannel = -1;      // -1: YConstant serves as every station's Y
    double YConstant = 0.0;
    QString DepthArrayName;          // array label of the depth channels
    std::vector<std::int32_t> DepthChannels;
    QString ColorArrayName;          // array label of the value channels
    std::vector<std::int32_t> ColorChannels;  // element i pairs with DepthChannels[i]
    std::int32_t TopoChannel = -1;   // added to every level of a station; -1 none
    std::int32_t ShowDepthLine = 0;  // 1: a curve through each level
    std::int32_t ShowColor = 0;      // 1: reload Colors from TemplatePath at each build
    double MaxVal = 3.4e38;          // cells above are white; 3.4e38 no limit
    double MinVal = -3.4e38;         // cells below are white; -3.4e38 no limit
    zr::model::D2DBox LayoutRect;    // page area of the whole section (ymin top)
    std::int32_t Legend = 0;         // 1: create or refresh "Legend"
    std::int32_t RenderMode = 0;     // cells: 0 centred on the level, 1 from the level to the next
    std::int32_t ColorMode = 0;      // classes: 0 linear, 1 histogram equalisation
    QString TemplatePath;            // the ".tbl" colour template
    std::int32_t XLog = 0;
    std::int32_t YLog = 0;
    double XLogBase = 10.0;
    double YLogBase = 10.0;
    std::int32_t XAxisSet = 0;       // 0: distances start at 0; else offset by the centroid's X
    std::int32_t YAxisType = 0;      // vertical log: 1 the depth-array conversion, 0 the plain one
    std::int32_t ShowPointPosition = 0;
    PointPositionParam PointParam;
    // ---- what a build gives ----
    std::vector<std::int32_t> Colors;  // COLORREF per value class
    std::vector<double> ClassValues;   // class k: [ClassValues[k], ClassValues[k + 1]]
    std::vector<bool> Flags;           // stored only
    SectionLineGeometry Geometry;      // stations by ascending distance, centroid, angle, offset

    // ---- archive ----
    // The base group's record, then "MapCDI_1.3.0" and the fields above.
    // Reads every version back to 1.0.0, each part from the version that
    // added it; a field an older record lacks keeps its value. Lists are
    // counted with ReadCount. A tag of another name (any case) or a newer
    // version throws CArchiveException(badSchema); a damaged record throws
    // and leaves the layer as it was.
    void Serialize(CArchive& ar) override;

    // Not in row bands: the one pass over the cells fills each as the pixels
    // whose centres it covers, which costs less than any split of the work.
    bool CanDrawInBands() const override { return false; }

    // ---- cells ----
    // One cell as the polygon it is saved as: the ring (X0, Y0), (X2, Y0),
    // (X2, Y2), (X0, Y2) in page units, filled with Color, no outline, with
    // the value measured there (4294967295.0 where none).
    struct Cell {
        double X0 = 0.0, Y0 = 0.0, X2 = 0.0, Y2 = 0.0;
        std::int32_t Color = 0;
        double Value = 0.0;
    };
    // The cells of the last build, in the order it made them: level by
    // level, station by station within a level.
    int GetCellCount() const;
    // index in 0 .. GetCellCount() - 1.
    Cell GetCell(int index) const;
    // The cell as a polygon feature, exactly as it is saved.
    std::unique_ptr<zr::model::D2PolygonFeature> MakeCellPolygon(int index) const;
    // Forgets the cells (the features stay).
    void ClearCells();

    // ---- drawing ----
    // The cells first (as the polygon renderer's rectangle path fills them,
    // culled and cancelled alike), then the features as every group draws them.
    bool DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha) override;
    bool DrawGdi(QPainter* dc, zr::model::MapDrawContext* ctx) override;
    void PrepareForDraw() override;
    // Re-maps the cells' column edges with the features.
    void SetHorizontalRange(double end, double start) override;

    // ---- frame operations ----
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
    void OffsetFrame(double dx, double dy) override;
    QString SectionDatabasePath() const override { return DatabasePath; }
    int SectionLineIndex() const override { return Line; }
    int SectionHorizontalChannel() const override { return XChannel; }
    void WorldToPage(double x, double y, double v, double& px, double& py) const;
    void PageToWorld(double px, double py, double& x, double& y, double& v) const;

    // ---- builders ----
    // Reads the line (CollectSectionCdi) and lays the section out
    // (PlaceSectionCdi) on the calling thread, stepping the global progress
    // display. False, with GetBuildMessage set, when it did not start (no
    // depth or value channels, not on a page with a draw context: nothing
    // changed), the line or its X channel is missing (features removed), or
    // the user cancelled.
    bool CreateFromDatabase(ZrDataBase* db);
    // The page half: turns what the worker half read into the frame, ranges,
    // title, classes, depth lines, cells and companions. The layer must be
    // on its page (owner, view name and id set). `database` (optional) is
    // the one the line was read from; the point-location strip reads it when
    // its parameters name it. False when the user cancelled through the
    // global progress while the cells were made.
    bool PlaceSectionCdi(const SectionCdiData& data, ZrDataBase* database = nullptr);
    // Why the last build failed, in the current language.
    QString GetBuildMessage() const { return m_buildMessage; }

    // The worker's result taken over: its value matrix becomes the cells'.
    bool PlaceSectionCdi(SectionCdiData&& data, ZrDataBase* database = nullptr);

protected:
    zr::model::D2DBox OwnGeometryBox() const override;
    std::size_t OwnPolygonCount() const override;
    void WriteOwnPolygon(CArchive& ar, std::size_t index) const override;

private:
    // Fills the cell arrays from the worker's result and the frame just laid out.
    void MakeCells(const SectionCdiData& data, SectionCdiValues&& values);
    // Keeps the cells of the first `levels` levels only.
    void KeepCellLevels(std::size_t levels);
    // Slot (level-major) of the index-th cell.
    std::size_t CellSlot(std::size_t index) const { return m_cellSparse ? m_cellSlots[index] : index; }
    Cell CellAt(std::size_t slot) const;
    bool DrawCells(QPainter* g, zr::model::MapDrawContext* ctx, int alpha);
    void CopyCells(const CSectionCDI& other);

    QString m_buildMessage;

    // The cells. Slot i * stations + j is level i at station j.
    std::size_t m_cellStations = 0;
    std::size_t m_cellLevels = 0;
    std::size_t m_valueStride = 0;           // levels of the value matrix
    std::vector<double> m_cellX;             // per station: left, right
    std::vector<double> m_cellY;             // per level (shared) or per slot: lower, upper
    bool m_cellYShared = true;               // every station's cells share the level's tops and bottoms
    std::vector<std::int32_t> m_cellColor;   // per slot
    SectionCdiValues m_cellValues;           // station-major: [j * m_valueStride + i]
    bool m_cellSparse = false;               // some slots hold no cell (no logarithm there)
    std::vector<std::size_t> m_cellSlots;    // then: the slots that do, ascending
    double m_cellLineWidth = 0.01;           // what a polygon's outline width would be after scaling
    bool m_cellPageUnits = false;            // what a polygon's unit flag would be
};

} // namespace zr::section
