/*
 * Keeps a geological model's inputs (box, stratigraphic column, 2-D layers, surface grid),
 * computes the 3-D result from them, mirrors both into a Qt item tree and stores everything as
 * tagged chunks. A change of the inputs goes through InputsChanged, which discards the result,
 * while a change of display alone marks the model modified and keeps it. Tree items carry a kind,
 * a layer address and an object key; the tree operations read these back, check them against the
 * model, change its state and then rebuild items from it. An item passed in may therefore be
 * deleted when such a call returns. m_generation goes up whenever the result or its colours
 * change.
 */
#include "libs/strata/model/ZrGeoModelBase.h"

#include "libs/raster/GridFile.h"
#include "map/items/GridMatrix.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"

#include <QBuffer>
#include <QByteArray>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace zr::strata {

// The topography, read once per path and shared with the kernel's
// topography function (which may outlive a reload of the model).
struct ZrGeoModelBase::SurfaceCache {
    QString path;
    std::once_flag once;
    items::GridMatrix grid;
    QString error;

    // Runs the read once even when several threads ask together; the others wait for it. A failed
    // read is remembered too: error is set, grid stays empty, and the file is not tried again
    // through this object.
    void Load()
    {
        std::call_once(once, [this] {
            if (path.isEmpty())
                return;
            GridRaster raster;
            const GridReadResult r = ReadGridFile(path, raster);
            if (!r.Ok()) {
                error = QStringLiteral("%1: %2").arg(path, r.Message());
                return;
            }
            const GridGeometry g = raster.geometry;
            if (!grid.Assign(g.columns, g.rows, g.originX, g.originY, g.cellWidth, g.cellHeight, g.nullValue,
                             std::move(raster.values)))
                error = path;
        });
    }
    // Off the grid, on a null cell or after a failed read the answer is kGeoNullZ, so callers have
    // a single value to test for missing ground.
    double Z(double x, double y)
    {
        Load();
        if (grid.IsEmpty())
            return kGeoNullZ;
        const double z = grid.SampleIdw(x, y, 1);
        return grid.IsValidValue(z) ? z : kGeoNullZ;
    }
};

namespace {

// The language is asked at each call, so texts already in the tree change when their items are
// next built.
QString GmText(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

ZrGeoModelBase::ZrGeoModelBase() = default;
ZrGeoModelBase::~ZrGeoModelBase() = default;

// ---- box, paths -------------------------------------------------------------

void ZrGeoModelBase::Set3DBox(const Box3D& box)
{
    // Not just a shortcut: going on would throw away a computed result for an unchanged box.
    if (box == m_box)
        return;
    m_box = box;
    for (const auto& l : m_layers)
        l->InvalidateCaches();
    InputsChanged();
}

void ZrGeoModelBase::SetGeoModelIni(const QString& modelPath) { m_modelPath = modelPath; }
// The extension is added on reading and is not part of m_modelPath: "a/field" comes back as
// "a/field.ini".
QString ZrGeoModelBase::GetGeoModelIni() const { return m_modelPath + QStringLiteral(".ini"); }

void ZrGeoModelBase::SetSurfaceGrdPath(const QString& path)
{
    if (path == m_surfacePath)
        return;
    m_surfacePath = path;
    // Gives up the model's share only. A kernel input made earlier holds its own share and goes on
    // with the old grid.
    m_surface.reset();
    InputsChanged();
}

// Creates the cache at the first question, and the cache reads the file at its first Z. An empty
// path means no topography, which is not an error.
double ZrGeoModelBase::SurfaceZ(double x, double y) const
{
    if (m_surfacePath.isEmpty())
        return kGeoNullZ;
    if (!m_surface) {
        m_surface = std::make_shared<SurfaceCache>();
        m_surface->path = m_surfacePath;
    }
    return m_surface->Z(x, y);
}

QString ZrGeoModelBase::SurfaceError() const
{
    if (m_surfacePath.isEmpty())
        return {};
    // Called for its side effect: the read happens whatever the position, and the height returned
    // is ignored.
    SurfaceZ(m_box.minX, m_box.minY); // reads the grid once
    return m_surface->error;
}

// The plane sits at the top of the box; AddPlan also makes the new plan the active one.
void ZrGeoModelBase::AddDefaultSurfacePlan() { AddPlan(QStringLiteral("Surface"), m_box.maxZ); }

// ---- stratigraphy -----------------------------------------------------------

const StrataParam* ZrGeoModelBase::GetStrata(const QString& name) const
{
    // The first entry of that name wins, whether stratum or fault. The pointer leads into m_strata
    // and dies when the column is replaced.
    for (const StrataParam& s : m_strata)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The order of this list is the row order of m_faultOffsets, so a fault's position here is its row
// number there. The pointers lead into m_strata and must not be kept across a change of the
// column.
std::vector<const StrataParam*> ZrGeoModelBase::Faults() const
{
    std::vector<const StrataParam*> out;
    for (const StrataParam& s : m_strata)
        if (s.kind == kStrataKindFault)
            out.push_back(&s);
    return out;
}

// Fits the table to one row per fault and one column per series. Kept flags stay at their
// positions and new cells are false; names play no part here, unlike in SetStratigraphy.
void ZrGeoModelBase::NormalizeFaultOffsets()
{
    const size_t faults = Faults().size();
    m_faultOffsets.resize(faults);
    for (auto& row : m_faultOffsets)
        row.resize(m_series.size(), false);
}

// Takes over new colours without losing the result. It returns false, with nothing changed, as
// soon as the column differs in something else; such a column has to go through SetStratigraphy.
bool ZrGeoModelBase::RecolourStrata(const std::vector<StrataParam>& strata)
{
    if (strata.size() != m_strata.size())
        return false;
    // Compared position by position, so the same entries in another order are refused as well. The
    // whole check comes before the first colour is written.
    for (std::size_t i = 0; i < strata.size(); ++i) {
        const StrataParam &a = strata[i], &b = m_strata[i];
        if (a.kind != b.kind || a.name != b.name || a.series != b.series || a.flag != b.flag)
            return false;
    }
    // The result names its strata as the column did when it was computed.
    const auto colourOf = [&strata](const QString& name, std::uint32_t was) {
        // Faults are passed over, so a fault sharing a stratum's name lends it no colour. A name
        // not found keeps the colour the result had.
        for (const StrataParam& p : strata)
            if (p.kind == kStrataKindStratum && p.name == name)
                return p.colour;
        return was;
    };
    for (StrataParam& p : m_result.legend)
        p.colour = colourOf(p.name, p.colour);
    for (scene3d::StrataInterface& f : m_result.interfaces)
        f.colour = colourOf(f.name, f.colour);
    for (std::size_t i = 0; i < strata.size(); ++i)
        m_strata[i].colour = strata[i].colour;
    // The interface colours in the result changed, so whoever watches the generation has to take
    // them again.
    ++m_generation;
    RefreshTreeCtrl();
    return true;
}

// Replaces the column and discards the result. The fault relations are indexed by position but
// carried by name: if fault F offset series B at column 1 and B now comes first, the flag moves to
// column 0. Relations of names that are gone are dropped.
void ZrGeoModelBase::SetStratigraphy(std::vector<GMSeries> series, std::vector<StrataParam> strata)
{
    // Old relations by (fault, series) name, carried over to the new column.
    std::set<std::pair<QString, QString>> offsets;
    {
        const auto faults = Faults();
        // Both bounds are tested because the table can be smaller than the column, for instance as
        // read from a file.
        for (size_t f = 0; f < faults.size() && f < m_faultOffsets.size(); ++f)
            for (size_t s = 0; s < m_series.size() && s < m_faultOffsets[f].size(); ++s)
                if (m_faultOffsets[f][s])
                    offsets.emplace(faults[f]->name, m_series[s].name);
    }
    // The names in offsets are copies, and the first fault list is out of scope by now; its
    // pointers would not survive this replacement.
    m_series = std::move(series);
    m_strata = std::move(strata);
    const auto faults = Faults();
    m_faultOffsets.assign(faults.size(), std::vector<bool>(m_series.size(), false));
    for (size_t f = 0; f < faults.size(); ++f)
        for (size_t s = 0; s < m_series.size(); ++s)
            m_faultOffsets[f][s] = offsets.count({faults[f]->name, m_series[s].name}) > 0;
    InputsChanged();
}

// ---- 2-D layers -------------------------------------------------------------

C2DGMLayer* ZrGeoModelBase::Get2DLayer(int index) const
{
    // Goes by position in m_layers, which shifts when a layer is deleted; Get2DLayerByID goes by
    // the lasting id.
    return index >= 0 && index < int(m_layers.size()) ? m_layers[size_t(index)].get() : nullptr;
}

C2DGMLayer* ZrGeoModelBase::Get2DLayerByID(int id) const
{
    for (const auto& l : m_layers)
        if (l->id == id)
            return l.get();
    return nullptr;
}

// Compares addresses without looking into the layer, so it also serves as the membership test: -1
// for null or for a layer already deleted. The editing methods call it before they touch a layer.
int ZrGeoModelBase::Get2DLayerID(const C2DGMLayer* layer) const
{
    for (const auto& l : m_layers)
        if (l.get() == layer)
            return l->id;
    return -1;
}

// An unknown id or the id of a section clears the active plan instead of keeping the old one.
void ZrGeoModelBase::Set2DPlanActive(int id)
{
    const C2DGMLayer* l = Get2DLayerByID(id);
    m_activePlan = l && l->kind == kLayerPlan ? id : -1;
}

void ZrGeoModelBase::Set2DSectionActive(int id)
{
    const C2DGMLayer* l = Get2DLayerByID(id);
    m_activeSection = l && l->kind == kLayerSection ? id : -1;
}

QString ZrGeoModelBase::GetLayerName(const C2DGMLayer* layer) const
{
    // The membership test has to come first; the name is read only from a layer the model still
    // owns.
    return Get2DLayerID(layer) >= 0 ? layer->name : QString();
}

// Ids come from a rising counter and do not depend on position. The returned pointer stays good
// while m_layers grows, because the vector holds owners of the layers and not the layers
// themselves.
C2DGMLayer* ZrGeoModelBase::AddPlan(const QString& name, double elevation)
{
    auto layer = std::make_unique<C2DGMLayer>(*this, kLayerPlan);
    layer->name = name;
    layer->elevation = elevation;
    layer->id = m_nextLayerId++;
    m_activePlan = layer->id;
    m_layers.push_back(std::move(layer));
    return m_layers.back().get();
}

C2DGMLayer* ZrGeoModelBase::AddSection(const QString& name, const std::vector<QPointF>& trace)
{
    auto layer = std::make_unique<C2DGMLayer>(*this, kLayerSection);
    layer->name = name;
    layer->trace = trace;
    layer->id = m_nextLayerId++;
    m_activeSection = layer->id;
    m_layers.push_back(std::move(layer));
    // Plans draw the traces of the sections.
    for (const auto& l : m_layers)
        if (l->kind == kLayerPlan)
            l->InvalidateCaches();
    return m_layers.back().get();
}

// Names are unique across plans and sections together. Blanks at the ends are cut before the
// comparison, and a layer may be given its own name again, which returns true without marking the
// model modified.
bool ZrGeoModelBase::Rename2DLayer(C2DGMLayer* layer, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (Get2DLayerID(layer) < 0 || trimmed.isEmpty())
        return false;
    for (const auto& l : m_layers)
        if (l.get() != layer && l->name == trimmed)
            return false;
    if (layer->name != trimmed) {
        layer->name = trimmed;
        MarkModified();
    }
    // Done for an unchanged name too: after typing " A " for a layer called A the item would
    // otherwise keep the blanks.
    if (layer->treeItem)
        layer->treeItem->setText(trimmed);
    // Plans draw the section traces, so their caches go when a section is renamed.
    if (layer->kind == kLayerSection)
        for (const auto& l : m_layers)
            if (l->kind == kLayerPlan)
                l->InvalidateCaches();
    return true;
}

// Removes the layer with its tree row, then settles the active ids and the result. The layer is
// freed here, so callers must drop their pointer once this returns true.
bool ZrGeoModelBase::Delete2DLayer(C2DGMLayer* layer)
{
    const auto it = std::find_if(m_layers.begin(), m_layers.end(), [&](const auto& l) { return l.get() == layer; });
    if (it == m_layers.end())
        return false;
    // Read before the erase, as the layer is gone afterwards.
    const int kind = layer->kind;
    const bool hadData = !layer->strataData.empty();
    if (layer->treeItem && m_tree) {
        QStandardItem* item = layer->treeItem;
        layer->treeItem = nullptr;
        // Removing the row deletes the item and its children.
        if (QStandardItem* parent = item->parent())
            parent->removeRow(item->row());
    }
    m_layers.erase(it);
    // The active layer of the kind moves to the last one left.
    auto lastOf = [&](int k) {
        // Searched from the back: with plans 1, 2 and 4, deleting the active 4 makes 2 active.
        // Without a layer of the kind left the answer is -1.
        for (auto r = m_layers.rbegin(); r != m_layers.rend(); ++r)
            if ((*r)->kind == k)
                return (*r)->id;
        return -1;
    };
    // Applies only when the deleted layer was the active one; otherwise the active id still
    // resolves and is kept.
    if (kind == kLayerPlan && !Get2DLayerByID(m_activePlan))
        m_activePlan = lastOf(kLayerPlan);
    if (kind == kLayerSection) {
        if (!Get2DLayerByID(m_activeSection))
            m_activeSection = lastOf(kLayerSection);
        for (const auto& l : m_layers)
            if (l->kind == kLayerPlan)
                l->InvalidateCaches();
    }
    // A layer without strata data gave the kernel nothing, so the computed result can stay.
    if (hadData)
        InputsChanged();
    else
        MarkModified();
    return true;
}

// ---- compute ----------------------------------------------------------------

GeoKernelInput ZrGeoModelBase::MakeKernelInput() const
{
    // Builds an input that owns its data: points and names are copied out of the layers, and the
    // topography function shares the grid. Later edits of the model do not reach into it.
    GeoKernelInput in;
    in.box = m_box;
    in.settings = m_compute;
    if (!m_surfacePath.isEmpty()) {
        // Has to run before m_surface is copied: it creates the cache and reads the grid now, not
        // in the middle of the computation.
        SurfaceZ(m_box.minX, m_box.minY);
        // The function captures this share and not the model, so it stays callable after
        // SetSurfaceGrdPath lets go of the grid.
        std::shared_ptr<SurfaceCache> surface = m_surface;
        in.topography = [surface](double x, double y) { return surface->Z(x, y); };
    }

    // Every layer's points of one column entry, plan points without z set on
    // the topography (or, off it, on the plan's plane).
    auto gather = [&](const QString& name, std::vector<Point3d>& points, std::vector<GMPoint5d>& dips) {
        for (const auto& layer : m_layers) {
            const auto it = layer->strataData.find(name);
            if (it == layer->strataData.end())
                continue;
            auto fixZ = [&](double x, double y, double z) {
                // On a plan at elevation 200, a point without z over ground at 187.5 gets 187.5,
                // and one off the grid gets 200. A z that was given stays, and a section point
                // passes through unchanged.
                if (z != kGeoNullZ || layer->kind != kLayerPlan)
                    return z;
                const double t = SurfaceZ(x, y);
                return t != kGeoNullZ ? t : layer->elevation;
            };
            for (const auto& line : it->second.featureLines)
                for (const Point3d& p : line)
                    points.push_back({p.x, p.y, fixZ(p.x, p.y, p.z)});
            // Taken by value so that filling in z does not alter the layer's own measurement.
            for (GMPoint5d d : it->second.occurrences) {
                d.z = fixZ(d.x, d.y, d.z);
                dips.push_back(d);
            }
        }
    };

    std::map<QString, int> seriesIndex;
    for (const GMSeries& s : m_series) {
        // With two series of one name the first index is kept, but both still get a slot, so that
        // in.series lines up with m_series. The fault offsets below are series numbers and rely on
        // that.
        seriesIndex.emplace(s.name, int(in.series.size()));
        in.series.push_back({s.name, s.onlap, {}});
    }
    for (const StrataParam& p : m_strata) {
        if (p.kind != kStrataKindStratum)
            continue;
        const auto it = seriesIndex.find(p.series);
        // A stratum whose series is not in the column is left out of the computation together with
        // its data.
        if (it == seriesIndex.end())
            continue;
        // Strata are added in column order within their series, and also when no layer holds a
        // point for them.
        KernelStratum k;
        k.name = p.name;
        k.colour = p.colour;
        gather(p.name, k.interfacePoints, k.orientations);
        in.series[size_t(it->second)].strata.push_back(std::move(k));
    }
    const auto faults = Faults();
    for (size_t f = 0; f < faults.size(); ++f) {
        KernelFault k;
        k.name = faults[f]->name;
        k.finite = faults[f]->flag;
        gather(k.name, k.points, k.orientations);
        if (f < m_faultOffsets.size())
            for (size_t s = 0; s < m_faultOffsets[f].size() && s < in.series.size(); ++s)
                if (m_faultOffsets[f][s])
                    k.offsetSeries.push_back(int(s));
        // Faults go in unconditionally, in the order of Faults(), even without points or offset
        // series.
        in.faults.push_back(std::move(k));
    }
    return in;
}

bool ZrGeoModelBase::RunKernel(const GeoKernelInput& input, GeoModelResult& result, QString* error,
                               const GeoProgress& progress)
{
    // Uses no member of the model: whatever the kernel needs stands in the input, and the result
    // goes to the caller's object.
    return ComputeGeoModel(input, result, error, progress);
}

// Checks the surface, computes into a fresh result and swaps it in only on success. On failure the
// previous result, its tree items and the generation are left as they were.
bool ZrGeoModelBase::Compute(QString* error, const GeoProgress& progress)
{
    if (error)
        error->clear();
    // Without its topography the model would fill the air with rock.
    if (const QString surface = SurfaceError(); !surface.isEmpty()) {
        if (error)
            *error = GmText("The surface grid cannot be read: ", "无法读取地表网格：") + surface;
        return false;
    }
    GeoModelResult fresh;
    // An empty result counts as a failure too, even if the kernel itself reported success.
    if (!RunKernel(MakeKernelInput(), fresh, error, progress) || fresh.IsEmpty())
        return false; // refused or cancelled: the previous result stays
    m_result = std::move(fresh);
    // Has to come before the tree is filled, because the deletion marks decide whether the 3-D
    // layers are listed.
    resultReplaced();
    ++m_generation;
    RefreshTreeCtrl();
    return true;
}

// codesOut must have room for count codes. Without a result they are set to 0, so the caller does
// not read uninitialised memory.
void ZrGeoModelBase::ClassifyPoints(const Point3d* points, std::size_t count, std::uint8_t* codesOut) const
{
    if (m_result.IsEmpty()) {
        std::fill(codesOut, codesOut + count, std::uint8_t(0));
        return;
    }
    m_result.ClassifyPoints(points, count, codesOut);
}

// The common end of a change to what the kernel reads: the old result no longer fits, so it is
// emptied and not merely marked. Callers change their own fields first.
void ZrGeoModelBase::InputsChanged()
{
    MarkModified();
    const bool had = !m_result.IsEmpty();
    m_result = GeoModelResult();
    resultReplaced();
    ++m_generation;
    // Without a previous result no 3-D layer was listed, so the tree has nothing to lose and is
    // not rebuilt.
    if (had)
        RefreshTreeCtrl();
}

// ---- tree -------------------------------------------------------------------

namespace {

// A folder shares its image with the objects in it; the 3-D root, the interfaces and the block
// fall to the default.
int GmTreeImageOf(int kind)
{
    switch (kind) {
    case kTreePlansRoot: return kTreeImagePlans;
    case kTreePlan: return kTreeImagePlan;
    case kTreeSectionsRoot: return kTreeImageSections;
    case kTreeSection: return kTreeImageSection;
    case kTreePictures:
    case kTreePicture: return kTreeImagePictures;
    case kTreeGrids:
    case kTreeGrid: return kTreeImageGrids;
    case kTreeVectors:
    case kTreeVector: return kTreeImageVectors;
    case kTreeStrataData: return kTreeImageStrataData;
    case kTreeStratumData: return kTreeImageStratum;
    case kTreeOccurrences: return kTreeImageOccurrences;
    case kTreeFeaturePoints: return kTreeImageFeaturePoints;
    default: return kTreeImage3DLayers;
    }
}

// Stores the layer's address as a number, 0 for items that belong to no layer, so that an old item
// can be compared without following the address. The object role stays unset when there is no
// object, which readers can tell from a valid 0. Items start as not editable, and callers open
// those that may be renamed.
QStandardItem* GmTreeItem(const QString& text, int kind, C2DGMLayer* layer = nullptr, const QVariant& object = {})
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(kind, kTreeKindRole);
    item->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(layer)), kTreeLayerRole);
    item->setData(GmTreeImageOf(kind), kTreeImageRole);
    if (object.isValid())
        item->setData(object, kTreeObjectRole);
    return item;
}

void GmTreeCheck(QStandardItem* item, bool checked)
{
    item->setCheckable(true);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The drawing-object group of a folder or object kind, else 0.
int GmTreeGroupOf(int kind)
{
    switch (kind) {
    case kTreePictures:
    case kTreePicture: return kObjectPicture;
    case kTreeGrids:
    case kTreeGrid: return kObjectGrid;
    case kTreeVectors:
    case kTreeVector: return kObjectVector;
    default: return 0;
    }
}

bool GmTreeIsObject(int kind) { return kind == kTreePicture || kind == kTreeGrid || kind == kTreeVector; }

// Kinds of other item sources the tree shares its codes with: a plan layer
// offered without "Delete", further drawing objects, further roots and
// their layers. This model makes none of them.
constexpr int kTreeOtherPlan = 1000, kTreeOtherObject = 1100, kTreeOtherObject2 = 1600;
constexpr int kTreeOtherRoot5 = 5000, kTreeOtherRoot6 = 6000, kTreeOther3DLayer = 6100;

// ApplyTreeCheck answers Refused for these kinds before it looks up a layer, and changes no flag.
bool GmTreeCheckRefused(int kind)
{
    switch (kind) {
    case kTreeOtherPlan:
    case kTreePlansRoot:
    case kTreePlan:
    case kTreeSectionsRoot:
    case kTreeSection:
    case kTree3DRoot:
    case kTreeOtherRoot5:
    case kTreeOtherRoot6: return true;
    default: return false;
    }
}

} // namespace

// Forgets the items of the old tree, which treeItem must not point into any longer. The new tree
// is not filled here; that takes a call of RefreshTreeCtrl.
void ZrGeoModelBase::SetTreeCtrl(QStandardItemModel* tree)
{
    if (tree == m_tree)
        return;
    for (const auto& l : m_layers)
        l->treeItem = nullptr;
    m_tree = tree;
}

C2DGMLayer* ZrGeoModelBase::itemLayer(const QStandardItem& item) const
{
    // Compared as numbers: the item may outlive the layer it names.
    const quintptr wanted = item.data(kTreeLayerRole).value<quintptr>();
    // An item without the role also yields 0, so foreign items and the root folders end here.
    if (wanted == 0)
        return nullptr;
    for (const auto& l : m_layers)
        if (reinterpret_cast<quintptr>(l.get()) == wanted)
            return l.get();
    return nullptr;
}

// treeItem is set before the last call because Set2DLayerTreeCtrl does nothing for a layer without
// an item.
void ZrGeoModelBase::appendLayerItem(QStandardItem* parent, C2DGMLayer* layer)
{
    QStandardItem* item = GmTreeItem(layer->name, layer->kind == kLayerPlan ? kTreePlan : kTreeSection, layer);
    item->setEditable(true);
    parent->appendRow(item);
    layer->treeItem = item;
    Set2DLayerTreeCtrl(layer);
}

void ZrGeoModelBase::RefreshTreeCtrl()
{
    // Cleared before the tree is emptied, since clearing deletes the items these pointers lead to.
    // This happens without a tree as well.
    for (const auto& l : m_layers)
        l->treeItem = nullptr;
    if (!m_tree)
        return;
    // Deletes the whole content, so no item reference taken before this call may be used after it.
    m_tree->clear();
    QStandardItem* root = m_tree->invisibleRootItem();
    QStandardItem* plans = GmTreeItem(GmText("Plans", "平面图"), kTreePlansRoot);
    QStandardItem* sections = GmTreeItem(GmText("Sections", "剖面图"), kTreeSectionsRoot);
    root->appendRow(plans);
    root->appendRow(sections);
    // Layers keep their order in m_layers under each of the two roots.
    for (const auto& l : m_layers)
        appendLayerItem(l->kind == kLayerPlan ? plans : sections, l.get());

    QStandardItem* layers3d = GmTreeItem(GmText("3D Layers", "三维图层"), kTree3DRoot);
    root->appendRow(layers3d);
    fill3DLayerItems(layers3d);
}

void ZrGeoModelBase::fill3DLayerItems(QStandardItem* root)
{
    // Adds the 3-D layers that Is3DLayerListed allows: none without a result, and none deleted
    // since it was computed. The root must be empty, as rows are only appended.
    if (Is3DLayerListed(kTreeInterfaces)) {
        QStandardItem* faces = GmTreeItem(Get3DLayerName(kTreeInterfaces), kTreeInterfaces);
        faces->setEditable(true);
        GmTreeCheck(faces, m_display.showInterfaces);
        faces->setData(m_interfacesExpanded, kTreeExpandedRole);
        root->appendRow(faces);
        for (const scene3d::StrataInterface& face : m_result.interfaces) {
            // The name is stored as the object too: visibility is kept by interface name, not by
            // row.
            QStandardItem* item = GmTreeItem(face.name, kTreeInterface, nullptr, face.name);
            GmTreeCheck(item, IsInterfaceVisible(face.name));
            faces->appendRow(item);
        }
    }
    if (Is3DLayerListed(kTreeBlock)) {
        QStandardItem* block = GmTreeItem(Get3DLayerName(kTreeBlock), kTreeBlock);
        block->setEditable(true);
        GmTreeCheck(block, m_display.showBlock);
        block->setData(m_blockExpanded, kTreeExpandedRole);
        root->appendRow(block);
    }
}

// Rebuilds just the rows under the 3-D root, so the plan and section items and the layers'
// treeItem pointers stay valid. If the root is not there yet the whole tree is filled.
void ZrGeoModelBase::refresh3DLayerItems()
{
    if (!m_tree)
        return;
    for (int r = 0; r < m_tree->rowCount(); ++r) {
        QStandardItem* item = m_tree->item(r);
        if (item && item->data(kTreeKindRole).toInt() == kTree3DRoot) {
            item->removeRows(0, item->rowCount());
            fill3DLayerItems(item);
            return;
        }
    }
    RefreshTreeCtrl();
}

// Rebuilds what hangs below the layer's item but keeps that item, so treeItem stays valid while
// references to its children do not. It does nothing for a foreign layer, without a tree or before
// the layer has an item.
void ZrGeoModelBase::Set2DLayerTreeCtrl(C2DGMLayer* layer)
{
    if (!m_tree || Get2DLayerID(layer) < 0 || !layer->treeItem)
        return;
    QStandardItem* item = layer->treeItem;
    item->removeRows(0, item->rowCount());
    item->setText(layer->name);
    item->setData(layer->expanded, kTreeExpandedRole);

    // Ties a drawing-object group to the kinds of its folder and its objects. Both texts are kept
    // and the language is chosen when the folder is made.
    struct Group {
        int group, kind, objectKind;
        const char *english, *chinese;
    };
    static const Group groups[] = {
        {kObjectPicture, kTreePictures, kTreePicture, "Pictures", "图片"},
        {kObjectGrid, kTreeGrids, kTreeGrid, "Grids", "网格"},
        {kObjectVector, kTreeVectors, kTreeVector, "Vector Files", "矢量文件"},
    };
    for (const Group& g : groups) {
        QStandardItem* folder = GmTreeItem(GmText(g.english, g.chinese), g.kind, layer);
        // Group codes are one higher than their slot in groupExpanded.
        folder->setData(layer->groupExpanded[g.group - 1], kTreeExpandedRole);
        item->appendRow(folder);
        bool allShown = true; // an empty group too
        for (size_t i = 0; i < layer->objects.size(); ++i) {
            const GMDrawObject& o = layer->objects[i];
            if (o.group != g.group)
                continue;
            // The number stored is the position in layer->objects across the groups, not the row
            // in the folder: for picture, grid, picture the second picture gets 2. Erasing an
            // object shifts the later numbers, so the items must be rebuilt afterwards.
            QStandardItem* obj = GmTreeItem(o.name, g.objectKind, layer, int(i));
            obj->setEditable(true);
            GmTreeCheck(obj, o.visible);
            folder->appendRow(obj);
            allShown = allShown && o.visible;
        }
        // The folder is ticked when no object in it is hidden; one hidden object clears the tick.
        GmTreeCheck(folder, allShown);
    }

    QStandardItem* data = GmTreeItem(GmText("Strata Data", "地层数据"), kTreeStrataData, layer);
    GmTreeCheck(data, layer->strataVisible);
    data->setData(layer->strataExpanded, kTreeExpandedRole);
    item->appendRow(data);
    // Column entries first, in column order; data under names the column no
    // longer has follow, so that nothing measured is hidden.
    std::vector<QString> names;
    // With A, B, C in the column and data under C, A and X the order is A, C, X. The set keeps a
    // name used twice in the column from being listed twice.
    std::set<QString> listed;
    for (const StrataParam& s : m_strata)
        if (layer->strataData.count(s.name) && listed.insert(s.name).second)
            names.push_back(s.name);
    for (const auto& [name, d] : layer->strataData)
        if (listed.insert(name).second)
            names.push_back(name);
    for (const QString& name : names) {
        const GMStrataData& d = layer->strataData.at(name);
        QStandardItem* stratum = GmTreeItem(name, kTreeStratumData, layer, name);
        GmTreeCheck(stratum, d.visible);
        stratum->setData(d.expanded, kTreeExpandedRole);
        data->appendRow(stratum);
        QStandardItem* occurrences = GmTreeItem(
            GmText("Occurrences", "产状") + QStringLiteral(" (%1)").arg(d.occurrences.size()), kTreeOccurrences, layer,
            name);
        // The flags store hiding and the box shows visibility, hence the negation here and for the
        // feature points.
        GmTreeCheck(occurrences, !d.hideOccurrences);
        stratum->appendRow(occurrences);
        // Counts points and not lines: two lines of 3 and 5 points show as (8).
        size_t points = 0;
        for (const auto& line : d.featureLines)
            points += line.size();
        QStandardItem* features = GmTreeItem(GmText("Feature Points", "特征点") + QStringLiteral(" (%1)").arg(points),
                                             kTreeFeaturePoints, layer, name);
        GmTreeCheck(features, !d.hideFeatures);
        stratum->appendRow(features);
    }
}

// ---- tree operations --------------------------------------------------------

void ZrGeoModelBase::layerDisplayChanged(C2DGMLayer* layer)
{
    // For changes to what a layer draws but not to what is computed from it: the result stays. The
    // refill deletes the items below the layer.
    layer->DisplayChanged();
    MarkModified();
    Set2DLayerTreeCtrl(layer);
}

// The deletion marks belong to one result, so a replaced or emptied result takes them away and a
// new one lists both 3-D layers again. Given names and hidden interfaces are kept.
void ZrGeoModelBase::resultReplaced()
{
    m_interfacesDeleted = false;
    m_blockDeleted = false;
}

// objectIndex is the position in layer->objects, as stored in the tree item. The objects behind it
// move down by one, and the refill renumbers their items.
bool ZrGeoModelBase::DeleteGLLayer(C2DGMLayer* layer, int objectIndex)
{
    if (Get2DLayerID(layer) < 0 || objectIndex < 0 || size_t(objectIndex) >= layer->objects.size())
        return false;
    layer->objects.erase(layer->objects.begin() + objectIndex);
    layerDisplayChanged(layer);
    return true;
}

// Removes the stratum's data on this layer; the column entry stays. The result is affected only
// when there was something to compute from.
bool ZrGeoModelBase::DeleteStrataData(C2DGMLayer* layer, const QString& stratum)
{
    if (Get2DLayerID(layer) < 0)
        return false;
    const auto it = layer->strataData.find(stratum);
    if (it == layer->strataData.end())
        return false;
    // Read before the erase. An entry without lines and occurrences held just display flags, so
    // dropping it is treated as a display change.
    const bool hadPoints = !it->second.featureLines.empty() || !it->second.occurrences.empty();
    layer->strataData.erase(it);
    if (hadPoints) {
        layer->DataChanged(); // marks the model modified
        Set2DLayerTreeCtrl(layer);
    } else {
        layerDisplayChanged(layer);
    }
    return true;
}

// Clears the lines but keeps the entry, so occurrences and flags survive and the stratum stays in
// the tree with a count of 0. Returns false when there is nothing to clear, without touching the
// result.
bool ZrGeoModelBase::DeleteStrataFeaturePoint(C2DGMLayer* layer, const QString& stratum)
{
    if (Get2DLayerID(layer) < 0)
        return false;
    const auto it = layer->strataData.find(stratum);
    if (it == layer->strataData.end() || it->second.featureLines.empty())
        return false;
    it->second.featureLines.clear();
    layer->DataChanged();
    Set2DLayerTreeCtrl(layer);
    return true;
}

// The counterpart for occurrences: feature lines and flags stay, and an entry without occurrences
// gives false.
bool ZrGeoModelBase::DeleteStrataOccurrencePoint(C2DGMLayer* layer, const QString& stratum)
{
    if (Get2DLayerID(layer) < 0)
        return false;
    const auto it = layer->strataData.find(stratum);
    if (it == layer->strataData.end() || it->second.occurrences.empty())
        return false;
    it->second.occurrences.clear();
    layer->DataChanged();
    Set2DLayerTreeCtrl(layer);
    return true;
}

// Writes the state into the objects themselves, as a folder has no visibility flag of its own; its
// tick is derived from them at each refill.
void ZrGeoModelBase::SetGLAllShow(C2DGMLayer* layer, int group, bool show)
{
    if (Get2DLayerID(layer) < 0 || group < kObjectPicture || group > kObjectVector)
        return;
    bool changed = false;
    for (GMDrawObject& o : layer->objects)
        if (o.group == group && o.visible != show) {
            o.visible = show;
            changed = true;
        }
    if (changed)
        layerDisplayChanged(layer);
    else
        Set2DLayerTreeCtrl(layer); // the folder's box follows its objects again
}

// Stores the flag without rebuilding items, so it can be called while the tree is handling the
// expansion itself.
void ZrGeoModelBase::SetGLAllExpand(C2DGMLayer* layer, int group, bool expand)
{
    if (Get2DLayerID(layer) < 0 || group < kObjectPicture || group > kObjectVector)
        return;
    bool& flag = layer->groupExpanded[group - 1];
    if (flag == expand)
        return;
    flag = expand;
    MarkModified();
}

// The stored name is empty until the layer is renamed, and up to then the default follows the
// current language. Other kinds give an empty string.
QString ZrGeoModelBase::Get3DLayerName(int kind) const
{
    if (kind == kTreeInterfaces)
        return m_interfacesName.isEmpty() ? GmText("Interfaces", "地层界面") : m_interfacesName;
    if (kind == kTreeBlock)
        return m_blockName.isEmpty() ? GmText("Lithology Block", "岩性块体") : m_blockName;
    return {};
}

// Listed means computed and not deleted; whether the layer is shown is a separate matter of
// m_display.
bool ZrGeoModelBase::Is3DLayerListed(int kind) const
{
    if (!IsComputed())
        return false;
    if (kind == kTreeInterfaces)
        return !m_interfacesDeleted;
    if (kind == kTreeBlock)
        return !m_blockDeleted;
    return false;
}

bool ZrGeoModelBase::Is3DLayerExpanded(int kind) const
{
    return kind == kTreeInterfaces ? m_interfacesExpanded : kind == kTreeBlock ? m_blockExpanded : false;
}

void ZrGeoModelBase::SetInterfaceVisible(const QString& name, bool visible)
{
    // The set holds the hidden names, so showing erases and hiding inserts, and both calls tell
    // whether something changed. Since names and not positions are kept, the choice outlasts a new
    // computation.
    const bool changed = visible ? m_hiddenInterfaces.erase(name) > 0 : m_hiddenInterfaces.insert(name).second;
    if (!changed)
        return;
    MarkModified();
    refresh3DLayerItems();
}

// Needs no computed result: the name is kept and used when the layer is next listed.
bool ZrGeoModelBase::Rename3DLayer(int kind, const QString& name)
{
    const QString trimmed = name.trimmed();
    if ((kind != kTreeInterfaces && kind != kTreeBlock) || trimmed.isEmpty())
        return false;
    QString& stored = kind == kTreeInterfaces ? m_interfacesName : m_blockName;
    if (stored != trimmed) {
        stored = trimmed;
        MarkModified();
    }
    // Also runs for an unchanged name, so that the trimmed text replaces what was typed.
    refresh3DLayerItems();
    return true;
}

// Takes a 3-D layer out of the current result's list. Deleting the interfaces drops their meshes,
// while deleting the block just hides and unlists it. A layer not listed gives false, so a second
// call has no effect.
bool ZrGeoModelBase::Delete3DLayer(int kind)
{
    if (!Is3DLayerListed(kind))
        return false;
    if (kind == kTreeInterfaces) {
        // The meshes only: the codes and fields stay, and with them the
        // lithology the plans and sections show.
        m_result.interfaces.clear();
        m_interfacesDeleted = true;
        ++m_generation; // the 3-D view uploads what is left
    } else {
        // The block's data stays in the result, so the generation is left alone. resultReplaced
        // does not set this flag back, so a block listed again starts unticked.
        m_display.showBlock = false;
        m_blockDeleted = true;
    }
    MarkModified();
    refresh3DLayerItems();
    return true;
}

// Carries a tick from the tree into the model. Refused and Ignored leave the model unchanged; the
// Changed values tell which kind of view to repaint and are returned even when the flag already
// had that state. The item may be deleted by the refill, so it is not read after that.
GeoTreeCheck ZrGeoModelBase::ApplyTreeCheck(const QStandardItem& item, bool checked)
{
    const QVariant kindData = item.data(kTreeKindRole);
    // Tested before toInt, which would turn a missing kind into 0.
    if (!kindData.isValid())
        return GeoTreeCheck::Ignored;
    const int kind = kindData.toInt();
    if (GmTreeCheckRefused(kind))
        return GeoTreeCheck::Refused;

    // The 3-D layers (only the 3-D view repaints).
    if (kind == kTreeInterfaces || kind == kTreeBlock) {
        // Bound to the model's flag, not to the item, so it survives the refill below.
        bool& shown = kind == kTreeInterfaces ? m_display.showInterfaces : m_display.showBlock;
        if (shown != checked) {
            shown = checked;
            MarkModified();
        }
        refresh3DLayerItems();
        return GeoTreeCheck::Changed3D;
    }
    if (kind == kTreeInterface) {
        // A copy, because refreshing the 3-D rows deletes the item it came from.
        const QVariant name = item.data(kTreeObjectRole);
        if (!name.isValid())
            return GeoTreeCheck::Ignored;
        SetInterfaceVisible(name.toString(), checked);
        return GeoTreeCheck::Changed3D;
    }

    // The 2-D kinds: their layer must still be one of the model's.
    C2DGMLayer* layer = itemLayer(item);
    if (!layer)
        return GeoTreeCheck::Ignored;
    bool changed = false;
    // Collects over the call whether a flag really changed, which decides between marking the
    // model modified and just rebuilding.
    const auto set = [&changed](bool& flag, bool value) {
        changed = changed || flag != value;
        flag = value;
    };
    // A folder's tick is passed on to the objects in it; SetGLAllShow does its own refill.
    if (const int group = GmTreeGroupOf(kind); group != 0 && !GmTreeIsObject(kind)) {
        SetGLAllShow(layer, group, checked);
        return GeoTreeCheck::Changed2D;
    }
    if (GmTreeIsObject(kind)) {
        bool ok = false;
        const int index = item.data(kTreeObjectRole).toInt(&ok);
        // The number may be older than the last edit of the list. The group test catches one that
        // is in range but now names an object of another kind.
        if (!ok || index < 0 || size_t(index) >= layer->objects.size() ||
            layer->objects[size_t(index)].group != GmTreeGroupOf(kind))
            return GeoTreeCheck::Ignored;
        set(layer->objects[size_t(index)].visible, checked);
    } else if (kind == kTreeStrataData) {
        set(layer->strataVisible, checked);
    } else if (kind == kTreeStratumData || kind == kTreeOccurrences || kind == kTreeFeaturePoints) {
        // Looked up by name on this layer alone; the same stratum on other layers keeps its own
        // flags.
        const auto it = layer->strataData.find(item.data(kTreeObjectRole).toString());
        if (it == layer->strataData.end())
            return GeoTreeCheck::Ignored;
        GMStrataData& d = it->second;
        if (kind == kTreeStratumData) {
            set(d.visible, checked);
        } else {
            set(kind == kTreeOccurrences ? d.hideOccurrences : d.hideFeatures, !checked);
        }
    } else {
        return GeoTreeCheck::Ignored;
    }
    // Both branches rebuild the items, so boxes derived from others agree with the flags again;
    // only the first marks the model modified.
    if (changed)
        layerDisplayChanged(layer);
    else
        Set2DLayerTreeCtrl(layer);
    return GeoTreeCheck::Changed2D;
}

// Kinds without a stored expansion, such as single objects or the roots, are passed over.
void ZrGeoModelBase::ApplyTreeExpanded(const QStandardItem& item, bool expanded)
{
    const int kind = item.data(kTreeKindRole).toInt();
    // The tree already shows the state: only the model stores it, no item is
    // rebuilt under the tree's own expand handling.
    const auto store = [this, expanded](bool& flag) {
        // Returning here keeps a mere rebuild of the tree, which repeats known states, from
        // marking the model modified.
        if (flag == expanded)
            return;
        flag = expanded;
        MarkModified();
    };
    if (kind == kTreeInterfaces) {
        store(m_interfacesExpanded);
        return;
    }
    if (kind == kTreeBlock) {
        store(m_blockExpanded);
        return;
    }
    C2DGMLayer* layer = itemLayer(item);
    if (!layer)
        return;
    if (kind == kTreePlan || kind == kTreeSection || kind == kTreeOtherPlan) {
        store(layer->expanded);
    } else if (kind == kTreePictures || kind == kTreeGrids || kind == kTreeVectors) {
        // The group code is never 0 here, as these three folder kinds have one.
        SetGLAllExpand(layer, GmTreeGroupOf(kind), expanded);
    } else if (kind == kTreeStrataData) {
        store(layer->strataExpanded);
    } else if (kind == kTreeStratumData) {
        // The entry may have been deleted since the item was made, in which case there is nothing
        // to store.
        const auto it = layer->strataData.find(item.data(kTreeObjectRole).toString());
        if (it != layer->strataData.end())
            store(it->second.expanded);
    }
}

// Goes by the kind alone. Stratum items are left out because their text is the key of strataData,
// and interface items because their visibility is kept under that name.
bool ZrGeoModelBase::CanRenameTreeItem(const QStandardItem& item) const
{
    switch (item.data(kTreeKindRole).toInt()) {
    case kTreeOtherPlan:
    case kTreeOtherObject:
    case kTreePicture:
    case kTreeGrid:
    case kTreeVector:
    case kTreeOtherObject2:
    case kTreePlan:
    case kTreeSection:
    case kTreeInterfaces:
    case kTreeBlock:
    case kTreeOther3DLayer: return true;
    default: return false;
    }
}

// Hands the trimmed text to the owner of the name. Layer names have to be unique, while object
// names are not compared with one another. A kind that CanRenameTreeItem allows but no branch
// handles gives false.
bool ZrGeoModelBase::ApplyTreeRename(const QStandardItem& item, const QString& text)
{
    const QString name = text.trimmed();
    const int kind = item.data(kTreeKindRole).toInt();
    if (name.isEmpty() || !CanRenameTreeItem(item))
        return false;
    if (kind == kTreeInterfaces || kind == kTreeBlock)
        return Rename3DLayer(kind, name);
    C2DGMLayer* layer = itemLayer(item);
    if (!layer)
        return false;
    if (kind == kTreePlan || kind == kTreeSection || kind == kTreeOtherPlan)
        return Rename2DLayer(layer, name);
    if (!GmTreeIsObject(kind))
        return false;
    bool ok = false;
    const int index = item.data(kTreeObjectRole).toInt(&ok);
    if (!ok || index < 0 || size_t(index) >= layer->objects.size() ||
        layer->objects[size_t(index)].group != GmTreeGroupOf(kind))
        return false;
    QString& stored = layer->objects[size_t(index)].name;
    if (stored != name) {
        stored = name;
        MarkModified();
    }
    // Deletes the object's item, so the caller must not use it after this.
    Set2DLayerTreeCtrl(layer);
    return true;
}

// Finds out what the item stands for and passes it to the matching delete method. False means that
// nothing was deleted.
bool ZrGeoModelBase::DeleteTreeItem(const QStandardItem& item)
{
    // Everything is read off the item first: the refill below deletes it.
    const int kind = item.data(kTreeKindRole).toInt();
    if (kind == kTreeInterfaces || kind == kTreeBlock)
        return Delete3DLayer(kind);
    C2DGMLayer* layer = itemLayer(item);
    if (!layer)
        return false;
    // Copied for the same reason; the names taken from it below stay valid while the items go.
    const QVariant object = item.data(kTreeObjectRole);
    if (GmTreeIsObject(kind)) {
        bool ok = false;
        const int index = object.toInt(&ok);
        if (!ok || index < 0 || size_t(index) >= layer->objects.size() ||
            layer->objects[size_t(index)].group != GmTreeGroupOf(kind))
            return false;
        return DeleteGLLayer(layer, index);
    }
    switch (kind) {
    case kTreeStrataData: {
        if (layer->strataData.empty())
            return false;
        // Tells measured data from mere display flags over the whole layer: one line or one
        // occurrence in one stratum is enough to give up the result.
        bool hadPoints = false;
        for (const auto& [name, d] : layer->strataData)
            hadPoints = hadPoints || !d.featureLines.empty() || !d.occurrences.empty();
        layer->strataData.clear();
        if (hadPoints) {
            layer->DataChanged();
            Set2DLayerTreeCtrl(layer);
        } else {
            layerDisplayChanged(layer);
        }
        return true;
    }
    case kTreeStratumData: return DeleteStrataData(layer, object.toString());
    case kTreeOccurrences: return DeleteStrataOccurrencePoint(layer, object.toString());
    case kTreeFeaturePoints: return DeleteStrataFeaturePoint(layer, object.toString());
    // A layer itself is not removed here; that is the work of Delete2DLayer.
    default: return false; // plans and sections go through their window
    }
}

// ---- file -------------------------------------------------------------------
//
// After the record tag come tagged chunks: tag (uint32), version (int32),
// payload length (int64), payload; an end chunk closes the part. Each
// payload is read through its own archive, so every count in it is checked
// against what the chunk holds. The least bytes an entry takes count a
// string as its one-byte length.

namespace {

// Packs the first letter into the lowest byte: "BOX " becomes 0x20584F42. The step through uint8_t
// keeps a negative char from spreading its sign over the other letters.
constexpr std::uint32_t GmFourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

constexpr std::uint32_t kChunkBox = GmFourCC('B', 'O', 'X', ' ');
constexpr std::uint32_t kChunkColumn = GmFourCC('S', 'T', 'R', 'A');
constexpr std::uint32_t kChunkLayers = GmFourCC('L', 'Y', 'R', '2');
constexpr std::uint32_t kChunkDisplay = GmFourCC('D', 'I', 'S', 'P');
constexpr std::uint32_t kChunkCompute = GmFourCC('C', 'O', 'M', 'P');
constexpr std::uint32_t kChunkResult = GmFourCC('R', 'S', 'L', 'T');
// What the model tree shows and hides. Kept apart from the layers' own
// chunk so that a reader without it still reads the file.
constexpr std::uint32_t kChunkTree = GmFourCC('T', 'R', 'E', 'E');
constexpr std::uint32_t kChunkEnd = GmFourCC('E', 'N', 'D', ' ');
// Stands in the header of each chunk written, and is the highest version loadChunks accepts.
constexpr std::int32_t kChunkVersion = 1;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Throws, so code after a call may take the tested condition as met. The exceptions leave
// loadChunks before the model has taken over anything.
[[noreturn]] void GmDamaged(const QString& what)
{
    throw CArchiveException(CArchiveException::badSchema, what);
}

// A chunk read from a device of unknown size grows with what arrives, a
// step at a time; this caps what such a read may hold. A chunk of a file
// (size known) only has to fit in what is left of it.
constexpr std::int64_t kMaxStreamChunk = std::int64_t(1) << 40;

// The length stands before the payload, so the payload is collected in memory first and its size
// measured. fill must write to the archive it is handed, not to the outer one.
template <typename Fn>
void GmWriteChunk(CArchive& ar, std::uint32_t tag, Fn&& fill)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive sub(&buffer, CArchive::store);
        fill(sub);
        // What the inner archive still buffers has to be in bytes before the size is taken.
        sub.Flush();
    }
    // Never a file the reader would refuse.
    if (std::int64_t(bytes.size()) > kMaxStreamChunk)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("a model chunk of %1 bytes").arg(bytes.size()));
    // The order tag, version, length is the one loadChunks reads back.
    ar << tag << kChunkVersion << std::int64_t(bytes.size());
    ar.Write(bytes.constData(), bytes.size());
}

// Refuses a length that cannot be right before memory is taken for it; a negative BytesLeft means
// the size is unknown. Half the range of qsizetype leaves room for the sum in resize. A length of
// 0 gives an empty array.
QByteArray GmReadPayload(CArchive& ar, std::int64_t length)
{
    const qint64 left = ar.BytesLeft();
    if (length < 0 || (left >= 0 && length > left) || (left < 0 && length > kMaxStreamChunk) ||
        length > std::int64_t(std::numeric_limits<qsizetype>::max() / 2))
        GmDamaged(QStringLiteral("a model chunk of %1 bytes").arg(length));
    QByteArray bytes;
    // Without a known size, grow with what is actually there.
    constexpr qint64 kStep = qint64(1) << 20;
    for (qint64 done = 0; done < length;) {
        // With a known size this is one read. Otherwise a payload of 2.5 MiB arrives as 1, 1 and
        // 0.5 MiB.
        const qint64 n = left >= 0 ? length : std::min(kStep, length - done);
        bytes.resize(qsizetype(done + n));
        ar.Read(bytes.data() + done, n);
        done += n;
    }
    return bytes;
}

// Hands parse an archive that ends where the payload ends, so reading too far cannot run into the
// next chunk. parse must use up the payload exactly.
template <typename Fn>
void GmParsePayload(QByteArray& bytes, Fn&& parse)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive sub(&buffer, CArchive::load);
    try {
        parse(sub);
    } catch (const CArchiveException& e) {
        // Running out inside a payload whose length was known means damage, not the end of the
        // file, so it is reported as such. Other causes pass through unchanged.
        if (e.m_cause == CArchiveException::endOfFile)
            GmDamaged(QStringLiteral("a model chunk ends early"));
        throw;
    }
    // Bytes left over show that writer and reader disagree on the fields; a new field therefore
    // needs a new version or a chunk of its own.
    if (sub.BytesLeft() != 0)
        GmDamaged(QStringLiteral("a model chunk holds more than it should"));
}

// The 3-D view scales, divides and counts ticks by these numbers.
void GmCheckDisplay(const GM3DDisplayParam& d)
{
    // Throws on values the view cannot work with and alters nothing. The check for finite numbers
    // comes first, so the comparisons below meet no NaN.
    const double numbers[] = {d.rotationX,   d.rotationY,   d.lightIntensity, d.scaleX,    d.scaleY,
                              d.scaleZ,      d.tickOriginX, d.tickOriginY,    d.tickOriginZ, d.tickStepX,
                              d.tickStepY,   d.tickStepZ,   d.labelSize,      d.frameMargin, d.planeOpacity};
    for (const double v : numbers)
        if (!std::isfinite(v))
            GmDamaged(QStringLiteral("a display setting that is not finite"));
    if (!(d.scaleX > 0) || !(d.scaleY > 0) || !(d.scaleZ > 0))
        GmDamaged(QStringLiteral("a display scale that is not positive"));
    // Steps of 0 stand for ticks chosen by the view; set by hand they step.
    const double steps[] = {d.tickStepX, d.tickStepY, d.tickStepZ};
    // A step of 0 passes while manualTicks is off and fails when it is on; a negative step fails
    // either way.
    for (const double step : steps)
        if (step < 0 || (d.manualTicks && !(step > 0)))
            GmDamaged(QStringLiteral("a tick step of %1").arg(step));
    if (d.labelSize < 0)
        GmDamaged(QStringLiteral("a label size of %1").arg(d.labelSize));
    if (d.decimals < 0 || d.decimals > 15)
        GmDamaged(QStringLiteral("%1 decimals").arg(d.decimals));
    if (!(d.planeOpacity >= 0 && d.planeOpacity <= 1))
        GmDamaged(QStringLiteral("an opacity of %1").arg(d.planeOpacity));
}

// For numbers that enter the geometry: a NaN or infinity in the box would get past later
// comparisons unnoticed.
double GmReadFinite(CArchive& ar)
{
    double v = 0;
    ar >> v;
    if (!std::isfinite(v))
        GmDamaged(QStringLiteral("a number that is not finite"));
    return v;
}

} // namespace

// One entry for both directions. The tag written here and the name and version checked on loading
// belong together and have to be changed together.
void ZrGeoModelBase::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("ZrGeoModel_1.0.0");
        saveChunks(ar);
    } else {
        ar.ReadVersionTag(QString::fromLatin1(kRecordName), kRecordVersion);
        loadChunks(ar);
    }
}

// Each chunk's fields are written in the order in which loadChunks reads them, and counts go out
// as int32. A change on one side needs the same change on the other.
void ZrGeoModelBase::saveChunks(CArchive& ar) const
{
    GmWriteChunk(ar, kChunkBox, [&](CArchive& a) {
        a << m_box.minX << m_box.maxX << m_box.minY << m_box.maxY << m_box.minZ << m_box.maxZ;
        a << m_modelPath << m_surfacePath;
    });
    GmWriteChunk(ar, kChunkColumn, [&](CArchive& a) {
        a << m_bottomFirst << std::int32_t(m_series.size());
        for (const GMSeries& s : m_series)
            a << s.name << s.onlap;
        a << std::int32_t(m_strata.size());
        for (const StrataParam& s : m_strata)
            a << std::int32_t(s.kind) << s.name << s.series << s.flag << s.colour;
        a << std::int32_t(m_faultOffsets.size());
        // Each row carries its own length, so the table is stored as it stands even when it does
        // not match the column.
        for (const auto& row : m_faultOffsets) {
            a << std::int32_t(row.size());
            for (bool b : row)
                a << b;
        }
    });
    GmWriteChunk(ar, kChunkLayers, [&](CArchive& a) {
        // The next id is saved with the layers, so an id used by a deleted layer is not given out
        // again after loading.
        a << std::int32_t(m_nextLayerId) << std::int32_t(m_activePlan) << std::int32_t(m_activeSection);
        a << std::int32_t(m_layers.size());
        for (const auto& l : m_layers)
            l->Serialize(a);
    });
    GmWriteChunk(ar, kChunkDisplay, [&](CArchive& a) {
        const GM3DDisplayParam& d = m_display;
        a << d.rotationX << d.rotationY << d.fixRotationX << d.fixRotationY << d.lightIntensity;
        a << d.scaleX << d.scaleY << d.scaleZ << d.titleX << d.titleY << d.titleZ;
        a << d.manualTicks << d.tickOriginX << d.tickOriginY << d.tickOriginZ << d.tickStepX << d.tickStepY
          << d.tickStepZ;
        a << d.labelSize << d.frameMargin << std::int32_t(d.decimals);
        a << d.frameColour[0] << d.frameColour[1] << d.frameColour[2] << d.backgroundColour;
        a << d.showFrameBox << d.showAxes << d.showOrientationAxes << d.showInterfaces << d.showBlock
          << d.showPlanes << d.planeOpacity;
    });
    GmWriteChunk(ar, kChunkCompute, [&](CArchive& a) {
        a << std::int32_t(m_compute.nx) << std::int32_t(m_compute.ny) << std::int32_t(m_compute.nz);
        a << m_compute.range << m_compute.nuggetRatio;
    });
    // The result's own chunk writes an empty result too, so a model reads
    // back exactly as it was written either way.
    GmWriteChunk(ar, kChunkResult, [&](CArchive& a) { const_cast<GeoModelResult&>(m_result).Serialize(a); });
    // Layers are named by id and strata by name, not by position, so these flags can be matched
    // whatever the order of the chunks.
    GmWriteChunk(ar, kChunkTree, [&](CArchive& a) {
        a << std::int32_t(m_layers.size());
        for (const auto& l : m_layers) {
            a << std::int32_t(l->id) << l->expanded << l->groupExpanded[0] << l->groupExpanded[1]
              << l->groupExpanded[2] << l->strataVisible << l->strataExpanded << l->IsHideFeature()
              << l->IsHideOccurrence();
            a << std::int32_t(l->strataData.size());
            for (const auto& [name, d] : l->strataData)
                a << name << d.visible << d.expanded << d.hideFeatures << d.hideOccurrences;
        }
        a << m_interfacesName << m_blockName << m_interfacesExpanded << m_blockExpanded << m_interfacesDeleted
          << m_blockDeleted;
        a << std::int32_t(m_hiddenInterfaces.size());
        for (const QString& name : m_hiddenInterfaces)
            a << name;
    });
    // Ends the part with length 0, which the reader insists on; without this chunk it would go on
    // reading whatever follows as another header.
    ar << kChunkEnd << kChunkVersion << std::int64_t(0);
}

// Reads chunks in whatever order they come until the end chunk. A chunk that is absent leaves the
// defaults of the locals below, so a file without the tree chunk opens with its layers expanded
// and nothing deleted.
void ZrGeoModelBase::loadChunks(CArchive& ar)
{
    // Everything is read into a new state first; the model takes it only
    // when the whole part was read.
    Box3D box;
    QString modelPath, surfacePath;
    bool bottomFirst = false;
    std::vector<GMSeries> series;
    std::vector<StrataParam> strata;
    std::vector<std::vector<bool>> offsets;
    int nextId = 1, activePlan = -1, activeSection = -1;
    std::vector<std::unique_ptr<C2DGMLayer>> layers;
    GM3DDisplayParam display;
    GeoComputeSettings compute;
    GeoModelResult result;
    // Holds the tags met so far, unknown ones included.
    std::set<std::uint32_t> seen;
    // The tree's flags refer to layers by id, strata by name: kept as read
    // and given to the layers once every chunk is in.
    struct StratumFlags {
        QString name;
        bool visible = true, expanded = false, hideFeatures = false, hideOccurrences = false;
    };
    struct LayerFlags {
        std::int32_t id = 0;
        bool expanded = true, groupExpanded[3] = {false, false, false};
        bool strataVisible = true, strataExpanded = true, hideFeatures = false, hideOccurrences = false;
        std::vector<StratumFlags> strata;
    };
    std::vector<LayerFlags> layerFlags;
    QString interfacesName, blockName;
    bool interfacesExpanded = true, blockExpanded = true, interfacesDeleted = false, blockDeleted = false;
    std::set<QString> hiddenInterfaces;

    for (;;) {
        std::uint32_t tag = 0;
        std::int32_t version = 0;
        std::int64_t length = 0;
        ar >> tag >> version >> length;
        // Tested before the tag, so it also covers the end chunk and tags not known here.
        if (version < 1 || version > kChunkVersion)
            GmDamaged(QStringLiteral("a model chunk of version %1, newer than this program reads").arg(version));
        if (tag == kChunkEnd) {
            if (length != 0)
                GmDamaged(QStringLiteral("a damaged end of the model"));
            break;
        }
        // Read for unknown tags as well; this is what moves the archive on to the next header.
        QByteArray bytes = GmReadPayload(ar, length);
        // A second layer chunk would add its layers to those of the first, and other repeats would
        // silently replace what was read.
        if (!seen.insert(tag).second)
            GmDamaged(QStringLiteral("a model chunk given twice"));
        switch (tag) {
        case kChunkBox:
            GmParsePayload(bytes, [&](CArchive& a) {
                box.minX = GmReadFinite(a);
                box.maxX = GmReadFinite(a);
                box.minY = GmReadFinite(a);
                box.maxY = GmReadFinite(a);
                box.minZ = GmReadFinite(a);
                box.maxZ = GmReadFinite(a);
                a >> modelPath >> surfacePath;
            });
            break;
        case kChunkColumn:
            GmParsePayload(bytes, [&](CArchive& a) {
                a >> bottomFirst;
                // At least 2 bytes for a series: the length byte of an empty name and the onlap
                // flag.
                series.resize(size_t(a.ReadCount(kMaxCount, 2)));
                for (GMSeries& s : series)
                    a >> s.name >> s.onlap;
                // At least 11 bytes: 4 for the kind, 1 for each of two strings, 1 for the flag and
                // 4 for the colour.
                strata.resize(size_t(a.ReadCount(kMaxCount, 11)));
                for (StrataParam& s : strata) {
                    std::int32_t kind = 0;
                    a >> kind >> s.name >> s.series >> s.flag >> s.colour;
                    if (kind != kStrataKindStratum && kind != kStrataKindFault)
                        GmDamaged(QStringLiteral("a column entry of kind %1").arg(kind));
                    s.kind = kind;
                }
                // A row takes at least the 4 bytes of its own count, and each flag in it 1 byte.
                offsets.resize(size_t(a.ReadCount(kMaxCount, 4)));
                for (auto& row : offsets) {
                    row.resize(size_t(a.ReadCount(kMaxCount, 1)));
                    for (size_t i = 0; i < row.size(); ++i) {
                        // Read through a plain bool, because the elements of a vector<bool> are
                        // proxies and cannot be bound to a bool reference.
                        bool b = false;
                        a >> b;
                        row[i] = b;
                    }
                }
            });
            break;
        case kChunkLayers:
            GmParsePayload(bytes, [&](CArchive& a) {
                std::int32_t next = 0, plan = 0, section = 0;
                a >> next >> plan >> section;
                const std::int32_t count = a.ReadCount(kMaxCount, 61);
                std::set<int> ids;
                for (std::int32_t i = 0; i < count; ++i) {
                    auto layer = std::make_unique<C2DGMLayer>(*this, kLayerPlan);
                    layer->Serialize(a);
                    // New layers get the next id, so ids in use must lie below it: with next = 5
                    // the ids 1 to 4 are allowed, once each. A higher one could clash with a layer
                    // added later.
                    if (layer->id < 1 || layer->id >= next || !ids.insert(layer->id).second)
                        GmDamaged(QStringLiteral("a layer id %1 out of place").arg(layer->id));
                    layers.push_back(std::move(layer));
                }
                // -1 stands for no active layer. Another id must belong to a layer read here and
                // be of the right kind, so this can run only after the loop.
                auto activeOk = [&](std::int32_t id, int kind) {
                    if (id == -1)
                        return true;
                    for (const auto& l : layers)
                        if (l->id == id)
                            return l->kind == kind;
                    return false;
                };
                if (next < 1 || !activeOk(plan, kLayerPlan) || !activeOk(section, kLayerSection))
                    GmDamaged(QStringLiteral("damaged layer ids"));
                nextId = next;
                activePlan = plan;
                activeSection = section;
            });
            break;
        case kChunkDisplay:
            GmParsePayload(bytes, [&](CArchive& a) {
                GM3DDisplayParam& d = display;
                a >> d.rotationX >> d.rotationY >> d.fixRotationX >> d.fixRotationY >> d.lightIntensity;
                a >> d.scaleX >> d.scaleY >> d.scaleZ >> d.titleX >> d.titleY >> d.titleZ;
                a >> d.manualTicks >> d.tickOriginX >> d.tickOriginY >> d.tickOriginZ >> d.tickStepX >> d.tickStepY >>
                    d.tickStepZ;
                std::int32_t decimals = 0;
                a >> d.labelSize >> d.frameMargin >> decimals;
                d.decimals = decimals;
                a >> d.frameColour[0] >> d.frameColour[1] >> d.frameColour[2] >> d.backgroundColour;
                a >> d.showFrameBox >> d.showAxes >> d.showOrientationAxes >> d.showInterfaces >> d.showBlock >>
                    d.showPlanes >> d.planeOpacity;
                // Checked once the chunk's fields are in, since a tick step is judged together
                // with manualTicks.
                GmCheckDisplay(d);
            });
            break;
        case kChunkCompute:
            GmParsePayload(bytes, [&](CArchive& a) {
                std::int32_t nx = 0, ny = 0, nz = 0;
                a >> nx >> ny >> nz;
                // The grid needs at least one cell in each direction.
                if (nx < 1 || ny < 1 || nz < 1)
                    GmDamaged(QStringLiteral("a compute grid of %1 x %2 x %3").arg(nx).arg(ny).arg(nz));
                compute.nx = nx;
                compute.ny = ny;
                compute.nz = nz;
                compute.range = GmReadFinite(a);
                compute.nuggetRatio = GmReadFinite(a);
            });
            break;
        case kChunkResult:
            GmParsePayload(bytes, [&](CArchive& a) { result.Serialize(a); });
            break;
        case kChunkTree:
            GmParsePayload(bytes, [&](CArchive& a) {
                // Least bytes: a layer's id, eight flags and its strata
                // count; a stratum's name and four flags.
                layerFlags.resize(size_t(a.ReadCount(kMaxCount, 4 + 8 + 4)));
                for (LayerFlags& l : layerFlags) {
                    a >> l.id >> l.expanded >> l.groupExpanded[0] >> l.groupExpanded[1] >> l.groupExpanded[2] >>
                        l.strataVisible >> l.strataExpanded >> l.hideFeatures >> l.hideOccurrences;
                    l.strata.resize(size_t(a.ReadCount(kMaxCount, 1 + 4)));
                    for (StratumFlags& f : l.strata)
                        a >> f.name >> f.visible >> f.expanded >> f.hideFeatures >> f.hideOccurrences;
                }
                a >> interfacesName >> blockName >> interfacesExpanded >> blockExpanded >> interfacesDeleted >>
                    blockDeleted;
                const std::int32_t hidden = a.ReadCount(kMaxCount, 1);
                for (std::int32_t i = 0; i < hidden; ++i) {
                    QString name;
                    a >> name;
                    hiddenInterfaces.insert(std::move(name));
                }
            });
            break;
        default:
            break; // a chunk of this version this program does not know: skipped
        }
    }

    // From here on nothing is read or refused any more; the steps below just hand the new state
    // over.
    m_box = box;
    m_modelPath = std::move(modelPath);
    // Compared before the new path is moved in. With an unchanged path the grid already read is
    // kept.
    if (surfacePath != m_surfacePath)
        m_surface.reset();
    m_surfacePath = std::move(surfacePath);
    m_bottomFirst = bottomFirst;
    m_series = std::move(series);
    m_strata = std::move(strata);
    // Taken at the sizes in the file, without matching them to the column; users of the table
    // therefore test both bounds.
    m_faultOffsets = std::move(offsets);
    // Flags of layers or strata the file does not hold are passed over.
    for (const LayerFlags& f : layerFlags) {
        const auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l->id == f.id; });
        if (it == layers.end())
            continue;
        // The flags go into the new layers while they are still in the local list, so the model
        // takes them over complete.
        C2DGMLayer& l = **it;
        l.expanded = f.expanded;
        std::copy(std::begin(f.groupExpanded), std::end(f.groupExpanded), std::begin(l.groupExpanded));
        l.strataVisible = f.strataVisible;
        l.strataExpanded = f.strataExpanded;
        // Set as read: loading is no change of the model.
        l.m_hideFeatures = f.hideFeatures;
        l.m_hideOccurrences = f.hideOccurrences;
        for (const StratumFlags& s : f.strata) {
            // Flags alone create no entry: a name without data on the layer would otherwise turn
            // up as an empty stratum in the tree.
            const auto d = l.strataData.find(s.name);
            if (d == l.strataData.end())
                continue;
            d->second.visible = s.visible;
            d->second.expanded = s.expanded;
            d->second.hideFeatures = s.hideFeatures;
            d->second.hideOccurrences = s.hideOccurrences;
        }
    }
    // Frees the old layers, so pointers to them held elsewhere are dead from here on. Old tree
    // items still carry their addresses until the refresh at the end.
    m_layers = std::move(layers);
    m_nextLayerId = nextId;
    m_activePlan = activePlan;
    m_activeSection = activeSection;
    // The pointer belongs to the running program and is not in the file, so it is carried across
    // the assignment that would replace it.
    void* dialog = m_display.settingsDialog;
    m_display = display;
    m_display.settingsDialog = dialog;
    m_compute = compute;
    m_result = std::move(result);
    m_interfacesName = std::move(interfacesName);
    m_blockName = std::move(blockName);
    m_interfacesExpanded = interfacesExpanded;
    m_blockExpanded = blockExpanded;
    // Deleted only stands for a result there is.
    m_interfacesDeleted = interfacesDeleted && !m_result.IsEmpty();
    m_blockDeleted = blockDeleted && !m_result.IsEmpty();
    m_hiddenInterfaces = std::move(hiddenInterfaces);
    // The result was replaced, so views have to take it again; the model is not marked as modified
    // by loading.
    ++m_generation;
    // Comes last because it lists layers, names, hidden interfaces and deletion marks, which must
    // all be the new ones.
    RefreshTreeCtrl();
}

} // namespace zr::strata
