/*
 * Checks the undo history first as a bare stack and then on a page with real groups. The stack
 * tests push records that write their calls into a shared journal, which shows order, position and
 * lifetime. The page tests record an edit, carry it out, and compare the group's archived bytes
 * after undo and redo. Additions are recorded once the object is in place and deletions while it
 * is still there; a changed feature is recorded afterwards, along with a copy taken before the
 * change. Groups are looked up by name after each step, because undo may put another object under
 * the same name.
 */
#include "map/model/ZrHtyStack.h"

#include "UndoTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zr::model {
namespace undo_history_test {

using namespace undo_test;

// ---- the stack itself, with records that only report what happens ----

struct Journal {
    // One entry per event, a letter and the record's id: "u3" for undo, "r3" for redo, "~3" for
    // destruction.
    std::vector<std::string> calls;
    // Constructions minus destructions, so a record leaked or dropped too early shows as a wrong
    // number.
    int alive = 0;
};

// Changes nothing on the page and ignores its owner, so it works in a stack that was never given
// one.
class ProbeRecord final : public ZrHtyObject {
public:
    ProbeRecord(int id, Journal& journal)
        : ZrHtyObject(kHtyKindBase, 0), m_id(id), m_journal(journal)
    {
        ++m_journal.alive;
    }
    ~ProbeRecord() override
    {
        --m_journal.alive;
        m_journal.calls.push_back("~" + std::to_string(m_id));
    }
    void Undo(ZrBase*) override { m_journal.calls.push_back("u" + std::to_string(m_id)); }
    void Redo(ZrBase*) override { m_journal.calls.push_back("r" + std::to_string(m_id)); }

private:
    int m_id;
    // Written to even from the destructor, so the journal must outlive the record; the tests
    // declare it before the stack, which is therefore destroyed first.
    Journal& m_journal;
};

// Undo and redo at either end, a null record and a discard at index 0 must all leave an empty
// stack as it was.
TEST(UndoStack, EmptyHistoryDoesNothing)
{
    ZrHtyStack h;
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    h.Undo();
    EXPECT_EQ(h.GetPosition(), 0);
    h.Redo();
    EXPECT_EQ(h.GetPosition(), 0);
    h.Push(nullptr);
    EXPECT_EQ(h.GetCount(), 0);
    h.DiscardFrom(0);
    EXPECT_EQ(h.GetCount(), 0);
}

TEST(UndoStack, UndoAndRedoWalkTheRecordsInOrder)
{
    Journal j;
    ZrHtyStack h;
    for (int id = 1; id <= 3; ++id)
        h.Push(std::make_unique<ProbeRecord>(id, j));
    // The position is the number of records applied, so it equals the count after pushes and
    // indexes the next record to redo.
    EXPECT_EQ(h.GetPosition(), 3);
    EXPECT_FALSE(h.CanRedo());
    h.Undo();
    h.Undo();
    EXPECT_EQ(h.GetPosition(), 1);
    EXPECT_TRUE(h.CanUndo());
    EXPECT_TRUE(h.CanRedo());
    h.Redo();
    h.Redo();
    h.Redo(); // everything applied: stays at the count
    EXPECT_EQ(h.GetPosition(), 3);
    h.Undo();
    h.Undo();
    h.Undo();
    h.Undo(); // nothing left: stays at 0
    EXPECT_EQ(h.GetPosition(), 0);
    // Nine calls leave seven entries, since the third redo and the fourth undo had nothing to act
    // on. No "~" appears and three records live: walking the history frees nothing.
    EXPECT_EQ(j.calls, (std::vector<std::string>{"u3", "u2", "r2", "r3", "u3", "u2", "u1"}));
    EXPECT_EQ(j.alive, 3);
}

TEST(UndoStack, NewRecordDiscardsTheRedoTail)
{
    Journal j;
    ZrHtyStack h;
    h.Push(std::make_unique<ProbeRecord>(1, j));
    h.Push(std::make_unique<ProbeRecord>(2, j));
    h.Push(std::make_unique<ProbeRecord>(3, j));
    h.Undo();
    h.Undo();
    // Drops "u3" and "u2", so that what follows is only what the push causes.
    j.calls.clear();
    h.Push(std::make_unique<ProbeRecord>(4, j));
    // With the position at 1, records 2 and 3 form the redo tail; they are freed newest first, and
    // record 1 stays under the new one.
    EXPECT_EQ(j.calls, (std::vector<std::string>{"~3", "~2"}));
    EXPECT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetPosition(), 2);
    EXPECT_FALSE(h.CanRedo());

    // Push, Undo, Push: only the new record is left.
    ZrHtyStack single;
    single.Push(std::make_unique<ProbeRecord>(5, j));
    // Back at position 0 the whole history is redo tail, so the next push replaces all of it.
    single.Undo();
    single.Push(std::make_unique<ProbeRecord>(6, j));
    EXPECT_EQ(single.GetCount(), 1);
    EXPECT_EQ(single.GetPosition(), 1);
}

TEST(UndoStack, AThousandRecordsAtMostTheOldestGoesFirst)
{
    Journal j;
    ZrHtyStack h;
    // One push more than the limit, 1001 in all, so exactly one record has to go.
    for (int id = 1; id <= ZrHtyStack::kMaxRecords + 1; ++id)
        h.Push(std::make_unique<ProbeRecord>(id, j));
    // Written as a number rather than the constant, so a changed limit fails here.
    EXPECT_EQ(h.GetCount(), 1000);
    EXPECT_EQ(h.GetPosition(), 1000);
    EXPECT_EQ(j.alive, 1000);
    // The oldest record is destroyed without being undone: its edit stays, it just can no longer
    // be taken back.
    EXPECT_EQ(j.calls, (std::vector<std::string>{"~1"}));
    j.calls.clear();
    h.Undo();
    EXPECT_EQ(j.calls, (std::vector<std::string>{"u1001"}));
    // Undo everything: the record pushed second is now the oldest.
    while (h.CanUndo())
        h.Undo();
    // Record 1 is gone, so the walk down ends at record 2 and not at 1.
    EXPECT_EQ(j.calls.back(), "u2");
}

TEST(UndoStack, ClearAndDiscardFreeRecords)
{
    Journal j;
    ZrHtyStack h;
    for (int id = 1; id <= 4; ++id)
        h.Push(std::make_unique<ProbeRecord>(id, j));
    // Four records have indexes 0 to 3, so 4 is the first index with nothing to discard.
    h.DiscardFrom(4); // past the end: nothing
    EXPECT_EQ(h.GetCount(), 4);
    // Keeps indexes 0 and 1. The position stood at 4 and must come down with the count, or it
    // would point past the last record.
    h.DiscardFrom(2);
    EXPECT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetPosition(), 2);
    EXPECT_EQ(j.alive, 2);
    h.Clear();
    EXPECT_EQ(j.alive, 0);
    EXPECT_EQ(h.GetPosition(), 0);
    // A cleared stack takes records again, starting from position 0.
    h.Push(std::make_unique<ProbeRecord>(9, j));
    EXPECT_EQ(h.GetCount(), 1);
    EXPECT_EQ(h.GetPosition(), 1);
    {
        ZrHtyStack dying;
        dying.Push(std::make_unique<ProbeRecord>(10, j));
    }
    // Record 9 is still in the stack; record 10 was freed by the destructor of its own stack.
    EXPECT_EQ(j.alive, 1);
}

// ---- records on a plan page ----

std::string DiffAt(const QByteArray& a, const QByteArray& b)
{
    // Compares the common length first, so a size difference is reported only when one array is a
    // prefix of the other. Equal arrays give an empty text.
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return " first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size());
    return a.size() == b.size() ? std::string() : " sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Gives each test a new page with a layer tree and one filled group named "g", plus helpers that
// look groups up by name instead of keeping pointers.
class UndoOnPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree is attached before the first group is added, so the page already has it when
        // the group arrives.
        page.SetLayerTree(&tree);
        page.SetScale(1.0, 1.0);
        group = page.AddGroup(MakeFilledGroup(QStringLiteral("g")));
        // A fatal failure in SetUp skips the test body, so the tests use the group without
        // checking it.
        ASSERT_NE(group, nullptr);
    }
    // Runs before the fixture's members are destroyed, while page and tree still exist.
    void TearDown() override { CBaseGroup::WaitForClearing(); }

    ZrHtyStack& History() { return *page.GetHistory(); }
    QByteArray Snapshot(const QString& name)
    {
        // A missing group gives an empty array, which differs from the archive of a group that is
        // there.
        CBaseGroup* g = page.FindGroup(name);
        return g ? ArchiveOf(*g) : QByteArray();
    }
    ZrTreeItem ViewItem(const QString& view) const
    {
        // Walks the top level only, where the views are; a group's own node is never returned.
        for (ZrTreeItem item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == view)
                return item;
        return nullptr;
    }
    int ChildCount(ZrTreeItem parent) const
    {
        int n = 0;
        // Counts direct children, which for a view are the nodes of its groups.
        for (ZrTreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            ++n;
        return n;
    }
    // Undo, redo, undo, redo, comparing the archive each time.
    void ExpectUndoRedo(const QString& name, const QByteArray& before, const QByteArray& after, const std::string& what)
    {
        // Without a difference the comparisons below would hold even if undo did nothing. The
        // assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(before, after) << what << ": the edit changed nothing";
        // The second round shows that a record can be undone again after a redo. Each round ends
        // with the edit applied and the position where it began, so the caller can record its next
        // edit without losing a redo tail.
        for (int round = 0; round < 2; ++round) {
            History().Undo();
            EXPECT_EQ(Snapshot(name), before) << what << " undo " << round << DiffAt(Snapshot(name), before);
            History().Redo();
            EXPECT_EQ(Snapshot(name), after) << what << " redo " << round;
        }
    }

    // Declared before the page, which keeps a pointer to it, so the page is destroyed first.
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    CBaseGroup* group = nullptr;
};

FEATURE* FeatureOf(CBaseGroup& g, int kind, int index)
{
    // The caller must treat the result as this kind; any value other than the three named ones
    // reads the annotations.
    switch (kind) {
    case kFeaturePoint: return g.GetPoint(index);
    case kFeatureCurve: return g.GetCurve(index);
    case kFeaturePolygon: return g.GetPolygon(index);
    default: return g.GetAnnote(index);
    }
}

std::unique_ptr<FEATURE> NewFeatureOf(int kind)
{
    switch (kind) {
    case kFeaturePoint: return MakePoint(9, 9, -5, 3.0f);
    case kFeatureCurve: return MakeCurve({{9, 9}, {10, 12}, {11, 9}}, 0x1234);
    case kFeaturePolygon: return MakePolygon({{9, 9}, {12, 9}, {12, 12}}, 0x4321);
    default: return MakeAnnote(9, 9, QStringLiteral("new"));
    }
}

void InsertAt(CBaseGroup& g, std::unique_ptr<FEATURE> f, int index)
{
    // The group's insert functions take typed pointers, so ownership is released and wrapped
    // again. The static casts rely on the type field matching the object's real class.
    switch (f->type) {
    case kFeaturePoint: g.InsertPoint(std::unique_ptr<D2PointFeature>(static_cast<D2PointFeature*>(f.release())), index); break;
    case kFeatureCurve: g.InsertCurve(std::unique_ptr<D2CurveFeature>(static_cast<D2CurveFeature*>(f.release())), index); break;
    case kFeaturePolygon: g.InsertPolygon(std::unique_ptr<D2PolygonFeature>(static_cast<D2PolygonFeature*>(f.release())), index); break;
    default: g.InsertAnnote(std::unique_ptr<D2AnnoteFeature>(static_cast<D2AnnoteFeature*>(f.release())), index); break;
    }
}

// Changes a feature's geometry and one style field.
void Edit(FEATURE& f)
{
    f.Offset(3, 4);
    // Picks the style field by the object's real class, not by its type field; for an annotation
    // the text is changed instead.
    if (auto* p = dynamic_cast<D2PointFeature*>(&f))
        p->fillColor = 0x0BADF0;
    else if (auto* c = dynamic_cast<D2CurveFeature*>(&f))
        c->lineWidth = 1.25;
    else if (auto* g = dynamic_cast<D2PolygonFeature*>(&f))
        g->fillStyle = 3;
    else if (auto* a = dynamic_cast<D2AnnoteFeature*>(&f))
        a->SetText(QStringLiteral("changed"));
}

TEST_F(UndoOnPage, FeatureEditsOfEveryKindUndoAndRedoExactly)
{
    // Indexed by kind; the empty first entry fills index 0, below the first kind.
    const char* kinds[] = {"", "point", "curve", "polygon", "annotation"};
    for (int kind = kFeaturePoint; kind <= kFeatureAnnote; ++kind) {
        const std::string name = kinds[kind];
        {
            // Added in the middle of its vector.
            const QByteArray before = Snapshot("g");
            std::unique_ptr<FEATURE> f = NewFeatureOf(kind);
            // The raw pointer is taken before ownership moves into the group, because the record
            // is made from it afterwards.
            FEATURE* added = f.get();
            InsertAt(*group, std::move(f), 1);
            // Recorded after the insertion, since a feature that is not in the group is not
            // recorded.
            History().RecordAddFeature(added, group);
            ExpectUndoRedo("g", before, Snapshot("g"), name + " add");
        }
        {
            // The first one deleted: undo puts it back in front.
            const QByteArray before = Snapshot("g");
            FEATURE* doomed = FeatureOf(*group, kind, 0);
            // Recorded before the deletion, which removes the feature from the group and leaves
            // the pointer dangling.
            History().RecordDeleteFeature(doomed, group);
            group->DeleteFeature(doomed);
            ExpectUndoRedo("g", before, Snapshot("g"), name + " delete");
        }
        {
            // Changed in place: the group's object stays the same object.
            const QByteArray before = Snapshot("g");
            // One was added and one deleted, so the group has as many as it began with; index 1
            // therefore needs a filled group with at least two of each kind.
            FEATURE* f = FeatureOf(*group, kind, 1);
            // The old state has to be cloned before the edit; the record is made afterwards from
            // the changed feature and this copy.
            std::unique_ptr<FEATURE> previous = f->Clone();
            Edit(*f);
            History().RecordModifyFeature(f, previous.get(), group);
            previous.reset(); // the record keeps its own copy
            ExpectUndoRedo("g", before, Snapshot("g"), name + " modify");
            EXPECT_EQ(FeatureOf(*group, kind, 1), f) << name;
        }
    }
    // Four kinds with three records each. Each check ends redone, so no push discarded an earlier
    // record.
    EXPECT_EQ(History().GetCount(), 12);
}

TEST_F(UndoOnPage, FeatureRecordsNeedTheFeatureInTheGroupAndTheGroupOnThePage)
{
    // Not in the group: nothing recorded.
    std::unique_ptr<D2CurveFeature> stray = MakeCurve({{0, 0}, {1, 1}});
    // The curve belongs to no group, so each of the three calls must refuse it; the fourth gets no
    // feature at all.
    History().RecordAddFeature(stray.get(), group);
    History().RecordDeleteFeature(stray.get(), group);
    History().RecordModifyFeature(stray.get(), stray.get(), group);
    History().RecordAddFeature(nullptr, group);
    EXPECT_EQ(History().GetCount(), 0);

    // The group renamed after recording: undo finds no group and does nothing.
    FEATURE* doomed = group->GetCurve(0);
    History().RecordDeleteFeature(doomed, group);
    group->DeleteFeature(doomed);
    ASSERT_TRUE(page.RenameGroup(group, QStringLiteral("renamed")));
    const QByteArray renamed = Snapshot("renamed");
    // The record looks for a group named "g", which no longer exists, and must not fall back on
    // the renamed one.
    History().Undo();
    EXPECT_EQ(Snapshot("renamed"), renamed);

    // The group deleted and another one of the old name added: the index no
    // longer fits, nothing happens and nothing crashes.
    page.RemoveGroup(page.FindGroup("renamed"));
    // An empty group takes over the old name, so the record now finds a group, but not the one it
    // was made for.
    auto empty = std::make_unique<CBaseGroup>();
    empty->name = QStringLiteral("g");
    CBaseGroup* other = page.AddGroup(std::move(empty));
    History().Redo(); // the new group has no curve at index 0 to remove
    EXPECT_EQ(other->GetCurveCount(), 0);
    History().Undo(); // the kept copy goes into the group of that name
    // The curve comes from the record's own copy; the original was destroyed with its deletion.
    ASSERT_EQ(other->GetCurveCount(), 1);
    const QByteArray now = ArchiveOf(*other);
    // An index beyond the curves: nothing swapped, either way.
    History().RecordModifyFeatureAt(5, stray.get(), other);
    History().Undo();
    History().Redo();
    EXPECT_EQ(ArchiveOf(*other), now);
}

TEST_F(UndoOnPage, MoveAndResizeOfAGroupUndoExactly)
{
    // A group that is not movable ignores the move, as shown further down, and there would be
    // nothing to undo.
    group->movable = true;
    QByteArray before = Snapshot("g");
    // The record gets only the distance, so undo moves by (-2, 3) rather than restoring a saved
    // copy.
    History().RecordMoveGroup(group, 2, -3);
    group->Offset(2, -3, false);
    ExpectUndoRedo("g", before, Snapshot("g"), "move");

    // Resizing by the inverse factor about the same handle restores a group
    // whose extent scales with it (annotation boxes are measured text and
    // do not scale exactly, so this group has none).
    auto shapes = MakeFilledGroup(QStringLiteral("shapes"));
    // Deleting the first annotation moves the next one to index 0, so the loop empties the list.
    while (shapes->GetAnnoteCount() > 0)
        shapes->DeleteFeature(shapes->GetAnnote(0));
    CBaseGroup* s = page.AddGroup(std::move(shapes));
    // Each pass ends redone, so the next handle starts from the enlarged group. Factor 2 has the
    // inverse 0.5, exact in binary, which lets the archives match byte for byte.
    for (int handle = 0; handle < 8; ++handle) {
        before = Snapshot("shapes");
        History().RecordScaleGroup(s, 2.0, handle);
        s->ScaleByHandle(2.0, handle);
        ExpectUndoRedo("shapes", before, Snapshot("shapes"), "resize at handle " + std::to_string(handle));
    }
    // A factor that cannot be inverted is not applied backwards.
    before = Snapshot("shapes");
    // Undoing factor 0 would need 1 / 0. The group itself was not resized, so any change after the
    // undo would come from the record.
    History().RecordScaleGroup(s, 0.0, 1);
    History().Undo();
    EXPECT_EQ(Snapshot("shapes"), before);

    // A group that may not move stays where it is, undo or not.
    group->movable = false;
    before = Snapshot("g");
    // The group is not actually moved here; an undo that ignored the flag would shift it by (-5,
    // -5).
    History().RecordMoveGroup(group, 5, 5);
    History().Undo();
    EXPECT_EQ(Snapshot("g"), before);

    // After a rename the record finds nothing to move back.
    group->movable = true;
    History().RecordMoveGroup(group, 1, 1);
    group->Offset(1, 1, false);
    // The record keeps the name "g", so after this the undo must leave the group where the move
    // put it.
    ASSERT_TRUE(page.RenameGroup(group, QStringLiteral("h")));
    const QByteArray moved = Snapshot("h");
    History().Undo();
    EXPECT_EQ(Snapshot("h"), moved);
}

// A grid layer's extent is its raster's, not its features': undoing its
// resize must go through the grid's own resize.
TEST_F(UndoOnPage, ResizedGridLayerGetsItsExtentBack)
{
    auto layer = std::make_unique<ZrGrid>();
    layer->name = QStringLiteral("grid");
    // The extent is 0 to 40 by 0 to 20. The width goes from 40 to 80 with the resize, back to 40
    // on undo and to 80 again on redo.
    layer->SetDataExtent(D2DBox(0, 40, 0, 20));
    auto* grid = static_cast<ZrGrid*>(page.AddGroup(std::move(layer)));
    History().RecordScaleGroup(grid, 2.0, 5);
    grid->ScaleByHandle(2.0, 5);
    const D2DBox scaled = grid->GetDataExtent();
    // Confirms the resize took effect before its undo is judged.
    ASSERT_DOUBLE_EQ(scaled.xmax - scaled.xmin, 80);
    History().Undo();
    const D2DBox back = grid->GetDataExtent();
    EXPECT_DOUBLE_EQ(back.xmin, 0);
    EXPECT_DOUBLE_EQ(back.xmax, 40);
    EXPECT_DOUBLE_EQ(back.ymin, 0);
    EXPECT_DOUBLE_EQ(back.ymax, 20);
    History().Redo();
    EXPECT_DOUBLE_EQ(grid->GetDataExtent().xmax - grid->GetDataExtent().xmin, 80);
}

TEST_F(UndoOnPage, DeletedGroupComesBackAsItWasWhenRecorded)
{
    const QByteArray before = Snapshot("g");
    // The record clones the group now, so the point added next is in neither the clone nor the
    // restored group.
    History().RecordDeleteGroup(group);
    // Changes after recording are not what undo brings back.
    group->AddPoint(MakePoint(50, 50));
    ASSERT_TRUE(page.RemoveGroup(group));
    ASSERT_EQ(page.FindGroup("g"), nullptr);

    const auto* record = dynamic_cast<const ZrHtyGroupObject*>(History().GetRecord(0));
    ASSERT_NE(record, nullptr);
    for (int round = 0; round < 3; ++round) {
        // Undo must put the group back on the page with a tree node, and the record must not share
        // that object.
        History().Undo();
        ASSERT_NE(page.FindGroup("g"), nullptr) << round;
        EXPECT_EQ(Snapshot("g"), before) << round;
        EXPECT_NE(page.FindGroup("g")->treeItem, nullptr) << round;
        EXPECT_NE(record->GetGroup(), page.FindGroup("g")) << round;
        History().Redo();
        EXPECT_EQ(page.FindGroup("g"), nullptr) << round;
        ASSERT_NE(record->GetGroup(), nullptr) << round;
        // After the redo the record holds a group again, still equal to the recorded state, so the
        // next round can restore it.
        EXPECT_EQ(ArchiveOf(const_cast<CBaseGroup&>(*record->GetGroup())), before) << round;
    }
}

TEST_F(UndoOnPage, AddedGroupGoesIntoTheRecordAndBack)
{
    auto fresh = MakeFilledGroup(QStringLiteral("new"), QStringLiteral("Extra"));
    CBaseGroup* added = page.AddGroup(std::move(fresh));
    // Recorded once the page has the group. No copy is needed: undo moves the object itself off
    // the page and into the record.
    History().RecordAddGroup(added);
    const QByteArray after = Snapshot("new");
    const auto* record = dynamic_cast<const ZrHtyGroupObject*>(History().GetRecord(0));
    ASSERT_NE(record, nullptr);

    History().Undo();
    EXPECT_EQ(page.FindGroup("new"), nullptr);
    EXPECT_EQ(record->GetGroup(), added); // kept, not deleted
    // While undone the record holds the object and no name; after the redo it holds no group.
    EXPECT_TRUE(record->groupName.isEmpty());
    EXPECT_EQ(ChildCount(ViewItem("Extra")), 0);

    History().Redo();
    // The same address returns, so pointers to the group are valid again after the redo.
    EXPECT_EQ(page.FindGroup("new"), added);
    EXPECT_EQ(record->GetGroup(), nullptr);
    EXPECT_EQ(Snapshot("new"), after);
    EXPECT_EQ(ChildCount(ViewItem("Extra")), 1);
}

TEST_F(UndoOnPage, ModifiedGroupSwapsObjectsUnderItsKey)
{
    const QByteArray before = Snapshot("g");
    CBaseGroup* original = group;
    // The returned copy has already taken the original's place on the page. Edits must go to it;
    // the original is kept for undo and must stay unchanged.
    CBaseGroup* working = History().RecordModifyGroup(group);
    ASSERT_NE(working, nullptr);
    EXPECT_NE(working, original);
    EXPECT_EQ(page.FindGroup("g"), working);
    EXPECT_EQ(Snapshot("g"), before);
    working->AddPoint(MakePoint(7, 7));
    working->SetOpacity(10);
    const QByteArray edited = Snapshot("g");

    History().Undo();
    // Undo and redo exchange the two objects under one name, so each keeps its identity and its
    // content.
    EXPECT_EQ(page.FindGroup("g"), original);
    EXPECT_EQ(Snapshot("g"), before);
    History().Redo();
    EXPECT_EQ(page.FindGroup("g"), working);
    EXPECT_EQ(Snapshot("g"), edited);

    // A group that is not on the page is not taken.
    auto loose = MakeFilledGroup(QStringLiteral("loose"));
    EXPECT_EQ(History().RecordModifyGroup(loose.get()), nullptr);
    EXPECT_EQ(History().GetCount(), 1);
}

TEST_F(UndoOnPage, DeletedViewComesBackWithItsTreeNode)
{
    CBaseGroup* a1 = page.AddGroup(MakeFilledGroup(QStringLiteral("a1"), QStringLiteral("A")));
    page.AddGroup(MakeFilledGroup(QStringLiteral("a2"), QStringLiteral("A")));
    CBaseGroup* b1 = page.AddGroup(MakeFilledGroup(QStringLiteral("b1"), QStringLiteral("B")));
    // Gives one group an opacity of its own, which the restored view has to bring back.
    a1->SetOpacity(77);
    // The view's node comes back after the other views, so its groups'
    // draw orders differ; everything else must be as it was.
    auto content = [this](const QString& name) {
        CBaseGroup* g = page.FindGroup(name);
        if (!g)
            return QByteArray();
        const int order = g->drawOrder;
        // The order is set to 0 only while the archive is made and then put back, so the
        // comparison does not alter the group.
        g->drawOrder = 0;
        QByteArray bytes = ArchiveOf(*g);
        g->drawOrder = order;
        return bytes;
    };
    const QByteArray a1Before = content("a1");
    const QByteArray a2Before = content("a2");
    const QByteArray b1Before = content("b1");

    // Recorded while the view still has its groups, since the removal takes them off the page.
    History().RecordDeleteView(QStringLiteral("A"));
    ASSERT_TRUE(page.RemoveView(QStringLiteral("A")));
    ASSERT_EQ(ViewItem("A"), nullptr);

    History().Undo();
    EXPECT_EQ(content("a1"), a1Before);
    EXPECT_EQ(content("a2"), a2Before);
    ASSERT_NE(ViewItem("A"), nullptr);
    EXPECT_EQ(ChildCount(ViewItem("A")), 2);

    History().Redo();
    EXPECT_EQ(page.FindGroup("a1"), nullptr);
    EXPECT_EQ(page.FindGroup("a2"), nullptr);
    // The other view's group must be the same object, not just an equal one.
    EXPECT_EQ(page.FindGroup("b1"), b1);
    EXPECT_EQ(content("b1"), b1Before);
}

TEST_F(UndoOnPage, MovedViewMovesBack)
{
    page.AddGroup(MakeFilledGroup(QStringLiteral("a1"), QStringLiteral("A")));
    page.SetViewMovable(QStringLiteral("A"), true);
    const QByteArray before = Snapshot("a1");
    const QByteArray gBefore = Snapshot("g");
    History().RecordMoveView(QStringLiteral("A"), 1.5, -2);
    page.OffsetView(QStringLiteral("A"), 1.5, -2);
    ExpectUndoRedo("a1", before, Snapshot("a1"), "view move");
    // The undo and redo must be confined to the named view.
    EXPECT_EQ(Snapshot("g"), gBefore); // another view's group
}

TEST_F(UndoOnPage, RecordsOutliveTheirGroupsAndPage)
{
    // Records holding clones and names only: deleting everything they refer
    // to, then undoing and redoing, touches nothing that is gone.
    History().RecordDeleteGroup(group);
    History().RecordMoveGroup(group, 1, 1);
    History().RecordModifyFeatureAt(0, group->GetCurve(0), group);
    History().RecordDeleteView(QStringLiteral("Data"));
    // Removing the view leaves the page empty, so the earlier records name a group that is gone
    // when undo starts.
    page.RemoveView(QStringLiteral("Data"));
    EXPECT_EQ(page.GetGroupCount(), 0);
    // Four records were made, so four steps reach the start of the history and four more its end.
    for (int i = 0; i < 4; ++i)
        History().Undo();
    for (int i = 0; i < 4; ++i)
        History().Redo();
    // Without an owner the records are called with a null page and must cope with that in both
    // directions.
    History().SetOwner(nullptr);
    History().Undo();
    History().Redo();
    // Nothing is compared after the steps; the test fails there only by crashing.
    SUCCEED();
}

} // namespace undo_history_test
} // namespace zr::model
