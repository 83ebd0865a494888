#pragma once
// The map frame (a heavy outer and a thin inner line around the map area of
// a plan page) and the border table (a group kind with no fields of its own
// that pages hold, load, clone and save like any group).
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

namespace zr::items {

class CMapSurround : public zr::model::CBaseGroup, public zr::model::ZrSurroundItem {
public:
    // Type 19, page units, view "Base Map", editable; frame width 0.
    CMapSurround();
    ~CMapSurround() override;
    // The base part and the frame width.
    CMapSurround& operator=(const CMapSurround& other);

    // Page cm between the outer and the inner line. Not stored with the map:
    // the page sets it before every build.
    double GetFrameWidth() const { return m_frameWidth; }
    void SetFrameWidth(double width) override { m_frameWidth = width; }

    // Replaces the features by the two frame lines: the outer one (0.5 mm)
    // along the group's page extent, the inner one (0.1 mm) the frame width
    // inside it. Always true.
    bool BuildFrame();
    void Build(zr::model::ZrBasemap& page) override;

    static constexpr double kOuterLineWidth = 0.5; // mm
    static constexpr double kInnerLineWidth = 0.1;

private:
    double m_frameWidth = 0.0;
};

class CMapBorderTable : public zr::model::CBaseGroup {
public:
    // Type 20; everything else keeps the group defaults.
    CMapBorderTable();
    ~CMapBorderTable() override;
    CMapBorderTable& operator=(const CMapBorderTable& other);
};

} // namespace zr::items
