// The model document on its own: what it reads (empty files, tags of other
// writers, an older version), what it writes, its edit modes, and the one
// model the pane's tree shows.
#include "GeoModelDocTestSupport.h"

#include "libs/strata/model/C2DGMLayer.h"
#include "platform/paths/ZrPath.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QStandardItem>
#include <QStandardItemModel>

#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::geomodel;
using geomodel_doc_test::ReadAll;
using geomodel_doc_test::TagBytes;
using geomodel_doc_test::EmptyModelBytes;
using geomodel_doc_test::WriteBytes;

namespace geomodel_doc_tests {

// Each test gets its own scratch folder and scripted message boxes, so documents can be opened and
// saved without a main frame or a user.
class GeoModelDocFiles : public ::testing::Test {
protected:
    // The tests compare message texts word for word, so the language is set before each one.
    void SetUp() override { SetLanguage(1); }
    void TearDown() override
    {
        // The tree and the dialogs belong to the document class, not to one document, and outlast
        // a test unless they are cleared. The hooks also hold references to local variables of the
        // test that set them.
        CGeoModelDoc::SetModelTree(nullptr);
        CGeoModelDoc::SetDialogs({});
    }
    QString File(const QString& name) const { return QDir(dir.Path()).filePath(name); }

    zrtest::ScratchDir dir;
    ZrScriptedUi scripted;
};

TEST_F(GeoModelDocFiles, AnEmptyFileAndOneBeginningWithFFAreRefusedAsEmpty)
{
    // The second file carries a valid tag after its first byte, so it shows that a leading FF
    // alone is enough for the refusal.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.zrGModel", QByteArray()},
        {"ff.zrGModel", QByteArray(1, char(0xFF)) + TagBytes("ZoralGeoModel_1.0.0")},
    };
    for (const auto& c : cases) {
        const QString path = File(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // The messages are compared as a whole list, so those of the previous case have to go
        // first.
        ZrUiScript::ClearRecords();
        CGeoModelDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path)) << c.name;
        EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The opened file is empty!")}) << c.name;
        EXPECT_EQ(doc.GetModel(), nullptr) << c.name;
        // Reading the file back shows that a refused open has not written to it.
        EXPECT_EQ(ReadAll(path), c.bytes) << c.name;
    }
}

TEST_F(GeoModelDocFiles, TagsAreReadByNameIgnoringCaseAndAnOlderVersionOpensReadOnly)
{
    const QString older = QStringLiteral("This geological model was written by a version that cannot be read.");
    // Letter case does not matter and an older version still opens, but read-only. Another name,
    // or the right name without a version, is refused.
    const struct {
        const char* tag;
        bool opens;
        bool readOnly;
    } cases[] = {
        {"ZoralGeoModel_1.0.0", true, false},
        {"zoralgeomodel_1.0.0", true, false},
        {"ZORALGEOMODEL_1.0.0", true, false},
        {"ZoralGeoModel_0.9.9", true, true},
        {"ZoralGeoMap_1.0.0", false, false},
        {"ZoralGeoModel", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = File(QStringLiteral("m%1.zrGModel").arg(++n));
        // The bytes after the tag are the same in each case, so a different result can only come
        // from the tag.
        const QByteArray bytes = TagBytes(c.tag) + EmptyModelBytes();
        ASSERT_TRUE(WriteBytes(path, bytes));
        CGeoModelDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path), c.opens) << c.tag;
        if (!c.opens) {
            // A foreign file leaves the document as it was.
            EXPECT_EQ(doc.GetModel(), nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(doc.GetModel(), nullptr) << c.tag;
        EXPECT_EQ(doc.IsReadOnly(), c.readOnly) << c.tag;
        if (!c.readOnly)
            continue;
        // The empty model that stands for an unreadable file never replaces
        // it: neither a save nor a backup writes.
        EXPECT_EQ(doc.LastError(), older);
        // The flag makes the document look as if it had changes to save. The refusal must
        // therefore come from its read-only state and not from having nothing to write.
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_FALSE(doc.WriteBackup());
        EXPECT_EQ(ReadAll(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(BackupPath(path)));
    }
}

TEST_F(GeoModelDocFiles, ASaveBeginsWithTheTagAsOneLengthByteAndItsCharacters)
{
    const QString path = File(QStringLiteral("new.zrGModel"));
    {
        // The inner block ends the first document before the file is read, so the checks see only
        // what reached the disk, and the second document opens a file that nobody holds.
        CGeoModelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const QByteArray bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 20);
    // The tag has 19 characters, and with the length byte in front it takes 20 bytes. Files
    // already written depend on this layout.
    EXPECT_EQ(bytes.left(20), TagBytes("ZoralGeoModel_1.0.0"));
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 19u);
    // What it wrote it reads again, writable.
    CGeoModelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_FALSE(again.IsReadOnly());
    // The settings path is the full file name with .ini added, so it ends in .zrGModel.ini.
    EXPECT_EQ(again.GetModel()->GetGeoModelIni(), path + QStringLiteral(".ini"));
}

TEST_F(GeoModelDocFiles, EachEditModeCommandSetsItsModeAndOnlyItCarriesTheCheck)
{
    CGeoModelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetEditMode(), 0x2000);
    // The command numbers do not follow the order of the modes, so the pairs are spelled out.
    // 0x2000 is the mode of a new document, and its command must work even when that mode is
    // already set.
    const struct {
        int command;
        int mode;
    } modes[] = {{33571, 0x2000}, {33671, 0x2001}, {33672, 0x2002}, {33572, 0x2003}, {33573, 0x2004}, {33657, 0x2005}};
    for (const auto& m : modes) {
        ASSERT_TRUE(doc.OnCommand(m.command));
        EXPECT_EQ(doc.GetEditMode(), m.mode);
        // After each command all six are asked for their state, 36 checks in all. This catches a
        // command that sets its own check but leaves the previous one standing.
        for (const auto& other : modes) {
            ZrCommandState state;
            ASSERT_TRUE(doc.OnUpdateCommand(other.command, state));
            EXPECT_TRUE(state.checkable);
            EXPECT_EQ(state.checked, other.command == m.command) << m.command << " " << other.command;
        }
    }
}

TEST_F(GeoModelDocFiles, TheTreeShowsExactlyOneModelAndNoTreeIsNoFault)
{
    CGeoModelDoc a;
    CGeoModelDoc b;
    ASSERT_TRUE(a.OnNewDocument());
    ASSERT_TRUE(b.OnNewDocument());
    // Without a pane nothing is bound, and nothing fails.
    a.ActivateModelTree();
    EXPECT_EQ(CGeoModelDoc::ShownModel(), nullptr);
    EXPECT_EQ(a.GetModel()->GetTreeCtrl(), nullptr);

    QStandardItemModel tree;
    CGeoModelDoc::SetModelTree(&tree);
    a.ActivateModelTree();
    EXPECT_EQ(CGeoModelDoc::ShownModel(), a.GetModel());
    EXPECT_EQ(a.GetModel()->GetTreeCtrl(), &tree);
    b.ActivateModelTree();
    EXPECT_EQ(CGeoModelDoc::ShownModel(), b.GetModel());
    EXPECT_EQ(b.GetModel()->GetTreeCtrl(), &tree);
    // Showing b has to release a as well, since two models bound to one tree would both write
    // their items into it.
    EXPECT_EQ(a.GetModel()->GetTreeCtrl(), nullptr);
    {
        // A document that goes takes its model out of the tree.
        CGeoModelDoc c;
        ASSERT_TRUE(c.OnNewDocument());
        c.ActivateModelTree();
        EXPECT_EQ(b.GetModel()->GetTreeCtrl(), nullptr);
    }
    // When the shown document goes, the tree is left without a model and does not fall back to b,
    // which was shown before. A document must be activated again to appear.
    EXPECT_EQ(CGeoModelDoc::ShownModel(), nullptr);
    a.ActivateModelTree();
    EXPECT_EQ(CGeoModelDoc::ShownModel(), a.GetModel());
}

TEST_F(GeoModelDocFiles, TheModelCommandsRunTheirDialogsOnTheDocumentsModel)
{
    CGeoModelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    std::vector<int> ran;
    // Builds a hook that records its own id and checks that it was given the document's model. The
    // id is copied into the hook, while the list is shared by reference so that all hooks write to
    // the same one.
    const auto note = [&ran, &doc](int id) {
        return [&ran, &doc, id](strata::ZrGeoModelBase& model, QWidget*) {
            EXPECT_EQ(&model, doc.GetModel());
            ran.push_back(id);
            return 0;
        };
    };
    GeoModelDocDialogs d;
    d.createStrata = note(33559);
    d.faultRelation = note(33566);
    d.modifyExtent = note(33551);
    d.addPicture = note(33582);
    d.addMapGis = note(33668);
    d.addGrid = note(33674);
    d.compute = note(33576);
    // The plan and section hooks take further arguments, so `note` does not fit them and they are
    // written out.
    d.addPlan = [&ran](strata::ZrGeoModelBase&, const QRect&, QWidget*) {
        ran.push_back(33549);
        return 0;
    };
    d.addSection = [&ran](strata::ZrGeoModelBase&, const std::vector<QPointF>& points, const QRect&, QWidget*) {
        // No section line has been drawn in this test, so the command must still run the dialog
        // and hand it an empty list of points.
        EXPECT_TRUE(points.empty());
        ran.push_back(33565);
        return 0;
    };
    CGeoModelDoc::SetDialogs(d);
    // "Save Model" needs the main frame, which a document alone has not.
    const std::vector<int> ids = {33559, 33566, 33551, 33549, 33565, 33582, 33668, 33674, 33576};
    for (const int id : ids)
        EXPECT_TRUE(doc.OnCommand(id)) << id;
    EXPECT_EQ(ran, ids);
}

TEST_F(GeoModelDocFiles, AfterADialogRebuildsTheTreeTheNewActivePlanIsHighlighted)
{
    CGeoModelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    strata::ZrGeoModelBase& model = *doc.GetModel();
    strata::C2DGMLayer* surface = model.AddPlan(QStringLiteral("Surface"), 0);
    ASSERT_NE(surface, nullptr);
    // The plan is made active before the tree is bound, so ActivateModelTree has to find and
    // highlight it without any command.
    model.Set2DPlanActive(surface->id);
    QStandardItemModel tree;
    CGeoModelDoc::SetModelTree(&tree);
    doc.ActivateModelTree();
    ASSERT_NE(CGeoModelDoc::ActivePlanItem(), nullptr);
    EXPECT_EQ(CGeoModelDoc::ActivePlanItem(), surface->treeItem);
    EXPECT_TRUE(surface->treeItem->font().bold());

    // The dialog adds a plan, makes it active and rebuilds the tree: every
    // item held before is gone.
    int newId = -1;
    GeoModelDocDialogs d;
    d.addPlan = [&newId](strata::ZrGeoModelBase& m, const QRect&, QWidget*) {
        strata::C2DGMLayer* plan = m.AddPlan(QStringLiteral("Level 100"), 0);
        if (!plan)
            return 0;
        newId = plan->id;
        m.Set2DPlanActive(plan->id);
        m.RefreshTreeCtrl();
        // The answer 1 tells the document that the model was changed, which is why it counts as
        // modified afterwards.
        return 1;
    };
    CGeoModelDoc::SetDialogs(d);
    EXPECT_TRUE(doc.OnCommand(kCmdGeoPlane));
    strata::C2DGMLayer* added = model.Get2DLayerByID(newId);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->treeItem, nullptr);
    EXPECT_EQ(CGeoModelDoc::ActivePlanItem(), added->treeItem);
    EXPECT_TRUE(added->treeItem->font().bold());
    // The pointer is read again from the layer. The layer survived the rebuild, but its earlier
    // item did not, and the new one must not be bold.
    ASSERT_NE(surface->treeItem, nullptr);
    EXPECT_FALSE(surface->treeItem->font().bold());
    EXPECT_TRUE(doc.IsModified());

    // A rebuild outside any command leaves no stale item behind, and the
    // next highlight works on the new items.
    model.RefreshTreeCtrl();
    EXPECT_EQ(CGeoModelDoc::ActivePlanItem(), nullptr);
    // The newer plan was the highlighted one, so showing the surface must make its item bold and
    // also take the bold font off the other.
    doc.ShowLayer(surface);
    EXPECT_EQ(CGeoModelDoc::ActivePlanItem(), surface->treeItem);
    EXPECT_TRUE(surface->treeItem->font().bold());
    EXPECT_FALSE(added->treeItem->font().bold());
}

TEST_F(GeoModelDocFiles, AModelEditAcceptedByItsDialogMarksTheDocumentModified)
{
    CGeoModelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // All the hooks read this variable by reference, so the loop below can change every dialog's
    // answer without installing them again.
    int answer = 0;
    const auto edit = [&answer](strata::ZrGeoModelBase&, QWidget*) { return answer; };
    GeoModelDocDialogs d;
    d.createStrata = edit;
    d.faultRelation = edit;
    d.modifyExtent = edit;
    d.addPicture = edit;
    d.addMapGis = edit;
    d.addGrid = edit;
    d.compute = edit;
    d.addPlan = [&answer](strata::ZrGeoModelBase&, const QRect&, QWidget*) { return answer; };
    d.addSection = [&answer](strata::ZrGeoModelBase&, const std::vector<QPointF>&, const QRect&, QWidget*) {
        return answer;
    };
    CGeoModelDoc::SetDialogs(d);
    const int ids[] = {kCmdGeoStrata, kCmdGeoFaultRelation, kCmdGeoExtent, kCmdGeoImage, kCmdGeoMapGis,
                       kCmdGeoGrid,   kCmdGeoCompute,       kCmdGeoPlane,  kCmdGeoSection};
    for (const int id : ids) {
        // The accepting answer comes last and the flag is cleared before each run, so a modified
        // flag can only stem from the answer just given.
        for (const int result : {0, 2, 1}) {
            doc.SetModifiedFlag(false);
            answer = result;
            EXPECT_TRUE(doc.OnCommand(id)) << id;
            // Cancelled, unchanged or "draw the line first" keep the file as it was.
            EXPECT_EQ(doc.IsModified(), result == 1) << id << " answered " << result;
        }
    }
}

} // namespace geomodel_doc_tests
