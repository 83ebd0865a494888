#pragma once
// The undo history of a section or integrated map page: a linear list of at
// most 100 edit records over features, layers and views. The page creates
// one in its constructor and sets itself as the owner; the section view's
// Last Step / Next Step walk it.
//
// Records keep no pointer into the page from one call to the next: a layer
// is found again by its key ("%s_%d" of name and view id) and a view by its
// id at every undo and redo. What a record has taken out of the page it owns
// (and deletes with itself); while the page holds a layer, the record holds
// only its key. A record whose layer or view is gone does nothing.
#include "Geometry.h"
#include "HtyRecordStack.h"
#include "ZrHtyStack.h"

#include <QString>

#include <memory>
#include <vector>

namespace zr::model {

class CBaseGroup;
class FEATURE;
class ZrSecBasemap;
struct ParentName;

enum SecHtyType : int {
    kSecHtyAddFeature = 0,
    kSecHtyDeleteFeature = 1,
    kSecHtyModifyFeature = 2,
    kSecHtyRenameGroup = 3,
    kSecHtyAddGroup = 4,
    kSecHtyMoveGroup = 5,
    kSecHtyResizeGroup = 6,
    kSecHtyDeleteGroup = 7,
    kSecHtyEditGroup = 8,
    kSecHtyRenameView = 9,
    kSecHtyCreateViews = 10,
    kSecHtyMoveView = 11,
    kSecHtyResizeView = 12,
    kSecHtyViewFrame = 13,
    kSecHtyDeleteViews = 14,
    kSecHtyReplaceView = 15,
    kSecHtyClearView = 16,
    kSecHtyMoveViews = 17,
    kSecHtyResizeViews = 18,
    kSecHtyMoveGroups = 19,
    kSecHtyResizeGroups = 20,
};

class CSecHTYObject {
public:
    virtual ~CSecHTYObject() = default;
    CSecHTYObject(const CSecHTYObject&) = delete;
    CSecHTYObject& operator=(const CSecHTYObject&) = delete;

    // Both do nothing for a null page.
    virtual void Undo(ZrSecBasemap* page) = 0;
    virtual void Redo(ZrSecBasemap* page) = 0;

    int type = 0;

protected:
    explicit CSecHTYObject(int typeCode) : type(typeCode) {}
};

// Types 0-2: a feature added to, deleted from or changed in a layer. The
// copy is kept and applied with the plan history's feature record helpers.
class CSecHTYFeatureObject final : public CSecHTYObject {
public:
    explicit CSecHTYFeatureObject(int typeCode = kSecHtyAddFeature);
    ~CSecHTYFeatureObject() override;

    void Undo(ZrSecBasemap* page) override;
    void Redo(ZrSecBasemap* page) override;

    // Keeps a copy (of the feature's own class); null clears it.
    void SetFeatureCopy(const FEATURE* feature) { m_feature.SetFeatureCopy(feature); }
    const FEATURE* GetFeatureCopy() const { return m_feature.GetFeatureCopy(); }

    QString key;   // the layer's key
    int index = -1; // in the layer's vector of the copy's kind

private:
    ZrHtyFeatureObject m_feature;
};

// Types 3-8, 19 and 20: a layer renamed, added, moved, resized, deleted or
// edited, or several layers moved or resized.
class CSecHTYGroupObject final : public CSecHTYObject {
public:
    explicit CSecHTYGroupObject(int typeCode = kSecHtyDeleteGroup);
    ~CSecHTYGroupObject() override;

    void Undo(ZrSecBasemap* page) override;
    void Redo(ZrSecBasemap* page) override;

    // Takes ownership; a layer held before is deleted.
    void SetLayer(std::unique_ptr<CBaseGroup> layer);
    const CBaseGroup* GetLayer() const { return m_layer.get(); }
    // True while the record holds a layer object (out of the page, or the
    // other version of an edited layer).
    bool Owns() const { return m_layer != nullptr; }

    QString key;   // the layer's key while the page holds it
    QString name;  // the layer's other name (type 3)
    double dx = 0.0;
    double dy = 0.0;
    D2DBox rect;   // the layer's other page extent (type 6)
    std::vector<QString> keys;      // types 19, 20
    std::vector<D2DPoint> offsets;  // type 19, one per key
    std::vector<D2DBox> boxes;      // type 20, one per key

private:
    void TakeOut(ZrSecBasemap* page);
    void PutBack(ZrSecBasemap* page);
    void SwapWithPage(ZrSecBasemap* page);
    void Rename(ZrSecBasemap* page);
    void Move(ZrSecBasemap* page, double sign);
    void Resize(ZrSecBasemap* page);
    void MoveAll(ZrSecBasemap* page, double sign);
    void ResizeAll(ZrSecBasemap* page);

    std::unique_ptr<CBaseGroup> m_layer;
};

// Types 9-18: a view renamed, created, moved, resized, framed, deleted,
// replaced or cleared, or several views moved or resized.
class CSecHTYViewObject final : public CSecHTYObject {
public:
    explicit CSecHTYViewObject(int typeCode = kSecHtyDeleteViews);
    ~CSecHTYViewObject() override;

    void Undo(ZrSecBasemap* page) override;
    void Redo(ZrSecBasemap* page) override;

    // Takes ownership of layers that are out of the page.
    void SetLayers(std::vector<std::unique_ptr<CBaseGroup>> layers);
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    const CBaseGroup* GetLayer(int i) const;
    bool Owns() const { return !m_layers.empty(); }

    std::vector<ParentName> views;  // types 10, 14, 15
    std::vector<QString> keys;      // the layers while the page holds them (10, 14)
    QString name;                   // the view's other name (type 9)
    int viewId = -1;
    double dx = 0.0;
    double dy = 0.0;
    D2DBox rect;                    // other extent (12) or inner-frame margins (13)
    std::vector<int> ids;           // types 17, 18
    std::vector<D2DPoint> offsets;  // type 17, one per id
    std::vector<D2DBox> boxes;      // type 18, one per id

private:
    void Step(ZrSecBasemap* page, bool redo);
    void RemoveViews(ZrSecBasemap* page);
    void RestoreViews(ZrSecBasemap* page);
    void ExchangeSubtree(ZrSecBasemap* page);
    void ExchangeViewLayers(ZrSecBasemap* page);
    void Rename(ZrSecBasemap* page);
    void ExchangeRect(ZrSecBasemap* page);
    void ExchangeFrame(ZrSecBasemap* page);
    void MoveAll(ZrSecBasemap* page, double sign);
    void ResizeAll(ZrSecBasemap* page);

    std::vector<std::unique_ptr<CBaseGroup>> m_layers;
};

// Several steps taken as one (a whole build: the layers a replaced view
// gave up, the views and layers made), undone last first and redone in
// order, so that one Undo takes all of it back. `typeCode` is none of the
// page history's own kinds, so that no code taking a record for one of
// those casts this one wrongly.
class CSecHTYCompoundObject final : public CSecHTYObject {
public:
    explicit CSecHTYCompoundObject(int typeCode) : CSecHTYObject(typeCode) {}
    void Undo(ZrSecBasemap* page) override;
    void Redo(ZrSecBasemap* page) override;

    std::vector<std::unique_ptr<CSecHTYObject>> parts;
};

// A record of the views `viewId` heads on `page` (made by a build), with
// the layers they hold now.
std::unique_ptr<CSecHTYObject> RecordCreatedViews(ZrSecBasemap& page, int viewId);

extern template class HtyRecordStack<CSecHTYObject, ZrSecBasemap, 100>;

// The list machinery (Push, Undo, Redo, CanUndo, CanRedo, Clear, the count,
// position and records) is shared with the plan map's history.
class CSecHTYStack : public HtyRecordStack<CSecHTYObject, ZrSecBasemap, 100> {
public:
    CSecHTYStack();
    ~CSecHTYStack();

    // Deletes the records from start to the end; nothing when start is past
    // the last record.
    void TruncateFrom(int start) { DiscardFrom(start); }

    // ---- recorders; layers and views are those of the owner page ----
    // After adding; before deleting (the feature still in the layer). A
    // feature that is not in the layer records nothing.
    void RecordAddFeature(FEATURE* feature, CBaseGroup* layer);
    void RecordDeleteFeature(FEATURE* feature, CBaseGroup* layer);
    // After the change, with the feature's state from before it.
    void RecordModifyFeatureAt(int index, const FEATURE* previous, CBaseGroup* layer);
    void RecordModifyFeature(FEATURE* changed, const FEATURE* previous, CBaseGroup* layer);
    // After renaming (the layer is under its new key).
    void RecordRenameGroup(CBaseGroup* layer, const QString& oldName);
    // After adding.
    void RecordAddGroup(CBaseGroup* layer);
    // After moving by (dx, dy) / resizing from oldExtent.
    void RecordMoveGroup(CBaseGroup* layer, double dx, double dy);
    void RecordResizeGroup(CBaseGroup* layer, const D2DBox& oldExtent);
    // With the layer the caller has just taken off the page
    // (ZrBase::DetachGroup): the record owns it.
    void RecordDeleteGroup(std::unique_ptr<CBaseGroup> layer);
    // Before changing a layer: the history keeps the layer object itself and
    // puts a clone under its key on the owner page. The result is the clone
    // (what the caller goes on changing); null when nothing was recorded (no
    // owner, or the layer is not on it).
    CBaseGroup* RecordEditGroup(CBaseGroup* layer);
    // After renaming the view.
    void RecordRenameView(int viewId, const QString& oldName);
    // After creating the views and their layers.
    void RecordCreateViews(const std::vector<ParentName>& views, const std::vector<CBaseGroup*>& layers);
    void RecordMoveView(int viewId, double dx, double dy);
    void RecordResizeView(int viewId, const D2DBox& oldExtent);
    void RecordViewFrame(int viewId, const D2DBox& oldMargins);
    // With copies of the view records about to go and their layers, which
    // the caller has just taken off the page; the caller then removes the
    // views. Nothing is recorded (the layers are deleted) without an owner.
    void RecordDeleteViews(const std::vector<ParentName>& views, std::vector<std::unique_ptr<CBaseGroup>> layers);
    // Before rebuilding a view: the record keeps the view's subtree records
    // and layers, the page gets clones of those layers under the same keys.
    // False (nothing recorded) without an owner or for an unknown view.
    bool RecordDeleteView(int viewId);
    // Takes every layer of the view off the page into a record. False
    // (nothing recorded) without an owner or for an unknown view.
    bool ClearView(int viewId);
    // After moving / resizing several views; nothing without an owner.
    void RecordMoveViews(const std::vector<int>& viewIds, const std::vector<D2DPoint>& offsets);
    void RecordResizeViews(const std::vector<int>& viewIds, const std::vector<D2DBox>& oldExtents);
    // After moving / resizing several layers.
    void RecordMoveGroups(const std::vector<CBaseGroup*>& layers, const std::vector<D2DPoint>& offsets);
    void RecordResizeGroups(const std::vector<CBaseGroup*>& layers, const std::vector<D2DBox>& oldExtents);

};

} // namespace zr::model
