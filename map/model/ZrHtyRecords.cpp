// The records of the plan map's undo history and the recorders that make
// them. A record keeps names, indices and deep copies only; the group it
// acts on is looked up by name on the page at every undo and redo.
#include "ZrHtyStack.h"

#include "CBaseGroup.h"
#include "Feature.h"
#include "MapGroupType.h"
#include "ZrBase.h"
#include "ZrBasemap.h"
#include "ZrGrid.h"

#include <cmath>

namespace zr::model {

namespace hty_detail {

// The cast gives null both for a null page and for a page that is not a plan map, so callers need
// just one test of the result.
ZrBasemap* PlanPage(ZrBase* page)
{
    return dynamic_cast<ZrBasemap*>(page);
}

// Content assignment between two features of one kind: the object stays,
// its data becomes the other's (the deep assignments copy every part).
template <class T>
bool AssignAs(FEATURE& target, const FEATURE& source)
{
    auto* t = dynamic_cast<T*>(&target);
    const auto* s = dynamic_cast<const T*>(&source);
    // Both objects must really be of type T before anything is written. A mismatch leaves the
    // target as it was and returns false.
    if (!t || !s)
        return false;
    *t = *s;
    return true;
}

bool AssignFeature(FEATURE& target, const FEATURE& source)
{
    // The source's type code picks the cast, and AssignAs then checks both objects against it. A
    // type code without a case returns false and changes nothing.
    switch (source.type) {
    case kFeaturePoint:
        return AssignAs<D2PointFeature>(target, source);
    case kFeatureCurve:
        return AssignAs<D2CurveFeature>(target, source);
    case kFeaturePolygon:
        return AssignAs<D2PolygonFeature>(target, source);
    case kFeatureAnnote:
        return AssignAs<D2AnnoteFeature>(target, source);
    default:
        return false;
    }
}

FEATURE* GroupFeatureOfKind(CBaseGroup& group, int kind, int index)
{
    switch (kind) {
    case kFeaturePoint:
        return group.GetPoint(index);
    case kFeatureCurve:
        return group.GetCurve(index);
    case kFeaturePolygon:
        return group.GetPolygon(index);
    case kFeatureAnnote:
        return group.GetAnnote(index);
    default:
        return nullptr;
    }
}

// Gives the upper limit for an insertion index. An unknown kind yields -1 rather than 0, because 0
// would let InsertFeatureCopy accept index 0 for a kind it cannot insert.
int FeatureCountOfKind(const CBaseGroup& group, int kind)
{
    switch (kind) {
    case kFeaturePoint:
        return group.GetPointCount();
    case kFeatureCurve:
        return group.GetCurveCount();
    case kFeaturePolygon:
        return group.GetPolygonCount();
    case kFeatureAnnote:
        return group.GetAnnoteCount();
    default:
        return -1;
    }
}

template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<FEATURE> f)
{
    // The type is tested before release() gives up ownership. On a mismatch f still owns the
    // feature and deletes it, and the caller receives null.
    if (!dynamic_cast<T*>(f.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(f.release()));
}

} // namespace hty_detail

// ---- feature records ----

ZrHtyFeatureObject::ZrHtyFeatureObject(int actionCode)
    : ZrHtyObject(kHtyKindFeature, actionCode)
{
}

ZrHtyFeatureObject::~ZrHtyFeatureObject() = default;

// Stores a deep copy, so later edits or deletion of the caller's feature do not reach the record.
// With null the record holds no copy, and its undo and redo then change nothing.
void ZrHtyFeatureObject::SetFeatureCopy(const FEATURE* feature)
{
    m_stored.reset();
    if (feature)
        m_stored = feature->Clone();
}

void ZrHtyFeatureObject::RemoveStoredFeature(CBaseGroup* group)
{
    if (!group || !m_stored)
        return;
    // The stored copy supplies only the kind; the feature to delete is whatever now stands at
    // index among the group's features of that kind. Contents are not compared, so records must be
    // undone and redone in strict order for the index to hit the right feature.
    FEATURE* f = hty_detail::GroupFeatureOfKind(*group, m_stored->type, index);
    if (f)
        group->DeleteFeature(f);
}

void ZrHtyFeatureObject::InsertFeatureCopy(CBaseGroup* group, ZrBase* page)
{
    using namespace hty_detail;
    if (!group || !m_stored)
        return;
    const int count = FeatureCountOfKind(*group, m_stored->type);
    // An index equal to the count is allowed and appends. With three curves, index 3 puts the copy
    // last and index 4 is refused. For an unknown kind the count is -1, so every index fails one
    // of the two tests.
    if (index < 0 || index > count)
        return;
    // The group receives a clone and the record keeps its own copy, which later undo and redo
    // steps need again for the kind and the content.
    std::unique_ptr<FEATURE> copy = m_stored->Clone();
    switch (m_stored->type) {
    case kFeaturePoint:
        // The page sets the point's drawing half size as adding one does.
        group->InsertPoint(Downcast<D2PointFeature>(std::move(copy)), index, page);
        break;
    case kFeatureCurve:
        group->InsertCurve(Downcast<D2CurveFeature>(std::move(copy)), index);
        break;
    case kFeaturePolygon:
        group->InsertPolygon(Downcast<D2PolygonFeature>(std::move(copy)), index);
        break;
    case kFeatureAnnote:
        group->InsertAnnote(Downcast<D2AnnoteFeature>(std::move(copy)), index);
        break;
    default:
        break;
    }
}

// One exchange serves both directions. If the feature went from A to B, the record holds A; undo
// puts A in the group and keeps B, and redo puts B back and keeps A. The feature object itself
// stays in place, so pointers to it remain valid.
void ZrHtyFeatureObject::SwapWithGroupFeature(CBaseGroup* group)
{
    using namespace hty_detail;
    if (!group || !m_stored)
        return;
    FEATURE* current = GroupFeatureOfKind(*group, m_stored->type, index);
    if (!current)
        return;
    // The present state must be cloned before the assignment overwrites it. The record takes it
    // over only if that assignment worked, otherwise the stored state would be lost without having
    // been applied.
    std::unique_ptr<FEATURE> before = current->Clone();
    if (AssignFeature(*current, *m_stored))
        AssignFeature(*m_stored, *before);
    group->FeaturesChanged();
}

void ZrHtyFeatureObject::Undo(ZrBase* page)
{
    if (!page)
        return;
    CBaseGroup* group = page->FindGroup(groupName);
    if (!group)
        return;
    // Adding and deleting mirror each other here and in Redo: the undo of one is the redo of the
    // other, and both use the same stored copy and index.
    switch (action) {
    case kHtyAddFeature:
        RemoveStoredFeature(group);
        break;
    case kHtyDeleteFeature:
        InsertFeatureCopy(group, page);
        break;
    case kHtyModifyFeature:
        SwapWithGroupFeature(group);
        break;
    default:
        break;
    }
}

void ZrHtyFeatureObject::Redo(ZrBase* page)
{
    if (!page)
        return;
    CBaseGroup* group = page->FindGroup(groupName);
    if (!group)
        return;
    switch (action) {
    case kHtyAddFeature:
        InsertFeatureCopy(group, page);
        break;
    case kHtyDeleteFeature:
        RemoveStoredFeature(group);
        break;
    case kHtyModifyFeature:
        SwapWithGroupFeature(group);
        break;
    default:
        break;
    }
}

// ---- group records ----

ZrHtyGroupObject::ZrHtyGroupObject(int actionCode)
    : ZrHtyObject(kHtyKindGroup, actionCode)
{
}

ZrHtyGroupObject::~ZrHtyGroupObject() = default;

// Ownership passes to the record, and a group it held before is destroyed.
void ZrHtyGroupObject::SetGroup(std::unique_ptr<CBaseGroup> group)
{
    m_group = std::move(group);
}

// Moves the group object itself from the page into the record, replacing what the record held. If
// the name is not found or the page does not release the group, the record's own group is kept and
// the result is false.
bool ZrHtyGroupObject::TakeFromPage(ZrBase* page, const QString& name)
{
    CBaseGroup* onPage = page->FindGroup(name);
    if (!onPage)
        return false;
    // Off the page: map entry, tree item and selection go, the object stays.
    std::unique_ptr<CBaseGroup> taken = page->DetachGroup(onPage);
    if (!taken)
        return false;
    m_group = std::move(taken);
    return true;
}

void ZrHtyGroupObject::Move(ZrBase* page, double mx, double my)
{
    if (CBaseGroup* group = page->FindGroup(groupName))
        group->Offset(mx, my, false); // a group that is not movable stays
}

void ZrHtyGroupObject::Resize(ZrBase* page, double by)
{
    // A factor that cannot be inverted was never a resize that can be undone.
    if (!std::isfinite(by) || by == 0.0)
        return;
    CBaseGroup* group = page->FindGroup(groupName);
    if (!group)
        return;
    // A grid layer resizes its raster extent too; the method is not virtual.
    if (auto* grid = dynamic_cast<ZrGrid*>(group))
        grid->ScaleByHandle(by, handle);
    else
        group->ScaleByHandle(by, handle);
}

void ZrHtyGroupObject::SwapWithPage(ZrBase* page)
{
    if (!m_group)
        return;
    CBaseGroup* current = page->FindGroup(groupName);
    if (!current)
        return;
    // The record gives up its group for the exchange and takes back whatever the page hands over.
    // Each undo or redo therefore leaves the other state in the record, as with modified features.
    std::unique_ptr<CBaseGroup> exchange = std::move(m_group);
    const bool swapped = page->ReplaceGroup(page->GroupKey(current), exchange);
    // On success exchange now holds the page's former object; otherwise it
    // still holds ours.
    m_group = std::move(exchange);
    (void)swapped;
}

void ZrHtyGroupObject::Undo(ZrBase* page)
{
    if (!page)
        return;
    switch (action) {
    case kHtyDeleteGroup:
        // The page gets a clone because redo still needs the record's group for its name; moving
        // it out would leave redo with nothing to look up.
        if (ZrBasemap* plan = hty_detail::PlanPage(page); plan && m_group)
            plan->AddGroup(CloneGroup(m_group.get()));
        break;
    case kHtyMoveGroup:
        Move(page, -dx, -dy);
        break;
    case kHtyScaleGroup:
        Resize(page, 1.0 / factor);
        break;
    case kHtyAddGroup:
        // The record now owns the added group itself, including changes made since it was added.
        // The name is cleared only after success, so a failed attempt can still find the group
        // later.
        if (TakeFromPage(page, groupName))
            groupName.clear();
        break;
    case kHtyModifyGroup:
        SwapWithPage(page);
        break;
    default:
        break;
    }
}

void ZrHtyGroupObject::Redo(ZrBase* page)
{
    if (!page)
        return;
    switch (action) {
    case kHtyDeleteGroup:
        // The object taken from the page replaces the stored clone, so the next undo restores the
        // group as it was at this redo.
        if (m_group)
            TakeFromPage(page, m_group->GetName());
        break;
    case kHtyMoveGroup:
        Move(page, dx, dy);
        break;
    case kHtyScaleGroup:
        Resize(page, factor);
        break;
    case kHtyAddGroup:
        if (ZrBasemap* plan = hty_detail::PlanPage(page); plan && m_group) {
            // The name must be read before the move, which leaves m_group null. The next undo uses
            // it to find the group on the page.
            groupName = m_group->GetName();
            plan->AddGroup(std::move(m_group));
        }
        break;
    case kHtyModifyGroup:
        SwapWithPage(page);
        break;
    default:
        break;
    }
}

// ---- view records ----

ZrHtyViewObject::ZrHtyViewObject(int actionCode)
    : ZrHtyObject(kHtyKindView, actionCode)
{
}

ZrHtyViewObject::~ZrHtyViewObject() = default;

const CBaseGroup* ZrHtyViewObject::GetGroup(int i) const
{
    if (i < 0 || i >= GetGroupCount())
        return nullptr;
    return m_groups[static_cast<size_t>(i)].get();
}

// Fills the record with clones of the groups whose view name equals the given one. Earlier clones
// are dropped first, and a null page leaves the list empty.
void ZrHtyViewObject::SnapshotGroups(const QString& name, ZrBase* page)
{
    m_groups.clear();
    if (!page)
        return;
    // Key order, as the page keeps them; the page's own iteration cursor is
    // left alone so that a caller walking the groups is not disturbed.
    for (const auto& [key, group] : page->Groups()) {
        if (group && group->GetViewName() == name)
            m_groups.push_back(CloneGroup(group.get()));
    }
}

void ZrHtyViewObject::Undo(ZrBase* page)
{
    ZrBasemap* plan = hty_detail::PlanPage(page);
    if (!plan)
        return;
    switch (action) {
    case kHtyDeleteView:
        // Clones go to the page and the record keeps its set, so the deletion can be redone and
        // undone repeatedly.
        for (const auto& kept : m_groups)
            plan->AddGroup(CloneGroup(kept.get()));
        break;
    case kHtyMoveView:
        plan->OffsetView(viewName, -dx, -dy);
        break;
    default:
        break;
    }
}

void ZrHtyViewObject::Redo(ZrBase* page)
{
    ZrBasemap* plan = hty_detail::PlanPage(page);
    if (!plan)
        return;
    switch (action) {
    case kHtyDeleteView:
        for (const auto& kept : m_groups) {
            // Groups are matched by the name stored in the snapshot, and one no longer on the page
            // under that name is skipped. The snapshot is not refreshed, so a later undo restores
            // the groups as they were when recorded.
            if (CBaseGroup* onPage = plan->FindGroup(kept->GetName()))
                plan->RemoveGroup(onPage);
        }
        break;
    case kHtyMoveView:
        plan->OffsetView(viewName, dx, dy);
        break;
    default:
        break;
    }
}

// ---- recorders ----

void ZrHtyStack::RecordAddFeature(FEATURE* feature, CBaseGroup* group)
{
    if (!feature || !group)
        return;
    // The index is looked up in the group, so the feature must already have been added when this
    // is called; otherwise nothing is recorded.
    const int index = group->IndexOfFeature(feature);
    if (index < 0)
        return;
    auto record = std::make_unique<ZrHtyFeatureObject>(kHtyAddFeature);
    record->SetFeatureCopy(feature);
    record->index = index;
    record->groupName = group->GetName();
    Push(std::move(record));
}

void ZrHtyStack::RecordDeleteFeature(FEATURE* feature, CBaseGroup* group)
{
    if (!feature || !group)
        return;
    // Call this while the feature is still in the group. After removal it has no index, and undo
    // could not put it back in its place.
    const int index = group->IndexOfFeature(feature);
    if (index < 0)
        return;
    auto record = std::make_unique<ZrHtyFeatureObject>(kHtyDeleteFeature);
    record->SetFeatureCopy(feature);
    record->index = index;
    record->groupName = group->GetName();
    Push(std::move(record));
}

// Call this after the change, with previous holding the state before it. Only the old state is
// stored, since the first undo picks up the new one from the group.
void ZrHtyStack::RecordModifyFeatureAt(int index, const FEATURE* previous, CBaseGroup* group)
{
    if (!previous || !group)
        return;
    // The feature was changed in place: the group's extents follow it.
    group->FeaturesChanged();
    auto record = std::make_unique<ZrHtyFeatureObject>(kHtyModifyFeature);
    record->SetFeatureCopy(previous);
    record->index = index;
    record->groupName = group->GetName();
    Push(std::move(record));
}

void ZrHtyStack::RecordModifyFeature(FEATURE* changed, const FEATURE* previous, CBaseGroup* group)
{
    if (!changed || !group)
        return;
    const int index = group->IndexOfFeature(changed);
    if (index < 0)
        return;
    RecordModifyFeatureAt(index, previous, group);
}

// Stores just the name and no copy, because undo takes the group object itself off the page and
// redo puts it back.
void ZrHtyStack::RecordAddGroup(CBaseGroup* group)
{
    if (!group)
        return;
    auto record = std::make_unique<ZrHtyGroupObject>(kHtyAddGroup);
    record->groupName = group->GetName();
    Push(std::move(record));
}

// Records the shift without applying it; moving the group is the caller's job. The same holds for
// RecordScaleGroup and RecordMoveView.
void ZrHtyStack::RecordMoveGroup(CBaseGroup* group, double dx, double dy)
{
    if (!group)
        return;
    auto record = std::make_unique<ZrHtyGroupObject>(kHtyMoveGroup);
    record->groupName = group->GetName();
    record->dx = dx;
    record->dy = dy;
    Push(std::move(record));
}

void ZrHtyStack::RecordScaleGroup(CBaseGroup* group, double factor, int handle)
{
    if (!group)
        return;
    auto record = std::make_unique<ZrHtyGroupObject>(kHtyScaleGroup);
    record->groupName = group->GetName();
    record->factor = factor;
    record->handle = handle;
    Push(std::move(record));
}

void ZrHtyStack::RecordDeleteGroup(CBaseGroup* group)
{
    if (!group)
        return;
    auto record = std::make_unique<ZrHtyGroupObject>(kHtyDeleteGroup);
    record->groupName = group->GetName();
    // The clone is made here, so the group must still be intact; the caller deletes it afterwards.
    record->SetGroup(CloneGroup(group));
    Push(std::move(record));
}

// Puts a clone on the page in the group's place and keeps the original, unchanged, in the record.
// The caller must make its changes on the returned clone, since edits to the original would alter
// the state that undo restores. Null means that nothing was recorded.
CBaseGroup* ZrHtyStack::RecordModifyGroup(CBaseGroup* group)
{
    if (!group || !m_owner)
        return nullptr;
    std::unique_ptr<CBaseGroup> exchange = CloneGroup(group);
    CBaseGroup* clone = exchange.get();
    const QString key = m_owner->GroupKey(clone);
    if (!m_owner->ReplaceGroup(key, exchange))
        return nullptr; // not on the page: the clone goes, nothing recorded
    auto record = std::make_unique<ZrHtyGroupObject>(kHtyModifyGroup);
    // The original is still alive here because exchange owns it after the replacement; the record
    // takes it over on the next line.
    record->groupName = group->GetName();
    record->SetGroup(std::move(exchange));
    Push(std::move(record));
    return clone;
}

void ZrHtyStack::RecordMoveView(const QString& viewName, double dx, double dy)
{
    auto record = std::make_unique<ZrHtyViewObject>(kHtyMoveView);
    record->viewName = viewName;
    record->dx = dx;
    record->dy = dy;
    Push(std::move(record));
}

void ZrHtyStack::RecordDeleteView(const QString& viewName)
{
    auto record = std::make_unique<ZrHtyViewObject>(kHtyDeleteView);
    record->viewName = viewName;
    // The snapshot reads the groups from the owner page, so this must run before the view's groups
    // are removed.
    record->SnapshotGroups(viewName, m_owner);
    Push(std::move(record));
}

} // namespace zr::model
