#pragma once
// What the plan layer pane and the section layer pane share: the tree of a
// page's views and layers (check boxes, in-place renaming that the page
// carries out, no wheel scrolling, a context menu asked of the pane), the
// flat transparency slider with its "Transparency:N%" label, the toolbar of
// the layer commands with their images and tooltips, the eight tree images
// and the page's side of the tree (ZrLayerTree: item handles, what each item
// stands for, check states, images).
//
// A pane derived from this decides what a selection, a check box, a rename,
// the slider, a double click and every command do on its kind of page.
#include "map/model/ZrLayerTree.h"

#include <QIcon>
#include <QSlider>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QToolBar;

namespace zr::model {
class CBaseGroup;
} // namespace zr::model

namespace zr {

struct ZrCommandState;
class ZrLayerPaneBase;
class ZrPageDocument;
class ZrPageView;

// The tree control: check boxes, in-place editing of the items the pane
// allows (the page renames; the tree never takes the typed text itself), no
// wheel scrolling, a context menu built from the pane's entries.
class CGroupTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CGroupTreeCtrl(ZrLayerPaneBase* pane);

    QTreeWidgetItem* ItemFromIndex(const QModelIndex& index) const { return itemFromIndex(index); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    ZrLayerPaneBase* m_pane;
};

// The transparency slider, drawn flat on the pane's colour; no thumb while
// disabled.
class ZrSliderCtrl : public QSlider {
    Q_OBJECT
public:
    explicit ZrSliderCtrl(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZrLayerPaneBase : public QWidget, public model::ZrLayerTree {
    Q_OBJECT
public:
    // Command ids of the toolbar and the context menus.
    static constexpr int kCmdNewLayer = 33044;
    static constexpr int kCmdDelete = 33041;
    static constexpr int kCmdMoveUp = 33043;
    static constexpr int kCmdMoveDown = 33042;
    static constexpr int kCmdTop = 33045;
    static constexpr int kCmdMovable = 33046;
    static constexpr int kCmdEdit = 32853;
    static constexpr int kCmdClone = 33114;
    static constexpr int kCmdGrdPalette = 33115;
    static constexpr int kCmdRename = 4;
    static constexpr int kCmdCopy = 32797;
    static constexpr int kCmdHelp = 57670;

    // Context-menu entries: a separator, and the start and end of a submenu
    // (the start's text is the submenu's).
    static constexpr int kMenuSeparator = 0;
    static constexpr int kMenuBegin = -1;
    static constexpr int kMenuEnd = -2;
    using MenuEntries = std::vector<std::pair<int, QString>>;

    // The eight tree images, by index.
    static constexpr int kTreeIconCount = 8;
    static QIcon TreeIcon(int index);
    // The toolbar image of one of the commands above (kCmdNewLayer ...
    // kCmdHelp); null for others. Other layer panes draw their alike
    // commands with it.
    static QIcon CommandIcon(int id);
    // Opens the help page `topic` of the program's help file.
    static void OpenHelpTopic(const QString& topic);

    explicit ZrLayerPaneBase(QWidget* parent = nullptr);
    ~ZrLayerPaneBase() override;

    // ---- the page's tree ----
    model::ZrTreeItem InsertItem(const QString& text, int image, model::ZrTreeItem parent, bool first) override;
    model::ZrTreeItem InsertItemAfter(const QString& text, int image, model::ZrTreeItem parent,
                                      model::ZrTreeItem after) override;
    void DeleteItem(model::ZrTreeItem item) override;
    void DeleteAllItems() override;
    model::ZrTreeItem GetRootItem() const override;
    model::ZrTreeItem GetChildItem(model::ZrTreeItem item) const override;
    model::ZrTreeItem GetNextSiblingItem(model::ZrTreeItem item) const override;
    model::ZrTreeItem GetParentItem(model::ZrTreeItem item) const override;
    QString GetItemText(model::ZrTreeItem item) const override;
    void SetItemText(model::ZrTreeItem item, const QString& text) override;
    int GetItemImage(model::ZrTreeItem item) const override;
    void SetItemImage(model::ZrTreeItem item, int image) override;
    bool GetCheck(model::ZrTreeItem item) const override;
    void SetCheck(model::ZrTreeItem item, bool checked) override;
    void Expand(model::ZrTreeItem item) override;
    // Marks the item selected without acting on the view (the view, or the
    // page, is the one selecting).
    void SelectItem(model::ZrTreeItem item) override;
    void SetItemGroup(model::ZrTreeItem item, model::CBaseGroup* group) override;
    model::CBaseGroup* GetItemGroup(model::ZrTreeItem item) const override;
    void SetItemViewFlag(model::ZrTreeItem item, bool* visible) override;
    bool* GetItemViewFlag(model::ZrTreeItem item) const override;
    void SetItemViewId(model::ZrTreeItem item, int viewId) override;
    int GetItemViewId(model::ZrTreeItem item) const override;

    // "Transparency:N%" of the slider's position.
    void UpdateTransparencyLabel();

    // ---- what the derived pane decides ----
    // Carries out an enabled command: renaming, deleting, reordering, the
    // movable flag, copying and help here, the others in RunCommand; then
    // the slider follows. False when the command is off or unknown.
    bool OnCommand(int id);
    virtual void OnUpdateCommand(int id, ZrCommandState& state) = 0;
    // A click on an item's check box: the flag becomes the opposite.
    virtual void ToggleCheck(QTreeWidgetItem* item) = 0;
    // The end of in-place editing; false when refused or unchanged.
    virtual bool RenameItem(QTreeWidgetItem* item, const QString& text) = 0;
    // The slider let go at `position`: the current layer's opacity.
    virtual void SetOpacityFromSlider(int position);
    virtual void OnItemDoubleClicked(QTreeWidgetItem* item) = 0;
    // The context menu's entries for an item; empty: no menu.
    virtual MenuEntries ContextMenuFor(QTreeWidgetItem* item) = 0;
    // Whether in-place editing may begin on the item.
    virtual bool CanEditLabel(QTreeWidgetItem* item) const = 0;

    // ---- for inspection ----
    CGroupTreeCtrl* Tree() const { return m_tree; }
    ZrSliderCtrl* Slider() const { return m_slider; }
    QLabel* TransparencyLabel() const { return m_label; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QAction* Action(int id) const;
    QTreeWidgetItem* ItemOf(model::ZrTreeItem item) const;
    static model::ZrTreeItem HandleOf(QTreeWidgetItem* item);
    // Whether the item is one of the tree's live items.
    bool IsLive(QTreeWidgetItem* item) const { return item && m_live.count(item) != 0; }

protected:
    // A selection the user made in the tree.
    virtual void ApplySelection(QTreeWidgetItem* item) = 0;
    // Slider, label and toolbar from the view's current layer.
    void SyncSlider();
    // The active window's document and view and the view's current layer;
    // all null without an active window whose page this tree shows.
    struct ActiveLayer {
        ZrPageDocument* doc = nullptr;
        ZrPageView* view = nullptr;
        model::CBaseGroup* current = nullptr;
    };
    virtual ActiveLayer ActiveCurrentLayer() const = 0;

    // The commands every pane has, on its selected item.
    virtual void DeleteSelected() = 0;
    // kCmdMoveUp, kCmdMoveDown or kCmdTop.
    virtual void MoveSelected(int id) = 0;
    virtual void ToggleMovable() = 0;
    virtual void CopySelected() = 0;
    // The page of the help file "Help" opens.
    virtual QString HelpTopic() const = 0;
    // Any other enabled command (`state` as OnUpdateCommand gave it); false
    // when unknown.
    virtual bool RunCommand(int id, const ZrCommandState& state) = 0;
    // The flag an item's check box shows (by default the group's visible
    // flag or the view flag the item holds).
    virtual bool ItemFlag(QTreeWidgetItem* item) const;
    // The tree image (0 .. 7) an item image of the page is drawn with.
    virtual int IconIndexOf(int image) const { return image; }

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Toolbar buttons from OnUpdateCommand.
    void UpdateActions();
    // After a change of the page: the document is marked modified (when
    // `modified`), the view renders again and the slider follows.
    void AfterChange(ZrPageDocument* doc, ZrPageView* view, bool modified);
    // "Edit" of the current layer: checked and titled while it is edited.
    static void SetEditCommandState(ZrCommandState& state, bool enabled, bool editing);
    // The text of the program's language.
    static QString PaneText(const char* english, const char* chinese);
    // The layer menu's head: "Edit" (editable layers only), then "Copy",
    // "Move", "Delete", "Clone", "GRD Palette".
    static MenuEntries LayerMenuHead(bool editable);
    // The order part of a menu: "Rename", a separator, "Top", "Move Up",
    // "Move Down".
    static MenuEntries RenameAndOrderMenu();
    // Asks the user to confirm deleting `question`'s subject; true for Yes.
    bool ConfirmDelete(const QString& question);
    // Says that a layer of that name already exists there.
    void WarnLayerExists();
    // Sets the check box without it counting as the user's click.
    void SetCheckSilently(QTreeWidgetItem* item, bool checked);

    struct ItemData {
        model::CBaseGroup* group = nullptr;
        bool* viewFlag = nullptr;
        int viewId = -1;
    };
    const ItemData* DataOf(QTreeWidgetItem* item) const;

    CGroupTreeCtrl* m_tree = nullptr;
    QToolBar* m_toolbar = nullptr;
    ZrSliderCtrl* m_slider = nullptr;
    QLabel* m_label = nullptr;
    std::unordered_map<int, QAction*> m_actions;
    std::unordered_set<QTreeWidgetItem*> m_live;
    std::unordered_map<QTreeWidgetItem*, ItemData> m_data;
    int m_syncing = 0; // > 0 while the tree changes by program, not by the user

private:
    void OnCurrentItemChanged(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidgetItem* item);
    void Forget(QTreeWidgetItem* item);
    QTreeWidgetItem* MakeItem(const QString& text, int image);
};

} // namespace zr
