#pragma once
// The project tree of the workspace pane: seven category roots and one item
// per document of the project, in the order the project writes them. The
// tree only shows and reorders; everything that touches a document window's
// files or the frame goes through ZrWorkspaceHost, so the tree runs alone
// under test.
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <array>
#include <map>
#include <vector>

#include "app/project/ZrProjectFile.h"

namespace zr {
class ZrChildFrame;
}

namespace zr {

// What the tree asks of the main frame.
class ZrWorkspaceHost {
public:
    virtual ~ZrWorkspaceHost() = default;
    // Brings a document window to the front.
    virtual void ActivateDocument(ZrChildFrame* frame) = 0;
    // The frame's active document window, or null.
    virtual ZrChildFrame* ActiveDocument() const = 0;
    // True when the frame answers the command id (menu entries of commands
    // not built yet are shown disabled).
    virtual bool CommandAvailable(int id) const = 0;
    // Runs a menu command: a category command with a null `frame`, a
    // document command on `frame` (which is then the tree's selection).
    virtual void RunCommand(int id, ZrChildFrame* frame) = 0;
    // Renames the document's files to `newName` (a file name with its
    // extension). May choose a different free name (`finalName`); false
    // when the name was refused or the files could not be renamed.
    virtual bool RenameDocument(ZrChildFrame* frame, const QString& newName, QString& finalName) = 0;
    // The layer pane that belongs to a category (2-D maps for "Map" and
    // "Grid", sections for "Section Map" and "Integrated Map").
    virtual bool LayerPaneVisible(const QString& category) const = 0;
    virtual void ToggleLayerPane(const QString& category) = 0;
    // True when documents of the category can be opened by this program.
    virtual bool CanOpenCategory(const QString& category) const = 0;
    // Opens a listed document that has no window yet.
    virtual void OpenDocument(const QString& category, const QString& path) = 0;
};

// One category root.
struct ZrWorkspaceCategoryInfo {
    const char* key;      // root text the frame and the project writer use
    const char* chinese;  // shown in Chinese
    int image;            // image index of the category's documents
    const char* extension;
    int firstCommand;     // New; Open, Hide All, Display All, Close All, Delete All follow
    int projectType;      // ZrFileParam type of its documents
};

// The seven roots in tree order.
const std::array<ZrWorkspaceCategoryInfo, 7>& WorkspaceCategories();
// The category of a root text, or null.
const ZrWorkspaceCategoryInfo* FindWorkspaceCategory(const QString& key);

// One context-menu entry.
struct ZrWorkspaceMenuEntry {
    int id = 0;  // 0 for a separator
    QString text;
    bool enabled = true;
    bool checked = false;
    bool checkable = false;
};

// Command ids the tree handles itself.
inline constexpr int kTreeRename = 10700;
inline constexpr int kTreeMoveUp = 10701;
inline constexpr int kTreeMoveDown = 10702;

class CZrProTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // What a document item stands for.
    enum class ItemState {
        Open,      // a document window
        Pending,   // listed by the project, not opened yet
        Missing,   // listed by the project, its file is gone
        NotBuilt,  // listed by the project, of a kind this program cannot open yet
    };
    // Image indices 0 to 8 of the item images.
    static constexpr int kImageHidden = 5;

    explicit CZrProTreeCtrl(ZrWorkspaceHost* host, QWidget* parent = nullptr);
    ~CZrProTreeCtrl() override;

    // ---- Feeding ---------------------------------------------------------
    // Empties the roots and lists the documents of a project: every path of
    // `content` under its category, in order, waiting for its window (or
    // marked missing / not openable yet). `entries`, when given, supply the
    // status the reader found for each path (2: the file does not exist).
    void Fill(const ZrProjectContent& content, const std::vector<ZrFileParam>& entries = {});
    // The same from the reader's entry list alone (curve groups skipped).
    void Fill(const std::vector<ZrFileParam>& entries);
    // Lists a document without window. Returns its item (null for an
    // unknown category or an empty path).
    QTreeWidgetItem* AddListedDocument(const QString& category, const QString& path, int status = kProjectOpenSaved);
    // A document window was opened: it takes the item listed for its path
    // in its category, or a new last item; the item is expanded, selected
    // and follows the window (title, hidden mark, removal when it closes).
    QTreeWidgetItem* AddDocument(ZrChildFrame* frame);
    // Removes every document item.
    void ClearDocuments();

    // ---- Reading ---------------------------------------------------------
    QTreeWidgetItem* Root(const QString& category) const;
    // The document windows under a category, first to last (items without
    // a window are skipped).
    std::vector<ZrChildFrame*> FramesIn(const QString& category) const;
    // The documents listed without a window, as project entries (status 2
    // for missing ones; a database with the layout and curve-group lines it
    // was read with), so a save keeps them.
    std::vector<ZrFileParam> ListedWithoutWindow() const;
    QTreeWidgetItem* ItemOf(const ZrChildFrame* frame) const;
    static ZrChildFrame* FrameOf(const QTreeWidgetItem* item);
    static ItemState StateOf(const QTreeWidgetItem* item);
    static QString PathOf(const QTreeWidgetItem* item);
    // The category key of a root or document item, empty otherwise.
    static QString CategoryOf(const QTreeWidgetItem* item);
    // The image index an item shows now (category image, 5 when hidden).
    int ImageOf(const QTreeWidgetItem* item) const;
    // The document window of the selected item, or null.
    ZrChildFrame* SelectedFrame() const;
    // The item remembered for a category (drawn heavier), or null.
    QTreeWidgetItem* RememberedItem(const QString& category) const;

    // ---- Menus and commands ----------------------------------------------
    // The context menu of an item (root: category menu, document: document
    // menu), with entries enabled as they may run now.
    std::vector<ZrWorkspaceMenuEntry> MenuFor(QTreeWidgetItem* item) const;
    // Runs a menu entry on an item as if chosen from its context menu.
    void RunMenuCommand(QTreeWidgetItem* item, int id);
    // Moves a document item within its category; false at the end.
    bool MoveUp(QTreeWidgetItem* item);
    bool MoveDown(QTreeWidgetItem* item);
    // The end of a label edit: checks and completes the name, asks the host
    // to rename, then shows the final name. False when nothing changed (the
    // old label stays).
    bool CommitRename(QTreeWidgetItem* item, const QString& text);
    // Double-click: shows a hidden window again and activates it, or opens
    // a listed document; on a root, folds or unfolds it.
    void ActivateItem(QTreeWidgetItem* item);
    // Re-reads the window of an item: label, image, tooltip.
    void RefreshItem(QTreeWidgetItem* item);
    // Item images.
    static QIcon Image(int index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectionChanged();
    void OnFrameDestroyed(QObject* frame);
    void Remember(QTreeWidgetItem* item);
    void Forget(QTreeWidgetItem* item);
    QTreeWidgetItem* NewDocumentItem(QTreeWidgetItem* root, int index);
    void Watch(ZrChildFrame* frame);
    std::vector<ZrWorkspaceMenuEntry> CategoryMenu(QTreeWidgetItem* root) const;
    std::vector<ZrWorkspaceMenuEntry> DocumentMenu(QTreeWidgetItem* item) const;
    bool ConfirmDelete(QTreeWidgetItem* item, int id) const;
    int WindowCount(const QTreeWidgetItem* root) const;

    ZrWorkspaceHost* m_host;
    std::map<QString, QTreeWidgetItem*> m_roots;
    // The last selected document per category.
    std::map<QString, QTreeWidgetItem*> m_remembered;
};

} // namespace zr
