/*
 * Holds the layers of one 3-D map, keeps the layer tree in step with them, orders them for drawing
 * and reads and writes them as a record. Layers come in through AddLayer, also while loading,
 * which replaces a namesake, files a tree item and renumbers; RemoveLayer and TakeLayer undo this.
 * Tree items carry raw layer pointers, so an item has to go before its layer is deleted, and
 * layers are deleted with this scene's GL context current. DrawOrder links the tree to the file:
 * RenumberLayers takes it from the tree, Serialize sorts by it, and BuildLayerTree rebuilds the
 * tree from it.
 */
#include "scene3d/core/Zr3DBase.h"

#include "platform/text/ZrLanguage.h"

#include <QOpenGLContext>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_set>
#include <utility>

namespace zr::scene3d {

namespace {

// Loading passes this number to Read3DRecordTag, while storing writes the tag as literal text, so
// a change of record version has to touch both places.
constexpr int kSceneRecordVersion = 10000; // "3DBase_1.0.0"

// The group items, in tree order.
const char* const kGroupNames[] = {"3D Surface", "3D Symbol", "3D Voxel", "3D Drillhole", "3D Vector"};

// The smallest layer entry: its code, then the base record's tag and name
// prefixes, type, opacity, visibility and extent.
constexpr qint64 kMinLayerEntryBytes = 4 + 1 + 1 + 4 + 4 + 4 + 6 * 8;

// One table for the whole program, built on first use, so a registration that runs during static
// initialisation finds it already constructed.
std::map<int, Zr3DBase::LayerFactory>& Factories()
{
    static std::map<int, Zr3DBase::LayerFactory> factories;
    return factories;
}

// Shared by all scenes and likewise built on first use; an empty function means that nobody is
// told.
std::function<void(C3DLayer*)>& GoingHook()
{
    static std::function<void(C3DLayer*)> hook;
    return hook;
}

// The exchange sort the layer orders have always used: each position takes,
// in turn, every later entry that beats it. Not stable, and its order is the
// one users have seen, so it is run as it is (scenes hold few layers).
template <class T, class Before>
void ExchangeSort(std::vector<T>& items, Before before)
{
    // Equal keys can change places: 0.5a, 0.5b, 1.0 sorted by falling value swaps the first and
    // last entries and gives 1.0, 0.5b, 0.5a.
    for (std::size_t p = 0; p < items.size(); ++p)
        for (std::size_t q = p + 1; q < items.size(); ++q)
            if (before(items[q], items[p]))
                std::swap(items[p], items[q]);
}

QString UnknownCodeMessage(int code)
{
    return zr::IsEnglish()
        ? QStringLiteral("This 3-D map holds a layer of unknown type %1, which this version cannot read.").arg(code)
        : QStringLiteral("此三维图含有未知类型（%1）的图层，本版本无法读取。").arg(code);
}

QString MissingClassMessage(int code)
{
    return zr::IsEnglish()
        ? QStringLiteral("This 3-D map holds a %1 layer, which this version cannot read.").arg(Layer3DKindName(code))
        : QStringLiteral("此三维图含有%1图层，本版本无法读取。").arg(Layer3DKindName(code));
}

QString ShortfallMessage(const QString& layerName, int notRead)
{
    return zr::IsEnglish()
        ? QStringLiteral("The 3-D layer \"%1\" could not be read completely; %2 layer(s) after it were not read.")
              .arg(layerName)
              .arg(notRead)
        : QStringLiteral("三维图层“%1”未能完整读取，其后%2个图层未读取。").arg(layerName).arg(notRead);
}

} // namespace

// The text is kept a second time as UTF-8 in a member, so that the pointer what() returns lives as
// long as the exception.
C3DMapReadError::C3DMapReadError(const QString& message)
    : CArchiveException(badSchema, message), m_text(message.toStdString())
{
}

const char* C3DMapReadError::what() const noexcept
{
    return m_text.c_str();
}

Zr3DBase::Zr3DBase() : SceneBox(1, 0, 1, 0, 1, 0) {}

// Rows go first, then the layers under a context scope, because their GL names are released as
// they are deleted. A scene without layers returns early and makes no context current.
Zr3DBase::~Zr3DBase()
{
    // The tree must not keep items that point at the layers going now.
    if (m_tree)
        m_tree->removeRows(0, m_tree->rowCount());
    if (m_layers.empty())
        return;
    Gl3DContextScope scope = MakeCurrent();
    m_layers.clear();
}

Gl3DContextScope Zr3DBase::MakeCurrent() const
{
    return Gl3DContextScope(this);
}

// A null context drops the surface too, so the two are never held half set.
void Zr3DBase::SetViewContext(QOpenGLContext* context, QSurface* surface)
{
    m_viewContext = context;
    m_viewSurface = context ? surface : nullptr;
}

QOpenGLContext* Zr3DBase::ViewContext() const
{
    return m_viewContext;
}

// The context pointer clears itself when the context is destroyed; testing it here keeps a surface
// from being handed out after its context has gone.
QSurface* Zr3DBase::ViewSurface() const
{
    return m_viewContext ? m_viewSurface : nullptr;
}

// Items belong to the model they were filed in, so the layers forget them when another tree comes;
// attaching the same tree again keeps them.
void Zr3DBase::SetLayerTree(QStandardItemModel* tree)
{
    if (tree != m_tree)
        for (auto& layer : m_layers)
            layer->TreeItem = nullptr;
    m_tree = tree;
}

QStandardItemModel* Zr3DBase::GetLayerTree() const
{
    return m_tree;
}

C3DLayer* Zr3DBase::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return m_layers[static_cast<std::size_t>(index)].get();
}

C3DLayer* Zr3DBase::FindLayer(const QString& name) const
{
    for (const auto& layer : m_layers)
        if (layer->Name.compare(name, Qt::CaseInsensitive) == 0)
            return layer.get();
    return nullptr;
}

// The namesake is removed before the append, so the index is that of the shortened array: with
// three layers and a match at 1, the new one lands at 2. Name, type and visibility must be set
// beforehand, since the tree item copies them. Without a tree, DrawOrder stays as the layer
// brought it.
int Zr3DBase::AddLayer(std::unique_ptr<C3DLayer> layer)
{
    if (!layer)
        return -1;
    if (C3DLayer* same = FindLayer(layer->Name))
        RemoveLayer(same);
    C3DLayer* added = layer.get();
    added->m_scene = this;
    added->TreeItem = nullptr;
    m_layers.push_back(std::move(layer));
    const int index = GetLayerCount() - 1;
    if (!m_tree)
        return index;
    InsertTreeItem(added);
    RenumberLayers();
    return index;
}

// The caller becomes the owner and the layer loses its scene and tree item. The pointer is merely
// compared with the held ones, so a foreign one is harmless and gives null.
std::unique_ptr<C3DLayer> Zr3DBase::TakeLayer(C3DLayer* layer)
{
    const auto it = std::find_if(m_layers.begin(), m_layers.end(),
                                 [layer](const std::unique_ptr<C3DLayer>& l) { return l.get() == layer; });
    if (!layer || it == m_layers.end())
        return nullptr;
    if (m_tree) {
        // Found by its data rather than through TreeItem, which a tree
        // emptied behind the scene's back would leave dangling.
        for (int g = 0; g < m_tree->rowCount(); ++g) {
            QStandardItem* root = m_tree->item(g);
            // InsertTreeItem files a layer at the top level when it finds no group for it, so the
            // roots are searched as well as their children.
            if (LayerOfItem(root) == layer) {
                m_tree->removeRow(g);
                break;
            }
            bool removed = false;
            for (int r = 0; root && r < root->rowCount(); ++r)
                if (LayerOfItem(root->child(r)) == layer) {
                    root->removeRow(r);
                    removed = true;
                    break;
                }
            if (removed)
                break;
        }
    }
    std::unique_ptr<C3DLayer> taken = std::move(*it);
    m_layers.erase(it);
    taken->TreeItem = nullptr;
    taken->m_scene = nullptr;
    RenumberLayers();
    return taken;
}

// The order matters: the hook runs while the layer is still whole and in the scene, then the
// context is made current, then the layer is taken out and deleted. TakeLayer clears m_scene,
// hence the line that sets it again before the reset.
void Zr3DBase::RemoveLayer(C3DLayer* layer)
{
    const bool ours = layer && std::any_of(m_layers.begin(), m_layers.end(),
                                           [layer](const std::unique_ptr<C3DLayer>& l) { return l.get() == layer; });
    if (!ours)
        return;
    if (const auto& hook = GoingHook())
        hook(layer);
    // The layer keeps its scene while it goes, so that its GL names are
    // released in this scene's context.
    Gl3DContextScope scope = MakeCurrent();
    std::unique_ptr<C3DLayer> going = TakeLayer(layer);
    going->m_scene = this;
    going.reset();
}

// Returns a reference to SceneBox itself, so the next call can change what an earlier caller
// holds. Hidden layers and invalid boxes are passed over; the first usable box replaces the old
// one and later ones widen it.
const D3DBox& Zr3DBase::GetExtent(bool allLayers)
{
    if (m_layers.empty()) {
        SceneBox = D3DBox(10, 0, 10, 0, 10, 0);
        return SceneBox;
    }
    bool first = true;
    for (const auto& layer : m_layers) {
        if (!allLayers && layer->Visible == 0)
            continue;
        const D3DBox box = layer->GetExtent();
        if (box.IsInvalid())
            continue;
        if (first)
            SceneBox = box;
        else
            SceneBox.Union(box);
        first = false;
    }
    return SceneBox;
}

bool Zr3DBase::RenumberLayers()
{
    if (!m_tree)
        return false;
    // Item pointers are looked up by address in this set before they are followed, so an item
    // whose layer is not in the scene is skipped without being dereferenced.
    std::unordered_set<const C3DLayer*> ours;
    for (const auto& layer : m_layers)
        ours.insert(layer.get());
    // The count runs on across groups: with 2, 0 and 3 children they get 0 and 1, then 2, 3 and 4.
    int next = 0;
    for (int g = 0; g < m_tree->rowCount(); ++g) {
        const QStandardItem* root = m_tree->item(g);
        for (int r = 0; root && r < root->rowCount(); ++r) {
            C3DLayer* layer = LayerOfItem(root->child(r));
            if (layer && ours.count(layer))
                layer->DrawOrder = next++;
        }
    }
    return true;
}

QStandardItem* Zr3DBase::FindGroupItem(int code) const
{
    if (!m_tree)
        return nullptr;
    const QString name = Layer3DGroupName(code);
    if (name.isEmpty())
        return nullptr;
    for (int g = 0; g < m_tree->rowCount(); ++g) {
        QStandardItem* root = m_tree->item(g);
        if (root && root->text().compare(name, Qt::CaseInsensitive) == 0)
            return root;
    }
    return nullptr;
}

// Needs an attached tree. The model takes ownership of the item on appendRow; the layer keeps a
// plain pointer to it.
void Zr3DBase::InsertTreeItem(C3DLayer* layer)
{
    auto* item = new QStandardItem(layer->Name);
    item->setEditable(false);
    item->setCheckable(true);
    item->setCheckState(layer->Visible ? Qt::Checked : Qt::Unchecked);
    item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(layer)), kLayer3DRole);
    item->setData(1, kImage3DRole);
    if (QStandardItem* group = FindGroupItem(layer->LayerType))
        group->appendRow(item);
    else
        m_tree->appendRow(item);
    layer->TreeItem = item;
}

void Zr3DBase::BuildLayerTree()
{
    if (!m_tree)
        return;
    // Cleared before the rows go, since removing them deletes the items these pointers name.
    for (auto& layer : m_layers)
        layer->TreeItem = nullptr;
    m_tree->removeRows(0, m_tree->rowCount());
    for (const char* name : kGroupNames) {
        auto* group = new QStandardItem(QString::fromLatin1(name));
        group->setEditable(false);
        group->setCheckable(false);
        group->setData(QVariant::fromValue(quintptr(0)), kLayer3DRole);
        group->setData(0, kImage3DRole);
        m_tree->appendRow(group);
    }
    std::vector<C3DLayer*> ordered;
    ordered.reserve(m_layers.size());
    // Unset orders take the array index, which may tie with a stored one: -1, 0, -1 becomes 0, 0,
    // 2. The stable sort then leaves the tied layers in array order.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i]->DrawOrder == -1)
            m_layers[i]->DrawOrder = static_cast<int>(i);
        ordered.push_back(m_layers[i].get());
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const C3DLayer* a, const C3DLayer* b) { return a->DrawOrder < b->DrawOrder; });
    for (C3DLayer* layer : ordered)
        InsertTreeItem(layer);
}

// An item without this data yields 0 from the empty variant, and so null, just as a group does.
C3DLayer* Zr3DBase::LayerOfItem(const QStandardItem* item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<C3DLayer*>(item->data(kLayer3DRole).value<quintptr>());
}

std::vector<C3DLayer*> Zr3DBase::DrawLayerOrder() const
{
    std::vector<std::pair<float, C3DLayer*>> keyed;
    for (const auto& layer : m_layers) {
        if (layer->Visible == 0 || layer->Opacity == 0.0f || Layer3DIsOverlay(layer->LayerType))
            continue;
        // The negative keys put traces and contours behind the positive opacities: 0.5, a contour,
        // 1.0 and a trace come out as 1.0, 0.5, trace, contour. The sort works on this copy, so
        // the array keeps its order.
        float key = layer->Opacity;
        if (layer->LayerType == layer3d::kContour)
            key = -3;
        else if (layer->LayerType == layer3d::kDrillTrace)
            key = -2;
        keyed.emplace_back(key, layer.get());
    }
    ExchangeSort(keyed, [](const auto& q, const auto& p) { return q.first > p.first; });
    std::vector<C3DLayer*> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed)
        order.push_back(entry.second);
    return order;
}

std::vector<C3DLayer*> Zr3DBase::OverlayOrder() const
{
    std::vector<C3DLayer*> order;
    for (const auto& layer : m_layers)
        if (Layer3DIsOverlay(layer->LayerType) && layer->Visible != 0 && layer->Opacity != 0.0f)
            order.push_back(layer.get());
    return order;
}

void Zr3DBase::DrawLayers(const D3Point& origin)
{
    for (C3DLayer* layer : DrawLayerOrder())
        layer->Draw(origin);
}

void Zr3DBase::DrawOverlays(const D3Point& origin)
{
    for (C3DLayer* layer : OverlayOrder())
        layer->Draw(origin);
}

// Storing reorders m_layers itself, so layer indices taken before a save may name other layers
// afterwards. When loading throws, the layers added up to then remain in the scene.
void Zr3DBase::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("3DBase_1.0.0");
        SceneBox.Write(ar);
        ar << static_cast<std::int32_t>(m_layers.size());
        ExchangeSort(m_layers, [](const std::unique_ptr<C3DLayer>& q, const std::unique_ptr<C3DLayer>& p) {
            return q->DrawOrder < p->DrawOrder;
        });
        for (const auto& layer : m_layers) {
            ar << static_cast<std::int32_t>(layer->LayerType);
            layer->Serialize(ar);
        }
        return;
    }

    Read3DRecordTag(ar, QStringLiteral("3DBase"), kSceneRecordVersion);
    m_shortfall.clear();
    // Tree rows are removed ahead of the layers they point at, and the layers are deleted with the
    // context current, as in the destructor.
    if (!m_layers.empty()) {
        if (m_tree)
            m_tree->removeRows(0, m_tree->rowCount());
        Gl3DContextScope scope = MakeCurrent();
        m_layers.clear();
    }
    SceneBox.Read(ar);
    const std::int32_t n = ar.ReadCount(INT_MAX, kMinLayerEntryBytes);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t code = 0;
        ar >> code;
        // An unknown code cannot be skipped: nothing says how long its
        // record is, and every later byte would be misread.
        if (code < layer3d::kFirstCode || code > layer3d::kLastCode)
            throw C3DMapReadError(UnknownCodeMessage(code));
        std::unique_ptr<C3DLayer> layer = CreateLayerForType(code);
        if (!layer)
            throw C3DMapReadError(MissingClassMessage(code));
        const bool complete = layer->Serialize(ar);
        // The class was chosen by the code, so the code is the layer's.
        layer->LayerType = code;
        // Copied now, because the layer is moved into the scene on the next line and the shortfall
        // message still needs its name.
        const QString name = layer->Name;
        AddLayer(std::move(layer));
        if (!complete) {
            // Counts the entries after the failed one: with n = 5 and a failure at i = 1, three
            // were not read. The partly read layer itself has already been added.
            m_shortfall = ShortfallMessage(name, n - i - 1);
            break;
        }
    }
}

// An empty factory removes the entry, so looking the code up later gives null instead of calling
// an empty function.
void Zr3DBase::RegisterLayerType(int code, LayerFactory factory)
{
    if (factory)
        Factories()[code] = std::move(factory);
    else
        Factories().erase(code);
}

void Zr3DBase::UnregisterLayerType(int code)
{
    Factories().erase(code);
}

// The code is handed on to the factory, which lets one factory serve several codes and tell them
// apart.
std::unique_ptr<C3DLayer> Zr3DBase::CreateLayerForType(int code)
{
    const auto& factories = Factories();
    const auto it = factories.find(code);
    if (it == factories.end())
        return nullptr;
    return it->second(code);
}

void Zr3DBase::SetLayerGoingHook(std::function<void(C3DLayer*)> hook)
{
    GoingHook() = std::move(hook);
}

} // namespace zr::scene3d
