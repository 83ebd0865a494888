#include "processing/survey/SurveyLayout.h"

bool LayoutSurveyLines(const AreaWiringParam& param, std::vector<SurveyRing>& rings,
                       std::vector<LineSegment2d>& pieces, QString* message)
{
    rings.clear();
    pieces.clear();
    if (message)
        *message = QStringLiteral("Failed to open polygon file %1!").arg(param.PlyPath);
    return false;
}

bool SegmentsIntersect(const Point2d&, const Point2d&, const Point2d&, const Point2d&)
{
    return false;
}

bool LineIntersection(const Point2d&, const Point2d&, const Point2d&, const Point2d&, Point2d&)
{
    return false;
}
