#pragma once
// The comparison chart of several soundings of one survey line on a section
// or integrated map page: the chart split into equal slots along the
// horizontal axis, one per sounding in the order chosen, each slot holding
// that sounding's vertical array elements against its horizontal ones on
// axes common to all slots; the horizontal axis may label each slot with
// the sounding's record or a channel's text at it. Curves, symbols and the
// title are plain page-unit features of the base group; the layer keeps
// what it was built from and one data-curve flag per curve. Its axes
// ("Y Axis", "X Axis") are found or made by name in the same view by the
// builder. It never moves its own rectangle.
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecArrayChart.h"

class CArchive;
class ZrDataBase;

namespace zr::section {

struct SectionPointData;

class CSectionPointContrast : public CSecArrayChart {
public:
    // Written as "SectionContrast_1.0.3". Versions from which the record
    // holds its later parts.
    static constexpr int kArchiveVersion = 10003;
    static constexpr int kVersionAbs = 10001;       // both absolute-value choices
    static constexpr int kVersionSmooth = 10002;    // smoothing
    static constexpr int kVersionInverted = 10003;  // vertical inverted
    // More points, channels or flags than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 40, page units, editable, view "Base Map", m_bNewLayout 1,
    // rectangles empty, lists and strings empty.
    CSectionPointContrast();
    ~CSectionPointContrast() override;
    // The base part and every field below (the page's typed copy uses it).
    CSectionPointContrast& operator=(const CSectionPointContrast& other);
    CSectionPointContrast& Copy(const CSectionPointContrast& other) { return *this = other; }

    // A first build (m_bNewLayout 1) gives the axes their default style.
    QString m_strMapName;              // title; empty: the line's full name
    int m_nLine = 0;
    int m_nPointIdChannel = -1;        // labels the slots; negative: the record
    std::vector<int> m_arrPoint;       // records, one slot each, left to right
    QString m_strXLabel;
    int m_bIsXLog = 0;
    double m_dXLog = 10.0;             // base of the horizontal logarithm
    int m_bXAbs = 0;                   // non-zero: horizontal values taken as their magnitude
    QString m_strYLabel;
    int m_bIsYLog = 0;
    double m_dYLog = 10.0;
    int m_bYAbs = 0;
    std::uint32_t m_clrCurve = 0;      // COLORREF of every curve
    int m_nCurveStyle = -1;            // line-style code
    double m_dCurveWidth = 0.15;
    int m_nCurveSmooth = 0;            // 1: smooth each curve
    int m_nShowPointId = 1;            // non-zero: one labelled tick per slot
    int m_nSymbolStyle = -1;           // symbol code; 0: no symbols
    double m_dSymbolWidth = 0.2;       // symbol size
    std::uint32_t m_clrSymbol = 0xFF;  // COLORREF filling the symbols
    int m_nYInvert = 0;                // 1: values grow downward, wider top margin

    // The base group's record, then "SectionContrast_1.0.3", the array
    // chart's head (WriteArrayChartHead) and the fields above. Reads every version back to 1.0.0 (a record without the
    // absolute-value choices sets both to 0; other missing fields keep
    // their values). Lists are counted with ReadCount. A tag of another
    // name (any case) or a newer version throws
    // CArchiveException(badSchema); a damaged record throws and leaves the
    // layer as it was.
    void Serialize(CArchive& ar) override;

    // The frame, m_rcFrame, and the line width and symbol size by sy.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;

    // Reads the soundings (CollectSectionPoints) and lays the chart out
    // (PlaceSectionPointContrast) on the calling thread. False, with
    // GetBuildMessage set and the layer's features and flags removed, when
    // there is no such line, no sounding, or the layer is not on a section
    // page.
    bool CreateFromDatabase(ZrDataBase& db);
    // The page half: frame, title, curves, symbols, flags and the axes from
    // what the worker half read. The layer must be on its page. False (and
    // nothing built) when the data hold no sounding.
    bool PlaceSectionPointContrast(const SectionPointData& data);
};

} // namespace zr::section
