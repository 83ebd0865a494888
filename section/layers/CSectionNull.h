#pragma once
// The empty section: a frame laid along one survey line with its two axes,
// a title and the line's strike symbol, but no data in it. Digitised
// polylines, point markers and pasted layers use it as their frame: its
// horizontal axis is the distance along the line (from the line's X/Y
// coordinates), its vertical range is spanned by the values of a set of
// channels (the elements of a depth array, say).
//
// It keeps what it was built from, so that the properties dialog can build
// it again, and the line geometry, so that survey and page coordinates can
// be converted without the database. Its companions in the same view
// ("Y Axis", "X Axis", "Section Strike") are found or made by name.
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/Geometry.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/SectionFrame.h"

class CArchive;
class ZrDataBase;

namespace zr::section {

struct SectionNullData;

class CSectionNull : public CSecBaseGroup {
public:
    // Written as "SectionNull_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // More element channels than this cannot come from a real layer.
    static constexpr int kMaxListCount = 1 << 20;

    // Type 51, page units, view "Base Map"; texts and lists empty,
    // LayoutRect empty, the other fields 0 (log bases 10).
    CSectionNull();
    ~CSectionNull() override;
    // Every field below and the base part (the page's typed copy uses it).
    CSectionNull& operator=(const CSectionNull& other);

    // ---- what the layer is built from ----
    // 1: the next build gives the axes their default style; 0: a rebuild
    // keeps the user's. Not stored.
    std::int32_t FirstBuild = 0;
    // The title text (the dialog's "Map Name"); empty: the line's full name.
    QString MapName;
    QString DatabasePath;
    std::int32_t Line = 0;
    std::int32_t XChannel = 0;
    std::int32_t YChannel = -1;      // -1: YConstant serves as every point's Y
    double YConstant = 0.0;
    // The "Vertical Axis Array" entry chosen in the dialog; kept for it.
    QString ArrayName;
    // The channels whose values span the vertical range.
    std::vector<std::int32_t> DepthChannels;
    // The page area given to the section (ymin is the top edge).
    zr::model::D2DBox LayoutRect;
    std::int32_t XLog = 0;
    std::int32_t YLog = 0;
    double XLogBase = 10.0;
    double YLogBase = 10.0;
    // 0: positions start at 0; 1 and 2: the line's centroid X is added.
    std::int32_t XAxisSet = 0;
    // 0: regular array (GetLogVal); 1: depth array (GetDepthLogVal).
    std::int32_t YAxisType = 0;
    // ---- what a build gives (Frame is the base's) ----
    SectionLineGeometry Geometry;

    // ---- archive ----
    // The base record, then "SectionNull_1.0.0" and the fields above (not
    // FirstBuild), the frame and the line geometry. A tag of another name
    // (any case) or a newer version throws CArchiveException(badSchema);
    // counts are checked before anything is allocated and the fields change
    // only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // ---- building ----
    // Reads the line (CollectSectionNull) and lays the section out
    // (PlaceSectionNull) on the calling thread, with the global progress.
    // The layer must be on a section page (owner, view name and id set).
    // False, with GetBuildMessage saying why, when there are no element
    // channels, no page, or the line or its X channel is missing.
    bool CreateFromDatabase(ZrDataBase* db);
    // The page half: title, frame, axes and strike symbol from what the
    // worker half read. False (message set) when the layer is on no page.
    bool PlaceSectionNull(const SectionNullData& data);
    // Why the last build failed, in the current language; empty after a
    // successful one.
    QString GetBuildMessage() const { return m_buildMessage; }

    // ---- frame operations ----
    // LayoutRect moves and scales with the frame.
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override;
    void OffsetFrame(double dx, double dy) override;

    // The linked cursor reads the line the section was built from.
    QString SectionDatabasePath() const override { return DatabasePath; }
    int SectionLineIndex() const override { return Line; }
    int SectionHorizontalChannel() const override { return XChannel; }
    // Survey (x, y) with a vertical value v to the page through the line's
    // axis, and back.
    void WorldToPage(double x, double y, double v, double& px, double& py) const;
    void PageToWorld(double px, double py, double& x, double& y, double& v) const;

private:
    QString m_buildMessage;
};

} // namespace zr::section
