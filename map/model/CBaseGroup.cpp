/*
 * Keeps a group's points, curves, polygons and annotations in four owning lists and works out the
 * boxes that enclose them. Calls that change the lists also call FeaturesChanged, because
 * FeatureUnion caches the joint box of everything but the annotations. GetDataExtent and
 * GetMapExtent build on that union, fall back to the page's rectangles when it is empty, and store
 * their results in the group. Clearing or destroying a group swaps its lists into a bundle that
 * one shared background thread frees; WaitForClearing blocks until that thread is idle.
 */
#include "CBaseGroup.h"

#include "BaseGroupOwner.h"
#include "MapDrawContext.h"
#include "MaskPolygons.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <thread>

namespace zr::model {

namespace {

// The features of one cleared group, on their way to the deleter thread.
struct GroupFeatureBundle {
    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PolygonFeature>> polygons;
    std::vector<std::unique_ptr<D2AnnoteFeature>> annotes;

    // Lets ClearFeatures skip the deleter when there is nothing to free.
    bool Empty() const { return points.empty() && curves.empty() && polygons.empty() && annotes.empty(); }
};

// Set once the deleter has been torn down at process exit; groups that die
// later (in other static destructors) free their features on the spot.
// Trivially destructible, so it can be read during static destruction.
std::atomic<bool> g_groupDisposerGone{false};

// One joinable background thread that frees cleared features, so that clearing
// or destroying a large layer costs the user-interface thread four vector
// swaps. At exit the destructor lets it finish its queue and joins it.
class GroupFeatureDisposer {
public:
    // The thread starts with the first call. Once the destructor has run, the static object still
    // counts as initialised though it is dead, so the flag is what keeps callers away from it.
    static GroupFeatureDisposer* Instance()
    {
        static GroupFeatureDisposer disposer;
        return g_groupDisposerGone.load() ? nullptr : &disposer;
    }

    GroupFeatureDisposer() : m_worker([this] { Run(); }) {}

    ~GroupFeatureDisposer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex so that the worker cannot miss it between testing its condition
            // and going to sleep.
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
        // Stored after the join, when the queue has been emptied and the worker has ended.
        g_groupDisposerGone.store(true);
    }

    // Takes ownership of the bundle. The notification comes after the lock is released, so the
    // woken worker does not run straight into a held mutex.
    void Post(std::unique_ptr<GroupFeatureBundle> bundle)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(bundle));
        }
        m_wake.notify_one();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue is not enough: the worker takes a bundle off the queue before freeing it,
        // and m_busy covers that time.
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // The stop flag counts only once the queue is empty, so bundles still waiting at exit
            // are freed before the thread ends.
            if (m_queue.empty()) {
                if (m_stop)
                    return;
                continue;
            }
            std::unique_ptr<GroupFeatureBundle> bundle = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock as the pop, so Wait cannot find the queue empty and the
            // worker idle while a bundle is still to be freed.
            m_busy = true;
            // Freeing a large layer takes time; without the unlock, Post would hold up its caller
            // for just as long.
            lock.unlock();
            bundle.reset(); // every feature of the four vectors, in index order
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    // Guards m_queue, m_stop and m_busy.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<GroupFeatureBundle>> m_queue;
    bool m_stop = false;
    bool m_busy = false;
    std::thread m_worker; // last: started once the members above exist
};

// Gives null for an index out of range, and also for a slot that holds no feature.
template <class T>
T* GroupAt(const std::vector<std::unique_ptr<T>>& v, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= v.size())
        return nullptr;
    return v[static_cast<size_t>(index)].get();
}

// Linear search by address. A null feature is turned away first, as it would otherwise match an
// empty slot.
template <class T>
int GroupIndexIn(const std::vector<std::unique_ptr<T>>& v, const FEATURE* feature)
{
    if (!feature)
        return -1;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == feature)
            return static_cast<int>(i);
    return -1;
}

// An index outside the list appends. With 3 entries, index 1 moves the last two up, while -1, 3
// and 9 all put the feature at the end.
template <class T>
void GroupInsertAt(std::vector<std::unique_ptr<T>>& v, std::unique_ptr<T> feature, int index)
{
    if (!feature)
        return;
    if (index < 0 || static_cast<size_t>(index) >= v.size())
        v.push_back(std::move(feature));
    else
        v.insert(v.begin() + index, std::move(feature));
}

template <class T>
std::unique_ptr<T> GroupTakeFrom(std::vector<std::unique_ptr<T>>& v, const FEATURE* feature)
{
    const int index = GroupIndexIn(v, feature);
    if (index < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the feature. Entries behind it
    // move down by one, so indexes held by callers shift.
    std::unique_ptr<T> taken = std::move(v[static_cast<size_t>(index)]);
    v.erase(v.begin() + index);
    return taken;
}

template <class T>
void GroupUnionBoxes(const std::vector<std::unique_ptr<T>>& v, D2DBox& box)
{
    for (const std::unique_ptr<T>& f : v)
        if (f)
            if (const D2DBox* b = f->GetBoundRect())
                box.Union(*b);
}

// Makes deep copies through the copy constructor. Empty slots are dropped, so a clone's index can
// be lower than that of its source.
template <class T>
void GroupAppendClones(std::vector<std::unique_ptr<T>>& to, const std::vector<std::unique_ptr<T>>& from)
{
    to.reserve(to.size() + from.size());
    for (const std::unique_ptr<T>& f : from)
        if (f)
            to.push_back(std::make_unique<T>(*f));
}

} // namespace

CBaseGroup::CBaseGroup() = default;

CBaseGroup::~CBaseGroup()
{
    // Going through ClearFeatures hands the features to the deleter thread; plain member
    // destruction would free them on this one.
    ClearFeatures();
}

void CBaseGroup::SetMask(std::unique_ptr<MaskPolygons> mask)
{
    m_mask = std::move(mask);
}

D2PointFeature* CBaseGroup::GetPoint(int index) const { return GroupAt(m_points, index); }
D2CurveFeature* CBaseGroup::GetCurve(int index) const { return GroupAt(m_curves, index); }
D2PolygonFeature* CBaseGroup::GetPolygon(int index) const { return GroupAt(m_polygons, index); }
D2AnnoteFeature* CBaseGroup::GetAnnote(int index) const { return GroupAt(m_annotes, index); }

int CBaseGroup::IndexOfFeature(const FEATURE* feature) const
{
    if (!feature)
        return -1;
    // Reads the type from the feature, so the pointer must still be valid; only the matching list
    // is searched.
    switch (feature->type) {
    case kFeaturePoint: return GroupIndexIn(m_points, feature);
    case kFeatureCurve: return GroupIndexIn(m_curves, feature);
    case kFeaturePolygon: return GroupIndexIn(m_polygons, feature);
    case kFeatureAnnote: return GroupIndexIn(m_annotes, feature);
    default: return -1;
    }
}

int CBaseGroup::IndexOfAnnote(const FEATURE* feature) const
{
    return GroupIndexIn(m_annotes, feature);
}

namespace {

// Built-in figures are sized from the symbol size: half of size / 10 page
// centimetres, or that many map units times the page scale for data groups.
void GroupSizeBuiltInSymbol(D2PointFeature& point, int coordKind, ZrBase* page)
{
    // Only negative codes are built-in figures; other points keep the halfSize they came with.
    if (point.symbolCode >= 0)
        return;
    double factor = 1.0;
    if (coordKind != kCoordPageUnits && page)
        factor = OwnerScaleX(page);
    // Size 8 gives 8 / 20 = 0.4 in a page group; in a data group on a page with scale 50 it gives
    // 0.4 * 50 = 20.
    point.halfSize = static_cast<float>(point.size / 20.0 * factor);
}

} // namespace

// Sends a throwaway point through the sizing that AddPoint uses, so both give the same number.
// This relies on a new D2PointFeature starting with a negative symbolCode.
float CBaseGroup::BuiltInSymbolHalfSize(float size) const
{
    D2PointFeature sized;
    sized.size = size;
    GroupSizeBuiltInSymbol(sized, m_coordKind, m_owner);
    return sized.halfSize;
}

void CBaseGroup::AddPoint(std::unique_ptr<D2PointFeature> point, ZrBase* page)
{
    if (!point)
        return;
    // A page passed in takes precedence over the owner when the scale is looked up. Changing the
    // page scale later does not resize points already stored.
    GroupSizeBuiltInSymbol(*point, m_coordKind, page ? page : m_owner);
    m_points.push_back(std::move(point));
    FeaturesChanged();
}

void CBaseGroup::AddCurve(std::unique_ptr<D2CurveFeature> curve)
{
    if (curve)
        m_curves.push_back(std::move(curve));
    FeaturesChanged();
}

void CBaseGroup::AddPolygon(std::unique_ptr<D2PolygonFeature> polygon)
{
    if (polygon)
        m_polygons.push_back(std::move(polygon));
    FeaturesChanged();
}

void CBaseGroup::AddAnnote(std::unique_ptr<D2AnnoteFeature> annote)
{
    if (annote)
        m_annotes.push_back(std::move(annote));
    FeaturesChanged();
}

// Sizes the point as AddPoint does, then follows the index rule of GroupInsertAt.
void CBaseGroup::InsertPoint(std::unique_ptr<D2PointFeature> point, int index, ZrBase* page)
{
    if (!point)
        return;
    GroupSizeBuiltInSymbol(*point, m_coordKind, page ? page : m_owner);
    GroupInsertAt(m_points, std::move(point), index);
    FeaturesChanged();
}

void CBaseGroup::InsertCurve(std::unique_ptr<D2CurveFeature> curve, int index)
{
    GroupInsertAt(m_curves, std::move(curve), index);
    FeaturesChanged();
}

void CBaseGroup::InsertPolygon(std::unique_ptr<D2PolygonFeature> polygon, int index)
{
    GroupInsertAt(m_polygons, std::move(polygon), index);
    FeaturesChanged();
}

void CBaseGroup::InsertAnnote(std::unique_ptr<D2AnnoteFeature> annote, int index)
{
    GroupInsertAt(m_annotes, std::move(annote), index);
    FeaturesChanged();
}

// With sized set, the points keep the halfSize they bring; otherwise built-in figures are sized
// for this group and its owner. Null entries are skipped.
void CBaseGroup::AppendPoints(std::vector<std::unique_ptr<D2PointFeature>> points, bool sized)
{
    // Growth by doubling: callers append a few at a time, and a reservation
    // of the exact size would move the whole list at every call.
    if (m_points.capacity() < m_points.size() + points.size())
        m_points.reserve(std::max(m_points.size() + points.size(), 2 * m_points.capacity()));
    for (std::unique_ptr<D2PointFeature>& p : points)
        if (p) {
            if (!sized)
                GroupSizeBuiltInSymbol(*p, m_coordKind, m_owner);
            m_points.push_back(std::move(p));
        }
    FeaturesChanged();
}

void CBaseGroup::AppendCurves(std::vector<std::unique_ptr<D2CurveFeature>> curves)
{
    if (m_curves.capacity() < m_curves.size() + curves.size())
        m_curves.reserve(std::max(m_curves.size() + curves.size(), 2 * m_curves.capacity()));
    for (std::unique_ptr<D2CurveFeature>& c : curves)
        if (c)
            m_curves.push_back(std::move(c));
    FeaturesChanged();
}

void CBaseGroup::AppendAnnotes(std::vector<std::unique_ptr<D2AnnoteFeature>> annotes)
{
    if (m_annotes.empty()) {
        // Taken whole; null entries go after.
        m_annotes = std::move(annotes);
        std::erase(m_annotes, nullptr);
    } else {
        m_annotes.reserve(m_annotes.size() + annotes.size());
        for (std::unique_ptr<D2AnnoteFeature>& a : annotes)
            if (a)
                m_annotes.push_back(std::move(a));
    }
    FeaturesChanged();
}

// These four search one list by address and never read the feature's type. The feature taken out
// is a temporary, so it is destroyed before the call returns.
bool CBaseGroup::RemovePoint(const FEATURE* feature) { FeaturesChanged(); return GroupTakeFrom(m_points, feature) != nullptr; }
bool CBaseGroup::RemoveCurve(const FEATURE* feature) { FeaturesChanged(); return GroupTakeFrom(m_curves, feature) != nullptr; }
bool CBaseGroup::RemovePolygon(const FEATURE* feature) { FeaturesChanged(); return GroupTakeFrom(m_polygons, feature) != nullptr; }
bool CBaseGroup::RemoveAnnote(const FEATURE* feature) { FeaturesChanged(); return GroupTakeFrom(m_annotes, feature) != nullptr; }

bool CBaseGroup::DeleteFeature(const FEATURE* feature)
{
    // Dropping the returned owner destroys the feature, so the caller's pointer dangles after a
    // true result.
    return TakeFeature(feature) != nullptr;
}

// Hands ownership to the caller, or null if the feature is not in this group. The result is
// deleted through FEATURE, which therefore needs a virtual destructor.
std::unique_ptr<FEATURE> CBaseGroup::TakeFeature(const FEATURE* feature)
{
    if (!feature)
        return nullptr;
    FeaturesChanged();
    switch (feature->type) {
    case kFeaturePoint: return GroupTakeFrom(m_points, feature);
    case kFeatureCurve: return GroupTakeFrom(m_curves, feature);
    case kFeaturePolygon: return GroupTakeFrom(m_polygons, feature);
    case kFeatureAnnote: return GroupTakeFrom(m_annotes, feature);
    default: return nullptr;
    }
}

void CBaseGroup::ClearCurves()
{
    // Freed on the calling thread, unlike in ClearFeatures.
    m_curves.clear();
    FeaturesChanged();
}

void CBaseGroup::ClearAnnotes()
{
    m_annotes.clear();
    FeaturesChanged();
}

void CBaseGroup::ClearFeatures()
{
    FeaturesChanged();
    auto bundle = std::make_unique<GroupFeatureBundle>();
    // Swapping leaves the group's lists empty at once, whatever their length, so the group can be
    // refilled while the old features are still being freed.
    bundle->points.swap(m_points);
    bundle->curves.swap(m_curves);
    bundle->polygons.swap(m_polygons);
    bundle->annotes.swap(m_annotes);
    if (bundle->Empty())
        return;
    if (GroupFeatureDisposer* disposer = GroupFeatureDisposer::Instance())
        disposer->Post(std::move(bundle));
    // else: the process is past the deleter's life; free them here.
}

// Exchanges list contents without copying features, so pointers to them stay valid but now belong
// to the other group. The data extent goes along; name, owner and coordinate kind stay. Swapping
// with itself does nothing.
void CBaseGroup::SwapFeatures(CBaseGroup& other)
{
    if (&other == this)
        return;
    m_points.swap(other.m_points);
    m_curves.swap(other.m_curves);
    m_polygons.swap(other.m_polygons);
    m_annotes.swap(other.m_annotes);
    std::swap(m_dataExtent, other.m_dataExtent);
    FeaturesChanged();
    other.FeaturesChanged();
}

// The deleter is shared, so this also waits for features cleared by other groups.
void CBaseGroup::WaitForClearing()
{
    if (GroupFeatureDisposer* disposer = GroupFeatureDisposer::Instance())
        disposer->Wait();
}

double CBaseGroup::GetTotalPolygonArea() const
{
    double total = 0.0;
    for (const std::unique_ptr<D2PolygonFeature>& p : m_polygons)
        if (p)
            total += std::abs(p->GetArea());
    return total;
}

D2DBox CBaseGroup::FeatureUnion()
{
    // While the page changes, features may be edited in place: walk them.
    const bool changing = OwnerIsChanging(m_owner);
    // A valid cache is used only while the page is at rest.
    if (!m_featureUnionValid || changing) {
        D2DBox box;
        GroupUnionBoxes(m_points, box);
        GroupUnionBoxes(m_curves, box);
        GroupUnionBoxes(m_polygons, box);
        const D2DBox own = OwnGeometryBox();
        box.xmin = std::min(box.xmin, own.xmin);
        box.xmax = std::max(box.xmax, own.xmax);
        box.ymin = std::min(box.ymin, own.ymin);
        box.ymax = std::max(box.ymax, own.ymax);
        StoreBoxIfChanged(m_featureUnion, box);
        // Leaves the flag true after a walk at rest and false after one during a change, so the
        // first call once the change has ended walks again. It is written only when it differs.
        if (m_featureUnionValid == changing)
            m_featureUnionValid = !changing;
    }
    // An annotation's box is the text as last drawn, which a drawing at
    // another zoom measures anew: always read.
    D2DBox box = m_featureUnion;
    GroupUnionBoxes(m_annotes, box);
    return box;
}

// Returns the argument, not the stored box: a null out gives null back, yet m_dataExtent is still
// refreshed.
D2DBox* CBaseGroup::GetDataExtent(D2DBox* out)
{
    D2DBox box = FeatureUnion();
    // A group with nothing to measure takes the page's map data rectangle.
    if (box.IsEmpty() && m_owner)
        box = OwnerMapDataRect(m_owner);
    StoreBoxIfChanged(m_dataExtent, box);
    if (out)
        *out = m_dataExtent;
    return out;
}

D2DBox* CBaseGroup::GetMapExtent()
{
    if (m_coordKind == kCoordData) {
        D2DBox data;
        GetDataExtent(&data);
        if (data.IsEmpty() && m_owner)
            data = OwnerMapDataRect(m_owner);
        const MapDrawContext* ctx = m_owner ? OwnerDrawContext(m_owner) : nullptr;
        // Map units cannot be placed on the page without a draw context; pageExtent keeps its
        // former value.
        if (!ctx)
            return nullptr;
        if (data.IsEmpty()) {
            // Nothing to place: transforming the sentinels would give a huge
            // but non-empty box.
            StoreBoxIfChanged(pageExtent, D2DBox());
            return &pageExtent;
        }
        const D2DPoint p1 = ctx->MapToPage(D2DPoint(data.xmin, data.ymin));
        const D2DPoint p2 = ctx->MapToPage(D2DPoint(data.xmax, data.ymax));
        // The y values swap because map y points up and page y down. If map y 100 lands at page y
        // 8 and 200 at 3, the box runs from 3 to 8.
        StoreBoxIfChanged(pageExtent, D2DBox(p1.x, p2.x, p2.y, p1.y));
    } else if (m_coordKind == kCoordPageUnits) {
        D2DBox box = FeatureUnion();
        if (box.IsEmpty() && m_owner)
            box = OwnerPageRect(m_owner);
        StoreBoxIfChanged(pageExtent, box);
    }
    // Points into the group, so a later call can change the box under a caller that kept the
    // pointer.
    return &pageExtent;
}

CBaseGroup* CBaseGroup::Copy(const CBaseGroup* source)
{
    // Copying from itself must stop here, as ClearFeatures below would empty the source before it
    // is cloned.
    if (!source || source == this)
        return this;
    name = source->name;
    pageExtent = source->pageExtent;
    m_coordKind = source->m_coordKind;
    m_viewName = source->m_viewName;
    m_viewId = source->m_viewId;
    drawOrder = source->drawOrder;
    m_dataExtent = source->m_dataExtent;
    // The tree entry belongs to the source. Without one of its own, the copy is passed over by
    // OwnerShowVisibility.
    treeItem = nullptr;
    if (source->m_mask)
        m_mask = std::make_unique<MaskPolygons>(*source->m_mask);
    m_opacity = source->m_opacity;
    visible = source->visible;
    editable = source->editable;
    movable = source->movable;
    m_owner = source->m_owner;

    // GroupAppendClones only adds, so the old features have to go first.
    ClearFeatures();
    FeaturesChanged();
    GroupAppendClones(m_points, source->m_points);
    GroupAppendClones(m_curves, source->m_curves);
    GroupAppendClones(m_polygons, source->m_polygons);
    GroupAppendClones(m_annotes, source->m_annotes);
    return this;
}

} // namespace zr::model
