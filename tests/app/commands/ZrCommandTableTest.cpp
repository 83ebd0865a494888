// The command table as data: the frame's entries and their counts, the menu
// trees, the accelerators and who answers each command.
#include "app/commands/ZrCommandTable.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace zr;

namespace cmdtable_test {

// Menu nodes as paths: "Top/Popup/…" -> the ids and texts of its items.
struct MenuItemAt {
    // Popup titles joined by '/', as raw menu text with '&' kept. A title that itself holds a '/'
    // can't be told from two levels.
    QString path;
    int id;
    QString text;
};

// Walks the flat node list with the open popups as a stack: Popup pushes a title, End pops it, and
// an Item is recorded under whatever is open at that moment. Popup "Database", Popup "Import",
// Item 32886 gives the path "Database/Import".
std::vector<MenuItemAt> Flatten(int menuId)
{
    std::vector<MenuItemAt> out;
    QStringList path;
    for (const ZrMenuNode& n : ZrCommandTable::Menu(menuId)) {
        switch (n.kind) {
        case ZrMenuNodeKind::Popup: path.append(QString::fromUtf8(n.text)); break;
        // Needs an open popup, so the list must be balanced; EveryMenuItemNamesAKnownCommand
        // checks that separately.
        case ZrMenuNodeKind::End: path.removeLast(); break;
        case ZrMenuNodeKind::Item: out.push_back({path.join(u'/'), n.id, QString::fromUtf8(n.text)}); break;
        }
    }
    return out;
}

QStringList TopLevel(int menuId)
{
    QStringList titles;
    int depth = 0;
    for (const ZrMenuNode& n : ZrCommandTable::Menu(menuId)) {
        // The increment runs for each Popup, because the kind is tested first, but the title is
        // kept only when the depth before it was 0. For Popup A, Popup B, End, End, Popup C the
        // depths seen are 0, 1 and 0, which gives A and C.
        if (n.kind == ZrMenuNodeKind::Popup && depth++ == 0)
            titles.append(QString::fromUtf8(n.text));
        else if (n.kind == ZrMenuNodeKind::End)
            --depth;
    }
    return titles;
}


TEST(ZrCommandTable, FrameTableHasItsEntriesInTheirKinds)
{
    const auto entries = ZrCommandTable::FrameEntries();
    // Stops here on a mismatch, since the next lines index the first two entries. The total is the
    // sum of the kinds counted below: 10 messages, 371 single commands, 3 help commands, 1 range
    // and 6 update entries.
    ASSERT_EQ(entries.size(), 391u);
    EXPECT_STREQ(entries[0].message, "WM_CREATE");
    EXPECT_STREQ(entries[1].message, "WM_CLOSE");

    int messages = 0, singles = 0, help = 0, ranges = 0;
    // Sets hide repeats, but the fixed total of 391 leaves room for just six update entries, so a
    // repeated one would show there.
    std::set<std::pair<int, int>> updates;
    std::set<QString> messageNames;
    for (const ZrFrameEntry& e : entries) {
        switch (e.kind) {
        case ZrFrameEntryKind::Message:
            ++messages;
            messageNames.insert(QString::fromLatin1(e.message));
            // Window messages carry no command id, and 0 stands in that field.
            EXPECT_EQ(e.firstId, 0);
            break;
        case ZrFrameEntryKind::Command:
            // A single command is stored as a range of one id, which lets the other tests loop
            // from firstId to lastId without treating it apart.
            EXPECT_EQ(e.firstId, e.lastId);
            // Help commands have the same entry kind as other single commands and differ only in
            // their area, so they are counted apart here.
            if (e.area == ZrCommandArea::FrameworkHelp) ++help; else ++singles;
            break;
        case ZrFrameEntryKind::CommandRange:
            ++ranges;
            // The table has one range, 33095 to 33105, both ends included, which makes 11 ids.
            EXPECT_EQ(e.firstId, 33095);
            EXPECT_EQ(e.lastId, 33105);
            break;
        case ZrFrameEntryKind::UpdateHandler:
            updates.insert({e.firstId, e.lastId});
            break;
        }
        // Compares the characters, so an entry with an empty handler name fails whatever its kind
        // is.
        EXPECT_STRNE(e.handler, "") << e.message << " " << e.firstId;
    }
    EXPECT_EQ(messages, 10);   // WM_CREATE, WM_CLOSE and 8 further window messages
    EXPECT_EQ(singles, 371);
    EXPECT_EQ(help, 3);
    EXPECT_EQ(ranges, 1);
    // One entry covers the whole range and the other five cover one id each, so pairs of first and
    // last id are compared and not single ids.
    const std::set<std::pair<int, int>> expectedUpdates{
        {33095, 33105}, {33106, 33106}, {33143, 33143}, {33276, 33276}, {33277, 33277}, {33278, 33278}};
    EXPECT_EQ(updates, expectedUpdates);
    const std::set<QString> expectedMessages{
        "WM_CREATE", "WM_CLOSE", "WM_TIMER", "WM_DROPFILES", "WM_SETCURSOR", "WM_HELP",
        "WM_USER+201", "WM_USER+202", "WM_USER+203", "WM_USER+204"};
    EXPECT_EQ(messageNames, expectedMessages);
}

TEST(ZrCommandTable, NoTwoFrameEntriesMatchTheSameCommand)
{
    // Commands and update handlers are counted in separate maps, because an id may rightly have
    // one of each: 33095 is in the command range and also in an update range.
    std::map<int, int> commandHits;  // id -> entries running it
    std::map<int, int> updateHits;   // id -> update entries
    for (const ZrFrameEntry& e : ZrCommandTable::FrameEntries()) {
        if (e.kind == ZrFrameEntryKind::Command || e.kind == ZrFrameEntryKind::CommandRange)
            for (int id = e.firstId; id <= e.lastId; ++id) ++commandHits[id];
        if (e.kind == ZrFrameEntryKind::UpdateHandler)
            for (int id = e.firstId; id <= e.lastId; ++id) ++updateHits[id];
    }
    // An id enters the map only when it is hit, so 1 is the lowest count possible and a failure
    // here means an overlap, for example a single command inside the range.
    for (const auto& [id, hits] : commandHits) EXPECT_EQ(hits, 1) << id;
    for (const auto& [id, hits] : updateHits) EXPECT_EQ(hits, 1) << id;
    // 57669..57671 help, the 371 single ids and 11 ids of the range.
    EXPECT_EQ(commandHits.size(), 3u + 371u + 11u);
}

TEST(ZrCommandTable, CommandListAgreesWithTheFrameTable)
{
    const auto all = ZrCommandTable::Commands();
    // A strict less-than between neighbours proves the order and the uniqueness at once. The loop
    // starts at 1 because each step looks back at i - 1.
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].id, all[i].id) << "ids ascending and unique";

    std::set<int> tableIds, updateIds;
    for (const ZrFrameEntry& e : ZrCommandTable::FrameEntries()) {
        if (e.kind == ZrFrameEntryKind::Command || e.kind == ZrFrameEntryKind::CommandRange)
            for (int id = e.firstId; id <= e.lastId; ++id) {
                tableIds.insert(id);
                const ZrCommandInfo* info = ZrCommandTable::Find(id);
                // Must stop the test on null, as the next lines read through the pointer.
                ASSERT_NE(info, nullptr) << id;
                EXPECT_EQ(info->area, e.area) << id;
                // Compares the names as text; the two tables need not share one string.
                EXPECT_STREQ(info->handler, e.handler) << id;
            }
        if (e.kind == ZrFrameEntryKind::UpdateHandler)
            for (int id = e.firstId; id <= e.lastId; ++id) updateIds.insert(id);
    }
    for (const ZrCommandInfo& c : all) {
        // Comparing two booleans checks both directions: a command flagged without an entry fails,
        // and so does an entry whose command lacks the flag.
        EXPECT_EQ(c.inFrameTable, tableIds.count(c.id) == 1) << c.id;
        // The area alone must also tell whether the command is in the frame table, so a command
        // whose area changes must have its flag changed with it.
        EXPECT_EQ(c.inFrameTable, ZrIsFrameTableArea(c.area)) << c.id;
        EXPECT_EQ(c.hasUpdateHandler, updateIds.count(c.id) == 1) << c.id;
    }
    // An unknown id and the 0 that message entries carry both give null and not a default record.
    EXPECT_EQ(ZrCommandTable::Find(12345), nullptr);
    EXPECT_EQ(ZrCommandTable::Find(0), nullptr);
}

TEST(ZrCommandTable, EveryMenuItemNamesAKnownCommand)
{
    for (int menuId : {150, 152}) {
        int depth = 0;
        for (const ZrMenuNode& n : ZrCommandTable::Menu(menuId)) {
            if (n.kind == ZrMenuNodeKind::Popup) ++depth;
            if (n.kind == ZrMenuNodeKind::End) {
                // Checks the depth before lowering it, so an End without an open popup stops the
                // test at once. A count at the end alone would miss an End that comes before its
                // Popup.
                ASSERT_GT(depth--, 0);
            }
            if (n.kind == ZrMenuNodeKind::Item) {
                // Items stand inside a popup; none lies directly on the menu bar.
                EXPECT_GT(depth, 0) << n.id;
                const ZrCommandInfo* info = ZrCommandTable::Find(n.id);
                ASSERT_NE(info, nullptr) << menuId << " " << n.id;
                // The menus field is a bit mask, so a command offered by both menus has both bits
                // set and passes in either round.
                EXPECT_NE(info->menus & (menuId == 150 ? kZrInMenu150 : kZrInMenu152), 0) << n.id;
            }
        }
        // Each opened popup has been closed again, which Flatten and TopLevel rely on.
        EXPECT_EQ(depth, 0) << menuId;
    }
    // An id without a menu gives an empty list.
    EXPECT_TRUE(ZrCommandTable::Menu(151).empty());
    // Menus of an id come only from the trees.
    std::set<int> in150, in152;
    for (const auto& i : Flatten(150)) in150.insert(i.id);
    for (const auto& i : Flatten(152)) in152.insert(i.id);
    for (const ZrCommandInfo& c : ZrCommandTable::Commands()) {
        // Holds in both directions: the bit is set exactly when the tree contains the id, so a bit
        // left behind after an item is removed from a menu fails here.
        EXPECT_EQ((c.menus & kZrInMenu150) != 0, in150.count(c.id) == 1) << c.id;
        EXPECT_EQ((c.menus & kZrInMenu152) != 0, in152.count(c.id) == 1) << c.id;
    }
}

TEST(ZrCommandTable, TopLevelMenusInOrder)
{
    // The titles are compared as raw text, so "&Project" keeps its access-key mark.
    EXPECT_EQ(TopLevel(150), (QStringList{"&Project", "Help"}));
    const QStringList expected{
        "File", "View", "Database", "Coordinate System", "Database Tools", "1D Filter",
        "Magnetic Correction", "Gravity Correction", "Marine Correction", "Aeromagnetic Correction",
        "Artifact Detection", "Gridding", "Map", "Map Tools", "Section  Map", "Integrated Map",
        "EM Data Collation Tools", "MT", "3D Map", "Euler", "GRAV-MAG Forward and Inversion",
        "Implicit Geological Modeling", "Window", "Help", "Conventional Electrical", "TEM"};
    EXPECT_EQ(TopLevel(152), expected);
}

TEST(ZrCommandTable, MenuItemsStandWhereTheMenusPutThem)
{
    // Items keep the order of the tree, and the exact path match leaves out items of nested
    // popups. The comparison therefore fixes the order of the Project menu as well as its
    // contents.
    const auto m150 = Flatten(150);
    std::vector<int> project150;
    for (const auto& i : m150) {
        if (i.path == "&Project")
            project150.push_back(i.id);
    }
    EXPECT_EQ(project150, (std::vector<int>{32869, 32871, 57616, 33082, 57602, 57665}));

    // The text belongs to the menu position and not to the command: 33254 reads "Save Integrated
    // Map" in one menu and "Save Section Map" in another, and 33212 stands in two submenus. Spaces
    // count too, as in "Section  Map" with two and "Wiring " with one at its end.
    struct Case { int menu; const char* path; int id; const char* text; };
    const Case cases[] = {
        {150, "Help", 57667, "&Help Description"},
        {152, "Help", 57667, "Zoral User Guide(PDF)"},
        {152, "File", 57609, "Print && Preview"},
        {152, "View/Toolbar and Dock Window(&T)", 32806, "Control"},
        {152, "View/App Appearance(&A)", 33100, "Visual Studio 200&8"},
        {152, "View/App Appearance(&A)/Office 2007(&7)", 33102, "Black(&L)"},
        {152, "Database/Import", 32886, "XYZ"},
        {152, "Database/&Collate Database", 33079, "Organize Current Database"},
        {152, "Database Tools/Data Selection", 32947, "Apply Polygon File to Mask  Coordinate Column"},
        {152, "Marine Correction/Gravity Correction", 33212, "Lag Correction"},
        {152, "Marine Correction/Magnetic Correction", 33212, "Lag Correction"},
        {152, "Aeromagnetic Correction", 33584, "Wiring "},
        {152, "Map Tools/Vector Map Export", 33054, "Export to MapGIS Ascii"},
        {152, "Section  Map", 33262, "New Section Map"},
        {152, "Integrated Map", 33254, "Save Integrated Map"},
        {152, "Section  Map", 33254, "Save Section Map"},
        {152, "Euler", 33009, "New Map"},
        {152, "Euler/Drawing Symbols", 33026, "Color Grading Scale Symbol Map"},
        {152, "3D Map/3D Voxel", 33686, "Save as Database"},
        {152, "Window", 57652, "Vertical"},
        {152, "TEM", 33344, "2D Electrical Source Survey (Plate)"},
    };
    for (const Case& c : cases) {
        const auto items = Flatten(c.menu);
        // Path, id and text have to match in the same item. The position among its neighbours is
        // not checked here.
        const bool found = std::any_of(items.begin(), items.end(), [&](const MenuItemAt& i) {
            return i.path == QString::fromUtf8(c.path) && i.id == c.id && i.text == QString::fromUtf8(c.text);
        });
        EXPECT_TRUE(found) << c.menu << " " << c.path << " " << c.id << " " << c.text;
    }
}

TEST(ZrCommandTable, AreasOfCommands)
{
    // The subsystem is not stored with the command but derived from its area by ZrSubsystemOf.
    // ActiveView and NoHandler give 0, while EmptyHandler gives 1: a handler that does nothing
    // still has an owner.
    struct Case { int id; ZrCommandArea area; int subsystem; };
    const Case cases[] = {
        {32869, ZrCommandArea::Project, 1},
        {33434, ZrCommandArea::Frame, 1},
        {33105, ZrCommandArea::Frame, 1},          // in the look range, offered by no menu
        {33262, ZrCommandArea::NewMaps, 1},
        {33252, ZrCommandArea::NewMaps, 1},
        {32962, ZrCommandArea::DatabaseTools, 1},
        {33148, ZrCommandArea::DatabaseTools, 1},  // Import > Excel and Import > Access: the text wizard
        {33420, ZrCommandArea::DatabaseTools, 1},
        {33325, ZrCommandArea::DatabaseTools, 1},  // no menu entry
        {33663, ZrCommandArea::Scene3D, 1},        // no menu entry
        {33137, ZrCommandArea::Processing, 22},    // menu removed when a project opens
        {33564, ZrCommandArea::Processing, 22},
        {32886, ZrCommandArea::EmptyHandler, 1},
        {33629, ZrCommandArea::EmptyHandler, 1},
        {57670, ZrCommandArea::FrameworkHelp, 1},
        {57665, ZrCommandArea::Framework, 1},
        {57664, ZrCommandArea::Application, 1},
        {57616, ZrCommandArea::Application, 1},
        {33082, ZrCommandArea::Application, 1},
        {2322, ZrCommandArea::MapView, 7},
        {33254, ZrCommandArea::SectionView, 8},
        {33061, ZrCommandArea::Scene3DView, 10},
        {33551, ZrCommandArea::GeoModelView, 13},
        {32889, ZrCommandArea::DatabaseWindow, 2},
        {32885, ZrCommandArea::Spreadsheet, 2},
        {33129, ZrCommandArea::ProfilePane, 2},
        {57634, ZrCommandArea::ActiveView, 0},
        {33117, ZrCommandArea::NoHandler, 0},
    };
    for (const Case& c : cases) {
        const ZrCommandInfo* info = ZrCommandTable::Find(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->area, c.area) << c.id;
        EXPECT_EQ(ZrSubsystemOf(info->area), c.subsystem) << c.id;
    }
}

TEST(ZrCommandTable, EntriesWithoutHandlerAreNotInTheFrameTable)
{
    // The entries every menu shows disabled: add/delete module, exports,
    // "&Title", the no-project "&Close".
    for (int id : {33117, 33119, 32957, 32961, 32960, 33142, 33294, 33406,
                   32867, 33006, 33007, 33008, 33054, 33156, 33545, 33409, 33221, 33062, 57602}) {
        const ZrCommandInfo* info = ZrCommandTable::Find(id);
        ASSERT_NE(info, nullptr) << id;
        // NoHandler differs from EmptyHandler: these commands have no entry in the frame table at
        // all, so inFrameTable must be false as well.
        EXPECT_EQ(info->area, ZrCommandArea::NoHandler) << id;
        EXPECT_FALSE(info->inFrameTable) << id;
    }
}

TEST(ZrCommandTable, Accelerators)
{
    // A command may have several keys, so a plain map would drop some. Equal ids keep the order in
    // which they were added, and the comparison below sees that order: Ctrl+C has to come before
    // Ctrl+Ins for 57634.
    std::multimap<int, QString> byId;
    for (const ZrAccelerator& a : ZrCommandTable::Accelerators()) {
        // The portable format reads the same key names under each interface language, unlike the
        // native one.
        const QKeySequence seq(QString::fromLatin1(a.keys), QKeySequence::PortableText);
        // One chord per entry; a text such as "Ctrl+K, Ctrl+C" would count as 2.
        EXPECT_EQ(seq.count(), 1) << a.keys;
        EXPECT_FALSE(seq.isEmpty()) << a.keys;
        EXPECT_NE(ZrCommandTable::Find(a.id), nullptr) << a.id;
        // Stores the text that Qt writes back and not the table's own spelling, so the expected
        // list uses Qt's names.
        byId.emplace(a.id, seq.toString(QKeySequence::PortableText));
    }
    const std::multimap<int, QString> expected{
        {57669, "Shift+F1"}, {57634, "Ctrl+C"}, {57634, "Ctrl+Ins"}, {57635, "Shift+Del"},
        {57635, "Ctrl+X"}, {57637, "Ctrl+V"}, {57637, "Shift+Ins"}, {57643, "Alt+Backspace"},
        {57643, "Ctrl+Z"}, {57600, "Ctrl+N"}, {57670, "F1"}, {57680, "F6"}, {57681, "Shift+F6"}};
    EXPECT_EQ(byId, expected);
}

} // namespace cmdtable_test
