#pragma once
// The array chart of one sounding (one record of one survey line) on a
// section or integrated map page: the elements of a vertical array channel
// against those of a horizontal one as a single curve, with optional
// symbols, linear or logarithmic axes and a decade mesh, in a frame of its
// own with a title. Curve, symbols and title are plain page-unit features
// of the base group; the layer keeps what it was built from (so its editor
// and properties dialog can build it again) and one data-curve flag for its
// curve (what a new horizontal range moves). Its axes ("Y Axis", "X Axis")
// are found or made by name in the same view by the builder.
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecArrayChart.h"

class CArchive;
class ZrDataBase;

namespace zr::section {

struct SectionPointData;

// What a single-sounding chart shows and how: copied as a whole between
// the layer and its dialogs.
struct SectionPointParam {
    QString strMapName;           // title; empty: the line's full name
    std::int32_t nLine = 0;       // survey line in the database
    std::int32_t nPoint = 0;      // record of the sounding within the line
    QString strXLabel;            // horizontal axis title
    QString strXText;             // kept, not drawn
    std::int32_t nXLog = 0;       // non-zero: horizontal values as logarithms
    double dXLogBase = 10.0;
    std::int32_t nXAbs = 0;       // non-zero: horizontal values taken as their magnitude
    QString strYLabel;            // vertical axis title
    QString strYText;             // kept, not drawn
    std::int32_t nYLog = 0;
    double dYLogBase = 10.0;
    std::int32_t nYAbs = 0;
    std::uint32_t clrCurve = 0;   // COLORREF
    std::int32_t nCurveType = -1; // line-style code
    double dCurveWidth = 0.15;
    std::int32_t nSmooth = 0;     // 1: smooth the curve
    std::int32_t nPointType = -1; // symbol code; 0: no symbols
    double dPointSize = 0.2;
    std::uint32_t clrPoint = 0xFF; // COLORREF filling the symbols
    std::int32_t nReferGrid = 0;  // 1: log axes in whole decades with a mesh
    std::uint32_t clrGrid = 0xC0C0C0;
    double dGridSize = 0.1;       // mesh line width
    double dGridXLength = 2.0;    // page length of a horizontal decade (first build)
    double dGridYLength = 2.0;    // page length of a vertical decade (first build)
};

class CSectionPoint : public CSecArrayChart {
public:
    // Written as "SectionPoint_1.0.3". Versions from which the record holds
    // its later parts.
    static constexpr int kArchiveVersion = 10003;
    static constexpr int kVersionAbs = 10001;        // both absolute-value choices
    static constexpr int kVersionMeshWidth = 10002;  // mesh line width; the retired int gone
    static constexpr int kVersionSmooth = 10003;     // smoothing
    // More channels or flags than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 39, page units, editable, view "Base Map", m_bNewLayout 1,
    // rectangles empty, lists and strings empty.
    CSectionPoint();
    ~CSectionPoint() override;
    // The base part and every field below (the page's typed copy uses it).
    CSectionPoint& operator=(const CSectionPoint& other);
    CSectionPoint& Copy(const CSectionPoint& other) { return *this = other; }

    // A first build (m_bNewLayout 1) may size the plot from the mesh
    // lengths, refits m_rcFrame and styles the axes; a rebuild keeps both.
    SectionPointParam m_Param;

    // The base group's record, then "SectionPoint_1.0.3", the array
    // chart's head (WriteArrayChartHead) and the fields above. Reads every version back to 1.0.0; a field an older record
    // lacks keeps its value. Lists are counted with ReadCount. A tag of
    // another name (any case) or a newer version throws
    // CArchiveException(badSchema); a damaged record throws and leaves the
    // layer as it was.
    void Serialize(CArchive& ar) override;

    // The frame, m_rcFrame, and the line width, symbol size and mesh line
    // width by sy.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;

    // Reads the sounding (CollectSectionPoints) and lays the chart out
    // (PlaceSectionPoint) on the calling thread. False, with
    // GetBuildMessage set and the layer's features and flags removed, when
    // there is no such line or the layer is not on a section page.
    bool CreateFromDatabase(ZrDataBase& db);
    // The page half: frame, title, curve, symbols, flags and the axes from
    // what the worker half read. The layer must be on its page. Always true.
    bool PlaceSectionPoint(const SectionPointData& data);
};

} // namespace zr::section
