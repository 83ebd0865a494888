#pragma once
// The undo history of a plan map page: a linear list of edit records, each
// of which can reverse and re-apply its change on the page. The page owns one
// history and sets itself as its owner; commands record through the page
// before they remove or change something and after they add something.
//
// Records never keep pointers into the page from one call to the next: they
// find their group again by name on every undo and redo, and they hold deep
// copies of the features and groups they restore, so deleting or replacing a
// group in between leaves nothing dangling. A record whose group is gone, or
// whose feature index no longer fits, does nothing.
#include "HtyRecordStack.h"

#include <QString>

#include <memory>
#include <vector>

namespace zr::model {

class CBaseGroup;
class FEATURE;
class ZrBase;

enum HtyRecordKind : int { kHtyKindBase = -1, kHtyKindFeature = 0, kHtyKindGroup = 1, kHtyKindView = 2 };

enum HtyAction : int {
    kHtyAddFeature = 1,
    kHtyDeleteFeature = 2,
    kHtyModifyFeature = 3,
    kHtyDeleteGroup = 4,
    kHtyDeleteView = 5,
    kHtyMoveGroup = 6,
    kHtyScaleGroup = 7,
    kHtyMoveView = 8,
    kHtyAddGroup = 10,
    kHtyModifyGroup = 11,
};

class ZrHtyObject {
public:
    virtual ~ZrHtyObject() = default;
    ZrHtyObject(const ZrHtyObject&) = delete;
    ZrHtyObject& operator=(const ZrHtyObject&) = delete;

    // Both do nothing for a null page.
    virtual void Undo(ZrBase* page) = 0;
    virtual void Redo(ZrBase* page) = 0;

    int kind = kHtyKindBase;
    int action = 0;

protected:
    explicit ZrHtyObject(int recordKind, int actionCode) : kind(recordKind), action(actionCode) {}
};

// Actions 1 to 3: a feature added to, deleted from or changed in a group.
class ZrHtyFeatureObject final : public ZrHtyObject {
public:
    explicit ZrHtyFeatureObject(int actionCode = kHtyAddFeature);
    ~ZrHtyFeatureObject() override;

    void Undo(ZrBase* page) override;
    void Redo(ZrBase* page) override;

    // Keeps a copy of the feature's current state (of its own class); an
    // earlier copy is deleted first. Null clears it.
    void SetFeatureCopy(const FEATURE* feature);
    const FEATURE* GetFeatureCopy() const { return m_stored.get(); }
    // Removes and deletes the group's feature at the record's index from the
    // vector of the stored feature's kind; nothing when there is none.
    void RemoveStoredFeature(CBaseGroup* group);
    // Inserts a new copy of the stored feature at the record's index (a
    // point's drawing half size is set as adding one sets it); nothing when
    // the index does not fit the vector.
    void InsertFeatureCopy(CBaseGroup* group, ZrBase* page);
    // Swaps the stored copy with the group's feature at the index, by
    // content: the group's object stays the same object.
    void SwapWithGroupFeature(CBaseGroup* group);

    QString groupName;
    int index = -1;

private:
    std::unique_ptr<FEATURE> m_stored;
};

// Actions 4, 6, 7, 10 and 11: a group deleted, moved, resized, added or
// changed. The record owns the group it holds, at most one at a time.
class ZrHtyGroupObject final : public ZrHtyObject {
public:
    explicit ZrHtyGroupObject(int actionCode = kHtyDeleteGroup);
    ~ZrHtyGroupObject() override;

    void Undo(ZrBase* page) override;
    void Redo(ZrBase* page) override;

    // Takes ownership; a group held before is deleted.
    void SetGroup(std::unique_ptr<CBaseGroup> group);
    const CBaseGroup* GetGroup() const { return m_group.get(); }

    QString groupName;
    double dx = 0.0;
    double dy = 0.0;
    int handle = 0;
    double factor = 1.0;

private:
    // Takes the page's group of that name off the page (map entry, tree item,
    // selection) into the record, deleting what the record held. False when
    // there is no such group.
    bool TakeFromPage(ZrBase* page, const QString& name);
    void Move(ZrBase* page, double mx, double my);
    void Resize(ZrBase* page, double by);
    void SwapWithPage(ZrBase* page);

    std::unique_ptr<CBaseGroup> m_group;
};

// Actions 5 and 8: a view (layer-tree node with its groups) deleted or moved.
class ZrHtyViewObject final : public ZrHtyObject {
public:
    explicit ZrHtyViewObject(int actionCode = kHtyDeleteView);
    ~ZrHtyViewObject() override;

    void Undo(ZrBase* page) override;
    void Redo(ZrBase* page) override;

    // Replaces the kept clones by clones of every group of the page whose
    // view name equals viewName (case-sensitive), in key order.
    void SnapshotGroups(const QString& viewName, ZrBase* page);
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    const CBaseGroup* GetGroup(int i) const;

    QString viewName;
    double dx = 0.0;
    double dy = 0.0;

private:
    std::vector<std::unique_ptr<CBaseGroup>> m_groups;
};

extern template class HtyRecordStack<ZrHtyObject, ZrBase, 1000>;

class ZrHtyStack : public HtyRecordStack<ZrHtyObject, ZrBase, 1000> {
public:
    ZrHtyStack();
    ~ZrHtyStack();

    // Recorders. Call after adding, before deleting, moving or resizing.
    // A feature that is not in the group records nothing.
    void RecordAddFeature(FEATURE* feature, CBaseGroup* group);
    void RecordDeleteFeature(FEATURE* feature, CBaseGroup* group);
    // After the change, with the feature's state from before it.
    void RecordModifyFeatureAt(int index, const FEATURE* previous, CBaseGroup* group);
    void RecordModifyFeature(FEATURE* changed, const FEATURE* previous, CBaseGroup* group);
    void RecordAddGroup(CBaseGroup* group);
    void RecordMoveGroup(CBaseGroup* group, double dx, double dy);
    void RecordScaleGroup(CBaseGroup* group, double factor, int handle);
    void RecordDeleteGroup(CBaseGroup* group);
    // Before changing a group: the history takes the group object itself and
    // puts a clone in its place on the owner page. The caller's pointer is
    // the history's from now on; the result is the clone now on the page
    // (what the caller goes on editing), null when nothing was recorded
    // (no owner, or the group is not on it).
    CBaseGroup* RecordModifyGroup(CBaseGroup* group);
    void RecordMoveView(const QString& viewName, double dx, double dy);
    void RecordDeleteView(const QString& viewName);
};

} // namespace zr::model
