#pragma once
// The charts of array elements of one survey line (a vertical array
// channel's elements against a horizontal one's): the single-sounding chart
// and the comparison of several soundings. They keep what they were built
// from in the same fields, and their records start alike.
#include <QString>

#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecChartGroup.h"

class CArchive;

namespace zr::section {

class CSecArrayChart : public CSecChartGroup {
public:
    ~CSecArrayChart() override;

    // 1: the next build is a first one (what it lays out anew is the
    // chart's to say); 0: a rebuild. Not stored.
    int m_bNewLayout = 1;
    QString m_strDBPath;
    zr::model::D2DBox m_rcFrame;     // the whole chart on the page (ymin top)
    std::vector<int> m_arrXChannel;  // horizontal array elements
    std::vector<int> m_arrYChannel;  // element k pairs with m_arrXChannel[k]

    // The frame and m_rcFrame; a chart scales its own widths after.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
    // The frame and m_rcFrame.
    void OffsetFrame(double dx, double dy) override;

protected:
    explicit CSecArrayChart(int type);
};

// The fields above, from one chart to another.
void CopyArrayChartFields(CSecArrayChart& to, const CSecArrayChart& from);
// What both records hold first after their tag: the database path, the
// chart's rectangle, the frame, the data-curve flags and both element lists.
// A read counts the lists with ReadCount against `maxCount` and is meant
// for a copy the caller keeps only when the whole record was read.
void WriteArrayChartHead(CArchive& ar, const CSecArrayChart& chart);
void ReadArrayChartHead(CArchive& ar, CSecArrayChart& chart, int maxCount);

} // namespace zr::section
