// The document/view/child-frame base: the file a document holds, asking to
// save, and how a view and its frame find each other.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FrameTestSupport.h"
#include "platform/lock/ZrDocumentLock.h"

namespace frame_docbase_tests {

// A document that records its saves.
class SavingDocument : public zr::ZrDocument {
public:
    // Notes the path before the base class runs, so an attempt counts even if the save itself
    // fails.
    bool OnSaveDocument(const QString& path) override
    {
        saves << path;
        return zr::ZrDocument::OnSaveDocument(path);
    }
    QStringList saves;
};

class DocumentBaseTest : public ::testing::Test {
protected:
    // Makes an empty file and closes it on return. EXPECT is used because the ASSERT macros cannot
    // leave a function that returns a value.
    QString MakeFile(const QString& name)
    {
        const QString path = dir.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    zrtest::ScratchDir dir;
    zr::ZrScriptedUi scripted;
};

// Two documents compete for two files: the first takes a, then moves to b, which frees a for the
// second. A refused open leaves the second document without a path.
TEST_F(DocumentBaseTest, OpenHoldsTheFileUntilClose)
{
    const QString a = MakeFile("a.zdb");
    const QString b = MakeFile("b.zdb");
    zr::ZrDocument first;
    zr::ZrDocument second;
    ASSERT_TRUE(first.OnOpenDocument(a));
    EXPECT_EQ(first.GetPathName(), a);
    EXPECT_EQ(first.GetTitle(), "a.zdb");
    EXPECT_TRUE(first.IsFileLocked());
    EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(a));
    EXPECT_FALSE(second.OnOpenDocument(a)) << "held by the first document";
    EXPECT_TRUE(second.GetPathName().isEmpty());

    ASSERT_TRUE(first.LockFile(b)) << "moving to another file";
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(a));
    EXPECT_TRUE(second.OnOpenDocument(a));
    // The first document holds b by now, so the second is refused and stays on a.
    EXPECT_FALSE(second.LockFile(b)) << "a failed move keeps what it held";
    EXPECT_EQ(second.LockedPath(), a);

    first.OnCloseDocument();
    EXPECT_FALSE(first.IsFileLocked());
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(b));
}

// A document asked again for the file it already holds, under another
// spelling of the same path, keeps holding it.
TEST_F(DocumentBaseTest, RelockingTheHeldFileUnderAnotherSpellingKeepsIt)
{
    const QString a = MakeFile("a.zdb");
    ASSERT_TRUE(QDir().mkpath(dir.File("sub")));
    // Links to the scratch folder itself, so "link/a.zdb" reaches the same file through another
    // folder name.
    ASSERT_TRUE(QFile::link(dir.Path(), dir.File("link")));
    const QString spellings[] = {
        a,
        dir.File("sub/../a.zdb"),
        dir.File("link/a.zdb"),
        QDir::current().relativeFilePath(a),
    };
    zr::ZrDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(a));
    // The path as first locked; later spellings must not replace it.
    const QString held = doc.LockedPath();
    for (const QString& spelling : spellings) {
        EXPECT_TRUE(doc.LockFile(spelling)) << qPrintable(spelling);
        // Opening again is tried as well as locking, since both must recognise the document's own
        // hold and not refuse it as someone else's.
        EXPECT_TRUE(doc.OnOpenDocument(spelling)) << qPrintable(spelling);
        EXPECT_EQ(doc.LockedPath(), held) << qPrintable(spelling);
        EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(a)) << qPrintable(spelling);
    }
    zr::ZrDocument other;
    EXPECT_FALSE(other.OnOpenDocument(a)) << "still held by the first document";
    // One close lets go after nine successful requests for the same file, so holds are not
    // counted.
    doc.OnCloseDocument();
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(a));
}

TEST_F(DocumentBaseTest, SaveModifiedAsksOnlyForChanges)
{
    // Each row gives the state and the scripted answer, then whether closing may go on and how
    // many saves and questions are expected. "unchanged" has Yes waiting, yet nothing is asked or
    // saved.
    const struct {
        const char* name;
        bool modified;
        QMessageBox::StandardButton answer;
        bool mayClose;
        int saves;
        int questions;
    } cases[] = {
        {"unchanged", false, QMessageBox::Yes, true, 0, 0},
        {"yes_saves", true, QMessageBox::Yes, true, 1, 1},
        {"no_discards", true, QMessageBox::No, true, 0, 1},
        {"cancel_keeps", true, QMessageBox::Cancel, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are shared by all documents, so they are emptied to count this row's
        // questions alone.
        zr::ZrUiScript::ClearRecords();
        SavingDocument doc;
        doc.SetPathName("/p/m.map");
        doc.SetModifiedFlag(c.modified);
        // The answer has to be queued before SaveModified, which asks for it during the call.
        zr::ZrUiScript::PushMessageAnswer(c.answer);
        EXPECT_EQ(doc.SaveModified(), c.mayClose);
        EXPECT_EQ(doc.saves.size(), c.saves);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), c.questions);
        // Checked just for the row that saves: a successful save must also clear the modified
        // flag.
        if (c.saves) {
            EXPECT_FALSE(doc.IsModified());
        }
        zr::ZrUiScript::SetScripted(false);  // drop an unused answer
        zr::ZrUiScript::SetScripted(true);
    }
}

// The view is attached before there is a document, which shows that it looks the document up
// through its frame when asked and keeps no early copy.
TEST_F(DocumentBaseTest, ViewFindsItsFrameAndDocument)
{
    auto frame = std::make_unique<zr::ZrChildFrame>(zr::ZrDocKind::Section);
    auto* view = new zr::ZrView;
    frame->SetView(view);
    EXPECT_EQ(view->GetDocument(), nullptr);
    frame->SetDocument(std::make_unique<zr::ZrDocument>());
    EXPECT_EQ(view->GetDocument(), frame->GetDocument()) << "a document set later reaches the view";
    EXPECT_EQ(view->GetParentFrame(), frame.get());
    EXPECT_EQ(frame->GetActiveView(), view);
    // View and frame give the document as their key, so a command started from either one is
    // matched to the same object.
    EXPECT_EQ(view->CommandBusyKey(), frame->GetDocument());
    EXPECT_EQ(frame->CommandBusyKey(), frame->GetDocument());
    // The path is set on the document alone; the frame has to read it from there.
    frame->GetDocument()->SetPathName("/p/s.zsec");
    EXPECT_EQ(frame->GetFilePath(), "/p/s.zsec");
}

// The kind given to the constructor settles both answers. Database, Scene3D and GeoModel windows
// hide when closed; Map, Section and None do not, and None has an empty category.
TEST(ChildFrameKindsTest, CategoriesAndCloseBehaviourByKind)
{
    const struct {
        zr::ZrDocKind kind;
        const char* category;
        bool hides;
    } cases[] = {{zr::ZrDocKind::Database, "Database", true},  {zr::ZrDocKind::Map, "Map", false},
                 {zr::ZrDocKind::Section, "Section Map", false}, {zr::ZrDocKind::Scene3D, "3D Map", true},
                 {zr::ZrDocKind::GeoModel, "Implicit 3D Model", true}, {zr::ZrDocKind::None, "", false}};
    for (const auto& c : cases) {
        zr::ZrChildFrame f(c.kind);
        EXPECT_EQ(f.WorkspaceCategory(), QString::fromUtf8(c.category)) << int(c.kind);
        EXPECT_EQ(f.HidesOnClose(), c.hides) << int(c.kind);
    }
}

} // namespace frame_docbase_tests
