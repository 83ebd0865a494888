#pragma once
// The records every drill-hole feature shares: a point of a desurveyed
// trace, a trace, the channel choices that make traces from a collar and a
// survey table, the trace style, and the lithology and assay inputs that the
// drawing dialog, the column dialogs and the two interval layers exchange.
//
// Colours are 0x00BBGGRR (red in the low byte) as the settings file and the
// map records store them.
#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::scene3d::drillholes {

// The database's missing-number marker, compared exactly.
inline constexpr double kDrillNull = 4294967295.0;

struct TracePoint {
    double x = 0, y = 0, z = 0; // collar-table units; z is an elevation (up +)
    double depth = 0;          // along the hole from the collar
};

struct DrillHoleTrace {
    QString HoleID;                // the stripped collar ID as found
    std::vector<TracePoint> Points; // the collar first, the bottom at TD last
};

// Channel indexes into the lines of their table (the same index on every
// line). DrillHoleZ -1: every collar stands at DrillHoleZValue.
struct DrillHoleChannels {
    int DrillHoleID = -1, DrillHoleX = -1, DrillHoleY = -1, DrillHoleZ = -1;
    double DrillHoleZValue = 0.0;
    int DrillHoleDepth = -1;
    int SurveyID = -1, SurveyExtend = -1, SurveyAzimuth = -1, SurveyDip = -1;

    // The choices for tables whose columns stand in the usual order: collar
    // ID, X, Y, elevation, total depth; survey ID, depth, azimuth, dip.
    static DrillHoleChannels InTableOrder()
    {
        DrillHoleChannels ch;
        ch.DrillHoleID = 0;
        ch.DrillHoleX = 1;
        ch.DrillHoleY = 2;
        ch.DrillHoleZ = 3;
        ch.DrillHoleDepth = 4;
        ch.SurveyID = 0;
        ch.SurveyExtend = 1;
        ch.SurveyAzimuth = 2;
        ch.SurveyDip = 3;
        return ch;
    }
};

// The trace style. Sizes in scene units or pixels at zoom 1.
struct DHLocusParam {
    int Symbol = 1; // 0 none, 1 cylinder, 2 square prism, 3 triangular prism
    double SymbolSize = 8.0;
    std::uint32_t clrSymbol = 0xFF8080;
    double LabelSize = 10.0;
    std::uint32_t clrLabel = 0xFF8080;
    double LocusWidth = 1.0;
    std::uint32_t clrLocus = 0xAAAAAA;
    double LabelOffset = 2.0;
    double DepthLabelSize = 10.0;
    std::uint32_t clrDepthLabel = 0x141414;
    QString LabelFont = QStringLiteral("Arial");
    double ScaleSpace = 100.0;

    bool operator==(const DHLocusParam&) const = default;
};

// The style of one lithology code.
struct DHLithyPattern {
    QString VeinID;        // the code as it occurs in the code channel
    int VeinstrDraw = 1;   // 0: intervals of this code are not drawn
    QString VeinstrCode;   // the lithology's name
    int VeinVeinID = 0;    // 0..7 into the built-in pattern table
    std::uint32_t VeinVeinClr = 0; // stroke colour
    std::uint32_t VeinBackClr = 0; // background colour

    bool operator==(const DHLithyPattern&) const = default;
};

// One element of an assay layer, in sector order.
struct DHAssayElement {
    QString ElementName;
    int ElementIndex = -1;
    std::uint32_t clrElement = 0;

    bool operator==(const DHAssayElement&) const = default;
};

// The lithology inputs of the drawing dialog (the layer keeps copies).
struct DHGeoLithyParam {
    ZrDataBase* database = nullptr; // not owned; null when not chosen
    QString LithyDB;                // full path of that database
    int LithyID = -1, LithyFrom = -1, LithyTo = -1;
    double LithyDiameter = 2.5; // percent of the deepest trace depth
    int LithyGeoID = -1;
    std::vector<DHLithyPattern> Patterns;
};

// The assay inputs of the drawing dialog (the layer keeps copies).
struct DHGeoAssayParam {
    ZrDataBase* database = nullptr; // not owned
    QString AssayDB;
    int AssayID = -1, AssayFrom = -1, AssayTo = -1;
    double AssayMinDiameter = 2.0, AssayMaxDiameter = 7.0; // percent
    int AssayIsLog = 0;
    std::vector<DHAssayElement> Elements;
};

} // namespace zr::scene3d::drillholes
