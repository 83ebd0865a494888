/*
 * These tests drive the workspace tree, which lists a project's documents under seven category
 * roots, and check what it shows and what it asks of its host. Most of them build a bare tree on a
 * recording fake host, put documents in either as listed paths through Fill or as windows through
 * AddDocument, and then compare rows, images, menus and recorded calls. The last two tests run the
 * tree inside the main frame, where row order and documents listed without a window must reach the
 * saved project. Message boxes are answered by a script, so queued answers and recorded messages
 * are state shared with the code under test.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include <memory>

#include "../frame/FrameTestSupport.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"

using frametest::FakeFrame;
using zr::CZrProTreeCtrl;
using zr::ZrChildFrame;
using zr::ZrDocKind;
using State = CZrProTreeCtrl::ItemState;

namespace {

// Records what the tree asks of the frame.
class FakeHost : public zr::ZrWorkspaceHost {
public:
    // Besides logging the call, this makes the window active, so later menus and checks see the
    // result through ActiveDocument().
    void ActivateDocument(ZrChildFrame* f) override
    {
        activated.push_back(f);
        active = f;
    }
    ZrChildFrame* ActiveDocument() const override { return active; }
    // Every id counts as available until a test puts it in the unavailable set.
    bool CommandAvailable(int id) const override { return !unavailable.count(id); }
    void RunCommand(int id, ZrChildFrame* f) override { commands.emplace_back(id, f); }
    bool RenameDocument(ZrChildFrame*, const QString& newName, QString& finalName) override
    {
        // The request is recorded before the refusal, so a test can tell a name the host refused
        // from one it was not asked about.
        renames << newName;
        if (!acceptRename)
            return false;
        // A set freeName plays a host that picks another name than the one asked for; on refusal
        // finalName is left untouched.
        finalName = freeName.isEmpty() ? newName : freeName;
        return true;
    }
    bool LayerPaneVisible(const QString&) const override { return layerPane; }
    void ToggleLayerPane(const QString& category) override
    {
        layerPane = !layerPane;
        toggled << category;
    }
    bool CanOpenCategory(const QString& category) const override { return openable.contains(category); }
    // Each request is stored as category, a bar and the path, for example "Database|/p/b.zdb".
    void OpenDocument(const QString& category, const QString& path) override { opened << category + '|' + path; }

    std::vector<ZrChildFrame*> activated;
    ZrChildFrame* active = nullptr;
    std::set<int> unavailable;
    std::vector<std::pair<int, ZrChildFrame*>> commands;
    QStringList renames;
    bool acceptRename = true;
    QString freeName;
    bool layerPane = false;
    QStringList toggled;
    QStringList opened;
    // The two 3D categories are left out on purpose: their listed documents then get the NotBuilt
    // state instead of Pending.
    QStringList openable{QStringLiteral("Database"), QStringLiteral("Map"), QStringLiteral("Grid")};
};

// Reads the direct children in row order, so comparing the result checks order as well as content.
QStringList Labels(const QTreeWidgetItem* root)
{
    QStringList out;
    for (int i = 0; i < root->childCount(); ++i)
        out << root->child(i)->text(0);
    return out;
}

// The entry of a menu by id, or null.
const zr::ZrWorkspaceMenuEntry* Entry(const std::vector<zr::ZrWorkspaceMenuEntry>& menu, int id)
{
    // The result points into the vector passed in. Calling this on a temporary menu is fine within
    // one expression, but the pointer must not be kept after it.
    for (const auto& e : menu) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

class WorkspaceTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts, so the language has to be set before the tree is built.
        zr::SetLanguage(1);
        // The message records are static and would otherwise carry over from an earlier test and
        // upset the counts.
        zr::ZrUiScript::ClearRecords();
        tree = std::make_unique<CZrProTreeCtrl>(&host);
    }
    // Windows go first, while the tree still exists to drop their items. Left to the default
    // member order, the tree would be destroyed before the frames, because it is declared after
    // them.
    void TearDown() override
    {
        frames.clear();
        tree.reset();
    }
    // Opens a visible fake window and hands it to the tree, which selects and activates it. The
    // frames vector owns the window; the returned pointer is valid until its entry is erased.
    FakeFrame* Open(ZrDocKind kind, const QString& path, int mapKind = zr::kMapFrameMap)
    {
        frames.push_back(std::make_unique<FakeFrame>(kind, path, mapKind));
        FakeFrame* f = frames.back().get();
        f->show();
        tree->AddDocument(f);
        return f;
    }

    frametest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    // Declared before the tree, which keeps using this host, so that it outlives the tree.
    FakeHost host;
    std::vector<std::unique_ptr<FakeFrame>> frames;
    std::unique_ptr<CZrProTreeCtrl> tree;
};

TEST_F(WorkspaceTreeTest, SevenRootsInOrderWithTheirImages)
{
    // The loop below uses each root without a null check, so a wrong count has to end the test
    // here.
    ASSERT_EQ(tree->topLevelItemCount(), 7);
    const char* keys[] = {"Database", "Grid", "Map", "Section Map", "Integrated Map", "3D Map", "Implicit 3D Model"};
    // Image numbers do not follow row order: Grid in row 1 has image 3 and Map in row 2 has image
    // 2.
    const int images[] = {1, 3, 2, 6, 7, 4, 8};
    for (int i = 0; i < 7; ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        EXPECT_EQ(root->text(0), QLatin1String(keys[i]));
        EXPECT_EQ(tree->Root(QLatin1String(keys[i])), root);
        EXPECT_EQ(tree->ImageOf(root), images[i]);
        EXPECT_FALSE(root->icon(0).isNull()) << keys[i];
    }
    // Chinese labels, same keys.
    zr::SetLanguage(0);
    // A second tree is built after the language switch; its label is translated while its category
    // key stays English.
    CZrProTreeCtrl chinese(&host);
    EXPECT_EQ(chinese.topLevelItem(0)->text(0), QStringLiteral("数据库"));
    EXPECT_EQ(CZrProTreeCtrl::CategoryOf(chinese.topLevelItem(0)), QStringLiteral("Database"));
    // The language is global and outlives this test, so it is put back.
    zr::SetLanguage(1);
}

TEST_F(WorkspaceTreeTest, FillListsEveryCategoryAndMarksMissingAndNotOpenableKinds)
{
    zr::ZrProjectContent c;
    c.databases.push_back({QStringLiteral("/p/a.zdb"), {}, {}});
    c.databases.push_back({QStringLiteral("/p/b.zdb"), {}, {}});
    c.grids << QStringLiteral("/p/g.grd");
    c.maps << QStringLiteral("/p/m1.map") << QStringLiteral("/p/gone.map");
    c.sections << QStringLiteral("/p/s.zsec");
    c.composites << QStringLiteral("/p/i.zmap");
    c.scenes3D << QStringLiteral("/p/t.zr3d");
    c.geoModels << QStringLiteral("/p/x.zrGModel");
    // The content holds bare paths for maps, so the status comes from this second list. The
    // entry's type and path match the second map, which turns that row into a missing one.
    const std::vector<ZrFileParam> entries = {{zr::kProjectMap, QStringLiteral("/p/gone.map"), zr::kProjectMissing}};
    tree->Fill(c, entries);

    EXPECT_EQ(Labels(tree->Root("Database")), QStringList({"a.zdb", "b.zdb"}));
    EXPECT_EQ(Labels(tree->Root("Grid")), QStringList({"g.grd"}));
    EXPECT_EQ(Labels(tree->Root("Map")), QStringList({"m1.map", "gone.map"}));
    EXPECT_EQ(Labels(tree->Root("Section Map")), QStringList({"s.zsec"}));
    EXPECT_EQ(Labels(tree->Root("Integrated Map")), QStringList({"i.zmap"}));
    EXPECT_EQ(Labels(tree->Root("3D Map")), QStringList({"t.zr3d"}));
    EXPECT_EQ(Labels(tree->Root("Implicit 3D Model")), QStringList({"x.zrGModel"}));

    // The states have different sources: Missing comes from the entry's status, NotBuilt from a
    // category the host cannot open, and Pending is left for a document that can be opened but has
    // no window.
    const struct {
        const char* category;
        int row;
        State state;
        const char* tip;
    } cases[] = {
        {"Database", 0, State::Pending, "Double-click to open"},
        {"Map", 1, State::Missing, "does not exist"},
        {"3D Map", 0, State::NotBuilt, "cannot be opened yet"},
        {"Implicit 3D Model", 0, State::NotBuilt, "cannot be opened yet"},
    };
    for (const auto& k : cases) {
        QTreeWidgetItem* item = tree->Root(k.category)->child(k.row);
        EXPECT_EQ(CZrProTreeCtrl::StateOf(item), k.state) << k.category;
        EXPECT_TRUE(item->toolTip(0).contains(QLatin1String(k.tip))) << k.category << item->toolTip(0).toStdString();
        // Editing a label renames through a window, and none of these rows has one yet.
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable) << k.category;
    }
    // Not-openable and missing items look different from open ones.
    EXPECT_NE(tree->Root("3D Map")->child(0)->foreground(0).color(), tree->palette().color(QPalette::Text));

    // Nothing listed is lost: a save gets every document without a window back.
    const std::vector<ZrFileParam> kept = tree->ListedWithoutWindow();
    // Two databases, one grid, two maps and one each of the other four kinds make nine; the
    // missing map counts too.
    EXPECT_EQ(kept.size(), 9u);
    bool missingKept = false;
    for (const ZrFileParam& p : kept)
        missingKept = missingKept || (p.value == "/p/gone.map" && p.status == zr::kProjectMissing && p.type == zr::kProjectMap);
    EXPECT_TRUE(missingKept);

    // Double-click opens a pending document, not a missing or unbuilt one.
    tree->ActivateItem(tree->Root("Database")->child(1));
    // This row is Missing and the next one is NotBuilt, so the database above is the one request
    // that reaches the host.
    tree->ActivateItem(tree->Root("Map")->child(1));
    tree->ActivateItem(tree->Root("3D Map")->child(0));
    EXPECT_EQ(host.opened, QStringList({"Database|/p/b.zdb"}));

    // Filling again replaces the list.
    tree->Fill(zr::ZrProjectContent{});
    // The roots stay in place; just their children are removed.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
}

TEST_F(WorkspaceTreeTest, FillFromReaderEntriesSkipsCurveGroupsAndCutsTheLayout)
{
    // The database value carries its layout after the bar, and the label is cut from the part
    // before it. The second entry belongs to the same database and gets no row; the unknown type
    // 99 and the empty path are dropped.
    const std::vector<ZrFileParam> entries = {
        {zr::kProjectDatabase, QStringLiteral("/p/a.zdb|1,2,3,4,5,6"), 0},
        {zr::kProjectChartParam, QStringLiteral("/p/a.zdb|1,1,3,,1,255,0,0,0,0,0,0,0,0,0,10.0,0"), 0},
        {zr::kProjectGrid, QStringLiteral("/p/g.grd"), 2},
        {99, QStringLiteral("/p/odd"), 0},
        {zr::kProjectMap, QString(), 0},
    };
    tree->Fill(entries);
    EXPECT_EQ(Labels(tree->Root("Database")), QStringList({"a.zdb"}));
    EXPECT_EQ(CZrProTreeCtrl::StateOf(tree->Root("Grid")->child(0)), State::Missing);
    EXPECT_EQ(tree->Root("Map")->childCount(), 0);
    // The database's layout and curve group come back as they were read.
    const std::vector<ZrFileParam> kept = tree->ListedWithoutWindow();
    // Whole entries are compared, so the text after the bar and the grid's status 2 must come back
    // unchanged, with the curve group right behind its database.
    EXPECT_EQ(kept, (std::vector<ZrFileParam>{entries[0], entries[1], entries[2]}));
    // Once its window is open, the window describes the database.
    Open(ZrDocKind::Database, QStringLiteral("/p/a.zdb"));
    // The window's path has no layout part, yet it must match the listed "/p/a.zdb|1,2,3,4,5,6".
    // Both database entries then drop out, or a save would write the database twice.
    EXPECT_EQ(tree->ListedWithoutWindow(), (std::vector<ZrFileParam>{entries[2]}));
}

TEST_F(WorkspaceTreeTest, OpenedWindowTakesItsListedPlaceAndFollowsTheWindow)
{
    zr::ZrProjectContent c;
    c.maps << QStringLiteral("/p/one.map") << QStringLiteral("/p/two.map");
    tree->Fill(c);
    // This path is already listed in row 1, so the window takes over that row. The next one is not
    // listed and is appended as row 2, which gives three rows and not four.
    FakeFrame* two = Open(ZrDocKind::Map, QStringLiteral("/p/two.map"));
    FakeFrame* three = Open(ZrDocKind::Map, QStringLiteral("/p/three.map"));
    QTreeWidgetItem* root = tree->Root("Map");
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(CZrProTreeCtrl::FrameOf(root->child(1)), two);
    EXPECT_EQ(CZrProTreeCtrl::StateOf(root->child(1)), State::Open);
    EXPECT_TRUE(root->child(1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(tree->FramesIn("Map"), (std::vector<ZrChildFrame*>{two, three}));
    // Adding selects and activates the new window; it is the remembered one.
    EXPECT_EQ(tree->SelectedFrame(), three);
    EXPECT_EQ(host.active, three);
    EXPECT_EQ(tree->RememberedItem("Map"), root->child(2));
    EXPECT_TRUE(root->child(2)->font(0).bold());

    // The hidden mark follows the window.
    two->hide();
    // Hiding the window is enough to change the item's image; nothing tells the tree directly.
    EXPECT_EQ(tree->ImageOf(root->child(1)), CZrProTreeCtrl::kImageHidden);
    // The window itself now carries the hidden image too, so activating it has to bring back the
    // map image 2 as well as show it.
    two->SetTreeImage(zr::kTreeImageHidden);
    tree->ActivateItem(root->child(1));  // double-click shows it again
    EXPECT_FALSE(two->isHidden());
    EXPECT_EQ(tree->ImageOf(root->child(1)), 2);
    EXPECT_EQ(host.active, two);

    // A grid window goes under "Grid" with the grid image.
    FakeFrame* grid = Open(ZrDocKind::Map, QStringLiteral("/p/g.grd"), zr::kMapFrameGrid);
    EXPECT_EQ(tree->ImageOf(tree->ItemOf(grid)), 3);
    EXPECT_EQ(tree->ItemOf(grid)->parent(), tree->Root("Grid"));

    // A closed window's item goes, and the heavier label of its category with it.
    tree->setCurrentItem(tree->ItemOf(three));
    // Without this the null check at the end would prove nothing, since another map could have
    // been the remembered one.
    ASSERT_EQ(tree->RememberedItem("Map"), tree->ItemOf(three));
    // Index 1 because the windows were opened in the order two, three, grid. The pointer `three`
    // dangles from here on.
    frames.erase(frames.begin() + 1);  // destroys `three`
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(tree->RememberedItem("Map"), nullptr);
}

TEST_F(WorkspaceTreeTest, MoveUpAndDownReorderWithinTheCategoryOnly)
{
    FakeFrame* a = Open(ZrDocKind::Database, QStringLiteral("/p/a.zdb"));
    FakeFrame* b = Open(ZrDocKind::Database, QStringLiteral("/p/b.zdb"));
    FakeFrame* c = Open(ZrDocKind::Database, QStringLiteral("/p/c.zdb"));
    // A document in another category, there to show that moves in Database leave its row alone.
    Open(ZrDocKind::Scene3D, QStringLiteral("/p/t.zr3d"));
    using V = std::vector<ZrChildFrame*>;

    EXPECT_FALSE(tree->MoveUp(tree->ItemOf(a)));
    EXPECT_FALSE(tree->MoveDown(tree->ItemOf(c)));
    EXPECT_EQ(tree->FramesIn("Database"), (V{a, b, c}));

    // From a, b, c this swaps c with b and gives a, c, b. Moving a down then gives c, a, b, and c,
    // now first, cannot go higher.
    tree->RunMenuCommand(tree->ItemOf(c), zr::kTreeMoveUp);
    EXPECT_EQ(tree->FramesIn("Database"), (V{a, c, b}));
    // The scene was opened last and so was selected; after the move the selection has to be on the
    // moved document.
    EXPECT_EQ(tree->SelectedFrame(), c);
    EXPECT_TRUE(tree->MoveDown(tree->ItemOf(a)));
    EXPECT_EQ(tree->FramesIn("Database"), (V{c, a, b}));
    EXPECT_TRUE(tree->MoveUp(tree->ItemOf(c)) == false);
    EXPECT_EQ(tree->Root("3D Map")->childCount(), 1);

    // Ends of the category offer no move.
    const auto firstMenu = tree->MenuFor(tree->ItemOf(c));
    EXPECT_FALSE(Entry(firstMenu, zr::kTreeMoveUp)->enabled);
    EXPECT_TRUE(Entry(firstMenu, zr::kTreeMoveDown)->enabled);
    const auto lastMenu = tree->MenuFor(tree->ItemOf(b));
    EXPECT_TRUE(Entry(lastMenu, zr::kTreeMoveUp)->enabled);
    EXPECT_FALSE(Entry(lastMenu, zr::kTreeMoveDown)->enabled);
    // A roots cannot be moved.
    EXPECT_FALSE(tree->MoveDown(tree->Root("Database")));
}

struct RenameCase {
    // Used as the test's name suffix, where googletest wants unique names without spaces or
    // hyphens.
    const char* name;
    const char* typed;
    bool hostAccepts;
    const char* asked;  // what the host is asked, "" for no request
    const char* label;  // the label afterwards
};

// Each case starts from a database labelled "lines.zdb" and follows the typed text through the
// tree's checks to the host and back to the label.
class WorkspaceRenameTest : public WorkspaceTreeTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(WorkspaceRenameTest, LabelEdit)
{
    const RenameCase& k = GetParam();
    FakeFrame* f = Open(ZrDocKind::Database, QStringLiteral("/p/lines.zdb"));
    host.acceptRename = k.hostAccepts;
    QTreeWidgetItem* item = tree->ItemOf(f);
    const bool changed = tree->CommitRename(item, QString::fromUtf8(k.typed));
    const QString asked = QString::fromUtf8(k.asked);
    // An empty expected name stands for no request at all, not for a request with an empty name.
    EXPECT_EQ(host.renames, asked.isEmpty() ? QStringList() : QStringList(asked));
    EXPECT_EQ(item->text(0), QString::fromUtf8(k.label));
    // The return value reports whether the label changed, so a refused rename and an ignored one
    // both give false.
    EXPECT_EQ(changed, QString::fromUtf8(k.label) != QLatin1String("lines.zdb"));
}

// "survey" has no extension, so "survey.zdb" is asked for. "  Survey.ZDB " loses its spaces, but
// its extension matches apart from case and is kept as typed. "Lines" becomes "Lines.zdb", which
// differs from the old label by case alone, so the host is not asked. Blank text and path
// separators also stop before the host.
INSTANTIATE_TEST_SUITE_P(Cases, WorkspaceRenameTest,
    ::testing::Values(
        RenameCase{"extension_added", "survey", true, "survey.zdb", "survey.zdb"},
        RenameCase{"trimmed_extension_kept", "  Survey.ZDB ", true, "Survey.ZDB", "Survey.ZDB"},
        RenameCase{"case_only_change", "LINES.zdb", true, "", "lines.zdb"},
        RenameCase{"case_only_without_extension", "Lines", true, "", "lines.zdb"},
        RenameCase{"empty", "   ", true, "", "lines.zdb"},
        RenameCase{"path_separator", "../x", true, "", "lines.zdb"},
        RenameCase{"backslash", "a\\b", true, "", "lines.zdb"},
        RenameCase{"refused_by_host", "other", false, "other.zdb", "lines.zdb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkspaceTreeTest, RenameShowsTheHostsFreeNameAndWarnsAboutBadCharacters)
{
    FakeFrame* f = Open(ZrDocKind::GeoModel, QStringLiteral("/p/m.zrGModel"));
    // The typed "n" is asked for as "n.zrGModel", but the host settles on "n(1).zrGModel"; both
    // the label and the window title must take the host's answer.
    host.freeName = QStringLiteral("n(1).zrGModel");
    EXPECT_TRUE(tree->CommitRename(tree->ItemOf(f), QStringLiteral("n")));
    EXPECT_EQ(host.renames, QStringList({"n.zrGModel"}));
    EXPECT_EQ(tree->ItemOf(f)->text(0), QStringLiteral("n(1).zrGModel"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("n(1).zrGModel"));

    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(tree->CommitRename(tree->ItemOf(f), QStringLiteral("a:b")));
    // front() on an empty list would be undefined, so the count is asserted first.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QLatin1String("cannot contain")));
    // A listed document without a window cannot be renamed.
    QTreeWidgetItem* listed = tree->AddListedDocument(QStringLiteral("Map"), QStringLiteral("/p/q.map"));
    // The fake host would accept this name, so the refusal comes from the tree itself.
    EXPECT_FALSE(tree->CommitRename(listed, QStringLiteral("r")));
}

TEST_F(WorkspaceTreeTest, CategoryMenuOffersOnlyNewAndOpenWithoutDocuments)
{
    const auto empty = tree->MenuFor(tree->Root("Map"));
    ASSERT_EQ(empty.size(), 6u);
    EXPECT_EQ(empty[0].text, QStringLiteral("New Map"));
    EXPECT_EQ(empty[5].text, QStringLiteral("Delete All Maps"));
    // The six ids run from 10400 to 10405. The first two need no document; the other four act on
    // open windows and start out disabled.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(empty[i].id, 10400 + int(i));
        EXPECT_EQ(empty[i].enabled, i < 2) << i;
    }
    // A listed document without window counts as none.
    tree->AddListedDocument(QStringLiteral("Map"), QStringLiteral("/p/gone.map"), zr::kProjectMissing);
    // The listed row is there, but this entry acts on windows and the category still has none.
    EXPECT_FALSE(Entry(tree->MenuFor(tree->Root("Map")), 10404)->enabled);
    Open(ZrDocKind::Map, QStringLiteral("/p/m.map"));
    for (const auto& e : tree->MenuFor(tree->Root("Map")))
        EXPECT_TRUE(e.enabled) << e.text.toStdString();
    // A command the frame does not answer yet stays disabled.
    host.unavailable.insert(10400);
    // A window is open at this point, so the host's answer alone disables the entry: both
    // conditions have to hold.
    EXPECT_FALSE(Entry(tree->MenuFor(tree->Root("Map")), 10400)->enabled);
    // Grid and integrated-map menus have their own first and fifth entries.
    EXPECT_EQ(tree->MenuFor(tree->Root("Grid"))[0].text, QStringLiteral("Draw Grid"));
    EXPECT_EQ(Entry(tree->MenuFor(tree->Root("Integrated Map")), 10554)->text,
              QStringLiteral("Close All Integrated Maps"));
}

TEST_F(WorkspaceTreeTest, DocumentMenuFollowsTheWindowsState)
{
    FakeFrame* map = Open(ZrDocKind::Map, QStringLiteral("/p/m.map"));
    FakeFrame* other = Open(ZrDocKind::Map, QStringLiteral("/p/n.map"));
    QTreeWidgetItem* item = tree->ItemOf(map);

    // Opening the second map made that one active, so the first is set back by hand before its
    // menu is read.
    host.active = map;
    auto menu = tree->MenuFor(item);
    // The whole sequence is compared, the 0 included, so adding or moving a menu entry means
    // updating this list.
    const int order[] = {10470, 10406, 10413, 10700, 10407, 10409, 10410, 10411, 10412, 0, 10701, 10702};
    // A longer menu would read past the end of the array in the loop below.
    ASSERT_EQ(menu.size(), std::size(order));
    for (size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(menu[i].id, order[i]) << i;
    EXPECT_EQ(Entry(menu, 10407)->text, QStringLiteral("Hide"));
    EXPECT_TRUE(Entry(menu, 10411)->enabled);  // refresh: the active window
    EXPECT_TRUE(Entry(menu, 10470)->checkable);
    EXPECT_FALSE(Entry(menu, 10470)->checked);

    // Three inputs change at once, and each shows in one place: the active window disables
    // refresh, the layer pane sets the check mark, and the hidden window swaps Hide for Display.
    host.active = other;
    host.layerPane = true;
    map->hide();
    menu = tree->MenuFor(item);
    EXPECT_FALSE(Entry(menu, 10411)->enabled);
    EXPECT_EQ(Entry(menu, 10407), nullptr);
    EXPECT_EQ(Entry(menu, 10408)->text, QStringLiteral("Display"));
    EXPECT_TRUE(Entry(menu, 10470)->checked);

    // Database menu: the XYZ entry has nothing behind it.
    FakeFrame* db = Open(ZrDocKind::Database, QStringLiteral("/p/a.zdb"));
    menu = tree->MenuFor(tree->ItemOf(db));
    EXPECT_EQ(menu.front().id, 10312);
    // The host reports this id as available, so the tree disables the entry on its own account.
    EXPECT_FALSE(Entry(menu, 10313)->enabled);

    // A listed document without a window only moves.
    QTreeWidgetItem* listed = tree->AddListedDocument(QStringLiteral("Map"), QStringLiteral("/p/x.map"));
    for (const auto& e : tree->MenuFor(listed)) {
        if (e.id != 0 && e.id != 10470)
            EXPECT_EQ(e.enabled, e.id == zr::kTreeMoveUp) << e.id;
    }
}

TEST_F(WorkspaceTreeTest, MenuCommandsReachTheHostWithTheirWindow)
{
    FakeFrame* map = Open(ZrDocKind::Map, QStringLiteral("/p/m.map"));
    FakeFrame* model = Open(ZrDocKind::GeoModel, QStringLiteral("/p/x.zrGModel"));
    using Calls = std::vector<std::pair<int, ZrChildFrame*>>;

    tree->RunMenuCommand(tree->ItemOf(map), 10409);  // Close
    // A command from a root concerns the whole category and is passed on with a null window; a
    // document's command carries its own window.
    tree->RunMenuCommand(tree->Root("Map"), 10402);  // Hide All Maps
    tree->RunMenuCommand(tree->ItemOf(model), 10606);  // Clone
    EXPECT_EQ(host.commands, (Calls{{10409, map}, {10402, nullptr}, {10606, model}}));

    // Deletes are confirmed with the document's name; No stops them.
    host.commands.clear();
    // The answer is queued before the command runs, because the command asks its question and
    // reads the reply before it returns.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    tree->RunMenuCommand(tree->ItemOf(map), 10410);
    EXPECT_TRUE(host.commands.empty());
    // SetUp cleared the records, so a count of one also shows that closing, hiding and cloning
    // above asked nothing.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("Are you sure permanently delete m.map map file?"));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().back(), QStringLiteral("Zoral"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    tree->RunMenuCommand(tree->Root("Implicit 3D Model"), 10605);
    EXPECT_EQ(host.commands, (Calls{{10605, nullptr}}));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("all geological models")));

    // Disabled entries do not run.
    host.commands.clear();
    // No 3D window is open, so this entry is disabled; the id on the next line is not in a map's
    // menu at all. Neither may reach the host.
    tree->RunMenuCommand(tree->Root("3D Map"), 10504);
    tree->RunMenuCommand(tree->ItemOf(map), 10999);
    EXPECT_TRUE(host.commands.empty());

    // Display shows the window with its image and activates it; Layer
    // Manager toggles the pane of the kind.
    map->hide();
    map->SetTreeImage(zr::kTreeImageHidden);
    // The tree carries out Display itself and asks the host just to activate the window, which is
    // why no command is recorded.
    tree->RunMenuCommand(tree->ItemOf(map), 10408);
    EXPECT_FALSE(map->isHidden());
    EXPECT_EQ(map->TreeImage(), 2);
    EXPECT_EQ(host.active, map);
    tree->RunMenuCommand(tree->ItemOf(map), 10470);
    EXPECT_EQ(host.toggled, QStringList({"Map"}));
    EXPECT_TRUE(host.commands.empty());

    // Selecting a document activates its window.
    host.activated.clear();
    tree->setCurrentItem(tree->ItemOf(map));
    tree->setCurrentItem(tree->ItemOf(model));
    // One activation for each selection, in order; a repeated call would make the list longer.
    EXPECT_EQ(host.activated, (std::vector<ZrChildFrame*>{map, model}));
}

TEST_F(WorkspaceTreeTest, LabelEditorCommitsThroughTheRenameChecks)
{
    tree->resize(300, 300);
    // The key press below has to open a real editor inside the viewport, so the tree is given a
    // size and shown.
    tree->show();
    FakeFrame* f = Open(ZrDocKind::Scene3D, QStringLiteral("/p/old.zr3d"));
    QTreeWidgetItem* item = tree->ItemOf(f);
    // Types a new label the way a user would. A failed assertion in here leaves the lambda, not
    // the whole test.
    const auto edit = [&](const QString& text) {
        // F2 edits the current item, so the item has to be made current first.
        tree->setCurrentItem(item);
        QTest::keyClick(tree.get(), Qt::Key_F2);
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // What the editor's Enter key does.
        emit tree->itemDelegate()->commitData(editor);
        emit tree->itemDelegate()->closeEditor(editor);
        // Qt deletes a closed editor later, from the event loop, which is not running here.
        // Without this the second edit could find the old editor instead of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    host.acceptRename = false;
    edit(QStringLiteral("new"));
    // The extension has been added, which shows that in-place editing takes the same path as
    // CommitRename.
    EXPECT_EQ(host.renames, QStringList({"new.zr3d"}));
    EXPECT_EQ(item->text(0), QStringLiteral("old.zr3d"));  // refused: the old label stays
    host.acceptRename = true;
    edit(QStringLiteral("new"));
    EXPECT_EQ(item->text(0), QStringLiteral("new.zr3d"));
    // Roots and listed documents without a window are not editable.
    EXPECT_FALSE(tree->Root("3D Map")->flags() & Qt::ItemIsEditable);
}

TEST_F(WorkspaceTreeTest, DisplayGivesEachKindItsOwnImage)
{
    // Section maps and integrated maps share one document kind, so the category text decides
    // between images 6 and 7.
    const struct {
        ZrDocKind kind;
        const char* path;
        const char* category;
        int display;
        int image;
    } cases[] = {
        {ZrDocKind::Database, "/p/a.zdb", "Database", 10308, 1},
        {ZrDocKind::Section, "/p/s.zsec", "Section Map", 10488, 6},
        {ZrDocKind::Section, "/p/i.zmap", "Integrated Map", 10558, 7},
        {ZrDocKind::Scene3D, "/p/t.zr3d", "3D Map", 10508, 4},
        {ZrDocKind::GeoModel, "/p/x.zrGModel", "Implicit 3D Model", 10608, 8},
    };
    for (const auto& k : cases) {
        frames.push_back(std::make_unique<FakeFrame>(k.kind, QString::fromLatin1(k.path)));
        FakeFrame* f = frames.back().get();
        // The category must be set before the window is added, as the tree files it by this; that
        // is why Open is not used here.
        f->SetWorkspaceCategory(QString::fromLatin1(k.category));
        tree->AddDocument(f);
        f->SetTreeImage(zr::kTreeImageHidden);
        // Here the window is not hidden at all; changing its tree image is enough for the item to
        // follow.
        EXPECT_EQ(tree->ImageOf(tree->ItemOf(f)), CZrProTreeCtrl::kImageHidden) << k.category;
        tree->RunMenuCommand(tree->ItemOf(f), k.display);
        EXPECT_EQ(f->TreeImage(), k.image) << k.category;
        EXPECT_EQ(tree->ImageOf(tree->ItemOf(f)), k.image) << k.category;
    }
}

// ---- In the main frame ------------------------------------------------------

class WorkspaceFrameTest : public frametest::FrameTest {};

TEST_F(WorkspaceFrameTest, PaneHoldsTheTreeAndTheProjectIsWrittenInTreeOrder)
{
    // Opened before the pane exists, so the tree has to pick it up when it is created; the second
    // database arrives through the running tree.
    FakeFrame* early = Add(ZrDocKind::Database, QStringLiteral("/p/early.zdb"));
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    zr::CWorkSpaceBar* bar = frame->WorkspaceBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->Pane(32817)->widget(), bar);
    FakeFrame* late = Add(ZrDocKind::Database, QStringLiteral("/p/late.zdb"));
    zr::CZrProTreeCtrl* tree = bar->Tree();
    EXPECT_EQ(Labels(tree->Root("Database")), QStringList({"early.zdb", "late.zdb"}));

    std::vector<ZrChildFrame*> collected;
    bar->CollectDatabaseFrames(collected);
    EXPECT_EQ(collected, (std::vector<ZrChildFrame*>{early, late}));

    tree->MoveUp(tree->ItemOf(late));
    const zr::ZrProjectContent content = frame->CollectProjectContent();
    ASSERT_EQ(content.databases.size(), 2u);
    // The database opened last comes first in the content, because the move changed the row order
    // that the project is collected in.
    EXPECT_EQ(content.databases[0].path, QStringLiteral("/p/late.zdb"));
    EXPECT_EQ(frame->ActiveChildFrame(), late);

    // The map and grid entries the frame answers run from the tree's menus
    // on the clicked document.
    FakeFrame* map = Add(ZrDocKind::Map, QStringLiteral("/p/m.map"));
    FakeFrame* grid = Add(ZrDocKind::Map, QStringLiteral("/p/g.grd"), zr::kMapFrameGrid);
    // The grid was added last, so the map is made current before a command is run on it.
    tree->setCurrentItem(tree->ItemOf(map));
    tree->RunMenuCommand(tree->ItemOf(map), 10407);  // Hide
    EXPECT_TRUE(map->isHidden());
    EXPECT_EQ(tree->ImageOf(tree->ItemOf(map)), CZrProTreeCtrl::kImageHidden);
    EXPECT_FALSE(grid->isHidden());
    tree->RunMenuCommand(tree->Root("Map"), 10403);  // Display All Maps
    EXPECT_FALSE(map->isHidden());
    EXPECT_EQ(tree->ImageOf(tree->ItemOf(map)), 2);
    tree->RunMenuCommand(tree->Root("Grid"), 10452);  // Hide All Grids
    EXPECT_TRUE(grid->isHidden());
    // Maps and grids share a document kind, so hiding all grids must go by category and leave the
    // map visible.
    EXPECT_FALSE(map->isHidden());
    tree->RunMenuCommand(tree->ItemOf(map), 10409);  // Close
    // Runs pending deferred deletes, which no event loop does here, so that the closed window is
    // gone before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->Root("Map")->childCount(), 0);
    EXPECT_EQ(tree->Root("Grid")->childCount(), 1);
}

TEST_F(WorkspaceFrameTest, SaveKeepsDocumentsListedWithoutAWindow)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    zr::CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    const QString dir = sandbox.Path() + QLatin1Char('/');
    // Neither document gets a window in this test, so the tree's list is their one way into the
    // saved file.
    const std::vector<ZrFileParam> read = {
        {zr::kProjectDatabase, dir + QStringLiteral("a.zdb|10,20,30,40,50,60"), 0},
        {zr::kProjectScene3D, dir + QStringLiteral("t.zr3d"), 0},
    };
    tree->Fill(read);
    // A map with a window is added so that the save has to combine open documents with listed
    // ones.
    Add(ZrDocKind::Map, dir + QStringLiteral("m.map"));
    const QString project = dir + QStringLiteral("p.zr");
    ASSERT_TRUE(frame->WriteProjectFile(project));

    zr::ZrProjectReadResult result;
    QString error;
    zr::ZrProjectProbe probe;
    // The test creates none of these documents on disk, so the probe reports each path as present.
    probe.fileExists = [](const QString&) { return true; };
    probe.hasLeftoverCopy = [](const QString&) { return false; };
    ASSERT_TRUE(zr::ZrProjectFile::Load(project, dir, probe, result, error)) << error.toStdString();
    QStringList values;
    for (const ZrFileParam& e : result.entries)
        values << e.value;
    // The value is compared whole, so the layout "10,20,30,40,50,60" must survive the write and
    // the read as well as the path.
    EXPECT_TRUE(values.contains(read[0].value)) << values.join(' ').toStdString();
    EXPECT_TRUE(values.contains(read[1].value));
    EXPECT_TRUE(values.contains(dir + QStringLiteral("m.map")));
}

} // namespace
