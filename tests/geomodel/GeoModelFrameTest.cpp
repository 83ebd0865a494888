// The model window: its panes and their proportions, its toolbar, and the
// life of its file (close question, hide, backup, rename, duplicate) with
// scripted answers.
#include "GeoModelDocTestSupport.h"

#include "app/commands/ZrCommandDispatcher.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/AtomicFile.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "platform/paths/ZrPath.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::geomodel;
using geomodel_doc_test::GeoModelFrameTest;
using geomodel_doc_test::ReadAll;

namespace geomodel_frame_tests {

// The derived class gives these tests a suite name of their own. The main frame, the installed
// windows and the helpers for files come from the base fixture.
class GeoModelFrame : public GeoModelFrameTest {};

TEST_F(GeoModelFrame, HalvesTheClientAreaAndKeepsTheSharesWhenResized)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->GetPlanTabPane(), nullptr);
    ASSERT_NE(w->GetSectionTabPane(), nullptr);
    ASSERT_NE(w->Get3DViewPane(), nullptr);
    EXPECT_EQ(w->GetPlanTabPane()->Kind(), 0);
    EXPECT_EQ(w->GetSectionTabPane()->Kind(), 1);
    // Plan over section in the left column, the 3-D view on the right.
    EXPECT_EQ(w->GetPlanTabPane()->parentWidget(), w->GetSectionTabPane()->parentWidget());
    EXPECT_NE(w->Get3DViewPane()->parentWidget(), w->GetPlanTabPane()->parentWidget());
    // The left column and the 3-D view share a parent, and the two tab panes share the column. The
    // width can therefore change without touching the split between plan and section.
    EXPECT_EQ(w->GetPlanTabPane()->parentWidget()->parentWidget(), w->Get3DViewPane()->parentWidget());

    // Each step resizes from the one before, so the shares must survive a chain of changes. In the
    // last step half of 601 is 300.5, and the column is expected at 301.
    const struct {
        int width, height, column, row;
    } steps[] = {{1000, 600, 500, 300}, {1200, 600, 600, 300}, {1200, 900, 600, 450}, {601, 900, 301, 450}};
    // This sets the halves for 1000 by 600, which are 500 and 300. The first step then repeats the
    // same size and must change nothing.
    w->LayoutClient(1000, 600);
    for (const auto& s : steps) {
        w->ResizeClient(s.width, s.height);
        EXPECT_EQ(w->IdealColumnWidth(), s.column) << s.width << "x" << s.height;
        EXPECT_EQ(w->IdealRowHeight(), s.row) << s.width << "x" << s.height;
    }
}

TEST_F(GeoModelFrame, TheToolbarCarriesTheModelCommandsWithTheirTips)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->ModelToolBar(), nullptr);
    QStringList tips;
    int separators = 0;
    // Separators have neither tip nor icon, so they are counted apart. The texts are compared as
    // an ordered list, so moving a button fails the test as well.
    for (QAction* a : w->ModelToolBar()->actions()) {
        if (a->isSeparator()) {
            ++separators;
            continue;
        }
        tips << a->toolTip();
        EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
    }
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Layer Management Area"), QStringLiteral("3D Display Settings"),
                                 QStringLiteral("Reset View"), QStringLiteral("Pan"), QStringLiteral("Drag for Zoom"),
                                 QStringLiteral("No Operation"), QStringLiteral("Rectangle Selection"),
                                 QStringLiteral("Polygon Selection"), QStringLiteral("Add Feature Points"),
                                 QStringLiteral("Add Formation Boundary"), QStringLiteral("Add Occurrence"),
                                 QStringLiteral("Delete Data"), QStringLiteral("Implicit Interpolation Calculation")}));
    EXPECT_EQ(separators, 6);
    // The edit modes carry their check marks on the buttons.
    QAction* rect = w->ModelToolBar()->findChild<QAction*>(QStringLiteral("Cmd33671"));
    QAction* none = w->ModelToolBar()->findChild<QAction*>(QStringLiteral("Cmd33571"));
    ASSERT_NE(rect, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isChecked());
    // Triggering the action takes the same way as a click on the button. The other button's check
    // has to go without being clicked itself.
    rect->trigger();
    EXPECT_EQ(w->GetModelDoc()->GetEditMode(), kEditRectSelect);
    EXPECT_TRUE(rect->isChecked());
    EXPECT_FALSE(none->isChecked());
    // The display settings open over the window's 3-D view.
    QAction* settings = w->ModelToolBar()->findChild<QAction*>(QStringLiteral("Cmd33662"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isEnabled());
}

TEST_F(GeoModelFrame, CancelAtCloseKeepsTheModelOpenAndHeldAndYesSavesIt)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    // The pointer turns null when the window is deleted, so the test can ask whether it still
    // exists without touching freed memory.
    QPointer<CChildFrameGeoModel> guard(w);
    const QString path = File(QStringLiteral("m.zrGModel"));
    w->GetModelDoc()->SetModifiedFlag(true);
    EXPECT_TRUE(w->IsModelModified());

    ZrUiScript::ClearRecords();
    // The answer is queued before the call because the question is asked inside it.
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(w->SaveModifiedAndClose());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(), QStringLiteral("Do you want to save the geological model m.zrGModel?"));
    // A window that was closed may only be marked for later deletion. Running the pending
    // deletions makes sure that it really stays after Cancel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(w->IsMapFileLocked());
    EXPECT_TRUE(w->IsModelModified());

    // A backup is written first, so that its absence after the close shows that saving removed it.
    w->OnBackupTimer();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // After Yes the window, the lock on the file and the backup must all be gone. A lock left
    // behind would make the file look open for the rest of the process.
    EXPECT_TRUE(w->SaveModifiedAndClose());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(Held(path));
    EXPECT_FALSE(QFileInfo::exists(BackupPath(path)));
}

TEST_F(GeoModelFrame, HidingKeepsTheLockAndTheBackupTimer)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    const QString path = File(QStringLiteral("m.zrGModel"));
    EXPECT_TRUE(w->HidesOnClose());
    // The interval is in milliseconds, so a backup is due every ten minutes.
    EXPECT_EQ(w->BackupTimerInterval(), 600000);
    EXPECT_EQ(w->WorkspaceCategory(), QStringLiteral("Implicit 3D Model"));
    EXPECT_EQ(w->TreeImage(), kTreeImageGeoModel);

    // A hidden model is still open: only its visibility and its tree image change. Releasing the
    // lock here would let the file be opened a second time while its changes are still in memory.
    HideGeoModel(*frame, w);
    EXPECT_FALSE(frame->IsFrameVisible(w));
    EXPECT_EQ(w->TreeImage(), kTreeImageHidden);
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(w->BackupTimerActive());

    ShowAllGeoModels(*frame);
    EXPECT_TRUE(frame->IsFrameVisible(w));
    EXPECT_EQ(w->TreeImage(), kTreeImageGeoModel);
    // The close box hides as well.
    w->close();
    EXPECT_FALSE(frame->IsFrameVisible(w));
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(w->BackupTimerActive());
    EXPECT_EQ(GeoModelWindows(*frame).size(), 1u);
}

TEST_F(GeoModelFrame, TheBackupIsWrittenAsASaveWritesAndGoesAfterASave)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    const QString path = File(QStringLiteral("m.zrGModel"));
    // The backup name is the file name with its last character replaced by a tilde, so .zrGModel
    // becomes .zrGMode~.
    const QString backup = File(QStringLiteral("m.zrGMode~"));
    EXPECT_EQ(w->MapBackupPath(), backup);
    // The model has not been changed, yet the timer writes a backup. Its bytes can thus be
    // compared with those of the file just opened.
    w->OnBackupTimer();
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(ReadAll(backup), ReadAll(path));

    w->GetModelDoc()->SetModifiedFlag(true);
    // The save goes through the frame's dispatcher, as from the menu, and so also tests that the
    // command reaches the document of the active window.
    ASSERT_TRUE(frame->Dispatcher()->Execute(kCmdGeoSave));
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(w->IsModelModified());
    EXPECT_TRUE(Held(path));
}

TEST_F(GeoModelFrame, RenameOffersTheFirstFreeNumberAndTheBackupAndSettingsFollow)
{
    // With b and b(2) taken, the first free name is b(3). The window's own file is called a, so it
    // does not count among them.
    Write(QStringLiteral("b.zrGModel"));
    Write(QStringLiteral("b(2).zrGModel"));
    CChildFrameGeoModel* w = Open(QStringLiteral("a.zrGModel"));
    ASSERT_NE(w, nullptr);
    w->OnBackupTimer();
    ASSERT_TRUE(geomodel_doc_test::WriteBytes(File(QStringLiteral("a.zrGModel.ini")), "[Model]\n"));

    ZrUiScript::ClearRecords();
    // Answering No must leave everything as it was: the call returns false and the window still
    // carries the old name.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    QString label = QStringLiteral("b");
    EXPECT_FALSE(w->RenameModelFile(label));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("Do you want to rename a.zrGModel to b(3).zrGModel?"));
    EXPECT_EQ(w->MapName(), QStringLiteral("a.zrGModel"));

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // This time the label is typed with its extension, which must not be added twice. The label is
    // also an output and returns the name really given, number included.
    label = QStringLiteral("b.zrGModel");
    ASSERT_TRUE(w->RenameModelFile(label));
    EXPECT_EQ(label, QStringLiteral("b(3).zrGModel"));
    const QString renamed = File(QStringLiteral("b(3).zrGModel"));
    EXPECT_EQ(w->MapPath(), renamed);
    EXPECT_EQ(w->GetModelDoc()->GetPathName(), renamed);
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("a.zrGModel"))));
    // The backup and the settings file move along with the model. If they kept the old name, a
    // later model called a would find files that are not its own.
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("b(3).zrGMode~"))));
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("b(3).zrGModel.ini"))));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("a.zrGModel.ini"))));
    EXPECT_EQ(w->GetModelDoc()->GetModel()->GetGeoModelIni(), renamed + QStringLiteral(".ini"));
    EXPECT_TRUE(Held(renamed));
    // A rename changes the file's name and not its content, so it must not lead to a question
    // about saving.
    EXPECT_FALSE(w->IsModelModified());
}

TEST_F(GeoModelFrame, ARefusedRenameKeepsTheNameAndSaysWhy)
{
    CChildFrameGeoModel* w = Open(QStringLiteral("a.zrGModel"));
    ASSERT_NE(w, nullptr);
    const QString old = w->MapPath();
    ZrUiScript::ClearRecords();
    // The question mark is among the forbidden characters. The name is refused with one message,
    // before any question about renaming.
    QString label = QStringLiteral("a?b");
    EXPECT_FALSE(w->RenameModelFile(label));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("File name cannot contains any of the following characters:\\ / : * ? < > |"));

    // A dangling link is no file, yet the disk refuses a rename onto it.
    ASSERT_TRUE(QFile::link(File(QStringLiteral("nowhere")), File(QStringLiteral("Gone.zrGModel"))));
    ZrUiScript::ClearRecords();
    label = QStringLiteral("Gone");
    EXPECT_FALSE(w->RenameModelFile(label));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("could not be renamed")))
        << ZrUiScript::ShownMessages().front().toStdString();
    // The window and the document each hold the path, and both must still have the old one. The
    // lock must also be on the old file again if the attempt released it.
    EXPECT_EQ(w->MapPath(), old);
    EXPECT_EQ(w->GetModelDoc()->GetPathName(), old);
    EXPECT_TRUE(QFileInfo::exists(old));
    EXPECT_TRUE(Held(old));
}

TEST_F(GeoModelFrame, DuplicateTakesTheFirstFreeNumberAndOpensTheCopy)
{
    // With m_1 taken, the copy becomes m_2. Duplicates are numbered with an underscore, while a
    // rename puts the number in brackets.
    Write(QStringLiteral("m_1.zrGModel"));
    CChildFrameGeoModel* w = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(w, nullptr);
    const QString copy = w->DuplicateModelFile();
    EXPECT_EQ(copy, File(QStringLiteral("m_2.zrGModel")));
    EXPECT_EQ(ReadAll(copy), ReadAll(File(QStringLiteral("m.zrGModel"))));
    EXPECT_NE(FindGeoModelWindowByPath(*frame, copy), nullptr);
    EXPECT_TRUE(Held(File(QStringLiteral("m.zrGModel"))));

    // A copy that fails says so and opens nothing.
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("m.zrGModel"))));
    ZrUiScript::ClearRecords();
    EXPECT_TRUE(w->DuplicateModelFile().isEmpty());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("could not be copied")));
    EXPECT_EQ(GeoModelWindows(*frame).size(), 2u);
}

TEST_F(GeoModelFrame, TheDisplaySettingsCloseWhenAnotherWindowBecomesActive)
{
    QPointer<QWidget> shown;
    // The opener replaces the real settings dialog with an empty widget. It must store the widget
    // in the model's display parameters as the real one does, because the command's check mark and
    // the closing depend on it.
    CGeoModelDoc::SetSettingsOpener([&shown](strata::ZrGeoModelBase& model, CGeoModel3DView* view, const QPoint&) {
        EXPECT_NE(view, nullptr);
        auto* dialog = new QWidget;
        model.GetDisplayParam()->settingsDialog = dialog;
        shown = dialog;
        return dialog;
    });
    CChildFrameGeoModel* a = Open(QStringLiteral("a.zrGModel"));
    CChildFrameGeoModel* b = Open(QStringLiteral("b.zrGModel"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Opening b made it the active window, so a has to be brought to the front before its settings
    // are opened.
    frame->ActivateChildFrame(a);
    CGeoModelDoc* doc = a->GetModelDoc();
    ZrCommandState state;
    ASSERT_TRUE(doc->OnUpdateCommand(kCmdGeo3DSettings, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    ASSERT_TRUE(doc->OnCommand(kCmdGeo3DSettings));
    ASSERT_TRUE(shown);
    // The state is renewed before each query, so that a check mark from an earlier one cannot be
    // taken for a new answer.
    state = ZrCommandState();
    doc->OnUpdateCommand(kCmdGeo3DSettings, state);
    EXPECT_TRUE(state.checked);

    frame->ActivateChildFrame(b);
    // The dialog may be deleted only once control returns to the event loop, so the pending
    // deletions are run before looking at the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
    state = ZrCommandState();
    doc->OnUpdateCommand(kCmdGeo3DSettings, state);
    EXPECT_FALSE(state.checked);
}

TEST_F(GeoModelFrame, ViewCommandsGoToTheTwoDimensionalViewPressedLast)
{
    {
        CGeoModelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        zr::strata::ZrGeoModelBase& model = *doc.GetModel();
        model.Set3DBox({0, 100, 0, 100, -50, 50});
        // The path is set before saving because a model takes it from its file when it is opened
        // again.
        model.SetGeoModelIni(File(QStringLiteral("v.zrGModel")));
        model.AddPlan(QStringLiteral("P"), 0);
        // The line runs across the middle of the 100 by 100 box at y 50. The model needs both a
        // plan and a section, or one of the two panes would have no view to press.
        model.AddSection(QStringLiteral("S"), {{0, 50}, {100, 50}});
        ASSERT_TRUE(zr::SaveObjectToFile(doc, File(QStringLiteral("v.zrGModel"))));
    }
    // The file is opened directly, since the fixture's Open would first write an empty model over
    // it.
    ASSERT_TRUE(OpenGeoModelFile(*frame, File(QStringLiteral("v.zrGModel"))));
    CChildFrameGeoModel* w = CChildFrameGeoModel::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    CGeoModelView* plan = w->GetPlanTabPane()->ActiveView();
    CGeoModelView* section = w->GetSectionTabPane()->ActiveView();
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(section, nullptr);
    // Nothing has been pressed yet, and the plan is the view that commands go to by default.
    EXPECT_EQ(w->GetActiveView(), plan);
    // The press goes to the viewport, the widget inside the view that receives the mouse. Going to
    // the section and back to the plan shows that the latest press decides, not the first.
    QTest::mousePress(section->Viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(section->Viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->GetActiveView(), section);
    QTest::mousePress(plan->Viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(plan->Viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->GetActiveView(), plan);
}

} // namespace geomodel_frame_tests
