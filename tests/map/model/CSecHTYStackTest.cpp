/*
 * Checks the undo history at two levels. The first tests drive the bare stack with probe records
 * that only write to a journal, which shows the order of calls, the position and the lifetime of
 * records. The others work on a small page: a change is made and recorded, then undone and redone,
 * and the whole page is written out as text and compared before and after. Many records expect the
 * change to be on the page already and take the old value or the offset, while RecordEditGroup,
 * RecordDeleteView and ClearView alter the page themselves. Who owns a layer while it is out of
 * the page is checked by object identity and by counting destructions.
 */
#include "map/model/CSecHTYStack.h"

#include "UndoTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zr::model {
namespace sec_history_test {

using namespace undo_test;

// ---- the stack alone, with records that only report what happens ----

struct Journal {
    // Holds "u" or "r" plus the record's id for each call, so undoing record 3 adds "u3".
    std::vector<std::string> calls;
    // Goes up and down with the probes' constructors and destructors. The journal has to be
    // declared before the stack, since records still write to it while the stack is being
    // destroyed.
    int alive = 0;
};

class ProbeRecord final : public CSecHTYObject {
public:
    // The type passed to the base is only a filler for these tests: Undo and Redo ignore the page
    // pointer, which lets the stack run without an owner.
    ProbeRecord(int id, Journal& journal)
        : CSecHTYObject(kSecHtyMoveGroup), m_id(id), m_journal(journal)
    {
        ++m_journal.alive;
    }
    ~ProbeRecord() override { --m_journal.alive; }
    void Undo(ZrSecBasemap*) override { m_journal.calls.push_back("u" + std::to_string(m_id)); }
    void Redo(ZrSecBasemap*) override { m_journal.calls.push_back("r" + std::to_string(m_id)); }
    int Id() const { return m_id; }

private:
    int m_id;
    Journal& m_journal;
};

int IdAt(const CSecHTYStack& stack, int index)
{
    // A null record or one of another class gives -1, which no probe here uses as its id.
    const auto* probe = dynamic_cast<const ProbeRecord*>(stack.GetRecord(index));
    return probe ? probe->Id() : -1;
}

TEST(SecHistoryStack, StepsWithinItsRecordsAndNeverPastTheEnds)
{
    Journal journal;
    CSecHTYStack stack;
    // On an empty stack both steps must be harmless and leave the position at 0.
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(stack.GetPosition(), 0);
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_TRUE(journal.calls.empty());

    // A null record is dropped and does not take up a place in the count.
    stack.Push(nullptr);
    EXPECT_EQ(stack.GetCount(), 0);
    for (int i = 1; i <= 3; ++i)
        stack.Push(std::make_unique<ProbeRecord>(i, journal));
    stack.Undo();
    stack.Undo();
    stack.Redo();
    stack.Undo();
    stack.Undo();
    // Record 1 was undone by the call before, so this one and the next add nothing to the journal.
    // The four redos below likewise give only r1, r2 and r3.
    stack.Undo();
    stack.Undo(); // nothing left
    EXPECT_EQ(stack.GetPosition(), 0);
    EXPECT_TRUE(stack.CanRedo());
    for (int i = 0; i < 4; ++i)
        stack.Redo();
    EXPECT_EQ(stack.GetPosition(), 3);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"u3", "u2", "r2", "u2", "u1", "r1", "r2", "r3"}));

    // A push after two undos drops the redo tail.
    stack.Undo();
    // The position is now 1 with three records held. The push destroys records 2 and 3 and appends
    // 4, so two probes stay alive and index 1 holds id 4.
    stack.Undo();
    stack.Push(std::make_unique<ProbeRecord>(4, journal));
    EXPECT_EQ(journal.alive, 2);
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(stack.GetPosition(), 2);
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(IdAt(stack, 1), 4);

    stack.Clear();
    EXPECT_EQ(journal.alive, 0);
    EXPECT_FALSE(stack.CanUndo());
    // A cleared stack has to be usable again, with the position counted from 0.
    stack.Push(std::make_unique<ProbeRecord>(5, journal));
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.GetPosition(), 1);
}

TEST(SecHistoryStack, KeepsTheNewestHundredRecords)
{
    Journal journal;
    {
        CSecHTYStack stack;
        // One push more than the limit: record 1 falls off the front, so index 0 holds id 2 and
        // index 99 holds id 101.
        for (int i = 1; i <= 101; ++i)
            stack.Push(std::make_unique<ProbeRecord>(i, journal));
        EXPECT_EQ(stack.GetCount(), 100);
        EXPECT_EQ(stack.GetPosition(), 100);
        EXPECT_EQ(journal.alive, 100);
        EXPECT_EQ(IdAt(stack, 0), 2);
        EXPECT_EQ(IdAt(stack, 99), 101);
        // Moves the position to 99, so that the truncation below also has to pull it back.
        stack.Undo();
        EXPECT_EQ(journal.calls, std::vector<std::string>{"u101"});
        // Truncating from past the end leaves everything.
        stack.TruncateFrom(100);
        EXPECT_EQ(stack.GetCount(), 100);
        // Drops the records at index 98 and 99. The position of 99 would then lie past the end, so
        // it must become 98 as well.
        stack.TruncateFrom(98);
        EXPECT_EQ(stack.GetCount(), 98);
        EXPECT_EQ(stack.GetPosition(), 98);
    }
    // The inner scope has ended, so the stack's destructor must have freed the remaining 98
    // records.
    EXPECT_EQ(journal.alive, 0);
}

// ---- records on a page ----

// A group whose destruction is counted.
class CountedGroup final : public CBaseGroup {
public:
    explicit CountedGroup(int& deaths) : m_deaths(deaths) {}
    ~CountedGroup() override { ++m_deaths; }

private:
    int& m_deaths;
};

// The first line where two states differ, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    const QStringList la = QString::fromStdString(a).split(QLatin1Char('\n'));
    const QStringList lb = QString::fromStdString(b).split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i) {
        // The shorter text is padded with a marker, so an extra line at the end counts as a
        // difference too.
        const QString x = i < la.size() ? la[i] : QStringLiteral("<none>");
        const QString y = i < lb.size() ? lb[i] : QStringLiteral("<none>");
        if (x != y)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i).arg(x.left(300), y.left(300)).toStdString();
    }
    return "same";
}

// The message is built only when the check fails, and the arguments are then evaluated a second
// time, so they must have no side effects.
#define EXPECT_SAME_STATE(a, b) EXPECT_TRUE((a) == (b)) << FirstDifference((a), (b))

ParentName View(int id, int parent, int kind, const QString& name, const D2DBox& rect)
{
    ParentName v;
    v.strName = name;
    v.nId = id;
    v.nParentId = parent;
    v.nKind = kind;
    // The order follows the id, so views made by this helper sort in the sequence of their ids.
    v.nOrder = id;
    v.rcView = rect;
    return v;
}

QString Num(double v)
{
    // Seventeen significant digits are enough to tell two different doubles apart, so equal texts
    // mean equal values and the comparison has no tolerance.
    return QString::number(v, 'g', 17);
}

QString BoxText(const D2DBox& b)
{
    return QStringLiteral("(%1 %2 %3 %4)").arg(Num(b.xmin), Num(b.xmax), Num(b.ymin), Num(b.ymax));
}

void TreeText(const ZrLayerTree& tree, ZrTreeItem item, int depth, QStringList& out)
{
    // Walks siblings in the loop and children by recursion, indenting one space per level, so that
    // both the order and the nesting of items show in the text. A null item ends the walk, so an
    // empty tree adds no lines.
    for (; item; item = tree.GetNextSiblingItem(item)) {
        out << QString(depth, QLatin1Char(' ')) + tree.GetItemText(item);
        TreeText(tree, tree.GetChildItem(item), depth + 1, out);
    }
}

// A page with a main view (1) holding a section group (2) of two sections
// (3: layers A and B; 4: layer C), a layer tree, and the history under test.
// Members are public: the table's changes act on them.
class SecHistoryPage : public ::testing::Test {
public:
    void SetUp() override
    {
        page.SetLayerTree(&tree);
        page.AddViews({View(1, -1, kViewKindMain, "Main", D2DBox(0, 64, 0, 64)),
                       View(2, 1, kViewKindSectionSet, "Sections", D2DBox(0, 32, 0, 32)),
                       View(3, 2, kViewKindSection, "S1", D2DBox(0, 16, 0, 16)),
                       View(4, 2, kViewKindSection, "S2", D2DBox(16, 32, 0, 16))});
        Add("A", 3);
        Add("B", 3);
        Add("C", 4);
        // Done before a test takes its first State(), so that the baseline holds the arranged
        // rectangles, whatever they were when passed in above.
        ASSERT_TRUE(page.ArrangeChildViews(2));
        // Without an owner the stack refuses the calls that alter the page themselves, as the test
        // with the unowned stack shows.
        history.SetOwner(&page);
    }

    CBaseGroup* Add(const QString& name, int viewId, std::unique_ptr<CBaseGroup> group = nullptr)
    {
        // Without a group of its own the caller gets a filled one. Ownership goes to the page, and
        // the pointer returned is the way to reach the layer afterwards.
        if (!group)
            group = MakeFilledGroup(name);
        group->SetCoordKind(kCoordPageUnits);
        const ParentName* view = page.GetViewById(viewId);
        return page.AddGroup(name, std::move(group), view ? view->strName : QString(), viewId, false);
    }

    CBaseGroup* Layer(const QString& name, int viewId) { return page.FindGroupInView(name, viewId); }

    // Everything an undo or redo may touch: the view records, every layer's
    // key, view and archive bytes (draw order included), and the tree.
    std::string State()
    {
        QStringList out;
        for (const ParentName& v : page.Views()) {
            out << QStringLiteral("view %1 %2 parent %3 kind %4 %5 frame %6 order %7 visible %8")
                       .arg(v.nId)
                       .arg(v.strName)
                       .arg(v.nParentId)
                       .arg(v.nKind)
                       .arg(BoxText(v.rcView), BoxText(v.InnerFrame()))
                       .arg(v.nOrder)
                       .arg(v.bVisible);
        }
        for (const auto& [key, group] : page.Groups()) {
            // Hex keeps the archive bytes on one line, so a layer stays a single line when
            // FirstDifference splits the text.
            out << QStringLiteral("layer %1 %2 %3 %4 %5")
                       .arg(key, group->GetName(), group->GetViewName())
                       .arg(group->GetViewId())
                       .arg(QString::fromLatin1(ArchiveOf(*group).toHex()));
        }
        TreeText(tree, tree.GetRootItem(), 0, out);
        return out.join(QLatin1Char('\n')).toStdString();
    }

    // The order of these members matters: they are destroyed from the bottom up, so the history
    // goes before the page it points to, and the page before its tree.
    ZrMemoryLayerTree tree;
    ZrSecBasemap page;
    CSecHTYStack history;
};

struct RecordCase {
    const char* name;
    // The record type the change is expected to leave behind; the test compares it with the record
    // at index 0.
    int type;
    // Makes the change on the page and records it.
    std::function<void(SecHistoryPage&)> change;
};

// Found by the test framework through its name, so that a failure prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecHistoryEveryRecord : public SecHistoryPage, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SecHistoryEveryRecord, UndoRedoUndoRedoReturnsTheSamePages)
{
    const RecordCase& c = GetParam();
    const std::string before = State();
    c.change(*this);
    // An ASSERT that fails inside the change only leaves the lambda, so this count also stops the
    // test when no record was made. A change that records twice is caught here as well.
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetRecord(0)->type, c.type);
    const std::string after = State();
    // If the change had no visible effect, the comparisons below would pass without proving
    // anything.
    ASSERT_FALSE(before == after) << "the change changed nothing";
    // The second round checks that a record can still be replayed after it has handed layers or
    // values back and forth once.
    for (int round = 0; round < 2; ++round) {
        history.Undo();
        EXPECT_SAME_STATE(State(), before) << "undo, round " << round;
        history.Redo();
        EXPECT_SAME_STATE(State(), after) << "redo, round " << round;
    }
}

// One case per kind of change, each leaving exactly one record. The values are chosen so that
// going back loses nothing to rounding, such as whole numbers, halves and factors that are powers
// of two, because State() compares exactly.
std::vector<RecordCase> EveryRecordType()
{
    using P = SecHistoryPage;
    return {
        {"AddFeature", kSecHtyAddFeature,
         [](P& t) {
             CBaseGroup* a = t.Layer("A", 3);
             // The curve goes in first, since a feature that is not in the layer is not recorded.
             a->InsertCurve(MakeCurve({{1, 1}, {3, 2}}, 0x55), 1);
             t.history.RecordAddFeature(a->GetCurve(1), a);
         }},
        {"DeleteFeature", kSecHtyDeleteFeature,
         [](P& t) {
             CBaseGroup* a = t.Layer("A", 3);
             FEATURE* polygon = a->GetPolygon(0);
             // Recorded while the polygon is still in the layer; once it is deleted there would be
             // nothing left to record and the pointer could not be used.
             t.history.RecordDeleteFeature(polygon, a);
             a->DeleteFeature(polygon);
         }},
        {"ModifyFeature", kSecHtyModifyFeature,
         [](P& t) {
             CBaseGroup* a = t.Layer("A", 3);
             D2PointFeature* point = a->GetPoint(1);
             // The old state is cloned before the edit. The clone dies at the end of this lambda,
             // so the record has to take what it needs during the call.
             std::unique_ptr<FEATURE> previous = point->Clone();
             point->SetPoint(6, 7);
             point->symbolCode = 9;
             t.history.RecordModifyFeature(point, previous.get(), a);
         }},
        {"RenameGroup", kSecHtyRenameGroup,
         [](P& t) {
             CBaseGroup* b = t.Layer("B", 3);
             ASSERT_TRUE(t.page.RenameGroup(b, "B2"));
             t.history.RecordRenameGroup(b, "B");
         }},
        {"AddGroup", kSecHtyAddGroup,
         [](P& t) { t.history.RecordAddGroup(t.Add("D", 3)); }},
        {"MoveGroup", kSecHtyMoveGroup,
         [](P& t) {
             CBaseGroup* b = t.Layer("B", 3);
             b->Offset(2, -3, true);
             t.history.RecordMoveGroup(b, 2, -3);
         }},
        {"ResizeGroup", kSecHtyResizeGroup,
         [](P& t) {
             CBaseGroup* b = t.Layer("B", 3);
             // Copied by value, because the call returns a pointer and the fit below changes the
             // extent. The width grows by 2 and the height by 4, which tells the two axes apart.
             const D2DBox old = *b->GetMapExtent();
             b->FitToRect(D2DBox(old.xmin, old.xmin + 2 * (old.xmax - old.xmin), old.ymin,
                                 old.ymin + 4 * (old.ymax - old.ymin)));
             t.history.RecordResizeGroup(b, old);
         }},
        {"DeleteGroup", kSecHtyDeleteGroup,
         [](P& t) { t.history.RecordDeleteGroup(t.page.DetachGroup(t.Layer("B", 3))); }},
        {"EditGroup", kSecHtyEditGroup,
         [](P& t) {
             // The call puts a clone in the page, and the edits go to that clone. They come after
             // the record was made, yet redo has to bring them back too.
             CBaseGroup* clone = t.history.RecordEditGroup(t.Layer("A", 3));
             ASSERT_NE(clone, nullptr);
             clone->AddAnnote(MakeAnnote(9, 9, "edited"));
             clone->visible = false;
         }},
        {"RenameView", kSecHtyRenameView,
         [](P& t) {
             ASSERT_TRUE(t.page.RenameView("S1", 3, "Line 7"));
             t.history.RecordRenameView(3, "S1");
         }},
        {"CreateViews", kSecHtyCreateViews,
         [](P& t) {
             const ParentName plan = View(5, 1, kViewKindPlan, "Plan", D2DBox(32, 64, 0, 32));
             t.page.AddViews({plan});
             CBaseGroup* e = t.Add("E", 5);
             // The record gets a copy of the view but only a pointer to the layer, which still
             // belongs to the page at this point.
             t.history.RecordCreateViews({plan}, {e});
         }},
        {"MoveView", kSecHtyMoveView,
         [](P& t) {
             t.page.OffsetView(2, 4, 8);
             t.history.RecordMoveView(2, 4, 8);
         }},
        {"ResizeView", kSecHtyResizeView,
         [](P& t) {
             const D2DBox old = t.page.GetViewById(3)->rcView;
             t.page.SetViewRect(3, D2DBox(0, 32, 0, 64));
             t.history.RecordResizeView(3, old);
         }},
        {"ViewFrame", kSecHtyViewFrame,
         [](P& t) {
             ParentName* s1 = t.page.GetViewById(3);
             const D2DBox old = s1->InnerFrame();
             // Halves both sides of the inner rectangle (exact in binary).
             const D2DBox r = s1->rcView;
             // The inner frame is four margins, not coordinates. For a rectangle 16 wide, mx is 4
             // and 16 - 4 - 4 = 8 remains, half the width. The contents are then rescaled from the
             // full rectangle to that inner one.
             const double mx = (r.xmax - r.xmin) / 4;
             const double my = (r.ymax - r.ymin) / 4;
             s1->SetInnerFrame(D2DBox(mx, mx, my, my));
             t.page.RescaleView(3, r, D2DBox(r.xmin + mx, r.xmax - mx, r.ymin + my, r.ymax - my));
             t.history.RecordViewFrame(3, old);
         }},
        {"DeleteViews", kSecHtyDeleteViews,
         [](P& t) {
             // The view is copied and its layer detached before DeleteView, as neither can be
             // fetched from the page afterwards.
             std::vector<ParentName> views{*t.page.GetViewById(4)};
             std::vector<std::unique_ptr<CBaseGroup>> layers;
             layers.push_back(t.page.DetachGroup(t.Layer("C", 4)));
             t.history.RecordDeleteViews(views, std::move(layers));
             t.page.DeleteView(4);
         }},
        {"ReplaceView", kSecHtyReplaceView,
         [](P& t) {
             ASSERT_TRUE(t.history.RecordDeleteView(2));
             // The rebuild works on the clones the page now holds.
             t.Layer("A", 3)->AddPoint(MakePoint(5, 5));
             t.Layer("C", 4)->visible = false;
             t.page.SetViewRect(4, D2DBox(0, 32, 16, 48));
         }},
        {"ReplaceViewDeletedAfterwards", kSecHtyReplaceView,
         [](P& t) {
             // The same record type with the view gone at the end: undo has to bring the view
             // itself back, and redo has to remove it again.
             ASSERT_TRUE(t.history.RecordDeleteView(4));
             t.page.DeleteView(4);
         }},
        {"ClearView", kSecHtyClearView,
         [](P& t) {
             ASSERT_TRUE(t.history.ClearView(3));
             // F has no record of its own, so redoing the clear has to bring it back as part of
             // the cleared view's later contents.
             t.Add("F", 3);
         }},
        {"MoveViews", kSecHtyMoveViews,
         [](P& t) {
             t.page.OffsetView(3, 1, 2);
             t.page.OffsetView(4, -5, 0.5);
             // Offsets are matched to ids by position in the lists.
             t.history.RecordMoveViews({3, 4}, {D2DPoint(1, 2), D2DPoint(-5, 0.5)});
         }},
        {"ResizeViews", kSecHtyResizeViews,
         [](P& t) {
             const std::vector<D2DBox> old{t.page.GetViewById(3)->rcView, t.page.GetViewById(4)->rcView};
             t.page.SetViewRect(3, D2DBox(0, 8, 0, 32));
             t.page.SetViewRect(4, D2DBox(16, 48, 0, 16));
             t.history.RecordResizeViews({3, 4}, old);
         }},
        {"MoveGroups", kSecHtyMoveGroups,
         [](P& t) {
             CBaseGroup* a = t.Layer("A", 3);
             CBaseGroup* c = t.Layer("C", 4);
             a->Offset(1, 1, true);
             c->Offset(-2, 4, true);
             t.history.RecordMoveGroups({a, c}, {D2DPoint(1, 1), D2DPoint(-2, 4)});
         }},
        {"ResizeGroups", kSecHtyResizeGroups,
         [](P& t) {
             CBaseGroup* a = t.Layer("A", 3);
             CBaseGroup* c = t.Layer("C", 4);
             const std::vector<D2DBox> old{*a->GetMapExtent(), *c->GetMapExtent()};
             a->FitToRect(D2DBox(old[0].xmin, old[0].xmin + 2 * (old[0].xmax - old[0].xmin), old[0].ymin,
                                 old[0].ymax));
             c->FitToRect(D2DBox(old[1].xmin, old[1].xmax, old[1].ymin,
                                 old[1].ymin + 0.5 * (old[1].ymax - old[1].ymin)));
             t.history.RecordResizeGroups({a, c}, old);
         }},
    };
}

// The names become part of the test names and have to be unique, which is why the second
// ReplaceView case carries a longer one.
INSTANTIATE_TEST_SUITE_P(Types, SecHistoryEveryRecord, ::testing::ValuesIn(EveryRecordType()),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(SecHistoryPage, DeletedLayerComesBackLastInItsViewAndTheRecordOwnsItWhileOut)
{
    CBaseGroup* a = Layer("A", 3);
    history.RecordDeleteGroup(page.DetachGroup(a));
    // Stays valid through the steps below, because undo and redo keep the record in the stack and
    // nothing is pushed after it.
    const auto* record = dynamic_cast<const CSecHTYGroupObject*>(history.GetRecord(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetLayer(), a);
    history.Undo();
    EXPECT_FALSE(record->Owns());
    EXPECT_EQ(Layer("A", 3), a);
    std::vector<CBaseGroup*> s1;
    page.GetViewGroups(3, s1);
    // A stood before B at first. It returns as the same object but at the end of the view's list.
    EXPECT_EQ(s1, (std::vector<CBaseGroup*>{Layer("B", 3), a}));
    history.Redo();
    EXPECT_EQ(Layer("A", 3), nullptr);
    EXPECT_EQ(record->GetLayer(), a);
}

TEST_F(SecHistoryPage, EditUndoPutsTheOriginalObjectBackUnderItsKey)
{
    CBaseGroup* original = Layer("A", 3);
    CBaseGroup* clone = history.RecordEditGroup(original);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original);
    EXPECT_EQ(Layer("A", 3), clone);
    clone->AddPoint(MakePoint(9, 9));
    history.Undo();
    EXPECT_EQ(Layer("A", 3), original);
    // The point went to the clone only, so the original still has its two points and the clone has
    // three.
    EXPECT_EQ(original->GetPointCount(), 2);
    history.Redo();
    EXPECT_EQ(Layer("A", 3), clone);
    EXPECT_EQ(clone->GetPointCount(), 3);

    // Nothing is recorded for a layer that is not the page's.
    auto stray = MakeFilledGroup("A");
    // The stray has the name of a layer in the page but is another object, so the name alone is
    // not enough to be recorded.
    EXPECT_EQ(history.RecordEditGroup(stray.get()), nullptr);
    CSecHTYStack unowned;
    EXPECT_EQ(unowned.RecordEditGroup(clone), nullptr);
    EXPECT_FALSE(unowned.ClearView(3));
    EXPECT_FALSE(unowned.RecordDeleteView(3));
    // The page has no view 77. Like the refused calls above, this must leave the count at the one
    // edit record.
    EXPECT_FALSE(history.ClearView(77));
    EXPECT_EQ(history.GetCount(), 1);
}

TEST_F(SecHistoryPage, ANewRecordAfterUndoFreesTheLayersOutOfThePageOnly)
{
    int deaths = 0;
    // A created layer undone is out of the page: a new record deletes it.
    history.RecordAddGroup(Add("D", 3, std::make_unique<CountedGroup>(deaths)));
    history.Undo();
    EXPECT_EQ(Layer("D", 3), nullptr);
    // This push drops the undone record for D, which was the layer's owner by then, so the first
    // death is counted.
    history.RecordMoveGroup(Layer("A", 3), 1, 1);
    EXPECT_EQ(deaths, 1);

    // A deleted layer undone is back in the page: it survives.
    auto counted = std::make_unique<CountedGroup>(deaths);
    counted->name = "G";
    CBaseGroup* g = Add("G", 4, std::move(counted));
    history.RecordDeleteGroup(page.DetachGroup(g));
    history.Undo();
    // Drops the undone deletion of G. The page owns G again, so the count stays at 1.
    history.RecordMoveGroup(Layer("A", 3), 1, 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Layer("G", 4), g);

    // Created views undone: their layers go with the record.
    const ParentName plan = View(5, 1, kViewKindPlan, "Plan", D2DBox(32, 64, 0, 32));
    page.AddViews({plan});
    history.RecordCreateViews({plan}, {Add("E", 5, std::make_unique<CountedGroup>(deaths))});
    history.Undo();
    EXPECT_EQ(page.GetViewById(5), nullptr);
    // E left the page with the undo and belongs to the record, so clearing the history deletes it
    // and brings the count to 2. G is untouched.
    history.Clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Layer("G", 4), g);
}

TEST_F(SecHistoryPage, RecordsWhoseLayerOrViewIsGoneDoNothing)
{
    CBaseGroup* a = Layer("A", 3);
    CBaseGroup* b = Layer("B", 3);
    history.RecordAddFeature(a->GetCurve(0), a);
    history.RecordMoveGroup(b, 1, 1);
    history.RecordMoveView(4, 3, 3);
    // View 3 still exists when this is undone, but view 4, listed before it, does not. The state
    // must stay the same, so view 3 is not resized either.
    history.RecordResizeViews({4, 3}, {D2DBox(0, 1, 0, 1), D2DBox(0, 2, 0, 2)});
    // Changes made without a record: A goes, B gets another name, view 4 goes.
    page.RemoveGroup(a);
    // B is still in the page, only under another name, and the record of its move must leave it
    // alone as well.
    ASSERT_TRUE(page.RenameGroup(b, "Z"));
    page.DeleteView(4);
    const std::string before = State();
    for (int i = 0; i < 4; ++i)
        history.Undo();
    // The position moves over records that had no effect, so the stack never gets stuck on one of
    // them.
    EXPECT_EQ(history.GetPosition(), 0);
    EXPECT_SAME_STATE(State(), before);
    for (int i = 0; i < 4; ++i)
        history.Redo();
    EXPECT_EQ(history.GetPosition(), 4);
    EXPECT_SAME_STATE(State(), before);

    // Features not in the layer record nothing.
    auto stray = MakeCurve({{0, 0}, {1, 1}});
    history.RecordAddFeature(stray.get(), b);
    history.RecordDeleteFeature(stray.get(), b);
    history.RecordModifyFeature(stray.get(), stray.get(), b);
    EXPECT_EQ(history.GetCount(), 4);
}

// A layer that took a key meanwhile (without a record) is never replaced by
// one the history puts back: the history keeps its own, nothing is deleted.
TEST_F(SecHistoryPage, PuttingBackNeverOverwritesALayerThatTookTheKey)
{
    int deaths = 0;
    CBaseGroup* b = Layer("B", 3);
    history.RecordDeleteGroup(page.DetachGroup(b));
    auto newcomer = std::make_unique<CountedGroup>(deaths);
    newcomer->name = "B";
    CBaseGroup* other = Add("B", 3, std::move(newcomer));
    history.Undo();
    EXPECT_EQ(Layer("B", 3), other);
    // The undo could not put b back, so the record still holds it.
    EXPECT_EQ(dynamic_cast<const CSecHTYGroupObject*>(history.GetRecord(0))->GetLayer(), b);
    // The layer now under the key is not the record's own, so redoing the deletion must not take
    // it out.
    history.Redo();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(Layer("B", 3), other);
}

// Arrays of different lengths act on the pairs they have.
TEST_F(SecHistoryPage, MultipleMovesWithShortOffsetListsUseTheCommonLength)
{
    CBaseGroup* a = Layer("A", 3);
    CBaseGroup* c = Layer("C", 4);
    const D2DBox c0 = *c->GetMapExtent();
    a->Offset(1, 0, true);
    // Only a has an offset to go with it; c and the null entry have none and must be skipped.
    history.RecordMoveGroups({a, c, nullptr}, {D2DPoint(1, 0)});
    history.RecordResizeGroups({a}, {});
    // Only view 3 is paired with an offset, so view 4 has to keep its rectangle through the undo.
    history.RecordMoveViews({3, 4}, {D2DPoint(2, 2)});
    const D2DBox v4 = page.GetViewById(4)->rcView;
    history.Undo();
    history.Undo();
    history.Undo();
    EXPECT_EQ(BoxText(*c->GetMapExtent()), BoxText(c0));
    EXPECT_EQ(BoxText(page.GetViewById(4)->rcView), BoxText(v4));
    EXPECT_EQ(history.GetPosition(), 0);
}

TEST_F(SecHistoryPage, MultipleViewMoveUndoesEachViewByItsOwnOffset)
{
    const D2DBox s1 = page.GetViewById(3)->rcView;
    const D2DBox s2 = page.GetViewById(4)->rcView;
    page.OffsetView(3, 1, 0);
    page.OffsetView(4, 0, 7);
    // The offsets lie on different axes, so swapping them or using one for both views would show
    // in the rectangles.
    history.RecordMoveViews({3, 4}, {D2DPoint(1, 0), D2DPoint(0, 7)});
    history.Undo();
    EXPECT_EQ(BoxText(page.GetViewById(3)->rcView), BoxText(s1));
    EXPECT_EQ(BoxText(page.GetViewById(4)->rcView), BoxText(s2));
}

// A layer added to created views without a record of its own (an outline
// digitised into a new section) must not be lost when the creation is
// undone, nor when a deletion of the views is redone.
TEST_F(SecHistoryPage, UnrecordedLayersOfCreatedOrDeletedViewsComeBack)
{
    int deaths = 0;
    const ParentName plan = View(5, 1, kViewKindPlan, "Plan", D2DBox(32, 64, 0, 32));
    page.AddViews({plan});
    history.RecordCreateViews({plan}, {Add("E", 5)});
    // Added after the creation was recorded, so the record does not know this layer and has to
    // pick it up when it is undone.
    CBaseGroup* later = Add("Outline", 5, std::make_unique<CountedGroup>(deaths));
    later->AddCurve(MakeCurve({{33, 1}, {40, 9}}));
    const std::string withLater = State();

    history.Undo();
    EXPECT_EQ(page.GetViewById(5), nullptr);
    EXPECT_EQ(Layer("Outline", 5), nullptr);
    EXPECT_EQ(deaths, 0);
    history.Redo();
    EXPECT_EQ(Layer("Outline", 5), later);
    EXPECT_SAME_STATE(State(), withLater);

    // The same for a deletion of views, redone after an unrecorded addition.
    std::vector<std::unique_ptr<CBaseGroup>> layers;
    std::vector<CBaseGroup*> ofView;
    page.GetViewGroups(5, ofView);
    // Works from the list collected beforehand, since detaching changes which layers the view has.
    for (CBaseGroup* layer : ofView)
        layers.push_back(page.DetachGroup(layer));
    history.RecordDeleteViews({*page.GetViewById(5)}, std::move(layers));
    page.DeleteView(5);
    history.Undo();
    // Joins the view after the deletion was undone. The redo must therefore collect the layers
    // present at that moment, not just those it was first given; otherwise this one would be
    // deleted or lost.
    CBaseGroup* another = Add("Outline 2", 5, std::make_unique<CountedGroup>(deaths));
    const std::string withAnother = State();
    history.Redo();
    EXPECT_EQ(page.GetViewById(5), nullptr);
    EXPECT_EQ(deaths, 0);
    history.Undo();
    EXPECT_EQ(Layer("Outline 2", 5), another);
    EXPECT_SAME_STATE(State(), withAnother);
}

} // namespace sec_history_test
} // namespace zr::model
