/*
 * Keeps a layer tree in memory as nested nodes, each owned by its parent's child list or by the
 * root list. A handle is a node's address in another type, and the handle-taking methods turn it
 * back through NodeOf, which looks it up in the set of live nodes. Insertion and deletion
 * therefore have to change the owning lists and that set together. With a handle that is not live,
 * setters do nothing and getters return a neutral value such as null, false, -1 or an empty
 * string.
 */
#include "ZrLayerTree.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace zr::model {

// Children are owned through unique_ptr, while parent, group and viewFlag are plain pointers that
// the node never deletes. Destroying a node thus frees its whole subtree but leaves the groups and
// flags alone.
struct ZrMemoryLayerTree::Node {
    QString text;
    int image = 0;
    bool checked = false;
    bool expanded = false;
    CBaseGroup* group = nullptr;
    bool* viewFlag = nullptr;
    int viewId = -1;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

ZrMemoryLayerTree::ZrMemoryLayerTree() = default;
ZrMemoryLayerTree::~ZrMemoryLayerTree() = default;

namespace {
// Walks depth first, a node before its children, and stops as soon as fn returns true. The result
// tells whether that happened.
template <class Fn>
bool VisitNodes(const std::vector<std::unique_ptr<ZrMemoryLayerTree::Node>>& nodes, Fn&& fn)
{
    for (const auto& n : nodes) {
        if (fn(n.get()) || VisitNodes(n->children, fn))
            return true;
    }
    return false;
}
} // namespace

// Handles are the nodes' addresses; the tree only trusts a handle found
// among its live nodes, so a stale handle is ignored, never dereferenced.
ZrMemoryLayerTree::Node* ZrMemoryLayerTree::NodeOf(ZrTreeItem item) const
{
    if (!item)
        return nullptr;
    auto it = m_live.find(reinterpret_cast<Node*>(item));
    return it == m_live.end() ? nullptr : *it;
}

std::vector<std::unique_ptr<ZrMemoryLayerTree::Node>>& ZrMemoryLayerTree::SiblingsOf(Node* parent)
{
    return parent ? parent->children : m_roots;
}

bool ZrMemoryLayerTree::IsLive(ZrTreeItem item) const { return NodeOf(item) != nullptr; }

ZrTreeItem ZrMemoryLayerTree::InsertItem(const QString& text, int image, ZrTreeItem parent, bool first)
{
    // A parent handle that is null or no longer live gives null here, so the new item becomes a
    // root.
    Node* p = NodeOf(parent);
    auto node = std::make_unique<Node>();
    node->text = text;
    node->image = image;
    node->parent = p;
    // The address is taken before the move into the list, which leaves node empty.
    Node* raw = node.get();
    m_live.insert(raw);
    auto& list = SiblingsOf(p);
    if (first)
        list.insert(list.begin(), std::move(node));
    else
        list.push_back(std::move(node));
    return reinterpret_cast<ZrTreeItem>(raw);
}

void ZrMemoryLayerTree::DeleteItem(ZrTreeItem item)
{
    Node* n = NodeOf(item);
    if (!n)
        return;
    // The selection dies with the item or with any of its descendants.
    if (m_selected) {
        // Climbs from the selected node to its root. If a grandchild of n is selected, the second
        // step up meets n and the selection is cleared.
        for (Node* s = NodeOf(m_selected); s; s = s->parent) {
            if (s == n) {
                m_selected = nullptr;
                break;
            }
        }
    }
    // Descendants must leave the live set while they still exist, because the erase from the
    // sibling list below frees them all. Returning false keeps the walk going to the last one.
    VisitNodes(n->children, [this](Node* c) {
        m_live.erase(c);
        return false;
    });
    m_live.erase(n);
    auto& list = SiblingsOf(n->parent);
    list.erase(std::find_if(list.begin(), list.end(), [n](const auto& p) { return p.get() == n; }));
}

void ZrMemoryLayerTree::DeleteAllItems()
{
    m_roots.clear();
    m_live.clear();
    m_selected = nullptr;
}

ZrTreeItem ZrMemoryLayerTree::GetRootItem() const
{
    return m_roots.empty() ? nullptr : reinterpret_cast<ZrTreeItem>(m_roots.front().get());
}

ZrTreeItem ZrMemoryLayerTree::GetChildItem(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    if (!n || n->children.empty())
        return nullptr;
    return reinterpret_cast<ZrTreeItem>(n->children.front().get());
}

ZrTreeItem ZrMemoryLayerTree::GetNextSiblingItem(ZrTreeItem item) const
{
    Node* n = NodeOf(item);
    if (!n)
        return nullptr;
    // SiblingsOf is not const, so the list is chosen here directly.
    const auto& list = n->parent ? n->parent->children : m_roots;
    // Writing the bound as i + 1 avoids an unsigned wrap on an empty list and leaves out the last
    // item, which has no next sibling.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].get() == n)
            return reinterpret_cast<ZrTreeItem>(list[i + 1].get());
    }
    return nullptr;
}

ZrTreeItem ZrMemoryLayerTree::GetParentItem(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? reinterpret_cast<ZrTreeItem>(n->parent) : nullptr;
}

QString ZrMemoryLayerTree::GetItemText(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? n->text : QString();
}

void ZrMemoryLayerTree::SetItemText(ZrTreeItem item, const QString& text)
{
    if (Node* n = NodeOf(item))
        n->text = text;
}

int ZrMemoryLayerTree::GetItemImage(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? n->image : -1;
}

void ZrMemoryLayerTree::SetItemImage(ZrTreeItem item, int image)
{
    if (Node* n = NodeOf(item))
        n->image = image;
}

bool ZrMemoryLayerTree::GetCheck(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n && n->checked;
}

void ZrMemoryLayerTree::SetCheck(ZrTreeItem item, bool checked)
{
    if (Node* n = NodeOf(item))
        n->checked = checked;
}

void ZrMemoryLayerTree::Expand(ZrTreeItem item)
{
    if (Node* n = NodeOf(item))
        n->expanded = true;
}

bool ZrMemoryLayerTree::IsExpanded(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n && n->expanded;
}

// A handle that is not live clears the selection instead of keeping the earlier one.
void ZrMemoryLayerTree::SelectItem(ZrTreeItem item) { m_selected = NodeOf(item) ? item : nullptr; }

void ZrMemoryLayerTree::SetItemGroup(ZrTreeItem item, CBaseGroup* group)
{
    if (Node* n = NodeOf(item))
        n->group = group;
}

CBaseGroup* ZrMemoryLayerTree::GetItemGroup(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? n->group : nullptr;
}

void ZrMemoryLayerTree::SetItemViewFlag(ZrTreeItem item, bool* visible)
{
    if (Node* n = NodeOf(item))
        n->viewFlag = visible;
}

bool* ZrMemoryLayerTree::GetItemViewFlag(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? n->viewFlag : nullptr;
}

// Counts nodes at every depth, not just the roots.
int ZrMemoryLayerTree::ItemCount() const { return static_cast<int>(m_live.size()); }

void ZrMemoryLayerTree::SetItemViewId(ZrTreeItem item, int viewId)
{
    if (Node* n = NodeOf(item))
        n->viewId = viewId;
}

int ZrMemoryLayerTree::GetItemViewId(ZrTreeItem item) const
{
    const Node* n = NodeOf(item);
    return n ? n->viewId : -1;
}

// A null after inserts as first child; one that is not live or sits under another parent appends
// as last.
ZrTreeItem ZrMemoryLayerTree::InsertItemAfter(const QString& text, int image, ZrTreeItem parent, ZrTreeItem after)
{
    Node* a = NodeOf(after);
    Node* p = NodeOf(parent);
    // A sibling that is not under parent is no place to insert at.
    if (!a || a->parent != p)
        return InsertItem(text, image, parent, a == nullptr && after == nullptr);
    auto node = std::make_unique<Node>();
    node->text = text;
    node->image = image;
    node->parent = p;
    Node* raw = node.get();
    m_live.insert(raw);
    auto& list = SiblingsOf(p);
    auto it = std::find_if(list.begin(), list.end(), [a](const std::unique_ptr<Node>& n) { return n.get() == a; });
    // The new node goes in front of the position following a: with children A, B and after = A the
    // result is A, new, B.
    list.insert(it == list.end() ? list.end() : std::next(it), std::move(node));
    return reinterpret_cast<ZrTreeItem>(raw);
}

} // namespace zr::model
