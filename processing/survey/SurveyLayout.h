#pragma once
// Survey-line layout over survey areas: parallel lines at an azimuth and a
// spacing, one through the reference point, cut to the inside of every ring of
// a polygon file, short pieces dropped, directions alternated so that the
// pieces can be run one after the other as a serpentine.
//
// Model code: no widgets. Failures come back as a message text; the dialog
// decides whether to show it.
#include "libs/linedb/CZoralMath.h"

#include <QString>
#include <cstdint>
#include <vector>

// One survey area: one row of the layout dialog and one set of settings keys.
struct AreaWiringParam {
    QString PlyPath;
    int CoordType = 0;        // 0 Cartesian, 1 longitude/latitude in degrees
    QString ProjName;         // CoordType 1 only: shown, not used by the geometry
    QString ProjParam;        // CoordType 1 only: proj4 definition of the working system
    QString LineFlightNo;     // task number as typed: empty or an integer
    QString LineType;         // "Line", "Base", "Tie", "Test", "Trend", "Special" or "Defined"
    QString LineNoStart;      // first line number as typed: an integer or any text
    int LineNoIncr = 1;
    double XPoint = 0.0;      // reference point (longitude/latitude when CoordType is 1)
    double YPoint = 0.0;
    double LineAngle = 0.0;   // azimuth, degrees clockwise from north
    double LineSpacing = 0.0; // working units (metres of the projected system for CoordType 1)
    double LineMinLength = -1.0; // 0 or less: no minimum
    std::uint32_t clrPly = 0x002D2DFF; // Windows colour value: red in the low byte
};

// One survey-line piece, start to end.
struct LineSegment2d {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

using SurveyRing = std::vector<Point2d>;

// The result of one area, as the preview shows it and the writers write it.
struct AreaLayout {
    QString name;                       // the area's polygon file path
    std::uint32_t colour = 0x002D2DFF;  // RGB(255, 45, 45) until set
    std::vector<SurveyRing> rings;      // as read: unclosed, unconverted
    std::vector<LineSegment2d> pieces;  // in the area's coordinates, output order
};

// Lays out one area. Both outputs are emptied first. True when the layout was
// made (also with no piece); false when the polygon file cannot be used or the
// parameters are refused, with the user's message in `message` (may be null).
// Refused before any work: a spacing of 0 (or not a number), more than
// 100,000 line positions across the area and the reference point, and, in
// longitude/latitude, a vertex or reference point outside [-180, 180] x
// [-90, 90] or one the projected system does not convert. Each ring is
// closed by itself; a line's crossings with a ring are taken in their order
// along the line, coincident ones (a line through a vertex) once.
bool LayoutSurveyLines(const AreaWiringParam& param, std::vector<SurveyRing>& rings,
                       std::vector<LineSegment2d>& pieces, QString* message);

// Whether segments a1-a2 and b1-b2 meet (touching and collinear count).
bool SegmentsIntersect(const Point2d& a1, const Point2d& a2, const Point2d& b1, const Point2d& b2);
// The crossing point of the lines through the two segments; false when none.
bool LineIntersection(const Point2d& a1, const Point2d& a2, const Point2d& b1, const Point2d& b2, Point2d& out);
