#pragma once
// Small geometric tests shared by the picking code.

class CGeometryTools {
public:
    // Non-zero when the segment (x1, y1)-(x2, y2) touches the closed,
    // axis-parallel rectangle: an end inside, a crossing, or contact with an
    // edge or corner. Bounds given in the wrong order are swapped.
    static int LineIntersectRect(double x1, double y1, double x2, double y2,
                                 double minX, double minY, double maxX, double maxY);
};
