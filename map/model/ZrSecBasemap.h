#pragma once
// The page of a section or integrated map: a tree of rectangular views on the
// paper (the main view, plan-map views, section groups and their sections,
// small item views), the layers of every view keyed by name and view id, the
// layer tree that mirrors them, the page setup of the paper, the grid
// property files and the settings file, the drawing of the whole page, its
// archive, the layout and editing of views, and the section undo history.
#include "Geometry.h"
#include "ZrBase.h"
#include "ZrLayerTree.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class QPainter;
class ZrDataBase;

namespace zr::model {

class CBaseGroup;
class CSecHTYStack;
class MapDrawContext;

// View kinds.
inline constexpr int kViewKindNone = -1;      // a record not yet given a kind
inline constexpr int kViewKindMain = 0;       // the page's main view
inline constexpr int kViewKindItem = 1;       // legend, title block, north arrow
inline constexpr int kViewKindPlan = 2;       // plan map with scale and data range
inline constexpr int kViewKindSectionSet = 3; // group of section views
inline constexpr int kViewKindSection = 4;    // one section inside a group

// Layout modes of a view's children.
inline constexpr int kViewLayoutRow = 0;    // side by side
inline constexpr int kViewLayoutColumn = 1; // stacked, the first at the top
// any other value: a grid filled row by row

// Layer-tree images of section pages.
inline constexpr int kSecTreeImageMain = 0;
inline constexpr int kSecTreeImageItem = 1;
inline constexpr int kSecTreeImagePlan = 2;
inline constexpr int kSecTreeImageSectionSet = 3;
inline constexpr int kSecTreeImageSection = 5;
inline constexpr int kSecTreeImageGroup = 6;
inline constexpr int kSecTreeImageGrid = 7;

// Paper outline colour and the default frame colour (0x00BBGGRR).
inline constexpr std::int32_t kSecPaperOutlineColor = 0xE1E1E1;
inline constexpr std::int32_t kSecDefaultFrameColor = 0xC80000;

// One view of the page, held by value. Page units are centimetres with y
// growing down the paper.
struct ParentName {
    QString strName;         // view name; the view name of its groups
    bool bVisible = true;    // shown, with all its descendants and groups
    bool bShowFrame = true;  // frame drawn; the rectangle counts for the extent
    bool bCoaxial = false;   // section layers of the subtree share one x range
    std::int32_t clrFrame = kSecDefaultFrameColor; // frame pen colour (0x00BBGGRR)
    bool bMovable = false;   // may be dragged; top-level views only
    int nId = -1;            // unique in the page, >= 1 once added
    int nParentId = -1;      // -1: top level
    D2DBox rcView;           // rectangle on the page
    // The inner frame: insets from the left, right, top (minimum y) and
    // bottom (maximum y) sides; a section view's layers are fitted inside.
    double dLeftMargin = 0.0;
    double dRightMargin = 0.0;
    double dUpMargin = 0.0;
    double dDownMargin = 0.0;
    int nOrder = -1;         // place among its siblings
    int nKind = kViewKindNone;
    int nLayout = kViewLayoutColumn;
    int nRows = 1;           // of the last arrangement; not stored
    int nColumns = 1;        // of the last arrangement; not stored
    int nImage = 1;          // tree image of the view's item
    double dScale = 0.0;     // map scale of a plan view
    D2DBox rcExtra;          // map coordinates a plan view shows

    // The inner frame as a box of insets (xmin left, xmax right, ymin top,
    // ymax bottom), the form the archive stores.
    D2DBox InnerFrame() const { return D2DBox(dLeftMargin, dRightMargin, dUpMargin, dDownMargin); }
    void SetInnerFrame(const D2DBox& insets)
    {
        dLeftMargin = insets.xmin;
        dRightMargin = insets.xmax;
        dUpMargin = insets.ymin;
        dDownMargin = insets.ymax;
    }
};

// What one layer-tree item stands for: a view item {view id, null}, a group
// item {-1, group}. The tree keeps both halves per item (ZrLayerTree's item
// group and item view id), so nothing is allocated per item.
struct LayerItemData {
    int nViewId = -1;
    CBaseGroup* pGroup = nullptr;
};

// The paper of a section page. Margins in the order top, left, bottom, right.
struct PageSetupParam {
    QString strPaperName;
    int nLayout = 0;
    double dWidth = 0.0;  // cm
    double dHeight = 0.0; // cm
    double dTopMargin = 0.0;
    double dLeftMargin = 0.0;
    double dBottomMargin = 0.0;
    double dRightMargin = 0.0;
};

// What a section layer offers the page so that the sections of one view can
// share a horizontal data range. Section layer classes derive from CBaseGroup
// and from this; the page asks it of the type codes that map their x through
// a horizontal range (24, 32-35, 37, 39, 40, 48, 51) and leaves other groups alone.
class ZrSectionRangeLayer {
public:
    virtual ~ZrSectionRangeLayer() = default;
    // The layer's current horizontal data range, as it holds it.
    virtual double GetHorizontalStart() const = 0;
    virtual double GetHorizontalEnd() const = 0;
    // Sets the horizontal data range and re-maps the x of every feature from
    // the old mapping onto the frame; nothing when both are unchanged.
    virtual void SetHorizontalRange(double end, double start) = 0;
    // A section axis along x (direction 1): its range is what coaxial
    // sections share.
    virtual bool IsHorizontalAxis() const { return false; }
};

// What a layer that shows the scale of a plan view (the scale bar) offers
// the page: resizing the view changes its scale, and the layer takes the new
// scale as its ground distance and rebuilds itself. The model cannot reach
// the item classes; the scale bar derives from CBaseGroup and from this.
class ZrViewScaleLayer {
public:
    virtual ~ZrViewScaleLayer() = default;
    // The id of the view whose scale the layer shows; -1 for none.
    virtual int GetScaleViewId() const = 0;
    // Takes scale as the ground distance and rebuilds the features.
    virtual void ShowViewScale(double scale) = 0;
};


// ---- picking, linked cursor, pasting (ZrSecBasemapPick.cpp, ZrSecBasemapPaste.cpp) ----
// What a line section (the section layers of type 24, 32, 33 and 51, which
// carry their own section frame) offers the page for the linked cursor.
// Section coordinates are (horizontal position along the line, value).
class ZrLineSectionLayer {
public:
    virtual ~ZrLineSectionLayer() = default;
    // Strictly inside the section's frame.
    virtual bool PtInFrame(double x, double y) const = 0;
    // Page point of a section point, clamped to the data ranges.
    virtual D2DPoint SectionToPage(double d, double v) const = 0;
    // Section point of a page point, clamped to the frame.
    virtual D2DPoint PageToSection(double px, double py) const = 0;
    // What the section was built from: the database path, the line index
    // and the horizontal channel (-1: the horizontal axis is the point
    // index). A section without a database leads no cursor into plan views.
    virtual QString SectionDatabasePath() const { return QString(); }
    virtual int SectionLineIndex() const { return 0; }
    virtual int SectionHorizontalChannel() const { return -1; }
};

// The choices and item rebuilds a paste of plan-map layers needs from the
// layers of the items library and the pickers of the section dialogs, which
// the model cannot reach. Empty members leave the pasted layer as cloned.
struct SecPasteHooks {
    // Chooses the plan view a pasted scale bar is based on among viewIds (the
    // top-level plan views in child order); -1 for none ("No Basis", Cancel).
    std::function<int(const std::vector<int>& viewIds)> selectScaleView;
    // Links the pasted scale bar (already renamed) to the view and gives it
    // the view's scale as ground distance, then rebuilds it.
    std::function<void(CBaseGroup& scaleBar, int viewId, double scale)> bindScaleBar;
    // Chooses the grid layer a pasted colour legend shows among grids (the
    // page's grid layers in key order); null for none ("None", Cancel).
    std::function<CBaseGroup*(const std::vector<CBaseGroup*>& grids)> selectLegendGrid;
    // Gives the pasted legend the linked view id, its colours (0x00BBGGRR) and
    // values (replacing both lists), then rebuilds it.
    std::function<void(CBaseGroup& legend, int viewId, const std::vector<std::int32_t>& colors,
                       const std::vector<double>& values)>
        bindLegend;
};

class ZrSecBasemap : public ZrBase {
public:
    // The newest archive version this page writes and reads ("SecBasemap_1.1.5").
    static constexpr int kArchiveVersion = 10105;
    // Versions from which the view record holds its later fields.
    static constexpr int kArchiveVersionKind = 10100;      // kind, scale
    static constexpr int kArchiveVersionFrameColor = 10101;
    static constexpr int kArchiveVersionCoaxial = 10102;
    static constexpr int kArchiveVersionExtra = 10103;     // data range
    static constexpr int kArchiveVersionMargins = 10104;   // inner frame
    static constexpr int kArchiveVersionLayout = 10105;

    ZrSecBasemap();
    ~ZrSecBasemap() override;

    // ---- page fields (ZrSecBasemap.cpp) ----
    // The section undo history; the page owns it.
    CSecHTYStack* GetHistory() const { return m_history.get(); }
    // Sets both map scales at once.
    void SetScale(double scaleX, double scaleY)
    {
        m_scaleX = scaleX;
        m_scaleY = scaleY;
    }
    const PageSetupParam& GetPageSetup() const { return m_pageSetup; }
    // The page set-up's paper, as its width and height lay it out.
    ZrPageSheet GetPageSheet() const override;
    void SetPageSetup(const PageSetupParam& setup) { m_pageSetup = setup; }
    // 1 hides the paper outline in the drawing.
    int IsPaperOutlineHidden() const { return m_paperOutlineHidden; }
    void SetPaperOutlineHidden(int hidden) { m_paperOutlineHidden = hidden; }

    // ---- view records (ZrSecBasemap.cpp) ----
    const std::vector<ParentName>& Views() const { return m_views; }
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    // The record at index; throws std::invalid_argument outside 0 .. count - 1.
    ParentName& GetViewAt(int index);
    // The first record with that id; null when none.
    ParentName* GetViewById(int id);
    const ParentName* GetViewById(int id) const;
    // The record with exactly that name (case-sensitive) under parentId.
    ParentName* FindView(const QString& name, int parentId);
    // The largest view id; 0 without views or when all ids are below 1.
    int GetMaxViewId() const;
    // Movable for a top-level view, forced off for any other; null for an unknown id.
    ParentName* SetViewMovable(int id, bool movable);
    bool IsViewMovable(int id) const;
    // False as soon as a view on the way from id up to the top is hidden;
    // an id without a record ends the walk with true.
    bool IsViewChainVisible(int id) const;
    // Own visible flag set and the parent chain visible.
    bool IsViewShown(const ParentName& view) const;
    // False for null or an invisible group; true when its view is missing or shown.
    bool IsGroupShown(const CBaseGroup* group) const;
    // Appends id, then the subtree of every child (array order), depth first.
    void CollectViewTree(int id, std::vector<int>& ids) const;
    // Appends the ids of the children of parentId (-1: the top-level views),
    // ordered by their order field as the page has always sorted them.
    void GetChildViews(int parentId, std::vector<int>& ids) const;
    // Appends copies of the records, then rebuilds the layer tree (no redraw).
    void AddViews(const std::vector<ParentName>& views);
    // Moves the view, its descendants and all their groups (movable or not).
    void OffsetView(int id, double dx, double dy);
    // Renames the view of the groups of id; with a tree also the view's item
    // and the record (true), without one false.
    bool RenameView(const QString& oldName, int id, const QString& newName);
    // Renames the first main view and rebuilds the tree; false without one.
    bool RenameMainView(const QString& name);
    // The frames of the shown views (not item views) and their groups'
    // extents; the groups' full extent when that is empty. Points into the page.
    D2DBox* GetViewsExtent();
    // Union of the extents of the shown groups of the view and its descendants.
    void GetViewSubtreeExtent(D2DBox& out, int id);
    // Gives the section layers of the view's subtree their horizontal range:
    // one shared range for a coaxial view, each its own otherwise.
    void SyncSectionRanges(int id);

    // ---- groups (ZrSecBasemap.cpp) ----
    // The key of a group of a view: "<name>_<view id>".
    static QString ViewGroupKey(const QString& name, int viewId);
    // Stores group under (name, viewId), removing and deleting one already
    // there; the page owns it. With a tree its item goes first or last under
    // its view's item. Returns the stored group; null for null.
    CBaseGroup* AddGroup(const QString& name, std::unique_ptr<CBaseGroup> group, const QString& viewName,
                         int viewId, bool putFirst);
    CBaseGroup* FindGroupInView(const QString& name, int viewId) const;
    // Re-keys the group under its new name (moving a grid's property file);
    // false when the group is not stored under its key or the new key is
    // taken by another group.
    bool RenameGroup(CBaseGroup* group, const QString& newName);
    // The groups of the view in ascending draw order (ties in key order); the
    // array is emptied first.
    void GetViewGroups(int id, std::vector<CBaseGroup*>& groups) const;
    // Copies of the records of the view and its descendants (array order) and
    // their groups in ascending draw order; both arrays are replaced.
    void GetViewSubtree(int id, std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups) const;
    // All groups in ascending draw order, ties in key order.
    std::vector<CBaseGroup*> GroupsInDrawOrder() const;

    // ---- layer tree (ZrSecBasemap.cpp); nothing happens without a tree ----
    ZrTreeItem FindViewTreeItem(const QString& name, int id) const;
    ZrTreeItem FindViewTreeItemFrom(const QString& name, int id, ZrTreeItem item) const;
    // The view's item, made (with its parents' items) when missing; null
    // without a tree or a record.
    ZrTreeItem GetViewTreeItem(const QString& viewName, int id);
    LayerItemData GetItemData(ZrTreeItem item) const;
    void SetItemData(ZrTreeItem item, const LayerItemData& data);
    // Clears the item data of item's descendants.
    void FreeItemData(ZrTreeItem item);
    // Clears all item data and deletes every item.
    void ClearLayerTree();
    // Main view first, first item view second, the other views by order,
    // then the groups in ascending draw order.
    void RebuildLayerTree(bool redraw) override;
    // Draw orders 0, 1, ... in the tree's depth-first order.
    bool UpdateDrawOrder() override;

    // ---- grid property files and settings (ZrSecBasemap.cpp) ----
    // "<image folder><map name>_<key>.pro" of a grid layer under key.
    QString GridPropertyPath(const QString& key) const;
    void SaveGridProperties();
    void LoadGridProperties();
    void DeleteGridProperties();
    // After the map file moved from oldFilePath to the page's file path: the
    // property files this map gave its grid layers move to the new name.
    void FollowRenamedFile(const QString& oldFilePath);
    // "<map folder>ZrSec_<map name>.ini".
    QString GetIniFilePath() const;

    // ---- drawing (ZrSecBasemapDraw.cpp) ----
    // The whole page: paper outline, view frames, groups from the highest
    // draw order down, the current group last. False when a group asked to
    // stop (or a background drawing was cancelled).
    bool DrawMapPage(QPainter* painter, MapDrawContext* context);
    // The page's drawing entry for render jobs, printing and export.
    bool Draw(QPainter* painter, MapDrawContext* context) override;
    // Brings every cache a drawing reads up to date on this thread.
    void PrepareForDraw() override;
    // What navigation fits and scrolls over: the views extent.
    D2DBox* GetFullExtent(bool withPaper) override;

    // ---- archive (ZrSecBasemapArchive.cpp) ----
    // Stores, or loads into a fresh page and takes its contents over only
    // when the whole record was read: a damaged record, an unregistered group
    // type or a cancel throws CArchiveException and leaves this page as it
    // was. The file path is kept.
    void Serialize(CArchive& ar);
    // Reads a new page; throws as Serialize does, and then no page exists.
    static std::unique_ptr<ZrSecBasemap> Load(CArchive& ar, const QString& filePath = QString());
    static std::unique_ptr<ZrSecBasemap> CreateObject() { return std::make_unique<ZrSecBasemap>(); }

    // ---- layout and editing (ZrSecBasemapLayout.cpp) ----
    // Resizes or moves view id onto rect: the main view sets the page
    // margins; other views carry their subtree, groups and inner frame along.
    void SetViewRect(int id, const D2DBox& rect);
    // Maps the view's groups from oldRect onto newRect and resyncs ranges.
    void RescaleView(int id, const D2DBox& oldRect, const D2DBox& newRect);
    // Places the children of id by its layout mode; false for an unknown id.
    bool ArrangeChildViews(int id);
    // The id of the child of parentId named name (any case), else of a new view.
    int FindOrAddView(const QString& name, int parentId, const D2DBox& rect, int kind, int image);
    // Removes the view, its descendants, their groups and items; true.
    bool DeleteView(int id);
    // As DeleteView, but the groups are taken out alive (the caller holds
    // them); false for an unknown id.
    bool DetachView(int id);

    // ---- picking and linked cursor (ZrSecBasemapPick.cpp) ----
    // Page points; "inside" is strict. The line sections are the shown
    // groups of type 24, 32, 33 and 51 that are ZrLineSectionLayer.
    // The smallest top-level view (not an item view, visible, not empty)
    // strictly containing point; on equal areas the later in the array. -1: none.
    int PickViewAt(const D2DPoint& point) const;
    // preferred when it is shown and its map extent contains point; else the
    // shown group with the smallest map extent containing point (on equal
    // areas the first in key order); null when none.
    CBaseGroup* PickGroupAt(const D2DPoint& point, CBaseGroup* preferred);
    // The shown line section with the smallest data extent containing point
    // (ties: first in key order); null when none.
    CBaseGroup* PickLineSectionAt(const D2DPoint& point);
    // ids is emptied, then gets viewId (when it is not -1 and touches rect),
    // then every other top-level, non-item, non-empty view after the first
    // record whose rectangle touches rect. B touches R when one of B's x
    // edges lies in [R.xmin, R.xmax] and one of its y edges in [R.ymin,
    // R.ymax]: a view covering rect without an edge inside does not touch it.
    void GetViewsTouchingRect(const D2DBox& rect, int viewId, std::vector<int>& ids) const;
    // groups is emptied, then gets first (when its map extent touches rect),
    // then every other group in key order whose map extent touches rect;
    // visibility is not tested.
    void GetGroupsTouchingRect(const D2DBox& rect, CBaseGroup* first, std::vector<CBaseGroup*>& groups);
    // The linked cursor between sections: points is emptied, then gets the
    // page point of the same section position on every visible line section
    // (the one under point included, key order) where it lies inside the frame.
    void MapPointToSections(const D2DPoint& point, std::vector<D2DPoint>& points);
    // The linked cursor from a section to the top-level plan views: points is
    // emptied, then gets, per plan view whose data range holds the survey
    // position of the section point under point, its page point. Nothing when
    // the section's database is not open (DatabaseLookup) or a channel is
    // missing; plan views with a data range or rectangle of zero width or
    // height are skipped.
    void MapPointToMapViews(const D2DPoint& point, std::vector<D2DPoint>& points);
    // The open database of a path, as the application finds it; null when
    // none is open. The application installs it once (an empty one removes it).
    using DatabaseLookup = std::function<ZrDataBase*(const QString& path)>;
    static void SetDatabaseLookup(DatabaseLookup lookup);
    static ZrDataBase* FindOpenDatabase(const QString& path);

    // ---- pasting and merging (ZrSecBasemapPaste.cpp) ----
    // Each clones groups into the page (plan layers converted to page
    // centimetres), adds the views they need with unique names and ids,
    // gives the clones unique keys, records one "create views" step in the
    // history and rebuilds the layer tree; views and groups are emptied (the
    // groups themselves are not touched). The caller holds a MapEditScope
    // around the call. Refused (false, message set, nothing changed) when a
    // lone group has no receiving view (targetViewId names no view) or there
    // is nothing to paste.
    // Plan-map layers: kinds 1 and 5 go to the top-level "Base Map" view
    // (made when missing), a view record of another kind becomes a new view
    // under targetViewId, a lone group of another kind goes into it.
    bool PastePlanMapLayers(int targetViewId, std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups,
                            int kind, const SecPasteHooks& hooks = {}, QString* message = nullptr);
    // Section-map layers: view records get ids past the largest id, the top
    // one a unique name under targetViewId (kind 5: "Base Map"), whose
    // children are then arranged.
    bool MergeViews(int targetViewId, std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups, int kind,
                    QString* message = nullptr);
    // Moves the child views of section group sourceId (with their layers)
    // into section group targetId, then takes sourceId with what is left off
    // the page into a "delete views" record: undoing that record brings the
    // group back. Pushes one record per child and the delete record. False
    // (nothing changed) for the same or an unknown id.
    bool MergeSectionGroup(int sourceId, int targetId, QString* message = nullptr);
    // A name no view under parentId has (ignoring case): name, else
    // "name_1", "name_2", ...
    QString UniqueViewName(const QString& name, int parentId) const;

protected:
    bool CountsForFullExtent(const CBaseGroup& group) const override;
    // A grid layer removed for good takes its property file along.
    void OnGroupRemoved(CBaseGroup& group) override;

private:
    // DeleteView and DetachView of an existing view: its subtree, groups
    // (removed for good, or let go of when detachGroups) and tree items.
    void RemoveViewTree(int id, bool detachGroups);

    // ---- pasting (ZrSecBasemapPaste.cpp) ----
    // The order of the step-th view added now: past every order in use and
    // at least the view count plus step.
    int NextViewOrder(std::int64_t step) const;
    // The top-level view named "Base Map" (any case); null when none.
    ParentName* FindTopBaseMap();
    // A new top-level item view "Base Map" past the largest id, not yet added.
    ParentName NewBaseMapRecord() const;
    // Files a clone under a free key ("<name>_<n>" when its own is taken)
    // and gives a grid layer a property file of its own.
    CBaseGroup* StorePastedClone(std::unique_ptr<CBaseGroup> clone);
    // Binds a pasted scale bar or colour legend to a view or grid of the page.
    void FollowUpPastedItem(CBaseGroup& clone, const SecPasteHooks& hooks);
    // The end of a paste: one history step of the views and layers made,
    // the clipboard's arrays spent, the tree rebuilt.
    void FinishPaste(const std::vector<ParentName>& created, const std::vector<CBaseGroup*>& clones,
                     std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups);

    void Store(CArchive& ar);
    void ReadInto(CArchive& ar);
    void TakeContentsFrom(ZrSecBasemap& other);
    // Moves a re-keyed grid layer's property file to the new key.
    void MoveGridProperty(CBaseGroup& group, const QString& newKey);
    // Inserts a group's item under parent with its image, check box and data.
    ZrTreeItem InsertGroupItem(CBaseGroup& group, ZrTreeItem parent, bool first);
    // A group item at the root: directly after the first root item when
    // first is set, else last.
    ZrTreeItem InsertRootGroupItem(CBaseGroup& group, bool first);

    std::vector<ParentName> m_views;
    PageSetupParam m_pageSetup;
    std::unique_ptr<CSecHTYStack> m_history;
    int m_paperOutlineHidden = 0;
    D2DBox m_viewsExtent;
};

} // namespace zr::model
