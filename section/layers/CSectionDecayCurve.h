#pragma once
// The transient-decay chart of a section or integrated map page: for each
// chosen sounding (record) of one survey line, one curve of the elements of
// a decay array channel against those of a time array channel, each axis
// linear or logarithmic, in a frame of its own with a title. Curves, symbols
// and the title are plain page-unit features of the base group; the layer
// keeps what it was built from (so the properties dialog can build it
// again), the colours and labels of its curves, and one data-curve flag per
// curve it made (the curves a new horizontal range moves).
//
// Its companions in the same view ("Legend", "Y Axis", "X Axis") are found
// or made by name by the builder.
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecChartGroup.h"

class CArchive;
class ZrDataBase;

namespace zr::section {

struct SectionDecayData;

class CSectionDecayCurve : public CSecChartGroup {
public:
    // Written as "SectionDecayCurve_1.1.4". Versions from which the record
    // holds its later parts.
    static constexpr int kArchiveVersion = 10104;
    static constexpr int kVersionTitle = 10100;        // title, mesh mode and colour, mesh lengths
    static constexpr int kVersionFlags = 10101;        // two reserved ints, data-curve flags
    static constexpr int kVersionMeshWidth = 10102;    // mesh line width; the retired int gone
    static constexpr int kVersionPaths = 10103;        // database path, both array names
    static constexpr int kVersionInverted = 10104;     // vertical inverted
    // More points, channels, colours, labels or flags than this cannot come
    // from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 37, page units, editable, view "Base Map", FirstBuild 1,
    // LayoutRect and PlotRect empty, lists and strings empty; the other
    // parameters at the values a creating dialog starts from.
    CSectionDecayCurve();
    ~CSectionDecayCurve() override;
    // The base part and every field below, FirstBuild, colours, labels,
    // frame and flags included (the page's typed copy uses it).
    CSectionDecayCurve& operator=(const CSectionDecayCurve& other);

    // ---- what the layer is built from ----
    // 1: the next build may size the plot from the mesh lengths, refits
    // LayoutRect and styles the axes; 0: it keeps both. Not stored.
    int FirstBuild = 1;
    zr::model::D2DBox LayoutRect;    // the whole chart on the page (ymin top)
    QString DatabasePath;
    std::int32_t Line = 0;
    std::int32_t LabelChannel = -1;  // labels the curves; -1: "Point<record>"
    std::vector<std::int32_t> Points;  // record indices, one curve each, in this order
    std::vector<std::int32_t> TimeChannels;  // horizontal array elements
    QString TimeArrayName;
    QString TimeUnit;                // appended to the horizontal title, e.g. "(ms)"
    std::vector<std::int32_t> DecayChannels;  // element k pairs with TimeChannels[k]
    QString DecayArrayName;
    QString DecayUnit;
    std::int32_t LineType = 0;       // line-style code of every curve
    double LineWidth = 0.1;          // every curve; also the symbols' line-width ratio
    QString TemplatePath;            // the ".tbl" colour template of the curves
    std::int32_t Smoothing = 1;      // 0: smooth each curve; 1: as measured
    std::int32_t SymbolDrawing = 1;  // 0: a symbol at every vertex; 1: none
    std::int32_t SymbolCode = 0;
    std::int32_t SymbolColor = 0xFFFFFF;  // COLORREF filling the symbols
    double SymbolSize = 0.2;
    std::int32_t XLog = 0;
    double XLogBase = 10.0;
    std::int32_t YLog = 0;
    double YLogBase = 10.0;
    std::int32_t YInverted = 0;      // 1: values grow downward, wider top margin
    QString MapName;                 // title; empty: the line's full name
    std::int32_t MeshMode = 0;       // 1: log axes in whole decades with minor ticks
    std::int32_t MeshColor = 0xC0C0C0;
    double MeshLineWidth = 0.1;
    double XMeshLength = 2.0;        // page length of one horizontal decade (first build)
    double YMeshLength = 2.0;        // page length of one vertical decade (first build)
    // ---- what a build gives ----
    std::vector<std::int32_t> Colors;  // COLORREF per curve, in the order of Points
    std::vector<QString> Labels;       // per curve, in the order of Points

    // ---- archive ----
    // The base group's record, then "SectionDecayCurve_1.1.4" and the fields
    // above. Reads every version back to 1.0.0, each part from the version
    // that added it; a field an older record lacks keeps its value. Lists are
    // counted with ReadCount. A tag of another name (any case) or a newer
    // version throws CArchiveException(badSchema); a damaged record throws
    // and leaves the layer as it was.
    void Serialize(CArchive& ar) override;

    // ---- frame operations ----
    // The frame, LayoutRect, and the line width, symbol size and mesh line
    // width by sy.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
    void OffsetFrame(double dx, double dy) override;

    // ---- builders ----
    // Reads the line (CollectSectionDecay) and lays the chart out
    // (PlaceSectionDecay) on the calling thread. False, with GetBuildMessage
    // set and the layer's features and flags removed, when there is no such
    // line, the time and decay lists differ in length, there are no time
    // channels or no points, or the layer is not on a section page.
    bool CreateFromDatabase(ZrDataBase* db);
    // The page half: turns what the worker half read into the frame, title,
    // curves, symbols, colours, labels, flags and the companions. The layer
    // must be on its page (owner, view name and id set). Always true.
    bool PlaceSectionDecay(const SectionDecayData& data);
};

} // namespace zr::section
