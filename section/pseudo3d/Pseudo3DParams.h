#pragma once
// The parameter sets of the sections of a pseudo-3-D map. Each set says
// which database and line a section comes from, which columns give its plan
// position, its vertical axis and its values and how it is drawn, and holds
// the section geometry once a builder made it (Pseudo3DBuild.h).
//
// Three kinds derive from Pseudo3DBase; owners keep them through
// std::unique_ptr<Pseudo3DBase> (the destructor is virtual).
#include <QString>

#include <memory>
#include <vector>

#include "section/pseudo3d/Pseudo3DGeometry.h"

class ZrDataBase;

namespace zr::pseudo3d {

// SectionType codes.
enum : int {
    kPseudo3DNone = -1,
    kPseudo3DCdi = 0,       // "Resistivity Depth Map"
    kPseudo3DGriding = 1,   // "Section Grid"
    kPseudo3DLine = 2,      // "Section Curve Map"
};

// An empty draw range box.
inline constexpr double kPseudo3DRangeMax = 3.4e38;
inline constexpr double kPseudo3DRangeMin = -3.4e38;

class Pseudo3DBase {
public:
    Pseudo3DBase() = default;
    virtual ~Pseudo3DBase() = default;
    Pseudo3DBase(const Pseudo3DBase&) = delete;
    Pseudo3DBase& operator=(const Pseudo3DBase&) = delete;

    // Takes the section's source and plan settings from `other`
    // (SectionType, DBPath, Database, Lines, XIndex, YIndex, YVal, LineType,
    // ColorMax, ColorMin) and marks the set unbuilt. The copied log
    // settings, the geometry and the extents stay as they were.
    virtual Pseudo3DBase& CopyBase(const Pseudo3DBase& other);
    // CopyBase, then the kind's own fields when `other` is of the same
    // kind. The geometry is not copied: a copy is built afresh.
    virtual Pseudo3DBase& Copy(const Pseudo3DBase& other);

    // Settings of the last build (see Pseudo3DBuildSettings).
    int Built = 0;
    int XYLog = 0;
    int ZLog = 0;
    int VerticalAxisType = 0;  // 0 "Regular Array", 1 "Depth Array"
    double XYBaseLog = 10.0;
    double ZBaseLog = 10.0;

    int SectionType = kPseudo3DNone;
    QString DBPath;
    ZrDataBase* Database = nullptr;  // not owned
    std::vector<int> Lines;          // the builders use the first entry
    int XIndex = -1;                 // Pseudo3D_Line: -1 is "Reference Point"
    int YIndex = -1;                 // -1: YVal
    double YVal = 0.0;
    int LineType = 0;                // 1 "Flight Line", 0 "Baseline"
    double ColorMax = kPseudo3DRangeMax;
    double ColorMin = kPseudo3DRangeMin;

    std::vector<SectionLabel> Labels;
    std::vector<SectionCurve> Curves;
    std::vector<SectionCell> Cells;
    std::vector<SectionLabel> DecorLabels;
    std::vector<SectionCurve> DecorCurves;
    std::vector<SectionCell> DecorCells;
    std::vector<int> ClassColors;
    std::vector<double> ClassValues;

    double StartX = 0.0;
    double StartY = 0.0;
    double EndX = 0.0;
    double EndY = 0.0;
    double ZMax = kPseudo3DRangeMin;
    double ZMin = kPseudo3DRangeMax;

protected:
    explicit Pseudo3DBase(int sectionType) : SectionType(sectionType) {}
};

// A resistivity-depth section: one layer of cells per depth element.
class Pseudo3D_CDI : public Pseudo3DBase {
public:
    Pseudo3D_CDI() : Pseudo3DBase(kPseudo3DCdi) {}
    Pseudo3DBase& Copy(const Pseudo3DBase& other) override;

    QString Depth;                 // "Vertical Axis Column": array label or column name
    std::vector<int> DepthList;    // "DepthCount", "Depth_%d"
    QString Color;                 // "Property Column"
    std::vector<int> ColorList;    // "ColorCount", "Color_%d"; pairs DepthList by position
    int OffsetIndex = -1;          // "Topographic Column", -1 "(Null)"
};

// A section gridded by inverse distance (SectionIdwGridder).
class Pseudo3D_Griding : public Pseudo3DBase {
public:
    Pseudo3D_Griding() : Pseudo3DBase(kPseudo3DGriding) {}
    Pseudo3DBase& Copy(const Pseudo3DBase& other) override;

    QString Depth;
    std::vector<int> DepthList;
    QString Color;
    std::vector<int> ColorList;
    int OffsetIndex = -1;
    int Methods = 0;               // 0 "Inverse-Distance"
    int XCellCount = 100;          // "Number of Horizontal Grids"
    int YCellCount = 100;          // "Number of Vertical Meshs"
    double XRad = 0.0;             // search radii in grid cells (integer part used)
    double YRad = 0.0;
    double powValue = 0.0;
    int HeadSize = 0;              // most data points per node
};

// A section of curves: one column or the elements of an array.
class Pseudo3D_Line : public Pseudo3DBase {
public:
    Pseudo3D_Line() : Pseudo3DBase(kPseudo3DLine) {}
    Pseudo3DBase& Copy(const Pseudo3DBase& other) override;

    int IsArray = 0;               // 0 "Section Curve", 1 "Section Array"
    int Single = -1;
    int colorSingle = 0;           // 0x00BBGGRR
    QString Array;
    std::vector<int> ArrayList;    // "ArrayCount", "Array_%d"
    int nSecLineType = -1;         // -(k+1): k-th line style; -1 "Solid"
    double dSecLineWidth = 0.0;
    int nShowPoint = 0;            // 0 "None", -k: k-th point symbol
    double dPointSize = 0.0;
    int colorPoint = 0;            // 0x00BBGGRR
};

// A new empty set of the kind `sectionType` (0, 1, 2); null for any other
// code (a damaged settings file).
std::unique_ptr<Pseudo3DBase> MakePseudo3DSet(int sectionType);

} // namespace zr::pseudo3d
