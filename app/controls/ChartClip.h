#pragma once
// Clipping of chart segments to a pixel rectangle, shared by the charts that
// draw data lines whose pixels may lie far outside the widget (a deep zoom,
// a dragged vertex): what is handed to the painter then stays near the
// screen whatever the data.

// Clips the segment to the closed rectangle (Liang-Barsky, in extended
// precision so that differences of huge coordinates do not overflow).
// False when nothing of it is inside; the moved flags tell which ends were
// cut.
bool ClipSegmentToRect(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                       double ymax, bool& startMoved, bool& endMoved);
