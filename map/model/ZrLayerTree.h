#pragma once
// The layer tree a page mirrors its views and groups into. The map window
// implements it over its tree widget; the model only sees opaque item
// handles, so it stays free of widgets. A page without a tree attached skips
// every tree step.
#include <QString>

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zr::model {

class CBaseGroup;

// Opaque handle of one tree item; null means "no item".
struct ZrTreeItemHandle;
using ZrTreeItem = ZrTreeItemHandle*;

// Image indices of the items.
inline constexpr int kTreeImageView = 0;
inline constexpr int kTreeImageGroup = 1;
inline constexpr int kTreeImageGrid = 2;

class ZrLayerTree {
public:
    virtual ~ZrLayerTree() = default;

    // Inserts an item under parent (null: a root item), as the first child
    // when first is true, else as the last. Never returns null.
    virtual ZrTreeItem InsertItem(const QString& text, int image, ZrTreeItem parent, bool first) = 0;
    // Deletes the item with all its children; null is ignored.
    virtual void DeleteItem(ZrTreeItem item) = 0;
    virtual void DeleteAllItems() = 0;

    // Navigation in tree order; null at the end.
    virtual ZrTreeItem GetRootItem() const = 0;
    virtual ZrTreeItem GetChildItem(ZrTreeItem item) const = 0;
    virtual ZrTreeItem GetNextSiblingItem(ZrTreeItem item) const = 0;
    virtual ZrTreeItem GetParentItem(ZrTreeItem item) const = 0;

    virtual QString GetItemText(ZrTreeItem item) const = 0;
    virtual void SetItemText(ZrTreeItem item, const QString& text) = 0;
    virtual int GetItemImage(ZrTreeItem item) const = 0;
    virtual void SetItemImage(ZrTreeItem item, int image) = 0;
    virtual bool GetCheck(ZrTreeItem item) const = 0;
    virtual void SetCheck(ZrTreeItem item, bool checked) = 0;
    virtual void Expand(ZrTreeItem item) = 0;
    virtual void SelectItem(ZrTreeItem item) = 0;

    // What an item stands for: a group (group items) or the visible flag of
    // a view (view root items; the pane switches the view through it). The
    // page keeps both alive while the item refers to them.
    virtual void SetItemGroup(ZrTreeItem item, CBaseGroup* group) = 0;
    virtual CBaseGroup* GetItemGroup(ZrTreeItem item) const = 0;
    virtual void SetItemViewFlag(ZrTreeItem item, bool* visible) = 0;
    virtual bool* GetItemViewFlag(ZrTreeItem item) const = 0;

    // Repaints the tree at once (after a rebuild).
    virtual void Redraw() {}

    // Section pages: the view id an item stands for (-1 for none). A tree
    // that does not keep it answers -1.
    virtual void SetItemViewId(ZrTreeItem item, int viewId) { (void)item; (void)viewId; }
    virtual int GetItemViewId(ZrTreeItem item) const { (void)item; return -1; }
    // Inserts an item under parent directly after the sibling after (null:
    // as the first child). A tree that cannot place items between others
    // appends it.
    virtual ZrTreeItem InsertItemAfter(const QString& text, int image, ZrTreeItem parent, ZrTreeItem after)
    {
        return InsertItem(text, image, parent, after == nullptr);
    }
};

// A tree held in memory: the model's own stand-in for a widget, used where a
// page needs a tree without a window (tests, batch tools).
class ZrMemoryLayerTree : public ZrLayerTree {
public:
    ZrMemoryLayerTree();
    ~ZrMemoryLayerTree() override;

    ZrTreeItem InsertItem(const QString& text, int image, ZrTreeItem parent, bool first) override;
    void DeleteItem(ZrTreeItem item) override;
    void DeleteAllItems() override;
    ZrTreeItem GetRootItem() const override;
    ZrTreeItem GetChildItem(ZrTreeItem item) const override;
    ZrTreeItem GetNextSiblingItem(ZrTreeItem item) const override;
    ZrTreeItem GetParentItem(ZrTreeItem item) const override;
    QString GetItemText(ZrTreeItem item) const override;
    void SetItemText(ZrTreeItem item, const QString& text) override;
    int GetItemImage(ZrTreeItem item) const override;
    void SetItemImage(ZrTreeItem item, int image) override;
    bool GetCheck(ZrTreeItem item) const override;
    void SetCheck(ZrTreeItem item, bool checked) override;
    void Expand(ZrTreeItem item) override;
    void SelectItem(ZrTreeItem item) override;
    void SetItemGroup(ZrTreeItem item, CBaseGroup* group) override;
    CBaseGroup* GetItemGroup(ZrTreeItem item) const override;
    void SetItemViewFlag(ZrTreeItem item, bool* visible) override;
    bool* GetItemViewFlag(ZrTreeItem item) const override;
    void Redraw() override { ++m_redraws; }
    void SetItemViewId(ZrTreeItem item, int viewId) override;
    int GetItemViewId(ZrTreeItem item) const override;
    ZrTreeItem InsertItemAfter(const QString& text, int image, ZrTreeItem parent, ZrTreeItem after) override;

    // For inspection.
    bool IsExpanded(ZrTreeItem item) const;
    ZrTreeItem GetSelectedItem() const { return m_selected; }
    int ItemCount() const;
    int RedrawCount() const { return m_redraws; }
    // Whether the handle names a live item of this tree.
    bool IsLive(ZrTreeItem item) const;

    struct Node;

private:
    Node* NodeOf(ZrTreeItem item) const;
    std::vector<std::unique_ptr<Node>>& SiblingsOf(Node* parent);

    std::vector<std::unique_ptr<Node>> m_roots;
    std::unordered_set<Node*> m_live;
    ZrTreeItem m_selected = nullptr;
    int m_redraws = 0;
};

} // namespace zr::model
