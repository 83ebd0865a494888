/*
 * Holds what the array charts share: geometry that follows the page, copying of their build fields
 * and the common head of their records. Frame and m_rcFrame go through each move and scale
 * together, so the plot keeps its place in the chart. The head has no field names, so reading must
 * follow the order of writing exactly.
 */
#include "section/layers/CSecArrayChart.h"

#include "map/model/Geometry.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

CSecArrayChart::CSecArrayChart(int type) : CSecChartGroup(type) {}

CSecArrayChart::~CSecArrayChart() = default;

void CSecArrayChart::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The qualified name is needed: inside the class, the member ScaleFrame hides the namespace
    // function.
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(m_rcFrame, sx, sy, cx, cy, nx, ny);
}

void CSecArrayChart::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(m_rcFrame, dx, dy);
}

// Frame and Flags are not copied here; CSecChartGroup's assignment carries those.
void CopyArrayChartFields(CSecArrayChart& to, const CSecArrayChart& from)
{
    to.m_bNewLayout = from.m_bNewLayout;
    to.m_strDBPath = from.m_strDBPath;
    to.m_rcFrame = from.m_rcFrame;
    to.m_arrXChannel = from.m_arrXChannel;
    to.m_arrYChannel = from.m_arrYChannel;
}

void WriteArrayChartHead(CArchive& ar, const CSecArrayChart& chart)
{
    ar << chart.m_strDBPath;
    WriteSectionRect(ar, chart.m_rcFrame);
    WriteSectionFrame(ar, chart.Frame);
    WriteSectionFlags(ar, chart.Flags);
    WriteSectionInts(ar, chart.m_arrXChannel);
    WriteSectionInts(ar, chart.m_arrYChannel);
}

void ReadArrayChartHead(CArchive& ar, CSecArrayChart& chart, int maxCount)
{
    ar >> chart.m_strDBPath;
    ReadSectionRect(ar, chart.m_rcFrame);
    ReadSectionFrame(ar, chart.Frame);
    ReadSectionFlags(ar, chart.Flags, maxCount);
    ReadSectionInts(ar, chart.m_arrXChannel, maxCount);
    ReadSectionInts(ar, chart.m_arrYChannel, maxCount);
}

} // namespace zr::section
