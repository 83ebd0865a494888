#pragma once
// The base of every layer and item a map, section or layout page holds: four
// owned vectors of features (points, curves, polygons, annotations), the
// group's attributes, an optional mask, its archive record, drawing, picking,
// moving, scaling and snapping. Subclasses tell themselves apart by the type
// code and extend Serialize, Copy, drawing and the own-geometry steps.
#include "Feature.h"
#include "Geometry.h"
#include "MapGroupType.h"

#include <QPoint>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class CArchive;
class QPainter;

namespace zr::model {

class MapDrawContext;
class MaskPolygons;
class ZrBase;
struct ZrRect;
// The page's layer-tree handle (opaque here; see ZrLayerTree.h).
struct ZrTreeItemHandle;
using ZrTreeItem = ZrTreeItemHandle*;

// Coordinate kinds: features in page centimetres (y down) or in data
// coordinates drawn through the page's map transform.
inline constexpr int kCoordPageUnits = 16;
inline constexpr int kCoordData = 32;

// Written as "BaseGroup_2.0.3"; opacity from 2.0.2, the mask record from 2.0.3.
inline constexpr int kBaseGroupVersion = 20003;
inline constexpr int kBaseGroupVersionOpacity = 20002;
inline constexpr int kBaseGroupVersionMask = 20003;

class CBaseGroup {
public:
    CBaseGroup();
    // Hands the features to the background deleter and frees the mask.
    virtual ~CBaseGroup();
    CBaseGroup(const CBaseGroup&) = delete;
    CBaseGroup& operator=(const CBaseGroup&) = delete;

    static std::unique_ptr<CBaseGroup> CreateObject() { return std::make_unique<CBaseGroup>(); }

    // Fields the pages, layer panes and tools read and write directly.
    int type = 0;                  // group type code; not copied by Copy
    QString name;                  // the page keys its groups by it
    D2DBox pageExtent;             // cache, see GetMapExtent
    ZrTreeItem treeItem = nullptr; // the group's item in the page's layer tree
    int drawOrder = 0;             // 0 is the top of the tree, drawn last
    bool visible = true;
    bool editable = true;
    bool movable = false;

    // ---- archive (BaseGroupArchive.cpp) ----
    // Stores or loads the shared group record, stepping the global progress
    // display. Loading expects a freshly constructed group: on any failure
    // (wrong tag, damaged or truncated record, cancel on the progress
    // display) it throws CArchiveException and the group is left as it was,
    // without any feature or mask of the failed record.
    virtual void Serialize(CArchive& ar);

    // ---- data and copying (CBaseGroup.cpp) ----
    // Deep copy of everything but the type code (kept) and the tree item
    // (cleared); a source without a mask leaves the target's mask alone.
    // Returns this. Copying onto itself does nothing.
    virtual CBaseGroup* Copy(const CBaseGroup* source);

    // ---- drawing and picking (BaseGroupDraw.cpp) ----
    // Crisp renderers over the visible map rectangle; no progress, no opacity.
    virtual bool DrawGdi(QPainter* dc, MapDrawContext* ctx);
    // Antialiased renderers at the given opacity (0..255), culled against the
    // visible page (kind 16) or map (kind 32) rectangle. False when the user
    // cancelled on the global progress display.
    virtual bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha);

    virtual QString GetName() const { return name; }
    // Recomputes the page extent where the coordinate kind allows and returns
    // the cache; null for a data group whose page has no draw context.
    virtual D2DBox* GetMapExtent();
    // Recomputes the union of the feature boxes (the owner's map data
    // rectangle when that is empty), writes it to out and returns out.
    virtual D2DBox* GetDataExtent(D2DBox* out);

    // The page's entry: culls the group against the visible page area, clips
    // to the mask and draws through DrawGdiPlus with the group's opacity.
    // False asks the page to stop drawing (cancelled, unmasked groups only).
    virtual bool DrawClipped(QPainter* dc, MapDrawContext* ctx);
    // Brings every cache the drawing reads up to date (the page extent, the
    // features' boxes and page-units flags), then PrepareForDraw. Called on
    // the user-interface thread after a change, so that a background drawing
    // (a context with feedback) reads them without writing.
    void PrepareDrawCaches();
    // The page extent a drawing culls the group with: for a background
    // drawing the one PrepareDrawCaches left (empty for a data group off a
    // page), else GetMapExtent.
    D2DBox DrawnPageExtent(const MapDrawContext* ctx);
    // True when a background drawing of the group may run in bands of rows
    // on several threads (RowBandDraw.h): its drawing reads only its
    // prepared features and fields. A class that draws more overrides it.
    virtual bool CanDrawInBands() const;
    // The group's own caches (a layer's frame outline, ...); nothing here.
    virtual void PrepareForDraw() {}

    // ---- moving, scaling, snapping (BaseGroupEdit.cpp) ----
    // Does nothing unless force is true or the group is movable.
    virtual void Offset(double dx, double dy, bool force);

    // Scales about the side or corner of the data extent opposite handle
    // 0..7 (clockwise from the top edge as seen on screen).
    void ScaleByHandle(double factor, int handle);
    // x -> (x - x0) * sx + x1, y -> (y - y0) * sy + y1 for every coordinate.
    void Scale(double sx, double sy, double x0, double y0, double x1, double y1);
    // Scale that maps the page extent onto target. An extent of zero width
    // (height) leaves that axis's scale at 1 and only moves it.
    void FitToRect(const D2DBox& target);
    // The first point, annotation anchor, curve vertex or polygon vertex
    // strictly inside the square of half side tolerance around (x, y).
    bool SnapToVertex(double x, double y, double tolerance, D2DPoint& out) const;
    // The foot of the perpendicular on the line through the nearest curve or
    // polygon segment, when that segment lies within tolerance.
    bool SnapToLine(double x, double y, double tolerance, D2DPoint& out) const;

    // The feature under a device position of the client area: every culled
    // candidate is rendered around the position, and among those that cover
    // a pixel of the 7 x 7 window the one with the smallest box area wins
    // (ties go to the first in the order points, annotations, curves,
    // polygons). The window's background is the painter's background colour.
    FEATURE* PickFeature(QPoint point, const ZrRect& client, QPainter* dc, MapDrawContext* ctx);

    // ---- accessors ----
    QString GetViewName() const { return m_viewName; }
    void SetViewName(QString viewName) { m_viewName = std::move(viewName); }
    int GetViewId() const { return m_viewId; }
    void SetViewId(int viewId) { m_viewId = viewId; }
    int GetCoordKind() const { return m_coordKind; }
    void SetCoordKind(int kind) { m_coordKind = kind; }
    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int opacity) { m_opacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity); }
    MaskPolygons* GetMask() const { return m_mask.get(); }
    // Replaces (and frees) any mask held before; null removes the mask.
    void SetMask(std::unique_ptr<MaskPolygons> mask);
    ZrBase* GetOwner() const { return m_owner; }
    void SetOwner(ZrBase* owner) { m_owner = owner; }
    // The cached data extent as last computed (or stored by a subclass).
    const D2DBox& CachedDataExtent() const { return m_dataExtent; }
    // Forgets the union of the feature boxes that the extents are made from.
    // The group's own mutators call it; code that changes a feature it got
    // from the group calls it too (or works inside a change of the page,
    // see ZrBase::BeginChange, after which the page is prepared anew).
    void FeaturesChanged() { m_featureUnionValid = false; }
    void SetDataExtent(const D2DBox& box) { m_dataExtent = box; }

    // ---- features ----
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
    int GetPolygonCount() const { return static_cast<int>(m_polygons.size()); }
    int GetAnnoteCount() const { return static_cast<int>(m_annotes.size()); }
    // Null when index is outside 0 .. count - 1.
    D2PointFeature* GetPoint(int index) const;
    D2CurveFeature* GetCurve(int index) const;
    D2PolygonFeature* GetPolygon(int index) const;
    D2AnnoteFeature* GetAnnote(int index) const;

    // Position in the vector of the feature's type (1..4), or -1.
    int IndexOfFeature(const FEATURE* feature) const;
    int IndexOfAnnote(const FEATURE* feature) const;

    // The group takes ownership; null is ignored. A point with a built-in
    // symbol (negative code) gets half size = size / 20, times the page's
    // horizontal scale for a data group (page: the argument, else the owner).
    void AddPoint(std::unique_ptr<D2PointFeature> point, ZrBase* page = nullptr);
    // The half size AddPoint gives a built-in symbol of `size` in this group
    // on its owner page (restyling a layer's points keeps them drawn alike).
    float BuiltInSymbolHalfSize(float size) const;
    void AddCurve(std::unique_ptr<D2CurveFeature> curve);
    void AddPolygon(std::unique_ptr<D2PolygonFeature> polygon);
    void AddAnnote(std::unique_ptr<D2AnnoteFeature> annote);
    // Insert at index; an index outside 0..count appends.
    void InsertPoint(std::unique_ptr<D2PointFeature> point, int index, ZrBase* page = nullptr);
    void InsertCurve(std::unique_ptr<D2CurveFeature> curve, int index);
    void InsertPolygon(std::unique_ptr<D2PolygonFeature> polygon, int index);
    void InsertAnnote(std::unique_ptr<D2AnnoteFeature> annote, int index);
    // Appends in order; null entries are skipped. Points are sized as
    // AddPoint sizes them on the owner page, unless `sized` says their
    // built-in symbols carry BuiltInSymbolHalfSize's half size already.
    void AppendPoints(std::vector<std::unique_ptr<D2PointFeature>> points, bool sized = false);
    void AppendCurves(std::vector<std::unique_ptr<D2CurveFeature>> curves);
    void AppendAnnotes(std::vector<std::unique_ptr<D2AnnoteFeature>> annotes);

    // Remove and delete the first occurrence of the pointer; a feature that
    // is not in the group is neither removed nor deleted (false).
    bool RemovePoint(const FEATURE* feature);
    bool RemoveCurve(const FEATURE* feature);
    bool RemovePolygon(const FEATURE* feature);
    bool RemoveAnnote(const FEATURE* feature);
    // Dispatches on the feature's type to the remove above.
    bool DeleteFeature(const FEATURE* feature);
    // Like Remove*, but hands the feature back instead of deleting it.
    std::unique_ptr<FEATURE> TakeFeature(const FEATURE* feature);

    // Deletes the curves (annotations) on the calling thread.
    void ClearCurves();
    void ClearAnnotes();
    // Empties all four vectors at once; the features are deleted on the
    // background deleter thread and must not be touched afterwards.
    void ClearFeatures();
    // Exchanges the features (all four vectors) and the data extents of two
    // groups, nothing else: a layer built apart takes the place of another's
    // features without copying them.
    void SwapFeatures(CBaseGroup& other);
    // Blocks until every feature handed to the background deleter so far has
    // been deleted (tests, and shutdown paths that want a quiet process).
    static void WaitForClearing();

    // Sum of |signed area| over the polygons.
    double GetTotalPolygonArea() const;

protected:
    // Steps of subclasses that keep geometry outside the four vectors
    // (frames, anchors): called at the end of Offset (when it moves) and of
    // Scale; ScaleByHandle calls neither.
    virtual void OffsetOwnGeometry(double dx, double dy) { (void)dx; (void)dy; }
    virtual void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
    {
        (void)sx; (void)sy; (void)x0; (void)y0; (void)x1; (void)y1;
    }
    // Areas a subclass keeps outside the polygon vector (a section's cells,
    // by the hundred thousand, as plain arrays). They count into the extents
    // through OwnGeometryBox and are saved as polygons ahead of the vector's,
    // so that a file holds them as it would hold polygon features:
    // WriteOwnPolygon writes record `index` (0 .. OwnPolygonCount() - 1) as
    // D2PolygonFeature::SerializeVersion would. It may run on several threads
    // at once and must only read.
    virtual D2DBox OwnGeometryBox() const { return D2DBox(); }
    virtual std::size_t OwnPolygonCount() const { return 0; }
    virtual void WriteOwnPolygon(CArchive& ar, std::size_t index) const { (void)ar; (void)index; }

    D2DBox m_dataExtent;

private:
    // The union of the feature boxes, walked again only after a change:
    // finding it means reading every vertex of the group.
    D2DBox FeatureUnion();

    D2DBox m_featureUnion;
    bool m_featureUnionValid = false;
    QString m_viewName = QStringLiteral("Data");
    int m_viewId = 0;
    int m_coordKind = kCoordData;
    int m_opacity = 255;
    std::unique_ptr<MaskPolygons> m_mask;
    ZrBase* m_owner = nullptr;

    std::vector<std::unique_ptr<D2PointFeature>> m_points;
    std::vector<std::unique_ptr<D2CurveFeature>> m_curves;
    std::vector<std::unique_ptr<D2PolygonFeature>> m_polygons;
    std::vector<std::unique_ptr<D2AnnoteFeature>> m_annotes;
};

// Width and height in page centimetres of text in the default face at the
// given height in millimetres, measured at dpiX by dpiY logical pixels per
// inch. An empty text has width 0.
D2DPoint MeasureTextExtent(const QString& text, double heightMm, double dpiX = 96.0, double dpiY = 96.0);

} // namespace zr::model
