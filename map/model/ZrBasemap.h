#pragma once
// The page of a plan map: named views (each with a visible and a movable
// flag) that group the layers, the layer-tree layout of views and groups,
// drawing in draw order, picking, view moves and renames, the surround items
// under their fixed keys, the page layout from a paper template, the map's
// settings file, unit name and scale denominator, the undo history and the
// page's archive.
#include "ZrBase.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CArchive;
class QPainter;

namespace zr::model {

class PaperSizeTable;
class ZrGrid;
class ZrHtyStack;
class ZrBasemap;

// The fixed keys of the surround items and the views pages use.
inline const QString kViewData = QStringLiteral("Data");
inline const QString kViewBaseMap = QStringLiteral("Base Map");
inline const QString kViewAll = QStringLiteral("All");
inline const QString kKeyScaleBar = QStringLiteral("Scale Bar");
inline const QString kKeyMeshLines = QStringLiteral("Meshline");
inline const QString kKeyFrame = QStringLiteral("Frame");
inline const QString kKeyNorthArrow = QStringLiteral("North Arrow");
inline const QString kKeyTitle = QStringLiteral("Title");
inline const QString kKeyMapLabel = QStringLiteral("Map Label");

// What a surround item (scale bar, reference grid, frame, north arrow, title,
// title block) offers the page that places it. Item classes derive from
// CBaseGroup and from this; a placed group without it is stored unbuilt.
class ZrSurroundItem {
public:
    virtual ~ZrSurroundItem() = default;
    // Clears the item's features and makes them anew from its fields and the page.
    virtual void Build(ZrBasemap& page) = 0;
    // Scale bars label their lengths in the map's coordinate system.
    virtual void SetCoordinateSystemName(const QString& name) { (void)name; }
    // Frames: the distance between the outer and the inner line (page cm).
    virtual void SetFrameWidth(double width) { (void)width; }
};

// A layer that follows a grid layer by its name (the colour legend of a
// grid): renaming the grid renames the link. Legend classes derive from
// CBaseGroup and from this.
class ZrGridNameLink {
public:
    virtual ~ZrGridNameLink() = default;
    virtual QString GetLinkedGridName() const = 0;
    virtual void SetLinkedGridName(const QString& name) = 0;
};

class ZrBasemap : public ZrBase {
public:
    // The newest archive version this page writes and reads ("Basemap_1.5.0").
    static constexpr int kArchiveVersion = 10500;

    ZrBasemap();
    ~ZrBasemap() override;

    ZrHtyStack* GetHistory() const { return m_history.get(); }

    // Sets the scales (map units per page cm); the scale denominator follows
    // scale X in proportion. Returns the new denominator.
    double SetScale(double scaleX, double scaleY);
    double GetScaleDenominator() const { return m_scaleDenominator; }
    void SetScaleDenominator(double n) { m_scaleDenominator = n; }
    QString GetUnitName() const { return m_unitName; }
    void SetUnitName(const QString& unit) { m_unitName = unit; }

    // Stores group under key (a group already there is removed and deleted),
    // makes the page its owner and names it after the key; with a tree, its
    // item goes first or last under its view's item.
    CBaseGroup* AddGroupToView(const QString& key, std::unique_ptr<CBaseGroup> group, bool first);
    // The same under the group's own name, item last.
    CBaseGroup* AddGroup(std::unique_ptr<CBaseGroup> group);
    // Fills the (emptied) tree: views and their groups in draw order.
    void RebuildLayerTree(bool redraw) override;
    // The root item of a view, made when missing; null without a tree.
    ZrTreeItem GetViewItem(const QString& view);

    // Draws the groups from the highest draw order to 0, the current group
    // last. False when a group reports a cancel (drawing stops there).
    bool Draw(QPainter* painter, MapDrawContext* context) override;
    // Brings the caches drawing reads up to date on this (the user-interface)
    // thread: every group's PrepareDrawCaches. After it, and until the next
    // change, a background drawing (a context with feedback) writes nothing
    // of the page's but the display image of the grid layers it draws.
    void PrepareForDraw() override;

    D2DBox* GetFullExtent(bool withPaper) override;
    D2DBox GetViewExtent(const QString& view) const;
    // Groups of a view (or "All") in draw order.
    std::vector<CBaseGroup*> GetViewGroups(const QString& view) const;
    bool IsGroupShown(const CBaseGroup* group);
    CBaseGroup* PickGroup(const D2DPoint& point, CBaseGroup* preferred);
    QString PickGroupName(const D2DPoint& point);

    // View flags; looking a view up creates a false entry.
    bool& ViewVisible(const QString& view) { return m_viewVisible[view]; }
    void SetViewMovable(const QString& view, bool movable) { m_viewMovable[view] = movable; }
    bool IsViewMovable(const QString& view) { return m_viewMovable[view]; }
    const std::map<QString, bool>& ViewVisibleFlags() const { return m_viewVisible; }
    const std::map<QString, bool>& ViewMovableFlags() const { return m_viewMovable; }
    // A view's visible flag, read without creating an entry.
    bool IsViewShown(const QString& view) const;
    void OffsetView(const QString& view, double dx, double dy);
    bool RenameGroup(CBaseGroup* group, const QString& newName);
    bool RenameView(const QString& oldName, const QString& newName);
    bool RemoveView(const QString& view);

    // Grid layers.
    ZrGrid* FindFirstGrid() const;
    ZrGrid* FindVisibleGrid(CBaseGroup* preferred) const;
    CBaseGroup* FindMeshLines() const;
    void DeleteGridPropertyFiles();
    bool ReplaceGridPath(const QString& oldPath, const QString& newPath);
    // Where a grid layer of this map keeps its properties: the image-assist
    // folder, the map name, "_", the layer name and ".pro".
    QString GridPropertyPath(const QString& layerName) const;

    // "ZrMap_<map file name without extension>.ini" beside the map file.
    QString GetIniFilePath() const;

    // Lays the page out for data range (map coordinates) at scale (map units
    // per page cm) on the template's paper; nothing changes when the table
    // has no such paper. Without a table the installed paper table is used.
    void ApplyPaperTemplate(const D2DBox& range, const ZrTemplate& tmpl, double scale,
                            double scaleDenominator, const QString& unit,
                            PaperSizeTable* table = nullptr);

    // Surround placement under the fixed keys: the group stored there is
    // removed, the item heads its view, and a ZrSurroundItem is built. Null
    // does nothing. The placed group is returned.
    CBaseGroup* PlaceScaleBar(std::unique_ptr<CBaseGroup> item);
    CBaseGroup* PlaceMeshLines(std::unique_ptr<CBaseGroup> item);
    CBaseGroup* PlaceFrame(std::unique_ptr<CBaseGroup> item);
    CBaseGroup* PlaceNorthArrow(std::unique_ptr<CBaseGroup> item);
    CBaseGroup* PlaceTitle(std::unique_ptr<CBaseGroup> item);
    CBaseGroup* PlaceMapLabel(std::unique_ptr<CBaseGroup> item);

    // The archive ("Basemap_1.5.0", older layouts read). Loading reads into a
    // fresh page and takes its contents over only when the whole record was
    // read: a damaged record, a group type this build cannot read or a cancel
    // on the progress display throws CArchiveException (bad schema, or end
    // of file for a short record) and leaves this page, its tree and its
    // history exactly as they were. On success the old groups and the undo
    // history are gone; with a tree attached it is emptied and rebuilt for
    // the new groups (the draw context object stays, with the stored zoom and
    // origin). The file path is kept: loading does not read one.
    void Serialize(CArchive& ar);
    // Reads a new page from the archive; throws as Serialize does, and then
    // no page exists. Documents that replace their page use this and swap
    // only on success. The map file's path comes first: layers keep their
    // files relative to its folder.
    static std::unique_ptr<ZrBasemap> Load(CArchive& ar, const QString& filePath = QString());
    static std::unique_ptr<ZrBasemap> CreateObject() { return std::make_unique<ZrBasemap>(); }

protected:
    bool CountsForFullExtent(const CBaseGroup& group) const override;

private:
    void Store(CArchive& ar);
    void ReadInto(CArchive& ar);
    void TakeContentsFrom(ZrBasemap& other);
    CBaseGroup* Place(const QString& key, std::unique_ptr<CBaseGroup> item,
                      const std::function<void(CBaseGroup&)>& beforeAdd,
                      const std::function<void(CBaseGroup&)>& afterAdd);
    std::vector<CBaseGroup*> GroupsInDrawOrder() const;
    // Moves a renamed grid layer's property file to the new name.
    void MoveGridProperty(CBaseGroup& group, const QString& newName);

    std::map<QString, bool> m_viewVisible;
    std::map<QString, bool> m_viewMovable;
    QString m_unitName;
    double m_scaleDenominator = 0.0;
    std::unique_ptr<ZrHtyStack> m_history;
};

} // namespace zr::model
