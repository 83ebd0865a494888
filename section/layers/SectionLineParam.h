#pragma once
// The settings of a section curve map: which channels of which line give
// the stations and the curves, how the axes are scaled (linear or
// logarithmic, with or without the decade mesh), how the curves and their
// markers look, and whether a legend is drawn. The curve-map layer keeps
// one; its creation and property dialogs fill it. A plain record with value
// semantics; the database path is the layer's, not the record's.
#include <QString>

#include <cstdint>

namespace zr::section {

struct SectionLineParam {
    // Layer name, view name and title; empty titles with the line's full name.
    QString MapName;
    // Index of the line in the database.
    std::int32_t Line = 0;
    // Channel of the stations' X; -1: stations are numbered 0, 1, 2 ...
    std::int32_t XChannel = -1;
    // Channel of the stations' Y; -1: YConstant is every station's Y.
    std::int32_t YChannel = -1;
    double YConstant = 0.0;
    QString XUnit;
    std::int32_t XLog = 0;
    double XLogBase = 10.0;
    // 0: the station of smallest distance is at 0; 1 and 2: the centroid's
    // X plus the distance.
    std::int32_t XAxisSet = 0;
    // 0: one channel (Single); 1: the layer's array channels.
    std::int32_t Radio = 0;
    std::int32_t Single = 0;
    std::int32_t ColorSingle = 0;  // COLORREF 0x00BBGGRR
    // Name of the array channel (shown only).
    QString Array;
    // Full path of the ".tbl" colour template of the curves in array mode.
    QString ArrayColorTbl;
    QString YUnit;
    std::int32_t YLog = 0;
    double YLogBase = 10.0;
    // Line-style code of the curves (the dialogs store -1 - list position).
    std::int32_t SecLineType = 0;
    double SecLineWidth = 0.0;
    // 1: each curve is smoothed by a spline.
    std::int32_t Smooth = 0;
    // Point-symbol code of the sample markers; 0: no markers.
    std::int32_t ShowPoint = 0;
    double PointSize = 0.0;
    std::int32_t ColorPoint = 0;  // COLORREF
    // 0: no reference mesh; 1: the logarithmic mesh (a fixed page length
    // per decade, minor lines between decades).
    std::int32_t ReferGrid = 0;
    std::int32_t GridColor = 0;  // COLORREF
    double GridWidth = 0.0;
    // Page length of one decade along each axis with the logarithmic mesh.
    double XReferGridSize = 0.0;
    double YReferGridSize = 0.0;
    // 1: values grow downward.
    std::int32_t Invert = 0;
    // 0: no legend.
    std::int32_t Legend = 0;

    bool operator==(const SectionLineParam&) const = default;
};

} // namespace zr::section
