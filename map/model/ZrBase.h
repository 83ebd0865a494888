#pragma once
// One 2-D map page: the named groups that make it up, the paper and layout,
// the scale, the coordinate system, the draw context and the link to the
// layer tree that mirrors the groups. Plan and section pages derive from it
// and draw themselves through Draw; it has no archive of its own (each page
// writes these fields in its own record).
#include "Geometry.h"
#include "ZrLayerTree.h"

#include <QString>
#include <QtGlobal>

class QPainter;

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zr::model {

class CBaseGroup;
class MapDrawContext;
class ZrLayerTree;
struct ZrPaperSize;
struct ZrTemplate;

// The sheet of paper a page is laid out on, as it is laid out (a turned
// sheet has its width and height exchanged): centimetres from the page's
// origin, and the paper's name. Printing and export put the page on it.
struct ZrPageSheet {
    double width = 0.0;
    double height = 0.0;
    QString name;
    // A sheet with both sides positive and finite; a page without paper has none.
    bool IsValid() const;
};

class ZrBase {
public:
    using GroupMap = std::map<QString, std::unique_ptr<CBaseGroup>>;

    ZrBase();
    virtual ~ZrBase();
    // Called with every page as it is destroyed (on the user-interface
    // thread), before its groups go: holders of copies that still point at
    // the page (the layer clipboard) let go of it. Null removes the hook.
    static void SetPageGoneHook(std::function<void(const ZrBase*)> hook);
    ZrBase(const ZrBase&) = delete;
    ZrBase& operator=(const ZrBase&) = delete;

    // The tree is borrowed; null detaches. Nothing is inserted here: the
    // page's owner empties the tree and rebuilds it after attaching.
    void SetLayerTree(ZrLayerTree* tree) { m_layerTree = tree; }
    ZrLayerTree* GetLayerTree() const { return m_layerTree; }

    MapDrawContext* GetDrawContext() const { return m_drawContext.get(); }

    // Draws the page's groups onto painter; false when the drawing was
    // cancelled. A bare page draws nothing.
    virtual bool Draw(QPainter* painter, MapDrawContext* context);
    // Brings the caches drawing reads up to date on the user-interface
    // thread, so that a background drawing writes nothing of the page's.
    virtual void PrepareForDraw() {}
    // Fills the (emptied) tree from the page's groups.
    virtual void RebuildLayerTree(bool redraw);

    ZrPaperSize* GetPaperSize() const { return m_paper.get(); }
    void SetPaperSize(const ZrPaperSize& paper);
    ZrTemplate* GetTemplate() const { return m_template.get(); }
    void SetTemplate(const ZrTemplate& tmpl);
    // The sheet the page is laid out on: here the paper turned by the
    // template; section pages answer their page set-up.
    virtual ZrPageSheet GetPageSheet() const;

    // The group the user last made current (-1 as view id on plan pages).
    void SetCurrentGroup(const QString& name, int viewId)
    {
        m_currentGroupName = name;
        m_currentGroupViewId = viewId;
    }
    const QString& GetCurrentGroupName() const { return m_currentGroupName; }
    int GetCurrentGroupViewId() const { return m_currentGroupViewId; }

    D2DBox* GetDataRange() { return &m_dataRange; }
    void SetDataRange(const D2DBox& box) { m_dataRange = box; }
    D2DBox* GetMapDataRect() { return &m_mapDataRect; }
    void SetMapDataRect(const D2DBox& box) { m_mapDataRect = box; }
    D2DBox* GetPageRect() { return &m_pageRect; }
    void SetPageRect(const D2DBox& box) { m_pageRect = box; }
    // Map units per page centimetre.
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }

    void SetRangeNeedsTransform(int flag) { m_rangeNeedsTransform = flag; }
    int GetRangeNeedsTransform() const { return m_rangeNeedsTransform; }
    // 1 on pages that key their groups by name and view id.
    int IsKeyedByView() const { return m_keyedByView; }

    void SetCoordinateSystem(const QString& name, const QString& proj4)
    {
        m_csName = name;
        m_proj4 = proj4;
    }
    QString GetCoordinateSystemName() const { return m_csName; }
    QString GetProj4String() const { return m_proj4; }

    void SetFilePath(const QString& path) { m_filePath = path; }
    QString GetFilePath() const { return m_filePath; }

    // Borrowed; the views set it when the user selects a group.
    CBaseGroup* GetSelectedGroup() const { return m_selectedGroup; }
    void SetSelectedGroup(CBaseGroup* group) { m_selectedGroup = group; }

    // The key a group is stored under on this page.
    QString GroupKey(const CBaseGroup* group) const;

    // Groups.
    CBaseGroup* FindGroup(const QString& key) const;
    CBaseGroup* GetGroupAt(int index) const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    const GroupMap& Groups() const { return m_groups; }
    void MoveFirstGroup();
    CBaseGroup* NextGroup();
    // Removes and deletes; false for null or a group not on the page.
    bool RemoveGroup(CBaseGroup* group);
    // Removes without deleting: the caller takes the group.
    std::unique_ptr<CBaseGroup> DetachGroup(CBaseGroup* group);
    // Puts group under an existing key in the place of the old group and
    // hands the old one back through the same argument (it takes over the
    // tree item and the selection). When the key is absent nothing is
    // exchanged and false comes back. The draw orders are renumbered in
    // every case.
    bool ReplaceGroup(const QString& key, std::unique_ptr<CBaseGroup>& group);
    // Renumbers the draw orders 0, 1, ... in the order of the tree; false
    // (nothing changes) without a tree.
    virtual bool UpdateDrawOrder();

    // Union of the visible groups' extents (and the paper when asked); the
    // page rectangle when that is empty. Points into the page.
    virtual D2DBox* GetFullExtent(bool withPaper);
    const D2DBox& CachedFullExtent() const { return m_fullExtent; }
    void SetCachedFullExtent(const D2DBox& box) { m_fullExtent = box; }

    // Brackets a change of the page made through features taken from its
    // groups (nested calls count). Meanwhile the groups find their extents
    // by walking their features every time; after it, PrepareForDraw (or a
    // group mutator) gives them extents they may keep until the next change.
    void BeginChange() { ++m_changing; }
    void EndChange()
    {
        if (m_changing > 0)
            --m_changing;
    }
    bool IsChanging() const { return m_changing > 0; }

    // Changes whenever a group leaves the page or is swapped for another
    // object, and with every undo or redo step (which may free features):
    // whoever keeps a raw pointer to a group or feature across events
    // compares it before using the pointer. Never the same value on two
    // pages, so a new page at an old page's address is told apart too.
    quint64 GroupsGeneration() const { return m_groupsGeneration; }
    void NoteGroupsChanged();

    // The outline of the data on the map (map coordinates).
    void BuildDataOutline();
    const std::vector<D2DPoint>& GetDataOutline() const { return m_dataOutline; }

protected:
    // Stores group under key, owned by this page, in the place of a group
    // stored there before (removed and deleted). The same object again stays
    // as it is and `added` comes back false. Null for a null group.
    CBaseGroup* StoreGroup(const QString& key, std::unique_ptr<CBaseGroup> group, bool& added);
    // Counts a group for the full extent (the plan page also asks its view).
    virtual bool CountsForFullExtent(const CBaseGroup& group) const;
    // Tree work when a group leaves the page (section pages free their item data).
    virtual void ForgetTreeItem(CBaseGroup& group);
    // A group removed for good (RemoveGroup), just before it is deleted; a
    // group taken out alive (DetachGroup, ReplaceGroup) does not come here.
    virtual void OnGroupRemoved(CBaseGroup& group) { (void)group; }
    // Points the draw context at this page's scales and rectangles.
    void AttachContextFields();

    ZrLayerTree* m_layerTree = nullptr;
    GroupMap m_groups;
    GroupMap::iterator m_cursor;
    bool m_cursorValid = false; // adding or removing a group ends an iteration
    std::unique_ptr<MapDrawContext> m_drawContext;
    std::unique_ptr<ZrPaperSize> m_paper;
    std::unique_ptr<ZrTemplate> m_template;
    QString m_currentGroupName;
    int m_currentGroupViewId = -1;
    D2DBox m_dataRange;
    D2DBox m_fullExtent;
    D2DBox m_mapDataRect;
    D2DBox m_pageRect;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    int m_keyedByView = 0;
    int m_rangeNeedsTransform = 0;
    QString m_proj4;
    QString m_csName;
    QString m_filePath;
    std::vector<D2DPoint> m_dataOutline;
    CBaseGroup* m_selectedGroup = nullptr;
    int m_changing = 0;
    quint64 m_groupsGeneration = 0;
};

} // namespace zr::model
