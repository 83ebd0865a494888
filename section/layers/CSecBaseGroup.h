#pragma once
// The base of the section layers that plot data in one SectionFrame (axes,
// point-location strips and their kin): a page group whose frame follows the
// group when the page moves or scales it, and whose horizontal range the
// page sets when the sections of a view share one. Subclasses add behaviour
// by overriding ScaleFrame, OffsetFrame, SetHorizontalRange and the point
// operations. It has no archive tag of its own: each subclass writes the
// frame in its own record with WriteFrame / ReadFrame.
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/SectionFrame.h"

class CArchive;

namespace zr::section {

class CSecBaseGroup : public zr::model::CBaseGroup,
                      public zr::model::ZrSectionRangeLayer,
                      public zr::model::ZrLineSectionLayer {
public:
    // An empty PlotRect; data ranges 0..1, scales 1, interval 0..1, factor 1.
    CSecBaseGroup();
    ~CSecBaseGroup() override;
    // The base part (CBaseGroup::Copy) and the frame; subclasses call it
    // from their own assignment, which the page's typed copy uses.
    CSecBaseGroup& operator=(const CSecBaseGroup& other);

    // The mapping block; builders and archive readers set it directly.
    SectionFrame Frame;

    // ---- frame operations (virtual: the layer classes extend them) ----
    // Scales the section fields about the page point (cx, cy) by (sx, sy)
    // and moves that point to (nx, ny). The features are scaled already
    // (CBaseGroup::Scale calls this at its end). Base: ScaleFrame on Frame.
    virtual void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny);
    // Moves the section rectangles by a page offset; CBaseGroup::Offset has
    // moved the features and calls this at its end. Base: OffsetFrame on Frame.
    virtual void OffsetFrame(double dx, double dy);
    // Maps [start, end] onto the plot width and moves the x of the
    // features to match (RemapFeaturesX; boxes invalidated). The current
    // interval exactly, an interval with end equal to start, or one that is
    // not finite or at the +-3.4e38 sentinels leaves the layer unchanged.
    void SetHorizontalRange(double end, double start) override;
    double GetHorizontalStart() const override { return Frame.HorzStart; }
    double GetHorizontalEnd() const override { return Frame.HorzEnd; }

    bool PtInFrame(double x, double y) const override;
    zr::model::D2DPoint SectionToPage(double d, double v) const override;
    zr::model::D2DPoint PageToSection(double px, double py) const override;

protected:
    // The frame values in field order (see WriteSectionFrame); ReadFrame
    // leaves the frame as it was when the record is truncated.
    void WriteFrame(CArchive& ar) const;
    void ReadFrame(CArchive& ar, bool withHorizontalRange = true);

    // Moves the features for a new horizontal range, once the frame has it.
    // Base: every feature (RemapGroupFeaturesX); layers that mix data with
    // decorations move only the data.
    virtual void RemapFeaturesX(const HorizontalRemap& remap);

    // The page's move and scale reach the frame through these; subclasses
    // override OffsetFrame / ScaleFrame instead.
    void OffsetOwnGeometry(double dx, double dy) final;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) final;
};

} // namespace zr::section
