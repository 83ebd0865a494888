#pragma once
// The outlines a user digitises on a section page: named polygons or named
// polylines, each with the group it belongs to and its colours, kept so
// that they can be edited, removed, saved with the section map and written
// to outline files for the 3-D tools.
//
// One class serves both kinds; a layer is either a polygon layer or a
// polyline layer (LayerKind). The digitising dialogs keep the polylines of a
// view in a layer named "Section Curve" and its polygons in one named
// "Polygon".
//
// The outlines are ordinary features in page centimetres (y down): one
// polygon feature with one ring per polygon entry, one curve feature with
// one part per polyline entry. A feature's `value` holds the index of its
// entry in the lists below (0-based, as a double); that index is the only
// link between a feature and its name, group and colours. The border width
// of a polygon and the width of a polyline live only in their features.
//
// Every item of a layer lies in the layer's section view: GetViewName() and
// GetViewId() of the layer (the view record, with its parent, is the page's
// ZrSecBasemap::GetViewById). The vertices are page coordinates of that
// view's sections; converting them to survey coordinates is the reader's
// business (the PageToWorld of the line section they were drawn on).
#include <QString>

#include <cstdint>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"

class CArchive;

namespace zr::section {

// One outline as a reader of the layer sees it: a feature with the entry
// its value names. `vertices` is the feature's first ring (part), the one
// the edits replace; null when the feature has none.
struct SectionOutlineItem {
    // Index of the feature among the layer's polygons (polygon items) or
    // curves (polyline items).
    int feature = 0;
    // Index of the entry in the layer's lists.
    int entry = 0;
    QString name;
    QString group;
    // COLORREF (red in the low byte). Polygon: fill colour; polyline: its
    // colour.
    std::int32_t color = 0;
    // COLORREF. Polygon: border colour; polyline: its colour again.
    std::int32_t borderColor = 0;
    // Millimetres, from the feature: a polygon's border width, a
    // polyline's line width.
    double width = 0.0;
    const zr::model::D2Polyline* vertices = nullptr;
};

class CSectionPolygon : public zr::model::CBaseGroup {
public:
    // Written as "SectionPolygon_1.1.0"; 1.0.0 records hold no polylines.
    static constexpr int kArchiveVersion = 10100;
    static constexpr int kArchiveVersionPolylines = 10100;
    // LayerKind values.
    static constexpr std::int32_t kPolylineLayer = 0;
    static constexpr std::int32_t kPolygonLayer = 1;
    // More entries than this cannot come from a real layer: a stored count
    // above it is a damaged record.
    static constexpr int kMaxEntryCount = 1 << 24;

    // Type 49, page units, view "Base Map", a polygon layer with empty lists.
    CSectionPolygon();
    ~CSectionPolygon() override;
    // The base part (CBaseGroup::Copy: features, view, attributes), then
    // the kind and every list, replaced (the page's typed copy uses it).
    CSectionPolygon& operator=(const CSectionPolygon& other);

    // kPolygonLayer or kPolylineLayer. The dialogs set it each time they
    // add an entry; a reader lists a layer as polylines unless it is 1 and
    // as polygons unless it is 0.
    std::int32_t LayerKind = kPolygonLayer;
    // One element per polygon entry each.
    std::vector<QString> PolygonNames;
    std::vector<QString> PolygonGroups;
    std::vector<std::int32_t> PolygonFillColors;   // COLORREF
    std::vector<std::int32_t> PolygonBorderColors; // COLORREF
    // One element per polyline entry each.
    std::vector<QString> PolylineNames;
    std::vector<QString> PolylineGroups;
    std::vector<std::int32_t> PolylineColors; // COLORREF

    int PolygonEntryCount() const { return static_cast<int>(PolygonNames.size()); }
    int PolylineEntryCount() const { return static_cast<int>(PolylineNames.size()); }

    // ---- item operations ----
    // Neither makes an undo record nor redraws: the callers do both. Names
    // are matched without regard to case and only the first match is acted
    // on; a name that matches no entry leaves the layer unchanged. Nothing
    // here refuses a duplicate name (the dialogs do).

    // Appends an entry and a polygon feature (fill colour, border colour,
    // border width in millimetres) with one ring holding `points` in order,
    // its value the new entry's index.
    void AddPolygon(const QString& name, const QString& group, std::int32_t fillColor, std::int32_t borderColor,
                    double borderWidth, const std::vector<zr::model::D2DPoint>& points);
    // Appends an entry and a curve feature (colour, line width) with one
    // part holding `points`.
    void AddPolyline(const QString& name, const QString& group, std::int32_t color, double width,
                     const std::vector<zr::model::D2DPoint>& points);
    // Renames the entry called `oldName` and sets its group and colours;
    // every feature of that entry takes the colours and width, and its first
    // ring (made when it has none) the new points. Further rings stay.
    void UpdatePolygon(const QString& oldName, const QString& newName, const QString& group, std::int32_t fillColor,
                       std::int32_t borderColor, double borderWidth, const std::vector<zr::model::D2DPoint>& points);
    void UpdatePolyline(const QString& oldName, const QString& newName, const QString& group, std::int32_t color,
                        double width, const std::vector<zr::model::D2DPoint>& points);
    // Erases the entry called `name` and deletes its features; the entries
    // after it move down by one and their features' values with them.
    void RemovePolygon(const QString& name);
    void RemovePolyline(const QString& name);
    // The base class's feature operations stay callable beside the named
    // ones above.
    using CBaseGroup::AddPolygon;
    using CBaseGroup::RemovePolygon;

    // The entry index of a name (first match, any case); -1 when none.
    int FindPolygonEntry(const QString& name) const;
    int FindPolylineEntry(const QString& name) const;
    // The entry a polygon (curve) feature's value names; -1 when the value
    // is not the index of an existing entry (a damaged or foreign layer).
    int PolygonEntryOfValue(double value) const;
    int PolylineEntryOfValue(double value) const;

    // ---- reading the outlines ----
    // One item per polygon (curve) feature in feature order, with its entry
    // and first ring. A feature whose value names no entry is left out.
    std::vector<SectionOutlineItem> PolygonItems() const;
    std::vector<SectionOutlineItem> PolylineItems() const;

    // ---- archive ----
    // The base record, then "SectionPolygon_1.1.0": the four polygon lists
    // (count, then elements), LayerKind and the three polyline lists. A tag
    // of another name (any case) or a newer version throws
    // CArchiveException(badSchema); a 1.0.0 record has no polyline part and
    // reads as a polygon layer without polylines. Counts are checked before
    // anything is allocated, lists of one kind must agree in length, and the
    // kind and lists change only once the whole record was read.
    void Serialize(CArchive& ar) override;
};

} // namespace zr::section
