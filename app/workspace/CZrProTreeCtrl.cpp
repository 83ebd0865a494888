/*
 * Keeps one fixed root per document category and lists under it both open windows and project
 * entries that have no window yet. Everything known about a document sits in the data roles of its
 * item, so icon, font, colour and tooltip are recomputed from there by RefreshItem after a change.
 * The Fill overloads and AddDocument bring documents in, ListedWithoutWindow hands the unopened
 * ones back for saving, and window signals and show or hide events keep the items current.
 * Selecting, double-clicking or choosing a menu entry turns into requests to the host, which may
 * be null. The pointers in m_remembered and in the frame role are not owning, so an item has to be
 * forgotten before it is deleted and a destroyed frame has to be found by address.
 */
#include "app/workspace/CZrProTreeCtrl.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

#include "app/resources/ZrIcons.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// Stored as a QObject pointer, not as a ZrChildFrame pointer, so the address can still be compared
// after the derived part of the window has been destroyed. An item without this value is a listed
// document with no window.
constexpr int kFrameRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
// Holds an ItemState as an int. It is written when a document is listed and again when a window
// takes the item over.
constexpr int kStateRole = Qt::UserRole + 2;
// Set on roots and copied to each document item, so the category of either can be read without
// climbing the tree. The value is the English key in both languages.
constexpr int kCategoryRole = Qt::UserRole + 3;
// Lines of the project file a listed database came with (its entry with the
// splitter heights, then its curve groups), given back unchanged on save.
constexpr int kEntriesRole = Qt::UserRole + 4;

// The language is asked at each call, so texts built on demand, such as menus and tooltips, use
// the language in force at that moment.
QString Tr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The fourth value is the extension CommitRename adds, and the fifth is the first of six
// consecutive command ids; Grid, for example, uses 10450 to 10455. The third value is an index for
// Image. The row order must match kCategoryTexts, because CategoryMenu uses one index for both
// tables.
const std::array<ZrWorkspaceCategoryInfo, 7> kCategories = {{
    {"Database", "数据库", 1, ".zdb", 10300, kProjectDatabase},
    {"Grid", "网格", 3, ".grd", 10450, kProjectGrid},
    {"Map", "地图", 2, ".map", 10400, kProjectMap},
    {"Section Map", "剖面图", 6, ".zsec", 10480, kProjectSection},
    {"Integrated Map", "综合图", 7, ".zmap", 10550, kProjectIntegrated},
    {"3D Map", "三维地图", 4, ".zr3d", 10500, kProjectScene3D},
    {"Implicit 3D Model", "隐式三维模型", 8, ".zrGModel", 10600, kProjectGeoModel},
}};

// The six category-menu texts of each root, in the order of kCategories.
struct CategoryTexts {
    const char* english[6];
    const char* chinese[6];
};
// The column number is added to the category's first command id, so the columns cannot be
// reordered alone. Column 5, the deletion of all documents, is confirmed by RunMenuCommand, and
// columns 0 and 1 are the ones offered while a category has no window.
const CategoryTexts kCategoryTexts[7] = {
    {{"New Database", "Open Database", "Hide All Databases", "Display All Databases", "Close All Databases",
      "Delete All Databases"},
     {"新建数据库", "打开数据库", "隐藏所有数据库", "显示所有数据库", "关闭所有数据库", "删除所有数据库"}},
    {{"Draw Grid", "Open Grid", "Hide All Grids", "Display All Grids", "Close All Grids", "Delete All Grids"},
     {"绘制网格", "打开网格", "隐藏所有网格", "显示所有网格", "关闭所有网格", "删除所有网格"}},
    {{"New Map", "Open Map", "Hide All Maps", "Display All Maps", "Close All Maps", "Delete All Maps"},
     {"新建地图", "打开地图", "隐藏所有地图", "显示所有地图", "关闭所有地图", "删除所有地图"}},
    {{"New Section Map", "Open Section Map", "Hide All Section Maps", "Display All Section Maps",
      "Close All Section Maps", "Delete All Section Maps"},
     {"新建剖面图", "打开剖面图", "隐藏所有剖面图", "显示所有剖面图", "关闭所有剖面图", "删除所有剖面图"}},
    {{"New Integrated Map", "Open Integrated Map", "Hide All Integrated Maps", "Display All Integrated Maps",
      "Close All Integrated Maps", "Delete All Integrated Maps"},
     {"新建综合图", "打开综合图", "隐藏所有综合图", "显示所有综合图", "关闭所有综合图", "删除所有综合图"}},
    {{"New 3D Map", "Open 3D Map", "Hide All 3D Maps", "Display All 3D Maps", "Close All 3D Maps",
      "Delete All 3D Maps"},
     {"新建三维地图", "打开三维地图", "隐藏所有三维地图", "显示所有三维地图", "关闭所有三维地图",
      "删除所有三维地图"}},
    {{"New Geological Model", "Open Geological Model", "Hide All Geological Models", "Display All Geological Models",
      "Close All Geological Models", "Delete All Geological Models"},
     {"新建地质模型", "打开地质模型", "隐藏所有地质模型", "显示所有地质模型", "关闭所有地质模型",
      "删除所有地质模型"}},
};

// Document-menu entries by what they do.
enum class Role { LayerManager, Import, InputXyz, Clone, CopyLayer, Rename, HideShow, Close, Delete, Refresh, Properties };
struct DocEntry {
    Role role;
    int id;
    int second = 0;  // the "Display" id of a HideShow entry
};
// The order of the entries is the order in the menu. Map and Grid share layer id 10470, and
// Section Map and Integrated Map share 10493, so the host is given the category along with that
// request. An unknown category gives an empty list.
std::vector<DocEntry> DocumentEntries(const QString& category)
{
    using R = Role;
    if (category == QLatin1String("Database"))
        return {{R::Import, 10312}, {R::InputXyz, 10313}, {R::Clone, 10306}, {R::Rename, kTreeRename},
                {R::HideShow, 10307, 10308}, {R::Close, 10309}, {R::Delete, 10310}, {R::Properties, 10311}};
    if (category == QLatin1String("Map"))
        return {{R::LayerManager, 10470}, {R::Clone, 10406}, {R::CopyLayer, 10413}, {R::Rename, kTreeRename},
                {R::HideShow, 10407, 10408}, {R::Close, 10409}, {R::Delete, 10410}, {R::Refresh, 10411},
                {R::Properties, 10412}};
    if (category == QLatin1String("Grid"))
        return {{R::LayerManager, 10470}, {R::Clone, 10457}, {R::Rename, kTreeRename}, {R::HideShow, 10458, 10459},
                {R::Close, 10460}, {R::Delete, 10461}, {R::Refresh, 10462}, {R::Properties, 10463}};
    if (category == QLatin1String("Section Map"))
        return {{R::LayerManager, 10493}, {R::Clone, 10486}, {R::Rename, kTreeRename}, {R::HideShow, 10487, 10488},
                {R::Close, 10489}, {R::Delete, 10490}, {R::Refresh, 10491}, {R::Properties, 10492}};
    if (category == QLatin1String("Integrated Map"))
        return {{R::LayerManager, 10493}, {R::Clone, 10556}, {R::Rename, kTreeRename}, {R::HideShow, 10557, 10558},
                {R::Close, 10559}, {R::Delete, 10560}, {R::Refresh, 10561}, {R::Properties, 10562}};
    if (category == QLatin1String("3D Map"))
        return {{R::Clone, 10506}, {R::Rename, kTreeRename}, {R::HideShow, 10507, 10508}, {R::Close, 10509},
                {R::Delete, 10510}};
    if (category == QLatin1String("Implicit 3D Model"))
        return {{R::Clone, 10606}, {R::Rename, kTreeRename}, {R::HideShow, 10607, 10608}, {R::Close, 10609},
                {R::Delete, 10610}};
    return {};
}

// The visible flag matters for HideShow alone, whose one entry changes its wording with the state
// of the window.
QString RoleText(Role role, bool visible)
{
    switch (role) {
    case Role::LayerManager: return Tr("Layer Manager", "图层管理");
    case Role::Import: return Tr("Import Ascii Format Data", "导入ASCII格式数据");
    case Role::InputXyz: return Tr("Input XYZ format data", "输入XYZ格式数据");
    case Role::Clone: return Tr("Clone", "克隆");
    case Role::CopyLayer: return Tr("Copy Layer", "复制图层");
    case Role::Rename: return Tr("Rename", "重命名");
    case Role::HideShow: return visible ? Tr("Hide", "隐藏") : Tr("Display", "显示");
    case Role::Close: return Tr("Close", "关闭");
    case Role::Delete: return Tr("Delete", "删除");
    case Role::Refresh: return Tr("Refresh", "刷新");
    case Role::Properties: return Tr("Properties", "属性");
    }
    return QString();
}

// One document kind can serve two categories: a Map window may be listed under Map or Grid, and a
// Section window under Section Map or Integrated Map. A null frame or the kind None fits no
// category, and CommitRename then refuses the rename.
bool KindFits(const ZrChildFrame* frame, const QString& category)
{
    if (!frame)
        return false;
    switch (frame->DocKind()) {
    case ZrDocKind::Database: return category == QLatin1String("Database");
    case ZrDocKind::Map: return category == QLatin1String("Map") || category == QLatin1String("Grid");
    case ZrDocKind::Section: return category == QLatin1String("Section Map") || category == QLatin1String("Integrated Map");
    case ZrDocKind::Scene3D: return category == QLatin1String("3D Map");
    case ZrDocKind::GeoModel: return category == QLatin1String("Implicit 3D Model");
    case ZrDocKind::None: break;
    }
    return false;
}

// Makes relative and absolute spellings of a path comparable. With the working directory /p, both
// a.grd and /p/a.grd give /p/a.grd. The file need not exist, symbolic links are not followed, and
// the comparison made with the key stays case-sensitive.
QString SamePathKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The label editor hands its text to the tree instead of writing the
// model, so a refused rename leaves the old label.
class RenameDelegate : public QStyledItemDelegate {
public:
    explicit RenameDelegate(CZrProTreeCtrl* tree) : QStyledItemDelegate(tree), m_tree(tree) {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The base implementation is deliberately not called, since it would write the typed text
        // into the model before the host has agreed. An editor that is not a line edit leaves the
        // item as it was.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return;
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        if (item)
            m_tree->CommitRename(item, edit->text());
    }

private:
    CZrProTreeCtrl* m_tree;
};

} // namespace

const std::array<ZrWorkspaceCategoryInfo, 7>& WorkspaceCategories()
{
    return kCategories;
}

// Expects the English key, not the label shown in the tree. The result points into the static
// table, so it stays valid and its distance from the start of the table is the row index; an
// unknown key gives null.
const ZrWorkspaceCategoryInfo* FindWorkspaceCategory(const QString& key)
{
    for (const auto& c : kCategories) {
        if (key == QLatin1String(c.key))
            return &c;
    }
    return nullptr;
}

CZrProTreeCtrl::CZrProTreeCtrl(ZrWorkspaceHost* host, QWidget* parent) : QTreeWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("WorkspaceTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click activates; F2 (and "Rename") edits the label.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate; the tree is passed as its parent, so the
    // delegate is deleted with it.
    setItemDelegate(new RenameDelegate(this));
    // ActivateItem toggles a root on double-click. With the built-in expansion left on as well,
    // the two would cancel each other.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    for (const auto& c : kCategories) {
        auto* root = new QTreeWidgetItem(this);
        const QString key = QString::fromUtf8(c.key);
        root->setText(0, IsEnglish() ? key : QString::fromUtf8(c.chinese));
        root->setData(0, kCategoryRole, key);
        root->setIcon(0, Image(c.image));
        // Roots lack the editable flag, so F2 cannot open an editor on a category title.
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_roots[key] = root;
        // Creates the slot for the last selected document of the category, with null meaning none.
        // Remember ignores categories that have no slot, so this has to be set up here.
        m_remembered[key] = nullptr;
    }
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CZrProTreeCtrl::OnSelectionChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ActivateItem(item); });
}

// The items are not deleted here: they belong to the QTreeWidget base, which removes them after
// this body has run. That is why the frame role can still be read from each item.
CZrProTreeCtrl::~CZrProTreeCtrl()
{
    // The windows outlive the tree at shutdown; stop hearing from them.
    for (const auto& [key, root] : m_roots) {
        for (int i = 0; i < root->childCount(); ++i) {
            if (ZrChildFrame* f = FrameOf(root->child(i))) {
                f->removeEventFilter(this);
                disconnect(f, nullptr, this, nullptr);
            }
        }
    }
}

// Maps the image numbers of kCategories, plus kImageHidden, to icons. Number 0 and unknown numbers
// get the general workspace icon.
QIcon CZrProTreeCtrl::Image(int index)
{
    QIcon icon;
    switch (index) {
    case 1: icon = OwnIcon(QStringLiteral("database-open")); break;
    case 2: icon = QIcon::fromTheme(QStringLiteral("map-flat"), OwnIcon(QStringLiteral("layers"))); break;
    case 3: icon = OwnIcon(QStringLiteral("grid")); break;
    case 4: icon = OwnIcon(QStringLiteral("scene3d")); break;
    case kImageHidden: icon = QIcon::fromTheme(QStringLiteral("view-hidden")); break;
    case 6: icon = OwnIcon(QStringLiteral("section")); break;
    case 7: icon = OwnIcon(QStringLiteral("profile")); break;
    case 8: icon = OwnIcon(QStringLiteral("voxel")); break;
    default: icon = OwnIcon(QStringLiteral("workspace")); break;
    }
    // The hidden icon comes from the desktop theme with no fallback of its own, so it can be null
    // when the theme lacks it. The generic command icon then stands in, so that the row does not
    // lose its picture.
    return icon.isNull() ? CommandIcon(0) : icon;
}

// ---- Feeding ----------------------------------------------------------------

void CZrProTreeCtrl::ClearDocuments()
{
    // Only the children go; the roots stay for the whole life of the tree, because m_roots and the
    // category lookups rely on them.
    for (auto& [key, root] : m_roots) {
        while (root->childCount() > 0) {
            QTreeWidgetItem* item = root->child(0);
            if (ZrChildFrame* f = FrameOf(item)) {
                f->removeEventFilter(this);
                disconnect(f, nullptr, this, nullptr);
            }
            // Has to come before the delete, or m_remembered would keep a pointer to a freed item.
            // Deleting the item also takes it out of its root, which is what moves the loop on to
            // the next child.
            Forget(item);
            delete item;
        }
    }
}

// The content decides which documents are listed and in which order; the entries contribute
// nothing but the status. Documents already in the tree are dropped first, including those with a
// window, though the windows themselves are left alone.
void CZrProTreeCtrl::Fill(const ZrProjectContent& content, const std::vector<ZrFileParam>& entries)
{
    // Type and path must both match, so a file listed under two categories keeps a separate status
    // for each. A document with no matching entry counts as kProjectOpenSaved.
    const auto statusOf = [&entries](int type, const QString& path) {
        const QString key = SamePathKey(path);
        for (const ZrFileParam& e : entries) {
            if (e.type == type && SamePathKey(e.value) == key)
                return e.status;
        }
        return int(kProjectOpenSaved);
    };
    ClearDocuments();
    for (const ZrProjectDatabase& db : content.databases) {
        QTreeWidgetItem* item = AddListedDocument(QStringLiteral("Database"), db.path, statusOf(kProjectDatabase, db.path));
        if (!item)
            continue;
        QStringList heights;
        for (int h : db.heights)
            heights << QString::number(h);
        // Rebuilds the project line as path, bar and comma-separated heights. For a.zdb with
        // heights 120 and 80 this is a.zdb|120,80, and without heights it is a.zdb| with nothing
        // after the bar. ListedWithoutWindow returns the line as it is.
        item->setData(0, kEntriesRole, QStringList(db.path + QLatin1Char('|') + heights.join(QLatin1Char(','))));
    }
    const std::pair<const char*, const QStringList*> lists[] = {
        {"Grid", &content.grids},
        {"Map", &content.maps},
        {"Section Map", &content.sections},
        {"Integrated Map", &content.composites},
        {"3D Map", &content.scenes3D},
        {"Implicit 3D Model", &content.geoModels},
    };
    for (const auto& [key, list] : lists) {
        const QString category = QString::fromLatin1(key);
        // The result is used without a null check, so each key in the list above must also be a
        // key of kCategories.
        const int type = FindWorkspaceCategory(category)->projectType;
        for (const QString& path : *list)
            AddListedDocument(category, path, statusOf(type, path));
    }
}

// Works from the raw project entries, and their order matters: a curve group is attached to the
// database most recently read. Entries whose type belongs to no category add nothing to the tree.
void CZrProTreeCtrl::Fill(const std::vector<ZrFileParam>& entries)
{
    ClearDocuments();
    QTreeWidgetItem* lastDatabase = nullptr;
    for (const ZrFileParam& e : entries) {
        // The group is kept only when the text before its first bar equals the path of the last
        // database exactly, with no path normalisation. A group that comes before any database, or
        // names another one, is skipped.
        if (e.type == kProjectChartParam) {
            // A curve group follows the line of its database.
            if (lastDatabase && e.value.section(QLatin1Char('|'), 0, 0) == PathOf(lastDatabase)) {
                QStringList lines = lastDatabase->data(0, kEntriesRole).toStringList();
                lines << e.value;
                lastDatabase->setData(0, kEntriesRole, lines);
            }
            continue;
        }
        for (const auto& c : kCategories) {
            if (c.projectType != e.type)
                continue;
            // A database value carries more than the path, so a.zdb|120,80 is listed under a.zdb
            // while the whole line is kept for saving. For the other types the value is the path
            // itself.
            const bool database = e.type == kProjectDatabase;
            const QString path = database ? e.value.section(QLatin1Char('|'), 0, 0) : e.value;
            QTreeWidgetItem* item = AddListedDocument(QString::fromUtf8(c.key), path, e.status);
            if (database) {
                // Null is stored too when the database was not listed, for example because its
                // path is blank. Its curve groups are then skipped instead of landing on the
                // database before it.
                lastDatabase = item;
                if (item)
                    item->setData(0, kEntriesRole, QStringList(e.value));
            }
        }
    }
}

// The category is set before the item enters the tree, so code that reacts to the insertion
// already finds it. The root owns the item afterwards, and the index must lie between 0 and the
// root's child count.
QTreeWidgetItem* CZrProTreeCtrl::NewDocumentItem(QTreeWidgetItem* root, int index)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kCategoryRole, root->data(0, kCategoryRole));
    root->insertChild(index, item);
    return item;
}

// Lists a document that has no window. It returns null for an unknown category or a blank path,
// and it does not look for an existing item with the same path.
QTreeWidgetItem* CZrProTreeCtrl::AddListedDocument(const QString& category, const QString& path, int status)
{
    QTreeWidgetItem* root = Root(category);
    if (!root || path.trimmed().isEmpty())
        return nullptr;
    // A missing file takes precedence over a category that cannot be opened. Without a host
    // nothing can be opened, so files that are not missing become NotBuilt. Only Pending items
    // react to a double-click.
    ItemState state = ItemState::Pending;
    if (status == kProjectMissing)
        state = ItemState::Missing;
    else if (!m_host || !m_host->CanOpenCategory(category))
        state = ItemState::NotBuilt;
    QTreeWidgetItem* item = NewDocumentItem(root, root->childCount());
    item->setData(0, kPathRole, path);
    item->setData(0, kStateRole, int(state));
    // Not editable, because a rename goes through the document's window and there is none yet.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    RefreshItem(item);
    root->setExpanded(true);
    return item;
}

// May be called again for the same window, in which case the existing item is returned unchanged.
// It returns null when the frame is null or its category has no root.
QTreeWidgetItem* CZrProTreeCtrl::AddDocument(ZrChildFrame* frame)
{
    if (!frame)
        return nullptr;
    if (QTreeWidgetItem* known = ItemOf(frame))
        return known;
    QTreeWidgetItem* root = Root(frame->WorkspaceCategory());
    if (!root)
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    const QString key = SamePathKey(frame->GetFilePath());
    // A listed document with the same path is taken over by its window, so it keeps its place in
    // the list and no second row appears. Items that already have a window are passed over even
    // when the path is equal.
    for (int i = 0; i < root->childCount() && !item; ++i) {
        QTreeWidgetItem* c = root->child(i);
        if (!FrameOf(c) && SamePathKey(PathOf(c)) == key)
            item = c;
    }
    if (!item)
        item = NewDocumentItem(root, root->childCount());
    item->setData(0, kFrameRole, QVariant::fromValue<QObject*>(frame));
    // The saved project lines describe a document without a window. ListedWithoutWindow skips
    // items with a frame, so the lines have no further use once the window is here.
    item->setData(0, kEntriesRole, QVariant());
    item->setData(0, kPathRole, frame->GetFilePath());
    item->setData(0, kStateRole, int(ItemState::Open));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    // Follows the storing of the frame, because the handlers find the item through that role. The
    // early return for known frames keeps a window from being connected twice.
    Watch(frame);
    RefreshItem(item);
    root->setExpanded(true);
    // When this changes the selection, OnSelectionChanged remembers the item and asks the host to
    // activate the window, so the item must be completely set up by now.
    setCurrentItem(item);
    return item;
}

void CZrProTreeCtrl::Watch(ZrChildFrame* frame)
{
    frame->installEventFilter(this);
    connect(frame, &QObject::destroyed, this, &CZrProTreeCtrl::OnFrameDestroyed);
    // The lambdas capture the frame and look the item up each time, since the item can be deleted
    // while the window lives on, as in ClearDocuments. Having the tree as context object lets a
    // single disconnect remove them all.
    connect(frame, &ZrChildFrame::treeImageChanged, this, [this, frame] {
        if (QTreeWidgetItem* item = ItemOf(frame))
            RefreshItem(item);
    });
    connect(frame, &QWidget::windowTitleChanged, this, [this, frame] {
        if (QTreeWidgetItem* item = ItemOf(frame))
            RefreshItem(item);
    });
}

bool CZrProTreeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Showing or hiding a window can happen without the tree's menus, and the icon depends on it.
    // The event is observed here, not consumed, and goes on to the base class.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        for (const auto& [key, root] : m_roots) {
            for (int i = 0; i < root->childCount(); ++i) {
                if (FrameOf(root->child(i)) == watched)
                    RefreshItem(root->child(i));
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CZrProTreeCtrl::OnFrameDestroyed(QObject* frame)
{
    // The item data still holds the address; compare without dereferencing.
    for (const auto& [key, root] : m_roots) {
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* item = root->child(i);
            // The signal is sent from the QObject destructor, when the object is no longer a
            // ZrChildFrame. The cast in FrameOf would give null here, so the raw stored address is
            // compared.
            if (item->data(0, kFrameRole).value<QObject*>() == frame) {
                item->setData(0, kFrameRole, QVariant());
                // The row disappears with its window and does not fall back to a listed document.
                // The remembered slot has to be cleared while the pointer is still valid.
                Forget(item);
                // The frame picks the next active window, not the tree.
                const QSignalBlocker quiet(this);
                delete item;
                return;
            }
        }
    }
}

// Rebuilds the whole appearance from the item's data and its window, so it can be called after any
// change and more than once. Null items and roots are left untouched.
void CZrProTreeCtrl::RefreshItem(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    const ZrChildFrame* frame = FrameOf(item);
    const QString path = frame ? frame->GetFilePath() : PathOf(item);
    // A window's own path wins over the stored one. If it yields no file name, as for an unsaved
    // document with an empty path, the window title is used; without a window the full path is
    // shown.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = frame ? frame->windowTitle() : path;
    item->setText(0, name);
    item->setIcon(0, Image(ImageOf(item)));
    QFont font = item->font(0);
    font.setItalic(!frame);
    // Bold marks the remembered document of the category and italic one without a window. The slot
    // must therefore be updated before this method is called.
    font.setBold(m_remembered[CategoryOf(item)] == item);
    item->setFont(0, font);
    const ItemState state = StateOf(item);
    QString tip = path;
    switch (state) {
    case ItemState::Open:
        // An item taken over from the listed state may still carry the grey or red text colour.
        // Clearing the role gives it back the normal palette colour.
        item->setData(0, Qt::ForegroundRole, QVariant());
        break;
    case ItemState::Pending:
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        tip += QLatin1Char('\n') + Tr("Not opened. Double-click to open it.", "未打开。双击打开。");
        break;
    case ItemState::Missing:
        item->setForeground(0, QBrush(QColor(0xb0, 0x30, 0x30)));
        tip += QLatin1Char('\n')
            + Tr("The file does not exist. It stays in the project until it is found again.",
                 "文件不存在。在重新找到之前，它仍保留在项目中。");
        break;
    case ItemState::NotBuilt:
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        tip += QLatin1Char('\n')
            + Tr("Documents of this kind cannot be opened yet. It stays in the project.",
                 "此类文档暂时无法打开。它仍保留在项目中。");
        break;
    }
    item->setToolTip(0, tip);
}

// ---- Reading ----------------------------------------------------------------

QTreeWidgetItem* CZrProTreeCtrl::Root(const QString& category) const
{
    const auto it = m_roots.find(category);
    return it == m_roots.end() ? nullptr : it->second;
}

// The cast gives null both for an item without a window and for a stored object that is not a
// ZrChildFrame. The other methods use that null to recognise a listed document.
ZrChildFrame* CZrProTreeCtrl::FrameOf(const QTreeWidgetItem* item)
{
    return item ? qobject_cast<ZrChildFrame*>(item->data(0, kFrameRole).value<QObject*>()) : nullptr;
}

CZrProTreeCtrl::ItemState CZrProTreeCtrl::StateOf(const QTreeWidgetItem* item)
{
    return item ? ItemState(item->data(0, kStateRole).toInt()) : ItemState::Open;
}

// This is the path as last stored by the tree. A window can know a newer one, which is why
// RefreshItem asks the frame first.
QString CZrProTreeCtrl::PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

QString CZrProTreeCtrl::CategoryOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kCategoryRole).toString() : QString();
}

int CZrProTreeCtrl::ImageOf(const QTreeWidgetItem* item) const
{
    const ZrWorkspaceCategoryInfo* c = FindWorkspaceCategory(CategoryOf(item));
    // A null item has an empty category and ends here, before its parent is read below.
    if (!c)
        return 0;
    if (!item->parent())
        return c->image;
    const ZrChildFrame* frame = FrameOf(item);
    // isHidden is true for a window that was itself hidden, whereas a window inside a hidden
    // parent is merely not visible and keeps its category icon. The frame's own image number can
    // also mark it as hidden.
    if (frame && (frame->isHidden() || frame->TreeImage() == kImageHidden))
        return kImageHidden;
    return c->image;
}

// The order follows the rows, so moving a document up or down changes it. Listed documents without
// a window are left out, and an unknown category gives an empty list.
std::vector<ZrChildFrame*> CZrProTreeCtrl::FramesIn(const QString& category) const
{
    std::vector<ZrChildFrame*> out;
    if (QTreeWidgetItem* root = Root(category)) {
        for (int i = 0; i < root->childCount(); ++i) {
            if (ZrChildFrame* f = FrameOf(root->child(i)))
                out.push_back(f);
        }
    }
    return out;
}

// Returns what must be written back to the project for documents that were never opened, in the
// order of kCategories and then of the rows. Documents with a window are not included.
std::vector<ZrFileParam> CZrProTreeCtrl::ListedWithoutWindow() const
{
    std::vector<ZrFileParam> out;
    for (const auto& c : kCategories) {
        QTreeWidgetItem* root = Root(QString::fromUtf8(c.key));
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* item = root->child(i);
            if (FrameOf(item))
                continue;
            // Pending and NotBuilt both go back as kProjectOpenSaved, so being unable to open a
            // kind of document here is not recorded in the project. Only a missing file keeps its
            // own status.
            const int status = StateOf(item) == ItemState::Missing ? int(kProjectMissing) : int(kProjectOpenSaved);
            const QStringList lines = item->data(0, kEntriesRole).toStringList();
            if (lines.isEmpty()) {
                out.push_back(ZrFileParam{c.projectType, PathOf(item), status});
                continue;
            }
            // The first line is the database and the rest are its curve groups. A database with
            // two groups gives three entries: the database with its status, then two of type
            // kProjectChartParam with status 0. They must stay together, because Fill attaches
            // groups by order.
            for (qsizetype k = 0; k < lines.size(); ++k)
                out.push_back(ZrFileParam{k == 0 ? c.projectType : int(kProjectChartParam), lines[k], k == 0 ? status : 0});
        }
    }
    return out;
}

QTreeWidgetItem* CZrProTreeCtrl::ItemOf(const ZrChildFrame* frame) const
{
    // Needed for more than safety: listed documents have a null frame, so a null argument would
    // match the first of them.
    if (!frame)
        return nullptr;
    for (const auto& [key, root] : m_roots) {
        for (int i = 0; i < root->childCount(); ++i) {
            if (FrameOf(root->child(i)) == frame)
                return root->child(i);
        }
    }
    return nullptr;
}

// Gives null when a category root or a document without a window is current, as well as when
// nothing is.
ZrChildFrame* CZrProTreeCtrl::SelectedFrame() const
{
    return FrameOf(currentItem());
}

QTreeWidgetItem* CZrProTreeCtrl::RememberedItem(const QString& category) const
{
    const auto it = m_remembered.find(category);
    return it == m_remembered.end() ? nullptr : it->second;
}

// ---- Selection ----------------------------------------------------------------

void CZrProTreeCtrl::Remember(QTreeWidgetItem* item)
{
    const QString category = CategoryOf(item);
    auto it = m_remembered.find(category);
    if (it == m_remembered.end() || it->second == item)
        return;
    QTreeWidgetItem* old = it->second;
    // Set before the two refreshes, because RefreshItem reads this slot to decide on bold. The old
    // item loses the mark and the new one gains it.
    it->second = item;
    if (old)
        RefreshItem(old);
    RefreshItem(item);
}

// Clears the slot without repainting anything, as it is called for items about to be deleted.
void CZrProTreeCtrl::Forget(QTreeWidgetItem* item)
{
    for (auto& [key, remembered] : m_remembered) {
        if (remembered == item)
            remembered = nullptr;
    }
}

void CZrProTreeCtrl::OnSelectionChanged()
{
    QTreeWidgetItem* item = currentItem();
    // Selecting a category title leaves the remembered document of that category in place.
    if (!item || !item->parent())
        return;
    Remember(item);
    if (ZrChildFrame* f = FrameOf(item); f && m_host)
        m_host->ActivateDocument(f);
}

// A root is expanded or collapsed, a Pending document is handed to the host for opening, and a
// window is shown and activated. Missing and NotBuilt documents do nothing.
void CZrProTreeCtrl::ActivateItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (!item->parent()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    ZrChildFrame* f = FrameOf(item);
    if (!f) {
        if (StateOf(item) == ItemState::Pending && m_host)
            m_host->OpenDocument(CategoryOf(item), PathOf(item));
        return;
    }
    f->show();
    // The frame may still carry the hidden image from an earlier hide. ImageOf would then go on
    // reporting it as hidden, so the category image is restored before the refresh.
    if (f->isVisible() || !f->isHidden())
        f->SetTreeImage(FindWorkspaceCategory(CategoryOf(item))->image);
    RefreshItem(item);
    if (m_host)
        m_host->ActivateDocument(f);
}

// ---- Menus --------------------------------------------------------------------

int CZrProTreeCtrl::WindowCount(const QTreeWidgetItem* root) const
{
    // Counts windows, not rows, so a category holding nothing but listed documents gives 0 and its
    // commands for all documents stay disabled.
    int n = 0;
    for (int i = 0; i < root->childCount(); ++i)
        n += FrameOf(root->child(i)) ? 1 : 0;
    return n;
}

// The depth decides the menu: no parent means a category, one level down a document. Anything
// deeper has no menu.
std::vector<ZrWorkspaceMenuEntry> CZrProTreeCtrl::MenuFor(QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    if (!item->parent())
        return CategoryMenu(item);
    if (!item->parent()->parent())
        return DocumentMenu(item);
    return {};
}

std::vector<ZrWorkspaceMenuEntry> CZrProTreeCtrl::CategoryMenu(QTreeWidgetItem* root) const
{
    const ZrWorkspaceCategoryInfo* c = FindWorkspaceCategory(CategoryOf(root));
    if (!c)
        return {};
    // The lookup returned a pointer into kCategories, so the difference is the row number, which
    // is also the row in kCategoryTexts.
    const auto index = size_t(c - kCategories.data());
    const bool hasDocuments = WindowCount(root) > 0;
    std::vector<ZrWorkspaceMenuEntry> menu;
    for (int i = 0; i < 6; ++i) {
        ZrWorkspaceMenuEntry e;
        e.id = c->firstCommand + i;
        e.text = Tr(kCategoryTexts[index].english[i], kCategoryTexts[index].chinese[i]);
        // Creating and opening need no window, the other four do. For Grid without windows, 10452
        // to 10455 are disabled whatever the host says, while 10450 and 10451 still depend on it.
        e.enabled = (i < 2 || hasDocuments) && m_host && m_host->CommandAvailable(e.id);
        menu.push_back(e);
    }
    return menu;
}

std::vector<ZrWorkspaceMenuEntry> CZrProTreeCtrl::DocumentMenu(QTreeWidgetItem* item) const
{
    const QString category = CategoryOf(item);
    ZrChildFrame* frame = FrameOf(item);
    const bool visible = frame && !frame->isHidden() && frame->TreeImage() != kImageHidden;
    std::vector<ZrWorkspaceMenuEntry> menu;
    for (const DocEntry& d : DocumentEntries(category)) {
        ZrWorkspaceMenuEntry e;
        // One entry serves both directions. A visible database offers Hide with id 10307; a hidden
        // one offers Display with 10308.
        e.id = d.role == Role::HideShow && !visible ? d.second : d.id;
        e.text = RoleText(d.role, visible);
        // Every entry works on the document's window; a listed document
        // without one only moves.
        e.enabled = frame != nullptr;
        switch (d.role) {
        case Role::Rename:
        case Role::HideShow:
            break;
        case Role::InputXyz:
            // No reader of this format exists; offering it would do nothing.
            e.enabled = false;
            break;
        case Role::LayerManager:
            e.checkable = true;
            e.checked = m_host && m_host->LayerPaneVisible(category);
            e.enabled = m_host != nullptr;
            break;
        // Refresh is offered for the active document alone, so the menu of another window in the
        // list shows it disabled.
        case Role::Refresh:
            e.enabled = e.enabled && m_host && m_host->ActiveDocument() == frame
                && m_host->CommandAvailable(e.id);
            break;
        default:
            e.enabled = e.enabled && m_host && m_host->CommandAvailable(e.id);
            break;
        }
        menu.push_back(e);
    }
    // Id 0 marks a separator, which contextMenuEvent draws as a line instead of an action.
    menu.push_back(ZrWorkspaceMenuEntry{0, QString(), true, false, false});
    // Moving depends on the row and not on a window. With three documents, row 0 can only go down
    // and row 2 only up, since 2 + 1 is not below 3.
    const int row = item->parent()->indexOfChild(item);
    menu.push_back({kTreeMoveUp, Tr("Move Up", "上移"), row > 0, false, false});
    menu.push_back({kTreeMoveDown, Tr("Move Down", "下移"), row + 1 < item->parent()->childCount(), false, false});
    return menu;
}

void CZrProTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(viewport()->mapFrom(this, event->pos()));
    if (!item)
        return;
    // Comes before the menu is built, because selecting the item can activate its window, and the
    // state of the Refresh entry depends on which document is active.
    setCurrentItem(item);
    const std::vector<ZrWorkspaceMenuEntry> entries = MenuFor(item);
    if (entries.empty())
        return;
    QMenu menu(this);
    for (const ZrWorkspaceMenuEntry& e : entries) {
        if (e.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setData(e.id);
        a->setEnabled(e.enabled);
        a->setCheckable(e.checkable);
        a->setChecked(e.checked);
    }
    QAction* chosen = menu.exec(event->globalPos());
    // A menu closed without a choice returns null, and nothing runs.
    if (chosen)
        RunMenuCommand(item, chosen->data().toInt());
}

// Returns true when the deletion may go ahead. A root asks about all files of the category and a
// document names its label; an unknown category is refused without a question.
bool CZrProTreeCtrl::ConfirmDelete(QTreeWidgetItem* item, int id) const
{
    const QString category = CategoryOf(item);
    const bool all = !item->parent();
    QString text;
    const QString name = all ? QString() : item->text(0);
    if (category == QLatin1String("Database")) {
        return true;  // the database delete asks itself
    } else if (category == QLatin1String("Map")) {
        text = all ? Tr("Are you sure permanently delete all map files?", "确定永久删除所有地图文件吗？")
                   : Tr("Are you sure permanently delete %1 map file?", "确定永久删除地图文件%1吗？").arg(name);
    } else if (category == QLatin1String("Grid")) {
        text = all ? Tr("Are you sure permanently delete all grid files?", "确定永久删除所有网格文件吗？")
                   : Tr("Are you sure permanently delete %1 grid file?", "确定永久删除网格文件%1吗？").arg(name);
    } else if (category == QLatin1String("Section Map") || category == QLatin1String("Integrated Map")) {
        text = all ? Tr("Are you sure permanently delete all section map files?", "确定永久删除所有剖面图文件吗？")
                   : Tr("Are you sure permanently delete %1 section file?", "确定永久删除剖面文件%1吗？").arg(name);
    } else if (category == QLatin1String("3D Map")) {
        text = all ? Tr("Are you sure permanently delete all 3D map?", "确定永久删除所有三维地图吗？")
                   : Tr("Are you sure permanently delete %1 3D map?", "确定永久删除三维地图%1吗？").arg(name);
    } else if (category == QLatin1String("Implicit 3D Model")) {
        text = all ? Tr("Do you want to permanently delete all geological models?", "是否永久删除所有地质模型？")
                   : Tr("Do you want to permanently delete the geological model %1?", "是否永久删除地质模型%1？")
                         .arg(name);
    } else {
        return false;
    }
    (void)id;
    // The box needs a non-const parent widget while this method is const, hence the cast. Any
    // answer other than Yes counts as a refusal.
    return ZrMessageBox::Show(text, QStringLiteral("Zoral"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Warning, const_cast<CZrProTreeCtrl*>(this))
        == QMessageBox::Yes;
}

void CZrProTreeCtrl::RunMenuCommand(QTreeWidgetItem* item, int id)
{
    if (!item || !m_host)
        return;
    // Only what the menu offers now may run.
    bool offered = false;
    // The menu is built afresh for this check, so an id that was enabled when the menu opened is
    // dropped if its document or the host has changed since.
    for (const ZrWorkspaceMenuEntry& e : MenuFor(item))
        offered = offered || (e.id == id && e.enabled);
    if (!offered)
        return;
    const QString category = CategoryOf(item);
    const ZrWorkspaceCategoryInfo* c = FindWorkspaceCategory(category);
    if (!c)
        return;
    if (!item->parent()) {
        // The sixth id of the category is the deletion of all its documents, 10455 for Grid. The
        // question comes before the host is told anything.
        if (id == c->firstCommand + 5 && !ConfirmDelete(item, id))
            return;
        // A null frame tells the host that the command concerns the category and not one window.
        // The loop below reads the child count afresh at each step, since the command may have
        // closed windows and removed their rows.
        m_host->RunCommand(id, nullptr);
        for (int i = 0; i < item->childCount(); ++i)
            RefreshItem(item->child(i));
        return;
    }
    ZrChildFrame* frame = FrameOf(item);
    // Moving is handled before the frame check below, because a listed document without a window
    // can be moved too.
    switch (id) {
    case kTreeRename:
        editItem(item, 0);
        return;
    case kTreeMoveUp:
        MoveUp(item);
        return;
    case kTreeMoveDown:
        MoveDown(item);
        return;
    default:
        break;
    }
    if (!frame)
        return;
    // Picks out the entries that need more than a plain host command: the layer pane, Display and
    // the confirmation before a delete. Hide has the first id of its entry, so it falls through to
    // RunCommand, while Display is carried out here.
    for (const DocEntry& d : DocumentEntries(category)) {
        if (d.role == Role::LayerManager && d.id == id) {
            m_host->ToggleLayerPane(category);
            return;
        }
        if (d.role == Role::HideShow && d.second == id) {
            // Display: shown normally with its category's image.
            frame->showNormal();
            frame->SetTreeImage(c->image);
            RefreshItem(item);
            m_host->ActivateDocument(frame);
            return;
        }
        if (d.role == Role::Delete && d.id == id && !ConfirmDelete(item, id))
            return;
    }
    // Closing or deleting can destroy the frame during the call, and OnFrameDestroyed then deletes
    // the item. So the item pointer is not used afterwards; the row is looked up again through the
    // guarded frame.
    QPointer<ZrChildFrame> guard(frame);
    m_host->RunCommand(id, frame);
    if (guard)
        if (QTreeWidgetItem* still = ItemOf(guard))
            RefreshItem(still);
}

bool CZrProTreeCtrl::MoveUp(QTreeWidgetItem* item)
{
    QTreeWidgetItem* root = item ? item->parent() : nullptr;
    // Only documents directly under a category can move, so a root or a null item is refused.
    // Documents never leave their category this way.
    if (!root || root->parent())
        return false;
    const int row = root->indexOfChild(item);
    if (row <= 0)
        return false;
    // Taking out the current row makes the tree select another one for a moment. Without the
    // block, OnSelectionChanged would remember that neighbour and activate its window. Selecting
    // the moved item again restores the state.
    const QSignalBlocker block(this);
    root->takeChild(row);
    root->insertChild(row - 1, item);
    setCurrentItem(item);
    return true;
}

bool CZrProTreeCtrl::MoveDown(QTreeWidgetItem* item)
{
    QTreeWidgetItem* root = item ? item->parent() : nullptr;
    if (!root || root->parent())
        return false;
    const int row = root->indexOfChild(item);
    if (row < 0 || row + 1 >= root->childCount())
        return false;
    const QSignalBlocker block(this);
    root->takeChild(row);
    // The index applies after the removal. With A, B, C and A moved down, B and C remain, and
    // inserting at 1 gives B, A, C.
    root->insertChild(row + 1, item);
    setCurrentItem(item);
    return true;
}

// ---- Rename -------------------------------------------------------------------

bool CZrProTreeCtrl::CommitRename(QTreeWidgetItem* item, const QString& text)
{
    // Returns true only after the host has renamed the document. In the other cases the old label
    // stays or is restored, and documents without a window cannot be renamed.
    ZrChildFrame* frame = FrameOf(item);
    if (!frame || !item->parent())
        return false;
    QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    const QString category = CategoryOf(item);
    const ZrWorkspaceCategoryInfo* c = FindWorkspaceCategory(category);
    if (!c || !KindFits(frame, category))
        return false;
    // A label is a file name in the document's folder, never a path.
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    // The two directory names contain no forbidden character, so they need their own test. Control
    // characters are refused along with the listed ones.
    bool bad = name == QLatin1String(".") || name == QLatin1String("..");
    for (const QChar ch : name)
        bad = bad || kForbidden.contains(ch) || ch.category() == QChar::Other_Control;
    if (bad) {
        ZrMessageBox::Show(Tr("A file name cannot contain any of the characters / \\ : * ? \" < > |",
                              "文件名不能包含下列字符：/ \\ : * ? \" < > |"),
                           QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, this);
        RefreshItem(item);
        return false;
    }
    const QString ext = QString::fromUtf8(c->extension);
    // The case of a typed extension is kept. For Grid, north becomes north.grd and north.GRD stays
    // as typed, while north.map becomes north.map.grd because only the category's own extension
    // counts.
    if (!name.endsWith(ext, Qt::CaseInsensitive))
        name += ext;
    const QString current = QFileInfo(frame->GetFilePath()).fileName();
    // Names are compared without regard to case, so a change from A.grd to a.grd is treated as no
    // change and the host is not asked.
    if (name.compare(current, Qt::CaseInsensitive) == 0 || !m_host) {
        RefreshItem(item);
        return false;
    }
    // Starts as the requested name, so a host that does not set it leaves that name as the result;
    // a host may also put a different one here.
    QString finalName = name;
    QPointer<ZrChildFrame> guard(frame);
    // The frame can be destroyed during the call, and its item with it. On failure the item is
    // therefore looked up again instead of being used directly; a null guard finds nothing and
    // nothing is refreshed.
    if (!m_host->RenameDocument(frame, name, finalName) || !guard) {
        if (QTreeWidgetItem* still = ItemOf(guard))
            RefreshItem(still);
        return false;
    }
    item->setData(0, kPathRole, frame->GetFilePath());
    // A changed title triggers the handler set up in Watch, which rewrites the label from the
    // window's path. The final label therefore has to be set after this.
    frame->setWindowTitle(finalName);
    RefreshItem(item);
    // The label is the final name even when the window's path did not
    // follow (a host that renames only on disk).
    item->setText(0, finalName);
    return true;
}

} // namespace zr
